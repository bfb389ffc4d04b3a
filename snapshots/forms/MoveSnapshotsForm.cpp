// The move panel of the list forms.
#include "snapshots/forms/MoveSnapshotsForm.h"

#include <utility>

#include "foundation/ConsoleMap.h"
#include "foundation/Utils.h"
#include "ui/FormControls.h"
#include "ui/TouchServices.h"

namespace zx {

namespace {

// The size at 96 pixels per inch; FormCreate scales it for other densities.
constexpr int32_t MoveSnapshotsFormDesignedWidth = 300, MoveSnapshotsFormDesignedHeight = 272;
constexpr TColor BorderLight = 7622463, BorderDark = 14996941;

} // namespace

TMoveSnapshotsForm::TMoveSnapshotsForm(TComponent* AOwner, TListForm* AParentForm)
    : TTouchForm(AOwner), ParentForm(AParentForm) {
    SetName("MoveSnapshotsForm");
    SetBounds(200, 0, MoveSnapshotsFormDesignedWidth, MoveSnapshotsFormDesignedHeight);
    TouchSelectButton = MakeControl<tPXButton32>(this, "TouchSelectButton", "Touch To Select", 10, 36, 135, 30);
    SelectRangeButton = MakeControl<tPXButton32>(this, "SelectRangeButton", "Select Range", 155, 36, 135, 30);
    // The selection row sits where the from row is: one of the two is shown.
    const auto row = [this](const char* Caption, const char* CaptionName, const char* BevelName, const char* LabelName,
                            int32_t Top, tPXLabel32*& CaptionLabel, tPXBevel32*& Bevel, tPXLabel32*& Label) {
        // The lambda stores the new controls through the references it is given. Each label lies 2
        // pixels inside its bevel on every side: 191 by 24 within 195 by 28.
        CaptionLabel = MakeControl<tPXLabel32>(this, CaptionName, Caption, 10, Top + 2, 80, 24);
        Bevel = MakeControl<tPXBevel32>(this, BevelName, "", 95, Top, 195, 28);
        Label = MakeControl<tPXLabel32>(this, LabelName, "", 97, Top + 2, 191, 24);
        // All four value labels share this handler, which finds the row to fill from the Sender.
        Label->OnTouch = [this](TObject* S) { MoveButtonSelectionChange(S); };
    };
    row("From", "FromCaption", "FromBevel", "FromSnapshotLabel", 74, FromCaption, FromBevel, FromSnapshotLabel);
    row("To", "ToCaption", "ToBevel", "ToSnapshotLabel", 106, ToCaption, ToBevel, ToSnapshotLabel);
    row("Selected", "SelectedCaption", "TouchToSelectBevel", "TouchToSelectLabel", 74, SelectedCaption,
        TouchToSelectBevel, TouchToSelectLabel);
    row("Destination", "DestinationCaption", "DestinationBevel", "DestSnapshotLabel", 146, DestinationCaption,
        DestinationBevel, DestSnapshotLabel);
    InsBeforeButton = MakeControl<tPXButton32>(this, "InsBeforeButton", "Before", 10, 184, 135, 30);
    InsAfterButton = MakeControl<tPXButton32>(this, "InsAfterButton", "After", 155, 184, 135, 30);
    OKButton = MakeControl<tPXButton32>(this, "OKButton", " Move", 10, 226, 135, 36);
    CancelButton = MakeControl<tPXButton32>(this, "CancelButton", " Cancel", 155, 226, 135, 36);
    // These four latch, so that their Value can be read later as the present choice.
    for (tPXButton32* b : {TouchSelectButton, SelectRangeButton, InsBeforeButton, InsAfterButton}) b->SetLatching(true);
    // Enabled by GetValues once there is both something to move and a destination.
    OKButton->SetEnabled(false);
    InsBeforeButton->SetEnabled(false);
    InsAfterButton->SetEnabled(false);
    TouchSelectButton->OnChange = [this](TObject* S) { TouchToSelectButtonChange(S); };
    SelectRangeButton->OnChange = [this](TObject* S) { SelectRangeButtonChange(S); };
    InsBeforeButton->OnChange = [this](TObject* S) { InsBeforeButtonChange(S); };
    InsAfterButton->OnChange = [this](TObject* S) { InsAfterButtonChange(S); };
    CancelButton->OnChange = [this](TObject* S) { CancelButtonChange(S); };
}

void TMoveSnapshotsForm::FormCreate(TObject* Sender) {
    // The panel scales itself rather than through the base's styling.
    DontRescale = true;
    // DontRescale has to be set before the base runs, or its styling would scale the panel as
    // well.
    TTouchForm::FormCreate(Sender);
    const int32_t ppi = TouchServices().PixelsPerInch;
    // At 144 pixels per inch the 300 by 272 panel becomes 450 by 408.
    if (ppi != 96) ScaleBy(ppi, 96);
    const int32_t parentHeight = ParentForm ? ParentForm->Height() : Height();
    // Placed after scaling, because the final height counts: under a parent 900 high, a panel of
    // 272 gets top 623 and ends 5 pixels above the parent's lower edge.
    SetBounds(200, parentHeight - Height() - 5, Width(), Height());
    const bool theatre = ConsoleMapGlobals().TheatreFlag;
    SetTitle(theatre ? "Move Cues" : "Move Snapshots");
    ItemName = theatre ? "Cue" : "Snapshot";
    ItemNamePlural = theatre ? "Cues" : "Snapshots";
    FromIndex = ToIndex = DestIndex = -1;
    // Starts in range mode. This also fills the labels and highlights the first row.
    SetTouchMode(false);
}

void TMoveSnapshotsForm::FormClose(TObject* Sender, TCloseAction& Action) {
    TTouchForm::FormClose(Sender, Action);
    // The form is freed once it has closed, which is why methods that call into the owner hold an
    // alive token.
    Action = caFree;
}

// Also empty when the owner has set no ItemText.
std::string TMoveSnapshotsForm::ItemTextOf(int32_t Index) const {
    if (Index < 0 || !ItemText) return {};
    return ItemText(Index);
}

// Gives 0 without a parent or selection list, so a count above 0 proves that both exist.
// SelectionSummary relies on that.
int32_t TMoveSnapshotsForm::SelectionCount() const {
    return ParentForm && ParentForm->SelectList ? ParentForm->SelectList->Count() : 0;
}

std::string TMoveSnapshotsForm::SelectionSummary() const {
    const int32_t n = SelectionCount();
    if (n == 0) return "None";
    // ItemText works on list indexes, so the one selected item is first looked up in the owner's
    // list.
    if (n == 1) return ItemTextOf(ParentForm->List.IndexOf(ParentForm->SelectList->Items(0)));
    return FormatText("%d %s", n, ItemNamePlural.c_str());
}

void TMoveSnapshotsForm::GetValues() {
    FromSnapshotLabel->SetCaption(ItemTextOf(FromIndex));
    ToSnapshotLabel->SetCaption(ItemTextOf(ToIndex));
    DestSnapshotLabel->SetCaption(ItemTextOf(DestIndex));
    if (TouchMode()) {
        const bool any = SelectionCount() > 0;
        TouchToSelectLabel->SetCaption(SelectionSummary());
        InsBeforeButton->SetEnabled(any);
        InsAfterButton->SetEnabled(any);
        DestSnapshotLabel->SetEnabled(any);
        // A move needs a source and a destination. In touch mode the source is the owner's
        // selection, in range mode both ends of the range.
        OKButton->SetEnabled(any && DestIndex >= 0);
    } else {
        const bool range = FromIndex >= 0 && ToIndex >= 0;
        InsBeforeButton->SetEnabled(range);
        InsAfterButton->SetEnabled(range);
        DestSnapshotLabel->SetEnabled(true);
        OKButton->SetEnabled(range && DestIndex >= 0);
    }
}

void TMoveSnapshotsForm::HighlightRow(int32_t Row) {
    // Row 1 is listed twice because the From and Selected rows share a place; both are coloured,
    // though only one is visible. A row number outside 1 to 3 clears every highlight.
    const struct {
        int32_t Row;
        tIndicator32* Bevel;
        tIndicator32* Label;
    } rows[] = {{1, FromBevel, FromSnapshotLabel},
                {1, TouchToSelectBevel, TouchToSelectLabel},
                {2, ToBevel, ToSnapshotLabel},
                {3, DestinationBevel, DestSnapshotLabel}};
    for (const auto& r : rows)
        for (tIndicator32* c : {r.Bevel, r.Label}) {
            const bool chosen = r.Row == Row;
            c->SetBorderColour1(chosen ? TColor{clYellow} : BorderLight);
            c->SetBorderColour2(chosen ? TColor{clYellow} : BorderDark);
        }
}

void TMoveSnapshotsForm::MoveButtonSelectionChange(TObject* Sender) {
    if (Sender == FromSnapshotLabel || Sender == TouchToSelectLabel) {
        SelectedRowIndex = 1;
    } else if (Sender == ToSnapshotLabel) {
        SelectedRowIndex = 2;
    } else if (Sender == DestSnapshotLabel) {
        SelectedRowIndex = 3;
        // Touching the destination with neither side chosen picks Before.
        if (InsBeforeButton->Value() == 0 && InsAfterButton->Value() == 0) InsBeforeButton->SetValue(1);
    }
    HighlightRow(SelectedRowIndex);
}

void TMoveSnapshotsForm::InsBeforeButtonChange(TObject*) {
    if (FSetting) return;
    // Setting the other button can run its handler, which would set this one in turn; the flag
    // stops that. Exactly one of the two is on after a press: switching Before off switches After
    // on.
    FSetting = true;
    InsAfterButton->SetValue(InsBeforeButton->Value() != 0 ? 0 : 1);
    FSetting = false;
    // Choosing a side means the next touched item is the destination.
    SelectedRowIndex = 3;
    HighlightRow(3);
}

void TMoveSnapshotsForm::InsAfterButtonChange(TObject*) {
    if (FSetting) return;
    FSetting = true;
    InsBeforeButton->SetValue(InsAfterButton->Value() != 0 ? 0 : 1);
    FSetting = false;
    SelectedRowIndex = 3;
    HighlightRow(3);
}

void TMoveSnapshotsForm::SetTouchMode(bool Touch) {
    // Keeps the mode and insert handlers quiet while their buttons are set here; otherwise setting
    // a mode button could enter this method again.
    FSetting = true;
    TouchSelectButton->SetValue(Touch ? 1 : 0);
    SelectRangeButton->SetValue(Touch ? 0 : 1);
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{TouchToSelectBevel, TouchToSelectLabel, SelectedCaption})
        c->SetVisible(Touch);
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{FromBevel, FromSnapshotLabel, FromCaption, ToBevel,
                                                                ToSnapshotLabel, ToCaption})
        c->SetVisible(!Touch);
    InsBeforeButton->SetValue(0);
    InsAfterButton->SetValue(0);
    InsBeforeButton->SetEnabled(Touch);
    InsAfterButton->SetEnabled(Touch);
    FSetting = false;
    FromIndex = ToIndex = DestIndex = -1;
    // Comes after the mode buttons are set, since GetValues reads the mode from TouchSelectButton.
    GetValues();
    SelectedRowIndex = 1;
    HighlightRow(1);
}

