// The GPIO relays panel, wired as the program is and driven by touches: opening and closing by
// command 520/0, its rows for the board's relays, relay buttons held and let go, the GPO action
// and GPI macro mode buttons, and the GPI event lamp on its timer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/WireProgram.h"
#include "foundation/CommandManager.h"
#include "foundation/MacroCalls.h"
#include "io/Relays.h"
#include "io/forms/RelaysForm.h"
#include "platform/Timers.h"
#include "tests/ui/TouchTestSupport.h"
#include "tests/upward/LinkCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_RelaysFormTest {

namespace {

using namespace zx::testing;

class RelaysFormTest : public TouchFixture {
protected:
    void SetUp() override {
        TouchFixture::SetUp();
        WireProgram();
        Links.OnLocalIORelayCount = [this] { return Relays; };
        Links.OnLocalIOSetRelays = [this](uint32_t Bits) { Board.push_back(Bits); };
        Links.OnNetBroadcastCommand = [this](uint16_t S, uint16_t Sub, int32_t I, int32_t V) {
            Passed.push_back(std::to_string(S) + "/" + std::to_string(Sub) + " " + std::to_string(I) + " " +
                             std::to_string(V));
        };
        Links.OnNetBroadcastMirrorCommand = [this](uint16_t S, uint16_t Sub, int32_t I, bool, int32_t V) {
            Passed.push_back("mirror " + std::to_string(S) + "/" + std::to_string(Sub) + " " + std::to_string(I) + " " +
                             std::to_string(V));
        };
    }
    void TearDown() override {
        if (RelaysForm()) RelaysForm()->Free();
        Flush();
        TouchFixture::TearDown();
    }
    TRelaysForm& Open() {
        CommandList().Execute(RelaysCommandSection, RelaysPanelSubID, 0, 1, false);
        EXPECT_NE(RelaysForm(), nullptr);
        return *RelaysForm();
    }
    static void Press(TRelaysForm& F, const TControl& C) {
        const TPoint p = Centre(C);
        SimulateTouch(F, TTouchAction::Down, p.X, p.Y, 1);
    }
    static void Let(TRelaysForm& F, const TControl& C) {
        const TPoint p = Centre(C);
        SimulateTouch(F, TTouchAction::Up, p.X, p.Y, 1);
    }

    testsupport::tLinkCallsDouble Links;
    int32_t Relays = 20;
    std::vector<uint32_t> Board;
    std::vector<std::string> Passed;
};

TEST_F(RelaysFormTest, Command520OpensClosesAndTogglesThePanel) {
    struct tCase {
        int32_t Value;
        bool OpenBefore, OpenAfter;
    };
    const tCase cases[] = {
        {1, false, true}, {1, true, true},  {0, true, false}, {0, false, false},
        {-1, false, true}, {-1, true, false}, {2, false, true}, {2, true, false},   // alone, it is on top
        {5, false, false},   // refused
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.Value << (c.OpenBefore ? " open" : " closed"));
        if (c.OpenBefore) Open();
        Flush();
        Passed.clear();
        CommandList().Execute(RelaysCommandSection, RelaysPanelSubID, 7, c.Value, true);
        Flush();
        EXPECT_EQ(RelaysForm() != nullptr, c.OpenAfter);
        if (c.Value <= 2)
            EXPECT_EQ(Passed, std::vector<std::string>{"mirror 520/0 7 " + std::to_string(c.Value)});
        else
            EXPECT_TRUE(Passed.empty());
        if (RelaysForm()) RelaysForm()->Close();
        Flush();
    }
}

TEST_F(RelaysFormTest, ThePanelHasAButtonAndALampForEachRelayOfTheBoard) {
    struct tCase {
        int32_t Relays;
        int32_t Width;
        bool SecondRow;
    };
    for (const tCase& c : {tCase{2, 260, false}, tCase{12, 850, false}, tCase{20, 850, true}}) {
        SCOPED_TRACE(c.Relays);
        Relays = c.Relays;
        TRelaysForm& f = Open();
        EXPECT_EQ(f.TitleLabel1->Caption(), "GPIO Relays");
        EXPECT_EQ(f.Width(), c.Width);
        EXPECT_EQ(f.Top() + f.Height(), 2048);
        for (int32_t n = 1; n <= 48; ++n) {
            const auto k = static_cast<size_t>(n - 1);
            ASSERT_EQ(f.GPOButtons[k] != nullptr, n <= c.Relays) << n;
            ASSERT_EQ(f.GPIIndicators[k] != nullptr, n <= c.Relays) << n;
            if (n > c.Relays) continue;
            EXPECT_EQ(f.GPOButtons[k]->Caption(), std::to_string(n));
            EXPECT_EQ(f.GPOButtons[k]->Tag, n);
        }
        EXPECT_EQ(f.GPIBevels[1] != nullptr, c.SecondRow);
        if (c.Relays >= 17) {
            // Relay 17 sits under relay 1; relay 5 a step and a gap right of relay 4.
            EXPECT_EQ(f.GPOButtons[16]->Left(), f.GPOButtons[0]->Left());
            EXPECT_EQ(f.GPOButtons[16]->Top(), f.GPOButtons[0]->Top() + 90);
            EXPECT_EQ(f.GPOButtons[4]->Left() - f.GPOButtons[3]->Left(), 44);
            EXPECT_EQ(f.GPIBevel->Width(), 108 + 572);
        }
        f.Free();
        Flush();
    }
}

