// The effect DSPs' accounts against the engine: the resource requests a session start sends and
// the reports that come back, both as bytes on a real engine link on 127.0.0.1; the diagnostics
// lines; the availability test and whether an FX channel can take a program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/WireProgram.h"
#include "effects/FXPrograms.h"
#include "effects/SharcFXResources.h"
#include "foundation/ConsoleLimits.h"
#include "foundation/EngineServices.h"
#include "foundation/Globals_Models.h"
#include "links/EngineMessages.h"
#include "session/SessionLinkCalls.h"
#include "tests/links/EngineLinkTestSupport.h"

namespace zx::test_SharcFXResourcesTest {

namespace {

struct FXResourcesOnTheEngineLink : testsupport::tEngineFixture {
    void SetUp() override {
        tEngineFixture::SetUp();
        WireProgram();
        EngineMessageState().EngineSequence = 0;
    }
};

// A session start asks DSP 0 (channel word 0) and then DSP 1 (channel word 64) for the nine
// types 0, 3, 7 ... 13: message 4862, selector 5, the type as the value.
TEST_F(FXResourcesOnTheEngineLink, ASessionStartAsksBothDSPsForTheirNineTypes) {
    SessionLinkCalls().RequestEffectResources();
    const char* const expected[] = {
        "04 00 a5 ff 01 00 fe 12 00 50 00 00 00 00 00 00 05 50 a3 12",
        "04 00 a5 ff 02 00 fe 12 00 50 00 00 03 00 00 00 09 50 a3 12",
        "04 00 a5 ff 03 00 fe 12 00 50 00 00 07 00 00 00 0e 50 a3 12",
        "04 00 a5 ff 04 00 fe 12 00 50 00 00 08 00 00 00 10 50 a3 12",
        "04 00 a5 ff 05 00 fe 12 00 50 00 00 09 00 00 00 12 50 a3 12",
        "04 00 a5 ff 06 00 fe 12 00 50 00 00 0a 00 00 00 14 50 a3 12",
        "04 00 a5 ff 07 00 fe 12 00 50 00 00 0b 00 00 00 16 50 a3 12",
        "04 00 a5 ff 08 00 fe 12 00 50 00 00 0c 00 00 00 18 50 a3 12",
        "04 00 a5 ff 09 00 fe 12 00 50 00 00 0d 00 00 00 1a 50 a3 12",
        "04 00 a5 ff 0a 00 fe 12 00 50 40 00 00 00 00 00 0e 50 e3 12",
        "04 00 a5 ff 0b 00 fe 12 00 50 40 00 03 00 00 00 12 50 e3 12",
        "04 00 a5 ff 0c 00 fe 12 00 50 40 00 07 00 00 00 17 50 e3 12",
        "04 00 a5 ff 0d 00 fe 12 00 50 40 00 08 00 00 00 19 50 e3 12",
        "04 00 a5 ff 0e 00 fe 12 00 50 40 00 09 00 00 00 1b 50 e3 12",
        "04 00 a5 ff 0f 00 fe 12 00 50 40 00 0a 00 00 00 1d 50 e3 12",
        "04 00 a5 ff 10 00 fe 12 00 50 40 00 0b 00 00 00 1f 50 e3 12",
        "04 00 a5 ff 11 00 fe 12 00 50 40 00 0c 00 00 00 21 50 e3 12",
        "04 00 a5 ff 12 00 fe 12 00 50 40 00 0d 00 00 00 23 50 e3 12",
    };
    for (const char* m : expected) EXPECT_EQ(EngineReads(20), m);
    EXPECT_TRUE(NothingMore());
}

// Reports replace the account's figures and keep its count; a difference is a debug line only
// while error logging is on. The totals are compared with the table's, whatever came before.
TEST_F(FXResourcesOnTheEngineLink, ReportsUpdateTheAccountsAndMismatchesAreReportedWhileErrorsAreLogged) {
    const std::string chorusAsTable =
        "0c 00 a5 ff 01 00 fe 12 00 50 40 00 0c 00 00 00 2c 01 00 00 02 00 00 00 00 00 00 00 46 00 00 00 1a 04 00 00 "
        "1a 04 00 00 00 00 00 00 00 00 00 00 c1 59 e3 12";
    const std::string chorusOther =
        "0c 00 a5 ff 01 00 fe 12 00 50 40 00 0c 00 00 00 36 01 00 00 02 00 00 00 00 00 00 00 46 00 00 00 e8 03 00 00 "
        "1a 04 00 00 00 00 00 00 00 00 00 00 99 59 e3 12";
    const std::string totalsAsTable =
        "0c 00 a5 ff 01 00 fe 12 00 50 00 00 00 00 00 00 b0 36 00 00 40 00 00 00 fe ff 9f 01 7c b6 00 00 63 6b 00 00 "
        "fe 7f 00 00 8c 00 00 00 00 00 00 00 64 29 45 14";
    const std::string totalsOther =
        "0c 00 a5 ff 01 00 fe 12 00 50 00 00 00 00 00 00 b0 36 00 00 40 00 00 00 fe ff 9f 01 40 9c 00 00 63 6b 00 00 "
        "fe 7f 00 00 8c 00 00 00 00 00 00 00 28 0f 45 14";
    const std::string monoReverb =
        "0c 00 a5 ff 01 00 fe 12 00 50 00 00 40 00 00 00 f4 01 00 00 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
        "00 00 00 00 00 00 00 00 00 00 00 00 42 52 a3 12";
    const char* const chorusLine = "Chorus engine FX resources data does not match software";
    const char* const totalsLine = "Total engine FX resources data does not match software";
    struct tCase {
        const char* What;
        const std::string* Report;
        bool Logging;
        std::vector<std::string> Lines;
    } const cases[] = {
        {"the table's chorus", &chorusAsTable, true, {}},
        {"another chorus, logged", &chorusOther, true, {chorusLine}},
        {"back to the table's", &chorusAsTable, true, {chorusLine}},
        {"another chorus, not logged", &chorusOther, false, {}},
        {"the table's totals", &totalsAsTable, true, {}},
        {"other totals", &totalsOther, true, {totalsLine}},
        {"the same other totals again", &totalsOther, true, {totalsLine}},
        {"a type the table has not", &monoReverb, true, {}},
    };
    tSharcFXResourceManager& dsp1 = FXAccounts().Managers[1];
    ASSERT_TRUE(dsp1.AllocateResources(etChorus, 70));
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.What);
        EngineMessageState().LogEngineErrors = c.Logging;
        testsupport::tDebugLines debug;
        Deliver(*c.Report);
        EXPECT_EQ(debug.Lines, c.Lines);
    }
    // The last chorus report stands, with the chorus placed before it still counted.
    const tSharcFXResourcesRec& chorus = dsp1.Resources[7];
    ASSERT_EQ(chorus.EffectType, etChorus);
    EXPECT_EQ(chorus.Processing, 310);
    EXPECT_EQ(chorus.MemoryBlocks, (std::array<int32_t, 4>{0, 70, 1000, 1050}));
    EXPECT_EQ(chorus.Count, 1);
    const tSharcFXResourceManager& dsp0 = FXAccounts().Managers[0];
    EXPECT_EQ(dsp0.Resources[0].MemoryBlocks[1], 40000);
    ASSERT_EQ(dsp0.Resources.size(), 10u);
    EXPECT_EQ(dsp0.Resources[9].EffectType, 64);
    EXPECT_EQ(dsp0.Resources[9].Processing, 500);
    EXPECT_TRUE(FXAccounts().Managers[0].WasChanged);
}

