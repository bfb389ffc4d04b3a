/*
 * Builds the large object view in two stages and keeps its joystick in step with the channel's
 * controllers. The constructor makes plain controls that carry the positions and message headers;
 * FormCreate then replaces the pad and the width bar with the object joystick and two width bars
 * copied from them. Hidden sliders hold the values the joystick has no controller of its own for,
 * and their change handlers pass these on to it. A touch runs the other way, from the joystick
 * through OSCJoystickChange to the controllers. The choice of absolute or relative touch lives
 * outside the form, so it outlasts any one view.
 */
#include "external/forms/OSCExpanded.h"

#include <initializer_list>

#include "channel_forms/forms/ExternalFrame.h"
#include "external/forms/ExternalObjectControls.h"
#include "foundation/Channel.h"
#include "foundation/Controller.h"
#include "platform/UnitState.h"
#include "ui/FormControls.h"
#include "ui/Sliders32.h"

namespace zx {

namespace {

constexpr TColor OxFormColour = 0x00333333, OxPadColour = 0x001A1A1A, OxTrackColour = 0x00505050;
constexpr TColor OxBarColour = 0x00404040, OxKeyColour = 0x00404040, OxKeyActive = 0x0000C0FF;
constexpr uint32_t OxParPan = 10, OxParDistance = 12, OxParWidth = 14, OxParElevation = 16, OxParSubLevel = 18,
                   OxParRightPan = 20, OxParRightDistance = 22, OxParRightElevation = 24;
// The right width bar's header: the width's, ten parameters on.
constexpr uint32_t OxRightOffset = 10;
// Distance runs opposite ways on the joystick and its slider, so each crossing subtracts from
// this: 200 on one is 55 on the other.
constexpr int32_t OxTopRaw = 255;

struct tOxState {
    std::array<bool, ChannelFormScreens> Open{};
    bool Absolute = true;
};
// A function static is built at the first call, so the state exists even if another unit's static
// initialisation asks for it first.
tOxState& OxState() {
    static tOxState s;
    return s;
}
[[maybe_unused]] const bool OxResetRegistered = RegisterUnitReset("OSCExpanded", [] { OxState() = {}; });

// Makes a linear 0 to 1 control bound to one parameter. TouchRect is a copy of the bounds, so code
// that moves the control later has to set it again.
template <class T> T* OxUnitControl(TForm* Form, const std::string& Name, int32_t L, int32_t Tp, int32_t W, int32_t H,
                                    uint32_t Parameter) {
    auto* c = MakeControl<T>(Form, Name, "", L, Tp, W, H);
    c->MessageHeader = ExternalHeader(Parameter);
    c->SetCurveType(cv_Lin);
    c->SetCurveMin(0);
    c->SetCurveMax(1);
    c->TouchRect = c->BoundsRect();
    return c;
}

tPXButton32* OxKey(TForm* Form, const std::string& Name, const std::string& Caption, int32_t L, int32_t Tp) {
    tPXButton32* b = MakeButton(Form, Name, Caption, L, Tp, 50, 22, true);
    b->SetColor(OxKeyColour);
    b->SetActiveColour(OxKeyActive);
    b->SetBorderSize(1);
    b->ValueAltersText = false;
    b->Font().SetColor(clWhite);
    b->Font().SetSize(7);
    b->TouchRect = b->BoundsRect();
    return b;
}

} // namespace

std::array<bool, ChannelFormScreens>& OSCViewOpenFlags() { return OxState().Open; }
bool& OSCAbsolutePositioning() { return OxState().Absolute; }

TOSCExpandedForm::TOSCExpandedForm(TComponent* AOwner) : TChannelForm(AOwner) {
    SetName("OSCExpandedForm");
    KeepDesignedStyle = true;
    Constraints.MinWidth = 0;
    // The base form's title parts may be null, and this view has no room for them.
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{TitleLabel1, TitleLabel2, Separator_Bevel})
        if (c) c->SetVisible(false);
    SetColor(OxFormColour);
    SetClientWidth(DesignedClientWidth);
    SetClientHeight(DesignedClientHeight);
    OSCLargeJoystick = OxUnitControl<tJoystick32>(this, "OSCLargeJoystick", 10, 10, 260, 260, OxParPan);
    WidthSlider = OxUnitControl<tHSlider32>(this, "WidthSlider", 10, 280, 260, 24, OxParWidth);
    ElevationSlider = OxUnitControl<tVSlider32>(this, "ElevationSlider", 290, 10, 30, 260, OxParElevation);
    RightElevationSlider = OxUnitControl<tVSlider32>(this, "RightElevationSlider", 330, 10, 30, 260, OxParRightElevation);
    ExtJoystickFBSlider = OxUnitControl<tHSlider32>(this, "ExtJoystickFBSlider", 0, 0, 40, 9, OxParDistance);
    SubLevelSlider = OxUnitControl<tHSlider32>(this, "SubLevelSlider", 0, 0, 40, 9, OxParSubLevel);
    RightPanSlider = OxUnitControl<tHSlider32>(this, "RightPanSlider", 0, 0, 40, 9, OxParRightPan);
    RightDistanceSlider = OxUnitControl<tHSlider32>(this, "RightDistanceSlider", 0, 0, 40, 9, OxParRightDistance);
    RightSubLevelSlider = OxUnitControl<tHSlider32>(this, "RightSubLevelSlider", 0, 0, 40, 9, OxParRightDistance + 2);
    // These only hold values for their controllers. The empty touch area goes with hiding them, as
    // all five lie on top of each other in the form's corner.
    for (tHSlider32* s : {ExtJoystickFBSlider, SubLevelSlider, RightPanSlider, RightDistanceSlider, RightSubLevelSlider}) {
        s->SetVisible(false);
        s->TouchRect = {};
    }
    // These handlers are connected before the object joystick exists, which is why they test
    // OSCJoystick for null.
    ExtJoystickFBSlider->OnValueChange = [this](TObject* S) { ExtJoystickFBSliderValueChange(S); };
    RightPanSlider->OnValueChange = [this](TObject* S) { RightSliderValueChange(S); };
    RightDistanceSlider->OnValueChange = [this](TObject* S) { RightSliderValueChange(S); };
    for (tVSlider32* s : {ElevationSlider, RightElevationSlider})
        s->OnChange = [this](TObject* S) { ControllerChange(S); };
    RightElevationSlider->SetVisible(false);
    StereoLinkButton = OxKey(this, "StereoLinkButton", "link", 366, 10);
    StereoLinkButton->SetVisible(false);
    AbsButton = OxKey(this, "AbsButton", "ABS", 366, 220);
    RelButton = OxKey(this, "RelButton", "REL", 366, 246);
    for (tPXButton32* b : {AbsButton, RelButton}) b->OnChange = [this](TObject* S) { AbsRelButtonChange(S); };
    CloseButton->SetCaption("CLOSE");
    CloseButton->Font().SetColor(clWhite);
    CloseButton->Font().SetSize(7);
    CloseButton->OnChange = [this](TObject* S) { CloseButtonChange(S); };
    CloseButton->BringToFront();
}

