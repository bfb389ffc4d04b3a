#pragma once
// What the console model asks of the audio I/O subsystem (tIOCalls), answered here.
#include "foundation/UpwardCalls.h"

namespace zx {

class tIOSubsystemCalls : public tIOCalls {
public:
    tAudioSource* SoloMixSource(uint8_t StereoMode) override;
    // The console's socket groups and loads keep the copy-audio presets in step.
    void ClearCopyAudioPresets() override;
    void CopyAudioAddSockets(uint8_t Port) override;
    void CopyAudioRemoveSockets(uint8_t Port) override;
    // The I/O screens that would show the change are not part of the converter.
    void CopyAudioControllerTally(tRTControl& /*Control*/) override {}
};

// Registers the subsystem's answers (tIOCalls).
void RegisterIOCalls();

} // namespace zx
