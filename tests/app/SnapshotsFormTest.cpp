// The snapshots panel as the program is wired: shown and hidden by its command, made when a
// console session starts, and driven through touches on its rows and buttons, each of which
// runs a snapshot command.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "foundation/ViewsChanged.h"
#include "foundation/CommandManager.h"
#include "foundation/Globals_Formats.h"
#include "foundation/Globals_Models.h"
#include "foundation/SessionServices.h"
#include "platform/MainThread.h"
#include "foundation/ConsoleMap.h"
#include "snapshots/RecallScope.h"
#include "snapshots/Setlists.h"
#include "snapshots/SnapshotCommands.h"
#include "snapshots/SnapshotData.h"
#include "snapshots/SnapshotsPanel.h"
#include "snapshots/forms/RecallScopeForm.h"
#include "snapshots/forms/SnapshotSetlistAddEntryForm.h"
#include "snapshots/forms/SnapshotsForm.h"
#include "surfaces/FaderBanks.h"
#include "surfaces/SurfaceBankLCDs.h"
#include "surfaces/Surfaces.h"
#include "tests/io/PanelTestSupport.h"
#include "tests/session/MainUnitTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_SnapshotsFormTest {

namespace {

class SnapshotsFormTest : public mainunittest::MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        MakeForm().LoadSession(WriteSession("panel.ses", 14));
        ASSERT_NE(Console(), nullptr);
        tSnapshotList& l = SnapshotList();
        while (l.Count() < 4) {
            TSnapshotDetail fromConsole;
            l.CreateSnapshot(l.Count(), fromConsole);
        }
        const char* names[] = {"Intro", "Verse", "Chorus", "Outro"};
        for (int i = 0; i < 4; ++i) {
            tConsoleSnapshot& s = *l.Items(i);
            s.Number = (i + 1) * 100;
            s.Name = names[i];
            s.MiscScope = 0;
            s.SkipPrevNext = false;
            s.GroupNumber = 0;
        }
        l.CurrentSnapshotIndex = 1;
        l.SurfaceSnapshotIndex = 1;
        l.TouchToRecall = false;
    }
    void TearDown() override {
        if (TSnapshotsForm* f = SnapshotsForm()) f->Free();
        MainThreadQueue().Drain();
        MainFormFixture::TearDown();
    }
    static void Panel(int32_t Value) {
        CommandList().Execute(SnapshotCommandSection, scSnapshotsPanel, 0, Value, true);
        MainThreadQueue().Drain();
    }
    TSnapshotsForm& Open() {
        Panel(1);
        EXPECT_NE(SnapshotsForm(), nullptr);
        return *SnapshotsForm();
    }
    static void TouchRow(TSnapshotsForm& F, int32_t Row) {
        const TRect r = F.Grid->CellRect(1, Row);
        paneltest::TapAt(F, F.Grid->Left() + 1 + r.Left + 5, F.Grid->Top() + 1 + r.Top + 5);
        MainThreadQueue().Drain();
    }
    static void Tap(TSnapshotsForm& F, tPXButton32* B) {
        ASSERT_NE(B, nullptr);
        paneltest::Tap(F, *B);
        MainThreadQueue().Drain();
    }
    static std::vector<std::string> Names() {
        std::vector<std::string> out;
        for (const tConsoleSnapshot* s : SnapshotList()) out.push_back(s->Name.str());
        return out;
    }
};

TEST_F(SnapshotsFormTest, TheCommandShowsHidesAndTogglesTheOneInstance) {
    const struct {
        int32_t Value;
        bool Shown;
    } steps[] = {{1, true}, {1, true}, {0, false}, {-1, true}, {-1, false}, {2, true}};
    TSnapshotsForm* first = nullptr;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.Value);
        ViewsChanged() = false;
        Panel(s.Value);
        EXPECT_TRUE(ViewsChanged());
        ASSERT_NE(SnapshotsForm(), nullptr);
        if (!first) first = SnapshotsForm();
        EXPECT_EQ(SnapshotsForm(), first);
        EXPECT_EQ(SnapshotsForm()->Visible(), s.Shown);
        EXPECT_EQ(SnapshotList().Visible, s.Shown);
    }
    // The close button hides it through the command; the instance stays.
    Tap(*first, first->CloseButton);
    EXPECT_EQ(SnapshotsForm(), first);
    EXPECT_FALSE(first->Visible());
    EXPECT_FALSE(SnapshotList().Visible);
}

