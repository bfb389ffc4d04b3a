/*
 * Builds one channel's AFM view in code and keeps the knobs, the position control and the bound
 * controllers in step. The constructor makes the controls, FormCreate swaps in the real position
 * control and sets fMade, and SetChannel redraws whatever depends on the channel. A knob turn
 * moves the point and goes to its controller; a drag of the point goes the other way, with
 * JoystickFBSliderChanging breaking the loop. The notation and the Outside state are shared
 * through AFMShared and its helpers, and the per-screen open flags let the expanded view come back
 * later.
 */
#include "external/forms/ChannelExternalAFM.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>

#include "channel_forms/forms/ExternalPanels.h"
#include "channel_forms/forms/StripForms.h"
#include "external/ExternalModules.h"
#include "external/forms/AFMExpanded.h"
#include "external/forms/AFMExternalFram.h"
#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "surfaces/SurfaceSections.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "platform/UnitState.h"
#include "ui/FormControls.h"
#include "ui/Sliders32.h"

namespace zx {

namespace {

constexpr TColor AVFormColour = 0x00333333, AVBackground = 0x00262626, AVPadColour = 0x00221C18;
constexpr TColor AVKeyColour = 0x00404040, AVReadoutFace = 0x00202020, AVKnobColour = 0x00C17100;
constexpr TColor AVModeActive = 0x000000FF, AVModeIdle = 0x00DCF5F5, AVOnColour = 0x0000C0FF;
// Message headers built here hold the parameter in the low byte and the module from bit 8 up: the
// name of module 1 is 255 + 1 * 256 = 511.
constexpr uint32_t AVParName = 255, AVParExternalSafe = 250, AVModFader = 12, AVModInput = 1;
constexpr int32_t AVScreenWidth = 1536, AVScreenBottom = 2048;

// Carries the same header as the control of that parameter, so ReadoutValueChange can recover the
// parameter from the header's low byte.
tPXLabel32* AVReadout(TForm* Form, const std::string& Name, int32_t Left, int32_t Top, int32_t Width, uint32_t Parameter) {
    tPXLabel32* l = PanelText(Form, Name, "", Left, Top, Width, 16);
    l->SetColor(AVReadoutFace);
    l->Font().SetColor(clWhite);
    l->Font().SetSize(8);
    l->MessageHeader = ExternalHeader(Parameter);
    return l;
}

// With Parameter 0 the header stays as MakeButton left it, which suits keys that act through a
// handler of this form instead of a parameter of their own. ValueAltersText is off so that a
// change of value leaves the caption alone.
tPXButton32* AVKey(TForm* Form, const std::string& Name, const std::string& Caption, int32_t Left, int32_t Top,
                   int32_t Width, bool Latching, uint32_t Parameter = 0) {
    tPXButton32* b = MakeButton(Form, Name, Caption, Left, Top, Width, 20, Latching);
    b->SetColor(AVKeyColour);
    b->SetActiveColour(AVOnColour);
    b->SetBorderSize(1);
    b->SetCurveMax(1);
    b->ValueAltersText = false;
    b->SetAlignment(taCenter);
    b->Font().SetColor(clWhite);
    b->Font().SetSize(8);
    b->TouchRect = b->BoundsRect();
    if (Parameter) b->MessageHeader = ExternalHeader(Parameter);
    return b;
}

// The linear curve from 0 to 1 is what the handlers rely on: the curve value of such a control can
// go to a controller as it is. Parameter 0 gives header 0, for a control that stands for no single
// parameter.
template <class T>
T* AVControl(TForm* Form, const std::string& Name, int32_t Left, int32_t Top, int32_t Width, int32_t Height,
             uint32_t Parameter) {
    auto* s = MakeControl<T>(Form, Name, "", Left, Top, Width, Height);
    s->MessageHeader = Parameter ? ExternalHeader(Parameter) : 0;
    s->SetCurveMin(0);
    s->SetCurveMax(1);
    s->SetCurveType(cv_Lin);
    s->TouchRect = s->BoundsRect();
    return s;
}

// The variable exists for its initialiser, which registers the reset while static objects are
// being set up. The reset clears the flags of all screens.
[[maybe_unused]] const bool AVResetRegistered =
    RegisterUnitReset("ChannelExternalAFM", [] { AFMExpandedOpenFlags() = {}; });

} // namespace

// The flags live outside the form so that they outlast it: a view closed with its expanded view
// open leaves the flag set, and the screen's next AFM view reads it in SetChannel. A
// function-local static is made on first use, whatever the order of static initialisation.
std::array<bool, ChannelFormScreens>& AFMExpandedOpenFlags() {
    static std::array<bool, ChannelFormScreens> flags{};
    return flags;
}

TChannelExternalAFMForm::TChannelExternalAFMForm(TComponent* AOwner) : TChannelForm(AOwner) {
    SetName("ChannelExternalAFMForm");
    KeepDesignedStyle = true;
    Constraints.MinWidth = 0;
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{TitleLabel1, TitleLabel2, Separator_Bevel})
        if (c) c->SetVisible(false);
    SetColor(AVFormColour);
    SetClientWidth(DesignedClientWidth);
    SetClientHeight(DesignedClientHeight);
    BorderBevel = MakeControl<tPXBevel32>(this, "BorderBevel", "", 0, 0, DesignedClientWidth, DesignedClientHeight);
    BorderBevel->SetColor(AVBackground);
    BorderBevel->SetBorderSize(0);
    BorderBevel->TouchRect = {};
    AFMHeaderBevel = MakeControl<tPXBevel32>(this, "AFMHeaderBevel", "", 0, 0, DesignedClientWidth, 26);
    AFMHeaderBevel->SetColor(AVReadoutFace);
    AFMHeaderBevel->SetBorderSize(0);
    AFMHeaderBevel->TouchRect = {};
    AFMChannelLabel = AVReadout(this, "AFMChannelLabel", 10, 5, 120, 0);
    // Replaces the external header that AVReadout has just set, since the name belongs to the
    // channel's own module. Module 1 is a start value; SetChannel puts in the module of the real
    // channel.
    AFMChannelLabel->MessageHeader = AVParName | AVModInput << 8;

