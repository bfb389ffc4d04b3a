// The recall scope panel on a loaded show, wired as the program is and driven by touches: header
// rows folded and unfolded, a cell switched (the same bytes as the command sent by hand), the aux
// sends cell reaching every input channel, a whole row asked for and confirmed, a column heading,
// cells outside the global scope, the misc buttons under the console lock, and 1814/0.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Group.h"
#include "foundation/LiveSecurity.h"
#include "platform/widgets/Input.h"
#include "platform/Version.h"
#include "snapshots/GlobalScope.h"
#include "snapshots/RecallScope.h"
#include "snapshots/ScopeColumns.h"
#include "snapshots/SnapshotData.h"
#include "snapshots/SnapshotsPanel.h"
#include "snapshots/forms/AutoUpdateScopeForm.h"
#include "snapshots/forms/RecallScopeForm.h"
#include "tests/session/MainUnitTestSupport.h"
#include "tests/upward/LinkCallsDouble.h"
#include "ui/ConfirmForms.h"
#include "ui/TouchServices.h"
#include "ui/WarningForms.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_RecallScopeFormWiredTest {

namespace {

using Msgs = std::vector<std::string>;

std::string Cmd(uint16_t Section, uint16_t SubID, uint32_t Index, uint32_t Value) {
    return std::to_string(Section) + "/" + std::to_string(SubID) + " " + std::to_string(static_cast<int32_t>(Index)) +
           " " + std::to_string(static_cast<int32_t>(Value));
}

class RecallScopeFormWired : public mainunittest::MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        MakeForm().LoadSession(WriteSession("scope.ses", 14));
        ASSERT_NE(Console(), nullptr);
        tSnapshotList& l = SnapshotList();
        l.Clear();
        // Two alike: what the panel does to the first, a command sent by hand does to the second.
        for (int i = 0; i < 2; ++i) {
            auto s = tConsoleSnapshot::Create(&l, nullptr, 100, false, false, false, false);
            s->Name = "Intro";
            l.Add(std::move(s));
        }
        l.SurfaceSnapshotIndex = 0;
        Links.RecordPassedOn(Passed);
    }
    void TearDown() override {
        if (RecallScopeForm()) RecallScopeForm()->Free();
        if (AutoUpdateScopeForm()) AutoUpdateScopeForm()->Free();
        MainThreadQueue().Drain();
        MainFormFixture::TearDown();
    }
    TRecallScopeForm& Open() {
        CommandList().Execute(RecallScopeCommandSection, rsRecallScopePanel, 0, 1, false);
        EXPECT_NE(RecallScopeForm(), nullptr);
        TRecallScopeForm& f = *RecallScopeForm();
        // On the 2048-pixel touch screens the panel sits at the bottom; here at the top.
        f.SetBounds(0, 0, f.Width(), f.Height());
        return f;
    }
    static void Tap(TControl& F, int32_t X, int32_t Y) {
        SimulateTouch(F, TTouchAction::Down, X, Y, 1);
        SimulateTouch(F, TTouchAction::Up, X, Y, 1);
    }
    // The test screen is narrower than the panel: the panel moves left until the column is on it.
    static void Reach(TRecallScopeForm& F, int32_t Col) {
        const TRect r = F.Grid->CellRect(Col, 0);
        const int32_t left = std::min(0, 400 - (F.Grid->Left() + (r.Left + r.Right) / 2));
        if (F.Left() != left) F.SetBounds(left, 0, F.Width(), F.Height());
    }
    static void TapCell(TRecallScopeForm& F, int32_t Col, int32_t Row) {
        Reach(F, Col);
        if (Row >= F.Grid->TopRow() + F.Grid->VisibleRowCount()) F.Grid->SetTopRow(Row);
        const TRect r = F.Grid->CellRect(Col, Row);
        Tap(F, F.Grid->Left() + F.Grid->BorderWidth() + (r.Left + r.Right) / 2,
            F.Grid->Top() + F.Grid->BorderWidth() + (r.Top + r.Bottom) / 2);
    }
    static void TapControl(TControl& F, const TControl& C) { Tap(F, C.Left() + C.Width() / 2, C.Top() + C.Height() / 2); }
    static int32_t HeaderRow(const TRecallScopeForm& F, uint8_t Type) {
        for (size_t i = 0; i < F.Rows.size(); ++i)
            if (!F.Rows[i].Snapshot && F.Rows[i].ChannelType == Type) return static_cast<int32_t>(i) + 1;
        return -1;
    }
    static int32_t ChannelRow(const TRecallScopeForm& F, uint16_t ChannelID) {
        for (size_t i = 0; i < F.Rows.size(); ++i)
            if (F.Rows[i].Snapshot && F.Rows[i].Snapshot->ChannelID == ChannelID) return static_cast<int32_t>(i) + 1;
        return -1;
    }
    // The grid shows the row: unfolds its type with a touch on the header row's fold cell.
    void Unfold(TRecallScopeForm& F, uint8_t Type) {
        ASSERT_TRUE(ScopeFoldSet().test(Type));
        TapCell(F, 0, HeaderRow(F, Type));
        ASSERT_FALSE(ScopeFoldSet().test(Type));
    }
    static const tModuleSnapshot* ModuleOf(int32_t Snapshot, uint16_t Channel, uint8_t Type) {
        const tConsoleSnapshot* s = SnapshotList().Snapshot(Snapshot);
        const int c = s ? s->FindChannelIndex(Channel) : -1;
        if (c < 0) return nullptr;
        const int m = s->Items(c)->FindModuleIndex(Type);
        return m < 0 ? nullptr : s->Items(c)->Items(m);
    }
    // The stored record of the input's EQ module snapshot, scope flags included.
    static std::vector<uint8_t> Stored(int32_t Snapshot) {
        tPXStream saved;
        saved.Context.FileVersion = ProgramVersion().Build;
        ModuleOf(Snapshot, 0x0101, mtEQ)->Store(saved);
        return saved.Bytes();
    }

    ::testsupport::tLinkCallsDouble Links;
    Msgs Passed;
};

