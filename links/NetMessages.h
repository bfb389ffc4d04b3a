#pragma once
// The sending half of the console network: the net message record and its checksum, the
// peer list, the routing of a message to one peer or to every connected peer that accepts
// it, the per-peer output queue, disconnection, the network log and the meter messages.
//
// Net message (little-endian): size (4, checksum included), destination (2; 255 = every
// connected peer that accepts it), type (1), five code bytes, field A (4), field B (4), data
// from 20 when longer than 4; the 16-bit sum of bytes 0..size-3 in the last two bytes.
// Main thread, except that the connection side may change the peer list under its lock.
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Sockets.h"

namespace zx {

class tController;

inline constexpr uint16_t NetBroadcast = 255;
inline constexpr size_t NetMeterEntrySize = 12;
inline constexpr int32_t NetMeterEntries = 512;
// A peer's output queue holds this many messages; more are dropped with notice 135.
inline constexpr size_t NetPeerQueueCapacity = 1024;
inline constexpr uint8_t rqNetQueueFull = 135;

struct tNetMessage {
    std::vector<uint8_t> Bytes;

    uint32_t Size() const { return static_cast<uint32_t>(Bytes.size()); }
    uint16_t Destination() const { return static_cast<uint16_t>(Bytes[4] | (Bytes[5] << 8)); }
    void SetDestination(uint16_t d) {
        Bytes[4] = static_cast<uint8_t>(d);
        Bytes[5] = static_cast<uint8_t>(d >> 8);
    }
    uint8_t Type() const { return Bytes[6]; }
    uint32_t Word(size_t Offset) const;
    void SetWord(size_t Offset, uint32_t Value);
};
using pNetMessage = std::unique_ptr<tNetMessage>;

// Bits of a peer's Flags; bit n also enables send class n.
inline constexpr uint8_t npMirrored = 0x02;
inline constexpr uint8_t npWantsMeters = 0x04;
inline constexpr uint8_t npMetersRequested = 0x40;

struct tNetPeer {
    uint32_t Address = 0;
    uint8_t EngineSide = 255;   // 0 engine A, 1 engine B, 255 none
    std::string Description, Name;
    std::array<uint8_t, 28> Status{};
    // The connected socket; null when none.
    std::unique_ptr<tTcpSocket> Connection;
    // Messages waiting to be written, oldest first; made by the connection side.
    std::unique_ptr<std::deque<pNetMessage>> Queue;
    pNetMessage Pending;
    uint32_t PendingSent = 0;
    bool Connected = false;
    uint8_t AudioMaster = 0;
    uint8_t Flags = 0;
    bool MirroredByPeer = false;
};

struct tNetPeerList {
    std::vector<std::unique_ptr<tNetPeer>> Peers;   // index = destination, at most 254
    int32_t ConnectedCount = 0;
    std::recursive_mutex Lock;
};

struct tNetState {
    // Set by the connection side; while clear nothing is sent.
    bool NetworkEnabled = false;
    bool NetConnected = false, NetMirrored = false, NetMetersWanted = false;
    // This console is a remote.
    bool Remote = false;
    // 0 engine A, 1 engine B.
    uint8_t NetworkID = 0;
    bool NetworkLog = false;
    std::string LastError;
    bool ErrorPending = false;
    // The next meter message carries every meter (a peer asked for all of them).
    bool SendAllMeters = false;
    std::array<uint8_t, NetMeterEntries * NetMeterEntrySize> MeterBuffer{};
    int32_t MeterCount = 0;
    // Made by the connection side; may not exist.
    std::unique_ptr<tNetPeerList> PeerList;
};
tNetState& NetState();
void ResetNetMessages();

// Data length L counted from offset 16: L + 18 bytes, at least 20.
uint32_t NetMessageSize(uint32_t DataLength);
// Size set, destination 255, the type, everything else zero.
pNetMessage NewNetMessage(uint8_t Type, uint32_t DataLength);
void NetMessageChecksum(tNetMessage& Message);

// Routes a built message (consumed) to its peer or, for 255, a copy to every connected peer
// that accepts it.
void NetSendMessage(pNetMessage Message, uint8_t SendClass);
void NetSendOrFree(pNetMessage Message, uint8_t SendClass);
bool NetPeerAccepts(const tNetPeer& Peer, uint8_t SendClass);
// Null outside the list (or without one).
tNetPeer* NetListItem(int32_t Index);
void NetDisconnect(int32_t Index);
void NetReportError(const std::string& Text, bool Quiet);
// With a null message the caption alone goes to the debug text.
void NetLogMessage(const tNetMessage* Message, const std::string& Caption);
bool NetIsPartnerPeer(int32_t Index);

// One 12-byte meter entry into the meter buffer.
void NetAddMeter(const tController& Meter);
// The buffered meter entries as one type 9 message; true when one was sent.
bool NetSendMeters();

} // namespace zx
