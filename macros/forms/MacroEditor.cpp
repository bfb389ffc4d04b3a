// The macro editor window: its controls, their layout per console model, the page control with
// its drawn tabs, loading a macro and choosing the row and cell being edited.
#include "macros/forms/MacroEditor.h"

#include <algorithm>
#include <charconv>
#include <cctype>
#include <cmath>
#include <set>
#include <optional>
#include <span>
#include <system_error>
#include <type_traits>
#include <variant>
#include <string>

#include "foundation/Banks.h"
#include "foundation/CommandManager.h"
#include "foundation/Globals_Layout.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ControllerChanges.h"
#include "foundation/ControllerTexts.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/IOCalls.h"
#include "foundation/IOServices.h"
#include "foundation/Module.h"
#include "links/LocalIOInterface.h"
#include "snapshots/BridgeCalls.h"
#include "surfaces/FaderBanks.h"
#include "surfaces/SpillSets.h"
#include "ui/KeyPad.h"
#include "ui/TouchTurnerCalls.h"
#include "foundation/SessionListeners.h"
#include "foundation/SessionState.h"
#include "foundation/Utils.h"
#include "macros/MacroCommands.h"
#include "macros/MacroFormCalls.h"
#include "modules/ModuleTypes.h"
#include "macros/forms/MacrosForm.h"
#include "platform/UnitState.h"
#include "session/forms/ImportSnapshotsForm.h"
#include "snapshots/forms/SnapshotOverviewForm.h"
#include "session/forms/MainUnit.h"
#include "snapshots/MIDIDevices.h"
#include "snapshots/MIDImessages.h"
#include "snapshots/SnapshotCommands.h"
#include "snapshots/SnapshotData.h"
#include "surfaces/SurfaceLCDImages.h"
#include "surfaces/forms/MacroLabelText.h"
#include "foundation/LCDPalette.h"
#include "foundation/LinkCalls.h"
#include "macros/MacroSurfaceCalls.h"
#include "ui/FormControls.h"
#include "ui/MeterScales.h"
#include "ui/WarningForms.h"
#include "surfaces/forms/ChannelSelectForm.h"
#include "ui/TouchFram.h"
#include "ui/TouchServices.h"

namespace zx {


namespace {

// Positions and sizes are in pixels of the unscaled form and have to fit together by hand. The
// pages start at 386 and are 608 wide, so they end at 994 of 1000; they start at 384 and are 372
// high, so they end at 756 of 760. A wider grid or page needs a wider form.
constexpr int32_t EditorWidth = 1000, EditorHeight = 760;
constexpr int32_t EdRowHeight = 22, EdHeaderHeight = 16, MainRows = 10;
// The columns add up to 477. With its 2 pixel border the grid runs from 386 to 865, and the
// scroller and the row tools are placed from that right edge, so a change here moves them too.
constexpr int32_t MainColWidths[5] = {170, 40, 38, 130, 99};
constexpr int32_t CatalogueTop = 96, EdGridLeft = 386, PagesTop = 384, PagesWidth = 608, PagesHeight = 372;
// Frames are 52 square at a pitch of 54, which leaves 2 pixels between rows. The second key column
// starts at 250 + 52 + 25 = 327. BuildSmartKeyPage and LayoutSmartKeyPage both place keys from
// these values and must agree on them.
constexpr int32_t KeyFrame = 52, KeyColumnGap = 25, KeyPitch = 54, KeysLeft = 250, KeysTop = 36;
constexpr int32_t BankLeft = 40, BankTop = 40, BankWidth = 64, BankHeight = 26, BankPitch = 32;
constexpr int32_t ColourColumn = 400, ActionColumn = 500;

// Returned by reference, so that the callers can set and clear the one stored pointer and
// FormCreate can hand its address to SetVarPointer. Being a local static, it is also ready for
// code that runs during static initialisation.
TMacroEditorForm*& OpenMacroEditorForm() {
    static TMacroEditorForm* p = nullptr;
    return p;
}
// Evaluated for its side effect at start-up, hence maybe_unused. The registered reset drops the
// stored pointer and does not free the form.
[[maybe_unused]] const bool MacroEditorResetRegistered =
    RegisterUnitReset("MacroEditor", [] { OpenMacroEditorForm() = nullptr; });





// A white tick on transparent, for the tab of the assigned trigger's page.
TGlyphStrip EdTickGlyph() {
    // Two strokes, each two pixels thick. The short one falls from (2,7) to (6,11) and the long
    // one rises from (6,11) to (14,3), so they join at x = 6 and stay inside the 16 x 14 bitmap.
    constexpr int32_t w = 16, h = 14;
    auto g = std::make_shared<TBitmap32>(w, h);
    g->Clear(clTransparent32);
    for (int32_t i = 0; i < 5; ++i)
        for (int32_t t = 0; t < 2; ++t) g->SetPixel(2 + i, 7 + i + t, clWhite32);
    for (int32_t i = 0; i < 9; ++i)
        for (int32_t t = 0; t < 2; ++t) g->SetPixel(6 + i, 11 - i + t, clWhite32);
    // Blended drawing keeps the cleared background from covering the tab beneath the tick.
    g->DrawMode = dmBlend;
    return g;
}

// Owner and Parent differ on purpose: the form owns the label, while Left and Top count from the
// parent's corner. No size is given here.
TLabel* EdText(TForm* Owner, TWinControl* Parent, const std::string& Caption, int32_t Left, int32_t Top) {
    auto* l = Make<TLabel>(Owner);
    l->SetParent(Parent);
    l->SetCaption(Caption);
    l->SetLeft(Left);
    l->SetTop(Top);
    return l;
}

// Gives back the concrete type, so that the result can go straight into a typed field of the form.
// The bounds are set after the parent because they are in the parent's co-ordinates.
template <class T>
T* EdMakeIn(TForm* Owner, TWinControl* Parent, const std::string& Name, const std::string& Caption, int32_t Left,
          int32_t Top, int32_t Width, int32_t Height) {
    auto* c = Make<T>(Owner);
    c->SetName(Name);
    c->SetParent(Parent);
    c->SetBounds(Left, Top, Width, Height);
    c->SetCaption(Caption);
    return c;
}

// Latching is the default. Buttons that act once for each press, such as insert, remove, ADD,
// REMOVE and the arrows, have to pass false.
tPXButton32* EdButton(TForm* Owner, TWinControl* Parent, const std::string& Name, const std::string& Caption,
                      int32_t Left, int32_t Top, int32_t Width, int32_t Height, bool Latching = true) {
    auto* b = EdMakeIn<tPXButton32>(Owner, Parent, Name, Caption, Left, Top, Width, Height);
    b->SetLatching(Latching);
    return b;
}

// Serves both catalogue columns, which differ in name, place and width. Rows is the number of rows
// on show as well as the first row count; the scroll handlers wired later expect the row count to
// outgrow it.
TStringGrid* CatalogueGrid(TForm* Owner, const std::string& Name, int32_t Left, int32_t Width, int32_t Rows) {
    auto* g = Make<TStringGrid>(Owner);
    g->SetName(Name);
    g->SetParent(Owner);
    g->SetColCount(1);
    g->SetRowCount(Rows);
    g->SetFixedRows(0);
    g->SetFixedCols(0);
    g->SetGridLineWidth(0);
    g->SetDefaultRowHeight(EdRowHeight);
    g->SetColWidths(0, Width);
    g->SetOptions(goRowSelect);
    // A starting colour: FormCreate reads it back and scales it down for the dark look.
    g->SetColor(0x7C7C7C);
    // The 2 extra pixels are for the border. The scrollers are placed by the same sum: the types
    // grid at 4 is 140 + 2 wide and its scroller stands at 146, the commands grid at 170 is 186 +
    // 2 wide and its scroller stands at 358.
    g->SetBounds(Left, CatalogueTop, Width + 2, Rows * EdRowHeight + 2);
    return g;
}

// One control of a page's table: the field it fills (or none, for a caption), its name, caption
// and bounds; a caption's size follows its text.
struct tEdRow {
    static constexpr std::monostate NoField{};
    // Pointers to members rather than to controls, so that the tables can be static constants
    // shared by any form object. The alternative held also decides which kind of control is made.
    // A field of another control type needs its own alternative here first.
    std::variant<std::monostate, TLabel* TMacroEditorForm::*, tPXButton32* TMacroEditorForm::*,
                 tPXLabel32* TMacroEditorForm::*, tIndicator32* TMacroEditorForm::*>
        Field;
    const char* Name;
    const char* Caption;
    // Width and Height may be left out for captions, since BuildEdRows ignores them there; for
    // buttons, labels and indicators a missing size would give a control of no size.
    int32_t Left, Top, Width = 0, Height = 0;
    bool Latching = true;
    // Zero stands for "not given". BuildEdRows then leaves the button's own header as it is, so a
    // row cannot ask for zero explicitly.
    uint32_t MessageHeader = 0;
};

// Makes a table's controls, in its order, on Parent.
void BuildEdRows(TMacroEditorForm& Form, TWinControl* Parent, std::span<const tEdRow> Rows) {
    for (const tEdRow& r : Rows) {
        // The visitor is compiled once for each alternative of the variant, and the constexpr
        // tests keep the branch that suits its type. No type is looked up at run time beyond the
        // variant's own index.
        std::visit(
            [&](auto Field) {
                using tField = decltype(Field);
                if constexpr (std::is_same_v<tField, std::monostate>) {
                    EdText(&Form, Parent, r.Caption, r.Left, r.Top);
                } else if constexpr (std::is_same_v<tField, TLabel* TMacroEditorForm::*>) {
                    Form.*Field = EdText(&Form, Parent, r.Caption, r.Left, r.Top);
                } else if constexpr (std::is_same_v<tField, tPXButton32* TMacroEditorForm::*>) {
                    // Latching and the message header are passed on for buttons alone; in a row
                    // for another kind of control they have no effect.
                    tPXButton32* b = EdButton(&Form, Parent, r.Name, r.Caption, r.Left, r.Top, r.Width, r.Height,
                                              r.Latching);
                    if (r.MessageHeader != 0) b->MessageHeader = r.MessageHeader;
                    Form.*Field = b;
                } else {
                    using tControlType = std::remove_pointer_t<std::remove_reference_t<decltype(Form.*Field)>>;
                    // The control's type comes from the field itself: the member is a T*, and
                    // taking off the reference and the pointer leaves T. Labels and indicators
                    // both come through here, and so would a further alternative that EdMakeIn can
                    // build.
                    Form.*Field = EdMakeIn<tControlType>(&Form, Parent, r.Name, r.Caption, r.Left, r.Top, r.Width,
                                                         r.Height);
                }
            },
            r.Field);
    }
}

} // namespace

// ---- Tab sheets and the page control ----

macroeditor::TTabsheet::TTabsheet(TComponent* AOwner) : TPanel(AOwner) {
    BevelOuter = bvNone;
    // Calls the panel's SetColor by name, because the sheet's own version replaces whatever colour
    // it is given.
    TPanel::SetColor(clBtnFace);
}

// The value given serves as a trigger and is not stored: anything that differs from the present
// colour sets SheetColour, and an equal value does nothing. FormCreate's call with clBlack
// therefore ends in SheetColour.
void macroeditor::TTabsheet::SetColor(uint32_t Value) {
    if (Value == Color()) return;
    TPanel::SetColor(SheetColour);
    Invalidate();
}

macroeditor::TPageControl::TPageControl(TComponent* AOwner) : TPanel(AOwner) {
    BevelOuter = bvNone;
    TPanel::SetColor(clBtnFace);
}

// Works as the sheet's version does, with BarColour: the caller's value decides whether to
// repaint, not which colour is used.
void macroeditor::TPageControl::SetColor(uint32_t Value) {
    if (Value == Color()) return;
    TPanel::SetColor(BarColour);
    Invalidate();
}

// Appends a page and makes its sheet a child of this control, owned by the same owner. The caption
// is kept in the sheet's Hint, which DrawTab reads on each paint, so a tab is renamed by changing
// the Hint, as FormCreate does for the third page.
macroeditor::TTabsheet* macroeditor::TPageControl::AddPage(const std::string& Name, const std::string& Caption) {
    auto* sheet = Make<macroeditor::TTabsheet>(Owner());
    sheet->SetName(Name);
    sheet->SetParent(this);
    sheet->Hint = Caption;
    sheet->SetBoundsRect(SheetRect());
    // Both tests for an empty list have to come before the push_back: they make the first page the
    // visible and active one, and later pages start hidden.
    sheet->SetVisible(Pages.empty());
    if (Pages.empty()) FActive = 0;
    Pages.push_back(sheet);
    return sheet;
}

// The tabs share the width equally up to 120 pixels each. With 608 pixels and five pages, 608 / 5
// = 121 is cut to 120, so tab 1 runs from 120 to 238, the last 2 pixels being the gap to its
// neighbour.
TRect macroeditor::TPageControl::TabRect(int32_t Index) const {
    // At least one, so that a control without pages does not divide by zero.
    const int32_t n = std::max<int32_t>(1, int32_t(Pages.size()));
    const int32_t w = std::min(120, Width() / n);
    return {Index * w, 0, Index * w + w - 2, TabHeight};
}

// In the page control's own co-ordinates. The form's TouchForm subtracts the same rectangle to
// find a touch inside a sheet, so the sheets must really lie here.
TRect macroeditor::TPageControl::SheetRect() const { return {0, TabHeight, Width(), Height()}; }

// Switches the page without calling OnChange, so code can turn to a page without setting off what
// a user's press on a tab does. An index out of range is ignored and the present page stays.
void macroeditor::TPageControl::SetActivePageIndex(int32_t Index) {
    if (Index < 0 || Index >= int32_t(Pages.size())) return;
    FActive = Index;
    for (size_t i = 0; i < Pages.size(); ++i) Pages[i]->SetVisible(int32_t(i) == Index);
    Invalidate();
}

// A press on a tab selects it; a press in the gap between tabs or below them changes nothing.
// OnChange follows only when the page is a different one, and the tab is already switched by then,
// so the handler sees the new page.
void macroeditor::TPageControl::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    TPanel::MouseDown(Button, Shift, X, Y);
    for (int32_t i = 0; i < int32_t(Pages.size()); ++i)
        if (TabRect(i).Contains({X, Y})) {
            // Compared before SetActivePageIndex overwrites FActive; afterwards the two would be
            // equal.
            const bool changed = i != FActive;
            SetActivePageIndex(i);
            if (changed && OnChange) OnChange(this);
            return;
        }
}

