// The snapshot MIDI list form.
#include "snapshots/forms/MIDIListForm.h"

#include <algorithm>
#include <string>

#include "foundation/CommandManager.h"
#include "foundation/Globals_Models.h"
#include "foundation/LinkCalls.h"
#include "foundation/LogFile.h"
#include "platform/Exceptions.h"
#include "platform/widgets/StdCtrls.h"
#include "platform/UnitState.h"
#include "session/forms/MainUnit.h"
#include "snapshots/forms/MIDIFormCommands.h"
#include "snapshots/MIDIDevices.h"
#include "snapshots/MIDImessages.h"
#include "snapshots/SnapshotData.h"
#include "snapshots/Setlists.h"
#include "snapshots/forms/MIDIDevicesForm.h"
#include "snapshots/forms/MIDIProgramForm.h"
#include "foundation/Globals_MIDI.h"
#include "foundation/SessionListeners.h"
#include "snapshots/forms/SnapshotTimeCells.h"
#include "ui/FormControls.h"
#include "ui/MIDIActivity.h"
#include "ui/TouchTurnerCalls.h"
#include "ui/WarningForms.h"

namespace zx {

namespace {

constexpr uint16_t MIDIListFormSnapshotCommandSection = 1800;
// Sent by a touch on the act column, with the snapshot index and the new state, 0 or 1.
constexpr uint16_t scRecallMIDIScope = 100;
constexpr uint8_t MIDIListFormSnapshotEditingArea = 5;
constexpr int32_t MIDIListFormColCount = 10, MIDIListFormRowHeight = 26, MIDIListFormGridLeft = 4, MIDIListFormGridTop = 34, MIDIListFormGridRows = 20;
// One width per column, in the same order as the headings in the constructor; together they make
// 738 pixels. FillRow writes columns 0 to 3 itself and leaves those from mlcDevice on to FillCell.
constexpr int32_t MIDIListFormColWidths[MIDIListFormColCount] = {50, 150, 34, 34, 120, 40, 60, 70, 110, 70};
constexpr TColor NextSnapshotText = 0x208000, OutsideSetlist = 0x808080;
// The middle of the readout's 0 to 255 range. The encoder moves the value away from it, and
// ProcessValueChange reads only the side it went to before putting it back.
constexpr int32_t ReadoutRest = 128;
// The console types whose board has a second MIDI port to show.
constexpr uint8_t PortBConsoleTypes[] = {14, 19, 20, 21, 24, 26};

// Holds the one open form, and as a reference can be set by the constructor and cleared on
// closing.
TMIDIListForm*& MIDIListFormForm() {
    static TMIDIListForm* f = nullptr;
    return f;
}

[[maybe_unused]] const bool MIDIListFormResetRegistered = RegisterUnitReset("MIDIListForm", [] { MIDIListFormForm() = nullptr; });

} // namespace

TMIDIListForm* MIDIListForm() { return MIDIListFormForm(); }

// Builds the controls in code and connects them, then subscribes to the changes that make the rows
// stale. The rows themselves are first filled in FormCreate. Nearly every edit takes the same way
// afterwards: a handler sends a command, GetValues rebuilds Entries from the snapshots, and
// MoveCursor puts the cursor back.
TMIDIListForm::TMIDIListForm(TComponent* AOwner) : TListForm(AOwner) {
    SetName("MIDIListForm");
    List = tShownList(&Entries);
    Grid->SetColCount(MIDIListFormColCount);
    Grid->SetDefaultRowHeight(MIDIListFormRowHeight);
    int32_t total = 0;
    const std::string word = ToLowerText(Globals().SnapshotWord);
    const std::string heads[MIDIListFormColCount] = {"num",  "" + word + " name", "act",     "dis",             "MIDI device",
                                         "port", "channel",           "command", "note/ctrlr/prog", "vel/val"};
    for (int32_t c = 0; c < MIDIListFormColCount; ++c) {
        Grid->SetColWidths(c, MIDIListFormColWidths[c]);
        Grid->SetCells(c, 0, heads[c]);
        total += MIDIListFormColWidths[c];
    }
    DefaultColWidths.assign(std::begin(MIDIListFormColWidths), std::end(MIDIListFormColWidths));
    // Twenty rows and the header: 21 * 26 + 4 = 550 pixels.
    const int32_t gridHeight = (MIDIListFormGridRows + 1) * MIDIListFormRowHeight + 4;
    SetBounds(0, 0, MIDIListFormGridLeft + total + 4 + Scroller->Width() + 260, MIDIListFormGridTop + gridHeight + 20);
    Grid->SetBounds(MIDIListFormGridLeft, MIDIListFormGridTop, total + 4, gridHeight);
    Scroller->SetBounds(Grid->Left() + Grid->Width(), MIDIListFormGridTop, Scroller->Width(), gridHeight);
    SelectPanel->SetVisible(false);
    EditActions.set(mlaEdit);
    // The columns before mlcDevice are not typed into: SelectRow toggles 2 and 3, and the first
    // two only show the snapshot.
    for (int32_t c = mlcDevice; c <= mlcData2; ++c) EditColumns.set(static_cast<size_t>(c));
    DefaultEditColumn = mlcCommand;

    const int32_t x = Scroller->Left() + Scroller->Width() + 10;
    int32_t y = MIDIListFormGridTop;
    // Gives the current position and then moves on by 38, so the buttons land at 34, 72, 110 and
    // so on. The order of the calls below is the order on the screen.
    auto next = [&y] { return (y += 38) - 38; };
    InsertButton = MakeButton(this, "InsertButton", "Insert", x, next(), 100, 32, false);
    CaptureButton = MakeButton(this, "CaptureButton", "Capture", x, next(), 100, 32, true);
    FireButton = MakeButton(this, "FireButton", "Send", x, next(), 100, 32, false);
    MoveUpButton = MakeButton(this, "MoveUpButton", "Move Up", x, next(), 100, 32, false);
    MoveDownButton = MakeButton(this, "MoveDownButton", "Move Down", x, next(), 100, 32, false);
    DeleteButton = MakeButton(this, "DeleteButton", "Remove", x, next(), 100, 32, false);
    DevicesButton = MakeButton(this, "DevicesButton", "Devices", x, next(), 100, 32, true);
    ProgramChangesButton = MakeButton(this, "ProgramChangesButton", "Program_Changes", x, next(), 100, 32, true);
    IncButton = MakeButton(this, "IncButton", "Value ", x, next(), 100, 32, false);
    DecButton = MakeButton(this, "DecButton", "Value ", x, next(), 100, 32, false);
    IncButton->OnChange = [this](TObject* S) { StepButtonChange(S); };
    DecButton->OnChange = [this](TObject* S) { StepButtonChange(S); };
    // Held, they repeat; released, they are off again.
    for (tPXButton32* b : {IncButton, DecButton}) b->OnRelease = [b](TObject*) { b->SetValue(0); };
    RepeatTimer = Make<TTimer>(this);
    RepeatTimer->SetName("RepeatTimer");
    // The timer stays off until StepButtonChange starts it, and switches itself off once neither
    // step button is down.
    RepeatTimer->SetEnabled(false);
    RepeatTimer->SetInterval(50);
    RepeatTimer->OnTimer = [this](TObject* S) { RepeatTimerTimer(S); };
    // The tag is the direction: MoveButtonChange adds it to both the message index and the cursor
    // row.
    MoveUpButton->Tag = -1;
    MoveDownButton->Tag = 1;
    InsertButton->OnChange = [this](TObject* S) { InsertButtonChange(S); };
    CaptureButton->OnChange = [this](TObject* S) { CaptureButtonChange(S); };
    FireButton->OnChange = [this](TObject* S) { FireButtonChange(S); };
    MoveUpButton->OnChange = [this](TObject* S) { MoveButtonChange(S); };
    MoveDownButton->OnChange = [this](TObject* S) { MoveButtonChange(S); };
    DeleteButton->OnChange = [this](TObject* S) { DeleteButtonChange(S); };
    DevicesButton->OnChange = [this](TObject* S) { DevicesButtonChange(S); };
    ProgramChangesButton->OnChange = [this](TObject* S) { ProgramChangesButtonChange(S); };
    LegendMemo = Make<TMemo>(this);
    LegendMemo->SetName("LegendMemo");
    LegendMemo->SetParent(this);
    // The second column: the hex editor button, the readout, the legend and the lamps.
    const int32_t x2 = x + 124;
    LegendMemo->SetBounds(x2, MIDIListFormGridTop + 76, 120, 170);
    LegendMemo->SetReadOnly(true);
    LegendMemo->SetLines({"N-Off = Note Off", "N-On = Note On", "KP = Key Pressure", "CC = Controller Chg",
                          "PC = Program Chg", "CP = Chan Pressure", "PW = Pitch Wheel", "S-Ex = System Excl"});
    ValueIndicator = Make<tPXBevel32>(this);
    ValueIndicator->SetName("ValueIndicator");
    ValueIndicator->SetParent(this);
    ValueIndicator->SetBounds(x2, MIDIListFormGridTop + 38, 100, 32);
    ValueLabel = Make<tPXLabel32>(this);
    ValueLabel->SetName("ValueLabel");
    ValueLabel->SetParent(this);
    ValueLabel->SetBounds(x2 + 10, ValueIndicator->Top() + 4, 80, 24);
    ValueLabel->SetNumeric(true);
    // Caption and value are separate things here: the caption holds the text of the cursor cell,
    // while the value only catches turns of the encoder.
    ValueLabel->ValueAltersText = false;
    ValueLabel->SetCurveMin(0);
    ValueLabel->SetCurveMax(255);
    // Set before OnValueChange is connected, so the starting value cannot count as a turn.
    ValueLabel->SetValue(ReadoutRest);
    ValueLabel->OnValueChange = [this](TObject* S) { ValueLabelValueChange(S); };
    ValueLabel->OnTouch = [this](TObject* S) { ValueIndicatorTouch(S); };
    ValueLabel->OnChange = [this](TObject* S) { ValueLabelChange(S); };
    ValueIndicator->OnTouch = [this](TObject* S) { ValueIndicatorTouch(S); };
    // The pointer moved over the readout hands it the encoder too.
    ValueIndicator->OnMouseMove = [this](TObject*, TShiftState, int32_t, int32_t) {
        if (TouchTurnerCalls().TouchTurnerControl() != ValueLabel) AssignTouchTurn();
    };
    ValueLabel->OnMouseMove = ValueIndicator->OnMouseMove;
    HexEditButton = MakeButton(this, "HexEditButton", "Edit Hex", x2, MIDIListFormGridTop, 100, 32, true);
    HexEditButton->OnChange = [this](TObject* S) { HexEditButtonChange(S); };
    HexEditPanel = Make<TPanel>(this);
    HexEditPanel->SetName("HexEditPanel");
    HexEditPanel->SetParent(this);
    HexEditPanel->SetBounds(Grid->Left(), Grid->Top(), 420, 36);
    HexEditPanel->SetVisible(false);
    HexEditLabel = Make<TEdit>(HexEditPanel);
    HexEditLabel->SetName("HexEditLabel");
    HexEditLabel->SetParent(HexEditPanel);
    HexEditLabel->SetBounds(2, 4, 250, 28);
    // Tab moves the editor to the next row, Shift+Tab to the previous one.
    HexEditLabel->SetMessageHandler(WM_GETDLGCODE, [](TMessage& M) { M.Result = DLGC_WANTTAB; });
    HexEditLabel->OnKeyDown = [this](TObject* S, uint16_t& K, TShiftState Sh) { HexEditKeyDown(S, K, Sh); };
    HexEditLabel->OnKeyPress = [this](TObject* S, char& K) { HexEditKeyPress(S, K); };
    HexEditLabel->OnChange = [this](TObject*) { UpdateHexEditOK(); };
    // The three buttons differ only in member and caption. The insert button has a short caption,
    // so its name is spelled out in the loop.
    const std::pair<tPXButton32**, const char*> hexButtons[] = {
        {&HexEditOKButton, "OK"}, {&HexEditCancelButton, "Cancel"}, {&HexEditInsertButton, "ins"}};
    int32_t hx = 256;
    for (auto [b, caption] : hexButtons) {
        *b = Make<tPXButton32>(this);
        (*b)->SetName(std::string("HexEdit") + (caption == std::string("ins") ? "Insert" : caption) + "Button");
        (*b)->SetParent(HexEditPanel);
        (*b)->SetBounds(hx, 2, 50, 32);
        (*b)->SetCaption(caption);
        hx += 54;
    }
    HexEditInsertButton->SetLatching(true);
    HexEditOKButton->OnChange = [this](TObject* S) { HexEditOKButtonChange(S); };
    HexEditCancelButton->OnChange = [this](TObject* S) { HexEditCancelButtonChange(S); };
    HexEditInsertButton->OnChange = [this](TObject* S) { HexEditInsertButtonChange(S); };
    // Scrolling the grid by hand ends the hex editor.
    Scroller->OnChange = [this](TObject* S) {
        ScrollerChange(S);
        // This ends the editor through SetAction and not CloseHexEdit, so text that was typed but
        // not stored is dropped.
        if (Action == mlaHexEdit) SetAction(0);
    };
    MIDIActivityFrame1 = Make<TMIDIActivityFrame>(this);
    MIDIActivityFrame1->SetName("MIDIActivityFrame1");
    MIDIActivityFrame1->SetParent(this);
    MIDIActivityFrame1->SetBounds(x2, LegendMemo->Top() + LegendMemo->Height() + 8, MIDIActivityFrame1->Width(),
                                  MIDIActivityFrame1->Height());
    // The console type is looked at once, when the form is made; on types outside the list both
    // lamps of port B are hidden.
    if (std::find(std::begin(PortBConsoleTypes), std::end(PortBConsoleTypes), Session().ConsoleType) ==
        std::end(PortBConsoleTypes)) {
        MIDIActivityFrame1->RcvBIndicator->SetVisible(false);
        MIDIActivityFrame1->XmtBIndicator->SetVisible(false);
    }
    if (CloseButton) CloseButton->OnChange = [this](TObject* S) { ListCloseButtonChange(S); };
    MIDIListFormForm() = this;
    DisplaySubscription = SubscribeSession(SnapshotDisplayChanges, [this](const tSnapshotDisplayChange& C) {
        if (C.Kind == tSnapshotDisplayChange::Refresh || C.Kind == tSnapshotDisplayChange::RefreshAll) GetValues();
    });
    // Incoming messages arrive here whether or not Capture is on; ReceiveMIDI drops them while it
    // is off.
    ReceiveSubscription = MIDIReceived().Subscribe([this](int32_t Port, std::string Bytes) { ReceiveMIDI(Port, Bytes); });
    // Device names and program numbers are shown in the rows.
    DeviceSubscription = SubscribeSession(MIDIDeviceChanges, [this](int32_t) { GetValues(); });
}

TMIDIListForm::~TMIDIListForm() {
    // FormClose unregisters too, but a form freed without being closed must not stay in the list
    // of snapshot forms.
    SnapshotForms().Unregister(this);
    if (MIDIListFormForm() == this) MIDIListFormForm() = nullptr;
}

void TMIDIListForm::FormCreate(TObject* Sender) {
    TListForm::FormCreate(Sender);
    ReadStyleSheet("SnapshotMIDIListForm");
    SetTitle(Globals().SnapshotWord + " MIDI List");
    SnapshotForms().Register(this);
    GetValues();
    // The cursor starts on the current snapshot (the next one when a setlist is current and
    // leaves the current one out).
    int32_t row = GetSelectedSnapshotRow(SnapshotList().CurrentSnapshotIndex);
    // RowInSetlist is false for row 0 as well, so a current snapshot that has no row also falls
    // back to the next one. If that has none either, row is 0 and the cursor stays put.
    if (!RowInSetlist(row)) row = GetSelectedSnapshotRow(SnapshotList().SurfaceSnapshotIndex);
    if (row) MoveCursor(mlcDevice, row);
}

// Row 1 is entry 0; the header and rows past the end give null, and callers lean on that as their
// range check. Do not keep the pointer across GetValues, which rebuilds Entries: copy the indexes
// out first.
const tMIDIListEntry* TMIDIListForm::Entry(int32_t ARow) const {
    return ARow >= 1 && ARow <= Entries.Count() ? Entries.Items(ARow - 1) : nullptr;
}

bool TMIDIListForm::Allowed() const { return CheckLiveSecurity(nullptr, MIDIListFormSnapshotEditingArea, nScreen); }

// Without a current setlist, every row that has an entry counts as inside. With one, the snapshot
// itself must be found in it, so all rows of a snapshot share the answer.
bool TMIDIListForm::RowInSetlist(int32_t ARow) const {
    const tMIDIListEntry* e = Entry(ARow);
    if (!e) return false;
    const tSnapshotSetList& sets = SnapshotSetList();
    return !sets.CurrentSetlist() || sets.GetSnapshotEntryIndexFromSetlist(e->Snapshot) >= 0;
}

void TMIDIListForm::SetCellFont(TFont& AFont, int32_t ACol, int32_t ARow) {
    // The base class goes first because the colour chosen below has to win. Being outside the
    // setlist outranks being the next snapshot, and the next snapshot is marked only in columns 0
    // to 2.
    TListForm::SetCellFont(AFont, ACol, ARow);
    const tMIDIListEntry* e = Entry(ARow);
    if (!e) return;
    if (!RowInSetlist(ARow)) AFont.SetColor(OutsideSetlist);
    else if (ACol <= 2 && e->SnapshotIndex == SnapshotList().SurfaceSnapshotIndex) AFont.SetColor(NextSnapshotText);
    else AFont.SetColor(clWhite);
}

// A snapshot with several messages has several rows; this finds its first. The result 0 means not
// found, which cannot be mistaken for a row because row 0 is the header.
int32_t TMIDIListForm::GetSelectedSnapshotRow(int32_t Index) const {
    for (int32_t r = 1; r <= Entries.Count(); ++r)
        if (Entries.Items(r - 1)->SnapshotIndex == Index) return r;
    return 0;
}

// Rows outside the setlist, and row 0, leave the cursor where it was. ShowCursorCell comes last
// because it reads the column and active row set just before.
void TMIDIListForm::MoveCursor(int32_t ACol, int32_t ARow) {
    if (!RowInSetlist(ARow)) return;
    SetActiveRow(ARow);
    Grid->SetRow(ARow);
    Grid->SetCol(ACol);
    EnableMoveButtons(ARow);
    ShowCursorCell();
}

void TMIDIListForm::ShowCursorCell() {
    ValueLabel->SetCaption(Entry(ActiveRow) ? Grid->Cells(Grid->Col(), ActiveRow) : std::string());
    // The encoder's display is left alone while another control owns the encoder.
    if (TouchTurnerCalls().TouchTurnerControl() == ValueLabel) DisplayTouchTurn(Grid->Col(), ActiveRow);
}

void TMIDIListForm::GetValues() {
    // Setting buttons and ending edits below can lead back here, and ApplyTypedText raises the
    // same flag to keep its row and editor during its own command.
    if (Refilling) return;
    Refilling = true;
    // An open cell edit belongs to rows about to be rebuilt.
    if (InEditAction()) {
        // Clearing the mark first matters: SetAction ends the cell edit, and EditorExit would
        // otherwise apply the half-typed text.
        if (TEdit* editor = Grid->InplaceEditor()) editor->SetModified(false);
        SetAction(0);
    }
    BuildMIDIListEntries(Entries);
    Grid->SetRowCount(std::max<int32_t>(2, Entries.Count() + 1));
    // After rows were removed the cursor goes to the last one left. An empty list gives 0, meaning
    // no active row.
    if (ActiveRow > Entries.Count()) ActiveRow = Entries.Count();
    TListForm::GetValues();
    // No active row, or one that the current setlist leaves out, sends the cursor to the next
    // snapshot if that has a row.
    if (ActiveRow == 0 || !RowInSetlist(ActiveRow)) {
        ActiveRow = 0;
        if (const int32_t row = GetSelectedSnapshotRow(SnapshotList().SurfaceSnapshotIndex)) MoveCursor(mlcDevice, row);
    }
    EnableMoveButtons(ActiveRow);
    // Capture stops with the rows, and when the console lock takes the snapshots away.
    if (CaptureButton->Value() != 0 && (Entries.Count() == 0 || !LiveSecurityAllows(MIDIListFormSnapshotEditingArea)))
        CaptureButton->SetValue(0);
    // These buttons follow the forms actually open. Their change handlers would send open or close
    // commands, but they return while Refilling is set, so the flag may only be dropped after both
    // lines.
    DevicesButton->SetValue(MIDIDevicesForm() ? 1 : 0);
    ProgramChangesButton->SetValue(MIDIProgramForm() ? 1 : 0);
    Refilling = false;
}

void TMIDIListForm::FillRow(int32_t ARow) {
    const tMIDIListEntry* e = Entry(ARow);
    if (!e) return;
    // Number and name appear once per snapshot, on the first of its rows. Rows of one snapshot are
    // expected to be adjacent, so comparing with the row above is enough.
    const bool first = ARow == 1 || Entries.Items(ARow - 2)->Snapshot != e->Snapshot;
    // gcc 12 at -O3 loses the length of the short texts std::string's inlined copy joins and warns of a copy
    // beyond any object; the texts are a few characters.
#include "platform/GccFalseCopyWarningsBegin.h"
    Grid->SetCells(0, ARow, first ? (e->Snapshot->GroupNumber ? "+" : "") + SnapshotNumberToStr(e->Snapshot->Number) : "");
#include "platform/GccFalseWarningsEnd.h"
    Grid->SetCells(1, ARow, first ? e->Snapshot->Name.str() : "");
    // The act mark stands on the row of message 0 only. A snapshot without messages has a negative
    // MessageIndex and shows no mark, even with the flag set.
    Grid->SetCells(2, ARow, e->MessageIndex == 0 && (e->Snapshot->MiscScope & msSendMIDI) ? "Y" : "");
    Grid->SetCells(3, ARow, e->MessageIndex >= 0 && e->Disabled ? "X" : "");
    for (int32_t c = mlcDevice; c <= mlcData2; ++c) FillCell(c, ARow);
}

void TMIDIListForm::FillCell(int32_t ACol, int32_t ARow) {
    const tMIDIListEntry* e = Entry(ARow);
    if (!e) return;
    // A negative MessageIndex stands for a snapshot without messages; its row exists, but its
    // message cells stay blank.
    Grid->SetCells(ACol, ARow, e->MessageIndex >= 0 ? MIDIListCellText(e->Message, ACol) : std::string());
}

// One snapshot can take several rows, and their number changes with its messages, so the whole
// list is rebuilt whichever item is named.
void TMIDIListForm::RepaintItem(int32_t) { GetValues(); }
int32_t TMIDIListForm::TopRow() const { return Grid->TopRow(); }
int32_t TMIDIListForm::VisibleRowCount() const { return Grid->VisibleRowCount(); }
// Row 0 is the header, so the first row to scroll to is 1. ScrollSnapshotToCentre relies on this
// limit near the top of the list, where its result can be negative.
void TMIDIListForm::SetTopRow(int32_t Row) { Grid->SetTopRow(std::max(1, Row)); }

void TMIDIListForm::ScrollSnapshotRow(int32_t Index, bool Centre) {
    Centre ? ScrollSnapshotToCentre(Index) : ScrollSnapshotIntoView(Index);
}

// First must be a real row, because its entry is read without a test; both callers return on 0
// before they come here.
int32_t TMIDIListForm::LastSnapshotRow(int32_t First) const {
    int32_t last = First;
    while (Entry(last + 1) && Entry(last + 1)->SnapshotIndex == Entry(First)->SnapshotIndex) ++last;
    return last;
}

void TMIDIListForm::ScrollSnapshotToCentre(int32_t Index) {
    const int32_t first = GetSelectedSnapshotRow(Index);
    if (first == 0) return;
    const int32_t rows = LastSnapshotRow(first) - first + 1, visible = Grid->VisibleRowCount();
    // With 20 rows visible, a snapshot on rows 30 to 32 gives 30 - (20 - 3) / 2 = 22, leaving
    // eight rows above it and nine below. One too tall for the grid starts at the top instead.
    SetTopRow(rows <= visible ? first - (visible - rows) / 2 : first);
}

// Scrolls no further than needed. With rows 1 to 20 showing, a snapshot on rows 22 to 24 makes 24
// - 20 + 1 = 5 the top row, so its last row is the lowest visible. A snapshot taller than the grid
// is shown from its first row.
void TMIDIListForm::ScrollSnapshotIntoView(int32_t Index) {
    const int32_t first = GetSelectedSnapshotRow(Index);
    if (first == 0) return;
    const int32_t last = LastSnapshotRow(first), visible = Grid->VisibleRowCount();
    if (first < Grid->TopRow()) SetTopRow(first);
    else if (last >= Grid->TopRow() + visible) SetTopRow(last - first + 1 <= visible ? last - visible + 1 : first);
}

// Moves stay within one snapshot. Of three messages, the first can only go down, the second both
// ways and the third only up; a row without a message enables neither button.
void TMIDIListForm::EnableMoveButtons(int32_t ARow) {
    const tMIDIListEntry* e = Entry(ARow);
    const int32_t count = e && e->Snapshot->MIDIlist ? e->Snapshot->MIDIlist->Count() : 0;
    const bool up = e && e->MessageIndex > 0 && count > 1;
    const bool down = e && e->MessageIndex >= 0 && e->MessageIndex < count - 1;
    for (auto [b, on] : {std::pair{MoveUpButton, up}, std::pair{MoveDownButton, down}}) {
        if (b->Enabled() == on) continue;
        b->SetEnabled(on);
        b->SetValue(0);
    }
}

// Three kinds of touch meet here: columns 2 and 3 switch a flag through a command, the first two
// columns do nothing, and the message columns move the cursor, the hex editor or the cell editor.
void TMIDIListForm::SelectRow(int32_t ACol, int32_t ARow) {
    const tMIDIListEntry* e = Entry(ARow);
    if (!e || !RowInSetlist(ARow)) return;
    if (ACol == 2 || ACol == 3) {
        if (!Allowed() || !e->Snapshot->MIDIlist) return;
        const int32_t snapshot = e->SnapshotIndex;
        if (ACol == 2) {
            CommandList().Execute(MIDIListFormSnapshotCommandSection, scRecallMIDIScope, snapshot,
                                  (e->Snapshot->MiscScope & msSendMIDI) ? 0 : 1, true);
        } else if (e->MessageIndex >= 0) {
            // Where the command's value carries the new state, SnapshotMIDIIndex packs snapshot
            // and message into the index. Sending and deleting need no further value, so they pass
            // the two separately.
            CommandList().Execute(SnapshotMIDICommandSection, smDisable, SnapshotMIDIIndex(snapshot, e->MessageIndex),
                                  e->Disabled ? 0 : 1, true);
        }
        GetValues();
        return;
    }
    if (ACol < mlcDevice) return;
    if (Action == mlaHexEdit) {
        // The hex editor follows the cursor, but not away from a text that is no message.
        if (!HexEditValid()) return;
        // HexEditRow still names the old row at this point, so SetHexEdit can store what was typed
        // there before it loads the new one.
        MoveCursor(ACol, ARow);
        SetHexEdit(ARow);
        return;
    }
    // A touch moves the cursor; a touch on the cursor cell, or any touch while a cell is being
    // typed in, opens that cell for typing with the keypad.
    const bool onCursor = ActiveRow == ARow && Grid->Col() == ACol && Grid->Row() == ARow;
    if (!InEditAction() && !onCursor) return MoveCursor(ACol, ARow);
    SetActiveRow(ARow);
    EnableMoveButtons(ARow);
    if (!InEditAction()) SetAction(mlaEdit);
    ActivateEditor(ACol, ARow);
}

void TMIDIListForm::EditorExit(int32_t ACol, int32_t ARow) {
    TEdit* editor = Grid->InplaceEditor();
    // Both the mark and the text are read before the base class handles the exit. Only text that
    // was really typed is applied, so passing through a cell sends no command.
    const bool typed = editor && editor->Modified();
    const std::string text = editor ? editor->Text() : std::string();
    TListForm::EditorExit(ACol, ARow);
    if (editor) editor->SetModified(false);
    if (typed) ApplyTypedText(ACol, ARow, text);
}

void TMIDIListForm::ValueLabelChange(TObject*) {
    ApplyTypedText(Grid->Col(), ActiveRow, ValueLabel->Caption());
    // Runs after a refusal too, so the readout goes back to what the cell shows.
    ShowCursorCell();
}

// Shared by the cell editor and the readout. The edit is tried on a copy of the message, so text
// that does not fit the column leaves the entry alone and the cell shows its old content again. A
// row without a message cannot be typed into; it gets one from Insert, Capture or a value step.
void TMIDIListForm::ApplyTypedText(int32_t ACol, int32_t ARow, const std::string& text) {
    auto* e = const_cast<tMIDIListEntry*>(Entry(ARow));
    if (!e || ACol < mlcDevice || ACol > mlcData2) return;
    if (!Allowed()) {
        FillCell(ACol, ARow);
        return;
    }
    std::string msg = e->MessageIndex >= 0 ? e->Message : std::string();
    if (msg.empty() || !ApplyMIDIListText(msg, ACol, text)) {
        FillCell(ACol, ARow);
        return;
    }
    // The row's own copy is updated before the command goes out, because the rebuild that would
    // normally bring the new text is held back below.
    e->Message = msg;
    for (int32_t c = mlcDevice; c <= mlcData2; ++c) FillCell(c, ARow);
    const int32_t snapshot = e->SnapshotIndex, message = e->MessageIndex;
    // The row shows the change already; the edit goes on in the grid.
    Refilling = true;
    CommandList().ExecuteText(SnapshotMIDICommandSection, smChange, SnapshotMIDIIndex(snapshot, message), msg, true);
    Refilling = false;
}

void TMIDIListForm::GridKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift) {
    // Escape drops the typed text: the cell shows the message again.
    if (Key == VK_ESCAPE && InEditAction()) {
        if (TEdit* editor = Grid->InplaceEditor()) editor->SetModified(false);
        // The cell is noted before the base class ends the edit, since the cursor may have moved
        // by the time it is refilled.
        const int32_t col = Grid->Col(), row = Grid->Row();
        TListForm::GridKeyDown(Sender, Key, Shift);
        FillCell(col, row);
        return;
    }
    TListForm::GridKeyDown(Sender, Key, Shift);
}

