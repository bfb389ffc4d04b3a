// The fader module's memberships: control-group contributions and auto-mute, the join-leave
// switch, channel safes, gangs, multis, sets and the aux-sends assignments.
#include <gtest/gtest.h>

#include <bit>

#include "foundation/Gangs.h"
#include "foundation/RTControls.h"
#include "modules/FaderModule.h"
#include "modules/SendModules.h"
#include "tests/modules/FaderModuleTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_FaderModuleTest_Groups {

using namespace zx;
using namespace zx::fadertest;
using Msgs = std::vector<std::string>;

namespace {

class FaderGroupsTest : public FaderFixture {
protected:
    // Control group Index (0..35): mode (25), fader (33), mute (34), auto-mute (22).
    tController& Group(int32_t Index, uint8_t Parameter) {
        tModule* g = ControlGroupModule(Index);
        EXPECT_NE(g, nullptr) << Index;
        tController* c = g->FindController(0, Parameter);
        EXPECT_NE(c, nullptr) << Index << " " << int(Parameter);
        return *c;
    }
    static void Hold(tController& c, float v) { c.OutputValue = c.Value = c.NextValue = v; }
    // The raw mask bits a membership controller carries.
    static uint32_t Mask(const tController* c) { return std::bit_cast<uint32_t>(c->OutputValue); }
    static float MaskValue(uint32_t m) { return std::bit_cast<float>(m); }
};

TEST_F(FaderGroupsTest, JoiningControlGroup25SetsBit0OfCGsB) {
    tFaderModule& f = Fader(Input0);
    FaderModuleSettings().SelectedControlGroup = 24;
    tController& joinLeave = Control(Input0, 23);
    Set(joinLeave, 1);
    ProcessInputQueue();
    EXPECT_EQ(Mask(f.ControlGroupsControl[1]), 1u);
    EXPECT_EQ(Mask(f.ControlGroupsControl[0]), 0u);
    EXPECT_TRUE(Ch(Input0).DataRec.ControlGroups.test(24));
    EXPECT_EQ(Ch(Input0).DataRec.ControlGroups.count(), 1u);
    EXPECT_EQ(f.GetCGbits(), Ch(Input0).DataRec.ControlGroups);
    Set(joinLeave, 0);
    ProcessInputQueue();
    EXPECT_EQ(Mask(f.ControlGroupsControl[1]), 0u);
    EXPECT_TRUE(Ch(Input0).DataRec.ControlGroups.none());
    // Without a selected group the press resets itself.
    FaderModuleSettings().SelectedControlGroup = NoControlGroupSelected;
    Set(joinLeave, 1);
    EXPECT_EQ(joinLeave.OutputValue, 0.0f);
}

TEST_F(FaderGroupsTest, PostFaderGroupAddsItsLevelToWhatTheFaderSends) {
    Hold(Group(0, 25), 1);   // mode 1: the group moves its members' CG level
    Hold(Group(0, 33), 6);
    Hold(Group(1, 25), 0);   // mode 0: it moves the member faders, adds nothing
    Hold(Group(1, 33), -10);
    tFaderModule& f = Fader(Input0);
    Set(*f.FaderControl, 0);
    Sent();
    Set(*f.ControlGroupsControl[0], MaskValue(0b11));
    EXPECT_FLOAT_EQ(f.VCAControl->OutputValue, 6);
    EXPECT_EQ(Sent(), (Msgs{"00 00 21 10 00 00 00 00 c1 64 ff 3f"}));   // +6 dB
    Set(*f.ControlGroupsControl[0], MaskValue(0b10));
    EXPECT_FLOAT_EQ(f.VCAControl->OutputValue, 0);
    EXPECT_EQ(Sent(), (Msgs{"00 00 21 10 00 00 00 00 00 00 80 3f"}));
    EXPECT_EQ(Ch(Input0).DataRec.ControlGroups.to_ullong(), 0b10u);
}

TEST_F(FaderGroupsTest, JoiningAMutedGroupMutesAndTellsTheEngineBothMove) {
    Hold(Group(2, 25), 1);
    Hold(Group(2, 33), 6);
    Hold(Group(2, 34), 1);
    tFaderModule& f = Fader(Input0);
    Set(*f.FaderControl, 0);
    Sent();
    Calls.clear();
    Set(*f.ControlGroupsControl[0], MaskValue(0b100));
    EXPECT_EQ(Sent(), (Msgs{"00 00 23 10 00 00 00 00 01 00 00 00",    // Parameter 35: level and mute move
                            "00 00 22 10 00 00 00 00 01 00 00 00",    // CG mute
                            "00 00 21 10 00 00 00 00 c1 64 ff 3f"})); // CG level +6 dB
    EXPECT_EQ(f.VCAMuteControl->OutputValue, 1.0f);
    EXPECT_EQ(f.DisplayMuteControl->OutputValue, 1.0f);
    EXPECT_EQ(TakeCalls(), (Msgs{"CheckFlashingMute 0a02"}));
    // Leaving takes both back.
    Set(*f.ControlGroupsControl[0], 0);
    EXPECT_EQ(f.VCAMuteControl->OutputValue, 0.0f);
    EXPECT_FLOAT_EQ(f.VCAControl->OutputValue, 0);
}

TEST_F(FaderGroupsTest, AutoMuteGroupMutesTheChannelWhenItLeavesItsLastGroup) {
    Hold(Group(3, 22), 1);
    tFaderModule& f = Fader(Input0);
    Set(*f.ChannelMuteControl, 1);
    // Joining an auto-mute group unmutes.
    Set(*f.ControlGroupsControl[0], MaskValue(1u << 3));
    ProcessInputQueue();
    EXPECT_EQ(f.ChannelMuteControl->OutputValue, 0.0f);
    // Leaving the last group mutes.
    Set(*f.ControlGroupsControl[0], 0);
    ProcessInputQueue();
    EXPECT_EQ(f.ChannelMuteControl->OutputValue, 1.0f);
    // A recalled membership never does.
    Set(*f.ChannelMuteControl, 0);
    f.ControlGroupsControl[0]->Changes |= chgFromSnapshot;
    Set(*f.ControlGroupsControl[0], MaskValue(1u << 3));
    f.ControlGroupsControl[0]->Changes = chgFromSnapshot;
    Set(*f.ControlGroupsControl[0], 0);
    ProcessInputQueue();
    EXPECT_EQ(f.ChannelMuteControl->OutputValue, 0.0f);
}

TEST_F(FaderGroupsTest, DeferredMembershipFromARecallGoesThroughTheQueue) {
    Hold(Group(4, 25), 1);
    Hold(Group(4, 33), -6);
    tFaderModule& f = Fader(Input0);
    Set(*f.FaderControl, 0);
    Sent();
    f.ControlGroupsControl[0]->NextValue = MaskValue(1u << 4);
    f.SetControlGroups(f.GetCGbits(), true, false, true);
    EXPECT_TRUE(Ch(Input0).DataRec.ControlGroups.test(4));
    EXPECT_FLOAT_EQ(f.VCAControl->NextValue, -6);
    EXPECT_FLOAT_EQ(f.VCAControl->OutputValue, 0);
    EXPECT_TRUE(Sent().empty());
    ProcessInputQueue();
    EXPECT_EQ(Sent(), (Msgs{"00 00 21 10 00 00 00 00 ce 4d 00 3f"}));
}

TEST_F(FaderGroupsTest, ResendPutsTheMembershipAndEveryEngineStateBack) {
    tFaderModule& f = Fader(Aux0);
    Set(*f.FaderControl, -10);
    Set(*f.ChannelMuteControl, 1);
    Sent();
    f.ResendControllers();
    // Solo coefficients into both busses (PFL: 5632), the mute (after "mute" and after
    // "hard mute"), the trim and the level.
    EXPECT_EQ(Sent(), (Msgs{"00 00 26 04 08 10 04 00 00 16 00 00", "00 00 24 04 08 10 04 00 ef 38 35 3f",
                            "00 00 26 04 09 10 04 00 00 16 00 00", "00 00 24 04 09 10 04 00 ef 38 35 3f",
                            "00 00 26 04 10 10 04 00 00 16 00 00", "00 00 24 04 10 10 04 00 ef 38 35 3f",
                            "00 00 26 04 11 10 04 00 00 16 00 00", "00 00 24 04 11 10 04 00 ef 38 35 3f",
                            "00 00 22 10 00 10 04 00 01 00 00 00", "00 00 22 10 00 10 04 00 01 00 00 00",
                            "00 00 01 04 00 10 04 00 00 00 80 3f", "00 00 21 10 00 10 04 00 9b e8 a1 3e"}));
    // A membership the record lost is taken again from the controllers.
    Hold(*f.ControlGroupsControl[0], MaskValue(1u << 5));
    f.ControlGroupsControl[0]->PrevOutputValue = 0;
    f.ResendControllers();
    EXPECT_TRUE(Ch(Aux0).DataRec.ControlGroups.test(5));
}

TEST_F(FaderGroupsTest, FullSafeSwitchesTheSafesThatApplyAndFollowsThem) {
    tController& full = Control(Input0, 240);
    Set(full, 1);
    ProcessInputQueue();
    for (uint8_t p = 241; p <= 250; ++p) EXPECT_EQ(Control(Input0, p).OutputValue, 1.0f) << int(p);
    EXPECT_EQ(full.OutputValue, 1.0f);
    auto& safe = Ch(Input0).DataRec.SnapshotSafe;
    for (int m = 240; m <= 250; ++m) EXPECT_TRUE(safe.test(size_t(m))) << m;
    // One safe off: no longer fully safe.
    Set(Control(Input0, 244), 0);
    EXPECT_EQ(full.OutputValue, 0.0f);
    EXPECT_FALSE(safe.test(240));
    EXPECT_FALSE(safe.test(244));
    // A safe that does not apply to a matrix output resets itself.
    Set(Control(Matrix0, 242), 1);
    EXPECT_EQ(Control(Matrix0, 242).OutputValue, 0.0f);
    Set(Control(Matrix0, 241), 1);
    EXPECT_EQ(Control(Matrix0, 241).OutputValue, 1.0f);
    EXPECT_TRUE(Ch(Matrix0).DataRec.SnapshotSafe.test(241));
}

TEST_F(FaderGroupsTest, AuxSafeReachesTheNodalProcessorsOfTheAuxSends) {
    // Each input's send to aux 0 carries a nodal processor of its own; the sends to the
    // other auxes carry none.
    std::vector<tChannel*> nodes;
    for (uint16_t k = 0; k < 6; ++k) {
        nodes.push_back(&AddNodalProcessor(static_cast<uint16_t>(0x1400 + k), 1, k));
        auto* send = dynamic_cast<tAuxSendModule*>(Ch(static_cast<uint16_t>(Input0 + k)).FindModule(2, 0));
        ASSERT_NE(send, nullptr);
        send->NodalProcessorID = static_cast<uint16_t>(0x1400 + k);
    }
    // The EQ safe and the dynamics safe of each processor.
    auto safes = [&] {
        std::vector<float> v;
        for (tChannel* node : nodes)
            for (const tController* c : {node->FindController(mtEQ, 0, 244), node->FindController(mtDynamics, 0, 245)})
                v.push_back(c ? c->NextValue : -1.0f);
        return v;
    };
    Set(Control(Aux0, 242), 1);
    EXPECT_EQ(safes(), std::vector<float>(12, 1.0f));
    Set(Control(Aux0, 242), 0);
    EXPECT_EQ(safes(), std::vector<float>(12, 0.0f));
    // From an input: its send to aux 0 takes the aux's own safe into account.
    Ch(Aux0).DataRec.SnapshotSafe.set(242);
    Set(Control(Input0, 242), 1);
    EXPECT_EQ(safes(), (std::vector<float>{1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    Set(Control(Input0, 242), 0);
    EXPECT_EQ(safes(), (std::vector<float>{1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // A send without a processor is passed by.
    Ch(Aux0).DataRec.SnapshotSafe.reset(242);
    dynamic_cast<tAuxSendModule*>(Ch(Input0).FindModule(2, 0))->NodalProcessorID = 0;
    Set(Control(Aux0, 242), 1);
    EXPECT_EQ(safes(), (std::vector<float>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
    Set(Control(Aux0, 242), 0);
    EXPECT_EQ(safes(), (std::vector<float>{1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(FaderGroupsTest, GangMultiSetsAndLinks) {
    tFaderModule& f = Fader(Input0);
    tController& gang = Control(Input0, 5);
    Set(gang, 3);
    EXPECT_EQ(Ch(Input0).DataRec.GangMember, 3);
    EXPECT_EQ(gang.OutputValue, 3.0f);
    Set(gang, 0);
    EXPECT_EQ(Ch(Input0).DataRec.GangMember, 0);
    // Sets: 24 bits of band 0, then band 1.
    Set(*f.ChannelSetsControl[0], MaskValue(0x800001));
    Set(*f.ChannelSetsControl[1], MaskValue(0x000003));
    EXPECT_EQ(Ch(Input0).DataRec.ChannelSets, 0x03800001u);
    Set(Control(Input0, 12), 2);
    EXPECT_EQ(Ch(Input0).DataRec.MultiLinked, 2);
    // A multi that does not exist resets the switch; the console's multi is joined.
    Set(*f.MultiChannelControl, MaskValue(0x00020777));
    EXPECT_EQ(f.MultiChannelControl->OutputValue, 0.0f);
    Set(*f.MultiChannelControl, MaskValue(0x00011200));
    EXPECT_EQ(Ch(Input0).DataRec.MultiChannelID, 0x1200);
    EXPECT_EQ(Ch(Input0).DataRec.MultiChannelIndex, 1);
    // A mute of a multi member tells the multi's group.
    Calls.clear();
    Set(*f.ChannelMuteControl, 1);
    Set(*f.HardMuteControl, 1);
    const Msgs calls = TakeCalls();
    EXPECT_EQ(calls.front(), "CheckMGMutes 1200");
    EXPECT_EQ(calls.back(), "TallyMemberMutes 1200");
}

TEST_F(FaderGroupsTest, TouchingAGangedFaderShowsOnTheGangTouch) {
    tFaderModule& f = Fader(Input0);
    f.ControllerTouch(*f.FaderControl, true);
    EXPECT_TRUE(f.FaderControl->Touched());
    EXPECT_EQ(f.GangTouchControl->NextValue, 0.0f);   // not in a gang
    Set(Control(Input0, 5), 2);
    f.ControllerTouch(*f.FaderControl, true);
    EXPECT_EQ(f.GangTouchControl->NextValue, 1.0f);
    ProcessInputQueue();
    EXPECT_EQ(Ch(Input0).LabelColourControl->NextValue, 4.0f);
    f.ControllerTouch(*f.FaderControl, false);
    EXPECT_FALSE(f.FaderControl->Touched());
    EXPECT_EQ(f.GangTouchControl->NextValue, 0.0f);
}

TEST_F(FaderGroupsTest, AuxPanLinkReachesEveryInputsSendPanLink) {
    Set(Control(Aux0, 15), 2);
    ProcessInputQueue();
    for (uint16_t id = 0x0100; id <= 0x0105; ++id) EXPECT_EQ(Ch(id).FindController(2, 0, 5)->OutputValue, 2.0f);
    Set(Control(Aux0, 15), 1);
    ProcessInputQueue();
    EXPECT_EQ(Ch(0x0103).FindController(2, 0, 5)->OutputValue, 1.0f);
}

TEST_F(FaderGroupsTest, AuxPanLinkReachesASendOfAnyClass) {
    // A send that is not the aux send class itself (here a plain module in its place, as a
    // recording double would be) still gets the link, through the search.
    tChannel& in = Ch(0x0102);
    tModule* send = in.FindModule(mtAuxSend, 0);
    ASSERT_NE(send, nullptr);
    const int i = in.IndexOf(send);
    std::unique_ptr<tModule> real = in.Extract(send);
    in.Insert(i, std::make_unique<tModule>(&in, real->ID));
    Set(Control(Aux0, 15), 2);
    ProcessInputQueue();
    EXPECT_EQ(in.FindController(mtAuxSend, 0, 5)->OutputValue, 2.0f);
    EXPECT_EQ(Ch(0x0103).FindController(mtAuxSend, 0, 5)->OutputValue, 2.0f);
    in.Delete(i);
    in.Insert(i, std::move(real));
}

TEST_F(FaderGroupsTest, OneAuxAtATimeHasItsSendsOnTheFaders) {
    tController& a = Control(Aux0, 16);
    tController& b = Control(0x0501, 16);
    Set(a, 1);
    EXPECT_EQ(ModuleRefs().AuxSendsToFadersController, &a);
    const Msgs first = TakeCalls();
    ASSERT_EQ(first.size(), 36u + 1u);   // every control group, then the master faders
    EXPECT_EQ(first.front(), "SwitchAuxSend 0a00");
    EXPECT_EQ(first.back(), "RefreshMasterFaderAssignment");
    Set(b, 1);
    EXPECT_EQ(ModuleRefs().AuxSendsToFadersController, &b);
    EXPECT_EQ(a.NextValue, 0.0f);   // switched off through the queue
    ProcessInputQueue();
    EXPECT_EQ(a.OutputValue, 0.0f);
    EXPECT_EQ(ModuleRefs().AuxSendsToFadersController, &b);
    Calls.clear();
    Set(b, 0);
    EXPECT_EQ(ModuleRefs().AuxSendsToFadersController, nullptr);
    // Leaving an aux solo takes its sends off the faders under "Solo assigns aux to faders".
    ConsoleMapGlobals().ConsoleRec.InputAssignment = 0x04;
    Set(b, 1);
    tFaderModule& fb = Fader(0x0501);
    Set(*fb.SoloControl, 1);
    Set(*fb.SoloControl, 0);
    ProcessInputQueue();
    EXPECT_EQ(b.OutputValue, 0.0f);
}

TEST_F(FaderGroupsTest, AuxSendsToMastersShowsTheBankOfTheCurrentInput) {
    tController& a = Control(Input0, 16);
    tController& b = Control(0x0101, 16);
    Set(a, 1);
    Set(b, 1);
    ProcessInputQueue();
    EXPECT_EQ(a.OutputValue, 0.0f);
    EXPECT_EQ(ModuleRefs().AuxSendsToMastersController, &b);
    Set(b, 0);
    EXPECT_EQ(ModuleRefs().AuxSendsToMastersController, nullptr);
    EXPECT_EQ(TakeCalls(), (Msgs{"ShowAuxToMasters 0100", "ShowAuxToMasters null", "ShowAuxToMasters 0101",
                                 "ShowAuxToMasters null"}));
}

TEST_F(FaderGroupsTest, CopyPickAndPostFadeInsertRequestResetThemselves) {
    tController& copy = Control(Input0, 238);
    Set(copy, 2);
    EXPECT_EQ(copy.OutputValue, 2.0f);   // no copy form open
    Set(copy, 0);
    CopyFormOpen = true;
    Set(copy, 2);
    EXPECT_EQ(copy.OutputValue, 0.0f);
    Set(copy, 1);
    EXPECT_EQ(TakeCalls(), (Msgs{"SelectChannel 0100 1", "SelectChannel 0100 0"}));
    tController& request = Control(Input0, 225);
    tController* insertB = Ch(Input0).FindController(8, 1, 225);
    ASSERT_NE(insertB, nullptr);
    Hold(*insertB, 1);
    Set(request, 1);
    EXPECT_EQ(request.OutputValue, 0.0f);
    EXPECT_EQ(insertB->OutputValue, 0.0f);
}

} // namespace

}  // namespace zx::test_FaderModuleTest_Groups
