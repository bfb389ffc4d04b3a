#pragma once
// The Tamblor (branded) processing modules, module types 26..30: pre-amp, filters, EQ,
// compressor and gate. Only what the converter reads is built so far: whether a module's
// processing is switched in.
#include "foundation/Module.h"

namespace zx {

class tVantleModule : public tModule {
public:
    tVantleModule(tChannel* Parent, const tControlID& ID);

    // The module's "on" switch (parameter 2, band 0); null on the filters module.
    tController* OnControl = nullptr;

    // The on switch's next value is not 0.
    bool ProcessingActive() const override;
};

class tVantleFiltersModule : public tVantleModule {
public:
    using tVantleModule::tVantleModule;

    // Any filter-in switch (parameter 3, either band) has a next value that is not 0.
    bool ProcessingActive() const override;
};

} // namespace zx
