// The pool of Tamblor engine channels and how the chain takes and gives back its run: runs
// aligned to their length, the pool of every model with Tamblor processing handed out and
// taken back, the refusal with its pop-up, stereo pairs of an aux and its buss, meters,
// safes, the chain's routes into the channel's path and its engine addresses.
#include <gtest/gtest.h>

#include "foundation/ChannelWidth.h"
#include "foundation/SharedState.h"
#include "modules/FaderModule.h"
#include "tests/modules/VantleModulesTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_VantleModulesTest {

namespace {

using namespace zx;
using namespace zx::vantletest;

class VantlePoolTest : public ::testing::Test {
protected:
    void TearDown() override { ResetVantleModules(); }
};

class VantleTest : public VantleFixture {};

std::string HeaderHex(const tEngineHeader& H) {
    const auto b = H.IDbytes();
    return ToHex(std::vector<uint8_t>(b.begin(), b.end()));
}

// ==== The pool ====

TEST_F(VantlePoolTest, StartsEmptyAndTakesTheLimitOfTheConsole) {
    tVantleChannelAllocator& pool = VantleChannelAllocator();
    EXPECT_EQ(pool.ChannelsAvailable, 0);
    EXPECT_EQ(pool.ChannelUsage.count(), 256u);
    EXPECT_EQ(pool.ObtainChannels(1), -1);

    // The console model hands the pool its limit through the processing modules' services.
    SetVantleChannelsAvailable(48);
    EXPECT_EQ(pool.ChannelsAvailable, 0);
    RegisterVantleAllocator();
    SetVantleChannelsAvailable(48);
    EXPECT_EQ(pool.ChannelLimit, 48);
    EXPECT_EQ(pool.ChannelsAvailable, 48);
    EXPECT_FALSE(pool.ChannelUsage.test(47));
    EXPECT_TRUE(pool.ChannelUsage.test(48));
    EXPECT_EQ(pool.ChannelUsage.count(), 256u - 48u);
}

TEST_F(VantlePoolTest, StereoRunsStartAtEvenChannelsAndExhaustThePool) {
    tVantleChannelAllocator pool(48);
    for (int32_t i = 0; i < 24; ++i) {
        const int32_t first = pool.ObtainChannels(2);
        EXPECT_EQ(first, 2 * i);
        pool.AssignChannels(first, 2);
    }
    EXPECT_EQ(pool.ChannelsAvailable, 0);
    EXPECT_EQ(pool.ObtainChannels(2), -1);
    EXPECT_EQ(pool.ObtainChannels(1), -1);
}

TEST_F(VantlePoolTest, RunsStartAtMultiplesOfTheirLength) {
    tVantleChannelAllocator pool(8);
    pool.AssignChannels(0, 3);   // 0..2 used
    pool.AssignChannels(5, 1);   // 3..4 free, 5 used, 6..7 free
    EXPECT_EQ(pool.ChannelsAvailable, 4);
    EXPECT_EQ(pool.ObtainChannels(1), 3);
    // 3..4 is free but does not start at a multiple of two.
    EXPECT_EQ(pool.ObtainChannels(2), 6);
    EXPECT_EQ(pool.ObtainChannels(4), -1);
    EXPECT_EQ(pool.ObtainChannels(0), -1);
    EXPECT_EQ(pool.ObtainChannels(-2), -1);
}

TEST_F(VantlePoolTest, AssigningAndUnassigningCountOnlyRunsThatChange) {
    tVantleChannelAllocator pool(16);
    pool.AssignChannels(4, 2);
    EXPECT_EQ(pool.ChannelsAvailable, 14);
    // A run already (partly) in use is added without counting again.
    pool.AssignChannels(5, 2);
    EXPECT_EQ(pool.ChannelsAvailable, 14);
    EXPECT_TRUE(pool.ChannelUsage.test(6));
    pool.UnAssignChannels(4, 2);
    EXPECT_EQ(pool.ChannelsAvailable, 16);
    // Nothing of the run was in use.
    pool.UnAssignChannels(4, 2);
    EXPECT_EQ(pool.ChannelsAvailable, 16);
    pool.UnAssignChannels(6, 1);
    EXPECT_EQ(pool.ChannelsAvailable, 17);
}

// A channel stored by a console with a larger pool (a recovery file of another model) used to
// free a channel beyond the limit, so that the pool grew past it; runs outside the pool were
// counted too.
TEST_F(VantlePoolTest, RunsBeyondTheLimitOrOutsideThePoolChangeNothing) {
    tVantleChannelAllocator pool(20);
    pool.AssignChannels(30, 1);
    pool.UnAssignChannels(30, 1);
    pool.UnAssignChannels(19, 2);
    EXPECT_EQ(pool.ChannelsAvailable, 20);
    EXPECT_TRUE(pool.ChannelUsage.test(30));
    EXPECT_TRUE(pool.ChannelUsage.test(20));
    for (int32_t start : {-1, 255, 300}) {
        pool.AssignChannels(start, 2);
        pool.UnAssignChannels(start, 2);
    }
    pool.AssignChannels(3, 0);
    EXPECT_EQ(pool.ChannelsAvailable, 20);
    EXPECT_EQ(pool.ChannelUsage.count(), 236u);
}

TEST_F(VantlePoolTest, ALoadedSessionsStoredRunsAreAssigned) {
    // The recovery load of a channel reaches the pool through the console model's services.
    RegisterVantleAllocator();
    SetVantleChannelsAvailable(20);
    tChannel ch(nullptr, 2, 0, 0x0100);
    VantleAssignChannel(ch, 6, 2);
    EXPECT_EQ(VantleChannelAllocator().ChannelsAvailable, 18);
    EXPECT_TRUE(VantleChannelAllocator().ChannelUsage.test(7));
}

// ==== Every model with Tamblor processing ====

struct tPoolModel {
    uint8_t Type;
    bool Extended;
    int32_t Limit;
};

class VantleEveryModelPool : public VantleFixture, public ::testing::WithParamInterface<tPoolModel> {};

std::string PoolModelName(const ::testing::TestParamInfo<tPoolModel>& Info) {
    return "Type" + std::to_string(Info.param.Type) + (Info.param.Extended ? "Ext" : "");
}

const tPoolModel kPoolModels[] = {
    {21, false, 80}, {23, false, 36}, {23, true, 48}, {24, false, 64},
    {25, false, 24}, {25, true, 36},  {26, false, 128}, {27, false, 20},
};

TEST_P(VantleEveryModelPool, HandsOutAndTakesBackItsChannelsAndRefusesTheNext) {
    const tPoolModel& p = GetParam();
    FreeConsole();
    ChooseModel(p.Type, p.Extended);
    tConsoleRec rec = ::testsupport::ConsoleRecOf({.Inputs = {static_cast<uint16_t>(p.Limit + 1)}, .Auxes = {}, .Groups = {}});
    rec.ExtensionsUsed = p.Extended ? extModelExtension : 0;
    Session().Console = ::testsupport::NewConsole(rec);
    SetVantleChannelsAvailable(VantleChannelLimit(p.Type));
    tVantleChannelAllocator& pool = VantleChannelAllocator();
    ASSERT_EQ(pool.ChannelsAvailable, p.Limit);

    auto input = [&](int32_t i) -> tVantlePreAmpModule& { return PreAmp(static_cast<uint16_t>(0x0100 + i)); };
    for (int32_t i = 0; i < p.Limit; ++i) {
        Set(input(i).OnControl, 1);
        ASSERT_EQ(input(i).VantleChannel, i);
        EXPECT_EQ(Ch(static_cast<uint16_t>(0x0100 + i)).DataRec.VantleChannel, i);
    }
    EXPECT_EQ(pool.ChannelsAvailable, 0);
    EXPECT_TRUE(Warnings.empty());

    // The next one is refused: its switch goes back off and the pop-up says why.
    tVantlePreAmpModule& last = input(p.Limit);
    Set(last.OnControl, 1);
    EXPECT_EQ(last.OnControl->OutputValue, 0.0f);
    EXPECT_EQ(last.VantleChannel, -1);
    const std::string text = "Tamblor Processing not available\r\nCh " + std::to_string(p.Limit + 1) +
                             " cannot use Tamblor Processing because\r\nthe maximum of " + std::to_string(p.Limit) +
                             " processors are already in use";
    ASSERT_EQ(Warnings.size(), 1u);
    EXPECT_EQ(Warnings[0], std::make_pair(0, text));

    // Taken back, the channel goes to the next one that asks.
    Set(input(0).OnControl, 0);
    EXPECT_EQ(input(0).VantleChannel, -1);
    EXPECT_EQ(pool.ChannelsAvailable, 1);
    Set(last.OnControl, 1);
    EXPECT_EQ(last.VantleChannel, 0);
    for (int32_t i = 1; i <= p.Limit; ++i) Set(input(i).OnControl, 0);
    EXPECT_EQ(pool.ChannelsAvailable, p.Limit);
    EXPECT_EQ(pool.ObtainChannels(p.Limit), 0);
}

INSTANTIATE_TEST_SUITE_P(Vantle, VantleEveryModelPool, ::testing::ValuesIn(kPoolModels), PoolModelName);

// ==== Taking and giving back a run ====

TEST_F(VantleTest, EveryModuleOfTheChainTakesTheChannelsRun) {
    Set(EQ(Input1).OnControl, 1);
    for (tVantleModule* m : {static_cast<tVantleModule*>(&PreAmp(Input1)), static_cast<tVantleModule*>(&Filters(Input1)),
                             static_cast<tVantleModule*>(&EQ(Input1)), static_cast<tVantleModule*>(&Comp(Input1)),
                             static_cast<tVantleModule*>(&Gate(Input1))})
        EXPECT_EQ(m->VantleChannel, 0) << m->ClassName();
    EXPECT_EQ(Ch(Input1).DataRec.VantleChannel, 0);
    // A second module switched on keeps the run; the last one switched off gives it back.
    Set(Gate(Input1).OnControl, 1);
    Set(EQ(Input1).OnControl, 0);
    EXPECT_EQ(Gate(Input1).VantleChannel, 0);
    EXPECT_EQ(VantleChannelAllocator().ChannelsAvailable, 79);
    Set(Gate(Input1).OnControl, 0);
    EXPECT_EQ(Gate(Input1).VantleChannel, -1);
    EXPECT_EQ(Ch(Input1).DataRec.VantleChannel, -1);
    EXPECT_EQ(VantleChannelAllocator().ChannelsAvailable, 80);
}

TEST_F(VantleTest, EitherFilterSwitchesTheChainOn) {
    tVantleFiltersModule& f = Filters(Input2);
    EXPECT_EQ(f.OnControl, nullptr);
    Set(C(f, 1, 3), 1);
    EXPECT_TRUE(f.ProcessingActive());
    EXPECT_EQ(f.VantleChannel, 0);
    Set(C(f, 0, 3), 1);
    Set(C(f, 1, 3), 0);
    EXPECT_EQ(f.VantleChannel, 0);
    Set(C(f, 0, 3), 0);
    EXPECT_EQ(f.VantleChannel, -1);
}

TEST_F(VantleTest, AStereoInputTakesARunOfTwo) {
    Set(PreAmp(Input0).OnControl, 1);
    Set(Comp(StereoInput).OnControl, 1);
    EXPECT_EQ(Comp(StereoInput).VantleChannel, 2);
    EXPECT_EQ(Comp(StereoInput).SignalsToAllocate(false), 2);
    EXPECT_EQ(VantleChannelAllocator().ChannelsAvailable, 77);
    Set(Comp(StereoInput).OnControl, 0);
    EXPECT_EQ(VantleChannelAllocator().ChannelsAvailable, 79);
    EXPECT_FALSE(VantleChannelAllocator().ChannelUsage.test(3));
}

TEST_F(VantleTest, AStereoAuxAndItsBussShareOneRun) {
    tChannel& aux = Ch(StereoAux);
    tChannel* buss = GetMultiMember(aux, 1);
    ASSERT_NE(buss, nullptr);
    tVantleModule* bussEQ = dynamic_cast<tVantleModule*>(buss->FindModule(mtTamblorEQ, 0));
    ASSERT_NE(bussEQ, nullptr);
    Set(PreAmp(Input0).OnControl, 1);

    // Switched on at the buss: the aux gets the run's first channel, the buss the second.
    Set(bussEQ->OnControl, 1);
    EXPECT_EQ(EQ(StereoAux).VantleChannel, 2);
    EXPECT_EQ(aux.DataRec.VantleChannel, 2);
    EXPECT_EQ(bussEQ->VantleChannel, 3);
    EXPECT_EQ(buss->DataRec.VantleChannel, 3);
    EXPECT_EQ(VantleChannelAllocator().ChannelsAvailable, 77);

    // The aux's own switch keeps the run while the buss's goes off.
    Set(Gate(StereoAux).OnControl, 1);
    Set(bussEQ->OnControl, 0);
    EXPECT_EQ(bussEQ->VantleChannel, 3);
    Set(Gate(StereoAux).OnControl, 0);
    EXPECT_EQ(bussEQ->VantleChannel, -1);
    EXPECT_EQ(EQ(StereoAux).VantleChannel, -1);
    EXPECT_EQ(VantleChannelAllocator().ChannelsAvailable, 79);

    // Given back from the buss: the run starts one below the buss's channel.
    Set(bussEQ->OnControl, 1);
    Set(bussEQ->OnControl, 0);
    EXPECT_EQ(VantleChannelAllocator().ChannelsAvailable, 79);
    EXPECT_FALSE(VantleChannelAllocator().ChannelUsage.test(2));
}

TEST_F(VantleTest, AMonoAuxTakesOneChannel) {
    Set(Gate(Aux0).OnControl, 1);
    EXPECT_EQ(Gate(Aux0).VantleChannel, 0);
    EXPECT_EQ(Gate(Aux0).SignalsToAllocate(false), 1);
    EXPECT_EQ(Gate(Aux0).SignalsToAllocate(true), 1);
    EXPECT_EQ(VantleChannelAllocator().ChannelsAvailable, 79);
}

TEST_F(VantleTest, ARefusedFilterSwitchesBothFiltersBackOffAndWarnsOncePerScreen) {
    SetVantleChannelsAvailable(0);
    tVantleFiltersModule& f = Filters(Input0);
    C(f, 0, 3)->SetOutputValue(true, false, 1.0f);
    Set(C(f, 1, 3), 1);
    EXPECT_EQ(C(f, 0, 3)->OutputValue, 0.0f);
    EXPECT_EQ(C(f, 1, 3)->OutputValue, 0.0f);
    EXPECT_FALSE(f.ProcessingActive());
    ASSERT_EQ(Warnings.size(), 1u);
    EXPECT_EQ(Warnings[0].second,
              "Tamblor Processing not available\r\nCh 1 cannot use Tamblor Processing because\r\n"
              "the maximum of 0 processors are already in use");

    // While the pop-up shows, no other one on that screen; another screen gets its own.
    Set(PreAmp(Aux0).OnControl, 1);
    ASSERT_EQ(Warnings.size(), 1u);
    ControllerSettings().WarningScreenIndex = 2;
    Set(PreAmp(Aux0).OnControl, 1);
    ASSERT_EQ(Warnings.size(), 2u);
    EXPECT_EQ(Warnings[1], std::make_pair(2, std::string("Tamblor Processing not available\r\nAux 1 cannot use "
                                                               "Tamblor Processing because\r\nthe maximum of 0 "
                                                               "processors are already in use")));
    // Closed, the screen shows the next one.
    VantleChannelAllocator().VantleWarningClosed(2);
    Set(PreAmp(Aux0).OnControl, 1);
    EXPECT_EQ(Warnings.size(), 3u);
    // A pop-up that could not be shown does not hold its screen.
    Shows = false;
    ControllerSettings().WarningScreenIndex = 3;
    Set(PreAmp(Aux0).OnControl, 1);
    Set(PreAmp(Aux0).OnControl, 1);
    EXPECT_EQ(Warnings.size(), 5u);
    ControllerSettings().WarningScreenIndex = 0;
}

TEST_F(VantleTest, TheRunGoesBackWhenTheChannelGoes) {
    Set(PreAmp(Input0).OnControl, 1);
    Set(PreAmp(StereoInput).OnControl, 1);
    EXPECT_EQ(VantleChannelAllocator().ChannelsAvailable, 77);
    // The pool is the session's: only the console goes, the session stays.
    ResetRTControls();
    Session().Console.reset();
    EXPECT_EQ(VantleChannelAllocator().ChannelsAvailable, 80);
    EXPECT_EQ(VantleChannelAllocator().ChannelUsage.count(), 176u);
}

TEST_F(VantleTest, ClearingTheChannelsRoutesTakesTheChainOutAndGivesTheRunBack) {
    Set(PreAmp(Input0).OnControl, 1);
    Sent();
    ClearRoutes(Ch(Input0));
    EXPECT_EQ(PreAmp(Input0).VantleChannel, -1);
    EXPECT_EQ(VantleChannelAllocator().ChannelsAvailable, 80);
    EXPECT_TRUE(Contains(ChainSent(), {"00 00 00 0a 03 00 00 01 00 00 00 00 00 00 00 00",
                                       "00 00 00 0a 03 00 00 00 00 00 00 00 00 00 00 00"}));
}

// ==== Meters and safes ====

TEST_F(VantleTest, MetersJoinTheMeterListAtTheTamblorChannel) {
    tVantlePreAmpModule& p = PreAmp(Input0);
    for (tController* c : p)
        if (c->Lib->DataType == 3) {
            EXPECT_EQ(HeaderHex(c->AudioID), "00 00 00 00 00 00 00 00");
        }
    Set(p.OnControl, 1);
    // A mono channel has no right-hand meters.
    EXPECT_EQ(HeaderHex(C(p, 0, 48)->AudioID), "00 00 c8 16 00 00 00 01");
    EXPECT_EQ(HeaderHex(C(p, 0, 64)->AudioID), "00 00 ce 16 00 00 00 01");
    EXPECT_EQ(HeaderHex(C(p, 0, 52)->AudioID), "00 00 00 00 00 00 00 00");
    EXPECT_EQ(HeaderHex(C(p, 0, 68)->AudioID), "00 00 00 00 00 00 00 00");
    EXPECT_EQ(HeaderHex(Comp(Input0).GRMeter->AudioID), "00 00 d0 19 00 00 00 01");
    EXPECT_EQ(HeaderHex(Gate(Input0).GateMeter->AudioID), "00 00 d1 1a 00 00 00 01");
    EXPECT_EQ(HeaderHex(C(Gate(Input0), 0, 48)->AudioID), "00 00 c8 1a 00 00 00 01");
    const std::vector<tController*> added = Rec.MetersAdded;
    for (tController* m : {C(p, 0, 48), C(p, 0, 64), Comp(Input0).GRMeter, Gate(Input0).GateMeter})
        EXPECT_NE(std::find(added.begin(), added.end(), m), added.end());
    EXPECT_EQ(std::find(added.begin(), added.end(), C(p, 0, 52)), added.end());

    Rec.Clear();
    Set(p.OnControl, 0);
    for (tController* m : {C(p, 0, 48), C(p, 0, 52), C(p, 0, 64), C(p, 0, 68), Gate(Input0).GateMeter})
        EXPECT_NE(std::find(Rec.MetersRemoved.begin(), Rec.MetersRemoved.end(), m), Rec.MetersRemoved.end());
}

TEST_F(VantleTest, AStereoChannelsMetersTakeBothLegs) {
    tVantlePreAmpModule& p = PreAmp(StereoInput);
    Set(p.OnControl, 1);
    EXPECT_EQ(HeaderHex(C(p, 0, 48)->AudioID), "00 00 c8 16 00 00 00 01");
    EXPECT_EQ(HeaderHex(C(p, 0, 52)->AudioID), "00 00 c8 16 00 00 01 01");
    EXPECT_EQ(HeaderHex(C(p, 0, 68)->AudioID), "00 00 ce 16 00 00 01 01");
}

TEST_F(VantleTest, TheCompressorStartsItsGainReductionMeterAt255) {
    const tController* gr = Comp(Input0).GRMeter;
    ASSERT_NE(gr, nullptr);
    EXPECT_EQ(gr->Value, 255.0f);
    EXPECT_EQ(gr->NextValue, 255.0f);
    EXPECT_EQ(gr->OutputValue, 255.0f);
}

TEST_F(VantleTest, SafesSetTheirSnapshotSafeBits) {
    struct tCase {
        uint8_t Type, Parameter;
        size_t Bit;
    };
    for (const tCase& k : {tCase{26, 241, 11}, tCase{28, 244, 12}, tCase{29, 245, 13}}) {
        SCOPED_TRACE(int(k.Type));
        tVantleModule& m = Module(Input0, k.Type);
        EXPECT_EQ(m.SafeControl, C(m, 0, k.Parameter));
        Set(m.SafeControl, 1);
        EXPECT_TRUE(Ch(Input0).DataRec.SnapshotSafe.test(k.Bit));
        Set(m.SafeControl, 0);
        EXPECT_FALSE(Ch(Input0).DataRec.SnapshotSafe.test(k.Bit));
    }
    EXPECT_EQ(Gate(Input0).SafeControl, nullptr);
}

// ==== The chain in the channel's path ====

TEST_F(VantleTest, ThePreAmpInsertsTheChainAtItsPosition) {
    tVantlePreAmpModule& p = PreAmp(Input1);
    Set(PreAmp(Input0).OnControl, 1);
    Sent();
    // Switched on: every module resends; the pre-amp then routes the chain (position 3):
    // the chain's input from the channel's insert send, the channel's return from the chain.
    Set(p.OnControl, 1);
    const Msgs connect = {"00 00 00 0a 03 00 01 01 00 00 cb 0a 03 00 01 00",
                          "00 00 00 0a 03 00 01 00 00 00 cb 0a 03 00 01 01"};
    EXPECT_TRUE(Contains(ChainSent(), connect));

    // Position 0: the chain takes the post-fade tap.
    Set(p.PositionControl, 0);
    EXPECT_EQ(ChainSent(), (Msgs{"00 00 00 0a 03 00 01 01 00 00 ce 0a 03 00 01 00",
                                 "00 00 00 0a 03 00 01 00 00 00 cb 0a 03 00 01 01"}));
    // Position 1 counts as 2, which is an insert's position: refused, back to 0.
    Set(p.PositionControl, 1);
    EXPECT_EQ(p.PositionControl->OutputValue, 0.0f);
    EXPECT_EQ(ChainSent(), Msgs{});
    Set(p.PositionControl, 3);
    EXPECT_EQ(ChainSent(), connect);
    EXPECT_EQ(p.PositionControl->OutputValue, 3.0f);

    // Switched off: routed out before the run goes.
    Set(p.OnControl, 0);
    const Msgs sent = ChainSent();
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(Msgs(sent.begin(), sent.begin() + 2),
              (Msgs{"00 00 00 0a 03 00 01 01 00 00 00 00 00 00 00 00", "00 00 00 0a 03 00 01 00 00 00 00 00 00 00 00 00"}));
    EXPECT_EQ(Ch(Input1).DataRec.VantleChannel, -1);
}

TEST_F(VantleTest, APositionFreeOfTheInsertsIsTaken) {
    tVantlePreAmpModule& p = PreAmp(Input0);
    tController* insertA = Ch(Input0).FindController(mtInsert, 0, 225);
    tController* insertB = Ch(Input0).FindController(mtInsert, 1, 225);
    ASSERT_NE(insertA, nullptr);
    ASSERT_NE(insertB, nullptr);
    insertA->SetOutputValue(true, false, 0.0f);
    insertB->SetOutputValue(true, false, 3.0f);
    Set(p.PositionControl, 2);
    EXPECT_EQ(p.PositionControl->OutputValue, 2.0f);
    for (float taken : {0.0f, 3.0f}) {
        Set(p.PositionControl, taken);
        EXPECT_EQ(p.PositionControl->OutputValue, 2.0f);
    }
    // Without a run nothing is routed.
    EXPECT_EQ(ChainSent(), Msgs{});
}

TEST_F(VantleTest, AStereoChannelIsRoutedLegByLeg) {
    Set(PreAmp(StereoInput).OnControl, 1);
    EXPECT_TRUE(Contains(ChainSent(),
              (Msgs{"00 00 00 0a 03 00 00 01 00 00 cb 0a 03 00 04 00", "00 00 00 0a 03 00 04 00 00 00 cb 0a 03 00 00 01",
                    "00 00 00 0a 03 00 01 01 00 00 cb 0a 03 00 05 00", "00 00 00 0a 03 00 05 00 00 00 cb 0a 03 00 01 01"})));
}

TEST_F(VantleTest, EngineTypesThreeAndFiveAddressTheChainWithSelectorSeven) {
    struct tCase {
        uint16_t EngineType;
        const char* Header;
    };
    Set(PreAmp(Input0).OnControl, 1);
    Set(PreAmp(Input1).OnControl, 1);
    const tVantleEQModule& eq = EQ(Input1);
    for (const tCase& k : {tCase{0, "00 00 05 18 02 00 01 01"}, tCase{2, "00 00 05 18 02 00 01 01"},
                           tCase{3, "00 00 05 18 02 70 01 00"}, tCase{5, "00 00 05 18 02 70 01 00"}}) {
        EngineState().EngineType = k.EngineType;
        EXPECT_EQ(HeaderHex(eq.GetEngineHeader(eq.BandControls[2][tVantleEQModule::bcFrequency]->ID, 0)), k.Header)
            << k.EngineType;
    }
    // The routes follow the same rule.
    EngineState().EngineType = 3;
    Sent();
    Set(PreAmp(Input1).PositionControl, 0);
    EXPECT_EQ(ChainSent(), (Msgs{"00 00 00 0a 03 70 01 00 00 00 ce 0a 03 00 01 00",
                                 "00 00 00 0a 03 00 01 00 00 00 cb 0a 03 70 01 00"}));
}

TEST_F(VantleTest, WithoutARunOrAnEngineChannelNothingIsAddressed) {
    const tVantleEQModule& eq = EQ(Input0);
    EXPECT_EQ(HeaderHex(eq.GetEngineHeader(eq.ID, 0)), "00 00 00 00 00 00 00 00");
    Ch(Input0).DataRec.VantleChannel = 5;
    tVantleEQModule loose(&Ch(Input0), eq.ID);
    EXPECT_EQ(loose.VantleChannel, 5);
    EXPECT_EQ(HeaderHex(loose.GetEngineHeader(eq.ID, 0)), "00 00 00 18 00 00 05 01");
    Ch(Input0).nAudioChannel = -1;
    EXPECT_EQ(HeaderHex(loose.GetEngineHeader(eq.ID, 0)), "00 00 00 00 00 00 00 00");
    Ch(Input0).nAudioChannel = 0;
    loose.SetVantleChannel(-1);
    Ch(Input0).DataRec.VantleChannel = -1;
}

// ==== Legs of a wider output ====

class VantleSurroundTest : public VantleFixture {
protected:
    void SetUp() override {
        VantleFixture::SetUp();
        FreeConsole();
        ChooseModel(21, false);
        Session().Console = ::testsupport::NewConsole(
            ::testsupport::ConsoleRecOf({.Inputs = {2}, .Auxes = {0, 0, 0, 0, 0, 1}, .Groups = {}}));
        SetVantleChannelsAvailable(20);
        Rec.Clear();
    }
};

TEST_F(VantleSurroundTest, ALegTakesOneChannelWhenTheLinkedLegsCouldHaveTheirs) {
    tChannel& aux = Ch(0x0500);
    ASSERT_EQ(aux.DataRec.StereoMode, 6);
    EXPECT_EQ(PreAmp(0x0500).SignalsToAllocate(false), 1);
    EXPECT_EQ(PreAmp(0x0500).SignalsToAllocate(true), 6);
    Set(PreAmp(0x0500).OnControl, 1);
    EXPECT_EQ(PreAmp(0x0500).VantleChannel, 0);
    EXPECT_EQ(VantleChannelAllocator().ChannelsAvailable, 19);

    // Five channels are left, not six for every linked leg: the next leg is refused.
    tChannel* leg = GetMultiMember(aux, 1);
    ASSERT_NE(leg, nullptr);
    auto* legPreAmp = dynamic_cast<tVantlePreAmpModule*>(leg->FindModule(mtTamblorPreAmp, 0));
    ASSERT_NE(legPreAmp, nullptr);
    VantleChannelAllocator().AssignChannels(6, 14);
    EXPECT_EQ(VantleChannelAllocator().ChannelsAvailable, 5);
    Set(legPreAmp->OnControl, 1);
    EXPECT_EQ(legPreAmp->VantleChannel, -1);
    EXPECT_EQ(Warnings.size(), 1u);
}

// A leg of a wider output gave its run to its own modules but resent only the output's,
// so that its own chain never reached the engine nor the channel's path.
TEST_F(VantleSurroundTest, ALegResendsItsOwnChain) {
    tChannel* leg = GetMultiMember(Ch(0x0500), 1);
    ASSERT_NE(leg, nullptr);
    ASSERT_GE(leg->nAudioChannel, 0);
    auto* legPreAmp = dynamic_cast<tVantlePreAmpModule*>(leg->FindModule(mtTamblorPreAmp, 0));
    ASSERT_NE(legPreAmp, nullptr);
    Set(legPreAmp->OnControl, 1);
    EXPECT_EQ(legPreAmp->VantleChannel, 0);
    EXPECT_EQ(PreAmp(0x0500).VantleChannel, -1);
    const Msgs sent = ChainSent();
    EXPECT_TRUE(Contains(sent, {"00 00 3b 16 00 00 00 01 01 00 00 00"}));
    EXPECT_TRUE(Contains(sent, {"00 00 00 0a 03 00 00 01 00 00 cb 0a 03 10 " + ToHex(std::vector<uint8_t>{
                                                                                  uint8_t(leg->nAudioChannel), 0})}));
}

}  // namespace

}  // namespace zx::test_VantleModulesTest
