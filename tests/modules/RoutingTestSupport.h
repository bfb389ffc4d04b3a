#pragma once
// What the routing tests of the processing modules share: an engine link that records every
// message as its bytes in order, and input sockets that note their users and can refuse.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/EngineServices.h"
#include "foundation/Module.h"
#include "modules/ModuleFactory.h"
#include "tests/TestHex.h"
#include "tests/foundation/ModuleTestSupport.h"

namespace zx::routingtest {

// Every engine message in order as its bytes: the header, then the 32-bit value or the
// eight data bytes.
class tByteRecordingEngine : public moduletest::tRecordingEngine {
public:
    std::vector<std::string> Sent;

    void SendMessage(const tEngineHeader& H, uint32_t V) override {
        moduletest::tRecordingEngine::SendMessage(H, V);
        const auto hb = H.IDbytes();
        std::vector<uint8_t> b(hb.begin(), hb.end());
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(V >> (8 * i)));
        Sent.push_back(ToHex(b));
    }
    void SendMessage8(const tEngineHeader& H, const std::array<uint8_t, 8>& D) override {
        const auto hb = H.IDbytes();
        std::vector<uint8_t> b(hb.begin(), hb.end());
        b.insert(b.end(), D.begin(), D.end());
        Sent.push_back(ToHex(b));
    }
    void Clear() {
        Sent.clear();
        Messages.clear();
        MetersAdded.clear();
        MetersRemoved.clear();
    }
};

// An input socket that notes who uses it and can refuse. Its result signal is that of a
// local input: parameter 206, module 9, band 11, channel = socket index.
class tTestSocketModule : public tModule {
public:
    using tModule::tModule;
    struct tUse {
        tModule* By;
        bool InUse, FromSnapshot;
    };
    std::vector<tUse> Uses;
    static inline bool Refuse = false;

    bool SetSocketUse(tModule& ByModule, bool InUse, bool FromSnapshot) override {
        Uses.push_back({&ByModule, InUse, FromSnapshot});
        return !(InUse && Refuse);
    }
    tEngineHeader ResultSignalID() const override {
        tEngineHeader h;
        InitEngineHeaderBytes(206, 9, 0, h, 0, ID.Channel);
        h.Band = 11;
        return h;
    }
};

// An output socket that keeps what it is given and sends nothing itself. Its result signal
// is parameter 206, module 9, band 12, channel = socket index.
class tTestOutputSocketModule : public tModule {
public:
    using tModule::tModule;
    void ProcessOutput(tController&) override {}
    tEngineHeader ResultSignalID() const override {
        tEngineHeader h;
        InitEngineHeaderBytes(206, 9, 0, h, 0, ID.Channel);
        h.Band = 12;
        return h;
    }
};

// The processing modules, with test sockets on the socket inputs.
class tTestFactory : public tModuleFactory {
public:
    std::string ChannelModuleTypes(uint8_t ChannelType) override {
        return ProcessingModuleFactory().ChannelModuleTypes(ChannelType);
    }
    std::unique_ptr<tModule> CreateModule(tChannel& Channel, const tControlID& ID) override {
        if (ID.Module == 17) return std::make_unique<tTestSocketModule>(&Channel, ID);
        return ProcessingModuleFactory().CreateModule(Channel, ID);
    }
};

} // namespace zx::routingtest
