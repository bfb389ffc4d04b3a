#pragma once
// The base of every on-screen channel strip form and channel panel: the form's channel, the
// binding of its drawn controls to that channel's controllers by their message headers, the
// change path from a control back to its controller, the touch message, the surface strip it
// drives, and the per-screen slots of the panels and the processing undo that all channel
// forms of a screen share.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/ChannelServices.h"
#include "foundation/Listeners.h"
#include "foundation/SessionState.h"
#include "foundation/Utils.h"
#include "surfaces/SurfaceCommands.h"
#include "ui/TouchFram.h"
#include "ui/TouchForms.h"

namespace zx {

class tChannel;
class tModule;
class tEQGraph;
class tRotary32;
class tController;
class tPreset;
class TFaderMuteFrame;
class TTimer;
class tFormTally;
class tSurfaceLCD;
struct TMessage;

// The strip forms' clear-bank message: WParam the bank address.
inline constexpr uint32_t umClearBank = WM_USER + 300;
// One send row of a strip: fourteen slots that a channel strip fills with its send controls
// and an aux strip with its aux send controls (any slot may be empty).
struct tSendRec {
    std::array<TControl*, 14> SendComponents{};
    tRotary32* SendGain() const;       // the aux strip's AuxSendGain
    tPXButton32* OnButton() const;     // the aux strip's AuxOnButton
    tRotary32* SendDelay() const;      // the aux strip's AuxSendPan is no rotary: none
    tPXButton32* DelaySwitch() const;  // the aux strip's AuxPrePostButton
};

// Screens 0..7: 0 the centre (master) screen, 1.. the surfaces' channel screens.
inline constexpr int32_t ChannelFormScreens = 8;
// The controller's display echo: the value a form wrote into its own control is on its way
// back through the control's change handler and must not change the model.
inline constexpr uint16_t chDisplayEcho = 0x0020;

// The strip in front of an unfolded multi-channel's members, as the member strips and the
// strip layer reach it: its link selection and its members' processing views.
class tUnfoldStrip {
public:
    virtual ~tUnfoldStrip() = default;
    // "set links" is on: a touch on a member's link picks it.
    virtual bool SelectingLinks() const = 0;
    virtual void SetLink(int32_t MemberIndex) = 0;
    // The strips right of this one that show Member switch their processing view.
    virtual void SwitchMemberProcessingView(tChannel& Member, bool View) = 0;
};

class TChannelForm : public TTouchForm, public tChannelView {
public:
    explicit TChannelForm(TComponent* AOwner);
    ~TChannelForm() override;

    TTimer* PopupTimer = nullptr;       // 500 ms, off until a pop-up starts it
    tChannel* Channel = nullptr;        // not owned; none
    uint8_t nWS = 0;                    // screen 0..7
    uint8_t nStrip = 0;                 // 1..12 bank strips, 13 and 14 master faders, 0 a panel
    uint8_t AssignedSend = 0;
    std::array<int32_t, 4> AssignedRowIDs{};
    std::array<bool, 4> AssignedRowLocked{};   // rows 1..3 used
    bool AllAuxAssigned = false;
    bool ChannelMetersVisible = false;
    bool ViewingVantle = false;
    tPXLabel32* ChannelLabel = nullptr;        // set by the strip kind
    // The small EQ response graph inside EQGraphIndicator (set by the strip kind; none: no graph).
    tEQGraph* EQGraph = nullptr;
    tIndicator32* EQGraphIndicator = nullptr;
    TFaderMuteFrame* MainFaderFrame = nullptr; // set by the strip kind; none on panels
    TFrame* SendsFrame = nullptr;              // the frame of the send rows; none
    std::vector<tSendRec> Sends;               // filled by the strip kind
    int32_t SendHeight = 0;
    int32_t SendCount = 0;
    int32_t MaxSendVisible = 0;
    int32_t SendScrollIndex = 0;
    uint8_t AssignedSendCol = 0;
    bool Closing = false;
    bool ReadoutsActive = false;
    bool AllowButtonTouch = false;
    bool AllowFaderTouch = false;
    bool LeftButtonTouch = false;
    bool CopyToFolded = false;
    bool UsesTouchTurn = false;
    int32_t DynamicsPopupTimerCount = 0;
    int32_t EQPopupTimerCount = 0;
    int32_t GainPopupTimerCount = 0;
    int32_t PrevFaderPos = 0;
    tController* TopChanLabelColourControl = nullptr;   // not owned
    bool LeftMasterFader = false;
    // Touches counted by the touch message since the form was made.
    int32_t TouchesCounted = 0;

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    // A strip with send rows builds them here and sets SendCount (run by FormCreate).
    virtual void CreateSends() {}
    void BeforeDestruction() override;

