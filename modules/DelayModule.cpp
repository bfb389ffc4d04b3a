/*
 * Adds a channel's coarse delay and its fine offset into one total, shows that total and sends it
 * to the engine for each signal. A change to the switch or to either delay value runs the same
 * calculation in ProcessOutput, so the engine gets the full result, not a difference.
 */
#include "modules/DelayModule.h"

#include <algorithm>

#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/ConsoleMap.h"
#include "foundation/EngineServices.h"
#include "modules/ModuleMachinery.h"

namespace zx {

namespace {

constexpr uint8_t ctlDelaySwitch = 7;
constexpr uint8_t ctlDelay = 8;
constexpr uint8_t ctlDelayFine = 23;
constexpr uint8_t ctlDelayTotal = 24;

float DelaySampleRate() {
    // A rate of zero would break the division in ProcessOutput, so the default replaces it.
    const float rate = ConsoleMapGlobals().ConsoleRec.SampleFrequency;
    return rate == 0 ? DefaultDelaySampleRate : rate;
}

} // namespace

tChannelDelayModule::tChannelDelayModule(tChannel* Parent, const tControlID& aID) : tModule(Parent, aID) {
    DelaySwitchControl = FindController(ID.Band, ctlDelaySwitch);
    DelayControl = FindController(ID.Band, ctlDelay);
    DelayFineControl = FindController(ID.Band, ctlDelayFine);
    DelayTotalControl = FindController(ID.Band, ctlDelayTotal);
}

void tChannelDelayModule::ResendControllers() {
    tModule::ResendControllers();
    // One call is enough, because it recomputes the total from both delay values and the switch.
    if (DelayControl) ProcessOutput(*DelayControl);
}

bool tChannelDelayModule::ProcessingActive() const {
    // A missing switch counts as off, which makes the engine delay zero.
    return DelaySwitchControl && DelaySwitchControl->OutputValue != 0;
}

void tChannelDelayModule::ProcessOutput(tController& Controller) {
    const uint8_t p = Controller.ID.Parameter;
    if (p == ctlDelaySwitch && !CheckDelayAvailable(Controller, nSignals)) {
        // No delay left for this channel: the switch shows what the engine still does.
        Controller.SetOutputValue(true, false, Controller.PrevOutputValue);
        return;
    }
    if (p != ctlDelaySwitch && p != ctlDelay && p != ctlDelayFine) return;
    if (!DelayControl) return;

    DelayControl->RangeCheck(0, MaxChannelDelay);
    const float fine = DelayFineControl ? DelayFineControl->OutputValue : 0.0f;
    // Fine counts samples: at 48000 Hz, 48 adds 0.001 to the coarse value.
    float total = DelayControl->OutputValue + fine / DelaySampleRate();
    if (total < 0) total = 0;
    if (DelayTotalControl) DelayTotalControl->SetOutputValue(true, false, total);
    // Zeroed only after the total is shown, so the display keeps the set delay while switched off.
    if (!ProcessingActive()) total = 0;
    for (int32_t s = 0; s < nSignals; ++s) SendEngineMessageIfSetFloat(GetEngineHeader(DelayControl->ID, s), total);

    if (p == ctlDelaySwitch)
        if (tChannel* ch = Channel()) UpdateProcessingModulesActive(*ch);
}

} // namespace zx
