// The AFM object model: the two position notations and their conversions for positions at the
// centre, the edges and the corners, the readouts, the object number picker's rule, and the
// notation command reaching the AFM frames and channel views wired as the program is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/WireProgram.h"
#include "external/AFMObjects.h"
#include "external/ExternalControlCommand.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"

namespace zx::test_AFMObjectsTest {

namespace {

TEST(AFMObjects, DistanceAndAzimuthSlidersPlaceTheJoystick) {
    struct tCase {
        double r, v;
        tAFMPoint Point;
    };
    const tCase cases[] = {
        {0, 0, {127, 127}},       // no distance: the centre, whatever the azimuth
        {0, 200, {127, 127}},
        {255, 0, {127, 255}},     // azimuth 0 points down (127.5 rounds to even 128)
        {255, 64, {254, 126}},    // a little over a quarter turn: the right edge
        {255, 128, {125, 0}},     // about half a turn: the top
        {255, 191, {0, 126}},     // about three quarters: the left edge
        {255, 255, {127, 255}},   // a whole turn: down again
        {128, 32, {172, 172}},    // an eighth turn at half the distance: lower right
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.r) + "/" + std::to_string(c.v));
        EXPECT_EQ(AFMPointFromDistanceAzimuth(c.r, c.v), c.Point);
    }
}

TEST(AFMObjects, JoystickPositionsAsDistanceAndAzimuthAndBack) {
    struct tCase {
        int32_t X, Y;
        double Distance, Azimuth;
    };
    const tCase cases[] = {
        {127, 127, 0.028284, 0.375},      // the centre: the offsets make an eighth of a distance
        {254, 127, 254.02, 0.250012},     // right edge: a quarter turn
        {127, 0, 254.02, 0.499988},       // top
        {0, 127, 253.98, 0.749988},       // left edge
        {127, 255, 255.98, 0.0000124},    // bottom: just outside the circle
        {0, 0, 359.210, 0.624987},        // the corners lie outside the circle
        {255, 0, 360.656, 0.374376},
        {255, 255, 362.039, 0.125012},
        {0, 255, 360.599, 0.875624},      // lower left quarter: between 0.75 and 1
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.X) + "," + std::to_string(c.Y));
        const tAFMPolarValue p = AFMPolarFromPoint(c.X, c.Y);
        EXPECT_NEAR(p.Distance, c.Distance, 2e-3);
        EXPECT_NEAR(p.DistanceControl, c.Distance / 255, 1e-5);
        EXPECT_NEAR(p.AzimuthControl, c.Azimuth, 1e-5);
        // And back through the sliders, within a pixel.
        const tAFMPoint back = AFMPointFromDistanceAzimuth(p.Distance, p.AzimuthControl * 255.0);
        EXPECT_NEAR(back.X, c.X, 1);
        EXPECT_NEAR(back.Y, c.Y, 1);
    }
    // The stereo view's second pass uses larger offsets.
    EXPECT_NEAR(AFMPolarFromPoint(127, 127, 0.1).Distance, 0.282843, 1e-5);
}

TEST(AFMObjects, DraggedPointsStayInsideTheCircle) {
    struct tCase {
        int32_t a, b;
        bool Inside;
        tAFMPoint Kept;
    };
    const tCase cases[] = {
        {127, 127, true, {127, 127}},   {0, 127, true, {0, 127}},       {127, 0, true, {127, 0}},
        {255, 127, false, {254, 127}},  {127, 255, false, {127, 254}},  {255, 255, false, {217, 217}},
        {0, 0, false, {37, 37}},        {200, 60, true, {200, 60}},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + "," + std::to_string(c.b));
        bool inside = !c.Inside;
        EXPECT_EQ(AFMKeepInCircle(c.a, c.b, &inside), c.Kept);
        EXPECT_EQ(inside, c.Inside);
    }
}

TEST(AFMObjects, ReadoutsOfTheControllers) {
    struct tCase {
        uint8_t Parameter;
        float Value;
        bool DistanceAzimuth, Stereo;
        const char* Text;
    };
    const tCase cases[] = {
        {afm::ObjectNumber, 0, false, false, "NONE"},  {afm::ObjectNumber, 12, false, false, "12"},
        {afm::ObjectNumber, 7, false, true, "7+8"},    {afm::ObjectNumber, 0, false, true, "NONE"},
        {afm::PanX, 0.5f, false, false, "0.50"},       {afm::PanX, 0.25f, true, false, "0.25"},
        {afm::DistanceY, 0.25f, false, false, "0.25"}, {afm::DistanceY, 0.75f, true, false, "90.000000"},
        {afm::RightDistanceY, 0.0f, true, false, "-180.000000"},
        {afm::Width, 0.5f, false, false, "1.00"},      {afm::Spread, 0.25f, false, false, "0.50"},
        {afm::LayerLevel, 0.875f, false, false, "0.00"}, {afm::ReverbLevel, 0.0f, false, false, "-84.00"},
        {afm::RightReverbLevel, 1.0f, false, false, "12.00"},
        {afm::Mapping, 0.0f, false, false, "DEF"},     {afm::Mapping, 0.5f, false, false, "s2"},
        {afm::Mapping, 1.0f, false, false, "s4"},      {afm::Mapping, 0.125f, false, false, "DEF"},
        {afm::Mapping, 0.375f, false, false, "s2"},    {afm::Mapping, 2.0f, false, false, "EXT"},
        {afm::StereoLink, 1.0f, false, false, ""},     {99, 1.0f, false, false, ""},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Parameter) + " " + std::to_string(c.Value));
        EXPECT_EQ(AFMReadoutText(c.Parameter, c.Value, c.DistanceAzimuth, c.Stereo), c.Text);
    }
}

