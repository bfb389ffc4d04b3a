/*
 * Runs the window of numbered macro keys and their labels. MacroLabelsCommand opens and closes it
 * and passes the change on; the open window is found through the pointer behind OpenForm. A key
 * press goes to the macro calls, unless the current bank is reserved for transport: then the
 * leading keys drive transport controllers through the tallies in FTransport. GetValues fills the
 * macro keys from the macro list, and ConnectTransportButtons settles the transport keys before
 * calling it.
 */
#include "surfaces/forms/MacroLabels.h"

#include <cmath>
#include <string>

#include "foundation/Controller.h"
#include "foundation/ExternalCalls.h"
#include "foundation/LinkCalls.h"
#include "foundation/LogFile.h"
#include "foundation/MacroCalls.h"
#include "foundation/SessionState.h"
#include "foundation/ViewsChanged.h"
#include "macros/MacroData.h"
#include "platform/widgets/StdCtrls.h"
#include "platform/UnitState.h"
#include "session/forms/MainUnit.h"
#include "snapshots/automation/TransportModules.h"
#include "ui/ControlTally.h"

namespace zx {

namespace {

// Returns the pointer by reference, so callers can both set it and pass its address on.
TMacroLabelsForm*& OpenForm() {
    static TMacroLabelsForm* f = nullptr;
    return f;
}
void ResetMacroLabelsForm() { OpenForm() = nullptr; }
[[maybe_unused]] const bool MacroLabelsResetRegistered = RegisterUnitReset("MacroLabels", &ResetMacroLabelsForm);

// The designed colours: red, green, blue.
// Named apart from the touch form's style field FormColour, which would hide it.
constexpr TColor MacroLabelsColour = 0x444444;   // 68, 68, 68
// The low byte is red: 0x47 is 71, 0x54 is 84 and 0x58 is 88.
constexpr TColor KeyColour = 0x585447;         // 71, 84, 88
constexpr TColor LabelColour = 0xE3E3D7;       // 215, 227, 227
constexpr TColor TitleShadowColour = 0x645F33; // 51, 95, 100
constexpr TColor CloseColour = 0x55512B;       // 43, 81, 85
constexpr int32_t ColumnWidth = 48;
// The picture the keys, numbers and labels lie on.
constexpr int32_t ImageLeft = 4, ImageTop = 27;

struct tTransportKey {
    uint8_t Controller;
    const char* Label;
};
// The position in the table is the switch number, counted from 0, so the order decides which key
// does what.
constexpr std::array<tTransportKey, TransportSwitchCount> TransportKeys{{
    {tcRewind, "REW"}, {tcFastForward, "FF"}, {tcPlay, "PLAY"}, {tcStop, "STOP"}, {tcRecord, "REC"}}};

bool IsSwitchMacro(const tMacroRec& M) { return M.AssignedType == matSmartKeyOn || M.AssignedType == matSmartKeyOff; }

} // namespace

// ReservedForTransport holds one bit per bank: with the value 4, bank 2 is reserved, since (4 >>
// 2) & 1 is 1. Within a reserved bank switches 0 to 9 all count as reserved; a bank outside 0 to
// 15 never does.
bool SwitchReservedForTransport(const tMacrosList& List, int32_t Switch) {
    if (Switch < 0 || Switch >= 10) return false;
    const int32_t bank = List.SmartKeyBank;
    return bank >= 0 && bank < 16 && (List.ReservedForTransport >> bank) & 1;
}

TMacroLabelsForm* MacroLabelsForm() { return OpenForm(); }

tListenerList<bool>& MacroLabelsShown() {
    static tListenerList<bool> l{"MacroLabels.Shown"};
    return l;
}

// Value 1 opens, 0 and 2 close, and -1 toggles; other values are logged and refused.
void MacroLabelsCommand(bool Echo, int32_t Value) {
    if (Value < -1 || Value > 2) {
        WriteLogLine("Macro labels: value " + std::to_string(Value) + " refused");
        return;
    }
    TMacroLabelsForm*& form = OpenForm();
    if (Value == -1) Value = form ? 0 : 1;
    if (Value == 2) Value = 0;
    // A window already in the wanted state ends the command here, so nothing is announced or
    // broadcast twice.
    if ((form != nullptr) == (Value != 0)) return;
    if (form) {
        form->Close();
    } else {
        form = CreateForm<TMacroLabelsForm>(MainUnit().MainForm);
        form->Show();
    }
    if (!MacroLabelsShown().Empty()) MacroLabelsShown().Announce(Value != 0);
    // By now Value is 0 or 1, so the other side is told the state to take rather than to toggle
    // its own.
    if (Echo) LinkCalls().NetBroadcastMirrorCommand(MacroLabelsCommandSection, 0, 0, false, Value);
    ExternalCalls().MarkRemoteLayoutChanged("MacroLabels");
    ViewsChanged() = true;
}

TMacroLabelsForm::TMacroLabelsForm(TComponent* AOwner) : TTouchForm(AOwner) {
    SetName("MacroLabelsForm");
    SetCaption("MacroLabelsForm");
    SetClientWidth(408);
    SetClientHeight(100);
    SetColor(MacroLabelsColour);
    SetTitle("Macro Buttons");
    if (TitleLabel1) TitleLabel1->SetBounds(TitleLabel1->Left(), TitleLabel1->Top(), 355, 19);
    if (TitleLabel2) {
        TitleLabel2->SetBounds(TitleLabel2->Left(), TitleLabel2->Top(), 355, 19);
        TitleLabel2->SetColor(TitleShadowColour);
    }
    if (CloseButton) {
        CloseButton->SetBounds(358, CloseButton->Top(), CloseButton->Width(), 19);
        CloseButton->SetColor(CloseColour);
        CloseButton->OnChange = [this](TObject* S) { CloseButtonChange(S); };
    }

    MacroLabelsImage = Make<tPXBevel32>(this);
    MacroLabelsImage->SetName("MacroLabelsImage");
    MacroLabelsImage->SetParent(this);
    MacroLabelsImage->SetBounds(ImageLeft, ImageTop, 400, 70);
    MacroLabelsImage->SetColor(MacroLabelsColour);
    MacroLabelsImage->TouchRect = {};

    for (int32_t i = 0; i < MacroLabelsSwitchCount; ++i) {
        const std::string n = std::to_string(i + 1);
        auto* key = Make<tPXButton32>(this);
        key->SetName("MacroButton" + n);
        key->SetParent(this);
        // Keys stand 48 pixels apart: the first at 4 + 21 = 25, the second at 73. Number and label
        // use the same step, so the 48 wide labels touch each other.
        key->SetBounds(ImageLeft + 21 + ColumnWidth * i, ImageTop + 6, 22, 22);
        key->SetColor(KeyColour);
        key->Font().SetName("Arial");
        key->Font().SetHeight(-8);
        key->Font().SetColor(clWhite);
        // Switch number plus one; SwitchOf takes the one off again.
        key->MessageHeader = static_cast<uint32_t>(i + 1);
        key->SetLatching(false);
        key->SetEditable(false);
        key->OnTouch = [this](TObject* S) { MacroButtonTouch(S); };
        key->OnRelease = [this](TObject* S) { MacroButtonRelease(S); };
        MacroButtons[static_cast<size_t>(i)] = key;

        auto* number = Make<TLabel>(this);
        number->SetName("Number" + n + "Label");
        number->SetParent(this);
        number->Font().SetName("Arial");
        number->Font().SetHeight(-9);
        number->Font().SetColor(clWhite);
        number->SetBounds(ImageLeft + 12 + ColumnWidth * i, ImageTop + 12, number->Width(), number->Height());
        number->SetCaption(n);
        NumberLabels[static_cast<size_t>(i)] = number;

        auto* label = Make<tPXLabel32>(this);
        label->SetName("MacroLabel" + n);
        label->SetParent(this);
        label->SetBounds(ImageLeft + 8 + ColumnWidth * i, ImageTop + 30, ColumnWidth, 32);
        label->SetColor(LabelColour);
        label->SetBorderSize(1);
        label->SetBorderColour1(clBlack);
        label->Font().SetName("Arial");
        label->Font().SetHeight(-9);
        label->Font().SetColor(clWindowText);
        label->SetAlignment(taCenter);
        MacroLabels[static_cast<size_t>(i)] = label;
    }
}

// Clears the pointer if it still names this form, so another form's entry survives.
TMacroLabelsForm::~TMacroLabelsForm() {
    if (OpenForm() == this) OpenForm() = nullptr;
}

void TMacroLabelsForm::BeforeDestruction() {
    // The transport keys leave the controllers' tallies before the keys go.
    for (auto& t : FTransport) t.reset();
    TTouchForm::BeforeDestruction();
}

void TMacroLabelsForm::FormCreate(TObject* Sender) {
    const uint8_t type = Session().ConsoleType;
    // Types 15 and 18 put the window at the right edge, 15 and 16 at the bottom, others at the top
    // left. With a Width of 408, type 15 gives a left of 1536 - 408 = 1128.
    const int32_t left = (type == 15 || type == 18) ? 1536 - Width() : 0;
    const int32_t top = (type == 15 || type == 16) ? 2048 - Height() : 0;
    SetBounds(left, top, Width(), Height());
    for (int32_t i = 0; i < MacroLabelsSwitchCount; ++i) {
        tPXLabel32& label = *MacroLabels[static_cast<size_t>(i)];
        label.CRchar = ',';
        label.TouchRect = {};
        // The whole column from the top of the picture to the bottom of the label presses the key.
        TRect r = label.BoundsRect();
        // As the constructor lays it out, the first key's area runs from (12, 27) to (60, 89). The
        // label's own touch area was emptied above so that it does not compete with the key.
        r.Top = MacroLabelsImage->Top();
        MacroButtons[static_cast<size_t>(i)]->TouchRect = r;
    }
    TTouchForm::FormCreate(Sender);
    SetVarPointer(&OpenForm());
    IniParameter = 1;
    ExpandButtonTouchAreas(this, 6);
    // Tests for a reservation in any bank, not just the current one. Both branches end in
    // GetValues, so the macro keys are filled either way.
    if (MacrosList().ReservedForTransport != 0) ConnectTransportButtons();
    else GetValues();
}

void TMacroLabelsForm::FormClose(TObject* Sender, TCloseAction& Action) {
    IniParameter = 0;
    TTouchForm::FormClose(Sender, Action);
}

// A switch can have an "on" macro, an "off" macro or both. The one that matches the switch's state
// gives the key its value and label. A lone macro that does not match still gives the label, while
// the value stays at the 0 set at the start. If several match, the last in the list wins. Reserved
// switches are left to ConnectTransportButtons.
void TMacroLabelsForm::GetValues() {
    const tMacrosList& list = MacrosList();
    std::array<bool, MacroLabelsSwitchCount> reserved{}, hasMacro{};
    std::array<int32_t, MacroLabelsSwitchCount> counts{};
    for (int32_t s = 0; s < MacroLabelsSwitchCount; ++s) {
        reserved[static_cast<size_t>(s)] = SwitchReservedForTransport(list, s);
        if (!reserved[static_cast<size_t>(s)]) MacroButtons[static_cast<size_t>(s)]->SetValue(0);
    }
    // Counted in a pass of its own, because the next loop must know whether a macro is the
    // switch's only one before it comes to any other.
    for (const tMacroRec* m : list)
        if (IsSwitchMacro(*m) && m->AssignedIndex < MacroLabelsSwitchCount) ++counts[m->AssignedIndex];
    for (const tMacroRec* m : list) {
        if (!IsSwitchMacro(*m) || m->AssignedIndex >= MacroLabelsSwitchCount) continue;
        const size_t s = m->AssignedIndex;
        hasMacro[s] = true;
        if (reserved[s]) continue;   // a transport key keeps its value and label
        const bool on = m->AssignedType == matSmartKeyOn;
        if (list.ButtonStates[s] == on) {
            MacroButtons[s]->SetValue(on ? 1 : 0);
            MacroLabels[s]->SetCaption(m->Name.str());
        } else if (counts[s] == 1) {
            MacroLabels[s]->SetCaption(m->Name.str());
        }
    }
    for (size_t s = 0; s < MacroLabelsSwitchCount; ++s)
        if (!reserved[s] && !hasMacro[s]) MacroLabels[s]->SetCaption("");
}

// Brings each key in line with the current bank's reservation and can be called again after a
// change: existing tallies are kept and refreshed, and those of keys no longer reserved are
// dropped.
void TMacroLabelsForm::ConnectTransportButtons() {
    const tMacrosList& list = MacrosList();
    for (int32_t k = 0; k < MacroLabelsSwitchCount; ++k) {
        const size_t s = static_cast<size_t>(k);
        if (!SwitchReservedForTransport(list, k)) {
            // FTransport has no entries for the keys past the transport's, hence the test on k.
            if (k < TransportSwitchCount) FTransport[s].reset();
            MacroButtons[s]->SetValue(0);
            MacroLabels[s]->SetCaption("");
        } else if (k < TransportSwitchCount) {
            // If no controller is found the tally stays null: the key still shows its transport
            // label, a touch does nothing, and the next call tries again.
            if (!FTransport[s])
                if (tController* c = TransportModule().FindController(0, TransportKeys[s].Controller))
                    FTransport[s] = std::make_unique<tControlTally>(*MacroButtons[s], *c, "MacroLabelsForm");
            if (FTransport[s]) FTransport[s]->RefreshValue();
            MacroLabels[s]->SetCaption(TransportKeys[s].Label);
        } else {
            // A reserved key past the transport's carries nothing, as on the surface.
            MacroButtons[s]->SetValue(0);
            MacroLabels[s]->SetCaption("");
        }
    }
    // Fills in the macros of the keys that were just blanked; it skips reserved ones, so the
    // transport labels stay.
    GetValues();
}

// Null for a switch outside the transport range, and for one without a tally.
tController* TMacroLabelsForm::TransportController(int32_t Switch) const {
    if (Switch < 0 || Switch >= TransportSwitchCount) return nullptr;
    const auto& t = FTransport[static_cast<size_t>(Switch)];
    return t ? t->Controller() : nullptr;
}

// Gives -1 for a sender that is not a button; both handlers refuse it by their range test.
int32_t TMacroLabelsForm::SwitchOf(TObject* Key) const {
    auto* b = dynamic_cast<tPXButton32*>(Key);
    return b ? static_cast<int32_t>(b->MessageHeader) - 1 : -1;
}

void TMacroLabelsForm::MacroButtonTouch(TObject* Sender) {
    const int32_t s = SwitchOf(Sender);
    if (s < 0 || s >= MacroLabelsSwitchCount) return;
    // A reserved key never reaches the macro calls, even when it has no controller. Otherwise the
    // controller gets the value the key holds at the touch.
    if (SwitchReservedForTransport(MacrosList(), s)) {
        if (tController* c = TransportController(s))
            c->SurfaceInput(CurrentTimecode(), static_cast<float>(MacroButtons[static_cast<size_t>(s)]->Value()));
        return;
    }
    MacroCalls().MacroSwitchReceived(0, s, true);
}

void TMacroLabelsForm::MacroButtonRelease(TObject* Sender) {
    const int32_t s = SwitchOf(Sender);
    // Transport keys act on the touch alone, so their release is dropped here; a macro switch
    // reports both.
    if (s < 0 || s >= MacroLabelsSwitchCount || SwitchReservedForTransport(MacrosList(), s)) return;
    MacroCalls().MacroSwitchReceived(0, s, false);
}

// Closes through the command rather than directly, so that listeners and the link hear of it.
void TMacroLabelsForm::CloseButtonChange(TObject*) { MacroLabelsCommand(true, 0); }

} // namespace zx
