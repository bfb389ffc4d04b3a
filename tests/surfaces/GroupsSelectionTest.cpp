// The group busses by stereo mode and their part in aux sends to faders: the map's look-ups,
// command 601/1 from the form, macros and the network (a value that names no group buss is
// refused), the switch value the aux on the faders is given, and the form's ticks and crosses.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/WireProgram.h"
#include "foundation/Banks.h"
#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ControllerChanges.h"
#include "foundation/Group.h"
#include "foundation/RTControls.h"
#include "foundation/SessionListeners.h"
#include "foundation/SessionState.h"
#include "surfaces/AuxToFaders.h"
#include "surfaces/GroupByStereoMode.h"
#include "surfaces/forms/AuxToFadersGroupsSelectionForm.h"
#include "tests/TestConsole.h"
#include "tests/ui/TouchTestSupport.h"
#include "tests/upward/LinkCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_GroupsSelectionTest {

using namespace zx;
using namespace zx::testing;

namespace {

class GroupsSelectionTest : public TouchFixture {
protected:
    void SetUp() override {
        TouchFixture::SetUp();
        WireProgram();
        // 3 mono, 2 stereo and one 5.1 group buss; 2 auxes.
        Session().Console =
            ::testsupport::NewConsole(::testsupport::ConsoleRecOf({.Inputs = {2}, .Auxes = {2}, .Groups = {3, 2, 0, 0, 0, 1}}));
        // New group busses take part by default; these start without.
        for (int32_t n = 0; n < 6; ++n) Group(n).DataRec.GroupAuxSendEnabled = false;
        Links.OnNetBroadcastCommand = [this](uint16_t Section, uint16_t SubID, int32_t Index, int32_t Value) {
            Sent.push_back(std::to_string(Section) + "/" + std::to_string(SubID) + " " + std::to_string(Index) + " " +
                           std::to_string(Value));
        };
    }
    void TearDown() override {
        if (AuxToFadersGroupsSelectionForm()) AuxToFadersGroupsSelectionForm()->Free();
        TouchFixture::TearDown();
    }
    static void Settle() {
        ProcessInputQueue();
        while (ProcessControllerChanges()) {
        }
    }
    tChannel& Group(int32_t n) { return *Console()->FindGroup(ctGroupOutputs)->Items(n); }
    tChannel& Aux(int32_t n) { return *Console()->FindGroup(ctAuxOutputs)->Items(n); }
    int32_t ID(int32_t n) { return Group(n).DataRec.ID; }

