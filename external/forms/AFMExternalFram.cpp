/*
 * Draws and runs the two-knob AFM position control, paints its backgrounds and builds the small
 * AFM frame of a channel strip. A touch goes through Slide to a knob, and ExtJoystickChange sends
 * that knob's place to the controllers bound to the hidden sliders. In the other direction the
 * sliders' value handlers move the knobs, and JoystickFBSliderChanging keeps the two directions
 * from chasing each other. Positions run from 0 to 255 with rows counted from the top, and
 * AFMDistanceAzimuth() decides whether a slider pair means pan and distance or distance and
 * azimuth.
 */
#include "external/forms/AFMExternalFram.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>

#include "channel_forms/forms/Channel.h"
#include "channel_forms/forms/InputChannel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "ui/Arcs.h"

namespace zx {

namespace {

// Clamping catches touches beyond the track: on 300 pixels, 150 gives 128, 300 gives 256 and is
// cut to 255, and -10 gives 0. A track without length gives 0 rather than dividing by zero.
int32_t GridValue(int32_t Pixels, int32_t Length) { return Length > 0 ? std::clamp(Pixels * 256 / Length, 0, 255) : 0; }

constexpr TColor AFMMarkColour = 0xC17100;   // RGB (0, 113, 193)

} // namespace

// ---- The position control ----

tAFMJoystick::tAFMJoystick(TComponent* AOwner) : tExternalJoystick(AOwner) {}

// Only the lime cross is reduced, and not while erasing; the rest is left to the base. A negative
// y leaves out the level stroke and a negative x the upright one, and the small strokes are cut at
// the control's edges.
void tAFMJoystick::DrawCrossLines(int32_t x, int32_t y, TColor Colour) {
    if (Erasing || Colour != clLime) {
        tJoystick32::DrawCrossLines(x, y, Colour);
        return;
    }
    // A small cross: the stick's place without hiding the picture.
    const int32_t cx = TrackLeft() + x, cy = TrackTop() + y;
    if (y >= 0) TrackLine(false, std::max(0, cx - 2), cy, std::min(Width(), cx + 3), cy, Colour);
    if (x >= 0) TrackLine(false, cx, std::max(0, cy - 2), cx, std::min(Height(), cy + 3), Colour);
}

// With absolute positioning the touched knob goes to the finger's place, less fTouchOffset;
// relative dragging is left to the base.
void tAFMJoystick::Slide(int32_t X, int32_t Y) {
    if (TouchCount <= 0) return;
    if (!AbsolutePositioning) {
        tExternalJoystick::Slide(X, Y);
        return;
    }
    tAFMPoint p{GridValue(X - fTouchOffset.X - TrackLeft(), TrackLength),
                GridValue(Y - fTouchOffset.Y - TrackTop(), TrackLengthFB)};
    if (AFMDistanceAzimuth()) {
        bool inside = false;
        p = AFMKeepInCircle(p.X, p.Y, &inside);
        if (inside) {
            LastX = p.X;
            LastY = p.Y;
        }
    }
    const bool right = TouchingRight();
    // MoveRightKnob takes the target itself, MoveStickBy the way there: from 100 to 130 it is
    // given 30. Change runs only when a knob has moved, so a finger held still writes nothing.
    const bool moved = right ? MoveRightKnob(p.X, p.Y) : MoveStickBy(p.X - Value(), p.Y - ValueFB());
    if (moved) Change();
}

// Spreads levels 0 to 255 over the ring polygons by rounding: with 11 of them, level 128 gives 10
// * 128 / 255, about 5.02, so step 5. A missing or empty arc gives step 0 as well.
int32_t tAFMJoystick::RingStep(int32_t Level) const {
    if (!fSubLevelArc || fSubLevelArc->RingPolygons.empty()) return 0;
    const auto last = static_cast<int32_t>(fSubLevelArc->RingPolygons.size()) - 1;
    return static_cast<int32_t>(std::lround(last * std::clamp(Level, 0, 255) / 255.0));
}

void tAFMJoystick::Paint() {
    if (!Canvas) return;
    if (!fStereo) {
        tJoystick32::Paint();
        if (RingStep(fLeftSubLevel) > 0) DrawKnob(rKnob, KnobBitmaps[0], RingStep(fLeftSubLevel), clSilver);
        return;
    }
    // Stereo refills the whole area first, then draws left before right, so the right knob lies on
    // top where they meet. Grey marks a right knob that is disabled.
    FillFromBack({0, 0, Width(), Height()});
    DrawKnob(rKnob, KnobBitmaps[0], RingStep(fLeftSubLevel), clSilver);
    DrawKnob(fRightKnob, KnobBitmaps[1], RingStep(fRightSubLevel), fRightEnabled ? 0xC0A080 : clGray);
}

// ---- The backgrounds ----

TBitmap32 AFMBackground(int32_t Width, int32_t Height, bool DistanceAzimuth) {
    TBitmap32 b(std::max(Width, 1), std::max(Height, 1));
    b.Clear(Color32(24, 28, 34));
    const TColor32 line = Color32(60, 72, 88), axis = Color32(90, 104, 124);
    const int32_t cx = Width / 2, cy = Height / 2;
    if (!DistanceAzimuth) {
        for (int32_t i = 1; i < 4; ++i) {
            b.VertLine(Width * i / 4, 0, Height - 1, i == 2 ? axis : line);
            b.HorzLine(0, Height * i / 4, Width - 1, i == 2 ? axis : line);
        }
        return b;
    }
    // Rings at a half and the whole distance, and the four azimuth axes.
    for (double part : {0.5, 1.0}) {
        // Each direction has its own radius, so a control that is not square gets ellipses: 55 by
        // 45 pixels give 27 and 22 for the whole distance.
        const double rx = (Width - 1) / 2.0 * part, ry = (Height - 1) / 2.0 * part;
        for (int32_t step = 0; step < 720; ++step) {
            // Half a degree a step, so 720 steps close the ring and step 180 stands at a quarter
            // turn.
            const double a = step * std::numbers::pi / 360.0;
            b.SetPixel(static_cast<int32_t>(std::lround(cx + rx * std::cos(a))),
                       static_cast<int32_t>(std::lround(cy + ry * std::sin(a))), part == 1.0 ? axis : line);
        }
    }
    b.VertLine(cx, 0, Height - 1, line);
    b.HorzLine(0, cy, Width - 1, line);
    return b;
}

// ---- The frame ----

TAFMExternalFrame::TAFMExternalFrame(TComponent* AOwner) : TStripExternalFrame(AOwner) {
    SetName("AFMExternalFrame");
    SetBounds(0, 0, 140, 76);
    BackgroundBevel = AddControl<tPXBevel32>("BackgroundBevel", 0, 0, 85, 76, 0);
    BackgroundBevel->SetColor(0x3A3A3A);
    // Unbound: the hidden sliders carry its values in the console's notation.
    AFMJoystick = AddControl<tJoystick32>("AFMJoystick", 4, 4, 55, 45, 0);
    AFMJoystick->SetKnobWidth(15);
    AFMJoystick->SetKnobHeight(15);
    AFMJoystick->SetColor(0x221C18);
    AFMJoystick->TrackColour = 0x584838;
    AFMJoystick->SetValue(127);
    AFMJoystick->SetValueFB(127);
    WidthSlider = AddControl<tHSlider32>("WidthSlider", 4, 54, 55, 8, ExternalHeader(afm::Width));
    WidthSlider->SetColor(0x9A6A2A);
    WidthSlider->SetCaption("width");
    ElevationSlider = AddControl<tVSlider32>("ElevationSlider", 64, 4, 8, 45, ExternalHeader(afm::LayerLevel));
    ElevationSlider->SetColor(0x7A5A2A);
    RightElevationSlider =
        AddControl<tVSlider32>("RightElevationSlider", 70, 4, 5, 45, ExternalHeader(afm::RightLayerLevel));
    RightElevationSlider->SetColor(0x2A5A7A);
    RightElevationSlider->SetVisible(false);
    StereoLinkButton = AddControl<tPXButton32>("StereoLinkButton", 62, 54, 21, 11, ExternalHeader(afm::StereoLink));
    StereoLinkButton->SetCaption("link");
    StereoLinkButton->SetAlignment(taCenter);
    StereoLinkButton->Font().SetSize(6);
    StereoLinkButton->SetColor(0x6A6A6A);
    StereoLinkButton->SetActiveColour(clYellow);
    // Beyond the strip's visible width: the sliders that carry the controllers' values.
    ExtJoystickSlider = AddControl<tVSlider32>("ExtJoystickSlider", 88, 4, 7, 40, ExternalHeader(afm::PanX));
    ExtJoystickFBSlider = AddControl<tVSlider32>("ExtJoystickFBSlider", 96, 4, 7, 40, ExternalHeader(afm::DistanceY));
    SubLevelSlider = AddControl<tVSlider32>("SubLevelSlider", 104, 4, 7, 40, ExternalHeader(afm::ReverbLevel));
    RightPanSlider = AddControl<tVSlider32>("RightPanSlider", 112, 4, 7, 40, ExternalHeader(afm::RightPanX));
    RightDistanceSlider =
        AddControl<tVSlider32>("RightDistanceSlider", 120, 4, 7, 40, ExternalHeader(afm::RightDistanceY));
    RightSubLevelSlider =
        AddControl<tVSlider32>("RightSubLevelSlider", 128, 4, 7, 40, ExternalHeader(afm::RightReverbLevel));
    LeftKnob15Button = AddControl<tPXButton32>("LeftKnob15Button", 90, 50, 15, 15, 0);
    RightKnob15Button = AddControl<tPXButton32>("RightKnob15Button", 110, 50, 15, 15, 0);
    for (tIndicator32* c : {static_cast<tIndicator32*>(LeftKnob15Button), static_cast<tIndicator32*>(RightKnob15Button)})
        c->SetVisible(false);
    // Controller values 0 to 1 over the 256 steps.
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{
             WidthSlider, ElevationSlider, RightElevationSlider, ExtJoystickSlider, ExtJoystickFBSlider, SubLevelSlider,
             RightPanSlider, RightDistanceSlider, RightSubLevelSlider}) {
        c->SetCurveMin(0);
        c->SetCurveMax(1);
        c->SetCurveType(cv_Lin);
    }
    // Both pictures take their size from the designed joystick, which is replaced just below. With
    // both kept, a change of notation only swaps them.
    Image321 = AFMBackground(AFMJoystick->Width(), AFMJoystick->Height(), true);
    Image322 = AFMBackground(AFMJoystick->Width(), AFMJoystick->Height(), false);

