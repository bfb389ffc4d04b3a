#pragma once
// The links' message windows: a link shows or hides its window through this call, which the
// links' forms answer. A link that goes hides its window first, so that no window outlives
// the link it shows.
#include "foundation/UpwardCalls.h"

namespace zx {

class tCardMessenger;
class tEngineMessenger;

class tLinkWindowCalls {
public:
    virtual ~tLinkWindowCalls() = default;
    virtual void ShowEngineMessengerWindow(tEngineMessenger& /*Link*/, bool /*Show*/) {
        NoteUnregisteredCall("LinkWindows.ShowEngineMessengerWindow");
    }
    virtual void ShowCardMessengerWindow(tCardMessenger& /*Link*/, bool /*Show*/) {
        NoteUnregisteredCall("LinkWindows.ShowCardMessengerWindow");
    }
};

inline tLinkWindowCalls& LinkWindowCalls() { return tUpward<tLinkWindowCalls>::Get(); }

} // namespace zx
