// The channel select form, wired as the program is and driven by touches and keys: opened by
// its command, kinds folded open by their headers, names edited in place, safes and floating
// meters switched, a channel handed to a master fader assignment of the fader banks editor,
// and the list of a channel's outputs scrolled by dragging over it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/WireProgram.h"
#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Globals_Names.h"
#include "foundation/Group.h"
#include "foundation/Utils.h"
#include "foundation/SessionState.h"
#include "foundation/ViewsChanged.h"
#include "surfaces/FaderBanks.h"
#include "surfaces/AuxToFaders.h"
#include "surfaces/GroupByStereoMode.h"
#include "surfaces/JoinGroups.h"
#include "surfaces/SpillSets.h"
#include "surfaces/forms/ChannelListFrame.h"
#include "surfaces/SurfaceCommands.h"
#include "surfaces/forms/ChannelSelectForm.h"
#include "surfaces/forms/FaderBanksCustomForm.h"
#include "surfaces/forms/Help.h"
#include "surfaces/forms/MacroLabels.h"
#include "tests/TestConsole.h"
#include "tests/ui/TouchTestSupport.h"
#include "tests/upward/ChannelPanelCallsDouble.h"
#include "ui/WarningForms.h"

namespace zx::test_ChannelSelectFormTest {

using namespace zx;
using namespace zx::testing;

namespace {

class ChannelSelectFormTest : public TouchFixture {
protected:
    void SetUp() override {
        TouchFixture::SetUp();
        WireProgram();
        Session().Console =
            ::testsupport::NewConsole(::testsupport::ConsoleRecOf({.Inputs = {20}, .Auxes = {2}, .Groups = {2}}));
    }
    void TearDown() override {
        if (FaderBanksCustomForm()) FaderBanksCustomForm()->Free();
        if (ChannelSelectForm()) ChannelSelectForm()->Free();
        TouchFixture::TearDown();
    }
    TChannelSelectForm& Open() {
        CommandList().Execute(ChannelSelectCommandSection, csChannelListPanel, 0, -1, false);
        TChannelSelectForm* f = ChannelSelectForm();
        EXPECT_NE(f, nullptr);
        return *f;
    }
    tChannel& Input(int32_t n) { return *Console()->FindGroup(ctInputs)->Items(n); }
    static TPoint CellCentre(TChannelSelectForm& F, int32_t Col, int32_t Row) {
        const TRect r = F.Grid->CellRect(Col, Row);
        return {F.Grid->Left() + F.Grid->BorderWidth() + (r.Left + r.Right) / 2,
                F.Grid->Top() + F.Grid->BorderWidth() + (r.Top + r.Bottom) / 2};
    }
    static void TapCell(TChannelSelectForm& F, int32_t Col, int32_t Row) {
        ASSERT_FALSE(F.Grid->CellRect(Col, Row).IsEmpty()) << Col << " " << Row;
        const TPoint p = CellCentre(F, Col, Row);
        Tap(F, p.X, p.Y);
    }
    std::vector<TWarningForm*> Warnings() const {
        std::vector<TWarningForm*> v;
        for (int32_t i = 0; i < Main->ComponentCount(); ++i)
            if (auto* w = dynamic_cast<TWarningForm*>(Main->Components(i))) v.push_back(w);
        return v;
    }
};

TEST_F(ChannelSelectFormTest, TheCommandOpensTheFormWithAFoldedRowPerKind) {
    TChannelSelectForm& f = Open();
    EXPECT_EQ(f.Left(), 0);
    EXPECT_EQ(f.Top(), 120);
    EXPECT_EQ(f.Grid->ColCount(), 14);
    const std::vector<std::string> headers = {"",        "channel name", "main input", "lis safe", "alt input",
                                              "lis safe", "insert A",    "insert B",   "groups",   "outputs",
                                              "safe",     "last preset", "layer/bank", "meter"};
    for (int32_t c = 0; c < 14; ++c) EXPECT_EQ(f.Grid->Cells(c, 0), headers[size_t(c)]) << c;
    // Inputs, aux and group outputs, talkback input and solo: no control groups or matrices.
    std::vector<uint8_t> kinds;
    for (int32_t r = 1; r <= f.Rows->Count(); ++r) kinds.push_back(f.RowHeaderType(r));
    EXPECT_EQ(kinds, (std::vector<uint8_t>{1, 5, 6, 12, 11}));
    EXPECT_EQ(f.Grid->Cells(1, 1), Console()->FindGroup(ctInputs)->Name.str());
    CommandList().Execute(ChannelSelectCommandSection, csChannelListPanel, 0, -1, false);
    Flush();
    EXPECT_EQ(ChannelSelectForm(), nullptr);
}

TEST_F(ChannelSelectFormTest, TouchingAHeaderUnfoldsAndFoldsItsKind) {
    TChannelSelectForm& f = Open();
    TapCell(f, 1, 2);   // the aux outputs
    ASSERT_EQ(f.Rows->Count(), 7);
    EXPECT_EQ(f.RowHeaderType(2), ctAuxOutputs);
    EXPECT_EQ(f.RowChannel(3), Console()->FindGroup(ctAuxOutputs)->Items(0));
    EXPECT_EQ(f.Grid->Cells(0, 3), "A1");
    EXPECT_EQ(f.Grid->Cells(1, 3), f.RowChannel(3)->DataRec.Title.str());
    EXPECT_EQ(f.Grid->Row(), 1);
    EXPECT_TRUE(ChannelSelectExpandedKinds() & (1u << ctAuxOutputs));
    TapCell(f, 4, 2);   // any column of a header row
    EXPECT_EQ(f.Rows->Count(), 5);
    // The unfolded kinds outlive the form.
    TapCell(f, 1, 1);
    Flush();
    f.Close();
    Flush();
    EXPECT_EQ(Open().Rows->Count(), 5 + 20);
}

// A channel row takes its kind's colour, darker in the columns that do not apply to the kind;
// a header row is darker still.
TEST_F(ChannelSelectFormTest, RowsAreColouredByKind) {
    ChannelSelectExpandedKinds() = 1u << ctAuxOutputs;
    TChannelSelectForm& f = Open();
    ASSERT_EQ(f.RowChannel(3), Console()->FindGroup(ctAuxOutputs)->Items(0));
    const TColor aux = ScaleColour(ChannelTypeConsts(ctAuxOutputs).Colour, 0.3f);
    const TColor input = ScaleColour(ChannelTypeConsts(ctInputs).Colour, 0.3f);
    f.Grid->PaintNow();
    const TBitmap32 shot = f.Grid->Snapshot();
    auto corner = [&](int32_t Col, int32_t Row) {
        const TRect r = f.Grid->CellRect(Col, Row);
        return shot.Pixel(r.Right - 4, r.Bottom - 4);
    };
    const struct {
        int32_t Col, Row;
        TColor Colour;
    } cases[] = {{1, 3, aux},
                 {4, 3, aux},
                 {3, 3, ScaleColour(aux, 0.85f)},
                 {8, 3, ScaleColour(aux, 0.85f)},
                 {2, 3, ScaleColour(aux, 0.85f)},
                 {13, 3, aux},
                 {6, 2, ScaleColour(aux, 0.75f)},
                 {6, 1, ScaleColour(input, 0.75f)}};
    for (const auto& c : cases) EXPECT_EQ(corner(c.Col, c.Row), Color32(c.Colour)) << c.Col << " " << c.Row;
}

// Edit mode: the name cell edits in place and renames the channel; safe toggles.
TEST_F(ChannelSelectFormTest, EditModeRenamesAndSwitchesSafe) {
    ChannelSelectExpandedKinds() = 1u << ctInputs;
    TChannelSelectForm& f = Open();
    TapControl(f, *f.ChannelListEditButton);
    EXPECT_TRUE(f.Editing());
    EXPECT_EQ(f.ChannelListSelectButton->Value(), 0);
    EXPECT_EQ(f.PromptLabel->Caption(),
              "Select a channel name or route to edit; touch safe or meters to switch them; layer/bank brings it to the "
              "surface");
    TapCell(f, 1, 3);   // input 2
    ASSERT_TRUE(f.Grid->EditorShown());
    TEdit& editor = *f.Grid->InplaceEditor();
    editor.SetText("");
    for (char c : std::string("Bass")) SimulateKey(editor, uint16_t(toupper(c)), c);
    SimulateKey(editor, VK_RETURN);
    EXPECT_EQ(Input(1).DataRec.Title.str(), "Bass");
    EXPECT_EQ(f.Grid->Cells(1, 3), "Bass");

    const tController* safe = Input(1).FindController(12, 0, 240);
    ASSERT_NE(safe, nullptr);
    TapCell(f, 10, 3);
    Settle();
    EXPECT_NE(safe->OutputValue, 0.0f);
    EXPECT_EQ(f.Grid->Cells(10, 3), "SAFE");
    TapCell(f, 10, 3);
    Settle();
    EXPECT_EQ(safe->OutputValue, 0.0f);
    EXPECT_EQ(f.Grid->Cells(10, 3), "");
}

// Twelve floating meters are the most: the thirteenth is refused, naming the channel.
TEST_F(ChannelSelectFormTest, TheThirteenthFloatingMeterIsRefused) {
    for (int32_t i = 0; i < 12; ++i) Input(i).DataRec.FloatingMeterView = 64;
    ChannelSelectExpandedKinds() = 1u << ctInputs;
    TChannelSelectForm& f = Open();
    EXPECT_TRUE(f.CellTicked(13, 2));
    EXPECT_FALSE(f.CellTicked(13, 14));
    Input(12).DataRec.Title = "Vox";
    TapCell(f, 13, 14);   // input 13
    const std::vector<TWarningForm*> w = Warnings();
    ASSERT_EQ(w.size(), 1u);
    std::string text;
    for (const std::string& line : w[0]->MessageMemo->Lines()) text += line + "|";
    EXPECT_NE(text.find("for Channel 13 Vox"), std::string::npos) << text;
    EXPECT_NE(text.find("The maximum of 12 meters are already in use"), std::string::npos) << text;
    EXPECT_LT(Input(12).DataRec.FloatingMeterView, 64);
}

// A master fader assignment of the fader banks editor takes the channel touched in the list:
// the list closes and the assign key goes off. An unknown channel ID changes nothing.
TEST_F(ChannelSelectFormTest, AChannelTouchedDuringAMasterAssignmentGoesToTheEditor) {
    CommandList().Execute(FaderBanksCommandSection, fbFaderBanksPanel, 0, 1, false);
    TFaderBanksCustomForm* editor = FaderBanksCustomForm();
    ASSERT_NE(editor, nullptr);
    tPXButton32& assignR1 = *editor->AssignMasterButtons[2];
    TapControl(*editor, assignR1);
    EXPECT_EQ(assignR1.Value(), 1);
    EXPECT_TRUE(editor->AssigningMasterFader());
    TChannelSelectForm* f = ChannelSelectForm();
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->Editing());

