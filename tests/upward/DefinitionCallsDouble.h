/*
 * Lets a test stand in for the definition calls one by one, by setting the std::function that
 * belongs to each. An override passes its arguments on in the same order, through Call where
 * nothing is returned and through Answer where a result is due. Nothing is logged here, so a test
 * that wants a record keeps it in its handler.
 */
#pragma once
// A recording double of the definition calls (see tests/UpwardDoubles.h).
#include <functional>
#include <vector>

#include "foundation/DefinitionCalls.h"
#include "tests/UpwardDoubles.h"

namespace testsupport {

struct tDefinitionCallsDouble : tDefinitionCalls {
    tUpwardOverride<tDefinitionCalls> Registered{this};
    std::function<void(uint8_t)> OnSetupModuleResponseTables;
    void SetupModuleResponseTables(uint8_t Mode) override { Call(OnSetupModuleResponseTables, Mode); }
    // The three lists have the same type, so only their order tells them apart: aux, group,
    // matrix.
    std::function<void(const std::vector<uint16_t>&, const std::vector<uint16_t>&, const std::vector<uint16_t>&)>
        OnBuildTBTrimModule;
    void BuildTBTrimModule(const std::vector<uint16_t>& AuxIDs, const std::vector<uint16_t>& GroupIDs,
                           const std::vector<uint16_t>& MatrixIDs) override {
        Call(OnBuildTBTrimModule, AuxIDs, GroupIDs, MatrixIDs);
    }
    std::function<void(const std::vector<uint16_t>&)> OnBuildGroupSendModule;
    void BuildGroupSendModule(const std::vector<uint16_t>& GroupIDs) override {
        Call(OnBuildGroupSendModule, GroupIDs);
    }
    std::function<void(tChannel&)> OnNodalPoolChannelRenamed;
    void NodalPoolChannelRenamed(tChannel& Channel) override { Call(OnNodalPoolChannelRenamed, Channel); }
    std::function<tModuleLibrary*(uint8_t, uint8_t)> OnModuleTypeDefinition;
    tModuleLibrary* ModuleTypeDefinition(uint8_t ModuleType, uint8_t Variant) override {
        // Null is the fallback answer. The result type is spelled out because nullptr has a type
        // of its own, not that of the pointer returned.
        return Answer<tModuleLibrary*>(OnModuleTypeDefinition, nullptr, ModuleType, Variant);
    }
};

} // namespace testsupport
