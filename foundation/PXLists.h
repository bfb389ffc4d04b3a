#pragma once
// The object stream of session files and the persistent list classes built on it.
// Byte rules: 2-byte object IDs before nested objects, records and strings with a 2-byte
// length, lists as a 4-byte count followed by their items; all little-endian.
#include <algorithm>
#include <bit>
#include <compare>
#include <iterator>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/LongJob.h"
#include "platform/Memory.h"
#include "platform/ShortString.h"
#include "platform/Version.h"
#include "platform/nonbuf_filestream.h"

namespace zx {

// What the readers of a stream need to know of the data before it becomes the running
// session: the version and console type that wrote it, its kind and how it is read.
struct tLoadContext {
    // Software version of the writer; readers compare it with their upgrade thresholds. Data
    // the running program makes carries its own build.
    uint16_t FileVersion = ProgramVersion().Build;
    // Console type recorded in the file's header.
    uint8_t FileConsoleType = 0;
    // The file kind (1 console file, 2 session, 3 library, 4 mix file); 0 when unknown.
    uint8_t FileKind = 0;
    // True while a session is read back as the recovery of the running console.
    bool Recovering = false;
    // The console type and variant the loaded console runs as; type 0 keeps the running
    // console's.
    uint8_t ConsoleType = 0;
    uint8_t ConsoleVariant = 0;
};

class tPXStream : public TNonBufferedFileStreamViaMem {
public:
    using TNonBufferedFileStreamViaMem::TNonBufferedFileStreamViaMem;

    // Travels with the stream to every reader of the data.
    tLoadContext Context;

    // Reads one length-prefixed record: a shorter stored record arrives zero-filled at its
    // end, a longer one is cut and its surplus skipped.
    void ReadLen(void* buf, uint16_t abufsize);
    void WriteLen(const void* buf, uint16_t abufsize);
    // Strings: 2-byte length (0..255), then the characters. Longer texts are cut to 255.
    std::string StrRead();
    void StrWrite(const std::string& s);
    uint16_t ReadObjectID();
    void WriteObjectID(uint16_t ID);
    // Raises EInOutError naming the object, both IDs and the position on a mismatch.
    void CheckObjectID(uint16_t ObjectID, std::string_view Description);
    bool Finished();

    // Raw bytes; a short read raises the damaged-file error. Straight from memory inline: a
    // session is read in millions of small pieces.
    void ReadBytes(void* buf, size_t count) {
        if (count == 0 || ReadExact(buf, count)) return;
        ReadBytesElsewhere(buf, count);
    }
    void WriteBytes(const void* buf, size_t count);
    void Skip(size_t count);
    uint64_t Remaining();

    // Little-endian integers and floats of any width.
    template <class T> T ReadValue() {
        static_assert(std::is_arithmetic_v<T>);
        uint8_t b[sizeof(T)];
        ReadBytes(b, sizeof(T));
        return FromLE<T>(b);
    }
    template <class T> void WriteValue(T v) {
        static_assert(std::is_arithmetic_v<T>);
        uint8_t b[sizeof(T)];
        ToLE(v, b);
        WriteBytes(b, sizeof(T));
    }

    template <class T> static T FromLE(const uint8_t* b) {
        using U = std::conditional_t<sizeof(T) == 1, uint8_t,
                  std::conditional_t<sizeof(T) == 2, uint16_t,
                  std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>>;
        U u = 0;
        for (size_t i = 0; i < sizeof(T); ++i) u |= static_cast<U>(static_cast<U>(b[i]) << (8 * i));
        T v;
        std::memcpy(&v, &u, sizeof(T));
        return v;
    }
    template <class T> static void ToLE(T v, uint8_t* b) {
        using U = std::conditional_t<sizeof(T) == 1, uint8_t,
                  std::conditional_t<sizeof(T) == 2, uint16_t,
                  std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>>;
        U u;
        std::memcpy(&u, &v, sizeof(T));
        for (size_t i = 0; i < sizeof(T); ++i) b[i] = static_cast<uint8_t>(u >> (8 * i));
    }

private:
    // The bytes ReadBytes cannot take from memory: too few left, or a mapped file.
    void ReadBytesElsewhere(void* buf, size_t count);
};

// The list index error text; Error appends the list's class name.
inline constexpr const char* SListIndexError = "List index out of bounds (%d)";

// What every persistent list has, whatever its items.
class tPXListBase {
public:
    tPXListBase(int aCapacity, std::string_view aDescription);
    virtual ~tPXListBase() = default;
    tPXListBase(const tPXListBase&) = delete;
    tPXListBase& operator=(const tPXListBase&) = delete;

