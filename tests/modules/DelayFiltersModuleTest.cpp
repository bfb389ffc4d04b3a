// The channel delay and the input filters: every controller's engine messages written out by
// hand, the delay admission and the processing-active state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/ConsoleMap.h"
#include "modules/ModuleMachinery.h"
#include "tests/modules/ChannelChainTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_DelayFiltersModuleTest {

using namespace zx;
using namespace zx::chaintest;
using Msgs = std::vector<std::string>;

namespace {

class DelayModuleTest : public ChainFixture {};
class FiltersModuleTest : public ChainFixture {};

// Float bytes (little-endian) used below.
constexpr const char* F0 = "00 00 00 00";
constexpr const char* F1_3 = "66 66 a6 3f";
constexpr const char* F0_65 = "66 66 26 3f";
constexpr const char* F0_0005 = "6f 12 03 3a";   // 48 samples at 96 kHz, 24 at 48 kHz
constexpr const char* F0_5005 = "c5 20 00 3f";   // 0.5 s + 48 samples at 96 kHz

// The delay of the stereo input (engine channels 4 and 5): Parameter 8, Module 19.
Msgs DelayMsgs(const char* Value) {
    return {std::string("00 00 08 13 00 00 04 00 ") + Value, std::string("00 00 08 13 00 00 05 00 ") + Value};
}

TEST_F(DelayModuleTest, BindsItsControllers) {
    tChannelDelayModule& d = Delay(StereoInput);
    EXPECT_EQ(d.ClassName(), "tChannelDelayModule");
    ASSERT_NE(d.DelaySwitchControl, nullptr);
    EXPECT_EQ(d.DelaySwitchControl->ID.Parameter, 7);
    EXPECT_EQ(d.DelayControl->ID.Parameter, 8);
    EXPECT_EQ(d.DelayFineControl->ID.Parameter, 23);
    EXPECT_EQ(d.DelayTotalControl->ID.Parameter, 24);
    EXPECT_FALSE(d.ProcessingActive());
}

TEST_F(DelayModuleTest, SendsDelayPlusFineToEverySignalWhileSwitchedIn) {
    struct tCase {
        const char* Name;
        float Rate, Delay, Fine;
        float Stored;         // the delay controller afterwards
        float Total;          // the readout
        const char* Sent;
    };
    const tCase cases[] = {
        {"no delay", 48000, 0, 0, 0, 0, F0},
        {"middle", 48000, 0.65f, 0, 0.65f, 0.65f, F0_65},
        {"longest", 48000, 1.3f, 0, 1.3f, 1.3f, F1_3},
        {"limited to the longest", 48000, 2.0f, 0, 1.3f, 1.3f, F1_3},
        {"below 0 is 0", 48000, -0.5f, 0, 0, 0, F0},
        {"fine alone", 48000, 0, 24, 0, 0.0005f, F0_0005},
        {"fine at 96 kHz", 96000, 0, 48, 0, 0.0005f, F0_0005},
        {"coarse and fine at 96 kHz", 96000, 0.5f, 48, 0.5f, 0.5005f, F0_5005},
        {"a negative total is 0", 48000, 0.001f, -127, 0.001f, 0, F0},
        {"no sample rate counts as 48 kHz", 0, 0, 24, 0, 0.0005f, F0_0005},
    };
    tChannelDelayModule& d = Delay(StereoInput);
    Set(*d.DelaySwitchControl, 1);
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ConsoleMapGlobals().ConsoleRec.SampleFrequency = c.Rate;
        Set(*d.DelayFineControl, c.Fine);
        Set(*d.DelayControl, c.Delay);
        Sent();
        d.ProcessOutput(*d.DelayControl);
        EXPECT_EQ(Sent(), DelayMsgs(c.Sent));
        EXPECT_FLOAT_EQ(d.DelayControl->OutputValue, c.Stored);
        EXPECT_FLOAT_EQ(d.DelayTotalControl->OutputValue, c.Total);
    }
}

