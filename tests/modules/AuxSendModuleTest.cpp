// The aux send: node on, level, pan and source point against the engine messages written
// out by hand; KLANG, the nodal processor, the node solo and the pan link.
#include <gtest/gtest.h>

#include <algorithm>

#include "foundation/ChannelQueries.h"
#include "foundation/RTControls.h"
#include "tests/modules/SendModulesTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_AuxSendModuleTest {

using namespace zx;
using namespace zx::sendtest;
using Msgs = std::vector<std::string>;

namespace {

class AuxSendTest : public SendFixture {
protected:
    // The send's level, pan, on and pre-post as a case starts from them.
    void Preset(tAuxSendModule& s, float Level, float Pan, float On, float PrePost = 0) {
        Hold(*s.GainControl, Level);
        Hold(*s.PanControl, Pan);
        Hold(*s.OnControl, On);
        Hold(*s.MuteControl, On == 0 ? 1.0f : 0.0f);
        Hold(*s.PrePostControl, PrePost);
    }
    // The level message of input 0's send to aux 0.
    static std::string MonoLevel(const char* Value) { return "00 00 24 04 04 00 00 00 " + std::string(Value); }
};

TEST_F(AuxSendTest, FactoryMakesTheSendsWithTheirAuxBusses) {
    tAuxSendModule& mono = AuxSend(Input0, 0);
    EXPECT_EQ(mono.ClassName(), "tAuxSendModule");
    EXPECT_EQ(mono.AuxBussID, 4);
    EXPECT_EQ(mono.AuxStereoMode, 1);
    EXPECT_EQ(mono.GainControl->ID.Parameter, 1);
    EXPECT_EQ(mono.GainControl->ID.Band, 0);
    EXPECT_EQ(mono.KlangSoloControl->ID.Parameter, 17);
    tAuxSendModule& stereo = AuxSend(Input0, 2);
    EXPECT_EQ(stereo.AuxBussID, 6);
    EXPECT_EQ(stereo.AuxStereoMode, 2);
    EXPECT_EQ(stereo.NodalInsertControl->ID.Band, 2);
    // The stereo aux's second signal is its buss leg, the next engine buss.
    EXPECT_EQ(Ch(StereoAuxLeg).nAudioChannel, 7);
    EXPECT_EQ(GroupSend(Input0).ClassName(), "tGroupSendModule");
    EXPECT_EQ(MatrixSend(TalkbackInput, 1).ClassName(), "tMatrixSendModule");
    EXPECT_EQ(Panner(Input0).ClassName(), "tPannerModule");
}

// Each case starts from (level, pan, on, pre-post), changes one controller and compares
// every engine message with the bytes the node needs.
TEST_F(AuxSendTest, ControllersSendTheirNodeMessages) {
    struct tCase {
        const char* Name;
        uint16_t Channel;
        uint8_t Aux;
        float Level, Pan, On, PrePost;
        uint8_t Parameter;
        float Value;
        Msgs Expected;
    };
    const std::string monoLevel = "00 00 24 04 04 00 00 00 ";
    const tCase cases[] = {
        // A mono input into the mono aux (buss 4).
        {"level 0 dB", Input0, 0, -150, 0, 1, 0, 1, 0, {monoLevel + F1}},
        {"level closed", Input0, 0, 0, 0, 1, 0, 1, -150, {monoLevel + F0}},
        {"level +15 dB held at +10", Input0, 0, 0, 0, 1, 0, 1, 15, {monoLevel + "c2 62 4a 40"}},
        {"pan into a mono aux", Input0, 0, 0, 0, 1, 0, 3, 0.5f, {}},
        {"on", Input0, 0, 0, 0, 0, 0, 2, 1, {"00 00 25 04 04 00 00 00 00 00 00 00"}},
        {"off", Input0, 0, 0, 0, 1, 0, 2, 0, {"00 00 25 04 04 00 00 00 01 00 00 00"}},
        {"mute", Input0, 0, 0, 0, 1, 0, 6, 1, {"00 00 25 04 04 00 00 00 01 00 00 00"}},
        {"unmute", Input0, 0, 0, 0, 0, 0, 6, 0, {"00 00 25 04 04 00 00 00 00 00 00 00"}},
        {"pre-post 1", Input0, 0, 0, 0, 1, 0, 4, 1, {"00 00 26 04 04 00 00 00 00 12 00 00"}},
        {"pre-post 2", Input0, 0, 0, 0, 1, 0, 4, 2, {"00 00 26 04 04 00 00 00 00 16 00 00"}},
        {"pre-post 3", Input0, 0, 0, 0, 1, 0, 4, 3, {"00 00 26 04 04 00 00 00 00 66 00 00"}},
        {"pre-post 4", Input0, 0, 0, 0, 1, 0, 4, 4, {"00 00 26 04 04 00 00 00 00 56 00 00"}},
        {"pre-post 5", Input0, 0, 0, 0, 1, 0, 4, 5, {"00 00 26 04 04 00 00 00 00 36 00 00"}},
        {"pre-post 0", Input0, 0, 0, 0, 1, 5, 4, 0, {"00 00 26 04 04 00 00 00 00 00 00 00"}},
        // The talkback input's sends go up to +30 dB.
        {"talkback level +15 dB", TalkbackInput, 0, 0, 0, 1, 0, 1, 15, {"00 00 24 04 04 00 08 00 00 f3 b3 40"}},
        // A stereo input into the mono aux: one level per source signal.
        {"stereo source level", StereoInput, 0, -150, 0, 1, 0, 1, 0,
         {"00 00 24 04 04 00 04 00 " + std::string(F1), "00 00 24 04 04 00 05 00 " + std::string(F1)}},
        // A mono input into the stereo aux (busses 6 and 7): left, then right.
        {"stereo aux on", Input0, 2, 0, 0, 0, 0, 2, 1,
         {"00 00 25 04 06 00 00 00 00 00 00 00", "00 00 25 04 07 00 00 00 00 00 00 00"}},
        {"stereo aux centre", Input0, 2, -150, 0, 1, 0, 1, 0,
         {"00 00 24 04 06 00 00 00 " + std::string(F07), "00 00 24 04 07 00 00 00 " + std::string(F07)}},
        {"stereo aux full left", Input0, 2, 0, 0, 1, 0, 3, -1,
         {"00 00 24 04 06 00 00 00 " + std::string(F1), "00 00 24 04 07 00 00 00 " + std::string(F0)}},
        {"stereo aux full right", Input0, 2, 0, 0, 1, 0, 3, 1,
         {"00 00 24 04 06 00 00 00 " + std::string(F0), "00 00 24 04 07 00 00 00 " + std::string(F1)}},
        {"stereo aux pre-post", Input0, 2, 0, 0, 1, 0, 4, 2,
         {"00 00 26 04 06 00 00 00 00 16 00 00", "00 00 26 04 07 00 00 00 00 16 00 00"}},
        // A stereo input into the stereo aux: left to left, right to right.
        {"stereo into stereo centre", StereoInput, 2, 0, -1, 1, 0, 3, 0,
         {"00 00 24 04 06 00 04 00 " + std::string(F07), "00 00 24 04 07 00 04 00 " + std::string(F0),
          "00 00 24 04 07 00 05 00 " + std::string(F07), "00 00 24 04 06 00 05 00 " + std::string(F0)}},
        {"stereo into stereo full left", StereoInput, 2, 0, 0, 1, 0, 3, -1,
         {"00 00 24 04 06 00 04 00 " + std::string(F1), "00 00 24 04 07 00 04 00 " + std::string(F0),
          "00 00 24 04 07 00 05 00 " + std::string(F0), "00 00 24 04 06 00 05 00 " + std::string(F0)}},
        {"stereo into stereo full right", StereoInput, 2, 0, 0, 1, 0, 3, 1,
         {"00 00 24 04 06 00 04 00 " + std::string(F0), "00 00 24 04 07 00 04 00 " + std::string(F0),
          "00 00 24 04 07 00 05 00 " + std::string(F1), "00 00 24 04 06 00 05 00 " + std::string(F0)}},
        {"stereo into stereo off", StereoInput, 2, 0, 0, 1, 0, 2, 0,
         {"00 00 25 04 06 00 04 00 01 00 00 00", "00 00 25 04 07 00 04 00 01 00 00 00",
          "00 00 25 04 06 00 05 00 01 00 00 00", "00 00 25 04 07 00 05 00 01 00 00 00"}},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        tAuxSendModule& s = AuxSend(c.Channel, c.Aux);
        Preset(s, c.Level, c.Pan, c.On, c.PrePost);
        Sent();
        tController* target = s.FindController(c.Aux, c.Parameter);
        ASSERT_NE(target, nullptr);
        Set(*target, c.Value);
        EXPECT_EQ(Sent(), c.Expected);
    }
}

TEST_F(AuxSendTest, MuteAndOnFollowEachOther) {
    tAuxSendModule& s = AuxSend(Input0, 0);
    Preset(s, 0, 0, 1);
    Set(*s.MuteControl, 1);
    EXPECT_EQ(s.OnControl->OutputValue, 0.0f);
    Set(*s.OnControl, 1);
    EXPECT_EQ(s.MuteControl->OutputValue, 0.0f);
    // A stray "on" value counts as off and goes back to 0, the mute with it.
    Sent();
    Set(*s.OnControl, 2);
    EXPECT_EQ(s.OnControl->OutputValue, 0.0f);
    EXPECT_EQ(s.MuteControl->OutputValue, 1.0f);
    EXPECT_EQ(Sent(), (Msgs{"00 00 25 04 04 00 00 00 01 00 00 00"}));
}

TEST_F(AuxSendTest, ANodeSentToKlangStaysOffTheAuxMix) {
    tAuxSendModule& s = AuxSend(Input0, 0);
    const std::string on = "00 00 25 04 04 00 00 00 00 00 00 00", off = "00 00 25 04 04 00 00 00 01 00 00 00";
    struct tCase {
        uint16_t Options;
        float Mode;
        std::string Node;
    };
    const tCase cases[] = {
        {0x0000, 1, on},    // KLANG not enabled: the mode does not matter
        {0x0008, 0, on},    // enabled, the send in no KLANG mode
        {0x0008, 1, off},   // enabled and in a KLANG mode
        {0x1008, 1, on},    // KLANG bypassed
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Options);
        ConsoleMapGlobals().ConsoleRec.ExternalOptions = c.Options;
        Preset(s, 0, 0, 0);
        Hold(*s.KlangModeControl, c.Mode);
        Sent();
        Set(*s.OnControl, 1);
        EXPECT_EQ(Sent(), (Msgs{c.Node}));
    }
    ConsoleMapGlobals().ConsoleRec.ExternalOptions = 0;
}

