#pragma once
// Modules built from definitions written in the test: each module type gets exactly the
// (band, parameter) controllers listed, so a control reads only what the test put there.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "foundation/Controller.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Module.h"
#include "foundation/ModuleLibrary.h"
#include "tests/upward/DefinitionCallsDouble.h"

namespace testsupport {

class tModuleDefinitions {
public:
    using tBandParameter = std::pair<uint8_t, uint8_t>;

    // The definition of Type: float controllers for every (band, parameter).
    void Define(uint8_t Type, const std::vector<tBandParameter>& Controllers) {
        auto lib = std::make_unique<zx::tModuleLibrary>();
        lib->TypeID = Type;
        for (auto [band, parameter] : Controllers) {
            auto def = std::make_unique<zx::tControllerLibrary>();
            def->DataType = 1;
            def->BandID = band;
            def->ControllerID = parameter;
            lib->Controllers.push_back(def.get());
            FEntries.push_back(std::move(def));
        }
        lib->nControllers = uint16_t(lib->Controllers.size());
        FLibraries.push_back(std::move(lib));
        if (!FCalls) {
            FCalls.emplace();
            FCalls->OnModuleTypeDefinition = [this](uint8_t T, uint8_t) -> zx::tModuleLibrary* {
                for (auto& l : FLibraries)
                    if (l->TypeID == T) return l.get();
                return nullptr;
            };
        }
    }
    // A module of a defined type on a channel of ChannelType, kept until the definitions go.
    zx::tModule* NewModule(uint8_t Type, uint8_t ChannelType, uint8_t ModuleBand = 0) {
        FModules.push_back(
            std::make_unique<zx::tModule>(nullptr, zx::MakeControlID(ChannelType, 0, ModuleBand, Type, 0)));
        return FModules.back().get();
    }
    static void Set(zx::tModule& M, uint8_t Band, uint8_t Parameter, float Value) {
        zx::tController* c = M.FindController(Band, Parameter);
        ASSERT_NE(c, nullptr) << int(Band) << "/" << int(Parameter);
        c->Value = Value;
    }

private:
    std::vector<std::unique_ptr<zx::tControllerLibrary>> FEntries;
    std::vector<std::unique_ptr<zx::tModuleLibrary>> FLibraries;
    std::optional<tDefinitionCallsDouble> FCalls;
    std::vector<std::unique_ptr<zx::tModule>> FModules;   // declared last: freed first
};

} // namespace testsupport
