// The large head above the KLANG panel: a touch picks the mode by where it lands (the middle
// mono, a band across and along the head stereo, further out 3D) and places the source; a
// stereo source in 3D shows its two width handles, dragged to set the width.
#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <utility>

#include "expanded_forms/forms/KlangExpanded.h"
#include "expanded_forms/forms/KlangJoystick.h"
#include "foundation/Channel.h"
#include "modules/SendModules.h"
#include "ui/FormControls.h"
#include "ui/Sliders32.h"

namespace zx {

namespace {

constexpr uint8_t KhParMode = 11, KhParAzimuth = 14, KhParElevation = 15, KhParWidth = 16;
constexpr TColor KhLeftHandle = 0x0000C0FF, KhRightHandle = 0x00FFC000;
constexpr int32_t KhHandleSize = 15;
// How far from the middle a touch still means mono, and stereo across and along the head.
constexpr int32_t KhMonoReach = 5, KhStereoAcross = 64, KhStereoAlong = 71;
// The designed joystick's knob and back glyph radius.
constexpr int32_t KhKnobSize = 35;

// A header holds the parameter in its lowest byte, the module type in the second and the band in
// the third. The band starts at 0 here and is filled in later.
constexpr uint32_t KhHeader(uint8_t Parameter) { return uint32_t{Parameter} | uint32_t{mtAuxSend} << 8; }
// Clears the third byte before setting it, so a header can be moved from band to band: band 3
// becomes 0x00030000 whatever was there before.
constexpr uint32_t KhWithBand(uint32_t Header, uint8_t Band) { return (Header & 0xFF00FFFFu) | uint32_t{Band} << 16; }

// Builds a button that is neither seen nor touched: the empty TouchRect goes with the hidden
// state. It serves as a holder for a parameter value or a picture.
tPXButton32* KhHidden(TForm* Form, const std::string& Name, uint32_t Header) {
    tPXButton32* b = MakeButton(Form, Name, "", 0, 0, KhHandleSize, KhHandleSize, false);
    b->MessageHeader = Header;
    b->ValueAltersText = false;
    b->SetVisible(false);
    b->TouchRect = {};
    return b;
}

} // namespace

TKlangHeadForm::TKlangHeadForm(TComponent* AOwner) : TChannelForm(AOwner) {
    SetName("KlangHeadForm");
    KeepDesignedStyle = true;
    // Cleared before the width is set, so that a minimum width can't keep the form wider than its
    // 336.
    Constraints.MinWidth = 0;
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{TitleLabel1, TitleLabel2, Separator_Bevel, CloseButton})
        if (c) c->SetVisible(false);
    SetColor(clBlack);
    SetClientWidth(DesignedClientWidth);
    SetClientHeight(DesignedClientHeight);

    KlangLargeJoystick = MakeControl<tJoystick32>(this, "KlangLargeJoystick", "", 4, 0, 275, 245);
    KlangLargeJoystick->SetKnobWidth(KhKnobSize);
    KlangLargeJoystick->SetKnobHeight(KhKnobSize);
    KlangLargeJoystick->SetCurveType(cv_Lin);
    KlangLargeJoystick->SetCurveMin(-180);
    KlangLargeJoystick->SetCurveMax(180);
    // Half of what the height leaves after the knob and a margin of 245 / 40 = 6: (245 - 35 - 6) /
    // 2 = 102.
    const int32_t radius = (245 - KhKnobSize - 245 / 40) / 2;
    const TBitmap32 head = KlangHeadPicture(275, 245, radius);
    KlangLargeJoystick->SetBackGlyph(&head);
    KlangLargeJoystick->MessageHeader = KhHeader(KhParAzimuth);
    KlangLargeJoystick->OnTouch = [this](TObject* S) { KlangLargeJoystickTouch(S); };
    KlangLargeJoystick->OnChange = [this](TObject* S) { ControllerChange(S); };

    ElevationSlider = MakeControl<tVSlider32>(this, "ElevationSlider", "", 300, 19, 17, 217);
    ElevationSlider->SetColor(ElevationColour);
    ElevationSlider->SetCurveType(cv_Lin);
    ElevationSlider->SetCurveMin(-90);
    ElevationSlider->SetCurveMax(90);
    ElevationSlider->MessageHeader = KhHeader(KhParElevation);
    ElevationSlider->OnChange = [this](TObject* S) { ControllerChange(S); };