void TMIDIListForm::ReceiveMIDI(int32_t Port, const std::string& Bytes) {
    if (CaptureButton->Value() == 0) return;
    // The console lock took the snapshots away: capture is over.
    if (!LiveSecurityAllows(MIDIListFormSnapshotEditingArea)) {
        CaptureButton->SetValue(0);
        return;
    }
    const tMIDIListEntry* e = Entry(ActiveRow);
    if (!e) return;
    // GetValues may forget or move the active row, so it is noted first and restored if the row
    // still exists. The captured message goes to the snapshot and message under the cursor.
    const int32_t row = ActiveRow;
    CaptureMIDIMessage(e->SnapshotIndex, e->MessageIndex, Port, Bytes);
    GetValues();
    if (Entry(row)) SetActiveRow(row);
}

// The row is returned even if it has no entry, so callers check it themselves. They read the
// column before calling this wherever they need it afterwards.
int32_t TMIDIListForm::LeaveEdit() {
    // Leaving the edit action forgets the active row; the buttons act on it.
    const int32_t row = ActiveRow;
    if (InEditAction() || Action == mlaHexEdit) SetAction(0);
    if (Entry(row)) SetActiveRow(row);
    return row;
}

void TMIDIListForm::Step(int32_t Direction) {
    const int32_t row = ActiveRow, col = Grid->Col();
    const tMIDIListEntry* e = Entry(row);
    if (!e || col < mlcDevice || col > mlcData2) return;
    if (e->MessageIndex < 0) {
        // The first step in a snapshot without MIDI gives it the default message.
        CommandList().ExecuteText(SnapshotMIDICommandSection, smInsert, SnapshotMIDIIndex(e->SnapshotIndex, 0),
                                  DefaultMIDIMessage, true);
    } else {
        std::string msg = e->Message;
        // A step the message cannot take sends nothing. The port count is passed in because the
        // range of a step may depend on the board.
        if (!StepMIDIListMessage(msg, col, Direction, LinkCalls().LocalIOMIDIPortCount())) return;
        CommandList().ExecuteText(SnapshotMIDICommandSection, smChange,
                                  SnapshotMIDIIndex(e->SnapshotIndex, e->MessageIndex), msg, true);
    }
    GetValues();
    // The rebuild may have moved the cursor; it goes back to the cell that was stepped, so that a
    // held button keeps working on the same value.
    MoveCursor(col, row);
}

