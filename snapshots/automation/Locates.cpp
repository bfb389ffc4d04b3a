/*
 * Keeps the session's locate points sorted by timecode, ties them to transport buttons, and loads
 * and stores them as a stream section. Assigning a point to a button also copies its time into the
 * transport module. Loading replaces the list without touching those times, so
 * ApplyLocateButtonTimes has to run afterwards to bring the buttons into line.
 */
#include "snapshots/automation/Locates.h"

#include "snapshots/automation/TransportModules.h"

namespace zx {

namespace {

// Comparing instead of subtracting avoids overflow for times far apart.
int CompareTimes(const int32_t& a, const int32_t& b) { return a < b ? -1 : (a > b ? 1 : 0); }

bool AssignableID(uint8_t ID) { return ID >= tcLocate1 && ID <= tcLocateSlotLast; }

} // namespace

tLocatesList::tLocatesList() : tSortedList<tLocateRec, int32_t>(16, "LocatePoints", &CompareTimes) {}

std::unique_ptr<tLocatesList> tLocatesList::Load(tPXStream& S) {
    auto list = std::make_unique<tLocatesList>();
    list->tPXListBase::Load(S);
    list->Filler = S.ReadValue<uint8_t>();
    return list;
}

std::unique_ptr<tLocateRec> tLocatesList::LoadItem(tPXStream& S) {
    S.CheckObjectID(LocatePointObjectID, "LocatePoints");
    auto r = std::make_unique<tLocateRec>();
    r->Name = S.StrRead();
    uint8_t b[tLocateRec::RecordSize];
    S.ReadLen(b, sizeof b);
    // Bytes 0 to 3 hold the timecode, low byte first, and byte 4 the button; StoreItem must keep
    // the same layout.
    r->Timecode = tPXStream::FromLE<int32_t>(b);
    r->ncButton = b[4];
    return r;
}

void tLocatesList::Store(tPXStream& S) const {
    tSortedList<tLocateRec, int32_t>::Store(S);
    S.WriteValue<uint8_t>(Filler);
}

void tLocatesList::StoreItem(tPXStream& S, const tLocateRec& Item) const {
    S.WriteObjectID(LocatePointObjectID);
    S.StrWrite(Item.Name.str());
    uint8_t b[tLocateRec::RecordSize];
    tPXStream::ToLE<int32_t>(Item.Timecode, b);
    b[4] = Item.ncButton;
    S.WriteLen(b, sizeof b);
}

tLocateRec* tLocatesList::LocatePoint(int32_t Index) const { return Index >= 0 && Index < Count() ? Items(Index) : nullptr; }

int32_t tLocatesList::CreateLocatePoint(int32_t aTimecode, uint8_t aButtonID) {
    int index;
    // A time already in the list is reused, so no duplicate is made. Otherwise Search leaves the
    // index that keeps the order.
    if (!Search(aTimecode, index)) {
        auto r = std::make_unique<tLocateRec>();
        r->Timecode = aTimecode;
        Insert(index, std::move(r));
    }
    if (aButtonID != 0) AssignLocateToButton(index, aButtonID);
    return index;
}

void tLocatesList::AssignLocateToButton(int32_t Index, uint8_t aButtonID) {
    tLocateRec* point = LocatePoint(Index);
    if (!point || !AssignableID(aButtonID)) return;
    // A button belongs to one point at most, so any earlier holder gives it up first.
    for (tLocateRec* r : *this)
        if (r->ncButton == aButtonID) r->ncButton = 0;
    point->ncButton = aButtonID;
    TransportModule().LocateTime(aButtonID) = point->Timecode;
}

tLocatesList& LocatesList() { return Session().Part<tLocatesList>(); }

void ReplaceLocatesList(std::unique_ptr<tLocatesList> Fresh) {
    // A null list becomes an empty one.
    if (!Fresh) Fresh = std::make_unique<tLocatesList>();
    Session().Parts.Replace<tLocatesList>(std::move(Fresh)).reset();
}

void LoadLocatesSection(tPXStream& S) {
    S.CheckObjectID(LocatesObjectID, "LocatesList");
    ReplaceLocatesList(tLocatesList::Load(S));
}

void ApplyLocateButtonTimes() {
    for (const tLocateRec* r : LocatesList())
        if (AssignableID(r->ncButton)) TransportModule().LocateTime(r->ncButton) = r->Timecode;
}

void StoreLocatesSection(tPXStream& S) {
    S.WriteObjectID(LocatesObjectID);
    LocatesList().Store(S);
}

} // namespace zx
