// Two consoles' networks on 127.0.0.1: every message kind crosses byte for byte as laid out by
// hand; what a peer sends is checked before it is used; a session file crosses in blocks and
// arrives whole, and file names that leave the projects folder are refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/WireProgram.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/ControllerTexts.h"
#include "foundation/ModuleLibrary.h"
#include "foundation/Globals_Models.h"
#include "foundation/RTControls.h"
#include "foundation/SocketMap.h"
#include "foundation/SessionState.h"
#include "foundation/SharedState.h"
#include "links/NetCon.h"
#include "tests/LogCaptureSupport.h"
#include "tests/NetConsolesSupport.h"
#include "tests/links/LinkTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_NetConTest {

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
        {"mirror command for expanders", [] { NetBroadcastMirrorCommand(660, 7, 1, 1, true); },
         "16 00 00 00 00 00 0a 07 00 00 94 02 01 00 00 00 01 00 00 00 bf 00"},
        {"empty command string", [] { NetBroadcastCommandString(660, 8, 0, ""); },
         "16 00 00 00 00 00 0d 08 00 00 94 02 00 00 00 00 00 00 00 00 c1 00"},
        {"controller value", [&] { NetSendControllerChange(control, false); },
         "16 00 00 00 00 00 08 02 03 00 04 01 01 00 00 00 00 00 00 3f 68 00"},
        {"automation mode", [&] { NetSendRTControlValue(static_cast<const tRTControl&>(control), 2); },
         "16 00 00 00 00 00 08 02 03 00 04 01 04 00 00 00 00 00 00 40 6c 00"},
        {"null point", [&] { control.NullPoint = 0.25f, NetSendNullPoint(static_cast<const tRTControl&>(control)); },
         "16 00 00 00 00 00 08 02 03 00 04 01 08 00 00 00 00 00 80 3e ee 00"},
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
    // A string controller's text: word 7 its parameter and module, word 10 its channel and
    // type, the band left out; the characters are those the controller shows.
    tControllerLibrary library;
    library.DataType = 4;
    tController named(nullptr, &library);
    named.ID = {17, 4, 7, 4, 1};
    named.Value = 0.5f;
    named.Changes = chValue;
    const std::string text = GetStringValue(named, false, named.Value).str();
    ASSERT_FALSE(text.empty());
    Net.On(Net.A, [&] { NetSendControllerChange(named, true); });
    const auto wire = Hex(Net.Next(Net.ReceivedB));
    ASSERT_EQ(wire.size(), 22 + text.size());
    // Size, destination 0, type 8, the code, change word 1, then the text's length.
    EXPECT_EQ(ToHex(std::vector<uint8_t>(wire.begin(), wire.begin() + 20)),
              ToHex({static_cast<uint8_t>(wire.size())}) + " 00 00 00 00 00 08 11 04 00 04 01 01 00 00 00 " +
                  ToHex({static_cast<uint8_t>(text.size())}) + " 00 00 00");
    EXPECT_EQ(std::string(wire.begin() + 20, wire.end() - 2), text);
    // What B took from A.
    const tNetPeer& a = *Net.B.PeerList->Peers[0];
    EXPECT_TRUE(a.MirroredByPeer);
    EXPECT_EQ(a.AudioMaster, 1);
    EXPECT_EQ(a.FileName, "a.ses");
    EXPECT_EQ(a.SessionName, "Show");
}

