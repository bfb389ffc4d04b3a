// The snapshot overview.
#include "snapshots/forms/SnapshotOverviewForm.h"

#include <algorithm>
#include <cmath>

#include "foundation/CommandManager.h"
#include "foundation/Globals_Models.h"
#include "foundation/IOServices.h"
#include "foundation/LinkCalls.h"
#include "foundation/LogFile.h"
#include "foundation/SessionListeners.h"
#include "foundation/Utils.h"
#include "platform/UnitState.h"
#include "session/forms/MainUnit.h"
#include "snapshots/AutomationPlay.h"
#include "snapshots/Setlists.h"
#include "snapshots/SnapshotData.h"
#include "snapshots/SnapshotViewOptions.h"
#include "ui/FormControls.h"
#include "ui/Meters32.h"

namespace zx {

namespace {

// Shows snapshots in a three-column grid and keeps it in step with the snapshot list, the current
// setlist and the view options. GetTitle points List at the setlist's entries or at the whole
// list, and the row lookups, markings and duration overlay depend on that choice, so GetValues
// calls it before filling. Drawing works out each row's colours on the spot and restores the
// form's colour fields afterwards. A touched row and the close button go out as commands.
// FormCreate enters the form and its meter in the shared snapshot view lists, and both FormClose
// and the destructor take them out again.
constexpr uint16_t SurfaceSnapshotSubID = 187;
constexpr int32_t SnapshotOverviewFormDesignedWidth = 343, SnapshotOverviewFormDesignedHeight = 504, SnapshotOverviewFormGridLeft = 4, SnapshotOverviewFormGridTop = 30;
constexpr int32_t SnapshotOverviewFormNumberWidth = 46, SnapshotOverviewFormNameWidth = 112, SnapshotOverviewFormScopeWidth = 120, WideScopeWidth = 132;
constexpr int32_t LargeRowHeight = 35, SmallRowHeight = 22, SnapshotOverviewFormHeaderHeight = 16;
// Named apart from the touch form's style field GridColour, which would hide it.
constexpr TColor OverviewGridColour = 0x8B7368, BrightnessBase = 0xC6A495, SelectedBase = 0xB68169;

// Returned by reference so that callers can assign it. Being a function static, it exists as soon
// as the reset registration below or any other code first asks for it. The pointer does not own
// the form.
TSnapshotOverviewForm*& Overview() {
    static TSnapshotOverviewForm* p = nullptr;
    return p;
}

// The variable exists only for the registration done by its initialiser. The reset forgets the
// form without deleting it.
[[maybe_unused]] const bool SnapshotOverviewFormResetRegistered = RegisterUnitReset("SnapshotOverviewForm", [] { Overview() = nullptr; });

bool SnapshotOverviewFormPluginRackLink() { return IOServices().IntegrationMode == 1; }
bool SnapshotOverviewFormCueEngineLink() { return IOServices().IntegrationMode == 2; }

// The overview's meter in the snapshot views' list of duration meters.
class tOverviewMeter : public tSnapshotDurationMeter {
public:
    explicit tOverviewMeter(TSnapshotOverviewForm& F) : FForm(F) {}
    // The overlay handler is called directly as well, so the panel follows even if the meter
    // raises no change for this value. A second run is harmless: once the panel is visible, the
    // handler only sets its visibility again.
    void SetValue(uint8_t Value) override {
        FForm.DurationMeter->SetValue(Value);
        FForm.DurationMeterValueChange(FForm.DurationMeter);
    }

private:
    TSnapshotOverviewForm& FForm;
};

} // namespace

TSnapshotOverviewForm* SnapshotOverviewForm() { return Overview(); }

// Without AsOverview the form takes another name, is not entered as the one overview and does not
// listen for setlist renames; the rest of the setup is shared.
TSnapshotOverviewForm::TSnapshotOverviewForm(TComponent* AOwner, bool AsOverview) : TListForm(AOwner, &SnapshotList()) {
    SetName(AsOverview ? "SnapshotOverviewForm" : "SnapshotSetlistAddEntryForm");
    SetBounds(0, 0, SnapshotOverviewFormDesignedWidth, SnapshotOverviewFormDesignedHeight);
    Grid->SetColCount(3);
    // One header and one body row for now; SwitchLargeRows sets the real count from the list and
    // the grid height.
    Grid->SetRowCount(2);
    Grid->SetFixedRows(1);
    Grid->SetOptions(0);
    Grid->SetColWidths(NumberColumn, SnapshotOverviewFormNumberWidth);
    Grid->SetColWidths(NameColumn, SnapshotOverviewFormNameWidth);
    Grid->SetColWidths(ScopeColumn, SnapshotOverviewFormScopeWidth);
    // The three columns take 46 + 112 + 120 = 278 pixels and 4 more make the grid 282 wide; its
    // height is 504 - 30 - 8 = 466.
    Grid->SetBounds(SnapshotOverviewFormGridLeft, SnapshotOverviewFormGridTop, SnapshotOverviewFormNumberWidth + SnapshotOverviewFormNameWidth + SnapshotOverviewFormScopeWidth + 4, SnapshotOverviewFormDesignedHeight - SnapshotOverviewFormGridTop - 8);
    Scroller->SetBounds(Grid->Left() + Grid->Width(), SnapshotOverviewFormGridTop, 22, Grid->Height());
    SelectPanel->SetVisible(false);
    DarkenColours = true;
    // Goes through the virtual method, so a descendant panel can replace the drawing without
    // setting the handler again.
    Grid->OnDrawCell = [this](TObject* S, int32_t C, int32_t R, const TRect& Rc, TGridDrawState St) {
        OverviewGridDrawCell(S, C, R, Rc, St);
    };
    if (CloseButton) CloseButton->OnChange = [this](TObject* S) { CloseButtonChange(S); };
    DurationPanel = Make<TPanel>(this);
    DurationPanel->SetName("DurationPanel");
    DurationPanel->SetParent(this);
    DurationPanel->BevelOuter = bvNone;
    DurationPanel->SetBounds(SnapshotOverviewFormGridLeft + 1, SnapshotOverviewFormGridTop + 1, SnapshotOverviewFormNumberWidth + SnapshotOverviewFormNameWidth + SnapshotOverviewFormScopeWidth, 20);
    // Hidden is the resting state, and DurationMeterValueChange looks up the row and places the
    // panel only while it is hidden.
    DurationPanel->Hide();
    DurationMeter = Make<tHMeter32>(this);
    DurationMeter->SetName("DurationMeter");
    DurationMeter->SetParent(DurationPanel);
    DurationMeter->SetBounds(0, 0, DurationPanel->Width(), 20);
    DurationRowLabel = Make<tPXLabel32>(this);
    DurationRowLabel->SetName("DurationRowLabel");
    DurationRowLabel->SetParent(DurationPanel);
    DurationRowLabel->SetBounds(2, 0, DurationPanel->Width() - 2, 20);
    DurationRowLabel->SetAlignment(taLeftJustify);
    DurationRowLabel->SetColor(clNone);
    DurationRowLabel->Font().SetColor(clBlack);
    DurationMeter->OnChange = [this](TObject* S) { DurationMeterValueChange(S); };
    // Scrolling moves the overlay with its row, or hides it.
    const TNotifyEvent scrolled = Grid->OnTopLeftChanged;
    // The handler already on the grid is captured and run first, so its own reaction to scrolling
    // is kept and the overlay is placed against the new top row.
    Grid->OnTopLeftChanged = [this, scrolled](TObject* S) {
        if (scrolled) scrolled(S);
        RefreshDurationPanel();
    };
    // Owned by the form; the shared DurationMeters list gets only a raw pointer, entered in
    // FormCreate, which must be erased before this object goes.
    FMeter = std::make_unique<tOverviewMeter>(*this);
    if (AsOverview) {
        Overview() = this;
        FSetlistRenamed = SubscribeSession(SetlistsChanged, [this](uint16_t SubID) {
            // GetTitle is used rather than the stored title because the text contains the
            // setlist's name.
            if (SubID == slRename) SetTitle(GetTitle());
        });
    }
    // The other options reach the grid through the snapshot views' refresh.
    FViewOptions = SubscribeSession(SnapshotViewOptionsChanged, [this](uint16_t SubID) {
        if (SubID == voBrightness) ChangeBackgroundBrightness(SnapshotList().BackgroundBrightness);
    });
}

// Repeats the removals of FormClose for a form that is destroyed without being closed. Erasing a
// meter that is no longer listed does nothing, and FMeter is still alive here because members are
// destroyed after this body.
TSnapshotOverviewForm::~TSnapshotOverviewForm() {
    SnapshotForms().Unregister(this);
    std::erase(SnapshotForms().DurationMeters, FMeter.get());
    if (Overview() == this) Overview() = nullptr;
}

void TSnapshotOverviewForm::FormCreate(TObject* Sender) {
    SetResizable(true);
    SelectedColour = SelectedBase;
    // The scope column makes room for the plug-in rack or cue engine icon.
    if (SnapshotOverviewFormPluginRackLink() || SnapshotOverviewFormCueEngineLink()) {
        // The name column gives up what the scope column gains, 132 - 120 = 12 pixels, so the
        // total width stays the same. An icon place is 12 pixels wide: 120 holds ten of them and
        // 132 holds eleven.
        Grid->SetColWidths(NameColumn, Grid->ColWidths(NameColumn) - (WideScopeWidth - SnapshotOverviewFormScopeWidth));
        Grid->SetColWidths(ScopeColumn, WideScopeWidth);
    }
    // Puts the form in the main window's bottom right corner: with a client width of 1000 and a
    // form width of 343, the left edge is at 657. The lower limit of 0 keeps the top left corner
    // reachable when the form is larger than the window.
    if (TCustomForm* main = MainUnit().MainForm)
        SetBounds(std::max(0, main->ClientWidth() - Width()), std::max(0, main->ClientHeight() - Height()), Width(),
                  Height());
    TListForm::FormCreate(Sender);
    Grid->SetColor(OverviewGridColour);
    // ChangeBackgroundBrightness below recolours the grid but leaves this field alone. Body rows
    // replace it while they are drawn, so this value remains for the header row.
    CellColour = OverviewGridColour;
    // Sets the row height and count and fills the grid a first time; GetValues at the end repeats
    // the fill after GetTitle has chosen the list.
    SwitchLargeRows();
    Grid->SetCells(NumberColumn, 0, "num");
    Grid->SetCells(NameColumn, 0, "name");
    Grid->SetCells(ScopeColumn, 0, "active scope");
    ChangeBackgroundBrightness(SnapshotList().BackgroundBrightness);
    // Takes the overlay's width from the columns, so it comes after their widths are settled.
    ResizeDurationMeter();
    SnapshotForms().Register(this);
    SnapshotForms().DurationMeters.push_back(FMeter.get());
    GetValues();
}

void TSnapshotOverviewForm::FormClose(TObject* Sender, TCloseAction& Action) {
    TListForm::FormClose(Sender, Action);
    // Set after the base has run, so its choice cannot replace this one. The form is freed later,
    // but the pointer is cleared at once, so an open command in between builds a new form instead
    // of finding the closing one.
    Action = caFree;
    SnapshotForms().Unregister(this);
    std::erase(SnapshotForms().DurationMeters, FMeter.get());
    if (Overview() == this) Overview() = nullptr;
}

// More than a getter: it also sets the title colours and List. With the word Snapshot and a
// current setlist named Act 1 it returns "Snapshots - Act 1", and without a setlist "Snapshots".
std::string TSnapshotOverviewForm::GetTitle() {
    const std::string word = Globals().SnapshotWord;
    if (tSetlistRec* r = SnapshotSetList().CurrentSetlist()) {
        TitleLabel1->Font().SetColor(clRed);
        TitleLabel2->Font().SetColor(clBlack);
        // The entries belong to the setlist record, so this must run again whenever another
        // setlist becomes current.
        List = r->snapshotIndexList.get();
        return word + "s - " + r->Name.str();
    }
    TitleLabel1->Font().SetColor(0xD3D3D3);
    TitleLabel2->Font().SetColor(clBlack);
    List = &SnapshotList();
    return word + "s";
}

void TSnapshotOverviewForm::GetValues() {
    // Comes first because GetTitle sets the List that the fill below reads.
    SetTitle(GetTitle());
    const bool large = SnapshotList().LargeRows;
    // SwitchLargeRows ends with FillGrid itself, so either branch fills the grid once.
    if (Grid->DefaultRowHeight() == (large ? LargeRowHeight : SmallRowHeight)) FillGrid();
    else SwitchLargeRows();
}

void TSnapshotOverviewForm::FillGrid() {
    FillingGrid = true;
    TListForm::FillGrid();
    FillingGrid = false;
    // The running snapshot may now be on another row, and the overlay's label is a copy of the
    // cell texts, so it is placed again after the cells are written.
    RefreshDurationPanel();
}

void TSnapshotOverviewForm::SetTitle(const std::string& Title) {
    // Kept whole so that FormResize can fit it again; after narrowing and widening the form, the
    // cut-off end comes back.
    FullTitle = Title;
    if (!TitleLabel1) return TListForm::SetTitle(Title);
    // The room left after a fixed allowance of 40 pixels and the title bar buttons: 303 at the
    // designed width of 343, less the close button and, while it is visible, the reset button.
    int32_t limit = Width() - 40;
    if (CloseButton) limit -= CloseButton->Width();
    if (ResetWidthsButton && ResetWidthsButton->Visible()) limit -= ResetWidthsButton->Width();
    const TFont& font = TitleLabel1->Font();
    std::string shown = Title;
    if (TextWidthOf(font, Title) > limit) {
        // The longest beginning that fits.
        shown.clear();
        for (char c : Title) {
            // Measures the whole beginning each time instead of adding up character widths, so the
            // result is the width as the font gives it for the joined text.
            if (TextWidthOf(font, shown + c) > limit) break;
            shown += c;
        }
    }
    TListForm::SetTitle(shown);
}

void TSnapshotOverviewForm::ResizeDurationMeter() {
    // Hiding makes the next meter value place the panel again, now with the new width.
    DurationPanel->Hide();
    const int32_t width = std::max(0, Grid->ColWidths(NumberColumn) + Grid->ColWidths(NameColumn) +
                                          Grid->ColWidths(ScopeColumn));
    DurationPanel->SetWidth(width);
    DurationMeter->SetWidth(width);
    // The label starts 2 pixels in from the panel's left edge.
    DurationRowLabel->SetWidth(std::max(0, width - 2));
}

void TSnapshotOverviewForm::RefreshDurationPanel() {
    // A meter at 0 has no overlay to move.
    if (!DurationMeter || DurationMeter->Value() == 0) return;
    // DurationMeterValueChange looks up the row only while the panel is hidden; without this call
    // the overlay would stay where it was when the grid scrolls or is refilled.
    DurationPanel->Hide();
    if (SnapshotList().CurrentDuration > 0) DurationMeterValueChange(DurationMeter);
}

// Runs for each meter step, but finds the row and copies its text only on the change from hidden
// to shown. If the row is out of view it returns with the panel still hidden, so the next step
// tries again. A value of 0 hides the panel.
void TSnapshotOverviewForm::DurationMeterValueChange(TObject*) {
    const int32_t value = DurationMeter->Value();
    if (!DurationPanel->Visible() && value != 0) {
        const tSnapshotList& l = SnapshotList();
        const tConsoleSnapshot* running = l.Snapshot(l.DurationSnapshotIndex);
        int32_t row = 0;
        if (running && List != &SnapshotList()) {
            // DurationSnapshotIndex counts in the whole list, while the grid shows setlist
            // entries. A snapshot at list index 7 that is entry 2 of the setlist is on row 3; one
            // that is not in the setlist gives row 0 and no overlay.
            const int32_t entry = SnapshotSetList().GetSnapshotEntryIndexFromSetlist(running);
            row = entry >= 0 ? entry + 1 : 0;
        } else if (running) {
            row = l.DurationSnapshotIndex + 1;
        }
        if (row < 1) return;
        // Scrolled out of view (above the first shown row or within 2 pixels of the bottom).
        if (row < Grid->TopRow()) return;
        const TRect cell = Grid->CellRect(NumberColumn, row);
        // An empty rectangle means the row is not shown. With a client height of 466, a row ending
        // at 465 is also refused, so the overlay does not run over the grid's bottom edge.
        if (cell.Bottom <= cell.Top || cell.Bottom > Grid->ClientHeight() - 2) return;
        // The cell rectangle is relative to the grid but the panel is a child of the form, hence
        // the grid's position is added, with one more pixel as in the constructor.
        DurationPanel->SetBounds(Grid->Left() + 1 + cell.Left, Grid->Top() + 1 + cell.Top, DurationPanel->Width(),
                                 cell.Height());
        DurationMeter->SetHeight(cell.Height());
        DurationRowLabel->SetHeight(cell.Height());
        DurationRowLabel->Font().Assign(Grid->Font());
        DurationRowLabel->Font().SetColor(clBlack);
        DurationRowLabel->SetCaption(Grid->Cells(NumberColumn, row) + "  " + Grid->Cells(NameColumn, row));
    }
    DurationPanel->SetVisible(value != 0);
}

const tConsoleSnapshot* TSnapshotOverviewForm::RowSnapshot(int32_t ARow) const {
    // Both tests are needed: a setlist may have become current before GetTitle has pointed List at
    // it, and until then the rows are still those of the whole list.
    if (SnapshotSetList().CurrentSetlist() && List != &SnapshotList())
        return SnapshotSetList().GetSnapshotEntryFromSetlist(ARow - 1);
    return SnapshotList().Snapshot(ARow - 1);
}

// The snapshot list keeps its own index for the whole list and is asked through the method when
// setlist entries are shown. A negative index becomes 0, which is the header row, so callers must
// rule out row 0 themselves.
int32_t TSnapshotOverviewForm::CurrentRow() const {
    const tSnapshotList& l = SnapshotList();
    const int32_t i = List == &SnapshotList() ? l.CurrentSnapshotIndex : l.GetCurrentSnapshotIndex();
    return i >= 0 ? i + 1 : 0;
}

int32_t TSnapshotOverviewForm::SelectedRow() const {
    const tSnapshotList& l = SnapshotList();
    const int32_t i = List == &SnapshotList() ? l.SurfaceSnapshotIndex : l.GetSurfaceSnapshotIndex();
    return i >= 0 ? i + 1 : 0;
}

void TSnapshotOverviewForm::FillRow(int32_t ARow) {
    const tConsoleSnapshot* s = RowSnapshot(ARow);
    if (!s) return;
    std::string number = SnapshotNumberToStr(s->Number);
    // The marks add up: a snapshot shown as 12 that is grouped, current and changed since it was
    // fired reads "+12*".
    if (s->IsGrouped()) number = "+" + number;
    if (ARow == CurrentRow() && SnapshotList().ChangedSinceSnapshot != 0) number += "*";
    Grid->SetCells(NumberColumn, ARow, number);
    Grid->SetCells(NameColumn, ARow, s->Name.str());
}

// The test for row 1 matters when nothing is current: CurrentRow is then 0 and the header would
// match it.
bool TSnapshotOverviewForm::CellHighlighted(int32_t, int32_t ARow) { return ARow >= 1 && ARow == CurrentRow(); }

void TSnapshotOverviewForm::SetCellFont(TFont& AFont, int32_t ACol, int32_t ARow) {
    TListForm::SetCellFont(AFont, ACol, ARow);
    const tConsoleSnapshot* s = ACol == NameColumn ? RowSnapshot(ARow) : nullptr;
    if (!s) return;
    // Zero stands for no choice in both fields and leaves what the base has set.
    if (s->NotesFontColour != 0) AFont.SetColor(s->NotesFontColour);
    if (s->NotesFontStyle != 0) AFont.SetStyle(s->NotesFontStyle);
}

// Reorders the scope bits into icon order, which must stay the order of IconColour. A MiscScope of
// 0x101 (bits 8 and 0) on a snapshot with SkipPrevNext set gives positions 1, 5 and 8, so the
// result is 0x91. Position 9 stands for any one of five scope bits. The plug-in and cue engine
// bits are reported even while their link is off; DrawScopeIcons leaves those out.
uint32_t TSnapshotOverviewForm::ScopeIcons(const tConsoleSnapshot& S) {
    const uint16_t m = S.MiscScope;
    const auto bit = [&](int n) { return (m >> n) & 1u; };
    uint32_t icons = 0;
    const uint32_t shown[] = {
        bit(8), bit(9), bit(2), bit(1), bit(0), S.CrossFadeTime != 0 ? 1u : 0u, bit(3), S.SkipPrevNext ? 1u : 0u,
        (m & (1u << 4 | 1u << 5 | 1u << 6 | 1u << 10 | 1u << 11)) ? 1u : 0u, bit(13), bit(12), bit(14),
    };
    for (size_t i = 0; i < std::size(shown); ++i) icons |= shown[i] << i;
    return icons;
}

TColor TSnapshotOverviewForm::IconColour(int32_t Position) {
    // CG, gang, layout, relay, MIDI, crossfade, timed, skip, transport, locked, plug-in, cue engine.
    static constexpr TColor colours[] = {0x00C0C0, 0xC0C000, 0xC000C0, 0x0080FF, 0xFF8000, 0x00FF80,
                                         0x8000FF, 0x808080, 0x00FF00, 0x0000FF, 0xFF0080, 0x80FFFF};
    // Positions count from 1, and a number outside 1 to 12 gives black instead of reading past the
    // table.
    return Position >= 1 && Position <= 12 ? colours[Position - 1] : clBlack;
}

// Both links test the same IntegrationMode for different values, so at most one is on and the
// result is 10 or 11.
int32_t TSnapshotOverviewForm::IconPositions() const { return 10 + (SnapshotOverviewFormPluginRackLink() ? 1 : 0) + (SnapshotOverviewFormCueEngineLink() ? 1 : 0); }

// GridDrawCell takes its colours from the form's fields, so they are changed for this one cell and
// put back afterwards; otherwise one row's colours would carry over to the next cell. Current wins
// over selected and selected over grouped, so a row that is both current and selected is drawn as
// current.
void TSnapshotOverviewForm::OverviewGridDrawCell(TObject* Sender, int32_t ACol, int32_t ARow, const TRect& Rect,
                                                 TGridDrawState State) {
    const tSnapshotList& l = SnapshotList();
    const tConsoleSnapshot* s = ARow >= 1 ? RowSnapshot(ARow) : nullptr;
    const bool white = l.WhiteText;
    const TColor cell = CellColour, text = TextColour, active = ActiveColour;
    if (ARow >= 1) {
        // Derived from the grid's colour at each draw, so body rows follow a change of brightness
        // without being told.
        CellColour = ScaleColour(Grid->Color(), 0.7f);
        TextColour = white ? clWhite : clBlack;
        if (s && ARow == CurrentRow()) {
            if (white) {
                TextColour = 0x40FF00;
            } else {
                // With black text the current row takes the selected colour as its active colour;
                // with white text the active colour set by the brightness stays.
                ActiveColour = SelectedColour;
                TextColour = 0x208000;
            }
        } else if (s && ARow == SelectedRow()) {
            CellColour = SelectedColour;
            TextColour = 0x40FF00;
        } else if (s && s->IsGrouped()) {
            // The lowest bit of GroupOptions picks one of two colours for grouped rows, each with
            // a darker form for use without white text.
            const bool first = l.GroupOptions & 1;
            TextColour = white ? (first ? 0x0000FF : 0xFF8000) : (first ? 0x0000C0 : 0xC00000);
        }
    }
    GridDrawCell(Sender, ACol, ARow, Rect, State);
    CellColour = cell;
    TextColour = text;
    ActiveColour = active;
    // Drawn after the cell, whose background would otherwise cover the icons.
    if (s && ACol == ScopeColumn) DrawScopeIcons(*s, ARow, Rect);
}

void TSnapshotOverviewForm::DrawScopeIcons(const tConsoleSnapshot& S, int32_t ARow, const TRect& Rect) {
    // The icons side by side from the cell's left edge, one pixel apart, centred; shifted on
    // the active row. A position whose condition does not hold stays blank.
    TCanvas& c = Grid->Canvas();
    const int32_t shift = ARow == CurrentRow() ? 1 : 0;
    // In a large row of 35 pixels the icon starts (35 - 11) / 2 = 12 pixels down, and one more on
    // the current row.
    const int32_t top = Rect.Top + (Rect.Height() - IconSize) / 2 + shift;
    const uint32_t icons = ScopeIcons(S);
    int32_t x = Rect.Left + shift;
    for (int32_t p = 1; p <= 12; ++p) {
        // A position without its link takes no room at all, unlike one whose condition does not
        // hold. With the cue engine link on, position 11 is skipped and the cue engine icon stands
        // in the eleventh place, 120 pixels from the left.
        if ((p == 11 && !SnapshotOverviewFormPluginRackLink()) || (p == 12 && !SnapshotOverviewFormCueEngineLink())) continue;
        if (icons & (1u << (p - 1))) {
            c.Brush.Style = bsSolid;
            c.Brush.Color = IconColour(p);
            // Leaves a margin of one pixel, so an 11 pixel place shows a square of 9.
            c.FillRect(TRect{x + 1, top + 1, x + IconSize - 1, top + IconSize - 1});
        }
        x += IconSize + 1;
    }
}

void TSnapshotOverviewForm::SelectRow(int32_t ACol, int32_t ARow) {
    std::weak_ptr<bool> alive = AliveToken();
    TListForm::SelectRow(ACol, ARow);
    // The base call may end in this form being destroyed; the token is checked before any member
    // is touched again.
    if (!alive.lock()) return;
    // Keeps the active row on the current snapshot, since a touch only chooses which one fires
    // next.
    ActiveRow = CurrentRow();
    // Rows beyond the list are blank filler and are ignored. The index sent counts from 0 in the
    // list shown, so with a setlist it is the entry's position: row 3 sends 2.
    if (ARow >= 1 && ARow <= List.Count())
        CommandList().Execute(SnapshotCommandSection, SurfaceSnapshotSubID, ARow - 1, 0, true);
}

void TSnapshotOverviewForm::SwitchLargeRows() {
    const bool large = SnapshotList().LargeRows;
    Grid->Font().SetSize(large ? 11 : 9);
    Grid->SetDefaultRowHeight(large ? LargeRowHeight : SmallRowHeight);
    Grid->SetRowHeights(0, SnapshotOverviewFormHeaderHeight);
    // Rows that fit under the header, counting a partly visible one: at a height of 466 there are
    // 448 / 22 + 1 = 21 small rows or 448 / 35 + 1 = 13 large ones. The row count is at least this
    // plus the header, so a short list is followed by blank rows.
    const int32_t fit = (Grid->Height() - SnapshotOverviewFormHeaderHeight - 2) / Grid->DefaultRowHeight() + 1;
    Grid->SetRowCount(std::max(fit, List.Count()) + 1);
    const int32_t n = SnapshotList().Count();
    // A top row past the last page comes back to that page, and in other cases the grid goes to
    // the top. With 30 snapshots and 21 fitting, top row 15 becomes 10, while top row 5 becomes 1.
    Grid->SetTopRow(n > fit && Grid->TopRow() > n - fit + 1 ? n - fit + 1 : 1);
    FillGrid();
    // After the jump above, the current snapshot is scrolled back into view, provided there is
    // one.
    if (const tSnapshotList& l = SnapshotList(); l.CurrentSnapshotIndex >= 0) SnapshotForms().AutoScroll(CurrentRow(), -1);
}

// Only the lightness changes: hue and saturation stay those of the base colours, so a level can be
// set again and again without the colours drifting.
void TSnapshotOverviewForm::ChangeBackgroundBrightness(int32_t Level) {
    Level = std::clamp(Level, 0, HLSMax);
    const tHLS grid = ColourToHLS(BrightnessBase);
    Grid->SetColor(HLSToColour({grid.H, Level, grid.S}));
    // Below 100 the active colour is lifted halfway to 100, so that it stands out on a dark grid:
    // level 40 uses 70. From 100 up the level is used as it is.
    const int32_t l = Level < 100 ? Level + (100 - Level) / 2 : Level;
    ActiveColour = ScaleColour(HLSToColour({grid.H, l, grid.S}), 1.4f);
    const tHLS selected = ColourToHLS(SelectedBase);
    // The selected row gets 80 percent of the grid's lightness: level 100 gives 80.
    SelectedColour = HLSToColour({selected.H, static_cast<int32_t>(std::lround(Level * 0.8)), selected.S});
    RepaintGrid();
}

void TSnapshotOverviewForm::FormResize(TObject* Sender) {
    TListForm::FormResize(Sender);
    // A resize can be handled only once the grid has its three columns, as their widths are read
    // below.
    if (!Grid || Grid->ColCount() < 3) return;
    if (!FullTitle.empty()) SetTitle(FullTitle);
    // The number column is fixed; w is what name and scope share, and v what the scope column
    // leaves for the name.
    const int32_t w = Grid->Width() - Grid->ColWidths(NumberColumn) - 2;
    const int32_t v = w - Grid->ColWidths(ScopeColumn);
    if (v <= 40) {
        Grid->SetColWidths(NameColumn, 40);
        // Narrow: the name stops at 40 and the scope column shrinks. A grid of 180 with a number
        // column of 46 gives w = 132, so the scope column gets 92.
        Grid->SetColWidths(ScopeColumn, w - 40);
    } else if (v > 124 && Grid->ColWidths(ScopeColumn) < 108) {
        // Wide again after such a shrink: the scope column first grows back, to 108 at most. The
        // name column is not touched in this pass and takes the spare room at the next resize.
        Grid->SetColWidths(ScopeColumn, std::min(108, w - Grid->ColWidths(NameColumn)));
    } else {
        Grid->SetColWidths(NameColumn, v);
    }
    if (DurationPanel) ResizeDurationMeter();
}

void TSnapshotOverviewForm::CloseButtonChange(TObject*) {
    BringToFront();
    // Value 0 means close. The form is not closed here but by the command, so OverviewVisible and
    // the networked consoles follow. BringToFront comes first because the form may be gone
    // afterwards.
    CommandList().Execute(SnapshotOverviewCommandSection, SnapshotOverviewSubID, 0, 0, true);
}

int32_t TSnapshotOverviewForm::TopRow() const { return Grid->TopRow(); }
int32_t TSnapshotOverviewForm::VisibleRowCount() const { return Grid->VisibleRowCount(); }
void TSnapshotOverviewForm::SetTopRow(int32_t Row) { Grid->SetTopRow(Row); }

void SnapshotOverviewCommand(int32_t Index, int32_t Value, bool ToNetwork) {
    TSnapshotOverviewForm* form = Overview();
    bool open = Value < 0 ? !form : Value != 0 && Value != 2;
    // Ends a request that changes nothing before it is broadcast, so a mirrored command does not
    // travel back and forth.
    if (open == (form != nullptr)) return;
    SnapshotList().OverviewVisible = open;
    if (open) {
        form = CreateForm<TSnapshotOverviewForm>(MainUnit().MainForm);
        form->Show();
    } else {
        form->Close();
    }
    // Sends the resulting state, 1 or 0, and not the request: a toggle of -1 passed on as it is
    // would leave a console with a different state still different.
    if (ToNetwork)
        LinkCalls().NetBroadcastMirrorCommand(SnapshotOverviewCommandSection, SnapshotOverviewSubID, Index, false,
                                              open ? 1 : 0);
}

void RegisterSnapshotOverviewCommand() {
    EnsureCommandList();
    // Makes a repeated call harmless, since the command is created once.
    if (CommandList().Find(SnapshotOverviewCommandSection, SnapshotOverviewSubID)) return;
    CommandList().CreateItem(SnapshotOverviewCommandSection, SnapshotOverviewSubID, "Snapshots Overview", 204,
                             [](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool ToNetwork) {
                                 SnapshotOverviewCommand(Index, Value, ToNetwork);
                             },
                             0, 1);
}

} // namespace zx
