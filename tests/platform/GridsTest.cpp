#include <gtest/gtest.h>

#include <vector>

#include "platform/widgets/Dialogs.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Grids.h"
#include "platform/widgets/Input.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_GridsTest {

using namespace zx;

TEST(StringGrid, CellsKeepTheirTextWhenTheGridChangesSize) {
    TOwned<TStringGrid> grid = MakeOwned<TStringGrid>(nullptr);
    grid->SetColCount(3);
    grid->SetRowCount(2);
    grid->SetCells(2, 1, "Aux 3");
    grid->SetCells(0, 0, "Input");
    grid->SetCells(3, 0, "outside");   // ignored
    EXPECT_EQ(grid->Cells(2, 1), "Aux 3");
    EXPECT_EQ(grid->Cells(3, 0), "");
    EXPECT_EQ(grid->Cells(-1, 0), "");
    grid->SetColCount(4);
    grid->SetRowCount(3);
    EXPECT_EQ(grid->Cells(2, 1), "Aux 3");
    EXPECT_EQ(grid->Cells(0, 0), "Input");
    EXPECT_EQ(grid->Cells(3, 2), "");
    grid->SetColCount(2);
    EXPECT_EQ(grid->Cells(0, 0), "Input");
    grid->SetColCount(3);
    EXPECT_EQ(grid->Cells(2, 1), "");   // gone with its column
    grid->SetDefaultRowHeight(30);
    EXPECT_EQ(grid->DefaultRowHeight(), 30);
    EXPECT_EQ(grid->RowHeights(2), 30);
    // Objects go with their cells; a cleared row loses both.
    TObject marker;
    grid->SetObjects(1, 1, &marker);
    grid->SetRowCount(4);
    EXPECT_EQ(grid->Objects(1, 1), &marker);
    grid->ClearRow(1);
    EXPECT_EQ(grid->Objects(1, 1), nullptr);
    EXPECT_EQ(grid->Cells(0, 1), "");
}

TEST(StringGrid, PaintsItsCellsOnItsCanvas) {
    TOwned<TForm> form = MakeOwned<TForm>(nullptr);
    form->SetBounds(0, 0, 200, 100);
    auto* grid = Make<TStringGrid>(form.get());
    grid->SetParent(form.get());
    grid->SetBounds(0, 0, 200, 100);
    grid->SetFixedCols(0);
    grid->SetFixedRows(0);
    grid->SetColor(clWhite);
    grid->SetDefaultColWidth(50);
    grid->SetDefaultRowHeight(20);
    grid->SetCells(0, 0, "WWW");
    grid->Font().SetColor(clBlack);
    grid->SetOptions(goVertLine | goHorzLine);
    form->Show();
    grid->PaintNow();
    EXPECT_EQ(grid->Canvas().Pixel(50, 25), clGray);   // the line after the first column
    EXPECT_EQ(grid->Canvas().Pixel(25, 20), clGray);   // the line under the first row
    EXPECT_EQ(grid->Canvas().Pixel(60, 25), clWhite);
    int dark = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 50; ++x)
            if (grid->Canvas().Pixel(x, y) != clWhite && grid->Canvas().Pixel(x, y) != ColorToRGB(clHighlight)) ++dark;
    EXPECT_GT(dark, 10);   // the text
}