    // Shows the channel, or nothing: every drawn control of the form and its frames is
    // unbound and bound again to the channel's controller its message header names.
    virtual void SetChannel(tChannel* aChannel);
    // Header byte 3 zero: Parameter, Module, Band of the form's (or its on-top member's)
    // channel; else bytes 2 and 3 name the channel (band 0). None without a channel.
    virtual tController* GetMessageHeaderController(uint32_t aMessageHeader) const;
    // The channel shown, or the member on top of a folded multi-channel.
    tChannel* GetOnTopChannel() const;
    void ConnectControl(tIndicator32& aControl);
    void DisconnectControl(tIndicator32& aControl);
    void ReconnectControl(tIndicator32& aControl, uint32_t aMessageHeader);
    // The graph of the on-top channel's filters and EQ (the branded ones in the branded view).
    void CreateEQGraph();
    void ConnectComponents(TComponent& Container);
    void DisconnectComponents(TComponent& Container);
    // The controller a control is bound to, or none.
    static tController* BoundController(const TControl* Control);

    // The change handler of every bound control: its value goes to its controller.
    virtual void ControllerChange(TObject* Sender);
    // The change handler of the strip's mute button: a press toggles the channel mute, or lets
    // a control group's mute go first; on the 2nd function layer it toggles the hard mute.
    void DisplayMuteChange(TObject* Sender);
    // A value from this form's screen applied to a controller, under the console lock and the
    // solo limit, with its gangs, Option/All copies, undo point, macro triggers and remote note.
    void UpdateController(tController& aController, float aValue);
    // A solo from this strip may select the strip, switch the screens, or put its aux on the
    // faders or rotaries, as the console's input-assignment options say.
    virtual void CheckAutoAssignFunctions(tController& aController);
    // A rotary the touch-turn encoder moved passes its value on like a touch would.
    void RotaryValueChange(TObject* Sender);
    virtual bool InsertPermitted(int32_t AorB, bool ShowMessage) {
        (void)AorB, (void)ShowMessage;
        return true;
    }
    // A key that needs a route (an insert, the direct output): switched on while Route's controller
    // holds no route, it goes off and the feeds panel opens on RouteView; else the change path.
    void RoutedKeyChange(TObject* Sender, const tIndicator32* Route, int32_t RouteView);
    // The fader frame's meter moved: the strip LCD's meters follow on the next service.
    void FaderMuteFrameInputMeterValueChange(TObject* Sender);
    // The LCD button of the fader frame was pressed with Value (0 released): what it does
    // follows the surface's LCD function.
    virtual void LCDButtonPressed(int32_t Value);
    // The processing modules shown are active (standard, branded); strips with both views light
    // their switches.
    void UpdateProcessingActiveSwitches(bool ZXActive, bool VantleActive) override { (void)ZXActive, (void)VantleActive; }

    // ---- Readouts and the channel label ----
    // The readout shows its controller's output in the controller's units (frequency, channel
    // delay, time); UnitLabel takes the unit.
    void SetReadout(tPXLabel32& Readout, tPXLabel32* UnitLabel);
    // Sets the readout's text (cut to 31 characters) when it changed, enlarging it first where
    // this strip's readouts enlarge.
    void UpdateReadout(tPXLabel32& Readout, const std::string& aString);
    virtual void ReadoutValueChange(TObject* Sender);
    // The label's text names the channel (or the channel its header names), unless the console
    // lock refuses; then the label shows the channel's title again.
    void ChannelLabelChange(TObject* Sender);
    // The channel label's colour follows its colour index; an unfolded wide buss shows " L".
    void ChannelLabelValueChange(TObject* Sender);

