// The stored automation: the event records of the events section (also a mix file's body)
// and the automation mode list, against bytes written out by hand.
#include "tests/snapshots/AutomationTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_AutomationSectionsTest {

namespace {

namespace autotest {
using namespace ::zx::autotest;

using Sections = AutomationFixture;

const std::string EndRecord = "00 00 00 00 00 00 20 00 00 00 00 00";

TEST_F(Sections, AnEmptyStoreIsTheEndRecordAlone) {
    EXPECT_EQ(ToHex(StoredEvents()), EndRecord);
    EXPECT_TRUE(LoadEvents(EndRecord));
    EXPECT_EQ(L().EventsCount, 0);
}

TEST_F(Sections, EventsAtTimeZeroNeedNoTimeRecord) {
    tController &a = InputController(0), &b = InputController(1);
    L().CreateEvent(0, &a, 1.0f, 0, false);
    L().CreateEvent(0, &b, -2.5f, 0, false);
    // Newest first: input 1 (channel 1), then input 0.
    EXPECT_EQ(ToHex(StoredEvents()), "21 0c 00 01 01 00 82 00 00 00 20 c0 "
                                     "21 0c 00 00 01 00 82 00 00 00 80 3f " + EndRecord);
}

// Input 0's fader at 0 (1.0) and 100 (2.0, superseded by 3.0 pending), input 1's mute at
// 100, and a snapshot recall of snapshot 2.00 at 300.
const std::string Recorded =
    "21 0c 00 00 01 00 82 00 00 00 80 3f "
    "64 00 00 00 00 00 00 00 00 00 00 00 "
    "22 0c 00 01 01 00 82 00 00 00 80 3f "
    "21 0c 00 00 01 00 83 00 00 00 40 40 "
    "21 0c 00 00 01 00 c2 00 00 00 00 40 "
    "2c 01 00 00 00 00 00 00 00 00 00 00 "
    "00 00 00 00 7f 00 92 00 00 00 48 43 " +
    EndRecord;

TEST_F(Sections, RecordedEventsAreStoredWithTheirTimesFlagsAndSnapshots) {
    Take(nullptr, 100);
    tConsoleSnapshot* two = Take(nullptr, 200);
    tController &f = InputController(0), &m = InputController(1, 34);
    L().CreateEvent(0, &f, 1.0f, 0, false);
    L().CreateEvent(100, &f, 2.0f, 0, false);
    L().CreateEvent(100, &f, 3.0f, efPending, false);
    L().CreateEvent(100, &m, 1.0f, 0, false);
    L().DeleteEvent(L().FindControllerEvent(&m, 0));   // its automatic start at 0
    L().CreateEvent(300, L().SnapshotAutomationControl(), 200.0f, 0, false, two);
    EXPECT_EQ(ToHex(StoredEvents()), Recorded);
}

TEST_F(Sections, RecordedEventsLoadIntoTheChainAndStoreAgainUnchanged) {
    Take(nullptr, 100);
    tConsoleSnapshot* two = Take(nullptr, 200);
    ASSERT_TRUE(LoadEvents(Recorded));
    EXPECT_EQ(L().EventsCount, 5);
    tController &f = InputController(0), &m = InputController(1, 34);
    EXPECT_EQ(Chain(), (std::vector<std::string>{"0:1", "100:1", "100:3", "100:2", "300:200"}));
    EXPECT_EQ(L().FindControllerEvent(&f, 100)->EventData.Value, 3.0f);
    EXPECT_EQ(L().FindControllerEvent(&f, 100)->OldValue, 1.0f);
    EXPECT_EQ(L().GetEventCount(&m), 1);
    const tEvent* s = L().FindSnapshotEvent(0, 400);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Snapshot, two);
    EXPECT_EQ(s->EventData.Controller, L().SnapshotAutomationControl());
    EXPECT_EQ(ToHex(StoredEvents()), Recorded);
}

TEST_F(Sections, RecordsTheConsoleCannotPlaceAreSkipped) {
    Take(nullptr, 100);
    const std::string text =
        "21 0c 00 3f 01 00 82 00 00 00 80 3f "    // input 64: not on this console
        "00 00 00 00 05 00 92 00 00 00 c8 42 "    // fixed index, not the snapshot lane
        "00 00 00 00 7f 00 92 00 00 00 96 43 "    // snapshot 3.00: none
        "21 0c 00 02 01 00 82 00 00 00 00 40 " + EndRecord;
    EXPECT_TRUE(LoadEvents(text));
    EXPECT_EQ(L().EventsCount, 2);
    EXPECT_EQ(L().GetEventCount(&InputController(2)), 1);
    const tEvent* s = L().FindSnapshotEvent(0, 0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Snapshot, nullptr);
}

TEST_F(Sections, OlderFilesNumberTheirChannelTypesTheOldWay) {
    // Type 3 of before version 900 is the aux outputs (5) now.
    const std::string text = "21 0c 00 00 03 00 80 00 00 00 80 3f " + EndRecord;
    ASSERT_TRUE(LoadEvents(text, 899));
    ASSERT_EQ(L().EventsCount, 1);
    const tRTControl* c = L().FirstEvent->next->EventData.Controller;
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->ID.ChannelType, 5);
    EXPECT_EQ(L().FirstEvent->next->EventData.Flags, 0x82);
    L().ClearEvents();
    // The same record of a current file names no controller of this console.
    ASSERT_TRUE(LoadEvents(text));
    EXPECT_EQ(L().EventsCount, 0);
}

