#include "effects/forms/Effects.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "effects/FXModules.h"
#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/Controller.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ExternalCalls.h"
#include "foundation/Group.h"
#include "foundation/Module.h"
#include "foundation/SharedState.h"
#include "platform/UnitState.h"

namespace zx {

namespace {

// The delay programs that follow the global tempo: ten-tap, studio and simple delay.
constexpr uint16_t FirstDelayProgram = 20253, LastDelayProgram = 20255;
// The effect module's "fx resource": the program it holds.
constexpr uint8_t FXResourceParameter = 128;
// The transform.engine takes tempos of up to five seconds a beat.
constexpr float LongestTransformEngineBeat = 5.0f;
constexpr uint16_t GlobalTapTempoSubID = 0;
constexpr uint16_t GlobalTapTempoMacroGroup = 750;

[[maybe_unused]] const bool TapTempoResetRegistered =
    RegisterUnitReset("Effects", [] { GlobalTapTempoState() = tGlobalTapTempoState{}; });

// 60 / Seconds as the text "%4.0f" gives it, read back.
int32_t BeatsPerMinute(float Seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%4.0f", 60.0 / static_cast<double>(Seconds));
    return static_cast<int32_t>(std::strtol(text, nullptr, 10));
}

} // namespace

tGlobalTapTempoState& GlobalTapTempoState() {
    static tGlobalTapTempoState s;
    return s;
}

void ApplyGlobalTapTempo(float Seconds) {
    if (Seconds > 0) {
        const int32_t bpm = BeatsPerMinute(Seconds);
        ExternalCalls().PluginRackSetTempo(bpm);
        if (Seconds <= LongestTransformEngineBeat) ExternalCalls().TransformEngineSetTempo(bpm);
    }
    tConsole* console = Console();
    tGroup* fx = console ? console->FindGroup(ctFX) : nullptr;
    if (!fx) return;
    for (int i = 0; i < fx->Count(); ++i) {
        tChannel* channel = fx->Items(i);
        tModule* first = channel && channel->Count() > 0 ? channel->Items(0) : nullptr;
        const tController* resource = first ? first->FindController(0, FXResourceParameter) : nullptr;
        const auto program = static_cast<uint16_t>(resource ? std::lround(resource->OutputValue) : 0);
        if (program < FirstDelayProgram || program > LastDelayProgram) continue;
        if (auto* delay = dynamic_cast<tFXSimpleDelayModule*>(first)) delay->ReceiveGlobalTapTempo(Seconds);
    }
    GlobalTapTempoState().GlobalTapTempo = Seconds;
}

void GlobalTapTempoCommand() {
    tGlobalTapTempoState& s = GlobalTapTempoState();
    const uint32_t now = Shared().ConsoleTickCounter.load();
    if (s.LastTapTime != 0) {
        // Two taps within one tick of the counter measure nothing: a tempo of 0 would stop every
        // delay that follows the global tempo.
        const uint32_t interval = now - s.LastTapTime;
        if (interval != 0) {
            s.LastTapInterval = interval;
            ApplyGlobalTapTempo(static_cast<float>(interval) / 100.0f);
        }
    }
    s.LastTapTime = now;
}

void RegisterEffectsCommands() {
    EnsureCommandList();
    CommandList().CreateItem(GlobalTapTempoCommandSection, GlobalTapTempoSubID, "Global Tap Tempo",
                             GlobalTapTempoMacroGroup,
                             [](tCommandList*, uint16_t, int32_t, int32_t, bool) { GlobalTapTempoCommand(); }, 0, 0);
}

} // namespace zx
