// The macro list form.
#include "macros/forms/MacrosForm.h"

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/CommandManager.h"
#include "foundation/ConsoleConfiguration.h"
#include "foundation/Globals_Models.h"
#include "foundation/SessionListeners.h"
#include "foundation/SessionState.h"
#include "foundation/Utils.h"
#include "macros/MacroCommands.h"
#include "macros/MacroData.h"
#include "macros/MacroFormCalls.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/UnitState.h"
#include "session/forms/MainUnit.h"
#include "snapshots/forms/MoveSnapshotsForm.h"
#include "surfaces/forms/MacroLabels.h"
#include "ui/ConfirmForms.h"
#include "ui/FormControls.h"
#include "ui/TouchServices.h"
#include "ui/WarningForms.h"

namespace zx {

namespace {

// Narrow enough for the move panel to open beside it on the program's main window.
constexpr int32_t ClientWidthDesigned = 456, ClientHeightDesigned = 356;
// The columns add up to 140 + 100 + 4 = 244 pixels from x = 2, so the grid ends at 246 and the 22
// pixel scroller beside it at 268, just short of the first button column at 276. Twelve rows and
// the header give 16 + 264 + 4 = 284 pixels in height.
constexpr int32_t GridLeft = 2, GridTop = 34, NameWidth = 140, AssignedWidth = 100, HeaderHeight = 16,
                  RowHeight = 22, GridRows = 12;
// ButtonGap is the pitch from one button's top to the next, not the space between them: a height
// of 34 leaves 4 pixels. Column 1 ends at 364 and column 2 at 454, inside the designed width of
// 456.
constexpr int32_t Column1 = 276, Column2 = 366, ButtonWidth = 88, ButtonHeight = 34, ButtonGap = 38;
constexpr const char* CSVSuffix = "macros.csv";
// Pop-ups of this form go to the main screen.
constexpr int32_t PopupScreen = 0;

// Returns a reference, so callers both read and replace the pointer. The constructor sets it;
// closing, destruction and the unit reset clear it.
TMacrosForm*& OpenForm() {
    static TMacrosForm* p = nullptr;
    return p;
}
// Only the registration done by the initialiser matters; the constant is never read. The reset
// forgets the pointer and does not free a form.
[[maybe_unused]] const bool MacrosFormResetRegistered = RegisterUnitReset("MacrosForm", [] { OpenForm() = nullptr; });

// Every change is a local command: executed here and passed on.
void Run(uint16_t SubID, int32_t Index, int32_t Value) {
    CommandList().Execute(MacroCommandSection, SubID, Index, Value, true);
}

// The macro editor's panel command: 1 shows macro Index, 0 closes it.
void MacroEditorPanel(int32_t Index, int32_t Value) {
    CommandList().Execute(MacroEditorCommandSection, 0, Index, Value, true);
}

bool MacroEditorOpen() { return MacroFormCalls().MacroEditorOpen(); }

// An arrow head pointing left or right, white on transparent.
TGlyphStrip ArrowGlyph(bool Left) {
    // Column col gets a centred bar of 2 x col + 2 pixels: column 0 covers rows 7 to 8, column 7
    // rows 0 to 15. Column 8 would run from -1 to 16, which the clamps cut back to 0 to 15. For a
    // right arrow the columns are mirrored.
    constexpr int32_t w = 9, h = 16;
    auto g = std::make_shared<TBitmap32>(w, h);
    g->Clear(clTransparent32);
    for (int32_t col = 0; col < w; ++col) {
        const int32_t x = Left ? col : w - 1 - col;
        g->VertLine(x, std::max(0, h / 2 - col - 1), std::min(h - 1, h / 2 + col), clWhite32);
    }
    g->DrawMode = dmBlend;
    return g;
}

// The glyph of Source on Button, at its right end and centred in height.
void ShowArrow(tPXButton32& Button, const tPXButton32& Source) {
    // The position is worked out from the button's present width, so this has to run after any
    // rescaling of the form.
    Button.SetGlyphs(Source.Glyphs());
    Button.SetNumGlyphs(1);
    Button.SetGlyphLeft(Button.Width() - 16);
    Button.CentreGlyphs(false, true);
}

} // namespace

// Searches backwards for the last dot, stopping at a slash so that a dot in a directory name does
// not count. "/a/show.x" gives "/a/show macros.csv", while "/a.b/show" has no extension and gives
// "/a.b/showmacros.csv". An empty name gives plain "macros.csv" with HasDot false.
std::string MacrosCSVFileName(const std::string& SessionFileName, bool* HasDot) {
    size_t i = SessionFileName.size();
    while (i > 0 && SessionFileName[i - 1] != '.' && SessionFileName[i - 1] != '/') --i;
    const bool dot = i > 0 && SessionFileName[i - 1] == '.';
    if (HasDot) *HasDot = dot;
    return dot ? SessionFileName.substr(0, i - 1) + " " + CSVSuffix : SessionFileName + CSVSuffix;
}

// Null while no form is open; unlike ShowMacrosForm it never creates one.
TMacrosForm* MacrosForm() { return OpenForm(); }

// At most one form is registered as open: a second call only raises the first. The grid takes the
// focus just on creation, so raising an open form does not move it.
TMacrosForm* ShowMacrosForm() {
    TMacrosForm*& form = OpenForm();
    if (!form) {
        form = CreateForm<TMacrosForm>(MainUnit().MainForm);
        form->Show();
        if (form->Grid->CanFocus()) form->Grid->SetFocus();
    }
    form->BringToFront();
    return form;
}

// Builds the controls at their designed size and subscribes to the session. Work that depends on
// the final size or on the console's configuration is left to FormCreate.
TMacrosForm::TMacrosForm(TComponent* AOwner) : TListForm(AOwner, &MacrosList()) {
    SetName("MacrosForm");
    SetBounds(0, 0, ClientWidthDesigned, ClientHeightDesigned);
    Grid->SetColCount(2);
    Grid->SetRowCount(2);
    Grid->SetFixedRows(1);
    Grid->SetOptions(0);
    Grid->SetDefaultRowHeight(RowHeight);
    Grid->SetColWidths(NameColumn, NameWidth);
    Grid->SetColWidths(AssignedColumn, AssignedWidth);
    Grid->SetRowHeights(0, HeaderHeight);
    Grid->SetBounds(GridLeft, GridTop, NameWidth + AssignedWidth + 4, HeaderHeight + GridRows * RowHeight + 4);
    Grid->OnDrawCell = [this](TObject* S, int32_t C, int32_t R, const TRect& Rc, TGridDrawState St) {
        MacrosGridDrawCell(S, C, R, Rc, St);
    };
    Scroller->SetBounds(Grid->Left() + Grid->Width(), GridTop, 22, Grid->Height());

    struct tButtonRow {
        tPXButton32* TMacrosForm::*Field;
        const char* Name;
        const char* Caption;
        void (TMacrosForm::*Handler)(TObject*);
        int32_t Left, Top;
    };
    using F = TMacrosForm;
    // The table ties a button to its member, handler and place, with Top counted in rows of
    // ButtonGap. A new button needs one line here, provided its member and handler exist in the
    // class.
    const tButtonRow buttons[] = {
        {&F::NewButton, "NewButton", "new", &F::NewButtonChange, Column1, 0},
        {&F::DuplicateButton, "DuplicateButton", "duplicate", &F::DuplicateButtonChange, Column1, 1},
        {&F::EditButton, "EditButton", "editor", &F::EditButtonChange, Column1, 2},
        {&F::DeleteButton, "DeleteButton", "delete", &F::DeleteButtonChange, Column1, 3},
        {&F::AssignButton, "AssignButton", "assign", &F::AssignButtonChange, Column1, 4},
        {&F::MoveButton, "MoveButton", "move", &F::MoveButtonChange, Column1, 5},
        {&F::TransportMacrosButton, "TransportMacrosButton", "transport", &F::TransportMacrosButtonChange, Column2, 0},
        {&F::FloatingMacrosButton, "FloatingMacrosButton", "floating labels", &F::FloatingMacrosButtonChange, Column2,
         1},
        {&F::FloatingMacrosButton16, "FloatingMacrosButton16", "floating labels_11-16",
         &F::FloatingMacros16ButtonChange, Column2, 2},
        {&F::ExportMacrosButton, "ExportMacrosButton", "export CSV  ", &F::ExportMacrosButtonChange, Column2, 3},
        {&F::ImportMacrosButton, "ImportMacrosButton", "import CSV  ", &F::ImportMacrosButtonChange, Column2, 4},
    };
    for (const tButtonRow& b : buttons) {
        auto* button = MakeButton(this, b.Name, b.Caption, b.Left, GridTop + b.Top * ButtonGap, ButtonWidth,
                                  ButtonHeight, true);
        // The handler is copied out of the table because the table is local to the constructor,
        // while the lambda lives as long as the button.
        const auto handler = b.Handler;
        button->OnChange = [this, handler](TObject* S) { (this->*handler)(S); };
        this->*b.Field = button;
    }
    MessageLabel = MakeControl<tPXLabel32>(this, "MessageLabel", "touch macro_to fire", Column2,
                                           GridTop + 5 * ButtonGap, ButtonWidth, ButtonHeight);
    MessageLabel->CRchar = '_';

    TransportConfirmPanel = Make<TPanel>(this);
    TransportConfirmPanel->SetName("TransportConfirmPanel");
    TransportConfirmPanel->SetParent(this);
    TransportConfirmPanel->SetBounds(Column1, GridTop + 6 * ButtonGap, Column2 + ButtonWidth - Column1, 94);
    TransportConfirmPanel->BevelOuter = bvNone;
    TransportConfirmPanel->SetColor(0x454545);
    TransportConfirmMemo = Make<TMemo>(this);
    TransportConfirmMemo->SetName("TransportConfirmMemo");
    TransportConfirmMemo->SetParent(TransportConfirmPanel);
    TransportConfirmMemo->SetBounds(2, 2, Column2 + ButtonWidth - Column1 - 4, 58);
    TransportConfirmMemo->SetReadOnly(true);
    // Both buttons share one change handler, which tells them apart by Sender.
    const auto confirmButton = [this](const char* Name, const char* Caption, int32_t Left) {
        auto* b = Make<tPXButton32>(this);
        b->SetName(Name);
        b->SetParent(TransportConfirmPanel);
        b->SetBounds(Left, 62, ButtonWidth - 2, 30);
        b->SetLatching(true);
        b->SetCaption(Caption);
        b->OnChange = [this](TObject* S) { TransportConfirmButtonChange(S); };
        return b;
    };
    TransportConfirmButton = confirmButton("TransportConfirmButton", "      confirm", 2);
    TransportCancelButton = confirmButton("TransportCancelButton", "     cancel", Column2 - Column1);
    TransportConfirmPanel->Hide();

    // The two arrow buttons stay hidden. They only hold the glyphs that FormCreate puts on the
    // visible buttons through ShowArrow.
    DarkLeftArrowButton = MakeControl<tPXButton32>(this, "DarkLeftArrowButton", "", 0, 0, 9, 16);
    DarkLeftArrowButton->SetGlyphs(ArrowGlyph(true));
    DarkLeftArrowButton->SetVisible(false);
    DarkRightArrowButton = MakeControl<tPXButton32>(this, "DarkRightArrowButton", "", 0, 0, 9, 16);
    DarkRightArrowButton->SetGlyphs(ArrowGlyph(false));
    DarkRightArrowButton->SetVisible(false);

    SelectPanel->SetBounds(Column2 + ButtonWidth - 110, GridTop + 2 * ButtonGap, 110, SelectPanel->Height());
    // The header packs the command section into the upper 16 bits and the delete command into the
    // lower 16.
    SelectConfirmButton->MessageHeader = uint32_t{MacroCommandSection} << 16 | mcDeleteMacro;
    SelectConfirmButton->OnChange = [this](TObject* S) { SelectionConfirmButtonChange(S); };
    if (CloseButton) CloseButton->OnChange = [this](TObject* S) { CloseButtonChange(S); };

    SelectActions.set(maMove);
    SelectActions.set(maDelete);
    HideSelectionForm.set(maMove);
    DontRescale = true;
    DarkenColours = true;
    // Registered here already, before ShowMacrosForm gets the result of CreateForm, so code that
    // runs during creation finds the form through MacrosForm().
    OpenForm() = this;
    // The three subscriptions capture this, so they must not outlive the form; the destructor
    // resets them before anything else.
    FListChanged = SubscribeSession(MacroListChanged, [this](const tMacroListChange&) { GetValues(); });
    // A load swaps in another list: nothing of the old one may stay selected or shown (the old
    // list is still there while the swap is announced).
    FSessionSwapped = SessionSwapped().Subscribe([this] {
        SetAction(maFire);
        GetValues();
    });
    FLabelsShown = MacroLabelsShown().Subscribe([this](bool Shown) {
        // FSetting marks a value set by the form itself. The button handlers return at once while
        // it is set, so showing the state of the labels does not send the labels command again.
        FSetting = true;
        FloatingMacrosButton->SetValue(Shown ? 1 : 0);
        FSetting = false;
    });
}

// Callbacks go first, then the links that other forms hold to this one. Left in place, those links
// would point into freed memory.
TMacrosForm::~TMacrosForm() {
    FListChanged.Reset();
    FSessionSwapped.Reset();
    FLabelsShown.Reset();
    if (TMoveSnapshotsForm* move = LiveMoveForm()) {
        // The move form was given this form as its parent and the address of MoveSelectionForm.
        // Both are withdrawn before it closes, so that it cannot reach back into a form that is
        // being destroyed.
        move->ParentForm = nullptr;
        move->SetVarPointer<TMoveSnapshotsForm>(nullptr);
        move->Close();
    }
    MoveSelectionForm = nullptr;
    // The question goes with this form, its owner.
    if (ImportConfirmForm) {
        ImportConfirmForm->SetVarPointer<tConfirmForm>(nullptr);
        // The global pointer is cleared only when it names this form's question, since another
        // form's question may be the current one.
        if (ConfirmFormsGlobals().ConfirmForm == ImportConfirmForm) ConfirmFormsGlobals().ConfirmForm = nullptr;
        ImportConfirmForm = nullptr;
    }
    // After a close a new form may already have registered itself before this one is destroyed;
    // its pointer must survive.
    if (OpenForm() == this) OpenForm() = nullptr;
}

// The order matters: the client size is set first, then rescaled for screens above 96 pixels per
// inch, and only then are the final bounds and the arrow positions derived from the result.
void TMacrosForm::FormCreate(TObject* Sender) {
    TListForm::FormCreate(Sender);
    SetClientWidth(ClientWidthDesigned);
    SetClientHeight(ClientHeightDesigned);
    SetTitle("Macros");
    if (TouchServices().PixelsPerInch > 96) Rescale();
    SetBounds(0, 400, Width(), Height() + 10);
    Grid->SetCells(NameColumn, 0, "name");
    Grid->SetCells(AssignedColumn, 0, "assigned to");
    TransportConfirmButton->InvertOuterBorder = true;
    TransportCancelButton->InvertOuterBorder = true;
    // Transport can be chosen only when the program is online and PlatformMode is 0.
    TransportMacrosButton->SetEnabled(!Globals().OffLineMode && ConsoleConfiguration().PlatformMode == 0);
    for (tPXButton32* b : {NewButton, DuplicateButton, EditButton, DeleteButton, AssignButton, MoveButton,
                           ImportMacrosButton})
        ShowArrow(*b, *DarkLeftArrowButton);
    ShowArrow(*ExportMacrosButton, *DarkRightArrowButton);
    MessageLabel->SetColor(clNone);
    MessageLabel->SetActiveColour(clNone);
    MessageLabel->Font().SetColor(clBlack);
    // Both CSV buttons are shown in engineering mode only. They are created in any case, so the
    // rest of the code may use them without a test.
    ExportMacrosButton->SetVisible(ConsoleConfiguration().EngineeringMode);
    ImportMacrosButton->SetVisible(ConsoleConfiguration().EngineeringMode);
    GetValues();
    SetAction(maFire);
}

// The pointer is cleared here and not only in the destructor, because caFree may free the form
// later. A ShowMacrosForm call in between then builds a new form instead of raising the closing
// one.
void TMacrosForm::FormClose(TObject* Sender, TCloseAction& Action) {
    if (MacroEditorOpen()) MacroEditorPanel(0, 0);
    CloseImportConfirmation();
    TListForm::FormClose(Sender, Action);
    Action = caFree;
    if (OpenForm() == this) OpenForm() = nullptr;
}

// MoveSelectionForm alone does not prove that the form still exists. The weak token taken in
// OpenMoveForm expires with it, so code that is about to use the form should go through here.
TMoveSnapshotsForm* TMacrosForm::LiveMoveForm() const { return FMoveAlive.lock() ? MoveSelectionForm : nullptr; }

void TMacrosForm::GetValues() {
    // The list is fetched again each time because a session load can replace the object behind
    // MacrosList().
    List = &MacrosList();
    // Row 0 is the header and macro i stands in row i + 1. An empty list still keeps one data row,
    // which FillRow clears.
    Grid->SetRowCount(std::max(2, List.Count() + 1));
    FillGrid();
    // With five macros and row 5 active, losing one leaves Count at 4 and the highlight is
    // dropped. A row still within the list keeps its number, even if another macro now stands
    // there.
    if (ActiveRow > List.Count()) ActiveRow = 0;
    if (TMoveSnapshotsForm* move = LiveMoveForm()) move->GetValues();
    FSetting = true;
    FloatingMacrosButton->SetValue(MacroLabelsForm() ? 1 : 0);
    FSetting = false;
    RepaintGrid();
}

void TMacrosForm::FillRow(int32_t ARow) {
    const tMacrosList& list = MacrosList();
    const tMacroRec* m = list.Macro(ARow - 1);
    if (!m) {
        Grid->ClearRow(ARow);
        return;
    }
    Grid->SetCells(NameColumn, ARow, m->Name.str());
    Grid->SetCells(AssignedColumn, ARow, list.GetAssignedString(m));
}

// Turns the active row into a macro index, so row 1 gives 0. When no valid row is active it
// returns false and leaves Index as it was, which is why callers start it at -1.
bool TMacrosForm::HighlightedMacro(int32_t& Index) const {
    if (ActiveRow < 1 || ActiveRow > List.Count()) return false;
    Index = ActiveRow - 1;
    return true;
}

// ---- Actions ----

void TMacrosForm::SetAction(int32_t Mode) {
    // The old mode is left first, while Action still holds it; then the base class sets the new
    // mode and the controls follow. The calls made on the way may destroy the form, so the token
    // is tested before members are touched again.
    std::weak_ptr<bool> alive = AliveToken();
    if (Action == maAssign && Mode != maAssign) MessageLabel->Font().SetColor(clBlack);
    // The editor stays open for modes from maNew to maEdit, a range that depends on the order of
    // those constants. Any other mode closes it.
    if (Action == maEdit && (Mode < maNew || Mode > maEdit) && MacroEditorOpen()) MacroEditorPanel(0, 0);
    CloseImportConfirmation();
    if (Action == maMove && Mode != maMove) {
        if (TMoveSnapshotsForm* move = LiveMoveForm()) {
            // The pointer and the parent link are cleared before Close, so that nothing run by the
            // closing finds the move form still attached here.
            MoveSelectionForm = nullptr;
            move->ParentForm = nullptr;
            move->Close();
        }
        MoveSelectionForm = nullptr;
        RepaintGrid();
    }
    TListForm::SetAction(Mode);
    if (!alive.lock()) return;
    // The buttons show the mode the base class ended up with, as Action is read back instead of
    // Mode.
    FSetting = true;
    NewButton->SetValue(Action == maNew ? 1 : 0);
    DuplicateButton->SetValue(Action == maDuplicate ? 1 : 0);
    EditButton->SetValue(Action == maEdit ? 1 : 0);
    AssignButton->SetValue(Action == maAssign ? 1 : 0);
    DeleteButton->SetValue(Action == maDelete ? 1 : 0);
    TransportMacrosButton->SetValue(Action == maTransport ? 1 : 0);
    MoveButton->SetValue(Action == maMove ? 1 : 0);
    FSetting = false;
    TransportConfirmPanel->SetVisible(Action == maTransport);
    int32_t highlighted = -1;
    // With a row highlighted the editor opens at once. Without one the mode waits, and SelectRow
    // opens the editor on the first touch.
    if (Action == maEdit && HighlightedMacro(highlighted)) {
        MacroEditorPanel(highlighted, 1);
        if (!alive.lock()) return;
    }
    switch (Action) {
        case maFire:
            MessageLabel->SetCaption("touch macro_to fire");
            // Fire mode starts without a highlight; the row comes back when a macro is touched or
            // reported through ShowFiredMacro.
            SetActiveRow(0);
            break;
        case maDuplicate: MessageLabel->SetCaption("touch macro_to duplicate"); break;
        case maEdit: MessageLabel->SetCaption("touch macro_to edit"); break;
        case maDelete: MessageLabel->SetCaption(""); break;
        case maAssign:
            MessageLabel->SetCaption(HighlightedMacro(highlighted) ? "press a button_to assign to"
                                                                   : "touch macro_to assign");
            MessageLabel->Font().SetColor(MessageColour);
            break;
        case maTransport:
            MessageLabel->SetCaption("please_confirm");
            // The same question serves both directions: a nonzero ReservedForTransport means that
            // confirming removes the functions, zero that it assigns them.
            TransportConfirmMemo->SetText(MacrosList().ReservedForTransport != 0
                                              ? "The Transport functions\r\nwill be removed from\r\nthe Smart "
                                                "Keys.\r\nContinue?"
                                              : "Select the bank of Smart Keys\r\nto use for Transport "
                                                "buttons.\r\nAny current Macros on that bank\r\nwill be unassigned.");
            break;
        default: break;
    }
    MessageLabel->Invalidate();
    // The test of the pointer keeps a repeated maMove from opening a second move form.
    if (Action == maMove && !MoveSelectionForm) OpenMoveForm();
}

// Shared by the latching buttons that need a fresh choice: releasing one returns to fire mode. The
// highlight is cleared before SetAction, otherwise edit mode would open the editor on the macro
// touched last.
void TMacrosForm::StartAction(tPXButton32* Button, int32_t Mode) {
    if (FSetting) return;
    if (Button->Value() == 0) return SetAction(maFire);
    SetActiveRow(0);
    SetAction(Mode);
}

void TMacrosForm::Release(tPXButton32* Button) {
    FSetting = true;
    Button->SetValue(0);
    FSetting = false;
}

void TMacrosForm::OpenMoveForm() {
    TCustomForm* main = MainUnit().MainForm;
    auto* move = CreateForm<TMoveSnapshotsForm>(main ? static_cast<TComponent*>(main) : Owner(), this);
    MoveSelectionForm = move;
    // Taken straight away, since LiveMoveForm returns null until the token is held.
    FMoveAlive = move->AliveToken();
    move->SetVarPointer(&MoveSelectionForm);
    // At the form's right, level with its move button; at the form's left when it would leave
    // the main window; raised to stay on the screen, but never above its top.
    const int32_t width = main ? main->ClientWidth() : 0, height = main ? main->ClientHeight() : 0;
    int32_t left = Left() + Width();
    if (main && left + move->Width() > width) left = Left();
    int32_t top = Top() + MoveButton->Top();
    // With a client height of 700 and a move form 300 high, a top of 500 becomes 400. A move form
    // higher than the window gets 0.
    if (main && top + move->Height() > height) top = std::max(0, height - move->Height());
    move->SetBounds(left, top, move->Width(), move->Height());
    if (move->Separator_Bevel) move->Separator_Bevel->SetColor(SeparatorColour);
    const TColor labelColour = ScaleColour(Grid->Color(), 1.2f);
    for (tPXLabel32* l : {move->FromSnapshotLabel, move->ToSnapshotLabel, move->DestSnapshotLabel,
                          move->TouchToSelectLabel}) {
        l->SetColor(labelColour);
        l->Font().SetColor(clWhite);
    }
    move->SetTitle("Move Macros");
    move->ItemName = "Macro";
    move->ItemNamePlural = "Macros";
    // The name is looked up in the current list at each call, so the move form holds no macro
    // pointers. An index without a macro gives an empty text.
    move->ItemText = [](int32_t Index) {
        const tMacroRec* m = MacrosList().Macro(Index);
        return m ? m->Name.str() : std::string();
    };
    // These handlers run in place of the move form's own. The two selection handlers do this
    // form's part and then pass the call on to the move form.
    move->OKButton->OnChange = [this](TObject* S) { MoveMacroOKButtonChange(S); };
    move->CloseButton->OnChange = [this](TObject* S) { MoveMacroCloseButtonChange(S); };
    move->TouchSelectButton->OnChange = [this](TObject* S) { MoveMacroEnableTouchSelect(S); };
    move->SelectRangeButton->OnChange = [this](TObject* S) { MoveMacroEnableSelectRange(S); };
    move->SetTouchMode(false);
    // This is the list form's own button, not the one on the move form; it is set to match the
    // range mode the move form opens in.
    SelectRangeButton->SetValue(1);
    move->Show();
    move->BringToFront();
}

// The member is cleared and the event removed before Close, so closing the question cannot count
// as an answer or lead back in here.
void TMacrosForm::CloseImportConfirmation() {
    if (!ImportConfirmForm) return;
    tConfirmForm* confirm = ImportConfirmForm;
    ImportConfirmForm = nullptr;
    confirm->ConfirmEvent = nullptr;
    confirm->Close();
    Release(ImportMacrosButton);
}

void TMacrosForm::SelectRow(int32_t ACol, int32_t ARow) {
    // Touches on the header or on the blank row of an empty list are ignored.
    if (ARow < 1 || ARow > List.Count()) return;
    const int32_t index = ARow - 1;
    std::weak_ptr<bool> alive = AliveToken();
    // While moving, a touch only feeds the move form's selection; it neither fires the macro nor
    // changes the active row.
    if (Action == maMove && LiveMoveForm()) {
        MoveSelectionForm->UpdateMoveSelection(ACol, ARow, List.ItemAt(index));
        if (TMoveSnapshotsForm* move = LiveMoveForm()) move->BringToFront();
        RepaintGrid();
        return;
    }
    TListForm::SelectRow(ACol, ARow);
    if (!alive.lock()) return;
    switch (Action) {
        case maFire: Run(mcRecallMacro, index, 0); break;
        case maDuplicate:
            Run(mcDuplicateMacro, index, 0);
            if (!alive.lock()) return;
            // The copy is taken to stand directly below its source. It must be highlighted before
            // SetAction, which opens the editor on the active row.
            SetActiveRow(ARow + 1);
            SetAction(maEdit);
            break;
        case maAssign: MessageLabel->SetCaption("press a button_to assign to"); break;
        default: break;
    }
    if (!alive.lock()) return;
    int32_t highlighted = -1;
    // An open editor follows the touched row in the other modes too, not just in edit mode.
    if (((Action == maEdit && !MacroEditorOpen()) || MacroEditorOpen()) && HighlightedMacro(highlighted))
        MacroEditorPanel(highlighted, 1);
}

// True only when assign mode is on and a macro is highlighted; Macro is valid in that case alone.
bool TMacrosForm::AssignPending(int32_t& Macro) const { return Action == maAssign && HighlightedMacro(Macro); }

void TMacrosForm::ShowFiredMacro(int32_t Index) {
    // Restricted to fire mode so that a macro fired elsewhere does not move the row chosen for
    // editing or assigning.
    if (Action == maFire && Index >= 0 && Index < List.Count()) SetActiveRow(Index + 1);
}

// ---- Buttons ----

void TMacrosForm::CloseButtonChange(TObject*) { Run(mcMacrosPanel, 0, 0); }

void TMacrosForm::NewButtonChange(TObject*) {
    if (FSetting || NewButton->Value() == 0) return;
    std::weak_ptr<bool> alive = AliveToken();
    // The old count is the index behind the last macro. With five macros the new one goes to index
    // 5; Count is then 6, and row 6 is highlighted. This relies on the command having run by the
    // time Run returns.
    Run(mcNewMacro, List.Count(), 0);
    if (!alive.lock()) return;
    SetActiveRow(List.Count());
    // If edit mode is already on, the editor is only pointed at the new macro and the button
    // released by hand. Otherwise SetAction does both, since it sets the buttons from the mode.
    if (Action == maEdit) {
        int32_t highlighted = -1;
        if (HighlightedMacro(highlighted)) MacroEditorPanel(highlighted, 1);
        if (alive.lock()) Release(NewButton);
    } else {
        SetAction(maEdit);
    }
}

void TMacrosForm::DuplicateButtonChange(TObject*) { StartAction(DuplicateButton, maDuplicate); }

void TMacrosForm::EditButtonChange(TObject*) {
    std::weak_ptr<bool> alive = AliveToken();
    StartAction(EditButton, maEdit);
    // SetAction closes the editor only when it leaves edit mode. This also catches an editor that
    // was opened while the form was in another mode.
    if (alive.lock() && Action == maFire && MacroEditorOpen()) MacroEditorPanel(0, 0);
}

void TMacrosForm::DeleteButtonChange(TObject*) { StartAction(DeleteButton, maDelete); }

void TMacrosForm::AssignButtonChange(TObject*) {
    if (FSetting) return;
    // StartAction is not used here because it would clear the highlight: a macro already
    // highlighted can be assigned without touching it again.
    SetAction(AssignButton->Value() != 0 ? maAssign : maFire);
}

void TMacrosForm::MoveButtonChange(TObject*) { StartAction(MoveButton, maMove); }

void TMacrosForm::TransportMacrosButtonChange(TObject*) {
    if (FSetting) return;
    SetAction(TransportMacrosButton->Value() != 0 ? maTransport : maFire);
}

void TMacrosForm::TransportConfirmButtonChange(TObject* Sender) {
    if (FSetting) return;
    std::weak_ptr<bool> alive = AliveToken();
    if (Sender == TransportConfirmButton && TransportConfirmButton->Value() != 0) {
        const tMacrosList& list = MacrosList();
        // The value is the opposite of the present state: 1 when nothing is reserved, 0 when
        // something is. The bank sent is the current Smart Key bank.
        Run(mcTransportMacros, list.SmartKeyBank, list.ReservedForTransport == 0 ? 1 : 0);
        if (!alive.lock()) return;
    }
    Release(TransportConfirmButton);
    Release(TransportCancelButton);
    SetAction(maFire);
}

void TMacrosForm::FloatingMacrosButtonChange(TObject*) {
    if (FSetting) return;
    MacroLabelsCommand(true, FloatingMacrosButton->Value());
}

void TMacrosForm::FloatingMacros16ButtonChange(TObject*) {}

void TMacrosForm::ExportMacrosButtonChange(TObject*) {
    if (FSetting || ExportMacrosButton->Value() == 0) return;
    std::weak_ptr<bool> alive = AliveToken();
    bool hasDot = false;
    const std::string file = MacrosCSVFileName(Session().SessionFileName, &hasDot);
    // A session name without an extension is taken to mean that the session has not been saved, so
    // nothing is written.
    if (!hasDot) {
        ShowWarning("Export Macros\r\nPlease save the session file first", PopupScreen);
    } else {
        try {
            MacrosList().ExportCSV(file);
            ShowWarning("Export Macros\r\nThe macros have been exported to " + file, PopupScreen);
        } catch (const EInOutError& e) {
            ShowInformation("Export Macros\r\nThere was an error (" + std::to_string(e.ErrorCode) +
                                ") while exporting to " + file,
                            PopupScreen);
        }
    }
    if (alive.lock()) Release(ExportMacrosButton);
}

void TMacrosForm::ImportMacrosButtonChange(TObject*) {
    if (FSetting) return;
    // Pressing the button again while the question is open withdraws the question.
    if (ImportMacrosButton->Value() == 0) return CloseImportConfirmation();
    ImportFilename = MacrosCSVFileName(Session().SessionFileName);
    if (!FileExists(ImportFilename)) {
        ShowWarning("Import Macros\r\nCannot find file " + ImportFilename, PopupScreen);
        Release(ImportMacrosButton);
        return;
    }
    ImportConfirmForm = ShowConfirmForm(this, ImportMacrosButton->BoundsRect(),
                                        "Import Macros from file " + ImportFilename + "?", nullptr,
                                        [this](tConfirmForm* S, bool Confirmed) { ImportMacrosConfirm(S, Confirmed); });
    // The question receives the address of the member, so the destructor has to withdraw it before
    // the form goes.
    ImportConfirmForm->SetVarPointer(&ImportConfirmForm);
}

void TMacrosForm::ImportMacrosConfirm(tConfirmForm*, bool Confirmed) {
    // Cleared first, because the question has been answered and CloseImportConfirmation must not
    // close it a second time.
    ImportConfirmForm = nullptr;
    std::weak_ptr<bool> alive = AliveToken();
    if (Confirmed) {
        // Name and file are checked again, since the session or the file may have changed while
        // the question was open.
        ImportFilename = MacrosCSVFileName(Session().SessionFileName);
        if (!FileExists(ImportFilename)) {
            ShowWarning("Import Macros\r\nCannot find file " + ImportFilename, PopupScreen);
        } else {
            try {
                MacrosList().ImportCSV(ImportFilename);
                ShowWarning("Import Macros\r\nMacros have been imported from " + ImportFilename, PopupScreen);
            } catch (const EInOutError& e) {
                ShowInformation("Import Macros\r\nThere was an error (" + std::to_string(e.ErrorCode) +
                                    ") while importing from " + ImportFilename,
                                PopupScreen);
            }
        }
        if (!alive.lock()) return;
        // Also runs after a failed import, so the grid shows whatever the list holds by then.
        GetValues();
    }
    Release(ImportMacrosButton);
}

void TMacrosForm::SelectionConfirmButtonChange(TObject* Sender) {
    // Only deleting is handled here; confirmations in other modes go to the base class.
    if (Action != maDelete) return SelectConfirmButtonChange(Sender);
    std::weak_ptr<bool> alive = AliveToken();
    // Each in the order selected, at its position at that moment.
    DeleteSelection();
    if (alive.lock()) SetAction(maFire);
}

// ---- Moving ----

void TMacrosForm::MoveMacroSelection(int32_t Destination, bool Before) {
    if (!SelectList) return;
    // In list order.
    std::vector<const tListItem*> items;
    // The selected items are collected as pointers before the first move, because their indexes
    // shift with every move that follows.
    for (int32_t i = 0; i < List.Count(); ++i)
        if (SelectList->IndexOf(List.ItemAt(i)) >= 0) items.push_back(List.ItemAt(i));
    int32_t d = Destination;
    bool before = Before;
    std::weak_ptr<bool> alive = AliveToken();
    for (const tListItem* item : items) {
        const int32_t b = List.IndexOf(item);
        if (b < 0) continue;
        // Taking an item from above the destination shifts the destination up by one. Moving A and
        // C before E in A B C D E: A goes from 0 to 3, giving B C D A E; C then goes from 1 to 3,
        // right behind A, giving B D A C E.
        if (b < d && before) --d;
        Run(mcMoveMacro, b, !before && d < b ? d + 1 : d);
        if (!alive.lock()) return;
        // The rest follow the one just placed.
        d = List.IndexOf(item);
        before = false;
    }
}

// Moves Count neighbouring macros one at a time. The target is the index a macro has after it was
// taken out, hence the correction by one when it comes from above and goes before, or comes from
// below and goes behind.
void TMacrosForm::MoveMacros(int32_t Source, int32_t Count, bool Before, int32_t Destination) {
    int32_t s = Source, t = Destination;
    if (s < Destination && Before) t = Destination - 1;
    else if (!Before && Destination < s) t = Destination + 1;
    std::weak_ptr<bool> alive = AliveToken();
    for (int32_t i = 0; i < Count; ++i) {
        Run(mcMoveMacro, s, t);
        if (!alive.lock()) return;
        // Moving 3 and 4 before 1 runs 3 to 1, then 4 to 2, so both indexes advance. Moving 1 and
        // 2 before 4 runs 1 to 3 twice, because the next macro slides into the place just vacated.
        if (Destination < Source) {
            ++s;
            ++t;
        }
    }
}

void TMacrosForm::MoveMacroOKButtonChange(TObject*) {
    TMoveSnapshotsForm* m = LiveMoveForm();
    if (!m) return;
    const bool before = m->InsBeforeButton->Value() != 0;
    std::weak_ptr<bool> alive = AliveToken();
    if (m->TouchMode()) {
        if (m->DestIndex >= 0) MoveMacroSelection(m->DestIndex, before);
    } else if (m->FromIndex >= 0 && m->ToIndex >= m->FromIndex && m->DestIndex >= 0) {
        MoveMacros(m->FromIndex, m->ToIndex - m->FromIndex + 1, before, m->DestIndex);
    }
    if (alive.lock()) SetAction(maFire);
}

void TMacrosForm::MoveMacroEnableTouchSelect(TObject* Sender) {
    TMoveSnapshotsForm* m = LiveMoveForm();
    if (!m) return;
    SelectRangeButton->SetValue(m->TouchSelectButton->Value() != 0 ? 0 : 1);
    // The choice made so far is reset over the full list before the move form switches, so rows
    // picked in one way do not carry over into the other.
    TListForm::SetSelectList(0, List.Count() - 1, false, false);
    m->TouchToSelectButtonChange(Sender);
    RepaintGrid();
}

void TMacrosForm::MoveMacroEnableSelectRange(TObject* Sender) {
    TMoveSnapshotsForm* m = LiveMoveForm();
    if (!m) return;
    SelectRangeButton->SetValue(m->SelectRangeButton->Value() != 0 ? 1 : 0);
    TListForm::SetSelectList(0, List.Count() - 1, false, false);
    m->SelectRangeButtonChange(Sender);
    RepaintGrid();
}

// Leaving move mode is what closes the move form, so no separate Close is needed.
void TMacrosForm::MoveMacroCloseButtonChange(TObject*) { SetAction(maFire); }

// ---- Drawing ----

bool TMacrosForm::CellHighlighted(int32_t ACol, int32_t ARow) {
    // While moving, the highlight shows the selected rows and not the active one; the header is
    // excluded.
    if (Action == maMove && LiveMoveForm()) return ARow >= 1 && IsSelected(ARow);
    return TListForm::CellHighlighted(ACol, ARow);
}

void TMacrosForm::MacrosGridDrawCell(TObject* Sender, int32_t ACol, int32_t ARow, const TRect& Rect,
                                     TGridDrawState State) {
    const TMoveSnapshotsForm* move = Action == maMove ? LiveMoveForm() : nullptr;
    // DestIndex counts from 0 and rows from 1. With no destination, -1 gives row 0, the header,
    // which the test has already passed on to normal drawing.
    if (!move || ARow < 1 || ARow != move->DestIndex + 1) return GridDrawCell(Sender, ACol, ARow, Rect, State);
    const TColor cell = CellColour;
    // The base drawing takes its colour from this member, so it is swapped for this one cell and
    // put back afterwards; otherwise the cells drawn next would keep the destination colour.
    CellColour = SelectedDestCellColour;
    GridDrawCell(Sender, ACol, ARow, Rect, State);
    CellColour = cell;
}

} // namespace zx