TEST_F(DelayModuleTest, SwitchedOutSendsNoDelayButTheReadoutKeepsTheTotal) {
    tChannelDelayModule& d = Delay(StereoInput);
    ConsoleMapGlobals().ConsoleRec.SampleFrequency = 96000;
    Set(*d.DelayControl, 0.5f);
    EXPECT_EQ(Sent(), DelayMsgs(F0));
    Set(*d.DelayFineControl, 48);
    EXPECT_EQ(Sent(), DelayMsgs(F0));
    EXPECT_FLOAT_EQ(d.DelayTotalControl->OutputValue, 0.5005f);

    Set(*d.DelaySwitchControl, 1);
    EXPECT_EQ(Sent(), DelayMsgs(F0_5005));
    EXPECT_TRUE(d.ProcessingActive());
    Set(*d.DelaySwitchControl, 0);
    EXPECT_EQ(Sent(), DelayMsgs(F0));
    EXPECT_FALSE(d.ProcessingActive());
    EXPECT_FLOAT_EQ(d.DelayTotalControl->OutputValue, 0.5005f);

    // Other controllers of the module send nothing.
    d.ProcessOutput(*d.DelayTotalControl);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(DelayModuleTest, SwitchRefusedByTheAdmissionStaysAtItsOldValue) {
    // One delay signal left for input channels: a stereo input needs two.
    ModuleMachineryTables().DelayMax[0] = 1;
    tChannelDelayModule& stereo = Delay(StereoInput);
    Set(*stereo.DelayControl, 0.65f);
    Sent();
    Set(*stereo.DelaySwitchControl, 1);
    EXPECT_EQ(stereo.DelaySwitchControl->OutputValue, 0.0f);
    EXPECT_EQ(stereo.DelaySwitchControl->NextValue, 0.0f);
    EXPECT_FALSE(stereo.ProcessingActive());
    EXPECT_TRUE(Sent().empty());

    // A mono input fits; the admission is by the kind of channel.
    tChannelDelayModule& mono = Delay(MonoInput);
    Set(*mono.DelaySwitchControl, 1);
    EXPECT_EQ(mono.DelaySwitchControl->OutputValue, 1.0f);
    EXPECT_EQ(Sent(), (Msgs{"00 00 08 13 00 00 00 00 00 00 00 00"}));
    tChannelDelayModule& aux = Delay(StereoAux);   // aux outputs are of another kind
    Set(*aux.DelaySwitchControl, 1);
    EXPECT_EQ(aux.DelaySwitchControl->OutputValue, 1.0f);
    EXPECT_EQ(Sent(), (Msgs{"00 00 08 13 00 10 04 00 00 00 00 00"}));

    // Without a limit the stereo input switches in.
    ModuleMachineryTables().DelayMax[0] = 0;
    Set(*stereo.DelaySwitchControl, 1);
    EXPECT_EQ(Sent(), DelayMsgs(F0_65));
}

TEST_F(DelayModuleTest, ResendSendsTheDelayOnce) {
    tChannelDelayModule& d = Delay(StereoInput);
    Set(*d.DelayControl, 1.3f);
    Set(*d.DelaySwitchControl, 1);
    Sent();
    d.ResendControllers();
    EXPECT_EQ(Sent(), DelayMsgs(F1_3));
    // Without an engine channel nothing is sent, but the readout still follows.
    tChannel& ch = Ch(StereoInput);
    const int32_t saved = ch.nAudioChannel;
    ch.nAudioChannel = -1;
    Set(*d.DelayControl, 0.65f);
    EXPECT_TRUE(Sent().empty());
    EXPECT_FLOAT_EQ(d.DelayTotalControl->OutputValue, 0.65f);
    ch.nAudioChannel = saved;
}

// ---- Filters ----

// Parameter p of the filters (Module 1) at addresses a and a + 1 for both signals of the
// stereo input.
Msgs FilterMsgs(const char* Parameter, int Address, const char* Value) {
    Msgs m;
    for (const char* channel : {"04", "05"})
        for (int a : {Address, Address + 1}) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "00 00 %s 01 %02x 00 %s 00 %s", Parameter, a, channel, Value);
            m.push_back(buf);
        }
    return m;
}