    ::testsupport::tLinkCallsDouble Links;
    std::vector<std::string> Sent;
};

TEST_F(GroupsSelectionTest, TheMapListsTheGroupBussesByStereoMode) {
    TGroupByStereoModeMap map;
    EXPECT_EQ(map.MonoGroups, (std::vector<int32_t>{ID(0), ID(1), ID(2)}));
    EXPECT_EQ(map.StereoGroups, (std::vector<int32_t>{ID(3), ID(4)}));
    EXPECT_EQ(map.St51Groups, (std::vector<int32_t>{ID(5)}));
    EXPECT_EQ(TGroupByStereoModeMap::MaxGroupsPerMode(), 3);
    const struct {
        uint8_t Mode;
        int32_t Index, Expected;
    } gets[] = {{1, 2, ID(2)}, {1, 3, -1}, {1, -1, -1}, {2, 1, ID(4)}, {5, 0, -1}, {6, 0, ID(5)}, {7, 0, -1}, {3, 0, -1}};
    for (const auto& g : gets) EXPECT_EQ(map.GetChannelID(g.Mode, g.Index), g.Expected) << int(g.Mode) << " " << g.Index;

    // An item stored as ID × 2 + flag is found by its ID with a shift of 1; stores outside a
    // list change nothing.
    map.SetChannelID(2, 1, ID(4) * 2 + 1);
    map.SetChannelID(2, 2, 99);
    map.SetChannelID(5, 0, 99);
    EXPECT_EQ(map.StereoGroups.size(), 2u);
    EXPECT_EQ(map.FindChannelIndex(2, ID(4), 1), 1);
    EXPECT_EQ(map.FindChannelIndex(2, ID(4), 0), -1);
    EXPECT_EQ(map.FindChannelIndex(2, ID(3), 0), 0);
    EXPECT_EQ(map.FindChannelIndex(5, ID(3), 0), -1);
}

// 601/1 sets a group's flag and gives the aux on the faders the new switch value; values that
// name no group buss are refused with nothing changed or sent.
TEST_F(GroupsSelectionTest, TheFlagCommandTellsTheAuxOnTheFaders) {
    ConsoleMapGlobals().ConsoleRec.MoreMiscOptions = 0x02;
    tController& toFaders = *AuxToFadersControlOf(Aux(1));
    // No aux on the faders: only the flag changes.
    CommandList().Execute(GroupsSelectionCommandSection, SetGroupAuxSendSubID, 0x0101, ID(0) * 2 + 1, true);
    Settle();
    EXPECT_TRUE(Group(0).DataRec.GroupAuxSendEnabled);
    EXPECT_EQ(toFaders.OutputValue, 0.0f);
    EXPECT_EQ(Sent, (std::vector<std::string>{"601/1 257 " + std::to_string(ID(0) * 2 + 1)}));

    PickAuxToFaders(Aux(1));
    Settle();
    ASSERT_EQ(ActiveAuxToFadersControl(), &toFaders);
    const struct {
        int32_t Value;
        uint8_t InputAssignment;
        float Expected;
    } cases[] = {
        {ID(3) * 2 + 1, 0, 10},   // two groups enabled
        {ID(3) * 2 + 1, 0x04, 11},
        {ID(0) * 2, 0, 6},
        {Aux(0).DataRec.ID * 2 + 1, 0, 6},   // an aux: refused
        {0x7FFF * 2 + 1, 0, 6},              // no such channel
        {-3, 0, 6},
    };
    for (const auto& c : cases) {
        ConsoleMapGlobals().ConsoleRec.InputAssignment = c.InputAssignment;
        Sent.clear();
        CommandList().Execute(GroupsSelectionCommandSection, SetGroupAuxSendSubID, 0, c.Value, false);
        Settle();
        EXPECT_EQ(toFaders.OutputValue, c.Expected) << c.Value;
        EXPECT_TRUE(Sent.empty());
    }
    EXPECT_FALSE(Aux(0).DataRec.GroupAuxSendEnabled);
    EXPECT_EQ(GroupAuxSendMode(), 6);
}

// The form lists the groups in their mode's column; touching a mark toggles the group, and the
// mark drawn follows: a cross while off, a tick while on.
TEST_F(GroupsSelectionTest, TouchingAMarkTogglesTheGroup) {
    Group(4).DataRec.Title = "Drums";
    CommandList().Execute(GroupsSelectionCommandSection, GroupsSelectionPanelSubID, 0, 1, false);
    TAuxToFadersGroupsSelectionForm* f = AuxToFadersGroupsSelectionForm();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Grid->ColCount(), 10);
    EXPECT_EQ(f->Grid->RowCount(), 13);
    for (int32_t c = 0; c < 10; c += 2) EXPECT_EQ(f->Grid->Cells(c, 0), GroupStereoModeNames[size_t(c / 2)]);
    EXPECT_EQ(f->Grid->Cells(2, 2), std::to_string(Group(4).DataRec.nLogicalChannel) + " Drums");
    EXPECT_EQ(f->CellGroupID(3, 2), ID(4));
    EXPECT_EQ(f->CellGroupID(9, 1), ID(5));
    EXPECT_EQ(f->CellGroupID(2, 2), -1);
    EXPECT_EQ(f->CellGroupID(3, 3), -1);

