// The talkback trim module: the talk switch opens the talkback output and feeds the busses
// picked by the talk-to controllers, against the node messages written out by hand.
#include <gtest/gtest.h>

#include "foundation/ChannelQueries.h"
#include "foundation/RTControls.h"
#include "foundation/SessionState.h"
#include "modules/TalkbackTrimModule.h"
#include "tests/modules/SendModulesTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_TalkbackTrimModuleTest {

using namespace zx;
using namespace zx::sendtest;
using Msgs = std::vector<std::string>;

namespace {

constexpr uint16_t Talkback0 = 0x0900;

// A control room that notes which talkback channels talk.
class tTalkRecorder : public tModule {
public:
    using tModule::tModule;
    std::vector<std::string> Calls;
    void SetTalkbackActive(int32_t n, bool Active) override {
        Calls.push_back(std::to_string(n) + (Active ? " on" : " off"));
    }
};

class TalkbackTrimTest : public SendFixture {
protected:
    tTalkbackTrimModule& Trim(uint16_t Channel = Talkback0) {
        auto* m = dynamic_cast<tTalkbackTrimModule*>(Ch(Channel).FindModule(mtTBTrim, 0));
        EXPECT_NE(m, nullptr);
        return *m;
    }
    tController& TalkTo(uint8_t AuxBand) { return Ctl(Talkback0, mtTBTrim, AuxBand, ctlTalkToAux); }
    float FaderTalkOn(uint16_t Channel) { return Ctl(Channel, mtFader, 0, ctlFaderTalkOn).OutputValue; }
    // A change, then the queued surface inputs it made.
    void SetAndDrain(tController& c, float v) {
        Set(c, v);
        ProcessInputQueue();
    }
};

TEST_F(TalkbackTrimTest, FactoryMakesTheModuleAndBindsItsControllers) {
    tTalkbackTrimModule& t = Trim();
    EXPECT_EQ(t.ClassName(), "tTalkbackTrimModule");
    EXPECT_EQ(TalkbackTrimModule(0), &t);
    ASSERT_NE(t.TalkOnControl, nullptr);
    EXPECT_EQ(t.TalkOnControl->ID.Parameter, 61);
    EXPECT_EQ(t.TalkAutoControl->ID.Parameter, 227);
    EXPECT_EQ(t.TalkAuxRouteTallyControl->ID.Parameter, 10);
    // Its result signal is the talkback input's.
    EXPECT_EQ(t.ResultSignalID(), ResultSignalID(Ch(TalkbackInput)));
    EXPECT_FALSE(EngineHeaderEmpty(t.ResultSignalID()));
}

// Talk on with aux 1 (mono, buss 4) and aux 3 (stereo, busses 6 and 7) picked: the output
// opens, the busses' "talk on" go on (the stereo aux's leg too) and the talkback input's
// sends to them open: Parameter 25 (node off), Module 04, address the buss, Channel 8.
TEST_F(TalkbackTrimTest, TalkSwitchFeedsThePickedBusses) {
    Hold(TalkTo(0), 1);
    Hold(TalkTo(2), 1);
    SetAndDrain(*Trim().TalkOnControl, 1);
    EXPECT_EQ(Ctl(Talkback0, mtOutputRouting, 0, ctlTalkOn).OutputValue, 1.0f);
    EXPECT_EQ(FaderTalkOn(Aux0), 1.0f);
    EXPECT_EQ(FaderTalkOn(Aux1), 0.0f);
    EXPECT_EQ(FaderTalkOn(StereoAux), 1.0f);
    EXPECT_EQ(FaderTalkOn(StereoAuxLeg), 1.0f);
    EXPECT_EQ(SentOf(4, 0x25), (Msgs{"00 00 25 04 04 00 08 00 00 00 00 00", "00 00 25 04 06 00 08 00 00 00 00 00",
                                     "00 00 25 04 07 00 08 00 00 00 00 00"}));
    SetAndDrain(*Trim().TalkOnControl, 0);
    EXPECT_EQ(Ctl(Talkback0, mtOutputRouting, 0, ctlTalkOn).OutputValue, 0.0f);
    EXPECT_EQ(FaderTalkOn(Aux0), 0.0f);
    EXPECT_EQ(FaderTalkOn(StereoAuxLeg), 0.0f);
    EXPECT_EQ(SentOf(4, 0x25), (Msgs{"00 00 25 04 04 00 08 00 01 00 00 00", "00 00 25 04 06 00 08 00 01 00 00 00",
                                     "00 00 25 04 07 00 08 00 01 00 00 00"}));
}

// A talk-to change feeds its buss only while talk is on; "talk busses" toggles either way.
TEST_F(TalkbackTrimTest, TalkToSwitchesItsBussWhileTalking) {
    struct tCase {
        const char* Name;
        float Talk, Value;
        float AuxTalkOn;
        Msgs Expected;
    };
    const tCase cases[] = {
        {"picked while silent", 0, 1, 0, {}},
        {"picked while talking", 1, 1, 1, {"00 00 25 04 05 00 08 00 00 00 00 00"}},
        {"dropped while talking", 1, 0, 0, {"00 00 25 04 05 00 08 00 01 00 00 00"}},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Rebuild({});
        tTalkbackTrimModule& t = Trim();
        Hold(*t.TalkOnControl, c.Talk);
        Hold(TalkTo(1), c.Value == 0 ? 1.0f : 0.0f);
        if (c.Value == 0) {
            SetAndDrain(Ctl(Aux1, mtFader, 0, ctlFaderTalkOn), 1);
            Sent();
        }
        const float tally = t.TalkAuxRouteTallyControl->OutputValue;
        SetAndDrain(TalkTo(1), c.Value);
        EXPECT_EQ(FaderTalkOn(Aux1), c.AuxTalkOn);
        EXPECT_EQ(t.TalkAuxRouteTallyControl->OutputValue, tally == 0 ? 1.0f : 0.0f);
        EXPECT_EQ(SentOf(4, 0x25), c.Expected);
    }
}

TEST_F(TalkbackTrimTest, OnVariantThreeTheControlRoomHearsTheTalk) {
    tTalkRecorder cr(nullptr, MakeControlID(8, 0, 0, mtCR, 0));
    tModule* old = ModuleRefs().ControlRoomModule;
    ModuleRefs().ControlRoomModule = &cr;
    const auto flags = Session().ConsoleVariantFlags;
    SetAndDrain(*Trim(0x0902).TalkOnControl, 1);
    EXPECT_TRUE(cr.Calls.empty());
    Session().ConsoleVariantFlags[1] = true;   // variant 3
    SetAndDrain(*Trim(0x0902).TalkOnControl, 0);
    SetAndDrain(*Trim(0x0903).TalkOnControl, 1);
    EXPECT_EQ(cr.Calls, (std::vector<std::string>{"2 off", "3 on"}));
    Session().ConsoleVariantFlags = flags;
    ModuleRefs().ControlRoomModule = old;
}

TEST_F(TalkbackTrimTest, ResendProcessesTheTalkSwitch) {
    Hold(TalkTo(0), 1);
    Hold(*Trim().TalkOnControl, 1);
    Trim().ResendControllers();
    ProcessInputQueue();
    EXPECT_EQ(FaderTalkOn(Aux0), 1.0f);
    EXPECT_EQ(SentOf(4, 0x25), (Msgs{"00 00 25 04 04 00 08 00 00 00 00 00"}));
}

} // namespace

}  // namespace zx::test_TalkbackTrimModuleTest
