// The surface's TCP links against a surface emulator on 127.0.0.1: the program as the
// surface's server (answers, one interface, the configured peer, its later connection replacing
// the one served, others refused before a thread is made) and as its client (keep-alive, a peer
// that goes mid-frame, the restart after a pause).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "links/ClientThread.h"
#include "platform/Sockets.h"
#include "surfaces/SurfaceMessenger.h"
#include "tests/HostilePeerSupport.h"
#include "tests/SurfacePeerSupport.h"
#include "tests/links/LinkTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_SurfaceTransportsTest {

namespace {

using testsupport::PeerReads;
using testsupport::tConnectionLog;
using testsupport::WaitUntil;

bool PeerWrites(tTcpSocket& Peer, const std::string& HexText) {
    auto bytes = Hex(HexText);
    return Peer.Send(bytes.data(), static_cast<int32_t>(bytes.size()), 1000) == static_cast<int32_t>(bytes.size());
}

// The next message the messenger takes in within the wait, as hex; "" when none came.
std::string NextMessage(tSurfaceMessenger& M) {
    tSurfaceMessage m;
    WaitUntil([&] {
        M.ReceiveMessage(m);
        return !m.empty();
    });
    return ToHex(m);
}

bool Logged(const tConnectionLog& Log, const std::string& Line) {
    return std::find(Log.Lines.begin(), Log.Lines.end(), Line) != Log.Lines.end();
}

struct tServerFixture : ::testing::Test {
    tConnectionLog Log;
    std::unique_ptr<tSurfaceServerMessenger> M;
    void Make(int32_t Index, const std::string& Interface = "127.0.0.1", const std::string& Peer = "") {
        M = std::make_unique<tSurfaceServerMessenger>(Index, 0, Interface, Peer);
        ASSERT_TRUE(M->Listening());
    }
    tTcpSocket Connect() {
        tTcpSocket s;
        EXPECT_TRUE(s.Connect("127.0.0.1", M->LocalPort(), 2000));
        return s;
    }
    // Connects and waits until the messenger serves the connection.
    tTcpSocket Surface() {
        tTcpSocket s = Connect();
        EXPECT_TRUE(WaitUntil([&] { return M->ServerThread != nullptr; }));
        return s;
    }
    // The messenger takes the request in (answering it) and the peer reads the answer.
    std::string Answer(tTcpSocket& Peer, const std::string& Request, size_t AnswerBytes) {
        EXPECT_TRUE(PeerWrites(Peer, Request));
        const auto frame = Hex(Request);
        EXPECT_EQ(NextMessage(*M), ToHex(std::vector<uint8_t>(frame.begin() + 1, frame.end() - 1)));
        return PeerReads(Peer, AnswerBytes);
    }
};

TEST_F(tServerFixture, AnswersAsASurfaceOfItsPortWould) {
    struct {
        int32_t Index;
        const char* Request;
        const char* Answer;
    } cases[] = {
        {2, "02 04 06", "07 04 00 57 00 63 00 c5"},   // status: Sv8 Surface, firmware 99
        {2, "02 3d 3f", "03 3d 14 54"},               // temperature 20
        {2, "04 07 01 02 0e", "04 07 01 02 0e"},      // echo
        {2, "03 0b 05 13", "04 0b 05 00 14"},         // update
        {0, "02 04 06", "07 04 00 59 00 63 00 c7"},   // Sv8 Centre Upper
        {3, "02 04 06", "07 04 00 58 00 63 00 c6"},   // Sv8 Centre Lower
        {5, "02 04 06", "07 04 00 00 00 63 00 6e"},   // no identity of its own
    };
    for (auto& c : cases) {
        Make(c.Index);
        tTcpSocket peer = Surface();
        EXPECT_EQ(Answer(peer, c.Request, Hex(c.Answer).size()), ToHex(Hex(c.Answer))) << c.Index << " " << c.Request;
    }
    EXPECT_EQ(M->Name, "Surface 5");
}

// Asked by connecting, not by listening on the port elsewhere: a socket left waiting on that
// address and port (by another test, another program) would refuse such a listener.
TEST_F(tServerFixture, ListensOnTheConfiguredInterfaceOnly) {
    Make(1, "127.0.0.1");
    // A listener on every interface would take this one.
    tTcpSocket elsewhere;
    EXPECT_FALSE(elsewhere.Connect("127.0.0.2", M->LocalPort(), 500));
    // The configured one is served.
    tTcpSocket peer = Surface();
}

TEST_F(tServerFixture, APeerOtherThanTheConfiguredSurfaceIsRefusedAndLogged) {
    Make(1, "", "127.0.0.2");
    tTcpSocket stranger = Connect();
    EXPECT_FALSE(WaitUntil([&] { return M->ServerThread != nullptr; }, 150));
    uint8_t b;
    EXPECT_TRUE(WaitUntil([&] { return stranger.WaitReadable(5) && stranger.Receive(&b, 1, 0) == 0; }));
    EXPECT_TRUE(Logged(Log, "Surface 1 client 127.0.0.1 refused"));
}

// A surface whose link dropped connects again before the console's socket noticed: it is
// served at once, and what the old connection left half sent is not read as its first frame.
TEST_F(tServerFixture, ALaterConnectionFromTheConfiguredPeerReplacesTheOneServed) {
    Make(2, "", "127.0.0.1");
    tTcpSocket first = Surface();
    tServerThread* served = M->ServerThread;
    ASSERT_TRUE(PeerWrites(first, "07 04 00"));   // half a status report
    ASSERT_TRUE(WaitUntil([&] {
        tSurfaceMessage m;
        M->ReceiveMessage(m);
        return M->InBufferIndex == 3;
    }));
    tTcpSocket second = Connect();
    ASSERT_TRUE(WaitUntil([&] { return M->ServerThread != nullptr && M->ServerThread != served; }));
    EXPECT_EQ(M->InBufferIndex, 0);
    EXPECT_EQ(Answer(second, "02 3d 3f", 4), "03 3d 14 54");
    // The old connection is closed.
    uint8_t b;
    EXPECT_TRUE(WaitUntil([&] { return first.WaitReadable(5) && first.Receive(&b, 1, 0) == 0; }));
    const std::vector<std::string> expected = {
        "Surface 2 client 127.0.0.1 accepted", "Surface 2 client 127.0.0.1 disconnected",
        "Surface 2 server client thread terminated", "Surface 2 client 127.0.0.1 accepted"};
    EXPECT_EQ(Log.Lines, expected);
}

// Refused connections cost no thread: a peer that is refused a hundred times while the
// main thread is busy elsewhere leaves the process with the threads it had. Each refusal is
// counted in the log, whose repeated line is folded.
TEST_F(tServerFixture, ARefusedConnectionIsClosedBeforeAThreadIsMadeForIt) {
    Make(1, "", "127.0.0.2");
    const int before = testsupport::ThreadCount();
    int most = before;
    tTcpSocket last;
    for (int i = 0; i < 100; ++i) {
        tTcpSocket stranger;
        ASSERT_TRUE((i == 99 ? last : stranger).Connect("127.0.0.1", M->LocalPort(), 2000));
        most = std::max(most, testsupport::ThreadCount());
    }
    EXPECT_LE(most, before + 1);
    // Refused in order: once the last one is closed, every one was counted.
    uint8_t b;
    ASSERT_TRUE(WaitUntil([&] { return last.WaitReadable(5) && last.Receive(&b, 1, 0) == 0; }));
    EXPECT_TRUE(WaitUntil([&] { return Log.Lines.size() >= 1; }));
    EXPECT_EQ(Log.Lines.front(), "Surface 1 client 127.0.0.1 refused");
    EXPECT_EQ(M->ServerThread, nullptr);
    M.reset();   // writes the count held back
    int64_t counted = 0;
    for (const std::string& l : Log.Lines) {
        ASSERT_EQ(l.rfind("Surface 1 client 127.0.0.1 refused", 0), 0u) << l;
        const size_t open = l.find(" (");
        counted += open == std::string::npos ? 1 : std::stoll(l.substr(open + 2));
    }
    EXPECT_EQ(counted, 100);
}

TEST_F(tServerFixture, APeerThatGoesMidFrameLeavesNoHalfFrameForTheNextOne) {
    Make(2);
    {
        tTcpSocket peer = Surface();
        ASSERT_TRUE(PeerWrites(peer, "07 04 00"));   // half a status report
        WaitUntil([&] {
            tSurfaceMessage m;
            M->ReceiveMessage(m);
            return M->InBufferIndex == 3;
        });
    }
    ASSERT_TRUE(WaitUntil([&] { return M->ServerThread == nullptr; }));
    EXPECT_TRUE(Logged(Log, "Surface 2 server client thread terminated"));
    tTcpSocket again = Surface();
    EXPECT_EQ(Answer(again, "02 04 06", 8), "07 04 00 57 00 63 00 c5");
}

TEST_F(tServerFixture, WithoutAConnectionBytesAreDroppedAndNothingIsRead) {
    Make(1);
    M->SendMessage({4});
    tSurfaceMessage m;
    M->ReceiveMessage(m);
    EXPECT_TRUE(m.empty());
    EXPECT_EQ(M->SendQueueSpaceUsed(), 0);
    EXPECT_FALSE(M->ClearOutputQueue());
    M->ServiceAYT();   // asks nothing of the peer
    EXPECT_EQ(M->AYTCount, 0);
    EXPECT_FALSE(M->PortOK());
}

// ---- Client ----

TEST(SurfaceReconnectCooldown, GrowsWithTheEndsInARowUpTo250) {
    const std::pair<int32_t, int32_t> cases[] = {{0, 20},  {1, 20},  {2, 40},  {3, 60},  {4, 60},  {5, 60},
                                                 {6, 80},  {7, 100}, {8, 100}, {9, 100}, {10, 120}, {11, 140},
                                                 {13, 140}, {22, 240}, {23, 250}, {1000, 250}};
    for (auto [retries, cooldown] : cases) EXPECT_EQ(SurfaceReconnectCooldown(retries), cooldown) << retries;
}

struct tClientFixture : ::testing::Test {
    tConnectionLog Log;
    tTcpListener Emulator;
    std::unique_ptr<tSurfaceClientMessenger> M;
    int Reconnected = 0;
    void SetUp() override {
        ASSERT_TRUE(Emulator.Listen("127.0.0.1", 0));
        M = std::make_unique<tSurfaceClientMessenger>(2, Emulator.LocalPort(), "127.0.0.1");
        M->fOnReconnected = [this](int32_t Index, const tSurfaceMessage& m) {
            EXPECT_EQ(Index, 2);
            EXPECT_TRUE(m.empty());
            ++Reconnected;
        };
    }
    // A messenger whose every attempt finds nobody listening.
    void MakeWithNobodyListening() {
        M.reset();
        const uint16_t port = Emulator.LocalPort();
        Emulator.Close();
        M = std::make_unique<tSurfaceClientMessenger>(2, port, "127.0.0.1");
    }
    std::string Lines() const {
        std::string s;
        for (auto& l : Log.Lines) s += l + "\n";
        return s;
    }
    tTcpSocket Accept() {
        tTcpSocket s = Emulator.Accept(2000);
        EXPECT_TRUE(s.Active());
        // The thread is active before its connection event reaches the main thread: wait for both.
        EXPECT_TRUE(WaitUntil([&] {
            return M->RetryCount == 0 && M->ClientThread() && M->ClientThread()->Active() &&
                   Logged(Log, "Surface 2 client connected to surface 2 server");
        }));
        return s;
    }
    void ServiceTick() {
        tSurfaceMessage m;
        M->ReceiveMessage(m);
    }
};

TEST_F(tClientFixture, ConnectsAsksForStatusAndTemperatureAndTakesTheReports) {
    tTcpSocket surface = Accept();
    EXPECT_TRUE(Logged(Log, "Surface 2 client connected to surface 2 server"));
    M->ServiceAYT();
    EXPECT_EQ(PeerReads(surface, 7), "02 04 06 03 44 3d 84");
    ASSERT_TRUE(PeerWrites(surface, "07 04 00 57 01 02 00 65  03 3d 23 63"));
    EXPECT_EQ(NextMessage(*M), "04 00 57 01 02 00");
    EXPECT_EQ(NextMessage(*M), "3d 23");
    EXPECT_EQ(M->HardwareID(), 87);
    EXPECT_EQ(M->FirmwareVersion(), 0x102);
    EXPECT_EQ(M->Temperature(), 0x23);
    EXPECT_TRUE(M->PortOK());
}

TEST_F(tClientFixture, ASurfaceThatGoesMidFrameIsReconnectedAfterThePauseAndItsStateAskedForOnce) {
    {
        tTcpSocket surface = Accept();
        ASSERT_TRUE(PeerWrites(surface, "07 04 00 57"));   // half a status report
        WaitUntil([&] {
            ServiceTick();
            return M->InBufferIndex == 3;
        });
    }
    ASSERT_TRUE(WaitUntil([&] { return M->RetryCount == 1; }));
    EXPECT_TRUE(Logged(Log, "Surface 2 Client thread unexpectedly terminated - restarting (attempt 1)"));
    EXPECT_FALSE(M->ClientThreadStarted());
    EXPECT_EQ(M->InBufferIndex, 0);

    M->ServiceAYT();   // the pause for one end in a row
    EXPECT_EQ(M->SvFConnectionCooldown, 20);
    for (int i = 0; i < 15; ++i) ServiceTick();
    EXPECT_EQ(M->SvFConnectionCooldown, 10);   // waits there for a keep-alive tick
    M->ServiceAYT();
    EXPECT_TRUE(M->ClientThreadStarted());
    EXPECT_EQ(M->SvFConnectionCooldown, 9);
    tTcpSocket surface = Emulator.Accept(2000);
    ASSERT_TRUE(surface.Active());
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(Reconnected, 0);
        ServiceTick();
    }
    EXPECT_EQ(Reconnected, 1);
    ASSERT_TRUE(WaitUntil([&] { return M->RetryCount == 0; }));
    ASSERT_TRUE(PeerWrites(surface, "03 3d 23 63"));
    EXPECT_EQ(NextMessage(*M), "3d 23");
    EXPECT_EQ(Reconnected, 1);
}