    // Serves as the pattern for CreateJoystick, which copies its bounds, knob size, colours and
    // position and then frees it. Changes to the look of the pad therefore belong here.
    AFMSmlJoystick = AVControl<tJoystick32>(this, "AFMSmlJoystick", 10, 32, 100, 90, 0);
    AFMSmlJoystick->SetKnobWidth(15);
    AFMSmlJoystick->SetKnobHeight(15);
    AFMSmlJoystick->SetColor(AVPadColour);
    AFMSmlJoystick->TrackColour = 0x584838;
    AFMSmlJoystick->SetPosition(127, 127);

    struct tKnobRow {
        tRotary32* TChannelExternalAFMForm::*Knob;
        tPXLabel32* TChannelExternalAFMForm::*Readout;
        const char *KnobName, *ReadoutName, *Title;
        uint8_t Parameter;
    };
    // Go by the parameter in each row and not by the member names: ElevationKnob and
    // SubSendReadout carry the layer level, SubLevelKnob and RevSendReadout the reverb level.
    const tKnobRow knobs[] = {
        {&TChannelExternalAFMForm::PanKnob, &TChannelExternalAFMForm::PanReadout, "PanKnob", "PanReadout", "X",
         afm::PanX},
        {&TChannelExternalAFMForm::DistanceKnob, &TChannelExternalAFMForm::DistanceReadout, "DistanceKnob",
         "DistanceReadout", "Y", afm::DistanceY},
        {&TChannelExternalAFMForm::WidthKnob, &TChannelExternalAFMForm::WidthReadout, "WidthKnob", "WidthReadout",
         "Width", afm::Width},
        {&TChannelExternalAFMForm::ElevationKnob, &TChannelExternalAFMForm::SubSendReadout, "ElevationKnob",
         "SubSendReadout", "Layer", afm::LayerLevel},
        {&TChannelExternalAFMForm::SubLevelKnob, &TChannelExternalAFMForm::RevSendReadout, "SubLevelKnob",
         "RevSendReadout", "Reverb", afm::ReverbLevel},
    };
    // The columns start at 130, 196, 262, 328 and 394. The keys made further down have fixed
    // positions that match them, such as 124 and 190 under the first two knobs, so a new step here
    // means moving those as well.
    int32_t left = 130;
    for (const tKnobRow& r : knobs) {
        tPXLabel32* title = PanelText(this, std::string(r.KnobName) + "Label", r.Title, left - 10, 30, 60);
        if (r.Parameter == afm::PanX) XLabel = title;
        if (r.Parameter == afm::DistanceY) YLabel = title;
        auto* k = AVControl<tRotary32>(this, r.KnobName, left, 44, 40, 40, r.Parameter);
        k->SetKnobWidth(26);
        k->SetKnobHeight(26);
        k->SetGradColour(AVKnobColour);
        k->SetCurvedTrack(true);
        k->SetColor(clNone);
        k->OnChange = [this](TObject* S) { ControllerChange(S); };
        this->*r.Knob = k;
        tPXLabel32* readout = AVReadout(this, r.ReadoutName, left - 8, 88, 56, r.Parameter);
        readout->OnValueChange = [this](TObject* S) { ReadoutValueChange(S); };
        this->*r.Readout = readout;
        left += 66;
    }
    // These two replace the handler set in the loop, because a turn must also move the point.
    // OnValueChange is hooked too, so that a value arriving from elsewhere moves the point without
    // being sent on by PositionFromKnobs.
    PanKnob->OnChange = [this](TObject* S) { PanKnobChange(S); };
    DistanceKnob->OnChange = [this](TObject* S) { DistanceKnobChange(S); };
    for (tRotary32* k : {PanKnob, DistanceKnob}) k->OnValueChange = [this](TObject*) { PositionFromKnobs(); };
    SubLevelKnob->OnValueChange = [this](TObject* S) { SubLevelKnobValueChange(S); };

