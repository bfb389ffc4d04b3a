#pragma once
// The commands of the audio I/O section (2000): the panel, ports and racks, their cards and
// sockets, sharing, copied audio, MADI and card-split gain tracking, the MADI transmit mode,
// listen and line check.
#include <cstdint>
#include <string>

namespace zx {

inline constexpr uint16_t AudioIOCommandSection = 2000;

// Sub-IDs of the section.
enum : uint16_t {
    aioAudioIOPanel = 0,
    aioAudioRackCard = 1,
    aioAudioRackType = 2,
    aioChangeRackConnection = 3,
    aioRenameAudioPort = 4,
    aioRenameSocketGroup = 5,
    aioRackCardParameters = 6,
    aioShareRack = 7,
    aioSharedRackConnectState = 8,
    aioAddAudioPort = 9,
    aioRemoveAudioPort = 10,
    aioCopyAudioToPort = 11,
    aioListenToCopiedAudio = 12,
    aioMADIMainGainTracking = 14,
    aioMADIAuxGainTracking = 15,
    aioMADIMainGainTrackReset = 16,
    aioMADIAuxGainTrackReset = 17,
    aioRackCardSplit = 18,
    aioRackCardSplitGainTracking = 19,
    aioRackCardOutputEngineID = 21,
    aioRackCardsOutputEngineID = 22,
    aioSetAllOutputEngineIDs = 23,
    aioRemapOptocore = 24,
    aioLockOptocoreEngine = 25,
    aioRemapOptocoreInputs = 26,
    aioLockOptocore = 27,
    aioMADITransmitMode = 28,
    aioSelectListenSocket = 29,
    aioLineCheckMode = 30,
    aioKPXSRC = 32,
    aioChangeSocketType = 33,
    aioChangeSocketTypes = 34,
};

// The engine message of the rack's gain tracking and card split set-up.
inline constexpr uint16_t RackSetupMessageType = 2856;

// Rack Flags bits the commands keep.
inline constexpr uint8_t rfMADIMainGainTracking = 0x04;
inline constexpr uint8_t rfMADIAuxGainTracking = 0x08;
inline constexpr uint8_t rfMADIHispeed = 0x10;
inline constexpr uint8_t rfMADISmux = 0x80;
// Card slot flag bits.
inline constexpr uint8_t sfSplit = 0x02;
inline constexpr uint8_t sfSplitGainTracking = 0x04;
inline constexpr uint8_t sfOptocoreChanged = 0x80;   // changed since the last Optocore remap

// The engine ID value of a command that came from another engine.
inline constexpr int32_t FromOtherEngine = 0x10000;

// Index bits of "Lock Optocore engine": it came over the console network, or from another engine.
inline constexpr int32_t LockFromNetwork = 0x10000;
inline constexpr int32_t LockFromEngine = 0x20000;

// The MADI transmit modes in the order the command names them.
enum : int32_t { mtm48kHz = 0, mtmSmux = 1, mtmHispeed = 2 };

// A socket channel ID's rack (0..49) and card entry (1..8 inputs, 9..16 outputs); false for
// an ID outside every rack's cards.
bool RackSlotOfSocket(int32_t SocketID, int32_t& nRack, int32_t& nSlot);

// Whether the port code is an Optocore device ID (128 + 64 × loop + index).
inline bool IsOptocorePort(uint8_t Port) { return static_cast<int8_t>(Port) < -14; }

// The lowest free engine port ID for a new rack of the kind, 0 when none is free.
int32_t FindFreeEnginePort(uint8_t Kind);

// Clears the split gain offsets of the input card the socket belongs to: its rack set-up
// engine message with 4. Nothing is stored and nothing is passed on.
void RackCardSplitGainTrackReset(int32_t SocketID);

// Registers the commands with the command list.
void RegisterAudioIOCommands();

} // namespace zx
