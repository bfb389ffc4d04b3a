// The snapshot control by MIDI form.
#include "snapshots/forms/MIDIcontrolForm.h"

#include <algorithm>
#include <string>

#include "foundation/CommandManager.h"
#include "foundation/Globals_Formats.h"
#include "foundation/Globals_Models.h"
#include "foundation/LinkCalls.h"
#include "foundation/LogFile.h"
#include "foundation/SessionListeners.h"
#include "platform/widgets/StdCtrls.h"
#include "platform/UnitState.h"
#include "session/forms/MainUnit.h"
#include "snapshots/forms/MIDIFormCommands.h"
#include "snapshots/MIDIcontrol.h"
#include "snapshots/SnapshotData.h"
#include "snapshots/Setlists.h"
#include "ui/ButtonList.h"
#include "ui/WarningForms.h"

namespace zx {

namespace {

// Lists the snapshots with the MIDI controller pair assigned to each, and lets the user assign or
// clear pairs and switch MIDI firing and sending. A touch on a row makes its snapshot the next to
// fire, and in change mode the button list offers pairs for that next snapshot, not for the active
// row. SetAction is the hub for the modes: it shows or hides the button list and keeps the Change
// and Clear buttons in step with Action. Edits go out as commands, and the session subscriptions
// bring their results back to the grid.
constexpr uint16_t MIDIcontrolFormSnapshotCommandSection = 1800;
constexpr uint16_t MIDIcontrolFormscChangeSurfaceSnapshot = 187, scMIDIfiresSnapshots = 234, scFireSendsMIDI = 235;
constexpr uint8_t MIDIcontrolFormSnapshotEditingArea = 5;
// Wider is added to the width of the buttons and the legend, 120 + 20 = 140, and to the offsets
// that leave room for them.
constexpr int32_t MIDIcontrolFormRowHeight = 26, MIDIcontrolFormGridLeft = 4, MIDIcontrolFormGridTop = 34, MIDIcontrolFormGridRows = 20, Wider = 20;
constexpr int32_t MIDIcontrolFormColWidths[] = {60, 170, 70};
constexpr TColor DefaultText = 15780518, CurrentText = 0x208000, NextText = 0x40FF00, MIDIcontrolFormGroupedText = 192,
                 MIDIcontrolFormOutsideSetlist = 0x808080;

// A reference to the pointer of the open form, so the constructor, the clean-up and the reset can
// all assign it.
TMIDIcontrolForm*& MIDIcontrolFormForm() {
    static TMIDIcontrolForm* f = nullptr;
    return f;
}

[[maybe_unused]] const bool MIDIcontrolFormResetRegistered = RegisterUnitReset("MIDIcontrolForm", [] { MIDIcontrolFormForm() = nullptr; });

// Caption is taken by value because ApplySnapshotWord changes it in place before it is set.
tPXButton32* MakeButton(TForm* F, const std::string& Name, std::string Caption, int32_t Left, int32_t Top,
                        bool Latching) {
    auto* b = Make<tPXButton32>(F);
    b->SetName(Name);
    b->SetParent(F);
    b->SetBounds(Left, Top, 120 + Wider, 40);
    ApplySnapshotWord(Caption);
    b->SetCaption(Caption);
    b->SetLatching(Latching);
    return b;
}

// With no current setlist every snapshot counts as inside. S is handed to the lookup as it is, so
// callers test it for null first.
bool InCurrentSetlist(const tConsoleSnapshot* S) {
    const tSnapshotSetList& sets = SnapshotSetList();
    return !sets.CurrentSetlist() || sets.GetSnapshotEntryIndexFromSetlist(S) >= 0;
}

} // namespace

TMIDIcontrolForm* MIDIcontrolForm() { return MIDIcontrolFormForm(); }

TMIDIcontrolForm::TMIDIcontrolForm(TComponent* AOwner) : TListForm(AOwner) {
    SetName("MIDIcontrolForm");
    List = tShownList(&SnapshotList());
    Grid->SetColCount(3);
    Grid->SetDefaultRowHeight(MIDIcontrolFormRowHeight);
    const std::string heads[] = {"num", "name", "MIDI"};
    int32_t total = 0;
    for (int32_t c = 0; c < 3; ++c) {
        Grid->SetColWidths(c, MIDIcontrolFormColWidths[c]);
        Grid->SetCells(c, 0, heads[c]);
        total += MIDIcontrolFormColWidths[c];
    }
    DefaultColWidths.assign(std::begin(MIDIcontrolFormColWidths), std::end(MIDIcontrolFormColWidths));
    const int32_t gridHeight = (MIDIcontrolFormGridRows + 1) * MIDIcontrolFormRowHeight + 4;
    // x is the left edge of the side controls: 4 + 300 + 4 + the scroller width + 10. The form
    // leaves room for two columns of 150 from there, the buttons and then the button list.
    const int32_t x = MIDIcontrolFormGridLeft + total + 4 + Scroller->Width() + 10;
    SetBounds(0, 0, x + 2 * (130 + Wider) + 10, MIDIcontrolFormGridTop + gridHeight + 20);
    Grid->SetBounds(MIDIcontrolFormGridLeft, MIDIcontrolFormGridTop, total + 4, gridHeight);
    Scroller->SetBounds(Grid->Left() + Grid->Width(), MIDIcontrolFormGridTop, Scroller->Width(), gridHeight);
    SelectActions.set(mcaClear);
    // Packs the command section into the upper 16 bits and the command number into the lower 16;
    // section 5 with command 2 would give 0x50002.
    SelectConfirmButton->MessageHeader = uint32_t{MIDIcontrolCommandSection} << 16 | mcClear;
    // Confirming goes through this form's own handler, which treats clearing apart and passes
    // other actions to the base class.
    SelectConfirmButton->OnChange = [this](TObject* S) { ConfirmButtonChange(S); };

    int32_t y = MIDIcontrolFormGridTop;
    // Returns the current y, then moves on by 46. The four buttons stand at 34, 80, 126 and 172,
    // and the legend follows at 218.
    auto next = [&y] { return (y += 46) - 46; };
    MIDIoutputButton = MakeButton(this, "MIDIoutputButton", "Fire Snapshot_Sends MIDI", x, next(), true);
    MIDIcontrolButton = MakeButton(this, "MIDIcontrolButton", "MIDI Received_Fires Snapshot", x, next(), true);
    ChangeButton = MakeButton(this, "ChangeButton", "Change", x, next(), true);
    ClearButton = MakeButton(this, "ClearButton", "Clear", x, next(), true);
    MIDIoutputButton->OnChange = [this](TObject* S) { MIDIoutputButtonChange(S); };
    MIDIcontrolButton->OnChange = [this](TObject* S) { MIDIcontrolButtonChange(S); };
    ChangeButton->OnChange = [this](TObject* S) { ChangeButtonChange(S); };
    ClearButton->OnChange = [this](TObject* S) { ClearButtonChange(S); };
    LegendMemo = Make<TMemo>(this);
    LegendMemo->SetName("LegendMemo");
    LegendMemo->SetParent(this);
    LegendMemo->SetBounds(x, next(), 120 + Wider, 120);
    LegendMemo->SetReadOnly(true);
    LegendMemo->SetLines({"MIDI channel 16", "Controller Change ", "Controllers 16 to 19", "", "19,126 = fire prev",
                          "19,127 = fire next"});
    ButtonListFrame = Make<TButtonListFrame>(this);
    ButtonListFrame->SetName("ButtonListFrame");
    ButtonListFrame->SetParent(this);
    ButtonListFrame->SetBounds(x + 130 + Wider, MIDIcontrolFormGridTop, 120, gridHeight);
    // Hidden until SetAction enters change mode.
    ButtonListFrame->SetVisible(false);
    if (CloseButton) CloseButton->OnChange = [this](TObject* S) { ListCloseButtonChange(S); };
    MIDIcontrolFormForm() = this;
    DisplaySubscription = SubscribeSession(SnapshotDisplayChanges, [this](const tSnapshotDisplayChange& C) {
        // Refreshes reload the rows from the list; a plain repaint only redraws, which is enough
        // when the cell texts stay the same.
        if (C.Kind == tSnapshotDisplayChange::Refresh || C.Kind == tSnapshotDisplayChange::RefreshAll) GetValues();
        else if (C.Kind == tSnapshotDisplayChange::Repaint) RepaintGrid();
    });
    // A change to one snapshot's pair alters which pairs are free for the others, so an open
    // button list is built again.
    PairSubscription = SubscribeSession(MIDIcontrolChanged, [this](int32_t) {
        if (Action == mcaChange) FillButtonList();
    });
    OptionSubscription = SubscribeSession(MIDIOptionsChanged, [this] { GetValues(); });
}

// Also covers a form destroyed without FormClose. The pointer is cleared only if it still refers
// to this form.
TMIDIcontrolForm::~TMIDIcontrolForm() {
    SnapshotForms().Unregister(this);
    if (MIDIcontrolFormForm() == this) MIDIcontrolFormForm() = nullptr;
}

void TMIDIcontrolForm::FormCreate(TObject* Sender) {
    TListForm::FormCreate(Sender);
    ReadStyleSheet("SnapshotMIDIControlForm");
    SetTitle(Globals().SnapshotWord + " Control by MIDI");
    SnapshotForms().Register(this);
    GetValues();
}

bool TMIDIcontrolForm::Allowed() const { return CheckLiveSecurity(nullptr, MIDIcontrolFormSnapshotEditingArea, nScreen); }

// Reloads the rows and both option buttons. Refilling stops nested calls and makes the button
// handlers return, so showing the list's options does not send them back as commands.
void TMIDIcontrolForm::GetValues() {
    if (Refilling) return;
    Refilling = true;
    // A load puts a new list in place.
    List = tShownList(&SnapshotList());
    // Never fewer than two rows: the header and one more, even for an empty list.
    Grid->SetRowCount(std::max<int32_t>(2, SnapshotList().Count() + 1));
    TListForm::GetValues();
    MIDIoutputButton->SetValue(SnapshotList().MIDIoutput ? 1 : 0);
    MIDIcontrolButton->SetValue(SnapshotList().MIDIcontrol ? 1 : 0);
    // The next snapshot or the free pairs may have changed together with the rows.
    if (Action == mcaChange) FillButtonList();
    Refilling = false;
}

void TMIDIcontrolForm::FillRow(int32_t ARow) {
    const tSnapshotList& l = SnapshotList();
    const tConsoleSnapshot* s = l.Snapshot(ARow - 1);
    if (!s) return;
    std::string num = (s->GroupNumber ? "+" : "") + SnapshotNumberToStr(s->Number);
    // The star marks the current snapshot when it has been changed since; a grouped one then has
    // "+" before its number and "*" after it.
    if (ARow - 1 == l.CurrentSnapshotIndex && l.ChangedSinceSnapshot != 0) num += "*";
    Grid->SetCells(0, ARow, num);
    Grid->SetCells(1, ARow, s->Name.str());
    Grid->SetCells(2, ARow, MIDIcontrolPairText(s->MIDIcontrolNumber));
}

void TMIDIcontrolForm::RefreshRow(int32_t ARow) {
    FillRow(ARow);
    // The button list belongs to the next snapshot, so a refresh of another row leaves it alone.
    if (Action == mcaChange && ARow - 1 == SnapshotList().SurfaceSnapshotIndex) FillButtonList();
}

// The item index is ignored: the whole grid is redrawn, and in change mode the button list is
// rebuilt, since the next snapshot may be a different one by now.
void TMIDIcontrolForm::RepaintItem(int32_t) {
    RepaintGrid();
    if (Action == mcaChange) FillButtonList();
}

// The highlight follows the current snapshot rather than the active row, and is off while rows are
// being selected.
bool TMIDIcontrolForm::CellHighlighted(int32_t, int32_t ARow) {
    return !InSelectAction() && ARow - 1 == SnapshotList().CurrentSnapshotIndex;
}

void TMIDIcontrolForm::SetCellFont(TFont& AFont, int32_t ACol, int32_t ARow) {
    TListForm::SetCellFont(AFont, ACol, ARow);
    const tSnapshotList& l = SnapshotList();
    const tConsoleSnapshot* s = l.Snapshot(ARow - 1);
    if (ARow < 1 || !s) return;
    // The first match wins, so a current snapshot outside the setlist is still grey. A grouped
    // snapshot with bit 0 of GroupOptions off is white, not the default colour.
    if (!InCurrentSetlist(s)) AFont.SetColor(MIDIcontrolFormOutsideSetlist);
    else if (ARow - 1 == l.CurrentSnapshotIndex) AFont.SetColor(CurrentText);
    else if (ARow - 1 == l.SurfaceSnapshotIndex) AFont.SetColor(NextText);
    else if (s->GroupNumber) AFont.SetColor(l.GroupOptions & 1 ? MIDIcontrolFormGroupedText : clWhite);
    else AFont.SetColor(DefaultText);
}

void TMIDIcontrolForm::SelectRow(int32_t ACol, int32_t ARow) {
    TListForm::SelectRow(ACol, ARow);
    // While clearing, a touch only selects through the base method; it must not change the next
    // snapshot as well.
    if (Action != 0 && Action != mcaChange) return;
    const tSnapshotList& l = SnapshotList();
    const tConsoleSnapshot* s = l.Snapshot(ARow - 1);
    if (!s) return;
    // The current snapshot stays the active row; the touched one becomes the next to fire.
    const int32_t current = l.CurrentSnapshotIndex + 1;
    // Index 6 is row 7; with TopRow 5 and 10 visible rows, rows 5 to 14 are on screen and row 7 is
    // made active through SetActiveRow. For a row out of view only the field is set.
    if (current >= Grid->TopRow() && current < Grid->TopRow() + Grid->VisibleRowCount()) SetActiveRow(current);
    else ActiveRow = current;
    const tSnapshotSetList& sets = SnapshotSetList();
    // The command wants the position within the current setlist, or the list index without one. A
    // snapshot outside the setlist gives a negative position, and the touch then changes nothing.
    const int32_t position = sets.CurrentSetlist() ? sets.GetSnapshotEntryIndexFromSetlist(s) : ARow - 1;
    if (position >= 0) CommandList().Execute(MIDIcontrolFormSnapshotCommandSection, MIDIcontrolFormscChangeSurfaceSnapshot, position, 0, true);
}

// The base method comes first because the lines below read the Action it sets. Setting the buttons
// can call their handlers again; these find the button already matching Action and return.
void TMIDIcontrolForm::SetAction(int32_t Mode) {
    TListForm::SetAction(Mode);
    ButtonListFrame->SetVisible(Action == mcaChange);
    if (Action == mcaChange) FillButtonList();
    ChangeButton->SetValue(Action == mcaChange ? 1 : 0);
    ClearButton->SetValue(Action == mcaClear ? 1 : 0);
}

// Offers the free pairs for the next snapshot. Each entry carries the pair as its ID, which
// ButtonListChange sends on as it is.
void TMIDIcontrolForm::FillButtonList() {
    ButtonListFrame->ClearList();
    for (uint16_t pair : FreeMIDIcontrolPairs(SnapshotList().SurfaceSnapshotIndex))
        ButtonListFrame->AddToList(MIDIcontrolPairText(pair), pair);
    RefreshButtonList();
}

void TMIDIcontrolForm::RefreshButtonList() {
    const tConsoleSnapshot* next = SnapshotList().Snapshot(SnapshotList().SurfaceSnapshotIndex);
    // Marks the pair the next snapshot holds now, or passes 0 when there is no next snapshot.
    ButtonListFrame->SetList(next ? next->MIDIcontrolNumber : 0, [this](TObject* S) { ButtonListChange(S); });
}

void TMIDIcontrolForm::ButtonListChange(TObject* Sender) {
    auto* button = dynamic_cast<tPXButton32*>(Sender);
    const int32_t next = SnapshotList().SurfaceSnapshotIndex;
    // Without a selected entry or a next snapshot there is nothing to assign, so the user is
    // warned and the pressed button goes back to off.
    if (ButtonListFrame->SelectIndex < 0 || !SnapshotList().Snapshot(next) || !button) {
        const std::string word = Globals().SnapshotWord;
        ShowWarning(word + " Control by MIDI\r\nSelect a " + word + " to change", 0);
        if (button) button->SetValue(0);
        return;
    }
    // Switching the lit button off sends 0 instead of a pair.
    const int32_t pair = button->Value() != 0 ? ButtonListFrame->SelectedID() : 0;
    CommandList().Execute(MIDIcontrolCommandSection, mcChange, next, pair, true);
}

void TMIDIcontrolForm::MIDIoutputButtonChange(TObject*) {
    if (Refilling) return;
    CommandList().Execute(MIDIcontrolFormSnapshotCommandSection, scFireSendsMIDI, 0, MIDIoutputButton->Value(), true);
}

void TMIDIcontrolForm::MIDIcontrolButtonChange(TObject*) {
    if (Refilling) return;
    CommandList().Execute(MIDIcontrolFormSnapshotCommandSection, scMIDIfiresSnapshots, 0, MIDIcontrolButton->Value(), true);
}

void TMIDIcontrolForm::ChangeButtonChange(TObject*) {
    // Ends the echo from SetAction. Pressing Change during Clear, for example, makes SetAction
    // switch the Clear button off; its handler finds value 0 and Action no longer mcaClear, and
    // does nothing.
    if (Refilling || (ChangeButton->Value() != 0) == (Action == mcaChange)) return;
    if (ChangeButton->Value() == 0) return SetAction(0);
    // Refused: the button goes back to off. Action has not changed, so the repeated call ends at
    // the test above.
    if (!Allowed()) return ChangeButton->SetValue(0);
    SetAction(mcaChange);
}

void TMIDIcontrolForm::ClearButtonChange(TObject*) {
    if (Refilling || (ClearButton->Value() != 0) == (Action == mcaClear)) return;
    if (ClearButton->Value() == 0) return SetAction(0);
    if (!Allowed()) return ClearButton->SetValue(0);
    SetAction(mcaClear);
}

void TMIDIcontrolForm::ConfirmButtonChange(TObject* Sender) {
    if (Action == mcaClear) {
        // Deleting runs commands, and the form may be gone when they return. The weak pointer
        // tells, and the method then leaves without touching a member.
        std::weak_ptr<bool> alive = AliveToken();
        DeleteSelection();
        if (!alive.lock()) return;
        SetAction(0);
        GetValues();
        return;
    }
    // Confirming any other action keeps the base class behaviour.
    SelectConfirmButtonChange(Sender);
}

void TMIDIcontrolForm::ListCloseButtonChange(TObject*) {
    BringToFront();
    // Closes by command with value 0, the same route that opens the form.
    CommandList().Execute(MIDIcontrolCommandSection, mcForm, 0, 0, true);
}

// The parameter Action hides the member of the same name, so caFree here sets the close result and
// not the form's mode. It is set after the base call, so it stands over whatever that chose.
void TMIDIcontrolForm::FormClose(TObject* Sender, TCloseAction& Action) {
    TListForm::FormClose(Sender, Action);
    Action = caFree;
    SnapshotForms().Unregister(this);
    if (MIDIcontrolFormForm() == this) MIDIcontrolFormForm() = nullptr;
}

void MIDIcontrolFormCommand(int32_t Index, int32_t Value, bool Notify) {
    OpenOrRaiseMIDIForm(MIDIcontrolFormForm(), Index, Value, Notify, MIDIcontrolCommandSection, mcForm, "MIDI control form",
                        "MIDIcontrolForm");
}

void RegisterMIDIcontrolFormCommand() {
    EnsureCommandList();
    RegisterMIDIcontrolCommands();
    // Guards against a second item when this is called again.
    if (CommandList().Find(MIDIcontrolCommandSection, mcForm)) return;
    CommandList().CreateItem(MIDIcontrolCommandSection, mcForm, "Snapshot Control by MIDI", 204,
                             [](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool Notify) {
                                 MIDIcontrolFormCommand(Index, Value, Notify);
                             },
                             0, 1);
}

} // namespace zx
