// The crossfade times form.
#include "snapshots/forms/SnapshotCrossfadesForm.h"

#include <algorithm>
#include <string>

#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Globals_Formats.h"
#include "foundation/Globals_Models.h"
#include "foundation/Globals_Names.h"
#include "foundation/LinkCalls.h"
#include "foundation/LogFile.h"
#include "foundation/SessionListeners.h"
#include "foundation/Utils.h"
#include "platform/UnitState.h"
#include "session/forms/MainUnit.h"
#include "snapshots/SnapshotCommands.h"
#include "snapshots/SnapshotData.h"
#include "snapshots/SnapshotsPanel.h"
#include "snapshots/forms/RecallScopeForm.h"
#include "snapshots/forms/SnapshotTimeCells.h"
#include "ui/FormControls.h"
#include "ui/PanelCommand.h"
#include "ui/TimecodeFram.h"
#include "ui/WarningForms.h"

namespace zx {

namespace {

// Shows the crossfade times of the surface snapshot, one row per channel type or channel and one
// column per group of controls, and edits them for the selected cells. GetValues rebuilds Rows
// from the snapshot and the shared fold set; touches build FSelected from those rows, and the two
// time editors send commands for it. FSetting marks values set by the code itself, so that the
// editors' handlers ignore them and notices do not rebuild the rows during a batch of commands.
// Row pointers and row numbers hold only until the next rebuild.
constexpr uint16_t X = SnapshotCrossfadesCommandSection;
constexpr uint16_t FramesOrDecimalSubID = 184;
constexpr uint8_t SnapshotCrossfadesFormSnapshotEditingArea = 5;
// With its header and border the grid is 26 + 19 * 26 + 4 = 524 high, or 290 with 10 rows when
// every type is folded.
constexpr int32_t SnapshotCrossfadesFormRowHeight = 26, FoldedRows = 10, UnfoldedRows = 19, SnapshotCrossfadesFormGridLeft = 4, SnapshotCrossfadesFormGridTop = 34, FormLeft = 96;
constexpr int32_t SnapshotCrossfadesFormScreenBottom = 2048;
constexpr int32_t SnapshotCrossfadesFormColWidths[CrossfadeColumnCount] = {43, 130, 68, 68, 68, 68, 68, 68, 68, 68};
constexpr const char* SnapshotCrossfadesFormHeaders[CrossfadeColumnCount] = {"",    "channel name", "trim",  "filters", "eq",
                                                       "dynamics", "sends", "fader", "panner", "external"};
// The longest fade the command carries: its low 16 bits.
constexpr int32_t LongestFade = 0xFFFF;

// Returned by reference, because the constructor, the close paths and the panel command share this
// one pointer to the open form.
TSnapshotCrossfadesForm*& SnapshotCrossfadesFormForm() {
    static TSnapshotCrossfadesForm* f = nullptr;
    return f;
}

[[maybe_unused]] const bool SnapshotCrossfadesFormResetRegistered = RegisterUnitReset("SnapshotCrossfadesForm", [] { SnapshotCrossfadesFormForm() = nullptr; });

// Bit 0 is left out of the test, so its state has no effect; a single unfolded type from 1 to 255
// makes the result false.
bool SnapshotCrossfadesFormAllFolded() {
    const std::bitset<256>& f = ScopeFoldSet();
    for (size_t t = 1; t < 256; ++t)
        if (!f.test(t)) return false;
    return true;
}

// Read from the settings at each use, so the form keeps no copy that could fall behind.
bool Decimal() { return SnapshotSettings().TimecodeDisplayDecimal; }

// A type's header row has no channel and gives 0.
uint16_t RowChannelID(const tCrossfadeRow& R) { return R.Channel ? R.Channel->ChannelID : 0; }

} // namespace

TSnapshotCrossfadesForm* SnapshotCrossfadesForm() { return SnapshotCrossfadesFormForm(); }

TSnapshotCrossfadesForm::TSnapshotCrossfadesForm(TComponent* AOwner) : TListForm(AOwner) {
    SetName("SnapshotCrossfadesForm");
    // The list holds pointers to elements of Rows, which the vector owns; with AutoFree on, the
    // list would free them a second time.
    CrossFadeTimesList.AutoFree = false;
    List = tShownList(&CrossFadeTimesList);
    Grid->SetColCount(CrossfadeColumnCount);
    Grid->SetDefaultRowHeight(SnapshotCrossfadesFormRowHeight);
    Grid->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine);
    int32_t total = 0;
    for (int32_t c = 0; c < CrossfadeColumnCount; ++c) {
        Grid->SetColWidths(c, SnapshotCrossfadesFormColWidths[c]);
        Grid->SetCells(c, 0, SnapshotCrossfadesFormHeaders[c]);
        total += SnapshotCrossfadesFormColWidths[c];
    }
    // The layout is made for the unfolded size: the widths add up to 717, the grid is 524 high,
    // and the editors start at 34 + 524 + 8 = 566. GetValues shortens the grid afterwards when
    // every type is folded.
    const int32_t gridHeight = SnapshotCrossfadesFormRowHeight + UnfoldedRows * SnapshotCrossfadesFormRowHeight + 4;
    const int32_t below = SnapshotCrossfadesFormGridTop + gridHeight + 8;
    // The form first: the grid and scroller follow its edges.
    SetBounds(FormLeft, 0, SnapshotCrossfadesFormGridLeft + total + 4 + Scroller->Width() + 8, below + 70);
    Grid->SetBounds(SnapshotCrossfadesFormGridLeft, SnapshotCrossfadesFormGridTop, total + 4, gridHeight);
    Scroller->SetBounds(Grid->Left() + Grid->Width(), SnapshotCrossfadesFormGridTop, Scroller->Width(), gridHeight);
    // The form keeps its own cell selection in FSelected and does not use the list form's
    // selection panel.
    SelectPanel->SetVisible(false);
    Grid->OnDrawCell = [this](TObject* S, int32_t C, int32_t R, const TRect& Rc, TGridDrawState St) {
        CrossfadesGridDrawCell(S, C, R, Rc, St);
    };

