/*
 * Builds and runs the large control view of one channel's Spacemap object. The constructor lays
 * out the controls and binds them by message header, FormCreate swaps the designed pad for the
 * working joystick, and SetChannel then fills the view. From there data flows two ways: handlers
 * write user moves to controllers, while value changes from the controllers refresh captions,
 * readouts and the pad. The transport state lives in the channel's Meyer record, which both the
 * display and the bridge command read. Two flags, one for assigned space maps and one for an
 * assigned trajectory, combine with the touch flags to decide what may move.
 */
#include "expanded_forms/forms/MeyerExpanded.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "channel_forms/forms/ExternalFrame.h"
#include "channel_forms/forms/MeyerExternalFrame.h"
#include "external/CueRelayCalls.h"
#include "external/ExternalModules.h"
#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/Controller.h"
#include "foundation/ExternalData.h"
#include "foundation/Globals_ControlIDs.h"
#include "modules/ResponseSeeds.h"
#include "platform/UnitState.h"
#include "snapshots/BridgeCalls.h"
#include "ui/FormControls.h"
#include "ui/Sliders32.h"

namespace zx {

namespace {

constexpr TColor MEFormColour = 0x303030, MEReadoutFace = 0x202020, MEHeadingColour = 0xA0A0A0;
constexpr TColor MEMarkColour = 0xC17100, MEPurple = clPurple;
// The bridge's trajectory status command and the command set it reports in.
constexpr uint16_t MESpaceMapSection = 1080, METrajectoryStatus = 21;
constexpr int32_t MECommandSet = 206;

// Shared by the Meyer views instead of held per form, so the choice outlives a closed window.
// Absolute is the starting mode.
struct tMeyerViewGlobals {
    bool Absolute = true;
};
// The static is built on the first call, so the state is ready even when something asks for it
// during static initialisation.
tMeyerViewGlobals& MeyerViewGlobals() {
    static tMeyerViewGlobals g;
    return g;
}
void ResetMeyerViewGlobals() { MeyerViewGlobals() = tMeyerViewGlobals{}; }
// The constant exists for its side effect: initialising it registers the reset, which puts the
// positioning mode back to absolute.
[[maybe_unused]] const bool MeyerViewResetRegistered = RegisterUnitReset("MeyerExpanded", &ResetMeyerViewGlobals);

// Gives the label an empty touch rectangle, since it is display only. A Header of 0 is for fixed
// captions that follow no controller.
tPXLabel32* METext(TForm* Form, const char* Name, const char* Caption, int32_t Left, int32_t Top, int32_t Width,
                   int32_t Height, uint32_t Header = 0) {
    auto* l = MakeControl<tPXLabel32>(Form, Name, Caption, Left, Top, Width, Height);
    l->SetColor(clNone);
    l->SetBorderSize(0);
    l->Font().SetColor(MEHeadingColour);
    l->Font().SetSize(7);
    l->MessageHeader = Header;
    l->TouchRect = {};
    return l;
}

// A name shown from its controller: white on the readout face.
tPXLabel32* MEName(TForm* Form, const char* Name, int32_t Left, int32_t Top, int32_t Width, uint32_t Header) {
    tPXLabel32* l = METext(Form, Name, "", Left, Top, Width, 18, Header);
    l->SetColor(MEReadoutFace);
    l->Font().SetColor(clWhite);
    l->Font().SetSize(8);
    l->SetAlignment(taCenter);
    l->SetCurveMax(1);
    l->ValueAltersText = false;
    return l;
}

// The touch rectangle is copied from the bounds here, so code that later moves a key has to set it
// again, as FormCreate does for CloseButton.
tPXButton32* MEKey(TForm* Form, const char* Name, const char* Caption, int32_t Left, int32_t Top, int32_t Width,
                   uint32_t Header, bool Latching) {
    tPXButton32* b = MakeButton(Form, Name, Caption, Left, Top, Width, 22, Latching);
    b->MessageHeader = Header;
    b->SetCurveMax(1);
    b->SetColor(0x404040);
    b->SetActiveColour(0x00C000);
    b->SetBorderSize(1);
    b->SetAlignment(taCenter);
    b->Font().SetColor(clWhite);
    b->Font().SetSize(8);
    b->ValueAltersText = false;
    b->TouchRect = b->BoundsRect();
    return b;
}

// A hidden control that only carries a value.
template <class T> T* MEHidden(TForm* Form, const char* Name, uint32_t Header) {
    // The size and place are nominal, because the control is invisible and has an empty touch
    // rectangle. It serves as a binding point whose value handlers can read and write.
    auto* c = MakeControl<T>(Form, Name, "", 0, 0, 9, 40);
    c->MessageHeader = Header;
    c->SetCurveMax(1);
    c->SetVisible(false);
    c->TouchRect = {};
    return c;
}

// A knob or slider of a 0..1 controller.
template <class T> T* MEKnob(TForm* Form, const char* Name, int32_t Left, int32_t Top, int32_t Width, int32_t Height,
                             uint32_t Header) {
    // Starts out linear over 0 to 1; a caller needing another response overrides it afterwards, as
    // the spread knob does.
    auto* c = MakeControl<T>(Form, Name, "", Left, Top, Width, Height);
    c->MessageHeader = Header;
    c->SetCurveMin(0);
    c->SetCurveMax(1);
    c->SetCurveType(cv_Lin);
    c->SetColor(clNone);
    c->TouchRect = c->BoundsRect();
    return c;
}

// A number as a "#" picture of Decimals places shows it: no leading zero, no trailing zeros,
// nothing at all for 0.
std::string HashPicture(double Value, int32_t Decimals) {
    // With one decimal, 12.0 becomes "12", 0.5 becomes ".5" and -0.04, printed as "-0.0", ends as
    // an empty string.
    char t[48];
    std::snprintf(t, sizeof t, "%.*f", Decimals, Value);
    std::string s = t;
    // Zeros are stripped only after a decimal point is found; otherwise 100 with no decimals would
    // shrink to "1".
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    const bool negative = !s.empty() && s[0] == '-';
    std::string digits = negative ? s.substr(1) : s;
    // Removes one leading zero, which is as many as the fixed format can print before the point. A
    // plain "0" becomes empty here, and the sign is then dropped with it.
    if (digits.rfind("0", 0) == 0) digits.erase(0, 1);
    if (digits.empty()) return "";
    return negative ? "-" + digits : digits;
}

// Unlike HashPicture this keeps its zeros: 0.5 gives "0.50" and 0 gives "0.00".
std::string Fixed2(double Value) {
    char t[48];
    std::snprintf(t, sizeof t, "%-1.2f", Value);
    return t;
}

} // namespace

// Returns a reference so that AbsRelButtonChange can assign through it. The value stays until the
// next assignment or the unit reset.
bool& MeyerAbsolutePositioning() { return MeyerViewGlobals().Absolute; }

// The record is looked up by channel ID, so the result is null just when Channel is null.
const tMeyerExternalControlRec* MeyerRecord(const tChannel* Channel) {
    return Channel ? &MeyerExternalControlRec(Channel->DataRec.ID) : nullptr;
}

// Changes the record and sends nothing. A caller that wants the Spacemap to act must follow with
// SendTrajectoryStatus, which reads the status back from this record.
bool SetMeyerTransport(const tChannel* Channel, const std::string& Status) {
    if (!Channel) return false;
    SetMeyerTrajectoryStatus(Channel->DataRec.ID, Status);
    return true;
}

// The text comes from the controller's parent, which formats the controller's present OutputValue,
// so both links have to exist before the call.
std::string MeyerControllerText(const tIndicator32& Label) {
    const tController* k = Label.TagController;
    if (!k || !k->Parent) return "";
    return k->Parent->ExternalControllerString(*k, k->OutputValue);
}

void SendMeyerTrajectoryStatus(int32_t Number, const std::string& Status, int32_t Value) {
    if (Number <= 0 || !CueRelayPresent()) return;
    const auto v = static_cast<uint32_t>(Value);
    // The status goes as a length-prefixed text.
    const std::string text = std::string(1, static_cast<char>(Status.size() & 0xFF)) + Status.substr(0, 255);
    // Object numbers start at 1 while the command index starts at 0, so object 12 goes out as 11.
    // Value is split into four bytes, lowest first: 1 becomes 1, 0, 0, 0. The text "Play" is
    // preceded by a byte of 4.
    WriteCommandFromConsole(BridgeControlRecord(MESpaceMapSection, METrajectoryStatus), MECommandSet, Number - 1,
                            {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                             static_cast<uint8_t>(v >> 24)},
                            text);
}

// Creates the controls and wires their handlers, but leaves MeyerJoystick null. A readout is given
// the same header as its slider or knob, for example 14 for both crossfade controls, so the two
// follow one controller.
TMeyerExpandedForm::TMeyerExpandedForm(TComponent* AOwner) : TChannelForm(AOwner) {
    SetName("MeyerExpandedForm");
    KeepDesignedStyle = true;
    Constraints.MinWidth = 0;
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{TitleLabel1, TitleLabel2, Separator_Bevel})
        if (c) c->SetVisible(false);
    SetColor(MEFormColour);
    SetClientWidth(DesignedClientWidth);
    SetClientHeight(DesignedClientHeight);