// The base FormCreate runs first, and the size and the close button's look and place are set after
// it so that this view's own values are the ones that stand.
void TOSCExpandedForm::FormCreate(TObject* Sender) {
    TChannelForm::FormCreate(Sender);
    SetClientWidth(DesignedClientWidth);
    SetClientHeight(DesignedClientHeight);
    CloseButton->SetGlyphs(nullptr);
    CloseButton->SetBounds(366, 290, 50, 22);
    AllowButtonTouch = true;
    AllowFaderTouch = true;
    // The designed pad and bar give way to the object joystick and the width bars.
    auto* pad = Make<tOSCJoystick>(this);
    pad->SetName("OSCExpandedJoystick");
    pad->SetParent(this);
    pad->SetBounds(OSCLargeJoystick->Left(), OSCLargeJoystick->Top(), OSCLargeJoystick->Width(), OSCLargeJoystick->Height());
    pad->MessageHeader = OSCLargeJoystick->MessageHeader;
    pad->SetCurveType(cv_Lin);
    pad->SetCurveMin(0);
    pad->SetCurveMax(1);
    pad->SetKnobWidth(24);
    pad->SetKnobHeight(24);
    pad->SetColor(OxPadColour);
    pad->TrackColour = OxTrackColour;
    pad->Mark1Pos = 0;
    pad->Mark2Pos = 0;
    pad->AbsolutePosition = OSCAbsolutePositioning();
    pad->TouchRect = pad->BoundsRect();
    pad->OnChange = [this](TObject* S) { OSCJoystickChange(S); };
    // The plain pad can go only now that its bounds and header have been copied. Both pointers
    // then name the new joystick, so code using OSCLargeJoystick does not reach the freed one.
    OSCLargeJoystick->Free();
    OSCLargeJoystick = OSCJoystick = pad;
    // Copies look and bounds from WidthSlider, so it can be called only while the plain bar still
    // exists.
    auto bar = [this](const char* Name, int32_t Top, uint32_t Header) {
        auto* w = Make<tWidthSlider>(this);
        w->SetName(Name);
        w->SetParent(this);
        w->CopyProperties(*WidthSlider, nullptr);
        w->SetBounds(WidthSlider->Left(), Top, WidthSlider->Width(), WidthSlider->Height());
        w->MessageHeader = Header;
        w->SetColor(OxBarColour);
        w->TouchRect = w->BoundsRect();
        w->OnChange = [this](TObject* S) { ControllerChange(S); };
        return w;
    };
    OSCWidthSlider = bar("OSCExpandedWidthSlider", WidthSlider->Top(), WidthSlider->MessageHeader);
    // Lies exactly over the left bar's place at first and stays hidden until SetChannel meets a
    // stereo source.
    OSCRightWidthSlider = bar("OSCExpandedRightWidthSlider", WidthSlider->Top(), WidthSlider->MessageHeader + OxRightOffset);
    OSCRightWidthSlider->SetCaption("R");
    OSCRightWidthSlider->SetVisible(false);
    // Freed after both copies are made; the pointer then moves to the left bar, as with the
    // joystick.
    WidthSlider->Free();
    WidthSlider = OSCWidthSlider;
    ShowAbsRel();
}

