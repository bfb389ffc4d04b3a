// The 2nd function and Option/All commands, wired as the program is, against a surface emulator
// on 127.0.0.1 (channel section 1 on port 1): the states, the key LEDs the surface receives, the
// echo to mirrored consoles, and surfaces out of range or without a form refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/WireProgram.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "platform/MainThread.h"
#include "surfaces/SurfaceCommands.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/SurfaceForm.h"
#include "tests/surfaces/SurfaceEmulatorSupport.h"
#include "tests/ui/TouchTestSupport.h"
#include "tests/upward/LinkCallsDouble.h"

namespace zx::test_SurfaceCommandsTest {

namespace {

class SurfaceCommands : public testing::TouchFixture {
protected:
    void SetUp() override {
        TouchFixture::SetUp();
        WireProgram();
        ASSERT_TRUE(Unit.Connect(1));
        S = &AddSurface(std::make_unique<tSurface>(1, true));
        S->AYTTimerCount = 100000;   // no keep-alive in between
        for (int32_t n : {0, 1, 3}) Forms.push_back(MakeOwned<TSurfaceForm>(nullptr, n));
        Links.OnNetBroadcastMirrorCommand = [this](uint16_t Section, uint16_t SubID, int32_t Index, bool, int32_t Value) {
            Sent.push_back(std::to_string(Section) + "/" + std::to_string(SubID) + " " + std::to_string(Index) + " " +
                           std::to_string(Value));
        };
        Drain();
    }
    void TearDown() override {
        Forms.clear();
        Surfaces().clear();
        Unit.Disconnect();
        TouchFixture::TearDown();
    }
    void Drain() {
        while (!Unit.Quiet()) {
            uint8_t buf[4096];
            if (Unit.Emulator.Receive(buf, sizeof buf, 0) <= 0) break;
        }
    }

    testsupport::tSurfaceEmulator Unit;
    testsupport::tLinkCallsDouble Links;
    tSurface* S = nullptr;
    std::vector<TOwned<TSurfaceForm>> Forms;
    std::vector<std::string> Sent;
};

TEST_F(SurfaceCommands, EachCommandSetsItsSurfaceLightsItsKeyAndIsEchoed) {
    struct tCase {
        const char* Name;
        uint16_t Section;
        int32_t Index, Value;
        uint16_t SecondFunction, OptionAll, Mask;
        // Key 111 (2nd function) or 108 (Option/All) of channel section 1: [length, 53, key as two
        // bytes, brightness, sum of the bytes before].
        const char* Bytes;
        std::vector<std::string> Sent;
    };
    const tCase cases[] = {
        {"2nd function toggled on", 905, 1, -1, 0b0010, 0, 0, "05 35 00 6f 0f b8", {"905/0 1 1"}},
        {"2nd function toggled off", 905, 1, -1, 0, 0, 0, "05 35 00 6f 00 a9", {"905/0 1 0"}},
        {"Option/All on", 904, 1, 1, 0, 0b0010, 0, "05 35 00 6c 0f b5", {"904/0 1 1"}},
        // Surface 0 sets bit 3 of the mask, surface 3 bit 0; their sections are not on this surface.
        {"Option/All on surface 0", 904, 0, 1, 0, 0b0011, 0b1000, "", {"904/0 0 1"}},
        {"Option/All on surface 3", 904, 3, 1, 0, 0b1011, 0b1001, "", {"904/0 3 1"}},
        {"Option/All off", 904, 1, 0, 0, 0b1001, 0b1001, "05 35 00 6c 00 a6", {"904/0 1 0"}},
        // Surfaces 0 and 3 go together.
        {"2nd function on surface 3", 905, 3, 1, 0b1001, 0b1001, 0b1001, "", {"905/0 3 1"}},
        {"2nd function off on surface 0", 905, 0, 0, 0, 0b1001, 0b1001, "", {"905/0 0 0"}},
        // Refused, nothing sent: surface 2 has no form, 4 is past the surfaces, -1 before them.
        {"no form", 905, 2, 1, 0, 0b1001, 0b1001, "", {}},
        {"past the surfaces", 904, 4, 1, 0, 0b1001, 0b1001, "", {}},
        {"before the surfaces", 905, -1, -1, 0, 0b1001, 0b1001, "", {}},
        {"far out", 904, 70000, 1, 0, 0b1001, 0b1001, "", {}},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Sent.clear();
        CommandList().Execute(c.Section, 0, c.Index, c.Value, true);
        const tSurfaceCommandState& state = SurfaceCommandState();
        EXPECT_EQ(state.SecondFunctionSet, c.SecondFunction);
        EXPECT_EQ(state.OptionAllSet, c.OptionAll);
        EXPECT_EQ(state.OptionAllMask, c.Mask);
        const std::string bytes = c.Bytes;
        if (!bytes.empty()) {
            EXPECT_EQ(Unit.Wire(bytes), bytes);
        }
        EXPECT_TRUE(Unit.Quiet());
        EXPECT_EQ(Sent, c.Sent);
    }
}

TEST_F(SurfaceCommands, WithTheSharedOptionEverySurfaceFormFollowsTheSecondFunction) {
    ConsoleMapGlobals().ConsoleRec.ExtraOptions = 1;
    CommandList().Execute(905, 0, 3, 1, false);
    EXPECT_EQ(SurfaceCommandState().SecondFunctionSet, 0b1011);
    EXPECT_EQ(Unit.Wire("05 35 00 6f 0f b8"), "05 35 00 6f 0f b8");
    CommandList().Execute(905, 0, 1, -1, false);
    EXPECT_EQ(SurfaceCommandState().SecondFunctionSet, 0);
    EXPECT_EQ(Unit.Wire("05 35 00 6f 00 a9"), "05 35 00 6f 00 a9");
}

} // namespace

} // namespace zx::test_SurfaceCommandsTest
