// The dual switchers on serial lines to units played by the test (pseudo-terminals): their
// commands byte for byte, their reports written out by hand, and the switch of every surface
// port, the local I/O board and the switcher itself to one engine's side.
#include <gtest/gtest.h>

#include "app/WireProgram.h"
#include "links/DualSwitchers.h"
#include "links/LocalIOInterface.h"
#include "links/SurfaceLinkCalls.h"
#include "tests/LogCaptureSupport.h"
#include "tests/SurfacePeerSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_DualSwitchersTest {

namespace {

using testsupport::tConnectionLog;
using testsupport::tSurfacePeer;

struct tSwitcherFixture : ::testing::Test {
    tSurfacePeer Unit{6};
    tDualSwitcher* S = nullptr;
    tSurfaceSerialMessenger* M = nullptr;   // the switcher's
    void SetUp() override {
        DualSwitcher1() = std::make_unique<tDualSwitcher>();
        S = DualSwitcher1().get();
        S->SurfaceIndex = 5;
        auto m = std::make_unique<tSurfaceSerialMessenger>(5, 6, 115200);
        M = m.get();
        ASSERT_NE(M->GetComPort(), nullptr);
        S->Messenger = std::move(m);
    }
    // The link goes before its line does.
    void TearDown() override { DualSwitcherClose(DualSwitcher1().get(), false); }
    bool SwitcherSends(const std::string& HexText) { return Unit.Write(HexText, M->GetComPort()); }
};

TEST_F(tSwitcherFixture, CommandsGoOutOnlyOnceTheSwitcherHasAnswered) {
    DualSwitcherReset(S);
    DualSwitcherSetTouchBrightness(S, 200);
    EXPECT_TRUE(Unit.Quiet());
    // Sv8 Switcher, A active, A and B connected, firmware 1.2, PC A active, this is A.
    ASSERT_TRUE(SwitcherSends("07 04 31 a2 01 02 41 22"));
    DualSwitcherService(*S);
    EXPECT_TRUE(S->Connected);
    EXPECT_EQ(M->HardwareName(), "Switcher");
    EXPECT_TRUE(DualSwitcherBothConnected(S));
    struct {
        const char* What;
        std::function<void()> Send;
        const char* Wire;
    } cases[] = {
        {"reset", [&] { DualSwitcherReset(S); }, "02 03 05"},
        {"touch brightness", [&] { DualSwitcherSetTouchBrightness(S, 200); }, "04 5b 01 c8 28"},
        {"reset local I/O", [&] { DualSwitcherResetLocalIO(S); }, "02 5f 61"},
    };
    for (auto& c : cases) {
        c.Send();
        EXPECT_EQ(Unit.ReadLike(c.Wire), c.Wire) << c.What;
    }
    DualSwitcherClose(S, true);
    EXPECT_EQ(S->Messenger, nullptr);
    EXPECT_FALSE(S->Connected);
    EXPECT_EQ(S->SwitcherState, SwitcherStateReset);
    EXPECT_FALSE(DualSwitcherBothConnected(S));
    DualSwitcherReset(S);
    DualSwitcherResetLocalIO(nullptr);
    EXPECT_TRUE(Unit.Quiet());
}

TEST_F(tSwitcherFixture, ReportsAreKeptAndBadOnesRefusedWithALogLine) {
    tConnectionLog log;
    // 21.5 degrees; supplies 12.0, 5.0, 3.3 and 12.1, 5.1, 3.4 V; PC B is the active one.
    ASSERT_TRUE(SwitcherSends("03 3d d7 17  08 5c 78 32 21 79 33 22 fd  07 04 31 a2 01 02 82 63"));
    DualSwitcherService(*S);
    EXPECT_FLOAT_EQ(DualSwitcherTemperature(S), 21.5f);
    EXPECT_FLOAT_EQ(DualSwitcherVoltage(S, 0, 0), 12.0f);
    EXPECT_FLOAT_EQ(DualSwitcherVoltage(S, 1, 2), 3.4f);   // the sixth reading
    EXPECT_FLOAT_EQ(DualSwitcherVoltage(S, 2, 0), 0.0f);
    EXPECT_FLOAT_EQ(DualSwitcherVoltage(S, 0, 3), 0.0f);
    EXPECT_EQ(S->AB, 1);
    EXPECT_TRUE(log.Lines.empty());
    // Voltages one reading short, a temperature with a stray byte, a status cut short.
    ASSERT_TRUE(SwitcherSends("07 5c 01 02 03 04 05 72  04 3d 01 02 44  06 04 31 a2 01 02 e0"));
    DualSwitcherService(*S);
    EXPECT_FLOAT_EQ(DualSwitcherTemperature(S), 21.5f);
    EXPECT_FLOAT_EQ(DualSwitcherVoltage(S, 0, 0), 12.0f);
    EXPECT_EQ(S->AB, 1);
    const std::vector<std::string> expected = {
        " switcher report 92 of 6 bytes refused: 7 bytes expected",
        " switcher report 61 of 3 bytes refused: 2 bytes expected",
        " status report of 5 bytes ignored",
        " switcher report 4 of 5 bytes refused: 6 bytes expected",
    };
    EXPECT_EQ(log.Lines, expected);
    EXPECT_FLOAT_EQ(DualSwitcherTemperature(nullptr), 0.0f);
}

// The other edges of each report: a temperature one byte short and voltages one byte long are
// refused and change nothing; a status one byte long is read to its six bytes, as every
// surface message is.
TEST_F(tSwitcherFixture, EachReportOneByteShortOrLongIsJudgedByItsLength) {
    tConnectionLog log;
    ASSERT_TRUE(SwitcherSends("03 3d d7 17  08 5c 78 32 21 79 33 22 fd  07 04 31 a2 01 02 82 63"));
    DualSwitcherService(*S);
    ASSERT_EQ(S->AB, 1);
    const struct {
        const char* Name;
        const char* Frame;
        std::vector<std::string> Lines;
    } cases[] = {
        // The messenger, which keeps the temperature of every unit, ignores it too.
        {"temperature one byte short", "02 3d 3f",
         {" temperature report of 1 byte ignored", " switcher report 61 of 1 bytes refused: 2 bytes expected"}},
        {"voltages one byte long", "09 5c 78 32 21 79 33 22 55 53",
         {" switcher report 92 of 8 bytes refused: 7 bytes expected"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        log.Lines.clear();
        ASSERT_TRUE(SwitcherSends(c.Frame));
        DualSwitcherService(*S);
        EXPECT_EQ(log.Lines, c.Lines);
        EXPECT_FLOAT_EQ(DualSwitcherTemperature(S), 21.5f);
        EXPECT_FLOAT_EQ(DualSwitcherVoltage(S, 0, 0), 12.0f);
        EXPECT_FLOAT_EQ(DualSwitcherVoltage(S, 1, 2), 3.4f);
        EXPECT_EQ(S->AB, 1);
    }
    // PC A active now, and a stray byte after the flags.
    log.Lines.clear();
    ASSERT_TRUE(SwitcherSends("08 04 31 a2 01 02 41 55 78"));
    DualSwitcherService(*S);
    EXPECT_TRUE(log.Lines.empty());
    EXPECT_EQ(S->AB, 0);
}

// Every link of the console leaves on one shared line, so their order shows on the wire.
TEST(DualSwitchers, SwitchingMovesEveryPortTheBoardAndTheSwitcherToOneSide) {
    WireProgram();
    tSurfacePeer line(7);
    tComPort port(7, 115200, false);
    SurfaceMessengers().resize(3);
    SurfaceMessengers()[0] = std::make_unique<tSurfaceSerialMessenger>(0, &port);
    SurfaceMessengers()[2] = std::make_unique<tSurfaceSerialMessenger>(2, &port);   // port 1 has no link
    LocalIOBoard().Messenger = std::make_unique<tSurfaceSerialMessenger>(3, &port);
    DualSwitcher1() = std::make_unique<tDualSwitcher>();
    tDualSwitcher& s = *DualSwitcher1();
    s.Messenger = std::make_unique<tSurfaceSerialMessenger>(5, &port);
    s.Connected = true;
    s.AB = 1;
    s.SurfaceIndex = 5;

    // Not the reserved port (none reserved, or another one): nothing moves.
    DualSwitcherSwitchAB(&s, false, true);
    SwitcherPortIndex() = 4;
    DualSwitcherSwitchAB(&s, false, true);
    DualSwitcherSwitchAB(nullptr, false, true);
    EXPECT_TRUE(line.Quiet());

    SwitcherPortIndex() = 5;
    DualSwitcherSwitchAB(&s, false, true);   // the other engine: side 0
    EXPECT_EQ(line.Read(20), "03 06 00 09 03 05 00 08 03 05 00 08 03 05 00 08 03 05 00 08");
    DualSwitcherSwitchAB(&s, true, false);   // this engine, the switcher left as it is
    EXPECT_EQ(line.Read(16), "03 05 01 09 03 05 01 09 03 05 01 09 03 05 01 09");
    EXPECT_TRUE(line.Quiet());
    SurfaceMessengers().clear();
    LocalIOClose(LocalIOBoard());
    DualSwitcher1().reset();
}

TEST(DualSwitchers, UnwiredTheSurfacePortsAreLeftAndTheLogSaysSoOnce) {
    testsupport::tLogCapture log;
    tDualSwitcher s;
    SwitcherPortIndex() = 0;
    DualSwitcherSwitchAB(&s, true, true);
    DualSwitcherSwitchAB(&s, false, true);
    EXPECT_EQ(log.UnregisteredNotes("SurfaceLinks.SwitchSurfacesDualActive"), 1u);
}

} // namespace

}  // namespace zx::test_DualSwitchersTest
