/*
 * Drives the engine card through its driver: opening and closing, messages, the output ring, DMA
 * transfers and the stream that comes back from the card. One shared state holds the ring and the
 * DMA status, and the driver handle sits beside the pending error text in State(). Engine_Open
 * must come first, and Engine_Start must follow before Engine_OutputFiFo sends anything.
 * Engine_Close drains what is queued, marks the card's memory as closed and only then gives up the
 * handle.
 */
#include "engine_libs/aurex32/Aurex32.h"

#include <cstring>
#include <filesystem>
#include <memory>

#include "engine_libs/aurex32/AurexFiFo.h"

using namespace zx;
using namespace zx::aurex;

namespace {

constexpr uint32_t ControlMask = 0x39;
// The space figure at which the card's FIFO counts as empty; lower figures mean words are still
// waiting.
constexpr uint32_t EmptyEngineFifo = 0xFFFF;
constexpr uint32_t IsaRingWords = 16384;

// Lives for the whole process, because the driver is given the addresses of IsaRing and IsaBuffer.
struct TEngineState {
    std::unique_ptr<tLongFiFo> OutputFiFo;
    bool Started = false;
    bool OutputStopped = false;
    bool SecondOfPair = false;
    uint32_t FirstWord = 0;
    bool DmaOpen = false;
    uint16_t DmaLength = 0;
    uint16_t DmaMisses = 0;
    TW5DRing IsaRing{};
    uint16_t IsaBuffer[IsaRingWords] = {};
};

TEngineState& Engine() {
    static TEngineState state;
    return state;
}

// A reference, so that opening and closing the driver change the one shared handle.
TW5DHandle& Handle() { return State().DriverHandle; }
bool HandleValid() { return Handle() != EngineInvalidHandle; }

void StopDmaWithScratch() {
    // Static, so the address given to StopDMA stays valid after the return.
    static uint8_t scratch[8192];
    StopDMA(Handle(), reinterpret_cast<uintptr_t>(scratch));
}

} // namespace

void Engine_Reset() {
    ReadEngineReset(Handle());
    BusyWait(110);
    WriteEngineReset(Handle(), 2);
}

// Returns 0 on success and 1 when the driver cannot be opened; in that case the text waits in
// LastError for Engine_GetError.
int32_t Engine_Open(uintptr_t Window, TW5DHandle* DriverHandle) {
    State().Window = Window;
    TEngineState& e = Engine();
    e.OutputFiFo = tLongFiFo::Create(65536);
    e.Started = false;
    if (!W5D_OpenDriver(&Handle())) {
        // Nothing after this can reach the card: stop here, so that the driver's text is the
        // one the caller reads, not those of the register calls that would fail on the handle.
        State().LastError = "Driver Corvex.sys is not installed";
        *DriverHandle = Handle();
        return 1;
    }
    // Loads the ISA program only when the card does not answer the test pattern, so an already
    // running one is left alone.
    if (!Engine_ISArunning()) Engine_StartISA();
    *DriverHandle = Handle();
    W5D_SetupIsaStreamFifo(&Handle(), &e.IsaRing, reinterpret_cast<uint8_t*>(e.IsaBuffer), IsaRingWords);
    // Needs the open handle, and reads the old headers before marking the memory as open.
    CheckNvram();
    return 0;
}

void Engine_Start() {
    TEngineState& e = Engine();
    e.Started = true;
    // Engine_Get_DMA refuses to work while this is set.
    e.OutputStopped = false;
    uint32_t flags = 0;
    W5D_ReadControlFlags(&Handle(), &flags);
    // Only the mask's bits are set; the other control flags keep their values, here and in
    // Engine_Stop.
    W5D_WriteControlFlags(&Handle(), flags | ControlMask);
    W5D_FlushAudioEngKmFifo(&Handle());
}

void Engine_Stop() {
    // Cleared first, so that Engine_OutputFiFo sends no further words once it next looks.
    Engine().Started = false;
    uint32_t flags = 0;
    W5D_ReadControlFlags(&Handle(), &flags);
    W5D_WriteControlFlags(&Handle(), flags & ~ControlMask);
}

