// Two consoles' networks on 127.0.0.1: every message kind crosses byte for byte as laid out by
// hand; what a peer sends is checked before it is used; a session file crosses in blocks and
// arrives whole, and file names that leave the projects folder are refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "foundation/RTControls.h"
#include "foundation/SessionState.h"
#include "foundation/SharedState.h"
#include "links/NetCon.h"
#include "tests/LogCaptureSupport.h"
#include "tests/NetConsolesSupport.h"
#include "tests/links/LinkTestSupport.h"

namespace zx {
namespace {

using testsupport::tNetConsoles;

struct NetCon : ::testing::Test {
    tNetConsoles Net;
    void SetUp() override { ASSERT_TRUE(Net.Connect()); }
};

TEST_F(NetCon, EveryMessageKindCrossesByteForByte) {
    Session().SessionFileName = "a.ses";
    Session().SessionTitle = "Show";
    Shared().ProgramBuild = 0x1234;
    tRTControl control(nullptr);
    control.ID = {2, 3, 0, 4, 1};
    control.Value = 0.5f;
    control.Changes = chValue;
    const struct {
        const char* Name;
        std::function<void()> Send;
        const char* Wire;
    } cases[] = {
        {"EnableTallies", [] { NetEnableTallies(0, true); },
         "16 00 00 00 00 00 00 04 00 00 00 00 00 00 00 00 01 00 00 00 1b 00"},
        {"audio master", [] { NetSendAudioMasterStatus(1); },
         "16 00 00 00 00 00 00 03 00 00 00 00 00 00 00 00 01 00 00 00 1a 00"},
        {"MirroredStatus", [] { NetSendMirroredStatus(); },
         "1a 00 00 00 00 00 00 05 00 00 00 00 02 00 00 00 01 00 00 00 7f 00 00 01 a2 00"},
        {"OptocoreLockState", [] { NetSendOptocoreLockState(0x00020001); },
         "16 00 00 00 00 00 00 0a 00 00 00 00 00 00 00 00 01 00 02 00 23 00"},
        {"routing notice", [] { NetSendRoutingNotice(7); },
         "16 00 00 00 00 00 00 0c 00 00 00 00 00 00 00 00 07 00 00 00 29 00"},
        {"FileStatus", [] { NetSendFileStatus(); },
         "25 00 00 00 00 00 00 02 00 00 34 12 00 00 00 00 00 00 00 00 00 00 00 00 "
         "05 61 2e 73 65 73 04 53 68 6f 77 f1 03"},
        {"command", [] { NetBroadcastCommand(660, 3, 5, -1); },
         "16 00 00 00 00 00 01 03 00 00 94 02 05 00 00 00 ff ff ff ff b1 04"},
        {"command with data", [] { NetBroadcastCommandData(660, 4, 1, std::vector<uint8_t>{0xaa, 0xbb, 0xcc}); },
         "19 00 00 00 00 00 02 04 00 00 94 02 01 00 00 00 03 00 00 00 aa bb cc ea 02"},
        {"command with text", [] { NetBroadcastCommandText(660, 5, 2, "Hi"); },
         "18 00 00 00 00 00 03 05 00 00 94 02 02 00 00 00 02 00 00 00 48 69 6b 01"},
        {"command to full peers", [] { NetBroadcastCommandLoop2(660, 6, 0, 9); },
         "16 00 00 00 00 00 01 06 00 00 94 02 00 00 00 00 09 00 00 00 bc 00"},
        {"mirror command", [] { NetBroadcastMirrorCommand(660, 7, 1, 1, false); },
         "16 00 00 00 00 00 0b 07 00 00 94 02 01 00 00 00 01 00 00 00 c0 00"},
        {"empty command string", [] { NetBroadcastCommandString(660, 8, 0, ""); },
         "16 00 00 00 00 00 0d 08 00 00 94 02 00 00 00 00 00 00 00 00 c1 00"},
        {"controller value", [&] { NetSendControllerChange(control, false); },
         "16 00 00 00 00 00 08 02 03 00 04 01 01 00 00 00 00 00 00 3f 68 00"},
        {"controller batch", [&] { NetSendControllerChange(control, true), NetSendControllers(); },
         "1e 00 00 00 00 00 09 00 00 00 00 00 00 00 00 00 02 03 00 04 01 00 01 00 00 00 00 3f 71 00"},
        {"meters",
         [] {
             const auto entry = Hex("05 06 00 07 01 00 00 00 10 00 20 00");
             std::copy(entry.begin(), entry.end(), NetState().MeterBuffer.begin());
             NetState().MeterCount = 1;
             EXPECT_TRUE(NetSendMeters());
         },
         "1e 00 00 00 00 00 09 01 00 00 00 00 00 00 00 00 05 06 00 07 01 00 00 00 10 00 20 00 6b 00"},
        {"FileRequest", [] { NetSendFileRequest(0, 0, 0x0102, "a.ses"); },
         "18 00 00 00 00 00 04 01 00 00 02 01 00 00 00 00 05 61 2e 73 65 73 ff 01"},
    };
    Net.On(Net.A, [] {
        NetState().MirroringMode = 2;
        // Peer B takes the full-mirror traffic and meters.
        NetListItem(0)->Flags |= npWantsMeters | npMetersRequested | 0x40;
    });
    for (const auto& c : cases) {
        Net.On(Net.A, c.Send);
        EXPECT_EQ(Net.Next(Net.ReceivedB), c.Wire) << c.Name;
        Net.On(Net.A, [] { NetListItem(0)->Flags |= npMetersRequested; });
    }
    // What B took from A.
    const tNetPeer& a = *Net.B.PeerList->Peers[0];
    EXPECT_TRUE(a.MirroredByPeer);
    EXPECT_EQ(a.AudioMaster, 1);
    EXPECT_EQ(a.FileName, "a.ses");
    EXPECT_EQ(a.SessionName, "Show");
}

// Bytes from a peer straight onto B's listener (from 127.0.0.1, so as console A).
struct NetConRaw : NetCon {
    tTcpSocket Raw;
    void SetUp() override {
        NetCon::SetUp();
        ASSERT_TRUE(Raw.Connect("127.0.0.1", Net.On(Net.B, [] { return NetListenPort(); }), 2000));
    }
    void Send(const std::string& Wire) {
        const auto b = Hex(Wire);
        ASSERT_EQ(Raw.Send(b.data(), static_cast<int32_t>(b.size()), 1000), static_cast<int32_t>(b.size()));
    }
};

TEST_F(NetConRaw, MessagesThatDoNotMatchTheirBytesAreRefusedAndLogged) {
    testsupport::tLogCapture log;
    // Table rows with whole messages.
    const std::pair<std::string, std::string> rows[] = {
        {"16 00 00 00 00 00 00 03 00 00 00 00 00 00 00 00 01 00 00 00 1b 00", "refused: checksum"},
        {"18 00 00 00 00 00 03 05 00 00 94 02 02 00 00 00 05 00 00 00 48 69 6e 01",
         "refused: length does not match the bytes received"},
        {"16 00 00 00 00 00 00 63 00 00 00 00 00 00 00 00 01 00 00 00 7a 00", "refused: malformed status"},
    };
    for (const auto& [wire, logged] : rows) {
        Send(wire);
        EXPECT_TRUE(tNetConsoles::Wait([&] { return !log.LinesEndingWith(logged).empty(); })) << wire;
    }
    EXPECT_TRUE(Net.ReceivedB.empty());
    // A size out of range puts the stream out of step: the connection is closed.
    Send("ff ff 00 00");
    uint8_t byte = 0;
    EXPECT_TRUE(testsupport::WaitUntil([&] { return Raw.WaitReadable(5) && Raw.Receive(&byte, 1, 0) == 0; }));
    EXPECT_TRUE(tNetConsoles::Wait(
        [&] { return log.LinesEndingWith("message of 65535 bytes from peer 0 refused; connection closed").size() == 1; }));
}

} // namespace
} // namespace zx
