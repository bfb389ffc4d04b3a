#pragma once
// A true call from the console model into a higher subsystem, through its one small interface.
// Every method's own body is what happens while nothing is registered (see foundation/Upward.h).
#include <cstdint>

#include "foundation/Upward.h"

namespace zx {

// The console front end's start-up, diagnostics and exit. The converter is none of these:
// unregistered, start-up ends with nothing more to do, no diagnostic logging runs and the
// program is running (exit code 0).
class tSessionCalls {
public:
    virtual ~tSessionCalls() = default;

    // Start-up is complete: the front end ends its initialisation.
    virtual void EndInitialising() { NoteUnregisteredCall("Session.EndInitialising"); }
    // Diagnostic logging: running or not, and stopped.
    virtual bool DiagnosticLoggingRunning() {
        NoteUnregisteredCall("Session.DiagnosticLoggingRunning");
        return false;
    }
    virtual void StopDiagnosticLogging() { NoteUnregisteredCall("Session.StopDiagnosticLogging"); }
    // The code the program ends with (108 quit to home, 109 shut down, 110 restart; 0 while
    // it runs).
    virtual int32_t ProgramExitCode() {
        NoteUnregisteredCall("Session.ProgramExitCode");
        return 0;
    }
};
inline tSessionCalls& SessionCalls() { return tUpward<tSessionCalls>::Get(); }

} // namespace zx
