/*
 * Shows and edits one external object: its position on a pad, its spread and level, its object
 * number and its mapping area. Hidden sliders carry the pad values that its single control address
 * cannot; a drag goes through them to the controllers, and a value arriving on them moves the pad.
 * The constructor builds plain controls, then FormCreate swaps the pad and the spread slider for
 * special ones, so the pad's handlers depend on FormCreate having run. The number keys show their
 * controllers' values and open a separate picker form or unfold the area keys.
 */
#include "expanded_forms/forms/DnBExpanded.h"

#include <charconv>
#include <cmath>
#include <initializer_list>
#include <string>

#include "channel_forms/forms/ExternalFrame.h"
#include "channel_forms/forms/ExternalPanels.h"
#include "expanded_forms/forms/DnBObjectNumberForm.h"
#include "foundation/Controller.h"
#include "foundation/Utils.h"
#include "modules/ResponseSeeds.h"
#include "ui/FormControls.h"
#include "ui/Sliders32.h"

namespace zx {

namespace {

constexpr TColor DXFormColour = 0x00333333, DXBackground = 0x00262626, DXPadColour = 0x001A1A1A;
constexpr TColor DXTrackColour = 0x00505050, DXKeyColour = 0x00404040, DXReadoutFace = 0x00202020;
constexpr TColor DXPickerOpen = 0x00C55031, DXPickerClosed = 0x00202020, DXPadMarks = 0x00C17100;
constexpr TColor DXAbsRelActive = 0x00E97941, DXGreyText = clGray, DXCream = 0x00F0FBFF;
constexpr TColor DXSpreadBar = 0x004CB122, DXEnSpaceColour = 0x004DFF00;
// The external module's parameters.
constexpr uint32_t DXParObject = 5, DXParLink = 6, DXParX = 10, DXParMapping = 11, DXParY = 12, DXParSpread = 14,
                   DXParEnSpace = 18, DXParRightPan = 20, DXParRightDistance = 22, DXParRightSubLevel = 28;
constexpr int32_t DXKnob = 37;
constexpr int32_t DXTopRaw = 255;
// The stereo link is on for both objects at this value.
constexpr float DXLinkAll = 2;

// One flag lives for the whole process, so a view created later starts in the mode chosen last. It
// is returned by reference because AbsRelButtonChange writes it through the same call.
bool& DXAbsRelState() {
    static bool absolute = true;
    return absolute;
}

// The constant exists only so that its initialiser registers the reset during static
// initialisation. The reset is needed because a function-local static would otherwise keep the
// last choice.
[[maybe_unused]] const bool DXResetRegistered = RegisterUnitReset("DnBExpanded", [] { DXAbsRelState() = true; });

// The panels' caption, but left-aligned like the view's other texts.
tPXLabel32* DXText(TForm* Form, const std::string& Name, const std::string& Caption, int32_t Left, int32_t Top,
                   int32_t Width, int32_t Height) {
    tPXLabel32* l = PanelText(Form, Name, Caption, Left, Top, Width, Height);
    l->SetAlignment(taLeftJustify);
    return l;
}

tPXButton32* DXKey(TForm* Form, const std::string& Name, const std::string& Caption, int32_t Left, int32_t Top,
                   int32_t Width, int32_t Height, bool Latching) {
    tPXButton32* b = MakeButton(Form, Name, Caption, Left, Top, Width, Height, Latching);
    b->SetColor(DXKeyColour);
    b->SetActiveColour(DXAbsRelActive);
    b->SetBorderSize(1);
    b->SetCurveMax(1);
    b->SetAlignment(taCenter);
    b->Font().SetColor(clWhite);
    b->Font().SetSize(8);
    // The touch area is a copy of the bounds taken now. Moving a key later needs it set again, as
    // FormCreate does for the close key.
    b->TouchRect = b->BoundsRect();
    return b;
}

// A slider of the external module's rotaries: 0..1 on the shared response.
template <class T>
T* DXSlider(TForm* Form, const std::string& Name, int32_t Left, int32_t Top, int32_t Width, int32_t Height,
            uint32_t Parameter) {
    auto* s = MakeControl<T>(Form, Name, "", Left, Top, Width, Height);
    s->MessageHeader = ExternalHeader(Parameter);
    s->SetCurveType(cv_Custom);
    s->SetCurveMin(0);
    s->SetCurveMax(1);
    s->SetResponseCurve(DnBJoystickResponse());
    s->TouchRect = s->BoundsRect();
    return s;
}

// A key showing a number: its value is the number (keys have no response table).
tPXButton32* DXNumberKey(TForm* Form, const std::string& Name, int32_t Left, int32_t Top, uint32_t Parameter) {
    tPXButton32* b = DXKey(Form, Name, "", Left, Top, 80, 26, false);
    b->MessageHeader = ExternalHeader(Parameter);
    b->SetCurveMax(0);
    // The value handlers write the caption themselves, which lets them leave it blank for zero.
    b->ValueAltersText = false;
    b->SetColor(DXPickerClosed);
    b->SetActiveColour(DXPickerClosed);
    b->Font().SetSize(10);
    return b;
}

int32_t DXRounded(float V) { return static_cast<int32_t>(std::lround(V)); }

// Reads a caption back as a number, accepting it only if the whole text is one integer. "12" gives
// 12, while an empty caption, "12a" or a number too large for 32 bits gives 0, the value used for
// no choice.
int32_t DXCaptionNumber(const std::string& Caption) {
    int32_t n = 0;
    const auto [end, error] = std::from_chars(Caption.data(), Caption.data() + Caption.size(), n);
    return error == std::errc{} && end == Caption.data() + Caption.size() ? n : 0;
}

// Zero and negative numbers become a blank caption. DXCaptionNumber turns a blank back into 0, so
// 0 and 7 both survive the round trip, but a negative number does not.
std::string DXNumberText(int32_t N) { return N > 0 ? std::to_string(N) : std::string(); }

} // namespace

bool& DnBAbsolutePositioning() { return DXAbsRelState(); }

const tResponseSeed& DnBJoystickResponse() { return *ResponseSeedOf(rsRotary); }

// Builds a pad of the special type from a designed one, which must not be null, and takes over its
// place, look, control address and handler. The caller's pointer is null afterwards and the new
// pad is the return value, so the caller has to store it again.
tDnBJoystick* ReplaceDnBJoystick(tJoystick32*& Designed, const char* Name) {
    auto* j = Make<tDnBJoystick>(Designed->Owner());
    j->SetName(Name);
    j->SetCaption("");
    j->AutoSize = false;
    j->SetParent(Designed->Parent());
    j->SetBounds(Designed->Left(), Designed->Top(), Designed->Width(), Designed->Height());
    j->TouchRect = j->BoundsRect();
    j->SetBackGlyph(Designed->BackGlyph());
    j->SetCurveType(cv_Custom);
    j->SetCurveMin(Designed->CurveMin());
    j->SetCurveMax(Designed->CurveMax());
    j->SetResponseCurve(DnBJoystickResponse());
    if (Designed->Glyphs()) j->SetGlyphs(Designed->Glyphs());
    j->SetKnobWidth(Designed->KnobWidth());
    j->SetKnobHeight(Designed->KnobHeight());
    j->MessageHeader = Designed->MessageHeader;
    j->SetColor(Designed->Color());
    j->TrackColour = Designed->TrackColour;
    // The position is restored before OnChange is attached, so this step cannot reach the change
    // handler, which uses DnBJoystick before the caller has assigned it.
    j->SetPosition(Designed->Value(), Designed->ValueFB());
    j->OnChange = Designed->OnChange;
    j->SetVisible(Designed->Visible());
    // Everything above reads from the designed pad, so it can only be freed once the last property
    // is copied.
    Designed->Free();
    Designed = nullptr;
    return j;
}

TDnBExpandedForm::TDnBExpandedForm(TComponent* AOwner) : TChannelForm(AOwner) {
    SetName("DnBExpandedForm");
    KeepDesignedStyle = true;
    Constraints.MinWidth = 0;
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{TitleLabel1, TitleLabel2, Separator_Bevel})
        if (c) c->SetVisible(false);
    SetColor(DXFormColour);
    SetClientWidth(DesignedClientWidth);
    SetClientHeight(DesignedClientHeight);

