#pragma once
// Frames that carry their own length and an 8-bit sum, as the surfaces and the cards send
// them: a length byte L, L - 1 message bytes (the first is the code), and the sum of the L
// bytes before it, mod 256. Nothing marks where a frame starts, so after a damaged or cut
// frame the receiver has to find the next one from the bytes alone.
#include <cstddef>
#include <cstdint>
#include <span>

namespace zx {

enum class tSumFrameState : uint8_t { sfIncomplete, sfValid, sfInvalid };

// The frame at the front of Bytes. A length byte below MinLength starts no frame at all;
// a frame needs a code byte, so L = 1 is never valid.
tSumFrameState SumFrameState(std::span<const uint8_t> Bytes, uint8_t MinLength);

// How many bytes to drop from the front of Bytes, whose front is not a valid frame (0: wait
// for more bytes):
// - a length byte below MinLength: that byte;
// - a whole frame whose sum is wrong while valid frames right behind its length byte fill it
//   to its end: that length byte (a stray one);
// - otherwise a whole frame whose sum is wrong is judged by the frame right behind it: when that one is
//   valid, the damaged frame goes; when it is not complete yet, the bytes wait; when it is
//   damaged too, the length bytes were no frame starts, and everything before the first valid
//   frame further on goes (before the first frame not complete yet when there is none; all
//   bytes when neither).
size_t SumFrameSkip(std::span<const uint8_t> Bytes, uint8_t MinLength);

} // namespace zx
