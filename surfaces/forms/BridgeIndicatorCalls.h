#pragma once
// The meter bridge's call for the wireless-receiver indicator of a socket paired with an RF
// channel, which belongs to the external control windows: the program makes it on the strip.
#include <cstdint>

#include "foundation/Upward.h"

namespace zx {

class TControl;
class TWinControl;

class tBridgeIndicatorCalls {
public:
    virtual ~tBridgeIndicatorCalls() = default;

    // The indicator made a child of Parent, sized for the bridge strip and hidden until it is
    // given an RF channel; null when the program has none.
    virtual TControl* CreateZurozuIndicator(TWinControl& /*Parent*/) {
        NoteUnregisteredCall("BridgeIndicators.CreateZurozuIndicator");
        return nullptr;
    }
    // The indicator follows the RF channel of a device; 0 and 0 unassign and hide it.
    virtual void AssignZurozuIndicator(TControl& /*Indicator*/, uint16_t /*DeviceID*/, uint16_t /*RXChannel*/) {
        NoteUnregisteredCall("BridgeIndicators.AssignZurozuIndicator");
    }
};

inline tBridgeIndicatorCalls& BridgeIndicatorCalls() { return tUpward<tBridgeIndicatorCalls>::Get(); }

} // namespace zx
