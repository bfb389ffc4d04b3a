// The video link module: its commands to the video link device against the bytes written out
// by hand, the screen source and network output switches, and the acknowledged command queue
// driven by its timer (lost acknowledgements, a full queue).
#include <gtest/gtest.h>

#include "foundation/Globals.h"
#include "foundation/IOServices.h"
#include "foundation/RTControls.h"
#include "foundation/SocketMap.h"
#include "modules/VideoLinkModule.h"
#include "tests/LogCaptureSupport.h"
#include "tests/modules/SendModulesTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_VideoLinkModuleTest {

using namespace zx;
using namespace zx::sendtest;
using Msgs = std::vector<std::string>;

namespace {

// Command c with value v: Parameter c, Module 0b, address 0d, Channel 0.
std::string Cmd(int c, int v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "00 00 %02x 0b 0d 00 00 00 %02x 00 00 00", c, v);
    return buf;
}

class VideoLinkTest : public SendFixture {
protected:
    void SetUp() override {
        SendFixture::SetUp();
        OldEngine = tUpward<tEngineServices>::Register(&Bytes);
        OldVersion = Globals().OptocoreVersion;
        Bytes.Clear();
    }
    void TearDown() override {
        Globals().OptocoreVersion = OldVersion;
        tUpward<tEngineServices>::Register(OldEngine);
        SendFixture::TearDown();
    }
    tVideoLinkModule& Video(int32_t n) {
        tVideoLinkModule* m = VideoLinkModule(n);
        EXPECT_NE(m, nullptr) << n;
        return *m;
    }
    tController& VCtl(int32_t n, uint8_t Parameter) { return Ctl(static_cast<uint16_t>(0x1300 + n), mtVideoLink, 0, Parameter); }
    Msgs Took() {
        Msgs m = Bytes.Sent;
        Bytes.Clear();
        return m;
    }
    // The device acknowledges the pending command.
    void Ack() { ReceiveVideoLinkAcknowledge(Video(0).HeaderWaitingAck, Video(0).DataWaitingAck); }
    void Tick(int n = 1) {
        for (int i = 0; i < n; ++i) Video(0).CommandTimer->Fire();
    }

    routingtest::tByteRecordingEngine Bytes;
    tEngineServices* OldEngine = nullptr;
    uint16_t OldVersion = 0;
};

TEST_F(VideoLinkTest, FactoryMakesTheModulesAndOnlyTheFirstHasAQueue) {
    EXPECT_EQ(Video(0).ClassName(), "tVideoLinkModule");
    ASSERT_NE(Video(0).CommandFiFo, nullptr);
    ASSERT_NE(Video(0).CommandTimer, nullptr);
    EXPECT_EQ(Video(1).CommandFiFo, nullptr);
    EXPECT_EQ(Video(0).ScreenSourceRouteControl->ID.Parameter, 0);
    EXPECT_EQ(Video(0).NetOutputControl->ID.Parameter, 2);
    EXPECT_FALSE(Video(0).CommandPending());
}

// Each command acknowledged before the next.
TEST_F(VideoLinkTest, CameraAndExternalOutputCommands) {
    struct tCase {
        const char* Name;
        uint8_t Parameter;
        float Value;
        std::string Expected;
    };
    const tCase cases[] = {
        {"camera format 0", ctlCameraFormat, 0, Cmd(4, 1)},
        {"camera format 1", ctlCameraFormat, 1, Cmd(4, 0)},
        {"camera mirror", ctlCameraMirror, 1, Cmd(5, 1)},
        {"ext out video 0", ctlVideoExtOut, BitsSingle(0x13000000), Cmd(7, 4)},
        {"ext out video 1", ctlVideoExtOut, BitsSingle(0x13010000), Cmd(7, 2)},
        {"ext out video 2", ctlVideoExtOut, BitsSingle(0x13020000), Cmd(7, 3)},
        {"ext out video 5", ctlVideoExtOut, BitsSingle(0x13050000), Cmd(7, 0)},
        {"ext out an input", ctlVideoExtOut, BitsSingle(0x01000000), Cmd(7, 1)},
        {"ext out none", ctlVideoExtOut, 0, Cmd(7, 0)},
        {"ext out a socket of its own", ctlVideoExtOut, BitsSingle(-5), Cmd(7, 0)},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Set(VCtl(0, c.Parameter), c.Value);
        EXPECT_EQ(Took(), (Msgs{c.Expected}));
        Ack();
    }
}

TEST_F(VideoLinkTest, ScreenSwitchWithoutSourceFailsAndSwitchesOff) {
    tController& sw = VCtl(1, ctlScreenSwitch);
    Set(sw, 1);
    EXPECT_EQ(sw.OutputValue, 0.0f);
    // The value sent last was none already: nothing goes out.
    EXPECT_TRUE(Took().empty());
}

