#pragma once
// Helpers shared by the source files of the fader module.
#include <cstdint>
#include <string>
#include <utility>

#include "foundation/AutomationServices.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Module.h"
#include "foundation/SessionServices.h"
#include "modules/FaderModule.h"

namespace zx::fader {

// Changes bits read and set here.
inline constexpr uint16_t chInternal = 0x0010;     // bit 4: a change made by the system
inline constexpr uint16_t chRecalled = 0x0200;     // bit 9: a change by a recall
inline constexpr uint16_t chLevelSet = 0x0800;     // bit 11
inline constexpr uint16_t chUpdateOption = 0x4000; // bit 14

inline bool On(const tController* c) { return c && c->OutputValue != 0; }
inline int32_t Now() { return TransportState().Timecode.load(); }

// ---- Console options ----

inline const tConsoleRec& Rec() { return ConsoleMapGlobals().ConsoleRec; }
// "Auto Fader PFL Mode": on + off (set) or off only.
inline bool AutoPFLOnAndOff() { return (Rec().MiscOptions & 0x0020) != 0; }
inline bool BackstopPFLOption() { return (Rec().MiscOptions & 0x8000) != 0; }
inline bool DualAFLPFL() { return (Rec().ExtraOptions & 0x08) != 0; }
// "PFL/AFL choice applies only to input channels".
inline bool PFLChoiceInputsOnly() { return (Rec().ExtraOptions & 0x40) != 0; }
inline bool SoloAssignsAuxToFaders() { return (Rec().InputAssignment & 0x04) != 0; }
inline bool TheatreMode() { return ConsoleMapGlobals().TheatreFlag; }
inline bool BroadcastMode() { return ConsoleMapGlobals().BroadcastFlag; }

inline bool IsInputType(uint8_t t) { return t >= 1 && t <= 4; }

// ---- Solo modules (0 = solo 1, 1 = solo 2) ----

inline tModule* SoloModule(int32_t k) { return (k == 0 || k == 1) ? ModuleRefs().SoloModules[size_t(k)] : nullptr; }
inline tController* ModuleController(const tModule* m, uint8_t Parameter) {
    return m ? m->FindController(m->ID.Band, Parameter) : nullptr;
}
inline bool SoloAFL(int32_t k) { return On(ModuleController(SoloModule(k), 4)); }
inline bool SoloSingle(int32_t k) { return On(ModuleController(SoloModule(k), 5)); }
inline bool SoloSIP(int32_t k) { return On(ModuleController(SoloModule(k), 6)); }
// Whether a solo module has solo in place active.
inline bool SoloInPlace() {
    for (int32_t k = 0; k < 2; ++k)
        if (const tModule* solo = SoloModule(k); solo && solo->SoloInPlaceActive()) return true;
    return false;
}

// ---- Control groups ----

// The group's controllers: 25 mode (post-fader), 33 fader, 34 mute, 22 auto-mute.
inline tController* GroupController(const tModule& g, uint8_t Parameter) { return ModuleController(&g, Parameter); }

} // namespace zx::fader
