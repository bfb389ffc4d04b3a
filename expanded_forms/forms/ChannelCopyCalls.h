#pragma once
// What the aux sends form asks of the channel copy panel, a window the program does not make
// here. Unregistered, nothing happens and the log says so once.
#include <cstdint>

#include "foundation/Upward.h"

namespace zx {

class tIndicator32;

class tChannelCopyCalls {
public:
    virtual ~tChannelCopyCalls() = default;

    // The open channel copy panel closes.
    virtual void CloseChannelCopyForm() { NoteUnregisteredCall("ChannelCopy.CloseChannelCopyForm"); }
    // A new channel copy panel opens, CallingButton its calling button, its scope keys set for
    // Scope.
    virtual void OpenChannelCopyForm(tIndicator32& /*CallingButton*/, int32_t /*Scope*/) {
        NoteUnregisteredCall("ChannelCopy.OpenChannelCopyForm");
    }
    // The open panel no longer names CallingButton as its calling button.
    virtual void ForgetCallingButton(tIndicator32& /*CallingButton*/) {
        NoteUnregisteredCall("ChannelCopy.ForgetCallingButton");
    }
};

inline tChannelCopyCalls& ChannelCopyCalls() { return tUpward<tChannelCopyCalls>::Get(); }

} // namespace zx