TEST_F(NetCon, AMatchingSessionVerifyStartsMirroringAndADifferentOneIsReported) {
    Session().SessionFileName = "/x/Show.SES";
    Session().SessionTitle = "Desc";
    std::string racks;
    RackLayoutText(racks);
    ASSERT_LT(racks.size(), 256u);
    const size_t size = 18 + 131 + 8 + 4 + racks.size();
    // A asks to mirror from B: B mirrors to A.
    Net.On(Net.A, [] { NetSendSessionVerify(0, 0); });
    const auto verify = Hex(Net.Next(Net.ReceivedB));
    ASSERT_EQ(verify.size(), size);
    EXPECT_EQ(ToHex(std::vector<uint8_t>(verify.begin() + 4, verify.begin() + 17)), "00 00 04 06 00 00 00 00 00 00 00 00 00");
    EXPECT_EQ(verify[0] | verify[1] << 8, static_cast<int>(size));
    const auto rec = ConsoleMapGlobals().ConsoleRec.ToBytes();
    EXPECT_TRUE(std::equal(rec.begin(), rec.end(), verify.begin() + 17));
    // The file name in lower case, the description as it is, then the rack layout.
    EXPECT_EQ(ToHex(std::vector<uint8_t>(verify.begin() + 144, verify.begin() + 158)),
              "08 73 68 6f 77 2e 73 65 73 04 44 65 73 63");
    EXPECT_EQ(verify[158], racks.size());
    EXPECT_EQ(Net.Next(Net.ReceivedA), "16 00 00 00 00 00 00 04 00 00 00 00 00 00 00 00 01 00 00 00 1b 00");
    EXPECT_TRUE(Net.A.PeerList->Peers[0]->MirroredByPeer);
    EXPECT_TRUE(Net.B.NetMirrored);

    // A asks to mirror to B: B answers with a verify asking from A, and A mirrors to B.
    Net.On(Net.A, [] { NetSendSessionVerify(0, 1); });
    EXPECT_EQ(Hex(Net.Next(Net.ReceivedB))[16], 1);
    EXPECT_EQ(Hex(Net.Next(Net.ReceivedA))[16], 0);
    EXPECT_EQ(Net.Next(Net.ReceivedB), "16 00 00 00 00 00 00 04 00 00 00 00 00 00 00 00 01 00 00 00 1b 00");
    EXPECT_TRUE(Net.A.NetMirrored);

    // A description that differs by the time B compares.
    Net.On(Net.A, [] { NetSendSessionVerify(0, 0); });
    Session().SessionTitle = "Other";
    EXPECT_TRUE(tNetConsoles::Wait([&] { return Net.B.ErrorPending; }));
    EXPECT_EQ(Net.B.LastError, "the session of peer 0 differs from this console's");
    EXPECT_FALSE(tNetConsoles::Wait([&] { return !Net.ReceivedA.empty(); }, 100));
}

TEST_F(NetCon, WhileSuspendedTheReceiveSideTakesNothingInAndLosesNothing) {
    // Returns at once, though the network thread is running.
    Net.On(Net.B, [] { NetSuspendReceive(); });
    Net.On(Net.A, [] {
        NetSendRoutingNotice(1);
        NetSendRoutingNotice(2);
    });
    EXPECT_FALSE(tNetConsoles::Wait([&] { return !Net.ReceivedB.empty(); }, 200));
    Net.On(Net.B, [] { NetResumeReceive(); });
    EXPECT_EQ(Net.Next(Net.ReceivedB), "16 00 00 00 00 00 00 0c 00 00 00 00 00 00 00 00 01 00 00 00 23 00");
    EXPECT_EQ(Net.Next(Net.ReceivedB), "16 00 00 00 00 00 00 0c 00 00 00 00 00 00 00 00 02 00 00 00 24 00");
    // Disconnecting a peer leaves the receive side running.
    Net.On(Net.B, [] { NetDisconnect(0); });
    Net.On(Net.A, [] { NetSendRoutingNotice(1); });
    EXPECT_EQ(Net.Next(Net.ReceivedB), "16 00 00 00 00 00 00 0c 00 00 00 00 00 00 00 00 01 00 00 00 23 00");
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
        EXPECT_TRUE(tNetConsoles::Wait([&, &logged = logged] { return !log.LinesEndingWith(logged).empty(); })) << wire;
    }
    EXPECT_TRUE(Net.ReceivedB.empty());
    // A size out of range puts the stream out of step: the connection is closed.
    Send("ff ff 00 00");
    uint8_t byte = 0;
    EXPECT_TRUE(testsupport::WaitUntil([&] { return Raw.WaitReadable(5) && Raw.Receive(&byte, 1, 0) == 0; }));
    EXPECT_TRUE(tNetConsoles::Wait(
        [&] { return log.LinesEndingWith("message of 65535 bytes from peer 0 refused; connection closed").size() == 1; }));
}

