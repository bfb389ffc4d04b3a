// Editing the snapshot list as a whole: moving and deleting snapshots with the indexes that
// point into the list, sharing identical module snapshots again, groups, aliases and
// references to deleted presets.
#include <algorithm>

#include "foundation/ExternalCalls.h"
#include "foundation/NVRManager.h"
#include "snapshots/SnapshotData.h"
#include "snapshots/AutomationEvents.h"
#include "snapshots/Setlists.h"

namespace zx {

namespace {

// An index that pointed at From follows the snapshot to To; those between shift by one.
void FollowMove(int32_t& I, int32_t From, int32_t To) {
    if (I == From) I = To;
    else if (From < I && I <= To) --I;
    else if (To <= I && I < From) ++I;
}

} // namespace

bool tConsoleSnapshot::IsGrouped() const { return GroupNumber != 0; }
bool tConsoleSnapshot::IsInGroup(int32_t aGroup) const { return GroupNumber == aGroup; }

void tSnapshotList::MoveSnapshot(int32_t FromIndex, int32_t ToIndex) {
    if (FromIndex < 0 || FromIndex >= Count()) return;
    ToIndex = std::clamp(ToIndex, 0, Count() - 1);
    Move(FromIndex, ToIndex);
    for (int32_t* i : {&CurrentSnapshotIndex, &SurfaceSnapshotIndex, &DurationSnapshotIndex})
        FollowMove(*i, FromIndex, ToIndex);
    // Numbered between its new neighbours, as if inserted there.
    tConsoleSnapshot* moved = Items(ToIndex);
    auto s = Extract(moved);
    moved->Number = GetSnapshotNumber(ToIndex);
    Insert(ToIndex, std::move(s));
    NVRManager().UpdateSnapshotIndex(CurrentSnapshotIndex);
    UndoRenumberValid = false;
    // The plug-in host and the cue engine keep their snapshots in the same order as ours.
    const tSnapshotSettings& g = SnapshotSettings();
    if (g.PluginRackIntegration) ExternalCalls().MovePluginRackSnapshot(FromIndex, ToIndex, moved->Name.str());
    if (g.TransformEngineSnapshotControl) ExternalCalls().MoveTransformEngineCue(FromIndex, ToIndex);
}

void tSnapshotList::DeleteSnapshot(int32_t Index) {
    if (Index < 0 || Index >= Count()) return;
    tConsoleSnapshot* S = Items(Index);
    if (Pool) Pool->RemoveOriginalSnapshot(S);
    SnapshotSetList().RemoveSnapshotFromAllSetlist(S);
    // Automation events kept for it must not recall or store a freed snapshot.
    EventsList().ForgetSnapshot(S);
    FreeItem(S);
    if (CurrentSnapshotIndex == Index) CurrentSnapshotIndex = -1;
    else if (CurrentSnapshotIndex > Index) --CurrentSnapshotIndex;
    for (int32_t* i : {&SurfaceSnapshotIndex, &DurationSnapshotIndex})
        if (*i >= Index) --*i;
    NVRManager().UpdateSnapshotIndex(CurrentSnapshotIndex);
    UndoRenumberValid = false;
}

void tSnapshotList::CompressSnapshots(const std::function<void(int32_t)>& Progress) {
    for (int32_t s = Count() - 1; s >= 1; --s) {
        for (tChannelSnapshot* C : *Items(s))
            for (int i = 0; i < C->Count(); ++i) {
                tModuleSnapshot* M = C->Items(i);
                if (!M || M->TypeID == 12 || (M->ScopeFlags & 1)) continue;
                tModuleSnapshot* same = C->FindIdenticalModuleSnapshot(i, M->ScopeFlags, M->CrossfadeTime);
                if (same && same != M) C->SetModuleSnapshot(i, tModuleSnapshotRef(*same));
            }
        if (Progress) Progress(Count() - s);
    }
    if (Pool) Pool->RemoveUnused();
    if (Progress) Progress(Count());
}

void tSnapshotList::RemoveGroup(int32_t aGroupNumber) {
    for (tConsoleSnapshot* S : *this) {
        if (S->GroupNumber == aGroupNumber) S->GroupNumber = 0;
        else if (S->GroupNumber > aGroupNumber) --S->GroupNumber;
    }
}

void tSnapshotList::MergeGroups(int32_t FromGroupNumber, int32_t ToGroupNumber) {
    for (tConsoleSnapshot* S : *this)
        if (S->GroupNumber == FromGroupNumber) S->GroupNumber = static_cast<uint8_t>(ToGroupNumber);
    RemoveGroup(FromGroupNumber);
}

tChannelSnapshot* tSnapshotList::GetChannelSnapshot(int32_t Index, uint16_t ChannelID) const {
    if (Index >= 0 && Index < Count()) {
        const int c = Items(Index)->FindChannelIndex(ChannelID);
        return c < 0 ? nullptr : Items(Index)->Items(c);
    }
    if (Index < 0 && Aliases && -Index <= Aliases->Count()) return Aliases->Items(-Index - 1);
    return nullptr;
}

void tSnapshotList::DeleteUnusedChannelSnapshot(int32_t anIndex) {
    if (anIndex < 0 && Aliases && -anIndex <= Aliases->Count()) Aliases->FreeItem(Aliases->Items(-anIndex - 1));
}

void tSnapshotList::RemovePreset(const tListItem* aPreset) {
    for (tConsoleSnapshot* S : *this)
        for (tChannelSnapshot* C : *S)
            if (C->ChannelPreset == aPreset) C->ChannelPreset = nullptr;
}

} // namespace zx
