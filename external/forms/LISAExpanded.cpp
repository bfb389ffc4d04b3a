/*
 * Builds the large object view and keeps the joystick, a set of hidden sliders and the channel's
 * controllers in step. A drag runs through JoystickChange into the hidden sliders and on to the
 * controllers; a change of a hidden slider or of the link runs the other way, through
 * ValueSliderChange and UpdateFromSliders into the joystick. fFollowing keeps the first path from
 * setting off the second. The width and elevation bars stand apart and report straight to the
 * inherited ControllerChange. SetStereoMode rearranges the view for one channel or two, while the
 * ABS/REL mode lives in the shared LISAGroups() store.
 */
#include "external/forms/LISAExpanded.h"

#include <initializer_list>

#include "external/LISAGroups.h"
#include "external/forms/ExternalObjectControls.h"
#include "foundation/Channel.h"
#include "foundation/Controller.h"
#include "foundation/Globals_Models.h"
#include "surfaces/forms/SurfaceForm.h"
#include "ui/FormControls.h"

namespace zx {

namespace {

// The parameter sits in the low byte and 19 in the next, so parameter 10 gives 19 * 256 + 10 =
// 4874. A parameter above 255 would spill into the 19.
constexpr uint32_t LXHeader(uint32_t Parameter) { return Parameter | 19u << 8; }
constexpr int32_t LXTopRaw = 255, LXPad = 256, LXLeft = 10, LXTop = 10;

// TouchRect is a copy of the bounds at this moment, so code that moves or resizes the control
// later has to set it again, as SetStereoMode does.
template <class T> T* LXAdd(TForm* F, const char* Name, int32_t L, int32_t T0, int32_t W, int32_t H, uint32_t Hd) {
    auto* c = MakeControl<T>(F, Name, "", L, T0, W, H);
    c->TouchRect = c->BoundsRect();
    c->MessageHeader = Hd;
    return c;
}

} // namespace

// ShowMode comes last because it writes to the joystick and both mode buttons without a null
// check.
TLISAExpandedForm::TLISAExpandedForm(TComponent* AOwner) : TChannelForm(AOwner) {
    SetName("LISAExpandedForm");
    KeepDesignedStyle = true;
    // Cleared before the client width is set, because a larger minimum would hold the form wider
    // than designed.
    Constraints.MinWidth = 0;
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{TitleLabel1, TitleLabel2, Separator_Bevel})
        if (c) c->SetVisible(false);
    SetColor(0x00333333);
    SetClientWidth(DesignedClientWidth);
    SetClientHeight(DesignedClientHeight);

    auto* j = Make<tLISAJoystick>(this);
    j->SetName("LISAExpandedJoystick");
    j->SetParent(this);
    j->SetKnobWidth(37);
    j->SetKnobHeight(37);
    j->SetBounds(LXLeft, LXTop, LXPad, LXPad);
    j->TouchRect = j->BoundsRect();
    j->MessageHeader = LXHeader(10);
    j->SetColor(0x402010);
    j->TrackColour = clSilver;
    j->MarkColour = 0xC17100;
    j->FlashColour = clWhite;
    j->SetCurveMin(0);
    j->SetCurveMax(1);
    j->SetCurveType(cv_Lin);
    const TBitmap32 left = ObjectKnobPicture(37, 0xB0B0B0), right = ObjectKnobPicture(37, 0x3090F0);
    j->SetKnobBitmap(LeftKnob, &left);
    j->SetKnobBitmap(RightKnob, &right);
    j->ResizeSubLevel(1.5f);
    j->OnChange = [this](TObject* S) { JoystickChange(S); };
    LISAExpandedJoystick = j;

