#pragma once
// What the meter list asks of the remote-control library's integration and of the remote
// status clients' service. Both live above the links; unregistered, neither is present and
// the log says so once.
#include <cstdint>
#include <span>
#include <string>

#include "foundation/Upward.h"

namespace zx {

class tController;

// The remote-control library (its hub panel counts as its presence).
class tMeterRemoteCalls {
public:
    virtual ~tMeterRemoteCalls() = default;
    virtual bool RemoteLibraryPresent() {
        NoteUnregisteredCall("MeterRemote.RemoteLibraryPresent");
        return false;
    }
    virtual bool RemoteLibraryLoaded() {
        NoteUnregisteredCall("MeterRemote.RemoteLibraryLoaded");
        return false;
    }
    virtual void RemoteStartMeterMapping() { NoteUnregisteredCall("MeterRemote.RemoteStartMeterMapping"); }
    // The meter index of the controller and of the following ones that meter the same signal.
    virtual void MapRemoteChannelMeters(tController& /*Meter*/, int32_t /*MeterIndex*/) {
        NoteUnregisteredCall("MeterRemote.MapRemoteChannelMeters");
    }
    virtual void RemoteFinishMeterMapping() { NoteUnregisteredCall("MeterRemote.RemoteFinishMeterMapping"); }
    // Meter words: index × 65536 + peak × 256 + level.
    virtual void RemoteReceiveMeterDataBlock(std::span<const uint32_t> /*Words*/) {
        NoteUnregisteredCall("MeterRemote.RemoteReceiveMeterDataBlock");
    }
    // Flushes the meters queued for the network.
    virtual void RemoteSendMeters() { NoteUnregisteredCall("MeterRemote.RemoteSendMeters"); }
};
inline tMeterRemoteCalls& MeterRemoteCalls() { return tUpward<tMeterRemoteCalls>::Get(); }

// The remote status clients' service.
class tRemoteClientCalls {
public:
    virtual ~tRemoteClientCalls() = default;
    virtual bool RemoteClientsExist() {
        NoteUnregisteredCall("RemoteClients.RemoteClientsExist");
        return false;
    }
    virtual void RemoteSendController(tController& /*Controller*/) {
        NoteUnregisteredCall("RemoteClients.RemoteSendController");
    }
    // A console command to the clients.
    virtual void RemoteSendControlMessage(uint16_t /*Section*/, uint16_t /*SubID*/, int32_t /*Index*/, int32_t /*Value*/) {
        NoteUnregisteredCall("RemoteClients.RemoteSendControlMessage");
    }
    // A text (UTF-8) to the clients under a command, with its byte length.
    virtual void RemoteSendText(uint16_t /*Section*/, uint16_t /*SubID*/, const std::string& /*Utf8*/, int32_t /*Index*/) {
        NoteUnregisteredCall("RemoteClients.RemoteSendText");
    }
};
inline tRemoteClientCalls& RemoteClientCalls() { return tUpward<tRemoteClientCalls>::Get(); }

} // namespace zx
