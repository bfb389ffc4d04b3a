// The channel sets editor, opened from the spill sets form and driven by touches and keys: the
// names grid, the members of the set touched there by channel type, membership switched in
// the members grid (through the channels' set controllers), a set renamed in place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/Group.h"
#include "foundation/SessionState.h"
#include "app/WireProgram.h"
#include "surfaces/SpillSets.h"
#include "surfaces/forms/ChannelSetsForm.h"
#include "surfaces/forms/SpillSetsForm.h"
#include "tests/TestConsole.h"
#include "tests/ui/TouchTestSupport.h"
#include "platform/widgets/Grids.h"

namespace zx::test_ChannelSetsFormTest {

using namespace zx;
using namespace zx::testing;

namespace {

class ChannelSetsFormTest : public TouchFixture {
protected:
    void SetUp() override {
        TouchFixture::SetUp();
        WireProgram();
        Session().Console = ::testsupport::NewConsole(::testsupport::ConsoleRecOf({.Inputs = {4}, .Auxes = {2}}));
        ChannelSetTable().Sets[0].Name = "Drums";
        ChannelSetTable().Sets[2].Name = "Vox";
        ChannelSetTable().Sets[17].Name = "Brass";
        Input(1).DataRec.ChannelSets = (1u << 2) | (1u << 0);
        Input(3).DataRec.ChannelSets = 1u << 2;
        Aux(0).DataRec.ChannelSets = 1u << 2;
    }
    void TearDown() override {
        if (ChannelSetsForm()) ChannelSetsForm()->Free();
        if (SpillSetsForm()) SpillSetsForm()->Free();
        TouchFixture::TearDown();
    }
    static tChannel& Input(int32_t n) { return *Console()->FindGroup(ctInputs)->Items(n); }
    static tChannel& Aux(int32_t n) { return *Console()->FindGroup(ctAuxOutputs)->Items(n); }
    template <class F>
    static void TapCell(F& Form, TStringGrid& G, int32_t Col, int32_t Row) {
        const TRect r = G.CellRect(Col, Row);
        ASSERT_FALSE(r.IsEmpty()) << Col << " " << Row;
        Tap(Form, G.Left() + G.BorderWidth() + (r.Left + r.Right) / 2, G.Top() + G.BorderWidth() + (r.Top + r.Bottom) / 2);
    }
    // The spill sets form's "Set Name:" caption opens the editor.
    static TChannelSetsForm& Open() {
        CommandList().Execute(SpillSetsPanelCommandSection, 0, 0, 1, false);
        TSpillSetsForm& spill = *SpillSetsForm();
        TapCell(spill, *spill.HeadingGrid, 0, 0);
        TChannelSetsForm* f = ChannelSetsForm();
        EXPECT_NE(f, nullptr);
        return *f;
    }
    static std::vector<tChannel*> Channels(std::initializer_list<tChannel*> C) { return C; }
};

TEST_F(ChannelSetsFormTest, TheNamesGridShowsTheSetsInUse) {
    TChannelSetsForm& f = Open();
    EXPECT_EQ(f.NamesGrid->ColCount(), 4);
    EXPECT_EQ(f.NamesGrid->RowCount(), 17);
    EXPECT_EQ(f.MembersGrid->ColCount(), 34);
    EXPECT_EQ(f.NamesGrid->Cells(0, 1), "1");
    EXPECT_EQ(f.NamesGrid->Cells(1, 1), "Drums");
    EXPECT_EQ(f.NamesGrid->Cells(1, 3), "Vox");
    EXPECT_EQ(f.NamesGrid->Cells(0, 16), "16");
    // Sets 17 and up in the second pair of columns; the 24 in use end at row 8.
    EXPECT_EQ(f.NamesGrid->Cells(2, 1), "17");
    EXPECT_EQ(f.NamesGrid->Cells(3, 2), "Brass");
    EXPECT_EQ(f.NamesGrid->Cells(2, 8), "24");
    EXPECT_EQ(f.NamesGrid->Cells(2, 9), "");
    EXPECT_FALSE(f.SpillSetButton->Visible());
    // Nothing selected: no members.
    EXPECT_TRUE(f.Members.empty());
    // A rename from anywhere shows at once.
    CommandList().ExecuteText(ChannelSetCommandSection, RenameSetSubID, 1, "Keys", false);
    EXPECT_EQ(f.NamesGrid->Cells(1, 2), "Keys");
}

TEST_F(ChannelSetsFormTest, TouchesSelectASetItsMembersByTypeAndSwitchMembership) {
    TChannelSetsForm& f = Open();
    TapCell(f, *f.NamesGrid, 1, 3);   // set 3 "Vox"
    EXPECT_EQ(f.SelectedSet, 2);
    EXPECT_EQ(f.Members, Channels({&Input(1), &Input(3)}));
    EXPECT_EQ(f.MembersGrid->Cells(1, 1), Input(1).DataRec.Title.str());
    TapControl(f, *f.TypeButtons[1]);   // auxes
    EXPECT_EQ(f.ShownType, ctAuxOutputs);
    EXPECT_EQ(f.TypeButtons[0]->Value(), 0);
    EXPECT_EQ(f.TypeButtons[1]->Value(), 1);
    EXPECT_EQ(f.Members, Channels({&Aux(0)}));
    TapControl(f, *f.TypeButtons[0]);
    // Input 2 joins set 2 and leaves set 3 (and the list); its controllers carry it.
    TapCell(f, *f.MembersGrid, 3, 1);
    EXPECT_EQ(Input(1).DataRec.ChannelSets, (1u << 0) | (1u << 1) | (1u << 2));
    TapCell(f, *f.MembersGrid, 4, 1);
    EXPECT_EQ(Input(1).DataRec.ChannelSets, (1u << 0) | (1u << 1));
    EXPECT_EQ(f.Members, Channels({&Input(3)}));
    // Set 25 is not in use: its cell changes nothing.
    TapCell(f, *f.MembersGrid, 26, 1);
    EXPECT_EQ(Input(3).DataRec.ChannelSets, 1u << 2);
}

TEST_F(ChannelSetsFormTest, EditNamesRenamesTheTouchedSetInPlace) {
    TChannelSetsForm& f = Open();
    TapControl(f, *f.EditNamesButton);
    TapCell(f, *f.NamesGrid, 3, 2);   // set 18 "Brass"
    ASSERT_TRUE(f.NamesGrid->EditorShown());
    TEdit& editor = *f.NamesGrid->InplaceEditor();
    SimulateKey(editor, 'H', 'H');
    SimulateKey(editor, 'O', 'o');
    SimulateKey(editor, 'R', 'r');
    SimulateKey(editor, 'N', 'n');
    SimulateKey(editor, VK_RETURN);
    EXPECT_FALSE(f.NamesGrid->EditorShown());
    EXPECT_EQ(ChannelSetTable().Sets[17].Name.str(), "Horn");
    EXPECT_EQ(f.NamesGrid->Cells(3, 2), "Horn");
    // Escape drops an edit; without "edit names" a touch only selects.
    TapCell(f, *f.NamesGrid, 1, 1);
    SimulateKey(*f.NamesGrid->InplaceEditor(), 'X', 'x');
    SimulateKey(*f.NamesGrid->InplaceEditor(), VK_ESCAPE);
    EXPECT_EQ(ChannelSetTable().Sets[0].Name.str(), "Drums");
    TapControl(f, *f.EditNamesButton);
    TapCell(f, *f.NamesGrid, 1, 3);
    EXPECT_FALSE(f.NamesGrid->EditorShown());
    EXPECT_EQ(f.SelectedSet, 2);
}

} // namespace

} // namespace zx::test_ChannelSetsFormTest