// Reports that the control gained the focus, which is separate from a change of page. The editor
// uses it to run SetAssignment.
void macroeditor::TPageControl::DoEnter() {
    TPanel::DoEnter();
    if (OnFocused) OnFocused(this);
}

// Refits the sheets, hidden ones included, so that a page turned to later already has the right
// size. The panels inside the sheets are not touched here.
void macroeditor::TPageControl::Resize() {
    TPanel::Resize();
    for (macroeditor::TTabsheet* s : Pages) s->SetBoundsRect(SheetRect());
}

void macroeditor::TPageControl::PaintWindow(TCanvas& Canvas) {
    TPanel::PaintWindow(Canvas);
    for (int32_t i = 0; i < int32_t(Pages.size()); ++i) DrawTab(Canvas, i, TabRect(i), i == FActive);
}

// Draws from back to front: the black ground, the centred caption, the tick and last the bar of
// the active tab, which therefore stays visible over the others.
void macroeditor::TPageControl::DrawTab(TCanvas& Canvas, int32_t Index, const TRect& Rect, bool Active) {
    Canvas.Brush.Color = clBlack;
    Canvas.FillRect(Rect);
    const std::string caption = TTouchForm::StripSpaces(Pages[size_t(Index)]->Hint);
    Canvas.Font.Assign(Font());
    Canvas.Font.SetColor(clWhite);
    Canvas.Font.SetStyle(Active ? TFontStyles(fsBold | fsItalic) : TFontStyles(0));
    const int32_t tw = Canvas.TextWidth(caption), th = Canvas.TextHeight(caption);
    // With a clear brush the text leaves the ground behind it alone. The brush is set back to
    // solid afterwards, because the bar's FillRect needs it.
    Canvas.Brush.Style = bsClear;
    Canvas.TextOut(Rect.Left + (Rect.Width() - tw) / 2, Rect.Top + (Rect.Height() - th) / 2, caption);
    Canvas.Brush.Style = bsSolid;
    // The owner supplies both the picture and the question whether a tab is ticked; with either
    // one missing, no tick is drawn. The question is asked again on each paint, so a changed
    // assignment shows after a repaint.
    if (TickPicture && TabTicked && TabTicked(Index))
        Canvas.Draw(Rect.Right - TickPicture->Width() + 5, Rect.Top + 1, *TickPicture);
    if (Active) {
        Canvas.Brush.Color = ActiveBarColour;
        Canvas.FillRect({Rect.Left, Rect.Bottom - 4, Rect.Right, Rect.Bottom});
    }
}

// ---- The form ----

TMacroEditorForm* MacroEditorForm() { return OpenMacroEditorForm(); }

// Makes the editor if there is none and otherwise raises the open one, so that there is at most
// one through this path. The form's constructor stores the pointer as well, so code that runs
// during creation can already reach it through MacroEditorForm.
TMacroEditorForm* ShowMacroEditorForm() {
    TMacroEditorForm*& form = OpenMacroEditorForm();
    if (!form) {
        form = CreateForm<TMacroEditorForm>(MainUnit().MainForm);
        form->Show();
    }
    form->BringToFront();
    return form;
}

// Takes its size from the sheet once, so the sheet must have its bounds by now; AddPage sets them.
// The panel sits at 0,0 without a bevel, and TouchForm relies on that when it treats sheet and
// panel co-ordinates as the same.
TPanel* TMacroEditorForm::SheetPanel(macroeditor::TTabsheet* Sheet, const std::string& Name) {
    auto* p = Make<TPanel>(this);
    p->SetName(Name);
    p->SetParent(Sheet);
    p->BevelOuter = bvNone;
    p->SetBounds(0, 0, Sheet->Width(), Sheet->Height());
    p->SetColor(0x3A3A3A);
    return p;
}

TMacroEditorForm::TMacroEditorForm(TComponent* AOwner) : TListForm(AOwner) {
    SetName("MacroEditorForm");
    SetBounds(0, 0, EditorWidth, EditorHeight);
    // The order matters. The hidden controls hand the tick to the page control, so the pages come
    // first. The handlers are wired once the controls they refer to exist, and WirePageHandlers
    // goes before WireValueHandlers, which wraps some of the handlers it set.
    BuildCommandRows();
    BuildPages();
    BuildHiddenControls();
    WirePageHandlers();
    WireValueHandlers();
    EditActions.reset();
    DarkenColours = true;
    OpenMacroEditorForm() = this;
    // Comes last, so that no notification can reach a form whose controls are still missing.
    SubscribeChanges();
}

