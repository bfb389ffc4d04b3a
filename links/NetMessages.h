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
#include <span>
#include <string>
#include <vector>

#include "foundation/Listeners.h"
#include "platform/Sockets.h"

namespace zx {

class tController;
class tRTControl;
struct tControlID;
struct tNetLink;
struct tNetTransfer;
struct tNetReceivedFile;

inline constexpr uint16_t NetBroadcast = 255;
inline constexpr size_t NetMeterEntrySize = 12;
inline constexpr int32_t NetMeterEntries = 512;
// A peer's output queue holds this many messages; more are dropped with notice 135.
inline constexpr size_t NetPeerQueueCapacity = 1024;
inline constexpr uint8_t rqNetQueueFull = 135;
inline constexpr size_t NetControllerEntrySize = 12;
inline constexpr int32_t NetControllerEntries = 1024;
// The largest message a peer sends: a file block with its transfer state (150 + 16384 data
// bytes from offset 16, and the checksum). Anything longer is refused.
inline constexpr uint32_t NetMaxMessageSize = 150 + 16384 + 18;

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
inline constexpr uint8_t npCommands = 0x01;
inline constexpr uint8_t npMirrored = 0x02;
inline constexpr uint8_t npWantsMeters = 0x04;
inline constexpr uint8_t npCounted = 0x10;
inline constexpr uint8_t npMetersRequested = 0x40;
inline constexpr uint8_t npRackHostLinked = 0x80;

struct tNetPeer {
    uint32_t Address = 0;
    uint8_t EngineSide = 255;   // 0 engine A, 1 engine B, 255 none
    // The port of the peer's console network listener.
    uint16_t Port = 0;
    std::string Description, Name;
    // The peer's loaded session, from its FileStatus.
    std::string SessionName, FileName;
    double FileDate = 0;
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
    // The file this console sends to the peer; made by the first block and kept.
    std::unique_ptr<tNetTransfer> Transfer;
    // The file the peer sends to this console, while its blocks arrive.
    std::unique_ptr<tNetReceivedFile> Receiving;
    std::string RackHostAddress;
    uint32_t RackHostID = 0;

    tNetPeer();
    ~tNetPeer();
};

struct tNetPeerList {
    std::vector<std::unique_ptr<tNetPeer>> Peers;   // index = destination, at most 254
    int32_t ConnectedCount = 0;
    std::recursive_mutex Lock;
};

// A received message that passed its checks, before it is acted on (the panel and tests
// listen): the sender's peer index and the message.
using tNetReceivedList = tListenerList<int32_t, const tNetMessage&>;

struct tNetState {
    // Set by the connection side; while clear nothing is sent.
    bool NetworkEnabled = false;
    bool NetConnected = false, NetMirrored = false, NetMetersWanted = false, NetCounted = false;
    // Set when a peer mirrors this console; read by the controller-change processing.
    bool MirrorRestore = false;
    // 0 Remote, 1 Expander, 2 Full Mirror, 3 One Way (sends nothing).
    uint8_t MirroringMode = 0;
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
    std::array<uint8_t, NetControllerEntries * NetControllerEntrySize> ControllerBuffer{};
    int32_t ControllerCount = 0;
    // The folder whose session files peers may ask for by bare name, and where received
    // files are written.
    std::string ProjectsFolder;
    // Made by the connection side; may not exist.
    std::unique_ptr<tNetPeerList> PeerList;
    // The listener and the network thread, while the network runs (see NetCon).
    std::shared_ptr<tNetLink> Link;
    tNetReceivedList Received{"Net messages received"};
    // The console network commands changed what the network panel shows.
    tListenerList<> Changed{"Net state changed"};
    // Counts down after an engine A/B switch.
    int32_t EngineSwitchCountdown = 0;

