// The channel names keyboard.
#include "io/forms/ChannelNamesForm.h"

#include <algorithm>

#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "ui/TouchServices.h"
#include "platform/UnitState.h"

namespace zx {

namespace {

// Builds an on-screen keyboard that names one channel from a grid of words, digit and letter keys
// and a clear key. A touched word or key goes through FNamer, and the title it builds is sent to
// the channel by SetName. In edit mode a touched cell opens a text editor over itself instead, and
// its text is stored in the shared custom list through a command. The custom choice, the custom
// list and the capitalisation are shared by the open keyboards, while the picked cell and the
// title being built belong to each form. SetChannel has to come first, as names go nowhere without
// a channel.
constexpr int32_t CellWidth = 86, CellHeight = 30, GridLeft = 8, GridTop = 36;

tChannelNamesForms& FormsState() {
    static tChannelNamesForms s;
    return s;
}

void ResetChannelNamesForms() { FormsState() = tChannelNamesForms{}; }

// The initialiser registers the reset at program start; the bool exists only to make that call
// happen.
[[maybe_unused]] const bool ChannelNamesFormResetRegistered = RegisterUnitReset("ChannelNamesForm", &ResetChannelNamesForms);

// Returns a reference into the console record, so assigning to it changes the mode for the whole
// console and not just for this form.
uint8_t& CapitalsMode() { return ConsoleMapGlobals().ConsoleRec.Capitals; }

tPXButton32* MakeButton(TChannelNamesForm* Form, const std::string& Caption, int32_t Left, int32_t Top, int32_t Width,
                        bool Latching) {
    auto* b = Make<tPXButton32>(Form);
    b->SetParent(Form);
    b->SetBounds(Left, Top, Width, CellHeight);
    b->SetLatching(Latching);
    b->SetCaption(Caption);
    b->SetAlignment(taCenter);
    b->Font().SetName("Arial");
    b->Font().SetSize(10);
    return b;
}

} // namespace

tChannelNamesForms& ChannelNamesForms() { return FormsState(); }

TChannelNamesForm::TChannelNamesForm(TComponent* AOwner) : TTouchForm(AOwner) {
    // The qualifier is needed: this class has its own SetName, which names the channel and hides
    // the component's method of the same name.
    TTouchForm::SetName("ChannelNamesForm");
    SetFormStyle(fsStayOnTop);
    SetTitle("Channel Names");
    const int32_t gridBottom = GridTop + ChannelNamesRows * CellHeight;
    // With 10 columns and 12 rows this gives 8 * 2 + 10 * 86 = 876 wide, and 396 + 60 + 24 = 480
    // high, room for the two button rows under the grid.
    SetBounds(Left(), Top(), GridLeft * 2 + ChannelNamesColumns * CellWidth, gridBottom + 2 * CellHeight + 24);

    for (int32_t line = 0; line < ChannelNamesCount; ++line) {
        const int32_t col = line / ChannelNamesRows, row = line % ChannelNamesRows;
        tPXButton32* cell = MakeButton(this, "", GridLeft + col * CellWidth, GridTop + row * CellHeight, CellWidth, false);
        cell->OnChange = [this, col, row](TObject*) { CellClick(col, row); };
        Cells[static_cast<size_t>(line)] = cell;
    }
    const int32_t y1 = gridBottom + 8, y2 = y1 + CellHeight + 4;
    CustomButton = MakeButton(this, "custom", GridLeft, y1, CellWidth, true);
    CustomButton->OnChange = [this](TObject* S) { CustomButtonChange(S); };
    EditButton = MakeButton(this, "edit", GridLeft + CellWidth, y1, CellWidth, true);
    EditButton->OnChange = [this](TObject* S) { EditButtonChange(S); };
    CapsButton = MakeButton(this, "CAPS", GridLeft + 2 * CellWidth, y1, CellWidth, true);
    CapsButton->OnChange = [this](TObject* S) { CapsButtonChange(S); };
    InitialCapButton = MakeButton(this, "Initial Cap", GridLeft + 3 * CellWidth, y1, CellWidth, true);
    InitialCapButton->OnChange = [this](TObject* S) { InitialCapButtonChange(S); };
    ClearButton = MakeButton(this, "CLEAR", GridLeft + 9 * CellWidth, y1, CellWidth, false);
    ClearButton->OnChange = [this](TObject* S) { ClearButtonChange(S); };
    // The captions are also the data: KeyButtonChange appends the pressed button's caption to the
    // title.
    const char* keys[12] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "L", "R"};
    // Whole-number division: 860 / 12 gives 71, so the key row ends 8 pixels short of the grid's
    // right edge.
    const int32_t keyWidth = ChannelNamesColumns * CellWidth / 12;
    for (size_t k = 0; k < KeyButtons.size(); ++k) {
        tPXButton32* b = MakeButton(this, keys[k], GridLeft + static_cast<int32_t>(k) * keyWidth, y2, keyWidth, false);
        b->OnChange = [this](TObject* S) { KeyButtonChange(S); };
        KeyButtons[k] = b;
    }