    BackgroundImage = MakeControl<tPXBevel32>(this, "BackgroundImage", "", 0, 0, DesignedClientWidth, DesignedClientHeight);
    BackgroundImage->SetColor(DXBackground);
    BackgroundImage->SetBorderSize(0);
    BackgroundImage->TouchRect = {};

    // The pad itself is bound to the X parameter only. Its other axis and the values of the right
    // object arrive through the hidden sliders made below.
    DnBLargeJoystick = DXSlider<tJoystick32>(this, "DnBLargeJoystick", 10, 10, 280, 280, DXParX);
    DnBLargeJoystick->SetKnobWidth(DXKnob);
    DnBLargeJoystick->SetKnobHeight(DXKnob);
    DnBLargeJoystick->SetColor(DXPadColour);
    DnBLargeJoystick->TrackColour = DXTrackColour;
    DnBLargeJoystick->SetPosition(127, 127);
    DnBLargeJoystick->OnChange = [this](TObject* S) { DnBLargeJoystickChange(S); };

    // Beyond the view's width: the sliders that carry the pad's other values.
    ExtJoystickFBSlider = DXSlider<tVSlider32>(this, "ExtJoystickFBSlider", 430, 10, 9, 40, DXParY);
    // This hidden slider shares parameter 18 with the visible EnSpaceSlider: the visible one
    // displays the level, and this one hands it to the pad's left sub level.
    SubLevelSlider = DXSlider<tVSlider32>(this, "SubLevelSlider", 440, 10, 9, 40, DXParEnSpace);
    RightPanSlider = DXSlider<tVSlider32>(this, "RightPanSlider", 450, 10, 9, 40, DXParRightPan);
    RightDistanceSlider = DXSlider<tVSlider32>(this, "RightDistanceSlider", 460, 10, 9, 40, DXParRightDistance);
    RightSubLevelSlider = DXSlider<tVSlider32>(this, "RightSubLevelSlider", 470, 10, 9, 40, DXParRightSubLevel);
    // An empty touch area and no visibility leave these sliders as mere holders of controller
    // values and response curves.
    for (tVSlider32* s : {ExtJoystickFBSlider, SubLevelSlider, RightPanSlider, RightDistanceSlider, RightSubLevelSlider}) {
        s->SetVisible(false);
        s->TouchRect = {};
    }
    ExtJoystickFBSlider->OnValueChange = [this](TObject* S) { ExtJoystickFBSliderValueChange(S); };
    SubLevelSlider->OnValueChange = [this](TObject* S) { SubLevelSliderValueChange(S); };
    RightPanSlider->OnValueChange = [this](TObject* S) { RightPanSliderValueChange(S); };
    RightDistanceSlider->OnValueChange = [this](TObject* S) { RightDistanceSliderValueChange(S); };
    RightSubLevelSlider->OnValueChange = [this](TObject* S) { RightSubLevelSliderValueChange(S); };

