// What the console's modules ask of the surfaces, wired as the program is on a loaded show: a
// control group selected for joining and a group buss made active for joining put every
// surface's faders into their join function and give them back their own afterwards; a
// surface's Option/All key is its screen's option.
#include <gtest/gtest.h>

#include <functional>

#include "foundation/CommandManager.h"
#include "foundation/ControllerChanges.h"
#include "foundation/Globals_Models.h"
#include "modules/ControlGroup.h"
#include "modules/FaderModule.h"
#include "modules/InputModules.h"
#include "modules/ModuleSurfaceCalls.h"
#include "surfaces/FaderFunctions.h"
#include "surfaces/SurfaceCommands.h"
#include "surfaces/forms/SurfaceForm.h"
#include "tests/session/MainUnitTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_SurfaceFunctionsWiredTest {

namespace {

void Settle() {
    ProcessInputQueue();
    while (ProcessControllerChanges()) {
    }
}

class WiredSurfaceFunctions : public mainunittest::MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        MakeForm().LoadSession(WriteSession("functions.ses", 14));
        ASSERT_NE(Console(), nullptr);
        Surface = MakeOwned<TSurfaceForm>(nullptr, 1);
    }
    void TearDown() override {
        Surface.reset();
        MainFormFixture::TearDown();
    }
    static uint8_t Function(int32_t S) { return FaderFunctionState().FaderFunction[static_cast<size_t>(S)]; }
    TOwned<TSurfaceForm> Surface;
};

TEST_F(WiredSurfaceFunctions, JoiningPutsTheFadersIntoTheJoinFunctionAndLeavingGivesThemBack) {
    struct tCase {
        const char* Name;
        std::function<tController*()> JoinControl;
        uint8_t Code;
    };
    const tCase cases[] = {
        {"control group 2 selected for joining",
         [] {
             auto* g = dynamic_cast<tControlGroup*>(ControlGroupModule(1));
             return g ? g->JoinControl : nullptr;
         },
         ffJoinCG},
        {"group buss 1 active for joining",
         [] {
             if (tChannel* ch = Console()->FindChannelID(0x0600))
                 for (tModule* m : *ch)
                     if (auto* input = dynamic_cast<tInputModule*>(m)) return input->JoinActiveControl;
             return static_cast<tController*>(nullptr);
         },
         ffJoinGroups},
    };
    ASSERT_GE(Globals().SurfaceCount, 1);
    // The surface shows the gang function; it is the one the surface returns to.
    ApplySurfaceFormFaderFunction(1, ffGang);
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        tController* join = c.JoinControl();
        ASSERT_NE(join, nullptr);
        join->DirectInput(0, 1.0f);
        Settle();
        EXPECT_EQ(Function(1), c.Code);
        join->DirectInput(0, 0.0f);
        Settle();
        EXPECT_EQ(Function(1), ffGang);
    }
}

TEST_F(WiredSurfaceFunctions, ASurfacesOptionAllKeyIsItsScreensOption) {
    for (int32_t on : {1, 0}) {
        SCOPED_TRACE(on);
        CommandList().Execute(OptionAllCommandSection, 0, 1, on, false);
        EXPECT_EQ(ModuleSurfaceCalls().ScreenOptionOn(1), on == 1);
        EXPECT_EQ(ModuleSurfaceCalls().ScreenUpdateOptionOn(), on == 1);
        EXPECT_FALSE(ModuleSurfaceCalls().ScreenOptionOn(2));
    }
    EXPECT_FALSE(ModuleSurfaceCalls().ScreenOptionOn(-1));
    EXPECT_FALSE(ModuleSurfaceCalls().ScreenOptionOn(16));
}

} // namespace

} // namespace zx::test_SurfaceFunctionsWiredTest
