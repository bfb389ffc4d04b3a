// The snapshot MIDI program changes form.
#include "snapshots/forms/MIDIProgramForm.h"

#include <algorithm>
#include <string>

#include "foundation/CommandManager.h"
#include "foundation/Globals_Models.h"
#include "foundation/LinkCalls.h"
#include "foundation/LogFile.h"
#include "foundation/SessionListeners.h"
#include "platform/UnitState.h"
#include "session/forms/MainUnit.h"
#include "snapshots/forms/MIDIFormCommands.h"
#include "snapshots/MIDIDevices.h"
#include "snapshots/MIDIProgramChanges.h"
#include "snapshots/MIDIcontrol.h"
#include "snapshots/MIDImessages.h"
#include "snapshots/SnapshotData.h"
#include "snapshots/Setlists.h"
#include "snapshots/forms/MIDIDevicesForm.h"
#include "snapshots/forms/MIDIListForm.h"
#include "snapshots/forms/SnapshotTimeCells.h"
#include "ui/FormControls.h"
#include "ui/TouchTurnerCalls.h"
#include "ui/WarningForms.h"

namespace zx {

namespace {

// Shows the program changes of the snapshot list in a grid and turns touches, typed text, button
// steps and encoder turns into commands. Grid row r stands for snapshot index r - 1, and
// ColumnSlot maps a column to a device slot. Typing, stepping, the readout and the right button
// all end in the member WriteMIDItoSnapshots, which passes on a program change message, refills
// the grid and puts the cursor back. ActiveRow and Grid->Col() together are the cursor the side
// controls act on. Refilling is set while GetValues runs, so that button handlers do not send the
// shown state back as commands.
constexpr uint16_t MIDIProgramFormSnapshotCommandSection = 1800;
constexpr uint16_t MIDIProgramFormscRecallMIDIScope = 100, scRippleDownOptions = 130, scChangeSurfaceSnapshot = 187;
constexpr int32_t RippleProgramChanges = 1;   // bit of the list's ripple-down options
constexpr uint8_t MIDIProgramFormSnapshotEditingArea = 5;
constexpr int32_t MIDIProgramFormRowHeight = 26, MIDIProgramFormGridLeft = 4, MIDIProgramFormGridTop = 34, MIDIProgramFormGridRows = 20, ProgramColWidth = 34;
// Widths of the number, name and "act" columns, 234 in all. The array is sized by mpcFirstProgram,
// so moving the first program column means revisiting this list and the headers set in the
// constructor.
constexpr int32_t FixedColWidths[mpcFirstProgram] = {50, 150, 34};
// The readout is used as a relative control: it rests at 128 inside its range of 0 to 255, and a
// value to either side of that means one step.
constexpr int32_t MIDIProgramFormReadoutRest = 128;
constexpr TColor MIDIProgramFormNextSnapshotText = 0x208000, GroupedText = 192, MIDIProgramFormOutsideSetlist = 0x808080;

// Returns a reference, so callers can assign the pointer as well as read it. A static inside the
// function is set up on first use and does not depend on the order in which namespace-level
// objects are initialised.
TMIDIProgramForm*& MIDIProgramFormForm() {
    static TMIDIProgramForm* f = nullptr;
    return f;
}

// The constant exists for its initialiser, which registers the reset at start-up. The reset only
// forgets the pointer; it does not delete a form.
[[maybe_unused]] const bool MIDIProgramFormResetRegistered = RegisterUnitReset("MIDIProgramForm", [] { MIDIProgramFormForm() = nullptr; });

// The column header of a device slot: port letter and channel counted from 1.
std::string SlotHeader(int32_t Slot) {
    // Each port takes 16 slots. Slot 1 gives A1, slot 16 gives A16, and slot 17 gives (17 - 1) /
    // 16 = 1 and 16 % 16 + 1 = 1, so B1. Slot 0 has no header; callers check for it first.
    return std::string(1, static_cast<char>('A' + (Slot - 1) / 16)) + std::to_string((Slot - 1) % 16 + 1);
}

// RippleProgramChanges is a bit position, not a mask: the options value 2 reads as on, the value 1
// as off.
bool RippleOn() { return (SnapshotList().RippleDownOptions >> RippleProgramChanges) & 1; }

} // namespace

TMIDIProgramForm* MIDIProgramForm() { return MIDIProgramFormForm(); }

TMIDIProgramForm::TMIDIProgramForm(TComponent* AOwner) : TListForm(AOwner) {
    SetName("MIDIProgramForm");
    List = tShownList(&SnapshotList());
    // The number of program columns is settled here from the port count. ColumnSlot later checks
    // against Grid->ColCount(), so the grid itself is the record of how many slots are shown.
    const int32_t slots = ProgramChangeSlotCount(LinkCalls().LocalIOMIDIPortCount());
    const int32_t cols = mpcFirstProgram + slots;
    Grid->SetColCount(cols);
    Grid->SetDefaultRowHeight(MIDIProgramFormRowHeight);
    Grid->SetCells(0, 0, "num");
    Grid->SetCells(1, 0, ToLowerText(Globals().SnapshotWord) + " name");
    Grid->SetCells(2, 0, "act");
    int32_t total = 0;
    for (int32_t c = 0; c < cols; ++c) {
        const int32_t w = c < mpcFirstProgram ? FixedColWidths[c] : ProgramColWidth;
        Grid->SetColWidths(c, w);
        DefaultColWidths.push_back(w);
        total += w;
        if (c >= mpcFirstProgram) {
            Grid->SetCells(c, 0, SlotHeader(c - mpcFirstProgram + 1));
            // Marks the program columns as the ones that can be typed in; the three fixed columns
            // stay out of the set.
            EditColumns.set(static_cast<size_t>(c));
        }
    }
    // One header row and 20 snapshot rows of 26, plus 4: 21 * 26 + 4 = 550.
    const int32_t gridHeight = (MIDIProgramFormGridRows + 1) * MIDIProgramFormRowHeight + 4;
    SetBounds(96, 0, MIDIProgramFormGridLeft + total + 4 + Scroller->Width() + 130, MIDIProgramFormGridTop + gridHeight + 20);
    Grid->SetBounds(MIDIProgramFormGridLeft, MIDIProgramFormGridTop, total + 4, gridHeight);
    Scroller->SetBounds(Grid->Left() + Grid->Width(), MIDIProgramFormGridTop, Scroller->Width(), gridHeight);
    SelectPanel->SetVisible(false);
    EditActions.set(mpaEdit);
    DefaultEditColumn = mpcFirstProgram;

    const int32_t x = Scroller->Left() + Scroller->Width() + 10;
    int32_t y = MIDIProgramFormGridTop;
    // Returns the current y and then moves on by 38, so the controls stack at 34, 72, 110 and so
    // on. The order of the calls below is the order on screen.
    auto next = [&y] { return (y += 38) - 38; };
    PCIncButton = MakeButton(this, "PCIncButton", "Value", x, next(), 100, 32, false);
    PCDecButton = MakeButton(this, "PCDecButton", "Value", x, next(), 100, 32, false);
    ValueIndicator = Make<tPXBevel32>(this);
    ValueIndicator->SetName("ValueIndicator");
    ValueIndicator->SetParent(this);
    ValueIndicator->SetBounds(x, next(), 100, 32);
    ValueLabel = Make<tPXLabel32>(this);
    ValueLabel->SetName("ValueLabel");
    ValueLabel->SetParent(this);
    ValueLabel->SetBounds(x + 10, ValueIndicator->Top() + 4, 80, 24);
    ValueLabel->SetNumeric(true);
    // The caption holds the program text of the cursor cell, so the number the encoder turns must
    // not overwrite it.
    ValueLabel->ValueAltersText = false;
    ValueLabel->SetCurveMin(0);
    ValueLabel->SetCurveMax(255);
    // Set before OnValueChange is attached further down, so the starting value does not run the
    // step handler.
    ValueLabel->SetValue(MIDIProgramFormReadoutRest);
    FullListButton = MakeButton(this, "FullListButton", "Full List", x, next(), 100, 32, true);
    DevicesButton = MakeButton(this, "DevicesButton", "Devices", x, next(), 100, 32, true);
    PCRippleButton = MakeButton(this, "PCRippleButton", "Ripple Down", x, next(), 100, 32, true);
    DisableButton = MakeButton(this, "DisableButton", "Disable", x, next(), 100, 32, true);
    for (tPXButton32* b : {PCIncButton, PCDecButton}) {
        // The release handler below captures b by value, because the loop variable is gone by the
        // time a button is released.
        b->OnChange = [this](TObject* S) { StepButtonChange(S); };
        // Held, they repeat; released, they are off again.
        b->OnRelease = [b](TObject*) { b->SetValue(0); };
    }
    RepeatTimer = Make<TTimer>(this);
    RepeatTimer->SetName("RepeatTimer");
    RepeatTimer->SetEnabled(false);
    RepeatTimer->SetInterval(50);
    RepeatTimer->OnTimer = [this](TObject* S) { RepeatTimerTimer(S); };
    FullListButton->OnChange = [this](TObject* S) { FullListButtonChange(S); };
    DevicesButton->OnChange = [this](TObject* S) { DevicesButtonChange(S); };
    PCRippleButton->OnChange = [this](TObject* S) { PCRippleButtonChange(S); };
    DisableButton->OnChange = [this](TObject* S) { DisableButtonChange(S); };
    ValueLabel->OnValueChange = [this](TObject* S) { ValueLabelValueChange(S); };
    ValueLabel->OnTouch = [this](TObject* S) { ValueIndicatorTouch(S); };
    ValueLabel->OnChange = [this](TObject* S) { ValueLabelChange(S); };
    ValueIndicator->OnTouch = [this](TObject* S) { ValueIndicatorTouch(S); };
    // The pointer moved over the readout hands it the encoder too.
    ValueIndicator->OnMouseMove = [this](TObject*, TShiftState, int32_t, int32_t) {
        // Pointer moves arrive in a stream; the test keeps the encoder from being assigned again
        // when the readout already has it.
        if (TouchTurnerCalls().TouchTurnerControl() != ValueLabel) AssignTouchTurn();
    };
    ValueLabel->OnMouseMove = ValueIndicator->OnMouseMove;
    // The usual grid handling runs first for every button; the right button then adds its clear or
    // copy.
    Grid->OnMouseDown = [this](TObject* S, TMouseButton B, TShiftState Sh, int32_t X, int32_t Y) {
        GridMouseDown(S, B, Sh, X, Y);
        if (B == mbRight) GridRightButton(X, Y);
    };
    if (CloseButton) CloseButton->OnChange = [this](TObject* S) { ListCloseButtonChange(S); };
    MIDIProgramFormForm() = this;
    // Only the two refresh kinds refill the grid from here; other kinds of display change are
    // ignored by this subscription.
    DisplaySubscription = SubscribeSession(SnapshotDisplayChanges, [this](const tSnapshotDisplayChange& C) {
        if (C.Kind == tSnapshotDisplayChange::Refresh || C.Kind == tSnapshotDisplayChange::RefreshAll) GetValues();
    });
    // Programs counted from 1 and device names change what the cells show.
    DeviceSubscription = SubscribeSession(MIDIDeviceChanges, [this](int32_t) { GetValues(); });
    OptionSubscription = SubscribeSession(MIDIOptionsChanged, [this] { GetValues(); });
}

// Repeats the clean-up of FormClose for a form destroyed without being closed. The comparison with
// this keeps an old form from clearing the pointer of a newer one.
TMIDIProgramForm::~TMIDIProgramForm() {
    SnapshotForms().Unregister(this);
    if (MIDIProgramFormForm() == this) MIDIProgramFormForm() = nullptr;
}

void TMIDIProgramForm::FormCreate(TObject* Sender) {
    TListForm::FormCreate(Sender);
    ReadStyleSheet("SnapshotMIDIProgramForm");
    SetTitle(Globals().SnapshotWord + " MIDI Program Changes");
    SnapshotForms().Register(this);
    // The rows must exist before the cursor is placed, so the refill comes before MoveCursor. If
    // the next snapshot's row is not choosable, MoveCursor leaves the cursor alone.
    GetValues();
    // The cursor starts on the next snapshot.
    MoveCursor(mpcFirstProgram, SnapshotList().SurfaceSnapshotIndex + 1);
}

// Row 0 is the header, so row 1 is index 0. The result can be null, for instance past the end of
// the list, and callers test it before use.
tConsoleSnapshot* TMIDIProgramForm::RowSnapshot(int32_t ARow) const { return SnapshotList().Snapshot(ARow - 1); }

bool TMIDIProgramForm::RowChoosable(int32_t ARow) const {
    const tConsoleSnapshot* s = RowSnapshot(ARow);
    if (!s) return false;
    const tSnapshotSetList& sets = SnapshotSetList();
    return !sets.CurrentSetlist() || sets.GetSnapshotEntryIndexFromSetlist(s) >= 0;
}

bool TMIDIProgramForm::Allowed() const { return CheckLiveSecurity(nullptr, MIDIProgramFormSnapshotEditingArea, nScreen); }

// Column 3 is slot 1, column 4 slot 2. The 0 for fixed or out-of-range columns doubles as the "no
// slot" test in the editing methods.
int32_t TMIDIProgramForm::ColumnSlot(int32_t ACol) const {
    return ACol >= mpcFirstProgram && ACol < Grid->ColCount() ? ACol - mpcFirstProgram + 1 : 0;
}

// Does nothing for a row outside the current setlist or for a fixed column. CursorMoved comes last
// because it reads the active row and the grid column set just before it.
void TMIDIProgramForm::MoveCursor(int32_t ACol, int32_t ARow) {
    if (!RowChoosable(ARow) || !ColumnSlot(ACol)) return;
    SetActiveRow(ARow);
    Grid->SetRow(ARow);
    Grid->SetCol(ACol);
    CursorMoved();
}

// Brings the side controls in line with the cursor cell: the readout caption, the Disable button
// and, when the readout holds the encoder, its display. Call it after any change of cursor or cell
// content.
void TMIDIProgramForm::CursorMoved() {
    const int32_t row = ActiveRow, col = Grid->Col();
    const tConsoleSnapshot* s = RowSnapshot(row);
    ValueLabel->SetCaption(s ? ProgramChangeText(*s, ColumnSlot(col)) : std::string());
    DisableButton->SetValue(IsMIDIdisabled(col, row) ? 1 : 0);
    if (TouchTurnerCalls().TouchTurnerControl() == ValueLabel) DisplayTouchTurn(col, row);
}

void TMIDIProgramForm::GetValues() {
    // Calls made below can lead back here, through a control handler or a notification; the flag
    // ends such a nested refill at once.
    if (Refilling) return;
    Refilling = true;
    // A load puts a new list in place.
    List = tShownList(&SnapshotList());
    // An open cell edit belongs to rows about to be refilled.
    if (InEditAction()) {
        // Order matters: EditorExit writes text only when the editor is marked as modified, so the
        // mark is cleared before the action ends. Otherwise half-typed text could be written to a
        // row that now holds another snapshot.
        if (TEdit* editor = Grid->InplaceEditor()) editor->SetModified(false);
        SetAction(0);
    }
    // The header plus at least one row, so an empty list still shows a blank row.
    Grid->SetRowCount(std::max<int32_t>(2, SnapshotList().Count() + 1));
    // The active row may have gone from the list or left the current setlist. 0 means no active
    // row, and the cursor update below is then skipped.
    if (ActiveRow > SnapshotList().Count() || !RowChoosable(ActiveRow)) ActiveRow = 0;
    TListForm::GetValues();
    DevicesButton->SetValue(MIDIDevicesForm() ? 1 : 0);
    FullListButton->SetValue(MIDIListForm() ? 1 : 0);
    PCRippleButton->SetValue(RippleOn() ? 1 : 0);
    // The cursor belongs in a program column, since ColumnSlot would give 0 for the fixed ones and
    // the side controls would have no cell to act on.
    if (Grid->Col() < mpcFirstProgram) Grid->SetCol(mpcFirstProgram);
    if (ActiveRow > 0) {
        Grid->SetRow(ActiveRow);
        CursorMoved();
    }
    Refilling = false;
}

void TMIDIProgramForm::FillRow(int32_t ARow) {
    const tConsoleSnapshot* s = RowSnapshot(ARow);
    if (!s) return;
    // gcc 12 at -O3 loses the length of the short texts std::string's inlined copy joins and warns of a copy
    // beyond any object; the texts are a few characters.
#include "platform/GccFalseCopyWarningsBegin.h"
    Grid->SetCells(0, ARow, (s->GroupNumber ? "+" : "") + SnapshotNumberToStr(s->Number));
#include "platform/GccFalseWarningsEnd.h"
    Grid->SetCells(1, ARow, s->Name.str());
    // "act" shows whether the snapshot's msSendMIDI scope bit is set; SelectRow toggles it on a
    // touch in this column.
    Grid->SetCells(2, ARow, (s->MiscScope & msSendMIDI) ? "Y" : "");
    for (int32_t c = mpcFirstProgram; c < Grid->ColCount(); ++c) Grid->SetCells(c, ARow, ProgramChangeText(*s, ColumnSlot(c)));
}

void TMIDIProgramForm::SetCellFont(TFont& AFont, int32_t ACol, int32_t ARow) {
    TListForm::SetCellFont(AFont, ACol, ARow);
    const tConsoleSnapshot* s = RowSnapshot(ARow);
    if (ARow < 1 || !s) return;
    const tSnapshotList& l = SnapshotList();
    // The first match wins: grey outside the setlist in every column, then the next-snapshot
    // colour, then the group colour. The last two are limited to the number and name columns, and
    // grouping counts only when bit 0 of GroupOptions is set.
    if (!RowChoosable(ARow)) AFont.SetColor(MIDIProgramFormOutsideSetlist);
    else if (ACol <= 1 && ARow - 1 == l.SurfaceSnapshotIndex) AFont.SetColor(MIDIProgramFormNextSnapshotText);
    else if (ACol <= 1 && s->GroupNumber && (l.GroupOptions & 1)) AFont.SetColor(GroupedText);
    else AFont.SetColor(clWhite);
}

// The command's position counts within the current setlist if there is one, else within the whole
// list. Row 5 is position 4 without a setlist, but 1 if its snapshot is the second entry of the
// current one. Callers check RowChoosable first, so the lookup does not give a negative position.
void TMIDIProgramForm::MakeNextSnapshot(int32_t ARow) {
    const tConsoleSnapshot* s = RowSnapshot(ARow);
    const tSnapshotSetList& sets = SnapshotSetList();
    const int32_t position = sets.CurrentSetlist() ? sets.GetSnapshotEntryIndexFromSetlist(s) : ARow - 1;
    CommandList().Execute(MIDIProgramFormSnapshotCommandSection, scChangeSurfaceSnapshot, position, 0, true);
}

void TMIDIProgramForm::SelectRow(int32_t ACol, int32_t ARow) {
    if (!RowChoosable(ARow)) return;
    const tConsoleSnapshot* s = RowSnapshot(ARow);
    // A touch in any column of a choosable row makes it the next snapshot, before the column
    // decides what else happens.
    MakeNextSnapshot(ARow);
    if (ACol == 2) {
        // The scope bit is toggled only for a snapshot that has a MIDI list and when editing is
        // allowed. The refill afterwards runs either way, so the cell shows the real state.
        if (s->MIDIlist && Allowed())
            CommandList().Execute(MIDIProgramFormSnapshotCommandSection, MIDIProgramFormscRecallMIDIScope, ARow - 1, (s->MiscScope & msSendMIDI) ? 0 : 1,
                                  true);
        GetValues();
        return;
    }
    if (!ColumnSlot(ACol)) return;
    // A touch moves the cursor; a touch on the cursor cell, or any touch while a cell is being
    // typed in, opens that cell for typing with the keypad.
    const bool onCursor = ActiveRow == ARow && Grid->Col() == ACol && Grid->Row() == ARow;
    // With no edit open, the first touch on a cell ends here and a second touch on the same cell
    // goes on to open it.
    if (!InEditAction() && !onCursor) return MoveCursor(ACol, ARow);
    SetActiveRow(ARow);
    if (!InEditAction()) SetAction(mpaEdit);
    ActivateEditor(ACol, ARow);
    CursorMoved();
}

// Writes typed text to the cell being left. The text and the modified mark are read before the
// base method runs, because it may close or reset the editor.
void TMIDIProgramForm::EditorExit(int32_t ACol, int32_t ARow) {
    TEdit* editor = Grid->InplaceEditor();
    const bool typed = editor && editor->Modified();
    const std::string text = editor ? editor->Text() : std::string();
    TListForm::EditorExit(ACol, ARow);
    // Cleared so that leaving the same cell a second time does not write the text again.
    if (editor) editor->SetModified(false);
    const int32_t slot = ColumnSlot(ACol);
    if (!typed || !slot || !RowSnapshot(ARow)) return;
    if (!Allowed()) {
        // Puts the stored program back in place of the refused text.
        FillRow(ARow);
        return;
    }
    WriteMIDItoSnapshots(ARow - 1, 0, ProgramChangeMessage(slot, TypedProgram(text, slot)));
}

void TMIDIProgramForm::GridKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift) {
    // Both values are taken before the base call: Key is passed by reference and may be changed
    // there, and the grid row may move, while the refill is meant for the row the key was pressed
    // in.
    const bool refill = Key == VK_RETURN || Key == VK_ESCAPE;
    const int32_t row = Grid->Row();
    // Escape drops the typed text.
    if (Key == VK_ESCAPE && InEditAction())
        if (TEdit* editor = Grid->InplaceEditor()) editor->SetModified(false);
    TListForm::GridKeyDown(Sender, Key, Shift);
    if (refill) FillRow(row);
}