    CommandList().Execute(ChannelSelectCommandSection, csSelectChannel, 0, 0x7FFF, false);
    EXPECT_TRUE(editor->AssigningMasterFader());

    ChannelSelectExpandedKinds() = 1u << ctInputs;
    f->GetValues();
    TapCell(*f, 1, 4);
    Flush();
    EXPECT_EQ(ChannelSelectForm(), nullptr);
    EXPECT_FALSE(editor->AssigningMasterFader());
}

// A channel feeding several sockets lists them beside its outputs cell; dragging over the list
// scrolls it a row per four pixels, and the list goes when another row is touched.
TEST_F(ChannelSelectFormTest, TheOutputsListScrollsByDragging) {
    tChannel& aux = *Console()->FindGroup(ctAuxOutputs)->Items(0);
    aux.OutputSockets = std::make_unique<tIntegerList>(16, "OutputSockets");
    for (int32_t i = 0; i < 15; ++i) aux.OutputSockets->Add(int32_t(uint32_t(Input(i).DataRec.ID) << 16));
    ChannelSelectExpandedKinds() = 1u << ctAuxOutputs;
    TChannelSelectForm& f = Open();
    ASSERT_EQ(f.RowChannel(3), &aux);
    TapCell(f, 9, 3);
    ASSERT_TRUE(f.OutputsPanel->Visible());
    TChannelListFrame& list = *f.ChannelListFrame;
    EXPECT_EQ(list.ListedChannels.Count(), 15);
    EXPECT_EQ(list.Titles[0]->Caption(), Input(0).DataRec.Title.str());
    EXPECT_EQ(f.OutputsPanel->Left(), f.Grid->Left() + f.Grid->BorderWidth() + f.Grid->CellRect(9, 3).Right);

    const int32_t x = f.OutputsPanel->Left() + 20, y = f.OutputsPanel->Top() + 100;
    SimulateTouch(f, TTouchAction::Down, x, y);
    EXPECT_EQ(f.LastScrollTouchY, y);
    SimulateTouch(f, TTouchAction::Move, x, y - 3);
    EXPECT_EQ(list.ScrollIndex, 0);
    SimulateTouch(f, TTouchAction::Move, x, y - 9);
    EXPECT_EQ(list.ScrollIndex, 2);
    EXPECT_EQ(list.Scroller->Value(), 2);
    SimulateTouch(f, TTouchAction::Move, x, y - 80);
    EXPECT_EQ(list.ScrollIndex, 5);
    SimulateTouch(f, TTouchAction::Up, x, y - 80);
    EXPECT_TRUE(f.OutputsPanel->Visible());

    TapCell(f, 1, 2);
    EXPECT_FALSE(f.OutputsPanel->Visible());
}

// The surface's up and down keys (message 1301, object type 53) step the list one row while
// pressed, within its range; other keys and releases leave it.
TEST_F(ChannelSelectFormTest, TheSurfaceUpAndDownKeysStepTheList) {
    TChannelSelectForm& f = Open();
    TapCell(f, 1, 1);   // the 20 inputs unfold
    ASSERT_EQ(f.Rows->Count(), 5 + 20);
    const int32_t top = f.Grid->TopRow();
    auto key = [&](uint32_t Key, int32_t State) { f.Perform(umWSController, 53 * 65536 + Key, 1 + State * 65536); };
    key(110, 1);
    EXPECT_EQ(f.Grid->TopRow(), top + 1);
    EXPECT_EQ(f.Scroller->Value(), f.Grid->TopRow());
    key(110, 0);   // the release
    key(66, 1);    // scroll left
    EXPECT_EQ(f.Grid->TopRow(), top + 1);
    key(109, 1);
    key(109, 1);   // already at the start
    EXPECT_EQ(f.Grid->TopRow(), top);
    for (int i = 0; i < 40; ++i) key(110, 1);
    EXPECT_EQ(f.Scroller->Value(), f.Scroller->MaxValue());
    EXPECT_EQ(f.Grid->TopRow(), f.Scroller->MaxValue());
}

// In edit mode the input setup panel opens beside the row's "input" cell and the routing panel
// beside its "outputs" cell, one at a time; the same cell again closes it; the panel's up and
// down keys take the panel to the next channel row; select mode closes them.
TEST_F(ChannelSelectFormTest, EditModeOpensTheSetupAndRoutingPanelsBesideTheRow) {
    testsupport::tChannelPanelCallsDouble panels;
    ChannelSelectExpandedKinds() = 1u << ctInputs;
    TChannelSelectForm& f = Open();
    TapControl(f, *f.ChannelListEditButton);
    const std::string input2 = std::to_string(Input(1).DataRec.ID), input3 = std::to_string(Input(2).DataRec.ID);

    TapCell(f, 4, 3);   // input 2's setup
    ASSERT_NE(f.SetupForm(), nullptr);
    EXPECT_EQ(panels.Calls, (std::vector<std::string>{"Create 0 " + input2, "Show " + input2 + " -1"}));
    EXPECT_EQ(f.SetupForm()->Left(), f.Grid->CellRect(5, 3).Right + f.Grid->Left() + 1);
    EXPECT_EQ(f.SetupForm()->Top(), f.Grid->CellRect(2, 3).Top + f.Grid->Top());
    EXPECT_TRUE(f.SetupForm()->Visible());
    EXPECT_EQ(f.RoutingCol, 4);
    EXPECT_EQ(f.RoutingRow, 3);
    EXPECT_TRUE(f.CellHighlighted(4, 3));
    EXPECT_FALSE(f.CellHighlighted(1, 3));

    // Its down key: input 3 on the same panel.
    panels.Calls.clear();
    TTouchForm* setup = f.SetupForm();
    panels.Events.OnStep(1);
    EXPECT_EQ(f.SetupForm(), setup);
    EXPECT_EQ(panels.Calls, std::vector<std::string>{"Show " + input3 + " -1"});
    EXPECT_EQ(f.RoutingRow, 4);
    // The same cell again closes it.
    TapCell(f, 4, 4);
    Flush();
    EXPECT_EQ(f.SetupForm(), nullptr);
    EXPECT_EQ(f.RoutingRow, 0);

    // The routing panel: the feeds of an input, route view by column; it takes the setup's place.
    // (Input 14's row is below the setup panel, which covers the cells right of column 5.)
    TapCell(f, 4, 3);
    panels.Calls.clear();
    const std::string input14 = std::to_string(Input(13).DataRec.ID);
    TapCell(f, 6, 15);
    Flush();
    EXPECT_EQ(f.SetupForm(), nullptr);
    ASSERT_NE(f.OutputsForm(), nullptr);
    EXPECT_EQ(panels.Calls, (std::vector<std::string>{"Create 1 " + input14, "Show " + input14 + " 1"}));
    EXPECT_EQ(f.OutputsForm()->Left(), f.Grid->CellRect(9, 15).Right + f.Grid->Left() + 1);
    // The panel's outputs frame chose view 2: the routing cell follows to column 7.
    panels.Events.OnRouteView(2);
    EXPECT_EQ(f.RoutingCol, 7);
    panels.Calls.clear();
    TapCell(f, 9, 15);
    EXPECT_EQ(panels.Calls, std::vector<std::string>{"Show " + input14 + " 0"});
    EXPECT_EQ(f.RoutingCol, 9);
    // Near the grid's bottom the panel ends at the grid's bottom.
    TapCell(f, 9, 21);
    EXPECT_EQ(f.OutputsForm()->Top() + f.OutputsForm()->Height(), f.Grid->Top() + f.Grid->Height());
    // Its close key.
    panels.Events.OnClose();
    Flush();
    EXPECT_EQ(f.OutputsForm(), nullptr);
    EXPECT_EQ(f.RoutingRow, 0);

    // Select mode closes an open panel.
    TapCell(f, 4, 5);
    ASSERT_NE(f.SetupForm(), nullptr);
    TapControl(f, *f.ChannelListSelectButton);
    Flush();
    EXPECT_EQ(f.SetupForm(), nullptr);
}

// Every panel command of the surfaces raises the views-changed flag once it has run, also when
// the panel already is as asked; the floating macro labels, which do nothing at all then, leave
// it alone.
TEST_F(ChannelSelectFormTest, PanelCommandsRaiseTheViewsChangedFlag) {
    const auto exec = [](uint16_t Section, uint16_t SubID) {
        return std::function<void(int32_t)>([=](int32_t Value) {
            ASSERT_NE(CommandList().Find(Section, SubID), nullptr) << Section;
            CommandList().Execute(Section, SubID, 0, Value, false);
        });
    };
    // The macro labels have no command of their own in the list: their button calls them.
    const std::function<void(int32_t)> labels = [](int32_t Value) { MacroLabelsCommand(false, Value); };
    struct tRow {
        const char* Name;
        std::function<void(int32_t)> Run;
        int32_t Value;
        bool Raises;
    };
    std::vector<tRow> cases;
    const struct {
        const char* Name;
        uint16_t Section, SubID;
    } panels[] = {
        {"channel list", ChannelSelectCommandSection, csChannelListPanel},
        {"fader banks", FaderBanksCommandSection, fbFaderBanksPanel},
        {"spill sets", SpillSetsPanelCommandSection, 0},
        {"join groups", JoinGroupsCommandSection, 0},
        {"aux to faders", AuxToFadersCommandSection, AuxToFadersPanelSubID},
        {"aux to faders groups", GroupsSelectionCommandSection, GroupsSelectionPanelSubID},
        {"keyboard help", KeyboardHelpCommandSection, 0},
    };
    for (const auto& p : panels) {
        cases.push_back({p.Name, exec(p.Section, p.SubID), 1, true});
        cases.push_back({p.Name, exec(p.Section, p.SubID), 1, true});   // open already
        cases.push_back({p.Name, exec(p.Section, p.SubID), 0, true});
        cases.push_back({p.Name, exec(p.Section, p.SubID), 0, true});   // closed already
    }
    cases.push_back({"macro labels", labels, 1, true});
    cases.push_back({"macro labels open already", labels, 1, false});
    cases.push_back({"macro labels close", labels, 0, true});
    cases.push_back({"macro labels closed already", labels, 0, false});
    for (size_t i = 0; i < cases.size(); ++i) {
        const tRow& c = cases[i];
        SCOPED_TRACE(std::string(c.Name) + " row " + std::to_string(i) + " value " + std::to_string(c.Value));
        ViewsChanged() = false;
        c.Run(c.Value);
        EXPECT_EQ(ViewsChanged(), c.Raises);
    }
}

} // namespace

} // namespace zx::test_ChannelSelectFormTest
