// The spill sets form, driven by touches and keys as the user gives them: opened by its
// command, folding a channel type open, membership toggled in the grid, a set named in the
// heading, a set spilled and a set cleared after its confirmation.
#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/Group.h"
#include "foundation/SessionState.h"
#include "app/WireProgram.h"
#include "macros/MacroData.h"
#include "modules/FaderModule.h"
#include "surfaces/SpillSets.h"
#include "surfaces/SurfaceCommands.h"
#include "surfaces/forms/SpillSetsForm.h"
#include "tests/TestConsole.h"
#include "tests/ui/TouchTestSupport.h"
#include "tests/upward/SurfaceCallsDouble.h"
#include "tests/upward/LinkCallsDouble.h"
#include "tests/TestHex.h"
#include "ui/ButtonList.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_SpillSetsFormTest {

using namespace zx;
using namespace zx::testing;

namespace {

class SpillSetsFormTest : public TouchFixture {
protected:
    void SetUp() override {
        TouchFixture::SetUp();
        Session().Console = ::testsupport::NewConsole(::testsupport::ConsoleRecOf({.Inputs = {4}, .Auxes = {2}}));
        RegisterSpillSetsPanelCommand();
        RegisterSpillSetCommands();
        Surfaces.OnSetSpilled = [this] { return Spilled; };
        Surfaces.OnSpillSet = [this](int32_t Set) { Spilled = Set; };
        Surfaces.OnClearSpill = [this] { Spilled = -1; };
    }
    void TearDown() override {
        if (SpillSetsForm()) SpillSetsForm()->Free();
        TouchFixture::TearDown();
    }

    TSpillSetsForm& Open() {
        CommandList().Execute(SpillSetsPanelCommandSection, 0, 0, -1, false);
        TSpillSetsForm* f = SpillSetsForm();
        EXPECT_NE(f, nullptr);
        return *f;
    }
    tChannel& Input(int32_t n) { return *Console()->FindGroup(ctInputs)->Items(n); }

    // A touch in the middle of a cell of one of the form's grids.
    static void TapCell(TSpillSetsForm& F, TStringGrid& G, int32_t Col, int32_t Row) {
        const TRect r = G.CellRect(Col, Row);
        ASSERT_FALSE(r.IsEmpty()) << Col << " " << Row;
        Tap(F, G.Left() + G.BorderWidth() + (r.Left + r.Right) / 2, G.Top() + G.BorderWidth() + (r.Top + r.Bottom) / 2);
    }