namespace {

// A 4 x 20 grid with one fixed row and column, cells 40 x 20 without lines, 200 x 105.
class Grids : public ::testing::Test {
protected:
    void SetUp() override {
        Form = MakeOwned<TForm>(nullptr);
        Form->SetBorderStyle(bsNone);
        Form->SetBounds(0, 0, 300, 200);
        G = Make<TStringGrid>(Form.get());
        G->SetParent(Form.get());
        G->SetColCount(4);
        G->SetRowCount(20);
        G->SetDefaultColWidth(40);
        G->SetDefaultRowHeight(20);
        G->SetGridLineWidth(0);
        G->SetBounds(10, 10, 200, 105);   // rows 1..4 shown whole under the header
        for (int32_t r = 0; r < 20; ++r)
            for (int32_t c = 0; c < 4; ++c) G->SetCells(c, r, std::to_string(c) + ":" + std::to_string(r));
        Form->Show();
    }
    TOwned<TForm> Form;
    TStringGrid* G = nullptr;
};

TEST_F(Grids, KeysMoveTheCurrentCellAndOnSelectCellMayRefuse) {
    G->SetOptions(G->Options() | goTabs);
    G->OnSelectCell = [](TObject*, int32_t ACol, int32_t ARow, bool& Can) { Can = !(ACol == 2 && ARow == 3); };
    EXPECT_EQ(G->VisibleRowCount(), 4);
    struct Step { uint16_t Key; TShiftState Shift; int32_t Col, Row, Top; } steps[] = {
        {VK_DOWN, 0, 1, 2, 1},       {VK_RIGHT, 0, 2, 2, 1},   {VK_DOWN, 0, 2, 2, 1},   // 2:3 refused
        {VK_LEFT, 0, 1, 2, 1},       {VK_NEXT, 0, 1, 6, 5},    {VK_PRIOR, 0, 1, 2, 1},
        {VK_END, ssCtrl, 1, 19, 16}, {VK_HOME, ssCtrl, 1, 1, 1}, {VK_UP, 0, 1, 1, 1},    // no row above
        {VK_TAB, 0, 2, 1, 1},        {VK_TAB, 0, 3, 1, 1},     {VK_TAB, 0, 1, 2, 1},    // wraps to the next row
        {VK_TAB, ssShift, 3, 1, 1},
    };
    for (const Step& s : steps) {
        uint16_t key = s.Key;
        G->KeyDown(key, s.Shift);
        EXPECT_EQ(G->Col(), s.Col) << s.Key;
        EXPECT_EQ(G->Row(), s.Row) << s.Key;
        EXPECT_EQ(G->TopRow(), s.Top) << s.Key;
    }
    // The same keys arrive through the window system.
    SimulateKey(*G, VK_DOWN);
    EXPECT_EQ(G->Row(), 2);
    // Moves made by the program ask too.
    G->SetCol(2);
    G->SetRow(3);
    EXPECT_EQ(G->Row(), 2);
}

TEST_F(Grids, APressWhoseCellOpensABoxStartsNoDrag) {
    // The box takes the release from the window system; the moves after it are the
    // pointer's only, with the button no longer held.
    TMessageBoxHook before = SetMessageBoxHook([](const TMessageBoxRequest&) { return mrOk; });
    int32_t boxes = 0;
    G->OnSelectCell = [&](TObject*, int32_t, int32_t ARow, bool&) {
        if (ARow == 1) {
            ++boxes;
            MessageBox("Proceed?", "Confirm", mtConfirmation, mbOK);
        }
    };
    SimulateMouse(*G, TMouseAction::Down, mbLeft, 45, 25);
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(GetCaptureControl(), nullptr);
    SimulateMouse(*G, TMouseAction::Move, mbLeft, 125, 65);
    EXPECT_EQ(G->Selection(), (TGridRect{1, 1, 1, 1}));
    SimulateMouse(*G, TMouseAction::Up, mbLeft, 125, 65);
    EXPECT_EQ(G->Selection(), (TGridRect{1, 1, 1, 1}));
    // A press without a box drags as before.
    SimulateMouse(*G, TMouseAction::Down, mbLeft, 45, 45);
    SimulateMouse(*G, TMouseAction::Move, mbLeft, 125, 65);
    SimulateMouse(*G, TMouseAction::Up, mbLeft, 125, 65);
    EXPECT_EQ(G->Selection(), (TGridRect{1, 2, 3, 3}));
    SetMessageBoxHook(before);
}

TEST_F(Grids, MouseDragAndShiftClickSelectRanges) {
    int32_t topLefts = 0;
    G->OnTopLeftChanged = [&](TObject*) { ++topLefts; };
    // Cell (c, r) for r >= 1 shown at x = c * 40, y = r * 20 (top row 1).
    SimulateMouse(*G, TMouseAction::Down, mbLeft, 45, 25);
    SimulateMouse(*G, TMouseAction::Move, mbLeft, 125, 65);
    SimulateMouse(*G, TMouseAction::Up, mbLeft, 125, 65);
    EXPECT_EQ(G->Selection(), (TGridRect{1, 1, 3, 3}));
    SimulateMouse(*G, TMouseAction::Down, mbLeft, 85, 85, ssShift);
    SimulateMouse(*G, TMouseAction::Up, mbLeft, 85, 85, ssShift);
    EXPECT_EQ(G->Selection(), (TGridRect{1, 1, 2, 4}));
    // Dragging below the grid scrolls on row by row.
    SimulateMouse(*G, TMouseAction::Down, mbLeft, 45, 25);
    SimulateMouse(*G, TMouseAction::Move, mbLeft, 45, 150);
    SimulateMouse(*G, TMouseAction::Move, mbLeft, 45, 150);
    SimulateMouse(*G, TMouseAction::Up, mbLeft, 45, 150);
    EXPECT_EQ(G->Selection(), (TGridRect{1, 1, 1, 6}));
    EXPECT_EQ(G->TopRow(), 3);
    EXPECT_GE(topLefts, 2);
    // Whole rows; a click on the fixed cells selects nothing.
    G->SetOptions(G->Options() | goRowSelect);
    G->SetTopRow(1);
    SimulateMouse(*G, TMouseAction::Down, mbLeft, 85, 45);
    SimulateMouse(*G, TMouseAction::Up, mbLeft, 85, 45);
    SimulateMouse(*G, TMouseAction::Down, mbLeft, 5, 85);
    SimulateMouse(*G, TMouseAction::Up, mbLeft, 5, 85);
    EXPECT_EQ(G->Selection(), (TGridRect{1, 2, 3, 2}));
    // Without range selection only the current cell is selected.
    G->SetOptions(goFixedVertLine);
    G->SetSelection({1, 1, 3, 3});
    EXPECT_EQ(G->Selection(), (TGridRect{3, 3, 3, 3}));
}

TEST_F(Grids, DraggingAHeaderLineSizesTheColumnThroughOnColumnResized) {
    std::vector<std::pair<int32_t, int32_t>> events;
    G->OnColumnResized = [&](TObject*, int32_t ACol, int32_t& NewWidth) {
        events.push_back({ACol, NewWidth});
        if (NewWidth > 60) NewWidth = 60;
    };
    auto drag = [&](int32_t X, int32_t DX) {
        SimulateMouse(*G, TMouseAction::Down, mbLeft, X, 5);
        SimulateMouse(*G, TMouseAction::Move, mbLeft, X + DX, 5);
        SimulateMouse(*G, TMouseAction::Up, mbLeft, X + DX, 5);
    };
    drag(80, 10);   // no column sizing: nothing
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(G->ColWidths(1), 40);
    G->SetOptions(G->Options() | goColSizing);
    drag(80, 10);
    drag(40, 50);    // the handler holds column 0 at 60
    drag(60 + 40 + 10, -49);   // column 1 (50 wide, right line at 110) down to 1: dropped
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], std::make_pair(1, 50));
    EXPECT_EQ(events[1], std::make_pair(0, 90));
    EXPECT_EQ(G->ColWidths(0), 60);
    EXPECT_EQ(G->ColWidths(1), 50);
    EXPECT_EQ(G->Row(), 1);   // header drags move no cell
}

