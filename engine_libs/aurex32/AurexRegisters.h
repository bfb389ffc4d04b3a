#pragma once
// Aurex32's lowest layer: the library's process-wide state, one routine per card register
// (through W5DLIB), the error text and its procedure, and the small utilities the exports use.
#include <cstdint>
#include <string>

#include "engine_libs/w5dlib/W5DLIB.h"

#define AUREX_EXPORT extern "C" __attribute__((visibility("default")))

namespace zx::aurex {

// A length-prefixed 8-bit text as the exports pass it: length byte, then up to 255 characters.
using TShortText = uint8_t[256];
using TErrorProc = void (*)(const uint8_t* Text);

struct TAurexState {
    TW5DHandle DriverHandle = EngineInvalidHandle;
    uintptr_t Window = 0;
    std::string LastError;
    TErrorProc ErrorProc = nullptr;  // null: the window-message procedure
};
TAurexState& State();

// The window message that carries an error text to the registered window.
constexpr uint32_t WM_ENGINE_ERROR = 2279;

// Takes the last error text (clearing it); empty when there is none.
std::string TakeError();
// Passes Text to the error procedure.
void ReportError(const std::string& Text);
// Reports the last error text when one is pending.
void ReportPending();

uint16_t ReadEngineMessage(TW5DHandle Handle);
void WriteEngineMessage(TW5DHandle Handle, uint16_t Value);
void WriteMessageBlock(TW5DHandle Handle, const uint8_t* Buffer, uint32_t ByteLength);
void WriteEngineIRQAck(TW5DHandle Handle, uint16_t Value);
void WriteEngineIRQenable(TW5DHandle Handle, uint16_t Value);
uint16_t ReadEngineReset(TW5DHandle Handle);
void WriteEngineReset(TW5DHandle Handle, uint16_t Value);
uint16_t ReadNVRAMaddressOffset(TW5DHandle Handle);
void WriteNVRAMaddressOffset(TW5DHandle Handle, uint16_t Value);
uint16_t ReadNVRAMaddressPage(TW5DHandle Handle);
void WriteNVRAMaddressPage(TW5DHandle Handle, uint16_t Value);
uint16_t ReadNVRAMdata16(TW5DHandle Handle);
void WriteNVRAMdata16(TW5DHandle Handle, uint16_t Value);
uint8_t ReadNVRAMdata8(TW5DHandle Handle);
void WriteNVRAMdata8(TW5DHandle Handle, uint8_t Value);
uint16_t ReadISArunning(TW5DHandle Handle);
void WriteISArunning(TW5DHandle Handle, uint16_t Value);
void WriteEngineMessageHP(TW5DHandle Handle, uint32_t First, uint32_t Second);
void StartDMA(TW5DHandle Handle, uint16_t LengthInWords);
bool EndOfDMA(TW5DHandle Handle, uint32_t Value);
void StopDMA(TW5DHandle Handle, uintptr_t Value);

std::string DecimalText(int32_t Value);
std::string BinaryText(uint16_t Value);
uint32_t HexValue(const std::string& Text);
bool InRange(int64_t Value, int64_t Lower, int64_t Upper);
uint32_t TickCount();
void BusyWait(uint16_t Milliseconds);
void Sleep(uint32_t Milliseconds);

} // namespace zx::aurex
