/*
 * Carries out the group commands on the snapshot list's groups. Each handler checks its numbers,
 * changes the list, has the displays refreshed and, with Notify set, sends the same command to the
 * other consoles. New and merge take group numbers from 1, while rename and delete take places
 * from 0. RegisterSnapshotGroupsCommands ties the handlers to their command numbers.
 */
#include "snapshots/SnapshotGroups.h"

#include "foundation/CommandManager.h"
#include "foundation/Globals_Names.h"
#include "foundation/LinkCalls.h"
#include "foundation/LogFile.h"
#include "platform/Exceptions.h"
#include "snapshots/SnapshotData.h"

namespace zx {

namespace {

void SnapshotGroupsRefused(uint16_t SubID, int32_t Index, int32_t Value, const char* Why) {
    WriteLogLine(FormatText("Snapshot group command %d/%d refused (index %d, value %d): %s",
                            SnapshotGroupsCommandSection, SubID, Index, Value, Why));
}

tSnapshotGroupsList& Groups() { return *SnapshotList().Groups; }

// Group numbers start at 1: with 4 groups, 1 to 4 pass and 0 fails.
bool IsGroup(int32_t Number) { return Number >= 1 && Number <= Groups().Count(); }

} // namespace

void NewSnapshotGroupCommand(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool Notify) {
    if (Groups().Count() < MaxSnapshotGroups) {
        Groups().AddGroup("", Index);
        AnnounceSnapshotDisplay(tSnapshotDisplayChange::RefreshAll);
    } else {
        // The text repeats the value of MaxSnapshotGroups, so the two must change together.
        SnapshotGroupsRefused(SubID, Index, Value, "there are 255 groups");
    }
    // Sent on even when refused: the other consoles keep the same count.
    if (Notify) LinkCalls().NetBroadcastCommand(SnapshotGroupsCommandSection, SubID, Index, Value);
}

void RenameSnapshotGroupCommand(tCommandList*, uint16_t SubID, int32_t Index, const std::string& Name, bool Notify) {
    if (Index < 0 || Index >= Groups().Count()) return SnapshotGroupsRefused(SubID, Index, 0, "no such group");
    tSnapshotGroupRec& g = *Groups().Items(Index);
    g.Name = Name;
    AnnounceSnapshotDisplay(tSnapshotDisplayChange::RefreshAll);
    // Sends the name as the group stored it, not the text that came in, so the other consoles
    // receive the shortened form.
    if (Notify) LinkCalls().NetBroadcastCommandText(SnapshotGroupsCommandSection, SubID, Index, g.Name.str());
}

void MergeSnapshotGroupsCommand(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool Notify) {
    // A group merged into itself would lose its members and be deleted.
    if (!IsGroup(Index) || !IsGroup(Value) || Index == Value)
        return SnapshotGroupsRefused(SubID, Index, Value, "no such pair of groups");
    // The snapshots move before the deletion, while both numbers still name the groups that were
    // checked. Merging group 2 into 5 calls MergeGroups(2, 5), then deletes place 1.
    SnapshotList().MergeGroups(Index, Value);
    Groups().Delete(Index - 1);
    AnnounceSnapshotDisplay(tSnapshotDisplayChange::RefreshAll);
    SetSessionModified(true);
    if (Notify) LinkCalls().NetBroadcastCommand(SnapshotGroupsCommandSection, SubID, Index, Value);
}

void DeleteSnapshotGroupCommand(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool Notify) {
    if (Index < 0 || Index >= Groups().Count()) return SnapshotGroupsRefused(SubID, Index, Value, "no such group");
    // RemoveGroup takes the number and Delete the place: Index 0 frees the snapshots of group 1,
    // then deletes place 0. The snapshots are released first, while that number still means this
    // group.
    SnapshotList().RemoveGroup(Index + 1);
    Groups().Delete(Index);
    AnnounceSnapshotDisplay(tSnapshotDisplayChange::RefreshAll);
    SetSessionModified(true);
    if (Notify) LinkCalls().NetBroadcastCommand(SnapshotGroupsCommandSection, SubID, Index, Value);
}

void RegisterSnapshotGroupsCommands() {
    tCommandList& list = CommandList();
    // The first command stands for all of them: once it is found, a repeated call adds nothing.
    if (list.Find(SnapshotGroupsCommandSection, sgNewGroup)) return;
    list.CreateItem(SnapshotGroupsCommandSection, sgNewGroup, "New Snapshot Group", 0, &NewSnapshotGroupCommand, 0, 0);
    // Rename has its own kind of item because its handler takes a text where the others take a
    // number.
    list.CreateHiddenTextItem(SnapshotGroupsCommandSection, sgRenameGroup, "Rename Snapshot Group", 0,
                              &RenameSnapshotGroupCommand);
    list.CreateItem(SnapshotGroupsCommandSection, sgMergeGroups, "Merge Snapshot Groups", 0,
                    &MergeSnapshotGroupsCommand, 0, 0);
    list.CreateItem(SnapshotGroupsCommandSection, sgDeleteGroup, "Delete Snapshot Group", 0,
                    &DeleteSnapshotGroupCommand, 0, 0);
}

} // namespace zx
