#include "snapshots/RecallScope.h"
#include "foundation/CommandManager.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/LinkCalls.h"
#include "snapshots/SnapshotData.h"

namespace zx {

namespace {

// The channel snapshots a target names, in list order: all (0), a run of one main channel
// type (1-255), or one channel ID.
template <typename F>
void ForEachTarget(tConsoleSnapshot& S, uint32_t Target, F&& Change) {
    if (Target == 0) {
        for (int i = 0; i < S.Count(); ++i) Change(*S.Items(i));
        return;
    }
    if (Target >= 256) {
        const int i = S.FindChannelIndex(static_cast<uint16_t>(Target));
        if (i >= 0) Change(*S.Items(i));
        return;
    }
    const uint8_t type = MainChannelType(static_cast<uint16_t>(Target << 8));
    for (int i = S.FindFirstChannelIndex(type); i < S.Count(); ++i) {
        tChannelSnapshot& c = *S.Items(i);
        if (MainChannelType(c.ChannelID) != type) break;
        Change(c);
    }
}

} // namespace

void ModuleRecallScopeCommand(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool Notify) {
    tConsoleSnapshot* s = SnapshotList().Snapshot(Index);
    if (!s) return;
    const auto v = static_cast<uint32_t>(Value);
    const auto module = static_cast<uint8_t>(v >> 8);
    ForEachTarget(*s, v >> 16,
                  [&](tChannelSnapshot& c) { c.ChangeModuleScope(module, scRecall, (v & 1) != 0, true); });
    SnapshotGlobals().SnapshotsModified = true;
    if (Notify) LinkCalls().NetBroadcastCommand(RecallScopeCommandSection, SubID, Index, Value);
}

void ControllerRecallScopeCommand(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool Notify) {
    const auto i = static_cast<uint32_t>(Index);
    tConsoleSnapshot* s = SnapshotList().Snapshot(static_cast<int32_t>(i & 0xFFFF));
    if (!s) return;
    const auto v = static_cast<uint32_t>(Value);
    ForEachTarget(*s, i >> 16, [&](tChannelSnapshot& c) {
        tControlID id;
        id.Parameter = static_cast<uint8_t>(v);
        id.Module = static_cast<uint8_t>(v >> 8);
        id.Band = static_cast<uint8_t>(v >> 16);
        id.Channel = static_cast<uint8_t>(c.ChannelID);
        id.ChannelType = static_cast<uint8_t>(c.ChannelID >> 8);
        c.ChangeControllerScope(id, scRecall, ((v >> 24) & 1) != 0, true);
    });
    SnapshotGlobals().SnapshotsModified = true;
    if (Notify) LinkCalls().NetBroadcastCommand(RecallScopeCommandSection, SubID, Index, Value);
}

void RegisterRecallScopeCommands() {
    tCommandList& list = CommandList();
    if (list.Find(RecallScopeCommandSection, rsModuleRecallScope)) return;
    list.CreateHiddenItem(RecallScopeCommandSection, rsModuleRecallScope, "Module Recall Scope", 0,
                          &ModuleRecallScopeCommand, 0, 0);
    list.CreateHiddenItem(RecallScopeCommandSection, rsControllerRecallScope, "Controller Recall Scope", 0,
                          &ControllerRecallScopeCommand, 0, 0);
}

} // namespace zx
