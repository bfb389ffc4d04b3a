#pragma once
// Commands of the monitoring sections that are never in the command list (the monitor sources,
// 1601, and the group-to-group matrices, 1630) received from a networked console: the network
// hands them to the I/O subsystem's handlers, wired by the program. Unregistered, they change
// nothing and the log says so once.
#include <cstdint>
#include <string>

#include "foundation/Upward.h"

namespace zx {

// The sections the network hands over instead of looking them up in the command list.
inline bool IsNetMonitorSection(uint16_t Section) { return Section == 1601 || Section == 1630; }

class tNetMonitorCalls {
public:
    virtual ~tNetMonitorCalls() = default;
    // Run as a local command that is not passed on again.
    virtual void ReceiveMonitorCommand(uint16_t /*Section*/, uint16_t /*Index*/, int32_t /*Data*/, int32_t /*Value*/) {
        NoteUnregisteredCall("NetMonitor.ReceiveMonitorCommand");
    }
    virtual void ReceiveMonitorCommandText(uint16_t /*Section*/, uint16_t /*Index*/, int32_t /*Data*/,
                                           const std::string& /*Text*/) {
        NoteUnregisteredCall("NetMonitor.ReceiveMonitorCommandText");
    }
};
inline tNetMonitorCalls& NetMonitorCalls() { return tUpward<tNetMonitorCalls>::Get(); }

} // namespace zx