    Name = MEName(this, "Name", 10, 8, 300, ExternalHeader(20));
    MeyerLargeJoystick = MEKnob<tJoystick32>(this, "MeyerLargeJoystick", 10, 34, 300, 300, ExternalHeader(10));
    MeyerLargeJoystick->SetKnobWidth(37);
    MeyerLargeJoystick->SetKnobHeight(37);
    MeyerLargeJoystick->SetColor(0x202020);
    MeyerLargeJoystick->TrackColour = 0x505050;
    // These two hidden buttons just hold knob pictures, which FormCreate hands to the pad.
    LeftKnob37Button = MakeButton(this, "LeftKnob37Button", "", 0, 0, 37, 37, false);
    RightKnob37Button = MakeButton(this, "RightKnob37Button", "", 40, 0, 37, 37, false);
    for (tPXButton32* b : {LeftKnob37Button, RightKnob37Button}) {
        b->SetVisible(false);
        b->TouchRect = {};
    }

    METext(this, "SpaceMapALabel", "Spacemap A", 320, 34, 144, 14);
    MeyerSpaceMapNameA = MEName(this, "MeyerSpaceMapNameA", 320, 48, 144, ExternalHeader(22));
    METext(this, "SpaceMapBLabel", "Spacemap B", 320, 70, 144, 14);
    MeyerSpaceMapNameB = MEName(this, "MeyerSpaceMapNameB", 320, 84, 144, ExternalHeader(24));
    METext(this, "TrajectoryLabel", "Trajectory", 320, 106, 144, 14);
    TrajectoryName = MEName(this, "TrajectoryName", 320, 120, 144, ExternalHeader(26));
    PlayPauseButton = MEKey(this, "PlayPauseButton", "Play", 320, 144, 68, ExternalHeader(17), true);
    StopButton = MEKey(this, "StopButton", "Stop", 396, 144, 68, ExternalHeader(19), false);

