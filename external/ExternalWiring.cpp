#include "external/ExternalWiring.h"

#include "external/ExternalModules.h"
#include "external/SoftCommands.h"
#include "external/TransformData.h"
#include "external/WavesLink.h"
#include "foundation/ExternalCalls.h"
#include "session/Filing.h"

namespace zx {

namespace {

// The console model's calls into external control that these units answer.
class tExternalControlCalls : public tExternalCalls {
public:
    void WavesOutputConnected(int32_t SocketNumber, int32_t Mode) override {
        zx::WavesOutputConnected(SocketNumber, Mode);
    }
    void RecallPluginRackSnapshot(int32_t ListIndex) override {
        if (WavesLink().LinkUp) Waves_RecallSnapshot(ListIndex);
    }
    void ClearTransformEngineData() override { zx::ClearTransformEngineData(); }
    std::unique_ptr<tModule> CreateExternalModule(tChannel& Channel, const tControlID& ID) override {
        return std::make_unique<tExternalModule>(&Channel, ID);
    }
};

tExternalControlCalls& ExternalControlCalls() {
    static tExternalControlCalls calls;
    return calls;
}

} // namespace

void RegisterExternalSectionOwners() {
    RegisterSectionOwner(SoftCommandsObjectID, {&LoadSoftCommandsSection, &StoreSoftCommandsSection, {}});
    RegisterSectionOwner(WavesRackTableSectionID, {&LoadWavesRackTableSection, &StoreWavesRackTableSection,
                                                   [] { return WavesLink().WavesEnabled; }});
    // The engine's lists are kept only while they hold something: the file's directory has room
    // for 38 sections, fewer than the catalogue has, and an absent list loads as an empty one.
    RegisterSectionOwner(FourierPluginMapObjectID, {&LoadFourierPluginMapSection, &StoreFourierPluginMapSection,
                                                    [] { return TransformData().PluginMap.Count() > 0; }});
    RegisterSectionOwner(FourierSnapshotListObjectID,
                         {&LoadFourierSnapshotSection, &StoreFourierSnapshotSection, [] {
                              const auto& cues = TransformData().SnapshotCues;
                              return cues && cues->Count() > 0;
                          }});
    RegisterSectionOwner(FourierShowUuidSectionID, {&LoadFourierShowUuidSection, &StoreFourierShowUuidSection,
                                                    [] { return TransformData().FourierShowUuid.IsSet(); }});
    RegisterSectionOwner(FourierRackListObjectID, {&LoadFourierRackSection, &StoreFourierRackSection,
                                                   [] { return TransformData().Racks.Count() > 0; }});
}

void WireExternalControl() {
    RegisterExternalSectionOwners();
    RegisterSoftCommandCommands();
    tUpward<tExternalCalls>::Register(&ExternalControlCalls());
}

} // namespace zx
