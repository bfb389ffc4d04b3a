/*
 * Runs a channel strip on the touch screen, tying drawn controls to the model controllers their
 * message headers name. SetChannel takes the old channel's bindings apart before it makes the new
 * ones. From then on model changes reach the controls through tally objects, while an operator's
 * change goes from ControllerChange to UpdateController, which checks it, writes it and spreads it
 * to gangs and other strips. Bank records supply the rows a strip hands to the surface hardware.
 * The free functions at the end work per screen on shared globals and on undo presets kept in the
 * session.
 */
#include "channel_forms/forms/Channel.h"

#include <algorithm>
#include <bitset>
#include <cmath>
#include <initializer_list>
#include <utility>

#include "channel_forms/forms/Backgrounds.h"
#include "channel_forms/forms/ChannelFormCalls.h"
#include "channel_forms/forms/ExpandedFormCalls.h"
#include "channel_forms/forms/ExternalFrameCalls.h"
#include "channel_forms/forms/StripForms.h"
#include "channel_forms/forms/ValueTexts.h"
#include "foundation/AutomationServices.h"
#include "foundation/Banks.h"
#include "foundation/Channel.h"
#include "foundation/ConsoleNotices.h"
#include "foundation/Globals_Layout.h"
#include "foundation/SessionListeners.h"
#include "foundation/SessionState.h"
#include "foundation/ChannelQueries.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ControllerChanges.h"
#include "foundation/ControllerTexts.h"
#include "foundation/Controller.h"
#include "foundation/ConsoleLimits.h"
#include "foundation/Gangs.h"
#include "foundation/Globals_Models.h"
#include "foundation/Globals_Names.h"
#include "foundation/Group.h"
#include "foundation/RTControls.h"
#include "foundation/ResponseCurves.h"
#include "foundation/SocketTypeTable.h"
#include "foundation/Utils.h"
#include "foundation/Module.h"
#include "foundation/ModuleLibrary.h"
#include "links/MeterMacroCalls.h"
#include "modules/ControlGroup.h"
#include "modules/FaderModule.h"
#include "modules/SendModules.h"
#include "platform/Timers.h"
#include "session/ConsoleSession.h"
#include "platform/UnitState.h"
#include "snapshots/Presets.h"
#include "snapshots/SnapshotData.h"
#include "snapshots/forms/PresetsFormCalls.h"
#include "surfaces/FaderFunctions.h"
#include "surfaces/SurfaceCommands.h"
#include "surfaces/SurfaceObjects.h"
#include "surfaces/Surfaces.h"
#include "channel_forms/forms/ChannelRoutingCalls.h"
#include "surfaces/forms/ChannelPanelCalls.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "surfaces/forms/SurfaceForm.h"
#include "foundation/SocketMap.h"
#include "ui/EQGraphs.h"
#include "ui/FaderFrame.h"
#include "ui/KeyPad.h"
#include "ui/MeterScales.h"
#include "ui/Meters32.h"
#include "ui/Sliders32.h"
#include "ui/SurfaceLayerUnit.h"
#include "ui/TouchTurnerCalls.h"