// ---- KLANG ----

class KlangTest : public AuxSendTest {
protected:
    static constexpr uint16_t Enabled = 0x0008, KlangToAux = 0x0800, AuxToKlang = 0x0400;
    void TearDown() override {
        ConsoleMapGlobals().ConsoleRec.ExternalOptions = 0;
        AuxSendTest::TearDown();
    }
    // A node never set up for KLANG, its position in the middle of the ranges.
    void Fresh(tAuxSendModule& s) {
        Preset(s, -10, 0, 0);
        Hold(*s.KlangModeControl, 0);
        Hold(*s.KlangGainControl, -150);
        Hold(*s.KlangUnmuteControl, 0);
        Hold(*s.KlangMuteControl, 1);
        Hold(*s.KlangSoloControl, 0);
        Hold(*s.KlangAzimuthControl, 120);
        Hold(*s.KlangElevationControl, 30);
        Hold(*s.KlangWidthControl, 60);
    }
};

TEST_F(KlangTest, AModeSetsTheNodeUpFromTheSendAndLimitsThePosition) {
    ConsoleMapGlobals().ConsoleRec.ExternalOptions = Enabled | KlangToAux;
    struct tCase {
        uint16_t Channel;
        float Mode;
        float Azimuth, Elevation, Width;
    };
    const tCase cases[] = {
        {Input0, 1, 0, 0, 60},         // mode 1: the position is fixed; a mono width stays until moved
        {Input0, 2, 90, 0, 60},        // mode 2: azimuth within +-90, no elevation
        {Input0, 3, 120, 30, 60},      // mode 3: free
        {StereoInput, 1, 0, 0, 0},     // a stereo source in mode 1 has no width
        {StereoInput, 2, 90, 0, 60},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << Hex4(c.Channel) << " mode " << c.Mode);
        tAuxSendModule& s = AuxSend(c.Channel, 0);
        Fresh(s);
        Sent();
        Set(*s.KlangModeControl, c.Mode);
        EXPECT_EQ(s.KlangGainControl->OutputValue, -10.0f);
        EXPECT_EQ(s.KlangUnmuteControl->OutputValue, 1.0f);
        EXPECT_EQ(s.KlangMuteControl->OutputValue, 0.0f);
        // Copied to the aux: the send follows KLANG's unmute.
        EXPECT_EQ(s.OnControl->OutputValue, 1.0f);
        EXPECT_EQ(s.MuteControl->OutputValue, 0.0f);
        EXPECT_EQ(s.KlangAzimuthControl->OutputValue, c.Azimuth);
        EXPECT_EQ(s.KlangElevationControl->OutputValue, c.Elevation);
        EXPECT_EQ(s.KlangWidthControl->OutputValue, c.Width);
        // The node itself went off the aux mix first.
        const Msgs sent = Sent();
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.front().substr(0, 8), "00 00 25");
        EXPECT_EQ(sent.front().substr(24), "01 00 00 00");
    }
}

