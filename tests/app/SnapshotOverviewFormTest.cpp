// The snapshot overview as the program is wired: opened and closed by its command, its rows,
// marks, colours and scope icons as drawn, a touch that selects the next snapshot, and the
// setlist it follows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/CommandManager.h"
#include "platform/MainThread.h"
#include "snapshots/Setlists.h"
#include "snapshots/SnapshotData.h"
#include "snapshots/forms/SnapshotOverviewForm.h"
#include "snapshots/forms/SnapshotSetlistAddEntryForm.h"
#include "tests/io/PanelTestSupport.h"
#include "tests/session/MainUnitTestSupport.h"
#include "tests/upward/LinkCallsDouble.h"
#include "ui/Meters32.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_SnapshotOverviewFormTest {

namespace {

using Msgs = std::vector<std::string>;

class SnapshotOverviewFormTest : public mainunittest::MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        MakeForm().LoadSession(WriteSession("overview.ses", 14));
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
            s.CrossFadeTime = 0;
            s.SkipPrevNext = false;
            s.GroupNumber = 0;
        }
        l.CurrentSnapshotIndex = 1;
        l.SurfaceSnapshotIndex = 2;
        l.ChangedSinceSnapshot = 0;
        l.WhiteText = false;
        Links.OnNetBroadcastMirrorCommand = [this](uint16_t S, uint16_t Sub, int32_t I, bool, int32_t V) {
            Sent.push_back(std::to_string(S) + "/" + std::to_string(Sub) + " " + std::to_string(I) + " " +
                           std::to_string(V));
        };
    }
    void TearDown() override {
        if (TSnapshotOverviewForm* f = SnapshotOverviewForm()) f->Free();
        if (TSnapshotSetlistAddEntryForm* f = SnapshotSetlistAddEntryForm()) f->Free();
        MainThreadQueue().Drain();
        MainFormFixture::TearDown();
    }
    static void Run(int32_t Value) {
        CommandList().Execute(SnapshotOverviewCommandSection, SnapshotOverviewSubID, 0, Value, true);
        MainThreadQueue().Drain();
    }
    TSnapshotOverviewForm& Open() {
        Run(1);
        EXPECT_NE(SnapshotOverviewForm(), nullptr);
        return *SnapshotOverviewForm();
    }
    static TColor PixelIn(TSnapshotOverviewForm& F, int32_t Col, int32_t Row, int32_t X, int32_t Y) {
        const TRect r = F.Grid->CellRect(Col, Row);
        return F.Grid->Canvas().Pixel(r.Left + X, r.Top + Y);
    }

    // A setlist "Evening" of the fourth and first snapshots, made current.
    static void SelectEvening() {
        tSnapshotSetList& sets = SnapshotSetList();
        auto rec = std::make_unique<tSetlistRec>();
        rec->Name = "Evening";
        rec->snapshotIndexList->AppendEntry(0, SnapshotList().Items(3));
        rec->snapshotIndexList->AppendEntry(1, SnapshotList().Items(0));
        sets.Add(std::move(rec));
        sets.CurrentSetlistIndex = sets.Count() - 1;
    }
    static void TouchRow(TListForm& F, int32_t Row) {
        const TRect r = F.Grid->CellRect(1, Row);
        paneltest::TapAt(F, F.Grid->Left() + 1 + r.Left + 5, F.Grid->Top() + 1 + r.Top + 5);
    }

    testsupport::tLinkCallsDouble Links;
    Msgs Sent;
};

TEST_F(SnapshotOverviewFormTest, TheCommandOpensClosesAndTogglesAndSendsOnlyChanges) {
    struct tStep {
        int32_t Value;
        bool Open;
        Msgs Sent;
    };
    const tStep steps[] = {
        {1, true, {"1770/0 0 1"}}, {1, true, {}},  {2, false, {"1770/0 0 0"}}, {0, false, {}},
        {-1, true, {"1770/0 0 1"}}, {-1, false, {"1770/0 0 0"}},
    };
    for (const tStep& s : steps) {
        SCOPED_TRACE(s.Value);
        Sent.clear();
        Run(s.Value);
        EXPECT_EQ(SnapshotOverviewForm() != nullptr, s.Open);
        EXPECT_EQ(SnapshotList().OverviewVisible, s.Open);
        EXPECT_EQ(Sent, s.Sent);
    }
    // The close button closes it through the command.
    TSnapshotOverviewForm& f = Open();
    ASSERT_NE(f.CloseButton, nullptr);
    paneltest::Tap(f, *f.CloseButton);
    MainThreadQueue().Drain();
    EXPECT_EQ(SnapshotOverviewForm(), nullptr);
}

