/*
 * Adds a second row of controls under the inherited AFM panel and keeps the right object's knobs,
 * the position control and the controllers in step. A turn of the right pan or distance knob
 * passes RightKnobChange on its way to the controller, while a drag on the position control passes
 * StereoJoystickChange. The link controller, reached through StereoLinkTallyButton, decides
 * whether the right position or the spread is shown and put on the surface. FormCreate has to run
 * before the position control is used; methods that may run sooner test AFMJoystick for null.
 */
#include "external/forms/ChannelExternalAFMstereo.h"

#include <algorithm>
#include <initializer_list>

#include "external/AFMObjects.h"
#include "external/forms/AFMExternalFram.h"
#include "foundation/Controller.h"
#include "surfaces/SurfaceSections.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "ui/FormControls.h"
#include "ui/Sliders32.h"

namespace zx {

namespace {

tRotary32* ASKnob(TChannelExternalAFMstereoForm* Form, const char* Name, int32_t Left, int32_t Top, uint8_t Parameter) {
    auto* k = MakeControl<tRotary32>(Form, Name, "", Left, Top, 34, 34);
    k->MessageHeader = ExternalHeader(Parameter);
    k->SetCurveMin(0);
    k->SetCurveMax(1);
    k->SetCurveType(cv_Lin);
    k->SetKnobWidth(22);
    k->SetKnobHeight(22);
    k->SetGradColour(0x00C17100);
    k->SetCurvedTrack(true);
    k->SetColor(clNone);
    k->TouchRect = k->BoundsRect();
    return k;
}

tPXButton32* ASKey(TForm* Form, const char* Name, const char* Caption, int32_t Left, int32_t Top, int32_t Width,
                   bool Latching) {
    tPXButton32* b = MakeButton(Form, Name, Caption, Left, Top, Width, 18, Latching);
    b->SetColor(0x00404040);
    b->SetActiveColour(0x0000C0FF);
    b->SetCurveMax(1);
    b->ValueAltersText = false;
    b->SetAlignment(taCenter);
    b->Font().SetColor(clWhite);
    b->Font().SetSize(7);
    b->TouchRect = b->BoundsRect();
    return b;
}

tPXLabel32* ASReadout(TForm* Form, const char* Name, int32_t Left, int32_t Top, uint8_t Parameter) {
    auto* l = MakeControl<tPXLabel32>(Form, Name, "", Left, Top, 50, 14);
    l->SetColor(0x00202020);
    l->Font().SetColor(clWhite);
    l->Font().SetSize(7);
    l->SetAlignment(taCenter);
    l->MessageHeader = ExternalHeader(Parameter);
    l->TouchRect = {};
    return l;
}

} // namespace

TChannelExternalAFMstereoForm::TChannelExternalAFMstereoForm(TComponent* AOwner) : TChannelExternalAFMForm(AOwner) {
    SetName("ChannelExternalAFMstereoForm");
    SetClientHeight(DesignedClientHeight + 70);
    BorderBevel->SetHeight(DesignedClientHeight + 70);
    // Knobs stand 66 apart from 136 on, and each readout starts 8 to the left of its knob so that
    // their middles meet: 136 + 34 / 2 and 128 + 50 / 2 are both 153.
    const int32_t row2 = DesignedClientHeight + 4;
    PanRKnob = ASKnob(this, "PanRKnob", 136, row2, afm::RightPanX);
    DistanceRKnob = ASKnob(this, "DistanceRKnob", 202, row2, afm::RightDistanceY);
    SpreadRKnob = ASKnob(this, "SpreadRKnob", 268, row2, afm::Spread);
    ElevationRKnob = ASKnob(this, "ElevationRKnob", 334, row2, afm::RightLayerLevel);
    SubLevelRKnob = ASKnob(this, "SubLevelRKnob", 400, row2, afm::RightReverbLevel);
    PanSpreadKnob = ASKnob(this, "PanSpreadKnob", 466, row2, 30);
    PanSpreadKnob->SetRelative(true);
    PanRReadout = ASReadout(this, "PanRReadout", 128, row2 + 38, afm::RightPanX);
    DistanceRReadout = ASReadout(this, "DistanceRReadout", 194, row2 + 38, afm::RightDistanceY);
    WidthRReadout = ASReadout(this, "WidthRReadout", 260, row2 + 38, afm::Spread);
    for (tPXLabel32* r : {PanRReadout, DistanceRReadout, WidthRReadout})
        r->OnValueChange = [this](TObject* S) { ReadoutValueChange(S); };
    CenterX2 = ASKey(this, "CenterX2", "Center", 128, row2 + 54, 50, false);
    CenterY2 = ASKey(this, "CenterY2", "Center", 194, row2 + 54, 50, false);
    ResetSpreadButton = ASKey(this, "ResetSpreadButton", "", 260, row2 + 54, 50, false);
    SpreadLabel = MakeControl<tPXLabel32>(this, "SpreadLabel", "Spread", 262, row2 - 12, 46, 12);
    SpreadResetLabel = MakeControl<tPXLabel32>(this, "SpreadResetLabel", "Reset", 262, row2 + 56, 46, 12);
    // SpreadResetLabel lies over ResetSpreadButton, which has no caption of its own, so the empty
    // TouchRect is needed for touches to reach the key.
    for (tPXLabel32* l : {SpreadLabel, SpreadResetLabel}) {
        l->SetColor(clNone);
        l->Font().SetColor(clSilver);
        l->Font().SetSize(7);
        l->TouchRect = {};
    }
    StereoLinkButton = ASKey(this, "StereoLinkButton", "Link", 20, row2 + 20, 60, true);
    // The user presses StereoLinkButton, but the link parameter sits on this untouchable tally:
    // the key writes to the tally's controller, and the tally's OnValueChange sets the key.
    StereoLinkTallyButton = ASKey(this, "StereoLinkTallyButton", "", 84, row2 + 20, 10, false);
    StereoLinkTallyButton->MessageHeader = ExternalHeader(afm::StereoLink);
    StereoLinkTallyButton->TouchRect = {};
    LeftKnob13Button = MakeButton(this, "LeftKnob13Button", "", 0, 0, 13, 13, false);
    RightKnob13Button = MakeButton(this, "RightKnob13Button", "", 16, 0, 13, 13, false);
    for (tPXButton32* b : {LeftKnob13Button, RightKnob13Button}) {
        b->SetVisible(false);
        b->TouchRect = {};
    }
    // Pan and distance go through RightKnobChange, which can refuse a turn while linked; the other
    // knobs of the row send straight through ControllerChange.
    for (tRotary32* k : {PanRKnob, DistanceRKnob}) {
        k->OnChange = [this](TObject* S) { RightKnobChange(S); };
        k->OnValueChange = [this](TObject*) { RightKnobsToPosition(); };
    }
    for (tRotary32* k : {SpreadRKnob, ElevationRKnob, SubLevelRKnob, PanSpreadKnob})
        k->OnChange = [this](TObject* S) { ControllerChange(S); };
    SubLevelRKnob->OnValueChange = [this](TObject*) {
        if (AFMJoystick) AFMJoystick->SetRightSubLevel(SubLevelRKnob->Value());
    };
    StereoLinkButton->OnChange = [this](TObject* S) { StereoLinkButtonChange(S); };
    StereoLinkTallyButton->OnValueChange = [this](TObject* S) { StereoLinkValueChange(S); };
    CenterX2->OnChange = [this](TObject* S) { CenterX2Change(S); };
    CenterY2->OnChange = [this](TObject* S) { CenterY2Change(S); };
    ResetSpreadButton->OnChange = [this](TObject* S) { ResetSpreadButtonChange(S); };
}

// The base call comes first because AFMJoystick is used right after it. Replacing OnChange loses
// nothing, as StereoJoystickChange calls the base handler itself. The right knob is placed last,
// once the position control is stereo.
void TChannelExternalAFMstereoForm::FormCreate(TObject* Sender) {
    TChannelExternalAFMForm::FormCreate(Sender);
    SetClientHeight(DesignedClientHeight + 70);
    AFMJoystick->SetIsStereo(true);
    AFMJoystick->KnobBitmaps[0] = LeftKnob13Button->Glyphs();
    AFMJoystick->KnobBitmaps[1] = RightKnob13Button->Glyphs();
    AFMJoystick->OnChange = [this](TObject* S) { StereoJoystickChange(S); };
    RightKnobsToPosition();
}

// Splits the space below the header in two: with the header ending at 30 and a client height of
// 330, the limit is 30 + 150 = 180, and a touch at 180 or lower down picks the second row.
void TChannelExternalAFMstereoForm::TouchedBelowHeader(int32_t Y) {
    const int32_t top = AFMHeaderBevel->Top() + AFMHeaderBevel->Height();
    RowAssigned = Y >= top + (ClientHeight() - top) / 2;
}

// A null channel stops after the base call. Otherwise the link handler is called outright, so
// visibility and surface assignment fit the new channel even when the tally reported no change.
void TChannelExternalAFMstereoForm::SetChannel(tChannel* aChannel) {
    TChannelExternalAFMForm::SetChannel(aChannel);
    if (!aChannel) return;
    RightKnobsToPosition();
    StereoLinkValueChange(StereoLinkTallyButton);
}

// The same two knob values mean another point once the kind of coordinates changes, so the right
// knob is placed again. Values above 1 leave it where it is.
void TChannelExternalAFMstereoForm::XYDAValueUpdate(uint8_t XYDAValue) {
    TChannelExternalAFMForm::XYDAValueUpdate(XYDAValue);
    // The right object converts with the left: no value changes.
    if (XYDAValue <= 1) RightKnobsToPosition();
}

// A tally without a controller counts as not linked. Output values 1 and 2 both count as linked,
// though RightKnobChange treats 2 more strictly.
bool TChannelExternalAFMstereoForm::Linked() const {
    const tController* link = StereoLinkTallyButton->TagController;
    return link && link->OutputValue >= 1;
}

// With distance and azimuth, PanRKnob holds the distance and DistanceRKnob the azimuth; half the
// pan value is the radius, so 200 gives 100, and the radius is capped at 128. With X and Y the
// distance is turned over, so a knob value of 55 lands at 200.
void TChannelExternalAFMstereoForm::RightKnobsToPosition() {
    if (!AFMJoystick) return;
    if (AFMDistanceAzimuth()) {
        const tAFMPoint p = AFMPointFromRadius(std::min(PanRKnob->Value() / 2.0, 128.0), DistanceRKnob->Value());
        AFMJoystick->MoveRightKnob(p.X, p.Y);
    } else {
        AFMJoystick->MoveRightKnob(PanRKnob->Value(), 255 - DistanceRKnob->Value());
    }
}

void TChannelExternalAFMstereoForm::RightKnobChange(TObject* Sender) {
    auto* knob = dynamic_cast<tRotary32*>(Sender);
    if (!knob) return;
    // Only link value 2 refuses the turn. At 1 Linked() is also true, yet the value is still sent.
    const tController* link = StereoLinkTallyButton->TagController;
    // Linked on all: the right object follows the left; the knob shows its controller again.
    if (link && link->OutputValue == 2) {
        if (knob->TagController) knob->SetCurveValue(knob->TagController->OutputValue);
        return;
    }
    RightKnobsToPosition();
    ControllerChange(Sender);
}

// The base handler runs first and deals with the left object. With distance and azimuth the left
// values are then worked out and sent again, so the ones from here come last. The right object is
// sent only while the position control has it enabled, which StereoLinkValueChange turns off when
// linked.
void TChannelExternalAFMstereoForm::StereoJoystickChange(TObject* Sender) {
    AFMSmlJoystickChange(Sender);
    tAFMJoystick& j = *AFMJoystick;
    tController* x = PanKnob->TagController;
    tController* y = DistanceKnob->TagController;
    tController* rx = PanRKnob->TagController;
    tController* ry = DistanceRKnob->TagController;
    const bool right = j.IsStereo() && j.RightEnabled();
    if (AFMDistanceAzimuth()) {
        // The second pass takes the larger offsets, without the outside state.
        const tAFMPolarValue left = AFMPolarFromPoint(j.Value(), j.ValueFB(), 0.1);
        if (x) UpdateController(*x, std::min(left.DistanceControl, 1.0f));
        if (y) UpdateController(*y, left.AzimuthControl);
        if (!right) return;
        const tAFMPolarValue r = AFMPolarFromPoint(j.RightPan(), j.RightDistance(), 0.1);
        if (rx) UpdateController(*rx, std::min(r.DistanceControl, 1.0f));
        if (ry) UpdateController(*ry, r.AzimuthControl);
        return;
    }
    if (!right) return;
    if (rx) UpdateController(*rx, PanRKnob->FindCurveValue(j.RightPan()));
    if (ry) UpdateController(*ry, DistanceRKnob->FindCurveValue(255 - j.RightDistance()));
}

void TChannelExternalAFMstereoForm::StereoLinkButtonChange(TObject*) {
    if (tController* link = StereoLinkTallyButton->TagController)
        UpdateController(*link, static_cast<float>(StereoLinkButton->Value() != 0 ? 1 : 0));
}

// Reads the controller through Linked(), not the sender, so SetChannel can call it directly. The
// surface is assigned last, as the choice of knobs there depends on the same link state.
void TChannelExternalAFMstereoForm::StereoLinkValueChange(TObject*) {
    const bool linked = Linked();
    StereoLinkButton->SetValue(linked ? 1 : 0);
    if (AFMJoystick) AFMJoystick->SetRightEnabled(!linked);
    ShowLinked(linked);
    if (nWS >= 1 && nWS < ChannelFormScreens) AssignModuleControllers(nWS);
}

void TChannelExternalAFMstereoForm::ShowLinked(bool IsLinked) {
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{PanRKnob, DistanceRKnob, PanRReadout, DistanceRReadout,
                                                                CenterX2, CenterY2})
        c->SetVisible(!IsLinked);
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{SpreadRKnob, WidthRReadout, SpreadLabel,
                                                                SpreadResetLabel, ResetSpreadButton})
        c->SetVisible(IsLinked);
}