TEST_F(KlangTest, LeavingTheFreeModesResetsAStereoAzimuthUnlessMoving) {
    tAuxSendModule& s = AuxSend(StereoInput, 0);
    for (bool pending : {false, true}) {
        SCOPED_TRACE(pending);
        Fresh(s);
        Hold(*s.KlangModeControl, 3);
        Hold(*s.KlangUnmuteControl, 1);
        Hold(*s.KlangAzimuthControl, 150);
        s.KlangAzimuthControl->Changes = pending ? 0x0001 : 0;
        Set(*s.KlangModeControl, 2);
        EXPECT_EQ(s.KlangAzimuthControl->OutputValue, pending ? 90.0f : 0.0f);
        s.KlangAzimuthControl->Changes = 0;
    }
}

TEST_F(KlangTest, UnmuteMuteAndSoloKeepEachOtherInStep) {
    ConsoleMapGlobals().ConsoleRec.ExternalOptions = Enabled | KlangToAux;
    tAuxSendModule& s = AuxSend(Input0, 0);
    Fresh(s);
    Hold(*s.KlangModeControl, 1);
    Hold(*s.KlangUnmuteControl, 1);
    Hold(*s.KlangMuteControl, 0);
    Hold(*s.KlangSoloControl, 1);
    Hold(*s.OnControl, 1);
    Set(*s.KlangMuteControl, 1);
    EXPECT_EQ(s.KlangUnmuteControl->OutputValue, 0.0f);
    EXPECT_EQ(s.KlangSoloControl->OutputValue, 0.0f);
    ProcessInputQueue();
    EXPECT_EQ(s.OnControl->OutputValue, 0.0f);   // copied to the aux send
    // Soloing KLANG unmutes it.
    Set(*s.KlangSoloControl, 1);
    EXPECT_EQ(s.KlangUnmuteControl->OutputValue, 1.0f);
    EXPECT_EQ(s.KlangMuteControl->OutputValue, 0.0f);
}

