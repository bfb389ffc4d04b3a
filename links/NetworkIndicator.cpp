/*
 * Decides whether the main panel's network light should be on by scanning the peer list under its
 * lock, then passes the answer to the panel's callback. The panel pointer is shared by reference
 * and cleared on a unit reset.
 */
#include "links/NetworkIndicator.h"

#include <mutex>

#include "links/NetMessages.h"
#include "platform/UnitState.h"

namespace zx {

namespace {
tNetworkIndicatorPanel* FMainPanel = nullptr;
[[maybe_unused]] const bool NetworkIndicatorResetRegistered =
    RegisterUnitReset("NetworkIndicator", [] { FMainPanel = nullptr; });
} // namespace

tNetworkIndicatorPanel*& ConsoleMainPanel() { return FMainPanel; }

bool NetworkIndicatorWanted() {
    tNetState& net = NetState();
    if (net.MirroringMode != 1 && net.MirroringMode != 2) return false;
    if (!net.PeerList) return false;
    std::lock_guard<std::recursive_mutex> hold(net.PeerList->Lock);
    bool mirrored = false;
    for (const auto& p : net.PeerList->Peers)
        if (p && (p->Flags & npMirrored)) mirrored = true;
    if (!mirrored) return false;
    // Both conditions must hold for the same peer: 0x02 on one peer and 0x08 on another do not
    // light the indicator.
    for (const auto& p : net.PeerList->Peers)
        if (p && (p->Flags & npMirrored) && (p->Flags & (0x08 | 0x20))) return true;
    return false;
}

void UpdateNetworkIndicator(tNetworkIndicatorPanel& Panel) {
    if (Panel.NetworkIndicatorMode != 1) return;
    if (Panel.ShowNetworkIndicator) Panel.ShowNetworkIndicator(NetworkIndicatorWanted());
}

} // namespace zx