void TMoveSnapshotsForm::TouchToSelectButtonChange(TObject*) {
    if (!FSetting) SetTouchMode(TouchSelectButton->Value() != 0);
}

void TMoveSnapshotsForm::SelectRangeButtonChange(TObject*) {
    // Switching Select Range off is the same as choosing touch mode, so a press on either button
    // always leaves one mode active.
    if (!FSetting) SetTouchMode(SelectRangeButton->Value() == 0);
}

void TMoveSnapshotsForm::RowSelected(int32_t Index) {
    switch (SelectedRowIndex) {
    case 1:
        FromIndex = Index;
        // Keeps the range in order. With To at 5, touching 8 as From gives 5 to 8.
        if (ToIndex >= 0 && ToIndex < FromIndex) std::swap(FromIndex, ToIndex);
        // The panel moves on by itself from From to To to the destination, and stays there.
        SelectedRowIndex = 2;
        break;
    case 2:
        ToIndex = Index;
        if (FromIndex >= 0 && ToIndex < FromIndex) std::swap(FromIndex, ToIndex);
        SelectedRowIndex = 3;
        break;
    case 3:
        // An item that is itself being moved cannot be the destination; the earlier destination
        // then stays.
        if (!PartOfMove(Index, nullptr)) DestIndex = Index;
        break;
    default: break;
    }
    HighlightRow(SelectedRowIndex);
    GetValues();
}

