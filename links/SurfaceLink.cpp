#include "links/SurfaceLink.h"

#include "platform/MainThread.h"
#include "platform/SysTime.h"

namespace zx {

void DrainSurfaceLink(tSurfaceLink& Link, const std::function<void(const tSurfaceMessage&)>& Handle) {
    const std::shared_ptr<tSurfaceLink::tDrainState> state = Link.DrainState;   // outlives the link
    const uint32_t start = GetTickCountMs();
    for (int32_t done = 0; done < SurfaceDrainCount && GetTickCountMs() - start < SurfaceDrainMs; ++done) {
        tSurfaceMessage m;
        Link.ReceiveMessage(m);
        if (m.empty()) return;
        Handle(m);
        if (!state->Alive) return;
    }
    if (state->Posted) return;
    state->Posted = true;
    MainThreadQueue().Post([state, &Link, Handle] {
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
