/*
 * Moves fixed-size elements through a ring whose positions are byte offsets, and limits requests
 * to the main window to one pending per code. Store and Retrieve take the lock and leave the work
 * to their Locked halves; a subclass that holds the lock must call those halves, because the mutex
 * is not recursive. Answers read without the lock can be out of date once the caller acts on them.
 */
#include "foundation/FiFo.h"

#include <cstring>
#include <utility>

#include "platform/Exceptions.h"
#include "platform/MainThread.h"
#include "platform/UnitState.h"

namespace zx {

namespace {

constexpr uint32_t kRequestMessage = 1297;

bool IsPowerOfTwo(int32_t n) {
    return n > 0 && (n & (n - 1)) == 0;
}

} // namespace

tFiFo::tFiFo(int32_t aElementSize, int32_t FiFoSize)
    : FElementSize(aElementSize), FSizeMask(FiFoSize - 1) {
    // The size 0 that FiFoBufferSize returns on failure is refused here. An element size that
    // divides a power of two is one itself, so no element runs past the end of the buffer.
    if (aElementSize <= 0 || !IsPowerOfTwo(FiFoSize) || FiFoSize % aElementSize != 0)
        throw EGeneralError("tFiFo.Create failed");
    FBuffer = std::make_unique<uint8_t[]>(size_t(FiFoSize));
}

void tFiFo::Swap(tFiFo& Other) {
    // A swap with itself must stop here, since the same mutex cannot be locked twice.
    if (&Other == this) return;
    if (Other.FElementSize != FElementSize) throw EGeneralError("tFiFo.Swap failed");
    std::scoped_lock guard(Lock, Other.Lock);
    std::swap(FSizeMask, Other.FSizeMask);
    std::swap(FBuffer, Other.FBuffer);
    for (auto [mine, theirs] : {std::pair{&FInPos, &Other.FInPos}, std::pair{&FOutPos, &Other.FOutPos},
                                std::pair{&FCount, &Other.FCount}})
        theirs->store(mine->exchange(theirs->load(std::memory_order_acquire), std::memory_order_acq_rel),
                      std::memory_order_release);
    // Both counters go up instead of changing places, so a reader comparing two values of Stores
    // sees that the contents changed.
    for (std::atomic<uint64_t>* stores : {&FStores, &Other.FStores})
        stores->store(stores->load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

void tFiFo::Clear() {
    std::lock_guard guard(Lock);
    FInPos.store(0, std::memory_order_release);
    FOutPos.store(0, std::memory_order_release);
    FCount.store(0, std::memory_order_release);
}

bool tFiFo::Full() const {
    return ((InPos() + FElementSize) & FSizeMask) == OutPos();
}

bool tFiFo::Empty() const {
    return OutPos() == InPos();
}

bool tFiFo::StoreLocked(const void* E) {
    const int32_t in = FInPos.load(std::memory_order_relaxed);
    // A 16-byte ring of 2-byte elements has 8 slots and refuses the eighth element, as a full ring
    // would otherwise look empty.
    const int32_t next = (in + FElementSize) & FSizeMask;
    if (next == FOutPos.load(std::memory_order_relaxed)) return false;
    MoveVar(E, Slot(in));
    FInPos.store(next, std::memory_order_release);
    FCount.fetch_add(1, std::memory_order_release);
    FStores.store(FStores.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    return true;
}

bool tFiFo::RetrieveLocked(void* E) {
    const int32_t out = FOutPos.load(std::memory_order_relaxed);
    if (out == FInPos.load(std::memory_order_relaxed)) return false;
    MoveVar(Slot(out), E);
    FOutPos.store((out + FElementSize) & FSizeMask, std::memory_order_release);
    FCount.fetch_sub(1, std::memory_order_release);
    return true;
}

bool tFiFo::Store(const void* E) {
    std::lock_guard guard(Lock);
    return StoreLocked(E);
}

bool tFiFo::Retrieve(void* E) {
    std::lock_guard guard(Lock);
    return RetrieveLocked(E);
}

// Locked as well, so that a reader on another thread never hands out a torn element.
bool tFiFo::Peek(void* E) {
    std::lock_guard guard(Lock);
    const int32_t out = FOutPos.load(std::memory_order_relaxed);
    if (out == FInPos.load(std::memory_order_relaxed)) return false;
    MoveVar(Slot(out), E);
    return true;
}

uint8_t tFiFo::SpaceUsed() const {
    // The mask undoes the wrap: in a 16-byte ring with in at 2 and out at 12, -10 & 15 gives 6
    // bytes, reported as 96.
    const int64_t used = (InPos() - OutPos()) & FSizeMask;
    return static_cast<uint8_t>(used * 256 / (int64_t(FSizeMask) + 1));
}

int32_t tFiFo::SpaceFree() const {
    return ((OutPos() - InPos() - 1) & FSizeMask) / FElementSize;
}

int32_t tFiFo::StoreBuffer(const void* Buffer, int32_t Count) {
    // Held for the whole run, so elements from other threads cannot land between these.
    std::lock_guard guard(Lock);
    const auto* from = static_cast<const uint8_t*>(Buffer);
    int32_t stored = 0;
    while (stored < Count && StoreLocked(from + int64_t(stored) * FElementSize)) ++stored;
    return stored * FElementSize;
}

void tFiFo::MoveVar(const void* From, void* To) const {
    std::memcpy(To, From, size_t(FElementSize));
}

int32_t FiFoBufferSize(int32_t Entries, int32_t ElementSize) {
    if (Entries <= 0 || ElementSize <= 0) return 0;
    // Counted in 64 bits so that neither the product nor the doubling overflows: 5 entries of 2
    // bytes need 10 and get 16.
    const int64_t bytes = int64_t(Entries) * ElementSize;
    int64_t size = 1;
    while (size < bytes) size <<= 1;
    return size > INT32_MAX ? 0 : int32_t(size);
}

tWordFiFo::tWordFiFo(int32_t Entries) : tFiFo(2, FiFoBufferSize(Entries, 2)) {}

void tWordFiFo::MoveVar(const void* From, void* To) const {
    std::memcpy(To, From, sizeof(uint16_t));
}

tLongFiFo::tLongFiFo(int32_t Entries) : tFiFo(4, FiFoBufferSize(Entries, 4)) {}

void tLongFiFo::MoveVar(const void* From, void* To) const {
    std::memcpy(To, From, sizeof(uint32_t));
}

void PostMessageOnce(uint8_t Code, intptr_t LParam) {
    auto& word = FiFoGlobals().PendingRequests[Code >> 6];
    // Code 200 is bit 8 of word 3. The bit is set before posting, as the main thread could
    // otherwise clear it first and leave it set for good.
    const uint64_t bit = uint64_t(1) << (Code & 63);
    // Test-and-set: of several threads only the one that set the bit posts.
    if (word.fetch_or(bit, std::memory_order_acq_rel) & bit) return;
    // A failed post gives the bit back, or this code could never be posted again.
    if (!MainThreadQueue().PostMessage(kRequestMessage, Code, LParam))
        word.fetch_and(~bit, std::memory_order_acq_rel);
}

void ClearMessageOnce(uint8_t Code) {
    FiFoGlobals().PendingRequests[Code >> 6].fetch_and(~(uint64_t(1) << (Code & 63)), std::memory_order_acq_rel);
}

tFiFoGlobals& FiFoGlobals() {
    static tFiFoGlobals globals;
    return globals;
}

void ResetFiFoGlobals() {
    for (auto& word : FiFoGlobals().PendingRequests) word.store(0);
}

[[maybe_unused]] const bool FiFoResetRegistered = RegisterUnitReset("FiFo", &ResetFiFoGlobals);

} // namespace zx
