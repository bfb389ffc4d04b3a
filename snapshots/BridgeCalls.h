#pragma once
// A true call from the console model into a higher subsystem, through its one small interface.
// Every method's own body is what happens while nothing is registered (see foundation/Upward.h).
#include <cstdint>
#include <span>
#include <string>

#include "foundation/Globals_ControlIDs.h"
#include "foundation/Upward.h"

namespace zx {

// The outside command bridge, which reports console commands to its connections in their own
// forms. The converter loads no bridge: unregistered, it is neither loaded nor enabled.
class tBridgeCalls {
public:
    virtual ~tBridgeCalls() = default;

    // The bridge library is loaded.
    virtual bool BridgeLoaded() {
        NoteUnregisteredCall("Bridge.BridgeLoaded");
        return false;
    }
    // The console setting that lets the bridge report commands.
    virtual bool BridgeEnabled() {
        NoteUnregisteredCall("Bridge.BridgeEnabled");
        return false;
    }
    // A console command: its control record, group, index, value and text.
    virtual void WriteCommandFromConsole(const tControlID& /*Record*/, int32_t /*Group*/, int32_t /*Index*/,
                                         int32_t /*Value*/, const std::string& /*Text*/) {
        NoteUnregisteredCall("Bridge.WriteCommandFromConsole");
    }
    // Whether the bridge holds an enabled command for the controller address and group.
    virtual bool BridgeCommandEnabled(const tControlID& /*ID*/, int32_t /*Group*/) {
        NoteUnregisteredCall("Bridge.BridgeCommandEnabled");
        return false;
    }
    // A controller's change: its value, its text (may be empty) and whether it came from an
    // external-control message.
    virtual void WriteControllerFromConsole(const tControlID& /*ID*/, int32_t /*Group*/, float /*Value*/,
                                            const std::string& /*Text*/, bool /*FromExternal*/) {
        NoteUnregisteredCall("Bridge.WriteControllerFromConsole");
    }
    // An OSC-style reply: type tags and the argument block.
    virtual void WriteConsoleOSCCommand(const tControlID& /*Record*/, int32_t /*Group*/, int32_t /*Index*/,
                                        const std::string& /*TypeTags*/, std::span<const uint8_t> /*Block*/) {
        NoteUnregisteredCall("Bridge.WriteConsoleOSCCommand");
    }
    // The index of the recorder's connection in the bridge's OSC connections; -1 without one.
    virtual int32_t RecorderConnection() {
        NoteUnregisteredCall("Bridge.RecorderConnection");
        return -1;
    }
    // A finished OSC message to one of the bridge's connections.
    virtual void SendOSCToConnection(int32_t /*Connection*/, std::span<const uint8_t> /*Message*/) {
        NoteUnregisteredCall("Bridge.SendOSCToConnection");
    }
    // A macro's OSC message to the outside device DeviceID: its address, type tag (at most 255
    // characters) and argument text (8-bit; the bridge takes it as UTF-16).
    virtual void WriteMacroOSCCommand(int32_t /*DeviceID*/, const std::string& /*Address*/,
                                      const std::string& /*TypeTag*/, const std::string& /*Arguments*/) {
        NoteUnregisteredCall("Bridge.WriteMacroOSCCommand");
    }
    // The device ID of the last macro OSC device among the bridge's connections; -1 without the
    // bridge or such a device.
    virtual int32_t MacroOSCDeviceID() {
        NoteUnregisteredCall("Bridge.MacroOSCDeviceID");
        return -1;
    }
    // The macro OSC device next above (Step 1) or below (Step -1) DeviceID among the bridge's
    // connections; -1 when there is none.
    virtual int32_t AdjacentMacroOSCDeviceID(int32_t /*DeviceID*/, int32_t /*Step*/) {
        NoteUnregisteredCall("Bridge.AdjacentMacroOSCDeviceID");
        return -1;
    }
    // A bridge command's protocol entry (flags 16 bits).
    virtual void StoreBridgeCommand(const tControlID& /*ID*/, int32_t /*Group*/, int32_t /*StartChannel*/,
                                    int32_t /*ChannelCount*/, int32_t /*DataType*/, float /*Min*/, float /*Max*/,
                                    uint16_t /*Flags*/, int32_t /*ProtocolType*/, const std::string& /*Send*/,
                                    const std::string& /*Receive*/) {
        NoteUnregisteredCall("Bridge.StoreBridgeCommand");
    }
};
inline tBridgeCalls& BridgeCalls() { return tUpward<tBridgeCalls>::Get(); }

// The bridge's control record of a command: sub-ID (16 bits), a zero byte, main ID (16 bits).
inline tControlID BridgeControlRecord(uint16_t MainID, uint16_t SubID) {
    tControlID r;
    r.Parameter = static_cast<uint8_t>(SubID);
    r.Module = static_cast<uint8_t>(SubID >> 8);
    r.Channel = static_cast<uint8_t>(MainID);
    r.ChannelType = static_cast<uint8_t>(MainID >> 8);
    return r;
}

} // namespace zx