    SpreadSlider = DXSlider<tHSlider32>(this, "SpreadSlider", 10, 298, 280, 14, DXParSpread);
    SpreadSlider->SetColor(DXTrackColour);
    SpreadSlider->SetActiveColour(DXSpreadBar);
    SpreadSlider->OnChange = [this](TObject* S) { ControllerChange(S); };
    SpreadLabel = DXText(this, "SpreadLabel", "Spread", 10, 314, 60, 12);

    EnSpaceSlider = DXSlider<tVSlider32>(this, "EnSpaceSlider", 300, 10, 14, 230, DXParEnSpace);
    EnSpaceSlider->SetColor(DXReadoutFace);
    EnSpaceSlider->SetGradColour(DXEnSpaceColour);
    EnSpaceLabel1 = DXText(this, "EnSpaceLabel1", "Dm", 296, 244, 24, 12);
    EnSpaceLabel2 = DXText(this, "EnSpaceLabel2", "E-S", 296, 256, 24, 12);

    AbsButton = DXKey(this, "AbsButton", "ABS", 330, 10, 38, 22, true);
    RelButton = DXKey(this, "RelButton", "REL", 372, 10, 38, 22, true);
    for (tPXButton32* b : {AbsButton, RelButton}) b->OnChange = [this](TObject* S) { AbsRelButtonChange(S); };

