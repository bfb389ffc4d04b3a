#pragma once
// The graphic EQ: the only module of a graphic EQ channel, a generic input whose source route
// chooses the signal it equalises, with 32 band gains, a trim, a full safe and a gang switch.
// The effects module derives from it: on a channel that is not a graphic EQ every controller
// takes the generic processing.
#include <string>

#include "foundation/Controller.h"
#include "modules/InputModules.h"

namespace zx {

class tGraphicEQModule : public tGenericInputModule {
public:
    // The band gains reach the engine within +-12 dB, the trim within +-18 dB.
    static constexpr float MaxBandGainDB = 12.0f;
    static constexpr float MaxTrimDB = 18.0f;

    using tGenericInputModule::tGenericInputModule;

    std::string ClassName() const override { return "tGraphicEQModule"; }

    void ResendControllers() override;
    void ProcessOutput(tController& Controller) override;

    // ---- Steps ----
    // The channel is snapshot-safe as a whole while the full safe is on.
    void ProcessSafe(tController& SafeControl);
    // Each press of the gang switch takes the channel into a gang or out of it.
    void ProcessGang(tController& GangControl);

private:
    // The output value within -Limit..+Limit for signal 0; Linear sends the gain of the dB.
    void SendLimited(const tController& Controller, float Limit, bool Linear);
};

} // namespace zx