TEST_F(RelaysFormTest, RelayButtonsSendTheirStateWhileHeldAndOffWhenLetGo) {
    TRelaysForm& f = Open();
    // Toggle mode: relay 3 on while held.
    Press(f, *f.GPOButtons[2]);
    EXPECT_EQ(RelayState(RelayGlobals().LiveRelays, 3), 1);
    Let(f, *f.GPOButtons[2]);
    EXPECT_EQ(RelayState(RelayGlobals().LiveRelays, 3), 0);
    // Pulse chosen by touch: relay 5 is pulsed while held; only its on bit reaches the board.
    TapControl(f, *f.GPOPulseButton);
    EXPECT_TRUE(RelayGlobals().RelaysPulsed);
    EXPECT_EQ(f.GPOPulseButton->Value(), 1);
    EXPECT_EQ(f.GPOToggleButton->Value(), 0);
    Board.clear();
    Passed.clear();
    Press(f, *f.GPOButtons[4]);
    EXPECT_EQ(RelayGlobals().LiveRelays, (tRelaySet{0x10, 0x10}));
    f.RefreshTimer->Fire();
    EXPECT_EQ(f.GPOButtons[4]->Value(), 1);
    Let(f, *f.GPOButtons[4]);
    EXPECT_EQ(RelayGlobals().LiveRelays, (tRelaySet{0, 0}));
    EXPECT_EQ(Board, (std::vector<uint32_t>{0x10, 0}));
    EXPECT_EQ(Passed, (std::vector<std::string>{"1816/121 5 2", "1816/121 5 0"}));
    // Touching the lit mode again keeps it; toggle goes back.
    TapControl(f, *f.GPOPulseButton);
    EXPECT_TRUE(RelayGlobals().RelaysPulsed);
    EXPECT_EQ(f.GPOPulseButton->Value(), 1);
    TapControl(f, *f.GPOToggleButton);
    EXPECT_FALSE(RelayGlobals().RelaysPulsed);
    // The GPI macro mode.
    TapControl(f, *f.GPIOnOnlyButton);
    EXPECT_TRUE(MacroCalls().IgnoreGPIoff());
    EXPECT_EQ(f.GPIOnAndOffButton->Value(), 0);
    TapControl(f, *f.GPIOnAndOffButton);
    EXPECT_FALSE(MacroCalls().IgnoreGPIoff());
    // A relay set by a command elsewhere lights on the next tick.
    CommandList().Execute(SnapshotRelaysCommandSection, GPORelaySubID, 20, 1, false);
    f.RefreshTimer->Fire();
    EXPECT_EQ(f.GPOButtons[19]->Value(), 1);
    // The close button closes the panel through 520/0.
    Passed.clear();
    TapControl(f, *f.CloseButton);
    Flush();
    EXPECT_EQ(RelaysForm(), nullptr);
    EXPECT_EQ(Passed, std::vector<std::string>{"mirror 520/0 0 0"});
}

TEST_F(RelaysFormTest, AGPIChangeLightsTheEventLampForThreeTicks) {
    TRelaysForm& f = Open();
    const auto tick = [&] {
        f.RefreshTimer->Fire();
        return f.GPIReceiveIndicator->Value();
    };
    EXPECT_EQ(tick(), 0);
    RelayGlobals().GPIMap = 0x4;
    EXPECT_EQ(tick(), 1);
    EXPECT_EQ(f.GPIIndicators[2]->Value(), 1);
    EXPECT_EQ(tick(), 1);
    RelayGlobals().GPIMap = 0x5;   // a change within the time keeps it lit
    EXPECT_EQ(tick(), 1);
    EXPECT_EQ(tick(), 1);
    EXPECT_EQ(tick(), 1);
    EXPECT_EQ(tick(), 0);
}

TEST(GPORelayCommand, SetsTheLiveRelayAndRefusesRelaysAndStatesOutOfRange) {
    WireProgram();
    testsupport::tLinkCallsDouble links;
    std::vector<std::string> passed;
    links.RecordPassedOn(passed);
    CommandList().Execute(SnapshotRelaysCommandSection, GPORelaySubID, 3, 2, true);
    EXPECT_EQ(RelayGlobals().LiveRelays, (tRelaySet{0x4, 0x4}));
    for (auto [relay, state] : {std::pair{33, 1}, {0, 1}, {3, 3}, {3, -1}})
        CommandList().Execute(SnapshotRelaysCommandSection, GPORelaySubID, relay, state, true);
    EXPECT_EQ(RelayGlobals().LiveRelays, (tRelaySet{0x4, 0x4}));
    EXPECT_EQ(passed, std::vector<std::string>{"1816/121 3 2"});
}

} // namespace

}  // namespace zx::test_RelaysFormTest