    MakeControl<tPXLabel32>(this, "FadeTimeLabel", "fade time:", SnapshotCrossfadesFormGridLeft, below, 170, 14);
    FadeTimeFrame = MakeTimecodeEditor(this, SnapshotCrossfadesFormGridLeft, below + 14);
    FadeTimeFrame->SetName("FadeTimeFrame");
    const int32_t waitLeft = SnapshotCrossfadesFormGridLeft + FadeTimeFrame->Width() + 20;
    MakeControl<tPXLabel32>(this, "WaitTimeLabel", "faders & panners wait time:", waitLeft, below, 200, 14);
    WaitTimeFrame = MakeTimecodeEditor(this, waitLeft, below + 14);
    WaitTimeFrame->SetName("WaitTimeFrame");
    for (TTimecodeFrame* f : {FadeTimeFrame, WaitTimeFrame}) f->TouchTurnTitle = "CROSSFADE";
    FadeTimeFrame->TouchTurnName = "FADE TIME";
    WaitTimeFrame->TouchTurnName = "WAIT TIME";
    FadeTimeFrame->OnChange = [this](TObject* S) { FadeTimeChange(S); };
    WaitTimeFrame->OnChange = [this](TObject* S) { WaitTimeChange(S); };
    const int32_t buttonsLeft = waitLeft + WaitTimeFrame->Width() + 20;
    MakeControl<tPXLabel32>(this, "TimeDisplayLabel", "time display", buttonsLeft, below, 150, 14);
    TimeFramesButton = MakeControl<tPXButton32>(this, "TimeFramesButton", "Frames", buttonsLeft, below + 16, 74, 40);
    TimeDecimalButton = MakeControl<tPXButton32>(this, "TimeDecimalButton", "Decimal", buttonsLeft + 76, below + 16, 74, 40);
    for (tPXButton32* b : {TimeFramesButton, TimeDecimalButton}) {
        b->SetLatching(true);
        // Both buttons share one handler, which tells them apart by the sender.
        b->OnChange = [this](TObject* S) { DecimalButtonChange(S); };
    }
    if (CloseButton) CloseButton->OnChange = [this](TObject* S) { CrossfadesCloseButtonChange(S); };
    SnapshotCrossfadesFormForm() = this;
    FTimesChanged = SubscribeSession(CrossfadeTimesChanged, [this](int32_t Index) {
        // Changes to other snapshots do not show here. For the shown one the refresh is noted even
        // during a batch, but the refill is left to the code that set FSetting.
        if (Index != SurfaceSnapshot) return;
        RefreshRequired = true;
        if (!FSetting) GetValues();
    });
}

