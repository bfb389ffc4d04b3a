#include "foundation/LinkCalls.h"

#include "foundation/ConsoleMap.h"

namespace zx {

// Unregistered, the engine runs at the console record's rate.
float tLinkCalls::EngineSampleRate() {
    NoteUnregisteredCall("Links.EngineSampleRate");
    return static_cast<float>(ConsoleMapGlobals().ConsoleRec.SampleFrequency);
}

} // namespace zx
