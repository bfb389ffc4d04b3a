// Setlists: the stored section against hand-written bytes, the load-time check of entry
// positions, the hash total, the list and entry operations and command 1861.
#include <gtest/gtest.h>

#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Globals_Names.h"
#include "foundation/SessionListeners.h"
#include "platform/Exceptions.h"
#include "platform/Version.h"
#include "snapshots/Setlists.h"
#include "snapshots/SnapshotCommands.h"
#include "tests/LogCaptureSupport.h"
#include "tests/snapshots/CueTestSupport.h"
#include "tests/upward/FormCallsDouble.h"
#include "tests/upward/LinkCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_SetlistsTest {

namespace {

namespace cuetest {
using namespace ::zx::cuetest;

// 31 name bytes after the length byte: the text, then zeros.
std::string Name31(const std::string& HexText, int Length) {
    std::string s = HexText;
    // Length is the number of text bytes already in HexText and is not checked against it. "05 41
    // 63 74 20 31" with 5 gains 26 zeros, which makes 32 bytes with the length byte.
    for (int i = Length; i < 31; ++i) s += " 00";
    return s;
}

// Gives each test four snapshots at list positions 0 to 3, numbered 1 to 4, the second without a
// name. A setlist entry holds both a list position, which is what gets stored, and a pointer to
// the snapshot, which is what identifies it while the program runs. Beside its entries a setlist
// keeps a map from snapshot to entry position, which GetSubsetIndexes reads. Many calls work on
// the current setlist, so tests set CurrentSetlistIndex first; -1 means none is current.
class SetlistsTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int n = 1; n <= 4; ++n) S.push_back(AddSnapshot(n, n == 2 ? "" : "Cue " + std::to_string(n)));
    }
    tSnapshotSetList& L() { return SnapshotSetList(); }
    // A setlist named Name holding the snapshots at these list positions.
    tSetlistRec* Make(const std::string& Name, std::initializer_list<int32_t> Positions) {
        // An index at or past the end appends, so setlists keep the order in which a test makes
        // them.
        tSetlistRec* r = L().CreateItem(L().Count());
        r->Name = Name;
        for (int32_t p : Positions) {
            // The snapshot pointer is left null; the new entry finds its snapshot from the
            // position.
            const tSetlistEntryRec source{p, nullptr};
            // For entries -1 means append. For setlists the same -1 inserts at the front.
            r->snapshotIndexList->CreateItem(-1, &source);
        }
        return r;
    }
    // Compares by snapshot pointer, so the result does not depend on the stored positions, which
    // may be stale.
    std::vector<tConsoleSnapshot*> Entries(const tSetlistRec& r) {
        std::vector<tConsoleSnapshot*> v;
        for (const tSetlistEntryRec* e : *r.snapshotIndexList) v.push_back(e->snapshotData);
        return v;
    }
    // Pointers into the snapshot list, which owns the objects. They must not be followed once a
    // snapshot is freed or the session is reset.
    std::vector<tConsoleSnapshot*> S;
};

// Two setlists, "Act 1" with snapshots 3 and 1, and an empty one; the first is current.
const std::string kTwoSetlists = "73 00 02 00 00 00 " +
                                 Name31("05 41 63 74 20 31", 5) + " 02 00 00 00 02 00 00 00 00 00 00 00 " +
                                 Name31("00", 0) + " 00 00 00 00 " +
                                 "00 00 00 00";

TEST_F(SetlistsTest, TheSectionIsWrittenAndReadAsItsBytes) {
    // Positions 2 and 0 are snapshots 3 and 1; the bytes hold the positions.
    Make("Act 1", {2, 0});
    Make("", {});
    L().CurrentSetlistIndex = 0;
    EXPECT_EQ(Written(StoreSetlistSection), ToHex(Hex(kTwoSetlists)));

    // Empties the session, so that what is found afterwards can come only from the bytes. From
    // here on the snapshots are taken from SnapshotList(), as S still holds the old pointers.
    ResetSession();
    // Three are enough, the highest position in the data being 2. They must exist before the load,
    // which turns positions into pointers.
    for (int n = 1; n <= 3; ++n) AddSnapshot(n);
    tPXStream in(Hex(kTwoSetlists));
    LoadSetlistSection(in);
    EXPECT_TRUE(in.Finished());
    ASSERT_EQ(L().Count(), 2);
    EXPECT_EQ(L().CurrentSetlistIndex, 0);
    EXPECT_EQ(L().SetList(0)->Name.str(), "Act 1");
    EXPECT_EQ(Entries(*L().SetList(0)), (std::vector<tConsoleSnapshot*>{SnapshotList()[2], SnapshotList()[0]}));
    // The current and selected entries are not part of the stored bytes, so both start at none.
    EXPECT_EQ(L().SetList(0)->CurrentSnapshotIndex, -1);
    EXPECT_EQ(L().SetList(0)->SelectedSnapshotIndex, -1);
    // Answers through the current setlist: the first snapshot is its second entry, at position 1.
    EXPECT_EQ(L().GetSnapshotEntryIndexFromSetlist(SnapshotList()[0]), 1);
    EXPECT_EQ(Written(StoreSetlistSection), ToHex(Hex(kTwoSetlists)));
}