// Repeats the clean-up of FormClose for a form freed without being closed; the pointer is cleared
// only if it still names this form.
TSnapshotCrossfadesForm::~TSnapshotCrossfadesForm() {
    SnapshotForms().Unregister(this);
    if (SnapshotCrossfadesFormForm() == this) SnapshotCrossfadesFormForm() = nullptr;
}

void TSnapshotCrossfadesForm::FormCreate(TObject* Sender) {
    TListForm::FormCreate(Sender);
    ReadStyleSheet("SnapshotCrossfadesForm");
    // Placed by its bottom edge after the style sheet, which may change the height. A height of
    // 636 puts the top at 1412, and a form taller than the screen starts at 0.
    SetBounds(FormLeft, std::max(0, SnapshotCrossfadesFormScreenBottom - Height()), Width(), Height());
    SnapshotForms().Register(this);
    GetValues();
}

void TSnapshotCrossfadesForm::FormClose(TObject* Sender, TCloseAction& CloseAction) {
    // Editing ends first, while the rows and the registration are still in place for any change it
    // brings.
    FadeTimeFrame->FinishEditing();
    WaitTimeFrame->FinishEditing();
    TListForm::FormClose(Sender, CloseAction);
    CloseAction = caFree;
    SnapshotForms().Unregister(this);
    if (SnapshotCrossfadesFormForm() == this) SnapshotCrossfadesFormForm() = nullptr;
}

// Asked before an edit is sent. Where it refuses, the callers put the stored value back into the
// control.
bool TSnapshotCrossfadesForm::Allowed() const { return CheckLiveSecurity(nullptr, SnapshotCrossfadesFormSnapshotEditingArea, nScreen); }

void TSnapshotCrossfadesForm::EmptyList() {
    // Cleared before Rows, since its entries point into that vector.
    CrossFadeTimesList.Clear();
    Rows.clear();
}

// Grid rows count from 1 below the header, so row 1 is Rows[0]. The header and rows past the end
// give null. The pointer must not be kept across GetValues.
const tCrossfadeRow* TSnapshotCrossfadesForm::RowAt(int32_t ARow) const {
    return ARow >= 1 && ARow <= static_cast<int32_t>(Rows.size()) ? &Rows[static_cast<size_t>(ARow - 1)] : nullptr;
}

// Rebuilds the form from the surface snapshot. The previous FSetting is restored at the end
// instead of being cleared, so that a caller already holding it keeps its protection.
void TSnapshotCrossfadesForm::GetValues() {
    const bool was = FSetting;
    FSetting = true;
    GetDecimalValues();
    EmptyList();
    tSnapshotList& l = SnapshotList();
    SurfaceSnapshot = l.SurfaceSnapshotIndex;
    const tConsoleSnapshot* s = l.Snapshot(SurfaceSnapshot);
    const std::string word = Globals().SnapshotWord;
    SetTitle(s ? "Cross-Fade Times: " + word + " " + SnapshotNumberToStr(s->Number) + " " + s->Name.str()
               : "Cross-Fade Times");
    // Without a snapshot Rows stays empty, and the form shows a plain title and a blank grid.
    if (s) Rows = CrossfadeRows(*s, ScopeFoldSet());
    // Pointers are taken once Rows is complete. Adding a row later could move the vector's storage
    // and leave them dangling.
    for (tCrossfadeRow& r : Rows) CrossFadeTimesList.Add(&r);
    // The selection may name rows that are gone.
    std::erase_if(FSelected, [this](const auto& c) { return !RowAt(c.second) && c.second != 0; });
    const int32_t shown = SnapshotCrossfadesFormAllFolded() ? FoldedRows : UnfoldedRows;
    Grid->SetHeight(SnapshotCrossfadesFormRowHeight + shown * SnapshotCrossfadesFormRowHeight + 4);
    Scroller->SetHeight(Grid->Height());
    // A grid with a fixed header needs at least one row below it, even when there is nothing to
    // list.
    Grid->SetRowCount(std::max<int32_t>(2, static_cast<int32_t>(Rows.size()) + 1));
    WaitTimeFrame->SetValue(s ? s->CrossfadeWaitTime : 0);
    TListForm::GetValues();
    // The fade editor follows the grid's current cell, which CellTouched and RangeTouched keep up
    // to date.
    SetFadeTime(Grid->Col(), Grid->Row());
    RefreshRequired = false;
    FSetting = was;
}

