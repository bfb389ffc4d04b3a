/*
 * Keeps one float offset per controller in a list sorted by a 32-bit key. Reading and storing pack
 * the control ID the same way, so an ID finds what was stored for it.
 */
#include "foundation/RelativeChanges.h"

namespace zx {

// Compares instead of subtracting, because the difference of two keys can overflow int32_t.
int CompareRelativeChangeKeys(const int32_t& a, const int32_t& b) { return a < b ? -1 : (a > b ? 1 : 0); }

tRelativeChangesList::tRelativeChangesList()
    : tSortedList<tRelativeChange, int32_t>(16, "RelativeChanges", CompareRelativeChangeKeys) {}

int32_t tRelativeChangesList::KeyOfID(const tControlID& ID) {
    uint32_t k = static_cast<uint32_t>(ID.Parameter) | (static_cast<uint32_t>(ID.Module) << 8) |
                 (static_cast<uint32_t>(ID.Band) << 16) | (static_cast<uint32_t>(ID.Channel) << 24);
    return static_cast<int32_t>(k);
}

float tRelativeChangesList::GetOffset(const tControlID& ID) const {
    int index;
    return Search(KeyOfID(ID), index) ? Items(index)->Offset : 0.0f;
}

void tRelativeChangesList::StoreOffset(const tControlID& ID, float Offset) {
    int32_t key = KeyOfID(ID);
    int index;
    if (Search(key, index)) {
        Items(index)->Offset = Offset;
        return;
    }
    // The failed Search has left the key's sorted place in index.
    Insert(index, std::make_unique<tRelativeChange>(tRelativeChange{key, Offset}));
}

} // namespace zx
