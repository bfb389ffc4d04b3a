#pragma once
// The relative offsets of a channel's controllers, keyed by control ID (channel type left
// out), kept in memory only.
#include <cstdint>

#include "foundation/Globals_ControlIDs.h"
#include "foundation/PXLists.h"

namespace zx {

struct tRelativeChange {
    int32_t Key = 0;     // Parameter, Module, Band, Channel as one little-endian word
    float Offset = 0;
};

int CompareRelativeChangeKeys(const int32_t& a, const int32_t& b);

class tRelativeChangesList : public tSortedList<tRelativeChange, int32_t> {
public:
    tRelativeChangesList();

    int32_t KeyOf(const tRelativeChange& item) const override { return item.Key; }
    std::string ClassName() const override { return "tRelativeChangesList"; }

    // The stored offset of the controller, 0 when there is none.
    float GetOffset(const tControlID& ID) const;
    // Overwrites the controller's offset or inserts a new one in key order.
    void StoreOffset(const tControlID& ID, float Offset);

    static int32_t KeyOfID(const tControlID& ID);
};

} // namespace zx
