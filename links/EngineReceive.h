#pragma once
// What comes back from the audio engine: the receive loop over the engine word link, the
// checks on every received message (numbering, acknowledgement, status codes), the engine's
// system reports (clock measurements, code dates, FPGA readiness, temperatures, FX resource
// availability), the acknowledgement wait, the reset, boot and clear sequences, the
// diagnostics command line and the texts of engine states, sync sources and rack ports.
// Everything runs on the main thread, inside PollEngine.
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "foundation/Globals_ControlIDs.h"

namespace zx {

inline constexpr int32_t PortSampleRateCount = 34;
inline constexpr uint32_t EngineAcknowledgeTimeoutMs = 2000;

struct tEngineReceiveState {
    // The number the next received message should carry.
    uint16_t ExpectedSequence = 0;
    // Set by the reset sequences: the next message starts the numbering again.
    bool Resynchronising = false;
    // 0 = none yet; otherwise the acknowledging message's status code (2 for 0).
    uint8_t AcknowledgeStatus = 0;
    // Macro and encoder recall skip their work while it is set.
    bool AcknowledgeWaitInProgress = false;
    uint32_t SequenceErrorCount = 0;

    // The clock measurements by engine port ID 0..33 (0 is the reference); valid flags 0..34.
    std::array<float, PortSampleRateCount> PortSampleRates{};
    std::array<bool, PortSampleRateCount + 1> PortSampleRateValid{};

    // Kept for the diagnostics and sync panels, which read them.
    std::array<uint32_t, 3> StatusWords{};
    uint8_t StatusByte = 0;
    std::array<uint8_t, 12> StatusBlock12{};
    std::array<uint32_t, 2> StatusBlocks4{};
    std::array<uint8_t, 3> SyncStatus{};
    // A sync byte is taken only when it arrives twice in a row.
    std::array<std::array<uint8_t, 6>, 2> SyncBytes{};
    std::array<std::array<uint8_t, 6>, 2> SyncBytesLast{};

    // Two per processor: SHARC date, FPGA date.
    std::array<uint32_t, 10> CodeWords{};
    int32_t ProcessorCount = 4;
    std::array<bool, 8> FPGAReady{};
    // Index 1..5.
    std::array<int32_t, 6> Temperatures{};
    std::array<int32_t, 6> PreviousTemperatures{};
    std::array<float, 10> Voltages{};
};
tEngineReceiveState& EngineReceiveState();
void ResetEngineReceive();

// The engine host link's service, then the received messages.
void PollEngine();
void ReceiveEngineMessages();
// One received message: Message holds its N + 1 words (the checksum word last).
void CheckEngineMessage(std::span<const uint32_t> Message);

// True when the engine acknowledged the header's message within Ms milliseconds.
bool WaitEngineAcknowledge(const tEngineHeader& Header, uint32_t Ms);
// Satisfied by any message of type 0 with Band and Channel 0.
bool WaitEngineAcknowledgeAny(uint32_t Ms);

void ResetEngine();
// Processor 0 SHARC, 1 FPGA; program 0, 1 from flash, 2 from download.
void BootEngineProcessor(uint16_t Processor, uint32_t Program);
void ClearEngine();
void FlushEngineMeters();
void LocalIOResetHold(bool Hold);
void NotifyOptocoreReset(bool Starting);

// One diagnostics line: 0, or 6 when a needed token is missing (nothing is sent then).
uint16_t ExecuteEngineCommandLine(const std::string& Line, uint32_t X);

bool EngineFPGAsOK();
std::string EngineFPGADateText(int32_t Processor, int32_t Which);
int32_t EngineFPGATemperature(int32_t n);
float EngineFPGAVoltage(int32_t Row, int32_t n);
bool EngineFPGAReady(int32_t n);

std::string EngineStatusText(uint8_t Code);
// The text of a type-28 report.
std::string EngineReportText(std::span<const uint32_t> Message);
std::string SyncSourceText();
std::string RackPortName(uint8_t Port, bool Pairs, bool Redundant);
// The display name of an audio sync source code (MADI port n is n × 256).
std::string SyncSourceName(uint16_t Code);

// Reports to the log file and, while engine logging is on, to the message procedure.
void EngineReceiveReport(const std::string& Text);

} // namespace zx
