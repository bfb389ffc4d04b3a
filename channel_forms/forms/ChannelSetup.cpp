/*
 * Runs the setup panel of one channel: name, safes, copy and presets, solo choice, delay and tube.
 * The constructor places the controls in seven movable sections and gives them message headers;
 * the handlers then read and write through the TagController found on a control, and do nothing or
 * show a default where there is none. SetChannel closes or redirects the side panels, then redraws
 * title, solo, macros, tube and delay. On a surface, touching a delay or tube knob binds the pair
 * to the aux row or to the touch-turn control, and FormClose gives these back.
 */
#include "channel_forms/forms/ChannelSetup.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "channel_forms/forms/ChannelCopy.h"
#include "channel_forms/forms/ChannelNamesCalls.h"
#include "channel_forms/forms/ChannelSafes.h"
#include "channel_forms/forms/ValueTexts.h"
#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Names.h"
#include "foundation/Group.h"
#include "foundation/Module.h"
#include "foundation/Utils.h"
#include "macros/MacroCommands.h"
#include "macros/MacroData.h"
#include "platform/Exceptions.h"
#include "surfaces/SurfaceSections.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/StripFormCalls.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "surfaces/forms/SurfaceForm.h"
#include "ui/FormControls.h"
#include "ui/Indicators32.h"
#include "ui/KeyPad.h"
#include "ui/Meters32.h"
#include "ui/Sliders32.h"
#include "ui/TouchTurnerCalls.h"