void TSnapshotCrossfadesForm::FillRow(int32_t ARow) {
    const tCrossfadeRow* r = RowAt(ARow);
    if (!r) return;
    if (r->Channel) {
        const tChannel* ch = Console() ? Console()->FindChannelID(r->Channel->ChannelID) : nullptr;
        // The console's logical number is used when it knows the channel. Otherwise the number
        // comes from the low byte of the ID, counted from 1: 0x0305 gives 6.
        const int32_t number = ch ? ch->DataRec.nLogicalChannel : (r->Channel->ChannelID & 0xFF) + 1;
        Grid->SetCells(0, ARow, std::string(ChannelTypeConsts(r->ChannelType).ShortPrefix) + std::to_string(number));
        Grid->SetCells(1, ARow, r->Channel->ChannelTitle.str());
    } else {
        // The sign tells what a touch will do: plus opens a folded type, minus folds an open one.
        Grid->SetCells(0, ARow, ScopeFoldSet().test(r->ChannelType) ? "+" : "-");
        Grid->SetCells(1, ARow, CrossfadeGroupName(r->ChannelType));
    }
    for (int32_t c = CrossfadeFirstTimeColumn; c < CrossfadeColumnCount; ++c) {
        const int32_t t = r->Times[static_cast<size_t>(c)];
        std::string text;
        // A negative time means the row has no time in this column, and the cell stays empty.
        if (t >= 0) {
            text = TimecodeText(static_cast<uint32_t>(t), Decimal());
            // Just the last five characters are kept to fit the narrow column, so a text of eleven
            // loses its first six.
            if (text.size() > 5) text = text.substr(text.size() - 5);
        }
        Grid->SetCells(c, ARow, text);
    }
}

bool TSnapshotCrossfadesForm::CellSelected(int32_t ACol, int32_t ARow) const {
    return std::find(FSelected.begin(), FSelected.end(), std::pair{ACol, ARow}) != FSelected.end();
}

bool TSnapshotCrossfadesForm::CellHighlighted(int32_t ACol, int32_t ARow) {
    return ARow >= 1 && ACol >= CrossfadeFirstTimeColumn && CellSelected(ACol, ARow);
}

void TSnapshotCrossfadesForm::SetCellFont(TFont& AFont, int32_t ACol, int32_t ARow) {
    // The base class sets the font first, so that the colours and the bold style here override it.
    TListForm::SetCellFont(AFont, ACol, ARow);
    if (ARow == 0) {
        AFont.SetColor(ACol >= CrossfadeFirstTimeColumn ? clBlue : clWhite);
    } else if (ACol < CrossfadeFirstTimeColumn) {
        AFont.SetColor(clWhite);
        AFont.SetStyle(static_cast<TFontStyles>(AFont.Style() | fsBold));
    }
}

