// The automation rows: their order and kinds, the mode and lamp tables, the Safe button,
// mode indications from the automation input, channel copy, shifting and undo.
#include "foundation/CommandManager.h"
#include "foundation/Upward.h"
#include "snapshots/AutoChannels.h"
#include "snapshots/AutomationPlay.h"
#include "snapshots/MixEditor.h"
#include "snapshots/MixPasses.h"
#include "tests/TestConsole.h"
#include "tests/snapshots/AutomationTestSupport.h"
#include "tests/upward/LinkCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_AutoChannelsTest {

namespace {

namespace autotest {
using namespace ::zx::autotest;

class AutoRows : public AutomationFixture {
protected:
    void SetUp() override {
        AutomationFixture::SetUp();
        for (tGroup* g : *Console())
            if (g->ID == 1)
                for (tChannel* ch : *g) ch->DataRec.AutomationView = 2;
        RebuildAutoChannels();
    }
};

TEST(AutoModeTables, RecAndPlayStepThroughTheModes) {
    const uint8_t rec[] = {4, 3, 5, 1, 4, 5}, play[] = {2, 1, 2, 2, 6, 3};
    const std::array<uint8_t, 2> lamps[] = {{0, 0}, {0, 1}, {3, 1}, {1, 0}, {1, 1}, {1, 3}};
    for (uint8_t m = 1; m <= 6; ++m) {
        EXPECT_EQ(NextAutoMode(btRec, m), rec[m - 1]) << int(m);
        EXPECT_EQ(NextAutoMode(btPlay, m), play[m - 1]) << int(m);
        EXPECT_EQ(AutoModeLamps(m), lamps[m - 1]) << int(m);
    }
    EXPECT_EQ(NextAutoMode(btRec, 0), 0);
}

TEST(AutoModeTables, TheSafeButtonShowsTheSummary) {
    const struct {
        uint8_t Flags;
        uint8_t ScopeOnly, Other;
    } cases[] = {{0, 0, 0}, {1, 0, 0}, {2, 2, 2}, {3, 1, 1}, {4, 3, 5}, {5, 3, 4}, {6, 5, 5}, {7, 4, 4}};
    for (const auto& c : cases) {
        EXPECT_EQ(SafeButtonValue(c.Flags, true), c.ScopeOnly) << int(c.Flags);
        EXPECT_EQ(SafeButtonValue(c.Flags, false), c.Other) << int(c.Flags);
    }
}

TEST_F(AutoRows, TheSnapshotLaneComesFirstThenEachGroupsHeadingBeforeItsRows) {
    tAutoChannels& rows = AutoChannels();
    ASSERT_GE(rows.Count(), 3);
    EXPECT_EQ(rows.AutoChannel(0)->AutoViewType, avSnapshots);
    EXPECT_EQ(rows.AutoChannel(0)->Name, "Snapshots");
    EXPECT_EQ(rows.AutoChannel(0)->Controls[0], L().SnapshotAutomationControl());
    EXPECT_EQ(rows.AutoChannel(1)->AutoViewType, avHeading);
    EXPECT_EQ(rows.AutoChannel(1)->ID.ChannelType, 1);
    tController& f = InputController(0);
    const tAutoChannelRec* fader = rows.AutoChannel(f.AutoChannel);
    ASSERT_NE(fader, nullptr);
    EXPECT_EQ(fader->AutoViewType, avFader);
    EXPECT_EQ(f.AutoChannel, 2);
    EXPECT_EQ(fader->Controls[1], &InputController(0, 34));
    EXPECT_EQ(f.GetChannel()->AutoChannel, 2);
    EXPECT_EQ(tAutoChannels::ControllerIndex(*fader, &InputController(0, 34)), 2);
    // In key order throughout.
    for (int32_t i = 1; i < rows.Count(); ++i)
        EXPECT_LT(CompareAutoChannelKeys(rows.AutoChannel(i - 1)->ID, rows.AutoChannel(i)->ID), 0) << i;
    // A row with an existing key is not added twice.
    const int32_t before = rows.Count();
    EXPECT_EQ(rows.AddItem(fader->ID, nullptr, 0, false, 0, 0, nullptr, nullptr, "again", avMember), f.AutoChannel);
    EXPECT_EQ(rows.Count(), before);
}

// A mix load clears the store, which makes a new snapshot lane control: the lane's row and
// playback go on with the new one, in the snapshot list's mode and safe state.
TEST_F(AutoRows, AfterTheEventsAreClearedTheLaneRowFollowsTheNewLaneControl) {
    SnapshotList().CurrentAutoMode = amPlay;
    SnapshotList().AutoSafe = true;
    L().ClearEvents();
    tRTControl* lane = L().SnapshotAutomationControl();
    EXPECT_EQ(lane->AutoMode, amPlay);
    EXPECT_TRUE(lane->AutoSafe());
    tAutoChannels& rows = AutoChannels();
    EXPECT_EQ(rows.AutoChannel(0)->Controls[0], lane);
    rows.IndicateMode(0, amRecord);
    EXPECT_EQ(lane->AutoMode, amRecord);
    RebuildAutoChannels();
    EXPECT_EQ(AutoChannels().AutoChannel(0)->Controls[0], lane);
    EXPECT_EQ(lane->AutoChannel, 0);
}

// A multi-channel aux shown with its members: each member's fader row follows the aux's,
// numbered by its leg; a member not marked for the view has none.
TEST_F(AutoRows, AMultiChannelAuxsMembersFollowItsRow) {
    // The busses (the members) get a fader module too.
    Factory.Types[ctBusses] = std::string("\x0b\x0c", 2);
    L().ClearEvents();
    std::unique_ptr<tConsole> previous = std::exchange(
        Session().Console, ::testsupport::NewConsole(::testsupport::ConsoleRecOf({.Inputs = {1}, .Auxes = {0, 0, 1}})));
    // The old rows let go of the old console's controllers while it is still there.
    RebuildAutoChannels();
    previous.reset();
    tChannel* aux = nullptr;
    for (tGroup* g : *Console())
        if (g->ID == ctAuxOutputs && g->Count() > 0) aux = g->Items(0);
    ASSERT_NE(aux, nullptr);
    ASSERT_EQ(aux->DataRec.StereoMode, 3);
    const std::vector<tChannel*> members = MemberChannels(*aux);
    ASSERT_EQ(members.size(), 2u);
    aux->DataRec.AutomationView = 0x82;
    members[1]->DataRec.AutomationView = 0x80;
    RebuildAutoChannels();
    tAutoChannels& rows = AutoChannels();
    tModule* auxFader = aux->FindFirstModule(mtFader);
    tModule* memberFader = members[1]->FindFirstModule(mtFader);
    ASSERT_TRUE(auxFader && memberFader);
    const int32_t row = auxFader->FindController(0, 33)->AutoChannel;
    const tAutoChannelRec* main = rows.AutoChannel(row);
    const tAutoChannelRec* member = rows.AutoChannel(row + 1);
    ASSERT_TRUE(main && member);
    EXPECT_EQ(main->AutoViewType, avMember);
    EXPECT_EQ(main->ID.Module, 1);
    EXPECT_EQ(member->AutoViewType, avMember);
    EXPECT_EQ(member->Indent, 1);
    EXPECT_EQ(member->ID.Module, 3);   // the third leg
    EXPECT_EQ(member->Controls[0], memberFader->FindController(0, 33));
    EXPECT_EQ(memberFader->FindController(0, 33)->AutoChannel, row + 1);
    EXPECT_EQ(members[0]->FindFirstModule(mtFader)->FindController(0, 33)->AutoChannel, -1);
}

TEST_F(AutoRows, ASafeControllersModeComesBackUnchangedAndIsShown) {
    tController& f = InputController(0);
    f.AutoMode = amPlay;
    f.SwitchAutoSafe(true);
    SwitchControllerMode(&f, btRec);
    while (ProcessAutomationInput()) {
    }
    ProcessInputQueue();
    EXPECT_EQ(f.AutoMode, amPlay);
    const tAutoChannelRec* r = AutoChannels().AutoChannel(f.AutoChannel);
    EXPECT_EQ(r->RecLamp, 0);
    EXPECT_EQ(r->PlayLamp, 1);
}

TEST_F(AutoRows, IndicatingFlashesRecWhenArmedAndNullingWins) {
    tAutoChannels& rows = AutoChannels();
    const int32_t row = InputController(0).AutoChannel;
    rows.IndicateMode(row, amReady);
    EXPECT_EQ(rows.AutoChannel(row)->Flash, 1);
    rows.Flash(false);
    EXPECT_EQ(rows.AutoChannel(row)->RecLamp, 0);
    rows.Flash(true);
    EXPECT_EQ(rows.AutoChannel(row)->RecLamp, 3);
    InputController(0, 34).AutoMode = amNulling;
    rows.IndicateMode(row, amPlay);
    EXPECT_EQ(rows.AutoChannel(row)->Flash, 2);
    EXPECT_EQ(rows.AutoChannel(row)->RecLamp, 1);
    // The snapshot lane takes the mode itself.
    rows.IndicateMode(0, amRecord);
    EXPECT_EQ(L().SnapshotAutomationControl()->AutoMode, amRecord);
}

TEST_F(AutoRows, SettingAControllerSafeRefreshesItsRowsSummary) {
    tController& f = InputController(0);
    f.AutoMode = amPlay;
    // Input faders are in the initial safe scope.
    SetControllerSafe(&f, true, true, false);
    EXPECT_TRUE(f.AutoSafe());
    // The fader row covers the whole channel: its mute is not safe yet.
    EXPECT_EQ(AutoChannels().AutoChannel(f.AutoChannel)->SafeValue, 1);
    tController& mute = InputController(0, 34);
    mute.AutoMode = amOff;
    SetControllerSafe(&mute, true, true, false);
    EXPECT_EQ(AutoChannels().AutoChannel(f.AutoChannel)->SafeValue, 2);
    // Only controllers in Off or Play.
    tController& g = InputController(1);
    g.AutoMode = amRecord;
    SetControllerSafe(&g, true, false, false);
    EXPECT_FALSE(g.AutoSafe());
}

// The Safe buttons of a fader row, a heading, the snapshot lane and a row of two controllers,
// and the summaries of the heading and the console that follow them.
TEST_F(AutoRows, ASafeButtonTogglesWhatItsRowStandsForAndTheSummariesFollow) {
    tAutoChannels& rows = AutoChannels();
    tController &fader = InputController(0), &mute = InputController(0, 34), &other = InputController(1);
    const int32_t row = fader.AutoChannel;
    tGroup* inputs = fader.GetChannel() ? dynamic_cast<tGroup*>(fader.GetChannel()->Parent) : nullptr;
    ASSERT_NE(inputs, nullptr);
    tAutoChannelRec* heading = rows.AutoChannel(inputs->AutoChannel);
    ASSERT_NE(heading, nullptr);

    rows.SafeButtonTouch(row);
    EXPECT_TRUE(fader.AutoSafe());
    EXPECT_TRUE(mute.AutoSafe());
    EXPECT_FALSE(other.AutoSafe());
    EXPECT_EQ(rows.AutoChannel(row)->SafeValue, 2);   // all safe
    EXPECT_EQ(heading->SafeValue, 1);                  // partly
    EXPECT_EQ(rows.ConsoleSafeValue, 1);
    // Shown all safe: pressed again, nothing of the row is safe.
    rows.SafeButtonTouch(row);
    EXPECT_FALSE(fader.AutoSafe());
    EXPECT_EQ(rows.AutoChannel(row)->SafeValue, 0);
    EXPECT_EQ(heading->SafeValue, 0);

    // The heading makes every input safe, except a controller recording.
    other.AutoMode = amWrite;
    rows.SafeButtonTouch(inputs->AutoChannel);
    EXPECT_TRUE(fader.AutoSafe());
    EXPECT_TRUE(InputController(3, 34).AutoSafe());
    EXPECT_FALSE(other.AutoSafe());
    EXPECT_EQ(heading->SafeValue, 1);
    other.AutoMode = amOff;
    rows.SafeButtonTouch(inputs->AutoChannel);
    EXPECT_TRUE(other.AutoSafe());
    EXPECT_EQ(heading->SafeValue, 2);
    EXPECT_EQ(rows.ConsoleSafeValue, 2);
    // A group outside the safe scope is left alone.
    for (const tAutoChannelRec* r : rows)
        if (r->AutoViewType == avHeading && r->Group && r->Group->ID == ctAuxOutputs) {
            rows.SafeButtonTouch(r->Group->AutoChannel);
            EXPECT_EQ(r->SafeValue, 0);
        }

    // The snapshot lane in Off or Play: its safety and the snapshot list's toggle together.
    tRTControl* lane = L().SnapshotAutomationControl();
    lane->AutoMode = amPlay;
    rows.SafeButtonTouch(0);
    EXPECT_TRUE(lane->AutoSafe());
    EXPECT_TRUE(SnapshotList().AutoSafe);
    EXPECT_EQ(rows.AutoChannel(0)->SafeValue, 2);
    lane->AutoMode = amWrite;
    rows.SafeButtonTouch(0);
    EXPECT_TRUE(SnapshotList().AutoSafe);

    // A row of two controllers: both safe become both not safe, anything else both safe.
    tController &a = InputController(2), &b = InputController(2, 34);
    const int32_t pair = rows.AddItem(MakeControlID(1, a.ID.Channel, 0, 12, 40), a.Parent, 1, false, 0, 0, &b, &a,
                                      "pair", avPanner);
    rows.Index_Controllers();
    a.SwitchAutoSafe(true);
    b.SwitchAutoSafe(false);
    rows.SafeButtonTouch(pair);
    EXPECT_TRUE(a.AutoSafe() && b.AutoSafe());
    rows.SafeButtonTouch(pair);
    EXPECT_FALSE(a.AutoSafe() || b.AutoSafe());
}

TEST_F(AutoRows, CopyingAChannelsAutomationReplacesTheDestinations) {
    tController &src = InputController(0), &srcMute = InputController(0, 34), &dst = InputController(2);
    L().CreateEvent(0, &src, 1.0f, 0, false);
    L().CreateEvent(100, &src, 2.0f, 0, false);
    L().CreateEvent(50, &srcMute, 1.0f, 0, false);
    L().CreateEvent(0, &dst, 9.0f, 0, false);
    L().CreateEvent(70, &dst, 8.0f, 0, false);
    CopyChannelAutomation(src.ID.IDhi(), false, dst.ID.IDhi());
    std::vector<std::string> seen;
    L().ForEachControllerEvent(0, INT32_MAX, [&](int32_t T, tRTControl*, float V) {
        seen.push_back(std::to_string(T) + ":" + Num(V));
    }, &dst);
    EXPECT_EQ(seen, (std::vector<std::string>{"0:1", "100:2"}));
    EXPECT_EQ(L().GetEventCount(&InputController(2, 34)), 2);
    EXPECT_EQ(L().GetEventCount(&src), 2);
}

TEST_F(AutoRows, ShiftingMovesEventsInOrderAndDropsThoseBeforeTheStart) {
    tController &a = InputController(0), &b = InputController(1);
    L().CreateEvent(0, &a, 1.0f, 0, false);
    L().CreateEvent(100, &a, 2.0f, 0, false);
    L().CreateEvent(300, &a, 3.0f, 0, false);
    L().CreateEvent(200, &b, 4.0f, 0, false);
    ShiftEvents(100, 150, 1, a.ID.IDhi());
    EXPECT_EQ(Chain(), (std::vector<std::string>{"0:4", "0:1", "200:4", "250:2", "450:3"}));
    ShiftEvents(0, -250, 1, a.ID.IDhi());
    EXPECT_EQ(Chain(), (std::vector<std::string>{"0:4", "200:3", "200:4"}));
}

TEST_F(AutoRows, UndoRestoresAnEditsShiftsAndEvents) {
    tController& a = InputController(0);
    L().CreateEvent(0, &a, 1.0f, 0, false);
    L().CreateEvent(100, &a, 2.0f, 0, false);
    // An edit that moved everything from 50 on by 100 and inserted an event at 20.
    ShiftEvents(50, 100, 1, a.ID.IDhi());
    L().CreateEvent(20, &a, 5.0f, 0, false);
    tAutomationUndo& u = AutomationUndo();
    u.Inserted.push_back({20, &a, a.ID, 1, a.AutoChannel, 5.0f});
    u.FirstShift = {50, 100, 1, a.ID.IDhi()};
    EXPECT_TRUE(u.Pending());
    UndoAutomationEdit();
    EXPECT_EQ(Chain(), (std::vector<std::string>{"0:1", "100:2"}));
    EXPECT_FALSE(AutomationUndo().Pending());
}

// Records the mix files asked for.
class tMixFilesDouble : public tMixFileCalls {
public:
    std::vector<std::string> Calls;
    int32_t SaveMixFile(const std::string& FileName) override {
        Calls.push_back("save " + FileName);
        return 0;
    }
    int32_t LoadMixPassFile(uint16_t Number, const std::string& Caption) override {
        Calls.push_back("load " + std::to_string(Number) + " " + Caption);
        return 0;
    }
};

TEST_F(AutoRows, TheUndoCommandStoresAndReloadsTheUndoMix) {
    tMixFilesDouble files;
    tUpwardOverride<tMixFileCalls> use(&files);
    Session().SessionFileName = "/Shows/Gala.ses";
    MixEditor().UndoMixPresent = true;
    AutomationUndoCommand(1, false);
    EXPECT_FALSE(MixEditor().UndoMixPresent);
    EXPECT_TRUE(AutomationUndo().WholeMix);
    AutomationUndoCommand(0, false);
    EXPECT_EQ(files.Calls, (std::vector<std::string>{"save /Shows/Gala.000", "load 0 Loading Mix"}));
    EXPECT_FALSE(AutomationUndo().WholeMix);
}

// The channel copy panel reaches both operations by their command numbers; given locally
// they are passed on to the networked consoles with the same arguments.
TEST_F(AutoRows, TheCopyAndUndoCommandsRunByTheirNumbers) {
    RegisterAutomationCommands();
    tMixFilesDouble files;
    tUpwardOverride<tMixFileCalls> use(&files);
    testsupport::tLinkCallsDouble links;
    std::vector<std::string> passedOn;
    links.RecordPassedOn(passedOn);
    Session().SessionFileName = "/Shows/Gala.ses";
    tController &src = InputController(0), &dst = InputController(3);
    L().CreateEvent(0, &src, 1.0f, 0, false);
    L().CreateEvent(100, &src, 2.0f, 0, false);

    CommandList().Execute(AutomationCommandSection, AutomationUndoItem, 0, 1, true);
    CommandList().Execute(AutomationCommandSection, CopyChannelAutomationItem, dst.ID.IDhi(), src.ID.IDhi(), true);
    EXPECT_EQ(L().GetEventCount(&dst), 2);
    EXPECT_EQ(L().GetEventCount(&src), 2);
    // From the network: done here, not passed on again.
    CommandList().Execute(AutomationCommandSection, CopyChannelAutomationItem, InputController(2).ID.IDhi(),
                          src.ID.IDhi(), false);
    EXPECT_EQ(L().GetEventCount(&InputController(2)), 2);
    // A channel word out of range does nothing.
    CommandList().Execute(AutomationCommandSection, CopyChannelAutomationItem, 0x10000, src.ID.IDhi(), true);
    CommandList().Execute(AutomationCommandSection, AutomationUndoItem, 0, 0, true);
    EXPECT_EQ(files.Calls, (std::vector<std::string>{"save /Shows/Gala.000", "load 0 Loading Mix"}));
    const std::string copy = "1100/902 " + std::to_string(dst.ID.IDhi()) + " " + std::to_string(src.ID.IDhi());
    EXPECT_EQ(passedOn, (std::vector<std::string>{"1100/219 0 1", copy, "1100/219 0 0"}));
}

// Each row starts in its mode and safe state; a heading's fold button hides and shows its
// group's channels.
TEST_F(AutoRows, RowsStartInTheirModeAndHeadingsFoldTheirChannels) {
    tAutoChannels& rows = AutoChannels();
    tController& f = InputController(0);
    tChannel* ch = f.GetChannel();
    auto* inputs = dynamic_cast<tGroup*>(ch->Parent);
    ASSERT_NE(inputs, nullptr);
    ch->NominalAutoMode = amWrite;
    inputs->NominalAutoMode = amPlay;
    SnapshotList().CurrentAutoMode = amPlay;
    RebuildAutoChannels();
    tAutoChannels& r = AutoChannels();
    EXPECT_EQ(r.RowMode(f.AutoChannel), amWrite);
    EXPECT_EQ(r.RowMode(inputs->AutoChannel), amPlay);
    EXPECT_EQ(r.RowMode(0), amPlay);
    EXPECT_EQ(r.RowMode(-1), amOff);
    // The lane's Safe button from its control.
    L().SnapshotAutomationControl()->SwitchAutoSafe(true);
    r.RefreshRowSafe(0);
    EXPECT_EQ(r.AutoChannel(0)->SafeValue, 2);
    (void)rows;

    const tAutoChannelRec& heading = *r.AutoChannel(inputs->AutoChannel);
    ASSERT_TRUE(AutoRowHasFold(heading));
    EXPECT_FALSE(AutoRowFolded(heading));
    EXPECT_FALSE(AutoRowHasFold(*r.AutoChannel(0)));
    const int32_t before = r.Count();
    FoldAutoRow(inputs->AutoChannel);
    EXPECT_EQ(ch->AutoChannel, -1);
    EXPECT_EQ(ch->DataRec.AutomationView & 2, 0);
    EXPECT_EQ(AutoChannels().Count(), before - inputs->Count());
    EXPECT_TRUE(AutoRowFolded(*AutoChannels().AutoChannel(inputs->AutoChannel)));
    FoldAutoRow(inputs->AutoChannel);
    EXPECT_EQ(AutoChannels().Count(), before);
    EXPECT_NE(ch->AutoChannel, -1);
}

} // namespace zx::autotest

}  // namespace

}  // namespace zx::test_AutoChannelsTest
