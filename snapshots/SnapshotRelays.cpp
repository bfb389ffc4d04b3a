/*
 * Keeps the relay states of each snapshot in two bit masks, the first for relays that are on and
 * the second for those that pulse, and the list's recall scope in a third. The command handlers
 * check their input, change a mask, announce it and broadcast when Local is set.
 * UpdateRelayRecallFlag compares a snapshot's masks with those of the one before and corrects its
 * recall flag through another command.
 */
#include "snapshots/SnapshotRelays.h"

#include "foundation/CommandManager.h"
#include "foundation/LinkCalls.h"
#include "foundation/LogFile.h"
#include "snapshots/AutomationPlay.h"
#include "snapshots/SnapshotData.h"
#include "snapshots/SnapshotForms.h"
#include "snapshots/SnapshotNotices.h"

namespace zx {

namespace {

constexpr uint16_t SnapshotRelaysS = SnapshotRelaysCommandSection;
// "Recall GPOs scope" of the snapshot commands: the snapshot's relay recall flag.
constexpr uint16_t RecallGPOsScopeSubID = 101;

bool ValidRelay(int32_t Relay) { return Relay >= 1 && Relay <= SnapshotRelayCount; }
// Relay 1 is bit 0 and relay 32 is bit 31. Check ValidRelay first: a shift by a negative count or
// by 32 and more is undefined.
uint32_t Bit(int32_t Relay) { return 1u << (Relay - 1); }

void SnapshotRelaysRefused(uint16_t SubID, int32_t Index, int32_t Value) {
    WriteLogLine(FormatText("Snapshot relay command %u/%u refused: index %d, value %d", SnapshotRelaysS, SubID, Index, Value),
                 "SnapshotRelays");
}

// Index a snapshot; Value the relay times 65536 plus its state.
void SnapshotGPORelayCommand(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool Local) {
    tConsoleSnapshot* s = SnapshotList().Snapshot(Index);
    if (!s) return SnapshotRelaysRefused(SubID, Index, Value);
    // Relay 3 pulsed arrives as 3 * 65536 + 2 = 196610 and splits back into 3 and 2.
    // SetSnapshotRelayState checks both before it writes, so a refused command leaves the snapshot
    // as it was.
    if (Value < 0 || !SetSnapshotRelayState(*s, Value / 65536, Value % 65536)) return SnapshotRelaysRefused(SubID, Index, Value);
    AnnounceSnapshotDisplay(tSnapshotDisplayChange::Repaint, Index);
    SetSnapshotsModified(true);
    if (Local) LinkCalls().NetBroadcastCommand(SnapshotRelaysS, SubID, Index, Value);
}

// Index the relay; Value 1 in scope, 0 out, -1 toggles.
void GPORecallScopeCommand(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool Local) {
    if (!ValidRelay(Index) || Value < -1 || Value > 1) return SnapshotRelaysRefused(SubID, Index, Value);
    tSnapshotList& l = SnapshotList();
    const bool inScope = Value < 0 ? !RelayInRecallScope(l, Index) : Value == 1;
    // The mask holds the relays left out, so taking relay 5 into scope clears bit 4, and a mask of
    // 0 has all 32 in scope.
    l.RelayScope = inScope ? l.RelayScope & ~Bit(Index) : l.RelayScope | Bit(Index);
    RelayRecallScopeChanged().Announce();
    if (Local) LinkCalls().NetBroadcastCommand(SnapshotRelaysS, SubID, Index, Value);
}

} // namespace

int32_t SnapshotRelayState(const tConsoleSnapshot& SnapshotRelaysS, int32_t Relay) {
    if (!ValidRelay(Relay)) return 0;
    // The pulse mask is tested first because a pulsed relay has its bit in both masks.
    if (SnapshotRelaysS.RelaySnapshot[1] & Bit(Relay)) return 2;
    return (SnapshotRelaysS.RelaySnapshot[0] & Bit(Relay)) ? 1 : 0;
}

bool SetSnapshotRelayState(tConsoleSnapshot& SnapshotRelaysS, int32_t Relay, int32_t State) {
    if (!ValidRelay(Relay) || State < 0 || State > 2) return false;
    const uint32_t bit = Bit(Relay);
    // State 2 sets the bit in both masks, state 1 in the first only, state 0 in neither. Both
    // masks are written each time, so going from pulse to on also clears the old pulse bit.
    SnapshotRelaysS.RelaySnapshot[0] = State >= 1 ? SnapshotRelaysS.RelaySnapshot[0] | bit : SnapshotRelaysS.RelaySnapshot[0] & ~bit;
    SnapshotRelaysS.RelaySnapshot[1] = State == 2 ? SnapshotRelaysS.RelaySnapshot[1] | bit : SnapshotRelaysS.RelaySnapshot[1] & ~bit;
    return true;
}

bool RelayRecallWanted(const tSnapshotList& L, int32_t Index) {
    const tConsoleSnapshot* s = L.Snapshot(Index);
    if (!s) return false;
    if (s->RelaySnapshot[1] != 0) return true;
    const tConsoleSnapshot* before = L.Snapshot(Index - 1);
    // If the snapshot before has relays 1 and 2 on and pulses relay 2, its masks are 3 and 2 and
    // steady is 1; a snapshot with only relay 1 on then needs no recall. With no snapshot before,
    // steady is 0, so one relay on is enough to want it.
    const uint32_t steady = before ? before->RelaySnapshot[0] & ~before->RelaySnapshot[1] : 0;
    return s->RelaySnapshot[0] != steady;
}

// The result also depends on the snapshot before, so a change to one snapshot's relays can alter
// what the next one wants.
void UpdateRelayRecallFlag(int32_t Index) {
    const tConsoleSnapshot* s = SnapshotList().Snapshot(Index);
    if (!s) return;
    const bool wanted = RelayRecallWanted(SnapshotList(), Index);
    if (((s->MiscScope & msRelays) != 0) != wanted)
        CommandList().Execute(SnapshotCommandSection, RecallGPOsScopeSubID, Index, wanted ? 1 : 0, true);
}

bool RelayInRecallScope(const tSnapshotList& L, int32_t Relay) { return ValidRelay(Relay) && !(L.RelayScope & Bit(Relay)); }

tListenerList<>& RelayRecallScopeChanged() { return SnapshotNotices().RelayRecallScopeChanged; }

void RegisterSnapshotRelaysCommands() {
    tCommandList& list = CommandList();
    if (list.Find(SnapshotRelaysS, SnapshotGPORelaySubID)) return;
    list.CreateItem(SnapshotRelaysS, SnapshotGPORelaySubID, "Snapshot GPO Relay", 0, SnapshotGPORelayCommand, 0, 2,
                    {"off", "on", "pulse"});
    list.CreateItem(SnapshotRelaysS, GPORecallScopeSubID, "GPO Recall Scope", 204, GPORecallScopeCommand, 0, 1);
}

} // namespace zx