// Rows: number with "+" for a grouped snapshot and "*" on the changed current one, the name;
// the current row in the selected colour, the next one too with its own text, the others in the
// darkened grid colour; the scope icons side by side, blank where their flag is off.
TEST_F(SnapshotOverviewFormTest, RowsShowMarksColoursAndScopeIcons) {
    tSnapshotList& l = SnapshotList();
    l.Items(3)->GroupNumber = 1;
    l.ChangedSinceSnapshot = 0x4;
    l.Items(0)->MiscScope = 1u << 8 | 1u << 1;   // control-group members, relays
    l.Items(0)->SkipPrevNext = true;
    TSnapshotOverviewForm& f = Open();
    EXPECT_EQ(f.TitleLabel1->Caption(), "Snapshots");
    EXPECT_EQ(f.TitleLabel1->Font().Color(), 0xD3D3D3u);
    const struct {
        int32_t Row;
        const char* Number;
        const char* Name;
    } rows[] = {{1, "1.00", "Intro"}, {2, "2.00*", "Verse"}, {3, "3.00", "Chorus"}, {4, "+4.00", "Outro"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.Row);
        EXPECT_EQ(f.Grid->Cells(0, r.Row), r.Number);
        EXPECT_EQ(f.Grid->Cells(1, r.Row), r.Name);
    }
    EXPECT_TRUE(f.CellHighlighted(0, 2));
    EXPECT_FALSE(f.CellHighlighted(0, 3));

    f.Grid->PaintNow();
    const TColor plain = ScaleColour(f.Grid->Color(), 0.7f);
    EXPECT_EQ(PixelIn(f, 1, 1, f.Grid->ColWidths(1) - 3, 8), plain);
    EXPECT_EQ(PixelIn(f, 1, 2, f.Grid->ColWidths(1) - 3, 8), f.SelectedColour);   // current
    EXPECT_EQ(PixelIn(f, 1, 3, f.Grid->ColWidths(1) - 3, 8), f.SelectedColour);   // next
    // Icons of row 1 (11 pixels and a gap each): 1 CG, 4 relays, 8 skip on; 2 gang off.
    const int32_t mid = (f.Grid->RowHeights(1) - TSnapshotOverviewForm::IconSize) / 2 + 5;
    const auto icon = [&](int32_t Position) { return PixelIn(f, 2, 1, (Position - 1) * 12 + 5, mid); };
    EXPECT_EQ(icon(1), TSnapshotOverviewForm::IconColour(1));
    EXPECT_EQ(icon(2), plain);
    EXPECT_EQ(icon(4), TSnapshotOverviewForm::IconColour(4));
    EXPECT_EQ(icon(8), TSnapshotOverviewForm::IconColour(8));
    EXPECT_EQ(icon(9), plain);
}

TEST_F(SnapshotOverviewFormTest, ATouchMakesTheRowTheNextSnapshotWithoutFiringIt) {
    TSnapshotOverviewForm& f = Open();
    TouchRow(f, 4);
    EXPECT_EQ(SnapshotList().SurfaceSnapshotIndex, 3);
    EXPECT_EQ(SnapshotList().CurrentSnapshotIndex, 1);
    // The active row stays the current snapshot's.
    EXPECT_EQ(f.ActiveRow, 2);
}

TEST_F(SnapshotOverviewFormTest, WithASetlistTheRowsAreItsEntriesAndTheTitleNamesIt) {
    SelectEvening();
    tSnapshotSetList& sets = SnapshotSetList();
    TSnapshotOverviewForm& f = Open();
    EXPECT_EQ(f.TitleLabel1->Caption(), "Snapshots - Evening");
    EXPECT_EQ(f.TitleLabel1->Font().Color(), static_cast<uint32_t>(clRed));
    EXPECT_EQ(f.Grid->Cells(1, 1), "Outro");
    EXPECT_EQ(f.Grid->Cells(1, 2), "Intro");
    EXPECT_EQ(f.List.Count(), 2);
    sets.CurrentSetlistIndex = -1;
    f.GetValues();
    EXPECT_EQ(f.TitleLabel1->Caption(), "Snapshots");
    EXPECT_EQ(f.List.Count(), 4);
}