TEST_F(SetlistsTest, NameBytesAfterTheTextAreKeptAsRead) {
    // The length byte says 2 but four letters follow. Name31 gets 4 here, because the length byte
    // and the letters stand in front of it: 1 + 4 + 27 zeros make 32 bytes.
    const std::string bytes = "73 00 01 00 00 00 02 41 42 43 44" + Name31("", 4) + " 00 00 00 00 ff ff ff ff";
    tPXStream in(Hex(bytes));
    LoadSetlistSection(in);
    EXPECT_EQ(L().SetList(0)->Name.str(), "AB");
    EXPECT_EQ(L().CurrentSetlistIndex, -1);
    // The letters beyond the length do not show in the name but must be written back, or loading
    // and saving would alter the session's bytes.
    EXPECT_EQ(Written(StoreSetlistSection), ToHex(Hex(bytes)));
}

TEST_F(SetlistsTest, PositionsOutsideTheSnapshotListAreDroppedWithOneLogLinePerSetlistAndOneAlert) {
    testsupport::tLogCapture log;
    testsupport::tFormCallsDouble forms;
    std::vector<std::string> shown;
    // Puts the screen number before the text, so that one comparison checks both.
    forms.OnShowInformation = [&](const std::string& m, int32_t screen) { shown.push_back(std::to_string(screen) + m); };
    // Four snapshots: -1 and 4 name none.
    const std::string bytes = "73 00 03 00 00 00 " +
                              Name31("01 41", 1) + " 04 00 00 00 01 00 00 00 ff ff ff ff 04 00 00 00 00 00 00 00 " +
                              Name31("01 42", 1) + " 01 00 00 00 03 00 00 00 " +
                              Name31("01 43", 1) + " 01 00 00 00 09 00 00 00 " +
                              "02 00 00 00";
    tPXStream in(Hex(bytes));
    LoadSetlistSection(in);
    EXPECT_TRUE(in.Finished());
    // The stored positions were 1, -1, 4 and 0. The two valid ones stay, in their order.
    EXPECT_EQ(Entries(*L().SetList(0)), (std::vector<tConsoleSnapshot*>{S[1], S[0]}));
    EXPECT_EQ(Entries(*L().SetList(1)), (std::vector<tConsoleSnapshot*>{S[3]}));
    EXPECT_TRUE(Entries(*L().SetList(2)).empty());
    // The third setlist lost its sole entry but still exists, so it can remain current.
    EXPECT_EQ(L().CurrentSetlistIndex, 2);
    // Two setlists had bad positions. The first had two of them and still gets a single line; the
    // second setlist gets none.
    EXPECT_EQ(log.LinesEndingWith(SetlistCorruptionLogLine).size(), 2u);
    // One alert covers the whole load, however many setlists were affected.
    EXPECT_EQ(shown, std::vector<std::string>{std::string("0") + SetlistCorruptionAlert});
    EXPECT_EQ(std::string(SetlistCorruptionAlert),
              "Load Session Alert\r\nA corruption in Setlist data has been detected. Data has been recovered.\r\n"
              "Check Snapshots panel as some snapshots may have been removed from Setlists.");
}

