// The converter's save: the conversion steps and their rules, the progress form, the steps
// that leave their part of the session as it was (and say so in the log), and "Save Session".
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/Channel.h"
#include "foundation/Group.h"
#include "tests/LogCaptureSupport.h"
#include "tests/session/MainUnitTestSupport.h"

using namespace zx;
using namespace zx::mainunittest;

namespace {

class MainUnitSave : public MainFormFixture {};

TEST(MainUnitSaveRules, BridgeScreenBrightnessDoublesInsideTheByte) {
    const struct {
        uint8_t Value, Expected;
    } cases[] = {
        {0, 1},   {1, 1},     {2, 3},     {64, 127},  {127, 253},
        {128, 255}, {129, 255}, {200, 255}, {255, 255},
    };
    for (const auto& c : cases) EXPECT_EQ(Sv8BridgeScreenBrightness(c.Value), c.Expected) << int(c.Value);
}

TEST(MainUnitSaveRules, SaveSessionNeedsALegalGridAChosenDestinationAndEveryOwner) {
    const bool everyOwner = PendingSectionIDs().empty();
    const struct {
        bool Legal, SaveValid, Expected;
    } cases[] = {
        {false, false, false},
        {true, false, false},
        {false, true, false},
        {true, true, everyOwner},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SaveSessionAllowed(c.Legal, c.SaveValid), c.Expected) << c.Legal << c.SaveValid;
}

// The steps the audio I/O conversion fills in: each leaves a line in the log.
TEST(MainUnitSaveRules, StepsNotConvertedYetSaySoInTheLog) {
    const struct {
        const char* Line;
        std::function<void()> Step;
    } steps[] = {
        {"Local I/O not converted yet", ConvertLocalIO},
        {"Racks not converted yet", ConvertRacks},
        {"Sync sources not converted yet", ConvertSyncSources},
        {"Insert sends not converted yet", ConvertInsertSends},
        {"Buss-to-buss matrixes not converted yet", AddBussToBussMatrixes},
        {"Theatre fader modules not converted yet", CreateTheatreFaderModules},
        {"Surface fader sections not converted yet", SetSurfaceSectionCount},
        {"LCD colours not converted yet", [] { ConvertLCDColours(14); }},
        {"Floating meters not converted yet", MoveMasterFloatingMetersForSv8},
        {"Floating meters not converted yet", MoveMasterFloatingMetersForClassic},
    };
    for (const auto& s : steps) {
        testsupport::tLogCapture log;
        s.Step();
        EXPECT_EQ(log.LinesEndingWith(s.Line).size(), 1u) << s.Line;
    }
}

class MainUnitMeters : public treetest::TreeFixture {};

TEST_F(MainUnitMeters, AMeterOverTheMenuIsAFloatingMasterMeterLeftOf96) {
    const struct {
        uint16_t ChannelID;
        uint8_t View;
        int16_t X;
        bool Expected;
    } cases[] = {
        {0x0100, 0x40, 95, true},     // an input
        {0x0100, 0x40, 96, false},
        {0x0100, 0x00, 0, false},     // docked
        {0x0100, 0x41, 10, true},
        {0x0500, 0x40, 0, true},      // an aux
        {0x0600, 0x40, -5, true},     // a group buss
        {0x1000, 0x40, 20, true},     // a matrix output
        {0x0A00, 0x40, 0, false},     // a control group is no master channel
        {0x1100, 0x40, 0, false},     // nor a graphic EQ
    };
    EXPECT_FALSE(IsMeterOverMenu());   // no console
    tConsole& c = Create(14, treetest::SmallRec());
    EXPECT_FALSE(IsMeterOverMenu());
    for (const auto& k : cases) {
        tChannel* ch = c.FindChannelID(k.ChannelID);
        ASSERT_NE(ch, nullptr) << std::hex << k.ChannelID;
        ch->DataRec.FloatingMeterView = k.View;
        ch->DataRec.FloatingMeterPosition.x = k.X;
        EXPECT_EQ(IsMeterOverMenu(), k.Expected) << std::hex << k.ChannelID << " " << std::dec << k.X;
        ch->DataRec.FloatingMeterView = 0;
        ch->DataRec.FloatingMeterPosition.x = 0;
    }
}

} // namespace
