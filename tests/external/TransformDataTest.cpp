// The transform.engine data of a session: its four sections against hand-written bytes, and
// the list operations the link relies on.
#include <gtest/gtest.h>

#include "external/FourierRemoteLib.h"
#include "external/TransformData.h"
#include "tests/external/ExternalTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_TransformDataTest {

namespace {

using externaltest::Stored;
using externaltest::tReadStream;

// Feeds hand-written bytes to the section loaders, checks the lists they fill, then stores the
// lists again and compares the result with the input. Further tests work on the lists directly,
// and the last one takes the remote library's record step by step from idle to usable. Data goes
// from a byte stream into the session-wide data behind FourierSnapshots and TransformData, and out
// again through the Store functions. The tests share that data and count from empty lists, so
// entries left over from another test would upset them.
const TUuid CueA{0x0807060504030201ull, 0x100f0e0d0c0b0a09ull};
const TUuid CueB{0x2222222222222222ull, 0x3333333333333333ull};
// CueA as stored: each 64-bit half goes low byte first, so 0x0807060504030201 begins 01 02. CueB
// repeats one byte in each half and so shows the order of the halves only.
const char* CueAHex = "01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f 10";

// The layout is an object ID word (6f 00 = 111), a 32-bit count, then for each cue a length word
// (10 00 = 16) and its bytes. Unlike the plug-in map and rack sections, no length word stands
// before the count.
TEST(TransformSections, SnapshotCuesAsStored) {
    const std::vector<uint8_t> bytes = Hex(std::string("6f 00  02 00 00 00  10 00 ") + CueAHex +
                                           " 10 00 22 22 22 22 22 22 22 22 33 33 33 33 33 33 33 33");
    tReadStream S(bytes, 2219);
    LoadFourierSnapshotSection(S);
    ASSERT_EQ(FourierSnapshots().Count(), 2);
    EXPECT_EQ(FourierSnapshots().GetEntry(0)->cueId, CueA);
    EXPECT_EQ(FourierSnapshots().GetEntry(1)->cueId, CueB);
    EXPECT_EQ(Stored(&StoreFourierSnapshotSection), bytes);
}

// An empty list still writes its object ID and a zero count. In the last two sections the 04 00 is
// the length of the count that follows.
TEST(TransformSections, EmptyListsStoreTheirCountsOnly) {
    EXPECT_EQ(ToHex(Stored(&StoreFourierSnapshotSection)), "6f 00 00 00 00 00");
    EXPECT_EQ(ToHex(Stored(&StoreFourierPluginMapSection)), "70 00 04 00 00 00 00 00");
    EXPECT_EQ(ToHex(Stored(&StoreFourierRackSection)), "71 00 04 00 00 00 00 00");
}

TEST(TransformSections, ShorterAndLongerCueRecords) {
    // 12 bytes: the rest is zero; 20 bytes: the surplus is skipped.
    tReadStream S(Hex("6f 00 02 00 00 00  0c 00 01 02 03 04 05 06 07 08 09 0a 0b 0c"
                               "  14 00 22 22 22 22 22 22 22 22 33 33 33 33 33 33 33 33 ff ff ff ff"),
                           2219);
    LoadFourierSnapshotSection(S);
    ASSERT_EQ(FourierSnapshots().Count(), 2);
    EXPECT_EQ(FourierSnapshots().GetEntry(0)->cueId, (TUuid{0x0807060504030201ull, 0x0c0b0a09ull}));
    EXPECT_EQ(FourierSnapshots().GetEntry(1)->cueId, CueB);
    // The four surplus bytes must be consumed too, or whatever is read next from the stream would
    // start inside this record.
    EXPECT_TRUE(S.Finished());
}

// Key and value each carry their own length word: 02 00 before the key 07 01, which reads as
// 0x0107, and 10 00 before the identifier. The larger key is stored first, so a map that sorted
// its keys would fail the comparison at the end.
TEST(TransformSections, PluginMapAsStoredInItsOrder) {
    const std::vector<uint8_t> bytes =
        Hex(std::string("70 00  04 00 02 00 00 00  02 00 07 01  10 00 ") + CueAHex +
            "  02 00 03 00  10 00 22 22 22 22 22 22 22 22 33 33 33 33 33 33 33 33");
    tReadStream S(bytes, 2010);
    LoadFourierPluginMapSection(S);
    ASSERT_EQ(TransformData().PluginMap.Count(), 2u);
    EXPECT_EQ(TransformData().PluginMap.FindItem(0x0107), CueA);
    EXPECT_EQ(TransformData().PluginMap.FindItem(3), CueB);
    EXPECT_EQ(Stored(&StoreFourierPluginMapSection), bytes);
}

// The stream's second argument decides: 2010 above is read, 2009 is not. The loader must not take
// a single byte then, hence the check that the position is still 0.
TEST(TransformSections, PluginMapOfAnOlderFileIsPassedOver) {
    tReadStream S(Hex(std::string("70 00 04 00 01 00 00 00 02 00 07 01 10 00 ") + CueAHex), 2009);
    LoadFourierPluginMapSection(S);
    EXPECT_EQ(TransformData().PluginMap.Count(), 0u);
    EXPECT_EQ(S.Position(), 0);
}

// Both entries have key 3. The second raises the error while the first stays in the map, so a
// failed load does not roll back.
TEST(TransformSections, PluginMapKeyTwiceFailsAndKeepsWhatWasRead) {
    tReadStream S(Hex(std::string("70 00 04 00 02 00 00 00  02 00 03 00 10 00 ") + CueAHex +
                               " 02 00 03 00 10 00 " + CueAHex),
                           2219);
    EXPECT_THROW(LoadFourierPluginMapSection(S), EListError);
    EXPECT_EQ(TransformData().PluginMap.Count(), 1u);
}

// The counts are 0x7fffffff, all bits set, and 2 with only the first key's length behind it. Each
// must end in a read error and not in an attempt to make room for that many entries.
TEST(TransformSections, CountsBeyondTheDataAreDamage) {
    for (const char* text : {"70 00 04 00 ff ff ff 7f", "70 00 04 00 ff ff ff ff", "70 00 04 00 02 00 00 00 02 00"}) {
        tReadStream S(Hex(text), 2219);
        EXPECT_THROW(LoadFourierPluginMapSection(S), EInOutError) << text;
    }
    // A count of 3 with a single record behind it.
    tReadStream R(Hex("71 00 04 00 03 00 00 00 04 00 01 02 00 00"), 2219);
    EXPECT_THROW(LoadFourierRackSection(R), EInOutError);
}

// Loading takes the list as it is, while AddRack refuses a rack already there. A loader built on
// AddRack would lose the second entry and change the stored bytes.
TEST(TransformSections, RackListKeepsDuplicatesAsStored) {
    const std::vector<uint8_t> bytes = Hex("71 00  04 00 02 00 00 00  04 00 03 0e 00 00  04 00 03 0e 00 00");
    tReadStream S(bytes, 2219);
    LoadFourierRackSection(S);
    ASSERT_EQ(TransformData().Racks.Count(), 2);
    EXPECT_EQ(TransformData().Racks.Items(0), 0x0e03);
    EXPECT_EQ(Stored(&StoreFourierRackSection), bytes);
}

TEST(TransformSections, WrongObjectIDsNameTheList) {
    const struct {
        void (*Load)(tPXStream&);
        const char* Name;
    } cases[] = {{&LoadFourierSnapshotSection, "FourierSnapshotList"},
                 {&LoadFourierPluginMapSection, "FourierPluginMapList"},
                 {&LoadFourierRackSection, "FourierRackList"}};
    for (const auto& c : cases) {
        // d2 00 is 210, the number the message must quote along with the list's name.
        tReadStream S(Hex("d2 00 00 00 00 00"), 2219);
        try {
            c.Load(S);
            ADD_FAILURE() << c.Name;
        } catch (const EInOutError& e) {
            EXPECT_NE(std::string(e.what()).find(std::string("Invalid ") + c.Name + " object: 210 read instead of"),
                      std::string::npos)
                << e.what();
        }
    }
}

TEST(TransformSections, ShowIdentifierIsARecordWithoutObjectID) {
    tReadStream S(Hex(std::string("10 00 ") + CueAHex), 2219);
    LoadFourierShowUuidSection(S);
    EXPECT_EQ(TransformData().FourierShowUuid, CueA);
    EXPECT_EQ(ToHex(Stored(&StoreFourierShowUuidSection)), std::string("10 00 ") + CueAHex);
}

// One zero half is enough to make an identifier count as not set.
TEST(TransformData, AnIdentifierIsSetOnlyWithBothHalves) {
    EXPECT_TRUE(CueA.IsSet());
    EXPECT_FALSE((TUuid{0, 5}).IsSet());
    EXPECT_FALSE((TUuid{5, 0}).IsSet());
}

TEST(TransformData, SnapshotCueListIndexes) {
    tFourierSnapshotList& l = FourierSnapshots();
    l.InsertSnapshot(0, CueA);
    l.InsertSnapshot(1, CueB);   // at Count: appended
    l.InsertSnapshot(3, CueA);   // beyond: nothing
    l.InsertSnapshot(-1, CueA);
    ASSERT_EQ(l.Count(), 2);
    // The list goes from A, B to B, A. The next move names index 2, which is past the end, and
    // changes nothing.
    l.MoveSnapshot(0, 1);
    EXPECT_EQ(l.GetEntry(0)->cueId, CueB);
    l.MoveSnapshot(0, 2);
    EXPECT_EQ(l.GetEntry(0)->cueId, CueB);
    l.UpdateSnapshotCueId(5, CueA);
    EXPECT_EQ(l.GetEntry(5), nullptr);
    l.RemoveSnapshotUuid(CueA);
    ASSERT_EQ(l.Count(), 1);
    // The search goes by the entry's pointer, not by its cue identifier.
    EXPECT_EQ(l.FindSnapshot(l.GetEntry(0)), 0);
    l.RemoveSnapshot(1);
    EXPECT_EQ(l.Count(), 1);
}

// The second 0x0e03 is dropped, which puts 0x1c01 at index 1. Removing a rack that is not listed
// does nothing.
TEST(TransformData, RackListAddsOnceAndRemovesTheFirst) {
    tTransformRackList& r = TransformData().Racks;
    r.AddRack(0x0e03);
    r.AddRack(0x0e03);
    r.AddRack(0x1c01);
    EXPECT_EQ(r.Count(), 2);
    EXPECT_EQ(r.FindRack(0x1c01), 1);
    r.RemoveRack(0x0e03);
    r.RemoveRack(0x7777);
    EXPECT_EQ(r.Count(), 1);
    EXPECT_EQ(r.Items(0), 0x1c01);
}

TEST(TransformData, ClearingEmptiesAllFour) {
    FourierSnapshots().InsertSnapshot(0, CueA);
    TransformData().PluginMap.AddOrSetValue(4, CueA);
    // Setting a key again replaces its value here, whereas a key met twice while loading is an
    // error.
    TransformData().PluginMap.AddOrSetValue(4, CueB);
    EXPECT_EQ(TransformData().PluginMap.FindItem(4), CueB);
    TransformData().Racks.AddRack(3);
    TransformData().FourierShowUuid = CueA;
    ClearTransformEngineData();
    EXPECT_EQ(FourierSnapshots().Count(), 0);
    EXPECT_EQ(TransformData().PluginMap.Count(), 0u);
    EXPECT_EQ(TransformData().Racks.Count(), 0);
    EXPECT_FALSE(TransformData().FourierShowUuid.IsSet());
}

int32_t FakeCreateUuid(int32_t, TUuid* Fresh) {
    *Fresh = {1, 2};
    return 0;
}

// A function is usable when three things hold together: its pointer is set, Loaded is true and
// Handle is not zero. They are added one at a time, and the last check shows that a null pointer
// stays unusable even with the other two.
TEST(FourierRemoteLib, IdleUntilABindingLoadsItWithAHandle) {
    tCorvexFourierRemoteLib& lib = CorvexFourierRemoteLib();
    EXPECT_EQ(lib.Connect, nullptr);
    EXPECT_EQ(lib.CreateUuid, nullptr);
    EXPECT_FALSE(lib.Usable(lib.CreateUuid));
    lib.CreateUuid = &FakeCreateUuid;
    EXPECT_FALSE(lib.Usable(lib.CreateUuid));
    lib.Loaded = true;
    EXPECT_FALSE(lib.Usable(lib.CreateUuid));
    lib.Handle = 7;
    EXPECT_TRUE(lib.Usable(lib.CreateUuid));
    EXPECT_FALSE(lib.Usable(lib.Connect));
}

}  // namespace

}  // namespace zx::test_TransformDataTest
