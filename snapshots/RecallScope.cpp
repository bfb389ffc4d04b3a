/*
 * Turns packed two-integer commands into scope changes on the channel snapshots of a stored
 * snapshot or of an alias. A public command picks its tScopeKind, a helper unpacks Index and
 * Value, and ForEachTarget resolves the target to channel snapshots that take the change. After a
 * change the snapshots are marked modified and, with Notify, the command is broadcast in the
 * packed form it arrived in; a refused command does neither. Copying a scope replays the differing
 * bits as single commands with Notify off, so one copy makes one broadcast. The register functions
 * have to run before the command list can find these commands.
 */
#include "snapshots/RecallScope.h"

#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/LinkCalls.h"
#include "foundation/LogFile.h"
#include "platform/Exceptions.h"
#include "snapshots/SnapshotCommands.h"
#include "snapshots/SnapshotData.h"
#include "snapshots/SnapshotForms.h"
#include "snapshots/SnapshotsPanel.h"
#include "snapshots/SnapshotNotices.h"

namespace zx {

namespace {

// Section of the misc scope button commands. CopyCommand sends its misc changes there, with 100
// plus the bit number as sub ID.
constexpr uint16_t RecallScopeSnapshotCommandSection = 1800;

// What differs between the recall and the auto-update twins.
struct tScopeKind {
    // Serves twice: as the scope argument of the Change...Scope calls, and as the bit number
    // within ScopeFlags and Flags when two snapshots are compared.
    uint8_t ScopeID;
    // The broadcast and the refusal log both use this section, so it has to be the one the
    // commands are registered under.
    uint16_t Section;
    // CopyScope hands the first two back to the helpers as sub IDs for the single commands it
    // replays.
    uint16_t ModuleSubID, ControllerSubID, CopySubID;
};
// Filled by position: the sub IDs must stay in the order module, controller, copy.
constexpr tScopeKind RecallKind{scRecall, RecallScopeCommandSection, rsModuleRecallScope, rsControllerRecallScope,
                                rsCopyRecallScope};
constexpr tScopeKind UpdateKind{scAutoUpdate, UpdateScopeCommandSection, usModuleUpdateScope,
                                usControllerUpdateScope, usCopyUpdateScope};

// Commands come from macros and the network too: what names nothing is logged and dropped.
void RecallScopeRefused(uint16_t Section, uint16_t SubID, int32_t Index, int32_t Value, const char* Why) {
    // Logs the raw Index and Value as they arrived. Callers return right after it, so a refused
    // command reaches neither the modified mark nor the broadcast.
    WriteLogLine(FormatText("Scope command %d/%d refused (index %d, value %d): %s", Section, SubID, Index, Value, Why));
}

// A channel ID holds the type in its high byte and the channel number in its low byte: 0x0503
// gives type 5.
uint8_t RecallScopeTypeOf(uint16_t ChannelID) { return static_cast<uint8_t>(ChannelID >> 8); }

// The channel snapshots a target names, in list order: all (0), a run of one channel type
// (1-255; folded to its main type with FoldTypes), or one channel ID. False when the snapshot
// holds none of them.
template <typename F>
bool ForEachTarget(tConsoleSnapshot& S, uint32_t Target, bool FoldTypes, F&& Change) {
    // An empty snapshot counts as a miss, so even the "all" target is refused when there is
    // nothing to change.
    if (Target == 0) {
        if (S.Count() == 0) return false;
        for (int i = 0; i < S.Count(); ++i) Change(*S.Items(i));
        return true;
    }
    // Types fill one byte, so a value from 256 up has a non-zero high byte and can only be a full
    // channel ID: 5 is a type, 0x0503 is channel 3 of type 5.
    if (Target >= 256) {
        const int i = S.FindChannelIndex(static_cast<uint16_t>(Target));
        if (i < 0) return false;
        Change(*S.Items(i));
        return true;
    }
    // MainChannelType takes a channel ID, so the bare type is first moved into the high byte: 3
    // becomes 0x0300.
    const auto type = FoldTypes ? MainChannelType(static_cast<uint16_t>(Target << 8)) : static_cast<uint8_t>(Target);
    const auto inRun = [&](uint16_t ID) { return (FoldTypes ? MainChannelType(ID) : RecallScopeTypeOf(ID)) == type; };
    // The index found may lie past the end or on a channel of another type, so both are tested
    // before the run starts.
    int i = S.FindFirstChannelIndex(type);
    if (i >= S.Count() || !inRun(S.Items(i)->ChannelID)) return false;
    // Stops at the first channel outside the run, which relies on the list keeping the channels of
    // one type, or of one main type when folding, next to each other.
    for (; i < S.Count() && inRun(S.Items(i)->ChannelID); ++i) Change(*S.Items(i));
    return true;
}

// Aux and group outputs carry their buss legs along: the legs of a stereo buss follow the
// buss channel's change.
bool TargetHasLegs(uint32_t Target) {
    // The "all" target visits the whole list, so legs stored in it get the change in their own
    // turn.
    if (Target == 0) return false;
    // Both forms are folded to the main type, a bare type by way of a made-up ID with channel
    // number 0.
    const uint8_t type = Target >= 256 ? MainChannelType(static_cast<uint16_t>(Target))
                                       : MainChannelType(static_cast<uint16_t>(Target << 8));
    return type == ctAuxOutputs || type == ctGroupOutputs;
}

template <typename F>
void ForEachLeg(tConsoleSnapshot& S, const tChannelSnapshot& Buss, F&& Change) {
    // The leg count comes from the live console, not from the snapshot. Without a console, or for
    // a channel it does not have, only the buss channel itself changes.
    tConsole* console = Console();
    const tChannel* ch = console ? console->FindChannelID(Buss.ChannelID) : nullptr;
    if (!ch || ch->DataRec.StereoMode <= 1) return;
    // StereoMode counts the buss channel too, so there is one leg fewer: mode 2 gives one leg,
    // whose ID is BussID itself. The first leg that the snapshot lacks ends the walk.
    for (int k = 0; k < ch->DataRec.StereoMode - 1; ++k) {
        const int i = S.FindChannelIndex(static_cast<uint16_t>(ch->DataRec.BussID + k));
        if (i < 0) return;
        Change(*S.Items(i));
    }
}

// Unpacks bits 0-23 of Value: 0x020A05 is parameter 5, module 10, band 2. Higher bits, where the
// callers keep their switches, fall away in the casts. The channel comes from the snapshot being
// changed, so a type target addresses each channel's own controller.
tControlID ControllerOf(uint32_t Value, uint16_t ChannelID) {
    tControlID id;
    id.Parameter = static_cast<uint8_t>(Value);
    id.Module = static_cast<uint8_t>(Value >> 8);
    id.Band = static_cast<uint8_t>(Value >> 16);
    id.Channel = static_cast<uint8_t>(ChannelID);
    id.ChannelType = RecallScopeTypeOf(ChannelID);
    return id;
}

// Runs Change on the target's channel snapshots (and buss legs, with Legs) of the snapshot
// at Position; the undo copies of a range edit are taken before the first change.
template <typename F>
void ChangeTargets(uint16_t Section, uint16_t SubID, int32_t Index, int32_t Value, int32_t Position, uint32_t Target,
                   bool RecallOrUpdate, bool Notify, F&& Change) {
    // Looked up before anything else, so a bad position leaves no trace but the log line.
    tConsoleSnapshot* s = SnapshotList().Snapshot(Position);
    if (!s) return RecallScopeRefused(Section, SubID, Index, Value, "no such snapshot");
    // Starts as already taken for the inherit scope, which therefore stores no undo copies.
    // RecallOrUpdate also decides below whether a type target is folded to its main type.
    bool undoTaken = !RecallOrUpdate;
    const auto change = [&](tChannelSnapshot& c) {
        // Taken lazily, on the first channel that is really hit: a command whose target is missing
        // stores no undo copies, and one that hits many channels stores them once.
        if (!undoTaken) SnapshotsPanel().StoreEditUndoSnapshots();
        undoTaken = true;
        Change(c);
    };
    // Worked out once from the target, not per channel. A type target folds to one main type, so
    // the answer holds for the whole run.
    const bool legs = TargetHasLegs(Target);
    if (!ForEachTarget(*s, Target, RecallOrUpdate, [&](tChannelSnapshot& c) {
            change(c);
            if (legs) ForEachLeg(*s, c, change);
        }))
        return RecallScopeRefused(Section, SubID, Index, Value, "no such channel in the snapshot");
    SetSnapshotsModified(true);
    // Comes after all channels and legs have changed, so listeners that read the snapshot again
    // see the finished state, and see it once per command.
    if (!ScopeChanges().Empty()) ScopeChanges().Announce(Position);
    if (Notify) LinkCalls().NetBroadcastCommand(Section, SubID, Index, Value);
}

// The module and controller commands of the recall and the auto-update scope.
void RecallScopeModuleScope(const tScopeKind& Kind, uint16_t SubID, int32_t Index, int32_t Value, bool Notify) {
    // Unsigned, so that a channel ID with its top bit set is shifted down without sign bits.
    // 0x05030A01 reads as channel 0x0503, module type 10, in scope.
    const auto v = static_cast<uint32_t>(Value);
    const auto module = static_cast<uint8_t>(v >> 8);
    ChangeTargets(Kind.Section, SubID, Index, Value, Index, v >> 16, true, Notify, [&](tChannelSnapshot& c) {
        // The last argument, which the inherit commands take from their all-players bit, is fixed
        // to true for recall and auto-update.
        c.ChangeModuleScope(module, Kind.ScopeID, (v & 1) != 0, true);
    });
}

void ControllerScope(const tScopeKind& Kind, uint16_t SubID, int32_t Index, int32_t Value, bool Notify) {
    // Value is full with the controller, so here the target shares Index with the position:
    // 0x05030002 is snapshot 2, channel 0x0503. Positions are thus limited to 16 bits.
    const auto i = static_cast<uint32_t>(Index);
    const auto v = static_cast<uint32_t>(Value);
    ChangeTargets(Kind.Section, SubID, Index, Value, static_cast<int32_t>(i & 0xFFFF), i >> 16, true, Notify,
                  [&](tChannelSnapshot& c) {
                      c.ChangeControllerScope(ControllerOf(v, c.ChannelID), Kind.ScopeID, ((v >> 24) & 1) != 0, true);
                  });
}

// The channel snapshot of the source that matches Dest, at the same position first.
tChannelSnapshot* MatchingChannel(tConsoleSnapshot& Source, int Position, uint16_t ChannelID) {
    // The position test is a shortcut for snapshots with the same channel layout; the search
    // covers layouts that differ. Null means the source has no such channel.
    if (Position < Source.Count() && Source.Items(Position)->ChannelID == ChannelID) return Source.Items(Position);
    const int i = Source.FindChannelIndex(ChannelID);
    return i < 0 ? nullptr : Source.Items(i);
}

tModuleSnapshot* MatchingModule(tChannelSnapshot& Source, int Position, int32_t TypeID) {
    // The same position is tried first, so when a type occurs more than once in both channels,
    // modules pair with their counterpart and not with the first of that type. Entries can be
    // null.
    if (Position < Source.Count() && Source.Items(Position) && Source.Items(Position)->TypeID == TypeID)
        return Source.Items(Position);
    for (tModuleSnapshot* m : Source)
        if (m && m->TypeID == TypeID) return m;
    return nullptr;
}

// Module and controller bits of one scope kind, made equal to the source's by sending the
// module and controller commands (not passed on: the copy itself is).
void CopyScope(const tScopeKind& Kind, tConsoleSnapshot& Dest, int32_t DestIndex, tConsoleSnapshot& Source) {
    // Flags store the opposite of the command's switch: a set bit is sent below as "in scope" 0, a
    // clear one as 1.
    const uint8_t bit = static_cast<uint8_t>(1u << Kind.ScopeID);
    for (int c = 0; c < Dest.Count(); ++c) {
        tChannelSnapshot* dc = Dest.Items(c);
        tChannelSnapshot* sc = MatchingChannel(Source, c, dc->ChannelID);
        // Channels and modules that only Dest has keep their bits, and those that only the source
        // has are ignored.
        if (!sc) continue;
        for (int m = 0; m < dc->Count(); ++m) {
            // Read again each time: a command may have given the channel a private copy.
            tModuleSnapshot* dm = dc->Items(m);
            if (!dm) continue;
            tModuleSnapshot* sm = MatchingModule(*sc, m, dm->TypeID);
            if (!sm) continue;
            // The XOR isolates bits that differ, so equal scopes send no command.
            if ((dm->ScopeFlags ^ sm->ScopeFlags) & bit) {
                // Same layout as an incoming module command: channel 0x0503, module type 10 and a
                // clear source bit give 0x05030A01.
                const uint32_t value = static_cast<uint32_t>(dc->ChannelID) << 16 |
                                       static_cast<uint32_t>(static_cast<uint8_t>(dm->TypeID)) << 8 |
                                       ((sm->ScopeFlags & bit) ? 0u : 1u);
                RecallScopeModuleScope(Kind, Kind.ModuleSubID, DestIndex, static_cast<int32_t>(value), false);
            }
            for (size_t k = 0;; ++k) {
                // Fetched on every pass because the previous controller command may have replaced
                // the module. This also means that the controller bits are compared as the module
                // command above left them.
                dm = dc->Items(m);
                // The two modules may hold different numbers of controllers; pairing stops at the
                // end of the shorter.
                if (!dm || k >= dm->Data.size() || k >= sm->Data.size()) break;
                const tControllerSnapshot& d = dm->Data[k];
                const tControllerSnapshot& r = sm->Data[k];
                if (!((d.Flags ^ r.Flags) & bit)) continue;
                // DestIndex has only the low 16 bits here, the same limit that ControllerScope
                // puts on a position.
                const uint32_t index = static_cast<uint32_t>(dc->ChannelID) << 16 | static_cast<uint32_t>(DestIndex);
                // Band, module and parameter are read from the source record: band 2, module 10,
                // parameter 5 and a clear source bit give 0x01020A05.
                const uint32_t value = ((r.Flags & bit) ? 0u : 1u << 24) | static_cast<uint32_t>(r.BandID) << 16 |
                                       static_cast<uint32_t>(r.ModuleID) << 8 | r.ParameterID;
                ControllerScope(Kind, Kind.ControllerSubID, static_cast<int32_t>(index), static_cast<int32_t>(value),
                                false);
            }
        }
    }
}

void CopyCommand(const tScopeKind& Kind, uint16_t SubID, int32_t Index, int32_t Value, bool Notify) {
    tSnapshotList& l = SnapshotList();
    tConsoleSnapshot* dest = l.Snapshot(Index);
    tConsoleSnapshot* source = l.Snapshot(Value);
    // Both snapshots are checked before the first bit is touched, so a refused copy leaves no
    // partial result.
    if (!dest || !source) return RecallScopeRefused(Kind.Section, SubID, Index, Value, "no such snapshot");
    if (Kind.ScopeID == scRecall)
        for (const int bit : {8, 9, 2, 12, 14}) {
            // Misc bits are stored upright, unlike the module and controller flags: a set bit is
            // sent as 1. Bit 8, for instance, goes out as sub ID 108, and only if the two
            // snapshots differ in it.
            const uint16_t mask = static_cast<uint16_t>(1u << bit);
            if ((dest->MiscScope ^ source->MiscScope) & mask)
                CommandList().Execute(RecallScopeSnapshotCommandSection, static_cast<uint16_t>(100 + bit), Index,
                                      (source->MiscScope & mask) ? 1 : 0, false);
        }
    CopyScope(Kind, *dest, Index, *source);
    // Reached even when nothing differed, as when a snapshot is copied onto itself: the copy still
    // counts as a change and is passed on.
    SetSnapshotsModified(true);
    if (!ScopeChanges().Empty()) ScopeChanges().Announce(Index);
    if (Notify) LinkCalls().NetBroadcastCommand(Kind.Section, SubID, Index, Value);
}

// The inherit scope: no buss legs for modules, no undo copies; a type target covers the
// channel type itself, not its main type.
void InheritModule(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool Notify) {
    tSnapshotList& l = SnapshotList();
    const auto v = static_cast<uint32_t>(Value);
    const auto module = static_cast<uint8_t>(v >> 8);
    const bool inherits = (v & 1) != 0;
    // Bit 7 lies between the module type and the inherit switch: 0x0A81 is module type 10,
    // inherits, all players.
    const bool allPlayers = (v & 0x80) != 0;
    // Negative indexes count aliases from -1, so -1 is alias 0 and -3 is alias 2. The target in
    // bits 16-31 is not read for them.
    if (Index < 0) {
        // Computed wide: the most negative index has no negation in 32 bits.
        const int64_t alias = -static_cast<int64_t>(Index) - 1;
        if (!l.Aliases || alias >= l.Aliases->Count())
            return RecallScopeRefused(UpdateScopeCommandSection, SubID, Index, Value, "no such alias");
        l.Aliases->Items(static_cast<int>(alias))->ChangeModuleScope(module, scInherit, inherits, allPlayers);
    } else {
        tConsoleSnapshot* s = l.Snapshot(Index);
        if (!s) return RecallScopeRefused(UpdateScopeCommandSection, SubID, Index, Value, "no such snapshot");
        // False keeps the type as given, so a target of 2 matches channels of type 2 and not those
        // that merely share its main type.
        if (!ForEachTarget(*s, v >> 16, false, [&](tChannelSnapshot& c) {
                c.ChangeModuleScope(module, scInherit, inherits, allPlayers);
            }))
            return RecallScopeRefused(UpdateScopeCommandSection, SubID, Index, Value, "no such channel in the snapshot");
    }
    SetSnapshotsModified(true);
    if (Notify) LinkCalls().NetBroadcastCommand(UpdateScopeCommandSection, SubID, Index, Value);
}

void InheritController(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool Notify) {
    const auto i = static_cast<uint32_t>(Index);
    const auto v = static_cast<uint32_t>(Value);
    // False switches off both the folding of types and the undo copies. Going through
    // ChangeTargets still gives the buss legs the change and announces the position to the
    // ScopeChanges listeners.
    ChangeTargets(UpdateScopeCommandSection, SubID, Index, Value, static_cast<int32_t>(i & 0xFFFF), i >> 16, false,
                  Notify, [&](tChannelSnapshot& c) {
                      // Bit 24 is the inherit switch and bit 31 all players; ControllerOf ignores
                      // both.
                      c.ChangeControllerScope(ControllerOf(v, c.ChannelID), scInherit, ((v >> 24) & 1) != 0,
                                              (v >> 31) != 0);
                  });
}

} // namespace

tListenerList<int32_t>& ScopeChanges() { return SnapshotNotices().ScopeChanges; }

// These wrappers have the signature the command list calls and add only the scope kind. The list
// argument goes unused.
void ModuleRecallScopeCommand(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool Notify) {
    RecallScopeModuleScope(RecallKind, SubID, Index, Value, Notify);
}
void ControllerRecallScopeCommand(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool Notify) {
    ControllerScope(RecallKind, SubID, Index, Value, Notify);
}
void CopyRecallScopeCommand(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool Notify) {
    CopyCommand(RecallKind, SubID, Index, Value, Notify);
}
// The auto-update twins differ from the recall commands in the kind alone, which carries their
// section, sub IDs and flag bit.
void ModuleUpdateScopeCommand(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool Notify) {
    RecallScopeModuleScope(UpdateKind, SubID, Index, Value, Notify);
}
void ControllerUpdateScopeCommand(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool Notify) {
    ControllerScope(UpdateKind, SubID, Index, Value, Notify);
}
void CopyUpdateScopeCommand(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool Notify) {
    CopyCommand(UpdateKind, SubID, Index, Value, Notify);
}
void ModuleInheritScopeCommand(tCommandList* List, uint16_t SubID, int32_t Index, int32_t Value, bool Notify) {
    InheritModule(List, SubID, Index, Value, Notify);
}
void ControllerInheritScopeCommand(tCommandList* List, uint16_t SubID, int32_t Index, int32_t Value, bool Notify) {
    InheritController(List, SubID, Index, Value, Notify);
}

void RegisterRecallScopeCommands() {
    tCommandList& list = CommandList();
    // The first command stands for the whole group: once it is found, a repeated call adds
    // nothing. A command added here must be created together with it.
    if (list.Find(RecallScopeCommandSection, rsModuleRecallScope)) return;
    list.CreateHiddenItem(RecallScopeCommandSection, rsModuleRecallScope, "Module Recall Scope", 0,
                          &ModuleRecallScopeCommand, 0, 0);
    list.CreateHiddenItem(RecallScopeCommandSection, rsControllerRecallScope, "Controller Recall Scope", 0,
                          &ControllerRecallScopeCommand, 0, 0);
    list.CreateHiddenItem(RecallScopeCommandSection, rsCopyRecallScope, "Copy Recall Scope", 0,
                          &CopyRecallScopeCommand, 0, 0);
}

void RegisterUpdateScopeCommands() {
    tCommandList& list = CommandList();
    // The inherit commands live in the update section and share this one test.
    if (list.Find(UpdateScopeCommandSection, usModuleUpdateScope)) return;
    list.CreateHiddenItem(UpdateScopeCommandSection, usModuleUpdateScope, "Module Update Scope", 0,
                          &ModuleUpdateScopeCommand, 0, 0);
    list.CreateHiddenItem(UpdateScopeCommandSection, usControllerUpdateScope, "Controller Update Scope", 0,
                          &ControllerUpdateScopeCommand, 0, 0);
    list.CreateHiddenItem(UpdateScopeCommandSection, usModuleInheritScope, "Module Inherit Scope", 0,
                          &ModuleInheritScopeCommand, 0, 0);
    list.CreateHiddenItem(UpdateScopeCommandSection, usControllerInheritScope, "Controller Inherit Scope", 0,
                          &ControllerInheritScopeCommand, 0, 0);
    list.CreateHiddenItem(UpdateScopeCommandSection, usCopyUpdateScope, "Copy Update Scope", 0,
                          &CopyUpdateScopeCommand, 0, 0);
}

} // namespace zx
