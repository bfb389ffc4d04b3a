#pragma once
// Fixed-capacity 8-bit string of stored records: a length byte and N character bytes.
// Assignment cuts to N characters; the bytes are kept as they are (Windows-1252).
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace zx {

template <size_t N>
class tShortString {
    static_assert(N >= 1 && N <= 255, "a short string holds 1..255 characters");

public:
    static constexpr size_t Capacity = N;
    static constexpr size_t StoredSize = N + 1;

    tShortString() { FData.fill(0); }
    tShortString(std::string_view s) { Assign(s); }
    tShortString(const char* s) { Assign(s ? std::string_view(s) : std::string_view()); }
    tShortString(const std::string& s) { Assign(s); }

    tShortString& operator=(std::string_view s) { Assign(s); return *this; }
    tShortString& operator=(const std::string& s) { Assign(s); return *this; }
    tShortString& operator=(const char* s) { Assign(s ? std::string_view(s) : std::string_view()); return *this; }

    void Assign(std::string_view s) {
        FData.fill(0);
        FLen = static_cast<uint8_t>(std::min(s.size(), N));
        std::memcpy(FData.data(), s.data(), FLen);
    }

    size_t size() const { return FLen; }
    size_t length() const { return FLen; }
    bool empty() const { return FLen == 0; }
    std::string str() const { return std::string(FData.data(), FLen); }
    operator std::string() const { return str(); }
    std::string_view view() const { return std::string_view(FData.data(), FLen); }
    char operator[](size_t i) const { return FData[i]; }

    // Stored form: length byte, then N bytes (unused ones as they were read or zero).
    void ToBytes(uint8_t* out) const {
        out[0] = FLen;
        std::memcpy(out + 1, FData.data(), N);
    }
    // A stored length above N is cut to N so nothing reads outside the record.
    void FromBytes(const uint8_t* in) {
        FLen = std::min<uint8_t>(in[0], static_cast<uint8_t>(N));
        std::memcpy(FData.data(), in + 1, N);
    }

    friend bool operator==(const tShortString& a, const tShortString& b) { return a.view() == b.view(); }
    friend bool operator==(const tShortString& a, std::string_view b) { return a.view() == b; }

private:
    uint8_t FLen = 0;
    std::array<char, N> FData;
};

} // namespace zx
