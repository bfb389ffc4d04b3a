#include "platform/HeapPagesAhead.h"

#include <algorithm>
#include <exception>

#include "platform/Memory.h"
#include "platform/Sanitizers.h"

namespace zx {

namespace {

// The fillers, the thread beside them and the main thread each want a processor of their own.
constexpr unsigned ProcessorsBeyondFillers = 2;
constexpr uint32_t IdleWaitMs = 1;

} // namespace

void tHeapPagesAhead::RangeAhead(std::uintptr_t Latest, std::size_t Ahead, std::uintptr_t& From,
                                 std::uintptr_t& To) noexcept {
    const std::uintptr_t page = MemoryPageSize();
    From = (Latest + page - 1) & ~(page - 1);
    const std::uintptr_t heapEnd = (Latest | (HeapSpan - 1)) + 1;
    To = std::max(From, std::min(From + ((Ahead + page - 1) & ~(page - 1)), heapEnd));
}

tHeapPagesAhead::tHeapPagesAhead(unsigned Fillers, std::size_t Ahead)
    : FCount(Fillers), FAhead(Ahead), FFillers(std::make_unique<tFiller[]>(Fillers)) {
    if (ZX_ADDRESS_SANITIZER || Fillers == 0 || Ahead == 0 || UsableProcessors() < Fillers + ProcessorsBeyondFillers)
        return;
    try {
        FRunning = FThread.Start([this] { Work(); });
    } catch (const std::exception&) {
        // No thread to be had: the fillers make their pages themselves, as ever.
        FRunning = false;
    }
}

tHeapPagesAhead::~tHeapPagesAhead() {
    FStop.store(true, std::memory_order_relaxed);
    FWake.Set();
    FThread.WaitFor();
}

void tHeapPagesAhead::Allocated(unsigned Filler, const void* Latest) noexcept {
    if (!FRunning || Filler >= FCount) return;
    FFillers[Filler].Latest.store(reinterpret_cast<std::uintptr_t>(Latest), std::memory_order_relaxed);
    FWake.Set();
}

bool tHeapPagesAhead::NextRange(std::uintptr_t Latest, std::size_t Ahead, std::uintptr_t& MadeFrom, std::uintptr_t& MadeTo,
                                std::uintptr_t& From, std::uintptr_t& To) noexcept {
    RangeAhead(Latest, Ahead, From, To);
    // What was made for this filler already is not asked for again. Within its heap only a
    // filler going on beyond what was made is followed: below, it reuses what it freed, whose
    // pages were made when first used. A filler in another heap starts afresh.
    const bool sameHeap = MadeTo != 0 && (From & ~(HeapSpan - 1)) == (MadeFrom & ~(HeapSpan - 1));
    if (sameHeap && From <= MadeTo) From = MadeTo;
    else MadeFrom = From;
    if (To <= From) return false;
    MadeTo = To;
    return true;
}

void tHeapPagesAhead::Work() {
    while (!FStop.load(std::memory_order_relaxed)) {
        bool made = false;
        for (unsigned j = 0; j < FCount; ++j) {
            tFiller& f = FFillers[j];
            const std::uintptr_t latest = f.Latest.load(std::memory_order_relaxed);
            std::uintptr_t from = 0, to = 0;
            if (latest == 0 || !NextRange(latest, FAhead, f.MadeFrom, f.MadeTo, from, to)) continue;
            PrepareMemory(reinterpret_cast<std::byte*>(from), to - from);
            made = true;
        }
        if (!made) {
            FWake.WaitFor(IdleWaitMs);
            FWake.Reset();
        }
    }
}

} // namespace zx
