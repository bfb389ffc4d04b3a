#pragma once
// A true call from the session lifecycle into a higher subsystem, through its one small
// interface. Every method's own body is what happens while nothing is registered (see
// foundation/Upward.h).
#include "foundation/Upward.h"

namespace zx {

// The console settings file, the options that a session start applies and the console's pending
// exit request. The converter keeps no console settings: unregistered, nothing is written,
// applied or cancelled.
class tSessionSettingsCalls {
public:
    virtual ~tSessionSettingsCalls() = default;

    // Writes the console settings file.
    virtual void SaveConsoleSettings() { NoteUnregisteredCall("Settings.SaveConsoleSettings"); }
    // The operator kept the unsaved session: a quit, restart or shut-down asked for is dropped.
    virtual void CancelExitRequest() { NoteUnregisteredCall("Settings.CancelExitRequest"); }
};
inline tSessionSettingsCalls& SessionSettingsCalls() { return tUpward<tSessionSettingsCalls>::Get(); }

} // namespace zx
