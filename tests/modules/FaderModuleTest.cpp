// The fader module's levels, mutes, recall deferral and talkback, checked against the engine
// messages written out by hand.
#include <gtest/gtest.h>

#include "foundation/RTControls.h"
#include "modules/FaderModule.h"
#include "modules/SendModules.h"
#include "tests/modules/FaderModuleTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_FaderModuleTest {

using namespace zx;
using namespace zx::fadertest;
using Msgs = std::vector<std::string>;

namespace {

// Adds nothing to the fixture, but gives these tests a suite name and the recall tests below a
// base. SetUp builds a new console for each test and then empties Engine.Messages and Calls, so a
// first Sent() holds nothing from the building.
class FaderModuleTest : public FaderFixture {};

TEST_F(FaderModuleTest, FactoryMakesTheFaderModuleAndBindsItsControllers) {
    tFaderModule& f = Fader(Input0);
    EXPECT_EQ(f.ClassName(), "tFaderModule");
    EXPECT_EQ(f.FaderControl->ID.Parameter, 33);
    EXPECT_EQ(f.VCAControl->ID.Parameter, 1);
    EXPECT_EQ(f.DisplayMuteControl->ID.Parameter, 29);
    EXPECT_EQ(f.AlternateSoloControl->ID.Parameter, 228);
    EXPECT_EQ(f.MultiChannelControl->ID.Parameter, 231);
    ASSERT_NE(f.ControlGroupsControl[1], nullptr);
    EXPECT_EQ(f.ControlGroupsControl[1]->Lib->Name.str(), "CGs B (25-36)");
    EXPECT_EQ(f.ChannelSetsControl[1]->Lib->BandID, 1);
    EXPECT_EQ(f.ChannelMacroButtons[0], nullptr);
    // The signal after the fader: Module 10, Parameter 206, the channel's first engine channel.
    const auto r0 = f.ResultSignalID().IDbytes();
    // In the 8 header bytes, byte 2 is the parameter (ce = 206), byte 3 the module (0a = 10) and
    // byte 6 the engine channel, counting from 0. The stereo input below differs in byte 6 alone,
    // which is 04, the first of its channels 4 and 5.
    EXPECT_EQ(ToHex(std::vector<uint8_t>(r0.begin(), r0.end())), "00 00 ce 0a 00 00 00 00");
    tFaderModule& s = Fader(StereoInput);
    const auto rs = s.ResultSignalID().IDbytes();
    EXPECT_EQ(ToHex(std::vector<uint8_t>(rs.begin(), rs.end())), "00 00 ce 0a 00 00 04 00");
}

TEST_F(FaderModuleTest, ChannelWithoutEngineChannelOffersNoResultSignal) {
    tChannel& ch = Ch(Input0);
    const int32_t saved = ch.nAudioChannel;
    // -1 stands for a channel without an engine channel. The saved number is put back at the end,
    // so that TearDown frees the console as it was built.
    ch.nAudioChannel = -1;
    EXPECT_TRUE(EngineHeaderEmpty(Fader(Input0).ResultSignalID()));
    Set(*Fader(Input0).FaderControl, -10);
    EXPECT_TRUE(Sent().empty());
    ch.nAudioChannel = saved;
}

TEST_F(FaderModuleTest, FaderMoveSendsFaderPlusCGLevelToEverySignal) {
    // Gain holds the value bytes expected for the sum of both levels: -4 and -6 make -10 dB, a
    // factor of 0.3162, which is 3ea1e89b as float bits and is written lowest byte first.
    struct tCase {
        float Fader, CGLevel;
        const char* Gain;   // little-endian float bits
    };
    const tCase cases[] = {
        {-10, 0, "9b e8 a1 3e"},     // -10 dB
        {-4, -6, "9b e8 a1 3e"},     // the CG level adds: -10 dB
        {0, 0, "00 00 80 3f"},       // unity
        {10, 25, "72 fb fc 41"},     // +35 dB is sent as +30 dB
        {-150, 10, "00 00 00 00"},   // a closed fader stays closed
        {0, -150, "00 00 00 00"},
    };
    tFaderModule& f = Fader(StereoInput);
    for (const tCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.Fader << " + " << c.CGLevel);
        // -77 is no case's fader level, so the last Set is a real move in every case. What these
        // two preparing steps send is dropped by the Sent() after them.
        Set(*f.FaderControl, -77);
        Set(*f.VCAControl, c.CGLevel);
        Sent();
        Set(*f.FaderControl, c.Fader);
        // A stereo channel sends one message per engine channel, 4 and then 5, both with the same
        // gain. Header bytes 21 10 are parameter 33 of module 16.
        EXPECT_EQ(Sent(), (Msgs{std::string("00 00 21 10 00 00 04 00 ") + c.Gain,
                                std::string("00 00 21 10 00 00 05 00 ") + c.Gain}));
        // The total keeps the plain sum, while the limits apply to the gain sent: 10 + 25 shows 35
        // although +30 dB goes out, and -150 + 10 shows -140 although the gain is 0.
        EXPECT_FLOAT_EQ(f.VCAFaderTotalControl->OutputValue, c.Fader + c.CGLevel);
    }
}