    // A new keyboard takes over the choices already in force, so its buttons agree with the words
    // FillGrid shows.
    CustomButton->SetValue(ChannelNamesForms().Custom ? 1 : 0);
    CapsButton->SetValue(CapitalsMode() == cmAllCapitals ? 1 : 0);
    InitialCapButton->SetValue(CapitalsMode() == cmInitialCapital ? 1 : 0);
    EditButton->SetEnabled(ChannelNamesForms().Custom);
    // Another keyboard's edit of the custom list shows here too.
    FCustomChanged = ChannelNamesList().Changed.Subscribe([this](int32_t) {
        if (ChannelNamesForms().Custom) FillGrid();
    });
    ChannelNamesForms().Forms.push_back(this);
    FillGrid();
}

// Typed text is not stored here, only FormClose does that. The keypad is hidden while the editor
// it serves still exists, and the erase does nothing if FormClose has already removed the form.
TChannelNamesForm::~TChannelNamesForm() {
    if (CellEditor && EditLine >= 0) TouchCalls().HideTextKeypad(CellEditor);
    auto& forms = ChannelNamesForms().Forms;
    forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
}

// The namer starts from the channel's present title, so that title is what later keys and words
// work on. A null channel is accepted and leaves an empty title.
void TChannelNamesForm::SetChannel(tChannel* aChannel, int32_t aWS) {
    Channel = aChannel;
    LabelController = aChannel ? aChannel->LabelControl : nullptr;
    nWS = aWS;
    FNamer = tChannelNamer(aChannel ? aChannel->DataRec.Title.str() : std::string());
}

// Capitalisation is applied only to the word returned; the list keeps its own spelling. A line
// outside the grid gives an empty string.
std::string TChannelNamesForm::CellText(int32_t Line) const {
    if (Line < 0 || Line >= ChannelNamesCount) return {};
    const std::string word = ChannelNamesForms().Custom ? ChannelNamesList().Lines[static_cast<size_t>(Line)]
                                                         : std::string(BuiltInChannelNames()[static_cast<size_t>(Line)]);
    return CapitalisedName(word, CapitalsMode());
}

void TChannelNamesForm::FillGrid() {
    for (int32_t line = 0; line < ChannelNamesCount; ++line) {
        tPXButton32* cell = Cells[static_cast<size_t>(line)];
        cell->SetCaption(CellText(line));
        // The picked cell shows pressed unless the list or the capitalisation was just switched.
        const bool focused = line == FocusedLine && !SwitchState;
        cell->SetColor(focused ? ActiveColour : DarkColour);
    }
}

// The one way a title reaches the channel; without a channel it does nothing.
void TChannelNamesForm::SetName(const std::string& NewName) {
    if (Channel) CallSetName(*Channel, NewName, nWS);
}

void TChannelNamesForm::CellClick(int32_t Column, int32_t Row) {
    const int32_t line = Column * ChannelNamesRows + Row;
    if (line < 0 || line >= ChannelNamesCount) return;
    if (Editing()) {
        // The cell left behind keeps what was typed; editing goes on at the touched one.
        StoreCell();
        EditCell(line);
        return;
    }
    // The word is taken as shown, so the channel gets the capitalised form. If the namer refuses
    // it, neither the title nor the picked cell changes.
    const std::string word = CellText(line);
    if (!FNamer.ClickWord(word)) return;
    FocusedLine = line;
    SwitchState = false;
    SetName(FNamer.Title);
    FillGrid();
}

void TChannelNamesForm::CustomButtonChange(TObject*) {
    // Must run before the choice changes: StoreCell writes only while Custom is set, so switching
    // first would lose the typed text.
    EndCellEdit(true);
    ChannelNamesForms().Custom = CustomButton->Value() != 0;
    if (!ChannelNamesForms().Custom && Editing()) EditButton->SetValue(0);
    EditButton->SetEnabled(ChannelNamesForms().Custom);
    SwitchState = true;
    FillGrid();
}

// Both capitalisation buttons set the same mode, so pressing one releases the other, and releasing
// the pressed one returns to the words as stored.
void TChannelNamesForm::CapsButtonChange(TObject*) {
    CapitalsMode() = CapsButton->Value() != 0 ? cmAllCapitals : cmAsStored;
    InitialCapButton->SetValue(0);
    SwitchState = true;
    FillGrid();
}