void TSnapshotCrossfadesForm::CrossfadesGridDrawCell(TObject* Sender, int32_t ACol, int32_t ARow, const TRect& Rect,
                                                     TGridDrawState State) {
    // The base drawing takes its colours from these fields. They are adjusted for one cell and
    // restored below, or the scaling would build up from cell to cell.
    const TColor cell = CellColour, head = HeadColour, active = ActiveColour;
    const tCrossfadeRow* r = RowAt(ARow);
    const bool channelRow = r && r->Channel;
    if (ARow == 0) {
        HeadColour = ScaleColour(Color(), 2.5f);
    } else if (ACol < CrossfadeFirstTimeColumn) {
        CellColour = ScaleColour(Color(), channelRow ? 1.3f : 1.1f);
    } else if (channelRow) {
        CellColour = ScaleColour(cell, 1.1f);
        ActiveColour = ScaleColour(active, 1.1f);
    }
    GridDrawCell(Sender, ACol, ARow, Rect, State);
    CellColour = cell;
    HeadColour = head;
    ActiveColour = active;
}

void TSnapshotCrossfadesForm::ClearSelection() {
    FSelected.clear();
    RepaintGrid();
}

// Replaces the selection with a rectangle whose corners may come in any order. From column 5, row
// 8 to column 3, row 4 it takes columns 3 to 5 of rows 4 to 8. Columns before the first time
// column and rows without a record are left out.
void TSnapshotCrossfadesForm::SelectCells(int32_t Col1, int32_t Row1, int32_t Col2, int32_t Row2) {
    FSelected.clear();
    for (int32_t r = std::min(Row1, Row2); r <= std::max(Row1, Row2); ++r)
        for (int32_t c = std::max(CrossfadeFirstTimeColumn, std::min(Col1, Col2)); c <= std::max(Col1, Col2); ++c)
            if (RowAt(r)) FSelected.emplace_back(c, r);
    RepaintGrid();
}

void TSnapshotCrossfadesForm::GridTouched(int32_t XPos, int32_t YPos) {
    int32_t col, row;
    if (!Grid->MouseToCell(XPos, YPos, col, row)) return;
    // Set only when the touch began on a cell, so that a slide begun elsewhere does not change the
    // selection.
    FTouching = true;
    CellTouched(col, row);
}

void TSnapshotCrossfadesForm::TouchForm(uint8_t State, int32_t XPos, int32_t YPos) {
    // The base class handles the touch first and may close the form, so the members are not used
    // again until the token has been checked.
    std::weak_ptr<bool> alive = AliveToken();
    TListForm::TouchForm(State, XPos, YPos);
    if (!alive.lock()) return;
    if (State == tsRelease) FTouching = false;
    if (State != tsSlide || !FTouching) return;
    int32_t col, row;
    // The position is relative to the form while the grid expects one inside its border. With the
    // grid at 4 and a border of 1, X 100 becomes 95.
    const TRect b = Grid->BoundsRect();
    if (Grid->MouseToCell(XPos - b.Left - Grid->BorderWidth(), YPos - b.Top - Grid->BorderWidth(), col, row))
        RangeTouched(col, row);
}

