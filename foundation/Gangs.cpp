/*
 * Sorts module and channel types into classes, hands out slot ranges from resource pools and keeps
 * the gangs of modules. A pool search reserves nothing: the caller claims the range it found and
 * later releases it. A gang number leads through GangIndex to one position that is the same in the
 * list of every ganging type, so making or deleting a gang has to change all these lists together.
 * The accessors reach the pools and gangs of the session.
 */
#include "foundation/Gangs.h"

#include <bit>

#include "foundation/Module.h"
#include "foundation/SessionState.h"

namespace zx {

// ==== Classification ====

uint8_t EngineModuleKind(uint8_t ModuleType) {
    // Several types share a result, so it cannot be turned back into a type: 26 gives 22, and 22
    // itself falls through to the default and gives 22 too.
    switch (ModuleType) {
        case 1: case 7: case 11: case 33: return 1;
        case 2: case 3: case 13: return 4;
        case 4: return 2;
        case 5: return 3;
        case 6: return 7;
        case 8: return 10;
        case 9: return 19;
        case 12: case 14: return 16;
        case 15: return 6;
        case 17: case 18: return 9;
        case 21: return 18;
        case 23: case 24: return 8;
        case 26: case 27: case 28: case 29: case 30: return static_cast<uint8_t>(ModuleType - 4);
        case 31: return 28;
        default: return ModuleType;
    }
}

uint8_t ChannelTypeClass(uint8_t ChannelType) {
    switch (ChannelType) {
        case 5: case 6: case 7: case 11: return 1;
        case 8: return 3;
        case 16: return 2;
        case 20: case 21: case 22: case 23: return 4;
        default: return 0;
    }
}

bool ControllerCopyable(const tControlID& ID) {
    const uint8_t p = ID.Parameter, m = ID.Module;
    // Parameters 64 and 255 are refused in every module, modules 3, 13 and 16 with all their
    // parameters; what no test names can be copied.
    if (p == 64 || p == 255) return false;
    if ((m == 1 || m == 11) && (p == 88 || p == 92)) return false;
    if (m == 5 && p == 20) return false;
    if (m == 3 || m == 13 || m == 16) return false;
    if (m == 12) {
        switch (p) {
            case 4: case 5: case 9: case 10: case 11: case 13: case 15: case 16: case 17: case 18:
            case 19: case 23: case 26: case 27: case 30: case 31: case 32: case 221: case 222: case 253:
                return false;
            default: break;
        }
    }
    return true;
}

// Reinterprets the bits without converting the number: 1.0 becomes 1065353216, and BitsSingle
// turns that back into 1.0.
int32_t SingleBits(float Value) { return std::bit_cast<int32_t>(Value); }
float BitsSingle(int32_t Bits) { return std::bit_cast<float>(Bits); }

// ==== Pools ====

tResourcePools::tResourcePools() {
    static constexpr std::array<uint16_t, PoolCount> sizes{512, 255, 64, 16, 384};
    for (int32_t p = 0; p < PoolCount; ++p) {
        Pools[p].Size = sizes[p];
        Pools[p].FreeCount = sizes[p];
        // A page holds 256 slots, so the pools of 512 and 384 need two.
        Pools[p].PageCount = (p == 0 || p == 4) ? 2 : 1;
    }
    // Pool 1 has slots 0 to 254. Slot 255 lies beyond its size and is marked used without lowering
    // FreeCount, which never included it.
    Pools[1].Pages[0][255] = true;
}

const bool* tResourcePools::SearchSlot(int32_t Pool, int32_t Slot, int32_t Start) const {
    const tResourcePool& P = Pools[Pool];
    // Null means that the pool has no such slot; the range search takes that as free, SlotUsed as
    // not used.
    if (Slot < 0) return nullptr;
    int32_t page = 0;
    if (Pool == 0) page = Slot / 256;
    else if (Pool == 4) page = Start / 256;       // pool 4 reads every slot from the page of Start
    else if (Slot > 255) return nullptr;
    if (page < 0 || page >= P.PageCount) return nullptr;
    return &P.Pages[page][Slot & 255];
}

int32_t tResourcePools::FindFreeResourceRange(int32_t Pool, int32_t Count, int32_t Start) const {
    if (Pool < 0 || Pool >= PoolCount || Count < 1 || Start < 0) return -1;
    const tResourcePool& P = Pools[Pool];
    // Too few free slots in total rules out a run at once; enough of them may still be scattered,
    // so the search follows.
    if (Count - 1 >= P.FreeCount) return -1;
    auto runFree = [&](int32_t i) {
        for (int32_t j = i; j < i + Count; ++j) {
            const bool* used = SearchSlot(Pool, j, Start);
            if (used && *used) return false;
        }
        return true;
    };
    int32_t i = Start;
    while (!runFree(i)) {
        if (i >= P.Size) break;
        // For 8 slots in pool 0, the step from 248 to 249 would need slots 249 to 256, so the
        // search goes on at 256.
        ++i;
        // Never move onto a run that crosses from the first page into the second.
        if (i < 256 && i + Count - 1 > 255) i = 256;
        if (Pool == 4 && i - Start > 255) {
            // Lies far beyond the 384 slots of pool 4, so the return below gives -1.
            i = 65535;
            break;
        }
    }
    // Slots past the end read as free, so a run found there must be refused here: in pool 2, with
    // 64 slots, a run of 4 starts at 60 at the latest.
    return i <= P.Size - Count ? i : -1;
}

void tResourcePools::MarkRange(int32_t Pool, int32_t Start, int32_t Count, bool Used) {
    if (Pool < 0 || Pool >= PoolCount || Start < 0 || Count < 0) return;
    tResourcePool& P = Pools[Pool];
    // Pools 0 and 4 mark within the page of Start.
    const int32_t page = (Pool == 0 || Pool == 4) ? Start / 256 : 0;
    for (int32_t j = Start; j < Start + Count; ++j) {
        if (Pool != 0 && Pool != 4 && j > 255) continue;
        if (page < P.PageCount) P.Pages[page][j & 255] = Used;
    }
    // Moves by the full Count whatever state the slots had, so a range must be claimed only while
    // free and released once with the same Count.
    P.FreeCount += Used ? -Count : Count;
}

void tResourcePools::ClaimResourceRange(int32_t Pool, int32_t Start, int32_t Count) { MarkRange(Pool, Start, Count, true); }

void tResourcePools::ReleaseResourceRange(int32_t Pool, int32_t Start, int32_t Count) {
    MarkRange(Pool, Start, Count, false);
}

bool tResourcePools::SlotUsed(int32_t Pool, int32_t Slot) const {
    if (Pool < 0 || Pool >= PoolCount) return false;
    // The slot serves as its own Start, so that pool 4 reads the right page: slot 300 is entry 44
    // of page 1.
    const bool* used = SearchSlot(Pool, Slot, Slot);
    return used && *used;
}

int32_t tResourcePools::FreeCount(int32_t Pool) const {
    return (Pool >= 0 && Pool < PoolCount) ? Pools[Pool].FreeCount : 0;
}

tResourcePools& ResourcePools() { return Session().Pools; }

// ==== Gangs ====

tGangList::tGangList(tModuleGangs* aOwner, uint8_t aModuleType)
    : tPXList<tModule, tModule*>(8, "ModuleGang" + std::to_string(aModuleType)), Owner(aOwner),
      ModuleType(aModuleType) {}

bool ModuleTypeGangs(uint8_t ModuleType) {
    return (ModuleType >= 1 && ModuleType <= 13) || ModuleType == 15 || ModuleType == 16 ||
           (ModuleType >= 26 && ModuleType <= 31);
}

tModuleGangs::tModuleGangs() { CreateModuleGangs(); }

tModuleGangs::~tModuleGangs() { FreeModuleGangs(); }

void tModuleGangs::CreateModuleGangs() {
    // A repeated call keeps the existing gangs: the index is filled only once, and a type list is
    // made only where none exists.
    if (!IndexAllocated) {
        GangIndex.fill(NoGangIndex);
        IndexAllocated = true;
    }
    ModuleSets.fill(0);
    for (uint8_t m = 0; m < TypeLists.size(); ++m) {
        if (!ModuleTypeGangs(m)) continue;
        if (!TypeLists[m]) TypeLists[m] = std::make_unique<tModuleGangList>(8, "ModuleGangs " + std::to_string(m));
        // The sets have 16 bits, so types 16 and 26 to 31 gang without having a bit here.
        if (m <= 15 && m != 13)
            for (auto& set : ModuleSets) set |= static_cast<uint16_t>(1u << m);
        if (m == 12)
            for (auto& set : ModuleSets) set |= 1u;   // the fader's own gang parameter counts as type 0
    }
}

void tModuleGangs::FreeModuleGangs() {
    // The modules outlive these lists only while a console is torn down; they must not
    // reach into freed lists then.
    for (auto& typeList : TypeLists) {
        if (!typeList) continue;
        for (tGangList* gang : *typeList)
            for (tModule* module : *gang)
                if (module && module->GangedModules == gang) module->GangedModules = nullptr;
        typeList.reset();
    }
    GangIndex.fill(NoGangIndex);
    IndexAllocated = false;
}

uint8_t tModuleGangs::FindFreeGang() const {
    // Gang numbers run from 1 to 254; 0 reports that none is free, and 255 asks CreateGang to
    // choose one.
    for (int n = 1; n <= 254; ++n)
        if (GangIndex[n] == NoGangIndex) return static_cast<uint8_t>(n);
    return 0;
}

bool tModuleGangs::GangExists(uint8_t n) const { return n >= 1 && n <= 254 && GangIndex[n] != NoGangIndex; }

uint8_t tModuleGangs::CreateGang(uint8_t n) {
    if (n == 255) n = FindFreeGang();
    if (n == 0) return 0;
    if (GangExists(n)) return n;
    // Every type list has the same length: the new gang's lists go at its end.
    int32_t length = 0;
    for (auto& typeList : TypeLists)
        if (typeList) {
            length = typeList->Count();
            break;
        }
    // Gangs 3 and 7, made in this order in empty lists, get positions 0 and 1.
    GangIndex[n] = static_cast<uint8_t>(length);
    for (uint8_t m = 0; m < TypeLists.size(); ++m)
        if (TypeLists[m]) TypeLists[m]->Add(std::make_unique<tGangList>(this, m));
    return n;
}

void tModuleGangs::DeleteGang(uint8_t n) {
    if (!GangExists(n)) return;
    const uint8_t index = GangIndex[n];
    // One remaining member of any type keeps the whole gang. This is checked in all lists before
    // the first deletion, so their positions never drift apart.
    for (auto& typeList : TypeLists)
        if (typeList && index < typeList->Count() && typeList->Items(index)->Count() > 0) return;
    for (auto& typeList : TypeLists)
        if (typeList && index < typeList->Count()) typeList->Delete(index);
    // Later gangs have moved down by one in every list: once gang 3 at position 0 is gone, gang 7
    // goes from 1 to 0.
    for (int g = 1; g <= 254; ++g)
        if (GangIndex[g] != NoGangIndex && GangIndex[g] > index) --GangIndex[g];
    GangIndex[n] = NoGangIndex;
}

tGangList* tModuleGangs::GangList(uint8_t ModuleType, uint8_t n) const {
    // Null for a type that does not gang and for a gang that does not exist, so callers must check
    // the result.
    if (ModuleType >= TypeLists.size() || !TypeLists[ModuleType] || !GangExists(n)) return nullptr;
    const tModuleGangList& typeList = *TypeLists[ModuleType];
    const uint8_t index = GangIndex[n];
    return index < typeList.Count() ? typeList.Items(index) : nullptr;
}

tModuleGangs& ModuleGangs() { return Session().Gangs; }

uint16_t tModuleGangs::ModuleSet(uint8_t ChannelType) const {
    // Channel types 1 to 6 use entries 0 to 5; other types get an empty set.
    return (ChannelType >= 1 && ChannelType <= 6) ? ModuleSets[ChannelType - 1] : 0;
}

} // namespace zx