TEST_F(Grids, TheInPlaceEditorEditsTheCurrentCell) {
    std::vector<std::string> stored;
    G->OnSetEditText = [&](TObject*, int32_t, int32_t, const std::string& V) { stored.push_back(V); };
    uint16_t f2 = VK_F2;
    G->KeyDown(f2, 0);
    EXPECT_FALSE(G->EditorShown());   // not without goEditing
    G->SetOptions(G->Options() | goEditing);
    G->SetRow(2);
    G->KeyDown(f2, 0);
    ASSERT_TRUE(G->EditorShown());
    TEdit* e = G->InplaceEditor();
    EXPECT_EQ(e->Text(), "1:2");
    EXPECT_EQ(e->BoundsRect(), G->CellRect(1, 2));
    e->SetText("new");
    EXPECT_EQ(G->Cells(1, 2), "new");
    EXPECT_EQ(stored, std::vector<std::string>{"new"});
    SimulateKey(*e, VK_ESCAPE, char(VK_ESCAPE));
    EXPECT_FALSE(G->EditorShown());
    EXPECT_EQ(G->Cells(1, 2), "1:2");   // the text before the edit
    EXPECT_EQ(stored, (std::vector<std::string>{"new", "1:2"}));
    // Enter opens it again; Down in the editor moves on and, always shown, the editor follows.
    G->SetOptions(G->Options() | goAlwaysShowEditor);
    ASSERT_TRUE(G->EditorShown());
    SimulateKey(*G->InplaceEditor(), VK_DOWN);
    EXPECT_EQ(G->Row(), 3);
    EXPECT_TRUE(G->EditorShown());
    EXPECT_EQ(G->InplaceEditor()->Text(), "1:3");
    EXPECT_EQ(G->InplaceEditor()->BoundsRect(), G->CellRect(1, 3));
}

