// The transport module, the locate points with their section, and the timecode and transport
// settings: against the board and main-window messages they produce.
#include <gtest/gtest.h>

#include "foundation/AutomationServices.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Globals_Models.h"
#include "foundation/RTControls.h"
#include "foundation/SessionState.h"
#include "modules/ModuleFactory.h"
#include "platform/Exceptions.h"
#include "platform/MainThread.h"
#include "snapshots/MixEditor.h"
#include "snapshots/automation/Locates.h"
#include "snapshots/automation/TimecodeTransport.h"
#include "snapshots/automation/TransportModules.h"
#include "tests/snapshots/CueTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_TransportTest {

namespace {

namespace cuetest {
using namespace ::zx::cuetest;

// The fixture gathers what the transport module produces in two places: Board.Transport takes the
// commands sent to the board, and Messages takes those meant for the main window. A message that
// went through the main thread's queue is tagged "post", one sent directly is tagged "send", so a
// test can check the route as well as the content.
class TransportTest : public ::testing::Test {
protected:
    // The queue is emptied before its handler is set, so that messages left by an earlier test do
    // not land in this one's list. The board's record is cleared last, which drops whatever the
    // set-up itself sent.
    void SetUp() override {
        RegisterProcessingModules();
        MainThreadQueue().Clear();
        MainThreadQueue().SetMessageHandler([this](uint32_t m, uintptr_t w, intptr_t l) { Note("post", m, w, l); });
        // The previous hook is kept for TearDown, because this lambda holds the fixture's address
        // and must not be called once the fixture is gone.
        OldSend = SetRTSendMessage([this](uint32_t m, uintptr_t w, intptr_t l) { Note("send", m, w, l); });
        T = &TransportModule();
        Board.Transport.clear();
    }
    // Both handlers capture this, so they are taken out before the fixture is destroyed.
    void TearDown() override {
        SetRTSendMessage(OldSend);
        MainThreadQueue().SetMessageHandler(nullptr);
        MainThreadQueue().Clear();
    }
    // Writes a message as its route, number and two parameters in decimal, such as "post 1303 12
    // 500".
    void Note(const char* How, uint32_t m, uintptr_t w, intptr_t l) {
        Messages.push_back(std::string(How) + " " + std::to_string(m) + " " + std::to_string(w) + " " + std::to_string(l));
    }
    // Posted messages are still in the queue until it is drained, so that comes first. The
    // exchange leaves Messages empty, and the next call returns just what has arrived since.
    std::vector<std::string> Drained() {
        MainThreadQueue().Drain();
        return std::exchange(Messages, {});
    }
    // Times are in quarter frames: at 25 frames per second 100 is one second and 500 is five.
    static void Now(int32_t t) { TransportState().Timecode = t; }
    // The result is dereferenced at once, so ID must be that of an existing controller.
    tController& C(uint8_t ID) { return *T->FindController(0, ID); }

