// The panel's own pages, "Console" and "Engine": their readouts, what creation shows of them
// for this console, and their refresh.
#include <cmath>
#include <cstdio>
#include <memory>

#include "foundation/BoardInterface.h"
#include "foundation/ConsoleLimits.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Globals_Formats.h"
#include "foundation/Globals_Models.h"
#include "foundation/Group.h"
#include "foundation/Channel.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/LinkCalls.h"
#include "foundation/SessionState.h"
#include "links/DualSwitchers.h"
#include "links/EngineMessenger.h"
#include "links/EngineReceive.h"
#include "links/KestrinHost.h"
#include "links/LocalIOInterface.h"
#include "links/Metering.h"
#include "foundation/IOServices.h"
#include "links/Optocore.h"
#include "modules/VantleModules.h"
#include "settings/Diagnostics.h"
#include "settings/DiagnosticsLogging.h"
#include "settings/DiagnosticsReport.h"
#include "settings/SystemStatus.h"
#include "settings/forms/DiagnosticsForm.h"
#include "surfaces/ScreenSwitching.h"
#include "surfaces/SurfaceMessenger.h"
#include "surfaces/Surfaces.h"
#include "ui/Meters32.h"

namespace zx {

namespace {

// Creates, tailors and refreshes the readouts of the two pages the panel fills itself. The build
// methods make named labels, lights and meters, and later steps find them again by name, so a name
// must stay the same in building, hiding and refreshing. Both pages have to be built before
// ShowForConsole hides what this console lacks, and before either refresh, because found controls
// are used without a null test and each refresh also writes a label on the other page. The
// refreshes pull current values from the engine, board and Optocore state and keep no copy, so
// wherever a write is skipped the control goes on showing its last value.
constexpr TColor ReadoutColour = clWhite;

// Format must consume exactly one double; a result longer than 63 characters is cut off, not
// overrun.
std::string Text(const char* Format, double Value) {
    char text[64];
    std::snprintf(text, sizeof text, Format, Value);
    return text;
}

// "a.b.c.d" of four address bytes.
std::string AddressText(const std::array<uint8_t, 4>& A) {
    // Each byte is promoted to int for to_string, so it prints as a decimal number and not as a
    // character.
    return std::to_string(A[0]) + "." + std::to_string(A[1]) + "." + std::to_string(A[2]) + "." + std::to_string(A[3]);
}

// Side of one wheel glyph in pixels; it also sets the wheel control's size and where its label
// starts, so the strip and the control stay in step.
constexpr int32_t WheelSize = 18;

// The running wheel's nine glyphs: at rest, then its lit spoke in each of eight positions.
TGlyphStrip RunningWheelGlyphs() {
    // One strip 162 pixels wide and 18 high; glyph g takes the columns from 18 g to 18 g + 17.
    auto strip = std::make_shared<TBitmap32>(WheelSize * 9, WheelSize);
    strip->FillRect(Bounds(0, 0, WheelSize * 9, WheelSize), Color32(0x282828u));
    // 7.5 pixels. From the centre at 9 a spoke ends at 16.5, and half the lit line's width brings
    // it to 17.5, still inside its own 18-pixel glyph and not in its neighbour's.
    const float r = WheelSize / 2.0f - 1.5f;
    for (int32_t g = 0; g < 9; ++g) {
        const float cx = g * WheelSize + WheelSize / 2.0f, cy = WheelSize / 2.0f;
        for (int32_t k = 0; k < 8; ++k) {
            // Spoke k stands k times 45 degrees clockwise from the top: sine gives x, and the
            // cosine is subtracted because y grows downwards. For k = 2 the end is 7.5 pixels to
            // the right of the centre.
            const float a = static_cast<float>(k) * 3.14159265f / 4.0f;
            // Glyph 0 lights no spoke, which is the wheel at rest; glyph g lights spoke g - 1, so
            // glyph 3 has the one pointing right.
            const bool lit = g != 0 && k == g - 1;
            strip->LineAA(cx, cy, cx + r * std::sin(a), cy - r * std::cos(a), Color32(lit ? 0x0080FFu : 0x707070u),
                          lit ? 2.0f : 1.0f);
        }
    }
    return strip;
}

} // namespace

// The wheel and its label are separate controls, and the label can be looked up under the wheel's
// name with "Label" added.
tIndicator32* TDiagnosticsForm::AddRunningWheel(TWinControl* Sheet, const std::string& Name, int32_t Left,
                                                int32_t Top) {
    auto* w = zx::Make<tIndicator32>(this);
    w->SetName(Name);
    w->SetParent(Sheet);
    w->SetBounds(Left, Top, WheelSize, WheelSize);
    w->TouchRect = {};
    w->SetGlyphShared(false);
    w->SetGlyphs(RunningWheelGlyphs());
    // Must equal the number of glyphs drawn by RunningWheelGlyphs, or the strip is cut at the
    // wrong columns.
    w->SetNumGlyphs(9);
    // With an empty caption AddReadout makes no second label and puts the readout exactly at the
    // given left, here 22 pixels right of the wheel's own.
    AddReadout(Sheet, Name + "Label", "", Left + WheelSize + 4, Top, 70)->SetCaption(RunningWheelText(0));
    return w;
}

// The result is four raw bytes, zeros included. The braces build the string from a list of
// characters; a plain string literal pointer would end at the first zero and lose the rest.
std::string TemperatureColourPositions(int32_t Temperature, const std::string& Last) {
    const TColor c = UsageColour(Temperature);
    if (c == TColor(clRed)) return std::string{3, 0, 0, 0};
    if (c == TColor(clGreen) || c == TColor(clLime)) return std::string{3, 0, char(255), char(255)};
    if (c == TColor(clYellow)) return std::string{3, 0, 0, char(255)};
    // Any colour not handled above, aqua among them, leaves the positions as the caller last had
    // them.
    return Last;
}

// Positions is both input and output: it carries the colour positions from one meter to the next,
// so the order in which meters are shown matters for a temperature that has no positions of its
// own.
void TDiagnosticsForm::ShowTemperature(tVMeter32& Meter, int32_t Temperature, std::string& Positions) {
    // Multiplied before dividing, since 45 / 100 would already be 0 in integers; 45 gives 11520 /
    // 100 = 115, and 100 gives 256.
    Meter.SetValue(Temperature * 256 / 100);
    Positions = TemperatureColourPositions(Temperature, Positions);
    Meter.SetColourPositions(Positions);
}

// An empty Caption means no caption control exists at all, so a later lookup of Name + "Caption"
// finds null. ShowForConsole hides several captions without testing for that, so those readouts
// need a caption text here.
tPXLabel32* TDiagnosticsForm::AddReadout(TWinControl* Sheet, const std::string& Name, const std::string& Caption,
                                         int32_t Left, int32_t Top, int32_t Width) {
    if (!Caption.empty()) {
        auto* c = zx::Make<tPXLabel32>(this);
        c->SetName(Name + "Caption");
        c->SetParent(Sheet);
        c->SetBounds(Left, Top, 110, 18);
        c->SetCaption(Caption);
        c->Font().SetColor(ReadoutColour);
    }
    auto* r = zx::Make<tPXLabel32>(this);
    r->SetName(Name);
    r->SetParent(Sheet);
    // A caption takes 110 pixels and a gap of 4, so a readout given left 200 starts at 314;
    // without a caption it starts at 200 itself.
    r->SetBounds(Left + (Caption.empty() ? 0 : 114), Top, Width, 18);
    r->SetCaption("");
    r->Font().SetColor(ReadoutColour);
    return r;
}

tIndicator32* TDiagnosticsForm::AddIndicator(TWinControl* Sheet, const std::string& Name, const std::string& Caption,
                                             int32_t Left, int32_t Top) {
    // A light: 1 lit, 2 (or 0) dark.
    auto* i = zx::Make<tPXButton32>(this);
    i->SetName(Name);
    i->SetParent(Sheet);
    i->SetBounds(Left, Top, 18, 18);
    // The caption follows the light, 18 pixels plus a gap of 4, whereas in AddReadout it goes
    // before the value.
    if (!Caption.empty()) {
        auto* c = zx::Make<tPXLabel32>(this);
        c->SetName(Name + "Caption");
        c->SetParent(Sheet);
        c->SetBounds(Left + 22, Top, 110, 18);
        c->SetCaption(Caption);
        c->Font().SetColor(ReadoutColour);
    }
    return i;
}

// Builds the full set of controls whatever the console is; ShowForConsole hides the surplus
// afterwards. The refresh can therefore write hidden controls without asking which ones this
// console shows.
void TDiagnosticsForm::BuildConsolePage() {
    TWinControl* s = HardwareSheet;
    const struct {
        const char* Name;
        const char* Caption;
        int32_t Top;
    } lights[] = {{"EngineCommsIndicator", "engine comms", 10},
                  {"EngineHostIndicator", "engine host", 32},
                  {"EngineStartIndicator", "engine start", 54},
                  {"SurfaceCommsIndicator", "surface comms", 76},
                  {"OpticalCommsIndicator", "optical comms", 98}};
    for (const auto& l : lights) AddIndicator(s, l.Name, l.Caption, 10, l.Top);
    AddReadout(s, "OpticalCommsIDLabel", "ID", 10, 120, 40);

    const struct {
        const char* Name;
        const char* Caption;
        int32_t Left, Top;
    } readouts[] = {
        {"ConsoleIPLabel", "console IP", 200, 10},        {"SubnetMaskLabel", "subnet mask", 200, 32},
        {"HostIPLabel", "host interface IP", 200, 54},    {"SwitcherIDLabel", "switcher ID", 200, 76},
        {"EngineErrorsLabel", "engine message errors", 200, 98},
        {"SampleRateLabel", "sample rate", 200, 120},     {"TimecodeQFLabel", "timecode QF", 200, 142},
        {"Loop1SpeedLabel", "loop 1", 10, 150},           {"Loop1RateLabel", "", 160, 150},
        {"Loop2SpeedLabel", "loop 2", 10, 172},           {"Loop2RateLabel", "", 160, 172},
        {"OptocoreVersionLabel", "protocol", 10, 194},    {"ComputerTypeLabel", "computer type", 200, 164},
        {"AverageTempLabel", "average temp", 200, 186},
        // The switcher's supplies, A and B.
        {"SwitcherA5VLabel", "5V", 420, 10},               {"SwitcherB5VLabel", "", 598, 10},
        {"SwitcherA12VLabel", "12V", 420, 32},             {"SwitcherB12VLabel", "", 598, 32},
        {"SwitcherA33VLabel", "3.3V", 420, 54},            {"SwitcherB33VLabel", "", 598, 54},
        {"Console12VLabel", "console 12V", 420, 76},
        // The local I/O board's supplies.
        {"LocalPSUA0Label", "7V", 420, 120},               {"LocalPSUA1Label", "supply 2", 420, 142},
        {"LocalPSUA2Label", "supply 3", 420, 164},         {"LocalPSUA3Label", "48V", 420, 186},
        {"LocalPSUB0Label", "", 598, 120},                 {"LocalPSUB1Label", "", 598, 142},
        {"LocalPSUB2Label", "", 598, 164},                 {"LocalPSUB3Label", "", 598, 186},
    };
    // The column at 420 has captions, so its values run from 534 to 594; the second supply's
    // values have none and start at 598, in a narrower width of 52.
    for (const auto& r : readouts) AddReadout(s, r.Name, r.Caption, r.Left, r.Top, r.Left >= 598 ? 52 : 60);
    // The refresh writes this label only for a count other than zero, so the text for no errors
    // has to be put in here.
    Label("EngineErrorsLabel")->SetCaption("none");
    Label("SwitcherA5VLabelCaption")->SetCaption("5V");
    // The names count from 1 while the state bits that feed these lights count from 0:
    // "IOCard1Button" shows bit 0.
    for (int32_t i = 0; i < 3; ++i) AddIndicator(s, "IOCard" + std::to_string(i + 1) + "Button", "", 420 + 22 * i, 210);
    AddIndicator(s, "EngineAButton", "", 420, 232);
    AddIndicator(s, "EngineBButton", "", 442, 232);
    auto* ioCards = zx::Make<tPXLabel32>(this);
    ioCards->SetName("IOCardsCaption");
    ioCards->SetParent(s);
    ioCards->SetBounds(490, 210, 80, 18);
    ioCards->SetCaption("i/o cards");
    auto* engines = zx::Make<tPXLabel32>(this);
    engines->SetName("EnginesCaption");
    engines->SetParent(s);
    engines->SetBounds(490, 232, 80, 18);
    engines->SetCaption("engines");
    // The sixth character tells the two names apart: R puts the receive light at 10, T the
    // transmit light at 32.
    for (const char* n : {"MIDI2RxIndicator", "MIDI2TxIndicator"}) AddIndicator(s, n, "", n[5] == 'R' ? 10 : 32, 230);
    // The fixed text goes into the readout itself, so this label has no separate caption control
    // to hide along with it.
    AddReadout(s, "MIDI2Label", "", 56, 230, 80)->SetCaption("MIDI 2");

    // The computer panel inside the power-supply panel, which nothing shows.
    PSUPanel = zx::Make<TPanel>(this);
    PSUPanel->SetName("PSUPanel");
    PSUPanel->SetParent(s);
    PSUPanel->SetBounds(10, 270, 400, 120);
    // Hidden, but its labels exist and the refresh goes on filling them, so they must not be
    // removed without their writes in RefreshConsolePage.
    PSUPanel->SetVisible(false);
    AddReadout(PSUPanel, "CPUCaption", "", 4, 4, 60)->SetCaption("CPU:");
    const struct {
        const char* Name;
        const char* Caption;
        int32_t Left, Top;
    } computer[] = {{"CPUTempLabel", "temp", 4, 26},        {"CPU5VLabel", "5V", 200, 26},
                    {"BoardTempLabel", "board temp", 4, 48}, {"CPU12VLabel", "12V", 200, 48},
                    {"FanSpeedLabel", "fan speed", 4, 70},   {"DCALabel", "DC A", 200, 70}};
    // The positions are relative to PSUPanel, not to the sheet: the right column's values start at
    // 200 + 114 = 314 and end at 374, inside the panel's 400.
    for (const auto& c : computer) AddReadout(PSUPanel, c.Name, c.Caption, c.Left, c.Top, 60);
    AddRunningWheel(s, "HardwareWheel", 200, 208);
}

// Makes five FPGA columns and eight Aurora links for any engine; ShowForConsole reduces them to
// what the hardware kind has, and the refresh uses the same kind test to decide how many to fill.
void TDiagnosticsForm::BuildEnginePage() {
    TWinControl* s = AudioSheet;
    const struct {
        const char* Name;
        const char* Caption;
        int32_t Left, Top;
    } readouts[] = {
        {"EngineLinkLabel", "", 10, 10},                  {"HostVersionLabel", "host version", 10, 32},
        {"HostOKLabel", "", 184, 32},                     {"HostFPGADateLabel", "host FPGA", 10, 54},
        {"HostTempLabel", "host temp", 10, 76},           {"EngineHostIPLabel", "host interface IP", 10, 98},
        {"Env5VLabel", "5V", 10, 120},                    {"Env12VLabel", "12V", 10, 142},
        {"VideoSourceLabel", "video source", 10, 164},    {"MeterCountLabel", "meters", 10, 186},
        {"EngineSampleRateLabel", "sample rate", 10, 208},
        {"TamblorInUseLabel", "Tamblor In Use", 10, 240}, {"TamblorRemainingLabel", "remaining", 10, 262},
        {"IPChannelsInUseLabel", "I/P channels", 10, 284}, {"IPChannelsRemainingLabel", "remaining", 10, 306},
    };
    for (const auto& r : readouts) AddReadout(s, r.Name, r.Caption, r.Left, r.Top, r.Left == 184 ? 50 : 110);
    Label("EngineLinkLabel")->SetCaption("engine ethernet");
    // The value starts at 10 + 114 = 124, so a width of 56 ends it at 180, just before the OK
    // readout at 184.
    Label("HostVersionLabel")->SetWidth(56);
    tPXLabel32* overflow = AddReadout(s, "MaxMetersLabel", "", 240, 186, 170);
    overflow->SetCaption("maximum meters exceeded");
    // Shown and hidden again by each refresh according to the meter list's overflow flag.
    overflow->SetVisible(false);
    AddReadout(s, "EngineCodeTitle", "", 240, 10, 140)->SetCaption("Engine Code");
    // Columns are numbered from 1 in the control names and stand 80 pixels apart: column 3 starts
    // at 400. The date labels are 78 wide, which leaves 2 pixels to the next column.
    for (int32_t n = 1; n <= 5; ++n) {
        const std::string i = std::to_string(n);
        const int32_t x = 240 + 80 * (n - 1);
        AddReadout(s, "CodeHead" + i, "", x, 32, 70)->SetCaption(i);
        AddReadout(s, "SharcDate" + i, "", x, 54, 78);
        AddReadout(s, "FPGADate" + i, "", x, 76, 78);
        AddReadout(s, "FPGATemp" + i, "", x, 98, 70);
        AddReadout(s, "VccInt" + i, "", x, 120, 70);
        AddReadout(s, "VccAux" + i, "", x, 142, 70);
    }
    // Nothing is returned; the refresh gets each meter back through its name.
    const auto meter = [&](const std::string& Name, int32_t Left, int32_t Top) {
        auto* m = zx::Make<tVMeter32>(this);
        m->SetName(Name);
        m->SetParent(s);
        m->SetBounds(Left, Top, 8, 60);
    };
    meter("HostTempMeter", 10, 340);
    for (int32_t n = 1; n <= 5; ++n) meter("FPGATempMeter" + std::to_string(n), 30 + 20 * n, 340);
    AuroraPanel = zx::Make<TPanel>(this);
    AuroraPanel->SetName("AuroraPanel");
    AuroraPanel->SetParent(s);
    AuroraPanel->SetBounds(240, 220, 300, 60);
    // The position in this list is the link number: caption, "AuroraLink" label and the index
    // given to EngineFPGAReady all use it, so reordering the texts alone would mislabel the
    // states.
    const char* links[] = {"1>2", "2>1", "1>3", "3>1", "1>4", "4>1", "4>5", "5>4"};
    for (int32_t n = 0; n < 8; ++n)
        AddReadout(AuroraPanel, "Aurora" + std::to_string(n), "", 4 + 36 * n, 4, 34)->SetCaption(links[n]);
    // The states sit in a second row below the captions, at the same left positions.
    for (int32_t n = 0; n < 8; ++n) AddReadout(AuroraPanel, "AuroraLink" + std::to_string(n), "", 4 + 36 * n, 26, 34);
    AddRunningWheel(s, "AudioWheel", 240, 290);
    // Extended diagnostics only: a double click stores 254 as that FPGA's temperature.
    for (int32_t n = 1; n <= 5; ++n)
        Label("FPGATemp" + std::to_string(n))->OnDblClick = [n](TObject*) {
            // The handler is attached on every console and the setting is read at the click, so a
            // change of it works without reopening the panel. The column number is captured by
            // value because the loop variable is gone by then.
            if (DiagnosticsConsole().ExtendedDiagnostics) EngineReceiveState().Temperatures[size_t(n)] = 254;
        };
}

// Meant to run once on a new panel, after both build methods. It mostly hides controls and does
// not bring them all back, and it widens the Aurora panel relative to its present width, so a
// second run would not give the same layout.
void TDiagnosticsForm::ShowForConsole() {
    const tDiagnosticsConsole& console = DiagnosticsConsole();
    const bool extended = console.ExtendedDiagnostics;
    const uint8_t kind = console.EngineHardwareKind;
    const uint8_t type = Session().ConsoleType;
    // Of the local I/O block only the first two supplies of PSU A show.
    for (const char* n : {"LocalPSUA2Label", "LocalPSUA3Label", "LocalPSUB0Label", "LocalPSUB1Label", "LocalPSUB2Label",
                          "LocalPSUB3Label", "LocalPSUA2LabelCaption", "LocalPSUA3LabelCaption", "IOCard1Button",
                          "IOCard2Button", "IOCard3Button", "EngineAButton", "EngineBButton", "IOCardsCaption",
                          "EnginesCaption"})
        Control(n)->SetVisible(false);
    // Step 4: the computer type.
    const bool computerType = type != 26 && !ScreenSwitchState().SingleScreenMode && extended;
    Label("ComputerTypeLabel")->SetVisible(computerType);
    Label("ComputerTypeLabelCaption")->SetVisible(computerType);
    // Written here and not in the refresh, so the text stays as it was when the panel was made.
    if (computerType) Label("ComputerTypeLabel")->SetCaption(ConsoleIdentity().ComputerManufacturer);
    // Step 6: Optocore.
    const bool opto = console.OptocoreInUse;
    // A dual loop shows both loops, even with the second-loop-only setting on. Without it that
    // setting leaves loop 2 alone, and otherwise loop 1 alone. With Optocore not in use neither
    // shows.
    const bool loop2 = opto && (OptocoreState().OptocoreDualLoop || console.OptocoreSecondLoopOnly);
    const bool loop1 = opto && !(console.OptocoreSecondLoopOnly && !OptocoreState().OptocoreDualLoop);
    for (const char* n : {"Loop1SpeedLabel", "Loop1RateLabel", "Loop1SpeedLabelCaption"}) Control(n)->SetVisible(loop1);
    for (const char* n : {"Loop2SpeedLabel", "Loop2RateLabel", "Loop2SpeedLabelCaption"}) Control(n)->SetVisible(loop2);
    for (const char* n : {"OpticalCommsIndicator", "OpticalCommsIndicatorCaption", "OpticalCommsIDLabel",
                          "OpticalCommsIDLabelCaption", "OptocoreVersionLabel", "OptocoreVersionLabelCaption"})
        Control(n)->SetVisible(opto);
    // Step 7: the engine page for the engine's hardware kind.
    for (int32_t n = 1; n <= 5; ++n) {
        const std::string i = std::to_string(n);
        // Kind 3 has five FPGA columns and the others three; RefreshEnginePage fills the same
        // number.
        const bool fpga = n <= 3 || kind == 3;
        // Core and auxiliary voltages need extended diagnostics as well: all five columns on kind
        // 3, the first three on kind 5, none on other kinds.
        const bool supplies = extended && ((n <= 3 && (kind == 3 || kind == 5)) || (n > 3 && kind == 3));
        Control("VccInt" + i)->SetVisible(supplies);
        Control("VccAux" + i)->SetVisible(supplies);
        for (const char* p : {"CodeHead", "SharcDate", "FPGADate", "FPGATemp", "FPGATempMeter"})
            Control(p + i)->SetVisible(fpga);
    }
    // From the 300 set in BuildEnginePage to 374, added to the current width and not set outright.
    if (kind == 3) AuroraPanel->SetWidth(AuroraPanel->Width() + 74);
    for (int32_t n = 4; n < 8; ++n) Control("AuroraLink" + std::to_string(n))->SetVisible(kind == 3);
    for (int32_t n = 4; n < 8; ++n) Control("Aurora" + std::to_string(n))->SetVisible(kind == 3);
    if (BoardReadingsPresent()) {
        Label("Env12VLabel")->SetVisible(true);
    } else {
        Label("Env5VLabel")->SetVisible(false);
        Label("Env5VLabelCaption")->SetVisible(false);
    }
    if (kind == 1) Label("EngineCodeTitle")->SetCaption("SP6 Engine Code");
    // Step 8.
    const bool online = !Globals().OffLineMode;
    // Only the Engine page's copy of the address is hidden offline; RefreshEnginePage writes its
    // caption all the same.
    Label("EngineHostIPLabel")->SetVisible(online);
    Label("EngineHostIPLabelCaption")->SetVisible(online);
    if (SystemStatusState().PSUPanel) {
        // Raising the panel in the stacking order does not make it visible; it stays hidden as it
        // was built.
        PSUPanel->BringToFront();
        for (const char* n : {"AverageTempLabel", "AverageTempLabelCaption"}) Control(n)->SetVisible(false);
    }
    Label("DCALabel")->SetVisible(!BoardInterface().BoardMonitorPresent);
    Label("DCALabelCaption")->SetVisible(!BoardInterface().BoardMonitorPresent);
    for (const char* n : {"CPUTempLabel", "BoardTempLabel"}) Control(n)->SetVisible(false);
    // Step 10: the second MIDI port on the consoles that have one.
    const bool midi2 = type == 14 || type == 19 || type == 20 || type == 21 || type == 24 || type == 26;
    for (const char* n : {"MIDI2RxIndicator", "MIDI2TxIndicator", "MIDI2Label"}) Control(n)->SetVisible(midi2);
}

// Polls the current state and writes it into the controls. Several sources can be absent, and then
// the code either leaves the control as it was or shows a dark light or blank text, as noted at
// each step.
void TDiagnosticsForm::RefreshConsolePage() {
    const bool singleScreen = ScreenSwitchState().SingleScreenMode;
    const bool offline = Globals().OffLineMode;
    // In single screen mode these four lights keep whatever they showed before.
    if (!singleScreen) {
        // Without a messenger the light is left alone; with one that is not connected it goes
        // dark.
        if (EngineMessenger()) Indicator("EngineCommsIndicator")->SetValue(EngineMessengerConnected() ? 1 : 2);
        // Lit only when the host has both a state and a version other than 0; a state of 2 with
        // version 0 is still dark.
        if (const tKestrinHost* host = EngineHost())
            Indicator("EngineHostIndicator")->SetValue(host->HostState == 0 || host->HostVersion == 0 ? 2 : 1);
        if (!offline) Indicator("EngineStartIndicator")->SetValue(EngineFPGAsOK() ? 1 : 2);
        const tSurface* surface = GlobalSurface();
        // A missing surface counts as not connected and darkens the light, unlike a missing engine
        // messenger above.
        Indicator("SurfaceCommsIndicator")->SetValue(surface && surface->ConnectionsOpen() ? 1 : 2);
    }
    const tDiagnosticsConsole& console = DiagnosticsConsole();
    Label("ConsoleIPLabel")->SetCaption(console.ConsoleIPAddress);
    Label("SubnetMaskLabel")->SetCaption(console.ConsoleSubnetMask);
    // The cast gives null when there is no messenger or it is of another type, and the label then
    // keeps its text. Any ID besides 0 and 1 blanks it.
    if (const auto* link = dynamic_cast<const tSurfaceMessenger*>(LocalIOBoard().Messenger.get()))
        Label("SwitcherIDLabel")->SetCaption(link->DualID() == 0 ? "A" : link->DualID() == 1 ? "B" : "");
    if (const uint32_t errors = EngineReceiveState().SequenceErrorCount)
        Label("EngineErrorsLabel")->SetCaption(std::to_string(errors));
    // The optical comms.
    if (console.OptocoreInUse) {
        const tOptocoreDeviceRec* own = OptocoreDevice(255, 0);
        // A device record whose flags are all clear counts as dark, just like no record at all.
        Indicator("OpticalCommsIndicator")->SetValue(own && own->Flags != 0 ? 1 : 0);
        Label("Loop1SpeedLabel")->SetCaption(OptocoreLoopSpeedText(0));
        Label("Loop1RateLabel")->SetCaption(OptocoreLoopRateText(0));
        // The same condition by which ShowForConsole shows loop 2; the two have to change
        // together, or a visible loop 2 would stay empty.
        if (OptocoreState().OptocoreDualLoop || console.OptocoreSecondLoopOnly) {
            Label("Loop2SpeedLabel")->SetCaption(OptocoreLoopSpeedText(1));
            Label("Loop2RateLabel")->SetCaption(OptocoreLoopRateText(1));
        }
        // IDs count from 0 inside and from 1 on the panel: ID 0 shows as 1.
        if (own) Label("OpticalCommsIDLabel")->SetCaption(std::to_string(own->ID + 1));
        if (const uint16_t version = OptocoreProtocol()) Label("OptocoreVersionLabel")->SetCaption(std::to_string(version));
    }
    // The switcher's supplies.
    const tDualSwitcher* switcher = DualSwitcher1().get();
    const char* sides[] = {"A", "B"};
    for (int32_t supply = 0; supply < 2; ++supply) {
        const std::string side = sides[supply];
        // The last argument picks the voltage: 0 is 12V, 1 is 5V and 2 is 3.3V. The cast drops the
        // fraction before the test, so 0.9 becomes 0 and shows "ERR", while -1 leaves the readout
        // unchanged.
        ShowSupplyOK(*Label("Switcher" + side + "5VLabel"), int32_t(DualSwitcherVoltage(switcher, supply, 1)));
        Label("Switcher" + side + "12VLabel")->SetCaption(FormatSupply("%2.1f", DualSwitcherVoltage(switcher, supply, 0)));
        ShowSupplyOK(*Label("Switcher" + side + "33VLabel"), int32_t(DualSwitcherVoltage(switcher, supply, 2)));
    }
    // The local I/O board.
    const tLocalIOBoard& board = LocalIOBoard();
    // Supply and item together form the control's name, as in "LocalPSUB3Label". Item 3, the 48V
    // supply, uses the format without decimals because that raises the "HI" value to 255; with one
    // decimal it would be 25.5.
    for (int32_t supply = 0; supply < 2; ++supply)
        for (int32_t item = 0; item < 4; ++item)
            Label(std::string("LocalPSU") + sides[supply] + std::to_string(item) + "Label")
                ->SetCaption(FormatSupply(item == 3 ? "%2.0f" : "%2.1f", LocalIOSupplyValue(board, supply, item)));
    for (int32_t bit = 0; bit < 3; ++bit)
        Indicator("IOCard" + std::to_string(bit + 1) + "Button")->SetValue(LocalIOStateBit(board, bit) ? 1 : 0);
    // The same state word continues: bits 0 to 2 are the i/o cards, bits 3 and 4 the two engines.
    Indicator("EngineAButton")->SetValue(LocalIOStateBit(board, 3) ? 1 : 0);
    Indicator("EngineBButton")->SetValue(LocalIOStateBit(board, 4) ? 1 : 0);
    // The sample rate, on both pages.
    const double rate = offline ? double(ConsoleMapGlobals().ConsoleRec.SampleFrequency) : double(LinkCalls().EngineSampleRate());
    // Offline the rate comes from the console map's record, otherwise from the engine; it is
    // rounded to the nearest whole number, not cut.
    const std::string rateText = std::to_string(std::lround(rate));
    Label("SampleRateLabel")->SetCaption(rateText);
    Label("EngineSampleRateLabel")->SetCaption(rateText);
    Label("TimecodeQFLabel")->SetCaption(std::to_string(QuarterFrameCounter()));
    // The computer panel: CGOS first, else the board monitor.
    const tBoardInterface& b = BoardInterface();
    // Both start at 0, so a computer with neither source shows "LO" for both voltages.
    double v5 = 0, v12 = 0;
    if (b.CGOSInstalled) {
        // A CGOS reading may have no function behind it even when CGOS is installed; it is tested
        // before the call and counts as 0.
        v5 = b.CGOSSupply5V ? b.CGOSSupply5V() : 0;
        v12 = b.CGOSSupply12V ? b.CGOSSupply12V() : 0;
    } else if (b.BoardMonitorPresent) {
        v5 = BoardSupply5V();
        v12 = BoardSupply12V();
    }
    Label("CPU5VLabel")->SetCaption(FormatSupply("%2.1f", v5));
    Label("CPU12VLabel")->SetCaption(FormatSupply("%2.1f", v12));
    // With neither source these three readouts are not written, whereas the voltages above always
    // are. Where both exist CGOS is used for every value, so readings of the two are never mixed.
    if (b.CGOSInstalled || b.BoardMonitorPresent) {
        const double cpu = b.CGOSInstalled ? (b.CGOSCPUTemperature ? b.CGOSCPUTemperature() : 0) : BoardCPUTemperature();
        const double boardTemp =
            b.CGOSInstalled ? (b.CGOSBoardTemperature ? b.CGOSBoardTemperature() : 0) : BoardTemperature();
        const int32_t fan = b.CGOSInstalled ? (b.CGOSFanSpeed ? b.CGOSFanSpeed() : 0) : BoardFanSpeed();
        Label("CPUTempLabel")->SetCaption(std::to_string(std::lround(cpu)));
        Label("BoardTempLabel")->SetCaption(std::to_string(std::lround(boardTemp)));
        Label("FanSpeedLabel")->SetCaption(std::to_string(fan));
    }
}

// The order matters in one respect: the host's meter is shown before the FPGA meters, which are
// taken in rising number, because each passes its colour positions on to the next.
void TDiagnosticsForm::RefreshEnginePage() {
    const bool offline = Globals().OffLineMode;
    const uint8_t kind = DiagnosticsConsole().EngineHardwareKind;
    // Aqua keeps the colour positions last computed in this refresh.
    std::string positions(4, '\0');
    // A host whose version is still 0 is treated like a missing one.
    if (const tKestrinHost* host = EngineHost(); host && host->HostVersion != 0) {
        Label("HostVersionLabel")->SetCaption(std::to_string(host->HostVersion));
        Label("HostOKLabel")->SetCaption("OK");
        // The first element holds the text's length and the text follows from element 1. A length
        // of 8 takes elements 1 to 8, and a larger one than 10 is cut to 10.
        const uint8_t length = std::min<uint8_t>(host->HostDate[0], 10);
        Label("HostFPGADateLabel")->SetCaption(std::string(host->HostDate.begin() + 1, host->HostDate.begin() + 1 + length));
        Label("HostTempLabel")->SetCaption(std::to_string(host->HostTemperature));
        // If this temperature is aqua the meter gets the four zeros the refresh began with; FPGA 1
        // in turn inherits whatever results here.
        ShowTemperature(*Meter("HostTempMeter"), host->HostTemperature, positions);
    } else {
        Label("HostVersionLabel")->SetCaption("");
        // Offline the absence of a host is expected, so no error is written.
        if (!offline) Label("HostOKLabel")->SetCaption("ERR");
    }
    const int32_t fpgas = kind == 3 ? 5 : 3;
    for (int32_t n = 1; n <= fpgas; ++n) {
        const std::string i = std::to_string(n);
        // Temperatures and voltages are read by the FPGA number from 1, the date texts below by an
        // index from 0: column 4 asks for temperature 4 and date 3.
        Label("FPGATemp" + i)->SetCaption(std::to_string(EngineFPGATemperature(n)));
        ShowTemperature(*Meter("FPGATempMeter" + i), EngineFPGATemperature(n), positions);
        // The first argument chooses the voltage, 0 for VccInt and 1 for VccAux. Both are written
        // even where ShowForConsole has hidden the labels.
        Label("VccInt" + i)->SetCaption(Text("%1.3f", EngineFPGAVoltage(0, n)));
        Label("VccAux" + i)->SetCaption(Text("%1.3f", EngineFPGAVoltage(1, n)));
        Label("SharcDate" + i)->SetCaption(EngineFPGADateText(n - 1, 0));
        Label("FPGADate" + i)->SetCaption(EngineFPGADateText(n - 1, 1));
    }
    const tBoardInterface& b = BoardInterface();
    // The same preference as on the "Console" page, CGOS before the board monitor, but with
    // neither source the labels are left as they are instead of showing "LO".
    if (b.CGOSInstalled) {
        Label("Env5VLabel")->SetCaption(FormatSupply("%2.1f", b.CGOSSupply5V ? b.CGOSSupply5V() : 0));
        Label("Env12VLabel")->SetCaption(FormatSupply("%2.1f", b.CGOSSupply12V ? b.CGOSSupply12V() : 0));
    } else if (b.BoardMonitorPresent) {
        Label("Env5VLabel")->SetCaption(FormatSupply("%2.1f", BoardSupply5V()));
        Label("Env12VLabel")->SetCaption(FormatSupply("%2.1f", BoardSupply12V()));
    }
    // Offline the link states are not polled and the labels keep their text.
    if (!offline) {
        for (int32_t n = 0; n < (kind == 3 ? 8 : 4); ++n) {
            tPXLabel32& link = *Label("AuroraLink" + std::to_string(n));
            if (EngineFPGAReady(n)) {
                // Caption and colour are always changed together, so an "OK" already there means
                // the colour is right too and the label need not be touched again.
                if (link.Caption() != "OK") {
                    link.SetCaption("OK");
                    link.Font().SetColor(0x008000);
                }
            } else {
                link.SetCaption("ERR ");
                link.Font().SetColor(0x0000FF);
            }
        }
    }
    Label("VideoSourceLabel")->SetCaption(SyncSourceText());
    Label("MeterCountLabel")->SetCaption(std::to_string(DMAList().Count()));
    Label("MaxMetersLabel")->SetVisible(DMAList().Overflowed);
    // The branded processing and the input channels.
    const tVantleChannelAllocator& pool = VantleChannelAllocator();
    // The allocator keeps what is left, so use is the difference: a limit of 40 with 12 available
    // shows 28.
    Label("TamblorInUseLabel")->SetCaption(std::to_string(pool.ChannelLimit - pool.ChannelsAvailable));
    Label("TamblorRemainingLabel")->SetCaption(std::to_string(pool.ChannelsAvailable));
    if (const tConsole* console = zx::Console()) {
        // Both counts stay 0 when the console has no input group, and then the whole limit shows
        // as remaining.
        int32_t mono = 0, stereo = 0;
        if (const tGroup* inputs = console->FindGroup(ctInputs))
            for (int32_t i = 0; i < inputs->Count(); ++i)
                if (const tChannel* c = inputs->Items(i)) (c->DataRec.StereoMode >= 2 ? stereo : mono)++;
        // This counts channels, a stereo one once, so in use and remaining need not add up to the
        // limit.
        Label("IPChannelsInUseLabel")->SetCaption(std::to_string(console->ChannelCount(ctInputs)));
        // A stereo channel costs two: a limit of 96 with 10 stereo and 20 mono inputs leaves 96 -
        // 20 - 20 = 56. The limit is made signed first, so going over it gives a negative number.
        Label("IPChannelsRemainingLabel")
            ->SetCaption(std::to_string(int32_t(ConsoleProcessingLimit(Session().ConsoleType)) - 2 * stereo - mono));
    }
    // The host interface address, last in each refresh, on both pages.
    const std::string hostIP = EngineHost() ? AddressText(EngineHost()->HostIPAddress) : std::string();
    // The "Console" page's address is written only here, so that page depends on the Engine page's
    // refresh running too. Without a host both readouts go blank.
    Label("HostIPLabel")->SetCaption(hostIP);
    Label("EngineHostIPLabel")->SetCaption(hostIP);
}

} // namespace zx
