// Recording, playback, chase and settling a pass, driven by a time code the tests step.
#include <map>

#include "foundation/CommandManager.h"
#include "foundation/Upward.h"
#include "snapshots/AutomationPlay.h"
#include "snapshots/automation/TransportModules.h"
#include "tests/snapshots/AutomationTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_AutomationPlayTest {

namespace {

namespace autotest {
using namespace ::zx::autotest;

class Play : public AutomationFixture {
protected:
    void SetUp() override {
        AutomationFixture::SetUp();
        TransportState().Flags = 0;
        TransportState().Playing = false;
        TransportState().Timecode = 0;
        EnsureCommandList();
        // The snapshot command records the positions it is asked to recall.
        CommandList().CreateItem(SnapshotCommandSection, RecallSnapshotItem, "Recall Snapshot", 0,
                                 [this](tCommandList*, uint16_t, int32_t Index, int32_t, bool) {
                                     Recalled.push_back(Index);
                                 },
                                 -1, 100000);
    }
    void TearDown() override {
        TransportState().Flags = 0;
        TransportState().Playing = false;
        AutomationFixture::TearDown();
    }

    // Input 0's fader: -20 from 0, -10 at 100, -5 at 200, 0 at 400; input 1's: 1 from 0,
    // 2 at 300.
    void RecordPass() {
        tController &a = InputController(0), &b = InputController(1);
        L().CreateEvent(0, &a, -20.0f, 0, false);
        L().CreateEvent(100, &a, -10.0f, 0, false);
        L().CreateEvent(200, &a, -5.0f, 0, false);
        L().CreateEvent(400, &a, 0.0f, 0, false);
        L().CreateEvent(0, &b, 1.0f, 0, false);
        L().CreateEvent(300, &b, 2.0f, 0, false);
        for (tController* c : {&a, &b}) c->AutoMode = amPlay;
    }
    static void Run(int32_t T, bool Reverse) {
        auto& t = TransportState();
        t.Flags = static_cast<uint16_t>((t.Flags & ~tTransportState::tfReverse) | (Reverse ? tTransportState::tfReverse : 0));
        t.Timecode = T;
        PlayAutomation(T);
    }
    std::vector<int32_t> Recalled;
};

TEST_F(Play, PlayingForwardReproducesTheRecordedValuesOnce) {
    RecordPass();
    tController &a = InputController(0), &b = InputController(1);
    const struct {
        int32_t T;
        float A, B;
    } steps[] = {{0, -20, 1}, {150, -10, 1}, {200, -5, 1}, {350, -5, 2}, {1000, 0, 2}};
    for (const auto& s : steps) {
        Run(s.T, false);
        EXPECT_EQ(a.NextDBValue, s.A) << s.T;
        EXPECT_EQ(b.NextDBValue, s.B) << s.T;
    }
    EXPECT_EQ(L().PlayEvent->Timecode, 400);
    // Nothing more to play at the same time.
    a.NextDBValue = 99.0f;
    Run(1000, false);
    EXPECT_EQ(a.NextDBValue, 99.0f);
}

// A pass recorded the way a user records it: a fader in record mode moved while the time code
// runs; kept, then played back with the clock stepped forwards, backwards and chased into.
TEST_F(Play, APassRecordedFromTheFaderPlaysBackItsValuesAtTheirTimes) {
    tController& a = InputController(0);
    const std::string start = Num(a.OutputValue);
    a.ModeInput(amWrite);
    ProcessInputQueue();
    ASSERT_EQ(a.AutoMode, amWrite);
    TransportState().Playing = true;
    const struct {
        int32_t T;
        float V;
    } moves[] = {{40, -12.0f}, {120, -6.0f}, {200, -3.0f}, {360, -9.0f}};
    for (const auto& m : moves) {
        TransportState().Timecode = m.T;
        a.SurfaceInput(m.T, m.V);
        ProcessInputQueue();
        while (ProcessAutomationInput()) {
        }
    }
    for (const tEvent* e = L().FirstEvent->next; e != L().LastEvent; e = e->next)
        EXPECT_TRUE(e->EventData.Flags & efPending) << e->Timecode;
    SettleMixPass(true, true, true);
    // Writing starts with the fader's level at the start of the pass.
    EXPECT_EQ(Chain(), (std::vector<std::string>{"0:" + start, "40:-12", "120:-6", "200:-3", "360:-9"}));

    a.ModeInput(amPlay);
    ProcessInputQueue();
    while (ProcessAutomationInput()) {
    }
    TransportState().Playing = false;
    TransportState().Flags = tfLocated;
    ChaseAutomation(0);
    TransportState().Flags = 0;
    TransportState().Playing = true;
    for (const auto& m : moves) {
        Run(m.T, false);
        EXPECT_EQ(a.NextDBValue, m.V) << m.T;
        Run(m.T + 30, false);
        EXPECT_EQ(a.NextDBValue, m.V) << m.T + 30;
    }
    // Backwards: just before each move the value before it.
    for (int32_t i = 3; i >= 1; --i) {
        Run(moves[i].T - 1, true);
        EXPECT_EQ(a.NextDBValue, moves[i - 1].V) << moves[i].T - 1;
    }
    // Chased into the middle of the pass.
    TransportState().Flags = tfChase | tfLocated;
    ChaseAutomation(250);
    EXPECT_EQ(a.NextDBValue, -3.0f);
    TransportState().Flags = tfChase;
    ChaseAutomation(400);
    EXPECT_EQ(a.NextDBValue, -9.0f);
}

TEST_F(Play, SteppingTheClockBackAndForthGivesTheSameValues) {
    RecordPass();
    tController &a = InputController(0), &b = InputController(1);
    std::map<int32_t, std::pair<float, float>> forward;
    // A running clock, four sub-frames a step, never on an event's time.
    for (int32_t t = 2; t < 500; t += 4) {
        Run(t, false);
        forward[t] = {a.NextDBValue, b.NextDBValue};
        float la, lb;
        L().GetControllerLevel(t, &a, la);
        L().GetControllerLevel(t, &b, lb);
        ASSERT_EQ(forward[t], std::make_pair(la, lb)) << t;
    }
    for (int32_t t = 498; t >= 2; t -= 4) {
        Run(t, true);
        ASSERT_EQ(std::make_pair(a.NextDBValue, b.NextDBValue), forward[t]) << "back " << t;
    }
    for (int32_t t = 2; t < 500; t += 8) {
        Run(t, false);
        ASSERT_EQ(std::make_pair(a.NextDBValue, b.NextDBValue), forward[t]) << "again " << t;
    }
}

TEST_F(Play, TurningRoundPlaysTheTurningEventAgainWithItsOldValue) {
    RecordPass();
    tController& a = InputController(0);
    Run(200, false);
    ASSERT_EQ(a.NextDBValue, -5.0f);
    Run(150, true);
    EXPECT_EQ(a.NextDBValue, -10.0f);   // the event at 200 played backwards
    Run(220, false);
    EXPECT_EQ(a.NextDBValue, -5.0f);
}

TEST_F(Play, PendingAndSupersededEventsAreNotPlayed) {
    tController& a = InputController(0);
    a.AutoMode = amPlay;
    L().CreateEvent(0, &a, 1.0f, 0, false);
    L().CreateEvent(100, &a, 2.0f, 0, false);
    L().CreateEvent(100, &a, 3.0f, efPending, false);   // supersedes 2
    a.NextDBValue = 0.0f;
    Run(500, false);
    EXPECT_EQ(a.NextDBValue, 1.0f);
}

TEST_F(Play, RecordingOverACrossedEventSupersedesItAndKeepsItsNeighboursChained) {
    RecordPass();
    tController& a = InputController(0);
    TransportState().Playing = true;
    Run(50, false);
    a.AutoMode = amRecord;
    a.OutputValue = -7.0f;
    Run(150, false);
    const tEvent* crossed = nullptr;
    for (const tEvent* e = L().FirstEvent->next; e != L().LastEvent; e = e->next)
        if (e->EventData.Controller == &a && e->Timecode == 100) crossed = e;
    ASSERT_NE(crossed, nullptr);
    EXPECT_EQ(crossed->EventData.Flags & (efSuperseded | efStatic), efSuperseded);
    EXPECT_EQ(L().FindControllerEvent(&a, 200)->OldValue, -7.0f);
    EXPECT_EQ(L().FindControllerEvent(&a, 0)->EventData.Value, -7.0f);
    // The value recorded over goes to the automation input as a display record.
    tAutomationOutputRec r;
    bool found = false;
    while (RTControls().AutomationOutputQueue.Retrieve(r))
        if (r.EventData.Controller == &a && r.EventData.Flags == 0x40 && r.Timecode == 100) found = true;
    EXPECT_TRUE(found);
}

TEST_F(Play, AChaseSetsEveryControllerToItsValueAtTheTime) {
    RecordPass();
    tController &a = InputController(0), &b = InputController(1);
    TransportState().Flags = tfChase | tfLocated;
    for (const int32_t t : {250, 50, 310, 0, 999}) {
        ChaseAutomation(t);
        float la, lb;
        L().GetControllerLevel(t, &a, la);
        L().GetControllerLevel(t, &b, lb);
        EXPECT_EQ(a.NextDBValue, la) << t;
        EXPECT_EQ(b.NextDBValue, lb) << t;
        EXPECT_LT(L().PlayEvent->Timecode, std::max(t, 1)) << t;
        EXPECT_TRUE(L().PlayEvent->next->Timecode >= t || L().PlayEvent->next == L().LastEvent) << t;
    }
    // Chased to 250, playing on from there gives the event at 300 next.
    ChaseAutomation(250);
    TransportState().Flags = tfChase;   // located done: continuous play
    ChaseAutomation(320);
    EXPECT_EQ(b.NextDBValue, 2.0f);
}

// A locate the transport module has not finished makes the time code jump: the chase sets
// every controller to its value at the new time instead of playing on.
TEST_F(Play, AChaseWhileTheTransportLocatesSetsTheValuesAtTheNewTime) {
    RecordPass();
    tController& b = InputController(1);
    TransportState().Flags = tfChase | tfLocated;
    ChaseAutomation(320);
    TransportState().Flags = tfChase;
    TransportModule().LocatePending = tcLocateTo;
    ChaseAutomation(50);
    float level;
    L().GetControllerLevel(50, &b, level);
    EXPECT_EQ(b.NextDBValue, level);
    EXPECT_LT(L().PlayEvent->Timecode, 50);
}

TEST_F(Play, ChasingBeforeAControllersFirstEventGivesItsDefault) {
    tController& a = InputController(0);
    ASSERT_TRUE(LoadEvents("64 00 00 00 00 00 00 00 00 00 00 00 21 0c 00 00 01 00 82 00 00 00 80 3f "
                           "00 00 00 00 00 00 20 00 00 00 00 00"));
    a.NextDBValue = 5.0f;
    TransportState().Flags = tfLocated;
    ChaseAutomation(50);
    EXPECT_EQ(a.NextDBValue, -150.0f);
    ChaseAutomation(150);
    EXPECT_EQ(a.NextDBValue, 1.0f);
}

TEST_F(Play, SnapshotEventsRecallForwardAndTheOneBeforeInReverse) {
    tConsoleSnapshot* s1 = Take(nullptr, 100);
    tConsoleSnapshot* s2 = Take(nullptr, 200);
    tRTControl* lane = L().SnapshotAutomationControl();
    lane->AutoMode = amPlay;
    L().CreateEvent(0, lane, 100.0f, 0, false, s1);
    L().CreateEvent(100, lane, 200.0f, 0, false, s2);
    Run(150, false);
    EXPECT_EQ(Recalled, (std::vector<int32_t>{0, 1}));
    Recalled.clear();
    Run(0, true);
    // Back over the recall at 100: snapshot 1 again; over the one at 0: its own.
    EXPECT_EQ(Recalled, (std::vector<int32_t>{0, 0}));
    // Safe: nothing.
    Recalled.clear();
    lane->SwitchAutoSafe(true);
    Run(150, false);
    EXPECT_TRUE(Recalled.empty());
}

// A setlist holding the second snapshot only.
class tOneEntrySetlist : public tSnapshotServiceCalls {
public:
    tConsoleSnapshot* Entry = nullptr;
    bool SetlistSelected() override { return true; }
    tConsoleSnapshot* SetlistSnapshot(int32_t Position) override { return Position == 0 ? Entry : nullptr; }
};

TEST_F(Play, WithASetlistOnlyItsSnapshotsAreRecalledByEntryPosition) {
    tConsoleSnapshot* s1 = Take(nullptr, 100);
    tConsoleSnapshot* s2 = Take(nullptr, 200);
    tOneEntrySetlist setlist;
    setlist.Entry = s2;
    tUpwardOverride<tSnapshotServiceCalls> use(&setlist);
    SnapshotList().CurrentAutoMode = amPlay;
    L().CreateEvent(0, L().SnapshotAutomationControl(), 100.0f, 0, false, s1);
    L().CreateEvent(100, L().SnapshotAutomationControl(), 200.0f, 0, false, s2);
    TransportState().Flags = tfLocated;
    ChaseAutomation(50);
    EXPECT_TRUE(Recalled.empty());
    ChaseAutomation(150);
    EXPECT_EQ(Recalled, (std::vector<int32_t>{0}));
}

TEST_F(Play, SettlingAPassKeepsOrUndoesIt) {
    tController& a = InputController(0);
    L().CreateEvent(0, &a, 1.0f, 0, false);
    tEvent* old = L().CreateEvent(100, &a, 2.0f, 0, false);
    struct tCase {
        bool Keep;
        std::vector<std::string> Chain;
    };
    for (const tCase& c : {tCase{true, {"0:1", "100:5"}}, tCase{false, {"0:1", "100:2"}}}) {
        L().ClearEvents();
        L().CreateEvent(0, &a, 1.0f, 0, false);
        old = L().CreateEvent(100, &a, 2.0f, 0, false);
        L().CreateEvent(100, &a, 5.0f, efPending, false);
        ASSERT_TRUE(old->EventData.Flags & efSuperseded);
        SettleMixPass(c.Keep, true, true);
        EXPECT_EQ(Chain(), c.Chain) << c.Keep;
        for (const tEvent* e = L().FirstEvent->next; e != L().LastEvent; e = e->next)
            EXPECT_EQ(e->EventData.Flags & (efPending | efSuperseded), 0);
        EXPECT_FALSE(L().Changed);
    }
}

TEST_F(Play, TheAutomationInputBecomesPendingEventsAndModeChanges) {
    tController& a = InputController(0);
    TransportState().Playing = true;
    a.StoreDBOutput(100, 0, 4.0f);   // a value
    a.StoreDBOutput(110, 3, 5.0f);   // not recorded
    a.StoreDBOutput(120, 6, 6.0f);   // display only
    while (ProcessAutomationInput()) {
    }
    EXPECT_EQ(Chain(), (std::vector<std::string>{"0:4", "100:4"}));
    EXPECT_EQ(L().FindControllerEvent(&a, 100)->EventData.Flags, 0x83);
    // Stopped: pending and static; the flush settles them.
    TransportState().Playing = false;
    a.StoreDBOutput(200, 0, 7.0f);
    ASSERT_TRUE(ProcessAutomationInput());
    EXPECT_EQ(L().FindControllerEvent(&a, 200)->EventData.Flags, 0x8B);
    ASSERT_TRUE(L().StaticEventsChanged);
    FlushAutomationInput();
    EXPECT_EQ(L().FindControllerEvent(&a, 200)->EventData.Flags, 0x8A);
    EXPECT_FALSE(L().StaticEventsChanged);
}

} // namespace zx::autotest

}  // namespace

}  // namespace zx::test_AutomationPlayTest
