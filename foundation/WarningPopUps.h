#pragma once
// The warning pop-ups the console model asks for (tFormCalls::ShowWarning) are known to it
// only by their number. Whoever keeps one open (to show it once at a time) hears here when it
// closes, so that the next warning can show.
#include <cstdint>

#include "foundation/Listeners.h"

namespace zx {

struct tWarningPopUps {
    // The number of a warning pop-up that has closed (never 0).
    tListenerList<int32_t> Closed{"Warning pop-up closed"};
};
tWarningPopUps& WarningPopUps();

} // namespace zx
