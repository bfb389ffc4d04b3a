#pragma once
// The connection and receive side of the console network. Each configured peer is reached
// through our own TCP connection to its listener (what we send); what it sends arrives on the
// connection it opened to ours. Connections from addresses that are not configured peers are
// refused. The network thread only moves bytes: it connects, finishes queued writes, accepts
// and frames what arrives (size and checksum checked); the messages are acted on on the main
// thread, through the main-thread queue.
//
// Session transfer: a file goes in blocks of 16384 bytes, each carrying the sender's transfer
// state. The receiver asks for the next block with a FileRequest whose field A is the block
// number, and says it is done by asking for the block after the last one.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "links/NetMessages.h"

namespace zx {

inline constexpr uint32_t NetBlockSize = 16384;
inline constexpr size_t NetTransferStateSize = 150 + NetBlockSize;
// Files of more blocks than this (64 MiB) are not taken from a peer.
inline constexpr uint32_t NetMaxTransferBlocks = 4096;
inline constexpr uint32_t NetTransferTimeoutMs = 10000;
// Bounds of the receive side. Messages framed and waiting for the main thread: a message
// that finds this many (or this many bytes) waiting is dropped with notice 135.
inline constexpr size_t NetInboxCapacity = 4096;
inline constexpr size_t NetInboxBytes = 4u << 20;
// One connection's messages fill at most this share of it, so that others still find room.
inline constexpr size_t NetInboxShare = NetInboxCapacity / 4;
// One drain on the main thread acts on at most this many messages or for this long, then
// posts itself again.
inline constexpr size_t NetDrainCount = 256;
inline constexpr uint32_t NetDrainMs = 10;
// The network thread reads at most this much from one connection before serving the next,
// and waits this long for anything to happen when all is quiet.
inline constexpr size_t NetReadChunk = 65536;
inline constexpr int32_t NetIdleWaitMs = 10;
// Connections one peer may hold open to our listener; a further one closes its oldest.
inline constexpr size_t NetIncomingPerPeer = 4;
// Refusals the network thread has handed the main thread to log and that are not logged yet;
// past this many, further ones are counted and the count logged with the next that fits.
inline constexpr size_t NetRefusalsPending = 64;
// File kinds a peer may ask for and send.
inline constexpr uint8_t nfSession = 0;
inline constexpr uint8_t nfPresets = 3;

// The sender's file transfer state, as it travels with every block.
struct tNetTransfer {
    std::array<uint8_t, NetTransferStateSize> Bytes{};
    // The whole name of the file read (the state holds its first 127 characters).
    std::string Path;

    uint32_t Block() const { return Get32(0); }
    uint32_t Count() const { return Get32(4); }
    uint16_t Length() const { return Get16(8); }
    uint32_t Deadline() const { return Get32(18); }
    void SetDeadline(uint32_t v) { Put32(18, v); }
    uint32_t Get32(size_t at) const;
    uint16_t Get16(size_t at) const;
    void Put32(size_t at, uint32_t v);
    void Put16(size_t at, uint16_t v);
};

// A file a peer sends us, collected until its last block.
struct tNetReceivedFile {
    uint8_t Kind = 0;
    uint16_t RequestWord = 0, Identifier = 0;
    uint32_t Count = 0, Next = 0;
    std::string Target;
    std::vector<uint8_t> Data;
};

// A configured peer (dotted IPv4 address, listener port); its index, or -1 when the address
// is invalid or the list is full.
int32_t NetAddPeer(const std::string& Address, uint16_t Port, const std::string& Name);
// Listens on Interface:Port (0 takes a free port), starts the network thread and enables the
// network; false (reported) when the listener cannot be opened.
bool NetStart(const std::string& Interface, uint16_t Port);
// Stops the thread and disconnects every peer; nothing is sent afterwards.
void NetStop();
// The listener's port while the network runs, else 0.
uint16_t NetListenPort();
// How full the received-message queue is, in 256ths of its capacity; 0 while the network is stopped.
uint8_t NetReceiveQueueFill();
// Messages received from the peer and not yet acted on are dropped.
void NetDropReceived(int32_t Index);
// The network thread takes nothing new in until resumed; neither call waits for the thread.
void NetSuspendReceive();
void NetResumeReceive();
// Acts on one framed message from a peer, after checking it against its bytes.
void NetReceiveMessage(int32_t Index, const tNetMessage& Message);

// ---- Session verify ----
// Describes this console's session to the peer: Direction 1 asks to mirror to it, 0 from it.
// A peer whose session matches mirrors to a console asking "from", and answers "to" with a
// verify of its own asking "from".
void NetSendSessionVerify(int32_t Peer, uint8_t Direction);

// The console network's command section and its mirroring switch (sub-ID 3): only while
// connected; -1 toggles; 1 ("from") and 2 ("to") verify the session with the peer Index, 0
// stops this console mirroring to every peer.
inline constexpr uint16_t NetCommandSection = 660;
inline constexpr uint16_t ncPanel = 0;
inline constexpr uint16_t ncEngineSwitch = 1;
inline constexpr uint16_t ncAudioMaster = 2;
inline constexpr uint16_t ncMirroringSwitch = 3;
inline constexpr uint16_t ncOptocoreID = 4;
void MirroringSwitchCommand(int32_t Index, int32_t Value, bool ToNetwork);
// Engine A/B (sub-ID 1): moves the surfaces, the local I/O board and the switcher to engine
// Value (0 A, 1 B; -1 the engine in use). Nothing on a remote or without the local I/O link.
void SwitchRedundantCommand(int32_t Index, int32_t Value, bool ToNetwork);
// Audio master (sub-ID 2): Value 1 makes this console the audio master, 0 the standby, -1
// toggles; Index bit 0 also switches the local I/O side, bit 1 the Optocore loop masters.
void AudioMasterSwitchCommand(int32_t Index, int32_t Value, bool ToNetwork);
// The audio-master switch with its reason for the log (empty: none).
void SwitchAudioMaster(int32_t Value, bool LocalIO, bool Optocore, const std::string& Reason, bool ToNetwork);
// Optocore ID (sub-ID 4): Value is this console's new own device index on both loops.
void OptocoreIDCommand(int32_t Index, int32_t Value, bool ToNetwork);
// The engine in use: the switcher's, else this console's own side.
uint8_t NetEngineInUse();
// This console's side: bit 0 of its Optocore ID on an Optocore network, else of its network ID.
uint8_t NetOwnSide();

// ---- Session transfer ----
// Asks the peer for a file of the kind (an empty name: the file of the kind).
void NetSendFileRequest(int32_t Peer, uint8_t Kind, uint16_t RequestWord, const std::string& Name,
                        uint32_t Block = 0);
// Sends the file to the peer from its first block: the named file, or (empty name) this
// console's session (saved first) or presets library.
void NetHandleFileRequest(int32_t Peer, uint8_t Kind, uint16_t RequestWord, const std::string& Name);
void NetSendFileBlock(int32_t Peer, uint8_t Kind, uint16_t RequestWord, const std::string& Name, uint32_t Block);
// A bare file name a peer may name for the kind: no folder, not "." or "..", and the kind's
// extension.
bool NetBareFileName(const std::string& Name, uint8_t Kind);

} // namespace zx
