#include "links/LinkCalls.h"

#include "foundation/LinkCalls.h"
#include "links/IODeviceManagers.h"

namespace zx {

namespace {

class tLinksCalls : public tLinkCalls {
public:
    void RackIODevice(int32_t RackIndex) override { zx::RackIODevice(RackIndex); }
};

tLinksCalls& Calls() {
    static tLinksCalls c;
    return c;
}

} // namespace

// An implementation registered before the wiring (a recording double) keeps its place.
void RegisterLinkCalls() {
    if (!tUpward<tLinkCalls>::IsRegistered()) tUpward<tLinkCalls>::Register(&Calls());
}

} // namespace zx