    // The surface strip the form drives (the strip kinds bind their own controls).
    virtual void AssignChannelFader(int32_t Surface, int32_t Strip);
    virtual void AssignChannelMute(int32_t Surface, int32_t Strip);
    virtual void AssignChannelLCD(int32_t Surface, int32_t Strip);
    virtual void DisplayChannelLCD(int32_t Surface, int32_t Strip);
    // The dynamics LCD of a surface shows the selected channel.
    virtual void DisplaySelectedLCD(tSurfaceLCD* LCD);
    virtual void AssignChannelStrip(int32_t Surface, int32_t Strip);
    virtual void AssignBridgeMeter() {}
    // The strip's rows 0..2 from its surface's current bank record (rows the channel cannot show
    // from the first strip of the same class that has them), each bound on the surface.
    virtual void AssignRows();
    virtual void AssignRow(int32_t Row);
    virtual void AssignRowControllers(int32_t Surface, int32_t Row) { (void)Surface, (void)Row; }
    virtual void ConditionallyAssignRowSwitch(int32_t Surface, int32_t Row) { (void)Surface, (void)Row; }
    // The row this strip's channel can show for a requested row ID (parameter, module shl 8,
    // band shl 16): the input gain of an output is its buss trim, an aux send row of an aux (or
    // of a folded or mono group or matrix output on a broadcast console) its talk row; 0 when
    // the channel has no module of the row's type.
    uint32_t GetAssignableRowID(uint32_t RowID) const;
    // Row 1 becomes RowID, locked unless it is an aux send row, kept in the bank record; the
    // surface's row follows, or lets go of the strip when the channel cannot show it.
    void SwitchAssignedRow(uint32_t RowID);
    // The strip's rows, their locks, its send position and meter view go into the current bank
    // record of its surface (not while a multi-channel is unfolded there).
    void UpdateBankRec();
    virtual void DisplayRowLCD(uint32_t RowID, int32_t Surface, int32_t Row) { (void)RowID, (void)Surface, (void)Row; }
    virtual void AssignModules();
    virtual void AssignModuleControllers(int32_t Surface) { (void)Surface; }
    // The surface's input controls of the processing section (strips with an input section).
    virtual void AssignInputModuleControllers(int32_t Surface) { (void)Surface; }
    // The dynamics rows and processing section follow a changed dynamics mode (strips with dynamics).
    virtual void RefreshDynamicsAssignment() {}
    // The strip is the slot of its bank's assigned strip on its surface form.
    bool IsAssigned() const;
    virtual void AssignSendCol() {}
    virtual void BankActivated();
    virtual void SwitchAssignHighlight(bool On);
    // The backgrounds of the form's frames for channel kind ID (-1 blank): fader frames bright
    // and never assigned, the output and input sections (and all, when Disabled or
    // AlwaysBrightBackground) bright; the others carry Assigned.
    void SwitchFrameBackground(TComponent& Component, int32_t ID, bool Disabled, bool Assigned);
    bool AlwaysBrightBackground = false;
    virtual void SwitchProcessingView(bool ViewVantle) { SetProcessingView(ViewVantle); }
    virtual void DisplayVantleProcessing(bool ViewVantle) { (void)ViewVantle; }
    // An open routing pop-up patches as many signals as the strip shows.
    virtual void SetStereoMode();
    // The strip follows its channel's multi-channel membership and section.
    void SwitchMulti() override {}
    void SetSectionLabel() override {}
    // Every meter scale of the form and its frames shows the standard.
    virtual void SetMeterStandard(int32_t aStandard);
    // The fader of an input, output or multi-channel strip takes the backstop curve or the
    // normal one; a bound fader moves to its controller's value on the new curve.
    void SetFaderResponse(bool UseBackstop);
    virtual tIndicator32* GetAssociatedButton(uint32_t aRotaryMessageHeader) {
        (void)aRotaryMessageHeader;
        return nullptr;
    }
    // The left mouse button acts as touch on the form's keys (ForButtons); DisableRotaries takes
    // the mouse off every rotary of the form and its frames.
    void SetLeftButtonTouch(bool ForButtons, bool DisableRotaries);