namespace zx {

namespace {

constexpr TColor SetupPanelColour = 0x282828;
constexpr int32_t SetupPanelWidth = 163, SetupPanelHeight = 400;
constexpr int32_t ScrollLeftKey = 66, ScrollRightKey = 67;
// These parameter numbers are paired with mtInput in the constructor. SetInputModule can later
// move the controls that carry them to another module, with the parameter numbers unchanged.
constexpr uint8_t ParName = 255, ParTubeOn = 19, ParTubeDrive = 18, ParTubeBias = 17, ParTubeMeterLeft = 88,
                  ParTubeMeterRight = 92, ParWarmth = 30, ParTubeWarmthTally = 31;
constexpr uint8_t ParDelay = 8, ParFineDelay = 23, ParTotalDelay = 24, ParDelayOn = 7;
constexpr uint8_t ParSoloChoice = 11, ParAutoSolo = 17, ParFaderPFL = 26;
constexpr uint8_t WholeMsOption = 0x20;   // LCDoptions bit 5
constexpr uint8_t DualAFLOption = 0x08;   // ExtraOptions bit 3
// Both limits are in seconds. 1.3 bounds the coarse knob and the typed entry alike; in
// whole-millisecond mode FormCreate lowers the knob's end to 0.255, which is 255 mS on the
// readout.
constexpr float MaxTypedDelay = 1.3f, WholeMsDelayMax = 0.255f;
// Codes kept in AuxRotaryAssignedTo: they tell which pair of knobs this panel holds on the
// surface's aux row. Zero means the row is not held.
constexpr uint8_t AuxRowDelay = 8, AuxRowTube = 18;
// Command 600: the delay units of inputs (90) and outputs (91), the repeats per bar (89).
constexpr uint16_t OptionsCommand = 600, RepeatsPerBarSub = 89, InputsDelayUnitsSub = 90, OutputsDelayUnitsSub = 91;
// Positions in the key array of DelayUnitsButtonChange. The two repeat keys must stay at places 10
// and 11 there for these tests to match.
constexpr int32_t LessRepeatsKey = 10, MoreRepeatsKey = 11;

// Packs the module into bits 8 to 15 and the parameter into the low byte: module 12 with parameter
// 17 gives 0x0C11. SetInputModule relies on this layout when it swaps the module byte.
constexpr uint32_t Header(uint8_t Module, uint8_t Parameter) { return uint32_t{Module} << 8 | Parameter; }

// The option bit counts only together with the theatre flag. Knob range, readout format and keypad
// decimals all ask this function, so they change together.
bool WholeMilliseconds() {
    const auto& g = ConsoleMapGlobals();
    return g.TheatreFlag && (g.ConsoleRec.LCDoptions & WholeMsOption) != 0;
}
bool DualAFL() { return (ConsoleMapGlobals().ConsoleRec.ExtraOptions & DualAFLOption) != 0; }

// The name label: the editor's keys go to the panel first.
class tSetupKeyLabel : public tPXLabel32 {
public:
    using tPXLabel32::tPXLabel32;
    // Returns true when the panel has dealt with the key, and the label's own handling is then
    // skipped. Left empty, the label behaves as a plain one.
    std::function<bool(char&)> OnEditorKey;
    void KeyPress(TObject* Sender, char& Key) override {
        if (OnEditorKey && OnEditorKey(Key)) return;
        tPXLabel32::KeyPress(Sender, Key);
    }
};

// Creates the control and enters it in its section, so that PlaceSections can move it. The first
// control entered is the one whose top stands for the section's top, so the order of the Place
// calls matters.
template <class T>
T* Place(TForm* Form, std::vector<TControl*>& Section, const std::string& Name, const std::string& Caption, int32_t Left,
         int32_t Top, int32_t Width, int32_t Height, uint32_t MessageHeader = 0) {
    T* c = MakeControl<T>(Form, Name, Caption, Left, Top, Width, Height);
    c->MessageHeader = MessageHeader;
    Section.push_back(c);
    return c;
}

tPXLabel32* SmallLabel(TForm* Form, std::vector<TControl*>& Section, const std::string& Name, const std::string& Caption,
                       int32_t Left, int32_t Top, int32_t Width) {
    auto* l = Place<tPXLabel32>(Form, Section, Name, Caption, Left, Top, Width, 11);
    l->SetColor(clNone);
    l->Font().SetSize(7);
    l->Font().SetColor(clSilver);
    // Captions take no touches: the readouts' areas lie under some of them.
    l->TouchRect = TRect{};
    return l;
}

} // namespace

TChannelSetupForm::TChannelSetupForm(TComponent* AOwner) : TChannelForm(AOwner) {
    SetName("ChannelSetupForm");
    SetBounds(0, 0, SetupPanelWidth, SetupPanelHeight);
    SetColor(SetupPanelColour);
    // The title labels and the close key are not made in this constructor and may be absent, hence
    // the null tests here and in SetChannel.
    for (tPXLabel32* l : {TitleLabel1, TitleLabel2})
        if (l) l->SetCaption("Ch00 Setup");
    if (CloseButton) CloseButton->OnChange = [this](TObject* S) { CloseButtonChange(S); };
    OnKeyDown = [this](TObject*, uint16_t& Key, TShiftState) { FormKeyDown(Key); };
    KeyPreview = true;
    const tSetupSections& at = FSections;
    // Seven sections in the order name, safes, settings, solo, macros, delay, tube. The array in
    // PlaceSections lists its tops in the same order, and the two must be changed together.
    FSectionControls.resize(7);

    // Name row.
    auto& name = FSectionControls[0];
    NameBevel = Place<tPXBevel32>(this, name, "NameBevel", "", 5, at.Name, 153, 28);
    NameBevel->SetColor(0x494949);
    auto* label = Make<tSetupKeyLabel>(this);
    label->SetName("SetupChannelLabel");
    label->SetParent(this);
    label->SetBounds(8, at.Name + 4, 96, 19);
    label->SetColor(clBlack);
    label->Font().SetColor(clWhite);
    label->SetAlignment(taCenter);
    label->SetEditable(true);
    label->MessageHeader = Header(mtInput, ParName);
    label->OnEditorKey = [this](char& Key) { return SetupChannelLabelEditorKeyPress(Key); };
    label->OnRelease = [this](TObject* S) { SetupChannelLabelRelease(S); };
    label->OnChange = [this](TObject* S) { ChannelLabelChange(S); };
    label->OnValueChange = [this](TObject* S) { ChannelLabelValueChange(S); };
    SetupChannelLabel = label;
    // This label is made without Place, so it has to be added by hand; otherwise it would stay
    // behind when the name row moves.
    name.push_back(label);
    LabelListButton = Place<tPXButton32>(this, name, "LabelListButton", "list", 107, at.Name + 4, 24, 19);
    KeyboardButton = Place<tPXButton32>(this, name, "KeyboardButton", "abc", 133, at.Name + 4, 24, 19);
    for (tPXButton32* b : {LabelListButton, KeyboardButton}) {
        b->SetLatching(true);
        b->Font().SetSize(7);
        b->SetAlignment(taCenter);
    }
    LabelListButton->OnChange = [this](TObject* S) { LabelListButtonChange(S); };
    KeyboardButton->OnChange = [this](TObject* S) { KeyboardButtonChange(S); };

    // Safes.
    auto& safes = FSectionControls[1];
    SafesBevel = Place<tPXBevel32>(this, safes, "SafesBevel", "", 5, at.Safes, 153, 29);
    ChannelSafesButton = Place<tPXButton32>(this, safes, "ChannelSafesButton", "channel safes", 8, at.Safes + 4, 147, 21);
    ChannelSafesButton->SetLatching(true);
    ChannelSafesButton->OnChange = [this](TObject* S) { ChannelSafesButtonChange(S); };

    // Copy, presets and the channel keys.
    auto& settings = FSectionControls[2];
    SettingsBevel = Place<tPXBevel32>(this, settings, "SettingsBevel", "", 5, at.Settings, 153, 62);
    SettingsLabel = SmallLabel(this, settings, "SettingsLabel", "settings", 8, at.Settings, 147);
    SettingsLabel->SetAlignment(taCenter);
    CopyFromButton = Place<tPXButton32>(this, settings, "CopyFromButton", "copy from", 8, at.Settings + 14, 72, 22);
    CopyToButton = Place<tPXButton32>(this, settings, "CopyToButton", "copy to", 83, at.Settings + 14, 72, 22);
    for (tPXButton32* b : {CopyFromButton, CopyToButton}) {
        b->SetLatching(true);
        b->OnChange = [this](TObject* S) { CopyButtonChange(S); };
    }
    PresetsButton1 = Place<tPXButton32>(this, settings, "PresetsButton1", "presets", 8, at.Settings + 40, 72, 19);
    PresetsButton1->OnChange = [this](TObject* S) { PresetsButton1Change(S); };
    ChannelLeftButton = Place<tPXButton32>(this, settings, "ChannelLeftButton", "<", 83, at.Settings + 40, 35, 19);
    ChannelRightButton = Place<tPXButton32>(this, settings, "ChannelRightButton", ">", 120, at.Settings + 40, 35, 19);
    ChannelLeftButton->OnChange = [this](TObject* S) { ChannelLeftButtonChange(S); };
    ChannelRightButton->OnChange = [this](TObject* S) { ChannelRightButtonChange(S); };

    // Solo choice and auto-solo safes.
    auto& solo = FSectionControls[3];
    Solo1Bevel = Place<tPXBevel32>(this, solo, "Solo1Bevel", "", 5, at.Solo, 75, 50);
    Solo2Bevel = Place<tPXBevel32>(this, solo, "Solo2Bevel", "", 83, at.Solo, 75, 50);
    Solo1Button = Place<tPXButton32>(this, solo, "Solo1Button", "solo 1", 8, at.Solo + 4, 69, 20);
    Solo2Button = Place<tPXButton32>(this, solo, "Solo2Button", "solo 2", 86, at.Solo + 4, 69, 20);
    Solo1SafeButton = Place<tPXButton32>(this, solo, "Solo1SafeButton", "auto solo1", 8, at.Solo + 27, 69, 20);
    Solo2SafeButton = Place<tPXButton32>(this, solo, "Solo2SafeButton", "auto solo2", 86, at.Solo + 27, 69, 20);
    // The two tallies are hidden keys that carry the solo headers. The visible solo keys have no
    // header: one controller value drives two keys, so the handlers translate between the tally's
    // controller and the pair.
    SoloChoiceTally = Place<tPXButton32>(this, solo, "SoloChoiceTally", "", 0, at.Solo, 4, 4, Header(mtFader, ParSoloChoice));
    AutoSoloTally = Place<tPXButton32>(this, solo, "AutoSoloTally", "", 0, at.Solo, 4, 4, Header(mtFader, ParAutoSolo));
    for (tPXButton32* t : {SoloChoiceTally, AutoSoloTally}) {
        t->SetVisible(false);
        // The start value lies outside the non-negative numbers that the solo handlers work with.
        // The handlers are attached afterwards, so this setting does not reach them.
        t->SetValue(-1);
    }
    SoloChoiceTally->OnValueChange = [this](TObject* S) { SoloChoiceButtonValueChange(S); };
    AutoSoloTally->OnValueChange = [this](TObject* S) { SoloSafeButtonValueChange(S); };
    // Matches a choice value of 0: solo 1 is lit, and the auto-solo key of the side that is not
    // chosen is disabled.
    Solo1Button->SetValue(1);
    Solo2SafeButton->SetEnabled(false);
    for (tPXButton32* b : {Solo1Button, Solo2Button}) {
        b->SetLatching(true);
        b->OnChange = [this](TObject* S) { SoloChoiceButtonChange(S); };
    }
    for (tPXButton32* b : {Solo1SafeButton, Solo2SafeButton}) {
        b->SetLatching(true);
        b->OnChange = [this](TObject* S) { SoloSafeButtonChange(S); };
    }

    // Macros readout and the fader PFL of Broadcast sessions.
    auto& macros = FSectionControls[4];
    FaderStartMacroLabel = SmallLabel(this, macros, "FaderStartMacroLabel", "trigger:", 8, at.Macros, 40);
    FaderStartMacroReadout = SmallLabel(this, macros, "FaderStartMacroReadout", "(no start macros)", 8, at.Macros + 11, 105);
    AutoPFLButton = Place<tPXButton32>(this, macros, "AutoPFLButton", "fader PFL", 100, at.Macros + 2, 55, 18,
                                       Header(mtFader, ParFaderPFL));
    AutoPFLButton->SetLatching(true);
    AutoPFLButton->SetVisible(false);
    AutoPFLButton->OnChange = [this](TObject* S) { ControllerChange(S); };

    // Delay.
    auto& delay = FSectionControls[5];
    const int32_t d = at.Delay;
    DelayImage = Place<tPXBevel32>(this, delay, "DelayImage", "", 5, d, 153, 72);
    DelayImage->SetColor(0x3C5A78);
    SmallLabel(this, delay, "DelayCaption", "delay", 38, d + 3, 60);
    CoarseDelay = Place<tRotary32>(this, delay, "CoarseDelay", "", 8, d + 4, 30, 30, Header(mtDelay, ParDelay));
    // The knob works in seconds along a square curve from 0 to 1.3. FormCreate replaces curve and
    // end point when whole milliseconds are in use.
    CoarseDelay->SetCurveMin(0);
    CoarseDelay->SetCurveMax(MaxTypedDelay);
    CoarseDelay->SetCurveType(cv_Sqr);
    FineDelay = Place<tRotary32>(this, delay, "FineDelay", "", 120, d + 4, 30, 30, Header(mtDelay, ParFineDelay));
    FineDelay->SetValue(127);
    // The readout shows the total delay parameter, but a typed value is not written to it:
    // DelayTotalReadoutEditorKeyPress writes to the controllers of the coarse and fine knobs.
    auto* total = Place<tSetupKeyLabel>(this, delay, "DelayTotalReadout", "0.00", 5 + 38, d + 17, 33, 13,
                                        Header(mtDelay, ParTotalDelay));
    total->OnEditorKey = [this](char& Key) { return DelayTotalReadoutEditorKeyPress(Key); };
    DelayTotalReadout = total;
    DelayTotalReadout->SetNumeric(true);
    DelayTotalReadout->Decimal = true;
    DelayTotalReadoutLabel = SmallLabel(this, delay, "DelayTotalReadoutLabel", "mS", 5 + 38, d + 32, 33);
    NumKeyboardButton = Place<tPXButton32>(this, delay, "NumKeyboardButton", "#", 5 + 72, d + 16, 14, 15);
    NumKeyboardButton->SetLatching(true);
    // Carries the same header as the fine knob, so the number and the knob stand for one
    // parameter.
    DelaySamplesReadout = Place<tPXLabel32>(this, delay, "DelaySamplesReadout", "0", 5 + 89, d + 17, 26, 13,
                                            Header(mtDelay, ParFineDelay));
    DelaySamplesLabel = SmallLabel(this, delay, "DelaySamplesLabel", "samples", 5 + 84, d + 32, 36);
    DelayOnButton = Place<tPXButton32>(this, delay, "DelayOnButton", "", 10, d + 48, 24, 16, Header(mtDelay, ParDelayOn));
    DelayOnButton->SetLatching(true);
    SmallLabel(this, delay, "DelayOnLabel", "on", 37, d + 51, 20);
    for (tPXLabel32* r : {DelayTotalReadout, DelaySamplesReadout}) {
        r->SetColor(clBlack);
        r->Font().SetColor(clWhite);
        r->SetAlignment(taCenter);
        r->Font().SetSize(7);
    }

    // Tube.
    auto& tube = FSectionControls[6];
    const int32_t t = at.Tube;
    TubeBackImage = Place<tPXBevel32>(this, tube, "TubeBackImage", "", 5, t, 153, 72);
    TubeBackImage->SetColor(0x2A6EA0);
    // The same word is placed twice, black at one pixel right and down of the white one, which
    // gives the caption a drop shadow. The black copy is made first.
    TubeCaption2 = SmallLabel(this, tube, "TubeCaption2", "corvtube", 57, t + 3, 50);
    TubeCaption1 = SmallLabel(this, tube, "TubeCaption1", "corvtube", 56, t + 2, 50);
    TubeCaption2->Font().SetColor(clBlack);
    TubeCaption1->Font().SetColor(clWhite);
    for (tPXLabel32* l : {TubeCaption1, TubeCaption2}) l->SetAlignment(taCenter);
    TubeDrive = Place<tRotary32>(this, tube, "TubeDrive", "", 8, t + 6, 32, 32, Header(mtInput, ParTubeDrive));
    TubeDrive->SetCurveType(cv_RevLog10);
    TubeDrive->SetValue(27);
    TubeBias = Place<tRotary32>(this, tube, "TubeBias", "", 123, t + 6, 32, 32, Header(mtInput, ParTubeBias));
    TubeBias->SetValue(128);
    TubeDriveLabel = SmallLabel(this, tube, "TubeDriveLabel", "drive", 8, t + 39, 32);
    TubeBiasLabel = SmallLabel(this, tube, "TubeBiasLabel", "bias", 123, t + 39, 32);
    TubeDriveReadout = Place<tPXLabel32>(this, tube, "TubeDriveReadout", "0", 8, t + 52, 32, 13, Header(mtInput, ParTubeDrive));
    TubeBiasReadout = Place<tPXLabel32>(this, tube, "TubeBiasReadout", "0", 123, t + 52, 32, 13, Header(mtInput, ParTubeBias));
    for (tPXLabel32* r : {TubeDriveReadout, TubeBiasReadout}) {
        r->SetColor(clBlack);
        r->Font().SetColor(clWhite);
        r->Font().SetSize(7);
        r->SetAlignment(taCenter);
    }
    TubeOnButton = Place<tPXButton32>(this, tube, "TubeOnButton", "", 46, t + 20, 22, 14, Header(mtInput, ParTubeOn));
    TubeOnLabel = SmallLabel(this, tube, "TubeOnLabel", "on", 70, t + 22, 16);
    WarmthBevel = Place<tPXBevel32>(this, tube, "WarmthBevel", "", 44, t + 40, 76, 28);
    WarmthButton = Place<tPXButton32>(this, tube, "WarmthButton", "", 46, t + 48, 22, 14, Header(mtInput, ParWarmth));
    WarmthLabel = SmallLabel(this, tube, "WarmthLabel", "warmth", 70, t + 50, 40);
    for (tPXButton32* b : {TubeOnButton, WarmthButton, DelayOnButton}) b->OnChange = [this](TObject* S) { ControllerChange(S); };
    TubeOnButton->SetLatching(true);
    WarmthButton->SetLatching(true);
    // A hidden key that listens for tube and warmth changes. Its handler refreshes the open setup
    // panels, not just this one.
    TubeWarmthTallyButton = Place<tPXButton32>(this, tube, "TubeWarmthTallyButton", "", 0, t, 4, 4, Header(mtInput, ParTubeWarmthTally));
    TubeWarmthTallyButton->SetVisible(false);
    TubeWarmthTallyButton->OnValueChange = [this](TObject* S) { TubeWarmthTallyButtonValueChange(S); };
    auto meter = [&](const char* Name, int32_t Left, uint8_t Parameter) {
        auto* m = Place<tVMeter32>(this, tube, Name, "", Left, t + 6, 4, 30, Header(mtInput, Parameter));
        m->FullDraw = true;
        return m;
    };
    TubeMeterLeft = meter("TubeMeterLeft", 100, ParTubeMeterLeft);
    TubeMeterRight = meter("TubeMeterRight", 106, ParTubeMeterRight);
    // The warmth meters share place and parameters with the tube meters. SetTubeWarmthVisible
    // shows the left tube meter with warmth off and the left warmth meter with warmth on, so the
    // pairs do not appear together.
    WarmthMeterLeft = meter("WarmthMeterLeft", 100, ParTubeMeterLeft);
    WarmthMeterRight = meter("WarmthMeterRight", 106, ParTubeMeterRight);
    WarmthMeterLeft->SetVisible(false);
    WarmthMeterRight->SetVisible(false);

    for (tRotary32* r : {CoarseDelay, FineDelay, TubeDrive, TubeBias}) {
        r->SetNumGlyphs(2);
        r->OnChange = [this](TObject* S) { ControllerChange(S); };
        r->OnValueChange = [this](TObject* S) { RotaryValueChange(S); };
    }
    CoarseDelay->OnTouch = [this](TObject*) { DelayTouch(CoarseDelay); };
    FineDelay->OnTouch = [this](TObject*) { DelayTouch(FineDelay); };
    TubeDrive->OnTouch = [this](TObject*) { TubeTouch(TubeDrive); };
    TubeBias->OnTouch = [this](TObject*) { TubeTouch(TubeBias); };
    // A readout's touch counts as a touch on its knob. This is the way in for the finger, because
    // FormCreate empties the touch rectangles of the knobs and spreads the readouts over the
    // images.
    DelayTotalReadout->OnTouch = [this](TObject*) { DelayTouch(CoarseDelay); };
    DelaySamplesReadout->OnTouch = [this](TObject*) { DelayTouch(FineDelay); };
    TubeDriveReadout->OnTouch = [this](TObject*) { TubeTouch(TubeDrive); };
    TubeBiasReadout->OnTouch = [this](TObject*) { TubeTouch(TubeBias); };
    DelayTotalReadout->OnValueChange = [this](TObject* S) { DelayTotalReadoutValueChange(S); };
    DelaySamplesReadout->OnValueChange = [this](TObject* S) { ReadoutValueChange(S); };
    for (tPXLabel32* r : {TubeDriveReadout, TubeBiasReadout}) r->OnValueChange = [this](TObject* S) { ReadoutValueChange(S); };
    NumKeyboardButton->OnChange = [this](TObject* S) { NumKeyboardButtonChange(S); };

    // A channel macro added or taken away shows on the readout.
    FMacrosChanged = MacroListChanged().Subscribe([this](const tMacroListChange&) { DisplayChannelMacros(); });
}

TChannelSetupForm::~TChannelSetupForm() = default;

// Finishes what depends on console options and on the final control positions. The knob range is
// set before the base class's FormCreate runs, and touch areas are set last, after
// ExpandButtonTouchAreas, so that the rectangles given here are the ones that remain.
void TChannelSetupForm::FormCreate(TObject* Sender) {
    for (tRotary32* r : {CoarseDelay, FineDelay, TubeDrive, TubeBias}) r->SetCurvedTrack(true);
    // A linear range of 0 to 0.255 seconds replaces the square curve. Typed entry still accepts up
    // to 1.3 seconds.
    if (WholeMilliseconds()) {
        CoarseDelay->SetCurveType(cv_Lin);
        CoarseDelay->SetCurveMax(WholeMsDelayMax);
    }
    TChannelForm::FormCreate(Sender);
    AllowButtonTouch = true;
    AllowFaderTouch = true;
    // Makes the base class's channel label point at this panel's own name label.
    ChannelLabel = SetupChannelLabel;
    ExpandButtonTouchAreas(this, 2);
    const bool broadcast = ConsoleMapGlobals().BroadcastFlag;
    if (broadcast) {
        AutoPFLButton->SetVisible(true);
        // At its usual width of 105 the readout would run from 8 to 113, under the PFL key that
        // starts at 100. At 67 it ends at 75.
        FaderStartMacroLabel->SetWidth(50);
        FaderStartMacroReadout->SetWidth(67);
        // With dual AFL in a broadcast session there is no solo side to choose here. The auto-solo
        // keys stay usable, since SoloChoiceButtonValueChange enables both of them whenever that
        // option is set.
        if (DualAFL())
            for (tPXButton32* b : {Solo1Button, Solo2Button}) b->SetVisible(false);
    }
    for (tPXLabel32* l : {FaderStartMacroLabel, FaderStartMacroReadout}) l->SetTop(l->Top() + 5);

    // Colours: the images at half, the bevels at 0.73, the keys in the images at half.
    DelayImage->SetColor(ScaleColour(DelayImage->Color(), 0.5f));
    TubeBackImage->SetColor(ScaleColour(TubeBackImage->Color(), 0.5f));
    for (tPXBevel32* b : {NameBevel, SafesBevel, SettingsBevel, Solo1Bevel, Solo2Bevel, WarmthBevel})
        b->SetColor(ScaleColour(b->Color(), 0.73f));
    for (tPXButton32* b : {WarmthButton, DelayOnButton, TubeOnButton}) b->SetColor(ScaleColour(b->Color(), 0.5f));
    for (tPXBevel32* b : {SettingsBevel, SafesBevel}) b->SetBorderColour2(SetupPanelColour);

    // The readouts take the halves of their images; the rotaries take no touch themselves.
    const TRect di = DelayImage->BoundsRect(), ti = TubeBackImage->BoundsRect();
    // The strip around the keypad key divides the delay image. With the image from 5 to 158 and
    // the key at 77, the total takes 5 to 75, the key 75 to 81 and the samples 81 to 158, so the
    // three areas meet without overlapping.
    const int32_t keypadLeft = NumKeyboardButton->Left();
    for (tRotary32* r : {CoarseDelay, FineDelay, TubeDrive, TubeBias}) r->TouchRect = TRect{};
    DelayTotalReadout->TouchRect = {di.Left, di.Top, keypadLeft - 2, di.Bottom};
    DelaySamplesReadout->TouchRect = {di.Left + di.Width() / 2, di.Top, di.Right, di.Bottom};
    NumKeyboardButton->TouchRect = {keypadLeft - 2, di.Top, di.Left + di.Width() / 2, di.Bottom};
    TubeDriveReadout->TouchRect = {ti.Left, ti.Top, ti.Left + ti.Width() / 2, ti.Bottom};
    TubeBiasReadout->TouchRect = {ti.Left + ti.Width() / 2, ti.Top, ti.Right, ti.Bottom};
    // The on key lies inside the area of the total readout, so it is held to its own bounds and
    // takes no more of that area than it covers.
    DelayOnButton->TouchRect = DelayOnButton->BoundsRect();
}

// Moves each section as a block by the distance between its first control and the wanted top. If
// that control is at 40 and the section belongs at 60, its controls go down by 20 and keep their
// spacing. Empty sections and those already in place are passed over.
void TChannelSetupForm::PlaceSections(const tSetupSections& Tops) {
    const int32_t tops[] = {Tops.Name, Tops.Safes, Tops.Settings, Tops.Solo, Tops.Macros, Tops.Delay, Tops.Tube};
    for (size_t s = 0; s < FSectionControls.size(); ++s) {
        auto& section = FSectionControls[s];
        if (section.empty()) continue;
        const int32_t shift = tops[s] - section.front()->Top();
        if (shift == 0) continue;
        // A drawn control's touch rectangle follows it.
        for (TControl* c : section) c->SetTop(c->Top() + shift);
    }
    FSections = Tops;
}

// ---- The channel ----

std::string TChannelSetupForm::SetupTitle() const {
    if (!Channel) return "Ch00 Setup";
    // The high byte of a channel ID is its type and the low byte its number within the type: 1283
    // is 0x0503, type 5, number 3.
    const auto type = static_cast<uint8_t>(Channel->DataRec.ID >> 8);
    // An empty title tells SetChannel to leave the present captions alone.
    if (type == ctTalkbackInput) return {};
    const tChannel* named = Channel;
    std::string leg;
    // A buss channel is titled after the buss it belongs to, with a suffix for its leg. The leg
    // number counts from 1: an ID one above the buss's BussID gives 2. When the buss is not found
    // the channel's own name is used, and a number outside 0 to 7 adds no suffix.
    if (type == ctBusses) {
        tConsole* console = Console();
        if (tChannel* buss = console ? console->FindChannelID(Channel->DataRec.BussID) : nullptr) {
            named = buss;
            const int32_t index = Channel->DataRec.ID - buss->DataRec.BussID + 1;
            if (index >= 0 && index < 8) leg = ShortLegName(buss->DataRec.StereoMode, static_cast<uint8_t>(index));
        }
    }
    const std::string shortName = ChannelTypeConsts(static_cast<uint8_t>(named->DataRec.ID >> 8)).DefaultPrefix;
    std::string text = shortName;
    // A prefix that itself contains a space is set apart from the number by another; a prefix of
    // one word is joined straight to it, as in "Ch07 Setup".
    if (shortName.find(' ') != std::string::npos) text += ' ';
    return text + ZeroPaddedNumber(named->DataRec.nLogicalChannel, 2) + leg + " Setup";
}

// Points the panel at another channel, or at none. Name list and copy panel belong to the channel
// being left, so they are closed before the base class switches over; an open safes panel is kept
// and given the new channel. With a null channel the drawing stops after the stereo mode, and the
// previous title stays.
void TChannelSetupForm::SetChannel(tChannel* aChannel) {
    AuxRotaryAssignedTo = 0;
    LabelListButton->SetValue(0);
    CloseNames();
    if (CopyPanelCalledHere()) ChannelCopyForm()->Close();
    if (ChannelSafesForm)
        if (auto* safes = dynamic_cast<TChannelForm*>(ChannelSafesForm)) safes->SetChannel(aChannel);
    TChannelForm::SetChannel(aChannel);
    SetStereoMode();
    if (!Channel) return;
    if (const std::string title = SetupTitle(); !title.empty())
        for (tPXLabel32* l : {TitleLabel1, TitleLabel2})
            if (l) l->SetCaption(title);
    // The argument has no effect: the handler reads the tally's controller and redraws the four
    // solo keys.
    SoloChoiceButtonValueChange(Solo1Button);
    DisplayRotaryAssignment();
    const uint8_t kind = Channel->ChannelGroup();
    const bool macros = kind == ctInputs || kind == ctAuxOutputs || kind == ctGroupOutputs || kind == ctBusses ||
                        kind == ctMatrixOutputs;
    for (tPXLabel32* l : {FaderStartMacroLabel, FaderStartMacroReadout}) l->SetVisible(macros && l->Visible());
    if (macros) DisplayChannelMacros();
    SetTubeWarmthVisible();
    // Readouts are switched off while the total is drawn, then set back to what they were, since
    // they may already have been off when the call came.
    const bool active = ReadoutsActive;
    ReadoutsActive = false;
    ShowDelayTotal();
    ReadoutsActive = active;
}

void TChannelSetupForm::AssignChannelStrip(int32_t Surface, int32_t Strip) {
    nWS = static_cast<uint8_t>(Surface);
    nStrip = static_cast<uint8_t>(Strip);
    // Once on, touch-turn use stays on for this form; surface 0 turns it on. The value handlers
    // removed below are not put back by a later call, so a form assigned to a surface without
    // touch-turn keeps its knobs detached.
    UsesTouchTurn = UsesTouchTurn || Surface == 0;
    if (Surface != 0 && !UsesTouchTurn)
        // Only the user's own turns reach the controllers; the surface moves the knobs itself.
        for (tRotary32* r : {CoarseDelay, FineDelay, TubeDrive, TubeBias}) r->OnValueChange = nullptr;
}

void TChannelSetupForm::SetStereoMode() {
    TChannelForm::SetStereoMode();
    if (!Channel) return;
    const uint16_t id = Channel->DataRec.ID;
    // IDs 1280 to 1791 are types 5 and 6 (5 × 256 up to 6 × 256 + 255). For these a stereo mode
    // above 1 is not enough: the right meter also needs CopyToFolded.
    const bool auxOrGroup = id >= 1280 && id <= 1791;
    const bool wide = Channel->DataRec.StereoMode > 1 && (!auxOrGroup || CopyToFolded);
    // The right meters follow the left ones, so a change to a left meter's visibility must come
    // before this call. SetTubeWarmthVisible keeps to that order.
    TubeMeterRight->SetVisible(TubeMeterLeft->Visible() && wide);
    WarmthMeterRight->SetVisible(WarmthMeterLeft->Visible() && wide);
}

void TChannelSetupForm::DisplayChannelMacros() {
    if (!Channel) return;
    const bool broadcast = ConsoleMapGlobals().BroadcastFlag;
    bool any = false;
    // A trigger belongs to this channel when the top byte of its control ID equals the channel's
    // number and its type equals the high byte of the channel ID. For channel 0x0503 that means 3
    // and 5. A missing index or a null macro counts as nothing assigned, and one match is enough.
    if (const auto& index = MacroData().MacroTriggerIndex)
        for (const auto& [key, macro] : *index)
            if (macro && static_cast<uint8_t>(key.ControlID >> 24) == static_cast<uint8_t>(Channel->DataRec.ID) &&
                key.ChannelType == static_cast<uint8_t>(Channel->DataRec.ID >> 8)) {
                any = true;
                break;
            }
    FaderStartMacroReadout->SetCaption(any ? (broadcast ? "assigned" : "macro(s) assigned")
                                           : (broadcast ? "(none)" : "(no macros assigned)"));
    FaderStartMacroReadout->SetEnabled(any);
}

// ---- Tube and warmth ----

void TChannelSetupForm::SetTubeWarmthVisible() {
    // Tube and warmth share the image, and whichever is on hides the other's keys. With both off,
    // the tube controls show and the warmth key sits on its bevel. Until both controllers are
    // bound the state cannot be told, so nothing is changed.
    const tController* warmth = WarmthButton->TagController;
    const tController* tubeOn = TubeOnButton->TagController;
    if (!warmth || !tubeOn) return;
    const bool warm = warmth->OutputValue != 0;
    for (TControl* c : std::initializer_list<TControl*>{TubeCaption1, TubeCaption2, TubeBias, TubeBiasReadout, TubeDriveLabel,
                                                        TubeBiasLabel, TubeOnButton, TubeOnLabel, TubeDrive, TubeMeterLeft,
                                                        TubeDriveReadout})
        c->SetVisible(!warm);
    for (tPXLabel32* r : {TubeDriveReadout, TubeBiasReadout}) r->SetColor(warm ? clNone : clBlack);
    const bool tube = tubeOn->OutputValue != 0;
    WarmthButton->SetVisible(!tube);
    WarmthLabel->SetVisible(!tube);
    // From here the code asks whether the tube key is visible, so the tube controls must have been
    // shown or hidden first. The bevel is wanted only while the two keys share the image; the
    // warmth meter only when warmth has it alone.
    WarmthBevel->SetVisible(!tube && TubeOnButton->Visible());
    WarmthMeterLeft->SetVisible(!tube && !TubeOnButton->Visible());
    SetStereoMode();
    const TRect image = TubeBackImage->BoundsRect();
    // Touch areas follow the three states. Warmth alone takes the whole image. With both keys
    // shown, warmth takes the lower right part and the bias readout ends at the bevel's top. With
    // warmth hidden, the bias readout gets its full height back.
    if (WarmthButton->Visible() && !TubeOnButton->Visible()) {
        WarmthButton->TouchRect = image;
    } else if (WarmthButton->Visible()) {
        WarmthButton->TouchRect = {WarmthBevel->Left(), WarmthBevel->Top(), image.Right, image.Bottom};
        TubeBiasReadout->TouchRect.Bottom = WarmthBevel->Top();
    } else {
        TubeBiasReadout->TouchRect.Bottom = image.Bottom;
    }
}

void TChannelSetupForm::TubeWarmthTallyButtonValueChange(TObject*) {
    // The panels of the other screens are refreshed as well as this one. Screens with no setup
    // panel are skipped.
    for (tChannelFormScreen& screen : ChannelFormGlobals().Screens) {
        auto* setup = dynamic_cast<TChannelSetupForm*>(screen.SetupForm);
        if (!setup) continue;
        setup->SetTubeWarmthVisible();
        // Row assignment picks its controls by their visibility, so a panel holding the tube pair
        // has to bind it again once the visibility has changed.
        if (setup->AuxRotaryAssignedTo == AuxRowTube) setup->AssignRow(1);
        const tController* warmth = setup->WarmthButton->TagController;
        const TControl* driven = TouchTurnerCalls().TouchTurnerControl();
        // Warmth has just hidden the tube knobs, so the touch-turn control must let go of one it
        // is still turning.
        if (warmth && warmth->OutputValue != 0 && (driven == setup->TubeDrive || driven == setup->TubeBias))
            TouchTurnerCalls().TouchTurnerRelease(setup);
    }
}

// ---- Delay ----

void TChannelSetupForm::ShowDelayTotal() {
    const tController* total = DelayTotalReadout->TagController;
    if (!total) return;
    const tController* fine = DelaySamplesReadout->TagController;
    // Whole milliseconds are shown only while the fine delay is zero or unbound: 0.1254 seconds
    // reads "125". With a fine part set, the general readout with its unit label is used, so the
    // display is not rounded to a whole millisecond here.
    if (WholeMilliseconds() && (!fine || fine->OutputValue == 0)) {
        UpdateReadout(*DelayTotalReadout, std::to_string(std::lround(total->OutputValue * 1000)));
        DelayTotalReadoutLabel->SetCaption("mS");
        return;
    }
    SetReadout(*DelayTotalReadout, DelayTotalReadoutLabel);
}

void TChannelSetupForm::DelayTotalReadoutValueChange(TObject*) {
    ShowDelayTotal();
    // During an entry the keypad's unit keys are refreshed with the group's present unit and
    // repeats per bar, because a unit key pressed on the pad can change them while the editor is
    // open.
    if (FDelayEditing && DelayTotalReadout->Editor && Channel)
        if (tGroup* g = Channel->Group())
            KeyPadShowUnitButtons(DelayTotalReadout->Editor, g->DelayUnits, g->RepeatsPerBar,
                                  [this](TObject* S) { DelayUnitsButtonChange(S); });
}

// Switches the total between its entry size, 39 by 17 in bold 9, and its normal 33 by 13. Places
// are taken from the image, so this works wherever the delay section has been moved.
void TChannelSetupForm::SetDelayReadoutLarge(bool Large) {
    const TRect image = DelayImage->BoundsRect();
    tPXLabel32& r = *DelayTotalReadout;
    const TRect touch = r.TouchRect;
    if (Large) {
        r.SetBounds(image.Left + 35, image.Top + 13, 39, 17);
        r.Font().SetStyle(fsBold);
        r.Font().SetSize(9);
    } else {
        r.SetBounds(image.Left + 38, image.Top + 17, 33, 13);
        r.Font().SetStyle(TFontStyles{});
        r.Font().SetSize(7);
    }
    // The touch area is much wider than the label and was set in FormCreate. It is put back so
    // that the new bounds cannot narrow it.
    r.TouchRect = touch;
}

void TChannelSetupForm::EndDelayEdit() {
    if (DelayTotalReadout->Editor) DelayTotalReadout->EditorExit(DelayTotalReadout->Editor);
}

void TChannelSetupForm::NumKeyboardButtonChange(TObject*) {
    tController* coarse = CoarseDelay->TagController;
    // The key opens the entry, or ends the one it opened (whatever value the keypad left it at).
    if (!FDelayEditing && Channel && coarse && coarse->SecurityCheck(nWS)) {
        NumKeyboardButton->SetValue(1);
        // An open name entry is ended first, and then any delay editor left open, before the new
        // editor is made.
        EndNameEdit();
        EndDelayEdit();
        SetDelayReadoutLarge(true);
        DelayTotalReadout->Decimal = !WholeMilliseconds();
        DelayTotalReadout->Edit();
        tPXEdit32* editor = DelayTotalReadout->Editor;
        if (editor) {
            // The label's editor brought the numeric keypad (whole or decimal by the label).
            FDelayEditing = true;
            KeyPadSetEnterButton(NumKeyboardButton);
            if (tGroup* g = Channel->Group())
                KeyPadShowUnitButtons(editor, g->DelayUnits, g->RepeatsPerBar,
                                      [this](TObject* S) { DelayUnitsButtonChange(S); });
            return;
        }
    }
    // The closing path also serves a refused opening and an Edit call that gave no editor. In
    // those cases the key comes back up and the readout returns to its small size. The flag is
    // cleared first, so that value changes during the closing no longer bring up unit keys.
    FDelayEditing = false;
    EndDelayEdit();
    SetDelayReadoutLarge(false);
    NumKeyboardButton->SetValue(0);
    ShowDelayTotal();
}

bool TChannelSetupForm::DelayTotalReadoutEditorKeyPress(char& Key) {
    // Return and Escape end the entry here; other keys are left to the label. Return writes only
    // when the text was modified, and Escape drops the text.
    if (Key != char(VK_RETURN) && Key != char(VK_ESCAPE)) return false;
    tPXEdit32* editor = DelayTotalReadout->Editor;
    if (editor && Key == char(VK_RETURN) && editor->Modified()) {
        tController* coarse = CoarseDelay->TagController;
        tController* fine = FineDelay->TagController;
        try {
            // The text is read in the unit that the label beside it shows, with the channel's
            // group as a further guide. The result is held between 0 and 1.3 seconds, so a larger
            // parsed value is stored as 1.3.
            const float seconds = std::clamp(ParseDelayText(editor->Text(), DelayTotalReadoutLabel->Caption(), MaxTypedDelay,
                                                            0.0f, Channel ? Channel->ChannelGroup() : 0),
                                             0.0f, MaxTypedDelay);
            // The typed delay goes wholly into the coarse controller, so the fine part is set to
            // zero first. Otherwise an earlier fine setting would remain beside the new value.
            // Text that cannot be converted throws before this point and changes neither
            // controller.
            if (fine) UpdateController(*fine, 0.0f);
            if (coarse && seconds != coarse->OutputValue) UpdateController(*coarse, seconds);
            else editor->SetModified(false);
        } catch (const EConvertError&) {
            editor->SetModified(false);
        }
        // The controller has it: the readout shows it, not the typed text.
        editor->SetModified(false);
    } else if (editor) {
        editor->SetModified(false);
    }
    // Clearing the key and returning true keep the label from acting on the same key. The editor
    // has been marked unmodified by now, before EndDelayEdit closes it.
    Key = 0;
    FDelayEditing = false;
    EndDelayEdit();
    SetDelayReadoutLarge(false);
    NumKeyboardButton->SetValue(0);
    ShowDelayTotal();
    return true;
}

void TChannelSetupForm::DelayUnitsButtonChange(TObject* Sender) {
    auto* b = dynamic_cast<tPXButton32*>(Sender);
    auto* pad = b ? dynamic_cast<TKeyPadForm*>(b->Owner()) : nullptr;
    if (!pad || !Channel) return;
    const tPXButton32* keys[] = {pad->SecondsButton, pad->FeetButton,  pad->MetresButton, pad->BPMButton,
                                 pad->FramesButton,  nullptr,          nullptr,           nullptr,
                                 nullptr,            nullptr,          pad->DecBPBButton, pad->IncBPBButton};
    // A key's place in the array is also the value sent with the units command: seconds 0, feet 1,
    // metres 2, BPM 3, frames 4. A key that is not listed gives 12, which matches none of the
    // cases below.
    const int32_t index = static_cast<int32_t>(std::find(std::begin(keys), std::end(keys), b) - std::begin(keys));
    const uint8_t kind = Channel->ChannelGroup();
    const bool outputs = kind == ctAuxOutputs || kind == ctGroupOutputs || kind == ctBusses || kind == ctMatrixOutputs;
    if (index >= 0 && index <= 5) {
        // Delay units are set for inputs or for outputs as a whole, not for this channel, and the
        // channel's group decides which of the two commands goes out.
        CommandList().Execute(OptionsCommand, outputs ? OutputsDelayUnitsSub : InputsDelayUnitsSub, 0, index, true);
        return;
    }
    tGroup* g = Channel->Group();
    if (!g) return;
    // The limits keep the repeats between 2 and 32: at 3 a step down is still allowed and gives 2,
    // at 2 it is ignored; at 31 a step up gives 32, at 32 it is ignored.
    if (index == LessRepeatsKey && g->RepeatsPerBar >= 3)
        CommandList().Execute(OptionsCommand, RepeatsPerBarSub, 0, g->RepeatsPerBar - 1, true);
    else if (index == MoreRepeatsKey && g->RepeatsPerBar <= 31)
        CommandList().Execute(OptionsCommand, RepeatsPerBarSub, 0, g->RepeatsPerBar + 1, true);
}

// ---- Solo ----

bool TChannelSetupForm::Secure(const tIndicator32& Control) const {
    // A control with no controller bound counts as not permitted.
    return Control.TagController && Control.TagController->SecurityCheck(nWS);
}

void TChannelSetupForm::SoloChoiceButtonChange(TObject* Sender) {
    tController* k = SoloChoiceTally->TagController;
    if (!k) return;
    // The press turns the key's side of the choice over (the key may step through the
    // controller's three values itself).
    const int32_t old = RoundValue(k->OutputValue);
    // The choice has three values: 0 is solo 1, 1 is solo 2 and 2 is both. At least one side stays
    // chosen, so turning off the only one selects the other. From 0, pressing solo 1 gives 1 and
    // pressing solo 2 gives 2; from 2, pressing solo 2 gives 0.
    bool solo1 = old == 0 || old == 2, solo2 = old == 1 || old == 2;
    int32_t value = 0;
    if (Sender == Solo1Button) {
        solo1 = !solo1;
        value = solo1 ? (solo2 ? 2 : 0) : 1;
    } else {
        solo2 = !solo2;
        value = solo2 ? 1 + (solo1 ? 1 : 0) : 0;
    }
    if (k->SecurityCheck(nWS)) UpdateController(*k, static_cast<float>(value));
    // Redrawn even when the security check refused the change: the latching key has moved under
    // the finger and must return to the controller's value.
    SoloChoiceButtonValueChange(Solo1Button);
}

void TChannelSetupForm::SoloChoiceButtonValueChange(TObject*) {
    const tController* k = SoloChoiceTally->TagController;
    if (!k) return;
    const int32_t v = RoundValue(k->OutputValue);
    Solo1Button->SetValue(v == 0 || v == 2 ? 1 : 0);
    Solo2Button->SetValue(v == 1 || v == 2 ? 1 : 0);
    Solo1SafeButton->SetEnabled(Solo1Button->Value() != 0 || DualAFL());
    Solo2SafeButton->SetEnabled(Solo2Button->Value() != 0 || DualAFL());
    // The auto-solo keys light only while enabled, so they are redrawn after their enabled state
    // has been settled above.
    SoloSafeButtonValueChange(Solo1SafeButton);
}

void TChannelSetupForm::SoloSafeButtonChange(TObject* Sender) {
    tController* k = AutoSoloTally->TagController;
    if (k && k->SecurityCheck(nWS)) {
        const int32_t bit = Sender == Solo2SafeButton ? 2 : 1;
        // Bit 0 belongs to auto solo 1 and bit 1 to auto solo 2, and the press flips one without
        // touching the other: from 1, the second key gives 3, and pressing it again gives 1.
        k->SetFromSurface(OptionActive(nWS), static_cast<float>(RoundValue(k->OutputValue) ^ bit));
    }
    SoloSafeButtonValueChange(Solo1SafeButton);
}

void TChannelSetupForm::SoloSafeButtonValueChange(TObject*) {
    const tController* k = AutoSoloTally->TagController;
    const int32_t v = k ? RoundValue(k->OutputValue) : 0;
    // A disabled key shows as off even if its bit is set. The controller keeps the bit, so the key
    // lights again once its side is chosen. With no controller both show as off.
    Solo1SafeButton->SetValue(Solo1SafeButton->Enabled() && (v & 1) ? 1 : 0);
    Solo2SafeButton->SetValue(Solo2SafeButton->Enabled() && (v & 2) ? 1 : 0);
}

// ---- Name, safes, copy, presets, moving ----

void TChannelSetupForm::EndNameEdit() {
    // Does nothing when no name is being edited, so the other handlers can call it freely before
    // they open something.
    if (SetupChannelLabel->Editor) SetupChannelLabel->EditorExit(SetupChannelLabel->Editor);
}

void TChannelSetupForm::CloseNames() {
    CloseHeldForm(ChannelNamesForm);
}

void TChannelSetupForm::CloseSafes() {
    CloseHeldForm(ChannelSafesForm);
}

void TChannelSetupForm::SetupChannelLabelRelease(TObject*) {
    tPXLabel32& label = *SetupChannelLabel;
    // Editing starts when the last finger has left the label, and not again while an editor is
    // already open.
    if (label.Enabled() && label.TouchCount == 0 && label.Editable() && !label.Editor) label.Edit();
}

bool TChannelSetupForm::SetupChannelLabelEditorKeyPress(char& Key) {
    if (Key != char(VK_TAB)) return false;
    // Shift is read before the edit ends, because it is asked of the keypad through the editor,
    // which EndNameEdit closes.
    const bool shifted = SetupChannelLabel->Editor && KeyPadIsShifted(SetupChannelLabel->Editor);
    EndNameEdit();
    // Tab moves on to the next strip, with shift to the previous one. A panel with surface number
    // 0 scrolls surface 3, as the channel keys below also do.
    ScrollSurfaceStrips(nWS == 0 ? 3 : nWS, shifted ? ScrollLeftKey : ScrollRightKey);
    Key = 0;
    return true;
}

void TChannelSetupForm::LabelListButtonChange(TObject*) {
    if (LabelListButton->Value() == 0) {
        CloseNames();
        return;
    }
    EndNameEdit();
    tController* name = SetupChannelLabel->TagController;
    if (!Channel || !name || !name->SecurityCheck(nWS)) {
        LabelListButton->SetValue(0);
        return;
    }
    // The name list may call back after this panel has gone. The callback tests the token before
    // it touches any member, since its captured pointer would then be dangling.
    std::weak_ptr<bool> alive = AliveToken();
    ChannelNamesForm = ChannelNamesCalls().OpenChannelNames(*this, LabelListButton->BoundsRect(), *Channel, nWS, [this, alive] {
        if (alive.expired() || !ChannelNamesForm) return;
        // Cleared before the close handler runs, so that its CloseNames does not try to close a
        // form that is already closing.
        ChannelNamesForm = nullptr;
        ChannelNamesCloseButtonChange(nullptr);
    });
    if (!ChannelNamesForm) LabelListButton->SetValue(0);
}

void TChannelSetupForm::ChannelNamesCloseButtonChange(TObject*) {
    LabelListButton->SetValue(0);
    CloseNames();
}

void TChannelSetupForm::KeyboardButtonChange(TObject*) {
    // A name entry is ended on either press. Releasing the key needs no more than that; pressing
    // it then starts a fresh entry, if there is a channel and the name may be changed.
    EndNameEdit();
    tController* name = SetupChannelLabel->TagController;
    if (KeyboardButton->Value() == 0 || !Channel || !name || !name->SecurityCheck(nWS)) {
        KeyboardButton->SetValue(0);
        return;
    }
    CloseNames();
    SetupChannelLabel->Edit();
    tPXEdit32* editor = SetupChannelLabel->Editor;
    if (!editor) {
        KeyboardButton->SetValue(0);
        return;
    }
    // Editing may have brought up a keypad already, so one is shown only if the editor has none.
    // The keyboard key is then made the keypad's enter button.
    if (!KeyPadForEdit(editor)) ShowKeyPadForm(this, editor);
    KeyPadSetEnterButton(KeyboardButton);
}

void TChannelSetupForm::ChannelSafesButtonChange(TObject*) {
    // An open safes panel is closed whatever the key's value says, so the key cannot open a second
    // one.
    if (ChannelSafesForm || ChannelSafesButton->Value() == 0) {
        CloseSafes();
        ChannelSafesButton->SetValue(0);
        return;
    }
    TComponent* owner = nWS >= 1 && nWS <= 7 ? Owner() : Owner();
    auto* safes = CreateForm<TChannelSafesForm>(owner);
    safes->SetParent(Parent());
    // The surface number is handed over before the channel, so it is in place when the safes panel
    // sets itself up.
    safes->nWS = nWS;
    safes->SetChannel(Channel);
    const int32_t room = Parent() ? Parent()->ClientWidth() : Left() + Width() + safes->Width();
    // The panel goes to the right if it fits there, and otherwise to the left. With both forms 163
    // wide in a parent of 1024, a setup panel at 800 would need 1126, so the safes open at 637.
    // Without a parent the right side is taken.
    const int32_t left = Left() + Width() + safes->Width() <= room ? Left() + Width() : Left() - safes->Width();
    safes->SetBounds(left, Top() + SafesBevel->Top() - 5, safes->Width(), safes->Height());
    ChannelSafesForm = safes;
    std::weak_ptr<bool> alive = AliveToken();
    safes->SetVarPointer(&ChannelSafesForm);
    safes->Show();
    (void)alive;
}

void TChannelSetupForm::CopyButtonChange(TObject* Sender) {
    // Whichever copy panel is open is closed first, even one called from elsewhere. The second
    // argument below tells the new one its direction: true for "copy to".
    if (TChannelCopyForm* open = ChannelCopyForm()) open->Close();
    auto* b = dynamic_cast<tPXButton32*>(Sender);
    if (b && b->Value() != 0) OpenChannelCopyForm(*b, b == CopyToButton);
}

bool TChannelSetupForm::CopyPanelCalledHere() const {
    const TChannelCopyForm* open = ChannelCopyForm();
    // Tests whether the copy panel was opened by one of this form's two keys, so that a change of
    // channel here leaves a panel called from another form open.
    return open && open->CallingButton &&
           (open->CallingButton == CopyFromButton || open->CallingButton == CopyToButton);
}

void TChannelSetupForm::PresetsButton1Change(TObject*) {
    DisplayPresetsForm(768, 0, PresetsButton1);
    Close();
}

void TChannelSetupForm::ChannelLeftButtonChange(TObject*) { ScrollSurfaceStrips(nWS == 0 ? 3 : nWS, ScrollLeftKey); }

void TChannelSetupForm::ChannelRightButtonChange(TObject*) { ScrollSurfaceStrips(nWS == 0 ? 3 : nWS, ScrollRightKey); }

void TChannelSetupForm::FormKeyDown(uint16_t& Key) {
    // As the channel keys, whatever they step through.
    tPXButton32* key = Key == VK_LEFT ? ChannelLeftButton : Key == VK_RIGHT ? ChannelRightButton : nullptr;
    if (key && key->OnChange) key->OnChange(key);
}

void TChannelSetupForm::CloseButtonChange(TObject*) { Close(); }

void TChannelSetupForm::FormClose(TObject* Sender, TCloseAction& Action) {
    // The edits end and the borrowed knobs are given back while the controls and the strip
    // assignment still stand; the base class closes the form last.
    EndNameEdit();
    EndDelayEdit();
    TouchTurnerCalls().TouchTurnerRelease(this);
    UnassignRow();
    // The screen's slot is cleared only if it still names this form, since a newer setup panel may
    // have taken it. The remainder keeps the index within the table.
    TTouchForm*& slot = ChannelFormGlobals().Screens[static_cast<size_t>(nWS) % ChannelFormScreens].SetupForm;
    if (slot == this) slot = nullptr;
    CloseNames();
    CloseSafes();
    // The copy panel stays open on its own.
    if (CopyPanelCalledHere()) ChannelCopyForm()->CallingButton = nullptr;
    TChannelForm::FormClose(Sender, Action);
}

void TChannelSetupForm::SetInputModule(uint8_t Module) {
    // Replaces bits 8 to 15 of the header and keeps the rest: 0x0113 with module 26 becomes
    // 0x1A13. The list holds the controls that the constructor headed with mtInput; one added
    // there must be added here too, or it would stay on the old module.
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{SetupChannelLabel, TubeDrive, TubeBias, TubeDriveReadout,
                                                                TubeBiasReadout, TubeOnButton, WarmthButton,
                                                                TubeWarmthTallyButton, TubeMeterLeft, TubeMeterRight,
                                                                WarmthMeterLeft, WarmthMeterRight})
        c->MessageHeader = (c->MessageHeader & ~0xFF00u) | uint32_t{Module} << 8;
}