TEST_F(RecallScopeFormWired, ATouchedCellStoresTheSameBytesAsItsCommandSentByHand) {
    // Taken a moment apart: the same time stored in both.
    const_cast<tModuleSnapshot*>(ModuleOf(1, 0x0101, mtEQ))->TimeStored = ModuleOf(0, 0x0101, mtEQ)->TimeStored;
    const std::vector<uint8_t> before = Stored(0);
    ASSERT_EQ(Stored(1), before);
    TRecallScopeForm& f = Open();
    EXPECT_EQ(f.TitleLabel1->Caption(), "Recall Scope: Snapshot 1.00 Intro");
    // Every type starts folded: header rows only.
    for (const auto& r : f.Rows) EXPECT_EQ(r.Snapshot, nullptr);
    EXPECT_EQ(f.Grid->Cells(5, 0), "eq");
    Unfold(f, ctInputs);
    const int32_t row = ChannelRow(f, 0x0101);
    ASSERT_GT(row, 0);
    EXPECT_EQ(f.CellState(5, row), csIn);
    TapCell(f, 5, row);
    // The module command for snapshot 0: channel 0x0101, module 4 (EQ), the state 2 in the low
    // byte (bit 0 clear: out).
    EXPECT_EQ(Passed, Msgs{Cmd(1814, 1, 0, 0x01010402)});
    EXPECT_EQ(f.CellState(5, row), csOut);
    EXPECT_EQ(f.CellState(5, HeaderRow(f, ctInputs)), csMixed);
    EXPECT_EQ(f.MessageLabel->Caption(), "Excluded from recall: four-band equaliser");
    EXPECT_EQ(ModuleOf(0, 0x0101, mtEQ)->ScopeFlags, 0x04);
    EXPECT_NE(Stored(0), before);

    CommandList().Execute(1814, 1, 1, 0x01010400, false);
    EXPECT_EQ(Stored(1), Stored(0));
    // A touch on the cell again puts it back: state 1.
    TapCell(f, 5, row);
    EXPECT_EQ(Passed.back(), Cmd(1814, 1, 0, 0x01010401));
    EXPECT_EQ(Stored(0), before);
}

