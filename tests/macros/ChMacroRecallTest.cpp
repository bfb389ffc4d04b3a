// Channel macros recalled on a console built as the program builds it, wired as the program is:
// the channel fired from, fixed channel ranges, buss legs, toggles, the console lock, the engine
// reply wait, console commands, and the bridge-only commands on the command-bridge stand-in.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/WireProgram.h"
#include "external/CueRelayCalls.h"
#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleLockCalls.h"
#include "foundation/Controller.h"
#include "foundation/Group.h"
#include "foundation/MacroCalls.h"
#include "foundation/ModuleLibrary.h"
#include "links/EngineReceive.h"
#include "macros/ChMacroData.h"
#include "macros/MacroFormCalls.h"
#include "session/ConsoleDrives.h"
#include "snapshots/SnapshotData.h"
#include "tests/UpwardDoubles.h"
#include "tests/external/ExternalTestSupport.h"
#include "tests/macros/MacroTestSupport.h"
#include "tests/session/SessionBuilder.h"

namespace zx::test_ChMacroRecallTest {

namespace {

using testsupport::tUpwardOverride;

// Parameter numbers, which name a controller only together with a module and a band. The tests
// look both up in mtFader, band 0.
constexpr uint8_t Fader = 33, Mute = 34;

// C is the first channel, or 0 for the channel the macro is fired from, and Index is the last
// channel of the range. An Index below 0 sends the command to the bridge alone. With the defaults
// left out, the command is for the fader.
tChMacroCommandRec ControllerCommand(uint8_t T, uint8_t C, int32_t Index, float Value, uint8_t P = Fader,
                                     uint8_t M = mtFader, uint8_t B = 0) {
    return macrotest::ControllerRow<tChMacroCommandRec>(T, C, Index, Value, P, M, B);
}

// A console command; a text command is one with a text value.
tChMacroCommandRec ConsoleCommand(uint16_t ID, uint16_t Sub, int32_t Index, int32_t Value) {
    // Text is not an argument here: a test that needs it calls SetStringValue on the record
    // returned.
    return macrotest::ConsoleRow<tChMacroCommandRec>(ID, Sub, Index, Value);
}

using macrotest::tLockDouble;

// Recalls run on a real console, and their effect is read in two places: controllers are checked
// by their NextValue, console commands by the lines that the listeners added in SetUp write to
// Heard.
class ChMacroRecall : public macrotest::MacroFixture {
protected:
    void SetUp() override {
        MacroFixture::SetUp();
        WireProgram();
        // Inputs 1..8 mono and 9..12 stereo; auxes 1..4 mono, 5 and 6 stereo.
        const tConsoleRec rec = treetest::SmallRec();
        ConsoleMapGlobals().ConsoleRec = rec;
        sessiontest::BuildConsole(14, rec);
        // The pair 296/3105 comes from the ID's bytes: type 1 and channel 40 read as 0x0128 = 296,
        // module 12 and parameter 33 as 0x0C21 = 3105. A listener there would hear a fader command
        // that was wrongly run as a console command.
        tCommandList& list = CommandList();
        // 3990/1 and two snapshot commands note what reached them; 296/3105 is what the ID of
        // a fader command on input 40 reads as.
        for (auto [id, sub] : {std::pair<uint16_t, uint16_t>{3990, 1}, {1800, 200}, {1800, 204}, {1800, 232},
                               {296, 3105}})
            list.CreateItem(id, sub, "test", 0,
                            [this, id = id](tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
                                // Index 4 with value 7 on 3990/1 is noted as "3990/1:4=7 sent",
                                // the last word only when the command is to be passed on. The ID
                                // is captured by copy, because the loop variable is gone by the
                                // time a command runs.
                                Heard.push_back(std::to_string(id) + "/" + std::to_string(SubID) + ":" +
                                                std::to_string(Index) + "=" + std::to_string(Value) +
                                                (ToNetwork ? " sent" : ""));
                            }, -1000, 1000);
        // Text commands are registered with a callback of another form, which takes the string in
        // place of the value; its notes start with "text:" and carry no ID.
        list.CreateTextItem(3990, 3, "test text", 0,
                            [this](tCommandList*, uint16_t, int32_t Index, const std::string& Text, bool ToNetwork) {
                                Heard.push_back("text:" + std::to_string(Index) + "=" + Text + (ToNetwork ? " sent" : ""));
                            });
    }

