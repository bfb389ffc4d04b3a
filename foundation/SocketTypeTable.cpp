#include "foundation/SocketTypeTable.h"

#include <array>

namespace zx {

namespace {

// One entry per socket type 0..87. Only the mic/line inputs (type 2) switch between line and
// mic and carry phantom power, which their line mode takes away.
constexpr std::array<uint8_t, 88> FirstBytes = [] {
    std::array<uint8_t, 88> t{};
    t[2] = stfPhantomInMicOnly;
    return t;
}();

} // namespace

uint8_t SocketTypeFlags(uint8_t SocketType) {
    return SocketType < FirstBytes.size() ? FirstBytes[SocketType] : 0;
}

} // namespace zx