// The centre is 0 with distance and azimuth, where the knob holds the radius, and 128 with X.
// RightKnobChange is called by hand to send the value as a turn would, and so still obeys the
// link. Setting the key to 0 releases it.
void TChannelExternalAFMstereoForm::CenterX2Change(TObject* Sender) {
    PanRKnob->SetValue(AFMDistanceAzimuth() ? 0 : 128);
    RightKnobChange(PanRKnob);
    if (auto* b = dynamic_cast<tPXButton32*>(Sender)) b->SetValue(0);
}

void TChannelExternalAFMstereoForm::CenterY2Change(TObject* Sender) {
    // 127 turned over is 255 - 127 = 128, the same middle that CenterX2Change uses for X.
    DistanceRKnob->SetValue(127);
    RightKnobChange(DistanceRKnob);
    if (auto* b = dynamic_cast<tPXButton32*>(Sender)) b->SetValue(0);
}

void TChannelExternalAFMstereoForm::ResetSpreadButtonChange(TObject* Sender) {
    SpreadRKnob->SetValue(128);
    ControllerChange(SpreadRKnob);
    if (auto* b = dynamic_cast<tPXButton32*>(Sender)) b->SetValue(0);
}

void TChannelExternalAFMstereoForm::UnassignModuleControllers(int32_t Surface) {
    TChannelExternalAFMForm::UnassignModuleControllers(Surface);
    if (UsesTouchTurn) return;
    tSurface* surface = GlobalSurface();
    tChannelSection* section = surface ? surface->GetChannelSection(Surface) : nullptr;
    if (!section) return;
    // Row 2 from strip 6, as no touch-and-turn unit holds it.
    for (int32_t strip = 6; strip <= LastStrip; ++strip) {
        tSurfaceAssigner::UnassignSwitch(section->GetChannelSwitch(2, strip));
        tSurfaceAssigner::AssignRotary(section->GetChannelRotary(2, strip), nullptr);
    }
}

