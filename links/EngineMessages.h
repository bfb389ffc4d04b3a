#pragma once
// Engine messages: the record of 32-bit words every change to the audio engine leaves as
// (word 0: N, code, marker 0xFFA5; words 1-2: the header; data words; the checksum at word
// N), their numbering, the resynchronisation message and the engine message log. The words
// leave through the engine word link.
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "foundation/EngineServices.h"

namespace zx {

inline constexpr uint32_t EngineMarker = 0xFFA50000u;
inline constexpr size_t EngineMessageMaxWords = 256;

struct tEngineMessageState {
    // The last sequence number given out; 0 after a resynchronisation.
    uint16_t EngineSequence = 0;
    bool LogEngineMessages = false;     // "Audio Messages"
    bool LogAllEngineMessages = false;  // "All Messages"
    bool LogEngineMeters = false;       // "Include Meters"
    bool LogEngineErrors = false;       // "Error Messages"
    // "Specific Message": the watched type and Band/Channel word; empty when none.
    tEngineHeader EngineLogWatch;
    // While not empty, nothing is sent.
    tEngineHeader AwaitedAcknowledge;
    // Bit n - 1 stands for slot n.
    uint8_t EnabledSlots = 0;
    bool ResyncSent = false;
    // Optocore device IDs of the second loop are sent lowered by 64.
    bool OptocoreIDRemap = false;
    // The main window's debug display; the global message procedure when not set.
    std::function<void(const std::string&)> DebugDisplay;
};
tEngineMessageState& EngineMessageState();
// The console runs without an engine (the program's off-line mode): no resynchronisation, no
// meter counts, every rack card alive.
bool EngineOffLine();
void ResetEngineMessages();

// The header in words 1 and 2 of a message (at least 3 words).
tEngineHeader EngineMessageHeader(std::span<const uint32_t> Message);
// The sum of the first N words of a message (N = the low byte of word 0).
uint32_t EngineMessageChecksum(std::span<const uint32_t> Message);
// Numbers, checksums, sends and logs one built message (N + 1 words, the checksum word
// included); messages to the local racks (module 11, Band 32 or 33) go to the rack layer.
void PostEngineMessage(std::span<uint32_t> Message);
// A message of N = 3 + data words under the header; Code in bits 8-15 of word 0.
std::vector<uint32_t> BuildEngineMessage(const tEngineHeader& Header, std::span<const uint32_t> Data, uint8_t Code = 0);
// Whether the log rules pick a message sent (or, with Sent false, received).
bool EngineMessageLogSelected(std::span<const uint32_t> Message, bool Sent);
// The log line of a message (not cut).
std::string EngineMessageLogLine(const std::string& Prefix, std::span<const uint32_t> Message);
void LogEngineMessage(const std::string& Prefix, std::span<const uint32_t> Message);

void SendEngineCommand(uint8_t Code, const tEngineHeader& Header, uint32_t Value);
void SendEngineChatMessage(uint16_t Destination, uint16_t Kind, const std::string& Text);
void SendEngineSyncSource(uint32_t Code);
void SendEngineSlotEnable(uint16_t Slot, bool Enabled);
void SetEngineMode25(uint8_t Mode);
// Restarts the numbering: message type 21 with the data word 1, not numbered itself.
void ResyncEngineMessages();

// The message layer as the console model's engine link.
class tEngineMessageServices : public tEngineServices {
public:
    void SendMessage(const tEngineHeader& Header, uint32_t Value) override;
    void SendMessage8(const tEngineHeader& Header, const std::array<uint8_t, 8>& Data) override;
    void SendData(const tEngineHeader& Header, std::span<const uint8_t> Data) override;
    // The engine meter list (unit Metering).
    void AddMeter(tController& Meter) override;
    void RemoveMeter(tController& Meter) override;
    void ChangeMeter(tController& Meter, const tEngineHeader& SignalSource) override;
    void ChangeAudioID(const tEngineHeader& OldID, const tEngineHeader& NewID) override;
    // The console network is a link of its own.
    void NetSendNullPoint(tRTControl&) override {}
    void NetSendRTControlValue(tRTControl&, uint8_t) override {}
};

} // namespace zx
