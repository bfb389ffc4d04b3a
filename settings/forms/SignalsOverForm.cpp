/*
 * Lists the sockets whose over controller holds an over, in a floating grid with one row for each.
 * SignalsOverCommand opens the single instance and, for Index 0, scans the console's groups; after
 * that UpdateSocket adds sockets one at a time. Colour is decided when a cell is drawn, so a
 * socket that has recovered loses its colour but keeps its row until ClearOversList prunes it. The
 * form owns the list but not the channels in it, and the base class's List pointer only borrows
 * that list, so it is cleared before the list is freed.
 */
#include "settings/forms/SignalsOverForm.h"

#include <algorithm>

#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/EngineServices.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Group.h"
#include "foundation/LinkCalls.h"
#include "foundation/ViewsChanged.h"
#include "modules/InputSocketModule.h"
#include "modules/OutputSocketModule.h"
#include "platform/UnitState.h"
#include "session/forms/MainUnit.h"
#include "surfaces/SurfaceBankLCDs.h"
#include "ui/FormControls.h"
#include "ui/TouchServices.h"

namespace zx {

namespace {

// The engine message that clears the over indicators.
constexpr uint16_t ClearOverIndicatorsMessage = 3091;
// Socket IDs from here on are output sockets.
constexpr uint16_t FirstOutputSocketID = 0x4D00;
// Widths and headings are matched by position, and the constructor reads six of each.
constexpr int32_t ColumnWidths[] = {82, 38, 107, 40, 107, 64};
const char* const ColumnHeads[] = {"port", "i/o", "socket", "chan", "name", "location"};
// The screen the list is centred on.
constexpr int32_t OverScreenWidth = 1536, OverScreenHeight = 2048;

// Handed out by reference so that SignalsOverCommand can assign it. Null means the list is closed,
// and the commands rely on that.
TSignalsOverForm*& OverForm() {
    static TSignalsOverForm* f = nullptr;
    return f;
}

// Run for its effect at static initialisation. The reset forgets the form without freeing it.
[[maybe_unused]] const bool SignalsOverFormResetRegistered =
    RegisterUnitReset("SignalsOverForm", [] { OverForm() = nullptr; });

// The channel type is the upper byte of the socket's ID: 0x4D05 gives 0x4D, and the lower byte is
// dropped.
uint8_t TypeOf(const tChannel& Socket) { return static_cast<uint8_t>(Socket.DataRec.ID >> 8); }

// Looks only at the socket's first module, which is why an empty socket is turned away before
// Items(0). The result is null for the lower channel types, for a first module of another class
// and for a socket module without a controller, so callers must test it.
const tController* OverController(const tChannel& Socket) {
    if (TypeOf(Socket) <= ctInternalSocketInputs || Socket.Count() == 0) return nullptr;
    const tModule* first = Socket.Items(0);
    if (const auto* in = dynamic_cast<const tInputSocketModule*>(first)) return in->OverControl;
    if (const auto* out = dynamic_cast<const tOutputSocketModule*>(first)) return out->OverControl;
    return nullptr;
}

// Multiplies each of the three colour bytes by 1.4 and stops at 255: 100 becomes 140, while 200
// would be 280 and becomes 255. Without the limit a large value would spill into the neighbouring
// colour's bits.
TColor Brighter(TColor Colour) {
    const auto part = [&](int32_t Shift) {
        const int32_t v = static_cast<int32_t>(((Colour >> Shift) & 0xFF) * 1.4);
        return static_cast<TColor>(std::min(v, 255)) << Shift;
    };
    return part(0) | part(8) | part(16);
}

// Broadcasts only on request, so a command carried out with ToNetwork false stays on this console.
void PassOn(uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
    if (ToNetwork) LinkCalls().NetBroadcastMirrorCommand(SignalsOverCommandSection, SubID, Index, false, Value);
}

} // namespace

bool IsSocketOver(const tChannel& Socket) {
    const tController* over = OverController(Socket);
    return over && over->NextValue != 0;
}

// Input and output sockets find their user by different routes. An input socket asks its first
// module which modules it feeds and takes the first of them; an output socket asks the console's
// routing. Both can end in null, also when a buss has no channel under its BussID.
tChannel* GetSocketUser(const tChannel& Socket) {
    const tConsole* console = Console();
    if (!console || Socket.Count() == 0) return nullptr;
    tChannel* user = nullptr;
    if (Socket.DataRec.ID < FirstOutputSocketID) {
        // An input socket: the first module its socket module feeds.
        const std::vector<tModule*> users = Socket.Items(0)->GetTallyModules();
        if (!users.empty() && users[0]) user = users[0]->Channel();
    } else {
        // The routing call takes and returns IDs in the upper 16 bits: socket 0x4D03 is passed as
        // 0x4D030000, and a non-zero answer is shifted back down to give the channel ID. The shift
        // goes through an unsigned type so that a set top bit is not copied downwards.
        const int32_t route = console->OutputSocketUser(static_cast<int32_t>(uint32_t{Socket.DataRec.ID} << 16), 1);
        if (route != 0) user = console->FindChannelID(static_cast<uint16_t>(static_cast<uint32_t>(route) >> 16));
    }
    if (user && user->ChannelGroup() == ctBusses) user = console->FindChannelID(user->DataRec.BussID);
    return user;
}

TSignalsOverForm* SignalsOverForm() { return OverForm(); }

// The value is reduced to 0 or 1 first, and that is what gets broadcast, so a toggle here becomes
// a definite open or close on the mirrors. Other values are ignored.
void SignalsOverCommand(int32_t Index, int32_t Value, bool ToNetwork) {
    TSignalsOverForm*& form = OverForm();
    if (Value == -1) Value = form ? 0 : 1;
    if (Value == 2) Value = 0;
    if (Value != 0 && Value != 1) return;
    const bool want = Value == 1;
    // When the list is already in the wanted state the command ends here, with no broadcast and no
    // view update. A toggle does not end here, as it asks for the opposite state.
    if (want == (form != nullptr)) return;
    if (want) {
        form = CreateForm<TSignalsOverForm>(MainUnit().MainForm);
        form->SetVarPointer(&form);
        form->Show();
        // The scan needs the form to exist, since it adds through UpdateSocket. Any other Index
        // opens an empty list.
        if (Index == 0)
            if (const tConsole* console = Console())
                for (const tGroup* g : *console) {
                    if (g->ID < ctInternalSocketInputs) continue;
                    for (tChannel* socket : *g) {
                        const tController* over = socket ? OverController(*socket) : nullptr;
                        // UpdateSocket makes its own test on NextValue, so at the opening a socket
                        // is listed only when both OutputValue and NextValue are non-zero.
                        if (over && over->OutputValue != 0) form->UpdateSocket(*socket);
                    }
                }
    } else {
        form->Close();
    }
    PassOn(soPanel, Index, Value, ToNetwork);
    ViewsChanged() = true;
}

// Sends the engine a message and leaves the open list alone: rows go only through ClearOversList,
// once their controllers no longer hold an over.
void ClearOverIndicatorsCommand(uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
    tEngineHeader h;
    InitEngineHeader(ClearOverIndicatorsMessage, h);
    SendEngineMessage(h, 1);
    PassOn(SubID, Index, Value, ToNetwork);
}

// With no list open there is nothing to prune here, but the command is still passed on for mirrors
// that have one open.
void ClearOversListCommand(uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
    if (TSignalsOverForm* form = OverForm()) form->ClearOversList();
    PassOn(SubID, Index, Value, ToNetwork);
}

void RegisterSignalsOverCommands() {
    tCommandList& list = CommandList();
    // The three commands are registered together, so finding the first stands for all of them.
    if (list.Find(SignalsOverCommandSection, soPanel)) return;
    list.CreateItem(SignalsOverCommandSection, soPanel, "Signals Over panel", 115,
                    [](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool ToNetwork) {
                        SignalsOverCommand(Index, Value, ToNetwork);
                    },
                    0, 1);
    list.CreateItem(SignalsOverCommandSection, soClearIndicators, "Clear Over Indicators", 115,
                    [](tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
                        ClearOverIndicatorsCommand(SubID, Index, Value, ToNetwork);
                    },
                    0, 0);
    list.CreateItem(SignalsOverCommandSection, soClearList, "Clear Overs List", 115,
                    [](tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
                        ClearOversListCommand(SubID, Index, Value, ToNetwork);
                    },
                    0, 0);
}

// ==== The list ====

TSignalsOverForm::TSignalsOverForm(TComponent* AOwner) : TListForm(AOwner) {
    SetName("SignalsOverForm");
    SetFormStyle(fsStayOnTop);
    SetTitle("Signal Overs");
    // The columns add up to 438, which with 4 to spare makes a grid 442 wide. The client area is
    // 30 wider, to hold the scroller at 448 to 470.
    int32_t gridWidth = 4;
    for (int32_t w : ColumnWidths) gridWidth += w;
    constexpr int32_t gridTop = 32, rowHeight = 22, rows = 16;
    // One row more than the 16 for sockets, to hold the headings: 22 * 17 + 2 = 376. The client
    // area then comes to 32 + 376 + 40 = 448 high, with the buttons at 416 to 442.
    const int32_t gridHeight = rowHeight * (rows + 1) + 2;
    SetClientWidth(gridWidth + 30);
    SetClientHeight(gridTop + gridHeight + 40);

    Grid->SetColCount(6);
    for (int32_t c = 0; c < 6; ++c) {
        Grid->SetColWidths(c, ColumnWidths[c]);
        // Row 0 holds the headings, so list item i stands on grid row i + 1 throughout this form.
        Grid->SetCells(c, 0, ColumnHeads[c]);
    }
    Grid->SetDefaultRowHeight(rowHeight);
    Grid->SetRowCount(rows + 1);
    Grid->SetBounds(4, gridTop, gridWidth, gridHeight);
    // Drawing goes through OverGridDrawCell, which picks the row's colour and then calls the
    // inherited GridDrawCell.
    Grid->OnDrawCell = [this](TObject* S, int32_t C, int32_t R, const TRect& Rc, TGridDrawState St) {
        OverGridDrawCell(S, C, R, Rc, St);
    };
    Scroller->SetBounds(gridWidth + 6, gridTop, 22, gridHeight);
    Scroller->SetPageSize(rows);
    ResetWidthsButton->SetVisible(false);

    const int32_t buttonTop = gridTop + gridHeight + 8;
    ClearOversButton = MakeButton(this, "ClearOversButton", "clear overs", 4, buttonTop, 100, 26, false);
    ClearOversButton->OnChange = [this](TObject* S) { ClearOversButtonChange(S); };
    ClearOversButton->OnRelease = [this](TObject* S) { ReleaseButton(S); };
    ClearOversListButton = MakeButton(this, "ClearOversListButton", "clear list", 110, buttonTop, 100, 26, false);
    ClearOversListButton->OnChange = [this](TObject* S) { ClearOversListButtonChange(S); };
    ClearOversListButton->OnRelease = [this](TObject* S) { ReleaseButton(S); };
    for (tPXButton32* b : {ClearOversButton, ClearOversListButton}) b->SetAlignment(taCenter);
    if (CloseButton) CloseButton->OnChange = [this](TObject* S) { CloseButtonChange(S); };

    FSockets = std::make_unique<tOverSockets>(16, "Signal Overs");
    // The base class works on this list through a plain pointer; ownership stays with FSockets.
    List = FSockets.get();
}

TSignalsOverForm::~TSignalsOverForm() {
    // FSockets is destroyed before the base class destructor runs, so the pointer must be cleared
    // here or the base would be left with a dangling one.
    List = nullptr;
    // Freed by its owner without closing (the application at its end): nothing may reach it.
    if (OverForm() == this) OverForm() = nullptr;
}

void TSignalsOverForm::FormCreate(TObject* Sender) {
    // Rescaling comes before the centring below, so that Width and Height already have their final
    // values there.
    if (TouchServices().PixelsPerInch > 96) TListForm::Rescale();
    TListForm::FormCreate(Sender);
    // Kept as the normal row colour, because OverGridDrawCell changes CellColour while it draws.
    FGridColour = CellColour;
    // A form 500 wide gets its left edge at (1536 - 500) / 2 = 518.
    SetBounds((OverScreenWidth - Width()) / 2, (OverScreenHeight - Height()) / 2, Width(), Height());
    FillGrid();
}

void TSignalsOverForm::FormClose(TObject* Sender, TCloseAction& CloseAction) {
    TListForm::FormClose(Sender, CloseAction);
    CloseAction = caFree;
    // The overs are forgotten with the list.
    List = nullptr;
    // From here until the form is freed FSockets is null, which is why the row and list methods
    // test it before use.
    FSockets.reset();
    if (OverForm() == this) OverForm() = nullptr;
}

// Rows outside 1 to Count are left as they are. The cells are blanked first because a socket
// without a user fills only the first three, and the others would keep the text of whichever
// socket was shown there before.
void TSignalsOverForm::FillRow(int32_t ARow) {
    if (!FSockets || ARow < 1 || ARow > FSockets->Count()) return;
    for (int32_t c = 0; c < Grid->ColCount(); ++c) Grid->SetCells(c, ARow, "");
    const tChannel* socket = FSockets->Items(ARow - 1);
    if (!socket) return;
    const tGroup* group = socket->Group();
    Grid->SetCells(0, ARow, group ? group->Name.str() : std::string());
    Grid->SetCells(1, ARow, TypeOf(*socket) < ctInternalSocketOutputs ? "IN" : "OUT");
    Grid->SetCells(2, ARow, socket->DataRec.Title.str());
    if (const tChannel* user = GetSocketUser(*socket)) {
        Grid->SetCells(3, ARow, GetFormattedNumber(*user));
        Grid->SetCells(4, ARow, user->DataRec.Title.str());
        Grid->SetCells(5, ARow, ChannelLayoutText(*user));
    }
}

void TSignalsOverForm::OverGridDrawCell(TObject* Sender, int32_t ACol, int32_t ARow, const TRect& Rect,
                                        TGridDrawState State) {
    // The tests run from left to right, so the heading row, rows past the end and null entries
    // count as not over without being looked into.
    const bool over = FSockets && ARow >= 1 && ARow <= FSockets->Count() && FSockets->Items(ARow - 1) &&
                      IsSocketOver(*FSockets->Items(ARow - 1));
    const TColor cell = CellColour, active = ActiveColour;
    const TColor row = over ? SocketOverColour : FGridColour;
    // The inherited drawing is lent this row's colours for one cell. Both are put back afterwards,
    // so the form's own colours are unchanged between cells.
    CellColour = row;
    ActiveColour = Brighter(row);
    GridDrawCell(Sender, ACol, ARow, Rect, State);
    CellColour = cell;
    ActiveColour = active;
}

// The base class handles the selection first. The jump to the channel's bank follows only for a
// row holding a socket that has a user.
void TSignalsOverForm::SelectRow(int32_t ACol, int32_t ARow) {
    TListForm::SelectRow(ACol, ARow);
    if (!FSockets || ARow < 1 || ARow > FSockets->Count() || !FSockets->Items(ARow - 1)) return;
    if (tChannel* user = GetSocketUser(*FSockets->Items(ARow - 1))) GoToChannelBank(*user);
}

// A socket already listed is repainted whether or not it is still over, so its colour can go as
// well as come, and it is not added twice. A new one is added at the end only while it is over,
// and its pointer is kept, so the channel must outlive its place in the list.
void TSignalsOverForm::UpdateSocket(tChannel& Socket) {
    if (!FSockets) return;
    const int32_t at = FSockets->IndexOf(&Socket);
    if (at >= 0) {
        RepaintItem(at);
        return;
    }
    if (!IsSocketOver(Socket)) return;
    FSockets->Add(&Socket);
    FillGrid();
}

void TSignalsOverForm::ClearOversList() {
    if (!FSockets) return;
    // Goes from the end to the start, because a deletion moves the later items down: deleting item
    // 2 of 0 to 3 puts item 3 in its place, and that one has been tested already. Null entries are
    // dropped too.
    for (int32_t i = FSockets->Count() - 1; i >= 0; --i)
        if (!FSockets->Items(i) || !IsSocketOver(*FSockets->Items(i))) FSockets->Delete(i);
    FillGrid();
}

// The buttons run the same commands as the network does, with broadcasting on, so mirrors follow a
// press made here.
void TSignalsOverForm::ClearOversButtonChange(TObject*) { ClearOverIndicatorsCommand(soClearIndicators, 0, 0, true); }

void TSignalsOverForm::ClearOversListButtonChange(TObject*) { ClearOversListCommand(soClearList, 0, 0, true); }

// Returns either button to 0 when it is let go, ready for the next press.
void TSignalsOverForm::ReleaseButton(TObject* Sender) {
    if (auto* b = dynamic_cast<tPXButton32*>(Sender)) b->SetValue(0);
}

// Asks for a definite close and not a toggle. The command closes this form, so it has to be the
// last step.
void TSignalsOverForm::CloseButtonChange(TObject*) {
    BringToFront();
    SignalsOverCommand(0, 0, true);
}

} // namespace zx
