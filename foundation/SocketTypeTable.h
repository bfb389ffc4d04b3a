#pragma once
// The socket type table: what the sockets of each type do beyond their control set.
#include <cstdint>

namespace zx {

// Flag 2 of a socket type's first byte: its phantom power works only in mic mode.
inline constexpr uint8_t stfPhantomInMicOnly = 2;

// The first byte of the socket type's entry; 0 for a type the table does not hold.
uint8_t SocketTypeFlags(uint8_t SocketType);

} // namespace zx