// The row and column are saved first, because GetValues can reset the active row and CursorMoved
// follows whatever is current then. The step is 0 when Msg carries the program to set, and +1 or
// -1 when stepping.
void TMIDIProgramForm::WriteMIDItoSnapshots(int32_t Start, int32_t Step, const std::string& Msg) {
    const int32_t row = ActiveRow, col = Grid->Col();
    // The zx:: prefix is needed: inside the class the plain name finds this member, which hides
    // the function of the same name. Ripple is taken from the button, which GetValues keeps in
    // line with the list's options.
    zx::WriteMIDItoSnapshots(Start, Step, Msg, PCRippleButton->Value() != 0);
    GetValues();
    if (RowChoosable(row)) MoveCursor(col, row);
}

void TMIDIProgramForm::IncDecValue(int32_t Step) {
    const int32_t row = ActiveRow, slot = ColumnSlot(Grid->Col());
    if (!RowSnapshot(row) || !slot) return;
    // An upward step sends program 0 in the message and a downward step 127, the two ends of the
    // MIDI program range. The direction itself travels in Step.
    WriteMIDItoSnapshots(row - 1, Step, ProgramChangeMessage(slot, Step > 0 ? 0 : 127));
}

void TMIDIProgramForm::StepButtonChange(TObject* Sender) {
    auto* b = static_cast<tPXButton32*>(Sender);
    // Releasing a button sets it to 0 and may bring the handler here again; only a press counts.
    if (b->Value() == 0) return;
    if (!Allowed()) {
        b->SetValue(0);
        return;
    }
    if (InEditAction()) SetAction(0);
    IncDecValue(b == PCIncButton ? 1 : -1);
    // The press itself steps once, then the timer takes over. At 50 ms a tick, the count falls
    // from 30 to 24 in six ticks, which gives the first repeat after 300 ms.
    RepeatCount = 30;
    RepeatTimer->SetEnabled(true);
}