TEST_F(KlangTest, LevelsAreCopiedAsTheConsoleSays) {
    struct tCase {
        uint16_t Options;
        float Mode;
        uint16_t Changes;
        float KlangLevel;   // after the send level moved to -20
        float SendLevel;    // after the KLANG level moved to 5
    };
    const tCase cases[] = {
        {Enabled | AuxToKlang, 1, 0, -20, -20},
        {Enabled | KlangToAux, 1, 0, -150, 5},
        {Enabled | AuxToKlang | KlangToAux, 0, 0, -150, -20},    // not in a KLANG mode
        {AuxToKlang | KlangToAux, 1, 0, -150, -20},              // KLANG not enabled
        {Enabled | AuxToKlang | KlangToAux, 1, 0x0200, -150, -20},   // a recall copies nothing
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Options);
        ConsoleMapGlobals().ConsoleRec.ExternalOptions = c.Options;
        tAuxSendModule& s = AuxSend(Input0, 0);
        Fresh(s);
        Hold(*s.KlangModeControl, c.Mode);
        s.GainControl->Changes = c.Changes;
        Set(*s.GainControl, -20);
        ProcessInputQueue();
        EXPECT_EQ(s.KlangGainControl->OutputValue, c.KlangLevel);
        s.KlangGainControl->Changes = c.Changes;
        Set(*s.KlangGainControl, 5);
        ProcessInputQueue();
        EXPECT_EQ(s.GainControl->OutputValue, c.SendLevel);
        s.GainControl->Changes = s.KlangGainControl->Changes = 0;
    }
}

