// The panner: the 17 coefficients per source signal into busses of every width, against the
// pan law written out by hand; the pan position steps.
#include <gtest/gtest.h>

#include <cstdio>

#include "foundation/RTControls.h"
#include "tests/modules/SendModulesTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_PannerModuleTest {

using namespace zx;
using namespace zx::sendtest;
using Msgs = std::vector<std::string>;

namespace {

constexpr const char* F7071 = "81 04 35 3f";   // 0.7071

// The 17 coefficient messages of one source signal (engine channel Channel).
Msgs Coefficients(uint8_t Channel, const std::vector<const char*>& Values) {
    Msgs out;
    char head[32];
    for (size_t k = 0; k < Values.size(); ++k) {
        std::snprintf(head, sizeof head, "00 00 23 04 %02x 00 %02x 00 ", unsigned(k + 1), unsigned(Channel));
        out.push_back(head + std::string(Values[k]));
    }
    return out;
}

Msgs operator+(Msgs a, const Msgs& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class PannerTest : public SendFixture {
protected:
    // The console's widest group busses: 2 stereo, 6 the 5.1, 8 the 7.1.
    void Widest(uint8_t Mode) {
        if (Mode > 2) Rebuild([Mode](tConsoleRec& r) { r.nGroups[Mode - 1] = 1; });
    }
    // Puts the panner's controllers in place and builds its gains from them.
    void Preset(tPannerModule& p, float Pan, float Blend, float FrontBack, float LFERoute, float LFELevel = 0) {
        Hold(*p.PanLRControl, Pan);
        Hold(*p.LCRControl, Blend);
        Hold(*p.PanFBControl, FrontBack);
        Hold(*p.SubRouteControl, LFERoute);
        Hold(*p.SubLevelControl, LFELevel);
        p.ResendControllers();
        Sent();
    }
};

// Records the output gains the panner asks for.
class tOutputRecorder : public tModule {
public:
    using tModule::tModule;
    std::vector<bool> Sends;
    void SendOutputGains(bool IsActive) override { Sends.push_back(IsActive); }
};

TEST_F(PannerTest, CoefficientCountFollowsTheWidestGroupBuss) {
    const std::pair<uint8_t, int32_t> widths[] = {{2, 5}, {4, 9}, {6, 12}, {8, 17}};
    for (const auto& [mode, count] : widths) {
        SCOPED_TRACE(int(mode));
        Widest(mode);
        EXPECT_EQ(Panner(Input0).MaxPanCoeff, count);
    }
}

// Each case starts from the panner's controllers, moves one and compares the 17 coefficients
// (34 on a stereo channel).
TEST_F(PannerTest, PanIntoBussesOfEveryWidth) {
    struct tCase {
        const char* Name;
        uint8_t Widest;
        uint16_t Channel;
        float Pan, Blend, FrontBack, LFERoute;
        uint8_t Parameter;
        float Value;
        Msgs Expected;
    };
    const char *o = F0, *l = F1, *h = F07;
    const tCase cases[] = {
        // Stereo busses only: no front, rear or seven-wide slots; the mono surround stays.
        {"stereo centre", 2, Input0, -1, 0, 0, 0, 35, 0,
         Coefficients(0, {h, h, h, o, h, o, o, o, o, o, o, o, o, o, o, o, o})},
        {"stereo full left", 2, Input0, 0, 0, 0, 0, 35, -1,
         Coefficients(0, {l, o, l, o, o, o, o, o, o, o, o, o, o, o, o, o, o})},
        {"stereo full right", 2, Input0, 0, 0, 0, 0, 35, 1,
         Coefficients(0, {o, l, o, o, l, o, o, o, o, o, o, o, o, o, o, o, o})},
        {"stereo at the back", 2, Input0, 0, 0, 0, 0, 22, 1,
         Coefficients(0, {h, h, h, o, h, o, o, o, l, o, o, o, o, o, o, o, o})},
        // 5.1 busses: the LCR with full blend, the front and the rear.
        {"5.1 centre", 6, Input0, -1, 1, 0, 0, 35, 0,
         Coefficients(0, {h, h, o, l, o, o, l, o, o, o, o, o, o, o, o, o, o})},
        {"5.1 full left", 6, Input0, 0, 1, 0, 0, 35, -1,
         Coefficients(0, {l, o, l, o, o, l, o, o, o, o, o, o, o, o, o, o, o})},
        {"5.1 full right", 6, Input0, 0, 1, 0, 0, 35, 1,
         Coefficients(0, {o, l, o, o, l, o, o, l, o, o, o, o, o, o, o, o, o})},
        {"5.1 full left at the back", 6, Input0, -1, 0, 0, 0, 22, 1,
         Coefficients(0, {l, o, l, o, o, o, o, o, l, l, o, o, o, o, o, o, o})},
        {"5.1 blend off", 6, Input0, 0, 1, 0, 0, 7, 0,
         Coefficients(0, {h, h, h, o, h, h, o, h, o, o, o, o, o, o, o, o, o})},
        // The LFE: "only" keeps the stereo and LCR slots and feeds the sub alone.
        {"5.1 LFE only", 6, Input0, 0, 0, 1, 0, 24, 1,
         Coefficients(0, {h, h, h, o, h, o, o, o, o, o, o, l, o, o, o, o, o})},
        {"5.1 LFE all", 6, Input0, 0, 0, 1, 0, 24, 2,
         Coefficients(0, {h, h, h, o, h, o, o, o, l, h, h, l, o, o, o, o, o})},
        // 7.1 busses: the seven-wide front.
        {"7.1 full left", 8, Input0, 0, 1, 0, 0, 35, -1,
         Coefficients(0, {l, o, l, o, o, l, o, o, o, o, o, o, l, o, o, o, o})},
        {"7.1 centre", 8, Input0, -1, 1, 0, 0, 35, 0,
         Coefficients(0, {h, h, o, l, o, o, l, o, o, o, o, o, o, o, l, o, o})},
        // A stereo channel (engine channels 4 and 5) of width 0.
        {"stereo channel centre", 2, StereoInput, -1, 0, 0, 0, 35, 0,
         Coefficients(4, {l, o, l, o, o, o, o, o, o, o, o, o, o, o, o, o, o}) +
             Coefficients(5, {o, l, o, o, l, o, o, o, o, o, o, o, o, o, o, o, o})},
        {"stereo channel full left", 2, StereoInput, 0, 0, 0, 0, 35, -1,
         Coefficients(4, {F7071, o, F7071, o, o, o, o, o, o, o, o, o, o, o, o, o, o}) +
             Coefficients(5, {F7071, o, F7071, o, o, o, o, o, o, o, o, o, o, o, o, o, o})},
        {"stereo channel full right", 2, StereoInput, 0, 0, 0, 0, 35, 1,
         Coefficients(4, {o, F7071, o, o, F7071, o, o, o, o, o, o, o, o, o, o, o, o}) +
             Coefficients(5, {o, F7071, o, o, F7071, o, o, o, o, o, o, o, o, o, o, o, o})},
    };
    uint8_t built = 2;
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.Widest != built) {
            Rebuild([&c](tConsoleRec& r) {
                if (c.Widest > 2) r.nGroups[c.Widest - 1] = 1;
            });
            built = c.Widest;
        }
        tPannerModule& p = Panner(c.Channel);
        Preset(p, c.Pan, c.Blend, c.FrontBack, c.LFERoute);
        Set(*p.FindController(0, c.Parameter), c.Value);
        EXPECT_EQ(Sent(), c.Expected);
    }
}