// The command rows, the catalogue on their left and the row tools on their right.
void TMacroEditorForm::BuildCommandRows() {

    // The command rows.
    Grid->SetColCount(5);
    // Ten command rows and the heading. Row 0 is the heading, so the command of grid row r is item
    // r - 1 of the macro's list; SubscribeChanges counts in the same way.
    Grid->SetRowCount(MainRows + 1);
    Grid->SetFixedRows(1);
    Grid->SetDefaultRowHeight(EdRowHeight);
    int32_t width = 0;
    for (int32_t c = 0; c < 5; ++c) {
        Grid->SetColWidths(c, MainColWidths[c]);
        width += MainColWidths[c];
    }
    Grid->SetRowHeights(0, EdHeaderHeight);
    // Anchored to the left and top alone, so a later change of the form's size leaves these bounds
    // as they are.
    Grid->Anchors = akLeft | akTop;
    // Comes to 479 wide and 16 + 10 x 22 + 2 = 238 high, which puts the bottom at 334. The two
    // hints below it, at 340 and 356, fill the space down to the pages at 384.
    Grid->SetBounds(EdGridLeft, CatalogueTop, width + 2, EdHeaderHeight + MainRows * EdRowHeight + 2);
    Grid->OnSelectCell = [this](TObject* S, int32_t C, int32_t R, bool& Can) { GridSelectCell(S, C, R, Can); };
    Grid->OnExit = [this](TObject* S) { GridExit(S); };
    Scroller->Anchors = akLeft | akTop;
    Scroller->SetBounds(Grid->Left() + Grid->Width(), CatalogueTop, 22, Grid->Height());
    if (CloseButton) CloseButton->OnChange = [this](TObject* S) { CloseButtonChange(S); };

    RecallButton = EdButton(this, this, "RecallButton", "fire macro", 8, 36, 100, 40, false);
    EdText(this, this, "macro name", 120, 36);
    MacroNameLabel = MakeControl<tPXLabel32>(this, "MacroNameLabel", "", 120, 52, 240, 24);
    MacroNameLabel->SetEditable(true);
    // Bounds what can be typed by the same constant that the macro names use.
    MacroNameLabel->MaxLength = int32_t(MacroNameLength);
    MacroNameLabel->OnChange = [this](TObject* S) { MacroNameLabelChange(S); };
    MacroAssignedToLabel = MakeControl<tPXLabel32>(this, "MacroAssignedToLabel", "Assigned to:", 380, 40, 400, 34);

    // The catalogue on the left.
    LeftBevel = MakeControl<tPXBevel32>(this, "LeftBevel", "", 2, CatalogueTop - 20, 380, macroeditor::CatalogueRows * EdRowHeight + 46);
    LeftBevel->SetColor(0x7C7C7C);
    EdText(this, this, "command types", 6, CatalogueTop - 16);
    CommandGrid = CatalogueGrid(this, "CommandGrid", 4, 140, macroeditor::CatalogueRows);
    CommandScroller = MakeControl<tVScroller32>(this, "CommandScroller", "", 146, CatalogueTop, 20,
                                                CommandGrid->Height());
    // The page size matches the rows on show, so that a page step moves by one full view.
    CommandScroller->SetPageSize(macroeditor::CatalogueRows);
    EdText(this, this, "commands", 172, CatalogueTop - 16);
    CommandFilterLabel = MakeControl<tPXLabel32>(this, "CommandFilterLabel", "", 240, CatalogueTop - 19, 116, 18);
    CommandFilterLabel->SetEditable(true);
    CommandFilterLabel->OnChange = [this](TObject* S) { CommandFilterLabelChange(S); };
    SubCommandGrid = CatalogueGrid(this, "SubCommandGrid", 170, 186, macroeditor::CatalogueRows);
    SubCommandScroller = MakeControl<tVScroller32>(this, "SubCommandScroller", "", 358, CatalogueTop, 20,
                                                   SubCommandGrid->Height());
    SubCommandScroller->SetPageSize(macroeditor::CatalogueRows);
    EdText(this, this, "* commands can only be captured", 6, CatalogueTop + macroeditor::CatalogueRows * EdRowHeight + 8);

    // Row editing on the right.
    const int32_t toolsLeft = Scroller->Left() + Scroller->Width() + 6;
    // The tools' left edge works out at 386 + 479 + 22 + 6 = 893. At 88 wide they end at 981,
    // inside the form's 1000. The two value buttons share that width as 42 + 4 + 42.
    CaptureButton = EdButton(this, this, "CaptureButton", "capture", toolsLeft, CatalogueTop, 88, 34);
    InsertButton = EdButton(this, this, "InsertButton", "insert", toolsLeft, CatalogueTop + 38, 88, 34, false);
    InsertButton->OnChange = [this](TObject* S) { InsertButtonChange(S); };
    RemoveButton = EdButton(this, this, "RemoveButton", "remove", toolsLeft, CatalogueTop + 76, 88, 34, false);
    RemoveButton->OnChange = [this](TObject* S) { RemoveButtonChange(S); };
    IncButton = EdButton(this, this, "IncButton", "", toolsLeft, CatalogueTop + 120, 42, 34, false);
    DecButton = EdButton(this, this, "DecButton", "", toolsLeft + 46, CatalogueTop + 120, 42, 34, false);
    ValueLabel = MakeControl<tPXLabel32>(this, "ValueLabel", "   value ", toolsLeft, CatalogueTop + 158, 88, 30);
    ValueLabel->SetEditable(true);
    // Shares the label's place; FormCreate centres it on the label once the sizes are final. Both
    // are wired to the same touch and move handling, so either may be hit.
    ValueIndicator = MakeControl<tIndicator32>(this, "ValueIndicator", "", toolsLeft, CatalogueTop + 158, 80, 24);
    EdText(this, this, "use commas to separate lines on button labels", EdGridLeft,
             Grid->Top() + Grid->Height() + 6);
    EdText(this, this, "* means last selected channel of that type", EdGridLeft, Grid->Top() + Grid->Height() + 22);

}

// The page control and its five trigger pages.
void TMacroEditorForm::BuildPages() {
    // The bounds are set before any page is added, since AddPage sizes the sheet from them and
    // SheetPanel then copies the sheet's size.
    PageControl1 = Make<macroeditor::TPageControl>(this);
    PageControl1->SetName("PageControl1");
    PageControl1->SetParent(this);
    PageControl1->SetBounds(EdGridLeft, PagesTop, PagesWidth, PagesHeight);
    TabSheet1 = PageControl1->AddPage("TabSheet1", "smart keys");
    TabSheet2 = PageControl1->AddPage("TabSheet2", "external");
    TabSheet3 = PageControl1->AddPage("TabSheet3", "snapshots");
    TabSheet4 = PageControl1->AddPage("TabSheet4", "other");
    TabSheet5 = PageControl1->AddPage("TabSheet5", "advanced");
    // ActivePage is here the form's own member, not the page control's method of that name. The
    // tick therefore marks the page recorded for the macro's trigger, which need not be the one on
    // view, and it is missing while there is no macro or its AssignedType is 0.
    PageControl1->TabTicked = [this](int32_t Index) {
        return Index == ActivePage && CurrentMacro && CurrentMacro->AssignedType != 0;
    };
    PageControl1->OnFocused = [this](TObject*) { SetAssignment(); };

    BuildSmartKeyPage();
    BuildExternalPage();
    BuildSnapshotPage();
    BuildOtherPage();
    BuildAdvancedPage();
}

void TMacroEditorForm::BuildSmartKeyPage() {
    SmartKeyPanel = SheetPanel(TabSheet1, "SmartKeyPanel");
    SmartKeysCaption = EdText(this, SmartKeyPanel, "   smart keys   ", KeysLeft, KeysTop - 20);
    BanksCaption = EdText(this, SmartKeyPanel, "banks", BankLeft, 4);
    // Eight buttons to a column: index 3 lands at 40, 40 + 3 x 32 = 136, and a ninth would start a
    // second column 70 pixels to the right. These are first places; LayoutSmartKeyPage moves the
    // first eight to suit the console.
    for (int32_t i = 0; i < BankButtonCount; ++i) {
        const int32_t col = i / 8, row = i % 8;
        tPXButton32* b = EdButton(this, SmartKeyPanel, "MacroButton" + std::to_string(i + 1), "",
                                  BankLeft + col * (BankWidth + 6), BankTop + row * BankPitch, BankWidth, BankHeight);
        // The buttons share one handler, so the header carries the index that tells them apart.
        b->MessageHeader = uint32_t(i);
        MacroButtons[size_t(i)] = b;
        BankNumberLabels[size_t(i)] = EdText(this, SmartKeyPanel, std::to_string(i + 1), b->Left() + 8, b->Top() + 5);
    }
    // Five keys to a column in two columns: index 7 is column 1, row 2, so its frame is at 250 +
    // 77 = 327 and 36 + 108 = 144, with the key 3 pixels inside it. From index 10 on the places
    // repeat; LayoutSmartKeyPage hides those keys.
    for (int32_t i = 0; i < SmartKeyCount; ++i) {
        const int32_t col = (i / 5) % 2, row = i % 5;
        const int32_t left = KeysLeft + col * (KeyFrame + KeyColumnGap), top = KeysTop + row * KeyPitch;
        tPXBevel32* frame = EdMakeIn<tPXBevel32>(this, SmartKeyPanel, "SmartBevel" + std::to_string(i + 1), "", left,
                                               top, KeyFrame, KeyFrame);
        frame->SetColor(0x1E1E1E);
        SmartBevels[size_t(i)] = frame;
        tPXButton32* key = EdButton(this, SmartKeyPanel, "SmartKeyButton" + std::to_string(i + 1), "", left + 3,
                                    top + 3, KeyFrame - 6, KeyFrame - 6);
        key->MessageHeader = uint32_t(i);
        SmartKeyButtonsAll[size_t(i)] = key;
    }
    // SmartKeyButtons repeats the first entries of the full array and makes no new controls.
    // WirePageHandlers gives its handler to these, while layout and colours go through the full
    // array.
    for (int32_t i = 0; i < ShownSmartKeys; ++i) SmartKeyButtons[size_t(i)] = SmartKeyButtonsAll[size_t(i)];
    static const tEdRow rows[] = {
        {&TMacroEditorForm::ColourCaption, "", "colour", ColourColumn, 4},
        {&TMacroEditorForm::ColourLeftButton, "ColourLeftButton", "", ColourColumn, 24, 26, 30, false},
        {&TMacroEditorForm::MacroColourButton, "MacroColourButton", "", ColourColumn + 28, 24, 40, 30, false},
        {&TMacroEditorForm::ColourRightButton, "ColourRightButton", "", ColourColumn + 70, 24, 26, 30, false},
        {&TMacroEditorForm::ActionCaption, "", "action", ActionColumn, 4},
        {&TMacroEditorForm::ActionOnButton, "ActionOnButton", "ON", ActionColumn, 24, 60, 30},
        {&TMacroEditorForm::ActionOffButton, "ActionOffButton", "OFF", ActionColumn, 58, 60, 30},
    };
    BuildEdRows(*this, SmartKeyPanel, rows);
}

