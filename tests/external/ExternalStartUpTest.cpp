// The start-up of the external control units: each step's effect is there when the step is
// done and the next step's is not yet (each step's listener also prepares what only a later
// step can see), and wiring the program again changes nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "app/WireProgram.h"
#include "external/CueRelayCalls.h"
#include "external/ExternalModules.h"
#include "external/AFMObjects.h"
#include "external/CorvexH264.h"
#include "external/ExternalWiring.h"
#include "external/SoftCommands.h"
#include "external/Sv8SerialPorts.h"
#include "external/TransformData.h"
#include "external/WavesLink.h"
#include "foundation/CommandManager.h"
#include "tests/external/ExternalTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_ExternalStartUpTest {

namespace {

TEST(ExternalStartUp, EachStepRunsOnceInItsOrder) {
    externaltest::tStandIns folder;
    folder.Put("CueRelay", "1.0.0.2232");
    const std::string bridge = folder.Folder + "libCueRelay.so";
    using S = tExternalStartStep;
    std::vector<S> steps;
    ExternalStartUp([&](S Step) {
        steps.push_back(Step);
        switch (Step) {
            case S::BridgePresence:
                // Known from here on: the library going away later changes nothing.
                std::filesystem::remove(bridge);
                // What only the next steps look for.
                folder.Put("CorvexWavesDLL");
                std::ofstream(folder.Folder + "Sv8Serial.ini", std::ios::binary) << "[Location]\r\nSlot=B\r\n";
                break;
            case S::WavesLibrary: EXPECT_TRUE(WavesLink().WavesDllPresent); break;
            case S::SerialPorts:
                EXPECT_EQ(Sv8SerialPorts().SettingsFileName, folder.Folder + "Sv8Serial.ini");
                EXPECT_EQ(Sv8SerialPorts().ConsoleSlot, 1);
                break;
            case S::LISAGroups:
                EXPECT_NE(CommandList().Find(1070, 3), nullptr);
                EXPECT_EQ(CommandList().Find(4062, 1), nullptr);
                break;
            case S::H264Library: EXPECT_FALSE(CorvexH264Present()); break;
            case S::TransformRacks: EXPECT_EQ(TransformData().Racks.Count(), 0); break;
            case S::FourierSettingsCommand:
                EXPECT_NE(CommandList().Find(4062, 1), nullptr);
                EXPECT_EQ(CommandList().Find(4061, 1), nullptr);
                break;
            case S::FourierPluginCommands:
                EXPECT_NE(CommandList().Find(4061, 3), nullptr);
                EXPECT_EQ(CommandList().Find(560, 1), nullptr);
                break;
            case S::SoftCommands:
                EXPECT_NE(CommandList().Find(560, 1), nullptr);
                EXPECT_EQ(CommandList().Find(550, 0), nullptr);
                // The link's start values come next.
                WavesLink().LinkUp = true;
                break;
            case S::WavesLink:
                EXPECT_FALSE(WavesLink().LinkUp);
                EXPECT_TRUE(WavesLink().WavesDllPresent);
                break;
            case S::ExternalChannels: EXPECT_EQ(ExternalChannels().Count(), 0); break;
            case S::Commands:
                EXPECT_NE(CommandList().Find(550, 0), nullptr);
                EXPECT_NE(CommandList().Find(1080, 20), nullptr);
                EXPECT_FALSE(AFMShared().AbsoluteDragging);
                break;
            case S::AFMViews: EXPECT_TRUE(AFMShared().AbsoluteDragging); break;
        }
    });
    EXPECT_EQ(steps, (std::vector<S>{S::BridgePresence, S::WavesLibrary, S::SerialPorts, S::LISAGroups, S::H264Library,
                                      S::TransformRacks, S::FourierSettingsCommand, S::FourierPluginCommands,
                                      S::SoftCommands, S::WavesLink, S::ExternalChannels, S::Commands, S::AFMViews}));
    EXPECT_TRUE(CueRelayPresent());

    // Again, directly or by wiring the program, nothing runs twice.
    WavesLink().LinkUp = true;
    steps.clear();
    ExternalStartUp([&](S Step) { steps.push_back(Step); });
    EXPECT_TRUE(steps.empty());
    // The external units' commands once each.
    const auto ours = [] {
        int32_t n = 0;
        for (int32_t i = 0; i < CommandList().Count(); ++i) {
            const uint16_t id = CommandList().Items(i)->ID;
            n += id == 550 || id == 1080 || id == 560 ? 1 : 0;
        }
        return n;
    };
    WireProgram();
    const int32_t commands = ours();
    WireProgram();
    EXPECT_EQ(ours(), commands);
    EXPECT_TRUE(WavesLink().LinkUp);
    EXPECT_TRUE(CueRelayPresent());
    WavesLink().LinkUp = false;
}

} // namespace

}  // namespace zx::test_ExternalStartUpTest
