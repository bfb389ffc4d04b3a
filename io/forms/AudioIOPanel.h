#pragma once
// The Audio I/O panel: the list of ports on the left; on the right the view of the shown port
// (the local I/O, a 16-slot rack, or the FennRack, W-Rack and HV-Rack shapes) with a strip per
// socket and the card slot labels; below them the card setup area. The values come from the
// rack table (io/AudioIOPanelValues.h); every change goes out as an Audio I/O command. One
// panel at a time, opened and closed by command 2000/0.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "channel_forms/forms/Channel.h"
#include "foundation/Listeners.h"
#include "io/AudioIOPanelValues.h"
#include "io/CardSelection.h"
#include "io/forms/SocketExpandedForm.h"
#include "ui/ConfirmForms.h"
#include "ui/TouchForms.h"

namespace zx {

class tChannel;
class tControlTally;
class tVScroller32;
class TTimer;
class TWarningForm;

// The controls of one card slot column: its type label, detected-type label, enable button and
// the enable button's blank twin.
struct tSlotControls {
    tPXLabel32* TypeLabel = nullptr;
    tPXLabel32* HWTypeLabel = nullptr;   // null where the view has none
    tPXButton32* EnableButton = nullptr;
    tPXButton32* BlankButton = nullptr;
};

class TButtonListFrame;
class TPanel;

class TAudioIOForm : public TTouchForm, public IClearSelectedSocket {
public:
    static constexpr int32_t PortRows = 22;

    explicit TAudioIOForm(TComponent* AOwner);
    ~TAudioIOForm() override;

    int32_t nRack = 0;              // the port shown
    int32_t InitialRack = 0;
    bool Mode96k = false;           // the console ran at exactly 96 kHz when the panel opened
    int32_t PortScrollPosition = 0; // the first listed port in row 0
    TChannelForm* AssignedSocketForm = nullptr;   // not owned
    TSocketExpandedForm* SocketExpandedForm = nullptr;   // the assigned socket's details
    tPortView ShownView = tPortView::LocalIO;
    bool PanelReady = false;        // the start-up refresh has run
    tConfirmForm* ConfirmForm = nullptr;   // the open confirmation; cleared when it closes
    bool ConformOptocoreActive = false;    // a remap-all confirmation is pending
    bool ConformRemapAllActive = false;    // a single-console remap confirmation is pending
    bool DontClearConformActive = false;
    TWarningForm* PleaseWaitForm = nullptr;   // shown while every port is conformed
    tPXLabel32* ListenTallyLabel = nullptr;   // hidden; follows the solo's listen socket

    // Port rows.
    std::array<tPXButton32*, PortRows> PortButtons{};
    std::array<tPXButton32*, PortRows> PortIndicators{};
    std::array<tPXButton32*, PortRows> PortSharedIndicators{};
    std::array<tPXLabel32*, PortRows> PortDeviceLabels{};
    std::array<tPXLabel32*, PortRows> PortConnectionLabels{};
    std::array<int32_t, PortRows> PortRacks{};   // the rack each row shows
    // Lit on the row of the transform.engine link's first interface rack.
    std::array<tPXButton32*, PortRows> TransformSelectedIndicators{};
    int32_t TransformSelected = -1;   // that rack's kind x 256 + port, -1 without an active link
    tPXLabel32* PortArrow = nullptr;
    tVScroller32* PortScroller = nullptr;
    TTimer* StartupTimer = nullptr;              // 1 ms, once after the panel opens
    tPXButton32* AddPortButton = nullptr;        // "add port"
    tPXButton32* RemovePortButton = nullptr;     // " remove port"

