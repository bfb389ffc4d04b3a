// The matrix inputs screen.
#include "io/forms/MatrixInputsForm.h"
#include "io/forms/PanelControls.h"
#include "ui/PanelCommand.h"
#include "channel_forms/forms/Channel.h"
#include "channel_forms/forms/ExpandedFormCalls.h"
#include "surfaces/forms/TouchTurner.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Group.h"
#include "foundation/LinkCalls.h"
#include "foundation/LogFile.h"
#include "foundation/Module.h"
#include "foundation/SessionListeners.h"
#include "foundation/ViewsChanged.h"
#include "io/MatrixInputs.h"
#include "platform/Exceptions.h"
#include "platform/Timers.h"
#include "platform/UnitState.h"
#include "session/forms/MainUnit.h"
#include "surfaces/SurfaceCommands.h"
#include "surfaces/forms/PanelCommands.h"
#include "snapshots/PresetCommands.h"
#include "snapshots/Presets.h"
#include "ui/KeyPad.h"
#include "ui/Scrollers32.h"
#include "ui/Sliders32.h"
#include "ui/TouchTurnerCalls.h"
#include "ui/WarningForms.h"

namespace zx {

namespace {

// The strips stand 60 pixels apart; their send rows start 40 pixels below their tops.
constexpr int32_t StripPitch = 60, StripSendsTop = 40, MatrixInputsFormStripsLeft = 10, MatrixInputsFormStripsTop = 30;
// Parameter number of a send's level controller. It picks the controller whose lock is checked
// before the keypad opens, and tells level changes from the other send changes.
constexpr uint8_t ParamLevel = 36;
// Top bit of ConsoleRec.InputAssignment, set while single assignment is on. The code sets and
// clears it with masks so that the other seven bits survive.
constexpr uint8_t SingleAssignBit = 0x80;
constexpr TColor SafeOnCaption = 0x0000FF;
// The alias assignment display of the strips is asked for by this command.
constexpr uint16_t AliasAssignSection = 1870, AliasAssignSubID = 0;
// The option commands of the keypad's unit keys: the matrix inputs' delay unit, the beats per bar.
constexpr uint16_t OptionsCommandSection = 600, RepeatsPerBarSubID = 89, MatrixInputDelayUnitsSubID = 93;
// These are positions in the key table of DelayUnitsButtonChange, where DecBPBButton stands at 10
// and IncBPBButton at 11. Moving the buttons in that table means changing these too.
constexpr int32_t LessRepeatsKey = 10, MoreRepeatsKey = 11;
// Bit of ConsoleRec.LCDoptions that, together with the theatre flag, fixes delay entry to
// milliseconds. SetNodeEditVisible tests the same bit as a literal, so the two must stay equal.
constexpr uint16_t WholeMillisecondsOption = 0x20;
// The blink of "clear" keeps the pace of the program's other blinking keys.
constexpr uint32_t ClearFlashInterval = 250;

// Holds the one open screen: the constructor sets it, and FormClose, the destructor and the unit
// reset clear it.
TMatrixInputsForm*& ScreenForm() {
    static TMatrixInputsForm* f = nullptr;
    return f;
}

[[maybe_unused]] const bool MatrixInputsFormResetRegistered = RegisterUnitReset("MatrixInputsForm", [] { ScreenForm() = nullptr; });

// Gives null without a console, without a matrix input group, or for an index outside the group.
// SetChannels relies on this when the scroll position puts a strip past the last input.
tChannel* MatrixInputChannel(int32_t n) {
    tConsole* c = Console();
    tGroup* g = c ? c->FindGroup(ctMatrixInputs) : nullptr;
    return (g && n >= 0 && n < g->Count()) ? g->Items(n) : nullptr;
}

} // namespace

// The strips come first because their height places everything below them. Scroll positions are
// restored next, then the controls get their handlers, and the first GetValues comes last, when
// every control it touches exists.
TMatrixInputsForm::TMatrixInputsForm(TComponent* AOwner) : TTouchForm(AOwner) {
    SetName("MatrixInputsForm");
    SetTitle("Matrix Inputs");
    const bool theatre = ConsoleMapGlobals().TheatreFlag;
    StripCount = std::clamp(MatrixInputCount(), 0, MatrixStrips);
    int32_t stripHeight = 0;
    for (int32_t s = 0; s < StripCount; ++s) {
        TChannelForm* strip = ExpandedFormCalls().CreateMatrixInputStripForm(this);
        // A strip that can't be made ends the loop and leaves the remaining entries of Channels
        // null, which is why the other methods test each strip.
        if (!strip) break;
        strip->nWS = 0;
        strip->nStrip = 0;
        strip->SetParent(this);
        strip->SetBounds(MatrixInputsFormStripsLeft + s * StripPitch, MatrixInputsFormStripsTop, strip->Width(), strip->Height());
        strip->Show();
        stripHeight = std::max(stripHeight, strip->Height());
        HookSendControls(*strip);
        Channels[static_cast<size_t>(s)] = strip;
    }
    const int32_t right = MatrixInputsFormStripsLeft + std::max(StripCount, 1) * StripPitch;
    // Twelve strips give a right edge of 730 and a width of 760; four give 250, and the minimum of
    // 700 applies. The 124 pixels below the strips hold the scroller and the rows of buttons.
    SetBounds(0, 0, std::max(right + 30, 700), MatrixInputsFormStripsTop + stripHeight + 124);
    const int32_t bottom = MatrixInputsFormStripsTop + stripHeight;
    InputScroller = MakeControl<tHScroller32>(this, "InputScroller", "", MatrixInputsFormStripsLeft, bottom + 4, right - MatrixInputsFormStripsLeft, 16);
    SendScroller = MakeControl<tVScroller32>(this, "SendScroller", "", right + 4, MatrixInputsFormStripsTop + StripSendsTop, 16,
                                             std::max(stripHeight - StripSendsTop, 16));
    // The scroller's range never drops below 15, even with fewer inputs; 24 inputs give a maximum
    // of 23. The send scroller does the same with a floor of 7.
    InputScroller->SetCurveMax(static_cast<float>(std::max(15, MatrixInputCount() - 1)));
    InputScroller->SetPageSize(MatrixStrips);
    SendScroller->SetCurveMax(static_cast<float>(std::max(7, MatrixOutputCount() - 1)));
    SendScroller->SetPageSize(MatrixSendRows);
    // The sends kept from the screen's last showing.
    FSendScroll = std::clamp(MatrixInputsGlobals().SendScroll, 0, std::max(0, MatrixOutputCount() - MatrixSendRows));
    // The clamped position is written back, so one kept from a session with more outputs doesn't
    // outlive this opening.
    MatrixInputsGlobals().SendScroll = FSendScroll;
    SendScroller->SetValue(FSendScroll);
    InputScroller->SetValue(MatrixInputsGlobals().InputScroll);
    // ScrollSends takes a step and not a position, so the newly made strips are moved by the whole
    // restored offset.
    for (TChannelForm* strip : Channels)
        if (strip) strip->ScrollSends(FSendScroll);
    // The scroll handlers are attached only after the positions are restored, so restoring them
    // can't run a handler against a half-built screen.
    InputScroller->OnChange = [this](TObject* S) { InputScrollerChange(S); };
    SendScroller->OnChange = [this](TObject* S) { SendScrollerChange(S); };
    SetMessageHandler(umWSController, [this](TMessage& M) { umWSControllerMessage(M); });
    const int32_t y = bottom + 28;
    AllSafeButton = MakeControl<tPXButton32>(this, "AllSafeButton", "all safe", 10, y, 70, 26);
    AssignAllButton = MakeControl<tPXButton32>(this, "AssignAllButton", "all", 90, y, 50, 26);
    AssignClearButton = MakeControl<tPXButton32>(this, "AssignClearButton", "clear", 144, y, 50, 26);
    AssignSingleButton = MakeControl<tPXButton32>(this, "AssignSingleButton", "single", 198, y, 50, 26);
    TouchPromptLabel = MakeControl<tPXLabel32>(this, "TouchPromptLabel", "touch levels to assign to touch-turn rotary", 256, y + 6, 260, 16);
    NumKeyboardButton = MakeControl<tPXButton32>(this, "NumKeyboardButton", "", 256, y + 32, 30, 26);
    NodeEditReadout = MakeControl<tPXLabel32>(this, "NodeEditReadout", "", 290, y + 38, 50, 16);
    NodeEditReadoutLabel = MakeControl<tPXLabel32>(this, "NodeEditReadoutLabel", "dB", 342, y + 38, 26, 16);
    EnterValueLabel = MakeControl<tPXLabel32>(this, "EnterValueLabel", "enter gain value", 370, y + 38, 100, 16);
    AbsoluteButton = MakeControl<tPXButton32>(this, "AbsoluteButton", "abs", 474, y + 32, 40, 26);
    RelativeButton = MakeControl<tPXButton32>(this, "RelativeButton", "rel", 518, y + 32, 40, 26);
    DelaysPageButton = MakeControl<tPXButton32>(this, "DelaysPageButton", "delays", 10, y + 32, 70, 26);
    ScrollBothButton = MakeControl<tPXButton32>(this, "ScrollBothButton", "", right + 4, bottom + 4, 16, 16);
    ScrollBothButton->OnChange = [this](TObject* S) { ScrollBothButtonChange(S); };
    PresetsButton = MakeControl<tPXButton32>(this, "PresetsButton", "presets", 10, y + 64, 70, 26);
    PresetsButton->OnChange = [this](TObject* S) { PresetsButtonChange(S); };
    CurrentPresetLabel = MakeControl<tPXLabel32>(this, "CurrentPresetLabel", "", 90, y + 70, 160, 16);
    EditAliasesButton = MakeControl<tPXButton32>(this, "EditAliasesButton", "assign_aliases", 256, y + 64, 70, 26);
    EditAliasesButton->CRchar = '_';
    EditAliasesButton->SetLatching(true);
    EditAliasesButton->SetVisible(theatre);
    EditAliasesButton->OnChange = [this](TObject* S) { EditAliasesButtonChange(S); };
    NumKeyboardButton->SetLatching(true);
    NumKeyboardButton->OnChange = [this](TObject* S) { NumKeyboardButtonChange(S); };
    NodeEditReadout->SetNumeric(true);
    NodeEditReadout->Decimal = true;
    NodeEditReadout->OnRelease = [this](TObject* S) { NodeEditReadoutRelease(S); };
    SetMessageHandler(WM_MOUSEWHEEL, [this](TMessage& M) { MouseWheelHandler(M); });
    const char* screens[] = {"MASTER", "LEFT", "RIGHT", "FLOAT"};
    // The Tag is the placement number: GetValues compares it with the stored placement and
    // ScreenButtonChange sends it. The order here must therefore stay master, left, right, float.
    for (int32_t i = 0; i < 4; ++i) {
        auto* b = MakeControl<tPXButton32>(this, std::string(screens[i]) + "ScreenButton", screens[i], 90 + i * 44, y + 32, 42, 26);
        b->Tag = i;
        b->SetLatching(true);
        b->OnChange = [this](TObject* S) { ScreenButtonChange(S); };
        ScreenButtons[static_cast<size_t>(i)] = b;
    }
    TouchTurnRotary = MakeControl<tRotary32>(this, "TouchTurnRotary", "", 0, 0, 4, 4);
    TouchTurnSwitch = MakeControl<tPXButton32>(this, "TouchTurnSwitch", "", 0, 0, 4, 4);
    // Drawn nowhere but enabled: the encoder turns the rotary and presses the switch (a hidden
    // drawn control counts as disabled, and the encoder takes no disabled control).
    TouchTurnRotary->SetBounds(0, 0, 0, 0);
    TouchTurnSwitch->SetBounds(0, 0, 0, 0);
    // Turns are read as the distance from the centre value 127, so the rotary has to rest there
    // before its first turn.
    TouchTurnRotary->ResetToCentre();
    for (tPXButton32* b : {AllSafeButton, AssignSingleButton, AbsoluteButton, RelativeButton, DelaysPageButton}) b->SetLatching(true);
    AbsoluteButton->SetValue(1);
    DelaysPageButton->SetVisible(theatre);
    AllSafeButton->OnChange = [this](TObject* S) { AllSafeButtonChange(S); };
    AssignAllButton->OnChange = [this](TObject* S) { AssignAllButtonChange(S); };
    AssignClearButton->OnChange = [this](TObject* S) { AssignClearButtonChange(S); };
    FlashTimer = Make<TTimer>(this);
    FlashTimer->SetEnabled(false);
    FlashTimer->SetInterval(ClearFlashInterval);
    FlashTimer->OnTimer = [this](TObject* S) { FlashTimerTimer(S); };
    AssignSingleButton->OnChange = [this](TObject* S) { AssignSingleButtonChange(S); };
    for (tPXButton32* b : {AbsoluteButton, RelativeButton}) b->OnChange = [this](TObject* S) { AbsRelButtonChange(S); };
    DelaysPageButton->OnChange = [this](TObject*) { SwitchPage(DelaysPageButton->Value() != 0); };
    TouchTurnRotary->OnChange = [this](TObject* S) { TouchTurnRotaryChange(S); };
    // A press counts only while the encoder belongs to this screen's rotary. The step of 0 is what
    // NodeControllerChange also passes for a switch, as opposed to a turn.
    TouchTurnSwitch->OnTouch = [this](TObject*) {
        if (TouchTurnerCalls().TouchTurnerControl() != TouchTurnRotary) return;
        NodeControl(0, DelaysPage, 0);
        RefreshSendHighlights();
    };
    // The prompt appears from 12 matrix inputs, or from 16 on a theatre console.
    TouchPromptLabel->SetVisible(MatrixInputCount() >= (theatre ? 16 : 12));
    // Replaces the close button's handler so that closing goes through the panel command, which
    // also reaches the network. The button may be absent.
    if (CloseButton) CloseButton->OnChange = [this](TObject* S) { MatrixCloseButtonChange(S); };
    FChanged = SubscribeSession(MatrixInputsChanged, [this] { GetValues(); });
    // A recalled snapshot or preset sets the matrix inputs without telling this list.
    FPresetViews = SubscribeSession(PresetViewChanges, [this](const tPresetViewChange& c) {
        if (c.View != tPresetViewChange::MatrixInputsForm) return;
        GetValues();
        SetChannels(true);
    });
    // Left open across a load, the screen shows the assignments of the session swapped in: a
    // loaded one has none, a failed load's rollback brings the running one's back.
    FSessionSwapped = SessionSwapped().Subscribe([this] { GetValues(); });
    // Set before the touch-turn assignment below, because that call is given no form and
    // MatrixInputsForm() is how other code finds this screen.
    ScreenForm() = this;
    if (AnyNodeAssigned()) AssignTouchTurn(true);
    GetValues();
}

TMatrixInputsForm::~TMatrixInputsForm() {
    if (ScreenForm() == this) ScreenForm() = nullptr;
}

// With the inputs scrolled to 8, strip 3 shows input 11. The result can lie past the last input;
// MatrixInputChannel then returns null.
int32_t TMatrixInputsForm::InputOf(int32_t Strip) const { return MatrixInputsGlobals().InputScroll + Strip; }

// Points the gain, on, delay and delay switch controls of each send at NodeControllerChange, so
// that a change to an assigned send can move all assigned sends. Sends lacking one of these
// controls are allowed for.
void TMatrixInputsForm::HookSendControls(TChannelForm& Strip) {
    for (tSendRec& send : Strip.Sends)
        for (tIndicator32* c : std::initializer_list<tIndicator32*>{send.SendGain(), send.OnButton(), send.SendDelay(), send.DelaySwitch()})
            if (c) c->OnChange = [this](TObject* S) { NodeControllerChange(S); };
}

// Finds the strip by comparing the control's pointer with each send's components. It returns null
// for a control that belongs to no strip, and NodeControllerChange then ignores the change.
TChannelForm* TMatrixInputsForm::StripOf(const TObject* SendControl) const {
    for (TChannelForm* strip : Channels)
        if (strip)
            for (const tSendRec& send : strip->Sends)
                for (const TControl* c : send.SendComponents)
                    if (c && c == SendControl) return strip;
    return nullptr;
}

// Brings the whole screen in line with the console state. While FSettingValues is set, the button
// handlers that test it return at once, so showing a value isn't taken for a press and sent out as
// a command.
void TMatrixInputsForm::GetValues() {
    FSettingValues = true;
    const tConsoleRec& rec = ConsoleMapGlobals().ConsoleRec;
    AssignSingleButton->SetValue((rec.InputAssignment & SingleAssignBit) ? 1 : 0);
    AllSafeButton->SetValue(AllMatrixInputsSafe() ? 1 : 0);
    AllSafeButton->Font().SetColor(AllMatrixInputsSafe() ? SafeOnCaption : clWhite);
    for (tPXButton32* b : ScreenButtons) b->SetValue(b->Tag == MatrixInputsGlobals().Placement ? 1 : 0);
    const tChannel* first = Channels[0] ? Channels[0]->Channel : nullptr;
    // The cast gives null both for a channel with no preset and for an item of another type; the
    // caption is then empty.
    const auto* preset = first ? dynamic_cast<const tPreset*>(first->DataRec.Preset.Item) : nullptr;
    CurrentPresetLabel->SetCaption(preset ? preset->Name.str() : std::string());
    // The flag is a plain bool without nesting. CheckAssignClear can reach CancelNodeEdit, which
    // sets and drops the flag itself, so it is dropped here before that call.
    FSettingValues = false;
    CheckAssignClear();
    SetChannels();
}

// A strip is given its channel only when scrolling or a session change has put a different one
// there. ReadAgain forces it for an unchanged channel too, which a recalled preset needs because
// its values changed behind the same pointer.
void TMatrixInputsForm::SetChannels(bool ReadAgain) {
    for (int32_t s = 0; s < StripCount; ++s) {
        TChannelForm* strip = Channels[static_cast<size_t>(s)];
        if (!strip) continue;
        tChannel* ch = MatrixInputChannel(InputOf(s));
        if (strip->Channel != ch || ReadAgain) strip->SetChannel(ch);
    }
    // Done even when no strip changed channel, since the assignments may have changed on their
    // own.
    RefreshSendHighlights();
}

// Passes -1 where NodeControllerChange passes the band of one send. Strips that aren't visible are
// left out.
void TMatrixInputsForm::RefreshSendHighlights() {
    for (TChannelForm* strip : Channels)
        if (strip && strip->Visible()) ExpandedFormCalls().RefreshMatrixInputStripSends(*strip, -1);
}

// The order matters: SetNodeEditVisible reads the enabled state of the clear button, which
// EnableAssignClear has just set.
void TMatrixInputsForm::CheckAssignClear() {
    EnableAssignClear(AnyNodeAssigned());
    SetNodeEditVisible();
}

void TMatrixInputsForm::EnableAssignClear(bool On) {
    AssignClearButton->SetEnabled(On);
    // The timer is touched only when its state really changes, so the frequent calls from
    // GetValues don't restart the blink and upset its rhythm.
    if (FlashTimer && FlashTimer->Enabled() != On) {
        FlashTimer->SetEnabled(On);
        FFlashOn = false;
    }
    // The blink may have stopped in its lit half, so the button is put out explicitly.
    if (!On) AssignClearButton->SetValue(0);
}

// The numeric entry controls are of use only while sends are assigned, and the enabled clear
// button stands for that. Hiding them also abandons an entry in progress.
void TMatrixInputsForm::SetNodeEditVisible() {
    const bool show = AssignClearButton->Enabled();
    for (TControl* c : std::initializer_list<TControl*>{NumKeyboardButton, NodeEditReadout, NodeEditReadoutLabel,
                                                       EnterValueLabel, AbsoluteButton, RelativeButton})
        c->SetVisible(show);
    if (!show) CancelNodeEdit();
    EnterValueLabel->SetCaption(DelaysPage ? "enter delay value" : "enter gain value");
    if (!DelaysPage) {
        NodeEditReadoutLabel->SetCaption("dB");
    } else if (ConsoleMapGlobals().TheatreFlag && (ConsoleMapGlobals().ConsoleRec.LCDoptions & 0x20)) {
        NodeEditReadoutLabel->SetCaption("mS");
    } else {
        // The caption is more than display: EnterNodeValue hands it to ParseNodeEntry as the unit
        // of the typed number. These texts must stay ones the parser knows.
        static const char* units[] = {"mS", "ft", "M", "bpm", "fps"};
        tConsole* c = Console();
        const tGroup* g = c ? c->FindGroup(ctMatrixInputs) : nullptr;
        // Without a group the unit is "mS"; a unit number above 4 is held to the last entry
        // instead of reading past the table.
        NodeEditReadoutLabel->SetCaption(units[std::min<int32_t>(g ? g->DelayUnits : 0, 4)]);
    }
}

// An unfinished entry is dropped first, as its number was meant for the page being left.
// DelaysPage must be set before CheckAssignClear, which picks the caption and unit from it.
void TMatrixInputsForm::SwitchPage(bool ToDelays) {
    CancelNodeEdit();
    for (TChannelForm* strip : Channels)
        if (strip) ExpandedFormCalls().SwitchMatrixInputStripPage(*strip, ToDelays);
    DelaysPage = ToDelays;
    CheckAssignClear();
    // The encoder's display names the page's sends.
    if (TouchTurnerCalls().TouchTurnerControl() == TouchTurnRotary) AssignTouchTurn(true);
}

void TMatrixInputsForm::AssignTouchTurn(bool On) {
    if (!On) {
        TouchTurnerCalls().TouchTurnerRelease(this);
        return;
    }
    TouchTurnHolderCalls().MatrixInputsAssignTouchTurn(true);
}

// Reads the text as a gain or delay according to the page and applies it to the assigned sends.
// Text that can't be parsed returns false and changes no send; the readout is emptied either way.
bool TMatrixInputsForm::EnterNodeValue(const std::string& Text) {
    const bool absolute = AbsoluteButton->Value() != 0;
    const std::optional<float> v = ParseNodeEntry(Text, NodeEditReadoutLabel->Caption(), DelaysPage, absolute);
    NodeEditReadout->SetCaption("");
    if (!v) return false;
    // The last argument asks for a relative change, hence the inversion of the absolute flag.
    ApplyNodeEntry(*v, DelaysPage, !absolute);
    return true;
}

// Ends an entry without applying it and releases the keypad button. Both the typed text and the
// editor's modified mark are lost here, so a caller that wants them must copy them first.
void TMatrixInputsForm::CancelNodeEdit() {
    if (tPXEdit32* e = NodeEditReadout->Editor) {
        // Marked unmodified before leaving, so that the editor's exit has no change to hand on.
        e->SetModified(false);
        NodeEditReadout->EditorExit(e);
    }
    NodeEditReadout->SetCaption("");
    if (NumKeyboardButton->Value() != 0) {
        // Without the flag, releasing the button could run NumKeyboardButtonChange, which calls
        // back into this method.
        FSettingValues = true;
        NumKeyboardButton->SetValue(0);
        FSettingValues = false;
    }
}

// A tick that arrives after the button was disabled must not light it again.
void TMatrixInputsForm::Flash(bool Toggle) {
    if (AssignClearButton->Enabled()) AssignClearButton->SetValue(Toggle ? 1 : 0);
}

void TMatrixInputsForm::FlashTimerTimer(TObject*) {
    FFlashOn = !FFlashOn;
    Flash(FFlashOn);
}

// Opens or closes numeric entry for the assigned sends. The wanted state is read first because
// CancelNodeEdit releases the button; it is pressed again only once the console lock allows the
// entry.
void TMatrixInputsForm::NumKeyboardButtonChange(TObject*) {
    if (FSettingValues) return;
    const bool wanted = NumKeyboardButton->Value() != 0;
    CancelNodeEdit();
    bool refused = !wanted;
    if (!refused) {
        // The console lock decides on the first matrix input's first send.
        tChannel* ch = MatrixInputChannel(0);
        tModule* m = ch ? ch->FindModule(mtMatrixSend, 0) : nullptr;
        tController* k = m ? m->FindController(0, ParamLevel) : nullptr;
        // Only a failed security check refuses. If the channel, module or controller doesn't
        // exist, there is no lock to ask and the entry goes ahead.
        if (k && !k->SecurityCheck(0)) refused = true;
    }
    if (refused) return;
    FSettingValues = true;
    NumKeyboardButton->SetValue(1);
    FSettingValues = false;
    const tConsoleMapGlobals& cm = ConsoleMapGlobals();
    const bool millisecondsForced = cm.TheatreFlag && (cm.ConsoleRec.LCDoptions & WholeMillisecondsOption);
    NodeEditReadout->SetCaption(DelaysPage ? "" : "-");
    // The keypad mode is a global shared with other users of the keypad, so it is changed only
    // around Edit and put back straight after.
    uint8_t& mode = KeyPadGlobals().KeyPadMode;
    const uint8_t was = mode;
    // Mode 3 is used for delays whose unit can be chosen; gains, and delays fixed to milliseconds,
    // use mode 2. The unit keys further down follow the same condition.
    mode = DelaysPage && !millisecondsForced ? 3 : 2;
    NodeEditReadout->Edit();
    mode = was;
    tPXEdit32* e = NodeEditReadout->Editor;
    if (!e) return;
    // Puts the caret after the "-" that a gain entry starts with, or at 0 when a delay entry
    // starts empty.
    e->SetSelStart(std::min<int32_t>(1, static_cast<int32_t>(e->Text().size())));
    e->OnKeyPress = [this](TObject* S, char& K) { NodeEditReadoutEditorKeyPress(S, K); };
    KeyPadSetEnterButton(NumKeyboardButton);
    KeyPadAllowNegative(e);
    if (DelaysPage && !millisecondsForced) ShowUnitKeys();
}

// Shows the unit keys with the group's current unit and beats per bar. It is called again after
// each change so that the keypad follows.
void TMatrixInputsForm::ShowUnitKeys() {
    tPXEdit32* e = NodeEditReadout->Editor;
    tConsole* c = Console();
    const tGroup* g = c ? c->FindGroup(ctMatrixInputs) : nullptr;
    if (!e || !g) return;
    KeyPadShowUnitButtons(e, g->DelayUnits, g->RepeatsPerBar, [this](TObject* S) { DelayUnitsButtonChange(S); });
}

// Touching the readout works like pressing the keypad button, and does nothing while an entry is
// already open. The button is set under the flag and the handler then called by hand, so it runs
// once.
void TMatrixInputsForm::NodeEditReadoutRelease(TObject*) {
    if (NumKeyboardButton->Value() != 0) return;
    FSettingValues = true;
    NumKeyboardButton->SetValue(1);
    FSettingValues = false;
    NumKeyboardButtonChange(NumKeyboardButton);
}

void TMatrixInputsForm::NodeEditReadoutEditorKeyPress(TObject*, char& Key) {
    if (Key != char(VK_RETURN) && Key != char(VK_ESCAPE)) return;
    tPXEdit32* e = NodeEditReadout->Editor;
    const std::string text = e ? e->Text() : std::string();
    // Text and modified mark are taken before CancelNodeEdit clears them. Return on an untouched
    // editor applies nothing, so the initial "-" of a gain is never parsed by itself.
    const bool enter = e && Key == char(VK_RETURN) && e->Modified();
    // The key is swallowed so that the editor doesn't also act on it.
    Key = 0;
    CancelNodeEdit();
    if (enter) EnterNodeValue(text);
}

// Turns a keypad key into an option command by its place in the table below: places 0 to 4 are the
// delay units, in the order of the captions in SetNodeEditVisible. MetresButton, for example,
// stands at 2 and sends 2, shown as "M".
void TMatrixInputsForm::DelayUnitsButtonChange(TObject* Sender) {
    auto* b = dynamic_cast<tPXButton32*>(Sender);
    auto* pad = b ? dynamic_cast<TKeyPadForm*>(b->Owner()) : nullptr;
    tConsole* c = Console();
    const tGroup* g = c ? c->FindGroup(ctMatrixInputs) : nullptr;
    if (!pad || !g) return;
    const tPXButton32* keys[] = {pad->SecondsButton, pad->FeetButton, pad->MetresButton, pad->BPMButton,
                                 pad->FramesButton,  nullptr,         nullptr,           nullptr,
                                 nullptr,            nullptr,         pad->DecBPBButton, pad->IncBPBButton};
    // A button that isn't in the table gives 12, which fails each test below and ends in the plain
    // return.
    const auto index = static_cast<int32_t>(std::find(std::begin(keys), std::end(keys), b) - std::begin(keys));
    if (index >= 0 && index <= 5) {
        CommandList().Execute(OptionsCommandSection, MatrixInputDelayUnitsSubID, 0, index, true);
    } else if (index == LessRepeatsKey && g->RepeatsPerBar >= 3) {
        // The limits keep the beats per bar within 2 to 32: from 3 a press still goes down to 2,
        // and from 31 the other key still goes up to 32.
        CommandList().Execute(OptionsCommandSection, RepeatsPerBarSubID, 0, g->RepeatsPerBar - 1, true);
    } else if (index == MoreRepeatsKey && g->RepeatsPerBar <= 31) {
        CommandList().Execute(OptionsCommandSection, RepeatsPerBarSubID, 0, g->RepeatsPerBar + 1, true);
    } else {
        return;
    }
    // The readout's unit follows the group's.
    SetNodeEditVisible();
    // Redraws the keys with the unit or beats just chosen.
    ShowUnitKeys();
}

// Jumps both scrollers to their last full page, or back to 0 when both are already there. If only
// one is at its end, the other joins it. The handlers are called directly so that the strips
// follow the new positions.
void TMatrixInputsForm::ScrollBothButtonChange(TObject*) {
    // The last full page and not the scroller's own maximum, which has a floor and may be higher;
    // it is 0 when everything fits.
    const int32_t inputs = std::max(MatrixInputCount() - MatrixStrips, 0);
    const int32_t sends = std::max(MatrixOutputCount() - MatrixSendRows, 0);
    const bool atEnds = InputScroller->Value() == inputs && SendScroller->Value() == sends;
    ScrollBothButton->SetValue(0);
    InputScroller->SetValue(atEnds ? 0 : inputs);
    InputScrollerChange(InputScroller);
    SendScroller->SetValue(atEnds ? 0 : sends);
    SendScrollerChange(SendScroller);
}

// The list opens for the channel of the first strip, so scrolling the inputs changes which one it
// serves.
void TMatrixInputsForm::PresetsButtonChange(TObject*) {
    TChannelForm* first = Channels[0];
    if (!first || !first->Channel) {
        // Nothing opens, so the button is released.
        PresetsButton->SetValue(0);
        return;
    }
    // The list stands above the input scroller.
    first->DisplayPresetsForm(Top() + InputScroller->Top(), 0, PresetsButton);
}

void TMatrixInputsForm::EditAliasesButtonChange(TObject*) {
    if (FSettingValues) return;
    CommandList().Execute(AliasAssignSection, AliasAssignSubID, 0, EditAliasesButton->Value(), true);
}

void TMatrixInputsForm::MouseWheelHandler(TMessage& Message) {
    if (!SurfaceCommandState().MouseWheelTouchTurn) return;
    // The wheel movement is the signed upper half of WParam. The cast through 16 bits keeps the
    // sign: 0xFF88 becomes -120.
    const auto turn = static_cast<int16_t>(static_cast<uint16_t>(Message.WParam >> 16));
    if (turn == 0) return;
    // Each message counts as one step however large its movement, so 120 and 240 both give +1. The
    // handler then takes the step from the rotary and centres it again.
    TouchTurnRotary->SetValue(TouchTurnRotary->Value() + (turn > 0 ? 1 : -1));
    TouchTurnRotaryChange(TouchTurnRotary);
}

// A send that isn't assigned changes alone, through its strip. A change to an assigned one becomes
// a step or a press for NodeControl, which serves all assigned sends.
void TMatrixInputsForm::NodeControllerChange(TObject* Sender) {
    if (FSettingValues) return;
    auto* c = dynamic_cast<tIndicator32*>(Sender);
    tController* k = c ? c->TagController : nullptr;
    TChannelForm* strip = StripOf(Sender);
    if (!k || !strip || !strip->Channel) return;
    // The low byte of the channel ID is the input number and the controller's band the send
    // number; the assignments are kept by this pair.
    const int32_t in = strip->Channel->DataRec.ID & 0xFF, band = k->ID.Band;
    const bool level = k->ID.Parameter == ParamLevel;
    if (!NodeAssigned(in, band)) {
        strip->ControllerChange(Sender);
        if (level) CheckOnSwitch(*k);
    } else if (c->ControlType == ctlRotary) {
        if (k->CurrentResponseLUT) {
            // The step is the distance between the control's new position and the one that matches
            // the controller's present output. A rotary moved to 80 while the output stands at 75
            // gives 5. Without a response table no step can be worked out.
            const int32_t d = c->Value() - k->ResponseLUTIndex(true, k->OutputValue);
            if (d != 0) NodeControl(d, DelaysPage, 0);
        }
    } else {
        // A switch has no distance to travel, so it is passed on as a step of 0.
        NodeControl(0, DelaysPage, 0);
    }
    ExpandedFormCalls().RefreshMatrixInputStripSends(*strip, band);
}

// The strips stay in place and are given other channels. The position must be stored first because
// InputOf reads it from the globals.
void TMatrixInputsForm::InputScrollerChange(TObject*) {
    MatrixInputsGlobals().InputScroll = InputScroller->Value();
    SetChannels();
}

void TMatrixInputsForm::SendScrollerChange(TObject*) {
    const int32_t to = SendScroller->Value();
    // Each strip moves by the difference: going from 2 to 5 passes 3. FSendScroll is updated only
    // after the loop, as each strip needs the same old position.
    for (TChannelForm* strip : Channels)
        if (strip) strip->ScrollSends(to - FSendScroll);
    FSendScroll = to;
    MatrixInputsGlobals().SendScroll = to;
}

// Leaves single mode before assigning every send. The touch-turn control is taken once the
// assignments exist, and CheckAssignClear then starts the blink and shows the entry controls.
void TMatrixInputsForm::AssignAllButtonChange(TObject*) {
    ConsoleMapGlobals().ConsoleRec.InputAssignment &= static_cast<uint8_t>(~SingleAssignBit);
    AssignAllButton->SetValue(0);
    SetAllNodeAssignments(true);
    AssignTouchTurn(true);
    CheckAssignClear();
}

void TMatrixInputsForm::AssignClearButtonChange(TObject*) {
    // Done first so that the blinking stops and the button goes dark at once.
    EnableAssignClear(false);
    SetAllNodeAssignments(false);
    TouchTurnerCalls().TouchTurnerRelease(this);
}

void TMatrixInputsForm::AssignSingleButtonChange(TObject*) {
    if (FSettingValues) return;
    uint8_t& a = ConsoleMapGlobals().ConsoleRec.InputAssignment;
    // Turning single mode on drops the present assignments, so the next touch starts from none.
    // Turning it off keeps whatever is assigned.
    if (AssignSingleButton->Value() != 0) {
        a |= SingleAssignBit;
        SetAllNodeAssignments(false);
    } else {
        a &= static_cast<uint8_t>(~SingleAssignBit);
    }
}

// Both buttons latch, so pressing the lit one would switch it off; writing both values from the
// sender lights it again.
void TMatrixInputsForm::AbsRelButtonChange(TObject* Sender) {
    // Exactly one of the two stays on.
    AbsoluteButton->SetValue(Sender == AbsoluteButton ? 1 : 0);
    RelativeButton->SetValue(Sender == RelativeButton ? 1 : 0);
}

void TMatrixInputsForm::ScreenButtonChange(TObject* Sender) {
    if (FSettingValues) return;
    // Called directly with the network flag off, so a placement chosen here isn't broadcast.
    MatrixInputsScreenCommand(0, static_cast<int32_t>(static_cast<tPXButton32*>(Sender)->Tag), false);
}

void TMatrixInputsForm::AllSafeButtonChange(TObject*) {
    if (FSettingValues) return;
    // Sent as a command so that other units on the network follow.
    CommandList().Execute(MatrixInputsCommandSection, MatrixSafeSubID, 0, AllSafeButton->Value() != 0 ? 1 : 0, true);
}

void TMatrixInputsForm::TouchTurnRotaryChange(TObject*) {
    // A value of 130 is a step of 3 and 124 a step of -3. Centring the rotary may call this
    // handler again; the distance is then 0 and it returns.
    const int32_t d = TouchTurnRotary->Value() - 127;
    if (d == 0) return;
    // Centred before the owner test, so that turns meant for another control don't pile up and
    // arrive later as one large step.
    TouchTurnRotary->ResetToCentre();
    // The unit's encoder stays bound to the rotary after another control took it over.
    if (TouchTurnerCalls().TouchTurnerControl() != TouchTurnRotary) return;
    NodeControl(d, DelaysPage, 0);
    RefreshSendHighlights();
}

// Touching the screen takes the encoder back when sends are assigned here and another control
// holds it. The base class handles the touch in either case.
void TMatrixInputsForm::TouchForm(uint8_t State, int32_t X, int32_t Y) {
    if (State == tsTouch && AnyNodeAssigned() && TouchTurnerCalls().TouchTurnerControl() != TouchTurnRotary)
        AssignTouchTurn(true);
    TTouchForm::TouchForm(State, X, Y);
}

// Looks for the strip whose channel the setup panel shows and opens the panel for its neighbour.
// At either end, or beside a strip without a channel, it does nothing; it never scrolls the
// inputs.
void TMatrixInputsForm::StepSetupStrip(int32_t Direction) {
    auto* panel = dynamic_cast<TChannelForm*>(ChannelFormGlobals().Screens[0].SetupForm);
    // The setup panel is shared between screens, so one that another form owns is left alone.
    if (!panel || panel->Owner() != this || !panel->Channel) return;
    for (int32_t s = 0; s < StripCount; ++s) {
        if (!Channels[static_cast<size_t>(s)] || Channels[static_cast<size_t>(s)]->Channel != panel->Channel) continue;
        const int32_t to = s + Direction;
        TChannelForm* next = to >= 0 && to < StripCount ? Channels[static_cast<size_t>(to)] : nullptr;
        if (next && next->Channel) next->AssignModules();
        return;
    }
}

void TMatrixInputsForm::umWSControllerMessage(TMessage& Message) {
    // The previous and next channel keys move the open setup panel to the strip beside its own.
    const uint32_t code = static_cast<uint32_t>(Message.WParam) & 0xFFFF;
    if ((Message.LParam >> 16) != 0 && (code == 66 || code == 67)) {
        StepSetupStrip(code == 66 ? -1 : 1);
        return;
    }
    const int32_t step = SurfaceKeyScrollStep(Message);
    // Clamped to the scroller's range, so a key pressed at either end gives the same value and
    // causes no redraw.
    const int32_t v = std::clamp(SendScroller->Value() + step, SendScroller->MinValue(), SendScroller->MaxValue());
    if (step == 0 || v == SendScroller->Value()) return;
    SendScroller->SetValue(v);
    SendScrollerChange(SendScroller);
}

void TMatrixInputsForm::MatrixCloseButtonChange(TObject*) {
    CommandList().Execute(MatrixInputsCommandSection, MatrixInputsPanelSubID, 0, 0, true);
}

void TMatrixInputsForm::FormClose(TObject* Sender, TCloseAction& Action) {
    // The encoder is given up first, so that it isn't left bound to a rotary that is going away.
    TouchTurnerCalls().TouchTurnerRelease(this);
    // After these two resets an input change or a session swap can no longer call GetValues on the
    // closing screen.
    FChanged.Reset();
    FSessionSwapped.Reset();
    TTouchForm::FormClose(Sender, Action);
    if (ScreenForm() == this) ScreenForm() = nullptr;
}

TMatrixInputsForm* MatrixInputsForm() { return ScreenForm(); }

// Opens or closes the screen for a command value. It needs both matrix inputs and outputs;
// otherwise it tells the user and goes no further, so nothing is broadcast.
void MatrixInputsPanelCommand(int32_t Index, int32_t Value, bool ToNetwork) {
    if (MatrixInputCount() <= 0 || MatrixOutputCount() <= 0) {
        ShowInformation("No output matrix is configured in this session structure", 0);
        return;
    }
    TMatrixInputsForm* form = ScreenForm();
    // A refused value is logged and returns here, so the other units never receive a command that
    // had no effect on this one.
    if (!ApplyPanelCommandValue(form, Value, MainUnit().MainForm)) {
        WriteLogLine(FormatText("Matrix inputs screen refused: value %d", Value), "MatrixInputsForm");
        return;
    }
    if (ToNetwork)
        LinkCalls().NetBroadcastMirrorCommand(MatrixInputsCommandSection, MatrixInputsPanelSubID, Index, false, Value);
    ViewsChanged() = true;
}

void MatrixInputsScreenCommand(int32_t Index, int32_t Value, bool ToNetwork) {
    if (Value < 0 || Value > 3) {
        WriteLogLine(FormatText("Matrix inputs screen placement refused: %d", Value), "MatrixInputsForm");
        return;
    }
    // Stored even while the screen is closed, so the right placement button is lit when it next
    // opens.
    MatrixInputsGlobals().Placement = Value;
    if (TMatrixInputsForm* form = ScreenForm()) {
        form->FloatOnDesktop = Value == 3;
        // Placements 0 to 2 hold the window to its permitted area; 3 floats freely and keeps its
        // position.
        if (Value != 3) form->RestrictPosition();
        form->GetValues();
    }
    if (ToNetwork)
        LinkCalls().NetBroadcastMirrorCommand(MatrixInputsCommandSection, MatrixInputsScreenSubID, Index, false, Value);
}

void RegisterMatrixInputsPanelCommands() {
    // The list has to exist before the two commands below are added to it.
    EnsureCommandList();
    CommandList().CreateItem(MatrixInputsCommandSection, MatrixInputsPanelSubID, "View Output Matrix", 203,
                             [](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool ToNetwork) {
                                 MatrixInputsPanelCommand(Index, Value, ToNetwork);
                             },
                             0, 1);
    // The value range 0 to 3 and the order of the names match the Tags of the screen buttons and
    // the check in MatrixInputsScreenCommand.
    CommandList().CreateItem(MatrixInputsCommandSection, MatrixInputsScreenSubID, "Matrix Inputs Screen", 203,
                             [](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool ToNetwork) {
                                 MatrixInputsScreenCommand(Index, Value, ToNetwork);
                             },
                             0, 3, {"Master", "Left", "Right", "Float"});
}

} // namespace zx
