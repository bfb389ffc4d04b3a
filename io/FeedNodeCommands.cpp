/*
 * Applies node edits to the feed matrices of group channels and monitor sources through one shared
 * routine, EditFeedNodes. A command first finds its matrix from the channel or source its
 * arguments name, then edits it; a refused edit is neither passed on to the networked consoles nor
 * reported to the engine. Commands from the network enter through the two Receive functions, which
 * call the same routines without passing them on, so nothing echoes between consoles. The undo of
 * a channel copy is kept in the session state: a store fills it and a recall uses it up.
 */
#include "io/FeedNodeCommands.h"

#include <bit>
#include <cmath>

#include "foundation/Channel.h"
#include "foundation/ChannelServices.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ConsoleNotices.h"
#include "foundation/Group.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/LinkCalls.h"
#include "foundation/LogFile.h"
#include "foundation/PXLists.h"
#include "foundation/SessionState.h"
#include "io/MonitorCommands.h"
#include "io/UpMixPresets.h"

namespace zx {

namespace {

// Modes 1..8 have as many legs as their number; anything else names a node of another mode
// or none at all.
bool DestinationInRange(int32_t Mode, int32_t Leg) { return Mode >= 1 && Mode <= 8 && Leg >= 0 && Leg < Mode; }

// Eight indexes in a row, 13..20, one for each source leg. Because the index already holds the
// leg, Data's low half is free to name the destination.
bool IsSetGain(int32_t Index) { return Index >= fncSetGain && Index < fncSetGain + 8; }

// The leg a node edit names: the low half of Data for 11 and 12, the index for 13 + leg.
int32_t EditedLeg(int32_t Index, int32_t Data) { return IsSetGain(Index) ? Index - fncSetGain : Data & 0xFFFF; }

// The group matrices a channel copy may undo; each copy keeps its group's channel number in
// AssignedButton. A session load drops them with the session; a restructure with the console
// they were taken of (the old gains fit no group of the new one, whatever its ID).
struct tGroupMixUndo : tSessionPart {
    tGroupMixUndo() {
        FReplaced = ConsoleReplaced().Subscribe([this] { Copies.reset(); });
    }
    // Null when there is nothing to recall: before a store, after a recall and after the console
    // was replaced. A list without items is also possible, when no channel of the stored range had
    // a matrix.
    std::unique_ptr<tPXList<tAudioSource>> Copies;
    tSubscription FReplaced;
};

// RecallGroupMixUndo adds the stored low byte to this to get the channel ID back: 0x0603 is kept
// as 3 and found again as 0x0603.
constexpr uint16_t FirstGroupChannelID = 0x0600;

// The earlier copy goes before the arguments are checked, so a refused store leaves no undo at
// all. True also when the range held no matrix.
bool StoreGroupMixUndo(int32_t FirstID, int32_t Count) {
    tGroupMixUndo& undo = Session().Part<tGroupMixUndo>();
    undo.Copies.reset();
    tChannel* first = Console() && FirstID > 0 && FirstID <= 0xFFFF ? Console()->FindChannelID(static_cast<uint16_t>(FirstID)) : nullptr;
    tGroup* group = first ? first->Group() : nullptr;
    if (!group || Count <= 0) return false;
    auto copies = std::make_unique<tPXList<tAudioSource>>(16, "CopyUndoGroupToGroupMixes");
    const int32_t start = group->IndexOf(first);
    // Stops at the group's end when Count reaches past it: start 2 and Count 4 in a group of five
    // take 2, 3 and 4. A start of -1 takes none.
    for (int32_t i = start; i >= 0 && i < group->Count() && i - start < Count; ++i) {
        const tChannel* ch = group->Items(i);
        if (!ch->BussToBussMatrix) continue;
        auto copy = std::make_unique<tAudioSource>(ch->BussToBussMatrix->StereoMode);
        copy->CopyNodesFrom(*ch->BussToBussMatrix);
        copy->AssignedButton = static_cast<uint8_t>(ch->DataRec.ID & 0xFF);
        copies->Add(std::move(copy));
    }
    undo.Copies = std::move(copies);
    return true;
}

void RecallGroupMixUndo() {
    tGroupMixUndo* undo = Session().FindPart<tGroupMixUndo>();
    if (!undo || !undo->Copies) return;
    // Moved out first, so the copies are freed on return and a second recall finds nothing.
    const std::unique_ptr<tPXList<tAudioSource>> copies = std::move(undo->Copies);
    for (const tAudioSource* copy : *copies) {
        // The channel is looked up again by ID, not kept as a pointer; one that is gone or has no
        // matrix now is skipped.
        const auto id = static_cast<uint16_t>(FirstGroupChannelID + copy->AssignedButton);
        tChannel* ch = Console() ? Console()->FindChannelID(id) : nullptr;
        if (!ch || !ch->BussToBussMatrix) continue;
        ch->BussToBussMatrix->CopyNodesFrom(*copy);
        // The engine takes the restored gains as after any other edit.
        GroupMatrixChanged(id, *ch->BussToBussMatrix);
    }
}

// Shifts as unsigned, so a set top bit is not smeared into the result: 0x06030002 gives 0x0603.
uint16_t ChannelOf(int32_t Data) { return static_cast<uint16_t>(static_cast<uint32_t>(Data) >> 16); }

} // namespace

// Every check comes before the write it guards. With Index 11, Data's low half 1 and Value
// 0x02010001, leg 1 has its node for mode 2, destination leg 1 switched on.
bool EditFeedNodes(tAudioSource& Source, int32_t Index, int32_t Data, int32_t Value, bool ForSolo) {
    if (Index != fncSwitchNode && Index != fncDefaults && !IsSetGain(Index)) return false;
    tFeedMatrix* leg = Source.GetFeedMatrix(EditedLeg(Index, Data));
    if (!leg) return false;
    const uint32_t v = static_cast<uint32_t>(Value);
    // Must come before the destination check: a Value of 0 would decode as mode 0, which
    // DestinationInRange refuses.
    if (Index == fncDefaults && Value == 0) {
        leg->SetDefaults(ForSolo);
        return true;
    }
    const int32_t mode = IsSetGain(Index) ? (Data >> 8) & 0xFF : static_cast<int32_t>(v >> 24);
    const int32_t dest = IsSetGain(Index) ? Data & 0xFF : static_cast<int32_t>((v >> 16) & 0xFF);
    if (!DestinationInRange(mode, dest)) return false;
    const auto m = static_cast<uint8_t>(mode);
    const auto d = static_cast<uint8_t>(dest);
    if (Index == fncSwitchNode) {
        leg->SwitchNode(m, d, (v & 0xFFFF) != 0);
    } else if (Index == fncDefaults) {
        leg->SetNodeGain(m, d, leg->DefaultNodeGain(m, d, ForSolo));
    } else {
        // The bits may spell a NaN or an infinity, which must not get into the matrix.
        const float gain = std::bit_cast<float>(Value);
        if (!std::isfinite(gain)) return false;
        leg->SetNodeGain(m, d, gain);
    }
    return true;
}

void GroupToGroupCommand(int32_t Index, int32_t Data, int32_t Value, bool ToNetwork) {
    if (Index == fncStoreUndo || Index == fncRecallUndo) {
        // A store is passed on only when it stored a copy.
        if (Index == fncStoreUndo && !StoreGroupMixUndo(Data, Value)) return;
        // Reports each restored matrix to the engine itself, hence the early return below. Unlike
        // a store, a recall is passed on even when there was nothing to restore here.
        if (Index == fncRecallUndo) RecallGroupMixUndo();
        if (ToNetwork) LinkCalls().NetBroadcastCommand(GroupToGroupCommandSection, static_cast<uint16_t>(Index), Data, Value);
        return;
    }
    uint16_t channel = 0;
    tAudioSource* matrix = nullptr;
    if (Index == fncCopy) {
        channel = static_cast<uint16_t>(Data);
        // Comparing Data with its 16-bit form refuses larger numbers, which the cast would
        // otherwise turn into another channel: 0x10603 would become 0x0603.
        matrix = channel != 0 && Data == channel ? CommandAudioSource(static_cast<int32_t>(channel) << 16) : nullptr;
        const tAudioSource* from = Value > 0 && Value <= 0xFFFF ? CommandAudioSource(Value << 16) : nullptr;
        if (!matrix || !from || from->Count() != matrix->Count()) return;
        matrix->CopyNodesFrom(*from);
    } else {
        channel = ChannelOf(Data);
        matrix = channel != 0 ? CommandAudioSource(static_cast<int32_t>(static_cast<uint32_t>(channel) << 16)) : nullptr;
        // The solo channel type only matters to Index 12, where it selects the solo table of
        // defaults.
        if (!matrix || !EditFeedNodes(*matrix, Index, Data, Value, (channel >> 8) == ctSolo)) return;
    }
    if (ToNetwork) LinkCalls().NetBroadcastCommand(GroupToGroupCommandSection, static_cast<uint16_t>(Index), Data, Value);
    GroupMatrixChanged(channel, *matrix);
}

// A negative Data is refused before the shift, so the source number is never negative.
void SourceNodeCommand(int32_t Index, int32_t Data, int32_t Value, bool ToNetwork) {
    tAudioSource* source = Data >= 0 ? CommandAudioSource(Data >> 16) : nullptr;
    if (!source || !EditFeedNodes(*source, Index, Data, Value, false)) return;
    if (ToNetwork) LinkCalls().NetBroadcastCommand(SourceCommandSection, static_cast<uint16_t>(Index), Data, Value);
    MonitorSourceChanged(*source);
    // An open sources form shows the leg's nodes again.
    MonitorSourcesChanged().Announce(static_cast<uint16_t>(Index));
}

void ReceiveMonitorCommand(uint16_t Section, uint16_t Index, int32_t Data, int32_t Value) {
    if (Section == GroupToGroupCommandSection) return GroupToGroupCommand(Index, Data, Value, false);
    if (Section != SourceCommandSection) return;
    switch (Index) {
    case scNewSource:
    case scAssignSource:
    case scDeleteSource: return SourceCommand(Index, Data, Value, false);
    case scSourceRoute: return SourceRouteCommand(Data, Value, false);
    default:
        if (Index == fncSwitchNode || Index == fncDefaults || IsSetGain(Index)) return SourceNodeCommand(Index, Data, Value, false);
        WriteLogLine("Refused source command " + std::to_string(Index) + " from the network");
    }
}

// The rename is the one text command taken; other sections and indexes only leave a log line.
void ReceiveMonitorCommandText(uint16_t Section, uint16_t Index, int32_t Data, const std::string& Text) {
    if (Section == SourceCommandSection && Index == scRenameSource) return SourceRenameCommand(Data, Text, false);
    WriteLogLine("Refused text command " + std::to_string(Section) + "/" + std::to_string(Index) + " from the network");
}

} // namespace zx
