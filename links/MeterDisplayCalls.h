#pragma once
// What the meter list asks of the screens: the drawn meters that stand in meter controllers'
// tally lists, and the current meter standard's zero position. The screens implement them;
// unregistered, the zero position is 0 and the log says so once.
#include <cstdint>

#include "foundation/ControllerChanges.h"
#include "foundation/UpwardCalls.h"

namespace zx {

// A drawn bar meter in a controller's tally list; any other drawn control gets the level
// through SetValue alone.
class tDrawnMeter : public tDrawnControl {
public:
    virtual bool Horizontal() const = 0;
    // The bar's height in pixels.
    virtual int32_t MeterHeight() const = 0;
    // Control type 6 meters show the peak as well.
    virtual uint8_t MeterControlType() const = 0;
    virtual void SetPeakValue(int32_t Value) = 0;
};

class tMeterDisplayCalls {
public:
    virtual ~tMeterDisplayCalls() = default;
    // The raw meter position (0..255) of the current meter standard's zero mark.
    virtual int32_t MeterStandardZeroPosition() {
        NoteUnregisteredCall("MeterDisplay.MeterStandardZeroPosition");
        return 0;
    }
};
inline tMeterDisplayCalls& MeterDisplayCalls() { return tUpward<tMeterDisplayCalls>::Get(); }

} // namespace zx