void TMacroEditorForm::BuildExternalPage() {
    GPIPanel = SheetPanel(TabSheet2, "GPIPanel");
    static const tEdRow rows[] = {
        {&TMacroEditorForm::GPIMacroButton, "GPIMacroButton", "GPI", 20, 20, 90, 34},
        {&TMacroEditorForm::OSCMacroButton, "OSCMacroButton", "OSC", 20, 58, 90, 34},
        {&TMacroEditorForm::MIDIMacroButton, "MIDIMacroButton", "MIDI PC", 20, 96, 90, 34},
        {&TMacroEditorForm::SoundDevicesMacroButton, "SoundDevicesMacroButton", "      Zurozu", 20, 134, 90, 34},
        {&TMacroEditorForm::ExternalValueLabel, "", "GPI", macroeditor::ExtSourceCaptionLeft, 20},
        {&TMacroEditorForm::GPIIncButton, "GPIIncButton", "", macroeditor::ExtSourceCaptionLeft - 8, 40, 56, 30, false},
        {&TMacroEditorForm::GPIValueLabel, "GPIValueLabel", "", macroeditor::ExtSourceCaptionLeft, 74, 40, 30},
        {&TMacroEditorForm::GPIValueIndicator, "GPIValueIndicator", "", macroeditor::ExtSourceCaptionLeft - 6, 77, 52, 24},
        {&TMacroEditorForm::GPIDecButton, "GPIDecButton", "", macroeditor::ExtSourceCaptionLeft - 8, 108, 56, 30, false},
        {&TMacroEditorForm::MIDIChannelCaption, "", "MIDI channel", macroeditor::ExtMIDICaptionLeft, 20},
        {&TMacroEditorForm::MidiChanIncButton, "MidiChanIncButton", "", macroeditor::ExtMIDIButtonsLeft, 40, 56, 30, false},
        {&TMacroEditorForm::MIDIChannelLabel, "MIDIChannelLabel", "1", macroeditor::ExtMIDILabelLeft, 74, 40, 30},
        {&TMacroEditorForm::MIDIChannelIndicator, "MIDIChannelIndicator", "", macroeditor::ExtMIDIIndicatorLeft, 77, 52, 24},
        {&TMacroEditorForm::MidiChanDecButton, "MidiChanDecButton", "", macroeditor::ExtMIDIButtonsLeft, 108, 56, 30, false},
        {&TMacroEditorForm::ExternalActionCaption, "", "action", macroeditor::ExtActionLeft, 20},
        {&TMacroEditorForm::ActionOnExternalButton, "ActionOnExternalButton", "ON", macroeditor::ExtActionLeft, 40, 60, 30},
        {&TMacroEditorForm::ActionOffExternalButton, "ActionOffExternalButton", "OFF", macroeditor::ExtActionLeft, 74, 60, 30},
        {&TMacroEditorForm::MacroAlreadyMappedLabel, "", "", 140, 150},
    };
    BuildEdRows(*this, GPIPanel, rows);
    // The MIDI channel controls start hidden, as does the "already mapped" label; the page opens
    // with the single value row.
    for (TControl* c : std::initializer_list<TControl*>{MIDIChannelCaption, MIDIChannelLabel, MIDIChannelIndicator,
                                                        MidiChanIncButton, MidiChanDecButton})
        c->Hide();
    MacroAlreadyMappedLabel->Hide();
    // A starting choice, so the pointer is not null before a button has been pressed.
    // LayoutSmartKeyPage replaces it with the GPI button for one layout.
    LastGPIOSCButton = OSCMacroButton;
}

void TMacroEditorForm::BuildSnapshotPage() {
    SnapshotPanel = SheetPanel(TabSheet3, "SnapshotPanel");
    static const tEdRow rows[] = {
        {&TMacroEditorForm::Snaposhots, "Snaposhots", "disabled", 10, 10, 100, 30},
        {&TMacroEditorForm::EditSnapshotsList, "EditSnapshotsList", "edit", 116, 10, 80, 30},
    };
    BuildEdRows(*this, SnapshotPanel, rows);
    SnapshotGrid = Make<TStringGrid>(this);
    SnapshotGrid->SetName("SnapshotGrid");
    SnapshotGrid->SetParent(SnapshotPanel);
    SnapshotGrid->SetColCount(5);
    SnapshotGrid->SetRowCount(10);
    SnapshotGrid->SetFixedRows(0);
    SnapshotGrid->SetFixedCols(0);
    SnapshotGrid->SetGridLineWidth(0);
    SnapshotGrid->SetDefaultRowHeight(EdRowHeight);
    SnapshotGrid->SetOptions(0);
    {
        const int32_t widths[5] = {50, 200, 156, 60, 1};
        // The widths add up to 467, which the bounds below repeat as a written-out sum; change
        // both together. The scroller follows from the grid's real width.
        for (int32_t c = 0; c < 5; ++c) SnapshotGrid->SetColWidths(c, widths[c]);
    }
    SnapshotGrid->SetBounds(10, 46, 50 + 200 + 156 + 60 + 1 + 2, 10 * EdRowHeight + 2);
    SnapshotGridScroller = EdMakeIn<tVScroller32>(this, SnapshotPanel, "SnapshotGridScroller", "",
                                                SnapshotGrid->Left() + SnapshotGrid->Width(), 46, 20,
                                                SnapshotGrid->Height());
    // With default drawing off, the cells show nothing but what SnapshotGridDrawCell paints.
    SnapshotGrid->DefaultDrawing = false;
    SnapshotGrid->OnDrawCell = [this](TObject* S, int32_t C, int32_t R, const TRect& Rect, TGridDrawState State) {
        SnapshotGridDrawCell(S, C, R, Rect, State);
    };

}

void TMacroEditorForm::BuildOtherPage() {
    OtherPanel = SheetPanel(TabSheet4, "OtherPanel");
    EdText(this, OtherPanel, "Keyboard F Keys:", 20, 16);
    // The keys stand 60 pixels apart and are 54 wide. Headers count from 0, so F1 carries 0 and
    // F10, if there are that many, carries 9.
    for (int32_t i = 0; i < FKeyCount; ++i) {
        const std::string n = std::to_string(i + 1);
        tPXButton32* b = EdButton(this, OtherPanel, "FunctionKeyButton" + n, "F" + n, 20 + i * 60, 36, 54, 34);
        b->MessageHeader = uint32_t(i);
        FunctionKeyButtons[size_t(i)] = b;
    }
    static const tEdRow rows[] = {
        {tEdRow::NoField, "", "Audio Master:", 20, 90},
        {&TMacroEditorForm::MacroAudioMasterAButton, "MacroAudioMasterAButton", "A audio_master", 20, 110, 110, 40},
        {&TMacroEditorForm::MacroAudioMasterBButton, "MacroAudioMasterBButton", "B audio_master", 136, 110, 110, 40,
         true, 1},
        {tEdRow::NoField, "", "Snapshots:", 300, 90},
        {&TMacroEditorForm::MacroPrevButton, "MacroPrevButton", "     prev  ", 300, 110, 90, 40},
        {&TMacroEditorForm::MacroNextButton, "MacroNextButton", "    next  ", 396, 110, 90, 40, true, 1},
    };
    // Both pairs go to the same handler as the F keys, which is told the kind of trigger when it
    // is wired. Within a pair the header makes the difference, which is why "B" and "next" set 1.
    BuildEdRows(*this, OtherPanel, rows);
}

