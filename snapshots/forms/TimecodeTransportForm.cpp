/*
 * Builds the panel for frame rate, timecode source, outputs and off-line machines, and turns each
 * touch into a command. A handler reads the touched button's Tag and Value and executes a command
 * in the timecode section; when the settings change, the TimecodeSettingsChanged subscription
 * calls GetValues, which redraws the buttons from the console record and the timecode globals. The
 * panel keeps no copy of the settings, so those two records decide what is lit. One static slot
 * holds the open instance and is shared by the panel command, the accessor, the destructor and the
 * unit reset.
 */
#include "snapshots/forms/TimecodeTransportForm.h"

#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ExternalCalls.h"
#include "foundation/LinkCalls.h"
#include "foundation/SessionState.h"
#include "foundation/Utils.h"
#include "platform/UnitState.h"
#include "session/forms/MainUnit.h"
#include "snapshots/automation/TimecodeTransport.h"
#include "ui/WarningForms.h"

namespace zx {

namespace {

// The panel is centred on the console's screen area.
constexpr int32_t ScreenAreaWidth = 1536, ScreenAreaHeight = 2048;
// The width holds five button columns: the last starts at 16 + 4 * 104 = 432 and ends at 528,
// inside the bevels' right edge at 552. The lowest bevel ends at 296 + 136 = 432, which leaves one
// gap of 8 below it.
constexpr int32_t PanelWidth = 560, PanelHeight = 440;
constexpr int32_t TimecodeTransportFormButtonWidth = 96, TimecodeTransportFormButtonHeight = 36, TimecodeTransportFormGap = 8;

// Tags of the buttons: frame rate indexes, sources, outputs and machines.
constexpr int32_t FrameRateTags[] = {1, 2, 3, 5};
// Paired by position with FrameRateTags. Rates 4 and 6 are the drop variants of 3 and 5 and have
// no button here; the drop frame button selects them.
constexpr const char* FrameRateCaptions[] = {"24", "25", "29.97", "30"};
constexpr const char* SourceCaptions[] = {"MASTER", "SMPTE", "MIDI", "9 pin Direct", "9 pin Eaves"};
// MachineCaptions and the three per-machine button arrays use the same order, so one index means
// the same machine in all of them. Each tag is also the machine's bit number in the stored sets.
constexpr int32_t MachineTags[] = {tmSMPTE, tmMIDI, tm9pin, tm9pinEavesdrop};
constexpr const char* MachineCaptions[] = {"SMPTE", "MIDI", "9 pin D", "9 pin E"};

// Returns a reference so that callers can clear the slot and the panel command can give its
// address to the form.
TTimecodeTransportForm*& PanelForm() {
    static TTimecodeTransportForm* f = nullptr;
    return f;
}

// Only forgets the panel; it does not close or free it.
void ResetPanelForm() { PanelForm() = nullptr; }

// Tests one bit of a byte-wide set: with Set 12 (binary 1100), numbers 2 and 3 give true. Number
// must not be negative or reach the width of an int, since such a shift is undefined.
bool Bit(uint8_t Set, int32_t Number) { return (Set >> Number) & 1u; }
bool Is9pin(int32_t Tag) { return Tag == tm9pin || Tag == tm9pinEavesdrop; }

// Consoles whose 9-pin buttons keep the state they were made with.
bool Keeps9pinButtons(uint8_t ConsoleType) {
    return ConsoleType == 16 || ConsoleType == 18 || (ConsoleType >= 25 && ConsoleType <= 27);
}

// Common path of the settings handlers: the section is fixed, Item names the setting, Index the
// output or machine where there is one, and Value the wanted state.
void Execute(uint16_t Item, int32_t Index, int32_t Value) {
    CommandList().Execute(TimecodeCommandSection, Item, Index, Value, true);
}

} // namespace

// Indexes start at 1, so 4 reads Names[3], "29.97 drop". An index of 0, which GetValues treats as
// no rate received, gives an empty caption.
std::string FrameRateName(uint8_t FrameRateIndex) {
    static const char* const Names[] = {"24", "25", "29.97", "29.97 drop", "30", "30 drop"};
    return FrameRateIndex >= 1 && FrameRateIndex <= 6 ? Names[FrameRateIndex - 1] : "";
}

// The comparison leaves the slot alone when it is already empty, as after a close by command, or
// holds another instance.
TTimecodeTransportForm::~TTimecodeTransportForm() {
    // Freed by its owner without closing (the application at its end): nothing may reach it.
    if (PanelForm() == this) PanelForm() = nullptr;
}

// Creates and wires the controls but sets no values; FormCreate does the first GetValues once
// everything exists.
TTimecodeTransportForm::TTimecodeTransportForm(TComponent* AOwner) : TTouchForm(AOwner) {
    SetName("TimecodeTransportForm");
    SetBounds(Left(), Top(), PanelWidth, PanelHeight);
    SetTitle("Timecode & Transport");

    auto bevel = [this](const char* Name, int32_t Y, int32_t H) {
        auto* b = Make<tPXBevel32>(this);
        b->SetName(Name);
        b->SetParent(this);
        b->SetBounds(TimecodeTransportFormGap, Y, PanelWidth - 2 * TimecodeTransportFormGap, H);
        return b;
    };
    auto label = [this](const std::string& Name, const std::string& Caption, int32_t X, int32_t Y, int32_t W) {
        auto* l = Make<tPXLabel32>(this);
        l->SetName(Name);
        l->SetParent(this);
        l->SetBounds(X, Y, W, 20);
        l->SetCaption(Caption);
        return l;
    };
    // One helper serves every button because the handler is passed as a member pointer. The
    // buttons latch, so a handler can read Value() as the state the touch asks for.
    auto button = [this](const std::string& Name, const std::string& Caption, int32_t Tag, int32_t X, int32_t Y,
                         void (TTimecodeTransportForm::*Handler)(TObject*)) {
        auto* b = Make<tPXButton32>(this);
        b->SetName(Name);
        b->SetParent(this);
        b->SetBounds(X, Y, TimecodeTransportFormButtonWidth, TimecodeTransportFormButtonHeight);
        b->SetCaption(Caption);
        b->SetAlignment(taCenter);
        b->SetLatching(true);
        b->Tag = Tag;
        b->OnChange = [this, Handler](TObject* S) { (this->*Handler)(S); };
        return b;
    };
    // Left edge of column i: 16 for column 0, 120 for column 1, 432 for column 4.
    auto column = [](int i) { return 2 * TimecodeTransportFormGap + i * (TimecodeTransportFormButtonWidth + TimecodeTransportFormGap); };

    // Frame rate.
    FrameRateBevel = bevel("FrameRateBevel", 36, 92);
    label("FrameRateLabel", "frame rate", 2 * TimecodeTransportFormGap, 40, 200);
    // The name carries the tag, not the position, so the fourth button is "FrameRate5Button".
    for (int i = 0; i < 4; ++i)
        FrameRateButtons[i] = button("FrameRate" + std::to_string(FrameRateTags[i]) + "Button", FrameRateCaptions[i],
                                     FrameRateTags[i], column(i), 62, &TTimecodeTransportForm::FrameRateButtonChange);
    DropFrameButton = button("DropFrameButton", "drop frame", 0, column(4), 62,
                             &TTimecodeTransportForm::DropFrameButtonChange);
    ReceivedLabel = label("ReceivedLabel", "received", 2 * TimecodeTransportFormGap, 102, 80);
    ReceivedRateLabel = label("ReceivedRateLabel", "", 2 * TimecodeTransportFormGap + 84, 102, 100);
    MismatchLabel = label("MismatchLabel", "mismatch", 2 * TimecodeTransportFormGap + 190, 102, 100);

    // Timecode source.
    SourceBevel = bevel("SourceBevel", 136, 72);
    label("SourceLabel", "timecode source", 2 * TimecodeTransportFormGap, 140, 200);
    // Tags run from 1 to 5 and must equal the stored TimecodeSource values, because GetValues
    // compares them directly.
    for (int i = 0; i < 5; ++i)
        SourceButtons[i] = button("SourceButton" + std::to_string(i + 1), SourceCaptions[i], i + 1, column(i), 164,
                                  &TTimecodeTransportForm::SourceButtonChange);

    // Timecode and machine-control outputs.
    OutputsBevel = bevel("OutputsBevel", 216, 72);
    label("SendTimecodeLabel", "send timecode to", 2 * TimecodeTransportFormGap, 220, 2 * TimecodeTransportFormButtonWidth);
    label("SendMachineControlLabel", "send machine control to", column(2), 220, 3 * TimecodeTransportFormButtonWidth);
    // The tags of the output buttons double as bit numbers in TimecodeSend or TransportSend and as
    // the Index of their commands.
    TimecodeSMPTEButton = button("TimecodeSMPTEButton", "SMPTE", tmSMPTE, column(0), 244,
                                 &TTimecodeTransportForm::TimecodeOutputButtonChange);
    TimecodeMIDIButton = button("TimecodeMIDIButton", "MIDI", tmMIDI, column(1), 244,
                                &TTimecodeTransportForm::TimecodeOutputButtonChange);
    MachineMIDIButton = button("MachineMIDIButton", "MIDI", tmMIDI, column(2), 244,
                               &TTimecodeTransportForm::MachineControlButtonChange);
    Machine9pinButton = button("Machine9pinButton", "9 pin", tm9pin, column(3), 244,
                               &TTimecodeTransportForm::MachineControlButtonChange);
    MachineMirroredButton = button("MachineMirroredButton", "Mirrored_Consoles", tmMirrored, column(4), 244,
                                   &TTimecodeTransportForm::MachineControlButtonChange);

    // Machines off-line, their links to "ALL", and "ALL".
    OffLineBevel = bevel("OffLineBevel", 296, 136);
    label("OffLineLabel", "OFF-LINE", 2 * TimecodeTransportFormGap, 300, 200);
    for (int i = 0; i < 4; ++i) {
        const std::string m = std::to_string(MachineTags[i]);
        OffLineButtons[i] = button("OffLineButton" + m, MachineCaptions[i], MachineTags[i], column(i), 324,
                                   &TTimecodeTransportForm::OffLineButtonChange);
        // The link button and its dark twin share the same bounds, tag and handler; FormCreate
        // decides which of the two is visible.
        LinkButtons[i] = button("LinkButton" + m, "link", MachineTags[i], column(i), 368,
                                &TTimecodeTransportForm::LinkButtonChange);
        LinkDarkButtons[i] = button("LinkDarkButton" + m, "link", MachineTags[i], column(i), 368,
                                    &TTimecodeTransportForm::LinkButtonChange);
    }
    AllOffLineButton = button("AllOffLineButton", "ALL", 0, column(4), 324,
                              &TTimecodeTransportForm::AllOffLineButtonChange);

    if (CloseButton) CloseButton->OnChange = [this](TObject* S) { CloseButtonChange(S); };
    // Subscribed last because GetValues uses the button pointers without null checks; a change
    // arriving earlier would reach controls not yet made.
    FSettingsChanged = TimecodeSettingsChanged().Subscribe([this] { GetValues(); });
}

// The base class runs first, then the panel is centred: at its built size of 560 by 440 it lands
// at 488, 804.
void TTimecodeTransportForm::FormCreate(TObject* Sender) {
    TTouchForm::FormCreate(Sender);
    SetBounds((ScreenAreaWidth - Width()) / 2, (ScreenAreaHeight - Height()) / 2, Width(), Height());
    for (int i = 0; i < 4; ++i) {
        LinkButtons[i]->SetVisible(false);
        LinkButtons[i]->SetEnabled(false);
        LinkDarkButtons[i]->SetVisible(true);
    }
    // The 9-pin machines are not driven from this panel.
    SourceButtons[3]->SetEnabled(false);
    SourceButtons[4]->SetEnabled(false);
    Machine9pinButton->SetEnabled(false);
    for (int i = 0; i < 4; ++i)
        if (Is9pin(MachineTags[i])) {
            OffLineButtons[i]->SetEnabled(false);
            LinkButtons[i]->SetEnabled(false);
            LinkDarkButtons[i]->SetEnabled(false);
        }
    for (tPXBevel32* b : {FrameRateBevel, SourceBevel, OutputsBevel, OffLineBevel}) {
        b->SetBorderColour1(clWhite);
        b->SetBorderColour2(clWhite);
    }
    // Scales the bevel's present colour and writes it back, so running this twice would scale it
    // twice.
    OffLineBevel->SetColor(ScaleColour(OffLineBevel->Color(), 0.3f));
    GetValues();
}

// Redraws the whole panel from the stored settings. Besides following setting changes, it is how a
// refused or meaningless touch is undone on the screen.
void TTimecodeTransportForm::GetValues() {
    const tConsoleRec& r = ConsoleMapGlobals().ConsoleRec;
    const tTimecodeGlobals& g = TimecodeGlobals();
    const uint8_t rate = r.FrameRateIndex;
    // A drop rate lights two buttons: rate 4 lights 29.97 and drop frame, rate 6 lights 30 and
    // drop frame.
    FrameRateButtons[0]->SetValue(rate == 1);
    FrameRateButtons[1]->SetValue(rate == 2);
    FrameRateButtons[2]->SetValue(rate == 3 || rate == 4);
    FrameRateButtons[3]->SetValue(rate == 5 || rate == 6);
    DropFrameButton->SetValue(rate == 4 || rate == 6);
    // Rates 1 and 2 (24 and 25) have no drop variant to choose.
    DropFrameButton->SetEnabled(rate != 1 && rate != 2);
    ReceivedRateLabel->SetCaption(FrameRateName(g.ReceivedFrameRateIndex));
    // A received index of 0 never counts as a mismatch. Otherwise the comparison is exact, so
    // receiving 3 (29.97) while set to 4 (29.97 drop) shows the label.
    MismatchLabel->SetVisible(g.ReceivedFrameRateIndex != 0 && g.ReceivedFrameRateIndex != rate);

    const bool keep9pin = Keeps9pinButtons(Session().ConsoleType);
    for (tPXButton32* b : SourceButtons)
        if (!Is9pin(b->Tag) || !keep9pin) b->SetValue(r.TimecodeSource == b->Tag);

    TimecodeSMPTEButton->SetValue(Bit(r.TimecodeSend, tmSMPTE));
    // While SMPTE is the source its output button cannot be touched, but it still shows the stored
    // bit.
    TimecodeSMPTEButton->SetEnabled(r.TimecodeSource != tcs_SMPTE);
    TimecodeMIDIButton->SetValue(Bit(r.TimecodeSend, tmMIDI));
    MachineMIDIButton->SetValue(Bit(r.TransportSend, tmMIDI));
    MachineMirroredButton->SetValue(Bit(r.TransportSend, tmMirrored));
    // Tested before the console type, so with the eavesdrop source the button goes dark and
    // disabled even on consoles that otherwise keep its state.
    if (r.TimecodeSource == tcs_9pinEavesdrop) {
        Machine9pinButton->SetValue(0);
        Machine9pinButton->SetEnabled(false);
    } else if (!keep9pin) {
        Machine9pinButton->SetEnabled(true);
        Machine9pinButton->SetValue(Bit(r.TransportSend, tm9pin));
    }

    for (int i = 0; i < 4; ++i) {
        if (Is9pin(MachineTags[i]) && keep9pin) continue;
        OffLineButtons[i]->SetValue(Bit(g.OffLineMachines, MachineTags[i]));
        LinkButtons[i]->SetValue(Bit(r.OffLineFilters, MachineTags[i]));
        // The twin must follow the link, since it is the one on view and LinkButtonChange reads
        // the value of whichever button was touched.
        LinkDarkButtons[i]->SetValue(LinkButtons[i]->Value());
    }
    const uint8_t linked = r.OffLineFilters;
    // Lit only when every linked machine is off-line. With links 12 (machines 2 and 3), off-line
    // set 4 leaves it dark and 28 lights it, as 28 & 12 is 12. Without the test for 0, having no
    // links at all would light it.
    AllOffLineButton->SetValue(linked != 0 && (g.OffLineMachines & linked) == linked);
}

// Called before a command is run. On refusal the latching button already shows the new state, so
// GetValues puts the stored one back.
bool TTimecodeTransportForm::Allowed(tPXButton32* Button) {
    if (CheckLiveSecurity(Button, TimecodeSecuritySection, 0)) return true;
    GetValues();
    return false;
}

// Keeps the drop choice when moving between 29.97 and 30: with drop frame lit, tag 3 sends 4 and
// tag 5 sends 6. For 24 and 25 the drop button is ignored.
void TTimecodeTransportForm::FrameRateButtonChange(TObject* Sender) {
    auto* b = static_cast<tPXButton32*>(Sender);
    if (!Allowed(b)) return;
    int32_t rate = b->Tag;
    if ((rate == 3 || rate == 5) && DropFrameButton->Value() != 0) ++rate;
    Execute(ttFrameRate, 0, rate);
}

// With 30 lit, turning drop on sends 5 + 1 = 6 and turning it off sends 5. If neither 29.97 nor 30
// is lit no command is run, and GetValues restores the button.
void TTimecodeTransportForm::DropFrameButtonChange(TObject*) {
    if (!Allowed(DropFrameButton)) return;
    // Drop frame belongs to the lit 29.97 or 30 button.
    for (tPXButton32* b : {FrameRateButtons[2], FrameRateButtons[3]})
        if (b->Value() != 0) {
            Execute(ttFrameRate, 0, b->Tag + (DropFrameButton->Value() != 0 ? 1 : 0));
            return;
        }
    GetValues();
}

void TTimecodeTransportForm::SourceButtonChange(TObject* Sender) {
    auto* b = static_cast<tPXButton32*>(Sender);
    if (!Allowed(b)) return;
    Execute(ttTimecodeSource, 0, b->Tag);
}

// Index carries the output and Value its wanted state, so switching MIDI on sends Index tmMIDI
// with Value 1.
void TTimecodeTransportForm::TimecodeOutputButtonChange(TObject* Sender) {
    auto* b = static_cast<tPXButton32*>(Sender);
    if (!Allowed(b)) return;
    Execute(ttSendTimecode, b->Tag, b->Value() != 0 ? 1 : 0);
}

void TTimecodeTransportForm::MachineControlButtonChange(TObject* Sender) {
    auto* b = static_cast<tPXButton32*>(Sender);
    if (!Allowed(b)) return;
    Execute(ttSendMachineControl, b->Tag, b->Value() != 0 ? 1 : 0);
}

void TTimecodeTransportForm::OffLineButtonChange(TObject* Sender) {
    auto* b = static_cast<tPXButton32*>(Sender);
    Execute(ttMachineOffline, b->Tag, b->Value() != 0 ? 1 : 0);
}

// Serves both the link buttons and their dark twins, so the state comes from Sender and not from a
// fixed array.
void TTimecodeTransportForm::LinkButtonChange(TObject* Sender) {
    auto* b = static_cast<tPXButton32*>(Sender);
    Execute(ttMachineOfflineLinks, b->Tag, b->Value() != 0 ? 1 : 0);
}

// Sends just the wanted state, with no machine index; whether the button stays lit is worked out
// from the links in GetValues.
void TTimecodeTransportForm::AllOffLineButtonChange(TObject*) {
    Execute(ttAllMachinesOffline, 0, AllOffLineButton->Value() != 0 ? 1 : 0);
}

// The command closes this very panel, so Execute stays the last step and no member is used after
// it.
void TTimecodeTransportForm::CloseButtonChange(TObject*) {
    BringToFront();
    CommandList().Execute(TimecodeCommandSection, ttPanel, 0, 0, true);
}

TTimecodeTransportForm* TimecodeTransportForm() { return PanelForm(); }

// Works on a reference to the static slot, so opening and closing take effect for the accessor and
// the destructor at once.
void TimecodeTransportPanelCommand(int32_t Index, int32_t Value, bool ToNetwork) {
    TTimecodeTransportForm*& form = PanelForm();
    // Does nothing when a panel is already open, which keeps it to one instance. The form is given
    // the slot's address before it is shown.
    auto open = [&] {
        if (form) return;
        form = CreateForm<TTimecodeTransportForm>(MainUnit().MainForm);
        form->SetVarPointer(&form);
        form->Show();
    };
    // The slot is emptied before Close, so code that runs during the closing finds no open panel
    // and the destructor has nothing left to clear.
    auto close = [&] {
        if (!form) return;
        TTimecodeTransportForm* f = form;
        form = nullptr;
        f->Close();
    };
    // Value 2 without a panel changes nothing here but still goes on to the layout mark and the
    // broadcast; an unknown value returns before both.
    switch (Value) {
        case -1: form ? close() : open(); break;
        case 0: close(); break;
        case 1: open(); break;
        case 2:
            if (form && form->IsOnTop()) close();
            else if (form) form->BringToFront();
            break;
        default: return;
    }
    ExternalCalls().MarkRemoteLayoutChanged("TimecodeTransportPanel");
    // Value goes out as it came in: a toggle is sent as -1, not as the state it led to.
    if (ToNetwork) LinkCalls().NetBroadcastMirrorCommand(TimecodeCommandSection, ttPanel, Index, false, Value);
}

// The Find test makes a second call harmless: the item is created once and its handler stays.
void RegisterTimecodeTransportPanelCommand() {
    tCommandList& list = CommandList();
    if (list.Find(TimecodeCommandSection, ttPanel)) return;
    list.CreateItem(TimecodeCommandSection, ttPanel, "Timecode & Transport panel", TimecodeCommandSection,
                    [](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool ToNetwork) {
                        TimecodeTransportPanelCommand(Index, Value, ToNetwork);
                    },
                    0, 1);
}

// The initializer does the work: it registers the reset during static initialization, and the
// variable itself is not read.
[[maybe_unused]] const bool TimecodeTransportFormResetRegistered = RegisterUnitReset("TimecodeTransportForm", &ResetPanelForm);

} // namespace zx