TEST_F(RecallScopeFormWired, AnAuxSendsCellReachesThatAuxOnEveryInputChannel) {
    TRecallScopeForm& f = Open();
    Unfold(f, ctAuxOutputs);
    // The aux outputs' header has no sends cell of its own.
    EXPECT_EQ(f.CellState(8, HeaderRow(f, ctAuxOutputs)), csNone);
    const int32_t row = ChannelRow(f, 0x0501);
    ASSERT_GT(row, 0);
    Reach(f, 8);
    f.ScrollToChannel(0x0501);
    EXPECT_LE(f.Grid->TopRow(), row);
    EXPECT_GT(f.Grid->TopRow() + f.Grid->VisibleRowCount(), row);
    ASSERT_EQ(f.CellState(8, row), csIn);
    TapCell(f, 8, row);
    // A controller command on channel type 1: band 1 (the aux), module 2, parameter 0; state 2.
    EXPECT_EQ(Passed, Msgs{Cmd(1814, 3, 0x00010000, 0x02010200)});
    EXPECT_EQ(f.CellState(8, row), csOut);
    const tConsoleSnapshot& s = *SnapshotList().Snapshot(0);
    int32_t inputs = 0;
    for (const tChannelSnapshot* c : s) {
        if (MainChannelType(c->ChannelID) != ctInputs) continue;
        const tModuleSnapshot* m = ModuleOf(0, c->ChannelID, mtAuxSend);
        ASSERT_NE(m, nullptr);
        ++inputs;
        for (const tControllerSnapshot& r : m->Data)
            EXPECT_EQ((r.Flags & 0x04) != 0, r.BandID == 1) << std::hex << c->ChannelID << " band " << int(r.BandID);
    }
    EXPECT_GT(inputs, 1);
    // The other aux keeps its sends.
    EXPECT_EQ(f.CellState(8, ChannelRow(f, 0x0500)), csIn);
}

TEST_F(RecallScopeFormWired, AWholeRowIsAskedForAndAnotherTouchDropsTheQuestion) {
    TRecallScopeForm& f = Open();
    CommandList().Execute(1814, 1, 0, 0x01010400, false);
    const int32_t header = HeaderRow(f, ctInputs);
    EXPECT_EQ(f.CellState(5, header), csMixed);
    EXPECT_EQ(f.RowState(header), csIn);
    // The name cell of a header row asks first.
    TapCell(f, 1, header);
    tConfirmForm* box = ConfirmFormsGlobals().ConfirmForm;
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(f.SwitchConfirmForm, box);
    const std::string group = Console()->FindGroup(ctInputs)->Name.str();
    EXPECT_EQ(box->MessageMemo->Text(), "This will change Recall Scope for all " + group + " to be OFF. Continue?\r\n");
    // A touch elsewhere in the grid closes the question and switches nothing.
    TapCell(f, 0, 0);
    MainThreadQueue().Drain();
    EXPECT_EQ(f.SwitchConfirmForm, nullptr);
    EXPECT_EQ(f.CellState(2, header), csIn);
    EXPECT_TRUE(Passed.empty());

    TapCell(f, 1, header);
    box = ConfirmFormsGlobals().ConfirmForm;
    ASSERT_NE(box, nullptr);
    TapControl(*box, *box->YesButton);
    MainThreadQueue().Drain();
    // Every column the inputs have went out, the mixed EQ column with them.
    for (int32_t c = FirstScopeColumn; c <= LastScopeColumn; ++c) {
        const uint8_t module = f.ColumnModuleID(c, ctInputs);
        const uint8_t state = f.CellState(c, header) & 0x7F;
        if (module == 0) {
            EXPECT_EQ(state, csNone) << c;
        } else if (state != csNone) {
            EXPECT_EQ(state, csOut) << c;
        }
    }
    EXPECT_EQ(Passed.front(), Cmd(1814, 1, 0, 0x00010102));
}

TEST_F(RecallScopeFormWired, AColumnHeadingSwitchesEveryChannelTypeAndAFaderIsItsParameter) {
    TRecallScopeForm& f = Open();
    Unfold(f, ctInputs);
    const int32_t header = HeaderRow(f, ctInputs);
    ASSERT_EQ(f.CellState(9, header), csIn);
    TapCell(f, 9, 0);
    tConfirmForm* box = ConfirmFormsGlobals().ConfirmForm;
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->MessageMemo->Text(),
              "This will change Recall Scope for all Fader-Mutes in all channel types to be OFF. Continue?\r\n");
    TapControl(*box, *box->YesButton);
    MainThreadQueue().Drain();
    // Parameter 33 of the fader module, per channel type: inputs first, then the others.
    ASSERT_FALSE(Passed.empty());
    EXPECT_EQ(Passed.front(), Cmd(1814, 3, 0x00010000, 0x02000C21));
    EXPECT_EQ(f.CellState(9, header), csOut);
    // The mute column stays in.
    EXPECT_EQ(f.CellState(10, header), csIn);
    const tModuleSnapshot* fader = ModuleOf(0, 0x0100, mtFader);
    ASSERT_NE(fader, nullptr);
    EXPECT_EQ(fader->ScopeFlags & 0x04, 0);
}

