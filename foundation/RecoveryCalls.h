#pragma once
// A true call from the console model into a higher subsystem, through its one small interface.
// Every method's own body is what happens while nothing is registered (see foundation/Upward.h).
#include <cstdint>

#include "foundation/Upward.h"

namespace zx {

class tController;

// The console's crash-recovery store. It is only ever detected beside a running engine host,
// which the converter never has: unregistered, nothing is recorded.
class tRecoveryCalls {
public:
    virtual ~tRecoveryCalls() = default;

    // Start-up is complete: the recovery store starts afresh.
    virtual void ClearRecovery() { NoteUnregisteredCall("Session.ClearRecovery"); }
    // The recovery store records the controller (while a store is detected and not suspended).
    virtual void NVRUpdateController(tController& /*Controller*/) {
        NoteUnregisteredCall("Session.NVRUpdateController");
    }
    // The recovery record keeps the current snapshot index.
    virtual void UpdateRecoverySnapshotIndex(int32_t /*Index*/) {
        NoteUnregisteredCall("Session.UpdateRecoverySnapshotIndex");
    }
};
inline tRecoveryCalls& RecoveryCalls() { return tUpward<tRecoveryCalls>::Get(); }

} // namespace zx
