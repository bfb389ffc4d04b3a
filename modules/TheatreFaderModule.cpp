#include "modules/TheatreFaderModule.h"

#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "modules/FaderModule.h"

namespace zx {

namespace {
constexpr uint8_t ctlFader = 33;
}

tTheatreFaderModule::tTheatreFaderModule(tChannel* Channel, const tControlID& aID) : tModule(Channel, aID) {
    FaderControl = FindController(ID.Band, ctlFader);
}

void tTheatreFaderModule::ProcessOutput(tController& Controller) {
    if (!ConsoleMapGlobals().TheatreFlag || !(Controller.Changes & chgFromSnapshot)) return;
    tChannel* ch = Channel();
    tModule* faderModule = ch ? ch->FaderModule : nullptr;
    if (!faderModule) return;
    tController* fader = nullptr;
    if (auto* f = dynamic_cast<tFaderModule*>(faderModule)) fader = f->FaderControl;
    else fader = faderModule->FindController(faderModule->ID.Band, ctlFader);
    const float v = Controller.OutputValue;
    // A fader already there is left alone: a recall mark it kept would hold back its next
    // ordinary move.
    if (!fader || (fader->OutputValue == v && fader->NextValue == v)) return;
    // The fader module sees a recalled change: its message is deferred and nothing is
    // copied back here.
    fader->Changes |= chgFromSnapshot;
    fader->SetFromSnapshot(true, v);
}

} // namespace zx