// ---- The surface's aux row ----

int32_t TChannelSetupForm::RotaryStrip() const { return nStrip == 12 ? 11 : nStrip <= 11 ? nStrip : 0; }

tChannelSection* TChannelSetupForm::PanelSection() const {
    // Surface number 0 has no section, so callers must expect a null result.
    tSurface* surface = GlobalSurface();
    return surface && nWS != 0 ? surface->GetChannelSection(nWS) : nullptr;
}

void TChannelSetupForm::AssignRowControllers(int32_t Surface, int32_t Row) {
    const int32_t strip = RotaryStrip();
    tSurface* surface = GlobalSurface();
    tChannelSection* section = surface ? surface->GetChannelSection(Surface) : nullptr;
    if (Row == 1 && section && strip > 0) {
        // Strips count from 1 and the aux controls from 0, so strip 3 uses controls 2 and 3.
        // RotaryStrip turns strip 12 into 11, which keeps the second control of the pair within
        // the twelve.
        const int32_t left = strip - 1, right = strip;
        if (AuxRotaryAssignedTo == AuxRowDelay) {
            tSurfaceAssigner::AssignSwitch(section->GetAuxSwitch(0, left), DelayOnButton);
            tSurfaceAssigner::AssignRotary(section->GetAuxRotary(0, left), CoarseDelay);
            // The delay pair has one switch, so the other position is cleared; otherwise it would
            // keep what was bound to it before.
            tSurfaceAssigner::AssignSwitch(section->GetAuxSwitch(0, right), nullptr);
            tSurfaceAssigner::AssignRotary(section->GetAuxRotary(0, right), FineDelay);
        } else if (AuxRotaryAssignedTo == AuxRowTube) {
            // Visible controls decide the binding. While warmth hides the tube controls, their
            // places are cleared and only the warmth switch is bound.
            const bool tube = TubeOnButton->Visible();
            tSurfaceAssigner::AssignSwitch(section->GetAuxSwitch(0, left), tube ? TubeOnButton : nullptr);
            tSurfaceAssigner::AssignRotary(section->GetAuxRotary(0, left), tube ? TubeDrive : nullptr);
            tSurfaceAssigner::AssignRotary(section->GetAuxRotary(0, right), tube ? TubeBias : nullptr);
            tSurfaceAssigner::AssignSwitch(section->GetAuxSwitch(0, right), WarmthButton->Visible() ? WarmthButton : nullptr);
        }
    }
    DisplayRotaryAssignment();
}

