#include <gtest/gtest.h>

#include "platform/Forms.h"
#include "platform/Grids.h"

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
}

TEST(StringGrid, PaintsItsCellsOnItsCanvas) {
    TOwned<TForm> form = MakeOwned<TForm>(nullptr);
    form->SetBounds(0, 0, 200, 100);
    auto* grid = Make<TStringGrid>(form.get());
    grid->SetParent(form.get());
    grid->SetBounds(0, 0, 200, 100);
    grid->SetColor(clWhite);
    grid->SetDefaultColWidth(50);
    grid->SetDefaultRowHeight(20);
    grid->SetCells(0, 0, "WWW");
    grid->Font().SetColor(clBlack);
    form->Show();
    grid->PaintNow();
    EXPECT_EQ(grid->Canvas().Pixel(50, 5), clGray);    // the line after the first column
    EXPECT_EQ(grid->Canvas().Pixel(5, 20), clGray);    // the line under the first row
    EXPECT_EQ(grid->Canvas().Pixel(60, 5), clWhite);
    int dark = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 50; ++x)
            if (grid->Canvas().Pixel(x, y) != clWhite) ++dark;
    EXPECT_GT(dark, 10);   // the text
}
