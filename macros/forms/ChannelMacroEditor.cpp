// The channel macro editor window: its controls at their designed places, its screens, the
// macro grid in its display order and the macro being edited.
#include "macros/forms/ChannelMacroEditor.h"

#include <algorithm>
#include <cstring>

#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ControllerChanges.h"
#include "foundation/SessionListeners.h"
#include "foundation/Utils.h"
#include "macros/ChMacroCommands.h"
#include "platform/UnitState.h"
#include "session/forms/MainUnit.h"
#include "surfaces/SurfaceLCDImages.h"
#include "ui/FormControls.h"
#include "ui/TouchServices.h"
#include "ui/TouchTurnerCalls.h"

namespace zx {

namespace {

// The one open editor, or null. It does not own the form: the constructor sets it, FormClose and
// the destructor clear it. Being a reference to the static pointer, it can be assigned through and
// its address handed to SetVarPointer.
TChannelMacroEditorForm*& CmeOpenForm() {
    static TChannelMacroEditorForm* p = nullptr;
    return p;
}
// Owns the grid's display order while the editor is open: FormCreate builds it, FormClose or the
// destructor drops it. The form's List points at the same object, so it must be cleared before
// this is reset.
std::unique_ptr<tMacroDisplayList>& CmeDisplayList() {
    static std::unique_ptr<tMacroDisplayList> l;
    return l;
}
// The variable exists only for its initialiser, which registers the reset at program start. The
// reset forgets the form pointer without destroying the form.
[[maybe_unused]] const bool CmeChannelMacroEditorResetRegistered = RegisterUnitReset("ChannelMacroEditor", [] {
    CmeOpenForm() = nullptr;
    CmeDisplayList().reset();
});

constexpr TColor CmeFormBackground = 9672807;
constexpr TColor CmeScreenButtonColour = 5595973, CmeScreenButtonActive = 6653759;
constexpr int32_t CmeRowHeight = 22, CmeHeadHeight = 16;

TStringGrid* CmeMakeGrid(TForm* F, const std::string& Name, int32_t Left, int32_t Top, int32_t Width, int32_t Height,
                      int32_t Cols) {
    auto* g = MakeControl<TStringGrid>(F, Name, "", Left, Top, Width, Height);
    g->SetColCount(Cols);
    g->SetRowCount(2);
    g->SetFixedRows(1);
    g->SetFixedCols(0);
    g->SetGridLineWidth(0);
    // As in the VCL, setting the default height resets the individual row heights, so the head row
    // gets its own height afterwards. The row count likewise comes before the fixed rows, which
    // must stay fewer than the rows.
    g->SetDefaultRowHeight(CmeRowHeight);
    g->SetRowHeights(0, CmeHeadHeight);
    g->SetOptions(0);
    g->Anchors = akLeft | akTop;
    return g;
}

tVScroller32* CmeMakeScroller(TForm* F, const std::string& Name, int32_t Left, int32_t Top, int32_t Height, int32_t Page) {
    auto* s = MakeControl<tVScroller32>(F, Name, "", Left, Top, 27, Height);
    s->SetPageSize(Page);
    s->SetCurveMin(0);
    s->SetCurveMax(float(Page));
    s->Anchors = akLeft | akTop;
    return s;
}

// An arrow head, white on transparent: left, right, or the trigger's (right, larger).
TGlyphStrip CmeArrow(bool Left, int32_t H = 12) {
    const int32_t w = H / 2 + 1;
    auto g = std::make_shared<TBitmap32>(w, H);
    g->Clear(clTransparent32);
    for (int32_t col = 0; col < w; ++col) {
        const int32_t x = Left ? col : w - 1 - col;
        // The head widens from its tip to the full height. For H = 12 there are 7 columns: column
        // 0 covers rows 5 to 6, column 5 rows 0 to 11. Column 6 would cover -1 to 12, and the max
        // and min hold it inside the bitmap. The right arrow is the same shape with x mirrored.
        g->VertLine(x, std::max(0, H / 2 - col - 1), std::min(H - 1, H / 2 + col), clWhite32);
    }
    g->DrawMode = dmBlend;
    return g;
}

void CmeSetGlyph(tPXButton32& B, TGlyphStrip G, int32_t Left) {
    B.SetGlyphs(std::move(G));
    B.SetNumGlyphs(1);
    B.SetGlyphLeft(Left);
    B.CentreGlyphs(false, true);
}

} // namespace

// ---- The display list ----

tMacroDisplayList* ChMacroDisplayList() { return CmeDisplayList().get(); }

// SortOrder records whatever is asked, but only 1, -1, 2 and -2 change the comparison. An Order of
// 0, the form's SortColumn before a head is touched, therefore sorts again by the last valid
// order.
void tMacroDisplayList::ChangeSortOrder(int32_t Order) {
    SortOrder = Order;
    if (Order == 1 || Order == -1 || Order == 2 || Order == -2) FCompareOrder = Order;
    Sort();
}

void tMacroDisplayList::Sort() {
    const tChMacrosList& list = ChMacrosList();
    const int32_t order = FCompareOrder;
    // 1 and -1 sort by the macro's place in ChMacrosList, 2 and -2 by name, the negative ones
    // descending. The sort is stable, so macros with equal names keep the order they had before
    // it.
    std::stable_sort(FItems.begin(), FItems.end(), [&](const tChMacroRec* a, const tChMacroRec* b) {
        if (order == 1 || order == -1) {
            const int32_t ia = list.IndexOf(a), ib = list.IndexOf(b);
            return order == 1 ? ia < ib : ia > ib;
        }
        // Byte-wise, as the short strings compare.
        const std::string na = a->Name.str(), nb = b->Name.str();
        const int c = std::memcmp(na.data(), nb.data(), std::min(na.size(), nb.size()));
        // When the shared length is equal the shorter name is the lesser: "Bass" comes before
        // "Bassoon" with order 2 and after it with -2. The comparison is by byte value, so "Zoom"
        // comes before "alpha".
        const bool less = c < 0 || (c == 0 && na.size() < nb.size());
        const bool greater = c > 0 || (c == 0 && na.size() > nb.size());
        return order == 2 ? less : greater;
    });
    MarkChanged();
}

// ---- The form ----

TChannelMacroEditorForm* ChannelMacroEditorForm() { return CmeOpenForm(); }

// Screen counts only when the form has to be made. An editor that is already open stays on its
// screen and just comes to the front.
TChannelMacroEditorForm* ShowChannelMacroEditorForm(int32_t Screen) {
    TChannelMacroEditorForm*& form = CmeOpenForm();
    if (!form) {
        // Stored before the form is made, because the constructor reads it to decide on floating
        // and FormCreate reads it to place the form.
        ChMacroCommandsGlobals().ChMacroEditorScreen = Screen;
        TComponent* owner = MainUnit().MainForm;
        if (Screen == cmsLeft || Screen == cmsRight)
            if (TCustomForm* s = TouchServices().SurfaceScreenForms[size_t(Screen)]) owner = s;
        form = CreateForm<TChannelMacroEditorForm>(owner);
        form->Show();
    }
    form->BringToFront();
    return form;
}

// Makes the controls at their unscaled places, wires their events and subscribes to session,
// controller and command changes. Loading macros, commands and the channel is left to FormCreate,
// which relies on the controls made here.
TChannelMacroEditorForm::TChannelMacroEditorForm(TComponent* AOwner) : TListForm(AOwner) {
    SetName("ChannelMacroEditorForm");
    SetBounds(0, 0, DesignedWidth, DesignedHeight);
    SetColor(CmeFormBackground);
    FloatOnDesktop = ChMacroCommandsGlobals().ChMacroEditorScreen == cmsFloat;
    if (FloatOnDesktop) SetFormStyle(fsStayOnTop);

    const char* screenCaptions[4] = {"MASTER", "LEFT", "RIGHT", "FLOAT"};
    const char* screenNames[4] = {"MasterScreenButton", "LeftScreenButton", "RightScreenButton", "FloatScreenButton"};
    const int32_t screenLefts[4] = {52, 104, 155, 206};
    for (int32_t i = 0; i < 4; ++i) {
        tPXButton32* b = MakeButton(this, screenNames[i], screenCaptions[i], screenLefts[i], 2, 48, 20, false);
        // The loop index doubles as the screen number: ScreenButtonChange sends it with the screen
        // command and ShowScreenButtons compares it with the current screen. The order of the
        // captions must therefore follow the cms screen numbers.
        b->MessageHeader = uint32_t(i);
        b->SetColor(CmeScreenButtonColour);
        b->SetActiveColour(CmeScreenButtonActive);
        b->SetAlignment(taCenter);
        b->OnChange = [this](TObject* S) { ScreenButtonChange(S); };
        ScreenButtons[size_t(i)] = b;
    }

    MacroNameLabel = MakeControl<tPXLabel32>(this, "MacroNameLabel", "Macro Name:", 12, 59, 96, 20);
    ChMacroName = MakeControl<tPXLabel32>(this, "ChMacroName", "", 112, 57, 175, 24);
    ChMacroName->SetEditable(true);
    // Holds typed names to the length the macro record's name is declared for.
    ChMacroName->MaxLength = int32_t(ChMacroNameLength);
    ChMacroName->OnChange = [this](TObject* S) { ChMacroNameLabelChange(S); };
    ChMacroTestBevel = MakeControl<tPXBevel32>(this, "ChMacroTestBevel", "", 304, 41, 108, 54);
    TestButton = MakeButton(this, "TestButton", "Trigger", 320, 56, 77, 25, false);
    TestButton->OnChange = [this](TObject* S) { TestButtonChange(S); };

    // The macro grid.
    Grid->SetColCount(2);
    Grid->SetRowCount(16);
    Grid->SetFixedRows(1);
    Grid->SetDefaultRowHeight(CmeRowHeight);
    Grid->SetRowHeights(0, CmeHeadHeight);
    Grid->SetOptions(0);
    Grid->Anchors = akLeft | akTop;
    Grid->SetBounds(12, 102, 242, 442);
    Grid->SetColWidths(0, 50);
    // The name column takes what the number column leaves, less 2 pixels: 242 - 50 - 2 = 190.
    Grid->SetColWidths(1, 242 - 50 - 2);
    Grid->OnSelectCell = [this](TObject* S, int32_t C, int32_t R, bool& Can) { GridSelectCell(S, C, R, Can); };
    Scroller->Anchors = akLeft | akTop;
    Scroller->SetBounds(Grid->Left() + Grid->Width(), Grid->Top(), 27, Grid->Height());

    NewButton = MakeButton(this, "NewButton", "New", 302, 132, 82, 25, false);
    DuplicateButton = MakeButton(this, "DuplicateButton", "Duplicate", 302, 184, 82, 25, false);
    DeleteButton = MakeButton(this, "DeleteButton", "Delete", 302, 236, 82, 25, true);
    NewButton->OnChange = [this](TObject* S) { NewButtonChange(S); };
    DuplicateButton->OnChange = [this](TObject* S) { DuplicateButtonChange(S); };
    DeleteButton->OnChange = [this](TObject* S) { DeleteButtonChange(S); };

    // The command tree.
    CommandFilterLabel = MakeControl<tPXLabel32>(this, "CommandFilterLabel", "", 429, 44, 219, 22);
    CommandFilterLabel->SetEditable(true);
    CommandFilterLabel->SetColor(clWhite);
    CommandFilterLabel->Font().SetColor(clGray);
    CommandFilterLabel->Font().SetStyle(fsItalic);
    CommandFilterLabel->OnChange = [this](TObject* S) { CommandFilterLabelChange(S); };
    CommandFilterLabel->OnRelease = [this](TObject* S) { CommandFilterLabelRelease(S); };
    CommandGrid = CmeMakeGrid(this, "CommandGrid", 428, 74, 220, 437, 1);
    CommandGrid->SetColWidths(0, 218);
    CommandGrid->OnDrawCell = [this](TObject* S, int32_t C, int32_t R, const TRect& Rc, TGridDrawState St) {
        CommandGridDrawCell(S, C, R, Rc, St);
    };
    CommandGrid->OnSelectCell = [this](TObject* S, int32_t C, int32_t R, bool& Can) { CommandGridSelectCell(S, C, R, Can); };
    CommandGrid->OnTopLeftChanged = [this](TObject* S) { CommandGridTopLeftChanged(S); };
    CommandGrid->OnMouseWheelUp = [this](TObject* S, TShiftState Sh, TPoint P, bool& H) {
        CommandGridMouseWheelUp(S, Sh, P, H);
    };
    CommandGrid->OnMouseDown = [this](TObject* S, TMouseButton B, TShiftState Sh, int32_t X, int32_t Y) {
        CommandGridMouseDown(S, B, Sh, X, Y);
    };
    // The grid paints no cells by itself, as in the VCL; what a cell shows comes from the
    // OnDrawCell handler alone.
    CommandGrid->DefaultDrawing = false;
    CommandScroller = CmeMakeScroller(this, "CommandScroller", 652, 74, 437, 18);
    CommandScroller->OnChange = [this](TObject* S) { CommandScrollerChange(S); };
    ExpandAll = MakeButton(this, "ExpandAll", "Expand All", 440, 520, 91, 24, false);
    CollapseAll = MakeButton(this, "CollapseAll", "Collapse All", 555, 520, 91, 24, false);
    ExpandAll->OnChange = [this](TObject* S) { ExpandAllAction(S); };
    CollapseAll->OnChange = [this](TObject* S) { CollapseAllAction(S); };

    // The selection grid.
    SelectionGrid = Make<TListGrid>(this);
    SelectionGrid->SetName("SelectionGrid");
    SelectionGrid->SetParent(this);
    SelectionGrid->SetBounds(678, 44, 420, 225);
    SelectionGrid->SetColCount(5);
    SelectionGrid->SetRowCount(2);
    SelectionGrid->SetFixedRows(1);
    SelectionGrid->SetFixedCols(0);
    SelectionGrid->SetGridLineWidth(0);
    SelectionGrid->SetDefaultRowHeight(CmeRowHeight);
    SelectionGrid->SetRowHeights(0, CmeHeadHeight);
    SelectionGrid->SetOptions(0);
    SelectionGrid->Anchors = akLeft | akTop;
    SelectionGrid->DefaultDrawing = false;
    SelectionGrid->OnDrawCell = [this](TObject* S, int32_t C, int32_t R, const TRect& Rc, TGridDrawState St) {
        SelectionGridDrawCell(S, C, R, Rc, St);
    };
    SelectionGrid->OnSelectCell = [this](TObject* S, int32_t C, int32_t R, bool& Can) {
        SelectionGridSelectCell(S, C, R, Can);
    };
    SelectionGrid->OnMouseDown = [this](TObject* S, TMouseButton B, TShiftState Sh, int32_t X, int32_t Y) {
        SelectionGridMouseDown(S, B, Sh, X, Y);
    };
    SelectionGrid->OnTopLeftChanged = [this](TObject* S) { SelectionGridTopLeftChanged(S); };
    SelectionGrid->OnKeyDown = [this](TObject* S, uint16_t& K, TShiftState Sh) { SelectionGridKeyDown(S, K, Sh); };
    SelectionScroller = CmeMakeScroller(this, "SelectionScroller", 1097, 44, 225, 17);
    SelectionScroller->OnChange = [this](TObject* S) { SelectionScrollerChange(S); };
    CaptureButton = MakeButton(this, "CaptureButton", "Capture", 1128, 83, 83, 25, true);
    InsertButton = MakeButton(this, "InsertButton", "Insert", 1128, 132, 83, 25, false);
    RemoveButton = MakeButton(this, "RemoveButton", "Remove", 1128, 181, 83, 25, false);
    InsertButton->OnChange = [this](TObject* S) { InsertButtonChange(S); };
    RemoveButton->OnChange = [this](TObject* S) { RemoveButtonChange(S); };
    IncButton = MakeButton(this, "IncButton", "Value +", 1128, 244, 83, 25, false);
    DecButton = MakeButton(this, "DecButton", "Value \x96", 1128, 323, 83, 25, false);
    IncButton->OnTouch = [this](TObject* S) { IncButtonTouch(S); };
    DecButton->OnTouch = [this](TObject* S) { DecButtonTouch(S); };
    IncButton->OnRelease = [this](TObject* S) { ButtonRelease(S); };
    DecButton->OnRelease = [this](TObject* S) { ButtonRelease(S); };
    ValueIndicator = MakeControl<tIndicator32>(this, "ValueIndicator", "", 1136, 280, 65, 31);
    ValueLabel = MakeControl<tPXLabel32>(this, "ValueLabel", "", 1140, 284, 57, 23);
    ValueLabel->SetEditable(true);
    ValueLabel->SetNumeric(true);
    ValueLabel->Decimal = true;
    ValueLabel->SetCurveMin(0);
    ValueLabel->SetCurveMax(255);
    ValueLabel->ValueAltersText = false;
    ValueLabel->SetValue(128);
    ValueLabel->OnChange = [this](TObject* S) { ValueLabelChange(S); };
    ValueLabel->OnValueChange = [this](TObject* S) { ValueLabelValueChange(S); };
    ValueIndicator->OnTouch = [this](TObject* S) { ValueIndicatorTouch(S); };
    // The label lies inside the indicator with a margin of 4 pixels on each side (1140 to 1197
    // within 1136 to 1201, 284 to 307 within 280 to 311). Its release calls the indicator's
    // handler, so both areas act alike.
    ValueLabel->OnRelease = [this](TObject* S) { ValueIndicatorTouch(S); };

    // The editor's channel, its slot buttons and the channel grid.
    MakeControl<tPXLabel32>(this, "LastSelectedLabel", "Last Selected Channel", 683, 317, 160, 18)
        ->Font()
        .SetColor(clYellow);
    ChannelNumLabel = MakeControl<tPXLabel32>(this, "ChannelNumLabel", "", 683, 339, 40, 20);
    ChannelName = MakeControl<tPXLabel32>(this, "ChannelName", "(no channel selected)", 727, 337, 250, 20);
    ChannelNumLabel->Font().SetColor(clYellow);
    ChannelName->Font().SetColor(clYellow);
    const int32_t slotLefts[4] = {683, 683, 782, 782}, slotTops[4] = {383, 441, 383, 441};
    for (int32_t i = 0; i < ChMacroButtonCount; ++i) {
        tPXButton32* b = MakeButton(this, "MacroButton" + std::to_string(i + 1), "", slotLefts[i], slotTops[i], 80, 41,
                                    false);
        b->SetColor(clBlack);
        b->Font().SetColor(clWhite);
        b->SetBorderColour1(clWhite);
        b->OnChange = [this](TObject* S) { MacroButtonChange(S); };
        // Hidden because these buttons serve as templates: FormCreate makes a tChMacroButton from
        // each and takes the border colours from the first.
        b->SetVisible(false);
        MacroButtons[size_t(i)] = b;
    }
    MacroAssignedToLabel = MakeControl<tPXLabel32>(this, "MacroAssignedToLabel", "", 888, 360, 290, 17);
    MacroAssignedToLabel->SetAlignment(taCenter);
    ChannelGrid = CmeMakeGrid(this, "ChannelGrid", 888, 383, 290, 160, 3);
    ChannelGrid->SetColWidths(0, 60);
    ChannelGrid->SetColWidths(1, 170);
    ChannelGrid->SetColWidths(2, 290 - 60 - 170 - 2);
    ChannelGrid->DefaultDrawing = false;
    ChannelGrid->OnDrawCell = [this](TObject* S, int32_t C, int32_t R, const TRect& Rc, TGridDrawState St) {
        ChannelGridDrawCell(S, C, R, Rc, St);
    };
    ChannelGrid->OnTopLeftChanged = [this](TObject* S) { ChannelGridTopLeftChanged(S); };
    ChannelScroller = CmeMakeScroller(this, "ChannelScroller", 1177, 383, 160, 17);
    ChannelScroller->OnChange = [this](TObject* S) { ChannelScrollerChange(S); };

    MakeControl<tPXLabel32>(this, "ColourLabel", "Colour", 745, 500, 60, 16);
    ColourLeftButton = MakeButton(this, "ColourLeftButton", "", 716, 518, 34, 22, false);
    MacroColourButton = MakeButton(this, "MacroColourButton", "", 756, 518, 34, 22, false);
    ColourRightButton = MakeButton(this, "ColourRightButton", "", 795, 518, 34, 22, false);
    ColourLeftButton->OnTouch = [this](TObject* S) { ColourButtonTouch(S); };
    ColourRightButton->OnTouch = [this](TObject* S) { ColourButtonTouch(S); };
    ColourLeftButton->OnRelease = [this](TObject* S) { ButtonRelease(S); };
    ColourRightButton->OnRelease = [this](TObject* S) { ButtonRelease(S); };
    MakeControl<tPXLabel32>(this, "AssignedHintLabel", "* means assigned channel", 683, 280, 180, 16);
    MakeControl<tPXLabel32>(this, "CommasHintLabel", "use commas to separate lines on button labels", 888, 546,
                            300, 16);

    // Plain texts on the form's background.
    for (int32_t i = 0; i < ComponentCount(); ++i) {
        auto* l = dynamic_cast<tPXLabel32*>(Components(i));
        if (!l || dynamic_cast<tPXButton32*>(l) || l == ChMacroName || l == ValueLabel || l == CommandFilterLabel ||
            l == TitleLabel1 || l == TitleLabel2 || l->Parent() != this)
            continue;
        l->SetBorderSize(0);
        l->SetColor(clNone);
        if (l->Font().Color() != clYellow) l->Font().SetColor(clWhite);
        l->TouchRect = {};
    }

    // Ticks 20 times a second while enabled. It starts disabled, and FormClose disables it again
    // so that no tick works on a form that is closing.
    RepeatTimer = Make<TTimer>(this);
    RepeatTimer->SetInterval(50);
    RepeatTimer->SetEnabled(false);
    RepeatTimer->OnTimer = [this](TObject* S) { RepeatTimerEvent(S); };

    // Section in the upper 16 bits, sub-ID in the lower. The section is widened to 32 bits before
    // the shift so that its top bit survives as an unsigned value.
    SelectConfirmButton->MessageHeader = uint32_t{ChMacroCommandSection} << 16 | cmcDeleteMacro;
    SelectConfirmButton->OnChange = [this](TObject* S) { SelectConfirmChange(S); };
    SelectActions.set(cmcDeleteMacro);
    if (CloseButton) CloseButton->OnChange = [this](TObject* S) { CloseButtonChange(S); };
    DarkenColours = true;
    DontRescale = true;
    // Set here and not only by the assignment in ShowChannelMacroEditorForm, so that
    // ChannelMacroEditorForm() already finds the form while CreateForm is still at work.
    CmeOpenForm() = this;

    FSessionSwapped = SessionSwapped().Subscribe([this] {
        // The old console goes: nothing of it may stay referred to.
        FChannelNameTally.Reset();
        MacroChannel = nullptr;
        Close();
    });
    // Only changes meant for editors, and only those of a tController, are passed on; other
    // controls are ignored.
    FControllerChanges = ControllerChangeListeners().Subscribe([this](const tControllerChange& C) {
        if (!C.ForEditors) return;
        if (auto* controller = dynamic_cast<tController*>(&C.Control)) Receive_ControllerChange(*controller);
    });
    FCommandsExecuted = CommandList().Executed.Subscribe(
        [this](const tCommandExecution& E) { Receive_Command(E.Command, E.Index, E.Value); });
}

// The subscriptions go first because their callbacks capture this form and must not run while it
// is being taken apart.
TChannelMacroEditorForm::~TChannelMacroEditorForm() {
    FSessionSwapped.Reset();
    FControllerChanges.Reset();
    FCommandsExecuted.Reset();
    FChannelNameTally.Reset();
    // FormClose has normally cleared the pointer already, and a new editor may have been opened
    // before this one is freed. The test keeps the old form from wiping the new one's pointer and
    // display list.
    if (CmeOpenForm() == this) {
        CmeOpenForm() = nullptr;
        CmeDisplayList().reset();
    }
}

// The order of the steps matters: the slot buttons exist before the form is rescaled, the display
// list before the base class's FormCreate runs, and the column widths are recorded before the
// grids are filled. The channel comes last.
void TChannelMacroEditorForm::FormCreate(TObject* Sender) {
    // 1.
    SetBounds(1536 - Width(), 2048 - Height(), Width(), Height());
    MacroChannel = nullptr;
    SelectedButtonIdx = -1;
    ChannelNumLabel->SetCaption("");
    ChannelName->SetCaption("(no channel selected)");
    // 2. The slot buttons over their templates.
    const char* letters[4] = {"a", "b", "c", "d"};
    for (int32_t i = 0; i < ChMacroButtonCount; ++i) {
        // Each slot button copies its template and carries its slot index. At 97 by 54, with
        // columns 99 and rows 58 apart, the four leave gaps of 2 and 4 pixels.
        auto* b = Make<tChMacroButton>(this, *MacroButtons[size_t(i)]);
        b->SetName("ChMacroSlotButton" + std::to_string(i + 1));
        b->buttonlabel = letters[i];
        b->ButtonNum = i;
        b->FramedSlot = true;
        // A little narrower than designed, so that the two columns do not overlap.
        b->SetBounds(b->Left(), b->Top(), 97, 54);
        b->SetBorderColour1(MacroButtons[0]->BorderColour1());
        b->SetBorderColour2(MacroButtons[0]->BorderColour2());
        Buttons[size_t(i)] = b;
    }
    // 3.
    if (TouchServices().PixelsPerInch > 96) Rescale();
    // 4.
    CmeDisplayList() = std::make_unique<tMacroDisplayList>();
    // The list takes the same record pointers as ChMacrosList but keeps an order of its own, so
    // sorting the grid leaves the macros' numbers untouched.
    for (tChMacroRec* m : ChMacrosList()) CmeDisplayList()->Add(m);
    List = CmeDisplayList().get();
    TListForm::FormCreate(Sender);
    SetClientWidth(DesignedWidth);
    SetClientHeight(DesignedHeight);
    SetTitle("Channel Macro Editor");
    SortColumn = 0;
    CurrentChMacro = nullptr;
    // 5.
    SetVarPointer(&CmeOpenForm());
    PlaceOnScreen(ChMacroCommandsGlobals().ChMacroEditorScreen);
    // 6.
    Grid->SetCells(0, 0, "No.");
    Grid->SetCells(1, 0, "Name");
    CommandGrid->SetCells(0, 0, "Available Commands");
    const char* channelHeads[3] = {"Channel", "Name", "Macro"};
    for (int32_t c = 0; c < 3; ++c) ChannelGrid->SetCells(c, 0, channelHeads[c]);
    // Unscaled this gives (160 - 16 - 2) / 22 = 6 channel rows, 7 with the head. The max keeps one
    // row under the fixed head even in a very low grid.
    ChannelGrid->SetRowCount(1 + std::max(1, (ChannelGrid->Height() - CmeHeadHeight - 2) / CmeRowHeight));
    SizeSelectionGrid();
    const int32_t selectionWidths[5] = {155, 35, 35, 155, 58};
    for (int32_t c = 0; c < 5; ++c) SelectionGrid->SetColWidths(c, selectionWidths[c]);
    // These starting widths are what ResetWidths puts back after columns have been resized.
    GridDefaultColWidths = {50, Grid->Width() - 50 - 2};
    CommandDefaultColWidths = {CommandGrid->ColWidths(0)};
    SelectionDefaultColWidths.assign(std::begin(selectionWidths), std::end(selectionWidths));
    ChannelDefaultColWidths = {60, 170, ChannelGrid->Width() - 60 - 170 - 2};
    // 7.
    const int32_t fontSize = ButtonFontSize > 0 ? ButtonFontSize : 0;
    // A ButtonFontSize of 0 or less stops the loop before its first pass, so the labels keep the
    // sizes they were made with.
    for (int32_t i = 0; i < ComponentCount() && fontSize > 0; ++i)
        if (auto* l = dynamic_cast<tPXLabel32*>(Components(i)); l && l != TitleLabel1 && l != TitleLabel2)
            l->Font().SetSize(fontSize);
    BuildChMacroCommandTree(AvailableCommands);
    FillGrid();
    if (ChMacrosList().Count() == 0) {
        MacroAssignedToLabel->SetCaption("");
    } else {
        // Two ways of counting meet here: SetChMacro takes a display position from 0, SetActiveRow
        // a grid row in which 0 is the head. Position 0 and row 1 are the same macro.
        SetChMacro(0);
        SetActiveRow(1);
        FillCommandGrid();
        FillSelectionGrid();
        FillChannelGrid();
        UpdateCommandGridFromSelection(SelectionGrid->FixedRows());
    }
    // 8.
    for (tPXButton32* b : {InsertButton, CaptureButton, RemoveButton, NewButton, DuplicateButton, DeleteButton}) {
        CmeSetGlyph(*b, CmeArrow(true), 6);
        b->SetTextLeft(14);
    }
    CmeSetGlyph(*ColourLeftButton, CmeArrow(true), 13);
    CmeSetGlyph(*ColourRightButton, CmeArrow(false), 14);
    CmeSetGlyph(*TestButton, CmeArrow(false, 14), 6);
    TestButton->SetTextLeft(12);
    for (TStringGrid* g : {static_cast<TStringGrid*>(Grid), CommandGrid, static_cast<TStringGrid*>(SelectionGrid), ChannelGrid})
        g->Font().SetColor(clWhite);
    for (TStringGrid* g : {CommandGrid, static_cast<TStringGrid*>(SelectionGrid), ChannelGrid}) g->SetColor(Grid->Color());
    for (tVScroller32* s : {CommandScroller, SelectionScroller, ChannelScroller}) s->SetColor(Scroller->Color());
    ChMacroTestBevel->SetColor(ScaleColour(CmeFormBackground, 0.3f));
    ValueLabel->SetColor(ScaleColour(clWhite, 0.3f));
    ChMacroName->SetColor(ScaleColour(clWhite, 0.3f));
    ValueLabel->Font().SetColor(clWhite);
    ChMacroName->Font().SetColor(clWhite);
    TextColour = clWhite;
    // 9.
    if (const tConsole* console = Console(); console && console->LastChannelSelected)
        ChMacroCommandsGlobals().ChMacroEditorChannelID = console->LastChannelSelected->DataRec.ID;
    // The console's last selected channel, if there is one, has just replaced the remembered ID.
    // Otherwise the ID from an earlier opening still applies, and -1 means that no channel is
    // known.
    if (ChMacroCommandsGlobals().ChMacroEditorChannelID != -1)
        SetChannelID(uint16_t(ChMacroCommandsGlobals().ChMacroEditorChannelID));
    // Remains visible only when there is no macro; otherwise SetColourButton replaces it at once
    // with the macro's LEDColour.
    MacroColourButton->SetColor(128);
    SetColourButton();
}

void TChannelMacroEditorForm::FormClose(TObject* Sender, TCloseAction& Action) {
    // Open text editors are ended first, while the current macro and the display list still exist,
    // because their change handlers may use both.
    for (tPXLabel32* l : {ValueLabel, ChMacroName, CommandFilterLabel})
        if (l->Editor) l->EditorExit(l->Editor);
    RepeatTimer->SetEnabled(false);
    TouchTurnerCalls().TouchTurnerRelease(this);
    // Cleared before the display list it points to is destroyed. In the same way the visible
    // commands and the selected element are dropped before the command tree is cleared.
    List = nullptr;
    CmeDisplayList().reset();
    VisibleCommands.clear();
    SelectedElement = nullptr;
    AvailableCommands.Clear();
    FChannelNameTally.Reset();
    TListForm::FormClose(Sender, Action);
    // The form is freed after closing, possibly somewhat later. Clearing the open pointer now lets
    // ShowChannelMacroEditorForm make a new editor in the meantime.
    Action = caFree;
    if (CmeOpenForm() == this) CmeOpenForm() = nullptr;
}

void TChannelMacroEditorForm::Rescale() {
    TListForm::Rescale();
    RescaleGrid(*CommandGrid, *CommandScroller, CommandGrid->RowCount());
    RescaleGrid(*SelectionGrid, *SelectionScroller, SelectionGrid->RowCount());
    CommandFilterLabel->SetWidth(CommandGrid->Width());
}

void TChannelMacroEditorForm::ResetWidths() {
    const auto apply = [](TStringGrid& G, const std::vector<int32_t>& W) {
        // Stops at the shorter of the saved widths and the grid's columns. Before FormCreate has
        // recorded any widths the vectors are empty and nothing changes.
        for (size_t c = 0; c < W.size() && int32_t(c) < G.ColCount(); ++c) G.SetColWidths(int32_t(c), W[c]);
    };
    apply(*Grid, GridDefaultColWidths);
    apply(*CommandGrid, CommandDefaultColWidths);
    apply(*SelectionGrid, SelectionDefaultColWidths);
    apply(*ChannelGrid, ChannelDefaultColWidths);
}

void TChannelMacroEditorForm::SetCellFont(TFont& AFont, int32_t /*ACol*/, int32_t ARow) {
    // The head keeps size 10 in a dimmed text colour; only the rows below follow the grid's font
    // size.
    if (ARow < Grid->FixedRows()) {
        AFont.SetSize(10);
        AFont.SetColor(ScaleColour(TextColour, 0.8f));
    } else {
        AFont.SetSize(Grid->Font().Size());
        AFont.SetColor(TextColour);
    }
}

// ---- Screens ----

void TChannelMacroEditorForm::PlaceOnScreen(int32_t Screen) {
    TWinControl* host = MainUnit().MainForm;
    if (Screen == cmsLeft || Screen == cmsRight)
        if (TCustomForm* s = TouchServices().SurfaceScreenForms[size_t(Screen)]) host = s;
    // Taken before the style and parent change, since either may move or resize the form. Right
    // and Bottom hold the width and height here, not edges, and are passed to SetBounds as such.
    const TRect place{Left(), Top(), Width(), Height()};
    if (Screen == cmsFloat) {
        // Floating on the desktop at the same place and size.
        const TPoint origin = Parent() ? Parent()->ClientToScreen({Left(), Top()}) : TPoint{Left(), Top()};
        FloatOnDesktop = true;
        SetFormStyle(fsStayOnTop);
        // The screen origin was worked out while the parent was still set. A form at 100, 50 in a
        // host whose client area starts at screen position 1920, 0 gets the origin 2020, 50 and so
        // stays where the user sees it.
        if (Parent()) SetParent(nullptr);
        SetBounds(origin.X, origin.Y, place.Right, place.Bottom);
        ParentRect = {};
    } else {
        FloatOnDesktop = false;
        SetFormStyle(fsNormal);
        if (host && Parent() != host) SetParent(host);
        SetBounds(place.Left, place.Top, place.Right, place.Bottom);
        // The parent's area is taken anew after the change of parent, and only then is the
        // position restricted to it, since the old place may lie outside the new host.
        SetParentRect();
        RestrictPosition();
    }
    ShowScreenButtons(Screen);
}

void TChannelMacroEditorForm::ShowScreenButtons(int32_t Screen) {
    // Lights the button of the current screen and puts out the others; a number outside 0 to 3
    // lights none.
    for (int32_t i = 0; i < 4; ++i) ScreenButtons[size_t(i)]->SetValue(i == Screen ? 1 : 0);
}

void TChannelMacroEditorForm::ScreenButtonChange(TObject* Sender) {
    auto* b = dynamic_cast<tPXButton32*>(Sender);
    if (!b) return;
    ChMacroEditorScreenCommand(int32_t(b->MessageHeader), false);
}

void TChannelMacroEditorForm::CloseButtonChange(TObject*) {
    BringToFront();
    ChMacroEditorCommand(0, 0, true);
}

// ---- The macro grid ----

int32_t TChannelMacroEditorForm::MacroPosition() const { return CurrentChMacro ? ChMacrosList().IndexOf(CurrentChMacro) : -1; }

int32_t TChannelMacroEditorForm::DisplayRowOf(const tChMacroRec* Macro) const {
    const tMacroDisplayList* d = ChMacroDisplayList();
    // With one fixed row, a macro missing from the list gives -1 + 1 = 0, the head row. That is
    // also the answer for a null macro or no list, so 0 means the macro has no row.
    return d && Macro ? d->IndexOf(Macro) + Grid->FixedRows() : 0;
}

void TChannelMacroEditorForm::FillRow(int32_t ARow) {
    const tMacroDisplayList* d = ChMacroDisplayList();
    const int32_t k = ARow - Grid->FixedRows();
    if (!d || k < 0 || k >= d->Count()) return;
    // The number shown is the macro's place in ChMacrosList plus one, not its row: sorted by name,
    // the first row may well read 7. A record that is no longer in that list shows as "0" and
    // "<empty>".
    const int32_t at = ChMacrosList().IndexOf(d->Items(k));
    Grid->SetCells(0, ARow, at >= 0 ? std::to_string(at + 1) : "0");
    Grid->SetCells(1, ARow, at >= 0 ? d->Items(k)->Name.str() : "<empty>");
}

void TChannelMacroEditorForm::SelectHeader(int32_t ACol) {
    if (ACol != 0 && ACol != 1) return;
    // A second touch on the same head reverses its order. From the initial 0, touching Name gives
    // -2 and then 2, touching No. gives 1 and then -1. Heads other than these two do nothing.
    if ((ACol == 0 && std::abs(SortColumn) == 1) || (ACol == 1 && std::abs(SortColumn) == 2)) SortColumn = int8_t(-SortColumn);
    else SortColumn = ACol == 0 ? 1 : -2;
    SetAction(0);
    ApplySort();
}

void TChannelMacroEditorForm::ApplySort() {
    if (tMacroDisplayList* d = ChMacroDisplayList()) d->ChangeSortOrder(SortColumn);
    FillGrid();
    // The row stays and the macro changes: whatever the new order puts on the grid's current row
    // becomes the edited macro, so the command and channel grids are filled again.
    SetChMacro(Grid->Row() - 1);
    FillSelectionGrid();
    FillChannelGrid();
}

bool TChannelMacroEditorForm::IsSelected(int32_t ARow) { return TListForm::IsSelected(ARow); }

void TChannelMacroEditorForm::SelectRow(int32_t ACol, int32_t ARow) {
    bool can = true;
    // The check also loads the macro. When it refuses the row, the base class's selection is left
    // as it was.
    GridSelectCell(Grid, ACol, ARow, can);
    if (!can) return;
    TListForm::SelectRow(ACol, ARow);
}

void TChannelMacroEditorForm::GridSelectCell(TObject*, int32_t, int32_t ARow, bool& CanSelect) {
    const int32_t fixed = Grid->FixedRows();
    // With three macros under one fixed row, rows 1 to 3 can be selected; the head and blank rows
    // below are refused. While a select action is under way a row may be selected, but the edited
    // macro stays the same.
    CanSelect = ARow >= fixed && ARow - fixed < List.Count();
    if (!CanSelect || InSelectAction()) return;
    // Row and macro are both compared, because after a sort or a deletion the same row can hold
    // another macro. When both match, the command grids keep their position.
    if (ARow == ActiveRow && CurrentChMacro == ChMacroDisplayList()->Items(ARow - fixed)) return;
    SetChMacro(ARow - fixed);
    SizeSelectionGrid();
    SelectionGrid->SetTopRow(SelectionGrid->FixedRows());
    // Marks the row change as the form's own, since SetRow can set off the grid's select handler
    // just as a user's touch does.
    FFilling = true;
    SelectionGrid->SetRow(SelectionGrid->FixedRows());
    FFilling = false;
    ClearSelectionCells();
    FillCommandGrid();
    UpdateCommandGridFromSelection(SelectionGrid->FixedRows());
    FillSelectionGrid();
    FillChannelGrid();
}

// Takes a position in the display order; one out of range, such as the -1 from MacroDeleted,
// leaves no current macro and shows "<empty>". The current command is dropped because it belonged
// to the previous macro. Filling the grids is left to the callers.
void TChannelMacroEditorForm::SetChMacro(int32_t DisplayPosition) {
    const tMacroDisplayList* d = ChMacroDisplayList();
    CurrentChMacro = d && DisplayPosition >= 0 && DisplayPosition < d->Count() ? d->Items(DisplayPosition) : nullptr;
    CurrentCommand = nullptr;
    if (CurrentChMacro) {
        SizeSelectionGrid();
        FFilling = true;
        SelectionGrid->SetRow(SelectionGrid->FixedRows());
        FFilling = false;
        // Uses the number from ChMacrosList, whatever the sort order: position 4 reads "macro 5
        // assigned to".
        MacroAssignedToLabel->SetCaption("macro " + std::to_string(MacroPosition() + 1) + " assigned to");
        SetColourButton();
        ChMacroName->SetCaption(CurrentChMacro->Name.str());
    } else {
        ChMacroName->SetCaption("<empty>");
    }
    ValueLabel->SetCaption("");
    SelectionEditColumns.reset();
}

void TChannelMacroEditorForm::ChMacroNameLabelChange(TObject*) {
    if (!CurrentChMacro) return;
    // The command addresses the macro by its place in ChMacrosList, not by its row. Afterwards the
    // row and the slot buttons take the new name; nothing here sorts again, and an ActiveRow of 0
    // is the head and is left alone.
    ChMacroRenameCommand(MacroPosition(), ChMacroName->Caption(), true, true);
    if (ActiveRow > 0) FillRow(ActiveRow);
    UpdateMacroButtons();
}

void TChannelMacroEditorForm::UpdateCaption(tPXButton32& Button, const std::string& Text) {
    UpdateChMacroCaption(Button, Text);
}

void TChannelMacroEditorForm::GetValues() {
    TListForm::GetValues();
    FillSelectionGrid();
    FillChannelGrid();
}

void TChannelMacroEditorForm::SetAction(int32_t Mode) {
    TListForm::SetAction(Mode);
    // Reads Action after the base class has handled Mode, so the button shows the action actually
    // in force.
    DeleteButton->SetValue(Action == cmcDeleteMacro ? 1 : 0);
}

// ---- Touches ----

void TChannelMacroEditorForm::TouchForm(uint8_t State, int32_t X, int32_t Y) {
    // The base class's handling of the touch may close and free the form. The token is taken
    // beforehand and tested afterwards, so no member is used once the form is gone.
    std::weak_ptr<bool> alive = AliveToken();
    TListForm::TouchForm(State, X, Y);
    if (!alive.lock() || State != tsTouch) return;
    const TPoint p{X, Y};
    if (CommandGrid->BoundsRect().Contains(p)) {
        // Measures from below the border and the head. Unscaled, Y = 141 gives 141 - 74 - 1 - 16 =
        // 50, and 50 / 22 = 2 rows down; with TopRow 1 that is row 3. A negative result is a touch
        // on the head and is ignored.
        const int32_t y = Y - CommandGrid->Top() - 1 - CommandGrid->RowHeights(0);
        if (y >= 0) UpdateCommandGridByRow(y / std::max(1, CommandGrid->DefaultRowHeight()) + CommandGrid->TopRow());
    } else if (SelectionGrid->BoundsRect().Contains(p) && CurrentChMacro) {
        const int32_t y = Y - SelectionGrid->Top() - 1 - SelectionGrid->RowHeights(0);
        if (y < 0) return;
        const int32_t row = y / std::max(1, SelectionGrid->DefaultRowHeight()) + SelectionGrid->TopRow();
        const int32_t fixed = SelectionGrid->FixedRows();
        // A touch below the last command inserts at the end. With 3 commands under one fixed row,
        // a touch on row 6 goes to row 4, or to the grid's last row if that comes first, and then
        // acts like the Insert button.
        if (row - fixed >= CommandCount()) {
            SelectionGrid->SetRow(std::min(SelectionGrid->RowCount() - 1, CommandCount() + fixed));
            InsertButtonChange(InsertButton);
        } else {
            int32_t col, r;
            // MouseToCell is needed only for the column; the row is the one worked out above.
            // Outside the cells it fails and the focus stays.
            if (SelectionGrid->MouseToCell(X - SelectionGrid->Left() - 1, Y - SelectionGrid->Top() - 1, col, r))
                SelectionGrid->FocusCell(col, row);
        }
    }
}

// ---- What the channel macro commands ask ----

void TChannelMacroEditorForm::MacroAdded(tChMacroRec* Macro) {
    // Without a display list, with a null macro or with one already listed, nothing is added, so a
    // repeated call makes no second row.
    if (tMacroDisplayList* d = ChMacroDisplayList(); d && Macro && d->IndexOf(Macro) < 0) d->Add(Macro);
}

// Runs while the record still exists, so its address can be taken out of the display list, the
// current macro and the multiple selection. The grids are filled again only in MacroDeleted.
void TChannelMacroEditorForm::MacroRemoving(const tChMacroRec* Macro) {
    if (tMacroDisplayList* d = ChMacroDisplayList()) d->FreeItem(const_cast<tChMacroRec*>(Macro));
    if (CurrentChMacro == Macro) {
        CurrentChMacro = nullptr;
        CurrentCommand = nullptr;
    }
    if (SelectList) SelectList->FreeItem(reinterpret_cast<const tListItem*>(Macro));
}

void TChannelMacroEditorForm::MacroDeleted() {
    FillGrid();
    ChMacroName->SetCaption("");
    CommandGrid->SetTopRow(CommandGrid->FixedRows());
    // The editor goes to the first macro in display order. When none is left, -1 clears the
    // current macro and row 0, the head, stands for no active row.
    if (ChMacrosList().Count() > 0) {
        SetChMacro(0);
        SetActiveRow(1);
    } else {
        SetChMacro(-1);
        SetActiveRow(0);
    }
    FillCommandGrid();
    FillSelectionGrid();
    FillChannelGrid();
}

void TChannelMacroEditorForm::MacroRenamed(const tChMacroRec* Macro) {
    // The second test matters when both pointers are null: they compare equal, yet there is no
    // name to read.
    if (Macro == CurrentChMacro && CurrentChMacro) ChMacroName->SetCaption(CurrentChMacro->Name.str());
}

void TChannelMacroEditorForm::MacroRecoloured(const tChMacroRec* Macro) {
    if (Macro == CurrentChMacro) SetColourButton();
}

void TChannelMacroEditorForm::SetColourButton() {
    // Without a macro the button keeps its last colour and is drawn with an empty name.
    if (CurrentChMacro) MacroColourButton->SetColor(CurrentChMacro->LEDColour);
    DrawMacroButtonImage(*MacroColourButton, CurrentChMacro ? CurrentChMacro->Name.str() : "");
    MacroColourButton->Invalidate();
}

} // namespace zx
