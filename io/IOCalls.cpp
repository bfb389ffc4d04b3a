/*
 * Answers the console model's calls to the audio I/O subsystem by passing them to the solo mix
 * matrix, the copy-audio presets, the monitor routes, the relays and the HD-SDI cards. The adapter
 * keeps no state, so each answer comes from the objects it reaches at that moment. RegisterIOCalls
 * has to run before calls made through tIOCalls arrive here.
 */
#include "io/IOCalls.h"

#include "io/HDSDI.h"

#include "foundation/IOCalls.h"
#include "foundation/MonitorSources.h"
#include "io/CopyAudio.h"
#include "io/MonitorCommands.h"
#include "io/Relays.h"
#include "io/SoloMatrix.h"

namespace zx {

// The zx:: qualifier is needed: the bare name would find this member first, and it would call
// itself without end.
void tIOSubsystemCalls::SendHDSDICardSettings(int32_t nRack, int32_t SlotIndex) {
    zx::SendHDSDICardSettings(nRack, SlotIndex);
}
// Nothing is erased here: the card is asked for its parameters, and the record follows its
// replies.
void tIOSubsystemCalls::ClearHDSDICardSettings(int32_t nRack, int32_t SlotIndex) {
    RequestHDSDICardSettings(nRack, SlotIndex);
}

tAudioSource* tIOSubsystemCalls::SoloMixSource(uint8_t StereoMode) { return SoloMixMatrix().GetMatrix(StereoMode); }

void tIOSubsystemCalls::NewSoloMixMatrix() { ReplaceSoloMixMatrix(std::make_unique<tSoloMixMatrix>()); }

void tIOSubsystemCalls::ClearCopyAudioPresets() { CopyAudioPresetsList().Clear(); }

// Without a presets list the count is 0.
int32_t tIOSubsystemCalls::CopyAudioPresetCount() {
    const tCopyAudioPresetsList* l = FindCopyAudioPresetsList();
    return l ? l->Count() : 0;
}

void tIOSubsystemCalls::CopyAudioAddSockets(uint8_t Port) {
    if (tCopyAudioPresetsList* l = FindCopyAudioPresetsList()) l->AddSockets(Port);
}

void tIOSubsystemCalls::CopyAudioRemoveSockets(uint8_t Port) {
    if (tCopyAudioPresetsList* l = FindCopyAudioPresetsList()) l->RemoveSockets(Port);
}

void tIOSubsystemCalls::ReceiveCopyChannelAudio(uint16_t Mode, int32_t OutputSocketID, int32_t InputSocketID) {
    zx::ReceiveCopyChannelAudio(Mode, OutputSocketID, InputSocketID);
}

bool tIOSubsystemCalls::ClearSourceRoutes(uint16_t ChannelID) { return MonitorSources().ClearRoutes(ChannelID); }

bool tIOSubsystemCalls::ClearSpeakerRoutes(uint16_t ChannelID) { return SpeakerSets().ClearRoutes(ChannelID); }

void tIOSubsystemCalls::SourceRouteCommand(int32_t Data, int32_t Route, bool ToNetwork) {
    zx::SourceRouteCommand(Data, Route, ToNetwork);
}

void tIOSubsystemCalls::SpeakerRouteCommand(uint16_t Kind, int32_t Data, int32_t Route, bool ToNetwork) {
    zx::SpeakerRouteCommand(Kind, Data, Route, ToNetwork);
}

std::array<uint32_t, 2> tIOSubsystemCalls::RelayOutputs() { return RelayGlobals().LiveRelays; }

void tIOSubsystemCalls::SetRelayOutputs(const std::array<uint32_t, 2>& Relays) {
    RelayGlobals().LiveRelays = Relays;
    // The send takes no argument, so the new set has to be stored first.
    SendRelayOutputs();
}

void RegisterIOCalls() {
    // Lives as long as the process: it holds no state of its own.
    static tIOSubsystemCalls calls;
    tUpward<tIOCalls>::Register(&calls);
}

} // namespace zx