// Advanced: the conditions on channels.
void TMacroEditorForm::BuildAdvancedPage() {
    TriggerConditionPanel = SheetPanel(TabSheet5, "TriggerConditionPanel");
    FaderStartsButton = EdButton(this, TriggerConditionPanel, "FaderStartsButton", "disabled", 10, 10, 100, 30);
    TriggerConditionChannelListPanel = EdMakeIn<TPanel>(this, TriggerConditionPanel, "TriggerConditionChannelListPanel",
                                                      "", 10, 46, 330, 250);
    TriggerConditionChannelListPanel->BevelOuter = bvNone;
    TriggerConditionChannelListPanel->SetColor(0x3A3A3A);
    static const tEdRow listRows[] = {
        {tEdRow::NoField, "", "select channels:", 4, 4},
        {&TMacroEditorForm::AnyFaderStartButton, "AnyFaderStartButton", "ANY", 4, 22, 60, 28},
        {tEdRow::NoField, "", "or", 70, 28},
        {&TMacroEditorForm::AllFaderStartButton, "AllFaderStartButton", "ALL", 88, 22, 60, 28, true, 1},
        {&TMacroEditorForm::AddChannel, "AddChannel", "ADD", 180, 22, 70, 28, false},
        {&TMacroEditorForm::RemoveChannel, "RemoveChannel", "REMOVE", 254, 22, 70, 28, false},
    };
    BuildEdRows(*this, TriggerConditionChannelListPanel, listRows);
    ChannelListGrid = Make<TStringGrid>(this);
    ChannelListGrid->SetName("ChannelListGrid");
    ChannelListGrid->SetParent(TriggerConditionChannelListPanel);
    ChannelListGrid->SetColCount(5);
    ChannelListGrid->SetRowCount(9);
    ChannelListGrid->SetFixedRows(1);
    ChannelListGrid->SetFixedCols(0);
    ChannelListGrid->SetDefaultRowHeight(EdRowHeight);
    ChannelListGrid->SetOptions(goRowSelect);
    {
        // The last, one pixel wide, holds the selection when no row is to show it.
        const int32_t widths[5] = {85, 60, 75, 50, 1};
        for (int32_t c = 0; c < 5; ++c) ChannelListGrid->SetColWidths(c, widths[c]);
    }
    // This grid keeps its grid lines, so their width is added for each of the five columns: 271
    // for the columns, the lines, and 2 for the border. The nine rows include the heading.
    ChannelListGrid->SetBounds(4, 56, 85 + 60 + 75 + 50 + 1 + 5 * ChannelListGrid->GridLineWidth() + 2,
                               9 * EdRowHeight + 2);
    ChannelListScroller = EdMakeIn<tVScroller32>(this, TriggerConditionChannelListPanel, "ChannelListScroller", "",
                                               ChannelListGrid->Left() + ChannelListGrid->Width() + 2,
                                               56, 20, ChannelListGrid->Height());
    TriggerConditionsPanel = EdMakeIn<TPanel>(this, TriggerConditionPanel, "TriggerConditionsPanel", "", 350, 46, 120, 130);
    TriggerConditionsPanel->BevelOuter = bvNone;
    TriggerConditionsPanel->SetColor(0x3A3A3A);
    static const tEdRow stateRows[] = {
        {tEdRow::NoField, "", "state", 4, 4},
        {&TMacroEditorForm::ConditionEqualToButton, "ConditionEqualToButton", "equal to", 4, 22, 110, 30, true, 60},
        {&TMacroEditorForm::ConditionGreaterThanButton, "ConditionGreaterThanButton", "greater than", 4, 56, 110, 30,
         true, 20},
        {&TMacroEditorForm::ConditionLessThanButton, "ConditionLessThanButton", "less than", 4, 90, 110, 30, true, 40},
    };
    BuildEdRows(*this, TriggerConditionsPanel, stateRows);
    // Hidden and disabled, and WirePageHandlers gives it no handler; the other two state buttons
    // are the ones in use.
    ConditionEqualToButton->Hide();
    ConditionEqualToButton->SetEnabled(false);
    FaderStartsPanel = EdMakeIn<TPanel>(this, TriggerConditionPanel, "FaderStartsPanel", "", 476, 46, 126, 190);
    FaderStartsPanel->BevelOuter = bvNone;
    FaderStartsPanel->SetColor(0x3A3A3A);
    static const tEdRow triggerRows[] = {
        {tEdRow::NoField, "", "choose a trigger for", 4, 4},
        {tEdRow::NoField, "", "the selected channel", 4, 18},
        {&TMacroEditorForm::ConditionalFaderButton, "ConditionalFaderButton", "fader", 4, 38, 100, 34},
        {&TMacroEditorForm::ConditionalMuteButton, "ConditionalMuteButton", "mute", 4, 76, 100, 34},
        {&TMacroEditorForm::ConditionalSoloButton, "ConditionalSoloButton", "solo", 4, 114, 100, 34},
        {&TMacroEditorForm::ConditionalMeterButton, "ConditionalMeterButton", "meter", 4, 152, 100, 34},
    };
    BuildEdRows(*this, FaderStartsPanel, triggerRows);
    static const tEdRow valueRows[] = {
        {&TMacroEditorForm::ConditionsIncButton, "ConditionsIncButton", "", 350, 190, 40, 30, false},
        {&TMacroEditorForm::ConditionsDecButton, "ConditionsDecButton", "       value ", 394, 190, 40, 30, false},
        {&TMacroEditorForm::ConditionValueLabel, "ConditionValueLabel", "", 350, 226, 84, 30},
        {&TMacroEditorForm::ConditionValueIndicator, "ConditionValueIndicator", "", 350, 226, 76, 24},
        {&TMacroEditorForm::NumKeyboardButton, "NumKeyboardButton", "", 440, 226, 30, 30, false},
    };
    // These stand directly on the condition panel and not on one of the smaller panels, so their
    // positions count from the sheet's corner. That leaves them free when the meter frame covers
    // part of the list.
    BuildEdRows(*this, TriggerConditionPanel, valueRows);
    NumKeyboardButton->Hide();
    // The meter positions, level with the controller buttons, over the condition list's right
    // part while they are chosen (the value buttons stay free); hidden until "meter" shows them.
    AreaFrame = Make<TButtonListFrame>(this);
    AreaFrame->SetName("AreaFrame");
    AreaFrame->SetParent(TriggerConditionPanel);
    // The right edge is 220 + 120 = 340, the same as the list panel's 10 + 330. The top of 46 is
    // shared with the trigger panel, so equal tops inside the two line up.
    AreaFrame->SetBounds(220, 46, 120, 186);
    AreaFrame->Bevel->SetBounds(0, 0, 120, 186);
    AreaFrame->SelectScroller->SetVisible(false);
    AreaFrameHeader = EdButton(this, AreaFrame, "AreaFrameHeader", "meter position", 4, 4, 110, 26, false);
    {
        static constexpr const char* positions[6] = {"pre-trim", "post-trim", "pre-fader", "post-fader", "Space 4", ""};
        for (int32_t k = 0; k < 6; ++k) {
            // The frame brings its own buttons, which are reused here. The tops 38, 76, 114 and
            // 152 are those of the fader, mute, solo and meter buttons beside them. Only the first
            // four are shown, though all six get a header and the handler.
            tPXButton32* b = AreaFrame->SelectButtons[size_t(k)];
            b->SetCaption(positions[k]);
            b->SetBounds(4, 38 + k * 38, 110, 34);
            // The touch area is a copy of the bounds and has to be set again after a move, or
            // touches would still go to the old place.
            b->TouchRect = b->BoundsRect();
            b->SetLatching(true);
            b->MessageHeader = uint32_t(k);
            b->SetVisible(k < 4);
            b->OnChange = [this](TObject* S) { AreaFrameSelectButtonChange(S); };
        }
    }
    AreaFrame->SetVisible(false);
    // The frame hands its touches to its parent window: the windows between it and the form
    // hand them on.
    for (TWinControl* w : std::initializer_list<TWinControl*>{TriggerConditionPanel, TabSheet5, PageControl1})
        PassPointerMessagesToParent(*w);

}

void TMacroEditorForm::BuildHiddenControls() {
    // Created and hidden at once: they have no place in this layout but stay valid for code that
    // sets their text or handlers. WireValueHandlers gives the two bank labels a click handler and
    // would fail on a null one.
    BankLabel1 = EdText(this, this, "", 0, 0);
    BankLabel2 = EdText(this, this, "", 0, 0);
    BankCaption = EdText(this, this, "bank", 0, 0);
    BankBevel = MakeControl<tPXBevel32>(this, "BankBevel", "", 0, 0, 10, 10);
    AssignMessage = EdText(this, this, "", 0, 0);
    for (TControl* c : std::initializer_list<TControl*>{BankLabel1, BankLabel2, BankCaption, BankBevel, AssignMessage})
        c->Hide();
    TickImage = MakeControl<tPXBevel32>(this, "TickImage", "", 0, 0, 16, 14);
    TickImage->SetGlyphs(EdTickGlyph());
    TickImage->Hide();
    // A plain pointer into the glyphs held by TickImage, which is itself kept hidden. It stays
    // good while TickImage keeps this strip; giving TickImage other glyphs means setting
    // TickPicture again.
    PageControl1->TickPicture = TickImage->Glyphs().get();

}

// The pages' handlers.
void TMacroEditorForm::WirePageHandlers() {
    // Turns a member function into an event handler. The inner lambda copies both this and the
    // member pointer, so it outlives this local helper.
    const auto on = [this](tPXButton32* B, void (TMacroEditorForm::*Handler)(TObject*)) {
        B->OnChange = [this, Handler](TObject* S) { (this->*Handler)(S); };
    };
    on(RecallButton, &TMacroEditorForm::RecallButtonChange);
    for (tPXButton32* b : MacroButtons) on(b, &TMacroEditorForm::MacroButtonChange);
    for (tPXButton32* k : SmartKeyButtons) on(k, &TMacroEditorForm::SmartKeyButtonChange);
    on(ActionOnButton, &TMacroEditorForm::ActionOnOffButtonChange);
    on(ActionOffButton, &TMacroEditorForm::ActionOnOffButtonChange);
    ColourLeftButton->OnChange = [this](TObject*) { ChangeColour(-1); };
    ColourRightButton->OnChange = [this](TObject*) { ChangeColour(1); };
    on(GPIMacroButton, &TMacroEditorForm::GPIOSCMacroButtonChange);
    on(OSCMacroButton, &TMacroEditorForm::GPIOSCMacroButtonChange);
    on(MIDIMacroButton, &TMacroEditorForm::MIDIMacroButtonChange);
    on(SoundDevicesMacroButton, &TMacroEditorForm::SoundDevicesMacroButtonChange);
    on(ActionOnExternalButton, &TMacroEditorForm::ExternalOnOffButtonChange);
    on(ActionOffExternalButton, &TMacroEditorForm::ExternalOnOffButtonChange);
    // The flag is read at the moment of the press, not when wired. With the Zurozu button off, the
    // GPI pair passes true and the MIDI pair false; with it on, the two swap. The two rows thus
    // pass opposite flags at any time.
    GPIIncButton->OnChange = [this](TObject*) { ChangeGPIorMIDI(1, SoundDevicesMacroButton->Value() == 0); };
    GPIDecButton->OnChange = [this](TObject*) { ChangeGPIorMIDI(-1, SoundDevicesMacroButton->Value() == 0); };
    MidiChanIncButton->OnChange = [this](TObject*) { ChangeGPIorMIDI(1, SoundDevicesMacroButton->Value() != 0); };
    MidiChanDecButton->OnChange = [this](TObject*) { ChangeGPIorMIDI(-1, SoundDevicesMacroButton->Value() != 0); };
    for (tPXButton32* f : FunctionKeyButtons) f->OnChange = [this](TObject* S) { OtherTriggerButtonChange(S, matFKey); };
    for (tPXButton32* b : {MacroPrevButton, MacroNextButton})
        b->OnChange = [this](TObject* S) { OtherTriggerButtonChange(S, matPrevNext); };
    for (tPXButton32* b : {MacroAudioMasterAButton, MacroAudioMasterBButton})
        b->OnChange = [this](TObject* S) { OtherTriggerButtonChange(S, matAudioMaster); };
    on(Snaposhots, &TMacroEditorForm::SnaposhotsChange);
    on(EditSnapshotsList, &TMacroEditorForm::EditSnapshotsListChange);
    on(FaderStartsButton, &TMacroEditorForm::FaderStartsButtonChange);
    on(AnyFaderStartButton, &TMacroEditorForm::AnyOrAllChannelChange);
    on(AllFaderStartButton, &TMacroEditorForm::AnyOrAllChannelChange);
    on(AddChannel, &TMacroEditorForm::AddChannelButtonChange);
    on(RemoveChannel, &TMacroEditorForm::RemoveChannelChange);
    for (tPXButton32* b : {ConditionGreaterThanButton, ConditionLessThanButton})
        on(b, &TMacroEditorForm::ConditionTypeButtonChange);
    for (tPXButton32* b : {ConditionalFaderButton, ConditionalMuteButton, ConditionalSoloButton})
        on(b, &TMacroEditorForm::ConditionalControlChange);
    // Separate from the other three triggers, because the meter also needs the choice of a
    // position in AreaFrame.
    on(ConditionalMeterButton, &TMacroEditorForm::ConditionalMeterButtonChange);
    on(ConditionsIncButton, &TMacroEditorForm::ConditionsIncDecButtonChange);
    on(ConditionsDecButton, &TMacroEditorForm::ConditionsIncDecButtonChange);
    for (tPXButton32* b : {ConditionsIncButton, ConditionsDecButton})
        b->OnRelease = [this](TObject* S) { IncDecButtonRelease(S); };
    // Set before OnValueChange is attached, so that this starting value is not handled as a change
    // by the user.
    ConditionValueLabel->SetValue(128);
    ConditionValueLabel->OnValueChange = [this](TObject*) { ProcessConditionalValueChange(); };
    ConditionValueLabel->OnChange = [this](TObject* S) { ConditionValueLabelChange(S); };
    ConditionValueIndicator->OnTouch = [this](TObject*) { NumberLabelTouch(ConditionValueLabel, ConditionValueIndicator); };
    ConditionValueLabel->OnRelease = [this](TObject*) { NumberLabelTouch(ConditionValueLabel, ConditionValueIndicator); };
    ConditionValueIndicator->OnMouseMove = [this](TObject*, TShiftState, int32_t, int32_t) {
        NumberLabelMove(ConditionValueLabel, ConditionValueIndicator);
    };
    PageControl1->OnChange = [this](TObject* S) { PageControl1Change(S); };
    // Touch messages for the form arrive at umTouchScreen1315, which finds the control and passes
    // most of them on to TouchForm.
    SetMessageHandler(umTouchScreen, [this](TMessage& M) { umTouchScreen1315(M); });
    // The scrollers move their grids' top rows.
    CommandScroller->OnChange = [this](TObject*) {
        // The last top row that still fills the view: 30 rows with 14 visible give 16. It is held
        // at 0 or more because std::clamp needs an upper bound not below the lower one, as a short
        // list would otherwise give.
        const int32_t last = std::max(0, CommandGrid->RowCount() - CommandGrid->VisibleRowCount());
        CommandGrid->SetTopRow(std::clamp(CommandScroller->Value(), 0, last));
    };
    SubCommandScroller->OnChange = [this](TObject*) {
        // Counts the entries of the list and not the grid's rows, so that rows beyond the list are
        // not scrolled to.
        const int32_t last = std::max(0, SubCommandList.Count() - SubCommandGrid->VisibleRowCount());
        SubCommandGrid->SetTopRow(std::clamp(SubCommandScroller->Value(), 0, last));
    };
    ChannelListScroller->SetPageSize(ConditionPageRows);
    // The link runs both ways: the scroller moves the grid, and the grid's own change of top row
    // is reported back, so the two stay in step whichever moves first.
    ChannelListScroller->OnChange = [this](TObject* S) { ChannelListScrollerChange(S); };
    ChannelListGrid->OnTopLeftChanged = [this](TObject* S) { ChannelListGridTopLeftChanged(S); };
    ChannelListGrid->DefaultDrawing = false;
    ChannelListGrid->OnDrawCell = [this](TObject* S, int32_t C, int32_t R, const TRect& Rect, TGridDrawState State) {
        ChannelListGridDrawCell(S, C, R, Rect, State);
    };
    for (TStringGrid* g : {CommandGrid, SubCommandGrid}) {
        g->DefaultDrawing = false;
        // One handler draws both catalogue grids and can tell them apart by the sender.
        g->OnDrawCell = [this](TObject* S, int32_t C, int32_t R, const TRect& Rect, TGridDrawState State) {
            CommandGridDrawCell(S, C, R, Rect, State);
        };
    }
    SnapshotGridScroller->OnChange = [this](TObject*) {
        // Lets the top row go one further than a full view needs: 12 snapshots with 10 visible
        // rows give 3, not 2. The last snapshot can then stand clear of the bottom row.
        const int32_t last = std::max(0, SelectedSnapshots.Count() - SnapshotGrid->VisibleRowCount() + 1);
        SnapshotGrid->SetTopRow(std::clamp(SnapshotGridScroller->Value(), 0, last));
    };
}

