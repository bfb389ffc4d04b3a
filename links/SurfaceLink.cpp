/*
 * Hands a link's waiting messages to a handler in slices limited by count and time, leaves what
 * remains to a drain posted on the main-thread queue, and logs refused reports.
 */
#include "links/SurfaceLink.h"

#include "platform/DrainBudget.h"
#include "platform/MainThread.h"

namespace zx {

void DrainSurfaceLink(tSurfaceLink& Link, const std::function<void(const tSurfaceMessage&)>& Handle) {
    const std::shared_ptr<tSurfaceLink::tDrainState> state = Link.DrainState;   // outlives the link
    tDrainBudget budget(static_cast<uint32_t>(SurfaceDrainCount), SurfaceDrainMs);
    while (budget.Take()) {
        tSurfaceMessage m;
        Link.ReceiveMessage(m);
        if (m.empty()) return;
        Handle(m);
        // Handle may have destroyed Link, so only the shared state may be read first.
        if (!state->Alive) return;
    }
    if (state->Posted) return;
    state->Posted = true;
    MainThreadQueue().Post([state, &Link, Handle] {
        // Cleared before the drain, so that one running out of budget again can post its
        // successor.
        state->Posted = false;
        if (state->Alive) DrainSurfaceLink(Link, Handle);
    });
}

void RefuseSurfaceReport(tSurfaceLink& Link, const std::string& Unit, const tSurfaceMessage& aMessage,
                         const std::string& Why) {
    Link.LogMessage(Unit + " report " + std::to_string(aMessage.empty() ? 0 : aMessage[0]) + " of " +
                    std::to_string(aMessage.size()) + " bytes refused: " + Why);
}

} // namespace zx
