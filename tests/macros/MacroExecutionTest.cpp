// Macro commands executed on a console built as the program builds it, wired as the program is:
// controller ranges, buss legs, change marks, console commands through their handlers and the
// refusals.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/WireProgram.h"
#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleLockCalls.h"
#include "foundation/Controller.h"
#include "foundation/ControllerChanges.h"
#include "foundation/ExternalData.h"
#include "foundation/Group.h"
#include "foundation/MacroCalls.h"
#include "external/ExternalModules.h"
#include "foundation/ModuleLibrary.h"
#include "links/EngineReceive.h"
#include "macros/MacroData.h"
#include "macros/MacroFormCalls.h"
#include "session/ConsoleDrives.h"
#include "snapshots/SnapshotData.h"
#include "tests/LogCaptureSupport.h"
#include "tests/UpwardDoubles.h"
#include "tests/upward/BridgeCallsDouble.h"
#include "tests/macros/MacroTestSupport.h"
#include "tests/session/SessionBuilder.h"

namespace zx::test_MacroExecutionTest {

namespace {

using testsupport::tUpwardOverride;

// Parameter numbers looked up with mtFader, band 0. In the address bytes checked further down the
// fader shows up as hex 21, which is 33.
constexpr uint8_t Fader = 33, Mute = 34;

// Addresses one controller by channel type T, number C, module M, band B and parameter P. Index is
// more than a plain number: the tests use it as the last channel of a range (C 10, Index 14) and
// use -1 for a command meant for the bridge alone. A Value of -1 on a switch toggles it.
tMacroCommandRec ControllerCommand(uint8_t T, uint8_t C, int32_t Index, float Value, uint8_t P = Fader,
                                   uint8_t M = mtFader, uint8_t B = 0) {
    return macrotest::ControllerRow<tMacroCommandRec>(T, C, Index, Value, P, M, B);
}

// A console command; a text command is one with a text value.
tMacroCommandRec ConsoleCommand(uint16_t ID, uint16_t Sub, int32_t Index, int32_t Value) {
    return macrotest::ConsoleRow<tMacroCommandRec>(ID, Sub, Index, Value);
}
// Index stays 0, which is why a text handler reached this way notes "text:0=...". Setting the
// string value is what turns the record into a text command.
tMacroCommandRec TextCommand(uint16_t ID, uint16_t Sub, const std::string& Text) {
    tMacroCommandRec r = ConsoleCommand(ID, Sub, 0, 0);
    r.SetStringValue(Text);
    return r;
}

using macrotest::tLockDouble;

// Takes the place of the main window's load interface by handing itself to the override member, so
// a test declares one before it executes a load command.
struct tLoadDouble : tMacroLoadCalls {
    tUpwardOverride<tMacroLoadCalls> Registered{this};
    std::vector<std::string> Requests;
    // Notes a request as ID/Sub and path, for example "411/0 c:\projects\show1.ses", so that one
    // string comparison covers all three arguments.
    void LoadFileRequest(uint16_t ID, uint16_t Sub, const std::string& Path) override {
        Requests.push_back(std::to_string(ID) + "/" + std::to_string(Sub) + " " + Path);
    }
};

// Gives each test a freshly built console and a set of command handlers that write to Heard. Tests
// execute a command, then compare Heard or a controller's NextValue with what they expect.
// Fixtures derived from this one must call its SetUp first and its TearDown last.
class MacroExecution : public macrotest::MacroFixture {
protected:
    void SetUp() override {
        MacroFixture::SetUp();
        WireProgram();
        // Inputs 1..8 mono and 9..12 stereo; auxes 1..4 mono, 5 and 6 stereo.
        const tConsoleRec rec = treetest::SmallRec();
        // The same record goes into the globals and into the builder, so code that reads the
        // globals sees the layout the channels were built from.
        ConsoleMapGlobals().ConsoleRec = rec;
        sessiontest::BuildConsole(14, rec);
        // Console commands that note what reached them.
        tCommandList& list = CommandList();
        // Subs below 200 are registered under ID 3990, the others under 1800. The handlers capture
        // the fixture, so they may be called only while it lives. A note reads sub:index=value,
        // with " sent" added when the command is to go to the network: "200:3=9 sent".
        for (uint16_t sub : {1, 2, 200, 204, 232})
            list.CreateItem(sub < 200 ? 3990 : 1800, sub, "test", 0,
                            [this](tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
                                Heard.push_back(std::to_string(SubID) + ":" + std::to_string(Index) + "=" +
                                                std::to_string(Value) + (ToNetwork ? " sent" : ""));
                            }, 0, 0);
        // Notes the index alone, because the setlist test only needs to know whether the command
        // arrived and for which entry.
        list.CreateItem(1861, 5, "test", 0, [this](tCommandList*, uint16_t, int32_t Index, int32_t, bool) {
            Heard.push_back("setlist " + std::to_string(Index));
        }, 0, 0);
        // Registered as a text item, unlike 3990/1 and 3990/2. That difference in kind is what the
        // refusal test relies on.
        list.CreateTextItem(3990, 3, "test text", 0,
                            [this](tCommandList*, uint16_t, int32_t Index, const std::string& Text, bool ToNetwork) {
                                Heard.push_back("text:" + std::to_string(Index) + "=" + Text + (ToNetwork ? " sent" : ""));
                            });
    }