void TMoveSnapshotsForm::UpdateDestination(int32_t Index) {
    DestIndex = Index;
    GetValues();
}

bool TMoveSnapshotsForm::IsSelected(int32_t Index, const tListItem* Item) const {
    // In touch mode the owner's selection list decides, not the range.
    if (TouchMode() && Item) return ParentForm && ParentForm->SelectList && ParentForm->SelectList->IndexOf(Item) >= 0;
    if (Index < 0) return false;
    if (Index == FromIndex || Index == ToIndex) return true;
    // Both ends belong to the range: From 2 and To 5 select 2, 3, 4 and 5. With only one end set,
    // just that item counts.
    return FromIndex >= 0 && ToIndex >= 0 && Index > FromIndex && Index < ToIndex;
}

bool TMoveSnapshotsForm::PartOfMove(int32_t Index, const tListItem* Item) const {
    // In touch mode the test needs the item, so callers that have only an index get it looked up
    // here.
    if (TouchMode() && !Item && ParentForm) Item = ParentForm->List.ItemAt(Index);
    return IsSelected(Index, Item);
}

void TMoveSnapshotsForm::UpdateMoveSelection(int32_t /*ACol*/, int32_t ARow, const tListItem* Item) {
    if (!ParentForm) return;
    // Grid rows count from 1 and items from 0, so row 4 is item 3.
    const int32_t index = ARow - 1;
    // Taken before the calls into the owner, so that the panel can tell afterwards whether it
    // still exists.
    std::weak_ptr<bool> alive = AliveToken();
    if (TouchMode()) {
        if (SelectedRowIndex == 3) {
            if (!PartOfMove(index, Item)) {
                DestIndex = index;
                ParentForm->RepaintGrid();
            }
        } else if (SelectedRowIndex == 1 && index != DestIndex) {
            // Touching an item toggles its selection. The present destination is left out, so it
            // cannot become part of the move.
            ParentForm->SetSelectList(index, index, false, !IsSelected(index, Item));
        }
        if (alive.lock()) GetValues();
        return;
    }
    if (SelectedRowIndex == 3) {
        RowSelected(index);
        ParentForm->RepaintGrid();
        return;
    }
    // A new end that changes the range drops the old selection first.
    const bool changesRange = (SelectedRowIndex == 1 && ((FromIndex >= 0 && index > FromIndex) || ToIndex < 0)) ||
                              (SelectedRowIndex == 2 && ToIndex >= 0 && index < ToIndex);
    // With From 2 and To 8, touching 5 as To shortens the range. Clearing the whole list first
    // keeps 6, 7 and 8 from staying selected, since the call below only adds 2 to 5.
    if (changesRange) ParentForm->SetSelectList(0, ParentForm->List.Count() - 1, false, false);
    RowSelected(index);
    // If To is given before From, both ends become that one item.
    if (ToIndex >= 0 && FromIndex < 0) FromIndex = ToIndex;
    ParentForm->SetSelectList(FromIndex, ToIndex >= 0 ? ToIndex : FromIndex, false, true);
    ParentForm->SetActiveRow(ARow);
    // The new range may have grown over the destination, which would then lie inside the items to
    // be moved.
    if (DestIndex >= 0 && IsSelected(DestIndex, nullptr)) DestIndex = -1;
    GetValues();
}

void TMoveSnapshotsForm::CancelButtonChange(TObject*) {
    std::weak_ptr<bool> alive = AliveToken();
    if (CloseButton && CloseButton->OnChange) CloseButton->OnChange(CloseButton);
    // The owner's handler may already have freed or closed the panel, so it is closed here only if
    // it still lives and is visible.
    if (alive.lock() && Visible()) Close();
}

} // namespace zx
