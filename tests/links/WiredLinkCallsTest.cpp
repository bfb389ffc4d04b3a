// The console model's calls into the links, wired as the program is: they reach the engine
// link on a peer on 127.0.0.1 and the KPX card objects.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "app/WireProgram.h"
#include "foundation/ConsoleMap.h"
#include "foundation/LinkCalls.h"
#include "foundation/SocketMap.h"
#include "links/EngineMessenger.h"
#include "links/KPXCards.h"
#include "links/KestrinHost.h"
#include "platform/SerialDevices.h"
#include "tests/TestHex.h"
#include "tests/LogCaptureSupport.h"
#include "tests/links/EngineLinkTestSupport.h"

namespace zx::test_WiredLinkCallsTest {

namespace {

struct WiredLinkCalls : testsupport::tEngineFixture {
    testsupport::tLogCapture Log;
    void SetUp() override {
        tEngineFixture::SetUp();
        WireProgram();
    }
    void TearDown() override {
        for (auto& c : KPXCards()) c.reset();
        tEngineFixture::TearDown();
    }
};

// The reference clock measurement (source 0, 48001.0, valid) is the engine's rate; before the
// engine reported one, the console record's rate stands.
TEST_F(WiredLinkCalls, TheEngineSampleRateIsTheReportedReference) {
    ResetEngineReceive();
    ConsoleMapGlobals().ConsoleRec.SampleFrequency = 44100;
    EXPECT_EQ(LinkCalls().EngineSampleRate(), 44100.0f);
    Deliver("05 00 a5 ff 01 00 09 00 00 00 00 00 00 81 3b 47 01 00 00 00 07 81 e9 46");
    EXPECT_EQ(LinkCalls().EngineSampleRate(), 48001.0f);
    EXPECT_EQ(Log.UnregisteredNotes("Links.EngineSampleRate"), 0u);
}

// The wait ends on the engine's acknowledgement (type 0, Band and Channel 0) and runs its full
// time without one.
TEST_F(WiredLinkCalls, TheAcknowledgeWaitListensToTheEngine) {
    using clock = std::chrono::steady_clock;
    ResetEngineReceive();
    auto start = clock::now();
    LinkCalls().WaitEngineAcknowledgeAny(60);
    EXPECT_GE(clock::now() - start, std::chrono::milliseconds(55));

    EngineSends("04 00 a5 ff 01 00 00 00 00 00 00 00 00 00 00 00 05 00 a5 ff");
    start = clock::now();
    LinkCalls().WaitEngineAcknowledgeAny(5000);
    EXPECT_LT(clock::now() - start, std::chrono::milliseconds(4000));
    EXPECT_EQ(Log.UnregisteredNotes("Links.WaitEngineAcknowledgeAny"), 0u);
}

// The engine link's output queue, empty on a connected link, is what the monitoring forms read.
TEST_F(WiredLinkCalls, TheOutputLoadIsTheEngineLinksQueue) {
    EXPECT_EQ(LinkCalls().EngineOutputLoad(), EngineMessengerOutLoad());
    EXPECT_EQ(LinkCalls().EngineOutputLoad(), 0);
    EXPECT_EQ(Log.UnregisteredNotes("Links.EngineOutputLoad"), 0u);
}

// Only the card of the rack's own KPX port (32 -> slot 0, 33 -> slot 1) hears of the rack;
// a rack elsewhere, an empty slot or an index outside the racks reaches no card.
TEST_F(WiredLinkCalls, ARackIsToldToTheCardOnItsKPXPort) {
    std::vector<int32_t> heard[KPXSlotCount];
    for (int32_t slot = 0; slot < KPXSlotCount; ++slot) {
        KPXCards()[slot] = std::make_unique<tKPXCard>();
        KPXCards()[slot]->PortIndex = static_cast<uint8_t>(slot);
        KPXCards()[slot]->OnNotify = [&heard, slot](int32_t Value, const auto&) { heard[slot].push_back(Value); };
    }
    Rack(4).PortCode = 32;
    Rack(7).PortCode = 33;
    Rack(9).PortCode = 5;
    for (int32_t n : {4, 7, 9, -1, RackCount}) LinkCalls().RackNotify(n);
    EXPECT_EQ(heard[0], std::vector<int32_t>{4});
    EXPECT_EQ(heard[1], std::vector<int32_t>{7});
    KPXCards()[1].reset();
    LinkCalls().RackNotify(7);
    EXPECT_EQ(heard[1], std::vector<int32_t>{7});
    EXPECT_EQ(Log.UnregisteredNotes("Links.RackNotify"), 0u);
}

// The recovery sequence is the engine host board's report 80 (two bytes, low first); without
// a host link there is none.
TEST(WiredEngineHost, TheRecoverySequenceIsTheHostBoardsReport) {
    WireProgram();
    uint16_t sequence = 7;
    EXPECT_FALSE(LinkCalls().EngineHostSequence(sequence));
    tPseudoTerminal pty;
    ASSERT_TRUE(pty.IsOpen());
    SetSerialPortPath(3, pty.DevicePath());
    testsupport::tMessageLines lines;
    tKestrinHost& host = MakeEngineHost();
    host.HostName = "Engine1";
    host.ComPortNumber = 3;
    host.ShowErrors = true;
    PollEngineHost();
    ASSERT_TRUE(host.ComPort);
    const auto frame = Hex("04 50 34 12 9a");
    ASSERT_TRUE(pty.Write(frame.data(), static_cast<int32_t>(frame.size())));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return host.ComPort->ReceivingCount() >= 5; }));
    host.ProcessHostMessages();
    EXPECT_TRUE(LinkCalls().EngineHostSequence(sequence));
    EXPECT_EQ(sequence, 0x1234);
    // The frame was taken, not refused.
    EXPECT_TRUE(lines.Lines.empty()) << lines.Lines.front();
    FreeEngineHost();
}

} // namespace

} // namespace zx::test_WiredLinkCallsTest
