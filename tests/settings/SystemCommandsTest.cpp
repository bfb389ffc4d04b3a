// The system commands as the program is wired: leaving the program once, the reset guards, the
// touch lock, the bridge queries and meter subscriptions answered through the bridge stand-in,
// with the replies checked against bytes written out by hand.
#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/WireProgram.h"
#include "external/CueRelayCalls.h"
#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Globals_Models.h"
#include "foundation/Group.h"
#include "foundation/Module.h"
#include "foundation/SessionCalls.h"
#include "foundation/SessionState.h"
#include "links/MeterRemoteCalls.h"
#include "platform/SysTime.h"
#include "settings/ConsoleSettingsFile.h"
#include "settings/SystemCommands.h"
#include "surfaces/ScreenSwitching.h"
#include "tests/LogCaptureSupport.h"
#include "tests/external/ExternalTestSupport.h"
#include "tests/foundation/TreeTestSupport.h"
#include "tests/session/SessionBuilder.h"
#include "tests/upward/LinkCallsDouble.h"

namespace zx::test_SystemCommandsTest {

namespace {

// The windows' side: how often the main window was closed.
struct tWindowsRecorder : tSystemCommandCalls {
    // Declaring a recorder is enough to put it in the place of the windows' calls, for as long as
    // it lives. Closing the main window is then counted and not carried out.
    tUpwardOverride<tSystemCommandCalls> Registered{this};
    int32_t Closed = 0;
    // One entry for each notice, in order, also when the lock did not change.
    std::vector<bool> TouchLocks;
    void CloseMainWindow() override { ++Closed; }
    void TouchScreensDisabledChanged(bool Disabled) override { TouchLocks.push_back(Disabled); }
};

// Takes the place of the remote clients in the same way. A text is kept as section/sub, index and
// the block in hex; the block is binary, and going from begin to end keeps its zero bytes.
struct tRemoteRecorder : tRemoteClientCalls {
    tUpwardOverride<tRemoteClientCalls> Registered{this};
    std::vector<std::string> Texts;
    void RemoteSendText(uint16_t Section, uint16_t SubID, const std::string& Block, int32_t Index) override {
        Texts.push_back(std::to_string(Section) + "/" + std::to_string(SubID) + " " + std::to_string(Index) + " " +
                        ToHex(std::vector<uint8_t>(Block.begin(), Block.end())));
    }
};

// Wires the program afresh for each test and builds a small console of type 14, without the
// bridge. A test that needs the bridge calls WithBridge first, then sends commands with Run and
// reads what reached the bridge with Calls.
class SystemCommands : public ::testing::Test {
protected:
    void SetUp() override {
        WireProgram();
        tConsoleRec rec = treetest::SmallRec();
        ConsoleMapGlobals().ConsoleRec = rec;
        sessiontest::BuildConsole(14, ConsoleMapGlobals().ConsoleRec);
        // The resets are run for real below, and should not make the tests wait.
        SystemCommandState().ResetSettleMs = 0;
    }
    void WithBridge() {
        StandIns.Put("CueRelay", "1.0.0.2232");
        CheckCueRelayPresent();
        StandIns.Clear("CueRelay");
        Bridged = true;
    }
    static void Run(uint16_t Section, uint16_t Sub, int32_t Index, int32_t Value, bool ToNetwork = false) {
        CommandList().Execute(Section, Sub, Index, Value, ToNetwork);
    }
    // The stand-in's calls of one kind since the last look.
    std::vector<std::string> Calls(const std::string& Kind) {
        if (!Bridged) return {};
        std::istringstream in(StandIns.Calls("CueRelay"));
        // Clears the calls of every kind, not only those returned. A test that wants two kinds
        // from one step would lose the second; Calls("") is used below just to empty the record.
        StandIns.Clear("CueRelay");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            if (line.rfind(Kind + " ", 0) == 0) lines.push_back(line.substr(Kind.size() + 1));
        return lines;
    }
    externaltest::tStandIns StandIns;
    bool Bridged = false;
};

TEST_F(SystemCommands, TheCommandsAreRegisteredAsListed) {
    // The highest values of 281 and 293 are asked of ChannelLimit, so these rows follow the
    // program's limits and not a number written here.
    const struct {
        uint16_t ID, Sub;
        const char* Description;
        uint16_t Group;
        uint8_t DataType;
        bool Hidden;
        int32_t Min, Max;
    } rows[] = {
        {108, 0, "Quit to Home", 200, 0, false, 0, 0},
        {111, 0, "Update Software", 0, 0, false, 0, 0},
        {122, 1, "Shut Down All", 200, 0, false, 0, 0},
        {101, 1, "Reset Surfaces", 0, 0, false, 0, 0},
        {912, 0, "Disable All Touch Surfaces", 200, 0, false, 0, 1},
        {1001, 1, "Name", 206, 4, true, 0, 0},
        {1001, 2, "Name/?", 206, 0, true, 0, 0},
        {1003, 3, "Session/!", 206, 0, true, 0, 0},
        {280, 4, "Channel Count Query", 206, 0, true, 0, 0},
        {281, 1, "Input Channels", 206, 0, true, 0, ChannelLimit(1, 0, 0)},
        {293, 1, "Soft Channels", 206, 0, true, 0, ChannelLimit(13, 0, 0)},
        {1026, 1, "Group Outputs/modes", 206, 0, true, 1, 6},
        {1031, 2, "Solo/modes/?", 206, 0, true, 0, 0},
        {1061, 1, "Input Channels/*/group_sends", 206, 0, true, 0, 0},
        {1064, 2, "Matrix Inputs/*/send_ons/?", 206, 0, true, 0, 0},
        {1013, 1, "MultibandDynamics/limit", 206, 0, true, 0, 255},
        {1051, 0, "request", 207, 4, true, 0, 0},
        {1052, 0, "values", 207, 0, true, 0, 0},
    };
    for (const auto& r : rows) {
        const tCommandRec* c = CommandList().Find(r.ID, r.Sub);
        // Stops the test at a missing command, since the record is read below.
        ASSERT_NE(c, nullptr) << r.ID << "/" << r.Sub;
        EXPECT_EQ(c->Description.str(), r.Description) << r.ID;
        EXPECT_EQ(c->MacroGroup, r.Group) << r.ID;
        EXPECT_EQ(c->DataType, r.DataType) << r.ID;
        EXPECT_EQ(c->MacroHidden, r.Hidden) << r.ID;
        EXPECT_EQ(c->MinValue, r.Min) << r.ID;
        EXPECT_EQ(c->MaxValue, r.Max) << r.ID;
    }
    // In the 280s and 290s the ID is 280 plus the channel type: 285 is type 5 and 293 type 13. 282
    // is among the IDs without a command, although the count query further down does report type 2
    // under it.
    for (uint16_t id : {281, 285, 286, 289, 290, 295, 296, 297, 298, 293, 1021, 1025, 1026, 1031, 1028})
        EXPECT_NE(CommandList().Find(id, 1), nullptr) << id;
    for (uint16_t id : {282, 287, 288, 291, 292, 294, 1022, 1027}) EXPECT_EQ(CommandList().Find(id, 1), nullptr) << id;
}

// The first way of leaving wins; the main window closes once; the settings file and the
// program's exit code carry it; only Shut Down All is passed on, also to mode-1 consoles.
TEST_F(SystemCommands, TheFirstLeavingCommandWinsAndIsStored) {
    tWindowsRecorder windows;
    testsupport::tLinkCallsDouble links;
    std::vector<std::string> passed;
    // A line reads section/sub, index, mode 1 as 0 or 1, then value.
    links.OnNetBroadcastMirrorCommand = [&](uint16_t S, uint16_t Sub, int32_t I, bool Mode1, int32_t V) {
        passed.push_back(std::to_string(S) + "/" + std::to_string(Sub) + " " + std::to_string(I) + " " +
                         std::to_string(Mode1) + " " + std::to_string(V));
    };
    // The commands of a case run in order and Request is what the first one asks for. In the third
    // case 122/1 comes second, so it is refused and not passed on either. In the fourth it comes
    // first and gives "122/1 3 1 0": index 3, mode 1, value 0.
    const struct {
        std::vector<std::pair<uint16_t, uint16_t>> Commands;
        uint16_t Request;
        std::vector<std::string> Passed;
    } cases[] = {
        {{{110, 0}, {109, 1}}, srRestart, {}},
        {{{108, 0}}, srQuitToHome, {}},
        {{{111, 0}, {122, 1}}, srUpdateSoftware, {}},
        {{{122, 1}, {108, 0}}, srShutDownAll, {"122/1 3 1 0"}},
    };
    for (const auto& c : cases) {
        // The first request stays until the state is reset, so without this each later case would
        // end with the first one's answer.
        ResetSystemCommandState();
        windows.Closed = 0;
        passed.clear();
        // Each command is run with passing on asked for, so an empty Passed shows that the command
        // itself holds back.
        for (const auto& [id, sub] : c.Commands) Run(id, sub, 3, 0, true);
        EXPECT_EQ(SystemCommandState().ShutdownRequest, c.Request);
        EXPECT_EQ(windows.Closed, 1);
        EXPECT_EQ(passed, c.Passed);
        EXPECT_EQ(SessionCalls().ProgramExitCode(), c.Request);
    }
}

TEST_F(SystemCommands, TheSettingsFileStoresTheWayOfLeaving) {
    tWindowsRecorder windows;
    // mkdtemp writes the name it chose over the X's, so this must be an array that can be written
    // to.
    char folder[] = "/tmp/zx_shutdown_XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    // Set before saving, so that the save goes to the temporary folder.
    Globals().SettingsFile = std::string(folder) + "/console.ini";
    Run(110, 0, 0, 0);
    SaveConsoleSettings();
    std::ifstream in(Globals().SettingsFile);
    std::stringstream text;
    text << in.rdbuf();
    // EXPECT and not ASSERT, so that the folder is removed after a failure too.
    EXPECT_NE(text.str().find("PreviousShutdown=110"), std::string::npos) << text.str();
    std::filesystem::remove_all(folder);
}

TEST_F(SystemCommands, ResetSurfacesActsOncePerRunAndResetEngineDoesNotReenter) {
    testsupport::tLogCapture log;
    Run(101, 1, 0, 0);
    Run(101, 1, 0, 0);
    EXPECT_EQ(log.LinesEndingWith("F12 pressed: Surface Reset").size(), 1u);
    // Stands for a reset still under way: the command must then return before it logs anything.
    SystemCommandState().EngineResetting = true;
    Run(102, 1, 0, 0);
    EXPECT_EQ(log.LinesEndingWith("F11 pressed: Engine Reset").size(), 0u);
    SystemCommandState().EngineResetting = false;
    Run(102, 1, 0, 0);
    EXPECT_EQ(log.LinesEndingWith("F11 pressed: Engine Reset").size(), 1u);
    // The reset takes its own mark away at the end; left set, it would block each reset after it.
    EXPECT_FALSE(SystemCommandState().EngineResetting);
}

TEST_F(SystemCommands, TheTouchLockTogglesSetsAndClearsAndIsAlwaysPassedOn) {
    tWindowsRecorder windows;
    testsupport::tLinkCallsDouble links;
    int32_t passedOn = 0;
    // The lock is to go out with mode 1 each time, whatever the value.
    links.OnNetBroadcastMirrorCommand = [&](uint16_t S, uint16_t, int32_t, bool Mode1, int32_t) {
        EXPECT_EQ(S, 912);
        EXPECT_TRUE(Mode1);
        ++passedOn;
    };
    // The steps build on each other, starting unlocked. -1 turns the lock over, here from on to
    // off; 0 clears it; 1 and 5 on a lock already set leave it set, so they do not toggle.
    const struct {
        int32_t Value;
        bool After;
    } steps[] = {{2, true}, {-1, false}, {1, true}, {1, true}, {5, true}, {0, false}};
    for (const auto& s : steps) {
        CommandList().Find(912, 0)->Process(&CommandList(), 0, 0, s.Value, true);
        EXPECT_EQ(SystemCommandState().TouchScreensDisabled, s.After) << s.Value;
    }
    // Six steps, six messages: the repeated 1 and the 5 change nothing and are passed on all the
    // same.
    EXPECT_EQ(passedOn, 6);
    EXPECT_EQ(windows.TouchLocks, (std::vector<bool>{true, false, true, true, true, false}));
    // A single-screen console has no touch screens to lock.
    ScreenSwitchState().SingleScreenMode = true;
    CommandList().Find(912, 0)->Process(&CommandList(), 0, 0, 1, true);
    EXPECT_FALSE(SystemCommandState().TouchScreensDisabled);
    // Still six: a lock that is refused is not passed on either.
    EXPECT_EQ(passedOn, 6);
}

TEST(SystemCommandNames, TheBridgeNameFollowsTheTypeAndVariant) {
    // A broadcast console gets a B at the end and a theatre console a T. With both flags, as in
    // the second row, the T wins; with neither there is no letter.
    const struct {
        uint8_t Type;
        bool Theatre, Broadcast;
        std::string Name;
    } cases[] = {
        {24, false, true, "ZX7Sv-Sv5B"}, {22, true, true, "ZX9-12T"}, {27, false, false, "ZX7Sv-Sv1"},
        {14, false, false, ConsoleModel(14).DisplayName},
    };
    for (const auto& c : cases) {
        // All three are set in each round, so that no row inherits a flag from the one before.
        Session().ConsoleType = c.Type;
        ConsoleMapGlobals().TheatreFlag = c.Theatre;
        ConsoleMapGlobals().BroadcastFlag = c.Broadcast;
        EXPECT_EQ(BridgeConsoleName(), c.Name) << int(c.Type);
    }
}

// Each reply against the bridge's record: the control ID (sub-ID, 0, command ID), the group,
// the index, the value's four bytes and the text.
TEST_F(SystemCommands, BridgeQueriesAreAnsweredOnlyWithTheBridge) {
    Run(1001, 2, 7, 9);
    Run(1011, 2, 1, 0);
    EXPECT_TRUE(Calls("WriteCommandFromConsole").empty());

    WithBridge();
    // Adds the B to the name expected below.
    ConsoleMapGlobals().BroadcastFlag = true;
    Run(1001, 2, 7, 9);
    Run(1001, 1, 7, 9);   // the name itself does nothing
    const std::string name = ConsoleModel(14).DisplayName + std::string("B");
    // 01 is the sub-ID and e9 03 is 0x03E9, 1001, low byte first: a query sent to sub-ID 2 is
    // answered on 1. Index 7 and value 9 come back as they were sent.
    EXPECT_EQ(Calls("WriteCommandFromConsole"),
              std::vector<std::string>{"01 00 00 e9 03 206 7 09000000 \"" + name + "\" 0"});

    // The clock is held at 08:05:59 for one query and put back straight after it. The answer says
    // 08:05: the seconds are cut off, not rounded, and hour and minute have two digits.
    const TLocalTimeNowProc previous =
        SetLocalTimeNowProc([] { return TLocalTime{2026, 12, 19, 8, 5, 59, 0}; });
    // Four different bytes show the order of the value: 0x01020304 is written 04030201.
    Run(1005, 2, 2, 0x01020304);
    SetLocalTimeNowProc(previous);
    EXPECT_EQ(Calls("WriteCommandFromConsole"),
              std::vector<std::string>{"01 00 00 ed 03 206 2 04030201 \"2026/12/19 08:05\" 0"});

    // Three commands, two replies. 1012/2 answers on sub-ID 1 with 255 in place of the 0 sent,
    // 1012/1 sends nothing, and 1003/3 goes out under its own sub-ID with its index and value.
    Run(1012, 2, 4, 0);
    Run(1012, 1, 4, 0);
    Run(1003, 3, 5, 6);
    EXPECT_EQ(Calls("WriteCommandFromConsole"),
              (std::vector<std::string>{"01 00 00 f4 03 206 4 ff000000 \"\" 0", "03 00 00 eb 03 206 5 06000000 \"\" 0"}));

    Run(280, 2, 0, 0);
    const std::vector<std::string> counts = Calls("WriteCommandFromConsole");
    ASSERT_EQ(counts.size(), 13u);
    // One reply for each of these types, in this order.
    const uint8_t types[] = {1, 2, 3, 4, 5, 6, 9, 10, 13, 15, 16, 17, 18};
    for (size_t i = 0; i < 13; ++i) {
        char expected[64];
        const int32_t n = Console()->ChannelCount(types[i]);
        // The command ID is 280 plus the type, which is over 255: its high byte is the fixed 01
        // and the low byte is the rest. Type 1 gives 281, so 25, written 19. The count is written
        // as one byte and three zeros, so it must be below 256.
        std::snprintf(expected, sizeof expected, "01 00 00 %02x 01 206 0 %02x000000 \"\" 0", 280 + types[i] - 256, n);
        EXPECT_EQ(counts[i], expected) << int(types[i]);
    }
}

TEST_F(SystemCommands, TheChannelCountQueryGoesToTheRemoteClientsWithoutTheBridge) {
    tRemoteRecorder remote;
    Run(280, 4, 0, 0);
    ASSERT_EQ(remote.Texts.size(), 1u);
    std::string block;
    char pair[8];
    // Each type from 1 to 24 gives two bytes, the type and the low byte of its count, whether or
    // not the console has such channels. That makes 48 bytes, and the index of the text carries
    // this length. Query 280/4 is answered as 280/1.
    for (int t = 1; t <= 24; ++t) {
        std::snprintf(pair, sizeof pair, "%02x %02x", t, Console()->ChannelCount(uint8_t(t)) & 0xFF);
        block.append(block.empty() ? "" : " ").append(pair);
    }
    EXPECT_EQ(remote.Texts[0], "280/1 48 " + block);
}

TEST_F(SystemCommands, ModesAndGroupSendsGoAsOSCLists) {
    WithBridge();
    Run(1021, 2, 0, 0);
    const std::vector<std::string> modes = Calls("WriteOSCCommandFromConsole");
    ASSERT_EQ(modes.size(), 1u);
    const tGroup& inputs = *Console()->FindGroup(1);
    // One list for the whole group: an i for each input in the tags, then their number, then each
    // mode as four bytes, low byte first, with no spaces between them.
    std::string tags(size_t(inputs.Count()), 'i'), args;
    char word[16];
    for (int32_t i = 0; i < inputs.Count(); ++i) {
        std::snprintf(word, sizeof word, "%02x000000", inputs.Items(i)->DataRec.StereoMode);
        args += word;
    }
    EXPECT_EQ(modes[0], "01 00 00 fd 03 206 0 \"" + tags + "\" " + std::to_string(tags.size()) + " " + args);

    // Input 1's group sends: its module 3 band 0 controllers of parameter 9, rounded.
    tChannel& input = *Console()->FindChannel(1, 1);
    tModule* sends = input.FindModule(3, 0);
    ASSERT_NE(sends, nullptr);
    std::vector<tController*> levels;
    // Kept in the module's order, so levels[0] is the first value of the list sent.
    for (int32_t i = 0; i < sends->Count(); ++i)
        if (sends->Items(i)->ID.Parameter == 9) levels.push_back(sends->Items(i));
    ASSERT_FALSE(levels.empty());
    levels[0]->OutputValue = 2.5f;   // halves go to the even neighbour
    Run(1061, 1, 1, 0);
    const std::vector<std::string> groupSends = Calls("WriteOSCCommandFromConsole");
    ASSERT_EQ(groupSends.size(), 1u);
    const int32_t outputs = Console()->ChannelCount(6);
    // The part before the tags is 22 characters long, its opening quote included, and one more
    // takes in the closing quote. There is one tag for each channel of type 6.
    EXPECT_EQ(groupSends[0].substr(0, 22 + size_t(outputs) + 1), "01 00 00 25 04 206 1 \"" + std::string(size_t(outputs), 'i') + "\"");
    // The number of values, then the first of them: 2.5 has become 2. The other levels are not set
    // here, so they are not compared.
    EXPECT_NE(groupSends[0].find(" " + std::to_string(outputs) + " 02000000"), std::string::npos) << groupSends[0];
    // A channel that is not there sends nothing.
    Run(1061, 1, 999, 0);
    EXPECT_TRUE(Calls("WriteOSCCommandFromConsole").empty());
}

TEST_F(SystemCommands, MeterRequestsFillTheirSlotsAndValuesGoInMessagesOf127Pairs) {
    WithBridge();
    // The bridge knows input faders as "/in/*/fader": the number is the channel byte.
    tChannel& input = *Console()->FindChannel(1, 1);
    tController* fader = nullptr;
    // Takes the first controller of the first module that has one. Which one it is does not
    // matter, because the bridge's pattern is made from its own ID.
    for (int32_t m = 0; m < input.Count() && !fader; ++m)
        for (int32_t c = 0; c < input.Items(m)->Count() && !fader; ++c) fader = input.Items(m)->Items(c);
    ASSERT_NE(fader, nullptr);
    tControlID pattern = fader->ID;
    // Channel 0 in the stored ID stands for the * of the address. The address asked for below has
    // the channel's number in its place.
    pattern.Channel = 0;
    StoreBridgeCommand(pattern, 1, 0, 1, 0, 0, 255, 0, 0, "/in/*/fader", "");
    const std::string address = "/in/" + std::to_string(fader->ID.Channel) + "/fader";

    CommandList().ExecuteText(1051, 0, 10, address, false);
    const std::vector<tController*>& slots = OSCMetersList();
    // Asking for slot 10 makes the list 11 long; the slots before it stay null until they are
    // asked for.
    ASSERT_EQ(slots.size(), 11u);
    for (size_t i = 0; i < 10; ++i) EXPECT_EQ(slots[i], nullptr);
    EXPECT_EQ(slots[10], fader);
    EXPECT_TRUE(fader->States & rsOSCMeterRequested);

    // One report: slot 10 with (a, b) from the restore and output values.
    fader->RestoreValue = 55;
    fader->OutputValue = 100;
    // Empties the record, so that only the report is left in it.
    Calls("");
    Run(1052, 0, 0, 0);
    // The expected scale depends on the controller: halves when its Lib has the default value 4,
    // otherwise, also without a Lib, sixths times 3. Restore value 55 gives 200 / 2 = 100, or 200
    // / 6 rounded to 33 and so 99. Output value 100 gives 78 both ways: 77.5 rounded, or 3 times
    // 26.
    const bool halves = fader->Lib && fader->Lib->DefaultValue == 4;
    const int32_t a = halves ? 100 : 3 * 33, b = halves ? 78 : 3 * 26;   // (255-55)/2, (255-100)/2 or thirds of sixths
    char expected[96];
    // Two numbers are sent: the slot, 10 as 0a000000, and the pair packed in one, b in the lower
    // half and a in the upper. With b 78 and a 99 that is 4e006300.
    std::snprintf(expected, sizeof expected, "00 00 00 1c 04 207 0 \"ii\" 2 0a000000%02x%02x%02x%02x", b & 0xFF, b >> 8,
                  a & 0xFF, a >> 8);
    EXPECT_EQ(Calls("WriteOSCCommandFromConsole"), std::vector<std::string>{expected});
    // Nothing changed: nothing sent.
    Run(1052, 0, 0, 0);
    EXPECT_TRUE(Calls("WriteOSCCommandFromConsole").empty());

    // 200 changed slots (200 controllers of the console): one message of 127 pairs and one of 73.
    std::vector<tController*> many;
    for (int32_t g = 0; g < Console()->Count() && many.size() < 200; ++g)
        for (int32_t ch = 0; ch < Console()->Items(g)->Count() && many.size() < 200; ++ch)
            for (int32_t m = 0; m < Console()->Items(g)->Items(ch)->Count() && many.size() < 200; ++m) {
                tModule* module = Console()->Items(g)->Items(ch)->Items(m);
                for (int32_t c = 0; c < module->Count() && many.size() < 200; ++c) many.push_back(module->Items(c));
            }
    // The console must have this many controllers, or the split into 127 and 73 below would not
    // come about.
    ASSERT_EQ(many.size(), 200u);
    for (size_t n = 0; n < 200; ++n) CommandList().ExecuteText(1051, 0, int32_t(n), address, false);
    // The requests above all name one controller. Writing the list itself puts a different one in
    // each slot.
    OSCMetersList() = many;
    for (tController* c : many) {
        // Marks each slot as changed. The previous value is set as raw bits: in the packing above
        // they would be b 65535 and a 0, far from a pair such as 78 and 99, so the new one counts
        // as different.
        c->Changes |= chOSCMeterChanged;
        c->PrevOutputValue = std::bit_cast<float>(uint32_t(0xFFFF));
    }
    Calls("");
    Run(1052, 0, 0, 0);
    const std::vector<std::string> reports = Calls("WriteOSCCommandFromConsole");
    ASSERT_EQ(reports.size(), 2u);
    std::string pairs127, pairs73;
    for (int i = 0; i < 127; ++i) pairs127 += "ii";
    for (int i = 0; i < 73; ++i) pairs73 += "ii";
    // 127 pairs make 254 tags. The length cut out is the part before the tags, the tags, and the
    // closing quote with the number and its spaces.
    EXPECT_EQ(reports[0].substr(0, 21 + 254 + 7), "00 00 00 1c 04 207 0 \"" + pairs127 + "\" 254 ");
    EXPECT_EQ(reports[1].substr(0, 21 + 146 + 7), "00 00 00 1c 04 207 0 \"" + pairs73 + "\" 146 ");
    // The second message starts with slot 127.
    EXPECT_EQ(reports[1].substr(21 + 146 + 7, 8), "7f000000");

    // Refused slots; clearing drops every request.
    CommandList().ExecuteText(1051, 0, -1, address, false);
    CommandList().ExecuteText(1051, 0, MaxOSCMeterSlots, address, false);
    EXPECT_EQ(OSCMetersList().size(), 200u);
    // These controllers were put in the list without a request, so the mark is set by hand to give
    // the clearing something to take away.
    for (tController* c : many) c->States |= rsOSCMeterRequested;
    Run(1050, 0, 0, 0);
    EXPECT_TRUE(OSCMetersList().empty());
    for (const tController* c : many) EXPECT_FALSE(c->States & rsOSCMeterRequested);
}

// The meter slots hold the session's controllers: a load swaps in a fresh session and the
// slots go with the old one, with nobody clearing them.
TEST_F(SystemCommands, TheMeterSlotsGoWithTheSession) {
    tController* any = Console()->Items(0)->Items(0)->Items(0)->Items(0);
    OSCMetersList().assign(3, any);
    // SwapSession hands back the old session and reset destroys it at once, its controllers with
    // it. From here the pointer any dangles, and slots kept outside the session would too.
    SwapSession(std::make_unique<tSessionState>()).reset();
    EXPECT_TRUE(OSCMetersList().empty());
}

} // namespace

} // namespace zx::test_SystemCommandsTest