TEST_F(AuxSendTest, PostFadeInsertMovesTheFirstSourcePoint) {
    tAuxSendModule& s = AuxSend(Input0, 0);
    Preset(s, 0, 0, 1, 1);
    tChannel& ch = Ch(Input0);
    ch.FindController(mtInsert, 0, 2)->SetOutputValue(true, true, 1);   // the insert in, post-fade
    ch.FindController(mtInsert, 0, 225)->SetOutputValue(true, true, 0);
    ASSERT_TRUE(UsingPostFadeInsert(ch));
    Sent();
    Set(*s.PrePostControl, 0);
    EXPECT_EQ(s.GetNodeMode(), 1536);
    EXPECT_EQ(Sent(), (Msgs{"00 00 26 04 04 00 00 00 00 06 00 00"}));
    Set(*s.PrePostControl, 2);
    EXPECT_EQ(s.GetNodeMode(), 5632);
}

TEST_F(AuxSendTest, HardMuteResendsOnlyTheHardMuteSourcePoint) {
    tAuxSendModule& s = AuxSend(Input0, 2);
    Preset(s, 0, 0, 1, 4);
    Sent();
    s.ProcessHardMute(true);
    EXPECT_TRUE(s.HardMuted);
    EXPECT_TRUE(Sent().empty());
    Hold(*s.PrePostControl, 5);
    s.ProcessHardMute(false);
    EXPECT_FALSE(s.HardMuted);
    EXPECT_EQ(Sent(), (Msgs{"00 00 26 04 06 00 00 00 00 36 00 00", "00 00 26 04 07 00 00 00 00 36 00 00"}));
}

TEST_F(AuxSendTest, ResendSendsLevelOnAndSourcePoint) {
    tAuxSendModule& s = AuxSend(Input0, 0);
    Preset(s, 0, 0.5f, 1, 1);
    Hold(*s.MuteControl, 1);   // skipped: the on switch speaks for the node
    Sent();
    s.ResendControllers();
    EXPECT_EQ(Sent(), (Msgs{MonoLevel(F1), "00 00 25 04 04 00 00 00 00 00 00 00", "00 00 26 04 04 00 00 00 00 12 00 00"}));
}