    DelayModeFullLabel = DXText(this, "DelayModeFullLabel", "FULL", 330, 44, 80, 18);
    DelayModeTightLabel = DXText(this, "DelayModeTightLabel", "TIGHT", 330, 64, 80, 18);
    DelayModeOffLabel = DXText(this, "DelayModeOffLabel", "NONE", 330, 84, 80, 18);
    for (tPXLabel32* l : {DelayModeFullLabel, DelayModeTightLabel, DelayModeOffLabel}) {
        l->SetColor(DXCream);
        l->Font().SetColor(clBlack);
        l->Font().SetSize(8);
        l->SetAlignment(taCenter);
    }

    ObjectNumberLabel = DXText(this, "ObjectNumberLabel", "Object Number", 330, 112, 80, 12);
    ObjectNumberButton = DXNumberKey(this, "ObjectNumberButton", 330, 126, DXParObject);
    ObjectNumberButton->OnValueChange = [this](TObject* S) { ObjectNumberButtonValueChange(S); };
    ObjectNumberButton->OnChange = [this](TObject* S) { ObjectNumberButtonChange(S); };
    MappingLabel = DXText(this, "MappingLabel", "Mapping", 330, 160, 80, 12);
    MappingButton = DXNumberKey(this, "MappingButton", 330, 174, DXParMapping);
    MappingButton->OnValueChange = [this](TObject* S) { MappingButtonValueChange(S); };
    MappingButton->OnChange = [this](TObject* S) { MappingButtonChange(S); };

    AreaFrame = MakeControl<tPXBevel32>(this, "AreaFrame", "", 326, 204, 88, 100);
    AreaFrame->SetColor(DXReadoutFace);
    AreaFrame->SetBorderSize(0);
    AreaFrame->TouchRect = {};
    AreaFrame->SetVisible(false);
    // Area keys are numbered from 1 while the array counts from 0. Area 1 stands at top 206 and
    // area 2 at 230, in steps of 24 for keys 22 high.
    for (int32_t a = 0; a < Areas; ++a) {
        tPXButton32* b = DXKey(this, "AreaButton" + std::to_string(a + 1), "Area " + std::to_string(a + 1), 330,
                               206 + a * 24, 80, 22, true);
        b->SetActiveColour(DXPickerOpen);
        // AreaButtonChange reads the area number from here, so it must stay equal to the array
        // index plus one.
        b->HelpContext = a + 1;
        b->SetVisible(false);
        b->OnChange = [this](TObject* S) { AreaButtonChange(S); };
        AreaButtons[static_cast<size_t>(a)] = b;
    }

    StereoLinkButton = DXKey(this, "StereoLinkButton", "link", 430, 60, 21, 11, true);
    StereoLinkButton->MessageHeader = ExternalHeader(DXParLink);
    // The range reaches 2 because StereoLinkButtonValueChange tells the value 2 apart from the
    // lower ones.
    StereoLinkButton->SetCurveMax(2);
    StereoLinkButton->SetVisible(false);
    StereoLinkButton->TouchRect = {};
    StereoLinkButton->OnValueChange = [this](TObject* S) { StereoLinkButtonValueChange(S); };
    // These two keys are never shown; FormCreate takes their glyphs as the pad's knob pictures.
    LeftKnob37Button = DXKey(this, "LeftKnob37Button", "", 430, 80, DXKnob, DXKnob, false);
    RightKnob37Button = DXKey(this, "RightKnob37Button", "", 470, 80, DXKnob, DXKnob, false);
    for (tPXButton32* b : {LeftKnob37Button, RightKnob37Button}) {
        b->SetVisible(false);
        b->TouchRect = {};
    }

