#pragma once
// A true call from the console model into a higher subsystem, through its one small interface.
// Every method's own body is what happens while nothing is registered (see foundation/Upward.h).


#include "foundation/Upward.h"

namespace zx {

class tChannel;

// What the fader modules ask of the channel copy panel.
class tModuleFormCalls {
public:
    virtual ~tModuleFormCalls() = default;

    // Whether a channel copy is being set up, and a channel chosen as its source or (Second)
    // its destination.
    virtual bool ShowsChannelCopy() {
        NoteUnregisteredCall("Forms.ShowsChannelCopy");
        return false;
    }
    virtual void SelectChannelToCopy(tChannel& /*Channel*/, bool /*Second*/) {
        NoteUnregisteredCall("Forms.SelectChannelToCopy");
    }
};
inline tModuleFormCalls& ModuleFormCalls() { return tUpward<tModuleFormCalls>::Get(); }

} // namespace zx
