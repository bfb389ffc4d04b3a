#pragma once
// The channel panels' calls into the external control of the outside-processor subsystem,
// which they cannot name. Unregistered, they do nothing and the log says so once.
#include <cstdint>

#include "foundation/Upward.h"

namespace zx {

class tChannel;

class tExternalControlCalls {
public:
    virtual ~tExternalControlCalls() = default;
    // Type 8 switches the channel's external control module on (Value not 0) or off, type 9 its
    // external view.
    virtual void ExternalControlModuleCommand(uint8_t /*Type*/, uint16_t /*ChannelID*/, int32_t /*Value*/) {
        NoteUnregisteredCall("ExternalControl.ExternalControlModuleCommand");
    }
    // The bridge's external channels Key and Key + 1 no longer point at the channel.
    virtual void RemoveExternalChannels(uint16_t /*Key*/, tChannel& /*Channel*/) {
        NoteUnregisteredCall("ExternalControl.RemoveExternalChannels");
    }
};
inline tExternalControlCalls& ExternalControlCalls() { return tUpward<tExternalControlCalls>::Get(); }

} // namespace zx
