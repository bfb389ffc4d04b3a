/*
 * Shows a grid of channel groups and channels against processing columns, each cell telling
 * whether that module is locked, and turns touches into lock and unlock commands. GetValues walks
 * the console, gathers a state for each group and column, sorts the rows and fills the grid;
 * drawing and touching then look a row up through Item and its module through
 * SecurityColumnModule. Switches go out through SwitchModuleSecurity, which lets only the last
 * command of a batch ask for a refresh. The fold set lives outside the form, and opening and
 * closing run through a panel command that can be mirrored over the network.
 */
#include "settings/forms/LiveSecurityForm.h"

#include <algorithm>

#include "foundation/ViewsChanged.h"
#include "foundation/Channel.h"
#include "foundation/ChannelServices.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Group.h"
#include "foundation/LinkCalls.h"
#include "foundation/LiveSecurity.h"
#include "foundation/Module.h"
#include "platform/UnitState.h"
#include "session/forms/MainUnit.h"
#include "settings/ConsoleLock.h"
#include "settings/forms/SecurityForms.h"
#include "ui/FormControls.h"
#include "ui/TouchServices.h"
#include "ui/WarningForms.h"

namespace zx {

namespace {

// Columns 0 and 1 name the row; columns 2 to 14 are the switchable ones. The order has to match
// the heads below and the cases of SecurityColumnModule.
constexpr int32_t LSColumnWidths[LiveSecurityColumns] = {44, 130, 55, 55, 55, 55, 55, 55, 55, 55, 55, 55, 55, 55, 55};
const char* const LSColumnHeads[LiveSecurityColumns] = {"",       "channel name", "input/trim", "delay",  "filters",
                                                      "eq",     "dynamics",     "inserts",    "sends",  "fader",
                                                      "mute",   "panner",       "to groups",  "outputs", "external"};
constexpr int32_t LSRowHeight = 26;
constexpr int32_t LSScreenHeight = 2048;
constexpr int32_t LSGridTop = 32, LSGridLeft = 4;
constexpr int32_t LSButtonRowHeight = 30;
// The command values equal the cell states they lead to: 1 is shown as a tick, 2 as a cross.
constexpr uint8_t LSLockValue = 2, LSUnlockValue = 1;
constexpr TColor LSHeaderDarkColour = 0xFF8000;   // red 0, green 128, blue 255

// Name is the button's component name, and with "Label" added it is also the name under which
// Place finds the text beside it.
struct LStButtonRow {
    const char* Name;
    const char* Label;
};
// The position matters: row i gets Tag i + 1, which is the bit tested in the Sections mask, and
// the constructor's list of members follows the same order.
const LStButtonRow LSButtonRows[LiveSecurityButtons] = {
    {"FilesLiveButton", "change Session Structure or overwrite files"},
    {"BanksLiveButton", "change Bank Layouts"},
    {"GangsLiveButton", "change Gang members"},
    {"CGsLiveButton", "change Control Group members"},
    {"SnapshotsLiveButton", "change Snapshots"},
    {"PresetsLiveButton", "change Channel Presets"},
    {"FXLiveButton", "change FX Presets or types in use"},
    {"AudioSyncLiveButton", "change Audio Sync"},
    {"AudioIOLiveButton", "change Audio I/O devices"},
    {"QuitLiveButton", "Quit to Windows"},
};

// The row order of channel types 1..24.
constexpr uint8_t LSTypeKeys[24] = {1, 2, 3, 4, 9, 10, 11, 24, 19, 17, 20, 18, 23, 14, 12, 13, 15, 22, 21, 5, 6, 7, 8, 16};

// Indexed by channel type. Types 1 to 4 have no prefix and show the bare channel number; type 5
// with channel 3 shows "A3".
const char* const LSShortPrefixes[25] = {"",   "",   "",   "",   "",   "A",  "G",  "B",  "CR", "TB", "CG", "So", "Ti",
                                       "SC", "FX", "Mi", "M",  "GE", "MG", "V",  "N",  "N",  "N",  "N",  "SR"};

TLiveSecurityForm*& LSTheForm() {
    static TLiveSecurityForm* f = nullptr;
    return f;
}

// A reset forgets the form's pointer without freeing the form, and folds every group again.
[[maybe_unused]] const bool LiveSecurityFormResetRegistered = RegisterUnitReset("LiveSecurityForm", [] {
    LSTheForm() = nullptr;
    SecurityFoldSet().reset();
});

// Gives the row order of a group type; the table puts types 20 to 23 at 5 to 8, right after types
// 1 to 4, and moves type 5 to 9. Types outside both ranges sort by their own number.
int32_t LSSortKey(uint8_t Type) {
    if (Type >= ctInternalSocketInputs && Type < ctInternalSocketOutputs) return Type - 77;
    if (Type >= 1 && Type <= 24) return LSTypeKeys[Type - 1];
    return Type;
}

// Empty groups and the four named types get no row, and SwitchCol skips them by the same test, so
// a column switch does not reach groups the grid leaves out.
bool LSListed(const tGroup& G) {
    return G.Count() > 0 && G.ID != ctBusses && G.ID != ctMonitoring && G.ID != ctInternalSocketInputs &&
           G.ID != ctInternalSocketOutputs;
}

// A socket whose type has nothing to control is left out.
bool LSControllableSocket(const tChannel& C) {
    if (C.Count() == 0) return false;
    for (const tModule* m : C)
        if (m && m->Count() > 0) return true;
    return false;
}

// The module numbers come as the characters of a string, hence the cast to char for the search.
bool LSHasFilters(uint8_t Type) { return ChannelModuleTypes(Type).find(static_cast<char>(mtInputFilters)) != std::string::npos; }

TColor LSLighter(TColor Colour, double Factor) {
    const auto part = [&](int32_t Shift) {
        // Each colour byte is scaled and capped on its own, so an overflow cannot spill into its
        // neighbour: at factor 1.1, 128 becomes 140 and 250 becomes 255 instead of 275.
        const int32_t v = static_cast<int32_t>(((Colour >> Shift) & 0xFF) * Factor);
        return static_cast<TColor>(std::min(v, 255)) << Shift;
    };
    return part(0) | part(8) | part(16);
}

void LSDrawTick(TCanvas& C, TPoint At, TColor Colour) {
    C.Pen.Color = Colour;
    C.Pen.Width = 2;
    C.Polyline({{At.X - 6, At.Y}, {At.X - 2, At.Y + 5}, {At.X + 7, At.Y - 6}});
}

void LSDrawCross(TCanvas& C, TPoint At, TColor Colour) {
    C.Pen.Color = Colour;
    C.Pen.Width = 2;
    C.Polyline({{At.X - 5, At.Y - 5}, {At.X + 6, At.Y + 6}});
    C.Polyline({{At.X + 5, At.Y - 5}, {At.X - 6, At.Y + 6}});
}

// The triangle points up for an unfolded group and down for a folded one.
void LSDrawFold(TCanvas& C, TPoint At, bool Unfolded) {
    C.Pen.Color = clWhite;
    C.Pen.Width = 1;
    C.Brush.Color = clWhite;
    C.Brush.Style = bsSolid;
    if (Unfolded) C.Polygon({{At.X - 6, At.Y + 3}, {At.X + 6, At.Y + 3}, {At.X, At.Y - 4}});
    else C.Polygon({{At.X - 6, At.Y - 3}, {At.X + 6, At.Y - 3}, {At.X, At.Y + 4}});
}

} // namespace

// A set bit means the group's channels are listed, despite the name. Being static, the choice
// outlives the form and returns when it is opened again.
std::bitset<256>& SecurityFoldSet() {
    static std::bitset<256> s;
    return s;
}

// Gives the module number a column switches for a channel type, or -1 when the cell stays blank.
// Zero is a real answer, used for the mute column, so callers must test for a negative result and
// not for zero.
int32_t SecurityColumnModule(uint8_t T, int32_t Col) {
    const bool input = (T >= ctInputs && T <= 4) || T == ctTalkbackInput;
    const bool output = T == ctAuxOutputs || T == ctGroupOutputs || T == ctMatrixOutputs;
    if (input || output) {
        switch (Col) {
        case 2: return input ? mtInput : mtBussTrim;
        case 3: return mtDelay;
        case 4: return LSHasFilters(T) ? mtInputFilters : -1;
        case 5: return mtEQ;
        case 6: return mtDynamics;
        case 7: return mtInsert;
        default: break;
        }
        // Talkback inputs share columns 2 to 7 with the other inputs and have nothing beyond them.
        if (T == ctTalkbackInput) return -1;
        switch (Col) {
        case 8: return input || T != ctMatrixOutputs ? mtAuxSend : -1;
        case 9: return mtFader;
        case 10: return 0;
        case 11: return input ? mtPanner : -1;
        case 12: return input || T == ctGroupOutputs ? mtGroupSend : -1;
        case 13: return mtOutputRouting;
        case 14: return input ? mtExternal : -1;
        default: return -1;
        }
    }
    switch (T) {
    case ctTalkbackOutputs: return Col == 8 ? mtTBTrim : Col == 13 ? mtOutputRouting : -1;
    case ctControlGroups:
    case ctMultis: return Col == 9 ? mtControlGroup : -1;
    case ctSoftChannels: return Col == 9 ? mtSoft : -1;
    case ctSolo:
        return Col == 2 ? mtSolo : Col == 7 ? mtInsert : Col == 9 ? mtFader : Col == 13 ? mtOutputRouting : -1;
    case ctFX: return Col == 2 ? mtEffect : -1;
    case ctMatrixInputs:
        if (Col == 2) return mtInput;
        // The delay column of the matrix inputs depends on a console-wide flag, so the answer can
        // differ between calls for the same type.
        if (Col == 3) return ConsoleMapGlobals().TheatreFlag ? mtMatrixSend : -1;
        return Col == 8 ? mtMatrixSend : -1;
    case ctGraphicEQs: return Col == 5 ? mtGraphicEQ : -1;
    case ctVideoLink: return Col == 2 ? mtVideoLink : -1;
    case ctCargoRack: return Col == 6 ? mtCargoRack : -1;
    default: break;
    }
    if (T >= ctNodal && T <= 23) return Col == 5 ? mtEQ : Col == 6 ? mtDynamics : -1;
    if (T >= ctInternalSocketInputs && T < ctInternalSocketOutputs) return Col == 2 ? mtInputSocket : -1;
    if (T >= ctInternalSocketOutputs && T <= 126) return Col == 13 ? mtOutputSocket : -1;
    return -1;
}

void SwitchModuleSecurity(uint16_t ChannelID, uint8_t Module, bool Defer, int32_t Value) {
    // The module asked for goes first and its partners follow, so one switch keeps them all in the
    // same state. With VantleProcessingEnabled true, dynamics sends three commands and EQ two.
    std::vector<uint8_t> modules{Module};
    if (VantleProcessingEnabled()) {
        if (Module == mtInput || Module == mtBussTrim) modules.push_back(mtTamblorPreAmp);
        else if (Module == mtEQ) modules.push_back(mtTamblorEQ);
        else if (Module == mtDynamics) modules.insert(modules.end(), {mtTamblorDyn1, mtTamblorDyn2});
        else if (Module == mtInputFilters) modules.push_back(mtTamblorFilters);
    }
    for (size_t i = 0; i < modules.size(); ++i) {
        const bool last = i + 1 == modules.size();
        // Only the last command of the batch may refresh, and not even that one when Defer is set;
        // the caller then has to see to the refresh.
        const uint16_t sub = last && !Defer ? lsChannelsLiveRestriction : lsChannelsLiveRestrictionNoRefresh;
        // The ID fills the upper 16 bits and the module the lower: ID 5 with module 3 gives
        // 0x00050003. Widening to 32 bits unsigned first keeps IDs from 0x8000 up from shifting
        // into the sign bit of an int.
        ChannelsLiveRestriction(nullptr, sub, static_cast<int32_t>(uint32_t{ChannelID} << 16 | modules[i]), Value,
                                true);
    }
}

TLiveSecurityForm* LiveSecurityForm() { return LSTheForm(); }

void LiveSecurityPanelCommand(tCommandList* /*Sender*/, uint16_t /*SubID*/, int32_t Index, int32_t Value,
                              bool ToNetwork) {
    // When the value is not applied, nothing is refreshed or sent on.
    if (!ApplySecurityPanelValue(LSTheForm(), Value, MainUnit().MainForm)) return;
    if (TSecurityForm* security = SecurityForm()) security->GetValues();
    if (ToNetwork)
        LinkCalls().NetBroadcastMirrorCommand(LiveSecurityCommandSection, lsLiveSecurityPanel, Index, false, Value);
    ViewsChanged() = true;
}

void RegisterLiveSecurityPanelCommand() {
    RegisterSecurityCommands();
    tCommandList& list = CommandList();
    // Makes a repeated registration harmless, as the command is added only when it is not found.
    if (list.Find(LiveSecurityCommandSection, lsLiveSecurityPanel)) return;
    list.CreateItem(LiveSecurityCommandSection, lsLiveSecurityPanel, "Live Security Restrictions", 0,
                    &LiveSecurityPanelCommand, 0, 1);
}

// ==== The form ====

TLiveSecurityForm::TLiveSecurityForm(TComponent* AOwner) : TListForm(AOwner) {
    SetName("LiveSecurityForm");
    SetFormStyle(fsStayOnTop);
    SetTitle("Live Security Restrictions");
    Grid->SetColCount(LiveSecurityColumns);
    for (int32_t c = 0; c < LiveSecurityColumns; ++c) {
        Grid->SetColWidths(c, LSColumnWidths[c]);
        Grid->SetCells(c, 0, LSColumnHeads[c]);
    }
    Grid->SetDefaultRowHeight(LSRowHeight);
    Grid->OnDrawCell = [this](TObject* S, int32_t C, int32_t R, const TRect& Rc, TGridDrawState St) {
        SecurityGridDrawCell(S, C, R, Rc, St);
    };
    ResetWidthsButton->SetVisible(false);
    // Pairs each row of LSButtonRows with its named member, so both lists must keep one order.
    tPXButton32** named[LiveSecurityButtons] = {&FilesLiveButton,    &BanksLiveButton,     &GangsLiveButton,
                                                &CGsLiveButton,      &SnapshotsLiveButton, &PresetsLiveButton,
                                                &FXLiveButton,       &AudioSyncLiveButton, &AudioIOLiveButton,
                                                &QuitLiveButton};
    for (int32_t i = 0; i < LiveSecurityButtons; ++i) {
        tPXButton32* b = MakeButton(this, LSButtonRows[i].Name, "", 0, 0, 40, 26, true);
        b->Tag = i + 1;
        b->OnChange = [this](TObject* S) { LiveButtonChange(S); };
        auto* label = MakeControl<tPXLabel32>(this, std::string(LSButtonRows[i].Name) + "Label", LSButtonRows[i].Label, 0,
                                              0, 380, 22);
        label->Tag = i + 1;
        label->SetBorderSize(0);
        LiveButtons[static_cast<size_t>(i)] = b;
        *named[i] = b;
    }
    if (CloseButton) CloseButton->OnChange = [this](TObject* S) { CloseButtonChange(S); };
    FRows = std::make_unique<tSecurityList>(256, "SecurityList");
    List = FRows.get();
    // Comes last because Place moves the buttons through LiveButtons, which must be filled by
    // then.
    Place(FGridRows);
}

TLiveSecurityForm::~TLiveSecurityForm() {
    // FRows is destroyed before the base class's destructor runs, so the base must not be left
    // with a pointer to it.
    List = nullptr;
    // Freed by its owner without closing (the application at its end): nothing may reach it.
    if (LSTheForm() == this) LSTheForm() = nullptr;
}

// Lays out the form for a number of grid rows, heading included. With 9 rows the grid is 26 * 9 +
// 2 = 236 high, the buttons start at 32 + 236 + 8 = 276 and the client height is 276 + 150 + 8 =
// 434.
void TLiveSecurityForm::Place(int32_t Rows) {
    int32_t gridWidth = 4;
    for (int32_t w : LSColumnWidths) gridWidth += w;
    const int32_t gridHeight = LSRowHeight * Rows + 2;
    const int32_t buttonsTop = LSGridTop + gridHeight + 8;
    // The size first: the grid and the scroller follow the form's edges.
    SetClientWidth(LSGridLeft + gridWidth + 30);
    SetClientHeight(buttonsTop + 5 * LSButtonRowHeight + 8);
    // Raises the row count when needed and never lowers it here.
    Grid->SetRowCount(std::max(Grid->RowCount(), Rows));
    Grid->SetBounds(LSGridLeft, LSGridTop, gridWidth, gridHeight);
    Scroller->SetBounds(LSGridLeft + gridWidth + 2, LSGridTop, 22, gridHeight);
    for (int32_t i = 0; i < LiveSecurityButtons; ++i) {
        // Two columns of five: button 7 lands in the second column, third row, at left 464 and 60
        // below buttonsTop.
        const int32_t left = LSGridLeft + (i / 5) * 460, top = buttonsTop + (i % 5) * LSButtonRowHeight;
        LiveButtons[static_cast<size_t>(i)]->SetBounds(left, top, 40, 26);
        if (auto* label = dynamic_cast<tPXLabel32*>(FindComponent(std::string(LSButtonRows[i].Name) + "Label")))
            label->SetBounds(left + 46, top + 2, 400, 22);
    }
}

void TLiveSecurityForm::FormCreate(TObject* Sender) {
    if (TouchServices().PixelsPerInch > 96) TListForm::Rescale();
    TListForm::FormCreate(Sender);
    FGridColour = CellColour;
    // Sets the form against the bottom edge of a screen 2048 high.
    SetBounds(0, LSScreenHeight - Height(), Width(), Height());
    GetValues();
}

void TLiveSecurityForm::FormClose(TObject* Sender, TCloseAction& CloseAction) {
    // The base loses its list first, then the rows go, then the items they point to; the reverse
    // order would leave pointers to freed items in between.
    List = nullptr;
    FRows->Clear();
    FItems.clear();
    TListForm::FormClose(Sender, CloseAction);
}

const tSecurityListItem* TLiveSecurityForm::Item(int32_t ARow) const {
    // Row 0 is the heading, so row n is item n - 1. Rows past the end give null, which the callers
    // take as an empty row.
    if (!FRows || ARow < 1 || ARow > FRows->Count()) return nullptr;
    return FRows->Items(ARow - 1);
}

// Rebuilds the rows and group states from the console. Items returned by Item before this call are
// freed by it and must not be kept across it.
void TLiveSecurityForm::GetValues() {
    if (!FRows) return;
    FRows->Clear();
    FItems.clear();
    // Each entry gathers bits over a group's channels: 1 when some channel is unlocked, 2 when
    // some is locked. Three channels with one locked give 1 | 2 | 1 = 3, the mixed state.
    for (auto& row : GroupColStates) row.fill(0);
    if (const tConsole* console = Console())
        for (tGroup* g : *console) {
            if (!g || !LSListed(*g)) continue;
            FItems.push_back(std::make_unique<tSecurityListItem>(tSecurityListItem{g, nullptr}));
            for (tChannel* c : *g) {
                if (!c) continue;
                if (g->ID >= ctInternalSocketInputs && !LSControllableSocket(*c)) continue;
                if (SecurityFoldSet().test(g->ID))
                    FItems.push_back(std::make_unique<tSecurityListItem>(tSecurityListItem{g, c}));
                // Types above 126 have no entry in GroupColStates; their rows are listed without a
                // gathered state.
                if (g->ID > 126) continue;
                for (int32_t col = 2; col < LiveSecurityColumns; ++col) {
                    const int32_t m = SecurityColumnModule(g->ID, col);
                    if (m < 0) continue;
                    GroupColStates[g->ID][static_cast<size_t>(col)] |=
                        m < 40 && c->DataRec.SecureModule(static_cast<uint8_t>(m)) ? 2 : 1;
                }
            }
        }
    // Orders by group key, puts a group's own row before its channels, and then goes by logical
    // channel number. Two group rows with one key compare as equal, which the sort needs for a
    // consistent order.
    std::stable_sort(FItems.begin(), FItems.end(), [](const auto& a, const auto& b) {
        const int32_t ka = LSSortKey(a->Group->ID), kb = LSSortKey(b->Group->ID);
        if (ka != kb) return ka < kb;
        if ((a->Channel != nullptr) != (b->Channel != nullptr)) return a->Channel == nullptr;
        if (!a->Channel) return false;
        return a->Channel->DataRec.nLogicalChannel < b->Channel->DataRec.nLogicalChannel;
    });
    // FRows borrows plain pointers while FItems owns the items.
    for (auto& i : FItems) FRows->Add(i.get());
    List = FRows.get();
    // FillRow sets this again when it meets the inputs' group row; 0 means there is none.
    InputGroupRow = 0;
    FillGrid();
    RepaintGrid();
    GetButtonValues();
}

void TLiveSecurityForm::GetButtonValues() {
    const uint32_t set = LiveSecurityState().Sections;
    for (tPXButton32* b : LiveButtons) b->SetValue((set >> b->Tag) & 1);
}

void TLiveSecurityForm::FillRow(int32_t ARow) {
    const tSecurityListItem* item = Item(ARow);
    if (!item) return;
    // Cleared first, since a grid row may have held another item before and a group row fills only
    // the name.
    for (int32_t c = 0; c < LiveSecurityColumns; ++c) Grid->SetCells(c, ARow, "");
    if (!item->Channel) {
        Grid->SetCells(1, ARow, item->Group->Name.str());
        if (item->Group->ID == ctInputs) InputGroupRow = ARow;
        return;
    }
    const tChannel& ch = *item->Channel;
    const uint8_t type = item->Group->ID;
    const std::string number = std::to_string(ch.DataRec.nLogicalChannel);
    std::string text;
    if (type >= 1 && type <= 24) text = LSShortPrefixes[type] + number;
    else if (type >= ctInternalSocketInputs && type < ctInternalSocketOutputs) text = std::to_string(type - 28) + "-" + number;
    else if (type >= ctInternalSocketOutputs && type <= 126) text = std::to_string(type - 78) + "-" + number;
    Grid->SetCells(0, ARow, text);
    Grid->SetCells(1, ARow, ch.DataRec.Title.str());
}

int32_t TLiveSecurityForm::ColumnModuleID(int32_t ACol, int32_t ARow) const {
    const tSecurityListItem* item = Item(ARow);
    return item ? SecurityColumnModule(item->Group->ID, ACol) : -1;
}

// Returns 0 for no module, 1 for unlocked, 2 for locked and 3 for a group with both. A channel is
// read live, a group from what GetValues last gathered.
uint8_t TLiveSecurityForm::GetColState(int32_t ACol, int32_t ARow) const {
    const tSecurityListItem* item = Item(ARow);
    const int32_t m = ColumnModuleID(ACol, ARow);
    if (!item || m < 0) return 0;
    if (!item->Channel) return item->Group->ID <= 126 ? GroupColStates[item->Group->ID][static_cast<size_t>(ACol)] : 0;
    return m < 40 && item->Channel->DataRec.SecureModule(static_cast<uint8_t>(m)) ? 2 : 1;
}

void TLiveSecurityForm::GridTouched(int32_t X, int32_t Y) {
    int32_t col = 0, row = 0;
    if (!Grid->MouseToCell(X, Y, col, row) || col < 0 || col >= LiveSecurityColumns) return;
    const int32_t header = Grid->RowHeights(0);
    if (Y < header) {
        if (col == 0) return;
        // A column heading takes its direction from the inputs' group row, whatever the other
        // groups show; without that row the state is 0, which SwitchCol treats as a wish to lock.
        const uint8_t state = GetColState(col, InputGroupRow);
        if (CheckLiveSecurity(nullptr, 0, nScreen)) SwitchCol(col, state);
        return;
    }
    // Worked out again from the fixed row height: a touch 60 pixels below the heading with top row
    // 4 gives 60 / 26 + 4 = 6.
    row = (Y - header) / LSRowHeight + Grid->TopRow();
    const tSecurityListItem* item = Item(row);
    if (!item) return;
    // Folding changes only the view, so it asks for no security check.
    if (col == 0 && !item->Channel) {
        auto& fold = SecurityFoldSet();
        fold.flip(item->Group->ID);
        bool everything = true;
        for (size_t t = 1; t <= 255 && everything; ++t) everything = fold.test(t);
        // The first fold change enlarges the grid from 9 to 19 rows, and only once, because the
        // count is no longer 9 afterwards. It is skipped while every type from 1 to 255 is
        // unfolded.
        if (FGridRows == 9 && !everything) {
            FGridRows = 19;
            const int32_t grow = 10 * LSRowHeight;
            // Taken before Place changes the height: the top rises by the 260 pixels gained, so
            // the bottom edge stays put unless the top meets 0.
            const int32_t top = std::max(0, Top() - grow);
            Place(FGridRows);
            SetBounds(Left(), top, Width(), Height());
        }
        GetValues();
        return;
    }
    if (col <= 1) {
        if (CheckLiveSecurity(nullptr, 0, nScreen)) SwitchRow(row);
        return;
    }
    if (CheckLiveSecurity(nullptr, 0, nScreen)) SwitchCell(col, row, 0, false);
}

// State 0 means the cell's own state decides; any other value imposes a common direction. A mixed
// group is unlocked first, so a second touch locks it as a whole.
void TLiveSecurityForm::SwitchCell(int32_t ACol, int32_t ARow, uint8_t State, bool Defer) {
    const tSecurityListItem* item = Item(ARow);
    const int32_t m = ColumnModuleID(ACol, ARow);
    if (!item || m < 0) return;
    // A group row sends the group's ID in place of a channel's.
    const uint16_t id = item->Channel ? item->Channel->DataRec.ID : item->Group->ID;
    if (State == 0) State = GetColState(ACol, ARow);
    if (State == 1) SwitchModuleSecurity(id, static_cast<uint8_t>(m), Defer, LSLockValue);
    else if (State == 2 || State == 3) SwitchModuleSecurity(id, static_cast<uint8_t>(m), Defer, LSUnlockValue);
}

void TLiveSecurityForm::SwitchCol(int32_t ACol, uint8_t State) {
    const int32_t value = State < 2 ? LSLockValue : LSUnlockValue;
    // Collected before sending, so that the last group is known and only its command asks for a
    // refresh.
    std::vector<const tGroup*> groups;
    if (const tConsole* console = Console())
        for (const tGroup* g : *console)
            if (g && LSListed(*g) && SecurityColumnModule(g->ID, ACol) >= 0) groups.push_back(g);
    for (size_t i = 0; i < groups.size(); ++i)
        SwitchModuleSecurity(groups[i]->ID, static_cast<uint8_t>(SecurityColumnModule(groups[i]->ID, ACol)),
                             i + 1 < groups.size(), value);
}

void TLiveSecurityForm::SwitchRow(int32_t ARow) {
    // Column 2 sets the direction for the row. Where the type has no module there the state is 0,
    // and each cell then flips by its own state.
    const uint8_t state = GetColState(2, ARow);
    // Every cell is deferred, which is why GetValues follows once at the end. The external column,
    // 14, is not part of a row switch.
    for (int32_t col = 2; col <= 13; ++col) SwitchCell(col, ARow, state, true);
    GetValues();
}

void TLiveSecurityForm::LiveButtonChange(TObject* Sender) {
    auto* b = static_cast<tPXButton32*>(Sender);
    // The button has already changed its value by now, so a refusal puts the lights back to the
    // stored sections.
    if (!CheckLiveSecurity(nullptr, 0, nScreen)) return GetButtonValues();
    ChangeLiveRestriction(nullptr, lsChangeLiveRestriction, b->Tag, b->Value(), true);
}

void TLiveSecurityForm::CloseButtonChange(TObject* /*Sender*/) {
    BringToFront();
    // Closing goes through the panel command with value 0 and the network flag set, so it can be
    // mirrored like any other panel change.
    LiveSecurityPanelCommand(nullptr, lsLiveSecurityPanel, 0, 0, true);
}

void TLiveSecurityForm::SecurityGridDrawCell(TObject* /*Sender*/, int32_t ACol, int32_t ARow, const TRect& Rect,
                                             TGridDrawState /*State*/) {
    TCanvas& c = Grid->Canvas();
    const tSecurityListItem* item = Item(ARow);
    if (ARow == 0) {
        c.Brush.Style = bsSolid;
        c.Brush.Color = HeadColour;
        c.FillRect(Rect);
        c.Brush.Style = bsClear;
        c.Font.SetColor(ACol >= 2 ? (DarkenColours ? LSHeaderDarkColour : clBlue) : TextColour);
        c.Font.SetStyle(0);
        c.TextRect(Rect, Rect.Left + 3, Rect.Top + 5, Grid->Cells(ACol, 0));
        return;
    }
    TColor colour = FGridColour;
    if (ACol >= 2) {
        // Odd columns and channel rows are each lightened by a tenth, and both steps add up: a
        // colour byte of 100 becomes 110 and then 121.
        if (ACol % 2 == 1) colour = LSLighter(colour, 1.1);
        if (item && item->Channel) colour = LSLighter(colour, 1.1);
    } else {
        colour = LSLighter(GridColour, item && item->Channel ? 1.3 : 1.1);
    }
    c.Brush.Style = bsSolid;
    c.Brush.Color = colour;
    c.FillRect(Rect);
    const TPoint centre{(Rect.Left + Rect.Right) / 2, (Rect.Top + Rect.Bottom) / 2};
    if (!item) return;
    if (ACol <= 1) {
        if (ACol == 0 && !item->Channel) {
            LSDrawFold(c, centre, SecurityFoldSet().test(item->Group->ID));
            return;
        }
        c.Brush.Style = bsClear;
        c.Font.SetColor(TextColour);
        c.Font.SetStyle(item->Channel ? fsBold : 0);
        c.TextRect(Rect, Rect.Left + 3, Rect.Top + 5, Grid->Cells(ACol, ARow));
        return;
    }
    switch (GetColState(ACol, ARow)) {
    case 1: LSDrawTick(c, centre, clLime); break;
    case 2: LSDrawCross(c, centre, clRed); break;
    // A mixed group shows both marks, 10 pixels to either side of the centre.
    case 3:
        LSDrawTick(c, {centre.X - 10, centre.Y}, clLime);
        LSDrawCross(c, {centre.X + 10, centre.Y}, clRed);
        break;
    default: break;
    }
}

} // namespace zx