TEST_F(SetlistsTest, CountsBeyondTheDataAreDamageNotSizes) {
    // The entry count 0x40000000 is chosen with care: times 4 bytes per entry it is 2^32, which
    // would wrap to 0 in 32 bits and pass a careless size check. The short entries promise 8 bytes
    // and bring 4, and the last row has 2 of the 4 bytes of the current index.
    const struct {
        const char* What;
        std::string Bytes;
    } cases[] = {
        {"setlist count", "73 00 ff ff ff 7f"},
        {"negative setlist count", "73 00 ff ff ff ff"},
        {"entry count", "73 00 01 00 00 00 " + Name31("00", 0) + " 00 00 00 40 00 00 00 00"},
        {"short entries", "73 00 01 00 00 00 " + Name31("00", 0) + " 02 00 00 00 00 00 00 00"},
        {"no current setlist", "73 00 00 00 00 00 00 00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        // A value that none of the byte strings contains, so a partial load would show.
        L().CurrentSetlistIndex = 5;
        tPXStream in(Hex(c.Bytes));
        EXPECT_THROW(LoadSetlistSection(in), EInOutError);
        EXPECT_EQ(L().CurrentSetlistIndex, 5);   // the running list is untouched
    }
}

TEST_F(SetlistsTest, StoringRenumbersEntriesToTheSnapshotListAsItIsNow) {
    tSetlistRec* r = Make("A", {3, 1, 0});
    // Must come before the snapshot is freed, or the setlist would keep a pointer to a deleted
    // object.
    L().RemoveSnapshotFromAllSetlist(S[1]);
    SnapshotList().FreeItem(S[1]);
    // Stores the list itself, so the bytes begin with the setlist count and lack the leading 73 00
    // of the section.
    EXPECT_EQ(Written([](tPXStream& out) { SnapshotSetList().Store(out); }),
              ToHex(Hex("01 00 00 00 " + Name31("01 41", 1) + " 02 00 00 00 02 00 00 00 00 00 00 00 ff ff ff ff")));
    // Storing also writes the new position back into the entry: the fourth snapshot was at 3 and
    // is at 2 now that the second is gone.
    EXPECT_EQ(r->snapshotIndexList->SetlistEntry(0)->index, 2);
}

TEST_F(SetlistsTest, TheHashTotalCountsTheCurrentIndexOncePerSetlist) {
    EXPECT_EQ(L().GetHashTotal(), 0u);
    L().CurrentSetlistIndex = 7;
    // The current index is added once for each setlist, so with no setlists it adds nothing.
    EXPECT_EQ(L().GetHashTotal(), 0u);
    Make("AB", {1});
    Make("", {});
    Make("C", {});
    // Set again, because creating setlists may move the current index.
    L().CurrentSetlistIndex = 7;
    // A name counts its length and its characters: 2 + 65 + 66 for "AB", 0 for the empty name and
    // 1 + 67 for "C", 201 together.
    const uint32_t names = 2 + 'A' + 'B' + 0 + 1 + 'C';
    // An entry counts its position, here 1, and the hash of its snapshot.
    const uint32_t entries = 1 + static_cast<uint32_t>(S[1]->GetHashTotal());
    EXPECT_EQ(L().GetHashTotal(), 3 * 7 + names + entries);
    L().CurrentSetlistIndex = -1;
    // Three times -1 takes 3 off the total; the sum is unsigned and wraps modulo 2^32.
    EXPECT_EQ(L().GetHashTotal(), names + entries - 3);
}

TEST_F(SetlistsTest, CreatingDuplicatingDeletingAndMovingKeepTheCurrentSetlist) {
    struct tCase {
        const char* What;
        std::function<void(tSnapshotSetList&)> Do;
        std::vector<std::string> Names;
        int32_t Current;
    };
    // Each case starts from a, b, c with b current, and the index follows b, not its place: moving
    // a to the end leaves b at 0, and deleting b leaves none current. CreateItem inserts after the
    // index given, so -1 inserts at the front and 9 at the end. Duplicating and deleting refuse an
    // index out of range, whereas a move past the end goes last.
    const tCase cases[] = {
        {"create after the last", [](tSnapshotSetList& l) { l.CreateItem(9); }, {"a", "b", "c", ""}, 1},
        {"create before the current", [](tSnapshotSetList& l) { l.CreateItem(-1); }, {"", "a", "b", "c"}, 2},
        {"create after the current", [](tSnapshotSetList& l) { l.CreateItem(1); }, {"a", "b", "", "c"}, 1},
        {"duplicate the last", [](tSnapshotSetList& l) { l.DuplicateItem(2); }, {"a", "b", "c", "c"}, 1},
        {"duplicate out of range", [](tSnapshotSetList& l) { EXPECT_EQ(l.DuplicateItem(3), nullptr); },
         {"a", "b", "c"}, 1},
        {"delete before the current", [](tSnapshotSetList& l) { l.DeleteSetlistItem(0); }, {"b", "c"}, 0},
        {"delete the current", [](tSnapshotSetList& l) { l.DeleteSetlistItem(1); }, {"a", "c"}, -1},
        {"delete out of range", [](tSnapshotSetList& l) { l.DeleteSetlistItem(5); }, {"a", "b", "c"}, 1},
        {"move the current", [](tSnapshotSetList& l) { l.MoveSetlist(1, 2); }, {"a", "c", "b"}, 2},
        {"move over the current", [](tSnapshotSetList& l) { l.MoveSetlist(0, 2); }, {"b", "c", "a"}, 0},
        {"move from after it to before", [](tSnapshotSetList& l) { l.MoveSetlist(2, 0); }, {"c", "a", "b"}, 2},
        {"move past the end", [](tSnapshotSetList& l) { l.MoveSetlist(0, 9); }, {"b", "c", "a"}, 0},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.What);
        // Built afresh for each case, so that a failing one does not spoil those after it.
        L().Clear();
        Make("a", {0, 1});
        Make("b", {});
        Make("c", {2});
        // Set after the three setlists are made, as making them can shift it.
        L().CurrentSetlistIndex = 1;
        c.Do(L());
        std::vector<std::string> names;
        for (const tSetlistRec* r : L()) names.push_back(r->Name.str());
        EXPECT_EQ(names, c.Names);
        EXPECT_EQ(L().CurrentSetlistIndex, c.Current);
    }
}

