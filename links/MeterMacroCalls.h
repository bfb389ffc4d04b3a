#pragma once
// What the meter list asks of the macros: a meter's level change may trigger macros. The
// macros implement it; unregistered, no macro exists and the log says so once.
#include "foundation/UpwardCalls.h"

namespace zx {

class tController;

class tMeterMacroCalls {
public:
    virtual ~tMeterMacroCalls() = default;
    virtual bool MacrosExist() {
        NoteUnregisteredCall("MeterMacros.MacrosExist");
        return false;
    }
    // Fires the macros whose trigger conditions on the meter are met by the level change.
    virtual void ProcessMacroTriggers(tController& /*Meter*/, float /*Previous*/, float /*Level*/) {
        NoteUnregisteredCall("MeterMacros.ProcessMacroTriggers");
    }
};
inline tMeterMacroCalls& MeterMacroCalls() { return tUpward<tMeterMacroCalls>::Get(); }

} // namespace zx
