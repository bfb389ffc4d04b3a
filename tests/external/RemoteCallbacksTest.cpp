// The remote library's callbacks on a loaded console session wired as the program is, called
// through the stand-in as the library calls them: controllers, commands, banks, solo lists,
// aux-send nodes, the channel questions and the settings record; and the same callbacks from
// the library's own thread, handed to the main thread with a bounded wait.
#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "external/RemoteCallbacks.h"
#include "external/RemoteDLLHub.h"
#include "external/RemoteVideo.h"
#include "foundation/Banks.h"
#include "foundation/Globals_Layout.h"
#include "channel_forms/forms/ExpandedFormCalls.h"
#include "channel_forms/forms/StripForms.h"
#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleLockCalls.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/ControllerTexts.h"
#include "foundation/ControllerChanges.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Group.h"
#include "foundation/RTControls.h"
#include "foundation/SessionState.h"
#include "foundation/Upward.h"
#include "modules/SendModules.h"
#include "modules/SoloModule.h"
#include "platform/Exceptions.h"
#include "platform/MainThread.h"
#include "session/ConsoleSession.h"
#include "snapshots/SnapshotData.h"
#include "surfaces/FaderBanks.h"
#include "surfaces/forms/SurfaceForm.h"
#include "foundation/Globals.h"
#include "tests/external/RemoteStandInSupport.h"
#include "tests/upward/FormCallsDouble.h"
#include "foundation/Gangs.h"
#include "modules/NodalProcessors.h"
#include "macros/MacroCommands.h"
#include "macros/MacroData.h"
#include "tests/session/MainUnitTestSupport.h"

namespace zx::test_RemoteCallbacksTest {

namespace {

using externaltest::tRemoteStandIn;

constexpr int32_t Commands = 0, SurfaceTable = 1, Video = 3;
// Parameter numbers of the fader module's controllers. The same number leads a control ID in the
// callback arguments: 34:12:0:0:0 is parameter 34 of module 12, band 0.
constexpr uint8_t pMute = 34, pAutoSolo = 17, pSolo = 3;

// Carries queued input and controller changes through to the controllers' values. One pass over
// the changes may raise further ones, so it repeats until none is left; a test that reads Value
// before this can still see the old one.
void Settle() {
    ProcessInputQueue();
    while (ProcessControllerChanges()) {
    }
}

// Answers the security mode that the bank button callback asks for, so that a test can switch the
// console to unattended (mode 2) and back without the real lock.
struct tLockDouble : tConsoleLockCalls {
    tUpwardOverride<tConsoleLockCalls> Registered{this};
    uint8_t Mode = 0;
    uint8_t SecurityMode() override { return Mode; }
};

class RemoteCallbacks : public mainunittest::MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        // The console's own load after the converter's: a running session with its surface forms.
        const std::string file = WriteSession("remote.ses", 14);
        MakeForm().LoadSession(file);
        Settle();
        ASSERT_EQ(LoadConsoleSession(file), 0);
        Settle();
        ASSERT_NE(Console(), nullptr);
        ASSERT_TRUE(StandIn.Load());
        Heard = RemoteLogLines().Subscribe([this](const tRemoteLogLine& L) { Lines.push_back(L.Source + ": " + L.Text); });
    }
    // The wait goes back to its saved value because it is shared by the whole program. The
    // subscription ends before the fixture does, as its handler writes to Lines, and the queue is
    // drained while the session still stands, so that a call handed over late does not run on a
    // console that is gone.
    void TearDown() override {
        RemoteCallbackWaitMs() = SavedWait;
        Heard = {};
        MainThreadQueue().Drain();
        MainFormFixture::TearDown();
    }
    // Clears Lines first, so that they hold what this one callback logged. The arguments are
    // separated by bars, with a channel as kind:number; callbacks that return nothing are answered
    // with "done".
    std::string Call(int32_t Table, int32_t Entry, const std::string& Args = "") {
        Lines.clear();
        return StandIn.Callback(Table, Entry, Args);
    }
    static tChannel& Channel(uint8_t Type, uint16_t Number) {
        tChannel* ch = Console()->FindChannel(Type, Number);
        EXPECT_NE(ch, nullptr) << int(Type) << " " << Number;
        return *ch;
    }
    static tController& Fader(uint8_t Type, uint16_t Number, uint8_t Parameter) {
        tController* c = Channel(Type, Number).FindController(mtFader, 0, Parameter);
        EXPECT_NE(c, nullptr);
        return *c;
    }
    // The main thread takes what the stand-in's thread handed it, then the thread's answer.
    std::string DrainThenJoin() {
        // The limit makes a callback that is never handed over fail its test rather than hang it.
        // Draining has to come before joining: the library's thread is waiting for the main
        // thread, and a join placed first would hold up the very thread that is to serve it.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (MainThreadQueue().Pending() == 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        MainThreadQueue().Drain();
        return StandIn.JoinCallback();
    }

    tRemoteStandIn StandIn;
    std::vector<std::string> Lines;
    tSubscription Heard;
    // Read when the fixture is constructed, so before a test body can shorten the wait.
    const int32_t SavedWait = RemoteCallbackWaitMs();
};

// One read: the arguments, the answer as text, and the log line expected, where an empty Line
// means that nothing may be logged.
struct tGetCase {
    const char* What;
    std::string Args;
    std::string Answer;
    std::string Line;
};

