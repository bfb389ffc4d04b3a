#pragma once
// The heap's pages made ahead of threads that fill heaps of their own, on a thread beside them.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/Threads.h"

namespace zx {

// Threads that fill heaps of their own (tHeapGrowthScope: their heaps' address space is theirs
// from the start, its pages not made yet) spend a third of their time in the faults of fresh
// pages. Each tells where it allocated last; a thread beside them makes the pages from there on,
// up to Ahead bytes and within the heap (the C library's heaps of other threads than the main
// one are regions of HeapSpan bytes, aligned to it). Making a page does not change what it
// holds, and past a heap's end there is nothing to make: whatever the address, no byte
// changes. At most Ahead bytes of each filler's heap are made and not yet used when it stops,
// and its next allocations take them. Without the processors for it (or under the address
// sanitizer) nothing is made.
class tHeapPagesAhead {
public:
    static constexpr std::size_t HeapSpan = std::size_t(64) << 20;

    tHeapPagesAhead(unsigned Fillers, std::size_t Ahead);
    // Stops and joins the thread.
    ~tHeapPagesAhead();
    tHeapPagesAhead(const tHeapPagesAhead&) = delete;
    tHeapPagesAhead& operator=(const tHeapPagesAhead&) = delete;

    bool Running() const { return FRunning; }
    // Filler's latest allocation (from the filling thread).
    void Allocated(unsigned Filler, const void* Latest) noexcept;
    // The range [From, To) the pages ahead of an allocation at Latest cover: from its page on,
    // Ahead bytes in whole pages, up to the end of its heap.
    static void RangeAhead(std::uintptr_t Latest, std::size_t Ahead, std::uintptr_t& From, std::uintptr_t& To) noexcept;
    // What is to be made after an allocation at Latest, given what was made for the filler
    // ([MadeFrom, MadeTo), 0 to 0 for nothing yet, updated): false for nothing.
    static bool NextRange(std::uintptr_t Latest, std::size_t Ahead, std::uintptr_t& MadeFrom, std::uintptr_t& MadeTo,
                          std::uintptr_t& From, std::uintptr_t& To) noexcept;

private:
    struct tFiller {
        std::atomic<std::uintptr_t> Latest{0};
        std::uintptr_t MadeFrom = 0;
        std::uintptr_t MadeTo = 0;
    };
    void Work();

    const unsigned FCount;
    const std::size_t FAhead;
    std::unique_ptr<tFiller[]> FFillers;
    std::atomic<bool> FStop{false};
    tWaitEvent FWake;
    bool FRunning = false;
    tThread FThread;
};

} // namespace zx