    // ---- Support operations for the strip kinds ----
    // The aux send parameter a send control of ForChannel takes: level (ForSwitch 0) or mute (1),
    // or their KLANG twins while the console's KLANG runs and the send is in KLANG mode.
    int32_t GetAuxParameterID(const tChannel& ForChannel, uint32_t aHeader, uint8_t ForSwitch) const;
    // Sends on faders: with the screen's aux-to-masters form, strip aStrip's fader, mute and LCD
    // key take that form's channel's send to the aStrip-th aux after the form's first; else they
    // let go.
    virtual void AssignChannelAuxSends(int32_t aStrip);
    // A routing key: pressed, the routing pop-up opens beside the strip on the route controller
    // its help context names (parameter, module, band); released, the pop-up closes.
    void RoutingButtonChange(TObject* Sender);
    // Each key is shown only when the routed socket offers the control its header names (any
    // routed output socket, for the output pad, with Multi).
    void SetSocketButtons(uint32_t aRoute, tPXButton32* Button1, tPXButton32* Button2, tPXButton32* Button3,
                          tPXButton32* Button4);
    void SetSocketButtonsMulti(uint32_t aRoute, tPXButton32* Button1, tPXButton32* Button2, tPXButton32* Button3,
                               tPXButton32* Button4);
    // The multi-link key shows the channel's link group among its glyphs (0 unlinked).
    void SetMultiLinkButton(tPXButton32& aButton);
    // The strip's bank position remembers the branded processing view; a floating meter of the
    // channel follows. Nothing on a screen without a current bank.
    void SetProcessingView(bool ViewVantle);
    // The unfold key: the surface's unfolded view of the channel opens or closes, and the strip
    // of the linked surface follows once (it does not mirror back).
    void UnfoldButtonChange(TObject* Sender);
    // The routing pop-up (cleared when it closes) and the route controller it patches.
    TTouchForm* RoutingForm = nullptr;
    tController* RoutingController = nullptr;   // not owned

    // ---- Surface strip rows, LCD and sends ----
    // The fader's detent position: 127 for a centre detent (a control group's aux trim, or a
    // channel's aux send on an aux-to-masters form), 194 where the console's detent option of
    // the channel's kind is set, else 0.
    uint8_t FaderDetentPosition() const;
    // Texts 1..3 (at most 31 characters) and a colour for the touch-turn LCD of a control.
    virtual void GetControllerLCDText(uint32_t ControlID, std::array<std::string, 3>& Texts, uint32_t& Colour);
    virtual void ChangeTopRow(int32_t Row, int32_t Direction) { (void)Row, (void)Direction; }
    virtual void SwitchShiftIndicators(bool ShiftPressed) { (void)ShiftPressed; }
    // Row 1 steps through the parameters of its module (down for Direction < 0).
    void ScrollAssignedRow(int32_t Direction);
    virtual void LockAssignedRow(int32_t Row, bool Locked);
    // The strip's channel takes the surface's processing section (and the linked surface's).
    virtual void ManualAssignment();
    void ClearLastAssignedChannelInBank();
    // The touch-turn encoder drives Rotary (with Button), its LCD naming the channel and control.
    virtual void AssignTouchTurn(tIndicator32* Rotary, tIndicator32* Button);
    // The last row 0..2 whose rotary at this strip shows Controller; -1 none.
    int32_t GetRotaryAssigned(const tController* Controller) const;

    // Whether the surface's LCD function applies to this strip.
    bool ChannelLCDFunctionValid(int32_t Surface, int32_t Strip) const;
    // Master-fader LCD MasterIndex of the master section, as LCD function 1 draws a strip.
    void DisplayMasterFaderChannelLCD(int32_t MasterIndex);
    // Index into the LCD palette for the strip's LCD; 0 without a channel.
    virtual uint8_t GetChannelLCDColour() const;
    // 5 while the channel's nodal solo is on, else 3.
    uint8_t GetSoloLCDColour() const;
    // The LCD is drawn again when the channel's colour changed.
    void CheckLCDColour();
    // The strip LCD's meters follow the fader frame's meters (flags set by UpdateLcdMeters).
    void ServiceLcdMeters();
    void UpdateLcdMeters();
    uint8_t LastLCDOffColour = 0;
    bool MeterValueChanged = false;
    bool MeterPeakValueChanged = false;
    bool BankActivatedChanged = false;

    // The send rows scroll within SendsFrame (none: nothing scrolls).
    virtual void ScrollSends(int32_t Direction);
    virtual void SetAssignedSend(int32_t Send);
    // The column of four sends the surface shows moves by Direction (clamped), across the strips
    // and banks the console's spread option names.
    void ScrollSendCol(int32_t Direction);
    // This strip becomes the selected strip of its surface's bank.
    virtual void SwitchAssignedStrip();
    void ClearAssignedStrip();
    virtual void SwitchDisabled(bool Disabled, bool Assigned);
    bool AutoExpandSwitchValid(int32_t SwitchNumber) const;

    // True when the form's screen is the centre screen (screens 0 and 3 only).
    bool AssignedToCentre() const;
    bool AssignHighlighted() const { return FAssignHighlight; }

