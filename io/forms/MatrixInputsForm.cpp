// The matrix inputs screen.
#include "io/forms/MatrixInputsForm.h"
#include "io/forms/PanelControls.h"
#include "ui/PanelCommand.h"

#include <algorithm>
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
#include "io/MatrixInputs.h"
#include "platform/Exceptions.h"
#include "platform/UnitState.h"
#include "session/forms/MainUnit.h"
#include "surfaces/SurfaceCommands.h"
#include "surfaces/forms/PanelCommands.h"
#include "snapshots/PresetCommands.h"
#include "ui/Scrollers32.h"
#include "ui/Sliders32.h"
#include "ui/TouchTurnerCalls.h"
#include "ui/WarningForms.h"

namespace zx {

namespace {

constexpr int32_t StripPitch = 60, RowPitch = 56, MatrixInputsFormGridLeft = 40, MatrixInputsFormGridTop = 70;
constexpr uint8_t ParamDelaySwitch = 7, ParamDelay = 8, ParamLevel = 36, ParamOn = 37;
constexpr uint8_t SingleAssignBit = 0x80;
constexpr TColor SafeOnCaption = 0x0000FF;

TMatrixInputsForm*& ScreenForm() {
    static TMatrixInputsForm* f = nullptr;
    return f;
}

[[maybe_unused]] const bool MatrixInputsFormResetRegistered = RegisterUnitReset("MatrixInputsForm", [] { ScreenForm() = nullptr; });

tChannel* MatrixInputChannel(int32_t n) {
    tConsole* c = Console();
    tGroup* g = c ? c->FindGroup(ctMatrixInputs) : nullptr;
    return (g && n >= 0 && n < g->Count()) ? g->Items(n) : nullptr;
}

} // namespace

TMatrixInputsForm::TMatrixInputsForm(TComponent* AOwner) : TTouchForm(AOwner) {
    SetName("MatrixInputsForm");
    SetTitle("Matrix Inputs");
    const bool theatre = ConsoleMapGlobals().TheatreFlag;
    StripCount = std::clamp(MatrixInputCount(), 0, MatrixStrips);
    RowCount = std::clamp(MatrixOutputCount(), 0, MatrixSendRows);
    const int32_t width = MatrixInputsFormGridLeft + StripCount * StripPitch + 40;
    SetBounds(0, 0, std::max(width, 700), MatrixInputsFormGridTop + RowCount * RowPitch + 110);
    for (int32_t s = 0; s < StripCount; ++s) {
        const auto k = static_cast<size_t>(s);
        const int32_t x = MatrixInputsFormGridLeft + s * StripPitch;
        StripLabels[k] = MakeControl<tPXLabel32>(this, "StripLabel" + std::to_string(s), "", x, MatrixInputsFormGridTop - 18, StripPitch - 4, 16);
        for (int32_t r = 0; r < RowCount; ++r) {
            tNode& n = Nodes[k][static_cast<size_t>(r)];
            const std::string id = std::to_string(s) + "_" + std::to_string(r);
            n.Knob = MakeControl<tRotary32>(this, "NodeKnob" + id, "", x, MatrixInputsFormGridTop + r * RowPitch, 36, 36);
            n.Switch = MakeControl<tPXButton32>(this, "NodeSwitch" + id, "on", x + 38, MatrixInputsFormGridTop + r * RowPitch + 8, 20, 20);
            n.Switch->SetLatching(true);
            n.Knob->OnTouch = [this, s, r](TObject*) { NodeKnobTouch(s, r); };
            n.Knob->OnChange = [this, s, r](TObject*) { NodeKnobChange(s, r); };
            n.Switch->OnChange = [this, s, r](TObject*) { NodeSwitchChange(s, r); };
        }
    }
    for (int32_t r = 0; r < RowCount; ++r)
        SendLabels[static_cast<size_t>(r)] =
            MakeControl<tPXLabel32>(this, "SendLabel" + std::to_string(r), "", 4, MatrixInputsFormGridTop + r * RowPitch + 10, 34, 16);
    const int32_t bottom = MatrixInputsFormGridTop + RowCount * RowPitch;
    InputScroller = MakeControl<tHScroller32>(this, "InputScroller", "", MatrixInputsFormGridLeft, bottom + 4, std::max(StripCount, 1) * StripPitch, 16);
    SendScroller = MakeControl<tVScroller32>(this, "SendScroller", "", Width() - 24, MatrixInputsFormGridTop, 16, std::max(RowCount, 1) * RowPitch);
    InputScroller->SetCurveMax(static_cast<float>(std::max(15, MatrixInputCount() - 1)));
    InputScroller->SetPageSize(MatrixStrips);
    SendScroller->SetCurveMax(static_cast<float>(std::max(7, MatrixOutputCount() - 1)));
    SendScroller->SetPageSize(MatrixSendRows);
    InputScroller->OnChange = [this](TObject* S) { ScrollerChange(S); };
    SendScroller->OnChange = [this](TObject* S) { ScrollerChange(S); };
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
    const char* screens[] = {"MASTER", "LEFT", "RIGHT", "FLOAT"};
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
    TouchTurnRotary->ResetToCentre();
    for (tPXButton32* b : {AllSafeButton, AssignSingleButton, AbsoluteButton, RelativeButton, DelaysPageButton}) b->SetLatching(true);
    AbsoluteButton->SetValue(1);
    DelaysPageButton->SetVisible(theatre);
    AllSafeButton->OnChange = [this](TObject* S) { AllSafeButtonChange(S); };
    AssignAllButton->OnChange = [this](TObject* S) { AssignAllButtonChange(S); };
    AssignClearButton->OnChange = [this](TObject* S) { AssignClearButtonChange(S); };
    AssignSingleButton->OnChange = [this](TObject* S) { AssignSingleButtonChange(S); };
    for (tPXButton32* b : {AbsoluteButton, RelativeButton}) b->OnChange = [this](TObject* S) { AbsRelButtonChange(S); };
    DelaysPageButton->OnChange = [this](TObject*) { SwitchPage(DelaysPageButton->Value() != 0); };
    TouchTurnRotary->OnChange = [this](TObject* S) { TouchTurnRotaryChange(S); };
    TouchTurnSwitch->OnTouch = [this](TObject*) { NodeControl(0, DelaysPage, 0); };
    TouchPromptLabel->SetVisible(MatrixInputCount() >= (theatre ? 16 : 12));
    if (CloseButton) CloseButton->OnChange = [this](TObject* S) { MatrixCloseButtonChange(S); };
    FChanged = MatrixInputsChanged().Subscribe([this] { GetValues(); });
    // A recalled snapshot or preset sets the matrix inputs without telling this list.
    FPresetViews = SubscribeSession(PresetViewChanges, [this](const tPresetViewChange& c) {
        if (c.View == tPresetViewChange::MatrixInputsForm) GetValues();
    });
    ScreenForm() = this;
    if (AnyNodeAssigned()) AssignTouchTurn(true);
    GetValues();
}

TMatrixInputsForm::~TMatrixInputsForm() {
    if (ScreenForm() == this) ScreenForm() = nullptr;
}

int32_t TMatrixInputsForm::InputOf(int32_t Strip) const { return MatrixInputsGlobals().InputScroll + Strip; }
int32_t TMatrixInputsForm::OutputOf(int32_t Row) const { return MatrixInputsGlobals().SendScroll + Row; }

tController* TMatrixInputsForm::NodeController(int32_t Strip, int32_t Row, bool SwitchOfNode) const {
    tChannel* ch = MatrixInputChannel(InputOf(Strip));
    const int32_t out = OutputOf(Row);
    if (!ch || out >= MatrixOutputCount()) return nullptr;
    tModule* send = ch->FindModule(mtMatrixSend, static_cast<uint8_t>(out));
    const uint8_t p = SwitchOfNode ? (DelaysPage ? ParamDelaySwitch : ParamOn) : (DelaysPage ? ParamDelay : ParamLevel);
    return send ? send->FindController(static_cast<uint8_t>(out), p) : nullptr;
}

void TMatrixInputsForm::GetValues() {
    FSettingValues = true;
    const tConsoleRec& rec = ConsoleMapGlobals().ConsoleRec;
    AssignSingleButton->SetValue((rec.InputAssignment & SingleAssignBit) ? 1 : 0);
    AllSafeButton->SetValue(AllMatrixInputsSafe() ? 1 : 0);
    AllSafeButton->Font().SetColor(AllMatrixInputsSafe() ? SafeOnCaption : clWhite);
    for (tPXButton32* b : ScreenButtons) b->SetValue(b->Tag == MatrixInputsGlobals().Placement ? 1 : 0);
    FSettingValues = false;
    CheckAssignClear();
    SetChannels();
}

void TMatrixInputsForm::SetChannels() {
    for (int32_t s = 0; s < StripCount; ++s) {
        tChannel* ch = MatrixInputChannel(InputOf(s));
        StripLabels[static_cast<size_t>(s)]->SetCaption(ch ? ch->DataRec.Title.str() : std::string());
    }
    for (int32_t r = 0; r < RowCount; ++r) SendLabels[static_cast<size_t>(r)]->SetCaption(std::to_string(OutputOf(r) + 1));
    RefreshNodes();
}

void TMatrixInputsForm::RefreshNodes() {
    FSettingValues = true;
    for (int32_t s = 0; s < StripCount; ++s)
        for (int32_t r = 0; r < RowCount; ++r) {
            tNode& n = Nodes[static_cast<size_t>(s)][static_cast<size_t>(r)];
            const tController* k = NodeController(s, r, false);
            const tController* sw = NodeController(s, r, true);
            n.Knob->SetVisible(k != nullptr);
            n.Switch->SetVisible(sw != nullptr);
            if (k) n.Knob->SetValue(k->ResponseLUTIndex(true, k->NextValue));
            if (sw) n.Switch->SetValue(sw->NextValue != 0 ? 1 : 0);
            const bool assigned = NodeAssigned(InputOf(s), OutputOf(r));
            n.Knob->SetGlyphIndex(assigned ? 1 : 0);
            n.Knob->Invalidate();
        }
    FSettingValues = false;
}

void TMatrixInputsForm::CheckAssignClear() {
    const bool any = AnyNodeAssigned();
    AssignClearButton->SetEnabled(any);
    if (!any) AssignClearButton->SetValue(0);
    SetNodeEditVisible();
}

void TMatrixInputsForm::SetNodeEditVisible() {
    const bool show = AssignClearButton->Enabled();
    for (TControl* c : std::initializer_list<TControl*>{NumKeyboardButton, NodeEditReadout, NodeEditReadoutLabel,
                                                       EnterValueLabel, AbsoluteButton, RelativeButton})
        c->SetVisible(show);
    if (!show) NodeEditReadout->SetCaption("");
    EnterValueLabel->SetCaption(DelaysPage ? "enter delay value" : "enter gain value");
    if (!DelaysPage) {
        NodeEditReadoutLabel->SetCaption("dB");
    } else if (ConsoleMapGlobals().TheatreFlag && (ConsoleMapGlobals().ConsoleRec.LCDoptions & 0x20)) {
        NodeEditReadoutLabel->SetCaption("mS");
    } else {
        static const char* units[] = {"mS", "ft", "M", "bpm", "fps"};
        tConsole* c = Console();
        const tGroup* g = c ? c->FindGroup(ctMatrixInputs) : nullptr;
        NodeEditReadoutLabel->SetCaption(units[std::min<int32_t>(g ? g->DelayUnits : 0, 4)]);
    }
}

void TMatrixInputsForm::SwitchPage(bool ToDelays) {
    NodeEditReadout->SetCaption("");
    DelaysPage = ToDelays;
    CheckAssignClear();
    RefreshNodes();
}

void TMatrixInputsForm::AssignTouchTurn(bool On) {
    if (!On) {
        TouchTurnerCalls().TouchTurnerRelease(this);
        return;
    }
    TouchTurnerCalls().TouchTurnerAssign(TouchTurnRotary, TouchTurnSwitch);
    TouchTurnerCalls().TouchTurnerSetLCD("MATRIX", DelaysPage ? "DELAYS" : "LEVELS", "", DelaysPage ? "DELAY ON" : "ON/OFF");
}

bool TMatrixInputsForm::EnterNodeValue(const std::string& Text) {
    const bool absolute = AbsoluteButton->Value() != 0;
    const std::optional<float> v = ParseNodeEntry(Text, NodeEditReadoutLabel->Caption(), DelaysPage, absolute);
    NodeEditReadout->SetCaption("");
    if (!v) return false;
    ApplyNodeEntry(*v, DelaysPage, !absolute);
    return true;
}

void TMatrixInputsForm::NodeKnobTouch(int32_t Strip, int32_t Row) {
    const int32_t in = InputOf(Strip), out = OutputOf(Row);
    const bool was = NodeAssigned(in, out);
    const bool first = !AnyNodeAssigned();
    if (AssignSingleButton->Value() != 0) {
        SetAllNodeAssignments(false);
        SetNodeAssigned(in, out, true);
    } else {
        SetNodeAssigned(in, out, !was);
    }
    if (first && AnyNodeAssigned()) AssignTouchTurn(true);
    if (!AnyNodeAssigned()) AssignTouchTurn(false);
}

void TMatrixInputsForm::NodeKnobChange(int32_t Strip, int32_t Row) {
    if (FSettingValues) return;
    tController* k = NodeController(Strip, Row, false);
    tRotary32* knob = Nodes[static_cast<size_t>(Strip)][static_cast<size_t>(Row)].Knob;
    if (!k || !k->CurrentResponseLUT) return;
    if (NodeAssigned(InputOf(Strip), OutputOf(Row))) {
        const int32_t d = knob->Value() - k->ResponseLUTIndex(true, k->NextValue);
        if (d != 0) NodeControl(d, DelaysPage, 0);
    } else if (k->SecurityCheck(0)) {
        k->SetFromSurface(ControllerSettings().OptionAll, (*k->CurrentResponseLUT)[static_cast<size_t>(std::clamp(knob->Value(), 0, 255))]);
        if (!DelaysPage) CheckOnSwitch(*k);
    }
}

void TMatrixInputsForm::NodeSwitchChange(int32_t Strip, int32_t Row) {
    if (FSettingValues) return;
    tController* sw = NodeController(Strip, Row, true);
    if (!sw) return;
    if (NodeAssigned(InputOf(Strip), OutputOf(Row))) {
        NodeControl(0, DelaysPage, 0);
        RefreshNodes();
    } else if (sw->SecurityCheck(0)) {
        sw->SetFromSurface(ControllerSettings().OptionAll,
                           Nodes[static_cast<size_t>(Strip)][static_cast<size_t>(Row)].Switch->Value() != 0 ? 1.0f : 0.0f);
    }
}

void TMatrixInputsForm::ScrollerChange(TObject* Sender) {
    if (Sender == InputScroller) MatrixInputsGlobals().InputScroll = InputScroller->Value();
    else MatrixInputsGlobals().SendScroll = SendScroller->Value();
    SetChannels();
}

void TMatrixInputsForm::AssignAllButtonChange(TObject*) {
    ConsoleMapGlobals().ConsoleRec.InputAssignment &= static_cast<uint8_t>(~SingleAssignBit);
    AssignAllButton->SetValue(0);
    SetAllNodeAssignments(true);
    AssignTouchTurn(true);
}

void TMatrixInputsForm::AssignClearButtonChange(TObject*) {
    AssignClearButton->SetValue(0);
    AssignClearButton->SetEnabled(false);
    SetAllNodeAssignments(false);
    TouchTurnerCalls().TouchTurnerRelease(this);
}

void TMatrixInputsForm::AssignSingleButtonChange(TObject*) {
    if (FSettingValues) return;
    uint8_t& a = ConsoleMapGlobals().ConsoleRec.InputAssignment;
    if (AssignSingleButton->Value() != 0) {
        a |= SingleAssignBit;
        SetAllNodeAssignments(false);
    } else {
        a &= static_cast<uint8_t>(~SingleAssignBit);
    }
}

void TMatrixInputsForm::AbsRelButtonChange(TObject* Sender) {
    // Exactly one of the two stays on.
    AbsoluteButton->SetValue(Sender == AbsoluteButton ? 1 : 0);
    RelativeButton->SetValue(Sender == RelativeButton ? 1 : 0);
}

void TMatrixInputsForm::ScreenButtonChange(TObject* Sender) {
    if (FSettingValues) return;
    MatrixInputsScreenCommand(0, static_cast<int32_t>(static_cast<tPXButton32*>(Sender)->Tag), false);
}

void TMatrixInputsForm::AllSafeButtonChange(TObject*) {
    if (FSettingValues) return;
    CommandList().Execute(MatrixInputsCommandSection, MatrixSafeSubID, 0, AllSafeButton->Value() != 0 ? 1 : 0, true);
}

void TMatrixInputsForm::TouchTurnRotaryChange(TObject*) {
    const int32_t d = TouchTurnRotary->Value() - 127;
    if (d == 0) return;
    TouchTurnRotary->ResetToCentre();
    NodeControl(d, DelaysPage, 0);
    RefreshNodes();
}

void TMatrixInputsForm::TouchForm(uint8_t State, int32_t X, int32_t Y) {
    if (State == tsTouch && AnyNodeAssigned() && TouchTurnerCalls().TouchTurnerControl() != TouchTurnRotary)
        AssignTouchTurn(true);
    TTouchForm::TouchForm(State, X, Y);
}

void TMatrixInputsForm::umWSControllerMessage(TMessage& Message) {
    const int32_t step = SurfaceKeyScrollStep(Message);
    const int32_t v = std::clamp(SendScroller->Value() + step, SendScroller->MinValue(), SendScroller->MaxValue());
    if (step == 0 || v == SendScroller->Value()) return;
    SendScroller->SetValue(v);
    ScrollerChange(SendScroller);
}

void TMatrixInputsForm::MatrixCloseButtonChange(TObject*) {
    CommandList().Execute(MatrixInputsCommandSection, MatrixInputsPanelSubID, 0, 0, true);
}

void TMatrixInputsForm::FormClose(TObject* Sender, TCloseAction& Action) {
    TouchTurnerCalls().TouchTurnerRelease(this);
    FChanged.Reset();
    TTouchForm::FormClose(Sender, Action);
    if (ScreenForm() == this) ScreenForm() = nullptr;
}

TMatrixInputsForm* MatrixInputsForm() { return ScreenForm(); }

void MatrixInputsPanelCommand(int32_t Index, int32_t Value, bool ToNetwork) {
    if (MatrixInputCount() <= 0 || MatrixOutputCount() <= 0) {
        ShowInformation("No output matrix is configured in this session structure", 0);
        return;
    }
    TMatrixInputsForm* form = ScreenForm();
    if (!ApplyPanelCommandValue(form, Value, MainUnit().MainForm)) {
        WriteLogLine(FormatText("Matrix inputs screen refused: value %d", Value), "MatrixInputsForm");
        return;
    }
    if (ToNetwork)
        LinkCalls().NetBroadcastMirrorCommand(MatrixInputsCommandSection, MatrixInputsPanelSubID, Index, false, Value);
}

void MatrixInputsScreenCommand(int32_t Index, int32_t Value, bool ToNetwork) {
    if (Value < 0 || Value > 3) {
        WriteLogLine(FormatText("Matrix inputs screen placement refused: %d", Value), "MatrixInputsForm");
        return;
    }
    MatrixInputsGlobals().Placement = Value;
    if (TMatrixInputsForm* form = ScreenForm()) {
        form->FloatOnDesktop = Value == 3;
        if (Value != 3) form->RestrictPosition();
        form->GetValues();
    }
    if (ToNetwork)
        LinkCalls().NetBroadcastMirrorCommand(MatrixInputsCommandSection, MatrixInputsScreenSubID, Index, false, Value);
}

void RegisterMatrixInputsPanelCommands() {
    EnsureCommandList();
    CommandList().CreateItem(MatrixInputsCommandSection, MatrixInputsPanelSubID, "View Output Matrix", 203,
                             [](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool ToNetwork) {
                                 MatrixInputsPanelCommand(Index, Value, ToNetwork);
                             },
                             0, 1);
    CommandList().CreateItem(MatrixInputsCommandSection, MatrixInputsScreenSubID, "Matrix Inputs Screen", 203,
                             [](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool ToNetwork) {
                                 MatrixInputsScreenCommand(Index, Value, ToNetwork);
                             },
                             0, 3, {"Master", "Left", "Right", "Float"});
}

} // namespace zx