TEST_F(RecallScopeFormWired, DuringARangeEditOneTouchSendsACommandPerSelectedSnapshotInSelectionOrder) {
    TRecallScopeForm& f = Open();
    Unfold(f, ctInputs);
    tSnapshotsPanel& panel = SnapshotsPanel();
    tSnapshotList& l = SnapshotList();
    panel.Action = paRangeEdit;
    panel.SelectList = {l.Snapshot(1), l.Snapshot(0)};
    TapCell(f, 5, ChannelRow(f, 0x0101));
    EXPECT_EQ(Passed, (Msgs{Cmd(1814, 1, 1, 0x01010402), Cmd(1814, 1, 0, 0x01010402)}));
    EXPECT_EQ(ModuleOf(0, 0x0101, mtEQ)->ScopeFlags, 0x04);
    EXPECT_EQ(ModuleOf(1, 0x0101, mtEQ)->ScopeFlags, 0x04);
    panel.SelectList.clear();
    panel.Action = paBrowse;
}

TEST_F(RecallScopeFormWired, CellsOutsideTheGlobalScopeShowItAndCannotBeSwitched) {
    TRecallScopeForm& f = Open();
    Unfold(f, ctInputs);
    const int32_t row = ChannelRow(f, 0x0100);
    tGroup& inputs = *Console()->FindGroup(ctInputs);
    // The global scope without EQ: the open panel reads its values again.
    CommandList().Execute(GlobalScopeCommandSection, gsRecallModuleScope, ctInputs,
                          static_cast<int32_t>(inputs.GlobalModuleRecallScope & ~(1u << mtEQ)), false);
    EXPECT_EQ(f.CellState(5, row), csIn | csOutsideGlobal);
    EXPECT_EQ(f.CellState(5, HeaderRow(f, ctInputs)) & csOutsideGlobal, csOutsideGlobal);
    TapCell(f, 5, row);
    EXPECT_TRUE(Passed.empty());
    EXPECT_EQ(ModuleOf(0, 0x0100, mtEQ)->ScopeFlags, 0);
}

TEST_F(RecallScopeFormWired, MiscButtonsSetTheSnapshotsBitsUnlessTheConsoleLockRefuses) {
    TRecallScopeForm& f = Open();
    tConsoleSnapshot& s = *SnapshotList().Snapshot(0);
    const uint16_t gangs = 1u << 9;
    const bool was = (s.MiscScope & gangs) != 0;
    TapControl(f, *f.GangsButton);
    EXPECT_EQ((s.MiscScope & gangs) != 0, !was);
    EXPECT_EQ(f.GangsButton->Value(), was ? 0 : 1);
    ControllerSettings().ConsoleLockState = LockLiveSecurity;
    LiveSecurityState().Sections = 1u << 5;
    TapControl(f, *f.GangsButton);
    EXPECT_EQ((s.MiscScope & gangs) != 0, !was);
    EXPECT_EQ(f.GangsButton->Value(), was ? 0 : 1);
    // Cells do not switch either.
    Unfold(f, ctInputs);
    TapCell(f, 5, ChannelRow(f, 0x0100));
    EXPECT_EQ(ModuleOf(0, 0x0100, mtEQ)->ScopeFlags, 0);
    ControllerSettings().ConsoleLockState = 0;
    LiveSecurityState().Sections = 0;
}

TEST_F(RecallScopeFormWired, ThePanelCommandOpensTogglesClosesAndRefusesOtherValues) {
    CommandList().Execute(1814, 0, 0, -1, true);
    EXPECT_NE(RecallScopeForm(), nullptr);
    CommandList().Execute(1814, 0, 0, 7, true);
    EXPECT_NE(RecallScopeForm(), nullptr);
    CommandList().Execute(1814, 0, 0, -1, true);
    MainThreadQueue().Drain();
    EXPECT_EQ(RecallScopeForm(), nullptr);
    // No snapshot at the surface position: an empty grid and disabled buttons.
    SnapshotList().SurfaceSnapshotIndex = -1;
    TRecallScopeForm& f = Open();
    EXPECT_TRUE(f.Rows.empty());
    EXPECT_FALSE(f.GangsButton->Enabled());
}

