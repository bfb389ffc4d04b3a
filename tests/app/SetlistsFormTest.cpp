// The setlists panel as the program is wired: opened and closed by its command and by the
// snapshots panel's setlists button, and driven by touches on its buttons, rows and name editor
// and on its move panel; every change goes out as command 1861.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "foundation/CommandManager.h"
#include "foundation/SessionServices.h"
#include "foundation/Utils.h"
#include "platform/widgets/Input.h"
#include "platform/MainThread.h"
#include "session/forms/MainUnit.h"
#include "snapshots/Setlists.h"
#include "snapshots/SnapshotCommands.h"
#include "snapshots/SnapshotData.h"
#include "snapshots/forms/MoveSnapshotsForm.h"
#include "snapshots/forms/SetlistsForm.h"
#include "snapshots/forms/SnapshotOverviewForm.h"
#include "snapshots/forms/SnapshotsForm.h"
#include "tests/io/PanelTestSupport.h"
#include "tests/session/MainUnitTestSupport.h"
#include "tests/upward/LinkCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_SetlistsFormTest {

namespace {

using Msgs = std::vector<std::string>;
using Names = std::vector<std::string>;

class SetlistsFormTest : public mainunittest::MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        MakeForm().LoadSession(WriteSession("setlists.ses", 14));
        ASSERT_NE(Console(), nullptr);
        tSnapshotList& l = SnapshotList();
        while (l.Count() < 4) {
            TSnapshotDetail fromConsole;
            l.CreateSnapshot(l.Count(), fromConsole);
        }
        const auto text = [this](uint16_t S, uint16_t Sub, int32_t I, const std::string& V) {
            Sent.push_back(std::to_string(S) + "/" + std::to_string(Sub) + " " + std::to_string(I) + " " + V);
        };
        Links.OnNetBroadcastCommand = [text](uint16_t S, uint16_t Sub, int32_t I, int32_t V) {
            text(S, Sub, I, std::to_string(V));
        };
        Links.OnNetBroadcastCommandText = text;
        Links.OnNetBroadcastMirrorCommand = [text](uint16_t S, uint16_t Sub, int32_t I, bool, int32_t V) {
            text(S, Sub, I, std::to_string(V));
        };
    }
    void TearDown() override {
        if (TSetlistsForm* f = SetlistsForm()) f->Free();
        if (TSnapshotsForm* f = SnapshotsForm()) f->Free();
        if (TSnapshotOverviewForm* f = SnapshotOverviewForm()) f->Free();
        MainThreadQueue().Drain();
        MainFormFixture::TearDown();
    }
    // Setlists named so, made as another console would (nothing passed on).
    static void MakeSetlists(const Names& Made) {
        for (const std::string& n : Made) {
            const int32_t at = SnapshotSetList().Count();
            CommandList().Execute(SetlistCommandSection, slNew, at, 0, false);
            CommandList().ExecuteText(SetlistCommandSection, slRename, at, n, false);
        }
    }
    static void Panel(int32_t Value) {
        CommandList().Execute(SetlistCommandSection, slSetlistsPanel, 0, Value, true);
        MainThreadQueue().Drain();
    }
    TSetlistsForm& Open() {
        Panel(1);
        EXPECT_NE(SetlistsForm(), nullptr);
        Sent.clear();
        return *SetlistsForm();
    }
    static Names SetlistNames() {
        Names out;
        for (const tSetlistRec* r : SnapshotSetList()) out.push_back(r->Name.str());
        return out;
    }
    static void Tap(TForm& F, tPXLabel32* B) {
        ASSERT_NE(B, nullptr);
        paneltest::Tap(F, *B);
        MainThreadQueue().Drain();
    }
    // A button of the selection panel.
    static void TapSelect(TSetlistsForm& F, tPXButton32* B) {
        const TPanel& p = *F.SelectPanel;
        paneltest::TapAt(F, p.Left() + B->Left() + B->Width() / 2, p.Top() + B->Top() + B->Height() / 2);
        MainThreadQueue().Drain();
    }
    static void TouchRow(TSetlistsForm& F, int32_t Row) {
        const TRect r = F.Grid->CellRect(TSetlistsForm::NameColumn, Row);
        paneltest::TapAt(F, F.Grid->Left() + 1 + r.Left + 5, F.Grid->Top() + 1 + r.Top + 5);
        MainThreadQueue().Drain();
    }
    // Types into the name editor as the keypad does, then ends with Key.
    static void Type(TSetlistsForm& F, const std::string& Text, uint16_t Key = VK_RETURN) {
        TEdit* editor = F.Grid->InplaceEditor();
        ASSERT_NE(editor, nullptr);
        for (int i = 0; i < 32; ++i) SimulateKey(*editor, VK_BACK);
        for (char ch : Text) SimulateKey(*editor, static_cast<uint16_t>(std::toupper(static_cast<unsigned char>(ch))), ch);
        SimulateKey(*F.Grid->InplaceEditor(), Key, static_cast<char>(Key));
        MainThreadQueue().Drain();
    }
    static TColor PixelIn(TSetlistsForm& F, int32_t Row) {
        const TRect r = F.Grid->CellRect(TSetlistsForm::NameColumn, Row);
        return F.Grid->Canvas().Pixel(r.Right - 4, r.Top + 8);
    }
    static TSnapshotsForm& OpenSnapshotsPanel() {
        CommandList().Execute(SnapshotCommandSection, scSnapshotsPanel, 0, 1, true);
        MainThreadQueue().Drain();
        EXPECT_NE(SnapshotsForm(), nullptr);
        return *SnapshotsForm();
    }

    testsupport::tLinkCallsDouble Links;
    Msgs Sent;
};