// Chooses what a first touch selects by where it lands: a column header, the fold sign, a name, an
// unfolded type header or a single time. Apart from folding, it also sets the anchor from which a
// slide extends.
void TSnapshotCrossfadesForm::CellTouched(int32_t ACol, int32_t ARow) {
    const int32_t last = CrossfadeColumnCount - 1, rows = static_cast<int32_t>(Rows.size());
    if (ARow == 0) {
        // The column header: the column for every row.
        if (ACol < CrossfadeFirstTimeColumn) return;
        SelectCells(ACol, 1, ACol, rows);
        FAnchorCol = ACol;
        // An anchor row of 0 stands for the whole column; RangeTouched then spans all rows.
        FAnchorRow = 0;
        SetFadeTime(ACol, 1);
        return;
    }
    const tCrossfadeRow* r = RowAt(ARow);
    if (!r) return;
    if (!r->Channel && ACol == 0) {
        // Fold or unfold the type.
        const bool wasAllFolded = SnapshotCrossfadesFormAllFolded();
        ScopeFoldSet().flip(r->ChannelType);
        // Folding renumbers the rows below, so the old selection would name different channels.
        ClearSelection();
        if (wasAllFolded != SnapshotCrossfadesFormAllFolded()) {
            // The form changes height only when the last type is folded or the first one opened,
            // by 9 * 26 = 234. The top moves by the same amount the other way, so the bottom edge
            // stays in place.
            const int32_t grow = (SnapshotCrossfadesFormAllFolded() ? -1 : 1) * (UnfoldedRows - FoldedRows) * SnapshotCrossfadesFormRowHeight;
            SetBounds(Left(), Top() - grow, Width(), Height() + grow);
        }
        GetValues();
        return;
    }
    FAnchorCol = ACol;
    FAnchorRow = ARow;
    if (ACol < CrossfadeFirstTimeColumn) {
        SelectCells(CrossfadeFirstTimeColumn, ARow, last, ARow);
        SetFadeTime(CrossfadeFirstTimeColumn, ARow);
    } else if (!r->Channel && !ScopeFoldSet().test(r->ChannelType)) {
        // An unfolded header: its column down through the rows under the same name.
        const std::string name = CrossfadeGroupName(r->ChannelType);
        // Names are compared rather than types, so types sharing a group name are taken together.
        // The end of the list gives null and stops the loop.
        int32_t end = ARow;
        while (RowAt(end + 1) && CrossfadeGroupName(RowAt(end + 1)->ChannelType) == name) ++end;
        SelectCells(ACol, ARow, ACol, end);
        SetFadeTime(ACol, ARow);
    } else {
        SelectCells(ACol, ARow, ACol, ARow);
        SetFadeTime(ACol, ARow);
    }
    // The current cell is kept on a time column, because GetValues later fills the fade editor
    // from it.
    Grid->SetCol(std::max(ACol, CrossfadeFirstTimeColumn));
    Grid->SetRow(ARow);
}

void TSnapshotCrossfadesForm::RangeTouched(int32_t ACol, int32_t ARow) {
    // Without an anchor from an earlier touch there is nothing to extend.
    if (FAnchorRow < 0) return;
    const int32_t last = CrossfadeColumnCount - 1;
    int32_t fromCol = FAnchorCol, toCol = ACol, fromRow = FAnchorRow, toRow = ARow;
    // If either end lies in the number or name columns, whole rows are selected.
    if (ACol < CrossfadeFirstTimeColumn || FAnchorCol < CrossfadeFirstTimeColumn) {
        fromCol = CrossfadeFirstTimeColumn;
        toCol = last;
    }
    if (FAnchorRow == 0 || ARow == 0) {
        fromRow = 1;
        toRow = static_cast<int32_t>(Rows.size());
    } else if (const tCrossfadeRow* r = RowAt(ARow); r && !r->Channel) {
        // A header keeps the row the range had reached.
        toRow = Grid->Row();
    }
    SelectCells(fromCol, fromRow, toCol, toRow);
    if (toRow >= 1) Grid->SetRow(toRow);
}

// Loads the editor with a cell's time without this counting as an edit. A cell that has no time
// shows 0; a place outside the time columns leaves the editor's value as it was.
void TSnapshotCrossfadesForm::SetFadeTime(int32_t ACol, int32_t ARow) {
    const tCrossfadeRow* r = RowAt(ARow);
    const bool was = FSetting;
    FSetting = true;
    FadeTimeFrame->SetDecimal(Decimal());
    if (r && ACol >= CrossfadeFirstTimeColumn && ACol < CrossfadeColumnCount)
        FadeTimeFrame->SetValue(std::max(0, r->Times[static_cast<size_t>(ACol)]));
    FSetting = was;
}

// Puts the stored wait time back into its editor, as after a refused edit.
void TSnapshotCrossfadesForm::SetWaitTime() {
    const tConsoleSnapshot* s = SnapshotList().Snapshot(SurfaceSnapshot);
    const bool was = FSetting;
    FSetting = true;
    WaitTimeFrame->SetDecimal(Decimal());
    WaitTimeFrame->SetValue(s ? s->CrossfadeWaitTime : 0);
    FSetting = was;
}

