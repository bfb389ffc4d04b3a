#pragma once
// The calls of the links into the surfaces: the switchers move every surface port to the
// engine in use. Implemented by the surfaces and registered by the program's composition
// root; unregistered, a call does nothing and says so in the log once.
#include <cstdint>

#include "foundation/Upward.h"

namespace zx {

class tSurfaceLinkCalls {
public:
    virtual ~tSurfaceLinkCalls() = default;
    // Every surface port's unit makes its dual port AB (0 A, 1 B) the active one.
    virtual void SwitchSurfacesDualActive(uint16_t /*AB*/) {
        NoteUnregisteredCall("SurfaceLinks.SwitchSurfacesDualActive");
    }
};
inline tSurfaceLinkCalls& SurfaceLinkCalls() { return tUpward<tSurfaceLinkCalls>::Get(); }

} // namespace zx