TEST_F(RecallScopeFormWired, TheAutoUpdatePanelSwitchesBit1AndItsButtonsAreFaderParameters) {
    CommandList().Execute(UpdateScopeCommandSection, usUpdateScopePanel, 0, 1, false);
    ASSERT_NE(AutoUpdateScopeForm(), nullptr);
    TAutoUpdateScopeForm& f = *AutoUpdateScopeForm();
    f.SetBounds(0, 0, f.Width(), f.Height());
    EXPECT_EQ(f.TitleLabel1->Caption(), "Group & Auto-Update Scope: Snapshot 1.00 Intro");
    EXPECT_FALSE(f.WavesScopeButton->Visible());
    Unfold(f, ctInputs);
    const int32_t row = ChannelRow(f, 0x0101);
    TapCell(f, 5, row);
    EXPECT_EQ(Passed, Msgs{Cmd(1815, 2, 0, 0x01010402)});
    EXPECT_EQ(ModuleOf(0, 0x0101, mtEQ)->ScopeFlags, 0x02);
    EXPECT_EQ(f.MessageLabel->Caption(), "Excluded from update: four-band equaliser");

    // The control group members button: parameter 4 of the fader module on every channel.
    Passed.clear();
    ASSERT_EQ(f.CGMembersButton->Value(), 1);
    f.SetBounds(0, 0, f.Width(), f.Height());
    TapControl(f, *f.CGMembersButton);
    EXPECT_EQ(Passed, Msgs{Cmd(1815, 4, 0, 0x00000C04)});
    EXPECT_EQ(f.CGMembersButton->Value(), 0);
    EXPECT_EQ(f.GangsButton->Value(), 1);

    // Both panels may be open at once; the recall panel, which reads bit 2, shows the EQ in.
    TRecallScopeForm& recall = Open();
    EXPECT_EQ(recall.CellState(5, ChannelRow(recall, 0x0101)), csIn);
    // Only -1 toggles; -2 leaves the panel open.
    CommandList().Execute(UpdateScopeCommandSection, usUpdateScopePanel, 0, -2, false);
    EXPECT_NE(AutoUpdateScopeForm(), nullptr);
    CommandList().Execute(UpdateScopeCommandSection, usUpdateScopePanel, 0, -1, false);
    MainThreadQueue().Drain();
    EXPECT_EQ(AutoUpdateScopeForm(), nullptr);
    EXPECT_NE(RecallScopeForm(), nullptr);
}


TEST_F(RecallScopeFormWired, TheCopyButtonPutsTheSnapshotsPanelIntoItsPickAndThePickCopies) {
    struct tCase {
        bool Recall;
        uint16_t PickAction;
        std::string Copy;
    };
    for (const tCase& c : {tCase{true, paPickRecallScopeSource, Cmd(1814, 11, 0, 1)},
                           tCase{false, paPickUpdateScopeSource, Cmd(1815, 12, 0, 1)}}) {
        SCOPED_TRACE(c.Recall ? "recall" : "auto-update");
        if (c.Recall) {
            Open();
        } else {
            CommandList().Execute(UpdateScopeCommandSection, usUpdateScopePanel, 0, 1, false);
        }
        TRecallScopeForm& f = c.Recall ? *RecallScopeForm() : *AutoUpdateScopeForm();
        f.SetBounds(0, 0, f.Width(), f.Height());
        Passed.clear();
        // The button lies past the test screen's edge.
        f.SetBounds(std::min(0, 300 - f.CopyScopeButton->Left()), 0, f.Width(), f.Height());
        TapControl(f, *f.CopyScopeButton);
        EXPECT_EQ(SnapshotsPanel().Action, c.PickAction);
        // Another panel's pick is not this one's.
        ScopeSourcePicked().Announce(c.Recall ? paPickUpdateScopeSource : paPickRecallScopeSource, 1);
        EXPECT_TRUE(Passed.empty());
        EXPECT_TRUE(PickScopeSource(1));
        EXPECT_EQ(Passed, Msgs{c.Copy});
        EXPECT_EQ(f.CopyScopeButton->Value(), 0);
        EXPECT_EQ(SnapshotsPanel().Action, paBrowse);
        EXPECT_FALSE(PickScopeSource(1));
        // Closed while picking: the snapshots panel browses again.
        TapControl(f, *f.CopyScopeButton);
        EXPECT_EQ(SnapshotsPanel().Action, c.PickAction);
        f.Close();
        MainThreadQueue().Drain();
        EXPECT_EQ(SnapshotsPanel().Action, paBrowse);
    }
}

TEST_F(RecallScopeFormWired, AFaderTouchScrollsTheOpenScopePanelsToItsChannel) {
    TRecallScopeForm& f = Open();
    Unfold(f, ctAuxOutputs);
    Unfold(f, ctInputs);
    const int32_t row = ChannelRow(f, 0x0501);
    ASSERT_GT(row, 0);
    f.Grid->SetTopRow(1);
    ScrollScopeFormsToChannel(0x0501);
    EXPECT_LE(f.Grid->TopRow(), row);
    EXPECT_GT(f.Grid->TopRow() + f.Grid->VisibleRowCount(), row);
}

} // namespace

} // namespace zx::test_RecallScopeFormWiredTest