// An edit goes to the snapshots selected for a range edit, or else to the surface snapshot alone.
// The result is empty when neither exists, and then no command is sent.
std::vector<int32_t> TSnapshotCrossfadesForm::TargetSnapshots() const {
    std::vector<int32_t> out;
    const tSnapshotsPanel& panel = SnapshotsPanel();
    if (panel.Action == paRangeEdit && !panel.SelectList.empty()) {
        for (const tConsoleSnapshot* s : panel.SelectList) out.push_back(SnapshotList().IndexOf(s));
    } else if (SnapshotList().Snapshot(SurfaceSnapshot)) {
        out.push_back(SurfaceSnapshot);
    }
    return out;
}

void TSnapshotCrossfadesForm::ApplyFadeTime(const tCrossfadeRow& Row, int32_t ACol, int32_t Time) {
    const uint8_t m = ColumnModuleID(ACol, Row.ChannelType);
    // A column that has no module for this channel type has nothing to set.
    if (m == 0) return;
    // A channel row addresses its channel by ID, a header row the whole type by its number.
    const uint32_t target = Row.Channel ? Row.Channel->ChannelID : Row.ChannelType;
    const auto run = [&](int32_t Snapshot, uint8_t Module, uint32_t Target) {
        // The sub ID carries the module and the value packs target and time: target 0x0305 with
        // time 250 is 0x030500FA. The time must lie within 0 to 65535, or it would run into the
        // target's bits.
        CommandList().Execute(X, static_cast<uint16_t>(Module * 256 + scfModuleBase), Snapshot,
                              static_cast<int32_t>(Target << 16 | static_cast<uint32_t>(Time)), true);
    };
    for (int32_t snapshot : TargetSnapshots()) {
        run(snapshot, m, target);
        // A multi's members fade their faders with it.
        if (m != mtControlGroup || Row.ChannelType != ctMultis || !Console()) continue;
        std::vector<const tChannel*> multis;
        if (Row.Channel) {
            if (const tChannel* c = Console()->FindChannelID(Row.Channel->ChannelID)) multis.push_back(c);
        } else if (const tGroup* g = Console()->FindGroup(ctMultis)) {
            // A header row stands for the type, so the members of every multi in the group are
            // included.
            for (const tChannel* c : *g) multis.push_back(c);
        }
        for (const tChannel* multi : multis)
            for (int32_t i = 0; i < GetMultiCount(*multi); ++i)
                if (const tChannel* member = GetMultiMember(*multi, i)) run(snapshot, mtFader, member->DataRec.ID);
    }
}

// Sends the edited time to each selected cell. A refused edit puts the stored time back.
void TSnapshotCrossfadesForm::FadeTimeChange(TObject*) {
    if (FSetting) return;
    if (!Allowed()) {
        SetFadeTime(Grid->Col(), Grid->Row());
        return;
    }
    // The command carries 16 bits of time; a longer one is held at the longest.
    const int32_t time = std::min<int32_t>(static_cast<int32_t>(FadeTimeFrame->Value()), LongestFade);
    // Held over the whole batch: each command can report a change, and rebuilding the rows after
    // every one would be wasted work. One GetValues at the end shows the result.
    FSetting = true;
    const std::vector<std::pair<int32_t, int32_t>> cells = FSelected;
    // Rows are rebuilt by the commands: take copies of the selected rows first.
    std::vector<std::pair<tCrossfadeRow, int32_t>> work;
    for (const auto& [c, r] : cells)
        if (const tCrossfadeRow* row = RowAt(r); row && c >= CrossfadeFirstTimeColumn) {
            // A header row edits its type only while folded.
            if (!row->Channel && !ScopeFoldSet().test(row->ChannelType)) continue;
            work.emplace_back(*row, c);
        }
    for (const auto& [row, c] : work) ApplyFadeTime(row, c, time);
    FSetting = false;
    GetValues();
}

