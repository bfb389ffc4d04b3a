#include "links/LinkCalls.h"

#include "foundation/UpwardCalls.h"
#include "links/IODeviceManagers.h"
#include "links/Metering.h"

namespace zx {

namespace {

class tLinksCalls : public tLinkCalls {
public:
    void RackIODevice(int32_t RackIndex) override { zx::RackIODevice(RackIndex); }
    void SendRemoteDLLMeterMapping() override { DMAList().SendRemoteDLLMeterMapping(); }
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