    tNetState();
    ~tNetState();
};
// The current console network (normally the program's one).
tNetState& NetState();
// Makes another console network current, for a second console in one process; null goes back
// to the program's own. Returns the one current before.
tNetState* SelectNetState(tNetState* State);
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
// Messages of data length 4 (byte 9 zero), of data (its length in field B, the bytes from
// 20), of text (its characters) and with a control ID in bytes 7..11; nothing while the
// network is disabled.
void NetSendValue(uint16_t Destination, uint8_t Type, uint8_t SendClass, uint32_t FieldB, uint32_t FieldA,
                  uint16_t Word7, uint16_t Word10);
void NetSendData(uint16_t Destination, uint8_t Type, uint8_t SendClass, std::span<const uint8_t> Data,
                 uint32_t FieldA, uint16_t Word7, uint16_t Word10);
void NetSendText(uint16_t Destination, uint8_t Type, uint8_t SendClass, const std::string& Text, uint32_t FieldA,
                 uint16_t Word7, uint16_t Word10);
void NetSendControl(uint16_t Destination, uint8_t Type, uint8_t SendClass, uint32_t FieldB, uint32_t FieldA,
                    const tControlID& ID);
// Null outside the list (or without one).
tNetPeer* NetListItem(int32_t Index);
// The index of the peer with the address (network order), or -1.
int32_t FindPeerByIP(uint32_t Address);
// The fullest output queue of any peer, in 256ths of its capacity.
uint8_t NetPeersMaxState();
// The peer's output queue fill, in 256ths of its capacity (at most 255); 0 outside the list.
uint8_t NetPeerQueueFill(int32_t Index);
bool NetPartnerMirrored();
// A connected peer has a transfer whose deadline is not zero.
bool NetFileTransferActive();
void NetUpdatePeerFlags();
void NetClearMirrorState();
void SetPeerAudioMaster(int32_t Index, uint8_t Value);
void NetUnmirrorPeer(int32_t Index);
void NetEnableTallies(uint16_t Destination, bool Enable);

// Status messages to every connected peer.
void NetSendFileStatus();
void NetSendAudioMasterStatus(uint8_t Value);
void NetSendMirroredStatus();
// The first two 16-bit words of the Optocore lock bitmap, the first in the low half.
void NetSendOptocoreLockState(uint32_t LockWords);
void NetSendRoutingNotice(uint8_t Value);

// ---- Command and controller broadcasts (guarded by NetMirrored and the mirroring mode) ----
void NetBroadcastCommand(uint16_t ID, uint16_t SubID, int32_t Index, int32_t Value);
void NetBroadcastCommandData(uint16_t ID, uint16_t SubID, int32_t Index, std::span<const uint8_t> Data);
void NetBroadcastCommandText(uint16_t ID, uint16_t SubID, int32_t Index, const std::string& Text);
void NetBroadcastCommandLoop2(uint16_t ID, uint16_t SubID, int32_t Index, int32_t Value);
void NetBroadcastMirrorCommand(uint16_t ID, uint16_t SubID, int32_t Index, int32_t Value, bool ExpanderFlag);
void NetBroadcastCommandString(uint16_t ID, uint16_t SubID, int32_t Index, const std::string& Text);
bool NetShouldSendChange(const tRTControl& Control);
void NetSendControllerChange(tRTControl& Control, bool Batch);
void NetSendRTControlValue(const tRTControl& Control, int32_t Value);
void NetSendNullPoint(const tRTControl& Control);
// The controller buffer as one batch message; false when empty or in mode 3.
bool NetSendControllers();
void NetDisconnect(int32_t Index);
void NetReportError(const std::string& Text, bool Quiet);
// With a null message the caption alone goes to the debug text.
void NetLogMessage(const tNetMessage* Message, const std::string& Caption);
bool NetIsPartnerPeer(int32_t Index);
// The index of the first partner peer, or -1.
int32_t NetFirstReadyPeer();

// One 12-byte meter entry into the meter buffer.
void NetAddMeter(const tController& Meter);
// The buffered meter entries as one type 9 message; true when one was sent.
bool NetSendMeters();

} // namespace zx