    ReplaceJoystick(AFMJoystick, Make<tAFMJoystick>(this), "AFMExternalFrameJoystick");
    Joystick->BuildSubLevelArc(0.6f);
    Joystick->Mark1Pos = 5;
    Joystick->Mark2Pos = 10;
    Joystick->MarkColour = AFMMarkColour;
    Joystick->FlashColour = clWhite;
    Joystick->SetBorderSize(0);
    auto bar = [this](const tHSlider32& From, const char* Name, int32_t Down, int32_t Height) {
        auto* s = Make<tWidthSlider>(this);
        s->SetName(Name);
        s->CopyProperties(From, nullptr);
        s->SetBounds(From.Left(), From.Top() + Down, From.Width(), Height);
        s->TouchRect = s->BoundsRect();
        s->TrackLength = s->Width() - 1;
        return s;
    };
    tWidthSlider* width = bar(*WidthSlider, "AFMExternalFrameWidthSlider", 0, WidthSlider->Height());
    width->SetCaption(WidthSlider->Caption());
    WidthSlider->Free();
    WidthSlider = width;
    RightWidthSlider = bar(*width, "AFMExternalFrameRightWidthSlider", 4, 5);
    RightWidthSlider->SetColor(0x2A7A5A);
    RightWidthSlider->SetVisible(false);
    RightWidthSlider->MessageHeader = width->MessageHeader + 10;
    for (tVSlider32* e : {ElevationSlider, RightElevationSlider}) {
        e->TrackLength = e->Height() - 1;
        e->SetBorderColour1(e->Color());
        e->SetBorderColour2(e->Color());
    }
    SetBackground();

