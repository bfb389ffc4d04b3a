/*
 * Answers for start-up, security and diagnostic logging through handlers the test sets. Commands
 * go to Call, questions to Answer with a fallback of false or 0. One object is registered for both
 * interfaces, so a single set of handlers covers them.
 */
#pragma once
// A recording double of the session calls (see tests/UpwardDoubles.h).
#include <functional>

#include "foundation/ConsoleLockCalls.h"
#include "foundation/SessionCalls.h"
#include "tests/UpwardDoubles.h"

namespace testsupport {

// The front end's start-up and the console lock, in one.
struct tSessionCallsDouble : tSessionCalls, tConsoleLockCalls {
    tUpwardOverride<tSessionCalls> Registered{this};
    tUpwardOverride<tConsoleLockCalls> LockRegistered{this};
    std::function<void()> OnEndInitialising, OnSetSecurityModeStart;

    void EndInitialising() override { Call(OnEndInitialising); }
    void SetSecurityModeStart() override { Call(OnSetSecurityModeStart); }
    // Control is a pointer, so a handler should allow for null. A test that needs the true branch
    // has to set this, as the fallback is false.
    std::function<bool(tController*, int32_t, int32_t)> OnCheckLiveSecurity;
    bool CheckLiveSecurity(tController* Control, int32_t Section, int32_t Screen) override {
        return Answer<bool>(OnCheckLiveSecurity, false, Control, Section, Screen);
    }
    std::function<bool()> OnDiagnosticLoggingRunning;
    bool DiagnosticLoggingRunning() override { return Answer<bool>(OnDiagnosticLoggingRunning, false); }
    // Stopping does not change OnDiagnosticLoggingRunning; a test that expects this shares a flag
    // between the two.
    std::function<void()> OnStopDiagnosticLogging;
    void StopDiagnosticLogging() override { Call(OnStopDiagnosticLogging); }
    std::function<int32_t()> OnProgramExitCode;
    int32_t ProgramExitCode() override { return Answer<int32_t>(OnProgramExitCode, 0); }
};

} // namespace testsupport