TEST_F(SetlistsTest, ADuplicateRefersToTheSameSnapshotsWithPositionsOfItsOwn) {
    tSetlistRec* a = Make("a", {3, 1});
    // Gives the original a current entry, so that the -1 found in the copy shows a reset.
    a->CurrentSnapshotIndex = 1;
    // A stale stored position must not change which snapshot the copy names.
    a->snapshotIndexList->SetlistEntry(0)->index = 0;
    tSetlistRec* copy = L().DuplicateItem(0);
    EXPECT_EQ(copy->Name.str(), "a");
    // Had the copy gone by the stale position 0, its first entry would be S[0] and not S[3].
    EXPECT_EQ(Entries(*copy), (std::vector<tConsoleSnapshot*>{S[3], S[1]}));
    EXPECT_EQ(copy->CurrentSnapshotIndex, -1);
    EXPECT_EQ(copy->SelectedSnapshotIndex, -1);
    // The copy has a map of its own, filled along with its entries.
    EXPECT_EQ(copy->snapshotIndexList->GetSubsetIndexes(S[1]), 1);
}

TEST_F(SetlistsTest, QueriesOnTheCurrentSetlistAnswerNoneWithoutOne) {
    Make("Act", {2, 1});
    // With no current setlist the name stands for the whole snapshot list.
    EXPECT_EQ(L().getCurrentSelectedSetlistName(), "ALL SNAPSHOTS");
    EXPECT_EQ(L().GetSnapshotCountFromSetlist(), 0);
    EXPECT_EQ(L().GetSnapshotEntryFromSetlist(0), nullptr);
    // Takes a position in the snapshot list and gives the entry's place in the current setlist, or
    // -1 when the snapshot is not in it.
    EXPECT_EQ(L().GetSetlistIndex(2), -1);
    // No entry gives a single space, not an empty string.
    EXPECT_EQ(L().GetSnapshotNameFromSetlist(0), " ");
    EXPECT_EQ(L().AddSnapshotEntry(-1, 0), -1);
    L().CurrentSetlistIndex = 0;
    EXPECT_EQ(L().getCurrentSelectedSetlistName(), "Act");
    EXPECT_EQ(L().GetSnapshotCountFromSetlist(), 2);
    EXPECT_EQ(L().GetSetlistIndex(1), 1);
    EXPECT_EQ(L().GetSetlistIndex(0), -1);
    // The snapshot number is shown with two decimals, followed by the name.
    EXPECT_EQ(L().GetSnapshotNameFromSetlist(0), "3.00 Cue 3");
    EXPECT_EQ(L().GetSnapshotNameFromSetlist(1), "2.00");   // no name: the number alone
    EXPECT_EQ(L().GetSnapshotNameFromSetlist(2), " ");
    // Only -1 gives "ALL SNAPSHOTS"; an index past the last setlist gives an empty name.
    L().CurrentSetlistIndex = 4;
    EXPECT_EQ(L().getCurrentSelectedSetlistName(), "");
}

TEST_F(SetlistsTest, AddingAnEntry) {
    tSetlistRec* r = Make("A", {});
    L().CurrentSetlistIndex = 0;
    // Set to a snapshot other than the one to be added, so that the move to 1 can be seen.
    SnapshotList().SurfaceSnapshotIndex = 3;
    // The first entry of a setlist with neither position becomes the selected one, and the
    // surface snapshot moves to it.
    EXPECT_EQ(L().AddSnapshotEntry(-1, 1), 0);
    EXPECT_EQ(r->SelectedSnapshotIndex, 0);
    EXPECT_EQ(SnapshotList().SurfaceSnapshotIndex, 1);
    EXPECT_TRUE(SessionFlags().SessionModified);
    // Already there: refused, nothing changes.
    EXPECT_EQ(L().AddSnapshotEntry(-1, 1), -1);
    EXPECT_EQ(r->snapshotIndexList->Count(), 1);
    // A position beyond the list adds the last snapshot.
    EXPECT_EQ(L().AddSnapshotEntry(-1, 40), 0);
    EXPECT_EQ(Entries(*r), (std::vector<tConsoleSnapshot*>{S[1], S[3]}));
    // Inserted ahead of the current and selected entries: both move on.
    r->CurrentSnapshotIndex = 1;
    // Both positions point at S[3], the last entry, and must still do so after the insertion.
    r->SelectedSnapshotIndex = 1;
    EXPECT_EQ(L().AddSnapshotEntry(0, 0), 0);
    EXPECT_EQ(Entries(*r), (std::vector<tConsoleSnapshot*>{S[0], S[1], S[3]}));
    EXPECT_EQ(r->CurrentSnapshotIndex, 2);
    EXPECT_EQ(r->SelectedSnapshotIndex, 2);
    // The map must shift with the entries; one left behind would make later lookups and removals
    // hit the wrong entry.
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(r->snapshotIndexList->GetSubsetIndexes(Entries(*r)[size_t(i)]), i);
}

