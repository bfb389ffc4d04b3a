#include "app/OptionReactions.h"

#include <cstdint>

#include "channel_forms/forms/Channel.h"
#include "foundation/Listeners.h"
#include "settings/ConsoleSettingsFile.h"
#include "settings/Options.h"

namespace zx {

namespace {
// Fader starts fire one step above the backstop and stop three above it.
constexpr int32_t FaderStartAboveBackstop = 1;
constexpr int32_t FaderStopAboveBackstop = 3;
} // namespace

void FillStripOptions() {
    const tOptionValues& v = OptionValues();
    tStripOptions& o = ChannelFormGlobals().Options;
    o.SwitchSoloChoiceOnSolo = v.SwitchSoloChoiceOnSolo;
    // Option/All doing cue auto-update keeps it from copying strip changes.
    o.TheatreOptionAll = v.OptionAllCueUpdate;
    o.FaderStartThresholdA = FaderStartAboveBackstop;
    o.FaderStartThresholdB = FaderStopAboveBackstop;
}

void RegisterOptionReactions() {
    static tSubscription settingsRead, optionChanged;
    settingsRead = ConsoleSettingsRead().Subscribe([] { FillStripOptions(); });
    optionChanged = OptionChanged().Subscribe([](uint16_t, int32_t) { FillStripOptions(); });
    FillStripOptions();
}

} // namespace zx