// Narrowing shrinks the name column down to 40 before the scope column gives way; widening
// again grows the name column up to 124, then brings the scope column back to 108.
TEST_F(SnapshotOverviewFormTest, ResizingShrinksTheNameColumnFirst) {
    TSnapshotOverviewForm& f = Open();
    const int32_t number = f.Grid->ColWidths(0);
    const auto widthFor = [&](int32_t W) {   // the grid width that leaves W for name + scope
        f.Grid->SetWidth(W + number + 2);
        f.FormResize(nullptr);
    };
    widthFor(112 + 120);
    EXPECT_EQ(f.Grid->ColWidths(1), 112);
    widthFor(150);
    EXPECT_EQ(f.Grid->ColWidths(1), 40);
    EXPECT_EQ(f.Grid->ColWidths(2), 110);
    widthFor(300);
    EXPECT_EQ(f.Grid->ColWidths(1), 190);
    widthFor(100);
    EXPECT_EQ(f.Grid->ColWidths(1), 40);
    EXPECT_EQ(f.Grid->ColWidths(2), 60);
    widthFor(300);
    EXPECT_EQ(f.Grid->ColWidths(2), 108);
}

// The add-to-setlist panel lists every snapshot; a touch appends it to the current setlist, the
// entries already there are grey (and stay single), and without a setlist the panel closes.
TEST_F(SnapshotOverviewFormTest, TheAddToSetlistPanelAppendsTouchedSnapshotsAndGreysTheEntries) {
    SelectEvening();
    CommandList().Execute(SetlistAddEntryCommandSection, SetlistAddEntrySubID, 0, 1, true);
    TSnapshotSetlistAddEntryForm* f = SnapshotSetlistAddEntryForm();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(SnapshotOverviewForm(), nullptr);
    EXPECT_EQ(f->TitleLabel1->Caption(), "Add snapshots to Evening");
    EXPECT_EQ(f->List.Count(), 4);
    EXPECT_EQ(f->Grid->Cells(1, 2), "Verse");
    const auto colour = [&](int32_t Row) {
        TFont font;
        f->SetCellFont(font, 1, Row);
        return font.Color();
    };
    const struct {
        bool White;
        TColor Out, In;
    } texts[] = {{false, clBlack, 0x808080}, {true, clWhite, 0x808080}};
    for (const auto& t : texts) {
        SnapshotList().WhiteText = t.White;
        EXPECT_EQ(colour(2), t.Out);
        EXPECT_EQ(colour(1), t.In);
    }
    TouchRow(*f, 3);
    const tSetlistEntryRecList& entries = *SnapshotSetList().CurrentSetlist()->snapshotIndexList;
    ASSERT_EQ(entries.Count(), 3);
    EXPECT_EQ(entries.SetlistEntryRec(2), SnapshotList().Items(2));
    EXPECT_EQ(f->SelectedIndex, 2);
    EXPECT_EQ(colour(3), 0x808080u);
    // Already there: nothing changes but the touch counts.
    TouchRow(*f, 4);
    EXPECT_EQ(entries.Count(), 3);
    EXPECT_EQ(f->SelectedIndex, 3);
    // No setlist any more: the next refresh closes the panel.
    SnapshotSetList().CurrentSetlistIndex = -1;
    f->GetValues();
    MainThreadQueue().Drain();
    EXPECT_EQ(SnapshotSetlistAddEntryForm(), nullptr);
}


