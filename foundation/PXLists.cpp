/*
 * Reads and writes the program's binary data, checking stored lengths against the bytes left so
 * that damage raises an error with its position instead of yielding garbage. The lists build on
 * this: a stored list is a 32-bit count followed by its items, and Load leaves the form of an item
 * to the virtual LoadAndAppendItem. The data list and integer list supply their own item formats,
 * which must read back exactly what they write.
 */
#include "foundation/PXLists.h"

#include <atomic>

#include "platform/Files.h"
#include "platform/LongJob.h"

namespace zx {

// --- tPXStream

void tPXStream::ReadBytesElsewhere(void* buf, size_t count) {
    // Too few bytes left (or a mapped file): the damage is found and reported here.
    int64_t pos = Position();
    // Tested before the count is narrowed to 32 bits and before anything is consumed; the error
    // names the position where the block began.
    if (count > Remaining()) RaiseUnexpectedEnd(static_cast<uint64_t>(pos));
    if (Read(buf, static_cast<int32_t>(count)) != static_cast<int32_t>(count))
        RaiseUnexpectedEnd(static_cast<uint64_t>(pos));
}

void tPXStream::WriteBytes(const void* buf, size_t count) {
    if (count == 0) return;
    WriteBuffer(buf, static_cast<int32_t>(count));
}

void tPXStream::Skip(size_t count) {
    // Tested before the seek, so a damaged length cannot carry the position past the end.
    if (count > Remaining()) RaiseUnexpectedEnd(static_cast<uint64_t>(Position()));
    Seek(static_cast<int64_t>(count), TSeekOrigin::soCurrent);
}

uint64_t tPXStream::Remaining() {
    int64_t pos = Position(), size = Size();
    // A position beyond the end gives 0; the bare difference would be negative and turn into a
    // huge unsigned count.
    return pos < size ? static_cast<uint64_t>(size - pos) : 0;
}

// Fits a stored record of another length into the buffer. With a 20-byte buffer, a 12-byte record
// leaves bytes 12 to 19 zero, while a 30-byte record gives its first 20 bytes and the other 10 are
// skipped, so the stream ends up behind the record either way.
void tPXStream::ReadLen(void* buf, uint16_t abufsize) {
    uint16_t L = ReadValue<uint16_t>();
    if (L < abufsize) std::memset(buf, 0, abufsize);
    // The whole stored record must be there before anything of it is taken. A record that
    // fits the buffer is read in one piece, which checks that itself (raising at the same
    // position).
    if (L <= abufsize) {
        ReadBytes(buf, L);
        return;
    }
    if (L > Remaining()) RaiseUnexpectedEnd(static_cast<uint64_t>(Position()));
    ReadBytes(buf, std::min(L, abufsize));
    if (L > abufsize) Skip(L - abufsize);
}

void tPXStream::WriteLen(const void* buf, uint16_t abufsize) {
    WriteValue<uint16_t>(abufsize);
    WriteBytes(buf, abufsize);
}

std::string tPXStream::StrRead() {
    int64_t at = Position();
    uint16_t L = ReadValue<uint16_t>();
    // StrWrite stores at most 255 bytes, so a greater length is damage, reported at the length
    // word itself.
    if (L > 255) RaiseUnexpectedEnd(static_cast<uint64_t>(at));
    std::string s(L, '\0');
    ReadBytes(s.data(), L);
    return s;
}

void tPXStream::StrWrite(const std::string& s) {
    // Longer text is cut without an error: of 300 bytes the first 255 are stored.
    uint16_t L = static_cast<uint16_t>(std::min<size_t>(s.size(), 255));
    WriteValue<uint16_t>(L);
    WriteBytes(s.data(), L);
}

uint16_t tPXStream::ReadObjectID() { return ReadValue<uint16_t>(); }

void tPXStream::WriteObjectID(uint16_t ID) { WriteValue<uint16_t>(ID); }

// Consumes the ID even when it is wrong, so the position in the message is two bytes past where
// the ID began. The error code is the expected ID plus 1000, such as 1232 for 232.
void tPXStream::CheckObjectID(uint16_t ObjectID, std::string_view Description) {
    uint16_t id = ReadObjectID();
    if (id != ObjectID)
        throw EInOutError("Invalid " + std::string(Description) + " object: " + std::to_string(id) + " read instead of " +
                              std::to_string(ObjectID) + " at position " +
                              FormatText("%.8X", static_cast<unsigned>(Position() & 0xFFFFFFFF)),
                          ObjectID + 1000);
}

bool tPXStream::Finished() { return Position() == Size(); }

// --- tPXListBase

uint64_t tPXListBase::NextChangeStamp() {
    // Each thread takes its stamps in blocks: a console of millions of controllers stamps a
    // list per item added, and one shared counter per stamp showed in the load's profile.
    constexpr uint64_t Block = 4096;
    // Starting at 1 leaves 0 free as a value no list is stamped with.
    static std::atomic<uint64_t> nextBlock{1};
    thread_local uint64_t next = 0, end = 0;
    if (next == end) {
        // The first block is 1..4096, the next 4097..8192. Relaxed order is enough because the
        // stamps need to be distinct; across threads a larger stamp does not mean a later change.
        next = nextBlock.fetch_add(Block, std::memory_order_relaxed);
        end = next + Block;
    }
    return next++;
}

tPXListBase::tPXListBase(int aCapacity, std::string_view aDescription) : Description(aDescription) {
    (void)aCapacity;
}

void tPXListBase::Store(tPXStream& S) const {
    StoreItems(S, [](int) {});
}

// Appends to what the list already holds.
void tPXListBase::Load(tPXStream& S) {
    int64_t at = S.Position();
    int32_t n = S.ReadValue<int32_t>();
    // Every item takes at least one byte: a count beyond the data is damage, not a size.
    if (n < 0 || static_cast<uint64_t>(n) > S.Remaining()) RaiseUnexpectedEnd(static_cast<uint64_t>(at));
    // Comes after the check, so a damaged count cannot ask for a huge allocation.
    SetCapacity(n);
    for (int32_t i = 0; i < n; ++i) {
        LoadAndAppendItem(S);
        KeepWindowsAlive();
    }
}

// Msg is a format with a place for Data, and the class name is added before formatting, so neither
// may hold a stray percent sign. It throws, and callers rely on not getting control back.
void tPXListBase::Error(const std::string& Msg, int Data) const {
    std::string text = Msg + " [" + ClassName() + "]";
    throw EListError(FormatText(text.c_str(), Data));
}

// --- tDataList

int CompareWordKeys(const uint16_t& a, const uint16_t& b) { return a < b ? -1 : (a > b ? 1 : 0); }

tDataList::tDataList(int aCapacity, const std::string& aDescription)
    : tSortedList<tDataItem, uint16_t>(aCapacity, aDescription, CompareWordKeys) {}

tDataList::tDataList(tPXStream& S) : tSortedList<tDataItem, uint16_t>(0, "", CompareWordKeys) {
    Load(S);
    Compare = CompareWordKeys;
}

tDataItem* tDataList::CreateItem(uint16_t Size, uint16_t Key) {
    if (Size < 4) Error("Invalid data item size (%d)", Size);
    auto item = std::make_unique<tDataItem>(Size);
    // The list is sorted by key, so the key is set before Add places the item.
    item->SetKey(Key);
    tDataItem* p = item.get();
    Add(std::move(item));
    return p;
}

tDataItem* tDataList::FindItem(uint16_t Key) const {
    int index;
    return Search(Key, index) ? Items(index) : nullptr;
}

std::unique_ptr<tDataItem> tDataList::LoadItem(tPXStream& S) {
    int64_t at = S.Position();
    uint16_t size = S.ReadValue<uint16_t>();
    if (size < 4) RaiseUnexpectedEnd(static_cast<uint64_t>(at));
    auto item = std::make_unique<tDataItem>(size);
    // The size counts its own two bytes, which are already read: for size 10, 8 more bytes go in
    // from offset 2.
    S.ReadBytes(item->Block() + 2, size - 2u);
    return item;
}

void tDataList::StoreItem(tPXStream& S, const tDataItem& Item) const { S.WriteBytes(Item.Block(), Item.Size()); }

// --- tIntegerList

tIntegerList::tIntegerList(int aCapacity, const std::string& aDescription) : tPXListBase(aCapacity, aDescription) {
    AutoFree = false;
}

tIntegerList::tIntegerList(tPXStream& S) : tPXListBase(0, "") {
    // During construction the virtual calls in Load reach this class's LoadAndAppendItem; an
    // override in a derived class would not be used.
    Load(S);
    AutoFree = false;
}

int32_t tIntegerList::Items(int index) const {
    // Error throws, so the access below sees an index from 0 to Count() - 1.
    if (index < 0 || index >= Count()) Error(SListIndexError, index);
    return FItems[static_cast<size_t>(index)];
}

void tIntegerList::SetItem(int index, int32_t value) {
    if (index < 0 || index >= Count()) Error(SListIndexError, index);
    FItems[static_cast<size_t>(index)] = value;
}

int tIntegerList::Add(int32_t value) {
    FItems.push_back(value);
    return Count() - 1;
}

void tIntegerList::Delete(int index) {
    if (index < 0 || index >= Count()) Error(SListIndexError, index);
    FItems.erase(FItems.begin() + index);
}

// Searches from the front, so of equal values the first index is returned; -1 when there is none.
int tIntegerList::IndexOf(int32_t value) const {
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i] == value) return static_cast<int>(i);
    return -1;
}

void tIntegerList::StoreItemAt(tPXStream& S, int index) const { S.WriteValue<int32_t>(Items(index)); }

// Reads the same four bytes per entry that StoreItemAt writes.
void tIntegerList::LoadAndAppendItem(tPXStream& S) { FItems.push_back(S.ReadValue<int32_t>()); }

// --- file copies

bool CopyFileViaStreams(const std::string& Source, const std::string& Destination) {
    return CopyFileUnbuffered(Source, Destination, false);
}

bool CopyFileOverwrite(const std::string& Source, const std::string& Destination) {
    return CopyFileOS(Source, Destination);
}

} // namespace zx
