/*
 * Turns each library call into one control request on the engine device. The small builders lay
 * out the input bytes, Request sends them, and the error code travels back unchanged, 0 meaning
 * success; results reach the caller's variables only then. Blocks of data mostly travel as an
 * address inside the request rather than as a copy. The stream rings work differently: a setup
 * call hands the driver the address of a ring descriptor once, and the read calls then take
 * elements straight from memory without any request.
 */
#include "engine_libs/w5dlib/W5DLIB.h"

#include <cstdio>
#include <memory>

namespace {

using zx::EngineDevice;

// Function number and access field of a request code, in the system's layout.
constexpr uint32_t Code(uint32_t Function, uint32_t Access) { return 0x9C40u << 16 | Access << 14 | Function << 2; }
// The access value sits in bits 14 and 15, the function number from bit 2 up. Function 0x900 with
// any access gives 0x9C402400; 0x901 with write access gives 0x9C40A404.
constexpr uint32_t AnyAccess = 0, ReadAccess = 1, WriteAccess = 2;

// Written by shifts, so the layout does not depend on the host's byte order: 0x12345678 becomes 78
// 56 34 12.
void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put64(uint8_t* p, uint64_t v) {
    // Low half first, which keeps all eight bytes in ascending order of weight.
    Put32(p, static_cast<uint32_t>(v));
    Put32(p + 4, static_cast<uint32_t>(v >> 32));
}

uint32_t Request(TW5DHandle* h, uint32_t RequestCode, const void* In, size_t InSize, void* Out = nullptr,
                 size_t OutSize = 0) {
    // The count of bytes returned is required by the call but not passed on; callers go by the
    // error code alone.
    size_t returned = 0;
    return EngineDevice().Control(*h, RequestCode, In, InSize, Out, OutSize, returned);
}

// One register: port, register, the value in bytes 6-7.
uint32_t Single(TW5DHandle* h, uint32_t RequestCode, uint32_t Port, uint8_t Register, uint16_t Value, void* Out,
                size_t OutSize) {
    // Cleared first, so the unused byte 5 goes out as zero. Reads use the same layout with a value
    // of 0.
    uint8_t in[8] = {};
    Put32(in, Port);
    in[4] = Register;
    in[6] = static_cast<uint8_t>(Value);
    in[7] = static_cast<uint8_t>(Value >> 8);
    return Request(h, RequestCode, in, sizeof in, Out, OutSize);
}

// A block: port, register, element count, and the caller's buffer address (native width, at 16).
uint32_t Block(TW5DHandle* h, uint32_t RequestCode, uint32_t Port, uint8_t Register, const void* Buffer,
               uint32_t Count) {
    // Bytes 5 to 7 and 12 to 15 are padding and stay zero. The data is not copied into the
    // request, so the buffer must remain valid while the request runs.
    uint8_t in[24] = {};
    Put32(in, Port);
    in[4] = Register;
    Put32(in + 8, Count);
    // The address always takes eight bytes, whatever the pointer width of the program.
    Put64(in + 16, reinterpret_cast<uintptr_t>(Buffer));
    return Request(h, RequestCode, in, sizeof in);
}

uint32_t Value32(TW5DHandle* h, uint32_t RequestCode, uint32_t Value) {
    uint8_t in[4];
    Put32(in, Value);
    return Request(h, RequestCode, in, sizeof in);
}

// A 4-byte answer, stored only on success and only where a place is given.
uint32_t Answer(TW5DHandle* h, uint32_t RequestCode, const void* In, size_t InSize, uint32_t* Result) {
    uint8_t out[4] = {};
    const uint32_t error = Request(h, RequestCode, In, InSize, out, sizeof out);
    // The top byte is made unsigned before the shift; as a promoted int, a value of 0x80 or more
    // would run into the sign bit.
    if (!error && Result) *Result = out[0] | out[1] << 8 | out[2] << 16 | static_cast<uint32_t>(out[3]) << 24;
    return error;
}

// Two 32-bit values back to back, first one first; the normal and the Hp message call differ only
// in the request code.
uint32_t Message(TW5DHandle* h, uint32_t RequestCode, uint32_t First, uint32_t Second) {
    uint8_t in[8];
    Put32(in, First);
    Put32(in + 4, Second);
    return Request(h, RequestCode, in, sizeof in);
}

uint32_t SetupRing(TW5DHandle* h, uint32_t RequestCode, TW5DRing* Ring, uint8_t* Buffer, uint32_t Size,
                   uint32_t Width, const uint32_t* SerialPort) {
    // Made before anything is written to the ring, so a failure here leaves the caller's
    // descriptor as it was.
    const uintptr_t event = zx::EngineCreateEvent();
    if (!event) return zx::EngineErrorGenFailure;
    Ring->Event = event;
    Ring->ElementWidth = Width;
    Ring->Buffer = Buffer;
    // The descriptor is filled before the request, because the driver is given its address and may
    // use it at once. The two indices and the wrap count are not set here.
    Ring->Size = Size;
    uint8_t in[16] = {};
    Put64(in, reinterpret_cast<uintptr_t>(Ring));
    if (SerialPort) Put32(in + 8, *SerialPort);
    // The serial port number takes a second group of eight bytes; rings without one send the ring
    // address alone.
    const uint32_t error = Request(h, RequestCode, in, SerialPort ? 16 : 8);
    if (error) {
        // The driver never got the event: release it, or every failed setup leaks one.
        zx::EngineCloseEvent(event);
        Ring->Event = 0;
    }
    return error;
}

// Takes one element and moves the read index on. With Size 8, WrapCount 6, ReadIndex 5 and
// WriteIndex 2, the first call gives element 5 and sets the index to 0, the next two give elements
// 0 and 1, and the fourth returns false because the indices meet.
bool RingRead(TW5DRing* Ring, void* Value, uint32_t Width) {
    if (!Ring->Buffer || Ring->Size == 0) return false;
    // The driver's wrap count is trusted only inside the ring: 0 (not set yet) or one past the
    // end would walk the read index out of the caller's buffer.
    const uint32_t wrap = Ring->WrapCount == 0 || Ring->WrapCount > Ring->Size ? Ring->Size : Ring->WrapCount;
    // Worked on as a local copy, so the descriptor never shows an index equal to the wrap point.
    uint32_t read = Ring->ReadIndex;
    if (read >= wrap) {
        // Nowhere in the ring: what it held cannot be placed, so it empties.
        Ring->ReadIndex = Ring->WriteIndex < wrap ? Ring->WriteIndex : 0;
        return false;
    }
    // A write index outside the ring is never reached: read on and nothing would ever stop it.
    if (read == Ring->WriteIndex || Ring->WriteIndex >= wrap) return false;
    // Indices count elements, so a 16-bit element starts at twice its index and is put together
    // low byte first.
    if (Width == 1) *static_cast<uint8_t*>(Value) = Ring->Buffer[read];
    else *static_cast<uint16_t*>(Value) = static_cast<uint16_t>(Ring->Buffer[2 * read] | Ring->Buffer[2 * read + 1] << 8);
    ++read;
    if (read == wrap) read = 0;
    // Stored after the value has been copied, so the slot is not given up before its content is
    // taken.
    Ring->ReadIndex = read;
    return true;
}

struct TFileCloser {
    // unique_ptr calls this only for a non-null pointer, so a failed open never reaches fclose.
    void operator()(std::FILE* f) const { std::fclose(f); }
};

} // namespace