TEST_F(SetlistsFormTest, TheCommandOpensClosesAndTogglesThePanelAndTheSetlistsButtonFollows) {
    TSnapshotsForm& snapshots = OpenSnapshotsPanel();
    const struct {
        int32_t Value;
        bool Open;
        const char* Sent;   // the value as resolved
    } steps[] = {{1, true, "1861/0 0 1"},  {1, true, "1861/0 0 1"},  {0, false, "1861/0 0 0"},
                 {-1, true, "1861/0 0 1"}, {-1, false, "1861/0 0 0"}, {2, true, "1861/0 0 1"},
                 {2, false, "1861/0 0 0"}, {7, false, nullptr}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.Value);
        Sent.clear();
        Panel(s.Value);
        EXPECT_EQ(SetlistsForm() != nullptr, s.Open);
        EXPECT_EQ(snapshots.SetlistsButton->Value(), s.Open ? 1 : 0);
        EXPECT_EQ(Sent, s.Sent ? Msgs{s.Sent} : Msgs{});
    }
    // The snapshots panel's button opens it under that panel's groups button, right edges in line.
    Sent.clear();
    Tap(snapshots, snapshots.SetlistsButton);
    TSetlistsForm* f = SetlistsForm();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(Sent, Msgs{"1861/0 0 1"});
    const tPXButton32& groups = *snapshots.GroupsButton;
    const TPoint corner = snapshots.ClientToScreen({groups.Left() + groups.Width(), groups.Top() + groups.Height()});
    const TPoint panel = MainUnit().MainForm->ClientToScreen({f->Left() + f->Width(), f->Top()});
    EXPECT_EQ(panel.X, corner.X);
    // Two pixels under the button, as far as the main window lets it (the converter's main
    // window is not tall enough: the panel's bottom sits on the window's usable bottom).
    EXPECT_EQ(panel.Y, std::min(corner.Y + 2, panel.Y - f->Top() + f->ParentRect.Bottom - f->Height()));
    EXPECT_GT(f->Top(), snapshots.Top());
    // Its own close button closes it as a local change.
    Sent.clear();
    Tap(*f, f->CloseButton);
    EXPECT_EQ(SetlistsForm(), nullptr);
    EXPECT_EQ(snapshots.SetlistsButton->Value(), 0);
    EXPECT_EQ(Sent, Msgs{"1861/0 0 0"});
}