// ---- The diagnostics lines ----

class FXResourceLines : public ::testing::Test {
protected:
    void SetUp() override { WireProgram(); }
    static std::vector<std::string> List(const tSharcFXResourceManager& M) {
        std::vector<std::string> lines;
        M.ListResources(lines);
        return lines;
    }
};

// An idle DSP of the engine type 3: the totals, the eight types, and nothing used.
TEST_F(FXResourceLines, AnIdleDSPListsItsTotalsEveryTypeAndNothingUsed) {
    EngineState().EngineType = 3;
    const tSharcFXResourceManager m(0, 3);
    const std::vector<std::string> expected = {
        "     TOTAL AVAILABLE Proc 14000, Sigs 64, SDRAM 27262974, MEM 46716 27491 32766, DMA 140;  used:  0",
        "           Enhancer: Proc   330, Sigs  2, SDRAM        0, MEM   260     0     0, DMA   0;  used:  0, avail: Y, eng avail: Y",
        "  Mono Simple Delay: Proc   140, Sigs  1, SDRAM   262144, MEM    84     0     0, DMA   3;  used:  0, avail: Y, eng avail: Y",
        "Stereo Simple Delay: Proc   140, Sigs  2, SDRAM   524288, MEM    84     0     0, DMA   6;  used:  0, avail: Y, eng avail: Y",
        "  Mono Studio Delay: Proc   350, Sigs  1, SDRAM   262144, MEM    82    74    44, DMA   6;  used:  0, avail: Y, eng avail: Y",
        "Stereo Studio Delay: Proc   350, Sigs  2, SDRAM   524288, MEM    82    74    44, DMA  10;  used:  0, avail: Y, eng avail: Y",
        "       TenTap Delay: Proc   290, Sigs  2, SDRAM   524288, MEM    80    40    18, DMA  18;  used:  0, avail: Y, eng avail: Y",
        "             Chorus: Proc   300, Sigs  2, SDRAM        0, MEM    70  1050  1050, DMA   0;  used:  0, avail: Y, eng avail: Y",
        "         PitchShift: Proc   862, Sigs  2, SDRAM        0, MEM  5000  5000     0, DMA   0;  used:  0, avail: Y, eng avail: Y",
        "          TOTAL USED Proc     0, Sigs  0, SDRAM        0, MEM     0     0     0, DMA   0;  used:  0",
    };
    EXPECT_EQ(List(m), expected);
}

