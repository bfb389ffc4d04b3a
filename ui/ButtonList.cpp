/*
 * Shows a list of texts through a fixed set of reusable buttons, where row r displays item r plus
 * the scroller's value. Items are added first, the height may then be fitted, and SetList picks
 * the selection, stores the event and redraws. Scrolling only redraws the rows, while a touch
 * turns the button's row into an item index, updates the selection and then calls the event. The
 * scroller's page size ties these together: it limits the scrolling range and the rows that are
 * refreshed.
 */
#include "ui/ButtonList.h"

#include <algorithm>

#include "platform/widgets/Controls.h"

namespace zx {

namespace {

// Case-insensitive, as the class library's string lists compare texts.
bool SameText(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        // Folds only the letters a to z; other bytes must match exactly.
        if (x >= 'a' && x <= 'z') x = char(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = char(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

} // namespace

TButtonListFrame::TButtonListFrame(TComponent* AOwner) : TTouchFrame(AOwner) {
    SetName("ButtonListFrame");
    SetBounds(0, 0, 140, 150);
    SetColor(0x625655);

    Bevel = Make<tPXBevel32>(this);
    Bevel->SetName("Bevel");
    Bevel->SetParent(this);
    Bevel->SetBounds(0, 0, 140, 150);
    Bevel->Anchors = akLeft | akTop | akRight | akBottom;
    Bevel->SetColor(0x625655);

    for (int32_t r = 0; r < 6; ++r) {
        auto* b = Make<tPXButton32>(this);
        b->SetName("SelectButton" + std::to_string(r + 1));
        b->SetParent(this);
        // Tops run 4, 28, 52 up to 124, so the last bottom, 145, lines up with the bottom of the
        // scroller.
        b->SetBounds(4, 4 + r * 24, 70, 21);
        b->TouchRect = b->BoundsRect();
        b->SetAlignment(taCenter);
        b->SetLatching(false);
        // The row number; SelectButtonChange adds the scroller's value to it to find the touched
        // item.
        b->MessageHeader = uint32_t(r);
        // "_" in item texts is shown as it is.
        b->CRchar = NoLineBreak;
        b->OnChange = [this](TObject* S) { SelectButtonChange(S); };
        SelectButtons[size_t(r)] = b;
    }

    SelectScroller = Make<tVScroller32>(this);
    SelectScroller->SetName("SelectScroller");
    SelectScroller->SetParent(this);
    SelectScroller->AutoSize = false;
    SelectScroller->SetBounds(78, 4, 27, 141);
    SelectScroller->TouchRect = SelectScroller->BoundsRect();
    SelectScroller->Anchors = akLeft | akTop | akBottom;
    SelectScroller->SetPageSize(6);
    // One less than the page size, the same minimum RefreshScroller keeps when the list is shorter
    // than a page.
    SelectScroller->SetCurveMax(5);
    SelectScroller->OnChange = [this](TObject* S) { SelectScrollerChange(S); };
}

// Measured from the first two buttons instead of assuming 24, so it follows them if the frame is
// rescaled.
int32_t TButtonListFrame::Pitch() const { return SelectButtons[1]->Top() - SelectButtons[0]->Top(); }

bool TButtonListFrame::AddButton(int32_t Height) {
    if (ButtonCount >= MaxButtons) return false;
    // ButtonCount starts at 6 and only grows, so there is a last button to copy. A seventh row
    // would start at 124 + 24 = 148 and end at 169, which a frame 150 high refuses.
    tPXButton32* last = SelectButtons[size_t(ButtonCount - 1)];
    const int32_t top = last->Top() + Pitch();
    // The new row must lie inside the frame: its button's bottom at most at the frame's.
    if (top + last->Height() > Height) return false;
    auto* b = Make<tPXButton32>(this);
    CloneButton32(*last, *b);
    b->SetBounds(last->Left(), top, last->Width(), last->Height());
    b->TouchRect = b->BoundsRect();
    // Replaces the row number after the cloning. ButtonCount is still the new slot's index here,
    // as it is raised only below.
    b->MessageHeader = uint32_t(ButtonCount);
    b->Anchors = last->Anchors;
    b->SetName("SelectButton" + std::to_string(ButtonCount + 1));
    SelectButtons[size_t(ButtonCount)] = b;
    ++ButtonCount;
    return true;
}

void TButtonListFrame::AddToList(const std::string& Text, int32_t ID, bool Enabled) {
    SelectList.push_back({Text.substr(0, 255), ID});
    const int32_t index = ItemCount() - 1;
    // The set has 256 places and std::bitset::set throws beyond them, so items from index 256 on
    // stay enabled.
    if (!Enabled && index <= 255) DisabledSet.set(size_t(index));
    // Adds at most one button per item and does not redraw; the text appears with the next SetList
    // or RefreshList.
    if (ItemCount() > ButtonCount) AddButton(this->Height());
}

void TButtonListFrame::OptimiseHeight(int32_t MinButtons, int32_t MaxButtons) {
    // The parameter MaxButtons hides the class constant here and wins if it is smaller than
    // MinButtons. AddButton still holds the total to 64.
    const int32_t n = std::min(std::max(ItemCount(), MinButtons), MaxButtons);
    const int32_t pitch = Pitch();
    // Eight rows give 24 * 8 + 4 = 196, and the page size below is (196 + 2) / 24 = 8 again.
    const int32_t height = pitch * n + SelectButtons[0]->Top();
    int32_t top = Top();
    // Moves the frame up when it would leave less than two pixels above the owner's bottom edge.
    if (auto* owner = dynamic_cast<TControl*>(Owner()); owner && top + height + 2 > owner->Height())
        top = owner->Height() - (height + 2);
    SetBounds(Left(), top, Width(), height);
    SelectScroller->SetPageSize((height + 2) / pitch);
    // Ends when each item has a button or when AddButton finds no more room; the remaining items
    // are reached by scrolling.
    while (ItemCount() > ButtonCount && AddButton(height)) {
    }
}

void TButtonListFrame::RefreshScroller() {
    // Ten items on a page of six give 9, the last item's index; three items give 5.
    SelectScroller->SetCurveMax(float(std::max(SelectScroller->PageSize() - 1, ItemCount() - 1)));
}

void TButtonListFrame::SetList(int32_t SelectedID, TNotifyEvent ChangeEvent) {
    // Stays -1 when no item has the ID. With duplicates the first match is selected.
    SelectIndex = -1;
    for (int32_t i = 0; i < ItemCount(); ++i)
        if (SelectList[size_t(i)].ID == SelectedID) {
            SelectIndex = i;
            break;
        }
    SelectChangeEvent = std::move(ChangeEvent);
    AfterSelectionChange();
}

void TButtonListFrame::SetList(const std::string& SelectedText, TNotifyEvent ChangeEvent) {
    SelectIndex = -1;
    for (int32_t i = 0; i < ItemCount(); ++i)
        if (SameText(SelectList[size_t(i)].Text, SelectedText)) {
            SelectIndex = i;
            break;
        }
    SelectChangeEvent = std::move(ChangeEvent);
    AfterSelectionChange();
}

void TButtonListFrame::AfterSelectionChange() {
    // The range must fit the current item count before the scroller's value is read and moved.
    RefreshScroller();
    const int32_t first = SelectScroller->Value();
    const int32_t page = SelectScroller->PageSize();
    // Item 9 below a page of six gives 9 - 6 + 1 = 4, so rows show items 4 to 9 and the selection
    // is on the last row.
    if (SelectIndex >= 0 && (SelectIndex < first || SelectIndex >= first + page))
        SelectScroller->SetValue(SelectIndex - page + 1);
    RefreshList();
}

void TButtonListFrame::RefreshList() {
    const int32_t count = ItemCount();
    const int32_t page = SelectScroller->PageSize();
    // Pulls the list back so that the page is filled: ten items, page six and value 7 give 4. The
    // value is read again below because this may change it.
    if (count - page < SelectScroller->Value()) SelectScroller->SetValue(std::max(0, count - page));
    const int32_t first = SelectScroller->Value();
    // Covers the six designed buttons even on a shorter page, so that unused ones get hidden, and
    // stays inside the 64 slots.
    const int32_t lastRow = std::min(std::max(5, page - 1), MaxButtons - 1);
    for (int32_t r = 0; r <= lastRow; ++r) {
        tPXButton32* b = SelectButtons[size_t(r)];
        // Slots without a button yet are null.
        if (!b) continue;
        const int32_t item = first + r;
        // A row past the end of the list has no item, whatever the page says.
        if (r >= count || item >= count) {
            b->SetVisible(false);
            continue;
        }
        b->SetVisible(true);
        // Items past 255 are outside both sets: they show as enabled and are not marked in
        // multi-select mode.
        b->SetEnabled(!(item <= 255 && DisabledSet.test(size_t(item))));
        b->SetCaption(SelectList[size_t(item)].Text);
        const bool selected =
            MultiSelect ? item <= 255 && MultiSelectSet.test(size_t(item)) : item == SelectIndex;
        b->SetValue(selected ? 1 : 0);
    }
}

void TButtonListFrame::ClearList() {
    // SelectIndex, the scroller and the shown buttons keep their state until the next SetList.
    SelectList.clear();
    DisabledSet.reset();
    MultiSelectSet.reset();
}

int32_t TButtonListFrame::SelectedID() const {
    // Returns 0 for no selection, so an item whose own ID is 0 cannot be told apart from none.
    if (SelectIndex < 0 || SelectIndex >= ItemCount()) return 0;
    return SelectList[size_t(SelectIndex)].ID;
}

void TButtonListFrame::RenameButton(const std::string& Text, int32_t ID) { RenameButton(Text, ID, 0); }

void TButtonListFrame::RenameButton(const std::string& Text, int32_t ID, int32_t FirstVisibleIndex) {
    for (int32_t i = 0; i < ItemCount(); ++i) {
        if (SelectList[size_t(i)].ID != ID) continue;
        SelectList[size_t(i)].Text = Text.substr(0, 255);
        // FirstVisibleIndex is the item on row 0: item 7 with 5 there is on row 2. An item outside
        // the rows is changed in the list only.
        const int32_t row = i - FirstVisibleIndex;
        if (row >= 0 && row < MaxButtons && SelectButtons[size_t(row)]) SelectButtons[size_t(row)]->SetCaption(Text);
        return;
    }
}

void TButtonListFrame::SelectScrollerChange(TObject* /*Sender*/) { RefreshList(); }

void TButtonListFrame::SelectButtonChange(TObject* Sender) {
    auto* button = dynamic_cast<tPXButton32*>(Sender);
    if (!button) return;
    const int32_t first = SelectScroller->Value();
    const int32_t touched = int32_t(button->MessageHeader) + first;
    if (!MultiSelect) {
        // Single selection releases the old item's button, but only if that item is on a row now;
        // RefreshList sets the others when they scroll into view.
        if (button->Value() == 1 && SelectIndex >= 0 && SelectIndex != touched) {
            const int32_t oldRow = SelectIndex - first;
            if (oldRow >= 0 && oldRow < ButtonCount) SelectButtons[size_t(oldRow)]->SetValue(0);
        }
        SelectIndex = touched;
    } else if (touched >= 0 && touched <= 255) {
        MultiSelectSet.set(size_t(touched), button->Value() != 0);
    }
    // Called last, so the handler already sees the new selection. It also runs for items past 255,
    // which the multi-select set does not record.
    if (SelectChangeEvent) SelectChangeEvent(button);
}

} // namespace zx
