/*
 * Brings the console's start-up to its end in one pass: the stored settings are loaded, the
 * start-up flag drops, and the remote GUI server, the remote-control library and the Fourier link
 * are then started from the loaded values. Other units reach this through a session-call object
 * registered once, which also answers for the exit code and the diagnostic logging.
 */
#include "settings/MainScreen.h"
#include "settings/SystemCommands.h"

#include <string>

#include "foundation/Globals.h"
#include "external/NetAdapters.h"
#include "external/CorvexRemoteLib.h"
#include "external/RemoteDLLHub.h"
#include "external/RemoteDLLFourierWrapper.h"
#include "foundation/SessionCalls.h"
#include "platform/UnitState.h"
#include "settings/DiagnosticsLogging.h"
#include "settings/ConsoleSettingsFile.h"
#include "settings/Options.h"
#include "settings/RemoteGUIServer.h"

namespace zx {

namespace {
tMainScreenState& State() {
    static tMainScreenState s;
    return s;
}

// The trace hook takes a step's text and does nothing.
void TraceStep(const std::string&) {}

class tEndInitialisingCalls : public tSessionCalls {
public:
    // The zx:: prefix picks the free function; without it the call would find this member and
    // recurse without end.
    void EndInitialising() override { zx::EndInitialising(); }
    int32_t ProgramExitCode() override { return SystemCommandState().ShutdownRequest; }
    bool DiagnosticLoggingRunning() override { return zx::DiagnosticLoggingRunning(); }
    void StopDiagnosticLogging() override { zx::StopDiagnosticLogging(); }
};
} // namespace

tMainScreenState& MainScreenState() { return State(); }
void ResetMainScreenState() { State() = tMainScreenState{}; }
[[maybe_unused]] const bool MainScreenResetRegistered = RegisterUnitReset("MainScreen", &ResetMainScreenState);

void EndInitialising() {
    // The console-wide options come from the settings file before anything reads them.
    LoadConsoleSettings();
    Globals().StartingUp = false;
    State().StartupField = 20;
    StartConfiguredRemoteGUIServer();
    // The remote-control library starts once, when it is wanted and the hub window lets it.
    const tRemoteLibState& lib = RemoteLibState();
    // Tested left to right, so the hub window is asked only for a library that is enabled and not
    // yet loaded.
    if (lib.RemoteLibEnabled && !lib.RemoteLibLoaded && RemoteHubFormCalls().RemoteStart()) LoadRemoteDLLWrapper();
    if (Globals().OffLineMode) State().OffLine = true;
    const tOptionValues& v = OptionValues();
    StartFourierIntegration({v.FourierEnabled, v.FourierSessionSnapshotsEnabled, v.FourierIPAddress,
                             FourierConnectionOption(v.FourierNetworkAdapter)});
    TraceStep("End Initialising");
}

void RegisterEndInitialising() {
    // Static because its address is registered and used long after this function has returned.
    static tEndInitialisingCalls calls;
    tUpward<tSessionCalls>::Register(&calls);
}

} // namespace zx
