// The strips' object-panner frames ask the external control subsystem, which they cannot name,
// whether an object number is taken.
#include "app/ExternalFrameLink.h"

#include "channel_forms/forms/ExternalFrameCalls.h"
#include "external/ExternalModules.h"

namespace zx {

namespace {

class tExternalFrameLink : public tExternalFrameCalls {
public:
    bool CheckForExtChannelInList(uint16_t Number) override {
        return ExternalChannels().CheckForExtChannelInList(Number);
    }
};

} // namespace

void RegisterExternalFrameCalls() {
    static tExternalFrameLink link;
    tUpward<tExternalFrameCalls>::Register(&link);
}

} // namespace zx
