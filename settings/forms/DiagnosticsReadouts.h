#pragma once
// The diagnostics panel's readouts of the console's nodal processors and delays in use (Engine
// page), of the two KPX cards ("Audio I/O" page) and of the Optocore net commander ("Optocore"
// page), as one page unit of the panel.
#include <cstdint>
#include <string>

#include "settings/forms/DiagnosticsForm.h"

namespace zx {

class tDiagnosticsReadouts : public tDiagnosticsPage {
public:
    explicit tDiagnosticsReadouts(TDiagnosticsForm& Form);
    void GetValues() override;
    // The "net com" light: lit while this console holds the Optocore polling timeslice;
    // nothing without the "Optocore" page.
    void ShowOptocoreNetCommander();

    TDiagnosticsForm& F;
    // The input, output and matrix node delay counts, shown with the extended diagnostics.
    TPanel* DelayCountsPanel = nullptr;
};

// The status text of the KPX card in slot 0 or 1: empty without a card; else its name, its
// version, FPGA date (and SPID version) in brackets, its temperature and its sample rate.
std::string GetKPXStatus(int32_t Slot);
// The open panel's "net com" light follows the Optocore polling state.
void ShowOptocoreNetCommander();
// The readouts' page unit, made with every new panel.
void RegisterDiagnosticsReadouts();

} // namespace zx
