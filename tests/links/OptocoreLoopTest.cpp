// Optocore loop management: application-running reports and the polling timeslice between
// the computers of a loop, sent as engine chat through the engine word link on 127.0.0.1
// (bytes written out by hand).
#include <gtest/gtest.h>

#include "links/Optocore.h"
#include "links/OptocoreCalls.h"
#include "links/OptocoreLoop.h"
#include "tests/LogCaptureSupport.h"
#include "tests/links/EngineLinkSupport.h"

namespace zx {
namespace {

struct tRecordingOptocoreCalls : tOptocoreCalls {
    tUpwardOverride<tOptocoreCalls> Registered{this};
    std::vector<std::pair<uint16_t, uint8_t>> Locks;
    int32_t NetCommanderShown = 0;
    void LockOptocoreEngine(uint16_t Engine, uint8_t Value) override { Locks.emplace_back(Engine, Value); }
    void ShowOptocoreNetCommander() override { ++NetCommanderShown; }
};

struct OptocoreLoopLink : tEngineLinkFixture {
    tRecordingOptocoreCalls Calls;
    std::array<tOptocoreDeviceRec, 24>& Loop0 = IOServices().OptocoreDevices[0];
};

TEST_F(OptocoreLoopLink, RunningReportsGoToThePresentComputersAndMarkTheOwnRecord) {
    IOServices().OptocoreOwnID = {2, 2};
    Loop0[4].Flags = 1;
    Loop0[12].Flags = 1;   // a rack: not a computer
    SendApplicationRunning(0, 255, 1);
    // Engine chat kind 4 to engine ID 132: loop 0, own index 2, running.
    EXPECT_EQ(EngineReads(56), "0d 00 a5 ff 01 00 2f 0b 84 00 00 00 04 00 03 00 00 02 01 00 00 00 00 00 00 00 00 00 "
                               "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 96 02 d8 0a");
    EXPECT_TRUE(NothingMore());
    EXPECT_EQ(Loop0[2].Flags, 0x10);
    Loop0[2].Flags |= 0x20;
    Loop0[4].Flags = 0;
    SendApplicationRunning(0, 255, 0);   // nobody to tell, the own record stops all the same
    EXPECT_EQ(Loop0[2].Flags, 0);
    EXPECT_TRUE(NothingMore());
}

TEST_F(OptocoreLoopLink, AComputerThatReportsRunningIsAnsweredAndSeesTheOwnLock) {
    IOServices().OptocoreOwnID = {2, 2};
    OptocoreState().OptocoreLockBits[0] = 1u << 2;
    ReceiveApplicationRunning(0, 4, 1);   // not present: nothing
    EXPECT_EQ(Loop0[4].Flags, 0);
    EXPECT_TRUE(NothingMore());
    Loop0[4].Flags = 1;
    ReceiveApplicationRunning(0, 4, 1);
    EXPECT_EQ(Loop0[4].Flags, 0x11);
    EXPECT_EQ(EngineReads(56), "0d 00 a5 ff 01 00 2f 0b 84 00 00 00 04 00 03 00 00 02 01 00 00 00 00 00 00 00 00 00 "
                               "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 96 02 d8 0a");
    ASSERT_EQ(Calls.Locks.size(), 1u);
    EXPECT_EQ(Calls.Locks[0], (std::pair<uint16_t, uint8_t>{2, 1}));
    Loop0[4].Flags |= 0x20;
    ReceiveApplicationRunning(0, 4, 0);   // stopped
    EXPECT_EQ(Loop0[4].Flags, 0x01);
    EXPECT_TRUE(NothingMore());
}

TEST_F(OptocoreLoopLink, TheLowestRunningComputerStartsTheTimesliceAndHandsItOn) {
    auto& s = OptocoreLoopState();
    IOServices().OptocoreOwnID = {0, 0};
    IOServices().OptocoreSystemSetup[0][5] = 1;   // the loop's first status has been handled
    Loop0[0].Flags = 0x11;
    Loop0[3].Flags = 0x11;
    ReceiveApplicationRunning(0, 3, 2);
    EXPECT_EQ(s.OptocorePollState, 1);
    EXPECT_TRUE(s.OptocoreTimesliceStarted);

    OptocorePollModes();   // to computer 3 (engine ID 131): loop 0, own index 0
    EXPECT_EQ(EngineReads(56), "0d 00 a5 ff 01 00 2f 0b 83 00 00 00 05 00 02 00 00 00 00 00 00 00 00 00 00 00 00 00 "
                               "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 96 00 d6 0a");
    EXPECT_EQ(s.OptocorePollState, 2);
    EXPECT_EQ(s.OptocorePollIndex, 3);
    ReceivePollingTimeslice(0, 3, true);
    EXPECT_EQ(s.OptocorePollState, 0);

    // Handed back: taken, acknowledged; an acknowledgement then leaves the state alone.
    Loop0[3].Flags |= 0x20;
    ReceivePollingTimeslice(0, 3, false);
    EXPECT_EQ(s.OptocorePollState, 1);
    EXPECT_EQ(Loop0[3].Flags, 0x11);
    EXPECT_EQ(EngineReads(56), "0d 00 a5 ff 02 00 2f 0b 83 00 00 00 05 00 03 00 00 00 01 00 00 00 00 00 00 00 00 00 "
                               "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 97 00 d8 0a");
    ReceivePollingTimeslice(0, 3, true);
    EXPECT_EQ(s.OptocorePollState, 1);
    EXPECT_EQ(Calls.NetCommanderShown, 4);

    // Another computer's timeslice runs: the hand-over waits, and gives up after five tries.
    Loop0[3].Flags |= 0x20;
    for (int32_t i = 0; i < 5; ++i) OptocorePollModes();
    EXPECT_EQ(s.OptocorePollState, 1);
    OptocorePollModes();
    EXPECT_EQ(s.OptocorePollState, 0);
    EXPECT_TRUE(NothingMore());
}

TEST(OptocoreLoop, MarksForUpdate) {
    struct tCase {
        uint8_t Loop, Index;
        uint32_t Marks0, Marks1;
    };
    const tCase cases[] = {{255, 255, 0xFFFFFF, 0xFFFFFF}, {0, 255, 0xFFFFFF, 0}, {1, 255, 0, 0xFFFFFF},
                           {1, 31, 0, 1u << 31},           {0, 32, 0, 0},         {2, 3, 0, 0}};
    for (const auto& c : cases) {
        ResetOptocoreLoop();
        OptocoreMarkForUpdate(c.Loop, c.Index);
        EXPECT_EQ(OptocoreLoopState().OptocoreUpdateMarks[0], c.Marks0) << int(c.Loop) << "/" << int(c.Index);
        EXPECT_EQ(OptocoreLoopState().OptocoreUpdateMarks[1], c.Marks1) << int(c.Loop) << "/" << int(c.Index);
    }
}

TEST(OptocoreLoop, UnregisteredCallsDoNothingAndLogOnce) {
    testsupport::tLogCapture log;
    EXPECT_FALSE(tUpward<tOptocoreCalls>::IsRegistered());
    IOServices().OptocoreOwnID = {0, 0};
    OptocorePollModes();
    OptocorePollModes();
    EXPECT_EQ(log.LinesEndingWith("No handler registered for Optocore.ShowOptocoreNetCommander").size(), 1u);
    EXPECT_EQ(OptocoreLoopState().OptocorePollState, 1);   // nobody else runs: this console polls
}

} // namespace
} // namespace zx