    CrossFadeSlider = MEKnob<tHSlider32>(this, "CrossFadeSlider", 320, 184, 144, 16, ExternalHeader(14));
    CrossFadeSlider->SetKnobWidth(10);
    CrossFadeSlider->SetKnobHeight(14);
    METext(this, "CrossfadeLabel", "Crossfade", 320, 202, 70, 14);
    CrossfadeReadout = METext(this, "CrossfadeReadout", "", 400, 202, 64, 14, ExternalHeader(14));
    SpreadPanner = MEKnob<tRotary32>(this, "SpreadPanner", 324, 226, 44, 44, ExternalHeader(16));
    // The spread runs on a logarithmic curve, which cannot start at 0, so the minimum set by
    // MEKnob is raised to 0.001.
    SpreadPanner->SetCurveType(cv_Log10);
    SpreadPanner->SetCurveMin(0.001f);
    METext(this, "SpreadLabel", "Spread", 376, 228, 60, 14);
    SpreadReadout = METext(this, "SpreadReadout", "", 376, 244, 60, 14, ExternalHeader(16));
    RatePanner = MEKnob<tRotary32>(this, "RatePanner", 324, 278, 44, 44, ExternalHeader(18));
    METext(this, "RateLabel", "Rate", 376, 280, 60, 14);
    RateReadout = METext(this, "RateReadout", "", 376, 296, 60, 14, ExternalHeader(18));
    // METext leaves these settings alone, so the bound readouts get them here. Their text is
    // composed by the readout handlers, hence ValueAltersText is off.
    for (tPXLabel32* r : {CrossfadeReadout, SpreadReadout, RateReadout}) {
        r->Font().SetColor(clWhite);
        r->SetCurveMax(1);
        r->ValueAltersText = false;
    }
    for (tVSlider32* k : std::initializer_list<tVSlider32*>{SpreadPanner, RatePanner}) {
        k->SetKnobWidth(30);
        k->SetKnobHeight(30);
    }

