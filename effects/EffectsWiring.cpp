#include "effects/EffectsWiring.h"

#include <array>
#include <iterator>
#include <optional>

#include "effects/CargoRackAllocator.h"
#include "effects/CargoRackPresets.h"
#include "effects/CargoRackRecall.h"
#include "effects/EffectPresets.h"
#include "effects/FXModules.h"
#include "effects/FXPrograms.h"
#include "effects/SharcFXResources.h"
#include "foundation/Channel.h"
#include "foundation/EffectCalls.h"
#include "foundation/Module.h"
#include "foundation/SessionState.h"

namespace zx {

namespace {

// Per surface, the gang that the graphic EQ form's "build gang" adds channels to (0 none); the
// console's gang build is surface 0's entry. The gangs are the session's, so it goes with it.
struct tGangBuildPart : tSessionPart {
    std::array<uint8_t, 8> Table{};
};
std::array<uint8_t, 8>& GangBuildTable() { return Session().Part<tGangBuildPart>().Table; }

class tEffects : public tEffectCalls {
public:
    uint8_t GEQGangBuilding() override {
        const tGangBuildPart* p = Session().FindPart<tGangBuildPart>();
        return p ? p->Table[0] : 0;
    }
    void SetGEQGangBuilding(uint8_t Gang) override { GangBuildTable()[0] = Gang; }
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
    void RecallCargoRack(tChannel& Channel, uint8_t Source, uint8_t RackCode) override {
        zx::RecallCargoRack(Source, Channel.ChannelNumber(), false, RackCode, true);
    }
    // The dynamic EQ rack (type 1) draws each of its six bands in a colour of its own; the
    // band LEDs take the same one.
    std::optional<TColor> CargoRackBandColour(uint8_t RackType, uint8_t Band) override {
        static constexpr TColor DynamicEQBands[] = {0xFF10B0, 0x0101FF, 0x01E4FF, 0x01FF67, 0xFF9101, 0xB810FF};
        if (RackType != 1 || Band >= std::size(DynamicEQBands)) return std::nullopt;
        return DynamicEQBands[Band];
    }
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
    RegisterCargoRackTypeCommands();
}

} // namespace zx