    ModeTallyButton = KhHidden(this, "ModeTallyButton", KhHeader(KhParMode));
    ModeTallyButton->SetCurveMax(4);
    ModeTallyButton->OnValueChange = [this](TObject* S) { ModeTallyButtonValueChange(S); };
    WidthTallySlider = MakeControl<tHSlider32>(this, "WidthTallySlider", "", 0, 0, 60, 10);
    WidthTallySlider->MessageHeader = KhHeader(KhParWidth);
    WidthTallySlider->SetCurveType(cv_Lin);
    WidthTallySlider->SetCurveMin(-180);
    WidthTallySlider->SetCurveMax(180);
    WidthTallySlider->SetVisible(false);
    WidthTallySlider->TouchRect = {};
    WidthTallySlider->OnValueChange = [this](TObject* S) { WidthTallySliderValueChange(S); };
    // Header 0, because the two handles stand for no parameter; they carry the pictures that
    // FormCreate hands to the joystick.
    LeftWidthButton = KhHidden(this, "LeftWidthButton", 0);
    RightWidthButton = KhHidden(this, "RightWidthButton", 0);
    for (auto [b, colour] : {std::pair{LeftWidthButton, KhLeftHandle}, std::pair{RightWidthButton, KhRightHandle}}) {
        b->SetNumGlyphs(1);
        b->SetGlyphShared(false);
        b->SetGlyphs(std::make_shared<TBitmap32>(KlangWidthHandlePicture(KhHandleSize, colour)));
    }
}

// Must run before SetChannel, SetAuxMessageHeaders or a touch, which use the KLANG joystick
// without checking for null.
void TKlangHeadForm::FormCreate(TObject* Sender) {
    TChannelForm::FormCreate(Sender);
    SetClientWidth(DesignedClientWidth);
    SetClientHeight(DesignedClientHeight);
    AllowButtonTouch = true;
    AllowFaderTouch = true;

    // The designed joystick gives way to the KLANG one.
    tJoystick32& designed = *KlangLargeJoystick;
    tKlangJoystick* j = MakeKlangJoystick(*this, designed, "KlangExpandedJoystick");
    j->OnTouch = designed.OnTouch;
    j->TrackLength += 1;
    j->TrackLengthFB += 1;
    j->SetTrackLeft(74);
    j->SetValue(designed.Value());
    j->SetValueFB(designed.ValueFB());
    for (int32_t i = 0; i < 2; ++i) {
        const tPXButton32* handle = i == 0 ? LeftWidthButton : RightWidthButton;
        j->SetWidthBitmap(i, handle->Glyphs().get());
    }
    j->SetOnWidthChange([this](float W) { KlangJoystickWidthChange(W); });
    j->TouchRect = j->BoundsRect();
    j->PositionKnob();
    // The member is cleared before the control is freed, so it doesn't dangle; the local reference
    // still reaches the control for Free.
    KlangLargeJoystick = nullptr;
    designed.Free();
    KlangJoystick = j;

    // The designed bar gives way to the KLANG one.
    tVSlider32& bar = *ElevationSlider;
    auto* e = Make<tKlangElevationSlider>(this);
    e->SetName("KlangElevationSlider");
    e->SetParent(this);
    e->SetBounds(bar.Left(), bar.Top(), bar.Width(), bar.Height());
    e->SetColor(bar.Color());
    e->SetCurveType(bar.CurveType());
    e->SetCurveMin(bar.CurveMin());
    e->SetCurveMax(bar.CurveMax());
    e->MessageHeader = bar.MessageHeader;
    e->OnChange = bar.OnChange;
    e->SetBorderSize(1);
    e->SetBorderColour1(bar.Color());
    e->SetBorderColour2(bar.Color());
    e->SetTrackLength(e->Height() - 1);
    e->SetValue(bar.Value());
    e->TouchRect = e->BoundsRect();
    ElevationSlider = nullptr;
    bar.Free();
    KlangElevationSlider = e;
}

void TKlangHeadForm::FormClose(TObject* Sender, TCloseAction& Action) {
    TChannelForm::FormClose(Sender, Action);
}

// With no send, just the pointer is cleared: headers, channel and visibility stay as they were.
void TKlangHeadForm::SetAuxSend(tAuxSendModule* Module) {
    AuxSendModule = Module;
    if (!Module) return;
    SetAuxMessageHeaders();
    SetChannel(Module->Channel());
    Show();
}