    // The list's name in its owners' messages (cut to 15 characters).
    tShortString<15> Description;
    // True when the list owns its items (set by the kind of list).
    bool AutoFree = true;

    virtual int Count() const = 0;
    virtual void Clear() = 0;
    // Writes the 4-byte count, then every item in list order. Owners that override it
    // write their own fields first and then call this.
    virtual void Store(tPXStream& S) const;
    // Reads the count and that many items, appended in stored order.
    void Load(tPXStream& S);
    // Raises EListError with Msg (Data formatted in) and " [ClassName]" appended.
    [[noreturn]] virtual void Error(const std::string& Msg, int Data) const;
    virtual std::string ClassName() const { return "tPXList"; }

    // Differs after every change of the items (added, removed, moved, replaced) and is never
    // the same for two lists, nor for a list and one freed before it at the same address: a
    // lookup kept beside the list is good while the stamp it was made at is the list's.
    uint64_t ChangeStamp() const { return FChangeStamp; }
    // For changes the list does not see: items replaced through FItems, or an item's key
    // (what lookups find it by) changed in place.
    void MarkChanged() { FChangeStamp = NextChangeStamp(); }

protected:
    // What Store writes: the count, then every item. Ahead(i) runs before item i is written:
    // a list whose items lie apart on the heap asks the memory ahead for the later ones.
    template <class F> void StoreItems(tPXStream& S, F Ahead) const {
        const int n = Count();
        S.WriteValue<int32_t>(n);
        for (int i = 0; i < n; ++i) {
            Ahead(i);
            StoreItemAt(S, i);
            // Lists are what a session's bytes are mostly made of: the windows stay drawn.
            KeepWindowsAlive();
        }
    }
    virtual void StoreItemAt(tPXStream& S, int index) const = 0;
    virtual void LoadAndAppendItem(tPXStream& S) = 0;
    virtual void SetCapacity(int aCapacity) = 0;

private:
    static uint64_t NextChangeStamp();
    uint64_t FChangeStamp = NextChangeStamp();
};

// The items of a list in 16 bytes, with room for one of them inside: a list that holds one
// item takes nothing from the heap, a larger one a block of the size it was reserved or grew
// to. For the lists a show holds by the hundred thousand (a channel snapshot's module
// snapshots), where a vector's 24 bytes and its own heap block for a single item add up.
// What a list needs of a vector, with pointer iterators; a move leaves the source empty. Its
// blocks come from the pool inside a fill scope (AllocatePooled).
template <class H>
class tCompactItems {
    static_assert(sizeof(H) <= sizeof(void*) && alignof(H) <= alignof(void*), "one item must fit the room of a pointer");

public:
    using value_type = H;
    using iterator = H*;
    using const_iterator = const H*;

    tCompactItems() noexcept {}
    tCompactItems(tCompactItems&& Other) noexcept { TakeFrom(Other); }
    tCompactItems& operator=(tCompactItems&& Other) noexcept {
        if (this != &Other) {
            clear();
            Release();
            TakeFrom(Other);
        }
        return *this;
    }
    tCompactItems(const tCompactItems&) = delete;
    tCompactItems& operator=(const tCompactItems&) = delete;
    ~tCompactItems() {
        clear();
        Release();
    }

    size_t size() const noexcept { return FSize; }
    bool empty() const noexcept { return FSize == 0; }
    // 1 while the items are inside.
    size_t capacity() const noexcept { return FCap == 0 ? 1 : FCap; }
    H* data() noexcept { return FCap == 0 ? std::launder(reinterpret_cast<H*>(FRoom)) : FMany; }
    const H* data() const noexcept { return FCap == 0 ? std::launder(reinterpret_cast<const H*>(FRoom)) : FMany; }
    H* begin() noexcept { return data(); }
    H* end() noexcept { return data() + FSize; }
    const H* begin() const noexcept { return data(); }
    const H* end() const noexcept { return data() + FSize; }
    H& operator[](size_t i) noexcept { return data()[i]; }
    const H& operator[](size_t i) const noexcept { return data()[i]; }
    H& back() noexcept { return data()[FSize - 1]; }