// Each kind of message one byte short (its last byte before the sum gone, the size and sum
// agreeing) and one byte long (a byte added before the sum) is refused by its own length
// check; whole, it is taken.
TEST_F(NetConRaw, EachKindOfMessageOneByteShortOrLongIsRefused) {
    testsupport::tLogCapture log;
    const struct {
        const char* Name;
        const char* Whole;
        const char* Short;
        const char* Long;
        const char* Why;
    } kinds[] = {
        {"routing notice", "16 00 00 00 00 00 00 0c 00 00 00 00 00 00 00 00 01 00 00 00 23 00",
         "15 00 00 00 00 00 00 0c 00 00 00 00 00 00 00 00 01 00 00 22 00",
         "17 00 00 00 00 00 00 0c 00 00 00 00 00 00 00 00 01 00 00 00 55 79 00", "message of type 0 from peer 0 refused: malformed status"},
        {"peer list", "1a 00 00 00 00 00 00 05 00 00 00 00 00 00 00 00 01 00 00 00 0a 00 00 01 2b 00",
         "19 00 00 00 00 00 00 05 00 00 00 00 00 00 00 00 01 00 00 00 0a 00 00 29 00",
         "1b 00 00 00 00 00 00 05 00 00 00 00 00 00 00 00 01 00 00 00 0a 00 00 01 55 81 00",
         "message of type 0 from peer 0 refused: malformed status"},
        // Command 65520/5 of index 3, which this console has not registered.
        {"command", "16 00 00 00 00 00 01 05 00 00 f0 ff 03 00 00 00 01 00 00 00 0f 02",
         "15 00 00 00 00 00 01 05 00 00 f0 ff 03 00 00 00 01 00 00 0e 02",
         "17 00 00 00 00 00 01 05 00 00 f0 ff 03 00 00 00 01 00 00 00 55 65 02",
         "message of type 1 from peer 0 refused: malformed command"},
        {"command text", "18 00 00 00 00 00 02 05 00 00 f0 ff 03 00 00 00 02 00 00 00 48 69 c4 02",
         "17 00 00 00 00 00 02 05 00 00 f0 ff 03 00 00 00 02 00 00 00 48 5a 02",
         "19 00 00 00 00 00 02 05 00 00 f0 ff 03 00 00 00 02 00 00 00 48 69 55 1a 03",
         "message of type 2 from peer 0 refused: length does not match the bytes received"},
        {"controller value", "16 00 00 00 00 00 08 20 0c 00 05 01 00 00 00 00 00 00 80 3f 0f 01",
         "15 00 00 00 00 00 08 20 0c 00 05 01 00 00 00 00 00 00 80 cf 00",
         "17 00 00 00 00 00 08 20 0c 00 05 01 00 00 00 00 00 00 80 3f 55 65 01",
         "message of type 8 from peer 0 refused: length does not match the bytes received"},
        {"controller entries", "1e 00 00 00 00 00 09 00 00 00 00 00 00 00 00 00 20 0c 00 05 01 00 00 00 00 00 80 3f 18 01",
         "1d 00 00 00 00 00 09 00 00 00 00 00 00 00 00 00 20 0c 00 05 01 00 00 00 00 00 80 d8 00",
         "1f 00 00 00 00 00 09 00 00 00 00 00 00 00 00 00 20 0c 00 05 01 00 00 00 00 00 80 3f 55 6e 01",
         "message of type 9 from peer 0 refused: malformed controller entries"},
    };
    std::vector<std::string> refusals;
    for (const auto& k : kinds) {
        Send(k.Short);
        Send(k.Long);
        refusals.insert(refusals.end(), 2, k.Why);
    }
    // The whole ones behind them: when they are in, everything before has been judged.
    for (const auto& k : kinds) Send(k.Whole);
    for (const auto& k : kinds) EXPECT_EQ(Net.Next(Net.ReceivedB), k.Whole) << k.Name;
    EXPECT_TRUE(Net.ReceivedB.empty());
    std::vector<std::string> refused;
    for (const std::string& l : log.LinesEndingWith(""))
        if (const size_t at = l.find("message of type "); at != std::string::npos) refused.push_back(l.substr(at));
    EXPECT_EQ(refused, refusals);
}

