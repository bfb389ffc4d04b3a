#pragma once
// The floating meter commands' calls into the meter windows: open a channel's meter form on
// the screen its view names, close it, move it. Without the windows (the converter) the
// commands still keep the channel's view and position, and the log says once that nothing
// was shown.
#include <cstdint>

#include "foundation/Channel.h"
#include "foundation/Upward.h"

namespace zx {

class tFloatingMeterCalls {
public:
    virtual ~tFloatingMeterCalls() = default;
    // Opens the channel's meter form when its FloatingMeterView says it is open.
    virtual void OpenFloatingMeter(tChannel& /*Channel*/) { NoteUnregisteredCall("FloatingMeters.OpenFloatingMeter"); }
    // Closes the channel's open meter form, if any.
    virtual void CloseFloatingMeter(tChannel& /*Channel*/) { NoteUnregisteredCall("FloatingMeters.CloseFloatingMeter"); }
    // The open form moves to the position when its left or top differs.
    virtual void MoveFloatingMeter(tChannel& /*Channel*/, tMeterPosition /*Position*/) {
        NoteUnregisteredCall("FloatingMeters.MoveFloatingMeter");
    }
    // Every open meter form closes, the last opened first.
    virtual void CloseFloatingMeters() { NoteUnregisteredCall("FloatingMeters.CloseFloatingMeters"); }
};

inline tFloatingMeterCalls& FloatingMeterCalls() { return tUpward<tFloatingMeterCalls>::Get(); }

} // namespace zx
