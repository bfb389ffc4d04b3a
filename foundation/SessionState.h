#pragma once
// Everything console-wide that a session load replaces hangs off one session-state object.
// A load builds a fresh one and swaps it in only when the whole load succeeded.
#include <memory>

#include "foundation/ChannelServices.h"
#include "foundation/ConsoleLimits.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Gangs.h"
#include "foundation/Module.h"
#include "foundation/MonitorSources.h"
#include "foundation/SessionServices.h"
#include "foundation/SocketMap.h"

namespace zx {

class tConsole;
class tChannelBanks;

// A part of the session state that a higher library defines and owns through this base
// (the snapshot store).
struct tSessionPart {
    virtual ~tSessionPart() = default;
};

struct tSessionState {
    tSessionState();
    // Frees the console tree first, while everything it refers to is still there.
    ~tSessionState();
    tSessionState(const tSessionState&) = delete;
    tSessionState& operator=(const tSessionState&) = delete;

    // The console tree (owned); null until a console is created or loaded.
    std::unique_ptr<tConsole> Console;
    // The console record, options record and the console unit's references.
    tConsoleMapGlobals ConsoleMap;
    // Controller numbering of the recovery store.
    tNVRManager NVRManager;
    // The channel banks; null when none exist.
    std::unique_ptr<tChannelBanks> ChannelBanks;

    // Busses of multi-leg outputs, engine-channel markers, stereo input count.
    tChannelAllocation ChannelAllocation;

    // Engine audio-channel pools, module gangs and the references into the module tree.
    tResourcePools Pools;
    // The FX resource map.
    tFXResources FXResources;
    tModuleGangs Gangs;
    tModuleRefs ModuleRefs;

    // Rack table, socket group lists and the HD-SDI list.
    tSocketMapState SocketMap;

    // The snapshot store (a tSnapshotList); null until first used.
    std::unique_ptr<tSessionPart> Snapshots;

    // The group-send and talkback-trim definitions built for this console (defined by the
    // processing modules); null until first built.
    std::unique_ptr<tSessionPart> RunTimeModuleDefinitions;

    // The converter's snapshot of the loaded console (it refers to the snapshot store above,
    // so it is declared after it and freed before it).
    std::unique_ptr<tSessionPart> SessionSnapshot;

    // The monitor sources, speaker sets and monitor toggles of the control room.
    tMonitoring Monitoring;

    // -- add members above this line --
};

// The running session state.
tSessionState& Session();
// Puts a fresh state in place (a new empty one when null) and returns the old one.
std::unique_ptr<tSessionState> SwapSession(std::unique_ptr<tSessionState> Fresh);
// A fresh, empty state (used by tests).
void ResetSession();

} // namespace zx