// The console session's start makes the instance and shows it as the loaded list says.
TEST_F(SnapshotsFormTest, ASessionStartMakesThePanelShownAsTheListSays) {
    ASSERT_EQ(SnapshotsForm(), nullptr);
    for (const bool visible : {false, true}) {
        SnapshotList().Visible = visible;
        SessionLoaded().Announce();
        ASSERT_NE(SnapshotsForm(), nullptr);
        EXPECT_EQ(SnapshotsForm()->Visible(), visible);
        EXPECT_EQ(SnapshotsForm()->Grid->Cells(1, 4), "Outro");
    }
}

TEST_F(SnapshotsFormTest, RowsShowTheListAndATouchSelectsOrFires) {
    SnapshotList().Items(3)->GroupNumber = 2;
    TSnapshotsForm& f = Open();
    EXPECT_EQ(f.TitleLabel1->Caption(), "Snapshots");
    const std::pair<const char*, const char*> rows[] = {
        {"1.00", "Intro"}, {"2.00", "Verse"}, {"3.00", "Chorus"}, {"+4.00", "Outro"}};
    for (int32_t r = 1; r <= 4; ++r) {
        EXPECT_EQ(f.Grid->Cells(0, r), rows[r - 1].first);
        EXPECT_EQ(f.Grid->Cells(1, r), rows[r - 1].second);
    }
    // A touch makes the row the next snapshot without firing it.
    TouchRow(f, 3);
    EXPECT_EQ(SnapshotList().SurfaceSnapshotIndex, 2);
    EXPECT_EQ(SnapshotList().CurrentSnapshotIndex, 1);
    EXPECT_EQ(f.SnapshotNameLabel->Caption(), "Chorus");
    EXPECT_EQ(f.SnapshotNumberLabel->Caption(), "3.00");
    // "Recall" fires the selected one.
    Tap(f, f.RecallSelectedButton);
    EXPECT_EQ(SnapshotList().CurrentSnapshotIndex, 2);
    EXPECT_EQ(f.ActiveRow, 3);
    // With touch to fire a touch recalls at once.
    SnapshotList().TouchToRecall = true;
    TouchRow(f, 1);
    EXPECT_EQ(SnapshotList().CurrentSnapshotIndex, 0);
    EXPECT_EQ(SnapshotList().SurfaceSnapshotIndex, 0);
}

TEST_F(SnapshotsFormTest, ButtonsRunTheirSnapshotCommands) {
    TSnapshotsForm& f = Open();
    tSnapshotList& l = SnapshotList();
    // Scrolling moves the selected snapshot within the list.
    Tap(f, f.SnapScrollDnButton);
    EXPECT_EQ(l.SurfaceSnapshotIndex, 2);
    Tap(f, f.SnapScrollUpButton);
    Tap(f, f.SnapScrollUpButton);
    Tap(f, f.SnapScrollUpButton);
    EXPECT_EQ(l.SurfaceSnapshotIndex, 0);
    // Next and previous fire from the current snapshot.
    Tap(f, f.NextButton);
    EXPECT_EQ(l.CurrentSnapshotIndex, 2);
    Tap(f, f.PrevButton);
    EXPECT_EQ(l.CurrentSnapshotIndex, 1);
    // Lock and skip mark the selected snapshot, and unmark it again.
    l.SurfaceSnapshotIndex = 2;
    Tap(f, f.LockButton);
    EXPECT_NE(l.Items(2)->MiscScope & msLocked, 0);
    EXPECT_EQ(f.LockButton->Value(), 1);
    Tap(f, f.LockButton);
    EXPECT_EQ(l.Items(2)->MiscScope & msLocked, 0);
    Tap(f, f.SkipPrevNextButton);
    EXPECT_TRUE(l.Items(2)->SkipPrevNext);
    // Insert puts a new snapshot after the selected one; "New" appends one.
    Tap(f, f.InsertButton);
    ASSERT_EQ(l.Count(), 5);
    EXPECT_EQ(l.SurfaceSnapshotIndex, 3);
    EXPECT_EQ(Names()[2], "Chorus");
    EXPECT_EQ(Names()[4], "Outro");
    EXPECT_EQ(f.Grid->Cells(1, 5), "Outro");
    Tap(f, f.DuplicateButton);
    ASSERT_EQ(l.Count(), 6);
    EXPECT_EQ(l.SurfaceSnapshotIndex, 5);
    // Auto update asks for it and takes it back.
    Tap(f, f.AutoUpdateButton);
    EXPECT_TRUE(SnapshotGlobals().SnapshotAutoUpdateRequest);
    Tap(f, f.AutoUpdateButton);
    EXPECT_FALSE(SnapshotGlobals().SnapshotAutoUpdateRequest);
    EXPECT_FALSE(SnapshotGlobals().SnapshotAutoUpdate);
}

