// The button list frame: items over a column of buttons, scrolling, selection and growth.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ui/TouchTestSupport.h"
#include "ui/ButtonList.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_ButtonListTest {

using namespace zx;
using namespace zx::testing;

namespace {

// A picking form with the list frame at (20, 50), as the forms embed it.
class PickForm : public TTouchForm {
public:
    explicit PickForm(TComponent* AOwner) : TTouchForm(AOwner) {
        SetName("PickForm");
        SetBounds(300, 100, 300, 500);
        SetTitle("Pick");
        List = Make<TButtonListFrame>(this);
        List->SetParent(this);
        List->SetBounds(20, 50, 140, 150);
    }
    TButtonListFrame* List;
};

// The captions of the visible buttons, top down.
std::vector<std::string> Shown(const TButtonListFrame& L) {
    std::vector<std::string> out;
    for (int32_t r = 0; r < L.ButtonCount; ++r)
        if (L.SelectButtons[size_t(r)]->Visible()) out.push_back(L.SelectButtons[size_t(r)]->Caption());
    return out;
}
std::vector<std::string> Items(int32_t From, int32_t To) {
    std::vector<std::string> out;
    for (int32_t i = From; i <= To; ++i) out.push_back("Item " + std::to_string(i));
    return out;
}
void AddItems(TButtonListFrame& L, int32_t Items) {
    for (int32_t i = 0; i < Items; ++i) L.AddToList("Item " + std::to_string(i), 100 + i);
}

// A list frame on its own, for what needs no touches and no owner.
class ButtonListAlone : public ::testing::Test {
protected:
    void SetUp() override { Application().Initialize(); }
    static TOwned<TButtonListFrame> MakeList(int32_t Items) {
        auto l = MakeOwned<TButtonListFrame>(nullptr);
        l->Loaded();
        AddItems(*l, Items);
        return l;
    }
};

class ButtonList : public TouchFixture {
protected:
    PickForm* MakeForm(int32_t Items) {
        auto* f = CreateForm<PickForm>(Main);
        AddItems(*f->List, Items);
        return f;
    }
    // A real touch on row R of the list.
    static void TouchRow(PickForm& F, int32_t R) {
        const tPXButton32& b = *F.List->SelectButtons[size_t(R)];
        Tap(F, F.List->Left() + Centre(b).X, F.List->Top() + Centre(b).Y);
    }
};

TEST_F(ButtonListAlone, TwentyItemsInTheDesignedHeightKeepSixButtons) {
    auto list = MakeList(20);
    TButtonListFrame& l = *list;
    EXPECT_EQ(l.ButtonCount, 6);
    l.SetList(-1, nullptr);
    EXPECT_EQ(l.SelectScroller->PageSize(), 6);
    EXPECT_EQ(l.SelectScroller->MinValue(), 0);
    EXPECT_EQ(l.SelectScroller->CurveMax(), 19);
    EXPECT_EQ(l.SelectScroller->MaxValue(), 14);
    EXPECT_EQ(Shown(l), Items(0, 5));
    // The designed buttons: 70 x 21 at a pitch of 24, rows as their addresses, "_" shown as it is.
    for (int32_t r = 0; r < 6; ++r) {
        EXPECT_EQ(l.SelectButtons[size_t(r)]->BoundsRect(), Bounds(4, 4 + 24 * r, 70, 21));
        EXPECT_EQ(l.SelectButtons[size_t(r)]->MessageHeader, uint32_t(r));
        EXPECT_EQ(l.SelectButtons[size_t(r)]->CRchar, NoLineBreak);
    }
}

TEST_F(ButtonListAlone, OptimiseHeightShowsAWholeNumberOfRows) {
    // Items, minimum, maximum -> rows (frame height = 24 x rows + 4) and buttons.
    struct Case {
        int32_t Items, Min, Max, Rows, Buttons;
    };
    const Case cases[] = {{20, 1, 10, 10, 10}, {3, 1, 10, 3, 6}, {3, 8, 10, 8, 6}, {12, 1, 8, 8, 8}, {30, 12, 4, 4, 6}};
    for (const Case& c : cases) {
        auto list = MakeList(c.Items);
        TButtonListFrame& l = *list;
        l.OptimiseHeight(c.Min, c.Max);
        l.SetList(-1, nullptr);
        EXPECT_EQ(l.Height(), 24 * c.Rows + 4) << c.Items << "/" << c.Max;
        EXPECT_EQ(l.SelectScroller->PageSize(), c.Rows);
        EXPECT_EQ(l.ButtonCount, c.Buttons);
        for (int32_t r = 0; r < std::min(c.Items, c.Rows); ++r) {
            EXPECT_TRUE(l.SelectButtons[size_t(r)]->Visible());
            EXPECT_EQ(l.SelectButtons[size_t(r)]->Caption(), "Item " + std::to_string(r));
        }
    }
}

TEST_F(ButtonList, ButtonsMadeForTallerListsCarryOnTheColumn) {
    auto* f = MakeForm(20);
    f->Show();
    TButtonListFrame& l = *f->List;
    l.OptimiseHeight(1, 10);
    for (int32_t r = 6; r < 10; ++r) {
        const tPXButton32& b = *l.SelectButtons[size_t(r)];
        EXPECT_EQ(b.BoundsRect(), Bounds(4, 4 + 24 * r, 70, 21));
        EXPECT_EQ(b.MessageHeader, uint32_t(r));
        EXPECT_EQ(b.CRchar, NoLineBreak);
    }
    // A made button is touched like a designed one.
    l.SetList(-1, nullptr);
    TouchRow(*f, 8);
    EXPECT_EQ(l.SelectIndex, 8);
    EXPECT_EQ(l.SelectedID(), 108);
    f->Free();
}

TEST_F(ButtonList, AListTooLowForItsOwnerMovesUp) {
    auto* f = MakeForm(15);
    f->List->SetTop(400);
    f->List->OptimiseHeight(1, 15);
    // 15 rows are 364 pixels; with 2 to spare the frame ends at the owner's bottom.
    EXPECT_EQ(f->List->Height(), 364);
    EXPECT_EQ(f->List->Top(), f->Height() - 366);
    f->Free();
}

TEST_F(ButtonListAlone, ItemsAddedToATallFrameGetAButtonEachWhileThereIsRoom) {
    auto list = MakeList(0);
    TButtonListFrame& l = *list;
    l.SetHeight(200);
    for (int32_t i = 0; i < 12; ++i) l.AddToList("Item " + std::to_string(i), i);
    // Rows end at 4 + 24 x 8 = 196: eight buttons in 200 pixels.
    EXPECT_EQ(l.ButtonCount, 8);
}

TEST_F(ButtonListAlone, SetListScrollsTheSelectedItemIntoView) {
    auto list = MakeList(20);
    TButtonListFrame& l = *list;
    int changes = 0;
    l.SetList(115, [&](TObject*) { ++changes; });
    EXPECT_EQ(l.SelectIndex, 15);
    EXPECT_EQ(l.SelectScroller->Value(), 10);
    EXPECT_EQ(Shown(l), Items(10, 15));
    for (int32_t r = 0; r < 6; ++r) EXPECT_EQ(l.SelectButtons[size_t(r)]->Value(), r == 5 ? 1 : 0) << r;
    EXPECT_EQ(changes, 0);
    // An item already in view does not scroll; one above the view scrolls to the top.
    l.SetList(112, nullptr);
    EXPECT_EQ(l.SelectScroller->Value(), 10);
    l.SetList("ITEM 2", nullptr);
    EXPECT_EQ(l.SelectIndex, 2);
    EXPECT_EQ(l.SelectScroller->Value(), 0);
    // Neither ID nor text: nothing selected.
    l.SetList(999, nullptr);
    EXPECT_EQ(l.SelectIndex, -1);
    EXPECT_EQ(l.SelectedID(), 0);
    l.SetList("Item 99", nullptr);
    EXPECT_EQ(l.SelectIndex, -1);
}

TEST_F(ButtonListAlone, FewerItemsThanAPageScrollBackToTheTop) {
    auto list = MakeList(20);
    TButtonListFrame& l = *list;
    l.SetList(119, nullptr);
    EXPECT_EQ(l.SelectScroller->Value(), 14);
    l.ClearList();
    for (int32_t i = 0; i < 4; ++i) l.AddToList("Item " + std::to_string(i), i);
    l.RefreshList();
    EXPECT_EQ(l.SelectScroller->Value(), 0);
    EXPECT_EQ(Shown(l), Items(0, 3));
    // 8 items: the view moves back so that the page is full.
    for (int32_t i = 4; i < 8; ++i) l.AddToList("Item " + std::to_string(i), i);
    l.SelectScroller->SetValue(2);
    l.ClearList();
    for (int32_t i = 0; i < 7; ++i) l.AddToList("Item " + std::to_string(i), i);
    l.RefreshList();
    EXPECT_EQ(l.SelectScroller->Value(), 1);
    EXPECT_EQ(Shown(l), Items(1, 6));
}

TEST_F(ButtonListAlone, ALowerPageThanTheDesignedButtonsShowsNoRowPastTheEnd) {
    auto list = MakeList(20);
    TButtonListFrame& l = *list;
    l.OptimiseHeight(1, 3);
    l.SetList(119, nullptr);
    EXPECT_EQ(l.SelectScroller->Value(), 17);
    // Rows 3 to 5 lie outside the page and past the list's end: hidden, not read.
    EXPECT_EQ(Shown(l), Items(17, 19));
}

TEST_F(ButtonList, TouchingARowSelectsItsItemAndTellsTheForm) {
    auto* f = MakeForm(20);
    f->Show();
    TButtonListFrame& l = *f->List;
    std::vector<const TObject*> told;
    l.SetList(101, [&](TObject* S) { told.push_back(S); });
    l.SelectScroller->SetValue(0);
    l.RefreshList();
    ASSERT_EQ(l.SelectButtons[1]->Value(), 1);
    TouchRow(*f, 3);
    EXPECT_EQ(l.SelectIndex, 3);
    EXPECT_EQ(l.SelectedID(), 103);
    EXPECT_EQ(l.SelectButtons[3]->Value(), 1);
    EXPECT_EQ(l.SelectButtons[1]->Value(), 0);
    EXPECT_EQ(told, std::vector<const TObject*>{l.SelectButtons[3]});

    // Scrolled by two, row 0 is item 2; the old selection is out of view and left alone.
    l.SelectScroller->SetValue(6);
    l.RefreshList();
    TouchRow(*f, 0);
    EXPECT_EQ(l.SelectIndex, 6);
    l.SelectScroller->SetValue(2);
    l.RefreshList();
    TouchRow(*f, 0);
    EXPECT_EQ(l.SelectIndex, 2);
    EXPECT_EQ(told.size(), 3u);
    f->Free();
}

TEST_F(ButtonList, TouchingTheScrollerBelowItsKnobShowsTheNextPage) {
    auto* f = MakeForm(20);
    f->Show();
    TButtonListFrame& l = *f->List;
    l.SetList(-1, nullptr);
    const tVScroller32& s = *l.SelectScroller;
    Tap(*f, l.Left() + s.Left() + s.Width() / 2, l.Top() + s.Top() + s.Height() - 3);
    EXPECT_EQ(s.Value(), 6);
    EXPECT_EQ(Shown(l), Items(6, 11));
    f->Free();
}

TEST_F(ButtonList, DisabledItemsAreShownButCannotBeTouched) {
    auto* f = CreateForm<PickForm>(Main);
    f->Show();
    TButtonListFrame& l = *f->List;
    for (int32_t i = 0; i < 300; ++i) l.AddToList("Item " + std::to_string(i), i, i != 2 && i != 256);
    EXPECT_TRUE(l.DisabledSet.test(2));
    EXPECT_EQ(l.DisabledSet.count(), 1u);   // item 256 lies beyond the set
    int told = 0;
    l.SetList(0, [&](TObject*) { ++told; });
    EXPECT_TRUE(l.SelectButtons[2]->Visible());
    EXPECT_FALSE(l.SelectButtons[2]->Enabled());
    EXPECT_EQ(l.SelectButtons[2]->Caption(), "Item 2");
    TouchRow(*f, 2);
    EXPECT_EQ(l.SelectIndex, 0);
    EXPECT_EQ(told, 0);
    // Scrolled, the same button shows an enabled item again.
    l.SelectScroller->SetValue(1);
    l.RefreshList();
    EXPECT_TRUE(l.SelectButtons[2]->Enabled());
    EXPECT_FALSE(l.SelectButtons[1]->Enabled());
    f->Free();
}

TEST_F(ButtonList, MultiSelectTogglesItemsUpTo255) {
    auto* f = CreateForm<PickForm>(Main);
    f->Show();
    TButtonListFrame& l = *f->List;
    l.MultiSelect = true;
    for (int32_t i = 0; i < 300; ++i) l.AddToList("Item " + std::to_string(i), i);
    l.SetList(-1, nullptr);
    TouchRow(*f, 1);
    TouchRow(*f, 4);
    EXPECT_TRUE(l.MultiSelectSet.test(1));
    EXPECT_TRUE(l.MultiSelectSet.test(4));
    TouchRow(*f, 1);
    EXPECT_FALSE(l.MultiSelectSet.test(1));
    EXPECT_EQ(l.MultiSelectSet.count(), 1u);
    // Scrolled away and back, the marks follow the items.
    l.SelectScroller->SetValue(3);
    l.RefreshList();
    EXPECT_EQ(l.SelectButtons[1]->Value(), 1);   // item 4
    // Items past 255 cannot be marked.
    l.SelectScroller->SetValue(290);
    l.RefreshList();
    TouchRow(*f, 0);
    EXPECT_EQ(l.MultiSelectSet.count(), 1u);
    f->Free();
}

TEST_F(ButtonListAlone, RenameChangesTheItemAndItsButton) {
    auto list = MakeList(20);
    TButtonListFrame& l = *list;
    l.SetList(-1, nullptr);
    l.RenameButton("Second", 101);
    EXPECT_EQ(l.SelectList[1].Text, "Second");
    EXPECT_EQ(l.SelectButtons[1]->Caption(), "Second");
    // Scrolled by 10: item 12 is on row 2.
    l.SelectScroller->SetValue(10);
    l.RefreshList();
    l.RenameButton("Twelfth", 112, 10);
    EXPECT_EQ(l.SelectButtons[2]->Caption(), "Twelfth");
    // An item above the view changes without touching a button.
    l.RenameButton("Third", 102, 10);
    EXPECT_EQ(l.SelectList[2].Text, "Third");
    EXPECT_EQ(Shown(l), (std::vector<std::string>{"Item 10", "Item 11", "Twelfth", "Item 13", "Item 14", "Item 15"}));
}

} // namespace

}  // namespace zx::test_ButtonListTest
