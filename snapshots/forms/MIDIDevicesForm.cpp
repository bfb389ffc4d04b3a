// The MIDI devices form.
#include "snapshots/forms/MIDIDevicesForm.h"

#include <algorithm>
#include <string>

#include "foundation/CommandManager.h"
#include "foundation/LinkCalls.h"
#include "foundation/LogFile.h"
#include "foundation/SessionListeners.h"
#include "foundation/Utils.h"
#include "platform/Exceptions.h"
#include "platform/widgets/StdCtrls.h"
#include "platform/UnitState.h"
#include "session/forms/MainUnit.h"
#include "snapshots/forms/MIDIFormCommands.h"
#include "snapshots/SnapshotForms.h"
#include "ui/WarningForms.h"

namespace zx {

namespace {

// The values double as indexes into ColWidths and Headers, so a new column needs its entry at the
// same position in both arrays. ColCount has to stay last, since it sizes the arrays and the grid.
enum : int32_t { colPort, colChannel, colName, colPC, colChange, ColCount };
constexpr int32_t MIDIDevicesFormRowHeight = 26, MIDIDevicesFormGridLeft = 4, MIDIDevicesFormGridTop = 34, GridRows = 16;
constexpr int32_t AreaRight = 1536;
constexpr int32_t ColWidths[ColCount] = {44, 44, 160, 44, 44};
constexpr const char* Headers[ColCount] = {"port", "chan", "name", "   pc", " chng"};

// Returns a reference so that the constructor, the destructor and FormClose can change the
// pointer. A static inside a function exists from its first use, whatever the order in which
// static objects of different units start.
TMIDIDevicesForm*& Form() {
    static TMIDIDevicesForm* f = nullptr;
    return f;
}

// The constant is there only to run the registration at start-up. The reset drops the pointer and
// does not free the form.
[[maybe_unused]] const bool MIDIDevicesFormResetRegistered = RegisterUnitReset("MIDIDevicesForm", [] { Form() = nullptr; });

// The cast to unsigned char is needed because tolower is undefined for negative values, which
// plain char gives for accented letters on many platforms.
std::string LowerText(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Outside the setup state the console lock refuses and shows its warning.
bool Allowed(int32_t Screen) { return CheckLiveSecurity(nullptr, 0, Screen); }

} // namespace

TMIDIDevicesForm* MIDIDevicesForm() { return Form(); }

TMIDIDevicesForm::TMIDIDevicesForm(TComponent* AOwner) : TListForm(AOwner) {
    SetName("MIDIDevicesForm");
    List = tShownList(&Devices);
    // The list only points at records of the session's table, so clearing or refilling it must not
    // free them.
    Devices.AutoFree = false;
    Grid->SetColCount(ColCount);
    Grid->SetDefaultRowHeight(MIDIDevicesFormRowHeight);
    int32_t total = 0;
    for (int32_t c = 0; c < ColCount; ++c) {
        Grid->SetColWidths(c, ColWidths[c]);
        Grid->SetCells(c, 0, Headers[c]);
        total += ColWidths[c];
    }
    DefaultColWidths.assign(std::begin(ColWidths), std::end(ColWidths));
    // The header row counts too: (16 + 1) * 26 + 4 = 446 pixels, with the buttons and the memo
    // placed below that.
    const int32_t gridHeight = (GridRows + 1) * MIDIDevicesFormRowHeight + 4;
    SetBounds(0, 0, MIDIDevicesFormGridLeft + total + 4 + Scroller->Width() + 8, MIDIDevicesFormGridTop + gridHeight + 110);
    Grid->SetBounds(MIDIDevicesFormGridLeft, MIDIDevicesFormGridTop, total + 4, gridHeight);
    Scroller->SetBounds(Grid->Left() + Grid->Width(), MIDIDevicesFormGridTop, Scroller->Width(), gridHeight);
    SelectPanel->SetVisible(false);
    EditActions.set(mdaEdit);
    // Port and channel stay out, because they tell which slot a row stands for; SelectRow sends a
    // touch on them to the name instead.
    for (int32_t c : {colName, colPC, colChange}) EditColumns.set(static_cast<size_t>(c));
    DefaultEditColumn = colName;

    const int32_t below = MIDIDevicesFormGridTop + gridHeight + 6;
    FullListButton = Make<tPXButton32>(this);
    FullListButton->SetName("FullListButton");
    FullListButton->SetParent(this);
    FullListButton->SetBounds(MIDIDevicesFormGridLeft, below, 110, 32);
    FullListButton->SetCaption("  Clear PC");
    FullListButton->SetLatching(false);
    FullListButton->OnChange = [this](TObject* S) { FullListButtonChange(S); };
    InfoMemo = Make<TMemo>(this);
    InfoMemo->SetName("InfoMemo");
    InfoMemo->SetParent(this);
    InfoMemo->SetBounds(MIDIDevicesFormGridLeft, below + 38, total, 60);
    InfoMemo->SetReadOnly(true);
    InfoMemo->SetLines({"If chng = Y, Program Changes are only sent when they differ.",
                        "Press this to ensure the next PC will be sent."});
    if (CloseButton) CloseButton->OnChange = [this](TObject* S) { DevicesCloseButtonChange(S); };
    Form() = this;
    DeviceSubscription = SubscribeSession(MIDIDeviceChanges, [this](int32_t) {
        // The form that sent the command refills its own row.
        if (!Sending) GetValues();
    });
}

// FormClose may have cleared the pointer already, and a new form may have taken it since, so only
// the form's own entry is removed.
TMIDIDevicesForm::~TMIDIDevicesForm() {
    if (Form() == this) Form() = nullptr;
}

void TMIDIDevicesForm::FormCreate(TObject* Sender) {
    TListForm::FormCreate(Sender);
    ReadStyleSheet("SnapshotMIDIDevicesForm");
    SetTitle("MIDI Devices");
    // Only the position changes: the right edge lands on AreaRight, with the size kept as it is.
    SetBounds(AreaRight - Width(), 0, Width(), Height());
    GetValues();
}

// Slots count from 1, sixteen to a port, so two ports give slots 1 to 32. Grid row and slot number
// are therefore equal, and the edit commands can pass ARow as their index unchanged.
void TMIDIDevicesForm::FillList() {
    Devices.Clear();
    const int32_t ports = std::clamp(LinkCalls().LocalIOMIDIPortCount(), 0, 3);
    for (int32_t slot = 1; slot <= ports * 16; ++slot) Devices.Add(MIDIDevice(slot));
}

void TMIDIDevicesForm::GetValues() {
    // A load replaces the table; an open editor keeps its row only while the row exists.
    FillList();
    if (ActiveRow > Devices.Count()) ActiveRow = 0;
    // The grid keeps a header and one more row even without devices; 32 devices give 33 rows.
    // FillRow returns early for a row that has no device.
    Grid->SetRowCount(std::max<int32_t>(2, Devices.Count() + 1));
    TListForm::GetValues();
}

void TMIDIDevicesForm::FillRow(int32_t ARow) {
    if (ARow < 1 || ARow > Devices.Count()) return;
    const tMIDIDeviceRec& d = *Devices.Items(ARow - 1);
    Grid->SetCells(colPort, ARow, std::string(1, static_cast<char>(d.Port)));
    // The channel is stored from 0 and shown from 1, so a stored 9 reads 10.
    Grid->SetCells(colChannel, ARow, std::to_string(d.Channel + 1));
    Grid->SetCells(colName, ARow, d.Name.str());
    Grid->SetCells(colPC, ARow, (d.Options & mdoCountFromOne) ? "1" : "0");
    Grid->SetCells(colChange, ARow, (d.Options & mdoSendOnChange) ? "Y" : "");
}

// Sends the whole option set, so callers change one bit in the current value and pass the rest
// along. Sending keeps the subscription from refilling the entire form during the command; FillRow
// then reads the record again, so the row shows what the table holds and not what was asked.
void TMIDIDevicesForm::SendOptions(int32_t ARow, uint8_t Options) {
    Sending = true;
    CommandList().Execute(MIDIDevicesCommandSection, mdOptions, ARow, Options, true);
    Sending = false;
    FillRow(ARow);
}

void TMIDIDevicesForm::SelectRow(int32_t ACol, int32_t ARow) {
    if (ARow < 1 || ARow > Devices.Count()) return;
    if (!Allowed(nScreen)) return;
    if (ACol == colPort || ACol == colChannel) ACol = colName;
    SetActiveRow(ARow);
    if (ACol == colName) {
        if (!InEditAction()) SetAction(mdaEdit);
        ActivateEditor(colName, ARow);
        return;
    }
    // The exclusive or below flips just this option. A column without an option gives 0 and ends
    // the touch here.
    const uint8_t bit = ACol == colPC ? mdoCountFromOne : ACol == colChange ? mdoSendOnChange : 0;
    if (bit == 0) return;
    SendOptions(ARow, static_cast<uint8_t>(Devices.Items(ARow - 1)->Options ^ bit));
    if (!InEditAction()) return;
    // While editing, the editor follows the click; it shows the new value, so that leaving the
    // cell does not set the old one again.
    if (Grid->Col() == ACol && Grid->Row() == ARow) {
        if (TEdit* editor = Grid->InplaceEditor()) {
            editor->SetText(Grid->Cells(ACol, ARow));
            editor->SetModified(false);
        }
    } else {
        ActivateEditor(ACol, ARow);
    }
}

// The text is fetched before the base class ends the edit. It is sent whether or not it was
// changed, which is why SelectRow has to put the toggled value into an open editor. A refused edit
// refills the row from the table.
void TMIDIDevicesForm::EditorExit(int32_t ACol, int32_t ARow) {
    TEdit* editor = Grid->InplaceEditor();
    const std::string text = editor ? editor->Text() : Grid->Cells(ACol, ARow);
    TListForm::EditorExit(ACol, ARow);
    if (ARow < 1 || ARow > Devices.Count()) return;
    if (!Allowed(nScreen)) {
        FillRow(ARow);
        return;
    }
    const uint8_t options = Devices.Items(ARow - 1)->Options;
    const std::string word = LowerText(text);
    switch (ACol) {
    case colName:
        Sending = true;
        CommandList().ExecuteText(MIDIDevicesCommandSection, mdRename, ARow, text, true);
        Sending = false;
        FillRow(ARow);
        break;
    case colPC: {
        // The word is lower-cased already, so Y counts as y. Other text, an empty cell included,
        // switches the option off.
        const bool on = word == "1" || word == "j" || word == "y";
        SendOptions(ARow, static_cast<uint8_t>(on ? options | mdoCountFromOne : options & ~mdoCountFromOne));
        break;
    }
    case colChange: {
        const bool on = word == "1" || word == "y";
        SendOptions(ARow, static_cast<uint8_t>(on ? options | mdoSendOnChange : options & ~mdoSendOnChange));
        break;
    }
    default:
        break;
    }
}

void TMIDIDevicesForm::FullListButtonChange(TObject*) {
    // Setting the button back to 0 below is a change as well; this test keeps it from sending the
    // command again.
    if (FullListButton->Value() == 0) return;
    CommandList().Execute(MIDIDevicesCommandSection, mdClearProgramChanges, 0, 0, true);
    FullListButton->SetValue(0);
}

// Closing goes through the command and not straight to Close, so that mirrored consoles follow and
// the snapshot forms are refreshed.
void TMIDIDevicesForm::DevicesCloseButtonChange(TObject*) {
    BringToFront();
    CommandList().Execute(MIDIDevicesCommandSection, mdDevicesForm, 0, 0, true);
}

void TMIDIDevicesForm::FormClose(TObject* Sender, TCloseAction& Action) {
    TListForm::FormClose(Sender, Action);
    Action = caFree;
    // This must happen before the close command refreshes the snapshot forms: the MIDI list sets
    // its Devices button by whether this pointer is null. It also lets a following open create a
    // new form instead of raising one about to be freed.
    if (Form() == this) Form() = nullptr;
}

void MIDIDevicesFormCommand(int32_t Index, int32_t Value, bool Notify) {
    // The pointer is passed by value, so the template changes only its own copy; the form's
    // constructor sets the shared one.
    OpenOrRaiseMIDIForm(Form(), Index, Value, Notify, MIDIDevicesCommandSection, mdDevicesForm, "MIDI devices form",
                        "MIDIDevicesForm");
}

void RegisterMIDIDevicesFormCommand() {
    EnsureCommandList();
    RegisterMIDIDeviceCommands();
    // A second registration ends here, so the command is created once.
    if (CommandList().Find(MIDIDevicesCommandSection, mdDevicesForm)) return;
    CommandList().CreateItem(MIDIDevicesCommandSection, mdDevicesForm, "MIDI Devices", 203,
                             [](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool Notify) {
                                 MIDIDevicesFormCommand(Index, Value, Notify);
                             },
                             0, 1);
}

} // namespace zx