void TMIDIProgramForm::RepeatTimerTimer(TObject*) {
    // Held at 0, which is in the table below, so from then on every tick steps.
    RepeatCount = std::max(0, RepeatCount - 1);
    // Slow at first: steps after 300, 600, 800, 1000, 1200, 1300, 1400 and 1500 ms, then every tick.
    static constexpr int32_t StepCounts[] = {24, 18, 14, 10, 6, 4, 2, 0};
    const bool step = std::find(std::begin(StepCounts), std::end(StepCounts), RepeatCount) != std::end(StepCounts);
    // If both buttons are held, the upward one wins.
    if (PCIncButton->Value() != 0) {
        if (step) IncDecValue(1);
    } else if (PCDecButton->Value() != 0) {
        if (step) IncDecValue(-1);
    } else {
        // Releasing a button does not stop the timer; it stops itself on the first tick that finds
        // neither button held.
        RepeatTimer->SetEnabled(false);
    }
}

// Turns a move away from 128 into one step, however far it went: 127 and 90 both step down once,
// 129 steps up once.
void TMIDIProgramForm::ProcessValueChange() {
    const int32_t v = ValueLabel->Value();
    if (v == MIDIProgramFormReadoutRest) return;
    // Back to rest before anything else, so the next turn is measured from 128 again. If this
    // calls the handler anew, the test above ends it.
    ValueLabel->SetValue(MIDIProgramFormReadoutRest);
    if (!Allowed()) {
        FillRow(ActiveRow);
    } else if (v < MIDIProgramFormReadoutRest) {
        IncDecValue(-1);
    } else {
        IncDecValue(1);
    }
    CursorMoved();
}