    CloseButton->SetCaption("CLOSE");
    CloseButton->Font().SetColor(clWhite);
    CloseButton->Font().SetSize(7);
    CloseButton->OnChange = [this](TObject* S) { CloseButtonChange(S); };
    CloseButton->BringToFront();
}

TDnBExpandedForm::~TDnBExpandedForm() {
    // Freed without closing (its owner went): the picker must not call back here.
    if (ObjectNumberForm) {
        ObjectNumberForm->fOnObjectNumberSelected = nullptr;
        ObjectNumberForm->CloseButton->OnChange = nullptr;
    }
}

void TDnBExpandedForm::FormCreate(TObject* Sender) {
    TChannelForm::FormCreate(Sender);
    SetClientWidth(DesignedClientWidth);
    SetClientHeight(DesignedClientHeight);
    CloseButton->SetGlyphs(nullptr);
    CloseButton->SetBounds(350, 304, 60, 20);
    CloseButton->TouchRect = CloseButton->BoundsRect();
    AllowButtonTouch = true;
    AllowFaderTouch = true;

    // The replacement sets the passed pointer to null, so DnBLargeJoystick is pointed at the new
    // pad on the next line. Both names then mean the same object, and only from here on can the
    // pad's handlers use DnBJoystick.
    DnBJoystick = ReplaceDnBJoystick(DnBLargeJoystick, "DnBExpandedJoystick");
    DnBLargeJoystick = DnBJoystick;
    tDnBJoystick& pad = *DnBJoystick;
    pad.KnobBitmaps[0] = LeftKnob37Button->Glyphs();
    pad.KnobBitmaps[1] = RightKnob37Button->Glyphs();
    pad.BuildSubLevelArc(1.5f);
    pad.TrackLength += 1;
    pad.TrackLengthFB += 1;
    pad.Mark1Pos = 16;
    pad.Mark2Pos = 21;
    pad.MarkColour = DXPadMarks;
    pad.FlashColour = clWhite;
    // The pad keeps its own copy of the mode, so whoever changes the shared flag has to write the
    // pad as well, as AbsRelButtonChange does.
    pad.AbsolutePositioning = DnBAbsolutePositioning();
    pad.OnMouseDown = [this](TObject* S, TMouseButton B, TShiftState Sh, int32_t X, int32_t Y) {
        IndicatorMouseDown(S, B, Sh, X, Y);
    };
    pad.OnMouseUp = [this](TObject* S, TMouseButton B, TShiftState Sh, int32_t X, int32_t Y) {
        IndicatorMouseUp(S, B, Sh, X, Y);
    };

    // The designed slider serves as the template for its replacement, and its active colour is
    // read separately after CopyTemplate. It must stay alive until both are done, and SpreadSlider
    // is pointed at the new slider straight after the free.
    tHSlider32* designedSpread = SpreadSlider;
    auto* width = Make<tStripWidthSlider>(this);
    width->SetName("DnBExpandedWidthSlider");
    width->CopyTemplate(*designedSpread);
    width->SetResponseCurve(DnBJoystickResponse());
    width->SetActiveColour(designedSpread->ActiveColour());
    width->Font().SetSize(AbsButton->Font().Size());
    width->Font().SetColor(clWhite);
    width->SetBorderSize(0);
    designedSpread->Free();
    SpreadSlider = width;
    RightWidthSlider = Make<tStripWidthSlider>(this);
    RightWidthSlider->SetName("DnBExpandedRightWidthSlider");
    RightWidthSlider->CopyTemplate(*width);
    RightWidthSlider->SetResponseCurve(DnBJoystickResponse());
    RightWidthSlider->SetCaption("R");
    RightWidthSlider->SetBounds(width->Left(), width->Top() + 12, width->Width(), 11);
    RightWidthSlider->TouchRect = RightWidthSlider->BoundsRect();
    // The right object's parameters lie ten above the left one's: 20 beside 10 for pan, 22 beside
    // 12 for distance, 28 beside 18 for level. The same step is added to the spread slider's
    // header, which was built from parameter 14.
    RightWidthSlider->MessageHeader = width->MessageHeader + 10;
    RightWidthSlider->SetVisible(false);

    EnSpaceSlider->TrackLength = EnSpaceSlider->Height();
    // With empty touch areas the level slider and the delay mode labels only display; they take no
    // drags.
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{EnSpaceSlider, DelayModeFullLabel, DelayModeTightLabel,
                                                                DelayModeOffLabel})
        c->TouchRect = {};
    ShowAbsRel();
}