// ---- Nodal processor ----

class NodalProcessorTest : public AuxSendTest {
protected:
    // Records what the modules of a processor channel are told.
    class tBypassRecorder : public tModule {
    public:
        using tModule::tModule;
        std::vector<bool> Bypasses;
        void BypassNodalProcessor(bool IsBypassed) override { Bypasses.push_back(IsBypassed); }
    };
};

TEST_F(NodalProcessorTest, TheInsertChannelGoesToEveryNodeOfTheSend) {
    AddNodalProcessor(0x1400, 1, 10);
    AddNodalProcessor(0x1401, 2, 12);
    struct tCase {
        uint16_t Channel;
        uint8_t Aux;
        uint16_t Processor;
        Msgs Expected;
    };
    const tCase cases[] = {
        {Input0, 0, 0x1400, {"00 00 28 04 04 00 00 00 0a 00 00 00"}},
        // A mono source into a stereo aux: both aux signals.
        {Input0, 2, 0x1400, {"00 00 28 04 06 00 00 00 0a 00 00 00", "00 00 28 04 07 00 00 00 0a 00 00 00"}},
        // A stereo source into a stereo aux: one processor signal per source signal.
        {StereoInput, 2, 0x1401, {"00 00 28 04 06 00 04 00 0c 00 00 00", "00 00 28 04 07 00 05 00 0d 00 00 00"}},
        // A processor channel that does not exist: engine channel 0.
        {Input0, 1, 0x1407, {"00 00 28 04 05 00 00 00 00 00 00 00"}},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(Hex4(c.Channel));
        tAuxSendModule& s = AuxSend(c.Channel, c.Aux);
        Sent();
        s.SetNodalProcessor(c.Processor);
        EXPECT_EQ(s.NodalProcessorID, c.Processor);
        EXPECT_EQ(s.NodalInsertControl->OutputValue, 2.0f);
        EXPECT_EQ(Sent(), c.Expected);
    }
    // Clearing before a reallocation sends "no insert"; taking the processor away too.
    tAuxSendModule& s = AuxSend(Input0, 0);
    s.SendNodalProcessor(true);
    EXPECT_EQ(Sent(), (Msgs{"00 00 28 04 04 00 00 00 " + std::string(FMinus1)}));
    s.SetNodalProcessor(0);
    EXPECT_EQ(s.NodalInsertControl->OutputValue, 0.0f);
    EXPECT_EQ(s.GetNodalChannel(), -1);
    EXPECT_EQ(Sent(), (Msgs{"00 00 28 04 04 00 00 00 " + std::string(FMinus1)}));
}

TEST_F(NodalProcessorTest, ResendSendsTheProcessorAgain) {
    AddNodalProcessor(0x1400, 1, 10);
    tAuxSendModule& s = AuxSend(Input0, 0);
    Preset(s, -150, 0, 0);
    s.SetNodalProcessor(0x1400);
    Sent();
    s.ResendControllers();
    EXPECT_EQ(Sent(), (Msgs{MonoLevel(F0), "00 00 25 04 04 00 00 00 01 00 00 00", "00 00 26 04 04 00 00 00 00 00 00 00",
                            "00 00 28 04 04 00 00 00 0a 00 00 00"}));
}

