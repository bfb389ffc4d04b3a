/*
 * Builds and runs the expanded AFM view of a channel. A drag on the large joystick reaches
 * AFMLargeJoystickChange, which writes the bound controllers; in the other direction the hidden
 * sliders' value handlers move the knobs. A pair of sliders means pan and distance in one notation
 * and distance and azimuth in the other, so the conversions ask AFMDistanceAzimuth() first.
 * FormCreate has to follow the constructor before the knobs can work, since it puts the two-knob
 * joystick in place. Mapping space, object number and reset go through the channel's external
 * module.
 */
#include "external/forms/AFMExpanded.h"

#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>

#include "external/AFMObjects.h"
#include "external/ExternalModules.h"
#include "external/forms/AFMExternalFram.h"
#include "external/forms/AFMObjectNumberForm.h"
#include "external/forms/ExternalObjectControls.h"
#include "foundation/Channel.h"
#include "foundation/Controller.h"
#include "ui/ConfirmForms.h"
#include "ui/FormControls.h"
#include "ui/Sliders32.h"

namespace zx {

namespace {

constexpr TColor AXFormColour = 0x00333333, AXKeyColour = 0x00202020, AXShownColour = 0x00C55031;   // RGB (49, 80, 197)
constexpr TColor AXMarkColour = 0x00C17100;   // RGB (0, 113, 193)

// Sets a straight curve from 0 to 1, the range of the controllers. The touch area is a copy of the
// bounds, so code that resizes the control later has to copy it again, as SetStereoMode does.
template <class T> T* AXSlider(TForm* Form, const char* Name, int32_t L, int32_t T0, int32_t W, int32_t H, uint8_t Parameter) {
    auto* s = MakeControl<T>(Form, Name, "", L, T0, W, H);
    s->MessageHeader = ExternalHeader(Parameter);
    s->SetCurveMin(0);
    s->SetCurveMax(1);
    s->SetCurveType(cv_Lin);
    s->TouchRect = s->BoundsRect();
    return s;
}

tPXButton32* AXKey(TForm* Form, const char* Name, const char* Caption, int32_t L, int32_t T0, int32_t W, bool Latching) {
    tPXButton32* b = MakeButton(Form, Name, Caption, L, T0, W, 30, Latching);
    b->SetColor(AXKeyColour);
    b->SetActiveColour(AXShownColour);
    b->ValueAltersText = false;
    b->SetAlignment(taCenter);
    b->Font().SetColor(clWhite);
    b->TouchRect = b->BoundsRect();
    return b;
}

// Gives null without a channel and also when the module found is of another class, since
// dynamic_cast rejects it. Callers test the result before use.
tExternalModule* AXExtModule(const tChannel* Channel) {
    return Channel ? dynamic_cast<tExternalModule*>(Channel->FindFirstModule(19)) : nullptr;
}

} // namespace

// The joystick made here only lends its place, colours and position to the two-knob one made in
// FormCreate. Until then AFMJoystick is null, which is why the knob and reverb handlers test it.
TAFMExpandedForm::TAFMExpandedForm(TComponent* AOwner) : TChannelForm(AOwner) {
    SetName("AFMExpandedForm");
    KeepDesignedStyle = true;
    Constraints.MinWidth = 0;
    SetColor(AXFormColour);
    SetClientWidth(DesignedClientWidth);
    SetClientHeight(DesignedClientHeight);
    AFMLargeJoystick = AXSlider<tJoystick32>(this, "AFMLargeJoystick", 10, 40, 300, 300, 0);
    AFMLargeJoystick->MessageHeader = 0;
    AFMLargeJoystick->SetKnobWidth(37);
    AFMLargeJoystick->SetKnobHeight(37);
    AFMLargeJoystick->SetColor(0x221C18);
    AFMLargeJoystick->TrackColour = 0x584838;
    AFMLargeJoystick->SetPosition(127, 127);
    WidthSlider = AXSlider<tHSlider32>(this, "WidthSlider", 10, 348, 300, 23, afm::Width);
    WidthSlider->SetColor(0x9A6A2A);
    ElevationSlider = AXSlider<tVSlider32>(this, "ElevationSlider", 318, 40, 23, 300, afm::LayerLevel);
    ElevationSlider->SetColor(0x7A5A2A);
    RightElevationSlider = AXSlider<tVSlider32>(this, "RightElevationSlider", 330, 40, 11, 300, afm::RightLayerLevel);
    RightElevationSlider->SetVisible(false);
    struct tHidden {
        tVSlider32* TAFMExpandedForm::*Slider;
        const char* Name;
        uint8_t Parameter;
    };
    // The row starts at 600, past the 520 wide client area, and moves on by 10 for sliders 8 wide,
    // so the last one ends at 698. They hold values for the handlers and are not meant to be
    // touched.
    int32_t left = 600;
    for (const tHidden& h : {tHidden{&TAFMExpandedForm::ExtJoystickSlider, "ExtJoystickSlider", afm::PanX},
                             tHidden{&TAFMExpandedForm::ExtJoystickFBSlider, "ExtJoystickFBSlider", afm::DistanceY},
                             tHidden{&TAFMExpandedForm::SubLevelSlider, "SubLevelSlider", afm::ReverbLevel},
                             tHidden{&TAFMExpandedForm::RightPanSlider, "RightPanSlider", afm::RightPanX},
                             tHidden{&TAFMExpandedForm::RightDistanceSlider, "RightDistanceSlider", afm::RightDistanceY},
                             tHidden{&TAFMExpandedForm::RightSubLevelSlider, "RightSubLevelSlider", afm::RightReverbLevel},
                             tHidden{&TAFMExpandedForm::SpaceCtrl, "SpaceCtrl", afm::Mapping},
                             tHidden{&TAFMExpandedForm::MappingStereo, "MappingStereo", afm::PrevObjectNumber},
                             tHidden{&TAFMExpandedForm::CalculationRadSlider, "CalculationRadSlider", 0},
                             tHidden{&TAFMExpandedForm::CalculationAngSlider, "CalculationAngSlider", 0}}) {
        tVSlider32* s = AXSlider<tVSlider32>(this, h.Name, left, 40, 8, 100, h.Parameter);
        // Parameter 0 marks a plain working value, so the header AXSlider derived from it is taken
        // away.
        if (h.Parameter == 0) s->MessageHeader = 0;
        s->SetVisible(false);
        s->TouchRect = {};
        this->*h.Slider = s;
        left += 10;
    }
    PreviousObjectNo = MakeControl<tPXLabel32>(this, "PreviousObjectNo", "", 360, 20, 150, 16);
    PreviousObjectNo->SetVisible(false);
    PreviousObjectNo->TouchRect = {};
    ObjectNumberButton = AXKey(this, "ObjectNumberButton", "NONE", 360, 40, 150, false);
    ObjectNumberButton->MessageHeader = ExternalHeader(afm::ObjectNumber);
    MappingButton = AXKey(this, "MappingButton", "DEF", 360, 78, 150, false);
    const char* areas[] = {"Default", "Space 1", "Space 2", "Space 3", "Space 4"};
    // HelpContext and the array index both hold the area number, which AreaButtonChange and
    // MappingButtonValueChange rely on. The tops run 114, 148, 182, 216 and 250, so the last key
    // ends at 280, above the link key at 286.
    for (int32_t i = 0; i < 5; ++i) {
        tPXButton32* b = AXKey(this, ("SelectButton" + std::to_string(i + 1)).c_str(), areas[i], 360, 114 + i * 34, 150, true);
        b->HelpContext = i;
        b->SetVisible(false);
        b->OnChange = [this](TObject* S) { AreaButtonChange(S); };
        AreaButtons[static_cast<size_t>(i)] = b;
    }
    StereoLinkButton = AXKey(this, "StereoLinkButton", "LINK", 360, 286, 150, true);
    StereoLinkButton->MessageHeader = ExternalHeader(afm::StereoLink);
    AbsButton = AXKey(this, "AbsButton", "ABS", 360, 322, 72, false);
    RelButton = AXKey(this, "RelButton", "REL", 438, 322, 72, false);
    DefaultButton = AXKey(this, "DefaultButton", "DEFAULT", 360, 358, 72, false);

    ObjectNumberButton->OnChange = [this](TObject* S) { ObjectNumberButtonChange(S); };
    ObjectNumberButton->OnValueChange = [this](TObject* S) { ObjectNumberButtonValueChange(S); };
    MappingButton->OnChange = [this](TObject* S) { MappingButtonChange(S); };
    // The mapping controller is bound to the hidden slider, so its changes, not presses of
    // MappingButton, refresh the key's caption.
    SpaceCtrl->OnValueChange = [this](TObject* S) { MappingButtonValueChange(S); };
    ExtJoystickSlider->OnValueChange = [this](TObject* S) { ExtJoystickSliderValueChange(S); };
    ExtJoystickFBSlider->OnValueChange = [this](TObject* S) { ExtJoystickFBSliderValueChange(S); };
    for (tVSlider32* s : {RightPanSlider, RightDistanceSlider})
        s->OnValueChange = [this](TObject* S) { RightSliderValueChange(S); };
    SubLevelSlider->OnValueChange = [this](TObject*) {
        if (AFMJoystick) AFMJoystick->SetLeftSubLevel(SubLevelSlider->Value());
    };
    RightSubLevelSlider->OnValueChange = [this](TObject*) {
        if (AFMJoystick) AFMJoystick->SetRightSubLevel(RightSubLevelSlider->Value());
    };
    StereoLinkButton->OnChange = [this](TObject* S) { ControllerChange(S); };
    for (tPXButton32* b : {AbsButton, RelButton}) b->OnChange = [this](TObject* S) { AbsRelButtonChange(S); };
    DefaultButton->OnChange = [this](TObject* S) { DefaultButtonChange(S); };
    SetTitle("AFM Object");
    CloseButton->SetCaption("CLOSE");
    CloseButton->SetAlignment(taCenter);
    CloseButton->Font().SetColor(clWhite);
    CloseButton->OnChange = [this](TObject* S) { CloseButtonChange(S); };
}

TAFMExpandedForm::~TAFMExpandedForm() = default;

// Swaps the designed joystick and width slider for the AFM versions. The base runs first, so the
// size and close key bounds set here have the last word.
void TAFMExpandedForm::FormCreate(TObject* Sender) {
    TChannelForm::FormCreate(Sender);
    SetClientWidth(DesignedClientWidth);
    SetClientHeight(DesignedClientHeight);
    CloseButton->SetGlyphs(nullptr);
    CloseButton->SetBounds(438, 358, 72, 30);
    AllowButtonTouch = true;
    AllowFaderTouch = true;
    auto* j = Make<tAFMJoystick>(this);
    // d refers to the designed joystick, so every read of it has to come before the Free below.
    const tJoystick32& d = *AFMLargeJoystick;
    j->SetName("AFMExpandedJoystick");
    j->AutoSize = false;
    j->SetParent(this);
    j->SetBounds(d.Left(), d.Top(), d.Width(), d.Height());
    j->TouchRect = j->BoundsRect();
    j->SetKnobWidth(d.KnobWidth());
    j->SetKnobHeight(d.KnobHeight());
    j->SetColor(d.Color());
    j->TrackColour = d.TrackColour;
    j->SetBorderSize(0);
    j->BuildSubLevelArc(1.5f);
    j->TrackLength += 1;
    j->TrackLengthFB += 1;
    j->Mark1Pos = 16;
    j->Mark2Pos = 21;
    j->MarkColour = AXMarkColour;
    j->FlashColour = clWhite;
    j->SetPosition(d.Value(), d.ValueFB());
    j->SetAbsolutePosition(AFMShared().AbsoluteDragging);
    const TBitmap32 back = AFMBackground(d.Width(), d.Height(), AFMDistanceAzimuth());
    j->SetBackGlyph(&back);
    j->OnChange = [this](TObject* S) { AFMLargeJoystickChange(S); };
    AFMLargeJoystick->Free();
    AFMLargeJoystick = nullptr;
    AFMJoystick = j;

    auto bar = [this](const tHSlider32& From, const char* Name, const char* Text, int32_t Down, int32_t Height) {
        auto* s = Make<tWidthSlider>(this);
        s->SetName(Name);
        s->CopyProperties(From, &AbsButton->Font());
        s->SetBounds(From.Left(), From.Top() + Down, From.Width(), Height);
        s->TouchRect = s->BoundsRect();
        s->TrackLength = s->Width() - 1;
        s->SetCaption(Text);
        return s;
    };
    tWidthSlider* width = bar(*WidthSlider, "AFMExpandedWidthSlider", "WIDTH", 0, WidthSlider->Height());
    // The designed slider is the source of the copy, so it can go only after bar has read it.
    WidthSlider->Free();
    WidthSlider = width;
    // In stereo the upper bar covers rows 348 to 358 and this one starts at 360, which leaves one
    // row between them.
    RightWidthSlider = bar(*width, "AFMExpandedRightWidthSlider", "SPREAD", 12, 11);
    RightWidthSlider->SetColor(0x2A7A5A);
    RightWidthSlider->MessageHeader = width->MessageHeader + 10;
    RightWidthSlider->SetVisible(false);
    for (tVSlider32* e : {ElevationSlider, RightElevationSlider}) {
        e->TrackLength = e->Height();
        e->SetBorderColour1(e->Color());
        e->SetBorderColour2(e->Color());
    }
    ShowAbsRel();
}

// Without a channel, or before FormCreate has run, only the base call takes effect. Otherwise
// knobs and captions are brought up to date here.
void TAFMExpandedForm::SetChannel(tChannel* aChannel) {
    TChannelForm::SetChannel(aChannel);
    if (!aChannel || !AFMJoystick) return;
    const bool stereo = aChannel->DataRec.StereoMode > 1;
    if (stereo != AFMJoystick->IsStereo()) SetStereoMode(stereo);
    LeftKnobFromSliders();
    RightKnobFromSliders();
    ObjectNumberButtonValueChange(ObjectNumberButton);
    MappingButtonValueChange(SpaceCtrl);
    // The picker was given the old channel when it opened, so it is closed and built again for the
    // new one.
    if (ObjectNumberForm) {
        HideObjectNumberForm();
        DisplayObjectNumberForm();
    }
}

// Needs AFMJoystick, so it may run only after FormCreate. Stereo cuts the width bar from 23 to 11
// to make room for the spread bar. Touch areas are copied again after the resize, or they would
// keep the old extent.
void TAFMExpandedForm::SetStereoMode(bool Stereo) {
    AFMJoystick->SetIsStereo(Stereo);
    WidthSlider->SetHeight(Stereo ? 11 : 23);
    WidthSlider->TouchRect = WidthSlider->BoundsRect();
    WidthSlider->SetCaption(Stereo ? "WIDTH" : "");
    RightWidthSlider->SetVisible(Stereo);
    ElevationSlider->SetWidth(Stereo ? 11 : 23);
    ElevationSlider->TouchRect = ElevationSlider->BoundsRect();
    RightElevationSlider->SetVisible(false);
    Invalidate();
}

// The picker belongs to this form's owner, not to this form, so it has to be closed separately.
void TAFMExpandedForm::FormClose(TObject* Sender, TCloseAction& Action) {
    if (ObjectNumberForm) HideObjectNumberForm();
    TChannelForm::FormClose(Sender, Action);
}

void TAFMExpandedForm::CloseButtonChange(TObject*) {
    if (ObjectNumberForm) HideObjectNumberForm();
    Close();
}

void TAFMExpandedForm::AFMLargeJoystickChange(TObject*) {
    tAFMJoystick& j = *AFMJoystick;
    // A link value of 1 disables the right knob, and its controllers are then not written below.
    if (const tController* link = StereoLinkButton->TagController) j.SetRightEnabled(link->OutputValue < 1);
    auto write = [this](tVSlider32* Slider, float Value) {
        if (Slider->TagController) UpdateController(*Slider->TagController, Value);
    };
    const bool right = j.IsStereo() && j.RightEnabled();
    if (!AFMDistanceAzimuth()) {
        // The flag keeps these SetValue calls from coming back through the value handlers and
        // moving the knob that is being dragged.
        JoystickFBSliderChanging = true;
        ExtJoystickSlider->SetValue(j.Value());
        // The joystick counts rows from the top, while distance grows upwards: row 55 gives 255 -
        // 55 = 200.
        ExtJoystickFBSlider->SetValue(255 - j.ValueFB());
        RightPanSlider->SetValue(j.RightPan());
        RightDistanceSlider->SetValue(255 - j.RightDistance());
        JoystickFBSliderChanging = false;
        write(ExtJoystickSlider, ExtJoystickSlider->FindCurveValue(j.Value()));
        write(ExtJoystickFBSlider, ExtJoystickFBSlider->FindCurveValue(255 - j.ValueFB()));
        if (right) {
            write(RightPanSlider, RightPanSlider->FindCurveValue(j.RightPan()));
            write(RightDistanceSlider, RightDistanceSlider->FindCurveValue(255 - j.RightDistance()));
        }
        return;
    }
    // In this notation the first slider of a pair stands for distance and the second for azimuth,
    // though they were made for pan and distance.
    auto polar = [&](int32_t X, int32_t Y, tVSlider32* Distance, tVSlider32* Azimuth) {
        const tAFMPolarValue p = AFMPolarFromPoint(X, Y);
        tAFMShared& shared = AFMShared();
        // Set before the controllers are written, since a write can come back to
        // LeftKnobFromSliders, which then leaves the knob where the finger put it.
        shared.Outside = p.Distance > 255;
        // A point 300.4 from the centre is kept as 300 here, while the control written below stops
        // at 1.
        if (shared.Outside) shared.OutsideDistance = static_cast<int32_t>(std::lround(p.Distance));
        write(Distance, std::min(p.DistanceControl, 1.0f));
        write(Azimuth, p.AzimuthControl);
    };
    polar(j.Value(), j.ValueFB(), ExtJoystickSlider, ExtJoystickFBSlider);
    if (right) polar(j.RightPan(), j.RightDistance(), RightPanSlider, RightDistanceSlider);
}

// The way back from AFMLargeJoystickChange: it does nothing while that method fills the sliders
// itself.
void TAFMExpandedForm::LeftKnobFromSliders() {
    if (!AFMJoystick || JoystickFBSliderChanging) return;
    if (!AFMDistanceAzimuth()) {
        AFMJoystick->SetPosition(ExtJoystickSlider->Value(), 255 - ExtJoystickFBSlider->Value());
        return;
    }
    // Outside the circle the sliders do not pull the knob back in.
    if (AFMShared().Outside) return;
    const tAFMPoint p = AFMPointFromDistanceAzimuth(ExtJoystickSlider->Value(), ExtJoystickFBSlider->Value());
    AFMJoystick->SetPosition(p.X, p.Y);
}

void TAFMExpandedForm::RightKnobFromSliders() {
    if (!AFMJoystick || JoystickFBSliderChanging) return;
    if (!AFMDistanceAzimuth()) {
        AFMJoystick->MoveRightKnob(RightPanSlider->Value(), 255 - RightDistanceSlider->Value());
        return;
    }
    const tAFMPoint p = AFMPointFromDistanceAzimuth(RightPanSlider->Value(), RightDistanceSlider->Value());
    AFMJoystick->MoveRightKnob(p.X, p.Y);
}

void TAFMExpandedForm::ExtJoystickSliderValueChange(TObject*) {
    if (CalculationRadSlider->Value() < 256) CalculationRadSlider->SetValue(ExtJoystickSlider->Value());
    LeftKnobFromSliders();
}
void TAFMExpandedForm::ExtJoystickFBSliderValueChange(TObject*) {
    CalculationAngSlider->SetValue(ExtJoystickFBSlider->Value());
    LeftKnobFromSliders();
}
void TAFMExpandedForm::RightSliderValueChange(TObject*) { RightKnobFromSliders(); }

void TAFMExpandedForm::ShowAbsRel() {
    const bool absolute = AFMShared().AbsoluteDragging;
    AbsButton->SetValue(absolute ? 1 : 0);
    RelButton->SetValue(absolute ? 0 : 1);
    AbsButton->Font().SetColor(absolute ? clWhite : clGray);
    RelButton->Font().SetColor(absolute ? clGray : clWhite);
    AbsButton->Invalidate();
    RelButton->Invalidate();
}

// Any sender other than AbsButton selects relative dragging. The choice goes to the joystick at
// once and to the shared state, where FormCreate picks it up for views opened later.
void TAFMExpandedForm::AbsRelButtonChange(TObject* Sender) {
    const bool absolute = Sender == AbsButton;
    AFMShared().AbsoluteDragging = absolute;
    if (AFMJoystick) AFMJoystick->SetAbsolutePosition(absolute);
    ShowAbsRel();
}

bool TAFMExpandedForm::AreaListShown() const { return AreaButtons[0]->Visible(); }

void TAFMExpandedForm::ShowAreaList(bool Shown) {
    for (tPXButton32* b : AreaButtons) {
        b->SetVisible(Shown);
        b->BringToFront();
    }
    // Both colours are set alike, because the key's value is an area number and must not alter its
    // look.
    MappingButton->SetColor(Shown ? AXShownColour : AXKeyColour);
    MappingButton->SetActiveColour(Shown ? AXShownColour : AXKeyColour);
    MappingButton->Invalidate();
}

void TAFMExpandedForm::MappingButtonValueChange(TObject*) {
    const tController* c = SpaceCtrl->TagController;
    if (!c) return;
    const int32_t a = AFMMappingArea(c->OutputValue);
    // Areas -1 and 0 read DEF, 3 reads s3, and whatever lies outside -1 to 4 reads EXT.
    MappingButton->SetCaption(a == -1 || a == 0 ? "DEF" : a >= 1 && a <= 4 ? "s" + std::to_string(a) : "EXT");
    if (SelectedAreaButton) SelectedAreaButton->SetValue(0);
    // Area -1 and external areas have no key, so the pointer is null and no key stays lit.
    SelectedAreaButton = a >= 0 && a <= 4 ? AreaButtons[static_cast<size_t>(a)] : nullptr;
    if (SelectedAreaButton) SelectedAreaButton->SetValue(1);
}

void TAFMExpandedForm::MappingButtonChange(TObject*) {
    if (const tController* c = SpaceCtrl->TagController) MappingButton->SetValue(AFMMappingArea(c->OutputValue));
    ShowAreaList(!AreaListShown());
}

void TAFMExpandedForm::AreaButtonChange(TObject* Sender) {
    auto* b = dynamic_cast<tPXButton32*>(Sender);
    if (!b) return;
    // Pressing the area already in use goes back to area 0, the default.
    const int32_t area = b == SelectedAreaButton ? 0 : b->HelpContext;
    // The five areas spread evenly over 0 to 1: area 3 is sent as 3 / 4 = 0.75 and area 4 as 1.
    if (tExternalModule* m = AXExtModule(Channel); m && m->AFMMappingControl)
        m->AFMMappingControl->SetFromSurfaceNow(false, static_cast<float>(area) / 4);
    ShowAreaList(!AreaListShown());
    MappingButton->SetCaption(std::to_string(area));
    if (OwnerMappingAreaReadout) OwnerMappingAreaReadout->SetValue(area);
}

// Works as a toggle and also serves the picker's own close key, so both ways of closing restore
// the key's colour.
void TAFMExpandedForm::ObjectNumberButtonChange(TObject*) {
    if (const tController* c = ObjectNumberButton->TagController)
        ObjectNumberButton->SetValue(static_cast<int32_t>(std::lround(c->OutputValue)));
    if (ObjectNumberForm) HideObjectNumberForm();
    else DisplayObjectNumberForm();
}

void TAFMExpandedForm::DisplayObjectNumberForm() {
    ObjectNumberButton->SetColor(AXShownColour);
    ObjectNumberButton->Invalidate();
    auto* picker = CreateForm<TAFMObjectNumberForm>(Owner());
    ObjectNumberForm = picker;
    picker->SetParent(Parent());
    picker->SetChannel(Channel);
    picker->ListObjectNumbersButtons(false);
    if (picker->CloseButton) picker->CloseButton->OnChange = [this](TObject* S) { ObjectNumberButtonChange(S); };
    // Against this form's right edge with the bottoms level: Top 50, Height 400 and a picker 300
    // high give it a top of 150.
    picker->SetBounds(Left() + Width(), Top() + Height() - picker->Height(), picker->Width(), picker->Height());
    picker->Show();
    // HelpContext keeps the last number other than 0, so the caption has to tell whether an object
    // is chosen now.
    if (ObjectNumberButton->Caption() != "NONE") picker->SetObjectNumber(ObjectNumberButton->HelpContext);
    // Hooked up last, so nothing done while the picker is being prepared can count as a choice by
    // the user.
    picker->fOnObjectNumberSelected = [this](TObject* S) { ObjectNumberSelectedChange(S); };
}

void TAFMExpandedForm::HideObjectNumberForm() {
    ObjectNumberButton->SetColor(AXKeyColour);
    ObjectNumberButton->Invalidate();
    // The field is cleared before Hide, so a call that comes back in meanwhile finds no picker and
    // cannot release it twice.
    if (TAFMObjectNumberForm* picker = std::exchange(ObjectNumberForm, nullptr)) {
        picker->Hide();
        // Freed later: the picker's own close key may be what asked.
        picker->Release();
    }
}

// A null sender means number 0, no object. Any other sender must be a TControl, as static_cast
// does not check.
void TAFMExpandedForm::ObjectNumberSelectedChange(TObject* Sender) {
    const int32_t n = Sender ? static_cast<const TControl*>(Sender)->HelpContext : 0;
    if (tExternalModule* m = AXExtModule(Channel); m && m->ChannelNumberControl)
        m->ChannelNumberControl->SetFromSurfaceNow(false, static_cast<float>(n));
    ObjectNumberButton->SetCaption(n == 0 ? "NONE" : std::to_string(n));
}

void TAFMExpandedForm::ObjectNumberButtonValueChange(TObject*) {
    const tController* c = ObjectNumberButton->TagController;
    if (!c) return;
    const auto n = static_cast<int32_t>(std::lround(c->OutputValue));
    const bool stereo = Channel && Channel->DataRec.StereoMode > 1;
    // A number other than 0 is remembered in the module and in HelpContext. Zero leaves both
    // alone, so the last object is still known while the key reads NONE.
    if (n != 0) {
        if (tExternalModule* m = AXExtModule(Channel); m && m->AFMPrevChannelNumber)
            m->AFMPrevChannelNumber->SetOutputValue(true, true, static_cast<float>(n));
        ObjectNumberButton->HelpContext = n;
    } else if (OwnerObjectNumberReadout) {
        OwnerObjectNumberReadout->SetValue(0);
    }
    ObjectNumberButton->SetCaption(AFMObjectNumberText(n, stereo));
    if (ObjectNumberForm) {
        ObjectNumberForm->ListObjectNumbersButtons(false);
        ObjectNumberForm->SetObjectNumber(n);
    }
}

void TAFMExpandedForm::DefaultButtonChange(TObject*) {
    // A confirm form still open blocks a second one; SetToDefault clears the pointer on either
    // answer.
    if (UpdateConfirmForm) return;
    UpdateConfirmForm = ShowConfirmForm(this, DefaultButton->BoundsRect(), "Set back to default AFM configuration settings",
                                        nullptr, [this](tConfirmForm* F, bool C) { SetToDefault(F, C); });
}

void TAFMExpandedForm::SetToDefault(tConfirmForm*, bool Confirmed) {
    // Cleared before the answer is looked at, or a refusal would leave the default key blocked.
    UpdateConfirmForm = nullptr;
    if (ObjectNumberForm) HideObjectNumberForm();
    if (!Confirmed) return;
    tExternalModule* m = AXExtModule(Channel);
    if (!m) return;
    if (m->ChannelNumberControl) m->ChannelNumberControl->SetFromSurfaceNow(false, 0);
    m->SetDefaults();
}

} // namespace zx