    CenterX = AVKey(this, "CenterX", "", 124, 108, 52, false);
    CenterY = AVKey(this, "CenterY", "", 190, 108, 52, false);
    CenterXLabel = PanelText(this, "CenterXLabel", "Center X", 124, 112, 52);
    CenterYLabel = PanelText(this, "CenterYLabel", "Center Y", 190, 112, 52);
    CenterX->OnChange = [this](TObject* S) { CenterXChange(S); };
    CenterY->OnChange = [this](TObject* S) { CenterYChange(S); };
    SubMute = AVKey(this, "SubMute", "On", 322, 108, 40, true, afm::LayerOn);
    RevMute = AVKey(this, "RevMute", "On", 388, 108, 40, true, afm::ReverbOn);
    // These narrow keys are tallies without a touch area; MuteChange lights them while the on key
    // beside them is off.
    LayerMute = AVKey(this, "LayerMute", "", 364, 108, 8, false);
    ReverbMute = AVKey(this, "ReverbMute", "", 430, 108, 8, false);
    for (tPXButton32* b : {LayerMute, ReverbMute}) b->TouchRect = {};
    for (tPXButton32* b : {SubMute, RevMute}) {
        b->OnChange = [this](TObject* S) { MuteChange(S); };
        b->OnValueChange = [this](TObject* S) { MuteChange(S); };
    }

    // Hidden and placed beyond the 720 wide client area, this slider gives the delay mode a
    // control for a controller to attach to. DelayMode and SetDelayMode work through its
    // TagController.
    DelayModeCtrl = AVControl<tHSlider32>(this, "DelayModeCtrl", 800, 10, 40, 9, afm::DelayMode);
    DelayModeCtrl->SetVisible(false);
    DelayModeCtrl->TouchRect = {};
    DelayModeCtrl->OnValueChange = [this](TObject* S) { DelayModeCtrlValueChange(S); };
    DelayModeSwitch = AVKey(this, "DelayModeSwitch", "Mode", 470, 100, 50, false);
    DelayModeSwitch->OnChange = [this](TObject* S) { DelayModeSwitchChange(S); };
    struct tModeLabel {
        tPXLabel32* TChannelExternalAFMForm::*Label;
        const char *Name, *Caption;
        int32_t Top;
    };
    for (const tModeLabel& m : {tModeLabel{&TChannelExternalAFMForm::DelayModeMinLabel, "DelayModeMinLabel", "MIN", 38},
                                tModeLabel{&TChannelExternalAFMForm::DelayModeFullLabel, "DelayModeFullLabel", "FULL", 60},
                                tModeLabel{&TChannelExternalAFMForm::DelayModeOffLabel, "DelayModeOffLabel", "NONE", 85}}) {
        tPXLabel32* l = PanelText(this, m.Name, m.Caption, 480, m.Top, 40, 16);
        l->SetColor(AVModeIdle);
        l->Font().SetColor(clBlack);
        // A touch area of its own, so that the form hands the label its touches.
        GrowTouchRect(*l, 2, 2);
        l->OnTouch = [this](TObject* S) { DelayModeLabelTouch(S); };
        this->*m.Label = l;
    }
    KneeIndicator = MakeControl<tPXBevel32>(this, "KneeIndicator", "", 470, 43, 8, 4);
    KneeIndicator->SetColor(AVModeActive);
    KneeIndicator->TouchRect = {};