void TMacroEditorForm::WireValueHandlers() {
    // Values.
    RepeatTimer = Make<TTimer>(this);
    // Made switched off; StartRepeat and the touch handlers deal with it while a button is held.
    // At 50 ms it can fire up to 20 times a second.
    RepeatTimer->SetName("RepeatTimer");
    RepeatTimer->SetEnabled(false);
    RepeatTimer->SetInterval(50);
    RepeatTimer->OnTimer = [this](TObject* S) { RepeatTimerEvent(S); };
    for (tPXButton32* b : {IncButton, DecButton}) {
        b->OnTouch = [this](TObject* S) { IncDecButtonTouch(S); };
        b->OnRelease = [this](TObject* S) { IncDecButtonRelease(S); };
    }
    DecButton->SetCaption("   value ");
    // As with the condition value, the value comes before the handler, so that building the form
    // does not count as an edit of the macro.
    ValueLabel->SetValue(128);
    ValueLabel->OnChange = [this](TObject* S) { ValueLabelChange(S); };
    ValueLabel->OnValueChange = [this](TObject* S) { ValueLabelValueChange(S); };
    ValueIndicator->OnTouch = [this](TObject* S) { ValueIndicatorTouch(S); };
    ValueIndicator->OnMouseMove = [this](TObject* S, TShiftState, int32_t, int32_t) { ValueIndicatorMove(S); };
    ValueLabel->OnMouseMove = [this](TObject* S, TShiftState, int32_t, int32_t) { ValueIndicatorMove(S); };
    // The number labels: typed, turned as encoders, touched for the touch-turn encoder.
    GPIValueLabel->SetValue(128);
    MIDIChannelLabel->SetValue(128);
    GPIValueLabel->OnChange = [this](TObject* S) { GPIValueLabelChange(S); };
    GPIValueLabel->OnValueChange = [this](TObject* S) { GPIValueLabelValueChange(S); };
    MIDIChannelLabel->OnChange = [this](TObject* S) { MIDIChannelLabelChange(S); };
    MIDIChannelLabel->OnValueChange = [this](TObject* S) { MIDIChannelLabelValueChange(S); };
    for (const auto& [label, indicator] : {std::pair{GPIValueLabel, GPIValueIndicator},
                                           std::pair{MIDIChannelLabel, MIDIChannelIndicator}}) {
        // Local copies that the lambdas take by value. The pairs belong to a temporary list that
        // is gone once the loop ends, while the handlers live as long as the controls.
        tPXLabel32* l = label;
        tIndicator32* i = indicator;
        i->OnTouch = [this, l, i](TObject*) { NumberLabelTouch(l, i); };
        l->OnRelease = [this, l, i](TObject*) { NumberLabelTouch(l, i); };
        i->OnMouseMove = [this, l, i](TObject*, TShiftState, int32_t, int32_t) { NumberLabelMove(l, i); };
        l->OnMouseMove = [this, l, i](TObject*, TShiftState, int32_t, int32_t) { NumberLabelMove(l, i); };
    }
    for (TLabel* l : {BankLabel1, BankLabel2}) l->OnClick = [this](TObject* S) { BankLabelTouch(S); };
    // The number rows and the colour repeat while held.
    for (tPXButton32* b : {GPIIncButton, GPIDecButton, MidiChanIncButton, MidiChanDecButton, ColourLeftButton,
                           ColourRightButton}) {
        // Wraps the handler already set: a press makes its own step first and then starts the
        // repeat. This needs WirePageHandlers to have run; a handler assigned to one of these
        // buttons afterwards would replace the wrapper and lose the repeat.
        TNotifyEvent change = std::move(b->OnChange);
        b->OnChange = [this, change](TObject* S) {
            if (change) change(S);
            StartRepeat();
        };
        b->OnRelease = [this](TObject* S) { IncDecButtonRelease(S); };
    }

}

void TMacroEditorForm::SubscribeChanges() {
    DarkenColours = true;
    OpenMacroEditorForm() = this;
    // Keeps the pointers and the index right before anything is redrawn from them. If macro 5 is
    // being edited and macro 2 is removed, the macro is found again at 4 and nothing is reloaded,
    // since the change names another entry.
    FListChanged = SubscribeSession(MacroListChanged, [this](const tMacroListChange& C) {
        // Macros made, moved or deleted before this one move it in the list: the editor keeps
        // its macro, not its old place.
        if (CurrentMacro) {
            const int32_t at = MacrosList().IndexOf(CurrentMacro);
            if (at < 0) {
                // The macro has left the list, so everything that pointed into it is dropped
                // together; the check of the active command below is then skipped.
                CurrentMacro = nullptr;
                CurrentCommand = nullptr;
                List = nullptr;
            }
            // Set also when the macro is gone, as -1, and before the comparison below, which has
            // to use the new place and not the old one.
            CurrentListIndex = at;
        }
        // A row replaced or removed: the active row's command is looked up again.
        if (CurrentMacro && CurrentCommand && CurrentMacro->CommandList->IndexOf(CurrentCommand) < 0)
            CurrentCommand = ActiveRow >= 1 && ActiveRow <= CurrentMacro->CommandList->Count()
                                 ? CurrentMacro->CommandList->Items(ActiveRow - 1)
                                 : nullptr;
        // A negative index stands for a change to the list as a whole and reloads in any case;
        // otherwise only a change to the macro being edited does.
        if (C.Index < 0 || C.Index == CurrentListIndex) {
            GetValues();
            SetAssignment();
        }
    });
    // A swapped session closes the editor instead of reloading it, as CurrentMacro, CurrentCommand
    // and List would otherwise point into the old session's data.
    FSessionSwapped = SessionSwapped().Subscribe([this] { Close(); });
    FControllerChanges = ControllerChangeListeners().Subscribe([this](const tControllerChange& C) {
        // Changes not meant for the editors are passed over, and so are controls that are not a
        // tController; the cast gives null for those.
        if (!C.ForEditors) return;
        if (auto* controller = dynamic_cast<tController*>(&C.Control)) Receive_ControllerChange(*controller);
    });
    FCommandsExecuted = CommandList().Executed.Subscribe(
        [this](const tCommandExecution& E) { Receive_Command(E.Command, E.Index, E.Value); });
}

TMacroEditorForm::~TMacroEditorForm() {
    // The subscriptions end first, because their callbacks use this form and must not run while it
    // is being taken apart.
    FListChanged.Reset();
    FSessionSwapped.Reset();
    FControllerChanges.Reset();
    FCommandsExecuted.Reset();
    // Cleared only if it still points here, so that a late destruction cannot wipe out the pointer
    // to a newer editor. FormClose uses the same test.
    if (OpenMacroEditorForm() == this) OpenMacroEditorForm() = nullptr;
}