    void reserve(size_t n) {
        if (n > capacity()) Grow(n);
    }
    template <class... A> H& emplace_back(A&&... Args) {
        if (FSize == capacity()) Grow(2 * capacity());
        H* p = ::new (static_cast<void*>(data() + FSize)) H(std::forward<A>(Args)...);
        ++FSize;
        return *p;
    }
    void push_back(H&& Item) { emplace_back(std::move(Item)); }
    void push_back(const H& Item) { emplace_back(Item); }
    void pop_back() noexcept {
        --FSize;
        data()[FSize].~H();
    }
    H* insert(const H* Pos, H&& Item) {
        const size_t i = static_cast<size_t>(Pos - begin());
        emplace_back(std::move(Item));
        std::rotate(begin() + i, end() - 1, end());
        return begin() + i;
    }
    H* erase(const H* Pos) { return erase(Pos, Pos + 1); }
    H* erase(const H* First, const H* Last) {
        H* first = begin() + (First - begin());
        H* last = begin() + (Last - begin());
        H* kept = std::move(last, end(), first);
        for (H* p = kept; p != end(); ++p) p->~H();
        FSize -= static_cast<uint32_t>(last - first);
        return first;
    }
    // Destroys the items in order; the heap block stays for the next ones.
    void clear() noexcept {
        H* p = data();
        for (uint32_t i = 0; i < FSize; ++i) p[i].~H();
        FSize = 0;
    }

private:
    void Grow(size_t n) {
        if (n > std::numeric_limits<uint32_t>::max()) throw std::length_error("list too long");
        H* block = static_cast<H*>(AllocatePooled(n * sizeof(H)));
        H* from = data();
        for (uint32_t i = 0; i < FSize; ++i) {
            ::new (static_cast<void*>(block + i)) H(std::move(from[i]));
            from[i].~H();
        }
        Release();
        FMany = block;
        FCap = static_cast<uint32_t>(n);
    }
    // The heap block goes; its items must be gone already.
    void Release() noexcept {
        if (FCap != 0) FreePooled(FMany, std::size_t(FCap) * sizeof(H));
        FCap = 0;
    }
    void TakeFrom(tCompactItems& Other) noexcept {
        FSize = Other.FSize;
        FCap = Other.FCap;
        if (FCap != 0) {
            FMany = Other.FMany;
        } else if (FSize == 1) {
            ::new (static_cast<void*>(FRoom)) H(std::move(Other[0]));
            Other[0].~H();
        }
        Other.FSize = 0;
        Other.FCap = 0;
    }

    union {
        H* FMany;                               // FCap != 0
        alignas(H) std::byte FRoom[sizeof(H)];  // FCap == 0: room for one item
    };
    uint32_t FSize = 0;
    uint32_t FCap = 0;
};

// A persistent list of items of type T. Holder is std::unique_ptr<T> for a list that owns
// its items, or T* for a list that only refers to items owned elsewhere. Kept is what keeps
// the holders (a vector, or tCompactItems for lists a show holds in great numbers).
template <class T, class Holder = std::unique_ptr<T>, class Kept = std::vector<Holder>>
class tPXList : public tPXListBase {
public:
    static constexpr bool Owning = !std::is_pointer_v<Holder>;

    explicit tPXList(int aCapacity = 0, std::string_view aDescription = "")
        : tPXListBase(aCapacity, aDescription) {
        AutoFree = Owning;
        FItems.reserve(static_cast<size_t>(std::max(aCapacity, 0)));
    }
    ~tPXList() override { FItems.clear(); }

    int Count() const override { return static_cast<int>(FItems.size()); }
    T* Items(int index) const {
        if (index < 0 || index >= Count()) Error(SListIndexError, index);
        return Get(FItems[static_cast<size_t>(index)]);
    }
    T* operator[](int index) const { return Items(index); }
    T* First() const { return Items(0); }
    T* Last() const { return Items(Count() - 1); }