    auto marks = [f](int32_t Col, int32_t Row) {
        f->Grid->PaintNow();
        const TBitmap32 shot = f->Grid->Snapshot();
        const TRect r = f->Grid->CellRect(Col, Row);
        int32_t green = 0, red = 0;
        for (int32_t y = r.Top; y < r.Bottom; ++y)
            for (int32_t x = r.Left; x < r.Right; ++x) {
                const TColor32 p = shot.Pixel(x, y);
                const int32_t R = RedComponent(p), G = GreenComponent(p);
                green += G > R + 80;
                red += R > G + 80;
            }
        return std::make_pair(green > 5, red > 5);
    };
    EXPECT_EQ(marks(3, 2), std::make_pair(false, true));
    const TRect r = f->Grid->CellRect(3, 2);
    Tap(*f, f->Grid->Left() + f->Grid->BorderWidth() + (r.Left + r.Right) / 2,
        f->Grid->Top() + f->Grid->BorderWidth() + (r.Top + r.Bottom) / 2);
    EXPECT_TRUE(Group(4).DataRec.GroupAuxSendEnabled);
    EXPECT_EQ(Sent, (std::vector<std::string>{"601/1 " + std::to_string(3 * 256 + 2) + " " + std::to_string(ID(4) * 2 + 1)}));
    EXPECT_EQ(marks(3, 2), std::make_pair(true, false));
    // A name cell is not a mark.
    const TRect n = f->Grid->CellRect(2, 2);
    Tap(*f, f->Grid->Left() + f->Grid->BorderWidth() + (n.Left + n.Right) / 2,
        f->Grid->Top() + f->Grid->BorderWidth() + (n.Top + n.Bottom) / 2);
    EXPECT_EQ(Sent.size(), 1u);
    EXPECT_TRUE(Group(4).DataRec.GroupAuxSendEnabled);
}

// A group buss's flag is its session's: the open form and a receiver that follows the running
// session hear the loaded session's changes, and the replaced session's list goes with it.
TEST_F(GroupsSelectionTest, TheFlagNoticeFollowsTheRunningSession) {
    CommandList().Execute(GroupsSelectionCommandSection, GroupsSelectionPanelSubID, 0, 1, false);
    ASSERT_NE(AuxToFadersGroupsSelectionForm(), nullptr);
    std::vector<std::pair<int32_t, int32_t>> heard;
    const tSubscription follows =
        SubscribeSession(GroupAuxSendChanged, [&](int32_t Col, int32_t Row) { heard.emplace_back(Col, Row); });
    CommandList().Execute(GroupsSelectionCommandSection, SetGroupAuxSendSubID, 3 * 256 + 2, ID(4) * 2 + 1, false);
    const std::weak_ptr<const void> replaced = GroupAuxSendChanged().Lifetime();
    EXPECT_EQ(GroupAuxSendChanged().Count(), 2u);

    // Another session comes in, as a load puts it in place; the old one is freed.
    std::unique_ptr<tSessionState> old = SwapSession(std::make_unique<tSessionState>());
    Session().Console = ::testsupport::NewConsole(::testsupport::ConsoleRecOf({.Inputs = {2}, .Groups = {2}}));
    old.reset();
    EXPECT_TRUE(replaced.expired());
    EXPECT_EQ(GroupAuxSendChanged().Count(), 2u);
    CommandList().Execute(GroupsSelectionCommandSection, SetGroupAuxSendSubID, 1 * 256 + 1, ID(1) * 2, false);
    EXPECT_FALSE(Group(1).DataRec.GroupAuxSendEnabled);
    EXPECT_EQ(heard, (std::vector<std::pair<int32_t, int32_t>>{{3, 2}, {1, 1}}));

    AuxToFadersGroupsSelectionForm()->Free();
    EXPECT_EQ(GroupAuxSendChanged().Count(), 1u);
}

// The scroller moves the rows under the headings, at most to the last twelve of the longest column.
TEST_F(GroupsSelectionTest, ScrollingStopsAtTheLongestColumn) {
    Session().Console = ::testsupport::NewConsole(::testsupport::ConsoleRecOf({.Inputs = {2}, .Auxes = {2}, .Groups = {20, 2}}));
    CommandList().Execute(GroupsSelectionCommandSection, GroupsSelectionPanelSubID, 0, -1, false);
    TAuxToFadersGroupsSelectionForm* f = AuxToFadersGroupsSelectionForm();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Grid->RowCount(), 21);
    const struct {
        int32_t Index, TopRow;
    } cases[] = {{3, 4}, {100, 9}, {-3, 1}, {8, 9}};
    for (const auto& c : cases) {
        f->ScrollGrid(c.Index);
        EXPECT_EQ(f->Grid->TopRow(), c.TopRow) << c.Index;
    }
}

} // namespace

} // namespace zx::test_GroupsSelectionTest