void TSnapshotCrossfadesForm::WaitTimeChange(TObject*) {
    if (FSetting) return;
    if (!Allowed() || !SnapshotList().Snapshot(SurfaceSnapshot)) {
        SetWaitTime();
        return;
    }
    const int32_t wait = std::min<int32_t>(static_cast<int32_t>(WaitTimeFrame->Value()), LongestFade);
    FSetting = true;
    // The wait time belongs to the snapshot as a whole, so one command for each target is enough
    // and the selected cells play no part.
    for (int32_t snapshot : TargetSnapshots()) CommandList().Execute(X, scfWaitTime, snapshot, wait, true);
    FSetting = false;
    GetValues();
}

void TSnapshotCrossfadesForm::ScrollToChannel(uint16_t aChannel) {
    // The high byte of the ID is the channel type, 3 for 0x0305. A folded type has no channel rows
    // to scroll to.
    if (ScopeFoldSet().test(aChannel >> 8)) return;
    for (int32_t row = 1; row <= static_cast<int32_t>(Rows.size()); ++row)
        if (RowChannelID(Rows[static_cast<size_t>(row - 1)]) == aChannel) {
            // Puts the channel about the middle: row 40 with 19 rows visible gives top row 31.
            // SetTopRow catches results below 1.
            SetTopRow(row - Grid->VisibleRowCount() / 2);
            return;
        }
}

void TSnapshotCrossfadesForm::GetDecimalValues() {
    const bool was = FSetting;
    FSetting = true;
    TimeFramesButton->SetValue(Decimal() ? 0 : 1);
    TimeDecimalButton->SetValue(Decimal() ? 1 : 0);
    FSetting = was;
}

void TSnapshotCrossfadesForm::DecimalButtonChange(TObject* Sender) {
    if (FSetting) return;
    if (Allowed()) {
        // The command's value is 1 for decimal and 0 for frames. The frames button is therefore
        // inverted: pressing it sends 0 and releasing it sends 1, so either button can switch the
        // display.
        const int32_t value = Sender == TimeFramesButton ? 1 - TimeFramesButton->Value() : TimeDecimalButton->Value();
        CommandList().Execute(SnapshotCommandSection, FramesOrDecimalSubID, 0, value, true);
    }
    // Also run after a refusal, because the latched button has already changed and must show the
    // real setting again.
    GetValues();
}

void TSnapshotCrossfadesForm::CrossfadesCloseButtonChange(TObject*) {
    BringToFront();
    // Closing goes through the command, so that mirrored consoles close theirs too.
    CommandList().Execute(X, scfCrossfadesPanel, 0, 0, true);
}

int32_t TSnapshotCrossfadesForm::TopRow() const { return Grid->TopRow(); }
int32_t TSnapshotCrossfadesForm::VisibleRowCount() const { return Grid->VisibleRowCount(); }
// Row 0 is the fixed header, so scrolling starts at 1.
void TSnapshotCrossfadesForm::SetTopRow(int32_t Row) { Grid->SetTopRow(std::max(1, Row)); }

void CrossfadesPanelCommand(int32_t Index, int32_t Value, bool ToNetwork) {
    // A value that is not accepted is logged and goes no further, so it does not reach the
    // mirrored consoles.
    if (!ApplyPanelCommandValue(SnapshotCrossfadesFormForm(), Value, MainUnit().MainForm)) {
        WriteLogLine(FormatText("Snapshot crossfades panel command refused: value %d", Value), "SnapshotCrossfadesForm");
        return;
    }
    if (ToNetwork) LinkCalls().NetBroadcastMirrorCommand(X, scfCrossfadesPanel, Index, false, Value);
}

void RegisterCrossfadesPanelCommand() {
    EnsureCommandList();
    RegisterSnapshotCrossfadeCommands();
    // Keeps an item that is already registered, so calling this again adds no second one.
    if (CommandList().Find(X, scfCrossfadesPanel)) return;
    CommandList().CreateItem(X, scfCrossfadesPanel, "Snapshot Crossfades", 204,
                             [](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool ToNetwork) {
                                 CrossfadesPanelCommand(Index, Value, ToNetwork);
                             },
                             0, 1);
}

} // namespace zx
