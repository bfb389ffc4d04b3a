#pragma once
// What a surface form asks of the forms above it that borrow its faders (aux sends, bands): before
// another holder takes the faders they let go. Unregistered, nothing happens and the log says
// so once.
#include <cstdint>

#include "foundation/Upward.h"

namespace zx {

class TComponent;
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
    // Except is the form that holds them; true when one did.
    virtual bool ReleaseBandsOnFaders(int32_t /*S*/, const TComponent* /*Except*/) {
        NoteUnregisteredCall("FaderHolders.ReleaseBandsOnFaders");
        return false;
    }
    // A graphic EQ or insert-rack form of screen S holds the faders with its bands.
    virtual bool BandsOnFaders(int32_t /*S*/) {
        NoteUnregisteredCall("FaderHolders.BandsOnFaders");
        return false;
    }
    // The insert-rack window's view holds the surface faders with its bands.
    virtual bool RackBandsOnFaders() {
        NoteUnregisteredCall("FaderHolders.RackBandsOnFaders");
        return false;
    }
};

inline tFaderHolderCalls& FaderHolderCalls() { return tUpward<tFaderHolderCalls>::Get(); }

} // namespace zx
