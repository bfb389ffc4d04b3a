// The console network's sending half against peer consoles on 127.0.0.1: message sizes and
// checksums against bytes written out by hand, the routing by send class, the output queue
// and the failed write.
#include <gtest/gtest.h>

#include "foundation/FiFo.h"
#include "foundation/RTControls.h"
#include "links/NetMessages.h"
#include "tests/TestHex.h"
#include "tests/links/LinkTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_NetMessagesTest {

namespace {

// A message takes its payload length plus 18 bytes, with a floor of 20: 4 gives 22 and 100 gives
// 118, while 0, 1 and 2 all give 20.
TEST(NetMessages, SizesAndSendClasses) {
    for (auto [length, size] : {std::pair{0u, 20u}, {1u, 20u}, {2u, 20u}, {4u, 22u}, {100u, 118u}})
        EXPECT_EQ(NetMessageSize(length), size) << length;
    // Bit 1 is what separates the pairs for classes 2 and 6: 0x04 and 0x40 are refused without it,
    // 0x06 and 0x42 pass. Class 8 is refused even with all eight flag bits set, and class 0 passes
    // on 0x01.
    const struct {
        uint8_t Flags, Class;
        bool Accepts;
    } cases[] = {
        // Class 1 needs bit 0 only, so a peer is reached as soon as it is connected.
        {0x01, 1, true},  {0x02, 1, false}, {0x04, 2, false}, {0x06, 2, true},
        {0x40, 6, false}, {0x42, 6, true},  {0xFF, 8, false}, {0x01, 0, true},
    };
    for (const auto& c : cases) {
        tNetPeer peer;
        peer.Flags = c.Flags;
        EXPECT_EQ(NetPeerAccepts(peer, c.Class), c.Accepts) << int(c.Flags) << " " << int(c.Class);
    }
}

// Peers on 127.0.0.1: each a listener on the far side and our connected socket to it.
struct NetPeers : ::testing::Test {
    std::vector<std::unique_ptr<tTcpListener>> Listeners;
    // Filled in order of connection, so an index here matches the peer's list position only while
    // no unconnected peer was added before it.
    std::vector<tTcpSocket> Far;