void TMIDIProgramForm::ValueLabelValueChange(TObject*) { ProcessValueChange(); }

// Takes the caption as typed text for the cursor cell. When editing is refused, CursorMoved puts
// the stored program back into the caption.
void TMIDIProgramForm::ValueLabelChange(TObject*) {
    const int32_t row = ActiveRow, slot = ColumnSlot(Grid->Col());
    if (!RowSnapshot(row) || !slot) return;
    if (!Allowed()) {
        FillRow(row);
        CursorMoved();
        return;
    }
    WriteMIDItoSnapshots(row - 1, 0, ProgramChangeMessage(slot, TypedProgram(ValueLabel->Caption(), slot)));
}

// The first touch gives the readout the encoder; a touch while it has the encoder opens it for
// typing.
void TMIDIProgramForm::ValueIndicatorTouch(TObject*) {
    if (TouchTurnerCalls().TouchTurnerControl() == ValueLabel) ValueLabel->SetEditable(true);
    else AssignTouchTurn();
}

void TMIDIProgramForm::AssignTouchTurn() {
    TouchTurnerCalls().TouchTurnerAssign(ValueLabel, ValueIndicator);
    DisplayTouchTurn(Grid->Col(), ActiveRow);
}

void TMIDIProgramForm::DisplayTouchTurn(int32_t ACol, int32_t ARow) {
    const tConsoleSnapshot* s = RowSnapshot(ARow);
    const int32_t slot = ColumnSlot(ACol);
    std::string parameter = slot ? SlotHeader(slot) : std::string();
    // The device name is added only when it says more than the header: slot 17 named Strings shows
    // as "B1: Strings", named B1 just as "B1".
    if (const tMIDIDeviceRec* d = MIDIDevice(slot); d && d->Name.str() != parameter) parameter += ": " + d->Name.str();
    TouchTurnerCalls().TouchTurnerSetLCD("MIDI PC", s ? SnapshotNumberToStr(s->Number) : std::string(), parameter, "");
}

