// Conforming every port in its timed stages, the KPX port kinds and the two-part boxes on a
// loop: run through the command list of the wired program, checked by the commands passed
// on to the networked consoles.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/WireProgram.h"
#include "foundation/CommandManager.h"
#include "foundation/IOServices.h"
#include "foundation/SocketMap.h"
#include "io/AudioIOCommands.h"
#include "io/ConformAll.h"
#include "io/IOOptocoreCalls.h"
#include "platform/Timers.h"
#include "tests/foundation/ConsoleRacksTestSupport.h"
#include "tests/upward/AudioIOFormCallsDouble.h"
#include "tests/upward/FormCallsDouble.h"
#include "tests/upward/LinkCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_ConformAllTest {

namespace {

class ConformAll : public rackstest::RacksFixture {
protected:
    testsupport::tLinkCallsDouble Links;
    testsupport::tAudioIOFormCallsDouble Forms;
    std::vector<std::string> Passed;
    std::vector<bool> Announced;
    tSubscription Heard;

    void SetUp() override {
        WireProgram();
        tUpward<tAudioIOFormCalls>::Register(&Forms);
        RacksFixture::SetUp();
        Create();
        Links.RecordPassedOn(Passed);
        IOServices().OfflineMode = 1;
        Heard = ConformState().ConformAllChanged.Subscribe([this](bool On) { Announced.push_back(On); });
    }
    static std::string Cmd(uint16_t SubID, int32_t Index, int32_t Value) {
        return FormatText("2000/%d %d %d", SubID, Index, Value);
    }
    // The commands passed on while the stages From..To ran.
    std::vector<std::string> Stages(int32_t From, int32_t To) {
        std::vector<std::string> v;
        for (int32_t stage = From; stage <= To; ++stage) {
            EXPECT_EQ(ConformState().ConformAllStage, stage);
            Passed.clear();
            ConformState().ConformTimer->Fire();
            v.insert(v.end(), Passed.begin(), Passed.end());
        }
        return v;
    }
    static bool Has(const std::vector<std::string>& v, const std::string& s) {
        return std::find(v.begin(), v.end(), s) != v.end();
    }
};

TEST_F(ConformAll, RunsItsStagesOncePerSecondAndRemapsOnlyForASingleConsole) {
    IOServices().OptocoreOwnID[0] = 5;
    // Rack 2 reports an Aviom card where it holds none: stage 4 fits it.
    tRackRec& R = Rack(2);
    R.StreamCode = 56;
    R.State |= rsPresent;
    R.SetStatusWord(106 + 2 * 11, 8 << 8);
    R.SetStatusWord(106 + 2 * 12, 8 << 8);
    const uint16_t aviom = 80 * 256 + 16;

    EXPECT_EQ(RequestConformAll(false), ConformAllConfirmText);
    ConformRemapAllConfirm(true);
    ASSERT_TRUE(ConformState().ConformTimer && ConformState().ConformTimer->Enabled());
    EXPECT_EQ(ConformState().ConformTimer->Interval(), 1000u);
    EXPECT_EQ(Announced, std::vector<bool>{true});
    EXPECT_TRUE(Stages(0, 3).empty());
    EXPECT_TRUE(Has(Stages(4, 4), Cmd(aioAudioRackCard, aviom, 8)));
    const auto rest = Stages(5, 10);
    EXPECT_FALSE(ConformState().ConformTimer->Enabled());
    EXPECT_EQ(Announced, (std::vector<bool>{true, false}));
    for (const auto& s : rest) EXPECT_NE(s.rfind("2000/23 ", 0), 0u) << s;

    // "Single Console": the output cards go to this console's pair at stage 5.
    Announced.clear();
    tRackRec& box = Rack(3);
    box.Kind = 8;
    box.PortCode = 128 + 14;
    box.StreamCode = 64;
    box.Card(9) = {1, 0, 0, 0, 0, 255};
    EXPECT_EQ(RequestConformAll(true), SingleConsoleConfirmText);
    EXPECT_TRUE(ConformState().ConformRemapAllActive);
    ConformRemapAllConfirm(true);
    EXPECT_TRUE(ConformState().DontClearConformActive);
    Stages(0, 4);
    EXPECT_EQ(Stages(5, 5), std::vector<std::string>{Cmd(aioSetAllOutputEngineIDs, 0, 4)});
    Stages(6, 10);
    EXPECT_FALSE(ConformState().ConformRemapAllActive);
    EXPECT_FALSE(ConformState().DontClearConformActive);

    // Refused: nothing runs and the state is cleared.
    RequestConformAll(true);
    ConformRemapAllConfirm(false);
    EXPECT_FALSE(ConformState().ConformRemapAllActive);
    EXPECT_FALSE(ConformState().ConformTimer->Enabled());
}

TEST_F(ConformAll, AddsTheWavesPortAndTheKPXCardsPorts) {
    IOServices().IntegrationMode = 1;
    IOServices().KPXCardCode = {27, 0};   // a KPX Dante card in slot 1
    AutoConformAll();
    EXPECT_EQ(Passed, (std::vector<std::string>{Cmd(aioAddAudioPort, 0, 15), Cmd(aioAddAudioPort, 47, 32)}));
    EXPECT_EQ(Rack(RackOnPort(32)).Kind, 47);

    // With both in place nothing is added again.
    Passed.clear();
    ConformState().ConformTimer->SetEnabled(false);
    ConformState().ConformAllStage = 0;
    AutoConformAll();
    EXPECT_TRUE(Passed.empty());
}

TEST_F(ConformAll, AKPXPortFollowsItsBoxOnlyBetweenDanteAndDante64) {
    const struct {
        uint8_t Kind, Code;
        uint8_t After;
    } cases[] = {
        {47, 31, 51},   // KPX Dante to KPX Dante64
        {51, 27, 47},   // and back
        {40, 27, 40},   // KPX MADI to KPX Dante: left as it is
        {47, 0, 47},    // no card
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Kind));
        tRackRec& R = Rack(6);
        R.Kind = c.Kind;
        R.PortCode = 33;
        R.PortClassByte = 5;
        R.PortIndexByte = 1;
        R.StreamCode = 64;
        IOServices().KPXCardCode = {0, c.Code};
        Passed.clear();
        AutoConformKPX(6);
        EXPECT_EQ(Rack(6).Kind, c.After);
        EXPECT_EQ(Passed.empty(), c.Kind == c.After);
    }
}