    static tChannel& Ch(uint16_t Type, uint16_t Number) {
        tChannel* ch = Console()->FindChannel(Type, Number);
        // Throwing makes a wrong channel number fail its own test, where a null reference would
        // bring down the whole run.
        if (!ch) throw std::runtime_error("no channel");
        return *ch;
    }
    static tController& FaderOf(const tChannel& ch) { return *ch.FindController(mtFader, 0, Fader); }
    // Searches the whole console and not just the expected channels, so a fader moved by mistake
    // shows up as an extra ID. Comparing floats with == works here because 0.25 and 0.75 have
    // exact binary forms.
    static std::set<uint16_t> FadersAt(float Value) {
        std::set<uint16_t> at;
        for (tGroup* g : *Console())
            for (tChannel* ch : *g)
                if (const tController* f = ch->FindController(mtFader, 0, Fader); f && f->NextValue == Value)
                    at.insert(ch->DataRec.ID);
        return at;
    }
    // 0.25 differs from the 0.75 that the cases recall, so a fader left over from the case before
    // cannot pass for one just moved.
    static void ResetFaders() {
        for (tGroup* g : *Console())
            for (tChannel* ch : *g)
                if (tController* f = ch->FindController(mtFader, 0, Fader)) f->SetFromSnapshot(true, 0.25f);
    }
    // A macro of the list holding the commands.
    static tChMacroRec& MacroOf(std::initializer_list<tChMacroCommandRec> Commands) {
        // The list owns the macro, so the reference returned is good until the macro is deleted.
        // Both the macro and its commands are appended, which keeps the commands in the order
        // given.
        tChMacrosList& list = ChMacrosList();
        tChMacroRec* m = list.CreateItem(list.Count(), 0, false);
        for (const tChMacroCommandRec& c : Commands) m->CommandList->CreateItem(m->CommandList->Count(), &c);
        return *m;
    }
    static void Recall(tChannel& From, tChMacroRec& Macro) { MacroCalls().RecallChMacro(From, Macro, 1); }