    PanelText(this, "ObjectLabel", "Object:", 540, 34, 48);
    ObjectNumberReadout = AVReadout(this, "ObjectNumberReadout", 590, 32, 60, afm::ObjectNumber);
    ObjectNumberReadout->SetCaption("NONE");
    PanelText(this, "SpaceLabel", "Space:", 540, 58, 48);
    MappingAreaReadout = AVReadout(this, "MappingAreaReadout", 590, 56, 60, afm::Mapping);
    MappingAreaReadout->SetCaption("NONE");
    SpaceCtrl = AVControl<tHSlider32>(this, "SpaceCtrl", 800, 24, 40, 9, afm::Mapping);
    SpaceCtrl->SetVisible(false);
    SpaceCtrl->TouchRect = {};
    for (tPXLabel32* l : {ObjectNumberReadout, MappingAreaReadout})
        l->OnValueChange = [this](TObject* S) { ReadoutValueChange(S); };
    SafeExpButton = AVKey(this, "SafeExpButton", " safe", 540, 100, 56, true);
    // The safe belongs to the fader module and not to the external one, so the header is built by
    // hand: 250 + 12 * 256 = 3322.
    SafeExpButton->MessageHeader = AVParExternalSafe | AVModFader << 8;
    SafeExpButton->OnChange = [this](TObject* S) { ControllerChange(S); };
    AFMGroupsButton = AVKey(this, "AFMGroupsButton", "L-ISA groups", 140, 4, 90, false);

    CloseButton->SetCaption("CLOSE");
    CloseButton->Font().SetColor(clWhite);
    CloseButton->Font().SetSize(7);
    CloseButton->OnChange = [this](TObject* S) { CloseButtonChange(S); };
    CloseButton->BringToFront();
    SetMessageHandler(zx::umTouchScreen, [this](TMessage& M) { umTouchScreen(M); });
}

// FormClose leaves the list as well; leaving here covers a form destroyed without being closed,
// which would otherwise stay listed after its end.
TChannelExternalAFMForm::~TChannelExternalAFMForm() { LeaveAFMChannelViews(*this); }

void TChannelExternalAFMForm::FormCreate(TObject* Sender) {
    TChannelForm::FormCreate(Sender);
    SetClientWidth(DesignedClientWidth);
    SetClientHeight(DesignedClientHeight);
    CloseButton->SetGlyphs(nullptr);
    CloseButton->SetBounds(650, 100, 60, 22);
    // Puts the view in the bottom right corner of the screen area: at 720 by 130 it lands at left
    // 816, top 1918.
    SetBounds(AVScreenWidth - Width(), AVScreenBottom - Height(), Width(), Height());
    AllowButtonTouch = true;
    if (AFMChannelLabel->MessageHeader != 0) ChannelLabel = AFMChannelLabel;
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{CloseButton, SafeExpButton, AFMGroupsButton})
        GrowTouchRect(*c, 20, 8);
    SubLevelKnob->MarkColour = clWhite;
    JoinAFMChannelViews(*this);
    // The order matters: XYDAValueUpdate uses AFMJoystick without a null test and returns early
    // until fMade is set. The joystick must therefore exist before fMade, and fMade must be set
    // before the first notation update.
    CreateJoystick();
    fMade = true;
    XYDAValueUpdate(ConsoleMapGlobals().ConsoleOptions.AFMXYDAValue);
    DisplayExpandedForm();
}