    ::testsupport::tSurfaceCallsDouble Surfaces;
    int32_t Spilled = -1;
};

TEST_F(SpillSetsFormTest, TheCommandOpensAndClosesTheForm) {
    TSpillSetsForm& f = Open();
    EXPECT_EQ(f.Left(), 0);
    EXPECT_EQ(f.Top(), 120);
    EXPECT_EQ(f.HeadingGrid->Cells(0, 0), "Set Name:");
    EXPECT_EQ(f.HeadingGrid->Cells(0, 3), "Assign Macro:");
    EXPECT_EQ(f.Grid->Cells(1, 0), "Clear:");
    EXPECT_EQ(f.Grid->Cells(25, 0), "clear 24");
    EXPECT_EQ(f.Grid->ColCount(), 26);
    CommandList().Execute(SpillSetsPanelCommandSection, 0, 0, -1, false);
    Flush();
    EXPECT_EQ(SpillSetsForm(), nullptr);
}

TEST_F(SpillSetsFormTest, TouchesEditMembershipNamesAndSpills) {
    Input(1).DataRec.ChannelSets = 1u << 2;
    ChannelSetTable().Sets[0].Name = "Drums";
    TSpillSetsForm& f = Open();
    // A header row per listed type, folded.
    ASSERT_EQ(f.Rows->Count(), 3);
    EXPECT_EQ(f.RowHeaderType(1), ctInputs);
    EXPECT_EQ(f.RowHeaderType(2), ctAuxOutputs);
    EXPECT_EQ(f.RowHeaderType(3), ctTalkbackInput);
    EXPECT_EQ(f.HeadingGrid->Cells(1, 0), "Drums");
    EXPECT_EQ(f.HeadingGrid->Cells(3, 1), "[1]");

    // The inputs' header unfolds them.
    TapCell(f, *f.Grid, 1, 1);
    ASSERT_EQ(f.Rows->Count(), 7);
    EXPECT_EQ(f.RowChannel(3), &Input(1));
    EXPECT_TRUE(SpillSetsUnfoldedTypes() & (1u << ctInputs));

    // Set 1 of input 2, then set 3 of it again off.
    TapCell(f, *f.Grid, 2, 3);
    TapCell(f, *f.Grid, 4, 3);
    EXPECT_EQ(Input(1).DataRec.ChannelSets, 1u);
    EXPECT_EQ(f.HeadingGrid->Cells(1, 1), "[1]");
    EXPECT_EQ(f.HeadingGrid->Cells(3, 1), "");

    // Naming set 2 in the heading: typed over the old name, committed with Enter.
    TapCell(f, *f.HeadingGrid, 2, 0);
    ASSERT_TRUE(f.HeadingGrid->EditorShown());
    TEdit& editor = *f.HeadingGrid->InplaceEditor();
    SimulateKey(editor, 'K', 'K');
    SimulateKey(editor, 'E', 'e');
    SimulateKey(editor, 'Y', 'y');
    SimulateKey(editor, VK_RETURN);
    EXPECT_FALSE(f.HeadingGrid->EditorShown());
    EXPECT_EQ(ChannelSetTable().Sets[1].Name.str(), "Key");
    EXPECT_EQ(f.HeadingGrid->Cells(2, 0), "Key");
    // Escape drops an edit.
    TapCell(f, *f.HeadingGrid, 1, 0);
    SimulateKey(*f.HeadingGrid->InplaceEditor(), 'X', 'x');
    SimulateKey(*f.HeadingGrid->InplaceEditor(), VK_ESCAPE);
    EXPECT_EQ(ChannelSetTable().Sets[0].Name.str(), "Drums");
    EXPECT_EQ(f.HeadingGrid->Cells(1, 0), "Drums");

    // The spill cell spills set 1, and a second touch clears it.
    TapCell(f, *f.HeadingGrid, 1, 1);
    EXPECT_EQ(Spilled, 0);
    EXPECT_EQ(f.CurrentSpillSet, 0);
    TapCell(f, *f.HeadingGrid, 1, 1);
    EXPECT_EQ(Spilled, -1);
    EXPECT_EQ(f.CurrentSpillSet, -1);
}

// A rename or a spill that arrives as a command (a macro, a networked console) shows on the
// open form, which hears the sets change without the commands knowing it.
TEST_F(SpillSetsFormTest, CommandsFromElsewhereShowOnTheOpenForm) {
    TSpillSetsForm& f = Open();
    CommandList().ExecuteText(ChannelSetCommandSection, RenameSetSubID, 2, "Horns", false);
    EXPECT_EQ(f.HeadingGrid->Cells(3, 0), "Horns");
    CommandList().Execute(ChannelSetCommandSection, SpillSetSubID, 3, 1, false);
    EXPECT_EQ(Spilled, 2);
    EXPECT_EQ(f.CurrentSpillSet, 2);
    CommandList().Execute(ChannelSetCommandSection, SpillSetSubID, 0, 0, false);
    EXPECT_EQ(f.CurrentSpillSet, -1);
}

TEST_F(SpillSetsFormTest, ClearingASpilledSetAfterItsConfirmation) {
    for (int32_t i : {0, 3}) Input(i).DataRec.ChannelSets = (1u << 4) | 1u;
    Spilled = 4;
    TSpillSetsForm& f = Open();
    EXPECT_EQ(f.CurrentSpillSet, 4);
    TapCell(f, *f.Grid, 6, 0);
    tConfirmForm* confirm = f.ClearSetConfirmForm;
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->MessageMemo->Lines(), std::vector<std::string>{"Clear set 5?"});
    TapControl(*confirm, *confirm->YesButton);
    Flush();
    EXPECT_EQ(Spilled, -1);
    EXPECT_EQ(Input(0).DataRec.ChannelSets, 1u);
    EXPECT_EQ(Input(3).DataRec.ChannelSets, 1u);
    EXPECT_EQ(f.HeadingGrid->Cells(5, 1), "");
    EXPECT_EQ(f.HeadingGrid->Cells(1, 1), "[2]");
}