    // Throws when the console lacks the channel, so a wrong number in a test fails that test
    // instead of dereferencing null.
    static tChannel& Ch(uint16_t Type, uint16_t Number) {
        tChannel* ch = Console()->FindChannel(Type, Number);
        if (!ch) throw std::runtime_error("no channel");
        return *ch;
    }
    // The channel must have a fader at band 0, as the result of the lookup is dereferenced
    // unchecked.
    static tController& FaderOf(const tChannel& ch) { return *ch.FindController(mtFader, 0, Fader); }

    // The channels (by ID) whose fader took Value.
    static std::set<uint16_t> FadersAt(float Value) {
        // Channels without a fader are skipped. The exact comparison holds because callers use
        // values such as 0.75, which a float stores without rounding. A set makes the result
        // independent of the order of groups and channels.
        std::set<uint16_t> at;
        for (tGroup* g : *Console())
            for (tChannel* ch : *g)
                if (const tController* f = ch->FindController(mtFader, 0, Fader); f && f->NextValue == Value)
                    at.insert(ch->DataRec.ID);
        return at;
    }

    // Notes from the handlers in the order they ran. Tests with several steps clear it between
    // them.
    std::vector<std::string> Heard;
};

// ---- Controller commands ----

TEST_F(MacroExecution, ControllerCommandsCoverTheirRangeAndTheBussLegs) {
    // Expected results are given as IDs, since FadersAt reports IDs and a buss leg is known here
    // only by its ID.
    auto in = [](uint16_t n) { return Ch(ctInputs, n).DataRec.ID; };
    auto aux = [](uint16_t n) { return Ch(ctAuxOutputs, n).DataRec.ID; };
    // The stereo auxes 5 and 6 and the IDs of their second legs.
    const uint16_t aux5 = Ch(ctAuxOutputs, 5).DataRec.ID, aux5leg = Ch(ctAuxOutputs, 5).DataRec.BussID;
    // The aux rows below mean something only if aux 5 is stereo and its second leg exists, so the
    // test stops here otherwise.
    ASSERT_EQ(Ch(ctAuxOutputs, 5).DataRec.StereoMode, 2);
    ASSERT_NE(Console()->FindChannelID(aux5leg), nullptr);
    struct tCase {
        const char* Name;
        // T and C give the type and first channel, Index the last one. For 10 to 14 only inputs
        // 10, 11 and 12 change, as the console has 12 inputs.
        uint8_t T, C;
        int32_t Index;
        // A nonzero source is also the number of the bit it sets in Changes: 3 sets 0x0008 and 8
        // sets 0x0100. Source 0 stands for the macro's own run and sets neither of these.
        int32_t Source;
        int32_t LastAssigned;   // input made the last assigned one (0 none)
        std::set<uint16_t> Expected;
    } cases[] = {
        {"a range stops at the first channel missing", ctInputs, 10, 14, 0, 0,
         {in(10), in(11), in(12)}},
        {"an end below the start covers the start", ctInputs, 4, 2, 0, 0, {in(4)}},
        {"channel 0 is the last assigned input alone", ctInputs, 0, 6, 0, 5, {in(5)}},
        {"no last assigned input: nothing", ctInputs, 0, 6, 0, 0, {}},
        {"a channel the console lacks: nothing", ctInputs, 40, 41, 0, 0, {}},
        {"a stereo aux and its second leg", ctAuxOutputs, 5, 5, 0, 0, {aux5, aux5leg}},
        // Set once; its leg follows through the linked update.
        {"an external-control message sets the aux once", ctAuxOutputs, 5, 5, 3, 0, {aux5, aux5leg}},
        {"mono auxes over a range", ctAuxOutputs, 2, 3, 8, 0, {aux(2), aux(3)}},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        for (tGroup* g : *Console())
            for (tChannel* ch : *g)
                if (tController* f = ch->FindController(mtFader, 0, Fader)) {
                    // Every fader starts at 0.25, so one found at 0.75 afterwards was moved by
                    // this case. The marks are cleared after the value is set, which leaves only
                    // marks made by the command.
                    f->SetFromSnapshot(true, 0.25f);
                    f->Changes = 0;
                }
        // The last assigned input outlives a case. Without this the row that expects nothing for
        // channel 0 would still find input 5 from the row before it.
        Console()->ClearLastAssignedChannel(ctInputs);
        if (c.LastAssigned) Console()->SetLastAssignedChannel(&Ch(ctInputs, static_cast<uint16_t>(c.LastAssigned)), 0);
        ExecuteMacroCommand(ControllerCommand(c.T, c.C, c.Index, 0.75f), c.Source);
        EXPECT_EQ(FadersAt(0.75f), c.Expected);
        // The change source is marked on what changed (1..15), and only there.
        for (uint16_t id : c.Expected) {
            // The high byte of an ID holds the channel type. Buss legs are left out of the mark
            // check; their value has already been compared above.
            if (id >> 8 == ctBusses) continue;
            const uint16_t bits = FaderOf(*Console()->FindChannelID(id)).Changes;
            EXPECT_EQ((bits >> 8) & 1, c.Source == 8 ? 1 : 0) << id;
            EXPECT_EQ((bits >> 3) & 1, c.Source == 3 ? 1 : 0) << id;
        }
    }
}

// The value -1 flips a switch: from 0 the first run gives 1 and the second gives 0 again.
TEST_F(MacroExecution, SwitchCommandsToggleAndUnchangedValuesAreNotMarked) {
    tController& mute = *Ch(ctInputs, 2).FindController(mtFader, 0, Mute);
    // Guards the premise that this controller is of data type 0, the kind the toggle is tried on
    // here.
    ASSERT_EQ(mute.Lib->DataType, 0);
    const tMacroCommandRec toggle = ControllerCommand(ctInputs, 2, 2, -1.0f, Mute);
    mute.SetFromSnapshot(true, 0.0f);
    ExecuteMacroCommand(toggle, 0);
    EXPECT_EQ(mute.NextValue, 1.0f);
    ExecuteMacroCommand(toggle, 0);
    EXPECT_EQ(mute.NextValue, 0.0f);
    // Setting the value it has marks nothing.
    mute.Changes = 0;
    // The mute is already 0, so bit 8 stays clear. The next command changes it to 1 with the same
    // source, which shows that the source does mark a real change.
    ExecuteMacroCommand(ControllerCommand(ctInputs, 2, 2, 0.0f, Mute), 8);
    EXPECT_EQ(mute.Changes & (1u << 8), 0u);
    ExecuteMacroCommand(ControllerCommand(ctInputs, 2, 2, 1.0f, Mute), 8);
    EXPECT_NE(mute.Changes & (1u << 8), 0u);
}

// Kinds are checked in both directions and for both controller and console commands. A refused
// command changes nothing, reaches no handler and leaves one line in the log.
TEST_F(MacroExecution, ATextOnANumberAndANumberOnATextAreRefusedAndLogged) {
    testsupport::tLogCapture log;
    tController& fader = FaderOf(Ch(ctInputs, 3));
    fader.SetFromSnapshot(true, 0.5f);
    tMacroCommandRec text = ControllerCommand(ctInputs, 3, 3, 0.0f);
    // The text consists of digits, and it is still refused rather than converted: the fader stays
    // at 0.5.
    text.SetStringValue("12345");
    ExecuteMacroCommand(text, 0);
    EXPECT_EQ(fader.NextValue, 0.5f);
    EXPECT_EQ(log.LinesEndingWith("it holds a text, the controller takes a number").size(), 1u);

    // A number for a text handler, a text for a number handler.
    ExecuteMacroCommand(ConsoleCommand(3990, 3, 0, 7), 0);
    ExecuteMacroCommand(TextCommand(3990, 1, "seven"), 0);
    EXPECT_TRUE(Heard.empty());
    EXPECT_EQ(log.LinesEndingWith("it holds a number, the command takes a text").size(), 1u);
    EXPECT_EQ(log.LinesEndingWith("it holds a text, the command takes a number").size(), 1u);
    // Each by its own kind.
    ExecuteMacroCommand(TextCommand(3990, 3, "seven"), 0);
    ExecuteMacroCommand(ConsoleCommand(3990, 1, 4, 7), 0);
    EXPECT_EQ(Heard, (std::vector<std::string>{"text:0=seven sent", "1:4=7 sent"}));
}

TEST_F(MacroExecution, BandFactorsScaleTheTwoLevelBandsOnlyForExternalMessages) {
    // The two factors are reciprocals (0.8 × 1.25 = 1), and any other band tried gives 1, which
    // leaves a value as it is.
    EXPECT_FLOAT_EQ(MacroBandFactor(0), 0.8f);
    EXPECT_FLOAT_EQ(MacroBandFactor(1), 1.25f);
    for (uint8_t band : {2, 7, 255}) EXPECT_FLOAT_EQ(MacroBandFactor(band), 1.0f) << int(band);
    tController* level = Ch(ctInputs, 1).FindController(mtInputFilters, 0, 5);
    ASSERT_NE(level, nullptr);
    // Picks a value the controller does not hold yet, so that each command is a real change. With
    // 40, the external message on band 0 ends at 40 / 0.8 = 50, and the macro's own command then
    // ends at 40.
    const float v = level->NextValue == 40.0f ? 48.0f : 40.0f;
    // An external-control message carries the value scaled by the band's factor.
    ExecuteMacroCommand(ControllerCommand(ctInputs, 1, 1, v, 5, mtInputFilters, 0), 3);
    EXPECT_FLOAT_EQ(level->NextValue, v / 0.8f);
    // A macro's own value is the value.
    ExecuteMacroCommand(ControllerCommand(ctInputs, 1, 1, v, 5, mtInputFilters, 0), 0);
    EXPECT_FLOAT_EQ(level->NextValue, v);
}

TEST_F(MacroExecution, NothingRunsWhileTheEngineLinkWaitsForAReply) {
    tController& fader = FaderOf(Ch(ctInputs, 1));
    fader.SetFromSnapshot(true, 0.0f);
    // The flag is global state, so it is cleared again before the checks; left set, it would stop
    // the commands that follow as well.
    EngineReceiveState().AcknowledgeWaitInProgress = true;
    ExecuteMacroCommand(ControllerCommand(ctInputs, 1, 1, 0.5f), 0);
    ExecuteMacroCommand(ConsoleCommand(3990, 1, 0, 1), 0);
    EngineReceiveState().AcknowledgeWaitInProgress = false;
    EXPECT_EQ(fader.NextValue, 0.0f);
    EXPECT_TRUE(Heard.empty());
    // The same command works once the wait is over, so it was the flag that held it back. The one
    // sent during the wait was dropped: the fader was still at 0 just before this.
    ExecuteMacroCommand(ControllerCommand(ctInputs, 1, 1, 0.5f), 0);
    EXPECT_EQ(fader.NextValue, 0.5f);
}

TEST_F(MacroExecution, ARecordFromOutsideIsReadWithinItsBytes) {
    tController& fader = FaderOf(Ch(ctInputs, 7));
    fader.SetFromSnapshot(true, 0.0f);
    // Size 20, group 1, fader 33/12 band 0 of input 7 (type 1), index 7, float 0.5.
    MacroCalls().ExecuteMacroCommand(Hex("14 00 01 00 21 0c 00 07 01 07 00 00 00 01 00 00 00 3f"), 3);
    // The first record has 18 bytes but gives its size as hex 14, which is 20. Its float is
    // already complete, so the refusal comes from the size check and not from a missing value.
    EXPECT_EQ(fader.NextValue, 0.0f) << "two bytes short of its size";
    MacroCalls().ExecuteMacroCommand(Hex("14 00 01 00 21 0c 00 07 01 07 00 00 00 01 00 00 00 3f 00 00"), 3);
    EXPECT_EQ(fader.NextValue, 0.5f);
}

// ---- Console commands ----

TEST_F(MacroExecution, SnapshotAndSetlistCommandsFollowTheLockAndTheTheatreFlag) {
    // The lock refuses throughout the table and notes each section it is asked about. An empty
    // LockAsked therefore means the command ran, or was stopped, without asking.
    tLockDouble lock;
    lock.Allow = false;
    // Command 1800/232 is executed with index 3 but its handler gets 6: the surface's snapshot
    // index replaces the one in the command.
    SnapshotList().SurfaceSnapshotIndex = 6;
    struct tCase {
        uint16_t ID, Sub;
        bool Theatre;
        std::vector<std::string> Heard;
        std::vector<int32_t> LockAsked;
    } cases[] = {
        {1800, 200, false, {"200:3=9 sent"}, {}},
        {1800, 204, false, {}, {5}},
        {1800, 232, false, {"232:6=9 sent"}, {}},
        {1861, 5, false, {"setlist 3"}, {}},
        {1861, 5, true, {}, {}},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.ID) + "/" + std::to_string(c.Sub));
        Heard.clear();
        lock.Sections.clear();
        // With the flag set, 1861/5 does not reach its handler, and the lock is not asked either.
        ConsoleMapGlobals().TheatreFlag = c.Theatre;
        ExecuteMacroCommand(ConsoleCommand(c.ID, c.Sub, 3, 9), 0);
        EXPECT_EQ(Heard, c.Heard);
        EXPECT_EQ(lock.Sections, c.LockAsked);
    }
    ConsoleMapGlobals().TheatreFlag = false;
    // Repeats 1800/204, the one command in the table that asked the lock, now with permission. It
    // then reaches its handler with index and value unchanged.
    lock.Allow = true;
    Heard.clear();
    ExecuteMacroCommand(ConsoleCommand(1800, 204, 3, 9), 0);
    EXPECT_EQ(Heard, (std::vector<std::string>{"204:3=9 sent"}));
}

