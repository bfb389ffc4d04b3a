/*
 * Edits, in a grid, the OSC messages and value ranges bound to the external controllers of input
 * channels and group outputs. Four buttons choose the channel type and rotaries or switches; each
 * choice rebuilds the row list from the shared soft command list and fills the grid from the
 * records' bindings. Leaving a cell editor checks the row's text, writes it back to that list,
 * rebuilds the rows and refreshes the channel panels. One static pointer tracks the open form, so
 * the toggle function can close it or create another.
 */
#include "external/forms/ChannelExternalOSC.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "external/forms/ChannelExternal.h"
#include "foundation/Globals_ControlIDs.h"
#include "ui/FormControls.h"
#include "ui/WarningForms.h"

namespace zx {

namespace {

// Rotaries take the even parameters from 10 and switches the odd ones beside them: the third row
// is 14 as a rotary and 15 as a switch.
constexpr uint8_t OlModule = 19, OlFirstRotary = 10;
constexpr int32_t OlColWidths[] = {30, 120, 220, 60, 60, 60};
constexpr int32_t OlRowHeight = 24, OlGridLeft = 8, OlGridTop = 96;
// TColor keeps red in its lowest byte, so this is full red.
constexpr TColor OlInvalid = 0x000000FF;

// Holds the open form without owning it; the constructor fills it, and closing or destruction
// empties it.
TChannelExternalOSCForm*& OlOpen() {
    static TChannelExternalOSCForm* f = nullptr;
    return f;
}

std::string OlShortest(float v) {
    std::ostringstream s;
    s.precision(7);
    s << v;
    return s.str();
}

// A number of the row's kind: floating point for rotaries, whole for switches.
bool OlReadNumber(const std::string& Text, bool Float, float& Value) {
    // Empty text must be refused here: the parser would stop at once on the terminating null, and
    // the test below would accept it as 0.
    if (Text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    if (Float) {
        Value = std::strtof(Text.c_str(), &end);
    } else {
        const long n = std::strtol(Text.c_str(), &end, 10);
        Value = static_cast<float>(n);
    }
    // The whole text must be consumed, so "12a" fails, as does "1.5" for a switch. errno catches
    // values out of range, and isfinite refuses a typed "inf" or "nan".
    return end && *end == 0 && errno == 0 && std::isfinite(Value);
}

// Empty text counts as valid and stands for no message; otherwise a leading slash and no spaces
// are required, so "/ch/1" passes and "ch/1" does not.
bool OlValidOSC(const std::string& Text) { return Text.empty() || (Text[0] == '/' && Text.find(' ') == std::string::npos); }

} // namespace

TChannelExternalOSCForm* ChannelExternalOSCForm() { return OlOpen(); }

TChannelExternalOSCForm::TChannelExternalOSCForm(TComponent* AOwner)
    : TListForm(AOwner, nullptr), Commands(Rows, "ChannelOSCList") {
    SetName("ChannelExternalOSCForm");
    List = &Commands;
    constexpr int32_t columns = static_cast<int32_t>(std::size(OlColWidths));
    Grid->SetColCount(columns);
    Grid->SetRowCount(Rows + 1);
    Grid->SetFixedCols(1);
    Grid->SetDefaultRowHeight(OlRowHeight);
    int32_t total = 0;
    for (int32_t c = 0; c < columns; ++c) {
        Grid->SetColWidths(c, OlColWidths[c]);
        total += OlColWidths[c];
    }
    const char* heads[] = {"", "  Label", "  OSC", "  Min", "  Max", "Default"};
    for (int32_t c = 0; c < columns; ++c) Grid->SetCells(c, 0, heads[c]);
    for (int32_t r = 1; r <= Rows; ++r) Grid->SetCells(0, r, std::string(" ").append(std::to_string(r)));
    const int32_t gridHeight = (Rows + 1) * OlRowHeight + 4;
    // The column widths add up to 550, so the form is 574 wide plus the scroller. One extra row in
    // the height is for the headings.
    SetBounds(0, 0, OlGridLeft + total + 4 + Scroller->Width() + 12, OlGridTop + gridHeight + 12);
    Grid->SetBounds(OlGridLeft, OlGridTop, total + 4, gridHeight);
    Scroller->SetBounds(Grid->Left() + Grid->Width(), OlGridTop, Scroller->Width(), gridHeight);
    Scroller->SetVisible(false);
    constexpr uint16_t EditMode = 1;
    EditActions.set(EditMode);
    for (int32_t c = LabelColumn; c <= DefaultColumn; ++c) EditColumns.set(static_cast<size_t>(c));
    DefaultEditColumn = OSCColumn;

    MakeControl<tPXLabel32>(this, "InputChannelsLabel", "INPUT CHANNELS", OlGridLeft, 30, 150, 14);
    InputRotariesButton = MakeButton(this, "InputRotariesButton", "rotaries", OlGridLeft, 46, 72, 40, true);
    InputSwitchesButton = MakeButton(this, "InputSwitchesButton", "switches", OlGridLeft + 76, 46, 72, 40, true);
    MakeControl<tPXLabel32>(this, "GroupOutputsLabel", "GROUP OUTPUTS", OlGridLeft + 170, 30, 150, 14);
    GroupRotariesButton = MakeButton(this, "GroupRotariesButton", "rotaries", OlGridLeft + 170, 46, 72, 40, true);
    GroupSwitchesButton = MakeButton(this, "GroupSwitchesButton", "switches", OlGridLeft + 246, 46, 72, 40, true);
    for (tPXButton32* b : {InputRotariesButton, InputSwitchesButton, GroupRotariesButton, GroupSwitchesButton})
        b->OnChange = [this](TObject* S) { SectionButtonChange(S); };
    MakeControl<tPXLabel32>(this, "AsteriskHint1", "use asterisk (*)", OlGridLeft + 350, 46, 200, 16);
    MakeControl<tPXLabel32>(this, "AsteriskHint2", "in place of channel number", OlGridLeft + 350, 64, 200, 16);
    InputRotariesButton->SetValue(1);
    OlOpen() = this;
}

TChannelExternalOSCForm::~TChannelExternalOSCForm() {
    // Closing empties the pointer before the form is destroyed, so a newer form may already be
    // registered; the comparison keeps its entry intact.
    if (OlOpen() == this) OlOpen() = nullptr;
}

void TChannelExternalOSCForm::FormCreate(TObject* Sender) {
    DarkenColours = true;
    TListForm::FormCreate(Sender);
    SetTitle("External Channel Controllers OSC");
    GetCommandList();
}

void TChannelExternalOSCForm::FormClose(TObject* Sender, TCloseAction& Action) {
    TListForm::FormClose(Sender, Action);
    Action = caFree;
    if (OlOpen() == this) OlOpen() = nullptr;
}

void TChannelExternalOSCForm::SectionButtonChange(TObject* Sender) {
    auto* pressed = dynamic_cast<tPXButton32*>(Sender);
    if (!pressed) return;
    ChannelType = pressed == GroupRotariesButton || pressed == GroupSwitchesButton ? ctGroupOutputs : ctInputs;
    Rotaries = pressed == InputRotariesButton || pressed == GroupRotariesButton;
    // The four buttons act as one radio group: the pressed one stays lit even if it was lit
    // before.
    for (tPXButton32* b : {InputRotariesButton, InputSwitchesButton, GroupRotariesButton, GroupSwitchesButton})
        b->SetValue(b == pressed ? 1 : 0);
    GetCommandList();
}

void TChannelExternalOSCForm::GetCommandList() {
    Commands.Clear();
    for (int32_t i = 0; i < Rows; ++i) {
        tControlID id;
        id.Parameter = static_cast<uint8_t>(OlFirstRotary + 2 * i + (Rotaries ? 0 : 1));
        id.Module = OlModule;
        id.ChannelType = ChannelType;
        tSoftCommandRec* c = SoftCommandList().FindCommand(id);
        // The ID is compared again, so a record found under a different ID is not used. A row
        // without its own record gets one named by its letter, A for the first, with range 0 to 1
        // and default 0.
        if (!c || !(c->ControlID == id))
            c = SoftCommandList().UpdateCommand(id, std::string(1, static_cast<char>('A' + i)), 0, DataType(), "", "", 0,
                                                1, 0, true, true);
        Commands.Add(c);
    }
    TListForm::GetValues();
    for (int32_t r = 1; r <= Rows; ++r) FillRow(r);
    RepaintGrid();
}

void TChannelExternalOSCForm::FillRow(int32_t ARow) {
    if (ARow < 1 || ARow > Commands.Count()) return;
    const tSoftCommandRec* c = Commands.Items(ARow - 1);
    Grid->SetCells(LabelColumn, ARow, c ? c->Name.str() : "");
    const tProtocolRec* p = c ? c->Binding() : nullptr;
    // Unless the binding's lowest flag bit is set, the message and number cells stay blank; the
    // label is shown regardless.
    const bool shown = p && (p->Flags & 1) != 0;
    const bool whole = p && p->DataType == 0;
    auto number = [&](float v) { return whole ? std::to_string(std::lround(v)) : OlShortest(v); };
    Grid->SetCells(OSCColumn, ARow, shown ? p->Data : "");
    Grid->SetCells(MinColumn, ARow, shown ? number(p->MinValue) : "");
    Grid->SetCells(MaxColumn, ARow, shown ? number(p->MaxValue) : "");
    Grid->SetCells(DefaultColumn, ARow, shown ? number(c->DefaultValue) : "");
}

// Judges the text now in the grid, not the stored record. The maximum must exceed the minimum, and
// the default may equal either: 0, 1 and 1 pass, while 1, 1 and 1 fail.
bool TChannelExternalOSCForm::ValuesValid(int32_t ARow) const {
    float lo = 0, hi = 0, def = 0;
    const bool floats = Rotaries;
    if (!OlReadNumber(Grid->Cells(MinColumn, ARow), floats, lo) || !OlReadNumber(Grid->Cells(MaxColumn, ARow), floats, hi) ||
        !OlReadNumber(Grid->Cells(DefaultColumn, ARow), floats, def))
        return false;
    return hi > lo && lo <= def && def <= hi;
}

void TChannelExternalOSCForm::SetCellFont(TFont& AFont, int32_t ACol, int32_t ARow) {
    TListForm::SetCellFont(AFont, ACol, ARow);
    if (ARow < 1 || ARow > Commands.Count()) return;
    if (ACol == OSCColumn) {
        AFont.SetStyle(AFont.Style() | fsBold);
        const tSoftCommandRec* c = Commands.Items(ARow - 1);
        const tProtocolRec* p = c ? c->Binding() : nullptr;
        // A message that differs from the stored one is drawn in red, even if it is well formed.
        if (Grid->Cells(ACol, ARow) != (p ? p->Data : std::string())) AFont.SetColor(OlInvalid);
    } else if (ACol >= MinColumn && ACol <= DefaultColumn && !ValuesValid(ARow)) {
        AFont.SetColor(OlInvalid);
    }
}

void TChannelExternalOSCForm::SelectRow(int32_t ACol, int32_t ARow) {
    if (ACol < LabelColumn || ARow < 1 || ARow > Commands.Count()) return;
    TListForm::SelectRow(ACol, ARow);
    constexpr uint16_t EditMode = 1;
    // The action is set only when it is not already edit, and before the editor opens on the cell.
    if (Action != EditMode) SetAction(EditMode);
    ActivateEditor(ACol, ARow);
}

void TChannelExternalOSCForm::EditorExit(int32_t ACol, int32_t ARow) {
    TListForm::EditorExit(ACol, ARow);
    if (ARow < 1 || ARow > Commands.Count()) return;
    tSoftCommandRec* c = Commands.Items(ARow - 1);
    if (!c) return;
    const tProtocolRec* p = c->Binding();
    const std::string stored = p ? p->Data : std::string();
    std::string text = Grid->Cells(OSCColumn, ARow);
    if (!OlValidOSC(text)) {
        ShowInformation("\"" + text + "\" is not a valid OSC message", nScreen);
        text = stored;
        Grid->SetCells(OSCColumn, ARow, stored);
    }
    // These defaults replace all three numbers if any one is unreadable or out of order: 5, 2 and
    // 3 are stored as 0, 1 and 0. A row with blank numbers thus still gets a usable range.
    float lo = 0, hi = 1, def = 0;
    if (ValuesValid(ARow)) {
        OlReadNumber(Grid->Cells(MinColumn, ARow), Rotaries, lo);
        OlReadNumber(Grid->Cells(MaxColumn, ARow), Rotaries, hi);
        OlReadNumber(Grid->Cells(DefaultColumn, ARow), Rotaries, def);
    }
    // The ID is copied because the update may move the record that c points to.
    const tControlID id = c->ControlID;
    tSoftCommandRec* updated = SoftCommandList().UpdateCommand(id, Grid->Cells(LabelColumn, ARow), 0, DataType(), text, "",
                                                               lo, hi, def, text.empty(), true);
    // The list may have moved its records.
    GetCommandList();
    (void)updated;
    RefreshExternalChannelPanels();
}

// Returns true when it opens the form and false when it closes the one already open, in which case
// the other arguments are ignored. The form keeps the size its constructor worked out.
bool ToggleChannelExternalOSCForm(TComponent* Owner, TWinControl* Parent, int32_t Left, int32_t Top) {
    if (TChannelExternalOSCForm* open = OlOpen()) {
        open->Close();
        return false;
    }
    auto* f = CreateForm<TChannelExternalOSCForm>(Owner);
    if (Parent) f->SetParent(Parent);
    f->SetBounds(Left, Top, f->Width(), f->Height());
    f->Show();
    return true;
}

} // namespace zx
