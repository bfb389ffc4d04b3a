// The recall scope panel.
#include "snapshots/forms/RecallScopeForm.h"

#include <algorithm>

#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Models.h"
#include "foundation/Globals_Names.h"
#include "foundation/Group.h"
#include "foundation/IOServices.h"
#include "foundation/ChannelServices.h"
#include "foundation/LinkCalls.h"
#include "foundation/LogFile.h"
#include "foundation/SessionListeners.h"
#include "platform/Exceptions.h"
#include "platform/UnitState.h"
#include "session/forms/MainUnit.h"
#include "snapshots/RecallScope.h"
#include "snapshots/ScopeColumns.h"
#include "snapshots/SnapshotData.h"
#include "snapshots/SnapshotForms.h"
#include "snapshots/SnapshotsPanel.h"
#include "ui/PanelCommand.h"
#include "ui/ConfirmForms.h"
#include "ui/FormControls.h"
#include "ui/WarningForms.h"

namespace zx {

namespace {

constexpr uint16_t RecallScopeFormSnapshotCommandSection = 1800;
constexpr uint8_t RecallScopeFormSnapshotEditingArea = 5;
// The fifteen columns are the channel number, the channel name and thirteen scope columns.
// CompactRows is the height FormCreate picks when the whole list is folded.
constexpr int32_t GridColumns = 15, DesignedRows = 19, CompactRows = 12, RecallScopeFormRowHeight = 26;
constexpr int32_t NumberWidth = 60, NameWidth = 150, ScopeWidth = 72, ColumnExtra = 10;
constexpr int32_t RecallScopeFormGridLeft = 4, RecallScopeFormGridTop = 84, ScreenBottom = 2048, PanelLeft = 96;

// Function-local static, handed out by reference so that callers can assign it. It exists from its
// first use, whatever the order in which the static initialisers of different units run.
TRecallScopeForm*& RecallScopeFormPanel() {
    static TRecallScopeForm* p = nullptr;
    return p;
}

// Bit 0 stays clear, as the loop starts at type 1. FormCreate relies on that when it tests whether
// everything is folded.
std::bitset<256> AllFolded() {
    std::bitset<256> s;
    for (size_t t = 1; t < 256; ++t) s.set(t);
    return s;
}

// The variable is there for its initialiser, which enters the reset at program start. The reset
// drops the pointer without deleting a form, and folds the list again.
[[maybe_unused]] const bool RecallScopeFormResetRegistered = RegisterUnitReset("RecallScopeForm", [] {
    RecallScopeFormPanel() = nullptr;
    ScopeFoldSet() = AllFolded();
});

bool RecallScopeFormTheatre() { return ConsoleMapGlobals().TheatreFlag; }

// The console model carries the branded processing when the input strip lists its preamp.
bool RecallScopeFormTamblorModel() {
    // The string serves as a set of bytes, each character being one module type, so a character
    // search answers whether the type is present.
    const std::string types = ChannelModuleTypes(ctInputs);
    return types.find(static_cast<char>(mtTamblorPreAmp)) != std::string::npos;
}

// Both tests read the same mode value, so at most one of the two integrations is enabled at a
// time.
bool RecallScopeFormWavesEnabled() { return IOServices().IntegrationMode == 1; }
bool RecallScopeFormFourierEnabled() { return IOServices().IntegrationMode == 2; }

// Input device types come before every other type; the rest in ascending order.
int32_t TypeRank(uint8_t Type) { return Type >= 27 && Type <= 76 ? Type - 27 : Type + 100; }

// A negative index means the channel has no such module, which becomes null here. Callers must
// test the result.
const tModuleSnapshot* ModuleOf(const tChannelSnapshot& C, uint8_t Type) {
    const int i = C.FindModuleIndex(Type);
    return i < 0 ? nullptr : C.Items(i);
}

// The record is looked up under the module's own type, together with band and parameter. The
// result points into M.Data, so it must not be kept across a change to that module.
const tControllerSnapshot* RecordOf(const tModuleSnapshot& M, uint8_t Band, uint8_t Param) {
    const int32_t i = M.FindControllerIndex(Band, static_cast<uint8_t>(M.TypeID), Param);
    return i < 0 ? nullptr : &M.Data[static_cast<size_t>(i)];
}

std::string RecallScopeFormCut(std::string s, size_t n) {
    if (s.size() > n) s.resize(n);
    return s;
}

} // namespace

std::bitset<256>& ScopeFoldSet() {
    static std::bitset<256> s = AllFolded();
    return s;
}

TRecallScopeForm* RecallScopeForm() { return RecallScopeFormPanel(); }

// Builds the controls at their designed size and hooks up the listeners. The final height, the
// position and the wider columns come later in FormCreate, which also does the first GetValues.
TRecallScopeForm::TRecallScopeForm(TComponent* AOwner, uint8_t aScopeFlag) : TListForm(AOwner), ScopeFlag(aScopeFlag) {
    SetName(aScopeFlag == scRecall ? "SnapshotRecallScopeForm" : "SnapshotAutoUpdateScopeForm");
    // 60 + 150 + 13 * 72 + 4 = 1150 pixels, which makes the form 1150 + 4 + 30 = 1184 wide before
    // FormCreate widens both.
    const int32_t gridWidth = NumberWidth + NameWidth + 13 * ScopeWidth + 4;
    SetBounds(0, 0, gridWidth + RecallScopeFormGridLeft + 30, RecallScopeFormGridTop + DesignedRows * RecallScopeFormRowHeight + 40);
    Grid->SetColCount(GridColumns);
    // One fixed caption row and one body row. FillGrid keeps this minimum even when there is
    // nothing to list.
    Grid->SetRowCount(2);
    Grid->SetFixedRows(1);
    Grid->SetDefaultRowHeight(RecallScopeFormRowHeight);
    Grid->SetOptions(0);
    Grid->SetColWidths(0, NumberWidth);
    Grid->SetColWidths(1, NameWidth);
    for (int32_t c = FirstScopeColumn; c <= LastScopeColumn; ++c) Grid->SetColWidths(c, ScopeWidth);
    Grid->SetBounds(RecallScopeFormGridLeft, RecallScopeFormGridTop, gridWidth, DesignedRows * RecallScopeFormRowHeight + 4);
    Scroller->SetBounds(Grid->Left() + Grid->Width(), RecallScopeFormGridTop, 22, Grid->Height());
    // No selection actions here.
    SelectPanel->SetVisible(false);
    MessageLabel = MakeControl<tPXLabel32>(this, "MessageLabel", "", 8, 60, gridWidth - 8, 18);
    // Field is a pointer to member, so the loop below can create each button and store it in its
    // own field of the form.
    struct tButtonRow {
        tPXButton32* TRecallScopeForm::*Field;
        const char* Name;
        const char* Caption;
        int32_t Tag;
    };
    // Tag does two jobs: it is the button's bit number in the snapshot's MiscScope and, added to
    // 100, the sub-command that changes it. Gangs with tag 9 reads bit 9 and sends sub-command
    // 109. Changing a tag therefore changes both.
    const tButtonRow buttons[] = {{&TRecallScopeForm::CGMembersButton, "CGMembersButton", "Control Group Members", 8},
                                  {&TRecallScopeForm::GangsButton, "GangsButton", "Gangs", 9},
                                  {&TRecallScopeForm::ScopeLayoutButton, "ScopeLayoutButton", "Banks", 2},
                                  {&TRecallScopeForm::WavesScopeButton, "WavesScopeButton", "Waves", 12},
                                  {&TRecallScopeForm::FourierScopeButton, "FourierScopeButton", "Fourier", 14}};
    int32_t left = 8;
    for (const tButtonRow& b : buttons) {
        tPXButton32* button = MakeControl<tPXButton32>(this, b.Name, b.Caption, left, 28, 150, 28);
        button->Tag = b.Tag;
        button->SetLatching(true);
        button->OnChange = [this](TObject* S) { MiscButtonChange(S); };
        this->*b.Field = button;
        // A 150 pixel button plus a gap of 6. After five buttons left is 8 + 5 * 156 = 788, where
        // the copy button goes.
        left += 156;
    }
    CopyScopeButton =
        MakeControl<tPXButton32>(this, "CopyScopeButton", "Copy Recall Scope From...", left, 28, 200, 28);
    CopyScopeButton->SetLatching(true);
    CopyScopeButton->OnChange = [this](TObject* S) { CopyScopeButtonChange(S); };
    if (CloseButton) CloseButton->OnChange = [this](TObject* S) { ScopeCloseButtonChange(S); };
    // A form built with another scope flag is not entered here, so RecallScopeForm() does not
    // return it.
    if (aScopeFlag == scRecall) RecallScopeFormPanel() = this;
    // While Sending is set the panel ignores scope changes, so Rows is not rebuilt in the middle
    // of its own series of commands. The methods that send bring the display up to date themselves
    // afterwards. A negative position stands for a change not tied to one snapshot.
    ScopeSubscription = SubscribeSession(ScopeChanges, [this](int32_t Position) {
        if (Sending) return;
        const tSnapshotList& l = SnapshotList();
        if (Position < 0 || (SurfaceSnapshot && l.Snapshot(Position) == SurfaceSnapshot)) GetValues();
    });
    // The pick notice carries the action it was started with. Comparing it with PickAction() keeps
    // a recall panel from taking a source that was picked for the update panel, and the other way
    // round.
    PickSubscription = ScopeSourcePicked().Subscribe([this](uint16_t Action, int32_t Position) {
        if (Action == PickAction()) CopySourceSelected(Position);
    });
    ScrollSubscription = ScopeScrollRequests().Subscribe([this](uint16_t Channel) { ScrollToChannel(Channel); });
    DisplaySubscription = SubscribeSession(SnapshotDisplayChanges, [this](const tSnapshotDisplayChange& C) {
        // After a load or when the surface snapshot moved.
        if (C.Kind == tSnapshotDisplayChange::RefreshAll ||
            SnapshotList().Snapshot(SnapshotList().SurfaceSnapshotIndex) != SurfaceSnapshot)
            GetValues();
    });
}

// The comparison with this keeps a form that is destroyed late from clearing the entry of a newer
// one.
TRecallScopeForm::~TRecallScopeForm() {
    if (RecallScopeFormPanel() == this) RecallScopeFormPanel() = nullptr;
}

uint16_t TRecallScopeForm::ScopeSection() const { return RecallScopeCommandSection; }

// Built in short buffers: the snapshot word keeps at most its first 8 characters.
std::string TRecallScopeForm::TitleText() const {
    // "Recall Scope: " is 14 characters, so a cut at 22 leaves 8 for the word, and the space
    // brings the prefix to 23 at most. The number may then run to position 54 and the name to 86.
    // With an 8 letter word and number "12" the name starts after 26 characters and has room for
    // 60. SurfaceSnapshot must not be null here.
    std::string title = RecallScopeFormCut("Recall Scope: " + Globals().SnapshotWord, 22) + " ";
    title = RecallScopeFormCut(RecallScopeFormCut(title, 23) + SnapshotNumberToStr(SurfaceSnapshot->Number), 54) + " ";
    return RecallScopeFormCut(RecallScopeFormCut(title, 55) + SurfaceSnapshot->Name.str(), 86);
}

// Shifts each button's bit down to 0 or 1: a MiscScope of 0x300 lights tags 8 and 9. It reads
// SurfaceSnapshot without a test, so callers must make sure there is one.
void TRecallScopeForm::SetMiscButtons() {
    for (tPXButton32* b : {CGMembersButton, GangsButton, ScopeLayoutButton, WavesScopeButton, FourierScopeButton})
        b->SetValue((SurfaceSnapshot->MiscScope >> b->Tag) & 1u);
}

void TRecallScopeForm::FormCreate(TObject* Sender) {
    WavesScopeButton->SetVisible(RecallScopeFormWavesEnabled());
    FourierScopeButton->SetVisible(RecallScopeFormFourierEnabled());
    int32_t rows = DesignedRows;
    // ~AllFolded() has just bit 0 set, the one bit that AllFolded leaves clear. The union is
    // therefore full exactly when types 1 to 255 are all folded, and the short grid is then
    // enough.
    if ((ScopeFoldSet() | ~AllFolded()).all()) rows = CompactRows;
    // The form first: the grid follows the form's edges.
    SetHeight(RecallScopeFormGridTop + rows * RecallScopeFormRowHeight + 40);
    Grid->SetHeight(rows * RecallScopeFormRowHeight + 4);
    Scroller->SetHeight(Grid->Height());
    // Keeps the bottom edge at 2048 whatever the height. With 19 rows the form is 84 + 494 + 40 =
    // 618 high and its top is at 1430; with 12 rows it is 436 high and its top is at 1612.
    SetBounds(PanelLeft, ScreenBottom - Height(), Width(), Height());
    TListForm::FormCreate(Sender);
    // Worked out before the form is widened, because the grid follows the form's edges and its
    // width could no longer be trusted afterwards. 15 * 10 = 150 pixels are added, so 1150 becomes
    // 1300.
    const int32_t gridWidth = Grid->Width() + GridColumns * ColumnExtra;
    SetWidth(Width() + GridColumns * ColumnExtra);
    for (int32_t c = 0; c < GridColumns; ++c) Grid->SetColWidths(c, Grid->ColWidths(c) + ColumnExtra);
    Grid->SetWidth(gridWidth);
    Scroller->SetLeft(Grid->Left() + Grid->Width());
    Grid->SetCells(0, 0, "");
    Grid->SetCells(1, 0, "channel name");
    for (int32_t c = FirstScopeColumn; c <= LastScopeColumn; ++c) Grid->SetCells(c, 0, ScopeColumnCaption(c));
    SetCellMessage(0, 0);
    GetValues();
}

// A result of 0 means the channel type has nothing in this column. Cells then stay blank and the
// switching methods skip them.
uint8_t TRecallScopeForm::ColumnModuleID(int32_t ACol, uint8_t ChType) const {
    return ScopeColumnModuleID(ACol, ChType, RecallScopeFormTheatre());
}

// ch stays null when there is no console or the channel is not on it, and the snapshot list is
// then asked with that null.
bool TRecallScopeForm::InGlobalScope(const tChannelSnapshot& C, uint8_t ModuleType, uint8_t Parameter) const {
    tConsole* console = Console();
    const tChannel* ch = console ? console->FindChannelID(C.ChannelID) : nullptr;
    const tSnapshotList& l = SnapshotList();
    return ScopeFlag == scRecall ? l.InGlobalRecallScope(ch, ModuleType, Parameter, SurfaceSnapshot)
                                 : l.InGlobalUpdateScope(ch, ModuleType, Parameter, SurfaceSnapshot);
}

// An aux's sends live in the input channels' aux send modules, one band per aux: the first
// input channel snapshot tells.
uint8_t TRecallScopeForm::AuxSendsCell(const tChannelSnapshot& C) const {
    if (!SurfaceSnapshot) return csNone;
    const tChannelSnapshot* input = nullptr;
    for (const tChannelSnapshot* c : *SurfaceSnapshot)
        if (c && MainChannelType(c->ChannelID) == ctInputs) {
            input = c;
            break;
        }
    const tModuleSnapshot* sends = input ? ModuleOf(*input, mtAuxSend) : nullptr;
    if (!sends) return csNone;
    // The low byte of the aux's channel ID selects the band, and parameter 1 is the one examined.
    const tControllerSnapshot* r = RecordOf(*sends, static_cast<uint8_t>(C.ChannelID), 1);
    // A set bit means left out, so a missing record counts as in scope.
    return r && (r->Flags & (1u << ScopeFlag)) ? csOut : csIn;
}

// Works out one cell from the stored flags. The high byte of the channel ID is the type, which
// together with the column decides the module.
uint8_t TRecallScopeForm::ChannelCell(const tChannelSnapshot& C, int32_t ACol) const {
    const uint8_t type = static_cast<uint8_t>(C.ChannelID >> 8);
    const uint8_t module = ColumnModuleID(ACol, type);
    if (module == 0) return csNone;
    // Must come before the module lookup: the answer for this column is not in the aux's own
    // modules but in those of an input channel.
    if (MainChannelType(C.ChannelID) == ctAuxOutputs && ACol == 8) return AuxSendsCell(C);
    const tModuleSnapshot* m = ModuleOf(C, module);
    if (!m) return csNone;
    // The flag is a bit number, so ScopeFlag 2 gives the mask 4. The bit marks exclusion: set
    // means out of scope.
    const uint8_t bit = static_cast<uint8_t>(1u << ScopeFlag);
    const uint8_t param = ScopeColumnParameter(ACol, module);
    // Module and controller flags are merged, so either of them is enough to put the cell out of
    // scope. A cell with a parameter can thus read as out although its own controller record is
    // clear.
    uint8_t flags = m->ScopeFlags;
    if (param != 0)
        if (const tControllerSnapshot* r = RecordOf(*m, 0, param)) flags |= r->Flags;
    uint8_t state = (flags & bit) ? csOut : csIn;
    // Added on top of the state: 1 becomes 129 and 2 becomes 130. Such values match none of the
    // plain states, which is why SwitchCell refuses them.
    if (!InGlobalScope(C, module, param)) state |= csOutsideGlobal;
    return state;
}

void TRecallScopeForm::EmptyList() { Rows.clear(); }

// Reads the surface snapshot afresh and rebuilds Rows, the title, the buttons and the grid.
// References into Rows and row numbers held by a caller do not survive this call, so look them up
// again afterwards.
void TRecallScopeForm::GetValues() {
    EmptyList();
    tSnapshotList& l = SnapshotList();
    SurfaceSnapshot = l.Snapshot(l.SurfaceSnapshotIndex);
    tPXButton32* misc[] = {CGMembersButton, GangsButton, ScopeLayoutButton, WavesScopeButton, FourierScopeButton};
    // With no snapshot the panel stays open but empty, and the five misc buttons are cleared and
    // disabled.
    if (!SurfaceSnapshot) {
        for (tPXButton32* b : misc) {
            b->SetValue(0);
            b->SetEnabled(false);
        }
        SetTitle(ScopeWord() + " Scope");
        FillGrid();
        Grid->Invalidate();
        return;
    }
    SetTitle(TitleText());
    SetMiscButtons();

    tConsole* console = Console();
    // Adds the channels that pass the filter. The first one of a type also creates that type's
    // header row, and each further one merges its cells into it. This happens for folded types
    // too, so a closed header still shows the state of its channels.
    const auto take = [&](bool (*Wanted)(const tChannelSnapshot&)) {
        for (const tChannelSnapshot* c : *SurfaceSnapshot) {
            if (!c || !Wanted(*c)) continue;
            const uint8_t main = MainChannelType(c->ChannelID);
            auto header = std::find_if(Rows.begin(), Rows.end(),
                                       [&](const tScopeRow& r) { return !r.Snapshot && r.ChannelType == main; });
            if (header == Rows.end()) {
                Rows.push_back(tScopeRow{main, nullptr, 0, {}});
                // push_back may have moved the rows, so the iterator is taken anew.
                header = Rows.end() - 1;
            }
            tScopeRow row{main, c, 0, {}};
            const tChannel* ch = console ? console->FindChannelID(c->ChannelID) : nullptr;
            // For a channel the console does not have, the number comes from the ID's low byte: ID
            // 0x0103 gives 4.
            row.LogicalChannel = ch ? ch->DataRec.nLogicalChannel : static_cast<uint16_t>((c->ChannelID & 0xFF) + 1);
            for (int32_t col = FirstScopeColumn; col <= LastScopeColumn; ++col)
                row.Cells[static_cast<size_t>(col - FirstScopeColumn)] = ChannelCell(*c, col);
            // This reference ends its use before the push_back below, which may move the rows.
            // Keep the merge ahead of it.
            tScopeRow& h = *header;
            // The states are bits, so OR merges them: in (1) and out (2) give mixed (3), and one
            // channel outside its global scope marks the header as well. The aux sends column,
            // index 6 here, is left out, so an aux header is blank there and a touch on that cell
            // does nothing.
            for (size_t k = 0; k < row.Cells.size(); ++k)
                if (!(main == ctAuxOutputs && k + FirstScopeColumn == 8)) h.Cells[k] |= row.Cells[k];
            if (!ScopeFoldSet().test(main)) Rows.push_back(row);
        }
    };
    // Sockets whose type carries controls hold a socket module snapshot.
    take([](const tChannelSnapshot& c) {
        const uint8_t t = static_cast<uint8_t>(c.ChannelID >> 8);
        return t >= 28 && t <= 76 && ModuleOf(c, mtInputSocket) != nullptr;
    });
    take([](const tChannelSnapshot& c) {
        const uint8_t t = static_cast<uint8_t>(c.ChannelID >> 8);
        return (t >= 1 && t <= 6) || t == ctControlGroups || (t >= 14 && t <= 24);
    });
    take([](const tChannelSnapshot& c) {
        const uint8_t t = static_cast<uint8_t>(c.ChannelID >> 8);
        return t >= 78 && t <= 126 && ModuleOf(c, mtOutputSocket) != nullptr;
    });
    // Order is by type rank, then the header ahead of its channels, then the logical channel.
    // Types 27 to 76 rank 0 to 49 and the others start above 100, so type 28 (rank 1) comes before
    // type 1 (rank 101). The stable sort keeps channels with equal numbers in snapshot order.
    std::stable_sort(Rows.begin(), Rows.end(), [](const tScopeRow& a, const tScopeRow& b) {
        if (a.ChannelType != b.ChannelType) return TypeRank(a.ChannelType) < TypeRank(b.ChannelType);
        if ((a.Snapshot != nullptr) != (b.Snapshot != nullptr)) return a.Snapshot == nullptr;
        return a.LogicalChannel < b.LogicalChannel;
    });
    // Undoes the disabling done when there was no snapshot. The two integration buttons are then
    // set again by the current mode.
    for (tPXButton32* b : misc) b->SetEnabled(true);
    WavesScopeButton->SetEnabled(RecallScopeFormWavesEnabled());
    FourierScopeButton->SetEnabled(RecallScopeFormFourierEnabled());
    FillGrid();
    Grid->Invalidate();
}

// Writes the rows into the grid, with a blank body row if the list is empty.
void TRecallScopeForm::FillGrid() {
    Grid->SetRowCount(std::max<int32_t>(2, static_cast<int32_t>(Rows.size()) + 1));
    // FillRow sets this again when it meets the inputs header. If there is none it stays 0, for
    // which CellState gives csNone, and column headings then switch nothing.
    InputGroupRow = 0;
    for (int32_t r = 1; r < Grid->RowCount(); ++r) FillRow(r);
}

void TRecallScopeForm::FillRow(int32_t ARow) {
    // Grid row 0 is the caption, so grid row n shows Rows[n - 1]. The blank body row of an empty
    // list ends up here and is cleared.
    if (ARow < 1 || ARow > static_cast<int32_t>(Rows.size())) {
        for (int32_t c = 0; c < GridColumns; ++c) Grid->SetCells(c, ARow, "");
        return;
    }
    const tScopeRow& row = Rows[static_cast<size_t>(ARow - 1)];
    tConsole* console = Console();
    if (!row.Snapshot) {
        const tGroup* g = console ? console->FindGroup(row.ChannelType) : nullptr;
        Grid->SetCells(0, ARow, "");
        Grid->SetCells(1, ARow, g ? g->Name.str() : std::string());
        if (row.ChannelType == ctInputs) InputGroupRow = ARow;
    } else {
        const uint8_t type = static_cast<uint8_t>(row.Snapshot->ChannelID >> 8);
        std::string number;
        // Types up to 24 show their short prefix and number. Sockets show the offset of their type
        // within its range and the number: type 30 with logical channel 5 becomes "2-5", and so
        // does type 80.
        if (type >= 1 && type <= 24) number = std::string(ChannelTypeConsts(type).ShortPrefix) + std::to_string(row.LogicalChannel);
        else number = std::to_string(type >= 78 ? type - 78 : type - 28) + "-" + std::to_string(row.LogicalChannel);
        Grid->SetCells(0, ARow, number);
        // A channel that is in the snapshot but not on the console keeps its row and number, but
        // its name stays empty.
        const bool exists = console && console->FindChannelID(row.Snapshot->ChannelID);
        Grid->SetCells(1, ARow, exists ? row.Snapshot->ChannelTitle.str() : std::string());
    }
    // The symbols as text: tick, cross, both, and the faint cross outside the global scope.
    for (int32_t c = FirstScopeColumn; c <= LastScopeColumn; ++c) {
        const uint8_t s = row.Cells[static_cast<size_t>(c - FirstScopeColumn)];
        // The global bit is tested first, so 129 and 130 look the same: being outside the global
        // scope hides whether the cell itself is in or out.
        const char* text = (s & csOutsideGlobal) ? "(x)" : s == csIn ? "+" : s == csOut ? "x" : s == csMixed ? "+ x" : "";
        Grid->SetCells(c, ARow, text);
    }
}

uint8_t TRecallScopeForm::CellState(int32_t ACol, int32_t ARow) const {
    // Row 0 gives csNone as well, which covers touches on the captions and an InputGroupRow of 0.
    if (ARow < 1 || ARow > static_cast<int32_t>(Rows.size()) || ACol < FirstScopeColumn || ACol > LastScopeColumn)
        return csNone;
    return Rows[static_cast<size_t>(ARow - 1)].Cells[static_cast<size_t>(ACol - FirstScopeColumn)];
}

// The first cell that is plainly in or out speaks for the row. Mixed, blank and outside-global
// cells are passed over: 3, 0, 2, 1 gives 2. If no cell is plain, the last column's state is
// returned, which may be 0, 3 or a value above 128, so callers check the range.
uint8_t TRecallScopeForm::RowState(int32_t ARow) const {
    uint8_t s = csNone;
    for (int32_t c = FirstScopeColumn; c <= LastScopeColumn; ++c) {
        s = CellState(c, ARow);
        if (s == csIn || s == csOut) return s;
    }
    return s;
}

// The field and the event are cleared before Close, so closing the question cannot call back into
// the confirm methods or find the form still entered here.
void TRecallScopeForm::CloseSwitchConfirm() {
    if (!SwitchConfirmForm) return;
    tConfirmForm* f = SwitchConfirmForm;
    SwitchConfirmForm = nullptr;
    f->ConfirmEvent = nullptr;
    f->Close();
}

// Sorts a touch by place: a header's number column folds or unfolds, a scope cell switches at
// once, a name switches the row, and a caption switches the column. Folding needs no security
// check, since it changes the view and not the snapshot.
void TRecallScopeForm::GridTouched(int32_t X, int32_t Y) {
    int32_t col = 0, row = 0;
    if (!Grid->MouseToCell(X, Y, col, row) || col < 0) return;
    // An open question refers to a row or column by number, and the refresh below may shift the
    // rows, so the question is withdrawn first.
    CloseSwitchConfirm();
    // The rows point into the snapshot list, which a load may have replaced since they were read.
    GetValues();
    const int32_t header = Grid->RowHeights(0) * Grid->FixedRows();
    // The row is worked out again because the grid has been refilled since MouseToCell. With rows
    // of 26 pixels and TopRow 1, Y = 80 gives (80 - 26) / 26 + 1 = 3. The max guards against
    // dividing by zero.
    row = Y < header ? 0 : (Y - header) / std::max(1, Grid->DefaultRowHeight()) + Grid->TopRow();
    const bool inList = row >= 1 && row <= static_cast<int32_t>(Rows.size());
    const bool headerRow = inList && !Rows[static_cast<size_t>(row - 1)].Snapshot;
    if (row == 0 && col == 0) return;
    if (headerRow && col == 0) {
        const uint8_t type = Rows[static_cast<size_t>(row - 1)].ChannelType;
        ScopeFoldSet().flip(type);
        GetValues();
    } else if (inList && col >= FirstScopeColumn) {
        if (CheckLiveSecurity(nullptr, RecallScopeFormSnapshotEditingArea, nScreen)) SwitchCell(col, row, 0);
    } else if (inList) {
        if (CheckLiveSecurity(nullptr, RecallScopeFormSnapshotEditingArea, nScreen)) ConfirmSwitchRow(row);
    } else if (row == 0) {
        // The name caption, column 1, gets here too, but CellState has no state for it and nothing
        // is asked.
        if (CheckLiveSecurity(nullptr, RecallScopeFormSnapshotEditingArea, nScreen)) ConfirmSwitchCol(col);
    }
    SetCellMessage(col, row);
}

// Returns list positions worked out at the moment of the call. Selected snapshots that are no
// longer in the list are skipped, so the result can be empty.
std::vector<int32_t> TRecallScopeForm::TargetPositions() const {
    std::vector<int32_t> out;
    const tSnapshotList& l = SnapshotList();
    const tSnapshotsPanel& panel = SnapshotsPanel();
    if (panel.Action == paRangeEdit && !panel.SelectList.empty()) {
        for (const tConsoleSnapshot* s : panel.SelectList) {
            const int i = l.IndexOf(s);
            if (i >= 0) out.push_back(i);
        }
    } else if (SurfaceSnapshot) {
        const int i = l.IndexOf(SurfaceSnapshot);
        if (i >= 0) out.push_back(i);
    }
    return out;
}

// Packs one change into command numbers and sends it once for each target snapshot. A ChanID from
// 256 up is a single channel, with the type in its high byte; a smaller one addresses a whole
// channel type. Callers refresh the display afterwards, since the panel ignores scope changes
// while sending.
void TRecallScopeForm::CallScopeCommand(uint16_t ChanID, uint8_t ModID, uint8_t ParamID, uint8_t State) {
    const bool auxSends = ChanID >= 256 && MainChannelType(ChanID) == ctAuxOutputs && ModID == mtAuxSend;
    uint32_t target = ChanID;
    uint32_t value = 0;
    bool controller = true;
    // Tested ahead of ParamID, as an aux's sends are not stored with the aux. The command goes to
    // the input channel type, with the aux's low byte as the band: aux byte 3 and state 2 give
    // 0x0203 in the upper half of the value.
    if (auxSends) {
        target = ctInputs;
        value = uint32_t{State} << 24 | uint32_t{static_cast<uint8_t>(ChanID)} << 16 | uint32_t{mtAuxSend} << 8;
    } else if (ParamID == 0) {
        // A whole-module command has the position alone as its index, so the channel moves into
        // the value: channel 0x0103, module 9 and state 2 become 0x01030902.
        controller = false;
        value = uint32_t{ChanID} << 16 | uint32_t{ModID} << 8 | State;
    } else {
        // The state is in the top byte, the band byte stays 0, then come module and parameter.
        // Module 9, parameter 3 and state 2 give 0x02000903. The channel travels in the index
        // instead.
        value = uint32_t{State} << 24 | uint32_t{ModID} << 8 | ParamID;
    }
    const uint16_t section = ScopeSection();
    const uint16_t moduleSub = section == RecallScopeCommandSection ? rsModuleRecallScope : usModuleUpdateScope;
    const uint16_t controllerSub =
        section == RecallScopeCommandSection ? rsControllerRecallScope : usControllerUpdateScope;
    // A multi's fader and mute reach its members' faders too.
    std::vector<uint16_t> members;
    tConsole* console = Console();
    const auto addMembers = [&](const tChannel& Multi) {
        for (int32_t i = 0; i < GetMultiCount(Multi); ++i)
            if (const tChannel* m = GetMultiMember(Multi, i)) members.push_back(m->DataRec.ID);
    };
    // Whole-module commands and aux sends are not passed on to members. A single multi adds its
    // own members; the multi type adds those of each multi in the group.
    if (controller && !auxSends && console) {
        if (ChanID >= 256 && (ChanID >> 8) == ctMultis) {
            if (const tChannel* multi = console->FindChannelID(ChanID)) addMembers(*multi);
        } else if (ChanID == ctMultis) {
            if (const tGroup* g = console->FindGroup(ctMultis))
                for (const tChannel* multi : *g)
                    if (multi) addMembers(*multi);
        }
    }
    Sending = true;
    for (const int32_t p : TargetPositions()) {
        if (!controller) {
            CommandList().Execute(section, moduleSub, p, static_cast<int32_t>(value), true);
            continue;
        }
        // Channel or type in the upper 16 bits, snapshot position in the lower 16. A position must
        // stay below 65536 or it would run into the channel.
        CommandList().Execute(section, controllerSub, static_cast<int32_t>(target << 16 | static_cast<uint32_t>(p)),
                              static_cast<int32_t>(value), true);
        // Swaps just the module byte for the fader module; state, band and parameter stay as they
        // were.
        const uint32_t memberValue = (value & 0xFFFF00FFu) | uint32_t{mtFader} << 8;
        for (const uint16_t m : members)
            CommandList().Execute(section, controllerSub, static_cast<int32_t>(uint32_t{m} << 16 | static_cast<uint32_t>(p)),
                                  static_cast<int32_t>(memberValue), true);
    }
    Sending = false;
}

// Flips one cell and sends the result. ForceState is the state to switch away from, not the one
// wanted; 0 means take the cell's own state.
void TRecallScopeForm::SwitchCell(int32_t ACol, int32_t ARow, uint8_t ForceState) {
    if (ARow < 1 || ARow > static_cast<int32_t>(Rows.size()) || ACol < FirstScopeColumn) return;
    const tScopeRow& row = Rows[static_cast<size_t>(ARow - 1)];
    const uint8_t module = ColumnModuleID(ACol, row.ChannelType);
    if (module == 0) return;
    const uint8_t state = ForceState != 0 ? ForceState : CellState(ACol, ARow);
    // Drops blank cells and those marked outside the global scope, whose values are above 128.
    if (state < csIn || state > csMixed) return;
    // In goes to out, while out and mixed both go to in. A mixed header therefore needs two
    // touches to put the whole type out.
    const uint8_t next = state == csIn ? csOut : csIn;
    // A header row sends its type number, below 256, and CallScopeCommand takes that as the whole
    // type.
    const uint16_t target = row.Snapshot ? row.Snapshot->ChannelID : row.ChannelType;
    if (module == mtMatrixSend && (ACol == 3 || ACol == 8)) {
        // Two columns share the matrix send module. ChannelCell merges the module's flag with the
        // parameter's, so a set module flag would keep both columns out; it is put back in scope
        // first, and then the column's two parameters are set: 8 and 7 for column 3, 36 and 37 for
        // column 8.
        CallScopeCommand(target, module, 0, csIn);
        CallScopeCommand(target, module, ACol == 3 ? 8 : 36, next);
        CallScopeCommand(target, module, ACol == 3 ? 7 : 37, next);
    } else {
        CallScopeCommand(target, module, ScopeColumnParameter(ACol, module), next);
    }
    GetValues();
}

void TRecallScopeForm::SwitchRow(int32_t ARow) {
    if (ARow < 1 || ARow > static_cast<int32_t>(Rows.size())) return;
    const uint8_t type = Rows[static_cast<size_t>(ARow - 1)].ChannelType;
    // Read once, before anything changes, so that the cells all move the same way. Read again
    // inside the loop, it would reflect the cells already switched.
    const uint8_t state = RowState(ARow);
    // The row's channel stays the same while the list is read again after each cell.
    const tChannelSnapshot* snapshot = Rows[static_cast<size_t>(ARow - 1)].Snapshot;
    for (int32_t c = FirstScopeColumn; c <= LastScopeColumn; ++c) {
        if (ColumnModuleID(c, type) == 0) continue;
        // SwitchCell rebuilds Rows on each pass, so the row is found again by type and snapshot
        // pointer; the pointer is null for a header. If the row is gone, the loop stops.
        const auto it = std::find_if(Rows.begin(), Rows.end(), [&](const tScopeRow& r) {
            return r.ChannelType == type && r.Snapshot == snapshot;
        });
        if (it == Rows.end()) break;
        SwitchCell(c, static_cast<int32_t>(it - Rows.begin()) + 1, state);
    }
    GetValues();
}

// The cell rectangle is relative to the grid; adding the grid's corner makes it relative to the
// form. The returned form is kept so that CloseSwitchConfirm can withdraw the question.
void TRecallScopeForm::ConfirmOver(const TRect& Cell, const std::string& Message, tConfirmEvent Event) {
    const TRect r{Grid->Left() + Cell.Left, Grid->Top() + Cell.Top, Grid->Left() + Cell.Right,
                  Grid->Top() + Cell.Bottom};
    SwitchConfirmForm = ShowConfirmForm(this, r, Message, nullptr, std::move(Event));
}

void TRecallScopeForm::ConfirmSwitchRow(int32_t ARow) {
    if (ARow < 1 || ARow > static_cast<int32_t>(Rows.size())) return;
    const tScopeRow& row = Rows[static_cast<size_t>(ARow - 1)];
    // A single channel is switched without asking; the question is for headers, which change a
    // whole type.
    if (row.Snapshot) return SwitchRow(ARow);
    const uint8_t state = RowState(ARow);
    // A header without a usable state, for example one that is blank or outside the global scope
    // throughout, asks nothing.
    if (state < csIn || state > csMixed) return;
    tConsole* console = Console();
    const tGroup* g = console ? console->FindGroup(row.ChannelType) : nullptr;
    const std::string what = g ? g->Name.str() : std::string("in this section");
    PendingRow = ARow;
    ConfirmOver(Grid->CellRect(1, ARow),
                "This will change " + ScopeWord() + " Scope for all " + what + " to be " +
                    (state == csIn ? "OFF" : "ON") + ". Continue?",
                [this](tConfirmForm* S, bool C) { SwitchRowConfirm(S, C); });
}

// The answered question is forgotten first, so that later code does not try to close it again.
// PendingRow is a grid position and assumes the rows still stand as they did when the question was
// asked.
void TRecallScopeForm::SwitchRowConfirm(tConfirmForm*, bool Confirmed) {
    SwitchConfirmForm = nullptr;
    if (Confirmed) SwitchRow(PendingRow);
}

void TRecallScopeForm::ConfirmSwitchCol(int32_t ACol) {
    // The inputs header speaks for the whole column. The mask takes off the outside-global mark,
    // so 130 counts as 2 and, unlike a single cell, such a column can still be switched.
    const uint8_t state = CellState(ACol, InputGroupRow) & 0x0F;
    if (state < csIn || state > csMixed) return;
    std::string name = SnapshotModuleTypeName(ColumnModuleID(ACol, ctInputs));
    // Makes a plural for the question; names that already end in "s" are left alone.
    if (name.empty() || name.back() != 's') name += "s";
    PendingCol = ACol;
    ConfirmOver(Grid->CellRect(ACol, 0),
                "This will change " + ScopeWord() + " Scope for all " + name + " in all channel types to be " +
                    (state == csIn ? "OFF" : "ON") + ". Continue?",
                [this](tConfirmForm* S, bool C) { SwitchColConfirm(S, C); });
}

void TRecallScopeForm::SwitchColConfirm(tConfirmForm*, bool Confirmed) {
    SwitchConfirmForm = nullptr;
    // The state is read again on the answer, so the direction follows the inputs header as it is
    // now.
    if (Confirmed) SwitchCol(PendingCol, static_cast<uint8_t>(CellState(PendingCol, InputGroupRow) & 0x0F));
}

void TRecallScopeForm::SwitchCol(int32_t ACol, uint8_t aState) {
    // The state passed in is the current one, as with SwitchCell: in becomes out, out and mixed
    // become in.
    const uint8_t next = aState <= csIn ? csOut : csIn;
    // The types are copied out first, so the sending loop does not walk Rows while commands run.
    // Each header stands for its type, so folded types are switched too.
    std::vector<uint8_t> types;
    for (const tScopeRow& r : Rows)
        if (!r.Snapshot) types.push_back(r.ChannelType);
    for (const uint8_t type : types) {
        const uint8_t module = ColumnModuleID(ACol, type);
        if (module == 0) continue;
        if (module == mtMatrixSend && (ACol == 3 || ACol == 8)) {
            CallScopeCommand(type, module, ACol == 3 ? 8 : 36, next);
            CallScopeCommand(type, module, ACol == 3 ? 7 : 37, next);
        } else {
            CallScopeCommand(type, module, ScopeColumnParameter(ACol, module), next);
        }
    }
    GetValues();
}

void TRecallScopeForm::SetCellMessage(int32_t ACol, int32_t ARow) {
    const uint8_t state = CellState(ACol, ARow);
    // Just the plain in and out states get a text of their own. Mixed, blank and outside-global
    // cells, like the captions, fall through to the general hint.
    if (ARow >= 1 && ARow <= static_cast<int32_t>(Rows.size()) && ACol >= 1 && (state == csIn || state == csOut)) {
        const uint8_t type = Rows[static_cast<size_t>(ARow - 1)].ChannelType;
        MessageLabel->SetCaption(std::string(state == csIn ? "Included for " : "Excluded from ") +
                                 (ScopeFlag == scRecall ? "recall: " : "update: ") +
                                 ScopeColumnDescription(type, ACol - FirstScopeColumn, RecallScopeFormTamblorModel()));
        return;
    }
    MessageLabel->SetCaption("Press channel names to change whole row, column headings to change whole columns");
}

void TRecallScopeForm::MiscButtonChange(TObject* Sender) {
    auto* button = static_cast<tPXButton32*>(Sender);
    // Must be read before GetValues, which sets the buttons back to the stored bits and would wipe
    // out the new value.
    const int32_t value = button->Value();
    // Read again: the list may have been replaced by a load since (the buttons show its bits).
    GetValues();
    if (!SurfaceSnapshot) return;
    // On a refusal the button is already back at its stored value, thanks to the GetValues above.
    if (!CheckLiveSecurity(nullptr, RecallScopeFormSnapshotEditingArea, nScreen)) return;
    Sending = true;
    for (const int32_t p : TargetPositions())
        CommandList().Execute(RecallScopeFormSnapshotCommandSection, static_cast<uint16_t>(100 + button->Tag), p, value, true);
    Sending = false;
    // Shows what the snapshot now holds, since the panel did not listen while it was sending.
    SetMiscButtons();
}

uint16_t TRecallScopeForm::PickAction() const {
    return ScopeFlag == scRecall ? paPickRecallScopeSource : paPickUpdateScopeSource;
}

void TRecallScopeForm::CopyScopeButtonChange(TObject*) {
    // The snapshots panel shows itself for the pick; the pick reports through CopySourceSelected.
    tSnapshotsPanel& panel = SnapshotsPanel();
    if (CopyScopeButton->Value() != 0) {
        CommandList().Execute(RecallScopeFormSnapshotCommandSection, 0, 0, 1, true);
        SnapshotsPanel().Action = PickAction();
    } else if (panel.Action == PickAction()) {
        panel.Action = paBrowse;
    }
}

// Copies from the picked snapshot into the shown one. The range edit's selection plays no part
// here, unlike in the switching methods.
void TRecallScopeForm::CopySourceSelected(int32_t aSnapshotIndex) {
    if (aSnapshotIndex >= 0) BringToFront();
    const tSnapshotList& l = SnapshotList();
    const int shown = SurfaceSnapshot ? l.IndexOf(SurfaceSnapshot) : -1;
    if (shown >= 0 && l.Snapshot(aSnapshotIndex))
        CommandList().Execute(ScopeSection(), ScopeSection() == RecallScopeCommandSection ? rsCopyRecallScope
                                                                                          : usCopyUpdateScope,
                              shown, aSnapshotIndex, true);
    // Done for a cancelled pick as well, so the latching button does not stay down.
    CopyScopeButton->SetValue(0);
}

void TRecallScopeForm::ScrollToChannel(uint16_t aChannel) {
    GetValues();
    // A folded type has no channel rows, so there is nothing to scroll to.
    if (!SurfaceSnapshot || ScopeFoldSet().test(MainChannelType(aChannel))) return;
    for (size_t i = 0; i < Rows.size(); ++i)
        if (Rows[i].Snapshot && Rows[i].Snapshot->ChannelID == aChannel) {
            const int32_t row = static_cast<int32_t>(i) + 1;
            const int32_t visible = std::max(1, Grid->VisibleRowCount());
            // Puts the row near the middle: row 40 with 18 visible rows gives top row 31. Row 5
            // would give -4 and is held at 1, and the upper limit keeps the last page filled.
            Grid->SetTopRow(std::clamp(row - visible / 2, 1, std::max(1, Grid->RowCount() - visible)));
            return;
        }
}

void TRecallScopeForm::ScopeCloseButtonChange(TObject*) {
    BringToFront();
    // Closes through the panel command with value 0 rather than directly, so the request takes the
    // same path as one from elsewhere.
    CommandList().Execute(ScopeSection(), PanelSubID(), 0, 0, true);
}

void TRecallScopeForm::FormClose(TObject* Sender, TCloseAction& Action) {
    CloseSwitchConfirm();
    TListForm::FormClose(Sender, Action);
    // Set after the base call, so this choice stands whatever the base class put there.
    Action = caFree;
    EmptyList();
    // A pick still waiting for this panel is called off, as its result would have no receiver.
    if (SnapshotsPanel().Action == PickAction()) SnapshotsPanel().Action = paBrowse;
    // Cleared here and not left to the destructor, so that RecallScopeForm() stops returning the
    // form as soon as it closes.
    if (RecallScopeFormPanel() == this) RecallScopeFormPanel() = nullptr;
}

void RecallScopePanelCommand(int32_t Index, int32_t Value, bool Notify) {
    // Just the upper end is checked: negative values are valid and mean toggle.
    if (Value > 2) {
        WriteLogLine(FormatText("Recall scope panel command refused: value %d", Value), "RecallScopeForm");
        return;
    }
    // Taken before the value is applied, so the mirrored consoles receive the number as it was
    // asked.
    const int32_t asked = Value;
    ApplyPanelCommandValue(RecallScopeFormPanel(), Value, MainUnit().MainForm, scRecall);
    SnapshotForms().GetValues();
    if (Notify) LinkCalls().NetBroadcastMirrorCommand(RecallScopeCommandSection, rsRecallScopePanel, Index, false, asked);
}

void RegisterRecallScopePanelCommand() {
    EnsureCommandList();
    // Makes a repeated call harmless: the command is created once.
    if (CommandList().Find(RecallScopeCommandSection, rsRecallScopePanel)) return;
    CommandList().CreateItem(RecallScopeCommandSection, rsRecallScopePanel, "Snapshot Recall Scope panel", 204,
                             [](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool Notify) {
                                 RecallScopePanelCommand(Index, Value, Notify);
                             },
                             0, 1);
}

} // namespace zx
