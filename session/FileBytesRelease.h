#pragma once
// While a session is read from its file's bytes in memory, the pages of the snapshot list the
// readers are done with go back to the system. A large show's snapshot list is most of its
// file: kept whole until the read ends, its copy would lie on top of the tree and snapshots
// the read builds, and over a loaded session on top of that one too.
#include <cstddef>
#include <cstdint>

#include "foundation/Listeners.h"
#include "foundation/PXLists.h"

namespace zx {

class tFileBytesRelease {
public:
    // The readers of a session may step back this far within the section they read.
    static constexpr size_t DefaultMargin = size_t(64) << 10;

    // Bytes..Bytes + Size is the memory S reads from, a session file of kind FileKind read for
    // S.Context's console type; S is not read yet (its header is read here, from its start).
    // From then on, each time the snapshot list reports progress, the pages of the list behind
    // the position less Margin go, but none of a section read after the list.
    tFileBytesRelease(tPXStream& S, uint8_t FileKind, const uint8_t* Bytes, size_t Size,
                      size_t Margin = DefaultMargin);
    tFileBytesRelease(const tFileBytesRelease&) = delete;
    tFileBytesRelease& operator=(const tFileBytesRelease&) = delete;

    // Whether a page went: the bytes are no longer the file's.
    bool Released() const { return FReleasedTo > FFirstPage; }
    // The offset in the bytes up to which the pages went.
    size_t ReleasedTo() const { return FReleasedTo; }
    // Gives back what lies behind the reader's position At (the progress calls it).
    void ReleaseBehind(int64_t At);

private:
    std::byte* FBase = nullptr;
    size_t FSize = 0;
    size_t FMargin = 0;
    // The snapshot list's section; none found: nothing goes.
    int64_t FListStart = -1;
    int64_t FListEnd = -1;
    // The first byte of a section read after the list (the file's size when none is).
    int64_t FKeepFrom = 0;
    // Offsets in the bytes: the first whole page, and the end of what went.
    size_t FFirstPage = 0;
    size_t FReleasedTo = 0;
    tSubscription FProgress;
};

} // namespace zx
