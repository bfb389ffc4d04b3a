#pragma once
// Fixtures of the monitoring sections' tests: streams over hand-written bytes read as a given
// session version, and the 96 node bytes of a feed matrix written out from its non-zero nodes.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "foundation/PXLists.h"
#include "tests/TestHex.h"

namespace zx::iotest {

// A stream over the hex bytes, read as a file of that session version.
struct tHexStream : tPXStream {
    explicit tHexStream(const std::string& HexText, uint16_t Version = 2219) : tPXStream(Hex(HexText)) {
        Context.FileVersion = Version;
    }
};

// The 24 nodes, node 0 first: each listed node's 4 bytes as written, zeros elsewhere.
inline std::string NodesHex(const std::map<int, std::string>& Nodes) {
    std::string s;
    for (int n = 0; n < 24; ++n) {
        const auto it = Nodes.find(n);
        s += (it == Nodes.end() ? "00 00 00 00" : it->second) + " ";
    }
    return s;
}

// Little-endian bytes of some single-precision gains.
inline const std::string k1_0 = "00 00 80 3f";
inline const std::string k0_5 = "00 00 00 3f";
inline const std::string k0_25 = "00 00 80 3e";
inline const std::string k0_7079 = "ef 38 35 3f";

// Mono leg 0 at the defaults (normal and solo alike): row 0 of the feed tables.
inline std::string MonoDefaultNodesHex() {
    std::map<int, std::string> m{{0, k1_0}};
    for (int n : {1, 2, 3, 5, 6, 8, 10, 12, 16, 20}) m[n] = k0_7079;
    return NodesHex(m);
}

} // namespace zx::iotest