    // Port values.
    tPXLabel32* PortNameLabel = nullptr;
    tPXButton32* PortNameButton = nullptr;       // "Port Name"
    tPXLabel32* DeviceTypeLabel = nullptr;
    tPXButton32* DeviceTypeButton = nullptr;
    tPXLabel32* ConnectionLabel = nullptr;
    tPXButton32* ConnectionButton = nullptr;
    tPXLabel32* CopyToLabel = nullptr;           // "Copy Audio To"
    tPXButton32* CopyToButton = nullptr;
    tPXButton32* SharedButton = nullptr;         // "shared"
    tPXButton32* UnrouteAllOutputsButton = nullptr;
    tPXLabel32* ConnectedLabel = nullptr;        // "connected OK" / "not connected"
    tPXLabel32* DetectedTypeLabel = nullptr;
    tPXLabel32* MismatchLabel = nullptr;         // "mismatch"
    tPXLabel32* CardsDetectedLabel = nullptr;    // "cards detected"
    tPXLabel32* CardsEnabledLabel = nullptr;     // "cards enabled"
    tPXButton32* EnableAllInputsButton = nullptr;
    tPXButton32* EnableAllOutputsButton = nullptr;
    tPXButton32* ConformRackButton = nullptr;    // "conform rack"
    tPXButton32* DefaultRackButton = nullptr;    // "default rack"
    tPXLabel32* SkylaneLabel = nullptr;          // "SKYLANE active"

    // The views: a background each and their strips, made the first time they are shown.
    tPXBevel32* LocalIOPanel = nullptr;
    tPXBevel32* RackPanel = nullptr;
    tPXBevel32* FennRackPanel = nullptr;
    tPXBevel32* WRackPanel = nullptr;
    tPXBevel32* HVRackPanel = nullptr;
    tPXBevel32* SlotHighlight = nullptr;         // the selected card slot
    // The socket strips (TSocketInChannelForm, TSocketOutChannelForm), each knowing its column
    // (nStrip) and its row (HelpContext); a strip without a socket is hidden.
    std::array<std::array<TChannelForm*, 3>, 12> LocalInputForms{};    // [column][row]
    std::array<std::array<TChannelForm*, 3>, 12> LocalOutputForms{};
    std::array<std::array<TChannelForm*, 8>, 8> InputSocketForms{};    // [card][socket]
    std::array<std::array<TChannelForm*, 8>, 8> OutputSocketForms{};
    std::array<tSlotControls, 16> RackSlots{};                         // card columns 0..15
    std::array<std::array<TChannelForm*, 4>, 8> FennInputForms{};      // [position][slot]
    std::array<std::array<TChannelForm*, 4>, 8> FennOutputForms{};
    std::array<tSlotControls, 4> FennSlots{};
    std::array<tPXButton32*, 4> FennOutputEnableButtons{};             // tags 8..11
    std::array<std::array<TChannelForm*, 4>, 8> WRackInputForms{};     // [position][row]
    std::array<std::array<TChannelForm*, 2>, 8> WRackOutputForms{};
    std::array<tSlotControls, 6> WRackSlots{};                         // rows 0..3 in, 4..5 out
    std::array<std::array<TChannelForm*, 4>, 12> HVRackInputForms{};   // [position][row]
    std::array<std::array<TChannelForm*, 4>, 8> HVRackOutputForms{};
    std::array<tSlotControls, 8> HVRackSlots{};                        // rows 0..3 in, 4..7 out
    std::array<TSocketTypeSwitchForm*, 4> HVRackSwitchForms{};         // one per output row

