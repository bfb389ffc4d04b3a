#pragma once
// The channel strips' call for the channel names keyboard, which belongs to the I/O windows:
// the program opens it beside the strip that asked.
#include <cstdint>
#include <functional>

#include "foundation/Upward.h"
#include "platform/Graphics.h"

namespace zx {

class tChannel;
class TCustomForm;
class TTouchForm;

class tChannelNamesCalls {
public:
    virtual ~tChannelNamesCalls() = default;

    // The keyboard naming Channel as screen WS would, beside Near (in Owner's client
    // co-ordinates); OnClose runs when it closes. Null when none opens.
    virtual TTouchForm* OpenChannelNames(TCustomForm& /*Owner*/, const TRect& /*Near*/, tChannel& /*Channel*/,
                                         int32_t /*WS*/, std::function<void()> /*OnClose*/) {
        NoteUnregisteredCall("ChannelNames.OpenChannelNames");
        return nullptr;
    }
};

inline tChannelNamesCalls& ChannelNamesCalls() { return tUpward<tChannelNamesCalls>::Get(); }

} // namespace zx