TEST_F(tClientFixture, EveryEndInARowLengthensThePauseAndCostsKeepAliveCredit) {
    MakeWithNobodyListening();
    ASSERT_TRUE(WaitUntil([&] { return M->RetryCount == 1; }));
    EXPECT_TRUE(Logged(Log, "Surface 2 cannot connect to 127.0.0.1")) << Lines();
    for (int32_t attempt = 1; attempt <= 7; ++attempt) {
        M->ServiceAYT();
        EXPECT_EQ(M->SvFConnectionCooldown, SurfaceReconnectCooldown(attempt)) << attempt;
        while (M->SvFConnectionCooldown > 10) ServiceTick();
        M->ServiceAYT();
        ASSERT_TRUE(WaitUntil([&] { return M->RetryCount == attempt + 1; })) << attempt;
        M->SvFConnectionCooldown = 0;   // the ticks between are not the point here
    }
    EXPECT_EQ(M->SvFConnectionCooldown, 0);
    M->ServiceAYT();
    EXPECT_EQ(M->SvFConnectionCooldown, 100);   // after the eighth end in a row (R = 4)
    EXPECT_LT(M->AYTCount, 0);
    EXPECT_FALSE(M->PortOK());
}

TEST_F(tClientFixture, AGivenUpClientStartsNoThreadAgain) {
    MakeWithNobodyListening();
    M->MaxRetryCount = 1;
    // Two restarts are allowed; the third end gives up.
    for (int32_t attempt = 1; attempt <= 2; ++attempt) {
        ASSERT_TRUE(WaitUntil([&] { return M->RetryCount == attempt; }));
        while (M->SvFConnectionCooldown > 0) ServiceTick();
        M->ServiceAYT();
        while (M->SvFConnectionCooldown > 10) ServiceTick();
        M->ServiceAYT();
    }
    ASSERT_TRUE(WaitUntil([&] { return M->NormalClose; })) << Lines();
    EXPECT_EQ(M->RetryCount, 2);
    EXPECT_TRUE(Logged(Log, "Surface 2 Maximum number of retries reached, disabling surface"));
    EXPECT_EQ(M->ClientThread(), nullptr);
    M->ServiceAYT();
    EXPECT_EQ(M->ClientThread(), nullptr);
}

