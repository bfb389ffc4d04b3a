#pragma once
// A recording double of the session calls (see tests/UpwardDoubles.h).
#include <functional>

#include "foundation/ConsoleLockCalls.h"
#include "foundation/RecoveryCalls.h"
#include "foundation/SessionCalls.h"
#include "tests/UpwardDoubles.h"

namespace testsupport {

// The front end's start-up, the console lock and the recovery store, all in one.
struct tSessionCallsDouble : tSessionCalls, tConsoleLockCalls, tRecoveryCalls {
    tUpwardOverride<tSessionCalls> Registered{this};
    tUpwardOverride<tConsoleLockCalls> LockRegistered{this};
    tUpwardOverride<tRecoveryCalls> RecoveryRegistered{this};
    std::function<void()> OnClearRecovery, OnEndInitialising, OnSetSecurityModeStart;

    void ClearRecovery() override { Call(OnClearRecovery); }
    void EndInitialising() override { Call(OnEndInitialising); }
    void SetSecurityModeStart() override { Call(OnSetSecurityModeStart); }
    std::function<bool(tController*, int32_t, int32_t)> OnCheckLiveSecurity;
    bool CheckLiveSecurity(tController* Control, int32_t Section, int32_t Screen) override {
        return Answer<bool>(OnCheckLiveSecurity, false, Control, Section, Screen);
    }
    std::function<void(tController&)> OnNVRUpdateController;
    void NVRUpdateController(tController& Controller) override { Call(OnNVRUpdateController, Controller); }
    std::function<void(int32_t)> OnUpdateRecoverySnapshotIndex;
    void UpdateRecoverySnapshotIndex(int32_t Index) override { Call(OnUpdateRecoverySnapshotIndex, Index); }
    std::function<bool()> OnDiagnosticLoggingRunning;
    bool DiagnosticLoggingRunning() override { return Answer<bool>(OnDiagnosticLoggingRunning, false); }
    std::function<void()> OnStopDiagnosticLogging;
    void StopDiagnosticLogging() override { Call(OnStopDiagnosticLogging); }
    std::function<int32_t()> OnProgramExitCode;
    int32_t ProgramExitCode() override { return Answer<int32_t>(OnProgramExitCode, 0); }
};

} // namespace testsupport