TEST_F(SetlistsTest, RemovingAndMovingEntriesKeepThePositionsAndTheMap) {
    tSetlistRec* r = Make("A", {0, 1, 2, 3});
    L().CurrentSetlistIndex = 0;
    // The current entry is S[2] and the selected one S[3]. Both positions are followed through
    // each step below.
    r->CurrentSnapshotIndex = 2;
    r->SelectedSnapshotIndex = 3;
    // Works on the current setlist. An entry ahead of both goes, so both positions drop by one.
    L().RemoveSnapshotEntry(0);
    EXPECT_EQ(Entries(*r), (std::vector<tConsoleSnapshot*>{S[1], S[2], S[3]}));
    EXPECT_EQ(r->CurrentSnapshotIndex, 1);
    EXPECT_EQ(r->SelectedSnapshotIndex, 2);
    EXPECT_EQ(r->snapshotIndexList->GetSubsetIndexes(S[3]), 2);
    EXPECT_EQ(r->snapshotIndexList->GetSubsetIndexes(S[0]), -1);

    L().MoveSnapshotEntry(2, 0);   // the selected entry moves to the front
    EXPECT_EQ(Entries(*r), (std::vector<tConsoleSnapshot*>{S[3], S[1], S[2]}));
    EXPECT_EQ(r->SelectedSnapshotIndex, 0);
    // S[2] was at 1 and is pushed back by the entry put in front of it.
    EXPECT_EQ(r->CurrentSnapshotIndex, 2);
    // The target counts places before the entry is taken out, so the count itself, 3, is accepted
    // as the end.
    L().MoveSnapshotEntry(0, 3);   // to the end (the count)
    EXPECT_EQ(Entries(*r), (std::vector<tConsoleSnapshot*>{S[1], S[2], S[3]}));
    EXPECT_EQ(r->SelectedSnapshotIndex, 2);
    EXPECT_EQ(r->CurrentSnapshotIndex, 1);
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(r->snapshotIndexList->GetSubsetIndexes(Entries(*r)[size_t(i)]), i);
    // Moving an entry onto itself and moving from a place that does not exist both leave the
    // setlist as it was.
    L().MoveSnapshotEntry(1, 1);
    L().MoveSnapshotEntry(5, 0);
    EXPECT_EQ(Entries(*r), (std::vector<tConsoleSnapshot*>{S[1], S[2], S[3]}));
}

