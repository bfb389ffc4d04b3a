#pragma once
// The engine word link against an engine peer on 127.0.0.1: what the console sends is read
// back as bytes, what the engine sends is written as bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/EngineServices.h"
#include "links/EngineMessages.h"
#include "links/EngineMessenger.h"
#include "links/Optocore.h"
#include "platform/Sockets.h"
#include "tests/TestHex.h"
#include "tests/links/LinkTestSupport.h"

namespace zx {

struct tEngineLinkFixture : ::testing::Test {
    tTcpListener Peer;
    tTcpSocket Engine;
    tEngineMessageServices Services;
    tEngineServices* OldServices = nullptr;
    testsupport::tMessageLines Lines;

    void SetUp() override {
        OldServices = RegisterEngineServices(&Services);
        Engine = testsupport::ConnectEnginePeer(Peer);
        ASSERT_TRUE(Engine.Active());
        ASSERT_TRUE(EngineMessengerConnected());
    }
    void TearDown() override {
        FreeEngineMessenger();
        RegisterEngineServices(OldServices);
    }
    std::string EngineReads(size_t Count) { return testsupport::PeerReads(Engine, Count); }
    bool NothingMore() { return !Engine.WaitReadable(30); }
    void EngineSends(const std::string& HexBytes) {
        auto b = Hex(HexBytes);
        ASSERT_EQ(Engine.Send(b.data(), static_cast<int32_t>(b.size()), 1000), static_cast<int32_t>(b.size()));
    }
};

// Optocore frames from the engine: the data bytes of the engine's next message are handed
// over as the engine dispatch does with message 2816 from address 14 (or engine chat kind 6).
struct tOptocoreLinkFixture : tEngineLinkFixture {
    testsupport::tDebugLines Debug;
    void EngineSendsOptocore(const std::string& Words, bool ViaChat = false, uint16_t Source = 0) {
        EngineSends(Words);
        std::array<uint32_t, 256> m{};
        int32_t n = 0;
        ASSERT_TRUE(testsupport::WaitUntil([&] { return (n = TakeEngineMessage(m)) > 0; }));
        std::vector<uint8_t> bytes(static_cast<size_t>(n - 4) * 4);
        std::memcpy(bytes.data(), &m[3], bytes.size());
        OptocoreReceiveMessage(Source, bytes, ViaChat);
    }
};

} // namespace zx
