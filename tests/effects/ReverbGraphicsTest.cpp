// The reverb graph window's commands: the view flag and the spans per screen, what is passed
// on to the networked consoles, and the spans a peer may not set.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <tuple>
#include <vector>

#include "effects/forms/ReverbGraphics.h"
#include "foundation/CommandManager.h"
#include "tests/upward/LinkCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_ReverbGraphicsTest {

using namespace zx;

namespace {

using tSent = std::tuple<uint16_t, uint16_t, int32_t, int32_t>;

// Runs the registered commands of group 710 and checks both effects of each: what the shared
// globals hold afterwards and what went out to the network. The link double's broadcast callback
// appends every call to Sent, so a test clears Sent before each step and then compares the whole
// list.
class ReverbGraphCommands : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterReverbGraphicsCommands();
        Links.OnNetBroadcastCommand = [this](uint16_t s, uint16_t sub, int32_t i, int32_t v) {
            Sent.push_back({s, sub, i, v});
        };
    }
    // A command's value is an int32_t, so a span travels as the float's bit pattern and not as a
    // rounded number: 2.0f becomes 0x40000000.
    static int32_t Bits(float Seconds) { return std::bit_cast<int32_t>(Seconds); }

    testsupport::tLinkCallsDouble Links;
    std::vector<tSent> Sent;
};

TEST_F(ReverbGraphCommands, AreRegisteredWithTheirRanges) {
    struct Row {
        uint16_t SubID;
        const char* Description;
        int32_t Min, Max;
    } rows[] = {{2, "View Reverb graph", 0, 1}, {3, "Reverb graph scale", 0, 0}};
    for (const Row& r : rows) {
        const tCommandRec* c = CommandList().Find(710, r.SubID);
        ASSERT_NE(c, nullptr) << r.SubID;
        EXPECT_EQ(c->Description.str(), r.Description);
        EXPECT_EQ(c->MacroGroup, 0);
        EXPECT_EQ(c->MinValue, r.Min);
        EXPECT_EQ(c->MaxValue, r.Max);
    }
    // These are the globals' starting values, so this check needs them untouched by earlier
    // commands.
    EXPECT_FALSE(ReverbGraphicsGlobals().ReverbGraphVisible);
    for (float s : ReverbGraphicsGlobals().ReverbGraphScales) EXPECT_EQ(s, 5.0f);
}

TEST_F(ReverbGraphCommands, TheViewFlagIsAnyValueButZeroAndIsPassedOnWhenAsked) {
    // The steps build on each other: the second clears the flag silently, and the last clears it
    // again with a broadcast. For -1 the flag becomes true, yet the broadcast carries the raw -1,
    // along with the index 4 unchanged.
    struct Step {
        int32_t Value;
        bool Send, Visible;
    } steps[] = {{1, true, true}, {0, false, false}, {-1, true, true}, {0, true, false}};
    for (const Step& s : steps) {
        Sent.clear();
        CommandList().Execute(710, 2, 4, s.Value, s.Send);
        EXPECT_EQ(ReverbGraphicsGlobals().ReverbGraphVisible, s.Visible) << s.Value;
        const std::vector<tSent> sent = s.Send ? std::vector<tSent>{{710, 2, 4, s.Value}} : std::vector<tSent>{};
        EXPECT_EQ(Sent, sent) << s.Value;
    }
}

TEST_F(ReverbGraphCommands, SpansAreKeptPerScreenAndSpansTheSliderCannotGiveAreRefused) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Step {
        int32_t Screen;
        float Seconds;
        bool Kept;
    } steps[] = {{0, 2.0f, true},  {7, 10.0f, true}, {3, 1.0f, true},  {8, 3.0f, false}, {-1, 3.0f, false},
                 {2, 0.0f, false}, {2, -2.0f, false}, {2, nan, false}, {2, 10.5f, false}, {2, 0.99f, false},
                 {2, std::numeric_limits<float>::infinity(), false}};
    // Carried across the steps, so a refused span must leave all eight entries as they were. After
    // the last step it holds 2, 5, 5, 1, 5, 5, 5, 10.
    std::array<float, 8> expected{5, 5, 5, 5, 5, 5, 5, 5};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.Screen * 100 + s.Seconds);
        Sent.clear();
        CommandList().Execute(710, 3, s.Screen, Bits(s.Seconds), true);
        // Only kept steps may index the array: screens 8 and -1 lie outside it.
        if (s.Kept) expected[size_t(s.Screen)] = s.Seconds;
        EXPECT_EQ(ReverbGraphicsGlobals().ReverbGraphScales, expected);
        // A span within the slider's range is passed on even for a screen this console lacks.
        const bool passed = s.Seconds >= 1.0f && s.Seconds <= 10.0f;
        // NaN fails both comparisons above, so nothing is expected for it, while 3 s for screen 8
        // is expected in Sent although no entry changes.
        const std::vector<tSent> sent = passed ? std::vector<tSent>{{710, 3, s.Screen, Bits(s.Seconds)}} : std::vector<tSent>{};
        EXPECT_EQ(Sent, sent);
    }
    Sent.clear();
    // Calls the handler directly with sending off: the span is stored but not broadcast.
    ReverbGraphScaleCommand(1, Bits(4.0f), false);
    EXPECT_EQ(ReverbGraphicsGlobals().ReverbGraphScales[1], 4.0f);
    EXPECT_TRUE(Sent.empty());
}

} // namespace

} // namespace zx::test_ReverbGraphicsTest