int32_t W5D_OpenDriver(TW5DHandle* h) {
    uint32_t error = 0;
    *h = EngineDevice().Open(zx::EngineDeviceSettings().DevicePath, error);
    // Only success or failure is passed on; the error code of the open call is dropped.
    return *h != zx::EngineInvalidHandle ? 1 : 0;
}

int32_t W5D_CloseDriver(TW5DHandle* h) { return EngineDevice().Close(*h) ? 1 : 0; }

uint32_t W5D_ReadPort8(TW5DHandle* h, uint32_t Port, uint8_t Register, uint8_t* Value) {
    uint8_t out = 0;
    // The answer goes to a local first, so the caller's variable changes only on success.
    const uint32_t error = Single(h, Code(0x900, AnyAccess), Port, Register, 0, &out, 1);
    if (!error) *Value = out;
    return error;
}

uint32_t W5D_WritePort8(TW5DHandle* h, uint32_t Port, uint8_t Register, uint8_t Value) {
    // The value is widened to 16 bits: it lands in byte 6 and byte 7 is zero.
    return Single(h, Code(0x901, WriteAccess), Port, Register, Value, nullptr, 0);
}

uint32_t W5D_ReadPortBuf8(TW5DHandle* h, uint32_t Port, uint8_t Register, uint8_t* Buffer, uint32_t Count) {
    // The data comes back through the buffer address inside the request, which is why no output
    // area is passed.
    return Block(h, Code(0x902, ReadAccess), Port, Register, Buffer, Count);
}

uint32_t W5D_WritePortBuf8(TW5DHandle* h, uint32_t Port, uint8_t Register, const uint8_t* Buffer, uint32_t Count) {
    return Block(h, Code(0x903, WriteAccess), Port, Register, Buffer, Count);
}

uint32_t W5D_ReadPort16(TW5DHandle* h, uint32_t Port, uint8_t Register, uint16_t* Value) {
    uint8_t out[2] = {};
    const uint32_t error = Single(h, Code(0x904, AnyAccess), Port, Register, 0, out, 2);
    // The two answer bytes are joined low byte first, matching the order Single uses for writes.
    if (!error) *Value = static_cast<uint16_t>(out[0] | out[1] << 8);
    return error;
}

