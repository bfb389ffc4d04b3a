// The plug-in rack link: its rack table section against hand-written bytes, and its
// operations with the host library stand-in present and absent.
#include <gtest/gtest.h>

#include <fstream>

#include "app/WireProgram.h"
#include "effects/forms/Effects.h"
#include "external/WavesLink.h"
#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/EngineServices.h"
#include "foundation/Group.h"
#include "foundation/SessionState.h"
#include "foundation/SocketMap.h"
#include "tests/TestConsole.h"
#include "platform/MessageProc.h"
#include "tests/LogCaptureSupport.h"
#include "tests/external/ExternalTestSupport.h"
#include "tests/upward/FormCallsDouble.h"
#include "tests/upward/IOCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_WavesLinkTest {

namespace {

using externaltest::Stored;
using externaltest::tReadStream;
using externaltest::tStandIns;

const std::string Host = "REMOTEMULTIRACKAG";
const std::string Bridge = "CorvexWavesDLL";

// The table as stored: length 5892, a count of 3, entry 1 with outputs 9..12 and inputs 17..18.
std::vector<uint8_t> StoredTable() {
    // 04 17 is 0x1704 = 5892, which is the 4-byte count plus 64 entries of 92 bytes. The length
    // word itself is not included, hence the 2 added to the size below.
    std::vector<uint8_t> b = Hex("04 17  03 00 00 00");
    b.resize(2 + WavesRackTableSize, 0);
    // Skips the length word, the count and entry 0, so entry 1 starts at byte 98.
    const size_t e1 = 2 + 4 + 92;
    // Offsets within the entry: first output at 68, output count at 72, first input at 80, input
    // count at 84.
    for (const auto& [at, v] : {std::pair{68, 9}, {72, 4}, {80, 17}, {84, 2}}) b[e1 + at] = static_cast<uint8_t>(v);
    b[2 + 4 + 92 * 63 + 91] = 0xab;   // the last byte of the last entry, kept as stored
    return b;
}

TEST(WavesRackTableSection, ReadWholeWithItsCountSetTo64) {
    tReadStream S(StoredTable(), 2219);
    LoadWavesRackTableSection(S);
    const tWavesRackTable& t = WavesRackTable();
    EXPECT_EQ(t.Count(), 64);
    EXPECT_EQ(t.FirstOutput(1), 9);
    EXPECT_EQ(t.OutputCount(1), 4);
    EXPECT_EQ(t.FirstInput(1), 17);
    EXPECT_EQ(t.InputCount(1), 2);
    std::vector<uint8_t> expected = StoredTable();
    // Byte 2 is the low byte of the count, stored as 3. It is the one byte that may differ after
    // loading and storing; the marker 0xab at the very end has to survive.
    expected[2] = 64;
    EXPECT_EQ(Stored(&StoreWavesRackTableSection), expected);
}

// The first four bytes are the count, 64 = 0x40; the next four already belong to entry 0 and are
// zero.
TEST(WavesRackTableSection, StartsWithCount64) {
    EXPECT_EQ(ToHex(std::vector<uint8_t>(WavesRackTable().Bytes.begin(), WavesRackTable().Bytes.begin() + 8)),
              "40 00 00 00 00 00 00 00");
}

// The link up with the host (second variant) and its waits counted on a clock of the test.
struct WavesLinkTest : ::testing::Test {
    WavesLinkTest() {
        tWavesLinkState& st = WavesLink();
        st.Clock = [this] { return Time; };
        // Time and Steps move on before OnStep runs, so a callback sees the number of the step
        // just taken: Steps is 1 at its first call.
        st.Sleep = [this](uint32_t ms) {
            Time += ms;
            ++Steps;
            if (OnStep) OnStep();
        };
        // This handle is the 7 that follows the function name in the recorded host calls.
        st.HostHandle = 7;
    }
    uint32_t Time = 1000;
    int Steps = 0;
    std::function<void()> OnStep;
    tStandIns StandIns;
};

// Three answers come without sleeping: true with the link down, false with a session pending, true
// with the link up and ready. Only a link that is up but not ready waits, and it ends at the step
// that sets Ready, here the third.
TEST_F(WavesLinkTest, ReadyWaitAnswers) {
    tWavesLinkState& st = WavesLink();
    EXPECT_TRUE(WaitWavesReady(5000, 3));   // link down: at once
    st.SessionPending = true;
    EXPECT_FALSE(WaitWavesReady(5000, 3));
    st.SessionPending = false;
    st.LinkUp = true;
    st.Ready = true;
    EXPECT_TRUE(WaitWavesReady(5000, 3));
    EXPECT_EQ(Steps, 0);
    st.Ready = false;
    OnStep = [&] { st.Ready = Steps == 3; };
    EXPECT_TRUE(WaitWavesReady(5000, 3));
    EXPECT_EQ(Steps, 3);
}

// The 5000 ms run out after 50 steps, so a step sleeps 100 ms.
TEST_F(WavesLinkTest, ATimedOutWaitIsNotReadyAndLogged) {
    testsupport::tLogCapture log;
    tWavesLinkState& st = WavesLink();
    st.LinkUp = true;
    EXPECT_FALSE(WaitWavesReady(5000, 3));
    EXPECT_EQ(Steps, 50);
    EXPECT_EQ(log.LinesEndingWith("Waves wait timeout").size(), 1u);
}

TEST_F(WavesLinkTest, AHostThatKeepsReportingCannotHoldTheWaitPastItsLimit) {
    tWavesLinkState& st = WavesLink();
    st.LinkUp = true;
    st.WavesLogging = true;
    std::vector<std::string> messages;
    const TMessageProcedure old = SetMessageProc([&](const std::string& m) { messages.push_back(m); });
    // Every step sees a status report, so no step counts: the clock ends the wait.
    OnStep = [&] { st.WaitActivity = true; };
    // The clock starts at 1000 and the wait has to end at 6000, after the same 50 steps as a
    // silent host gets.
    EXPECT_FALSE(WaitWavesReady(5000, 3));
    SetMessageProc(old);
    EXPECT_EQ(Steps, 50);
    EXPECT_EQ(messages, std::vector<std::string>{"Waves wait timeout"});
}

TEST_F(WavesLinkTest, OperationsCallTheHostAndLog) {
    testsupport::tLogCapture log;
    StandIns.Put(Host);
    tWavesLinkState& st = WavesLink();
    st.Ready = true;
    st.LinkUp = true;
    Waves_InsertSnapshot(2, "Act 1");
    // The 70-letter name reaches the host cut to 63 letters.
    Waves_StoreSnapshotAs(2, std::string(70, 'x'));
    Waves_MoveSnapshot(2, 4);
    Waves_ShowRack(9);
    Waves_TurnAudio(false);
    Waves_RecallSnapshot(4);
    EXPECT_EQ(StandIns.Calls(Host), "RMRInsertSnapshot 7 2 \"Act 1\"\n"
                                    "RMRStoreSnapshotAs 7 {1, 2, \"" + std::string(63, 'x') + "\"}\n"
                                    "RMRMoveSnapshot 7 2 4\n"
                                    "RMRShowRack 7 9\n"
                                    "RMRTurnAudioOFF 7\n"
                                    "RMRRecallSnapshot 7 4\n");
    EXPECT_EQ(log.LinesEndingWith("Waves_InsertSnapshot(2, Act 1) = 1").size(), 1u);
    EXPECT_EQ(log.LinesEndingWith("Waves_MoveSnapshot(2, 4) = 1").size(), 1u);
    EXPECT_EQ(log.LinesEndingWith("Waves_TurnAudioOff = 1").size(), 1u);
    // A result of 1 leaves the link ready; the failed delete in the next test clears the flag.
    EXPECT_TRUE(st.Ready);
}

// The host answers 0, which a delete takes as failure: it sets SnapshotDeleteFailed and clears
// Ready. The snapshot number goes out as a list of one.
TEST_F(WavesLinkTest, AFailedDeleteIsRemembered) {
    StandIns.Put(Host);
    StandIns.SetResult(Host, 0);
    WavesLink().Ready = true;
    Waves_DeleteSnapshot(5);
    EXPECT_EQ(StandIns.Calls(Host), "RMRDeleteSnapshot 7 1 [5]\n");
    EXPECT_TRUE(WavesLink().SnapshotDeleteFailed);
    EXPECT_FALSE(WavesLink().Ready);
}

TEST_F(WavesLinkTest, WithoutTheLibraryNothingIsCalledOrLogged) {
    testsupport::tLogCapture log;
    WavesLink().Ready = true;
    Waves_InsertSnapshot(1, "A");
    Waves_SaveSession("/shows/show.ses");
    EXPECT_TRUE(log.LinesEndingWith("= 1").empty());
    EXPECT_TRUE(WavesLink().Ready);
}

TEST_F(WavesLinkTest, ABusyHostGetsNoReadyFirstCall) {
    StandIns.Put(Host);
    WavesLink().HostBusyA = true;
    Waves_InsertSnapshot(1, "A");
    Waves_SaveSession("/shows/show.ses");   // a session operation goes on after its wait
    EXPECT_EQ(StandIns.Calls(Host), "RMRSaveSession 7 \"/shows/show.mrdb\"\n");
}

// On a local host the name depends on the disk: show.mrxs while there is no show.mrdb, and
// show.mrdb once that file exists. A remote host gets the bare file name with .mrdb, although no
// such file exists here, and the flag 1 arrives as -1.
TEST_F(WavesLinkTest, LoadNamesTheHostFileThatExists) {
    tWavesLinkState& st = WavesLink();
    std::vector<std::string> loads;
    st.LateBound.Load = [&](int32_t, const std::string& Name, int32_t) {
        loads.push_back(Name);
        return 1;
    };
    const std::string show = StandIns.Folder + "show.ses";
    Waves_LoadSession(show, 1);
    std::ofstream(StandIns.Folder + "show.mrdb") << "x";
    Waves_LoadSession(show, 1);
    st.HostIsRemote = true;
    st.LateBound.RemoteLoad = [&](int32_t, const std::string& Name, int32_t Flag) {
        loads.push_back(Name + " " + std::to_string(Flag));
        return 1;
    };
    Waves_LoadSession("/elsewhere/other.ses", 1);
    EXPECT_EQ(loads, (std::vector<std::string>{StandIns.Folder + "show.mrxs", StandIns.Folder + "show.mrdb",
                                               "other.mrdb -1"}));
}

// Zero means accepted for a load, the opposite of a delete, where zero is the failure. The load is
// then still under way: SessionPending makes WaitWavesReady answer false until it is cleared.
TEST_F(WavesLinkTest, AnAcceptedLoadLeavesTheSessionPending) {
    WavesLink().LateBound.Load = [](int32_t, const std::string&, int32_t) { return 0; };
    Waves_LoadSession("/x/a.ses", 0);
    EXPECT_TRUE(WavesLink().SessionPending);
    EXPECT_FALSE(WavesLink().Ready);
}

// The global tap tempo reaches the plug-in rack in beats per minute only through the bridge
// library, while the link is enabled: the remote multi-rack host takes no tempo.
TEST_F(WavesLinkTest, TheTapTempoGoesToTheBridgeOnly) {
    WireProgram();
    // Both libraries are present in every case, so an empty log means that the link chose not to
    // call, not that it found nothing to call.
    StandIns.Put(Bridge);
    StandIns.Put(Host);
    struct tCase {
        const char* What;
        bool Enabled, Bridge;
        const char* BridgeCalls;
    } const cases[] = {
        {"bridge, enabled", true, true, "CorvexWavesSetTempo 120\n"},
        {"bridge, disabled", false, true, ""},
        {"remote host, enabled", true, false, ""},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.What);
        WavesLink().WavesEnabled = c.Enabled;
        WavesLink().UseCorvexWavesDLL = c.Bridge;
        // The calls recorded for the first case would otherwise still be there in the second,
        // which expects none.
        StandIns.Clear(Bridge);
        StandIns.Clear(Host);
        // Half a second a beat is 60 / 0.5 = 120 beats per minute.
        ApplyGlobalTapTempo(0.5f);
        // The stand-ins share one log of calls: nothing else was asked of either library.
        EXPECT_EQ(StandIns.Calls(Bridge), c.BridgeCalls);
    }
}

