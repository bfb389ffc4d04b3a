/*
 * Turns values into a flat run of bytes and back again. The writer appends to a vector that the
 * caller owns and must keep alive; the reader moves one position forward through a span it does
 * not copy. Wider fields are built from narrower ones, so the layout depends on neither the host's
 * byte order nor struct padding. The bytes carry no field marks, so reading must repeat the
 * writer's calls in the same order and widths.
 */
#pragma once
// Little-endian field-by-field packing of stored and sent records.
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/ShortString.h"

namespace zx {

class tByteWriter {
public:
    explicit tByteWriter(std::vector<uint8_t>& out) : FOut(out) {}
    void U8(uint8_t v) { FOut.push_back(v); }
    void I8(int8_t v) { U8(static_cast<uint8_t>(v)); }
    void Bool(bool v) { U8(v ? 1 : 0); }
    void U16(uint16_t v) { U8(v & 0xFF); U8(v >> 8); }
    void I16(int16_t v) { U16(static_cast<uint16_t>(v)); }
    // Low half first: 0x12345678 goes out as 78 56 34 12.
    void U32(uint32_t v) { U16(v & 0xFFFF); U16(v >> 16); }
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void U64(uint64_t v) { U32(static_cast<uint32_t>(v)); U32(static_cast<uint32_t>(v >> 32)); }
    void I64(int64_t v) { U64(static_cast<uint64_t>(v)); }
    void F32(float v) { uint32_t u; std::memcpy(&u, &v, 4); U32(u); }
    void F64(double v) { uint64_t u; std::memcpy(&u, &v, 8); U64(u); }
    void Bytes(const void* p, size_t n) {
        auto b = static_cast<const uint8_t*>(p);
        FOut.insert(FOut.end(), b, b + n);
    }
    void Zeros(size_t n) { FOut.insert(FOut.end(), n, 0); }
    // Takes N + 1 bytes whatever the text's length, so later fields keep their offsets.
    template <size_t N> void Short(const tShortString<N>& s) {
        uint8_t buf[N + 1];
        s.ToBytes(buf);
        Bytes(buf, N + 1);
    }
    size_t Size() const { return FOut.size(); }

private:
    std::vector<uint8_t>& FOut;
};

// Reads fields from a byte range; a field that does not fit raises the damaged-file error
// with Base + offset as position, so nothing is read outside the range.
class tByteReader {
public:
    explicit tByteReader(std::span<const uint8_t> data, uint64_t base = 0) : FData(data), FBase(base) {}
    uint8_t U8() { Need(1); return FData[FPos++]; }
    int8_t I8() { return static_cast<int8_t>(U8()); }
    bool Bool() { return U8() != 0; }
    uint16_t U16() { Need(2); uint16_t v = FData[FPos] | (FData[FPos + 1] << 8); FPos += 2; return v; }
    int16_t I16() { return static_cast<int16_t>(U16()); }
    // Two statements fix the order of the reads, which a single expression would leave open. With
    // three bytes left the low half is consumed before the error is raised.
    uint32_t U32() { uint32_t lo = U16(); uint32_t hi = U16(); return lo | (hi << 16); }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    uint64_t U64() { uint64_t lo = U32(); uint64_t hi = U32(); return lo | (hi << 32); }
    int64_t I64() { return static_cast<int64_t>(U64()); }
    float F32() { uint32_t u = U32(); float v; std::memcpy(&v, &u, 4); return v; }
    double F64() { uint64_t u = U64(); double v; std::memcpy(&v, &u, 8); return v; }
    void Bytes(void* p, size_t n) { Need(n); std::memcpy(p, FData.data() + FPos, n); FPos += n; }
    void Skip(size_t n) { Need(n); FPos += n; }
    template <size_t N> void Short(tShortString<N>& s) {
        Need(N + 1);
        s.FromBytes(FData.data() + FPos);
        FPos += N + 1;
    }
    size_t Position() const { return FPos; }
    size_t Remaining() const { return FData.size() - FPos; }

private:
    void Need(size_t n) const {
        // FPos never passes the end, so the subtraction cannot wrap; testing FPos + n instead
        // could overflow for a huge n.
        if (n > FData.size() - FPos) RaiseUnexpectedEnd(FBase + FPos);
    }
    std::span<const uint8_t> FData;
    uint64_t FBase;
    size_t FPos = 0;
};

} // namespace zx
