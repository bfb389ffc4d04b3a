#pragma once
// A true call from the console model into a higher subsystem, through its one small interface.
// Every method's own body is what happens while nothing is registered (see foundation/Upward.h).
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "foundation/Upward.h"

namespace zx {

class tRTControl;

// Engine, rack and console-network links.
class tLinkCalls {
public:
    virtual ~tLinkCalls() = default;
    // The metering list sends its meter index mapping to the remote meter sink again (when
    // the list exists).
    virtual void SendRemoteDLLMeterMapping() { NoteUnregisteredCall("Links.SendRemoteDLLMeterMapping"); }
    // Console mirroring is on (the console network passes changes to the mirrored consoles).
    virtual bool ConsoleMirroring() {
        NoteUnregisteredCall("Links.ConsoleMirroring");
        return false;
    }
    // The console's error logging (a diagnostics switch) is on: mismatch reports go to the
    // debug display.
    virtual bool ErrorLogging() {
        NoteUnregisteredCall("Links.ErrorLogging");
        return false;
    }
    // Peers of the console network hold this console's macros back (peers with state bit
    // value 2 connected while this console's own network switch is off).
    virtual bool PeersHoldMacros() {
        NoteUnregisteredCall("Links.PeersHoldMacros");
        return false;
    }
    // Sends a controller's change to the networked peer consoles.
    virtual void NetSendControllerChange(tRTControl& Control, int32_t Flag) {
        (void)Control;
        (void)Flag;
        NoteUnregisteredCall("Links.NetSendControllerChange");
    }

    // Brackets the controller changes of one rippled patch sent to the peers (1 before, 0 after).
    virtual void NetSendRoutingNotice(uint8_t /*Value*/) { NoteUnregisteredCall("Links.NetSendRoutingNotice"); }

    // Whether the console network's filter lets a change of the control go out.
    virtual bool NetShouldSendChange(tRTControl& /*Control*/) {
        NoteUnregisteredCall("Links.NetShouldSendChange");
        return false;
    }
    // A command to the remote-control interface.
    virtual void SendRemoteCommand(int32_t /*Command*/, int32_t /*SubID*/, int32_t /*Value*/, int32_t /*Extra*/) {
        NoteUnregisteredCall("Links.SendRemoteCommand");
    }
    // The same with a text value (its bytes and length).
    virtual void SendRemoteStringCommand(int32_t /*Command*/, int32_t /*SubID*/, int32_t /*Index*/,
                                         const std::string& /*Text*/) {
        NoteUnregisteredCall("Links.SendRemoteStringCommand");
    }
    // The session device of rack 1..49, made with its kind's default sockets (nothing for
    // another index).
    virtual void RackIODevice(int32_t /*RackIndex*/) { NoteUnregisteredCall("Links.RackIODevice"); }
    // The rack on the link hears that the console started.
    virtual void RackNotify(int32_t /*nRack*/) { NoteUnregisteredCall("Links.RackNotify"); }
    // The sequence number of the latest recovery write that the engine host board reports;
    // false when there is no engine host link.
    virtual bool EngineHostSequence(uint16_t& /*Sequence*/) {
        NoteUnregisteredCall("Links.EngineHostSequence");
        return false;
    }
    // The engine's sample rate in Hz (unregistered: the console record's).
    virtual float EngineSampleRate();
    // The value of the rack's sample-rate message; Doubled for the 96 kHz S/MUX racks.
    virtual uint32_t RackRateSetting(int32_t /*nRack*/, bool /*Doubled*/) {
        NoteUnregisteredCall("Links.RackRateSetting");
        return 0u;
    }
    // Clock set-up of a 64-channel MADI rack: one clock input channel.
    virtual void SetupClockInput(int32_t /*nRack*/, int32_t /*Channel*/) {
        NoteUnregisteredCall("Links.SetupClockInput");
    }
    // The rack's clock message on a MADI port.
    virtual void SendRackClock(int32_t /*nRack*/, bool /*Flag*/) { NoteUnregisteredCall("Links.SendRackClock"); }
    // How full the engine link's output queue is, 0 (empty) to 255.
    virtual uint8_t EngineOutputLoad() {
        NoteUnregisteredCall("Links.EngineOutputLoad");
        return 0;
    }
    // Waits up to Milliseconds for any acknowledge of the engine.
    virtual void WaitEngineAcknowledgeAny(uint32_t /*Milliseconds*/) {
        NoteUnregisteredCall("Links.WaitEngineAcknowledgeAny");
    }
    // True while the engine link waits for a reply in its own message loop.
    virtual bool EngineReplyWait() {
        NoteUnregisteredCall("Links.EngineReplyWait");
        return false;
    }
    // A console command to the networked consoles (when peers exist and the network mode is
    // not 3).
    virtual void NetBroadcastCommand(uint16_t /*Section*/, uint16_t /*SubID*/, int32_t /*Index*/, int32_t /*Value*/) {
        NoteUnregisteredCall("Links.NetBroadcastCommand");
    }
    // The same with a data block.
    virtual void NetBroadcastCommandData(uint16_t /*Section*/, uint16_t /*SubID*/, int32_t /*Index*/,
                                         std::span<const uint8_t> /*Data*/) {
        NoteUnregisteredCall("Links.NetBroadcastCommandData");
    }
    // The same with a text value.
    virtual void NetBroadcastCommandText(uint16_t /*Section*/, uint16_t /*SubID*/, int32_t /*Index*/,
                                         const std::string& /*Text*/) {
        NoteUnregisteredCall("Links.NetBroadcastCommandText");
    }
    // A command to the mirrored consoles only (opening and closing panels): always in network
    // mode 2, in mode 1 only with AlsoInMode1.
    virtual void NetBroadcastMirrorCommand(uint16_t /*Section*/, uint16_t /*SubID*/, int32_t /*Index*/,
                                           bool /*AlsoInMode1*/, int32_t /*Value*/) {
        NoteUnregisteredCall("Links.NetBroadcastMirrorCommand");
    }

