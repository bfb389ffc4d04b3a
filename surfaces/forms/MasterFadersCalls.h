#pragma once
// The surfaces' calls into the master faders form, the on-screen twin of the master section's
// strips and bank keys. Its strips are channel strip forms, so the form lives with them; without
// the form every call does nothing.
#include <cstdint>

#include "foundation/Upward.h"

namespace zx {

class tMasterFadersCalls {
public:
    virtual ~tMasterFadersCalls() = default;

    virtual bool MasterFadersFormExists() {
        NoteUnregisteredCall("MasterFaders.MasterFadersFormExists");
        return false;
    }
    // Bank key N (1..4) of the half of surface S (0 the upper half, any other the lower one)
    // onto its twelve strips.
    virtual void SwitchMasterFadersBank(int32_t /*S*/, int32_t /*N*/) {
        NoteUnregisteredCall("MasterFaders.SwitchMasterFadersBank");
    }
    virtual void DisplaySurfaceBankLCDs(int32_t /*S*/) { NoteUnregisteredCall("MasterFaders.DisplaySurfaceBankLCDs"); }
    virtual void RefreshMasterFaders() { NoteUnregisteredCall("MasterFaders.RefreshMasterFaders"); }
    // The master fader strips take their stored channels again.
    virtual void AssignMasterFaders(int32_t /*Side*/) { NoteUnregisteredCall("MasterFaders.AssignMasterFaders"); }
    virtual void UnassignMasterFader(int32_t /*Side*/, int32_t /*Strip*/) {
        NoteUnregisteredCall("MasterFaders.UnassignMasterFader");
    }
    virtual void SetSurfaceFaderFunction(int32_t /*S*/, uint8_t /*Code*/) {
        NoteUnregisteredCall("MasterFaders.SetSurfaceFaderFunction");
    }
};

inline tMasterFadersCalls& MasterFadersCalls() { return tUpward<tMasterFadersCalls>::Get(); }

} // namespace zx