// Finishes the form once its controls exist. The order counts: scaling and the list form's
// creation come before the sizes, the sizes before the indicators are centred, and the layout for
// the console before the colours. At its designed size the form starts at 1536 - 1000 = 536 and
// 2048 - 760 = 1288.
void TMacroEditorForm::FormCreate(TObject* Sender) {
    // 1. Placed by its bottom right corner.
    SetBounds(1536 - Width(), 2048 - Height(), Width(), Height());
    // 2. Keys, number buttons and value indicators keep their size when the form is scaled.
    DontRescale = true;
    DarkenColours = true;
    if (TouchServices().PixelsPerInch > 96) Rescale();
    // 4. The list form's own creation.
    TListForm::FormCreate(Sender);
    // Set after the list form's creation, so that the designed client size holds whatever that
    // step did to it.
    SetClientWidth(EditorWidth);
    SetClientHeight(EditorHeight);
    SetTitle("Macro Editor");
    // 5. Sizes.
    ChannelListGrid->SetHeight(ChannelListGrid->Height() - 10);
    // The scroller copies the height from the grid after the grid was shortened; the other way
    // round it would stick out below.
    ChannelListScroller->SetHeight(ChannelListGrid->Height());
    SnapshotGrid->Font().SetSize(ButtonFontSize > 0 ? ButtonFontSize : SnapshotGrid->Font().Size());
    // Cuts the grid to whole rows: ten visible rows of 22 give 222 with the border. It comes after
    // the font and any scaling, and the scroller then takes the result.
    SnapshotGrid->SetHeight(SnapshotGrid->VisibleRowCount() * SnapshotGrid->DefaultRowHeight() + 2);
    SnapshotGridScroller->SetHeight(SnapshotGrid->Height());
    {
        // The position buttons take their heights from the trigger buttons next to them, which may
        // have changed with scaling. The second and third are moved up by one pixel, and the touch
        // areas are set again to match.
        const tPXButton32* heights[4] = {ConditionalFaderButton, ConditionalMuteButton, ConditionalSoloButton,
                                         ConditionalMeterButton};
        for (int32_t k = 0; k < 4; ++k) {
            tPXButton32* b = AreaFrame->SelectButtons[size_t(k)];
            b->SetBounds(b->Left(), b->Top() - (k == 1 || k == 2 ? 1 : 0), b->Width(), heights[k]->Height());
            b->TouchRect = b->BoundsRect();
        }
    }
    // 6. The variable that the list form clears when the form closes.
    SetVarPointer(&OpenMacroEditorForm());
    EditActions.reset();
    // 7.
    FillCommandGrid();
    Grid->SetCol(2);
    TabVertical = false;
    // 8. The condition list's headings.
    const char* headings[4] = {"channel", "trigger", "state", "value"};
    // Four headings for five columns: the fifth is the one-pixel column that holds a selection not
    // to be shown.
    for (int32_t c = 0; c < 4; ++c) ChannelListGrid->SetCells(c, 0, headings[c]);
    // 9. The bank buttons take touches a little beyond their edges.
    for (int32_t i = 0; i < 8; ++i) {
        tPXButton32* b = MacroButtons[size_t(i)];
        b->TouchRect = {b->TouchRect.Left - 10, b->TouchRect.Top - 10, b->TouchRect.Right + 10,
                        b->TouchRect.Bottom + 10};
    }
    // 10.
    LayoutSmartKeyPage(Session().ConsoleType);
    // 11. The dark look.
    FaderStartsButton->SetColor(0x8080FF);
    Snaposhots->SetColor(0x8080FF);
    MacroAssignedToLabel->SetColor(FormColour);
    MacroAssignedToLabel->Font().SetColor(clWhite);
    for (tPXLabel32* l : {ValueLabel, ConditionValueLabel, GPIValueLabel, MIDIChannelLabel}) l->Font().SetColor(clWhite);
    // Done here because both labels and indicators have their final sizes by now; a later resize
    // needs it again.
    CentreIndicatorOnLabel(*ValueIndicator, *ValueLabel);
    CentreIndicatorOnLabel(*ConditionValueIndicator, *ConditionValueLabel);
    CentreIndicatorOnLabel(*GPIValueIndicator, *GPIValueLabel);
    CentreIndicatorOnLabel(*MIDIChannelIndicator, *MIDIChannelLabel);
    for (tIndicator32* i : {ValueIndicator, ConditionValueIndicator, GPIValueIndicator, MIDIChannelIndicator})
        i->SetColor(OtherPanel->Color());
    for (TStringGrid* g : {CommandGrid, SubCommandGrid, SnapshotGrid, ChannelListGrid}) g->Font().SetColor(clWhite);
    // The new colour is worked out from the present one, so a second run on the same form would
    // darken it again.
    for (TStringGrid* g : {CommandGrid, SubCommandGrid}) g->SetColor(ScaleColour(g->Color(), 0.3f));
    LeftBevel->SetColor(ScaleColour(LeftBevel->Color(), 0.3f));
    // Taken from the bevel after it was darkened in the line before, so that the scrollers match
    // it.
    CommandScroller->SetColor(LeftBevel->Color());
    SubCommandScroller->SetColor(LeftBevel->Color());
    SnapshotGrid->SetColor(FormColour);
    ChannelListGrid->SetColor(FormColour);
    ChannelListScroller->SetColor(FormColour);
    for (tPXButton32* k : SmartKeyButtonsAll) k->Font().SetColor(clWhite);
    for (tPXButton32* b : MacroButtons) b->SetColor(SmartKeyPanel->Color());
    for (tPXButton32* f : FunctionKeyButtons) f->Font().SetColor(clNavy);
    Grid->Font().SetColor(clBlack);
    TextColour = clBlack;
    // The page control and the sheets turn this value into their own colours; see their SetColor.
    PageControl1->SetColor(clBlack);
    for (macroeditor::TTabsheet* s : PageControl1->Pages) s->SetColor(clBlack);
    // 12.
    TabSheet3->Hint = ConsoleMapGlobals().TheatreFlag ? "cues" : "snapshots";
}

void TMacroEditorForm::FormClose(TObject* Sender, TCloseAction& Action) {
    // An edit still open in one of these labels is ended first, while the macro and the lists it
    // may write to are still there.
    for (tPXLabel32* l : {ValueLabel, GPIValueLabel, MIDIChannelLabel})
        if (l->Editor) l->EditorExit(l->Editor);
    SubCommandList.Clear();
    SelectedSnapshots.Clear();
    ConditionalChannelList.Clear();
    // The snapshot list window opened for this editor goes with it, as it would have nothing left
    // to report to.
    if (TImportSnapshotsForm* list = MacroEditorImportList()) list->Close();
    TListForm::FormClose(Sender, Action);
    // Set after the list form's own FormClose, so that its choice of action cannot replace this
    // one: the form is freed and not just hidden.
    Action = caFree;
    if (OpenMacroEditorForm() == this) OpenMacroEditorForm() = nullptr;
}