TEST_F(WavesLinkTest, TheFirstVariantCallsTheBridge) {
    StandIns.Put(Bridge);
    tWavesLinkState& st = WavesLink();
    st.UseCorvexWavesDLL = true;
    // /x/show.mrdb does not exist, so the bridge is given the .mrxs name as well.
    Waves_LoadSession("/x/show.ses", 1);
    // An address is no mirror ID and is dropped without a call; the 64-digit ID after it passes.
    Waves_RemoveMirror("192.168.0.2");
    Waves_RemoveMirror("@" + std::string(64, 'a'));
    EXPECT_EQ(StandIns.Calls(Bridge), "CorvexWavesLoadSession \"/x/show.mrxs\" 1\n"
                                      "CorvexWavesRemoveMirror \"@" + std::string(64, 'a') + "\"\n");
    EXPECT_EQ(st.DllOperationState, 2);
}

TEST_F(WavesLinkTest, NotReadyWarnsOnScreenZero) {
    testsupport::tFormCallsDouble forms;
    std::vector<std::string> warnings;
    forms.OnShowWarning = [&](int32_t Position, const std::string& Text) {
        warnings.push_back(std::to_string(Position) + " " + Text);
        return true;
    };
    // With no busy flag set the answer is false and nothing is shown, which is why exactly one
    // warning is expected at the end. HostBusyB alone is enough to bring it up.
    EXPECT_FALSE(WavesNotReady());
    WavesLink().HostBusyB = true;
    EXPECT_TRUE(WavesNotReady());
    EXPECT_EQ(warnings, std::vector<std::string>{"0 Waves not ready\r\nPlease try again"});
}