void TKlangHeadForm::SetAuxMessageHeaders() {
    if (!AuxSendModule) return;
    const uint8_t b = AuxSendModule->ID.Band;
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{KlangJoystick, KlangElevationSlider, WidthTallySlider,
                                                               ModeTallyButton})
        c->MessageHeader = KhWithBand(c->MessageHeader, b);
}

void TKlangHeadForm::SetChannel(tChannel* aChannel) {
    TChannelForm::SetChannel(aChannel);
    // No channel counts as a source that isn't stereo.
    KlangJoystick->SetStereoSource(Channel && Channel->DataRec.StereoMode == 2);
}

// ---- Touch ----

void TKlangHeadForm::KlangLargeJoystickTouch(TObject*) {
    TouchChangesMode(KlangJoystick->LastMousePos.X, KlangJoystick->LastMousePos.Y);
}

// Works in two steps: the distance from the centre gives a mode, and if that differs from the
// current one, both mode and position are set and reported. Within the same mode the touch is just
// offered to the width handles.
void TKlangHeadForm::TouchChangesMode(int32_t X, int32_t Y) {
    tKlangJoystick& j = *KlangJoystick;
    const int32_t w = j.Width(), h = j.Height();
    const int32_t dx = std::abs(X - w / 2), dy = std::abs(Y - h / 2);
    const int32_t tally = ModeTallyButton->Value();
    // A stereo source whose knob lies around the middle covers the mono spot. A touch there then
    // stays in stereo instead of switching to mono.
    const bool middleSource = j.Mode() == KlangModeStereo && std::abs(j.Value() - 127) <= j.KnobWidth();
    int32_t mode = KlangModeStereo;
    // At 275 by 245 the centre is (137, 122): a touch at (142, 127) gives mono, (143, 127) stereo
    // and (202, 122) 3D, being 65 across. The max keeps a mode above KlangMode3D when one is
    // already chosen, so an outer touch doesn't lower it.
    if (dx <= KhMonoReach && dy <= KhMonoReach && !middleSource) mode = KlangModeMono;
    else if (dx > KhStereoAcross || dy > KhStereoAlong) mode = std::max(tally, KlangMode3D);
    if (mode == tally) {
        j.CheckWidthHandles(X, Y);
        return;
    }
    // A finger that changes the mode places the source: a handle held by an earlier finger
    // must not take this one's drag.
    j.ControllingWidth = 0;
    ModeTallyButton->SetValue(mode);
    ControllerChange(ModeTallyButton);
    j.SetKlangMode(mode);
    // Mono keeps this middle value wherever the finger landed.
    int32_t v = 127;
    // Maps the track between its two margins to 0 to 255. With a width of 275 and a margin of 74
    // the track is 127 long: X = 74 gives 0, X = 137 gives 63 * 256 / 127 = 126, and X = 201 gives
    // 256, which the clamp brings down to 255.
    if (mode == KlangModeStereo) v = std::clamp(((X - j.TrackLeft()) * 256) / (w - 2 * j.TrackLeft()), 0, 255);
    else if (mode >= KlangMode3D) v = j.ValueAtPoint(X - w / 2, Y - h / 2);
    j.SetValue(v);
    ControllerChange(&j);
}

// Returns early while FormCreate hasn't yet installed the KLANG controls.
void TKlangHeadForm::ModeTallyButtonValueChange(TObject*) {
    if (!KlangJoystick) return;
    const int32_t mode = ModeTallyButton->Value();
    KlangJoystick->SetKlangMode(mode);
    // The elevation bar is coloured from 3D upwards and grey in the modes below.
    const TColor colour = mode >= KlangMode3D ? ElevationColour : ElevationOffColour;
    KlangElevationSlider->SetColor(colour);
    KlangElevationSlider->SetBorderColour1(colour);
    KlangElevationSlider->SetBorderColour2(colour);
    KlangElevationSlider->Invalidate();
}

// Parameter to picture: passes on the curve value, in the slider's range of -180 to 180, rather
// than its raw position.
void TKlangHeadForm::WidthTallySliderValueChange(TObject*) {
    if (!KlangJoystick) return;
    KlangJoystick->SetStereoWidth(WidthTallySlider->CurveValue());
}

// Picture to parameter: a dragged handle goes through the hidden slider, whose header tells
// ControllerChange which parameter and band changed.
void TKlangHeadForm::KlangJoystickWidthChange(float Value) {
    WidthTallySlider->SetCurveValue(Value);
    ControllerChange(WidthTallySlider);
}

} // namespace zx