// The processing modules, so that control groups take members.
class SpillSetsFormControlGroups : public SpillSetsFormTest {
protected:
    void SetUp() override {
        SpillSetsFormTest::SetUp();
        WireProgram();
        Session().Console =
            ::testsupport::NewConsole(::testsupport::ConsoleRecOf({.Inputs = {4}, .Auxes = {2}, .ControlGroups = 2}));
    }
    // The input joins the control groups of the bits, as a recall of its membership would.
    void Join(int32_t n, uint32_t Groups) {
        auto* f = dynamic_cast<tFaderModule*>(Input(n).FaderModule);
        ASSERT_NE(f, nullptr);
        f->ControlGroupsControl[0]->DirectInput(0, std::bit_cast<float>(Groups));
    }
    static void TapListRow(TSpillSetsForm& F, int32_t Row) {
        const TButtonListFrame& l = *F.CGButtonListFrame;
        const tPXButton32& b = *l.SelectButtons[size_t(Row)];
        Tap(F, l.Left() + Centre(b).X, l.Top() + Centre(b).Y);
    }
};

// "Add from CG:" lists the control groups under the cell; the one chosen puts its members into
// the set; a second touch on the cell, or scrolling the sets, closes the list.
TEST_F(SpillSetsFormControlGroups, AControlGroupChosenUnderTheCellJoinsTheSet) {
    Console()->FindGroup(ctControlGroups)->Items(0)->DataRec.Title = "Brass";
    // Without a title a group shows its number.
    Console()->FindGroup(ctControlGroups)->Items(1)->DataRec.Title = "";
    Join(0, 0b10);
    Join(2, 0b11);
    TSpillSetsForm& f = Open();
    TButtonListFrame& list = *f.CGButtonListFrame;
    EXPECT_FALSE(list.Visible());

    TapCell(f, *f.HeadingGrid, 3, 2);
    ASSERT_TRUE(list.Visible());
    EXPECT_EQ(f.CurrentSetFromCG, 2);
    ASSERT_EQ(list.SelectList.size(), 2u);
    EXPECT_EQ(list.SelectList[0].Text, "Brass");
    EXPECT_EQ(list.SelectList[1].Text, "CG2");
    EXPECT_EQ(list.SelectList[1].ID, Console()->FindGroup(ctControlGroups)->Items(1)->DataRec.ID);
    // Centred under the cell, 2 pixels below it.
    TRect cell = f.HeadingGrid->CellRect(3, 2);
    OffsetRect(cell, f.HeadingGrid->Left() + f.HeadingGrid->BorderWidth(), f.HeadingGrid->Top() + f.HeadingGrid->BorderWidth());
    EXPECT_EQ(list.Top(), cell.Bottom + 2);
    EXPECT_EQ(list.Left() + list.Width() / 2, (cell.Left + cell.Right) / 2);

    TapListRow(f, 1);
    EXPECT_FALSE(list.Visible());
    EXPECT_EQ(f.CurrentSetFromCG, -1);
    EXPECT_EQ(Input(0).DataRec.ChannelSets, 1u << 2);
    EXPECT_EQ(Input(1).DataRec.ChannelSets, 0u);
    EXPECT_EQ(Input(2).DataRec.ChannelSets, 1u << 2);
    EXPECT_EQ(f.HeadingGrid->Cells(3, 1), "[2]");

    // Opened and closed by the same cell; another set's cell moves it; scrolling closes it.
    TapCell(f, *f.HeadingGrid, 1, 2);
    EXPECT_TRUE(list.Visible());
    TapCell(f, *f.HeadingGrid, 1, 2);
    EXPECT_FALSE(list.Visible());
    TapCell(f, *f.HeadingGrid, 1, 2);
    TapCell(f, *f.HeadingGrid, 2, 2);
    EXPECT_TRUE(list.Visible());
    EXPECT_EQ(f.CurrentSetFromCG, 1);
    f.HorScroller->SetValue(3);
    f.HorScrollerChange(f.HorScroller);
    EXPECT_FALSE(list.Visible());
    EXPECT_EQ(f.CurrentSetFromCG, -1);
    EXPECT_EQ(Input(1).DataRec.ChannelSets, 0u);
}

