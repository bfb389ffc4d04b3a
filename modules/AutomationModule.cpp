#include "modules/AutomationModule.h"

#include <array>
#include <vector>

#include "foundation/AutomationServices.h"
#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"

namespace zx {

namespace {

constexpr uint8_t ctlRecord = 1;
constexpr uint8_t ctlPlay = 2;
constexpr uint8_t ctlMode = 3;

// By mode 1..6: record press, play press, record lamp, play lamp.
constexpr std::array<tAutoModeStep, 6> kSteps = {{
    {4, 2, LampOff, LampOff},
    {3, 1, LampOff, LampOn},
    {5, 2, LampFlashing, LampOn},
    {1, 2, LampOn, LampOff},
    {4, 6, LampOn, LampOn},
    {5, 3, LampOn, LampFlashing},
}};

bool ValidMode(int32_t Mode) { return Mode >= FirstAutoMode && Mode <= LastAutoMode; }

int32_t Now() { return TransportState().Timecode.load(); }

void ShowLamp(tController* Button, uint8_t Lamp) {
    if (!Button) return;
    // Only the output shows the lamp: the button's input stays free for the next press.
    Button->SetOutputValue(false, false, static_cast<float>(Lamp));
    Button->SetFlashing(Lamp == LampFlashing);
}

} // namespace

const tAutoModeStep& AutoModeStep(uint8_t Mode) { return kSteps[ValidMode(Mode) ? Mode - 1 : 0]; }

tAutomationModule::tAutomationModule(tChannel* Parent, const tControlID& aID) : tModule(Parent, aID) {
    RecController = FindController(0, ctlRecord);
    PlayController = FindController(0, ctlPlay);
    ModeController = FindController(0, ctlMode);
    AutoMode = FirstAutoMode;
}

void tAutomationModule::ProcessOutput(tController& Controller) { ProcessOutput(&Controller); }

void tAutomationModule::ProcessOutput(tController* Controller) {
    const uint8_t p = Controller ? Controller->ID.Parameter : 0;
    const tAutoModeStep& step = AutoModeStep(AutoMode);
    switch (p) {
        case ctlRecord: Press(*Controller, step.RecordPress); break;
        case ctlPlay: Press(*Controller, step.PlayPress); break;
        case ctlMode: {
            const int32_t mode = RoundValue(Controller->OutputValue);
            ChangeMode(static_cast<uint8_t>(ValidMode(mode) ? mode : 0));
            UpdateLamps();
            break;
        }
        default:
            if (ModeController) ModeController->SetOutputValue(true, false, AutoMode);
            UpdateLamps();
            break;
    }
}

void tAutomationModule::Press(tController& Button, uint8_t NewMode) {
    // A release (or any 0) asks for nothing; the lamp comes back.
    if (Button.OutputValue != 0) ChangeMode(NewMode);
    Button.SetOutputValue(false, false, Button.PrevOutputValue);
    // The button does not latch: the next press is a change again.
    Button.NextValue = 0;
}

void tAutomationModule::UpdateLamps() {
    const tAutoModeStep& step = AutoModeStep(AutoMode);
    ShowLamp(RecController, step.RecordLamp);
    ShowLamp(PlayController, step.PlayLamp);
}

void tAutomationModule::ChangeMode(uint8_t NewMode) {
    // A mode outside 1..6 reaches no module; the mode controller shows the mode there is.
    const bool valid = ValidMode(NewMode);
    tChannel* ch = Channel();
    if (valid && ch) {
        std::vector<tModule*> others;
        for (tModule* m : *ch)
            if (m != this) others.push_back(m);
        for (tModule* m : others) m->ChangeMode(NewMode);
    }
    // The module's own mode changes only when the channel reports it (UpdateMode).
    if (ModeController) ModeController->SetOutputValue(true, false, AutoMode);
    const uint8_t t = ID.ChannelType;
    if (!valid || !ch || !(t == ctAuxOutputs || t == ctGroupOutputs)) return;
    for (int32_t k = 1; k < ch->DataRec.StereoMode; ++k) {
        tChannel* member = GetMultiMember(*ch, k);
        tModule* automation = member ? member->FindFirstModule(mtAutomation) : nullptr;
        if (automation && automation != this) automation->ChangeMode(NewMode);
    }
}

void tAutomationModule::GangedTouch(tController& Controller, bool Touched) { ControllerTouch(Controller, Touched); }

void tAutomationModule::GangedInput(tController& Controller, float Value) { Controller.SurfaceInput(Now(), Value); }

void tAutomationModule::UpdateMode(uint8_t NewMode) {
    if (NewMode == AutoMode || !ValidMode(NewMode)) return;
    AutoMode = NewMode;
    ProcessOutput(nullptr);
}

} // namespace zx