TEST_F(ConformAll, TheHalvesOfABoxOnALoopFollowWhatItReports) {
    constexpr uint8_t port = 128 + 12;
    tRackRec& R = Rack(5);
    R.Kind = 8;
    R.PortCode = port;
    R.StreamCode = 64;
    R.SetStatusWord(112, 20 << 8);   // a MADI card in the second position
    R.SetStatusWord(118, 0x0040);
    CheckKPXBoxPorts(5, port);
    const int32_t partner = PartnerRackOf(8, port);
    ASSERT_GE(partner, 1);
    EXPECT_EQ(Passed, std::vector<std::string>{Cmd(aioAddAudioPort, 9, port)});
    EXPECT_EQ(Rack(partner).Status, R.Status);
    EXPECT_TRUE(Rack(partner).State & rsPresent);

    // No longer reported: the second half goes.
    Passed.clear();
    R.SetStatusWord(118, 0);
    CheckKPXBoxPorts(5, port);
    EXPECT_EQ(Passed, std::vector<std::string>{Cmd(aioRemoveAudioPort, partner, 0)});
}

TEST_F(ConformAll, ACapacityBeyondTheLoopsIsReportedAndNothingIsRemapped) {
    struct tLimits : tIOOptocoreCalls {
        tUpwardOverride<tIOOptocoreCalls> Registered{this};
        int32_t Remaps = 0;
        bool CheckOptocoreLimits(std::string& Message) override {
            Message = "loop 1: 12 channels too many";
            return false;
        }
        bool RemapOptocore(bool) override { return ++Remaps, true; }
    } limits;
    testsupport::tFormCallsDouble forms;
    std::vector<std::string> shown;
    forms.OnShowInformation = [&](const std::string& m, int32_t) { shown.push_back(m); };
    RequestConformAll(true);
    ConformRemapAllConfirm(true);
    Stages(0, 10);
    EXPECT_EQ(shown, std::vector<std::string>{"Optical capacity exceeded\r\nloop 1: 12 channels too many"});
    EXPECT_EQ(limits.Remaps, 0);
    EXPECT_FALSE(CheckRemapOptocoreEnabled());
    EXPECT_EQ(ConformState().OptocoreCheckLimitsMessage, "loop 1: 12 channels too many");
}

} // namespace

} // namespace zx::test_ConformAllTest
