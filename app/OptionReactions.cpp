#include "app/OptionReactions.h"

#include <cstdint>

#include "channel_forms/forms/Channel.h"
#include "foundation/Listeners.h"
#include "foundation/Upward.h"
#include "settings/ConsoleSettingsFile.h"
#include "settings/Options.h"
#include "surfaces/forms/MasterFadersCalls.h"
#include "ui/TouchForms.h"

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

void ReactToOption(uint16_t SubID) {
    FillStripOptions();
    tMasterFadersCalls& masters = MasterFadersCalls();
    switch (SubID) {
    case 61:
        // The slots changed: the master faders take their channels again.
        if (masters.MasterFadersFormExists()) masters.AssignMasterFaders(0);
        break;
    case 45: case 110: case 70: case 71: case 72: case 73:
        // Backstop and detents: the master faders show their faders again.
        if (masters.MasterFadersFormExists()) masters.RefreshMasterFaders();
        break;
    default: break;
    }
}

namespace {
class tProgramOptionForms : public tOptionFormCalls {
public:
    void CloseAuxExpansionForms(uint8_t Kind) override {
        for (tChannelFormScreen& screen : ChannelFormGlobals().Screens)
            if (TTouchForm* f = Kind == 1 ? screen.AuxNodeForm : Kind == 2 ? screen.KlangForm : nullptr) f->Close();
    }
};
} // namespace

void RegisterOptionReactions() {
    static tProgramOptionForms optionForms;
    tUpward<tOptionFormCalls>::Register(&optionForms);
    static tSubscription settingsRead, optionChanged;
    settingsRead = ConsoleSettingsRead().Subscribe([] { FillStripOptions(); });
    optionChanged = OptionChanged().Subscribe([](uint16_t SubID, int32_t) { ReactToOption(SubID); });
    FillStripOptions();
}

} // namespace zx
