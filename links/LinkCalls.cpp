/*
 * Answers calls from the lower libraries by passing them to the engine, network and local I/O
 * functions of the links. RegisterLinkCalls puts two static objects into tUpward, where callers
 * look them up, so it has to run before a call can arrive here. The methods hold no state of their
 * own: they narrow or reorder arguments and then work on shared state such as LocalIOBoard() or
 * EngineReceiveState(). Where the links have nothing to report, a method falls back to the console
 * record or returns false.
 */
#include "links/LinkCalls.h"

#include "foundation/LinkCalls.h"
#include "foundation/ConsoleMap.h"
#include "foundation/SocketMap.h"
#include "links/EngineReceive.h"
#include "links/IODeviceManagers.h"
#include "links/KPXCards.h"
#include "links/KestrinHost.h"
#include "links/Metering.h"
#include "links/NetConsoleCalls.h"
#include "links/LocalIOInterface.h"
#include "links/NetMessages.h"
#include "links/EngineMessages.h"
#include "links/EngineMessenger.h"
#include "snapshots/SnapshotEngineCalls.h"

namespace zx {

namespace {

class tLinksCalls : public tLinkCalls {
public:
    // The zx:: prefix matters wherever a method shares its name with a free function: without it
    // the name finds the member, which would hide the free function.
    void RackIODevice(int32_t RackIndex) override { zx::RackIODevice(RackIndex); }
    void SendRemoteDLLMeterMapping() override { DMAList().SendRemoteDLLMeterMapping(); }
    // The remote interface hub lives above the links: the commands go up through its calls.
    void SendRemoteCommand(int32_t Command, int32_t SubID, int32_t Value, int32_t Index) override {
        // Value and Index change places here: this interface takes Value before Index, the network
        // call takes Index first. Both are plain integers, so the compiler would not notice a
        // mix-up.
        NetConsoleCalls().SendRemoteCommand(static_cast<uint16_t>(Command), static_cast<uint16_t>(SubID), Index, Value);
    }
    void SendRemoteStringCommand(int32_t Command, int32_t SubID, int32_t Index, const std::string& Text) override {
        NetConsoleCalls().SendRemoteStringCommand(static_cast<uint16_t>(Command), static_cast<uint16_t>(SubID), Index, Text);
    }
    // The KPX box of a rack on engine port 32 or 33 is told the rack.
    void RackNotify(int32_t nRack) override {
        // The range check comes before Rack() is asked, so a caller may pass a rack number that
        // does not exist.
        if (nRack < 0 || nRack >= RackCount) return;
        const uint8_t port = Rack(nRack).PortCode;
        // Lower ports are turned away before the subtraction, which keeps the card index from
        // going negative. Port 33 gives card 1; a port without a card yields null and nobody is
        // told.
        if (port < KPXFirstPortID) return;
        if (tKPXCard* card = KPXCard(port - KPXFirstPortID)) zx::RackNotify(*card, nRack);
    }
    // The engine's reference clock measurement; until the engine reported one, the console
    // record's rate.
    float EngineSampleRate() override {
        const auto& r = EngineReceiveState();
        // Both tests are needed: a rate marked valid but still zero would otherwise reach callers
        // that may divide by it.
        if (r.PortSampleRateValid[0] && r.PortSampleRates[0] > 0.0f) return r.PortSampleRates[0];
        return static_cast<float>(ConsoleMapGlobals().ConsoleRec.SampleFrequency);
    }
    // The number of the latest recovery write, as the engine host board last reported it.
    bool EngineHostSequence(uint16_t& Sequence) override {
        const tKestrinHost* host = EngineHost();
        // Without a host object Sequence stays untouched, so the caller must look at the result
        // before using it.
        if (!host) return false;
        Sequence = host->RecoveryState;
        return true;
    }
    void WaitEngineAcknowledgeAny(uint32_t Milliseconds) override { zx::WaitEngineAcknowledgeAny(Milliseconds); }
    bool EngineReplyWait() override { return EngineReceiveState().AcknowledgeWaitInProgress; }
    uint8_t EngineOutputLoad() override { return EngineMessengerOutLoad(); }
    bool ErrorLogging() override { return EngineMessageState().LogEngineErrors; }