TEST_F(RemoteCallbacks, ControllersAreReadWithTheirAnswersAndLogLines) {
    Fader(ctInputs, 2, pMute).Value = 1;
    // A read that finds nothing answers minus infinity, which no fader or switch position can be
    // mistaken for. The last case differs: a mute asked of a control group answers 0, so the
    // library sees it as not muted, and the line says that this was assumed.
    const std::vector<tGetCase> cases = {
        {"a mute", "1:2|34:12:0:0:0", "1", ""},
        {"a missing channel", "1:99|34:12:0:0:0", "-inf", "App: Channel not found for Ch channel 99"},
        {"a missing controller", "1:2|200:30:0:0:0", "-inf", "App: Controller not found for P200 M30 B0 T0 C0!"},
        {"the CG mute of a control group, which has no fader", "10:1|28:12:0:0:0", "0",
         "App: Controller not found for P28 M12 B0 T0 C0, identified request for mute or vca mute setting to false"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(Call(Commands, 0, c.Args), c.Answer);
        if (c.Line.empty()) EXPECT_TRUE(Lines.empty());
        else EXPECT_EQ(Lines, std::vector<std::string>{c.Line});
    }
    // The library may hand no control ID at all.
    Lines.clear();
    EXPECT_EQ(RemoteGetControllerValue({1, 2}, nullptr), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(Lines, std::vector<std::string>{"App: ControlID not provided for Ch channel 2"});
}

TEST_F(RemoteCallbacks, AControllerIsSetFromTheLibraryOnlyWhenTheValueIsNew) {
    tController& mute = Fader(ctInputs, 3, pMute);
    // The arguments are surface, channel, control ID and value, with -1 for no surface. The answer
    // is 0 here as well as for the missing channel below, so it does not tell whether the
    // controller was set; the value after Settle does.
    EXPECT_EQ(Call(Commands, 1, "-1|1:3|34:12:0:0:0|1"), "0");
    Settle();
    EXPECT_EQ(mute.Value, 1.0f);

    // A change already under way to the same value is not made again.
    tController& other = Fader(ctInputs, 4, pMute);
    // Only NextValue is set and no change is queued. The callback compares with NextValue, finds 1
    // already there and queues nothing, so Value is still 0 after Settle; a comparison with Value
    // would have made it 1.
    other.NextValue = 1;
    EXPECT_EQ(Call(Commands, 1, "-1|1:4|34:12:0:0:0|1"), "0");
    Settle();
    EXPECT_EQ(other.Value, 0.0f);

    // A missing channel changes nothing and answers 0.
    EXPECT_EQ(Call(Commands, 1, "-1|1:99|34:12:0:0:0|1"), "0");
}

TEST_F(RemoteCallbacks, CommandsAreLookedUpLoggedAndExecuted) {
    tBankLayoutRec& layout = Session().ConsoleLayout.Layout(1);
    layout.CurrentLayer = 0;
    layout.CurrentBank[0] = 1;
    // The index packs surface, layer and bank as surface * 65536 + layer * 256 + bank, so surface
    // 1, layer 0, bank 3 gives 65539, the number in the log line.
    EXPECT_EQ(Call(Commands, 3, "1700|12|" + std::to_string(1 * 65536 + 0 * 256 + 3) + "|0"), "done");
    EXPECT_EQ(layout.CurrentBank[0], 3);
    ASSERT_EQ(Lines.size(), 2u);
    // The text after "as" is the command's own description, so only the start of the line is
    // compared; rfind with position 0 matches at the beginning and nowhere else.
    EXPECT_EQ(Lines[0].rfind("App: Identified command 1700:12 as ", 0), 0u) << Lines[0];
    EXPECT_EQ(Lines[1], "App: Executing command 1700:12 (65539) with value 0");

    // The remote-only section has no commands: no line about a missing one.
    EXPECT_EQ(Call(Commands, 3, "2800|7|0|3"), "done");
    EXPECT_EQ(Lines, std::vector<std::string>{"App: Executing command 2800:7 (0) with value 3"});
    EXPECT_EQ(Call(Commands, 3, "5|5|0|0"), "done");
    // An unknown command within 16 bits is reported as missing and still logged as executed, but
    // it has no handler to run.
    EXPECT_EQ(Lines, (std::vector<std::string>{"App: Unable to find matching command for 5:5!",
                                               "App: Executing command 5:5 (0) with value 0"}));
    // 67236 would be 1700 cut to 16 bits: it names nothing.
    EXPECT_EQ(Call(Commands, 3, "67236|12|" + std::to_string(65536 + 5) + "|0"), "done");
    // One line, without the "Executing" line that 5:5 got: a section beyond 16 bits stops at the
    // look-up. 67236 is 65536 + 1700, so a cut number would have selected bank 5, and the bank
    // below would not still be 3.
    EXPECT_EQ(Lines, std::vector<std::string>{"App: Unable to find matching command for 67236:12!"});
    EXPECT_EQ(layout.CurrentBank[0], 3);
}

TEST_F(RemoteCallbacks, AStringCommandHandsItsTextToTheHandler) {
    // The index 65538 is surface 1 and layer 2, packed as for the bank command but with the layer
    // in the lowest part.
    EXPECT_EQ(Call(Commands, 4, "1700|18|" + std::to_string(1 * 65536 + 2) + "|Drums"), "done");
    EXPECT_EQ(tFaderBanks::LayerName(1, 2), "Drums");
    ASSERT_FALSE(Lines.empty());
    EXPECT_EQ(Lines.back(), "App: Executing string command 1700:18 (65538) with string: Drums");
}

TEST_F(RemoteCallbacks, BankCallbacksPressTheBankKeyOfTheCurrentLayer) {
    tLockDouble lock;
    tBankLayoutRec& layout = Session().ConsoleLayout.Layout(2);
    layout.CurrentLayer = 1;
    // Both layers start at bank 1, and the cases then build on each other: a case that must change
    // nothing expects the bank that the one before it left.
    layout.CurrentBank[0] = layout.CurrentBank[1] = 1;
    struct tCase {
        const char* What;
        int32_t Entry;
        std::string Args;
        uint8_t Mode;
        uint8_t Bank;   // the current bank of layer 1 afterwards
        std::string Line;
    };
    // Banks count from 0 in the callbacks and from 1 in the layout, so B3 becomes bank 4 and B1
    // becomes bank 2. The first case names layer 0 and yet changes layer 1, the current one. In
    // mode 2 the press of B4 leaves bank 2 where 5 would have followed.
    const std::vector<tCase> cases = {
        {"bank switch", 2, "2|0|3", 0, 4, "App: Received bank switch command for S2 L0 B3"},
        {"layer 7 only logs", 2, "2|7|1", 0, 4, "App: Received bank switch command for S2 L7 B1"},
        {"bank button", 4, "2|1|1|0", 0, 2, "App: Received bank button pressed for S2 L1 B1 (type=0)"},
        {"bank button while unattended", 4, "2|1|4|0", 2, 2, "App: Received bank button pressed for S2 L1 B4 (type=0)"},
        {"layer switch only logs", 3, "2|4", 0, 2, "App: Received switch layer command for S2 L4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        lock.Mode = c.Mode;
        EXPECT_EQ(Call(SurfaceTable, c.Entry, c.Args), "done");
        EXPECT_EQ(layout.CurrentBank[1], c.Bank);
        EXPECT_EQ(layout.CurrentLayer, 1);
        ASSERT_FALSE(Lines.empty());
        // The first line is compared and not the whole list, because pressing the key may log more
        // after it.
        EXPECT_EQ(Lines.front(), c.Line);
    }
}

TEST_F(RemoteCallbacks, SoloListsAreClearedFromTheListedChannels) {
    for (uint16_t n : {1, 2}) {
        // The auto-solo value is set before the solo is switched on, so the solo already finds it
        // when the changes are processed.
        Fader(ctInputs, n, pAutoSolo).NonSurfaceInput(0, 3.0f);
        Fader(ctInputs, n, pSolo).NonSurfaceInput(0, 1.0f);
    }
    Settle();
    ASSERT_NE(SoloModuleAt(0), nullptr);
    ASSERT_EQ(SoloModuleAt(0)->ActiveSoloChannels().size(), 2u);
    EXPECT_EQ(Call(Commands, 8, "1"), "-1");
    Settle();
    // Clearing takes 3 down to 2 and not to 0: only the part that belongs to this solo list goes.
    // In the thread cases further down a value of 1 becomes 0 in the same way.
    for (uint16_t n : {1, 2}) EXPECT_EQ(Fader(ctInputs, n, pAutoSolo).Value, 2.0f) << n;
    EXPECT_EQ(Call(Commands, 8, "3"), "0");
}

TEST_F(RemoteCallbacks, ChannelQuestionsForATableOfChannelKinds) {
    tChannel& aux = Channel(ctAuxOutputs, 1);
    struct tCase {
        const char* What;
        std::string Ref;
        std::string Stereo, Number, ID;
    };
    // Auxes and groups may come with 30000 added to their number, so 5:30001 is aux 1. A missing
    // channel answers 0 for both its number and its ID.
    const std::vector<tCase> cases = {
        {"input", "1:2", "1", "2", std::to_string(Channel(ctInputs, 2).DataRec.ID)},
        {"aux with its offset", "5:30001", "1", "1", std::to_string(aux.DataRec.ID)},
        {"group with its offset", "6:30001", "1", "1", std::to_string(Channel(ctGroupOutputs, 1).DataRec.ID)},
        {"missing channel", "1:99", "1", "0", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(Call(Commands, 21, c.Ref), c.ID);
        EXPECT_EQ(Call(Commands, 20, c.Ref), c.Number);
    }
    // The stereo mode is asked of the reference as it comes.
    EXPECT_EQ(Call(Commands, 19, "5:1"), std::to_string(aux.DataRec.StereoMode));
    // Here the 30000 is not taken off, so the reference matches no aux and the answer is 1, the
    // same as for a channel that does not exist.
    EXPECT_EQ(Call(Commands, 19, "5:30001"), "1");
    EXPECT_EQ(Call(Commands, 18), "4");
    EXPECT_EQ(Call(Commands, 31), "-1");
    EXPECT_EQ(Call(Commands, 32), "0");
    EXPECT_EQ(Call(Video, 0, "200"), "200");
}

TEST_F(RemoteCallbacks, AuxSendNodeRequestsAnswerTheirCodes) {
    tChannel& input = Channel(ctInputs, 1);
    tChannel& aux = Channel(ctAuxOutputs, 2);
    // An input's send to an aux is the aux-send module whose band is the low byte of the aux's ID.
    // The processor commands count from 0, which is why their index below is band - 1.
    const uint8_t band = static_cast<uint8_t>(aux.DataRec.ID & 0xFF);
    auto* send = dynamic_cast<tAuxSendModule*>(input.FindModule(mtAuxSend, band));
    ASSERT_NE(send, nullptr);
    ASSERT_NE(send->NodalInsertControl, nullptr);
    tController& insert = *send->NodalInsertControl;
    // The nodal processor commands are heard instead of run: this console has no node pool.
    std::vector<std::string> ran;
    tCommandRec* adding = CommandList().Find(450, 1);
    tCommandRec* removing = CommandList().Find(450, 9);
    ASSERT_TRUE(adding && removing);
    const tCommandProc add0 = adding->Process, remove0 = removing->Process;
    // Takes the place of both handlers and notes section, sub-command, index and value; " local"
    // is added when the command is not passed to the network, which none of the cases expects.
    auto hear = [&](tCommandList*, uint16_t Sub, int32_t Index, int32_t Value, bool ToNetwork) {
        ran.push_back("450/" + std::to_string(Sub) + " " + std::to_string(Index) + " " + std::to_string(Value) +
                      (ToNetwork ? "" : " local"));
    };
    adding->Process = removing->Process = hear;
    // Puts the handlers back on each way out, a failed ASSERT included. The replacement writes to
    // the local ran, and because restore is declared after it, the real handlers are back before
    // ran is destroyed.
    struct tRestore {
        tCommandRec *A, *R;
        tCommandProc PA, PR;
        ~tRestore() { A->Process = PA, R->Process = PR; }
    } restore{adding, removing, add0, remove0};
    const std::string add = "450/1 " + std::to_string(band - 1) + " " + std::to_string(input.DataRec.ID);
    const std::string remove = "450/9 " + std::to_string(band - 1) + " " + std::to_string(input.DataRec.ID);
    struct tCase {
        const char* What;
        float Insert;   // the node's insert control before
        std::string Args;
        std::string Answer;
        std::vector<std::string> Ran;
        // -1 means that the value is not checked: in those cases the processor command would set
        // the insert control, and its handler has been replaced.
        float After;
    };
    // The arguments are screen, channel, aux and request. The insert control reads 0 for off, 1
    // for bypassed and 2 for inserted, and 0.05 still counts as off. Answer 0 means accepted, 2
    // that there is nothing to bypass, 3 that a channel is missing, 4 that the send or the request
    // is unknown; answer 1, no processor free, has a test of its own.
    const std::vector<tCase> cases = {
        {"bypass while off", 0, "0|1:1|5:30002|3", "2", {}, 0},
        {"insert while off adds a processor", 0, "0|1:1|5:30002|2", "0", {add}, -1},
        {"insert while on", 1, "0|1:1|5:30002|2", "0", {}, 2},
        {"bypass while on", 2, "0|1:1|5:30002|3", "0", {}, 1},
        {"remove while on", 2, "0|1:1|5:30002|1", "0", {remove}, -1},
        {"remove while off", 0.05f, "0|1:1|5:30002|0", "0", {}, 0.05f},
        {"a missing channel", 2, "0|1:99|5:30002|3", "3", {}, 2},
        {"a channel without the send", 2, "0|5:30001|5:30002|3", "4", {}, 2},
        {"an unknown request", 2, "0|1:1|5:30002|7", "4", {}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        // Value and NextValue are set together, so that the target left by the case before cannot
        // look like a change under way.
        insert.Value = insert.NextValue = c.Insert;
        ran.clear();
        EXPECT_EQ(Call(Commands, 17, c.Args), c.Answer);
        Settle();
        EXPECT_EQ(ran, c.Ran);
        if (c.After >= 0) { EXPECT_EQ(insert.Value, c.After); }
    }
}

TEST_F(RemoteCallbacks, TheSettingsRecordIsFilledOnlyAtItsSize) {
    const std::string full = Call(Commands, 25, "900");
    // The answer is -1 for true and then the record as hex. The bytes begin at character 7 and
    // take three characters each, so slot 214, at byte 214 * 4 = 856, begins at 7 + 2568 = 2575;
    // its four ff bytes read as -1.
    ASSERT_EQ(full.rfind("-1 rec[", 0), 0u) << full.substr(0, 40);
    // Slot 214 (offset 856): no console network.
    EXPECT_EQ(full.substr(7 + 856 * 3, 11), "ff ff ff ff");
    // One byte short of 900 is refused, and the buffer keeps the aa it was filled with. The search
    // for "00" shows that the record was not cleared before the size was checked either.
    const std::string refused = Call(Commands, 25, "899");
    EXPECT_EQ(refused.substr(0, 19), "0 rec[aa aa aa aa a");
    EXPECT_EQ(refused.find("00"), std::string::npos);
}

TEST_F(RemoteCallbacks, TheLibrarysOwnThreadIsHandedToTheMainThread) {
    tBankLayoutRec& layout = Session().ConsoleLayout.Layout(1);
    layout.CurrentLayer = 0;
    layout.CurrentBank[0] = 1;
    // The third argument is bank 4 counted from 0, so the layout holds 5 once the main thread has
    // taken the call.
    StandIn.CallbackOnThread(SurfaceTable, 2, "1|0|4");
    // Nothing happens before the main thread takes it.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(layout.CurrentBank[0], 1);
    EXPECT_EQ(DrainThenJoin(), "done");
    EXPECT_EQ(layout.CurrentBank[0], 5);

    tController& mute = Fader(ctInputs, 2, pMute);
    mute.Value = 1;
    // Reads are handed over as well, not only changes: the value is fetched on the main thread and
    // the answer travels back to the waiting one.
    StandIn.CallbackOnThread(Commands, 0, "1:2|34:12:0:0:0");
    EXPECT_EQ(DrainThenJoin(), "1");
}

TEST_F(RemoteCallbacks, AThreadThatIsNotTakenInTimeGetsAFailureAndTheCallNeverRuns) {
    // Short, so that both calls below run out of time quickly; TearDown restores the usual wait.
    RemoteCallbackWaitMs() = 30;
    tBankLayoutRec& layout = Session().ConsoleLayout.Layout(1);
    layout.CurrentLayer = 0;
    layout.CurrentBank[0] = 1;
    Fader(ctInputs, 2, pMute).Value = 1;
    // The main thread is busy (inside a call into the library, say) and drains nothing.
    StandIn.CallbackOnThread(Commands, 0, "1:2|34:12:0:0:0");
    EXPECT_EQ(StandIn.JoinCallback(), "-inf");
    StandIn.CallbackOnThread(SurfaceTable, 2, "1|0|4");
    // A callback without a result has no means of telling the library that it ran out of time, so
    // the answer looks the same as after a success.
    EXPECT_EQ(StandIn.JoinCallback(), "done");
    // The calls that timed out may still be queued. Draining now must not run them, or the bank
    // would jump to 5 long after the library had given up.
    MainThreadQueue().Drain();
    EXPECT_EQ(layout.CurrentBank[0], 1);
}

} // namespace

} // namespace zx::test_RemoteCallbacksTest

namespace zx::test_RemoteCallbacksTest {

namespace {

TEST_F(RemoteCallbacks, DescriptionsAreAnsweredThroughTheirTables) {
    StandIn.Clear();
    const std::string vector = Call(Commands, 9, "2");
    EXPECT_NE(vector, "0");
    const std::string calls = StandIn.Calls();
    // The creating call has to be the first one, since its result is the handle that the later
    // calls add to and that the callback returns.
    EXPECT_EQ(calls.rfind("CreateRemoteChannelVector 6 -> " + vector + "\n", 0), 0u) << calls;
    EXPECT_NE(calls.find("AddRemoteChannelToChannelVector " + vector + " ref[05 00 06 00]"), std::string::npos) << calls;
    EXPECT_NE(Call(SurfaceTable, 1, "1"), "0");
    EXPECT_NE(Call(SurfaceTable, 0), "0");
    EXPECT_EQ(Call(Commands, 11, "99"), "-1");

    // A socket name for a socket channel that is missing: false, nothing appended.
    StandIn.Clear();
    // The two socket references differ only in their fourth field, 99 against 1. The 5 after the
    // bar is the library's string to write to, and it comes back as the first argument of
    // AppendRemoteString.
    EXPECT_EQ(Call(2, 4, "0:14:254:99:27|5"), "0");
    EXPECT_EQ(StandIn.Calls().find("AppendRemoteString"), std::string::npos);
    EXPECT_EQ(Call(2, 4, "0:14:254:1:27|5"), "-1");
    EXPECT_NE(StandIn.Calls().find("AppendRemoteString 5"), std::string::npos);
}

TEST_F(RemoteCallbacks, VideoMappingsGoToTheirMapsOnceAKey) {
    struct tCase {
        const char* What;
        std::string Args;
        std::string Line;
    };
    // The arguments start with the key, the kind and the index. Inputs are numbered from 4864, so
    // external input 2 is 4866; RTSP out is 4869, the display port 4870, and SDI outputs add their
    // index to 4870, giving 4873 for the third. The last two cases are dropped without a line.
    const std::vector<tCase> cases = {
        {"camera input", "11|1|0|1|0|rtsp://cam", "11 mapped to :4864"},
        {"external input 2", "12|2|2|0|1|", "12 mapped to :4866"},
        {"SDI out 3", "21|6|3|1|1|", "21 mapped to :4873"},
        {"RTSP out", "22|7|0|1|0|rtsp://out", "22 mapped to :4869"},
        {"display port", "23|10|0|0|0|", "23 mapped to :4870"},
        {"a key the map holds", "11|2|1|0|0|", "mapping not sucessfull"},
        {"an index past the video channels", "24|2|300|0|0|", ""},
        {"another kind", "25|4|0|0|0|", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(Call(Video, 2, c.Args), "done");
        if (c.Line.empty()) EXPECT_TRUE(Lines.empty());
        else EXPECT_EQ(Lines, std::vector<std::string>{"App: " + c.Line});
    }
    // Key 11 was sent twice, and the first mapping stays: the camera's channel and path are still
    // there after the refused second one.
    const tVideoDataRec& camera = RemoteVideoInputMap().at(11);
    EXPECT_EQ(camera.channel_id, 4864);
    EXPECT_EQ(camera.RTSP_Path, "rtsp://cam");
    EXPECT_EQ(camera.connected, 1);
    EXPECT_EQ(RemoteVideoOutputMap().at(21).port_name, "SDI out 3");
    EXPECT_EQ(RemoteVideoOutputMap().at(22).port_name, "RTSP Out");
    EXPECT_EQ(RemoteVideoOutputMap().at(23).port_name, "Display Port");
    EXPECT_EQ(RemoteVideoInputMap().size(), 2u);
    EXPECT_EQ(RemoteVideoOutputMap().size(), 3u);
    // Entry 1 empties both maps, after which the same keys can be mapped again.
    EXPECT_EQ(Call(Video, 1), "done");
    EXPECT_TRUE(RemoteVideoInputMap().empty());
    EXPECT_TRUE(RemoteVideoOutputMap().empty());
}

TEST_F(RemoteCallbacks, StripCallbacksActOnTheSurfacesStripForms) {
    tChannelBankRec* bank = ChannelBanks()->Bank(BankLayoutCurrentChannel(1));
    ASSERT_NE(bank, nullptr);
    tChannel& input = Channel(ctInputs, 1);
    ASSERT_EQ(bank->ChannelIDs[0], input.DataRec.ID);
    // Set to null first, so that a refused press which assigned a channel all the same would show.
    Console()->LastInputChannelAssigned = nullptr;
    struct tCase {
        const char* What;
        std::string Args;
        std::string Answer;
    };
    for (const tCase& c : std::vector<tCase>{{"no strip 13", "1|13", "0"},
                                              {"no surface 9", "9|1", "0"},
                                              {"a blank strip", "2|1", "0"}}) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(Call(Commands, 7, c.Args), c.Answer);
    }
    EXPECT_EQ(Console()->LastInputChannelAssigned, nullptr);
    EXPECT_EQ(Call(Commands, 7, "1|1"), "-1");
    EXPECT_EQ(Console()->LastInputChannelAssigned, &input);
    // The press also moves the bank's assigned strip, which the change from surface 1 below relies
    // on.
    EXPECT_EQ(bank->AssignedStrip, 1);

    // With the strip selected, a change from that surface goes through its form.
    tController& mute = Fader(ctInputs, 1, pMute);
    // The first argument is now surface 1 instead of -1, and its strip form is showing the
    // channel. The way through the form has to end in the same value as the direct one.
    EXPECT_EQ(Call(Commands, 1, "1|1:1|34:12:0:0:0|1"), "0");
    Settle();
    EXPECT_EQ(mute.Value, 1.0f);

    // A single channel does not unfold.
    EXPECT_EQ(Call(Commands, 6, "1|1|1"), "0");
    EXPECT_EQ(Call(Commands, 6, "1|0|1"), "0");
}

TEST_F(RemoteCallbacks, AControllersTextIsAppendedToTheTarget) {
    tChannel& input = Channel(ctInputs, 2);
    input.DataRec.Title = "Kick";
    tController& mute = Fader(ctInputs, 2, pMute);
    mute.Value = 1;
    StandIn.Clear();
    EXPECT_EQ(Call(Commands, 2, "1:2|34:12:0:0:0|9"), "-1");
    // The expected text comes from the same formatting function, so the test checks that it is
    // handed on unchanged and not how a mute is worded.
    const std::string text = GetStringValue(mute, false, 1).str();
    EXPECT_NE(StandIn.Calls().find("AppendRemoteString 9"), std::string::npos) << StandIn.Calls();
    EXPECT_NE(StandIn.Calls().find("\"" + text + "\""), std::string::npos) << StandIn.Calls();
    StandIn.Clear();
    EXPECT_EQ(Call(Commands, 2, "1:99|34:12:0:0:0|9"), "0");
    EXPECT_EQ(Lines, std::vector<std::string>{"App: Channel not found for Ch channel 99"});
    EXPECT_EQ(Call(Commands, 2, "1:2|200:30:0:0:0|9"), "0");
    // Covers both failed reads, the missing channel and the missing controller, since the calls
    // were cleared before the first of them.
    EXPECT_EQ(StandIn.Calls(), "");
}

TEST_F(RemoteCallbacks, ABussGivesTheLogicalNumberOfItsBussChannel) {
    tChannel& buss = Channel(ctBusses, 1);
    // A buss with a BussID belongs to another channel, and its number is that channel's logical
    // number; a BussID of 0 means there is none, and the buss answers with its own number 1.
    tChannel* partner = buss.DataRec.BussID ? Console()->FindChannelID(buss.DataRec.BussID) : nullptr;
    const std::string expected = partner ? std::to_string(partner->DataRec.nLogicalChannel) : "1";
    EXPECT_EQ(Call(Commands, 20, "7:1"), buss.DataRec.BussID ? expected : "1");
    // A group reference with 20000 added stands for a buss, so 6:20001 has to give the same answer
    // as 7:1.
    EXPECT_EQ(Call(Commands, 20, "6:20001"), buss.DataRec.BussID ? expected : "1");
}

TEST_F(RemoteCallbacks, PresetCallbacksRunCommand438WithTheChannelsID) {
    std::vector<std::string> ran;
    tCommandRec* presets[2] = {CommandList().Find(438, 200), CommandList().Find(438, 204)};
    std::vector<tCommandProc> saved;
    for (tCommandRec* r : presets) {
        ASSERT_NE(r, nullptr);
        saved.push_back(r->Process);
        // Replaces the real handler, which would work on stored presets, and notes what it was
        // given.
        r->Process = [&](tCommandList*, uint16_t Sub, int32_t Index, int32_t Value, bool ToNetwork) {
            ran.push_back(std::to_string(Sub) + " " + std::to_string(Index) + " " + std::to_string(Value) +
                          (ToNetwork ? " on" : ""));
        };
    }
    EXPECT_EQ(Call(Commands, 29, "1:3|7"), "done");
    EXPECT_EQ(Call(Commands, 30, "5:30001|2"), "done");
    presets[0]->Process = saved[0];
    presets[1]->Process = saved[1];
    // Entry 29 leads to sub-command 200 and entry 30 to 204. The preset number goes in as the
    // index and the channel's ID as the value, with the offset in 5:30001 already resolved to aux
    // 1.
    EXPECT_EQ(ran, (std::vector<std::string>{"200 7 " + std::to_string(Channel(ctInputs, 3).DataRec.ID) + " on",
                                             "204 2 " + std::to_string(Channel(ctAuxOutputs, 1).DataRec.ID) + " on"}));
}

// Before is called both ahead of the hand-over and after it, and After is what it must return at
// the end. An empty Answer accepts anything but "0", for a handle whose value is not known
// beforehand.
struct tThreadCase {
    const char* What;
    int32_t Table, Entry;
    std::string Args;
    std::function<std::string()> Before;   // the console's state, read on the main thread
    std::string Answer;
    std::string After;
};

TEST_F(RemoteCallbacks, EachKindOfCallbackFromTheLibrarysThreadChangesTheConsoleOnTheMainThread) {
    tBankLayoutRec& layout = Session().ConsoleLayout.Layout(1);
    layout.CurrentLayer = 0;
    layout.CurrentBank[0] = 1;
    tController& mute = Fader(ctInputs, 5, pMute);
    for (uint16_t n : {1, 2}) {
        Fader(ctInputs, n, pAutoSolo).NonSurfaceInput(0, 1.0f);
        Fader(ctInputs, n, pSolo).NonSurfaceInput(0, 1.0f);
    }
    Settle();
    // The cases share one console, so "switch bank" starts from the bank 3 that "execute" left and
    // ends at 5 + 1 = 6. The two that read controllers settle first: before the drain this would
    // bring out a change that was queued too early, after it the change takes effect.
    const std::vector<tThreadCase> cases = {
        {"execute", Commands, 3, "1700|12|" + std::to_string(65536 + 3) + "|0",
         [&] { return std::to_string(layout.CurrentBank[0]); }, "done", "3"},
        {"set controller", Commands, 1, "-1|1:5|34:12:0:0:0|1", [&] { Settle(); return std::to_string(int(mute.Value)); },
         "0", "1"},
        {"switch bank", SurfaceTable, 2, "1|0|5", [&] { return std::to_string(layout.CurrentBank[0]); }, "done", "6"},
        {"description", Commands, 9, "2", [&] { return std::string(StandIn.Calls().find("CreateRemoteChannelVector 6") != std::string::npos ? "described" : "none"); },
         "", "described"},
        {"solo clear", Commands, 8, "1",
         [&] { Settle(); return std::to_string(int(Fader(ctInputs, 1, pAutoSolo).Value)); }, "-1", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        StandIn.Clear();
        const std::string before = c.Before();
        StandIn.CallbackOnThread(c.Table, c.Entry, c.Args);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Handed over, not run: nothing has changed before the main thread takes it.
        EXPECT_EQ(c.Before(), before);
        // Runs the waiting call on this thread and lets the library's thread finish, so the state
        // read next is final.
        const std::string answer = DrainThenJoin();
        if (!c.Answer.empty()) EXPECT_EQ(answer, c.Answer);
        else EXPECT_NE(answer, "0");
        EXPECT_EQ(c.Before(), c.After);
    }
}

TEST_F(RemoteCallbacks, TheRemoteOnlyAndSnapshotKeyCommandsTakeTheirOwnPaths) {
    // The node views of a screen: logged under their own texts, nothing else executed.
    EXPECT_EQ(Call(Commands, 3, "2800|5|1|-1"), "done");
    EXPECT_EQ(Lines, std::vector<std::string>{"App: Executing command 2800:5 (1) with value -1"});
    EXPECT_EQ(Call(Commands, 3, "2800|6|1|-1"), "done");
    // Sub-commands 5 and 6 take the same arguments and differ only in the wording of their line.
    EXPECT_EQ(Lines, std::vector<std::string>{"App: Executing command from DLL -> app 2800:6 (1) with value -1"});

    // The previous-snapshot key goes as a macro command: at the surface's snapshot, passed on.
    tCommandRec* previous = CommandList().Find(1800, 232);
    ASSERT_NE(previous, nullptr);
    std::vector<std::string> ran;
    const tCommandProc saved = previous->Process;
    previous->Process = [&](tCommandList*, uint16_t Sub, int32_t Index, int32_t Value, bool ToNetwork) {
        ran.push_back(std::to_string(Sub) + " " + std::to_string(Index) + " " + std::to_string(Value) +
                      (ToNetwork ? " on" : ""));
    };
    EXPECT_EQ(Call(Commands, 3, "1800|232|5|9"), "done");
    previous->Process = saved;
    // The index 5 and value 9 from the library are not passed on: the index becomes the surface's
    // snapshot, the value 0, and the command goes to the network.
    EXPECT_EQ(ran, std::vector<std::string>{"232 " + std::to_string(SnapshotList().GetSurfaceSnapshotIndex()) + " 0 on"});
    ASSERT_EQ(Lines.size(), 1u);
    EXPECT_EQ(Lines[0].rfind("App: Identified command 1800:232 as ", 0), 0u) << Lines[0];

    // A processing view on layer 7 of a surface without a form in its slot 0 is an ordinary command.
    EXPECT_EQ(Call(Commands, 3, "1700|17|" + std::to_string(65536 + 7 * 256 + 1) + "|65537"), "done");
    // Two lines, identified and executed, show the ordinary path. The index is 65536 + 7 * 256 + 1
    // = 67329.
    ASSERT_EQ(Lines.size(), 2u);
    EXPECT_EQ(Lines[1], "App: Executing command 1700:17 (67329) with value 65537");
}

// The snapshot keys of the library: a macro assigned to the prev or next key is fired in the
// step's place; a key without one steps, and a macro the step assigned to the key fires as well.
TEST_F(RemoteCallbacks, TheSnapshotKeysFireTheMacroAssignedToThem) {
    tCommandList& list = CommandList();
    // Each new macro is placed by the index before it, starting at -1 for the empty list, so the
    // three end up as 0, 1 and 2.
    for (int32_t i = 0; i < 3; ++i) list.Execute(MacroCommandSection, mcNewMacro, i - 1, 0, false);
    ASSERT_EQ(MacrosList().Count(), 3);
    std::vector<std::string> ran;
    tCommandRec* steps[2] = {list.Find(1800, 232), list.Find(1800, 233)};
    tCommandRec* recall = list.Find(MacroCommandSection, mcRecallMacro);
    ASSERT_TRUE(steps[0] && steps[1] && recall);
    const tCommandProc savedSteps[2] = {steps[0]->Process, steps[1]->Process};
    const tCommandProc savedRecall = recall->Process;
    bool stepAssigns = false;
    for (tCommandRec* step : steps)
        step->Process = [&](tCommandList*, uint16_t Sub, int32_t, int32_t, bool) {
            ran.push_back("step " + std::to_string(Sub));
            // Macro 0 assigned to the key being stepped.
            if (stepAssigns) list.Execute(MacroCommandSection, mcAssignMacro, 0, matPrevNext * 256 + (Sub - 232), false);
        };
    recall->Process = [&](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool ToNetwork) {
        ran.push_back("fire " + std::to_string(Index) + " " + std::to_string(Value) + (ToNetwork ? " on" : ""));
    };
    // The macro on the key is looked up before the step and again after it. In the last case the
    // key starts without one, so it steps; the step assigns macro 0, and the second look-up fires
    // it.
    struct tCase {
        const char* What;
        int32_t Sub;
        int32_t Assigned;   // the macro on the key before, -1 none
        bool StepAssigns;
        std::vector<std::string> Ran;
    } cases[] = {
        {"prev without a macro steps", 232, -1, false, {"step 232"}},
        {"next with macro 2 fires it instead", 233, 2, false, {"fire 2 0 on"}},
        {"prev with macro 1 fires it instead", 232, 1, false, {"fire 1 0 on"}},
        {"a macro the step assigned fires too", 233, -1, true, {"step 233", "fire 0 0 on"}},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.What);
        // Empties the assignments of the case before. A key's slot is its sub-command minus 232,
        // so 0 is prev and 1 is next.
        MacroData().PrevNextMacros = {};
        if (c.Assigned >= 0)
            list.Execute(MacroCommandSection, mcAssignMacro, c.Assigned, matPrevNext * 256 + (c.Sub - 232), false);
        stepAssigns = c.StepAssigns;
        ran.clear();
        EXPECT_EQ(Call(Commands, 3, "1800|" + std::to_string(c.Sub) + "|0|0"), "done");
        EXPECT_EQ(ran, c.Ran);
    }
    // The replaced handlers refer to locals of this test, so they have to be put back before it
    // ends.
    steps[0]->Process = savedSteps[0];
    steps[1]->Process = savedSteps[1];
    recall->Process = savedRecall;
}

TEST_F(RemoteCallbacks, AHandlerThatFailsNeverReachesTheLibrary) {
    tCommandRec* names = CommandList().Find(1700, 18);
    tCommandRec* bank = CommandList().Find(1700, 12);
    ASSERT_TRUE(names && bank);
    const tCommandTextProc savedText = names->ProcessText;
    const tCommandProc savedBank = bank->Process;
    // Both kinds of handler are made to throw. The library calls in from outside and cannot deal
    // with a C++ exception, so each callback has to catch it and still return.
    names->ProcessText = [](tCommandList*, uint16_t, int32_t, const std::string&, bool) { throw EListError("broken"); };
    bank->Process = [](tCommandList*, uint16_t, int32_t, int32_t, bool) { throw EListError("broken"); };
    // A second subscription, because Lines leave out the level. It is declared after levels and
    // therefore ends before the vector does.
    std::vector<int32_t> levels;
    tSubscription s = RemoteLogLines().Subscribe([&](const tRemoteLogLine& L) { levels.push_back(L.Level); });
    EXPECT_EQ(Call(Commands, 4, "1700|18|1|Drums"), "done");
    ASSERT_FALSE(Lines.empty());
    EXPECT_EQ(Lines.back(), "App: EXCEPTION CAUGHT WITH STRINIG COMMAND");
    EXPECT_EQ(levels.back(), 4);
    EXPECT_EQ(Call(Commands, 3, "1700|12|65537|0"), "done");
    ASSERT_FALSE(Lines.empty());
    // The string command catches the failure itself and logs a fixed text, whereas the plain
    // command's exception reaches the general guard around the callbacks, which adds the
    // exception's message.
    EXPECT_EQ(Lines.back(), "App: Remote callback failed: broken");
    names->ProcessText = savedText;
    bank->Process = savedBank;
}

TEST_F(RemoteCallbacks, APresetsButtonOpensThePresetsOfTheAssignedStripOnItsScreen) {
    tChannelBankRec* bank = ChannelBanks()->Bank(BankLayoutCurrentChannel(1));
    ASSERT_NE(bank, nullptr);
    // The presets open for the bank's assigned strip, so one has to be assigned before a button
    // can do anything.
    bank->AssignedStrip = 1;
    // Button numbers 0 and 6 and surface -1 lie outside the valid ranges; they are still answered
    // with "done" but open nothing.
    for (const char* nothing : {"1|1|0", "1|1|6", "-1|1|1"}) {
        EXPECT_EQ(Call(Commands, 5, nothing), "done");
        EXPECT_FALSE(ExpandedFormCalls().PresetsFormOpen(1)) << nothing;
    }
    EXPECT_EQ(Call(Commands, 5, "1|1|1"), "done");
    EXPECT_TRUE(ExpandedFormCalls().PresetsFormOpen(1));
    EXPECT_FALSE(ExpandedFormCalls().PresetsFormOpen(2));
    // A second press closes it, as the strip's own button does.
    EXPECT_EQ(Call(Commands, 5, "1|2|1"), "done");
    EXPECT_FALSE(ExpandedFormCalls().PresetsFormOpen(1));
}

TEST_F(RemoteCallbacks, AHeldBankButtonRepeatsOnTheSurfacesBesideTheCentre) {
    auto reset = [] {
        for (int32_t s = 0; s <= 3; ++s) {
            tBankLayoutRec& l = Session().ConsoleLayout.Layout(s);
            l.CurrentLayer = 0;
            l.CurrentBank[0] = 1;
        }
    };
    // One digit for each of the surfaces 0 to 3, so a single comparison also shows which surfaces
    // were left alone.
    auto banks = [] {
        std::string b;
        for (int32_t s = 0; s <= 3; ++s) b += std::to_string(Session().ConsoleLayout.Layout(s).CurrentBank[0]);
        return b;
    };
    reset();
    // The last argument 1 marks a held button. Bank 2 counted from 0 becomes 3 on surfaces 0, 1
    // and 2, while surface 3 keeps bank 1.
    EXPECT_EQ(Call(SurfaceTable, 4, "0|0|2|1"), "done");
    EXPECT_EQ(banks(), "3331");
    reset();
    // The option belongs to the whole program, so it is switched off again at the end. With it on,
    // holding the button on surface 2 puts bank 2 on surfaces 1, 2 and 3, and surface 0 stays at
    // 1.
    ConsoleMapGlobals().ConsoleOptions.HoldBankScreenAffectsCentreScreen = true;
    EXPECT_EQ(Call(SurfaceTable, 4, "2|0|1|1"), "done");
    EXPECT_EQ(banks(), "1222");
    ConsoleMapGlobals().ConsoleOptions.HoldBankScreenAffectsCentreScreen = false;
}

TEST_F(RemoteCallbacks, ANodeWithoutAFreeNodalProcessorIsRefusedOnItsScreen) {
    std::vector<std::string> shown;
    {
        testsupport::tFormCallsDouble forms;
        forms.OnShowInformation = [&](const std::string& Text, int32_t Screen) {
            shown.push_back(std::to_string(Screen) + " " + Text);
        };
        tResourcePools& pools = ResourcePools();
        // Claims the whole pool, so that the insert request, which needs a new processor for a
        // node that is off, finds none. The range has to be released again, since later tests
        // share the pool.
        pools.ClaimResourceRange(NodalResourcePool, 0, 384);
        EXPECT_EQ(Call(Commands, 17, "2|1:1|5:30002|2"), "1");
        pools.ReleaseResourceRange(NodalResourcePool, 0, 384);
    }
    // The first argument of the request, 2, is the screen on which the message appears. The texts
    // are kept outside the block, so they can be compared after the forms double is gone.
    EXPECT_EQ(shown, std::vector<std::string>{"2 Maximum Nodal Processors in use\r\nTo make this nodal processor "
                                              "available,\r\nremove processing from another aux send node"});
}

} // namespace

} // namespace zx::test_RemoteCallbacksTest
