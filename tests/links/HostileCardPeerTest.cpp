// A KPX card that misbehaves towards the card messenger, on 127.0.0.1: it floods, stalls, cuts
// messages and goes quiet or away, sends lengths of 0, 1 and 255 and more than the receive
// queue holds, wrong sums and unknown codes, never reads, and connects again and again. The
// messenger holds bounded memory, no receive or transmit holds the main thread for more than
// 50 ms, and the next valid message is taken.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "links/TivaMessenger.h"
#include "platform/MainThread.h"
#include "platform/Sockets.h"
#include "tests/HostilePeerSupport.h"
#include "tests/TestHex.h"
#include "tests/links/LinkTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_HostileCardPeerTest {

namespace {

using testsupport::tLongestCall;
using testsupport::WaitUntil;
using testsupport::Repeat;
using testsupport::operator+;

constexpr double kMainThreadBudgetMs = 50;
const char* const kStatus = "04 1e 01 02 25";

struct HostileCard : ::testing::Test {
    tCardMessenger M;
    tTcpSocket Card;
    std::vector<std::string> Taken;
    tLongestCall Longest;

    void SetUp() override {
        M.LinkName = "KPX1";
        M.OnMessage = [this](const std::vector<uint8_t>& b) { Taken.push_back(ToHex(b)); };
        ASSERT_TRUE(M.Open("127.0.0.1", "127.0.0.1", 0));
        ASSERT_TRUE(Connect());
    }
    void TearDown() override { EXPECT_LT(Longest.Ms, kMainThreadBudgetMs); }
    // The card connects (again, while its old connection still stands): served when the old
    // connection is closed by the messenger.
    bool Connect() {
        tTcpSocket old = std::move(Card);
        if (!Card.Connect("127.0.0.1", M.LocalPort(), 2000)) return false;
        uint8_t b;
        if (old.Active() && !WaitUntil([&] { return old.WaitReadable(1) && old.Receive(&b, 1, 0) <= 0; })) return false;
        return WaitUntil([&] { return M.Connected(); });
    }
    // The card sends all of Bytes while the messenger takes what arrives, until Expected
    // messages in all were taken or the wait ended.
    void SendAndTake(const std::vector<uint8_t>& Bytes, size_t Expected, int WaitMs = 5000) {
        size_t sent = 0;
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(WaitMs);
        while ((Taken.size() < Expected || sent < Bytes.size()) && std::chrono::steady_clock::now() < end) {
            if (sent < Bytes.size()) {
                const int32_t n = Card.Send(Bytes.data() + sent, static_cast<int32_t>(std::min<size_t>(Bytes.size() - sent, 4096)), 5);
                if (n > 0) sent += static_cast<size_t>(n);
            }
            MainThreadQueue().Drain();
            const size_t before = Taken.size();
            Longest([&] { M.ServiceReceive(); });
            EXPECT_LE(M.RxHeld(), CardQueueSize + static_cast<int32_t>(CardFrameBufferSize));
            if (Taken.size() == before) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
};

TEST_F(HostileCard, AFloodIsTakenWholeAndInBoundedSteps) {
    SendAndTake(Repeat(kStatus, 3000), 3000);
    ASSERT_EQ(Taken.size(), 3000u);
    EXPECT_EQ(std::count(Taken.begin(), Taken.end(), kStatus), 3000);
}

TEST_F(HostileCard, DamagedInputIsDroppedAndTheNextValidMessagesAreTaken) {
    // N = 255: the length byte, code 65 and 253 data bytes of 0x44; sum (255 + 65 + 253 x 68) mod 256.
    std::vector<uint8_t> longest(256, 0x44);
    longest[0] = 0xff;
    longest[1] = 65;
    longest[255] = static_cast<uint8_t>(255 + 65 + 253 * 0x44);
    const std::string longestHex = ToHex(longest);
    struct {
        const char* What;
        std::vector<uint8_t> Bytes;
        std::vector<std::string> Expected;   // the last messages taken
    } cases[] = {
        {"lengths 0 and 1", Hex("00 01 00") + Hex(kStatus), {kStatus}},
        {"a wrong sum", Hex("04 1e 01 02 26") + Hex("04 1e 03 04 29"), {"04 1e 03 04 29"}},
        {"an unknown code", Hex("03 99 01 9d") + Hex(kStatus), {"03 99 01 9d", kStatus}},
        {"the longest, more than the queue holds", Repeat(longestHex, 20) + Hex(kStatus), {longestHex, kStatus}},
        {"a cut message, then a flood", Hex("1e 01 02 25") + Repeat(kStatus, 300), {kStatus, kStatus}},
    };
    for (auto& c : cases) {
        Taken.clear();
        SendAndTake(c.Bytes, c.Expected.size(), 1000);
        SendAndTake({}, c.Bytes.size(), 100);   // anything after would come before the ones wanted
        ASSERT_GE(Taken.size(), c.Expected.size()) << c.What;
        EXPECT_EQ(std::vector<std::string>(Taken.end() - static_cast<std::ptrdiff_t>(c.Expected.size()), Taken.end()),
                  c.Expected)
            << c.What;
        EXPECT_EQ(M.RxHeld(), 0) << c.What;
    }
}

TEST_F(HostileCard, ACutMessageThenSilenceHoldsNothingButItsBytes) {
    SendAndTake(Hex("04 1e 01"), 1, 100);
    for (int i = 0; i < 50; ++i) Longest([&] { M.ServiceReceive(); });
    EXPECT_TRUE(Taken.empty());
    EXPECT_EQ(M.RxHeld(), 3);
    SendAndTake(Hex("02 25") + Hex("04 1e 03 04 29"), 2);
    EXPECT_EQ(Taken, (std::vector<std::string>{kStatus, "04 1e 03 04 29"}));
}

TEST_F(HostileCard, ACutMessageThenADroppedLinkLeavesNothingForTheNextConnection) {
    SendAndTake(Hex("04 1e 01"), 1, 100);
    ASSERT_EQ(M.RxHeld(), 3);
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(WaitUntil([&] { return M.RxHeld() == 0; }));
    SendAndTake(Hex(kStatus), 1);
    EXPECT_EQ(Taken, std::vector<std::string>{kStatus});
}

TEST_F(HostileCard, ACardThatNeverReadsDoesNotHoldTheTransmitService) {
    const auto status = Hex("03 26 00 29");
    for (int i = 0; i < 2000; ++i) {
        Longest([&] { M.Send(status); });
        Longest([&] { M.ServiceTransmit(); });
    }
    EXPECT_EQ(M.TxFailCount, 0);
    SendAndTake(Hex(kStatus), 1);
    EXPECT_EQ(Taken, std::vector<std::string>{kStatus});
}

TEST_F(HostileCard, ACardConnectingAgainAndAgainIsServedEachTime) {
    const testsupport::tReconnectFigures figures("card");
    const int cycles = testsupport::ReconnectCycles(200);
    for (int i = 0; i < cycles; ++i) ASSERT_TRUE(Connect()) << i;
    EXPECT_TRUE(WaitUntil([&] { return testsupport::ThreadCount() <= figures.ThreadsAtStart(); }));
    EXPECT_TRUE(WaitUntil([&] { return testsupport::DescriptorCount() <= figures.DescriptorsAtStart(); }));
    figures.Report(cycles);
    SendAndTake(Hex(kStatus), 1);
    EXPECT_EQ(Taken, std::vector<std::string>{kStatus});
}

// Sends that find the queue full while no card takes them: each one fails, and the log
// holds the first failure and then a line a second with the count; closing writes the count
// held back, so that every failure is counted.
TEST_F(HostileCard, FailedSendsAreLoggedFolded) {
    M.Close();
    const std::vector<uint8_t> message = Hex(kStatus);
    while (M.Send(message)) {
    }
    const int32_t failedBefore = M.TxFailCount;
    const auto start = std::chrono::steady_clock::now();
    constexpr int kSends = 20000;
    tLongestCall sends;
    sends([&] {
        for (int i = 0; i < kSends; ++i) M.Send(message);
    });
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(M.TxFailCount - failedBefore, kSends);
    M.Close();
    int64_t counted = 0;
    size_t lines = 0;
    for (const std::string& l : M.MessageList) {
        if (l.rfind("** KPX1 Tx queue overflow", 0) != 0) continue;
        ++lines;
        const size_t open = l.find(" (");
        counted += open == std::string::npos ? 1 : std::stoll(l.substr(open + 2));
    }
    EXPECT_EQ(counted, kSends + failedBefore);
    EXPECT_LE(lines, static_cast<size_t>(3 + seconds));
}

} // namespace

} // namespace zx::test_HostileCardPeerTest
