/*
 * Reads and writes the card's registers through the driver library and keeps track of what went
 * wrong. Each register routine hands the driver's result code to Check, which turns a non-zero
 * code into text in the one shared state object; nothing is thrown, and most routines do not tell
 * their caller. A caller that needs to know looks at the pending text afterwards. ReportPending
 * takes that text out of the state and passes it to the installed error procedure, or to a window
 * message when none is installed. The number, text and clock helpers at the end do not touch the
 * state.
 */
#include "engine_libs/aurex32/AurexRegisters.h"

#include <chrono>
#include <cstring>
#include <thread>

namespace zx::aurex {

namespace {

constexpr uint32_t Port = 1;

// A failed request leaves "AUREX32_<routine> error <code>" as the last error text.
void Check(const char* Routine, uint32_t Code) {
    // Success leaves an earlier error text standing, so a failure in the middle of a sequence is
    // still pending at its end.
    if (!Code) return;
    const std::string prefix = std::string("AUREX32_") + Routine + " error ";
    // The code is shown as signed: 0xFFFFFFFF reads as -1.
    std::string text = prefix + std::to_string(static_cast<int32_t>(Code));
    if (text.size() > prefix.size() + 31) text.resize(prefix.size() + 31);
    if (text.size() > 255) text.resize(255);
    // Replaces any text still pending, so only the latest failure is kept.
    State().LastError = text;
}

// A failed read returns 0, which the register may also hold; only the pending error text tells the
// two apart.
uint16_t Read16(TW5DHandle Handle, uint8_t Register, const char* Routine) {
    uint16_t value = 0;
    Check(Routine, W5D_ReadPort16(&Handle, Port, Register, &value));
    return value;
}

void Write16(TW5DHandle Handle, uint8_t Register, uint16_t Value, const char* Routine) {
    Check(Routine, W5D_WritePort16(&Handle, Port, Register, Value));
}

void WindowMessageProc(const uint8_t* Text) {
    uint8_t copy[256] = {};
    // Length byte plus at most 255 characters, so the copy fits the 256 bytes. It lives in this
    // frame, and its address is valid only until the return.
    std::memcpy(copy, Text, 1u + Text[0]);
    EngineSendWindowMessage(State().Window, WM_ENGINE_ERROR, 0, reinterpret_cast<uintptr_t>(copy));
}

} // namespace

TAurexState& State() {
    // Built on the first call, so other static objects may use it during start-up whatever their
    // order.
    static TAurexState state;
    return state;
}

std::string TakeError() {
    std::string text;
    // The swap leaves the state empty, so one failure is reported once.
    text.swap(State().LastError);
    return text;
}

void ReportError(const std::string& Text) {
    uint8_t text[256] = {};
    // The length must fit one byte: a text of 300 characters is cut to 255.
    const size_t n = Text.size() > 255 ? 255 : Text.size();
    text[0] = static_cast<uint8_t>(n);
    std::memcpy(text + 1, Text.data(), n);
    (State().ErrorProc ? State().ErrorProc : WindowMessageProc)(text);
}

void ReportPending() {
    // The text is cleared before the procedure runs, so a failure raised inside the procedure
    // stays pending as a new one.
    if (!State().LastError.empty()) ReportError(TakeError());
}

uint16_t ReadEngineMessage(TW5DHandle h) { return Read16(h, 4, "ReadEngineMessage"); }
void WriteEngineMessage(TW5DHandle h, uint16_t v) { Write16(h, 4, v, "WriteEngineMessage"); }
// An odd last byte is not sent: a ByteLength of 5 gives 2 words.
void WriteMessageBlock(TW5DHandle h, const uint8_t* Buffer, uint32_t ByteLength) {
    // The card takes 16-bit words; the buffer's bytes are taken as they lie in memory.
    Check("WriteMessageBlock",
          W5D_WritePortBuf16(&h, Port, 4, reinterpret_cast<const uint16_t*>(Buffer), ByteLength / 2));
}
void WriteEngineIRQAck(TW5DHandle h, uint16_t v) { Write16(h, 6, v, "WriteEngineIRQAck"); }
void WriteEngineIRQenable(TW5DHandle h, uint16_t v) { Write16(h, 8, v, "WriteEngineIRQenable"); }
uint16_t ReadEngineReset(TW5DHandle h) { return Read16(h, 10, "ReadEngineReset"); }
void WriteEngineReset(TW5DHandle h, uint16_t v) { Write16(h, 10, v, "WriteEngineReset"); }
uint16_t ReadNVRAMaddressOffset(TW5DHandle h) { return Read16(h, 16, "ReadNVRAMaddressOffset"); }
void WriteNVRAMaddressOffset(TW5DHandle h, uint16_t v) { Write16(h, 16, v, "WriteNVRAMaddressOffset"); }
uint16_t ReadNVRAMaddressPage(TW5DHandle h) { return Read16(h, 18, "ReadNVRAMaddressPage"); }
void WriteNVRAMaddressPage(TW5DHandle h, uint16_t v) { Write16(h, 18, v, "WriteNVRAMaddressPage"); }
uint16_t ReadNVRAMdata16(TW5DHandle h) { return Read16(h, 20, "ReadNVRAMdata16"); }
void WriteNVRAMdata16(TW5DHandle h, uint16_t v) { Write16(h, 20, v, "WriteNVRAMdata16"); }
uint8_t ReadNVRAMdata8(TW5DHandle h) {
    uint8_t value = 0;
    Check("ReadNVRAMdata8", W5D_ReadPort8(&h, Port, 22, &value));
    return value;
}
void WriteNVRAMdata8(TW5DHandle h, uint8_t v) { Check("WriteNVRAMdata8", W5D_WritePort8(&h, Port, 22, v)); }
uint16_t ReadISArunning(TW5DHandle h) { return Read16(h, 26, "ReadISArunning"); }
void WriteISArunning(TW5DHandle h, uint16_t v) { Write16(h, 26, v, "WriteISArunning"); }

void WriteEngineMessageHP(TW5DHandle h, uint32_t First, uint32_t Second) {
    Check("WriteEngineMessageHP", W5D_WriteAudioEngineMessageHp(&h, First, Second));
}
// The driver call is given bytes: 65535 words become 131070, which the unsigned 32-bit product
// holds.
void StartDMA(TW5DHandle h, uint16_t LengthInWords) { Check("StartDMA", W5D_StartDMA(&h, LengthInWords * 2u)); }
bool EndOfDMA(TW5DHandle h, uint32_t Value) {
    const uint32_t code = W5D_GetDMAdata(&h, Value);
    Check("EndOfDMA", code);
    return code == 0;
}
void StopDMA(TW5DHandle h, uintptr_t Value) {
    uint32_t answer = 0;
    Check("StopDMA", W5D_StopDMA(&h, Value, &answer));
}

std::string DecimalText(int32_t Value) { return std::to_string(Value).substr(0, 31); }

std::string BinaryText(uint16_t Value) {
    std::string text;
    // Highest bit first and always 16 digits: 5 gives 0000000000000101.
    for (int bit = 15; bit >= 0; --bit) text += (Value >> bit) & 1 ? '1' : '0';
    return text;
}

// Each digit shifts the value four bits up, so 1F gives 1 * 16 + 15 = 31. Past eight digits the
// top ones fall out. A character that is no hex digit counts as digit 0.
uint32_t HexValue(const std::string& Text) {
    const std::string text = Text.substr(0, 31);
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    uint32_t value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        uint32_t digit = 0;
        if (c >= '0' && c <= '9') digit = static_cast<uint32_t>(c - '0');
        else if (c >= 'A' && c <= 'F') digit = static_cast<uint32_t>(c - 'A' + 10);
        else if (c >= 'a' && c <= 'f') digit = static_cast<uint32_t>(c - 'a' + 10);
        value = (value << 4) + digit;
    }
    return value;
}

bool InRange(int64_t Value, int64_t Lower, int64_t Upper) { return Value >= Lower && Value <= Upper; }

uint32_t TickCount() {
    using namespace std::chrono;
    // Milliseconds cut to 32 bits, so the count starts again from 0 after about 49.7 days.
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Spins without giving up the processor, unlike Sleep, which suspends the thread.
void BusyWait(uint16_t Milliseconds) {
    const uint32_t start = TickCount();
    for (;;) {
        const uint32_t now = TickCount();
        if (now < start || now >= start + Milliseconds) return;
    }
}

void Sleep(uint32_t Milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(Milliseconds)); }

} // namespace zx::aurex