// The duration overlay lies over the running snapshot's row, one pixel inside the grid, with
// the row's number and name; it is hidden while that row is scrolled out of view and comes
// back with it; a setlist without the snapshot shows none; level 0 hides it.
TEST_F(SnapshotOverviewFormTest, TheDurationOverlayFollowsTheRunningRowAndHidesWhileScrolledOut) {
    tSnapshotList& l = SnapshotList();
    while (l.Count() < 40) {
        TSnapshotDetail fromConsole;
        l.CreateSnapshot(l.Count(), fromConsole);
    }
    TSnapshotOverviewForm& f = Open();
    l.DurationSnapshotIndex = 2;
    l.CurrentDuration = 500;
    SnapshotForms().UpdateDurationMeters(100);
    const auto overRow = [&](int32_t Row) {
        const TRect cell = f.Grid->CellRect(0, Row);
        return f.DurationPanel->Visible() && f.DurationPanel->Top() == f.Grid->Top() + 1 + cell.Top &&
               f.DurationPanel->Left() == f.Grid->Left() + 1 + cell.Left && f.DurationPanel->Height() == cell.Height();
    };
    EXPECT_TRUE(overRow(3));
    EXPECT_EQ(f.DurationRowLabel->Caption(), "3.00  Chorus");
    EXPECT_EQ(f.DurationMeter->Value(), 100);
    EXPECT_EQ(f.DurationPanel->Width(), f.Grid->ColWidths(0) + f.Grid->ColWidths(1) + f.Grid->ColWidths(2));
    f.Grid->SetTopRow(10);
    EXPECT_FALSE(f.DurationPanel->Visible());
    SnapshotForms().UpdateDurationMeters(120);
    EXPECT_FALSE(f.DurationPanel->Visible());
    f.Grid->SetTopRow(1);
    EXPECT_TRUE(overRow(3));
    SnapshotForms().UpdateDurationMeters(0);
    EXPECT_FALSE(f.DurationPanel->Visible());

    // In a setlist the row is the snapshot's entry; a snapshot with no entry has no overlay.
    SelectEvening();   // the fourth, then the first snapshot
    f.GetValues();
    l.DurationSnapshotIndex = 0;
    SnapshotForms().UpdateDurationMeters(50);
    EXPECT_TRUE(overRow(2));
    EXPECT_EQ(f.DurationRowLabel->Caption(), "1.00  Intro");
    SnapshotForms().UpdateDurationMeters(0);
    l.DurationSnapshotIndex = 2;
    SnapshotForms().UpdateDurationMeters(50);
    EXPECT_FALSE(f.DurationPanel->Visible());
    SnapshotForms().UpdateDurationMeters(0);
}

// The cells start from the grid's designed colour, not the touch forms' style field; the grid
// itself then takes the stored background brightness.
TEST_F(SnapshotOverviewFormTest, TheCellsStartFromTheGridsDesignedColour) {
    TSnapshotOverviewForm& f = Open();
    EXPECT_EQ(f.CellColour, 0x8B7368u);
}

// A title wider than the room beside the buttons keeps its longest beginning that fits, and a
// wider form shows more of it again.
TEST_F(SnapshotOverviewFormTest, ATitleTooWideForTheFormKeepsItsBeginning) {
    tSnapshotSetList& sets = SnapshotSetList();
    auto rec = std::make_unique<tSetlistRec>();
    rec->Name = "The whole long evening setlist";
    rec->snapshotIndexList->AppendEntry(0, SnapshotList().Items(0));
    sets.Add(std::move(rec));
    sets.CurrentSetlistIndex = sets.Count() - 1;
    TSnapshotOverviewForm& f = Open();
    const std::string full = "Snapshots - The whole long evening setlist";
    EXPECT_EQ(f.FullTitle, full);
    f.SetWidth(200);
    f.FormResize(nullptr);
    const std::string shown = f.TitleLabel1->Caption();
    ASSERT_LT(shown.size(), full.size());
    EXPECT_EQ(full.substr(0, shown.size()), shown);
    int32_t room = f.Width() - 40 - f.CloseButton->Width();
    if (f.ResetWidthsButton && f.ResetWidthsButton->Visible()) room -= f.ResetWidthsButton->Width();
    EXPECT_LE(TextWidthOf(f.TitleLabel1->Font(), shown), room);
    EXPECT_GT(TextWidthOf(f.TitleLabel1->Font(), full.substr(0, shown.size() + 1)), room);
    f.SetWidth(1000);
    f.FormResize(nullptr);
    EXPECT_EQ(f.TitleLabel1->Caption(), full);
}

} // namespace

} // namespace zx::test_SnapshotOverviewFormTest
