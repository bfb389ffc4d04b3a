// The end of start-up and the centre screen's switching, wired as the program is: command 920
// switches the view, and the screen switch LEDs reach the unit on the surface link.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/WireProgram.h"
#include "channel_forms/forms/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Globals.h"
#include "foundation/Globals_Models.h"
#include "foundation/SessionCalls.h"
#include "modules/FaderModule.h"
#include "platform/UnitState.h"
#include "settings/MainScreen.h"
#include "settings/Options.h"
#include "surfaces/ScreenSwitching.h"
#include "surfaces/SurfaceCommands.h"
#include "surfaces/SurfaceObjects.h"
#include "surfaces/SurfaceSections.h"
#include "surfaces/Surfaces.h"
#include "tests/SurfacePeerSupport.h"
#include "tests/TestHex.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_StartupScreensTest {

namespace {

TEST(EndOfStartUp, TheConsoleEndsItsStartUpAndKeepsItsOffLineState) {
    for (const bool offLine : {false, true}) {
        SCOPED_TRACE(offLine);
        ResetAllUnits();
        WireProgram();
        Globals().OffLineMode = offLine;
        ASSERT_TRUE(Globals().StartingUp);
        SessionCalls().EndInitialising();
        EXPECT_FALSE(Globals().StartingUp);
        EXPECT_EQ(MainScreenState().StartupField, 20);
        EXPECT_EQ(MainScreenState().OffLine, offLine);
    }
}

// A broadcast console's start-up reads its settings file (or, with none, keeps the built-in
// values) and hands them to the fader modules and the strips, which then follow the option
// commands.
TEST(EndOfStartUp, TheSettingsReachTheFaderModulesAndTheStripsAndFollowTheCommands) {
    namespace fs = std::filesystem;
    const std::string folder = (fs::path(::testing::TempDir()) / ("zx-startup-" + std::to_string(::getpid()))).string();
    for (const bool withFile : {true, false}) {
        SCOPED_TRACE(withFile);
        ResetAllUnits();
        fs::remove_all(folder);
        fs::create_directories(folder);
        SetConsoleFolder(17, folder);
        ConsoleMapGlobals().BroadcastFlag = true;
        ConsoleMapGlobals().ConsoleRec.MiscOptions = 0x8000;   // backstop PFL on
        if (withFile)
            std::ofstream(Globals().SettingsFile, std::ios::binary)
                << "[" << Globals().ConsoleLongName
                << "]\r\nBackstop=12\r\nBackstopTrigger=4\r\nSwitchSoloChoiceOnSolo=2\r\n\r\n";
        WireProgram();
        SessionCalls().EndInitialising();
        const tStripOptions& strips = ChannelFormGlobals().Options;
        EXPECT_EQ(FaderModuleSettings().BackstopPosition, withFile ? 12 : 6);
        EXPECT_EQ(FaderModuleSettings().BackstopPFLTrigger, withFile ? 4 : 3);
        EXPECT_EQ(EffectiveBackstopPosition(), withFile ? 12 : 6);
        EXPECT_EQ(strips.SwitchSoloChoiceOnSolo, withFile ? 2 : 0);
        EXPECT_FALSE(strips.TheatreOptionAll);
        EXPECT_EQ(strips.FaderStartThresholdA, 1);
        EXPECT_EQ(strips.FaderStartThresholdB, 3);
    }
    fs::remove_all(folder);

    struct tCase {
        uint16_t SubID;
        int32_t Value;
        int32_t Position, Trigger;
        uint8_t SoloChoice;
        bool OptionAll;
    };
    const tCase cases[] = {
        {112, 1, 6, 3, 1, false}, {53, 1, 6, 3, 1, true},  {110, 9, 9, 3, 1, true},
        {111, 8, 9, 8, 1, true},  {110, 3, 5, 4, 1, true},  {111, 9, 5, 4, 1, true},
        {53, 0, 5, 4, 1, false},  {112, 0, 5, 4, 0, false},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE("600/" + std::to_string(c.SubID) + " " + std::to_string(c.Value));
        // 110 and 111 have no entry: the panel calls the handler, as here.
        ExecuteOptionCommand(nullptr, c.SubID, 0, c.Value, false);
        EXPECT_EQ(FaderModuleSettings().BackstopPosition, c.Position);
        EXPECT_EQ(FaderModuleSettings().BackstopPFLTrigger, c.Trigger);
        EXPECT_EQ(ChannelFormGlobals().Options.SwitchSoloChoiceOnSolo, c.SoloChoice);
        EXPECT_EQ(ChannelFormGlobals().Options.TheatreOptionAll, c.OptionAll);
    }
}

int32_t Level(tSurfaceSwitch* S) { return S && S->Led() ? S->Led()->Brightness() : -1; }

// A surface with its master section and channel sections 1 to 3, on a serial line.
struct ScreenSwitching : ::testing::Test {
    void SetUp() override {
        WireProgram();
        S = &AddSurface(std::make_unique<tSurface>(3, true));
        // The unit on the master section's port.
        S->OpenSerialConnections(false, {Unit.nCom}, {115200});
        S->ServiceConnections();
        Drain();   // what the unit gets when it connects
    }
    void TearDown() override {
        S->CloseConnections();
        Surfaces().clear();
    }
    // What reached the unit since the last look, as hex.
    std::string Drain() {
        S->ServiceConnections();
        std::vector<uint8_t> got;
        uint8_t buf[512];
        for (int32_t n; (n = Unit.Pty.Read(buf, sizeof buf, 50)) > 0;) got.insert(got.end(), buf, buf + n);
        return ToHex(got);
    }
    // The LEDs: master section's master-screen and screen-assign, channel section 3's.
    std::string Leds() const {
        tMasterSection* m = S->MasterSection();
        tChannelSection* c = S->GetChannelSection(3);
        return std::to_string(Level(m->GetMasterScreenSwitch())) + " " + std::to_string(Level(m->GetScreenAssignSwitch())) +
               " " + std::to_string(Level(c->GetMasterScreenSwitch())) + " " +
               std::to_string(Level(c->GetScreenAssignSwitch()));
    }
    testsupport::tSurfacePeer Unit{44};
    tSurface* S = nullptr;
};

TEST_F(ScreenSwitching, Command920SwitchesTheViewAndItsLeds) {
    auto& st = ScreenSwitchState();
    // Surface 0's channel view: its screen-assign lit, section 3's dim; the master view's dim.
    CommandList().Execute(920, 0, 0, 2, false);
    EXPECT_FALSE(SurfaceAssignerState().MasterVisible);
    EXPECT_TRUE(st.SurfaceScreenButtons[0]);
    EXPECT_EQ(Leds(), "1 15 1 1");
    // On the master section's line: object 0x35, key 132 (master screen) dim, key 128 (screen
    // assign) lit.
    EXPECT_EQ(Drain(), "05 35 00 84 01 bf 05 35 00 80 0f c9");
    // Surface 3's: the other side.
    CommandList().Execute(920, 0, 0, 1, false);
    EXPECT_FALSE(st.SurfaceScreenButtons[0]);
    EXPECT_EQ(st.ShownSurface, 3);
    EXPECT_EQ(Leds(), "1 1 1 15");
    EXPECT_EQ(Drain(), "05 35 00 80 01 bb");
    // The master view: lit master-screen switches, dim assign switches.
    CommandList().Execute(920, 0, 0, 0, false);
    EXPECT_TRUE(SurfaceAssignerState().MasterVisible);
    EXPECT_TRUE(st.MasterScreenButton);
    EXPECT_EQ(Leds(), "15 1 15 1");
    EXPECT_EQ(Drain(), "05 35 00 84 0f cd");
    // Neither pop-up up and not one window: the master view changes nothing.
    SurfaceAssignerState().MasterVisible = false;
    CommandList().Execute(920, 0, 0, 0, false);
    EXPECT_FALSE(SurfaceAssignerState().MasterVisible);
}

} // namespace

} // namespace zx::test_StartupScreensTest