    // Appends; returns the index.
    int Add(Holder item) {
        FItems.push_back(std::move(item));
        MarkChanged();
        return Count() - 1;
    }
    void Insert(int index, Holder item) {
        if (index < 0 || index > Count()) Error(SListIndexError, index);
        FItems.insert(FItems.begin() + index, std::move(item));
        MarkChanged();
    }
    int IndexOf(const T* item) const {
        for (size_t i = 0; i < FItems.size(); ++i)
            if (Get(FItems[i]) == item) return static_cast<int>(i);
        return -1;
    }
    // Takes the item out of the list without freeing it.
    Holder Extract(const T* item) {
        int i = IndexOf(item);
        if (i < 0) return Holder();
        Holder h = std::move(FItems[static_cast<size_t>(i)]);
        FItems.erase(FItems.begin() + i);
        MarkChanged();
        return h;
    }
    void Move(int curIndex, int newIndex) {
        if (curIndex < 0 || curIndex >= Count()) Error(SListIndexError, curIndex);
        if (newIndex < 0 || newIndex >= Count()) Error(SListIndexError, newIndex);
        Holder h = std::move(FItems[static_cast<size_t>(curIndex)]);
        FItems.erase(FItems.begin() + curIndex);
        FItems.insert(FItems.begin() + newIndex, std::move(h));
        MarkChanged();
    }
    void Delete(int index) { FreeItem(Items(index)); }
    // Removes, in one pass, every item Pred holds for (freeing those the list owns); the
    // others keep their order. FreeItem overrides are not called.
    template <class Pred> void RemoveIf(Pred Remove) {
        FItems.erase(std::remove_if(FItems.begin(), FItems.end(), [&](const Holder& h) { return Remove(Get(h)); }),
                     FItems.end());
        MarkChanged();
    }

    // Removes the first occurrence of the item and frees it when the list owns it.
    // An override must also remove the item (Clear relies on it).
    virtual void FreeItem(T* Item) {
        int i = IndexOf(Item);
        if (i >= 0) {
            FItems.erase(FItems.begin() + i);   // an owning holder frees it here
            MarkChanged();
        }
    }
    void Clear() override {
        while (Count() > 0) {
            int before = Count();
            FreeItem(Items(0));
            if (Count() == before) FItems.erase(FItems.begin());   // never loop on a faulty override
        }
        FItems.clear();
        MarkChanged();
    }
    // Appends every item pointer, in order, to a list that refers to them.
    void CopyTo(tPXList<T, T*>& aList) const {
        for (const auto& h : FItems) aList.Add(Get(h));
    }
    template <class H2> bool SameAs(const tPXList<T, H2>* aList) const { return SameAs<H2, std::vector<H2>>(aList); }
    template <class H2, class K2> bool SameAs(const tPXList<T, H2, K2>* aList) const {
        if (!aList || aList->Count() != Count()) return false;
        for (int i = 0; i < Count(); ++i)
            if (aList->Items(i) != Items(i)) return false;
        return true;
    }

    // Iteration over the items as T*.
    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = T*;
        using difference_type = std::ptrdiff_t;
        using pointer = T* const*;
        using reference = T*;
        explicit const_iterator(typename Kept::const_iterator it) : FIt(it) {}
        const_iterator() = default;
        T* operator*() const { return Get(*FIt); }
        T* operator[](difference_type n) const { return Get(FIt[n]); }
        const_iterator& operator++() { ++FIt; return *this; }
        const_iterator operator++(int) { auto t = *this; ++FIt; return t; }
        const_iterator& operator--() { --FIt; return *this; }
        const_iterator operator--(int) { auto t = *this; --FIt; return t; }
        const_iterator& operator+=(difference_type n) { FIt += n; return *this; }
        const_iterator& operator-=(difference_type n) { FIt -= n; return *this; }
        friend const_iterator operator+(const_iterator a, difference_type n) { return a += n; }
        friend const_iterator operator+(difference_type n, const_iterator a) { return a += n; }
        friend const_iterator operator-(const_iterator a, difference_type n) { return a -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b) { return a.FIt - b.FIt; }
        friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.FIt <=> b.FIt; }
        bool operator==(const const_iterator& o) const { return FIt == o.FIt; }

    private:
        typename Kept::const_iterator FIt;
    };
    const_iterator begin() const { return const_iterator(FItems.begin()); }
    const_iterator end() const { return const_iterator(FItems.end()); }

    std::string ClassName() const override { return "tPXList"; }

    // Reads one item (not yet in the list); the base raises the abstract-method error.
    virtual Holder LoadItem(tPXStream& S) {
        (void)S;
        throw EAbstractError("Abstract Error");
    }
    virtual void StoreItem(tPXStream& S, const T& Item) const {
        (void)S;
        (void)Item;
        throw EAbstractError("Abstract Error");
    }

protected:
    static T* Get(const Holder& h) {
        if constexpr (Owning) return h.get();
        else return h;
    }
    void StoreItemAt(tPXStream& S, int index) const override { StoreItem(S, *Items(index)); }
    void LoadAndAppendItem(tPXStream& S) override {
        FItems.push_back(LoadItem(S));
        MarkChanged();
    }
    void SetCapacity(int aCapacity) override { FItems.reserve(static_cast<size_t>(std::max(aCapacity, 0))); }

    Kept FItems;
};

