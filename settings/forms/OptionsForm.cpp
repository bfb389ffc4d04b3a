/*
 * Builds the console's options panel, a tabbed form of buttons, knobs and labels, and the window
 * object through which other code opens, closes and refreshes it. The page builders pair most
 * controls with a small function that reads the stored option, and keep these pairs in FShown. A
 * press or a turn sends an option command or writes the option; GetValues then reads the options
 * back into the controls, as it also does when an option changes elsewhere. FReading is true
 * during such a refresh, so that a control being set does not send its command again. The pages
 * must be built before GetValues runs, because it looks controls up by name and uses many of them
 * without a null test. One pointer, PanelVar, tells the whole unit whether a panel is open.
 */
#include "settings/forms/OptionsForm.h"
#include "settings/forms/SystemStatusForm.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <utility>

#include "external/WavesLink.h"
#include "external/RemoteDLLHub.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/FormCalls.h"
#include "foundation/Globals.h"
#include "foundation/Group.h"
#include "foundation/LCDPalette.h"
#include "foundation/Channel.h"
#include "foundation/SessionState.h"
#include "links/NetMessages.h"
#include "platform/Graphics.h"
#include "platform/Timers.h"
#include "platform/UnitState.h"
#include "platform/widgets/Forms.h"
#include "settings/ConsoleSettings.h"
#include "settings/Options.h"
#include "settings/RemoteSettings.h"
#include "snapshots/SnapshotData.h"
#include "snapshots/forms/CueModesForm.h"
#include "snapshots/forms/SnapshotsForm.h"
#include "surfaces/ScreenSwitching.h"
#include "surfaces/Spiller.h"
#include "surfaces/SurfaceCommands.h"
#include "ui/ButtonList.h"
#include "ui/ConfirmForms.h"
#include "ui/Indicators32.h"
#include "ui/Sliders32.h"
#include "ui/TouchFram.h"
#include "ui/TouchServices.h"
#include "ui/TouchTurnerCalls.h"