TEST_F(FaderModuleTest, TalkbackInputFaderIsHeldAtUnity) {
    tFaderModule& f = Fader(TalkbackInput);
    Set(*f.FaderControl, -20);
    EXPECT_EQ(f.FaderControl->OutputValue, 0.0f);
    // The refused -20 still produces a message, and it carries unity (3f800000) for engine channel
    // 8.
    EXPECT_EQ(Sent(), (Msgs{"00 00 21 10 00 00 08 00 00 00 80 3f"}));
}

TEST_F(FaderModuleTest, MuteSendsTheOverallMuteOfEverySignal) {
    tFaderModule& f = Fader(StereoInput);
    Set(*f.ChannelMuteControl, 1);
    EXPECT_EQ(f.DisplayMuteControl->OutputValue, 1.0f);
    // The value of a mute message (parameter 34, hex 22) is an integer, so on is 01 00 00 00 and
    // not the float bits of 1.0 that the level messages use.
    EXPECT_EQ(Sent(), (Msgs{"00 00 22 10 00 00 04 00 01 00 00 00", "00 00 22 10 00 00 05 00 01 00 00 00"}));
    Set(*f.ChannelMuteControl, 0);
    EXPECT_EQ(Sent(), (Msgs{"00 00 22 10 00 00 04 00 00 00 00 00", "00 00 22 10 00 00 05 00 00 00 00 00"}));
    // A CG mute pressed on a channel in no control group goes back to 0.
    Set(*f.VCAMuteControl, 1);
    EXPECT_EQ(f.VCAMuteControl->OutputValue, 0.0f);
    EXPECT_EQ(f.DisplayMuteControl->OutputValue, 0.0f);
    EXPECT_EQ(Sent(), (Msgs{"00 00 22 10 00 00 04 00 00 00 00 00", "00 00 22 10 00 00 05 00 00 00 00 00"}));
}

TEST_F(FaderModuleTest, SoloInPlaceMutesTheInputsThatAreNotSoloed) {
    tFaderModule& f = Fader(Input0);
    moduletest::tRecordingModule& solo = SoloStandIn(0);
    solo.SoloInPlaceActiveAnswer = true;
    solo.InputsSoloedAnswer = 1;
    f.SendMuteEngineMessage();
    EXPECT_EQ(Sent(), (Msgs{"00 00 22 10 00 00 00 00 01 00 00 00"}));
    f.SoloControl->OutputValue = 1;   // this input is one of the soloed
    f.SendMuteEngineMessage();
    EXPECT_EQ(Sent(), (Msgs{"00 00 22 10 00 00 00 00 00 00 00 00"}));
    f.SoloControl->OutputValue = 0;
    // With solo in place still active but no input soloed, nothing is muted. Otherwise clearing
    // the last solo would silence all the inputs.
    solo.InputsSoloedAnswer = 0;
    f.SendMuteEngineMessage();
    EXPECT_EQ(Sent(), (Msgs{"00 00 22 10 00 00 00 00 00 00 00 00"}));
    // Outputs are never muted for solo in place.
    solo.InputsSoloedAnswer = 1;
    Fader(Aux0).SendMuteEngineMessage();
    EXPECT_EQ(Sent(), (Msgs{"00 00 22 10 00 10 04 00 00 00 00 00"}));
}

