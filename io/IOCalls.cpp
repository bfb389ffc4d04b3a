#include "io/IOCalls.h"

#include "io/CopyAudio.h"
#include "io/SoloMatrix.h"

namespace zx {

tAudioSource* tIOSubsystemCalls::SoloMixSource(uint8_t StereoMode) { return SoloMixMatrix().GetMatrix(StereoMode); }

void tIOSubsystemCalls::ClearCopyAudioPresets() { CopyAudioPresetsList().Clear(); }

void tIOSubsystemCalls::CopyAudioAddSockets(uint8_t Port) {
    if (tCopyAudioPresetsList* l = FindCopyAudioPresetsList()) l->AddSockets(Port);
}

void tIOSubsystemCalls::CopyAudioRemoveSockets(uint8_t Port) {
    if (tCopyAudioPresetsList* l = FindCopyAudioPresetsList()) l->RemoveSockets(Port);
}

void RegisterIOCalls() {
    // Lives as long as the process: it holds no state of its own.
    static tIOSubsystemCalls calls;
    tUpward<tIOCalls>::Register(&calls);
}

} // namespace zx
