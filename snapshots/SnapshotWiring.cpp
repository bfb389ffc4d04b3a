#include "snapshots/SnapshotWiring.h"

#include <memory>

#include "foundation/ChannelServices.h"
#include "foundation/SessionServices.h"
#include "foundation/SnapshotCalls.h"
#include "modules/SnapshotRecallCalls.h"
#include "snapshots/Presets.h"
#include "snapshots/Setlists.h"
#include "snapshots/SnapshotData.h"
#include "snapshots/SnapshotsPanel.h"

namespace zx {

namespace {

// A console snapshot held outside the list (the control room's offline snapshot).
class tHeldConsoleSnapshot : public tHeldSnapshot {
public:
    explicit tHeldConsoleSnapshot(std::unique_ptr<tConsoleSnapshot> aSnapshot) : Snapshot(std::move(aSnapshot)) {}
    std::unique_ptr<tConsoleSnapshot> Snapshot;
};

class tSnapshotStoreCalls : public tSnapshotCalls, public tSnapshotRecallCalls {
public:
    void RemoveOutputReferences(int32_t SourceRoute) override { SnapshotList().RemoveOutputReferences(SourceRoute); }
    uint32_t SnapshotGroupOptions() override { return SnapshotList().GroupOptions; }
    bool ModuleMaintainsRelativeChanges(int32_t Group, int32_t Section, uint8_t ModuleID) override {
        const tSnapshotGroupsList* groups = SnapshotList().Groups.get();
        return groups && groups->ModuleMaintainsRelativeChanges(Group, Section, ModuleID);
    }
    void ControllerQueueDry() override {
        tSnapshotGlobals& g = SnapshotGlobals();
        if (!g.SnapshotAutoUpdateRequest) return;
        g.SnapshotAutoUpdate = true;
        g.SnapshotAutoUpdateRequest = false;
    }

    void DefaultPreset(tChannel& Channel, const std::bitset<256>& Scope) override {
        DefaultChannelPreset(Channel, Scope);
    }
    std::unique_ptr<tHeldSnapshot> TakeConsoleSnapshot() override {
        // Owning its module snapshots: the list's pool may change while it is held.
        auto s = tConsoleSnapshot::Create(&SnapshotList(), nullptr, 0, false, true, true, false);
        if (!s) return nullptr;
        return std::make_unique<tHeldConsoleSnapshot>(std::move(s));
    }
    void RecallConsoleSnapshot(tHeldSnapshot& Snapshot) override {
        if (auto* held = dynamic_cast<tHeldConsoleSnapshot*>(&Snapshot); held && held->Snapshot)
            held->Snapshot->Recall();
    }
    int32_t CurrentSnapshotIndex() override { return SnapshotList().CurrentSnapshotIndex; }
    int32_t SetlistCurrentSnapshotIndex() override { return SnapshotSetList().GetCurrentSnapshotIndexFromSetlist(); }
    void RestoreCurrentSnapshotIndex(int32_t Index, int32_t SetlistIndex) override {
        SnapshotList().CurrentSnapshotIndex = Index;
        SnapshotSetList().SetSetlistCurrentSnapshotIndex(SetlistIndex);
    }
};

// A preset the console takes of one channel (mono, with none of its legs) to put its settings
// onto other channels: a wide output's buss legs, the solo channel.
class tTakenPreset : public tChannelPreset {
public:
    explicit tTakenPreset(std::unique_ptr<tPreset> aPreset) : Preset(std::move(aPreset)) {}
    void SetControllerValue(uint8_t Module, uint8_t Band, uint8_t Parameter, float Value) override {
        tControlID id;
        id.Module = Module;
        id.Band = Band;
        id.Parameter = Parameter;
        for (tChannelSnapshot* cs : *Preset)
            for (int i = 0; i < cs->Count(); ++i)
                if (cs->Items(i)->TypeID == Module) cs->Items(i)->SetControllerValue(id, Value, false);
    }
    // The recall reads the console-wide scope: the caller's scope stands in for it meanwhile.
    void Recall(tChannel& Target, const std::bitset<256>& Scope) override {
        std::bitset<256>& scope = PresetsGlobals().PresetRecallScope;
        const std::bitset<256> before = scope;
        scope = Scope;
        Preset->Recall(Target, true, false, true, rfOutputsAsMono);
        scope = before;
    }

private:
    std::unique_ptr<tPreset> Preset;
};

class tChannelPresets : public tPresetServices {
public:
    std::unique_ptr<tChannelPreset> TakePreset(tChannel& Channel) override {
        return std::make_unique<tTakenPreset>(tPreset::Create(Channel, 1, true));
    }
};

} // namespace

void RegisterSnapshotCalls() {
    static tSnapshotStoreCalls calls;
    static tChannelPresets presets;
    tUpward<tSnapshotCalls>::Register(&calls);
    tUpward<tSnapshotRecallCalls>::Register(&calls);
    tUpward<tPresetServices>::Register(&presets);
    RegisterSnapshotsPanelCalls();
    // After a load the panel takes up the new snapshot list.
    static tSubscription loaded;
    loaded = SessionLoaded().Subscribe([] { SnapshotsPanel().Reinitialise(); });
}

} // namespace zx