namespace zx {

namespace {

// The tabs start PageTop below the form's top, which leaves room for the line about options that
// are not saved. A page control is therefore 900 - 8 = 892 wide and 640 - 72 - 4 = 564 high before
// scaling. RowPitch is the step from one option row to the next.
constexpr int32_t FormWidth = 900, FormHeight = 640, PageTop = 72, RowPitch = 44;
// The encoder's ring and LCD border over a knob without a colour of its own: yellow.
constexpr uint32_t KnobRingColour = 0x00FFFF;

// Holds the one pointer to the open panel. It is returned by reference, so OpenPanel, ClosePanel,
// the destructor and the unit reset all change the same variable.
TOptionsForm*& PanelVar() {
    static TOptionsForm* f = nullptr;
    return f;
}
// Forgets the panel without closing or deleting it; the form's lifetime is left to its owner.
void ResetOptionsPanel() { PanelVar() = nullptr; }
// The bool exists so that the registration runs during static initialisation; its value is not
// read, hence maybe_unused.
[[maybe_unused]] const bool OptionsPanelResetRegistered = RegisterUnitReset("OptionsForm", &ResetOptionsPanel);

tConsoleRec& Rec() { return ConsoleMapGlobals().ConsoleRec; }
tConsoleOptionsRec& Opts() { return ConsoleMapGlobals().ConsoleOptions; }
// Gives exactly 0 or 1, so the result can go straight into a button's value or be compared with a
// Radio tag. For example Field 0x1000 with Bit 12 gives 1, and with Bit 11 gives 0.
int32_t Bit(uint32_t Field, int Bit) { return (Field >> Bit) & 1; }
bool Theatre() { return ConsoleMapGlobals().TheatreFlag; }
bool Broadcast() { return ConsoleMapGlobals().BroadcastFlag; }

// Takes the value before the index, the reverse of Execute's own order, because most options here
// have no index. Swapping the last two arguments would still compile.
void Exec(uint16_t SubID, int32_t Value, int32_t Index = 0) {
    CommandList().Execute(OptionsSection, SubID, Index, Value, true);
}
// The fader-off LCD colour has no command entry: the panel passes it to the handler itself.
void SetFaderOffColour(int32_t Value) { ExecuteOptionCommand(nullptr, 54, 0, Value, true); }
// The console-only options the panel applies without passing them on.
void Direct(uint16_t SubID, int32_t Value) { ExecuteOptionCommand(nullptr, SubID, 0, Value, false); }

// The first group of the types that has channels.
tGroup* FirstGroup(std::initializer_list<uint8_t> Types) {
    tConsole* c = Console();
    if (!c) return nullptr;
    // The order of the list is the order of preference, and a group without channels is passed
    // over. With {6, 16, 5}, an empty group 6 and channels in 16, the result is group 16.
    for (uint8_t t : Types)
        if (tGroup* g = c->FindGroup(t); g && g->Count() > 0) return g;
    return nullptr;
}
// The first channel speaks for its whole group. When no listed group has channels the result is
// -1, which matches none of the meter points on the Meters page, so no button there lights.
int32_t FirstMeterPoint(std::initializer_list<uint8_t> Types) {
    tGroup* g = FirstGroup(Types);
    return g ? g->Items(0)->DataRec.BridgeMeterID : -1;
}


// The exclusion rows of the Theatre page: 0 the whole console's, 1..4 sections A to D, then the
// player row.
constexpr int32_t ExclusionPlayerRow = 5;
// A kind 12 entry holds up to two fader-module parameter numbers, one per byte.
bool ExclusionLit(int32_t Row, uint32_t Header) {
    // The header's upper half is the exclusion kind and its lower half the mask: 0xC0021 is kind
    // 12 with mask 33. A kind beyond the list counts as not excluded, which also keeps the array
    // reads below in range.
    const auto kind = size_t(Header >> 16);
    const tSnapshotList& l = SnapshotList();
    if (kind >= l.AutoUpdateExclusions.size()) return false;
    // Rows 1 to 4 map to section indexes 0 to 3, hence Row - 1.
    const uint16_t e = Row == 0 ? l.AutoUpdateExclusions[kind]
                       : Row == ExclusionPlayerRow ? l.PlayerUpdateExclusions[kind]
                                                   : l.SectionAutoUpdateExclusions[size_t(Row - 1)][kind];
    // For kinds other than 12 a single button covers the whole entry, so any non-zero mask lights
    // it.
    if (kind != 12) return e != 0;
    // The fader button's lower half is 33, and the mute button's is 8704, which is 34 x 256, so it
    // falls to 34. An entry of 8737 (33 + 8704) holds 33 in its low byte and 34 in its high byte
    // and lights both buttons.
    const int32_t want = (Header & 0xFFFF) == 33 ? 33 : 34;
    return (e & 0xFF) == want || (e >> 8) == want;
}

// What the touch-turn LCD says over each knob (lines split at "_") and the button the encoder's
// switch presses with it.
struct tKnobHint {
    // The name the knob is created with in its page builder; it is the key of the table.
    const char* Knob;
    const char* Hint;
    // The name of a button on the panel, or null when the encoder's switch has nothing to press.
    const char* Button;
};
// The link between a knob and its row here is the name alone. Renaming a knob or a button in a
// page builder without changing this table loses the hint or the switch without any compile error.
constexpr tKnobHint KnobHints[] = {
    {"AutoExpandTimeKnob", "AUTO-EXPAND_TIME", "AutoExpandExcludeOffButton"},
    {"AutoCancelTimeKnob", "AUTO-CANCEL_TIME", "AutoCancel2ndFunctionButton"},
    {"AutoRevertLCDTimeKnob", "AUTO-REVERT_LCD_TIME", "AutoRevertLCDSoloButton"},
    {"BackstopPositionKnob", "BACKSTOP_POSITION", nullptr},
    {"BackstopTriggerKnob", "BACKSTOP_TRIGGER", nullptr},
    {"DelayBPBKnob", "BEATS_PER BAR", nullptr},
    {"SurfaceLEDsKnob", "SURFACE_LEDS", nullptr},
    {"TouchScreensKnob", "TOUCH_SCREENS", nullptr},
    {"BridgeScreensKnob", "BRIDGE_SCREENS", nullptr},
    {"BridgeLightsKnob", "BRIDGE_LIGHTS", "BridgeLightsWhiteButton"},
    {"LCDsKnob", "SURFACE_LCDS", nullptr},
    {"LEDBarKnob", "LED_BAR", nullptr},
    {"KeyboardLEDKnob", "KEYBOARD_LEDS", nullptr},
    {"BankSwitchScreensKnob", "BANK SWITCH_SCREENS", nullptr},
    {"MeterLEDKnob", "METER_LEDS", nullptr},
    {"MeterAttackKnob", "METER_ATTACK", nullptr},
    {"MeterReleaseKnob", "METER_RELEASE", nullptr},
    {"MeterPeakHoldKnob", "METER_PEAK HOLD", nullptr},
    {"OversHoldKnob", "OVERS_HOLD", nullptr},
    {"MessageDisplayKnob", "MESSAGE_DISPLAY TIME", "MessageDisplayButton"},
    {"AutoSaveTimeKnob", "AUTO-SAVE_TIME", "AutoSaveButton"},
};
// Returns null for a name that is not in the table; KnobRow and KnobTouch both allow for that.
const tKnobHint* KnobHintOf(const std::string& Knob) {
    for (const tKnobHint& h : KnobHints)
        if (Knob == h.Knob) return &h;
    return nullptr;
}
// Up to three lines of a hint, split at "_".
std::array<std::string, 3> HintLines(const std::string& Hint) {
    // Lines that are not reached stay empty strings, so callers can use all three.
    // "AUTO-REVERT_LCD_TIME" gives AUTO-REVERT, LCD and TIME; "BEATS_PER BAR" gives BEATS, PER BAR
    // and an empty third line.
    std::array<std::string, 3> lines;
    size_t line = 0, from = 0;
    while (line < lines.size()) {
        const size_t cut = Hint.find('_', from);
        lines[line++] = Hint.substr(from, cut == std::string::npos ? std::string::npos : cut - from);
        // No further separator means this was the last piece. Text after a third separator would
        // be dropped, since the loop stops at three lines.
        if (cut == std::string::npos) break;
        from = cut + 1;
    }
    return lines;
}
} // namespace

// ==== The panel ====

TOptionsForm* OptionsForm() { return PanelVar(); }

// Creates a control of the panel, owned by the form and shown on Parent. The order of the bounds
// is X, Y, width, height, in design units that Rescale later multiplies.
template <class T>
T* TOptionsForm::Make(TWinControl* Parent, const std::string& Name, int32_t X, int32_t Y, int32_t W, int32_t H,
                      const std::string& Caption, int32_t Tag) {
    T* c = zx::Make<T>(this);
    c->SetName(Name);
    c->SetParent(Parent);
    c->SetBounds(X, Y, W, H);
    c->SetCaption(Caption);
    c->Tag = Tag;
    // Indicators are also entered in FControls under their name, which is what Control, Button and
    // Knob search. Names must be unique: a second control with the same name would take over the
    // entry of the first.
    if (auto* i = dynamic_cast<tIndicator32*>(c)) FControls[Name] = i;
    return c;
}

// Returns null for an unknown name. Many callers use the result directly and so depend on the page
// builder that made the control.
tIndicator32* TOptionsForm::Control(const std::string& Name) const {
    auto it = FControls.find(Name);
    return it == FControls.end() ? nullptr : it->second;
}
// Null also when the name belongs to a control of another kind, for example a label or a knob.
tPXButton32* TOptionsForm::Button(const std::string& Name) const { return dynamic_cast<tPXButton32*>(Control(Name)); }
tRotary32* TOptionsForm::Knob(const std::string& Name) const { return dynamic_cast<tRotary32*>(Control(Name)); }

// The label is registered under Name like the buttons are, so that FormCreate and GetValues can
// hide it or change its text later.
void TOptionsForm::Label(TWinControl* Page, const std::string& Name, int32_t X, int32_t Y, int32_t W,
                         const std::string& Text) {
    Make<tPXLabel32>(Page, Name, X, Y, W, 24, Text);
}

// A "NO|YES" button that executes 600/SubID with its new value.
tPXButton32* TOptionsForm::TwoState(TWinControl* Page, const std::string& Name, int32_t X, int32_t Y, uint16_t SubID,
                                    std::function<int32_t()> Value) {
    auto* b = Make<tPXButton32>(Page, Name, X, Y, 70, 36, "NO|YES");
    b->SetLatching(true);
    // Section and sub-number are packed into one number, the section in the upper 16 bits, so that
    // one shared handler can serve every button made here.
    b->MessageHeader = (uint32_t(OptionsSection) << 16) | SubID;
    b->OnChange = [this](TObject* S) {
        // Without the FReading test, a refresh that changes the button could send the option's
        // command as if the user had pressed it.
        if (!FReading) CommandButtonChange(S);
    };
    // Registers the reader, so GetValues keeps the button in step with the option even when the
    // change comes from elsewhere.
    FShown.push_back({b, std::move(Value)});
    return b;
}

// The general button: Value reads the state to show, and Pressed runs after the button has
// latched, so it sees the new state in Value(). TwoState is the shorter form for a plain option
// command.
tPXButton32* TOptionsForm::Custom(TWinControl* Page, const std::string& Name, int32_t X, int32_t Y, int32_t W,
                                  const std::string& Caption, int32_t Tag, std::function<int32_t()> Value,
                                  std::function<void(tPXButton32&)> Pressed) {
    auto* b = Make<tPXButton32>(Page, Name, X, Y, W, 36, Caption, Tag);
    b->SetLatching(true);
    b->OnChange = [this, b, Pressed = std::move(Pressed)](TObject*) {
        if (!FReading) Pressed(*b);
    };
    // A null Value means that a refresh does not drive this button through FShown. Its state is
    // then set by name, as for the Optocore buttons, or by its own handler.
    if (Value) FShown.push_back({b, std::move(Value)});
    return b;
}

// Buttons of one choice: pressing the lit one relights it; another one chooses its tag.
void TOptionsForm::Radio(TWinControl* Page, const std::string& Prefix, int32_t X, int32_t Y,
                         const std::vector<std::pair<std::string, int32_t>>& Buttons, std::function<int32_t()> Stored,
                         std::function<void(int32_t)> Choose) {
    // The buttons are named Prefix plus tag, such as AutoPFL0 and AutoPFL1, and FormCreate hides
    // some of them by these names. They are 84 wide and 88 apart.
    int32_t x = X;
    for (const auto& [caption, tag] : Buttons) {
        const std::string name = Prefix + std::to_string(tag);
        // A button is lit exactly when the stored choice equals its tag, so the group's state
        // lives in the option and not in the buttons.
        Custom(Page, name, x, Y, 84, caption, tag, [Stored, tag = tag] { return Stored() == tag ? 1 : 0; },
               [this, Stored, Choose, tag = tag](tPXButton32& b) {
                   // The buttons latch, so pressing the lit one has just turned it off; it is set
                   // back to 1 and nothing is sent. For another button the command goes out, and
                   // GetValues then puts out the one that was lit before.
                   if (Stored() != tag) Choose(tag);
                   else b.SetValue(1);
                   GetValues();
               });
        x += 88;
    }
}

// Makes a knob with a number beside it and a unit label, named Name, Name + "Readout" and Name +
// "Unit". The three are separate controls on the page, so hiding a knob means hiding all three.
tRotary32* TOptionsForm::KnobRow(TWinControl* Page, const std::string& Name, int32_t X, int32_t Y, int32_t Lo,
                                 int32_t Hi, const std::string& Unit, std::function<int32_t()> Stored,
                                 std::function<void(int32_t)> Apply) {
    auto* k = Make<tRotary32>(Page, Name, X, Y, 40, 40, "");
    if (const tKnobHint* h = KnobHintOf(Name)) k->Hint = h->Hint;
    // Touch and mouse movement both lead to KnobTouch, which gives the touch-turn encoder to this
    // knob.
    k->OnTouch = [this, k](TObject*) { KnobTouch(*k); };
    k->OnMouseMove = [this, k](TObject*, TShiftState, int32_t, int32_t) { KnobTouch(*k); };
    // The knob's 0..255 travel spread over the option's range.
    k->SetCurveMin(float(Lo));
    k->SetCurveMax(float(Hi));
    k->SetCurveType(cv_Int);
    // Clamping first means a stored value outside the range shows as the nearest end. With Lo 1
    // and Hi 15, a stored 20 puts the knob where 15 lies.
    const auto toValue = [k, Lo, Hi](int32_t v) { return k->GetCurveValueIndex(float(std::clamp(v, Lo, Hi))); };
    const auto fromValue = [k](int32_t raw) { return static_cast<int32_t>(k->FindCurveValue(raw)); };
    auto* readout = Make<tPXLabel32>(Page, Name + "Readout", X + 44, Y + 8, 50, 24, "");
    Label(Page, Name + "Unit", X + 96, Y + 8, 60, Unit);
    k->OnChange = [this, k, readout, Stored, Apply, fromValue](TObject*) {
        k->Invalidate();
        const int32_t v = fromValue(k->Value());
        // Several knob positions can stand for the same option value: a range of 1 to 15 has 15
        // values for 256 positions. Comparing with the stored value sends the command once per
        // real change instead of on every small movement.
        if (!FReading && v != Stored()) Apply(v);
        // Shows the stored option and not the knob's own number, so after Apply the readout tells
        // what was actually kept.
        readout->SetCaption(std::to_string(Stored()));
    };
    // GetValues calls SetValue itself only for buttons, so this reader moves the knob as its side
    // effect. The returned number is not used for a knob.
    FShown.push_back({k, [k, Stored, toValue] {
                          k->SetValue(toValue(Stored()));
                          return k->Value();
                      }});
    // The same arrangement for the text: the reader writes the caption, and its return value only
    // satisfies the signature.
    FShown.push_back({readout, [readout, Stored] {
                          readout->SetCaption(std::to_string(Stored()));
                          return readout->Value();
                      }});
    return k;
}

TOptionsForm::TOptionsForm(TComponent* AOwner) : TTouchForm(AOwner) {
    SetName("OptionsForm");
    SetFormStyle(fsStayOnTop);
    SetBounds(Left(), Top(), FormWidth, FormHeight);
    SetTitle("Options");
    Make<tPXLabel32>(this, "MarkedLabel", 8, 34, 120, 22, "Options marked");
    Make<tPXLabel32>(this, "AsteriskLabel", 130, 34, 14, 22, "*");
    Make<tPXLabel32>(this, "NotSavedLabel", 146, 34, 460, 22,
                     "are not saved in session files, but remain set on the console");
    // Shows the same option as ABSwitchesAudioButton on the Surface page: both use sub-number 17
    // and bit 12 of MiscOptions. A refresh sets the two together.
    auto* ab = TwoState(this, "tPXButton321", 760, 30, 17, [] { return Bit(Rec().MiscOptions, 12); });
    (void)ab;
    PageControl = zx::Make<TPageControl>(this);
    PageControl->SetName("PageControl");
    // Its active tab's bar reaches one row below the tabs.
    PageControl->ActiveBarBelow = 1;
    PageControl->SetParent(this);
    PassPointerMessagesToParent(*PageControl);
    PageControl->SetBounds(4, PageTop, FormWidth - 8, FormHeight - PageTop - 4);
    PageControl->OnChange = [this](TObject* S) { PageControlChange(S); };
    // The order of these calls fixes the page indexes, and LastOptionsPage stores such an index,
    // so inserting a page changes which one a stored number opens. Theatre comes last, so removing
    // it in FormCreate does not shift the others.
    ScreenSheet = PageControl->AddPage("ScreenSheet", "Surface");
    FadersSheet = PageControl->AddPage("FadersSheet", "Faders");
    SoloSheet = PageControl->AddPage("SoloSheet", "Solo");
    GangsSheet = PageControl->AddPage("GangsSheet", "Gangs");
    Delays = PageControl->AddPage("Delays", "Delays");
    DisableSheet = PageControl->AddPage("DisableSheet", "Disable");
    BrightnessSheet = PageControl->AddPage("BrightnessSheet", "Brightness");
    MetersSheet = PageControl->AddPage("MetersSheet", "Meters");
    StartupSheet = PageControl->AddPage("StartupSheet", "Console");
    StatusSheet = PageControl->AddPage("StatusSheet", "Status");
    TheatreSheet = PageControl->AddPage("TheatreSheet", "Theatre");
    // The builders need their sheets, so they follow the AddPage calls. They also create every
    // control that GetValues later asks for by name.
    BuildSurfacePage();
    BuildFadersPage();
    BuildSoloPage();
    BuildGangsPage();
    BuildDelaysPage();
    BuildDisablePage();
    BuildBrightnessPage();
    BuildMetersPage();
    BuildConsolePage();
    BuildStatusPage();
    BuildTheatrePage();
    // Subscribed last, because the callback refreshes the panel and needs the finished pages. The
    // subscription is kept in FOptionChanged, and FormClose ends it.
    FOptionChanged = OptionChanged().Subscribe([this](uint16_t SubID, int32_t) {
        // The Waves option and the console network switched on fill the adapter list.
        if ((SubID == 160 && WavesLink().WavesEnabled) || (SubID == 163 && OptionValues().Network)) GetNetworkList();
        GetValues();
    });
}

TOptionsForm::~TOptionsForm() {
    // ClosePanel clears the pointer before the form is gone, and a new panel may already be stored
    // there. The comparison keeps an old form's destructor from wiping the new one's entry.
    if (PanelVar() == this) PanelVar() = nullptr;
}

void TOptionsForm::BuildSurfacePage() {
    TTabsheet* p = ScreenSheet;
    struct tRow {
        const char* Name;
        const char* Text;
        uint16_t SubID;
        std::function<int32_t()> Value;
    };
    // A row needs a unique name, its text, the sub-number sent on a press and the reader for its
    // state. The number and the reader must mean the same option, or the button would jump back at
    // the next refresh.
    const tRow rows[] = {
        {"AlphaKeyPadButton", "Use touch keyboard", 10, [] { return int32_t(Rec().TouchKeyboard != 0); }},
        {"ExpandEQButton", "Auto expand EQ", 11, [] { return Bit(Rec().InputAssignment, 4); }},
        {"ExpandDynamicsButton", "Auto expand Dynamics", 12, [] { return Bit(Rec().InputAssignment, 5); }},
        {"AutoExpandExcludeOffButton", "Auto expand excludes OFF", 135, [] { return int32_t(Opts().AutoExpandExcludesOff); }},
        {"ABSwitchesAudioButton", "Engine A/B Switches Audio", 17, [] { return Bit(Rec().MiscOptions, 12); }},
        {"AutoCancel2ndFunctionButton", "Auto-Cancel 2nd Function", 28, [] { return Bit(Rec().MiscOptions, 14); }},
        {"RoundReadoutsButton", "Round dB readouts", 27, [] { return Bit(Rec().LCDoptions, 2); }},
        {"Global2ndFunctionButton", "Global 2nd Function", 65, [] { return Bit(Rec().ExtraOptions, 0); }},
        {"SnapshotsOverviewButton", "Snapshots on Overview", 55, [] { return int32_t(SnapshotList().OverviewVisible); }},
        {"GlobalQuickSelectButton", "Global Quick Select", 101, [] { return Bit(Rec().ExtraOptions, 4); }},
        {"AutoRevertLCDSoloButton", "Auto-Revert LCD Solo", 150, [] { return Bit(Rec().LCDoptions, 6); }},
        {"SwitchCenterActiveLayerUponHold", "Bank Switch Hold Affects Centre", 145,
         [] { return int32_t(Opts().HoldBankScreenAffectsCentreScreen); }},
    };
    // Twelve rows at a pitch of 44 run from 8 to 492, which fits the 564 high page control.
    int32_t y = 8;
    for (const auto& r : rows) {
        Label(p, std::string(r.Name) + "Label", 8, y + 6, 300, r.Text);
        TwoState(p, r.Name, 320, y, r.SubID, r.Value);
        y += RowPitch;
    }
    // Aux to masters shares its row of buttons with dual AFL/PFL.
    Label(p, "AuxToMastersLabel", 450, 14, 260, "Aux To Masters on buttons");
    // Made with Custom because a press may need a warning before the command.
    Custom(p, "AuxToMastersButton", 720, 8, 70, "NO|YES", 0, [] { return Bit(Rec().InputAssignment, 6); },
           [](tPXButton32& b) {
               // Bit 3 of ExtraOptions is tested before command 13 goes out, so the warning
               // reflects the state that the press found. Switching the option off shows no
               // warning.
               if (b.Value() && Bit(Rec().ExtraOptions, 3))
                   FormCalls().ShowWarning(0, "Dual AFL/PFL has been turned off because it uses the same row of "
                                              "buttons as Aux to Masters");
               Exec(13, b.Value());
           });
    Label(p, "LargeNamesLabel", 450, 58, 260, "Large LCD names");
    // The two large-name buttons are separate options with their own bits, 0 and 4, and commands,
    // 15 and 19. They are not a Radio, so both may be dark.
    Custom(p, "LargeNamesButton", 620, 52, 84, "with dBs", 0, [] { return Bit(Rec().LCDoptions, 0); },
           [](tPXButton32& b) { Exec(15, b.Value()); });
    Custom(p, "LargeNamesOnlyButton", 708, 52, 84, "name only", 0, [] { return Bit(Rec().LCDoptions, 4); },
           [](tPXButton32& b) { Exec(19, b.Value()); });
    Label(p, "BriefMuteDimsLabel", 450, 102, 260, "Brief mute dims speakers");
    Custom(p, "BriefMuteDimsButton", 720, 96, 70, "NO|YES", 0, [] { return int32_t(OptionValues().BriefMuteDimsSpeakers); },
           [](tPXButton32& b) { Exec(102, b.Value()); });
    Label(p, "EXTouchTurnLabel", 450, 146, 260, "KR-419 Touch Turn");
    Custom(p, "EXTouchTurnButton", 720, 140, 70, "NO|YES", 0, [] { return Bit(Rec().Selected4AuxAssignment, 7); },
           [](tPXButton32& b) { Exec(121, b.Value()); });
    Label(p, "PannerTypeLabel", 450, 190, 110, "Panner Type");
    Radio(p, "PannerType", 560, 184, {{"type 1", 0}, {"type 2", 1}}, [] { return Bit(Rec().MiscOptions, 10); },
          [](int32_t v) { ExecuteOptionCommand(nullptr, 42, 0, v, true); });
    // The three time knobs show seconds kept in Globals and limit them to 1 to 15, so a knob here
    // cannot choose zero.
    KnobRow(p, "AutoExpandTimeKnob", 450, 230, 1, 15, "secs", [] { return int32_t(Globals().ModulePopupTime); },
            [](int32_t v) { Exec(16, v); });
    KnobRow(p, "AutoCancelTimeKnob", 450, 274, 1, 15, "secs", [] { return int32_t(Globals().AutoCancelTime); },
            [](int32_t v) { Exec(29, v); });
    KnobRow(p, "AutoRevertLCDTimeKnob", 450, 318, 1, 15, "secs", [] { return int32_t(Globals().AutoRevertLCDTime); },
            [](int32_t v) { Exec(151, v); });
}

void TOptionsForm::BuildFadersPage() {
    TTabsheet* p = FadersSheet;
    Label(p, "FaderAssignsLabel", 8, 14, 300, "Fader assigns Channel");
    TwoState(p, "FaderAssignsButton", 320, 8, 14, [] { return Bit(Rec().InputAssignment, 0); });
    Label(p, "DetentLabel", 8, 58, 120, "Fader 0dB detents");
    const std::array<std::pair<const char*, const char*>, 4> detents{
        {{"InputsDetentButton", "Inputs"}, {"OutputsDetentButton", "Outputs"}, {"GEQsDetentButton", "Graphic_EQ"},
         {"CGsDetentButton", "CGs"}}};
    // The tag t selects the command (70 + t), while the stored bit comes from this table because
    // the bits are not consecutive. Graphic_EQ is t = 2: command 72, bit 16. Being static, the
    // array can be used in the lambda without a capture.
    static constexpr std::array<int, 4> detentBits{0, 5, 16, 9};
    for (int32_t t = 0; t < 4; ++t)
        Custom(p, detents[size_t(t)].first, 130 + t * 88, 52, 84, detents[size_t(t)].second, t,
               [t] { return Bit(Rec().FaderDetents, detentBits[size_t(t)]); },
               [](tPXButton32& b) { FaderDetentCommand(nullptr, uint16_t(70 + b.Tag), 0, b.Value(), true); });
    Label(p, "FaderTouchLabel", 8, 102, 120, "Fader Touch Control");
    Radio(p, "FaderTouch", 130, 96, {{"Free", 0}, {"Protected", 1}}, [] { return int32_t(SurfaceCommandState().FaderTouchGate); },
          [](int32_t v) { Exec(7, v); });
    Label(p, "SpillLabel", 8, 146, 120, "Spill Direction");
    Radio(p, "Spill", 130, 140, {{"Horiz", 0}, {"L Vert", 1}, {"R Vert", 2}},
          [] { return SpillSettings().SpillDirection; }, [](int32_t v) { Exec(66, v); });
    Label(p, "FaderResponseLabel", 8, 190, 120, "Fader Response");
    Radio(p, "FaderResponse", 130, 184, {{"Standard", 0}, {"Fast", 1}}, [] { return Bit(Rec().MoreMiscOptions, 0); },
          [](int32_t v) { Exec(64, v); });
    // After the command the whole panel is read again, so the trigger knob below shows whatever is
    // stored once the position has changed.
    KnobRow(p, "BackstopPositionKnob", 8, 230, 5, 15, "backstop", [] { return int32_t(OptionValues().Backstop); },
            [this](int32_t v) {
                ExecuteOptionCommand(nullptr, 110, 0, v, true);
                GetValues();
            });
    KnobRow(p, "BackstopTriggerKnob", 8, 274, 1, 14, "trigger", [] { return int32_t(OptionValues().BackstopTrigger); },
            [](int32_t v) { ExecuteOptionCommand(nullptr, 111, 0, v, true); });
}

void TOptionsForm::BuildSoloPage() {
    TTabsheet* p = SoloSheet;
    struct tRow {
        const char* Name;
        const char* Text;
        uint16_t SubID;
        std::function<int32_t()> Value;
    };
    const tRow rows[] = {
        {"SoloDisplaysInsertButton", "Solo displays inserts", 20, [] { return Bit(Rec().MiscOptions, 3); }},
        {"SoloDisplaysOutputButton", "Solo displays outputs", 105, [] { return Bit(Rec().MiscOptions, 2); }},
        {"SoloAssignsButton", "Solo assigns Channel", 24, [] { return Bit(Rec().InputAssignment, 1); }},
        {"SoloAssignsScreenButton", "Solo Assigns Channel also Assigns Screen", 26, [] { return Bit(Rec().MiscOptions, 4); }},
        {"SoloRevertsButton", "Solo reverts to output", 25, [] { return Bit(Rec().MiscOptions, 6); }},
        {"SoloAssignsAuxToFadersButton", "Solo assigns aux to faders", 21, [] { return Bit(Rec().InputAssignment, 2); }},
        {"SoloAssignsAuxToRotariesButton", "Solo assigns aux to rotaries", 22, [] { return Bit(Rec().InputAssignment, 3); }},
        {"AuxPanToRotariesButton", "Aux to rotaries includes pans", 23, [] { return Bit(Rec().ExtraOptions, 5); }},
        {"AuxToFadersIncludesGroupsButton", "Aux to Faders includes Groups", 132, [] { return Bit(Rec().MoreMiscOptions, 1); }},
        {"BackstopPFLButton", "Backstop PFL", 45, [] { return Bit(Rec().MiscOptions, 15); }},
        {"SoloDisplaysAuxSendsButton", "Solo displays all aux sends", 130, [] { return Bit(Rec().MiscOptions, 8); }},
    };
    int32_t y = 8;
    for (const auto& r : rows) {
        Label(p, std::string(r.Name) + "Label", 8, y + 6, 300, r.Text);
        TwoState(p, r.Name, 320, y, r.SubID, r.Value);
        y += RowPitch;
    }
    // One button stands for two options: dual AFL/PFL on a broadcast console, outputs AFL only
    // otherwise. The caption is chosen once, when the page is built.
    Label(p, "DualSoloLabel", 450, 14, 260, Broadcast() ? "Dual AFL/PFL" : "Outputs AFL Only");
    // The reader follows the same split as the press: bit 3 with command 100 for broadcast, bit 6
    // with command 109 otherwise. Changing one side without the other would show one option and
    // switch another.
    Custom(p, "DualSoloButton", 720, 8, 70, "NO|YES", 0,
           [] { return Broadcast() ? Bit(Rec().ExtraOptions, 3) : Bit(Rec().ExtraOptions, 6); },
           [](tPXButton32& b) {
               if (!Broadcast()) return Exec(109, b.Value());
               // The counterpart of the warning on the Surface page: bit 6 of InputAssignment is
               // aux to masters, which wants the same row of buttons.
               if (b.Value() && Bit(Rec().InputAssignment, 6))
                   FormCalls().ShowWarning(0, "Aux to Masters has been turned off because it uses the same row of "
                                              "buttons as Dual AFL/PFL");
               Exec(100, b.Value());
           });
    Label(p, "AutoPFLLabel", 450, 58, 110, "Auto Fader PFL");
    Radio(p, "AutoPFL", 560, 52, {{"off only", 0}, {"on + off", 1}}, [] { return Bit(Rec().MiscOptions, 5); },
          [](int32_t v) { ExecuteOptionCommand(nullptr, 46, 0, v, true); });
    Label(p, "SocketListenLabel", 450, 102, 110, "Socket Listen");
    Radio(p, "SocketListenSolo", 560, 96, {{"solo 1", 0}, {"solo 2", 1}},
          [] { return int32_t(Rec().SocketListenSoloChoice); }, [](int32_t v) { Exec(106, v); });
    Label(p, "AuxNodeLabel", 450, 146, 110, "Solo displays");
    // Both buttons share the one option SoloDisplaysAuxNode: 1 lights the first, 2 the second, and
    // any other value neither.
    for (int32_t t = 1; t <= 2; ++t)
        Custom(p, t == 1 ? "SoloDisplaysAuxNodeProcButton" : "SoloDisplaysAuxNodeKlangButton", 560 + (t - 1) * 88, 140,
               84, t == 1 ? "Nodal_Proc" : "KLANG", t, [t] { return Opts().SoloDisplaysAuxNode == t ? 1 : 0; },
               [this](tPXButton32& b) {
                   // Releasing the lit button sends 0, which selects neither choice.
                   if (!b.Value()) return Exec(131, 0);
                   Exec(131, b.Tag);
                   // Bit 3 of InputAssignment is the solo-assigns-aux-to-rotaries option; if it is
                   // on, command 22 turns it off after the new choice. GetValues then updates both
                   // that button and the other node button.
                   if (Bit(Rec().InputAssignment, 3)) Exec(22, 0);
                   GetValues();
               });
    // There is no option behind this button and so no reader; the handler itself puts it out after
    // sending the command.
    Custom(p, "AuxToFadersSelectGroupsButton", 450, 184, 120, "select_groups", 0, nullptr, [](tPXButton32& b) {
        CommandList().Execute(601, 0, 0, -1, true);
        b.SetValue(0);
    });
    // The solo choice row stays hidden.
    for (int32_t t = 1; t <= 2; ++t) {
        // A release sends 0 for no choice, and a press sends the tag, 1 or 2. The buttons are
        // hidden but still registered, so a refresh goes on setting them.
        auto* b = Custom(p, t == 1 ? "SoloChoiceSolo1Button" : "SoloChoiceSolo2Button", 560 + (t - 1) * 88, 228, 84,
                         t == 1 ? "solo 1" : "solo 2", t,
                         [t] { return OptionValues().SwitchSoloChoiceOnSolo == t ? 1 : 0; },
                         [](tPXButton32& b) { Exec(112, b.Value() ? b.Tag : 0); });
        b->SetVisible(false);
    }
}

void TOptionsForm::BuildGangsPage() {
    TTabsheet* p = GangsSheet;
    struct tKind {
        const char* Title;
        int32_t Type;
        std::vector<std::pair<const char*, int32_t>> Scopes;
    };
    // Each entry gives a channel type and, with its captions, the bit numbers of that type's gang
    // scope. The numbers have gaps because a type lists just the scopes it offers; they are bits,
    // not positions in the row.
    const tKind kinds[] = {
        {"input channels", 1,
         {{"mute", 0}, {"gain,trim_& tube", 1}, {"aux_sends", 2}, {"to_groups", 3}, {"eq", 4}, {"dyn", 5},
          {"filters", 7}, {"insert_on/off", 8}, {"delay", 9}, {"fader", 12}, {"panner", 13}}},
        {"aux outputs", 5,
         {{"mute", 0}, {"eq", 4}, {"dyn", 5}, {"filters", 7}, {"insert_on/off", 8}, {"delay", 9}, {"trim_& tube", 11},
          {"fader", 12}}},
        {"group outputs", 6,
         {{"mute", 0}, {"aux_sends", 2}, {"to_groups", 3}, {"eq", 4}, {"dyn", 5}, {"filters", 7}, {"insert_on/off", 8},
          {"delay", 9}, {"trim_& tube", 11}, {"fader", 12}}},
        {"matrix outputs", 16,
         {{"mute", 0}, {"eq", 4}, {"dyn", 5}, {"filters", 7}, {"insert_on/off", 8}, {"delay", 9}, {"trim_& tube", 11},
          {"fader", 12}}},
    };
    int32_t y = 8;
    for (const auto& k : kinds) {
        Label(p, std::string("GangLabel") + std::to_string(k.Type), 8, y + 6, 110, k.Title);
        int32_t x = 120;
        for (const auto& [caption, bit] : k.Scopes) {
            // Type and bit are packed as type x 256 + bit, which makes the button's name unique
            // and also serves as the command's index. The eq button of the aux outputs is 5 x 256
            // + 4 = 1284.
            const int32_t header = k.Type * 256 + bit;
            auto* b = Custom(p, "GangButton" + std::to_string(header), x, y, 64, caption, 0,
                             [type = k.Type, bit = bit] {
                                 // The scopes are stored by type minus one, so matrix outputs,
                                 // type 16, sit at index 15. Type and bit are copied into the
                                 // lambda because the table is gone once the page is built.
                                 return int32_t((ConsoleSettingsState().GangScope[size_t(type - 1)] >> bit) & 1);
                             },
                             [](tPXButton32& b) {
                                 GangScopeCommand(nullptr, 104, int32_t(b.MessageHeader), b.Value(), true);
                             });
            b->MessageHeader = uint32_t(header);
            x += 66;
        }
        y += RowPitch + 8;
    }
}

void TOptionsForm::BuildDelaysPage() {
    TTabsheet* p = Delays;
    struct tRowDef {
        const char* Title;
        uint16_t Command;
        uint8_t Group;
    };
    // Command is the sub-number that sets the units, and Group is the channel type whose group is
    // read to show them. The two must belong together for the right button to light.
    const tRowDef rows[] = {{"input channels", 90, 1}, {"output channels", 91, 5}, {" fx", 92, 14}, {"Matrix sends", 93, 15}};
    const char* units[] = {"seconds", "feet", "metres", "bpm", "frames"};
    int32_t y = 8;
    for (const auto& r : rows) {
        Label(p, std::string("DelayLabel") + std::to_string(r.Command), 8, y + 6, 120, r.Title);
        for (int32_t u = 0; u < 5; ++u) {
            auto* b = Custom(p, "DelayButton" + std::to_string(r.Command) + "_" + std::to_string(u), 130 + u * 88, y, 84,
                             units[u], u,
                             [g = r.Group, u] {
                                 tGroup* grp = Console() ? Console()->FindGroup(g) : nullptr;
                                 // Without a console or without that group no unit is lit.
                                 return grp && grp->DelayUnits == u ? 1 : 0;
                             },
                             [this](tPXButton32& b) {
                                 // Takes the header apart again: the upper half is the row's
                                 // command, the lower half the unit. For metres on the input
                                 // channels it is 90 in the upper half and 2 in the lower.
                                 SetChannelDisplayOption(nullptr, uint16_t(b.MessageHeader >> 16), 0,
                                                         int32_t(b.MessageHeader & 0xFFFF), true);
                                 GetValues();
                             });
            b->MessageHeader = (uint32_t(r.Command) << 16) | uint32_t(u);
        }
        y += RowPitch;
    }
    // The number is read from the input channels' group, with 4 shown when that group does not
    // exist. All three parts of the row are hidden below, but they still take part in the refresh.
    auto* bpb = KnobRow(p, "DelayBPBKnob", 8, y, 2, 32, "beats per bar",
                        [] {
                            tGroup* g = Console() ? Console()->FindGroup(1) : nullptr;
                            return g ? int32_t(g->RepeatsPerBar) : 4;
                        },
                        [](int32_t v) { SetChannelDisplayOption(nullptr, 89, 0, v, true); });
    bpb->SetVisible(false);
    Control("DelayBPBKnobReadout")->SetVisible(false);
    Control("DelayBPBKnobUnit")->SetVisible(false);
}

void TOptionsForm::BuildDisablePage() {
    TTabsheet* p = DisableSheet;
    const std::array<std::pair<const char*, const char*>, 10> rows{
        {{"DisablePrevNextButton", "Snapshot Prev && Next"}, {"DisableAutoUpdateButton", "Snapshot Auto Update"},
         {"DisableJoystickButton", "Joystick"}, {"DisableHardMuteButton", "Hard Mute"},
         {"DisableAltInputButton", "Alt Input"}, {"DisableMonoStereoButton", "Mono/Stereo"},
         {"DisableAllMutesButton", "All Mutes"}, {"DisableInsertUpdateButton", "Cue insert and update current"},
         {"DisableUpdateGroupButton", "Update group and update selected"}, {"DisableMasterMuteButton", "Master Mute"}}};
    int32_t y = 8;
    // The loop index is at once the row, the button's tag, the index of command 60 and the bit in
    // DisableOptions. The order of the table is therefore fixed by the option's bits; a row cannot
    // simply be moved.
    for (int32_t t = 0; t < 10; ++t) {
        Label(p, std::string(rows[size_t(t)].first) + "Label", 8, y + 6, 300, rows[size_t(t)].second);
        auto* b = Custom(p, rows[size_t(t)].first, 320, y, 70, "NO|YES", t,
                         [t] { return Bit(Rec().DisableOptions, t); },
                         [this](tPXButton32& b) {
                             // Tag 6 is All Mutes; the other buttons send their own bit directly.
                             if (b.Tag != 6) return DisableSurfaceControlCommand(nullptr, 60, b.Tag, b.Value(), true);
                             // Releasing All Mutes needs no question. It clears 6 and also 3 (Hard
                             // Mute) and 9 (Master Mute), so the surface's mute buttons come back
                             // together, and the refresh shows the three rows.
                             if (!b.Value()) {
                                 DisableSurfaceControlCommand(nullptr, 60, 6, 0, true);
                                 DisableSurfaceControlCommand(nullptr, 60, 3, 0, true);
                                 DisableSurfaceControlCommand(nullptr, 60, 9, 0, true);
                                 return GetValues();
                             }
                             // All mutes waits for its confirmation.
                             b.SetValue(0);
                             // The button stays dark while the question is open. After a yes the
                             // two commands set the bits, and the GetValues at the end of Confirm
                             // lights the rows; after a no the same refresh leaves them as stored.
                             Confirm(&b,
                                     "Are you sure you want to disable all mute buttons on the console surface?\r\n"
                                     "(This will include hard mutes)",
                                     [] {
                                         DisableSurfaceControlCommand(nullptr, 60, 6, 1, true);
                                         DisableSurfaceControlCommand(nullptr, 60, 3, 1, true);
                                     });
                         });
        (void)b;
        y += RowPitch;
    }
    // The joystick row is hidden and the alt input row takes its place.
    Button("DisableJoystickButton")->SetVisible(false);
    Control("DisableJoystickButtonLabel")->SetVisible(false);
    // Row 2, where the joystick was, lies at 8 + 2 x 44 = 96. The label sits 6 lower, at 102, with
    // the same offset as in the loop.
    Button("DisableAltInputButton")->SetTop(8 + 2 * RowPitch);
    Control("DisableAltInputButtonLabel")->SetTop(14 + 2 * RowPitch);
    Label(p, "DisableMasterFaderLabel", 450, 14, 260, "Disable master fader");
    TwoState(p, "DisableMasterFaderButton", 720, 8, 61, [] { return int32_t(Globals().DontAssignMasterFader); });
}

void TOptionsForm::BuildBrightnessPage() {
    TTabsheet* p = BrightnessSheet;
    struct tKnob {
        const char* Name;
        uint16_t SubID;
        int32_t Lo, Hi;
        std::function<int32_t()> Stored;
    };
    // SurfaceLEDBrightness carries two settings: the LEDs in its low four bits and the LCDs in its
    // high four. A stored 0xA5 shows 5 on the LED knob and 10 on the LCD knob. Lo is the lowest
    // value a knob can send, 13 for the three kinds of screen.
    const tKnob knobs[] = {
        {"SurfaceLEDsKnob", 4, 2, 15, [] { return int32_t(Rec().SurfaceLEDBrightness & 0x0F); }},
        {"TouchScreensKnob", 3, 13, 255, [] { return int32_t(Rec().TouchScreenBrightness); }},
        {"BridgeScreensKnob", 2, 13, 255, [] { return int32_t(Rec().BridgeScreenBrightness); }},
        {"BridgeLightsKnob", 1, 0, 255, [] { return int32_t(Rec().BridgeLightBrightness); }},
        {"LCDsKnob", 6, 1, 15, [] { return int32_t(Rec().SurfaceLEDBrightness >> 4); }},
        {"LEDBarKnob", 140, 0, 255, [] { return int32_t(Opts().LEDBarBrightness); }},
        {"KeyboardLEDKnob", 141, 0, 255, [] { return int32_t(Opts().KeyboardBrightness); }},
        {"BankSwitchScreensKnob", 143, 13, 255, [] { return int32_t(Opts().BankSwitchScreenBrightness); }},
        {"MeterLEDKnob", 144, 1, 255, [] { return int32_t(Opts().MeterLEDBrightness); }},
    };
    int32_t i = 0;
    for (const auto& k : knobs) {
        // Three knobs to a row: index 4 gives column 1, row 1, so x = 298 and y = 68.
        auto* knob = KnobRow(p, k.Name, 8 + (i % 3) * 290, 8 + (i / 3) * 60, k.Lo, k.Hi, "", k.Stored,
                             [sub = k.SubID](int32_t v) { BrightnessCommand(nullptr, sub, 0, v, true); });
        knob->MessageHeader = k.SubID;
        ++i;
    }
    for (int32_t t = 0; t <= 1; ++t)
        Custom(p, t == 0 ? "BridgeLightsColourButton" : "BridgeLightsWhiteButton", 8 + t * 88, 200, 84,
               t == 0 ? "green" : "white", t, [t] { return Opts().BridgeColour == t ? 1 : 0; },
               [this](tPXButton32& b) {
                   // One of the two colours is always the choice, so releasing the lit button
                   // selects the other: tag 0 released sends 1 - 0 = 1. The refresh then lights
                   // the right one.
                   Exec(142, b.Value() ? b.Tag : 1 - b.Tag);
                   GetValues();
               });
    for (const auto* n : {"DimLCDsButton", "InvertLCDsButton"}) {
        auto* b = Custom(p, n, 300, 200, 84, n[0] == 'D' ? "dim" : "invert", 0, nullptr, [](tPXButton32&) {});
        b->SetVisible(false);
        b->SetEnabled(false);
    }
}

void TOptionsForm::BuildMetersPage() {
    TTabsheet* p = MetersSheet;
    KnobRow(p, "MeterAttackKnob", 8, 8, 1, 100, "ms", [] { return int32_t(Rec().MeterAttack); },
            [](int32_t v) { MeterBallisticsCommand(nullptr, 30, 0, v, true); });
    // With 256 knob positions for 5000 values, not every time can be reached by turning. The
    // readout takes the stored number, so a time set elsewhere is still shown exactly.
    KnobRow(p, "MeterReleaseKnob", 8, 56, 1, 5000, "per 40dB", [] { return int32_t(Rec().MeterRelease); },
            [](int32_t v) { MeterBallisticsCommand(nullptr, 31, 0, v, true); });
    KnobRow(p, "MeterPeakHoldKnob", 8, 104, 1, 10000, "ms", [] { return int32_t(Rec().MeterPeakHold); },
            [](int32_t v) { MeterBallisticsCommand(nullptr, 32, 0, v, true); });
    KnobRow(p, "OversHoldKnob", 8, 152, 0, 255, "sec", [] { return int32_t(Rec().MeterOversHold); },
            [](int32_t v) { MeterBallisticsCommand(nullptr, 33, 0, v, true); });
    const char* points[] = {"pre-trim", "post-trim", "pre-fader", "post-fader"};
    // The ids a channel's BridgeMeterID is compared with, in the order of the captions. Inputs and
    // outputs differ in the two trim points and share the two fader points.
    const std::array<int32_t, 4> in{288, 304, 3120, 3648}, out{2848, 2864, 3120, 3648};
    for (int32_t side = 0; side < 2; ++side) {
        Label(p, side == 0 ? "BridgeInputsLabel" : "BridgeOutputsLabel", 300, 14 + side * RowPitch, 80,
              side == 0 ? "inputs" : "outputs");
        for (int32_t t = 0; t < 4; ++t) {
            const int32_t point = side == 0 ? in[size_t(t)] : out[size_t(t)];
            // The tag holds the side, which picks command 34 or 35, and MessageHeader holds the
            // meter point to send.
            auto* b = Custom(p, "MeterBridgeButton" + std::to_string(side) + std::to_string(t), 380 + t * 88,
                             8 + side * RowPitch, 84, points[t], side,
                             [side, point] {
                                 // The lit button follows the first channel of the input group, or
                                 // of the first output group that has channels, trying 6, then 16,
                                 // then 5.
                                 return FirstMeterPoint(side == 0 ? std::initializer_list<uint8_t>{1}
                                                                  : std::initializer_list<uint8_t>{6, 16, 5}) == point
                                            ? 1
                                            : 0;
                             },
                             [this](tPXButton32& b) {
                                 MeterBridgeCommand(nullptr, uint16_t(34 + b.Tag), 0, int32_t(b.MessageHeader), true);
                                 GetValues();
                             });
            b->MessageHeader = uint32_t(point);
        }
    }
    for (int32_t side = 0; side < 2; ++side)
        for (int32_t t = 0; t < 2; ++t) {
            // Small and large are bit 0 of the group's OverviewOptions, 0 and 1; the mask leaves
            // its other bits out of the comparison. The side selects command 36 or 37.
            auto* b = Custom(p, "OverviewButton" + std::to_string(side) + std::to_string(t), 380 + t * 88,
                             100 + side * RowPitch, 84, t == 0 ? "small" : "large", side,
                             [side, t] {
                                 tGroup* g = side == 0 ? (Console() ? Console()->FindGroup(1) : nullptr)
                                                       : FirstGroup({6, 16, 5});
                                 return g && (g->OverviewOptions & 1) == t ? 1 : 0;
                             },
                             [this](tPXButton32& b) {
                                 OverviewMetersCommand(nullptr, uint16_t(36 + b.Tag), 0, int32_t(b.MessageHeader), true);
                                 GetValues();
                             });
            b->MessageHeader = uint32_t(t);
        }
    // The numbers are the values stored in MeterStandard, and 6 is not offered. The command must
    // therefore use the number from MessageHeader, not the button's place in the row.
    const std::pair<const char*, int32_t> standards[] = {{"ZX default", 0}, {"Digital", 1}, {"DIN", 2}, {"Nordic", 3},
                                                        {"EBU", 4},        {"UK", 5},      {"ABC", 7}, {"CBC", 8}};
    int32_t x = 8;
    for (const auto& [caption, index] : standards) {
        auto* b = Custom(p, "MeterStandardButton" + std::to_string(index), x, 200, 84, caption, 0,
                         [index = index] { return Rec().MeterStandard == index ? 1 : 0; },
                         [this](tPXButton32& b) {
                             MeterStandardCommand(nullptr, 38, 0, int32_t(b.MessageHeader), true);
                             GetValues();
                         });
        b->MessageHeader = uint32_t(index);
        x += 88;
    }
    x = 8;
    for (const int32_t level : {15, 18, 20, 22, 24}) {
        // The level itself is the name, the caption and the value sent; a stored level that is not
        // in the list leaves the whole row dark.
        auto* b = Custom(p, "OperatingLevelButton" + std::to_string(level), x, 244, 84, std::to_string(level), 0,
                         [level] { return OptionValues().OperatingLevel == level ? 1 : 0; },
                         [this](tPXButton32& b) {
                             OperatingLevelCommand(nullptr, 39, 0, int32_t(b.MessageHeader), true);
                             GetValues();
                         });
        b->MessageHeader = uint32_t(level);
        x += 88;
    }
}

void TOptionsForm::BuildStatusPage() {
    TTabsheet* p = StatusSheet;
    struct tRow {
        const char* Name;
        const char* Text;
        uint16_t SubID;
        std::function<int32_t()> Value;
    };
    const tRow rows[] = {
        {"StatusIndicatorsButton", "Display status indicators", 50, [] { return int32_t(OptionValues().StatusIndicators); }},
        {"SystemAlertsButton", "Display system alerts", 51, [] { return int32_t(OptionValues().StatusAlerts); }},
        {"OversAlertsButton", "Display Overs alerts", 49, [] { return int32_t(OptionValues().OversAlerts); }},
        {"MeterBridgeStatusIndicatorButton", "MeterBridge Display status indicators", 146,
         [] { return int32_t(OptionValues().MeterBridgeStatusIndicator); }},
        {"DisplayCueModesButton", "Display cue modes", 81, [] { return int32_t(OptionValues().DisplayCueModes); }},
    };
    int32_t y = 8;
    for (const auto& r : rows) {
        Label(p, std::string(r.Name) + "Label", 8, y + 6, 300, r.Text);
        TwoState(p, r.Name, 320, y, r.SubID, r.Value);
        y += RowPitch;
    }
    Label(p, "MessageDisplayLabel", 8, y + 6, 300, "Display Messages until Acknowledged");
    Custom(p, "MessageDisplayButton", 320, y, 70, "NO|YES", 0, [] { return Globals().MessagePopupTime == 0 ? 1 : 0; },
           [this](tPXButton32& b) {
               // A popup time of 0 means that messages wait for acknowledgement. Switching that
               // off has to choose a time, and 2 is sent.
               Exec(52, b.Value() ? 0 : 2);
               GetValues();
           });
    // While the time is 0 the knob shows 1, the lowest value of its range, and GetValues disables
    // the readout to mark it as not in force.
    KnobRow(p, "MessageDisplayKnob", 450, y, 1, 15, "secs",
            [] { return std::max<int32_t>(1, Globals().MessagePopupTime); },
            [this](int32_t v) {
                // While messages wait for acknowledgement the knob snaps back to 1.
                if (Globals().MessagePopupTime != 0) Exec(52, v);
                GetValues();
            });
}

void TOptionsForm::BuildTheatrePage() {
    TTabsheet* p = TheatreSheet;
    Label(p, "TheatreOptionLabel", 8, 14, 110, "Option/All");
    // The two buttons show one option from both sides, so one of them is lit at any time.
    // Releasing a button selects the other meaning.
    Custom(p, "TheatreOptionAllOnButton", 120, 8, 120, "cue_auto-update", 0,
           [] { return int32_t(OptionValues().OptionAllCueUpdate); }, [](tPXButton32& b) { Exec(53, b.Value()); });
    Custom(p, "TheatreOptionAllOffButton", 244, 8, 120, "channels_& gangs ", 0,
           [] { return OptionValues().OptionAllCueUpdate ? 0 : 1; }, [](tPXButton32& b) { Exec(53, b.Value() ? 0 : 1); });
    Label(p, "FaderOffColourLabel", 8, 58, 110, "Fader off colour");
    // The scroll buttons step on the touch and repeat while held.
    Custom(p, "ScrollColourLeftButton", 120, 52, 40, "<", -1, nullptr, [](tPXButton32& b) { b.SetValue(0); })->OnTouch =
        [this](TObject*) { ScrollColourButtonTouch(-1); };
    // A label used as a colour patch; GetValues paints it with the present fader-off colour.
    Make<tPXLabel32>(p, "LCDColourButton", 164, 52, 60, 36, "");
    Custom(p, "ScrollColourRightButton", 228, 52, 40, ">", 1, nullptr, [](tPXButton32& b) { b.SetValue(0); })->OnTouch =
        [this](TObject*) { ScrollColourButtonTouch(1); };
    Custom(p, "NoLCDColourButton", 272, 52, 70, "none", 0, [] { return Globals().FaderOffLCDColour == 255 ? 1 : 0; },
           [this](tPXButton32& b) {
               if (b.Value()) {
                   // The value 255 stands for no colour. The present colour is saved before it is
                   // overwritten, so that releasing the button can bring it back.
                   SavedFaderOffColour = Globals().FaderOffLCDColour;
                   SetFaderOffColour(255);
               } else {
                   SetFaderOffColour(SavedFaderOffColour);
               }
           });
    const std::tuple<const char*, const char*, uint16_t, std::function<int32_t()>> rows[] = {
        {"SnapshotGroupRelativeChangesButton", "Snapshot group relative changes", 57,
         [] { return Bit(SnapshotList().GroupOptions, 1); }},
        {"WholeMillisecondsButton", "Delays in whole milliseconds", 58, [] { return Bit(Rec().LCDoptions, 5); }},
        {"HideCGJoinLeaveButton", "Hide CG join/leave", 108, [] { return int32_t(Globals().HideCGJoinLeave); }},
    };
    int32_t y = 96;
    for (const auto& [name, text, sub, value] : rows) {
        Label(p, std::string(name) + "Label", 8, y + 6, 300, text);
        Custom(p, name, 320, y, 70, "NO|YES", 0, value, [sub = sub](tPXButton32& b) { Exec(sub, b.Value()); });
        y += RowPitch;
    }
    // Five lines of caption: a tall button beside the option rows.
    Custom(p, "DeleteUnusedNowButton", 560, 100, 120, "Delete_ALL_unused_cue_data", 0, nullptr,
           [this](tPXButton32& b) { DeleteUnusedNowButtonChange(b); })
        ->SetBounds(560, 100, 120, 84);
    // Snapshot auto-update exclusions, kind x 65536 + mask: the whole console's, sections A to D
    // (Tag 1..4) and the single player update's, whose fader is kind 22.
    const std::pair<const char*, uint32_t> kinds[] = {
        {"input_routes", 0x100FF}, {"aux_sends", 0x2FFFF}, {"to_groups", 0x3FFFF}, {"eq", 0x4FFFF},
        {"dyn", 0x5FFFF},         {"filters", 0x7FFFF},   {"insert_routes", 0x8FFFF}, {"delay", 0x9FFFF},
        {"fader", 0xC0021},       {"mute", 0xC2200},      {"panner", 0xDFFFF},   {"output_routes", 0xE00FE}};
    y += 8;
    for (int32_t row = 0; row <= ExclusionPlayerRow; ++row) {
        // Builds the name prefix: row 0 gives Exclude_, row 2 gives ExcludeB_, and the last row
        // ExcludePlayer_. GetValues finds the player row by this prefix, and ExclusionButtonChange
        // finds the fader and mute buttons of a row by it.
        const std::string prefix = row == 0 ? "Exclude_" : row == ExclusionPlayerRow ? "ExcludePlayer_"
                                                                                     : "Exclude" + std::string(1, char('A' + row - 1)) + "_";
        // "Exclude" has seven letters, so the character at position 7 is the section's letter.
        Label(p, prefix + "Label", 8, y + 6, 60, row == 0 ? "all" : row == ExclusionPlayerRow ? "player" : prefix.substr(7, 1));
        int32_t x = 70;
        for (const auto& [caption, kindMask] : kinds) {
            uint32_t header = kindMask;
            // On the player row the fader has a kind of its own, 22, and so does not share an
            // entry with mute as it does on the other rows.
            if (row == ExclusionPlayerRow && std::string(caption) == "fader") header = (22u << 16) | 33u;
            auto* b = Custom(p, prefix + caption, x, y, 66, caption, row,
                             [header, row] { return ExclusionLit(row, header); },
                             [this, prefix](tPXButton32& b) { ExclusionButtonChange(b, prefix); });
            b->MessageHeader = header;
            x += 68;
        }
        y += RowPitch;
    }
    Label(p, "PlayersExistLabel", 70, y + 6, 760,
          "You cannot change these after the first Player has been created.  Delete all Players to make changes");
    // The timer stays off until a scroll button is touched, and RepeatTimerTimer turns it off
    // again after the release.
    RepeatTimer = zx::Make<TTimer>(this);
    RepeatTimer->SetInterval(250);
    RepeatTimer->SetEnabled(false);
    RepeatTimer->OnTimer = [this](TObject* S) { RepeatTimerTimer(S); };
}

// Turns a press into the mask for its kind and sends it with the command of the row. The row comes
// from the tag, the kind from the upper half of the header.
void TOptionsForm::ExclusionButtonChange(tPXButton32& B, const std::string& Prefix) {
    const int32_t row = B.Tag;
    const int32_t kind = int32_t(B.MessageHeader >> 16);
    // Multiplying by the button's value gives the full mask when lit and 0 when dark.
    int32_t mask = int32_t(B.MessageHeader & 0xFFFF) * B.Value();
    // Fader and mute share kind 12 (but for the player row's fader): both buttons' masks.
    if (kind == 12 && row != ExclusionPlayerRow)
        mask = Button(Prefix + "fader")->Value() * 33 + Button(Prefix + "mute")->Value() * 8704;
    // Each kind of row has its own command. For a section the row goes into the index's upper
    // half: section B, row 2, with eq, kind 4, gives 2 x 65536 + 4 = 131076.
    if (row == 0) AutoUpdateExcludeCommand(nullptr, 56, kind, mask, true);
    else if (row == ExclusionPlayerRow) PlayerUpdateExcludeCommand(nullptr, 80, kind, mask, true);
    else SectionAutoUpdateExcludeCommand(nullptr, 59, row * 65536 + kind, mask, true);
    GetValues();
}

void TOptionsForm::DeleteUnusedNowButtonChange(tPXButton32& B) {
    B.SetValue(0);
    Confirm(&B, "Are you sure you want to delete all unused module snapshots?\r\nNo snapshots in the Cue List will be affected",
            [] {
                // The cursor is remembered and put back, so whatever shape was set before the
                // clean-up returns afterwards.
                const TCursor cursor = ScreenCursor();
                SetScreenCursor(crHourGlass);
                // A snapshot list without a pool has nothing to delete. The snapshots form is
                // refreshed if it is open, because the pool may have shrunk.
                if (tModuleSnapshotList* pool = SnapshotList().Pool.get()) pool->RemoveUnused();
                if (TSnapshotsForm* f = SnapshotsForm()) f->GetValues();
                SetScreenCursor(cursor);
            });
}

void TOptionsForm::ScrollColourButtonTouch(int32_t Step) {
    // With no colour selected, the saved one is restored first, and the step starts from there.
    if (Globals().FaderOffLCDColour == 255) SetFaderOffColour(SavedFaderOffColour);
    StepFaderOffColour(Step);
    // Resets the tick count, so the first tick after this touch is skipped and a short tap moves
    // the colour by one step.
    RepeatCount = 0;
    RepeatTimer->SetEnabled(true);
}

void TOptionsForm::StepFaderOffColour(int32_t Step) {
    const int32_t c = Globals().FaderOffLCDColour == 255 ? SavedFaderOffColour : Globals().FaderOffLCDColour;
    // The colour stops at 0 and 25 and does not wrap round: a step up from 25 stays at 25.
    SetFaderOffColour(std::clamp(c + Step, 0, 25));
    // Saves what the handler stored, so the "none" button later returns to the colour that was
    // really in use.
    SavedFaderOffColour = Globals().FaderOffLCDColour;
}

void TOptionsForm::RepeatTimerTimer(TObject*) {
    // The first tick after the touch only waits.
    if (++RepeatCount < 2) return;
    // The timer asks the buttons whether they are still held instead of waiting for a release
    // event. If both are held, left wins; if neither is, the timer stops itself.
    tPXButton32* left = Button("ScrollColourLeftButton");
    tPXButton32* right = Button("ScrollColourRightButton");
    if (left && left->TouchCount > 0) StepFaderOffColour(-1);
    else if (right && right->TouchCount > 0) StepFaderOffColour(1);
    else RepeatTimer->SetEnabled(false);
}

// Asks one question at a time and runs Yes only after confirmation. ConfirmButton remembers who
// asked, which is how a second press of the same opener is told from a press of another one.
void TOptionsForm::Confirm(tIndicator32* Opener, const std::string& Text, std::function<void()> Yes) {
    if (ConfirmForm) {
        // A second press of the opener closes the question.
        const bool same = ConfirmButton == Opener;
        ConfirmForm->Close();
        ConfirmForm = nullptr;
        ConfirmButton = nullptr;
        if (same) return;
    }
    ConfirmButton = Opener;
    ConfirmForm = ShowConfirmForm(this, Opener->BoundsRect(), Text, nullptr,
                                  [this, Yes = std::move(Yes)](tConfirmForm*, bool Confirmed) {
                                      // The pointers are cleared before Yes runs, so an action
                                      // that asks a further question would find none open.
                                      ConfirmForm = nullptr;
                                      ConfirmButton = nullptr;
                                      if (Confirmed) Yes();
                                      // Runs after a no as well, which returns the opener and the
                                      // rest of the panel to the stored options.
                                      GetValues();
                                  });
}

// Finishes the panel for this console: colours, scaling, pages and rows that do not apply, the
// last page used and the first filling. The hidden controls still exist, so the code that looks
// them up by name goes on working.
void TOptionsForm::FormCreate(TObject* Sender) {
    PageControl->SetColor(TPageControl::TabColour);
    for (auto* s : PageControl->Pages) s->SetColor(TTabsheet::SheetColour);
    // The panel keeps its designed fonts, widths and title height: it scales only as a whole.
    DontRescale = true;
    IgnoreSv8AutoStyling = true;
    Rescale();
    TTouchForm::FormCreate(Sender);
    // The Theatre page is taken off the tabs, and single rows of other pages are hidden with their
    // labels. The null test lets a name in this list be absent from the panel.
    if (!Theatre()) {
        PageControl->RemovePage(TheatreSheet);
        for (const auto* n : {"DisplayCueModesButton", "DisplayCueModesButtonLabel", "DisableInsertUpdateButton",
                              "DisableInsertUpdateButtonLabel", "DisableUpdateGroupButton",
                              "DisableUpdateGroupButtonLabel"})
            if (tIndicator32* c = Control(n)) c->SetVisible(false);
    }
    if (!Broadcast()) {
        for (const auto* n : {"BackstopPFLButton", "BackstopPFLButtonLabel", "AutoPFL0", "AutoPFL1", "AutoPFLLabel",
                              "BackstopPositionKnob", "BackstopPositionKnobReadout", "BackstopPositionKnobUnit",
                              "BackstopTriggerKnob", "BackstopTriggerKnobReadout", "BackstopTriggerKnobUnit",
                              "DisableAllMutesButton", "DisableAllMutesButtonLabel", "DisableMasterFaderButton",
                              "DisableMasterFaderLabel"})
            if (tIndicator32* c = Control(n)) c->SetVisible(false);
    }
    const uint8_t type = Session().ConsoleType;
    if (!(Broadcast() && (type == 14 || type == 15 || type == 17))) Button("BriefMuteDimsButton")->SetVisible(false);
    // Gives the saved colour a usable start: when none is set, 10 is what the "none" button and
    // the scroll buttons fall back to.
    SavedFaderOffColour = Globals().FaderOffLCDColour == 255 ? 10 : Globals().FaderOffLCDColour;
    // The stored index may come from a console with more pages. Theatre is page 10; with that page
    // removed the last index is 9, so a stored 10 opens page 9.
    PageControl->SetActivePageIndex(std::clamp<int32_t>(OptionValues().LastOptionsPage, 0,
                                                        static_cast<int32_t>(PageControl->Pages.size()) - 1));
    ReadStyleSheet("OptionsForm");
    // Sets the enabled states and the lit card button, which GetValues does not handle; the
    // refresh after it fills in the rest.
    ArrangeConsolePage();
    GetValues();
}

void TOptionsForm::Rescale() {
    const int32_t ppi = TouchServices().PixelsPerInch;
    // The layout is designed for 96 pixels per inch; at 144 everything grows by 144 / 96 = 1.5.
    if (ppi != 96) ScaleBy(ppi, 96);
}

void TOptionsForm::FormClose(TObject* Sender, TCloseAction& Action) {
    // A closed panel hears no more changes, however long its window lingers.
    FOptionChanged.Reset();
    // An open question holds a callback that uses this form, so it is closed along with the panel.
    if (ConfirmForm) ConfirmForm->Close();
    ConfirmForm = nullptr;
    TTouchForm::FormClose(Sender, Action);
}

// Brings every page up to date, first through the registered readers and then, by name, for
// controls whose state depends on more than one option. It sends no commands and may be called at
// any time once the pages are built.
void TOptionsForm::GetValues() {
    FReading = true;
    for (auto& s : FShown) {
        const int32_t v = s.Value();
        // Knobs and readouts have already been set inside their readers; buttons get the returned
        // value here.
        if (dynamic_cast<tPXButton32*>(s.Control)) s.Control->SetValue(v);
    }
    // Solo assigns screen follows solo assigns channel.
    const bool soloAssigns = Bit(Rec().InputAssignment, 1) != 0;
    // When solo does not assign the channel, the dependent button is disabled and shown dark,
    // while its own stored bit is left as it is.
    Button("SoloAssignsScreenButton")->SetEnabled(soloAssigns);
    if (!soloAssigns) Button("SoloAssignsScreenButton")->SetValue(0);
    Control("MessageDisplayKnobReadout")->SetEnabled(Globals().MessagePopupTime != 0);
    // The fader-off colour as the LCDs show it; black for none.
    const uint8_t offColour = Globals().FaderOffLCDColour;
    // The value 255 for none, like any number beyond the palette, fails the comparison and gives
    // black, so the palette is not read outside its range.
    Control("LCDColourButton")->SetColor(offColour < LCDPaletteSize ? LCDPalette[offColour] : clBlack);
    // All Mutes, bit 6, covers the hard mutes, so on a broadcast console their own button is
    // locked while it is on.
    if (Broadcast()) Button("DisableHardMuteButton")->SetEnabled(!Bit(Rec().DisableOptions, 6));
    // The Console page.
    auto& v = OptionValues();
    // Lit only if Waves is enabled and the option has been changed through its button;
    // EnableWavesButtonChange sets that second flag. The two protocol buttons follow what is shown
    // here.
    Button("WavesButton")->SetValue(WavesLink().WavesEnabled && v.WavesOptionChanged ? 1 : 0);
    const bool wavesLit = Button("WavesButton")->Value() != 0;
    for (int32_t t = 0; t < 2; ++t) {
        tPXButton32* b = Button(t == 0 ? "WavesLegacyButton" : "WavesTrawdenButton");
        b->SetEnabled(wavesLit);
        b->SetValue(wavesLit && v.WavesProtocol == t ? 1 : 0);
    }
    for (const auto* n : {"WavesNetworkLabel", "WavesNetworkButton"}) Control(n)->SetVisible(WavesLink().WavesEnabled);
    for (const auto* n : {"NetworkAdapterNameLabel", "NetworkAdapterButton"}) Control(n)->SetVisible(v.Network);
    Control("WavesNetworkLabel")->SetCaption(v.WavesNetworkName);
    Control("NetworkAdapterNameLabel")->SetCaption(v.NetworkAdapterName);
    // The adapter list is open only between two refreshes: each call puts out both of its buttons
    // and hides it. Code that opens the list must therefore not refresh afterwards.
    Button("WavesNetworkButton")->SetValue(0);
    Button("NetworkAdapterButton")->SetValue(0);
    if (AdapterList) AdapterList->SetVisible(false);
    // These buttons are made without a reader because a press waits for confirmation; their state
    // comes from here.
    for (int32_t t = 0; t < 4; ++t) Button("OptoButton" + std::to_string(t))->SetValue(v.LumoraEnabled == t ? 1 : 0);
    // The player row changes only while a players list exists and holds no player.
    const int32_t players = OptionFormCalls().PlayerCount();
    // The search at position 0 tests whether the name starts with the prefix. The buttons are
    // enabled for a count of exactly 0, and the explaining label appears for a count above 0.
    for (auto& [name, control] : FControls)
        if (name.rfind("ExcludePlayer_", 0) == 0 && dynamic_cast<tPXButton32*>(control)) control->SetEnabled(players == 0);
    Control("PlayersExistLabel")->SetVisible(players > 0);
    // A plain flag and not a counter: after this call it is false even if the caller had set it.
    // Handlers that set buttons after a refresh therefore raise it again themselves.
    FReading = false;
}

void TOptionsForm::TouchForm(uint8_t State, int32_t X, int32_t Y) {
    TTouchForm::TouchForm(State, X, Y);
    // A touch on the tabs selects a page.
    if (State != tsTouch) return;
    // Form coordinates are turned into coordinates of the page control. Unscaled, with its corner
    // at (4, 72), a touch at (104, 80) becomes (100, 8).
    PageControl->SelectTabAt({X - PageControl->Left(), Y - PageControl->Top()});
}

void TOptionsForm::PageControlChange(TObject*) {
    // The question belongs to a button on the page being left, so it is closed unanswered and its
    // action does not run.
    if (ConfirmForm) ConfirmForm->Close();
    ConfirmForm = nullptr;
    ConfirmButton = nullptr;
    // Remembered for the next opening, where FormCreate selects this page.
    OptionValues().LastOptionsPage = PageControl->ActivePageIndex();
}

void TOptionsForm::KnobTouch(tRotary32& Knob) {
    // A knob shown as touched drives the encoder already.
    if (Knob.GlyphIndex() != 0) return;
    const tKnobHint* h = KnobHintOf(Knob.Name());
    tPXButton32* button = h && h->Button ? Button(h->Button) : nullptr;
    // A disabled button is not given to the encoder's switch, so the switch cannot do what a touch
    // on the screen would not.
    if (button && !button->Enabled()) button = nullptr;
    const uint32_t ring = Knob.ActiveColour() == clNone ? KnobRingColour : static_cast<uint32_t>(Knob.ActiveColour());
    TouchTurnerCalls().TouchTurnerAssignRotary(&Knob, button, ring);
    const auto lines = HintLines(Knob.Hint);
    // The LCD gets the same colour as the ring, and the hint's three lines below the OPTIONS
    // title.
    TouchTurnerCalls().TouchTurnerSetLCDColour("OPTIONS", lines[0], lines[1], lines[2], ring);
}

void TOptionsForm::CloseButtonChange(TObject*) {
    BringToFront();
    OptionsPanelCommand(nullptr, 0, 0, 0, true);
}

// ==== The Console page ====

void TOptionsForm::BuildConsolePage() {
    TTabsheet* p = StartupSheet;
    const std::tuple<const char*, const char*, uint16_t, std::function<int32_t()>> rows[] = {
        {"LoadStartupButton", "Load Startup Session", 40, [] { return int32_t(Globals().LoadStartup); }},
        {"SaveStartupButton", "Save Startup Session", 41, [] { return int32_t(Globals().SaveOnExit); }},
        {"DefaultPositionsButton", "Default Positions", 43, [] { return int32_t(OptionValues().DefaultPositions); }},
        {"AutoSaveButton", "Auto-Save Recovery Session", 47, [] { return int32_t(Globals().AutoSave); }},
        {"SingleEngineButton", "Single Engine", 69, [] { return int32_t(OptionValues().SingleEngineOnly); }},
        {"WavesLoopbackDisabledButton", "Disable_Loopback", 103, [] { return int32_t(WavesLink().LoopbackDisabled); }},
    };
    int32_t y = 8;
    for (const auto& [name, text, sub, value] : rows) {
        Label(p, std::string(name) + "Label", 8, y + 6, 260, text);
        TwoState(p, name, 270, y, sub, value);
        y += RowPitch;
    }
    // Placed in row 3, y = 140, beside the Auto-Save button whose interval it sets.
    KnobRow(p, "AutoSaveTimeKnob", 350, 8 + 3 * RowPitch, 1, 99, "minutes", [] { return Globals().AutoSaveTime; },
            [](int32_t v) { ExecuteOptionCommand(nullptr, 48, 0, v, true); });
    Label(p, "EnableNetworkLabel", 8, y + 6, 260, "Enable Console Network");
    Custom(p, "EnableNetworkButton", 270, y, 70, "NO|YES", 0, [] { return int32_t(OptionValues().Network); },
           [this](tPXButton32& b) { EnableNetworkButtonChange(&b); });
    Label(p, "NetworkAdapterNameLabel", 350, y + 6, 200, "");
    Custom(p, "NetworkAdapterButton", 560, y, 70, "Use", 0, nullptr,
           [this](tPXButton32& b) { AdapterButtonChange(b, false); });
    y += RowPitch;
    Label(p, "MirroringLabel", 8, y + 6, 110, "Mirroring Mode");
    Radio(p, "Mirror", 120, y, {{"Remote", 0}, {"Expander", 1}, {"Full Mirror", 2}, {"One Way", 3}},
          [] { return int32_t(NetState().MirroringMode); }, [](int32_t v) { Direct(44, v); });
    y += RowPitch;
    Label(p, "OptocoreLabel", 8, y + 6, 110, "Enable Optocore");
    const char* opto[] = {"OFF", "Loop 1", "Loop 2", "Both"};
    for (int32_t t = 0; t < 4; ++t)
        Custom(p, "OptoButton" + std::to_string(t), 120 + t * 88, y, 84, opto[t], t, nullptr,
               [this](tPXButton32& b) { OptoButtonChange(&b); });
    y += RowPitch;
    Label(p, "WavesLabel", 8, y + 6, 260, "Enable External Waves");
    Custom(p, "WavesButton", 270, y, 70, "NO|YES", 0, nullptr, [this](tPXButton32& b) { EnableWavesButtonChange(&b); });
    for (int32_t t = 0; t < 2; ++t)
        Custom(p, t == 0 ? "WavesLegacyButton" : "WavesTrawdenButton", 350 + t * 88, y, 84, t == 0 ? "Legacy" : "Trawden",
               t, nullptr, [this](tPXButton32& b) {
                   // Stored first and then applied without passing it on. The refresh puts out the
                   // other protocol button, since neither has a reader of its own.
                   OptionValues().WavesProtocol = static_cast<uint8_t>(b.Tag);
                   Direct(161, b.Tag);
                   GetValues();
               });
    Label(p, "WavesNetworkLabel", 540, y + 6, 200, "");
    Custom(p, "WavesNetworkButton", 750, y, 70, "Choose", 0, nullptr,
           [this](tPXButton32& b) { AdapterButtonChange(b, true); });
    y += RowPitch;
    Label(p, "CardTypeLabel", 8, y + 6, 110, "Internal Card Type");
    const char* cards[] = {"NONE", "WAVES", "FOURIER"};
    const char* cardNames[] = {"CardTypeNone", "CardTypeWaves", "CardTypeFourier"};
    // The tags 0, 1 and 2 are the card types. InternalCardButtonChange and ArrangeConsolePage find
    // the buttons by the same names in the same order.
    for (int32_t t = 0; t < 3; ++t)
        Custom(p, cardNames[t], 120 + t * 88, y, 84, cards[t], t, nullptr,
               [this](tPXButton32& b) { InternalCardButtonChange(&b); });
    y += RowPitch;
    Label(p, "FourierLabel", 8, y + 6, 260, "Enable Fourier Integration");
    Custom(p, "EnableFourierButton", 270, y, 70, "NO|YES", 0, nullptr,
           [this](tPXButton32& b) { EnableFourierButtonChange(&b); });
    Custom(p, "FourierSettingsButton", 350, y, 84, "Settings", 0, nullptr, [](tPXButton32& b) { b.SetValue(0); });
    y += RowPitch;
    Label(p, "FourierSessionLabel", 8, y + 6, 260, "Enable Fourier Sessions and Snapshot Control");
    // Shown as on only when Fourier itself is enabled too. A press writes the option directly,
    // with no command.
    Custom(p, "EnableFourierSessionSnapshotButton", 270, y, 70, "NO|YES", 0,
           [] { return int32_t(OptionValues().FourierSessionSnapshotsEnabled && OptionValues().FourierEnabled); },
           [](tPXButton32& b) { OptionValues().FourierSessionSnapshotsEnabled = b.Value() != 0; });
    y += RowPitch;
    Label(p, "MouseWheelTouchTurnLabel", 8, y + 6, 260, "Mouse wheel touch turn");
    Custom(p, "MouseWheelTouchTurnButton", 270, y, 70, "NO|YES", 0,
           [] { return int32_t(SurfaceCommandState().MouseWheelTouchTurn); },
           [](tPXButton32& b) { Direct(122, b.Value()); });
    // One list serves both the console network row and the Waves row; AdapterButtonChange moves it
    // under the button that opened it.
    AdapterList = zx::Make<TButtonListFrame>(this);
    AdapterList->SetName("AdapterListFrame");
    AdapterList->SetParent(p);
    AdapterList->SetBounds(350, 0, 420, 150);
    AdapterList->Bevel->SetBounds(0, 0, 420, 150);
    for (tPXButton32* b : AdapterList->SelectButtons)
        if (b) {
            b->SetBounds(b->Left(), b->Top(), 350, b->Height());
            // The touch area is kept apart from the bounds, so it is taken again after the width
            // changes; otherwise touches would follow the old width.
            b->TouchRect = b->BoundsRect();
        }
    AdapterList->SelectScroller->SetBounds(358, 4, 27, 141);
    AdapterList->SetVisible(false);
}

void TOptionsForm::GetNetworkList() {
    TButtonListFrame& list = *AdapterList;
    list.ClearList();
    const auto adapters = NetworkAdapterList();
    // In single-screen mode every adapter is offered; otherwise just those whose name is
    // "external", whatever its capitals.
    const bool everyAdapter = ScreenSwitchState().SingleScreenMode;
    for (size_t i = 0; i < adapters.size(); ++i) {
        std::string name = adapters[i].FriendlyName;
        // The cast to unsigned char is needed because tolower is undefined for negative values,
        // which a plain char can hold outside ASCII.
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // Keeps the adapter's index in the full array, so it stays right when others are left out:
        // the third adapter keeps 2 even as the only entry. The text is cut to 132 characters.
        if (everyAdapter || name == "external") list.AddToList(adapters[i].Description.substr(0, 132), int32_t(i));
    }
    // The default name is the first listed entry, else the first adapter found even if it was
    // filtered out, else empty.
    const std::string first = !list.SelectList.empty() ? list.SelectList.front().Text
                              : !adapters.empty()      ? adapters.front().Description.substr(0, 132)
                                                       : std::string();
    auto& v = OptionValues();
    // Only an empty name is filled in, so a choice made earlier survives a rebuild of the list.
    if (v.WavesNetworkName.empty()) v.WavesNetworkName = first;
    if (v.NetworkAdapterName.empty()) v.NetworkAdapterName = first;
    list.OptimiseHeight(1, 20);
}

void TOptionsForm::AdapterButtonChange(tPXButton32& Sender, bool Waves) {
    TButtonListFrame& list = *AdapterList;
    // The button latches: releasing it closes the list without choosing.
    if (Sender.Value() == 0) {
        list.SetVisible(false);
        return;
    }
    // One list serves both rows: the other row's button lets go.
    Button(Waves ? "NetworkAdapterButton" : "WavesNetworkButton")->SetValue(0);
    GetNetworkList();
    // Puts the list 2 below the button that opened it, at its former left edge and size.
    list.SetBounds(list.Left(), Sender.Top() + Sender.Height() + 2, list.Width(), list.Height());
    list.OptimiseHeight(1, 20);
    const auto& v = OptionValues();
    // The stored name is passed as the current entry, and Waves is captured so that the answer
    // goes to the right option.
    list.SetList(Waves ? v.WavesNetworkName : v.NetworkAdapterName, [this, Waves](TObject*) { AdapterListChange(Waves); });
    list.SetVisible(true);
    list.BringToFront();
}

void TOptionsForm::AdapterListChange(bool Waves) {
    TButtonListFrame& list = *AdapterList;
    // No selection, or an index beyond the list, changes nothing.
    if (list.SelectIndex < 0 || list.SelectIndex >= static_cast<int32_t>(list.SelectList.size())) return;
    const std::string& picked = list.SelectList[static_cast<size_t>(list.SelectIndex)].Text;
    (Waves ? OptionValues().WavesNetworkName : OptionValues().NetworkAdapterName) = picked;
    // With the remote interface's hub, the choice goes as the option command with the adapter's
    // index, as the remote library is told of the adapters.
    if (RemoteHubView()) ExecuteOptionCommand(nullptr, Waves ? 164 : 165, 0, GetRemoteNetworkAdapterIndex(picked), false);
    // Shows the new name and, as part of every refresh, closes the list.
    GetValues();
}

void TOptionsForm::EnableNetworkButtonChange(TObject* Sender) {
    auto* b = static_cast<tPXButton32*>(Sender);
    OptionValues().Network = b->Value() != 0;
    // The list is built as soon as the network goes on, which also gives an adapter name to the
    // label when none was chosen yet.
    if (OptionValues().Network) GetNetworkList();
    ExecuteOptionCommand(nullptr, 163, 0, b->Value(), false);
    GetValues();
}

// The transform.engine button: enabled while the Waves option is off, never on an off-line
// single-screen console.
static bool FourierAllowed() { return !(Globals().OffLineMode && ScreenSwitchState().SingleScreenMode); }

// Applies the Waves button's state. InternalCardButtonChange also calls it directly after putting
// the button out itself, so it must work from the button's value alone.
void TOptionsForm::EnableWavesButtonChange(TObject* Sender) {
    auto* b = static_cast<tPXButton32*>(Sender);
    auto& v = OptionValues();
    WavesLink().WavesEnabled = b->Value() != 0;
    v.WavesOptionChanged = true;
    if (WavesLink().WavesEnabled) GetNetworkList();
    Button("WavesLoopbackDisabledButton")->SetVisible(true);
    tPXButton32* fourier = Button("EnableFourierButton");
    // Waves and Fourier exclude each other here: Fourier can be pressed only while Waves is off
    // and FourierAllowed holds. The settings button also needs Fourier to be lit.
    fourier->SetEnabled(!WavesLink().WavesEnabled && FourierAllowed());
    Button("FourierSettingsButton")->SetEnabled(fourier->Enabled() && fourier->Value() != 0);
    GetValues();
    // The button shows the option just set, changed or not.
    FReading = true;
    b->SetValue(WavesLink().WavesEnabled ? 1 : 0);
    for (int32_t t = 0; t < 2; ++t) Button(t == 0 ? "WavesLegacyButton" : "WavesTrawdenButton")->SetEnabled(WavesLink().WavesEnabled);
    FReading = false;
}

// Makes the three card buttons act as one choice and then sets which of Waves, Fourier and
// loopback the user may touch for that card. The stored flags decide what is lit at the end.
void TOptionsForm::InternalCardButtonChange(TObject* Sender) {
    auto* b = static_cast<tPXButton32*>(Sender);
    auto& v = OptionValues();
    auto& w = WavesLink();
    tPXButton32* waves = Button("WavesButton");
    tPXButton32* fourier = Button("EnableFourierButton");
    tPXButton32* loopback = Button("WavesLoopbackDisabledButton");
    const char* names[] = {"CardTypeNone", "CardTypeWaves", "CardTypeFourier"};
    FReading = true;
    for (int32_t t = 0; t < 3; ++t) Button(names[t])->SetValue(t == b->Tag ? 1 : 0);
    FReading = false;
    // The button is put out under FReading, so its own handler does not run; the handler is then
    // called once by hand. That call also sets the Fourier button's enabled state again, after
    // whatever the case did before.
    auto wavesOff = [&] {
        FReading = true;
        waves->SetValue(0);
        FReading = false;
        waves->SetEnabled(false);
        EnableWavesButtonChange(waves);
    };
    switch (b->Tag) {
    case 0:
        Direct(159, 0);
        fourier->SetEnabled(true);
        loopback->SetEnabled(true);
        wavesOff();
        break;
    case 1:
        Direct(159, 1);
        if (v.FourierEnabled) {
            // On a WAVES card with Fourier on, Waves is locked off; with Fourier off, both start
            // from Waves' own state.
            fourier->SetEnabled(true);
            waves->SetEnabled(false);
            waves->SetValue(0);
        } else {
            fourier->SetEnabled(!w.WavesEnabled);
            waves->SetEnabled(true);
        }
        // Comes after both branches so that it overrides them on an off-line single-screen
        // console.
        if (!FourierAllowed()) fourier->SetEnabled(false);
        loopback->SetEnabled(!v.FourierEnabled);
        // A locked loopback button goes with loopback disabled, so the flag is forced to match.
        if (!loopback->Enabled()) w.LoopbackDisabled = true;
        break;
    case 2:
        // Sent before the card type changes, while the former type is still in force.
        SendWavesAudioState(false);
        Direct(159, 2);
        wavesOff();
        w.LoopbackDisabled = true;
        loopback->SetEnabled(false);
        break;
    default: break;
    }
    FReading = true;
    fourier->SetValue(v.FourierEnabled ? 1 : 0);
    loopback->SetValue(w.LoopbackDisabled ? 1 : 0);
    FReading = false;
}

void TOptionsForm::EnableFourierButtonChange(TObject* Sender) {
    auto* b = static_cast<tPXButton32*>(Sender);
    auto& v = OptionValues();
    v.FourierEnabled = b->Value() != 0;
    Button("FourierSettingsButton")->SetEnabled(v.FourierEnabled);
    tPXButton32* loopback = Button("WavesLoopbackDisabledButton");
    // With a WAVES card, Fourier takes over from Waves and from the loopback setting, so both are
    // locked while it is on. Turning Fourier off unlocks them but leaves LoopbackDisabled as it
    // was.
    if (v.InternalCardType == 1) {
        Button("WavesButton")->SetEnabled(!v.FourierEnabled);
        loopback->SetEnabled(!v.FourierEnabled);
        if (v.FourierEnabled) WavesLink().LoopbackDisabled = true;
    } else if (v.InternalCardType == 0) {
        loopback->SetEnabled(true);
    }
    for (const auto* n : {"FourierSessionLabel", "EnableFourierSessionSnapshotButton"}) Control(n)->SetVisible(v.FourierEnabled);
    GetValues();
    FReading = true;
    loopback->SetValue(WavesLink().LoopbackDisabled ? 1 : 0);
    FReading = false;
}

void TOptionsForm::OptoButtonChange(TObject* Sender) {
    auto* b = static_cast<tPXButton32*>(Sender);
    // Pressing the loop setting already in force changes nothing; the refresh relights the button
    // that the press had put out.
    if (OptionValues().LumoraEnabled == b->Tag) return GetValues();
    // The tag is copied so that the confirmed action carries the number itself and does not need
    // the button.
    const int32_t tag = b->Tag;
    FReading = true;
    b->SetValue(0);
    FReading = false;
    // Until the answer the new choice stays dark. After either answer the refresh in Confirm
    // lights the button of the stored setting.
    Confirm(b,
            "Are you sure you want to change the number of Optocore loops?\r\nYou must restart the console for this "
            "change to take effect",
            [tag] { Direct(68, tag); });
}

// Gives the Console page its opening state, once per panel, from FormCreate. Later changes to
// these states are made by the handlers of the card, Waves and Fourier buttons, so a new rule
// usually has to go in both places.
void TOptionsForm::ArrangeConsolePage() {
    auto& v = OptionValues();
    tPXButton32* fourier = Button("EnableFourierButton");
    FReading = true;
    fourier->SetValue(v.FourierEnabled ? 1 : 0);
    if (v.FourierEnabled) {
        Button("FourierSettingsButton")->SetEnabled(true);
        Button("WavesButton")->SetEnabled(false);
    } else {
        if (v.InternalCardType == 1) Button("WavesButton")->SetEnabled(true);
        fourier->SetEnabled(!WavesLink().WavesEnabled && FourierAllowed());
        Button("FourierSettingsButton")->SetEnabled(false);
    }
    for (const auto* n : {"FourierSessionLabel", "EnableFourierSessionSnapshotButton"}) Control(n)->SetVisible(v.FourierEnabled);
    const char* names[] = {"CardTypeNone", "CardTypeWaves", "CardTypeFourier"};
    // The card buttons have no reader, so a refresh would not light them; this is where the stored
    // type is shown first.
    for (int32_t t = 0; t < 3; ++t) Button(names[t])->SetValue(t == v.InternalCardType ? 1 : 0);
    Button("WavesLoopbackDisabledButton")->SetValue(WavesLink().LoopbackDisabled ? 1 : 0);
    FReading = false;
    // The fan row stands in for the mouse-wheel row outside single-screen mode; no board fan
    // control is present, so its buttons stay hidden.
    if (!ScreenSwitchState().SingleScreenMode) {
        // Only the label remains of the row, with its caption changed below.
        Button("MouseWheelTouchTurnButton")->SetVisible(false);
        Button("MouseWheelTouchTurnButton")->SetEnabled(false);
        Control("MouseWheelTouchTurnLabel")->SetCaption("Fan Speed");
    }
}

// ==== The options' window ====

namespace {
// Lets code that knows only the tOptionsPanelCalls interface handle the panel. It keeps no state:
// each method looks at PanelVar, and those that need a panel do nothing when none is open.
class tOptionsPanelWindow : public tOptionsPanelCalls {
public:
    bool PanelOpen() override { return PanelVar() != nullptr; }
    void OpenPanel() override {
        TOptionsForm*& form = PanelVar();
        // A second opening does not create a second panel; it raises the one that exists.
        if (form) return form->BringToFront();
        form = CreateForm<TOptionsForm>(Application().MainForm());
        // The form is given the address of the shared pointer, which is a static variable and so
        // outlives the form.
        form->SetVarPointer(&form);
        form->Show();
    }
    void ClosePanel() override {
        TOptionsForm*& form = PanelVar();
        if (!form) return;
        TOptionsForm* f = form;
        // Cleared before Close, so that PanelOpen already answers false while the form is closing,
        // and a new panel can be opened without waiting for the old one to be destroyed.
        form = nullptr;
        f->Close();
    }
    bool PanelOnTop() override { return PanelVar() && PanelVar()->IsOnTop(); }
    void BringPanelToFront() override {
        if (PanelVar()) PanelVar()->BringToFront();
    }
    void RefreshPanel() override {
        if (PanelVar()) PanelVar()->GetValues();
    }
    // The zx:: is needed: inside the class the plain name means this method, and the call would go
    // round in circles.
    void ShowCueModesForm(bool Show) override { zx::ShowCueModesForm(Show); }
    void ShowSystemStatusForm(bool Show) override { zx::ShowSystemStatusForm(Show); }
};
} // namespace

void RegisterOptionsPanel() {
    // Static because its address is registered and must stay valid after this function returns;
    // calling it again registers the same object.
    static tOptionsPanelWindow window;
    tUpward<tOptionsPanelCalls>::Register(&window);
}

} // namespace zx