// Writes both keys from the shared flag instead of trusting their latched values. Pressing the key
// that is already lit therefore leaves it lit, and exactly one of the two is on.
void TDnBExpandedForm::ShowAbsRel() {
    const bool absolute = DnBAbsolutePositioning();
    AbsButton->SetValue(absolute ? 1 : 0);
    RelButton->SetValue(absolute ? 0 : 1);
    AbsButton->Font().SetColor(absolute ? clWhite : DXGreyText);
    RelButton->Font().SetColor(absolute ? DXGreyText : clWhite);
    AbsButton->Invalidate();
    RelButton->Invalidate();
}

void TDnBExpandedForm::SetChannel(tChannel* aChannel) {
    TChannelForm::SetChannel(aChannel);
    // The pad stays mono: the view follows no stereo state of the channel.
    if (ObjectNumberForm) ObjectNumberForm->SetObjectNumber(DXCaptionNumber(ObjectNumberButton->Caption()));
}

void TDnBExpandedForm::FormClose(TObject* Sender, TCloseAction& Action) {
    // The picker is a separate form that is not closed with this one, so it is put away before the
    // base class handles the close.
    if (ObjectNumberForm) HideObjectNumberForm();
    TChannelForm::FormClose(Sender, Action);
}

void TDnBExpandedForm::CloseButtonChange(TObject*) { Close(); }

// Sends a value to the controller bound to the control, and does nothing when none is bound, so
// the pad can be dragged without a controller.
void TDnBExpandedForm::PassToController(tIndicator32& Control, float Value) {
    if (tController* k = Control.TagController) UpdateController(*k, Value);
}

// ---- The pad ----

void TDnBExpandedForm::DnBLargeJoystickChange(TObject*) {
    // The sliders run against the pad's distance axes, so a pad value of 55 becomes 255 - 55 =
    // 200. The flag is up while the sliders are set, to stop their value handlers from writing the
    // same position back into the pad; it must be down again before the handler ends, or later
    // controller changes would not move the pad.
    tDnBJoystick& pad = *DnBJoystick;
    JoystickFBSliderChanging = true;
    ExtJoystickFBSlider->SetValue(DXTopRaw - pad.ValueFB());
    RightDistanceSlider->SetValue(DXTopRaw - pad.RightDistance());
    JoystickFBSliderChanging = false;
    PassToController(pad, pad.CurveValue());
    // The hidden slider is used here for its response curve, which converts the raw position into
    // the controller's value.
    PassToController(*ExtJoystickFBSlider, ExtJoystickFBSlider->FindCurveValue(DXTopRaw - pad.ValueFB()));
    // The right object's pan and distance are sent only in stereo and while its knob is enabled;
    // the link value 2 disables it.
    if (!pad.IsStereo() || !pad.RightEnabled()) return;
    PassToController(*RightPanSlider, RightPanSlider->FindCurveValue(pad.RightPan()));
    PassToController(*RightDistanceSlider, RightDistanceSlider->FindCurveValue(DXTopRaw - pad.RightDistance()));
}

// The opposite way to a drag: a slider value of 200 sets the pad to 55. While a drag is setting
// the slider, the flag makes this do nothing.
void TDnBExpandedForm::ExtJoystickFBSliderValueChange(TObject*) {
    if (!JoystickFBSliderChanging) DnBJoystick->SetValueFB(DXTopRaw - ExtJoystickFBSlider->Value());
}

