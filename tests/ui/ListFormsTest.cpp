#include <gtest/gtest.h>

#include "foundation/CommandManager.h"
#include "tests/ui/TouchTestSupport.h"
#include "platform/UnitState.h"
#include "ui/ListForms.h"
#include "tests/ui/TouchCallsTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_ListFormsTest {

using namespace zx;
using namespace zx::testing;

namespace {

struct tEntry {
    std::string Name;
};
using tEntries = tPXList<tEntry>;

constexpr int32_t EditMode = 1;
constexpr int32_t SelectMode = 2;

// Column 0 the item number, column 2 its name.
class TEntryListForm : public TListForm {
public:
    TEntryListForm(TComponent* AOwner, tEntries* AList) : TListForm(AOwner, AList), Entries(AList) {
        SetName("EntryListForm");
        EditActions.set(EditMode);
        SelectActions.set(SelectMode);
        EditColumns.set(2);
        DefaultEditColumn = 2;
    }
    void FillRow(int32_t ARow) override {
        if (ARow < 1 || ARow > Entries->Count()) return;
        Grid->SetCells(0, ARow, std::to_string(ARow));
        Grid->SetCells(2, ARow, Entries->Items(ARow - 1)->Name);
    }
    void SelectHeader(int32_t ACol) override { Headers.push_back(ACol); }
    void EditorExit(int32_t ACol, int32_t ARow) override {
        Exits.push_back({ACol, ARow});
        TListForm::EditorExit(ACol, ARow);
    }
    tEntries* Entries;
    std::vector<int32_t> Headers;
    std::vector<TPoint> Exits;
};

class ListForms : public TouchFixture {
protected:
    void SetUp() override {
        TouchFixture::SetUp();
        TouchFormsGlobals().RestoreFormPlacements = true;
    }
    void TearDown() override {
        if (Form) Form->Free();
        ResetAllUnits();
        TouchFixture::TearDown();
    }
    void Fill(int32_t n) {
        Entries.Clear();
        for (int32_t i = 0; i < n; ++i) Entries.Add(std::make_unique<tEntry>(tEntry{"item " + std::to_string(i + 1)}));
    }
    TEntryListForm* Open(int32_t n, TGridOptions extra = 0) {
        Fill(n);
        Form = CreateForm<TEntryListForm>(Main, &Entries);
        if (extra) {
            Form->Grid->SetOptions(Form->Grid->Options() | extra);
            Form->FillGrid();
        }
        Form->Show();
        return Form;
    }
    // A point in the form on a grid row (1-based item rows) in a column.
    TPoint RowPoint(int32_t Row, int32_t Col = 2) const {
        TRect r = Form->Grid->CellRect(Col, Row);
        return {Form->Grid->Left() + 1 + r.Left + 5, Form->Grid->Top() + 1 + r.Top + 5};
    }
    void TouchRow(int32_t Row, int32_t Col = 2) {
        TPoint p = RowPoint(Row, Col);
        Tap(*Form, p.X, p.Y);
    }
    // A button on the selection panel.
    void TapPanelButton(tPXButton32& B) {
        TPoint c = Centre(B);
        Tap(*Form, Form->SelectPanel->Left() + c.X, Form->SelectPanel->Top() + c.Y);
    }
    std::vector<int32_t> SelectedRows() const {
        std::vector<int32_t> rows;
        for (int32_t r = 1; r <= Entries.Count(); ++r)
            if (Form->IsSelected(r)) rows.push_back(r);
        return rows;
    }