TEST_F(SetlistsTest, DeletedSnapshotsLeaveEverySetlistsMapInStepWithItsEntries) {
    tSetlistRec* a = Make("A", {0, 1, 2, 3});
    // The same snapshots in reverse, so one deletion hits different places in the two setlists.
    tSetlistRec* b = Make("B", {3, 2, 1, 0});
    // The map's position of each of the four snapshots (-1: no key).
    const auto mapped = [&](const tSetlistRec& r) {
        std::vector<int32_t> v;
        for (const tConsoleSnapshot* s : S) v.push_back(r.snapshotIndexList->GetSubsetIndexes(s));
        return v;
    };
    using tSnaps = std::vector<tConsoleSnapshot*>;
    // The steps build on each other. After snapshot 0 goes, A maps S[1], S[2], S[3] to 0, 1, 2 and
    // B maps them to 2, 1, 0.
    const struct {
        int Deleted;
        tSnaps A, B;
        std::vector<int32_t> MapA, MapB;
    } steps[] = {
        {0, {S[1], S[2], S[3]}, {S[3], S[2], S[1]}, {-1, 0, 1, 2}, {-1, 2, 1, 0}},
        // Each removal finds its entry through the map the one before left.
        {2, {S[1], S[3]}, {S[3], S[1]}, {-1, 0, -1, 1}, {-1, 1, -1, 0}},
        {3, {S[1]}, {S[1]}, {-1, 0, -1, -1}, {-1, 0, -1, -1}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE("snapshot " + std::to_string(step.Deleted) + " deleted");
        // Takes the snapshot out of the setlists alone; it stays in the snapshot list, so the
        // pointers in S remain valid.
        L().RemoveSnapshotFromAllSetlist(S[size_t(step.Deleted)]);
        EXPECT_EQ(Entries(*a), step.A);
        EXPECT_EQ(Entries(*b), step.B);
        EXPECT_EQ(mapped(*a), step.MapA);
        EXPECT_EQ(mapped(*b), step.MapB);
    }
}

TEST_F(SetlistsTest, SteppingSkipsSnapshotsMarkedToBeSkipped) {
    tSetlistRec* r = Make("A", {3, 2, 1, 0});
    // There is no current setlist yet, so there is nothing to step through.
    EXPECT_EQ(L().GetRecallSnapshotIndexInMainList(1), -1);
    L().CurrentSetlistIndex = 0;
    r->SelectedSnapshotIndex = 0;
    S[2]->SkipPrevNext = true;
    // From entry 0 the next is S[2], which is skipped, and then S[1]. The answer is its position
    // in the snapshot list, 1, not its entry position, 2.
    EXPECT_EQ(L().GetRecallSnapshotIndexInMainList(1), 1);
    // Stepping back from the first entry finds nothing; it does not wrap to the end, nor does
    // stepping on from the last.
    EXPECT_EQ(L().GetRecallSnapshotIndexInMainList(-1), -1);
    r->SelectedSnapshotIndex = 3;
    EXPECT_EQ(L().GetRecallSnapshotIndexInMainList(-1), 1);
    EXPECT_EQ(L().GetRecallSnapshotIndexInMainList(1), -1);
}

TEST_F(SetlistsTest, SetlistIndexesFollowTheSnapshotList) {
    tSetlistRec* r = Make("A", {2, 0});
    L().CurrentSetlistIndex = 0;
    // The surface index sets the selected entry and the current index the current entry. The rows
    // run on the same setlist: the second expects the selection 1 that the first left. Snapshot
    // position 1 is not in the setlist and gives -1, and a surface index of 9, past the list,
    // gives entry 0.
    struct {
        int32_t Surface, Current, Selected, CurrentEntry;
    } cases[] = {{0, 2, 1, 0}, {-1, -1, 1, -1}, {1, 0, -1, 1}, {9, 3, 0, -1}};
    for (const auto& c : cases) {
        SnapshotList().SurfaceSnapshotIndex = c.Surface;
        SnapshotList().CurrentSnapshotIndex = c.Current;
        L().UpdateSetlistIndexes();
        EXPECT_EQ(r->SelectedSnapshotIndex, c.Selected);
        EXPECT_EQ(r->CurrentSnapshotIndex, c.CurrentEntry);
    }
}

TEST_F(SetlistsTest, Command1861ChangesTheSetlistsAndPassesItselfOn) {
    RegisterSetlistCommands();
    testsupport::tLinkCallsDouble links;
    std::vector<std::string> sent;
    // Records what would go out to the networked consoles as section/sub-ID, index and value.
    links.OnNetBroadcastCommand = [&](uint16_t id, uint16_t sub, int32_t i, int32_t v) {
        sent.push_back(std::to_string(id) + "/" + std::to_string(sub) + " " + std::to_string(i) + " " + std::to_string(v));
    };
    links.OnNetBroadcastCommandText = [&](uint16_t id, uint16_t sub, int32_t i, const std::string& t) {
        sent.push_back(std::to_string(id) + "/" + std::to_string(sub) + " " + std::to_string(i) + " " + t);
    };
    tCommandList& c = CommandList();
    c.Execute(1861, 1, -1, 0, true);
    // The last argument is false, so the setlist is created but does not appear among the commands
    // sent.
    c.Execute(1861, 1, 0, 0, false);
    // The stored name is cut to 31 characters, while the full text is passed on.
    c.ExecuteText(1861, 3, 1, "Second act, with a name longer than 31 characters", true);
    c.ExecuteText(1861, 3, 7, "nobody", true);   // no such setlist: nothing at all
    c.Execute(1861, 2, 1, 0, true);
    // After the duplicate there are three setlists, the unnamed one first. This moves it to the
    // end, and the delete that follows removes the second of the two named ones.
    c.Execute(1861, 5, 0, 2, true);
    c.Execute(1861, 4, 1, 0, true);
    ASSERT_EQ(L().Count(), 2);
    EXPECT_EQ(L().SetList(0)->Name.str(), "Second act, with a name longer ");
    EXPECT_EQ(L().SetList(1)->Name.str(), "");
    EXPECT_EQ(sent, (std::vector<std::string>{"1861/1 -1 0", "1861/3 1 Second act, with a name longer than 31 characters",
                                              "1861/2 1 0", "1861/5 0 2", "1861/4 1 0"}));
    EXPECT_TRUE(SessionFlags().SessionModified);
}

// Command 1861 on a loaded show ("Act 1" with snapshots 3 and 1, an empty setlist, the first
// current), one command after another: the section as stored after each, what the panel hears
// and what goes to the networked consoles. Commands that name no setlist, or move to a negative
// place, are refused whole. The snapshot list's bytes never change.
TEST_F(SetlistsTest, EachCommandChangesTheStoredSectionAndTellsThePanelAndTheNetwork) {
    RegisterSetlistCommands();
    tPXStream in(Hex(kTwoSetlists));
    LoadSetlistSection(in);
    testsupport::tLinkCallsDouble links;
    std::vector<std::string> sent;
    links.OnNetBroadcastCommand = [&](uint16_t id, uint16_t sub, int32_t i, int32_t v) {
        sent.push_back(std::to_string(id) + "/" + std::to_string(sub) + " " + std::to_string(i) + " " + std::to_string(v));
    };
    links.OnNetBroadcastCommandText = [&](uint16_t id, uint16_t sub, int32_t i, const std::string& t) {
        sent.push_back(std::to_string(id) + "/" + std::to_string(sub) + " " + std::to_string(i) + " " + t);
    };
    // Collects the sub-ID each notification carries, so a wrong or repeated one shows.
    std::vector<uint16_t> heard;
    const tSubscription listening = SubscribeSession(SetlistsChanged, [&](uint16_t Sub) { heard.push_back(Sub); });
    const auto snapshots = [] {
        return Written([](tPXStream& out) {
            // The stored form depends on the version in the stream, so it is set to the running
            // program's.
            out.Context.FileVersion = ProgramVersion().Build;
            SnapshotList().Store(out);
        });
    };
    const std::string snapshotBytes = snapshots();

    const std::string act = Name31("05 41 63 74 20 31", 5) + " 02 00 00 00 02 00 00 00 00 00 00 00 ";
    const std::string empty = Name31("00", 0) + " 00 00 00 00 ";
    const std::string encore = Name31("06 45 6e 63 6f 72 65", 6) + " 00 00 00 00 ";
    struct tCase {
        const char* What;
        uint16_t Sub;
        int32_t Index, Value;
        const char* Text;   // for the rename
        std::string Section;
        std::string Sent;   // empty: refused, nothing passed on
    };
    // Each row starts from the section the row before left, so the order matters. The selection
    // row leaves the bytes alone but still counts as accepted: it is passed on, heard and marks
    // the session as modified.
    const tCase cases[] = {
        {"new setlist appended", 1, 2, 0, nullptr, "73 00 03 00 00 00 " + act + empty + empty + "00 00 00 00",
         "1861/1 2 0"},
        {"renamed", 3, 2, 0, "Encore", "73 00 03 00 00 00 " + act + empty + encore + "00 00 00 00", "1861/3 2 Encore"},
        {"the current one duplicated after itself", 2, 0, 0, nullptr,
         "73 00 04 00 00 00 " + act + act + empty + encore + "00 00 00 00", "1861/2 0 0"},
        {"moved before the current one, which moves on", 5, 3, 0, nullptr,
         "73 00 04 00 00 00 " + encore + act + act + empty + "01 00 00 00", "1861/5 3 0"},
        {"moved past the end goes last", 5, 0, 9, nullptr,
         "73 00 04 00 00 00 " + act + act + empty + encore + "00 00 00 00", "1861/5 0 9"},
        {"deleted after the current one", 4, 2, 0, nullptr, "73 00 03 00 00 00 " + act + act + encore + "00 00 00 00",
         "1861/4 2 0"},
        {"the current one deleted: none is current", 4, 0, 0, nullptr,
         "73 00 02 00 00 00 " + act + encore + "ff ff ff ff", "1861/4 0 0"},
        {"selection changes nothing", 6, 0, 0, nullptr, "73 00 02 00 00 00 " + act + encore + "ff ff ff ff",
         "1861/6 0 0"},
        {"a move of no setlist", 5, 2, 0, nullptr, "73 00 02 00 00 00 " + act + encore + "ff ff ff ff", ""},
        {"a move to a negative place", 5, 0, -1, nullptr, "73 00 02 00 00 00 " + act + encore + "ff ff ff ff", ""},
        {"a duplicate of no setlist", 2, -1, 0, nullptr, "73 00 02 00 00 00 " + act + encore + "ff ff ff ff", ""},
        {"a delete of no setlist", 4, 2, 0, nullptr, "73 00 02 00 00 00 " + act + encore + "ff ff ff ff", ""},
        {"a rename of no setlist", 3, 5, 0, "Nobody", "73 00 02 00 00 00 " + act + encore + "ff ff ff ff", ""},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.What);
        sent.clear();
        heard.clear();
        // Cleared for each row together with the two records, so that a refused command can be
        // seen to leave it false.
        SessionFlags().SessionModified = false;
        // A text is given for the renames alone, and they go through the call that takes text.
        if (c.Text) CommandList().ExecuteText(SetlistCommandSection, c.Sub, c.Index, c.Text, true);
        else CommandList().Execute(SetlistCommandSection, c.Sub, c.Index, c.Value, true);
        EXPECT_EQ(Written(StoreSetlistSection), ToHex(Hex(c.Section)));
        const bool refused = c.Sent.empty();
        EXPECT_EQ(sent, refused ? std::vector<std::string>{} : std::vector<std::string>{c.Sent});
        // A single notification for each accepted command and none for a refused one.
        EXPECT_EQ(heard, refused ? std::vector<uint16_t>{} : std::vector<uint16_t>{c.Sub});
        EXPECT_EQ(SessionFlags().SessionModified, !refused);
        EXPECT_EQ(snapshots(), snapshotBytes);
    }
}

