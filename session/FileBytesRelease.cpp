#include "session/FileBytesRelease.h"

#include <algorithm>
#include <cstdint>

#include "platform/Memory.h"
#include "session/Filing.h"
#include "snapshots/SnapshotData.h"

namespace zx {

tFileBytesRelease::tFileBytesRelease(tPXStream& S, uint8_t FileKind, const uint8_t* Bytes, size_t Size,
                                     size_t Margin)
    : FBase(reinterpret_cast<std::byte*>(const_cast<uint8_t*>(Bytes))), FSize(Size), FMargin(Margin) {
    const size_t page = MemoryPageSize();
    const auto base = reinterpret_cast<std::uintptr_t>(Bytes);
    FFirstPage = std::min(Size, static_cast<size_t>((base + page - 1) / page * page - base));
    FReleasedTo = FFirstPage;
    if (!Bytes || static_cast<int64_t>(Size) != S.Size()) return;

    // The directory as the reader takes it: sections 3 on, in their order, up to the first
    // empty entry.
    uint8_t kind = FileKind;
    uint8_t type = S.Context.ConsoleType;
    tFileHeader header;
    const int32_t check = CheckSessionHeader(S, kind, type, header);
    S.SetPosition(0);
    if (check != frLoaded && check != frIncompatible) return;
    const int64_t size = S.Size();
    FKeepFrom = size;
    int32_t list = -1;
    for (int32_t i = 3; i < DirectoryEntries && header.ObjectIDs[static_cast<size_t>(i)] != 0; ++i) {
        const int64_t at = std::max<int64_t>(0, header.ObjectAddresses[static_cast<size_t>(i)]);
        if (list >= 0) FKeepFrom = std::min(FKeepFrom, at);
        else if (header.ObjectIDs[static_cast<size_t>(i)] == SnapshotListObjectID) list = i;
    }
    if (list < 0) return;
    FListStart = std::max<int64_t>(0, header.ObjectAddresses[static_cast<size_t>(list)]);
    FListEnd = list + 1 < DirectoryEntries ? header.ObjectAddresses[static_cast<size_t>(list + 1)] : size;
    // Only the list's own pages go: the sections in front of it may be read again after the
    // list reported progress (the section loop reads some of them once more, and the list may
    // be read beside the building of the tree).
    if (FListStart < static_cast<int64_t>(Size)) {
        const size_t start = static_cast<size_t>(FListStart);
        if (start > FFirstPage) FFirstPage = std::min(Size, FFirstPage + (start - FFirstPage + page - 1) / page * page);
        FReleasedTo = FFirstPage;
    }
    // The position announced is the reader's: the list may be read on a thread of its own,
    // and its progress announced from the main thread.
    FProgress = SnapshotLoadProgress().Subscribe([this](int64_t At) { ReleaseBehind(At); });
}

void tFileBytesRelease::ReleaseBehind(int64_t at) {
    // Progress from elsewhere (automation events read in another section) frees nothing.
    if (FListStart < 0 || at < FListStart || at > FListEnd) return;
    const int64_t behind = std::min<int64_t>(at - static_cast<int64_t>(FMargin), FKeepFrom);
    if (behind <= 0) return;
    const size_t page = MemoryPageSize();
    const size_t upto = std::min(FSize, static_cast<size_t>(behind));
    if (upto < FFirstPage) return;
    const size_t end = FFirstPage + (upto - FFirstPage) / page * page;
    if (end <= FReleasedTo) return;
    if (ReleaseMemoryPages(FBase + FReleasedTo, end - FReleasedTo)) FReleasedTo = end;
}

} // namespace zx