    // ---- Touch and mouse input ----
    // The touch message: 1 touch, 0 release, 3 slide; LParam x + y * 65536 (signed 16-bit each).
    // A touch goes to the drawn control under it, hands a knob to the touch-turn encoder, assigns
    // a send or row to the surface, or, on a frame, selects the strip or opens its panel.
    void umTouchScreen(TMessage& Message);
    // The pointer input of one finger becomes the touch message; a second finger is ignored.
    void wmPointer(TMessage& Message);
    // The topmost visible drawn control whose touch area holds Pt, or the result inside the
    // topmost visible window that holds it (none there stops the search); none.
    static TControl* FindTouchedControl(TWinControl* InControl, TPoint Pt);
    // The output section was touched: the route's effect panel, or the feeds or outputs panel
    // (RouteView 0 direct outputs, 1 insert A, 2 insert B).
    virtual void OutputTouched(TPoint TouchPoint, uint8_t RouteView);
    virtual void PannerTouched() {}
    // The mouse as touch on every drawn control Comp owns (its frames' too): the right button,
    // or the left one while LeftButtonTouch is on.
    void AssignMouseHandlerAndVisualProperties(TComponent& Comp);
    void IndicatorMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
    void IndicatorMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
    void BackgroundBevelMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
    void BackgroundBevelMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
    void BackgroundImageMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
    void BackgroundImageMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);

    // A touched row control waits for the surface row it is assigned to.
    virtual void SetRowAssignment(int32_t Row, TControl* Control);
    void PopupTimerEvent(TObject* Sender);

    // ---- Surface switches, fader touch and strip timers ----
    // The surface key message (1301): WParam the key in its low word and the object type (53 a
    // channel-section switch, 55 a rotary) in its high word; LParam's high word the key's state.
    void umWSController(TMessage& Message);
    // The clear-bank message (1324): WParam the bank address (surface x 65536 + layer x 256 +
    // bank), emptied as a local change.
    void umClearBank(TMessage& Message);
    // Touch and release of the strip's fader (its OnTouch and OnRelease).
    void FaderMuteFrameFaderTouch(TObject* Sender);
    // The surface for the gate lamps of a screen: the centre surface for screen 0 of console
    // type 26.
    int32_t SurfaceForScreen(int32_t aScreen) const;
    // The row switch paired with a row rotary: the dynamics thresholds' switches for their rows.
    static uint32_t RowSwitchID(uint32_t ID);
    // The assigned send steps by Step (times the unlocked aux rows), keeping it in view.
    void StepAssignedSend(int32_t Step);
    // The sends frame scrolls to the assigned send column when it left the view.
    void KeepSendColumnVisible();
    // A turned aux rotary of Key shows its parameter on its row's LCD for 12 ticks.
    void ShowTurnedAuxRowLCD(int32_t Key);

    // The strip's EQ or dynamics panel pops up for a while when its module is touched.
    virtual void CheckAutoExpandFunctions(int32_t Module, int32_t Band);

    // ---- The panels a strip opens on its screen ----
    // Each screen holds one panel of a sort: a second request closes it, and opening one
    // closes the screen's others.
    virtual void DisplayEQForm();
    virtual void DisplayDynamicsForm(int32_t Band);
    virtual void DisplayVantlePreAmpForm();
    virtual void DisplayVantleEQForm();
    virtual void DisplayVantleDynamicsForm(int32_t ModuleTouched);
    virtual void DisplayAuxSendsForm(int32_t Aux);
    void DisplayExternalForm();
    void AssignExternalForm(TTouchForm& Panel);
    void DisplayKlangExpanded(tModule& AuxSend, int32_t Screen);
    void DisplayKlangProcessing(int32_t AuxID);
    void DisplayAuxNodeExpanded(tModule& AuxSend);
    void DisplayNodalProcessing(int32_t AuxID);
    virtual void DisplaySetupForm();
    virtual void AssignSetupForm();
    virtual void DisplayFeedsForm(int32_t RouteView);
    virtual void AssignFeedsForm();
    void DisplayPresetsForm(int32_t Bottom, uint8_t ModuleType, tIndicator32* CallingButton);
    // The effect panel of the FX channel Route names (its upper 16 bits): an open one closes
    // unless Opening is 1; none open, any Opening but 0 opens it.
    void DisplayEffect(uint32_t ModuleID, uint32_t Route, int32_t Opening);
    // What a route to processing opens, by its port: the FX rack's panel or command, the
    // graphic EQs', the insert racks', a Waves, transform.engine or AMM rack's.
    void Display_GEQ_FX_Waves(uint32_t ModuleID, uint32_t Route, int32_t Opening);
    bool IsFourierRoute(uint32_t ModuleID, uint32_t Route) const;
    // The solo display of the on-top channel's inserts, output effects and aux sends.
    void DisplayInserted(bool Open);
    void DisplayOutputEffect(bool Open);
    void DisplayAllAuxSends(bool Open);
    // True unless the on-top channel has several outputs to FX (then a warning shows and
    // CallingButton goes to 0); false without a channel.
    bool CheckedSingleFXOutput(tIndicator32* CallingButton);
    // The strip's LCD button went to its value: what solo opened closes again.
    void FaderMuteFrameLCDButtonValueChange(TObject* Sender);
    // The open effect panels of the strip (a panel that closes drops out).
    std::vector<std::pair<TTouchForm*, std::weak_ptr<bool>>> FXForms;
    // Closes the open effect panels Which picks; they leave FXForms.
    void CloseFXForms(const std::function<bool(TTouchForm&)>& Which);
    // The transform.engine routes noted by the solo display (at most two): module ID, route.
    bool GotFourierRouting = false;
    int32_t NumFourierRoutes = 0;
    std::array<std::pair<uint32_t, uint32_t>, 2> FourierRouting{};
    // What the LCD button's solo showed.
    bool LCDButtonDisplayedInsert = false;
    bool LCDButtonDisplayedOutput = false;
    bool LCDButtonDisplayedAuxSends = false;

