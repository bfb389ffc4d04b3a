// The event store: chain and indexes, creation order, supersession, old values, deletion,
// lookups, trimming and renumbering across a change of console structure.
#include "tests/snapshots/AutomationTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_AutomationEventsTest {

namespace {

namespace autotest {
using namespace ::zx::autotest;

using Store = AutomationFixture;

// Both sentinels stay linked but are not counted in EventsCount, so an empty store still has one
// at time 0 and one at the end of the timeline. Two indexes exist before a controller has any
// event.
TEST_F(Store, AnEmptyStoreHasTheSentinelsAndTheFixedIndexes) {
    EXPECT_EQ(L().EventsCount, 0);
    EXPECT_EQ(L().FirstEvent->next, L().LastEvent);
    EXPECT_EQ(L().FirstEvent->Timecode, 0);
    EXPECT_EQ(L().LastEvent->Timecode, EndOfTimeline());
    ASSERT_EQ(L().Count(), 2);
    tRTControl* lane = L().SnapshotAutomationControl();
    ASSERT_NE(lane, nullptr);
    EXPECT_EQ(lane->EventIndex, 0);
    EXPECT_EQ(lane->ID.ChannelType, SnapshotLaneChannelType);
    // Each index's position equals its controller's EventIndex. The later tests rely on this when
    // they look up an index by number.
    EXPECT_EQ(L().EventIndex(1)->Controller->EventIndex, 1);
    // With nothing to play, the play cursor rests on the first sentinel rather than on null.
    EXPECT_EQ(L().PlayEvent, L().FirstEvent);
}

// A controller's level must be defined from time 0. A first event at 5000 with value 3 therefore
// makes a second event at 0 with the same value, and the count is 2.
TEST_F(Store, AControllersFirstEventLaterThanZeroAlsoStartsItAtZero) {
    tController& f = InputController(0);
    tEvent* e = L().CreateEvent(5000, &f, 3.0f, 0, false);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(Chain(), (std::vector<std::string>{"0:3", "5000:3"}));
    EXPECT_EQ(L().EventsCount, 2);
    // Indexes 0 and 1 are the fixed ones, so the first controller to get events takes 2.
    EXPECT_EQ(f.EventIndex, 2);
    EXPECT_EQ(L().GetEventCount(&f), 2);
    EXPECT_EQ(e->EventData.Flags, 0x82);
    EXPECT_TRUE(L().Changed);
}

TEST_F(Store, ANewerEventAtTheSameTimeSupersedesTheOlderAndComesFirst) {
    tController& f = InputController(0);
    tEvent* older = L().CreateEvent(100, &f, 1.0f, 0, false);
    tEvent* newer = L().CreateEvent(100, &f, 2.0f, 0, false);
    // The 0:1 entry is the start made along with the first event at 100. The superseded event
    // stays in the chain behind the one that replaced it.
    EXPECT_EQ(Chain(), (std::vector<std::string>{"0:1", "100:2", "100:1"}));
    EXPECT_EQ(older->EventData.Flags & efSuperseded, efSuperseded);
    EXPECT_EQ(newer->EventData.Flags & efSuperseded, 0);
    EXPECT_EQ(L().FindControllerEvent(&f, 100), newer);
    // Item 0 of the index is the start at 0. The index keeps the same order as the chain, newer
    // before older at equal times.
    EXPECT_EQ(L().EventIndex(2)->Items(1), newer);
    EXPECT_EQ(L().EventIndex(2)->Items(2), older);
}

TEST_F(Store, EventsOfDifferentControllersAtOneTimeAreChainedNewestFirst) {
    tController &a = InputController(0), &b = InputController(1);
    L().CreateEvent(0, &a, 1.0f, 0, false);
    L().CreateEvent(0, &b, 2.0f, 0, false);
    L().CreateEvent(700, &a, 3.0f, 0, false);
    L().CreateEvent(700, &b, 4.0f, 0, false);
    // Created last but earliest in time after 0: it has to be linked in between the events at 0
    // and those at 700, not appended.
    L().CreateEvent(300, &a, 5.0f, 0, false);
    EXPECT_EQ(Chain(), (std::vector<std::string>{"0:2", "0:1", "300:5", "700:4", "700:3"}));
}

TEST_F(Store, OldValuesChainForwardsAndBackwards) {
    tController& f = InputController(0);
    L().CreateEvent(0, &f, 1.0f, 0, false);
    tEvent* last = L().CreateEvent(200, &f, 5.0f, 0, false);
    // Forward: the new event's old value is its predecessor's value; the next one's old
    // value becomes the new value.
    tEvent* mid = L().CreateEvent(100, &f, 3.0f, 0, false);
    // The event at 100 falls between 1 at time 0 and 5 at time 200, so it takes 1 as its old value
    // and the event at 200 gets 3 instead of 1.
    EXPECT_EQ(mid->OldValue, 1.0f);
    EXPECT_EQ(last->OldValue, 3.0f);
    // Reverse: the value belongs to the span before the event.
    tEvent* rev = L().CreateEvent(150, &f, 9.0f, 0, true);
    EXPECT_EQ(rev->OldValue, 9.0f);
    EXPECT_EQ(mid->EventData.Value, 9.0f);
    // Before this insertion the event at 200 had old value 3, and the new event takes that as its
    // value. The span from 100 to 150 now plays 9, while the level from 150 to 200 stays 3.
    EXPECT_EQ(rev->EventData.Value, 3.0f);   // the next event's old value
}

TEST_F(Store, FindEventGivesTheEventInForce) {
    tController& f = InputController(0);
    L().CreateEvent(0, &f, 1.0f, 0, false);
    L().CreateEvent(100, &f, 2.0f, 0, false);
    L().CreateEvent(100, &f, 3.0f, 0, false);   // supersedes 2
    L().CreateEvent(300, &f, 4.0f, 0, false);
    // Each event holds from its own time until the next: 99 still gives 1 and 100 already gives 3.
    // The last event holds without end.
    const struct {
        int32_t T;
        float Level;
    } cases[] = {{0, 1}, {99, 1}, {100, 3}, {299, 3}, {300, 4}, {1000000, 4}};
    for (const auto& c : cases) {
        float level = 0;
        ASSERT_NE(L().GetControllerLevel(c.T, &f, level), nullptr) << c.T;
        EXPECT_EQ(level, c.Level) << c.T;
    }
    // A controller without events: its default.
    float level = 0;
    // A null result does not mean the level is unset: it is filled with the controller's default,
    // here -150.
    EXPECT_EQ(L().GetControllerLevel(50, &InputController(1), level), nullptr);
    EXPECT_EQ(level, -150.0f);
    EXPECT_EQ(L().FindControllerEvent(nullptr, 50), nullptr);
}

TEST_F(Store, DeletingAnIndexsLastEventFreesItAndShiftsTheLaterIndexes) {
    tController &a = InputController(0), &b = InputController(1), &c = InputController(2);
    tEvent* ea = L().CreateEvent(0, &a, 1.0f, 0, false);
    L().CreateEvent(0, &b, 1.0f, 0, false);
    L().CreateEvent(0, &c, 1.0f, 0, false);
    ASSERT_EQ(L().Count(), 5);
    // The indexes are a at 2, b at 3 and c at 4. Removing a's only event removes its index, and
    // the later ones move down by one, along with the EventIndex kept in their controllers.
    L().DeleteEvent(ea);
    EXPECT_EQ(a.EventIndex, -1);
    EXPECT_EQ(b.EventIndex, 2);
    EXPECT_EQ(c.EventIndex, 3);
    EXPECT_EQ(L().Count(), 4);
    EXPECT_EQ(L().EventIndex(3)->Controller, &c);
    // The fixed indexes stay even without events.
    tEvent* s = L().CreateEvent(0, L().SnapshotAutomationControl(), 100.0f, 0, false);
    EXPECT_EQ(s->EventData.Flags, 0x92);
    L().DeleteEvent(s);
    EXPECT_EQ(L().Count(), 4);
    EXPECT_EQ(L().SnapshotAutomationControl()->EventIndex, 0);
}

TEST_F(Store, DeletingTheEventUnderThePlayCursorMovesItAgainstTheDirection) {
    for (const bool reverse : {false, true}) {
        L().ClearEvents();
        tController& f = InputController(0);
        tEvent* a = L().CreateEvent(0, &f, 1.0f, 0, false);
        tEvent* b = L().CreateEvent(10, &f, 2.0f, 0, false);
        tEvent* c = L().CreateEvent(20, &f, 3.0f, 0, false);
        TransportState().Flags = reverse ? tTransportState::tfReverse : 0;
        L().PlayEvent = b;
        L().DeleteEvent(b);
        // Playing forwards, the cursor steps back to the event at 10's predecessor at 0. In
        // reverse it goes to the one at 20.
        EXPECT_EQ(L().PlayEvent, reverse ? c : a) << reverse;
    }
    TransportState().Flags = 0;
}

TEST_F(Store, DeleteEventsTakesTheControllersOfTheRangeOnly) {
    tController &a = InputController(0), &b = InputController(1), &m = InputController(0, 34);
    for (tController* c : {&a, &b, &m}) {
        L().CreateEvent(100, c, 1.0f, 0, false);
        L().CreateEvent(200, c, 2.0f, 0, false);
    }
    // Each of the three controllers has a start at 0 besides its events at 100 and 200, which
    // makes nine.
    ASSERT_EQ(L().EventsCount, 9);
    // Input 0's fader only, from 50 to 150.
    L().DeleteEvents(50, 150, a.ID, a.ID);
    EXPECT_EQ(L().GetEventCount(&a), 2);
    EXPECT_EQ(L().GetEventCount(&m), 3);
    // The whole of input 0, all times.
    tControlID hi = a.ID;
    // Module and parameter running from 0 to 255 cover every controller of the channel.
    hi.Module = hi.Parameter = 255;
    tControlID lo = a.ID;
    lo.Module = lo.Parameter = 0;
    L().DeleteEvents(0, INT32_MAX, lo, hi);
    EXPECT_EQ(a.EventIndex, -1);
    EXPECT_EQ(m.EventIndex, -1);
    EXPECT_EQ(L().GetEventCount(&b), 3);
    // The indexes were a at 2, b at 3 and the mute at 4, so b moves down one place when both
    // others go.
    EXPECT_EQ(b.EventIndex, 2);
    int32_t max = -1;
    L().GetMaxTime(max);
    EXPECT_EQ(max, 200);
}

TEST_F(Store, TrimmingARangeAddsBoundariesAtBothEnds) {
    tController& f = InputController(0);
    L().CreateEvent(0, &f, -20.0f, 0, false);
    L().CreateEvent(100, &f, -10.0f, 0, false);
    L().CreateEvent(500, &f, -5.0f, 0, false);
    L().TrimControllerEvents(50, 300, 2.0f, &f);
    // A boundary at 50 with the level before it (trimmed), 100 trimmed, the untrimmed -10
    // again at 300, 500 untouched.
    EXPECT_EQ(Chain(), (std::vector<std::string>{"0:-20", "50:-18", "100:-8", "300:-10", "500:-5"}));
    float level;
    L().GetControllerLevel(300, &f, level);
    EXPECT_EQ(level, -10.0f);
    // The old value follows the new boundary at 300, not the trimmed -8 at 100.
    EXPECT_EQ(L().FindControllerEvent(&f, 500)->OldValue, -10.0f);
}

TEST_F(Store, TrimmingPastTheLastEventResumesTheUntrimmedLevelAtTheEnd) {
    tController& f = InputController(0);
    L().CreateEvent(0, &f, -20.0f, 0, false);
    L().TrimControllerEvents(0, 300, 6.0f, &f);
    // The range begins on an existing event, which is trimmed in place from -20 to -14, so no
    // extra boundary is added at 0.
    EXPECT_EQ(Chain(), (std::vector<std::string>{"0:-14", "300:-20"}));
}

TEST_F(Store, ResequencingChainsOldValuesFromTheDefault) {
    tController& f = InputController(0);
    tEvent* a = L().CreateEvent(0, &f, 1.0f, 0, false);
    tEvent* b = L().CreateEvent(10, &f, 2.0f, 0, false);
    // Spoils both old values, so that the right ones can only come from resequencing.
    a->OldValue = b->OldValue = 77.0f;
    L().ResequenceValues();
    EXPECT_EQ(a->OldValue, -150.0f);
    EXPECT_EQ(b->OldValue, 1.0f);
}

TEST_F(Store, ForEachEventInRangeSkipsSupersededAndForeignEvents) {
    tController &a = InputController(0), &b = InputController(1);
    L().CreateEvent(10, &a, 1.0f, 0, false);
    L().CreateEvent(10, &a, 2.0f, 0, false);
    L().CreateEvent(20, &b, 3.0f, 0, false);
    std::vector<std::string> seen;
    L().ForEachEventInRange(
        5, 100, [&](int32_t T, tRTControl*, float V) { seen.push_back(std::to_string(T) + ":" + Num(V)); }, a.ID,
        a.ID);
    // The start at 0 lies before the range, the 1 at time 10 is superseded, and the event at 20
    // belongs to another controller.
    EXPECT_EQ(seen, (std::vector<std::string>{"10:2"}));
    // CountEvents does include superseded events: the start at 0 and both at 10.
    EXPECT_EQ(L().EventIndex(a.EventIndex)->CountEvents(0, 11), 3);
}

TEST_F(Store, AnEventThatCannotBeHadChangesNothing) {
    tController& f = InputController(0);
    // Creating this event takes two from the pool, the start at 0 and the one at 5000, and only
    // the first can be had.
    L().Pool.Limit = 1;
    EXPECT_EQ(L().CreateEvent(5000, &f, 1.0f, 0, false), nullptr);
    EXPECT_EQ(L().EventsCount, 1);   // the start at 0 was made, the second failed
    EXPECT_EQ(Chain(), (std::vector<std::string>{"0:1"}));
    EXPECT_EQ(L().CreateEvent(6000, &InputController(1), 1.0f, 0, false), nullptr);
    // A controller whose very first event fails is left without an index.
    EXPECT_EQ(InputController(1).EventIndex, -1);
}

TEST_F(Store, RenumberingDropsTheEventsOfARemovedChannelAndRenumbersTheRest) {
    tController &a = InputController(0), &b = InputController(1), &c = InputController(2);
    for (tController* x : {&a, &b, &c}) L().CreateEvent(100, x, 1.0f, 0, false);
    const tControlID cid = c.ID;
    // Renumbering brackets the structure change: begin while the old channels still exist, change,
    // delete the events left without a number, then end.
    L().Begin_Renumbering_Events();
    // The structure change: input 1 goes.
    tGroup* inputs = nullptr;
    for (tGroup* g : *Console())
        if (g->ID == 1) inputs = g;
    inputs->Delete(1);
    L().Delete_Unnumbered_Events();
    L().End_Renumbering_Events();
    EXPECT_EQ(L().EventsCount, 4);
    ASSERT_EQ(L().Count(), 4);
    tController* c2 = Console()->FindControllerID(cid);
    ASSERT_EQ(c2, &c);
    EXPECT_EQ(a.EventIndex, 2);
    EXPECT_EQ(c.EventIndex, 3);
    // Starts after the two fixed indexes and checks that position and EventIndex still agree once
    // the gap has closed.
    for (int32_t i = 2; i < L().Count(); ++i) EXPECT_EQ(L().Items(i)->Controller->EventIndex, i);
    for (const tEvent* e = L().FirstEvent->next; e != L().LastEvent; e = e->next)
        EXPECT_TRUE(e->EventData.Controller == &a || e->EventData.Controller == &c);
}

TEST_F(Store, ClearEventsGivesEveryControllerItsIndexBack) {
    tController& f = InputController(0);
    L().CreateEvent(100, &f, 1.0f, 0, false);
    L().ClearEvents();
    EXPECT_EQ(f.EventIndex, -1);
    EXPECT_EQ(L().EventsCount, 0);
    EXPECT_EQ(L().Count(), 2);
    // Creating an event sets Changed; clearing the store resets it.
    EXPECT_FALSE(L().Changed);
}

} // namespace zx::autotest

}  // namespace

}  // namespace zx::test_AutomationEventsTest
