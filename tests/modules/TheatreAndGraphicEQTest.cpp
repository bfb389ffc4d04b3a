// The theatre fader shadowing the channel fader, and the graphic EQ: band gains and trim
// against the engine messages written out by hand, safe, gang presses and the generic
// processing of the derived effects module.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/ControllerChanges.h"
#include "foundation/RTControls.h"
#include "foundation/SessionState.h"
#include "modules/GraphicEQModule.h"
#include "modules/TheatreFaderModule.h"
#include "tests/modules/FaderModuleTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_TheatreAndGraphicEQTest {

using namespace zx;
using namespace zx::fadertest;
using Msgs = std::vector<std::string>;

namespace {

// A recall: the value through the queue, marked as recalled.
void Recall(tController& c, float v) {
    ControllerSettings().BulkUpdate = true;
    c.SetFromSnapshot(false, v);
    ControllerSettings().BulkUpdate = false;
    ProcessInputQueue();
}

// ---- Theatre fader ----

class TheatreFaderTest : public FaderFixture {
protected:
    void SetUp() override {
        FaderFixture::SetUp();
        FreeConsole();
        Session().ConsoleVariantFlags = {true, false, false};
        ConsoleMapGlobals().TheatreFlag = true;
        BuildConsole();
        Sent();
    }
    void TearDown() override {
        Session().ConsoleVariantFlags = {false, false, false};
        ConsoleMapGlobals().TheatreFlag = false;
        FaderFixture::TearDown();
    }
    tTheatreFaderModule& Theatre(uint16_t ID) {
        auto* m = dynamic_cast<tTheatreFaderModule*>(Ch(ID).FindFirstModule(mtTheatreFader));
        EXPECT_NE(m, nullptr) << Hex4(ID);
        return *m;
    }
};

TEST_F(TheatreFaderTest, FactoryMakesItOnTheMixingChannels) {
    tTheatreFaderModule& t = Theatre(Input0);
    EXPECT_EQ(t.ClassName(), "tTheatreFaderModule");
    ASSERT_NE(t.FaderControl, nullptr);
    EXPECT_EQ(t.FaderControl->ID.Parameter, 33);
    EXPECT_EQ(t.FaderControl->OutputValue, -150.0f);
    EXPECT_EQ(t.ChannelMacroButtons[0], nullptr);
    Theatre(Aux0);
    Theatre(Matrix0);
    EXPECT_EQ(Ch(TalkbackInput).FindFirstModule(mtTheatreFader), nullptr);
}

TEST_F(TheatreFaderTest, ShadowsEveryChannelFaderMoveAndTouch) {
    tController& fader = *Fader(Input0).FaderControl;
    tController& shadow = *Theatre(Input0).FaderControl;
    Set(fader, -10);
    EXPECT_EQ(shadow.OutputValue, -10.0f);
    // Only the channel fader's own level reaches the engine.
    EXPECT_EQ(Sent(), (Msgs{"00 00 21 10 00 00 00 00 9b e8 a1 3e"}));
    Fader(Input0).ControllerTouch(fader, true);
    EXPECT_TRUE(shadow.Touched());
    Fader(Input0).ControllerTouch(fader, false);
    EXPECT_FALSE(shadow.Touched());
}

TEST_F(TheatreFaderTest, RecallOfTheShadowMovesTheChannelFaderAsARecall) {
    tController& fader = *Fader(Input0).FaderControl;
    tController& shadow = *Theatre(Input0).FaderControl;
    Recall(shadow, -20);
    EXPECT_EQ(fader.OutputValue, -20.0f);
    EXPECT_TRUE(fader.Changes & chgFromSnapshot);
    EXPECT_EQ(shadow.OutputValue, -20.0f);
    EXPECT_EQ(Sent(), (Msgs{"00 00 21 10 00 00 00 00 cd cc cc 3d"}));
    while (ProcessControllerChanges()) {
    }
    Sent();

    // Any other change of the shadow leaves the channel fader alone.
    Set(shadow, -30);
    EXPECT_EQ(fader.OutputValue, -20.0f);
    EXPECT_TRUE(Sent().empty());
    // A recall that finds the fader there already leaves it unmarked.
    Recall(shadow, -20);
    EXPECT_FALSE(fader.Changes & chgFromSnapshot);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(TheatreFaderTest, DoesNothingWithoutTheTheatreOption) {
    tController& fader = *Fader(Input0).FaderControl;
    tController& shadow = *Theatre(Input0).FaderControl;
    ConsoleMapGlobals().TheatreFlag = false;
    Recall(shadow, -20);
    EXPECT_EQ(fader.OutputValue, Fader(Input0).FaderControl->Lib->DefaultValue);
    EXPECT_TRUE(Sent().empty());
}

// ---- Graphic EQ ----

// Parameters of the graphic EQ's controllers.
constexpr uint8_t pIn = 2, pGang = 5, pBandGain = 7, pTrim = 60, pInputMeter = 48, pName = 255, pFullSafe = 240;

class GraphicEQTest : public FaderFixture {
protected:
    void SetUp() override {
        FaderFixture::SetUp();
        FreeConsole();
        BuildModelConsole(20, false, [](tConsoleRec& r) { r.nGraphicEQs = 3; });
        Sent();
    }
    static constexpr uint16_t GEQ(int n) { return static_cast<uint16_t>(ctGraphicEQs * 256 + n); }
    tGraphicEQModule& Module(uint16_t ID) {
        auto* m = dynamic_cast<tGraphicEQModule*>(Ch(ID).FindFirstModule(mtGraphicEQ));
        EXPECT_NE(m, nullptr) << Hex4(ID);
        return *m;
    }
    tController& Control(uint16_t ID, uint8_t Parameter, uint8_t Band = 0) {
        tController* c = Ch(ID).FindController(mtGraphicEQ, Band, Parameter);
        EXPECT_NE(c, nullptr) << Hex4(ID) << " " << int(Parameter);
        return *c;
    }
};

TEST_F(GraphicEQTest, IsTheOnlyModuleOfItsChannel) {
    tChannel& ch = Ch(GEQ(0));
    ASSERT_EQ(ch.Count(), 1);
    EXPECT_EQ(Module(GEQ(0)).ClassName(), "tGraphicEQModule");
    EXPECT_EQ(Module(GEQ(0)).SourceRouteControl, Control(GEQ(0), 0).Parent->FindController(0, 0));
}

TEST_F(GraphicEQTest, BandGainsAndTrimAreSentWithinTheirLimits) {
    ASSERT_EQ(Ch(GEQ(1)).nAudioChannel, 1);
    struct tCase {
        const char* Name;
        uint8_t Parameter, Band;
        float Value;
        const char* Expected;
    };
    // Header: parameter, module (graphic EQ kind 6), band word, engine channel 1.
    const tCase cases[] = {
        {"band gain above the range", pBandGain, 0, 15, "00 00 07 06 00 00 01 00 00 00 40 41"},
        {"band gain below the range", pBandGain, 31, -20, "00 00 07 06 1f 00 01 00 00 00 40 c1"},
        {"band gain in the middle", pBandGain, 15, 6, "00 00 07 06 0f 00 01 00 00 00 c0 40"},
        {"trim above the range as a gain", pTrim, 0, 20, "00 00 3c 06 00 00 01 00 5e 2f fe 40"},
        {"trim at the bottom as a gain", pTrim, 0, -150, "00 00 3c 06 00 00 01 00 f9 e9 00 3e"},
        {"trim at unity", pTrim, 0, 0, "00 00 3c 06 00 00 01 00 00 00 80 3f"},
        {"switched out", pIn, 0, 0, "00 00 02 06 00 00 01 00 01 00 00 00"},
        {"switched in", pIn, 0, 1, "00 00 02 06 00 00 01 00 00 00 00 00"},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Set(Control(GEQ(1), c.Parameter, c.Band), c.Value);
        EXPECT_EQ(Sent(), (Msgs{c.Expected}));
    }
}

TEST_F(GraphicEQTest, MetersAndNameSendNothing) {
    Set(Control(GEQ(0), pInputMeter), 0.5f);
    Set(Control(GEQ(0), pName), 3);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(GraphicEQTest, ResendSendsTheSwitchTrimAndEveryBand) {
    Set(Control(GEQ(1), pBandGain, 4), 3);
    Sent();
    Module(GEQ(1)).ResendControllers();
    const Msgs sent = Sent();
    ASSERT_EQ(sent.size(), 34u);
    EXPECT_EQ(sent[0], "00 00 02 06 00 00 01 00 00 00 00 00");
    EXPECT_EQ(sent[1], "00 00 3c 06 00 00 01 00 00 00 80 3f");
    EXPECT_EQ(sent[2], "00 00 07 06 00 00 01 00 00 00 00 00");
    EXPECT_EQ(sent[6], "00 00 07 06 04 00 01 00 00 00 40 40");
    EXPECT_EQ(sent[33], "00 00 07 06 1f 00 01 00 00 00 00 00");
}

TEST_F(GraphicEQTest, FullSafeMakesTheChannelSafe) {
    tChannel& ch = Ch(GEQ(0));
    Set(Control(GEQ(0), pFullSafe), 1);
    EXPECT_TRUE(ch.DataRec.SnapshotSafe.test(0));
    EXPECT_EQ(ch.DataRec.SnapshotSafe.count(), 1u);
    Set(Control(GEQ(0), pFullSafe), 0);
    EXPECT_TRUE(ch.DataRec.SnapshotSafe.none());
}

TEST_F(GraphicEQTest, GangPressesClaimJoinAndLeave) {
    auto& pending = PendingGangs().Numbers[0];
    ASSERT_EQ(pending, 0);
    SessionFlags().SessionModified = false;
    tController& a = Control(GEQ(0), pGang);
    tController& b = Control(GEQ(1), pGang);
    tController& c = Control(GEQ(2), pGang);

    // The first press claims a new gang and leaves it pending for the next.
    Set(a, 1);
    const uint8_t gang = Ch(GEQ(0)).DataRec.GangMember;
    EXPECT_NE(gang, 0);
    EXPECT_EQ(pending, gang);
    EXPECT_EQ(a.OutputValue, gang);
    EXPECT_TRUE(SessionFlags().SessionModified);
    EXPECT_EQ(Module(GEQ(0)).GangedModules != nullptr, true);

    Set(b, 1);
    EXPECT_EQ(Ch(GEQ(1)).DataRec.GangMember, gang);
    EXPECT_EQ(b.OutputValue, gang);
    EXPECT_EQ(Module(GEQ(0)).GangedModules, Module(GEQ(1)).GangedModules);

    // A member pressed again leaves.
    Set(a, 0);
    EXPECT_EQ(Ch(GEQ(0)).DataRec.GangMember, 0);
    EXPECT_EQ(a.OutputValue, 0.0f);
    EXPECT_EQ(Ch(GEQ(1)).DataRec.GangMember, gang);

    // A recall names the gang: a channel outside joins it, a member of another gang moves.
    Recall(c, 7);
    EXPECT_EQ(Ch(GEQ(2)).DataRec.GangMember, 7);
    EXPECT_EQ(c.OutputValue, 7.0f);
    Recall(b, 7);
    EXPECT_EQ(Ch(GEQ(1)).DataRec.GangMember, 7);
    EXPECT_EQ(pending, gang);
    Recall(b, 0);
    EXPECT_EQ(Ch(GEQ(1)).DataRec.GangMember, 0);
    pending = 0;
}

TEST_F(GraphicEQTest, OnOtherChannelTypesEverythingIsGenericProcessing) {
    // As the effects module that derives from it sits on an FX channel.
    auto fx = MakeChannel(ctFX * 256);
    tControlID id;
    id.Module = mtGraphicEQ;
    id.ChannelType = ctFX;
    tGraphicEQModule m(fx.get(), id);
    fx->nAudioChannel = 0x30;
    tController* gain = m.FindController(3, pBandGain);
    tController* gang = m.FindController(0, pGang);
    tController* safe = m.FindController(0, pFullSafe);
    ASSERT_NE(gain, nullptr);
    // The band gain goes out as it is; gang and safe are plain values.
    Set(*gain, 15);
    Set(*gang, 1);
    Set(*safe, 1);
    EXPECT_EQ(Sent(), (Msgs{"00 00 07 06 03 00 30 00 00 00 70 41", "00 00 05 06 00 00 30 00 01 00 00 00",
                            "00 00 f0 06 00 00 30 00 01 00 00 00"}));
    EXPECT_EQ(fx->DataRec.GangMember, 0);
    EXPECT_TRUE(fx->DataRec.SnapshotSafe.none());
    fx->nAudioChannel = -1;
}

} // namespace

}  // namespace zx::test_TheatreAndGraphicEQTest
