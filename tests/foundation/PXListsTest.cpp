/*
 * Pins down the byte format of streams and lists and the ownership rules of the list containers. A
 * stream writes numbers low byte first and puts a 16-bit length before strings and records. A list
 * writes a 32-bit count and then passes its items to StoreItem, and Load reads the count and calls
 * LoadItem; small list types defined here supply those two methods. Expected bytes are written out
 * literally, so a matching change to writer and reader still fails.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/PXLists.h"
#include "platform/Files.h"
#include "tests/TestHex.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_PXListsTest {

namespace {

using namespace zx;

tPXStream Reader(const std::string& hex) { return tPXStream(Hex(hex)); }

// A small object list whose items carry an ID and a name, as session lists do.
struct tNamed {
    int32_t Value;
    std::string Name;
};

class tNamedList : public tPXList<tNamed> {
public:
    using tPXList::tPXList;
    // Reads the fields in the order StoreItem writes them. A wrong ID raises before the item is
    // made, and the unique_ptr frees the item if a later read raises.
    std::unique_ptr<tNamed> LoadItem(tPXStream& S) override {
        S.CheckObjectID(220, "Locate");
        auto n = std::make_unique<tNamed>();
        n->Value = S.ReadValue<int32_t>();
        n->Name = S.StrRead();
        return n;
    }
    void StoreItem(tPXStream& S, const tNamed& item) const override {
        S.WriteObjectID(220);
        S.WriteValue<int32_t>(item.Value);
        S.StrWrite(item.Name);
    }
    std::string ClassName() const override { return "tNamedList"; }
};

struct tKeyed {
    uint16_t Key;
    int Tag;
};
// Sorted by the 16-bit Key. Tag takes no part in the order, so it can tell items with equal keys
// apart.
class tKeyedList : public tSortedList<tKeyed, uint16_t> {
public:
    tKeyedList() : tSortedList(0, "keyed", CompareWordKeys) {}
    uint16_t KeyOf(const tKeyed& k) const override { return k.Key; }
};

// In order: ID 203 as cb 00, the empty string as a zero length, the text behind its length 5, the
// record behind its length 3, and -2 as a four-byte two's complement number.
TEST(PXStream, PrimitivesWriteTheseBytes) {
    tPXStream S;
    S.WriteObjectID(203);
    S.StrWrite("");
    S.StrWrite("Mic 1");
    uint8_t rec[3] = {0xAA, 0xBB, 0xCC};
    S.WriteLen(rec, 3);
    S.WriteValue<int32_t>(-2);
    EXPECT_EQ(ToHex(S.Bytes()), "cb 00 00 00 05 00 4d 69 63 20 31 03 00 aa bb cc fe ff ff ff");
}

TEST(PXStream, StrWriteCutsAt255AndStrReadRefusesLongerLengths) {
    tPXStream S;
    S.StrWrite(std::string(300, 'x'));
    auto b = S.Bytes();
    ASSERT_EQ(b.size(), 257u);
    EXPECT_EQ(b[0], 0xFF);
    EXPECT_EQ(b[1], 0x00);
    // The length 256 is one above the limit. It is refused as a length, so the error names
    // position 0, where the string starts, and not 2, where its text would.
    auto R = Reader("00 01 41");   // length 256
    try {
        R.StrRead();
        FAIL();
    } catch (const EInOutError& e) {
        EXPECT_STREQ(e.what(), "Damaged file: unexpected end of data at position 00000000");
    }
}

// The stored length may differ from the buffer size, and the position still ends after the stored
// record, as 2 + 7 = 9 in the last case. The byte ee stands for the data that follows and must
// stay unread.
TEST(PXStream, ReadLenShorterEqualAndLongerRecords) {
    struct Case {
        const char* Stored;
        uint16_t BufSize;
        const char* Expected;
        int64_t EndPos;
    } cases[] = {
        {"04 00 01 02 03 04 ee", 4, "01 02 03 04", 6},           // equal
        {"02 00 01 02 ee", 4, "01 02 00 00", 4},                 // older, shorter record: zero tail
        {"00 00 ee", 4, "00 00 00 00", 2},                       // empty record
        {"07 00 01 02 03 04 05 06 07 ee", 4, "01 02 03 04", 9},  // newer, longer: surplus skipped
    };
    for (const auto& c : cases) {
        auto S = Reader(c.Stored);
        // The 0x5A filling shows whether the tail is really zeroed and not just left alone.
        std::vector<uint8_t> buf(c.BufSize, 0x5A);
        S.ReadLen(buf.data(), c.BufSize);
        EXPECT_EQ(ToHex(buf), c.Expected) << c.Stored;
        EXPECT_EQ(S.Position(), c.EndPos) << c.Stored;
    }
}

// If the length is whole but the data behind it is short, the error names the start of that data,
// position 2. If the length or a fixed-size value is itself cut, it names the start of that field,
// 0.
TEST(PXStream, TruncatedDataRaisesAtTheRightPosition) {
    struct Case {
        const char* Bytes;
        int Op;   // 0 ReadLen(4), 1 StrRead, 2 ReadObjectID, 3 ReadValue<int32>
        const char* Message;
    } cases[] = {
        {"06 00 01 02 03", 0, "Damaged file: unexpected end of data at position 00000002"},
        {"04 00 01 02 03", 0, "Damaged file: unexpected end of data at position 00000002"},   // fits the buffer
        {"03 00 01 02", 0, "Damaged file: unexpected end of data at position 00000002"},      // shorter one
        {"01", 0, "Damaged file: unexpected end of data at position 00000000"},
        {"05 00 41 42", 1, "Damaged file: unexpected end of data at position 00000002"},
        {"cb", 2, "Damaged file: unexpected end of data at position 00000000"},
        {"01 02 03", 3, "Damaged file: unexpected end of data at position 00000000"},
    };
    for (const auto& c : cases) {
        auto S = Reader(c.Bytes);
        uint8_t buf[4];
        try {
            switch (c.Op) {
                case 0: S.ReadLen(buf, 4); break;
                case 1: S.StrRead(); break;
                case 2: S.ReadObjectID(); break;
                default: S.ReadValue<int32_t>(); break;
            }
            ADD_FAILURE() << c.Bytes;
        } catch (const EInOutError& e) {
            EXPECT_STREQ(e.what(), c.Message) << c.Bytes;
        }
    }
}

TEST(PXStream, CheckObjectIDNamesBothIDsAndThePosition) {
    std::vector<uint8_t> data(0x1A0, 0);
    data.push_back(205);
    data.push_back(0);
    tPXStream S(data);
    S.SetPosition(0x1A0);
    try {
        S.CheckObjectID(203, "Channel");
        FAIL();
    } catch (const EInOutError& e) {
        // The position is the one after the ID: 0x1A0 plus the two bytes read.
        EXPECT_STREQ(e.what(), "Invalid Channel object: 205 read instead of 203 at position 000001A2");
        EXPECT_EQ(e.HelpContext, 1203);
    }
    auto R = Reader("cb 00");
    R.CheckObjectID(203, "Channel");
    EXPECT_EQ(R.Position(), 2);
    EXPECT_TRUE(R.Finished());
}

// The description is cut to 15 characters and is not stored. The second item shows the edge
// values: -1 as ff ff ff ff and an empty name as a zero length.
TEST(PXList, StoresCountThenItemsAndLoadsBack) {
    tNamedList list(4, "Locates list with a long name");
    EXPECT_EQ(list.Description.str(), "Locates list wi");
    list.Add(std::make_unique<tNamed>(tNamed{1, "A"}));
    list.Add(std::make_unique<tNamed>(tNamed{-1, ""}));
    tPXStream S;
    list.Store(S);
    EXPECT_EQ(ToHex(S.Bytes()), "02 00 00 00 dc 00 01 00 00 00 01 00 41 dc 00 ff ff ff ff 00 00");

    tPXStream R(S.Bytes());
    tNamedList back(0, "Locates");
    back.Load(R);
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(back[0]->Name, "A");
    EXPECT_EQ(back[1]->Value, -1);
    EXPECT_TRUE(back.AutoFree);
    EXPECT_TRUE(R.Finished());
}

TEST(PXList, EmptyListIsFourZeroBytes) {
    tNamedList list;
    tPXStream S;
    list.Store(S);
    EXPECT_EQ(ToHex(S.Bytes()), "00 00 00 00");
    tPXStream R(S.Bytes());
    tNamedList back;
    back.Load(R);
    EXPECT_EQ(back.Count(), 0);
}

TEST(PXList, DamagedCountsAndItemsRaise) {
    // A count far beyond the data must not reserve memory for it or read on.
    auto S = Reader("ff ff ff 7f dc 00");
    tNamedList a;
    EXPECT_THROW(a.Load(S), EInOutError);
    auto N = Reader("ff ff ff ff");
    EXPECT_THROW(a.Load(N), EInOutError);
    // A wrong item ID inside a list.
    auto W = Reader("01 00 00 00 dd 00 01 00 00 00 00 00");
    tNamedList b;
    EXPECT_THROW(b.Load(W), EInOutError);
}

TEST(PXList, IndexErrorsNameTheClass) {
    tNamedList list;
    try {
        list.Items(3);
        FAIL();
    } catch (const EListError& e) {
        EXPECT_STREQ(e.what(), "List index out of bounds (3) [tNamedList]");
    }
}

// The base list can be created and filled, but its item methods raise. One item is needed to reach
// them, since an empty list stores just its count.
TEST(PXList, BaseItemReadersAreAbstract) {
    tPXList<tNamed> plain;
    plain.Add(std::make_unique<tNamed>());
    tPXStream S;
    EXPECT_THROW(plain.Store(S), EAbstractError);
    auto R = Reader("01 00 00 00 00");
    tPXList<tNamed> other;
    EXPECT_THROW(other.Load(R), EAbstractError);
}

TEST(PXList, CopyToSameAsAndReferenceLists) {
    tNamedList owner;
    owner.Add(std::make_unique<tNamed>(tNamed{1, "a"}));
    owner.Add(std::make_unique<tNamed>(tNamed{2, "b"}));
    // Holds plain pointers, so AutoFree starts as false and CopyTo shares the items without
    // passing on ownership. The pointers must not be used after the owner has freed the items.
    tPXList<tNamed, tNamed*> refs;
    EXPECT_FALSE(refs.AutoFree);
    owner.CopyTo(refs);
    EXPECT_TRUE(owner.SameAs(&refs));
    EXPECT_TRUE(owner.SameAs(&owner));
    EXPECT_FALSE(owner.SameAs<std::unique_ptr<tNamed>>(nullptr));
    refs.Clear();   // forgets, frees nothing
    EXPECT_EQ(owner[1]->Name, "b");
    // Frees the item and closes the gap, so the second item becomes index 0.
    owner.FreeItem(owner[0]);
    EXPECT_EQ(owner.Count(), 1);
    EXPECT_EQ(owner[0]->Value, 2);
}

// An item that notes in a shared log when it goes, so that a test sees what was freed, once.
struct tLogged {
    int32_t Value;
    std::vector<int32_t>* Freed;
    // Moving a holder does not run this, so a value enters the log when its item is really
    // destroyed.
    ~tLogged() { Freed->push_back(Value); }
};
using tLoggedHolder = std::unique_ptr<tLogged>;

class tCompactList : public tPXList<tLogged, tLoggedHolder, tCompactItems<tLoggedHolder>> {
public:
    explicit tCompactList(std::vector<int32_t>& Freed) : FFreed(Freed) {}
    tLoggedHolder LoadItem(tPXStream& S) override { return Make(S.ReadValue<int32_t>()); }
    void StoreItem(tPXStream& S, const tLogged& Item) const override { S.WriteValue<int32_t>(Item.Value); }
    tLoggedHolder Make(int32_t Value) const { return tLoggedHolder(new tLogged{Value, &FFreed}); }

private:
    // The items' destructors write to this log, so it has to outlive the list.
    std::vector<int32_t>& FFreed;
};

std::vector<int32_t> ValuesOf(const tCompactList& L) {
    std::vector<int32_t> v;
    for (const tLogged* i : L) v.push_back(i->Value);
    return v;
}

TEST(CompactItems, ListsGrowPastTheRoomForOneAndFreeEachItemOnce) {
    std::vector<int32_t> freed;
    {
        tCompactList L(freed);
        L.Add(L.Make(1));                      // in the room
        EXPECT_EQ(L.Count(), 1);
        L.Add(L.Make(2));                      // out into a block
        L.Add(L.Make(3));                      // the block grows
        L.Insert(0, L.Make(0));
        L.Insert(2, L.Make(9));
        EXPECT_EQ(ValuesOf(L), (std::vector<int32_t>{0, 1, 9, 2, 3}));
        L.Move(4, 0);
        EXPECT_EQ(ValuesOf(L), (std::vector<int32_t>{3, 0, 1, 9, 2}));
        L.Delete(3);
        EXPECT_EQ(freed, (std::vector<int32_t>{9}));
        // The matches 0 and 2 are freed in list order, and 3 and 1 keep their order.
        L.RemoveIf([](const tLogged* i) { return i->Value == 0 || i->Value == 2; });
        EXPECT_EQ(ValuesOf(L), (std::vector<int32_t>{3, 1}));
        tPXStream S;
        L.Store(S);
        EXPECT_EQ(ToHex(S.Bytes()), "02 00 00 00 03 00 00 00 01 00 00 00");
        L.Clear();
        EXPECT_EQ(L.Count(), 0);
        EXPECT_EQ(freed, (std::vector<int32_t>{9, 0, 2, 3, 1}));
        // Read back into the emptied list: reserved once for the count, in stored order.
        S.SetPosition(0);
        L.Load(S);
        EXPECT_EQ(ValuesOf(L), (std::vector<int32_t>{3, 1}));
        // Emptied while the list still holds 3 and 1, so that the log afterwards shows what the
        // destructor frees.
        freed.clear();
    }
    EXPECT_EQ(freed, (std::vector<int32_t>{3, 1}));   // the list's end frees what it holds
}

TEST(CompactItems, AMoveTakesTheItemsAndLeavesTheSourceEmpty) {
    std::vector<int32_t> freed;
    auto make = [&](int32_t v) { return tLoggedHolder(new tLogged{v, &freed}); };
    for (size_t n : {size_t{1}, size_t{3}}) {   // in the room, in a block
        freed.clear();
        tCompactItems<tLoggedHolder> a;
        std::vector<const tLogged*> made;
        for (size_t i = 0; i < n; ++i) made.push_back(a.emplace_back(make(int32_t(i))).get());
        tCompactItems<tLoggedHolder> b(std::move(a));
        EXPECT_TRUE(a.empty()) << n;
        ASSERT_EQ(b.size(), n);
        for (size_t i = 0; i < n; ++i) EXPECT_EQ(b[i].get(), made[i]) << n;   // moved, not copied
        a.push_back(make(7));   // the source is usable again
        ASSERT_EQ(a.size(), 1u);
        // Assigned over: the target's own items go, the source's move over.
        tCompactItems<tLoggedHolder> c;
        for (int32_t v : {20, 21, 22}) c.push_back(make(v));
        c = std::move(b);
        EXPECT_EQ(freed, (std::vector<int32_t>{20, 21, 22})) << n;
        EXPECT_TRUE(b.empty());
        ASSERT_EQ(c.size(), n);
        EXPECT_EQ(c[n - 1].get(), made[n - 1]);
        c.clear();
        // The three items c held at first and the n moved in, each freed once. Item 7 is still
        // held by a; it is logged at the end of the round and dropped by the next round's clear.
        EXPECT_EQ(freed.size(), 3 + n);
    }
}

// An index is given even when the key is not found: it is the place to insert at. That is 0 for an
// empty list and Count, here 4, for key 10, which is above the others.
TEST(SortedList, SearchGivesFirstIndexNotLessThanTheKey) {
    tKeyedList list;
    int index = -1;
    EXPECT_FALSE(list.Search(7, index));
    EXPECT_EQ(index, 0);
    for (uint16_t k : {9, 5, 7, 7}) list.Add(std::make_unique<tKeyed>(tKeyed{k, 0}));
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(list[0]->Key, 5);
    EXPECT_EQ(list[3]->Key, 9);
    EXPECT_TRUE(list.Search(7, index));
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(list.Search(10, index));
    EXPECT_EQ(index, 4);
    // A new item goes in front of those with an equal key, at the index Search gives.
    EXPECT_EQ(list.Add(std::make_unique<tKeyed>(tKeyed{7, 42})), 1);
    EXPECT_EQ(list[1]->Tag, 42);
}

// The size given to CreateItem includes a four-byte header, the size and the key as 16-bit
// numbers, so size 6 leaves two bytes of data. Key 0x0100 is created second but stored first.
TEST(DataList, ItemsAreRawBlocksInKeyOrder) {
    tDataList list(0, "HDSDI list");
    tDataItem* b = list.CreateItem(6, 0x0200);
    b->Data()[0] = 0x11;
    b->Data()[1] = 0x22;
    list.CreateItem(4, 0x0100);
    tPXStream S;
    list.Store(S);
    EXPECT_EQ(ToHex(S.Bytes()), "02 00 00 00 04 00 00 01 06 00 00 02 11 22");

    tPXStream R(S.Bytes());
    tDataList back(R);
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(back.FindItem(0x0200)->Data()[1], 0x22);
    EXPECT_NE(back.FindItem(0x0100), nullptr);
    EXPECT_EQ(back.FindItem(0x0300), nullptr);
    // Three bytes cannot hold the four-byte header. A bad size raises EListError here, but
    // EInOutError when it is read from a stream.
    EXPECT_THROW(list.CreateItem(3, 1), EListError);
}

TEST(DataList, ItemSizeBelowFourOrBeyondTheDataRaises) {
    auto S = Reader("01 00 00 00 03 00 01");
    // The braces matter: tDataList(S) as a statement would declare a new variable S and not build
    // a list from the stream.
    EXPECT_THROW(tDataList{S}, EInOutError);
    // Size 0x20 claims 32 bytes, but four are left after the count.
    auto T = Reader("01 00 00 00 20 00 01 00");
    EXPECT_THROW(tDataList{T}, EInOutError);
}

// The items are numbers, not pointers, so AutoFree is false both in a new list and in one read
// from a stream.
TEST(IntegerList, StoresTwosComplementAndOwnsNothing) {
    tIntegerList list;
    EXPECT_FALSE(list.AutoFree);
    list.Add(-1);
    list.Add(0x01020304);
    tPXStream S;
    list.Store(S);
    EXPECT_EQ(ToHex(S.Bytes()), "02 00 00 00 ff ff ff ff 04 03 02 01");
    tPXStream R(S.Bytes());
    tIntegerList back(R);
    EXPECT_FALSE(back.AutoFree);
    EXPECT_EQ(back.Items(0), -1);
    EXPECT_EQ(back.Items(1), 0x01020304);
}

TEST(FileCopies, ReportSuccessAndFailure) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / "zx_pxlists_copy";
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::string src = (dir / "a.ses").string(), dst = (dir / "b.ses").string();
    uint8_t data[3] = {1, 2, 3};
    WriteFileAtomic(src, data, 3);
    EXPECT_TRUE(CopyFileViaStreams(src, dst));
    EXPECT_EQ(ReadFileBytes(dst), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_TRUE(CopyFileOverwrite(src, (dir / "c.ses").string()));
    // A missing source gives false, not an exception.
    EXPECT_FALSE(CopyFileViaStreams((dir / "missing.ses").string(), dst));
    EXPECT_FALSE(CopyFileOverwrite((dir / "missing.ses").string(), dst));
    fs::create_directories(dir / "sub");
    EXPECT_FALSE(CopyFileViaStreams(src, (dir / "sub").string()));   // a folder is in the way
    fs::remove_all(dir);
}

}  // namespace

}  // namespace zx::test_PXListsTest