TEST_F(NodalProcessorTest, BypassReachesTheEQAndDynamicsOfTheProcessor) {
    tChannel& node = AddNodalProcessor(0x1400, 1, 10);
    node.Clear();
    auto add = [&](uint8_t Module, uint8_t Band) -> tBypassRecorder& {
        auto m = std::make_unique<tBypassRecorder>(&node, MakeControlID(ctNodal, 0, Band, Module, 0));
        tBypassRecorder& r = *m;
        node.Add(std::move(m));
        return r;
    };
    tBypassRecorder& eq = add(4, 0);
    tBypassRecorder& comp = add(5, 0);
    tBypassRecorder& gate = add(5, 1);
    tBypassRecorder& other = add(9, 0);
    tAuxSendModule& s = AuxSend(Input0, 0);
    s.SetNodalProcessor(0x1400);
    Set(*s.NodalInsertControl, 1);
    Set(*s.NodalInsertControl, 2);
    for (tBypassRecorder* r : {&eq, &comp, &gate}) EXPECT_EQ(r->Bypasses, (std::vector<bool>{true, false}));
    EXPECT_TRUE(other.Bypasses.empty());
    // Without an insert nothing is told.
    Set(*s.NodalInsertControl, 0);
    EXPECT_EQ(eq.Bypasses.size(), 2u);
}

// ---- Node solo ----

TEST_F(AuxSendTest, NodeSoloSwitchesTheChannelSoloAndSendsTheSoloCoefficients) {
    tAuxSendModule& s = AuxSend(Input0, 0);
    tFaderModule& f = Fader(Input0);
    Preset(s, 0, 0, 1);
    Sent();
    Set(*s.NodeSoloControl, 1);
    EXPECT_EQ(f.SoloControl->OutputValue, 1.0f);
    EXPECT_TRUE(s.NodalSoloActivatedChannelSolo);
    EXPECT_TRUE(Ch(Input0).NodalSoloActive);
    // The channel's own solo nodes open, then the node's coefficients into solo buss 1
    // (engine busses 8 and 9): source point, then the mono-to-stereo gain (-3 dB).
    const std::string minus3 = "ef 38 35 3f";
    EXPECT_EQ(SentOf(4, 38), (Msgs{"00 00 26 04 08 00 00 00 00 00 00 00", "00 00 26 04 09 00 00 00 00 00 00 00"}));
    EXPECT_EQ(SentOf(4, 36), Msgs{});
    s.SetSoloCoefficients(0);
    EXPECT_EQ(Sent(), (Msgs{"00 00 26 04 08 00 00 00 00 00 00 00", "00 00 24 04 08 00 00 00 " + minus3,
                            "00 00 26 04 09 00 00 00 00 00 00 00", "00 00 24 04 09 00 00 00 " + minus3}));

    // Off: the coefficients are cleared inside one engine batch and the channel solo goes.
    Set(*s.NodeSoloControl, 0);
    const Msgs sent = Sent();
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent.front(), "00 00 19 00 00 00 00 00 00 00 00 00");
    EXPECT_NE(std::find(sent.begin(), sent.end(), "00 00 19 00 00 00 00 00 01 00 00 00"), sent.end());
    EXPECT_EQ(f.SoloControl->OutputValue, 0.0f);
    EXPECT_FALSE(Ch(Input0).NodalSoloActive);
}

TEST_F(AuxSendTest, NodeSoloOnASoloedChannelTakesOverTheOtherNodesFlag) {
    tAuxSendModule& a = AuxSend(Input0, 0);
    tAuxSendModule& b = AuxSend(Input0, 1);
    tFaderModule& f = Fader(Input0);
    Set(*a.NodeSoloControl, 1);
    ASSERT_TRUE(a.NodalSoloActivatedChannelSolo);
    Set(*b.NodeSoloControl, 1);
    EXPECT_EQ(a.NodeSoloControl->OutputValue, 0.0f);
    EXPECT_FALSE(a.NodalSoloActivatedChannelSolo);
    EXPECT_TRUE(b.NodalSoloActivatedChannelSolo);
    EXPECT_EQ(f.SoloControl->OutputValue, 1.0f);
    // A channel soloed by hand keeps its solo when the node solo ends.
    Set(*b.NodeSoloControl, 0);
    EXPECT_EQ(f.SoloControl->OutputValue, 0.0f);
    Set(*f.SoloControl, 1);
    Set(*a.NodeSoloControl, 1);
    EXPECT_FALSE(a.NodalSoloActivatedChannelSolo);
    Set(*a.NodeSoloControl, 0);
    EXPECT_EQ(f.SoloControl->OutputValue, 1.0f);
}

