// The built-in bridge command sets as the command-bridge library (our stand-in) records them:
// every kind's set stored with empty addresses unless its kind is on, the active kind's set
// last, and nothing without the library.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/WireProgram.h"
#include "external/BridgeCommandSets.h"
#include "external/CueRelayCalls.h"
#include "external/ExternalModules.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Globals_Limits.h"
#include "foundation/SessionState.h"
#include "platform/Exceptions.h"
#include "session/SessionExternalCalls.h"
#include "tests/external/ExternalTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_BridgeCommandSetsTest {

namespace {

// One store as the Part lists it: the control ID's five bytes, group, start channel, data type,
// range and send address.
struct tRow {
    const char* ID;
    int Group, Start, DataType;
    double Min, Max;
    std::string Address;
};
std::string Line(const tRow& r) {
    return FormatText("StoreBridgeCommand %s %d %d 0 %d %g %g 0 0 \"%s\" \"\"", r.ID, r.Group, r.Start, r.DataType,
                      r.Min, r.Max, r.Address.c_str());
}

std::vector<std::string> Lines(const std::string& Calls, const std::string& Prefix) {
    std::vector<std::string> out;
    std::istringstream in(Calls);
    for (std::string l; std::getline(in, l);)
        if (l.rfind(Prefix, 0) == 0) out.push_back(l);
    return out;
}

class BridgeCommandSets : public ::testing::Test {
protected:
    void SetUp() override {
        WireProgram();
        StandIns.Put("CueRelay", "1.0.0.2232");
        CheckCueRelayPresent();
    }
    void TearDown() override { ConsoleMapGlobals().ConsoleRec.ExternalOptions = 0; }
    static void Options(uint16_t Elements) { ConsoleMapGlobals().ConsoleRec.ExternalOptions = Elements; }
    std::string Calls() {
        std::string c = StandIns.Calls("CueRelay");
        StandIns.Clear("CueRelay");
        return c;
    }
    externaltest::tStandIns StandIns;
};

// The L-ISA set as the Part's tables give it, in its order; written out by hand.
std::vector<std::string> LISASet() {
    std::vector<tRow> rows;
    const char* suffix[10] = {"p", "d", "w", "e", "s", "pr", "dr", "wr", "er", "sr"};
    const char* rotary[10] = {"0a", "0c", "0e", "10", "12", "14", "16", "18", "1a", "1c"};
    for (const auto& [type, x] : {std::pair{1, "src"}, std::pair{6, "mix"}}) {
        for (int i = 0; i < 10; ++i)
            rows.push_back({nullptr, type, 1, 1, 0, 1, std::string("/corvex/") + x + "/*/" + suffix[i]});
        for (int i = 0; i < 10; ++i) rows[rows.size() - 10 + i].ID = rotary[i];
        rows.push_back({"06", type, 1, 0, 0, 3, std::string("/corvex/stconfig/") + x + "/*"});
    }
    // The five ID bytes: parameter, module 19, band 0, channel 0, channel type.
    std::vector<std::string> out;
    for (const tRow& r : rows) {
        tRow full = r;
        const std::string id = std::string(r.ID) + " 13 00 00 0" + std::to_string(r.Group);
        full.ID = id.c_str();
        out.push_back(Line(full));
    }
    const int inputs = ChannelLimit(ctInputs, Session().ConsoleType, Session().ConsoleVariant);
    const tRow console[] = {
        {"07 13 00 00 01", 1, 1, 0, 0, 1, "/corvex/flag/src/*"},
        {"ff 01 00 00 01", 1, 1, 4, 0, 0, "/corvex/name/src/*"},
        {"07 13 00 00 06", 6, 1, 0, 0, 1, "/corvex/flag/mix/*"},
        {"ff 0b 00 00 06", 6, 1, 4, 0, 0, "/corvex/name/mix/*"},
        {"03 00 00 eb 03", 206, 0, 0, 0, 0, "/corvex/Console/Session/!"},
        {"00 00 00 90 00", 206, 0, 4, 0, 0, "/corvex/Console/Session/Filename"},
        {"02 00 00 90 00", 206, 0, 0, 0, 0, "/corvex/Console/Session/Filename/?"},
        {"02 00 00 18 01", 206, 0, 0, 0, 0, "/corvex/Console/Channels/?"},
        {"01 00 00 19 01", 206, 0, 0, 0, double(inputs), "/corvex/Console/Input_Channels/?"},
        {"01 00 00 2e 04", 206, 0, 0, 0, 1, "/corvex/flag/grp/*"},
        {"02 00 00 2e 04", 206, 0, 4, 0, 0, "/corvex/name/grp/*"},
        {"03 00 00 2e 04", 206, 0, 0, 0, 0, "/corvex/sel/grp/*"},
        {"04 00 00 2e 04", 206, 0, 0, 0, 0, "/corvex/sel/none"},
        {"16 00 00 2e 04", 206, 0, 0, 0, 0, "/corvex/sel/multiple"},
        {"05 00 00 2e 04", 206, 0, 0, 0, 0, "/corvex/sel/src/*"},
        {"06 00 00 2e 04", 206, 0, 0, 0, 0, "/corvex/sel/mix/*"},
        {"07 00 00 2e 04", 206, 1, 1, -1, 1, "/corvex/src/*/rv"},
        {"08 00 00 2e 04", 206, 1, 1, -1, 1, "/corvex/mix/*/rv"},
        {"09 00 00 2e 04", 206, 1, 1, -1, 1, "/corvex/sgrp/rv"},
        {"0a 00 00 2e 04", 206, 1, 1, -1, 1, "/corvex/sgrp/rp"},
        {"0e 00 00 2e 04", 206, 1, 1, -1, 1, "/corvex/sgrp/rw"},
        {"0c 00 00 2e 04", 206, 1, 1, -1, 1, "/corvex/sgrp/rd"},
        {"10 00 00 2e 04", 206, 1, 1, -1, 1, "/corvex/sgrp/re"},
        {"12 00 00 2e 04", 206, 1, 1, -1, 1, "/corvex/sgrp/rs"},
        {"1e 00 00 2e 04", 206, 1, 1, -1, 1, "/corvex/sgrp/pmm"},
        {"22 00 00 2e 04", 206, 1, 1, -1, 1, "/corvex/sgrp/wmm"},
        {"20 00 00 2e 04", 206, 1, 1, -1, 1, "/corvex/sgrp/dmm"},
        {"24 00 00 2e 04", 206, 1, 1, -1, 1, "/corvex/sgrp/emm"},
        {"26 00 00 2e 04", 206, 1, 1, -1, 1, "/corvex/sgrp/smm"},
        {"11 00 00 26 02", 206, 0, 1, 0, 1, "/corvex/master/level"},
    };
    for (const tRow& r : console) out.push_back(Line(r));
    return out;
}

// With L-ISA on the other three processors' sets come first, all of them blank, and the L-ISA
// set is stored last, entry for entry as the Part lists it.
TEST_F(BridgeCommandSets, LISAOnStoresItsSetLastAfterTheBlankOthers) {
    Options(1u << ekLISA);
    BuildBridgeCommandSets();
    const std::vector<std::string> stores = Lines(Calls(), "StoreBridgeCommand");
    const std::vector<std::string> lisa = LISASet();
    ASSERT_GE(stores.size(), lisa.size());
    const std::vector<std::string> tail(stores.end() - static_cast<long>(lisa.size()), stores.end());
    EXPECT_EQ(tail, lisa);
    for (size_t i = 0; i + lisa.size() < stores.size(); ++i)
        EXPECT_NE(stores[i].find("\"\" \"\""), std::string::npos) << stores[i];
}

// Generic OSC: per channel type the ten rotaries declared with the rotary curve, stored blank
// and enabled, the buttons declared and enabled; without it the rotaries are disabled and no
// button is declared. No processor set is built.
TEST_F(BridgeCommandSets, GenericRotariesAndButtonsFollowTheGenericElementAlone) {
    Options(1u << ekGenericOSC);
    BuildBridgeCommandSets();
    std::string c = Calls();
    const std::vector<std::string> all = Lines(c, "");
    ASSERT_GE(all.size(), 5u);
    const std::vector<std::string> first(all.begin(), all.begin() + 5);
    EXPECT_EQ(first, (std::vector<std::string>{
                         "CreateBridgeCommand 0a 13 00 00 01 1 1 0 1 \"rotary A\" 0 0..0.5..1",
                         "StoreBridgeCommand 0a 13 00 00 01 1 1 0 1 0 1 0 0 \"\" \"\"",
                         "EnableBridgeCommand 0a 13 00 00 01 1 1",
                         "CreateBridgeCommand 0b 13 00 00 01 1 0 0 1 \"button A\" 0 null",
                         "EnableBridgeCommand 0b 13 00 00 01 1 1",
                     }));
    EXPECT_EQ(Lines(c, "CreateBridgeCommand").size(), 40u);
    EXPECT_EQ(Lines(c, "StoreBridgeCommand").size(), 20u);
    EXPECT_EQ(Lines(c, "CreateBridgeCommand 1d 13 00 00 06 6 0 0 1 \"button J\"").size(), 1u);

    Options(0);
    BuildBridgeCommandSets();
    c = Calls();
    EXPECT_EQ(Lines(c, "CreateBridgeCommand").size(), 20u);
    EXPECT_EQ(Lines(c, "EnableBridgeCommand 0b 13 00 00 01 1 0").size(), 1u);
    EXPECT_EQ(Lines(c, "EnableBridgeCommand 0a 13 00 00 01 1 0").size(), 1u);
    EXPECT_EQ(Lines(c, "StoreBridgeCommand").size(), 20u);
}

// Each kind's own addresses while it is on (a few entries of each table), its set last.
TEST_F(BridgeCommandSets, EachKindStoresItsAddressesOnlyWhileOn) {
    const struct {
        uint16_t Options;
        std::vector<std::string> Last;
    } cases[] = {
        {1u << ekDnB,
         {Line({"00 00 00 90 00", 206, 0, 4, 0, 0, "/dbaudio/Console/Session/Filename"}),
          Line({"02 00 00 90 00", 206, 0, 0, 0, 0, "/dbaudio/Console/Session/Filename/?"})}},
        {1u << ekSpacemap,
         {Line({"1d 00 00 38 04", 206, 1, 1, 0, 1, "/Console/*/rate/touch"}),
          Line({"14 00 00 38 04", 206, 0, 4, 0, 0, "/doascii"})}},
        {1u << ekAFM,
         {Line({"22 00 00 26 02", 206, 0, 1, -84, 10, "/fm/corvex/master/level/"}),
          Line({"21 00 00 26 02", 206, 0, 0, 0, 1, "/fm/corvex/master/on/"})}},
    };
    for (const auto& k : cases) {
        Options(k.Options);
        BuildBridgeCommandSets();
        const std::vector<std::string> stores = Lines(Calls(), "StoreBridgeCommand");
        ASSERT_GE(stores.size(), 2u);
        EXPECT_EQ(std::vector<std::string>(stores.end() - 2, stores.end()), k.Last) << k.Options;
    }
    // d&b's per-channel rotary A with its two numbers, and Spacemap's rotary D.
    Options(1u << ekDnB);
    BuildDnBConsoleBridgeCommands();
    EXPECT_EQ(Lines(Calls(), "StoreBridgeCommand 0a 13 00 00 01")[0],
              Line({"0a 13 00 00 01", 1, 1, 1, 0, 1, "/dbaudio1/coordinatemapping/source_position_x/*/*"}));
    Options(1u << ekSpacemap);
    BuildBridgeCommandSets();
    const std::string c = Calls();
    EXPECT_EQ(Lines(c, "CreateBridgeCommand 10 13 00 00 01")[0],
              "CreateBridgeCommand 10 13 00 00 01 1 1 0 100 \"rotary D\" 0 null");
    EXPECT_EQ(Lines(c, "StoreBridgeCommand 12 13 00 00 01").back(),
              Line({"12 13 00 00 01", 1, 1, 1, -0.1, 0.1, "/Console/*/rate"}));
}

// With AFM on, switching X/Y to distance/azimuth stores rotaries A, B, F and G again with the
// other addresses.
TEST_F(BridgeCommandSets, AFMDistanceAzimuthRestoresTheFourPositionRotaries) {
    Options(1u << ekAFM);
    ConsoleMapGlobals().ConsoleOptions.AFMXYDAValue = 1;
    BuildAFMBridgeCommands(ctInputs);
    const std::vector<std::string> stores = Lines(Calls(), "StoreBridgeCommand");
    ASSERT_GE(stores.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(stores.begin(), stores.begin() + 4),
              (std::vector<std::string>{
                  Line({"0a 13 00 00 01", 1, 1, 1, 0, 1, "/fm/corvex/obj/pos/dist/*"}),
                  Line({"14 13 00 00 01", 1, 1, 1, 0, 1, "/fm/corvex/obj/pos/dist/*"}),
                  Line({"0c 13 00 00 01", 1, 1, 1, -180, 180, "/fm/corvex/obj/pos/azim/*"}),
                  Line({"16 13 00 00 01", 1, 1, 1, -180, 180, "/fm/corvex/obj/pos/azim/*"}),
              }));
    ConsoleMapGlobals().ConsoleOptions.AFMXYDAValue = 0;
}

// KLANG's set: the per-channel prefix by channel type, the direct output declared first.
TEST_F(BridgeCommandSets, KlangSetUsesThePrefixOfTheChannelType) {
    Options(1u << 3);
    BuildKlangConsoleBridgeCommands();
    const std::string c = Calls();
    const std::vector<std::string> direct = Lines(c, "CreateBridgeCommand fe 0e 00 00 01");
    ASSERT_EQ(direct.size(), 1u);
    EXPECT_EQ(direct[0], "CreateBridgeCommand fe 0e 00 00 01 1 2 0 0 \"direct output\" 0 null");
    EXPECT_EQ(Lines(c, "StoreBridgeCommand 1a 0b 00 00 06")[0], Line({"1a 0b 00 00 06", 6, 1, 0, 1, 6, "/KD/group/*/stereo"}));
    EXPECT_EQ(Lines(c, "StoreBridgeCommand 0c 02 00 00 01")[0],
              Line({"0c 02 00 00 01", 1, 1, 1, -150, 10, "/KD/input/*/aux/*/gain"}));
    EXPECT_EQ(Lines(c, "StoreBridgeCommand 00 00 00 a5 01")[0], Line({"00 00 00 a5 01", 201, 0, 4, 0, 0, "/KD/session/save"}));
    EXPECT_EQ(Lines(c, "StoreBridgeCommand ff 00 00 08 07")[0],
              Line({"ff 00 00 08 07", 1800, 0, 0, 0, 0, "/KD/End_Recall_Snapshot"}));
}

// A library older than build 2232 counts as absent: nothing is built.
TEST(BridgeCommandSetsAbsent, NothingIsBuiltWithoutTheLibrary) {
    WireProgram();
    externaltest::tStandIns old;
    old.Put("CueRelay", "1.0.0.2231");
    CheckCueRelayPresent();
    ConsoleMapGlobals().ConsoleRec.ExternalOptions = 1u << ekLISA;
    BuildBridgeCommandSets();
    EXPECT_EQ(old.Calls("CueRelay"), "");
    ConsoleMapGlobals().ConsoleRec.ExternalOptions = 0;
}

// A console session's start builds the sets through the session's external calls as the
// program is wired; without the library (the converter) nothing is loaded and nothing built.
TEST(BridgeCommandSetsAtStart, ASessionStartBuildsTheSetsOnlyWithTheLibrary) {
    WireProgram();
    {
        externaltest::tStandIns none;
        CheckCueRelayPresent();
        SessionExternalCalls().StartExternalControl();
        EXPECT_FALSE(CueRelayPresent());
        EXPECT_FALSE(SessionExternalCalls().PluginRackActive());
    }
    externaltest::tStandIns standins;
    standins.Put("CueRelay", "1.0.0.2232");
    CheckCueRelayPresent();
    SessionExternalCalls().StartExternalControl();
    EXPECT_NE(standins.Calls("CueRelay").find("CreateBridgeCommand 0a 13 00 00 01 1 1 0 1 \"rotary A\""),
              std::string::npos);
}

} // namespace

} // namespace zx::test_BridgeCommandSetsTest