TEST_F(FaderModuleTest, HardMuteMutesFlashesAndDropsTheTrim) {
    tFaderModule& f = Fader(Input0);
    // Every aux send of the channel is told the hard mute.
    auto sendsMuted = [this] {
        std::vector<bool> muted;
        // The console has two mono auxes and one stereo aux, so an input holds three aux sends and
        // the list has three entries.
        for (tModule* m : Ch(Input0))
            if (auto* send = dynamic_cast<tAuxSendModule*>(m)) muted.push_back(send->HardMuted);
        return muted;
    };
    Set(*f.HardMuteControl, 1);
    EXPECT_EQ(f.DisplayMuteControl->OutputValue, 1.0f);
    EXPECT_EQ(f.DisplayMuteControl->FlashLevel, 4);
    // SentOf takes the whole message list and then filters it, so the other messages of this press
    // are gone afterwards. The trim at hard mute is therefore checked on a second press at the
    // end.
    EXPECT_EQ(SentOf(16, 34), (Msgs{"00 00 22 10 00 00 00 00 01 00 00 00"}));
    EXPECT_EQ(sendsMuted(), (std::vector<bool>{true, true, true}));
    Set(*f.HardMuteControl, 0);
    // Releasing the hard mute sends the trim (module 4, parameter 1) at unity again; pressing it
    // sends a gain of 0.
    EXPECT_EQ(SentOf(4, 1), (Msgs{"00 00 01 04 00 00 00 00 00 00 80 3f"}));
    EXPECT_EQ(sendsMuted(), (std::vector<bool>{false, false, false}));
    Set(*f.HardMuteControl, 1);
    EXPECT_EQ(SentOf(4, 1), (Msgs{"00 00 01 04 00 00 00 00 00 00 00 00"}));
}

// A recall: both controllers get their recalled value through the queue.
class FaderRecallTest : public FaderModuleTest {
protected:
    // The argument order is the queue order, and a null controller takes no part in the recall.
    // Both values are set while BulkUpdate is on, and the queue is processed after it is off
    // again.
    void Recall(tController* First, float v1, tController* Second, float v2) {
        ControllerSettings().BulkUpdate = true;
        if (First) First->SetFromSnapshot(false, v1);
        if (Second) Second->SetFromSnapshot(false, v2);
        ControllerSettings().BulkUpdate = false;
        ProcessInputQueue();
    }
    // The held-back list, as the parameters of its controllers.
    std::vector<int> Held() {
        std::vector<int> p;
        for (tController* c : ModuleMachinery().DeferredList) p.push_back(c->ID.Parameter);
        return p;
    }
};

