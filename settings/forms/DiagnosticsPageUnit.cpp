/*
 * Creates the page objects of a diagnostics panel on the form's sheets and feeds them from two
 * timers, a 10 ms one that advances the shared quarter-frame counter and a slower 100 ms one. The
 * timers call the form's QFProcess and BackgroundProcess; the unit's overrides of the same names
 * store trace samples and display them. The functions at the end look the unit up from the open
 * panel on each call, so a trace line is dropped when there is no panel, unit or Logging page.
 */
#include "settings/forms/DiagnosticsPageUnit.h"

#include <memory>

#include "foundation/IOServices.h"
#include "platform/Timers.h"
#include "settings/Diagnostics.h"
#include "settings/DiagnosticsLogging.h"
#include "settings/Options.h"

namespace zx {

namespace {

// A quarter frame at 25 frames a second.
constexpr uint32_t QuarterFrameMs = 10;
constexpr uint32_t BackgroundMs = 100;

} // namespace

tDiagnosticsPagesUnit::tDiagnosticsPagesUnit(TDiagnosticsForm& Form) : F(Form) {
    const bool extended = DiagnosticsConsole().ExtendedDiagnostics;
    Ports = std::make_unique<tDiagnosticsPortsList>(&F, *F.HardwareSheet, 8, 300);
    IO = std::make_unique<tDiagnosticsIOPage>(&F, *F.IOSheet);
    // Stays null when the page control lacks the sheet, so later uses of the pointer test it
    // first.
    if (F.PageControl->HasPage(F.OptocoreSheet)) Optocore = std::make_unique<tDiagnosticsOptocorePage>(&F, *F.OptocoreSheet);
    Surfaces = std::make_unique<tDiagnosticsSurfacesPage>(&F, *F.SurfacesSheet, extended);
    Queues = std::make_unique<tDiagnosticsQueuesPage>(&F, *F.QueuesSheet, extended);
    if (F.PageControl->HasPage(F.LoggingSheet)) Logging = std::make_unique<tDiagnosticsLoggingPage>(&F, *F.LoggingSheet,
                                                             [this](TObject* S) { F.PanelCommandButtonChange(S); });
    QFTimer = Make<TTimer>(&F);
    QFTimer->SetInterval(QuarterFrameMs);
    QFTimer->OnTimer = [this](TObject*) {
        // Counted before the form's pass, so the work of this tick sees the new number.
        ++QuarterFrameCounter();
        F.QFProcess();
    };
    QFTimer->SetEnabled(true);
    BackgroundTimer = Make<TTimer>(&F);
    BackgroundTimer->SetInterval(BackgroundMs);
    BackgroundTimer->OnTimer = [this](TObject*) { F.BackgroundProcess(); };
    BackgroundTimer->SetEnabled(true);
}

void tDiagnosticsPagesUnit::GetValues() {
    Ports->FillPortsListView(OptionValues().SingleEngineOnly);
    IO->FillIOGrid();
    // Having the object is not enough: the sheet must still be among the pages when its grids are
    // filled.
    if (Optocore && F.PageControl->HasPage(F.OptocoreSheet)) {
        Optocore->FillOptocoreGrid(0);
        if (IOServices().OptocoreUsesLoop2) Optocore->FillOptocoreGrid(1);
    }
    Surfaces->FillSurfacesGrid(QuarterFrameCounter());
    if (Logging) Logging->UpdateButtons();
}

void tDiagnosticsPagesUnit::QFProcess() {
    // Samples are stored whichever page is active; only their display depends on the Queues page.
    Queues->StoreTraces(Values, QuarterFrameCounter());
    TemperatureLogTick(Values);
}

void tDiagnosticsPagesUnit::BackgroundProcess() {
    if (F.PageControl->ActivePage() != F.QueuesSheet) return;
    Queues->DisplayTraces();
    Queues->GetEngineQueueSizes();
}

void tDiagnosticsPagesUnit::Rescale() {
    IO->Rescale();
    if (Optocore) Optocore->Rescale();
}

void tDiagnosticsPagesUnit::TouchForm(uint8_t State, int32_t X, int32_t Y) {
    if (State != tsTouch || !Logging || F.PageControl->ActivePage() != F.LoggingSheet) return;
    TMemo& memo = *Logging->CommandsMemo;
    // Both origins are on the screen, so their difference puts the memo in the form's coordinates,
    // which X and Y are compared in. Origins of 500,400 and 100,50 give 400,350.
    const TPoint at{memo.ClientOrigin().X - F.ClientOrigin().X, memo.ClientOrigin().Y - F.ClientOrigin().Y};
    if (TRect{at.X, at.Y, at.X + memo.Width(), at.Y + memo.Height()}.Contains({X, Y}) && memo.CanFocus())
        memo.SetFocus();
}

tDiagnosticsPagesUnit* DiagnosticsPagesOf(TDiagnosticsForm& Form) {
    // The form's list holds units of other types too, so the first one that casts is taken.
    for (const auto& p : Form.PageUnits())
        if (auto* unit = dynamic_cast<tDiagnosticsPagesUnit*>(p.get())) return unit;
    return nullptr;
}

namespace {

tDiagnosticsLoggingPage* OpenLoggingPage() {
    TDiagnosticsForm* panel = DiagnosticsForm();
    tDiagnosticsPagesUnit* unit = panel ? DiagnosticsPagesOf(*panel) : nullptr;
    return unit ? unit->Logging.get() : nullptr;
}

} // namespace

bool DiagnosticsTraceOpen() { return OpenLoggingPage() != nullptr; }

void AddDiagnosticsTrace(const std::string& Line) {
    if (tDiagnosticsLoggingPage* page = OpenLoggingPage()) page->CommandsMemo->AddLine(Line);
}

void RegisterDiagnosticsPages() {
    SetDiagnosticsOSCTrace(&OSCNotify);
    RegisterDiagnosticsPage("DiagnosticsPages",
                            [](TDiagnosticsForm& F) { return std::make_unique<tDiagnosticsPagesUnit>(F); });
}

} // namespace zx
