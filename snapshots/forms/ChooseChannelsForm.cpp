// The choose channels panel.
#include "snapshots/forms/ChooseChannelsForm.h"

#include <algorithm>
#include <string>

#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Group.h"
#include "foundation/LinkCalls.h"
#include "foundation/SessionListeners.h"
#include "platform/Exceptions.h"
#include "platform/UnitState.h"
#include "session/forms/MainUnit.h"
#include "snapshots/ChooseChannels.h"

namespace zx {

namespace {

// Shows the console's channel types as header rows with their channels beneath, and switches the
// snapshot view flag of the channels touched. GetValues builds Rows from the console's groups and
// the unfold set, and FillGrid and FillRow turn them into grid text. A touch runs from GridTouched
// through SelectRow and Toggle into the command list, after which the rows are built anew. Opening
// and closing go through ChooseChannelsPanelCommand, which relies on the single panel pointer to
// know whether a panel is open.
constexpr int32_t ChooseChannelsFormRowHeight = 26, ChooseChannelsFormGridLeft = 4, ChooseChannelsFormGridTop = 40, VisibleRows = 20;
constexpr uint16_t FirstBussOutput = 1280, LastBussOutput = 1791;

TChooseChannelsForm*& ChooseChannelsFormPanel() {
    static TChooseChannelsForm* p = nullptr;
    return p;
}

// One bit per channel type, with just the inputs' bit set. Types must stay below 32: std::bitset's
// test and flip throw std::out_of_range beyond that.
std::bitset<32> InputsUnfolded() { return std::bitset<32>(1u << ctInputs); }

// A unit reset forgets the panel without closing it and folds every type but the inputs again.
[[maybe_unused]] const bool ChooseChannelsFormResetRegistered = RegisterUnitReset("ChooseChannelsForm", [] {
    ChooseChannelsFormPanel() = nullptr;
    ChooseChannelsUnfoldSet() = InputsUnfolded();
});

// Rows keep channel IDs, not pointers, so the channel is looked up at each use and callers must
// handle null.
const tChannel* ChannelOf(uint16_t ID) { return Console() ? Console()->FindChannelID(ID) : nullptr; }

} // namespace

std::bitset<32>& ChooseChannelsUnfoldSet() {
    static std::bitset<32> s = InputsUnfolded();
    return s;
}

TChooseChannelsForm* ChooseChannelsForm() { return ChooseChannelsFormPanel(); }

TChooseChannelsForm::TChooseChannelsForm(TComponent* AOwner) : TListForm(AOwner) {
    SetName("ChooseChannelsForm");
    Grid->SetColCount(3);
    Grid->SetFixedRows(1);
    Grid->SetRowCount(2);
    Grid->SetOptions(0);
    Grid->SetDefaultRowHeight(ChooseChannelsFormRowHeight);
    Grid->SetColWidths(0, 44);
    Grid->SetColWidths(1, 130);
    Grid->SetColWidths(2, 45);
    // The form first: the grid follows the form's edges.
    const int32_t gridWidth = 44 + 130 + 45 + 4, gridHeight = (VisibleRows + 1) * ChooseChannelsFormRowHeight + 4;
    // The grid comes to 44 + 130 + 45 + 4 = 223 wide and 21 * 26 + 4 = 550 high (20 rows and the
    // header), the form to 257 by 602.
    SetBounds(0, 0, gridWidth + 34, ChooseChannelsFormGridTop + gridHeight + 12);
    Grid->SetBounds(ChooseChannelsFormGridLeft, ChooseChannelsFormGridTop, gridWidth, gridHeight);
    Scroller->SetBounds(Grid->Left() + Grid->Width(), ChooseChannelsFormGridTop, 22, Grid->Height());
    SelectPanel->SetVisible(false);
    Grid->SetCells(1, 0, "channel name");
    Grid->SetCells(2, 0, "show");
    // The button sends the panel command instead of closing the form itself, so that mirrored
    // consoles close theirs too.
    if (CloseButton) CloseButton->OnChange = [this](TObject* S) { ChooseCloseButtonChange(S); };
    ChooseChannelsFormPanel() = this;
    // A change by command (a macro, another console) shows at once.
    ViewSubscription = SubscribeSession(SnapshotViewChanges, [this](uint16_t) {
        // While SelectRow sends its own commands this is skipped: a header touch can send one per
        // channel, and SelectRow rebuilds once at the end.
        if (!Toggling) GetValues();
    });
}

TChooseChannelsForm::~TChooseChannelsForm() {
    if (ChooseChannelsFormPanel() == this) ChooseChannelsFormPanel() = nullptr;
}

void TChooseChannelsForm::FormCreate(TObject* Sender) {
    TListForm::FormCreate(Sender);
    SetTitle("Choose Channels");
    GetValues();
}

// Rebuilds everything from the console, so rows and fold marks can't drift apart. Without a
// console the list is simply empty.
void TChooseChannelsForm::GetValues() {
    Rows.clear();
    tConsole* console = Console();
    if (console) {
        std::vector<uint8_t> types{ctInputs};
        if (!InputsOnly)
            types.insert(types.end(), {ctNodal, ctAuxOutputs, ctGroupOutputs, ctMatrixInputs, ctMatrixOutputs,
                                       ctGraphicEQs, ctControlGroups});
        for (const uint8_t t : types) {
            const tGroup* g = console->FindGroup(t);
            if (!g || g->Count() == 0) continue;
            // The header goes in before the fold test: a folded type keeps its header, which is
            // where it is unfolded again.
            Rows.push_back({t, 0, true});
            if (!ChooseChannelsUnfoldSet().test(t)) continue;
            for (const tChannel* ch : *g)
                if (ch) Rows.push_back({t, ch->DataRec.ID, false});
        }
    }
    FillGrid();
    Grid->Invalidate();
    RefreshRequired = false;
}

void TChooseChannelsForm::FillGrid() {
    // One fixed row and at least one more. With no rows, grid row 1 is still there and FillRow
    // leaves it blank.
    Grid->SetRowCount(std::max<int32_t>(2, static_cast<int32_t>(Rows.size()) + 1));
    for (int32_t r = 1; r < Grid->RowCount(); ++r) FillRow(r);
}

void TChooseChannelsForm::FillRow(int32_t ARow) {
    // Blanked first, so that a row past the list, or one whose channel is gone, keeps no old text.
    for (int32_t c = 0; c < 3; ++c) Grid->SetCells(c, ARow, "");
    if (ARow < 1 || ARow > static_cast<int32_t>(Rows.size())) return;
    // Grid row 0 is the caption row, so grid row 1 shows Rows[0].
    const tChooseRow& row = Rows[static_cast<size_t>(ARow - 1)];
    if (row.Header) {
        const tGroup* g = Console() ? Console()->FindGroup(row.ChannelType) : nullptr;
        Grid->SetCells(0, ARow, ChooseChannelsUnfoldSet().test(row.ChannelType) ? "-" : "+");
        Grid->SetCells(1, ARow, g ? g->Name.str() : std::string());
    } else if (const tChannel* ch = ChannelOf(row.ChannelID)) {
        Grid->SetCells(0, ARow, GetFormattedNumber(*ch));
        Grid->SetCells(1, ARow, ch->DataRec.Title.str());
    }
    const uint8_t s = ShowState(ARow);
    Grid->SetCells(2, ARow, s == 1 ? "+" : s == 2 ? "x" : s == 3 ? "+ x" : "");
}

uint8_t TChooseChannelsForm::ShowState(int32_t ARow) const {
    if (ARow < 1 || ARow > static_cast<int32_t>(Rows.size())) return 0;
    const tChooseRow& row = Rows[static_cast<size_t>(ARow - 1)];
    if (!row.Header) {
        const tChannel* ch = ChannelOf(row.ChannelID);
        return !ch ? 0 : ch->DataRec.SnapshotView != 0 ? 1 : 2;
    }
    const tGroup* g = Console() ? Console()->FindGroup(row.ChannelType) : nullptr;
    if (!g) return 0;
    // Shown, hidden, shown leaves any true and all false, which gives 3, mixed. Null entries count
    // for neither.
    bool any = false, all = true;
    for (const tChannel* ch : *g) {
        if (!ch) continue;
        const bool shown = ch->DataRec.SnapshotView != 0;
        any = any || shown;
        all = all && shown;
    }
    return all ? 1 : !any ? 2 : 3;
}

void TChooseChannelsForm::GridTouched(int32_t X, int32_t Y) {
    int32_t col = 0, row = 0;
    if (!Grid->MouseToCell(X, Y, col, row) || col < 0) return;
    const int32_t header = Grid->RowHeights(0) * Grid->FixedRows();
    if (Y < header) return;
    // The row is worked out from the row height, not taken from MouseToCell. With a 26 high header
    // and rows and TopRow 1, Y = 100 gives (100 - 26) / 26 = 2, plus 1: row 3.
    SelectRow(col, (Y - header) / std::max(1, Grid->DefaultRowHeight()) + Grid->TopRow());
}

// Value -1 asks the command to flip the flag. The further commands are sent for IDs 1280 to 1791
// with a StereoMode of 2 or more.
void TChooseChannelsForm::Toggle(uint16_t ChannelID) {
    CommandList().Execute(ChooseChannelsCommandSection, ccChannelSnapshotView, ChannelID, -1, true);
    const tChannel* ch = ChannelOf(ChannelID);
    if (!ch || ChannelID < FirstBussOutput || ChannelID > LastBussOutput || ch->DataRec.StereoMode < 2) return;
    // A wide output's legs are channels of their own.
    const uint16_t buss = ch->DataRec.BussID;
    // StereoMode 2 sends one more command, for BussID; 3 sends two, for BussID and BussID + 1.
    for (int32_t i = 0; i <= ch->DataRec.StereoMode - 2; ++i)
        CommandList().Execute(ChooseChannelsCommandSection, ccChannelSnapshotView, buss + i, -1, true);
}

void TChooseChannelsForm::SelectRow(int32_t ACol, int32_t ARow) {
    if (ARow < 1 || ARow > static_cast<int32_t>(Rows.size())) return;
    // A copy, because Rows may be rebuilt or cleared while the commands below run.
    const tChooseRow row = Rows[static_cast<size_t>(ARow - 1)];
    // A command can lead to this form being freed. The token is taken beforehand and tells
    // afterwards whether members may still be touched.
    std::weak_ptr<bool> alive = AliveToken();
    Toggling = true;
    if (!row.Header) {
        Toggle(row.ChannelID);
    } else if (ACol == 0) {
        // Touching a header's first column just folds or unfolds it and sends no command; its
        // other columns switch the channels.
        ChooseChannelsUnfoldSet().flip(row.ChannelType);
        // Folding shifts the rows below, so the old active row number would point at another row.
        ActiveRow = 0;
    } else if (const tGroup* g = Console() ? Console()->FindGroup(row.ChannelType) : nullptr) {
        // Each channel for itself: a mixed type stays mixed, inverted.
        std::vector<uint16_t> ids;
        for (const tChannel* ch : *g)
            if (ch) ids.push_back(ch->DataRec.ID);
        // The IDs were gathered first, so no command runs while the group is being walked.
        for (const uint16_t id : ids) Toggle(id);
    }
    // Must come before Toggling is written: with the form gone, that write would hit freed memory.
    if (!alive.lock()) return;
    Toggling = false;
    GetValues();
}

void TChooseChannelsForm::ChooseCloseButtonChange(TObject*) {
    CommandList().Execute(ChooseChannelsCommandSection, ccChooseChannelsPanel, 0, 0, true);
}

void TChooseChannelsForm::FormClose(TObject* Sender, TCloseAction& Action) {
    TListForm::FormClose(Sender, Action);
    Action = caFree;
    Rows.clear();
    // Cleared on closing as well as in the destructor, so the panel counts as closed from here on.
    // The comparison keeps one form from wiping another's entry.
    if (ChooseChannelsFormPanel() == this) ChooseChannelsFormPanel() = nullptr;
}

void ChooseChannelsPanelCommand(int32_t Index, int32_t Value, bool Notify) {
    TChooseChannelsForm* form = ChooseChannelsFormPanel();
    // A toggle becomes 0 or 1 here, before it is passed on. A mirrored console thus gets the
    // resulting state and ends up the same even if its own panel stood differently.
    if (Value < 0) Value = form ? 0 : 1;
    if (Value == 2) Value = 0;
    // Already as asked: nothing at all, not even passed on.
    if ((Value != 0) == (form != nullptr)) return;
    if (Value == 0) {
        form->Close();
    } else {
        // The constructor enters the new form as the open panel, so nothing is stored here.
        form = CreateForm<TChooseChannelsForm>(MainUnit().MainForm);
        form->Show();
    }
    if (Notify)
        LinkCalls().NetBroadcastMirrorCommand(ChooseChannelsCommandSection, ccChooseChannelsPanel, Index, false, Value);
}

void RegisterChooseChannelsPanelCommand() {
    EnsureCommandList();
    // Makes a repeated call harmless: the command is created once.
    if (CommandList().Find(ChooseChannelsCommandSection, ccChooseChannelsPanel)) return;
    CommandList().CreateItem(ChooseChannelsCommandSection, ccChooseChannelsPanel, "Choose Channels panel", 0,
                             [](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool Notify) {
                                 ChooseChannelsPanelCommand(Index, Value, Notify);
                             },
                             0, 1);
}

} // namespace zx
