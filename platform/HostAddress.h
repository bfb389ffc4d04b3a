#pragma once
// The machine's own network address, for panels that show or suggest addresses beside it.
#include <array>
#include <cstdint>
#include <string>

namespace zx {

// The dotted IPv4 address and subnet mask of the first interface that is up and not the
// loopback; false (both empty) when there is none.
bool HostNetworkAddress(std::string& Address, std::string& Mask);
// A dotted-decimal IPv4 address, in network byte order; false for any other text.
bool ParseIPv4Address(const std::string& Text, std::array<uint8_t, 4>& Address);

} // namespace zx