    // tChannelView
    void CloseForm() override;
    void BringToFront() override;

protected:
    void TouchForm(uint8_t State, int32_t X, int32_t Y) override;
    // The control follows the controller's output too (its tally list names it), or no longer.
    void JoinTallies(tIndicator32& Control, tController& Controller);
    void LeaveTallies(tIndicator32& Control, tController& Controller);
    // A small strip without a title bar: no minimum size, no border, the title, close key and
    // separator hidden.
    void MakeTitlelessStrip();

private:
    // The model side of a change: the controller takes Value and its gang and linked members
    // follow by its gang rule.
    void ApplyToChannel(tChannel& aChannel, tController& Controller, float Value, float Diff);
    // Soloing switches the solo choice as the console option says (Before); unsoloing restores it.
    void SwitchSoloChoices(const tController& aController, float aValue, bool Before);
    // A folded multi's change reaches the multis whose on-top members share its gang.
    void ApplyMultiGangs(const tController& aController, float aValue, float Diff);
    // With Option/All held, the change goes to the same control of the screen's other strips of
    // the same kind.
    void CopyToOtherStrips(const tController& aController, float aValue, float Diff);
    void ApplyOptionAll(const tController& aController, bool Relative, float Amount);

    void ReleaseTallies();

    void SendTouch(uint8_t State, TPoint P);
    bool FAssignHighlight = false;
    // The pointer whose touch is in progress (0 none): other fingers are not heard meanwhile.
    uint32_t FTouchPointer = 0;
    // Set while this strip follows its linked twin's unfold key.
    bool FMirroring = false;
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
    // The tally objects of the bound controls, one per control and controller.
    std::map<std::pair<tIndicator32*, tController*>, std::unique_ptr<tFormTally>> FTallies;
    tSubscription FGoing;
};

// The lower master strip: one fader frame (fader, mute, LCD key, meters, status line) for a
// master channel on the master section of a surface, or one channel's send to an aux. Its forms
// are detached, not closed, when their channel goes.
class TLowerMasterChannelForm : public TChannelForm {
public:
    explicit TLowerMasterChannelForm(TComponent* AOwner);
    ~TLowerMasterChannelForm() override;

    TFaderMuteFrame* MasterFaderMuteFrame = nullptr;   // the whole strip; MainFaderFrame
    tPXLabel32* FaderTotReadout = nullptr;             // hidden tally of the fader total
    tPXButton32* MuteTallyButton = nullptr;            // hidden tally of the mute
    tPXButton32* HardMuteTallyButton = nullptr;        // hidden tally of the hard mute
    tPXBevel32* BackgroundBevel = nullptr;
    // Made at creation, owned by the strip, without a parent: channel macros 1 and 2.
    tPXButton32* ChMacroButton1 = nullptr;
    tPXButton32* ChMacroButton2 = nullptr;
    // Set while the strip shows a channel's send to an aux; the surface layer clears it.
    bool AuxToMaster = false;
    // The aux (its index in the aux group) whose send the strip shows; -1 none.
    int32_t AuxSendIndex = -1;
    // The fader uses the control group's aux trim law.
    bool UseCGAuxTrim = false;
    // The surface given to the last master-fader LCD assignment: 0 picks the right-hand places.
    int32_t formindex = 0;

