// The surface hardware reset: every surface link and the local I/O board's closed, the pauses
// taken, and the board's output lines pulsed only where its library is present.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/BoardInterface.h"
#include "links/DualSwitchers.h"
#include "links/LocalIOInterface.h"
#include "surfaces/SurfaceBuilder.h"
#include "surfaces/Surfaces.h"
#include "tests/SurfacePeerSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_SurfaceBuilderTest {

namespace {

struct tSurfaceReset : ::testing::Test {
    std::vector<uint32_t> Waits;
    std::vector<std::string> Outputs;
    std::function<void(uint32_t)> OldWait;
    void SetUp() override {
        OldWait = SurfaceBuilderWait();
        SurfaceBuilderWait() = [this](uint32_t Ms) { Waits.push_back(Ms); };
        tSurface& s = AddSurface(std::make_unique<tSurface>(1, true));
        SurfaceMessengers().resize(2);
        // A link on each port: the program playing the units, on this machine only.
        for (int32_t i = 0; i < 2; ++i)
            SurfaceMessengers()[static_cast<size_t>(i)] = std::make_unique<tSurfaceServerMessenger>(i, 0, "127.0.0.1");
        ASSERT_TRUE(s.ConnectionsOpen());
    }
    void TearDown() override {
        SurfaceBuilderWait() = OldWait;
        Surfaces().clear();
        SurfaceMessengers().clear();
    }
};

TEST_F(tSurfaceReset, WithoutSwitchersOrBoardLibraryTheLinksCloseAfterOnePause) {
    ResetSurfaceHardware();
    EXPECT_FALSE(GlobalSurface()->ConnectionsOpen());
    EXPECT_EQ(LocalIOBoard().Messenger, nullptr);
    EXPECT_FALSE(LocalIOBoard().Connected);
    EXPECT_EQ(Waits, std::vector<uint32_t>{2000});
}

TEST_F(tSurfaceReset, WithTheBoardLibraryItsOutputLinesArePulsed) {
    BoardInterface().CGOSInstalled = true;
    BoardInterface().CGOSOutput = [this](int32_t a, int32_t b) { Outputs.push_back(std::to_string(a) + "," + std::to_string(b)); };
    ResetSurfaceHardware();
    EXPECT_EQ(Outputs, (std::vector<std::string>{"0,-1", "0,0"}));
    EXPECT_EQ(Waits, (std::vector<uint32_t>{2000, 10}));

    // Installed but unbound: the pause is kept, nothing is called.
    Outputs.clear();
    Waits.clear();
    BoardInterface().CGOSOutput = nullptr;
    ResetSurfaceHardware();
    EXPECT_EQ(Waits, (std::vector<uint32_t>{2000, 10}));
}

TEST_F(tSurfaceReset, TheLocalIOResetLeavesTheSurfaceLinksOpen) {
    ResetLocalIO();
    EXPECT_TRUE(GlobalSurface()->ConnectionsOpen());
    EXPECT_EQ(LocalIOBoard().Messenger, nullptr);
    EXPECT_EQ(Waits, std::vector<uint32_t>{2000});
}

TEST_F(tSurfaceReset, TheFirstSwitcherIsResetAndBothAreClosedMarkedForTheReset) {
    testsupport::tSurfacePeer unit(6);
    DualSwitcher1() = std::make_unique<tDualSwitcher>();
    auto own = std::make_unique<tSurfaceSerialMessenger>(5, unit.nCom, 115200);
    tComPort* line = own->GetComPort();
    ASSERT_NE(line, nullptr);
    DualSwitcher1()->Messenger = std::move(own);
    DualSwitcher1()->Connected = true;
    DualSwitcher2() = std::make_unique<tDualSwitcher>();
    DualSwitcher2()->Messenger = std::make_unique<tSurfaceSerialMessenger>(6, line);

    ResetLocalIO();
    EXPECT_EQ(unit.ReadLike("02 5f 61"), "02 5f 61");   // the switcher restarts the local I/O board
    EXPECT_NE(DualSwitcher1()->Messenger, nullptr);

    // The second switcher's link goes with the first one's line.
    SurfaceBuilderWait() = [&](uint32_t Ms) {
        Waits.push_back(Ms);
        if (Ms == 1000) { EXPECT_EQ(unit.ReadLike("02 03 05"), "02 03 05"); }
    };
    Waits.clear();
    ResetSurfaceHardware();
    EXPECT_EQ(Waits, (std::vector<uint32_t>{1000, 2000}));
    for (tDualSwitcher* s : {DualSwitcher1().get(), DualSwitcher2().get()}) {
        EXPECT_EQ(s->Messenger, nullptr);
        EXPECT_EQ(s->SwitcherState, SwitcherStateReset);
    }
    EXPECT_FALSE(GlobalSurface()->ConnectionsOpen());
}

TEST(SurfaceBuilderOption, BitsZeroToFiveAreSet) {
    const struct {
        int32_t n;
        bool On;
    } cases[] = {{0, true}, {5, true}, {6, false}, {7, false}, {8, false}, {-1, false}};
    for (auto c : cases) EXPECT_EQ(SurfaceBuilderOption(c.n), c.On) << c.n;
}

} // namespace

}  // namespace zx::test_SurfaceBuilderTest
