/*
 * Sends the filters' in switches and frequencies to the engine, twice per signal at neighbouring
 * addresses. ProcessOutput gets its header from GetEngineHeader, which sets the first address of
 * the band, and ResendControllers puts the module's controllers through the same path.
 */
#include "modules/FiltersModule.h"

#include <vector>

#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/EngineServices.h"

namespace zx {

namespace {

constexpr uint8_t ctlFilterIn = 3;
constexpr uint8_t ctlFilterFrequency = 5;

} // namespace

tEngineHeader tFiltersModule::GetEngineHeader(const tControlID& ControlID, int32_t nSignal) const {
    tEngineHeader h = tModule::GetEngineHeader(ControlID, nSignal);
    // Band 0 takes addresses 0 and 1, band 1 takes 2 and 3, since ProcessOutput also writes the
    // address after this one.
    if (!EngineHeaderEmpty(h)) SetEngineHeaderAddress(h, static_cast<uint16_t>(ControlID.Band * 2));
    return h;
}

void tFiltersModule::ResendControllers() {
    tModule::ResendControllers();
    std::vector<tController*> controls;
    // The pointers are copied first, so that the processing loop does not iterate over the module
    // itself.
    for (tController* c : *this) controls.push_back(c);
    for (tController* c : controls) ProcessOutput(*c);
}

bool tFiltersModule::ProcessingActive() const {
    for (const tController* c : *this)
        if (c->ID.Parameter == ctlFilterIn && c->OutputValue != 0) return true;
    return false;
}

void tFiltersModule::ProcessOutput(tController& Controller) {
    const uint8_t p = Controller.ID.Parameter;
    if (p != ctlFilterIn && p != ctlFilterFrequency) return;
    for (int32_t s = 0; s < nSignals; ++s) {
        tEngineHeader h = GetEngineHeader(Controller.ID, s);
        if (EngineHeaderEmpty(h)) continue;
        const uint16_t address = EngineHeaderAddress(h);
        for (uint16_t a : {address, static_cast<uint16_t>(address + 1)}) {
            SetEngineHeaderAddress(h, a);
            // The engine's switch is a bypass: 1 while the filter is out.
            if (p == ctlFilterIn) SendEngineMessage(h, Controller.OutputValue == 0 ? 1u : 0u);
            else SendEngineMessageIfSetFloat(h, Controller.OutputValue);
        }
    }
    // The in switch decides what ProcessingActive returns, so the channel's summary is updated
    // with it.
    if (p == ctlFilterIn)
        if (tChannel* ch = Channel()) UpdateProcessingModulesActive(*ch);
}

} // namespace zx