void TChannelSetupForm::AuxRowTouch(tRotary32* Rotary, uint8_t Code, tRotary32* First, tRotary32* Second, const char* Name,
                                    tIndicator32* Switch, const char* Line4) {
    // With touch-turn, a touch hands the knob and its switch to the shared control. A second touch
    // on the same knob lets it go, and so does a touch with no switch to offer, as when warmth has
    // hidden the tube controls.
    if (UsesTouchTurn) {
        tTouchTurnerCalls& turner = TouchTurnerCalls();
        if (turner.TouchTurnerControl() == Rotary || !Switch) {
            turner.TouchTurnerRelease(this);
            return;
        }
        const auto colour = static_cast<uint32_t>(Rotary->GradColour());
        turner.TouchTurnerAssignRotary(Rotary, Switch, colour);
        turner.TouchTurnerSetLCDColour(SetupTitle(), Name, "ON/OFF", Line4, colour);
        return;
    }
    // On a surface there are three cases: a row waiting for an assignment takes the touched knob;
    // a pair already marked as held is handed back to the strips; otherwise this panel claims the
    // aux row for the pair.
    if (const TSurfaceForm* surface = nWS != 0 ? SurfaceFormOf(nWS) : nullptr; surface && surface->RowForTouchAssignment > 0) {
        SetRowAssignment(surface->RowForTouchAssignment, Rotary);
    } else if (First->GlyphIndex() != 0 && Second->GlyphIndex() != 0) {
        // The code is cleared before the strips take their row back, so the redraw at the end no
        // longer counts the pair as held by this panel.
        AuxRotaryAssignedTo = 0;
        if (const int32_t strip = RotaryStrip(); strip > 0 && !SurfaceOptionOrMaster(nWS)) {
            for (int32_t s : {strip, strip + 1}) StripFormCalls().AssignStripRow(nWS, s, 1);
        }
    } else {
        AuxRotaryAssignedTo = Code;
        AssignRow(1);
    }
    DisplayRotaryAssignment();
}