// "Assign Macro:" shows the key of the macro that spills the set, without its " on".
TEST_F(SpillSetsFormControlGroups, TheMacroRowShowsTheKeyOfTheSetsMacro) {
    auto spillMacro = [](int32_t Set, uint8_t Type, uint8_t Key) {
        tMacroRec* m = MacrosList().CreateItem(MacrosList().Count());
        m->AssignedType = Type;
        m->AssignedIndex = Key;
        tMacroCommandRec* c = m->CommandList->CreateItem(0, nullptr);
        c->SetCommandGroup(SpillSetsMacroGroup);
        tControlID id;
        id.Parameter = uint8_t(SpillSetSubID);
        id.SetIDhi(ChannelSetCommandSection);
        c->SetControlID(id);
        c->SetIndex(Set + 1);
        c->SetIntValue(-1);
    };
    spillMacro(2, 3, 23);
    spillMacro(4, 2, 1);
    TSpillSetsForm& f = Open();
    EXPECT_EQ(f.SetMacros[2], 0);
    EXPECT_EQ(f.SetMacros[4], 1);
    EXPECT_EQ(f.SetMacros[0], -1);
    EXPECT_EQ(f.HeadingGrid->Cells(3, 3), "M3-4");
    EXPECT_EQ(f.HeadingGrid->Cells(5, 3), "GPI 2");
    EXPECT_EQ(f.HeadingGrid->Cells(1, 3), "");

    // A later macro for set 3 takes its place once the macros are said to have changed.
    spillMacro(2, 9, 0);
    f.RefreshSetMacros();
    EXPECT_EQ(f.SetMacros[2], 2);
    EXPECT_EQ(f.HeadingGrid->Cells(3, 3), "OSC 1");
}