    // Comes before the assignments below, because a handler assigned later replaces the earlier
    // one.
    WireCommonEvents();
    // The AFM sliders convert by the notation instead of the common handlers.
    ExtJoystickSlider->OnValueChange = [this](TObject* S) { ExtJoystickSliderValueChange(S); };
    ExtJoystickFBSlider->OnValueChange = [this](TObject* S) { FBSliderValueChange(S); };
    RightDistanceSlider->OnValueChange = [this](TObject* S) { RightDistanceValueChange(S); };
    RightPanSlider->OnValueChange = [this](TObject* S) { RightPanValueChange(S); };
    StereoLinkButton->OnValueChange = [this](TObject* S) { StereoLinkButtonValueChange(S); };
    ElevationSlider->OnValueChange = [this](TObject* S) { ElevationSliderValueChange(S); };
    JoinAFMFrames(*this);
}

// Undoes the JoinAFMFrames call of the constructor, so the joined frames do not include one that
// is gone.
TAFMExternalFrame::~TAFMExternalFrame() { LeaveAFMFrames(*this); }

tChannel* TAFMExternalFrame::GetChannel() const {
    auto* strip = dynamic_cast<TInputChannelForm*>(Owner());
    return strip ? strip->Channel : nullptr;
}

void TAFMExternalFrame::SetBackground() {
    Joystick->SetBackGlyph(AFMDistanceAzimuth() ? &Image321 : &Image322);
}