void TMIDIListForm::ProcessValueChange() {
    const int32_t v = ValueLabel->Value();
    if (v == ReadoutRest) return;
    // The value is put back to rest before the step, and the call this may cause ends at the test
    // above. The distance does not count: 131 and 200 both give one step up, 126 one step down.
    ValueLabel->SetValue(ReadoutRest);
    if (Allowed()) v < ReadoutRest ? DecValue() : IncValue();
    ShowCursorCell();
}

void TMIDIListForm::ValueLabelValueChange(TObject*) { ProcessValueChange(); }

void TMIDIListForm::ValueIndicatorTouch(TObject*) {
    // The first touch takes the encoder for the readout; a touch while it already has it opens the
    // readout for typing.
    if (TouchTurnerCalls().TouchTurnerControl() == ValueLabel) ValueLabel->SetEditable(true);
    else AssignTouchTurn();
}

void TMIDIListForm::AssignTouchTurn() {
    TouchTurnerCalls().TouchTurnerAssign(ValueLabel, ValueIndicator);
    DisplayTouchTurn(Grid->Col(), ActiveRow);
}

void TMIDIListForm::DisplayTouchTurn(int32_t ACol, int32_t ARow) {
    const tMIDIListEntry* e = Entry(ARow);
    // Two columns get shorter names than their headings; the others use the heading, so vel/val
    // shows as VEL/VAL.
    std::string name = ACol == mlcDevice ? "DEVICE" : ACol == mlcData1 ? "NOTE/CTRLR" : Grid->Cells(ACol, 0);
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    TouchTurnerCalls().TouchTurnerSetLCD("MIDI LIST", e ? SnapshotNumberToStr(e->Snapshot->Number) : std::string(), name,
                                         "");
}