TEST_F(VideoLinkTest, ScreenSwitchShowsAnotherVideoChannelAndTurnsTheOthersOff) {
    Hold(VCtl(0, ctlScreenSource), BitsSingle(0x13020000));   // video channel 2's screen
    Hold(VCtl(1, ctlScreenSwitch), 1);
    Hold(VCtl(0, ctlScreenSelf), 1);
    Set(VCtl(0, ctlScreenSwitch), 1);
    EXPECT_EQ(Took(), (Msgs{Cmd(6, 3)}));
    EXPECT_EQ(VCtl(0, ctlScreenSwitch).OutputValue, 1.0f);
    EXPECT_EQ(VCtl(1, ctlScreenSwitch).OutputValue, 0.0f);
    EXPECT_EQ(VCtl(0, ctlScreenSelf).OutputValue, 0.0f);
    Ack();
    // The own screen; the screen switches go off.
    Set(VCtl(0, ctlScreenSelf), 1);
    EXPECT_EQ(Took(), (Msgs{Cmd(6, 4)}));
    EXPECT_EQ(VCtl(0, ctlScreenSwitch).OutputValue, 0.0f);
}

// A screen source from an input channel routes the network input from it: eight route
// messages (Parameter 0, Module 09, address 0d, Channel i) fed from the source's signals.
TEST_F(VideoLinkTest, ScreenFromAnInputRoutesTheNetworkInput) {
    Hold(VCtl(0, ctlScreenSource), BitsSingle(0x01000000));
    const tEngineHeader source = Ch(Input0).Items(0)->ResultSignalID();
    ASSERT_FALSE(EngineHeaderEmpty(source));
    Set(VCtl(0, ctlScreenSwitch), 1);
    Msgs expected;
    for (int i = 0; i < 8; ++i) {
        tEngineHeader s = source;
        s.Channel = static_cast<uint16_t>(s.Channel + i);
        const auto b = s.IDbytes();
        char head[32];
        std::snprintf(head, sizeof head, "00 00 00 09 0d 00 %02x 00 ", i);
        expected.push_back(head + ToHex(std::vector<uint8_t>(b.begin(), b.end())));
    }
    expected.push_back(Cmd(6, 1));
    EXPECT_EQ(Took(), expected);
}

// With the older Optocore numbering and no console-link socket the network output goes to the
// console's own Optocore channels on both loops: Parameter 34, Module 09, Band 10 and 11,
// Channel own ID × 64 + 56 upward, each followed by "socket on" (Parameter 01, 1.0).
TEST_F(VideoLinkTest, NetOutputsCannotStayOnTogether) {
    Globals().OptocoreVersion = 220;
    IOServices().OptocoreOwnID = {3, 5};
    // No console-link rack: only the Optocore channels are destinations.
    std::vector<std::pair<int32_t, tRackRec>> saved;
    for (int32_t r = 1; r < RackCount; ++r)
        if (Rack(r).Kind == 26) {
            saved.emplace_back(r, Rack(r));
            Rack(r).Kind = 0;
        }
    ASSERT_EQ(FindConsoleLinkSocket(), 0);
    Set(VCtl(0, ctlVideoNetOut), 1);
    const Msgs sent = Took();
    ASSERT_EQ(sent.size(), 33u);
    EXPECT_EQ(sent[0], "00 00 34 09 10 00 f8 00 00 00 ce 09 0d 00 00 00");
    EXPECT_EQ(sent[1], "00 00 01 09 10 00 f8 00 00 00 80 3f");
    EXPECT_EQ(sent[14], "00 00 34 09 10 00 ff 00 00 00 ce 09 0d 00 07 00");
    EXPECT_EQ(sent[16], "00 00 34 09 11 00 78 01 00 00 ce 09 0d 00 00 00");
    EXPECT_EQ(sent[32], Cmd(2, 0));
    EXPECT_TRUE(Video(0).NetOutputConnected);
    Ack();
    // The second turns the first off; the output stays connected.
    Set(VCtl(1, ctlVideoNetOut), 1);
    EXPECT_EQ(VCtl(0, ctlVideoNetOut).OutputValue, 0.0f);
    EXPECT_EQ(Took(), (Msgs{Cmd(2, 1)}));
    Ack();
    // Off: the outputs are disconnected (an empty source, no "socket on"), no command.
    Set(VCtl(1, ctlVideoNetOut), 0);
    const Msgs off = Took();
    ASSERT_EQ(off.size(), 16u);
    EXPECT_EQ(off[0], "00 00 34 09 10 00 f8 00 00 00 00 00 00 00 00 00");
    EXPECT_FALSE(Video(1).NetOutputConnected);
    IOServices().OptocoreOwnID = {};
    for (auto& [r, rec] : saved) Rack(r) = rec;
}