// Arranges the smart key page for one console type in two steps: the type picks a layout, and the
// layout gives the range of keys, the number of banks and the places. It sets places outright
// instead of shifting them, so it can be called again with another type.
void TMacroEditorForm::LayoutSmartKeyPage(uint8_t ConsoleType) {
    enum tLayout { lyOlder, lyZX7, lyZX8, lyZX9, lyZX10, lyFourBanks, lyZX12, lySolvane8, lyEightBanks };
    tLayout layout = lyOlder;
    switch (ConsoleType) {
        case 14: case 21: layout = lyZX7; break;
        case 15: case 18: layout = lyZX8; break;
        case 16: layout = lyZX9; break;
        case 17: case 24: layout = lyZX10; break;
        case 19: case 20: case 23: case 25: layout = lyFourBanks; break;
        case 22: layout = lyZX12; break;
        case 26: layout = lySolvane8; break;
        case 27: layout = lyEightBanks; break;
        // Unknown types get the older layout too: keys 6 to 10, four banks and no colour controls.
        default: layout = lyOlder; break;
    }
    // Key numbers count from 1 and both ends are included. These are the values for layouts that
    // the switch below does not name.
    int32_t firstKey = 6, lastKey = 10, banks = 4;
    switch (layout) {
        case lyZX7: firstKey = 1, lastKey = 5, banks = 8; break;
        case lyZX8: case lyEightBanks: banks = 8; break;
        // The first key lies above the last, so the range is empty and no key is shown, only the
        // eight banks.
        case lyZX9: firstKey = 11, lastKey = 10, banks = 8; break;
        case lyZX12: banks = 5; break;
        case lySolvane8: firstKey = 1, lastKey = 10, banks = 8; break;
        default: break;
    }
    const bool colours = layout == lyZX7 || layout == lySolvane8;
    const int32_t keySize = layout == lySolvane8 ? 48 : KeyFrame - 6;
    const int32_t keysTop = KeysTop + (layout == lyZX7 ? 15 : 0);
    const int32_t secondColumn = KeysLeft + KeyFrame + KeyColumnGap;

    for (int32_t i = 0; i < SmartKeyCount; ++i) {
        const int32_t n = i + 1;
        tPXButton32* key = SmartKeyButtonsAll[size_t(i)];
        tPXBevel32* frame = SmartBevels[size_t(i)];
        // For layout lyZX7, with keys 1 to 5, key 3 passes and key 8 does not. Keys above 10 fail
        // whatever the range. Hidden keys are disabled as well.
        const bool shown = n <= 10 && n >= firstKey && n <= lastKey;
        key->SetVisible(shown);
        key->SetEnabled(shown);
        frame->SetVisible(shown);
        if (n > 10) continue;
        // Key 8 goes into the second column at 327, and (8 - 1) % 5 = 2 puts it at 36 + 2 x 54 =
        // 144. The key is then centred in its frame: a size of 46 leaves 3 pixels on each side, a
        // size of 48 leaves 2.
        const int32_t left = n <= 5 ? KeysLeft : secondColumn, top = keysTop + ((n - 1) % 5) * KeyPitch;
        frame->SetBounds(left, top, KeyFrame, KeyFrame);
        key->SetBounds(left + (KeyFrame - keySize) / 2, top + (KeyFrame - keySize) / 2, keySize, keySize);
    }
    SmartKeysCaption->SetVisible(ConsoleType == 14 || ConsoleType == 21 || ConsoleType == 26);
    // Gives 36 - 30 = 6 for lySolvane8, 16 + 10 = 26 for lyZX7, whose keys also start lower, and
    // 16 for the rest.
    SmartKeysCaption->SetTop(layout == lySolvane8 ? keysTop - 30 : KeysTop - 20 + (layout == lyZX7 ? 10 : 0));
    BanksCaption->SetVisible(layout == lyZX7 || layout == lyZX8 || layout == lyZX9);

    // Bank buttons: a column, 15 pixels above key 6 on the models that follow the ZX8; in the
    // places of buttons 3..6 on the ZX10's; two rows of four left of the keys on the Solvane8.
    const int32_t columnTop = (layout == lyZX8 || layout == lyZX9) ? keysTop - 15 : BankTop;
    // The column starts at 36 - 15 = 21 for lyZX8 and lyZX9 and at 40 for the others. Buttons from
    // the bank count on are hidden together with their number labels.
    for (int32_t i = 0; i < BankButtonCount; ++i) {
        tPXButton32* b = MacroButtons[size_t(i)];
        const bool shown = i < banks;
        b->SetVisible(shown);
        BankNumberLabels[size_t(i)]->SetVisible(shown);
        int32_t left = BankLeft, top = columnTop + i * BankPitch;
        // Two places further down: the first bank goes to 40 + 2 x 32 = 104, where the third one
        // stands in other layouts.
        if (layout == lyZX10) top = columnTop + (i + 2) * BankPitch;
        if (layout == lySolvane8) {
            left = KeysLeft - 2 * (BankWidth / 2 + 4) - 20 + (i % 4 >= 2 ? BankWidth / 2 + 4 : 0) - BankWidth / 2;
            // Four to a row, 32 + 8 = 40 apart and 36 wide. Index 5 goes to 20 + 40 = 60 in the
            // second row, at 36 + 32 = 68. The row ends at 176, clear of the keys at 250.
            left = 20 + (i % 4) * (BankWidth / 2 + 8);
            top = keysTop + (i / 4) * BankPitch;
        }
        const int32_t width = layout == lySolvane8 ? BankWidth / 2 + 4 : BankWidth;
        // Only the first eight are moved, and no layout shows more than eight. The touch area is
        // built from the new bounds, 10 pixels larger on each side, because it does not follow
        // SetBounds by itself.
        if (i < 8) {
            b->SetBounds(left, top, width, BankHeight);
            b->TouchRect = {b->Left() - 10, b->Top() - 10, b->Left() + b->Width() + 10, b->Top() + b->Height() + 10};
        }
        // Read from the button's real bounds, so it is also right for a button that was not moved
        // above.
        BankNumberLabels[size_t(i)]->SetLeft(b->Left() + 8);
        BankNumberLabels[size_t(i)]->SetTop(b->Top() + 5);
    }
    BanksCaption->SetTop(ActionCaption->Top());

    // The colour controls, and the action column moved into their place when they are hidden.
    for (TControl* c : std::initializer_list<TControl*>{ColourCaption, ColourLeftButton, MacroColourButton,
                                                        ColourRightButton})
        c->SetVisible(colours);
    // The action column takes the place of the colour controls when these are hidden, 400 instead
    // of 500, so that no gap is left.
    const int32_t actionLeft = colours ? ActionColumn : ColourColumn;
    ActionCaption->SetLeft(actionLeft);
    ActionOnButton->SetLeft(actionLeft);
    ActionOffButton->SetLeft(actionLeft);
    if (layout == lyZX12) LastGPIOSCButton = GPIMacroButton;
}

// Keeps the indicator's size and lets it reach beyond the label. A 52 x 24 indicator on a 40 x 30
// label starts (40 - 52) / 2 = -6 to the left and 3 down, which is where the external page's table
// puts it.
void TMacroEditorForm::CentreIndicatorOnLabel(tIndicator32& Indicator, const TControl& Label) {
    Indicator.SetBounds(Label.Left() + (Label.Width() - Indicator.Width()) / 2,
                        Label.Top() + (Label.Height() - Indicator.Height()) / 2, Indicator.Width(), Indicator.Height());
}

void TMacroEditorForm::Rescale() {
    // Read before the base scales the form, so that the grids are fitted again for the rows they
    // were designed to show.
    const int32_t commandRows = CommandGrid->RowCount(), subRows = SubCommandGrid->RowCount(),
                  conditionRows = ChannelListGrid->RowCount(), snapshotRows = SnapshotGrid->RowCount();
    TListForm::Rescale();
    RescaleGrid(*CommandGrid, *CommandScroller, commandRows);
    RescaleGrid(*SubCommandGrid, *SubCommandScroller, subRows);
    RescaleGrid(*ChannelListGrid, *ChannelListScroller, conditionRows);
    RescaleGrid(*SnapshotGrid, *SnapshotGridScroller, snapshotRows);
    // Adds a third of a row below the snapshot grid, 7 pixels for a row of 22, and the same to its
    // scroller. When called from FormCreate, the later step there cuts the height back to whole
    // rows.
    const int32_t third = int32_t(std::lround(SnapshotGrid->DefaultRowHeight() / 3.0));
    SnapshotGrid->SetHeight(SnapshotGrid->Height() + third);
    SnapshotGridScroller->SetHeight(SnapshotGridScroller->Height() + third);
    for (int32_t i = 0; i < 8; ++i) BankNumberLabels[size_t(i)]->SetLeft(MacroButtons[size_t(i)]->Left() + 8);
}

// Handles what the list form leaves over: presses on the page tabs and on the grids that are not
// touched as controls of their own. X and Y are in the form's co-ordinates and are turned into the
// grid's own before they are passed on.
void TMacroEditorForm::TouchForm(uint8_t State, int32_t X, int32_t Y) {
    // The base call can run a handler that closes and frees this form. The weak token tells
    // whether it is still there; if not, no member may be touched any more.
    std::weak_ptr<bool> alive = AliveToken();
    TListForm::TouchForm(State, X, Y);
    if (!alive.lock()) return;
    // The page control works by mouse events, so touch, slide and release are all passed on as
    // such, and its MouseDown then picks the tab.
    if (PressedControl() == PageControl1) {
        PassToMouse(State, X, Y);
        return;
    }
    if (State != tsTouch) return;
    const TPoint p{X, Y};
    if (CommandGrid->BoundsRect().Contains(p)) {
        CommandGridTouched(X - CommandGrid->Left(), Y - CommandGrid->Top());
    } else if (SubCommandGrid->BoundsRect().Contains(p)) {
        SubCommandGridTouched(X - SubCommandGrid->Left(), Y - SubCommandGrid->Top());
    } else if (PageControl1->BoundsRect().Contains(p) && PageControl1->ActivePage() == TabSheet5) {
        // Follows the nesting from form to page control, sheet, list panel and grid, taking off
        // one offset at each step. A point 20,110 inside the sheet is 10,64 in the panel at 10,46
        // and 6,8 in the grid at 4,56, which is its heading row.
        const TRect sheet = PageControl1->SheetRect();
        const TPoint inSheet{X - PageControl1->Left() - sheet.Left, Y - PageControl1->Top() - sheet.Top};
        const TRect panel = TriggerConditionChannelListPanel->BoundsRect();
        if (panel.Contains(inSheet)) {
            const TPoint inPanel{inSheet.X - panel.Left, inSheet.Y - panel.Top};
            if (ChannelListGrid->BoundsRect().Contains(inPanel))
                ChannelListGridTouched(inPanel.X - ChannelListGrid->Left(), inPanel.Y - ChannelListGrid->Top());
        }
    }
}

void TMacroEditorForm::umTouchScreen1315(TMessage& Message) {
    // The unattended console takes no touches.
    if (ControllerSettings().ConsoleLockState == LockLocked) return;
    // The state comes in WParam and the position in LParam, X in the low word and Y in the high
    // one. The casts to int16_t keep the sign for points left of or above the form: 0xFFFB becomes
    // -5 and not 65531.
    const uint8_t state = uint8_t(Message.WParam);
    const int32_t X = int16_t(uint16_t(Message.LParam & 0xFFFF));
    const int32_t Y = int16_t(uint16_t((Message.LParam >> 16) & 0xFFFF));
    if (state == tsTouch) {
        // One press at a time: a further touch is dropped while a control is held or the window is
        // being moved or sized, so the first control keeps its slide and release.
        if (TouchMoving || TouchSizing || PressedControl()) return;
        SetPressedControl(FindTouched(X, Y));
    }
    TControl* control = PressedControl();
    // Tells the sender whether a control was hit. It is set before any handler runs, since the
    // form may be gone afterwards.
    Message.Result = control ? 1 : 0;
    std::weak_ptr<bool> alive = AliveToken();
    // Indicators and controls derived from them are driven directly below; the rest, and touches
    // that hit no control, go through TouchForm. The cast accepts a null control.
    auto* drawn = dynamic_cast<tIndicator32*>(control);
    if (!drawn) {
        TouchForm(state, X, Y);
    } else {
        TPoint p{X, Y};
        // Goes up from the control's parent to the form and takes off each window's position and
        // border, which leaves the point in the control's own co-ordinates. The form's own
        // position is not taken off, because the point already counts from it.
        for (const TWinControl* w = drawn->Parent(); w && w != this; w = w->Parent()) {
            p.X -= w->Left() + w->BorderWidth();
            p.Y -= w->Top() + w->BorderWidth();
        }
        p.X -= drawn->Left();
        p.Y -= drawn->Top();
        if (state == tsTouch) {
            // Kept in the form's co-ordinates, unlike the point given to the control.
            TouchPoint = {X, Y};
            drawn->Touch(p.X, p.Y);
        } else if (state == tsSlide) {
            // Scrollers follow the finger themselves; for other indicators the slide goes to the
            // form, with the form's co-ordinates.
            if (drawn->ControlType == ctlScroller) drawn->Slide(p.X, p.Y);
            else TouchForm(tsSlide, X, Y);
        } else if (state == tsRelease) {
            drawn->Release();
        }
    }
    // A handler may have closed the form, and the line below would then write to a freed object.
    if (alive.expired()) return;
    // Let go last, because TouchForm and the handlers still ask for the pressed control during the
    // release. Until this is done, new touches are refused.
    if (state == tsRelease) SetPressedControl(nullptr);
}

} // namespace zx