// Adds a temporary folder tree that plays the internal drive, with C as a folder below the data
// directory. Load paths can then be resolved without touching real projects.
class MacroLoads : public MacroExecution {
protected:
    void SetUp() override {
        MacroExecution::SetUp();
        Folder = sessiontest::TempFolder("macro-loads");
        std::filesystem::create_directories(Folder + "/C/Projects/tour");
        // Lies beside Projects, so the refused paths lead to a folder that exists and are turned
        // down for leaving the projects folder.
        std::filesystem::create_directories(Folder + "/C/Windows");
        ConsoleDrives().DataDirectory = Folder + "/";
        ConsoleDrives().InternalDrive = 'C';
    }
    void TearDown() override {
        // Undoes SetUp in reverse: the drives stop pointing at the folder before it is deleted,
        // and the base fixture is torn down last.
        ResetConsoleDrives();
        std::filesystem::remove_all(Folder);
        MacroExecution::TearDown();
    }
    std::string Folder;
};

TEST_F(MacroLoads, LoadsGoToTheMainWindowWithPathsInsideTheProjectsFolder) {
    testsupport::tLogCapture log;
    tLoadDouble main;
    tLockDouble lock;
    struct tCase {
        // The command ID decides the extension: 411 and 419 add .ses, 431 and 432 add .pre, and
        // one already there is not doubled. Paths come out in lower case, and a relative one
        // starts at c:\projects, so "tour\Spring" becomes c:\projects\tour\spring.pre. 421
        // requests nothing.
        uint16_t ID;
        const char* Text;
        const char* Request;   // empty: none
    } cases[] = {
        {411, "show1", "411/0 c:\\projects\\show1.ses"},
        {411, "C:\\Projects\\Show1.SES", "411/0 c:\\projects\\show1.ses"},
        {431, "tour\\Spring", "431/0 c:\\projects\\tour\\spring.pre"},
        {432, "x.pre", "432/0 c:\\projects\\x.pre"},
        {419, "late", "419/0 c:\\projects\\late.ses"},
        {411, "..\\windows\\system", ""},
        {411, "c:\\projects\\..\\windows\\a", ""},
        {421, "ignored", ""},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Text);
        main.Requests.clear();
        ExecuteMacroCommand(TextCommand(c.ID, 0, c.Text), 0);
        EXPECT_EQ(main.Requests, c.Request[0] ? std::vector<std::string>{c.Request} : std::vector<std::string>{});
    }
    // One line for each of the two paths that climb out with "..". The 421 row makes no request
    // either, but not for this reason.
    EXPECT_EQ(log.LinesEndingWith("it leaves the projects folder").size(), 2u);
    // The whole table asks the lock once, for section 1. The refusal of 419 below shows which
    // command is the locked one.
    EXPECT_EQ(lock.Sections, (std::vector<int32_t>{1}));
    // The lock may refuse the locked kind.
    lock.Allow = false;
    main.Requests.clear();
    ExecuteMacroCommand(TextCommand(419, 0, "late"), 0);
    EXPECT_TRUE(main.Requests.empty());
}