// The session verify, file request and file transfer messages one byte short (the last byte
// before the sum gone) and one byte long are refused by their own length checks; whole, they
// are taken (the verify, of a session unlike this console's, is reported as differing; the
// request, of a name that is no presets library, is announced and then refused; the block is
// written into the projects folder).
TEST_F(NetConRaw, EachFileMessageOneByteShortOrLongIsRefused) {
    testsupport::tLogCapture log;
    testsupport::tFolder folder;
    Net.B.ProjectsFolder = folder.Path;
    // Direction 0, a zero console record and hash, the name "a", empty description and racks.
    const std::string verify = " 00 00 04 06 00 00 00 00 00 00 00 00 00" + ZeroHex(127) + " 01 61 00";
    // Block 0 of 1, n = 1, kind 0, request word 0, identifier 7, the name "t.ses".
    const std::string block = " 00 00 04 02 00 00 00 00 00 00 00 00 00 00 00 00 01 00 00 00 01 00 00 00 00 00 07 00 "
                              "00 00 00 00 00 00 05 74 2e 73 65 73" + ZeroHex(122);
    const std::string lengthRefusal = "message of type 4 from peer 0 refused: length does not match the bytes received";
    const struct {
        const char* Name;
        std::string Whole, Short, Long;
        const char* Why;
    } kinds[] = {
        {"session verify", "96 00 00 00" + verify + " 00 02 01", "95 00 00 00" + verify + " 01 01",
         "97 00 00 00" + verify + " 00 55 58 01", lengthRefusal.c_str()},
        {"file request", "18 00 00 00 00 00 04 01 03 00 02 01 00 00 00 00 05 61 2e 73 65 73 02 02",
         "17 00 00 00 00 00 04 01 03 00 02 01 00 00 00 00 05 61 2e 73 65 8e 01",
         "19 00 00 00 00 00 04 01 03 00 02 01 00 00 00 00 05 61 2e 73 65 73 55 58 02", lengthRefusal.c_str()},
        {"file transfer", "a9 00 00 00" + block + " 41 eb 02", "a8 00 00 00" + block + " a9 02",
         "aa 00 00 00" + block + " 41 55 41 03",
         "message of type 4 from peer 0 refused: block length does not match the bytes received"},
    };
    std::vector<std::string> refusals;
    for (const auto& k : kinds) {
        Send(k.Short);
        Send(k.Long);
        refusals.insert(refusals.end(), 2, k.Why);
    }
    for (const auto& k : kinds) Send(k.Whole);
    for (const auto& k : kinds) EXPECT_EQ(Net.Next(Net.ReceivedB), ToHex(Hex(k.Whole))) << k.Name;
    EXPECT_TRUE(Net.ReceivedB.empty());
    refusals.push_back("message of type 4 from peer 0 refused: file name \"a.ses\" not served");
    EXPECT_TRUE(tNetConsoles::Wait([&] { return std::filesystem::exists(folder / "t.ses"); }));
    EXPECT_EQ(testsupport::FileBytes(folder / "t.ses"), std::vector<uint8_t>{0x41});
    // B tells peer 0 that it has the whole file; console A, whose address the raw peer shares,
    // may hear that and refuse it as a block of no transfer of its own, sooner or later.
    std::vector<std::string> refused;
    for (const std::string& l : log.LinesEndingWith(""))
        if (const size_t at = l.find("message of type "); at != std::string::npos &&
                                                           l.find("refused: block 1 of no transfer") == std::string::npos)
            refused.push_back(l.substr(at));
    EXPECT_EQ(refused, refusals);
    EXPECT_EQ(Net.B.LastError, "the session of peer 0 differs from this console's");
}

