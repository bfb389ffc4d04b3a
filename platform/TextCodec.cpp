/*
 * Converts between Windows-1252 bytes and Unicode text, keeping no state. One table serves both
 * ways: indexed by byte when decoding, searched by code point when encoding. Because unassigned
 * bytes pass through as controls of the same value, any 8-bit text comes back unchanged from a
 * round trip through UTF-8.
 */
#include "platform/TextCodec.h"

#include <array>
#include <cstdint>

namespace zx {

namespace {

// Code points of the bytes $80..$9F; 0 marks the five unassigned bytes (kept as C1 controls).
constexpr std::array<char16_t, 32> kHighTable = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

uint32_t CodePointOf(uint8_t b) {
    if (b >= 0x80 && b <= 0x9F && kHighTable[b - 0x80] != 0) return kHighTable[b - 0x80];
    return b;
}

// Three bytes are enough, since the largest code point CodePointOf returns is 0x2122. The euro
// sign, 0x20AC, becomes E2 82 AC.
void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

char ByteOf(uint32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return char(cp);
    // The zero entries cannot match here, because code point 0 has already been returned above.
    for (size_t i = 0; i < kHighTable.size(); ++i)
        if (kHighTable[i] == cp) return char(0x80 + i);
    if (cp >= 0x80 && cp <= 0x9F) return char(cp);   // unassigned bytes came through as controls
    return '?';
}

} // namespace

std::string Win1252ToUtf8(std::string_view Text) {
    std::string out;
    out.reserve(Text.size());
    for (char c : Text) AppendUtf8(out, CodePointOf(uint8_t(c)));
    return out;
}

std::u16string Win1252ToUtf16(std::string_view Text) {
    std::u16string out;
    out.reserve(Text.size());
    // Every code point fits in 16 bits, so no surrogate pairs are needed.
    for (char c : Text) out += static_cast<char16_t>(CodePointOf(uint8_t(c)));
    return out;
}

std::string Utf8ToWin1252(std::string_view Text) {
    std::string out;
    out.reserve(Text.size());
    size_t i = 0;
    while (i < Text.size()) {
        uint8_t b = uint8_t(Text[i]);
        uint32_t cp = b;
        size_t len = 1;
        if (b >= 0xC0 && b < 0xE0) len = 2, cp = b & 0x1F;
        else if (b >= 0xE0 && b < 0xF0) len = 3, cp = b & 0x0F;
        else if (b >= 0xF0 && b < 0xF8) len = 4, cp = b & 0x07;
        // A sequence cut off by the end of the text is ruled out here, before the loop reads its
        // later bytes.
        bool valid = len > 1 && i + len <= Text.size();
        for (size_t k = 1; valid && k < len; ++k) {
            uint8_t c = uint8_t(Text[i + k]);
            if ((c & 0xC0) != 0x80) valid = false;
            else cp = (cp << 6) | (c & 0x3F);
        }
        if (len > 1 && !valid) {
            out += char(b);   // not UTF-8: taken as Latin-1
            // Only the lead byte is used up and the next one is examined afresh: E9 74 65 gives
            // E9, then "te".
            ++i;
            continue;
        }
        // Single bytes, including stray ones in 80..BF or F8..FF, are copied as they are.
        out += len == 1 ? char(b) : ByteOf(cp);
        i += len;
    }
    return out;
}

std::string FileNameToText(std::string_view FileName) { return Utf8ToWin1252(FileName); }

std::string TextToFileName(std::string_view Text) { return Win1252ToUtf8(Text); }

} // namespace zx