TEST_F(VideoLinkTest, QueuedCommandWaitsForTheAcknowledgement) {
    Set(VCtl(0, ctlCameraMirror), 1);
    Set(VCtl(0, ctlCameraFormat), 0);
    EXPECT_EQ(Took(), (Msgs{Cmd(5, 1)}));
    EXPECT_EQ(Video(0).CommandFiFo->Count(), 3);
    // An acknowledgement of another command changes nothing.
    ReceiveVideoLinkAcknowledge(VideoCommandHeader(7), 0);
    EXPECT_TRUE(Took().empty());
    Ack();
    EXPECT_EQ(Took(), (Msgs{Cmd(4, 1)}));
    Ack();
    EXPECT_FALSE(Video(0).CommandPending());
    EXPECT_FALSE(Video(0).CommandTimer->Enabled());
    // Offline, commands go out at once.
    IOServices().OfflineMode = 1;
    Set(VCtl(0, ctlCameraMirror), 0);
    Set(VCtl(0, ctlCameraMirror), 1);
    EXPECT_EQ(Took(), (Msgs{Cmd(5, 1), Cmd(5, 1)}));
    EXPECT_FALSE(Video(0).CommandPending());
    IOServices().OfflineMode = 0;
}

// A lost acknowledgement: the timer sends the command again every five ticks, three times,
// then drops it (and says so in the log) and the queue moves on.
TEST_F(VideoLinkTest, LostAcknowledgementIsRepeatedThenDropped) {
    testsupport::tLogCapture log;
    Set(VCtl(0, ctlCameraMirror), 1);
    Set(VCtl(0, ctlCameraFormat), 0);
    EXPECT_EQ(Took(), (Msgs{Cmd(5, 1)}));
    EXPECT_TRUE(Video(0).CommandTimer->Enabled());
    Tick(4);
    EXPECT_TRUE(Took().empty());
    Tick();
    EXPECT_EQ(Took(), (Msgs{Cmd(5, 1)}));
    Tick(10);
    EXPECT_EQ(Took(), (Msgs{Cmd(5, 1), Cmd(5, 1)}));
    Tick(4);
    EXPECT_TRUE(Took().empty());
    Tick();
    EXPECT_EQ(Took(), (Msgs{Cmd(4, 1)}));
    EXPECT_EQ(log.LinesEndingWith("Video link command 5 not acknowledged: dropped").size(), 1u);
    Ack();
    EXPECT_FALSE(Video(0).CommandTimer->Enabled());
    Tick(20);
    EXPECT_TRUE(Took().empty());
}

// The queue holds 85 commands; one more is dropped whole and the rest stay in order.
TEST_F(VideoLinkTest, FullQueueDropsACommandWhole) {
    testsupport::tLogCapture log;
    tVideoLinkModule& v = Video(0);
    v.SendCommand(VideoCommandHeader(5), 1000);   // pending
    for (uint32_t k = 0; k < 86; ++k) v.SendCommand(VideoCommandHeader(5), k);
    EXPECT_EQ(v.CommandFiFo->Count(), 255);
    EXPECT_EQ(log.LinesEndingWith("Video link command queue full: command 5 dropped").size(), 1u);
    Took();
    for (uint32_t k = 0; k < 85; ++k) {
        Ack();
        ASSERT_EQ(Bytes.Messages.size(), 1u) << k;
        EXPECT_EQ(Bytes.Messages[0].Header, VideoCommandHeader(5));
        EXPECT_EQ(Bytes.Messages[0].Value, k);
        Bytes.Clear();
    }
    Ack();
    EXPECT_TRUE(Took().empty());
    EXPECT_FALSE(v.CommandPending());
}

TEST_F(VideoLinkTest, ResendSendsTheFirstModulesState) {
    Hold(VCtl(0, ctlCameraFormat), 1);
    Hold(VCtl(0, ctlVideoExtOut), BitsSingle(0x13010000));
    IOServices().OfflineMode = 1;
    Video(0).ResendControllers();
    // Screen self (off: none, already sent), camera format, external output.
    EXPECT_EQ(Took(), (Msgs{Cmd(4, 0), Cmd(7, 2)}));
    Video(1).ResendControllers();
    EXPECT_TRUE(Took().empty());
    IOServices().OfflineMode = 0;
}

} // namespace

}  // namespace zx::test_VideoLinkModuleTest