TEST_F(SetlistsTest, TheSelectionCommandsWorkThroughTheCurrentSetlist) {
    // Both sets are needed: the commands run here belong to section 1800, while the setlist
    // commands are those of 1861.
    RegisterSetlistCommands();
    RegisterSnapshotCommands();
    Make("A", {3, 1});
    // The value is the setlist to make current. Until then none is, and the commands below would
    // have no setlist to work on.
    CommandList().Execute(1800, 222, 0, 0, false);
    EXPECT_EQ(L().CurrentSetlistIndex, 0);
    // Adds the snapshot at list position 0 to the end of the current setlist.
    CommandList().Execute(1800, 221, 0, 0, false);
    EXPECT_EQ(Entries(*L().SetList(0)), (std::vector<tConsoleSnapshot*>{S[3], S[1], S[0]}));
    // The snapshot at list position 1 is also entry 1 here, so all three positions read 1.
    CommandList().Execute(1800, 187, 1, 1, false);
    EXPECT_EQ(SnapshotList().SurfaceSnapshotIndex, 1);
    EXPECT_EQ(SnapshotList().CurrentSnapshotIndex, 1);
    EXPECT_EQ(L().SetList(0)->SelectedSnapshotIndex, 1);
    // Removes entry 0 of the setlist, which is S[3], not the snapshot at list position 0.
    CommandList().Execute(1800, 220, 0, 0, false);
    EXPECT_EQ(Entries(*L().SetList(0)), (std::vector<tConsoleSnapshot*>{S[1], S[0]}));
    // A value past the last setlist leaves none current.
    CommandList().Execute(1800, 222, 0, 5, false);
    EXPECT_EQ(L().CurrentSetlistIndex, -1);
}