    void FormCreate(TObject* Sender) override;
    void SetChannel(tChannel* aChannel) override;
    void AssignChannelFader(int32_t aWS, int32_t aStrip) override;
    void DisplayChannelLCD(int32_t aWS, int32_t aStrip) override;
    void AssignChannelLCD(int32_t aWS, int32_t aStrip) override;
    void AssignChannelStrip(int32_t aWS, int32_t aStrip) override;
    void DisplayRowLCD(uint32_t ControlID, int32_t aWS, int32_t nRow) override;
    void SetStereoMode() override;
    void ControllerChange(TObject* Sender) override;

    // The strip shows aChannel's send to the aux at Index of the aux group (nothing without a
    // channel, an aux group or such an aux).
    void SetAuxSend(tChannel* aChannel, int32_t Index);
    // The fader takes the control group's aux trim law while an aux is on the faders and the
    // group sends to it; else the backstop or the normal law.
    using TChannelForm::SetFaderResponse;
    void SetFaderResponse();
    // Master-fader LCD, solo and channel-macro keys at the place of Index on surface aWS.
    void AssignMasterFaderChannelLCD(int32_t aWS, int32_t Index);
    // A channel-macro key recalls the channel's macro of its number.
    void ChMacroButtonChange(TObject* Sender);
    void SetSurfaceLED(tPXButton32* pressedButton);
    void MacroButtonTouchRelease(TObject* Sender);

    void MasterFaderMuteFrameMuteButton1Change(TObject* Sender);
    void FaderTotReadoutValueChange(TObject* Sender);
    void MuteTallyButtonValueChange(TObject* Sender);
    void MasterFaderMuteFrameInputMeterValueChange(TObject* Sender);
    void LCDButtonValueChange(TObject* Sender);

    // The master place (0..) of a strip above 12 on surface aWS: left places on a negative
    // surface, else two further right.
    static int32_t MasterPosition(int32_t aWS, int32_t aStrip);

private:
    // The master module of the channel shown (the fader module for a talkback channel).
    uint8_t MasterModule() const;
    // The aux-send look of the master channel LCD at Position.
    void DrawAuxSendLCD(int32_t Position, const std::string& Top);
};

// The four lower master strips of the running session (none before a session starts).
std::array<TLowerMasterChannelForm*, 4>& LowerMasterForms();
// The session's master fader channels on four new lower master strips (the first two left).
void CreateLowerMasterForms();
void FreeLowerMasterForms();

// The forms a screen holds, shared by every channel form of the screen. A slot is cleared when
// its form goes.
struct tChannelFormScreen {
    TTouchForm* EQForm = nullptr;
    TTouchForm* DynamicsForm = nullptr;
    TTouchForm* AuxSendsForm = nullptr;
    TTouchForm* AuxNodeForm = nullptr;
    TTouchForm* SetupForm = nullptr;
    TTouchForm* FeedsForm = nullptr;
    TTouchForm* ExternalForm = nullptr;
    TTouchForm* KlangForm = nullptr;
    TTouchForm* VantlePreAmpForm = nullptr;
    TTouchForm* VantleEQForm = nullptr;
    TTouchForm* VantleDynamicsForm = nullptr;
    // The route view the feeds panel was opened with.
    int32_t FeedsRouteView = 0;
    tIndicator32* UndoButton = nullptr;   // registered by the surface form
    // The aux-sends mode's aux-to-masters form of the screen and the aux its first master shows.
    TChannelForm* AuxToMastersForm = nullptr;
    int32_t AuxToMastersIndex = 0;
};
// Console options the strips read; the options panel keeps them.
struct tStripOptions {
    // Soloing switches the solo choice: 0 no, 1 to solo 1, 2 to solo 2.
    uint8_t SwitchSoloChoiceOnSolo = 0;
    // Theatre consoles can keep Option/All from copying strip changes.
    bool TheatreOptionAll = false;
    // Raw fader steps above the backstop where fader starts fire (A) and stop (B).
    int32_t FaderStartThresholdA = 0;
    int32_t FaderStartThresholdB = 0;
    // The console's automation status lamps are off: the master strips' red and green lamps
    // show group and gang touch instead.
    bool AutomationIndicatorsOff = false;
    // An aux's processing panels follow the selected strip: 0 no, 1 the aux node panels, 2 the
    // KLANG panels.
    uint8_t AuxSendExpansion = 0;
};
struct tChannelFormGlobals {
    std::array<tChannelFormScreen, ChannelFormScreens> Screens;
    // The screen shown at the centre.
    int32_t CentreIndex = 0;
    tStripOptions Options;
    // The two surfaces whose strips mirror each other's unfold keys; 255 none.
    std::array<uint8_t, 2> LinkedSurfaces{255, 255};
    // Readout labels enlarged by a change, not owned; they stay enlarged until their form goes.
    std::vector<tPXLabel32*> EnlargedReadouts;
};
tChannelFormGlobals& ChannelFormGlobals();

