#include "links/SurfaceLink.h"

namespace zx {

void DrainSurfaceLink(tSurfaceLink& Link, const std::function<void(const tSurfaceMessage&)>& Handle) {
    for (tSurfaceMessage m;;) {
        Link.ReceiveMessage(m);
        if (m.empty()) return;
        Handle(m);
    }
}

void RefuseSurfaceReport(tSurfaceLink& Link, const std::string& Unit, const tSurfaceMessage& aMessage,
                         const std::string& Why) {
    Link.LogMessage(Unit + " report " + std::to_string(aMessage.empty() ? 0 : aMessage[0]) + " of " +
                    std::to_string(aMessage.size()) + " bytes refused: " + Why);
}

} // namespace zx
