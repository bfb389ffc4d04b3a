// The plug-in video stream: fragments put back into frames per stream through the stand-in
// remote library, datagrams from an engine peer on 127.0.0.1 through the ring and the FIFO,
// starting and stopping under load, and the decoder library's wrapper.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <random>
#include <thread>

#include "external/CorvexH264.h"
#include "external/FourierRemoteLib.h"
#include "external/FourierVideo.h"
#include "platform/Sockets.h"
#include "platform/Streams.h"
#include "tests/external/ExternalTestSupport.h"

namespace zx::test_FourierVideoTest {

namespace {

using externaltest::tStandIns;

const std::string RemoteLib = "CorvexFourierRemoteLib";
const TUuid Session{0x1122334455667788ull, 0x99AABBCCDDEEFF01ull};

// Appends the low n bytes of v, lowest first: 1025 in two bytes becomes 01 04. Higher bytes are
// dropped, so a value too wide for its field is cut without notice.
void Le(std::vector<uint8_t>& b, uint64_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

// One datagram in the stand-in's layout.
struct tDatagram {
    int32_t Frame = 0;
    int32_t Fragment = 0;
    // Size in bytes of the whole frame, repeated in each of its fragments, not the size of this
    // one.
    int32_t Total = 0;
    std::vector<uint8_t> PayLoad;
    int32_t Stream = 1;
    TUuid Id = Session;
    int32_t ClaimedSize = -1;   // the payload's own size unless set

    // The header takes 8 + 8 + 2 + 4 + 2 + 4 + 2 = 30 bytes and the payload follows. The frame
    // number therefore starts at byte 18, which the load test below overwrites in place.
    std::vector<uint8_t> Bytes() const {
        std::vector<uint8_t> b;
        Le(b, Id.hi, 8);
        Le(b, Id.lo, 8);
        Le(b, uint64_t(Stream), 2);
        Le(b, uint32_t(Frame), 4);
        Le(b, uint64_t(Fragment), 2);
        Le(b, uint32_t(Total), 4);
        // A claimed size changes only this field; the payload appended below keeps its real
        // length, so the two can disagree.
        Le(b, ClaimedSize < 0 ? PayLoad.size() : uint64_t(ClaimedSize), 2);
        b.insert(b.end(), PayLoad.begin(), PayLoad.end());
        return b;
    }
};

// A picture frame of W x H whose stream is Data (key frame unless Key is false).
std::vector<uint8_t> Picture(const std::vector<uint8_t>& Data, int32_t W = 320, int32_t H = 200, bool Key = true) {
    // The picture header is 4 + 4 + 1 = 9 bytes, with 0 in the last one for a key frame. The tests
    // skip these 9 bytes to get the data they expect to be delivered.
    std::vector<uint8_t> b;
    Le(b, uint32_t(W), 4);
    Le(b, uint32_t(H), 4);
    b.push_back(Key ? 0 : 1);
    b.insert(b.end(), Data.begin(), Data.end());
    return b;
}

// A repeatable pattern that starts at Seed and steps by 7, wrapping at 256, so frames made from
// different seeds can be told apart.
std::vector<uint8_t> Filled(size_t N, uint8_t Seed) {
    std::vector<uint8_t> b(N);
    for (size_t i = 0; i < N; ++i) b[i] = uint8_t(Seed + i * 7);
    return b;
}

// The datagrams of one frame, cut at 1024 bytes, in fragment order.
std::vector<tDatagram> Cut(int32_t Frame, const std::vector<uint8_t>& Bytes, int32_t Stream = 1) {
    std::vector<tDatagram> d;
    const int32_t total = int32_t(Bytes.size());
    // A frame of 3009 bytes gives fragments of 1024, 1024 and 961 bytes. An empty frame still
    // gives one datagram with an empty payload: the second half of the condition lets it in and
    // the break ends it.
    for (int32_t at = 0, i = 0; at < total || (total == 0 && i == 0); at += 1024, ++i) {
        const auto end = Bytes.begin() + std::min<ptrdiff_t>(total, at + 1024);
        d.push_back({Frame, i, total, std::vector<uint8_t>(Bytes.begin() + at, end), Stream});
        if (total == 0) break;
    }
    return d;
}

// The stand-in remote library beside the program, its video entries in the table.
struct tRemoteLib {
    tStandIns StandIns;
    tFourierRemoteEvents Events;
    tRemoteLib() {
        StandIns.Put(RemoteLib);
        // A constructor cannot use the ASSERT macros, which return from the function, so a failed
        // bind is reported here and the test runs on.
        EXPECT_TRUE(BindFourierRemoteLib(&Events));
    }
    ~tRemoteLib() { UnbindFourierRemoteLib(); }
};

// What the frame-ready procedure was given, in order.
struct tFrames {
    std::mutex Lock;
    std::condition_variable Came;
    std::vector<std::vector<uint8_t>> Got;
    tFrames() {
        // In the socket tests this runs on another thread than the test, hence the lock. The bytes
        // are copied, so a stored frame does not depend on the caller's buffer.
        SetFourierFrameReadyProc([this](const uint8_t* P, int32_t N) {
            std::lock_guard guard(Lock);
            Got.emplace_back(P, P + N);
            Came.notify_all();
        });
    }
    // The procedure holds this object's address and must be taken out before the object goes.
    ~tFrames() { SetFourierFrameReadyProc(nullptr); }
    bool WaitFor(size_t N) {
        std::unique_lock guard(Lock);
        // Frames that came before the call count too, since the condition is tested first. After
        // 10 seconds without enough of them the result is false.
        return Came.wait_for(guard, std::chrono::seconds(10), [&] { return Got.size() >= N; });
    }
    std::vector<std::vector<uint8_t>> Taken() {
        std::lock_guard guard(Lock);
        // Returns a copy made under the lock, so the caller can compare it while frames still
        // arrive.
        return Got;
    }
};

// Feeds datagrams straight into a defragmenter, without socket or threads. Frames are delivered
// before ProcessUdpMessage returns, so these tests look at the result at once. The library is
// bound before the defragmenter is made and unbound after it has gone.
class FourierVideoDefragmenter : public ::testing::Test {
protected:
    tRemoteLib Lib;
    tFrames Frames;
    tVideoDefragmenter D{Session};
    void Send(const tDatagram& G) {
        const std::vector<uint8_t> b = G.Bytes();
        D.ProcessUdpMessage(b.data(), int32_t(b.size()));
    }
    void Send(const std::vector<tDatagram>& Gs) {
        for (const tDatagram& g : Gs) Send(g);
    }
};

TEST_F(FourierVideoDefragmenter, AHandWrittenDatagramBecomesItsPicture) {
    // Session 1122334455667788 / 99AABBCCDDEEFF01, stream 1, frame 7, fragment 0 of 13 bytes,
    // payload 13: a 2 x 3 key frame carrying "ABCD".
    const std::vector<uint8_t> b = Hex("88 77 66 55 44 33 22 11  01 FF EE DD CC BB AA 99  01 00  07 00 00 00  00 00"
                                       "  0D 00 00 00  0D 00  02 00 00 00 03 00 00 00 00  41 42 43 44");
    D.ProcessUdpMessage(b.data(), int32_t(b.size()));
    ASSERT_EQ(Frames.Taken().size(), 1u);
    // Of the frame's 13 bytes, the 9 of the picture header are taken off and the 4 of data are
    // delivered.
    EXPECT_EQ(Frames.Taken()[0], std::vector<uint8_t>({'A', 'B', 'C', 'D'}));
    EXPECT_EQ(D.GetVideoDimensions().Width, 2);
    EXPECT_EQ(D.GetVideoDimensions().Height, 3);
    EXPECT_EQ(D.GetStreamIndex(), 1);
}

TEST_F(FourierVideoDefragmenter, FragmentsExpectedFollowTheFrameSize) {
    struct tCase {
        int32_t Total;
        int32_t Expected;
    };
    // The last: a size beyond what a frame may hold keeps no more slots than 500 000 bytes need.
    for (const tCase c : {tCase{1024, 1}, {1025, 2}, {500000, 489}, {0x7FFFFFFF, 489}, {-5, 0}}) {
        // The count is the size divided by 1024, rounded up: 1025 needs 2, and 500000 needs 489,
        // since 488 fragments hold only 499712 bytes. A negative size gives no slots.
        tFrameUnderConstruction f(c.Total);
        EXPECT_EQ(f.FragmentsExpected, c.Expected) << c.Total;
        EXPECT_EQ(f.fragments.size(), size_t(c.Expected)) << c.Total;
    }
}

// Each case: the datagrams in the order they arrive, and the pictures delivered.
TEST_F(FourierVideoDefragmenter, StreamsGiveTheirFramesOnceInOrder) {
    // With their 9-byte headers the frames have 1509, 29 and 3009 bytes, so they are cut into 2, 1
    // and 3 fragments.
    const auto a = Picture(Filled(1500, 1)), b = Picture(Filled(20, 2)), c = Picture(Filled(3000, 3));
    auto da = Cut(1, a), db = Cut(2, b), dc = Cut(3, c);
    const std::vector<uint8_t> A(a.begin() + 9, a.end()), B(b.begin() + 9, b.end()), C(c.begin() + 9, c.end());
    // Takes the datagrams by value, so the changed copies leave da and db as they are for the
    // other cases.
    auto with = [](std::vector<tDatagram> d, auto Change) {
        for (tDatagram& g : d) Change(g);
        return d;
    };
    auto cat = [](std::initializer_list<std::vector<tDatagram>> l) {
        std::vector<tDatagram> d;
        for (const auto& x : l) d.insert(d.end(), x.begin(), x.end());
        return d;
    };
    struct tCase {
        const char* Name;
        std::vector<tDatagram> In;
        std::vector<std::vector<uint8_t>> Out;
    };
    // Delivery depends on frame numbers, not only on completeness. In the shuffled case frame 3 is
    // completed first, so frame 1 is not delivered although both of its fragments arrive
    // afterwards.
    const std::vector<tCase> cases = {
        {"in order", cat({da, db, dc}), {A, B, C}},
        {"shuffled fragments", cat({{dc[2], dc[0], dc[1]}, {da[1], da[0]}}), {C}},
        // A repeat of fragment 0 does not stand in for fragment 1.
        {"repeated fragment", cat({{dc[0], dc[0], dc[1]}}), {}},
        {"repeated fragment, then the missing one", cat({{dc[0], dc[0], dc[1], dc[1], dc[2]}}), {C}},
        {"a whole frame again", cat({da, da, db}), {A, B}},
        {"another session, one half equal",
         cat({with(da, [](tDatagram& g) { g.Id.lo ^= 1; }), with(db, [](tDatagram& g) { g.Id.hi = 5; })}), {}},
        {"stream 2", with(db, [](tDatagram& g) { g.Stream = 2; }), {}},
        {"metadata only", Cut(4, Filled(10, 4), 0), {}},
        {"fragment index beyond the frame",
         cat({{da[0]}, with({da[1]}, [](tDatagram& g) { g.Fragment = 2; }), db}), {B}},
        // Frame 1 misses a fragment until frame 2 is shown: it comes too late and goes.
        {"stale frame", cat({{da[0]}, db, {da[1]}, dc}), {B, C}},
        {"older frame after a newer", cat({db, da}), {B}},
        {"truncated header", {tDatagram{}}, {}},
    };
    for (const tCase& k : cases) {
        // Each case needs a new defragmenter: one that had already shown frame 3 would refuse the
        // lower frame numbers of the next case.
        tVideoDefragmenter d(Session);
        Frames.Got.clear();
        for (const tDatagram& g : k.In) {
            std::vector<uint8_t> bytes = g.Bytes();
            // One byte short of the 30-byte header. Bytes() always writes a full header, so the
            // cut is made here by the case's name.
            if (std::string(k.Name) == "truncated header") bytes.resize(29);
            d.ProcessUdpMessage(bytes.data(), int32_t(bytes.size()));
        }
        EXPECT_EQ(Frames.Taken(), k.Out) << k.Name;
    }
}

TEST_F(FourierVideoDefragmenter, AClaimedPayloadBeyondItsFragmentIsCutTo1024) {
    // The whole frame is in one 1024-byte fragment, whatever size its header claims.
    const auto p = Picture(Filled(1015, 9));
    // 1015 bytes of data and the 9-byte header fill one fragment exactly, while the size field
    // claims 65535.
    tDatagram g{1, 0, 1024, p, 1, Session, 0xFFFF};
    Send(g);
    ASSERT_EQ(Frames.Taken().size(), 1u);
    EXPECT_EQ(Frames.Taken()[0], std::vector<uint8_t>(p.begin() + 9, p.end()));
}

TEST_F(FourierVideoDefragmenter, AFrameReaching500000BytesGivesNoPictureAndTheNextComes) {
    // The 9 bytes taken off make room for the picture header, so the frame has exactly 500000
    // bytes, the smallest size that is refused.
    std::vector<tDatagram> big = Cut(1, Picture(Filled(500000 - 9, 1)));
    ASSERT_EQ(big.size(), 489u);
    Send(big);
    EXPECT_TRUE(Frames.Taken().empty());
    // A frame claiming any size at all waits in no more than 489 slots.
    Send(tDatagram{2, 0, 0x7FFFFFFF, Filled(100, 1)});
    // Stream gives a pointer that may be null, so the test must stop here before the next line
    // follows it.
    ASSERT_NE(D.Stream(1), nullptr);
    // Taken at its word, the claimed size would need 2097152 slots.
    EXPECT_EQ(D.Stream(1)->frames.at(2)->FragmentsExpected, 489);
    // Frame 2 is still incomplete, yet it does not hold back frame 3, which is newer and whole.
    Send(Cut(3, Picture(Filled(30, 2))));
    EXPECT_EQ(Frames.Taken().size(), 1u);
}

TEST_F(FourierVideoDefragmenter, StalePartialFramesAreCulled) {
    // Each of these frames has 2009 bytes, so two fragments; only one is sent and the frame stays
    // partial.
    Send(Cut(10, Picture(Filled(2000, 1)))[0]);
    Send(Cut(21, Picture(Filled(2000, 1)))[0]);
    Send(Cut(24, Picture(Filled(2000, 1)))[0]);
    std::vector<int32_t> left;
    for (const auto& f : D.Stream(1)->frames) left.push_back(f.first);
    // With 24 as the newest, frame 21 is 3 behind and stays, while frame 10 is 14 behind and has
    // gone.
    EXPECT_EQ(left, (std::vector<int32_t>{21, 24}));
    EXPECT_EQ(D.Stream(1)->maxPartialFrameIdx, 24);
    // More than 60 stale ones at once: none stays.
    for (int32_t i = 100; i < 200; ++i) Send(Cut(i, Picture(Filled(2000, 1)))[1]);
    // The newest is now 199, and 196 is again 3 behind it.
    for (const auto& f : D.Stream(1)->frames) EXPECT_GE(f.first, 196);
}

TEST_F(FourierVideoDefragmenter, WithoutTheLibraryNothingIsDelivered) {
    // The defragmenter was made while the library was bound, so this shows that the binding
    // matters when a datagram is processed. Lib unbinds once more when the fixture goes.
    UnbindFourierRemoteLib();
    Send(Cut(1, Picture(Filled(10, 1))));
    EXPECT_TRUE(Frames.Taken().empty());
}

// ---- Through the socket ----

class FourierVideoSocket : public ::testing::Test {
protected:
    tRemoteLib Lib;
    tFrames Frames;
    tUdpSocket Engine, Foreign;
    uint32_t Loopback = 0;
    uint16_t Port = 0;
    void SetUp() override {
        ASSERT_TRUE(ParseIPv4("127.0.0.1", Loopback));
        // Port 0 lets the system pick a free one. The two senders use different loopback
        // addresses, and only the first is the engine's address set below.
        ASSERT_TRUE(Engine.Open("127.0.0.1", 0, false));
        ASSERT_TRUE(Foreign.Open("127.0.0.2", 0, false));
        FourierVideoSettings().EngineAddress = "127.0.0.1";
        // The receiver gets a free port too, so the real number has to be read back after the
        // start.
        FourierVideoSettings().VideoPort = 0;
        FourierStartVideo(Session);
        Port = FourierVideoLocalPort();
        ASSERT_NE(Port, 0);
    }
    // Stops the stream before the members go, so no frame reaches Frames or the library after
    // that.
    void TearDown() override { FourierStopVideo(); }
    void SendFrom(tUdpSocket& S, const std::vector<uint8_t>& Bytes) {
        ASSERT_EQ(S.SendTo(Bytes.data(), int32_t(Bytes.size()), Loopback, Port), int32_t(Bytes.size()));
    }
    // Sends and waits until the read thread has taken all sent so far, so the system never drops.
    void SendAll(tUdpSocket& S, const std::vector<std::vector<uint8_t>>& Datagrams) {
        // Counted from the present value, because a test may call this many times within one
        // start.
        const uint64_t before = FourierVideoReceived();
        for (size_t i = 0; i < Datagrams.size(); ++i) {
            SendFrom(S, Datagrams[i]);
            // Waits after every 32nd datagram, so no more than 32 are ever waiting unread in the
            // socket.
            if (i % 32 == 31) WaitReceived(before + i + 1);
        }
        WaitReceived(before + Datagrams.size());
    }
    void WaitReceived(uint64_t N) {
        // Gives up after 5000 waits of a millisecond or more without reporting it; a shortfall
        // shows only in what the test checks next.
        for (int i = 0; i < 5000 && FourierVideoReceived() < N; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
};

TEST_F(FourierVideoSocket, DatagramStreamsFromTheEngineGiveTheirFrames) {
    EXPECT_GE(FourierVideoReceiveBufferSize(), 110592);
    const auto a = Picture(Filled(2500, 1)), b = Picture(Filled(700, 2)), c = Picture(Filled(40, 3));
    const std::vector<uint8_t> A(a.begin() + 9, a.end()), B(b.begin() + 9, b.end()), C(c.begin() + 9, c.end());
    // Frames 4 and 5 carry the pictures of c and b again under newer numbers, so the pictures
    // alone do not tell which frame was delivered.
    auto da = Cut(1, a), db = Cut(2, b), dc = Cut(3, c), dd = Cut(4, c), de = Cut(5, b);
    std::vector<tDatagram> shuffled = da;
    // The fixed seed gives the same order on each run.
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
    std::vector<uint8_t> oversize = db[0].Bytes();
    // The longest regular datagram has 30 + 1024 = 1054 bytes, so 1200 is more than any valid one.
    oversize.resize(1200, 0);
    struct tStep {
        bool Foreign;
        std::vector<uint8_t> Bytes;
    };
    std::vector<tStep> steps;
    for (const auto& g : shuffled) steps.push_back({false, g.Bytes()});
    for (const auto& g : shuffled) steps.push_back({false, g.Bytes()});    // repeated: counted once
    steps.push_back({true, db[0].Bytes()});                                 // foreign sender
    steps.push_back({false, oversize});                                     // cut to fit: dropped
    std::vector<uint8_t> truncated = db[0].Bytes();
    truncated.resize(20);
    steps.push_back({false, truncated});
    steps.push_back({false, dc[0].Bytes()});
    steps.push_back({false, dd[0].Bytes()});
    steps.push_back({false, db[0].Bytes()});                                // frame 2 after 4: stale
    steps.push_back({false, de[0].Bytes()});
    // Each datagram is sent alone and waited for, which keeps the order of steps fixed although
    // two sockets send them.
    for (const tStep& s : steps) {
        if (s.Foreign) {
            SendAll(Foreign, {s.Bytes});
        } else {
            SendAll(Engine, {s.Bytes});
        }
    }
    ASSERT_TRUE(Frames.WaitFor(4));
    // WaitFor returns at the fourth frame; the pause gives a wrongly delivered fifth one time to
    // show up.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // These are frames 1, 3, 4 and 5. Frame 2 was sent by the wrong sender, oversized, truncated
    // and too late, and none of these attempts counts.
    EXPECT_EQ(Frames.Taken(), (std::vector<std::vector<uint8_t>>{A, C, C, B}));
    EXPECT_EQ(FourierVideoDimensions().Width, 320);
    EXPECT_EQ(FourierVideoStreamIndex(), 1);
}

TEST_F(FourierVideoSocket, AFullFifoDropsNewDatagramsAndKeepsTheQueuedOnes) {
    // The first frame holds the process thread until every datagram has been read.
    std::mutex hold;
    // Must be locked before anything is sent: the frame procedure below stops at this mutex, so
    // the FIFO fills while the read thread goes on.
    std::unique_lock held(hold);
    std::mutex gotLock;
    std::vector<std::vector<uint8_t>> got;
    // Takes the place of the procedure that Frames installed, and refers to locals of this test.
    SetFourierFrameReadyProc([&](const uint8_t* P, int32_t N) {
        { std::lock_guard g(hold); }
        std::lock_guard g(gotLock);
        got.emplace_back(P, P + N);
    });
    const int32_t sent = 4200;
    std::vector<std::vector<uint8_t>> datagrams;
    for (int32_t i = 1; i <= sent; ++i) {
        std::vector<uint8_t> id;
        Le(id, uint32_t(i), 4);
        // Each frame's picture is its own number, so the result shows which datagrams survived and
        // in what order. At 13 bytes a frame fits one datagram.
        datagrams.push_back(Cut(i, Picture(id))[0].Bytes());
    }
    SendAll(Engine, datagrams);
    EXPECT_EQ(FourierVideoReceived(), uint64_t(sent));
    // One in the process thread's hands and 4094 queued.
    EXPECT_EQ(FourierVideoDropped(), uint64_t(sent - 4095));
    // Lets the process thread finish its first frame and work through the queue. Of the 4200 sent,
    // 105 were dropped.
    held.unlock();
    for (int i = 0; i < 10000; ++i) {
        {
            std::lock_guard g(gotLock);
            if (got.size() >= 4095) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The stream is stopped before got is read without its lock.
    FourierStopVideo();
    ASSERT_EQ(got.size(), 4095u);
    for (int32_t i = 0; i < 4095; ++i) {
        std::vector<uint8_t> id;
        Le(id, uint32_t(i + 1), 4);
        // Frames 1 to 4095 came through in order, so the dropped ones are the 105 sent last, not
        // the oldest in the queue.
        ASSERT_EQ(got[size_t(i)], id) << i;
    }
    // Taken out before the locals it refers to go out of scope.
    SetFourierFrameReadyProc(nullptr);
}

TEST_F(FourierVideoSocket, StartingAndStoppingUnderLoadJoinsCleanly) {
    std::atomic<bool> stop{false};
    // The middle one of three fragments, so the flood keeps the receiver busy without completing a
    // frame.
    const std::vector<uint8_t> frame = Cut(1, Picture(Filled(3000, 5)))[1].Bytes();
    std::thread flood([&] {
        uint32_t n = 0;
        while (!stop) {
            std::vector<uint8_t> b = frame;
            // Byte 18 is the lowest byte of the frame number, after 16 bytes of session and 2 of
            // stream. It wraps from 255 to 0, so old numbers keep coming back.
            b[18] = uint8_t(n++);
            Engine.SendTo(b.data(), int32_t(b.size()), Loopback, Port);
        }
    });
    for (int i = 0; i < 20; ++i) {
        FourierStopVideo();
        EXPECT_FALSE(FourierVideoStarted());
        FourierStartVideo(Session);
        FourierStartVideo(Session);   // a second start while started does nothing
        EXPECT_TRUE(FourierVideoStarted());
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    stop = true;
    // The thread uses the socket and this function's locals by reference, so it is joined before
    // they go.
    flood.join();
    FourierStopVideo();
    // Once stopped, the port reads 0 and the width -1, whatever was received before.
    EXPECT_EQ(FourierVideoLocalPort(), 0);
    EXPECT_EQ(FourierVideoDimensions().Width, -1);
}

TEST_F(FourierVideoSocket, RecordedDatagramsAreKeptAndReplayedInPlaceOfThoseReceived) {
    const std::string raw = Lib.StandIns.Folder + "UDP.RAW";
    // SetUp has already started the stream, so it is stopped while the settings change. The port
    // is then read again, since a new start may get another one.
    FourierStopVideo();
    FourierVideoSettings().RecordDatagrams = true;
    FourierVideoSettings().RawFile = raw;
    FourierStartVideo(Session);
    Port = FourierVideoLocalPort();
    SendAll(Engine, {Hex("01 02 03"), Hex("AA")});
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    FourierStopVideo();
    // Both datagrams are shorter than a header, so they are recorded but give no picture.
    EXPECT_TRUE(Frames.Taken().empty());
    {
        TFileStream f(raw, fmOpenRead);
        std::vector<uint8_t> b(64);
        b.resize(size_t(f.Read(b.data(), 64)));
        // Each record is a 4-byte length, lowest byte first, followed by the datagram: 3 and its
        // three bytes, then 1 and its single byte.
        EXPECT_EQ(ToHex(b), "03 00 00 00 01 02 03 01 00 00 00 aa");
    }
    // Frames 1 and 2 recorded; whatever arrives, they are processed in turn, then from the start.
    std::vector<uint8_t> file;
    for (int32_t i = 1; i <= 2; ++i) {
        const std::vector<uint8_t> d = Cut(i, Picture({uint8_t(i)}))[0].Bytes();
        Le(file, d.size(), 4);
        file.insert(file.end(), d.begin(), d.end());
    }
    {
        // The inner block closes the file, so it is complete before the replay starts.
        TFileStream f(raw, fmCreate);
        f.Write(file.data(), int32_t(file.size()));
    }
    FourierVideoSettings().RecordDatagrams = false;
    FourierVideoSettings().ReplayDatagrams = true;
    FourierStartVideo(Session);
    Port = FourierVideoLocalPort();
    // The content does not matter here: each datagram received makes the next recorded one be
    // processed, so three of them wrap round to the first record.
    SendAll(Engine, {Hex("00"), Hex("00"), Hex("00")});
    ASSERT_TRUE(Frames.WaitFor(2));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    // The third is frame 1 again: older than frame 2, it goes.
    EXPECT_EQ(Frames.Taken(), (std::vector<std::vector<uint8_t>>{{1}, {2}}));
}

// ---- The decoder library ----

TEST(CorvexH264Wrapper, AbsentTheCallsGiveTheirNeutralResults) {
    // The program folder is empty, so the check below finds no decoder.
    tStandIns none;
    CheckCorvexH264Present();
    EXPECT_FALSE(CorvexH264Present());
    int32_t w = 7, h = 8, size = 9;
    // Without the library the scale is 1 and the output arguments are left as they were, so w
    // keeps its 7.
    EXPECT_EQ(H264Configure(100, 100, 50, 50, w, h, size), 1.0f);
    EXPECT_EQ(w, 7);
    uint8_t buffer[64];
    const uint8_t payload[3] = {1, 2, 3};
    EXPECT_EQ(H264DecodeToBitmap(payload, 3, 100, 100, buffer, sizeof buffer), 0);
    H264Reset();
    H264Start();
    H264SetBacklog(0);
}

TEST(CorvexH264Wrapper, PresentItScalesAndDecodesIntoTheBuffer) {
    tStandIns s;
    s.Put("CorvexH264DLL");
    CheckCorvexH264Present();
    ASSERT_TRUE(CorvexH264Present());
    int32_t w = 0, h = 0, size = 0;
    // The width allows 738 / 1476 = 0.5 and the height 600 / 1000 = 0.6. The smaller factor is
    // used for both, which keeps the proportions and gives 738 x 500.
    EXPECT_FLOAT_EQ(H264Configure(1476, 1000, 738, 600, w, h, size), 0.5f);
    EXPECT_EQ(w, 738);
    EXPECT_EQ(h, 500);
    // A bitmap has 54 bytes of headers, then 4 bytes per pixel here: 1476054 in all.
    EXPECT_EQ(size, 54 + 738 * 500 * 4);
    std::vector<uint8_t> buffer(static_cast<size_t>(size));
    const uint8_t red[3] = {255, 0, 0};
    EXPECT_EQ(H264DecodeToBitmap(red, 3, 1476, 1000, buffer.data(), size), size);
    // 42 4d are the letters BM that open a bitmap file.
    EXPECT_EQ(ToHex(std::vector<uint8_t>(buffer.begin(), buffer.begin() + 2)), "42 4d");
    // Pixels are stored blue, green, red, alpha, so the red given as 255, 0, 0 comes out as 00 00
    // ff ff.
    EXPECT_EQ(ToHex(std::vector<uint8_t>(buffer.begin() + 54, buffer.begin() + 58)), "00 00 ff ff");
    // A buffer smaller than the bitmap gets nothing read from beyond it.
    EXPECT_EQ(H264DecodeToBitmap(red, 3, 1476, 1000, buffer.data(), size - 1), 0);
    H264SetBacklog(-1);
    // The decode with the short buffer is in the log as well: the library is still called, and
    // only the result is withheld.
    EXPECT_EQ(s.Calls("CorvexH264DLL"), "H264Configure 1476 1000 738 600\nH264DecodeToBitmap 3 1476 1000\n"
                                        "H264DecodeToBitmap 3 1476 1000\nH264SetBacklog -1\n");
}

} // namespace

} // namespace zx::test_FourierVideoTest
