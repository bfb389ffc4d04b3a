#pragma once
// Optocore messages: the short checksummed frames the console exchanges with the devices of
// its fibre loops, carried inside engine message 2816 to engine address 14 (or relayed
// between consoles as engine chat); their type and length tables, sending, receiving and
// dispatching, the message log line, and the look-ups of devices, racks and slot words.
//
// Frame: byte 0 L (the index of the checksum byte; 0 = NAK), 1 type, 2 loop, 3 device index
// (255 = the own device), 4..L-1 data, L the sum of bytes 0..L-1 modulo 256.
//
// The device table, the own indices, the system setups and the changed-device sets live in
// the I/O services (foundation/IOServices.h), where the rack queries read them.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "foundation/IOServices.h"

namespace zx {

// Frames longer than this (L) are logged when sent.
inline constexpr uint8_t OptocoreMaxLength = 224;
inline constexpr uint8_t OptocoreOwnIndex = 255;
// The first protocol; any higher value is the current one.
inline constexpr uint16_t OptocoreFirstProtocol = 220;

struct tOptocoreState {
    // The console is connected to both loops; no operation sets it.
    bool OptocoreDualLoop = false;
    // "Opto Messages" and its "all messages" companion.
    bool LogOptocore = false;
    bool LogOptocoreMessages = false;
    // The body of the last system-setup reply of the own device, per loop: byte 0 the loop
    // speed (0 = 1 Gb/s, 1 = 2 Gb/s), byte 1 the rate code.
    std::array<tOptocoreSetup, 2> OptocoreLoopStatus{};
    // Per loop, bit = computer index: the engines whose Optocore outputs are locked.
    std::array<uint16_t, 2> OptocoreLockBits{};
    // Another engine announced a remap; cleared by the next system setup reply.
    bool OptocoreRemapPending = false;
};
tOptocoreState& OptocoreState();
void ResetOptocore();

// The protocol in use (the "OptocoreVersion" setting).
uint16_t OptocoreProtocol();

// ---- Frames ----

uint8_t OptocoreChecksum(std::span<const uint8_t> Message);
// 7 characters; empty for a type without a name.
std::string OptocoreTypeName(uint8_t Type);
// L that the console sends, and L that a received message must have; -1 when none (or any).
int32_t OptocoreRequestLength(uint8_t Type);
int32_t OptocoreReplyLength(uint8_t Type);

// Completes one message (loop remap, checksum at L) and sends it to the engine. The buffer
// holds at least L + 1 bytes; a shorter one is refused with a log line.
void Optocore_SendMessage(std::span<uint8_t> Message);
// [4, type, loop, index].
void OptocoreRequest(uint8_t Type, uint8_t Loop, uint8_t Index);
// [5, 2, loop, index, mode]; mode bit 0 active, bit 2 the audio-master side.
void OptocoreSendDevMode(uint8_t Loop, uint8_t Index, uint8_t Mode);
// The device-ID command to the own device, loop 0 then loop 1.
void OptocoreSetOwnID(uint8_t Index);

// One message from the engine (ViaChat false: engine message 2816 from address 14) or
// relayed by another console (engine chat kind 6, Source = its engine ID). Message is what
// was received; it is checked against its own length byte before anything is read.
void OptocoreReceiveMessage(uint16_t Source, std::span<const uint8_t> Message, bool ViaChat);
// "Opt <direction> ..." to the debug display.
void OptocoreLogMessage(const std::string& Direction, std::span<const uint8_t> Message);
// The log line itself.
std::string OptocoreMessageLogLine(const std::string& Direction, std::span<const uint8_t> Message);

// ---- IDs, devices and racks ----

// The engine ID of a device (above 255 for the second loop under the older protocol).
uint16_t OptocoreDeviceID(uint8_t Loop, uint8_t Index);
// Loop 255 = the own device of loop 0; another loop than 0 and 1 is loop 0; index 48..51 is
// 4..7, any other index above 23 the own index. Null when that index is 255.
tOptocoreDeviceRec* OptocoreDevice(uint8_t Loop, uint8_t Index);
// The record of the rack's port (128..151 loop 0, 192..215 loop 1); null otherwise.
tOptocoreDeviceRec* RackOptocoreDevice(int32_t nRack);
// The rack on the device's port; -1 when none.
int32_t OptocoreDeviceRack(uint8_t Loop, uint8_t Index);
void MarkRackOptocoreChanged(int32_t nRack);
// Socket type of the first socket group in the low byte, of the second in the high byte.
uint16_t OptocoreSlotWordSocketTypes(uint16_t SlotWord, uint8_t DeviceCode);
// Of the rack device's slot word 0..7; 0 without a device record.
uint16_t OptocoreSlotSocketTypes(int32_t nRack, int32_t Slot);

inline bool OptocoreFlagsActive(uint8_t Flags) { return (Flags & 1) && !(Flags & 4); }
bool OptocoreSameDeviceOnBothLoops(uint8_t Index);
bool OptocoreMirrorPresent(uint8_t Loop, uint8_t Index);
bool OptocorePartnerPresent(uint8_t Loop);
bool OptocoreIsActiveOfPair(const tOptocoreDeviceRec& Record);
bool OptocoreNoLowerComputerRunning();
bool OptocoreOnlyComputer(uint8_t Loop);
std::string OptocoreLoopSpeedText(uint8_t Loop);
std::string OptocoreLoopRateText(uint8_t Loop);
// The short name of a device code; a code without one as its number and "?".
std::string RackTypeName(uint8_t DeviceCode);

} // namespace zx