// ---- The command bridge ----

TEST_F(MacroExecution, AChangedControllerGoesToTheBridgeUnderItsChannelNumber) {
    testsupport::tBridgeCallsDouble bridge;
    std::vector<std::string> asked;
    // Stands in for the bridge's own answer on which addresses it wants. It refuses band 1 of the
    // input filters, the address tried later in this test, and notes what it was asked.
    bridge.OnCommandEnabled = [&](const tControlID& ID, int32_t Group) {
        asked.push_back(ToHex(ID.ToBytes()) + " " + std::to_string(Group));
        return ID.Module != mtInputFilters || ID.Band != 1;
    };
    tChannel& in3 = Ch(ctInputs, 3);
    tController& fader = FaderOf(in3);
    fader.Value = 0.5f;
    SendControllerToBridge(fader, false);
    // The address carries the channel's logical number, followed by its type, 1 for inputs.
    const std::string in3Hex = ToHex(std::vector<uint8_t>{static_cast<uint8_t>(in3.DataRec.nLogicalChannel), 1});
    EXPECT_EQ(asked, (std::vector<std::string>{"21 0c 00 " + in3Hex + " 1"}));
    EXPECT_EQ(bridge.Messages, (std::vector<std::string>{"ctl 21 0c 00 " + in3Hex + " | 1 0.5 | "}));
    // Not enabled for the address: nothing.
    bridge.Messages.clear();
    // The check is skipped if the channel has no such controller.
    if (tController* hp = in3.FindController(mtInputFilters, 1, 5)) {
        SendControllerToBridge(*hp, true);
        EXPECT_TRUE(bridge.Messages.empty());
    }
    // A bridge-only command offers the controller; the fader keeps its value.
    fader.SetFromSnapshot(true, 0.25f);
    // Both values are set because they are checked separately: NextValue must stay at 0.25, and
    // Value is what the bridge message carries. The command's own 0.9 appears in neither.
    fader.Value = 0.25f;
    ExecuteMacroCommand(ControllerCommand(ctInputs, 3, -1, 0.9f), 0);
    EXPECT_EQ(fader.NextValue, 0.25f);
    EXPECT_EQ(bridge.Messages, (std::vector<std::string>{"ctl 21 0c 00 " + in3Hex + " | 1 0.25 | "}));
    // Without the bridge nothing is offered.
    bridge.Messages.clear();
    bridge.Loaded = false;
    ExecuteMacroCommand(ControllerCommand(ctInputs, 3, -1, 0.9f), 0);
    EXPECT_TRUE(bridge.Messages.empty());
}