uint32_t W5D_WritePort16(TW5DHandle* h, uint32_t Port, uint8_t Register, uint16_t Value) {
    return Single(h, Code(0x905, WriteAccess), Port, Register, Value, nullptr, 0);
}

uint32_t W5D_ReadPortBuf16(TW5DHandle* h, uint32_t Port, uint8_t Register, uint16_t* Buffer, uint32_t Count) {
    return Block(h, Code(0x906, ReadAccess), Port, Register, Buffer, Count);
}

uint32_t W5D_WritePortBuf16(TW5DHandle* h, uint32_t Port, uint8_t Register, const uint16_t* Buffer, uint32_t Count) {
    // Count goes through as given, in 16-bit words; callers holding a byte length must halve it
    // first.
    return Block(h, Code(0x907, WriteAccess), Port, Register, Buffer, Count);
}

uint32_t W5D_StartDMA(TW5DHandle* h, uint32_t Value) { return Value32(h, Code(0x908, ReadAccess), Value); }

uint32_t W5D_GetDMAdata(TW5DHandle* h, uint32_t Value) { return Value32(h, Code(0x909, ReadAccess), Value); }

uint32_t W5D_WriteAudioEngineMessage(TW5DHandle* h, uint32_t First, uint32_t Second) {
    return Message(h, Code(0x910, ReadAccess), First, Second);
}

uint32_t W5D_StopDMA(TW5DHandle* h, uintptr_t Value, uint32_t* Result) {
    uint8_t in[8];
    // Sent as eight bytes, since the value has the width of an address.
    Put64(in, Value);
    return Answer(h, Code(0x911, ReadAccess), in, sizeof in, Result);
}

uint32_t W5D_SetupTimeCodeFifo(TW5DHandle* h, TW5DRing* Ring, uint8_t* Buffer, uint32_t Size) {
    // One byte per element, to be read with W5D_FifoRead8; the other two rings are set up with two
    // and belong to W5D_FifoRead16.
    return SetupRing(h, Code(0x912, AnyAccess), Ring, Buffer, Size, 1, nullptr);
}

bool W5D_FifoRead8(TW5DRing* Ring, uint8_t* Value) { return RingRead(Ring, Value, 1); }

uint32_t W5D_WriteTimeCodeFifo(TW5DHandle* h, const uint8_t* Data, uint32_t Count) {
    // Here the data itself is the request's input, with no header in front, unlike
    // W5D_WriteSerialFifo, which sends an address and a count.
    return Request(h, Code(0x915, AnyAccess), Data, Count);
}

uint32_t W5D_SetupIsaStreamFifo(TW5DHandle* h, TW5DRing* Ring, uint8_t* Buffer, uint32_t Size) {
    return SetupRing(h, Code(0x913, AnyAccess), Ring, Buffer, Size, 2, nullptr);
}

uint32_t W5D_ReadControlFlags(TW5DHandle* h, uint32_t* Flags) {
    // There is nothing to send; the request has only its four-byte answer.
    return Answer(h, Code(0x918, AnyAccess), nullptr, 0, Flags);
}

uint32_t W5D_WriteControlFlags(TW5DHandle* h, uint32_t Flags) { return Value32(h, Code(0x919, AnyAccess), Flags); }

uint32_t W5D_SetupSerialFifo(TW5DHandle* h, uint32_t SerialPort, TW5DRing* Ring, uint8_t* Buffer, uint32_t Size) {
    // The port number is passed by address because SetupRing takes null to mean a ring without
    // one.
    return SetupRing(h, Code(0x914, AnyAccess), Ring, Buffer, Size, 2, &SerialPort);
}

// Mirrors the bits, so bit 0 becomes bit 7: 0x16 (00010110) gives 0x68 (01101000). Applied twice,
// it returns the original value.
uint8_t W5D_ReverseByte(uint8_t Value) {
    uint8_t result = 0;
    for (int i = 0; i < 8; ++i)
        if (Value & (1u << i)) result |= static_cast<uint8_t>(0x80u >> i);
    return result;
}