TEST_F(SetlistsFormTest, OneRowPerSetlistWithTheCurrentOneMarked) {
    MakeSetlists({"Matinee", "Evening", "Late"});
    CommandList().Execute(SnapshotCommandSection, 222, 0, 1, false);   // "Evening" current
    TSetlistsForm& f = Open();
    EXPECT_EQ(f.TitleLabel1->Caption(), "Setlists");
    EXPECT_EQ(f.Grid->Cells(0, 0), "  num");
    EXPECT_EQ(f.Grid->Cells(1, 0), "       setlist name");
    EXPECT_EQ(f.Grid->ColWidths(0), 64);
    EXPECT_EQ(f.Grid->ColWidths(1), 170);
    EXPECT_EQ(f.Grid->DefaultRowHeight(), 26);
    EXPECT_EQ(f.ClientWidth(), 376);
    EXPECT_EQ(f.ClientHeight(), 405);
    const Names numbers = {"  1.", "  2.", "  3.", ""}, names = {"Matinee", "Evening", "Late", ""};
    for (int32_t r = 1; r <= 4; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(f.Grid->Cells(0, r), numbers[static_cast<size_t>(r - 1)]);
        EXPECT_EQ(f.Grid->Cells(1, r), names[static_cast<size_t>(r - 1)]);
        EXPECT_EQ(f.CellHighlighted(1, r), r == 2);
    }
    EXPECT_EQ(f.ActiveRow, 2);
    // Another console's change refills the grid.
    CommandList().ExecuteText(SetlistCommandSection, slRename, 2, "Late show", false);
    EXPECT_EQ(f.Grid->Cells(1, 3), "Late show");
    CommandList().Execute(SetlistCommandSection, slDelete, 0, 0, false);
    EXPECT_EQ(f.Grid->Cells(1, 1), "Evening");
    EXPECT_EQ(f.Grid->Cells(1, 3), "");
}

// New appends through 1861/1 and opens the editor on the new row; rename edits a touched row;
// duplicate copies the next touched row right after it. Each ends its action.
TEST_F(SetlistsFormTest, NewRenameAndDuplicateRunTheirCommandsFromTouches) {
    MakeSetlists({"A", "B", "C", "D"});
    TSetlistsForm& f = Open();
    Tap(f, f.NewSetlistButton);
    EXPECT_EQ(Sent, Msgs{"1861/1 4 0"});
    EXPECT_EQ(f.Action, saNewSetlist);
    ASSERT_TRUE(f.Grid->EditorShown());
    EXPECT_EQ(f.Grid->Row(), 5);
    Type(f, "Encore");
    EXPECT_EQ(SetlistNames(), (Names{"A", "B", "C", "D", "Encore"}));
    EXPECT_EQ(Sent.back(), "1861/3 4 Encore");
    EXPECT_EQ(f.Action, 0);
    EXPECT_EQ(f.NewSetlistButton->Value(), 0);

    Sent.clear();
    Tap(f, f.RenameSetlistButton);
    EXPECT_EQ(f.RenameSetlistButton->Value(), 1);
    TouchRow(f, 3);
    Type(f, "Interval");
    EXPECT_EQ(SetlistNames(), (Names{"A", "B", "Interval", "D", "Encore"}));
    EXPECT_EQ(Sent, Msgs{"1861/3 2 Interval"});
    EXPECT_EQ(f.RenameSetlistButton->Value(), 0);

    // Duplicating setlist 2 of the first four puts the copy third; the others move on.
    Sent.clear();
    Tap(f, f.DuplicateSetlistButton);
    EXPECT_EQ(f.Action, saDuplicateSetlist);
    TouchRow(f, 2);
    EXPECT_EQ(SetlistNames(), (Names{"A", "B", "B", "Interval", "D", "Encore"}));
    EXPECT_EQ(Sent, Msgs{"1861/2 1 0"});
    EXPECT_EQ(f.Action, 0);
    EXPECT_EQ(f.DuplicateSetlistButton->Value(), 0);
    EXPECT_EQ(f.ActiveRow, 3);
}