// A recall that changes both fader and mute must not let the new level be heard unmuted, or the
// old level after the unmute. When muting, the mute goes out and the fader (33) is held; when
// unmuting, the new level goes out and the mute (34) is held. The order in the queue must not
// matter, so both orders are tried. With one change alone, nothing is held back.
TEST_F(FaderRecallTest, MuteGoesFirstWhenARecallMutesAndLastWhenItUnmutes) {
    struct tCase {
        const char* Name;
        float FaderBefore, MuteBefore;
        bool MuteQueuedFirst;
        float Fader, Mute;
        Msgs AtOnce;
        std::vector<int> HeldBack;
        Msgs OnRelease;
    };
    const char* fader0dB = "00 00 21 10 00 00 00 00 00 00 80 3f";
    const char* fader20 = "00 00 21 10 00 00 00 00 cd cc cc 3d";
    const char* muteOn = "00 00 22 10 00 00 00 00 01 00 00 00";
    const char* muteOff = "00 00 22 10 00 00 00 00 00 00 00 00";
    const tCase cases[] = {
        {"raise and mute", -150, 0, false, 0, 1, {muteOn}, {33}, {fader0dB}},
        {"raise and mute, mute queued first", -150, 0, true, 0, 1, {muteOn}, {33}, {fader0dB}},
        {"lower and unmute", 0, 1, false, -20, 0, {fader20}, {34}, {muteOff}},
        {"lower and unmute, mute queued first", 0, 1, true, -20, 0, {fader20}, {34}, {muteOff}},
        {"fader only", -150, 1, false, 0, 1, {fader0dB}, {}, {}},
        {"mute only", 0, 0, false, 0, 1, {muteOn}, {}, {}},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        tFaderModule& f = Fader(Input0);
        Set(*f.FaderControl, c.FaderBefore);
        Set(*f.ChannelMuteControl, c.MuteBefore);
        // The user's earlier changes have been handed over.
        f.FaderControl->Changes = 0;
        f.ChannelMuteControl->Changes = 0;
        Sent();
        // A controller whose value stays the same is left out of the recall. In "fader only" the
        // mute is 1 before and after, so it is null and the level goes out at once.
        tController* fader = c.Fader != c.FaderBefore ? f.FaderControl : nullptr;
        tController* mute = c.Mute != c.MuteBefore ? f.ChannelMuteControl : nullptr;
        if (c.MuteQueuedFirst) Recall(mute, c.Mute, fader, c.Fader);
        else Recall(fader, c.Fader, mute, c.Mute);
        EXPECT_EQ(Sent(), c.AtOnce);
        EXPECT_EQ(Held(), c.HeldBack);
        // Nothing is left armed to hold back a later change.
        EXPECT_FALSE(f.DeferFader);
        EXPECT_FALSE(f.DeferMute);
        // True forces the release at once, without the waiting calls that the next test counts.
        SendDeferredEngineMessages(true);
        EXPECT_EQ(Sent(), c.OnRelease);
        EXPECT_TRUE(Held().empty());
        f.FaderControl->Changes = 0;
        f.ChannelMuteControl->Changes = 0;
    }
}

TEST_F(FaderRecallTest, HeldLevelIsSentWithTheValueCurrentOnRelease) {
    tFaderModule& f = Fader(Input0);
    Recall(f.FaderControl, -20, f.ChannelMuteControl, 1);
    EXPECT_EQ(Sent(), (Msgs{"00 00 22 10 00 00 00 00 01 00 00 00"}));
    f.FaderControl->Changes = 0;
    f.ChannelMuteControl->Changes = 0;
    // Release after three calls without force; a move in between is what goes out.
    f.FaderControl->OutputValue = 0;
    SendDeferredEngineMessages(false);
    SendDeferredEngineMessages(false);
    EXPECT_TRUE(Sent().empty());
    SendDeferredEngineMessages(false);
    EXPECT_EQ(Sent(), (Msgs{"00 00 21 10 00 00 00 00 00 00 80 3f"}));
}