    tEntries Entries{0, "Entries"};
    TEntryListForm* Form = nullptr;
};

TEST_F(ListForms, AShortListFillsItsRowsBlanksTheRestAndScrollsOnePage) {
    Open(3);
    TStringGrid& g = *Form->Grid;
    // Text left over from a longer list is cleared.
    g.SetCells(2, 7, "stale");
    Form->GetValues();
    EXPECT_EQ(Form->PageRows(), 12);
    EXPECT_EQ(g.RowCount(), 13);
    EXPECT_EQ(g.RowHeights(0), 16);
    EXPECT_EQ(g.Cells(2, 1), "item 1");
    EXPECT_EQ(g.Cells(2, 3), "item 3");
    for (int32_t r = 4; r <= 12; ++r) EXPECT_EQ(g.Cells(2, r), "") << r;
    EXPECT_EQ(Form->Scroller->PageSize(), 12);
    EXPECT_EQ(Form->Scroller->MinValue(), Form->Scroller->MaxValue());
    EXPECT_EQ(Form->Scroller->Value(), 1);
}

TEST_F(ListForms, AFormWithoutFillRowRaisesTheAbstractError) {
    Fill(1);
    auto* f = CreateForm<TListForm>(Main);   // no list: nothing to fill yet
    f->List = &Entries;
    EXPECT_THROW(f->FillGrid(), EAbstractError);
    f->List = nullptr;
    f->Free();
}

TEST_F(ListForms, ALongListScrollsByScrollerWheelAndActiveRow) {
    Open(300);
    TStringGrid& g = *Form->Grid;
    EXPECT_EQ(g.RowCount(), 301);
    EXPECT_EQ(Form->Scroller->MaxValue(), 300 - 12 + 1);
    EXPECT_EQ(g.Cells(2, 300), "item 300");

    // Dragging the scroller's knob to the end shows the last page.
    tVScroller32& s = *Form->Scroller;
    TPoint knob{s.Left() + s.rKnob.Left + 5, s.Top() + s.rKnob.Top + 5};
    SimulateTouch(*Form, TTouchAction::Down, knob.X, knob.Y);
    SimulateTouch(*Form, TTouchAction::Move, knob.X, knob.Y + s.Height());
    SimulateTouch(*Form, TTouchAction::Up, knob.X, knob.Y + s.Height());
    EXPECT_EQ(g.TopRow(), 289);
    EXPECT_EQ(s.Value(), 289);

    // The scroller follows the grid.
    g.SetTopRow(100);
    EXPECT_EQ(s.Value(), 100);
    EXPECT_TRUE(g.DoMouseWheel(0, -120, {10, 10}));
    EXPECT_EQ(g.TopRow(), 101);
    EXPECT_EQ(s.Value(), 101);

    // A row out of sight comes to the top; a row in sight leaves the grid where it is.
    Form->SetActiveRow(250);
    EXPECT_EQ(g.TopRow(), 250);
    EXPECT_EQ(s.Value(), 250);
    Form->SetActiveRow(255);
    EXPECT_EQ(g.TopRow(), 250);
    EXPECT_EQ(Form->ActiveRow, 255);
}

TEST_F(ListForms, KeysReachTheGridOnceTheFormShowsAndAgainAfterATouchOnTheForm) {
    Main->SetFocus();   // the user works in the main window
    Open(20);
    TStringGrid& g = *Form->Grid;
    EXPECT_EQ(Form->ActiveControl(), &g);
    ASSERT_EQ(FocusedControl(), &g);
    // Escape typed now ends a running action in the grid's key handler.
    Form->SetAction(SelectMode);
    SimulateKey(*FocusedControl(), VK_ESCAPE);
    EXPECT_EQ(Form->Action, 0);

    // Another window takes the keys; a touch on a bare part of the form gives them back.
    Main->SetFocus();
    ASSERT_NE(FocusedControl(), &g);
    Tap(*Form, Form->ClientWidth() - 4, 100);
    ASSERT_EQ(FocusedControl(), &g);
    Form->SetAction(SelectMode);
    SimulateKey(*FocusedControl(), VK_RETURN);
    EXPECT_EQ(Form->Action, 0);

    // Hidden and shown again, the form hands the keys to its grid once more.
    Main->SetFocus();
    Form->Hide();
    Form->Show();
    EXPECT_EQ(FocusedControl(), &g);
}

TEST_F(ListForms, TouchesSelectRowsAndHeaderAndIgnoreBlankRows) {
    Open(5);
    TouchRow(3);
    EXPECT_EQ(Form->ActiveRow, 3);
    EXPECT_TRUE(Form->CellHighlighted(0, 3));
    EXPECT_FALSE(Form->CellHighlighted(0, 2));
    TouchRow(9);   // a blank row
    EXPECT_EQ(Form->ActiveRow, 3);
    TPoint head{Form->Grid->Left() + 1 + 80, Form->Grid->Top() + 1 + 5};
    Tap(*Form, head.X, head.Y);
    ASSERT_EQ(Form->Headers.size(), 1u);
    EXPECT_EQ(Form->Headers[0], 1);
    // A mouse press in the grid selects too.
    TPoint p = RowPoint(4);
    SimulateMouse(*Form, TMouseAction::Down, mbLeft, p.X, p.Y);
    SimulateMouse(*Form, TMouseAction::Up, mbLeft, p.X, p.Y);
    EXPECT_EQ(Form->ActiveRow, 4);

    // The active row is drawn in the active colour, the others in the cell colour.
    Form->Grid->PaintNow();
    TRect r4 = Form->Grid->CellRect(2, 4), r2 = Form->Grid->CellRect(2, 2);
    EXPECT_EQ(Form->Grid->Canvas().Pixel(r4.Right - 3, r4.Top + 8), Form->ActiveColour);
    EXPECT_EQ(Form->Grid->Canvas().Pixel(r2.Right - 3, r2.Top + 8), Form->CellColour);
    EXPECT_EQ(Form->ActiveColour, ScaleColour(0xBBB0AE, 1.4f));
}

TEST_F(ListForms, SelectModeTakesRangesWithTheRangeButtonAndTogglesSingleRows) {
    Open(8);
    Form->SetAction(SelectMode);
    ASSERT_TRUE(Form->SelectList);
    EXPECT_TRUE(Form->SelectPanel->VisibleFlag());
    EXPECT_EQ(Form->SelectList->Description.str(), "SelectList");
    EXPECT_FALSE(Form->SelectConfirmButton->Enabled());
    EXPECT_EQ(Form->SelectConfirmButton->Caption(), "Confirm");
    EXPECT_EQ(Form->SelectCancelButton->Caption(), "Cancel");
    EXPECT_EQ(Form->SelectRangeButton->Caption(), "Select_Range");

    TouchRow(2);
    TapPanelButton(*Form->SelectRangeButton);
    ASSERT_EQ(Form->SelectRangeButton->Value(), 1);
    TouchRow(5);
    EXPECT_EQ(SelectedRows(), (std::vector<int32_t>{2, 3, 4, 5}));
    EXPECT_TRUE(Form->SelectConfirmButton->Enabled());
    // Backwards from a selected row onto a selected one: this row toggles alone.
    TouchRow(3);
    EXPECT_EQ(SelectedRows(), (std::vector<int32_t>{2, 4, 5}));
    TapPanelButton(*Form->SelectRangeButton);   // range off
    TouchRow(2);
    EXPECT_EQ(SelectedRows(), (std::vector<int32_t>{4, 5}));

    TapPanelButton(*Form->SelectAllButton);
    EXPECT_EQ(SelectedRows().size(), 8u);
    Form->SetSelectList(0, 0, false, false);
    EXPECT_EQ(Form->SelectAllButton->Value(), 0);   // no longer all

    // The same mode again ends it.
    Form->SetAction(SelectMode);
    EXPECT_EQ(Form->Action, 0);
    EXPECT_FALSE(Form->SelectList);
    EXPECT_FALSE(Form->SelectPanel->VisibleFlag());
    EXPECT_TRUE(SelectedRows().empty());

    // A hidden-panel mode; the cancel button ends it.
    Form->HideSelectionForm.set(SelectMode);
    Form->SetAction(SelectMode);
    EXPECT_FALSE(Form->SelectPanel->VisibleFlag());
    Form->SelectCancelButtonChange(Form->SelectCancelButton);
    EXPECT_EQ(Form->Action, 0);
    EXPECT_EQ(Form->SelectCancelButton->Value(), 0);
    // Modes above 255 belong to no set.
    Form->SetAction(SelectMode + 256);
    EXPECT_FALSE(Form->SelectList);
}

TEST_F(ListForms, DeleteSelectionRunsTheCommandOncePerSelectedItemByItsCurrentIndex) {
    Open(6);
    std::vector<int32_t> indexes;
    EnsureCommandList();
    CommandList().CreateItem(77, 3, "delete entry", 0,
                             [&](tCommandList*, uint16_t, int32_t anIndex, int32_t, bool ToNetwork) {
                                 EXPECT_TRUE(ToNetwork);
                                 indexes.push_back(anIndex);
                                 Entries.Delete(anIndex);
                             },
                             0, 0);
    Form->SelectConfirmButton->MessageHeader = (77u << 16) | 3u;
    Form->SetAction(SelectMode);
    Form->SetSelectList(1, 1, false, true);   // item 2
    Form->SetSelectList(5, 5, false, true);   // item 6
    Form->SetSelectList(3, 3, false, true);   // item 4
    Form->Grid->SetRow(6);
    Form->DeleteSelection();
    // Items are found again after every deletion: 6 has moved down by one when it comes.
    EXPECT_EQ(indexes, (std::vector<int32_t>{1, 4, 2}));
    ASSERT_EQ(Entries.Count(), 3);
    EXPECT_EQ(Entries.Items(2)->Name, "item 5");
    EXPECT_EQ(Form->Grid->Cells(2, 3), "item 5");
    EXPECT_EQ(Form->Grid->Cells(2, 4), "");
    EXPECT_EQ(Form->ActiveRow, 0);
}

TEST_F(ListForms, RemovedItemsPullTheCurrentRowOntoTheLastItem) {
    Open(10, goVertLine);
    Form->Grid->SetRow(9);
    ASSERT_EQ(Form->Grid->Row(), 9);
    Entries.Delete(9);
    Entries.Delete(8);
    Entries.Delete(7);
    Form->FillGrid();
    EXPECT_EQ(Form->Grid->Row(), 7);
}

TEST_F(ListForms, RowsAreSelectedAsRangesByDragAndShiftClick) {
    Open(300, goVertLine | goRowSelect | goRangeSelect);
    TStringGrid& g = *Form->Grid;
    TPoint a = RowPoint(2), b = RowPoint(6);
    SimulateMouse(*Form, TMouseAction::Down, mbLeft, a.X, a.Y);
    SimulateMouse(*Form, TMouseAction::Move, mbLeft, b.X, b.Y);
    SimulateMouse(*Form, TMouseAction::Up, mbLeft, b.X, b.Y);
    EXPECT_EQ(g.Selection(), (TGridRect{0, 2, 2, 6}));
    TPoint c = RowPoint(9);
    SimulateMouse(*Form, TMouseAction::Down, mbLeft, c.X, c.Y, ssShift);
    SimulateMouse(*Form, TMouseAction::Up, mbLeft, c.X, c.Y, ssShift);
    EXPECT_EQ(g.Selection(), (TGridRect{0, 2, 2, 9}));
    // Blank rows cannot be chosen.
    g.SetRow(301);
    EXPECT_EQ(g.Row(), 300);
}

TEST_F(ListForms, EditModeEditsInPlaceAndEscapeRestoresTheRow) {
    std::vector<TRect> shown;
    int hidden = 0;
    ::testsupport::tTouchCallsDouble keypad;
    keypad.OnShowTextKeypad = [&](tPXEdit32*, const TRect& R, int32_t) { shown.push_back(R); };
    keypad.OnHideTextKeypad = [&](tPXEdit32*) { ++hidden; };
    Open(20);
    TStringGrid& g = *Form->Grid;
    Form->SetAction(EditMode);
    EXPECT_EQ(Form->ActiveRow, 1);
    ASSERT_TRUE(g.EditorShown());
    EXPECT_EQ(g.Col(), 2);
    EXPECT_EQ(g.Row(), 1);
    TEdit* editor = g.InplaceEditor();
    ASSERT_NE(dynamic_cast<tPXEdit32*>(editor), nullptr);   // the keypad serves it
    EXPECT_EQ(editor->Text(), "item 1");
    ASSERT_EQ(shown.size(), 1u);
    TRect cell = g.CellRect(2, 1);
    EXPECT_EQ(shown[0], Bounds(g.Left() + 1 + cell.Left, g.Top() + 1 + cell.Top, cell.Width(), cell.Height()));

    editor->SetText("renamed");
    EXPECT_EQ(g.Cells(2, 1), "renamed");
    // Tab goes down a row: the edit of row 1 ends and the keypad follows.
    SimulateKey(*editor, VK_TAB, char(VK_TAB));
    EXPECT_EQ(g.Row(), 2);
    ASSERT_FALSE(Form->Exits.empty());
    EXPECT_EQ(Form->Exits.back().Y, 1);
    EXPECT_EQ(shown.size(), 2u);
    EXPECT_TRUE(g.EditorShown());
    EXPECT_EQ(g.InplaceEditor()->Text(), "item 2");

    // A touch on a column that may not be edited leaves the edit where it is.
    TouchRow(5, 0);
    EXPECT_EQ(g.Col(), 2);

    g.InplaceEditor()->SetText("typo");
    SimulateKey(*g.InplaceEditor(), VK_ESCAPE, char(VK_ESCAPE));
    EXPECT_EQ(g.Cells(2, 2), "item 2");   // filled again from the list
    EXPECT_EQ(Form->Action, 0);
    EXPECT_FALSE(g.EditorShown());
    EXPECT_EQ(Form->ActiveRow, 0);
    EXPECT_GE(hidden, 1);
    // "renamed" stays in the grid until the list says otherwise (the form stores nothing here).
    EXPECT_EQ(g.Cells(2, 1), "renamed");
}

TEST_F(ListForms, DraggingAColumnWiderTakesTheWidthFromItsNeighbour) {
    struct Case { int32_t Drag, Col0, Col1; } cases[] = {{10, 85, 14}, {-30, 45, 54}, {100, 97, 2}};
    for (const Case& c : cases) {
        Open(3);
        TStringGrid& g = *Form->Grid;
        int32_t total = g.GridWidth();
        int32_t x = g.Left() + 1 + 75, y = g.Top() + 1 + 8;   // the line after column 0 in the header
        SimulateMouse(*Form, TMouseAction::Down, mbLeft, x, y);
        SimulateMouse(*Form, TMouseAction::Move, mbLeft, x + c.Drag, y);
        SimulateMouse(*Form, TMouseAction::Up, mbLeft, x + c.Drag, y);
        EXPECT_EQ(g.ColWidths(0), c.Col0) << c.Drag;
        EXPECT_EQ(g.ColWidths(1), c.Col1) << c.Drag;
        EXPECT_EQ(g.GridWidth(), total) << c.Drag;
        Form->Free();
        Form = nullptr;
        ResetListFormsGlobals();   // each case starts from the designed widths
    }
}

TEST_F(ListForms, ColumnWidthsLastForTheRunAndAreWrittenAtTheEnd) {
    Open(3);
    Form->Grid->SetColWidths(0, 90);
    Form->Grid->SetColWidths(2, 259);
    Form->SortColumn = 2;
    Form->Free();
    Form = nullptr;
    Open(3);
    EXPECT_EQ(Form->Grid->ColWidths(0), 90);
    EXPECT_EQ(Form->Grid->ColWidths(2), 259);
    EXPECT_EQ(Form->SortColumn, 2);
    Form->ResetWidthsButtonChange(Form->ResetWidthsButton);
    EXPECT_EQ(Form->Grid->ColWidths(0), 75);
    EXPECT_EQ(Form->Grid->ColWidths(2), 274);
    Form->Grid->SetColWidths(0, 70);
    Form->Free();
    Form = nullptr;

    Globals().SettingsFile = (Folder / "ZX9.INI").string();
    SaveListColumnWidths();
    EXPECT_NE(ReadText(Folder / "ZX9.INI").find("EntryListForm=" + std::to_string(ProgramVersion().Build) +
                                                ",2,70,24,274"),
              std::string::npos);
    EXPECT_TRUE(ListFormsGlobals().ListColWidths.empty());
    // After a restart (empty table) the designed widths return.
    Open(3);
    EXPECT_EQ(Form->Grid->ColWidths(0), 75);
}

TEST_F(ListForms, LongFormNamesFindTheirRecordAgain) {
    Fill(2);
    for (int i = 0; i < 2; ++i) {
        auto* f = CreateForm<TEntryListForm>(Main, &Entries);
        f->SetName("AListFormWithAVeryLongComponentName_X");
        f->ReadColWidths();
        if (i == 1) { EXPECT_EQ(f->Grid->ColWidths(1), 40); }
        f->Grid->SetColWidths(1, 40);
        f->Free();
    }
    ASSERT_EQ(ListFormsGlobals().ListColWidths.size(), 1u);
    EXPECT_EQ(ListFormsGlobals().ListColWidths[0].FormName.str(), "AListFormWithAVeryLongComponent");
}

} // namespace

}  // namespace zx::test_ListFormsTest
