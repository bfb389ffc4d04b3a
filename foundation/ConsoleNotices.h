#pragma once
// The notice that the console of the running session was replaced. A session part, so a
// replaced session drops its subscribers with it.
#include "foundation/Listeners.h"
#include "foundation/SessionState.h"

namespace zx {

struct tConsoleNotices : tSessionPart {
    // The console was freed and a new one is being built in its place, in the same session
    // state (a restructure). What a part kept of the old console's channels, modules or
    // controllers (a pointer, an undo point, a remembered source) fits none of the new ones,
    // whatever their IDs. A load needs no notice: the state it swaps in has none of it.
    tListenerList<> ConsoleReplaced{"Session.ConsoleReplaced"};
};

// A part that subscribes while it is made takes this part first, so that the list outlives
// the subscription.
inline tListenerList<>& ConsoleReplaced() { return Session().Part<tConsoleNotices>().ConsoleReplaced; }

} // namespace zx
