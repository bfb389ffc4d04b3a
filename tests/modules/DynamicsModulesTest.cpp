// The compressor: its controllers' engine messages, band states, crossovers, de-esser centre
// and width, automatic make-up gain, all-band readouts, modes and links between channels.
// Engine messages are compared byte for byte: the 8 header bytes (sequence, parameter,
// module kind 3, band word, engine channel), then the value or the 8 route bytes.
#include <gtest/gtest.h>

#include "foundation/LinkCalls.h"
#include "tests/modules/DynamicsModulesTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_DynamicsModulesTest {

namespace {

using namespace zx;
using namespace zx::dyntest;

class CompressorTest : public DynamicsFixture {};

// A console-network double that notes what it is asked to send.
class tMirroringLinks : public tLinkCalls {
public:
    bool Mirroring = true;
    std::vector<tRTControl*> Sent;
    bool ConsoleMirroring() override { return Mirroring; }
    void NetSendControllerChange(tRTControl& Control, int32_t) override { Sent.push_back(&Control); }
};

TEST_F(CompressorTest, FactoryMakesTheCompressorOnBandZeroAndBindsItsControllers) {
    tCompressorModule& c = Comp(Input0);
    EXPECT_EQ(c.ClassName(), "tCompressorModule");
    EXPECT_EQ(Gate(Input0).ClassName(), "tGateModule");
    EXPECT_EQ(c.LoCrossoverControl->Lib->Name.str(), "comp LP crossover");
    EXPECT_EQ(c.HiCrossoverControl->Lib->Name.str(), "comp HP crossover");
    // The gain-reduction meters by band: band 1 is "GR meter 3", band 2 "GR meter 2".
    EXPECT_EQ(c.GRMeter[0]->Lib->Name.str(), "GR meter 1");
    EXPECT_EQ(c.GRMeter[1]->Lib->Name.str(), "GR meter 3");
    EXPECT_EQ(c.GRMeter[2]->Lib->Name.str(), "GR meter 2");
    EXPECT_EQ(c.ThresholdControl[1]->Lib->Name.str(), "comp thresh 2");
    EXPECT_EQ(c.InMeter[1]->ID.Parameter, 52);
    EXPECT_EQ(c.Mode(), CompressorSingleBand);
    EXPECT_FALSE(c.ProcessingActive());
    Set(c.OnControl, 1);
    EXPECT_TRUE(c.ProcessingActive());
}

TEST_F(CompressorTest, ControllersSendTheirEngineValuesInSingleBandMode) {
    struct tCase {
        uint8_t Band, Parameter;
        float Value;
        Msgs Expected;
    };
    const std::vector<tCase> cases = {
        // Thresholds as linear gains within the table's -60..0 dB.
        {0, 14, -60, {"00 00 0e 03 00 00 00 00 6f 12 83 3a"}},
        {0, 14, -70, {"00 00 0e 03 00 00 00 00 6f 12 83 3a"}},
        {0, 14, 0, {"00 00 0e 03 00 00 00 00 00 00 80 3f"}},
        {1, 14, -30, {"00 00 0e 03 01 00 00 00 e2 86 01 3d"}},
        // Ratio, attack and release as values within their tables.
        {0, 16, 50, {"00 00 10 03 00 00 00 00 00 00 48 42"}},
        {0, 16, 60, {"00 00 10 03 00 00 00 00 00 00 48 42"}},
        {2, 16, 1, {"00 00 10 03 02 00 00 00 00 00 80 3f"}},
        {0, 17, 0.1f, {"00 00 11 03 00 00 00 00 cd cc cc 3d"}},
        {0, 17, 0.5f, {"00 00 11 03 00 00 00 00 cd cc cc 3d"}},
        {1, 18, 10, {"00 00 12 03 01 00 00 00 00 00 20 41"}},
        // Make-up gain as a linear gain, at most +40 dB.
        {0, 9, 40, {"00 00 09 03 00 00 00 00 00 00 c8 42"}},
        {0, 9, 45, {"00 00 09 03 00 00 00 00 00 00 c8 42"}},
        {2, 9, 0, {}},   // already 0
        // The knee of band 0 only.
        {0, 15, 1, {"00 00 0f 03 00 00 00 00 01 00 00 00"}},
        {1, 15, 1, {}},
        // The in switch and band 0's band-in and listen tell the engine the band state.
        {0, 2, 1, {"00 00 18 03 00 00 00 00 00 00 00 00"}},
        {0, 2, 0, {"00 00 18 03 00 00 00 00 01 00 00 00"}},
        {0, 24, 1, {"00 00 18 03 00 00 00 00 01 00 00 00"}},
        {1, 3, 0, {}},
        // Automatic gain and the dynamics safe of an input channel send nothing.
        {0, 59, 1, {}},
        {0, 245, 1, {}},
    };
    tCompressorModule& c = Comp(Input0);
    for (const tCase& k : cases) {
        SCOPED_TRACE(::testing::Message() << int(k.Band) << "/" << int(k.Parameter) << " = " << k.Value);
        Set(c.FindController(k.Band, k.Parameter), k.Value);
        EXPECT_EQ(Sent(), k.Expected);
    }
    EXPECT_FALSE(Ch(Input0).DataRec.SnapshotSafe.test(5));
}

TEST_F(CompressorTest, StereoChannelSendsEverySignal) {
    tCompressorModule& c = Comp(StereoInput);
    Set(c.ThresholdControl[0], -30);
    EXPECT_EQ(Sent(), (Msgs{"00 00 0e 03 00 00 04 00 e2 86 01 3d", "00 00 0e 03 00 00 05 00 e2 86 01 3d"}));
    // A stereo input's compressors link its own two signals; the link switch changes nothing.
    Set(c.FindController(0, 20), RouteValue(Input1));
    EXPECT_EQ(Sent(), Msgs{});
}

TEST_F(CompressorTest, BandStatesInThreeBandAndDeEsserModes) {
    tCompressorModule& c = Comp(Input0);
    Set(c.OnControl, 1);
    Set(c.MultibandControl, CompressorThreeBand);
    Sent();
    // Band 1 listened: the others are muted (2); a band switched out is bypassed (1).
    Set(c.ListenControl[1], 1);
    EXPECT_EQ(Sent(), (Msgs{"00 00 18 03 00 00 00 00 02 00 00 00", "00 00 18 03 01 00 00 00 00 00 00 00",
                            "00 00 18 03 02 00 00 00 02 00 00 00"}));
    Set(c.BandOnControl[1], 0);
    EXPECT_EQ(Sent(), (Msgs{"00 00 18 03 00 00 00 00 02 00 00 00", "00 00 18 03 01 00 00 00 01 00 00 00",
                            "00 00 18 03 02 00 00 00 02 00 00 00"}));
    // The in switch out bypasses every band.
    Set(c.OnControl, 0);
    EXPECT_EQ(Sent(), (Msgs{"00 00 18 03 00 00 00 00 01 00 00 00", "00 00 18 03 01 00 00 00 01 00 00 00",
                            "00 00 18 03 02 00 00 00 01 00 00 00"}));

    // The de-esser: the two lower bands carry 1, or 2 while a band is listened.
    Set(c.OnControl, 1);
    Set(c.MultibandControl, CompressorDeEsser);
    ProcessInputQueue();   // the mode switch cleared the listens
    EXPECT_EQ(c.ListenControl[1]->OutputValue, 0.0f);
    Sent();
    Set(c.ListenControl[2], 1);
    EXPECT_EQ(Sent(), (Msgs{"00 00 18 03 00 00 00 00 02 00 00 00", "00 00 18 03 01 00 00 00 02 00 00 00",
                            "00 00 18 03 02 00 00 00 00 00 00 00"}));
    Set(c.ListenControl[2], 0);
    EXPECT_EQ(Sent(), (Msgs{"00 00 18 03 00 00 00 00 01 00 00 00", "00 00 18 03 01 00 00 00 01 00 00 00",
                            "00 00 18 03 02 00 00 00 00 00 00 00"}));
    c.BypassNodalProcessor(true);
    EXPECT_EQ(Sent(), (Msgs{"00 00 18 03 00 00 00 00 01 00 00 00", "00 00 18 03 01 00 00 00 01 00 00 00",
                            "00 00 18 03 02 00 00 00 01 00 00 00"}));
    EXPECT_TRUE(c.NodalByPass);
}

TEST_F(CompressorTest, ModeSwitchSetsTheModeDefaultsAndResends) {
    tCompressorModule& c = Comp(Input0);
    Set(c.ThresholdControl[0], -30);
    Set(c.ListenControl[0], 1);
    Sent();
    Set(c.MultibandControl, CompressorThreeBand);
    EXPECT_EQ(c.ThresholdControl[0]->OutputValue, -20.0f);
    EXPECT_EQ(c.ReleaseControl[0]->OutputValue, 0.7f);
    EXPECT_EQ(c.RatioControl[0]->OutputValue, 2.0f);
    for (tController* m : c.GRMeter) EXPECT_EQ(m->OutputValue, 255.0f);
    // The defaults first, then the resend: band switches of the single band off, band states,
    // then every controller's value.
    const Msgs sent = Sent();
    ASSERT_GE(sent.size(), 5u);
    EXPECT_EQ(Msgs(sent.begin(), sent.begin() + 5),
              (Msgs{"00 00 0e 03 00 00 00 00 cd cc cc 3d", "00 00 12 03 00 00 00 00 33 33 33 3f",
                    "00 00 10 03 00 00 00 00 00 00 00 40", "00 00 03 03 00 00 00 00 00 00 00 00",
                    "00 00 03 03 01 00 00 00 00 00 00 00"}));
    // The crossovers, then the link (none) close the resend.
    EXPECT_EQ(Msgs(sent.end() - 3, sent.end()),
              (Msgs{"00 00 05 03 01 00 00 00 00 00 7a 44", "00 00 05 03 00 00 00 00 00 00 02 43",
                    "00 00 14 03 00 00 00 00 00 00 00 00 00 00 00 00"}));
    // The listen goes off through the surface.
    EXPECT_EQ(c.ListenControl[0]->NextValue, 0.0f);
    ProcessInputQueue();
    EXPECT_EQ(c.ListenControl[0]->OutputValue, 0.0f);

    // The de-esser's band 2 and crossovers, and its faster times.
    Sent();
    Set(c.MultibandControl, CompressorDeEsser);
    const Msgs deEsser = Sent();
    ASSERT_GE(deEsser.size(), 6u);
    EXPECT_EQ(Msgs(deEsser.begin(), deEsser.begin() + 6),
              (Msgs{"00 00 0e 03 02 00 00 00 c3 55 66 3d", "00 00 11 03 02 00 00 00 0a d7 a3 3b",
                    "00 00 12 03 02 00 00 00 cd cc cc 3d", "00 00 10 03 02 00 00 00 00 00 40 40",
                    "00 00 05 03 00 00 00 00 00 40 9c 45", "00 00 05 03 01 00 00 00 00 40 1c 46"}));
    EXPECT_EQ(c.BandOnControl[0]->OutputValue, 0.0f);
    EXPECT_EQ(c.BandOnControl[2]->OutputValue, 1.0f);
    EXPECT_NEAR((*c.AttackControl[0]->CurrentResponseLUT)[0], 0.00002f, 1e-8);
    EXPECT_NEAR((*c.ReleaseControl[0]->CurrentResponseLUT)[0], 0.001f, 1e-6);
    // Back to one band: the definition's times again.
    Set(c.MultibandControl, CompressorSingleBand);
    EXPECT_EQ(c.AttackControl[0]->CurrentResponseSeed, c.AttackControl[0]->Lib->ResponseSeed);
    EXPECT_EQ(c.BandOnControl[0]->OutputValue, 1.0f);
}

TEST_F(CompressorTest, RecalledModeKeepsTheRecalledValues) {
    tCompressorModule& c = Comp(Input0);
    Set(c.ThresholdControl[0], -30);
    Sent();
    c.MultibandControl->Changes = chgFromSnapshot;
    c.MultibandControl->DirectInput(0, CompressorThreeBand);
    EXPECT_EQ(c.ThresholdControl[0]->OutputValue, -30.0f);
    EXPECT_EQ(c.RatioControl[0]->OutputValue, 3.0f);
}

TEST_F(CompressorTest, ResendTellsTheEngineTheModeOfEachBand) {
    struct tCase {
        int32_t Mode;
        Msgs First;
    };
    const tCase cases[] = {
        {CompressorSingleBand,
         {"00 00 03 03 00 00 00 00 01 00 00 00", "00 00 03 03 01 00 00 00 01 00 00 00",
          "00 00 18 03 01 00 00 00 02 00 00 00", "00 00 18 03 02 00 00 00 02 00 00 00"}},
        {CompressorThreeBand, {"00 00 03 03 00 00 00 00 00 00 00 00", "00 00 03 03 01 00 00 00 00 00 00 00"}},
        {CompressorDeEsser,
         {"00 00 03 03 00 00 00 00 00 00 00 00", "00 00 03 03 01 00 00 00 00 00 00 00",
          "00 00 18 03 01 00 00 00 01 00 00 00", "00 00 18 03 00 00 00 00 01 00 00 00"}},
    };
    tCompressorModule& c = Comp(Input0);
    for (const tCase& k : cases) {
        SCOPED_TRACE(k.Mode);
        c.MultibandControl->SetOutputValue(true, true, static_cast<float>(k.Mode));
        Sent();
        c.ResendControllers();
        const Msgs sent = Sent();
        ASSERT_GE(sent.size(), k.First.size());
        EXPECT_EQ(Msgs(sent.begin(), sent.begin() + static_cast<long>(k.First.size())), k.First);
        // The band states of the listens are not resent; the mode switch is not resent.
        EXPECT_FALSE(c.Resending);
    }
}

TEST_F(CompressorTest, GainReductionMetersFollowTheMode) {
    tCompressorModule& c = Comp(Input0);
    Set(c.MultibandControl, CompressorThreeBand);
    EXPECT_EQ(Rec.MetersAdded, (std::vector<tController*>{c.GRMeter[1], c.GRMeter[2]}));
    Rec.Clear();
    Set(c.MultibandControl, CompressorDeEsser);
    EXPECT_EQ(Rec.MetersRemoved, (std::vector<tController*>{c.GRMeter[1]}));
    EXPECT_EQ(Rec.MetersAdded, (std::vector<tController*>{c.GRMeter[2]}));
    // Band 2's meter reads the engine's band-2 reduction.
    const auto id = c.GRMeter[2]->AudioID.IDbytes();
    EXPECT_EQ(ToHex(std::vector<uint8_t>(id.begin(), id.end())), "00 00 d0 03 02 00 00 00");
    Rec.Clear();
    Set(c.MultibandControl, CompressorSingleBand);
    EXPECT_EQ(Rec.MetersRemoved, (std::vector<tController*>{c.GRMeter[1], c.GRMeter[2]}));
    EXPECT_TRUE(Rec.MetersAdded.empty());
}

TEST_F(CompressorTest, RaisedLowCrossoverPushesTheHighOne) {
    tCompressorModule& c = Comp(Input0);
    Set(c.MultibandControl, CompressorThreeBand);
    Set(c.LoCrossoverControl, 200);
    Set(c.HiCrossoverControl, 2000);
    Sent();
    Set(c.LoCrossoverControl, 3000);
    EXPECT_EQ(c.HiCrossoverControl->OutputValue, 3000.0f);
    EXPECT_EQ(Sent(), (Msgs{"00 00 05 03 00 00 00 00 00 80 3b 45", "00 00 05 03 01 00 00 00 00 80 3b 45"}));
    // A lowered high crossover pulls the low one down.
    Set(c.HiCrossoverControl, 200);
    EXPECT_EQ(c.LoCrossoverControl->OutputValue, 200.0f);
    EXPECT_EQ(Sent(), (Msgs{"00 00 05 03 01 00 00 00 00 00 48 43", "00 00 05 03 00 00 00 00 00 00 48 43"}));
    // A recalled crossover moves alone; a single-band compressor sends no crossover.
    c.LoCrossoverControl->Changes = chgFromSnapshot;
    c.LoCrossoverControl->DirectInput(0, 2000);
    EXPECT_EQ(c.HiCrossoverControl->OutputValue, 200.0f);
    Set(c.MultibandControl, CompressorSingleBand);
    Sent();
    Set(c.LoCrossoverControl, 300);
    EXPECT_EQ(Sent(), Msgs{});
}

TEST_F(CompressorTest, DeEsserCentreAndWidthMoveTheCrossoversByTableSteps) {
    tCompressorModule& c = Comp(Input0);
    Set(c.MultibandControl, CompressorDeEsser);
    tController* lo = c.LoCrossoverControl;
    tController* hi = c.HiCrossoverControl;
    const tResponseLUT& table = *lo->CurrentResponseLUT;
    const int32_t l0 = lo->ResponseLUTIndex(true, lo->OutputValue);
    const int32_t h0 = hi->ResponseLUTIndex(true, hi->OutputValue);
    // The readouts follow the crossovers.
    EXPECT_EQ(c.FreqWidthControl->OutputValue, static_cast<float>(h0 - l0));
    EXPECT_EQ(c.CentreFreqControl->OutputValue, static_cast<float>((h0 + l0) / 2));

    // Width +1: half a step rounds to none, yet each side widens by one step.
    Set(c.FreqWidthControl, c.FreqWidthControl->OutputValue + 1);
    EXPECT_EQ(lo->OutputValue, table[static_cast<size_t>(l0 - 1)]);
    EXPECT_EQ(hi->OutputValue, table[static_cast<size_t>(h0 + 1)]);
    EXPECT_EQ(c.FreqWidthControl->OutputValue, static_cast<float>(h0 - l0 + 2));
    // Width -4: two steps narrower on each side.
    Set(c.FreqWidthControl, c.FreqWidthControl->OutputValue - 4);
    EXPECT_EQ(lo->OutputValue, table[static_cast<size_t>(l0 + 1)]);
    EXPECT_EQ(hi->OutputValue, table[static_cast<size_t>(h0 - 1)]);
    // Centre -3: both move three steps down.
    Set(c.CentreFreqControl, c.CentreFreqControl->OutputValue - 3);
    EXPECT_EQ(lo->OutputValue, table[static_cast<size_t>(l0 - 2)]);
    EXPECT_EQ(hi->OutputValue, table[static_cast<size_t>(h0 - 4)]);
    // Both ends of the table hold.
    Set(c.CentreFreqControl, c.CentreFreqControl->OutputValue + 200);
    EXPECT_EQ(hi->OutputValue, table[255]);
    EXPECT_EQ(c.CentreFreqControl->OutputValue, static_cast<float>((255 + lo->ResponseLUTIndex(true, lo->OutputValue)) / 2));
}

TEST_F(CompressorTest, AutomaticGainMakesUpForALoweredThreshold) {
    tCompressorModule& c = Comp(Input0);
    Set(c.RatioControl[0], 4);
    Set(c.AutoGainControl[0], 1);
    Set(c.ThresholdControl[0], -20);
    Sent();
    Set(c.ThresholdControl[0], -30);
    EXPECT_EQ(c.GainMakeupControl[0]->OutputValue, 7.5f);
    EXPECT_EQ(Sent(), (Msgs{"00 00 0e 03 00 00 00 00 e2 86 01 3d", "00 00 09 03 00 00 00 00 96 c4 17 40"}));
    // Not for a recalled threshold, nor without the switch.
    c.ThresholdControl[0]->Changes = chgFromSnapshot;
    c.ThresholdControl[0]->DirectInput(0, -40);
    EXPECT_EQ(c.GainMakeupControl[0]->OutputValue, 7.5f);
    Set(c.AutoGainControl[0], 0);
    Set(c.ThresholdControl[0], -50);
    EXPECT_EQ(c.GainMakeupControl[0]->OutputValue, 7.5f);
}

TEST_F(CompressorTest, AllThresholdsAndAllGainsMoveEveryBand) {
    tCompressorModule& c = Comp(Input0);
    Set(c.MultibandControl, CompressorThreeBand);
    Set(c.ThresholdControl[1], -30);
    Sent();
    // The readout shows the reference band (band 2 in three-band mode).
    EXPECT_EQ(c.AllThresholdsControl->OutputValue, -20.0f);
    Set(c.AllThresholdsControl, -25);
    EXPECT_EQ(c.ThresholdControl[0]->OutputValue, -25.0f);
    EXPECT_EQ(c.ThresholdControl[1]->OutputValue, -35.0f);
    EXPECT_EQ(c.ThresholdControl[2]->OutputValue, -25.0f);
    EXPECT_EQ(c.AllThresholdsControl->OutputValue, -25.0f);
    Set(c.AllGainsControl, 2);
    for (tController* g : c.GainMakeupControl) EXPECT_EQ(g->OutputValue, 2.0f);
    EXPECT_EQ(SentOf(9), (Msgs{"00 00 09 03 00 00 00 00 78 24 a1 3f", "00 00 09 03 01 00 00 00 78 24 a1 3f",
                               "00 00 09 03 02 00 00 00 78 24 a1 3f"}));
    // A band other than the reference leaves the readout alone.
    Set(c.GainMakeupControl[0], 5);
    EXPECT_EQ(c.AllGainsControl->OutputValue, 2.0f);
    Set(c.GainMakeupControl[2], 5);
    EXPECT_EQ(c.AllGainsControl->OutputValue, 5.0f);
}

TEST_F(CompressorTest, LinkedCompressorsFollowEachOtherBothWaysAndUnlinkCleanly) {
    tCompressorModule& a = Comp(Input0);
    tCompressorModule& b = Comp(Input1);
    tController* linkA = a.FindController(0, 20);
    tController* linkB = b.FindController(0, 20);

    // Linked from the first channel: the other points back; each engine signal takes the
    // other's engine channel (8 bytes: the channel as 32 bits and its sign extension).
    Set(linkA, RouteValue(Input1));
    EXPECT_EQ(SingleBits(linkB->OutputValue), RouteOf(Input0));
    EXPECT_EQ(Sent(), (Msgs{"00 00 14 03 00 00 00 00 00 00 00 00 00 00 00 00",
                            "00 00 14 03 00 00 01 00 01 00 00 00 00 00 00 00",
                            "00 00 14 03 00 00 01 00 00 00 00 00 00 00 00 00",
                            "00 00 14 03 00 00 00 00 01 00 00 00 00 00 00 00"}));
    // Unlinked: both go back to their own signal.
    Set(linkA, 0);
    EXPECT_EQ(linkB->OutputValue, 0.0f);
    EXPECT_EQ(Sent(), (Msgs{"00 00 14 03 00 00 01 00 01 00 00 00 00 00 00 00",
                            "00 00 14 03 00 00 00 00 00 00 00 00 00 00 00 00"}));

    // Linked from the second channel: the first follows, and unlinks with it.
    Set(linkB, RouteValue(Input0));
    EXPECT_EQ(SingleBits(linkA->OutputValue), RouteOf(Input1));
    Set(linkB, 0);
    EXPECT_EQ(linkA->OutputValue, 0.0f);
}

TEST_F(CompressorTest, MirroringPassesTheOtherSidesLinkToThePeers) {
    tMirroringLinks links;
    tUpwardOverride<tLinkCalls> registered(&links);
    tController* linkA = Comp(Input0).FindController(0, 20);
    tController* linkB = Comp(Input1).FindController(0, 20);
    Set(linkA, RouteValue(Input1));
    Set(linkA, 0);
    EXPECT_EQ(links.Sent, (std::vector<tRTControl*>{linkB, linkB}));
    links.Mirroring = false;
    Set(linkA, RouteValue(Input1));
    EXPECT_EQ(links.Sent.size(), 2u);
}

TEST_F(CompressorTest, LinkToAChannelWhoseGateRunsInAnotherModeFails) {
    tController* linkA = Comp(Input0).FindController(0, 20);
    tController* linkC = Comp(Input2).FindController(0, 20);
    Set(Gate(Input2).GateModeControl, GateModeDucker);
    Sent();
    Set(linkA, RouteValue(Input2));
    EXPECT_EQ(linkA->OutputValue, 0.0f);
    EXPECT_EQ(linkC->OutputValue, 0.0f);
    // The engine keeps the unlinked route.
    EXPECT_EQ(Sent(), (Msgs{"00 00 14 03 00 00 00 00 00 00 00 00 00 00 00 00",
                            "00 00 14 03 00 00 00 00 00 00 00 00 00 00 00 00"}));
    // A channel that does not exist cannot be linked either.
    Set(linkA, RouteValue(0x0130));
    EXPECT_EQ(linkA->OutputValue, 0.0f);
}

TEST_F(CompressorTest, GateModeChangeDropsALinkToAnotherMode) {
    tController* linkA = Comp(Input0).FindController(0, 20);
    tController* linkB = Comp(Input1).FindController(0, 20);
    Set(linkA, RouteValue(Input1));
    ASSERT_EQ(SingleBits(linkB->OutputValue), RouteOf(Input0));
    Settle();
    Set(Gate(Input1).GateModeControl, GateModeDucker);
    ProcessInputQueue();
    EXPECT_EQ(linkB->OutputValue, 0.0f);
    EXPECT_EQ(linkA->OutputValue, 0.0f);
}

TEST_F(CompressorTest, LinkToAMemberOfAStereoAuxUsesTheMemberChannel) {
    // Member 1 of the stereo aux is its buss channel.
    tChannel& leg = Ch(Ch(StereoAux).DataRec.BussID);
    tController* linkAux = Comp(Aux0).FindController(0, 20);
    ASSERT_NE(leg.FindModule(mtDynamics, 0), nullptr);
    Set(linkAux, RouteValue(StereoAux, 1));
    tController* linkLeg = leg.FindController(mtDynamics, 0, 20);
    EXPECT_EQ(SingleBits(linkLeg->OutputValue), RouteOf(Aux0));
    // The aux's signal takes the leg's engine channel.
    const Msgs sent = Sent();
    ASSERT_FALSE(sent.empty());
    const std::vector<uint8_t> last = Hex(sent.back());
    EXPECT_EQ(last[8], static_cast<uint8_t>(leg.nAudioChannel));
    EXPECT_EQ(ToHex(std::vector<uint8_t>(last.begin(), last.begin() + 8)), "00 00 14 03 00 10 02 00");
}

TEST_F(CompressorTest, StereoInputLinksItsTwoSignalsOnResend) {
    Comp(StereoInput).ResendControllers();
    const Msgs sent = Sent();
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(Msgs(sent.end() - 2, sent.end()),
              (Msgs{"00 00 14 03 00 00 04 00 05 00 00 00", "00 00 14 03 00 00 05 00 04 00 00 00"}));
}

}  // namespace

}  // namespace zx::test_DynamicsModulesTest