void TMIDIProgramForm::ClearOrCopyMIDI(int32_t ACol, int32_t ARow) {
    const int32_t slot = ColumnSlot(ACol);
    const tConsoleSnapshot* s = RowSnapshot(ARow);
    if (!slot || !s) return;
    uint8_t program;
    // A cell with a program is emptied, so a right click there followed by another copies the
    // program from above.
    if (ShownProgramChange(*s, slot) >= 0) {
        program = NoProgram;
    } else {
        // The row directly above in the list counts, whether or not it is in the current setlist.
        // For the first row or an empty cell above there is nothing to copy and the method leaves
        // the cell as it is.
        const tConsoleSnapshot* above = RowSnapshot(ARow - 1);
        const std::string text = above ? ProgramChangeText(*above, slot) : std::string();
        if (text.empty()) return;
        // The shown text goes through the same conversion as typed text, so both routes read a
        // program number alike.
        program = TypedProgram(text, slot);
    }
    WriteMIDItoSnapshots(ARow - 1, 0, ProgramChangeMessage(slot, program));
}

void TMIDIProgramForm::GridRightButton(int32_t X, int32_t Y) {
    int32_t col, row;
    // Clicks outside the cells or on the header row are ignored.
    if (!Grid->MouseToCell(X, Y, col, row) || row < Grid->FixedRows()) return;
    if (RowChoosable(row)) ClearOrCopyMIDI(col, row);
}