TEST_F(FiltersModuleTest, EachFilterIsSentToItsTwoAddresses) {
    tFiltersModule& f = Filters(StereoInput);
    EXPECT_EQ(f.ClassName(), "tFiltersModule");
    tChannel& ch = Ch(StereoInput);
    tController& hiIn = *ch.FindController(mtInputFilters, 0, 3);
    tController& hiFreq = *ch.FindController(mtInputFilters, 0, 5);
    tController& loIn = *ch.FindController(mtInputFilters, 1, 3);
    tController& loFreq = *ch.FindController(mtInputFilters, 1, 5);
    struct tCase {
        tController* Control;
        float Value;
        Msgs Sent;
    };
    const std::vector<tCase> cases = {
        {&loFreq, 80, FilterMsgs("05", 2, "00 00 a0 42")},
        {&loFreq, 16, FilterMsgs("05", 2, "00 00 80 41")},
        {&hiFreq, 80, FilterMsgs("05", 0, "00 00 a0 42")},
        {&hiFreq, 25000, FilterMsgs("05", 0, "00 50 c3 46")},
        // The in switch is sent as a bypass: 0 while in, 1 while out.
        {&hiIn, 1, FilterMsgs("03", 0, "00 00 00 00")},
        {&hiIn, 0, FilterMsgs("03", 0, "01 00 00 00")},
        {&loIn, 1, FilterMsgs("03", 2, "00 00 00 00")},
        {&loIn, 0, FilterMsgs("03", 2, "01 00 00 00")},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.Control->ID.Band) << "/" << int(c.Control->ID.Parameter) << " "
                                          << c.Value);
        Set(*c.Control, c.Value + 1);
        Sent();
        Set(*c.Control, c.Value);
        EXPECT_EQ(Sent(), c.Sent);
    }
}

TEST_F(FiltersModuleTest, ActiveWhileAnyFilterIsIn) {
    tFiltersModule& f = Filters(MonoInput);
    tChannel& ch = Ch(MonoInput);
    EXPECT_FALSE(f.ProcessingActive());
    Set(*ch.FindController(mtInputFilters, 1, 3), 1);
    EXPECT_TRUE(f.ProcessingActive());
    Set(*ch.FindController(mtInputFilters, 0, 3), 1);
    Set(*ch.FindController(mtInputFilters, 1, 3), 0);
    EXPECT_TRUE(f.ProcessingActive());
    Set(*ch.FindController(mtInputFilters, 0, 3), 0);
    EXPECT_FALSE(f.ProcessingActive());
}

TEST_F(FiltersModuleTest, ResendSendsEveryControllerOnce) {
    tFiltersModule& f = Filters(MonoInput);
    Sent();
    f.ResendControllers();
    // Defaults: both filters out, high cut at 25 kHz, low cut at 16 Hz.
    EXPECT_EQ(Sent(), (Msgs{
                          "00 00 03 01 00 00 00 00 01 00 00 00", "00 00 03 01 01 00 00 00 01 00 00 00",
                          "00 00 05 01 00 00 00 00 00 50 c3 46", "00 00 05 01 01 00 00 00 00 50 c3 46",
                          "00 00 03 01 02 00 00 00 01 00 00 00", "00 00 03 01 03 00 00 00 01 00 00 00",
                          "00 00 05 01 02 00 00 00 00 00 80 41", "00 00 05 01 03 00 00 00 00 00 80 41",
                      }));
}

} // namespace

}  // namespace zx::test_DelayFiltersModuleTest
