// The console network's engine, audio-master and Optocore ID commands.
#include <algorithm>

#include "foundation/ConsoleMap.h"
#include "foundation/ConsoleRacks.h"
#include "foundation/EngineServices.h"
#include "foundation/IOServices.h"
#include "foundation/LogFile.h"
#include "foundation/SocketMap.h"
#include "links/DualSwitchers.h"
#include "links/LocalIOInterface.h"
#include "links/Metering.h"
#include "links/NetCon.h"
#include "links/NetConsoleCalls.h"
#include "links/Optocore.h"
#include "links/OptocoreCalls.h"
#include "links/OptocoreLoop.h"
#include "links/ServiceLinkCalls.h"

namespace zx {

namespace {

constexpr uint8_t rkStageNetworkAudio = 57;
constexpr uint8_t rkOwnOptocore = 29;

bool LocalSuppliesOK() { return LocalIOSupplyOK(LocalIOBoard(), 0) && LocalIOSupplyOK(LocalIOBoard(), 1); }

} // namespace

// Masking to bit 0 makes the result 0 or 1, which callers depend on when they compare it with a
// command value or flip it with ^ 1. Without a switcher, network ID 3 gives 1.
uint8_t NetEngineInUse() {
    if (const auto& s = DualSwitcher1()) return static_cast<uint8_t>(s->AB & 1);
    return NetState().NetworkID & 1;
}

uint8_t NetOwnSide() {
    const auto& io = IOServices();
    return (io.OptocoreLoop ? io.OptocoreOwnID[0] : NetState().NetworkID) & 1;
}

// A change to the other engine drives the switcher only with ToNetwork set; otherwise the surfaces
// leave, the countdown starts and the change is reported. Asking for the engine already in use, as
// -1 does, skips the leave step but drives the switcher again with its flag true.
void SwitchRedundantCommand(int32_t /*Index*/, int32_t Value, bool ToNetwork) {
    auto& s = NetState();
    if (s.Remote || !LocalIOBoard().Messenger) return;
    const uint8_t inUse = NetEngineInUse();
    if (Value == -1) Value = inUse;
    if (Value != 0 && Value != 1) return;
    if (Value != inUse) NetConsoleCalls().SurfacesLeaveEngine();
    s.EngineSwitchCountdown = 4;
    if (Value == inUse || ToNetwork) {
        DualSwitcherSwitchAB(DualSwitcher1().get(), Value == inUse, ToNetwork);
        NetConsoleCalls().ResetSurfaceSelection();
    }
    NetConsoleCalls().ReportRemoteAB(Value == inUse, "ConsoleNetwork.SwitchRedundantCommand");
}

// Value is settled to 0 or 1 first, so a bad value returns before anything has changed. The local
// flag is set next, then racks, local I/O, partner and loop masters follow, and engine, peers and
// remote hub are told.
void AudioMasterSwitchCommand(int32_t Index, int32_t Value, bool ToNetwork) {
    auto& s = NetState();
    auto& io = IOServices();
    // The toggle has to read the flag here, before SetAudioMaster overwrites it.
    if (Value == -1) Value = io.AudioMaster ? 0 : 1;
    if (Value != 0 && Value != 1) return;
    const bool master = Value == 1;
    // The trigger index is the side that ends up master: side 1 becoming standby gives 1 ^ 1 = 0.
    const int32_t trigger = NetOwnSide() ^ (master ? 0 : 1);
    if (master || !s.NetMirrored) NetConsoleCalls().FireAudioMasterTriggers(trigger);
    SetAudioMaster(master);
    // The stage racks whose network audio follows the audio master.
    if (tConsole* console = Console()) {
        for (int32_t n = 1; n <= 49; ++n) {
            const tRackRec& r = Rack(n);
            if (r.Kind != rkStageNetworkAudio || !(r.Card(1).Flags & 1)) continue;
            // Only modes 1 and 2 are exchanged, so a rack in another mode, or already in the
            // wanted one, is left alone.
            if (master && r.ConnectMode == 1) SwitchRackConnectState(*console, n, 2);
            else if (!master && r.ConnectMode == 2) SwitchRackConnectState(*console, n, 1);
        }
        if (master) RequestAVBStatus();
    }
    const uint8_t inUse = NetEngineInUse();
    // As master the hardware goes to the engine in use, as standby to the opposite one: with
    // engine 1 in use, standby selects 0.
    if (Index & 1) LocalIOSwitchHardware(LocalIOBoard(), master ? inUse : inUse ^ 1);
    // Without both local supplies the partner engine cannot see the switch for itself.
    if (ToNetwork && !s.Remote && s.PeerList && !LocalSuppliesOK()) {
        // The partner gets the opposite role with the same Index bits; a negative result means no
        // peer is ready and nothing is sent.
        const int32_t partner = NetFirstReadyPeer();
        if (partner >= 0)
            NetSendValue(static_cast<uint16_t>(partner), 1, 1, master ? 0 : 1, static_cast<uint32_t>(Index), ncAudioMaster,
                         NetCommandSection);
    }
    if (Index & 2) {
        OptocoreSwitchLoopMaster(0, master ? 1 : 0);
        OptocoreSwitchLoopMaster(1, master ? 1 : 0);
    }
    tEngineHeader h;
    h.Parameter = 12;
    h.Module = 11;
    h.Band = 13;
    SendEngineMessage(h, static_cast<uint32_t>(trigger));
    if (master && s.NetMirrored && s.NetMetersWanted) DMAList().RequestAllNetworkMeters();
    s.Changed.Announce();
    OptocoreCalls().AudioIOGetValues();
    if (s.NetConnected && !s.Remote) NetSendAudioMasterStatus(master ? 1 : 0);
    const int32_t idBit = s.NetworkID & 1;
    // The hub gets the ID bit of the master console: network ID 2 sends 0 when master and 1 when
    // standby.
    NetConsoleCalls().SendRemoteCommand(NetCommandSection, ncAudioMaster, Index, master ? idBit : idBit ^ 1);
    WriteLogLine(master ? "AudioMaster switched to MASTER" : "AudioMaster switched to SLAVE");
}

void SwitchAudioMaster(int32_t Value, bool LocalIO, bool Optocore, const std::string& Reason, bool ToNetwork) {
    // The reason is logged before Value is checked, so it appears even when the command then does
    // nothing.
    if (!Reason.empty()) WriteLogLine("AudioMaster switching: " + Reason);
    AudioMasterSwitchCommand((LocalIO ? 1 : 0) + (Optocore ? 2 : 0), Value, ToNetwork);
}

void OptocoreIDCommand(int32_t Index, int32_t Value, bool ToNetwork) {
    auto& io = IOServices();
    // A device index of a loop; anything else (a peer's garbage) changes nothing.
    if (Value < 0 || Value >= OptocoreLoopDevices) return;
    const uint8_t old = io.OptocoreOwnID[0], id = static_cast<uint8_t>(Value);
    auto& locks = OptocoreState().OptocoreLockBits[0];
    // The lock state is kept from before the unlock so that it can move to the new ID. The range
    // test comes first because only IDs 0 to 15 are looked up in the lock bits.
    const bool locked = old <= 15 && ((locks >> old) & 1);
    if (locked) OptocoreCalls().LockOptocoreEngine(old, 0);
    io.OptocoreOwnID = {id, id};
    // The racks of this console's own Optocore device follow its ID.
    for (int32_t n = 0; n < RackCount; ++n) {
        tRackRec& r = Rack(n);
        if (r.Kind != rkOwnOptocore) continue;
        // The higher range is tested first, since its codes would also pass the 128 test. With ID
        // 5, code 194 becomes 197 and code 130 becomes 133; codes below 128 stay.
        if (r.PortCode >= 192) r.PortCode = static_cast<uint8_t>(id + 192);
        else if (r.PortCode >= 128) r.PortCode = static_cast<uint8_t>(id + 128);
    }
    // A lock held on the old ID is not taken again when the new ID is above 15.
    if (locked && id <= 15) OptocoreCalls().LockOptocoreEngine(id, 1);
    auto& s = NetState();
    if (ToNetwork && !s.Remote) NetSendValue(NetBroadcast, 1, 2, id, static_cast<uint32_t>(Index), ncOptocoreID, NetCommandSection);
    OptocoreCalls().AudioIOGetValues();
    OptocoreCalls().BuildConsoleButtons();
    ServiceLinkCalls().FillVideoLinkButtonList();
    s.Changed.Announce();
}

} // namespace zx
