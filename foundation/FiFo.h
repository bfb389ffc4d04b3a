#pragma once
// Fixed-size ring buffers that carry data between the link threads and the main thread,
// and the once-only request to the main window to drain a full queue.
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace zx {

// A ring of fixed-size elements. The buffer size is a power of two and one element slot
// always stays free, so that InPos = OutPos means empty. Store, Retrieve, StoreBuffer,
// Clear and Peek hold the FIFO's lock; Full, Empty, SpaceUsed and SpaceFree read the
// positions without it and give a snapshot.
class tFiFo {
public:
    // FiFoSize bytes; raises EGeneralError "tFiFo.Create failed" unless FiFoSize is a power
    // of two and a multiple of aElementSize.
    tFiFo(int32_t aElementSize, int32_t FiFoSize);
    virtual ~tFiFo() = default;
    tFiFo(const tFiFo&) = delete;
    tFiFo& operator=(const tFiFo&) = delete;

    virtual void Clear();
    virtual bool Full() const;
    virtual bool Empty() const;
    // Copies one element from E; false (and nothing changes) when full.
    virtual bool Store(const void* E);
    // Copies the oldest element to E and removes it; false (E untouched) when empty.
    virtual bool Retrieve(void* E);
    // Copies the oldest element to E without removing it; false when empty.
    virtual bool Peek(void* E);
    // Fill level in 256ths of the buffer.
    virtual uint8_t SpaceUsed() const;
    // Number of elements that can still be stored.
    virtual int32_t SpaceFree() const;

    // Stores up to Count elements from Buffer until the FIFO is full; returns the bytes stored.
    int32_t StoreBuffer(const void* Buffer, int32_t Count);

    // Exchanges buffers, sizes and contents with Other, whose elements must be of this size: a
    // FIFO made anew takes over a large buffer instead of allocating and clearing its own.
    void Swap(tFiFo& Other);

    int32_t ElementSize() const { return FElementSize; }
    int32_t SizeMask() const { return FSizeMask; }
    int32_t InPos() const { return FInPos.load(std::memory_order_acquire); }
    int32_t OutPos() const { return FOutPos.load(std::memory_order_acquire); }
    // Elements held (a snapshot).
    int32_t Count() const { return FCount.load(std::memory_order_acquire); }
    // Elements stored since the FIFO was made (a swap counts as one): equal twice, nothing was
    // stored in between.
    uint64_t Stores() const { return FStores.load(std::memory_order_acquire); }
    // Calls See with the bytes of each element held, oldest first, under Lock.
    template <class F> void ForEachElement(F See) const {
        std::lock_guard guard(Lock);
        for (int32_t pos = OutPos(); pos != InPos(); pos = (pos + FElementSize) & FSizeMask) See(Slot(pos));
    }

protected:
    // Copies one element.
    virtual void MoveVar(const void* From, void* To) const;

    // The unlocked parts of Store and Retrieve, for subclasses that hold Lock already.
    bool StoreLocked(const void* E);
    bool RetrieveLocked(void* E);
    uint8_t* Slot(int32_t Pos) { return FBuffer.get() + Pos; }
    const uint8_t* Slot(int32_t Pos) const { return FBuffer.get() + Pos; }

    // Takes out every element that Drop (given the element's bytes) names, in one pass; the
    // others keep their order. Taken out, not blanked: a queue that freed objects left behind
    // holds no more than before (the caller holds Lock).
    template <class F> void RemoveLocked(F Drop) {
        const int32_t in = FInPos.load(std::memory_order_relaxed);
        int32_t to = FOutPos.load(std::memory_order_relaxed);
        int32_t kept = 0;
        for (int32_t pos = to; pos != in; pos = (pos + FElementSize) & FSizeMask) {
            if (Drop(static_cast<const uint8_t*>(Slot(pos)))) continue;
            if (to != pos) std::memcpy(Slot(to), Slot(pos), size_t(FElementSize));
            to = (to + FElementSize) & FSizeMask;
            ++kept;
        }
        FInPos.store(to, std::memory_order_release);
        FCount.store(kept, std::memory_order_release);
    }

    mutable std::mutex Lock;

private:
    int32_t FElementSize;
    int32_t FSizeMask;
    std::atomic<int32_t> FInPos{0};
    std::atomic<int32_t> FOutPos{0};
    std::atomic<int32_t> FCount{0};
    std::atomic<uint64_t> FStores{0};   // written under Lock only
    std::unique_ptr<uint8_t[]> FBuffer;
};

#pragma GCC diagnostic push
// The typed Store, Retrieve and Peek hide the untyped ones on purpose: a typed queue takes only its own
// elements (an untyped overload beside them would make a call with 0 ambiguous).
#pragma GCC diagnostic ignored "-Woverloaded-virtual"
// 16-bit elements.
class tWordFiFo : public tFiFo {
public:
    // Entries × 2 bytes rounded up to a power of two.
    explicit tWordFiFo(int32_t Entries);
    bool Store(uint16_t E) { return tFiFo::Store(&E); }
    bool Retrieve(uint16_t& E) { return tFiFo::Retrieve(&E); }
    bool Peek(uint16_t& E) { return tFiFo::Peek(&E); }

protected:
    void MoveVar(const void* From, void* To) const override;
};

// 32-bit elements.
class tLongFiFo : public tFiFo {
public:
    // Entries × 4 bytes rounded up to a power of two.
    explicit tLongFiFo(int32_t Entries);
    bool Store(uint32_t E) { return tFiFo::Store(&E); }
    bool Retrieve(uint32_t& E) { return tFiFo::Retrieve(&E); }
    bool Peek(uint32_t& E) { return tFiFo::Peek(&E); }

protected:
    void MoveVar(const void* From, void* To) const override;
};

// Buffer size of a FIFO of Entries elements of ElementSize bytes: rounded up to a power
// of two; 0 (refused by tFiFo) when it does not fit.
int32_t FiFoBufferSize(int32_t Entries, int32_t ElementSize);

// Non-owning pointers to T. A pointer whose object goes away while queued is taken out by
// FilterOut, and Retrieve skips null entries.
template <class T>
class tPointerFiFo : public tFiFo {
public:
    // Entries pointers, the buffer rounded up to a power of two.
    explicit tPointerFiFo(int32_t Entries) : tFiFo(sizeof(T*), FiFoBufferSize(Entries, sizeof(T*))) {}

    bool Store(T* P) { return tFiFo::Store(&P); }
    // The oldest non-null pointer; false when none is left.
    bool Retrieve(T*& P) { return Retrieve(static_cast<void*>(&P)); }
    bool Peek(T*& P) { return tFiFo::Peek(&P); }

    bool Retrieve(void* E) override {
        std::lock_guard guard(Lock);
        T* p = nullptr;
        while (RetrieveLocked(&p)) {
            if (p) {
                MoveVar(&p, E);
                return true;
            }
        }
        return false;
    }

    // Takes out every queued entry equal to P.
    virtual void FilterOut(const T* P) {
        std::lock_guard guard(Lock);
        RemoveLocked([P](const uint8_t* E) { return Entry(E) == P; });
    }

    // The queued pointers, oldest first (a snapshot).
    std::vector<T*> Items() const {
        std::lock_guard guard(Lock);
        std::vector<T*> items;
        for (int32_t pos = OutPos(); pos != InPos(); pos = (pos + ElementSize()) & SizeMask()) items.push_back(Entry(Slot(pos)));
        return items;
    }

protected:
    static T* Entry(const uint8_t* E) {
        T* q;
        std::memcpy(&q, E, sizeof q);
        return q;
    }
};
#pragma GCC diagnostic pop

// Posts message 1297 (WParam = Code) to the main window unless a request with this code
// is still pending; safe from any thread: only one caller posts.
void PostMessageOnce(uint8_t Code, intptr_t LParam);
// Called by the main window when it has handled the request.
void ClearMessageOnce(uint8_t Code);

struct tFiFoGlobals {
    // One bit per request code: posted and not yet handled.
    std::array<std::atomic<uint64_t>, 4> PendingRequests{};
    bool Pending(uint8_t Code) const {
        return (PendingRequests[Code >> 6].load() >> (Code & 63)) & 1u;
    }
};

tFiFoGlobals& FiFoGlobals();
// No request pending (used by tests).
void ResetFiFoGlobals();

} // namespace zx