// A locked snapshot refuses the update; the lock is the command's, so the panel's button and a
// macro agree.
TEST_F(SnapshotsFormTest, UpdateSelectedLeavesALockedSnapshotAlone) {
    TSnapshotsForm& f = Open();
    tSnapshotList& l = SnapshotList();
    ASSERT_EQ(l.SurfaceSnapshotIndex, l.CurrentSnapshotIndex);
    Tap(f, f.LockButton);
    l.ChangedSinceSnapshot = 0x4;
    Tap(f, f.UpdateButton);
    EXPECT_EQ(l.ChangedSinceSnapshot, 0x4u);
    Tap(f, f.LockButton);
    EXPECT_EQ(l.Items(1)->MiscScope & msLocked, 0);
    Tap(f, f.UpdateButton);
    EXPECT_EQ(l.ChangedSinceSnapshot, 0u);
}

TEST_F(SnapshotsFormTest, ARangeEditSelectsTouchedRowsAndEndsOnConfirm) {
    TSnapshotsForm& f = Open();
    tSnapshotsPanel& panel = SnapshotsPanel();
    Tap(f, f.EditRangeButton);
    EXPECT_EQ(panel.Action, paRangeEdit);
    EXPECT_TRUE(f.SelectPanel->Visible());
    TouchRow(f, 2);
    TouchRow(f, 4);
    TouchRow(f, 3);
    TouchRow(f, 4);   // a second touch takes it out again
    const tSnapshotList& l = SnapshotList();
    ASSERT_EQ(panel.SelectList.size(), 2u);
    EXPECT_EQ(panel.SelectList[0], l.Items(1));
    EXPECT_EQ(panel.SelectList[1], l.Items(2));
    EXPECT_TRUE(f.IsSelected(2));
    EXPECT_FALSE(f.IsSelected(4));
    // Touches select; they do not move the selected snapshot.
    EXPECT_EQ(l.SurfaceSnapshotIndex, 1);
    panel.StoreEditUndoSnapshots();
    EXPECT_TRUE(f.SelectConfirmButton->Enabled());
    // The confirm button sits in the selection panel.
    const TControl& confirm = *f.SelectConfirmButton;
    paneltest::TapAt(f, f.SelectPanel->Left() + confirm.Left() + confirm.Width() / 2,
                     f.SelectPanel->Top() + confirm.Top() + confirm.Height() / 2);
    MainThreadQueue().Drain();
    EXPECT_EQ(panel.Action, paBrowse);
    EXPECT_TRUE(panel.SelectList.empty());
    EXPECT_FALSE(panel.UndoCopiesTaken);
    EXPECT_FALSE(f.SelectPanel->Visible());
    EXPECT_EQ(f.EditRangeButton->Value(), 0);
    // The edit-range button ends one too.
    Tap(f, f.EditRangeButton);
    TouchRow(f, 1);
    Tap(f, f.EditRangeButton);
    EXPECT_EQ(panel.Action, paBrowse);
    EXPECT_TRUE(panel.SelectList.empty());
}