// Strips 8 to 12 are emptied before the link state fills some of them. Otherwise linking would
// leave the hidden right knobs on strips 8 and 9, and unlinking would leave the spread on 10.
// Strip 7 keeps the link key in both states.
void TChannelExternalAFMstereoForm::AssignModuleControllers(int32_t Surface) {
    TChannelExternalAFMForm::AssignModuleControllers(Surface);
    if (UsesTouchTurn) return;
    tSurface* surface = GlobalSurface();
    tChannelSection* section = surface ? surface->GetChannelSection(Surface) : nullptr;
    if (!section) return;
    constexpr int32_t Row2 = 2;
    tSurfaceAssigner::AssignSwitch(section->GetChannelSwitch(Row2, 7), StereoLinkButton);
    for (int32_t strip = 8; strip <= 12; ++strip) {
        tSurfaceAssigner::AssignRotary(section->GetChannelRotary(Row2, strip), nullptr);
        tSurfaceAssigner::UnassignSwitch(section->GetChannelSwitch(Row2, strip));
    }
    if (Linked()) {
        tSurfaceAssigner::AssignRotary(section->GetChannelRotary(Row2, 10), SpreadRKnob);
        tSurfaceAssigner::AssignSwitch(section->GetChannelSwitch(Row2, 10), ResetSpreadButton);
    } else {
        tSurfaceAssigner::AssignRotary(section->GetChannelRotary(Row2, 8), PanRKnob);
        tSurfaceAssigner::AssignSwitch(section->GetChannelSwitch(Row2, 8), CenterX2);
        tSurfaceAssigner::AssignRotary(section->GetChannelRotary(Row2, 9), DistanceRKnob);
        tSurfaceAssigner::AssignSwitch(section->GetChannelSwitch(Row2, 9), CenterY2);
    }
}

} // namespace zx
