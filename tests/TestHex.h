#pragma once
// Hex fixtures for byte-layout tests: "01 02 ff" -> {1, 2, 255}.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

inline std::vector<uint8_t> Hex(const std::string& text) {
    std::vector<uint8_t> out;
    int nibble = -1;
    for (char c : text) {
        int v;
        if (c >= '0' && c <= '9') v = c - '0';
        else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
        else continue;
        if (nibble < 0) nibble = v;
        else {
            out.push_back(static_cast<uint8_t>(nibble * 16 + v));
            nibble = -1;
        }
    }
    return out;
}

inline std::string ToHex(const std::vector<uint8_t>& bytes) {
    std::string s;
    char buf[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(buf, sizeof buf, i ? " %02x" : "%02x", bytes[i]);
        s += buf;
    }
    return s;
}

// N zero bytes in hex, each with a blank before it (to follow other hex text).
inline std::string ZeroHex(size_t N) {
    std::string s;
    for (size_t i = 0; i < N; ++i) s += " 00";
    return s;
}

template <size_t N> std::string ToHex(const std::array<uint8_t, N>& bytes) {
    return ToHex(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

// Upper-case digits without spaces: "0A0B0C0D".
template <size_t N> std::string HexDigits(const std::array<uint8_t, N>& bytes) {
    std::string s;
    char buf[4];
    for (uint8_t b : bytes) {
        std::snprintf(buf, sizeof buf, "%02X", b);
        s += buf;
    }
    return s;
}

// Writes the bytes of a hex text into a buffer at an offset.
inline void PokeHex(std::vector<uint8_t>& Buffer, size_t At, const std::string& HexText) {
    const std::vector<uint8_t> v = Hex(HexText);
    std::copy(v.begin(), v.end(), Buffer.begin() + std::ptrdiff_t(At));
}