// Each engine type's totals per DSP; what is placed shows in the counts and the used line; a type
// that no longer fits, or that no engine offers, says N.
TEST_F(FXResourceLines, TheTotalsFollowTheEngineTypeAndTheUsedLineAddsWhatIsPlaced) {
    struct tCase {
        uint16_t EngineType;
        uint8_t DSP;
        const char* Totals;
        const char* Chorus;
    } const cases[] = {
        {2, 0, "     TOTAL AVAILABLE Proc 14000, Sigs 64, SDRAM 28443396, MEM 36719 25508 32766, DMA 140;  used:  2",
         "             Chorus: Proc   300, Sigs  2, SDRAM        0, MEM    70  1050  1050, DMA   0;  used:  1, avail: Y, eng avail: N"},
        {2, 1, "     TOTAL AVAILABLE Proc 14000, Sigs 64, SDRAM 27262974, MEM 36377 25442 32766, DMA 140;  used:  2",
         "             Chorus: Proc   300, Sigs  2, SDRAM        0, MEM    70  1050  1050, DMA   0;  used:  1, avail: Y, eng avail: N"},
        {3, 1, "     TOTAL AVAILABLE Proc 14000, Sigs 64, SDRAM 27262974, MEM 46716 27491 32766, DMA 140;  used:  2",
         "             Chorus: Proc   300, Sigs  2, SDRAM        0, MEM    70  1050  1050, DMA   0;  used:  1, avail: Y, eng avail: N"},
        {5, 0, "     TOTAL AVAILABLE Proc 14000, Sigs 64, SDRAM 27262974, MEM 46716 27491 32766, DMA 140;  used:  2",
         "             Chorus: Proc   300, Sigs  2, SDRAM        0, MEM    70  1050  1050, DMA   0;  used:  1, avail: Y, eng avail: N"},
    };
    // Neither engine offers a chorus.
    for (auto& set : FXAccounts().EngineAvailable) set.reset(etChorus);
    for (const tCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "engine type " << c.EngineType << ", DSP " << int(c.DSP));
        EngineState().EngineType = c.EngineType;
        tSharcFXResourceManager m(c.DSP, c.EngineType);
        ASSERT_TRUE(m.AllocateResources(etChorus, 2));
        ASSERT_TRUE(m.AllocateResources(etMonoSimpleDelay, 4));
        const std::vector<std::string> lines = List(m);
        ASSERT_EQ(lines.size(), 10u);
        EXPECT_EQ(lines[0], c.Totals);
        EXPECT_EQ(lines[7], c.Chorus);
        EXPECT_EQ(lines[9],
                  "          TOTAL USED Proc   440, Sigs  3, SDRAM   262144, MEM   154  1050  1050, DMA   3;  used:  2");
    }
}

