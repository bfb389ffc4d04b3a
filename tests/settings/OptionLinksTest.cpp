// What the option commands send, at real peers on this machine and wired as the program is:
// the engine's meter messages, the surfaces' bytes and the networked console's copy; a
// console off line sends the engine nothing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/WireProgram.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals.h"
#include "foundation/Module.h"
#include "links/NetMessages.h"
#include "settings/Options.h"
#include "surfaces/Surfaces.h"
#include "tests/NetConsolesSupport.h"
#include "tests/SurfacePeerSupport.h"
#include "tests/TestConsole.h"
#include "tests/links/EngineLinkTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_OptionLinksTest {

namespace {

void Option(uint16_t SubID, int32_t Value, bool ToNetwork = false) {
    CommandList().Execute(OptionsSection, SubID, 0, Value, ToNetwork);
}

struct OptionEngine : testsupport::tEngineFixture {
    void SetUp() override {
        WireProgram();
        tEngineFixture::SetUp();
    }
};

// Meter ballistics in seconds as floats, the meter LEDs as a level; the standard sends its
// attack and release. Each message: N, marker, sequence and type, address, data, checksum.
TEST_F(OptionEngine, MeterOptionsReachTheEngine) {
    struct tCase {
        const char* What;
        uint16_t SubID;
        int32_t Value;
        std::vector<std::string> Sent;
    };
    const std::vector<tCase> cases = {
        {"attack 250 ms", 30, 250, {"04 00 a5 ff 01 00 03 0c 00 00 00 00 00 00 80 3e 05 00 28 4a"}},
        {"overs hold 1 s is half a second", 33, 1, {"04 00 a5 ff 02 00 12 0c 00 00 00 00 00 00 00 3f 06 00 b7 4a"}},
        {"overs hold 0 never clears", 33, 0, {"04 00 a5 ff 03 00 12 0c 00 00 00 00 80 96 18 4b 87 96 cf 56"}},
        {"meter LEDs 100 give level 6", 144, 100, {"04 00 a5 ff 04 00 16 0c 00 00 00 00 06 00 00 00 0e 00 bb 0b"}},
        {"VU", 38, 6,
         {"04 00 a5 ff 05 00 03 0c 00 00 00 00 c3 f5 28 3e cc f5 d0 49",
          "04 00 a5 ff 06 00 04 0c 00 00 00 00 c3 f5 28 3e cd f5 d1 49"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        Option(c.SubID, c.Value);
        for (const auto& m : c.Sent) EXPECT_EQ(EngineReads(20), m);
    }
    EXPECT_TRUE(NothingMore());
}

// The panner type gives the pans and sends new tables: each of them sends its values again, and
// nothing else does.
TEST_F(OptionEngine, ThePannerTypeResendsThePansAndSends) {
    testsupport::tRecCounts counts;
    counts.Inputs = {2};
    counts.Auxes = {2};
    auto console = testsupport::NewConsole(testsupport::ConsoleRecOf(counts));
    ConsoleMapGlobals().Console = console.get();
    int32_t pansAndSends = 0;
    console->ForEachModule([&](tModule& m) { pansAndSends += m.ID.Module == mtAuxSend || m.ID.Module == mtPanner; });
    ASSERT_GT(pansAndSends, 0);
    while (!NothingMore()) (void)EngineChats(1);   // what the console sent as it was made
    Option(17, 1);   // another bit option: nothing for the engine
    EXPECT_TRUE(NothingMore());
    Option(42, 1);
    // Each resend is waited for: on a loaded machine the link's thread may pause longer between
    // two of them than NothingMore() waits.
    int32_t resent = 0;
    while (resent < pansAndSends && EngineChats(1).size() == 1) ++resent;
    EXPECT_EQ(resent, pansAndSends);
    ConsoleMapGlobals().Console = nullptr;
}

TEST_F(OptionEngine, AConsoleOffLineSendsTheEngineNothing) {
    Globals().OffLineMode = true;
    for (const uint16_t sub : {30, 31, 32, 33, 38, 144}) Option(sub, 6);
    EXPECT_EQ(ConsoleMapGlobals().ConsoleRec.MeterAttack, 165);   // stored all the same (VU)
    EXPECT_TRUE(NothingMore());
}

// The surfaces: the fader touch gate and the LCD level, framed as the unit reads them.
TEST(OptionSurfaces, TheTouchGateAndLCDLevelReachTheUnit) {
    WireProgram();
    testsupport::tSurfacePeer unit(43);
    tSurface& s = AddSurface(std::make_unique<tSurface>(1, false));
    s.OpenSerialConnections(false, {-1, unit.nCom}, {0, 115200});
    s.ServiceConnections();
    ASSERT_EQ(unit.ReadLike("02 04 06 03 44 3d 84"), "02 04 06 03 44 3d 84");
    Option(7, 1);
    EXPECT_EQ(unit.ReadLike("03 38 01 3c"), "03 38 01 3c");
    Option(7, -1);
    EXPECT_EQ(unit.ReadLike("03 38 00 3b"), "03 38 00 3b");
    Option(6, 10);   // level 10 x 16 + 15
    EXPECT_EQ(unit.ReadLike("03 7c af 2e"), "03 7c af 2e");
    EXPECT_TRUE(unit.Quiet());
    s.CloseConnections();
    Surfaces().clear();
}

// The networked console's copy: all consoles for the Option/All behaviour, mirrored ones only
// for the others, nothing for the mirroring mode itself or for a change that came from a peer.
TEST(OptionNetwork, ALocalChangeReachesThePeersItIsFor) {
    WireProgram();
    testsupport::tNetConsoles net;
    ASSERT_TRUE(net.Connect());
    // A is an expander mirrored by B.
    net.On(net.A, [] {
        NetState().MirroringMode = 1;
        NetState().NetMirrored = true;
    });
    struct tCase {
        const char* What;
        uint16_t SubID;
        int32_t Value;
        bool ToNetwork;
        // The copy: size, destination 0, type (1 every console, 10 an expander), sub-ID, 0,
        // section 600, index, value and the 16-bit sum; null: none.
        const char* Copy;
    };
    const tCase cases[] = {
        {"Option/All to every console", 53, 1, true,
         "16 00 00 00 00 00 01 35 00 00 58 02 00 00 00 00 01 00 00 00 a7 00"},
        {"round readouts to an expander", 27, 1, true,
         "16 00 00 00 00 00 0a 1b 00 00 58 02 00 00 00 00 01 00 00 00 96 00"},
        {"the mirroring mode goes nowhere", 44, 1, true, nullptr},
        {"a change from a peer is not passed on", 27, 0, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        net.On(net.A, [&] {
            // The panel hands the mirroring mode to the handler itself (the table lacks it).
            if (CommandList().Find(OptionsSection, c.SubID))
                CommandList().Execute(OptionsSection, c.SubID, 0, c.Value, c.ToNetwork);
            else
                ExecuteOptionCommand(nullptr, c.SubID, 0, c.Value, c.ToNetwork);
        });
        if (!c.Copy) {
            // B may hear other news (the mirroring status), but no option command.
            testsupport::tNetConsoles::Wait([] { return false; }, 100);
            for (const auto& m : net.ReceivedB) EXPECT_NE(m.substr(30, 5), "58 02") << m;
            net.ReceivedB.clear();
            continue;
        }
        EXPECT_EQ(net.Next(net.ReceivedB), c.Copy);
    }
}

} // namespace

} // namespace zx::test_OptionLinksTest
