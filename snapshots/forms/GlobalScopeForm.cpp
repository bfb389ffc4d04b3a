// The global scope panel.
#include "snapshots/forms/GlobalScopeForm.h"

#include <algorithm>
#include <string>

#include "foundation/ChannelServices.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Models.h"
#include "foundation/Globals_Names.h"
#include "foundation/Group.h"
#include "foundation/IOServices.h"
#include "foundation/LinkCalls.h"
#include "foundation/LogFile.h"
#include "foundation/SessionListeners.h"
#include "platform/Exceptions.h"
#include "platform/UnitState.h"
#include "session/forms/MainUnit.h"
#include "snapshots/GlobalScope.h"
#include "snapshots/RecallScope.h"
#include "snapshots/ScopeColumns.h"
#include "snapshots/SnapshotData.h"
#include "snapshots/SnapshotForms.h"
#include "snapshots/forms/ScopePairGrid.h"
#include "ui/FormControls.h"
#include "ui/PanelCommand.h"
#include "ui/WarningForms.h"

namespace zx {

namespace {

// Shows and edits the global recall and auto-update scope, one grid row per channel type and two
// neighbouring columns per scope item, with buttons for the settings that belong to the whole
// snapshot list. FillList decides which types get a row, and RowTypes then ties grid row n to
// entry n - 1 for all other methods. CellState reads a cell from its group's module mask and
// parameter set; SwitchCell goes the other way and sends changed masks and sets as commands. A
// touch enters at GridTouched, which may switch one cell, a row, a column or the whole grid.
// Sending holds back the panel's own refresh while those commands run.
constexpr uint16_t GlobalScopeFormSnapshotCommandSection = 1800;
constexpr uint8_t GlobalScopeFormSnapshotEditingArea = 5;
constexpr int32_t GlobalScopeFormRowHeight = 26, CaptionExtra = 20, TypeWidth = 120, PairWidth = 34;
constexpr int32_t GlobalScopeFormGridLeft = 4, GlobalScopeFormGridTop = 84, AreaWidth = 1536, AreaHeight = 2018;
// One type stands for each kind of device; CellState takes 27 to 76 as inputs and 77 to 126 as
// outputs.
constexpr uint8_t InputDevicesType = 28, OutputDevicesType = 77;

TGlobalScopeForm*& GlobalScopeFormPanel() {
    static TGlobalScopeForm* p = nullptr;
    return p;
}

[[maybe_unused]] const bool GlobalScopeFormResetRegistered = RegisterUnitReset("GlobalScopeForm", [] { GlobalScopeFormPanel() = nullptr; });

bool Theatre() { return ConsoleMapGlobals().TheatreFlag; }
// Waves and Fourier depend on different values of one mode, so at most one of their buttons is
// visible.
bool WavesEnabled() { return IOServices().IntegrationMode == 1; }
bool FourierEnabled() { return IOServices().IntegrationMode == 2; }
bool KlangEnabled() { return Console() && Console()->IsKlangEnabled(); }

// Looks for the module type as a character in the inputs' list of module types. The result affects
// just the wording of the cell message.
bool TamblorModel() {
    const std::string types = ChannelModuleTypes(ctInputs);
    return types.find(static_cast<char>(mtTamblorPreAmp)) != std::string::npos;
}

// The mask has 32 bits, so ModuleType must be below 32: a larger shift is undefined.
bool Has(uint32_t Set, uint8_t ModuleType) { return ((Set >> ModuleType) & 1u) != 0; }

std::string GlobalScopeFormCut(std::string s, size_t n) {
    if (s.size() > n) s.resize(n);
    return s;
}

} // namespace

TGlobalScopeForm* GlobalScopeForm() { return GlobalScopeFormPanel(); }

TGlobalScopeForm::TGlobalScopeForm(TComponent* AOwner) : TListForm(AOwner) {
    SetName("GlobalScopeForm");
    const int32_t gridWidth = TypeWidth + (ScopePairColumns - 1) * PairWidth + 4;
    SetBounds(0, 0, gridWidth + GlobalScopeFormGridLeft * 2 + 22, GlobalScopeFormGridTop + 14 * GlobalScopeFormRowHeight + 40);
    Grid->SetRowCount(2);
    Grid->SetDefaultRowHeight(GlobalScopeFormRowHeight);
    LayOutScopePairGrid(*Grid, "channel types", TypeWidth, PairWidth, GlobalScopeFormRowHeight + CaptionExtra);
    Grid->SetBounds(GlobalScopeFormGridLeft, GlobalScopeFormGridTop, gridWidth, 13 * GlobalScopeFormRowHeight + CaptionExtra + 4);
    // FillList makes the grid tall enough for all its rows, so there is nothing to scroll.
    Scroller->SetVisible(false);
    SelectPanel->SetVisible(false);
    MessageLabel = MakeControl<tPXLabel32>(this, "MessageLabel", "", 8, 60, gridWidth - 8, 18);
    struct tButtonRow {
        tPXButton32* TGlobalScopeForm::*Field;
        const char* Name;
        const char* Caption;
        int32_t Tag;
    };
    // The last number becomes the button's Tag, which SafeButtonChange sends as the command's ID
    // in section 1800. A new button needs a Tag that is such a command.
    const tButtonRow buttons[] = {
        {&TGlobalScopeForm::MIDIButton, "MIDIButton", "MIDI", 158},
        {&TGlobalScopeForm::RelaysButton, "RelaysButton", "GPO Relays", 159},
        {&TGlobalScopeForm::WavesScopeButton, "WavesScopeButton", "Waves", 160},
        {&TGlobalScopeForm::FourierScopeButton, "FourierScopeButton", "Fourier", 171},
        {&TGlobalScopeForm::KlangPositionsScopeButton, "KlangPositionsScopeButton", "KLANG positions", 170},
        {&TGlobalScopeForm::RecallTotalGainButton, "RecallTotalGainButton", "Snapshot Recalls TOTAL gain", 191}};
    int32_t left = 8;
    for (const tButtonRow& b : buttons) {
        // Buttons are 140 wide at a step of 146, so they start at 8, 154, 300 and so on to 738.
        tPXButton32* button = MakeControl<tPXButton32>(this, b.Name, b.Caption, left, 28, 140, 28);
        button->Tag = b.Tag;
        button->SetLatching(true);
        button->OnChange = [this](TObject* S) { SafeButtonChange(S); };
        this->*b.Field = button;
        left += 146;
    }
    if (CloseButton) CloseButton->OnChange = [this](TObject* S) { GlobalCloseButtonChange(S); };
    GlobalScopeFormPanel() = this;
    // Just changes with a negative position refresh this panel, and not those from its own
    // commands, since SwitchCell redraws its row itself.
    ScopeSubscription = SubscribeSession(ScopeChanges, [this](int32_t Position) {
        if (Position < 0 && !Sending) GetValues();
    });
    DisplaySubscription = SubscribeSession(SnapshotDisplayChanges, [this](const tSnapshotDisplayChange& C) {
        // After a load: the groups are new, and so may be the channel types.
        if (C.Kind != tSnapshotDisplayChange::RefreshAll) return;
        // The row list comes first, as GetValues fills the grid from it.
        FillList();
        GetValues();
    });
}

TGlobalScopeForm::~TGlobalScopeForm() {
    if (GlobalScopeFormPanel() == this) GlobalScopeFormPanel() = nullptr;
}

void TGlobalScopeForm::FormCreate(TObject* Sender) {
    WavesScopeButton->SetVisible(WavesEnabled());
    FourierScopeButton->SetVisible(FourierEnabled());
    KlangPositionsScopeButton->SetVisible(KlangEnabled());
    // Sets the final height, which the centring below depends on.
    FillList();
    TListForm::FormCreate(Sender);
    // The cut leaves 15 - 7 = 8 characters for the snapshot word after "Global ", so "Snapshot"
    // just fits and a longer word is shortened.
    SetTitle(GlobalScopeFormCut("Global " + Globals().SnapshotWord, 15) + " Scope");
    // A panel taller than the area is put at the top edge instead of above it.
    SetBounds((AreaWidth - Width()) / 2, std::max(0, (AreaHeight - Height()) / 2), Width(), Height());
    GetValues();
}

// Types without a group get no row, so row numbers differ between consoles and must be translated
// through RowTypes. Without a console the list is empty and the sizes stay as they were.
void TGlobalScopeForm::FillList() {
    RowTypes.clear();
    tConsole* console = Console();
    if (!console) return;
    if (console->FindGroup(InputDevicesType)) RowTypes.push_back(InputDevicesType);
    for (uint8_t t = 1; t <= 24; ++t) {
        if (t == 7 || t == 8 || t == 9 || t == 11 || t == 12 || t == 13 || t == 18) continue;
        if (console->FindGroup(t)) RowTypes.push_back(t);
    }
    if (console->FindGroup(OutputDevicesType)) RowTypes.push_back(OutputDevicesType);
    // The grid holds every row: the panel does not scroll.
    const int32_t rows = static_cast<int32_t>(RowTypes.size());
    // With a header of 46 and 10 rows this is 46 + 260 + 4 = 310, and the form becomes 84 + 310 +
    // 40 = 434 high.
    const int32_t gridHeight = Grid->RowHeights(0) + rows * GlobalScopeFormRowHeight + 4;
    SetHeight(GlobalScopeFormGridTop + gridHeight + 40);
    Grid->SetHeight(gridHeight);
}

// Null for the header, a row past the list or a missing console. The group is looked up each time
// because a load replaces the groups.
tGroup* TGlobalScopeForm::RowGroup(int32_t ARow) const {
    if (ARow < 1 || ARow > static_cast<int32_t>(RowTypes.size())) return nullptr;
    tConsole* console = Console();
    return console ? console->FindGroup(RowTypes[static_cast<size_t>(ARow - 1)]) : nullptr;
}

void TGlobalScopeForm::GetValues() {
    const tSnapshotList& l = SnapshotList();
    // The list stores what is kept out of a recall, while a lit button means it takes part, hence
    // the inversion. The total gain option, bit 2 of AutoUpdateOptions, is shown as it is.
    MIDIButton->SetValue(l.MIDIsafe ? 0 : 1);
    RelaysButton->SetValue(l.RelaySafe ? 0 : 1);
    WavesScopeButton->SetValue(l.WavesSafe ? 0 : 1);
    FourierScopeButton->SetValue(l.FourierSafe ? 0 : 1);
    KlangPositionsScopeButton->SetValue(l.KlangPositionsSafe ? 0 : 1);
    RecallTotalGainButton->SetValue((l.AutoUpdateOptions >> 2) & 1u);
    FillGrid();
    Grid->Invalidate();
}

void TGlobalScopeForm::FillGrid() {
    // One header row and at least one more, which FillRow blanks when no type is listed.
    Grid->SetRowCount(std::max<int32_t>(2, static_cast<int32_t>(RowTypes.size()) + 1));
    for (int32_t r = 1; r < Grid->RowCount(); ++r) FillRow(r);
}

void TGlobalScopeForm::FillRow(int32_t ARow) {
    const tGroup* g = RowGroup(ARow);
    if (!g) {
        for (int32_t c = 0; c < ScopePairColumns; ++c) Grid->SetCells(c, ARow, "");
        return;
    }
    const uint8_t type = RowTypes[static_cast<size_t>(ARow - 1)];
    Grid->SetCells(0, ARow, type == InputDevicesType    ? std::string("Input devices")
                            : type == OutputDevicesType ? std::string("Output devices")
                                                        : g->Name.str());
    for (int32_t c = 1; c < ScopePairColumns; ++c) Grid->SetCells(c, ARow, PairSymbol(CellState(c, ARow)));
}

// Gives 0 when the type has no such cell, 1 when the item is in the scope and 2 when it is out.
// SwitchCell and the messages build on these three values.
uint8_t TGlobalScopeForm::CellState(int32_t c, int32_t ARow) const {
    const tGroup* g = RowGroup(ARow);
    if (!g || c < 1 || c >= ScopePairColumns) return 0;
    const uint8_t t = RowTypes[static_cast<size_t>(ARow - 1)];
    // The column decides which of the group's two scopes is read; the module mask and parameter
    // set must come from the same one.
    const bool recall = PairIsRecall(c);
    const uint32_t r = recall ? g->GlobalModuleRecallScope : g->GlobalModuleUpdateScope;
    const tByteSet256& params = recall ? g->GlobalControllerRecallScope : g->GlobalControllerUpdateScope;
    const bool shares = (r & PairMask(c)) != 0;
    const auto state = [](bool In) -> uint8_t { return In ? 1 : 2; };
    // True for both columns of an item: pair(5) covers columns 5 and 6.
    const auto pair = [&](int32_t First) { return c == First || c == First + 1; };
    switch (t) {
    case ctInputs:
    case ctAuxOutputs:
    case ctGroupOutputs:
    case ctControlGroups:
    case ctMatrixOutputs:
    case ctMultis:
        if (pair(5)) return ScopeColumnModuleID(4, t, false) != 0 ? state(shares) : 0;
        if ((pair(13) || pair(21) || pair(25)) && t != ctInputs && t != ctGroupOutputs) return 0;
        if (pair(19) && t != ctInputs) return 0;
        // The fader and mute cells need two things: the module in the mask and their own
        // parameter, 33 or 34, in the set. Either one missing shows the cell as out.
        if (pair(15)) return state(shares && HasParameter(params, 33));
        if (pair(17)) return state(shares && HasParameter(params, 34));
        // Control groups and multis have no further cells. This must follow the fader and mute
        // tests, which do apply to them.
        if (t == ctControlGroups || t == ctMultis) return 0;
        return state(shares);
    case ctFX: return pair(1) ? state(Has(r, mtEffect)) : 0;
    case ctMatrixInputs:
        if (pair(1)) return state(Has(r, mtInput));
        // SwitchCell writes parameters 7 and 8 together for this item, and 36 and 37 for the next,
        // so looking at one of each is enough here.
        if (pair(3)) return Theatre() ? state(Has(r, mtMatrixSend) && HasParameter(params, 8)) : 0;
        if (pair(13)) return state(Has(r, mtMatrixSend) && HasParameter(params, 36));
        return 0;
    case ctGraphicEQs: return pair(7) ? state(Has(r, mtGraphicEQ)) : 0;
    case ctVideoLink: return pair(1) ? state(Has(r, mtVideoLink)) : 0;
    case ctNodal: return c >= 7 && c <= 10 ? state(shares) : 0;
    case ctCargoRack: return pair(9) ? state(Has(r, mtCargoRack)) : 0;
    default:
        if (t >= 27 && t <= 76) return pair(1) ? state(Has(r, mtInputSocket)) : 0;
        if (t >= 77 && t <= 126) return pair(23) ? state(Has(r, mtOutputSocket)) : 0;
        return 0;
    }
}

void TGlobalScopeForm::SendModules(uint8_t ChType, bool Recall, uint32_t Modules) {
    // The command carries the type's complete mask, not a change, so callers must start from the
    // current one. The cast keeps the bit pattern, even if bit 31 makes the number negative.
    CommandList().Execute(GlobalScopeCommandSection, Recall ? gsRecallModuleScope : gsUpdateModuleScope, ChType,
                          static_cast<int32_t>(Modules), true);
}

void TGlobalScopeForm::SendParameters(uint8_t ChType, bool Recall, const tByteSet256& Parameters) {
    // A set of 256 parameters doesn't fit a command's 32-bit value, so it has a call of its own.
    GlobalControllerScopeCommand(Recall ? gsRecallControllerScope : gsUpdateControllerScope, ChType, Parameters, true);
}

// Turns a cell to the opposite of a state. ForceState 0 uses the cell's own state; 1 or 2 stands
// in for it, so a row or column can be driven one way: 1 switches out, 2 switches in.
void TGlobalScopeForm::SwitchCell(int32_t c, int32_t ARow, uint8_t ForceState) {
    const tGroup* g = RowGroup(ARow);
    if (!g || c < 1 || c >= ScopePairColumns) return;
    const uint8_t s = ForceState != 0 ? ForceState : CellState(c, ARow);
    if (s == 0) return;
    const bool on = s == 2;
    const uint8_t t = RowTypes[static_cast<size_t>(ARow - 1)];
    const bool recall = PairIsRecall(c);
    const uint32_t modules = recall ? g->GlobalModuleRecallScope : g->GlobalModuleUpdateScope;
    // Copied, because the commands below change the group's own set while the new one is still
    // being built.
    const tByteSet256 params = recall ? g->GlobalControllerRecallScope : g->GlobalControllerUpdateScope;
    Sending = true;
    const bool faderTypes = (t >= 1 && t <= 6) || t == ctControlGroups || t == ctMatrixOutputs || t == ctMultis;
    if (c >= 15 && c <= 18 && faderTypes) {
        const uint8_t parameter = c <= 16 ? 33 : 34;
        // In theatre mode the fader item has a module of its own, which must be switched along
        // with parameter 33.
        if (c <= 16 && Theatre() && ((t >= 1 && t <= 7) || t == ctMatrixOutputs))
            SendModules(t, recall, WithBits(modules, 1u << mtTheatreFader, on));
        // The whole changed set also goes to the multis when the type is the inputs, so they take
        // over all the inputs' parameters of this scope and not just the one switched.
        const tByteSet256 changed = WithParameter(params, parameter, on);
        SendParameters(t, recall, changed);
        // The multis follow the input channels' fader and mute.
        if (t == ctInputs && Console() && Console()->FindGroup(ctMultis)) SendParameters(ctMultis, recall, changed);
    } else if (t == ctMatrixInputs && (c == 3 || c == 4 || c == 13 || c == 14)) {
        const uint32_t send = 1u << mtMatrixSend;
        // The send module is put into both scopes whichever way the cell goes; the parameters
        // alone then carry in or out. That way switching out one of the two items that share the
        // module leaves the other in.
        SendModules(t, true, g->GlobalModuleRecallScope | send);
        SendModules(t, false, g->GlobalModuleUpdateScope | send);
        // Column 3 or 4 switches parameters 7 and 8, column 13 or 14 parameters 36 and 37.
        const uint8_t first = c <= 4 ? 7 : 36;
        SendParameters(t, recall, WithParameter(WithParameter(params, first, on), first + 1, on));
    } else if (t == ctFX || t == ctVideoLink) {
        const uint32_t own = 1u << (t == ctFX ? mtEffect : mtVideoLink);
        // These types have one item, in columns 1 and 2. For another column the mask is sent back
        // unchanged.
        SendModules(t, recall, c <= 2 ? WithBits(modules, own, on) : modules);
    } else {
        SendModules(t, recall, WithBits(modules, PairMask(c), on));
    }
    // Cleared after the last command, so that later changes from elsewhere refresh the panel
    // again.
    Sending = false;
    FillRow(ARow);
    Grid->Invalidate();
}

void TGlobalScopeForm::GridTouched(int32_t X, int32_t Y) {
    int32_t col = 0, row = 0;
    if (!Grid->MouseToCell(X, Y, col, row) || col < 0 || col >= ScopePairColumns) return;
    // Asked once per touch, before any cell is switched, so a refusal leaves the scope as it was.
    if (!CheckLiveSecurity(nullptr, GlobalScopeFormSnapshotEditingArea, nScreen)) return;
    const int32_t header = Grid->RowHeights(0);
    // The header is taller than a row, so it is taken off first. With a header of 46, Y = 100
    // gives (100 - 46) / 26 = 2, plus 1: row 3.
    row = Y < header ? 0 : (Y - header) / std::max(1, Grid->DefaultRowHeight()) + 1;
    const int32_t rows = static_cast<int32_t>(RowTypes.size());
    if (row == 0 && col == 0) {
        // The corner switches the whole grid by the state of column 1 in row 2. It is read once
        // beforehand, as the loop changes that very cell; read anew, it would turn the direction
        // round halfway. A reference of 0 makes each cell go by its own state.
        const uint8_t reference = CellState(1, 2);
        for (int32_t r = 1; r <= rows; ++r)
            for (int32_t c = 1; c < ScopePairColumns; ++c) SwitchCell(c, r, reference);
    } else if (row == 0) {
        // A caption switches its column by row 2: if that cell is in, the column is switched out
        // in every row.
        const uint8_t reference = CellState(col, 2);
        for (int32_t r = 1; r <= rows; ++r) SwitchCell(col, r, reference);
    } else if (row <= rows && col >= 1) {
        SwitchCell(col, row, 0);
    } else if (row <= rows) {
        const uint8_t t = RowTypes[static_cast<size_t>(row - 1)];
        int32_t first = 0;
        while (first < 13 && ScopeColumnDescription(t, first, false).empty()) ++first;
        // The type name switches its row by the first item that has a description: item 3 means
        // column 3 * 2 + 1 = 7, the recall or update half that comes first. With none among the 13
        // the reference is 0.
        const uint8_t reference = first < 13 ? CellState(first * 2 + 1, row) : 0;
        for (int32_t c = 1; c < ScopePairColumns; ++c) SwitchCell(c, row, reference);
    }
    // All rows again, because switching the inputs can change the multis' row as well.
    FillGrid();
    SetCellMessage(col, row);
}

void TGlobalScopeForm::SetCellMessage(int32_t c, int32_t ARow) {
    const uint8_t s = CellState(c, ARow);
    // Clears the message for captions, type names and cells that don't exist. Past this line the
    // row is known to have a group, so RowGroup and RowTypes can be used without a check.
    if (s != 1 && s != 2) return MessageLabel->SetCaption("");
    const uint8_t t = RowTypes[static_cast<size_t>(ARow - 1)];
    const std::string who = t >= 27 && t <= 126 ? std::string("I/O Devices - ") : RowGroup(ARow)->Name.str() + " - ";
    MessageLabel->SetCaption(std::string(s == 1 ? "Included for " : "Excluded from ") +
                             (PairIsRecall(c) ? "recall: " : "auto-update: ") + who +
                             ScopeColumnDescription(t, PairScopeColumn(c), TamblorModel()));
}

void TGlobalScopeForm::SafeButtonChange(TObject* Sender) {
    auto* button = static_cast<tPXButton32*>(Sender);
    // The button has already latched over by itself, so after a refusal GetValues sets it back to
    // the stored state.
    if (!CheckLiveSecurity(nullptr, GlobalScopeFormSnapshotEditingArea, nScreen)) return GetValues();
    // The safe flags are shown inverted: a lit button means the part is recalled.
    const int32_t value = button->Tag == 191 ? button->Value() : 1 - button->Value();
    // Lighting the MIDI button sends command 158 with 0, lighting the total gain button 191 with
    // 1.
    CommandList().Execute(GlobalScopeFormSnapshotCommandSection, static_cast<uint16_t>(button->Tag), 0, value, true);
    // Shows what the list holds after the command, whatever the button was pressed to.
    GetValues();
}

void TGlobalScopeForm::GlobalCloseButtonChange(TObject*) {
    // Closes by command, so that the mirrored consoles are told as well.
    CommandList().Execute(GlobalScopeCommandSection, gsGlobalScopePanel, 0, 0, true);
}

void TGlobalScopeForm::FormClose(TObject* Sender, TCloseAction& Action) {
    TListForm::FormClose(Sender, Action);
    Action = caFree;
    // Without rows, RowGroup gives null for every row, so a late redraw or touch finds no cell to
    // work on.
    RowTypes.clear();
    if (GlobalScopeFormPanel() == this) GlobalScopeFormPanel() = nullptr;
}

void GlobalScopePanelCommand(int32_t Index, int32_t Value, bool Notify) {
    // Refused before anything is applied or passed on, so a bad value doesn't reach the mirrored
    // consoles.
    if (Value > 2) {
        WriteLogLine(FormatText("Global scope panel command refused: value %d", Value), "GlobalScopeForm");
        return;
    }
    // The mirrored consoles get the value as it came in, unlike the choose channels panel, which
    // passes on the resulting state.
    const int32_t asked = Value;
    ApplyPanelCommandValue(GlobalScopeFormPanel(), Value, MainUnit().MainForm);
    SnapshotForms().GetValues();
    if (Notify) LinkCalls().NetBroadcastMirrorCommand(GlobalScopeCommandSection, gsGlobalScopePanel, Index, false, asked);
}

void RegisterGlobalScopePanelCommand() {
    EnsureCommandList();
    // A second call finds the command and leaves it alone.
    if (CommandList().Find(GlobalScopeCommandSection, gsGlobalScopePanel)) return;
    CommandList().CreateItem(GlobalScopeCommandSection, gsGlobalScopePanel, "Global Snapshot Scope", 204,
                             [](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool Notify) {
                                 GlobalScopePanelCommand(Index, Value, Notify);
                             },
                             0, 1);
}

} // namespace zx
