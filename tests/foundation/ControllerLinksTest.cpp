// Controller changes that reach other channels of a console: multi-leg outputs and their
// buss legs, the ovra-solo mirror, and live security across a route.
#include <bit>

#include "foundation/Gangs.h"
#include "foundation/NVRManager.h"
#include "foundation/SessionState.h"
#include "tests/foundation/ModuleTestSupport.h"
#include "tests/TestConsole.h"
#include "tests/upward/SessionCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_ControllerLinksTest {

namespace {

using moduletest::ModuleFixture;

class ControllerLinksTest : public ModuleFixture {
protected:
    void SetUp() override {
        ModuleFixture::SetUp();
        // Dynamics: threshold (14), compressor kind (58), gate mode (band 3, 11).
        auto& threshold = Defs.Controller(14, 0, 1);
        auto& kind = Defs.Controller(58, 0, 0);
        auto& gateMode = Defs.Controller(11, 3, 0);
        Defs.Module(5, 0, {&threshold, &kind, &gateMode});
        // Fader: level (33), solo (3), mute (5).
        auto& level = Defs.Controller(33, 0, 1);
        auto& solo = Defs.Controller(3, 0, 0);
        auto& mute = Defs.Controller(5, 0, 0);
        Defs.Module(12, 0, {&level, &solo, &mute});
        // Input: source route (128).
        auto& route = Defs.Controller(128, 0, 2);
        Defs.Module(1, 2, {&route});
        Factory.Types[1] = "\x01";
        Factory.Types[ctAuxOutputs] = "\x05\x0c";
        Session().ConsoleType = 14;
        // Aux 0 mono, aux 1 stereo.
        Session().Console =
            ::testsupport::NewConsole(::testsupport::ConsoleRecOf({.Inputs = {2}, .Auxes = {1, 1}, .Groups = {1}}));
        Con = Session().Console.get();
        Aux = Con->FindChannelID(ctAuxOutputs * 256 + 1);
        ASSERT_NE(Aux, nullptr);
        ASSERT_EQ(Aux->DataRec.StereoMode, 2);
        Leg = Con->FindChannelID(Aux->DataRec.BussID);
        ASSERT_NE(Leg, nullptr);
    }
    tController* On(tChannel* c, uint8_t Module, uint8_t Band, uint8_t Parameter) {
        return c->FindController(Module, Band, Parameter);
    }

