#pragma once
// What the console's local Dante device has reported about itself, as its information panel
// shows it.
#include <array>
#include <cstdint>
#include <string>

namespace zx {

struct tGeneralDanteInformation {
    bool Redundant = false;
    uint32_t SampleRate = 0;   // Hz
    std::string DeviceName;
};

struct tDanteInterfaceInfo {
    uint8_t Present = 0;
    uint8_t AutomaticIP = 0;   // DHCP in use
    std::array<uint8_t, 4> IPAddress{};
    std::array<uint8_t, 4> SubnetMask{};
    std::array<uint8_t, 4> DNSServer{};
    std::array<uint8_t, 4> Gateway{};
};

struct tLocalDanteState {
    tGeneralDanteInformation General;
    tDanteInterfaceInfo Primary;
    tDanteInterfaceInfo Secondary;
};
tLocalDanteState& LocalDanteState();

} // namespace zx