void TChannelSetupForm::DelayTouch(tRotary32* Rotary) {
    AuxRowTouch(Rotary, AuxRowDelay, CoarseDelay, FineDelay, "DELAY", DelayOnButton,
                Rotary == CoarseDelay ? "COARSE" : "FINE");
}

void TChannelSetupForm::TubeTouch(tRotary32* Rotary) {
    tIndicator32* sw = nullptr;
    // Drive is paired with the tube switch. Bias takes the warmth switch while that is shown, and
    // the tube switch once warmth is hidden. With the tube controls hidden no switch is passed.
    if (TubeOnButton->Visible()) {
        if (Rotary == TubeDrive) sw = TubeOnButton;
        else sw = WarmthButton->Visible() ? WarmthButton : static_cast<tIndicator32*>(TubeOnButton);
    }
    AuxRowTouch(Rotary, AuxRowTube, TubeDrive, TubeBias, "TUBE", sw, Rotary == TubeDrive ? "DRIVE" : "BIAS");
}

void TChannelSetupForm::DisplayRotaryAssignment() {
    tChannelSection* section = PanelSection();
    const int32_t strip = RotaryStrip();
    const tRotary32* rotaries[] = {CoarseDelay, FineDelay, TubeDrive, TubeBias};
    for (const tRotary32* r : rotaries) {
        const bool delay = r == CoarseDelay || r == FineDelay;
        // A knob is marked as held if this panel's code covers it, or if a rotary on one of the
        // strip's aux rows drives the same controller. Controllers are compared, not controls, so
        // a binding made through another form's control counts as well. AuxRowTouch reads these
        // marks to decide between claiming and releasing.
        bool held = (delay && AuxRotaryAssignedTo == AuxRowDelay) || (!delay && AuxRotaryAssignedTo == AuxRowTube);
        const tController* k = r->TagController;
        for (int32_t row = 1; !held && k && section && strip > 0 && row <= section->GetAuxRowCount(); ++row) {
            tSurfaceRotary* rotary = section->GetChannelRotary(row, strip);
            auto* bound = rotary ? dynamic_cast<tIndicator32*>(rotary->Bound<TControl>()) : nullptr;
            held = bound && bound->TagController == k;
        }
        const_cast<tRotary32*>(r)->SetGlyphIndex(held ? 1 : 0);
    }
}