void TChannelExternalAFMForm::DisplayExpandedForm() {
    // The remainder keeps the index inside the array for a screen number beyond the last.
    TTouchForm* current = ChannelFormGlobals().Screens[nWS % ChannelFormScreens].ExternalForm;
    if (!AFMExpandedForm && current) {
        auto* view = CreateForm<TAFMExpandedForm>(this);
        AFMExpandedForm = view;
        view->SetVarPointer(&AFMExpandedForm);
        view->SetParent(Parent());
        view->nWS = nWS;
        // The expanded view is given this view's own readouts, so it depends on controls that this
        // form owns.
        view->OwnerObjectNumberReadout = ObjectNumberReadout;
        view->OwnerMappingAreaReadout = MappingAreaReadout;
        // The bottom edge of the expanded view meets the top edge of this one, so this view must
        // have its place first.
        view->SetBounds(Left(), Top() - view->Height(), view->Width(), view->Height());
        // Closed by itself, not with this view or for a notation switch: the screen forgets it.
        view->OnClose = [view, prior = view->OnClose, alive = AliveToken(), this](TObject* S, TCloseAction& A) {
            // The earlier handler runs first, and the token is tested after it, because the
            // members of this view may be read only while it still exists.
            if (prior) prior(S, A);
            if (!alive.expired() && !Closing && !fReopening) AFMExpandedOpenFlags()[view->nWS % ChannelFormScreens] = false;
        };
        view->SetChannel(Channel);
        view->Show();
    }
    // With no external form on the screen the flag keeps its old value, so a failed attempt to
    // open does not forget that the view was open.
    if (current) AFMExpandedOpenFlags()[nWS % ChannelFormScreens] = AFMExpandedForm != nullptr;
}

// Runs once: a second call finds AFMJoystick set and returns, which matters because the pattern
// control is gone by then.
void TChannelExternalAFMForm::CreateJoystick() {
    if (AFMJoystick) return;
    auto* j = Make<tAFMJoystick>(this);
    const tJoystick32& d = *AFMSmlJoystick;
    j->SetName("AFMExternalJoystick");
    j->SetCaption("");
    j->AutoSize = false;
    j->SetParent(this);
    j->SetBounds(d.Left(), d.Top(), d.Width(), d.Height());
    j->TouchRect = j->BoundsRect();
    j->SetKnobWidth(d.KnobWidth());
    j->SetKnobHeight(d.KnobHeight());
    j->SetColor(d.Color());
    j->TrackColour = d.TrackColour;
    j->BuildSubLevelArc(0.6f);
    j->Mark1Pos = 0;
    j->Mark2Pos = 0;
    j->SetPosition(d.Value(), d.ValueFB());
    j->SetAbsolutePosition(AFMShared().AbsoluteDragging);
    // Attached after the position is copied: AFMSmlJoystickChange uses AFMJoystick, which is not
    // assigned until the end of this method.
    j->OnChange = [this](TObject* S) { AFMSmlJoystickChange(S); };
    j->OnMouseDown = [this](TObject* S, TMouseButton B, TShiftState Sh, int32_t X, int32_t Y) {
        IndicatorMouseDown(S, B, Sh, X, Y);
    };
    j->OnMouseUp = [this](TObject* S, TMouseButton B, TShiftState Sh, int32_t X, int32_t Y) {
        IndicatorMouseUp(S, B, Sh, X, Y);
    };
    // d refers to this control, so it may be freed only after the last read through d.
    AFMSmlJoystick->Free();
    AFMSmlJoystick = nullptr;
    AFMJoystick = j;
    // The current layer is shared state outside this form; a value of 0 becomes 4 and other values
    // stay.
    if (CurrentAFMLayer() == 0) CurrentAFMLayer() = 4;
}

void TChannelExternalAFMForm::SetChannel(tChannel* aChannel) {
    if (aChannel && aChannel->Count() > 0)
        AFMChannelLabel->MessageHeader = AVParName | uint32_t{aChannel->Items(0)->ID.Module} << 8;
    TChannelForm::SetChannel(aChannel);
    if (!aChannel) return;
    // The steps from here bring the derived displays up to date by hand, as two channels with
    // equal values need not cause a value change.
    RefreshReadouts();
    PositionFromKnobs();
    DelayModeCtrlValueChange(DelayModeCtrl);
    MuteChange(SubMute);
    MuteChange(RevMute);
    // The flag and not the pointer decides: an expanded view that is open follows the channel, and
    // one that was open under an earlier view of this screen is opened again.
    if (Closing || !AFMExpandedOpenFlags()[nWS % ChannelFormScreens]) return;
    if (AFMExpandedForm) AFMExpandedForm->SetChannel(aChannel);
    else DisplayExpandedForm();
}