    const int32_t below = LXTop + LXPad + 4;
    // The right bar starts 12 pixels below the left, at 282 against 270. Two bars of 11 with a gap
    // of 1 fill the 23 pixels of the mono bar, so the view keeps its outline in stereo.
    for (int32_t i = 0; i < 2; ++i) {
        auto* designed = LXAdd<tHSlider32>(this, "WidthTemplate", LXLeft, below + i * (StereoBar + 1), LXPad,
                                           i == 0 ? MonoBar : StereoBar, LXHeader(i == 0 ? 14 : 24));
        designed->SetColor(0x00C0FF);
        designed->SetCurveMin(0);
        designed->SetCurveMax(1);
        designed->SetCurveType(cv_Lin);
        designed->OnChange = [this](TObject* S) { ControllerChange(S); };
        auto* w = Make<tWidthSlider>(this);
        w->SetName(i == 0 ? "LISAExpandedWidthSlider" : "LISAExpandedRightWidthSlider");
        w->SetBounds(designed->Left(), designed->Top(), designed->Width(), designed->Height());
        w->TouchRect = w->BoundsRect();
        w->CopyProperties(*designed, nullptr);
        // The template has to be set up in full before CopyProperties and can go after it; freeing
        // it here also releases its name for the second pass.
        designed->Free();
        (i == 0 ? WidthSlider : RightWidthSlider) = w;
    }
    RightWidthSlider->SetVisible(false);
    const int32_t beside = LXLeft + LXPad + 6;
    ElevationSlider = LXAdd<tVSlider32>(this, "ElevationSlider", beside, LXTop, MonoBar, LXPad, LXHeader(16));
    RightElevationSlider =
        LXAdd<tVSlider32>(this, "RightElevationSlider", beside + StereoBar + 1, LXTop, StereoBar, LXPad, LXHeader(26));
    RightElevationSlider->SetVisible(false);
    for (tVSlider32* e : {ElevationSlider, RightElevationSlider}) e->OnChange = [this](TObject* S) { ControllerChange(S); };
    // Each row ties a member to its parameter, and the loop stores the new slider through the
    // member pointer. A right channel's parameter is its left one plus 10: distance 12 and 22, sub
    // level 18 and 28, and pan 10 (the joystick itself) and 20.
    const struct {
        tVSlider32* TLISAExpandedForm::*Field;
        const char* Name;
        uint32_t Parameter;
    } hidden[] = {{&TLISAExpandedForm::DistanceSlider, "DistanceSlider", 12},
                  {&TLISAExpandedForm::SubLevelSlider, "SubLevelSlider", 18},
                  {&TLISAExpandedForm::RightPanSlider, "RightPanSlider", 20},
                  {&TLISAExpandedForm::RightDistanceSlider, "RightDistanceSlider", 22},
                  {&TLISAExpandedForm::RightSubLevelSlider, "RightSubLevelSlider", 28}};
    for (const auto& h : hidden) {
        tVSlider32* s = LXAdd<tVSlider32>(this, h.Name, 0, 0, 8, 40, LXHeader(h.Parameter));
        s->SetVisible(false);
        // LXAdd gave the slider a touch area in the form's top left corner; an empty one takes it
        // away again.
        s->TouchRect = {};
        s->OnValueChange = [this](TObject* S) { ValueSliderChange(S); };
        this->*h.Field = s;
    }
    StereoLinkButton = LXAdd<tPXButton32>(this, "StereoLinkButton", beside, below, 50, 22, LXHeader(6));
    StereoLinkButton->SetCaption("link");
    StereoLinkButton->SetVisible(false);
    StereoLinkButton->OnValueChange = [this](TObject* S) { ValueSliderChange(S); };
    const int32_t keys = beside + MonoBar + 6;
    AbsButton = MakeButton(this, "AbsButton", "ABS", keys, LXTop + LXPad - 80, 50, 22, true);
    RelButton = MakeButton(this, "RelButton", "REL", keys, LXTop + LXPad - 52, 50, 22, true);
    for (tPXButton32* b : {AbsButton, RelButton}) {
        b->SetColor(0x404040);
        b->SetActiveColour(0xC17100);
        b->SetAlignment(taCenter);
        b->Font().SetColor(clWhite);
        b->TouchRect = b->BoundsRect();
        b->OnChange = [this](TObject* S) { AbsRelButtonChange(S); };
    }
    CloseButton->SetCaption("CLOSE");
    CloseButton->OnChange = [this](TObject* S) { CloseButtonChange(S); };
    ShowMode();
}

// The client size is set again after the inherited FormCreate so that the designed 360 by 330
// holds whatever that call did to it.
void TLISAExpandedForm::FormCreate(TObject* Sender) {
    TChannelForm::FormCreate(Sender);
    SetClientWidth(DesignedClientWidth);
    SetClientHeight(DesignedClientHeight);
    AllowButtonTouch = true;
    CloseButton->SetGlyphs(nullptr);
    CloseButton->SetBounds(LXLeft + LXPad + 6 + MonoBar + 6, LXTop + LXPad + 6, 50, 22);
    CloseButton->TouchRect = CloseButton->BoundsRect();
    LISAExpandedJoystick->Mark1Pos = 16;
    LISAExpandedJoystick->Mark2Pos = 21;
    if (Stereo) LISAExpandedJoystick->SetIsStereo(true);
}

// Puts the shared mode into the joystick and lights one button of the pair, never both or neither.
// A press on the button already lit therefore leaves it lit.
void TLISAExpandedForm::ShowMode() {
    const bool absolute = LISAGroups().AbsolutePosition;
    LISAExpandedJoystick->AbsolutePosition = absolute;
    AbsButton->SetValue(absolute ? 1 : 0);
    RelButton->SetValue(absolute ? 0 : 1);
}

