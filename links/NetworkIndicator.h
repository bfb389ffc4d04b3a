#pragma once
// The network indicator of the console's main panel: lit while this console mirrors peers that
// run as mirrors of it. Nothing in this program makes that panel, so the console network panel
// finds none and the indicator is never reached.
#include <cstdint>
#include <functional>

namespace zx {

struct tNetworkIndicatorPanel {
    // Only mode 1 follows the network.
    int32_t NetworkIndicatorMode = 0;
    bool Visible = false;
    std::function<void(bool Show)> ShowNetworkIndicator;
};
// The main panel; null while there is none (always, in this program).
tNetworkIndicatorPanel*& ConsoleMainPanel();

// Mirrored (a peer carries flag 0x02), mirroring mode 1 or 2, and a peer, in list order,
// with flag 0x02 and 0x08 or 0x20.
bool NetworkIndicatorWanted();
void UpdateNetworkIndicator(tNetworkIndicatorPanel& Panel);

} // namespace zx