TEST_F(SetlistsTest, TheSnapshotStoreSeesTheCurrentSetlistThroughItsServices) {
    // Connects the snapshot list to the setlists, so that its lookups below can go through the
    // current one.
    RegisterSetlistServices();
    Make("A", {3, 1});
    // Without a current setlist the index is a position in the snapshot list.
    EXPECT_EQ(SnapshotList().GetSnapshot(0), S[0]);
    L().CurrentSetlistIndex = 0;
    L().SetList(0)->SelectedSnapshotIndex = 1;
    // The same index now means an entry of the current setlist, whose first one is S[3].
    EXPECT_EQ(SnapshotList().GetSnapshot(0), S[3]);
    // The setlist has two entries, so 2 gives null although the snapshot list holds four.
    EXPECT_EQ(SnapshotList().GetSnapshot(2), nullptr);
    EXPECT_EQ(SnapshotList().GetSurfaceSnapshotIndex(), 1);
}

TEST_F(SetlistsTest, ATheatreConsoleDropsTheLoadedCurrentSetlist) {
    // Set before the load, which is where the flag takes effect.
    ConsoleMapGlobals().TheatreFlag = true;
    tPXStream in(Hex("73 00 01 00 00 00 " + Name31("00", 0) + " 00 00 00 00 00 00 00 00"));
    LoadSetlistSection(in);
    EXPECT_EQ(L().Count(), 1);
    // The bytes name setlist 0 as current. The setlist itself is loaded, but the choice is
    // dropped.
    EXPECT_EQ(L().CurrentSetlistIndex, -1);
}

} // namespace zx::cuetest

}  // namespace

}  // namespace zx::test_SetlistsTest
