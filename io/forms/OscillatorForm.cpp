// The oscillator screen.
#include "io/forms/OscillatorForm.h"
#include "ui/PanelCommand.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "foundation/AutomationServices.h"
#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Group.h"
#include "foundation/LinkCalls.h"
#include "foundation/LogFile.h"
#include "foundation/Module.h"
#include "foundation/SessionListeners.h"
#include "foundation/ViewsChanged.h"
#include "io/Oscillator.h"
#include "platform/Exceptions.h"
#include "platform/UnitState.h"
#include "session/forms/MainUnit.h"
#include "ui/ButtonList.h"
#include "ui/Sliders32.h"
#include "ui/TouchTurnerCalls.h"

namespace zx {

namespace {

constexpr int32_t FormWidth = 560, FormHeight = 250;
// The surround area on the right; without the broadcast extension the form ends before it.
constexpr int32_t SurroundLeft = 330;
constexpr uint8_t BusIdentParameter = 56;
constexpr float DefaultSurroundLevel = -18;

TOscillatorForm*& OscillatorFormScreenForm() {
    static TOscillatorForm* f = nullptr;
    return f;
}

[[maybe_unused]] const bool OscillatorFormResetRegistered = RegisterUnitReset("OscillatorForm", [] { OscillatorFormScreenForm() = nullptr; });

template <class T> T* MakeControl(TOscillatorForm* Form, const std::string& Name, const std::string& Caption,
                                  int32_t Left, int32_t Top, int32_t Width, int32_t Height) {
    auto* c = Make<T>(Form);
    c->SetName(Name);
    c->SetParent(Form);
    c->SetBounds(Left, Top, Width, Height);
    c->SetCaption(Caption);
    return c;
}

tRotary32* MakeKnob(TOscillatorForm* Form, const std::string& Name, int32_t Left, int32_t Top, float Min, float Max,
                    tCurveType Curve) {
    auto* k = MakeControl<tRotary32>(Form, Name, "", Left, Top, 64, 64);
    k->SetCurveType(Curve);
    k->SetCurveMin(Min);
    k->SetCurveMax(Max);
    return k;
}

std::string FrequencyText(float Hz, std::string& Units) {
    if (Hz < 1000) {
        Units = "Hz";
        return FormatText(Hz < 100 ? "%3.1f" : "%3.0f", static_cast<double>(Hz));
    }
    Units = "kHz";
    return FormatText(Hz < 10000 ? "%4.2f" : "%4.1f", static_cast<double>(Hz) / 1000);
}

tController* BusIdentControl(tChannel& Channel) {
    tModule* trim = Channel.FindModule(mtBussTrim, 0);
    return trim ? trim->FindController(0, BusIdentParameter) : nullptr;
}

} // namespace

TOscillatorForm::TOscillatorForm(TComponent* AOwner) : TTouchForm(AOwner) {
    SetName("OscillatorForm");
    SetTitle("Oscillator");
    const bool broadcast = ConsoleMapGlobals().BroadcastFlag;
    SetBounds(0, 0, broadcast ? FormWidth : SurroundLeft, FormHeight);

    FrequencyKnob = MakeKnob(this, "FrequencyKnob", 20, 50, OscMinFrequency, OscMaxFrequency, cv_Log10);
    FrequencyReadout = MakeControl<tPXLabel32>(this, "FrequencyReadout", "", 20, 118, 44, 16);
    FrequencyReadoutLabel = MakeControl<tPXLabel32>(this, "FrequencyReadoutLabel", "", 66, 118, 30, 16);
    Hz100Button = MakeControl<tPXButton32>(this, "Hz100Button", "100 Hz", 100, 40, 60, 26);
    Hz440Button = MakeControl<tPXButton32>(this, "Hz440Button", "440 Hz", 100, 70, 60, 26);
    Hz1kButton = MakeControl<tPXButton32>(this, "Hz1kButton", "1 kHz", 100, 100, 60, 26);
    Hz10kButton = MakeControl<tPXButton32>(this, "Hz10kButton", "10 kHz", 100, 130, 60, 26);
    const int32_t frequencies[] = {100, 440, 1000, 10000};
    int32_t i = 0;
    for (tPXButton32* b : {Hz100Button, Hz440Button, Hz1kButton, Hz10kButton}) {
        b->Tag = frequencies[i++];
        b->SetAlignment(taCenter);
        b->OnChange = [this](TObject* S) { FrequencyButtonChange(S); };
    }

    LevelKnob = MakeKnob(this, "LevelKnob", 175, 50, OscMinLevel, OscMaxLevel, cv_Lin);
    LevelReadout = MakeControl<tPXLabel32>(this, "LevelReadout", "", 175, 118, 64, 16);
    dB3Button = MakeControl<tPXButton32>(this, "dB3Button", "-3 dB", 250, 40, 60, 26);
    dB6Button = MakeControl<tPXButton32>(this, "dB6Button", "-6 dB", 250, 70, 60, 26);
    dB12Button = MakeControl<tPXButton32>(this, "dB12Button", "-12 dB", 250, 100, 60, 26);
    dB18Button = MakeControl<tPXButton32>(this, "dB18Button", "-18 dB", 250, 130, 60, 26);
    const int32_t levels[] = {-3, -6, -12, -18};
    i = 0;
    for (tPXButton32* b : {dB3Button, dB6Button, dB12Button, dB18Button}) {
        b->Tag = levels[i++];
        b->SetAlignment(taCenter);
        b->OnChange = [this](TObject* S) { LevelButtonChange(S); };
    }

    StereoIDButton = MakeControl<tPXButton32>(this, "StereoIDButton", "Stereo ID *", 20, 170, 80, 26);
    GLITSButton = MakeControl<tPXButton32>(this, "GLITSButton", "GLITS", 105, 170, 80, 26);
    OneKHzOnlyLabel = MakeControl<tPXLabel32>(this, "OneKHzOnlyLabel", "* 1kHz only", 20, 204, 80, 14);

    SurroundBevel = MakeControl<tPXBevel32>(this, "SurroundBevel", "", SurroundLeft, 36, FormWidth - SurroundLeft - 6,
                                            FormHeight - 42);
    BLITSbutton = MakeControl<tPXButton32>(this, "BLITSbutton", "BLITS", SurroundLeft + 10, 170, 70, 26);
    EBUIDButton = MakeControl<tPXButton32>(this, "EBUIDButton", "EBU *", SurroundLeft + 85, 170, 70, 26);
    i = 0;
    for (tPXButton32* b : {StereoIDButton, GLITSButton, BLITSbutton, EBUIDButton}) {
        b->Tag = i++;
        b->SetLatching(true);
        b->SetAlignment(taCenter);
        b->OnChange = [this](TObject* S) { StereoIDButtonChange(S); };
    }
    SurroundLevelKnob = MakeKnob(this, "SurroundLevelKnob", SurroundLeft + 10, 50, OscMinLevel, OscMaxLevel, cv_Lin);
    SurroundLevelReadout = MakeControl<tPXLabel32>(this, "SurroundLevelReadout", "", SurroundLeft + 10, 118, 64, 16);
    SurroundLevelLabel = MakeControl<tPXLabel32>(this, "SurroundLevelLabel", "level", SurroundLeft + 10, 136, 64, 14);
    SurroundLevelDefaultButton =
        MakeControl<tPXButton32>(this, "SurroundLevelDefaultButton", "default", SurroundLeft + 85, 70, 60, 26);
    SurroundLevelDefaultButton->SetAlignment(taCenter);
    SurroundLevelDefaultButton->OnChange = [this](TObject* S) { SurroundLevelDefaultButtonChange(S); };
    SelectGroupsButton = MakeControl<tPXButton32>(this, "SelectGroupsButton", "select groups", SurroundLeft + 150, 40, 70, 26);
    SelectGroupsButton->SetLatching(true);
    SelectGroupsButton->OnChange = [this](TObject* S) { SelectGroupsButtonChange(S); };
    ClearIdentsButton = MakeControl<tPXButton32>(this, "ClearIdentsButton", "clear all", SurroundLeft + 85, 130, 60, 26);
    ClearIdentsButton->OnChange = [this](TObject* S) { ClearIdentsButtonChange(S); };
    SelectGroupsFrame = Make<TButtonListFrame>(this);
    SelectGroupsFrame->SetName("SelectGroupsFrame");
    SelectGroupsFrame->SetParent(this);
    SelectGroupsFrame->MultiSelect = true;
    SelectGroupsFrame->SetBounds(SurroundLeft + 150, 70, SelectGroupsFrame->Width(), SelectGroupsFrame->Height());
    SelectGroupsFrame->Hide();
    if (!broadcast)
        for (TControl* c : std::initializer_list<TControl*>{SurroundBevel, BLITSbutton, EBUIDButton, SurroundLevelKnob,
                                                             SurroundLevelReadout, SurroundLevelLabel,
                                                             SurroundLevelDefaultButton, SelectGroupsButton,
                                                             ClearIdentsButton})
            c->SetVisible(false);

    FrequencyKnob->OnChange = [this](TObject* S) { FrequencyKnobChange(S); };
    LevelKnob->OnChange = [this](TObject* S) { LevelKnobChange(S); };
    SurroundLevelKnob->OnChange = [this](TObject* S) { SurroundLevelKnobChange(S); };
    for (tRotary32* k : {FrequencyKnob, LevelKnob, SurroundLevelKnob}) k->OnTouch = [this](TObject* S) { KnobTouch(S); };
    if (CloseButton) CloseButton->OnChange = [this](TObject* S) { OscillatorCloseButtonChange(S); };
    FSettingsChanged = SubscribeSession(OscillatorSettingsChanged, [this] { GetValues(); });
    OscillatorFormScreenForm() = this;
    FillGroups();
    GetValues();
}

TOscillatorForm::~TOscillatorForm() {
    if (OscillatorFormScreenForm() == this) OscillatorFormScreenForm() = nullptr;
}

void TOscillatorForm::GetValues() {
    const tConsoleRec& rec = ConsoleMapGlobals().ConsoleRec;
    GettingValues = true;
    const auto take = [](tRotary32* Knob, float Value) {
        if (std::lround(Knob->CurveValue()) != std::lround(Value)) Knob->SetCurveValue(Value);
    };
    take(FrequencyKnob, rec.OscFrequency);
    take(LevelKnob, rec.OscLevel);
    take(SurroundLevelKnob, rec.OscSurroundIDLevel);
    std::string units;
    FrequencyReadout->SetCaption(FrequencyText(rec.OscFrequency, units));
    FrequencyReadoutLabel->SetCaption(units);
    LevelReadout->SetCaption(FormatText("%-2.1f", static_cast<double>(rec.OscLevel)));
    SurroundLevelReadout->SetCaption(FormatText("%-2.1f", static_cast<double>(rec.OscSurroundIDLevel)));
    for (tPXButton32* b : {Hz100Button, Hz440Button, Hz1kButton, Hz10kButton, dB3Button, dB6Button, dB12Button, dB18Button})
        b->SetValue(0);
    const bool at1k = rec.OscFrequency == OscIdentFrequency;
    StereoIDButton->SetEnabled(at1k);
    EBUIDButton->SetEnabled(at1k);
    StereoIDButton->SetValue(at1k && (rec.OscStereoID & oscStereoID) ? 1 : 0);
    EBUIDButton->SetValue(at1k && (rec.OscStereoID & oscEBU) ? 1 : 0);
    GLITSButton->SetValue((rec.OscStereoID & oscGLITS) ? 1 : 0);
    BLITSbutton->SetValue((rec.OscStereoID & oscBLITS) ? 1 : 0);
    SurroundLevelLabel->SetCaption((rec.OscStereoID & oscEBU) ? "LFE level" : "level");
    SurroundLevelDefaultButton->SetValue(0);
    GettingValues = false;
}

void TOscillatorForm::FillGroups() {
    TButtonListFrame& list = *SelectGroupsFrame;
    list.ClearList();
    list.MultiSelectSet.reset();
    tConsole* console = Console();
    if (tGroup* groups = console ? console->FindGroup(ctGroupOutputs) : nullptr)
        for (tChannel* ch : *groups) {
            if (ch->DataRec.StereoMode <= 1) continue;
            const size_t index = list.SelectList.size();
            list.AddToList(std::to_string(ch->DataRec.nLogicalChannel) + "." + ch->DataRec.Title.str(), ch->DataRec.ID);
            const tController* ident = BusIdentControl(*ch);
            if (index < list.MultiSelectSet.size()) list.MultiSelectSet.set(index, ident && ident->OutputValue != 0);
        }
    list.SetList(-1, [this](TObject* S) { SelectGroupsChange(S); });
}

void TOscillatorForm::AssignTouchTurn(tRotary32* Rotary, tPXButton32* Button) {
    TouchTurnerCalls().TouchTurnerAssign(Rotary, Button);
    if (Rotary == FrequencyKnob) TouchTurnerCalls().TouchTurnerSetLCD("OSCILLATOR", "FREQUENCY", "", "SET 1kHz");
    else if (Rotary == LevelKnob) TouchTurnerCalls().TouchTurnerSetLCD("OSCILLATOR", "LEVEL", "", "SET -18dB");
    else TouchTurnerCalls().TouchTurnerSetLCD("OSCILLATOR", "SURROUND", "LEVEL", "SET DEFAULT");
}

void TOscillatorForm::KnobTouch(TObject* Sender) {
    auto* knob = static_cast<tRotary32*>(Sender);
    if (TouchTurnerCalls().TouchTurnerControl() == knob) return;
    AssignTouchTurn(knob, knob == FrequencyKnob ? Hz1kButton : knob == LevelKnob ? dB18Button : SurroundLevelDefaultButton);
}

void TOscillatorForm::FrequencyKnobChange(TObject*) {
    if (GettingValues) return;
    OscillatorCommand(OscFrequencySubID, 0, static_cast<int32_t>(std::lround(FrequencyKnob->CurveValue())), true);
}

void TOscillatorForm::LevelKnobChange(TObject*) {
    if (GettingValues) return;
    OscillatorCommand(OscLevelSubID, 0, static_cast<int32_t>(std::lround(LevelKnob->CurveValue())), true);
}

void TOscillatorForm::SurroundLevelKnobChange(TObject*) {
    if (GettingValues) return;
    OscillatorCommand(OscLevelSubID, 1, static_cast<int32_t>(std::lround(SurroundLevelKnob->CurveValue())), true);
}

void TOscillatorForm::FrequencyButtonChange(TObject* Sender) {
    if (GettingValues) return;
    OscillatorCommand(OscFrequencySubID, 0, static_cast<int32_t>(static_cast<tPXButton32*>(Sender)->Tag), true);
}

void TOscillatorForm::LevelButtonChange(TObject* Sender) {
    if (GettingValues) return;
    OscillatorCommand(OscLevelSubID, 0, static_cast<int32_t>(static_cast<tPXButton32*>(Sender)->Tag), true);
}

void TOscillatorForm::StereoIDButtonChange(TObject* Sender) {
    if (GettingValues) return;
    auto* b = static_cast<tPXButton32*>(Sender);
    OscillatorCommand(OscIdentSubID, static_cast<int32_t>(b->Tag), b->Value() != 0 ? 1 : 0, true);
}

void TOscillatorForm::SurroundLevelDefaultButtonChange(TObject*) {
    if (GettingValues) return;
    OscillatorCommand(OscLevelSubID, 1, static_cast<int32_t>(DefaultSurroundLevel), true);
}

void TOscillatorForm::SelectGroupsButtonChange(TObject*) {
    const bool show = SelectGroupsButton->Value() != 0;
    if (show) {
        FillGroups();
        SelectGroupsFrame->Show();
        SelectGroupsFrame->BringToFront();
    } else {
        SelectGroupsFrame->Hide();
    }
}

void TOscillatorForm::SelectGroupsChange(TObject* Sender) {
    auto* button = dynamic_cast<tPXButton32*>(Sender);
    if (!button) return;
    const int32_t index = static_cast<int32_t>(button->MessageHeader) + SelectGroupsFrame->SelectScroller->Value();
    if (index < 0 || index >= static_cast<int32_t>(SelectGroupsFrame->SelectList.size())) return;
    tConsole* console = Console();
    const auto id = static_cast<uint16_t>(SelectGroupsFrame->SelectList[static_cast<size_t>(index)].ID);
    tChannel* ch = console ? console->FindChannelID(id) : nullptr;
    if (tController* ident = ch ? BusIdentControl(*ch) : nullptr)
        ident->NonSurfaceInputToAll(TransportState().Timecode.load(), SelectGroupsFrame->MultiSelectSet.test(static_cast<size_t>(index)) ? 1.0f : 0.0f);
}

void TOscillatorForm::ClearIdentsButtonChange(TObject*) {
    if (ClearIdentsButton->Value() == 0) return;
    if (tConsole* console = Console())
        for (uint8_t type : {ctGroupOutputs, ctAuxOutputs, ctMatrixOutputs})
            if (tGroup* g = console->FindGroup(type))
                for (tChannel* ch : *g)
                    if (tController* ident = BusIdentControl(*ch)) ident->NonSurfaceInputToAll(TransportState().Timecode.load(), 0.0f);
    ClearIdentsButton->SetValue(0);
    if (SelectGroupsFrame->Visible()) FillGroups();
}

void TOscillatorForm::OscillatorCloseButtonChange(TObject*) {
    BringToFront();
    CommandList().Execute(OscillatorCommandSection, OscillatorPanelSubID, 0, 0, true);
}

void TOscillatorForm::FormClose(TObject* Sender, TCloseAction& Action) {
    TTouchForm::FormClose(Sender, Action);
    FSettingsChanged.Reset();
    if (OscillatorFormScreenForm() == this) OscillatorFormScreenForm() = nullptr;
}

TOscillatorForm* OscillatorForm() { return OscillatorFormScreenForm(); }

void OscillatorPanelCommand(int32_t Index, int32_t Value, bool ToNetwork) {
    TOscillatorForm* form = OscillatorFormScreenForm();
    if (!ApplyPanelCommandValue(form, Value, MainUnit().MainForm)) {
        WriteLogLine(FormatText("Oscillator panel refused: value %d", Value), "OscillatorForm");
        return;
    }
    if (ToNetwork)
        LinkCalls().NetBroadcastMirrorCommand(OscillatorCommandSection, OscillatorPanelSubID, Index, false, Value);
    ViewsChanged() = true;
}

void RegisterOscillatorPanelCommand() {
    EnsureCommandList();
    CommandList().CreateItem(OscillatorCommandSection, OscillatorPanelSubID, "Oscillator panel", OscillatorCommandSection,
                             [](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool ToNetwork) {
                                 OscillatorPanelCommand(Index, Value, ToNetwork);
                             },
                             0, 1);
}

} // namespace zx
