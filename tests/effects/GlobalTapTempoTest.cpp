// The global tap tempo, wired as the program is on a loaded session with delay effects: taps of
// "Global Tap Tempo" (750/0) measured on the console time counter, the tempo handed to the delays
// of the FX group and, in beats per minute, to the plug-in rack and the transform.engine.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "effects/FXModules.h"
#include "effects/FXPrograms.h"
#include "effects/forms/Effects.h"
#include "foundation/Channel.h"
#include "foundation/ChannelServices.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/ControllerChanges.h"
#include "foundation/ExternalCalls.h"
#include "foundation/RTControls.h"
#include "foundation/SharedState.h"
#include "foundation/Upward.h"
#include "snapshots/SnapshotData.h"
#include "tests/session/MainUnitTestSupport.h"

namespace zx::test_GlobalTapTempoTest {

using namespace zx::mainunittest;

namespace {

// The tempos the outside links were given.
struct tTempoLinks : tExternalCalls {
    std::vector<std::string> Calls;
    void PluginRackSetTempo(int32_t BeatsPerMinute) override {
        Calls.push_back("plug-in rack " + std::to_string(BeatsPerMinute));
    }
    void TransformEngineSetTempo(int32_t BeatsPerMinute) override {
        Calls.push_back("transform.engine " + std::to_string(BeatsPerMinute));
    }
};

// Simple, studio and ten-tap delays following the global tempo at ratio 1, and a chorus.
class GlobalTapTempo : public MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        MakeForm().LoadSession(WriteSession("show.ses", 14));
        ASSERT_NE(Console(), nullptr);
        const uint8_t programs[] = {255, 254, 253, 246};
        for (uint8_t k = 0; k < 4; ++k) {
            const auto id = static_cast<uint16_t>(ctFX * 256 + k + 1);
            ASSERT_TRUE(RecallFXChannel(id, programs[k], 2));
            tChannel* fx = Console()->FindChannelID(id);
            std::unique_ptr<tModule> m = CreateModule(*fx, MakeControlID(ctFX, k + 1, programs[k], mtFX, 0));
            ASSERT_NE(m, nullptr);
            // The program is the "fx resource" value, as a recall leaves it.
            m->FindController(0, 128)->SetOutputValue(true, false, FXProgramBase + programs[k]);
            Modules.push_back(m.get());
            fx->Add(std::move(m));
        }
        for (size_t i = 0; i < 3; ++i) Delay(i).GlobalTempoRatioControl->SetOutputValue(true, false, 3);
        Shared().ConsoleTickCounter = 0;
    }
    void TearDown() override {
        Shared().ConsoleTickCounter = 0;
        MainFormFixture::TearDown();
    }
    tFXSimpleDelayModule& Delay(size_t i) { return *dynamic_cast<tFXSimpleDelayModule*>(Modules[i]); }
    // A tap at console time Tick (hundredths of a second), as a macro or key runs it.
    static void TapAt(uint32_t Tick) {
        Shared().ConsoleTickCounter = Tick;
        CommandList().Execute(GlobalTapTempoCommandSection, 0, 0, 0, false);
        ProcessInputQueue();
        while (ProcessControllerChanges()) {
        }
    }
    std::vector<tModule*> Modules;
};

// Each tap after the first applies the time since the one before: the delays take it (when it
// fits them), the plug-in rack takes it in beats per minute, the transform.engine up to 5 s. Two
// taps in one tick of the counter measure nothing and change nothing.
TEST_F(GlobalTapTempo, EachTapAppliesTheTimeSinceTheOneBefore) {
    tTempoLinks links;
    tUpwardOverride<tExternalCalls> above(&links);
    struct tCase {
        const char* What;
        uint32_t Tick;
        float Tempo;                      // the global tap tempo afterwards
        float Delays;                     // what the simple and studio delays hold (0.3 s at first)
        float TenTap;                     // what the ten-tap delay holds (1 s at most)
        std::vector<std::string> Calls;
    } const cases[] = {
        {"the first tap", 1000, 0, 0.3f, 0.3f, {}},
        {"0.5 s", 1050, 0.5f, 0.5f, 0.5f, {"plug-in rack 120", "transform.engine 120"}},
        {"0.7 s", 1120, 0.7f, 0.7f, 0.7f, {"plug-in rack 86", "transform.engine 86"}},
        {"the same tick again", 1120, 0.7f, 0.7f, 0.7f, {}},
        {"1.3 s", 1250, 1.3f, 1.3f, 0.7f, {"plug-in rack 46", "transform.engine 46"}},
        {"5 s", 1750, 5, 5, 0.7f, {"plug-in rack 12", "transform.engine 12"}},
        {"6 s", 2350, 6, 5, 0.7f, {"plug-in rack 10"}},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.What);
        links.Calls.clear();
        TapAt(c.Tick);
        EXPECT_FLOAT_EQ(GlobalTapTempoState().GlobalTapTempo, c.Tempo);
        EXPECT_EQ(links.Calls, c.Calls);
        EXPECT_NEAR(Delay(0).DelayControl->NextValue, c.Delays, 1e-5);
        EXPECT_NEAR(Delay(1).DelayControl->NextValue, c.Delays, 1e-5);
        EXPECT_NEAR(Delay(2).DelayControl->NextValue, c.TenTap, 1e-5);
    }
    EXPECT_EQ(GlobalTapTempoState().LastTapInterval, 600u);
    EXPECT_EQ(GlobalTapTempoState().LastTapTime, 2350u);
}

// The command as registered: "Global Tap Tempo", no value range, macro group 750.
TEST_F(GlobalTapTempo, TheCommandIsRegistered) {
    const tCommandRec* c = CommandList().Find(GlobalTapTempoCommandSection, 0);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Description.str(), "Global Tap Tempo");
    EXPECT_EQ(c->MacroGroup, 750);
    EXPECT_EQ(c->MinValue, 0);
    EXPECT_EQ(c->MaxValue, 0);
}

// Without an FX group the links still hear the tempo, but the global tap tempo stays.
TEST_F(GlobalTapTempo, WithoutAnFXGroupTheGlobalTempoStays) {
    tTempoLinks links;
    tUpwardOverride<tExternalCalls> above(&links);
    Session().Console.reset();
    ApplyGlobalTapTempo(0.5f);
    EXPECT_EQ(links.Calls, (std::vector<std::string>{"plug-in rack 120", "transform.engine 120"}));
    EXPECT_EQ(GlobalTapTempoState().GlobalTapTempo, 0);
}

} // namespace

} // namespace zx::test_GlobalTapTempoTest