TEST_F(Grids, TheWheelMovesTheCurrentRowOrScrolls) {
    EXPECT_TRUE(G->DoMouseWheel(0, -120, {5, 5}));
    EXPECT_EQ(G->Row(), 2);
    EXPECT_TRUE(G->DoMouseWheel(0, 120, {5, 5}));
    EXPECT_EQ(G->Row(), 1);
    // Rows that may not be chosen: the view scrolls instead.
    G->OnSelectCell = [](TObject*, int32_t, int32_t, bool& Can) { Can = false; };
    G->DoMouseWheel(0, -120, {5, 5});
    EXPECT_EQ(G->Row(), 1);
    EXPECT_EQ(G->TopRow(), 2);
    // A handler that takes the turn stops the grid's own handling.
    G->OnMouseWheelDown = [](TObject*, TShiftState, TPoint, bool& Handled) { Handled = true; };
    G->DoMouseWheel(0, -120, {5, 5});
    EXPECT_EQ(G->TopRow(), 2);
}

TEST_F(Grids, OwnerDrawnCellsGetTheirStateAndFollowTheScroll) {
    std::vector<std::pair<TPoint, TGridDrawState>> drawn;
    G->DefaultDrawing = false;
    G->OnDrawCell = [&](TObject*, int32_t ACol, int32_t ARow, const TRect& R, TGridDrawState State) {
        drawn.push_back({{ACol, ARow}, State});
        G->Canvas().Brush.Color = (State & gdFixed) ? clRed : (State & gdSelected) ? clBlue : clLime;
        G->Canvas().Brush.Style = bsSolid;
        G->Canvas().FillRect(R);
    };
    G->SetOptions(G->Options() | goRowSelect);
    G->SetTopRow(10);
    G->SetRow(11);
    G->PaintNow();
    EXPECT_EQ(G->TopRow(), 10);
    EXPECT_EQ(G->Canvas().Pixel(5, 5), clRed);       // fixed header
    EXPECT_EQ(G->Canvas().Pixel(45, 25), clLime);    // row 10
    EXPECT_EQ(G->Canvas().Pixel(45, 45), clBlue);    // row 11, the whole row
    EXPECT_EQ(G->Canvas().Pixel(125, 45), clBlue);
    int32_t col, row;
    ASSERT_TRUE(G->MouseToCell(125, 45, col, row));
    EXPECT_EQ(col, 3);
    EXPECT_EQ(row, 11);
    EXPECT_TRUE(G->CellRect(1, 5).IsEmpty());   // scrolled away
    bool sawRowNine = false;
    for (auto& d : drawn)
        if (d.first.Y == 9) sawRowNine = true;
    EXPECT_FALSE(sawRowNine);
}

} // namespace

}  // namespace zx::test_GridsTest