// While a scope panel picks its copy source a touch is the pick (of a whole-list index), and the
// panel browses again; while a snapshot group takes members a touch adds or removes the row.
TEST_F(SnapshotsFormTest, TouchesPickScopeSourcesAndGroupMembers) {
    TSnapshotsForm& f = Open();
    tSnapshotsPanel& panel = SnapshotsPanel();
    std::vector<std::pair<uint16_t, int32_t>> picked;
    tSubscription sub = ScopeSourcePicked().Subscribe([&](uint16_t A, int32_t I) { picked.emplace_back(A, I); });
    for (const uint16_t action : {paPickRecallScopeSource, paPickUpdateScopeSource}) {
        panel.Action = action;
        TouchRow(f, 4);
        EXPECT_EQ(panel.Action, paBrowse);
    }
    using P = std::pair<uint16_t, int32_t>;
    EXPECT_EQ(picked, (std::vector<P>{{paPickRecallScopeSource, 3}, {paPickUpdateScopeSource, 3}}));
    EXPECT_EQ(SnapshotList().SurfaceSnapshotIndex, 1);

    SetSnapshotGroupSelect(3);
    EXPECT_EQ(f.MessageLabel->Caption(), "Select Snapshot to add to or remove from group 3");
    TouchRow(f, 2);
    TouchRow(f, 3);
    EXPECT_EQ(SnapshotList().Items(1)->GroupNumber, 3);
    EXPECT_EQ(SnapshotList().Items(2)->GroupNumber, 3);
    TouchRow(f, 2);
    EXPECT_EQ(SnapshotList().Items(1)->GroupNumber, 0);
    SetSnapshotGroupSelect(0);
    EXPECT_EQ(f.MessageLabel->Caption(), "");
    EXPECT_EQ(panel.Action, paBrowse);
}

// The timed snapshot's duration and recall time as timecode, the timer button as the running
// timer sets it, and the duration meter.
TEST_F(SnapshotsFormTest, TimesTimerButtonAndDurationMeterFollowTheSnapshot) {
    tSnapshotList& l = SnapshotList();
    tConsoleSnapshot& s = *l.Items(1);
    s.MiscScope = msTimed | msRecallAt;
    s.Duration = 4 * 25 * 3;
    s.RecallAt = 4 * 25 * 60;
    TSnapshotsForm& f = Open();
    EXPECT_EQ(f.DurationLabel->Caption(), TimecodeText(300, false));
    EXPECT_EQ(f.RecallAtTimeLabel->Caption(), TimecodeText(6000, false));
    EXPECT_NE(f.DurationLabel->Caption(), "");
    EXPECT_TRUE(f.TimerButton->Enabled());
    EXPECT_EQ(f.TimerButton->Value(), 0);
    AnnounceSnapshotDisplay(tSnapshotDisplayChange::TimersOn);
    EXPECT_EQ(f.TimerButton->Value(), 1);
    f.DurationLevel = 200;
    AnnounceSnapshotDisplay(tSnapshotDisplayChange::DurationMeters);
    EXPECT_EQ(f.DurationLevel, 0);
    // No timing: nothing shown, the timer button off.
    s.MiscScope = 0;
    l.SnapshotNextTime = -1;
    f.ReadPanel();
    EXPECT_EQ(f.DurationLabel->Caption(), "");
    EXPECT_EQ(f.RecallAtTimeLabel->Caption(), "");
    EXPECT_FALSE(f.TimerButton->Enabled());
}