    AbsButton = MEKey(this, "AbsButton", "ABS", 320, 334, 40, 0, false);
    RelButton = MEKey(this, "RelButton", "REL", 364, 334, 40, 0, false);
    CloseButton2 = MEKey(this, "CloseButton2", "CLOSE", 410, 334, 54, 0, false);

    // The pad has two axes but its own binding carries one; this hidden slider carries the other
    // under its own header.
    ExtJoystickFBSlider = MEHidden<tVSlider32>(this, "ExtJoystickFBSlider", ExternalHeader(12));
    ExtJoystickFBSlider->SetCurveType(cv_Lin);
    SubLevelSlider = MEHidden<tVSlider32>(this, "SubLevelSlider", 0);
    RightPanSlider = MEHidden<tVSlider32>(this, "RightPanSlider", 0);
    RightDistanceSlider = MEHidden<tVSlider32>(this, "RightDistanceSlider", 0);
    RightSubLevelSlider = MEHidden<tVSlider32>(this, "RightSubLevelSlider", 0);
    StereoLinkButton = MEHidden<tPXButton32>(this, "StereoLinkButton", 0);
    // The Spacemap raises these flags for the parameters it is moving itself. TouchedControl pairs
    // them with the controls they lock.
    TouchXY = MEHidden<tPXButton32>(this, "TouchXY", ExternalHeader(21));
    TouchCrossFade = MEHidden<tPXButton32>(this, "TouchCrossFade", ExternalHeader(23));
    touchspread = MEHidden<tPXButton32>(this, "touchspread", ExternalHeader(25));
    touchrate = MEHidden<tPXButton32>(this, "touchrate", ExternalHeader(27));

    CloseButton->SetCaption("CLOSE");
    CloseButton->Font().SetColor(clWhite);
    CloseButton->Font().SetSize(7);
    CloseButton->BringToFront();

    Name->OnValueChange = [this](TObject* S) { NameValueChange(S); };
    MeyerSpaceMapNameA->OnValueChange = [this](TObject* S) { SpaceMapNameValueChange(S); };
    MeyerSpaceMapNameB->OnValueChange = [this](TObject* S) { SpaceMapNameValueChange(S); };
    TrajectoryName->OnValueChange = [this](TObject* S) { TrajectoryNameValueChange(S); };
    // The transport keys have two kinds of handler. OnChange records the new status and sends it
    // over the bridge, while OnValueChange just brings the display into line with the record.
    PlayPauseButton->OnChange = [this](TObject* S) { PlayPauseButtonChange(S); };
    StopButton->OnChange = [this](TObject* S) { StopButtonChange(S); };
    PlayPauseButton->OnValueChange = [this](TObject* S) { TransportValueChange(S); };
    StopButton->OnValueChange = [this](TObject* S) { TransportValueChange(S); };
    for (tPXButton32* f : {TouchXY, TouchCrossFade, touchspread, touchrate})
        f->OnValueChange = [this](TObject* S) { TouchFlagValueChange(S); };
    CrossfadeReadout->OnValueChange = [this](TObject* S) { CrossfadeReadoutValueChange(S); };
    SpreadReadout->OnValueChange = [this](TObject* S) { SpreadReadoutValueChange(S); };
    RateReadout->OnValueChange = [this](TObject* S) { RateReadoutValueChange(S); };
    // The list type is spelled out because the slider and the knobs have different pointer types,
    // from which no common type would be deduced.
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{CrossFadeSlider, SpreadPanner, RatePanner})
        c->OnChange = [this](TObject* S) { ControllerChange(S); };
    ExtJoystickFBSlider->OnValueChange = [this](TObject* S) { ExtJoystickFBSliderValueChange(S); };
    RightDistanceSlider->OnValueChange = [this](TObject* S) { RightDistanceSliderValueChange(S); };
    RightPanSlider->OnValueChange = [this](TObject* S) { RightPanSliderValueChange(S); };
    SubLevelSlider->OnValueChange = [this](TObject* S) { SubLevelSliderValueChange(S); };
    RightSubLevelSlider->OnValueChange = [this](TObject* S) { RightSubLevelSliderValueChange(S); };
    AbsButton->OnChange = [this](TObject* S) { AbsRelButtonChange(S); };
    RelButton->OnChange = [this](TObject* S) { AbsRelButtonChange(S); };
    CloseButton2->OnChange = [this](TObject*) { Close(); };
}

