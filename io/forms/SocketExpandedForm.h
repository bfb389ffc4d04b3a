#pragma once
// The socket detail area of the Audio I/O panel: bound to one socket channel, it shows the
// socket's name and the controls the socket offers (line/mic, +48V, pads, SRC, sample rate,
// stereo link, listen safe, gain in line check), and names a run of sockets from this one
// ("auto-name"). Its controls are bound to the socket module's controllers by their message
// headers; the auto-naming goes through the socket naming of io/SocketNaming.h.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "channel_forms/forms/Channel.h"

namespace zx {

class tRotary32;
class tVMeter32;
class tMeterScale;
class TButtonListFrame;
class TTouchForm;

class TSocketExpandedForm : public TChannelForm {
public:
    explicit TSocketExpandedForm(TComponent* AOwner);

    bool LineCheckMode = false;
    int32_t AutonameNumber = 1;   // sockets to auto-name, at least 1
    int32_t AutonameMax = 1;

    tPXLabel32* NameLabel = nullptr;            // 0x11FF inputs, 0x12FF outputs
    tPXButton32* LineMicButton = nullptr;       // "Line|Mic" 0x1181
    tPXButton32* PhantomButton = nullptr;       // "+48V" 0x1183
    tPXButton32* InputPadButton = nullptr;      // "-20dB" 0x1189
    tPXButton32* SRCButton = nullptr;           // "SRC off|SRC on" 0x1184
    tPXButton32* ListenSafeButton = nullptr;    // "listen safe" 0x1180
    tRotary32* GainRotary = nullptr;            // 0x1186
    tPXLabel32* GainReadout = nullptr;
    tPXButton32* OutputPadButton = nullptr;     // "-10dB" 0x1290
    tPXButton32* StereoLinkButton = nullptr;    // "St Link" 0x128A
    tPXLabel32* SampleRateTally = nullptr;      // hidden: 0x1293
    std::array<tPXButton32*, 8> SampleRateButtons{};   // "system", "32 kHz", ..., "in 7,8"
    tPXLabel32* AES42PadTally = nullptr;        // hidden: 0x118B
    std::array<tPXButton32*, 4> AES42PadButtons{};     // "0dB", "-6dB", "-12dB", "-18dB"
    tPXButton32* ListenButton = nullptr;        // "Listen", in line check
    tPXButton32* AutoNameButton = nullptr;      // "auto-name"
    tPXLabel32* AutonameCountLabel = nullptr;
    // Line check: the socket's meter with its scale and over indicator.
    tVMeter32* SocketMeter = nullptr;           // 0x1120 inputs, 0x1240 outputs
    tMeterScale* MeterScale = nullptr;
    tIndicator32* OverIndicator = nullptr;      // 0x1148 inputs, 0x1248 outputs
    tPXLabel32* OverLabel = nullptr;            // "over"
    int32_t MeterStandard = 0;
    tPXButton32* LabelListButton = nullptr;     // the channel names keyboard
    tPXButton32* KeyboardButton = nullptr;      // the name typed on the on-screen keypad
    // The open names keyboard (closed through its own close) and where it stood last; -1 none.
    TTouchForm* ChannelNamesForm = nullptr;
    int32_t LastChannelNamesFormLeft = -1, LastChannelNamesFormTop = -1;
    // Line check: the channels whose input routes use the socket, and its route status.
    TButtonListFrame* ChannelListFrame = nullptr;
    tPXLabel32* RouteTallyLabel = nullptr;      // 0x11FD
    // An output socket carrying a copy: the input copied and whether its copy points back.
    tPXLabel32* CopiedToByRoute = nullptr;      // hidden: 0x12E2
    tPXLabel32* CopiedToByLabel = nullptr;
    tIndicator32* CopiedToByIndicator = nullptr;   // 1 both ways, 2 one way
    int32_t LastScrollTouchY = -1;   // a touch dragging over the "used by" list; -1 none

    void SetChannel(tChannel* aChannel) override;
    void SwitchLineCheckMode(bool LineCheck);
    void SetMeterStandard(int32_t aStandard) override;
    // A drag over the open "used by" list scrolls it a line per 4 pixels (its scroller takes
    // its own touches).
    void TouchForm(uint8_t State, int32_t X, int32_t Y) override;
    void EnableRenaming();
    void CancelSocketEditing();
    // Tab (Back: Shift-Tab) in the name editor: the panel moves to the next socket.
    void NameEditorTab(bool Back);
    void NameLabelChange(TObject* Sender);
    std::function<void(int32_t Dir)> OnNextSocket;

    // "Listen" shows whether the solo listens to this socket.
    void UpdateSocketListenButton();
    void ListenButtonChange(TObject* Sender);
    void SampleRateButtonChange(TObject* Sender);
    void AES42PadButtonChange(TObject* Sender);
    void LineMicButtonChange(TObject* Sender);
    void AutoNameButtonChange(TObject* Sender);
    void AutonameCountLabelChange(TObject* Sender);
    void LabelListButtonChange(TObject* Sender);
    void KeyboardButtonChange(TObject* Sender);
    void CloseChannelNames();
    void FillUsedByList();
    void ShowCopiedToBy();
    // The console's on-screen encoder takes the gain or the auto-name count.
    void AssignGainTouchTurn();
    void AssignAutoNameTouchTurn();

private:
    // The rate and pad buttons show their controllers' values.
    void ShowSelections();
    bool FSettingValues = false;
    bool FResumeEditing = false;
    TPoint FDragStart{-1, -1};   // the touch point the current drag started from
    // The used-by list follows the routes while it shows.
    tSubscription FRoutingsChanged;
};

// What the switch of an HV-Rack output row asks of the panel: to drop its selected socket
// unless that is the named strip.
class IClearSelectedSocket {
public:
    virtual ~IClearSelectedSocket() = default;
    virtual void ClearSelectedSocket(const std::string& sktName) = 0;
};

enum class TSocketMode : uint8_t { LineOut, AES };

// The switch right of an HV-Rack output row: the row's eight outputs are either AES or line
// outputs. It is bound to the socket-disable controller of the row's sixth output; the
// registered strips of the other mode are disabled.
class TSocketTypeSwitchForm : public TChannelForm {
public:
    explicit TSocketTypeSwitchForm(TComponent* AOwner);

    std::vector<TControl*> aesButtons;    // not owned
    std::vector<TControl*> lineButtons;   // not owned
    TSocketMode activeSocket = TSocketMode::LineOut;
    tPXButton32* activeSocketButton = nullptr;
    int32_t noConfirm = 0;                // a switch of an isolated port needs no confirmation
    IClearSelectedSocket* ClrSelSocket = nullptr;   // not owned
    tPXButton32* AESButton = nullptr;       // "AES"
    tPXButton32* LineOutButton = nullptr;   // "Line out"
    tPXButton32* SocketDisableSwitch = nullptr;   // hidden: the socket-disable controller

    void SetChannel(tChannel* aChannel) override;
    void RegisterAESButton(TControl* Strip);
    void RegisterLineOutButton(TControl* Strip);
    // Asks before switching to Mode (unless noConfirm); a refusal keeps the mode.
    void ConfirmModeSwitch(TSocketMode Mode);
    void ModeButtonChange(TObject* Sender);

private:
    void ShowMode(TSocketMode Mode);
    void SwitchTo(TSocketMode Mode);
    bool FSettingValues = false;
};

} // namespace zx
