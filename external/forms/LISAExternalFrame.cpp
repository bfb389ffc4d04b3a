/*
 * Builds the small object frame and carries values between its joystick and the controllers by way
 * of hidden sliders. ExtJoystickChange copies a drag into the sliders and passes on the values of
 * the knob being held. In the other direction ValueSliderChange calls updatecontrols, which sets
 * the whole joystick from the sliders and the link. fFollowing separates the two, and
 * SetStereoMode changes the layout and then refreshes the joystick through updatecontrols.
 */
#include "external/forms/LISAExternalFrame.h"

#include "channel_forms/forms/Channel.h"
#include "ui/FormControls.h"

namespace zx {

namespace {

// The external module's controllers: parameter, module 19.
constexpr uint32_t LFHeader(uint32_t Parameter) { return Parameter | 19u << 8; }

// The touch area is copied from the bounds, so it does not follow a later SetBounds; SetStereoMode
// renews it for the bars it resizes.
template <class T> T* LFAdd(TExternalFrame* F, const char* Name, int32_t L, int32_t T0, int32_t W, int32_t H, uint32_t Hd) {
    auto* c = Make<T>(F);
    c->SetName(Name);
    c->SetParent(F);
    c->SetBounds(L, T0, W, H);
    c->TouchRect = c->BoundsRect();
    c->MessageHeader = Hd;
    return c;
}

} // namespace

// The frame is 70 + 2 * 8 + 8 = 94 pixels square, which leaves room for the joystick and the bars
// on two of its sides. CustomRescale is called last since it needs the joystick; during
// construction the call reaches this class's own version, even if a derived class overrides it.
TLISAExternalFrame::TLISAExternalFrame(TComponent* AOwner) : TExternalFrame(AOwner) {
    SetName("LISAExternalFrame");
    SetBounds(0, 0, JoystickSize + 2 * MonoBar + 8, JoystickSize + 2 * MonoBar + 8);
    SetColor(0x202020);
    LISAJoystick = Make<tLISAJoystick>(this);
    LISAJoystick->SetName("LISAExternalFrameJoystick");
    LISAJoystick->SetParent(this);
    LISAJoystick->SetKnobWidth(15);
    LISAJoystick->SetKnobHeight(15);
    LISAJoystick->SetBounds(2, 2, JoystickSize, JoystickSize);
    LISAJoystick->TouchRect = LISAJoystick->BoundsRect();
    LISAJoystick->MessageHeader = LFHeader(10);
    LISAJoystick->SetColor(0x402010);
    LISAJoystick->TrackColour = clSilver;
    LISAJoystick->MarkColour = 0xC17100;
    LISAJoystick->FlashColour = clWhite;
    const TBitmap32 left = ObjectKnobPicture(15, 0xB0B0B0), right = ObjectKnobPicture(15, 0x3090F0);
    LISAJoystick->SetKnobBitmap(LeftKnob, &left);
    LISAJoystick->SetKnobBitmap(RightKnob, &right);
    LISAJoystick->OnChange = [this](TObject* S) { ExtJoystickChange(S); };
    // The designed bars give way to width bars of their place.
    const int32_t below = 2 + JoystickSize + 2;
    // Each pass makes a template, copies its properties to the width bar and frees it, so the name
    // WidthTemplate is free again for the second pass.
    for (int32_t i = 0; i < 2; ++i) {
        auto* designed = LFAdd<tHSlider32>(this, "WidthTemplate", 2, below + 4 * i, BarLength, i == 0 ? MonoBar : StereoBar,
                                         LFHeader(i == 0 ? 14 : 24));
        designed->SetColor(0x00C0FF);
        auto* w = Make<tWidthSlider>(this);
        w->SetName(i == 0 ? "LISAExternalFrameWidthSlider" : "LISAExternalFrameRightWidthSlider");
        w->SetBounds(designed->Left(), designed->Top(), designed->Width(), designed->Height());
        w->TouchRect = w->BoundsRect();
        w->CopyProperties(*designed, nullptr);
        designed->Free();
        (i == 0 ? WidthSlider : RightWidthSlider) = w;
    }
    RightWidthSlider->SetVisible(false);
    const int32_t beside = 2 + JoystickSize + 2;
    ElevationSlider = LFAdd<tVSlider32>(this, "ElevationSlider", beside, 2, MonoBar, BarLength, LFHeader(16));
    // The right bar starts at 74 + 5 + 1 = 80, one pixel clear of a left bar narrowed to 5. It
    // lies under the mono bar's 8 pixels, so the two bars fit only once SetStereoMode has narrowed
    // the left one.
    RightElevationSlider = LFAdd<tVSlider32>(this, "RightElevationSlider", beside + StereoBar + 1, 2, StereoBar, BarLength,
                                           LFHeader(26));
    RightElevationSlider->SetVisible(false);
    // Some of these sliders are members of the base class; a pointer to a base member converts to
    // one of the derived class, so one table serves both kinds.
    const struct {
        tVSlider32* TLISAExternalFrame::*Field;
        const char* Name;
        uint32_t Parameter;
    } hidden[] = {{&TLISAExternalFrame::DistanceSlider, "DistanceSlider", 12},
                  {&TLISAExternalFrame::SubLevelSlider, "SubLevelSlider", 18},
                  {&TLISAExternalFrame::RightPanSlider, "RightPanSlider", 20},
                  {&TLISAExternalFrame::RightDistanceSlider, "RightDistanceSlider", 22},
                  {&TLISAExternalFrame::RightSubLevelSlider, "RightSubLevelSlider", 28}};
    for (const auto& h : hidden) {
        tVSlider32* s = LFAdd<tVSlider32>(this, h.Name, 0, 0, 8, 40, LFHeader(h.Parameter));
        s->SetVisible(false);
        // The handler is connected after the slider is set up, and it reads all the hidden sliders
        // and the link, not just the sender.
        s->OnValueChange = [this](TObject* S) { ValueSliderChange(S); };
        this->*h.Field = s;
    }
    // The link takes the corner at 74, 74, right of the width bars and below the elevation bars,
    // which both end at 72.
    StereoLinkButton = LFAdd<tPXButton32>(this, "StereoLinkButton", beside, below, 2 * MonoBar, MonoBar, LFHeader(6));
    StereoLinkButton->SetLatching(true);
    StereoLinkButton->SetVisible(false);
    StereoLinkButton->OnValueChange = [this](TObject* S) { ValueSliderChange(S); };
    CustomRescale();
}

// Mode 2, for example, narrows the left bars from 8 to 5 pixels and shows the right bars, the link
// and the right knob; 0 or 1 undoes all of it.
void TLISAExternalFrame::SetStereoMode(uint8_t StereoMode) {
    Stereo = StereoMode > 1;
    // The width value stays where it was whatever the bar's height.
    const int32_t width = WidthSlider->Value();
    const int32_t bar = Stereo ? StereoBar : MonoBar;
    WidthSlider->SetBounds(WidthSlider->Left(), WidthSlider->Top(), WidthSlider->Width(), bar);
    WidthSlider->TouchRect = WidthSlider->BoundsRect();
    WidthSlider->SetValue(width);
    RightWidthSlider->SetVisible(Stereo);
    ElevationSlider->SetBounds(ElevationSlider->Left(), ElevationSlider->Top(), bar, ElevationSlider->Height());
    ElevationSlider->TouchRect = ElevationSlider->BoundsRect();
    RightElevationSlider->SetVisible(Stereo);
    StereoLinkButton->SetVisible(Stereo);
    LISAJoystick->SetIsStereo(Stereo);
    // The joystick takes its values again after the switch, so both knobs show what the sliders
    // hold at that moment.
    updatecontrols();
    Invalidate();
}

// All three sliders are brought up to date before anything is passed on, because PassToController
// is given the sliders themselves.
void TLISAExternalFrame::ExtJoystickChange(TObject* /*Sender*/) {
    // Guards the three calls below: a report from the first would otherwise copy the old right pan
    // and distance back over the drag.
    fFollowing = true;
    DistanceSlider->SetValue(255 - LISAJoystick->ValueFB());
    RightPanSlider->SetValue(LISAJoystick->RightPan());
    RightDistanceSlider->SetValue(255 - LISAJoystick->RightDistance());
    fFollowing = false;
    PassToController(*LISAJoystick);
    // The joystick's own value goes out in either case. A drag of the right knob adds the right
    // pan and distance, any other drag the left distance.
    if (LISAJoystick->ControllingRight) {
        PassToController(*RightPanSlider);
        PassToController(*RightDistanceSlider);
    } else {
        PassToController(*DistanceSlider);
    }
}

void TLISAExternalFrame::ValueSliderChange(TObject* /*Sender*/) {
    if (!fFollowing) updatecontrols();
}

void TLISAExternalFrame::updatecontrols() {
    tLISAJoystick& j = *LISAJoystick;
    // Distance is the vertical value counted from the other end: 0 becomes 255 and 100 becomes
    // 155. ExtJoystickChange applies the same subtraction on the way back.
    j.SetValueFB(255 - DistanceSlider->Value());
    j.SetRightPan(RightPanSlider->Value());
    j.SetRightDistance(255 - RightDistanceSlider->Value());
    j.SetLeftSubLevel(SubLevelSlider->Value());
    j.SetRightSubLevel(RightSubLevelSlider->Value());
    // While the pair is linked the right knob follows the left one.
    j.SetRightEnabled(StereoLinkButton->Value() < 2);
}

void TLISAExternalFrame::Loaded() {
    TExternalFrame::Loaded();
    CustomRescale();
}

// Runs at the end of construction and again after loading, so it must stay harmless when repeated.
void TLISAExternalFrame::CustomRescale() {
    LISAJoystick->Mark1Pos = 5;
    LISAJoystick->Mark2Pos = 10;
    // Stereo is applied again after the marks are set; a mono joystick is left alone.
    if (LISAJoystick->IsStereo()) LISAJoystick->SetIsStereo(true);
}

} // namespace zx