// The overview names the current setlist in its title: a rename shows there at once.
TEST_F(SetlistsFormTest, ARenameShowsInTheOverviewsTitle) {
    MakeSetlists({"Evening"});
    CommandList().Execute(SnapshotCommandSection, 222, 0, 0, false);
    CommandList().Execute(SnapshotOverviewCommandSection, SnapshotOverviewSubID, 0, 1, true);
    MainThreadQueue().Drain();
    ASSERT_NE(SnapshotOverviewForm(), nullptr);
    EXPECT_EQ(SnapshotOverviewForm()->TitleLabel1->Caption(), "Snapshots - Evening");
    TSetlistsForm& f = Open();
    Tap(f, f.RenameSetlistButton);
    TouchRow(f, 1);
    Type(f, "Late");
    EXPECT_EQ(SnapshotOverviewForm()->TitleLabel1->Caption(), "Snapshots - Late");
}

TEST_F(SetlistsFormTest, TheTwoHundredAndFiftyFifthSetlistIsTheLast) {
    for (int i = 0; i < MaxSetlists - 1; ++i) CommandList().Execute(SetlistCommandSection, slNew, i, 0, false);
    TSetlistsForm& f = Open();
    Tap(f, f.NewSetlistButton);
    EXPECT_EQ(SnapshotSetList().Count(), 255);
    Type(f, "Last", VK_ESCAPE);
    EXPECT_EQ(f.Action, 0);
    // Given up: the row shows the stored (empty) name again.
    EXPECT_EQ(f.Grid->Cells(1, 255), "");
    EXPECT_EQ(SnapshotSetList().SetList(254)->Name.str(), "");
    Sent.clear();
    paneltest::TakePopups();
    Tap(f, f.NewSetlistButton);
    EXPECT_EQ(SnapshotSetList().Count(), 255);
    EXPECT_EQ(paneltest::TakePopups(true),
              Msgs{"Cannot add more Setlist Groups|There is a maximum limit of 255 Snapshot Setlist"});
    EXPECT_TRUE(Sent.empty());
    EXPECT_EQ(f.NewSetlistButton->Value(), 0);
    EXPECT_EQ(f.Action, 0);
}

// Rename and delete do nothing without setlists; the current setlist cannot be selected for
// deletion, the others go in the order touched, and the current one stays current.
TEST_F(SetlistsFormTest, DeleteLeavesTheCurrentSetlistAlone) {
    TSetlistsForm& f = Open();
    for (tPXButton32* b : {f.RenameSetlistButton, f.DeleteSetlistButton}) {
        Tap(f, b);
        EXPECT_EQ(b->Value(), 0);
        EXPECT_EQ(f.Action, 0);
    }
    MakeSetlists({"A", "B", "C", "D"});
    CommandList().Execute(SnapshotCommandSection, 222, 0, 1, false);   // "B" current
    Sent.clear();
    Tap(f, f.DeleteSetlistButton);
    EXPECT_EQ(f.Action, saDeleteSetlists);
    EXPECT_TRUE(f.SelectPanel->Visible());
    for (int32_t row : {4, 2, 1}) TouchRow(f, row);
    EXPECT_TRUE(f.IsSelected(4));
    EXPECT_FALSE(f.IsSelected(2));
    EXPECT_TRUE(f.IsSelected(1));
    TapSelect(f, f.SelectConfirmButton);
    EXPECT_EQ(Sent, (Msgs{"1861/4 3 0", "1861/4 0 0"}));
    EXPECT_EQ(SetlistNames(), (Names{"B", "C"}));
    EXPECT_EQ(SnapshotSetList().CurrentSetlistIndex, 0);
    EXPECT_EQ(f.Action, 0);
    EXPECT_EQ(f.DeleteSetlistButton->Value(), 0);
    // The action ended with a setlist current: its row is the active one.
    EXPECT_EQ(f.ActiveRow, 1);
}