using testsupport::tFolder;
using testsupport::FileBytes;

struct NetTransfer : NetCon {
    tFolder FolderA, FolderB;
    void SetUp() override {
        NetCon::SetUp();
        Net.A.ProjectsFolder = FolderA.Path;
        Net.B.ProjectsFolder = FolderB.Path;
    }
    void Write(const std::string& Name, const std::vector<uint8_t>& Bytes) {
        std::ofstream(FolderA / Name, std::ios::binary).write(reinterpret_cast<const char*>(Bytes.data()),
                                                             static_cast<std::streamsize>(Bytes.size()));
    }
    bool TransferDone() {
        return Net.On(Net.A, [] { return !NetFileTransferActive(); }) && Net.B.PeerList->Peers[0]->Receiving == nullptr;
    }
};

TEST_F(NetTransfer, ASessionAskedForByNameArrivesWhole) {
    // Three blocks: two whole, one of 7232 bytes.
    std::vector<uint8_t> show(40000);
    for (size_t i = 0; i < show.size(); ++i) show[i] = static_cast<uint8_t>(i * 7 + i / 251);
    Write("show.ses", show);
    Net.On(Net.B, [] { NetSendFileRequest(0, nfSession, 7, "show.ses"); });
    ASSERT_TRUE(tNetConsoles::Wait([&] { return FileBytes(FolderB / "show.ses").size() == show.size() && TransferDone(); }));
    EXPECT_EQ(FileBytes(FolderB / "show.ses"), show);
    EXPECT_EQ(FolderB.Names(), std::vector<std::string>{"show.ses"});
    // B asked for blocks 1 and 2, then said it had all three.
    std::vector<std::string> requests;
    for (const auto& m : Net.ReceivedA) requests.push_back(m.substr(36, 11));
    EXPECT_EQ(requests, (std::vector<std::string>{"00 00 00 00", "01 00 00 00", "02 00 00 00", "03 00 00 00"}));
}

// Asked for without a name, the presets library is written afresh and sent.
TEST_F(NetTransfer, ThePresetsLibraryAskedForWithoutANameArrivesAsWritten) {
    WireProgram();
    const std::string before = Globals().PresetsFile;
    Globals().PresetsFile = FolderA / "console.pre";
    Net.On(Net.B, [] { NetSendFileRequest(0, nfPresets, 3, ""); });
    // The library is written afresh first and goes in several blocks: on a loaded machine that
    // takes longer than one message's wait.
    ASSERT_TRUE(tNetConsoles::Wait([&] { return TransferDone() && std::filesystem::exists(FolderB / "console.pre"); },
                                   10000));
    const auto written = FileBytes(FolderA / "console.pre");
    EXPECT_FALSE(written.empty());
    EXPECT_EQ(FileBytes(FolderB / "console.pre"), written);
    Globals().PresetsFile = before;
}