void TChannelExternalAFMForm::FormClose(TObject* Sender, TCloseAction& Action) {
    // Must come before the expanded view is closed: its OnClose handler tests Closing, and without
    // this it would clear the open flag and the screen's next view would not reopen it.
    Closing = true;
    if (AFMExpandedForm) AFMExpandedForm->Close();
    TChannelForm::FormClose(Sender, Action);
    TTouchForm*& slot = ChannelFormGlobals().Screens[nWS % ChannelFormScreens].ExternalForm;
    // Cleared only while it still points here, since another external form may have taken the slot
    // already.
    if (slot == this) slot = nullptr;
    if (nWS < ChannelFormScreens) UnassignModuleControllers(nWS);
    LeaveAFMChannelViews(*this);
}

void TChannelExternalAFMForm::CloseButtonChange(TObject*) { Close(); }

void TChannelExternalAFMForm::XYDAValueUpdate(uint8_t XYDAValue) {
    // 0 stands for X and Y, 1 for distance and azimuth; larger values are ignored, as is a call
    // that comes before FormCreate has made the joystick.
    if (XYDAValue > 1 || !fMade) return;
    const bool da = XYDAValue == 1;
    XLabel->SetCaption(da ? "Distance" : "X");
    YLabel->SetCaption(da ? "Azimuth" : "Y");
    CenterXLabel->SetCaption(da ? "Zero" : "Center X");
    CenterYLabel->SetCaption(da ? "Zero" : "Center Y");
    const TBitmap32 back = AFMBackground(AFMJoystick->Width(), AFMJoystick->Height(), da);
    AFMJoystick->SetBackGlyph(&back);
    // Converts only: the knobs keep their values, the position control shows them anew.
    PositionFromKnobs();
    RefreshReadouts();
    Invalidate();
    // The expanded view is made again in the new notation.
    if (AFMExpandedForm) {
        // Keeps the OnClose handler from clearing the open flag during this close. The pointer is
        // then set to null because DisplayExpandedForm makes a view only when there is none.
        fReopening = true;
        AFMExpandedForm->Close();
        fReopening = false;
        AFMExpandedForm = nullptr;
        DisplayExpandedForm();
    }
}

void TChannelExternalAFMForm::PositionFromKnobs() {
    // While the joystick itself is writing the knobs, the point must not be set from a
    // half-written pair.
    if (!AFMJoystick || JoystickFBSliderChanging) return;
    if (AFMDistanceAzimuth()) {
        // Beyond full distance the knob is held at its end, so placing the point from the knobs
        // would pull it back to the edge.
        if (AFMShared().Outside) return;
        const tAFMPoint p = AFMPointFromDistanceAzimuth(PanKnob->Value(), DistanceKnob->Value());
        AFMJoystick->SetPosition(p.X, p.Y);
    } else {
        // The vertical axis of the pad runs against the knob: a knob value of 55 puts the point at
        // 200.
        AFMJoystick->SetPosition(PanKnob->Value(), 255 - DistanceKnob->Value());
    }
}

void TChannelExternalAFMForm::PanKnobChange(TObject* Sender) {
    // In this notation PanKnob holds the distance. Turning it below full scale ends the Outside
    // state, and this has to happen before PositionFromKnobs, which would otherwise return without
    // moving the point.
    if (AFMDistanceAzimuth() && AFMShared().Outside && PanKnob->Value() < 255) AFMShared().Outside = false;
    PositionFromKnobs();
    ControllerChange(Sender);
}

void TChannelExternalAFMForm::DistanceKnobChange(TObject* Sender) {
    PositionFromKnobs();
    ControllerChange(Sender);
}

void TChannelExternalAFMForm::SubLevelKnobValueChange(TObject*) {
    // The knob exists from the constructor on but the joystick only from FormCreate, hence the
    // test.
    if (AFMJoystick) AFMJoystick->SetLeftSubLevel(SubLevelKnob->Value());
}

void TChannelExternalAFMForm::AFMSmlJoystickChange(TObject*) {
    tAFMJoystick& j = *AFMJoystick;
    tController* x = PanKnob->TagController;
    tController* y = DistanceKnob->TagController;
    if (!AFMDistanceAzimuth()) {
        // Without the flag, setting PanKnob could move the joystick to the new X with the old Y,
        // and the next line would then read that old Y back, losing half of the drag.
        JoystickFBSliderChanging = true;
        PanKnob->SetValue(j.Value());
        DistanceKnob->SetValue(255 - j.ValueFB());
        JoystickFBSliderChanging = false;
        if (x) UpdateController(*x, PanKnob->FindCurveValue(j.Value()));
        if (y) UpdateController(*y, DistanceKnob->FindCurveValue(255 - j.ValueFB()));
        return;
    }
    const tAFMPolarValue p = AFMPolarFromPoint(j.Value(), j.ValueFB());
    tAFMShared& shared = AFMShared();
    // Set before the controllers are updated, so that a knob change caused by the update already
    // finds the state in PositionFromKnobs. A distance of 300.4 sets Outside, stores 300 and sends
    // a control value of at most 1.
    shared.Outside = p.Distance > 255;
    if (shared.Outside) shared.OutsideDistance = static_cast<int32_t>(std::lround(p.Distance));
    if (x) UpdateController(*x, std::min(p.DistanceControl, 1.0f));
    if (y) UpdateController(*y, p.AzimuthControl);
}

