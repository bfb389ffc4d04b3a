// Control groups and multi groups: VCA moves and mode changes as engine messages of the
// members, mute groups (also with a member in two groups), solos, the member list, the aux
// sends on the group fader, the join-leave selection and the fader starts of a multi.
#include <gtest/gtest.h>

#include <bit>
#include <set>
#include <string>
#include <vector>

#include "foundation/ControllerChanges.h"
#include "foundation/RTControls.h"
#include "modules/ControlGroup.h"
#include "modules/FaderModule.h"
#include "tests/modules/FaderModuleTestSupport.h"
#include "tests/upward/SessionCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_ControlGroupTest {

using namespace zx;
using namespace zx::fadertest;
using Msgs = std::vector<std::string>;

namespace {

constexpr uint16_t Input1 = 0x0101;
constexpr uint16_t Input2 = 0x0102;
constexpr uint16_t Multi0 = 0x1200;

class ControlGroupTest : public FaderFixture {
protected:
    // The groups are real; the solo modules stay stand-ins.
    std::set<uint8_t> RecordedTypes() const override { return {mtSolo}; }

    tControlGroup& Group(int32_t Index) {
        auto* g = dynamic_cast<tControlGroup*>(ControlGroupModule(Index));
        EXPECT_NE(g, nullptr) << Index;
        return *g;
    }
    tControlGroup& MultiGroup() {
        auto* g = dynamic_cast<tControlGroup*>(Ch(Multi0).FindFirstModule(mtControlGroup));
        EXPECT_NE(g, nullptr);
        return *g;
    }
    static float MaskValue(uint32_t m) { return std::bit_cast<float>(m); }
    // The queued inputs, then the tallies, as the main window drains them.
    static void Drain() {
        ProcessInputQueue();
        while (ProcessControllerChanges()) {
        }
    }
    // The channel's membership of control groups (bits 0..23).
    void Member(uint16_t ID, uint32_t Groups) {
        Set(*Fader(ID).ControlGroupsControl[0], MaskValue(Groups));
        Drain();
    }
    // The channel joins the console's multi at Index.
    void JoinMulti(uint16_t ID, uint16_t Index) {
        Set(*Fader(ID).MultiChannelControl, MaskValue(Multi0 | (uint32_t(Index) << 16)));
        Drain();
    }
    // A user change of a controller, processed with everything it queued.
    static void Move(tController& c, float v) {
        Set(c, v);
        Drain();
    }
};

// ---- VCA ----

struct tVCACase {
    const char* Name;
    float Mode;            // group mode (25)
    float GroupFrom, GroupTo;
    Msgs Expected;         // level messages of Input0 (fader 0 dB) and Input1 (fader -10 dB)
};

class VCAMoves : public ControlGroupTest, public ::testing::WithParamInterface<tVCACase> {};

TEST_P(VCAMoves, EachMemberSendsTheLevelTheGroupGivesIt) {
    const tVCACase& c = GetParam();
    Move(*Fader(Input0).FaderControl, 0);
    Move(*Fader(Input1).FaderControl, -10);
    tControlGroup& g = Group(0);
    Move(*g.PostFaderControl, c.Mode);
    Move(*g.FaderControl, c.GroupFrom);
    Member(Input0, 1);
    Member(Input1, 1);
    Sent();
    Move(*g.FaderControl, c.GroupTo);
    EXPECT_EQ(SentOf(0x10, 0x21), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    ControlGroup, VCAMoves,
    ::testing::Values(
        // Mode 1: the CG level of each member rises by 3 dB: 0 + 3 and -10 + 3.
        tVCACase{"CGLevelUp3", 1, 0, 3, {"00 00 21 10 00 00 00 00 08 ce b4 3f", "00 00 21 10 00 00 01 00 b6 b3 e4 3e"}},
        // From +6 to +2: both lose 4 dB (members joined at +6 carry it already): +2 and -8.
        tVCACase{"CGLevelDown4", 1, 6, 2, {"00 00 21 10 00 00 00 00 78 24 a1 3f", "00 00 21 10 00 00 01 00 b4 d4 cb 3e"}},
        // Mode 0: the faders themselves move: 0 + 3, -10 + 3; then 0 - 6, -10 - 6.
        tVCACase{"FadersUp3", 0, 0, 3, {"00 00 21 10 00 00 00 00 08 ce b4 3f", "00 00 21 10 00 00 01 00 b6 b3 e4 3e"}},
        tVCACase{"FadersDown6", 0, -4, -10, {"00 00 21 10 00 00 00 00 ce 4d 00 3f", "00 00 21 10 00 00 01 00 06 4b 22 3e"}},
        // Mode 2: the group fader cannot be moved; nothing reaches the members.
        tVCACase{"Off", 2, 0, 3, {}}),
    [](const ::testing::TestParamInfo<tVCACase>& i) { return std::string(i.param.Name); });

TEST_F(ControlGroupTest, ModeTwoKeepsTheGroupFaderWhereItWas) {
    tControlGroup& g = Group(0);
    Move(*g.PostFaderControl, 2);
    EXPECT_EQ(g.FaderControl->OutputValue, 0.0f);   // set to 0 dB when the mode was chosen
    Move(*g.FaderControl, 4);
    EXPECT_EQ(g.FaderControl->OutputValue, 0.0f);
}

TEST_F(ControlGroupTest, AMemberWhoseFaderIsTouchedOrPlayedKeepsIt) {
    tControlGroup& g = Group(1);
    Move(*g.PostFaderControl, 0);
    for (uint16_t id : {Input0, Input1, Input2}) {
        Move(*Fader(id).FaderControl, 0);
        Member(id, 0b10);
    }
    Fader(Input1).FaderControl->States |= rsTouched;
    Fader(Input2).FaderControl->AutoMode = amPlay;
    Sent();
    Set(*g.FaderControl, 3);
    // The member's fader is moved by another module.
    EXPECT_EQ(Fader(Input0).FaderControl->Changes & 0x0010, 0x0010);
    Drain();
    EXPECT_EQ(SentOf(0x10, 0x21), (Msgs{"00 00 21 10 00 00 00 00 08 ce b4 3f"}));
    EXPECT_EQ(Fader(Input1).FaderControl->OutputValue, 0.0f);
    EXPECT_EQ(Fader(Input2).FaderControl->OutputValue, 0.0f);
}

TEST_F(ControlGroupTest, MovingMembersFadersUnderTheUpdateOptionMarksThem) {
    bool updateOption = true;
    Surfaces.OnScreenUpdateOptionOn = [&] { return updateOption; };
    tControlGroup& g = Group(0);
    Move(*g.PostFaderControl, 0);
    Member(Input0, 1);
    ControllerSettings().OptionAll = true;
    Set(*g.FaderControl, -2);
    EXPECT_EQ(Fader(Input0).FaderControl->Changes & 0x4010, 0x4010);
    Drain();
    updateOption = false;
    Set(*g.FaderControl, -3);
    EXPECT_EQ(Fader(Input0).FaderControl->Changes & 0x4010, 0x0010);
    Drain();
}

TEST_F(ControlGroupTest, ARecalledGroupFaderInFaderModeLeavesTheMembers) {
    tControlGroup& g = Group(0);
    Move(*g.PostFaderControl, 0);
    Move(*Fader(Input0).FaderControl, 0);
    Member(Input0, 1);
    Sent();
    g.FaderControl->Changes |= chgFromSnapshot;
    Move(*g.FaderControl, 5);
    EXPECT_TRUE(SentOf(0x10, 0x21).empty());
    EXPECT_EQ(Fader(Input0).FaderControl->OutputValue, 0.0f);
}

TEST_F(ControlGroupTest, SwitchingModeFromFadersToCGLevelMovesTheContribution) {
    tControlGroup& g = Group(0);
    Move(*g.PostFaderControl, 0);
    Move(*g.FaderControl, -5);
    Move(*Fader(Input0).FaderControl, 0);
    Member(Input0, 1);
    Sent();
    Move(*g.PostFaderControl, 1);
    // The fader gets +5 dB, the CG level -5 dB: the level is where it was.
    EXPECT_FLOAT_EQ(Fader(Input0).FaderControl->OutputValue, 5);
    EXPECT_FLOAT_EQ(Fader(Input0).VCAControl->OutputValue, -5);
    EXPECT_EQ(SentOf(0x10, 0x21), (Msgs{"00 00 21 10 00 00 00 00 a9 9e e3 3f", "00 00 21 10 00 00 00 00 00 00 80 3f"}));
    // Back to fader mode: the CG level returns, the faders take the group's -5 dB again.
    Move(*g.PostFaderControl, 0);
    EXPECT_FLOAT_EQ(Fader(Input0).FaderControl->OutputValue, 0);
    EXPECT_FLOAT_EQ(Fader(Input0).VCAControl->OutputValue, 0);
    // To mode 2 the group fader goes to 0 dB and its contribution leaves the faders.
    Move(*g.PostFaderControl, 2);
    EXPECT_EQ(g.FaderControl->OutputValue, 0.0f);
    EXPECT_FLOAT_EQ(Fader(Input0).FaderControl->OutputValue, 5);
}

// ---- Mute groups ----

TEST_F(ControlGroupTest, AMuteGroupMutesAndUnmutesExactlyItsMembers) {
    tControlGroup& g = Group(3);
    Member(Input0, 1u << 3);
    Member(Input2, 1u << 3);
    Sent();
    Move(*g.MuteControl, 1);
    EXPECT_EQ(SentOf(0x10, 0x22), (Msgs{"00 00 22 10 00 00 00 00 01 00 00 00", "00 00 22 10 00 00 02 00 01 00 00 00"}));
    EXPECT_EQ(Fader(Input1).VCAMuteControl->OutputValue, 0.0f);
    EXPECT_EQ(Fader(Input2).DisplayMuteControl->OutputValue, 1.0f);
    // Every member is muted: nothing flashes.
    EXPECT_EQ(g.MuteControl->FlashLevel, 0);
    Move(*g.MuteControl, 0);
    EXPECT_EQ(SentOf(0x10, 0x22), (Msgs{"00 00 22 10 00 00 00 00 00 00 00 00", "00 00 22 10 00 00 02 00 00 00 00 00"}));
}

TEST_F(ControlGroupTest, AMemberOfTwoMutedGroupsStaysMutedUntilBothUnmute) {
    tControlGroup& a = Group(4);
    tControlGroup& b = Group(5);
    Member(Input0, (1u << 4) | (1u << 5));
    Member(Input1, 1u << 4);
    Move(*a.MuteControl, 1);
    Move(*b.MuteControl, 1);
    Sent();
    Move(*a.MuteControl, 0);
    // Only the member of a alone is unmuted.
    EXPECT_EQ(SentOf(0x10, 0x22), (Msgs{"00 00 22 10 00 00 01 00 00 00 00 00"}));
    EXPECT_EQ(Fader(Input0).VCAMuteControl->OutputValue, 1.0f);
    Move(*b.MuteControl, 0);
    EXPECT_EQ(SentOf(0x10, 0x22), (Msgs{"00 00 22 10 00 00 00 00 00 00 00 00"}));
    // And the other way round.
    Move(*a.MuteControl, 1);
    Move(*b.MuteControl, 1);
    Move(*b.MuteControl, 0);
    EXPECT_EQ(Fader(Input0).VCAMuteControl->OutputValue, 1.0f);
    EXPECT_EQ(Fader(Input1).VCAMuteControl->OutputValue, 1.0f);
}

TEST_F(ControlGroupTest, AMemberUnmutedOnItsOwnMakesTheGroupMuteFlash) {
    tControlGroup& g = Group(6);
    Member(Input0, 1u << 6);
    Member(Input1, 1u << 6);
    Move(*g.MuteControl, 1);
    Move(*Fader(Input1).VCAMuteControl, 0);
    EXPECT_EQ(g.MuteControl->FlashLevel, 16);
    Move(*g.MuteControl, 0);
    EXPECT_EQ(g.MuteControl->FlashLevel, 0);
}

TEST_F(ControlGroupTest, LeavingGivesTheMemberItsOwnLevelAndMuteBack) {
    tControlGroup& g = Group(2);
    tControlGroup& other = Group(7);
    Move(*g.FaderControl, 6);   // mode 1
    Move(*g.MuteControl, 1);
    Move(*other.MuteControl, 1);
    Move(*Fader(Input0).FaderControl, -10);
    Move(*Fader(Input1).FaderControl, 0);
    Member(Input0, (1u << 2) | (1u << 7));
    Member(Input1, 1u << 2);
    EXPECT_FLOAT_EQ(Fader(Input0).VCAControl->OutputValue, 6);
    EXPECT_EQ(Fader(Input1).VCAMuteControl->OutputValue, 1.0f);
    Sent();
    const float tally = g.MembersTallyControl->OutputValue;
    // Input1 leaves: unmuted, back to its own level.
    Member(Input1, 0);
    EXPECT_EQ(g.MemberCount(), 1);
    EXPECT_EQ(g.Member(0), &Fader(Input0));
    EXPECT_EQ(g.MembersTallyControl->OutputValue, tally + 1);
    // Level and mute move together; the level goes first, the unmute after it.
    EXPECT_EQ(Sent(), (Msgs{"00 00 23 10 00 00 01 00 01 00 00 00", "00 00 21 10 00 00 01 00 00 00 80 3f",
                            "00 00 22 10 00 00 01 00 00 00 00 00"}));
    // Input0 leaves g but stays in the muted group 7.
    Member(Input0, 1u << 7);
    EXPECT_EQ(g.MemberCount(), 0);
    EXPECT_EQ(Fader(Input0).VCAMuteControl->OutputValue, 1.0f);
    EXPECT_EQ(SentOf(0x10, 0x21), (Msgs{"00 00 21 10 00 00 00 00 9b e8 a1 3e"}));
}

// ---- Multi groups ----

TEST_F(ControlGroupTest, AMultiGroupUnmutesOnlyTheMembersItMuted) {
    tControlGroup& mg = MultiGroup();
    JoinMulti(Input0, 0);
    JoinMulti(Input1, 1);
    JoinMulti(Input2, 2);
    ASSERT_EQ(mg.MemberCount(), 3);
    // Input1 is muted on its own first.
    Move(*Fader(Input1).ChannelMuteControl, 1);
    EXPECT_TRUE(mg.GroupMembers->MGMutes.test(1));
    Sent();
    Move(*mg.MuteControl, 1);
    EXPECT_EQ(SentOf(0x10, 0x22), (Msgs{"00 00 22 10 00 00 00 00 01 00 00 00", "00 00 22 10 00 00 02 00 01 00 00 00"}));
    Move(*mg.MuteControl, 0);
    EXPECT_EQ(SentOf(0x10, 0x22), (Msgs{"00 00 22 10 00 00 00 00 00 00 00 00", "00 00 22 10 00 00 02 00 00 00 00 00"}));
    EXPECT_EQ(Fader(Input1).ChannelMuteControl->OutputValue, 1.0f);
    // The group's own mutes are not the members' own.
    EXPECT_FALSE(mg.GroupMembers->MGMutes.test(0));
}

TEST_F(ControlGroupTest, AMultiGroupFaderMovesTheMemberFaders) {
    tControlGroup& mg = MultiGroup();
    EXPECT_EQ(mg.PostFaderControl->OutputValue, 0.0f);   // "MG" moves the faders
    Move(*Fader(Input0).FaderControl, -10);
    JoinMulti(Input0, 0);
    Sent();
    Move(*mg.FaderControl, -4);
    EXPECT_EQ(SentOf(0x10, 0x21), (Msgs{"00 00 21 10 00 00 00 00 9b 50 4c 3e"}));   // -14 dB
}

TEST_F(ControlGroupTest, JoinAtKeepsPlacesAndListsAMemberOnce) {
    tControlGroup& mg = MultiGroup();
    tFaderModule& f0 = Fader(Input0);
    tFaderModule& f1 = Fader(Input1);
    mg.JoinAt(f0, 3);
    ASSERT_EQ(mg.MemberCount(), 4);
    EXPECT_EQ(mg.Member(0), nullptr);
    EXPECT_EQ(mg.Member(2), nullptr);
    EXPECT_EQ(mg.Member(3), &f0);
    EXPECT_EQ(mg.VisibleMemberCount(), 1);
    // Moving to another place leaves the old one empty.
    mg.JoinAt(f0, 1);
    EXPECT_EQ(mg.Member(1), &f0);
    EXPECT_EQ(mg.Member(3), nullptr);
    // A place held by another member: that one is kept behind the newcomer.
    mg.JoinAt(f1, 1);
    EXPECT_EQ(mg.Member(1), &f1);
    EXPECT_EQ(mg.Member(2), &f0);
    // Leaving one that is not a member changes nothing.
    const float tally = mg.MembersTallyControl->OutputValue;
    mg.Leave(Fader(Input2));
    EXPECT_EQ(mg.MembersTallyControl->OutputValue, tally);
    mg.Leave(f0);
    EXPECT_EQ(mg.GroupMembers->IndexOf(&f0), -1);
}

TEST_F(ControlGroupTest, ClearingTheMembersMakesEachLeaveThroughItsOwnMembership) {
    tControlGroup& g = Group(8);
    Member(Input0, (1u << 8) | 1u);
    Member(Input1, 1u << 8);
    g.ClearMembers();
    EXPECT_EQ(g.MemberCount(), 0);
    EXPECT_EQ(Ch(Input0).DataRec.ControlGroups.to_ullong(), 1u);
    EXPECT_TRUE(Ch(Input1).DataRec.ControlGroups.none());
    EXPECT_EQ(Group(0).MemberCount(), 1);
    // A member whose own membership does not name the group is taken off all the same.
    g.Join(Fader(Input2));
    g.ClearMembers();
    EXPECT_EQ(g.MemberCount(), 0);
    // The multi: its members' "multi" goes to 0.
    tControlGroup& mg = MultiGroup();
    JoinMulti(Input0, 0);
    JoinMulti(Input1, 2);
    mg.ClearMembers();
    EXPECT_EQ(mg.MemberCount(), 0);
    EXPECT_EQ(Ch(Input1).DataRec.MultiChannelID, 0);
}

// ---- Solos ----

TEST_F(ControlGroupTest, TheGroupSoloLightsOnlyWhenAllMembersAgree) {
    tControlGroup& g = Group(9);
    Member(Input0, 1u << 9);
    Member(Input1, 1u << 9);
    Move(*Fader(Input0).SoloControl, 1);
    EXPECT_EQ(g.SoloControl->OutputValue, 0.0f);
    Move(*Fader(Input1).SoloControl, 1);
    EXPECT_EQ(g.SoloControl->OutputValue, 1.0f);
    Move(*Fader(Input0).SoloControl, 0);
    EXPECT_EQ(g.SoloControl->OutputValue, 0.0f);
}

TEST_F(ControlGroupTest, AGroupSoloSolosItsMembersAfterClearingASingleSoloBuss) {
    tControlGroup& g = Group(10);
    // Without members a solo press resets itself.
    Move(*g.SoloControl, 1);
    EXPECT_EQ(g.SoloControl->OutputValue, 0.0f);
    Member(Input0, 1u << 10);
    Member(Input1, 1u << 10);
    tModule* solo1 = ModuleRefs().SoloModules[0];
    ASSERT_NE(solo1, nullptr);
    tController* clear = solo1->FindController(0, 3);
    tController* single = solo1->FindController(0, 5);
    single->OutputValue = single->Value = single->NextValue = 1;
    clear->OutputValue = clear->Value = clear->NextValue = 1;
    Move(*g.SoloControl, 1);
    EXPECT_EQ(clear->OutputValue, 0.0f);
    EXPECT_EQ(Fader(Input0).SoloControl->OutputValue, 1.0f);
    EXPECT_EQ(Fader(Input1).SoloControl->OutputValue, 1.0f);
    EXPECT_EQ(g.SoloControl->OutputValue, 1.0f);
    Move(*g.SoloControl, 0);
    EXPECT_EQ(Fader(Input0).SoloControl->OutputValue, 0.0f);
}

// ---- Aux sends on the group fader ----

TEST_F(ControlGroupTest, TheAuxSendFaderStartsWhereItsMembersCanSend) {
    tControlGroup& withInput = Group(11);
    tControlGroup& outputsOnly = Group(12);
    Member(Input0, 1u << 11);
    Set(*Fader(0x0501).ControlGroupsControl[0], MaskValue(1u << 12));
    Set(*Fader(0x1000).ControlGroupsControl[0], MaskValue(1u << 12));
    Move(Control(Aux0, 16), 1);   // aux 0's sends onto the faders
    EXPECT_EQ(withInput.AuxSendControl->OutputValue, 0.0f);
    EXPECT_EQ(outputsOnly.AuxSendControl->OutputValue, -18.0f);
    EXPECT_EQ(outputsOnly.AuxSendControl->PrevOutputValue, -18.0f);
}

TEST_F(ControlGroupTest, TheAuxSendFaderMovesTheMembersSendsToTheAuxOnTheFaders) {
    tControlGroup& g = Group(11);
    Member(Input0, 1u << 11);
    Member(Input1, 1u << 11);
    tController* send0 = Ch(Input0).FindController(mtAuxSend, 1, 1);
    tController* send1 = Ch(Input1).FindController(mtAuxSend, 1, 1);
    Move(*send0, -10);
    Move(*send1, 0);
    Move(Control(0x0501, 16), 1);   // aux 1
    Move(*g.AuxSendControl, 3);
    EXPECT_FLOAT_EQ(send0->OutputValue, -7);
    EXPECT_FLOAT_EQ(send1->OutputValue, 3);
    // Enabling the group's aux send takes the sends off the faders; the fader then only
    // finds its start again.
    Move(*g.AuxSendEnableControl, 1);
    EXPECT_EQ(ModuleRefs().AuxSendsToFadersController, nullptr);
    Move(*g.AuxSendControl, 6);
    EXPECT_EQ(g.AuxSendControl->OutputValue, 0.0f);
    EXPECT_FLOAT_EQ(send1->OutputValue, 3);
}

// ---- Join-leave selection ----

TEST_F(ControlGroupTest, AJoinLeavePressSelectsTheGroupAndASecondReleasesIt) {
    Msgs surfaces;
    Surfaces.OnSwitchFadersToControlGroupJoin = [&] { surfaces.push_back("join"); };
    Surfaces.OnRestoreFadersFromControlGroupJoin = [&] { surfaces.push_back("restore"); };
    tControlGroup& a = Group(2);
    tControlGroup& b = Group(5);
    Move(*a.JoinControl, 1);
    EXPECT_EQ(a.JoinControl->OutputValue, 128.0f);
    EXPECT_EQ(FaderModuleSettings().SelectedControlGroup, 2);
    Move(*b.JoinControl, 1);
    EXPECT_EQ(a.JoinControl->OutputValue, 0.0f);
    EXPECT_EQ(b.JoinControl->OutputValue, 128.0f);
    EXPECT_EQ(FaderModuleSettings().SelectedControlGroup, 5);
    // While b is selected an input's join-leave switch joins it.
    Move(Control(Input0, 23), 1);
    EXPECT_EQ(b.Member(0), &Fader(Input0));
    Move(*b.JoinControl, 1);
    EXPECT_EQ(b.JoinControl->OutputValue, 0.0f);
    EXPECT_EQ(FaderModuleSettings().SelectedControlGroup, NoControlGroupSelected);
    EXPECT_EQ(surfaces, (Msgs{"join", "join", "restore"}));
}

TEST_F(ControlGroupTest, TheConsoleLockRefusesASelectionAndKeepsTheOldOne) {
    tControlGroup& a = Group(2);
    tControlGroup& b = Group(5);
    Move(*a.JoinControl, 1);
    ControllerSettings().ConsoleLockState = 1;
    int32_t asked = 0;
    ::testsupport::tSessionCallsDouble session;
    session.OnCheckLiveSecurity = [&](tController* c, int32_t Section, int32_t) {
        ++asked;
        EXPECT_EQ(Section, 4);
        if (c) c->OutputValue = 0;
        return false;
    };
    Move(*b.JoinControl, 1);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(FaderModuleSettings().SelectedControlGroup, 2);
    EXPECT_EQ(b.JoinControl->OutputValue, 0.0f);
    EXPECT_EQ(a.JoinControl->OutputValue, 128.0f);
}

// ---- Touch, tallies, table ----

TEST_F(ControlGroupTest, TouchingTheGroupFaderTouchesTheMembersGroupTouch) {
    tControlGroup& g = Group(0);
    g.ControllerTouch(*g.FaderControl, true);
    EXPECT_EQ(g.GroupTouchControl->NextValue, 0.0f);   // no members
    Member(Input0, 1);
    g.ControllerTouch(*g.FaderControl, true);
    EXPECT_EQ(g.GroupTouchControl->NextValue, 1.0f);
    EXPECT_EQ(Fader(Input0).GroupTouchControl->NextValue, 1.0f);
    // A member that joins while the fader is held is touched too; one that leaves is not.
    Member(Input1, 1);
    EXPECT_EQ(Fader(Input1).GroupTouchControl->NextValue, 1.0f);
    Member(Input1, 0);
    EXPECT_EQ(Fader(Input1).GroupTouchControl->NextValue, 0.0f);
    g.ControllerTouch(*g.FaderControl, false);
    EXPECT_EQ(Fader(Input0).GroupTouchControl->NextValue, 0.0f);
    EXPECT_FALSE(g.FaderControl->Touched());
}

TEST_F(ControlGroupTest, TheMembersTallyCountsAsASixteenBitWord) {
    tControlGroup& g = Group(0);
    g.MembersTallyControl->NextValue = 65535;
    g.TallyMembers();
    EXPECT_EQ(g.MembersTallyControl->OutputValue, 0.0f);
    g.TallyMembers();
    EXPECT_EQ(g.MembersTallyControl->OutputValue, 1.0f);
}

TEST_F(ControlGroupTest, AGroupLeavesTheTableWhenItGoesAndTakesTheSelectionWithIt) {
    FreeConsole();
    const tControlID id{0, mtControlGroup, 0, 7, ctControlGroups};
    auto g = std::make_unique<tControlGroup>(nullptr, id);
    EXPECT_EQ(ControlGroupModule(7), g.get());
    FaderModuleSettings().SelectedControlGroup = 7;
    // A group whose entry names another (of a session state swapped out) leaves both alone.
    auto stale = std::make_unique<tControlGroup>(nullptr, id);
    ModuleRefs().ControlGroups[7] = g.get();
    stale.reset();
    EXPECT_EQ(ControlGroupModule(7), g.get());
    EXPECT_EQ(FaderModuleSettings().SelectedControlGroup, 7);
    g.reset();
    EXPECT_EQ(ControlGroupModule(7), nullptr);
    EXPECT_EQ(FaderModuleSettings().SelectedControlGroup, NoControlGroupSelected);
}

TEST_F(ControlGroupTest, FullSafeAndSetsGoToTheGroupsChannelRecord) {
    tControlGroup& g = Group(3);
    tChannel& ch = Ch(0x0A03);
    ch.DataRec.SnapshotSafe.set(244);
    Move(*g.FindController(0, 240), 1);
    EXPECT_EQ(ch.DataRec.SnapshotSafe.count(), 1u);
    EXPECT_TRUE(ch.DataRec.SnapshotSafe.test(240));
    Move(*g.FindController(0, 240), 0);
    EXPECT_TRUE(ch.DataRec.SnapshotSafe.none());
    Move(*g.ChannelSetsControl[0], MaskValue(0x000005));
    Move(*g.ChannelSetsControl[1], MaskValue(0x000001));
    EXPECT_EQ(ch.DataRec.ChannelSets, 0x01000005u);
    Move(*MultiGroup().FindController(0, 20), MaskValue(0x00001234));
    EXPECT_EQ(Ch(Multi0).DataRec.MultiModulesOnTop, 0x1234u);
}

// ---- Fader starts of a multi ----

TEST_F(ControlGroupTest, AMultiFaderHeldBelowTheBackstopSolosTheGroupAfterTwoTicks) {
    ConsoleMapGlobals().BroadcastFlag = true;
    ConsoleMapGlobals().ConsoleRec.MiscOptions |= 0x8000;   // backstop PFL
    tControlGroup& mg = MultiGroup();
    Move(*mg.FaderControl, -150);   // held at the bottom
    JoinMulti(Input0, 0);
    mg.FaderControl->States |= rsTouched;
    const int32_t T = FaderModuleSettings().BackstopPFLTrigger;
    mg.CheckFaderStarts(33, T + 2, T - 2, 0, 0);
    EXPECT_GE(ModuleMachinery().TimedBackStopFaders.IndexOf(&mg), 0);
    mg.BackstopFaderTimer();
    EXPECT_FALSE(mg.BackstopSoloed);
    mg.BackstopFaderTimer();
    EXPECT_TRUE(mg.BackstopSoloed);
    EXPECT_EQ(mg.SoloControl->NextValue, 1.0f);
    EXPECT_LT(ModuleMachinery().TimedBackStopFaders.IndexOf(&mg), 0);
    ProcessInputQueue();
    EXPECT_EQ(Fader(Input0).SoloControl->OutputValue, 1.0f);
    // Raised again: the backstop solo ends ("fader PFL" is off).
    mg.CheckFaderStarts(33, T - 2, T + 2, 0, 0);
    EXPECT_FALSE(mg.BackstopSoloed);
    EXPECT_EQ(mg.SoloControl->NextValue, 0.0f);
}

TEST_F(ControlGroupTest, FaderPFLOnAMultiSolosAMutedGroupInOnAndOffMode) {
    ConsoleMapGlobals().ConsoleRec.MiscOptions |= 0x0020;   // on + off
    tControlGroup& mg = MultiGroup();
    JoinMulti(Input0, 0);
    Move(*mg.FaderControl, 0);
    Move(*mg.MuteControl, 1);
    Move(*mg.AutoPFLControl, 1);
    EXPECT_TRUE(mg.AutoPFLActive);
    EXPECT_EQ(mg.SoloControl->OutputValue, 1.0f);
    // Raising the fader through the upper position unsolos.
    mg.CheckAutoPFL(33, 0, 10, 1, 3);
    ProcessInputQueue();
    EXPECT_EQ(mg.SoloControl->OutputValue, 0.0f);
}

} // namespace

}  // namespace zx::test_ControlGroupTest
