#pragma once
// An engine peer on 127.0.0.1 for the engine word link, with the message layer as the console
// model's engine link: the link connects to it in SetUp, and the test reads what the console
// sent and writes what the engine sends, as hex bytes.
#include <gtest/gtest.h>

#include <string>

#include "foundation/EngineServices.h"
#include "links/EngineMessages.h"
#include "links/EngineMessenger.h"
#include "platform/Sockets.h"
#include "tests/TestHex.h"
#include "tests/links/LinkTestSupport.h"

namespace testsupport {

struct tEngineFixture : ::testing::Test {
    zx::tTcpListener Peer;
    zx::tTcpSocket Engine;
    zx::tEngineMessageServices Services;
    zx::tEngineServices* OldServices = nullptr;
    tMessageLines Lines;

    void SetUp() override {
        OldServices = zx::RegisterEngineServices(&Services);
        Engine = ConnectEnginePeer(Peer);
        ASSERT_TRUE(Engine.Active());
        ASSERT_TRUE(zx::EngineMessengerConnected());
    }
    void TearDown() override {
        zx::FreeEngineMessenger();
        zx::RegisterEngineServices(OldServices);
    }
    std::string EngineReads(size_t Count) { return PeerReads(Engine, Count); }
    bool NothingMore() { return !Engine.WaitReadable(30); }
    void EngineSends(const std::string& HexBytes) {
        auto b = Hex(HexBytes);
        ASSERT_EQ(Engine.Send(b.data(), static_cast<int32_t>(b.size()), 1000), static_cast<int32_t>(b.size()));
    }
    zx::tEngineHeader Header(uint16_t Type, uint16_t Band, uint16_t Channel = 0) {
        zx::tEngineHeader h;
        zx::InitEngineHeaderAddress(Type, Band, Channel, h, 0);
        return h;
    }
};

} // namespace testsupport