// With a setlist selected the rows are its entries, and touches and scrolling move through
// them; the add-to-setlist button opens the add panel and goes off when that panel closes.
TEST_F(SnapshotsFormTest, WithASetlistTheRowsAreItsEntries) {
    tSnapshotSetList& sets = SnapshotSetList();
    auto rec = std::make_unique<tSetlistRec>();
    rec->Name = "Evening";
    rec->snapshotIndexList->AppendEntry(0, SnapshotList().Items(3));
    rec->snapshotIndexList->AppendEntry(1, SnapshotList().Items(0));
    sets.Add(std::move(rec));
    TSnapshotsForm& f = Open();
    EXPECT_FALSE(f.AddToSetlistButton->Enabled());
    CommandList().Execute(SnapshotCommandSection, scSetlistSelection, sets.Count() - 1, 0, true);
    MainThreadQueue().Drain();
    EXPECT_EQ(f.List.Count(), 2);
    EXPECT_EQ(f.Grid->Cells(1, 1), "Outro");
    EXPECT_EQ(f.Grid->Cells(1, 2), "Intro");
    TouchRow(f, 2);
    EXPECT_EQ(SnapshotList().SurfaceSnapshotIndex, 0);
    EXPECT_EQ(f.SnapshotNameLabel->Caption(), "Intro");
    Tap(f, f.SnapScrollUpButton);
    EXPECT_EQ(SnapshotList().SurfaceSnapshotIndex, 3);
    EXPECT_EQ(f.SnapshotNameLabel->Caption(), "Outro");

    ASSERT_TRUE(f.AddToSetlistButton->Enabled());
    Tap(f, f.AddToSetlistButton);
    TSnapshotSetlistAddEntryForm* add = SnapshotSetlistAddEntryForm();
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(f.AddToSetlistButton->Value(), 1);
    // The two windows overlap: the add panel in front takes the touch.
    add->BringToFront();
    paneltest::TapAt(*add, add->CloseButton->Left() + 10, add->CloseButton->Top() + 10);
    MainThreadQueue().Drain();
    EXPECT_EQ(SnapshotSetlistAddEntryForm(), nullptr);
    EXPECT_EQ(f.AddToSetlistButton->Value(), 0);
    // And the button closes the panel it opened.
    Tap(f, f.AddToSetlistButton);
    ASSERT_NE(SnapshotSetlistAddEntryForm(), nullptr);
    f.BringToFront();
    Tap(f, f.AddToSetlistButton);
    EXPECT_EQ(SnapshotSetlistAddEntryForm(), nullptr);
    EXPECT_EQ(f.AddToSetlistButton->Value(), 0);
}

// A session start re-initialises the panel: a Theatre console's title, the list's brightness in
// the grid, the buttons the console's settings take away.
TEST_F(SnapshotsFormTest, ReinitialisingTakesUpTitleColoursAndButtons) {
    tConsoleMapGlobals& cg = ConsoleMapGlobals();
    const bool theatre = cg.TheatreFlag;
    tSnapshotSettings& settings = SnapshotSettings();
    const tSnapshotSettings before = settings;
    cg.TheatreFlag = true;
    settings.DisableInsertUpdateButton = true;
    SnapshotList().BackgroundBrightness = 60;
    SnapshotList().TouchToRecall = true;
    TSnapshotsForm& f = Open();
    SessionLoaded().Announce();
    EXPECT_EQ(f.TitleLabel1->Caption(), "Cue List  (touch to fire)");
    const tSnapshotsPanel& panel = SnapshotsPanel();
    EXPECT_EQ(f.Grid->Color(), panel.GridColour);
    EXPECT_EQ(f.ActiveColour, panel.ActiveColour);
    EXPECT_NE(panel.GridColour, 0u);
    EXPECT_FALSE(f.InsertButton->Enabled());
    EXPECT_FALSE(f.DuplicateButton->Enabled());
    EXPECT_FALSE(f.UpdateCurrentButton->Enabled());
    EXPECT_TRUE(f.UpdateButton->Enabled());
    // A disabled button's touch runs nothing.
    Tap(f, f.InsertButton);
    EXPECT_EQ(SnapshotList().Count(), 4);
    cg.TheatreFlag = theatre;
    settings = before;
}

