#pragma once
// What a surface form asks of the forms above it that borrow its faders (aux sends, bands): before
// another holder takes the faders they let go. Unregistered, nothing happens and the log says
// so once.
#include <cstdint>

#include "foundation/Upward.h"

namespace zx {

class TForm;

class tFaderHolderCalls {
public:
    virtual ~tFaderHolderCalls() = default;

    // Surface S's sends-to-faders (an aux sends form's aux-to-masters form; on surface 0 also a
    // fader module's aux-to-masters switch) end, unless Except is the form that holds them.
    virtual void ReleaseAuxSendsOnFaders(int32_t /*S*/, const TForm* /*Except*/) {
        NoteUnregisteredCall("FaderHolders.ReleaseAuxSendsOnFaders");
    }
    // The graphic EQ and insert-rack forms of screen S take their bands off the faders, unless
    // Except is the form that holds them.
    virtual void ReleaseBandsOnFaders(int32_t /*S*/, const TForm* /*Except*/) {
        NoteUnregisteredCall("FaderHolders.ReleaseBandsOnFaders");
    }
};

inline tFaderHolderCalls& FaderHolderCalls() { return tUpward<tFaderHolderCalls>::Get(); }

} // namespace zx
