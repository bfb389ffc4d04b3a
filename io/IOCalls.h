#pragma once
// What the console model asks of the audio I/O subsystem (tIOCalls), answered here.
#include "foundation/IOCalls.h"

namespace zx {

class tIOSubsystemCalls : public tIOCalls {
public:
    tAudioSource* SoloMixSource(uint8_t StereoMode) override;
    void NewSoloMixMatrix() override;
    // The console's socket groups and loads keep the copy-audio presets in step.
    void ClearCopyAudioPresets() override;
    void CopyAudioAddSockets(uint8_t Port) override;
    void CopyAudioRemoveSockets(uint8_t Port) override;
    int32_t CopyAudioPresetCount() override;
    void ReceiveCopyChannelAudio(uint16_t Mode, int32_t OutputSocketID, int32_t InputSocketID) override;
    // The monitor sources and speaker sets let go of a channel or socket that goes away.
    bool ClearSourceRoutes(uint16_t ChannelID) override;
    bool ClearSpeakerRoutes(uint16_t ChannelID) override;
    void SourceRouteCommand(int32_t Data, int32_t Route, bool ToNetwork) override;
    void SpeakerRouteCommand(uint16_t Kind, int32_t Data, int32_t Route, bool ToNetwork) override;
    // The board's live relay set: read, and replaced and sent.
    std::array<uint32_t, 2> RelayOutputs() override;
    void SetRelayOutputs(const std::array<uint32_t, 2>& Relays) override;
    // An HD-SDI card's start: the console that controls the rack sends its settings, any other
    // console that hears the rack asks the card for them.
    void SendHDSDICardSettings(int32_t nRack, int32_t SlotIndex) override;
    void ClearHDSDICardSettings(int32_t nRack, int32_t SlotIndex) override;
    // The I/O screens that would show the change are not part of the converter.
    void CopyAudioControllerTally(tRTControl& /*Control*/) override {}
};

// Registers the subsystem's answers (tIOCalls).
void RegisterIOCalls();

} // namespace zx