bool TMIDIProgramForm::IsMIDIdisabled(int32_t ACol, int32_t ARow) const {
    const tConsoleSnapshot* s = RowSnapshot(ARow);
    return s && ProgramChangeDisabled(*s, ColumnSlot(ACol));
}

bool TMIDIProgramForm::SetMIDIdisabled(int32_t ACol, int32_t ARow, bool Flag) {
    const tConsoleSnapshot* s = RowSnapshot(ARow);
    // k is the position of the slot's program change within the snapshot; together with the
    // snapshot index it forms the command index.
    const int32_t k = s ? ShownProgramChange(*s, ColumnSlot(ACol)) : -1;
    if (k < 0) return false;
    CommandList().Execute(SnapshotMIDICommandSection, smDisable, SnapshotMIDIIndex(ARow - 1, k), Flag ? 1 : 0, true);
    return true;
}

void TMIDIProgramForm::DisableButtonChange(TObject*) {
    if (Refilling) return;
    const bool flag = DisableButton->Value() != 0;
    // CursorMoved also sets this button, at times when Refilling is false. The button then already
    // matches the cell, and this test keeps it from sending a command.
    if (IsMIDIdisabled(Grid->Col(), ActiveRow) == flag) return;
    if (!SetMIDIdisabled(Grid->Col(), ActiveRow, flag)) DisableButton->SetValue(0);
}