// The master section's snapshot keys press the panel's buttons once the panel exists; the
// console's settings take the auto-update and previous/next keys away.
TEST_F(SnapshotsFormTest, TheMasterSectionKeysPressThePanelsButtons) {
    tMasterSection* M = AddSurface(std::make_unique<tSurface>(0)).MasterSection();
    ASSERT_NE(M, nullptr);
    tSnapshotSettings& settings = SnapshotSettings();
    const tSnapshotSettings before = settings;
    const auto press = [](tSurfaceSwitch* Key) {
        ASSERT_NE(Key, nullptr);
        Key->Received(true);
        Key->Received(false);
        paneltest::Settle();
        MainThreadQueue().Drain();
    };
    tSnapshotList& l = SnapshotList();
    // No panel yet: the keys press nothing.
    press(M->GetSnapshotInsertSwitch());
    EXPECT_EQ(l.Count(), 4);
    Open();
    press(M->GetSnapshotInsertSwitch());
    EXPECT_EQ(l.Count(), 5);
    EXPECT_EQ(l.SurfaceSnapshotIndex, 2);
    press(M->GetSnapshotScrollDownSwitch());
    EXPECT_EQ(l.SurfaceSnapshotIndex, 3);
    press(M->GetSnapshotRecallSwitch());
    EXPECT_EQ(l.CurrentSnapshotIndex, 3);
    press(M->GetSnapshotPrevSwitch());
    EXPECT_EQ(l.CurrentSnapshotIndex, 2);
    // The controller processing turns the request into auto-update.
    const auto autoUpdate = [] {
        return SnapshotGlobals().SnapshotAutoUpdate || SnapshotGlobals().SnapshotAutoUpdateRequest;
    };
    press(M->GetSnapshotAutoUpdateSwitch());
    EXPECT_TRUE(SnapshotGlobals().SnapshotAutoUpdate);
    press(M->GetSnapshotAutoUpdateSwitch());
    EXPECT_FALSE(autoUpdate());

    settings.DisableAutoUpdateButton = true;
    settings.DisablePrevNextButton = true;
    SessionLoaded().Announce();
    press(M->GetSnapshotAutoUpdateSwitch());
    EXPECT_FALSE(autoUpdate());
    press(M->GetSnapshotNextSwitch());
    EXPECT_EQ(l.CurrentSnapshotIndex, 2);
    press(M->GetSnapshotInsertSwitch());
    EXPECT_EQ(l.Count(), 6);
    settings = before;
    Surfaces().clear();
}

// The recall scope panel's copy button shows the snapshots panel for the pick; the row touched
// there is the copy source, and both panels return to their normal state.
TEST_F(SnapshotsFormTest, ARowTouchIsTheScopePanelsCopySource) {
    CommandList().Execute(RecallScopeCommandSection, rsRecallScopePanel, 0, 1, false);
    MainThreadQueue().Drain();
    TRecallScopeForm* r = RecallScopeForm();
    ASSERT_NE(r, nullptr);
    // The button lies past the test screen's edge.
    r->SetBounds(std::min(0, 300 - r->CopyScopeButton->Left()), 0, r->Width(), r->Height());
    paneltest::Tap(*r, *r->CopyScopeButton);
    MainThreadQueue().Drain();
    TSnapshotsForm* f = SnapshotsForm();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->Visible());
    EXPECT_EQ(SnapshotsPanel().Action, paPickRecallScopeSource);
    f->BringToFront();
    TouchRow(*f, 3);
    EXPECT_EQ(SnapshotsPanel().Action, paBrowse);
    EXPECT_EQ(r->CopyScopeButton->Value(), 0);
    // The pick moved nothing.
    EXPECT_EQ(SnapshotList().SurfaceSnapshotIndex, 1);
    r->Free();
    MainThreadQueue().Drain();
}

// The fire-next bank key needs the panel.
TEST_F(SnapshotsFormTest, TheFireNextBankNeedsThePanel) {
    tGlobals& g = Globals();
    const bool fireNext = g.FireNext;
    const int32_t banks = BanksPerLayer();
    g.FireNext = true;
    BanksPerLayer() = 4;
    EXPECT_FALSE(FireNextBank(0, 4));
    Open();
    EXPECT_TRUE(FireNextBank(0, 4));
    EXPECT_FALSE(FireNextBank(0, 3));
    g.FireNext = fireNext;
    BanksPerLayer() = banks;
}

} // namespace

} // namespace zx::test_SnapshotsFormTest
