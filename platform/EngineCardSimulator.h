#pragma once
// A user-space engine card behind the driver's request codes, for the tests: card registers
// (the non-volatile memory's page, offset and data with auto-advance), control and event
// flags, engine FIFO space (scriptable), DMA start/poll/stop, rings in the caller's memory,
// and a log of every request with its code and bytes.
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/EngineDevice.h"

namespace zx {

class TEngineCardSimulator final : public TEngineDeviceBackend {
public:
    struct TRequest {
        uint32_t Code;
        std::vector<uint8_t> In;
        size_t OutSize;
        std::vector<uint8_t> Data;   // what a block write or a FIFO write carried
    };
    struct TRegisterWrite {
        uint8_t Register;
        uint16_t Value;
    };

    // Puts itself in place as the backend for its lifetime.
    TEngineCardSimulator();
    ~TEngineCardSimulator() override;

    TEngineHandle Open(const std::string& Path, uint32_t& Error) override;
    bool Close(TEngineHandle Handle) override;
    uint32_t Control(TEngineHandle Handle, uint32_t Code, const void* In, size_t InSize, void* Out, size_t OutSize,
                     size_t& Returned) override;

    // The card's state and what a test scripts.
    bool Present = true;                       // false: opening fails with "file not found"
    std::vector<std::string> OpenedPaths;
    std::map<uint32_t, uint32_t> FailCodes;    // request code -> error returned (every time)
    std::map<uint8_t, uint16_t> Registers;     // port 1
    std::map<uint32_t, uint8_t> Nvram;         // by byte address
    std::vector<std::pair<uint32_t, uint32_t>> DeadNvram; // [from, to) ranges that keep no write
    bool IsaPresent = true;                    // register 26 answers the complement of what was written
    std::deque<uint16_t> MessageReads;         // answers of the message register, before its value
    bool JudgesDownloads = false;              // answers a download: ready, then its checksum judged
    bool Echoes = true;                        // the engine answers the echo request
    uint32_t ControlFlags = 0;
    uint32_t EventFlags = 0;
    uint32_t EngineFifoSpace = 0xFFFF, EngineHpFifoSpace = 0xFFFF, TimeCodeFifoSpace = 0xFFFF;
    std::map<uint32_t, uint32_t> SerialFifoSpace;
    int DmaPollsUntilDone = 0;                 // polls that fail before the transfer has ended
    uint32_t DmaStopAnswer = 0;
    std::vector<std::pair<uint32_t, uint32_t>> EngineMessages, EngineHpMessages;
    std::map<uint32_t, TEngineRing*> Rings;    // by setup code (serial: code + port * 0x100)
    std::vector<TRequest> Log;
    std::vector<TRegisterWrite> RegisterWrites; // single and block writes, in order (blocks as bytes)

    // The driver's side of a ring: one element in, the event raised.
    void Feed(TEngineRing& Ring, uint16_t Element);
    uint32_t NvramAddress() const;

private:
    TEngineDeviceBackend* FPrevious;
    bool FOpen = false;
    std::vector<uint16_t> FMessageWords;   // since the last wait, or since a download's start
    bool FDownloading = false;
    uint16_t ReadRegister(uint8_t Register);
    void WriteRegister(uint8_t Register, uint16_t Value, bool Wide);
};

} // namespace zx
