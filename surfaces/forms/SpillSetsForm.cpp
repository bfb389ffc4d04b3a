/*
 * Runs a table of channels against channel sets, with heading rows for renaming a set, spilling
 * it, adding a control group's channels and assigning a macro. GetValues rebuilds the rows, counts
 * and set masks from the console, and the drawing methods paint from these. TouchForm sorts
 * touches between heading, pop-ups and grid; the resulting edits go out as commands or straight
 * into the channel records. Session listeners bring changes back, but only to the form registered
 * in the globals. EditingSet, CurrentSpillSet, CurrentSetFromCG and CurrentMacroSet hold the set
 * each heading row is busy with, -1 for none.
 */
#include "surfaces/forms/SpillSetsForm.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Names.h"
#include "foundation/Group.h"
#include "foundation/LCDPalette.h"
#include "foundation/LinkCalls.h"
#include "foundation/MacroCalls.h"
#include "foundation/SessionListeners.h"
#include "foundation/SurfaceCalls.h"
#include "foundation/Utils.h"
#include "macros/MacroCommands.h"
#include "macros/MacroData.h"
#include "platform/widgets/Forms.h"
#include "platform/UnitState.h"
#include "session/forms/MainUnit.h"
#include "surfaces/SpillSets.h"
#include "surfaces/SurfaceCommands.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/ChannelSetsForm.h"
#include "surfaces/forms/MacroLabelText.h"
#include "surfaces/forms/PanelCommands.h"
#include "ui/ButtonList.h"
#include "ui/ConfirmForms.h"
#include "ui/Indicators32.h"
#include "platform/widgets/StdCtrls.h"
#include "ui/CellKeypad.h"
#include "ui/TouchServices.h"

