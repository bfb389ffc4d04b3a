// What the monitoring model does against a console: speaker routes checked when a set is
// read, source routes to channels that went, and the solo mix matrix the modules look up.
#include <gtest/gtest.h>

#include "io/IOCalls.h"
#include "io/MonitoringSections.h"
#include "io/SoloMatrix.h"
#include "modules/ModuleMachinery.h"
#include "tests/io/MonitoringTestSupport.h"
#include "tests/modules/CRModuleTestSupport.h"

namespace zx {
namespace {

using namespace iotest;

class MonitoringModelTest : public crtest::CRFixture {};

// A stereo set: leg 0 routes its output, send, return and pre-insert output to Route0,
// leg 1 to Route1 (as stored, low byte first).
std::string StereoSetHex(const std::string& Route0, const std::string& Route1) {
    std::string header = "00";
    for (int i = 0; i < 15; ++i) header += " 00";
    header += " 02 01 00 00";
    for (int i = 0; i < 32; ++i) header += " 00";
    header += " 00 00 20 c2 00 00 20 c2 00";
    const auto leg = [](const std::string& R) { return R + " " + R + " " + R + " 00 00 00 00 00 00"; };
    return "ea 00 01 00 00 00 e9 00 " + header + " " + leg(Route0) + " " + leg(Route1) +
           " 00 00 00 00 00 00 00 00 " + Route0 + " " + Route1 + " 02 00 01 00";
}

TEST_F(MonitoringModelTest, SpeakerRoutesToChannelsTheConsoleDoesNotHoldAreDroppedOnLoad) {
    struct tCase {
        const char* What;
        uint16_t Version;
        std::string Stored;
        int32_t Loaded;
    };
    const tCase cases[] = {
        {"an aux output", 2219, "00 01 00 05", 0x05000100},
        {"no route", 2219, "00 00 00 00", 0},
        {"an aux the console does not have", 2219, "00 00 09 05", 0},
        // Before 900 the aux outputs were type 3.
        {"an aux stored before 900", 899, "00 01 00 03", 0x05000100},
        {"a local input socket", 2219, "00 00 00 1c", SocketType(0x1C00) != 0 ? 0x1C000000 : 0},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.What);
        tHexStream S(StereoSetHex(c.Stored, c.Version < 900 ? "00 00 00 03" : "00 00 00 05"), c.Version);
        LoadSpeakersSection(S);
        EXPECT_TRUE(S.Finished());
        const tSpeakers& s = *SpeakerSets().Speakers(0);
        EXPECT_EQ(s.SpeakerData[0].OutputRoute, c.Loaded);
        EXPECT_EQ(s.SpeakerData[0].SendRoute, c.Loaded);
        EXPECT_EQ(s.SpeakerData[0].ReturnRoute, c.Loaded);
        EXPECT_EQ(s.PreOutputRoutes[0], c.Loaded);
        EXPECT_EQ(s.SpeakerData[1].OutputRoute, 0x05000000);
    }
}

TEST_F(MonitoringModelTest, CheckRoutesUnroutesLegsOfChannelsThatWent) {
    tAudioSource& s = AddSource(2, 1, {0x05000100, 0x05090000});
    MonitorSources().CheckRoutes();
    EXPECT_EQ(s.Items(0)->SignalID, 0x05000100);
    EXPECT_EQ(s.Items(1)->SignalID, 0);
}

TEST_F(MonitoringModelTest, TheModulesLookUpTheSessionsSoloMixMatrix) {
    RegisterIOCalls();
    EXPECT_EQ(IOCalls().SoloMixSource(2), SoloMixMatrix().GetMatrix(2));
    EXPECT_EQ(IOCalls().SoloMixSource(5), nullptr);
    SoloMixMatrix().GetMatrix(2)->Items(1)->Nodes[1] = 0.125f;
    // Stereo R to stereo L: the solo matrix's gain instead of the default 0.
    EXPECT_EQ(StereoModeMixGain(2, 1, 2, 0), 0.125f);
    // A loaded matrix without a stereo source: the built-in defaults.
    {
        tHexStream S("ed 00 00 00 00 00");
        LoadSoloMixMatrixSection(S);
    }
    EXPECT_EQ(IOCalls().SoloMixSource(2), nullptr);
    EXPECT_EQ(StereoModeMixGain(2, 1, 2, 0), DefaultStereoModeMixGain(2, 1, 2, 0));
}

} // namespace
} // namespace zx
