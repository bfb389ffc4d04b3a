#pragma once
// What the console model asks of the audio I/O subsystem (tIOCalls), answered here.
#include "foundation/UpwardCalls.h"

namespace zx {

class tIOSubsystemCalls : public tIOCalls {
public:
    tAudioSource* SoloMixSource(uint8_t StereoMode) override;
};

// Registers the subsystem's answers (tIOCalls).
void RegisterIOCalls();

} // namespace zx