// A range of two moved after a later setlist keeps its order; the move panel sits beside the
// panel and names what it moves; the destination row is drawn darker, the range highlighted.
TEST_F(SetlistsFormTest, ARangeMovedAfterALaterSetlistKeepsItsOrder) {
    MakeSetlists({"A", "B", "C", "D", "E", "F"});
    TSetlistsForm& f = Open();
    Tap(f, f.MoveButton);
    TMoveSnapshotsForm* m = f.MoveSelectionForm;
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->TitleLabel1->Caption(), "Move Setlist");
    // Level with the move button; the main window has no room at the panel's right, so the
    // move panel starts at the panel's left edge.
    ASSERT_GT(f.Left() + f.Width() + m->Width(), MainUnit().MainForm->ClientWidth());
    EXPECT_EQ(m->Left(), f.Left());
    EXPECT_EQ(m->Top(), f.Top() + f.MoveButton->Top());
    EXPECT_FALSE(m->TouchMode());
    EXPECT_FALSE(m->OKButton->Enabled());
    EXPECT_FALSE(m->InsBeforeButton->Enabled());
    TouchRow(f, 2);
    TouchRow(f, 3);
    EXPECT_EQ(m->FromSnapshotLabel->Caption(), "B");
    EXPECT_EQ(m->ToSnapshotLabel->Caption(), "C");
    EXPECT_TRUE(m->InsAfterButton->Enabled());
    Tap(*m, m->InsAfterButton);
    EXPECT_EQ(m->InsBeforeButton->Value(), 0);
    TouchRow(f, 5);
    EXPECT_EQ(m->DestSnapshotLabel->Caption(), "E");
    EXPECT_TRUE(m->OKButton->Enabled());

    f.Grid->PaintNow();
    EXPECT_EQ(PixelIn(f, 5), ScaleColour(f.Grid->Color(), 0.75f));
    EXPECT_EQ(PixelIn(f, 2), f.ActiveColour);
    EXPECT_EQ(PixelIn(f, 3), f.ActiveColour);
    EXPECT_EQ(PixelIn(f, 4), f.CellColour);

    Sent.clear();
    Tap(*m, m->OKButton);
    EXPECT_EQ(SetlistNames(), (Names{"A", "D", "E", "B", "C", "F"}));
    EXPECT_EQ(Sent, (Msgs{"1861/5 1 4", "1861/5 1 4"}));
    EXPECT_EQ(f.Action, 0);
    EXPECT_EQ(f.MoveSelectionForm, nullptr);
    EXPECT_EQ(f.MoveButton->Value(), 0);
}

// Touched in the order row 5, row 1 and placed before row 3: the former setlist 5, then the
// former setlist 1 stand directly before the former setlist 3.
TEST_F(SetlistsFormTest, ATouchSelectionMovesInTheOrderTouched) {
    MakeSetlists({"A", "B", "C", "D", "E", "F"});
    TSetlistsForm& f = Open();
    Tap(f, f.MoveButton);
    TMoveSnapshotsForm* m = f.MoveSelectionForm;
    ASSERT_NE(m, nullptr);
    Tap(*m, m->TouchSelectButton);
    EXPECT_TRUE(m->TouchMode());
    EXPECT_EQ(m->SelectRangeButton->Value(), 0);
    EXPECT_EQ(f.SelectRangeButton->Value(), 0);
    EXPECT_EQ(m->TouchToSelectLabel->Caption(), "None");
    TouchRow(f, 5);
    EXPECT_EQ(m->TouchToSelectLabel->Caption(), "E");
    TouchRow(f, 1);
    EXPECT_EQ(m->TouchToSelectLabel->Caption(), "2 Setlists");
    // The destination row: "Before" comes on by itself.
    Tap(*m, m->DestSnapshotLabel);
    EXPECT_EQ(m->SelectedRowIndex, 3);
    EXPECT_EQ(m->InsBeforeButton->Value(), 1);
    TouchRow(f, 1);   // part of the move: not a destination
    EXPECT_EQ(m->DestIndex, -1);
    TouchRow(f, 3);
    EXPECT_EQ(m->DestSnapshotLabel->Caption(), "C");
    Sent.clear();
    Tap(*m, m->OKButton);
    EXPECT_EQ(SetlistNames(), (Names{"B", "E", "A", "C", "D", "F"}));
    EXPECT_EQ(Sent, (Msgs{"1861/5 4 2", "1861/5 0 2"}));
    EXPECT_EQ(f.MoveSelectionForm, nullptr);
}