// The budgets fill to their last unit: a type that takes a quarter of the DSP's processing or
// of its DMA places four times, and the fifth is refused without being charged.
TEST_F(FXResourceLines, ProcessingAndDMAFillExactlyToTheirTotals) {
    const struct {
        const char* Name;
        int32_t Processing, DMA;
    } cases[] = {{"processing", 14000 / 4, 0}, {"DMA", 1, 140 / 4}};
    EngineState().EngineType = 3;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        tSharcFXResourceManager m(0, 3);
        ASSERT_EQ(m.Resources[0].Processing, 14000);
        ASSERT_EQ(m.Resources[0].DMA, 140);
        tSharcFXResourcesRec* enhancer = nullptr;
        for (tSharcFXResourcesRec& r : m.Resources)
            if (r.EffectType == etEnhancer) enhancer = &r;
        ASSERT_NE(enhancer, nullptr);
        enhancer->Processing = c.Processing;
        enhancer->DMA = c.DMA;
        enhancer->MemoryBlocks = {};
        for (uint16_t ch = 1; ch <= 4; ++ch) EXPECT_TRUE(m.AllocateResources(etEnhancer, ch)) << ch;
        EXPECT_FALSE(m.CanAllocateResources(etEnhancer));
        EXPECT_FALSE(m.AllocateResources(etEnhancer, 5));
        EXPECT_EQ(m.ProcessingUsed, 4 * c.Processing);
        EXPECT_EQ(m.DMAUsed, 4 * c.DMA);
        m.DeallocateResources(etEnhancer, 4);
        EXPECT_TRUE(m.CanAllocateResources(etEnhancer));
    }
}

// DSP 1 of an engine of type 5 has nothing: every type says N and the totals are zero.
TEST_F(FXResourceLines, TheSecondDSPOfAType5EngineHasNothing) {
    EngineState().EngineType = 5;
    const tSharcFXResourceManager m(1, 5);
    const std::vector<std::string> lines = List(m);
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[0], "     TOTAL AVAILABLE Proc     0, Sigs  0, SDRAM        0, MEM     0     0     0, DMA   0;  used:  0");
    EXPECT_EQ(lines[1], "           Enhancer: Proc   330, Sigs  2, SDRAM        0, MEM   260     0     0, DMA   0;  used:  0, avail: N, eng avail: Y");
    for (size_t i = 1; i < 9; ++i) EXPECT_NE(lines[i].find("avail: N, eng avail: Y"), std::string::npos) << lines[i];
}

// ---- Availability and programs ----

class FXAvailability : public ::testing::Test {
protected:
    void SetUp() override {
        WireProgram();
        EngineMessageState().LogEngineErrors = true;
    }
    // Fills DSP Number with choruses until no other fits there.
    static void Fill(size_t Number) {
        tSharcFXResourceManager& m = FXAccounts().Managers[Number];
        for (uint16_t ch = 0; m.AllocateResources(etChorus, ch); ++ch) {
        }
    }
};

// The engine's and the console's answers together; asked of either DSP, a disagreement is a
// debug line (not in offline mode); a type-5 engine is asked on DSP 0 whatever the question.
TEST_F(FXAvailability, BothAnswersCountAndADisagreementIsReported) {
    struct tCase {
        const char* What;
        uint16_t EngineType;
        int32_t DSP;
        bool EngineOffers;
        size_t FullDSPs;   // 0 none, 1 DSP 0, 2 both
        bool OffLine;
        bool Expected;
        std::vector<std::string> Lines;
    } const cases[] = {
        {"both agree", 3, 2, true, 0, false, true, {}},
        {"the engine has none", 3, 2, false, 0, false, false,
         {"Chorus engine FX resource availability does not match software: engine says not available"}},
        {"the engine has none, asked of DSP 0", 3, 0, false, 0, false, false, {}},
        {"the engine has none, off line", 3, 2, false, 0, true, false, {}},
        {"DSP 0 full: DSP 1 takes it", 3, 2, true, 1, false, true, {}},
        {"both DSPs full", 3, 2, true, 2, false, false,
         {"Chorus engine FX resource availability does not match software: engine says available"}},
        {"type 5, DSP 1 asked: DSP 0 answers", 5, 1, true, 0, false, true, {}},
        {"type 5, DSP 0 full", 5, 2, true, 1, false, false, {}},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.What);
        EngineState().EngineType = c.EngineType;
        Globals().OffLineMode = c.OffLine;
        tFXAccounts& a = FXAccounts();
        a.Managers = {tSharcFXResourceManager(0, c.EngineType), tSharcFXResourceManager(1, c.EngineType)};
        for (auto& set : a.EngineAvailable) set.set(etChorus, c.EngineOffers);
        for (size_t d = 0; d < c.FullDSPs; ++d) Fill(d);
        testsupport::tDebugLines debug;
        EXPECT_EQ(CheckFXResourceAvailable(c.DSP, etChorus), c.Expected);
        EXPECT_EQ(debug.Lines, c.Lines);
    }
}