void TChannelExternalAFMForm::CenterXChange(TObject* Sender) {
    // Centre is distance 0 in one notation and the middle of the 0 to 255 range in the other. The
    // change handler is called with the knob as sender, as ControllerChange works on the control
    // it is given; the key then springs back to 0.
    PanKnob->SetValue(AFMDistanceAzimuth() ? 0 : 128);
    PanKnobChange(PanKnob);
    if (auto* b = dynamic_cast<tPXButton32*>(Sender)) b->SetValue(0);
}

void TChannelExternalAFMForm::CenterYChange(TObject* Sender) {
    // 128 serves both notations: the middle of Y, where the point sits at 255 - 128 = 127, and the
    // middle of the azimuth range.
    DistanceKnob->SetValue(128);
    DistanceKnobChange(DistanceKnob);
    if (auto* b = dynamic_cast<tPXButton32*>(Sender)) b->SetValue(0);
}

int32_t TChannelExternalAFMForm::DelayMode() const {
    const tController* c = DelayModeCtrl->TagController;
    const float v = c ? c->OutputValue : DelayModeCtrl->CurveValue();
    // Doubling turns the steps 0, 0.5 and 1 into 0, 1 and 2. A value of 1.5 gives 3 and wraps to
    // 0; other values are clamped, so callers can index three entries with the result.
    const int32_t mode = static_cast<int32_t>(std::lround(v * 2));
    return mode == 3 ? 0 : std::clamp(mode, 0, 2);
}

void TChannelExternalAFMForm::SetDelayMode(float Value) {
    DelayModeSwitch->SetValue(0);
    // The steps 0, 0.5 and 1 go to the controller as they are, not through the slider's steps.
    if (tController* c = DelayModeCtrl->TagController) UpdateController(*c, Value);
    // The slider follows after the controller because DelayMode prefers the controller's output.
    // The labels are then redrawn directly, without waiting for a value change from the slider.
    DelayModeCtrl->SetCurveValue(Value);
    DelayModeCtrlValueChange(DelayModeCtrl);
}

void TChannelExternalAFMForm::DelayModeSwitchChange(TObject*) {
    const tController* c = DelayModeCtrl->TagController;
    const float v = c ? c->OutputValue : DelayModeCtrl->CurveValue();
    // Steps 0, 0.5, 1 and back to 0, so repeated presses show MIN, FULL, NONE and MIN again.
    SetDelayMode(v < 1 ? v + 0.5f : 0.0f);
}

void TChannelExternalAFMForm::DelayModeLabelTouch(TObject* Sender) {
    SetDelayMode(Sender == DelayModeMinLabel ? 0.0f : Sender == DelayModeFullLabel ? 0.5f : 1.0f);
}

void TChannelExternalAFMForm::DelayModeCtrlValueChange(TObject*) {
    const int32_t mode = DelayMode();
    const tPXLabel32* labels[] = {DelayModeMinLabel, DelayModeFullLabel, DelayModeOffLabel};
    for (int32_t i = 0; i < 3; ++i) {
        auto* l = const_cast<tPXLabel32*>(labels[i]);
        l->SetColor(i == mode ? AVModeActive : AVModeIdle);
        l->Invalidate();
    }
    // Each entry lies 5 below the top of its label, at 38, 60 and 85; move both together.
    static constexpr int32_t Knee[] = {43, 65, 90};
    KneeIndicator->SetTop(Knee[mode]);
}

void TChannelExternalAFMForm::MuteChange(TObject* Sender) {
    // Other senders are dropped, which is what makes the static cast below valid.
    if (Sender != SubMute && Sender != RevMute) return;
    auto* on = static_cast<tPXButton32*>(Sender);
    tPXButton32* tally = on == SubMute ? LayerMute : ReverbMute;
    tally->SetValue(on->Value() == 0 ? 1 : 0);
}

