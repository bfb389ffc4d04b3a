#include "links/LinkCalls.h"

#include "foundation/UpwardCalls.h"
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

void RegisterLinkCalls() { tUpward<tLinkCalls>::Register(&Calls()); }

} // namespace zx