// Tries once without delay, then repeats about every 10 ms for up to 2 seconds while the driver
// returns a nonzero code. Only the last code is reported, so a message that gets through late
// raises no error. Without a valid handle the message is dropped.
void Engine_SendMessage(uint32_t First, uint32_t Second) {
    if (!HandleValid()) return;
    uint32_t code = W5D_WriteAudioEngineMessage(&Handle(), First, Second);
    if (!code) return;
    const uint32_t deadline = TickCount() + 2000;
    uint32_t now;
    do {
        code = W5D_WriteAudioEngineMessage(&Handle(), First, Second);
        Sleep(10);
        now = TickCount();
    } while (code && now <= deadline);
    if (code) ReportError("Engine Send Message error " + DecimalText(static_cast<int32_t>(code)));
}

void Engine_SendFloat(uint32_t First, float Value) {
    uint32_t bits;
    // Sends the bit pattern, not a converted number: 1.0 goes out as 0x3F800000.
    std::memcpy(&bits, &Value, 4);
    Engine_SendMessage(First, bits);
}

void Engine_DirectMessage(uint32_t First, uint32_t Second) {
    if (!HandleValid()) return;
    WriteEngineMessageHP(Handle(), First, Second);
    ReportPending();
}

void Engine_SendWord(uint16_t Word) {
    WriteEngineMessage(Handle(), Word);
    ReportPending();
}

uint16_t Engine_ReadWord() { return ReadEngineMessage(Handle()); }

// Sends queued 32-bit words until the ring is empty or the engine is stopped, low half first:
// 0x00020001 goes out as 0x0001, then 0x0002. Returns true when the engine is stopped, not when
// the ring is empty.
bool Engine_OutputFiFo() {
    TEngineState& e = Engine();
    bool started = e.Started;
    uint32_t word = 0;
    while (started && e.OutputFiFo && e.OutputFiFo->Retrieve(&word)) {
        WriteEngineMessage(Handle(), static_cast<uint16_t>(word));
        WriteEngineMessage(Handle(), static_cast<uint16_t>(word >> 16));
        e.SecondOfPair = !e.SecondOfPair;
        if (e.SecondOfPair) {
            e.FirstWord = word;
        } else if (e.FirstWord == 0x09040000 && word == 0) {
            StopDmaWithScratch();
            ReportPending();
        }
        started = e.Started;
    }
    e.OutputStopped = !started;
    return e.OutputStopped;
}

void Engine_Close() {
    TEngineState& e = Engine();
    // One limit of 5 seconds shared by both waits below.
    const uint32_t deadline = TickCount() + 5000;
    while (e.OutputFiFo && !e.OutputFiFo->Empty() && TickCount() < deadline) Engine_OutputFiFo();
    // Writes the closed mark, so it must run while the handle is still valid.
    NVR_Update();
    for (;;) {
        // Starting from 0 means that a call which fills in nothing is not taken for an empty FIFO.
        uint32_t space = 0;
        W5D_SpaceAudioEngFifo(&Handle(), &space);
        if (space == EmptyEngineFifo || TickCount() > deadline) break;
        Sleep(1);
    }
    Engine_Stop();
    if (HandleValid()) W5D_CloseDriver(&Handle());
    Handle() = EngineInvalidHandle;
    e.OutputFiFo.reset();
    // The driver is closed and no longer signals the stream ring: release its event, or every
    // open and close of the engine leaks one.
    EngineCloseEvent(e.IsaRing.Event);
    e.IsaRing = TW5DRing{};
}

// Reports the fill in 256ths, first of the library's own ring and, when that gives 0, of the
// card's FIFO: a space of 0xBFFF leaves 0x4000, which gives 64, a quarter.
uint8_t Engine_FiFoSpaceUsed() {
    TEngineState& e = Engine();
    const uint8_t used = e.OutputFiFo ? e.OutputFiFo->SpaceUsed() : 0;
    if (used) return used;
    uint32_t space = EmptyEngineFifo;
    W5D_SpaceAudioEngFifo(&Handle(), &space);
    return static_cast<uint8_t>((EmptyEngineFifo - space) >> 8);
}

bool Engine_Open_DMA(uint16_t LengthInWords) {
    TEngineState& e = Engine();
    if (!HandleValid()) return false;
    if (e.DmaOpen) Engine_Close_DMA();
    e.DmaLength = LengthInWords;
    StartDMA(Handle(), LengthInWords);
    // StartDMA's outcome is judged by the error text, so it is looked at before ReportPending.
    e.DmaOpen = State().LastError.empty();
    ReportPending();
    return e.DmaOpen;
}

