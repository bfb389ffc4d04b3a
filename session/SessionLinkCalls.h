#pragma once
// A true call from the session lifecycle into a higher subsystem, through its one small
// interface. Every method's own body is what happens while nothing is registered (see
// foundation/Upward.h).
#include <cstdint>

#include "foundation/Upward.h"

namespace zx {

// The links a running console quietens when a session closes and starts again when the next
// one is built: the engine, the surfaces and meters, the local I/O, the Optocore loops and the
// console network. The converter connects to none of them: unregistered, nothing is sent and
// no file transfer runs.
class tSessionLinkCalls {
public:
    virtual ~tSessionLinkCalls() = default;

    // The meter over-hold: shortened (false) while a session is loaded or saved, restored
    // (true) after.
    virtual void SetMeterHoldTime(bool /*Normal*/) { NoteUnregisteredCall("SessionLinks.SetMeterHoldTime"); }
    // A networked console transfers a file.
    virtual bool NetFileTransferActive() {
        NoteUnregisteredCall("SessionLinks.NetFileTransferActive");
        return false;
    }
    // The application state on an Optocore loop (0 not running, 1 running).
    virtual void SendApplicationRunning(uint8_t /*Loop*/, uint8_t /*Device*/, uint8_t /*State*/) {
        NoteUnregisteredCall("SessionLinks.SendApplicationRunning");
    }
    // After a build: every Optocore device marked for update and both poll states cleared,
    // before the racks' cards are checked one by one.
    virtual void OptocoreCheckDevices() { NoteUnregisteredCall("SessionLinks.OptocoreCheckDevices"); }
    // The configuration of card slot Slot (1..16) of an Optocore rack checked against its
    // device record.
    virtual void OptocoreCheckDeviceConfig(int32_t /*nRack*/, int32_t /*Slot*/) {
        NoteUnregisteredCall("SessionLinks.OptocoreCheckDeviceConfig");
    }
    // The surfaces' LCD level (0..255) and LED level (0..1).
    virtual void SetSurfaceLevels(uint8_t /*LCDLevel*/, float /*LEDLevel*/) {
        NoteUnregisteredCall("SessionLinks.SetSurfaceLevels");
    }
    // The meter standard of the meters and bridge.
    virtual void SetMeterStandard(uint8_t /*MeterStandard*/) { NoteUnregisteredCall("SessionLinks.SetMeterStandard"); }
    // The effect resource managers asked for their resource state.
    virtual void RequestEffectResources() { NoteUnregisteredCall("SessionLinks.RequestEffectResources"); }
    // The console holds a plug-in rack of its own (console type 22).
    virtual bool LocalPluginRack() {
        NoteUnregisteredCall("SessionLinks.LocalPluginRack");
        return false;
    }
    // The surfaces let go of the session: banks cleared, channel forms and bridge meters
    // dropped, encoder switches detached, surface objects cleared.
    virtual void ClearSurfaces() { NoteUnregisteredCall("SessionLinks.ClearSurfaces"); }
    // Engine metering stopped; started again with the bridge meter set-up.
    virtual void StopMetering() { NoteUnregisteredCall("SessionLinks.StopMetering"); }
    virtual void StartMetering() { NoteUnregisteredCall("SessionLinks.StartMetering"); }
    // The engine reset, and the local I/O hold released (0).
    virtual void ClearEngine() { NoteUnregisteredCall("SessionLinks.ClearEngine"); }
    virtual void LocalIOResetHold(int32_t /*Hold*/) { NoteUnregisteredCall("SessionLinks.LocalIOResetHold"); }
    // A recovering start: the engine meters flushed and the engine globals sent again.
    virtual void ResyncEngine() { NoteUnregisteredCall("SessionLinks.ResyncEngine"); }
    // The local I/O sample rate, in kHz.
    virtual void SetLocalIOSampleRate(int32_t /*kHz*/) { NoteUnregisteredCall("SessionLinks.SetLocalIOSampleRate"); }
    // A command to the meter bridge.
    virtual void SendCommandToBridge(int32_t /*Command*/, int32_t /*Value*/) {
        NoteUnregisteredCall("SessionLinks.SendCommandToBridge");
    }
    // The rack tallies sent and rack tallying switched on.
    virtual void StartRackTallies() { NoteUnregisteredCall("SessionLinks.StartRackTallies"); }
};
inline tSessionLinkCalls& SessionLinkCalls() { return tUpward<tSessionLinkCalls>::Get(); }

} // namespace zx
