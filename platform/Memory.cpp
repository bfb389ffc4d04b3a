#include "platform/Memory.h"

#include <malloc.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>

#include "platform/Sanitizers.h"

#if ZX_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#endif

namespace zx {

void ReturnFreedMemory() {
    malloc_trim(0);
    ReleasePooledPages();
}

namespace {

// Enough for a message box, a file dialog and their drawing surfaces, and a thread's stack.
constexpr std::size_t MemoryReserveSize = std::size_t(32) << 20;
std::atomic<void*> gMemoryReserve{nullptr};

// Called by operator new when the heap has nothing left: with the reserve given back it tries
// again, else the allocation throws std::bad_alloc as it would without the handler.
void OutOfMemoryHandler() {
    if (!ReleaseMemoryReserve()) throw std::bad_alloc();
}

} // namespace

bool HoldMemoryReserve() noexcept {
    if (gMemoryReserve.load()) return true;
    // Reserved, never touched: no pages, only room in the address space.
    void* m = mmap(nullptr, MemoryReserveSize, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (m == MAP_FAILED) return false;
    void* expected = nullptr;
    if (!gMemoryReserve.compare_exchange_strong(expected, m)) munmap(m, MemoryReserveSize);
    std::set_new_handler(&OutOfMemoryHandler);
    return true;
}

bool ReleaseMemoryReserve() noexcept {
    void* m = gMemoryReserve.exchange(nullptr);
    if (!m) return false;
    munmap(m, MemoryReserveSize);
    return true;
}

bool MemoryReserveHeld() noexcept { return gMemoryReserve.load() != nullptr; }

} // namespace zx

#if !ZX_SANITIZER_ALLOCATOR

// The toolkit allocates its strings, arrays and images with malloc, not operator new: a failure
// there never reached the new-handler, and the toolkit, built without exceptions, went on with a
// null pointer while the reserve was still held. Every allocation of the C library's heap that
// fails for want of memory gives the reserve back and is tried again once, as operator new's
// does. (Under a sanitizer with an allocator of its own that one stands in: the address
// sanitizer's operator new never throws, and the thread sanitizer's runtime allocates through
// malloc before it has started.)
extern "C" {
void* __libc_malloc(std::size_t Size) noexcept;
void* __libc_calloc(std::size_t Count, std::size_t Size) noexcept;
void* __libc_realloc(void* P, std::size_t Size) noexcept;
void* __libc_memalign(std::size_t Alignment, std::size_t Size) noexcept;
}

namespace {

template <typename F> void* RetriedWithoutReserve(void* P, F&& Again) noexcept {
    if (P || !zx::ReleaseMemoryReserve()) return P;
    return Again();
}

} // namespace

extern "C" {

void* malloc(std::size_t Size) noexcept {
    return RetriedWithoutReserve(__libc_malloc(Size), [Size] { return __libc_malloc(Size); });
}

void* calloc(std::size_t Count, std::size_t Size) noexcept {
    // A product past the size type is refused as the library refuses it, and no memory is short:
    // the reserve stays for a failure it can help.
    if (std::size_t bytes = 0; __builtin_mul_overflow(Count, Size, &bytes)) {
        errno = ENOMEM;
        return nullptr;
    }
    return RetriedWithoutReserve(__libc_calloc(Count, Size), [Count, Size] { return __libc_calloc(Count, Size); });
}

void* realloc(void* P, std::size_t Size) noexcept {
    // A size of zero frees the block: nothing to try again.
    void* r = __libc_realloc(P, Size);
    if (Size == 0) return r;
    return RetriedWithoutReserve(r, [P, Size] { return __libc_realloc(P, Size); });
}

void* memalign(std::size_t Alignment, std::size_t Size) noexcept {
    void* p = __libc_memalign(Alignment, Size);
    // An alignment the library refuses (EINVAL) is no lack of memory either.
    if (!p && errno == EINVAL) return nullptr;
    return RetriedWithoutReserve(p, [Alignment, Size] { return __libc_memalign(Alignment, Size); });
}

void* aligned_alloc(std::size_t Alignment, std::size_t Size) noexcept {
    if (Alignment == 0 || (Alignment & (Alignment - 1)) != 0) {
        errno = EINVAL;
        return nullptr;
    }
    return memalign(Alignment, Size);
}

int posix_memalign(void** At, std::size_t Alignment, std::size_t Size) noexcept {
    if (Alignment < sizeof(void*) || (Alignment & (Alignment - 1)) != 0) return EINVAL;
    void* p = memalign(Alignment, Size);
    if (!p) return ENOMEM;
    *At = p;
    return 0;
}

} // extern "C"

#endif

namespace zx {

namespace {

// The C library's first threshold for giving the top of a heap back.
constexpr int HeapTrimThreshold = 128 * 1024;

// Left to itself, the library raises its threshold for giving a heap's top back to twice the
// largest block it gave pages of its own, up to 64 MiB, until the first of its settings is
// made. A thread's heap (at most 64 MiB) then never shrinks when its blocks are freed, and a
// trim gives back only the main heap's top: a list read on threads left up to 50 MiB of pages
// in its heaps after it was freed, which the next load's threads, in other heaps, did not
// reuse. Fixed from the start, freed heaps of threads shrink as the main heap does.
const bool HeapTrimFixed = mallopt(M_TRIM_THRESHOLD, HeapTrimThreshold) == 1;

} // namespace

bool HeapTrimThresholdFixed() noexcept { return HeapTrimFixed; }

// The C library's documented step.
constexpr std::size_t UsualHeapGrowth = 128 * 1024;

tHeapGrowthScope::tHeapGrowthScope(std::size_t Bytes) noexcept { mallopt(M_TOP_PAD, static_cast<int>(Bytes)); }

tHeapGrowthScope::~tHeapGrowthScope() { mallopt(M_TOP_PAD, static_cast<int>(UsualHeapGrowth)); }

void OpenThreadHeap(std::size_t Bytes) noexcept {
#if !ZX_ADDRESS_SANITIZER
    // Just below the library's threshold for a block's own pages (128 KiB, fixed with the trim
    // threshold at the start): each block is taken from the heap's top.
    constexpr std::size_t Step = (std::size_t(128) << 10) - 4096;
    constexpr std::size_t Span = std::size_t(64) << 20;
    std::array<std::byte*, Span / Step + 1> blocks{};
    const std::size_t want = std::min(blocks.size(), Bytes / Step);
    std::size_t n = 0;
    std::uintptr_t heap = 0;
    while (n < want) {
        std::byte* b = static_cast<std::byte*>(std::malloc(Step));
        if (!b) break;
        blocks[n++] = b;
        // A block in another heap: this one's room is open to its end (a new heap comes whole).
        const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(b) & ~(Span - 1);
        if (n == 1) heap = at;
        else if (at != heap) break;
    }
    while (n > 0) std::free(blocks[--n]);
#else
    (void)Bytes;
#endif
}

std::size_t MemoryPageSize() noexcept {
    static const std::size_t size = [] {
        const long n = sysconf(_SC_PAGESIZE);
        return n > 0 ? static_cast<std::size_t>(n) : std::size_t(4096);
    }();
    return size;
}

unsigned UsableProcessors() noexcept {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0) return static_cast<unsigned>(n);
    }
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<unsigned>(online) : 1u;
}

