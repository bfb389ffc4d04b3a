#pragma once
// A true call from the console model into a higher subsystem, through its one small interface.
// Every method's own body is what happens while nothing is registered (see foundation/Upward.h).
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "foundation/Upward.h"

namespace zx {

class tAudioSource;
class tChannel;
class tRTControl;

// Audio I/O devices, patching, monitoring.
class tIOCalls {
public:
    virtual ~tIOCalls() = default;

    // The copy-audio presets follow a change of a socket control or a channel name.
    virtual void CopyAudioControllerTally(tRTControl& /*Control*/) {
        NoteUnregisteredCall("IO.CopyAudioControllerTally");
    }
    // A KPX box takes the name of its output socket's channel.
    virtual void KPXSendChannelName(tChannel& /*Channel*/) { NoteUnregisteredCall("IO.KPXSendChannelName"); }
    // The display name of a sync source.
    virtual std::string SyncSourceName(uint16_t /*Source*/) {
        NoteUnregisteredCall("IO.SyncSourceName");
        return {};
    }
    // The audio sync takes the console's current sync source.
    virtual void SelectSyncSource() { NoteUnregisteredCall("IO.SelectSyncSource"); }
    // The copy-audio presets of the I/O screens: cleared, or the sockets of a port added or
    // removed.
    virtual void ClearCopyAudioPresets() { NoteUnregisteredCall("IO.ClearCopyAudioPresets"); }
    virtual void CopyAudioAddSockets(uint8_t /*Port*/) { NoteUnregisteredCall("IO.CopyAudioAddSockets"); }
    virtual void CopyAudioRemoveSockets(uint8_t /*Port*/) { NoteUnregisteredCall("IO.CopyAudioRemoveSockets"); }
    // How many copy-audio presets the session holds.
    virtual int32_t CopyAudioPresetCount() {
        NoteUnregisteredCall("IO.CopyAudioPresetCount");
        return 0;
    }
    // A copy of an input socket onto an output socket received from a networked console
    // (section 2010: sub-ID the mode, index the output socket, value the input socket): applied
    // as a local one and not passed on again.
    virtual void ReceiveCopyChannelAudio(uint16_t /*Mode*/, int32_t /*OutputSocketID*/, int32_t /*InputSocketID*/) {
        NoteUnregisteredCall("IO.ReceiveCopyChannelAudio");
    }
    // The rack's device on a KPX or Optocore port: initialised with a state, or reset.
    virtual void InitOptocoreDevice(int32_t /*nRack*/, uint8_t /*State*/) {
        NoteUnregisteredCall("IO.InitOptocoreDevice");
    }
    virtual void ResetOptocoreDevice(int32_t /*nRack*/) { NoteUnregisteredCall("IO.ResetOptocoreDevice"); }
    // The I/O device on a port: whether it answers, its 64 channels read back into the device
    // list, and a poll.
    virtual bool IODeviceAnswers(uint8_t /*PortClass*/, uint8_t /*PortIndex*/) {
        NoteUnregisteredCall("IO.IODeviceAnswers");
        return false;
    }
    virtual void ReadBackIODevice(uint8_t /*PortClass*/, uint8_t /*PortIndex*/) {
        NoteUnregisteredCall("IO.ReadBackIODevice");
    }
    virtual void PollIODevice(uint8_t /*PortClass*/, uint8_t /*PortIndex*/) { NoteUnregisteredCall("IO.PollIODevice"); }
    // The local I/O tally message (rack 0 switched to tally mode 3).
    virtual void LocalIOSwitchTallying() { NoteUnregisteredCall("IO.LocalIOSwitchTallying"); }
    // The HD-SDI card exchange of a slot (index from 0): the settings sent to the card, or, on a
    // rack this console does not control, asked of it.
    virtual void SendHDSDICardSettings(int32_t /*nRack*/, int32_t /*SlotIndex*/) {
        NoteUnregisteredCall("IO.SendHDSDICardSettings");
    }
    virtual void ClearHDSDICardSettings(int32_t /*nRack*/, int32_t /*SlotIndex*/) {
        NoteUnregisteredCall("IO.ClearHDSDICardSettings");
    }
    // The monitor matrix sources and the speakers drop the routes that use the channel; true
    // when anything changed.
    virtual bool ClearSourceRoutes(uint16_t /*ChannelID*/) {
        NoteUnregisteredCall("IO.ClearSourceRoutes");
        return false;
    }
    virtual bool ClearSpeakerRoutes(uint16_t /*ChannelID*/) {
        NoteUnregisteredCall("IO.ClearSpeakerRoutes");
        return false;
    }
    // The route commands of the monitor sources (1601/4; Data the source index × 65536 + leg)
    // and of the speaker sets (1602/Kind, Kind 4, 5, 6 or 15; Data the set index × 65536 +
    // leg); the control room follows. ToNetwork passes them on.
    virtual void SourceRouteCommand(int32_t /*Data*/, int32_t /*Route*/, bool /*ToNetwork*/) {
        NoteUnregisteredCall("IO.SourceRouteCommand");
    }
    virtual void SpeakerRouteCommand(uint16_t /*Kind*/, int32_t /*Data*/, int32_t /*Route*/, bool /*ToNetwork*/) {
        NoteUnregisteredCall("IO.SpeakerRouteCommand");
    }
    // The console's live relay outputs (two sets); none: all off.
    virtual std::array<uint32_t, 2> RelayOutputs() {
        NoteUnregisteredCall("IO.RelayOutputs");
        return {};
    }
    // The relay set becomes the live one and is sent to the relay outputs once.
    virtual void SetRelayOutputs(const std::array<uint32_t, 2>& /*Relays*/) {
        NoteUnregisteredCall("IO.SetRelayOutputs");
    }
    // The solo mix matrix's audio source of a stereo mode; null when it has none.
    virtual tAudioSource* SoloMixSource(uint8_t /*StereoMode*/) {
        NoteUnregisteredCall("IO.SoloMixSource");
        return nullptr;
    }
    // The solo mix matrix freed and made anew at its defaults.
    virtual void NewSoloMixMatrix() { NoteUnregisteredCall("IO.NewSoloMixMatrix"); }

    // ---- Input sockets ----
    // A socket control value to the I/O device on a port (port class 5, the KPX card slots,
    // by its own path, any other through the device control queue).
    virtual void SendIODeviceControl(uint8_t /*PortClass*/, uint8_t /*PortIndex*/, float /*Value*/,
                                     int32_t /*SocketIndex*/, uint8_t /*ControllerID*/) {
        NoteUnregisteredCall("IO.SendIODeviceControl");
    }
    // A message to the box of the KPX card that carries rack nRack.
    virtual void SendKPXBoxMessage(int32_t /*nRack*/, std::span<const uint8_t> /*Bytes*/) {
        NoteUnregisteredCall("IO.SendKPXBoxMessage");
    }
};
inline tIOCalls& IOCalls() { return tUpward<tIOCalls>::Get(); }

} // namespace zx