void TMIDIListForm::IncValue() { Step(1); }
void TMIDIListForm::DecValue() { Step(-1); }

void TMIDIListForm::StepButtonChange(TObject* Sender) {
    auto* b = static_cast<tPXButton32*>(Sender);
    if (b->Value() == 0) return;
    if (!Allowed()) {
        b->SetValue(0);
        return;
    }
    // An open edit is ended first, which may store its text, so the step starts from the message
    // as it then stands.
    LeaveEdit();
    b == IncButton ? IncValue() : DecValue();
    // The first step is made at once; this count only times the repeats while the button stays
    // down.
    RepeatCount = 30;
    RepeatTimer->SetEnabled(true);
}

void TMIDIListForm::RepeatTimerTimer(TObject*) {
    // Six ticks of 50 ms bring 30 down to 24, the first repeat. The count then stays at 0, and
    // since 0 is in the table, each later tick steps.
    RepeatCount = std::max(0, RepeatCount - 1);
    // Slow at first: steps after 300, 600, 800, 1000, 1200, 1300, 1400 and 1500 ms, then every tick.
    static constexpr int32_t StepCounts[] = {24, 18, 14, 10, 6, 4, 2, 0};
    const bool step = std::find(std::begin(StepCounts), std::end(StepCounts), RepeatCount) != std::end(StepCounts);
    if (IncButton->Value() != 0) {
        if (step) IncValue();
    } else if (DecButton->Value() != 0) {
        if (step) DecValue();
    } else {
        RepeatTimer->SetEnabled(false);
    }
}

