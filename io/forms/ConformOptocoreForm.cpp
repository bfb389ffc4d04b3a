// The Optocore details panel.
#include "io/forms/ConformOptocoreForm.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Globals_Ports.h"
#include "foundation/IOServices.h"
#include "foundation/SocketMap.h"
#include "foundation/Utils.h"
#include "io/AudioIOCommands.h"
#include "io/IOOptocoreCalls.h"
#include "io/forms/AudioIOPanel.h"
#include "links/Optocore.h"
#include "links/OptocoreCoordination.h"
#include "links/OptocoreMaps.h"
#include "platform/widgets/Grids.h"
#include "platform/UnitState.h"
#include "ui/ConfirmForms.h"
#include "ui/Scrollers32.h"
#include "ui/WarningForms.h"

namespace zx {

namespace {

// Shows the racks on the two Optocore loops with the cards in their slots, the engine that owns
// each output card, and the input and output counts still available. GetValues fills the labels
// and calls FillIOGrid, which sorts the racks by loop and device and then writes the rows and
// totals. Three latching buttons change or announce output ownership; each goes through Ask, which
// holds one question at a time and runs the action only on a yes. A single form exists at once,
// reached through ConformOptocoreForm(), and closing it clears that pointer so that the next show
// builds a new one.
void ResetConformOptocoreForm() { ConformOptocoreForm() = nullptr; }
[[maybe_unused]] const bool ConformOptocoreFormResetRegistered = RegisterUnitReset("ConformOptocoreForm", &ResetConformOptocoreForm);

constexpr uint8_t ConformOptocoreFormAudioIOSecuritySection = 9;
constexpr int32_t EngineIDs = 10;
// Places on the two loops: loop 2's devices follow loop 1's 24.
constexpr int32_t LoopPlaces = 24;

constexpr const char* ClearAllText =
    "This will unroute all outputs to Optocore devices on all consoles\r\n"
    "and prevent further routing to them until the output cards are re-enabled.\r\nContinue?";
constexpr const char* BroadcastAllText =
    "This will set all other consoles to match this one\r\n"
    "for which consoles are supplying the outputs to racks.\r\n"
    "This may cause outputs to become unrouted on other consoles.\r\nContinue?";
constexpr const char* BroadcastMyText =
    "This will set all other consoles to match this one\r\n"
    "for which rack outputs are supplied by this console.\r\n"
    "This may cause outputs to become unrouted on other consoles.\r\nContinue?";

// Makes a control owned by and placed on the form. An empty caption leaves the control's own
// caption alone, but the SetCaption call is compiled for each T, so T needs that method even when
// no caption is passed.
template <class T>
T* Add(TConformOptocoreForm* Form, const std::string& Name, int32_t Left, int32_t Top, int32_t Width, int32_t Height,
       const std::string& Caption = "") {
    auto* c = Make<T>(Form);
    c->SetName(Name);
    c->SetParent(Form);
    c->SetBounds(Left, Top, Width, Height);
    if (!Caption.empty()) c->SetCaption(Caption);
    return c;
}

// Buttons start out latching because Ask reads the pressed state: down asks the question, up
// withdraws it. The close button turns latching off again.
tPXButton32* ConformOptocoreFormAddButton(TConformOptocoreForm* Form, const std::string& Name, int32_t Left, int32_t Top,
                       const std::string& Caption, TNotifyEvent OnChange) {
    auto* b = Add<tPXButton32>(Form, Name, Left, Top, 110, 40, Caption);
    b->SetLatching(true);
    b->SetAlignment(taCenter);
    b->OnChange = std::move(OnChange);
    return b;
}

std::string Lower(std::string s) {
    // The cast to unsigned char matters: std::tolower is undefined for negative values, which a
    // plain char above 127 can have.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Available is true for counts of what is left, where a negative value means the limit is exceeded
// and shows in maroon. Setting black otherwise restores the colour once the count recovers.
void ShowCount(tPXLabel32* Label, int32_t Value, bool Available) {
    Label->SetCaption(std::to_string(Value));
    Label->Font().SetColor(Available && Value < 0 ? clMaroon : clBlack);
}

// A lock on either loop is enough, as the output buttons act on both.
bool AnyEngineLocked() { return IOOptocoreCalls().OptocoreLockWord(0) != 0 || IOOptocoreCalls().OptocoreLockWord(1) != 0; }

} // namespace

// Returns the pointer by reference so that showing, closing and destroying the form can all set
// it. It is null while no form is open.
TConformOptocoreForm*& ConformOptocoreForm() {
    static TConformOptocoreForm* form = nullptr;
    return form;
}

TConformOptocoreForm::TConformOptocoreForm(TComponent* AOwner) : TTouchForm(AOwner) {
    SetName("ConformOptocoreForm");
    SetTitle("Optocore Details");
    SetBounds(0, 0, 1000, 620);
    Add<tPXLabel32>(this, "InputCardsLabel", 190, 34, 360, 20, "input cards");
    Add<tPXLabel32>(this, "OutputCardsLabel", 560, 34, 360, 20, "engine ID \xBB output cards");
    IOGrid = Add<TStringGrid>(this, "IOGrid", 6, 56, 930, 420);
    IOGrid->SetColCount(OptocoreGridColumns);
    IOGrid->SetFixedCols(0);
    IOGrid->SetRowCount(2);
    IOGrid->SetFixedRows(1);
    IOGrid->SetDefaultRowHeight(20);
    IOGrid->SetColWidths(0, 50);
    IOGrid->SetColWidths(1, 110);
    IOGrid->SetColWidths(2, 30);
    for (int32_t c = 3; c < OptocoreGridColumns; ++c) IOGrid->SetColWidths(c, 46);
    IOGrid->OnTopLeftChanged = [this](TObject* S) { IOGridTopLeftChanged(S); };
    IOGrid->SetCells(0, 0, " ID");
    IOGrid->SetCells(1, 0, "  name");
    IOGrid->SetCells(2, 0, "ok");
    // Sixteen slot columns follow the three fixed ones, numbered 1 to 8 twice: inputs first, then
    // outputs. So s = 9 heads column 12 with "2".
    for (int32_t s = 0; s < 16; ++s) IOGrid->SetCells(3 + s, 0, "  " + std::to_string(s % 8 + 1));
    IOScroller = Add<tVScroller32>(this, "IOScroller", 940, 56, 20, 420);
    IOScroller->OnChange = [this](TObject* S) { IOScrollerChange(S); };

    Add<tPXLabel32>(this, "SampleRateTitle", 10, 486, 90, 20, "sample rate");
    SampleRateLabel = Add<tPXLabel32>(this, "SampleRateLabel", 100, 486, 70, 20);
    SampleRateLabel->Font().SetColor(clAqua);
    Add<tPXLabel32>(this, "HzLabel", 172, 486, 30, 20, "Hz");
    Add<tPXLabel32>(this, "InputsTitle", 300, 486, 70, 20, "inputs");
    Add<tPXLabel32>(this, "OutputsTitle", 370, 486, 70, 20, "outputs");
    Add<tPXLabel32>(this, "AvailableTitle", 440, 486, 120, 20, "available (fibre)");
    Add<tPXLabel32>(this, "SpeedTitle", 560, 486, 60, 20, "speed");
    Add<tPXLabel32>(this, "MaxLengthTitle", 620, 486, 80, 20, "max length");
    for (int32_t loop = 0; loop < 2; ++loop) {
        const int32_t top = 510 + loop * 24;
        const std::string n = std::to_string(loop + 1);
        Add<tPXLabel32>(this, "Loop" + n + "Title", 220, top, 70, 20, "Loop " + n + ":");
        TotalInputsLabels[loop] = Add<tPXLabel32>(this, "TotalInputs" + n + "Label", 300, top, 60, 20);
        TotalOutputsLabels[loop] = Add<tPXLabel32>(this, "TotalOutputs" + n + "Label", 370, top, 60, 20);
        TotalAvailableLabels[loop] = Add<tPXLabel32>(this, "TotalAvailable" + n + "Label", 440, top, 60, 20);
        FibreSpeedLabels[loop] = Add<tPXLabel32>(this, "Fibre" + n + "SpeedLabel", 560, top, 50, 20);
        MaxLengthLabels[loop] = Add<tPXLabel32>(this, "MaxLength" + n + "Label", 620, top, 60, 20);
    }
    Add<tPXLabel32>(this, "TotalsTitle", 160, 510, 60, 20, "totals:");
    Add<tPXLabel32>(this, "EngineTitle", 160, 558, 140, 20, "available (engine):");
    EngineInputsLabel = Add<tPXLabel32>(this, "EngineInputsLabel", 300, 558, 60, 20);
    EngineOutputsLabel = Add<tPXLabel32>(this, "EngineOutputsLabel", 370, 558, 60, 20);
    MessageLabel = Add<tPXLabel32>(this, "MessageLabel", 10, 586, 700, 20);

    ClearAllOutputsButton = ConformOptocoreFormAddButton(this, "ClearAllOutputsButton", 720, 486, "Clear All_Outputs",
                                      [this](TObject* S) { ClearAllOutputsButtonChange(S); });
    BroadcastAllOutputsButton = ConformOptocoreFormAddButton(this, "BroadcastAllOutputsButton", 836, 486, "Broadcast All_Output IDs",
                                          [this](TObject* S) { BroadcastAllOutputsButtonChange(S); });
    BroadcastMyOutputsButton = ConformOptocoreFormAddButton(this, "BroadcastMyOutputsButton", 836, 532, "Broadcast Only_My Output IDs",
                                         [this](TObject* S) { BroadcastMyOutputsButtonChange(S); });
    DetailsCloseButton = ConformOptocoreFormAddButton(this, "DetailsCloseButton", 720, 532, "Close    ",
                                   [this](TObject* S) { CloseButtonChange(S); });
    DetailsCloseButton->SetLatching(false);
    // Comes last because it writes to the labels, grid, scroller and buttons made above.
    GetValues();
}

TConformOptocoreForm::~TConformOptocoreForm() {
    // The check keeps a late destruction from clearing the pointer to a newer form.
    if (ConformOptocoreForm() == this) ConformOptocoreForm() = nullptr;
}

// Rereads the sample rate, loop speeds, racks and engine locks. It is the call that brings the
// whole form up to date.
void TConformOptocoreForm::GetValues() {
    SampleRateLabel->SetCaption(std::to_string(std::lround(ConsoleMapGlobals().ConsoleRec.SampleFrequency)));
    for (uint8_t loop = 0; loop < 2; ++loop) {
        const uint8_t speed = OptocoreState().OptocoreLoopStatus[loop][0];
        // The speed code counts from zero: 0 shows as "1Gb" with 700m, 1 as "2Gb" with 350m. Any
        // other code leaves the length blank.
        FibreSpeedLabels[loop]->SetCaption(std::to_string(speed + 1) + "Gb");
        MaxLengthLabels[loop]->SetCaption(speed == 0 ? "700m" : speed == 1 ? "350m" : "");
    }
    FillIOGrid();
    const bool enabled = !AnyEngineLocked();
    ClearAllOutputsButton->SetEnabled(enabled);
    BroadcastAllOutputsButton->SetEnabled(enabled);
    BroadcastMyOutputsButton->SetEnabled(enabled);
}

void TConformOptocoreForm::FillIOGrid() {
    // Place (device index, loop 2 after loop 1) and column (second parts of two-part racks).
    std::array<std::array<int32_t, 2>, 2 * LoopPlaces> places{};
    // The braces above leave zeros, which would look like a rack already in place; -1 marks a
    // place as free.
    for (auto& p : places) p = {-1, -1};
    // Starts at 1, so rack 0 is never listed. Racks without a stream code or not on an Optocore
    // port are passed over, as are device indexes outside a loop's 24 places.
    for (int32_t r = 1; r < RackCount; ++r) {
        const tRackRec& R = Rack(r);
        if (R.StreamCode == 0 || !IsOptocorePort(R.PortCode)) continue;
        const int32_t index = OptocoreIDIndex(R.PortCode);
        if (index < 0 || index >= LoopPlaces) continue;
        // Device index 2 on the second loop (loop 1 counted from zero) gives place 2 + 24 = 26.
        const int32_t place = index + LoopPlaces * OptocoreIDLoop(R.PortCode);
        const int32_t column = R.Kind == 9 || R.Kind == 32 || R.Kind == 38 ? 1 : 0;
        // The first rack found keeps the place, so if two racks claim the same one, only the lower
        // rack number is shown.
        if (places[static_cast<size_t>(place)][static_cast<size_t>(column)] < 0)
            places[static_cast<size_t>(place)][static_cast<size_t>(column)] = r;
    }
    tConsole* console = Console();
    int32_t row = 0;
    // Walking the places in order lists loop 1 before loop 2, by device index, with a second part
    // directly under its first.
    for (const auto& p : places)
        for (int32_t r : p) {
            if (r < 0) continue;
            // Counted up before writing, because row 0 holds the headings.
            ++row;
            // The grid only grows here; it never shrinks when racks disappear, which is why unused
            // rows are cleared after the loop.
            if (IOGrid->RowCount() <= row) IOGrid->SetRowCount(row + 1);
            const tRackRec& R = Rack(r);
            // Both numbers are shown from 1: loop 1, index 2 counted from zero reads "2.03".
            IOGrid->SetCells(0, row, std::to_string(OptocoreIDLoop(R.PortCode) + 1) + "." +
                                         ZeroPaddedNumber(OptocoreIDIndex(R.PortCode) + 1, 2));
            IOGrid->SetCells(1, row, console ? console->GetRackNumberName(r) : RackName(r));
            IOGrid->SetCells(2, row, RackLinkState(r) == 1 ? "ok" : "");
            for (int32_t s = 1; s <= 16; ++s) {
                const tRackCardSlot& c = R.Card(s);
                std::string text;
                // For this kind a filled slot shows the name of the rack kind instead of a card
                // code, and an empty slot stays blank.
                if (R.Kind == 10) {
                    if (!RackCardEmpty(r, s)) text = RackKindName(R.Kind);
                } else {
                    text = Lower(SocketTypeCode(c.CardType));
                }
                // Only slots 9 to 16, the outputs, show an owner, and only when a card is present
                // and the owner is not 255. Owners are stored from zero, so owner 2 is shown as 3
                // in front of the card code.
                if (s > 8 && c.CardType != 0 && c.Owner != 255) text = std::to_string(c.Owner + 1) + "\xBB " + text;
                // Slots count from 1 and follow three fixed columns, so slot 1 lands in column 3
                // and slot 16 in column 18.
                IOGrid->SetCells(2 + s, row, text);
            }
        }
    // Wipes rows left over from an earlier, longer list.
    for (int32_t rest = row + 1; rest < IOGrid->RowCount(); ++rest) IOGrid->ClearRow(rest);
    IOScroller->SetCurveMax(static_cast<float>(std::max(IOGrid->RowCount() - 1, 0)));

    tOptocoreIOLimits limits;
    OptocoreCheckEngineIOLimits(limits, 255);
    for (size_t loop = 0; loop < 2; ++loop) {
        // Inputs and outputs in use are plain totals and stay black; only the free counts below
        // can turn maroon.
        ShowCount(TotalInputsLabels[loop], limits.Inputs[loop], false);
        ShowCount(TotalOutputsLabels[loop], limits.Outputs[loop], false);
        ShowCount(TotalAvailableLabels[loop], limits.Free[loop], true);
    }
    ShowCount(EngineInputsLabel, limits.EngineFreeInputs, true);
    ShowCount(EngineOutputsLabel, limits.EngineFreeOutputs, true);
    MessageLabel->SetCaption(limits.Message);
}

// Blanks are dropped only at the end of the row, so each text's position still matches its column.
// A cleared row gives an empty list.
std::vector<std::string> TConformOptocoreForm::RowTexts(int32_t Row) const {
    std::vector<std::string> v;
    for (int32_t c = 0; c < OptocoreGridColumns; ++c) v.push_back(IOGrid->Cells(c, Row));
    while (!v.empty() && v.back().empty()) v.pop_back();
    return v;
}

// Shared by the three output buttons. Action is a member function run only after a yes, and
// ClearConfirmForm being set means a question is already open.
void TConformOptocoreForm::Ask(tPXButton32* Button, const std::string& Message,
                               void (TConformOptocoreForm::*Action)()) {
    if (Button->Value() == 0) {
        // Releasing the button takes its question away.
        if (ClearConfirmForm) {
            // The event is dropped before closing so that the close cannot call back into the
            // handler for a question that was withdrawn.
            ClearConfirmForm->ConfirmEvent = nullptr;
            ClearConfirmForm->Close();
            ClearConfirmForm = nullptr;
        }
        return;
    }
    // Without the security right, or with another question still open, the press is undone and
    // nothing is asked.
    if (!CheckLiveSecurity(Button, ConformOptocoreFormAudioIOSecuritySection, 0) || ClearConfirmForm) {
        Button->SetValue(0);
        return;
    }
    const TRect at{Button->Left(), Button->Top(), Button->Left() + Button->Width(), Button->Top() + Button->Height()};
    ClearConfirmForm = ShowConfirmForm(this, at, Message, nullptr, [this, Button, Action](tConfirmForm*, bool Yes) {
        // Forgotten before the action runs, as the question is over by then. The button is
        // released after either answer.
        ClearConfirmForm = nullptr;
        if (Yes) (this->*Action)();
        Button->SetValue(0);
    });
}

void TConformOptocoreForm::ClearAllOutputs() {
    // Goes through the command list rather than changing the racks directly.
    CommandList().Execute(AudioIOCommandSection, aioSetAllOutputEngineIDs, 0, 255, true);
}

void TConformOptocoreForm::BroadcastAllOutputs() {
    // The own engine is skipped, since it already holds what is being sent. With an own ID of 3,
    // engines 0 to 2 and 4 to 9 are each answered in turn.
    const uint8_t own = IOServices().OptocoreOwnID[0];
    for (int32_t e = 0; e < EngineIDs; ++e)
        if (e != own) AnswerRackIdentities(static_cast<uint8_t>(e), 255, 255);
}

void TConformOptocoreForm::BroadcastMyOutputs() {
    // The announcement names no engine: it goes once per other engine all the same.
    const uint8_t own = IOServices().OptocoreOwnID[0];
    for (int32_t e = 0; e < EngineIDs; ++e)
        if (e != own) BroadcastOwnOutputEngineIDs(255, 255);
}

// Called on press and on release alike; Ask tells the two apart by the button's value.
void TConformOptocoreForm::ClearAllOutputsButtonChange(TObject*) {
    Ask(ClearAllOutputsButton, ClearAllText, &TConformOptocoreForm::ClearAllOutputs);
}

void TConformOptocoreForm::BroadcastAllOutputsButtonChange(TObject*) {
    Ask(BroadcastAllOutputsButton, BroadcastAllText, &TConformOptocoreForm::BroadcastAllOutputs);
}

void TConformOptocoreForm::BroadcastMyOutputsButtonChange(TObject*) {
    Ask(BroadcastMyOutputsButton, BroadcastMyText, &TConformOptocoreForm::BroadcastMyOutputs);
}

void TConformOptocoreForm::IOScrollerChange(TObject*) {
    // Never past the last row that keeps the grid full, never above the header.
    const int32_t last = std::max(IOGrid->RowCount() - IOGrid->VisibleRowCount(), 1);
    IOGrid->SetTopRow(std::clamp(IOScroller->Value(), 1, last));
}

void TConformOptocoreForm::IOGridTopLeftChanged(TObject*) {
    // The grid and the scroller each set the other. Writing only when the values differ stops them
    // from answering each other endlessly.
    if (IOScroller->Value() != IOGrid->TopRow()) IOScroller->SetValue(IOGrid->TopRow());
}

void TConformOptocoreForm::CloseButtonChange(TObject*) { Close(); }

// A question still open holds a callback into this form, so its event is dropped before it is
// closed. The global pointer is cleared and the panel's details button is released, so both agree
// that the form has gone.
void TConformOptocoreForm::FormClose(TObject* Sender, TCloseAction& Action) {
    TTouchForm::FormClose(Sender, Action);
    if (ClearConfirmForm) {
        ClearConfirmForm->ConfirmEvent = nullptr;
        ClearConfirmForm->Close();
        ClearConfirmForm = nullptr;
    }
    if (ConformOptocoreForm() == this) ConformOptocoreForm() = nullptr;
    if (TAudioIOForm* panel = AudioIOForm()) panel->OptocoreDetailsButton->SetValue(0);
}

// Creates the form on the first call and only raises it on later ones; raising does not read the
// values again.
TConformOptocoreForm& ShowConformOptocoreForm() {
    if (!ConformOptocoreForm()) {
        ConformOptocoreForm() = CreateForm<TConformOptocoreForm>(Application().MainForm());
        // Over the Audio I/O panel's rack panel, 2 pixels up and left of it.
        if (TAudioIOForm* panel = AudioIOForm()) {
            // Converted to screen coordinates because the form is placed on the screen, not inside
            // the panel. With no panel open it keeps the position from its constructor.
            const TPoint at = panel->ClientToScreen({panel->RackPanel->Left() - 2, panel->RackPanel->Top() - 2});
            TConformOptocoreForm& f = *ConformOptocoreForm();
            f.SetBounds(at.X, at.Y, f.Width(), f.Height());
        }
        ConformOptocoreForm()->Show();
    } else {
        ConformOptocoreForm()->BringToFront();
    }
    return *ConformOptocoreForm();
}

} // namespace zx
