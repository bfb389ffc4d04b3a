#pragma once
// The routing form: three columns of 16 buttons (the ports, the socket groups of the chosen
// port, the signals of the chosen group) on which one route controller is patched, with the
// ripple controls, the mono-to-stereo pair and "send+return" above them. The patching rules
// are the routing model's; the form shows its lists and what it reports.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/Listeners.h"
#include "io/Routing.h"
#include "ui/ConfirmForms.h"
#include "ui/Scrollers32.h"
#include "ui/TouchForms.h"
#include "ui/WarningForms.h"

namespace zx {

class tDrawnControl;
class TRoutingForm;

inline constexpr int32_t RoutingColumnButtons = 16;

// A signal button's place in the tally list of its target's name controller.
class tSignalNameTally;
inline constexpr int32_t RippleButtonCount = 8;

class TRoutingForm : public TTouchForm {
public:
    explicit TRoutingForm(TComponent* AOwner);
    ~TRoutingForm() override;

    tRouting Routing;

    std::array<tPXButton32*, RoutingColumnButtons> PortButtons{};
    std::array<tPXButton32*, RoutingColumnButtons> GroupButtons{};
    std::array<tPXButton32*, RoutingColumnButtons> SignalButtons{};
    tPXBevel32* PortsBevel = nullptr;
    tPXBevel32* GroupsBevel = nullptr;
    tPXBevel32* SignalsBevel = nullptr;
    tPXLabel32* PortsLabel = nullptr;     // "ports"
    tPXLabel32* GroupsLabel = nullptr;    // "signal groups"
    tPXLabel32* SignalsLabel = nullptr;   // "signals"
    tVScroller32* PortScroller = nullptr;
    tVScroller32* GroupScroller = nullptr;
    tVScroller32* SignalScroller = nullptr;
    tPXLabel32* CopyLabel = nullptr;
    // Beside each signal button: IsSignalCopied of its output (shown when not 0).
    std::array<tIndicator32*, RoutingColumnButtons> CopyIndicators{};
    tPXButton32* SendReturnButton = nullptr;
    tPXLabel32* RippleChannelsLabel = nullptr;
    tPXLabel32* RippleCountLabel = nullptr;   // the count typed in (channels patched)
    tPXButton32* NumKeyboardButton = nullptr;  // latching: types the count on the numeric keypad
    // "channel number" / "this fader bank": what rippling follows (surface screens only).
    tPXLabel32* RippleByLabel = nullptr;
    tPXButton32* RippleChannelButton = nullptr;
    tPXButton32* RippleBankButton = nullptr;
    tPXButton32* CallingButton = nullptr;     // the opener's button, switched off on closing
    tPXButton32* PreviousCallingButton = nullptr;   // the opener's button of the last controller
    // "off", "2", "3", "4", "6", "8", "10", "12"; each button's count + 1 in RippleHelpContext.
    std::array<tPXButton32*, RippleButtonCount> RippleButtons{};
    std::array<int32_t, RippleButtonCount> RippleHelpContext{};
    // The stem order buttons (tags 0, 1, 2).
    std::array<tPXButton32*, 3> SurroundOrderButtons{};
    tPXButton32* MonoToMonoButton = nullptr;
    tPXButton32* MonoToStereoButton = nullptr;
    // The ports shown from the scroller position (port bytes).
    std::vector<uint8_t> ListedPorts;
    tConfirmForm* OverwriteConfirmForm = nullptr;      // not owned; cleared when it closes
    TWarningForm* InputAlreadyInUseForm = nullptr;     // not owned; cleared when it closes
    int32_t OverwriteRoute = 0;                        // the route the open question is about
    int32_t OrigHeight = 0;
    bool FixedTop = false;   // set by the opener: height changes keep the top edge
    // The dynamics link's layout: no ports column, ripple or mono-to-stereo controls.
    bool LinkLayout = false;

    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void BeforeDestruction() override;

    void SetRouteController(tController* aController, bool ForceMono);
    // The ports, the groups and the selected group's signals read again.
    void Refresh();
    void SetRoute(int32_t aRoute);
    void SetPortButtons();
    void SetGroupButtons();
    void SetSignalButtons();
    void ChangePort(int32_t aPortID);
    void ChangeGroup(int32_t aSocketGroupIndex);
    void SwitchRippling(int32_t aCount);
    void SetStemOrderButtons(int32_t StereoMode);

    // ---- Handlers ----
    void PortButtonChange(TObject* Sender);
    void GroupButtonChange(TObject* Sender);
    void SignalButtonChange(TObject* Sender);
    void RippleButtonChange(TObject* Sender);
    void RippleCountLabelChange(TObject* Sender);
    void NumKeyboardButtonChange(TObject* Sender);
    void RippleByButtonChange(TObject* Sender);
    void MonoToStereoButtonChange(TObject* Sender);
    void SendReturnButtonChange(TObject* Sender);
    void SurroundOrderButtonChange(TObject* Sender);
    void OverwriteConfirm(tConfirmForm* Sender, bool Confirmed);

    // ---- Socket names on the signal buttons ----
    // Button i joins (or leaves) the tally list of its target's name controller, whose
    // changes then reach ChangeSocketLabel.
    void ConnectSocketLabel(int32_t Index, bool Connect);
    void ChangeSocketLabel(int32_t Index, tController& SocketLabelControl);
    // The name controller button i is in the tally list of; null when none.
    tController* SocketLabelOf(int32_t Index) const { return TalliedNames[Index]; }

protected:
    // Shows the ripple controls that the channel and the screen allow.
    void SetRippleControlsVisible(bool Signals);
    void CloseCountEditor();

private:
    std::array<std::unique_ptr<tSignalNameTally>, RoutingColumnButtons> SignalTallies;
    std::array<tController*, RoutingColumnButtons> TalliedNames{};
    TColor DefaultSignalButtonColour = 0;
    void ShowSocketLabel(int32_t Index, const tController& SocketLabelControl, bool Connecting);
    tSubscription FRoutingsChanged;
    tSubscription FControllersGoing;
    void ForgetController(tController& C);
    // The count's editor opened (by a touch on the count or the keyboard button).
    void CountEditorOpened();
    void ShowNotices();
    void SetMonoToStereoButtons();
    // The pair applies to the selected group (an FX channel or a console signal pair).
    bool MonoToStereoOffered() const;
    // The pair shows the mode controller's value where offered, else the channel's width.
    void ShowMonoToStereoMode();
    void LightStemOrder();
    template <class T>
    static int32_t IndexIn(const std::array<T*, RoutingColumnButtons>& Buttons, TObject* Sender);
};

// The routing form laid out for a dynamics link: the groups and signals columns only.
class TLinkRoutingForm : public TRoutingForm {
public:
    explicit TLinkRoutingForm(TComponent* AOwner);
};

// The open routing forms ("RoutingForms", at most 4) and the console-wide "send+return"
// default every new form starts with.
struct tRoutingFormsState {
    std::vector<TRoutingForm*> RoutingForms;
    bool RouteSendAndReturn = false;
};
tRoutingFormsState& RoutingFormsState();

// The change processing's word that a socket name shown on a routing form's signal button
// changed (Button is that button's tally object).
void ChangeRoutingSocketLabel(tDrawnControl& Button, tController& SocketLabelControl);

// Every open form refreshes its ports, groups and the selected group's signals.
void RefreshRoutingForms();

} // namespace zx
