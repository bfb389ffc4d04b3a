#include "io/IOCalls.h"

#include "io/SoloMatrix.h"

namespace zx {

tAudioSource* tIOSubsystemCalls::SoloMixSource(uint8_t StereoMode) { return SoloMixMatrix().GetMatrix(StereoMode); }

void RegisterIOCalls() {
    // Lives as long as the process: it holds no state of its own.
    static tIOSubsystemCalls calls;
    tUpward<tIOCalls>::Register(&calls);
}

} // namespace zx
