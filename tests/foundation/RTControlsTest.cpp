/*
 * Puts real-time controls through their life on the main thread: creation from a definition,
 * inputs, processing by automation mode, automation records, tallies, auto-null steps and freeing.
 * An input is queued and takes effect when the test calls ProcessInputQueue, so a test can look at
 * the pending fields and the queues before and after that call. Taking entries from a queue
 * empties it, which lets the next check see just what was queued since. Requests to the main
 * window are either posted, and seen when the test drains the main thread's queue, or sent to a
 * handler that runs inside the call. Link threads are played by short std::thread bodies, whose
 * inputs wait as records until the main thread replays them. The queues, options and transport are
 * shared state, so the fixture resets them after a test and gives it a folder of its own for the
 * log.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

#include "foundation/AutomationServices.h"
#include "foundation/ConsoleMap.h"
#include "foundation/FiFo.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Models.h"
#include "foundation/RTControls.h"
#include "foundation/ResponseCurves.h"
#include "foundation/SharedState.h"
#include "foundation/SessionState.h"
#include "platform/MainThread.h"
#include "platform/UnitState.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_RTControlsTest {

using namespace zx;

namespace {

// Records every processed output value, and on which thread it was processed.
class tTestControl : public tRTControl {
public:
    using tRTControl::tRTControl;
    // In call order and with repeats kept, so a test can check both how often the output was
    // processed and in what sequence.
    std::vector<float> Outputs;
    // Nothing sets this back to false, so a single call on the wrong thread among thousands still
    // shows at the end of a test.
    bool ProcessedOffMain = false;
    void ProcessOutput() override {
        if (!OnRTMainThread()) ProcessedOffMain = true;
        Outputs.push_back(OutputValue);
    }
};

// A surface fader as the tallies see it.
class tFaderTally : public tSurfaceTallyObject {
public:
    // Answering true is what sends the changes of a control that lists this object to
    // FaderTallyQueue as well as to TallyQueue.
    bool FaderTally() const override { return true; }
};

// Stands for an object that keeps a pointer to a control it shows. The control tells the objects
// on its tally list when it is destroyed, so a Tag that is still set after the control's end means
// the notice did not arrive.
class tDrawnObject : public tTallyObject {
public:
    tRTControl* Tag = nullptr;
    void ControlDestroyed(tRTControl& Control) override {
        // A notice about some other control must leave the tag alone, because the tagged one may
        // still be alive.
        if (Tag == &Control) Tag = nullptr;
    }
};

// Positions 0..255 map to the values 0..255.
const tResponsePoint kIntPoints[2] = {{0, 0.0f}, {255, 255.0f}};
// With this one-to-one curve a level in an auto-null step table equals the value it stands for, so
// the tests can compare levels and values directly: position 200 gives 200.0.
const tResponseSeed kIntSeed{cv_Int, "", 2, kIntPoints};

// Controls are locals of a test body, so they are gone before TearDown resets the units and before
// Lib, to which they were given a pointer, goes with the fixture.
class RTFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The main thread's queue outlives a test. A message or handler left in it would reach
        // into the next one, and the handlers here capture locals of their test by reference.
        MainThreadQueue().Clear();
        MainThreadQueue().SetMessageHandler(nullptr);
        // mkdtemp writes the chosen name over the six X's, so it needs a writable array and not a
        // string literal.
        char tmpl[] = "/tmp/zx-rt-XXXXXX";
        // Copies the name, because tmpl ends with this method while the folder is needed until
        // TearDown.
        Folder = mkdtemp(tmpl);
        Globals().ProgramFolder = Folder;
        Lib.Name = "Fader";
        // Lib holds a pointer to the seed, which is a constant of the namespace and so outlives
        // the fixture. A test that wants no response table sets this to null before it makes its
        // control.
        Lib.ResponseSeed = &kIntSeed;
    }
    void TearDown() override {
        MainThreadQueue().Clear();
        // The locals that the handler captured are gone by now, so it is dropped before the reset
        // and nothing sent from there on can call it.
        MainThreadQueue().SetMessageHandler(nullptr);
        ResetAllUnits();
        std::filesystem::remove_all(Folder);
    }

    // Empties the queue, oldest record first. Tests also call it without using the result, to
    // throw away records of earlier steps before the one they check.
    std::vector<tAutomationOutputRec> TakeAutomationRecords() {
        std::vector<tAutomationOutputRec> out;
        tAutomationOutputRec r;
        while (RTControls().AutomationOutputQueue.Retrieve(r)) out.push_back(r);
        return out;
    }
    // Works for the input, fader tally and tally queues alike and empties the one it is given.
    // Taking a control out does not clear its MaybeQueued mark, which the tests about forgetting
    // controls depend on.
    std::vector<tRTControl*> Take(tPointerFiFo<tRTControl>& Q) {
        std::vector<tRTControl*> out;
        tRTControl* c = nullptr;
        while (Q.Retrieve(c)) out.push_back(c);
        return out;
    }
    // Reads the file anew at each call. If no log has been written the stream holds nothing and
    // the result is an empty string, so a search in it simply fails.
    std::string LogText() {
        std::ifstream f(Folder + "/Log.txt");
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }

    std::string Folder;
    // Shared by the controls of a test. A test sets the default value, flags and seed before it
    // makes the control that should start from them.
    tControllerLibrary Lib;
};

using RTControl = RTFixture;
using RTTally = RTFixture;
using RTAutoNull = RTFixture;
using RTThreads = RTFixture;
using RTAutomationOptions = RTFixture;

// ---- Creation ----

TEST_F(RTControl, CreateTakesTheDefinition) {
    // A value other than zero, so a field that was merely cleared and not taken from the
    // definition would be noticed below.
    Lib.DefaultValue = 7.0f;
    tTestControl c(&Lib);
    ASSERT_NE(Lib.ResponseLUT, nullptr);   // filled in the definition on first use
    EXPECT_EQ(c.CurrentResponseLUT, Lib.ResponseLUT);
    EXPECT_EQ(c.CurrentResponseSeed, &kIntSeed);
    EXPECT_EQ((*Lib.ResponseLUT)[200], 200.0f);
    for (float v : {c.Value, c.NextValue, c.DBValue, c.NextDBValue, c.PrevOutputValue, c.OutputValue, c.NullPoint})
        EXPECT_EQ(v, 7.0f);
    EXPECT_EQ(c.AutoChannel, -1);
    EXPECT_EQ(c.EventIndex, -1);
    EXPECT_EQ(c.AutoMode, amOff);
    EXPECT_EQ(c.NextAutoMode, amOff);
    EXPECT_EQ(c.TouchedAutoMode, amOff);
    EXPECT_EQ(c.EndNullingMode, amPlay);
    EXPECT_EQ(c.States, 0);
    EXPECT_EQ(c.Changes, 0);
    EXPECT_EQ(c.Tallys->Count(), 0);
    EXPECT_EQ(c.Tallys->Description.str(), "Tallys");

    // Permanent, relative-trim and auto-null flags; relative trim starts at -10.
    Lib.AutoFlags = 0x01 | 0x20 | 0x40;
    // The option is applied before the control is made because the start values depend on it
    // together with the flags: NullPoint starts at -10 while Value still takes the default 7, and
    // nulling will end in ready instead of play.
    ApplyAutomationOptions(0, aoRelativeTrim);
    tTestControl p(&Lib);
    EXPECT_EQ(p.AutoMode, amPermanent);
    EXPECT_EQ(p.NextAutoMode, amPermanent);
    EXPECT_TRUE(p.RelTrim());
    EXPECT_EQ(p.States, rsRelTrim | rsAutoNull);
    EXPECT_EQ(p.NullPoint, -10.0f);
    EXPECT_EQ(p.Value, 7.0f);
    EXPECT_EQ(p.EndNullingMode, amReady);

    tTestControl none(nullptr);   // no definition: no table
    EXPECT_EQ(none.ResponseLUTIndex(false, 3.0f), 0);
}

// ---- Inputs ----

TEST_F(RTControl, SurfaceInputQueuesOnlyAChange) {
    tTestControl c(&Lib);
    // Unlike the 99 that the calls below pass, so the check on InputTime can tell which of the two
    // times was kept.
    TransportState().Timecode = 1234;
    c.SurfaceInput(99, 0.0f);   // the value already waiting
    EXPECT_TRUE(RTControls().InputQueue.Empty());
    EXPECT_EQ(c.Changes, 0);

    c.SurfaceInput(99, 5.0f);
    EXPECT_EQ(c.NextValue, 5.0f);
    EXPECT_EQ(c.Changes, chValue);
    EXPECT_EQ(c.InputTime, 1234);   // the current time code, not the caller's
    // Taking the entry out of the queue does not process it: chValue stays pending, which is why
    // the next check finds it next to chDBValue.
    EXPECT_EQ(Take(RTControls().InputQueue), std::vector<tRTControl*>{&c});

    c.DBInput(0, 3.0f);
    EXPECT_EQ(c.NextDBValue, 3.0f);
    EXPECT_EQ(c.Changes, chValue | chDBValue);
    c.ModeInput(amWrite);
    EXPECT_EQ(c.NextAutoMode, amWrite);
    EXPECT_EQ(c.Changes, chValue | chDBValue | chMode);
    // DBInput and ModeInput each queued an entry although the control already had changes pending.
    // Entries for one control are not merged.
    EXPECT_EQ(Take(RTControls().InputQueue).size(), 2u);
}

// Unlike SurfaceInput, this path compares with the output and not with the waiting value, keeps
// the caller's time (77), and runs ProcessOutput before it returns. The input queue is not
// involved.
TEST_F(RTControl, DirectInputProcessesAtOnce) {
    tTestControl c(&Lib);
    c.DirectInput(77, 0.0f);   // equals the output: nothing
    EXPECT_TRUE(c.Outputs.empty());
    c.DirectInput(77, 4.0f);
    EXPECT_EQ(c.Outputs, std::vector<float>{4.0f});
    EXPECT_EQ(c.InputTime, 77);
    EXPECT_TRUE(RTControls().InputQueue.Empty());
}

// Fills queues and changes two plain fields, then checks that a reset leaves no entry that still
// points to the control, that the queues work again afterwards, and that a size given to one reset
// does not carry over to the next.
TEST_F(RTControl, AResetEmptiesTheQueuesAndKeepsTheirBuffersWhereTheirSizesStay) {
    tTestControl a(&Lib);
    {
        auto& g = RTControls();
        ASSERT_TRUE(g.TallyQueue.Store(&a));
        ASSERT_TRUE(g.InputQueue.Store(&a));
        ASSERT_TRUE(g.InputRecords.Store(tInputRecord{.Control = &a}));
        ASSERT_TRUE(g.AutomationOutputQueue.Store(tAutomationOutputRec{}));
        g.DebugFlag = true;
        g.LostInputs = 3;
    }
    ResetRTControls();
    auto& g = RTControls();
    // The rest of the state starts again.
    EXPECT_FALSE(g.DebugFlag);
    EXPECT_EQ(g.LostInputs, 0u);
    // A reset without an argument uses these default sizes, so they are what the queues are
    // measured against.
    const tRTQueueSizes sizes;
    for (const auto& [fifo, entries] : std::initializer_list<std::pair<const tFiFo*, int32_t>>{
             {&g.InputQueue, sizes.Input}, {&g.InputRecords, sizes.InputRecords},
             {&g.FaderTallyQueue, sizes.FaderTally}, {&g.TallyQueue, sizes.Tally},
             {&g.AutomationOutputQueue, sizes.AutomationOutput}}) {
        EXPECT_TRUE(fifo->Empty());
        EXPECT_EQ(fifo->Count(), 0);
        // A queue holds one entry fewer than its size. With Input = 2, as below, there is room for
        // one.
        EXPECT_EQ(fifo->SpaceFree(), entries - 1);
    }
    EXPECT_EQ(g.QueueSizes, sizes);
    // The kept queues work as new ones.
    ASSERT_TRUE(g.TallyQueue.Store(&a));
    tRTControl* out = nullptr;
    ASSERT_TRUE(g.TallyQueue.Retrieve(out));
    EXPECT_EQ(out, &a);
    // Other sizes get queues of their own, and the default ones come back after them.
    ResetRTControls({.Input = 2});
    EXPECT_EQ(RTControls().InputQueue.SpaceFree(), 1);
    // Naming just Input in the argument leaves the other sizes at their defaults, so this queue is
    // as large as before.
    EXPECT_EQ(RTControls().TallyQueue.SpaceFree(), sizes.Tally - 1);
    ResetRTControls();
    EXPECT_EQ(RTControls().InputQueue.SpaceFree(), sizes.Input - 1);
}

// The first input fits. The second finds the queue full and asks the main window, and that request
// stays pending, so the third overflow finds it there and asks nothing: one message for two
// overflows.
TEST_F(RTControl, FullInputQueueAsksTheMainWindowOnce) {
    ResetRTControls({.Input = 2});   // room for one
    std::vector<std::pair<uintptr_t, intptr_t>> requests;
    MainThreadQueue().SetMessageHandler([&](uint32_t msg, uintptr_t w, intptr_t l) {
        if (msg == umRequest) requests.emplace_back(w, l);
    });
    tTestControl a(&Lib), b(&Lib), d(&Lib);
    // The request carries the ID of the control that met the full queue. Setting it on b shows
    // that the second input caused it, not the third.
    b.ID.SetID32(0x01020304);
    a.SurfaceInput(0, 1.0f);
    b.SurfaceInput(0, 1.0f);
    d.SurfaceInput(0, 1.0f);
    // The request is posted, so the handler sees it when the main thread drains its queue and not
    // while the input is being stored.
    MainThreadQueue().Drain();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].first, rqInputQueueFull);
    EXPECT_EQ(requests[0].second, 0x01020304);
    ProcessInputQueue();   // clears the request, so a later overflow asks again
    EXPECT_EQ(a.Outputs.size(), 1u);
    EXPECT_FALSE(FiFoGlobals().Pending(rqInputQueueFull));
}

// ---- Processing by automation mode ----

TEST_F(RTControl, ProcessInputByMode) {
    // Each row starts from output 1, a waiting input of 2 and an automation value of 3. In play
    // the automation value wins and all three end at 3. With relative trim in ready the output is
    // 3 but Value keeps the input's 2. In write the input wins and is copied to DBValue, so all
    // are 2. In record the output is 2 while DBValue still follows to 3. Off and permanent drop a
    // change of the automation value alone, but take over the waiting values.
    struct tCase {
        const char* name;
        uint8_t mode;
        bool relTrim;       // option on and a relative-trim control
        uint16_t changes;
        float expOutput, expValue, expDB;
        size_t expRecords;  // automation values stored
        bool expProcessed;
    };
    // Before: Value = Output = 1; NextValue 2, NextDBValue 3.
    const tCase cases[] = {
        {"off, value", amOff, false, chValue, 2, 2, 3, 0, true},
        {"off, automation only", amOff, false, chDBValue, 1, 2, 3, 0, false},
        {"permanent, automation only", amPermanent, false, chDBValue, 1, 2, 3, 0, false},
        {"play", amPlay, false, chValue, 3, 3, 3, 0, true},
        {"ready", amReady, false, chValue, 3, 3, 3, 0, true},
        {"ready, relative trim keeps its value", amReady, true, chValue, 3, 2, 3, 0, true},
        {"write, edited", amWrite, false, chValue, 2, 2, 2, 1, true},
        {"write, edited by the controller layer", amWrite, false, chEdited10, 2, 2, 2, 1, true},
        {"write, automation only", amWrite, false, chDBValue, 1, 2, 2, 0, true},
        {"record", amRecord, false, chDBValue, 2, 2, 3, 1, true},
    };
    for (const tCase& tc : cases) {
        SCOPED_TRACE(tc.name);
        // Gives the row empty queues, so the counts below belong to it alone. It has to come
        // before the options are applied, since the reset would undo them.
        ResetRTControls();
        Lib.AutoFlags = tc.relTrim ? 0x20 : 0;
        ApplyAutomationOptions(0, tc.relTrim ? aoRelativeTrim : 0);
        tTestControl c(&Lib);
        // The fields are set directly, not through the input methods, so nothing is queued and
        // Changes holds exactly the bits of the row. Equal current and next modes keep a mode
        // change out of the picture.
        c.AutoMode = c.NextAutoMode = tc.mode;
        c.Value = c.OutputValue = 1;
        c.NextValue = 2;
        c.NextDBValue = 3;
        c.Changes = tc.changes;
        c.ProcessInput();
        EXPECT_EQ(c.OutputValue, tc.expOutput);
        EXPECT_EQ(c.Value, tc.expValue);
        EXPECT_EQ(c.DBValue, tc.expDB);
        EXPECT_EQ(c.Outputs.size(), tc.expProcessed ? 1u : 0u);
        EXPECT_EQ(Take(RTControls().TallyQueue).size(), tc.expProcessed ? 1u : 0u);
        // Bits may remain after processing, as chStepped does in the crossfade test, so just the
        // rows that process nothing are checked for having cleared them.
        if (!tc.expProcessed) {
            EXPECT_EQ(c.Changes, 0);
        }
        auto recs = TakeAutomationRecords();
        ASSERT_EQ(recs.size(), tc.expRecords);
        if (!recs.empty()) {
            EXPECT_EQ(recs[0].EventData.Flags, 0x01);
            // The stored value is the output. In the record row that is the input's 2, although
            // DBValue has moved on to 3.
            EXPECT_EQ(recs[0].EventData.Value, tc.expOutput);
        }
    }
}

// AutoMode is written directly to put a control into its starting mode. ModeInput then queues the
// wish, and whether it is granted is decided when the queue is processed.
TEST_F(RTControl, ModeChangesThatAreRefusedOrRedirected) {
    tTestControl permanent(&Lib);
    permanent.AutoMode = amPermanent;
    for (uint8_t m : {amOff, amPlay, amWrite, amNulling}) {
        permanent.ModeInput(m);
        ProcessInputQueue();
        EXPECT_EQ(permanent.AutoMode, amPermanent);
    }

    tTestControl play(&Lib);
    play.AutoMode = amPlay;
    // Nulling asked for from play is ignored, while the same request from record is acted on
    // below.
    play.ModeInput(amNulling);
    ProcessInputQueue();
    EXPECT_EQ(play.AutoMode, amPlay);

    // Record without the auto-null bit ends nulling at once.
    tTestControl rec(&Lib);
    rec.AutoMode = amRecord;
    // The output is 0, so there is a distance to null. Going straight to play is therefore due to
    // the missing flag and not to the values being equal already.
    rec.DBValue = 5;
    rec.ModeInput(amNulling);
    ProcessInputQueue();
    EXPECT_EQ(rec.AutoMode, amPlay);

    // With the bit and an output away from the automation value it nulls.
    Lib.AutoFlags = 0x40;
    tTestControl nulls(&Lib);
    nulls.AutoMode = amRecord;
    nulls.DBValue = 5;
    nulls.ModeInput(amNulling);
    // Drops earlier records, so the one found below comes from the change to nulling.
    TakeAutomationRecords();
    ProcessInputQueue();
    EXPECT_EQ(nulls.AutoMode, amNulling);
    EXPECT_EQ(nulls.PrevAutoMode, amRecord);
    auto recs = TakeAutomationRecords();
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].EventData.Flags, 0x04);
    // A mode event packs both modes into its value, the new one in the low byte and the former one
    // times 256. Two bytes stay below 65536, which a float holds exactly, so the modes can be
    // taken apart again without loss.
    EXPECT_EQ(recs[0].EventData.Value, float(amNulling + 256 * amRecord));
    EXPECT_EQ(recs[0].EventData.Controller, &nulls);
}

// Calls ChangeMode directly, without a queued wish, to see how it prepares the pending values, the
// records and the nulling end mode for the processing that follows.
TEST_F(RTControl, ChangeModeSetsUpTheInputs) {
    // Off to write: the output becomes the pending input and the automation value.
    tTestControl w(&Lib);
    // Value and NextValue are still 0, so the 8 found in the pending fields can have come from the
    // output alone.
    w.OutputValue = 8;
    w.ChangeMode(amWrite);
    EXPECT_EQ(w.NextValue, 8.0f);
    EXPECT_EQ(w.NextDBValue, 8.0f);
    EXPECT_EQ(w.Changes, chValue);
    EXPECT_EQ(w.AutoMode, amWrite);

    // Leaving write for play stores the value as a value left by a recording mode.
    w.Value = 9;
    // Empties the queue, so both records below come from leaving write. Their order matters: the
    // value (0x08) is stored ahead of the mode event (0x04).
    TakeAutomationRecords();
    w.ChangeMode(amPlay);
    EXPECT_EQ(w.EndNullingMode, amPlay);
    EXPECT_EQ(w.NextDBValue, 9.0f);
    auto recs = TakeAutomationRecords();
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0].EventData.Flags, 0x08);
    EXPECT_EQ(recs[0].EventData.Value, 9.0f);
    EXPECT_EQ(recs[1].EventData.Flags, 0x04);

    // Relative trim going to ready: an untouched control returns to -10.
    Lib.AutoFlags = 0x20;
    ApplyAutomationOptions(0, aoRelativeTrim);
    tTestControl t(&Lib);
    // Moves the null point off its start value, so that its return to -10 can be seen.
    t.NullPoint = 4;
    t.AutoMode = amPlay;
    t.ChangeMode(amReady);
    EXPECT_EQ(t.NullPoint, -10.0f);
    EXPECT_EQ(t.NextValue, -10.0f);
    EXPECT_EQ(t.EndNullingMode, amReady);

    // Leaving a recording mode frees a running auto-null.
    tTestControl n(&Lib);
    n.AutoMode = amNulling;
    // A record for a fade from level 0 to 8 over four frames. The control and the list both refer
    // to it, so ending it has to clear the control's pointer as well as remove the list entry.
    RTControls().AutoNulls.Generated(&n, 0, 4, 8);
    ASSERT_NE(n.AutoNullRec, nullptr);
    n.ChangeMode(amOff);
    EXPECT_EQ(n.AutoNullRec, nullptr);
    EXPECT_EQ(RTControls().AutoNulls.Count(), 0);
}

// The value a control nulls from tells on which side of the automation value it is. From 90 to 95
// both are below 100 and nulling goes on. From 90 to 105 the side changes and it ends, because a
// fader moved quickly may skip 100 itself. The same holds from above: 101 goes on, 99 ends.
TEST_F(RTControl, NullingEndsWhenTheOutputReachesOrCrossesTheAutomationValue) {
    struct tCase {
        float from, input;
        bool ends;
    };
    const tCase cases[] = {{90, 95, false}, {90, 100, true}, {90, 105, true}, {110, 101, false}, {110, 99, true}};
    for (const tCase& tc : cases) {
        SCOPED_TRACE(tc.input);
        tTestControl c(&Lib);
        c.AutoMode = c.NextAutoMode = amNulling;
        c.DBValue = c.NextDBValue = 100;
        // All three start at the same value, so the input is the one movement the control sees and
        // the side it comes from is known.
        c.Value = c.NextValue = c.OutputValue = tc.from;
        c.SurfaceInput(0, tc.input);
        ProcessInputQueue();
        EXPECT_EQ(c.AutoMode, tc.ends ? amPlay : amNulling);
    }
}

// ---- Automation output ----

TEST_F(RTControl, AutomationRecordsAndTheirFlags) {
    tTestControl c(&Lib);
    auto& g = RTControls();

    // The second argument is the kind of record and sets one bit of the flags: kind 0 gives 0x01,
    // kind 2 a mode change 0x04, kind 3 a value left by a recording mode 0x08. Reverse play adds
    // 0x20, so a mode change stored in reverse has 0x24.
    c.StoreDBOutput(500, 0, 1.5f);
    auto recs = TakeAutomationRecords();
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].Timecode, 500);
    EXPECT_EQ(recs[0].EventData.Controller, &c);
    EXPECT_EQ(recs[0].EventData.Filler, 0);
    EXPECT_EQ(recs[0].EventData.Flags, 0x01);
    EXPECT_EQ(recs[0].EventData.Value, 1.5f);

    // In reverse only mode changes pass, unless reverse recording is on.
    TransportState().Flags = tTransportState::tfReverse;
    // Stored as a plain value in reverse, this one is dropped without a record. The mode change in
    // the next line passes.
    c.StoreDBOutput(1, 0, 1);
    c.StoreDBOutput(2, 2, 1);
    recs = TakeAutomationRecords();
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].EventData.Flags, 0x24);
    ApplyAutomationOptions(0, aoReverseRecording);
    c.StoreDBOutput(3, 3, 1);
    recs = TakeAutomationRecords();
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].EventData.Flags, 0x28);

    // Recording off: mode changes only.
    TransportState().Flags = 0;
    // The transport runs forward again and reverse recording is still on, so the switched-off
    // recording is the one reason left for holding back a value.
    g.Options.RecordingOn = false;
    c.StoreDBOutput(4, 0, 1);
    c.StoreDBOutput(5, 2, 1);
    recs = TakeAutomationRecords();
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].Timecode, 5);
}

// There is room for one record. The first of the four fits and the other three find the queue
// full, but as the request from the first of them is still pending, the main window gets a single
// message.
TEST_F(RTControl, FullAutomationQueueAsksOnce) {
    ResetRTControls({.AutomationOutput = 2});
    std::vector<uintptr_t> codes;
    MainThreadQueue().SetMessageHandler([&](uint32_t, uintptr_t w, intptr_t) { codes.push_back(w); });
    tTestControl c(&Lib);
    for (int i = 0; i < 4; ++i) c.StoreDBOutput(i, 0, 1);
    MainThreadQueue().Drain();
    EXPECT_EQ(codes, std::vector<uintptr_t>{rqAutomationQueueFull});
}

// ---- Options and button tables ----

TEST_F(RTAutomationOptions, StartUpValues) {
    auto& g = RTControls();
    EXPECT_EQ(g.AutoNullPeriod, 0);
    EXPECT_FALSE(g.Options.RelativeTrim);
    EXPECT_FALSE(g.Options.OptionB6);
    EXPECT_FALSE(g.Options.AutoNullOnRelease);
    EXPECT_FALSE(g.Options.AutoNullOnMode);
    EXPECT_FALSE(g.Options.ReverseRecording);
    EXPECT_TRUE(g.Options.RecordingOn);
    EXPECT_FALSE(g.DebugFlag);
    using tRow = std::array<uint8_t, 6>;
    // The row is the button and the column is the current mode less one; the entry is the mode
    // that a press leads to. Pressing record in amPlay reads column amPlay - 1 and gives 5.
    EXPECT_EQ(g.AutoButtonNextMode[abRecord], (tRow{4, 5, 5, 1, 4, 5}));
    // The column for amNulling holds the mode in which nulling ends. The options can change it, as
    // the next test shows.
    EXPECT_EQ(g.AutoButtonNextMode[abPlay], (tRow{2, 1, 2, 2, 6, 2}));
    using tLamps = std::array<uint8_t, 2>;
    // Modes count from 1, so entry m holds the lamps of mode m + 1.
    const tLamps lamps[6] = {{0, 0}, {0, 1}, {3, 1}, {1, 0}, {1, 1}, {1, 3}};
    for (int m = 0; m < 6; ++m) EXPECT_EQ(g.AutoButtonLamps[m], lamps[m]) << "mode " << m + 1;
    // Descriptions are cut to 15 characters.
    EXPECT_EQ(g.FlashControlsList.Description.str(), "FlashControlsLi");
    // The list refers to controls that belong to others. If it freed its entries, taking a control
    // off the list would destroy it.
    EXPECT_FALSE(g.FlashControlsList.AutoFree);
    EXPECT_EQ(g.AutoNulls.Description.str(), "AutoNulls");
}

TEST_F(RTAutomationOptions, ApplyCopiesTheConsoleRecord) {
    // Two of the results come from combinations. Relative trim (0x0080) makes record lead from
    // play to 3 instead of 5. It also makes nulling end in 3 instead of 2, but not when 0x0040 is
    // set too: 0x00C0 gives 3 and 2. The bit 0x0040 on its own changes neither.
    struct tCase {
        uint16_t word;
        bool relTrim, b6, onRelease, onMode, reverse;
        uint8_t recordFromPlay, endNulling;
    };
    const tCase cases[] = {
        {0x0000, false, false, false, false, false, 5, 2},
        {0x0080, true, false, false, false, false, 3, 3},
        {0x00C0, true, true, false, false, false, 3, 2},
        {0x0040, false, true, false, false, false, 5, 2},
        {0x0100, false, false, true, false, false, 5, 2},
        {0x0200, false, false, false, true, false, 5, 2},
        {0x0020, false, false, false, false, true, 5, 2},
        {0xFFFF, true, true, true, true, true, 3, 2},
    };
    for (const tCase& tc : cases) {
        SCOPED_TRACE(tc.word);
        ConsoleMapGlobals().ConsoleRec.AutomationOptions = tc.word;
        ConsoleMapGlobals().ConsoleRec.AutoNullPeriod = 300;
        // Without arguments the period and the option word are read from the console record. There
        // is no reset between the rows, so applying a word also has to switch off what the row
        // before had on, as when 0x0200 follows 0x0100.
        ApplyAutomationOptions();
        auto& g = RTControls();
        EXPECT_EQ(g.AutoNullPeriod, 300);
        EXPECT_EQ(g.Options.RelativeTrim, tc.relTrim);
        EXPECT_EQ(g.Options.OptionB6, tc.b6);
        EXPECT_EQ(g.Options.AutoNullOnRelease, tc.onRelease);
        EXPECT_EQ(g.Options.AutoNullOnMode, tc.onMode);
        EXPECT_EQ(g.Options.ReverseRecording, tc.reverse);
        EXPECT_EQ(g.AutoButtonNextMode[abRecord][amPlay - 1], tc.recordFromPlay);
        EXPECT_EQ(g.AutoButtonNextMode[abPlay][amNulling - 1], tc.endNulling);
        EXPECT_EQ(DefaultEndNullingMode(), tc.endNulling);
        // Recording is not one of the options in the word: it stays on with 0x0000 as with 0xFFFF.
        EXPECT_TRUE(g.Options.RecordingOn);
    }
}

// ---- Tallies and flashing ----

TEST_F(RTTally, ListOperations) {
    tTallyList list;
    EXPECT_EQ(list.Description.str(), "Tallys");
    tDrawnObject a, b;
    list.AddObject(&a);
    list.AddObject(&a);   // once only
    list.AddObject(&b);
    list.AddHardware(2, 7, 9);
    list.AddHardware(2, 7, 9);   // hardware items may repeat
    list.AddHardware(3, 7, 9);
    // The list now holds a, b and three hardware items at indexes 2 to 4. The second AddObject of
    // a added nothing.
    ASSERT_EQ(list.Count(), 5);
    EXPECT_EQ(list[2]->Kind, tkHardware);
    EXPECT_EQ(list[2]->Surface, 2);
    EXPECT_EQ(list[2]->ObjectType, 7);
    EXPECT_EQ(list[2]->ObjectID, 9);

    // Takes out index 2 alone. The item that is equal to it moves up and stays, so the count falls
    // from 5 to 4.
    list.RemoveHardware(2, 7, 9);   // the first of the two
    list.RemoveHardware(1, 7, 9);   // none
    EXPECT_EQ(list.Count(), 4);
    list.RemoveObject(&a);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list[0]->Object, &b);
    // What is left is b, then the second of the equal items, then the one on surface 3, still in
    // the order in which they were added.
    EXPECT_EQ(list[2]->Surface, 3);
    EXPECT_FALSE(list.HasSurfaceFader());
}

// A console holds millions of controls and few are ever shown: the list is made on its
// first use, and a control without one behaves as one with an empty list.
TEST_F(RTTally, ListIsMadeOnFirstUse) {
    tTestControl c(&Lib);
    // Testing the member for truth does not make the list, but reaching through it with an arrow
    // does. Code that just wants to look should test first, or it gives a control a list it does
    // not need.
    EXPECT_FALSE(c.Tallys);
    c.SetOutputValue(true, false, 3.0f);
    EXPECT_FALSE(c.Tallys);
    EXPECT_TRUE(Take(RTControls().FaderTallyQueue).empty());
    // A control without a list still enters the tally queue. It is just the fader queue that needs
    // a listed fader.
    EXPECT_EQ(Take(RTControls().TallyQueue), std::vector<tRTControl*>{&c});

    // Declared outside the inner block, so it is still alive when the control's destructor
    // notifies it.
    tDrawnObject drawn;
    {
        tTestControl shown(&Lib);
        shown.Tallys->AddObject(&drawn);
        ASSERT_TRUE(shown.Tallys);
        EXPECT_EQ(shown.Tallys->Count(), 1);
        drawn.Tag = &shown;
    }
    EXPECT_EQ(drawn.Tag, nullptr);
}

// The count says whether any control may hold a list: controls freed by the million skip the
// look at each one's while it is 0.
TEST_F(RTTally, ListsAliveAreCountedFromFirstUseToTheirEnd) {
    // Taken as a baseline, so the test does not depend on lists that may be alive elsewhere.
    const int64_t before = TallyListsAlive();
    {
        tTestControl a(&Lib);
        tTestControl b(&Lib);
        EXPECT_FALSE(a.Tallys);
        EXPECT_EQ(TallyListsAlive(), before);
        EXPECT_EQ(a.Tallys->Count(), 0);
        EXPECT_EQ(TallyListsAlive(), before + 1);
        b.Tallys->AddHardware(1, 2, 3);
        EXPECT_EQ(TallyListsAlive(), before + 2);
        {
            // A list made on its own, without a control, is counted as well and leaves the count
            // at the end of its block.
            const tTallyList own;
            EXPECT_EQ(TallyListsAlive(), before + 3);
        }
        // Ends the list while its control lives on. The count falls at once from before + 2 to
        // before + 1, and the control's own end must not count it a second time.
        a.Tallys.reset();
        EXPECT_EQ(TallyListsAlive(), before + 1);
    }
    EXPECT_EQ(TallyListsAlive(), before);
}

TEST_F(RTTally, OutputGoesToTheTallyQueuesAndFadersAlsoToTheirOwn) {
    tFaderTally surfaceFader;   // outlive the controls that list them
    tSurfaceTallyObject lamp;
    tTestControl plain(&Lib), fader(&Lib);
    plain.Tallys->AddObject(&lamp);
    fader.Tallys->AddObject(&surfaceFader);

    // Set beforehand to show that the call replaces the change bits and does not add to them.
    plain.Changes = chExternal;
    // The first argument says whether the waiting input follows the output: false leaves NextValue
    // at 0, while true below moves it to 2. The second marks the change as local.
    plain.SetOutputValue(false, true, 6.0f);
    EXPECT_EQ(plain.Value, 6.0f);
    EXPECT_EQ(plain.OutputValue, 6.0f);
    EXPECT_EQ(plain.NextValue, 0.0f);
    EXPECT_EQ(plain.Changes, chValue | chLocalOnly);
    fader.SetOutputValue(true, false, 2.0f);
    EXPECT_EQ(fader.NextValue, 2.0f);
    EXPECT_EQ(fader.Changes, chValue);

    // Listing a surface object is not enough to get into this queue. The lamp does not answer as a
    // fader, so plain is in the tally queue alone.
    EXPECT_EQ(Take(RTControls().FaderTallyQueue), std::vector<tRTControl*>{&fader});
    EXPECT_EQ(Take(RTControls().TallyQueue), (std::vector<tRTControl*>{&plain, &fader}));
}

TEST_F(RTTally, FullTallyQueueAsksTheMainWindowABoundedNumberOfTimes) {
    ResetRTControls({.Tally = 4});   // room for three
    tTestControl c1(&Lib), c2(&Lib), c3(&Lib), c4(&Lib);
    c4.ID.SetID32(0x0A0B0C0D);
    // Fills the queue to its last free place, so that the next store meets a full one.
    for (tTestControl* c : {&c1, &c2, &c3}) c->StoreTallyOutput(false);

    // A main window that drains: the change gets in after one request.
    std::vector<std::tuple<uint32_t, uintptr_t, intptr_t>> sent;
    // This message is sent and not posted: the handler runs inside StoreTallyOutput, so the room
    // it makes is there when the store is tried again. Afterwards c4 is alone in the queue.
    SetRTSendMessage([&](uint32_t m, uintptr_t w, intptr_t l) {
        sent.emplace_back(m, w, l);
        Take(RTControls().TallyQueue);
    });
    c4.StoreTallyOutput(false);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], std::make_tuple(umRequest, uintptr_t(rqTallyQueueFull), intptr_t(0x0A0B0C0D)));
    EXPECT_EQ(Take(RTControls().TallyQueue), std::vector<tRTControl*>{&c4});

    // A main window that cannot drain: asked a bounded number of times, then the change
    // is given up and logged.
    for (tTestControl* c : {&c1, &c2, &c3}) c->StoreTallyOutput(false);
    sent.clear();
    // Notes the request but makes no room, so the store is tried until TallyRetryLimit is reached.
    // The limit is what keeps the main thread from looping here forever.
    SetRTSendMessage([&](uint32_t m, uintptr_t w, intptr_t l) { sent.emplace_back(m, w, l); });
    c4.StoreTallyOutput(false);
    EXPECT_EQ(sent.size(), size_t(RTControls().TallyRetryLimit));
    EXPECT_EQ(RTControls().LostTallies, 1u);
    EXPECT_NE(LogText().find("Tally queue full: change of 0A0B0C0D not shown"), std::string::npos);

    // No main window at all: given up at once.
    SetRTSendMessage(nullptr);
    // With nobody to ask there is nothing to wait for, so no retry is made. The count of lost
    // changes goes on from 1 to 2.
    c4.StoreTallyOutput(false);
    EXPECT_EQ(RTControls().LostTallies, 2u);
}

TEST_F(RTTally, FlashingList) {
    tTestControl c(&Lib);
    auto& list = RTControls().FlashControlsList;
    c.SetFlashing(true);
    EXPECT_EQ(c.FlashLevel, 16);
    // The control is on the list already. A change of level changes the level alone, and the count
    // stays at 1.
    c.SetFlashLevel(5);
    EXPECT_EQ(list.Count(), 1);
    c.SetFlashing(false);   // the list's reader drops it later
    EXPECT_EQ(c.FlashLevel, 0);
    EXPECT_EQ(list.Count(), 1);
}

// ---- Freeing a control ----

TEST_F(RTControl, FreedControlLeavesNoReferenceBehind) {
    // The control is put into the queues and lists that can hold a pointer to it and then freed.
    // An entry left behind would be followed later by its reader to memory that is no longer a
    // control, so its destructor has to take out its own entries and leave those of keep.
    auto& g = RTControls();
    tTestControl keep(&Lib);
    tDrawnObject drawn;
    tFaderTally fader;
    {
        tTestControl c(&Lib);
        drawn.Tag = &c;
        c.Tallys->AddObject(&drawn);
        c.Tallys->AddObject(&fader);
        c.SurfaceInput(0, 1.0f);
        keep.SurfaceInput(0, 1.0f);
        c.SetOutputValue(false, false, 1.0f);
        c.StoreDBOutput(0, 0, 1.0f);
        c.SetFlashing(true);
        c.SetFlashing(false);   // level 0 but still listed
        g.AutoNulls.Generated(&c, 0, 8, 4);
        // An input from another thread becomes an input record and not a queue entry, which is a
        // separate place to clean up. The join makes sure the record is stored before the control
        // ends.
        std::thread([&] { c.SurfaceInput(0, 2.0f); }).join();
        ASSERT_EQ(g.InputRecords.Count(), 1);
    }
    EXPECT_EQ(drawn.Tag, nullptr);
    EXPECT_EQ(g.FlashControlsList.Count(), 0);
    EXPECT_EQ(g.AutoNulls.Count(), 0);
    EXPECT_TRUE(Take(g.FaderTallyQueue).empty());
    EXPECT_TRUE(Take(g.TallyQueue).empty());
    EXPECT_TRUE(TakeAutomationRecords().empty());
    tInputRecord r;
    EXPECT_FALSE(g.InputRecords.Retrieve(r));
    // The control had an entry in front of this one. Taking it out leaves the entry of keep in
    // place.
    EXPECT_EQ(Take(g.InputQueue), std::vector<tRTControl*>{&keep});
}

TEST_F(RTControl, ControlsForgottenTogetherLeaveNoReferenceBehind) {
    // A whole console's controls leave the queues and lists in one pass before they are
    // freed; one queued again in between still takes itself out when freed.
    auto& g = RTControls();
    tFaderTally fader;
    tTestControl keep(&Lib);
    {
        auto quiet = std::make_unique<tTestControl>(&Lib);
        auto again = std::make_unique<tTestControl>(&Lib);
        // The three controls go into the same places, so what remains after each step shows
        // whether the filter tells the going ones from keep.
        for (tTestControl* c : {quiet.get(), again.get(), &keep}) {
            c->Tallys->AddObject(&fader);
            c->SurfaceInput(0, 1.0f);
            c->SetOutputValue(false, false, 1.0f);
            c->StoreDBOutput(0, 0, 1.0f);
            c->SetFlashing(true);
            g.AutoNulls.Generated(c, 0, 8, 4);
            std::thread([c] { c->SurfaceInput(0, 2.0f); }).join();
        }
        std::vector<tRTControl*> going{quiet.get(), again.get()};
        // One pass over the queues serves the whole batch, where freeing the controls one by one
        // would walk the queues again for each.
        ForgetControls(going);
        // A control without the mark is not searched for when it is freed. That is correct just
        // because the pass has taken out its entries.
        EXPECT_FALSE(quiet->MaybeQueued());
        EXPECT_EQ(quiet->AutoNullRec, nullptr);
        EXPECT_EQ(g.FlashControlsList.Count(), 1);
        EXPECT_EQ(g.AutoNulls.Count(), 1);
        // Queueing sets the mark again, so the destructor of this control has to do the search
        // that quiet can skip.
        again->SurfaceInput(0, 3.0f);
        again->SetOutputValue(false, false, 3.0f);
        again->StoreDBOutput(0, 0, 3.0f);
        std::thread([&] { again->SurfaceInput(0, 4.0f); }).join();
        again->SetFlashing(true);
        g.AutoNulls.Generated(again.get(), 0, 8, 4);
        EXPECT_TRUE(again->MaybeQueued());
    }
    EXPECT_EQ(g.FlashControlsList.Count(), 1);
    EXPECT_EQ(g.AutoNulls.Count(), 1);
    EXPECT_EQ(g.AutoNulls[0]->Control, &keep);
    const std::vector<tRTControl*> justKeep{&keep};
    EXPECT_EQ(Take(g.FaderTallyQueue), justKeep);
    EXPECT_EQ(Take(g.TallyQueue), justKeep);
    const auto records = TakeAutomationRecords();
    // Two controls had their records taken out by ForgetControls and one of them stored another
    // later. The record of keep is the survivor of both clean-ups.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].EventData.Controller, &keep);
    tInputRecord r;
    ASSERT_TRUE(g.InputRecords.Retrieve(r));
    EXPECT_EQ(r.Control, &keep);
    EXPECT_FALSE(g.InputRecords.Retrieve(r));
    EXPECT_EQ(Take(g.InputQueue), justKeep);
}

TEST_F(RTControl, ControlsForgottenAfterTheQueuesDrainedOrWithOneLinkRecordLeft) {
    // A load drains its queues but leaves its controls marked: forgetting them clears the
    // marks without a pass; a record a link thread left behind is still filtered out.
    auto& g = RTControls();
    for (const bool recordLeft : {false, true}) {
        SCOPED_TRACE(recordLeft);
        tTestControl keep(&Lib);
        {
            auto a = std::make_unique<tTestControl>(&Lib);
            auto b = std::make_unique<tTestControl>(&Lib);
            // One control gets its mark through an input and the other through an output, so both
            // ways of being marked are covered.
            a->SurfaceInput(0, 1.0f);
            b->SetOutputValue(false, false, 1.0f);
            ProcessInputQueue();
            Take(g.InputQueue);
            Take(g.FaderTallyQueue);
            Take(g.TallyQueue);
            if (recordLeft) {
                std::thread([&] {
                    a->SurfaceInput(0, 2.0f);
                    keep.SurfaceInput(0, 2.0f);
                }).join();
            }
            // The mark means that a control may be queued, not that it is. Queueing sets it and
            // taking the entry out leaves it, so it is still set here with the queues empty.
            EXPECT_TRUE(a->MaybeQueued());
            EXPECT_TRUE(b->MaybeQueued());
            std::vector<tRTControl*> going{a.get(), b.get()};
            ForgetControls(going);
            EXPECT_FALSE(a->MaybeQueued());
            EXPECT_FALSE(b->MaybeQueued());
        }
        tInputRecord r;
        if (recordLeft) {
            // The record of a was stored first, so the next one retrieved would be its own if it
            // had not been filtered out.
            ASSERT_TRUE(g.InputRecords.Retrieve(r));
            EXPECT_EQ(r.Control, &keep);
        }
        EXPECT_FALSE(g.InputRecords.Retrieve(r));
        Take(g.TallyQueue);
    }
}

TEST_F(RTControl, ControlsForgottenTogetherLeaveOnlyTheOthersListedHoweverManyWereMarked) {
    // The lists are filtered with the going controls that carried a mark, spread through the
    // batch; past the number kept aside for them, or while an auto-null runs, with all of them.
    // Either way the kept controls stay listed in order and no going one keeps the set's mark.
    auto& g = RTControls();
    // Going is the size of the batch and Marked the number in it that get onto a queue or list.
    // The rows are chosen so that forgetting takes different ways to the same result.
    const struct {
        const char* Name;
        int Going, Marked;
        bool AutoNull;
    } cases[] = {
        {"a few marked among many", 6000, 40, false},
        {"more marked than are kept aside", 6000, 5000, false},
        {"an auto-null running", 300, 40, true},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.Name);
        tTestControl keep(&Lib), keepFlashing(&Lib);
        keep.SurfaceInput(0, 1.0f);
        keep.SetOutputValue(false, false, 1.0f);
        if (tc.AutoNull) g.AutoNulls.Generated(&keep, 0, 8, 4);
        {
            std::vector<std::unique_ptr<tTestControl>> going;
            std::vector<tRTControl*> batch;
            for (int i = 0; i < tc.Going; ++i) {
                going.push_back(std::make_unique<tTestControl>(&Lib));
                batch.push_back(going.back().get());
            }
            // Listed ahead of the going controls, so it must still be found at index 0 once they
            // are gone.
            keepFlashing.SetFlashing(true);
            for (int i = 0; i < tc.Marked; ++i) {
                // Spreads the marked controls over the batch: with 40 of 6000 they are numbers 0,
                // 150, 300 and so on up to 5850. As there are at least as many controls as marks,
                // no index comes up twice.
                tTestControl& c = *going[static_cast<size_t>(i) * going.size() / static_cast<size_t>(tc.Marked)];
                // Even turns go onto the input and tally queues and odd ones onto the flashing
                // list, so a control may carry either kind of mark without the other.
                if (i % 2 == 0) {
                    c.SurfaceInput(0, 1.0f);
                    c.SetOutputValue(false, false, 1.0f);
                } else {
                    c.SetFlashing(true);
                }
            }
            // In this row the highest marked index is 39 * 300 / 40 = 292, so the last control,
            // number 299, is on no other list. Its auto-null alone has to be enough to find it.
            if (tc.AutoNull) g.AutoNulls.Generated(going.back().get(), 0, 8, 4);
            ForgetControls(batch);

            const std::vector<tRTControl*> justKeep{&keep};
            EXPECT_EQ(Take(g.InputQueue), justKeep);
            EXPECT_EQ(Take(g.TallyQueue), justKeep);
            ASSERT_EQ(g.FlashControlsList.Count(), 1);
            EXPECT_EQ(g.FlashControlsList[0], &keepFlashing);
            ASSERT_EQ(g.AutoNulls.Count(), tc.AutoNull ? 1 : 0);
            if (tc.AutoNull) { EXPECT_EQ(g.AutoNulls[0]->Control, &keep); }
            const std::vector<tRTControl*> others{&keep, &keepFlashing};
            // A control set recognises its members by a mark on the control. If forgetting had
            // left that mark on a going control, this later set would claim it although it was
            // given just the two that stay.
            const tControlSet later(others);
            int stillMarked = 0;
            for (const auto& c : going) stillMarked += (c->MaybeQueued() || later.contains(c.get())) ? 1 : 0;
            EXPECT_EQ(stillMarked, 0);
        }
    }
}

TEST_F(RTControl, ListedControlsThatGoLeaveEveryListAndTheUnlistedAreNotRead) {
    // The controls that go are found on the lists themselves: every list keeps only the others,
    // in order, and the listed ones that go lose their marks. A going control on no list (its
    // queue drained) is not looked at: its mark stays until ClearQueueMarks, after which its
    // destructor walks nothing; one queued again after that is still filtered by it.
    auto& g = RTControls();
    tTestControl keep(&Lib), keepFlashing(&Lib);
    keep.SurfaceInput(0, 1.0f);
    keep.SetOutputValue(false, false, 1.0f);
    keepFlashing.SetFlashing(true);
    g.AutoNulls.Generated(&keep, 0, 8, 4);
    {
        std::vector<std::unique_ptr<tTestControl>> going;
        // Each of the six has a part of its own: 0 was queued and drained, 1 is in the input
        // queue, 2 in the tally and automation queues, 3 in the input records, 4 on the flashing
        // list and 5 has an auto-null.
        for (int i = 0; i < 6; ++i) going.push_back(std::make_unique<tTestControl>(&Lib));
        tTestControl& drained = *going[0];
        drained.SurfaceInput(0, 1.0f);
        EXPECT_EQ(Take(g.InputQueue), (std::vector<tRTControl*>{&keep, &drained}));
        // Taking the queue removed keep as well, so it is queued again. The value has to differ
        // from the 1.0 that is already waiting, or the input would be ignored.
        keep.SurfaceInput(0, 2.0f);
        going[1]->SurfaceInput(0, 1.0f);
        going[2]->SetOutputValue(false, false, 1.0f);
        going[2]->StoreDBOutput(0, 0, 1.0f);
        std::thread([c = going[3].get()] { c->SurfaceInput(0, 2.0f); }).join();
        going[4]->SetFlashing(true);
        g.AutoNulls.Generated(going[5].get(), 0, 8, 4);
        std::unordered_set<const tRTControl*> goingSet;
        for (const auto& c : going) goingSet.insert(c.get());

        // The condition is put to the controls found on the lists, so the work depends on how many
        // are listed and not on how many go.
        ForgetListedControlsIf([&](const tRTControl& C) { return goingSet.count(&C) != 0; });
        const std::vector<tRTControl*> justKeep{&keep};
        EXPECT_EQ(Take(g.InputQueue), justKeep);
        EXPECT_EQ(Take(g.TallyQueue), justKeep);
        tInputRecord r;
        EXPECT_FALSE(g.InputRecords.Retrieve(r));
        for (const auto& rec : TakeAutomationRecords()) EXPECT_FALSE(goingSet.count(rec.EventData.Controller));
        ASSERT_EQ(g.FlashControlsList.Count(), 1);
        EXPECT_EQ(g.FlashControlsList[0], &keepFlashing);
        ASSERT_EQ(g.AutoNulls.Count(), 1);
        EXPECT_EQ(g.AutoNulls[0]->Control, &keep);
        EXPECT_EQ(going[5]->AutoNullRec, nullptr);
        // Starts at 1 because number 0 was on no list. It was not looked at and keeps its mark, as
        // the next line checks.
        for (size_t i = 1; i < going.size(); ++i) EXPECT_FALSE(going[i]->MaybeQueued()) << i;
        EXPECT_TRUE(drained.MaybeQueued());

        std::vector<tRTControl*> batch;
        for (const auto& c : going) batch.push_back(c.get());
        // Clears marks without looking into the queues. It may be used just when none of the batch
        // is still listed, because an unmarked control does not take itself out when it is freed.
        ClearQueueMarks(batch);
        for (const auto& c : going) EXPECT_FALSE(c->MaybeQueued());
        going[1]->SurfaceInput(0, 3.0f);
    }
    EXPECT_TRUE(Take(g.InputQueue).empty());
}

TEST_F(RTControl, TheListingsStampChangesWithEveryControlListed) {
    auto& g = RTControls();
    tTestControl c(&Lib);
    // Each row lists the control by another way, and the stamp has to move for each. The input row
    // adds 1 to the waiting value, since an equal one would not be queued.
    const struct {
        const char* Name;
        std::function<void()> List;
    } cases[] = {
        {"input queue", [&] { c.SurfaceInput(0, c.NextValue + 1.0f); }},
        {"tally queue", [&] { c.SetOutputValue(false, false, c.OutputValue + 1.0f); }},
        {"input records", [&] { std::thread([&] { c.SurfaceInput(0, 9.0f); }).join(); }},
        {"flashing list", [&] { c.SetFlashing(true); }},
        {"auto-null", [&] { g.AutoNulls.Generated(&c, 0, 8, 4); }},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.Name);
        const tListingsStamp before = ListingsNow();
        // Reading the stamp does not change it, so two equal stamps mean that no control was
        // listed in between.
        EXPECT_EQ(ListingsNow(), before);
        tc.List();
        EXPECT_NE(ListingsNow(), before);
    }
    std::vector<tRTControl*> going{&c};
    ForgetControls(going);
}

TEST_F(RTControl, ControlSetAnswersForTheControlsThatGoWhileItLives) {
    // Asked about controls queued before it was made or stored later, it names just the
    // controls that go; once it is gone, a later set answers only for its own.
    tTestControl a(&Lib), b(&Lib), stays(&Lib), late(&Lib), lateStays(&Lib);
    // Late is a member from the start; it differs from the first two just in when it is asked
    // about. The null pointer in the table below has to be answered without reading a mark through
    // it.
    std::vector<tRTControl*> going{&a, &b, &late};
    {
        const tControlSet set(going);
        const struct {
            const tRTControl* Control;
            bool Going;
        } cases[] = {{&a, true}, {&b, true}, {&late, true}, {&stays, false}, {&lateStays, false}, {nullptr, false}};
        for (const auto& c : cases) EXPECT_EQ(set.contains(c.Control), c.Going) << c.Control;
    }
    std::vector<tRTControl*> next{&stays};
    // The inner block has ended the first set, which took its marks off the controls. Without
    // that, this set would also answer for a, b and late.
    const tControlSet set(next);
    EXPECT_TRUE(set.contains(&stays));
    for (const tRTControl* c : {&a, &b, &late}) EXPECT_FALSE(set.contains(c)) << c;
}

TEST_F(RTControl, TheListAndSetMarksLeaveTheOtherStateBitsAlone) {
    // The flashing-list and control-set marks share States with the bits the modules set and
    // clear: neither side changes the other's, and a flashing control still leaves the list
    // when freed after its other bits went.
    auto& g = RTControls();
    // The state bits that belong to others. Masking States with them leaves out the list and set
    // marks, which come and go during the test.
    const uint8_t others = rsTouched | rsAutoSafe | rsRelTrim | rsAutoNull | 0x40 | 0x80;
    for (const uint8_t bits : {uint8_t(0), others, uint8_t(rsTouched | 0x80)}) {
        SCOPED_TRACE(int(bits));
        auto c = std::make_unique<tTestControl>(&Lib);
        c->States |= bits;
        c->SetFlashing(true);
        EXPECT_EQ(c->States & others, bits);
        {
            std::vector<tRTControl*> one{c.get()};
            const tControlSet set(one);
            EXPECT_TRUE(set.contains(c.get()));
            EXPECT_EQ(c->States & others, bits);
            // Clears the others' bits while the set is alive, to show that its answer does not
            // rest on them. The cast is needed because the complement of a uint8_t is an int.
            c->States &= static_cast<uint8_t>(~others);
            EXPECT_TRUE(set.contains(c.get()));
            c->States |= bits;
        }
        EXPECT_EQ(c->States & others, bits);
        c->States &= static_cast<uint8_t>(~others);
        ASSERT_EQ(g.FlashControlsList.Count(), 1);
        // The other bits are gone, so the destructor has to know from the list mark itself that
        // the control is still on the flashing list.
        c.reset();
        EXPECT_EQ(g.FlashControlsList.Count(), 0);

        // Forgotten with others: the marks go, the other bits stay.
        auto kept = std::make_unique<tTestControl>(&Lib);
        auto going = std::make_unique<tTestControl>(&Lib);
        kept->SetFlashing(true);
        going->SetFlashing(true);
        going->States |= bits;
        std::vector<tRTControl*> gone{going.get()};
        ForgetControls(gone);
        EXPECT_EQ(going->States & others, bits);
        EXPECT_EQ(g.FlashControlsList.Count(), 1);
        EXPECT_EQ(g.FlashControlsList.Items(0), kept.get());
        const std::vector<tRTControl*> justKept{kept.get()};
        const tControlSet set(justKept);
        // ForgetControls marked this control for its own pass. A mark left over from that would
        // make it look like a member here.
        EXPECT_FALSE(set.contains(going.get()));
        EXPECT_TRUE(set.contains(kept.get()));
    }
}

// ---- Debug line ----

TEST_F(RTControl, DebugLineGoesToTheMainWindow) {
    std::vector<std::string> lines;
    SetRTSendMessage([&](uint32_t m, uintptr_t, intptr_t l) {
        // The message carries a pointer to the text, so the handler makes a copy of its own to
        // check after the call.
        if (m == umDebugText) lines.push_back(reinterpret_cast<const tShortString<255>*>(l)->str());
    });
    tTestControl c(&Lib);
    // The line shows the first number on its own and the others as one run of hex bytes: 05, 00,
    // 0C and 21 become 05000C21.
    c.ID = MakeControlID(1, 5, 0, 0x0C, 0x21);
    RTControls().DebugFlag = true;
    c.SurfaceInput(0, 1.5f);
    ProcessInputQueue();
    ASSERT_EQ(lines.size(), 1u);
    // The value is shown as the raw bits of the float and as a decimal: 1.5 is 0x3FC00000.
    EXPECT_EQ(lines[0], "RT in: ID=1 05000C21  \"Fader\"  Value=3FC00000 (1.5000)   Touch=0 Changes=0000000000000001");
}

// ---- Auto-null and crossfade ----

TEST_F(RTAutoNull, GeneratedStepTables) {
    // A step holds a level and the number of frames until the next one. From 10 to 13 in four
    // frames the table says 10 for two frames, 11 for one, then 13: the waits add up to 3, within
    // the four asked for, and the last step jumps over 12. Equal levels need no change, so nSteps
    // is 0 and the single entry is the target.
    struct tCase {
        uint8_t lev1;
        int32_t xsteps;
        uint8_t lev2;
        std::vector<std::pair<int32_t, uint8_t>> steps;   // Steps[0..nSteps]
    };
    const tCase cases[] = {
        {10, 4, 13, {{2, 10}, {1, 11}, {0, 13}}},
        {0, 9, 2, {{4, 0}, {4, 1}, {0, 2}}},
        {9, 9, 7, {{4, 9}, {4, 8}, {0, 7}}},
        {7, 5, 7, {{0, 7}}},
        // No length: one frame, every level at once (walked backwards it would give a
        // negative first gap).
        {10, 0, 14, {{1, 10}, {0, 11}, {0, 12}, {0, 14}}},
    };
    tTestControl c(&Lib);
    for (const tCase& tc : cases) {
        SCOPED_TRACE(::testing::Message() << int(tc.lev1) << " " << tc.xsteps << " " << int(tc.lev2));
        tAutoNullRec* r = RTControls().AutoNulls.Generated(&c, tc.lev1, tc.xsteps, tc.lev2);
        EXPECT_EQ(c.AutoNullRec, r);
        EXPECT_EQ(RTControls().AutoNulls.Count(), 1);   // the previous record went
        EXPECT_FALSE(r->CrossFading);
        EXPECT_EQ(r->iStep, 0);
        ASSERT_EQ(r->nSteps, tc.steps.size() - 1);
        for (size_t i = 0; i < tc.steps.size(); ++i) {
            EXPECT_EQ(r->Steps[i].Delta, tc.steps[i].first) << i;
            EXPECT_EQ(r->Steps[i].Level, tc.steps[i].second) << i;
        }
        // The entry after the last step repeats the target, so reading one place too far still
        // gives the right level.
        EXPECT_EQ(r->Steps[r->nSteps + 1].Level, tc.lev2);
    }

    // The whole table range stays within the record, steady and ending at the target.
    for (int32_t xsteps : {1, 100, 1000}) {
        for (auto [from, to] : {std::pair<uint8_t, uint8_t>{0, 255}, {255, 0}}) {
            tAutoNullRec* r = RTControls().AutoNulls.Generated(&c, from, xsteps, to);
            // Two levels of one byte are at most 255 apart, so the table needs no more steps than
            // that. One fewer is possible, as the last step may jump over a level.
            ASSERT_LE(r->nSteps, 255);
            EXPECT_GE(r->nSteps, 254);
            EXPECT_EQ(r->Steps[r->nSteps].Level, to);
            EXPECT_EQ(r->Steps[r->nSteps + 1].Level, to);
            int32_t total = 0;
            for (int i = 0; i <= r->nSteps; ++i) {
                EXPECT_GE(r->Steps[size_t(i)].Delta, 0);
                total += r->Steps[size_t(i)].Delta;
                // The last step is left out of the check because it may cover two levels, as from
                // 11 to 13 above.
                if (i > 0 && i < r->nSteps) {
                    EXPECT_EQ(std::abs(r->Steps[size_t(i)].Level - r->Steps[size_t(i - 1)].Level), 1);
                }
            }
            // The waits together may fall short of the length asked for but not exceed it, or the
            // fade would arrive late. With a length of 1 and 255 levels nearly all waits must be
            // 0.
            EXPECT_LE(total, std::max(xsteps, 1));
        }
    }
}

TEST_F(RTAutoNull, CrossFadeStepsWithTheTickCount) {
    tTestControl c(&Lib);
    Shared().ConsoleTickCounter = 1000;
    auto& nulls = RTControls().AutoNulls;
    nulls.Generate_CrossFade(&c, 40, 2.0f, 36);   // wait 40, nine frames from 0 to 2
    ASSERT_NE(c.AutoNullRec, nullptr);
    EXPECT_TRUE(c.AutoNullRec->CrossFading);
    // At four ticks a frame the first change, from level 0 to 1, comes after four of the nine
    // frames. That is 16 ticks after the wait of 40, at 1056, and the second follows 16 later at
    // 1072.
    EXPECT_EQ(c.AutoNullRec->NextStepTime, 1000 + 40 + 16);

    // Play puts a due step in as an input and ProcessInputQueue makes it an output, so both are
    // needed, in this order, before Outputs can show the step.
    auto playAt = [&](uint32_t tick) {
        Shared().ConsoleTickCounter = tick;
        nulls.Play();
        ProcessInputQueue();
    };
    // One tick before the step is due nothing may come out. The calls at 1071 and 1072 test the
    // same edge for the second step.
    playAt(1055);
    EXPECT_TRUE(c.Outputs.empty());
    playAt(1056);
    EXPECT_EQ(c.Outputs, std::vector<float>{1.0f});
    EXPECT_TRUE(c.Changes & chStepped);
    playAt(1071);
    EXPECT_EQ(c.Outputs.size(), 1u);
    playAt(1072);
    EXPECT_EQ(c.Outputs, (std::vector<float>{1.0f, 2.0f}));
    // The last step ends the fade: the record leaves the list and the control's pointer is cleared
    // together with it.
    EXPECT_EQ(c.AutoNullRec, nullptr);
    EXPECT_EQ(nulls.Count(), 0);
}

// A length of 0 becomes a wait of one frame followed by waits of 0, so the levels up to 6 are
// passed in the same Play and just the target is output. A frame counts as four ticks at all three
// rates: nothing at 503, the value at 504.
TEST_F(RTAutoNull, CrossFadeOfNoLengthStillTakesOneFrame) {
    for (int32_t fps : {25, 30, 24}) {
        SCOPED_TRACE(fps);
        Session().FramesPerSecond = fps;
        tTestControl c(&Lib);
        Shared().ConsoleTickCounter = 500;
        RTControls().AutoNulls.Generate_CrossFade(&c, 0, 6.0f, 0);
        Shared().ConsoleTickCounter = 503;
        RTControls().AutoNulls.Play();
        ProcessInputQueue();
        EXPECT_TRUE(c.Outputs.empty());
        Shared().ConsoleTickCounter = 504;
        RTControls().AutoNulls.Play();
        ProcessInputQueue();
        EXPECT_EQ(c.Outputs, std::vector<float>{6.0f});
        EXPECT_EQ(RTControls().AutoNulls.Count(), 0);
    }
}

TEST_F(RTAutoNull, LongGapsBetweenLevelsKeepTheirLength) {
    // Thirty seconds from level 0 to level 1: the single change comes after half of it,
    // far more than 255 frames in.
    tTestControl c(&Lib);
    RTControls().AutoNulls.Generate_CrossFade(&c, 0, 1.0f, 3000);
    // The 3000 ticks are 750 frames, and half of them is about 375. A wait kept in a single byte
    // could not hold that.
    const int32_t firstGap = c.AutoNullRec->Steps[0].Delta;
    EXPECT_GT(firstGap, 255);
    EXPECT_LT(firstGap, 400);
    // The fade was made without a delay and counts from tick 0, so at four ticks a frame the step
    // is due at exactly 4 * firstGap. This is one tick earlier.
    Shared().ConsoleTickCounter = uint32_t(4 * firstGap - 1);
    RTControls().AutoNulls.Play();
    ProcessInputQueue();
    EXPECT_TRUE(c.Outputs.empty());
    Shared().ConsoleTickCounter = uint32_t(4 * firstGap);
    RTControls().AutoNulls.Play();
    ProcessInputQueue();
    EXPECT_EQ(c.Outputs, std::vector<float>{1.0f});
}

TEST_F(RTAutoNull, NullingFollowsTheTimeCodeToTheAutomationValue) {
    ApplyAutomationOptions(40, aoAutoNullOnMode);   // ten frames
    Lib.AutoFlags = 0x40;
    tTestControl c(&Lib), other(&Lib);
    c.AutoMode = c.NextAutoMode = amRecord;
    c.DBValue = c.NextDBValue = 5;

    // Events ahead: another control's value and a mode event are passed over; the last
    // own value within the period is the target.
    auto& events = AutomationServices().Events;
    // The search for a target starts at NextEvent, which is therefore set to the first event ahead
    // of the time code.
    events.NextEvent = events.Append(1010, {&c, 0, 0x00, 3.0f});
    events.Append(1020, {&other, 0, 0x00, 200.0f});
    // Its value of 100 describes modes and not a level. Taken for a value it would send the fade
    // to the wrong target.
    events.Append(1025, {&c, 0, efModeEvent, 100.0f});
    // The period runs from 1000 to 1040, so this later value replaces the 3 at 1010 as the target,
    // while the 90 at 1050 is too late.
    events.Append(1030, {&c, 0, 0x00, 6.0f});
    events.Append(1050, {&c, 0, 0x00, 90.0f});   // after the period

    auto& t = TransportState();
    t.Playing = true;
    t.Timecode = 1000;
    c.ModeInput(amNulling);
    ProcessInputQueue();
    ASSERT_EQ(c.AutoMode, amNulling);
    ASSERT_NE(c.AutoNullRec, nullptr);
    // The steps are timed from the time code, here 1000, and not from the console's tick count as
    // in a crossfade.
    EXPECT_EQ(c.AutoNullRec->NextStepTime, 1000);
    EXPECT_EQ(c.AutoNullRec->Steps[c.AutoNullRec->nSteps].Level, 6);

    // The steps follow the time code (the tick count stays 0): levels 1, 2, 3, 4 at
    // 1008, 1016, 1020, 1028, the target at 1032, where the nulling ends in play.
    Shared().ConsoleTickCounter = 0;
    int32_t ended = 0;
    // Moves the time code on one frame at a time. The upper bound ends the loop if the nulling
    // does not, and ended then stays 0 and fails the check.
    for (int32_t tc = 1000; tc <= 1060 && !ended; tc += 4) {
        t.Timecode = tc;
        RTControls().AutoNulls.Play();
        ProcessInputQueue();
        if (c.AutoMode != amNulling) ended = tc;
    }
    EXPECT_EQ(ended, 1032);
    EXPECT_EQ(c.AutoMode, amPlay);
    EXPECT_EQ(c.Value, 6.0f);
    EXPECT_EQ(c.AutoNullRec, nullptr);
    EXPECT_EQ(RTControls().AutoNulls.Count(), 0);
    // The output may be processed again once play is reached, so just the first five values are
    // compared. Level 5 is missing among them because the last step goes from 4 straight to the
    // target.
    ASSERT_GE(c.Outputs.size(), 5u);
    EXPECT_EQ(std::vector<float>(c.Outputs.begin(), c.Outputs.begin() + 5), (std::vector<float>{1, 2, 3, 4, 6}));
}

TEST_F(RTAutoNull, NullingAgainstTheRunningTransportInReverseWalksBackwards) {
    ApplyAutomationOptions(40, aoAutoNullOnMode);
    Lib.AutoFlags = 0x40;
    tTestControl c(&Lib);
    c.AutoMode = amRecord;
    c.DBValue = c.NextDBValue = 20;
    auto& events = AutomationServices().Events;
    // At 1000 - 40 = 960 this event lies on the very edge of the period and still counts. Walking
    // back from 1000, the search meets the 9 at 980 first and then this 30, which is the last one
    // reached and so the target.
    events.Append(960, {&c, 0, 0x00, 30.0f});
    events.Append(980, {&c, 0, 0x00, 9.0f});
    // In reverse the next event is the one before the time code, so the walk starts from the end
    // of the list.
    events.NextEvent = events.Last();
    auto& t = TransportState();
    t.Playing = true;
    t.Flags = tTransportState::tfReverse;
    t.Timecode = 1000;
    c.ModeInput(amNulling);
    ProcessInputQueue();
    ASSERT_NE(c.AutoNullRec, nullptr);
    EXPECT_EQ(c.AutoNullRec->Steps[c.AutoNullRec->nSteps].Level, 30);
}

TEST_F(RTAutoNull, CancelCrossfadeKeepsAutoNulls) {
    tTestControl fading(&Lib), nulling(&Lib);
    auto& nulls = RTControls().AutoNulls;
    // The wait of 1000 ticks has not passed, so the fade has not begun. Cancelling still puts its
    // end value of 9 in as the waiting input instead of leaving the control where it was.
    nulls.Generate_CrossFade(&fading, 1000, 9.0f, 400);
    nulls.Generated(&nulling, 0, 10, 5);
    nulls.CancelCrossfade();
    EXPECT_EQ(fading.AutoNullRec, nullptr);
    EXPECT_EQ(fading.NextValue, 9.0f);
    EXPECT_TRUE(fading.Changes & chStepped);
    ASSERT_EQ(nulls.Count(), 1);
    EXPECT_EQ(nulls[0], nulling.AutoNullRec);
}

TEST_F(RTAutoNull, NothingWithoutAResponseTable) {
    // Cleared before the control is made, so it gets no response table. Without one there are no
    // levels to step through, and both ways of making a fade have to return without leaving a
    // record.
    Lib.ResponseSeed = nullptr;
    ApplyAutomationOptions(40, aoAutoNullOnMode);
    tTestControl c(&Lib);
    RTControls().AutoNulls.Generate_CrossFade(&c, 0, 3.0f, 100);
    RTControls().AutoNulls.Generate_AutoNull(&c, 0, 40);
    EXPECT_EQ(c.AutoNullRec, nullptr);
    EXPECT_EQ(RTControls().AutoNulls.Count(), 0);
}

// ---- Link threads ----

TEST_F(RTThreads, InputsOffTheMainThreadWaitForIt) {
    tTestControl c(&Lib);
    std::thread([&] {
        c.SurfaceInput(0, 3.0f);
        c.ModeInput(amWrite);
        c.SetOutputValue(true, false, 4.0f);
        c.StoreTallyOutput(true);
    }).join();
    // The control is untouched until the main thread replays the inputs.
    EXPECT_EQ(c.NextValue, 0.0f);
    EXPECT_EQ(c.Changes, 0);
    EXPECT_TRUE(RTControls().InputQueue.Empty());
    EXPECT_TRUE(RTControls().TallyQueue.Empty());
    // The four calls became four records, including the two about output and tally, which on the
    // main thread would have gone to the control at once.
    EXPECT_EQ(RTControls().InputRecords.Count(), 4);

    // Replays the records in the order in which they were stored: the 3 is processed first, then
    // the mode, then the output of 4. The last record, a tally marked as local, is what leaves
    // chLocalOnly set.
    ProcessInputQueue();
    EXPECT_EQ(c.AutoMode, amWrite);
    EXPECT_EQ(c.OutputValue, 4.0f);
    EXPECT_EQ(c.NextValue, 4.0f);
    EXPECT_TRUE(c.Changes & chLocalOnly);
    ASSERT_FALSE(c.Outputs.empty());
    EXPECT_EQ(c.Outputs.front(), 3.0f);
    EXPECT_FALSE(c.ProcessedOffMain);
}

// Eight threads send 3000 changes each to a control of their own and as many to a shared one:
// 48000 records through a queue with room for 255. None may be lost, merged or put out of order.
TEST_F(RTThreads, ManyThreadsManyChangesAllReachTheMainThreadInOrder) {
    constexpr int kThreads = 8;
    constexpr int kChanges = 3000;
    ResetRTControls({.InputRecords = 256});   // small, so the link threads must wait
    // Set after the reset, which would put the limits back. The limit is high enough that a thread
    // goes on waiting while the main thread makes room.
    RTControls().LinkRetryLimit = 1000000;
    RTControls().LinkRetryWait = std::chrono::microseconds(50);
    MainThreadQueue().SetMessageHandler([](uint32_t msg, uintptr_t w, intptr_t) {
        if (msg == umRequest && w == rqInputQueueFull) ProcessInputQueue();
    });

    std::vector<std::unique_ptr<tTestControl>> own;
    // The controls are made before any thread starts, so the threads just read this vector while
    // it no longer changes.
    for (int t = 0; t < kThreads; ++t) own.push_back(std::make_unique<tTestControl>(&Lib));
    tTestControl shared(&Lib);

    std::atomic<int> running{kThreads};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 1; i <= kChanges; ++i) {
                // Packs the thread and its count into one value. The largest is 703000, well below
                // the 16777216 up to which a float holds whole numbers exactly, so both can be
                // recovered.
                const float v = float(t * 100000 + i);
                own[size_t(t)]->SurfaceInput(0, v);
                QueueNonSurfaceInput(shared, 0, v);
            }
            --running;
        });
    // The main thread has to keep making room while the threads run. Joining them first would
    // leave them waiting on a full queue until they gave up their inputs.
    while (running > 0 || RTControls().InputRecords.Count() > 0) {
        MainThreadQueue().Drain();
        ProcessInputQueue();
    }
    for (auto& th : threads) th.join();
    ProcessInputQueue();

    EXPECT_EQ(RTControls().LostInputs, 0u);
    for (int t = 0; t < kThreads; ++t) {
        SCOPED_TRACE(t);
        const auto& out = own[size_t(t)]->Outputs;
        ASSERT_EQ(out.size(), size_t(kChanges));
        for (int i = 0; i < kChanges; ++i) ASSERT_EQ(out[size_t(i)], float(t * 100000 + i + 1));
        EXPECT_FALSE(own[size_t(t)]->ProcessedOffMain);
    }
    // The shared control saw every change, each thread's in its order.
    ASSERT_EQ(shared.Outputs.size(), size_t(kThreads * kChanges));
    std::vector<int> last(kThreads, 0);
    for (float v : shared.Outputs) {
        const int t = int(v) / 100000, i = int(v) % 100000;
        // Counts start at 1 and last at 0, so a lost, repeated or swapped change of a thread fails
        // here. The threads may mix with one another in any way: 703000 is thread 7, change 3000.
        ASSERT_EQ(i, last[size_t(t)] + 1);
        last[size_t(t)] = i;
    }
}

TEST_F(RTThreads, InputThatFindsNoRoomIsGivenUpAfterBoundedRetriesAndLogged) {
    ResetRTControls({.InputRecords = 4});   // room for three
    RTControls().LinkRetryLimit = 5;
    RTControls().LinkRetryWait = std::chrono::microseconds(100);
    tTestControl c(&Lib);
    c.ID.SetID32(0x11223344);
    std::vector<bool> stored;
    std::thread([&] {
        // Written by this thread alone and read after the join, so the vector needs no lock. The
        // fourth input finds no room, tries as often as the limit of 5 allows, and reports false.
        for (int i = 1; i <= 4; ++i) stored.push_back(QueueSurfaceInput(c, 0, float(i)));
    }).join();
    EXPECT_EQ(stored, (std::vector<bool>{true, true, true, false}));
    EXPECT_EQ(RTControls().LostInputs, 1u);
    EXPECT_TRUE(FiFoGlobals().Pending(rqInputQueueFull));
    // The retries found the request still pending and did not post it again. It is still in the
    // queue here because the test has not drained it.
    EXPECT_EQ(MainThreadQueue().Pending(), 1u);   // asked once only
    EXPECT_NE(LogText().find("Controller input queue full: input for 11223344 lost"), std::string::npos);

    // Giving up one input costs nothing else: the three stored before it are replayed in order.
    ProcessInputQueue();
    EXPECT_EQ(c.Outputs, (std::vector<float>{1.0f, 2.0f, 3.0f}));
}

} // namespace

}  // namespace zx::test_RTControlsTest
