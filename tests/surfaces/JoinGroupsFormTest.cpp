// Join groups, wired as the program is: the form's group cells make group busses active for
// joining, its set cells join or leave whole channel sets (or, with no group active, activate
// the sets' group busses), and its keys route every untouched input to the active groups.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/WireProgram.h"
#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ControllerChanges.h"
#include "foundation/Group.h"
#include "foundation/RTControls.h"
#include "foundation/SessionState.h"
#include "modules/FaderModule.h"
#include "modules/InputModules.h"
#include "surfaces/JoinGroups.h"
#include "surfaces/forms/JoinGroupsForm.h"
#include "tests/TestConsole.h"
#include "tests/ui/TouchTestSupport.h"
#include "tests/upward/LinkCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_JoinGroupsFormTest {

using namespace zx;
using namespace zx::testing;

namespace {

class JoinGroupsFormTest : public TouchFixture {
protected:
    void SetUp() override {
        TouchFixture::SetUp();
        WireProgram();
        // 4 inputs; 30 group busses (26 mono, 4 stereo).
        Session().Console =
            ::testsupport::NewConsole(::testsupport::ConsoleRecOf({.Inputs = {4}, .Auxes = {}, .Groups = {26, 4}}));
        Links.OnNetBroadcastMirrorCommand = [this](uint16_t Section, uint16_t SubID, int32_t Index, bool, int32_t Value) {
            Sent.push_back(std::to_string(Section) + "/" + std::to_string(SubID) + " " + std::to_string(Index) + " " +
                           std::to_string(Value));
        };
    }
    void TearDown() override {
        if (JoinGroupsForm()) JoinGroupsForm()->Free();
        TouchFixture::TearDown();
    }
    static void Settle() {
        ProcessInputQueue();
        while (ProcessControllerChanges()) {
        }
    }
    tChannel& Input(int32_t n) { return *Console()->FindGroup(ctInputs)->Items(n); }
    tChannel& Group(int32_t n) { return *Console()->FindGroup(ctGroupOutputs)->Items(n); }
    static size_t Number(const tChannel& Ch) { return Ch.DataRec.ID & 0xFF; }
    bool Active(int32_t n) { return JoinGroupState().Groups.test(Number(Group(n))); }
    float Routed(int32_t Input_, int32_t Group_) {
        const tController* c = GroupRouteControlOf(Input(Input_), uint8_t(Number(Group(Group_))));
        EXPECT_NE(c, nullptr);
        return c ? c->OutputValue : -1;
    }
    TJoinGroupsForm& Open() {
        CommandList().Execute(JoinGroupsCommandSection, 0, 0, -1, false);
        TJoinGroupsForm* f = JoinGroupsForm();
        EXPECT_NE(f, nullptr);
        return *f;
    }
    void TapCell(TJoinGroupsForm& F, TStringGrid& G, int32_t Col, int32_t Row) {
        const TRect r = G.CellRect(Col, Row);
        ASSERT_FALSE(r.IsEmpty()) << Col << " " << Row;
        Tap(F, G.Left() + G.BorderWidth() + (r.Left + r.Right) / 2, G.Top() + G.BorderWidth() + (r.Top + r.Bottom) / 2);
        Settle();
    }
    void TapKey(TJoinGroupsForm& F, tPXButton32& Key) {
        TapControl(F, Key);
        Settle();
    }