void TMIDIProgramForm::FullListButtonChange(TObject*) {
    if (Refilling) return;
    CommandList().Execute(SnapshotMIDICommandSection, smMIDIListForm, 0, FullListButton->Value(), true);
}

void TMIDIProgramForm::DevicesButtonChange(TObject*) {
    if (Refilling) return;
    CommandList().Execute(MIDIDevicesCommandSection, mdDevicesForm, 0, DevicesButton->Value(), true);
}

void TMIDIProgramForm::PCRippleButtonChange(TObject*) {
    if (Refilling) return;
    CommandList().Execute(MIDIProgramFormSnapshotCommandSection, scRippleDownOptions, RippleProgramChanges, PCRippleButton->Value(), true);
}

void TMIDIProgramForm::ListCloseButtonChange(TObject*) {
    // Closing goes through the same command as opening, with value 0, rather than calling Close
    // directly.
    BringToFront();
    CommandList().Execute(MIDIProgramCommandSection, mpForm, 0, 0, true);
}

// Open edits are ended while the form is still whole, and the devices form is closed along with
// this one. caFree has the form destroyed, so the pointer is cleared now and MIDIProgramForm() no
// longer hands out a form on its way out.
void TMIDIProgramForm::FormClose(TObject* Sender, TCloseAction& Action) {
    if (InEditAction()) SetAction(0);
    if (ValueLabel->Editor) ValueLabel->Release();
    if (MIDIDevicesForm()) CommandList().Execute(MIDIDevicesCommandSection, mdDevicesForm, 0, 0, true);
    TListForm::FormClose(Sender, Action);
    Action = caFree;
    SnapshotForms().Unregister(this);
    if (MIDIProgramFormForm() == this) MIDIProgramFormForm() = nullptr;
}

void MIDIProgramFormCommand(int32_t Index, int32_t Value, bool Notify) {
    OpenOrCloseMIDIForm(MIDIProgramFormForm(), Index, Value, Notify, MIDIProgramCommandSection, mpForm, "MIDI program changes form",
                        "MIDIProgramForm");
}

void RegisterMIDIProgramFormCommand() {
    EnsureCommandList();
    RegisterMIDIMessageCommands();
    // A second call finds the item and leaves it as it is, so registering more than once creates
    // no duplicate.
    if (CommandList().Find(MIDIProgramCommandSection, mpForm)) return;
    CommandList().CreateItem(MIDIProgramCommandSection, mpForm, "Snapshot MIDI Program Changes", 204,
                             [](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool Notify) {
                                 MIDIProgramFormCommand(Index, Value, Notify);
                             },
                             0, 1);
}

} // namespace zx