// A sender other than AbsButton selects relative, so only the two mode buttons should be connected
// here.
void TLISAExpandedForm::AbsRelButtonChange(TObject* Sender) {
    // The mode is one for every view.
    LISAGroups().AbsolutePosition = Sender == AbsButton;
    ShowMode();
}

void TLISAExpandedForm::CloseButtonChange(TObject*) { Close(); }

// With no channel the inherited part still runs, but the controls keep their last layout.
// Otherwise the mode is read again too, since another view may have changed it meanwhile.
void TLISAExpandedForm::SetChannel(tChannel* aChannel) {
    TChannelForm::SetChannel(aChannel);
    if (!aChannel) return;
    SetStereoMode(aChannel->DataRec.StereoMode);
    ShowMode();
}

// Modes 0 and 1 give one bar of 23 pixels; 2 and above give bars of 11 with the right ones shown.
// The right bars were built at their stereo size and place, so only the left ones are resized.
void TLISAExpandedForm::SetStereoMode(uint8_t StereoMode) {
    Stereo = StereoMode > 1;
    // The raw value is kept across the resize and put back after it, so that a change of layout
    // does not alter the source's width.
    const int32_t width = WidthSlider->Value();
    const int32_t bar = Stereo ? StereoBar : MonoBar;
    WidthSlider->SetBounds(WidthSlider->Left(), WidthSlider->Top(), WidthSlider->Width(), bar);
    WidthSlider->TouchRect = WidthSlider->BoundsRect();
    WidthSlider->SetValue(width);
    WidthSlider->SetCaption(Stereo ? "L" : "");
    RightWidthSlider->SetCaption("R");
    RightWidthSlider->SetVisible(Stereo);
    ElevationSlider->SetBounds(ElevationSlider->Left(), ElevationSlider->Top(), bar, ElevationSlider->Height());
    ElevationSlider->TouchRect = ElevationSlider->BoundsRect();
    RightElevationSlider->SetVisible(Stereo);
    StereoLinkButton->SetVisible(Stereo);
    LISAExpandedJoystick->SetIsStereo(Stereo);
    UpdateFromSliders();
    Invalidate();
}

// The hidden sliders are set first because their curve values are what goes to the controllers;
// only the left pan is taken from the joystick itself.
void TLISAExpandedForm::JoystickChange(TObject*) {
    tLISAJoystick& j = *LISAExpandedJoystick;
    // Without the flag, a report from the first SetValue would run UpdateFromSliders while
    // RightPanSlider still held its old value, and put the right knob back where the drag began.
    fFollowing = true;
    DistanceSlider->SetValue(LXTopRaw - j.ValueFB());
    RightPanSlider->SetValue(j.RightPan());
    RightDistanceSlider->SetValue(LXTopRaw - j.RightDistance());
    fFollowing = false;
    // A control with no controller attached is passed over, so the joystick still moves when
    // nothing is bound.
    if (tController* x = j.TagController) UpdateController(*x, j.CurveValue());
    if (tController* y = DistanceSlider->TagController) UpdateController(*y, DistanceSlider->CurveValue());
    // The right pair goes out only for a stereo source whose right knob is enabled; the left pair
    // above has no such condition.
    if (Stereo && j.RightEnabled()) {
        if (tController* x = RightPanSlider->TagController) UpdateController(*x, RightPanSlider->CurveValue());
        if (tController* y = RightDistanceSlider->TagController) UpdateController(*y, RightDistanceSlider->CurveValue());
    }
    // The countdown is restarted only for a surface number from 1 to SurfaceCount; for others the
    // drag still reaches the controllers.
    if (nWS >= 1 && nWS <= Globals().SurfaceCount) ResetSurfaceFormCountdown(nWS);
}

void TLISAExpandedForm::ValueSliderChange(TObject*) {
    if (!fFollowing) UpdateFromSliders();
}

// Copies everything at once, so it serves whichever slider changed and can be called at any time
// after construction.
void TLISAExpandedForm::UpdateFromSliders() {
    tLISAJoystick& j = *LISAExpandedJoystick;
    // Distance runs against the joystick's vertical value: distance 55 gives 200, and
    // JoystickChange turns 200 back into 55. Both directions must use the same 255.
    j.SetValueFB(LXTopRaw - DistanceSlider->Value());
    j.SetRightPan(RightPanSlider->Value());
    j.SetRightDistance(LXTopRaw - RightDistanceSlider->Value());
    j.SetLeftSubLevel(SubLevelSlider->Value());
    j.SetRightSubLevel(RightSubLevelSlider->Value());
    // Link values 0 and 1 leave the right knob enabled; 2 and above disable it.
    j.SetRightEnabled(StereoLinkButton->Value() < 2);
}

} // namespace zx
