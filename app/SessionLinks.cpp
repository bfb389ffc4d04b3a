#include "app/SessionLinks.h"

#include <cstdint>

#include "effects/SharcFXResources.h"
#include "foundation/SessionState.h"
#include "links/EngineReceive.h"
#include "links/NetMessages.h"
#include "links/OptocoreLoop.h"
#include "session/SessionLinkCalls.h"
#include "settings/Options.h"
#include "surfaces/Surfaces.h"
#include "ui/MeterScales.h"

namespace zx {

namespace {

// The links and surfaces a session start and close reach. The meter bridge command stays with
// the system report's wiring; the rest keep their defaults until their subsystems are built.
class tProgramSessionLinkCalls : public tSessionLinkCalls {
public:
    void SetMeterHoldTime(bool Normal) override { SendMeterOversHold(Normal); }
    bool NetFileTransferActive() override { return zx::NetFileTransferActive(); }
    void SendApplicationRunning(uint8_t Loop, uint8_t Device, uint8_t State) override {
        zx::SendApplicationRunning(Loop, Device, State);
    }
    void SetSurfaceLevels(uint8_t LCDLevel, float LEDLevel) override {
        for (const auto& s : Surfaces())
            if (s) {
                s->SetLCDBrightness(LCDLevel);
                s->SetLedBrightness(LEDLevel);
            }
    }
    void SetMeterStandard(uint8_t MeterStandard) override {
        MeterScalesGlobals().CurrentMeterStandard = MeterStandard;
    }
    void RequestEffectResources() override { RequestAllFXResources(); }
    bool LocalPluginRack() override { return Session().ConsoleType == 22; }
    void ClearEngine() override { zx::ClearEngine(); }
    void LocalIOResetHold(int32_t Hold) override { zx::LocalIOResetHold(Hold != 0); }
};

} // namespace

void RegisterSessionLinkCalls() {
    static tProgramSessionLinkCalls calls;
    tUpward<tSessionLinkCalls>::Register(&calls);
}

} // namespace zx