    ::testsupport::tLinkCallsDouble Links;
    std::vector<std::string> Sent;
};

// 30 group busses give three grid rows (12, 12, 6); touching a cell toggles its group, the cell
// is drawn in the active colour, and the message names what is active.
TEST_F(JoinGroupsFormTest, GroupCellsToggleTheGroupsAndTheMessageNamesThem) {
    TJoinGroupsForm& f = Open();
    ASSERT_EQ(f.List.Count(), 3);
    EXPECT_EQ(f.CellGroup(5, 2), &Group(29));
    EXPECT_EQ(f.CellGroup(6, 2), nullptr);
    EXPECT_EQ(f.SetsGrid->RowCount(), 3);
    EXPECT_EQ(f.MessageLabel->Caption(), "Select a group or a set containing groups to join");
    EXPECT_FALSE(f.JoinAllButton->Enabled());

    TapCell(f, *f.Grid, 1, 0);
    EXPECT_TRUE(Active(1));
    const std::string name = JoinGroupState().Name.str();
    ASSERT_EQ(name.rfind("Grp", 0), 0u) << name;
    EXPECT_EQ(f.MessageLabel->Caption(), "To join or leave group " + name.substr(3) +
                                             ", select channels using LCD buttons, or select a set of channels");
    EXPECT_TRUE(f.JoinAllButton->Enabled());
    f.Grid->PaintNow();
    const TBitmap32 shot = f.Grid->Snapshot();
    const TRect on = f.Grid->CellRect(1, 0), off = f.Grid->CellRect(2, 0);
    EXPECT_EQ(shot.Pixel(on.Right - 4, on.Bottom - 4), Color32(f.ActiveColour));
    EXPECT_EQ(shot.Pixel(off.Right - 4, off.Bottom - 4), Color32(f.CellColour));

    TapCell(f, *f.Grid, 3, 1);
    EXPECT_TRUE(Active(15));
    EXPECT_EQ(f.MessageLabel->Caption(),
              "To join or leave these groups, select channels using LCD buttons, or select a set of channels");
    TapCell(f, *f.Grid, 1, 0);
    TapCell(f, *f.Grid, 3, 1);
    EXPECT_TRUE(JoinGroupState().Groups.none());
    EXPECT_EQ(f.MessageLabel->Caption(), "Select a group or a set containing groups to join");
}

// With no group active, a set activates its group busses and nothing else; with groups active,
// a set's members join them, and touching the set again (all joined) makes them leave.
TEST_F(JoinGroupsFormTest, SetCellsActivateGroupsOrJoinTheirMembers) {
    Input(0).DataRec.ChannelSets = 1u << 9;
    Input(2).DataRec.ChannelSets = 1u << 9;
    Group(4).DataRec.ChannelSets = 1u << 9;
    Group(6).DataRec.ChannelSets = 1u << 9;
    TJoinGroupsForm& f = Open();
    TapCell(f, *f.SetsGrid, 1, 1);
    EXPECT_EQ(JoinGroupState().Groups.count(), 2u);
    EXPECT_TRUE(Active(4));
    EXPECT_TRUE(Active(6));
    EXPECT_EQ(f.SelectedSets, 0u);

    TapCell(f, *f.SetsGrid, 1, 1);
    // The set's group busses route to each other, not to themselves: they count as joined.
    EXPECT_EQ(GroupRouteControlOf(Group(4), uint8_t(Number(Group(6))))->OutputValue, 1.0f);
    for (int32_t n : {0, 2}) EXPECT_NE(JoinLeaveControlOf(Input(n))->OutputValue, 0.0f) << n;
    EXPECT_EQ(JoinLeaveControlOf(Input(1))->OutputValue, 0.0f);
    EXPECT_EQ(f.SelectedSets, 1u << 9);
    TapCell(f, *f.SetsGrid, 1, 1);
    for (int32_t n : {0, 2}) EXPECT_EQ(JoinLeaveControlOf(Input(n))->OutputValue, 0.0f) << n;
    EXPECT_EQ(GroupRouteControlOf(Group(4), uint8_t(Number(Group(6))))->OutputValue, 0.0f);
    EXPECT_EQ(f.SelectedSets, 0u);
    // Cells past the sets in use do nothing.
    TapCell(f, *f.SetsGrid, 7, 2);
    EXPECT_EQ(JoinGroupState().Groups.count(), 2u);
}

// "join all" routes every input whose fader is not touched to every active group; "clear all"
// unroutes them; "cancel groups selected" ends the activation and the keys go dim.
TEST_F(JoinGroupsFormTest, AllInputKeysSkipTouchedFaders) {
    TJoinGroupsForm& f = Open();
    TapCell(f, *f.Grid, 0, 0);
    TapCell(f, *f.Grid, 2, 0);
    auto* touched = dynamic_cast<tFaderModule*>(Input(3).FaderModule);
    ASSERT_NE(touched, nullptr);
    touched->FaderControl->States |= rsTouched;
    TapKey(f, *f.JoinAllButton);
    for (int32_t i = 0; i < 3; ++i)
        for (int32_t g : {0, 2}) EXPECT_EQ(Routed(i, g), 1.0f) << i << " " << g;
    EXPECT_EQ(Routed(0, 1), 0.0f);
    for (int32_t g : {0, 2}) EXPECT_EQ(Routed(3, g), 0.0f);
    EXPECT_EQ(f.JoinAllButton->Value(), 0);

    TapKey(f, *f.ClearAllButton);
    for (int32_t g : {0, 2}) EXPECT_EQ(Routed(1, g), 0.0f);
    TapKey(f, *f.CancelSelectionButton);
    EXPECT_TRUE(JoinGroupState().Groups.none());
    EXPECT_FALSE(f.JoinAllButton->Enabled());
    EXPECT_FALSE(f.CancelSelectionButton->Enabled());
    touched->FaderControl->States &= uint8_t(~rsTouched);
}

// "cancel on close" keeps its option; the panel command closes the form (cancelling with the
// option), tells the mirrored consoles when sent, and refuses values out of range.
TEST_F(JoinGroupsFormTest, ThePanelCommandAndCancelOnClose) {
    TJoinGroupsForm& f = Open();
    TapCell(f, *f.Grid, 0, 0);
    TapKey(f, *f.CancelOnCloseButton);
    EXPECT_TRUE(JoinGroupsOptions().JoinGroupsCancelOnClose);
    for (int32_t bad : {3, -2, 1000}) CommandList().Execute(JoinGroupsCommandSection, 0, 0, bad, true);
    EXPECT_EQ(JoinGroupsForm(), &f);
    EXPECT_TRUE(Sent.empty());
    CommandList().Execute(JoinGroupsCommandSection, 0, 4, 0, true);
    Flush();
    Settle();
    EXPECT_EQ(JoinGroupsForm(), nullptr);
    EXPECT_TRUE(JoinGroupState().Groups.none());
    EXPECT_EQ(Sent, (std::vector<std::string>{"2110/0 4 0"}));
}

} // namespace

} // namespace zx::test_JoinGroupsFormTest