// ---- Pan link ----

TEST_F(AuxSendTest, LinkedSendPansFollowThePannerAndLeadIt) {
    tPannerModule& p = Panner(Input0);
    tAuxSendModule& linked = AuxSend(Input0, 0);
    tAuxSendModule& reversed = AuxSend(Input0, 1);
    tAuxSendModule& free = AuxSend(Input0, 2);
    Hold(*linked.PanLinkControl, 1);
    Hold(*reversed.PanLinkControl, 2);
    Set(*p.PanLRControl, 0.25f);
    EXPECT_EQ(linked.PanControl->OutputValue, 0.25f);
    EXPECT_EQ(reversed.PanControl->OutputValue, -0.25f);
    EXPECT_EQ(free.PanControl->OutputValue, 0.0f);
    EXPECT_TRUE(linked.PanControl->Changes & 0x0010);

    // A send pan moved by hand moves the panner, and through it the other linked send.
    // (The tallies have taken the change marks by then.)
    linked.PanControl->Changes = reversed.PanControl->Changes = 0;
    Set(*reversed.PanControl, 0.5f);
    EXPECT_EQ(p.PanLRControl->OutputValue, -0.5f);
    EXPECT_EQ(linked.PanControl->OutputValue, -0.5f);

    // Switching a link on takes the panner's pan at once.
    Set(*free.PanLinkControl, 2);
    EXPECT_EQ(free.PanControl->OutputValue, 0.5f);

    // A recalled pan moves no other controller.
    p.PanLRControl->Changes |= 0x0200;
    Set(*p.PanLRControl, 1);
    EXPECT_EQ(linked.PanControl->OutputValue, -0.5f);
}

TEST_F(AuxSendTest, AnOffLineLoadKeepsTheLinksAndCouplingsButSendsNothing) {
    // Levels, node on, source points and solo coefficients only go to the engine; the pan
    // link and the on-mute pair change stored values and still follow.
    tPannerModule& p = Panner(Input0);
    tAuxSendModule& s = AuxSend(Input0, 0);
    tAuxSendModule& stereo = AuxSend(Input0, 2);
    Preset(s, 0, 0, 1);
    Hold(*s.PanLinkControl, 2);
    Hold(*s.NodeSoloControl, 1);
    Sent();
    ControllerSettings().OffLineLoad = true;
    Set(*s.PanControl, 0.5f);
    EXPECT_EQ(p.PanLRControl->OutputValue, -0.5f);
    // The panner's own coefficients go as before; the send's level does not.
    EXPECT_EQ(SentOf(4, 36), Msgs{});
    Set(*s.MuteControl, 1);
    EXPECT_EQ(s.OnControl->OutputValue, 0.0f);
    Set(*s.GainControl, -10);
    Set(*stereo.GainControl, -10);
    Set(*s.PrePostControl, 2);
    s.ProcessHardMute(true);
    s.ResendControllers();
    ControllerSettings().OffLineLoad = false;
    EXPECT_EQ(Sent(), Msgs{});
    EXPECT_TRUE(s.HardMuted);
    // On line the same level goes out.
    Set(*s.GainControl, 0);
    EXPECT_FALSE(Sent().empty());
}

TEST_F(AuxSendTest, TouchingTheSendLevelMarksIt) {
    tAuxSendModule& s = AuxSend(Input0, 0);
    s.ControllerTouch(*s.GainControl, true);
    EXPECT_TRUE(s.GainControl->Touched());
    s.ControllerTouch(*s.GainControl, false);
    EXPECT_FALSE(s.GainControl->Touched());
    s.ControllerTouch(*s.PanControl, true);
    EXPECT_FALSE(s.PanControl->Touched());
}

} // namespace

}  // namespace zx::test_AuxSendModuleTest