TEST(AFMObjects, TheTableHoldsTheDefaultsOfTheAFMKind) {
    // Parameter, default; -1: not set by the defaults.
    const std::vector<std::pair<uint8_t, float>> expected = {
        {5, 0}, {6, 0}, {10, 0.5f}, {11, 0}, {12, 0.5f}, {13, 0}, {14, 0.5f}, {15, 0}, {16, 0.875f},
        {17, 0}, {18, 0}, {20, 0.5f}, {22, 0.5f}, {24, 0.5f}, {26, -1}, {27, 0}, {28, 0}, {29, -1}};
    ASSERT_EQ(AFMControllerTable().size(), expected.size());
    for (const auto& [parameter, value] : expected) {
        const tAFMControllerRow* row = AFMController(parameter);
        ASSERT_NE(row, nullptr) << int(parameter);
        EXPECT_EQ(row->HasDefault, value >= 0) << int(parameter);
        if (value >= 0) {
            EXPECT_FLOAT_EQ(row->Default, value) << int(parameter);
        }
    }
    EXPECT_EQ(AFMController(19), nullptr);
}

TEST(AFMObjects, ThePickersRuleForATouchedNumber) {
    struct tCase {
        bool Stereo, UsedElsewhere, NextUsedElsewhere, NextPressed;
        tAFMPick Pick;
    };
    const tCase cases[] = {
        {false, false, false, false, tAFMPick::Take},     // a free number
        {false, true, false, false, tAFMPick::Ask},       // used by another channel
        {false, false, true, false, tAFMPick::Take},      // mono: the next number does not matter
        {true, true, false, false, tAFMPick::Ask},
        {true, false, true, false, tAFMPick::Refuse},     // the right object's number is taken
        {true, false, true, true, tAFMPick::Take},        // ... by this pair already
        {true, false, false, false, tAFMPick::Take},
    };
    for (const tCase& c : cases)
        EXPECT_EQ(AFMPickRule(c.Stereo, c.UsedElsewhere, c.NextUsedElsewhere, c.NextPressed), c.Pick)
            << c.Stereo << c.UsedElsewhere << c.NextUsedElsewhere << c.NextPressed;
}

class tRecordingView : public tAFMNotationView {
public:
    explicit tRecordingView(std::vector<std::string>& Log, std::string Name) : fLog(Log), fName(std::move(Name)) {}
    void XYDAValueUpdate(uint8_t XYDA) override { fLog.push_back(fName + " " + std::to_string(XYDA)); }

private:
    std::vector<std::string>& fLog;
    std::string fName;
};

TEST(AFMObjects, TheNotationCommandReachesEveryFrameAndChannelView) {
    std::vector<std::string> log;
    tRecordingView frame(log, "frame"), view(log, "view"), early(log, "early");
    // Before start-up there are no lists to join.
    JoinAFMFrames(early);
    EXPECT_TRUE(AFMFrames().empty());
    EXPECT_FALSE(AFMShared().AbsoluteDragging);
    WireProgram();
    EXPECT_TRUE(AFMShared().AbsoluteDragging);
    JoinAFMFrames(frame);
    JoinAFMFrames(frame);
    JoinAFMChannelViews(view);
    ASSERT_EQ(AFMFrames().size(), 1u);
    CommandList().Execute(ExternalControlSection, 32, 0, 1, false);
    EXPECT_EQ(ConsoleMapGlobals().ConsoleOptions.AFMXYDAValue, 1);
    EXPECT_TRUE(AFMDistanceAzimuth());
    EXPECT_EQ(log, (std::vector<std::string>{"frame 1", "view 1"}));
    LeaveAFMFrames(frame);
    log.clear();
    CommandList().Execute(ExternalControlSection, 32, 0, 0, false);
    EXPECT_EQ(log, (std::vector<std::string>{"view 0"}));
    EXPECT_FALSE(AFMDistanceAzimuth());
    LeaveAFMChannelViews(view);
}

} // namespace

} // namespace zx::test_AFMObjectsTest