TEST_F(PannerTest, StereoChannelsAskTheOutputModuleForItsGains) {
    tOutputRecorder output(nullptr, MakeControlID(ctInputs, 0, 0, mtOutputRouting, 0));
    tPannerModule& mono = Panner(Input0);
    tPannerModule& stereo = Panner(StereoInput);
    mono.OutputModule = &output;
    stereo.OutputModule = &output;
    Set(*mono.PanLRControl, 0.5f);
    EXPECT_TRUE(output.Sends.empty());
    Set(*stereo.PanLRControl, 0.5f);
    EXPECT_EQ(output.Sends, std::vector<bool>{true});
    mono.OutputModule = stereo.OutputModule = nullptr;
}

TEST_F(PannerTest, PanPositionMarksTheHomePosition) {
    tPannerModule& p = Panner(Input0);
    Set(*p.PanLRControl, 0.5f);
    EXPECT_EQ(p.PanPosControl->OutputValue, 0.0f);
    Set(*p.PanLRControl, 0);
    EXPECT_EQ(p.PanPosControl->OutputValue, 1.0f);
    Set(*p.PanFBControl, 0.5f);
    EXPECT_EQ(p.PanPosControl->OutputValue, 0.0f);
}

TEST_F(PannerTest, PanPosPressesStepThroughThePositions) {
    struct tCase {
        uint8_t Widest;
        std::vector<int32_t> Positions;   // after each press, from full left
        std::vector<float> FrontBack;
    };
    const tCase cases[] = {
        // Position 127 is the pan table's centre, which the pan law reads as 128.
        {2, {128, 255, 0, 128}, {0, 0, 0, 0}},
        {6, {128, 255, 0, 128}, {0, 0, 1, 1}},
        {8, {64, 128, 192, 255, 0}, {0, 0, 0, 0, 1}},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(int(c.Widest));
        Widest(c.Widest);
        tPannerModule& p = Panner(Input0);
        Set(*p.PanLRControl, -1);
        for (size_t i = 0; i < c.Positions.size(); ++i) {
            p.ProcessOutput(*p.PanPosControl);
            ProcessInputQueue();
            EXPECT_EQ(PanLawPosition(p.PanLRControl->OutputValue), c.Positions[i]) << i;
            EXPECT_EQ(p.PanFBControl->OutputValue, c.FrontBack[i]) << i;
        }
    }
}

TEST_F(PannerTest, PanPosWaitsWhileThePanPlaysAutomation) {
    tPannerModule& p = Panner(Input0);
    Set(*p.PanLRControl, -1);
    p.PanLRControl->AutoMode = amPlay;
    RTControls().Options.OptionB6 = false;
    p.ProcessOutput(*p.PanPosControl);
    ProcessInputQueue();
    EXPECT_EQ(p.PanLRControl->OutputValue, -1.0f);
    p.PanLRControl->AutoMode = amOff;
}

TEST_F(PannerTest, PanPosSendsNothingItself) {
    tPannerModule& p = Panner(Input0);
    Sent();
    p.ProcessOutput(*p.PanPosControl);
    EXPECT_TRUE(Sent().empty());
}

} // namespace

}  // namespace zx::test_PannerModuleTest
