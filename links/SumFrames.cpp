#include "links/SumFrames.h"

namespace zx {

tSumFrameState SumFrameState(std::span<const uint8_t> Bytes, uint8_t MinLength) {
    if (Bytes.empty()) return tSumFrameState::sfIncomplete;
    const size_t L = Bytes[0];
    if (L < MinLength || L == 0) return tSumFrameState::sfInvalid;
    if (Bytes.size() <= L) return tSumFrameState::sfIncomplete;
    if (L < 2) return tSumFrameState::sfInvalid;
    uint32_t sum = 0;
    for (size_t i = 0; i < L; ++i) sum += Bytes[i];
    return static_cast<uint8_t>(sum) == Bytes[L] ? tSumFrameState::sfValid : tSumFrameState::sfInvalid;
}

size_t SumFrameSkip(std::span<const uint8_t> Bytes, uint8_t MinLength) {
    if (Bytes.empty()) return 0;
    const size_t L = Bytes[0];
    if (L < MinLength || L == 0) return 1;
    if (Bytes.size() <= L) return 0;   // not complete: nothing to judge yet
    // Good frames right behind the length byte that fill the damaged frame to its end: the
    // length byte was a stray one (a byte too many after the frame before), and dropping the
    // frame would throw the good ones away with it.
    for (size_t at = 1; at <= L;) {
        if (SumFrameState(Bytes.subspan(at), MinLength) != tSumFrameState::sfValid) break;
        at += static_cast<size_t>(Bytes[at]) + 1;
        if (at > L) return 1;
    }
    switch (SumFrameState(Bytes.subspan(L + 1), MinLength)) {
    case tSumFrameState::sfValid: return L + 1;
    // Dropping the frame now could throw away the start of good frames when its length byte
    // was a stray one: the frame behind tells.
    case tSumFrameState::sfIncomplete: return 0;
    case tSumFrameState::sfInvalid: break;
    }
    // Two damaged frames in a row: the length bytes were not frame starts. A peer that cut a
    // frame and then sends good ones would otherwise stay out of step with them for good.
    size_t firstIncomplete = 0;
    for (size_t i = 1; i < Bytes.size(); ++i) {
        const tSumFrameState s = SumFrameState(Bytes.subspan(i), MinLength);
        if (s == tSumFrameState::sfValid) return i;
        if (s == tSumFrameState::sfIncomplete && firstIncomplete == 0) firstIncomplete = i;
    }
    return firstIncomplete != 0 ? firstIncomplete : Bytes.size();
}

} // namespace zx
