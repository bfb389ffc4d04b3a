#pragma once
// Streams over hand-written bytes and a clean state for the macro, encoder and channel macro
// tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/PXLists.h"
#include "tests/TestHex.h"
#include "tests/foundation/TreeTestSupport.h"

namespace zx::macrotest {

// A stream for reading the bytes, as a file of that version wrote them.
class tReading : public tPXStream {
public:
    explicit tReading(const std::string& HexText, uint16_t Version = 2219) : tPXStream(Hex(HexText)) {
        Context.FileVersion = Version;
    }
};

// The bytes a store writes.
template <class F> std::vector<uint8_t> Written(F Store) {
    tPXStream S;
    Store(S);
    return S.Bytes();
}

// A name as stored: the length byte, the characters, zeros up to 31 characters.
inline std::string NameHex(const std::string& Text) {
    std::string h;
    char b[4];
    std::snprintf(b, sizeof b, "%02x ", static_cast<unsigned>(Text.size()));
    h += b;
    for (size_t i = 0; i < 31; ++i) {
        std::snprintf(b, sizeof b, "%02x ", i < Text.size() ? static_cast<unsigned char>(Text[i]) : 0u);
        h += b;
    }
    return h;
}

class MacroFixture : public treetest::TreeFixture {};

} // namespace zx::macrotest