void TMIDIListForm::InsertButtonChange(TObject*) {
    if (InsertButton->Value() == 0) return;
    InsertButton->SetValue(0);
    const int32_t active = LeaveEdit();
    if (Entries.Count() == 0 || !Allowed()) return;
    // The test for an empty list must stay ahead of this, because clamp needs its upper limit to
    // be no lower than 1. Without an active row the insert goes to row 1.
    const int32_t row = std::clamp(active, 1, Entries.Count());
    const tMIDIListEntry* e = Entry(row);
    if (!RowInSetlist(row)) return;
    // A snapshot without messages has a negative MessageIndex, which becomes position 0.
    CommandList().ExecuteText(SnapshotMIDICommandSection, smInsert,
                              SnapshotMIDIIndex(e->SnapshotIndex, std::max(0, e->MessageIndex)), DefaultMIDIMessage,
                              true);
    GetValues();
    MoveCursor(mlcCommand, row);
}

void TMIDIListForm::CaptureButtonChange(TObject*) {
    if (CaptureButton->Value() == 0) return;
    // Capture needs a row to write to and the right to edit; otherwise the latching button comes
    // straight out again.
    if (Entries.Count() == 0 || !Allowed()) CaptureButton->SetValue(0);
}

void TMIDIListForm::FireButtonChange(TObject*) {
    if (FireButton->Value() == 0) return;
    FireButton->SetValue(0);
    // The stored message is what goes out, so a row without one sends nothing.
    if (const tMIDIListEntry* e = Entry(ActiveRow); e && e->MessageIndex >= 0)
        CommandList().Execute(SnapshotMIDICommandSection, smFire, e->SnapshotIndex, e->MessageIndex, true);
}

