#pragma once
// An engine peer on 127.0.0.1 for the engine word link, with the message layer as the console
// model's engine link: the link connects to it in SetUp, and the test reads what the console
// sent and writes what the engine sends, as hex bytes.
#include <gtest/gtest.h>

#include <algorithm>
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

struct tEngineFixture : ::testing::Test {
    zx::tTcpListener Peer;
    zx::tTcpSocket Engine;
    zx::tEngineMessageServices Services;
    zx::tEngineServices* OldServices = nullptr;
    tMessageLines Lines;

    void SetUp() override {
        OldServices = zx::tUpward<zx::tEngineServices>::Register(&Services);
        Engine = ConnectEnginePeer(Peer);
        ASSERT_TRUE(Engine.Active());
        ASSERT_TRUE(zx::EngineMessengerConnected());
    }
    void TearDown() override {
        zx::FreeEngineMessenger();
        zx::tUpward<zx::tEngineServices>::Register(OldServices);
    }
    std::string EngineReads(size_t Count) { return PeerReads(Engine, Count); }
    // The next Count messages the engine got (waiting for them), an engine chat message as
    // "port type: data bytes", any other as "message <type>".
    std::vector<std::string> EngineChats(size_t Count) {
        std::vector<std::string> out;
        uint8_t buf[4096];
        WaitUntil([&] {
            for (;;) {
                const size_t words = Unread.size() >= 4 ? size_t(Unread[0]) + 1 : 0;
                if (out.size() >= Count || words < 5 || Unread.size() < words * 4) break;
                out.push_back(DecodeChat(std::vector<uint8_t>(Unread.begin(), Unread.begin() + long(words * 4))));
                Unread.erase(Unread.begin(), Unread.begin() + long(words * 4));
            }
            if (out.size() >= Count) return true;
            if (Engine.WaitReadable(5)) {
                const int32_t n = Engine.Receive(buf, sizeof buf, 0);
                if (n > 0) Unread.insert(Unread.end(), buf, buf + n);
            }
            return false;
        });
        return out;
    }
    bool NothingMore() { return Unread.empty() && !Engine.WaitReadable(30); }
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
    static std::string DecodeChat(const std::vector<uint8_t>& M) {
        const auto u16 = [&](size_t At) { return uint16_t(M[At] | M[At + 1] << 8); };
        if (u16(6) != 2863) return "message " + std::to_string(u16(6));
        const size_t length = std::min<size_t>(u16(14), M.size() - 20);
        return std::to_string(u16(8)) + " " + std::to_string(u16(12)) + ": " +
               ToHex(std::vector<uint8_t>(M.begin() + 16, M.begin() + long(16 + length)));
    }
    std::vector<uint8_t> Unread;
    zx::tEngineHeader Header(uint16_t Type, uint16_t Band, uint16_t Channel = 0) {
        zx::tEngineHeader h;
        zx::InitEngineHeaderAddress(Type, Band, Channel, h, 0);
        return h;
    }
};

} // namespace testsupport
