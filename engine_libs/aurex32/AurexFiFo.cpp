/*
 * Keeps fixed-size elements in a byte ring whose positions wrap by masking, which is why its size
 * must be a power of two. Store writes at InPos and Retrieve reads at OutPos; equal positions mean
 * empty, so Store refuses the element that would make them meet. tLongFiFo fixes the element at
 * four bytes.
 */
#include "engine_libs/aurex32/AurexFiFo.h"

#include <cstring>

namespace zx::aurex {

namespace {
bool PowerOfTwo(uint32_t n) { return n && !(n & (n - 1)); }
} // namespace

tFiFo::tFiFo(uint32_t ElementSize_, uint32_t FiFoSize)
    : ElementSize(ElementSize_), SizeMask(FiFoSize - 1), Buffer(new uint8_t[FiFoSize]) {}

std::unique_ptr<tFiFo> tFiFo::Create(uint32_t ElementSize, uint32_t FiFoSize) {
    // The whole-multiple rule keeps an element from straddling the end of the buffer.
    if (!ElementSize || !PowerOfTwo(FiFoSize) || FiFoSize % ElementSize) return nullptr;
    return std::unique_ptr<tFiFo>(new tFiFo(ElementSize, FiFoSize));
}

void tFiFo::Clear() {
    if (Busy) return;
    InPos = OutPos = Count = 0;
}

bool tFiFo::Full() const { return IncPos(InPos) == OutPos; }
bool tFiFo::Empty() const { return InPos == OutPos; }

bool tFiFo::Store(const void* E) {
    if (Busy) return false;
    Busy = 1;
    const uint32_t next = IncPos(InPos);
    if (next == OutPos) {
        Busy = 0;
        return false;
    }
    MoveVar(E, Buffer.get() + InPos);
    InPos = next;
    ++Count;
    Busy = 0;
    return true;
}

bool tFiFo::Retrieve(void* E) {
    if (Busy) return false;
    Busy = 1;
    if (Empty()) {
        Busy = 0;
        return false;
    }
    MoveVar(Buffer.get() + OutPos, E);
    OutPos = IncPos(OutPos);
    --Count;
    Busy = 0;
    return true;
}

bool tFiFo::Peek(void* E) const {
    if (Empty()) return false;
    MoveVar(Buffer.get() + OutPos, E);
    return true;
}

uint8_t tFiFo::SpaceUsed() const {
    // In a 16-byte ring with InPos 4 and OutPos 12, the masked difference is 8, giving 128. The
    // free slot keeps the result below 256.
    return static_cast<uint8_t>(static_cast<uint64_t>((InPos - OutPos) & SizeMask) * 256 / (uint64_t{SizeMask} + 1));
}

uint32_t tFiFo::SpaceFree() const { return ((OutPos - InPos - 1) & SizeMask) / ElementSize; }

void tFiFo::MoveVar(const void* From, void* To) const { std::memcpy(To, From, ElementSize); }

std::unique_ptr<tLongFiFo> tLongFiFo::Create(uint32_t Entries) {
    // Rounds up to a power of two: 5 entries need 20 bytes and get 32, which holds 7 words beside
    // the free slot.
    uint32_t bytes = Entries * 4;
    if (!PowerOfTwo(bytes)) {
        uint32_t p = 1;
        while (p < bytes) p <<= 1;
        bytes = p;
    }
    return std::unique_ptr<tLongFiFo>(new tLongFiFo(bytes));
}

void tLongFiFo::MoveVar(const void* From, void* To) const { std::memcpy(To, From, 4); }

} // namespace zx::aurex