TEST_F(Sections, ControllersThatCannotBeAutomatedAreSkipped) {
    tControllerLibrary* lib = InputController(0).Lib;
    lib->AutoFlags |= 0x01;
    EXPECT_TRUE(LoadEvents("21 0c 00 00 01 00 82 00 00 00 80 3f " + EndRecord));
    lib->AutoFlags &= static_cast<uint8_t>(~0x01);
    EXPECT_EQ(L().EventsCount, 0);
}

TEST_F(Sections, AFailedAllocationReadsOnButReportsIt) {
    L().Pool.Limit = 1;
    tPXStream S(Hex("21 0c 00 00 01 00 82 00 00 00 80 3f "
                    "21 0c 00 01 01 00 82 00 00 00 80 3f "
                    "21 0c 00 02 01 00 82 00 00 00 80 3f " + EndRecord + " ff ff"));
    EXPECT_FALSE(LoadAutomationEvents(S));
    EXPECT_EQ(L().EventsCount, 1);
    EXPECT_EQ(S.Position(), 48);   // after the end record
}

TEST_F(Sections, TimesStayInOrderWhateverTheFileSays) {
    // A time going backwards and one beyond the day: the chain stays sorted.
    const std::string text =
        "c8 00 00 00 00 00 00 00 00 00 00 00 "
        "21 0c 00 00 01 00 82 00 00 00 80 3f "
        "64 00 00 00 00 00 00 00 00 00 00 00 "
        "21 0c 00 01 01 00 82 00 00 00 80 3f "
        "ff ff ff 7f 00 00 00 00 00 00 00 00 "
        "21 0c 00 02 01 00 82 00 00 00 80 3f";   // and no end record
    EXPECT_TRUE(LoadEvents(text));
    std::vector<int32_t> times;
    for (const tEvent* e = L().FirstEvent->next; e != L().LastEvent; e = e->next) times.push_back(e->Timecode);
    EXPECT_EQ(times, (std::vector<int32_t>{200, 200, EndOfTimeline() - 1}));
}

TEST_F(Sections, TheModeListHoldsTheControllersAboveOff) {
    InputController(0).AutoMode = amWrite;
    InputController(1).AutoMode = amPlay;
    InputController(2, 34).AutoMode = amOff;
    tPXStream S;
    StoreAutoModeList(S);
    // Items in key order, a new item ahead of equal keys.
    const std::string text = "02 00 00 00 08 00 21 0c 00 01 01 02 08 00 21 0c 00 00 01 04";
    EXPECT_EQ(ToHex(S.Bytes()), text);

    InputController(0).AutoMode = InputController(1).AutoMode = amOff;
    tPXStream In(Hex("03 00 00 00 08 00 21 0c 00 01 01 02 08 00 21 0c 00 00 01 04 "
                     "08 00 21 0c 00 02 01 09"));   // mode 9 is none
    LoadAutoModeList(In);
    ProcessInputQueue();
    EXPECT_EQ(InputController(0).AutoMode, amWrite);
    EXPECT_EQ(InputController(1).AutoMode, amPlay);
    EXPECT_EQ(InputController(2).AutoMode, amOff);
}

} // namespace zx::autotest

}  // namespace

}  // namespace zx::test_AutomationSectionsTest