// Modes above 1 are stereo. The left controls shrink from 8 to 5 to make room: the elevation
// slider then spans 64 to 69 and the right one starts at 70. Touch areas are copies of the bounds,
// so they must follow each resize.
void TAFMExternalFrame::SetStereoMode(uint8_t aStereoMode) {
    const bool stereo = aStereoMode > 1;
    tHSlider32& width = *WidthSlider;
    width.SetHeight(stereo ? 5 : 8);
    width.TouchRect = width.BoundsRect();
    RightWidthSlider->SetVisible(stereo);
    ElevationSlider->SetWidth(stereo ? 5 : 8);
    ElevationSlider->TouchRect = ElevationSlider->BoundsRect();
    RightElevationSlider->SetVisible(stereo);
    Joystick->SetIsStereo(stereo);
    Invalidate();
}

void TAFMExternalFrame::CustomRescale() {
    Joystick->Mark1Pos = 5;
    Joystick->Mark2Pos = 10;
}

// The picture follows aXYDA, but the knob and slider steps ask AFMDistanceAzimuth(), so the shared
// notation must be switched before this call.
void TAFMExternalFrame::XYDAValueUpdate(uint8_t aXYDA) {
    Joystick->SetBackGlyph(aXYDA == 1 ? &Image321 : &Image322);
    // The knobs show the sliders in the new notation; no controller is written.
    LeftKnobFromSliders();
    RightKnobFromSliders();
    SlidersFromJoystick();
}

// In distance and azimuth the second slider of a pair holds an angle, not a flipped row, so there
// is nothing to copy. Otherwise row 55 becomes distance 200.
void TAFMExternalFrame::SlidersFromJoystick() {
    if (AFMDistanceAzimuth()) return;
    JoystickFBSliderChanging = true;
    ExtJoystickFBSlider->SetValue(255 - Joystick->ValueFB());
    RightDistanceSlider->SetValue(255 - Joystick->RightDistance());
    JoystickFBSliderChanging = false;
}