namespace zx {

namespace {

// UnfoldedTypes has one bit per channel type. It sits here and not in the form, so what was
// unfolded stays so when the panel is closed and opened again.
struct tSpillSetsFormGlobals {
    TSpillSetsForm* Form = nullptr;
    uint32_t UnfoldedTypes = 0;
};

tSpillSetsFormGlobals& SpillSetsFormGlobals() {
    static tSpillSetsFormGlobals g;
    return g;
}

// Forgets the form without closing it and folds every type again.
void ResetSpillSetsFormGlobals() { SpillSetsFormGlobals() = tSpillSetsFormGlobals{}; }
[[maybe_unused]] const bool SpillSetsFormResetRegistered = RegisterUnitReset("SpillSetsForm", &ResetSpillSetsFormGlobals);

// The designed sizes: at most 16 set columns show at once.
constexpr int32_t SpillSetsFormNumberWidth = 40;
constexpr int32_t SpillSetsFormNameWidth = 120;
constexpr int32_t SpillSetsFormSetColumnWidth = 32;
constexpr int32_t HeadingRowHeight = 26;
constexpr int32_t ShownSets = 16;
// 34 above the heading, four rows of 26 and a gap of 4 make 142. The 4 that counts the rows has to
// follow HeadingRows.
constexpr int32_t SpillSetsFormGridTop = 34 + 4 * HeadingRowHeight + 4;
constexpr int32_t ScrollerSize = 22;
constexpr int32_t HeadingRows = 4;
constexpr int32_t NameRow = 0, SpillRow = 1, FromCGRow = 2, MacroRow = 3;
// Added to the heading colour as a plain integer, so the colour must be dark enough that no byte
// overflows into the next one.
constexpr TColor SpilledCountTint = 0x181820;
constexpr TColor HeadingTextColour = 0xFFD0B0;

// The gang colours of gangs 1..15 (gang n: entry (n - 1) mod 15).
constexpr std::array<TColor, 15> GangColours = {0x52C44A, 0xB74AD6, 0x50B9BD, 0xFF7955, 0x3434D8,
                                                0xD8CD58, 0x4B82D5, 0xFF2984, 0x2C7735, 0x661E98,
                                                0x096F89, 0xB0463B, 0x27007E, 0x8D790D, 0x1845B6};

// The order must match NameRow, SpillRow, FromCGRow and MacroRow, since FormCreate fills the rows
// by index.
constexpr const char* HeadingCaptions[HeadingRows] = {"Set Name:", "Spill:", "Add from CG:", "Assign Macro:"};

void DrawFold(TBitmap32& B, bool Up) {
    // The size is repeated in FoldBufferImage and in the centring sums of GridDrawCell; a change
    // has to reach those too.
    B.SetSize(11, 12);
    const std::vector<TFloatPoint> down = {{1.0f, 3.0f}, {10.0f, 3.0f}, {5.5f, 9.0f}};
    const std::vector<TFloatPoint> up = {{1.0f, 9.0f}, {10.0f, 9.0f}, {5.5f, 3.0f}};
    PolygonFS(B, Up ? up : down, clWhite32);
    B.DrawMode = dmBlend;
}

void SpillSetsFormDrawTick(TBitmap32& B) {
    B.SetSize(15, 14);
    B.LineAA(2.5f, 7.5f, 6.0f, 11.0f, Color32(0x00, 0xC0, 0x00), 2.5f);
    B.LineAA(6.0f, 11.0f, 12.5f, 2.5f, Color32(0x00, 0xC0, 0x00), 2.5f);
    B.DrawMode = dmBlend;
}

// The type is the high byte of the channel ID: 0x0305 is a channel of type 3.
uint8_t MainTypeOf(const tChannel& Channel) { return static_cast<uint8_t>(Channel.DataRec.ID >> 8); }

// Light goes on the left and top edges, Dark on the right and bottom. HeadingDrawCell passes the
// darker colour as Light to make a highlighted cell look pressed in.
void Bevel(TCanvas& Canvas, const TRect& R, TColor Light, TColor Dark) {
    Canvas.Pen.Color = Light;
    Canvas.MoveTo(R.Left, R.Bottom - 1);
    Canvas.LineTo(R.Left, R.Top);
    Canvas.LineTo(R.Right, R.Top);
    Canvas.Pen.Color = Dark;
    Canvas.MoveTo(R.Right - 1, R.Top);
    Canvas.LineTo(R.Right - 1, R.Bottom - 1);
    Canvas.LineTo(R.Left - 1, R.Bottom - 1);
}

void CentredText(TCanvas& Canvas, const TRect& R, const std::string& Text, int32_t Shift = 0) {
    if (Text.empty()) return;
    const int32_t w = Canvas.TextWidth(Text);
    // Text as wide as the cell or wider starts at the left edge, so its beginning stays readable.
    // Otherwise it is centred: 20 in a cell of 32 starts at 6.
    const int32_t x = w < R.Width() ? (R.Width() - w) / 2 : 0;
    Canvas.Brush.Style = bsClear;
    Canvas.TextOut(R.Left + x + Shift, R.Top + (R.Height() - Canvas.TextHeight(Text)) / 2 + Shift, Text);
}

} // namespace

TSpillSetsForm* SpillSetsForm() { return SpillSetsFormGlobals().Form; }

void SpillSetsPanelCommand(int32_t Index, int32_t Value, bool ToNetwork) {
    RunPanelCommand(SpillSetsForm(), SpillSetsPanelCommandSection, 0, Index, Value, ToNetwork);
}

void RegisterSpillSetsPanelCommand() {
    EnsureCommandList();
    tCommandList& list = CommandList();
    // Makes a second registration harmless: the command is created only when the list does not
    // have it.
    if (list.Find(SpillSetsPanelCommandSection, 0)) return;
    list.CreateItem(SpillSetsPanelCommandSection, 0, "Set Spill panel", SpillSetsMacroGroup,
                    [](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool ToNetwork) {
                        SpillSetsPanelCommand(Index, Value, ToNetwork);
                    },
                    0, 1);
}
uint32_t& SpillSetsUnfoldedTypes() { return SpillSetsFormGlobals().UnfoldedTypes; }

// Draws a box of 10 by 16, centred in height: in a row of 22 it starts 3 down. A Set out of range,
// such as -1, gives a grey frame and leaves the brush as the caller had it.
void DrawSetSwatch(TCanvas& Canvas, const TRect& Rect, int32_t Set) {
    const int32_t y = Rect.Top + std::max(0, (Rect.Height() - 16) / 2);
    if (Set >= 0 && Set < SpillSetCount) {
        Canvas.Pen.Color = clBlack;
        Canvas.Brush.Color = ChannelSetTable().Sets[size_t(Set)].Colour;
        Canvas.Brush.Style = bsSolid;
    } else {
        Canvas.Pen.Color = 0x808080;
    }
    Canvas.Rectangle(TRect{Rect.Left, y, Rect.Left + 10, y + 16});
}

// ==== Creation ====

TSpillSetsForm::TSpillSetsForm(TComponent* AOwner) : TListForm(AOwner) {
    // -1 stands for a set without a macro.
    SetMacros.fill(-1);
    SetName("SpillSetsForm");
    SetTitle("Set Spill");
    // 2 + 40 + 120 + 16 * 32 = 674, the width for sixteen set columns. Further sets are reached
    // with HorScroller.
    const int32_t gridWidth = 2 + SpillSetsFormNumberWidth + SpillSetsFormNameWidth + ShownSets * SpillSetsFormSetColumnWidth;
    SetClientWidth(2 + gridWidth + ScrollerSize + 4);
    SetClientHeight(SpillSetsFormGridTop + 2 + 22 * 12 + 16 + ScrollerSize + 8);

    HeadingGrid = Make<TListGrid>(this);
    HeadingGrid->SetName("HeadingGrid");
    HeadingGrid->SetParent(this);
    HeadingGrid->SetBorderWidth(1);
    // One caption column comes first, so set s is in column s + 1 here but in column s + 2 of
    // Grid, which has a number and a name column. Code that turns a column into a set must use the
    // offset of its own grid.
    HeadingGrid->SetColCount(SpillSetsInUse + 1);
    HeadingGrid->SetRowCount(HeadingRows);
    HeadingGrid->SetFixedRows(0);
    HeadingGrid->SetFixedCols(1);
    HeadingGrid->SetGridLineWidth(0);
    HeadingGrid->SetDefaultRowHeight(HeadingRowHeight);
    HeadingGrid->SetDefaultColWidth(SpillSetsFormSetColumnWidth);
    HeadingGrid->SetColWidths(0, SpillSetsFormNameWidth);
    HeadingGrid->SetOptions(goEditing);
    HeadingGrid->SetColor(0xBBB0AE);
    // Starts one number column further right than Grid, so the captions stand over the channel
    // names and each set's heading over its own column.
    HeadingGrid->SetBounds(2 + SpillSetsFormNumberWidth, 34, 2 + SpillSetsFormNameWidth + ShownSets * SpillSetsFormSetColumnWidth, 2 + HeadingRows * HeadingRowHeight);
    HeadingGrid->OnDrawCell = [this](TObject* S, int32_t C, int32_t R, const TRect& Rc, TGridDrawState St) {
        HeadingDrawCell(S, C, R, Rc, St);
    };
    // Only the names can be selected.
    HeadingGrid->OnSelectCell = [](TObject*, int32_t, int32_t ARow, bool& Can) { Can = ARow == NameRow; };
    // Takes the keys during a name edit; StartNameEdit makes the in-place editor pass its keys to
    // the grid.
    HeadingGrid->OnKeyDown = [this](TObject* S, uint16_t& Key, TShiftState Shift) { HeadingKeyDown(S, Key, Shift); };

    Grid->SetColCount(SpillSetsInUse + 2);
    Grid->SetFixedCols(2);
    Grid->SetDefaultColWidth(SpillSetsFormSetColumnWidth);
    Grid->SetColWidths(0, SpillSetsFormNumberWidth);
    Grid->SetColWidths(1, SpillSetsFormNameWidth);
    Grid->SetDefaultRowHeight(22);
    Grid->SetOptions(goFixedVertLine | goFixedHorzLine);
    Grid->SetBounds(2, SpillSetsFormGridTop, gridWidth, 2 + 16 + 22 * 12);
    Scroller->SetBounds(Grid->Left() + Grid->Width(), Grid->Top(), ScrollerSize, Grid->Height());

    HorScroller = Make<tHScroller32>(this);
    HorScroller->SetName("HorScroller");
    HorScroller->SetParent(this);
    HorScroller->AutoSize = false;
    HorScroller->SetBounds(Grid->Left() + 1 + SpillSetsFormNumberWidth + SpillSetsFormNameWidth, Grid->Top() + Grid->Height() + 2,
                           ShownSets * SpillSetsFormSetColumnWidth, ScrollerSize);
    HorScroller->SetCurveMin(0);
    HorScroller->SetCurveMax(float(SpillSetsInUse - 1));
    HorScroller->SetPageSize(ShownSets);
    // The value is the 0-based first set shown; HorScrollerChange adds each grid's fixed columns.
    HorScroller->SetValue(0);
    HorScroller->OnChange = [this](TObject* S) { HorScrollerChange(S); };

    ScrollBothButton = Make<tPXButton32>(this);
    ScrollBothButton->SetName("ScrollBothButton");
    ScrollBothButton->SetParent(this);
    ScrollBothButton->SetBounds(Scroller->Left(), HorScroller->Top(), ScrollerSize, ScrollerSize);
    ScrollBothButton->OnChange = [this](TObject* S) { ScrollBothButtonChange(S); };

    CGButtonListFrame = Make<TButtonListFrame>(this);
    CGButtonListFrame->SetName("CGButtonListFrame");
    CGButtonListFrame->SetParent(this);
    CGButtonListFrame->Hide();
    // The vertical scroller also closes the control group list.
    Scroller->OnChange = [this](TObject* S) {
        CloseCGList();
        ScrollerChange(S);
    };

    DrawFold(FoldUpImage, true);
    DrawFold(FoldDownImage, false);
    FoldBufferImage.SetSize(11, 12);
    SpillSetsFormDrawTick(TickImage);
    SetMessageHandler(umWSController, [this](TMessage& M) { umWSControllerMessage(M); });
    // Only the open form follows the sets.
    FSetsChanged = SubscribeSession(ChannelSetsChanged, [this] {
        if (SpillSetsForm() == this) GetValues();
    });
    FSpillChanged = SubscribeSession(SetSpillChanged, [this](int32_t Set) {
        if (SpillSetsForm() == this) DisplaySpilledSet(Set);
    });
    // Has to come before the subscription below, whose handler asks MacroPanel whether it is
    // visible.
    BuildMacrosPanel();
    FMacrosChanged = SubscribeSession(MacroListChanged, [this](const tMacroListChange&) {
        if (SpillSetsForm() != this) return;
        RefreshSetMacros();
        if (MacroPanel->Visible()) SetMacroSmartKeys();
    });
}

TSpillSetsForm::~TSpillSetsForm() {
    // Clears the global only if it still names this form, so a panel opened since then keeps its
    // registration.
    if (SpillSetsFormGlobals().Form == this) SpillSetsFormGlobals().Form = nullptr;
}

void TSpillSetsForm::FormCreate(TObject* Sender) {
    SetLeft(0);
    SetTop(120);
    // Rows owns the list and List merely points to it for the base class. Until this line Rows is
    // null, which is why the row methods test it.
    Rows = std::make_unique<tPXList<tSpillSetsRow>>(256, "SpillSetsList");
    List = Rows.get();
    DontRescale = true;
    DarkenColours = true;
    // The index is the channel type itself, 1 to 24, so GridDrawCell checks the type before it
    // looks a colour up.
    for (uint8_t t = 1; t <= 24; ++t) GroupColours[t] = ScaleColour(ChannelTypeConsts(t).Colour, 0.3f);
    TListForm::FormCreate(Sender);
    // From here on the session listeners set up in the constructor act on this form; before that
    // they return at once.
    SpillSetsFormGlobals().Form = this;

    Grid->OnDrawCell = [this](TObject* S, int32_t C, int32_t R, const TRect& Rc, TGridDrawState St) {
        GridDrawCell(S, C, R, Rc, St);
    };
    HeadingGrid->SetColor(ScaleColour(HeadingGrid->Color(), 0.3f));
    HeadingGrid->Font().SetColor(clWhite);
    for (int32_t r = 0; r < HeadingRows; ++r) HeadingGrid->SetCells(0, r, HeadingCaptions[r]);
    Grid->SetCells(1, 0, "Clear:");
    // Captions count from 1: set 0 is "clear 1" in column 2. Touching one arrives in SelectHeader.
    for (int32_t s = 0; s < SpillSetsInUse; ++s) Grid->SetCells(s + 2, 0, "clear " + std::to_string(s + 1));
    CurrentSetFromCG = -1;
    CurrentMacroSet = -1;
    // A set may have been spilled before the panel opened, so the mark starts from the surfaces'
    // state and not from -1.
    CurrentSpillSet = SurfaceCalls().SetSpilled();
    GetValues();
}

void TSpillSetsForm::FormClose(TObject* Sender, TCloseAction& Action) {
    CloseClearConfirm();
    CloseCGList();
    CloseMacroPanel();
    // A name still being typed is thrown away on closing, not committed.
    if (EditingSet >= 0) DropNameEdit();
    TListForm::FormClose(Sender, Action);
    // Set after the base call so that this choice stands. Action here is the parameter, which
    // hides the form's own Action used by the name edit.
    Action = caFree;
    if (SpillSetsFormGlobals().Form == this) SpillSetsFormGlobals().Form = nullptr;
}

// ==== Rows ====

uint8_t TSpillSetsForm::RowHeaderType(int32_t ARow) const {
    // Grid row 0 holds the clear captions, so grid row n is item n - 1. The result 0 means a
    // channel row, a blank row or a row out of range.
    const tSpillSetsRow* r = Rows && ARow >= 1 && ARow <= Rows->Count() ? Rows->Items(ARow - 1) : nullptr;
    return r ? r->HeaderType : 0;
}

tChannel* TSpillSetsForm::RowChannel(int32_t ARow) const {
    const tSpillSetsRow* r = Rows && ARow >= 1 && ARow <= Rows->Count() ? Rows->Items(ARow - 1) : nullptr;
    return r ? r->Channel : nullptr;
}

// Rebuilds the whole table from the console. Listeners and edits call it freely, as it starts from
// empty and keeps nothing of the old rows; the folding lives in the globals.
void TSpillSetsForm::GetValues() {
    if (!Rows) return;
    Rows->Clear();
    SetCounts.fill(0);
    UsedSets.fill(0);
    tConsole* console = Console();
    for (uint8_t t : SpillSetTypes) {
        tGroup* group = console ? console->FindGroup(t) : nullptr;
        // A type without channels gets no header row either.
        if (!group || group->Count() == 0) continue;
        // A row is either a header, with a type and a null channel, or a channel row with type 0.
        // The other methods tell them apart by this.
        Rows->Add(std::make_unique<tSpillSetsRow>(tSpillSetsRow{t, nullptr}));
        // Folding decides only whether the channel rows are added. Counts and masks below take in
        // folded types as well, so the heading totals do not change with the view.
        const bool unfolded = (SpillSetsUnfoldedTypes() >> t) & 1u;
        for (int32_t i = 0; i < group->Count(); ++i) {
            tChannel* c = group->Items(i);
            if (!c) continue;
            const uint32_t sets = c->DataRec.ChannelSets;
            // Collects the sets used anywhere in the type for its header row: channels with masks
            // 1 and 4 give 5, so the header shows sets 0 and 2.
            UsedSets[t] |= sets;
            for (int32_t s = 0; s < SpillSetCount; ++s)
                if (sets & (1u << s)) ++SetCounts[size_t(s)];
            if (unfolded) Rows->Add(std::make_unique<tSpillSetsRow>(tSpillSetsRow{0, c}));
        }
    }
    FillSetMacros();
    FillGrid();
    Grid->Invalidate();
    HeadingGrid->Invalidate();
}

void TSpillSetsForm::FillSetMacros() {
    SetMacros.fill(-1);
    const std::vector<int32_t> macros =
        MacroCalls().MacrosOfCommand(SpillSetsMacroGroup, ChannelSetCommandSection, SpillSetSubID, SpillSetsInUse);
    // Bounded by both sizes: a shorter answer leaves the remaining sets at -1, and a longer one is
    // cut off.
    for (size_t s = 0; s < macros.size() && s < SetMacros.size(); ++s) SetMacros[s] = macros[s];
}

void TSpillSetsForm::RefreshSetMacros() {
    FillSetMacros();
    FillHeading();
    HeadingGrid->Invalidate();
}

void TSpillSetsForm::FillHeading() {
    for (int32_t s = 0; s < SpillSetsInUse; ++s) {
        HeadingGrid->SetCells(s + 1, NameRow, ChannelSetTable().Sets[size_t(s)].Name.str());
        const int32_t n = SetCounts[size_t(s)];
        // gcc 12 at -O3 loses the length of the short texts std::string's inlined copy joins and warns of a copy
        // beyond any object; the texts are a few characters.
#include "platform/GccFalseCopyWarningsBegin.h"
        // A set without channels shows an empty cell rather than "[0]".
        HeadingGrid->SetCells(s + 1, SpillRow, n > 0 ? "[" + std::to_string(n) + "]" : "");
#include "platform/GccFalseWarningsEnd.h"
        // The key without its " on" or " off": the macro toggles the spill.
        std::string key = SetMacros[size_t(s)] >= 0 ? MacroCalls().MacroAssignedString(SetMacros[size_t(s)]) : "";
        for (const char* word : {" off", " on"})
            if (key.ends_with(word)) {
                key.resize(key.size() - std::strlen(word));
                break;
            }
        HeadingGrid->SetCells(s + 1, MacroRow, key);
    }
}

void TSpillSetsForm::FillGrid() {
    if (!Rows) return;
    FillHeading();
    const int32_t n = Rows->Count();
    const int32_t fixed = Grid->FixedRows();
    // Never fewer rows than a page: with 1 fixed row, 5 list rows and a page of 12 the grid gets
    // 13 rows, and rows 6 to 12 are blanked below.
    Grid->SetRowCount(std::max(fixed + n, fixed + PageRows()));
    for (int32_t r = 1; r <= n; ++r) FillRow(r);
    for (int32_t r = fixed + n; r < Grid->RowCount(); ++r) Grid->ClearRow(r);
    UpdateScroller();
}

void TSpillSetsForm::FillRow(int32_t ARow) {
    if (!Rows || ARow < 1 || ARow > Rows->Count()) return;
    // The set cells hold no text; GridDrawCell paints their swatches from the masks.
    for (int32_t col = 2; col < Grid->ColCount(); ++col) Grid->SetCells(col, ARow, "");
    if (tChannel* c = RowChannel(ARow)) {
        Grid->SetCells(0, ARow, GetFormattedNumber(*c));
        Grid->SetCells(1, ARow, c->DataRec.Title.str());
        return;
    }
    tConsole* console = Console();
    const tGroup* group = console ? console->FindGroup(RowHeaderType(ARow)) : nullptr;
    Grid->SetCells(0, ARow, "");
    Grid->SetCells(1, ARow, group ? group->Name.str() : std::string());
}

bool TSpillSetsForm::CellHighlighted(int32_t, int32_t) { return false; }

// ==== Touches ====

void TSpillSetsForm::TouchForm(uint8_t State, int32_t X, int32_t Y) {
    // The order of the tests decides who gets a touch: an open macro panel first, then the heading
    // unless the control group list lies over it, then the list form with the rest.
    const TRect h = HeadingGrid->BoundsRect();
    const TRect l = CGButtonListFrame->BoundsRect();
    const bool onList = CGButtonListFrame->Visible() && X >= l.Left && X < l.Right && Y >= l.Top && Y < l.Bottom;
    // The open macro panel's keys take the touches over it.
    const TRect p = MacroPanel->BoundsRect();
    if (MacroPanel->Visible() && X >= p.Left && X < p.Right && Y >= p.Top && Y < p.Bottom) {
        TTouchForm::TouchForm(State, X, Y);
        return;
    }
    if (State == tsTouch && !onList && X >= h.Left && X < h.Right && Y >= h.Top && Y < h.Bottom) {
        TTouchForm::TouchForm(State, X, Y);
        int32_t col, row;
        const int32_t b = HeadingGrid->BorderWidth();
        // MouseToCell wants coordinates inside the grid's border, so both the grid's position and
        // the border width are taken off.
        if (HeadingGrid->MouseToCell(X - h.Left - b, Y - h.Top - b, col, row)) HeadingTouched(col, row);
        return;
    }
    TListForm::TouchForm(State, X, Y);
}

// The master section's maker-logo key, which would turn the steps sideways, is on no surface
// layout: the keys step the rows.
void TSpillSetsForm::umWSControllerMessage(TMessage& Message) {
    const int32_t step = SurfaceKeyScrollStep(Message);
    if (step == 0) return;
    CloseCGList();
    StepListScroller(*this, step);
}

void TSpillSetsForm::HeadingTouched(int32_t ACol, int32_t ARow) {
    // The "Set Name:" caption opens the channel sets editor.
    if (ACol == 0 && ARow == NameRow) OpenChannelSetsForm();
    // Stops the caption column, and any column past the sets in use, from being read as a set.
    if (ACol < 1 || ACol > SpillSetsInUse) return;
    const int32_t set = ACol - 1;
    if (ARow == NameRow) StartNameEdit(ACol);
    else if (ARow == SpillRow) SpillCellTouched(set);
    else if (ARow == FromCGRow) CGCellTouched(set);
    else if (ARow == MacroRow) MacroCellTouched(set);
}

void TSpillSetsForm::StartNameEdit(int32_t ACol) {
    // Another name cell commits the edit under way and moves the keypad.
    if (EditingSet >= 0 && EditingSet != ACol - 1) CommitNameEdit();
    // If the cell does not take the focus, no edit has begun and the state is left alone.
    if (!HeadingGrid->FocusCell(ACol, NameRow)) return;
    EditingSet = ACol - 1;
    Action = RenameSetAction;
    HeadingGrid->SetEditorMode(true);
    TEdit* editor = HeadingGrid->InplaceEditor();
    if (!editor) return;
    editor->Font().SetColor(clBlack);
    // Sends the editor's keys through the grid, so that Return, Escape and Up end or move the
    // edit.
    editor->OnKeyDown = [this](TObject*, uint16_t& Key, TShiftState Shift) { HeadingGrid->EditorKeyDown(Key, Shift); };
    ShowCellKeypad(*HeadingGrid, ACol, NameRow, 0);
}

void TSpillSetsForm::HeadingKeyDown(TObject*, uint16_t& Key, TShiftState) {
    if (EditingSet < 0) return;
    if (Key == VK_RETURN) {
        CommitNameEdit();
        // Zeroing the key marks it as used, so it has no further effect.
        Key = 0;
    } else if (Key == VK_ESCAPE) {
        DropNameEdit();
        Key = 0;
    } else if (Key == VK_UP) {
        // The column of the set before has the same number as EditingSet: while set 4 is edited in
        // column 5, Up goes to column 4, which is set 3. At set 0 the maximum yields its own
        // column 1, and nothing happens.
        const int32_t col = std::max(1, EditingSet);
        Key = 0;
        if (col != EditingSet + 1) StartNameEdit(col);
    }
}

void TSpillSetsForm::CommitNameEdit() {
    if (EditingSet < 0) return;
    const int32_t set = EditingSet;
    TEdit* editor = HeadingGrid->InplaceEditor();
    // The text has to be read before the editor is switched off.
    const std::string text = editor ? editor->Text() : HeadingGrid->Cells(set + 1, NameRow);
    if (editor) TouchCalls().HideTextKeypad(dynamic_cast<tPXEdit32*>(editor));
    HeadingGrid->SetEditorMode(false);
    // Cleared before the command goes out, so a GetValues started by its listeners meets a form
    // that is no longer editing, and a nested commit returns at once.
    EditingSet = -1;
    Action = 0;
    // An unchanged name sends no command. The set goes out 0-based here, unlike in the spill
    // command, which counts from 1.
    if (text != ChannelSetTable().Sets[size_t(set)].Name.str()) {
        EnsureCommandList();
        CommandList().ExecuteText(ChannelSetCommandSection, RenameSetSubID, set, text, true);
    }
    // Writes the name from the set table back into the cell, so the heading shows what was really
    // stored.
    FillHeading();
}

// Ends the edit without a command; FillHeading puts the stored name back over the typed text.
void TSpillSetsForm::DropNameEdit() {
    if (TEdit* editor = HeadingGrid->InplaceEditor()) TouchCalls().HideTextKeypad(dynamic_cast<tPXEdit32*>(editor));
    HeadingGrid->SetEditorMode(false);
    EditingSet = -1;
    Action = 0;
    FillHeading();
}

void TSpillSetsForm::SpillCellTouched(int32_t Set) {
    CloseClearConfirm();
    // Must be worked out before DisplaySpilledSet, which overwrites CurrentSpillSet: afterwards
    // the comparison would always match and a set could never be spilled.
    const int32_t value = Set == CurrentSpillSet ? 0 : 1;
    DisplaySpilledSet(Set);
    EnsureCommandList();
    // The command counts sets from 1, hence Set + 1. When the spill changes, the SetSpillChanged
    // listener moves the mark to the set it reports.
    CommandList().Execute(ChannelSetCommandSection, SpillSetSubID, Set + 1, value, true);
}

void TSpillSetsForm::DisplaySpilledSet(int32_t Set) {
    CurrentSpillSet = Set;
    HeadingGrid->Repaint();
}

void TSpillSetsForm::CGCellTouched(int32_t Set) {
    CloseMacroPanel();
    // A second touch on the same cell closes the list. A touch on another set's cell refills it
    // and moves it there.
    if (Set == CurrentSetFromCG) {
        CloseCGList();
        return;
    }
    TButtonListFrame& list = *CGButtonListFrame;
    list.ClearList();
    tConsole* console = Console();
    if (const tGroup* groups = console ? console->FindGroup(ctControlGroups) : nullptr)
        for (const tChannel* c : *groups) {
            const std::string title = c->DataRec.Title.str();
            // A control group without a title is listed by its number, so no button is blank.
            list.AddToList(title.empty() ? GetFormattedNumber(*c) : title, c->DataRec.ID);
        }
    list.SetList(-1, [this](TObject* S) { CGButtonListChange(S); });
    TRect r = HeadingGrid->CellRect(Set + 1, FromCGRow);
    // CellRect counts from inside the grid's border; this turns it into form coordinates, in which
    // the list is placed.
    OffsetRect(r, HeadingGrid->Left() + HeadingGrid->BorderWidth(), HeadingGrid->Top() + HeadingGrid->BorderWidth());
    list.SetBounds((r.Left + r.Right - list.Width()) / 2, r.Bottom + 2, list.Width(), list.Height());
    list.Show();
    list.BringToFront();
    CurrentSetFromCG = Set;
    HeadingGrid->Invalidate();
}

void TSpillSetsForm::CGButtonListChange(TObject*) {
    // Both values are read before CloseCGList, which sets CurrentSetFromCG back to -1.
    const int32_t set = CurrentSetFromCG;
    const int32_t index = CGButtonListFrame->SelectIndex;
    CloseCGList();
    if (set < 0 || index < 0) return;
    AddControlGroupToSet(set, index);
    GetValues();
}

void TSpillSetsForm::CloseCGList() {
    // With no list open this does nothing, so scrolling and the other touches can call it without
    // asking first.
    if (!CGButtonListFrame || CurrentSetFromCG < 0) return;
    CGButtonListFrame->Hide();
    CurrentSetFromCG = -1;
    HeadingGrid->Invalidate();
}

// ==== The macro panel ====

namespace {

constexpr int32_t SmartKeyWidth = 35, SmartKeyStep = 37, MacroPanelHeight = 88, BankButtonWidth = 40;
constexpr int32_t DefaultSmartKeys = 10, DefaultSmartKeyBanks = 8;
// The set's macro spills it as a toggle: 1910/220 with its 1-based set and value -1.
constexpr uint16_t SpillMacroRecordSize = 20;

tMasterSection* MasterSectionOfSurface() {
    tSurface* s = GlobalSurface();
    return s ? s->MasterSection() : nullptr;
}

} // namespace

void TSpillSetsForm::BuildMacrosPanel() {
    const tMasterSection* master = MasterSectionOfSurface();
    // Takes the number of keys per bank from the surface, or ten without a master section or
    // count. The macro index arithmetic further down relies on this number, so it stays fixed for
    // the life of the form.
    SmartButtonCount = master && master->GetMacroSwitchCount() > 0 ? master->GetMacroSwitchCount() : DefaultSmartKeys;
    const int32_t banks = master && master->GetMacroBankCount() > 0 ? master->GetMacroBankCount() : DefaultSmartKeyBanks;
    MacroPanel = Make<TPanel>(this);
    MacroPanel->SetName("MacroPanel");
    MacroPanel->SetParent(this);
    MacroPanel->SetColor(0x303030);
    MacroPanel->SetBounds(0, 0, 4 + SmartButtonCount * SmartKeyStep + 4, MacroPanelHeight);
    MacroPanel->Hide();
    // Buttons are made for eight banks in every case and merely hidden where there are fewer, so
    // SetMacroSmartKeys can walk them without null tests.
    for (int32_t b = 0; b < DefaultSmartKeyBanks; ++b) {
        auto* button = Make<tPXButton32>(this);
        button->SetName("MacroBankButton" + std::to_string(b + 1));
        button->SetParent(MacroPanel);
        button->SetCaption(std::to_string(b + 1));
        button->Tag = b;
        button->SetBounds(4 + b * (BankButtonWidth + 2), 4, BankButtonWidth, 30);
        // Fewer than 5 banks hide bank 5; fewer than 8 hide banks 6-8.
        button->SetVisible(!((banks < 5 && b == 4) || (banks < 8 && b >= 5)));
        button->OnChange = [this](TObject* S) { MacroBankButtonChange(S); };
        MacroBankButtons[size_t(b)] = button;
    }
    for (int32_t k = 0; k < SmartButtonCount; ++k) {
        auto* frame = Make<TPanel>(this);
        frame->SetName("SmartKeyFrame" + std::to_string(k + 1));
        frame->SetParent(MacroPanel);
        frame->SetColor(clWhite);
        // One pixel larger than the key on every side and made before it, so that, when shown, it
        // appears as a white outline around the set's own key.
        frame->SetBounds(3 + k * SmartKeyStep, 39, SmartKeyWidth + 2, 46);
        frame->Hide();
        SmartKeyFrames.push_back(frame);
        auto* key = Make<tPXButton32>(this);
        key->SetName("SmartKey" + std::to_string(k + 1));
        key->SetParent(MacroPanel);
        // A latching key keeps its value, so SmartKeyChange can read whether it was switched on or
        // off.
        key->SetLatching(true);
        key->Tag = k;
        key->SetBounds(4 + k * SmartKeyStep, 40, SmartKeyWidth, 44);
        key->OnChange = [this](TObject* S) { SmartKeyChange(S); };
        SmartKeys.push_back(key);
    }
}

void TSpillSetsForm::MacroCellTouched(int32_t Set) {
    CloseCGList();
    if (Set == CurrentMacroSet) {
        CloseMacroPanel();
        return;
    }
    // Set before SetMacrosPanel, because SetMacroSmartKeys finds the set's own macro through it.
    CurrentMacroSet = Set;
    SetMacrosPanel(Set);
    TRect r = HeadingGrid->CellRect(Set + 1, MacroRow);
    OffsetRect(r, HeadingGrid->Left() + HeadingGrid->BorderWidth(), HeadingGrid->Top() + HeadingGrid->BorderWidth());
    const int32_t w = MacroPanel->Width();
    // Centres the panel under the cell but keeps it inside the form: a panel of 378 in a client
    // width of 702 may start at 321 at most. The inner maximum keeps the range valid for a panel
    // wider than the form.
    const int32_t left = std::clamp((r.Left + r.Right - w) / 2, 0, std::max(0, ClientWidth() - w - 3));
    MacroPanel->SetBounds(left, r.Bottom + 2, w, MacroPanel->Height());
    MacroPanel->Show();
    MacroPanel->BringToFront();
    HeadingGrid->Invalidate();
}

void TSpillSetsForm::CloseMacroPanel() {
    if (!MacroPanel || CurrentMacroSet < 0) return;
    MacroPanel->Hide();
    CurrentMacroSet = -1;
    HeadingGrid->Invalidate();
}

void TSpillSetsForm::SetMacrosPanel(int32_t Set) {
    tMacrosList& list = MacrosList();
    // Turns to the bank that holds the set's macro: with ten keys, index 23 is bank 2, key 3. A
    // set without a macro on a smart key leaves the bank as it is. The bank belongs to the shared
    // macro list, not to this panel.
    const tMacroRec* m = Set >= 0 && Set < int32_t(SetMacros.size()) ? list.Macro(SetMacros[size_t(Set)]) : nullptr;
    if (m && (m->AssignedType == matSmartKeyOn || m->AssignedType == matSmartKeyOff))
        list.SmartKeyBank = m->AssignedIndex / SmartButtonCount;
    SetMacroSmartKeys();
}

void TSpillSetsForm::SetMacroSmartKeys() {
    tMacrosList& list = MacrosList();
    // One bit per bank: a value of 4 reserves bank 2. Banks outside 0 to 15 count as not reserved.
    auto reserved = [&list](int32_t Bank) { return Bank >= 0 && Bank < 16 && (list.ReservedForTransport >> Bank) & 1; };
    // A bank kept for the transport keys is passed over: one down, or one up from bank 0.
    if (reserved(list.SmartKeyBank)) list.SmartKeyBank += list.SmartKeyBank == 0 ? 1 : -1;
    const int32_t bank = list.SmartKeyBank;
    for (int32_t b = 0; b < int32_t(MacroBankButtons.size()); ++b) {
        MacroBankButtons[size_t(b)]->SetEnabled(!reserved(b));
        MacroBankButtons[size_t(b)]->SetValue(b == bank ? 1 : 0);
    }
    // Null when no set is chosen or the list has no macro for it; then no key is framed.
    const tMacroRec* own =
        CurrentMacroSet >= 0 && CurrentMacroSet < int32_t(SetMacros.size()) ? list.Macro(SetMacros[size_t(CurrentMacroSet)]) : nullptr;
    const bool ownOnKey = own && (own->AssignedType == matSmartKeyOn || own->AssignedType == matSmartKeyOff) &&
                          own->AssignedIndex / SmartButtonCount == bank;
    for (int32_t k = 0; k < SmartButtonCount; ++k) {
        const int32_t index = bank * SmartButtonCount + k;
        const bool mine = ownOnKey && own->AssignedIndex % SmartButtonCount == k;
        SmartKeyFrames[size_t(k)]->SetVisible(mine);
        tPXButton32& key = *SmartKeys[size_t(k)];
        key.SetValue(mine ? 1 : 0);
        // The limit of 256 comes before the cast to one byte, which would otherwise turn index 256
        // into 0 and show another key's macro. A macro on the key's "on" side is preferred to one
        // on its "off" side.
        const tMacroRec* on = index < 256 ? list.FindAssignedMacro(matSmartKeyOn, uint8_t(index)) : nullptr;
        if (!on && index < 256) on = list.FindAssignedMacro(matSmartKeyOff, uint8_t(index));
        key.SetColor(on ? on->Colour : clBlack);
        DrawMacroLabelText(key, on ? on->Name.str() : "");
    }
}

void TSpillSetsForm::MacroBankButtonChange(TObject* Sender) {
    const auto* button = dynamic_cast<const tPXButton32*>(Sender);
    if (!button) return;
    MacrosList().SmartKeyBank = button->Tag;
    // The macro numbers are read again before the keys are redrawn for the new bank.
    FillSetMacros();
    SetMacroSmartKeys();
}

void TSpillSetsForm::SmartKeyChange(TObject* Sender) {
    const auto* key = dynamic_cast<const tPXButton32*>(Sender);
    const int32_t set = CurrentMacroSet;
    if (!key || set < 0 || set >= SpillSetsInUse) return;
    int32_t value = 0;
    if (key->Value() != 0) {
        // A set without a macro gets one now, and CreateSetMacro enters its number in SetMacros
        // for the command below.
        if (SetMacros[size_t(set)] < 0) CreateSetMacro(set);
        // The key's place is counted across banks: bank 2 with ten keys and Tag 3 adds 23 to the
        // trigger base. A key switched off sends 0 instead.
        value = MacroTriggerValue(matSmartKeyOn, 0) + MacrosList().SmartKeyBank * SmartButtonCount + key->Tag;
    }
    if (SetMacros[size_t(set)] >= 0)
        CommandList().Execute(MacroCommandSection, mcAssignMacro, SetMacros[size_t(set)], value, true);
    // Keys are redrawn from the macro list and not from the touch, so a latched key without an
    // assignment goes off again.
    FillSetMacros();
    SetMacroSmartKeys();
}

void TSpillSetsForm::CreateSetMacro(int32_t Set) {
    // Read before mcNewMacro, since the old count is the index at which the new macro is expected.
    // The commands below all address it by that number.
    const int32_t n = MacrosList().Count();
    CommandList().Execute(MacroCommandSection, mcNewMacro, n, 0, true);
    const std::string name = "Spill," + ChannelSetTable().Sets[size_t(Set)].Name.str();
    // Cut to 21 characters: "Spill," takes six and leaves fifteen for the set's name.
    CommandList().ExecuteText(MacroCommandSection, mcRenameMacro, n, name.substr(0, 21), true);
    CommandList().Execute(MacroCommandSection, mcMacroColour, n, int32_t(LCDPalette[6]), true);
    tMacroCommandRec spill(SpillMacroRecordSize);
    spill.SetCommandGroup(SpillSetsMacroGroup);
    tControlID id;
    id.SetIDhi(ChannelSetCommandSection);
    id.SetIDlo(SpillSetSubID);
    spill.SetControlID(id);
    spill.SetIndex(Set + 1);
    spill.SetDataType(0);
    spill.SetIntValue(-1);
    // The macro number goes in the high word with 0 in the low one: macro 5 gives 0x50000.
    MacroCommandListCommand(mcInsertCommand, n << 16, &spill, true);
    // Without this SmartKeyChange would still see -1 for the set and send no assignment.
    FillSetMacros();
}

void TSpillSetsForm::SelectHeader(int32_t ACol) {
    // Columns 0 and 1 are the number and the name; column 2 is set 0.
    if (ACol >= 2 && ACol < SpillSetsInUse + 2) AskClearSet(ACol - 2);
}

void TSpillSetsForm::AskClearSet(int32_t Set) {
    // Keeps to one question at a time, so ClearSetConfirmForm names the one on screen.
    CloseClearConfirm();
    TRect r = HeadingGrid->CellRect(Set + 1, NameRow);
    OffsetRect(r, HeadingGrid->Left(), HeadingGrid->Top());
    std::weak_ptr<bool> alive = AliveToken();
    ClearSetConfirmForm = ShowConfirmForm(this, r, "Clear set " + std::to_string(Set + 1) + "?", nullptr,
                                          [this, alive, Set](tConfirmForm*, bool Confirmed) {
                                              // The answer may come after this form is gone, so
                                              // the token is tested before any member is touched.
                                              if (!alive.lock()) return;
                                              ClearSetConfirmForm = nullptr;
                                              if (Confirmed) ClearSet(Set);
                                          });
}

void TSpillSetsForm::CloseClearConfirm() {
    if (!ClearSetConfirmForm) return;
    // The member is emptied and the event removed before Close, so closing the question is not
    // taken as an answer and does not come back here.
    tConfirmForm* f = std::exchange(ClearSetConfirmForm, nullptr);
    f->ConfirmEvent = nullptr;
    f->Close();
}

void TSpillSetsForm::ClearSet(int32_t Set) {
    if (Set < 0 || Set >= SpillSetCount) return;
    // A set being spilled is released first, while its channels still belong to it.
    if (SurfaceCalls().SetSpilled() == Set) SpillSetCommand(-1, 0, true);
    if (tConsole* console = Console())
        for (uint8_t t : SpillSetTypes) {
            tGroup* group = console->FindGroup(t);
            if (!group) continue;
            for (int32_t i = 0; i < group->Count(); ++i) {
                tChannel* c = group->Items(i);
                // Channels outside the set are passed over, so their controllers are sent nothing.
                if (!c || !(c->DataRec.ChannelSets & (1u << Set))) continue;
                c->DataRec.ChannelSets &= ~(1u << Set);
                SendChannelSetsToControllers(*c);
            }
        }
    GetValues();
}

void TSpillSetsForm::SelectRow(int32_t ACol, int32_t ARow) {
    if (!Rows || ARow < 1 || ARow > Rows->Count()) return;
    if (const uint8_t t = RowHeaderType(ARow)) {
        if (EditingSet >= 0) DropNameEdit();
        // Flips the type's bit, so the same touch folds and unfolds: type 3 toggles 0x8. GetValues
        // then adds or leaves out the channel rows.
        SpillSetsUnfoldedTypes() ^= 1u << t;
        GetValues();
        return;
    }
    tChannel* c = RowChannel(ARow);
    const int32_t set = ACol - 2;
    if (!c || set < 0 || set >= SpillSetsInUse) return;
    // Toggles membership: set 2 is bit 4, so a mask of 1 becomes 5 and on the next touch 1 again.
    // The record is changed before the controllers are told, as they are sent the channel itself.
    c->DataRec.ChannelSets ^= 1u << set;
    SendChannelSetsToControllers(*c);
    // The fader module recounts the sets from its controllers; without them the form does.
    if (!HasChannelSetControllers(*c)) GetValues();
    Grid->Invalidate();
}

// ==== Scrolling ====

void TSpillSetsForm::HorScrollerChange(TObject*) {
    const int32_t first = HorScroller->Value();
    // The offsets of 2 and 1 are the fixed columns of the two grids, which keeps the same set at
    // the left of both.
    Grid->SetLeftCol(2 + first);
    HeadingGrid->SetLeftCol(1 + first);
    // The question and the pop-ups were placed by a heading cell that has now moved, so they are
    // closed.
    CloseClearConfirm();
    CloseCGList();
    CloseMacroPanel();
}

void TSpillSetsForm::ScrollBothButtonChange(TObject*) {
    // Both scrollers go to the end unless both are there already, in which case both return to the
    // start. If just one is at its end, the other catches up.
    const bool atEnds = HorScroller->Value() == HorScroller->MaxValue() && Scroller->Value() == Scroller->MaxValue();
    HorScroller->SetValue(atEnds ? HorScroller->MinValue() : HorScroller->MaxValue());
    Scroller->SetValue(atEnds ? Scroller->MinValue() : Scroller->MaxValue());
    // The handlers are called here directly, so both grids follow whether or not setting a value
    // raises OnChange.
    HorScrollerChange(HorScroller);
    ScrollerChange(Scroller);
}

// ==== Drawing ====

void TSpillSetsForm::GridDrawCell(TObject*, int32_t ACol, int32_t ARow, const TRect& Rect, TGridDrawState) {
    TCanvas& canvas = Grid->Canvas();
    tChannel* channel = RowChannel(ARow);
    const uint8_t header = RowHeaderType(ARow);
    TColor colour = HeadColour;
    // A header row uses its type's colour at three quarters, which sets it off from the channel
    // rows beneath it.
    if (header) colour = ScaleColour(GroupColours[header], 0.75f);
    else if (channel && MainTypeOf(*channel) <= 24) colour = GroupColours[MainTypeOf(*channel)];
    else if (ARow > 0) colour = CellColour;
    canvas.Brush.Color = colour;
    canvas.Brush.Style = bsSolid;
    canvas.FillRect(Rect);
    Bevel(canvas, Rect, ScaleColour(colour, 1.4f), ScaleColour(colour, 0.4f));
    canvas.Font = Grid->Font();
    CentredText(canvas, Rect, Grid->Cells(ACol, ARow));

    if (header && ACol == 0) {
        // The buffer is filled with the cell's colour first, because the triangle is blended onto
        // it and the buffer is drawn over the cell as a whole.
        FoldBufferImage.Clear(Color32(static_cast<uint32_t>(colour)));
        ((SpillSetsUnfoldedTypes() >> header) & 1u ? FoldUpImage : FoldDownImage).DrawTo(FoldBufferImage, 0, 0);
        canvas.Draw(Rect.Left + (Rect.Width() - 11) / 2, Rect.Top + (Rect.Height() - 12) / 2, FoldBufferImage);
    }
    if (channel && ACol == 0 && channel->DataRec.GangMember != 0) {
        canvas.Pen.Color = GangColours[size_t((channel->DataRec.GangMember - 1) % 15)];
        for (int32_t x : {Rect.Right - 4, Rect.Right - 3}) {
            canvas.MoveTo(x, Rect.Top + 2);
            canvas.LineTo(x, Rect.Bottom - 2);
        }
    }
    const int32_t set = ACol - 2;
    // The clear row, the number and name columns and the blank rows end here. Past this point a
    // row has either a header type or a channel, so the mask can be read without a null test.
    if (ARow < 1 || set < 0 || (!header && !channel)) return;
    TRect swatch = Rect;
    swatch.Left += (Rect.Width() - 11) / 2;
    const uint32_t sets = header ? UsedSets[header] : channel->DataRec.ChannelSets;
    // A channel row shows an empty frame for a set it is not in, as a place to touch; a header row
    // shows nothing there.
    if (sets & (1u << set)) DrawSetSwatch(canvas, swatch, set);
    else if (channel) DrawSetSwatch(canvas, swatch, -1);
}

void TSpillSetsForm::HeadingDrawCell(TObject*, int32_t ACol, int32_t ARow, const TRect& Rect, TGridDrawState) {
    TCanvas& canvas = HeadingGrid->Canvas();
    const int32_t set = ACol - 1;
    TColor colour = HeadingGrid->Color();
    // Sets with channels get a lighter spill cell, set or not set as the one being spilled.
    if (ARow == SpillRow && set >= 0 && SetCounts[size_t(set)] > 0) colour += SpilledCountTint;
    const bool highlighted = set >= 0 && ((ARow == NameRow && set == EditingSet) ||
                                          (ARow == SpillRow && set == CurrentSpillSet) ||
                                          (ARow == FromCGRow && set == CurrentSetFromCG) ||
                                          (ARow == MacroRow && set == CurrentMacroSet));
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = highlighted ? ScaleColour(colour, 1.4f) : colour;
    canvas.FillRect(Rect);
    if (highlighted) Bevel(canvas, Rect, ScaleColour(colour, 0.4f), ScaleColour(colour, 1.4f));
    else Bevel(canvas, Rect, colour, ScaleColour(colour, 0.4f));
    canvas.Font = HeadingGrid->Font();
    if (ACol == 0) canvas.Font.SetColor(DarkenColours ? HeadingTextColour : clBlue);
    const std::string text = HeadingGrid->Cells(ACol, ARow);
    const int32_t shift = highlighted ? 1 : 0;
    // The count starts at the left and is not centred, which leaves the right side of the cell
    // free for the tick.
    if (ARow == SpillRow && !text.empty()) {
        canvas.Brush.Style = bsClear;
        canvas.TextOut(Rect.Left + 4 + shift, Rect.Top + (Rect.Height() - canvas.TextHeight(text)) / 2 + shift, text);
    } else {
        CentredText(canvas, Rect, text, shift);
    }
    if (ARow == SpillRow && set >= 0 && set == CurrentSpillSet)
        canvas.Draw(Rect.Right - 4 - TickImage.Width(), Rect.Top + (Rect.Height() - TickImage.Height()) / 2, TickImage);
}

} // namespace zx