// The range rules of the move panel: "to" before "from" swaps them; a destination inside the
// range is refused; a range grown over the destination clears it; cancel ends the move.
TEST_F(SetlistsFormTest, TheMovePanelKeepsARangeInOrderAndOutsideItsDestination) {
    MakeSetlists({"A", "B", "C", "D", "E", "F"});
    CommandList().Execute(SnapshotCommandSection, 222, 0, 0, false);   // "A" current
    TSetlistsForm& f = Open();
    Tap(f, f.MoveButton);
    TMoveSnapshotsForm* m = f.MoveSelectionForm;
    ASSERT_NE(m, nullptr);
    TouchRow(f, 4);
    Tap(*m, m->ToSnapshotLabel);
    EXPECT_EQ(m->SelectedRowIndex, 2);
    TouchRow(f, 2);
    EXPECT_EQ(m->FromIndex, 1);
    EXPECT_EQ(m->ToIndex, 3);
    TouchRow(f, 3);   // inside the range
    EXPECT_EQ(m->DestIndex, -1);
    TouchRow(f, 6);
    EXPECT_EQ(m->DestIndex, 5);
    // The range grows to row 6: the destination goes.
    Tap(*m, m->ToSnapshotLabel);
    TouchRow(f, 6);
    EXPECT_EQ(m->ToIndex, 5);
    EXPECT_EQ(m->DestIndex, -1);
    EXPECT_FALSE(m->OKButton->Enabled());
    Sent.clear();
    Tap(*m, m->CancelButton);
    EXPECT_EQ(f.MoveSelectionForm, nullptr);
    EXPECT_EQ(f.Action, 0);
    EXPECT_TRUE(Sent.empty());
    EXPECT_EQ(SetlistNames(), (Names{"A", "B", "C", "D", "E", "F"}));
    EXPECT_EQ(f.ActiveRow, 1);
}

// A load replaces the setlists: a move in progress ends and the grid shows the new list.
// Closing the panel takes its move panel with it.
TEST_F(SetlistsFormTest, ALoadOrClosingThePanelEndsAMoveInProgress) {
    MakeSetlists({"A", "B", "C"});
    TSetlistsForm& f = Open();
    Tap(f, f.MoveButton);
    TouchRow(f, 2);
    ASSERT_NE(f.MoveSelectionForm, nullptr);
    ReplaceSnapshotSetList(nullptr);
    SessionLoaded().Announce();
    MainThreadQueue().Drain();
    EXPECT_EQ(f.Action, 0);
    EXPECT_EQ(f.MoveSelectionForm, nullptr);
    EXPECT_EQ(f.Grid->Cells(1, 1), "");
    MakeSetlists({"X"});
    EXPECT_EQ(f.Grid->Cells(1, 1), "X");

    Tap(f, f.MoveButton);
    ASSERT_NE(f.MoveSelectionForm, nullptr);
    Tap(f, f.CloseButton);
    EXPECT_EQ(SetlistsForm(), nullptr);
    int32_t movePanels = 0;
    TCustomForm* main = MainUnit().MainForm;
    for (int32_t i = 0; i < main->ComponentCount(); ++i)
        if (dynamic_cast<TMoveSnapshotsForm*>(main->Components(i))) ++movePanels;
    EXPECT_EQ(movePanels, 0);
}

} // namespace

} // namespace zx::test_SetlistsFormTest
