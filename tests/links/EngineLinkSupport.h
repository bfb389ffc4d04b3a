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
        ASSERT_TRUE(Peer.Listen("127.0.0.1", 0));
        MakeEngineMessenger().Connect("127.0.0.1", Peer.LocalPort());
        Engine = Peer.Accept(2000);
        ASSERT_TRUE(Engine.Active());
        ASSERT_TRUE(testsupport::WaitUntil([] { return EngineMessengerConnected(); }));
    }
    void TearDown() override {
        FreeEngineMessenger();
        RegisterEngineServices(OldServices);
    }
    std::string EngineReads(size_t Count) {
        std::vector<uint8_t> out;
        uint8_t buf[4096];
        testsupport::WaitUntil([&] {
            if (Engine.WaitReadable(5)) {
                int32_t n = Engine.Receive(buf, static_cast<int32_t>(std::min(sizeof buf, Count - out.size())), 0);
                if (n > 0) out.insert(out.end(), buf, buf + n);
            }
            return out.size() >= Count;
        });
        return ToHex(out);
    }
    bool NothingMore() { return !Engine.WaitReadable(30); }
    void EngineSends(const std::string& HexBytes) {
        auto b = Hex(HexBytes);
        ASSERT_EQ(Engine.Send(b.data(), static_cast<int32_t>(b.size()), 1000), static_cast<int32_t>(b.size()));
    }
    tEngineHeader Header(uint16_t Type, uint16_t Band, uint16_t Channel = 0) {
        tEngineHeader h;
        InitEngineHeaderAddress(Type, Band, Channel, h, 0);
        return h;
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
