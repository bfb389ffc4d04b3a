// The GPO relays panel.
#include "snapshots/forms/SnapshotRelaysForm.h"

#include <algorithm>
#include <string>

#include "foundation/CommandManager.h"
#include "foundation/Globals_Models.h"
#include "foundation/IOCalls.h"
#include "foundation/LinkCalls.h"
#include "foundation/LogFile.h"
#include "foundation/SessionListeners.h"
#include "platform/UnitState.h"
#include "session/forms/MainUnit.h"
#include "snapshots/AutomationPlay.h"
#include "snapshots/Setlists.h"
#include "snapshots/SnapshotData.h"
#include "snapshots/SnapshotRelays.h"
#include "ui/FormControls.h"
#include "ui/PanelCommand.h"
#include "ui/WarningForms.h"

namespace zx {

namespace {

// Shows for each snapshot which GPO relays it switches and lets a touch change them, with the live
// relay outputs and the recall scope of each relay beneath the grid. Rows follow the whole
// snapshot list even when a setlist is current, so SelectRow must translate a row into a setlist
// position before choosing the next snapshot. Edits leave as commands, and GetValues reads the
// results back. FSettingValues is shared by GetValues and the scope buttons, so that writing a
// button is not taken for a touch. FormCreate fits the columns to the relays present before it
// makes their indicators.
constexpr uint16_t RecallGPOsScopeSubID = 101;
constexpr uint16_t SnapshotRelaysFormSurfaceSnapshotSubID = 187;
constexpr uint8_t SnapshotRelaysFormSnapshotEditingArea = 5;
constexpr int32_t SnapshotRelaysFormRowHeight = 22, SnapshotRelaysFormDesignedRows = 16, SnapshotRelaysFormNumberWidth = 56, SnapshotRelaysFormNameWidth = 160, ActiveWidth = 44;
constexpr int32_t RelayWidth = 26, SnapshotRelaysFormGridLeft = 4, SnapshotRelaysFormGridTop = 30, SnapshotRelaysFormScreenBottom = 2048;
constexpr int32_t CaptionWidth = 110, IndicatorHeight = 22;
// The next-to-fire row and the grouped rows, as the snapshot list colours them.
constexpr TColor NextColour = 11960681;
constexpr TColor OffColour = 0x404040, OnColour = 0x00C000, PulseColour = 0x00C0FF;

TSnapshotRelaysForm*& SnapshotRelaysFormPanel() {
    static TSnapshotRelaysForm* p = nullptr;
    return p;
}

[[maybe_unused]] const bool SnapshotRelaysFormResetRegistered = RegisterUnitReset("SnapshotRelaysForm", [] { SnapshotRelaysFormPanel() = nullptr; });

// Without a current setlist every snapshot counts as belonging, so no row is greyed.
bool SnapshotRelaysFormInCurrentSetlist(const tConsoleSnapshot* S) {
    return !SnapshotSetList().CurrentSetlist() || SnapshotSetList().GetSnapshotEntryIndexFromSetlist(S) >= 0;
}

// Halves the three colour channels with one shift; the mask clears the bit that each channel would
// pass down to its neighbour. 0x00C0FF becomes 0x00607F.
TColor Dimmed(TColor C) { return (C >> 1) & 0x7F7F7F; }

} // namespace

TSnapshotRelaysForm* SnapshotRelaysForm() { return SnapshotRelaysFormPanel(); }

TSnapshotRelaysForm::TSnapshotRelaysForm(TComponent* AOwner) : TListForm(AOwner, &SnapshotList()) {
    SetName("SnapshotRelaysForm");
    const int32_t gridWidth = SnapshotRelaysFormNumberWidth + SnapshotRelaysFormNameWidth + ActiveWidth + SnapshotRelayCount * RelayWidth + 4;
    // Sixteen rows and the header: 17 * 22 + 4 = 378 pixels.
    const int32_t gridHeight = (SnapshotRelaysFormDesignedRows + 1) * SnapshotRelaysFormRowHeight + 4;
    SetBounds(0, 0, gridWidth + SnapshotRelaysFormGridLeft + 30, SnapshotRelaysFormGridTop + gridHeight + 2 * IndicatorHeight + 24);
    // Built for the full number of relays; FormCreate takes away the columns that the local
    // hardware does not have.
    Grid->SetColCount(FirstRelayColumn + SnapshotRelayCount);
    Grid->SetRowCount(2);
    Grid->SetFixedRows(1);
    Grid->SetDefaultRowHeight(SnapshotRelaysFormRowHeight);
    Grid->SetOptions(0);
    Grid->SetColWidths(NumberColumn, SnapshotRelaysFormNumberWidth);
    Grid->SetColWidths(NameColumn, SnapshotRelaysFormNameWidth);
    Grid->SetColWidths(ActiveColumn, ActiveWidth);
    for (int32_t c = FirstRelayColumn; c < Grid->ColCount(); ++c) Grid->SetColWidths(c, RelayWidth);
    Grid->SetBounds(SnapshotRelaysFormGridLeft, SnapshotRelaysFormGridTop, gridWidth, gridHeight);
    Scroller->SetBounds(Grid->Left() + Grid->Width(), SnapshotRelaysFormGridTop, 22, Grid->Height());
    SelectPanel->SetVisible(false);
    Grid->OnDrawCell = [this](TObject* S, int32_t C, int32_t R, const TRect& Rc, TGridDrawState St) {
        RelaysGridDrawCell(S, C, R, Rc, St);
    };
    // 30 + 378 + 4 = 412 for the indicators; the scope buttons follow 24 pixels lower, at 436.
    const int32_t below = SnapshotRelaysFormGridTop + gridHeight + 4;
    StateCaption = MakeControl<tPXLabel32>(this, "StateCaption", "Current State  :", SnapshotRelaysFormGridLeft, below, CaptionWidth,
                                           IndicatorHeight);
    ScopeCaption = MakeControl<tPXLabel32>(this, "ScopeCaption", "Recall Scope :", SnapshotRelaysFormGridLeft,
                                           below + IndicatorHeight + 2, CaptionWidth, IndicatorHeight);
    // The first relay's pair as designed; CreateIndicators copies it for the others.
    const int32_t left = SnapshotRelaysFormGridLeft + SnapshotRelaysFormNumberWidth + SnapshotRelaysFormNameWidth + ActiveWidth;
    // Starts at 264, the left edge of the first relay column, and is 2 pixels narrower than the
    // column so that neighbours stay apart.
    GPOIndicators.push_back(MakeControl<tPXButton32>(this, "GPOIndicator", "", left, below, RelayWidth - 2, IndicatorHeight));
    // Only displays the live output, so it takes no touches.
    GPOIndicators[0]->SetEnabled(false);
    ScopeButtons.push_back(MakeControl<tPXButton32>(this, "GPOScopeButton", "", left, below + IndicatorHeight + 2,
                                                    RelayWidth - 2, IndicatorHeight));
    ScopeButtons[0]->SetLatching(true);
    // Tags count relays from 0, while the command counts from 1.
    ScopeButtons[0]->Tag = 0;
    ScopeButtons[0]->OnChange = [this](TObject* S) { GPOScopeButtonChange(S); };
    if (CloseButton) CloseButton->OnChange = [this](TObject* S) { CloseButtonChange(S); };
    SnapshotRelaysFormPanel() = this;
    FScopeChanged = SubscribeSession(RelayRecallScopeChanged, [this] {
        // While the form itself is setting values, the notice comes from its own change, and a
        // refresh would write to the button still being handled.
        if (!FSettingValues) GetValues();
    });
}

TSnapshotRelaysForm::~TSnapshotRelaysForm() {
    SnapshotForms().Unregister(this);
    if (SnapshotRelaysFormPanel() == this) SnapshotRelaysFormPanel() = nullptr;
}

void TSnapshotRelaysForm::FormCreate(TObject* Sender) {
    // Stands the form on the bottom line: at the designed height of 476 the top is at 2048 - 476 =
    // 1572.
    SetBounds(0, SnapshotRelaysFormScreenBottom - Height(), Width(), Height());
    // More relays than the grid has columns are cut to that number, and a negative count is
    // treated as none.
    RelayCount = std::clamp(LinkCalls().LocalIORelayCount(), 0, SnapshotRelayCount);
    // Fewer relays: the panel narrows by the columns it drops.
    const int32_t dropped = SnapshotRelayCount - RelayCount;
    if (dropped > 0) {
        // Measured before the column count changes, while the last column is still there. Four
        // missing relays make the form 4 * 26 = 104 pixels narrower.
        const int32_t narrower = dropped * Grid->ColWidths(Grid->ColCount() - 1);
        // Worked out before the form is resized, because the grid's own width moves with the form
        // and could no longer be used as the starting point.
        const int32_t gridWidth = Grid->Width() - narrower;
        Grid->SetColCount(Grid->ColCount() - dropped);
        // The form first: the grid follows the form's edges.
        SetWidth(Width() - narrower);
        Grid->SetWidth(gridWidth);
        Scroller->SetLeft(Grid->Left() + Grid->Width());
    }
    // Needs RelayCount, and comes before GetValues so that each relay has its pair of controls to
    // be written to.
    CreateIndicators();
    TListForm::FormCreate(Sender);
    const int32_t rows = SnapshotRelaysFormDesignedRows + 1;
    // The header plus sixteen whole rows and 2 pixels, so no row is cut off at the bottom.
    Grid->SetHeight(Grid->RowHeights(0) + (rows - 1) * Grid->DefaultRowHeight() + 2);
    Scroller->SetHeight(Grid->Height());
    std::string word = Globals().SnapshotWord;
    SetTitle(word + " GPO Relays");
    Grid->SetCells(NumberColumn, 0, "num");
    Grid->SetCells(NameColumn, 0, "name");
    Grid->SetCells(ActiveColumn, 0, "active");
    for (int32_t n = 1; n <= RelayCount; ++n) Grid->SetCells(FirstRelayColumn + n - 1, 0, std::to_string(n));
    DefaultEditColumn = 2;
    SnapshotForms().Register(this);
    ReadStyleSheet("SnapshotRelaysForm");
    GetValues();
}

void TSnapshotRelaysForm::CreateIndicators() {
    for (int32_t n = 2; n <= RelayCount; ++n) {
        tPXButton32& first = *GPOIndicators[0];
        tPXButton32& scope = *ScopeButtons[0];
        // The pair for relay 1 comes from the constructor, so relay 3 stands 2 * 26 = 52 pixels to
        // its right and gets tag 2.
        const int32_t dx = (n - 1) * RelayWidth;
        auto* i = MakeControl<tPXButton32>(this, "GPOIndicator" + std::to_string(n), "", first.Left() + dx, first.Top(),
                                           first.Width(), first.Height());
        i->SetEnabled(false);
        auto* s = MakeControl<tPXButton32>(this, "GPOScopeButton" + std::to_string(n), "", scope.Left() + dx, scope.Top(),
                                           scope.Width(), scope.Height());
        s->SetLatching(true);
        s->Tag = n - 1;
        s->OnChange = [this](TObject* S) { GPOScopeButtonChange(S); };
        GPOIndicators.push_back(i);
        ScopeButtons.push_back(s);
    }
    // Without relays there is nothing to show beneath the grid.
    for (size_t i = static_cast<size_t>(std::max(RelayCount, 0)); i < GPOIndicators.size(); ++i) {
        // With one relay or more the lists hold exactly RelayCount pairs and this loop does
        // nothing; with none it hides the designed first pair.
        GPOIndicators[i]->SetVisible(false);
        ScopeButtons[i]->SetVisible(false);
    }
}

void TSnapshotRelaysForm::FormClose(TObject* Sender, TCloseAction& Action) {
    TListForm::FormClose(Sender, Action);
    Action = caFree;
    SnapshotForms().Unregister(this);
    // Cleared now and not at destruction, because caFree leaves the form alive a little longer and
    // a new open request must not find it.
    if (SnapshotRelaysFormPanel() == this) SnapshotRelaysFormPanel() = nullptr;
}

void TSnapshotRelaysForm::GetValues() {
    // Setting a scope button can raise its change event; with this flag GPOScopeButtonChange
    // ignores it instead of sending the value back as a command.
    FSettingValues = true;
    TListForm::GetValues();
    const std::array<uint32_t, 2> live = IOCalls().RelayOutputs();
    for (int32_t n = 1; n <= RelayCount && n <= static_cast<int32_t>(GPOIndicators.size()); ++n) {
        // Relay n is bit n - 1 of the first output word: a word of 5 lights relays 1 and 3.
        GPOIndicators[static_cast<size_t>(n - 1)]->SetValue((live[0] >> (n - 1)) & 1u);
        ScopeButtons[static_cast<size_t>(n - 1)]->SetValue(RelayInRecallScope(SnapshotList(), n) ? 1 : 0);
    }
    FSettingValues = false;
}

void TSnapshotRelaysForm::FillRow(int32_t ARow) {
    const tSnapshotList& l = SnapshotList();
    // The row is looked up in the whole list, not in the current setlist, and a row past its end
    // is left as it is.
    const tConsoleSnapshot* s = l.Snapshot(ARow - 1);
    if (!s) return;
    std::string number = SnapshotNumberToStr(s->Number);
    if (s->GroupNumber != 0) number = "+" + number;
    if (ARow - 1 == l.CurrentSnapshotIndex && l.ChangedSinceSnapshot != 0) number += "*";
    Grid->SetCells(NumberColumn, ARow, number);
    Grid->SetCells(NameColumn, ARow, s->Name.str());
}

// No row counts as selected for the base class; the row markings come from the cell colours in
// RelaysGridDrawCell.
bool TSnapshotRelaysForm::IsSelected(int32_t) { return false; }

void TSnapshotRelaysForm::RelaysGridDrawCell(TObject* Sender, int32_t ACol, int32_t ARow, const TRect& Rect,
                                             TGridDrawState State) {
    const tSnapshotList& l = SnapshotList();
    const tConsoleSnapshot* s = ARow >= 1 ? l.Snapshot(ARow - 1) : nullptr;
    // Saved because the row colour is passed to GridDrawCell through this field. It is put back
    // before the early returns below, so no colour leaks into the next cell.
    const TColor cell = CellColour;
    if (s) {
        // The snapshot list colours: current in the active colour, next to fire in its own.
        if (ARow - 1 == l.CurrentSnapshotIndex) CellColour = ActiveColour;
        else if (ARow - 1 == l.SurfaceSnapshotIndex) CellColour = NextColour;
        else if (!SnapshotRelaysFormInCurrentSetlist(s)) CellColour = 0x808080;
    }
    GridDrawCell(Sender, ACol, ARow, Rect, State);
    CellColour = cell;
    // The header and the two text columns are complete after GridDrawCell.
    if (!s || ACol < ActiveColumn) return;
    TCanvas& c = Grid->Canvas();
    const bool recalled = (s->MiscScope & msRelays) != 0;
    if (ACol == ActiveColumn) {
        if (!recalled) return;
        // The tick.
        c.Pen.Style = psSolid;
        c.Pen.Width = 2;
        c.Pen.Color = clWhite;
        const int32_t x = (Rect.Left + Rect.Right) / 2, y = (Rect.Top + Rect.Bottom) / 2;
        // Around a centre of (100, 50) the stroke runs from (94, 50) down to (98, 54) and up to
        // (106, 45).
        c.MoveTo(x - 6, y);
        c.LineTo(x - 2, y + 4);
        c.LineTo(x + 6, y - 5);
        return;
    }
    // Relay columns start after the active column, so the first of them is relay 1. State 1 is on,
    // 2 is pulse, and anything else is drawn as off.
    const int32_t state = SnapshotRelayState(*s, ACol - FirstRelayColumn + 1);
    TColor colour = state == 2 ? PulseColour : state == 1 ? OnColour : OffColour;
    // Light images while the snapshot does not recall its relays.
    if (!recalled) colour = Dimmed(colour);
    c.Brush.Style = bsSolid;
    c.Brush.Color = colour;
    // Five pixels are left free on each side, so a 26 by 22 cell shows a 16 by 12 block and the
    // row colour stays visible around it.
    c.FillRect(TRect{Rect.Left + 5, Rect.Top + 5, Rect.Right - 5, Rect.Bottom - 5});
}

// Two numberings are in use: the edit commands take the index in the whole list, the selecting
// command takes the position in the current setlist. A snapshot at index 7 that is entry 2 is
// edited as 7 and selected as 2.
void TSnapshotRelaysForm::SelectRow(int32_t ACol, int32_t ARow) {
    tSnapshotList& l = SnapshotList();
    const int32_t index = ARow - 1;
    tConsoleSnapshot* s = l.Snapshot(index);
    if (!s) return;
    int32_t position = index;
    if (SnapshotSetList().CurrentSetlist()) {
        position = SnapshotSetList().GetSnapshotEntryIndexFromSetlist(s);
        // A snapshot outside the current setlist can be neither edited nor selected here.
        if (position < 0) return;
    }
    // Taken before the first command, because any of them may end in this form being destroyed.
    std::weak_ptr<bool> alive = AliveToken();
    // A refusal skips only the edit; the touched row still becomes the next snapshot below.
    if (CheckLiveSecurity(nullptr, SnapshotRelaysFormSnapshotEditingArea, nScreen)) {
        if (ACol == ActiveColumn) {
            CommandList().Execute(SnapshotCommandSection, RecallGPOsScopeSubID, index, (s->MiscScope & msRelays) ? 0 : 1,
                                  true);
        } else if (ACol >= FirstRelayColumn && ACol < FirstRelayColumn + RelayCount) {
            const int32_t relay = ACol - FirstRelayColumn + 1;
            // Each touch moves on by one state: off, on, pulse, then off again.
            const int32_t next = (SnapshotRelayState(*s, relay) + 1) % 3;
            // Relay and state travel in one value, the relay in the upper part: relay 3 to pulse
            // is 3 * 65536 + 2 = 196610.
            CommandList().Execute(SnapshotRelaysCommandSection, SnapshotGPORelaySubID, index, relay * 65536 + next, true);
            UpdateRelayRecallFlag(index);
            UpdateRelayRecallFlag(index + 1);
        }
    }
    if (!alive.lock()) return;
    CommandList().Execute(SnapshotCommandSection, SnapshotRelaysFormSurfaceSnapshotSubID, position, 0, true);
    if (!alive.lock()) return;
    TListForm::SelectRow(ACol, ARow);
}

void TSnapshotRelaysForm::GPOScopeButtonChange(TObject* Sender) {
    auto* b = dynamic_cast<tPXButton32*>(Sender);
    if (!b || FSettingValues) return;
    // Held during the command so that the scope notice it causes does not make this form refresh
    // the button in the middle of its own event.
    FSettingValues = true;
    CommandList().Execute(SnapshotRelaysCommandSection, GPORecallScopeSubID, b->Tag + 1, b->Value() != 0 ? 1 : 0, true);
    FSettingValues = false;
}

void TSnapshotRelaysForm::CloseButtonChange(TObject*) {
    // Done before the command, after which the form may no longer exist.
    BringToFront();
    CommandList().Execute(SnapshotRelaysCommandSection, SnapshotRelaysPanelSubID, 0, 0, true);
}

int32_t TSnapshotRelaysForm::TopRow() const { return Grid->TopRow(); }
int32_t TSnapshotRelaysForm::VisibleRowCount() const { return Grid->VisibleRowCount(); }
void TSnapshotRelaysForm::SetTopRow(int32_t Row) { Grid->SetTopRow(Row); }

void SnapshotRelaysPanelCommand(int32_t Index, int32_t Value, bool ToNetwork) {
    // Values outside -1 to 2 are logged and dropped before they reach the panel or the network.
    if (Value < -1 || Value > 2) {
        WriteLogLine(FormatText("Snapshot relays panel command refused: value %d", Value), "SnapshotRelaysForm");
        return;
    }
    // The request is kept as it came in and is what the other consoles receive, so a toggle is
    // passed on as -1.
    const int32_t asked = Value;
    ApplyPanelCommandValue(SnapshotRelaysFormPanel(), Value, MainUnit().MainForm);
    // Has the snapshot views read their values again after the panel has opened or closed.
    SnapshotForms().GetValues();
    if (ToNetwork)
        LinkCalls().NetBroadcastMirrorCommand(SnapshotRelaysCommandSection, SnapshotRelaysPanelSubID, Index, false, asked);
}

void RegisterSnapshotRelaysPanelCommand() {
    EnsureCommandList();
    // A second registration finds the command and leaves it alone.
    if (CommandList().Find(SnapshotRelaysCommandSection, SnapshotRelaysPanelSubID)) return;
    CommandList().CreateItem(SnapshotRelaysCommandSection, SnapshotRelaysPanelSubID, "Snapshot GPO Relays panel", 204,
                             [](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool ToNetwork) {
                                 SnapshotRelaysPanelCommand(Index, Value, ToNetwork);
                             },
                             0, 1);
}

} // namespace zx
