// The rules of the Tamblor modules beyond one message per controller: the pre-amp's and the
// dynamics' mode defaults (and what a recall or resend leaves alone), the EQ's curves, the
// compressor's modes, ratio switch and stereo link, the gate's modes and its key.
#include <gtest/gtest.h>

#include "tests/modules/VantleModulesTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_VantleModulesTest_Rules {

namespace {

using namespace zx;
using namespace zx::vantletest;

// Gives the tests a console on which the first input already holds a Tamblor run, with the message
// list emptied. Set makes a change as a user would and Recall as a snapshot would; many of the
// rules below are the difference between the two.
class VantleRulesTest : public VantleFixture {
protected:
    void SetUp() override {
        VantleFixture::SetUp();
        // With the pre-amp on, the chain has a channel before a test begins. Its dynamics are left
        // off, so a test that needs one of them on switches it itself.
        Set(PreAmp(Input0).OnControl, 1);
        Sent();
    }
    // A change as a recall makes it.
    static void Recall(tController* c, float v) {
        // An ASSERT leaves only the function it stands in: on a null controller this helper
        // returns, and the calling test goes on with the failure recorded.
        ASSERT_NE(c, nullptr);
        // The mark has to be set before the input, because the modules look at where a change
        // comes from while they process it.
        c->Changes = chgFromSnapshot;
        c->DirectInput(0, v);
    }
};

// ==== Pre-amp ====

TEST_F(VantleRulesTest, ANewPreAmpTypeResetsTheSettingsButARecallOnlyResendsThem) {
    // Both values are moved away from the defaults, 0.5 and -6, and the position and safe are
    // changed too, so that a reset and the lack of one can be told apart.
    tVantlePreAmpModule& p = PreAmp(Input0);
    Set(C(p, 0, 27), 0.25f);
    Set(C(p, 0, 60), 6);
    Set(p.PositionControl, 0);
    Set(p.SafeControl, 1);
    Recall(C(p, 0, 59), 2);
    EXPECT_EQ(C(p, 0, 27)->OutputValue, 0.25f);
    EXPECT_TRUE(Contains(ChainSent(), {"00 00 1b 16 00 00 00 01 00 00 80 3e"}));

    // The same controller changed by a user: now the settings fall back to their defaults, 0.25 to
    // 0.5 and 6 to -6.
    Set(C(p, 0, 59), 3);
    EXPECT_EQ(C(p, 0, 27)->OutputValue, 0.5f);
    EXPECT_EQ(C(p, 0, 60)->OutputValue, -6.0f);
    // Its own switch, type, position and safe stay.
    EXPECT_EQ(p.OnControl->OutputValue, 1.0f);
    // The position 0 and the safe 1 set above would be lost if the reset ran over all of the
    // module's controllers.
    EXPECT_EQ(p.PositionControl->OutputValue, 0.0f);
    EXPECT_EQ(p.SafeControl->OutputValue, 1.0f);
    EXPECT_EQ(C(p, 0, 59)->OutputValue, 3.0f);
}

TEST_F(VantleRulesTest, APreAmpResendChangesNothingAndRoutesTheChainLast) {
    tVantlePreAmpModule& p = PreAmp(Input0);
    // A value other than the default, so that a resend that reset the settings would show.
    Set(C(p, 0, 27), 0.25f);
    Sent();
    p.ResendControllers();
    EXPECT_EQ(C(p, 0, 27)->OutputValue, 0.25f);
    const Msgs sent = ChainSent();
    // Both front and end - 2 need elements to be there, so a short list ends the test before they
    // are used.
    ASSERT_GE(sent.size(), 2u);
    // The type leads the resend, as it does when the type changes.
    EXPECT_EQ(sent.front(), "00 00 3b 16 00 00 00 01 01 00 00 00");
    // The closing pair is the one that position 3 sends. Only the first message and the last two
    // are pinned down, so the settings between them may change order without failing this test.
    EXPECT_EQ(Msgs(sent.end() - 2, sent.end()),
              (Msgs{"00 00 00 0a 03 00 00 01 00 00 cb 0a 03 00 00 00", "00 00 00 0a 03 00 00 00 00 00 cb 0a 03 00 00 01"}));
}

// ==== EQ ====

TEST_F(VantleRulesTest, EachEQBandOffersCurveOneAndItsOwnCurve) {
    tVantleEQModule& eq = EQ(Input0);
    // Asked is the value put into the curve controller and Result the one it must hold afterwards;
    // only two results are possible for a band.
    struct tCase {
        uint8_t Band;
        float Asked, Result;
    };
    const tCase cases[] = {
        // Band 0's own curve is 4: another value switches to it, or back to 1 from it.
        {0, 9, 4}, {0, 9, 1}, {0, 2, 4}, {0, 4, 4}, {0, 1, 1},
        {3, 4, 3}, {3, 0, 1},
        {1, 4, 9}, {1, 4, 1},
        {2, 3, 9}, {2, 1, 1},
    };
    // The cases run in order on the same bands, and the result depends on the curve a band already
    // has. Band 0 asked for 9 goes from 1 to 4, and asked for 9 again goes back to 1; asked for 4
    // while on 4 it stays. Reordering the cases therefore breaks them.
    for (const tCase& k : cases) {
        SCOPED_TRACE(::testing::Message() << int(k.Band) << ": " << k.Asked);
        Set(eq.BandControls[k.Band][tVantleEQModule::bcCurve], k.Asked);
        EXPECT_EQ(eq.BandControls[k.Band][tVantleEQModule::bcCurve]->OutputValue, k.Result);
    }
}

TEST_F(VantleRulesTest, AMiddleBandsOwnCurveTakesItsGainToZero) {
    tVantleEQModule& eq = EQ(Input0);
    tController* gain = eq.BandControls[1][tVantleEQModule::bcGain];
    tController* q = eq.BandControls[1][tVantleEQModule::bcQ];
    // Gain and quality factor both get a value first, to show that the curve clears the one and
    // leaves the other.
    Set(gain, 6);
    Set(q, 2);
    Settle();
    // Empties the list so that the comparison below holds only what the curve change sends.
    Sent();
    Set(eq.BandControls[1][tVantleEQModule::bcCurve], 9);
    EXPECT_EQ(gain->OutputValue, 0.0f);
    EXPECT_EQ(q->OutputValue, 2.0f);
    // The zero gain goes out before the new curve, so the engine does not get curve 9 while it
    // still holds the gain of 6.
    EXPECT_EQ(ChainSent(), (Msgs{"00 00 07 18 01 00 00 01 00 00 00 00", "00 00 04 18 01 00 00 01 09 00 00 00"}));

    // From a recall the gain takes the value without sending it.
    Set(eq.BandControls[1][tVantleEQModule::bcCurve], 1);
    // The gain was zeroed above, so it is raised again; otherwise the recall would have nothing to
    // clear.
    Set(gain, 6);
    Settle();
    Sent();
    Recall(eq.BandControls[1][tVantleEQModule::bcCurve], 9);
    EXPECT_EQ(gain->OutputValue, 0.0f);
    EXPECT_EQ(ChainSent(), Msgs{"00 00 04 18 01 00 00 01 09 00 00 00"});
}

TEST_F(VantleRulesTest, ShelvesHoldTheirQualityFactorAtMost085) {
    tVantleEQModule& eq = EQ(Input0);
    tController* q = eq.BandControls[0][tVantleEQModule::bcQ];
    // The factor of 2 is set while the band is still on curve 1, so the limit has to be applied by
    // the curve change itself and not only when the factor moves.
    Set(q, 2);
    Set(eq.BandControls[0][tVantleEQModule::bcCurve], 4);
    EXPECT_EQ(q->OutputValue, 0.85f);
    Sent();
    // On a shelf a request above the limit is not refused: 4 is stored and sent as 0.85 (9a 99 59
    // 3f). The 0.5 that follows passes unaltered, so only the upper end is held.
    Set(q, 4);
    EXPECT_EQ(q->OutputValue, 0.85f);
    EXPECT_EQ(ChainSent(), Msgs{"00 00 06 18 00 00 00 01 9a 99 59 3f"});
    Set(q, 0.5f);
    EXPECT_EQ(ChainSent(), Msgs{"00 00 06 18 00 00 00 01 00 00 00 3f"});
}

// ==== Compressor ====

TEST_F(VantleRulesTest, ACompressorModeChangeResetsEverythingButItsSwitches) {
    tVantleCompressorModule& c = Comp(Input0);
    // The in switch and controller 71 are the two expected to survive; controller 14 and the ratio
    // are moved so that their return to -20 and 3 can be seen.
    Set(c.OnControl, 1);
    Set(C(c, 0, 71), 0.5f);
    Set(C(c, 0, 14), -40);
    Set(c.RatioControl, 10);
    Sent();
    Set(c.ModeControl, 3);
    // The reset values show up again in the message list: -20 as 00 00 a0 c1 and the ratio 3 as 00
    // 00 40 40. The two controllers that are kept, the in switch and 71, have no message there.
    EXPECT_EQ(C(c, 0, 14)->OutputValue, -20.0f);
    EXPECT_EQ(c.RatioControl->OutputValue, 3.0f);
    EXPECT_EQ(C(c, 0, 71)->OutputValue, 0.5f);
    EXPECT_EQ(c.OnControl->OutputValue, 1.0f);
    // The mode, then every setting the mode takes, in list order, then the link.
    EXPECT_EQ(ChainSent(), (Msgs{
                               "00 00 0b 19 00 00 00 01 03 00 00 00",
                               "00 00 4b 19 00 00 00 01 01 00 00 00",
                               "00 00 0e 19 00 00 00 01 00 00 a0 c1",
                               "00 00 0f 19 00 00 00 01 01 00 00 00",
                               "00 00 11 19 00 00 00 01 0a d7 23 3c",
                               "00 00 12 19 00 00 00 01 00 00 80 3e",
                               "00 00 10 19 00 00 00 01 00 00 40 40",
                               "00 00 09 19 00 00 00 01 00 00 00 00",
                               "00 00 17 19 00 00 00 01 00 00 00 00",
                               "00 00 05 19 00 00 00 01 00 00 a0 41",
                               "00 00 05 19 01 00 00 01 00 40 9c 46",
                               "00 00 03 19 00 00 00 01 01 00 00 00",
                               "00 00 03 19 01 00 00 01 01 00 00 00",
                               "00 00 16 19 00 00 00 01 00 00 00 00",
                               "00 00 3f 19 00 00 00 01 00 00 00 00",
                               "00 00 3f 1a 00 00 00 01 00 00 00 00",
                           }));
}

// The module has more modes than the engine is sent: 1 and 2 go out as 5, 6 and 7 as 8, and 9 as
// 0. Modes 0 and 3 keep their number.
TEST_F(VantleRulesTest, CompressorModesOutsideTheEngineRangeAreSentAsTheirNeighbours) {
    tVantleCompressorModule& c = Comp(Input0);
    struct tCase {
        float Mode;
        // The low byte of the four-byte value, completed with three zero bytes below.
        uint8_t Sent;
    };
    for (const tCase& k : {tCase{1, 5}, tCase{2, 5}, tCase{3, 3}, tCase{6, 8}, tCase{7, 8}, tCase{9, 0}, tCase{0, 0}}) {
        SCOPED_TRACE(k.Mode);
        Set(c.ModeControl, k.Mode);
        const Msgs sent = ChainSent();
        ASSERT_FALSE(sent.empty());
        // Only the first message is compared, as the mode is sent ahead of the settings that
        // follow it.
        EXPECT_EQ(sent.front(), "00 00 0b 19 00 00 00 01 " + ToHex(std::vector<uint8_t>{k.Sent, 0, 0, 0}));
    }
}

TEST_F(VantleRulesTest, AResentOrRecalledCompressorModeKeepsTheSettings) {
    tVantleCompressorModule& c = Comp(Input0);
    Set(C(c, 0, 14), -40);
    // A user's change to mode 3 would take controller 14 back to -20; the recall has to leave it
    // at -40, because the snapshot brings its own settings.
    Recall(c.ModeControl, 3);
    EXPECT_EQ(C(c, 0, 14)->OutputValue, -40.0f);
    EXPECT_TRUE(Contains(ChainSent(), {"00 00 0e 19 00 00 00 01 00 00 20 c2"}));
    c.ResendControllers();
    EXPECT_EQ(C(c, 0, 14)->OutputValue, -40.0f);
    // The flag marks a resend in progress and must be down again once the call has returned.
    EXPECT_FALSE(c.Resending);
}

TEST_F(VantleRulesTest, TheLimiterModeRunsItsOwnTimes) {
    tVantleCompressorModule& c = Comp(Input0);
    Set(c.ModeControl, 4);
    // The seed is dereferenced below, so a null one ends the test here.
    ASSERT_NE(c.AttackControl->CurrentResponseSeed, nullptr);
    EXPECT_EQ(c.AttackControl->CurrentResponseSeed->CurveType, cv_RevLog10);
    EXPECT_EQ(c.AttackControl->CurrentResponseSeed->ResponsePoints[0].Value, 0.00035f);
    EXPECT_EQ(c.AttackControl->CurrentResponseSeed->ResponsePoints[1].Value, 0.005f);
    EXPECT_EQ(c.ReleaseControl->CurrentResponseSeed->ResponsePoints[0].Value, 0.04f);
    EXPECT_EQ(c.ReleaseControl->CurrentResponseSeed->ResponsePoints[1].Value, 1.05f);
    // The range and the default have to change together: the 0.01 of mode 0 lies above this mode's
    // upper end of 0.005, while 0.0008 lies within it.
    EXPECT_EQ(c.AttackControl->OutputValue, 0.0008f);
    EXPECT_NE(c.AttackControl->CurrentResponseLUT, nullptr);

    Set(c.ModeControl, 0);
    // Compares pointers: leaving the limiter mode must bring back the definition's own seed, not a
    // copy with equal values.
    EXPECT_EQ(c.AttackControl->CurrentResponseSeed, c.AttackControl->Lib->ResponseSeed);
    EXPECT_EQ(c.ReleaseControl->CurrentResponseSeed, c.ReleaseControl->Lib->ResponseSeed);
    EXPECT_EQ(c.AttackControl->OutputValue, 0.01f);
}

TEST_F(VantleRulesTest, AModeChangeEndsTheSideChainListen) {
    tVantleCompressorModule& c = Comp(Input0);
    Set(c.ListenControl, 1);
    // The change is marked as a recall, which keeps the settings; the listen has to end all the
    // same.
    c.ModeControl->Changes = chgFromSnapshot;
    c.ModeControl->DirectInput(0, 5);
    Settle();
    EXPECT_EQ(c.ListenControl->OutputValue, 0.0f);
}

// Validity goes by the module's mode, not by the number sent to the engine. Mode 6 is sent as 8,
// yet parameter 80 is valid in 8 alone; mode 1 is sent as 5, yet 72 is valid in 5 alone.
TEST_F(VantleRulesTest, ParametersTheEngineTakesInEachMode) {
    struct tCase {
        uint8_t Parameter;
        std::vector<int32_t> Modes;   // of 0..8
    };
    const tCase cases[] = {
        {9, {0, 1, 2, 3, 5, 6, 7}}, {83, {}},           {14, {0, 1, 2, 3, 4, 5, 6, 7}}, {18, {0, 1, 2, 3, 4, 5, 6, 7}},
        {55, {0, 3, 5, 8}},         {65, {4}},          {74, {4}},                      {77, {4}},
        {70, {0}},                  {72, {5}},          {73, {5}},                      {80, {8}},
        {82, {8}},                  {2, {0, 1, 2, 3, 4, 5, 6, 7, 8}},                    {71, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
    };
    // Tries each of the 15 parameters in all nine modes, 135 checks, so a mode missing from a list
    // must be refused just as a listed one must be accepted. Parameter 83 has an empty list and is
    // refused throughout.
    for (const tCase& k : cases)
        for (int32_t m = 0; m <= 8; ++m)
            EXPECT_EQ(tVantleCompressorModule::ParameterValid(k.Parameter, m),
                      std::find(k.Modes.begin(), k.Modes.end(), m) != k.Modes.end())
                << int(k.Parameter) << " in mode " << m;
}

TEST_F(VantleRulesTest, AStereoInputAlwaysLinksAndAMonoOneNever) {
    tVantleCompressorModule& stereo = Comp(StereoInput);
    // The mode change resets the settings, and the link must come out on for a stereo input.
    // Switching it off afterwards is undone in the same way.
    Set(stereo.ModeControl, 3);
    EXPECT_EQ(stereo.StereoLinkControl->OutputValue, 1.0f);
    Set(stereo.StereoLinkControl, 0);
    EXPECT_EQ(stereo.StereoLinkControl->OutputValue, 1.0f);

    // A link left on a mono channel goes off when the channel takes its run.
    tVantleCompressorModule& mono = Comp(Input1);
    // Stores the link directly, because Set would already have corrected it on a mono channel.
    // Input1 is used since its chain is still off, so switching its compressor on below is what
    // takes the run.
    mono.StereoLinkControl->SetOutputValue(true, false, 1.0f);
    Set(mono.OnControl, 1);
    EXPECT_EQ(mono.StereoLinkControl->OutputValue, 0.0f);
}

TEST_F(VantleRulesTest, AStereoAuxAndItsBussLinkTogether) {
    tChannel& aux = Ch(StereoAux);
    // A stereo aux is spread over more than one channel; member 1 is the buss whose link has to
    // follow.
    tChannel* buss = GetMultiMember(aux, 1);
    ASSERT_NE(buss, nullptr);
    tController* bussLink = buss->FindController(mtTamblorDyn1, 0, 63);
    ASSERT_NE(bussLink, nullptr);
    Set(Comp(StereoAux).StereoLinkControl, 1);
    EXPECT_EQ(Comp(StereoAux).StereoLinkControl->OutputValue, 1.0f);
    EXPECT_EQ(bussLink->OutputValue, 1.0f);
    // The link is followed both ways: the aux moved the buss above, and here the buss moves the
    // aux.
    Set(bussLink, 0);
    EXPECT_EQ(Comp(StereoAux).StereoLinkControl->OutputValue, 0.0f);
    // A mono aux does not link.
    Set(Comp(Aux0).StereoLinkControl, 1);
    EXPECT_EQ(Comp(Aux0).StereoLinkControl->OutputValue, 0.0f);
}

// ==== Gate ====

TEST_F(VantleRulesTest, GateModesTakeTheirDefaults) {
    // The mode is sent as its number plus one, so 1 goes out as 2, 2 as 3 and 0 as 1. In all three
    // lists parameter 14 appears twice, once among the settings and once more at the very end.
    tVantleGateModule& g = Gate(Input0);
    // The ducker.
    Set(g.GateModeControl, 1);
    EXPECT_EQ(ChainSent(), (Msgs{"00 00 0b 1a 00 00 00 01 02 00 00 00", "00 00 11 1a 00 00 00 01 0a d7 a3 3b",
                                 "00 00 12 1a 00 00 00 01 cd cc cc 3e", "00 00 13 1a 00 00 00 01 0a d7 a3 3d",
                                 "00 00 0a 1a 00 00 00 01 00 00 70 41", "00 00 0e 1a 00 00 00 01 00 00 a0 c1",
                                 "00 00 0e 1a 00 00 00 01 00 00 a0 c1"}));
    // The meter's resting value depends on the mode: 0 for the ducker and the gate, 255 for MSE.
    EXPECT_EQ(g.GateMeter->OutputValue, 0.0f);
    EXPECT_EQ(RemoteMeters, std::vector<tController*>{g.GateMeter});

    // MSE: no times; its own range.
    Set(g.GateModeControl, 2);
    EXPECT_EQ(ChainSent(), (Msgs{"00 00 0b 1a 00 00 00 01 03 00 00 00", "00 00 0e 1a 00 00 00 01 00 00 a0 c1",
                                 "00 00 0a 1a 00 00 00 01 00 00 20 41", "00 00 4c 1a 00 00 00 01 01 00 00 00",
                                 "00 00 0e 1a 00 00 00 01 00 00 a0 c1"}));
    EXPECT_EQ(g.GateMeter->OutputValue, 255.0f);
    ASSERT_NE(g.RangeControl->CurrentResponseSeed, nullptr);
    // MSE's range ends at 40, and its default of 10 (00 00 20 41) lies within it.
    EXPECT_EQ(g.RangeControl->CurrentResponseSeed->ResponsePoints[1].Value, 40.0f);

    // Back to the gate: the definition's values and range.
    Set(g.GateModeControl, 0);
    EXPECT_EQ(ChainSent(), (Msgs{"00 00 0b 1a 00 00 00 01 01 00 00 00", "00 00 11 1a 00 00 00 01 6f 12 03 3b",
                                 "00 00 12 1a 00 00 00 01 29 5c 0f 3e", "00 00 13 1a 00 00 00 01 29 5c 0f 3e",
                                 "00 00 0a 1a 00 00 00 01 00 00 20 42", "00 00 0e 1a 00 00 00 01 00 00 a0 c1",
                                 "00 00 0e 1a 00 00 00 01 00 00 a0 c1"}));
    EXPECT_EQ(g.RangeControl->CurrentResponseSeed, g.RangeControl->Lib->ResponseSeed);
    EXPECT_EQ(g.GateMeter->OutputValue, 0.0f);
}

TEST_F(VantleRulesTest, AResentGateSendsItsKeyFirstAndResetsNothing) {
    tVantleGateModule& g = Gate(Input0);
    Set(g.GateModeControl, 1);
    // The ducker's own attack is 0.005, so 0.05 would be lost if the resend treated the mode as a
    // new one.
    Set(g.AttackControl, 0.05f);
    Set(g.KeyRouteControl, RouteValue(Input1));
    Sent();
    g.ResendControllers();
    EXPECT_EQ(g.AttackControl->OutputValue, 0.05f);
    const Msgs sent = ChainSent();
    ASSERT_GE(sent.size(), 2u);
    // Only the key's place is fixed; the mode, sent as 2, may stand anywhere after it.
    EXPECT_EQ(sent[0], "00 00 00 1a 00 00 00 01 00 00 cb 0a 03 00 01 00");
    EXPECT_TRUE(Contains(sent, {"00 00 0b 1a 00 00 00 01 02 00 00 00"}));
    EXPECT_FALSE(g.Resending);
}

TEST_F(VantleRulesTest, AKeyFromASocketUsesTheSocket) {
    tVantleGateModule& g = Gate(Input0);
    factorytest::tTestSocketModule& socket = Socket(Socket3);
    Set(g.KeyRouteControl, RouteValue(Socket3));
    EXPECT_EQ(ChainSent(), Msgs{"00 00 00 1a 00 00 00 01 00 00 ce 09 0b 00 03 00"});
    // The test socket logs each call that claims or releases it, and the log keeps growing through
    // the test. The sizes are asserted before the entries are indexed.
    ASSERT_EQ(socket.Uses.size(), 1u);
    EXPECT_EQ(socket.Uses[0].By, &g);
    EXPECT_TRUE(socket.Uses[0].InUse);
    EXPECT_FALSE(socket.Uses[0].FromSnapshot);
    Set(g.KeyRouteControl, 0);
    ASSERT_EQ(socket.Uses.size(), 2u);
    EXPECT_FALSE(socket.Uses[1].InUse);
    // From a recall the socket is told so.
    Recall(g.KeyRouteControl, RouteValue(Socket3));
    ASSERT_EQ(socket.Uses.size(), 3u);
    EXPECT_TRUE(socket.Uses[2].FromSnapshot);
}

TEST_F(VantleRulesTest, ARefusedKeyIsClearedWithTheCompressorsSideChain) {
    tVantleGateModule& g = Gate(Input0);
    tController* compKey = C(Comp(Input0), 0, 55);
    // The gate holds a pointer to the compressor's side-chain switch, which is how a refusal in
    // one module can switch off something in the other.
    EXPECT_EQ(g.CompressorKeyOnControl, compKey);
    Set(compKey, 1);
    Sent();
    factorytest::tTestSocketModule::Refuse = true;
    // A refused key leaves no trace: the controller returns to 0, a source of zeros is sent, and
    // then the compressor's side chain is switched off, in that order.
    Set(g.KeyRouteControl, RouteValue(Socket3));
    EXPECT_EQ(g.KeyRouteControl->OutputValue, 0.0f);
    EXPECT_EQ(compKey->OutputValue, 0.0f);
    EXPECT_EQ(ChainSent(), (Msgs{"00 00 00 1a 00 00 00 01 00 00 00 00 00 00 00 00", "00 00 16 19 00 00 00 01 00 00 00 00"}));
    // A key from a channel that does not exist is refused too.
    Set(g.KeyRouteControl, RouteValue(0x01F0));
    EXPECT_EQ(g.KeyRouteControl->OutputValue, 0.0f);
}

TEST_F(VantleRulesTest, AKeyFromALegOfAStereoAuxComesFromThatLegsBuss) {
    tVantleGateModule& g = Gate(Input0);
    tChannel* buss = GetMultiMember(Ch(StereoAux), 1);
    ASSERT_NE(buss, nullptr);
    // The expected strings contain these two numbers, 04 and 05, so the console must have given
    // the aux and its buss exactly these audio channels.
    ASSERT_EQ(Ch(StereoAux).nAudioChannel, 4);
    ASSERT_EQ(buss->nAudioChannel, 5);
    // Leg 1 is the aux's first buss.
    Set(g.KeyRouteControl, RouteValue(StereoAux, 1));
    EXPECT_EQ(ChainSent(), Msgs{"00 00 00 1a 00 00 00 01 00 00 cb 0a 03 10 05 00"});
    // Without a leg the aux's own audio channel 4 is the source, where leg 1 gave the buss's
    // channel 5; the rest of the address is the same.
    Set(g.KeyRouteControl, RouteValue(StereoAux));
    EXPECT_EQ(ChainSent(), Msgs{"00 00 00 1a 00 00 00 01 00 00 cb 0a 03 10 04 00"});
    // A leg the aux does not have gives no source.
    Set(g.KeyRouteControl, RouteValue(StereoAux, 2));
    EXPECT_EQ(ChainSent(), Msgs{"00 00 00 1a 00 00 00 01 00 00 00 00 00 00 00 00"});
    // Sockets' keys are re-sent through the module: the gate re-sends its own.
    static_cast<tModule&>(g).SendKeyRoute(RouteOf(StereoAux, 1));
    EXPECT_EQ(ChainSent(), Msgs{"00 00 00 1a 00 00 00 01 00 00 cb 0a 03 10 05 00"});
}

}  // namespace

}  // namespace zx::test_VantleModulesTest_Rules