namespace {

// Size bytes aligned to Align (a power of two of at least a page), its pages not made: twice
// the size is mapped when needed and the unaligned ends are given back.
std::byte* MapAligned(std::size_t Size, std::size_t Align) {
    void* m = mmap(nullptr, Size + Align, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(m);
    const std::uintptr_t aligned = (start + Align - 1) & ~(std::uintptr_t(Align) - 1);
    if (aligned > start) munmap(m, aligned - start);
    const std::uintptr_t end = start + Size + Align;
    if (end > aligned + Size) munmap(reinterpret_cast<void*>(aligned + Size), end - (aligned + Size));
    return reinterpret_cast<std::byte*>(aligned);
}

} // namespace

tBlockRuns::tBlockRuns(std::size_t BlockSize, std::size_t RunBlocks)
    : FBlockSize(BlockSize), FRunBlocks(std::clamp<std::size_t>(RunBlocks, 1, 64)) {}

tBlockRuns::~tBlockRuns() {
    for (const tRun& r : FRuns) munmap(r.Base, FRunBlocks * FBlockSize);
}

std::byte* tBlockRuns::Allocate() {
    const uint64_t full = FRunBlocks == 64 ? ~uint64_t(0) : (uint64_t(1) << FRunBlocks) - 1;
    {
        std::lock_guard<std::mutex> lock(FLock);
        for (tRun& r : FRuns)
            if (r.Used != full) {
                const int i = std::countr_one(r.Used);
                r.Used |= uint64_t(1) << i;
                return r.Base + std::size_t(i) * FBlockSize;
            }
    }
    // Mapped outside the lock: the mapping waits for the threads making pages, and a block
    // going back meanwhile need not.
    std::byte* base = MapAligned(FRunBlocks * FBlockSize, FBlockSize);
    std::lock_guard<std::mutex> lock(FLock);
    try {
        FRuns.push_back({base, 1});
    } catch (const std::bad_alloc&) {
        munmap(base, FRunBlocks * FBlockSize);
        throw;
    }
    return base;
}

void tBlockRuns::Free(std::byte* Block) noexcept {
    if (!Block) return;
    // Its pages go before it can be handed out again.
    madvise(Block, FBlockSize, MADV_DONTNEED);
    const std::size_t runBytes = FRunBlocks * FBlockSize;
    std::byte* gone = nullptr;
    {
        std::lock_guard<std::mutex> lock(FLock);
        for (auto r = FRuns.begin(); r != FRuns.end(); ++r) {
            if (Block < r->Base || Block >= r->Base + runBytes) continue;
            r->Used &= ~(uint64_t(1) << ((Block - r->Base) / FBlockSize));
            if (r->Used == 0) {
                gone = r->Base;
                FRuns.erase(r);
            }
            break;
        }
    }
    if (gone) munmap(gone, runBytes);
}

std::size_t tBlockRuns::Runs() const {
    std::lock_guard<std::mutex> lock(FLock);
    return FRuns.size();
}

void PrepareMissingMemory(std::byte* P, std::size_t Size) noexcept {
    const std::size_t page = MemoryPageSize();
    const std::size_t pages = (Size + page - 1) / page;
    // 256 pages asked at a time (a store block's megabyte).
    std::array<unsigned char, 256> there{};
    for (std::size_t done = 0; done < pages;) {
        const std::size_t n = std::min(there.size(), pages - done);
        std::byte* const at = P + done * page;
        if (mincore(at, n * page, there.data()) != 0) {
            // Not to be asked: all of them are made, as PrepareMemory does.
            madvise(at, (pages - done) * page, MADV_POPULATE_WRITE);
            return;
        }
        for (std::size_t i = 0; i < n;) {
            if (there[i] & 1) {
                ++i;
                continue;
            }
            std::size_t j = i + 1;
            while (j < n && !(there[j] & 1)) ++j;
            madvise(at + i * page, (j - i) * page, MADV_POPULATE_WRITE);
            i = j;
        }
        done += n;
    }
}

namespace {

// Ranges a call at most: the system's limit for a vector of them.
constexpr std::size_t kRunsACall = 1024;

// The process's handle for giving back many ranges a call, or -1 when the system takes only one
// a call (before 6.13 it refused this advice for such a vector). Asked once; a child forked
// from the process has its parent's handle, so the process it names is checked at each use.
struct tOwnProcessHandle {
    int Handle = -1;
    pid_t Pid = 0;
    tOwnProcessHandle() noexcept {
#if defined(SYS_pidfd_open) && defined(SYS_process_madvise)
        Pid = getpid();
        const long fd = syscall(SYS_pidfd_open, Pid, 0);
        if (fd < 0) return;
        // An empty range: the advice is checked before the ranges are.
        iovec none{nullptr, 0};
        if (syscall(SYS_process_madvise, static_cast<int>(fd), &none, 1, MADV_DONTNEED, 0) != 0) {
            close(static_cast<int>(fd));
            return;
        }
        Handle = static_cast<int>(fd);
#endif
    }
};

int OwnProcessHandle() noexcept {
    static const tOwnProcessHandle own;
    return own.Handle >= 0 && getpid() == own.Pid ? own.Handle : -1;
}

bool ReleaseMappedRun(const tPageRun& Run) noexcept { return madvise(Run.At, Run.Size, MADV_DONTNEED) == 0; }

} // namespace

std::size_t ReleaseMappedPageRuns(std::span<const tPageRun> Runs) noexcept {
    std::size_t released = 0;
    const int handle = Runs.size() > 1 ? OwnProcessHandle() : -1;
    std::array<iovec, kRunsACall> ranges;
    for (std::size_t i = 0; i < Runs.size();) {
        if (handle < 0) {
            if (ReleaseMappedRun(Runs[i])) released += Runs[i].Size;
            ++i;
            continue;
        }
        const std::size_t n = std::min(kRunsACall, Runs.size() - i);
        std::size_t asked = 0;
        for (std::size_t k = 0; k < n; ++k) {
            ranges[k] = {Runs[i + k].At, Runs[i + k].Size};
            asked += Runs[i + k].Size;
        }
#if defined(SYS_process_madvise)
        const long r = syscall(SYS_process_madvise, handle, ranges.data(), n, MADV_DONTNEED, 0);
#else
        const long r = -1;
#endif
        std::size_t done = r > 0 ? static_cast<std::size_t>(r) : 0;
        if (done == asked) {
            released += asked;
            i += n;
            continue;
        }
        // The call stopped at a range it could not take: those before it went, the one it
        // stopped at goes on its own (a part of it may have gone), the call goes on after it.
        const std::size_t end = i + n;
        while (i < end && done >= Runs[i].Size) {
            done -= Runs[i].Size;
            released += Runs[i].Size;
            ++i;
        }
        if (i < end) {
            if (ReleaseMappedRun(Runs[i])) released += Runs[i].Size;
            ++i;
        }
    }
    return released;
}

#if ZX_ADDRESS_SANITIZER

// The leak checker reads only heap chunks for pointers: a block from the heap keeps what its
// slots point to from being reported as leaked.
std::byte* AllocateAlignedBlock(std::size_t Size) {
    return static_cast<std::byte*>(::operator new(Size, std::align_val_t(Size)));
}

void FreeAlignedBlock(std::byte* Block, std::size_t Size) noexcept {
    if (!Block) return;
    ASAN_UNPOISON_MEMORY_REGION(Block, Size);
    ::operator delete(Block, std::align_val_t(Size));
}

// Heap memory: there are no pages to make ahead of their first use.
void PrepareMemory(std::byte*, std::size_t) noexcept {}

// Heap memory is not the block's own to unmap: the pages read as zeros, as given back ones do.
bool ReleaseMemoryPages(std::byte* P, std::size_t Size) noexcept {
    ASAN_UNPOISON_MEMORY_REGION(P, Size);
    std::memset(P, 0, Size);
    ASAN_POISON_MEMORY_REGION(P, Size);
    return true;
}

std::size_t ReleaseMemoryPageRuns(std::span<const tPageRun> Runs) noexcept {
    std::size_t released = 0;
    for (const tPageRun& r : Runs)
        if (ReleaseMemoryPages(r.At, r.Size)) released += r.Size;
    return released;
}

void PoisonMemory(const std::byte* P, std::size_t Size) noexcept { ASAN_POISON_MEMORY_REGION(P, Size); }
void UnpoisonMemory(const std::byte* P, std::size_t Size) noexcept { ASAN_UNPOISON_MEMORY_REGION(P, Size); }

#else

namespace {

// The runs of each block size, for the blocks of AllocateAlignedBlock. They live to the
// process's end: a block may go back while static objects are destroyed.
constexpr std::size_t kRunBytes = std::size_t(64) << 20;

struct tRunsBySize {
    std::mutex Lock;
    std::array<std::optional<tBlockRuns>, 64> Runs;
};

union tLastingRuns {
    tRunsBySize Value;
    tLastingRuns() : Value() {}
    ~tLastingRuns() {}
};

tBlockRuns& RunsOf(std::size_t Size) {
    static tLastingRuns all;
    std::lock_guard<std::mutex> lock(all.Value.Lock);
    std::optional<tBlockRuns>& runs = all.Value.Runs[std::countr_zero(Size)];
    if (!runs) runs.emplace(Size, std::clamp<std::size_t>(kRunBytes / Size, 1, 64));
    return *runs;
}

} // namespace

std::byte* AllocateAlignedBlock(std::size_t Size) { return RunsOf(Size).Allocate(); }

void FreeAlignedBlock(std::byte* Block, std::size_t Size) noexcept {
    if (Block) RunsOf(Size).Free(Block);
}

void PrepareMemory(std::byte* P, std::size_t Size) noexcept {
    // A kernel without the call leaves the pages to their faults.
    madvise(P, Size, MADV_POPULATE_WRITE);
}

bool ReleaseMemoryPages(std::byte* P, std::size_t Size) noexcept { return madvise(P, Size, MADV_DONTNEED) == 0; }

std::size_t ReleaseMemoryPageRuns(std::span<const tPageRun> Runs) noexcept { return ReleaseMappedPageRuns(Runs); }

#endif

} // namespace zx