// Must run before SetChannel is given a channel and before the pad handlers fire, because those
// use MeyerJoystick without a null check.
void TMeyerExpandedForm::FormCreate(TObject* Sender) {
    TChannelForm::FormCreate(Sender);
    CloseButton->SetGlyphs(nullptr);
    CloseButton->SetBounds(DesignedClientWidth - 60, 6, 54, 20);
    CloseButton->TouchRect = CloseButton->BoundsRect();
    CloseButton->OnChange = [this](TObject*) { Close(); };
    AllowButtonTouch = true;
    AllowFaderTouch = true;

    // The Meyer pad takes the designed pad's place, look, binding and values.
    tJoystick32& designed = *MeyerLargeJoystick;
    // Everything the new pad needs is read from the designed one before that is freed below.
    auto* j = Make<tMeyerJoystick>(this);
    MeyerJoystick = j;
    j->SetName("MeyerExpandedJoystick");
    j->SetCaption("");
    j->AutoSize = false;
    j->SetParent(this);
    j->SetBounds(designed.Left(), designed.Top(), designed.Width(), designed.Height());
    j->TouchRect = j->BoundsRect();
    j->SetBackGlyph(designed.BackGlyph());
    j->SetCurveMin(designed.CurveMin());
    j->SetCurveMax(designed.CurveMax());
    j->SetCurveType(designed.CurveType());
    if (designed.Glyphs()) j->SetGlyphs(designed.Glyphs());
    j->SetKnobWidth(designed.KnobWidth());
    j->SetKnobHeight(designed.KnobHeight());
    j->MessageHeader = designed.MessageHeader;
    j->SetColor(designed.Color());
    j->TrackColour = designed.TrackColour;
    j->KnobBitmaps[0] = LeftKnob37Button->Glyphs();
    j->KnobBitmaps[1] = RightKnob37Button->Glyphs();
    // The position is copied before OnChange is attached, so taking over the old values does not
    // run the handler that writes to the controllers.
    j->SetPosition(designed.Value(), designed.ValueFB());
    j->BuildSubLevelArc(1.5f);
    j->TrackLength += 1;
    j->TrackLengthFB += 1;
    j->Mark1Pos = 16;
    j->Mark2Pos = 21;
    j->MarkColour = MEMarkColour;
    j->FlashColour = clWhite;
    j->SetControlEnabled(true);
    // A new view starts in the mode last chosen in a Meyer view, not in a mode of its own.
    j->AbsolutePositioning = MeyerAbsolutePositioning();
    j->OnChange = [this](TObject* S) { MeyerLargeJoystickChange(S); };
    // The reference is dead after this call, and the pointer is cleared so that the freed control
    // cannot be reached through it.
    designed.Free();
    MeyerLargeJoystick = nullptr;

    // Takes its look from the crossfade slider, then drops the header and OnChange so that it
    // cannot drive the crossfade. It sits 12 below that slider, at 196, and stays hidden with no
    // touch area.
    RightWidthSlider = Make<tStripWidthSlider>(this);
    RightWidthSlider->SetName("MeyerExpandedRightWidthSlider");
    RightWidthSlider->CopyTemplate(*CrossFadeSlider);
    RightWidthSlider->MessageHeader = 0;
    RightWidthSlider->OnChange = nullptr;
    RightWidthSlider->SetBounds(CrossFadeSlider->Left(), CrossFadeSlider->Top() + 12, CrossFadeSlider->Width(), 11);
    RightWidthSlider->SetCaption("R");
    RightWidthSlider->SetVisible(false);
    RightWidthSlider->TouchRect = {};

    RatePanner->SetGradPositions(std::string{char(85), char(128), char(171)});
    for (tVSlider32* k : std::initializer_list<tVSlider32*>{RatePanner}) {
        k->TrackColour = MEPurple;
        k->FlashColour = MEPurple;
        k->MarkColour = MEPurple;
    }
    ShowAbsRel();
}

void TMeyerExpandedForm::FormClose(TObject* Sender, TCloseAction& Action) {
    // Closing can be asked for again while it is under way; a repeated call returns before the
    // base class and leaves Action untouched.
    if (Closing) return;
    Closing = true;
    TChannelForm::FormClose(Sender, Action);
}

