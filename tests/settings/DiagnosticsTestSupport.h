#pragma once
// Links the diagnostics tests put in place of the surfaces, the local I/O board and the
// switcher: a messenger whose identity, temperature, dual state and queue fills the test sets.
#include <cstdint>
#include <memory>
#include <string>

#include "links/DualSwitchers.h"
#include "links/LocalIOInterface.h"
#include "surfaces/SurfaceMessenger.h"

namespace diagtest {

class tFakeMessenger : public zx::tSurfaceMessenger {
public:
    // Open: the port has reported lately.
    tFakeMessenger(bool Open, uint16_t HardwareID, uint16_t Firmware, uint16_t Temperature) {
        AYTCount = Open ? 10 : 0;
        fHardwareID = HardwareID;
        fFirmwareVersion = Firmware;
        fTemperature = Temperature;
    }
    uint8_t SendQueueSpaceUsed() override { return SendFill; }
    uint8_t ReceiveQueueSpaceUsed() override { return ReceiveFill; }
    bool ClearOutputQueue() override { return false; }
    void SendBytes(const uint8_t*, int32_t) override {}
    int32_t ReceiveBytes(uint8_t*, int32_t) override { return 0; }
    void ServiceAYT() override {}
    uint8_t SendFill = 0, ReceiveFill = 0;
};

// Surface port Port gets a messenger; the list grows to hold it.
inline tFakeMessenger& PutSurface(int32_t Port, bool Open, uint16_t HardwareID = 1, uint16_t Firmware = 0,
                                  uint16_t Temperature = 0) {
    auto& list = zx::SurfaceMessengers();
    if (list.size() <= static_cast<size_t>(Port)) list.resize(static_cast<size_t>(Port) + 1);
    auto m = std::make_unique<tFakeMessenger>(Open, HardwareID, Firmware, Temperature);
    tFakeMessenger& r = *m;
    r.SurfaceIndex = Port;
    list[static_cast<size_t>(Port)] = std::move(m);
    return r;
}

inline tFakeMessenger& PutLocalIO(bool Open, uint16_t HardwareID, uint16_t Temperature) {
    auto m = std::make_unique<tFakeMessenger>(Open, HardwareID, 0, Temperature);
    tFakeMessenger& r = *m;
    zx::LocalIOBoard().Messenger = std::move(m);
    return r;
}

inline tFakeMessenger& PutSwitcher(bool Open, uint16_t HardwareID, uint16_t Temperature) {
    zx::DualSwitcher1() = std::make_unique<zx::tDualSwitcher>();
    auto m = std::make_unique<tFakeMessenger>(Open, HardwareID, 0, Temperature);
    tFakeMessenger& r = *m;
    zx::DualSwitcher1()->Messenger = std::move(m);
    return r;
}

} // namespace diagtest