TEST_F(tClientFixture, SocketErrorsAreLoggedAndCleared) {
    struct {
        int32_t Code;
        bool PCHostFlag;
        int32_t CodeAfter;
        bool GivesUp;
        const char* Line;
    } cases[] = {
        {10054, false, 0, false, "Surface 2 connection to 10.0.0.9 timed out."},
        {10060, false, 0, false, "Surface 2 connection to 10.0.0.9 timed out."},
        {10061, false, 0, false, "Surface 2 cannot connect to 10.0.0.9"},
        {10051, true, 0, true, "Surface 2 cannot connect to 10.0.0.9: network unreachable - disabling..."},
        {10051, false, 10051, false, "Surface 2 client socket error 10051"},
        {10048, false, 0, false, "Surface 2 client socket error 10048"},
    };
    for (auto& c : cases) {
        M->NormalClose = false;
        PCHost() = c.PCHostFlag;
        Log.Lines.clear();
        int32_t code = c.Code;
        M->ClientThreadError(code, "10.0.0.9");
        EXPECT_EQ(code, c.CodeAfter) << c.Code;
        EXPECT_EQ(M->NormalClose, c.GivesUp) << c.Code;
        EXPECT_EQ(Log.Lines.back(), c.Line) << c.Code;
    }
    M->NormalClose = false;
}

} // namespace

}  // namespace zx::test_SurfaceTransportsTest
