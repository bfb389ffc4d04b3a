#pragma once
// Module definitions holding exactly the band controllers a test names, for the EQ graphs.
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/Module.h"

namespace zx::testing {

class tBandDefinitions {
public:
    // Parameters of a band: in, on, curve, frequency, Q, gain, symmetric cut.
    static constexpr uint8_t pIn = 2, pOn = 3, pCurve = 4, pFrequency = 5, pQ = 6, pGain = 7, pSymmetric = 124;

    // The band controllers of Bands (Parameters of each; by default all above but "in"), and the
    // in switch on the first band unless Parameters are given.
    tModuleLibrary* Add(uint8_t Type, const std::vector<uint8_t>& Bands, std::vector<uint8_t> Parameters = {}) {
        auto lib = std::make_unique<tModuleLibrary>();
        lib->TypeID = Type;
        auto add = [&](uint8_t Band, uint8_t Parameter) {
            auto def = std::make_unique<tControllerLibrary>();
            def->DataType = 1;
            def->BandID = Band;
            def->ControllerID = Parameter;
            lib->Controllers.push_back(def.get());
            FEntries.push_back(std::move(def));
        };
        if (Parameters.empty()) {
            add(Bands.front(), pIn);
            Parameters = {pOn, pCurve, pFrequency, pQ, pGain, pSymmetric};
        }
        for (uint8_t b : Bands)
            for (uint8_t p : Parameters) add(b, p);
        lib->nControllers = uint16_t(lib->Controllers.size());
        FLibraries.push_back(std::move(lib));
        return FLibraries.back().get();
    }

private:
    std::vector<std::unique_ptr<tControllerLibrary>> FEntries;
    std::vector<std::unique_ptr<tModuleLibrary>> FLibraries;
};

} // namespace zx::testing
