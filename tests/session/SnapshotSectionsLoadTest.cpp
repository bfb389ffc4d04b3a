// Sessions with snapshots through the whole load: a good one reads back as it was stored, a
// damaged session snapshot and every cut of the snapshot sections are refused with the running
// session left in place.
#include <gtest/gtest.h>

#include <cstdio>

#include "foundation/SessionState.h"
#include "session/Filing.h"
#include "snapshots/SnapshotData.h"
#include "tests/TestHex.h"
#include "tests/foundation/TreeTestSupport.h"
#include "tests/session/SessionBuilder.h"
#include "tests/snapshots/SharedSnapshotsTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_SnapshotSectionsLoadTest {

namespace {

using namespace zx;
using namespace zx::sessiontest;

class SnapshotSectionsLoadTest : public treetest::TreeFixture {
protected:
    void SetUp() override {
        TreeFixture::SetUp();
        ResetFiling();
        ResetSnapshotGlobals();
        Session().ConsoleType = 14;
        BuildConsole(14, treetest::SmallRec());
        ConsoleMapGlobals().ConsoleRec.BussingMode = 1;
    }
    void TearDown() override {
        ResetSession();
        ResetSnapshotGlobals();
        ResetFiling();
        TreeFixture::TearDown();
    }

    enum class tSession211 { Written, UsingPool, Given };
    // A session of the running console whose store holds two snapshots sharing pool members;
    // its snapshot sections come last: 210, then 211: the session snapshot the writer makes,
    // one whose channel snapshots use pool members, or the bytes given.
    tSessionBuilder TwoSnapshotSession(tSession211 Kind = tSession211::Written, const std::vector<uint8_t>& Given = {}) {
        snaptest::TakeSharedSnapshots(SnapshotList(), 2, 3);
        tSessionBuilder b;
        b.AddRackTable().AddConsole().AddSnapshotList();   // the store gives its members their pool positions
        switch (Kind) {
            case tSession211::Written: b.AddSessionSnapshot(); break;
            case tSession211::UsingPool: {
                tPXStream S;
                S.WriteObjectID(ConsoleSnapshotObjectID);
                snaptest::SessionSnapshotOf(SnapshotList(), false)->Store(S);
                b.Add(211, S.Bytes());
                break;
            }
            case tSession211::Given: b.Add(211, Given); break;
        }
        return b;
    }

    // The section as the writer stores it: the marker, then the list with its own ID.
    static std::vector<uint8_t> StoredStore() {
        tPXStream S;
        S.WriteObjectID(SnapshotListObjectID);
        SnapshotList().Store(S);
        return S.Bytes();
    }