// A local session keeps its folder and only changes the ending, and a name without an ending gets
// one. With a remote host the folder is dropped as well.
TEST(WavesLinkNames, SessionNamesAndMirrorIDs) {
    EXPECT_EQ(WavesSessionName("/a/show.ses"), "/a/show.mrdb");
    EXPECT_EQ(WavesSessionName("/a/show"), "/a/show.mrdb");
    EXPECT_EQ(WavesSessionBaseName("/a/show.ses"), "/a/show");
    WavesLink().HostIsRemote = true;
    EXPECT_EQ(WavesSessionName("/a/show.ses"), "show.mrdb");
    // A console path: the folder goes and a dotted folder keeps its dot.
    EXPECT_EQ(WavesSessionName("D:\\Projects\\v1.2\\show.ses"), "show.mrdb");
    // Only a dot after the last separator starts an ending. Cutting at the last dot of the whole
    // path would stop inside v1.2.
    EXPECT_EQ(WavesSessionBaseName("D:\\Projects\\v1.2\\show"), "show");
    // A mirror ID is an @ followed by exactly 64 hexadecimal digits in either case. The fourth
    // text has the right length but ends in g, so length alone does not decide.
    const struct {
        std::string Text;
        bool Accepted;
    } cases[] = {{"@" + std::string(64, 'F'), true},
                 {"@0123456789abcdef0123456789ABCDEF0123456789abcdef0123456789abcdef", true},
                 {"@" + std::string(63, 'a'), false},
                 {"@" + std::string(63, 'a') + "g", false},
                 {"192.168.1.20", false},
                 {"", false}};
    for (const auto& c : cases) EXPECT_EQ(IsWavesMirrorID(c.Text), c.Accepted) << c.Text;
}