void TChannelNamesForm::InitialCapButtonChange(TObject*) {
    CapitalsMode() = InitialCapButton->Value() != 0 ? cmInitialCapital : cmAsStored;
    CapsButton->SetValue(0);
    SwitchState = true;
    FillGrid();
}

// Editing needs the custom list, so the button drops back without it. Editing starts at the cell
// last picked, or at the first if there is none.
void TChannelNamesForm::EditButtonChange(TObject*) {
    if (!ChannelNamesForms().Custom) EditButton->SetValue(0);
    if (Editing()) EditCell(FocusedLine >= 0 ? FocusedLine : 0);
    else EndCellEdit(true);
}

void TChannelNamesForm::EditCell(int32_t Line) {
    if (!Editing() || Line < 0 || Line >= ChannelNamesCount) return;
    // Made once and then moved from cell to cell, so later edits reuse the same editor and key
    // handler.
    if (!CellEditor) {
        CellEditor = Make<tPXEdit32>(this);
        CellEditor->SetName("CellEditor");
        CellEditor->SetParent(this);
        CellEditor->SetMaxLength(static_cast<int32_t>(MaxCustomNameLength));
        CellEditor->OnKeyDown = [this](TObject* S, uint16_t& Key, TShiftState Shift) { CellEditorKeyDown(S, Key, Shift); };
    }
    const tPXButton32& cell = *Cells[static_cast<size_t>(Line)];
    EditLine = Line;
    FocusedLine = Line;
    SwitchState = false;
    CellEditor->SetBounds(cell.Left(), cell.Top(), cell.Width(), cell.Height());
    // Loads the stored spelling, not CellText, so that the capitalisation on show is not written
    // back into the list.
    CellEditor->SetText(ChannelNamesList().Lines[static_cast<size_t>(Line)]);
    CellEditor->SetModified(false);
    CellEditor->Show();
    CellEditor->SelectAll();
    FillGrid();
    TouchCalls().ShowTextKeypad(CellEditor, CellEditor->BoundsRect(), 0);
}

// Sends a command only when the text differs from the stored line. It leaves the editor open, so
// callers either move it on or close it.
void TChannelNamesForm::StoreCell() {
    if (!CellEditor || EditLine < 0) return;
    const std::string text = CellEditor->Text();
    // Also when the edit button was just released: the typed text is not lost.
    if (ChannelNamesForms().Custom && text != ChannelNamesList().Lines[static_cast<size_t>(EditLine)]) {
        FocusedLine = EditLine;
        CustomChannelNameCommand(EditLine, text, true);
    }
}

void TChannelNamesForm::EndCellEdit(bool Store) {
    if (!CellEditor || EditLine < 0) return;
    if (Store) StoreCell();
    // Cleared before the keypad and the editor are hidden, so a further call arriving meanwhile
    // returns at the first check.
    EditLine = -1;
    TouchCalls().HideTextKeypad(CellEditor);
    CellEditor->Hide();
}

// Return stores and Escape discards. The key is zeroed so that it is not handled further, and the
// edit button stays pressed, so touching a cell opens the editor again.
void TChannelNamesForm::CellEditorKeyDown(TObject*, uint16_t& Key, TShiftState) {
    if (Key == VK_RETURN) {
        Key = 0;
        EndCellEdit(true);
    } else if (Key == VK_ESCAPE) {
        Key = 0;
        EndCellEdit(false);
    }
}

void TChannelNamesForm::KeyButtonChange(TObject* Sender) {
    auto* b = dynamic_cast<tPXButton32*>(Sender);
    if (!b) return;
    FNamer.AppendButton(b->Caption());
    SetName(FNamer.Title);
    b->SetValue(0);   // springs back
}

void TChannelNamesForm::ClearButtonChange(TObject*) {
    // The namer is emptied along with the channel; otherwise the next key would be added to the
    // old title.
    FNamer.Clear();
    SetName("");
}

// Stores a given text without the editor, under the same condition as editing: custom list chosen
// and edit button pressed.
void TChannelNamesForm::CellEdited(int32_t Column, int32_t Row, const std::string& Text) {
    const int32_t line = Column * ChannelNamesRows + Row;
    if (!ChannelNamesForms().Custom || !Editing() || line < 0 || line >= ChannelNamesCount) return;
    FocusedLine = line;
    CustomChannelNameCommand(line, Text, true);
}

void TChannelNamesForm::FormClose(TObject* Sender, TCloseAction& Action) {
    // Stores a half-typed cell before the form leaves the list of open keyboards.
    EndCellEdit(true);
    if (EditButton) EditButton->SetValue(0);
    auto& forms = ChannelNamesForms().Forms;
    forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
    TTouchForm::FormClose(Sender, Action);
}

} // namespace zx
