// The console copies a multi-leg output's settings onto its buss channels.
#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Globals_Names.h"
#include "foundation/Utils.h"
#include "platform/SysTime.h"

namespace zx {

// Leg k is written to channel BussID + k - 1, so a source of 6 legs reaches BussID to BussID + 4.
// An unknown source or one with fewer than 2 legs changes nothing.
void tConsole::CopyBussSettings(uint16_t anID) {
    tChannel* source = FindChannelID(anID);
    if (!source) return;
    const uint8_t legs = source->DataRec.StereoMode;
    if (legs < 2) return;

    std::unique_ptr<tChannelPreset> preset = TakeChannelPreset(*source);
    tController* mute = source->FindController(12, 0, 5);
    // Zeroed once before the loop, so with more than 2 legs each recall carries the 0 instead of
    // the source's value.
    if (preset && legs > 2) preset->SetControllerValue(5, 0, 20, 0.0f);
    std::bitset<256> scope;
    scope.set();
    scope.reset(0);
    scope.reset(8);
    scope.reset(14);

    const bool broadcast = ConsoleMapGlobals().BroadcastFlag;
    for (uint8_t k = 1; k < legs; ++k) {
        tChannel* target = FindChannelID(static_cast<uint16_t>(source->DataRec.BussID + k - 1));
        if (!target) continue;
        if (preset) preset->Recall(*target, scope);
        const std::string legName = ShortLegName(legs, k);
        target->DataRec.Title = source->DataRec.Title.str() + " " + legName;
        if (mute)
            if (tController* c = target->FindController(mute->ID))
                if (c->NextValue != mute->NextValue) {
                    // Reached only when the two values differ, so a target that already matches
                    // gets no surface input.
                    c->TouchModeChange();
                    c->SurfaceInput(static_cast<int32_t>(GetTickCountMs()), mute->NextValue);
                }
        // Leg "R" keeps its present link class; "Sl" and "Sr" get 2, the others 0.
        if (broadcast && legs > 3 && legName != "R") {
            const uint8_t linkClass = (legName == "Sl" || legName == "Sr") ? 2 : 0;
            if (target->FaderModule)
                if (tController* c = target->FaderModule->FindController(0, 12))
                    c->SetOutputValue(true, true, static_cast<float>(linkClass));
            // Stored even when the target has no fader module or controller to show it.
            target->DataRec.MultiLinked = linkClass;
        }
    }
}

} // namespace zx