    tConsole* Con = nullptr;
    tChannel* Aux = nullptr;
    tChannel* Leg = nullptr;
};

TEST_F(ControllerLinksTest, MultiQueriesOfAStereoAux) {
    EXPECT_EQ(GetMultiCount(*Aux), 2);
    EXPECT_EQ(GetMultiMember(*Aux, 0), Aux);
    EXPECT_EQ(GetMultiMember(*Aux, 1), Leg);
    EXPECT_EQ(GetMultiMember(*Aux, 2), nullptr);
    EXPECT_EQ(GetMultiMember(*Aux, -1), nullptr);
    EXPECT_EQ(GetMainChannel(*Aux), Aux);
    EXPECT_EQ(GetMainChannel(*Leg), Aux);
    tChannel* mono = Con->FindChannelID(ctAuxOutputs * 256);
    EXPECT_EQ(GetMainChannel(*mono), nullptr);
    EXPECT_EQ(GetMultiCount(*mono), 1);
}

TEST_F(ControllerLinksTest, ChangesAreCopiedToTheLinkedLegs) {
    CopyControllerUpdate(*Aux, On(Aux, 5, 0, 14)->ID, false, false, false, false, false, false, -20.0f);
    ProcessInputQueue();
    EXPECT_EQ(On(Leg, 5, 0, 14)->OutputValue, -20.0f);
    EXPECT_EQ(On(Aux, 5, 0, 14)->OutputValue, 0.0f);   // the channel named by the ID is left out

    // A difference moves the leg by the amount.
    CopyControllerUpdate(*Aux, On(Aux, 5, 0, 14)->ID, true, false, false, false, false, false, 5.0f);
    ProcessInputQueue();
    EXPECT_EQ(On(Leg, 5, 0, 14)->OutputValue, -15.0f);

    // From a snapshot the value is made at once and marked as a recall.
    CopyControllerUpdate(*Aux, On(Aux, 5, 0, 14)->ID, false, false, false, false, false, true, -3.0f);
    EXPECT_EQ(On(Leg, 5, 0, 14)->OutputValue, -3.0f);
}

TEST_F(ControllerLinksTest, CopiesThatAreRefused) {
    tController* legThreshold = On(Leg, 5, 0, 14);
    // The option key while option-all is off.
    CopyControllerUpdate(*Aux, On(Aux, 5, 0, 14)->ID, false, false, false, true, false, false, -20.0f);
    // Fader level without copy-to-folded.
    CopyControllerUpdate(*Aux, On(Aux, 12, 0, 3)->ID, false, false, false, false, false, false, 1.0f);
    // A leg with another link class.
    Leg->DataRec.MultiLinked = 2;
    CopyControllerUpdate(*Aux, On(Aux, 5, 0, 14)->ID, false, false, false, false, false, false, -21.0f);
    Leg->DataRec.MultiLinked = 1;
    // A leg whose compressor is of another kind.
    On(Leg, 5, 0, 58)->SetOutputValue(true, false, 2.0f);
    CopyControllerUpdate(*Aux, On(Aux, 5, 0, 14)->ID, false, false, false, false, false, false, -22.0f);
    ProcessInputQueue();
    EXPECT_EQ(legThreshold->OutputValue, 0.0f);
    EXPECT_EQ(On(Leg, 12, 0, 3)->OutputValue, 0.0f);

    // The compressor kind itself is always copied on outputs, whatever the link class.
    Leg->DataRec.MultiLinked = 2;
    CopyControllerUpdate(*Aux, On(Aux, 5, 0, 58)->ID, false, false, false, false, false, false, 1.0f);
    ProcessInputQueue();
    EXPECT_EQ(On(Leg, 5, 0, 58)->OutputValue, 1.0f);
}

TEST_F(ControllerLinksTest, FaderMuteFromASnapshotFollowsOnTheLegs) {
    On(Aux, 12, 0, 5)->SetFromSnapshot(false, 1.0f);
    EXPECT_EQ(On(Aux, 12, 0, 5)->OutputValue, 1.0f);
    EXPECT_EQ(On(Leg, 12, 0, 5)->OutputValue, 1.0f);
    // A buss leg's own mute recall does nothing.
    On(Leg, 12, 0, 5)->SetFromSnapshot(false, 0.0f);
    EXPECT_EQ(On(Leg, 12, 0, 5)->OutputValue, 1.0f);
}

TEST_F(ControllerLinksTest, NonSurfaceInputReachesEveryLeg) {
    On(Leg, 12, 0, 3)->NonSurfaceInputToAll(0, 1.0f);
    EXPECT_EQ(On(Aux, 12, 0, 3)->NextValue, 1.0f);
    EXPECT_EQ(On(Leg, 12, 0, 3)->NextValue, 1.0f);
    EXPECT_FALSE(On(Aux, 12, 0, 3)->Changes & chgFurtherSignal);
    EXPECT_TRUE(On(Leg, 12, 0, 3)->Changes & chgFurtherSignal);
    // Inputs are not multi-leg outputs: the controller alone.
    tChannel* input = Con->FindChannelID(256);
    tController* route = On(input, 1, 0, 128);
    route->NonSurfaceInputToAll(0, 1.0f);
    EXPECT_EQ(route->NextValue, 1.0f);
}

TEST_F(ControllerLinksTest, OvraSoloMirrorsTheBussOntoTheSoloChannel) {
    auto& buss = Defs.Controller(19, 0, 2);
    auto& active = Defs.Controller(20, 0, 0);
    Defs.Module(23, 0, {&buss, &active});
    tChannel* soloChannel = Con->FindChannelID(ctSolo * 256);
    ASSERT_NE(soloChannel, nullptr);
    auto solo = std::make_unique<tModule>(soloChannel, MakeControlID(ctSolo, 0, 0, 23, 0));
    auto soloDyn = std::make_unique<tModule>(soloChannel, MakeControlID(ctSolo, 0, 0, 5, 0));
    // The dynamics module is appended so that the channel finds its controllers.
    tModule* dynOnSolo = soloDyn.get();
    soloChannel->Add(std::move(soloDyn));
    ModuleRefs().SoloModules[0] = solo.get();
    solo->Items(0)->OutputValue = BitsSingle(static_cast<int32_t>(uint32_t(Aux->DataRec.ID) << 16));
    On(Aux, 5, 0, 14)->SetFromSurface(false, -12.0f);
    ProcessInputQueue();
    EXPECT_EQ(dynOnSolo->Items(0)->NextValue, 0.0f);   // ovra solo off
    solo->Items(1)->OutputValue = 1;
    On(Aux, 5, 0, 14)->SetFromSurface(false, -14.0f);
    ProcessInputQueue();
    EXPECT_EQ(dynOnSolo->Items(0)->OutputValue, -14.0f);
    solo.reset();
    EXPECT_EQ(ModuleRefs().SoloModules[0], nullptr);
}

TEST_F(ControllerLinksTest, LiveSecurityFollowsTheRouteAndTheAuxSend) {
    ControllerSettings().ConsoleLockState = 1;
    ::testsupport::tSessionCallsDouble session;
    session.OnCheckLiveSecurity = [](tController*, int32_t, int32_t) { return false; };
    tChannel* input = Con->FindChannelID(256);
    tController* route = On(input, 1, 0, 128);
    EXPECT_TRUE(route->SecurityCheck(1));
    // The source channel secures its input module.
    tChannel* source = Con->FindChannelID(257);
    input->DataRec.InputRoute = static_cast<int32_t>(uint32_t(source->DataRec.ID) << 16);
    source->DataRec.SetSecureModule(1, true);
    EXPECT_FALSE(route->SecurityCheck(1));
    source->DataRec.SetSecureModule(1, false);
    EXPECT_TRUE(route->SecurityCheck(1));

    // An aux send is refused when its aux output secures its sends.
    auto& level = Defs.Controller(36, 0, 1);
    Defs.Module(2, 1, {&level});
    tModule send(input, MakeControlID(1, 0, 1, 2, 0));
    EXPECT_TRUE(send.SecurityCheck(send.Items(0)->ID, 1));
    Aux->DataRec.SetSecureModule(2, true);
    EXPECT_FALSE(send.SecurityCheck(send.Items(0)->ID, 1));
}

TEST_F(ControllerLinksTest, RecoveryStoreWithAConsole) {
    ConsoleMapGlobals().Console = Con;
    tController* threshold = On(Aux, 5, 0, 14);
    tNVRManager& store = NVRManager();
    // Without a detected store (the converter) nothing is recorded.
    threshold->NVRstore();
    EXPECT_EQ(store.NextNVRAddress, 0u);
    store.Detected = true;
    threshold->NVRstore();
    EXPECT_EQ(store.NextNVRAddress, 1u);
    EXPECT_EQ(threshold->NVRaddress, 1u);
    EXPECT_EQ(store.ControllersChanged[0].ControlID.ID32(), threshold->ID.ID32());
}

} // namespace

}  // namespace zx::test_ControllerLinksTest
