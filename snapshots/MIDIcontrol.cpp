/*
 * Links snapshots to incoming MIDI by a control pair stored with each of them. ChangeCommand sets
 * or clears a pair, marks the data as modified, and tells the local displays and, if asked, the
 * network. FreeMIDIcontrolPairs scans the snapshots for pairs still unused. ReceiveMIDIcontrol
 * goes the other way: it turns a message into a pair and starts the matching snapshot through the
 * snapshot commands instead of recalling it directly.
 */
#include "snapshots/MIDIcontrol.h"

#include <array>

#include "foundation/CommandManager.h"
#include "foundation/Globals_Names.h"
#include "foundation/LinkCalls.h"
#include "snapshots/AutomationPlay.h"
#include "snapshots/SnapshotData.h"
#include "snapshots/SnapshotForms.h"
#include "snapshots/Setlists.h"
#include "snapshots/SnapshotNotices.h"

namespace zx {

namespace {

constexpr uint16_t scFirePrevious = 232, scFireNext = 233;
constexpr uint8_t FirstController = 16, LastController = 19;

void ChangeCommand(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
    tConsoleSnapshot* s = SnapshotList().Snapshot(Index);
    // A pair is a 16-bit word: anything wider is no pair, from a macro or a peer alike.
    if (!s || Value < 0 || Value > 0xFFFF) return;
    // Setting the pair a snapshot already has marks nothing as modified, but it is still announced
    // and broadcast.
    if (s->MIDIcontrolNumber != static_cast<uint16_t>(Value)) {
        s->MIDIcontrolNumber = static_cast<uint16_t>(Value);
        // The pair is stored with the snapshot: a change to save.
        SetSnapshotsModified(true);
        if (!GlobalTables().ConsoleNetworkActive) SetSessionModified(true);
    }
    MIDIcontrolChanged().Announce(Index);
    AnnounceSnapshotDisplay(tSnapshotDisplayChange::Refresh, Index);
    if (ToNetwork) LinkCalls().NetBroadcastCommand(MIDIcontrolCommandSection, SubID, Index, Value);
}

// The list position a fire command takes: the setlist position while a setlist is current.
int32_t ShownPosition(int32_t Index) {
    tSnapshotSetList& sets = SnapshotSetList();
    if (!sets.CurrentSetlist()) return Index;
    // The caller takes a negative position as "not in the current setlist" and fires nothing.
    return sets.GetSnapshotEntryIndexFromSetlist(SnapshotList().Snapshot(Index));
}

} // namespace

bool ValidMIDIcontrolPair(uint16_t Pair) {
    // Pair 0x0510 splits into controller 0x10 = 16 and value 5.
    const uint8_t controller = Pair & 0xFF, value = Pair >> 8;
    return controller >= FirstController && controller <= LastController && value <= 127;
}

std::string MIDIcontrolPairText(uint16_t Pair) {
    if (Pair == 0) return {};
    return std::to_string(Pair & 0xFF) + "," + std::to_string(Pair >> 8);
}

std::vector<uint16_t> FreeMIDIcontrolPairs(int32_t ExceptIndex) {
    // One row per controller 16..19 and one column per value, so (17, 5) is used[1][5].
    std::array<std::array<bool, 128>, 4> used{};
    // The pairs for previous and next are marked as used from the start, so they are not offered
    // to a snapshot.
    used[3][126] = used[3][127] = true;
    const tSnapshotList& l = SnapshotList();
    for (int32_t i = 0; i < l.Count(); ++i) {
        const uint16_t pair = l.Items(i)->MIDIcontrolNumber;
        // The validity test also guards the array: a stored pair with another controller would
        // index outside it. The pair held at ExceptIndex stays free, so that snapshot can keep its
        // own.
        if (i != ExceptIndex && pair != 0 && ValidMIDIcontrolPair(pair))
            used[static_cast<size_t>((pair & 0xFF) - FirstController)][pair >> 8] = true;
    }
    std::vector<uint16_t> free;
    for (uint8_t c = FirstController; c <= LastController; ++c)
        for (uint8_t v = 0; v <= 127; ++v)
            if (!used[static_cast<size_t>(c - FirstController)][v]) free.push_back(MIDIcontrolPair(c, v));
    return free;
}

bool ReceiveMIDIcontrol(int32_t, const std::string& Bytes) {
    tSnapshotList& l = SnapshotList();
    // 0xBF is a Control Change on channel 16. Other messages return false and are left to the
    // caller, as is everything while the option is off.
    if (!l.MIDIcontrol || Bytes.size() != 3 || static_cast<uint8_t>(Bytes[0]) != 0xBF) return false;
    const uint16_t pair = MIDIcontrolPair(static_cast<uint8_t>(Bytes[1]), static_cast<uint8_t>(Bytes[2]));
    if (!ValidMIDIcontrolPair(pair)) return false;
    tCommandList& c = CommandList();
    // Tested before the snapshots are searched, so these two pairs mean previous and next even if
    // a snapshot holds one of them.
    if (pair == FirePreviousPair || pair == FireNextPair) {
        c.Execute(SnapshotCommandSection, pair == FireNextPair ? scFireNext : scFirePrevious, l.CurrentSnapshotIndex,
                  0, true);
        return true;
    }
    const int32_t index = l.FindMIDIcontrolNumber(pair);
    // The recall command is given a position in the shown list, so with a setlist current the
    // snapshot must be in it to fire.
    const int32_t position = index < 0 ? -1 : ShownPosition(index);
    if (position < 0) return false;
    c.Execute(SnapshotCommandSection, RecallSnapshotItem, position, 0, true);
    return true;
}

tListenerList<int32_t>& MIDIcontrolChanged() { return SnapshotNotices().MIDIcontrolChanged; }

tListenerList<>& MIDIOptionsChanged() { return SnapshotNotices().MIDIOptionsChanged; }

void RegisterMIDIcontrolCommands() {
    // The command list has to exist before CommandList is used below.
    EnsureCommandList();
    tCommandList& list = CommandList();
    if (list.Find(MIDIcontrolCommandSection, mcChange)) return;
    list.CreateItem(MIDIcontrolCommandSection, mcChange, "Change Snapshot Control by MIDI", 0, &ChangeCommand, 0, 0);
    // Clearing shares the handler and relies on the value 0 sent with it. The handler passes its
    // SubID on, so peers receive the same command that was given here.
    list.CreateItem(MIDIcontrolCommandSection, mcClear, "Clear Snapshot Control by MIDI", 0, &ChangeCommand, 0, 0);
}

} // namespace zx