namespace zx {

namespace {

// These are compared with the Module and Parameter bytes of a controller's ID; the two Group
// values are compared with ChannelGroup(), and the channel type with the high byte of a channel's
// ID.
constexpr uint8_t ModAux = 2;
constexpr uint8_t ModDynamics = 5;
constexpr uint8_t ModAutomation = 10;
constexpr uint8_t ModFader = 12;
constexpr uint8_t ParGang = 5;
constexpr uint8_t ParCopy = 238;
constexpr uint8_t GroupMulti = 18;
constexpr uint8_t GroupControlGroup = 10;
constexpr uint8_t ChannelTypeTalkback = 12;

// The state is built on the first call, so code that runs during static initialisation cannot meet
// it unbuilt.
tChannelFormGlobals& Globals_() {
    static tChannelFormGlobals g;
    return g;
}

// A fresh default is assigned over the old state, so the object keeps its address and references
// handed out by ChannelFormGlobals() stay valid across a reset.
void ResetChannelFormGlobals() { Globals_() = tChannelFormGlobals(); }
// The variable exists for its initialiser, which registers the reset before main runs; nothing
// reads the value.
[[maybe_unused]] const bool ChannelResetRegistered = RegisterUnitReset("Channel", &ResetChannelFormGlobals);

// A channel's ID carries the type in its high byte and the number in its low byte: ID 2819 is 11 ×
// 256 + 3, so type 11, number 3.
uint8_t ChannelTypeOf(const tChannel& C) { return static_cast<uint8_t>(C.DataRec.ID >> 8); }

} // namespace

// A drawn control in its controller's tally list: the controller's changes reach the control
// as its curve value (a text controller's as its caption).
class tFormTally : public tDrawnControl {
public:
    // The control is held by plain reference, so the weak pointer must expire no later than the
    // control is freed; after that the tally's calls from the controller do nothing.
    tFormTally(tIndicator32& Control, std::weak_ptr<bool> Alive) : FControl(Control), FAlive(std::move(Alive)) {}
    void SetValue(float Value) override {
        if (!FAlive.expired()) FControl.SetCurveValue(Value);
    }
    void SetCaption(const std::string& Caption) override {
        if (!FAlive.expired()) FControl.SetCaption(Caption);
    }
    // The value is pulled from the controller the control is bound to at this moment, which need
    // not be the one whose list holds this tally: the channel label also sits in a colour
    // controller's list. An unbound control keeps what it shows.
    void RefreshValue() override {
        if (tController* c = FControl.TagController; c && !FAlive.expired()) FControl.SetCurveValue(c->OutputValue);
    }
    std::string ControlName() const override { return FControl.Name(); }

private:
    tIndicator32& FControl;
    std::weak_ptr<bool> FAlive;
};

namespace {

// Walks the components a container owns and goes down into frames, but not into other kinds of
// container, so a drawn control inside one of those is neither bound nor released by the callers
// below.
template <class F> void ForEachDrawn(TComponent& Container, const F& Each) {
    for (int32_t i = 0; i < Container.ComponentCount(); ++i) {
        TComponent* c = Container.Components(i);
        if (auto* drawn = dynamic_cast<tIndicator32*>(c)) Each(*drawn);
        else if (dynamic_cast<TFrame*>(c)) ForEachDrawn(*c, Each);
    }
}

tSurfaceSection* FaderSectionOf(int32_t Surface) {
    tSurface* s = GlobalSurface();
    return s ? s->GetFaderSection(Surface) : nullptr;
}

} // namespace

tChannelFormGlobals& ChannelFormGlobals() { return Globals_(); }

tAuxFollowState& AuxFollowState() { return Session().Part<tAuxFollowState>(); }

// ---- Creation and close ----

TChannelForm::TChannelForm(TComponent* AOwner) : TTouchForm(AOwner) {
    SetCaption("ChannelForm");
    SetBorderStyle(bsNone);
    SetClientWidth(140);
    SetClientHeight(1105);
    // The timer is created disabled, with an interval of 500 ms, so no popup event fires until
    // something enables it.
    PopupTimer = Make<TTimer>(this);
    PopupTimer->SetEnabled(false);
    PopupTimer->SetInterval(500);
    PopupTimer->OnTimer = [this](TObject* S) { PopupTimerEvent(S); };
    SetMessageHandler(zx::umTouchScreen, [this](TMessage& M) { umTouchScreen(M); });
    SetMessageHandler(zx::umWSController, [this](TMessage& M) { umWSController(M); });
    SetMessageHandler(zx::umClearBank, [this](TMessage& M) { umClearBank(M); });
    auto pointer = [this](TMessage& M) { wmPointer(M); };
    SetMessageHandler(WM_POINTERDOWN, pointer);
    SetMessageHandler(WM_POINTERUP, pointer);
    SetMessageHandler(WM_POINTERUPDATE, pointer);
    // A controller that goes leaves the controls bound to it unbound.
    FGoing = SubscribeEverySession(ControllersGoing, [this](tController& C) {
        // erase() hands back the next entry, so the iterator is advanced by hand only for entries
        // of other controllers. The map's key is the pair of control and controller, and one going
        // controller may have several controls.
        for (auto it = FTallies.begin(); it != FTallies.end();) {
            if (it->first.second != &C) {
                ++it;
                continue;
            }
            // The control may be bound to a different controller than the one going, as the
            // channel label is when its colour controller goes; that binding has to stay.
            if (it->first.first->TagController == &C) it->first.first->TagController = nullptr;
            // Out of the going controller's list before it is freed: the list still tells its
            // objects that the controller went.
            if (C.Tallys) C.Tallys->RemoveObject(it->second.get());
            it = FTallies.erase(it);
        }
        // The colour controller is remembered outside the map, so it needs its own clearing or
        // DisconnectControl would later use a freed object.
        if (TopChanLabelColourControl == &C) TopChanLabelColourControl = nullptr;
    });
}

// After BeforeDestruction the map is already empty and this does nothing; it covers tallies that
// are still joined when the destructor runs, which the controllers' lists would otherwise keep as
// dangling pointers.
TChannelForm::~TChannelForm() { ReleaseTallies(); }

// Lifts the minimum size and hides the title parts, so that a strip can be made narrower than a
// titled window. Each title part may be null.
void TChannelForm::MakeTitlelessStrip() {
    Constraints.MinWidth = 0;
    Constraints.MinHeight = 0;
    SetBorderWidth(0);
    for (TControl* c : {static_cast<TControl*>(TitleLabel1), static_cast<TControl*>(TitleLabel2),
                        static_cast<TControl*>(CloseButton), static_cast<TControl*>(Separator_Bevel)})
        if (c) c->SetVisible(false);
}

void TChannelForm::BeforeDestruction() {
    // A form freed without closing still leaves its channel and its controllers' tallies while
    // its controls exist.
    if (Channel) {
        // Unbinding has to come before Channel is cleared, because DisconnectComponents returns at
        // once when there is no channel.
        DisconnectComponents(*this);
        if (Channel->ChannelForms) Channel->ChannelForms->Extract(this);
        Channel = nullptr;
    }
    ReleaseTallies();
    TTouchForm::BeforeDestruction();
}

// Looking up a new pair creates an empty entry, which is then filled; a filled entry means the
// control has already joined, so a repeated call does not put it in the list twice. The map owns
// the tally, the controller's list only points to it, and that list must exist.
void TChannelForm::JoinTallies(tIndicator32& Control, tController& Controller) {
    auto& t = FTallies[{&Control, &Controller}];
    if (t) return;
    t = std::make_unique<tFormTally>(Control, FAlive);
    Controller.Tallys->AddObject(t.get());
}

// The tally leaves the controller's list before the erase frees it; the other way round the list
// would hold a freed object. A pair that never joined is ignored, so callers need not check.
void TChannelForm::LeaveTallies(tIndicator32& Control, tController& Controller) {
    auto it = FTallies.find({&Control, &Controller});
    if (it == FTallies.end()) return;
    if (Controller.Tallys) Controller.Tallys->RemoveObject(it->second.get());
    FTallies.erase(it);
}

void TChannelForm::ReleaseTallies() {
    for (auto& [key, tally] : FTallies)
        if (key.second->Tallys) key.second->Tallys->RemoveObject(tally.get());
    FTallies.clear();
}

void TChannelForm::FormCreate(TObject* Sender) {
    TTouchForm::FormCreate(Sender);
    // The send measures are set before CreateSends runs, and the mouse handlers are assigned last,
    // over the form as it stands after the sends are made.
    SendHeight = 42;
    MaxSendVisible = 6;
    UsesTouchTurn = SurfaceCommandState().MouseWheelTouchTurn;
    CreateSends();
    AssignMouseHandlerAndVisualProperties(*this);
}

// Takes the strip off its surface LCD, then off its channel, and only then lets the base class
// close. MainFaderFrame stays set until the end because the LCD step and the unbinding still use
// it, and caFree is set after the base call so that the base cannot replace it.
void TChannelForm::FormClose(TObject* Sender, TCloseAction& Action) {
    Closing = true;
    // The strip's LCD stops mirroring this form's LCD button.
    if (MainFaderFrame && nStrip >= 1)
        if (tSurfaceSection* f = FaderSectionOf(nWS))
            if (tSurfaceLCD* lcd = f->GetChannelLCD(nStrip - 1);
                lcd && MainFaderFrame->LCDButton && GetScreenComponent(lcd) == MainFaderFrame->LCDButton)
                SetScreenComponent(lcd, nullptr);
    // Passing null runs the whole release path of SetChannel: effect panels, EQ graph, the
    // channel's list of forms and all bindings.
    SetChannel(nullptr);
    SendCount = 0;
    TTouchForm::FormClose(Sender, Action);
    Action = caFree;
    MainFaderFrame = nullptr;
}

void TChannelForm::CloseForm() { Close(); }

void TChannelForm::BringToFront() { TTouchForm::BringToFront(); }

// ---- Binding ----

tChannel* TChannelForm::GetOnTopChannel() const {
    if (!Channel) return nullptr;
    if (CopyToFolded && Channel->ChannelGroup() != GroupControlGroup)
        if (tChannel* m = GetMultiMember(*Channel, Channel->DataRec.OnTopIndex)) return m;
    return Channel;
}

// Splits a header into parameter (low byte), module, band and, in the top byte, a channel type.
// With a top byte of 0 the controller is looked up on this strip's channel or its member on top;
// otherwise the header names its channel itself and works on a strip without a channel too.
tController* TChannelForm::GetMessageHeaderController(uint32_t aMessageHeader) const {
    tControlID id;
    id.Parameter = static_cast<uint8_t>(aMessageHeader);
    id.Module = static_cast<uint8_t>(aMessageHeader >> 8);
    id.Band = static_cast<uint8_t>(aMessageHeader >> 16);
    const auto top = static_cast<uint8_t>(aMessageHeader >> 24);
    if (top != 0) {
        // When a type is given, the third byte is the channel number instead of the band:
        // 0x0A050C03 reads as type 10, channel 5, module 12, parameter 3, band 0.
        id.Channel = id.Band;
        id.ChannelType = top;
        id.Band = 0;
        tConsole* console = Console();
        return console ? console->FindControllerID(id) : nullptr;
    }
    if (!Channel) return nullptr;
    // Per-channel controls stay on the channel shown; copyable ones follow the member on top.
    const bool bussDynamics = (ChannelTypeOf(*Channel) == 5 || ChannelTypeOf(*Channel) == 6) &&
                              Channel->DataRec.StereoMode == 2 && id.Module == ModDynamics &&
                              id.Parameter >= 48 && id.Parameter <= 55;
    // Controllers that are not copyable stay on the channel shown, except dynamics parameter 20,
    // which follows the member on top. Dynamics parameters 48 to 55 of a type 5 or 6 channel in
    // stereo mode 2 stay on the channel shown even if they are copyable.
    const bool own = (!ControllerCopyable(id) && !(id.Module == ModDynamics && id.Parameter == 20)) || bussDynamics;
    tChannel* c = own ? Channel : GetOnTopChannel();
    if (!c) return nullptr;
    id.Channel = static_cast<uint8_t>(c->DataRec.ID);
    id.ChannelType = static_cast<uint8_t>(c->DataRec.ID >> 8);
    return c->FindController(id);
}

tController* TChannelForm::BoundController(const TControl* Control) {
    const auto* i = dynamic_cast<const tIndicator32*>(Control);
    return i ? i->TagController : nullptr;
}

// Binds a control once: one that already has a controller is left alone, which is why
// ReconnectControl disconnects first. The library's data type decides what is shown: the output
// value for 2, level and peak for 3, text for 4, and Value for the rest. The tally joins last,
// after the control already shows the model's value.
void TChannelForm::ConnectControl(tIndicator32& aControl) {
    if (aControl.MessageHeader == 0 || !Channel || aControl.TagController) return;
    tController* k = GetMessageHeaderController(aControl.MessageHeader);
    if (!k) return;
    aControl.TagController = k;
    const uint8_t dataType = k->Lib ? k->Lib->DataType : 0;
    const bool label = aControl.ControlType == ctlLabel;
    // The value written here comes back through the control's own change handler: the echo
    // flag tells UpdateController not to send it to the model.
    auto seed = [&](float v) {
        const bool echo = static_cast<bool>(aControl.OnValueChange);
        if (echo) k->Changes |= chDisplayEcho;
        aControl.SetCurveValue(v);
        // The flag is taken back here as well, because a write that raises no change event leaves
        // it standing, and UpdateController would then swallow the operator's next real change as
        // an echo.
        if (echo) k->Changes &= static_cast<uint16_t>(~chDisplayEcho);
    };
    if (dataType == 2) {
        // A label is written even when the values agree, since its text still has to be made. A
        // negative output is shown as 0.
        if (aControl.CurveValue() != k->OutputValue || label) seed(k->OutputValue < 0 ? 0 : k->OutputValue);
    } else if (dataType == 3) {
        if (auto* meter = dynamic_cast<tVMeter32*>(&aControl))
            meter->SetPeakValue(static_cast<int32_t>(std::lround(k->RestoreValue)));
        aControl.SetCurveValue(k->OutputValue);
    } else if (dataType == 4) {
        aControl.SetCaption(GetStringValue(*k, false, static_cast<float>(aControl.Value())).str());
    } else if (aControl.CurveValue() != k->Value || label) {
        seed(k->Value);
    }
    JoinTallies(aControl, *k);
    // The channel label listens to two controllers: its own for the name, and the colour
    // controller of the channel on top for its curve value, which ChannelLabelValueChange turns
    // into the face colour.
    if (&aControl == ChannelLabel)
        if (tChannel* top = GetOnTopChannel(); top && top->LabelColourControl) {
            TopChanLabelColourControl = top->LabelColourControl;
            JoinTallies(aControl, *TopChanLabelColourControl);
            aControl.SetCurveValue(TopChanLabelColourControl->OutputValue);
        }
}

// The binding to the label's colour controller is separate from TagController, so it is released
// on its own, even when the label has no controller. Releasing it twice does no harm, as
// LeaveTallies ignores a pair it does not know.
void TChannelForm::DisconnectControl(tIndicator32& aControl) {
    if (tController* k = aControl.TagController) {
        LeaveTallies(aControl, *k);
        aControl.TagController = nullptr;
    }
    if (&aControl == ChannelLabel && TopChanLabelColourControl)
        LeaveTallies(aControl, *TopChanLabelColourControl);
}

void TChannelForm::ReconnectControl(tIndicator32& aControl, uint32_t aMessageHeader) {
    DisconnectControl(aControl);
    aControl.MessageHeader = aMessageHeader;
    ConnectControl(aControl);
    // After a rebind no echo is awaited any more, so the next change of this control must reach
    // the model.
    if (tController* k = aControl.TagController) k->Changes &= static_cast<uint16_t>(~chDisplayEcho);
}

void TChannelForm::ConnectComponents(TComponent& Container) {
    ForEachDrawn(Container, [this](tIndicator32& c) { ConnectControl(c); });
}

void TChannelForm::DisconnectComponents(TComponent& Container) {
    if (!Channel) return;
    ForEachDrawn(Container, [this](tIndicator32& c) { DisconnectControl(c); });
}

void TChannelForm::SetMeterStandard(int32_t aStandard) {
    ForEachDrawn(*this, [aStandard](tIndicator32& c) {
        if (auto* scale = dynamic_cast<tMeterScale*>(&c)) scale->SwitchMeterStandard(static_cast<uint8_t>(std::clamp(aStandard, 0, 255)));
    });
}

// Switches the fader between the two response curves, for channel types 1 to 7, 16 and 18.
// SetChannel calls it while the fader is still unbound, so there the curve alone changes and the
// binding that follows places the fader.
void TChannelForm::SetFaderResponse(bool UseBackstop) {
    if (!MainFaderFrame || !MainFaderFrame->Fader || !Channel) return;
    const uint8_t type = ChannelTypeOf(*Channel);
    if (!((type >= 1 && type <= 7) || type == 16 || type == 18)) return;
    tVSlider32& fader = *MainFaderFrame->Fader;
    fader.SetResponseCurve(UseBackstop ? BackstopFaderSeed() : FaderResponseSeed);
    // Under another curve the same fader position stands for another value; binding again writes
    // the model's value through the new curve, so the knob moves and the level does not.
    if (fader.TagController) ReconnectControl(fader, fader.MessageHeader);
    fader.Invalidate();
}

// The order matters. Everything opened for the old channel closes and its controls unbind while
// Channel still points to it; then the fader curve is set, and the controls are bound with it.
// Null leaves the strip empty. ReadoutsActive is off meanwhile, so texts filled in by the binding
// are not enlarged as if an operator had changed them.
void TChannelForm::SetChannel(tChannel* aChannel) {
    ReadoutsActive = false;
    TouchTurnerCalls().TouchTurnerRelease(this);
    // The effect presets list and the effect panels this strip opened go with its channel.
    if (ExpandedFormCalls().FXPresetsFormOwner(nWS) == this) ExpandedFormCalls().CloseFXPresetsForm(nWS);
    CloseFXForms([](TTouchForm&) { return true; });
    if (EQGraph) {
        // The graph may be the control pressed last, and that pointer must not outlive it.
        if (LastControlPressed == EQGraph) LastControlPressed = nullptr;
        EQGraph->Free();
        EQGraph = nullptr;
    }
    if (Channel && Channel->ChannelForms) Channel->ChannelForms->Extract(this);
    DisconnectComponents(*this);
    Channel = aChannel;
    if (Channel) {
        SetFaderResponse(FaderCurveBackstop() != 0);
        ConnectComponents(*this);
        // The channel keeps a list of the forms showing it; the check keeps this form from being
        // entered twice.
        if (Channel->ChannelForms && Channel->ChannelForms->IndexOf(this) < 0) Channel->ChannelForms->Add(this);
        if (EQGraphIndicator) CreateEQGraph();
        SetMeterStandard(ConsoleMapGlobals().ConsoleRec.MeterStandard);
    }
    ReadoutsActive = true;
    if (Channel && VantleProcessingEnabled()) {
        bool standard = false, vantle = false;
        GetProcessingModulesActive(*Channel, standard, vantle);
        UpdateProcessingActiveSwitches(standard, vantle);
    }
}

// Builds the graph from the filter and EQ modules of the channel on top, taking the Vantle pair
// when that view is on. Either module can be null here. The previous graph must have been freed
// first, as SetChannel does, because the pointer is simply overwritten.
void TChannelForm::CreateEQGraph() {
    if (!EQGraphIndicator) return;
    tChannel* top = GetOnTopChannel();
    tModule* filters = top ? top->FindModule(ViewingVantle ? mtTamblorFilters : mtInputFilters, 0) : nullptr;
    tModule* eq = top ? top->FindModule(ViewingVantle ? mtTamblorEQ : mtEQ, 0) : nullptr;
    EQGraph = Make<tEQGraph>(this, filters, eq, *EQGraphIndicator, TRect{10, 2, 78, 47});
    EQGraph->UseWindowsPaint = ViewingVantle;
    EQGraph->OnMouseDown = [this](TObject* S, TMouseButton B, TShiftState Sh, int32_t X, int32_t Y) {
        IndicatorMouseDown(S, B, Sh, X, Y);
    };
    EQGraph->OnMouseUp = [this](TObject* S, TMouseButton B, TShiftState Sh, int32_t X, int32_t Y) {
        IndicatorMouseUp(S, B, Sh, X, Y);
    };
}

// ---- Changes ----

namespace {

constexpr uint8_t ModInsert = 8;
constexpr uint8_t ModOutputRouting = 14;
constexpr uint8_t ModControlGroup = 16;
constexpr uint8_t ParSolo = 3;
constexpr uint8_t ParAlternateSolo = 228;
constexpr uint8_t ParSendLevel = 1;
constexpr float SendOff = -150.0f;

bool IsSolo(const tController& K) {
    return K.ID.Module == ModFader && (K.ID.Parameter == ParSolo || K.ID.Parameter == ParAlternateSolo);
}

// The first gang number neither in use nor waiting for another screen's next gang switch.
uint8_t FreshGang(const std::array<uint8_t, 8>& Pending) {
    const tModuleGangs& gangs = ModuleGangs();
    // Tries 1 to 254 in turn, since 255 marks a screen that is waiting for a number and 0 means
    // none. When all of them are taken the result is 0.
    for (int32_t n = 1; n <= 254; ++n)
        if (!gangs.GangExists(static_cast<uint8_t>(n)) &&
            std::find(Pending.begin(), Pending.end(), static_cast<uint8_t>(n)) == Pending.end())
            return static_cast<uint8_t>(n);
    return 0;
}

// A buss leg counts as the kind of the buss it belongs to, taken from the high byte of its BussID,
// so it can be compared with whole outputs.
uint8_t OptionAllGroup(const tChannel& C) {
    const uint8_t g = C.ChannelGroup();
    return g == ctBusses ? static_cast<uint8_t>(C.DataRec.BussID >> 8) : g;
}

} // namespace

// The set holds one bit per screen: a set of 8 (binary 1000) is active for screen 3 alone. Screens
// outside 0 to 15 are never active.
bool OptionActive(int32_t aScreen) {
    return aScreen >= 0 && aScreen <= 15 && (SurfaceCommandState().OptionAllSet >> aScreen & 1) != 0;
}

bool SecondFunctionActive(int32_t aScreen) {
    return aScreen >= 0 && aScreen <= 15 && (SurfaceCommandState().SecondFunctionSet >> aScreen & 1) != 0;
}

// The common change handler of the strip's controls. It writes the value to the model first,
// because the later parts, the fader starts and the switching on of a send, read what that write
// left behind. A sender without a controller skips the model but still restarts the surface
// countdown and may be the LCD button.
void TChannelForm::ControllerChange(TObject* Sender) {
    auto* c = dynamic_cast<tIndicator32*>(Sender);
    tController* k = c ? c->TagController : nullptr;
    if (k) {
        if (k->ID.Module == ModFader && k->ID.Parameter == ParGang && c->CurveValue() != 0) {
            auto& pending = PendingGangs().Numbers;
            // The screen number is wrapped to the size of the array, which has eight entries, so
            // screen 9 would use entry 1.
            const size_t own = nWS % pending.size();
            // A new gang for every screen still waiting for one, none of them sharing a number.
            if (pending[own] == 255)
                for (size_t s = 0; s < pending.size(); ++s)
                    if (pending[s] == 255) {
                        pending[s] = 0;
                        // Each number handed out is stored before the next search, which skips it.
                        // With gang 1 the only one in use and screens 1 and 4 waiting, screen 1
                        // gets 2 and screen 4 gets 3.
                        pending[s] = FreshGang(pending);
                    }
            UpdateController(*k, pending[own]);
        } else if (k->ID.Module != ModAutomation) {
            // Controls of the automation module are left out: this handler writes nothing to the
            // model for them.
            UpdateController(*k, c->CurveValue());
        }
    }
    if (nWS >= 1 && nWS <= Globals().SurfaceCount) ResetSurfaceFormCountdown(nWS);
    if (MainFaderFrame && Sender == MainFaderFrame->LCDButton) {
        // The value is read before the button may be set to 255, so LCDButtonPressed is given what
        // the press produced.
        const int32_t v = MainFaderFrame->LCDButton->Value();
        if (FaderFunctionState().FaderFunction[nWS % FaderFunctionSurfaces] != ffAssignFaders)
            MainFaderFrame->LCDButton->SetValue(255);
        LCDButtonPressed(v);
    }
    if (k && MainFaderFrame && (Sender == MainFaderFrame->Fader || Sender == MainFaderFrame->MuteButton1)) {
        const bool fader = Sender == MainFaderFrame->Fader;
        const uint8_t parameter = fader ? 33 : 34;
        // A fader start is judged on the move from the previous position to the new one against
        // two limits above the backstop: a backstop of 100 with thresholds 5 and 20 gives 105 and
        // 120. The mute passes 0 as its previous value. PrevFaderPos is updated after the check,
        // so the next move is measured from here.
        const int32_t previous = fader ? PrevFaderPos : 0;
        const int32_t backstop = EffectiveBackstopPosition();
        const tStripOptions& o = ChannelFormGlobals().Options;
        const int32_t lower = backstop + o.FaderStartThresholdA, upper = backstop + o.FaderStartThresholdB;
        if (auto* fm = dynamic_cast<tFaderModule*>(k->Parent))
            fm->CheckFaderStarts(parameter, previous, c->Value(), lower, upper);
        else if (auto* cg = dynamic_cast<tControlGroup*>(k->Parent))
            cg->CheckFaderStarts(parameter, previous, c->Value(), lower, upper);
        else if (k->Parent && (k->Parent->ID.Module == mtExternal || k->Parent->ID.Module == mtSoft))
            ExternalFrameCalls().CheckFaderStarts(*k->Parent, parameter, previous, c->Value(), lower, upper);
        if (fader) PrevFaderPos = c->Value();
    }
    // Raising a send from off switches it on.
    if (k && Channel && k->ID.Module == ModAux && k->ID.Parameter == ParSendLevel) {
        // OutputValue still at off while NextValue is above it shows that this change is what
        // raised the send. A send already on is left alone, and so are channel groups outside the
        // ones listed.
        const uint8_t g = Channel->ChannelGroup();
        if (((g >= 1 && g <= 4) || g == ctGroupOutputs || g == ctBusses) && k->OutputValue == SendOff &&
            k->NextValue > SendOff)
            if (auto* send = dynamic_cast<tAuxSendModule*>(k->Parent); send && send->OnControl &&
                                                                       send->OnControl->OutputValue == 0)
                UpdateController(*send->OnControl, 1);
    }
}

void TChannelForm::RoutedKeyChange(TObject* Sender, const tIndicator32* Route, int32_t RouteView) {
    auto* button = dynamic_cast<tPXButton32*>(Sender);
    if (!button) return;
    const tController* route = Route ? Route->TagController : nullptr;
    // Only switching on needs a route; a missing or non-positive one puts the key back to 0 and
    // opens the routing. Switching off goes through in any case.
    if (button->Value() != 0 && (!route || route->OutputValue <= 0)) {
        // Nothing routed yet: the routing opens instead.
        button->SetValue(0);
        DisplayFeedsForm(RouteView);
        return;
    }
    ControllerChange(Sender);
}

// Compares level and peak with the values before and raises a flag for each that moved, so whoever
// sends the meters on can skip the ones that did not. The flags are not lowered here.
void TChannelForm::FaderMuteFrameInputMeterValueChange(TObject* Sender) {
    const auto* meter = dynamic_cast<const tVMeter32*>(Sender);
    if (!meter) return;
    if (meter->Value() != meter->PreviousValue) MeterValueChanged = true;
    if (meter->PeakValue() != meter->PreviousPeakValue) MeterPeakValueChanged = true;
}

// Turns one press of the mute key into writes to the mutes behind it: the hard mute with the
// second function, the control groups' mute, or the channel's own. A controller whose module has
// no separate channel mute takes the ordinary path through ControllerChange.
void TChannelForm::DisplayMuteChange(TObject* Sender) {
    tPXButton32* button = MainFaderFrame ? MainFaderFrame->MuteButton1 : nullptr;
    tController* k = BoundController(button ? button : dynamic_cast<TControl*>(Sender));
    // The solo buss has no mute.
    if (!k || k->ID.ChannelType == ctSolo) {
        // The press is undone on the screen, as there is nothing to mute.
        if (button) button->SetValue(0);
        return;
    }
    auto* fm = dynamic_cast<tFaderModule*>(k->Parent);
    if (!fm || !fm->ChannelMuteControl) {
        ControllerChange(Sender);
        return;
    }
    constexpr uint16_t HardMuteDisabled = 1u << 3;
    // Bit 3 of the console's disable options turns this shortcut off, and the press then works as
    // a normal mute. The toggle starts from NextValue, the value last asked for, not from the
    // output.
    if (SecondFunctionActive(nWS) && !(ConsoleMapGlobals().ConsoleRec.DisableOptions & HardMuteDisabled)) {
        if (fm->HardMuteControl) UpdateController(*fm->HardMuteControl, fm->HardMuteControl->NextValue == 0 ? 1.0f : 0.0f);
        if (nWS >= 1 && nWS <= Globals().SurfaceCount) ResetSurfaceFormCountdown(nWS);
        return;
    }
    tController& channelMute = *fm->ChannelMuteControl;
    const float target = channelMute.OutputValue == 0 ? 1.0f : 0.0f;
    auto setChannelMute = [&](float v) {
        if (channelMute.OutputValue != v) UpdateController(channelMute, v);
    };
    tController* vcaMute = fm->VCAMuteControl;
    if (k->OutputValue != 0 && vcaMute && vcaMute->OutputValue != 0) {
        // Muted by a control group: the press lets that mute go and remembers the channel's own.
        UpdateController(*vcaMute, 0);
        // A target of 0 means the channel's own mute was on before the press. Example: own mute 1
        // and group mute 1 give target 0, so WasMuted becomes true and both mutes go to 0, which
        // makes the channel audible.
        fm->WasMuted = target == 0;
        UpdateController(channelMute, 0);
    } else if (channelMute.OutputValue == 0 && vcaMute && vcaMute->OutputValue == 0 && Channel &&
               Channel->DataRec.ControlGroups.any()) {
        // Back in a muted control group, the channel takes the group's mute again.
        bool anyMuted = false;
        // ControlGroups has one bit per control group, 0 to 35, and bit g belongs to the channel
        // with the control group type in its high byte and g in its low byte. Groups that cannot
        // be found count as not muted.
        if (tConsole* console = Console())
            for (int32_t g = 0; g < 36; ++g)
                if (Channel->DataRec.ControlGroups.test(static_cast<size_t>(g)))
                    if (tChannel* cg = console->FindChannelID(static_cast<uint16_t>(ctControlGroups << 8 | g)))
                        if (auto* group = dynamic_cast<tControlGroup*>(cg->FindModule(ModControlGroup, 0));
                            group && group->MuteControl && group->MuteControl->OutputValue != 0)
                            anyMuted = true;
        // Continues the case above: with a member group still muted, the next press sets the group
        // mute to 1 again and, since WasMuted is true, the channel's own mute as well. With no
        // muted group the press simply sets the channel's mute to the target.
        UpdateController(*vcaMute, anyMuted ? 1.0f : 0.0f);
        setChannelMute(anyMuted ? (fm->WasMuted ? 1.0f : 0.0f) : target);
    } else {
        setChannelMute(target);
    }
    // The ordinary handler still runs for the key itself, which also restarts the surface
    // countdown and checks the fader starts for the mute.
    ControllerChange(Sender);
}

void TChannelForm::RotaryValueChange(TObject* Sender) {
    auto* rotary = dynamic_cast<tIndicator32*>(Sender);
    if (!UsesTouchTurn || !rotary || !rotary->TagController) return;
    // A rotary that merely took over the model's value equals OutputValue and is stopped here;
    // without the comparison each update from the model would be sent back as an operator's
    // change.
    if (rotary->CurveValue() != rotary->TagController->OutputValue && rotary->OnChange) rotary->OnChange(rotary);
}

// The one way from a control on this strip to the model. An echo of the form's own write is
// dropped; a real change is checked, written to the controller, and then spread to gangs, other
// multis and other strips. The amount of the change is kept beside the value because relative
// copies need it.
void TChannelForm::UpdateController(tController& aController, float aValue) {
    const int32_t S = nWS;
    if (aController.Changes & chDisplayEcho) {
        // The form's own write coming back: nothing for the model.
        aController.Changes &= static_cast<uint16_t>(~chDisplayEcho);
    } else {
        // On a folded strip an active copy key is stored one higher, so 1 becomes 2; switching it
        // off stays 0. This comes before the difference is taken, so both agree.
        if (CopyToFolded && aValue != 0 && aController.ID.Module == ModFader && aController.ID.Parameter == ParCopy)
            aValue += 1;
        // Measured against NextValue before anything is written; after the write the difference
        // would be lost. A move from -10 to -7 gives 3.
        const float diff = aValue - aController.NextValue;
        bool allowed = aController.SecurityCheck(S);
        if (allowed && IsSolo(aController))
            if (auto* fm = dynamic_cast<tFaderModule*>(aController.Parent); fm && !fm->CanSolo()) {
                allowed = false;
                WarnMaximumSolos(S);
            }
        if (!allowed) {
            // Refused: the bound controls fall back to the model's value.
            aController.StoreTallyOutput(true);
        } else {
            if (aController.AutoNullRec && aController.Changes == 0)
                RTControls().AutoNulls.FreeItem(aController.AutoNullRec);
            const uint8_t m = aController.ID.Module, p = aController.ID.Parameter;
            if ((p == 7 && (m == 6 || m == 9)) || (p == 2 && m >= 26 && m <= 30))
                ControllerSettings().WarningScreenIndex = S;
            // A controller that flashes ignores the value given: it is set to 1 and sent 0 from
            // the surface, and it is not spread through ApplyToChannel.
            if (aController.FlashLevel != 0) {
                aController.NextValue = 1;
                aController.SetFromSurface(OptionActive(S), 0);
            } else {
                // The call before the write acts when a solo goes on and the one after it when a
                // solo goes off, so the temporary choice is in place for as long as the solo
                // lasts.
                SwitchSoloChoices(aController, aValue, true);
                if (tChannel* owner = aController.GetChannel()) ApplyToChannel(*owner, aController, aValue, diff);
                SwitchSoloChoices(aController, aValue, false);
            }
        }
        // With the option key held this is skipped, and the copy to other strips further down
        // takes its place.
        if (allowed && Channel && Channel->ChannelGroup() == GroupMulti && CopyToFolded && !OptionActive(S))
            ApplyMultiGangs(aController, aValue, diff);
        CheckAutoAssignFunctions(aController);
        if (allowed) {
            const tControllerLibrary* lib = aController.Lib;
            const uint8_t m = aController.ID.Module, p = aController.ID.Parameter;
            // Undo is armed for changes made on a surface screen to processing that a snapshot
            // type of 1 or 3 marks, plus dynamics parameters 56 and 57. Insert and output routing
            // are kept out, as they are from the full recall in ToggleProcessingUndo.
            if (S >= SurfaceSelectionState().FirstSurfaceScreen && S <= Globals().SurfaceCount && m != ModInsert &&
                m != ModOutputRouting &&
                ((lib && (lib->SnapshotType == 1 || lib->SnapshotType == 3)) || (m == ModDynamics && (p == 56 || p == 57))))
                ArmProcessingUndo(S, Channel, CopyToFolded);
            CopyToOtherStrips(aController, aValue, diff);
        }
    }
    // This part is reached on each path, an echo or a refused change included; outside start-up
    // the macros see the value as it was passed in.
    if (!ControllerChangeState().StartUp && MeterMacroCalls().MacrosExist())
        MeterMacroCalls().ProcessMacroTriggers(aController, 0, aValue);
    ChannelFormCalls().NotifyRemoteEQChange(aController, S);
}

// Writes one controller and then sends the change on to the channel's gang in the manner its gang
// flag asks for: 2 copies the value, 3 the difference, and 1 decides by data type, where 0 copies
// the value and 1 the difference. UpdateController uses it for the controller touched,
// ApplyMultiGangs for those of other multis.
void TChannelForm::ApplyToChannel(tChannel& aChannel, tController& Controller, float Value, float Diff) {
    Controller.TouchModeChange();
    Controller.SetFromSurface(OptionActive(nWS), Value);
    const tControllerLibrary* lib = Controller.Lib;
    const uint8_t gangFlag = lib ? lib->GangFlag : 0;
    const uint8_t dataType = lib ? lib->DataType : 0;
    // The gang number itself is copied as a value whatever its library says, as the channels must
    // end up with the same number.
    uint8_t mode = Controller.ID.Module == ModFader && Controller.ID.Parameter == ParGang ? 2 : gangFlag;
    // A change that was itself propagated is not propagated again.
    if (mode > 1 && Controller.Parent && Controller.Parent->GangedModules &&
        Controller.Parent->GetGangFlag(Controller) > 1 && (Controller.Changes & (chgFurtherSignal | chgNoGang)))
        mode = 0;
    auto copy = [&](bool Difference, float v) {
        // With a difference the gang is sent the step, not the result: a fader moved from -10 to
        // -7 passes on 3, which keeps the offsets between members.
        CopyControllerUpdate(aChannel, Controller.ID, Difference, CopyToFolded, false, OptionActive(nWS), false, false, v);
    };
    switch (mode) {
    case 0:
        // A solo is passed on by value even when its flag says no copy, or when the test above has
        // just cleared the mode.
        if (IsSolo(Controller)) copy(false, Value);
        break;
    case 1:
        if (dataType == 0) copy(false, Value);
        else if (dataType == 1) copy(true, Diff);
        break;
    case 2: copy(false, Value); break;
    case 3: copy(true, Diff); break;
    default: break;
    }
}

// Called by UpdateController on both sides of the write. The last test lets the first call act
// when the solo is switched on and the second when it is switched off. An option of 0 turns the
// whole feature off.
void TChannelForm::SwitchSoloChoices(const tController& aController, float aValue, bool Before) {
    const uint8_t option = ChannelFormGlobals().Options.SwitchSoloChoiceOnSolo;
    if (option == 0 || aController.ID.Parameter != ParSolo || (aValue != 0) != Before) return;
    auto apply = [&](tFaderModule* fm) {
        tController* choice = fm ? fm->SoloChoiceControl : nullptr;
        if (!choice) return;
        const auto current = static_cast<int32_t>(std::lrint(choice->OutputValue));
        if (Before) {
            // The option counts from 1 and the choices from 0. With option 2 and a choice of 0,
            // the 0 is remembered and choice 1 is set; when the solo goes off, the choice is 1,
            // differs from the remembered 0 and is put back.
            fm->OriginalSoloChoice = current;
            if (current != option - 1) choice->SetOutputValue(true, false, static_cast<float>(option - 1));
        } else if (fm->OriginalSoloChoice != current) {
            choice->SurfaceInput(TransportState().Timecode.load(), static_cast<float>(fm->OriginalSoloChoice));
        }
    };
    if (aController.ID.Module == ModFader) {
        if (tChannel* ch = aController.GetChannel()) apply(dynamic_cast<tFaderModule*>(ch->FindModule(ModFader, 0)));
    } else if (aController.ID.Module == ModControlGroup && Channel) {
        // A control group has no solo choice of its own here, so the change is made on the fader
        // module of each member's channel, and each of those remembers its own choice.
        if (auto* cg = dynamic_cast<tControlGroup*>(Channel->FindModule(ModControlGroup, 0)))
            for (int32_t i = 0; i < cg->MemberCount(); ++i)
                if (tModule* member = cg->Member(i))
                    if (tChannel* ch = member->Channel())
                        apply(dynamic_cast<tFaderModule*>(ch->FindModule(ModFader, 0)));
    }
}

// Spreads a change to other multis whose member on top has the same gang number as this multi's
// member on top. A gang number of 0 means no gang, so those never match one another.
void TChannelForm::ApplyMultiGangs(const tController& aController, float aValue, float Diff) {
    tChannel* top = Channel ? GetMultiMember(*Channel, Channel->DataRec.OnTopIndex) : nullptr;
    if (!top || top->DataRec.GangMember == 0) return;
    tConsole* console = Console();
    tGroup* multis = console ? console->FindGroup(ctMultis) : nullptr;
    if (!multis) return;
    for (tChannel* c : *multis) {
        if (!c || c == Channel) continue;
        tChannel* m = GetMultiMember(*c, c->DataRec.OnTopIndex);
        if (!m || m->DataRec.GangMember != top->DataRec.GangMember) continue;
        tControlID id = aController.ID;
        // The controller is looked up through the other multi, not through its member: the ID
        // takes that multi's number and type and keeps module, band and parameter.
        id.Channel = static_cast<uint8_t>(c->DataRec.ID);
        id.ChannelType = static_cast<uint8_t>(c->DataRec.ID >> 8);
        tController* k = c->FindController(id);
        if (!k) continue;
        // Flag 3 keeps the offset: a controller at -20 with a step of 3 goes to -17. Other flags
        // take the value as it is.
        const float v = k->Lib && k->Lib->GangFlag == 3 ? k->NextValue + Diff : aValue;
        ApplyToChannel(*c, *k, v, Diff);
    }
}

// Copies to the surface's other strips while the option key or Ctrl is held. It does nothing for a
// ganged channel, an unfolded strip, a buss leg, a channel belonging to a multi, or an unfolded
// aux or group output in a stereo mode above 1. Screen 0 reads the option key of surface 3.
void TChannelForm::CopyToOtherStrips(const tController& aController, float aValue, float Diff) {
    if (!Channel) return;
    const int32_t surface = nWS == 0 ? 3 : nWS;
    tChannel* top = Channel->ChannelGroup() == GroupMulti ? GetMultiMember(*Channel, Channel->DataRec.OnTopIndex) : Channel;
    const uint8_t g = Channel->ChannelGroup();
    if (!top || top->DataRec.GangMember != 0 || ChannelFormGlobals().Options.TheatreOptionAll ||
        dynamic_cast<const tUnfoldStrip*>(this) || !(OptionActive(surface) || CtrlKeyDown()) || g == ctBusses ||
        Channel->DataRec.MultiChannelID != 0 ||
        ((g == ctAuxOutputs || g == ctGroupOutputs) && Channel->DataRec.StereoMode > 1 && !CopyToFolded))
        return;
    const tControllerLibrary* lib = aController.Lib;
    const uint8_t gangFlag = lib ? lib->GangFlag : 0;
    const uint8_t dataType = lib ? lib->DataType : 0;
    if ((gangFlag == 1 && dataType == 0) || gangFlag == 2) ApplyOptionAll(aController, false, aValue);
    else if ((gangFlag == 1 && dataType == 1) || gangFlag == 3) ApplyOptionAll(aController, true, Diff);
}

// Applies the change to the strips 1 to 12 of this surface whose channel is of the same kind as
// this one's. Amount is the value itself, or the step when Relative is set.
void TChannelForm::ApplyOptionAll(const tController& aController, bool Relative, float Amount) {
    const tControlID base = aController.ID;
    const uint8_t group = OptionAllGroup(*Channel);
    std::array<TChannelForm*, 12> strips{};
    for (int32_t j = 1; j <= 12; ++j) strips[static_cast<size_t>(j - 1)] = StripFormOn(nWS, j);
    for (size_t j = 0; j < strips.size(); ++j) {
        TChannelForm* e = strips[j];
        if (!e || !e->Channel || dynamic_cast<const tUnfoldStrip*>(e)) continue;
        // A channel on two strips is copied to once.
        if (std::any_of(strips.begin(), strips.begin() + static_cast<std::ptrdiff_t>(j),
                        [&](const TChannelForm* f) { return f && f->Channel == e->Channel; }))
            continue;
        // A multi is written through the multi itself, other strips through their channel on top.
        // This strip's own channel is passed over, as it already has the change.
        tChannel* x = e->Channel->ChannelGroup() == GroupMulti ? e->Channel : e->GetOnTopChannel();
        if (!x || x == Channel || ExcludeOptionAll(*x) || OptionAllGroup(*x) != group) continue;
        const uint8_t eg = e->Channel->ChannelGroup();
        if (base.Module == 11 && base.Parameter == 2 && (eg == ctAuxOutputs || eg == ctGroupOutputs) &&
            e->Channel->DataRec.StereoMode != 1)
            continue;
        tControlID id = base;
        id.Channel = static_cast<uint8_t>(x->DataRec.ID);
        id.ChannelType = static_cast<uint8_t>(x->DataRec.ID >> 8);
        tController* k = x->FindController(id);
        if (!k) continue;
        // Marks the write as one not to be ganged on, the flag ApplyToChannel tests; the gang of
        // this channel is served by the copy call below.
        k->Changes |= chgNoGang;
        float v = Amount;
        if (Relative) {
            v = k->NextValue + Amount;
            // At most one full range beyond either end of the response.
            if (k->Lib && k->Lib->ResponseLUT) {
                const tResponseLUT& lut = *k->Lib->ResponseLUT;
                // With a response running from -150 to 10 the span is 160, so the sum is held
                // between -310 and 170. A channel can thus go past the ends of the range and keep
                // some of its offset, but not drift without limit.
                const float span = lut[255] - lut[0];
                v = std::clamp(v, lut[0] - span, lut[255] + span);
            }
        }
        k->TouchModeChange();
        k->SetFromSurface(false, v);
        CopyControllerUpdate(*x, k->ID, Relative, e->CopyToFolded, true, false, false, false, Amount);
    }
}

// ---- Readouts and the channel label ----

namespace {

// Frequencies of the filter modules read as the filters' corner: high-pass (band 0) × 0.8,
// low-pass (band 1) × 1.25.
float FilterDisplayFactor(uint8_t Band) { return Band == 0 ? 0.8f : Band == 1 ? 1.25f : 1.0f; }

constexpr uint16_t NoEnlargeChanges = 0x8F70;
constexpr int32_t EnlargedMark = 5;
constexpr uint8_t ParRoute = 254;

// A route as its controller stores it: the bits of the value, without their sign.
uint32_t RouteOf(float Value) { return static_cast<uint32_t>(std::abs(static_cast<int64_t>(SingleBits(Value)))); }

} // namespace

// Writes the controller's value as text, with its unit on a separate label. Frequencies and times
// are formatted differently; a unit of S also passes the channel type to the formatter.
void TChannelForm::SetReadout(tPXLabel32& Readout, tPXLabel32* UnitLabel) {
    const tController* c = Readout.TagController;
    if (!c) return;
    const std::string units = c->Lib ? c->Lib->Units.str() : std::string();
    tValueText t;
    if (units == "Hz") {
        float v = c->OutputValue;
        // Only the text is scaled: 1000 Hz is shown as 800 Hz on band 0 and as 1250 Hz on band 1,
        // while the controller keeps 1000.
        if (c->ID.Module == mtInputFilters || c->ID.Module == mtTamblorFilters) v *= FilterDisplayFactor(c->ID.Band);
        t = FormatFrequencyText(v);
    } else {
        t = FormatDelayText(units == "S" ? c->ID.ChannelType : 0, c->OutputValue);
    }
    if (UnitLabel && !(units != "Hz" && t.Units.empty())) UnitLabel->SetCaption(t.Units);
    // The formatter gave nothing for this value, so the readout keeps its old text instead of
    // going blank.
    if (units != "Hz" && t.Units.empty() && t.Text.empty()) return;
    UpdateReadout(Readout, t.Text);
}

void TChannelForm::UpdateReadout(tPXLabel32& Readout, const std::string& aString) {
    // The text is cut to length before the comparison; a longer one would differ from the caption
    // each time and enlarge the readout without a visible change.
    const std::string text = aString.substr(0, ReadoutTextLength);
    if (text == Readout.Caption()) return;
    if (ReadoutsActive) {
        const TSurfaceForm* surface = nWS >= 1 && nWS <= Globals().SurfaceCount ? SurfaceFormOf(nWS) : nullptr;
        const TControl* panel = surface ? surface->CurrentLayerForm : nullptr;
        // A readout grows only where it can be seen: on screen 0, or when this strip sits on the
        // panel its surface shows now. It grows before the new text is set.
        if (nWS == 0 || (panel && Parent() == panel)) EnlargeReadout(Readout);
    }
    Readout.SetCaption(text);
}

// Refreshes the readout and, for a route, closes the panels of an effect the route has left. A
// caption containing a bar is not replaced.
void TChannelForm::ReadoutValueChange(TObject* Sender) {
    auto* readout = dynamic_cast<tPXLabel32*>(Sender);
    tController* c = readout ? readout->TagController : nullptr;
    if (!c) return;
    if (readout->Caption().find('|') == std::string::npos)
        UpdateReadout(*readout, GetStringValue(*c, false, c->Value).str());
    if (c->ID.Parameter != ParRoute) return;
    // The high word of a route names the channel it goes to, its top byte that channel's type.
    const uint32_t now = RouteOf(c->OutputValue), before = RouteOf(c->PrevOutputValue);
    const bool toFX = now >> 24 == ctFX;
    if (!toFX && before >> 24 != ctFX) return;
    // A route that leaves an effect (not for another effect) closes that effect's panels.
    if (!(c->OutputValue > 0 && toFX))
        CloseFXForms([before](TTouchForm& Panel) {
            const tChannel* fx = ExpandedFormCalls().FXFormChannel(Panel);
            return fx && fx->DataRec.ID == before >> 16;
        });
    if (const TChannelForm* owner = ExpandedFormCalls().FXPresetsFormOwner(nWS); owner && Channel && owner->Channel == Channel)
        ExpandedFormCalls().SetFXPresetsFormChannel(nWS, *Channel);
}

void TChannelForm::CloseFXForms(const std::function<bool(TTouchForm&)>& Which) {
    // A panel that closes may change the list: close from a copy.
    std::erase_if(FXForms, [](const auto& e) { return e.second.expired(); });
    const auto open = FXForms;
    for (const auto& [form, alive] : open)
        if (!alive.expired() && Which(*form)) {
            // The panel leaves the list before it closes, so that a call coming back here from
            // Close does not find it and close it again.
            std::erase_if(FXForms, [form = form](const auto& e) { return e.first == form; });
            form->Close();
        }
}

void TChannelForm::ChannelLabelChange(TObject* Sender) {
    auto* label = dynamic_cast<tPXLabel32*>(Sender);
    if (!Channel || !label) return;
    tChannel* k = Channel;
    // A header above 0xFFFF names another channel in its high word: 0x0A050000 stands for ID
    // 0x0A05, type 10, number 5. Otherwise the label belongs to the strip's channel.
    if (label->MessageHeader > 0xFFFF) {
        tConsole* console = Console();
        k = console ? console->FindChannelID(static_cast<uint16_t>(label->MessageHeader >> 16)) : nullptr;
        if (!k) return;
    }
    // A refused edit puts the stored title back, or the label would show a name the channel does
    // not have.
    if (k->LabelControl && !k->LabelControl->SecurityCheck(nWS)) {
        label->SetCaption(k->DataRec.Title.str());
        return;
    }
    const std::string name = label->Caption();
    SetChannelName(*k, name, false, OptionActive(nWS));
    const uint16_t id = k->DataRec.ID;
    // Channels of this socket type are named in pairs whose IDs lie 12800 apart, which is 50
    // types: type 30, number 4 (7684) goes with type 80, number 4 (20484). Types below 77 look
    // upwards for the partner, the others downwards.
    if (SocketType(id) == 28)
        if (tConsole* console = Console())
            if (tChannel* partner = console->FindChannelID(static_cast<uint16_t>((id >> 8) < 77 ? id + 12800 : id - 12800)))
                SetChannelName(*partner, name, false, OptionActive(nWS));
}

void TChannelForm::ChannelLabelValueChange(TObject*) {
    if (!ChannelLabel || !Channel) return;
    const uint8_t g = Channel->ChannelGroup();
    if (Channel->DataRec.StereoMode > 1 && (g == ctAuxOutputs || g == ctGroupOutputs) && !CopyToFolded) {
        const std::string caption = ChannelLabel->Caption();
        // The ending is added only when it is not there yet, so repeated colour or value changes
        // do not pile up more of them.
        if (caption.size() < 2 || caption.compare(caption.size() - 2, 2, " L") != 0) ChannelLabel->SetCaption(caption + " L");
    }
    const TColor face = ChannelLabelColour(ChannelLabel->Value());
    ChannelLabel->SetColor(face);
    // The faces are mostly pale: the name is written in whichever of black and white stands out.
    ChannelLabel->Font().SetColor(GreyLevel(face) >= 128 ? clBlack : clWhite);
}

void EnlargeReadout(tPXLabel32& Readout) {
    const tController* c = Readout.TagController;
    if (c && (c->Changes & NoEnlargeChanges)) return;
    // A HelpContext of 0 means the readout has its normal size; a further call while it is
    // enlarged just renews the mark. The old font size is kept in GlyphTop so that it can be
    // restored. A readout of size 8, left 10 and width 40 becomes size 9, left 9 and width 42.
    if (Readout.HelpContext == 0) {
        const int32_t size = Readout.Font().Size();
        const int32_t s = size == 5 ? 2 : 1;
        const int32_t w = size == 7 ? 4 : 2 * s;
        Readout.SetBounds(Readout.Left() - s, Readout.Top() - 1, Readout.Width() + w, Readout.Height() + 2);
        Readout.SetGlyphTop(size);
        Readout.Font().SetSize(size + s);
        Readout.Font().SetStyle(Readout.Font().Style() | fsBold);
        ChannelFormGlobals().EnlargedReadouts.push_back(&Readout);
    }
    Readout.HelpContext = EnlargedMark;
}

void RemoveEnlargedReadouts(const TComponent* Control) {
    auto& list = ChannelFormGlobals().EnlargedReadouts;
    // Forgets the readouts that belong to the control or to a component it owns, and those without
    // an owner. Each readout is asked for its owner, so this has to run while they still exist.
    std::erase_if(list, [Control](const tPXLabel32* r) {
        const TComponent* owner = r->Owner();
        return !owner || owner == Control || owner->Owner() == Control;
    });
}

// ---- Support operations ----

void TChannelForm::SetLeftButtonTouch(bool ForButtons, bool DisableRotaries) {
    // The rotaries lose the mouse when DisableRotaries is set, but a later call without it does
    // not give it back.
    LeftButtonTouch = ForButtons;
    if (DisableRotaries)
        ForEachDrawn(*this, [](tIndicator32& c) {
            if (c.ControlType == ctlRotary) c.UseMouse = false;
        });
}

namespace {

constexpr uint8_t ParKlangMode = 11;
constexpr uint8_t ParNodalSolo = 10;

} // namespace

// Gives the parameter to use for a send's level (ForSwitch 0) or its switch: 1 and 6 normally, 12
// and 18 when Klang is enabled, not bypassed, and this send's own mode is above 0. Module and band
// of the send come from the header.
int32_t TChannelForm::GetAuxParameterID(const tChannel& ForChannel, uint32_t aHeader, uint8_t ForSwitch) const {
    bool klang = false;
    if (tConsole* console = Console(); console && console->IsKlangEnabled() && !console->IsKlangBypassed())
        if (const tController* mode = ForChannel.FindController(static_cast<uint8_t>(aHeader >> 8),
                                                                static_cast<uint8_t>(aHeader >> 16), ParKlangMode))
            klang = mode->OutputValue > 0;
    if (ForSwitch == 0) return klang ? 12 : 1;
    return klang ? 18 : 6;
}

void TChannelForm::AssignChannelAuxSends(int32_t aStrip) {
    if (!MainFaderFrame) return;
    TFaderMuteFrame& f = *MainFaderFrame;
    // The three controls are released before any of the early returns, so a strip for which there
    // is no aux ends up unbound and does not go on working its former target.
    const std::array<tIndicator32*, 3> controls{f.Fader, f.MuteButton1, f.LCDButton};
    for (tIndicator32* c : controls)
        if (c) DisconnectControl(*c);
    const tChannelFormScreen& screen = ChannelFormGlobals().Screens[nWS % ChannelFormScreens];
    const TChannelForm* m = screen.AuxToMastersForm;
    tConsole* console = Console();
    if (!m || dynamic_cast<const TBlankChannelForm*>(this) || !console) return;
    const tChannel* aux = console->FindChannel(ctAuxOutputs, screen.AuxToMastersIndex + aStrip);
    if (!aux || !m->Channel) return;
    // Builds a header with the aux number as band: aux number 3 with level parameter 1 gives
    // 0x00030201.
    const uint32_t h = uint32_t{static_cast<uint8_t>(aux->DataRec.ID)} << 16 | uint32_t{ModAux} << 8;
    const std::array<uint32_t, 3> headers{h + static_cast<uint32_t>(GetAuxParameterID(*m->Channel, h, 0)),
                                          h + static_cast<uint32_t>(GetAuxParameterID(*m->Channel, h, 1)),
                                          h + ParNodalSolo};
    // Bound to the aux-to-masters form's channel, not to this strip's.
    for (size_t i = 0; i < controls.size(); ++i) {
        tIndicator32* c = controls[i];
        if (!c) continue;
        c->MessageHeader = headers[i];
        tController* k = m->Channel->FindController(static_cast<uint8_t>(headers[i] >> 8),
                                                    static_cast<uint8_t>(headers[i] >> 16), static_cast<uint8_t>(headers[i]));
        if (!k) continue;
        // The controller is set directly because ConnectControl would look the header up on this
        // strip's own channel. The echo flag serves the same purpose as there.
        c->TagController = k;
        if (c->CurveValue() != k->Value) {
            const bool echo = static_cast<bool>(c->OnValueChange);
            if (echo) k->Changes |= chDisplayEcho;
            c->SetCurveValue(k->Value);
            if (echo) k->Changes &= static_cast<uint16_t>(~chDisplayEcho);
        }
        JoinTallies(*c, *k);
    }
}

// Opens the routing pop-up for the route whose header the key carries in its HelpContext, or
// closes it when the key goes off. An open pop-up is reused and given the new route.
void TChannelForm::RoutingButtonChange(TObject* Sender) {
    auto* b = dynamic_cast<tPXButton32*>(Sender);
    if (!b) return;
    if (b->Value() == 0) {
        if (RoutingForm) RoutingForm->Close();
        return;
    }
    const auto help = static_cast<uint32_t>(b->HelpContext);
    tController* route = Channel ? Channel->FindController(static_cast<uint8_t>(help >> 8), static_cast<uint8_t>(help >> 16),
                                                           static_cast<uint8_t>(help))
                                 : nullptr;
    TWinControl* host = Parent();
    if (route && !RoutingForm) {
        RoutingForm = ChannelRoutingCalls().CreateRoutingForm(host);
        if (RoutingForm) RoutingForm->SetVarPointer(&RoutingForm);
    }
    if (!route || !RoutingForm) {
        // Nothing to patch: the key does not stay lit over no pop-up.
        b->SetValue(0);
        return;
    }
    // An unfolded aux or group buss, and the broadcast solo buss, patch one signal at a time.
    const auto type = static_cast<uint8_t>(Channel->DataRec.ID >> 8);
    const bool forceMono = ((type == ctAuxOutputs || type == ctGroupOutputs) && !CopyToFolded) ||
                           (type == ctSolo && ConsoleMapGlobals().BroadcastFlag);
    RoutingController = route;
    ChannelRoutingCalls().SetRoutingFormController(*RoutingForm, *route, forceMono, b);

    // Beside the strip, level with the key's section, kept on the screen.
    TControl* section = b->Parent() ? b->Parent() : this;
    // A key inside a frame is placed by the component around that frame, since the frame's own top
    // would be relative to it.
    if (dynamic_cast<TFrame*>(section) && section->Parent()) section = section->Parent();
    TTouchForm& popup = *RoutingForm;
    const int32_t sectionTop = section->Top();
    int32_t top = sectionTop;
    bool fixedTop = true;
    // A group buss (or its leg) keeps 30 pixels free at the bottom.
    const bool group = type == ctGroupOutputs || (Channel->DataRec.BussID >> 8) == ctGroupOutputs;
    const int32_t reserve = group ? 30 : 0;
    const int32_t hostHeight = host ? host->Height() : 768;
    // At most 768 pixels of height count. A section at 500 with a height of 100 and a pop-up of
    // 300 would end at 800, so the pop-up is lined up with the section's lower edge instead: 600 -
    // 300 = 300, and never above 0.
    if (std::min(hostHeight, 768) - reserve < top + popup.Height()) {
        fixedTop = false;
        top = std::max(0, sectionTop + section->Height() - popup.Height());
    }
    const TControl* container = section->Parent() ? section->Parent() : host;
    const int32_t containerWidth = container ? container->Width() : Left() + Width() + popup.Width();
    int32_t left;
    // The left side is preferred, then the right. With Left 100, Width 140 and a pop-up of 300
    // there is no room on the left, so it goes to 240 if 540 is less than the container's width.
    // Otherwise it is pushed against the right edge, over the strip, and 28 pixels lower when it
    // would cover the section's top.
    if (Left() - popup.Width() >= 0) {
        left = Left() - popup.Width();
    } else if (Left() + Width() + popup.Width() < containerWidth) {
        left = Left() + Width();
    } else {
        left = containerWidth - popup.Width();
        if (top == sectionTop) top += 28;
    }
    ChannelRoutingCalls().SetRoutingFormFixedTop(popup, fixedTop);
    popup.SetBounds(left, top, popup.Width(), popup.Height());
    popup.Show();
}

// Tells an open routing pop-up again whether it patches one signal or the pair, after the fold or
// stereo state has changed. The controller is given before the route, and no key is passed because
// none was pressed.
void TChannelForm::SetStereoMode() {
    if (!Channel || !RoutingForm || !RoutingController) return;
    const uint8_t g = Channel->ChannelGroup();
    const bool one = ((g == ctAuxOutputs || g == ctGroupOutputs) && !CopyToFolded) ||
                     (g == ctSolo && ConsoleMapGlobals().BroadcastFlag);
    ChannelRoutingCalls().SetRoutingFormController(*RoutingForm, *RoutingController, one, nullptr);
    ChannelRoutingCalls().SetRoutingFormRoute(*RoutingForm, SingleBits(RoutingController->OutputValue));
}

namespace {

// A phantom key (its header's parameter 131) stays hidden on a socket whose type has phantom
// power only in mic mode while the channel's line-mic of the key's module and band is line.
bool PhantomHeldByLineMode(const tChannel* Channel, uint16_t Socket, uint32_t ButtonHeader) {
    constexpr uint8_t Phantom = 131, LineMic = 129;
    if (static_cast<uint8_t>(ButtonHeader) != Phantom || !Channel) return false;
    if ((SocketTypeFlags(SocketType(Socket)) & stfPhantomInMicOnly) == 0) return false;
    tConsole* console = Console();
    if (!console) return false;
    tControlID id;
    id.Parameter = LineMic;
    id.Module = static_cast<uint8_t>(ButtonHeader >> 8);
    id.Band = static_cast<uint8_t>(ButtonHeader >> 16);
    id.Channel = static_cast<uint8_t>(Channel->DataRec.ID);
    id.ChannelType = static_cast<uint8_t>(Channel->DataRec.ID >> 8);
    const tController* lineMic = console->FindControllerID(id);
    // A line-mic controller that cannot be found does not hold the key back; one that is found
    // does so at a NextValue of 0.
    return lineMic && lineMic->NextValue == 0;
}

} // namespace

void TChannelForm::SetSocketButtons(uint32_t aRoute, tPXButton32* Button1, tPXButton32* Button2, tPXButton32* Button3,
                                    tPXButton32* Button4) {
    // The high word of a route is the socket. A socket of 0 hides all four keys; otherwise the low
    // byte of each key's header is the control the socket must have. Keys may be null.
    const auto socket = static_cast<uint16_t>(aRoute >> 16);
    for (tPXButton32* b : {Button1, Button2, Button3, Button4})
        if (b)
            b->SetVisible(socket != 0 && SocketHasControl(socket, static_cast<uint8_t>(b->MessageHeader & 0xFF)) &&
                          !PhantomHeldByLineMode(Channel, socket, b->MessageHeader));
}

// As SetSocketButtons, except that the output pad key looks at all of the channel's output routes
// and shows when the test on them succeeds, whatever aRoute holds.
void TChannelForm::SetSocketButtonsMulti(uint32_t aRoute, tPXButton32* Button1, tPXButton32* Button2,
                                         tPXButton32* Button3, tPXButton32* Button4) {
    constexpr uint8_t OutputPad = 144;
    const auto socket = static_cast<uint16_t>(aRoute >> 16);
    std::vector<uint32_t> routes;
    // The routes of the channel's output routing.
    if (Channel)
        for (const tModule* m : *Channel)
            if (m && m->ID.Module == mtOutputRouting)
                for (const tController* k : *m)
                    if (k) routes.push_back(static_cast<uint32_t>(SingleBits(k->OutputValue)));
    for (tPXButton32* b : {Button1, Button2, Button3, Button4}) {
        if (!b) continue;
        const auto code = static_cast<uint8_t>(b->MessageHeader & 0xFF);
        b->SetVisible(code == OutputPad ? RoutesHaveSocketControl(routes, code)
                                        : socket != 0 && SocketHasControl(socket, code) &&
                                              !PhantomHeldByLineMode(Channel, socket, b->MessageHeader));
    }
}

// Shows the link group as a glyph. With 5 glyphs the groups 1 to 4 show glyphs 4, 3, 2 and 1, and
// group 5 starts again at 4; an unlinked channel shows 0.
void TChannelForm::SetMultiLinkButton(tPXButton32& aButton) {
    const int32_t n = aButton.NumGlyphs();
    const int32_t m = Channel ? Channel->DataRec.MultiLinked : 0;
    // Link groups cycle through glyphs n-1 .. 1; a key of fewer than two glyphs shows glyph 0.
    aButton.SetValue(m == 0 || n < 2 ? 0 : n - 1 - ((m - 1) % (n - 1)));
}

void TChannelForm::SetProcessingView(bool ViewVantle) {
    tChannelBanks* banks = ChannelBanks();
    tChannelBankRec* bank = banks ? banks->Bank(BankLayoutCurrentChannel(nWS)) : nullptr;
    if (!bank) return;
    constexpr uint8_t VantleView = 2;
    // The choice is kept per strip in the bank, as one bit that leaves the other view options
    // alone, so it comes back with the bank. A strip number outside the bank changes just this
    // form.
    if (nStrip >= 1 && nStrip <= bank->ChannelViewOptions.size()) {
        uint8_t& view = bank->ChannelViewOptions[nStrip - 1u];
        view = static_cast<uint8_t>(ViewVantle ? view | VantleView : view & ~VantleView);
    }
    ViewingVantle = ViewVantle;
}

// Passes the key to the surface and repeats it on the same strip of a linked surface. The twin is
// looked up before the own change is made, as that change may alter which surfaces are unfolded.
void TChannelForm::UnfoldButtonChange(TObject* Sender) {
    auto* button = dynamic_cast<tIndicator32*>(Sender);
    const int32_t first = SurfaceSelectionState().FirstSurfaceScreen;
    if (!button || nWS < first || nWS > Globals().SurfaceCount) return;
    TSurfaceForm* own = SurfaceFormOf(nWS);
    if (!own) return;
    // The twin strip of the linked surface, while that surface's unfolded view is not shown.
    const auto& linked = ChannelFormGlobals().LinkedSurfaces;
    TChannelForm* twin = nullptr;
    for (size_t i = 0; i < 2; ++i) {
        // The entry holding this surface is searched for in the pair, and the other entry is its
        // partner; 255 there means none is linked.
        if (linked[i] != nWS || linked[1 - i] == 255) continue;
        TSurfaceForm* other = SurfaceFormOf(linked[1 - i]);
        if (other && !other->Unfolded() && nStrip >= 1 && nStrip <= 12) twin = StripFormOn(linked[1 - i], nStrip);
    }
    SurfaceChannelButtonChange(*own, *this, *button);
    if (!twin || twin == this || FMirroring) return;
    // The twin's key of the same name in the component named like this key's parent.
    TComponent* holder = twin;
    if (const TControl* parent = button->Parent(); parent && parent != this)
        if (TComponent* c = twin->FindComponent(parent->Name())) holder = c;
    auto* mirror = dynamic_cast<tIndicator32*>(holder->FindComponent(button->Name()));
    if (!mirror) return;
    // One hop: the twin's own mirroring does not come back here.
    twin->FMirroring = true;
    // The twin's key gets the value first, because its handler takes the state from the key.
    mirror->SetValue(button->Value());
    twin->UnfoldButtonChange(mirror);
    twin->FMirroring = false;
}

// ---- The surface strip ----

void TChannelForm::AssignChannelFader(int32_t Surface, int32_t Strip) {
    tSurfaceSection* f = FaderSectionOf(Surface);
    if (!f) return;
    // Strips up to 12 use fader index Strip - 1. Above that, a master fader on the left keeps the
    // same count, while otherwise two places are skipped: strip 13 is index 12 or 14.
    const int32_t index = Strip <= 12 || LeftMasterFader ? Strip - 1 : Strip + 1;
    tSurfaceFader* fader = f->GetFader(index);
    if (!fader) return;
    if (!Channel || ChannelTypeOf(*Channel) == ChannelTypeTalkback || !MainFaderFrame) {
        tSurfaceAssigner::AssignFader(fader, false, nullptr);
        fader->SetPosition(0);
        return;
    }
    tSurfaceAssigner::AssignFaderAt(fader, FaderDetentPosition(), MainFaderFrame->Fader);
    // The fader's real position becomes the starting point, so the first move after assigning is
    // not taken for a jump that triggers a fader start.
    PrevFaderPos = fader->Position();
}

void TChannelForm::AssignChannelMute(int32_t Surface, int32_t Strip) {
    tSurfaceSection* f = FaderSectionOf(Surface);
    if (!f || Strip < 1) return;
    tSurfaceSwitch* mute = f->GetMuteSwitch(Strip - 1);
    if (!mute) return;
    // Solo and talkback strips (channel IDs 2816..3327) have no mute.
    if (!Channel || (Channel->DataRec.ID >= 2816 && Channel->DataRec.ID <= 3327) || !MainFaderFrame) {
        tSurfaceAssigner::AssignSwitch(*mute, nullptr);
        return;
    }
    tSurfaceAssigner::AssignSwitch(*mute, MainFaderFrame->MuteButton1);
}

void TChannelForm::AssignChannelStrip(int32_t Surface, int32_t Strip) {
    // Surface and strip are stored first, because the meter, LCD and row assignments that follow
    // read them from the form.
    nWS = static_cast<uint8_t>(Surface);
    nStrip = static_cast<uint8_t>(Strip);
    AssignBridgeMeter();
    AssignChannelMute(Surface, Strip);
    AssignChannelLCD(Surface, Strip);
    AssignRows();
}

void TChannelForm::AssignRow(int32_t Row) {
    // Screen 0 has no rows assigned through here, and a strip worked by touch-turn leaves the
    // hardware rows alone.
    if (nWS != 0 && !UsesTouchTurn) AssignRowControllers(nWS, Row);
}

// Works out which controls the strip's three surface rows take. The bank's row for this strip
// comes first, then that of the first other strip of the same class, and last what the form
// already has. Without a bank, or outside strips 1 to 12, nothing changes.
void TChannelForm::AssignRows() {
    tChannelBanks* banks = ChannelBanks();
    tChannelBankRec* bank = banks ? banks->Bank(BankLayoutCurrentChannel(nWS)) : nullptr;
    if (!bank || nStrip < 1 || nStrip > 12) return;
    // The kind the rows are for: a folded multi's member on top, a leg's own output.
    tChannel* reference = Channel && Channel->ChannelGroup() == ctMultis ? GetOnTopChannel() : Channel;
    const uint8_t kind = reference ? reference->MainChannelGroup() : 0;
    const std::string modules = ChannelModuleTypes(kind);
    // Held within the sends this strip has: a bank value of 7 with 4 sends gives 3, and without
    // sends the -1 becomes 0.
    AssignedSend = static_cast<uint8_t>(std::max(0, std::min<int32_t>(bank->AssignedSend, SendCount - 1)));
    ChannelMetersVisible = (bank->ViewOptions & 1) != 0;
    auto shows = [&](uint32_t RowID) {
        const uint32_t row = GetAssignableRowID(RowID);
        return row != 0 && modules.find(static_cast<char>(row >> 8)) != std::string::npos ? row : 0u;
    };
    const auto strip = static_cast<size_t>(nStrip - 1);
    for (size_t row = 0; row < 3; ++row) {
        uint32_t id = shows(bank->LockedRowIDs[strip][row]);
        uint8_t lockedFrom = bank->LockedRows[strip];
        if (id == 0) {
            // The first other strip of the same class (inputs or not) lends its row and its lock.
            for (size_t j = 0; j < 12; ++j) {
                const uint16_t other = bank->ChannelIDs[j];
                // IDs 256 to 1279 are the channel types 1 to 4. The search stops at the first
                // strip of the right class even when that strip has nothing to show either.
                if (j == strip || other == 0 || (other >= 256 && other <= 1279) != (kind == ctInputs)) continue;
                id = shows(bank->LockedRowIDs[j][row]);
                lockedFrom = bank->LockedRows[j];
                break;
            }
        }
        if (id != 0) AssignedRowIDs[row] = static_cast<int32_t>(id);
        // Nothing to show and nothing shown yet: keep the bank's row, so that writing the rows
        // back (UpdateBankRec) loses nothing.
        else if (AssignedRowIDs[row] == 0) AssignedRowIDs[row] = static_cast<int32_t>(bank->LockedRowIDs[strip][row]);
        // Bit n of the lock byte belongs to row n, and the lock comes from the same strip as the
        // row ID. Row 0 has no lock.
        if (row > 0) AssignedRowLocked[row] = (lockedFrom >> row & 1) != 0;
        AssignRow(static_cast<int32_t>(row));
    }
    // Row 3 is not shown on the surface; it stays as the bank keeps it.
    AssignedRowIDs[3] = static_cast<int32_t>(bank->LockedRowIDs[strip][3]);
    AssignedRowLocked[3] = (bank->LockedRows[strip] >> 3 & 1) != 0;
}

// Translates a bank's row into one this channel can show, or gives 0. An input row becomes the
// buss trim on outputs, and an aux row becomes the talk control where there is talkback, with its
// band kept. The result must then be among the channel's module types.
uint32_t TChannelForm::GetAssignableRowID(uint32_t RowID) const {
    if (!Channel) return 0;
    uint8_t type = Channel->ChannelGroup();
    // A buss leg shows what its aux or group output shows.
    if (type == ctBusses) type = Channel->MainChannelGroup();
    const uint8_t module = static_cast<uint8_t>(RowID >> 8);
    const uint32_t band = RowID & 0x00FF0000u;
    constexpr uint8_t TrimParameter = 1, TalkParameter = 30;
    if (module == mtInput && (type == ctAuxOutputs || type == ctGroupOutputs || type == ctMatrixOutputs)) {
        RowID = (uint32_t{mtBussTrim} << 8) | TrimParameter;
    } else if (module == mtAuxSend) {
        const bool talk = type == ctAuxOutputs ||
                          ((type == ctGroupOutputs || type == ctMatrixOutputs) && ConsoleMapGlobals().BroadcastFlag &&
                           (CopyToFolded || Channel->DataRec.StereoMode == 1));
        if (talk) RowID = band | (uint32_t{mtFader} << 8) | TalkParameter;
    }
    const uint8_t rowModule = static_cast<uint8_t>(RowID >> 8);
    if (ChannelModuleTypes(type).find(static_cast<char>(rowModule)) != std::string::npos) return RowID;
    // A multi also accepts a module its member on top provides, told by one bit per module; the
    // limit of 32 keeps the shift within the mask.
    if (type == ctMultis && rowModule < 32 && (Channel->DataRec.MultiModulesOnTop >> rowModule & 1)) return RowID;
    return 0;
}

// Puts a row on the strip's first aux row and stores it in the bank before assigning it. An aux
// row is left unlocked, any other is locked. A control group is assigned even without a row to
// show, as it has its own use for the row.
void TChannelForm::SwitchAssignedRow(uint32_t RowID) {
    AssignedRowIDs[1] = static_cast<int32_t>(RowID);
    AssignedRowLocked[1] = static_cast<uint8_t>(RowID >> 8) != mtAuxSend;
    UpdateBankRec();
    if (GetAssignableRowID(RowID) != 0 || (Channel && Channel->ChannelGroup() == ctControlGroups)) {
        AssignRow(1);
        return;
    }
    // Nothing to show: the strip's first aux row lets go.
    tSurface* surface = GlobalSurface();
    tChannelSection* section = surface ? surface->GetChannelSection(nWS) : nullptr;
    if (!section || nStrip < 1 || nStrip > 12) return;
    if (ConsoleMapGlobals().ConsoleRec.ExtraOptions & 8) ConditionallyAssignRowSwitch(nWS, 1);
    else tSurfaceAssigner::UnassignSwitch(section->GetAuxSwitch(0, nStrip - 1));
    tSurfaceAssigner::AssignRotary(section->GetAuxRotary(0, nStrip - 1), nullptr);
}

void TChannelForm::UpdateBankRec() {
    if (nStrip < 1 || nStrip > 12) return;
    const TSurfaceForm* surface = SurfaceFormOf(nWS);
    // Nothing is written back while the surface is unfolded, so the bank keeps the rows of its
    // normal view.
    if (surface && surface->Unfolded()) return;
    tChannelBanks* banks = ChannelBanks();
    tChannelBankRec* bank = banks ? banks->Bank(BankLayoutCurrentChannel(nWS)) : nullptr;
    if (!bank) return;
    const auto strip = static_cast<size_t>(nStrip - 1);
    // A strip without sends would store meaningless send positions, so the bank keeps the ones it
    // has.
    if (SendCount > 0) {
        bank->AssignedSend = AssignedSend;
        bank->SendScrollIndex = static_cast<int16_t>(SendScrollIndex);
        bank->AssignedSendCol[strip] = AssignedSendCol;
    }
    if (!AllAuxAssigned) {
        for (size_t row = 0; row < 4; ++row) bank->LockedRowIDs[strip][row] = static_cast<uint32_t>(AssignedRowIDs[row]);
        uint8_t locked = 0;
        // Rows 1 and 3 locked give binary 1010, which is 10. Bit 0 stays clear because row 0 is
        // never locked.
        for (size_t row = 1; row < 4; ++row)
            if (AssignedRowLocked[row]) locked = static_cast<uint8_t>(locked | 1u << row);
        bank->LockedRows[strip] = locked;
    }
    if (!Channel) return;
    const uint8_t type = Channel->ChannelGroup();
    // The meter bit is shared by the whole bank, so only an input, or a multi with bit 1 of its
    // modules on top, may change it; the others leave the bit as it is.
    if (type == ctInputs || (type == ctMultis && (Channel->DataRec.MultiModulesOnTop & 2)))
        bank->ViewOptions = static_cast<uint8_t>(ChannelMetersVisible ? bank->ViewOptions | 1 : bank->ViewOptions & ~1);
}

void TChannelForm::AssignModules() {
    if (nStrip >= 1 && nStrip <= 12) AssignModuleControllers(nWS);
    // The centre strip drives the modules of surface 3 also when it stands on screen 0, which has
    // no strip section of its own in this test.
    if (AssignedToCentre()) AssignModuleControllers(3);
}

void TChannelForm::BankActivated() {
    // The next LCD meter service sends everything again.
    BankActivatedChanged = true;
    UpdateLcdMeters();
}

void TChannelForm::SwitchAssignHighlight(bool On) {
    FAssignHighlight = On;
    if (ChannelLabel) ChannelLabel->SetBorderColour1(On ? clYellow : clBlack);
    if (Channel) SwitchFrameBackground(*this, Channel->ChannelGroup(), false, On);
    // The strip's effect panels close with a change of selection.
    auto panels = std::move(FXForms);
    FXForms.clear();
    for (auto& [panel, alive] : panels)
        if (!alive.expired()) panel->Close();
}

bool TChannelForm::AssignedToCentre() const {
    return (nWS == 0 || nWS == 3) && nWS == ChannelFormGlobals().CentreIndex;
}

// ---- Touch ----

void TChannelForm::TouchForm(uint8_t State, int32_t X, int32_t Y) { TTouchForm::TouchForm(State, X, Y); }

// ---- Screens ----

void RegisterScreenForm(TTouchForm*& Slot, TTouchForm* Form) {
    // The slot must outlive the form, which keeps its address both as the variable pointer and in
    // its destroy handler. A null form just empties the slot.
    Slot = Form;
    if (!Form) return;
    Form->SetVarPointer(&Slot);
    // The slots outlive the panels: one freed by its owner without closing (the application at
    // its end) must leave its slot empty too.
    TTouchForm** slot = &Slot;
    // An earlier destroy handler is kept and called afterwards. The comparison protects a slot
    // that has been given to a newer form in the meantime.
    Form->OnDestroy = [slot, Form, then = std::move(Form->OnDestroy)](TObject* Sender) {
        if (*slot == Form) *slot = nullptr;
        if (then) then(Sender);
    };
}

// Closes the expanded panels of one screen, apart from the one passed as Except. The two EQ panels
// are closed only when visible, so a hidden one keeps its place in the slot.
void CloseExpandedForms(int32_t aScreen, const TControl* Except) {
    if (aScreen < 0 || aScreen >= ChannelFormScreens) return;
    tChannelFormScreen& s = ChannelFormGlobals().Screens[static_cast<size_t>(aScreen)];
    auto close = [Except](TTouchForm* F, bool OnlyVisible) {
        if (F && F != Except && (!OnlyVisible || F->Visible())) F->Close();
    };
    close(s.EQForm, true);
    close(s.DynamicsForm, false);
    close(s.AuxSendsForm, false);
    close(s.AuxNodeForm, false);
    close(s.SetupForm, false);
    close(s.FeedsForm, false);
    close(s.ExternalForm, false);
    close(s.KlangForm, false);
    close(s.VantlePreAmpForm, false);
    close(s.VantleEQForm, true);
    close(s.VantleDynamicsForm, false);
    ExternalFrameCalls().CloseSoftCommandForm(aScreen, Except);
    // A keypad typing into the surface form of screens 0..3 (or into the window it sits in)
    // ends its editing.
    if (aScreen > 3) return;
    const TSurfaceForm* surface = SurfaceFormOf(aScreen);
    if (!surface) return;
    // Ending one editor can remove keypads, so the loop runs backwards over a copy and looks each
    // one up in the live list before touching it.
    const std::vector<TKeyPadForm*> pads = KeyPadGlobals().KeyPads;
    for (auto it = pads.rbegin(); it != pads.rend(); ++it) {
        const auto& open = KeyPadGlobals().KeyPads;
        if (std::find(open.begin(), open.end(), *it) == open.end()) continue;
        const TWinControl* parent = (*it)->Parent();
        if (parent && (parent == surface || parent == surface->Parent())) (*it)->EditorExit((*it)->Editor());
    }
}

namespace {

// Every screen's undo points in the running session.
struct tProcessingUndo : tSessionPart {
    tProcessingUndo() {
        // The store first, so that it goes after the presets, whose module snapshots may hang
        // off its own.
        SnapshotList();
        // The presets were taken from channels of the console that is now being replaced, so they
        // must not be recalled into the new one.
        FReplaced = ConsoleReplaced().Subscribe([this] {
            for (tUndoPresets& presets : Screens)
                for (auto& preset : presets) preset.reset();
        });
    }
    std::array<tUndoPresets, ChannelFormScreens> Screens;
    // Declared after Screens and therefore destroyed before it: no notice can arrive once the
    // presets are gone.
    tSubscription FReplaced;
};

} // namespace

tUndoPresets* UndoPresets(int32_t aScreen) {
    if (aScreen < 0 || aScreen >= ChannelFormScreens) return nullptr;
    return &Session().Part<tProcessingUndo>().Screens[static_cast<size_t>(aScreen)];
}

// Unlike UndoPresets this does not create the session part, so it can be used to ask whether there
// is anything to undo; null means nothing was ever stored or the screen is out of range.
const tUndoPresets* FindUndoPresets(int32_t aScreen) {
    const tProcessingUndo* undo = Session().FindPart<tProcessingUndo>();
    if (!undo || aScreen < 0 || aScreen >= ChannelFormScreens) return nullptr;
    return &undo->Screens[static_cast<size_t>(aScreen)];
}

// Slot 0 holds the state before the edits and slot 1 the edited state. Storing to 0 empties both
// first, as an old edited state does not belong to the new starting point; storing to 1 keeps slot
// 0. A null channel leaves the slot empty.
void StoreUndoPreset(int32_t aScreen, tChannel* aChannel, int32_t From) {
    if (aScreen < 0 || aScreen >= ChannelFormScreens || From < 0 || From > 1) return;
    // The preset first: the session parts it takes come before the undo's, so they go after it.
    std::unique_ptr<tPreset> preset = aChannel ? tPreset::Create(*aChannel, 1, false) : nullptr;
    tUndoPresets& presets = *UndoPresets(aScreen);
    for (int32_t i = From; i <= 1; ++i) presets[static_cast<size_t>(i)].reset();
    presets[static_cast<size_t>(From)] = std::move(preset);
}

void SetUndoSwitchLed(int32_t aScreen, bool On) {
    // While the centre is on screen 0, its undo lamp is the one on surface 3.
    const int32_t surface = aScreen == 0 && ChannelFormGlobals().CentreIndex == 0 ? 3 : aScreen;
    tSurface* s = GlobalSurface();
    tChannelSection* c = s ? s->GetChannelSection(surface) : nullptr;
    tSurfaceSwitch* undo = c ? c->GetChannelUndoSwitch() : nullptr;
    if (undo && undo->Led()) undo->Led()->SetOn(On);
}

void ArmProcessingUndo(int32_t aScreen, tChannel* aChannel, bool Folded) {
    if (aScreen < 0 || aScreen >= ChannelFormScreens || !aChannel) return;
    tChannel* ch = aChannel;
    if (Folded && ch->ChannelGroup() == GroupMulti)
        if (tChannel* m = GetMultiMember(*ch, ch->DataRec.OnTopIndex)) ch = m;
    tChannelFormScreen& s = ChannelFormGlobals().Screens[static_cast<size_t>(aScreen)];
    const auto* eq = dynamic_cast<const TChannelForm*>(s.EQForm);
    // Undo is armed only when the screen's EQ form shows the very channel that changed, because
    // the stored starting point belongs to that one. Setting the control, the key and the lamp
    // together keeps the three in step.
    if (!eq || eq->Channel != ch || !ch->UndoControl) return;
    ch->UndoControl->SetOutputValue(true, true, 1);
    if (s.UndoButton) s.UndoButton->SetValue(1);
    SetUndoSwitchLed(aScreen, true);
}

namespace {

class tProcessingUndoCalls : public tPresetsFormCalls {
public:
    void ArmProcessingUndo(int32_t Screen, tChannel& Channel, bool Folded) override {
        zx::ArmProcessingUndo(Screen, &Channel, Folded);
    }
};

} // namespace

void RegisterProcessingUndoCalls() {
    // Static, because only its address is handed over and it has to stay valid for later calls.
    static tProcessingUndoCalls calls;
    tUpward<tPresetsFormCalls>::Register(&calls);
}

TTouchForm* CreateSetupForm(TComponent* AOwner, uint8_t GroupKind) {
    return ChannelPanelCalls().CreateSetupForm(AOwner, GroupKind);
}

void RefreshSetupAliasForms(tChannel* aChannel) {
    // Surface numbers can go beyond the array of screens, so the loop ends at whichever is lower.
    const int32_t last = std::min(Globals().SurfaceCount, ChannelFormScreens - 1);
    for (int32_t s = 0; s <= last; ++s)
        if (TTouchForm* setup = ChannelFormGlobals().Screens[static_cast<size_t>(s)].SetupForm)
            ChannelPanelCalls().RefreshSetupAliases(*setup, aChannel);
}

void RegisterChannelFormsSessionClose() {
    // Held in a static, so the subscription lasts beyond this call instead of ending with it.
    static tSubscription building;
    building = ConsoleSessionBuilding().Subscribe([] {
        tConsole* console = Console();
        const tGroup* matrix = console ? console->FindGroup(ctMatrixOutputs) : nullptr;
        RefitSessionBackgrounds(matrix ? matrix->Count() : 0, 1.0);
        // The strips' LCD meters and row LCD texts are serviced while the session runs.
        StartStripServiceClock();
        CreateLowerMasterForms();
    });
    static tSubscription closing;
    closing = ConsoleSessionClosing().Subscribe([] {
        // The clock stops first, so no meter or LCD service runs over strips that are being taken
        // down.
        if (TTimer* clock = StripServiceClock()) clock->SetEnabled(false);
        FreeLowerMasterForms();
        for (int32_t s = 0; s < ChannelFormScreens; ++s) {
            CloseExpandedForms(s, nullptr);
            // The surface forms register their undo keys again when the next session starts.
            ChannelFormGlobals().Screens[static_cast<size_t>(s)].UndoButton = nullptr;
        }
    });
}

// Swaps between the state before the edits and the edited one. Armed, it stores the present state
// in slot 1, recalls slot 0 and disarms; the next press finds slot 1, recalls it and arms again.
// Not armed and without a slot 1 there is nothing to return to, and nothing happens.
void ToggleProcessingUndo(int32_t aScreen, tChannel* aChannel, bool Folded, bool ForEQ, bool ForDynamics,
                          bool ForPreAmp, bool ForVantle) {
    if (aScreen < 0 || aScreen >= ChannelFormScreens || !aChannel) return;
    tChannel* ch = aChannel;
    if (Folded && ch->ChannelGroup() == GroupMulti)
        if (tChannel* m = GetMultiMember(*ch, ch->DataRec.OnTopIndex)) ch = m;
    if (!ch->UndoControl) return;
    tChannelFormScreen& s = ChannelFormGlobals().Screens[static_cast<size_t>(aScreen)];
    const bool armed = ch->UndoControl->OutputValue != 0;
    const tUndoPresets* presets = FindUndoPresets(aScreen);
    if (!armed && !(presets && (*presets)[1])) return;
    // The edited state is kept so that the next press can return to it.
    if (armed) StoreUndoPreset(aScreen, ch, 1);
    std::bitset<256> scope;
    if (ForEQ) {
        scope.set(ForVantle ? mtTamblorFilters : mtInputFilters).set(ForVantle ? mtTamblorEQ : mtEQ);
    } else if (ForDynamics) {
        if (ForVantle) scope.set(mtTamblorDyn1).set(mtTamblorDyn2);
        else scope.set(mtDynamics);
    } else if (ForPreAmp) {
        scope.set(mtTamblorPreAmp);
    } else {
        // Without a section named, the recall covers modules 1 to 255 except insert and output
        // routing, so an undo does not repatch the channel.
        for (size_t m = 1; m <= 255; ++m) scope.set(m);
        scope.reset(mtInsert).reset(mtOutputRouting);
    }
    // Looked up again because storing the edited state may have just created the session's undo
    // part, in which case the first lookup gave null.
    presets = FindUndoPresets(aScreen);
    if (tPreset* preset = presets ? (*presets)[armed ? 0 : 1].get() : nullptr) {
        std::bitset<256>& recallScope = PresetsGlobals().PresetRecallScope;
        // The recall scope is shared with other preset recalls, so it is replaced only for this
        // one and put back straight after.
        const std::bitset<256> kept = recallScope;
        recallScope = scope;
        preset->Recall(*ch, true, false, false, 0);
        recallScope = kept;
    }
    const float now = armed ? 0.0f : 1.0f;
    ch->UndoControl->SetOutputValue(true, true, now);
    if (s.UndoButton) s.UndoButton->SetValue(static_cast<int32_t>(now));
    SetUndoSwitchLed(aScreen, !armed);
}

// Makes the present state the new starting point: the control is disarmed, slot 0 is stored afresh
// and slot 1 emptied. The key and the lamp go off even without a channel, so that they do not show
// an undo that is not there.
void ResetProcessingUndo(int32_t aScreen, tChannel* aChannel, bool Folded) {
    if (aScreen < 0 || aScreen >= ChannelFormScreens) return;
    tChannel* undoOf = aChannel;
    if (Folded && aChannel && aChannel->ChannelGroup() == GroupMulti)
        if (tChannel* m = GetMultiMember(*aChannel, aChannel->DataRec.OnTopIndex)) undoOf = m;
    if (undoOf && undoOf->UndoControl) {
        undoOf->UndoControl->SetOutputValue(true, true, 0);
        StoreUndoPreset(aScreen, aChannel, 0);
    }
    if (tIndicator32* b = ChannelFormGlobals().Screens[static_cast<size_t>(aScreen)].UndoButton) b->SetValue(0);
    SetUndoSwitchLed(aScreen, false);
}

} // namespace zx