void TChannelExternalAFMForm::ReadoutValueChange(TObject* Sender) {
    auto* readout = dynamic_cast<tPXLabel32*>(Sender);
    const tController* k = readout ? readout->TagController : nullptr;
    // Without a controller the readout keeps its text, so an unbound object number goes on showing
    // what it had.
    if (!k) return;
    const float v = k->OutputValue;
    const bool stereo = Channel && Channel->DataRec.StereoMode > 1;
    // A value that matches no mapping area leaves the last text standing.
    if (readout == MappingAreaReadout && AFMMappingArea(v) == -1) return;
    const auto parameter = static_cast<uint8_t>(readout->MessageHeader & 0xFF);
    UpdateReadout(*readout, AFMReadoutText(parameter, v, AFMDistanceAzimuth(), stereo));
}

void TChannelExternalAFMForm::RefreshReadouts() {
    // The texts depend on the notation and on the channel's stereo mode as well as on the value,
    // so they are written anew when either of those changes.
    for (tPXLabel32* r : {PanReadout, DistanceReadout, WidthReadout, SubSendReadout, RevSendReadout,
                          ObjectNumberReadout, MappingAreaReadout})
        ReadoutValueChange(r);
}

void TChannelExternalAFMForm::umTouchScreen(TMessage& Message) {
    // Taken before the inherited handler, which may pass the touch to a control that closes or
    // frees this form; members are read again only after the token has been tested.
    std::weak_ptr<bool> alive = AliveToken();
    const auto state = static_cast<uint8_t>(Message.WParam);
    // Each half of LParam is a signed 16-bit co-ordinate: 0x0064FFFB gives X = -5 and Y = 100.
    const TPoint p{int16_t(uint16_t(Message.LParam & 0xFFFF)), int16_t(uint16_t((Message.LParam >> 16) & 0xFFFF))};
    TChannelForm::umTouchScreen(Message);
    if (alive.expired() || state != tsTouch || Closing) return;
    TControl* touched = FindTouchedControl(this, p);
    if (!touched || touched == CloseButton || touched == SafeExpButton) return;
    // A touch on the pad opens the expanded view and leaves the surface assignment as it is.
    if (touched == AFMJoystick) return DisplayExpandedForm();
    if (p.Y >= AFMHeaderBevel->Top() + AFMHeaderBevel->Height()) TouchedBelowHeader(p.Y);
    AssignModules();
}

void TChannelExternalAFMForm::AssignModuleControllers(int32_t Surface) {
    if (UsesTouchTurn) return;
    tChannelSection* section = SurfaceChannelSection(Surface);
    if (!section) return;
    struct tStrip {
        int32_t Strip;
        tIndicator32* Rotary;
        tIndicator32* Switch;
    };
    // Strip 7 has no rotary here, so null is assigned to it. The delay mode key sits on strips 7
    // and 10, since width has no key of its own.
    for (const tStrip& s : {tStrip{7, nullptr, DelayModeSwitch}, tStrip{8, PanKnob, CenterX},
                            tStrip{9, DistanceKnob, CenterY}, tStrip{10, WidthKnob, DelayModeSwitch},
                            tStrip{11, ElevationKnob, SubMute}, tStrip{12, SubLevelKnob, RevMute}}) {
        tSurfaceAssigner::AssignRotary(section->GetChannelRotary(Row, s.Strip), s.Rotary);
        tSurfaceAssigner::AssignSwitch(section->GetChannelSwitch(Row, s.Strip), s.Switch);
    }
}

void TChannelExternalAFMForm::UnassignModuleControllers(int32_t Surface) {
    if (UsesTouchTurn) return;
    tChannelSection* section = SurfaceChannelSection(Surface);
    for (int32_t strip = FirstStrip; strip <= LastStrip; ++strip) {
        // A strip with a form of its own gets its row back from that form; the rest are cleared.
        // The section is tested after this, so strip forms are restored even on a surface without
        // a channel section.
        if (TChannelForm* form = StripFormOn(Surface, strip)) {
            form->AssignRow(Row);
            continue;
        }
        if (!section) continue;
        tSurfaceAssigner::UnassignSwitch(section->GetChannelSwitch(Row, strip));
        tSurfaceAssigner::AssignRotary(section->GetChannelRotary(Row, strip), nullptr);
    }
}

} // namespace zx
