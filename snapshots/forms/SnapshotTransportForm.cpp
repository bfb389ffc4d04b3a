// The snapshot transport control form.
#include "snapshots/forms/SnapshotTransportForm.h"

#include <algorithm>
#include <string>

#include "foundation/CommandManager.h"
#include "foundation/Globals_Formats.h"
#include "foundation/Globals_Models.h"
#include "foundation/LinkCalls.h"
#include "foundation/LogFile.h"
#include "foundation/Utils.h"
#include "platform/UnitState.h"
#include "session/forms/MainUnit.h"
#include "snapshots/Setlists.h"
#include "snapshots/SnapshotCommands.h"
#include "snapshots/SnapshotData.h"
#include "snapshots/SnapshotTransport.h"
#include "snapshots/forms/SnapshotTimeCells.h"
#include "ui/FormControls.h"
#include "ui/PanelCommand.h"
#include "ui/TimecodeFram.h"
#include "ui/WarningForms.h"

namespace zx {

namespace {

constexpr uint16_t SnapshotTransportFormT = SnapshotTransportCommandSection;
// The sub-number is this base plus the bit's position, so a flag with value 8 (bit 3) is switched
// by 1800/103.
constexpr uint16_t OptionBase = 100;   // 1800/100 + bit switches a bit of the snapshot's options
constexpr uint8_t SnapshotTransportFormSnapshotEditingArea = 5;
constexpr int32_t SnapshotTransportFormColCount = 10, SnapshotTransportFormRowHeight = 22, SnapshotTransportFormGridRows = 16, SnapshotTransportFormGridLeft = 4, SnapshotTransportFormGridTop = 34, SnapshotTransportFormFormLeft = 96;
constexpr int32_t SnapshotTransportFormColWidths[SnapshotTransportFormColCount] = {50, 160, 44, 110, 50, 110, 50, 110, 50, 50};
constexpr TColor TextGrey = 10526880, InactiveTime = 12632256, SnapshotTransportFormNextText = 0x208000, SnapshotTransportFormGroupedText = 192;
constexpr TColor SnapshotTransportFormOutsideSetlist = 0x808080;

// One shared slot for the open form, returned by reference so that the constructor, destructor,
// FormClose and the unit reset all write the same pointer. It is null while no form exists.
TSnapshotTransportForm*& SnapshotTransportFormForm() {
    static TSnapshotTransportForm* f = nullptr;
    return f;
}

// The bool exists only so that its initialiser registers the reset during static initialisation.
// The reset forgets the pointer and does not delete the form.
[[maybe_unused]] const bool SnapshotTransportFormResetRegistered = RegisterUnitReset("SnapshotTransportForm", [] { SnapshotTransportFormForm() = nullptr; });

// The option bit a flag column switches; 0 for the other columns.
uint16_t FlagBit(int32_t ACol) {
    // Each time's flag sits in the column right after the time itself. TimeBit and the cursor step
    // in SelectRow both rely on that order.
    switch (ACol) {
    case TSnapshotTransportForm::PlayColumn: return msTransportPlay;
    case TSnapshotTransportForm::PlayFromActiveColumn: return msPlayFrom;
    case TSnapshotTransportForm::PlayToActiveColumn: return msPlayTo;
    case TSnapshotTransportForm::LocateToActiveColumn: return msLocateTo;
    case TSnapshotTransportForm::StopColumn: return msTransportStop;
    default: return 0;
    }
}

// Counts the shifts needed to bring the highest set bit down to 1: 8 goes 4, 2, 1 and gives 3.
// Both 0 and 1 give 0, so callers must rule out 0 first, as SelectRow does.
uint16_t BitNumber(uint16_t Bit) {
    uint16_t n = 0;
    while (Bit > 1) {
        Bit >>= 1;
        ++n;
    }
    return n;
}

// The active bit of a time column; 0 for the other columns.
uint16_t TimeBit(int32_t ACol) { return FlagBit(ACol + 1) & (msPlayFrom | msPlayTo | msLocateTo); }

// With no current setlist every snapshot counts as inside, so nothing is greyed out.
bool SnapshotTransportFormInCurrentSetlist(const tConsoleSnapshot& S) {
    return !SnapshotSetList().CurrentSetlist() || SnapshotSetList().GetSnapshotEntryIndexFromSetlist(&S) >= 0;
}

} // namespace

TSnapshotTransportForm* SnapshotTransportForm() { return SnapshotTransportFormForm(); }

TSnapshotTransportForm::TSnapshotTransportForm(TComponent* AOwner) : TListForm(AOwner, &SnapshotList()) {
    SetName("SnapshotTransportForm");
    Grid->SetColCount(SnapshotTransportFormColCount);
    Grid->SetDefaultRowHeight(SnapshotTransportFormRowHeight);
    Grid->SetOptions(goFixedVertLine | goFixedHorzLine | goTabs);
    int32_t total = 0;
    for (int32_t c = 0; c < SnapshotTransportFormColCount; ++c) {
        Grid->SetColWidths(c, SnapshotTransportFormColWidths[c]);
        total += SnapshotTransportFormColWidths[c];
    }
    const std::string word = Globals().SnapshotWord;
    const std::string heads[SnapshotTransportFormColCount] = {" num",   "  " + ToLowerText(word) + " name", "PLAY", "      play from",
                                         "active", "          play to", "active", "       locate to", "active", " STOP"};
    // Row 0 holds the headings, so snapshot index i is shown in row i + 1. The whole form converts
    // with ARow - 1.
    for (int32_t c = 0; c < SnapshotTransportFormColCount; ++c) Grid->SetCells(c, 0, heads[c]);
    // The heading plus 16 rows of 22, plus 4, gives 378. The timecode editor then starts at 34 +
    // 378 + 8 = 420 and the form is 500 high.
    const int32_t gridHeight = (SnapshotTransportFormGridRows + 1) * SnapshotTransportFormRowHeight + 4;
    const int32_t below = SnapshotTransportFormGridTop + gridHeight + 8;
    // The form first: the grid and scroller follow its edges.
    SetBounds(SnapshotTransportFormFormLeft, 0, SnapshotTransportFormGridLeft + total + 4 + Scroller->Width() + 8, below + 80);
    Grid->SetBounds(SnapshotTransportFormGridLeft, SnapshotTransportFormGridTop, total + 4, gridHeight);
    Scroller->SetBounds(Grid->Left() + Grid->Width(), SnapshotTransportFormGridTop, Scroller->Width(), gridHeight);
    SelectPanel->SetVisible(false);
    // Only the three time columns can hold the cursor; the flag, number and name columns react to
    // touches but pass the cursor on.
    for (int32_t c : {PlayFromColumn, PlayToColumn, LocateToColumn}) EditColumns.set(static_cast<size_t>(c));
    DefaultEditColumn = PlayFromColumn;
    Grid->OnDrawCell = [this](TObject* S, int32_t C, int32_t R, const TRect& Rc, TGridDrawState St) {
        TransportGridDrawCell(S, C, R, Rc, St);
    };
    TimecodeFrame = MakeTimecodeEditor(this, SnapshotTransportFormGridLeft, below);
    MakeControl<tPXLabel32>(this, "framesLabel", "frames", SnapshotTransportFormGridLeft + 4 + 3 * 42, below, 40, 14);
    TimecodeFrame->TouchTurnTitle = ToUpperText(word) + "S";
    TimecodeFrame->TouchTurnName = "TRANSPORT";
    TimecodeFrame->OnChange = [this](TObject* S) { EditableTimeChange(S); };
    if (CloseButton) CloseButton->OnChange = [this](TObject* S) { TransportCloseButtonChange(S); };
    SnapshotTransportFormForm() = this;
}

// Repeats the cleanup of FormClose for a form destroyed without being closed. The comparison keeps
// the pointer intact if it already refers to another form.
TSnapshotTransportForm::~TSnapshotTransportForm() {
    SnapshotForms().Unregister(this);
    if (SnapshotTransportFormForm() == this) SnapshotTransportFormForm() = nullptr;
}

void TSnapshotTransportForm::FormCreate(TObject* Sender) {
    TListForm::FormCreate(Sender);
    ReadStyleSheet("SnapshotTransportForm");
    SetTitle(Globals().SnapshotWord + " Transport Control");
    // Fixes the position only; the size is whatever the form has after the style sheet was read.
    SetBounds(SnapshotTransportFormFormLeft, 0, Width(), Height());
    SnapshotForms().Register(this);
    GetValues();
    Grid->SetCol(PlayFromColumn);
}

void TSnapshotTransportForm::FormClose(TObject* Sender, TCloseAction& CloseAction) {
    // The editor is finished first, while the form is still registered and reachable through the
    // shared pointer.
    TimecodeFrame->FinishEditing();
    TListForm::FormClose(Sender, CloseAction);
    // Set after the base handler so that it has the last word. The form is freed once closed,
    // which is why it is unregistered and the shared pointer cleared here.
    CloseAction = caFree;
    SnapshotForms().Unregister(this);
    if (SnapshotTransportFormForm() == this) SnapshotTransportFormForm() = nullptr;
}

bool TSnapshotTransportForm::Allowed() const { return CheckLiveSecurity(nullptr, SnapshotTransportFormSnapshotEditingArea, nScreen); }

void TSnapshotTransportForm::GetValues() {
    SetTimecodeDecimal();
    // One row per snapshot plus the heading, and never fewer than 2, so an empty list still leaves
    // a body row under the heading. Five snapshots give 6 rows.
    Grid->SetRowCount(std::max<int32_t>(2, List.Count() + 1));
    TListForm::GetValues();
}

void TSnapshotTransportForm::SetTimecodeDecimal() {
    if (TimecodeFrame->Decimal()) TimecodeFrame->SetDecimal(false);
}

// Writes only the text cells. The flag columns get no text, because TransportGridDrawCell paints
// their ticks straight from MiscScope.
void TSnapshotTransportForm::FillRow(int32_t ARow) {
    const tSnapshotList& l = SnapshotList();
    const tConsoleSnapshot* s = l.Snapshot(ARow - 1);
    if (!s) return;
    Grid->SetCells(NumberColumn, ARow, SnapshotNumberCell(*s, ARow - 1 == l.CurrentSnapshotIndex));
    Grid->SetCells(NameColumn, ARow, s->Name.str());
    Grid->SetCells(PlayFromColumn, ARow, TimecodeText(static_cast<uint32_t>(s->PlayFrom), false));
    Grid->SetCells(PlayToColumn, ARow, TimecodeText(static_cast<uint32_t>(s->PlayTo), false));
    Grid->SetCells(LocateToColumn, ARow, TimecodeText(static_cast<uint32_t>(s->LocateTo), false));
}

// Reads ActiveRow and the grid's column, so both must be set before the call. On a column that is
// not a time, the editor keeps its value and only its title changes.
void TSnapshotTransportForm::LoadFrame() {
    const tConsoleSnapshot* s = SnapshotList().Snapshot(ActiveRow - 1);
    const int32_t col = Grid->Col();
    const char* name = col == PlayFromColumn ? "PLAY FROM"
                       : col == PlayToColumn ? "PLAY TO"
                       : col == LocateToColumn ? "LOCATE TO"
                                               : "TRANSPORT";
    TimecodeFrame->TouchTurnName = name;
    if (s && TimeBit(col) != 0) {
        // Keeps EditableTimeChange from taking the loaded value for a user's edit and sending it
        // back as a command.
        FSetting = true;
        TimecodeFrame->SetValue(col == PlayFromColumn ? s->PlayFrom : col == PlayToColumn ? s->PlayTo : s->LocateTo);
        FSetting = false;
    }
    TimecodeFrame->ShowTouchTurnLCD();
}

void TSnapshotTransportForm::SelectRow(int32_t ACol, int32_t ARow) {
    const tConsoleSnapshot* s = SnapshotList().Snapshot(ARow - 1);
    if (!s) return;
    // The surface snapshot command takes a list index without a setlist and an entry index with
    // one. Row 8 is list index 7, but sends 2 if that snapshot is the setlist's third entry. The
    // option command below keeps using the list index.
    int32_t position = ARow - 1;
    if (SnapshotSetList().CurrentSetlist()) {
        // Rows of snapshots outside the current setlist take no touches.
        position = SnapshotSetList().GetSnapshotEntryIndexFromSetlist(s);
        if (position < 0) return;
    }
    // The commands run below may destroy this form, so the token is checked after each one before
    // any member is touched again.
    std::weak_ptr<bool> alive = AliveToken();
    if (const uint16_t bit = FlagBit(ACol); bit != 0 && Allowed()) {
        // The value sent is the opposite of the flag's present state, so a second touch switches
        // it off again.
        CommandList().Execute(SnapshotCommandSection, static_cast<uint16_t>(OptionBase + BitNumber(bit)), ARow - 1,
                              (s->MiscScope & bit) ? 0 : 1, true);
        if (!alive.lock()) return;
        // A time switched on puts the cursor on it.
        if ((s->MiscScope & bit) && (bit & (msPlayFrom | msPlayTo | msLocateTo))) ACol -= 1;
    }
    CommandList().Execute(SnapshotCommandSection, scSurfaceSnapshot, position, 0, true);
    if (!alive.lock()) return;
    // A touch outside the time columns keeps the cursor's column if that is a time, and otherwise
    // falls back to play from. Touching a name while on play to stays on play to.
    if (!InByteSet(EditColumns, ACol)) ACol = InByteSet(EditColumns, Grid->Col()) ? Grid->Col() : DefaultEditColumn;
    TListForm::SelectRow(ACol, ARow);
    if (!alive.lock()) return;
    // The column must be set before LoadFrame, which picks the time to load from it.
    Grid->SetCol(ACol);
    LoadFrame();
}

void TSnapshotTransportForm::EditableTimeChange(TObject*) {
    if (FSetting) return;
    const int32_t col = Grid->Col();
    if (!SnapshotList().Snapshot(ActiveRow - 1) || TimeBit(col) == 0) return;
    // A refused edit is undone on screen: the row is rewritten from the snapshot and SelectRow
    // reloads the editor with the stored time. The column is a time column here, so this SelectRow
    // call switches no flag.
    if (!Allowed()) {
        FillRow(ActiveRow);
        SelectRow(col, ActiveRow);
        return;
    }
    const uint16_t sub = col == PlayFromColumn ? stPlayFrom : col == PlayToColumn ? stPlayTo : stLocateTo;
    // Addressed by list index, even while a setlist is current.
    CommandList().Execute(SnapshotTransportFormT, sub, ActiveRow - 1, static_cast<int32_t>(TimecodeFrame->Value()), true);
}

void TSnapshotTransportForm::TransportGridDrawCell(TObject* Sender, int32_t ACol, int32_t ARow, const TRect& Rect,
                                                   TGridDrawState State) {
    const tSnapshotList& l = SnapshotList();
    const tConsoleSnapshot* s = ARow >= 1 ? l.Snapshot(ARow - 1) : nullptr;
    // GridDrawCell takes its colours from these two members, so they are changed for one cell and
    // put back afterwards; otherwise the colours would leak into the next cell.
    const TColor cell = CellColour, text = TextColour;
    if (s) {
        // Compared by snapshot and not by row, because the surface index can be a setlist
        // position.
        const bool next = l.GetSnapshot(l.GetSurfaceSnapshotIndex()) == s;
        const bool current = ARow - 1 == l.CurrentSnapshotIndex;
        // Later tests override earlier ones: grey is the default, an inactive time replaces it,
        // and being outside the setlist replaces any text colour chosen before.
        TextColour = TextGrey;
        if (next) CellColour = ScaleColour(Grid->Color(), 0.8f);
        if (ACol <= NameColumn) {
            // The next snapshot's colour wins over the grouped colour, and the current snapshot
            // shares it in the number cell only.
            if (next || (current && ACol == NumberColumn)) TextColour = SnapshotTransportFormNextText;
            else if (s->IsGrouped() && (l.GroupOptions & 1)) TextColour = SnapshotTransportFormGroupedText;
            else TextColour = clWhite;
        }
        if (const uint16_t bit = TimeBit(ACol); bit != 0 && !(s->MiscScope & bit)) TextColour = InactiveTime;
        if (!SnapshotTransportFormInCurrentSetlist(*s)) TextColour = SnapshotTransportFormOutsideSetlist;
        if (current && ACol == NumberColumn) CellColour = ActiveColour;
    }
    GridDrawCell(Sender, ACol, ARow, Rect, State);
    CellColour = cell;
    TextColour = text;
    // Drawn after the cell itself, since the cell's painting would cover the tick.
    if (s && FlagBit(ACol) != 0 && (s->MiscScope & FlagBit(ACol))) DrawCellTick(Grid->Canvas(), Rect, clWhite);
}

void TSnapshotTransportForm::TransportCloseButtonChange(TObject*) {
    BringToFront();
    // Closing goes through the same command as opening, so the snapshot forms refresh and the
    // mirrored consoles follow.
    CommandList().Execute(SnapshotTransportFormT, stTransportForm, 0, 0, true);
}

int32_t TSnapshotTransportForm::TopRow() const { return Grid->TopRow(); }
int32_t TSnapshotTransportForm::VisibleRowCount() const { return Grid->VisibleRowCount(); }
// Row 0 is the heading, so the first row that can be scrolled to the top is 1.
void TSnapshotTransportForm::SetTopRow(int32_t Row) { Grid->SetTopRow(std::max(1, Row)); }

void SnapshotTransportFormCommand(int32_t Index, int32_t Value, bool ToNetwork) {
    // A refused value is logged and stops here, so nothing is refreshed or broadcast unless it was
    // applied locally.
    if (!ApplyPanelCommandValue(SnapshotTransportFormForm(), Value, MainUnit().MainForm)) {
        WriteLogLine(FormatText("Snapshot transport form command refused: value %d", Value), "SnapshotTransportForm");
        return;
    }
    SnapshotForms().GetValues();
    if (ToNetwork) LinkCalls().NetBroadcastMirrorCommand(SnapshotTransportFormT, stTransportForm, Index, false, Value);
}

void RegisterSnapshotTransportFormCommand() {
    EnsureCommandList();
    RegisterSnapshotTransportCommands();
    // Makes repeated calls harmless: the item is created only if the command list does not have it
    // yet.
    if (CommandList().Find(SnapshotTransportFormT, stTransportForm)) return;
    CommandList().CreateItem(SnapshotTransportFormT, stTransportForm, "Snapshot Transport", 204,
                             [](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool ToNetwork) {
                                 SnapshotTransportFormCommand(Index, Value, ToNetwork);
                             },
                             0, 1);
}

} // namespace zx