TEST_F(MacroExecution, ObjectControlOptionsMoveTheExternalModulesAddress) {
    testsupport::tBridgeCallsDouble bridge;
    bridge.OnCommandEnabled = [](const tControlID&, int32_t) { return true; };
    tChannel& in3 = Ch(ctInputs, 3);
    // Finds an external controller of input 3 by parameter number and throws if it is absent, so a
    // bad number ends the test with its name in the message.
    auto external = [&](uint8_t P) -> tController& {
        tController* c = in3.FindController(mtExternal, 0, P);
        if (!c) throw std::runtime_error("no external controller " + std::to_string(P));
        return *c;
    };
    external(11).OutputValue = 2;   // the d&b mapping area
    external(17).OutputValue = 4;   // the AFM mapping
    CurrentAFMLayer() = 3;
    const uint8_t n = static_cast<uint8_t>(in3.DataRec.nLogicalChannel);
    char own[16];
    std::snprintf(own, sizeof own, "%02x 01", n);
    // Each row sets the options and the external number and gives the address expected. For 0x0020
    // with number 7, parameter 20 sends band 4 (the mapping) and channel 8, the number plus one.
    // Parameter 23 sends band 8 and channel 3, the layer.
    struct tCase {
        uint16_t Options;
        float ChannelNumber;
        uint8_t P;
        std::string Sent;   // the address sent (P M B C T); empty: nothing
    } cases[] = {
        {0x0000, 7, 10, "0a 13 00 07 01"},
        {0x0010, 7, 10, "0a 13 07 02 01"},   // d&b: the area as channel, the number as band
        {0x0020, 7, 12, "0c 13 04 07 01"},   // AFM: the mapping as band
        {0x0020, 7, 20, "14 13 04 08 01"},   // AFM right object: the next number
        {0x0020, 7, 13, "0d 13 07 03 01"},   // AFM layered: the layer as channel
        {0x0020, 7, 23, "17 13 08 03 01"},
        {0x0010, 0, 10, ""},                 // no external number with an object option: nothing
        {0x0000, 0, 10, std::string("0a 13 00 ") + own},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Options) + " P" + std::to_string(c.P));
        ConsoleMapGlobals().ConsoleRec.ExternalOptions = c.Options;
        // Parameter 5 holds the external channel number. When it is 0 and no object option is set,
        // the channel's own number is sent instead, as the last row shows.
        external(5).OutputValue = c.ChannelNumber;
        bridge.Messages.clear();
        SendControllerToBridge(external(c.P), false);
        if (c.Sent.empty()) {
            EXPECT_TRUE(bridge.Messages.empty());
            continue;
        }
        ASSERT_EQ(bridge.Messages.size(), 1u);
        // Skips "ctl " (4 characters) and takes the five address bytes, which are 14 characters
        // with their spaces.
        EXPECT_EQ(bridge.Messages[0].substr(4, 14), c.Sent);
    }
    // A Meyer object whose trajectory plays sends no position.
    ConsoleMapGlobals().ConsoleRec.ExternalOptions = 0x0040;
    // A number other than 0 is needed here: with an object option, 0 also sends nothing, and the
    // test could not tell that from the effect of the trajectory.
    external(5).OutputValue = 7;
    MeyerExternalControlRec(in3.DataRec.ID).TrajectoryStatus = "Play";
    bridge.Messages.clear();
    SendControllerToBridge(external(10), false);
    EXPECT_TRUE(bridge.Messages.empty());
    // The options and the layer are global, so they are put back for whatever runs next.
    ConsoleMapGlobals().ConsoleRec.ExternalOptions = 0;
    CurrentAFMLayer() = 0;
}

