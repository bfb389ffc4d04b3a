#pragma once
// The channel delay (module type 9): a coarse delay in seconds and a fine trim in samples,
// summed into one delay time for every signal while the delay is switched in.
#include <string>

#include "foundation/Controller.h"
#include "foundation/Module.h"

namespace zx {

class tChannel;

// The longest channel delay, in seconds.
inline constexpr float MaxChannelDelay = 1.3f;
// The sample rate a delay is computed at when the console has none.
inline constexpr float DefaultDelaySampleRate = 48000.0f;

class tChannelDelayModule : public tModule {
public:
    tChannelDelayModule(tChannel* Parent, const tControlID& ID);

    // Null when the definition lacks the parameter.
    tController* DelaySwitchControl = nullptr;   // 7
    tController* DelayControl = nullptr;         // 8, seconds
    tController* DelayFineControl = nullptr;     // 23, samples
    tController* DelayTotalControl = nullptr;    // 24, seconds: the readout of the sum

    std::string ClassName() const override { return "tChannelDelayModule"; }

    void ResendControllers() override;
    bool ProcessingActive() const override;
    void ProcessOutput(tController& Controller) override;
};

} // namespace zx