TEST_F(NetTransfer, AFileBlockCarriesTheSendersStateFromOffset16) {
    Write("s.ses", {'a', 'b', 'c'});
    Net.On(Net.B, [] { NetSendFileRequest(0, nfSession, 7, "s.ses"); });
    const std::string block = Net.Next(Net.ReceivedB);
    ASSERT_FALSE(block.empty());
    const auto b = Hex(block);
    const std::string path = FolderA / "s.ses";
    ASSERT_EQ(b.size(), 18u + 150 + 3);
    // Size 171; type 4, code 2, kind 0, request word 7; block 0 of 1, 3 bytes, kind 0, word 7.
    EXPECT_EQ(block.substr(0, 3 * 30 - 1),
              "ab 00 00 00 00 00 04 02 00 00 07 00 00 00 00 00 00 00 00 00 01 00 00 00 03 00 00 00 07 00");
    // I/O result 0 at 32; the name as a short string at 38; the data at 166.
    EXPECT_EQ(b[32] | b[33], 0);
    EXPECT_EQ(std::string(b.begin() + 39, b.begin() + 39 + b[38]), path);
    EXPECT_EQ(ToHex(std::vector<uint8_t>(b.begin() + 166, b.end() - 2)), "61 62 63");
    EXPECT_TRUE(tNetConsoles::Wait([&] { return FileBytes(FolderB / "s.ses").size() == 3 && TransferDone(); }));
}

TEST_F(NetTransfer, NamesOutsideTheProjectsFolderAreRefusedAndLogged) {
    testsupport::tLogCapture log;
    Write("show.ses", {1, 2, 3});
    const struct {
        uint8_t Kind;
        const char* Name;
        const char* Logged;
    } cases[] = {
        {nfSession, "../show.ses", "file name \"../show.ses\" not served"},
        {nfSession, "/etc/passwd", "file name \"/etc/passwd\" not served"},
        {nfSession, "show.txt", "file name \"show.txt\" not served"},
        {nfSession, "..", "file name \"..\" not served"},
        {5, "show.ses", "refused: file kind 5"},
    };
    for (const auto& c : cases) {
        Net.On(Net.B, [&] { NetSendFileRequest(0, c.Kind, 0, c.Name); });
        EXPECT_TRUE(tNetConsoles::Wait([&] { return !log.LinesEndingWith(c.Logged).empty(); })) << c.Name;
    }
    EXPECT_TRUE(Net.ReceivedB.empty());
    EXPECT_EQ(Net.B.PeerList->Peers[0]->Receiving, nullptr);
}

// A block whose name has folders in it is written under its bare name in the projects folder.
TEST_F(NetTransfer, AReceivedFileIsWrittenOnlyUnderItsBareNameInTheProjectsFolder) {
    testsupport::tLogCapture log;
    tTcpSocket raw;
    ASSERT_TRUE(raw.Connect("127.0.0.1", Net.On(Net.B, [] { return NetListenPort(); }), 2000));
    const auto send = [&](const std::string& Name, uint32_t Count, uint16_t Length, size_t Carried) {
        auto m = NewNetMessage(4, static_cast<uint32_t>(150 + Carried));
        m->Bytes[7] = 2;
        m->SetWord(20, Count);
        m->Bytes[24] = static_cast<uint8_t>(Length);
        m->Bytes[25] = static_cast<uint8_t>(Length >> 8);
        m->Bytes[38] = static_cast<uint8_t>(Name.size());
        std::copy(Name.begin(), Name.end(), m->Bytes.begin() + 39);
        std::fill(m->Bytes.begin() + 166, m->Bytes.end() - 2, 'x');
        NetMessageChecksum(*m);
        ASSERT_EQ(raw.Send(m->Bytes.data(), static_cast<int32_t>(m->Size()), 1000), static_cast<int32_t>(m->Size()));
    };
    send("../../evil.ses", 1, 2, 2);
    ASSERT_TRUE(tNetConsoles::Wait([&] { return FileBytes(FolderB / "evil.ses").size() == 2; }));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(FolderB.Path).parent_path() / "evil.ses"));
    const struct {
        const char* Name;
        uint32_t Count;
        uint16_t Length;
        size_t Carried;
        const char* Logged;
    } refused[] = {
        {"a.ses", 1, 16385, 16385, "block length does not match the bytes received"},
        {"a.ses", 1, 200, 2, "block length does not match the bytes received"},
        {"a.ses", 0, 2, 2, "refused: block 0 of 0"},
        {"a/..", 1, 2, 2, "file name \"a/..\" not written"},
        {"x.exe", 1, 2, 2, "file name \"x.exe\" not written"},
    };
    for (const auto& c : refused) {
        if (c.Carried > 16384) {
            // Longer than any message: the connection is dropped; a new one carries on.
            send(c.Name, c.Count, c.Length, c.Carried);
            EXPECT_TRUE(tNetConsoles::Wait([&] { return !log.LinesEndingWith("refused; connection closed").empty(); }));
            raw = tTcpSocket();
            ASSERT_TRUE(raw.Connect("127.0.0.1", Net.On(Net.B, [] { return NetListenPort(); }), 2000));
            continue;
        }
        send(c.Name, c.Count, c.Length, c.Carried);
        EXPECT_TRUE(tNetConsoles::Wait([&] { return !log.LinesEndingWith(c.Logged).empty(); })) << c.Name;
    }
    EXPECT_EQ(FolderB.Names(), std::vector<std::string>{"evil.ses"});
}

