/*
 * Plays the engine card and its driver in memory. While an object lives it is the installed engine
 * device, so Open, Close and Control requests come here. Control decodes each request, logs it and
 * passes register traffic to ReadRegister and WriteRegister, which share the register values, the
 * non-volatile memory and the words written to register 4. Ring setup requests store the caller's
 * rings, and Feed then acts as the producer for such a ring.
 */
#include "platform/EngineCardSimulator.h"

#include <cstring>

namespace zx {

namespace {

constexpr TEngineHandle SimulatorHandle = 0x5D;

// The top byte is widened before its shift; as an int, 0x80 or more would run into the sign bit.
uint32_t Get32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint64_t Get64(const uint8_t* p) { return Get32(p) | static_cast<uint64_t>(Get32(p + 4)) << 32; }
void Put32(void* Out, uint32_t v) {
    auto* p = static_cast<uint8_t*>(Out);
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The register numbers of the non-volatile memory.
constexpr uint8_t RegOffset = 16, RegPage = 18, RegData16 = 20, RegData8 = 22;

} // namespace

// The device installed before is kept and put back by the destructor, so overlapping simulators
// must end in reverse order of creation.
TEngineCardSimulator::TEngineCardSimulator() : FPrevious(SetEngineDevice(this)) {}
TEngineCardSimulator::~TEngineCardSimulator() { SetEngineDevice(FPrevious); }

TEngineHandle TEngineCardSimulator::Open(const std::string& Path, uint32_t& Error) {
    // Paths are recorded before the checks, so refused attempts show up too.
    OpenedPaths.push_back(Path);
    if (!Present || Path != EngineDeviceSettings().DevicePath) {
        Error = EngineErrorFileNotFound;
        return EngineInvalidHandle;
    }
    if (FOpen) { // opened without sharing
        Error = EngineErrorSharingViolation;
        return EngineInvalidHandle;
    }
    FOpen = true;
    Error = 0;
    return SimulatorHandle;
}

bool TEngineCardSimulator::Close(TEngineHandle Handle) {
    if (Handle != SimulatorHandle || !FOpen) return false;
    FOpen = false;
    return true;
}

// The page register gives the upper 16 bits and the offset register the lower: page 1 with offset
// 0x10 is address 0x10010. Registers never written count as 0.
uint32_t TEngineCardSimulator::NvramAddress() const {
    auto reg = [&](uint8_t r) -> uint32_t { auto it = Registers.find(r); return it == Registers.end() ? 0 : it->second; };
    return reg(RegPage) << 16 | reg(RegOffset);
}

uint16_t TEngineCardSimulator::ReadRegister(uint8_t Register) {
    const uint32_t at = NvramAddress();
    // Writing back both halves carries an offset overflow into the page: after a byte at 0x1FFFF
    // the offset is 0 and the page 2.
    auto advance = [&](uint32_t by) {
        const uint32_t next = at + by;
        Registers[RegOffset] = static_cast<uint16_t>(next);
        Registers[RegPage] = static_cast<uint16_t>(next >> 16);
    };
    if (Register == RegData8) {
        // Testing with count first keeps a read from adding an entry; bytes never stored read as
        // 0.
        const uint8_t v = Nvram.count(at) ? Nvram[at] : 0;
        advance(1);
        return v;
    }
    if (Register == RegData16) {
        const uint16_t v = static_cast<uint16_t>((Nvram.count(at) ? Nvram[at] : 0) |
                                                 (Nvram.count(at + 1) ? Nvram[at + 1] : 0) << 8);
        advance(2);
        return v;
    }
    // Queued answers come before both the download check and the stored register value.
    if (Register == 4 && !MessageReads.empty()) {
        const uint16_t answer = MessageReads.front();
        MessageReads.pop_front();
        return answer;
    }
    if (Register == 4 && JudgesDownloads) {
        // A download is four header words (parameter, length in words), a wait for the ready
        // word, then the words and their checksum. The words written before its header belong
        // to earlier exchanges: the first wait after four words starts it there.
        if (FDownloading) {
            const size_t n = FMessageWords.size();
            // Header, announced words and one checksum word: a length of 3 makes 8 words in all.
            // Four words are present here because FDownloading is set only when exactly four were
            // kept.
            const size_t whole = 4 + size_t{FMessageWords[2] | static_cast<uint32_t>(FMessageWords[3]) << 16} + 1;
            if (n == whole) {
                uint16_t sum = 0;
                // The sum covers the header as well, modulo 65536. Header 1, 0, 2, 0 with data 5,
                // 6 needs the checksum 14.
                for (size_t i = 0; i + 1 < n; ++i) sum = static_cast<uint16_t>(sum + FMessageWords[i]);
                const bool good = sum == FMessageWords.back();
                FMessageWords.clear();
                FDownloading = false;
                return good ? 0x8002 : 0x8003;
            }
            // More words than the header announced: that was no download.
            if (n > whole) FDownloading = false;
        }
        // An exchange that ran too long arrives here within the same read, so its last four words
        // are tried as a new header at once. One still short of words skips this and gets the
        // plain register value.
        if (!FDownloading) {
            if (FMessageWords.size() >= 4) {
                FMessageWords.erase(FMessageWords.begin(), FMessageWords.end() - 4);
                FDownloading = true;
                return 0x8001;
            }
            // Fewer than four words are dropped, so a header must be written without reading
            // register 4 in between.
            FMessageWords.clear();
        }
    }
    const uint16_t v = Registers.count(Register) ? Registers[Register] : 0;
    // With IsaPresent this register reads back inverted: 0x00FF written gives 0xFF00.
    if (Register == 26 && IsaPresent) return static_cast<uint16_t>(~v);
    return v;
}

void TEngineCardSimulator::WriteRegister(uint8_t Register, uint16_t Value, bool Wide) {
    RegisterWrites.push_back({Register, Value});
    const uint32_t at = NvramAddress();
    auto advance = [&](uint32_t by) {
        const uint32_t next = at + by;
        Registers[RegOffset] = static_cast<uint16_t>(next);
        Registers[RegPage] = static_cast<uint16_t>(next >> 16);
    };
    auto store = [&](uint32_t a, uint8_t v) {
        // The end of a dead range is exclusive. The write is dropped silently while the address
        // still advances, so only reading back reveals it.
        for (auto [from, to] : DeadNvram)
            if (a >= from && a < to) return;
        Nvram[a] = v;
    };
    if (Register == RegData8) {
        store(at, static_cast<uint8_t>(Value));
        advance(1);
    } else if (Register == RegData16) {
        store(at, static_cast<uint8_t>(Value));
        // Each half is checked on its own, so a word across the edge of a dead range is stored in
        // part.
        store(at + 1, static_cast<uint8_t>(Value >> 8));
        advance(2);
    } else {
        Registers[Register] = Wide ? Value : static_cast<uint8_t>(Value);
    }
    if (Register == 4) {
        FMessageWords.push_back(Value);
        const size_t n = FMessageWords.size();
        // The last four words must be the command, low half first, then a value and a zero. The
        // value replaces the zero just stored in register 4, ready for the next read.
        if (Echoes && n >= 4 && FMessageWords[n - 4] == static_cast<uint16_t>(EngineEchoCommand) &&
            FMessageWords[n - 3] == static_cast<uint16_t>(EngineEchoCommand >> 16) && FMessageWords[n - 1] == 0)
            Registers[4] = FMessageWords[n - 2];
    }
}

void TEngineCardSimulator::Feed(TEngineRing& Ring, uint16_t Element) {
    if (Ring.ElementWidth == 1) Ring.Buffer[Ring.WriteIndex] = static_cast<uint8_t>(Element);
    else std::memcpy(Ring.Buffer + 2 * Ring.WriteIndex, &Element, 2);
    // The index counts elements, not bytes, and moves only after the element is in place. With a
    // WrapCount of 4 it goes from 3 to 0; the event is signalled last, so a woken reader finds the
    // new index.
    ++Ring.WriteIndex;
    if (Ring.WriteIndex == Ring.WrapCount) Ring.WriteIndex = 0;
    EngineSignalEvent(Ring.Event);
}

uint32_t TEngineCardSimulator::Control(TEngineHandle Handle, uint32_t Code, const void* In, size_t InSize, void* Out,
                                       size_t OutSize, size_t& Returned) {
    Returned = 0;
    const auto* in = static_cast<const uint8_t*>(In);
    // The input is copied up front, so requests on a wrong or closed handle are logged in full as
    // well.
    TRequest logged{Code, std::vector<uint8_t>(in, in + InSize), OutSize, {}};
    if (Handle != SimulatorHandle || !FOpen) {
        Log.push_back(std::move(logged));
        return EngineErrorInvalidHandle;
    }
    // A preset failure suppresses the request's effect, but malformed input is still reported
    // first as an invalid parameter.
    auto failing = FailCodes.find(Code);
    const uint32_t fail = failing == FailCodes.end() ? 0 : failing->second;
    auto need = [&](size_t inSize, size_t outSize) { return InSize >= inSize && OutSize >= outSize; };
    // Without room for four bytes nothing is written and Returned stays 0, yet the request
    // succeeds.
    auto answer = [&](uint32_t value) {
        if (!Out || OutSize < 4) return;
        Put32(Out, value);
        Returned = 4;
    };
    uint32_t result = 0;
    switch (Code) {
    case 0x9C402400: case 0x9C402410: // single reads
        if (!need(8, Code == 0x9C402400 ? 1 : 2)) { result = EngineErrorInvalidParameter; break; }
        if (fail) break;
        {
            // Reading has side effects, such as advancing the memory address or taking a queued
            // answer, so it must happen once per request.
            const uint16_t v = ReadRegister(in[4]);
            if (Code == 0x9C402400) { *static_cast<uint8_t*>(Out) = static_cast<uint8_t>(v); Returned = 1; }
            else { std::memcpy(Out, &v, 2); Returned = 2; }
        }
        break;
    case 0x9C40A404: case 0x9C40A414: // single writes
        if (!need(8, 0)) { result = EngineErrorInvalidParameter; break; }
        if (fail) break;
        WriteRegister(in[4], Code == 0x9C40A404 ? in[6] : static_cast<uint16_t>(in[6] | in[7] << 8), Code == 0x9C40A414);
        break;
    case 0x9C406408: case 0x9C40A40C: case 0x9C406418: case 0x9C40A41C: { // block transfers
        if (!need(24, 0)) { result = EngineErrorInvalidParameter; break; }
        const bool wide = Code == 0x9C406418 || Code == 0x9C40A41C;
        const bool write = Code == 0x9C40A40C || Code == 0x9C40A41C;
        const uint32_t count = Get32(in + 8);
        // The data lies in the caller's own buffer, whose address is in the request, so Out is not
        // used and Returned stays 0.
        auto* buffer = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(Get64(in + 16)));
        const size_t bytes = wide ? 2u * count : count;
        // Copied before the failure test, so the log shows what a failing write tried to send.
        if (write) logged.Data.assign(buffer, buffer + bytes);
        if (fail) break;
        // Every element goes to the same register. On a memory data register the address advances
        // by itself, so four bytes fill four consecutive addresses.
        for (uint32_t i = 0; i < count; ++i) {
            if (write) WriteRegister(in[4], wide ? static_cast<uint16_t>(buffer[2 * i] | buffer[2 * i + 1] << 8) : buffer[i], wide);
            else {
                const uint16_t v = ReadRegister(in[4]);
                if (wide) std::memcpy(buffer + 2 * i, &v, 2); else buffer[i] = static_cast<uint8_t>(v);
            }
        }
        break;
    }
    case 0x9C406420: break; // DMA start
    case 0x9C406424: // DMA poll: success once the transfer has ended
        // With a count of 2, two polls report failure and the third succeeds.
        if (!fail && DmaPollsUntilDone > 0) { --DmaPollsUntilDone; result = EngineErrorGenFailure; }
        break;
    case 0x9C406444: if (!fail) answer(DmaStopAnswer); break;
    case 0x9C406440: case 0x9C40646C:
        if (!need(8, 0)) { result = EngineErrorInvalidParameter; break; }
        if (!fail) (Code == 0x9C406440 ? EngineMessages : EngineHpMessages).emplace_back(Get32(in), Get32(in + 4));
        break;
    case 0x9C402448: case 0x9C40244C: case 0x9C402450: { // ring setup
        if (!need(Code == 0x9C402450 ? 16 : 8, 0)) { result = EngineErrorInvalidParameter; break; }
        if (fail) break;
        // This code serves several rings, told apart by an index in the request: index 1 is stored
        // under 0x9C402550, index 0 under the code itself.
        const uint32_t key = Code == 0x9C402450 ? Code + Get32(in + 8) * 0x100 : Code;
        TEngineRing* ring = reinterpret_cast<TEngineRing*>(static_cast<uintptr_t>(Get64(in)));
        ring->WrapCount = ring->Size; // the driver's choice: the whole buffer
        // Only the pointer is kept, so the caller's ring must outlive its use through Rings.
        Rings[key] = ring;
        break;
    }
    case 0x9C402454: logged.Data = logged.In; break;
    case 0x9C40245C: {
        if (!need(24, 0)) { result = EngineErrorInvalidParameter; break; }
        const auto* data = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(Get64(in + 8)));
        // The payload is copied now because the request holds only its address and length.
        logged.Data.assign(data, data + Get32(in + 16));
        break;
    }
    case 0x9C402460: if (!fail) answer(ControlFlags); break;
    case 0x9C402464: if (!need(4, 0)) result = EngineErrorInvalidParameter; else if (!fail) ControlFlags = Get32(in); break;
    case 0x9C402478: if (!need(4, 0)) result = EngineErrorInvalidParameter; else if (!fail) EventFlags = Get32(in); break;
    case 0x9C40247C: if (!fail) answer(EventFlags); break;
    case 0x9C402484: if (!fail) answer(EngineFifoSpace); break;
    case 0x9C402488: if (!fail) answer(EngineHpFifoSpace); break;
    case 0x9C402480: if (!fail) answer(TimeCodeFifoSpace); break;
    case 0x9C402470:
        if (!need(4, 4)) { result = EngineErrorInvalidParameter; break; }
        if (!fail) answer(SerialFifoSpace[Get32(in)]);
        break;
    case 0x9C402428: case 0x9C40242C: case 0x9C402430: case 0x9C402434: case 0x9C402438: case 0x9C40243C:
    case 0x9C402468: case 0x9C402474: break; // flushes and flow control
    default: result = EngineErrorInvalidParameter; break;
    }
    // Refused and failing requests leave the switch by break and so are logged here too.
    Log.push_back(std::move(logged));
    if (result) return result;
    if (fail) { Returned = 0; return fail; }
    return 0;
}

} // namespace zx