// An FX channel keeps its engine effect type without any test; another type needs room on a DSP
// and two free FX engine channels, an fReverb a slot pair of the reverb engine; a new FX channel
// also needs one of the 64.
TEST_F(FXAvailability, AnFXChannelTakesAProgramWhenItsTypeStaysOrThereIsRoom) {
    struct tCase {
        const char* What;
        uint16_t NewID, Stereo, CurrentID;
        bool Full;           // both DSPs full, the engine offering nothing
        int32_t StereoReverbs;   // modules of type 66
        int32_t Delays;          // modules of type 8
        bool Expected;
    } const cases[] = {
        {"same fReverb type", 20151, 2, 20152, true, 32, 0, true},
        {"same delay type", 20255, 2, 20255, true, 0, 0, true},
        {"a chorus with room", 20246, 2, 20255, false, 0, 0, true},
        {"a chorus on full DSPs", 20246, 2, 20255, true, 0, 0, false},
        {"an fReverb, 31 in use", 20160, 2, 20255, true, 31, 0, true},
        {"an fReverb, 32 in use", 20160, 2, 20255, false, 32, 0, false},
        {"a new channel, 63 effects", 20246, 2, 0, false, 0, 63, true},
        {"a new channel, 64 effects", 20246, 2, 0, false, 0, 64, false},
        {"a new channel, same type as none", 0, 2, 0, true, 0, 64, false},
        {"an existing channel, 64 effects", 20246, 2, 20255, false, 0, 64, true},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.What);
        EngineMessageState().LogEngineErrors = false;
        tFXAccounts& a = FXAccounts();
        a.Managers = {tSharcFXResourceManager(0, 3), tSharcFXResourceManager(1, 3)};
        for (auto& set : a.EngineAvailable) set.set();
        a.FXTypeUsage.fill(0);
        if (c.Full) {
            Fill(0);
            Fill(1);
            for (auto& set : a.EngineAvailable) set.reset();
        }
        a.FXTypeUsage[etStereoReverb] = c.StereoReverbs;
        a.FXTypeUsage[etStereoSimpleDelay] = c.Delays;
        EXPECT_EQ(CanLoadFXProgram(c.NewID, c.Stereo, c.CurrentID), c.Expected);
    }
}

// No two free FX engine channels on the DSP that has room (DSP 0: channels 0..63): refused.
TEST_F(FXAvailability, AProgramOfAnotherTypeNeedsTwoFreeEngineChannels) {
    tFXResources& map = FXResources();
    map.ClaimFXResource(0, 128);
    EXPECT_FALSE(CanLoadFXProgram(20246, 2, 20255));
    map.ReleaseFXResource(62, 2);
    EXPECT_TRUE(CanLoadFXProgram(20246, 2, 20255));
}

// The engine's names of the types, as the reports show them.
TEST(FXEffectTypeNames, KnownTypesAndOthers) {
    const std::pair<int32_t, const char*> names[] = {
        {3, "Enhancer"},        {7, "Mono Simple Delay"},   {8, "Stereo Simple Delay"}, {9, "Mono Studio Delay"},
        {10, "Stereo Studio Delay"}, {11, "TenTap Delay"},  {12, "Chorus"},             {13, "PitchShift"},
        {64, "Mono Reverb"},    {65, "MonoToStereo Reverb"}, {66, "Stereo Reverb"},     {67, "Dual Reverb"},
        {68, "StereoToQuad Reverb"}, {69, "Quad Reverb"},   {0, "unknown (0)"},          {70, "unknown (70)"},
    };
    for (const auto& [type, name] : names) EXPECT_EQ(FXEffectTypeName(type), name);
}

} // namespace

} // namespace zx::test_SharcFXResourcesTest