void Engine_Close_DMA() {
    TEngineState& e = Engine();
    if (!e.DmaOpen || !HandleValid()) return;
    // Gives the card up to about a second to empty its FIFO, then stops the transfer regardless.
    for (int i = 0; i < 100; ++i) {
        uint32_t space = 0;
        W5D_SpaceAudioEngFifo(&Handle(), &space);
        if (space == EmptyEngineFifo) break;
        Sleep(10);
    }
    BusyWait(110);
    StopDmaWithScratch();
    ReportPending();
    BusyWait(110);
    e.DmaOpen = false;
}

// Polls for the end of a transfer; false means not finished, not open or output stopped. With
// Restart the next transfer of the same length starts at once.
bool Engine_Get_DMA(uint32_t Value, bool Restart) {
    TEngineState& e = Engine();
    if (e.OutputStopped || !e.DmaOpen) return false;
    const bool ended = EndOfDMA(Handle(), Value);
    // Drops errors from the poll, so that the check after StartDMA sees only that call's error.
    State().LastError.clear();
    if (!ended) {
        // Equality reports a stall at the 1000th miss in a row instead of again at each following
        // poll.
        if (++e.DmaMisses == 1000) ReportError("Engine DMA failure");
        return false;
    }
    e.DmaMisses = 0;
    if (Restart) {
        StartDMA(Handle(), e.DmaLength);
        if (!State().LastError.empty()) {
            ReportPending();
            // The result is still true after a failed restart, because the transfer asked about
            // did end.
            Engine_Close_DMA();
        }
    }
    return true;
}

void Engine_StartISA() {
    namespace fs = std::filesystem;
    std::string file = EngineProgramFolder() + "isa8.bit";
    std::error_code ec;
    // isa8.bit is preferred and isa2.bit is the fallback; the error_code form keeps a file system
    // error from throwing.
    if (!fs::exists(file, ec)) file = EngineProgramFolder() + "isa2.bit";
    if (!fs::exists(file, ec)) {
        ReportError("Unable to start ISA card\r\n- neither isa2.bit nor isa8.bit found");
        return;
    }
    if (const uint32_t code = W5D_Flash(&Handle(), file.c_str()))
        ReportError("W5d_FlashISA error " + DecimalText(static_cast<int32_t>(code)));
    BusyWait(300);
}

// A loaded card answers the pattern with its complement.
bool Engine_ISArunning() {
    WriteISArunning(Handle(), EngineIsaTestPattern);
    return ReadISArunning(Handle()) == static_cast<uint16_t>(~EngineIsaTestPattern);
}

bool Engine_Running() {
    // The reply must differ from what the register already holds, or a stale word would pass for
    // an answer: if 0x1234 is there, 0xEDCB is sent and awaited.
    const uint16_t complement = static_cast<uint16_t>(~ReadEngineMessage(Handle()));
    WriteEngineMessage(Handle(), static_cast<uint16_t>(EngineEchoCommand));
    WriteEngineMessage(Handle(), static_cast<uint16_t>(EngineEchoCommand >> 16));
    WriteEngineMessage(Handle(), complement);
    WriteEngineMessage(Handle(), 0);
    for (int i = 0; i < 10000; ++i)
        if (ReadEngineMessage(Handle()) == complement) return true;
    return false;
}

// Reads a length word and then that many words; 0 means no message. Buffer needs room for 255
// words.
uint16_t Engine_GetISAmessage(uint16_t* Buffer) {
    TW5DRing& ring = Engine().IsaRing;
    uint16_t length = 0;
    if (!W5D_FifoRead16(&ring, &length)) return 0;
    if (length >= 1 && length <= 255) {
        for (uint16_t i = 0; i < length; ++i) W5D_FifoRead16(&ring, &Buffer[i]);
    } else {
        // Too long for the buffer: the words are read away over one another to keep the ring
        // aligned on the next length word. The length is still returned, so a result above 255
        // means the buffer holds no message.
        for (uint16_t i = 0; i < length; ++i) W5D_FifoRead16(&ring, &Buffer[0]);
    }
    return length;
}

// Text needs 256 bytes: the length byte and up to 255 characters, with longer texts cut.
void Engine_GetError(uint8_t* Text) {
    const std::string text = TakeError();
    const size_t n = text.size() > 255 ? 255 : text.size();
    Text[0] = static_cast<uint8_t>(n);
    std::memcpy(Text + 1, text.data(), n);
}
