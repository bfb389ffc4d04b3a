#pragma once
// What the Optocore link asks of the Audio I/O subsystem, the chat window, the console options
// and the diagnostics window.
// Implemented by the subsystems that own them; while nothing is registered each call does
// nothing and logs once.
#include <cstdint>
#include <string>

#include "foundation/Upward.h"

namespace zx {

class tOptocoreCalls {
public:
    virtual ~tOptocoreCalls() = default;
    // The Audio I/O panel re-reads its values, when it is open.
    virtual void AudioIOGetValues() { NoteUnregisteredCall("Optocore.AudioIOGetValues"); }
    // The Optocore conform form re-reads its values, when it exists.
    virtual void ConformOptocoreGetValues() { NoteUnregisteredCall("Optocore.ConformOptocoreGetValues"); }
    // The "Lock Optocore engine" command for engine loop × 256 + index with the value (1 lock,
    // 0 release), shared over the console network.
    virtual void LockOptocoreEngine(uint16_t Engine, uint8_t Value) {
        (void)Engine;
        (void)Value;
        NoteUnregisteredCall("Optocore.LockOptocoreEngine");
    }
    // The Audio I/O panel's "Remap Optocore" button follows the computers present, when it is open.
    virtual void CheckRemapOptocoreEnabled() { NoteUnregisteredCall("Optocore.CheckRemapOptocoreEnabled"); }
    // The Audio I/O panel's port buttons, when it is open.
    virtual void SetPortButtons(int32_t Port) {
        (void)Port;
        NoteUnregisteredCall("Optocore.SetPortButtons");
    }
    // The chat window's console buttons, when it exists.
    virtual void BuildConsoleButtons() { NoteUnregisteredCall("Optocore.BuildConsoleButtons"); }
    // The console option "Single Engine Only".
    virtual bool SingleEngineOnly() {
        NoteUnregisteredCall("Optocore.SingleEngineOnly");
        return false;
    }
    // The diagnostics window's Optocore view re-reads the polling state, when it exists.
    virtual void ShowOptocoreNetCommander() { NoteUnregisteredCall("Optocore.ShowOptocoreNetCommander"); }
};

inline tOptocoreCalls& OptocoreCalls() { return tUpward<tOptocoreCalls>::Get(); }

} // namespace zx
