/*
 * Stands in for four snapshot interfaces with one object whose behaviour a test supplies as
 * std::function hooks. A call on an interface goes to the hook of the same name, with the
 * arguments in the same order. Calls without a result go through Call; those with one go through
 * Answer, which also gets the value to fall back on. The double keeps no snapshot state of its
 * own, so a test that needs calls to affect each other has to link them inside its hooks.
 */
#pragma once
// A recording double of the snapshot calls (see tests/UpwardDoubles.h).
#include <bitset>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/SnapshotCalls.h"
#include "foundation/SnapshotFormCalls.h"
#include "modules/SnapshotEditorCalls.h"
#include "modules/SnapshotRecallCalls.h"
#include "tests/UpwardDoubles.h"

namespace testsupport {

// The snapshot store, its forms and its editor, all in one.
struct tSnapshotCallsDouble : tSnapshotCalls, tSnapshotRecallCalls, tSnapshotFormCalls, tSnapshotEditorCalls {
    // One registration per interface: the same this converts to a different base pointer for each,
    // so a fifth base would need its own member here. Being declared first, these four are
    // constructed before the hooks and destroyed after them.
    tUpwardOverride<tSnapshotCalls> Registered{this};
    tUpwardOverride<tSnapshotRecallCalls> RecallRegistered{this};
    tUpwardOverride<tSnapshotFormCalls> FormRegistered{this};
    tUpwardOverride<tSnapshotEditorCalls> EditorRegistered{this};
    std::function<void(int32_t)> OnRemoveOutputReferences;
    void RemoveOutputReferences(int32_t SourceRoute) override { Call(OnRemoveOutputReferences, SourceRoute); }
    // The controller arrives by reference, so a hook can compare its address or change it. The
    // fallback false reports the change as not handled by a hook.
    std::function<bool(tController&, float)> OnSnapshotControllerChanged;
    bool SnapshotControllerChanged(tController& Controller, float Value) override {
        return Answer<bool>(OnSnapshotControllerChanged, false, Controller, Value);
    }
    std::function<uint32_t()> OnSnapshotGroupOptions;
    // The fallback 0 is an empty set of option bits. The literal is an int, so the answer type is
    // named explicitly.
    uint32_t SnapshotGroupOptions() override { return Answer<uint32_t>(OnSnapshotGroupOptions, 0); }
    std::function<bool(int32_t, int32_t, uint8_t)> OnModuleMaintainsRelativeChanges;
    bool ModuleMaintainsRelativeChanges(int32_t Group, int32_t Section, uint8_t ModuleID) override {
        return Answer<bool>(OnModuleMaintainsRelativeChanges, false, Group, Section, ModuleID);
    }
    std::function<void(tChannel&, const std::bitset<256>&)> OnDefaultPreset;
    void DefaultPreset(tChannel& Channel, const std::bitset<256>& Scope) override {
        Call(OnDefaultPreset, Channel, Scope);
    }
    std::function<std::unique_ptr<tHeldSnapshot>()> OnTakeConsoleSnapshot;
    // Ownership passes to the caller. A unique_ptr cannot be copied, so the hook has to build or
    // move out a fresh one on each call; without a hook the caller gets null.
    std::unique_ptr<tHeldSnapshot> TakeConsoleSnapshot() override {
        return OnTakeConsoleSnapshot ? OnTakeConsoleSnapshot() : nullptr;
    }
    std::function<void(tHeldSnapshot&)> OnRecallConsoleSnapshot;
    void RecallConsoleSnapshot(tHeldSnapshot& Snapshot) override { Call(OnRecallConsoleSnapshot, Snapshot); }
    // Two separate hooks of one type. The fallback for both is -1, which no valid index can equal,
    // so a test that sets neither sees no current snapshot.
    std::function<int32_t()> OnCurrentSnapshotIndex, OnSetlistCurrentSnapshotIndex;
    int32_t CurrentSnapshotIndex() override { return Answer<int32_t>(OnCurrentSnapshotIndex, -1); }
    int32_t SetlistCurrentSnapshotIndex() override { return Answer<int32_t>(OnSetlistCurrentSnapshotIndex, -1); }
    std::function<void(int32_t, int32_t)> OnRestoreCurrentSnapshotIndex;
    // Only reported to the hook: the two index questions above go on answering from their own
    // hooks, whatever was restored here.
    void RestoreCurrentSnapshotIndex(int32_t Index, int32_t SetlistIndex) override {
        Call(OnRestoreCurrentSnapshotIndex, Index, SetlistIndex);
    }
    std::function<bool()> OnSnapshotEditorOpen, OnSnapshotEditorRangeEdit;
    bool SnapshotEditorOpen() override { return Answer<bool>(OnSnapshotEditorOpen, false); }
    bool SnapshotEditorRangeEdit() override { return Answer<bool>(OnSnapshotEditorRangeEdit, false); }
    std::function<void()> OnStoreEditUndoSnapshots;
    void StoreEditUndoSnapshots() override { Call(OnStoreEditUndoSnapshots); }
    std::function<void(uint16_t, tModule&)> OnNodalProcessorAdded, OnNodalProcessorRemoved;
    void NodalProcessorAdded(uint16_t NodeID, tModule& AuxSend) override { Call(OnNodalProcessorAdded, NodeID, AuxSend); }
    void NodalProcessorRemoved(uint16_t NodeID, tModule& AuxSend) override {
        Call(OnNodalProcessorRemoved, NodeID, AuxSend);
    }
    // The map is a non-const reference, so a hook can edit the caller's vector in place; with no
    // hook nothing here changes it. The same holds for the merge call below.
    std::function<void(std::vector<int32_t>&, tModule&)> OnReserveNodalAllocation;
    void ReserveNodalAllocation(std::vector<int32_t>& Map, tModule& AuxSend) override {
        Call(OnReserveNodalAllocation, Map, AuxSend);
    }
    std::function<void(std::vector<int32_t>&)> OnMergeNodalAllocations;
    void MergeNodalAllocations(std::vector<int32_t>& Map) override { Call(OnMergeNodalAllocations, Map); }
    std::function<void(tChannel&)> OnAddChannelToSnapshots;
    void AddChannelToSnapshots(tChannel& Channel) override { Call(OnAddChannelToSnapshots, Channel); }
    std::function<void(uint16_t)> OnRemoveChannelFromSnapshots;
    // Takes the ID alone, while adding takes the channel itself, so a hook here has no channel
    // object to look at.
    void RemoveChannelFromSnapshots(uint16_t ChannelID) override { Call(OnRemoveChannelFromSnapshots, ChannelID); }
    std::function<bool()> OnSnapshotAutoUpdate;
    bool SnapshotAutoUpdate() override { return Answer<bool>(OnSnapshotAutoUpdate, false); }
    std::function<void(tChannel&)> OnAddChannelToCurrentSnapshot;
    void AddChannelToCurrentSnapshot(tChannel& Channel) override { Call(OnAddChannelToCurrentSnapshot, Channel); }
};

} // namespace testsupport
