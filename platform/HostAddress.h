#pragma once
// The machine's own network address, for panels that show or suggest addresses beside it.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zx {

// The dotted IPv4 address and subnet mask of the first interface that is up and not the
// loopback; false (both empty) when there is none.
bool HostNetworkAddress(std::string& Address, std::string& Mask);
// The machine's host name; "" when the system gives none.
std::string HostName();
// The machine's network adapters that are up, loopback left out, each once, in system order:
// the interface name stands for both the friendly name and the description.
struct tNetworkAdapter {
    std::string FriendlyName;
    std::string Description;
};
std::vector<tNetworkAdapter> NetworkAdapters();
// Every interface the system lists, up or down, loopback too: each name once, in system order.
std::vector<std::string> NetworkInterfaceNames();
// A dotted-decimal IPv4 address, in network byte order; false for any other text.
bool ParseIPv4Address(const std::string& Text, std::array<uint8_t, 4>& Address);

} // namespace zx
