// The setlists panel.
#include "snapshots/forms/SetlistsForm.h"

#include <algorithm>
#include <string>

#include "foundation/CommandManager.h"
#include "foundation/LinkCalls.h"
#include "foundation/LogFile.h"
#include "foundation/SessionListeners.h"
#include "foundation/SessionServices.h"
#include "foundation/Utils.h"
#include "platform/UnitState.h"
#include "session/forms/MainUnit.h"
#include "snapshots/Setlists.h"
#include "snapshots/forms/MoveSnapshotsForm.h"
#include "snapshots/forms/SnapshotsForm.h"
#include "ui/FormControls.h"
#include "ui/TouchServices.h"
#include "ui/WarningForms.h"

namespace zx {

namespace {

// Shows the setlists as grid rows and turns touches into setlist commands. The edit handlers do
// not write to the list themselves: they run a command, and the resulting SetlistsChanged notice
// refills the grid through GetValues. SetAction is the centre of the panel, as it sets the mode,
// the latched buttons and the separate move panel, while SelectRow, the drawing and the confirm
// button read that mode. Commands and base calls can end with the panel freed, so code that goes
// on afterwards first checks an alive token taken beforehand.
constexpr int32_t ClientWidthDesigned = 376, ClientHeightDesigned = 405;
constexpr int32_t SetlistsFormGridLeft = 4, SetlistsFormGridTop = 34, SetlistsFormNumberWidth = 64, SetlistsFormNameWidth = 170, SetlistsFormRowHeight = 26, SetlistsFormGridRows = 13;
// The grid ends at 4 + 64 + 170 + 4 = 242 and the 22 wide scroller at 264, which leaves 6 units
// before the buttons; these end at 372 of the 376 designed.
constexpr int32_t ButtonLeft = 270, SetlistsFormButtonWidth = 102, SetlistsFormButtonHeight = 34, ButtonGap = 40;

// The one pointer to the open panel. It is returned by reference because the constructor, the
// close paths and the panel command all write it, and being a local static it exists at its first
// use, whatever the order of static initialisation.
TSetlistsForm*& SetlistsFormPanel() {
    static TSetlistsForm* p = nullptr;
    return p;
}

// The constant exists for the side effect of its initialiser. The reset only forgets the pointer;
// it does not close or free a form.
[[maybe_unused]] const bool SetlistsFormResetRegistered = RegisterUnitReset("SetlistsForm", [] { SetlistsFormPanel() = nullptr; });

tSnapshotSetList& Setlists() { return SnapshotSetList(); }

// Index is the zero-based position of the setlist, one less than its grid row. Value is used by
// the move, as the position the setlist is to end at.
void Run(uint16_t SubID, int32_t Index, int32_t Value) {
    CommandList().Execute(SetlistCommandSection, SubID, Index, Value, true);
}

// The snapshots panel's setlists button shows whether the panel is open.
void ShowSetlistsButton() {
    // The snapshots panel may be closed, in which case there is no button to update.
    if (TSnapshotsForm* p = SnapshotsForm()) p->ReadPanel();
}

} // namespace

TSetlistsForm* SetlistsForm() { return SetlistsFormPanel(); }

// Builds the controls and subscriptions only. Placing the panel and filling its rows wait for
// FormCreate, when the form has its styling.
TSetlistsForm::TSetlistsForm(TComponent* AOwner) : TListForm(AOwner, &SnapshotSetList()) {
    SetName("SetlistsForm");
    SetBounds(0, 0, ClientWidthDesigned, ClientHeightDesigned);
    Grid->SetColCount(2);
    Grid->SetRowCount(2);
    Grid->SetFixedRows(1);
    Grid->SetOptions(0);
    Grid->SetDefaultRowHeight(SetlistsFormRowHeight);
    Grid->SetColWidths(NumberColumn, SetlistsFormNumberWidth);
    Grid->SetColWidths(NameColumn, SetlistsFormNameWidth);
    Grid->SetRowHeights(0, 16);
    // The height is the 16 unit header, 13 rows of 26 and 4 for the border: 358, so the grid ends
    // at 392 of the 405 designed.
    Grid->SetBounds(SetlistsFormGridLeft, SetlistsFormGridTop, SetlistsFormNumberWidth + SetlistsFormNameWidth + 4, 16 + SetlistsFormGridRows * SetlistsFormRowHeight + 4);
    Grid->SetCells(NumberColumn, 0, "  num");
    Grid->SetCells(NameColumn, 0, "       setlist name");
    Grid->OnDrawCell = [this](TObject* S, int32_t C, int32_t R, const TRect& Rc, TGridDrawState St) {
        SetlistsGridDrawCell(S, C, R, Rc, St);
    };
    Scroller->SetBounds(Grid->Left() + Grid->Width(), SetlistsFormGridTop, 22, Grid->Height());

    struct tButtonRow {
        // Pointers to members let one loop create each button, store it in its own field and
        // connect its own handler.
        tPXButton32* TSetlistsForm::*Field;
        const char* Name;
        const char* Caption;
        void (TSetlistsForm::*Handler)(TObject*);
    };
    using F = TSetlistsForm;
    const tButtonRow buttons[] = {
        {&F::NewSetlistButton, "NewSetlistButton", "  new setlist", &F::NewSetlistButtonChange},
        {&F::DuplicateSetlistButton, "DuplicateSetlistButton", "duplicate", &F::DuplicateSetlistButtonChange},
        {&F::RenameSetlistButton, "RenameSetlistButton", "  rename", &F::RenameSetlistButtonChange},
        {&F::DeleteSetlistButton, "DeleteSetlistButton", "   delete", &F::DeleteSetlistButtonChange},
        {&F::MoveButton, "MoveButton", "move", &F::MoveButtonChange},
    };
    int32_t top = SetlistsFormGridTop;
    for (const tButtonRow& b : buttons) {
        auto* button = MakeControl<tPXButton32>(this, b.Name, b.Caption, ButtonLeft, top, SetlistsFormButtonWidth, SetlistsFormButtonHeight);
        // A latching button keeps its state, so the handlers read Value to tell switching an
        // action on from switching it off.
        button->SetLatching(true);
        // The handler is copied so that the lambda can hold it by value; the button table is gone
        // once the constructor returns.
        const auto handler = b.Handler;
        button->OnChange = [this, handler](TObject* S) { (this->*handler)(S); };
        this->*b.Field = button;
        top += ButtonGap;
    }
    // After five buttons top is 34 + 5 * 40 = 234, so the selection panel starts at 238, just
    // below the move button.
    SelectPanel->SetBounds(ClientWidthDesigned - 110, top + 4, 110, SelectPanel->Height());
    SelectConfirmButton->OnChange = [this](TObject* S) { SetlistsConfirmButtonChange(S); };
    if (CloseButton) CloseButton->OnChange = [this](TObject* S) { CloseButtonChange(S); };

    // Just the name can be edited, and the two actions set below, new and rename, are the ones
    // that use the editor.
    EditColumns.set(NameColumn);
    DefaultEditColumn = NameColumn;
    EditActions.set(saNewSetlist);
    EditActions.set(saRenameSetlist);
    SelectActions.set(saDeleteSetlists);
    SelectActions.set(saMoveSetlists);
    HideSelectionForm.set(saMoveSetlists);
    DarkenColours = true;
    // Set here already, so that code reached while the form is being shown finds it through
    // SetlistsForm.
    SetlistsFormPanel() = this;
    FSetlistsChanged = SubscribeSession(SetlistsChanged, [this](uint16_t) { GetValues(); });
    // A load replaces the list: nothing of the old one may stay selected.
    FSessionLoaded = SessionLoaded().Subscribe([this] {
        // Ending the action first also closes a move panel, whose source and destination would
        // refer to the old list.
        SetAction(0);
        GetValues();
    });
}

TSetlistsForm::~TSetlistsForm() {
    // The subscriptions go first, so that no notice can call GetValues on a form that is being
    // taken apart.
    FSetlistsChanged.Reset();
    FSessionLoaded.Reset();
    // The move panel holds this form as its parent and the address of MoveSelectionForm. Both
    // links are cut before it is closed, or its closing could reach into an object that is going
    // away.
    if (TMoveSnapshotsForm* move = LiveMoveForm()) {
        move->ParentForm = nullptr;
        move->SetVarPointer<TMoveSnapshotsForm>(nullptr);
        move->Close();
    }
    MoveSelectionForm = nullptr;
    SnapshotForms().Unregister(this);
    // FormClose has normally done this already. The test covers a form freed without closing, and
    // keeps an old form from clearing the pointer of a newer one.
    if (SetlistsFormPanel() == this) {
        SetlistsFormPanel() = nullptr;
        ShowSetlistsButton();
    }
}

void TSetlistsForm::FormCreate(TObject* Sender) {
    TListForm::FormCreate(Sender);
    // The designed client area, whatever the styling took for its title and border.
    SetClientWidth(ClientWidthDesigned);
    SetClientHeight(ClientHeightDesigned);
    SetTitle("Setlists");
    // The designed sizes are taken as they are up to 96 pixels per inch and enlarged only for
    // denser screens.
    if (TouchServices().PixelsPerInch > 96) Rescale();
    // Under the snapshots panel's groups button, right edges aligned.
    const TSnapshotsForm* snapshots = SnapshotsForm();
    TCustomForm* main = MainUnit().MainForm;
    if (snapshots && snapshots->Visible() && main) {
        const tPXButton32& groups = *snapshots->GroupsButton;
        // The corner is taken from the snapshots panel's client area to the screen and from there
        // into the main window, where this panel is placed. With the corner at X 900 and a width
        // of 376, the left edge is 524.
        const TPoint corner = main->ScreenToClient(
            snapshots->ClientToScreen({groups.Left() + groups.Width(), groups.Top() + groups.Height()}));
        SetBounds(corner.X - Width(), corner.Y + 2, Width(), Height());
        RestrictPosition();
    }
    SnapshotForms().Register(this);
    GetValues();
    // No action yet: the current setlist's row is the active one.
    SetAction(0);
}

// The form is freed after closing, which may be later than this call. The pointer is cleared at
// once, so that a panel command arriving in between creates a new panel and does not reuse the
// closing one.
void TSetlistsForm::FormClose(TObject* Sender, TCloseAction& Action) {
    TListForm::FormClose(Sender, Action);
    Action = caFree;
    SnapshotForms().Unregister(this);
    if (SetlistsFormPanel() == this) {
        SetlistsFormPanel() = nullptr;
        ShowSetlistsButton();
    }
}

// MoveSelectionForm alone cannot show that the move panel is still there. The weak token expires
// with that form, so a null result means there is nothing left to close.
TMoveSnapshotsForm* TSetlistsForm::LiveMoveForm() const { return FMoveAlive.lock() ? MoveSelectionForm : nullptr; }

// Refills the whole panel from the current list. The list is fetched again each time, because a
// load may have replaced it.
void TSetlistsForm::GetValues() {
    List = &SnapshotSetList();
    // One row is kept under the header even for an empty list; FillRow finds no record for it and
    // blanks it.
    Grid->SetRowCount(std::max(2, List.Count() + 1));
    FillGrid();
    // The active row may have been deleted; 0 stands for no active row.
    if (ActiveRow > List.Count()) ActiveRow = 0;
    if (MoveSelectionForm) MoveSelectionForm->GetValues();
    RepaintGrid();
}

void TSetlistsForm::FillRow(int32_t ARow) {
    const tSetlistRec* r = Setlists().SetList(ARow - 1);
    if (!r) {
        Grid->ClearRow(ARow);
        return;
    }
    Grid->SetCells(NumberColumn, ARow, "  " + std::to_string(ARow) + ".");
    Grid->SetCells(NameColumn, ARow, r->Name.str());
}

void TSetlistsForm::RefreshRow(int32_t Row) {
    // A row is refilled from the list (an edit given up shows the stored name again).
    if (Row == 0) GetValues();
    else FillRow(Row);
}

// ---- Actions ----

void TSetlistsForm::StartAction(int32_t Mode) {
    // The running action is ended through SetAction, so that its move panel and buttons are put
    // away before the next one starts. This comes before ActiveRow is set, because ending an
    // action moves ActiveRow to the current setlist.
    if (Action != 0) SetAction(0);
    // The new setlist is the last row: the editor opens there.
    if (Mode == saNewSetlist) ActiveRow = List.Count();
    else ActiveRow = 0;
    SetAction(Mode);
}

// Switches the panel to a mode, 0 being none. The move panel of an action being left is closed
// first, then the base class changes Action, and after that the move panel, buttons and active row
// are brought in line with it.
void TSetlistsForm::SetAction(int32_t Mode) {
    std::weak_ptr<bool> alive = AliveToken();
    if (Action == saMoveSetlists && Mode != saMoveSetlists && LiveMoveForm()) {
        TMoveSnapshotsForm* move = MoveSelectionForm;
        // The links are cleared before Close, so that nothing run by the closing finds the move
        // panel still attached.
        MoveSelectionForm = nullptr;
        move->ParentForm = nullptr;
        move->Close();
    }
    TListForm::SetAction(Mode);
    if (!alive.lock()) return;
    if (Action == saMoveSetlists && !MoveSelectionForm) OpenMoveForm();
    // Setting a button may fire its OnChange, and a button going to 0 would call SetAction(0)
    // again from inside this call. The handlers return at once while FSetting is true.
    FSetting = true;
    NewSetlistButton->SetValue(Action == saNewSetlist ? 1 : 0);
    DuplicateSetlistButton->SetValue(Action == saDuplicateSetlist ? 1 : 0);
    RenameSetlistButton->SetValue(Action == saRenameSetlist ? 1 : 0);
    DeleteSetlistButton->SetValue(Action == saDeleteSetlists ? 1 : 0);
    MoveButton->SetValue(Action == saMoveSetlists ? 1 : 0);
    FSetting = false;
    if (TSnapshotsForm* p = SnapshotsForm()) p->GetValues();
    if (!alive.lock()) return;
    // Without an action the active row marks the current setlist: index 2 is row 3, below the
    // header.
    if (Action == 0 && Setlists().CurrentSetlist()) SetActiveRow(Setlists().CurrentSetlistIndex + 1);
}

void TSetlistsForm::OpenMoveForm() {
    TCustomForm* main = MainUnit().MainForm;
    // The main window owns the move panel when there is one, so either form can be freed before
    // the other. The alive token and the pointer address passed next deal with that.
    auto* move = CreateForm<TMoveSnapshotsForm>(main ? static_cast<TComponent*>(main) : Owner(), this);
    MoveSelectionForm = move;
    FMoveAlive = move->AliveToken();
    move->SetVarPointer(&MoveSelectionForm);
    // At the panel's right, level with its move button; at the panel's left edge, or above
    // the panel, when it would leave the main window.
    const int32_t width = main ? main->ClientWidth() : 0, height = main ? main->ClientHeight() : 0;
    // In a main window 1000 wide, a panel at 700 with width 376 would put the move panel at 1076,
    // so it goes to 700 instead. The height is tested separately in the same way.
    int32_t left = Left() + Width();
    if (main && left + move->Width() > width) left = Left();
    int32_t top = Top() + MoveButton->Top();
    if (main && top + move->Height() > height) top = Top() - move->Height();
    move->SetBounds(left, top, move->Width(), move->Height());
    move->SetTitle("Move Setlist");
    move->ItemName = "Setlist";
    move->ItemNamePlural = "Setlists";
    // The lambda captures nothing and looks the list up when called, so it stays valid after a
    // load. An index without a setlist gives an empty text.
    move->ItemText = [](int32_t Index) {
        const tSetlistRec* r = SnapshotSetList().SetList(Index);
        return r ? r->Name.str() : std::string();
    };
    // These handlers belong to this panel. The two mode handlers call the move panel's own
    // handlers themselves, so both panels change together.
    move->OKButton->OnChange = [this](TObject* S) { MoveSetlistOKButtonChange(S); };
    move->CloseButton->OnChange = [this](TObject* S) { MoveSetlistCloseButtonChange(S); };
    move->TouchSelectButton->OnChange = [this](TObject* S) { MoveSetlistEnableTouchSelect(S); };
    move->SelectRangeButton->OnChange = [this](TObject* S) { MoveSetlistEnableSelectRange(S); };
    // Moving starts in range mode, and this panel's own range button is set to match.
    move->SetTouchMode(false);
    SelectRangeButton->SetValue(1);
    move->Show();
    move->BringToFront();
}

void TSetlistsForm::SelectRow(int32_t ACol, int32_t ARow) {
    // The blank row of an empty list can be touched as well: row 1 is above a count of 0 and is
    // ignored.
    if (ARow < 1 || ARow > List.Count()) return;
    switch (Action) {
    case saDuplicateSetlist: {
        std::weak_ptr<bool> alive = AliveToken();
        // Duplicating takes one touch: the touched row names the setlist, row 3 being index 2, and
        // the action then ends.
        Run(slDuplicate, ARow - 1, 0);
        if (!alive.lock()) return;
        SetActiveRow(ARow + 1);
        SetAction(0);
        return;
    }
    case saMoveSetlists:
        if (MoveSelectionForm) {
            MoveSelectionForm->UpdateMoveSelection(ACol, ARow, List.ItemAt(ARow - 1));
            // Tested again, because handling the touch may have closed the move panel.
            if (MoveSelectionForm) MoveSelectionForm->BringToFront();
        }
        RepaintGrid();
        return;
    default: TListForm::SelectRow(ACol, ARow); return;
    }
}

// Lets the base class change the selection and then, for a delete, takes the current setlist out
// again. A select-all therefore leaves it unselected too.
void TSetlistsForm::SetSelectList(int32_t FirstIndex, int32_t LastIndex, bool ToNetwork, bool Include) {
    TListForm::SetSelectList(FirstIndex, LastIndex, ToNetwork, Include);
    if (Action != saDeleteSetlists || !SelectList) return;
    // The current setlist cannot be deleted here.
    if (const tSetlistRec* current = Setlists().CurrentSetlist()) {
        // The selection holds list item pointers, so the record is looked up by its address in
        // that form.
        const auto* item = reinterpret_cast<const tListItem*>(current);
        if (SelectList->IndexOf(item) >= 0) {
            SelectList->FreeItem(item);
            UpdateSelection();
            RepaintGrid();
        }
    }
}

void TSetlistsForm::EditorExit(int32_t ACol, int32_t ARow) {
    TEdit* editor = Grid->InplaceEditor();
    // Text and modified state are read before the base class ends the edit, since the editor need
    // not keep them afterwards. Comparing with the stored name then avoids a rename command that
    // changes nothing.
    const std::string text = editor ? editor->Text() : std::string();
    const bool changed = editor && editor->Modified();
    TListForm::EditorExit(ACol, ARow);
    const tSetlistRec* r = Setlists().SetList(ARow - 1);
    if (changed && r && text != r->Name.str()) CommandList().ExecuteText(SetlistCommandSection, slRename, ARow - 1, text, true);
}

// ---- Buttons ----

void TSetlistsForm::CloseButtonChange(TObject*) { Run(slSetlistsPanel, 0, 0); }

// Creates the setlist at once and then opens the name editor on it. StartAction takes the last row
// as the new one, so the command has to come first.
void TSetlistsForm::NewSetlistButtonChange(TObject*) {
    if (FSetting) return;
    if (NewSetlistButton->Value() == 0) return SetAction(0);
    if (List.Count() >= MaxSetlists) {
        ShowWarning("Cannot add more Setlist Groups\r\nThere is a maximum limit of 255 Snapshot Setlist", nScreen);
        // The button is put back under FSetting, so that releasing it is not taken as the user
        // ending an action.
        FSetting = true;
        NewSetlistButton->SetValue(0);
        FSetting = false;
        return;
    }
    std::weak_ptr<bool> alive = AliveToken();
    Run(slNew, List.Count(), 0);
    if (alive.lock()) StartAction(saNewSetlist);
}

void TSetlistsForm::DuplicateSetlistButtonChange(TObject*) {
    if (FSetting) return;
    if (DuplicateSetlistButton->Value() == 0) return SetAction(0);
    StartAction(saDuplicateSetlist);
}

void TSetlistsForm::RenameSetlistButtonChange(TObject*) {
    if (FSetting) return;
    if (RenameSetlistButton->Value() == 0) return SetAction(0);
    // With no setlists there is nothing to rename, so the button springs back and no action
    // starts.
    if (List.Count() == 0) {
        FSetting = true;
        RenameSetlistButton->SetValue(0);
        FSetting = false;
        return;
    }
    StartAction(saRenameSetlist);
}

void TSetlistsForm::DeleteSetlistButtonChange(TObject*) {
    if (FSetting) return;
    if (DeleteSetlistButton->Value() == 0) return SetAction(0);
    if (List.Count() == 0) {
        FSetting = true;
        DeleteSetlistButton->SetValue(0);
        FSetting = false;
        return;
    }
    // The command is packed as the section in the high 16 bits and the sub ID in the low 16. The
    // cast makes the shift unsigned.
    SelectConfirmButton->MessageHeader = uint32_t{SetlistCommandSection} << 16 | slDelete;
    StartAction(saDeleteSetlists);
}

void TSetlistsForm::MoveButtonChange(TObject*) {
    if (FSetting) return;
    if (MoveButton->Value() == 0) return SetAction(0);
    StartAction(saMoveSetlists);
}

void TSetlistsForm::SetlistsConfirmButtonChange(TObject* Sender) {
    if (Action == saDeleteSetlists) return DeleteSetLists();
    SelectConfirmButtonChange(Sender);
}

void TSetlistsForm::DeleteSetLists() {
    std::weak_ptr<bool> alive = AliveToken();
    // Each in the order selected, at its position at that moment.
    DeleteSelection();
    if (alive.lock()) SetAction(0);
}

// ---- Moving ----

void TSetlistsForm::MoveSetlistSelection(int32_t DestIndex, bool MoveBefore) {
    // d follows the destination as setlists move around it. With A B C D E, selecting D then A to
    // go before C runs move 3 to 2, giving A B D C E, then move 0 to 2, giving B D A C E.
    int32_t d = DestIndex;
    bool before = MoveBefore;
    while (SelectList && SelectList->Count() > 0) {
        const tListItem* item = SelectList->Items(0);
        // Taken out of the selection before anything else, so that the loop ends even when the
        // item is no longer in the list.
        SelectList->FreeItem(item);
        const int32_t b = List.IndexOf(item);
        if (b < 0) continue;
        // Taking out a setlist above the destination shifts the destination up by one, so the
        // place before it is one lower.
        if (before && b < d) --d;
        Run(slMove, b, d + (!before && d < b ? 1 : 0));
        // The rest follow the one just placed.
        d = List.IndexOf(item);
        before = false;
    }
}

// Moves a block by repeated single moves. With A B C D E F, moving 1 and 2 before 4 runs 1 to 3
// twice and gives A D B C E F. Moving 3 and 4 before 1 runs 3 to 1, then 4 to 2, and gives A D E B
// C F.
void TSetlistsForm::MoveSetlist(int32_t SourceIndex, int32_t SourceCount, bool MoveBefore, int32_t DestIndex) {
    const bool rangeBefore = SourceIndex < DestIndex, rangeAfter = SourceIndex > DestIndex;
    int32_t target = DestIndex;
    if (rangeBefore && MoveBefore) --target;
    if (rangeAfter && !MoveBefore) ++target;
    for (int32_t i = 0; i < SourceCount; ++i) {
        Run(slMove, SourceIndex, target);
        // A block moved down refills its first position after each step, so the indices stay. A
        // block moved up leaves its next setlist one further on, so both advance.
        if (rangeAfter) {
            ++SourceIndex;
            ++target;
        }
    }
}

void TSetlistsForm::MoveSetlistOKButtonChange(TObject*) {
    TMoveSnapshotsForm* m = MoveSelectionForm;
    if (!m) return;
    const bool before = m->InsBeforeButton->Value() != 0;
    std::weak_ptr<bool> alive = AliveToken();
    if (m->TouchMode()) {
        if (m->DestIndex >= 0) MoveSetlistSelection(m->DestIndex, before);
    } else if (m->FromIndex >= 0 && m->ToIndex >= m->FromIndex && m->DestIndex >= 0) {
        // Both ends of the range are included: from 2 to 4 is three setlists. An incomplete choice
        // moves nothing, yet the action still ends.
        MoveSetlist(m->FromIndex, m->ToIndex - m->FromIndex + 1, before, m->DestIndex);
    }
    if (alive.lock()) SetAction(0);
}

void TSetlistsForm::MoveSetlistEnableTouchSelect(TObject* Sender) {
    TMoveSnapshotsForm* m = MoveSelectionForm;
    if (!m) return;
    const bool touch = m->TouchSelectButton->Value() != 0;
    SelectRangeButton->SetValue(touch ? 0 : 1);
    // Changing the mode drops the whole selection, locally only, so that touches from one mode are
    // not carried into the other.
    TListForm::SetSelectList(0, List.Count() - 1, false, false);
    m->TouchToSelectButtonChange(Sender);
    RepaintGrid();
}

void TSetlistsForm::MoveSetlistEnableSelectRange(TObject* Sender) {
    TMoveSnapshotsForm* m = MoveSelectionForm;
    if (!m) return;
    const bool range = m->SelectRangeButton->Value() != 0;
    SelectRangeButton->SetValue(range ? 1 : 0);
    TListForm::SetSelectList(0, List.Count() - 1, false, false);
    m->SelectRangeButtonChange(Sender);
    RepaintGrid();
}

void TSetlistsForm::MoveSetlistCloseButtonChange(TObject*) { SetAction(0); }

// ---- Drawing ----

bool TSetlistsForm::CellHighlighted(int32_t ACol, int32_t ARow) {
    if (ARow < 1) return false;
    if (Action == 0) return ARow == Setlists().CurrentSetlistIndex + 1;
    if (Action == saMoveSetlists)
        return MoveSelectionForm && MoveSelectionForm->IsSelected(ARow - 1, List.ItemAt(ARow - 1));
    return TListForm::CellHighlighted(ACol, ARow);
}

void TSetlistsForm::SetlistsGridDrawCell(TObject* Sender, int32_t ACol, int32_t ARow, const TRect& Rect,
                                         TGridDrawState State) {
    // During a move the marked row is the destination. A DestIndex of -1 gives row 0, which is
    // never marked here.
    const int32_t marked =
        Action == saMoveSetlists ? (MoveSelectionForm ? MoveSelectionForm->DestIndex + 1 : 0) : ActiveRow;
    if (ARow < 1 || ARow != marked) return GridDrawCell(Sender, ACol, ARow, Rect, State);
    // The base drawing reads these colour fields for each cell, so they are changed for this one
    // call and put back; otherwise the cells drawn next would take the mark's colours.
    const TColor cell = CellColour, text = TextColour;
    CellColour = ScaleColour(Grid->Color(), 0.75f);
    if (Action != saMoveSetlists) TextColour = ActiveTextColour;
    GridDrawCell(Sender, ACol, ARow, Rect, State);
    CellColour = cell;
    TextColour = text;
}

int32_t TSetlistsForm::TopRow() const { return Grid->TopRow(); }
int32_t TSetlistsForm::VisibleRowCount() const { return Grid->VisibleRowCount(); }

// ---- Command 1861/0 ----

void SetlistsPanelCommand(int32_t Index, int32_t Value, bool ToNetwork) {
    if (Value < -1 || Value > 2) {
        WriteLogLine(FormatText("Snapshot setlist panel command refused: value %d", Value), "SetlistsForm");
        return;
    }
    // A reference, so that it reads null once closing has cleared the pointer.
    TSetlistsForm*& form = SetlistsFormPanel();
    if (Value < 0) Value = form ? 0 : 1;
    else if (Value == 2) Value = form && form->IsOnTop() ? 0 : 1;
    if (Value == 0) {
        if (form) form->Close();
    } else {
        if (!form) {
            form = CreateForm<TSetlistsForm>(MainUnit().MainForm);
            form->Show();
        }
        form->BringToFront();
    }
    ShowSetlistsButton();
    // Value is 0 or 1 by now. Sending the result rather than the toggle brings consoles that
    // differed to the same state.
    if (ToNetwork) LinkCalls().NetBroadcastMirrorCommand(SetlistCommandSection, slSetlistsPanel, Index, false, Value);
}

void RegisterSetlistsPanelCommand() {
    EnsureCommandList();
    RegisterSetlistCommands();
    // Makes a second registration harmless: an item already in the command list is kept.
    if (CommandList().Find(SetlistCommandSection, slSetlistsPanel)) return;
    CommandList().CreateItem(SetlistCommandSection, slSetlistsPanel, "Snapshot Setlist panel", SetlistCommandSection,
                             [](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool ToNetwork) {
                                 SetlistsPanelCommand(Index, Value, ToNetwork);
                             },
                             0, 1);
}

} // namespace zx
