#pragma once
// An engine peer on 127.0.0.1 that the engine word link connects to: what the console sends
// is read from it, what the engine sends is written into it and taken by the receive loop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/EngineServices.h"
#include "links/EngineMessages.h"
#include "links/EngineMessenger.h"
#include "links/EngineReceive.h"
#include "platform/Sockets.h"
#include "tests/TestHex.h"
#include "tests/links/LinkTestSupport.h"

namespace testsupport {

struct tEnginePeerFixture : ::testing::Test {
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
    void EngineSends(const std::string& HexBytes) {
        auto b = Hex(HexBytes);
        ASSERT_EQ(Engine.Send(b.data(), static_cast<int32_t>(b.size()), 1000), static_cast<int32_t>(b.size()));
    }
    // The engine's bytes, once all of them have reached the link, go through one receive loop.
    void Deliver(const std::string& HexBytes) {
        const int32_t words = static_cast<int32_t>(Hex(HexBytes).size() / 4);
        const int32_t before = zx::EngineMessenger()->WordCount;
        EngineSends(HexBytes);
        ASSERT_TRUE(WaitUntil([&] {
            zx::ReadEngineWords();
            return zx::EngineMessenger()->WordCount >= before + words;
        }));
        zx::ReceiveEngineMessages();
    }
    std::string EngineReads(size_t Count) { return PeerReads(Engine, Count); }
    bool NothingMore() { return !Engine.WaitReadable(30); }
};

} // namespace testsupport