// The base class runs first, also for a null channel. The order after that matters: the map
// captions decide what is enabled, the trajectory caption decides whether a transport exists, and
// ShowPlayState then sets the pad from both results.
void TMeyerExpandedForm::SetChannel(tChannel* aChannel) {
    TChannelForm::SetChannel(aChannel);
    // The pad stays mono: a stereo channel changes nothing here.
    if (!aChannel) return;
    for (tPXLabel32* l : {Name, MeyerSpaceMapNameA, MeyerSpaceMapNameB}) l->SetCaption(MeyerControllerText(*l));
    CheckSpaceMapNames();
    TrajectoryNameValueChange(TrajectoryName);
    ShowPlayState();
    // The handlers are called directly so that the texts are rebuilt for the new channel even if
    // no value change is reported.
    for (tPXLabel32* r : {CrossfadeReadout, SpreadReadout, RateReadout})
        if (r->OnValueChange) r->OnValueChange(r);
}

// Clears captions only; the enable flags and the controls keep their state.
void TMeyerExpandedForm::ResetInformation() {
    for (tPXLabel32* l : {Name, MeyerSpaceMapNameA, MeyerSpaceMapNameB, TrajectoryName}) l->SetCaption("");
}

// Depends on bPlayControlEnabled being up to date, so a trajectory that is no longer assigned does
// not count as playing even if the record still says "Play".
bool TMeyerExpandedForm::Playing() const {
    const tMeyerExternalControlRec* rec = MeyerRecord(Channel);
    return bPlayControlEnabled && rec && rec->TrajectoryStatus.str() == "Play";
}

// The result tells whether a controller is bound, not whether something was written. Skipping a
// value that NextValue already holds lets ShowPlayState, which is itself run by value changes,
// repeat without writing again.
bool TMeyerExpandedForm::SetControllerOf(tIndicator32& Control, float Value) {
    tController* k = Control.TagController;
    if (!k) return false;
    if (k->NextValue != Value) UpdateController(*k, Value);
    return true;
}

// ---- Names and what may move ----

void TMeyerExpandedForm::NameValueChange(TObject*) { Name->SetCaption(MeyerControllerText(*Name)); }

// The caption has to be renewed first, because the check that follows compares captions and not
// controller values.
void TMeyerExpandedForm::SpaceMapNameValueChange(TObject* Sender) {
    if (auto* l = dynamic_cast<tPXLabel32*>(Sender)) l->SetCaption(MeyerControllerText(*l));
    CheckSpaceMapNames();
}

void TMeyerExpandedForm::CheckSpaceMapNames() {
    // The comparison is with the exact reported text, so an empty caption, as from an unbound
    // label, counts as assigned.
    const bool a = MeyerSpaceMapNameA->Caption() != MeyerUnassigned;
    const bool b = MeyerSpaceMapNameB->Caption() != MeyerUnassigned;
    // With A assigned and B not, this call enables the crossfade too and the next statement takes
    // it back, so the two cannot change places.
    SetAllControlsEnabled(a || b);
    // Crossfading needs both maps.
    if (a != b) CrossFadeSlider->SetEnabled(false);
}

// The flag is stored first because the touch, trajectory and play state handlers consult it later.
// A control whose touch flag is up is skipped, so it stays locked while the Spacemap is moving it.
void TMeyerExpandedForm::SetAllControlsEnabled(bool Value) {
    bAllControlEnabled = Value;
    if (TouchXY->Value() == 0 && !Playing()) MeyerJoystick->SetEnabled(Value);
    if (TouchCrossFade->Value() == 0) CrossFadeSlider->SetEnabled(Value);
    if (touchspread->Value() == 0) SpreadPanner->SetEnabled(Value);
    if (touchrate->Value() == 0) RatePanner->SetEnabled(Value);
    // Without a trajectory the transport keys are left as they are, so that assigning a space map
    // does not enable them.
    if (bPlayControlEnabled) {
        PlayPauseButton->SetEnabled(Value);
        StopButton->SetEnabled(Value);
    }
}

// Flags are told apart by address, and whatever is not one of the first three falls through to the
// rate knob. A further flag would need its own line above the last return.
tIndicator32* TMeyerExpandedForm::TouchedControl(const tPXButton32& Flag) const {
    if (&Flag == TouchXY) return MeyerJoystick;
    if (&Flag == TouchCrossFade) return CrossFadeSlider;
    if (&Flag == touchspread) return SpreadPanner;
    return RatePanner;
}

void TMeyerExpandedForm::TouchFlagValueChange(TObject* Sender) {
    auto* flag = dynamic_cast<tPXButton32*>(Sender);
    // While the controls are disabled as a group, a flag change must not enable one of them.
    // Nothing is lost, since SetAllControlsEnabled reads the flags when the group comes back.
    if (!flag || !bAllControlEnabled) return;
    TouchedControl(*flag)->SetEnabled(flag->Value() == 0);
}