void TMIDIListForm::MoveButtonChange(TObject* Sender) {
    auto* b = static_cast<tPXButton32*>(Sender);
    if (b->Value() == 0) return;
    b->SetValue(0);
    const int32_t col = Grid->Col();
    const int32_t row = LeaveEdit();
    const tMIDIListEntry* e = Entry(row);
    const int32_t step = b->Tag;
    if (!e || e->MessageIndex < 0 || !e->Snapshot->MIDIlist) return;
    const int32_t to = e->MessageIndex + step;
    // A move may not leave the snapshot: with three messages, only targets 0 to 2 pass.
    if (to < 0 || to >= e->Snapshot->MIDIlist->Count()) return;
    CommandList().Execute(SnapshotMIDICommandSection, smMove, SnapshotMIDIIndex(e->SnapshotIndex, e->MessageIndex), step,
                          true);
    GetValues();
    // The rows of a snapshot follow its message order, so the cursor goes along with the message:
    // moved up from row 12, it is found on row 11.
    MoveCursor(col, row + step);
}

void TMIDIListForm::DeleteButtonChange(TObject*) {
    if (DeleteButton->Value() == 0) return;
    DeleteButton->SetValue(0);
    const int32_t col = Grid->Col();
    const int32_t row = LeaveEdit();
    if (!Allowed()) return;
    const tMIDIListEntry* e = Entry(row);
    if (!e || e->MessageIndex < 0) return;
    CommandList().Execute(SnapshotMIDICommandSection, smDelete, e->SnapshotIndex, e->MessageIndex, true);
    GetValues();
    // The cursor keeps its row number and so lands on what moved up, or on the last row if the end
    // was removed. With an empty list this is row 0, which MoveCursor ignores.
    MoveCursor(std::max<int32_t>(col, mlcDevice), std::min(row, Entries.Count()));
}