// The macro panel under an "Assign Macro:" cell: a smart key touched makes the set's spill macro
// (named after the set, palette colour 6, one command that toggles the spill) and puts it on
// that key of the shown bank; another bank shows its own keys; the key touched again takes the
// macro off; a second touch on the cell closes the panel.
TEST_F(SpillSetsFormControlGroups, ASmartKeyOnTheMacroPanelMakesAndPlacesTheSetsMacro) {
    testsupport::tLinkCallsDouble links;
    std::vector<std::string> sent;
    links.RecordPassedOn(sent);
    links.OnNetBroadcastCommandData = [&sent](uint16_t Section, uint16_t SubID, int32_t Index, std::span<const uint8_t> D) {
        sent.push_back(std::to_string(Section) + "/" + std::to_string(SubID) + " " + std::to_string(Index) + " [" +
                       ToHex(std::vector<uint8_t>(D.begin(), D.end())) + "]");
    };
    ChannelSetTable().Sets[1].Name = "Drums";
    MacrosList().CreateItem(0)->Name = "other";
    TSpillSetsForm& f = Open();
    auto tapInPanel = [&f](const TControl& C) {
        Tap(f, f.MacroPanel->Left() + Centre(C).X, f.MacroPanel->Top() + Centre(C).Y);
    };
    TapCell(f, *f.HeadingGrid, 2, 3);   // set 2
    ASSERT_TRUE(f.MacroPanel->Visible());
    ASSERT_EQ(f.SmartKeys.size(), 10u);
    EXPECT_EQ(f.MacroBankButtons[0]->Value(), 1);
    EXPECT_GE(f.MacroPanel->Left(), 0);

    tapInPanel(*f.SmartKeys[2]);
    ASSERT_EQ(MacrosList().Count(), 2);
    const tMacroRec& m = *MacrosList().Macro(1);
    EXPECT_EQ(m.Name.str(), "Spill,Drums");
    EXPECT_EQ(m.Colour, 0x0059C800u);   // palette colour 6: RGB(0, 200, 89)
    ASSERT_EQ(m.CommandList->Count(), 1);
    const std::string spill = "14 00 ca 00 dc 00 00 76 07 02 00 00 00 00 ff ff ff ff 00 00";
    EXPECT_EQ(ToHex(std::vector<uint8_t>(m.CommandList->Items(0)->Bytes(), m.CommandList->Items(0)->Bytes() + 20)), spill);
    EXPECT_EQ(m.AssignedType, matSmartKeyOn);
    EXPECT_EQ(m.AssignedIndex, 2);
    EXPECT_EQ(f.SetMacros[1], 1);
    EXPECT_TRUE(f.SmartKeyFrames[2]->Visible());
    EXPECT_FALSE(f.SmartKeyFrames[1]->Visible());
    // The name in lines that fit the 35-pixel key.
    EXPECT_EQ(f.SmartKeys[2]->Caption(), "Spill,Drum,s");
    EXPECT_EQ(f.SmartKeys[2]->Color(), 0x0059C800u);
    EXPECT_EQ(f.SmartKeys[1]->Caption(), "");
    EXPECT_EQ(f.HeadingGrid->Cells(2, 3), MacrosList().GetAssignedString(&m).substr(0, 4));
    EXPECT_EQ(sent, (std::vector<std::string>{"510/201 1 0", "510/205 1 \"Spill,Drums\"", "510/207 1 5883904",
                                              "511/201 65536 [" + spill + "]", "510/206 1 770"}));

    // Bank 2 holds no key of the set's macro.
    tapInPanel(*f.MacroBankButtons[1]);
    EXPECT_EQ(MacrosList().SmartKeyBank, 1);
    EXPECT_FALSE(f.SmartKeyFrames[2]->Visible());
    EXPECT_EQ(f.SmartKeys[2]->Caption(), "");
    tapInPanel(*f.MacroBankButtons[0]);
    EXPECT_TRUE(f.SmartKeyFrames[2]->Visible());

    // Touched again, the key lets the macro go; the macro stays.
    sent.clear();
    tapInPanel(*f.SmartKeys[2]);
    EXPECT_EQ(m.AssignedType, matNone);
    EXPECT_FALSE(f.SmartKeyFrames[2]->Visible());
    EXPECT_EQ(MacrosList().Count(), 2);
    EXPECT_EQ(sent, std::vector<std::string>{"510/206 1 0"});

    TapCell(f, *f.HeadingGrid, 2, 3);
    EXPECT_FALSE(f.MacroPanel->Visible());
}

TEST_F(SpillSetsFormTest, SwatchesShowTheSetColour) {
    ChannelSetTable().Sets[2].Colour = 0x0000FF;
    TBitmap32 b;
    b.SetSize(20, 26);
    b.Clear(clWhite32);
    TCanvas& canvas = b.Canvas();
    canvas.Brush.Color = clWhite;
    DrawSetSwatch(canvas, TRect{0, 0, 20, 26}, 2);
    // 10 x 16 from (0, 5): black edges, the set's colour inside.
    EXPECT_EQ(b.Pixel(4, 12), Color32(0xFF, 0x00, 0x00));
    EXPECT_EQ(b.Pixel(0, 12), clBlack32);
    EXPECT_EQ(b.Pixel(4, 4), clWhite32);
    EXPECT_EQ(b.Pixel(12, 12), clWhite32);
}

// The surface's down and up keys (message 1301) step the rows while pressed.
TEST_F(SpillSetsFormTest, TheSurfaceUpAndDownKeysStepTheRows) {
    Session().Console = ::testsupport::NewConsole(::testsupport::ConsoleRecOf({.Inputs = {30}}));
    SpillSetsUnfoldedTypes() = 1u << ctInputs;
    TSpillSetsForm& f = Open();
    ASSERT_GT(f.Scroller->MaxValue(), f.Scroller->MinValue());
    const int32_t top = f.Grid->TopRow();
    f.Perform(umWSController, 53 * 65536 + 110, 65536);
    EXPECT_EQ(f.Grid->TopRow(), top + 1);
    f.Perform(umWSController, 53 * 65536 + 110, 0);   // the release
    EXPECT_EQ(f.Grid->TopRow(), top + 1);
    f.Perform(umWSController, 53 * 65536 + 109, 65536);
    EXPECT_EQ(f.Grid->TopRow(), top);
}

} // namespace

}  // namespace zx::test_SpillSetsFormTest
