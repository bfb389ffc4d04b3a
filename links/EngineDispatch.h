#pragma once
// Where each message the engine sent, once checked, goes: by module and type to the rack
// table, the socket controllers, the meter lists, the Optocore loops, the I/O device managers,
// the video link, the FX resources,
// and, for engine chat (type 2863), by chat kind to the chat window, the rack reports of
// other consoles, the I/O device ports and the console commands they may run here.
#include <cstdint>
#include <span>

#include "foundation/Globals_ControlIDs.h"

namespace zx {

inline constexpr uint16_t EngineChatType = 2863;

struct tEngineDispatchState {
    // Parameter reports of I/O devices: racks off line, racks on line.
    uint32_t RackReportCount = 0;
    uint32_t OnLineRackReportCount = 0;
};
tEngineDispatchState& EngineDispatchState();
void ResetEngineDispatch();

// One checked message: its N + 1 words (the checksum word last).
void DispatchEngineMessage(std::span<const uint32_t> Message);
// Payload: the words from word 3 up to the checksum word.
void DispatchEngineChatMessage(uint16_t Source, std::span<const uint32_t> Payload);

void HandleSocketOver(const tEngineHeader& Header, uint32_t Value);
// Data: the status report's words (the status word first).
void HandleRackStatus(int32_t Rack, std::span<const uint32_t> Data);
void HandleRackSlotStatus(int32_t Rack, uint16_t Socket, uint32_t State);
void HandleRackBoxCarrier(std::span<const uint32_t> Message);
void HandleRackControlReport(const tEngineHeader& Header, uint32_t Value);
void SetControllerFromEngine(const tControlID& Address, uint32_t Value);
// Chat kind 14 data: a device's control record.
void HandlePortControlReport(uint16_t Source, std::span<const uint8_t> Data);

} // namespace zx
