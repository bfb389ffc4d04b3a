// The channel order panel and its commands.
#include "session/forms/ChannelOrderForm.h"

#include <algorithm>

#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/LogFile.h"
#include "foundation/SessionState.h"
#include "foundation/Utils.h"
#include "platform/UnitState.h"
#include "session/forms/MainUnit.h"
#include "session/forms/StructureForm.h"
#include "ui/FormControls.h"
#include "ui/WarningForms.h"

namespace zx {

namespace {

enum : int32_t { colNo, colName, colWidth, ColCount };
constexpr int32_t RowHeight = 26, GridLeft = 4, GridTop = 34, GridRows = 16, GridWidth = 260;
constexpr int32_t NoWidth = 40, WidthWidth = 70;
constexpr int32_t ButtonWidth = 120, ButtonHeight = 38, ButtonStep = 44;
constexpr int32_t AreaHeight = 2048;

// The pointer is a function-local static, so it exists from the first call, even one made while
// other units initialise. Returning a reference lets the constructor, destructor, FormClose and
// the unit reset assign it.
TChannelOrderForm*& Panel() {
    static TChannelOrderForm* p = nullptr;
    return p;
}

// Registered while the program's statics are initialised. The reset forgets the pointer and does
// not delete the form.
[[maybe_unused]] const bool ChannelOrderFormResetRegistered = RegisterUnitReset("ChannelOrderForm", [] { Panel() = nullptr; });

// Widths count from 1, so 2 gives "stereo" and 6 gives "5.1". A width of 0 or above 8 gives an
// empty text instead of reading past the table.
const char* WidthName(uint8_t Width) {
    static const char* const names[] = {"mono", "stereo", "LCR", "LCRS", "5.0", "5.1", "6.1", "7.1"};
    return Width >= 1 && Width <= 8 ? names[Width - 1] : "";
}

struct tAddButton {
    const char* Name;
    const char* Caption;
    uint8_t Width;
};
// The order matters: entry i becomes AddButtons[i]. SetChannels shows or hides entries 2 to 4 by
// index, and the constructor hides entry 5.
constexpr std::array<tAddButton, 6> AddButtonTable{{
    {"AddMonoButton", "   add mono", 1},
    {"AddStereoButton", "   add stereo", 2},
    {"AddLCRButton", "  add LCR", 3},
    {"AddLCRSButton", "   add LCRS", 4},
    {"Add51Button", "  add 5.1", 6},
    {"Add71Button", "  add 7.1", 8},
}};

} // namespace

TChannelOrderForm* ChannelOrderForm() { return Panel(); }

TChannelOrderForm::TChannelOrderForm(TComponent* AOwner) : TListForm(AOwner) {
    SetName("ChannelOrderForm");
    // The items are addresses of elements in IDs, which the vector owns, so the list must not free
    // them.
    ChannelOrderList.AutoFree = false;
    List = tShownList(&ChannelOrderList);
    Grid->SetColCount(ColCount);
    Grid->SetDefaultRowHeight(RowHeight);
    Grid->SetColWidths(colNo, NoWidth);
    // The name column gets what the others leave: 260 - 40 - 70 - 2 = 148. SetChannels fits it
    // again to the grid's client width.
    Grid->SetColWidths(colName, GridWidth - NoWidth - WidthWidth - 2);
    Grid->SetColWidths(colWidth, WidthWidth);
    Grid->SetCells(colNo, 0, "no");
    Grid->SetCells(colName, 0, "name");
    Grid->SetCells(colWidth, 0, "width");
    DefaultColWidths = {NoWidth, GridWidth - NoWidth - WidthWidth - 2, WidthWidth};
    // GridRows leaves out the heading, hence the added row: 17 * 26 + 4 = 446.
    const int32_t gridHeight = (GridRows + 1) * RowHeight + 4;
    const int32_t buttonsLeft = GridLeft + GridWidth + 4 + Scroller->Width() + 8;
    SetBounds(0, 0, buttonsLeft + ButtonWidth + 8, GridTop + gridHeight + 12);
    Grid->SetBounds(GridLeft, GridTop, GridWidth + 4, gridHeight);
    Scroller->SetBounds(Grid->Left() + Grid->Width(), GridTop, Scroller->Width(), gridHeight);
    SelectPanel->SetVisible(false);

    int32_t top = GridTop;
    for (size_t i = 0; i < AddButtonTable.size(); ++i) {
        const tAddButton& a = AddButtonTable[i];
        auto* b = MakeControl<tPXButton32>(this, a.Name, a.Caption, buttonsLeft, top, ButtonWidth, ButtonHeight);
        // The Tag carries the channel width. AddButtonChange puts it into the command, and
        // GetValues uses it to find the count label that limits the button.
        b->Tag = a.Width;
        b->OnChange = [this](TObject* S) { AddButtonChange(S); };
        b->OnRelease = [this](TObject* S) { ButtonRelease(S); };
        AddButtons[i] = b;
        top += ButtonStep;
    }
    // This is the 7.1 button. SetChannels switches only indexes 2 to 4, so it stays hidden for all
    // three channel types.
    AddButtons[5]->SetVisible(false);
    DeleteButton = MakeControl<tPXButton32>(this, "DeleteButton", "  delete", buttonsLeft, top, ButtonWidth,
                                            ButtonHeight);
    DeleteButton->OnChange = [this](TObject* S) { DeleteButtonChange(S); };
    DeleteButton->OnRelease = [this](TObject* S) { ButtonRelease(S); };
    top += ButtonStep + 20;
    MoveUpButton = MakeControl<tPXButton32>(this, "MoveUpButton", "    move up", buttonsLeft, top, ButtonWidth,
                                            ButtonHeight);
    // The Tag is the direction that MoveChannel adds to the active row.
    MoveUpButton->Tag = -1;
    top += ButtonStep;
    MoveDownButton = MakeControl<tPXButton32>(this, "MoveDownButton", "    move dn", buttonsLeft, top, ButtonWidth,
                                              ButtonHeight);
    MoveDownButton->Tag = 1;
    // The move buttons act on touch, not on change, because holding one down has to start the
    // repeat timer. The release stops it.
    for (tPXButton32* b : {MoveUpButton, MoveDownButton}) {
        b->OnTouch = [this](TObject* S) { MoveButtonTouch(S); };
        b->OnRelease = [this](TObject* S) { ButtonRelease(S); };
    }

    RepeatTimer = Make<TTimer>(this);
    RepeatTimer->SetName("RepeatTimer");
    RepeatTimer->SetEnabled(false);
    RepeatTimer->SetInterval(100);
    RepeatTimer->OnTimer = [this](TObject* S) { RepeatTimerTimer(S); };
    Panel() = this;
}

TChannelOrderForm::~TChannelOrderForm() {
    // FormClose has already given up the pointer, so another panel may have registered before this
    // one is destroyed. The comparison keeps that panel's entry.
    if (Panel() == this) Panel() = nullptr;
}

// Replacing IDs leaves the items in ChannelOrderList pointing at old elements, so GetValues must
// follow before the list is used. Without a structure panel or a list for the type, both copies
// end up empty.
void TChannelOrderForm::CopyList() {
    IDs.clear();
    StereoModes.clear();
    TStructureForm* structure = StructureForm();
    const tChannelOrder* list = structure ? structure->Structure.OrderList(ChannelType) : nullptr;
    if (!list) return;
    IDs = list->IDs;
    StereoModes = list->StereoModes;
}

void TChannelOrderForm::SetChannels(uint8_t aChannelType) {
    ChannelType = aChannelType;
    SetTitle(aChannelType == ctInputs       ? "Order of Input Channels"
             : aChannelType == ctAuxOutputs ? "Order of Aux Busses"
                                            : "Order of Group Busses");
    // Beside the order button that opened it, inside the structure panel.
    if (TStructureForm* structure = StructureForm()) {
        // Any type other than inputs and auxes is taken as groups here. ChannelOrderPanelCommand
        // rejects other types before calling.
        const tPXButton32* b = aChannelType == ctInputs       ? structure->InputOrderButton
                               : aChannelType == ctAuxOutputs ? structure->AuxOrderButton
                                                              : structure->GroupOrderButton;
        // The minimum keeps the lower edge inside the area. With the constructor's height of 492,
        // the top can be at most 2048 - 492 = 1556, so a button at 1530 gives 1556 and not 1562.
        SetBounds(b->Left() - Width() - 16, std::min(b->Top() + 32, AreaHeight - Height()), Width(), Height());
        RestrictPosition();
    }
    CopyList();
    // LCR, LCRS and 5.1 are offered for groups only.
    for (size_t i = 2; i < 5; ++i) AddButtons[i]->SetVisible(aChannelType == ctGroupOutputs);
    Grid->SetColWidths(colName, Grid->ClientWidth() - Grid->ColWidths(colNo) - Grid->ColWidths(colWidth) - 2);
    GetValues();
    Show();
}

void TChannelOrderForm::GetValues() {
    ChannelOrderList.Clear();
    // Stopping at the shorter of the two copies lets FillRow index both with any row up to the
    // list's count.
    for (size_t i = 0; i < StereoModes.size() && i < IDs.size(); ++i) ChannelOrderList.Add(&IDs[i]);
    // After the last of five rows is deleted, active row 5 becomes 4. An empty list gives 0, which
    // means no active row.
    if (ActiveRow > ChannelOrderList.Count()) ActiveRow = ChannelOrderList.Count();
    // The grid keeps the heading and one more row even when the list is empty. FillRow leaves that
    // extra row alone.
    Grid->SetRowCount(std::max<int32_t>(2, ChannelOrderList.Count() + 1));
    TListForm::GetValues();
    RepaintGrid();
    // The add buttons follow what the structure's count controls still allow.
    TStructureForm* structure = StructureForm();
    // The room left must be greater than Needed, so Needed is one less than the places used. With
    // a maximum of 64 and a count of 63, a mono input is allowed (1 > 0) and a stereo one is not
    // (1 > 1).
    auto allows = [](const tPXLabel32* Count, int32_t Needed) {
        return Count && Count->Enabled() && int32_t(Count->CurveMax()) - Count->Value() > Needed;
    };
    for (tPXButton32* b : AddButtons) {
        b->SetValue(0);
        bool on = false;
        if (structure) {
            // Turns a width into an index of the count labels: 1 to 4 become 0 to 3, 6 becomes 4
            // and 8 becomes 5.
            const auto w = static_cast<size_t>(b->Tag == 6 ? 4 : b->Tag == 8 ? 5 : b->Tag - 1);
            switch (ChannelType) {
                // Inputs share one count, of which a stereo channel needs two places. Auxes and
                // groups have a count for each width, so one free place is enough there. The Tag
                // test comes first and keeps unsupported widths from reading a label.
                case ctInputs: on = b->Tag <= 2 && allows(structure->InputsLabel, b->Tag == 2 ? 1 : 0); break;
                case ctAuxOutputs: on = b->Tag <= 2 && allows(structure->AuxesLabels[w], 0); break;
                case ctGroupOutputs: on = b->Tag <= 6 && allows(structure->GroupsLabels[w], 0); break;
                default: break;
            }
        }
        b->SetEnabled(on);
    }
    EnableDeleteButton();
}

void TChannelOrderForm::FillRow(int32_t ARow) {
    if (ARow < 1 || ARow > ChannelOrderList.Count()) return;
    const uint16_t id = IDs[size_t(ARow - 1)];
    // Without a console, or when it has no channel with this ID, the name cell is left empty.
    const tChannel* ch = Console() ? Console()->FindChannelID(id) : nullptr;
    Grid->SetCells(colNo, ARow, std::to_string(ARow));
    Grid->SetCells(colName, ARow, ch ? ch->DataRec.Title.str() : std::string());
    // StereoModes holds the width as the character's numeric value, not as a digit: a character of
    // value 2 shows "stereo".
    Grid->SetCells(colWidth, ARow, WidthName(static_cast<uint8_t>(StereoModes[size_t(ARow - 1)])));
}

void TChannelOrderForm::SelectRow(int32_t ACol, int32_t ARow) {
    // The heading and the spare row of an empty list are turned away before the base class can
    // make them active.
    if (ARow < 1 || ARow > ChannelOrderList.Count()) return;
    TListForm::SelectRow(ACol, ARow);
    EnableDeleteButton();
}

void TChannelOrderForm::EnableDeleteButton() {
    // Inputs can be deleted only while the list has more than 32 rows: at 33 the button is
    // enabled, at 32 it is not.
    const bool on = ActiveRow > 0 && (ChannelType != ctInputs || ChannelOrderList.Count() > 32);
    DeleteButton->SetEnabled(on);
    if (!on) DeleteButton->SetValue(0);
}

void TChannelOrderForm::AddButtonChange(TObject* Sender) {
    auto* b = dynamic_cast<tPXButton32*>(Sender);
    if (!b) return;
    // With no row chosen, the last row is used as the index. It stays 0 when the list is empty.
    if (ActiveRow == 0) ActiveRow = ChannelOrderList.Count();
    // The type goes into the upper 16 bits and the width into the lower: a stereo group is 6 *
    // 65536 + 2 = 393218.
    CommandList().Execute(ChannelOrderCommand, coAddChannel, ActiveRow, ChannelType * 65536 + b->Tag, true);
}

void TChannelOrderForm::DeleteButtonChange(TObject*) {
    if (ActiveRow < 1 || ActiveRow > ChannelOrderList.Count()) return;
    const uint16_t id = IDs[size_t(ActiveRow - 1)];
    // The structure is asked first for groups only. A non-empty answer is the text to show, and
    // the button is raised here because no command runs to refresh the panel.
    if (ChannelType == ctGroupOutputs) {
        TStructureForm* structure = StructureForm();
        const std::string refusal = structure ? structure->Structure.GroupDeleteRefusal(id) : std::string();
        if (!refusal.empty()) {
            ShowWarning(refusal, nScreen);
            DeleteButton->SetValue(0);
            return;
        }
    }
    // The row index is 0 because a deletion finds its channel by ID.
    CommandList().Execute(ChannelOrderCommand, coDeleteChannel, 0, ChannelType * 65536 + id, true);
}

void TChannelOrderForm::MoveChannel(int32_t Direction) {
    const int32_t target = ActiveRow + Direction;
    // At either end the target falls outside the list, so a held button does nothing more there.
    if (ActiveRow < 1 || target < 1 || target > ChannelOrderList.Count()) return;
    // The ID is read before the command runs, because the command's refresh replaces IDs.
    const uint16_t id = IDs[size_t(ActiveRow - 1)];
    CommandList().Execute(ChannelOrderCommand, coMoveChannel, target, ChannelType * 65536 + id, true);
    // The panel is touched again only if it is still the registered one after the command. Making
    // the target row active lets the next repeat carry the same channel further.
    if (Panel() == this) SetActiveRow(target);
}

void TChannelOrderForm::MoveButtonTouch(TObject* Sender) {
    auto* b = dynamic_cast<tPXButton32*>(Sender);
    if (!b) return;
    MoveChannel(b->Tag);
    RepeatTimer->SetEnabled(true);
    // Ten ticks of 100 ms make up the slow phase. Each new touch starts it again.
    RepeatingCount = 10;
}

void TChannelOrderForm::RepeatTimerTimer(TObject*) {
    // Held: again after 400, 600, 800 and 1000 ms, then on every tick.
    bool move = RepeatingCount == 0;
    // From 10, the fourth tick brings the count to 6 and makes the first repeat. Once it reaches 0
    // it stays there, and move is true from the start.
    if (RepeatingCount > 0) {
        --RepeatingCount;
        move = RepeatingCount == 6 || RepeatingCount == 4 || RepeatingCount == 2 || RepeatingCount == 0;
    }
    // The timer's event does not name a button, so the direction comes from whether move up is
    // being touched.
    if (move) MoveChannel(MoveUpButton->TouchCount > 0 ? -1 : 1);
}

void TChannelOrderForm::ButtonRelease(TObject* Sender) {
    RepeatTimer->SetEnabled(false);
    if (auto* b = dynamic_cast<tPXButton32*>(Sender)) b->SetValue(0);
}

void TChannelOrderForm::FormClose(TObject* Sender, TCloseAction& Action) {
    RepeatTimer->SetEnabled(false);
    if (TStructureForm* structure = StructureForm())
        for (tPXButton32* b : {structure->InputOrderButton, structure->AuxOrderButton, structure->GroupOrderButton})
            b->SetValue(0);
    ChannelOrderList.Clear();
    TListForm::FormClose(Sender, Action);
    // Set after the base class has run, so that its choice of action does not replace this one.
    Action = caFree;
    // Cleared at once and not left to the destructor, so a command that arrives before the form is
    // freed can open a new panel.
    if (Panel() == this) Panel() = nullptr;
}

void ChannelOrderPanelCommand(int32_t Value) {
    TChannelOrderForm* form = Panel();
    // The toggle closes an open panel, and otherwise opens the one for inputs.
    if (Value == -1) Value = form ? 0 : ctInputs;
    if (Value == 0) {
        if (form) form->Close();
        return;
    }
    // An open panel stays as it is, even when another channel type is asked for.
    if (form) return;
    // The panel shows a list of the structure panel: without it there is nothing to show.
    TStructureForm* structure = StructureForm();
    // The type is checked as a full integer, before the cast to 8 bits could turn 257 into 1.
    if (!structure || (Value != ctInputs && Value != ctAuxOutputs && Value != ctGroupOutputs)) {
        WriteLogLine(FormatText("Channel order panel not opened: channel type %d", Value), "ChannelOrderForm");
        return;
    }
    form = CreateForm<TChannelOrderForm>(structure);
    form->SetChannels(static_cast<uint8_t>(Value));
}

void ChannelOrderEditCommand(uint16_t SubID, int32_t Index, int32_t Value) {
    TStructureForm* structure = StructureForm();
    if (!structure) return;
    tSessionStructure& s = structure->Structure;
    // Undoes the packing: 393218 gives type 6 and low part 2. The low part is a width when adding
    // and a channel ID otherwise.
    const auto type = static_cast<uint8_t>((uint32_t(Value) >> 16) & 0xFF);
    const auto low = static_cast<uint16_t>(Value & 0xFFFF);
    bool done = false;
    switch (SubID) {
        case coAddChannel: done = s.InsertChannel(type, static_cast<uint8_t>(low & 0xFF), Index); break;
        case coMoveChannel: done = s.MoveChannel(type, low, Index); break;
        case coDeleteChannel: done = s.DeleteChannel(type, low); break;
        default: break;
    }
    // An unknown SubID ends here too, and neither panel is refreshed.
    if (!done) {
        WriteLogLine(FormatText("Channel order command 406/%d refused: index %d, value %d", SubID, Index, Value),
                     "ChannelOrderForm");
        return;
    }
    // The structure panel is refreshed first, because the order panel's GetValues reads its count
    // labels to enable the add buttons.
    structure->GetValues();
    structure->DefaultAllButton->SetValue(s.DefaultOptions);
    // The edit also works with no order panel open. An open one copies the list of its own type,
    // which need not be the type just edited.
    if (TChannelOrderForm* form = Panel()) {
        form->CopyList();
        form->GetValues();
    }
}

void RegisterChannelOrderCommands() {
    EnsureCommandList();
    tCommandList& L = CommandList();
    // The panel command stands for the whole set: if it is found, all four are taken as
    // registered.
    if (L.Find(ChannelOrderCommand, coPanel)) return;
    L.CreateItem(ChannelOrderCommand, coPanel, "Channel Order panel", 0,
                 [](tCommandList*, uint16_t, int32_t, int32_t Value, bool) { ChannelOrderPanelCommand(Value); }, 0, 0);
    const std::pair<uint16_t, const char*> edits[] = {
        {coAddChannel, "Add Channel"}, {coMoveChannel, "Move Channel"}, {coDeleteChannel, "Delete Channel"}};
    for (const auto& [sub, name] : edits)
        L.CreateItem(ChannelOrderCommand, sub, name, 0,
                     [](tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool) {
                         ChannelOrderEditCommand(SubID, Index, Value);
                     },
                     0, 0);
}

} // namespace zx