// Loads a file into the card in a fixed order: start of load, reset, the data in chunks, end of
// load. The first failed write ends the sequence with its error code, and the end-of-load write is
// then not made.
uint32_t W5D_Flash(TW5DHandle* h, const char* Path) {
    constexpr uint32_t Port = 1;
    constexpr uint8_t StartOfLoad = 12, Data = 13, EndOfLoad = 14, Reset = 15;
    // Closed on every way out, a failed write included.
    std::unique_ptr<std::FILE, TFileCloser> file(std::fopen(Path, "rb"));
    // Checked before the first register write, so a missing file leaves the card untouched.
    if (!file) return zx::EngineErrorFileNotFound;
    if (uint32_t error = W5D_WritePort8(h, Port, StartOfLoad, 0)) return error;
    if (uint32_t error = W5D_WritePort8(h, Port, Reset, 0)) return error;
    uint8_t chunk[256];
    for (;;) {
        // A short last chunk is sent at its real length: a file of 600 bytes goes out as 256, 256
        // and 88.
        const size_t got = std::fread(chunk, 1, sizeof chunk, file.get());
        if (got == 0) break;
        // The data register is fed with the bits of each file byte in reverse order; the chunk is
        // changed in place just before it is sent.
        for (size_t i = 0; i < got; ++i) chunk[i] = W5D_ReverseByte(chunk[i]);
        if (uint32_t error = W5D_WritePortBuf8(h, Port, Data, chunk, static_cast<uint32_t>(got))) return error;
    }
    file.reset();
    return W5D_WritePort8(h, Port, EndOfLoad, 0);
}

uint32_t W5D_WriteSerialFifo(TW5DHandle* h, uint32_t SerialPort, const uint8_t* Data, uint32_t Count) {
    // Port at 0, data address at 8, count at 16; the gaps stay zero so that the address is aligned
    // to eight bytes. The data must remain valid while the request runs.
    uint8_t in[24] = {};
    Put32(in, SerialPort);
    Put64(in + 8, reinterpret_cast<uintptr_t>(Data));
    Put32(in + 16, Count);
    return Request(h, Code(0x917, AnyAccess), in, sizeof in);
}

bool W5D_FifoRead16(TW5DRing* Ring, uint16_t* Value) { return RingRead(Ring, Value, 2); }

uint32_t W5D_FlushTimeCodeUmFifo(TW5DHandle* h) { return Request(h, Code(0x90A, AnyAccess), nullptr, 0); }
uint32_t W5D_FlushTimeCodeKmFifo(TW5DHandle* h) { return Request(h, Code(0x90B, AnyAccess), nullptr, 0); }
// The serial flushes have to name their port, so they send four bytes; the other flushes send no
// input at all.
uint32_t W5D_FlushSerialUmFifo(TW5DHandle* h, uint32_t SerialPort) { return Value32(h, Code(0x90C, AnyAccess), SerialPort); }
uint32_t W5D_FlushSerialKmFifo(TW5DHandle* h, uint32_t SerialPort) { return Value32(h, Code(0x90D, AnyAccess), SerialPort); }
uint32_t W5D_FlushIsaStreamUmFifo(TW5DHandle* h) { return Request(h, Code(0x90E, AnyAccess), nullptr, 0); }
uint32_t W5D_FlushAudioEngKmFifo(TW5DHandle* h) { return Request(h, Code(0x90F, AnyAccess), nullptr, 0); }
uint32_t W5D_FlushAudioEngHpKmFifo(TW5DHandle* h) { return Request(h, Code(0x91A, AnyAccess), nullptr, 0); }

uint32_t W5D_WriteAudioEngineMessageHp(TW5DHandle* h, uint32_t First, uint32_t Second) {
    return Message(h, Code(0x91B, ReadAccess), First, Second);
}

uint32_t W5D_SpaceSerialFifo(TW5DHandle* h, uint32_t SerialPort, uint32_t* Space) {
    // The port goes in and the space comes back in a separate four-byte answer, stored only on
    // success.
    uint8_t in[4];
    Put32(in, SerialPort);
    return Answer(h, Code(0x91C, AnyAccess), in, sizeof in, Space);
}

uint32_t W5D_ForceFlowControl(TW5DHandle* h) { return Request(h, Code(0x91D, AnyAccess), nullptr, 0); }
uint32_t W5D_SetEventFlags(TW5DHandle* h, uint32_t Flags) { return Value32(h, Code(0x91E, AnyAccess), Flags); }
uint32_t W5D_GetEventFlags(TW5DHandle* h, uint32_t* Flags) { return Answer(h, Code(0x91F, AnyAccess), nullptr, 0, Flags); }
// The three calls from here on differ only in their function number, and the numbers do not follow
// the order of the functions: 0x921, 0x922, then 0x920.
uint32_t W5D_SpaceAudioEngFifo(TW5DHandle* h, uint32_t* Space) { return Answer(h, Code(0x921, AnyAccess), nullptr, 0, Space); }
uint32_t W5D_SpaceAudioEngHpFifo(TW5DHandle* h, uint32_t* Space) { return Answer(h, Code(0x922, AnyAccess), nullptr, 0, Space); }
uint32_t W5D_SpaceTimeCodeFifo(TW5DHandle* h, uint32_t* Space) { return Answer(h, Code(0x920, AnyAccess), nullptr, 0, Space); }