void TDnBExpandedForm::RightDistanceSliderValueChange(TObject*) {
    if (!JoystickFBSliderChanging) DnBJoystick->SetRightDistance(DXTopRaw - RightDistanceSlider->Value());
}

// Pan is not mirrored, and it needs no guard because the pad's change handler never sets this
// slider.
void TDnBExpandedForm::RightPanSliderValueChange(TObject*) { DnBJoystick->SetRightPan(RightPanSlider->Value()); }

void TDnBExpandedForm::SubLevelSliderValueChange(TObject*) { DnBJoystick->SetLeftSubLevel(SubLevelSlider->Value()); }

void TDnBExpandedForm::RightSubLevelSliderValueChange(TObject*) {
    DnBJoystick->SetRightSubLevel(RightSubLevelSlider->Value());
}

void TDnBExpandedForm::StereoLinkButtonValueChange(TObject*) {
    // Link values below 2 leave the right knob enabled, and 2 disables it. The controller's output
    // value is tested, not the key's raw value, and without a controller the pad keeps its state.
    if (const tController* link = StereoLinkButton->TagController) DnBJoystick->SetRightEnabled(link->OutputValue < DXLinkAll);
}

void TDnBExpandedForm::AbsRelButtonChange(TObject* Sender) {
    // The sender decides the mode, not the key's value, since a latching key may just have
    // switched itself off.
    DnBAbsolutePositioning() = Sender == AbsButton;
    DnBJoystick->AbsolutePositioning = DnBAbsolutePositioning();
    ShowAbsRel();
}

// ---- The object number ----

int32_t TDnBExpandedForm::BoundNumber(const tIndicator32& Control) const {
    // The controller's value takes precedence and is rounded to the nearest whole number, so 41.6
    // gives 42. The key's own value counts only when no controller is bound.
    const tController* k = Control.TagController;
    return k ? DXRounded(k->OutputValue) : Control.Value();
}

// Keeps the caption and an open picker in step with the bound number; zero leaves the caption
// blank.
void TDnBExpandedForm::ObjectNumberButtonValueChange(TObject*) {
    const int32_t n = BoundNumber(*ObjectNumberButton);
    ObjectNumberButton->SetCaption(DXNumberText(n));
    if (ObjectNumberForm) ObjectNumberForm->SetObjectNumber(n);
}

// The press may have changed the key's own value, so the bound number is put back first. The
// picker pointer doubles as the open state: set means this press closes the picker, null means it
// opens one.
void TDnBExpandedForm::ObjectNumberButtonChange(TObject*) {
    ObjectNumberButton->SetValue(BoundNumber(*ObjectNumberButton));
    if (ObjectNumberForm) HideObjectNumberForm();
    else DisplayObjectNumberForm();
}

void TDnBExpandedForm::DisplayObjectNumberForm() {
    ObjectNumberButton->SetColor(DXPickerOpen);
    ObjectNumberButton->SetActiveColour(DXPickerOpen);
    ObjectNumberButton->Invalidate();
    // The picker belongs to this view's owner, not to the view, so it can outlive the view. That
    // is why the destructor has to detach its callbacks.
    auto* picker = CreateForm<TDnBObjectNumberForm>(Owner());
    ObjectNumberForm = picker;
    picker->SetParent(Parent());
    // Its own close key closes it as the number key does.
    picker->CloseButton->OnChange = [this](TObject* S) { ObjectNumberButtonChange(S); };
    picker->SetHeight(picker->Height() + 15);
    // The picker stands at the view's right edge with the bottoms level: a view at top 100 and 330
    // high puts a picker 200 high at 230. The height has to be raised first, because the top is
    // worked out from it.
    picker->SetBounds(Left() + Width(), Top() + Height() - picker->Height(), picker->Width(), picker->Height());
    picker->Show();
    if (!ObjectNumberButton->Caption().empty()) picker->SetObjectNumber(DXCaptionNumber(ObjectNumberButton->Caption()));
    // Attached last, so that showing the present number in the picker cannot come back as a new
    // choice.
    picker->fOnObjectNumberSelected = [this](tPXButton32* B) { ObjectNumberSelectedChange(B); };
}