    // Card setup.
    tPXLabel32* CardTypeCaptionLabel = nullptr;  // "Card/Slot Type" / "Socket Type"
    tPXLabel32* CardTypeLabel = nullptr;
    tPXButton32* CardTypeButton = nullptr;
    tPXButton32* ConformCardButton = nullptr;
    tPXLabel32* NetworkIDCaptionLabel = nullptr;
    tPXLabel32* NetworkIDLabel = nullptr;
    tPXLabel32* GroupNameLabel = nullptr;
    tPXButton32* GroupNameButton = nullptr;      // "Group Name"
    tPXLabel32* WordLengthLabel = nullptr;       // "word length"
    std::array<tPXButton32*, 3> TDIFWordButtons{};   // "16 bit", "20 bit", "24 bit"
    tPXLabel32* ClockSkewLabel = nullptr;        // "clock skew"
    std::array<tPXButton32*, 4> TDIFSkewButtons{};   // "-160ns", "-80ns", "none", "+80ns"
    tPXButton32* HDSDISetupButton = nullptr;
    tPXButton32* AMMControlButton = nullptr;
    tPXButton32* KlangControlButton = nullptr;
    // Opens and closes the Zurozu microphones panel; usable while the receiver registry exists.
    tPXButton32* ZurozuButton = nullptr;
    tPXButton32* AVBControlButton = nullptr;
    tPXButton32* LocalDanteInformationButton = nullptr;
    tPXButton32* LineCheckButton = nullptr;
    tPXLabel32* SelectedLabel = nullptr;         // "Selected"
    tPXLabel32* CardLabel = nullptr;             // "Card"
    tPXButton32* SlotSplitButton = nullptr;      // "split card n >m"
    tPXButton32* SlotGainTrackButton = nullptr;  // "gain tracking"
    tPXButton32* SlotGainTrackResetButton = nullptr;

    // Splits and sharing.
    tPXButton32* IsolateButton = nullptr;        // "isolate"
    tPXButton32* ReceiveOnlyButton = nullptr;    // "receive only"
    tPXButton32* FullControlButton = nullptr;    // "full control"
    std::array<tPXLabel32*, 4> MADISplitLabels{};    // "MADI", "Splits", "{", ...
    tPXLabel32* MADIMainLabel = nullptr;         // "Main"
    tPXLabel32* MADIAuxLabel = nullptr;          // "Aux"
    tPXButton32* MADIMainGainTrackButton = nullptr;
    tPXButton32* MADIMainGainTrackResetButton = nullptr;
    tPXButton32* MADIAuxGainTrackButton = nullptr;
    tPXButton32* MADIAuxGainTrackResetButton = nullptr;
    tPXLabel32* AllCardsLabel = nullptr;         // "All Cards"
    tPXButton32* AllSlotsSplitButton = nullptr;  // "split all cards"
    tPXButton32* AllSlotsGainTrackButton = nullptr;
    tPXButton32* AllSlotsGainTrackResetButton = nullptr;
    tPXButton32* ClearAllCopiesButton = nullptr;
    tPXButton32* ConformAllPortsButton = nullptr;
    tPXButton32* RemapAllOptocoreButton = nullptr;
    tPXButton32* SingleConsoleButton = nullptr;
    tPXButton32* LockOptocoreButton = nullptr;   // "Lock Optocore|Optocore Locked"
    tPXButton32* RemapInputsButton = nullptr;    // "Remap Inputs"
    tPXButton32* OptocoreDetailsButton = nullptr;   // "Optocore Details": lit while the details show
    tPXLabel32* OutputsRemapLabel = nullptr;     // "remap required": a loop needs a remap
    tPXLabel32* InputsRemapLabel = nullptr;      // "remap required": the inputs need one
    tPXLabel32* LoopLockLabel = nullptr;         // "Loop 1 - Locked - Loop 2"
    // The engines 1..10 of each loop whose Optocore outputs are locked (display only).
    std::array<std::array<tPXButton32*, 10>, 2> LoopLockIndicators{};
    std::array<tPXLabel32*, 2> LoopSpeedLabels{};   // "Loop1: 1Gb", "Loop2: 1Gb"
    tPXButton32* ListenToCopiedButton = nullptr; // "listen to_copied audio|listening to_copied audio"
    // Every shared port at once: "isolate", "receive only", "full control" (Tag 0..2).
    tPXLabel32* GlobalSharedLabel = nullptr;     // "Global Shared"
    std::array<tPXButton32*, 3> GlobalStateButtons{};
    // MADI transmit mode.
    tPXLabel32* MADIModeLabel = nullptr;         // "96k MADI mode:" / "Connected_device at:"
    tPXButton32* MADI48kHzButton = nullptr;
    tPXButton32* MADISmuxButton = nullptr;
    tPXButton32* MADIHispeedButton = nullptr;
    // The KPX SRC panel: the rates of the console and of the device behind a KPX card, the
    // card's sample rate converter state and its switch.
    TPanel* KPXSRCPanel = nullptr;
    tPXLabel32* ConsoleSRLabel = nullptr;        // "Console SR: 48kHz"
    tPXLabel32* DeviceSRLabel = nullptr;         // "Dante SR: 48kHz"
    tPXLabel32* SRCActiveLabel = nullptr;        // "SRC Inactive|SRC Active"
    tPXButton32* KPXSRCButton = nullptr;         // "SRC"
    tPXLabel32* SampleRateMismatchLabels[2]{};   // "Sample Rate", "Mismatch"
    // The Skylane flag of the shown Dante64 port as last read.
    bool LastSkylaneMode = false;

