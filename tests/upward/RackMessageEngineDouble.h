#pragma once
// A recording engine for rack messages: each data message's header, with its type, port and
// channel read back from the header bytes, and its data as sent (padded to whole words).
#include <cstdint>
#include <functional>
#include <span>

#include "foundation/EngineServices.h"
#include "foundation/Upward.h"

namespace testsupport {

struct tRackMessageEngineDouble : zx::tEngineServices {
    zx::tUpwardOverride<zx::tEngineServices> Registered{this};
    std::function<void(const zx::tEngineHeader& Header, uint16_t Type, uint8_t Port, uint16_t Channel,
                       std::span<const uint8_t> Data)>
        OnRackMessage;
    // Each one-word message, with its type, port and channel read back from the header bytes.
    std::function<void(uint16_t Type, uint8_t Port, uint16_t Channel, uint32_t Value)> OnMessage;

    void SendData(const zx::tEngineHeader& Header, std::span<const uint8_t> Data) override {
        const auto id = Header.IDbytes();
        if (OnRackMessage)
            OnRackMessage(Header, static_cast<uint16_t>(id[2] | id[3] << 8), id[4],
                          static_cast<uint16_t>(id[6] | id[7] << 8), Data);
    }
    void SendMessage(const zx::tEngineHeader& Header, uint32_t Value) override {
        const auto id = Header.IDbytes();
        if (OnMessage)
            OnMessage(static_cast<uint16_t>(id[2] | id[3] << 8), id[4], static_cast<uint16_t>(id[6] | id[7] << 8), Value);
    }
    void SendMessage8(const zx::tEngineHeader&, const std::array<uint8_t, 8>&) override {}
    void AddMeter(zx::tController&) override {}
    void RemoveMeter(zx::tController&) override {}
    void NetSendNullPoint(zx::tRTControl&) override {}
    void NetSendRTControlValue(zx::tRTControl&, uint8_t) override {}
};

// The card command's six bytes of a 2955 message (sent padded to eight).
inline std::span<const uint8_t> CardCommandBytes(std::span<const uint8_t> Data) {
    return Data.size() >= 6 ? Data.first(6) : Data;
}

} // namespace testsupport