    std::vector<std::string> Heard;
};

TEST_F(ChMacroRecall, ControllerCommandsActOnTheChannelFiredFromOrTheirOwnRange) {
    auto in = [](uint16_t n) { return Ch(ctInputs, n).DataRec.ID; };
    tChannel& aux5 = Ch(ctAuxOutputs, 5);
    // The stereo cases need an aux with a second leg. The leg is a channel of its own, found by
    // the BussID, and the two checks stop the test if the small console does not provide it.
    ASSERT_EQ(aux5.DataRec.StereoMode, 2);
    const uint16_t leg = aux5.DataRec.BussID;
    ASSERT_NE(Console()->FindChannelID(leg), nullptr);
    // T and C give the type and first channel, Index the last. For 3 to 6 the faders of inputs 3,
    // 4, 5 and 6 move; 10 to 14 ends at 12, the last input built; 4 to 2 moves 4 alone. With C at
    // 0 the range is ignored, and so is the type: an input command fired from aux 2 moves aux 2.
    struct tCase {
        const char* Name;
        uint8_t T, C;
        int32_t Index;
        tChannel* From;
        std::set<uint16_t> Expected;
    } cases[] = {
        {"channel 0: the input fired from alone", ctInputs, 0, 6, &Ch(ctInputs, 12), {in(12)}},
        {"channel 0 fired from an aux: that aux", ctInputs, 0, 6, &Ch(ctAuxOutputs, 2), {Ch(ctAuxOutputs, 2).DataRec.ID}},
        {"a fixed range whatever fired it", ctInputs, 3, 6, &Ch(ctInputs, 12), {in(3), in(4), in(5), in(6)}},
        {"a range stops at the first channel missing", ctInputs, 10, 14, &Ch(ctInputs, 1), {in(10), in(11), in(12)}},
        {"an end below the start covers the start", ctInputs, 4, 2, &Ch(ctInputs, 1), {in(4)}},
        {"a channel the console lacks: nothing", ctInputs, 40, 41, &Ch(ctInputs, 1), {}},
        {"a stereo aux and its second leg", ctAuxOutputs, 5, 5, &Ch(ctInputs, 1), {aux5.DataRec.ID, leg}},
        {"channel 0 fired from the stereo aux", ctAuxOutputs, 0, 0, &aux5, {aux5.DataRec.ID, leg}},
        {"channel 0 fired from the aux's leg: the aux and its leg", ctAuxOutputs, 0, 0,
         Console()->FindChannelID(leg), {aux5.DataRec.ID, leg}},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ResetFaders();
        Heard.clear();
        Recall(*c.From, MacroOf({ControllerCommand(c.T, c.C, c.Index, 0.75f)}));
        EXPECT_EQ(FadersAt(0.75f), c.Expected);
        // A controller command never runs as the console command its ID would read as.
        EXPECT_TRUE(Heard.empty());
    }
}

TEST_F(ChMacroRecall, SwitchesToggleAndTheLockAndTheReplyWaitStopTheRecall) {
    tChannel& in2 = Ch(ctInputs, 2);
    tController& mute = *in2.FindController(mtFader, 0, Mute);
    ASSERT_EQ(mute.Lib->DataType, 0);
    // A value of -1 on a switch means the opposite of its present state, so two recalls take the
    // mute from 0 to 1 and back to 0.
    tChMacroRec& toggle = MacroOf({ControllerCommand(ctInputs, 0, 0, -1.0f, Mute)});
    mute.SetFromSnapshot(true, 0.0f);
    Recall(in2, toggle);
    EXPECT_EQ(mute.NextValue, 1.0f);
    Recall(in2, toggle);
    EXPECT_EQ(mute.NextValue, 0.0f);

    // Commands in list order: the fader, then the console command.
    tChMacroRec& both = MacroOf({ControllerCommand(ctInputs, 0, 0, 0.5f), ConsoleCommand(3990, 1, 4, 7)});
    // Starting at 0 lets the checks tell an untouched fader from one set to the macro's 0.5.
    FaderOf(in2).SetFromSnapshot(true, 0.0f);
    // While the wait is on, the recall does nothing at all: the console command is held back as
    // well as the fader. The flag is shared state, so it is put back before anything is checked.
    EngineReceiveState().AcknowledgeWaitInProgress = true;
    Recall(in2, both);
    EngineReceiveState().AcknowledgeWaitInProgress = false;
    EXPECT_EQ(FaderOf(in2).NextValue, 0.0f);
    EXPECT_TRUE(Heard.empty());

    // A fader the console lock protects stays; the console command runs.
    tLockDouble lock;
    lock.Allow = false;
    // Unlike the reply wait, the lock works command by command: the fader is skipped and the macro
    // goes on to its console command.
    ControllerSettings().ConsoleLockState = 2;
    Recall(in2, both);
    ControllerSettings().ConsoleLockState = 0;
    EXPECT_EQ(FaderOf(in2).NextValue, 0.0f);
    EXPECT_EQ(Heard, (std::vector<std::string>{"3990/1:4=7 sent"}));

    Heard.clear();
    // The lock double still refuses, yet the fader now moves to 0.5: with ConsoleLockState back at
    // 0 its answer does not hold a fader.
    Recall(in2, both);
    EXPECT_EQ(FaderOf(in2).NextValue, 0.5f);
    EXPECT_EQ(Heard, (std::vector<std::string>{"3990/1:4=7 sent"}));
}

// A macro whose command deletes it ends there (its list is gone).
TEST_F(ChMacroRecall, AMacroThatDeletesItselfStopsAfterThatCommand) {
    // 513/212 with index 0 deletes the macro at position 0. This fixture makes no macros of its
    // own, so that is m, as the next line checks.
    tChMacroRec& m = MacroOf({ConsoleCommand(513, 212, 0, 0), ConsoleCommand(3990, 1, 4, 7)});
    ASSERT_EQ(ChMacrosList().IndexOf(&m), 0);
    Recall(Ch(ctInputs, 1), m);
    // After the recall m refers to a deleted record, so only the list and Heard are looked at. The
    // second command must not run, as it went with the macro.
    EXPECT_EQ(ChMacrosList().Count(), 0);
    EXPECT_TRUE(Heard.empty());
}

TEST_F(ChMacroRecall, ATextCommandOnTheNameRenamesTheChannel) {
    tChannel& in6 = Ch(ctInputs, 6);
    // The name controller is searched for by its text data type and parameter 255, and the command
    // then takes its module and band from the one found, so the test does not fix them itself.
    const tController* name = nullptr;
    for (const tModule* m : in6)
        for (const tController* c : *m)
            if (c->Lib && c->Lib->DataType == 4 && c->ID.Parameter == 255) name = c;
    ASSERT_NE(name, nullptr);
    tChMacroCommandRec rename = ControllerCommand(ctInputs, 0, 0, 0.0f, 255, name->ID.Module, name->ID.Band);
    // The text replaces the float of 0 given above; channel 0 then makes the command rename the
    // input it is fired from.
    rename.SetStringValue("Kick In");
    Recall(in6, MacroOf({rename}));
    EXPECT_EQ(in6.DataRec.Title.str(), "Kick In");
}

TEST_F(ChMacroRecall, ConsoleCommandsRunWithTheirIndexTextAndTheSnapshotLock) {
    tLockDouble lock;
    lock.Allow = false;
    // 6 is chosen to differ from the index 3 in the commands, so "1800/232:6" below shows that the
    // command's own index was replaced.
    SnapshotList().SurfaceSnapshotIndex = 6;
    tChMacroCommandRec text = ConsoleCommand(3990, 3, 2, 0);
    text.SetStringValue("seven");
    tChMacroCommandRec ignored = ConsoleCommand(421, 0, 0, 0);
    ignored.SetStringValue("x");
    Recall(Ch(ctInputs, 1), MacroOf({ConsoleCommand(1800, 200, 3, 9), ConsoleCommand(1800, 204, 3, 9),
                                    ConsoleCommand(1800, 232, 3, 9), ConsoleCommand(0, 5, 0, 0), text, ignored}));
    // 204 needs the lock's snapshot section, which refuses; 232 steps from the surface's snapshot.
    EXPECT_EQ(Heard, (std::vector<std::string>{"1800/200:3=9 sent", "1800/232:6=9 sent", "text:2=seven sent"}));
    // One entry for the whole macro: 204 asked the lock and was refused, while 200 and 232 ran
    // without asking.
    EXPECT_EQ(lock.Sections, (std::vector<int32_t>{5}));
}

// Takes the place of the main window and notes each load request with its full path, so no session
// or preset is really loaded.
struct tLoadDouble : tMacroLoadCalls {
    tUpwardOverride<tMacroLoadCalls> Registered{this};
    std::vector<std::string> Requests;
    void LoadFileRequest(uint16_t ID, uint16_t Sub, const std::string& Path) override {
        Requests.push_back(std::to_string(ID) + "/" + std::to_string(Sub) + " " + Path);
    }
};

TEST_F(ChMacroRecall, SessionAndPresetLoadsGoToTheMainWindowInsideTheProjectsFolder) {
    const std::string folder = sessiontest::TempFolder("chmacro-loads");
    // The folder stands in for drive C: the data directory and the drive letter set below lead
    // c:\projects to this place.
    std::filesystem::create_directories(folder + "/C/Projects");
    ConsoleDrives().DataDirectory = folder + "/";
    ConsoleDrives().InternalDrive = 'C';
    tLoadDouble main;
    tLockDouble lock;
    auto load = [](uint16_t ID, const char* Text) {
        tChMacroCommandRec r = ConsoleCommand(ID, 0, 0, 0);
        r.SetStringValue(Text);
        return r;
    };
    // Names become lower-case paths in the projects folder, with .ses added for 411 and 419 and
    // .pre for 432, so "Show1" turns into c:\projects\show1.ses. The name that climbs out with
    // ".." makes no request, and neither does 436.
    Recall(Ch(ctInputs, 1), MacroOf({load(411, "Show1"), load(432, "Vocals"), load(419, "late"),
                                    load(411, "..\\windows\\x"), load(436, "ignored")}));
    EXPECT_EQ(main.Requests, (std::vector<std::string>{"411/0 c:\\projects\\show1.ses", "432/0 c:\\projects\\vocals.pre",
                                                       "419/0 c:\\projects\\late.ses"}));
    // The lock refuses the locked session load.
    lock.Allow = false;
    main.Requests.clear();
    Recall(Ch(ctInputs, 1), MacroOf({load(419, "late")}));
    EXPECT_TRUE(main.Requests.empty());
    // Two entries for the two recalls of 419, the first allowed and the second refused; the loads
    // under 411 and 432 did not ask the lock.
    EXPECT_EQ(lock.Sections, (std::vector<int32_t>{1, 1}));
    // The drive settings are shared by the whole program, so they are reset before the folder they
    // point to is removed.
    ResetConsoleDrives();
    std::filesystem::remove_all(folder);
}

// ---- The command bridge ----

class ChMacroBridge : public ChMacroRecall {
protected:
    void SetUp() override {
        ChMacroRecall::SetUp();
        StandIns.Put("CueRelay", "1.0.0.2232");
        CheckCueRelayPresent();
        SetCueRelayBridgeEnabled(true);
        StandIns.Clear("CueRelay");
    }
    void TearDown() override {
        SetCueRelayBridgeEnabled(false);
        ChMacroRecall::TearDown();
    }
    std::string Calls() {
        // Reading also clears, so each use returns what was called since the last one; a result
        // needed twice has to be kept in a variable.
        std::string c = StandIns.Calls("CueRelay");
        StandIns.Clear("CueRelay");
        return c;
    }
    static std::string Hex2(int32_t v) {
        char t[8];
        // The mask keeps the low byte, which limits the text to two digits and matches the one
        // byte a channel number has in the record.
        std::snprintf(t, sizeof t, "%02x", v & 0xFF);
        return t;
    }
    externaltest::tStandIns StandIns;
};

// The record is parameter, module, band, channel, type; the value 4 bytes, least significant
// first; the flag 0.
TEST_F(ChMacroBridge, AControllerGoesToTheBridgeUnderItsChannelNumberWithItsScaledValue) {
    tChannel& in3 = Ch(ctInputs, 3);
    const std::string n = Hex2(in3.DataRec.nLogicalChannel);
    tController& fader = FaderOf(in3);
    // The bridge is sent Value, not NextValue, so that is the field set. 0.5 is 0x3F000000,
    // written least significant byte first as 0000003f.
    fader.Value = 0.5f;
    SendChMacroControllerToBridge(fader);
    EXPECT_EQ(Calls(), "BridgeCommandEnabled 21 0c 00 " + n + " 01 1\nWriteCommandFromConsole 21 0c 00 " + n +
                           " 01 1 0 0000003f \"\" 0\n");

    // The filters' level pair: band 0 × 0.8, band 1 × 1.25.
    struct tCase {
        uint8_t Band;
        const char* Value;
    } cases[] = {{0, "00000041"}, {1, "00004841"}};
    // From a level of 10, band 0 sends 10 × 0.8 = 8, which is 0x41000000 or 00000041, and band 1
    // sends 10 × 1.25 = 12.5, which is 0x41480000 or 00004841.
    for (const tCase& c : cases) {
        tController* level = in3.FindController(mtInputFilters, c.Band, 5);
        ASSERT_NE(level, nullptr);
        level->Value = 10.0f;
        SendChMacroControllerToBridge(*level);
        const std::string calls = Calls();
        EXPECT_NE(calls.find(" 1 0 " + std::string(c.Value) + " \"\" 0"), std::string::npos) << calls;
    }

    // Not enabled: asked, nothing written.
    StandIns.SetResult("CueRelay", 0);
    SendChMacroControllerToBridge(fader);
    EXPECT_EQ(Calls(), "BridgeCommandEnabled 21 0c 00 " + n + " 01 1\n");
}

TEST_F(ChMacroBridge, BridgeOnlyCommandsOfferAControllerOrAWholeChannel) {
    tChannel& in3 = Ch(ctInputs, 3);
    const std::string n = Hex2(in3.DataRec.nLogicalChannel);
    tController& fader = FaderOf(in3);
    // Both fields are set, since each is checked: NextValue must still be 0.25 after the recall,
    // and Value is what the bridge receives.
    fader.SetFromSnapshot(true, 0.25f);
    fader.Value = 0.25f;
    // Index below 0: the fader is offered, not set.
    Recall(Ch(ctInputs, 1), MacroOf({ControllerCommand(ctInputs, 3, -1, 0.9f)}));
    EXPECT_EQ(fader.NextValue, 0.25f);
    // The bridge is asked twice, first with the command's own channel 3 and then with the
    // channel's logical number, and written to once. The value sent is the fader's 0.25,
    // 0x3E800000 or 0000803e, and not the command's 0.9.
    EXPECT_EQ(Calls(), "BridgeCommandEnabled 21 0c 00 03 01 1\nBridgeCommandEnabled 21 0c 00 " + n +
                           " 01 1\nWriteCommandFromConsole 21 0c 00 " + n + " 01 1 0 0000803e \"\" 0\n");

    // Parameter and module 0: every controller of input 3, each asked under the channel number
    // with band 0.
    int32_t controllers = 0;
    // The controllers are counted on the console itself, so the expected number of writes follows
    // the modules input 3 really has.
    for (tModule* m : in3)
        controllers += m->Count();
    Recall(Ch(ctInputs, 1), MacroOf({ControllerCommand(ctInputs, 3, -1, 0.0f, 0, 0)}));
    const std::string calls = Calls();
    int32_t writes = 0;
    // Searching on from at + 1 steps past the match just counted; from at it would be found again
    // without end.
    for (size_t at = calls.find("WriteCommandFromConsole"); at != std::string::npos;
         at = calls.find("WriteCommandFromConsole", at + 1))
        ++writes;
    EXPECT_EQ(writes, controllers);
    EXPECT_NE(calls.find("BridgeCommandEnabled 21 0c 00 " + n + " 01 1\n"), std::string::npos);

    // An unknown channel: nothing asked.
    SendChannelToBridge(0x0163);
    EXPECT_EQ(Calls(), "");
}

} // namespace

} // namespace zx::test_ChMacroRecallTest
