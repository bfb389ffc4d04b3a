// Rack box messages: the acknowledged queue, receiving, and the card settings.
#include <gtest/gtest.h>

#include "foundation/SocketMap.h"
#include "links/EngineMessages.h"
#include "links/EngineMessenger.h"
#include "links/KPX.h"
#include "links/KPXCards.h"
#include "platform/Sockets.h"
#include "tests/LogCaptureSupport.h"
#include "tests/TestHex.h"
#include "tests/links/LinkTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_KPXBoxTest {

namespace {

using testsupport::WaitUntil;

// The engine link as a recorder: what would leave, as data bytes of engine message 2955.
struct tRecordingEngine : tEngineServices {
    std::vector<std::string> Sent;
    void SendMessage(const tEngineHeader&, uint32_t) override {}
    void SendMessage8(const tEngineHeader&, const std::array<uint8_t, 8>&) override {}
    void SendData(const tEngineHeader& h, std::span<const uint8_t> d) override {
        Sent.push_back(std::to_string(h.IDlo()) + "@" + std::to_string(h.Band) + ": " + ToHex(std::vector<uint8_t>(d.begin(), d.end())));
    }
    void AddMeter(tController&) override {}
    void RemoveMeter(tController&) override {}
    void NetSendNullPoint(tRTControl&) override {}
    void NetSendRTControlValue(tRTControl&, uint8_t) override {}
};

struct tRecordingMessenger : tKPXCardMessenger {
    std::vector<std::string> Sent;
    void MessengerSend(std::span<const uint8_t> b) override { Sent.push_back(ToHex(std::vector<uint8_t>(b.begin(), b.end()))); }
};

struct tBoxFixture : ::testing::Test {
    tRecordingEngine Engine;
    tEngineServices* Old = nullptr;
    void SetUp() override {
        Old = tUpward<tEngineServices>::Register(&Engine);
        Rack(3).Kind = 9;
        Rack(3).PortCode = 40;
        Rack(3).State = rsPresent;
    }
    void TearDown() override { tUpward<tEngineServices>::Register(Old); }
};

TEST_F(tBoxFixture, OneMessageAtATimeEachAcknowledged) {
    KPXSendNameRequest(3);
    const uint8_t source[] = {BoxSourceSelect, 7};
    SendRackBoxMessage(3, source);
    ASSERT_EQ(Engine.Sent.size(), 1u);
    EXPECT_EQ(Engine.Sent[0], "2955@40: 02 81 83 00");   // waits: the second stays queued
    const uint8_t ack[] = {2, 130, 132};
    ReceiveRackBoxMessage(3, ack);
    ASSERT_EQ(Engine.Sent.size(), 2u);
    EXPECT_EQ(Engine.Sent[1], "2955@40: 03 84 07 8e");
    ReceiveRackBoxMessage(3, ack);
    EXPECT_TRUE(RackBoxSendFiFo(3)->ClearToSend);
    // Sending an acknowledge needs none back: what follows goes at once.
    std::vector<uint8_t> v = {3, BoxCardValue, 9};
    v.push_back(RackMessageChecksum(v));
    ReceiveRackBoxMessage(3, v);
    ASSERT_EQ(Engine.Sent.size(), 3u);
    EXPECT_EQ(Engine.Sent[2], "2955@40: 02 82 84 00");
    EXPECT_EQ(Rack(3).Reserved[0], 9);
    EXPECT_TRUE(RackBoxSendFiFo(3)->ClearToSend);
}

TEST_F(tBoxFixture, UnacknowledgedMessagesAreResentThreeTimesThenDropped) {
    KPXSendNameRequest(3);
    KPXSendNameRequest(3);   // queued behind
    tKPXBoxSendFiFo& q = *RackBoxSendFiFo(3);
    for (int tick = 1; tick <= 8; ++tick) {
        RackBoxAcknowledgeTimers();
        if (tick % 2) {
            EXPECT_TRUE(q.AckTimeOut) << tick;
        } else if (tick < 8) {
            EXPECT_EQ(q.Retries, tick / 2) << tick;
        }
    }
    EXPECT_EQ(Engine.Sent.size(), 4u);   // the first and three resends
    EXPECT_TRUE(q.ClearToSend);
    EXPECT_EQ(q.Retries, 0);
    EXPECT_TRUE(q.Empty());
    // An off-line rack is not resent to.
    KPXSendNameRequest(3);
    Rack(3).State = 0;
    for (int tick = 0; tick < 4; ++tick) RackBoxAcknowledgeTimers();
    EXPECT_EQ(Engine.Sent.size(), 5u);
}

TEST_F(tBoxFixture, AMessageThatDoesNotFitIsRefusedWhole) {
    KPXSendNameRequest(3);   // now waiting
    tKPXBoxSendFiFo& q = *RackBoxSendFiFo(3);
    std::vector<uint8_t> m(200, 0x41);
    m[0] = BoxChannelName;
    int queued = 0;
    while (q.SpaceFree() >= 203) {
        m[1] = static_cast<uint8_t>(queued++);
        SendRackBoxMessage(3, m);
    }
    const int32_t before = q.Count();
    SendRackBoxMessage(3, m);   // no room for all 203 bytes
    EXPECT_EQ(q.Count(), before);
    // Every queued message comes out whole and in order.
    for (int i = 0; i < queued; ++i) {
        auto got = q.GetQueuedMessage();
        ASSERT_EQ(got.size(), 202u) << i;
        EXPECT_EQ(got[0], 201);
        EXPECT_EQ(got[2], i);
        EXPECT_EQ(got.back(), RackMessageChecksum(std::span<const uint8_t>(got).first(201)));
    }
    EXPECT_TRUE(q.GetQueuedMessage().empty());
}

// A frame exactly one byte short has lost its checksum and is refused whole; one byte long,
// it is taken as far as its length byte says.
TEST_F(tBoxFixture, AFrameOneByteShortIsRefusedAndOneByteLongTakenToItsLength) {
    const struct {
        const char* Name;
        const char* Bytes;   // card value 9: length, code 0x83, value, the sum of the three
        uint8_t Value;       // the rack's card value after it
    } cases[] = {
        {"whole", "03 83 09 8f", 9},
        {"one byte short", "03 83 09", 0},
        {"one byte long", "03 83 09 8f 55", 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        testsupport::tLogCapture log;
        Rack(3).Reserved[0] = 0;
        ReceiveRackBoxMessage(3, Hex(c.Bytes));
        EXPECT_EQ(Rack(3).Reserved[0], c.Value);
        EXPECT_EQ(log.LinesEndingWith("box message refused: length").size(), c.Value == 0 ? 1u : 0u);
    }
}

TEST_F(tBoxFixture, ReceivedMessagesAreCheckedBeforeUse) {
    testsupport::tLogCapture log;
    const uint8_t bad[] = {3, BoxCardValue, 9, 0x90};   // the sum would be 0x8F
    ReceiveRackBoxMessage(3, bad);
    EXPECT_TRUE(Engine.Sent.empty());   // not even acknowledged
    EXPECT_EQ(Rack(3).Reserved[0], 0);
    const uint8_t cut[] = {9, BoxCardValue, 9};
    ReceiveRackBoxMessage(3, cut);
    EXPECT_TRUE(Engine.Sent.empty());
    EXPECT_EQ(log.LinesEndingWith("box message refused: checksum").size(), 1u);
    EXPECT_EQ(log.LinesEndingWith("box message refused: length").size(), 1u);
    // A name for a socket outside the box's range is acknowledged and ignored.
    std::vector<uint8_t> name = {5, BoxChannelName, 10, 'A', 'B'};
    name.push_back(RackMessageChecksum(name));
    ReceiveRackBoxMessage(3, name);
    ASSERT_EQ(Engine.Sent.size(), 1u);
    EXPECT_EQ(Engine.Sent[0], "2955@40: 02 82 84 00");
    EXPECT_EQ(BoxSlotOffset(3), 1);
}

TEST_F(tBoxFixture, RacksOnAKPXSlotPortGetCardMessages) {
    tRecordingMessenger card;
    KPXCards()[0] = std::make_unique<tKPXCard>();
    KPXCards()[0]->Messenger = &card;
    Rack(5).Kind = 50;
    Rack(5).PortCode = 32;
    ASSERT_EQ(KPXCard(0), KPXCards()[0].get());
    card.Sent.clear();
    KPXSelectSource(5, 3);
    ASSERT_EQ(card.Sent.size(), 2u);
    EXPECT_EQ(card.Sent[0], "04 38 00 03 3f");
    EXPECT_EQ(card.Sent[1], "03 26 00 29");   // the card values request
    card.Sent.clear();
    RackSendStatusRequest(*KPXCards()[0]);
    RackSetSyncMaster(*KPXCards()[0], true);
    RackSetSyncMaster(*KPXCards()[0], false);
    EXPECT_EQ(card.Sent, (std::vector<std::string>{"03 26 00 29", "04 21 01 00 26", "04 21 00 ff 24"}));
}

TEST(KPXBoxOverTheWordLink, TheBoxMessageLeavesInEngineMessage2955) {
    tEngineMessageServices services;
    tEngineServices* old = tUpward<tEngineServices>::Register(&services);
    tTcpListener peer;
    tTcpSocket engine = testsupport::ConnectEnginePeer(peer);
    ASSERT_TRUE(engine.Active());
    Rack(3).Kind = 9;
    Rack(3).PortCode = 40;
    KPXSendNameRequest(3);
    EXPECT_EQ(testsupport::PeerReads(engine, 20), "04 00 a5 ff 01 00 8b 0b 28 00 00 00 02 81 83 00 2f 81 b3 0b");
    FreeEngineMessenger();
    tUpward<tEngineServices>::Register(old);
}

} // namespace

}  // namespace zx::test_KPXBoxTest