    // Sets up by hand the state of an established peer: socket, Connected and the list's count,
    // which must agree. The reference returned stays valid when later peers are added, because the
    // list holds pointers.
    tNetPeer& AddPeer(uint8_t Flags, bool Connect = true) {
        auto& net = NetState();
        if (!net.PeerList) net.PeerList = std::make_unique<tNetPeerList>();
        auto peer = std::make_unique<tNetPeer>();
        peer->Flags = Flags;
        peer->Queue = std::make_unique<std::deque<pNetMessage>>();
        if (Connect) {
            auto& l = *Listeners.emplace_back(std::make_unique<tTcpListener>());
            // Port 0 lets the system pick a free port, read back through LocalPort.
            EXPECT_TRUE(l.Listen("127.0.0.1", 0));
            peer->Connection = std::make_unique<tTcpSocket>();
            EXPECT_TRUE(peer->Connection->Connect("127.0.0.1", l.LocalPort(), 2000));
            Far.push_back(l.Accept(2000));
            peer->Connected = true;
            ++net.PeerList->ConnectedCount;
        }
        net.PeerList->Peers.push_back(std::move(peer));
        return *net.PeerList->Peers.back();
    }
    std::string Reads(size_t Peer, size_t Count) { return testsupport::PeerReads(Far[Peer], Count); }
    bool Silent(size_t Peer) { return !Far[Peer].WaitReadable(30); }
    // Builds a message with a 4-byte payload: the type lands in byte 6, the low byte of Code7 in
    // byte 7, and B little-endian from byte 16.
    static pNetMessage Value(uint8_t Type, uint16_t Code7, uint32_t B) {
        auto m = NewNetMessage(Type, 4);
        m->Bytes[7] = static_cast<uint8_t>(Code7);
        m->SetWord(16, B);
        return m;
    }
};

TEST_F(NetPeers, BroadcastsReachTheConnectedPeersThatAcceptThem) {
    AddPeer(0x46);
    AddPeer(0x00);
    AddPeer(0x46, false);   // listed, not connected
    // Type 0 passes every filter; each copy carries its own destination and checksum.
    NetSendMessage(Value(0, 3, 1), 0);
    // Bytes 0 and 1 hold the size, byte 4 the destination, and the last two the sum of the bytes
    // before them: 0x16 + 3 + 1 = 0x1a. The second peer's destination of 1 raises its sum to 0x1b.
    EXPECT_EQ(Reads(0, 22), "16 00 00 00 00 00 00 03 00 00 00 00 00 00 00 00 01 00 00 00 1a 00");
    EXPECT_EQ(Reads(1, 22), "16 00 00 00 01 00 00 03 00 00 00 00 00 00 00 00 01 00 00 00 1b 00");
    // Flags 0x46 include bits 1 and 6, so the first peer takes class 6; the second has no flags
    // and gets nothing.
    NetSendMessage(Value(9, 0, 7), 6);
    EXPECT_EQ(Reads(0, 22), "16 00 00 00 00 00 09 00 00 00 00 00 00 00 00 00 07 00 00 00 26 00");
    EXPECT_TRUE(Silent(1));
    EXPECT_TRUE(NetListItem(2)->Queue->empty());
    // Without a peer list nothing happens (the peers see their connections close).
    NetState().PeerList.reset();
    NetSendMessage(Value(0, 3, 1), 0);
    uint8_t byte = 0;
    // A read of 0 is the end of the stream, so no bytes of the last broadcast came before the
    // close.
    EXPECT_EQ(Far[0].Receive(&byte, 1, 1000), 0);
}

TEST_F(NetPeers, AQueuedPeerKeepsItsOrderAndAFailedWriteDisconnects) {
    tNetPeer& queued = AddPeer(0x02);
    // One waiting message is enough to make the next one join the queue instead of overtaking it
    // on the socket.
    queued.Queue->push_back(Value(1, 0, 0));
    auto m = Value(0, 3, 1);
    m->SetDestination(0);
    // Flags 0x02 would fail the class 1 filter, yet the message is queued: it names its
    // destination, so the class does not hold it back.
    NetSendMessage(std::move(m), 1);
    EXPECT_EQ(queued.Queue->size(), 2u);
    EXPECT_TRUE(Silent(0));

    // A connection that cannot be written.
    tNetPeer& broken = AddPeer(0x02);
    // Connected stays true while the socket is replaced by one never connected, so the failure
    // comes from the write itself.
    broken.Connection = std::make_unique<tTcpSocket>();
    auto to1 = Value(0, 3, 1);
    to1->SetDestination(1);
    NetSendMessage(std::move(to1), 0);
    EXPECT_FALSE(broken.Connected);
    EXPECT_EQ(broken.Queue, nullptr);
    EXPECT_EQ(NetState().LastError, "NetSendMessage.Send write exception");
    EXPECT_TRUE(NetState().ErrorPending);
    // Two peers were counted as connected; the failed write takes one off.
    EXPECT_EQ(NetState().PeerList->ConnectedCount, 1);
    EXPECT_TRUE(FiFoGlobals().Pending(rqNetQueueFull));
}

TEST_F(NetPeers, CommandBroadcastsFollowTheMirroringModeAndTheMirroredFlag) {
    NetState().NetworkEnabled = true;
    AddPeer(0x07);
    // Mode 3 silences the three kinds of broadcast tried with it. In mode 0 the plain command also
    // needs the mirrored flag, whereas the mirror command goes out as type 10 in mode 1 without
    // it.
    const struct {
        uint8_t Mode;
        bool Mirrored;
        std::function<void()> Broadcast;
        int Type;   // -1: nothing goes out
    } cases[] = {
        {3, true, [] { NetBroadcastCommand(1, 2, 3, 4); }, -1},
        {3, true, [] { NetBroadcastMirrorCommand(1, 2, 3, 4, true); }, -1},
        {3, true, [] { NetBroadcastCommandString(1, 2, 3, "x"); }, -1},
        {0, false, [] { NetBroadcastCommand(1, 2, 3, 4); }, -1},
        {0, true, [] { NetBroadcastCommand(1, 2, 3, 4); }, 1},
        {0, true, [] { NetBroadcastCommandLoop2(1, 2, 3, 4); }, 1},
        {1, false, [] { NetBroadcastMirrorCommand(1, 2, 3, 4, true); }, 10},
        {1, false, [] { NetBroadcastMirrorCommand(1, 2, 3, 4, false); }, -1},
        {1, true, [] { NetBroadcastMirrorCommand(1, 2, 3, 4, false); }, -1},
        {0, true, [] { NetBroadcastMirrorCommand(1, 2, 3, 4, true); }, -1},
        {2, true, [] { NetBroadcastMirrorCommand(1, 2, 3, 4, false); }, 11},
        {0, true, [] { NetBroadcastCommandString(1, 2, 3, "x"); }, -1},
        {2, true, [] { NetBroadcastCommandString(1, 2, 3, "x"); }, 13},
        {1, true, [] { NetBroadcastCommandText(1, 2, 3, "x"); }, 3},
        {2, true, [] { NetBroadcastCommandData(1, 2, 3, std::vector<uint8_t>{1}); }, 2},
    };
    for (const auto& c : cases) {
        NetState().MirroringMode = c.Mode;
        NetState().NetMirrored = c.Mirrored;
        c.Broadcast();
        if (c.Type < 0) {
            EXPECT_TRUE(Silent(0)) << int(c.Mode);
            continue;
        }
        // Seven bytes reach just past the type in byte 6. The rest is then drained, 15 bytes for a
        // 22-byte message, so that the next case starts on a message boundary. Taking the size
        // from byte 0 alone holds only for messages under 256 bytes.
        const auto head = Hex(Reads(0, 7));
        ASSERT_EQ(head.size(), 7u);
        EXPECT_EQ(head[6], c.Type) << int(c.Mode);
        Reads(0, head[0] - 7u);
    }
}

TEST_F(NetPeers, The1021stBatchedChangeSendsTheBatch) {
    NetState().NetworkEnabled = true;
    AddPeer(0x03);
    tRTControl control(nullptr);
    // Every call adds an entry, though all name the same control; 1020 of them still send nothing.
    for (int i = 0; i < 1020; ++i) NetSendControllerChange(control, true);
    EXPECT_TRUE(Silent(0));
    NetSendControllerChange(control, true);
    const auto head = Hex(Reads(0, 7));
    ASSERT_EQ(head.size(), 7u);
    // 12 bytes for each of 1021 changes plus the usual 18 make 12270, or 0x2fee, so both size
    // bytes are needed here.
    EXPECT_EQ(head[0] | head[1] << 8, 12 * 1021 + 18);
    EXPECT_EQ(NetState().ControllerCount, 0);
    // The batch was emptied by the send, so asking for another send reports false.
    EXPECT_FALSE(NetSendControllers());
}

} // namespace

}  // namespace zx::test_NetMessagesTest
