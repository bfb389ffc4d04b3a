#pragma once
// A true call from the snapshot commands into a higher subsystem, through its one small interface.
// Every method's own body is what happens while nothing is registered (see foundation/Upward.h).
#include <cstdint>
#include <span>
#include <string>

#include "foundation/Globals_ControlIDs.h"
#include "foundation/Upward.h"

namespace zx {

// The outside command bridge, told of snapshot changes and answering the snapshot queries.
// Unregistered (the converter loads no bridge), nothing is reported.
class tSnapshotBridgeCalls {
public:
    virtual ~tSnapshotBridgeCalls() = default;
    // The bridge library is loaded and the bridge enabled.
    virtual bool BridgeActive() {
        NoteUnregisteredCall("SnapshotBridge.BridgeActive");
        return false;
    }
    // A console command: its control record, group, index, value and text.
    virtual void WriteCommandFromConsole(const tControlID& /*Record*/, int32_t /*Group*/, int32_t /*Index*/,
                                         int32_t /*Value*/, const std::string& /*Text*/) {
        NoteUnregisteredCall("SnapshotBridge.WriteCommandFromConsole");
    }
    // An OSC-style answer: type tags and the argument block (4-byte words, padded texts).
    virtual void WriteConsoleOSCCommand(const tControlID& /*Record*/, int32_t /*Group*/, int32_t /*Index*/,
                                        const std::string& /*TypeTags*/, std::span<const uint8_t> /*Arguments*/) {
        NoteUnregisteredCall("SnapshotBridge.WriteConsoleOSCCommand");
    }
};
inline tSnapshotBridgeCalls& SnapshotBridgeCalls() { return tUpward<tSnapshotBridgeCalls>::Get(); }

} // namespace zx
