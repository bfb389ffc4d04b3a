#pragma once
// The diagnostics panel's ports list, surfaces, queues and logging pages as one page unit of
// the panel, with the quarter-frame tick and the background pass that drive its traces and
// its temperature log while a panel is open.
#include <memory>
#include <string>

#include "settings/DiagnosticsLogging.h"
#include "settings/forms/DiagnosticsForm.h"
#include "settings/forms/DiagnosticsPages.h"

namespace zx {

class TTimer;

class tDiagnosticsPagesUnit : public tDiagnosticsPage {
public:
    explicit tDiagnosticsPagesUnit(TDiagnosticsForm& Form);

    void GetValues() override;
    // StoreTraces and the temperature log.
    void QFProcess() override;
    // While the Queues page is shown: the traces and the engine queue sizes.
    void BackgroundProcess() override;
    // The racks' grid and the loops' grids refitted to the screen density.
    void Rescale() override;
    // A press on the Logging page's commands memo gives it the keyboard.
    void TouchForm(uint8_t State, int32_t X, int32_t Y) override;

    TDiagnosticsForm& F;
    std::unique_ptr<tDiagnosticsPortsList> Ports;
    std::unique_ptr<tDiagnosticsIOPage> IO;
    // Absent when the panel has no Optocore page.
    std::unique_ptr<tDiagnosticsOptocorePage> Optocore;
    std::unique_ptr<tDiagnosticsSurfacesPage> Surfaces;
    std::unique_ptr<tDiagnosticsQueuesPage> Queues;
    // Absent when the panel has no Logging page.
    std::unique_ptr<tDiagnosticsLoggingPage> Logging;
    tDiagnosticsPanelValues Values;
    // The timecode's quarter-frame tick (the counter counts it) and the background pass.
    TTimer* QFTimer = nullptr;
    TTimer* BackgroundTimer = nullptr;
};

// The unit's page object of an open panel; null when it has none.
tDiagnosticsPagesUnit* DiagnosticsPagesOf(TDiagnosticsForm& Form);
// The trace the engine receive path writes while a panel with its Logging page is open: its
// lines go to the Logging page's commands memo.
bool DiagnosticsTraceOpen();
void AddDiagnosticsTrace(const std::string& Line);
// Start-up: the page unit and the OSC trace routine that 700/10 installs.
void RegisterDiagnosticsPages();

} // namespace zx
