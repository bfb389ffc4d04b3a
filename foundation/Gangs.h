#pragma once
// Console-wide tables of the console unit that the modules and channels share: the module
// gangs, the pools of engine audio channels, and the classification of module and channel
// types used in engine messages and channel copies.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/Globals_ControlIDs.h"
#include "foundation/PXLists.h"

namespace zx {

class tModule;
class tModuleGangs;

// ==== Classification ====

// Module type to the kind used in the module's engine messages.
uint8_t EngineModuleKind(uint8_t ModuleType);
// Channel type to its engine channel pool: 1 busses, 2 matrix outputs, 3 monitoring,
// 4 nodal processors, 0 everything else.
uint8_t ChannelTypeClass(uint8_t ChannelType);
// False for the controllers that a channel copy leaves alone.
bool ControllerCopyable(const tControlID& ID);
// The 32 bits of a float as a signed integer (route words travel in controller values).
int32_t SingleBits(float Value);
float BitsSingle(int32_t Bits);

// ==== Engine audio-channel pools ====

inline constexpr int32_t PoolCount = 5;

struct tResourcePool {
    uint16_t Size = 0;
    int32_t FreeCount = 0;
    // Used-slot bitmaps: two 256-slot pages for pools 0 and 4, one for the others.
    std::array<std::array<bool, 256>, 2> Pages{};
    int32_t PageCount = 1;
};

class tResourcePools {
public:
    // Sizes 512, 255, 64, 16, 384, all free except slot 255 of pool 1.
    tResourcePools();

    std::array<tResourcePool, PoolCount> Pools;

    // First slot of a run of Count free slots at or after Start that stays within one
    // 256-slot page, or -1.
    int32_t FindFreeResourceRange(int32_t Pool, int32_t Count, int32_t Start) const;
    void ClaimResourceRange(int32_t Pool, int32_t Start, int32_t Count);
    void ReleaseResourceRange(int32_t Pool, int32_t Start, int32_t Count);
    bool SlotUsed(int32_t Pool, int32_t Slot) const;
    int32_t FreeCount(int32_t Pool) const;

private:
    // The bitmap entry of Slot as read while searching from Start; null when the slot
    // lies outside every page (counts as free).
    const bool* SearchSlot(int32_t Pool, int32_t Slot, int32_t Start) const;
    void MarkRange(int32_t Pool, int32_t Start, int32_t Count, bool Used);
};

// ==== Module gangs ====

// The modules of one type in the channels of one gang (not owned).
class tGangList : public tPXList<tModule, tModule*> {
public:
    tGangList(tModuleGangs* aOwner, uint8_t ModuleType);
    // The gang tables that hold this list.
    tModuleGangs* Owner;
    uint8_t ModuleType;
    std::string ClassName() const override { return "tGangList"; }
};

// One module type's per-gang lists, in gang index order (owned).
using tModuleGangList = tPXList<tGangList>;

// Whether a module type has gang lists: 1..13, 15, 16 and 26..31.
bool ModuleTypeGangs(uint8_t ModuleType);

inline constexpr uint8_t NoGangIndex = 255;

class tModuleGangs {
public:
    // Runs CreateModuleGangs.
    tModuleGangs();
    // Detaches every module still in a gang list, then frees the lists.
    ~tModuleGangs();
    tModuleGangs(const tModuleGangs&) = delete;
    tModuleGangs& operator=(const tModuleGangs&) = delete;

    // Gang number 1..254 to the position of its lists; 255 = unused.
    std::array<uint8_t, 256> GangIndex{};
    bool IndexAllocated = false;
    // Per channel type 1..6 the module types (bits 0..15) that gang on it.
    std::array<uint16_t, 6> ModuleSets{};
    // Per module type that gangs, its list of per-gang lists.
    std::array<std::unique_ptr<tModuleGangList>, 32> TypeLists;

    void CreateModuleGangs();
    void FreeModuleGangs();
    // The first gang number 1..254 not in use; 0 when none.
    uint8_t FindFreeGang() const;
    // Gang n (255: the first free one) with its empty lists; an existing gang is returned
    // as it is. 0 when no gang is free.
    uint8_t CreateGang(uint8_t n);
    // Frees gang n once every one of its lists is empty; later gangs move down.
    void DeleteGang(uint8_t n);
    bool GangExists(uint8_t n) const;
    // The list of (module type, gang), null when the type does not gang or the gang is unused.
    tGangList* GangList(uint8_t ModuleType, uint8_t n) const;
    // The gang's module-type set of channel type 1..6; 0 for any other type.
    uint16_t ModuleSet(uint8_t ChannelType) const;
};

// The running session's pools and gangs (they live in the session state).
tResourcePools& ResourcePools();
tModuleGangs& ModuleGangs();

} // namespace zx
