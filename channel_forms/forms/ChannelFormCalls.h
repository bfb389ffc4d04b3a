#pragma once
// The channel forms' calls into the remote-control interface, which sits above them.
// Unregistered, they do nothing and the log says so once.
#include <cstdint>

#include "foundation/Upward.h"

namespace zx {

class tController;

class tChannelFormCalls {
public:
    virtual ~tChannelFormCalls() = default;
    // A strip on screen Screen changed Controller: the remote clients hear it while the
    // remote-control hub runs.
    virtual void NotifyRemoteEQChange(tController& /*Controller*/, int32_t /*Screen*/) {
        NoteUnregisteredCall("ChannelForms.NotifyRemoteEQChange");
    }
};
inline tChannelFormCalls& ChannelFormCalls() { return tUpward<tChannelFormCalls>::Get(); }

} // namespace zx
