/*
 * Replaces the I/O side with handlers a test can set one by one, so code that routes, polls or
 * configures devices runs without them. Commands pass through Call and questions through Answer,
 * whose second argument is the fallback result. The class models no device: routes, relays and
 * card settings sent to it are not remembered. A test that needs a value to come back later keeps
 * it in variables its own handlers share.
 */
#pragma once
// A recording double of the I/O calls (see tests/UpwardDoubles.h).
#include <array>
#include <functional>
#include <string>

#include "foundation/IOCalls.h"
#include "tests/UpwardDoubles.h"

namespace testsupport {

struct tIOCallsDouble : tIOCalls {
    // Given this object itself, so the registration belongs to this one instance and lasts as long
    // as it does.
    tUpwardOverride<tIOCalls> Registered{this};
    std::function<void(tRTControl&)> OnCopyAudioControllerTally;
    std::function<void(tChannel&)> OnKPXSendChannelName;

    void CopyAudioControllerTally(tRTControl& c) override { Call(OnCopyAudioControllerTally, c); }
    void KPXSendChannelName(tChannel& c) override { Call(OnKPXSendChannelName, c); }
    std::function<std::string(uint16_t)> OnSyncSourceName;
    // The return type is spelled out because a bare {} gives a template nothing to deduce from;
    // here it makes an empty string.
    std::string SyncSourceName(uint16_t Source) override { return Answer<std::string>(OnSyncSourceName, {}, Source); }
    std::function<void()> OnSelectSyncSource;
    void SelectSyncSource() override { Call(OnSelectSyncSource); }
    std::function<void()> OnClearCopyAudioPresets;
    void ClearCopyAudioPresets() override { Call(OnClearCopyAudioPresets); }
    std::function<void(uint16_t, int32_t, int32_t)> OnReceiveCopyChannelAudio;
    void ReceiveCopyChannelAudio(uint16_t Mode, int32_t OutputSocketID, int32_t InputSocketID) override {
        Call(OnReceiveCopyChannelAudio, Mode, OutputSocketID, InputSocketID);
    }
    std::function<void(uint8_t)> OnCopyAudioAddSockets;
    void CopyAudioAddSockets(uint8_t Port) override { Call(OnCopyAudioAddSockets, Port); }
    std::function<void(uint8_t)> OnCopyAudioRemoveSockets;
    void CopyAudioRemoveSockets(uint8_t Port) override { Call(OnCopyAudioRemoveSockets, Port); }
    std::function<void(int32_t, uint8_t)> OnInitOptocoreDevice;
    void InitOptocoreDevice(int32_t nRack, uint8_t State) override { Call(OnInitOptocoreDevice, nRack, State); }
    std::function<void(int32_t)> OnResetOptocoreDevice;
    void ResetOptocoreDevice(int32_t nRack) override { Call(OnResetOptocoreDevice, nRack); }
    // Fallback false means a device that does not answer. Polling or reading back does not alter
    // that, so a test that wants a device to appear after a poll changes this handler's result
    // itself.
    std::function<bool(uint8_t, uint8_t)> OnIODeviceAnswers;
    bool IODeviceAnswers(uint8_t PortClass, uint8_t PortIndex) override {
        return Answer<bool>(OnIODeviceAnswers, false, PortClass, PortIndex);
    }
    std::function<void(uint8_t, uint8_t)> OnReadBackIODevice;
    void ReadBackIODevice(uint8_t PortClass, uint8_t PortIndex) override {
        Call(OnReadBackIODevice, PortClass, PortIndex);
    }
    std::function<void(uint8_t, uint8_t)> OnPollIODevice;
    void PollIODevice(uint8_t PortClass, uint8_t PortIndex) override { Call(OnPollIODevice, PortClass, PortIndex); }
    std::function<void()> OnLocalIOSwitchTallying;
    void LocalIOSwitchTallying() override { Call(OnLocalIOSwitchTallying); }
    std::function<void(int32_t, int32_t)> OnSendHDSDICardSettings;
    void SendHDSDICardSettings(int32_t nRack, int32_t SlotIndex) override {
        Call(OnSendHDSDICardSettings, nRack, SlotIndex);
    }
    std::function<void(int32_t, int32_t)> OnClearHDSDICardSettings;
    void ClearHDSDICardSettings(int32_t nRack, int32_t SlotIndex) override {
        Call(OnClearHDSDICardSettings, nRack, SlotIndex);
    }
    // The result is separate from the clearing: no route is touched here, and a test that needs
    // the true branch returns true from its handler.
    std::function<bool(uint16_t)> OnClearSourceRoutes;
    bool ClearSourceRoutes(uint16_t ChannelID) override { return Answer<bool>(OnClearSourceRoutes, false, ChannelID); }
    std::function<bool(uint16_t)> OnClearSpeakerRoutes;
    bool ClearSpeakerRoutes(uint16_t ChannelID) override {
        return Answer<bool>(OnClearSpeakerRoutes, false, ChannelID);
    }
    std::function<void(int32_t, int32_t, bool)> OnSourceRouteCommand;
    void SourceRouteCommand(int32_t Data, int32_t Route, bool ToNetwork) override {
        Call(OnSourceRouteCommand, Data, Route, ToNetwork);
    }
    // Kind comes first here, ahead of the Data, Route and ToNetwork that OnSourceRouteCommand also
    // takes, so a handler written for one does not fit the other.
    std::function<void(uint16_t, int32_t, int32_t, bool)> OnSpeakerRouteCommand;
    void SpeakerRouteCommand(uint16_t Kind, int32_t Data, int32_t Route, bool ToNetwork) override {
        Call(OnSpeakerRouteCommand, Kind, Data, Route, ToNetwork);
    }
    std::function<std::array<uint32_t, 2>()> OnRelayOutputs;
    // The fallback {} is an array of two zero words, so no relay bit is set.
    std::array<uint32_t, 2> RelayOutputs() override { return Answer<std::array<uint32_t, 2>>(OnRelayOutputs, {}); }
    // Not linked to OnRelayOutputs: after setting, the read still gives zeros unless the test's
    // two handlers share an array.
    std::function<void(const std::array<uint32_t, 2>&)> OnSetRelayOutputs;
    void SetRelayOutputs(const std::array<uint32_t, 2>& Relays) override { Call(OnSetRelayOutputs, Relays); }
    std::function<tAudioSource*(uint8_t)> OnSoloMixSource;
    // The type is named because nullptr alone would be deduced as std::nullptr_t. The pointer is
    // passed on without ownership, so a source returned by a handler must outlive the caller's use
    // of it.
    tAudioSource* SoloMixSource(uint8_t StereoMode) override {
        return Answer<tAudioSource*>(OnSoloMixSource, nullptr, StereoMode);
    }
};

} // namespace testsupport
