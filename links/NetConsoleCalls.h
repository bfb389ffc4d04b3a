#pragma once
// What the console network's commands ask of the subsystems above the links: the macros'
// audio-master triggers, the surfaces when the engine in use changes, and the remote
// interface hub. Implemented by those subsystems and registered by the program's composition
// root; unregistered, a call does nothing and says so in the log once.
#include <cstdint>
#include <string>

#include "foundation/Upward.h"

namespace zx {

class tNetConsoleCalls {
public:
    virtual ~tNetConsoleCalls() = default;
    // Fires the macros triggered by an audio-master change (trigger type 8) with the index.
    virtual void FireAudioMasterTriggers(int32_t /*TriggerIndex*/) {
        NoteUnregisteredCall("NetConsole.FireAudioMasterTriggers");
    }
    // The surfaces leave this engine: their touched faders are cleared and the processing
    // and touched surface forms are told (message 1315).
    virtual void SurfacesLeaveEngine() { NoteUnregisteredCall("NetConsole.SurfacesLeaveEngine"); }
    // The surfaces forget their selection.
    virtual void ResetSurfaceSelection() { NoteUnregisteredCall("NetConsole.ResetSurfaceSelection"); }
    // The remote interface hub, when it exists: an engine A/B change, stored, and a command.
    virtual void ReportRemoteAB(bool /*Primary*/, const std::string& /*Source*/) {
        NoteUnregisteredCall("NetConsole.ReportRemoteAB");
    }
    virtual void SendRemoteCommand(uint16_t /*ID*/, uint16_t /*SubID*/, int32_t /*Index*/, int32_t /*Value*/) {
        NoteUnregisteredCall("NetConsole.SendRemoteCommand");
    }
    // A command with a text value (its bytes).
    virtual void SendRemoteStringCommand(uint16_t /*ID*/, uint16_t /*SubID*/, int32_t /*Index*/, const std::string& /*Text*/) {
        NoteUnregisteredCall("NetConsole.SendRemoteStringCommand");
    }
};
inline tNetConsoleCalls& NetConsoleCalls() { return tUpward<tNetConsoleCalls>::Get(); }

} // namespace zx
