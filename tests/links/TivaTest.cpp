// The card messenger over loopback TCP and the firmware file updater through the engine
// host link's frames.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "links/TivaMessenger.h"
#include "links/TivaUpdateUnit.h"
#include "platform/Sockets.h"
#include "tests/TestHex.h"
#include "tests/links/LinkTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_TivaTest {

namespace {

using testsupport::WaitUntil;

TEST(CardMessenger, QueuedMessagesLeaveInOneBatchAndRepliesAreChecked) {
    tCardMessenger m;
    m.LinkName = "KPX1";
    m.Logging = true;
    ASSERT_TRUE(m.Open("127.0.0.1", "127.0.0.1", 0));
    tTcpSocket card;
    ASSERT_TRUE(card.Connect("127.0.0.1", m.LocalPort(), 1000));
    ASSERT_TRUE(WaitUntil([&] { return m.Connected(); }));

    KPXCards()[0] = std::make_unique<tKPXCard>();
    KPXCards()[0]->Messenger = &m;
    RackSendStatusRequest(*KPXCards()[0]);   // 3, 38, 0, 41
    const uint8_t sync[] = {85, 85};
    EXPECT_TRUE(m.Send(sync));
    EXPECT_EQ(m.TxCount, 2);
    EXPECT_EQ(m.MessageList.front(), "out 3 38 0 41 ");
    EXPECT_TRUE(m.ServiceTransmit());
    EXPECT_EQ(testsupport::PeerReads(card, 6), "03 26 00 29 55 55");

    std::vector<std::vector<uint8_t>> got;
    m.OnMessage = [&](const std::vector<uint8_t>& b) { got.push_back(b); };
    // A good status reply, a damaged one, and half of a third: the damaged one is judged when
    // the frame behind it is whole.
    auto in = Hex("04 1e 01 02 25 04 1e 01 02 26 04 1e");
    ASSERT_EQ(card.Send(in.data(), static_cast<int32_t>(in.size()), 100), static_cast<int32_t>(in.size()));
    ASSERT_TRUE(WaitUntil([&] {
        m.ServiceReceive();
        return m.RxHeld() == 7;
    }));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(ToHex(got[0]), "04 1e 01 02 25");
    auto rest = Hex("03 04 29");
    ASSERT_EQ(card.Send(rest.data(), 3, 100), 3);
    ASSERT_TRUE(WaitUntil([&] {
        m.ServiceReceive();
        return got.size() == 2;
    }));
    EXPECT_EQ(ToHex(got[1]), "04 1e 03 04 29");
    EXPECT_EQ(m.MessageList.back(), "** KPX1 Rx checksum error");
    EXPECT_EQ(m.RxHeld(), 0);

    card.Close();
    ASSERT_TRUE(WaitUntil([&] { return !m.Connected(); }));
    EXPECT_FALSE(m.ServiceTransmit());
}

// The card cut a message and then sends good ones; and it sends stray bytes: the messages
// behind are found again, none made up from the damage.
TEST(CardMessenger, AfterACutMessageOrStrayBytesTheMessagesBehindAreTakenAgain) {
    struct {
        const char* What;
        const char* Before;
        int Taken;   // status replies, of the 64 behind and any whole one before
    } cases[] = {
        {"the tail of a cut reply", "01 02 25", 64},
        {"a reply one byte short", "04 1e 01 02", 64},
        {"a reply one byte long", "04 1e 01 02 25 55", 65},
        {"stray bytes", "9a 17 fe 00 42 05 c3", 64},
        {"lengths 0 and 1", "00 01 00", 64},
    };
    for (auto& c : cases) {
        tCardMessenger m;
        ASSERT_TRUE(m.Open("127.0.0.1", "127.0.0.1", 0));
        tTcpSocket card;
        ASSERT_TRUE(card.Connect("127.0.0.1", m.LocalPort(), 1000));
        ASSERT_TRUE(WaitUntil([&] { return m.Connected(); }));
        int taken = 0, other = 0;
        m.OnMessage = [&](const std::vector<uint8_t>& b) { ++(ToHex(b) == "04 1e 01 02 25" ? taken : other); };
        std::string all = c.Before;
        for (int i = 0; i < 64; ++i) all += " 04 1e 01 02 25";
        auto in = Hex(all);
        ASSERT_EQ(card.Send(in.data(), static_cast<int32_t>(in.size()), 1000), static_cast<int32_t>(in.size()));
        WaitUntil([&] {
            m.ServiceReceive();
            return taken == c.Taken;
        });
        EXPECT_EQ(taken, c.Taken) << c.What;
        EXPECT_EQ(other, 0) << c.What;
        EXPECT_EQ(m.RxHeld(), 0) << c.What;
    }
}

// A card whose link dropped connects again: its new connection is served at once, a frame the
// old one cut is not read into the new one's, and another address is refused with a line.
TEST(CardMessenger, TheCardConnectingAgainReplacesItsOldConnection) {
    tCardMessenger m;
    m.LinkName = "KPX1";
    ASSERT_TRUE(m.Open("127.0.0.1", "127.0.0.1", 0));
    tTcpSocket first;
    ASSERT_TRUE(first.Connect("127.0.0.1", m.LocalPort(), 1000));
    ASSERT_TRUE(WaitUntil([&] { return m.Connected(); }));
    std::vector<std::string> got;
    m.OnMessage = [&](const std::vector<uint8_t>& b) { got.push_back(ToHex(b)); };
    auto half = Hex("04 1e 01");
    ASSERT_EQ(first.Send(half.data(), 3, 100), 3);
    ASSERT_TRUE(WaitUntil([&] {
        m.ServiceReceive();
        return m.RxHeld() == 3;
    }));
    const std::string oldPeer = m.RemoteAddress();
    tTcpSocket second;
    ASSERT_TRUE(second.Connect("127.0.0.1", m.LocalPort(), 1000));
    ASSERT_TRUE(WaitUntil([&] { return m.RxHeld() == 0 && m.Connected(); }));
    uint8_t b;
    EXPECT_TRUE(WaitUntil([&] { return first.WaitReadable(5) && first.Receive(&b, 1, 0) == 0; }));
    auto reply = Hex("04 1e 01 02 25");
    ASSERT_EQ(second.Send(reply.data(), 5, 100), 5);
    ASSERT_TRUE(WaitUntil([&] {
        m.ServiceReceive();
        return !got.empty();
    }));
    EXPECT_EQ(got, std::vector<std::string>{"04 1e 01 02 25"});
    EXPECT_EQ(oldPeer, "127.0.0.1");

    tCardMessenger other;
    other.LinkName = "KPX2";
    ASSERT_TRUE(other.Open("127.0.0.1", "127.0.0.2", 0));
    tTcpSocket stranger;
    ASSERT_TRUE(stranger.Connect("127.0.0.1", other.LocalPort(), 1000));
    EXPECT_TRUE(WaitUntil([&] { return !other.MessageList.empty(); }));
    EXPECT_EQ(other.MessageList.back(), "** KPX2 connection from 127.0.0.1 refused");
    EXPECT_FALSE(other.Connected());
}

TEST(CardMessenger, ListensOnTheGivenInterfaceOnly) {
    tCardMessenger m;
    EXPECT_FALSE(m.Open("", "", 0));        // never on every interface
    EXPECT_FALSE(m.Open("0.0.0.0", "", 0));
    EXPECT_EQ(m.MessageList.size(), 2u);
    ASSERT_TRUE(m.Open("127.0.0.1", "", 0));
    tTcpSocket other;
    EXPECT_FALSE(other.Connect("127.0.0.2", m.LocalPort(), 500));   // not bound there
}

// Without a card nothing would make room: no grace is waited for.
TEST(CardMessenger, AFullQueueWithoutACardRefusesAtOnce) {
    tCardMessenger m;
    m.LinkName = "KPX2";
    std::vector<uint8_t> big(4000, 5);
    big[0] = 200;
    EXPECT_TRUE(m.Send(big));
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(m.Send(big));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
    EXPECT_EQ(m.TxFailCount, 1);
    EXPECT_EQ(m.MessageList.back(), "** KPX2 Tx queue overflow");
}

TEST(CardMessenger, AListThatKeepsGrowingDropsItsOldestLines) {
    tCardMessenger m;
    m.LinkName = "KPX1";
    m.MessageList.assign(CardMessageListLimit - 1, "old");
    m.MessageList.front() = "first";
    m.MessengerError("one");
    ASSERT_EQ(m.MessageList.size(), CardMessageListLimit);
    EXPECT_EQ(m.MessageList.front(), "first");
    m.MessengerError("two");
    ASSERT_EQ(m.MessageList.size(), CardMessageListLimit);
    EXPECT_EQ(m.MessageList.front(), "old");
    EXPECT_EQ(m.MessageList.back(), "** KPX1 two");
    m.ClearMessageList();
    EXPECT_TRUE(m.MessageList.empty());
}

struct tUpdaterFixture : ::testing::Test {
    std::string File = "/tmp/zx_tiva_" + std::to_string(::getpid()) + ".bin";
    std::vector<std::vector<uint8_t>> Sent;
    testsupport::tMessageLines Lines;
    void TearDown() override { std::remove(File.c_str()); }
    void Write(const std::vector<uint8_t>& b) {
        std::ofstream(File, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    // A 128-byte image: stack at 0x20008000, reset at 0x41 (Thumb).
    std::vector<uint8_t> Image() {
        std::vector<uint8_t> b(128, 1);
        auto v = Hex("00 80 00 20 41 00 00 00");
        std::copy(v.begin(), v.end(), b.begin());
        return b;
    }
};

TEST_F(tUpdaterFixture, ASmallImageGoesOutAsOnePacketAndAnEnd) {
    Write(Image());
    tTivaFileUpdater u(39);
    u.OnSend = [&](const std::vector<uint8_t>& b) { Sent.push_back(b); };
    double finished = -1, progress = -1;
    u.OnFinished = [&](int32_t, double f) { finished = f; };
    u.OnProgress = [&](int32_t, double f) { progress = f; };
    ASSERT_TRUE(u.Start(File));
    ASSERT_EQ(Sent.size(), 1u);
    EXPECT_EQ(ToHex(Sent[0]), "27 00 00 01");   // announce: one packet
    u.ReceiveReply(Hex("04 27 00 00"));          // ready
    ASSERT_EQ(Sent.size(), 2u);
    EXPECT_EQ(Sent[1].size(), 4u + 128u);
    EXPECT_EQ(ToHex(std::vector<uint8_t>(Sent[1].begin(), Sent[1].begin() + 8)), "27 01 00 00 00 80 00 20");
    u.ReceiveReply(Hex("06 27 01 00 00 00"));    // packet 0 acknowledged
    // Sum: 0x80 + 0x20 + 0x41 + 120 ones = 0x159.
    ASSERT_EQ(Sent.size(), 3u);
    EXPECT_EQ(ToHex(Sent[2]), "27 02 01 59");
    EXPECT_DOUBLE_EQ(progress, 1.0);
    u.ReceiveReply(Hex("04 27 02 00"));
    EXPECT_DOUBLE_EQ(finished, 1.0);
    u.ReceiveReply(Hex("04 28 02 00"));          // another target: ignored
}

TEST_F(tUpdaterFixture, ErrorsAndNumberMismatchesAbort) {
    std::vector<uint8_t> img(512, 0);
    auto v = Hex("00 80 00 20 41 00 00 00");
    std::copy(v.begin(), v.end(), img.begin());
    Write(img);
    tTivaFileUpdater u(40);
    int32_t code = -1;
    u.OnFinished = [&](int32_t c, double) { code = c; };
    ASSERT_TRUE(u.Start(File));
    u.ReceiveReply(Hex("04 28 00 00"));
    u.ReceiveReply(Hex("06 28 01 00 00 00"));   // packet 0: PacketNumber is 2 now
    u.ReceiveReply(Hex("06 28 01 00 00 03"));
    EXPECT_EQ(code, 5);
    EXPECT_TRUE(Lines.Has("Tiva file updater packet number error: 3acknowledged instead of 1\nUpdate aborted"));
    ASSERT_TRUE(u.Start(File));
    u.ReceiveReply(Hex("05 28 03 02 10"));
    EXPECT_EQ(code, 2);
    EXPECT_TRUE(Lines.Has("Tiva file updater Checksu error during erase"));
    ASSERT_TRUE(u.Start(File));
    u.ReceiveReply(Hex("04 28 00 00"));
    u.ReceiveReply(Hex("04 28 01 09"));
    EXPECT_TRUE(Lines.Has("Tiva file updater unknown (9) error on packet 1"));
}

TEST_F(tUpdaterFixture, AnUnsoundImageIsNeverAnnounced) {
    tTivaFileUpdater u(39);
    u.OnSend = [&](const std::vector<uint8_t>& b) { Sent.push_back(b); };
    std::vector<uint8_t> text(300, 'A');   // not an image: no vector table
    Write(text);
    EXPECT_FALSE(u.Start(File));
    Write({});
    EXPECT_FALSE(u.Start(File));
    EXPECT_FALSE(u.Start(File + ".missing"));
    auto img = Image();
    img[4] = 0x40;   // an even reset address
    Write(img);
    EXPECT_FALSE(u.Start(File));
    EXPECT_TRUE(Sent.empty());
    EXPECT_TRUE(Lines.Has("no reset address in the image"));
}

TEST_F(tUpdaterFixture, RepliesArriveThroughTheHostLink) {
    Write(Image());
    tKestrinHost host;
    tTivaFileUpdater u(39);
    host.Updater = &u;
    u.OnSend = [&](const std::vector<uint8_t>& b) { Sent.push_back(b); };
    ASSERT_TRUE(u.Start(File));
    host.DispatchHostMessage(Hex("03 27 00 00"));   // ready, as the host hands it on
    EXPECT_EQ(Sent.size(), 2u);
    host.DispatchHostMessage(Hex("02 27 00"));      // a cut reply: ignored
    EXPECT_EQ(Sent.size(), 2u);
}

} // namespace

}  // namespace zx::test_TivaTest