// It names one of the session's auxes, so a loaded session follows none.
struct tAuxFollowState : tSessionPart {
    // The aux (channel ID, 0 none) whose node or KLANG panels follow the selected strips.
    uint16_t AuxFollowID = 0;
};
// The running session's.
tAuxFollowState& AuxFollowState();

// Puts a form in one of its screen's slots; the slot is cleared when the form goes.
void RegisterScreenForm(TTouchForm*& Slot, TTouchForm* Form);

// One tick of the turned aux rotaries' temporary LCD texts on every surface: a countdown that
// runs out gives the row LCD back to the strip that owns its row (or clears it).
void TickRowLCDTimeouts();
// One tick of the strips' surface service: the LCD meters of every strip on a surface form and
// of the master strips, then the row LCD countdowns.
void ServiceStripSurfaces();
// The service's clock runs while a console session runs; tests fire it.
inline constexpr uint32_t StripServiceInterval = 100;   // ms
void StartStripServiceClock();
TTimer* StripServiceClock();

// Closes the panels open on a screen (its soft command editor too) except Except; screens above
// 7 close nothing. On screens 0..3 the keypads typing into the screen's surface form end their
// editing.
void CloseExpandedForms(int32_t aScreen, const TControl* Except);
// The channel's processing as it is now becomes the screen's undo point: the undo controller
// (of the on-top member when Folded) goes to 0, the screen's undo button and lamp go off.
void ResetProcessingUndo(int32_t aScreen, tChannel* aChannel, bool Folded);
// An edit or a recall is about to change the channel (the on-top member when Folded): when the
// screen's EQ form shows it, its undo controller goes to 1 and the screen's undo button and lamp
// light.
void ArmProcessingUndo(int32_t aScreen, tChannel* aChannel, bool Folded);
// The presets form arms the undo through here (registered by the composition root).
void RegisterProcessingUndoCalls();
// A console session that closes closes every screen's panels and forgets its undo keys; one
// being built refits the strip backgrounds sized by the console.
void RegisterChannelFormsSessionClose();
// Frees the stored undo points (slots From..1) and stores the channel's processing in From.
void StoreUndoPreset(int32_t aScreen, tChannel* aChannel, int32_t From);
// A screen's undo points: the channel's processing when its strip was assigned (0) and at the
// last undo (1). They hold the running session's channels, so they live in its state and go
// with it, and a restructure drops them with the console it replaces.
using tUndoPresets = std::array<std::unique_ptr<tPreset>, 2>;
// Those of the running session, made on first use; null outside screens 0..7.
tUndoPresets* UndoPresets(int32_t aScreen);
// Null also while the running session stored none.
const tUndoPresets* FindUndoPresets(int32_t aScreen);
void SetUndoSwitchLed(int32_t aScreen, bool On);
// The undo key of a screen: alternates the channel's processing (the on-top member's when
// Folded) between its state before the edits and the edited state, within the EQ, dynamics,
// pre-amp or (none of them) every module but inserts and output routing.
void ToggleProcessingUndo(int32_t aScreen, tChannel* aChannel, bool Folded, bool ForEQ, bool ForDynamics,
                          bool ForPreAmp, bool ForVantle);
// Option/All (or the 2nd function) of a screen; screens above 15 are off.
bool OptionActive(int32_t aScreen);
bool SecondFunctionActive(int32_t aScreen);

// The channel setup panel of the group kind's class, owned by AOwner (made by the program's
// panel opener); none when the program has no such panel.
TTouchForm* CreateSetupForm(TComponent* AOwner, uint8_t GroupKind);
// Every surface screen's setup panel with an open aliases list reads it again, when it lists
// aChannel (any channel for none).
void RefreshSetupAliasForms(tChannel* aChannel);

// A readout grows by a point or two and turns bold the first time a change reaches it.
void EnlargeReadout(tPXLabel32& Readout);
// Forgets the enlarged readouts owned by Control (or by its components), or by no one.
void RemoveEnlargedReadouts(const TComponent* Control);

} // namespace zx
