// The calls the console tree and the modules make into the snapshot store and the console
// lock, answered as the program is wired.
#include <gtest/gtest.h>

#include <bit>
#include <bitset>
#include <functional>
#include <string>

#include "app/WireProgram.h"
#include "channel_forms/forms/Channel.h"
#include "external/TransformData.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleLockCalls.h"
#include "foundation/Controller.h"
#include "foundation/EngineServices.h"
#include "foundation/Group.h"
#include "foundation/SnapshotCalls.h"
#include "io/MatrixInputs.h"
#include "io/forms/MatrixInputsForm.h"
#include "modules/CRModule.h"
#include "modules/FaderModule.h"
#include "modules/SnapshotRecallCalls.h"
#include "platform/MainThread.h"
#include "snapshots/PresetCommands.h"
#include "snapshots/Presets.h"
#include "snapshots/Setlists.h"
#include "snapshots/SnapshotCommands.h"
#include "snapshots/SnapshotData.h"
#include "ui/TouchServices.h"
#include "tests/LogCaptureSupport.h"
#include "tests/TestHex.h"
#include "tests/session/MainUnitTestSupport.h"
#include "tests/snapshots/SharedSnapshotsTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_WiredStoreCallsTest {

namespace {

class WiredStoreCalls : public mainunittest::MainFormFixture {
protected:
    void LoadASession() {
        TMainForm& form = MakeForm();
        form.LoadSession(WriteSession("store.ses", 14));
        ASSERT_NE(Console(), nullptr) << (Messages.empty() ? "" : Messages.back());
    }
    static tController& Fader(uint16_t ChannelID) {
        tChannel* ch = Console()->FindChannelID(ChannelID);
        EXPECT_NE(ch, nullptr);
        auto* fader = dynamic_cast<tFaderModule*>(ch->FaderModule);
        EXPECT_TRUE(fader && fader->FaderControl);
        return *fader->FaderControl;
    }
    // A fader level other than From (in dB).
    static float OtherLevel(float From) { return From == -10.0f ? -20.0f : -10.0f; }
    static void Press(tController* Control, float Value) {
        ASSERT_NE(Control, nullptr);
        Control->DirectInput(0, Value);
        ProcessInputQueue();
    }
};

TEST_F(WiredStoreCalls, TheSnapshotStoreAnswersTheConsoleTree) {
    LoadASession();
    ::testsupport::tLogCapture log;
    struct tCase {
        const char* Name;
        std::function<void()> Check;
    };
    const tCase cases[] = {
        {"Snapshots.SnapshotGroupOptions",
         [] {
             SnapshotList().GroupOptions = 2;
             EXPECT_EQ(SnapshotCalls().SnapshotGroupOptions(), 2u);
         }},
        {"Snapshots.ModuleMaintainsRelativeChanges",
         [] {
             tSnapshotGroupsList& groups = *SnapshotList().Groups;
             groups.AddGroup("A", 0);
             const int32_t g = groups.Count();
             groups.SetGroupRelativeChanges(g, 2, 1u << mtFader);
             EXPECT_TRUE(SnapshotCalls().ModuleMaintainsRelativeChanges(g, 2, mtFader));
             EXPECT_FALSE(SnapshotCalls().ModuleMaintainsRelativeChanges(g, 1, mtFader));
             EXPECT_FALSE(SnapshotCalls().ModuleMaintainsRelativeChanges(g, 2, mtInput));
         }},
        {"Snapshots.RemoveOutputReferences",
         [] {
             // An input's stored route to channel 0x0103 goes; one to 0x0104 stays.
             snaptest::TakeSharedSnapshots(SnapshotList(), 1, 1);
             tModuleSnapshot& input = *SnapshotList().Items(SnapshotList().Count() - 1)->Items(0)->Items(0);
             input.Data.clear();
             input.AddController(0, mtInput, std::bit_cast<float>(0x01030105u), 1, 0);
             input.AddController(1, mtInput, std::bit_cast<float>(0x01040105u), 1, 0);
             SnapshotCalls().RemoveOutputReferences(0x0103 << 16);
             EXPECT_EQ(input.Data[0].ValueBits(), 0u);
             EXPECT_EQ(input.Data[1].ValueBits(), 0x01040105u);
         }},
        {"Snapshots.CurrentSnapshotIndex",
         [] {
             SnapshotList().CurrentSnapshotIndex = 3;
             EXPECT_EQ(SnapshotRecallCalls().CurrentSnapshotIndex(), 3);
             EXPECT_EQ(SnapshotRecallCalls().SetlistCurrentSnapshotIndex(), -1);   // no setlist selected
             SnapshotRecallCalls().RestoreCurrentSnapshotIndex(1, -1);
             EXPECT_EQ(SnapshotList().CurrentSnapshotIndex, 1);
         }},
        {"Snapshots.DefaultPreset",
         [] {
             tChannel& input = *Console()->FindChannelID(0x0100);
             tController& fader = Fader(0x0100);
             std::bitset<256> scope;
             scope.set(mtFader);
             SnapshotRecallCalls().DefaultPreset(input, scope);
             ProcessInputQueue();
             const float byDefault = fader.OutputValue;
             Press(&fader, OtherLevel(byDefault));
             ASSERT_NE(fader.OutputValue, byDefault);
             // Out of scope the fader keeps its level; in scope it goes back to its default.
             SnapshotRecallCalls().DefaultPreset(input, std::bitset<256>{});
             ProcessInputQueue();
             EXPECT_NE(fader.OutputValue, byDefault);
             SnapshotRecallCalls().DefaultPreset(input, scope);
             ProcessInputQueue();
             EXPECT_EQ(fader.OutputValue, byDefault);
         }},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Check();
        EXPECT_EQ(log.UnregisteredNotes(c.Name), 0u);
    }
}

// The control room's engine-offline switch keeps a snapshot of the console; "return to audio"
// gives every value back and the current snapshot with it.
TEST_F(WiredStoreCalls, ReturnToAudioRecallsTheConsoleAsItWasWhenTheEngineWentOffline) {
    LoadASession();
    auto* cr = dynamic_cast<tCRModule*>(Console()->FindChannelID(0x0800)->FindModule(mtCR, 0));
    ASSERT_NE(cr, nullptr);
    tController& fader = Fader(0x0100);
    const float before = fader.OutputValue;
    SnapshotList().CurrentSnapshotIndex = -1;
    Press(cr->EngineOfflineControl, 1);
    ASSERT_TRUE(EngineState().EngineMessagesHeld);
    Press(&fader, OtherLevel(before));
    ASSERT_NE(fader.OutputValue, before);
    SnapshotList().CurrentSnapshotIndex = 0;
    Press(cr->ReturnToAudioControl, 1);
    EXPECT_EQ(fader.OutputValue, before);
    EXPECT_EQ(SnapshotList().CurrentSnapshotIndex, -1);
    EXPECT_FALSE(EngineState().EngineMessagesHeld);
}

// A snapshot fired or a preset recalled while the engine is offline stays on the console: the
// "return to audio" key only lights, and pressing it is still what goes back.
TEST_F(WiredStoreCalls, ARecallWhileOfflineStaysAndOnlyLightsTheReturnToAudio) {
    LoadASession();
    auto* cr = dynamic_cast<tCRModule*>(Console()->FindChannelID(0x0800)->FindModule(mtCR, 0));
    ASSERT_NE(cr, nullptr);
    tController& fader = Fader(0x0100);
    const float stored = fader.OutputValue;
    TSnapshotDetail fromConsole;
    SnapshotList().CreateSnapshot(0, fromConsole);
    // Without the session's factory presets the only preset is the test's own.
    ReplacePresetsList(nullptr);
    CommandList().ExecuteText(PresetCommandSection, pcNewPreset, 0x0100, "Stored", false);
    ASSERT_EQ(PresetsList().Count(), 1);
    // A preset leaves the fader level alone; the snapshot brings it back.
    const struct {
        std::function<void()> Recall;
        bool RecallsFader;
    } recalls[] = {
        {[] { CommandList().Execute(SnapshotCommandSection, RecallSnapshotItem, 0, 0, true); }, true},
        {[] { CommandList().Execute(PresetCommandSection, pcRecallPreset, 0, 0x0100, true); }, false},
    };
    for (size_t i = 0; i < std::size(recalls); ++i) {
        SCOPED_TRACE(i);
        Press(&fader, OtherLevel(stored));
        const float offline = fader.OutputValue;
        Press(cr->EngineOfflineControl, 1);
        ASSERT_TRUE(EngineState().EngineMessagesHeld);
        ASSERT_EQ(cr->ReturnToAudioControl->OutputValue, 0.0f);
        recalls[i].Recall();
        ProcessInputQueue();
        if (recalls[i].RecallsFader) { EXPECT_EQ(fader.OutputValue, stored); }
        EXPECT_EQ(cr->ReturnToAudioControl->OutputValue, 1.0f);
        EXPECT_TRUE(EngineState().EngineMessagesHeld);
        // Pressing the lit key brings back the console from before going offline.
        Press(cr->ReturnToAudioControl, 0);
        EXPECT_EQ(fader.OutputValue, offline);
        EXPECT_FALSE(EngineState().EngineMessagesHeld);
    }
    // Online, a recall lights nothing.
    CommandList().Execute(SnapshotCommandSection, RecallSnapshotItem, 0, 0, true);
    EXPECT_EQ(cr->ReturnToAudioControl->OutputValue, 0.0f);
}

// The matrix inputs screen reads its channels again after a snapshot is fired or undone: the
// recalled name shows, and the name from before the recall once it is undone.
TEST_F(WiredStoreCalls, FiringAndUndoRefreshTheMatrixInputsScreen) {
    LoadASession();
    TSnapshotDetail fromConsole;
    SnapshotList().CreateSnapshot(0, fromConsole);
    CommandList().Execute(MatrixInputsCommandSection, MatrixInputsPanelSubID, 0, 1, true);
    TMatrixInputsForm* f = MatrixInputsForm();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(MatrixInputsGlobals().InputScroll, 0);
    tGroup* inputs = Console()->FindGroup(ctMatrixInputs);
    ASSERT_TRUE(inputs && inputs->Count() > 0);
    const std::string before = inputs->Items(0)->DataRec.Title.str();
    tConsoleSnapshot& stored = *SnapshotList().Items(0);
    const int i = stored.FindChannelIndex(inputs->Items(0)->DataRec.ID);
    ASSERT_GE(i, 0);
    stored.Items(i)->ChannelTitle = "Fired";
    ASSERT_EQ(f->Channels[0]->ChannelLabel->Caption(), before);
    CommandList().Execute(SnapshotCommandSection, RecallSnapshotItem, 0, 0, true);
    ASSERT_EQ(inputs->Items(0)->DataRec.Title.str(), "Fired");
    EXPECT_EQ(f->Channels[0]->ChannelLabel->Caption(), "Fired");
    CommandList().Execute(SnapshotCommandSection, 251, 0, 0, true);
    ASSERT_EQ(inputs->Items(0)->DataRec.Title.str(), before);
    EXPECT_EQ(f->Channels[0]->ChannelLabel->Caption(), before);
    CommandList().Execute(MatrixInputsCommandSection, MatrixInputsPanelSubID, 0, -1, true);
    MainThreadQueue().Drain();
}

TEST_F(WiredStoreCalls, TheConsoleLockRefusesInLiveSecurityAndResetsTheControl) {
    LoadASession();
    tController& fader = Fader(0x0100);
    Press(&fader, OtherLevel(fader.OutputValue));
    ASSERT_EQ(ControllerSettings().ConsoleLockState, LockSetup);
    EXPECT_TRUE(ConsoleLockCalls().CheckLiveSecurity(&fader, 0, 0));
    // The start state the console record may ask for is the live-security lock.
    ConsoleLockCalls().SetSecurityModeStart();
    EXPECT_EQ(ControllerSettings().ConsoleLockState, LockLiveSecurity);
    EXPECT_FALSE(ConsoleLockCalls().CheckLiveSecurity(&fader, 0, 0));
    EXPECT_EQ(fader.OutputValue, 0.0f);
    EXPECT_TRUE(ConsoleLockCalls().CheckLiveSecurity(nullptr, 255, 0));
}

// Entry i of the cue engine's list belongs to snapshot i: a snapshot made or deleted here keeps
// the cues of the other snapshots at their positions.
TEST_F(WiredStoreCalls, TheCueEnginesListStaysInStepWithTheSnapshots) {
    LoadASession();
    tSnapshotList& l = SnapshotList();
    while (l.Count() < 3) {
        TSnapshotDetail fromConsole;
        l.CreateSnapshot(l.Count(), fromConsole);
    }
    tFourierSnapshotList& cues = *TransformData().SnapshotCues;
    cues.ClearList();
    const auto uuid = [](uint64_t n) { return TUuid{n, n}; };
    for (int32_t i = 0; i < l.Count(); ++i) cues.InsertSnapshot(i, uuid(static_cast<uint64_t>(i + 1)));
    SnapshotSettings().TransformEngineSnapshotControl = true;

    // A new snapshot at position 1 brings its cue (bytes hi then lo, little-endian).
    const std::vector<uint8_t> record = Hex("ff ff ff ff  09 00 00 00 00 00 00 00  09 00 00 00 00 00 00 00");
    CommandList().ExecuteText(1800, 217, 1, std::string(record.begin(), record.end()), false);
    ASSERT_EQ(cues.Count(), l.Count());
    EXPECT_EQ(cues.GetEntry(0)->cueId, uuid(1));
    EXPECT_EQ(cues.GetEntry(1)->cueId, uuid(9));
    EXPECT_EQ(cues.GetEntry(2)->cueId, uuid(2));
    // Deleted on another console: its cue goes with it.
    CommandList().Execute(1800, 206, 1, 0, false);
    ASSERT_EQ(cues.Count(), l.Count());
    EXPECT_EQ(cues.GetEntry(1)->cueId, uuid(2));
    SnapshotSettings().TransformEngineSnapshotControl = false;
    cues.ClearList();
}

} // namespace

}  // namespace zx::test_WiredStoreCallsTest