TEST(WavesRack, UnroutingTakesTheChannelsOfThePluginCardsRack) {
    ::testsupport::tRecCounts counts;
    counts.Inputs = {2};
    // The groups belong to the session's console, so it has to be in place before channels can be
    // looked up or unrouted.
    Session().Console = ::testsupport::NewConsole(::testsupport::ConsoleRecOf(counts));
    std::vector<uint16_t> asked;
    ::testsupport::tIOCallsDouble io;
    // Records the channel IDs in the order they are asked for; the comparison below depends on
    // that order, inputs before outputs.
    io.OnClearSourceRoutes = [&](uint16_t id) {
        asked.push_back(id);
        return false;
    };
    // No rack of the card: nothing.
    UnrouteWavesRack();
    EXPECT_TRUE(asked.empty());
    // The first rack of the card only: its input group (rack + 28) and its output group (rack + 78).
    Rack(2).Kind = WavesRackKind;
    // Rack 4 is of the same kind and would add groups 32 and 82, so taking every matching rack
    // would fail the comparison.
    Rack(4).Kind = WavesRackKind;
    std::vector<uint16_t> expected;
    for (uint8_t type : {30, 80})
        if (const tGroup* g = Console()->FindGroup(type))
            for (const tChannel* ch : *g) expected.push_back(ch->DataRec.ID);
    // A missing group is skipped above, so without this check two empty lists could match and
    // prove nothing.
    ASSERT_FALSE(expected.empty());
    UnrouteWavesRack();
    EXPECT_EQ(asked, expected);
    // The session outlives this test, so the console is released here and not left for the tests
    // that follow.
    Session().Console.reset();
}

} // namespace

}  // namespace zx::test_WavesLinkTest
