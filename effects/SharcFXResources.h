#pragma once
// The console's own account of the two effect DSPs: processing, DMA channels and four memory
// areas per DSP, charged per engine effect type, so that an effect is known to fit before it
// is loaded; and the count of effect modules per engine effect type.
#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/SessionState.h"

namespace zx {

// One effect type on one DSP (also the engine's resource report, 36 bytes).
struct tSharcFXResourcesRec {
    int32_t EffectType = 0;   // 0: the DSP's totals
    int32_t Processing = 0;
    int32_t nSignals = 0;
    std::array<int32_t, 4> MemoryBlocks{};   // SDRAM, MEM0, MEM1, MEM2
    int32_t DMA = 0;
    int32_t Count = 0;        // effects of the type placed on the DSP (totals: of all types)
};

// First-fit allocator of one memory area; segments tile the area without gaps.
class tMemorySegmentList {
public:
    struct tSegment {
        int32_t Start = 0;
        int32_t Size = 0;
        uint16_t EffectType = 0;   // 0: free
        uint16_t Channel = 0;      // the FX engine channel of the owner
    };
    tMemorySegmentList(int32_t Index, int32_t Size);

    int32_t MemoryIndex = 0;
    bool AllocateSegment(int32_t Size, uint16_t EffectType, uint16_t Channel);
    bool CanAllocateSegment(int32_t Size) const;
    void DeallocateSegment(uint16_t Channel);
    int32_t SizeUsed() const;
    const std::vector<tSegment>& Segments() const { return FSegments; }

private:
    std::vector<tSegment> FSegments;
};

class tSharcFXResourceManager {
public:
    // The default table, with the totals for the engine type and DSP.
    tSharcFXResourceManager(uint8_t SharcNumber, uint16_t EngineType);

    uint8_t SharcNumber = 0;
    std::vector<tSharcFXResourcesRec> Resources;   // entry 0: the totals
    bool WasChanged = false;
    int32_t ProcessingUsed = 0;
    int32_t DMAUsed = 0;
    std::vector<tMemorySegmentList> MemorySegmentLists;

    // Asks the engine for this DSP's figures of every known effect type (message 4862).
    void RequestResources() const;
    // The engine's figures (or a default record) for one effect type; the count is kept. Figures
    // that differ from the account's are reported while error logging is on.
    void ReceiveResources(const tSharcFXResourcesRec& Record);
    bool CanAllocateResources(uint16_t EffectType) const;
    // True when every area took its share; only then is anything charged.
    bool AllocateResources(uint16_t EffectType, uint16_t Channel);
    void DeallocateResources(uint16_t EffectType, uint16_t Channel);
    // WasChanged, cleared.
    bool Changed();
    // One diagnostics line of a record: the totals (type 0) or an effect type with whether it
    // fits now and whether either DSP's engine offers it.
    std::string ResourcesToString(const tSharcFXResourcesRec& Record) const;
    // A line per entry (the totals first), then the line of what is used.
    void ListResources(std::vector<std::string>& Lines) const;

private:
    uint16_t FEngineType = 3;
    int32_t EntryOf(uint16_t EffectType) const;
};

// The accounts of a session: both DSPs and the effect modules per engine effect type.
struct tFXAccounts : tSessionPart {
    tFXAccounts();
    std::array<tSharcFXResourceManager, 2> Managers;
    // Effect modules per engine effect type 1..69 (index 0 unused).
    std::array<int32_t, 70> FXTypeUsage{};
    // The effect types each DSP's engine declares available (all of 1..69 until it reports).
    std::array<std::bitset<128>, 2> EngineAvailable;
};
tFXAccounts& FXAccounts();

// Both DSPs' managers ask the engine for their figures (a session start, a full resend).
void RequestAllFXResources();
// Both the engine and the console's account say the DSP (0, 1 or 2 = either) can hold it.
// Asked of either DSP, a disagreement of the two is reported (not in offline mode).
bool CheckFXResourceAvailable(int32_t DSP, uint16_t EffectType);
// Whether an FX channel holding CurrentID (0: a new FX channel) can take NewID.
bool CanLoadFXProgram(uint16_t NewID, uint16_t StereoMode, uint16_t CurrentID);
// Channels of the reverb engine.
inline constexpr int32_t ReverbEngineChannels = 64;
// The DSP that can hold the program with Count engine channels: 0, else 1, else -1.
int32_t EffectDSPOfProgram(uint16_t ProgramID, int32_t Count);

} // namespace zx
