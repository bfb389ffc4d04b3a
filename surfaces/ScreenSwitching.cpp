/*
 * Keeps one program-wide record of what the centre screen shows and lights the screen switches
 * from it. UpdateScreenSwitchLeds reads that record and the surface assigner's state, settles
 * three LED levels once, then writes them to each surface present. Nothing here repaints by
 * itself, so a change or reset of the state shows only after that call.
 */
#include "surfaces/ScreenSwitching.h"

#include "platform/UnitState.h"
#include "surfaces/SurfaceObjects.h"
#include "surfaces/SurfaceSections.h"
#include "surfaces/Surfaces.h"

namespace zx {

namespace {
// A dim LED glows at level 1; a lit one fully.
enum class tLed : uint8_t { Dim, On };
// A null switch, or one without an LED, is passed over.
void Set(tSurfaceSwitch* Switch, tLed Level) {
    if (Switch && Switch->Led()) Switch->Led()->SetBrightness(Level == tLed::On ? 15 : 1);
}
} // namespace

tScreenSwitchState& ScreenSwitchState() {
    static tScreenSwitchState s;
    return s;
}
void ResetScreenSwitchState() { ScreenSwitchState() = tScreenSwitchState{}; }
[[maybe_unused]] const bool ScreenSwitchResetRegistered = RegisterUnitReset("ScreenSwitching", &ResetScreenSwitchState);

void UpdateScreenSwitchLeds() {
    const auto& s = ScreenSwitchState();
    const bool master = SurfaceAssignerState().MasterVisible;
    tLed masterScreen = master ? tLed::On : tLed::Dim;
    tLed masterAssign = tLed::Dim, section3Assign = tLed::Dim;
    // At most one assign level is lit: button 0 picks the master section's, anything else section
    // 3's.
    if (!master && !s.OverviewVisible) {
        if (s.SurfaceScreenButtons[0]) masterAssign = tLed::On;
        else section3Assign = tLed::On;
    }
    for (const auto& surface : Surfaces()) {
        if (!surface) continue;
        if (tMasterSection* m = surface->MasterSection()) {
            Set(m->GetMasterScreenSwitch(), masterScreen);
            Set(m->GetScreenAssignSwitch(), masterAssign);
        }
        if (tChannelSection* c = surface->GetChannelSection(3)) {
            Set(c->GetMasterScreenSwitch(), masterScreen);
            Set(c->GetScreenAssignSwitch(), section3Assign);
        }
    }
}

} // namespace zx