    // ---- The local I/O board: MIDI ports, machine control and the timecode reader. Without
    // a connected board nothing is sent (the board link keeps what it is given). ----
    // The number of MIDI ports of the board (0..3).
    virtual int32_t LocalIOMIDIPortCount() {
        NoteUnregisteredCall("Links.LocalIOMIDIPortCount");
        return 0;
    }
    // MIDI bytes (status first) out of port 1..3.
    virtual void LocalIOSendMIDI(int32_t /*Port*/, const std::string& /*Bytes*/) {
        NoteUnregisteredCall("Links.LocalIOSendMIDI");
    }
    // A transport command: 1 stop, 2 play, 3 record, 4 fast forward, 5 rewind.
    virtual void LocalIOSendTransportCommand(uint8_t /*Command*/) {
        NoteUnregisteredCall("Links.LocalIOSendTransportCommand");
    }
    // A locate time as hours, minutes, seconds and frames (one byte each, in that order).
    virtual void LocalIOSendTransportState(const std::array<uint8_t, 4>& /*Time*/) {
        NoteUnregisteredCall("Links.LocalIOSendTransportState");
    }
    virtual void LocalIOSetTimecodeMode(uint8_t /*Source*/) { NoteUnregisteredCall("Links.LocalIOSetTimecodeMode"); }
    virtual void LocalIOSetFrameRate(uint8_t /*FramesPerSecond*/, bool /*DropFrame*/) {
        NoteUnregisteredCall("Links.LocalIOSetFrameRate");
    }
    virtual void LocalIOSetControlLineA(uint8_t /*Line*/, bool /*On*/) {
        NoteUnregisteredCall("Links.LocalIOSetControlLineA");
    }
    virtual void LocalIOSetControlLineB(uint8_t /*Line*/, bool /*On*/) {
        NoteUnregisteredCall("Links.LocalIOSetControlLineB");
    }
    // The number of relays of the board (0..32).
    virtual int32_t LocalIORelayCount() {
        NoteUnregisteredCall("Links.LocalIORelayCount");
        return 0;
    }
    // The on bits of relays 1-32 to the board's relay outputs.
    virtual void LocalIOSetRelays(uint32_t /*Bits*/) { NoteUnregisteredCall("Links.LocalIOSetRelays"); }
};
inline tLinkCalls& LinkCalls() { return tUpward<tLinkCalls>::Get(); }

} // namespace zx