    // The drop-down choice list, shared by the choice buttons: one open at a time.
    TButtonListFrame* SelectFrame = nullptr;
    tPXButton32* ActiveDropDownButton = nullptr;   // the button whose list is open, or null

    // Bottom views.
    tPXButton32* CardsSocketsButton = nullptr;   // "Cards & Sockets"
    tPXButton32* SetupOptocoreButton = nullptr;  // "Setup Optocore"
    tPXButton32* SplitsSharingButton = nullptr;  // "Splits & Sharing"
    tPXLabel32* ViewArrow = nullptr;

    void GetValues() override;
    void GetPortValues();
    void GetCardValues();
    void RefreshCardValues();
    void ChangePort(int32_t aRack);
    // The port rows from the scroll position; ScrollIntoRange brings the shown port into them.
    void SetPortButtons(bool ScrollIntoRange);
    // Every strip of the view unbound (the strips stay).
    void ClearSocketForms();
    void ClearLocalForms();
    void ClearMiniForms();
    void ClearWRackForms();
    void ClearHVRackForms();

    // The touched strip becomes the assigned socket.
    void ChannelTouched(TChannelForm* aStrip);
    void SwitchAssignedSocket(TChannelForm* aStrip);
    void HighlightSlot(int32_t nSlot);
    // The assigned socket is dropped unless its strip is named sktName.
    void ClearSelectedSocket(const std::string& sktName) override;
    // Arrow keys (37..40) move the assigned socket within the view.
    void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void NextSocket(int32_t dir);
    void NextSlot(int32_t dir);
    void CheckSecurity();
    // "Line Check" down or up, and the detail area in or out of line check.
    void SetLineCheck(bool On);
    // Asks TextMessage beside Button (every other confirmation cancelled first); ConfirmProc
    // hears the answer.
    void CallConfirm(tPXButton32* Button, const std::string& TextMessage, uint8_t* UserData, tConfirmEvent ConfirmProc);
    // Closes the open confirmation and lets go of the buttons that wait for one, except Button
    // (may be null).
    void CancelConfirm(tPXButton32* Button);
    // Opens the drop-down list of Items for Button (the open one closes first), beside the
    // label Beside, or right of the button without one; SelectedText (cut to 31 characters)
    // marks the current item. ItemHandler hears an item's button: down when it was chosen,
    // up when the current item was touched again.
    void SetSelectList(tPXButton32* Button, tPXLabel32* Beside, const std::vector<tIOChoice>& Items,
                       const std::string& SelectedText, TNotifyEvent ItemHandler);
    // Lets go of the open drop-down's button; its handler hides the list.
    void CancelActiveDropDown();
    // The device, connection and copy-to choices emptied and disabled (a port with no socket group).
    void ClearPortChoices();
    // The remap buttons and the two "remap required" labels (the Optocore section Available).
    void ShowRemapState(bool Available);
    // The transform indicators of the listed ports.
    void ShowTransformIndicators();
    // ZX Racks: the output strips showing the last socket of each configured output card redraw
    // their split display.
    void SetSocketSplitIndicators();
    // Opens the Optocore details (the lock permitting), brings them to the front, or closes
    // them when they are on top.
    void OptocoreDetailsButtonChange(TObject* Sender);
    // A drop-down button let go: its list hides.
    void DropDownReleased(tPXButton32* Button);
    // Drop-down, socket details and name editors closed.
    void CancelSocketEditing();
    // "Remap All Optocore" and "Single Console" usable only while the loops carry every rack
    // and no engine is locked; "Single Console" also only while no other console's computer
    // is on the loops. Returns whether a remap may run.
    bool CheckRemapOptocoreEnabled();
    // The panel's title names the socket being listened to.
    void ListenTallyLabelValueChange();
    // "split all cards" and its tracking buttons for the slots of a ZX Rack.
    void CheckAllSlotsSplitButtons();
    void SetMADISpeedButtons();
    void SetKPXSRCPanel();
    // A Dante64 port whose Skylane flag changed since it was last read is shown afresh.
    void CheckSkylaneMode();
    void KPXSRCButtonChange(TObject* Sender);