// Undoes DisplayObjectNumberForm: the key gets its closed colours back, and the picker loses its
// callbacks before it is hidden and released.
void TDnBExpandedForm::HideObjectNumberForm() {
    ObjectNumberButton->SetColor(DXPickerClosed);
    ObjectNumberButton->SetActiveColour(DXPickerClosed);
    ObjectNumberButton->Invalidate();
    TDnBObjectNumberForm* picker = ObjectNumberForm;
    // The member is cleared before the picker is touched, so a call made again during the hiding
    // finds null and returns early.
    ObjectNumberForm = nullptr;
    if (!picker) return;
    picker->fOnObjectNumberSelected = nullptr;
    picker->CloseButton->OnChange = nullptr;
    picker->Hide();
    // Its own close key may be the caller.
    picker->Release();
}

// Takes the number from the caption of the chosen key. No key, or a caption that is not a number,
// counts as 0 and so clears the object number.
void TDnBExpandedForm::ObjectNumberSelectedChange(tPXButton32* Button) {
    const int32_t n = Button ? DXCaptionNumber(Button->Caption()) : 0;
    if (tController* k = ObjectNumberButton->TagController) k->SetFromSurface(OptionActive(nWS), static_cast<float>(n));
    // Written here directly as well, so the key shows the choice even when no controller is bound.
    ObjectNumberButton->SetCaption(DXNumberText(n));
}

// ---- The mapping area ----

void TDnBExpandedForm::MappingButtonValueChange(TObject*) {
    // Lights the area key that matches the bound value. A number outside 1 to Areas still appears
    // in the caption if positive, but lights no key.
    const int32_t area = BoundNumber(*MappingButton);
    MappingButton->SetCaption(DXNumberText(area));
    tPXButton32* chosen = area >= 1 && area <= Areas ? AreaButtons[static_cast<size_t>(area - 1)] : nullptr;
    // The earlier key is switched off only if it differs from the new one, so a repeated value
    // does not disturb the lit key.
    if (SelectedAreaButton && SelectedAreaButton != chosen) SelectedAreaButton->SetValue(0);
    SelectedAreaButton = chosen;
    if (chosen) chosen->SetValue(1);
}

// Restores the key's number after a press and colours it by whether the area panel is open.
// FromButton tells a press on the mapping key, which folds or unfolds the panel, from the choice
// of an area, which leaves the panel as it is.
void TDnBExpandedForm::RefreshMapping(bool FromButton) {
    MappingButton->SetValue(BoundNumber(*MappingButton));
    if (FromButton) {
        const bool show = !AreaFrame->Visible();
        AreaFrame->SetVisible(show);
        for (tPXButton32* b : AreaButtons) b->SetVisible(show);
    }
    const TColor c = AreaFrame->Visible() ? DXPickerOpen : DXPickerClosed;
    MappingButton->SetColor(c);
    MappingButton->SetActiveColour(c);
    MappingButton->Invalidate();
}

void TDnBExpandedForm::MappingButtonChange(TObject*) { RefreshMapping(true); }

// SelectedAreaButton still holds the earlier choice when a key is pressed. With area 3 selected,
// pressing 3 sends 0 and pressing 2 sends 2.
void TDnBExpandedForm::AreaButtonChange(TObject* Sender) {
    auto* b = dynamic_cast<tPXButton32*>(Sender);
    if (!b) return;
    // The area chosen again clears it.
    const int32_t area = b == SelectedAreaButton ? 0 : b->HelpContext;
    // Only the controller is written here. The caption and SelectedAreaButton are left to
    // MappingButtonValueChange, so a choice made here and a value from elsewhere take the same
    // path.
    if (tController* k = MappingButton->TagController) k->SetFromSurface(OptionActive(nWS), static_cast<float>(area));
    RefreshMapping(false);
}

} // namespace zx