void TChannelSetupForm::UnassignRow() {
    // On an option or master surface nothing is undone, and the two codes keep their values.
    if (SurfaceOptionOrMaster(nWS)) return;
    const int32_t strip = RotaryStrip();
    if (strip <= 0) return;
    tSurface* surface = GlobalSurface();
    tChannelSection* section = surface ? surface->GetChannelSection(nWS) : nullptr;
    for (int32_t row : {0, 1}) {
        // Row 0 is the top row and row 1 the aux row, and a row that this panel has not claimed is
        // left alone.
        if ((row == 0 && TopRotaryAssignedTo == 0) || (row == 1 && AuxRotaryAssignedTo == 0)) continue;
        // The buss merge level (code 1) takes the panel's strip alone; the others two strips.
        const int32_t last = row == 1 && AuxRotaryAssignedTo == 1 ? strip : strip + 1;
        for (int32_t s = strip; s <= last; ++s) {
            // The strip's own form is asked first to take the row back. Where it does not, the
            // switch and rotary are unbound directly, so that they stop pointing at the controls
            // of a closing form.
            if (StripFormCalls().AssignStripRow(nWS, s, row)) continue;
            if (!section) continue;
            tSurfaceAssigner::AssignSwitch(section->GetChannelSwitch(row, s), nullptr);
            tSurfaceAssigner::AssignRotary(section->GetChannelRotary(row, s), nullptr);
        }
    }
    TopRotaryAssignedTo = 0;
    AuxRotaryAssignedTo = 0;
}

// Compares addresses, so a panel matches only if it shows this very channel object. The forms
// returned are not owned by the caller, and the list should be used at once, since a panel may
// close later.
std::vector<TChannelSetupForm*> SetupFormsShowing(const tChannel& Channel) {
    std::vector<TChannelSetupForm*> forms;
    for (tChannelFormScreen& screen : ChannelFormGlobals().Screens)
        if (auto* f = dynamic_cast<TChannelSetupForm*>(screen.SetupForm); f && f->Channel == &Channel) forms.push_back(f);
    return forms;
}

} // namespace zx