    // The console network.
    bool ConsoleMirroring() override { return NetState().NetMirrored && NetState().MirroringMode != 3; }
    void NetSendControllerChange(tRTControl& Control, int32_t Flag) override {
        // The flag arrives as an integer; a value other than 0, negative ones included, counts as
        // true.
        zx::NetSendControllerChange(Control, Flag != 0);
    }
    void NetSendRoutingNotice(uint8_t Value) override { zx::NetSendRoutingNotice(Value); }
    bool NetShouldSendChange(tRTControl& Control) override { return zx::NetShouldSendChange(Control); }
    void NetBroadcastCommand(uint16_t Section, uint16_t SubID, int32_t Index, int32_t Value) override {
        zx::NetBroadcastCommand(Section, SubID, Index, Value);
    }
    void NetBroadcastCommandData(uint16_t Section, uint16_t SubID, int32_t Index, std::span<const uint8_t> Data) override {
        zx::NetBroadcastCommandData(Section, SubID, Index, Data);
    }
    void NetBroadcastCommandText(uint16_t Section, uint16_t SubID, int32_t Index, const std::string& Text) override {
        zx::NetBroadcastCommandText(Section, SubID, Index, Text);
    }
    void NetBroadcastMirrorCommand(uint16_t Section, uint16_t SubID, int32_t Index, bool AlsoInMode1,
                                   int32_t Value) override {
        // AlsoInMode1 and Value swap places on the way. Both convert silently to each other's
        // type, so keep the order when editing.
        zx::NetBroadcastMirrorCommand(Section, SubID, Index, Value, AlsoInMode1);
    }

    // The console's local I/O board; without a link it keeps the machine control state.
    void LocalIOSendMIDI(int32_t Port, const std::string& Bytes) override {
        zx::LocalIOSendMIDI(LocalIOBoard(), Port, Bytes);
    }
    void LocalIOSendTransportCommand(uint8_t Command) override {
        zx::LocalIOSendTransportCommand(LocalIOBoard(), Command);
    }
    // Hours go first, as the least significant byte.
    void LocalIOSendTransportState(const std::array<uint8_t, 4>& Time) override {
        // The bytes {1, 2, 3, 4} become 0x04030201. Each is widened to 32 bits before its shift,
        // because a last byte of 128 or more would otherwise be shifted into the sign bit of an
        // int.
        zx::LocalIOSendTransportState(LocalIOBoard(), static_cast<uint32_t>(Time[0]) | static_cast<uint32_t>(Time[1]) << 8 |
                                                          static_cast<uint32_t>(Time[2]) << 16 |
                                                          static_cast<uint32_t>(Time[3]) << 24);
    }
    void LocalIOSetTimecodeMode(uint8_t Source) override { zx::LocalIOSetTimecodeMode(LocalIOBoard(), Source); }
    void LocalIOSetFrameRate(uint8_t FramesPerSecond, bool DropFrame) override {
        zx::LocalIOSetFrameRate(LocalIOBoard(), FramesPerSecond, DropFrame);
    }
    void LocalIOSetControlLineA(uint8_t Line, bool On) override { zx::LocalIOSetControlLineA(LocalIOBoard(), Line, On); }
    void LocalIOSetControlLineB(uint8_t Line, bool On) override { zx::LocalIOSetControlLineB(LocalIOBoard(), Line, On); }
    void LocalIOSetRelays(uint32_t Bits) override { zx::LocalIOSetRelays(LocalIOBoard(), Bits); }
    int32_t LocalIORelayCount() override { return zx::LocalIORelayCount(LocalIOBoard()); }
    // Gives 0 without a link, whereas the relay count above keeps the last number reported.
    int32_t LocalIOMIDIPortCount() override { return zx::LocalIOMIDIPortCount(LocalIOBoard()); }
};

// Built on first use and kept until the program ends, since tUpward is handed its address.
tLinksCalls& Calls() {
    static tLinksCalls c;
    return c;
}

// The engine hears when a snapshot recall runs.
class tLinksSnapshotEngineCalls : public tSnapshotEngineCalls {
public:
    void SetRecallMode(uint8_t Mode) override { SetEngineMode25(Mode); }
};

} // namespace

// An implementation registered before the wiring (a recording double) keeps its place.
void RegisterLinkCalls() {
    // The two interfaces are tested separately, so a double for one does not stop the other from
    // being wired.
    if (!tUpward<tLinkCalls>::IsRegistered()) tUpward<tLinkCalls>::Register(&Calls());
    // Static because its address is registered and has to outlive this function.
    static tLinksSnapshotEngineCalls snapshotEngine;
    if (!tUpward<tSnapshotEngineCalls>::IsRegistered()) tUpward<tSnapshotEngineCalls>::Register(&snapshotEngine);
}

} // namespace zx
