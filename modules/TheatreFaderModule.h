#pragma once
// The theatre fader: on a theatre console, a shadow of the channel fader that snapshots
// store. The fader module copies every change of the channel fader that is not a recall into
// it; a recall that sets it moves the channel fader as a recalled change. Nothing goes to
// the engine from here.
#include <array>
#include <string>

#include "foundation/Controller.h"
#include "foundation/Module.h"

namespace zx {

class tTheatreFaderModule : public tModule {
public:
    tTheatreFaderModule(tChannel* Channel, const tControlID& aID);

    tController* FaderControl = nullptr;   // "fader"
    // Declared with the module; neither set nor read here.
    std::array<tController*, 4> ChannelMacroButtons{};

    std::string ClassName() const override { return "tTheatreFaderModule"; }

    void ProcessOutput(tController& Controller) override;
};

} // namespace zx
