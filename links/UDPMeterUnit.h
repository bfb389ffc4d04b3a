#pragma once
// A sender of meter values as UDP datagrams to one host and port: the meter list's UDPClient.
// A meter datagram is 9 bytes: the meter number (16-bit, little-endian), the controller's
// Parameter, Module and Band, the low byte of its channel's logical number, the channel
// type, the peak and the level.
#include <array>
#include <cstdint>
#include <string>

#include "links/DatagramSockets.h"

namespace zx {

class tController;
class tDMAList;

inline constexpr size_t MeterDatagramSize = 9;

class TUDPMeterSender {
public:
    TUDPMeterSender();

    // Sets host and port and opens the client; true when it is open ("Connected to %s:%d!").
    bool Connect(const std::string& anAddress, uint16_t aPort);
    // True when the client is closed afterwards.
    bool Disconnect();
    bool Connected() const { return udpClient.Connected(); }

    // Nothing while not connected, for an over indicator (meter kind 11) or a controller
    // whose channel the console does not have.
    void SendMeter(tController& Controller, int32_t id);
    // The pairing of meter identities is not settled: the channel is looked up, nothing sent.
    void SendMeterID(tController& Controller, int32_t id);
    void SendMeters(tDMAList& dmaList);

    // The datagram of a meter; false when its channel is not found.
    static bool MeterDatagram(const tController& Controller, int32_t id, std::array<uint8_t, MeterDatagramSize>& Bytes);

private:
    tUDPWinSocket udpClient;
};

} // namespace zx
