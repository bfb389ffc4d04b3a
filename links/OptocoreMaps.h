#pragma once
// Optocore channel maps: how many 8-channel units each device puts on a loop (the input
// map), where each rack card's channels sit on the fibre and in the engine (the channel
// words of the rack records), which fibre channels each device plays (the output maps);
// sending them with the system setup, reading them back and comparing, the "Remap Optocore
// Required" report, the devices' port settings into the rack table, and the loop and engine
// channel limits of the Audio I/O screens.
#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace zx {

struct tOptocoreMapState {
    // Per loop, entry i = the 8-channel units device i transmits.
    std::array<std::array<uint8_t, 24>, 2> OptocoreInputMap{};
    // Input cards without an owner stay off the fibre.
    bool OptocoreOmitUnassignedInputs = false;
    // A mismatch of the own device has been shown since the last refresh.
    bool OwnDeviceMessageShown = false;
};
tOptocoreMapState& OptocoreMapState();
void ResetOptocoreMaps();

// 8-channel units one card takes on the fibre at the session's sample frequency: 1, 2 or 4.
int32_t OptocoreCardUnits();

// ---- Rack record fields of the channel plan (slot 1..16: 1..8 inputs, 9..16 outputs) ----

// The card's first engine channel; 0xFFFF (-1) when the engine does not feed an output.
uint16_t RackEngineWord(int32_t nRack, int32_t Slot);
void SetRackEngineWord(int32_t nRack, int32_t Slot, uint16_t Value);
// The card's first fibre channel.
uint16_t RackFibreWord(int32_t nRack, int32_t Slot);
void SetRackFibreWord(int32_t nRack, int32_t Slot, uint16_t Value);

// ---- The plan and its messages ----

void OptocoreBuildInputMap(uint8_t Loop);
// Index 255: the own index, then every present index 10..23.
void OptocoreSendInputMap(uint8_t Loop, uint8_t Index);
void OptocoreSendInputDistribution(uint8_t Loop, uint8_t Index);
void OptocoreSendOutputMaps(uint8_t Loop, uint8_t Index);
void OptocoreSendOutputMap(uint8_t Loop, uint8_t Index);
void OptocoreSendSystemSetup(uint8_t Loop, uint8_t Index);
void OptocoreRequestMaps(uint8_t Loop, uint8_t Index);
void OptocoreRequestOutputMap(uint8_t Loop, uint8_t Index);
void OptocoreRequestAnalogSettings(uint8_t Loop, uint8_t Index);

// ---- Replies (checked frames of L + 1 bytes) ----

void OptocoreHandleSystemSetup(std::span<const uint8_t> Message);
void OptocoreCheckInputMap(std::span<const uint8_t> Message);
void CheckFibreChannels(std::span<const uint8_t> Message);
void OptocoreHandlePortSettings(std::span<const uint8_t> Message);
// Reply 144, or message 16 from another console: byte 5 the first channel, bytes 6..L-1 one
// setting per channel (bit 7 the phantom power, bits 0..6 the gain + 6) for the analogue
// input sockets of the device's rack. False when refused (channels beyond the input cards).
bool OptocoreHandleAnalogSettings(std::span<const uint8_t> Message);

// The rack of the device from its slot words (kind word, card words, on-line bits).
void OptocoreUpdateRackFromDevice(uint8_t Loop, uint8_t Index);
// Reports a configuration mismatch (at most once per loop until it is refreshed).
void OptocoreCheckDeviceConfig(uint8_t Loop, uint8_t Index, int32_t nRack, int32_t Slot);

struct tOptocoreIOLimits {
    // Per loop.
    std::array<int32_t, 2> Inputs{};
    std::array<int32_t, 2> Outputs{};
    std::array<int32_t, 2> Free{};
    int32_t EngineFreeInputs = 0;
    int32_t EngineFreeOutputs = 0;
    // Empty when all is well.
    std::string Message;
};
// True when the limits are met; the message is cut to MaxLength.
bool OptocoreCheckEngineIOLimits(tOptocoreIOLimits& Limits, size_t MaxLength);

void OptocoreRefreshLoop(uint8_t Loop, uint8_t Index);
void OptocoreRefreshOwnDevices();
// The empty handler the Audio I/O command mirroring calls.
inline void OptocoreIgnoreEvent() {}

} // namespace zx