TEST(NetConPeers, AConnectionFromAnAddressThatIsNoConfiguredPeerIsRefused) {
    testsupport::tLogCapture log;
    tNetState c;
    testsupport::OnNet(c, [] {
        NetStart("127.0.0.1", 0);
        NetAddPeer("127.0.0.2", 1, "elsewhere");
    });
    tTcpSocket raw;
    ASSERT_TRUE(raw.Connect("127.0.0.1", testsupport::OnNet(c, [] { return NetListenPort(); }), 2000));
    std::vector<std::string> received;
    auto heard = c.Received.Subscribe([&](int32_t, const tNetMessage& m) { received.push_back(ToHex(m.Bytes)); });
    // A command and a request for a session file.
    const auto command = Hex("16 00 00 00 00 00 01 03 00 00 94 02 05 00 00 00 ff ff ff ff b1 04 "
                             "18 00 00 00 00 00 04 01 00 00 02 01 00 00 00 00 05 61 2e 73 65 73 ff 01");
    raw.Send(command.data(), static_cast<int32_t>(command.size()), 1000);
    EXPECT_TRUE(tNetConsoles::Wait(
        [&] { return !log.LinesEndingWith("connection from 127.0.0.1 refused: not a configured peer").empty(); }));
    uint8_t byte = 0;
    EXPECT_TRUE(testsupport::WaitUntil([&] { return raw.WaitReadable(5) && raw.Receive(&byte, 1, 0) <= 0; }));
    EXPECT_TRUE(received.empty());
    testsupport::OnNet(c, [] { NetStop(); });
}

// A peer that closes the connection this console opened is taken as gone at once, with nothing
// queued for it that a failed send would have shown.
TEST(NetConPeers, APeerThatClosesTheConnectionThisConsoleOpenedIsDisconnected) {
    tTcpListener peer;
    ASSERT_TRUE(peer.Listen("127.0.0.1", 0));
    tNetState c;
    testsupport::OnNet(c, [&] {
        NetStart("127.0.0.1", 0);
        NetAddPeer("127.0.0.1", peer.LocalPort(), "closing");
    });
    const auto connected = [&] {
        return testsupport::OnNet(c, [] {
            const tNetPeer* p = NetListItem(0);
            return p && p->Connected;
        });
    };
    tTcpSocket taken;
    ASSERT_TRUE(tNetConsoles::Wait([&] {
        if (!taken.Active()) taken = peer.Accept(0);
        return taken.Active() && connected();
    }));
    // Nobody answers the console's next attempts.
    peer.Close();
    taken.Close();
    EXPECT_TRUE(tNetConsoles::Wait([&] { return !connected(); }));
    testsupport::OnNet(c, [] { NetStop(); });
}

} // namespace

}  // namespace zx::test_NetConTest
