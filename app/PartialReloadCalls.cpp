/*
 * Takes channels off the surfaces and drops channel macros and snapshot triggers for a partial
 * reload, with each override working on its own behind the registered tPartialReloadCalls and no
 * state kept between calls.
 */
#include "app/PartialReloadCalls.h"

#include "foundation/SessionState.h"
#include "macros/MacroData.h"
#include "session/PartialLoad.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/SurfaceAssigner.h"

namespace zx {

namespace {

// Triggered by a snapshot recall.
constexpr uint8_t SnapshotTriggerType = 81;
constexpr int32_t ChannelStrips = 12;

class tProgramPartialReloadCalls : public tPartialReloadCalls {
public:
    void UnassignSurfaceChannels() override {
        const int32_t count = Session().nSurfaces;
        // Both ends are included: with 2 surfaces the loop visits 0, 1 and 2, and only section 0
        // also releases strips 13 and 14.
        for (int32_t s = 0; s <= count; ++s) {
            tSurfaceAssigner::UnassignChannelProcessing(s);
            for (int32_t strip = 1; strip <= ChannelStrips; ++strip) tSurfaceAssigner::UnassignChannelStrip(s, strip);
            // The master faders of the sections that have them.
            if (s < 1 || s > count)
                for (int32_t strip = ChannelStrips + 1; strip <= ChannelStrips + 2; ++strip)
                    tSurfaceAssigner::UnassignChannelStrip(s, strip);
        }
    }
    void ClearChannelMacros() override { MacrosList().ClearChannelMacros(-1); }
    void ClearSnapshotTriggers() override {
        // The macro itself stays in the list; only a type of 81 goes back to 0.
        for (tMacroRec* m : MacrosList())
            if (m->AssignedType == SnapshotTriggerType) m->AssignedType = 0;
    }
};

} // namespace

void RegisterPartialReloadCalls() {
    static tProgramPartialReloadCalls calls;
    tUpward<tPartialReloadCalls>::Register(&calls);
}

} // namespace zx
