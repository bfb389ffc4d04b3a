#pragma once
// A true call from the console model into a higher subsystem, through its one small interface.
// Every method's own body is what happens while nothing is registered (see foundation/Upward.h).
#include <cstdint>

#include "foundation/Upward.h"

namespace zx {

class tController;

// The console lock (settings/forms implements it).
class tConsoleLockCalls {
public:
    virtual ~tConsoleLockCalls() = default;

    // The console lock goes to its start state (Live).
    virtual void SetSecurityModeStart() { NoteUnregisteredCall("Session.SetSecurityModeStart"); }
    // The console lock's live-security check: shows the refusal while the console is in its
    // live-security state; true when the change may be applied.
    virtual bool CheckLiveSecurity(tController* /*Control*/, int32_t /*Section*/, int32_t /*Screen*/) {
        NoteUnregisteredCall("Session.CheckLiveSecurity");
        return false;
    }
    // The console's security mode: 0 Setup, 1 Live, 2 Unattended.
    virtual uint8_t SecurityMode() {
        NoteUnregisteredCall("Session.SecurityMode");
        return 0;
    }
};
inline tConsoleLockCalls& ConsoleLockCalls() { return tUpward<tConsoleLockCalls>::Get(); }

} // namespace zx