TEST_F(FaderModuleTest, TalkbackIntoAnAuxDimsItAndFeedsTheTalkbackSend) {
    tFaderModule& f = Fader(Aux0);
    Set(*f.FaderControl, 0);
    Sent();
    tChannel& talk = Ch(TalkbackInput);
    // Module 2, band 0 of the talkback input is its send to the first aux; parameter 1 is the
    // level and parameter 2 the on switch.
    tController* sendLevel = talk.FindController(2, 0, 1);
    tController* sendOn = talk.FindController(2, 0, 2);
    ASSERT_NE(sendLevel, nullptr);
    ASSERT_NE(sendOn, nullptr);
    Set(*f.TalkLevelControl, -4);
    Set(*f.TalkDimControl, -16);
    // Talk off: the send takes level - dim, the output level is not touched.
    EXPECT_FLOAT_EQ(sendLevel->NextValue, 12);
    EXPECT_TRUE(Sent().empty());
    Set(*f.TalkOnControl, 1);
    EXPECT_EQ(sendOn->NextValue, 1.0f);
    EXPECT_EQ(Sent(), (Msgs{"00 00 21 10 00 10 04 00 06 4b 22 3e"}));   // 0 dB fader, -16 dB dim
    // While talking the dim follows at once.
    Set(*f.TalkDimControl, -20);
    EXPECT_FLOAT_EQ(sendLevel->NextValue, 16);
    // The 0 dB fader with the new -20 dB dim gives a factor of 0.1, while the send rises to -4 +
    // 20 = 16.
    EXPECT_EQ(Sent(), (Msgs{"00 00 21 10 00 10 04 00 cd cc cc 3d"}));
    // The trim carries the dim too.
    f.SendTrimLevel();
    EXPECT_EQ(Sent(), (Msgs{"00 00 01 04 00 10 04 00 cd cc cc 3d"}));
    Set(*f.TalkOnControl, 0);
    EXPECT_EQ(sendOn->NextValue, 0.0f);
    EXPECT_EQ(Sent(), (Msgs{"00 00 21 10 00 10 04 00 00 00 80 3f"}));
}

TEST_F(FaderModuleTest, TalkbackIsValidOnAuxesAlwaysAndOnOtherOutputsInBroadcastOnly) {
    EXPECT_TRUE(Fader(Aux0).IsTalkValid());
    EXPECT_TRUE(Fader(StereoAuxLeg).IsTalkValid());   // a buss takes its output's kind
    EXPECT_FALSE(Fader(0x0600).IsTalkValid());
    EXPECT_FALSE(Fader(Input0).IsTalkValid());
    EXPECT_FALSE(Fader(Matrix0).IsTalkValid());
    // IsTalkValid reads the flag at the time of the call, so the same console can be asked again
    // without being rebuilt.
    ConsoleMapGlobals().BroadcastFlag = true;
    EXPECT_TRUE(Fader(0x0600).IsTalkValid());
    EXPECT_TRUE(Fader(Input0).IsTalkValid());
    EXPECT_TRUE(Fader(Matrix0).IsTalkValid());
    // With 32 matrix inputs in the console record, a matrix output refuses talkback even in
    // broadcast. The solo channel refuses it in broadcast too.
    ConsoleMapGlobals().ConsoleRec.nMatrixInputs = 32;
    EXPECT_FALSE(Fader(Matrix0).IsTalkValid());
    EXPECT_FALSE(Fader(Solo1).IsTalkValid());
}

TEST_F(FaderModuleTest, TalkbackOnAnInputGoesToItsDirectOutputs) {
    ConsoleMapGlobals().BroadcastFlag = true;
    tFaderModule& f = Fader(Input0);
    Set(*f.TalkDimControl, -6);   // talk off: nothing is resent
    // The recording output module notes the calls in order. With talk off the trim is stored for
    // later, and neither routing nor gains are sent.
    EXPECT_EQ(TakeCalls(), (Msgs{"SetTalkActive 0", "SetTalkTrimdB -6"}));
    Set(*f.TalkOnControl, 1);
    EXPECT_EQ(TakeCalls(), (Msgs{"SetTalkActive 1", "RerouteOutputs 0", "SendOutputGains 1"}));
    Set(*f.TalkDimControl, -10);
    // A dim change while talking resends the gains but does not reroute, since the routing changed
    // when talk was switched on.
    EXPECT_EQ(TakeCalls(), (Msgs{"SetTalkActive 1", "SetTalkTrimdB -10", "SendOutputGains 1"}));
}

} // namespace

}  // namespace zx::test_FaderModuleTest