// ---- Trajectory ----

void TMeyerExpandedForm::TrajectoryNameValueChange(TObject*) {
    TrajectoryName->SetCaption(MeyerControllerText(*TrajectoryName));
    // Has to be set before Playing is asked, because Playing reads this flag.
    bPlayControlEnabled = TrajectoryName->Caption() != MeyerUnassigned;
    if (bPlayControlEnabled && Playing()) PlayPauseButton->SetCaption("Pause");
    // The keys need both a space map and a trajectory; with no map assigned they are left
    // untouched here.
    if (bAllControlEnabled) {
        PlayPauseButton->SetEnabled(bPlayControlEnabled);
        StopButton->SetEnabled(bPlayControlEnabled);
    }
}

void TMeyerExpandedForm::PlayPauseButtonChange(TObject*) {
    // The record is written first because the next two calls read the status from it. Pressing
    // Play gives value 1 and status "Play"; with a trajectory assigned the caption then turns to
    // "Pause" and the pad is locked. Without a channel nothing happens.
    if (!SetMeyerTransport(Channel, PlayPauseButton->Value() != 0 ? "Play" : "Pause")) return;
    ShowPlayState();
    SendTrajectoryStatus();
    SetControllerOf(*PlayPauseButton, static_cast<float>(PlayPauseButton->Value()));
}

void TMeyerExpandedForm::StopButtonChange(TObject*) {
    // Once the record says "Stop", Playing is false, so ShowPlayState offers "Play" again and
    // frees the pad unless a touch flag or missing maps hold it.
    if (!SetMeyerTransport(Channel, "Stop")) return;
    ShowPlayState();
    SendTrajectoryStatus();
    SetControllerOf(*StopButton, static_cast<float>(StopButton->Value()));
    SetControllerOf(*PlayPauseButton, 0);
}

// Refreshes the display without sending a status, so a transport value that arrives from a
// controller is not echoed to the bridge from here.
void TMeyerExpandedForm::TransportValueChange(TObject*) { ShowPlayState(); }

// Derives caption, key value and pad lock from the record and not from the key, so they agree
// whichever side changed the state.
void TMeyerExpandedForm::ShowPlayState() {
    const bool playing = Playing();
    PlayPauseButton->SetCaption(playing ? "Pause" : "Play");
    SetControllerOf(*PlayPauseButton, playing ? 1.0f : 0.0f);
    // The pad is free when no trajectory is moving it, the Spacemap is not touching it and at
    // least one map is assigned. SetAllControlsEnabled applies the same conditions, so a change to
    // them belongs in both places.
    MeyerJoystick->SetEnabled(!playing && TouchXY->Value() == 0 && bAllControlEnabled);
}

// The object number is the rounded output of the external module's channel number control. If the
// channel, module or control is absent, nothing is sent.
void TMeyerExpandedForm::SendTrajectoryStatus() {
    const tMeyerExternalControlRec* rec = MeyerRecord(Channel);
    const auto* module = Channel ? dynamic_cast<const tExternalModule*>(Channel->FindFirstModule(mtExternal)) : nullptr;
    if (!rec || !module || !module->ChannelNumberControl) return;
    SendMeyerTrajectoryStatus(RoundValue(module->ChannelNumberControl->OutputValue), rec->TrajectoryStatus.str(), 0);
}

// ---- The pad ----