    int32_t Load(const std::vector<uint8_t>& Bytes) {
        Messages.clear();
        tPXStream S(Bytes);
        return LoadSessionStream(S, "snapshots.ses", fkDetect, false);
    }
};

TEST_F(SnapshotSectionsLoadTest, ASessionWithSharedSnapshotsLoadsAsItWasStored) {
    const tSessionBuilder b = TwoSnapshotSession();
    const std::vector<uint8_t> bytes = b.Bytes();
    const std::vector<uint8_t> section = b.Sections[2].Bytes;
    ResetSession();
    Session().ConsoleType = 14;   // the program's model

    ASSERT_EQ(Load(bytes), 0) << (Messages.empty() ? "" : Messages.front());
    const tSnapshotList& L = SnapshotList();
    ASSERT_EQ(L.Count(), 2);
    EXPECT_EQ(L.Aliases->Count(), 1);
    // Three shared inputs and six fader-mutes of their own; the first input is used by both
    // snapshots and the alias.
    ASSERT_EQ(L.Pool->Count(), 9);
    EXPECT_EQ(L.Pool->Items(0)->UserCount(), 3);
    EXPECT_EQ(L.Items(1)->Items(0)->Items(0), L.Pool->Items(0));
    EXPECT_EQ(snaptest::UserCountMismatches(L), "");
    EXPECT_EQ(ToHex(StoredStore()), ToHex(section));
}

TEST_F(SnapshotSectionsLoadTest, AZX7SessionLoadedAsABrandedModelHasItsSnapshotsBroughtInLineWithTheConsole) {
    // The console has an insert rack of four channels; the store's snapshots hold three inputs.
    Console()->AddCargoRack(4);
    const std::vector<uint8_t> bytes = TwoSnapshotSession().Bytes();
    for (uint8_t running : {14, 21}) {
        SCOPED_TRACE(int(running));
        ResetSession();
        Session().ConsoleType = running;
        ASSERT_EQ(Load(bytes), 0) << (Messages.empty() ? "" : Messages.front());
        EXPECT_EQ(Session().ConsoleType, running);
        // Loaded as the branded model, every snapshot gets the insert rack's channels.
        for (const tConsoleSnapshot* s : SnapshotList()) {
            EXPECT_EQ(s->Count(), running == 21 ? 7 : 3);
            EXPECT_EQ(s->FindChannelIndex(0x1803) >= 0, running == 21);
        }
        EXPECT_EQ(snaptest::UserCountMismatches(SnapshotList()), "");
    }
}

TEST_F(SnapshotSectionsLoadTest, ASessionSnapshotWhoseSharedItemsRunPastTheDataIsRefused) {
    // One channel snapshot, the own flag clear, three pool indexes of which one is there: the
    // first snapshot's first fader-mute, which nothing else uses.
    const std::vector<uint8_t> bytes =
        TwoSnapshotSession(tSession211::Given, Hex("d3 00 01 00 00 00 d5 00 01 00 00 03 00 00 00 01 00 00 00")).Bytes();
    tSessionState* running = &Session();
    tSnapshotList* store = &SnapshotList();

    EXPECT_EQ(Load(bytes), 1);
    ASSERT_EQ(Messages.size(), 1u);
    char expected[80];
    std::snprintf(expected, sizeof expected, "Damaged file: unexpected end of data at position %.8X",
                  static_cast<unsigned>(bytes.size()));
    EXPECT_EQ(Messages.front(), expected);
    EXPECT_EQ(&Session(), running);
    EXPECT_EQ(&SnapshotList(), store);
    EXPECT_EQ(SnapshotList().Count(), 2);
    EXPECT_EQ(snaptest::UserCountMismatches(SnapshotList()), "");
}

TEST_F(SnapshotSectionsLoadTest, EveryCutOfTheSnapshotSectionsIsRefused) {
    // The session snapshot uses pool members, so that a cut in it lets go of some.
    const tSessionBuilder b = TwoSnapshotSession(tSession211::UsingPool);
    const std::vector<uint8_t> good = b.Bytes();
    const tFileHeader header = b.Header();
    const int32_t list = FindSection(210, header), last = FindSection(211, header);
    ASSERT_EQ(last, list + 1);
    const size_t start = static_cast<size_t>(header.ObjectAddresses[static_cast<size_t>(list)]);
    const size_t sessionStart = static_cast<size_t>(header.ObjectAddresses[static_cast<size_t>(last)]);

    tSessionState* running = &Session();
    const std::vector<uint8_t> sections(good.begin() + static_cast<std::ptrdiff_t>(start), good.end());
    for (size_t at : snaptest::RecordBoundaries(sections, sessionStart - start)) {
        const size_t cut = start + at;
        SCOPED_TRACE(::testing::Message() << "cut at " << cut);
        // The file ends at the cut; a session snapshot that would start after it is left out.
        tFileHeader h = header;
        int32_t end = last + 1;
        if (cut < sessionStart) {
            h.ObjectIDs[static_cast<size_t>(last)] = 0;
            end = last;
        }
        h.ObjectAddresses[static_cast<size_t>(end)] = static_cast<int32_t>(cut);
        const tFileHeader::tBytes hb = h.ToBytes();
        std::vector<uint8_t> bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
        std::copy(hb.begin(), hb.end(), bytes.begin());

        EXPECT_EQ(Load(bytes), 1);
        ASSERT_FALSE(Messages.empty());
        EXPECT_EQ(Messages.front().rfind("Damaged file: unexpected end of data at position ", 0), 0u) << Messages.front();
        ASSERT_EQ(&Session(), running);
    }
    EXPECT_EQ(Load(good), 0);
}

}  // namespace

}  // namespace zx::test_SnapshotSectionsLoadTest
