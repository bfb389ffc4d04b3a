// Value and lookup operations of the snapshot store.
#include <array>
#include <cstring>

#include "foundation/Channel.h"
#include "foundation/Controller.h"
#include "foundation/Module.h"
#include "snapshots/SnapshotData.h"

namespace zx {

// ==== Module snapshot ====

int32_t tModuleSnapshot::FindControllerIndex(uint8_t aBand, uint8_t aModule, uint8_t aControl) const {
    for (size_t i = 0; i < Data.size(); ++i) {
        const tControllerSnapshot& r = Data[i];
        if (r.BandID == aBand && r.ModuleID == aModule && r.ParameterID == aControl) return static_cast<int32_t>(i);
    }
    return -1;
}

bool tModuleSnapshot::SameDataAs(const tModuleSnapshot& Other) const {
    if (TypeID != Other.TypeID || Data.size() != Other.Data.size()) return false;
    for (size_t i = 0; i < Data.size(); ++i) {
        uint8_t a[tControllerSnapshot::StoredSize], b[tControllerSnapshot::StoredSize];
        Data[i].ToBytes(a);
        Other.Data[i].ToBytes(b);
        if (std::memcmp(a, b, sizeof a) != 0) return false;
    }
    return true;
}

void tModuleSnapshot::CopyControllerScope(const tModuleSnapshot& From) {
    const size_t n = From.Data.size();
    size_t next = 0;
    for (tControllerSnapshot& r : Data) {
        // The position after the last match first, so aligned arrays copy in one pass.
        int32_t found = -1;
        if (next < n) {
            const tControllerSnapshot& f = From.Data[next];
            if (f.BandID == r.BandID && f.ModuleID == r.ModuleID && f.ParameterID == r.ParameterID)
                found = static_cast<int32_t>(next);
        }
        if (found < 0) found = From.FindControllerIndex(r.BandID, r.ModuleID, r.ParameterID);
        if (found < 0) continue;
        r.Flags = From.Data[static_cast<size_t>(found)].Flags;
        next = static_cast<size_t>(found) + 1;
    }
}

void tModuleSnapshot::SynchroniseControllers(tChannel& aChannel) {
    std::array<uint8_t, 256> flags{};
    for (const tModule* m : aChannel) {
        if (m->ID.Module != TypeID) continue;
        for (const tController* c : *m) {
            if (!c->Lib || c->Lib->SnapshotType != 1) continue;
            const uint8_t p = c->ID.Parameter;
            const int32_t i = FindControllerIndex(c->ID.Band, c->ID.Module, p);
            if (i >= 0) {
                flags[p] = Data[static_cast<size_t>(i)].Flags;
            } else {
                tControllerSnapshot r;
                r.ParameterID = p;
                r.ModuleID = c->ID.Module;
                r.BandID = c->ID.Band;
                r.Flags = flags[p];
                r.Value = c->Lib->DefaultValue;
                Data.push_back(r);
            }
        }
    }
}

// ==== Channel snapshot ====

int tChannelSnapshot::FindModuleIndex(uint8_t ModuleType) const {
    const uint8_t type = ((ChannelID >> 8) == ctControlGroups && ModuleType == 3) ? 16 : ModuleType;
    int first = -1;
    for (int i = 0; i < Count(); ++i) {
        const tModuleSnapshot* m = Items(i);
        if (m && m->TypeID == type) {
            first = i;
            break;
        }
    }
    if (first < 0) return -1;
    for (int i = first; i < Count(); ++i) {
        const tModuleSnapshot* m = Items(i);
        if (m && m->TypeID == type && m->Player == CurrentPlayer) return i;
    }
    return first;
}

} // namespace zx