TEST_F(MacroExecution, TheChangeProcessingHandsMarkedChangesToTheBridge) {
    testsupport::tBridgeCallsDouble bridge;
    bridge.OnCommandEnabled = [](const tControlID&, int32_t) { return true; };
    // These two switches and the option below are turned on before the command runs, so that the
    // change it marks is passed on when changes are processed.
    ControllerChangeState().ExternalControlOn = true;
    ControllerChangeState().ExternalOutputEnabled = true;
    ConsoleMapGlobals().ConsoleRec.ExternalOptions = 0x4000;
    tController& fader = FaderOf(Ch(ctInputs, 2));
    // An external-control message (source 3) sets it and marks it so.
    ExecuteMacroCommand(ControllerCommand(ctInputs, 2, 2, 0.5f), 3);
    // The command only sets and marks the fader. The input queue is processed next, then the
    // changes are worked through until the function reports nothing left.
    ProcessInputQueue();
    while (ProcessControllerChanges()) {
    }
    // Restored before the assertion below, because a failing ASSERT leaves the test at once and
    // would skip the clean-up.
    ControllerChangeState().ExternalControlOn = false;
    ControllerChangeState().ExternalOutputEnabled = false;
    ConsoleMapGlobals().ConsoleRec.ExternalOptions = 0;
    ASSERT_FALSE(bridge.Messages.empty());
    const uint8_t n = static_cast<uint8_t>(fader.GetChannel()->DataRec.nLogicalChannel);
    // 18 characters are "ctl " and the five address bytes. The ending " external" shows that the
    // source mark travelled with the change; in the earlier bridge test the same fader's message
    // ends without it.
    EXPECT_EQ(bridge.Messages.back().substr(0, 18), "ctl 21 0c 00 " + ToHex(std::vector<uint8_t>{n, ctInputs}));
    EXPECT_TRUE(bridge.Messages.back().ends_with(" external"));
}

