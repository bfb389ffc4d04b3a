#pragma once
// The input filters (module type 7): a high-cut (band 0) and a low-cut (band 1) filter,
// each with an in switch and a frequency. The engine takes each filter at two addresses.
#include <string>

#include "foundation/Controller.h"
#include "foundation/Module.h"

namespace zx {

class tChannel;

class tFiltersModule : public tModule {
public:
    using tModule::tModule;

    std::string ClassName() const override { return "tFiltersModule"; }

    void ResendControllers() override;
    // The base header with the address band × 2.
    tEngineHeader GetEngineHeader(const tControlID& ControlID, int32_t nSignal) const override;
    bool ProcessingActive() const override;
    void ProcessOutput(tController& Controller) override;
};

} // namespace zx
