#pragma once
// The touch forms' calls into the touch-turn encoder of the control surfaces' master section,
// above the touch toolkit. Unregistered, they do nothing and the log says so once.
#include <cstdint>
#include <string>

#include "foundation/Upward.h"

namespace zx {

class TComponent;
class TControl;

class tTouchTurnerCalls {
public:
    virtual ~tTouchTurnerCalls() = default;

    // Releases the encoder when it drives a control owned by the form or by one of its
    // components.
    virtual void TouchTurnerRelease(TComponent* /*Form*/) { NoteUnregisteredCall("Touch.TouchTurnerRelease"); }
    // The on-screen control the encoder drives (none), handing it a control touched in
    // TouchArea, and the four lines of its display.
    virtual TControl* TouchTurnerControl() {
        NoteUnregisteredCall("Touch.TouchTurnerControl");
        return nullptr;
    }
    virtual void TouchTurnerAssign(TControl* /*Control*/, TControl* /*TouchArea*/) {
        NoteUnregisteredCall("Touch.TouchTurnerAssign");
    }
    virtual void TouchTurnerSetLCD(const std::string& /*Title*/, const std::string& /*Name*/,
                                   const std::string& /*Line3*/, const std::string& /*Line4*/) {
        NoteUnregisteredCall("Touch.TouchTurnerSetLCD");
    }
    // The same for a rotary with its own switch: the encoder's switch drives Button, the rotary
    // shows itself as driven, and the ring and the display's border take Colour (an RGB colour).
    virtual void TouchTurnerAssignRotary(TControl* /*Rotary*/, TControl* /*Button*/, uint32_t /*Colour*/) {
        NoteUnregisteredCall("Touch.TouchTurnerAssignRotary");
    }
    virtual void TouchTurnerSetLCDColour(const std::string& /*Title*/, const std::string& /*Name*/,
                                         const std::string& /*Line3*/, const std::string& /*Line4*/,
                                         uint32_t /*Colour*/) {
        NoteUnregisteredCall("Touch.TouchTurnerSetLCDColour");
    }
};
inline tTouchTurnerCalls& TouchTurnerCalls() { return tUpward<tTouchTurnerCalls>::Get(); }

} // namespace zx