// ---- Firing ----

TEST_F(MacroLoads, ASessionLoadEndsTheFiringMacro) {
    tLoadDouble main;
    tMacrosList& list = MacrosList();
    tMacroRec* m = list.CreateItem(0);
    // The load sits between two notes. Only the first note is heard, so the rest of the macro is
    // given up once the load has been requested.
    const tMacroCommandRec before = ConsoleCommand(3990, 1, 1, 1), load = TextCommand(411, 0, "show1"),
                           after = ConsoleCommand(3990, 1, 2, 2);
    m->CommandList->CreateItem(0, &before);
    m->CommandList->CreateItem(1, &load);
    m->CommandList->CreateItem(2, &after);
    list.Fire(0, false);
    EXPECT_EQ(Heard, (std::vector<std::string>{"1:1=1 sent"}));
    EXPECT_EQ(main.Requests.size(), 1u);
    // A peer's firing runs no command.
    Heard.clear();
    // A firing reported by a peer still makes the macro the recalled one, although its commands do
    // not run here.
    list.Fire(0, true);
    EXPECT_TRUE(Heard.empty());
    EXPECT_EQ(list.RecallIndex, 0);
}

TEST_F(MacroExecution, AMacroThatFiresItselfRunsOnce) {
    testsupport::tLogCapture log;
    tMacrosList& list = MacrosList();
    tMacroRec* m = list.CreateItem(0);
    // Command 510/200 with index 0 fires macro 0, the macro that holds it. The inner firing is
    // refused and logged; without that refusal it would call itself without end.
    const tMacroCommandRec note = ConsoleCommand(3990, 1, 1, 1), again = ConsoleCommand(510, 200, 0, 0);
    m->CommandList->CreateItem(0, &note);
    m->CommandList->CreateItem(1, &again);
    list.Fire(0, false);
    EXPECT_EQ(Heard, (std::vector<std::string>{"1:1=1 sent"}));
    EXPECT_EQ(log.LinesEndingWith("Macro 0 refused: it is firing already").size(), 1u);
}

