#include "effects/EffectsWiring.h"

#include "effects/CargoRackAllocator.h"
#include "effects/CargoRackPresets.h"
#include "effects/EffectPresets.h"
#include "effects/FXModules.h"
#include "effects/FXPrograms.h"
#include "effects/SharcFXResources.h"
#include "foundation/EffectCalls.h"
#include "foundation/Module.h"

namespace zx {

namespace {

class tEffects : public tEffectCalls {
public:
    int32_t EffectDSP(uint16_t EffectType, int32_t Count) override { return EffectDSPOfProgram(EffectType, Count); }
    void ReprocessOtherInputs(tModule& FXModule) override {
        if (auto* fx = dynamic_cast<tFXModule*>(&FXModule)) fx->ReprocessOtherInputs();
    }
    std::unique_ptr<tModule> CreateFXModule(tChannel& Channel, const tControlID& ID) override {
        return zx::CreateFXModule(Channel, ID);
    }
    tModuleLibrary* FXTypeDefinition(uint8_t ProgramNumber) override { return zx::FXTypeDefinition(ProgramNumber); }
    void CreateFactoryFXPresets(tGroup& Group, bool OnCreation) override { zx::CreateFactoryFXPresets(Group, OnCreation); }
    void UpdateFactoryRackPresets(tGroup& Group) override { MergeCargoRackFactoryPresets(Group); }
};

tEffects& Effects() {
    static tEffects e;
    return e;
}

tCargoRackChannels& RackChannels() {
    static tCargoRackChannels r;
    return r;
}

} // namespace

void RegisterEffects() {
    tUpward<tEffectCalls>::Register(&Effects());
    tUpward<tCargoRackServices>::Register(&RackChannels());
    tUpward<tFXPresetList>::Register(&SessionFXPresetList());
    RegisterFXPresetCommands();
    RegisterCargoRackPresetCommand();
}

} // namespace zx