// A list kept in key order by binary search; equal keys are allowed, a new item goes
// ahead of the items with an equal key.
template <class T, class K, class Holder = std::unique_ptr<T>>
class tSortedList : public tPXList<T, Holder> {
public:
    using TCompare = int (*)(const K&, const K&);

    tSortedList(int aCapacity, const std::string& aDescription, TCompare aCompare)
        : tPXList<T, Holder>(aCapacity, aDescription), Compare(aCompare) {}

    TCompare Compare;

    virtual K KeyOf(const T& anItem) const = 0;

    // anIndex receives the index of the first item whose key is not less than aKey.
    bool Search(const K& aKey, int& anIndex) const {
        int lo = 0, hi = this->Count() - 1;
        bool found = false;
        while (lo <= hi) {
            int mid = (lo + hi) / 2;
            int c = Compare(KeyOf(*this->Items(mid)), aKey);
            if (c < 0) {
                lo = mid + 1;
            } else {
                hi = mid - 1;
                if (c == 0) found = true;
            }
        }
        anIndex = lo;
        return found;
    }
    // Inserts in key order; returns the index.
    int Add(Holder item) {
        int index;
        Search(KeyOf(*this->Get(item)), index);
        this->Insert(index, std::move(item));
        return index;
    }
    std::string ClassName() const override { return "tSortedList"; }
};

// Compares two unsigned 16-bit keys: -1, 0 or 1.
int CompareWordKeys(const uint16_t& a, const uint16_t& b);

// A raw record of a data list: its first word is its total Size (4 or more), the second
// its Key; the rest belongs to the owner.
class tDataItem {
public:
    explicit tDataItem(uint16_t size) : FBlock(std::max<uint16_t>(size, 4), 0) {
        tPXStream::ToLE<uint16_t>(static_cast<uint16_t>(FBlock.size()), FBlock.data());
    }
    uint16_t Size() const { return static_cast<uint16_t>(FBlock.size()); }
    uint16_t Key() const { return tPXStream::FromLE<uint16_t>(FBlock.data() + 2); }
    void SetKey(uint16_t key) { tPXStream::ToLE<uint16_t>(key, FBlock.data() + 2); }
    uint8_t* Data() { return FBlock.data() + 4; }
    const uint8_t* Data() const { return FBlock.data() + 4; }
    uint8_t* Block() { return FBlock.data(); }
    const uint8_t* Block() const { return FBlock.data(); }

private:
    std::vector<uint8_t> FBlock;
};

class tDataList : public tSortedList<tDataItem, uint16_t> {
public:
    tDataList(int aCapacity, const std::string& aDescription);
    // A list read from the stream.
    explicit tDataList(tPXStream& S);

    uint16_t KeyOf(const tDataItem& anItem) const override { return anItem.Key(); }
    // A zero-filled block of Size bytes (at least 4) inserted in key order.
    virtual tDataItem* CreateItem(uint16_t Size, uint16_t Key);
    // The first item with the key, or null.
    tDataItem* FindItem(uint16_t Key) const;
    std::unique_ptr<tDataItem> LoadItem(tPXStream& S) override;
    void StoreItem(tPXStream& S, const tDataItem& Item) const override;
    std::string ClassName() const override { return "tDataList"; }
};

// 32-bit integers kept in the list itself; nothing to free.
class tIntegerList : public tPXListBase {
public:
    explicit tIntegerList(int aCapacity = 0, const std::string& aDescription = "");
    explicit tIntegerList(tPXStream& S);

    int Count() const override { return static_cast<int>(FItems.size()); }
    void Clear() override { FItems.clear(); }
    int32_t Items(int index) const;
    void SetItem(int index, int32_t value);
    int Add(int32_t value);
    void Delete(int index);
    int IndexOf(int32_t value) const;
    std::string ClassName() const override { return "tIntegerList"; }

protected:
    void StoreItemAt(tPXStream& S, int index) const override;
    void LoadAndAppendItem(tPXStream& S) override;
    void SetCapacity(int aCapacity) override { FItems.reserve(static_cast<size_t>(std::max(aCapacity, 0))); }

private:
    std::vector<int32_t> FItems;
};

// File copies used by the session files and presets; false when the copy failed (the
// destination is then untouched).
bool CopyFileViaStreams(const std::string& Source, const std::string& Destination);
bool CopyFileOverwrite(const std::string& Source, const std::string& Destination);

} // namespace zx