TEST_F(MacroExecution, FiringKeepsTheStateSetsOfItsTrigger) {
    tMacrosList& list = MacrosList();
    // Appends a macro with the given trigger and returns its index, which is the new count less
    // one.
    auto add = [&](uint8_t Type, uint8_t Index) {
        tMacroRec* m = list.CreateItem(list.Count());
        m->AssignedType = Type;
        m->AssignedIndex = Index;
        return list.Count() - 1;
    };
    // All macros are created before the first one fires, because an OSC button's behaviour depends
    // on whether an off-macro exists for the same index. Index 5 has only an on-macro, index 6 has
    // both.
    const int32_t gpiOn = add(matGPIOn, 3), gpiOff = add(matGPIOff, 3), keyOn = add(matSmartKeyOn, 12),
                  keyOff = add(matSmartKeyOff, 12), oscAlone = add(matOSCOn, 5), oscOn = add(matOSCOn, 6),
                  oscOff = add(matOSCOff, 6);
    list.Fire(gpiOn, false);
    EXPECT_TRUE(list.GPIStates[3]);
    list.Fire(gpiOff, false);
    EXPECT_FALSE(list.GPIStates[3]);
    // Fired as a peer's, which runs no commands, yet the button state is still set.
    list.Fire(keyOn, true);
    EXPECT_TRUE(list.ButtonStates[12]);
    list.Fire(keyOff, false);
    EXPECT_FALSE(list.ButtonStates[12]);
    // An OSC button with one macro toggles; with both the on-macro sets and the off-macro clears.
    list.Fire(oscAlone, false);
    EXPECT_TRUE(list.ExtButtonStates[5]);
    list.Fire(oscAlone, false);
    EXPECT_FALSE(list.ExtButtonStates[5]);
    list.Fire(oscOn, false);
    // The second firing tells setting from toggling: a toggle would have brought the state back to
    // false.
    list.Fire(oscOn, false);
    EXPECT_TRUE(list.ExtButtonStates[6]);
    list.Fire(oscOff, false);
    EXPECT_FALSE(list.ExtButtonStates[6]);
    EXPECT_EQ(list.RecallIndex, oscOff);
}

} // namespace

} // namespace zx::test_MacroExecutionTest
