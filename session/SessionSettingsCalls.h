#pragma once
// A true call from the session lifecycle into a higher subsystem, through its one small
// interface. Every method's own body is what happens while nothing is registered (see
// foundation/Upward.h).
#include "foundation/Upward.h"

namespace zx {

// The console settings file and the options that a session start applies. The converter keeps
// no console settings: unregistered, nothing is written or applied.
class tSessionSettingsCalls {
public:
    virtual ~tSessionSettingsCalls() = default;

    // Writes the console settings file.
    virtual void SaveConsoleSettings() { NoteUnregisteredCall("Settings.SaveConsoleSettings"); }
};
inline tSessionSettingsCalls& SessionSettingsCalls() { return tUpward<tSessionSettingsCalls>::Get(); }

} // namespace zx