    void PortSelectButtonChange(TObject* Sender);
    void PortScrollerChange(TObject* Sender);
    void StartupTimerEvent(TObject* Sender);
    // In the group name editor Tab moves to the next slot (the previous with Shift held).
    void GroupNameLabelEditorKeyPress(TObject* Sender, char& Key);
    void PortNameButtonChange(TObject* Sender);
    void PortNameLabelChange(TObject* Sender);
    void GroupNameButtonChange(TObject* Sender);
    void GroupNameLabelChange(TObject* Sender);
    void BottomViewButtonChange(TObject* Sender);
    void HDSDISetupButtonChange(TObject* Sender);
    void AMMControlButtonChange(TObject* Sender);
    void KlangControlButtonChange(TObject* Sender);
    void ZurozuSettingsButtonTouch(TObject* Sender);
    // The button's state, without running its command.
    void SetZurozuButton(bool Down);
    void AVBControlButtonChange(TObject* Sender);
    void LocalDanteInformationButtonChange(TObject* Sender);
    void AudioIOCloseButtonChange(TObject* Sender);
    // A conform of every port started (the please-wait notice stays up) or ended (it closes
    // and "Conform All Ports" is let go).
    void ConformAllChangedEvent(bool Running);
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void BeforeDestruction() override;

    // The strip showing the socket, or null.
    TChannelForm* StripOfSocket(uint16_t SocketID) const;

private:
    void MakePortRows();
    // The arrow key's move of the selected socket in the shown view.
    void MoveSelection(uint16_t& Key);
    // Opens the group name editor with its Tab key.
    void EditGroupName();
    void MakeCardSetup();
    void MakeKPXSRCPanel();
    // An open local Dante panel follows the shown port while its button shows, else closes.
    void FollowLocalDanteForm();
    void BuildLocalIOForms();
    void BuildSocketForms();
    void BuildFennRackForms();
    void BuildWRackForms();
    void BuildHVRackForms();
    void SetLocalForms();
    void SetSocketForms();
    void SetMiniSocketForms();
    void SetWRackSocketForms();
    void SetHVRackSocketForms();
    void ShowView(tPortView View);
    void SetSlotValues(bool OptocoreRack, bool OutputsEditable, bool& AllMatch, bool& AllInputs, bool& AllOutputs);
    TChannelForm* MakeStrip(const std::string& Name, bool Output, int32_t Column, int32_t Row, int32_t Left, int32_t Top);
    tSlotControls MakeSlotControls(const std::string& Name, int32_t Tag, int32_t Left, int32_t Top, bool WithHW);
    // Calls the joined handler of a button, when there is one.
    void RunHandler(const std::function<void(TAudioIOForm&, TObject*)>& Handler, TObject* Sender);
    template <class F> void ForEachStrip(F&& f) const;
    bool FSettingValues = false;
    std::weak_ptr<bool> FPleaseWaitAlive;
    std::unique_ptr<tControlTally> FListenTally;
    tSubscription FConformAllHeard;
    tSubscription FLockHeard;
};

// The open panel, or null.
TAudioIOForm* AudioIOForm();

} // namespace zx
