// Optocore loop management: application-running reports and the polling timeslice between
// the computers of a loop, sent as engine chat through the engine word link on 127.0.0.1
// (bytes written out by hand).
#include <gtest/gtest.h>

#include "foundation/Globals_Models.h"
#include "links/DualSwitchers.h"
#include "links/NetMessages.h"
#include "links/Optocore.h"
#include "links/OptocoreCalls.h"
#include "links/OptocoreLoop.h"
#include "tests/LogCaptureSupport.h"
#include "tests/SurfacePeerSupport.h"
#include "tests/links/OptocoreTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_OptocoreLoopTest {

namespace {

struct tRecordingOptocoreCalls : tOptocoreCalls {
    tUpwardOverride<tOptocoreCalls> Registered{this};
    std::vector<std::pair<uint16_t, uint8_t>> Locks;
    int32_t NetCommanderShown = 0;
    void LockOptocoreEngine(uint16_t Engine, uint8_t Value) override { Locks.emplace_back(Engine, Value); }
    void ShowOptocoreNetCommander() override { ++NetCommanderShown; }
    bool SingleEngine = false;
    bool SingleEngineOnly() override { return SingleEngine; }
};

// The console's dual switcher on a line the test plays (a pseudo-terminal).
struct tSwitcherPeer {
    testsupport::tSurfacePeer Unit{6};
    tSurfaceSerialMessenger* M = nullptr;
    tSwitcherPeer() {
        DualSwitcher1() = std::make_unique<tDualSwitcher>();
        auto m = std::make_unique<tSurfaceSerialMessenger>(5, 6, 115200);
        M = m.get();
        DualSwitcher1()->Messenger = std::move(m);
    }
    ~tSwitcherPeer() { DualSwitcherClose(DualSwitcher1().get(), false); }
    void Reports(const std::string& Status) {
        ASSERT_TRUE(Unit.Write(Status, M->GetComPort()));
        DualSwitcherService(*DualSwitcher1());
    }
};

struct OptocoreLoopLink : testsupport::tEngineFixture {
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

struct OptocoreRepliesLink : tOptocoreLinkFixture {
    tRecordingOptocoreCalls Calls;
    std::array<tOptocoreDeviceRec, 24>& Loop0 = IOServices().OptocoreDevices[0];
};

TEST_F(OptocoreRepliesLink, AStatusReplyFindsANewComputerAndStartsTheLoop) {
    IOServices().OptocoreOwnID = {2, 2};
    OptocoreState().OptocoreLockBits[0] = 1u << 4;
    // Present: the own index 2 and computer 4.
    EngineSendsOptocore("06 00 a5 ff 00 00 00 0b 0e 00 00 00 0a f1 00 ff 14 00 00 14 00 00 22 00 32 f1 c7 1d");
    // The own mode asked for, computer 4 told this console runs, then the loop's first
    // status: the own device's signature, input map and system setup asked for.
    EXPECT_EQ(EngineReads(24), "05 00 a5 ff 01 00 00 0b 0e 00 00 00 04 82 00 02 88 00 00 00 a0 82 a5 0c");
    EXPECT_EQ(EngineReads(56), "0d 00 a5 ff 02 00 2f 0b 84 00 00 00 04 00 03 00 00 02 01 00 00 00 00 00 00 00 00 00 "
                               "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 97 02 d8 0a");
    EXPECT_EQ(EngineReads(72), "05 00 a5 ff 03 00 00 0b 0e 00 00 00 04 f0 00 ff f3 00 00 00 0d f1 a5 09 "
                               "05 00 a5 ff 04 00 00 0b 0e 00 00 00 04 e4 00 ff e7 00 00 00 02 e5 a5 09 "
                               "05 00 a5 ff 05 00 00 0b 0e 00 00 00 04 e0 00 ff e3 00 00 00 ff e0 a5 09");
    EXPECT_TRUE(NothingMore());
    const auto& s = OptocoreLoopState();
    EXPECT_EQ(Loop0[4].Flags, 0x01);
    EXPECT_EQ(Loop0[2].Flags, 0x11);   // present, and running since it told computer 4
    EXPECT_EQ(s.OptocoreUpdateMarks[0], 1u << 4);
    EXPECT_EQ(s.OptocoreModeRequests[0], 1u << 2);
    EXPECT_EQ(s.OptocorePendingRequests[0], 1u << 2);
    EXPECT_EQ(IOServices().OptocoreSystemSetup[0][5], 1);

    // Computer 4 goes, running a timeslice and holding a lock: all three are dropped.
    Loop0[4].Flags = 0x31;
    const uint8_t gone[] = {10, 241, 0, 255, 0x04, 0, 0, 0x04, 0, 0, 0x02};
    OptocoreReceiveMessage(0, gone, false);
    EXPECT_EQ(Loop0[4].Flags, 0);
    ASSERT_EQ(Calls.Locks.size(), 1u);
    EXPECT_EQ(Calls.Locks[0], (std::pair<uint16_t, uint8_t>{4, 0}));
    EXPECT_EQ(EngineReads(24).substr(36, 11), "04 82 00 02");   // the own mode, again
    EXPECT_TRUE(NothingMore());
}

TEST_F(OptocoreRepliesLink, OutstandingRequestsAreGivenUpAfterFiftyStatusReplies) {
    IOServices().OptocoreOwnID = {2, 2};
    IOServices().OptocoreSystemSetup[0][5] = 1;
    auto& s = OptocoreLoopState();
    s.OptocorePendingRequests[1] = 1u << 12;
    s.OptocoreRequestRounds = 48;
    const uint8_t status[] = {10, 241, 0, 255, 0x04, 0, 0, 0x04, 0, 0, 0x02};
    OptocoreReceiveMessage(0, status, false);
    EXPECT_EQ(s.OptocorePendingRequests[1], 1u << 12);
    OptocoreReceiveMessage(0, status, false);
    EXPECT_EQ(s.OptocorePendingRequests[1], 0u);
    EXPECT_EQ(s.OptocoreModeRequests[0], 0u);
}

TEST_F(OptocoreRepliesLink, ASignatureNamesTheDeviceAsksForItsPortsAndIsRelayed) {
    IOServices().OptocoreOwnID = {0, 0};
    Loop0[3].Flags = 1;   // another computer on the loop
    EngineSendsOptocore("07 00 a5 ff 00 00 00 0b 0e 00 00 00 0d f0 00 0c 21 01 02 00 dd 05 06 07 08 24 00 00 28 1b ae 1d");
    EXPECT_EQ(Loop0[12].DeviceCode, 33);
    EXPECT_EQ(ToHex(Loop0[12].IdentityBytes), "02 01 dd 00 05 06 08 07");
    EXPECT_EQ(Loop0[12].ProtocolWord(), 221);
    EXPECT_EQ(EngineReads(24), "05 00 a5 ff 01 00 00 0b 0e 00 00 00 04 85 00 0c 95 00 00 00 ad 85 a5 16");
    // Engine chat kind 6 to engine ID 131: the 14 message bytes.
    EXPECT_EQ(EngineReads(56), "0d 00 a5 ff 02 00 2f 0b 83 00 00 00 06 00 0e 00 0d f0 00 0c 21 01 02 00 dd 05 06 07 08 "
                               "24 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 ab 1b eb 1d");
    EXPECT_TRUE(NothingMore());

    // The long form of a device of the further family carries its kind.
    const auto longForm = Hex("0f f0 00 0d 92 06 00 01 02 00 dd 05 06 07 08 00");
    std::vector<uint8_t> m(longForm.begin(), longForm.end());
    m[15] = OptocoreChecksum(m);
    OptocoreReceiveMessage(197, m, true);   // via chat: not relayed again
    EXPECT_EQ(IOServices().OptocoreDevices[1][13].DeviceCode, 37);
    EXPECT_EQ(ToHex(IOServices().OptocoreDevices[1][13].IdentityBytes), "02 01 dd 00 05 06 08 07");
    EXPECT_EQ(EngineReads(24).substr(36, 11), "04 85 01 0d");
    EXPECT_TRUE(NothingMore());
}

TEST_F(OptocoreRepliesLink, TheLoopMasterSwitchMovesBothEnginesOfThePair) {
    IOServices().OptocoreOwnID = {2, 2};
    IOServices().OptocoreSystemSetup[0][5] = 1;
    Loop0[3].Flags = 1;   // the partner engine
    auto& s = OptocoreLoopState();
    s.OptocorePollState = 1;
    OptocoreSwitchLoopMaster(0, 1);
    // The own device to the master side, the partner to the other, then the mode query.
    EXPECT_EQ(EngineReads(68), "05 00 a5 ff 01 00 00 0b 0e 00 00 00 05 02 00 ff 05 0b 00 00 1e 0d a5 09 "
                               "05 00 a5 ff 02 00 00 0b 0e 00 00 00 05 02 00 03 01 0b 00 00 1b 0d a5 0d "
                               "04 00 a5 ff 03 00 01 0b 0e 00 00 00 03 00 00 00 18 00 a6 0a");
    EXPECT_EQ(s.OptocoreModeRequests[0], 1u << 3);
    EXPECT_TRUE(NothingMore());

    // Without the timeslice the partner's switch waits for the next status that shows it.
    s.OptocorePollState = 0;
    s.OptocoreModeRequests[0] = 0;
    OptocoreSwitchLoopMaster(0, 0);
    EngineReads(44);
    EXPECT_TRUE(s.OptocorePartnerSwitchPending[0]);
    EXPECT_TRUE(NothingMore());
    s.OptocorePollState = 1;
    const uint8_t status[] = {10, 241, 0, 255, 0x0C, 0, 0, 0x0C, 0, 0, 0x12};
    OptocoreReceiveMessage(0, status, false);
    EXPECT_FALSE(s.OptocorePartnerSwitchPending[0]);
    EXPECT_EQ(EngineReads(24).substr(36, 11), "04 82 00 02");   // the own mode asked for
    EXPECT_EQ(EngineReads(24).substr(36, 14), "05 02 00 03 05");   // the partner to the master side
    EXPECT_EQ(s.OptocoreModeRequests[0], (1u << 2) | (1u << 3));
    EXPECT_TRUE(NothingMore());
}

TEST_F(OptocoreRepliesLink, AMirroredConsoleWithoutItsPartnerTakesTheAudioMaster) {
    testsupport::tLogCapture log;
    IOServices().OptocoreOwnID = {2, 2};
    auto& own = Loop0[2];
    own.DeviceCode = 65;
    own.Flags = 1;
    // Not mirrored over the network: only the switcher's report counts. Without a switcher,
    // or one that sees the computers of both engines, nothing changes.
    OptocoreDecideAudioMaster(own, 1);
    tSwitcherPeer switcher;
    switcher.Reports("07 04 31 a2 01 02 41 22");   // A and B connected, A active
    OptocoreDecideAudioMaster(own, 1);
    EXPECT_FALSE(IOServices().AudioMaster);
    EXPECT_TRUE(NothingMore());
    // Only A connected: the switch puts the own device of each loop on the master side (each
    // followed by the mode query) and gives the engine the audio-master trigger index 0.
    switcher.Reports("07 04 11 a2 01 02 41 02");
    OptocoreDecideAudioMaster(own, 1);
    EXPECT_TRUE(IOServices().AudioMaster);
    EXPECT_EQ(log.LinesEndingWith("AudioMaster switching: optocore: only 1 computer connected to switcher").size(), 1u);
    EXPECT_EQ(log.LinesEndingWith("AudioMaster switched to MASTER").size(), 1u);
    EXPECT_EQ(EngineReads(108), "05 00 a5 ff 01 00 00 0b 0e 00 00 00 05 02 00 ff 05 0b 00 00 1e 0d a5 09 "
                                "04 00 a5 ff 02 00 01 0b 0e 00 00 00 03 00 00 00 17 00 a6 0a "
                                "05 00 a5 ff 03 00 00 0b 0e 00 00 00 05 02 01 ff 05 0c 00 00 20 0e a6 09 "
                                "04 00 a5 ff 04 00 01 0b 0e 00 00 00 03 00 00 00 19 00 a6 0a "
                                "04 00 a5 ff 05 00 0c 0b 0d 00 00 00 00 00 00 00 16 00 b1 0a");
    EXPECT_TRUE(NothingMore());

    // Mirrored, on standby, and the partner engine gone: the mode query, then the same switch.
    NetState().NetMirrored = true;
    IOServices().AudioMaster = false;
    OptocoreDecideAudioMaster(own, 1);
    EXPECT_TRUE(IOServices().AudioMaster);
    EXPECT_EQ(log.LinesEndingWith("AudioMaster switching: optocore: mirror device not detected").size(), 1u);
    EXPECT_EQ(EngineReads(128), "04 00 a5 ff 06 00 01 0b 0e 00 00 00 03 00 00 00 1b 00 a6 0a "
                                "05 00 a5 ff 07 00 00 0b 0e 00 00 00 05 02 00 ff 05 0b 00 00 24 0d a5 09 "
                                "04 00 a5 ff 08 00 01 0b 0e 00 00 00 03 00 00 00 1d 00 a6 0a "
                                "05 00 a5 ff 09 00 00 0b 0e 00 00 00 05 02 01 ff 05 0c 00 00 26 0e a6 09 "
                                "04 00 a5 ff 0a 00 01 0b 0e 00 00 00 03 00 00 00 1f 00 a6 0a "
                                "04 00 a5 ff 0b 00 0c 0b 0d 00 00 00 00 00 00 00 1c 00 b1 0a");
    EXPECT_TRUE(NothingMore());

    // The partner console is on the network but does not mirror this one: the switcher decides.
    NetState().PeerList = std::make_unique<tNetPeerList>();
    NetState().PeerList->Peers.push_back(std::make_unique<tNetPeer>());
    NetState().PeerList->Peers.back()->EngineSide = 1;
    OptocoreDecideAudioMaster(own, 1);
    EXPECT_EQ(log.LinesEndingWith("AudioMaster switching: optocore: only 1 computer connected to switcher").size(), 2u);
    EngineReads(108);
    EXPECT_TRUE(NothingMore());
    // A console that runs one engine only does not miss the other.
    Calls.SingleEngine = true;
    OptocoreDecideAudioMaster(own, 1);
    EXPECT_TRUE(NothingMore());
    EXPECT_EQ(log.LinesEndingWith("AudioMaster switched to MASTER").size(), 3u);
}

TEST(OptocoreReplies, TheOlderStatusReplyNamesComputersAndRacks) {
    Globals().OptocoreVersion = 220;
    IOServices().OptocoreOwnID = {0, 0};
    const uint8_t m[] = {8, 242, 0, 255, 0x13, 0x13, 0x00, 0x00, 0x1F};
    OptocoreReceiveMessage(0, m, false);
    const auto& d = IOServices().OptocoreDevices[0];
    EXPECT_EQ(d[0].Flags, 0x09);
    EXPECT_EQ(d[1].Flags, 0x09);
    EXPECT_EQ(d[1].DeviceCode, 65);
    EXPECT_EQ(d[0].DeviceCode, 0);   // the own record keeps its signature's code
    EXPECT_EQ(d[4].Flags, 0x01);
    EXPECT_EQ(d[4].ID, 48);
    EXPECT_EQ(d[4].DeviceCode, 48);
    EXPECT_EQ(d[2].Flags, 0);
    EXPECT_EQ(OptocoreDevice(0, 48), &d[4]);
}

TEST_F(OptocoreRepliesLink, AModeReplyFromTheOtherEngineSwitchesTheAudioMaster) {
    testsupport::tLogCapture log;
    IOServices().OptocoreOwnID = {0, 0};
    auto& own = Loop0[0];
    own.Flags = 0x01 | 0x04;
    OptocoreLoopState().OptocoreModeRequests[0] = 1;
    // Active on the master side: this console becomes the audio master. Only the local I/O
    // side follows (no Optocore switch back); the engine gets the trigger index 0.
    const uint8_t active[] = {5, 130, 0, 0, 5, 0x8C};
    OptocoreReceiveMessage(0, active, false);
    EXPECT_EQ(own.Flags, 0x09);
    EXPECT_EQ(OptocoreLoopState().OptocoreModeRequests[0], 0u);
    EXPECT_TRUE(IOServices().AudioMaster);
    EXPECT_EQ(log.LinesEndingWith("AudioMaster switching: optocore: switched by other engine").size(), 1u);
    EXPECT_EQ(EngineReads(20), "04 00 a5 ff 01 00 0c 0b 0d 00 00 00 00 00 00 00 12 00 b1 0a");
    OptocoreReceiveMessage(0, active, false);   // no change: no switch
    EXPECT_TRUE(NothingMore());

    // Active on the other side: standby, trigger index 1.
    const uint8_t standby[] = {5, 130, 0, 0, 1, 0x88};
    OptocoreReceiveMessage(0, standby, false);
    EXPECT_EQ(own.Flags, 0x01);
    EXPECT_FALSE(IOServices().AudioMaster);
    EXPECT_EQ(log.LinesEndingWith("AudioMaster switched to SLAVE").size(), 1u);
    EXPECT_EQ(EngineReads(20), "04 00 a5 ff 02 00 0c 0b 0d 00 00 00 01 00 00 00 14 00 b1 0a");
    EXPECT_TRUE(NothingMore());
}

TEST(OptocoreLoop, ChatReportsOutsideTheirRangesAreRefused) {
    testsupport::tLogCapture log;
    IOServices().OptocoreOwnID = {0, 0};
    const auto devices = IOServices().OptocoreDevices;
    ReceiveApplicationRunning(2, 4, 1);
    ReceiveApplicationRunning(0, 4, 9);
    ReceivePollingTimeslice(5, 1, false);
    EXPECT_TRUE(IOServices().OptocoreDevices == devices);
    EXPECT_EQ(OptocoreLoopState().OptocorePollState, 0);
    EXPECT_EQ(log.LinesEndingWith("Optocore application-running report refused: loop 2, index 4, value 1").size(), 1u);
    EXPECT_EQ(log.LinesEndingWith("Optocore application-running report refused: loop 0, index 4, value 9").size(), 1u);
    EXPECT_EQ(log.LinesEndingWith("Optocore polling timeslice refused: loop 5, index 1").size(), 1u);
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

}  // namespace zx::test_OptocoreLoopTest