void TMeyerExpandedForm::MeyerLargeJoystickChange(TObject*) {
    tMeyerJoystick& j = *MeyerJoystick;
    // Setting the hidden sliders below would run their handlers, which write back to the pad. The
    // flag stops that for as long as the pad is the source.
    JoystickFBSliderChanging = true;
    // The slider runs opposite to the pad: a pad value of 200 is stored as 55, and the slider's
    // handler turns 55 back into 200.
    ExtJoystickFBSlider->SetValue(255 - j.ValueFB());
    RightDistanceSlider->SetValue(255 - j.RightDistance());
    JoystickFBSliderChanging = false;
    if (j.TagController) UpdateController(*j.TagController, j.CurveValue());
    // The second axis goes to its own controller. The position indexes the response table
    // directly, so it must stay within 0 to 255; without a table the slider's curve supplies the
    // value.
    if (tController* y = ExtJoystickFBSlider->TagController) {
        const int32_t at = 255 - j.ValueFB();
        UpdateController(*y, y->CurrentResponseLUT ? (*y->CurrentResponseLUT)[static_cast<size_t>(at)]
                                                   : ExtJoystickFBSlider->FindCurveValue(at));
    }
    // A mono pad is finished here; the right-hand pan and distance exist just for a stereo pad
    // with its right side enabled.
    if (!j.IsStereo() || !j.RightEnabled()) return;
    if (tController* pan = RightPanSlider->TagController)
        UpdateController(*pan, pan->CurrentResponseLUT ? (*pan->CurrentResponseLUT)[static_cast<size_t>(j.RightPan())]
                                                       : RightPanSlider->FindCurveValue(j.RightPan()));
    // Distance is inverted like the main second axis, whereas the pan above is used as it stands.
    if (tController* distance = RightDistanceSlider->TagController) {
        const int32_t at = 255 - j.RightDistance();
        UpdateController(*distance, distance->CurrentResponseLUT ? (*distance->CurrentResponseLUT)[static_cast<size_t>(at)]
                                                                 : RightDistanceSlider->FindCurveValue(at));
    }
}

void TMeyerExpandedForm::ExtJoystickFBSliderValueChange(TObject*) {
    // Brings a move that came from the controller to the pad, undoing the inversion made in
    // MeyerLargeJoystickChange.
    if (!JoystickFBSliderChanging) MeyerJoystick->SetValueFB(255 - ExtJoystickFBSlider->Value());
}

void TMeyerExpandedForm::RightDistanceSliderValueChange(TObject*) {
    if (!JoystickFBSliderChanging) MeyerJoystick->SetRightDistance(255 - RightDistanceSlider->Value());
}

void TMeyerExpandedForm::RightPanSliderValueChange(TObject*) {
    // Pan is passed straight through, without the 255 inversion of the two distance handlers.
    if (!JoystickFBSliderChanging) MeyerJoystick->SetRightPan(RightPanSlider->Value());
}

// Needs no guard flag, because the pad's change handler does not write to the sub level sliders.
void TMeyerExpandedForm::SubLevelSliderValueChange(TObject*) { MeyerJoystick->SetLeftSubLevel(SubLevelSlider->Value()); }

void TMeyerExpandedForm::RightSubLevelSliderValueChange(TObject*) {
    MeyerJoystick->SetRightSubLevel(RightSubLevelSlider->Value());
}

// ---- Readouts and ABS/REL ----

void TMeyerExpandedForm::CrossfadeReadoutValueChange(TObject*) {
    // The controller holds a fraction, so 0.5 becomes "50%". For 0 the picture is empty and the
    // text is a bare "%". With no controller bound, the old text stays.
    if (const tController* k = CrossfadeReadout->TagController)
        UpdateReadout(*CrossfadeReadout, HashPicture(k->OutputValue * 100.0, 0) + "%");
}

void TMeyerExpandedForm::SpreadReadoutValueChange(TObject*) {
    // The output is used without scaling here, unlike the crossfade: 12.5 becomes "12.5%" and 0.5
    // becomes ".5%".
    if (const tController* k = SpreadReadout->TagController)
        UpdateReadout(*SpreadReadout, HashPicture(k->OutputValue, 1) + "%");
}

void TMeyerExpandedForm::RateReadoutValueChange(TObject*) {
    if (const tController* k = RateReadout->TagController) UpdateReadout(*RateReadout, Fixed2(k->OutputValue));
}

void TMeyerExpandedForm::AbsRelButtonChange(TObject* Sender) {
    // Any sender other than AbsButton selects relative mode. The shared choice is changed first,
    // then copied to this form's pad, which keeps its own flag.
    MeyerAbsolutePositioning() = Sender == AbsButton;
    MeyerJoystick->AbsolutePositioning = MeyerAbsolutePositioning();
    ShowAbsRel();
}

// The two keys do not latch, so their values are set here as a pair and exactly one is lit,
// including after a press on the key that was already active.
void TMeyerExpandedForm::ShowAbsRel() {
    const bool absolute = MeyerAbsolutePositioning();
    AbsButton->SetValue(absolute ? 1 : 0);
    RelButton->SetValue(absolute ? 0 : 1);
    AbsButton->Font().SetColor(absolute ? clWhite : clGray);
    RelButton->Font().SetColor(absolute ? clGray : clWhite);
    AbsButton->Invalidate();
    RelButton->Invalidate();
}

} // namespace zx
