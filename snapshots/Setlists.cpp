/*
 * Keeps the session's setlists, their entries and the two positions each setlist remembers: the
 * entry last recalled and the one next to fire. Commands reach SetlistCommand and
 * RenameSetlistCommand, which change the running tSnapshotSetList, announce the change and, when
 * asked, pass it to the network. Each setlist owns an entry list whose reverse map must follow
 * every insert, move, delete and repoint; the setlist's two positions are then shifted separately
 * by tSnapshotSetList. ChangeSurfaceSnapshot carries a chosen entry over to the snapshot list's
 * SurfaceSnapshotIndex, and UpdateSetlistIndexes works the other way, deriving both positions from
 * the snapshot list. Loading resolves stored positions against the running snapshot list, so the
 * snapshots have to be in place first.
 */
#include "snapshots/Setlists.h"

#include <algorithm>

#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/FormCalls.h"
#include "foundation/Globals_Names.h"
#include "foundation/LinkCalls.h"
#include "foundation/LogFile.h"
#include "snapshots/SnapshotData.h"
#include "snapshots/automation/TransportModules.h"
#include "snapshots/SnapshotNotices.h"

namespace zx {

namespace {

// Null gives -1, so callers can test for a result of 0 or more to learn whether an entry's
// snapshot is still in the list.
int32_t SnapshotPosition(const tConsoleSnapshot* S) { return S ? SnapshotList().IndexOf(S) : -1; }

} // namespace

// ==== Entry lists ====

tSetlistEntryRecList::tSetlistEntryRecList(int aCapacity, const std::string& aDescription)
    : tPXList<tSetlistEntryRec>(aCapacity, aDescription) {}

// Only the source's index is used; its snapshotData is ignored and looked up again from the
// snapshot list. When the lookup finds nothing the entry is still inserted, with a null snapshot
// and no key in the reverse map.
tSetlistEntryRec* tSetlistEntryRecList::CreateItem(int32_t AfterIndex, const tSetlistEntryRec* entryRec) {
    auto e = std::make_unique<tSetlistEntryRec>();
    if (entryRec)
        if (tConsoleSnapshot* s = SnapshotList().Snapshot(entryRec->index)) {
            e->index = entryRec->index;
            e->snapshotData = s;
        }
    tSetlistEntryRec* made = e.get();
    // With 3 entries, AfterIndex 1 puts the new entry at 1 and pushes the old 1 and 2 to 2 and 3,
    // while -1 or 3 puts it at 3. Only the first case shifts other entries, so only that one has
    // keys to renumber.
    const bool append = AfterIndex < 0 || AfterIndex >= Count();
    const int32_t at = append ? Count() : AfterIndex;
    Insert(at, std::move(e));
    if (made->snapshotData) FReverseMap.try_emplace(made->snapshotData, at);
    if (!append) UpdateReverseIndexesOnInsert(at);
    return made;
}

tSetlistEntryRec* tSetlistEntryRecList::AppendEntry(int32_t anIndex, tConsoleSnapshot* aSnapshot) {
    auto e = std::make_unique<tSetlistEntryRec>(tSetlistEntryRec{anIndex, aSnapshot});
    tSetlistEntryRec* made = e.get();
    Add(std::move(e));
    // try_emplace leaves an existing key alone: if the snapshot has an entry already, the map goes
    // on answering with the earlier position.
    if (aSnapshot) FReverseMap.try_emplace(aSnapshot, Count() - 1);
    return made;
}

void tSetlistEntryRecList::DeleteSnapshotEntryRec(int32_t Index) {
    tSetlistEntryRec* e = SetlistEntry(Index);
    if (!e) return;
    // The key is read from the entry, so it has to go before FreeItem destroys the entry.
    FReverseMap.erase(e->snapshotData);
    FreeItem(e);
    // Everything behind the gap has moved down by one. Deleting entry 1 of A B C D leaves A C D,
    // and the loop sets C to 1 and D to 2. Entries without a snapshot have no key and are passed
    // over.
    for (int32_t i = Index; i < Count(); ++i)
        if (auto it = FReverseMap.find(Items(i)->snapshotData); it != FReverseMap.end()) it->second = i;
}

tSetlistEntryRec* tSetlistEntryRecList::SetlistEntry(int32_t Index) const {
    return Index >= 0 && Index < Count() ? Items(Index) : nullptr;
}

tConsoleSnapshot* tSetlistEntryRecList::SetlistEntryRec(int32_t Index) const {
    const tSetlistEntryRec* e = SetlistEntry(Index);
    return e ? e->snapshotData : nullptr;
}

// Compares pointers only, so it also works for a snapshot that must no longer be read, as when
// UpdateSnapshotFromAllSetlist looks for an old one.
int32_t tSetlistEntryRecList::SetlistEntryRecIndex(const tConsoleSnapshot* aSnapshot) const {
    for (int32_t i = Count() - 1; i >= 0; --i)
        if (Items(i)->snapshotData == aSnapshot) return i;
    return -1;
}

int32_t tSetlistEntryRecList::GetSubsetIndexes(const tConsoleSnapshot* aSnapshot) const {
    const auto it = FReverseMap.find(aSnapshot);
    return it == FReverseMap.end() ? -1 : it->second;
}

int32_t tSetlistEntryRecList::MoveEntry(int32_t FromIndex, int32_t ToIndex) {
    // ToIndex may equal Count(), meaning the end, and is then brought back to the last position.
    // With 5 entries, moving 1 to 5 ends at 4, while moving 4 to 5 changes nothing and returns -1.
    if (FromIndex < 0 || FromIndex >= Count() || ToIndex < 0 || ToIndex > Count() || FromIndex == ToIndex) return -1;
    const int32_t to = std::min(ToIndex, Count() - 1);
    if (to == FromIndex) return -1;
    Move(FromIndex, to);
    // Only entries between the two positions change place, so only their keys are renumbered.
    // Moving 1 to 3 touches 1, 2 and 3.
    for (int32_t i = std::min(FromIndex, to); i <= std::max(FromIndex, to); ++i)
        if (auto it = FReverseMap.find(Items(i)->snapshotData); it != FReverseMap.end()) it->second = i;
    return to;
}

void tSetlistEntryRecList::UpdateReverseIndexesOnInsert(int32_t FromIndex) {
    // Starts one past FromIndex because the new entry's own key is already set by CreateItem.
    // Inserting X at 1 in A B C gives A X B C, and B and C become 2 and 3.
    for (int32_t i = FromIndex + 1; i < Count(); ++i)
        if (auto it = FReverseMap.find(Items(i)->snapshotData); it != FReverseMap.end() && it->second >= 0)
            it->second = i;
}

void tSetlistEntryRecList::UpdateAllMappingIndexes() {
    for (int32_t i = 0; i < Count(); ++i)
        if (Items(i)->snapshotData) FReverseMap.try_emplace(Items(i)->snapshotData, i);
}

void tSetlistEntryRecList::Repoint(int32_t Index, tConsoleSnapshot* aSnapshot) {
    tSetlistEntryRec* e = SetlistEntry(Index);
    if (!e) return;
    // The old key can only be found while the entry still holds the old snapshot, so it is erased
    // before the pointer changes.
    FReverseMap.erase(e->snapshotData);
    e->snapshotData = aSnapshot;
    // Assignment, unlike try_emplace, overwrites: the map answers with this entry even if the
    // snapshot had a key before. The entry's index keeps its old number until Store renumbers it.
    if (aSnapshot) FReverseMap[aSnapshot] = Index;
}

// The sum is unsigned and wraps on overflow.
uint32_t tSetlistEntryRecList::GetHashTotal() const {
    uint32_t h = 0;
    for (const tSetlistEntryRec* e : *this) {
        h += static_cast<uint32_t>(e->index);
        // Only a snapshot that is still in the list is read.
        if (SnapshotPosition(e->snapshotData) >= 0) h += static_cast<uint32_t>(e->snapshotData->GetHashTotal());
    }
    return h;
}

void tSetlistEntryRecList::Clear() {
    tPXList<tSetlistEntryRec>::Clear();
    // Keys left behind would go on answering with positions of entries that are gone.
    FReverseMap.clear();
}

void tSetlistEntryRecList::FreeItem(tSetlistEntryRec* Item) { tPXList<tSetlistEntryRec>::FreeItem(Item); }

void tSetlistEntryRecList::LoadEntries(tPXStream& S, int32_t& Dropped) {
    const int64_t at = S.Position();
    const int32_t n = S.ReadValue<int32_t>();
    // Four bytes an entry: a count beyond the data is damage.
    if (n < 0 || static_cast<uint64_t>(n) * 4 > S.Remaining()) RaiseUnexpectedEnd(static_cast<uint64_t>(at));
    const tSnapshotList& snapshots = SnapshotList();
    for (int32_t i = 0; i < n; ++i) {
        const int32_t position = S.ReadValue<int32_t>();
        // Kept entries close up: stored positions 2, 99, 5 with 10 snapshots give two entries, for
        // 2 and 5, and Dropped goes up by one. Dropped is added to and not reset, so the caller
        // starts it at zero.
        if (tConsoleSnapshot* s = snapshots.Snapshot(position)) AppendEntry(position, s);
        else ++Dropped;
    }
}

void tSetlistEntryRecList::StoreItem(tPXStream& S, const tSetlistEntryRec& Item) const {
    S.WriteValue<int32_t>(Item.index);
}

// ==== The setlist list ====

tSnapshotSetList::tSnapshotSetList() : tPXList<tSetlistRec>(16, "SnapshotSetlist") {}

void tSnapshotSetList::Clear() {
    tPXList<tSetlistRec>::Clear();
    // No setlist is left for the index to refer to.
    CurrentSetlistIndex = -1;
}

std::unique_ptr<tSnapshotSetList> tSnapshotSetList::Load(tPXStream& S) {
    auto list = std::make_unique<tSnapshotSetList>();
    list->Description = "SnapshotSetList";
    bool corrupted = false;
    const int64_t at = S.Position();
    const int32_t n = S.ReadValue<int32_t>();
    // A setlist takes at least its name and its entry count.
    if (n < 0 || static_cast<uint64_t>(n) * (tSetlistRec::NameSize + 4) > S.Remaining())
        RaiseUnexpectedEnd(static_cast<uint64_t>(at));
    for (int32_t i = 0; i < n; ++i) {
        auto r = std::make_unique<tSetlistRec>();
        uint8_t name[tSetlistRec::NameSize];
        S.ReadBytes(name, sizeof name);
        r->Name.FromBytes(name);
        int32_t dropped = 0;
        r->snapshotIndexList->LoadEntries(S, dropped);
        // The log gets one line per damaged setlist; the flag holds the alert back so that it is
        // shown once, after the whole section is read.
        if (dropped > 0) {
            WriteLogLine(SetlistCorruptionLogLine);
            corrupted = true;
        }
        list->Add(std::move(r));
    }
    // Taken as stored, without a range check. CurrentSetlist goes through SetList, so an index
    // beyond the list acts as no current setlist.
    list->CurrentSetlistIndex = S.ReadValue<int32_t>();
    if (corrupted) FormCalls().ShowInformation(SetlistCorruptionAlert, 0);
    return list;
}

// Renumbering writes to the entries although the list is const. If a snapshot was put in ahead of
// the one an entry names, moving it from 3 to 4, the entry is written as 4. An entry whose
// snapshot is not in the list keeps its last number. The recalled and next-to-fire positions are
// not stored.
void tSnapshotSetList::Store(tPXStream& S) const {
    // Every entry is renumbered to the snapshot list as it is now.
    for (const tSetlistRec* r : *this)
        for (tSetlistEntryRec* e : *r->snapshotIndexList)
            if (const int32_t p = SnapshotPosition(e->snapshotData); p >= 0) e->index = p;
    tPXList<tSetlistRec>::Store(S);
    S.WriteValue<int32_t>(CurrentSetlistIndex);
}

void tSnapshotSetList::StoreItem(tPXStream& S, const tSetlistRec& Item) const {
    // The name takes a fixed 32 bytes whatever its length; Load reads the same number, so both
    // must change together.
    uint8_t name[tSetlistRec::NameSize];
    Item.Name.ToBytes(name);
    S.WriteBytes(name, sizeof name);
    Item.snapshotIndexList->Store(S);
}

tSetlistRec* tSnapshotSetList::SetList(int32_t Index) const { return Index >= 0 && Index < Count() ? Items(Index) : nullptr; }

std::string tSnapshotSetList::getCurrentSelectedSetlistName() const {
    // Only -1 gives the "ALL SNAPSHOTS" name. Another index with no setlist behind it gives an
    // empty text.
    if (CurrentSetlistIndex == -1) return AllSnapshotsName;
    const tSetlistRec* r = CurrentSetlist();
    return r ? r->Name.str() : std::string();
}

tSetlistRec* tSnapshotSetList::CreateItem(int32_t AfterIndex) {
    // The new setlist goes behind AfterIndex, unlike an entry, which goes at it. With 3 setlists,
    // -1 inserts at 0 and 255 is clamped to 2, inserting at 3. In an empty list both bounds are -1
    // and the insert is at 0.
    const int32_t after = std::clamp(AfterIndex, -1, Count() - 1);
    auto r = std::make_unique<tSetlistRec>();
    tSetlistRec* made = r.get();
    Insert(after + 1, std::move(r));
    // Keeps the same setlist current: with 2 current, inserting behind 0 puts the new one at 1 and
    // the current one becomes 3. An index of -1 is never above after, so "none" stays none.
    if (CurrentSetlistIndex > after) ++CurrentSetlistIndex;
    return made;
}

// The copy lands directly behind its source. Its recalled and next-to-fire positions are not
// copied and start at -1.
tSetlistRec* tSnapshotSetList::DuplicateItem(int32_t Index) {
    const tSetlistRec* source = SetList(Index);
    if (!source) return nullptr;
    tSetlistRec* copy = CreateItem(Index);
    copy->Name = source->Name.view();
    // Each copy refers to the snapshot of its source entry, whatever position it last stored.
    for (const tSetlistEntryRec* e : *source->snapshotIndexList)
        copy->snapshotIndexList->AppendEntry(e->index, e->snapshotData);
    return copy;
}

void tSnapshotSetList::DeleteSetlistItem(int32_t Index) {
    tSetlistRec* r = SetList(Index);
    if (!r) return;
    // The current setlist is remembered by pointer because deleting shifts the positions: with 3
    // current, deleting 1 makes it 2.
    const tSetlistRec* current = CurrentSetlist();
    FreeItem(r);
    // The same setlist stays current; when it was the one deleted, none is.
    CurrentSetlistIndex = current ? IndexOf(current) : -1;
}

void tSnapshotSetList::MoveSetlist(int32_t FromIndex, int32_t ToIndex) {
    if (!SetList(FromIndex) || ToIndex < 0) return;
    const int32_t to = std::min(ToIndex, Count() - 1);
    if (to == FromIndex) return;
    Move(FromIndex, to);
    int32_t& c = CurrentSetlistIndex;
    // The index follows the setlist, not the place. With 2 current, moving 0 to 3 makes it 1, and
    // moving 4 to 1 makes it 3. The c >= 0 test keeps "none" at -1.
    if (c == FromIndex) c = to;
    else if (FromIndex < c && to >= c) --c;
    else if (FromIndex > c && to <= c && c >= 0) ++c;
}

tSetlistEntryRec* tSnapshotSetList::SetlistEntry(int32_t Index) const {
    const tSetlistRec* r = CurrentSetlist();
    return r ? r->snapshotIndexList->SetlistEntry(Index) : nullptr;
}

tConsoleSnapshot* tSnapshotSetList::GetSnapshotEntryFromSetlist(int32_t index) const {
    const tSetlistEntryRec* e = SetlistEntry(index);
    return e ? e->snapshotData : nullptr;
}

int32_t tSnapshotSetList::GetSnapshotCountFromSetlist() const {
    const tSetlistRec* r = CurrentSetlist();
    return r ? r->snapshotIndexList->Count() : 0;
}

int32_t tSnapshotSetList::GetSnapshotEntryIndexFromSetlist(const tConsoleSnapshot* aSnapshot) const {
    const tSetlistRec* r = CurrentSetlist();
    return r ? r->snapshotIndexList->GetSubsetIndexes(aSnapshot) : -1;
}

int32_t tSnapshotSetList::GetCurrentSnapshotIndexFromSetlist() const {
    const tSetlistRec* r = CurrentSetlist();
    return r ? r->CurrentSnapshotIndex : -1;
}

int32_t tSnapshotSetList::GetSelectedSnapshotIndexFromSetlist() const {
    const tSetlistRec* r = CurrentSetlist();
    return r ? r->SelectedSnapshotIndex : -1;
}

int32_t tSnapshotSetList::GetSetlistIndex(int32_t anIndex) const {
    const tConsoleSnapshot* s = SnapshotList().Snapshot(anIndex);
    return s ? GetSnapshotEntryIndexFromSetlist(s) : -1;
}

std::string tSnapshotSetList::GetSnapshotNameFromSetlist(int32_t index) const {
    const tConsoleSnapshot* s = GetSnapshotEntryFromSetlist(index);
    // A position without a snapshot answers a single space, not an empty text.
    if (!s) return " ";
    std::string text = SnapshotNumberToStr(s->Number);
    // gcc 12 at -O3 loses the length of the short texts std::string's inlined copy joins and warns of a copy
    // beyond any object; the texts are a few characters.
#include "platform/GccFalseCopyWarningsBegin.h"
    if (!s->Name.empty()) text += " " + s->Name.str();
#include "platform/GccFalseWarningsEnd.h"
    if (text.size() > 255) text.resize(255);
    return text;
}

void tSnapshotSetList::SetSetlistCurrentSnapshotIndex(int32_t anIndex) {
    if (tSetlistRec* r = CurrentSetlist()) r->CurrentSnapshotIndex = anIndex;
}

void tSnapshotSetList::SetSetlistSelectedSnapshotIndex(int32_t anIndex) {
    if (tSetlistRec* r = CurrentSetlist()) r->SelectedSnapshotIndex = anIndex;
}

int32_t tSnapshotSetList::AddSnapshotEntry(int32_t afterIndex, int32_t snapshotindex) {
    tSetlistRec* r = CurrentSetlist();
    if (!r) return -1;
    const tSnapshotList& snapshots = SnapshotList();
    if (snapshots.Count() == 0) return -1;
    // An index outside the snapshot list means the last snapshot: with 5 snapshots, -1 becomes 4.
    if (snapshotindex < 0 || snapshotindex >= snapshots.Count()) snapshotindex = snapshots.Count() - 1;
    tSetlistEntryRecList& entries = *r->snapshotIndexList;
    // A snapshot is added to a setlist only once, and the reverse map answers this without a
    // search.
    if (entries.GetSubsetIndexes(snapshots.Snapshot(snapshotindex)) >= 0) return -1;
    const bool appended = afterIndex < 0 || afterIndex >= entries.Count();
    const tSetlistEntryRec source{snapshotindex, nullptr};
    entries.CreateItem(afterIndex, &source);
    if (r->CurrentSnapshotIndex == -1) {
        // Comes before UpdateSetlistIndexes, which derives the next-to-fire entry from the
        // SurfaceSnapshotIndex that this call sets.
        if (r->SelectedSnapshotIndex == -1) ChangeSurfaceSnapshot(0);
        UpdateSetlistIndexes();
    } else if (!appended) {
        if (r->CurrentSnapshotIndex > afterIndex) ++r->CurrentSnapshotIndex;
        if (r->SelectedSnapshotIndex == -1) ChangeSurfaceSnapshot(0);
        else if (r->SelectedSnapshotIndex > afterIndex) ++r->SelectedSnapshotIndex;
    }
    if (entries.Count() == 1) AnnounceSnapshotDisplay(tSnapshotDisplayChange::RefreshAll);
    SetSessionModified(true);
    return 0;
}

void tSnapshotSetList::RemoveEntryOf(tSetlistRec& R, int32_t Index) {
    // Saved first because the steps below may change the selection, and the old place needs
    // repainting too.
    const int32_t oldSelection = R.SelectedSnapshotIndex;
    R.snapshotIndexList->DeleteSnapshotEntryRec(Index);
    // UpdateSetlistIndexes and ChangeSurfaceSnapshot act on the current setlist whatever R is, so
    // they may run only when R is that setlist. Otherwise removing a snapshot from all setlists
    // would disturb the one in use.
    const bool isCurrent = &R == CurrentSetlist();
    if (Index == R.CurrentSnapshotIndex) {
        if (isCurrent) UpdateSetlistIndexes();
        else R.CurrentSnapshotIndex = -1;
        if (Index == oldSelection && isCurrent) ChangeSurfaceSnapshot(0);
    } else if (Index == R.SelectedSnapshotIndex) {
        if (isCurrent) ChangeSurfaceSnapshot(0);
        if (R.CurrentSnapshotIndex > Index) --R.CurrentSnapshotIndex;
    } else {
        // Neither position was removed, so each just follows its entry down. Removing entry 1 with
        // 4 recalled and 2 next to fire leaves 3 and 1.
        if (R.CurrentSnapshotIndex > Index) --R.CurrentSnapshotIndex;
        if (R.SelectedSnapshotIndex > Index) --R.SelectedSnapshotIndex;
    }
    if (isCurrent) {
        AnnounceSnapshotDisplay(tSnapshotDisplayChange::Repaint, oldSelection);
        AnnounceSnapshotDisplay(tSnapshotDisplayChange::Repaint, R.SelectedSnapshotIndex);
    }
    SetSessionModified(true);
}

void tSnapshotSetList::RemoveSnapshotEntry(int32_t index) {
    tSetlistRec* r = CurrentSetlist();
    if (!r || !r->snapshotIndexList->SetlistEntry(index)) return;
    RemoveEntryOf(*r, index);
}

void tSnapshotSetList::RemoveSnapshotFromAllSetlist(const tConsoleSnapshot* aSnapshot) {
    for (tSetlistRec* r : *this)
        if (const int32_t i = r->snapshotIndexList->GetSubsetIndexes(aSnapshot); i >= 0) RemoveEntryOf(*r, i);
}

void tSnapshotSetList::MoveSnapshotEntry(int32_t FromIndex, int32_t ToIndex) {
    tSetlistRec* r = CurrentSetlist();
    if (!r) return;
    // The shifts below use the returned position, since MoveEntry may have brought ToIndex back to
    // the last entry.
    const int32_t to = r->snapshotIndexList->MoveEntry(FromIndex, ToIndex);
    if (to < 0) return;
    // Both positions stay with their entries. Moving 1 to 3 turns 2 into 1 and 1 into 3; moving 3
    // to 0 turns 1 into 2. A position of -1 refers to no entry and is left alone.
    for (int32_t* p : {&r->CurrentSnapshotIndex, &r->SelectedSnapshotIndex}) {
        if (*p == -1) continue;
        if (*p == FromIndex) *p = to;
        else if (FromIndex < to && *p > FromIndex && *p <= to) --*p;
        else if (to < FromIndex && *p >= to && *p < FromIndex) ++*p;
    }
    SetSessionModified(true);
}

void tSnapshotSetList::UpdateSetlistIndexes() {
    tSetlistRec* r = CurrentSetlist();
    if (!r) {
        SetlistsChanged().Announce(slSetlistsPanel);
        return;
    }
    const tSnapshotList& snapshots = SnapshotList();
    const tSetlistEntryRecList& entries = *r->snapshotIndexList;
    const int32_t remembered = r->SelectedSnapshotIndex;
    int32_t selected;
    // With no surface snapshot the last entry is selected, or -1 when the setlist is empty. A
    // surface snapshot outside this setlist also gives -1, and an index that names no snapshot
    // gives 0.
    if (snapshots.SurfaceSnapshotIndex == -1) selected = entries.Count() - 1;
    else if (const tConsoleSnapshot* s = snapshots.Snapshot(snapshots.SurfaceSnapshotIndex))
        selected = entries.GetSubsetIndexes(s);
    else selected = 0;
    r->SelectedSnapshotIndex = selected;
    if (selected != remembered) {
        AnnounceSnapshotDisplay(tSnapshotDisplayChange::Repaint, remembered);
        AnnounceSnapshotDisplay(tSnapshotDisplayChange::Repaint, selected);
    }
    SetlistsChanged().Announce(slSetlistsPanel);
    const tConsoleSnapshot* current = snapshots.Snapshot(snapshots.CurrentSnapshotIndex);
    r->CurrentSnapshotIndex = current ? entries.GetSubsetIndexes(current) : -1;
}

int32_t tSnapshotSetList::GetRecallSnapshotIndexInMainList(int32_t offset) const {
    const tSetlistRec* r = CurrentSetlist();
    // The offset is also the loop's step, so zero would never get past a skipped entry.
    if (!r || offset == 0) return -1;
    const tSetlistEntryRecList& entries = *r->snapshotIndexList;
    // Entries without a snapshot or marked SkipPrevNext are stepped over. From 2 with +1, a marked
    // entry 3 leads to entry 4. When nothing is selected, -1 + 1 begins at entry 0.
    for (int32_t i = r->SelectedSnapshotIndex + offset; i >= 0 && i < entries.Count(); i += offset) {
        const tConsoleSnapshot* s = entries.SetlistEntryRec(i);
        if (s && !s->SkipPrevNext) return SnapshotPosition(s);
    }
    return -1;
}

void tSnapshotSetList::UpdateSnapshotFromAllSetlist(const tConsoleSnapshot* oldSnapshot, int32_t newIndex) {
    // If newIndex finds no snapshot, the entries found below keep their place but become empty.
    // The old snapshot is only compared by address, not read.
    tConsoleSnapshot* now = SnapshotList().Snapshot(newIndex);
    for (tSetlistRec* r : *this)
        if (const int32_t i = r->snapshotIndexList->SetlistEntryRecIndex(oldSnapshot); i >= 0)
            r->snapshotIndexList->Repoint(i, now);
}

uint32_t tSnapshotSetList::GetHashTotal() const {
    uint32_t h = 0;
    for (const tSetlistRec* r : *this) {
        // Added once per setlist, so a list without setlists totals 0 whatever its index. An index
        // of -1 wraps and takes one off the sum.
        h += static_cast<uint32_t>(CurrentSetlistIndex);
        h += static_cast<uint32_t>(r->Name.size());
        // The cast keeps characters above 127 positive where char is signed, so the total does not
        // depend on the platform.
        for (char c : r->Name.view()) h += static_cast<uint8_t>(c);
        h += r->snapshotIndexList->GetHashTotal();
    }
    return h;
}

// ==== The running list and its section ====

tSnapshotSetList& SnapshotSetList() { return Session().Part<tSnapshotSetList>(); }

tListenerList<uint16_t>& SetlistsChanged() { return SnapshotNotices().SetlistsChanged; }

void ReplaceSnapshotSetList(std::unique_ptr<tSnapshotSetList> Fresh) {
    if (!Fresh) Fresh = std::make_unique<tSnapshotSetList>();
    // The list replaced is destroyed here. References or entry pointers taken from
    // SnapshotSetList() earlier must not be used afterwards.
    Session().Parts.Replace<tSnapshotSetList>(std::move(Fresh)).reset();
}

void LoadSetlistSection(tPXStream& S) {
    S.CheckObjectID(SetlistObjectID, "SnapshotSetlist");
    // The new list is read in full before it replaces the running one, so a load that raises
    // leaves the session's setlists as they were.
    std::unique_ptr<tSnapshotSetList> list = tSnapshotSetList::Load(S);
    if (ConsoleMapGlobals().TheatreFlag) list->CurrentSetlistIndex = -1;
    ReplaceSnapshotSetList(std::move(list));
}

void StoreSetlistSection(tPXStream& S) {
    S.WriteObjectID(SetlistObjectID);
    SnapshotSetList().Store(S);
}

void ChangeSurfaceSnapshot(int32_t Position) {
    tSnapshotList& snapshots = SnapshotList();
    tSnapshotSetList& setlists = SnapshotSetList();
    if (tSetlistRec* r = setlists.CurrentSetlist()) {
        tConsoleSnapshot* s = r->snapshotIndexList->SetlistEntryRec(Position);
        // An empty or missing entry leaves everything as it was, with no announcement.
        if (!s) return;
        r->SelectedSnapshotIndex = Position;
        // Two numberings meet here: choosing entry 0 that refers to the snapshot at 7 sets the
        // selection to 0 and the surface index to 7. The announcements below carry the entry
        // position, 0.
        snapshots.SurfaceSnapshotIndex = SnapshotPosition(s);
    } else {
        if (!snapshots.Snapshot(Position)) return;
        snapshots.SurfaceSnapshotIndex = Position;
    }
    AnnounceSnapshotDisplay(tSnapshotDisplayChange::Repaint, Position);
    AnnounceSnapshotDisplay(tSnapshotDisplayChange::Scroll, Position);
}

// ==== Commands ====

namespace {

void SetlistChanged(uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
    SetlistsChanged().Announce(SubID);
    SetSessionModified(true);
    // Index and Value go out as received, not as clamped here, so a receiver running the same
    // command clamps against its own list.
    if (ToNetwork) LinkCalls().NetBroadcastCommand(SetlistCommandSection, SubID, Index, Value);
}

void SetlistCommand(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
    tSnapshotSetList& list = SnapshotSetList();
    switch (SubID) {
        // Cannot be refused, as CreateItem clamps any Index into range.
        case slNew: list.CreateItem(Index); break;
        // A setlist that is not there, or a move to a negative place, is refused: nothing
        // changes, nothing is passed on.
        case slDuplicate:
            if (!list.DuplicateItem(Index)) return;
            break;
        case slDelete:
            if (!list.SetList(Index)) return;
            list.DeleteSetlistItem(Index);
            break;
        case slMove:
            if (!list.SetList(Index) || Value < 0) return;
            list.MoveSetlist(Index, Value);
            break;
        case slSelection: break;
        default: return;
    }
    SetlistChanged(SubID, Index, Value, ToNetwork);
}

void RenameSetlistCommand(tCommandList*, uint16_t SubID, int32_t Index, const std::string& Text, bool ToNetwork) {
    tSetlistRec* r = SnapshotSetList().SetList(Index);
    if (!r) return;
    // The name holds 31 characters. The broadcast carries the whole Text, and a console running
    // this command cuts it itself.
    r->Name = Text.substr(0, 31);
    SetlistsChanged().Announce(SubID);
    SetSessionModified(true);
    if (ToNetwork) LinkCalls().NetBroadcastCommandText(SetlistCommandSection, SubID, Index, Text);
}

} // namespace

void RegisterSetlistCommands() {
    tCommandList& list = CommandList();
    // The commands are created together, so finding the first one means all are there and a second
    // call adds nothing.
    if (list.Find(SetlistCommandSection, slNew)) return;
    list.CreateHiddenItem(SetlistCommandSection, slNew, "New Snapshot Setlist", 0, &SetlistCommand, -1, MaxSetlists);
    list.CreateHiddenItem(SetlistCommandSection, slDuplicate, "Duplicate Setlist", 0, &SetlistCommand, 0, MaxSetlists);
    list.CreateHiddenTextItem(SetlistCommandSection, slRename, "Rename Setlist", 0, &RenameSetlistCommand);
    list.CreateHiddenItem(SetlistCommandSection, slDelete, "Delete Setlist", 0, &SetlistCommand, 0, MaxSetlists);
    list.CreateHiddenItem(SetlistCommandSection, slMove, "Move Setlist", 0, &SetlistCommand, 0, MaxSetlists);
    list.CreateHiddenItem(SetlistCommandSection, slSelection, "Setlist selection", 0, &SetlistCommand, 0, MaxSetlists);
}

namespace {

// The setlists and the transport as the snapshot store sees them; the display calls stay
// unregistered until the snapshot views exist.
class tSetlistServices : public tSnapshotServiceCalls {
public:
    // These answers ask SnapshotSetList() anew on each call. A kept reference would dangle once
    // ReplaceSnapshotSetList puts in another list.
    bool SetlistSelected() override { return SnapshotSetList().CurrentSetlist() != nullptr; }
    tConsoleSnapshot* SetlistSnapshot(int32_t Position) override {
        return SnapshotSetList().GetSnapshotEntryFromSetlist(Position);
    }
    int32_t SetlistCurrentIndex() override { return SnapshotSetList().GetCurrentSnapshotIndexFromSetlist(); }
    int32_t SetlistSelectedIndex() override { return SnapshotSetList().GetSelectedSnapshotIndexFromSetlist(); }
    void UpdateSetlistIndexes() override { SnapshotSetList().UpdateSetlistIndexes(); }
    void TransportLocateTo(int32_t Time) override { TransportModule().LocateTo(Time); }
    void TransportSetAutomaticStopTime(int32_t Time, bool WaitForLocate) override {
        TransportModule().SetAutomaticStopTime(Time, WaitForLocate);
    }
    void TransportSetAutoStopLocateTime(int32_t Time) override { TransportModule().AutoStopLocateTime = Time; }
    // Play and stop go through the transport's own controls, and without the control the call does
    // nothing.
    void TransportPlay() override { Press(TransportModule().PlayControl); }
    void TransportStop() override { Press(TransportModule().StopControl); }

private:
    static void Press(tController* Control) {
        if (Control) TransportModule().ProcessOutput(*Control);
    }
};

} // namespace

void RegisterSetlistServices() {
    // Static because the registration keeps only the address, so the object has to outlive this
    // call.
    static tSetlistServices services;
    tUpward<tSnapshotServiceCalls>::Register(&services);
}

} // namespace zx