// Writes just the knob being touched, so moving one leaves the other's controllers alone.
void TAFMExternalFrame::ExtJoystickChange(TObject* /*Sender*/) {
    TChannelForm* strip = Strip();
    const bool right = Joystick->TouchingRight();
    if (!AFMDistanceAzimuth()) {
        SlidersFromJoystick();
        JoystickFBSliderChanging = true;
        ExtJoystickSlider->SetValue(Joystick->Value());
        RightPanSlider->SetValue(Joystick->RightPan());
        JoystickFBSliderChanging = false;
        if (right) {
            PassToController(*RightPanSlider);
            PassToController(*RightDistanceSlider);
        } else {
            PassToController(*ExtJoystickSlider);
            PassToController(*ExtJoystickFBSlider);
        }
        return;
    }
    // From here on controllers are written through the strip itself, so without one there is
    // nothing to do.
    if (!strip) return;
    const tAFMPolarValue p = right ? AFMPolarFromPoint(Joystick->RightPan(), Joystick->RightDistance())
                                   : AFMPolarFromPoint(Joystick->Value(), Joystick->ValueFB());
    // The pair changes its meaning here: the pan slider takes the distance and the distance slider
    // the azimuth.
    tVSlider32* distance = right ? RightPanSlider : ExtJoystickSlider;
    tVSlider32* azimuth = right ? RightDistanceSlider : ExtJoystickFBSlider;
    if (distance->TagController) strip->UpdateController(*distance->TagController, std::min(p.DistanceControl, 1.0f));
    if (azimuth->TagController) strip->UpdateController(*azimuth->TagController, p.AzimuthControl);
}

// Reads the pair as distance and azimuth or as pan and flipped distance; in the latter, slider
// value 200 puts the knob at row 255 - 200 = 55.
void TAFMExternalFrame::LeftKnobFromSliders() {
    if (AFMDistanceAzimuth()) {
        const tAFMPoint p = AFMPointFromDistanceAzimuth(ExtJoystickSlider->Value(), ExtJoystickFBSlider->Value());
        Joystick->SetPosition(p.X, p.Y);
    } else {
        Joystick->SetPosition(ExtJoystickSlider->Value(), 255 - ExtJoystickFBSlider->Value());
    }
}

void TAFMExternalFrame::RightKnobFromSliders() {
    if (AFMDistanceAzimuth()) {
        const tAFMPoint p = AFMPointFromDistanceAzimuth(RightPanSlider->Value(), RightDistanceSlider->Value());
        Joystick->MoveRightKnob(p.X, p.Y);
    } else {
        Joystick->MoveRightKnob(RightPanSlider->Value(), 255 - RightDistanceSlider->Value());
    }
}

// Quiet while the frame fills the sliders from the knob, as a pair only half updated would pull
// the knob away from the finger.
void TAFMExternalFrame::ExtJoystickSliderValueChange(TObject* /*Sender*/) {
    if (!JoystickFBSliderChanging) LeftKnobFromSliders();
}

void TAFMExternalFrame::FBSliderValueChange(TObject* /*Sender*/) {
    if (!JoystickFBSliderChanging) LeftKnobFromSliders();
}

void TAFMExternalFrame::RightDistanceValueChange(TObject* /*Sender*/) {
    if (!JoystickFBSliderChanging) RightKnobFromSliders();
}

void TAFMExternalFrame::RightPanValueChange(TObject* /*Sender*/) {
    if (!JoystickFBSliderChanging) RightKnobFromSliders();
}

// Below 1 the pair is unlinked and the right knob is enabled; at 1 it is disabled. Without a bound
// controller its state stays as it was.
void TAFMExternalFrame::StereoLinkButtonValueChange(TObject* /*Sender*/) {
    if (const tController* link = StereoLinkButton->TagController) Joystick->SetRightEnabled(link->OutputValue < 1);
}

void TAFMExternalFrame::ElevationSliderValueChange(TObject* /*Sender*/) { SetBackground(); }

} // namespace zx
