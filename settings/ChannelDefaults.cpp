/*
 * Resets the chosen controllers, or the names, of the channels whose types are selected, and keeps
 * one console snapshot for undo. SetDefaults first has DefaultsUndoCommand take the snapshot if
 * none is held, then walks the console's groups, matches each group ID against the selection in
 * ChannelDefaultsState, and passes the channels to ResetName or ResetControllers. The snapshot
 * belongs to a session part and is dropped when the console is replaced. Repeated resets therefore
 * share the first snapshot until it is freed.
 */
#include "settings/ChannelDefaults.h"

#include <vector>

#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ConsoleNotices.h"
#include "foundation/Controller.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Group.h"
#include "foundation/LinkCalls.h"
#include "foundation/Module.h"
#include "foundation/SessionState.h"
#include "foundation/ModuleLibrary.h"
#include "platform/UnitState.h"
#include "settings/Options.h"
#include "snapshots/SnapshotData.h"

namespace zx {

namespace {

// Counts as the name request only when it is the sole number in the set; among others it is tested
// like an ordinary controller number.
constexpr uint8_t ChannelNameController = 255;
// Marks a change as the user's own, like a surface move.
constexpr uint16_t SurfaceChangeFlag = 0x8000;

[[maybe_unused]] const bool ChannelDefaultsResetRegistered =
    RegisterUnitReset("ChannelDefaults", [] { ChannelDefaultsState() = tChannelDefaultsState{}; });

// The Option/All button is on and does cue auto-update.
bool SurfaceOptionActive() { return ControllerSettings().OptionAll && OptionValues().OptionAllCueUpdate; }

void ResetName(tChannel& Channel) { SetChannelName(Channel, Channel.GetDefaultChannelName(), false, SurfaceOptionActive(), false); }

void ResetControllers(tChannel& Channel, const tModuleTypeSet& Modules, const tControllerNumberSet& Controllers,
                      std::optional<float> Value) {
    const bool option = SurfaceOptionActive();
    for (int32_t m = 0; m < Channel.Count(); ++m) {
        tModule& module = *Channel.Items(m);
        // The range check comes first because testing a bitset position of 32 or above throws.
        if (module.ID.Module >= 32 || !Modules.test(module.ID.Module)) continue;
        for (int32_t i = 0; i < module.Count(); ++i) {
            tController& c = *module.Items(i);
            if (!Controllers.test(c.ID.Parameter) || !c.Lib || !c.Lib->MacroFlag) continue;
            // Without a Value each controller goes to its own default. With one, a controller
            // already at that output is left alone; the others are flagged as user changes before
            // the value enters through SetFromSurface.
            if (!Value) {
                c.RestoreDefault(true, true);
            } else if (c.OutputValue != *Value) {
                c.TouchModeChange();
                c.Changes = static_cast<uint16_t>(c.Changes | SurfaceChangeFlag);
                c.SetFromSurface(option, *Value);
            }
        }
    }
}

// Its channel snapshots point into the console and the snapshot store of the session.
struct tDefaultsUndoPart : tSessionPart {
    tDefaultsUndoPart() {
        FReplaced = ConsoleReplaced().Subscribe([this] { Snapshot.reset(); });
    }
    std::unique_ptr<tConsoleSnapshot> Snapshot;
    // Declared after Snapshot, so the subscription is destroyed before the pointer its callback
    // resets.
    tSubscription FReplaced;
};

} // namespace

std::unique_ptr<tConsoleSnapshot>& DefaultsUndoSnapshot() {
    // The store first: the later part is freed first.
    SnapshotList();
    return Session().Part<tDefaultsUndoPart>().Snapshot;
}

bool HasDefaultsUndoSnapshot() {
    const tDefaultsUndoPart* part = Session().FindPart<tDefaultsUndoPart>();
    return part && part->Snapshot;
}

tChannelDefaultsState& ChannelDefaultsState() {
    static tChannelDefaultsState s;
    return s;
}

tListenerList<bool>& DefaultsUndoChanged() {
    static tListenerList<bool> l("defaults undo changed");
    return l;
}

tControllerNumberSet ControllerNumbers(std::initializer_list<std::pair<int32_t, int32_t>> Ranges) {
    tControllerNumberSet s;
    // Both ends count: {{1, 3}, {7, 7}} sets 1, 2, 3 and 7. A range whose start is above its end
    // sets nothing.
    for (const auto& [from, to] : Ranges)
        for (int32_t n = from; n <= to; ++n) s.set(static_cast<size_t>(n));
    return s;
}

tModuleTypeSet ModuleTypes(std::initializer_list<std::pair<int32_t, int32_t>> Ranges) {
    tModuleTypeSet s;
    for (const auto& [from, to] : Ranges)
        for (int32_t n = from; n <= to; ++n) s.set(static_cast<size_t>(n));
    return s;
}

bool SelectionMeets(const tChannelTypeSelection& S, std::initializer_list<uint8_t> Types) {
    for (uint8_t t : Types)
        if (t < 32 && S.test(t)) return true;
    return false;
}

void SetDefaults(const tModuleTypeSet& Modules, const tControllerNumberSet& Controllers, std::optional<float> Value) {
    // 1. The state from before the first action.
    DefaultsUndoCommand(1, true);
    tConsole* console = Console();
    if (!console) return;
    const bool names = Controllers.count() == 1 && Controllers.test(ChannelNameController);
    const auto apply = [&](tChannel& Channel) {
        if (names) ResetName(Channel);
        else ResetControllers(Channel, Modules, Controllers, Value);
    };
    // A copy, so a selection changed while the resets run does not alter which groups are reached.
    const tChannelTypeSelection selection = ChannelDefaultsState().Selection;
    for (tGroup* g : *console) {
        if (!g || g->ID >= 32 || !selection.test(g->ID)) continue;
        // The channels first: a name change may announce to lists that look at the group.
        std::vector<tChannel*> channels;
        for (tChannel* ch : *g)
            if (ch) channels.push_back(ch);
        for (tChannel* ch : channels) {
            apply(*ch);
            // 2b. A multi-leg aux or group output's buss channels.
            if ((g->ID == ctAuxOutputs || g->ID == ctGroupOutputs) && ch->DataRec.StereoMode >= 2)
                for (int32_t leg = 0; leg + 1 < ch->DataRec.StereoMode; ++leg)
                    if (tChannel* buss = console->FindChannelID(static_cast<uint16_t>(ch->DataRec.BussID + leg))) apply(*buss);
        }
    }
}

void DefaultsUndoCommand(int32_t Value, bool PassOn) {
    auto& undo = DefaultsUndoSnapshot();
    // Value 1 leaves an existing snapshot in place, so after two resets value 2 returns to the
    // state before the first. Recalling does not free it, so a later value 2 can recall it again.
    if (Value == 0) undo.reset();
    else if (Value == 1 && !undo) undo = tConsoleSnapshot::Create(&SnapshotList(), nullptr, 0, false, true, true, false);
    else if (Value == 2 && undo) undo->Recall();
    // Announced even if nothing was taken or recalled; values 0 and 2 both announce false.
    if (!DefaultsUndoChanged().Empty()) DefaultsUndoChanged().Announce(Value == 1);
    if (PassOn) LinkCalls().NetBroadcastCommand(DefaultsCommandSection, dcDefaultsUndo, 0, Value);
}

} // namespace zx