// Needs FormCreate to have run, since the right width bar does not exist before it. Without a
// channel the right-hand controls are hidden and the joystick keeps its last position.
void TOSCExpandedForm::SetChannel(tChannel* aChannel) {
    TChannelForm::SetChannel(aChannel);
    const bool stereo = aChannel && aChannel->DataRec.StereoMode >= 2;
    for (TControl* c : std::initializer_list<TControl*>{RightElevationSlider, OSCRightWidthSlider, StereoLinkButton})
        c->SetVisible(stereo);
    if (!aChannel) return;
    // Copies the hidden sliders to the joystick outright, because a value that is the same on the
    // new channel may bring no change event.
    ExtJoystickFBSliderValueChange(ExtJoystickFBSlider);
    RightSliderValueChange(nullptr);
}

// Sends one touch to two controllers: pan through the joystick's own, distance through the hidden
// slider's. Either is skipped while no controller is attached.
void TOSCExpandedForm::OSCJoystickChange(TObject*) {
    tOSCJoystick& pad = *OSCJoystick;
    // Without this flag the slider's change handler would write the distance back into the
    // joystick while it is being moved.
    JoystickFBSliderChanging = true;
    ExtJoystickFBSlider->SetValue(OxTopRaw - pad.ValueFB());
    JoystickFBSliderChanging = false;
    if (tController* x = pad.TagController) UpdateController(*x, pad.FindCurveValue(pad.Value()));
    if (tController* y = ExtJoystickFBSlider->TagController)
        UpdateController(*y, ExtJoystickFBSlider->FindCurveValue(OxTopRaw - pad.ValueFB()));
}

void TOSCExpandedForm::ExtJoystickFBSliderValueChange(TObject*) {
    if (!JoystickFBSliderChanging && OSCJoystick) OSCJoystick->SetValueFB(OxTopRaw - ExtJoystickFBSlider->Value());
}

// Writes both right-hand values whichever slider moved, so the sender is not needed and SetChannel
// can pass null. Pan goes over as it is, distance upside down.
void TOSCExpandedForm::RightSliderValueChange(TObject*) {
    if (!OSCJoystick) return;
    OSCJoystick->SetRightPan(RightPanSlider->Value());
    OSCJoystick->SetRightDistance(OxTopRaw - RightDistanceSlider->Value());
}

// The sender decides, not the key's value, so touching the key already lit leaves that mode on;
// ShowAbsRel then sets both keys from the stored choice.
void TOSCExpandedForm::AbsRelButtonChange(TObject* Sender) {
    OSCAbsolutePositioning() = Sender == AbsButton;
    if (OSCJoystick) OSCJoystick->AbsolutePosition = OSCAbsolutePositioning();
    ShowAbsRel();
}

void TOSCExpandedForm::ShowAbsRel() {
    const bool absolute = OSCAbsolutePositioning();
    AbsButton->SetValue(absolute ? 1 : 0);
    RelButton->SetValue(absolute ? 0 : 1);
    AbsButton->Invalidate();
    RelButton->Invalidate();
}

void TOSCExpandedForm::CloseButtonChange(TObject*) { Close(); }

} // namespace zx