void TMIDIListForm::DevicesButtonChange(TObject*) {
    // GetValues sets this button to match the open form; without the test, that alone would send a
    // command.
    if (Refilling) return;
    CommandList().Execute(MIDIDevicesCommandSection, mdDevicesForm, 0, DevicesButton->Value(), true);
}

void TMIDIListForm::ProgramChangesButtonChange(TObject*) {
    if (Refilling) return;
    CommandList().Execute(MIDIProgramCommandSection, mpForm, 0, ProgramChangesButton->Value(), true);
}

// ---- Hex editor ----

void TMIDIListForm::SetAction(int32_t Mode) {
    // Leaving a cell edit forgets the active row: the editor binds to the row it had.
    const int32_t row = ActiveRow;
    // The hex editor needs a row to work on; without one the form falls back to no action, and the
    // button is set to match further down.
    if (Mode == mlaHexEdit && !Entry(row)) Mode = 0;
    const bool wasHex = Action == mlaHexEdit;
    TListForm::SetAction(Mode);
    const bool hex = Action == mlaHexEdit;
    HexEditPanel->SetVisible(hex);
    // The button's handler compares it with Action and returns when they agree. That works only
    // because the base class has set Action before this line.
    if (HexEditButton->Value() != (hex ? 1 : 0)) HexEditButton->SetValue(hex ? 1 : 0);
    if (hex && !wasHex) {
        // Cleared so that SetHexEdit does not store leftover text into the row edited last time.
        HexEditRow = 0;
        SetActiveRow(row);
        SetHexEdit(row);
        HexEditLabel->SetFocus();
    } else if (!hex) {
        HexEditRow = 0;
    }
}

std::string TMIDIListForm::GetHexEditString() const { return HexToMIDIBytes(HexEditLabel->Text()); }

bool TMIDIListForm::HexEditValid() const {
    // Blank text counts as valid although it is no message, so a row can be looked at and left
    // without typing anything.
    return HexEditLabel->Text().find_first_not_of(' ') == std::string::npos || ValidMIDIMessage(GetHexEditString());
}

void TMIDIListForm::UpdateHexEditOK() {
    // OK needs a change as well as a valid text, so freshly loaded bytes leave it disabled.
    HexEditOKButton->SetEnabled(HexEditLabel->Modified() && HexEditValid());
}

void TMIDIListForm::SetHexEdit(int32_t ARow) {
    // Typed text belongs to the row being left and is stored first. If that is refused, the editor
    // stays on that row with its text.
    if (Entry(HexEditRow) && HexEditLabel->Modified() && !StoreHexEdit()) return;
    const tMIDIListEntry* e = Entry(ARow);
    if (!e) return;
    HexEditRow = ARow;
    // Below the row's act cell, or above the row where the grid ends.
    const TRect r = Grid->CellRect(2, ARow);
    const int32_t origin = Grid->Top() + Grid->BorderWidth();
    int32_t top = origin + r.Bottom;
    if (top + HexEditPanel->Height() > Grid->Top() + Grid->Height()) top = origin + r.Top - HexEditPanel->Height();
    HexEditPanel->SetBounds(Grid->Left() + Grid->BorderWidth() + r.Left, top, HexEditPanel->Width(),
                            HexEditPanel->Height());
    // The first character of a stored message is not one of its MIDI bytes, so it is left out here
    // and StoreHexEdit puts it back. A row without a message starts empty.
    HexEditLabel->SetText(e->MessageIndex >= 0 ? MIDIBytesToHex(e->Message.substr(1)) : std::string());
    HexEditLabel->SetModified(false);
    HexEditLabel->SetSelStart(0);
    UpdateHexEditOK();
}

bool TMIDIListForm::StoreHexEdit() {
    const tMIDIListEntry* e = Entry(HexEditRow);
    const std::string bytes = GetHexEditString();
    if (!e || !ValidMIDIMessage(bytes)) return false;
    // The numbers are copied because the command and GetValues may replace the entry that e points
    // to.
    const int32_t snapshot = e->SnapshotIndex, message = e->MessageIndex, row = HexEditRow;
    // Cleared before the command, so that nothing the command sets off finds the text still
    // unsaved and stores it twice.
    HexEditLabel->SetModified(false);
    if (message >= 0)
        CommandList().ExecuteText(SnapshotMIDICommandSection, smChange, SnapshotMIDIIndex(snapshot, message),
                                  e->Message.substr(0, 1) + bytes, true);
    else
        CommandList().ExecuteText(SnapshotMIDICommandSection, smInsert, SnapshotMIDIIndex(snapshot, 0), "A" + bytes, true);
    GetValues();
    HexEditRow = row;
    UpdateHexEditOK();
    return true;
}

