/*
 * Answers questions about the machine's interfaces from the list that getifaddrs allocates. Each
 * walk copies what it needs into strings before freeifaddrs releases the list. An interface can
 * appear there several times, once for each of its addresses, so the functions that return names
 * drop repeats.
 */
#include "platform/HostAddress.h"

#include <algorithm>

#include <unistd.h>

#include <cstring>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include "platform/Sockets.h"

namespace zx {

bool HostNetworkAddress(std::string& Address, std::string& Mask) {
    Address.clear();
    Mask.clear();
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    for (const ifaddrs* i = list; i; i = i->ifa_next) {
        // An entry may come without an address, and the casts below hold for AF_INET alone, so
        // both are checked first.
        if (!i->ifa_addr || !i->ifa_netmask || i->ifa_addr->sa_family != AF_INET) continue;
        if (!(i->ifa_flags & IFF_UP) || (i->ifa_flags & IFF_LOOPBACK)) continue;
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr, text, sizeof text);
        Address = text;
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(i->ifa_netmask)->sin_addr, text, sizeof text);
        Mask = text;
        break;
    }
    freeifaddrs(list);
    return !Address.empty();
}

std::vector<tNetworkAdapter> NetworkAdapters() {
    std::vector<tNetworkAdapter> out;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return out;
    for (const ifaddrs* i = list; i; i = i->ifa_next) {
        if (!i->ifa_name || !(i->ifa_flags & IFF_UP) || (i->ifa_flags & IFF_LOOPBACK)) continue;
        const std::string name = i->ifa_name;
        bool seen = false;
        for (const auto& a : out) seen = seen || a.FriendlyName == name;
        // The description is cut to 132 bytes, the friendly name is kept whole.
        if (!seen) out.push_back({name, name.substr(0, 132)});
    }
    freeifaddrs(list);
    return out;
}

std::vector<std::string> NetworkInterfaceNames() {
    std::vector<std::string> out;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return out;
    for (const ifaddrs* i = list; i; i = i->ifa_next) {
        if (!i->ifa_name) continue;
        const std::string name = i->ifa_name;
        if (std::find(out.begin(), out.end(), name) == out.end()) out.push_back(name);
    }
    freeifaddrs(list);
    return out;
}

bool ParseIPv4Address(const std::string& Text, std::array<uint8_t, 4>& Address) {
    uint32_t networkOrder = 0;
    if (!ParseIPv4(Text, networkOrder)) return false;
    // Copied as the bytes lie in memory, without a swap; after a failed parse Address keeps what
    // it held.
    std::memcpy(Address.data(), &networkOrder, Address.size());
    return true;
}

std::string HostName() {
    char name[256] = {};
    // The last byte stays zero, so a name that fills the buffer is still terminated.
    if (gethostname(name, sizeof name - 1) != 0) return "";
    return name;
}

} // namespace zx