    tBoardRecorder Board;
    tTransportModule* T = nullptr;
    TRTSendMessage OldSend;
    std::vector<std::string> Messages;
};

TEST_F(TransportTest, StartsStoppedWithItsControllersBound) {
    EXPECT_EQ(TransportStateWord(), tsStopped);
    EXPECT_EQ(ModuleRefs().TransportModule, T);
    EXPECT_EQ(T->StopControl, &C(tcStop));
    // The array counts from 0, so index 4 belongs to tcLocate5.
    EXPECT_EQ(T->LocateControls[4], &C(tcLocate5));
    EXPECT_EQ(C(tcStop).OutputValue, 1);
    EXPECT_EQ(T->LocateAssignment, -1);
    // -1 stands for no stop time, which leaves 0 free to be a real time. The field returns to -1
    // once a stop has been carried out.
    EXPECT_EQ(T->AutomaticStopTime, -1);
}

// With no preroll set by the test there is no locate to wait for, so command 2 goes out directly
// and PlayPending stays false.
TEST_F(TransportTest, PlayWithoutPrerollSendsPlayAtOnce) {
    T->ProcessOutput(C(tcPlay));
    EXPECT_EQ(Board.Transport, std::vector<std::string>{"command 2"});
    EXPECT_FALSE(T->PlayPending);
}

// Play with preroll takes two steps: a locate goes out and PlayPending remembers the wish to play,
// then the report of the finished locate releases command 2. The lamp flashes in between.
TEST_F(TransportTest, PlayWithPrerollLocatesBackAndPlaysWhenTheLocateCompletes) {
    // The preroll counts whole frames while the timecode counts quarter frames, hence the factor
    // of 4 below.
    ConsoleMapGlobals().ConsoleRec.PrerollFrames = 5;
    Now(100);
    T->ProcessOutput(C(tcPlay));
    // 100 - 5 frames of 4 quarter frames = 80 = 20 frames at 25 per second.
    EXPECT_EQ(Board.Transport, std::vector<std::string>{"locate 00 00 00 14"});
    EXPECT_TRUE(T->PlayPending);
    EXPECT_EQ(C(tcPlay).OutputValue, lampFlash);
    // The timecode still stands at 100, not at the target of 80, so here it is the tsLocated bit
    // that completes the locate.
    T->SetTransportState(tsStopped | tsLocated);
    EXPECT_EQ(Board.Transport, (std::vector<std::string>{"locate 00 00 00 14", "command 2"}));
    EXPECT_FALSE(T->PlayPending);
    EXPECT_EQ(T->LocatePending, 0);
}

// The same locate button either jumps to its time or stores the current one, depending on whether
// record is held when it is pressed.
TEST_F(TransportTest, ALocateButtonPressedWhileRecordIsHeldStoresTheTime) {
    // Setting the touched bit is how the test holds the record key down.
    C(tcRecord).States |= rsTouched;
    Now(500);
    T->ProcessOutput(C(12));
    EXPECT_EQ(T->LocateTime(12), 500);
    EXPECT_EQ(T->LastRecordedLocate, &C(12));
    // The main window is told which button was recorded and the time it took.
    EXPECT_EQ(Drained(), std::vector<std::string>{"post 1303 12 500"});
    // Storing must not move the machine, so nothing may go to the board.
    EXPECT_TRUE(Board.Transport.empty());
    // Stopped, the recorded button lights; another button recorded puts the first one's lamp out.
    EXPECT_EQ(C(12).OutputValue, 1);
    T->ProcessOutput(C(13));
    EXPECT_EQ(C(12).OutputValue, 0);
    EXPECT_EQ(C(13).OutputValue, 1);
    // While running the recorded button's lamp stays dark.
    T->Check_Running(true);
    T->ProcessOutput(C(14));
    EXPECT_EQ(C(14).OutputValue, 0);
    // The dark lamp does not mean the press was ignored: the time is stored while running too.
    EXPECT_EQ(T->LocateTime(14), 500);
}

// Arrival is judged by whole frames: 1000 / 4 = 250 and 1002 / 4 = 250 are the same frame, while
// 1004 / 4 = 251 is the next.
TEST_F(TransportTest, ALocateCompletesInTheSameFrameWhateverTheQuarterFrame) {
    Session().FramesPerSecond = 25;
    T->LocateTo(1000);   // 0:00:10:00
    // The bytes are hours, minutes, seconds and frames in hex: 250 frames at 25 per second are 10
    // seconds, written 0a.
    EXPECT_EQ(Board.Transport, std::vector<std::string>{"locate 00 00 0a 00"});
    // LocatePending holds the ID of the control the locate belongs to, and 0 when none is under
    // way.
    EXPECT_EQ(T->LocatePending, tcLocateTo);
    Now(1004);   // the next frame: not there yet
    T->SetTransportState(tsStopped);
    EXPECT_EQ(T->LocatePending, tcLocateTo);
    // Throws away the messages of the first report, so that the last check sees those of the
    // completion alone.
    Drained();
    Now(1002);
    T->SetTransportState(tsStopped);
    EXPECT_EQ(T->LocatePending, 0);
    EXPECT_EQ(Drained(), std::vector<std::string>{"send 1290 1 1002"});
}

// Ten frames are 40 quarter frames, counted both ways: for a time of 500 the lamp is on from 460
// to 540 and off at 459 and 541. A time of 0 keeps button 11 dark but lights button 10.
TEST_F(TransportTest, LocateLampsLightWithinTenFramesOfTheirTime) {
    struct {
        uint8_t ID;
        int32_t Time, Now;
        bool On;
    } cases[] = {{11, 0, 0, false}, {10, 0, 0, true}, {11, 500, 540, true}, {11, 500, 541, false},
                 {11, 500, 460, true}, {12, 500, 459, false}};
    for (const auto& c : cases) {
        T->LocateTime(c.ID) = c.Time;
        Now(c.Now);
        // The ID is converted to int because a uint8_t would be printed as a character.
        EXPECT_EQ(T->LocateLEDon(c.ID), c.On) << int(c.ID) << " at " << c.Now;
    }
}

// The buttons from 10 up get the times in the table. At 450 the nearest time before is 300 on
// button 11, and the nearest after is 600, held by both 12 and 13.
TEST_F(TransportTest, LoopPointsAreChosenAroundTheCurrentTime) {
    const int32_t times[] = {0, 300, 600, 600, 900, 0, 0};
    for (uint8_t id = 10; id <= 16; ++id) T->LocateTime(id) = times[id - 10];
    MixEditor().Open = true;   // the automation editor shows the loop
    Now(450);
    // The loop button is a switch: the test puts the wanted state into OutputValue first, and
    // ProcessOutput acts on it.
    C(tcLoop).OutputValue = 1;
    T->ProcessOutput(C(tcLoop));
    EXPECT_TRUE(T->Looping);
    EXPECT_TRUE(MixEditor().LoopButton);
    EXPECT_EQ(T->LoopLocates, (std::array<uint8_t, 2>{11, 12}));   // 600 twice: the lower ID
    C(tcLoop).OutputValue = 0;
    T->ProcessOutput(C(tcLoop));
    EXPECT_FALSE(T->Looping);
    EXPECT_FALSE(MixEditor().LoopButton);
    EXPECT_EQ(T->LoopLocates, (std::array<uint8_t, 2>{0, 0}));
    // Nothing after the current time: no loop, and its lamp goes out.
    Now(1000);
    // At 1000 there are markers behind, the last at 900, but none ahead to end the loop, so the
    // request is turned down.
    C(tcLoop).OutputValue = 1;
    T->ProcessOutput(C(tcLoop));
    EXPECT_FALSE(T->Looping);
    EXPECT_EQ(C(tcLoop).OutputValue, 0);
}

// While LoopHeldStatus is set, a locate button names a loop point and does not locate. Button 11
// at 500 is pressed before button 12 at 100, and the pair is put in order of time, so 12 becomes
// the start.
TEST_F(TransportTest, LoopPointsSetByHandInTheWrongOrderAreSwapped) {
    T->LocateTime(11) = 500;
    T->LocateTime(12) = 100;
    T->LoopHeldStatus = 1;
    T->ProcessOutput(C(11));
    T->ProcessOutput(C(12));
    EXPECT_EQ(T->LoopLocates, (std::array<uint8_t, 2>{12, 11}));
    // The status stays set after both points are chosen, so a further press can still change the
    // loop, as the press of 13 below does.
    EXPECT_EQ(T->LoopHeldStatus, 1);
    EXPECT_TRUE(Board.Transport.empty());
    // While looping, a marker set by hand redraws the automation editor's timeline.
    MixEditor().Open = true;
    T->Looping = true;
    // The count is taken here so that the check measures the one press and not repaints made
    // earlier.
    const int32_t repaints = MixEditor().TimelineRepaints;
    T->ProcessOutput(C(13));
    EXPECT_EQ(T->LoopLocates[0], 13);
    EXPECT_EQ(MixEditor().TimelineRepaints, repaints + 1);
}

// CheckLooping is given the previous and the current time and acts when the end at 400 lies
// between them: 390 to 398 does not reach it, 398 to 402 does. The locate goes to 100, which is 25
// frames or one second.
TEST_F(TransportTest, CrossingTheLoopEndLocatesToItsStartAndPlays) {
    T->LocateTime(10) = 100;
    T->LocateTime(11) = 400;
    T->LoopLocates = {10, 11};
    T->Looping = true;
    T->CheckLooping(390, 398);
    EXPECT_TRUE(Board.Transport.empty());
    T->CheckLooping(398, 402);
    EXPECT_EQ(Board.Transport, std::vector<std::string>{"locate 00 00 01 00"});
    EXPECT_EQ(T->LocatePending, 10);
    EXPECT_TRUE(T->PlayPending);
    // This step crosses 400 as well, but a second locate would restart the one under way.
    T->CheckLooping(399, 401);   // the start is pending already
    EXPECT_EQ(Board.Transport.size(), 1u);
}

// A stop time armed with true waits in PendingAutoStopTime until the locate has arrived, and only
// then becomes AutomaticStopTime. Otherwise a stop could fire on the way there.
TEST_F(TransportTest, AnAutomaticStopTimeArmedForAfterTheLocateStopsAndLocatesOn) {
    T->SetAutomaticStopTime(800, true);
    T->AutoStopLocateTime = 200;
    T->LocateTo(400);
    EXPECT_EQ(T->PendingAutoStopTime, -1);   // a new locate clears the stop times
    // Armed again after LocateTo, since arming before it is lost. This is the order a caller has
    // to keep.
    T->SetAutomaticStopTime(800, true);
    T->AutoStopLocateTime = 200;
    Now(400);
    // The report of arrival at 400 moves 800 from the pending field to the active one.
    T->SetTransportState(tsPlay | tsLocated);
    EXPECT_EQ(T->AutomaticStopTime, 800);
    EXPECT_EQ(T->PendingAutoStopTime, -1);
    Board.Transport.clear();
    // Going from 790 to 801 passes 800, which uses up both stop fields and locates to 200, that is
    // 50 frames or 2 seconds.
    T->CheckLooping(790, 801);
    EXPECT_EQ(T->AutomaticStopTime, -1);
    EXPECT_EQ(T->AutoStopLocateTime, -1);
    ASSERT_FALSE(Board.Transport.empty());
    // Just the last entry is compared, so whatever is sent ahead of the locate does not matter
    // here.
    EXPECT_EQ(Board.Transport.back(), "locate 00 00 02 00");
}

// A change of the main state is posted, with 1289, 1290 or 1291 and a first parameter of 0. A
// change in the extra bits while stopped is sent directly, with 1 in that place.
TEST_F(TransportTest, StateChangesAreToldToTheMainWindow) {
    Now(40);
    T->SetTransportState(tsPlay);
    EXPECT_EQ(Drained(), std::vector<std::string>{"post 1289 0 40"});
    EXPECT_TRUE(TransportState().Playing);
    T->SetTransportState(tsFastForward);
    // Recording is off during fast forward and comes back on with the stop below.
    EXPECT_FALSE(RTControls().Options.RecordingOn);
    EXPECT_EQ(Drained(), std::vector<std::string>{"post 1290 0 40"});
    T->SetTransportState(tsStopped);
    EXPECT_TRUE(RTControls().Options.RecordingOn);
    EXPECT_EQ(Drained(), std::vector<std::string>{"post 1291 0 40"});
    T->SetTransportState(tsStopped | 0x1000);
    EXPECT_EQ(Drained(), std::vector<std::string>{"send 1289 1 40"});
    T->SetTransportState(tsStopped | 0x1000 | tsReverse);
    // The 0x1000 bit is still set, so 1289 goes out again, after the 1290.
    EXPECT_EQ(Drained(), (std::vector<std::string>{"send 1290 1 40", "send 1289 1 40"}));
    T->SetTransportState(tsStopped);
    // Both extra bits go away at once, yet a single 1290 is sent.
    EXPECT_EQ(Drained(), std::vector<std::string>{"send 1290 1 40"});
}

TEST_F(TransportTest, KeyLampsFollowTheStateWord) {
    T->SetTransportState(tsPlay);   // play not yet confirmed: flashing
    EXPECT_EQ(C(tcPlay).OutputValue, lampFlash);
    // NextValue is already 1 while the lamp flashes, so it shows the state asked for and not the
    // confirmation.
    EXPECT_EQ(C(tcPlay).NextValue, 1);
    EXPECT_EQ(C(tcStop).OutputValue, 0);
    T->SetTransportState(tsPlay | tsPlayConfirmed);
    EXPECT_EQ(C(tcPlay).OutputValue, 1);
    // Machine control mirrored: the input values stay as they are.
    ConsoleMapGlobals().ConsoleRec.TransportSend = 1;
    T->SetTransportState(tsStopped | tsStopConfirmed);
    EXPECT_EQ(C(tcStop).OutputValue, 1);
    EXPECT_EQ(C(tcPlay).OutputValue, 0);
    // NextValue keeps the 1 from the play above although the lamp has gone out, because
    // TransportSend is set.
    EXPECT_EQ(C(tcPlay).NextValue, 1);
}

// ---- Locate points ----

const std::string kTwoPoints =
    "dd 00 02 00 00 00 "
    "dc 00 05 00 49 6e 74 72 6f 05 00 64 00 00 00 0c "   // "Intro" at 100 on locate 3 (12)
    "dc 00 00 00 05 00 2c 01 00 00 00 "                   // unnamed at 300
    "00";

// The bytes are a dd header with a four-byte count, low byte first, then for each point a dc
// header, the name with its length, the length of the record, the time and the button. One filler
// byte ends the section.
TEST_F(TransportTest, TheLocatesSectionIsWrittenAndReadAsItsBytes) {
    tLocatesList& L = LocatesList();
    EXPECT_EQ(L.CreateLocatePoint(300, 0), 0);
    // The result is the point's index: 100 sorts before the existing 300 and so takes index 0 as
    // well.
    EXPECT_EQ(L.CreateLocatePoint(100, 12), 0);
    L.LocatePoint(0)->Name = "Intro";
    EXPECT_EQ(Written(StoreLocatesSection), ToHex(Hex(kTwoPoints)));

    ResetTransportModule();
    // Module and session start empty again, so what is checked next can have come from the stream
    // alone.
    ResetSession();
    tPXStream in(Hex(kTwoPoints));
    LoadLocatesSection(in);
    EXPECT_TRUE(in.Finished());
    ASSERT_EQ(LocatesList().Count(), 2);
    EXPECT_EQ(LocatesList().LocatePoint(0)->Name.str(), "Intro");
    EXPECT_EQ(LocatesList().LocatePoint(1)->Timecode, 300);
    EXPECT_EQ(TransportModule().LocateTime(12), 0);     // not before the load is taken
    ApplyLocateButtonTimes();
    EXPECT_EQ(TransportModule().LocateTime(12), 100);   // the point's button takes its time
    // The second point has button 0, meaning none, and so sets no button's time.
    EXPECT_EQ(TransportModule().LocateTime(10), 0);
    EXPECT_EQ(Written(StoreLocatesSection), ToHex(Hex(kTwoPoints)));
}

// Each record states its own length. The first says 7, so 77 77 after time 10 and button 14 is
// skipped; the second says 3, so time 20 is completed with zeros and its button reads 0. The final
// 07 is the filler.
TEST_F(TransportTest, LocateRecordsOfOtherLengthsAndDamagedPoints) {
    // A longer record has its tail skipped, a shorter one is zero-filled.
    tPXStream in(Hex("dd 00 02 00 00 00 dc 00 00 00 07 00 0a 00 00 00 0e 77 77 "
                     "dc 00 00 00 03 00 14 00 00 07"));
    LoadLocatesSection(in);
    EXPECT_TRUE(in.Finished());
    EXPECT_EQ(LocatesList().LocatePoint(0)->ncButton, 14);
    ApplyLocateButtonTimes();
    EXPECT_EQ(TransportModule().LocateTime(14), 10);
    EXPECT_EQ(LocatesList().LocatePoint(1)->Timecode, 20);
    EXPECT_EQ(LocatesList().LocatePoint(1)->ncButton, 0);
    EXPECT_EQ(LocatesList().Filler, 7);
    // In turn: a point with the wrong header, a record that promises 5 bytes and has 1, a section
    // that starts with a point's header, and a count of 255 with the data ending inside the first
    // point.
    for (const char* bad : {"dd 00 01 00 00 00 dd 00", "dd 00 01 00 00 00 dc 00 00 00 05 00 01", "dc 00",
                            "dd 00 ff 00 00 00 dc 00"}) {
        tPXStream damaged(Hex(bad));
        EXPECT_THROW(LoadLocatesSection(damaged), EInOutError) << bad;
    }
    // The failed loads leave the two points read before in place.
    EXPECT_EQ(LocatesList().Count(), 2);
}

TEST_F(TransportTest, LocatePointsStaySortedAndOneButtonNamesOnePoint) {
    tLocatesList& L = LocatesList();
    // Created out of order on purpose, to show that the list sorts by time on insertion.
    for (int32_t t : {300, 100, 200}) L.CreateLocatePoint(t, 0);
    EXPECT_EQ(L.LocatePoint(0)->Timecode, 100);
    EXPECT_EQ(L.LocatePoint(1)->Timecode, 200);
    EXPECT_EQ(L.LocatePoint(2)->Timecode, 300);
    L.LocatePoint(1)->Name = "Verse";
    EXPECT_EQ(L.CreateLocatePoint(200, 12), 1);   // the existing point, name kept
    EXPECT_EQ(L.Count(), 3);
    EXPECT_EQ(L.LocatePoint(1)->Name.str(), "Verse");
    EXPECT_EQ(L.LocatePoint(1)->ncButton, 12);
    // A button belongs to one point at most: giving 12 to the point at 300 takes it from the one
    // at 200, and the button's time follows.
    L.AssignLocateToButton(2, 12);
    EXPECT_EQ(L.LocatePoint(1)->ncButton, 0);
    EXPECT_EQ(L.LocatePoint(2)->ncButton, 12);
    EXPECT_EQ(TransportModule().LocateTime(12), 300);
    // Index 7 is past the three points and 9 is below the locate buttons, so both calls must leave
    // the list as it was.
    L.AssignLocateToButton(7, 13);
    L.AssignLocateToButton(0, 9);
    EXPECT_EQ(L.LocatePoint(0)->ncButton, 0);
}

// ---- Timecode and transport settings ----

class TimecodeTransportTest : public TransportTest {
protected:
    // The base set-up runs first, as the hooks below belong to its board. All four hooks write
    // into the one list Lines, so a test checks the order of the calls across them too.
    void SetUp() override {
        TransportTest::SetUp();
        RegisterTimecodeTransportCommands();
        auto note = [this](const char* What) {
            return [this, What](uint8_t a, bool b) { Lines.push_back(std::string(What) + " " + std::to_string(a) + (b ? " on" : " off")); };
        };
        Board.Links.OnLocalIOSetControlLineA = note("A");
        Board.Links.OnLocalIOSetControlLineB = note("B");
        Board.Links.OnLocalIOSetFrameRate = note("rate");
        Board.Links.OnLocalIOSetTimecodeMode = [this](uint8_t s) { Lines.push_back("source " + std::to_string(s)); };
    }
    tConsoleRec& R() { return ConsoleMapGlobals().ConsoleRec; }
    // Runs a setting through the command list as command 1300, with Item choosing the setting, so
    // the command's range checks are tested along with its effect.
    void Do(uint16_t Item, int32_t Index, int32_t Value) { CommandList().Execute(1300, Item, Index, Value, false); }
    std::vector<std::string> Lines;
};

// The board gets the nominal rate 29 with its flag on, while the arithmetic counts 30 frames. A
// day is 86400 seconds of 4 quarter frames each, 345600 times the frames per second.
TEST_F(TimecodeTransportTest, TheFrameRateGoesToTheBoardAndTheArithmetic) {
    R().FrameRateIndex = 2;
    Do(ttFrameRate, 0, 4);   // 29.97 drop frame
    EXPECT_EQ(R().FrameRateIndex, 4);
    EXPECT_EQ(Lines, std::vector<std::string>{"rate 29 on"});
    EXPECT_EQ(Session().FramesPerSecond, 30);
    EXPECT_EQ(Session().QuarterFramesPerDay, 30 * 345600);
    EXPECT_EQ(TimecodeGlobals().ReceivedFrameRateIndex, 4);
    EXPECT_TRUE(SessionFlags().SessionModified);
    Lines.clear();
    // Neither 7 nor 0 is accepted: nothing reaches the board and index 4 stays.
    Do(ttFrameRate, 0, 7);
    Do(ttFrameRate, 0, 0);
    EXPECT_TRUE(Lines.empty());
    EXPECT_EQ(R().FrameRateIndex, 4);
    Do(ttFrameRate, 0, 1);
    EXPECT_EQ(Lines, std::vector<std::string>{"rate 24 off"});
    EXPECT_EQ(Session().FramesPerSecond, 24);
}

// TimecodeSend is a mask with one bit per machine. Taking SMPTE as the source clears its output
// bit and leaves the MIDI bit alone, so the console does not send on the line it follows.
TEST_F(TimecodeTransportTest, ChoosingSMPTEAsSourceSwitchesTheSMPTEOutputOff) {
    R().FrameRateIndex = 2;
    R().TimecodeSend = 1u << tmSMPTE | 1u << tmMIDI;
    Do(ttTimecodeSource, 0, tcs_SMPTE);
    EXPECT_EQ(R().TimecodeSource, tcs_SMPTE);
    EXPECT_EQ(R().TimecodeSend, 1u << tmMIDI);
    EXPECT_EQ(Lines, (std::vector<std::string>{"source 2", "rate 25 off", "A 2 off", "A 3 on", "B 3 off", "B 4 off"}));
    // 9-pin eavesdrop takes the 9-pin machine control off.
    R().TransportSend = 1u << tm9pin | 1;
    Do(ttTimecodeSource, 0, tcs_9pinEavesdrop);
    // The 9-pin bit alone is cleared; bit 0 was set beforehand to show that the others stay.
    EXPECT_EQ(R().TransportSend, 1);
    Lines.clear();
    Do(ttTimecodeSource, 0, 6);
    EXPECT_TRUE(Lines.empty());
}

TEST_F(TimecodeTransportTest, AnOfflineSourceMachineLeavesTheBoardOnItsInternalMaster) {
    // With rate index 0 no "rate" line is recorded, which the position Lines[3] below relies on.
    R().FrameRateIndex = 0;
    R().TimecodeSource = tcs_MIDI;
    R().TransportSend = 1u << tmMIDI;
    // The chosen source stays MIDI in the settings, but with its machine offline the board is
    // given source 1 in place of 3.
    Do(ttMachineOffline, tmMIDI, 1);
    EXPECT_EQ(Lines, (std::vector<std::string>{"source 1", "A 2 off", "A 3 off", "B 3 off", "B 4 off"}));
    Lines.clear();
    // A value of -1 switches to the opposite state, so the machine comes back and source 3
    // returns.
    Do(ttMachineOffline, tmMIDI, -1);
    EXPECT_EQ(TimecodeGlobals().OffLineMachines, 0);
    EXPECT_EQ(Lines.front(), "source 3");
    EXPECT_EQ(Lines[3], "B 3 on");
    Lines.clear();
    Do(ttMachineOffline, 9, 1);   // bits above 7 are ignored
    EXPECT_TRUE(Lines.empty());
    SessionFlags().SessionModified = false;
    for (const int32_t v : {2, -2}) Do(ttMachineOffline, tmMIDI, v);   // a switch takes -1, 0 or 1 only
    EXPECT_TRUE(Lines.empty());
    EXPECT_EQ(TimecodeGlobals().OffLineMachines, 0);
    EXPECT_FALSE(SessionFlags().SessionModified);
}

// The links select which machines the common switch moves; the two set here make up the mask 0x0C.
// With just one of them offline the first switch takes both offline, and the second brings both
// back.
TEST_F(TimecodeTransportTest, AllTakesEveryLinkedMachineOfflineAndBack) {
    Do(ttMachineOfflineLinks, tmSMPTE, 1);
    Do(ttMachineOfflineLinks, tmMIDI, 1);
    EXPECT_EQ(R().OffLineFilters, 0x0C);
    Do(ttMachineOffline, tmMIDI, 1);
    // Cleared after the link changes, so the last check concerns the common switch alone: it must
    // not mark the session as changed.
    SessionFlags().SessionModified = false;
    Do(ttAllMachinesOffline, 0, -1);
    EXPECT_EQ(TimecodeGlobals().OffLineMachines, 0x0C);
    Do(ttAllMachinesOffline, 0, -1);
    EXPECT_EQ(TimecodeGlobals().OffLineMachines, 0);
    EXPECT_FALSE(SessionFlags().SessionModified);
}

// The expected list pins the order: control lines, then source, then rate. The rate is recorded
// twice, and both entries are part of the expectation.
TEST_F(TimecodeTransportTest, SessionStartAndCloseApplyTheSettings) {
    R().FrameRateIndex = 6;
    R().TimecodeSource = tcs_Master;
    R().TransportSend = 1u << tm9pin;
    ApplyTimecodeSettings();
    EXPECT_EQ(Lines, (std::vector<std::string>{"A 2 off", "A 3 off", "B 3 off", "B 4 on", "source 1", "rate 30 on",
                                               "rate 30 on"}));
    Lines.clear();
    TimecodeOptionsOff();
    // Closing turns the two B lines off and sends neither source nor rate.
    EXPECT_EQ(Lines, (std::vector<std::string>{"B 3 off", "B 4 off"}));
}

} // namespace zx::cuetest

}  // namespace

}  // namespace zx::test_TransportTest