// Returns false and stays open while the text is no valid message or cannot be stored. Blank text
// closes without storing, so emptying the field does not remove a message.
bool TMIDIListForm::CloseHexEdit() {
    if (!HexEditValid()) return false;
    const bool empty = HexEditLabel->Text().find_first_not_of(' ') == std::string::npos;
    if (HexEditLabel->Modified() && !empty && !StoreHexEdit()) return false;
    SetAction(0);
    return true;
}

void TMIDIListForm::HexEditKeyDown(TObject*, uint16_t& Key, TShiftState Shift) {
    // Tab is turned into an arrow key, so both share the row change below. Setting Key to 0 in the
    // cases keeps the edit field from acting on the key too.
    if (Key == VK_TAB) Key = (Shift & ssShift) ? VK_UP : VK_DOWN;
    switch (Key) {
    case VK_UP:
    case VK_DOWN: {
        const int32_t row = HexEditRow + (Key == VK_UP ? -1 : 1);
        Key = 0;
        // At either end of the list, next to a row outside the setlist, or with invalid text, the
        // editor stays where it is.
        if (!Entry(row) || !RowInSetlist(row) || !HexEditValid()) break;
        MoveCursor(std::max<int32_t>(Grid->Col(), mlcDevice), row);
        SetHexEdit(row);
        break;
    }
    case VK_INSERT:
        Key = 0;
        HexEditInsert = !HexEditInsert;
        HexEditInsertButton->SetValue(HexEditInsert ? 1 : 0);
        break;
    case VK_RETURN:
        Key = 0;
        CloseHexEdit();
        return;
    case VK_ESCAPE:
        Key = 0;
        // Without this mark the text counts as unchanged, so Escape leaves the stored message as
        // it was.
        HexEditLabel->SetModified(false);
        SetAction(0);
        return;
    default: break;
    }
    UpdateHexEditOK();
}

void TMIDIListForm::HexEditKeyPress(TObject*, char& Key) {
    if (static_cast<unsigned char>(Key) < ' ') return;   // backspace and the like edit as usual
    char c = static_cast<char>(std::toupper(static_cast<unsigned char>(Key)));
    // From here on the field gets no character of its own; what is not a hex digit or a space is
    // swallowed.
    Key = 0;
    if (c != ' ' && !std::isxdigit(static_cast<unsigned char>(c))) return;
    // Typed here, so that letters come out upper-cased and overwriting replaces the next one.
    std::string text = HexEditLabel->Text();
    const size_t at = std::min<size_t>(static_cast<size_t>(std::max(0, HexEditLabel->SelStart())), text.size());
    size_t cut = static_cast<size_t>(std::max(0, HexEditLabel->SelLength()));
    // Overwriting takes one character away for the one typed: B typed at the start of 90 3C gives
    // B0 3C, and in insert mode B90 3C. At the end of the text nothing is cut, and a selection is
    // replaced in both modes.
    if (cut == 0 && !HexEditInsert && at < text.size()) cut = 1;
    text.replace(at, std::min(cut, text.size() - at), 1, c);
    HexEditLabel->SetText(text);
    HexEditLabel->SetSelStart(static_cast<int32_t>(at + 1));
    // Set after SetText, so that the text counts as typed when OK is updated and when the row is
    // left.
    HexEditLabel->SetModified(true);
    UpdateHexEditOK();
}

void TMIDIListForm::HexEditButtonChange(TObject*) {
    // SetAction and the lines below also set this button; once button and Action agree there is
    // nothing to do, which ends the loop between them.
    if (Refilling || (HexEditButton->Value() != 0) == (Action == mlaHexEdit)) return;
    if (HexEditButton->Value() != 0) {
        SetAction(mlaHexEdit);
    } else if (!CloseHexEdit()) {
        // The text could not be stored, so the editor stays open and the button goes back in.
        HexEditButton->SetValue(1);
    }
}

void TMIDIListForm::HexEditOKButtonChange(TObject*) {
    if (HexEditOKButton->Value() == 0) return;
    HexEditOKButton->SetValue(0);
    CloseHexEdit();
}

void TMIDIListForm::HexEditCancelButtonChange(TObject*) {
    if (HexEditCancelButton->Value() == 0) return;
    HexEditCancelButton->SetValue(0);
    HexEditLabel->SetModified(false);
    SetAction(0);
}

void TMIDIListForm::HexEditInsertButtonChange(TObject*) { HexEditInsert = HexEditInsertButton->Value() != 0; }

// The command does the closing, so mirrored consoles and the other snapshot forms hear of it.
void TMIDIListForm::ListCloseButtonChange(TObject*) {
    BringToFront();
    CommandList().Execute(SnapshotMIDICommandSection, smMIDIListForm, 0, 0, true);
}

void TMIDIListForm::FormClose(TObject* Sender, TCloseAction& Action) {
    // An open cell edit is finished while Entries still holds its row, since EditorExit may apply
    // the typed text. Action in this method is the parameter, not the form's edit action.
    if (InEditAction()) SetAction(0);
    // The devices form goes with the list, through its own command so that the mirrored consoles
    // close theirs as well.
    if (MIDIDevicesForm()) CommandList().Execute(MIDIDevicesCommandSection, mdDevicesForm, 0, 0, true);
    TListForm::FormClose(Sender, Action);
    Action = caFree;
    SnapshotForms().Unregister(this);
    Entries.Clear();
    // Cleared here and not only in the destructor: the form is freed later, and an open command in
    // between would otherwise find it still there and do nothing.
    if (MIDIListFormForm() == this) MIDIListFormForm() = nullptr;
}

void MIDIListFormCommand(int32_t Index, int32_t Value, bool Notify) {
    // Unlike the devices form, a form already open is not raised: asking for the state it is in
    // does nothing and is not passed on. The pointer goes in by value; the constructor sets the
    // shared one.
    OpenOrCloseMIDIForm(MIDIListFormForm(), Index, Value, Notify, SnapshotMIDICommandSection, smMIDIListForm, "MIDI list form",
                        "MIDIListForm");
}

void RegisterMIDIListFormCommand() {
    EnsureCommandList();
    RegisterMIDIMessageCommands();
    // The message commands are registered first in the same section; the form command is then
    // added once, however often this runs.
    if (CommandList().Find(SnapshotMIDICommandSection, smMIDIListForm)) return;
    CommandList().CreateItem(SnapshotMIDICommandSection, smMIDIListForm, "Snapshot MIDI List", 204,
                             [](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool Notify) {
                                 MIDIListFormCommand(Index, Value, Notify);
                             },
                             0, 1);
}

} // namespace zx
