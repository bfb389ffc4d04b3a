// The macro list form as the program is wired, over a loaded session: opened and closed by
// command 510/0 and by a session change, and driven by touches on its rows and buttons, its move
// panel and its transport confirmation; every change goes out as a section-510 command. The
// macro file is written and read through its buttons, and the form is drawn as designed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/CommandManager.h"
#include "foundation/ConsoleConfiguration.h"
#include "foundation/MacroCalls.h"
#include "foundation/SessionState.h"
#include "foundation/ViewsChanged.h"
#include "macros/MacroCommands.h"
#include "macros/ChMacroCommands.h"
#include "macros/MacroData.h"
#include "macros/MacroFormCalls.h"
#include "macros/forms/MacroEditor.h"
#include "macros/forms/MacrosForm.h"
#include "platform/MainThread.h"
#include "session/SessionFormCalls.h"
#include "snapshots/forms/MoveSnapshotsForm.h"
#include "surfaces/forms/MacroLabels.h"
#include "tests/PictureSupport.h"
#include "tests/TestFoldersSupport.h"
#include "tests/io/PanelTestSupport.h"
#include "tests/session/MainUnitTestSupport.h"
#include "tests/upward/LinkCallsDouble.h"
#include "ui/ConfirmForms.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_MacrosFormTest {

namespace {

using Msgs = std::vector<std::string>;
using Names = std::vector<std::string>;

class MacrosFormTest : public mainunittest::MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        SessionFile = WriteSession("gig.ses", 14);
        MakeForm().LoadSession(SessionFile);
        ASSERT_NE(Console(), nullptr);
        const auto text = [this](uint16_t S, uint16_t Sub, int32_t I, const std::string& V) {
            Sent.push_back(std::to_string(S) + "/" + std::to_string(Sub) + " " + std::to_string(I) + " " + V);
        };
        Links.OnNetBroadcastCommand = [text](uint16_t S, uint16_t Sub, int32_t I, int32_t V) {
            text(S, Sub, I, std::to_string(V));
        };
        Links.OnNetBroadcastCommandText = text;
        Links.OnNetBroadcastMirrorCommand = [text](uint16_t S, uint16_t Sub, int32_t I, bool, int32_t V) {
            text(S, Sub, I, std::to_string(V));
        };
    }
    void TearDown() override {
        if (MacroLabelsForm()) MacroLabelsCommand(false, 0);
        if (TMacrosForm* f = MacrosForm()) f->Free();
        MainThreadQueue().Drain();
        paneltest::TakePopups();
        MainFormFixture::TearDown();
    }
    // Macros named so, made as another console would (nothing passed on).
    static void MakeMacros(const Names& Made) {
        for (const std::string& n : Made) {
            const int32_t at = MacrosList().Count();
            CommandList().Execute(MacroCommandSection, mcNewMacro, at, 0, false);
            CommandList().ExecuteText(MacroCommandSection, mcRenameMacro, at, n, false);
        }
    }
    static Names MacroNames() {
        Names out;
        for (const tMacroRec* m : MacrosList()) out.push_back(m->Name.str());
        return out;
    }
    static void Panel(int32_t Value) {
        CommandList().Execute(MacroCommandSection, mcMacrosPanel, 0, Value, true);
        MainThreadQueue().Drain();
    }
    TMacrosForm& Open() {
        Panel(1);
        EXPECT_NE(MacrosForm(), nullptr);
        Sent.clear();
        return *MacrosForm();
    }
    // The macro editor, once open, lies over this form in the test's small main window: the
    // form is touched as the front window.
    static void Front(TForm& F) {
        if (MacroEditorForm() && &F != MacroEditorForm()) F.BringToFront();
    }
    static void Tap(TForm& F, tPXLabel32* B) {
        ASSERT_NE(B, nullptr);
        Front(F);
        paneltest::Tap(F, *B);
        MainThreadQueue().Drain();
    }
    // A button on a panel of the form.
    static void TapIn(TForm& F, const TPanel& P, const tPXButton32* B) {
        paneltest::TapAt(F, P.Left() + B->Left() + B->Width() / 2, P.Top() + B->Top() + B->Height() / 2);
        MainThreadQueue().Drain();
    }
    static void TouchRow(TMacrosForm& F, int32_t Row) {
        Front(F);
        const TRect r = F.Grid->CellRect(TMacrosForm::NameColumn, Row);
        paneltest::TapAt(F, F.Grid->Left() + 1 + r.Left + 5, F.Grid->Top() + 1 + r.Top + 5);
        MainThreadQueue().Drain();
    }
    static std::string ReadText(const std::string& File) {
        std::ifstream in(File, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    testsupport::tLinkCallsDouble Links;
    Msgs Sent;
    std::string SessionFile;
};

TEST_F(MacrosFormTest, TheCommandAndASessionChangeOpenAndCloseTheForm) {
    // 2 closes the form on top and opens none.
    const struct {
        int32_t Value;
        bool Open;
        const char* Sent;   // the value as resolved
    } steps[] = {{1, true, "510/0 0 1"},  {0, false, "510/0 0 0"}, {-1, true, "510/0 0 1"},
                 {-1, false, "510/0 0 0"}, {2, false, "510/0 0 2"}, {1, true, "510/0 0 1"},
                 {2, false, "510/0 0 2"}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.Value);
        Sent.clear();
        Panel(s.Value);
        EXPECT_EQ(MacrosForm() != nullptr, s.Open);
        EXPECT_EQ(MacroFormCalls().MacrosFormOpen(), s.Open);
        EXPECT_EQ(Sent, Msgs{s.Sent});
    }
    MakeMacros({"Intro"});
    TMacrosForm& f = Open();
    EXPECT_EQ(f.Left(), 0);
    EXPECT_EQ(f.Top(), 400);
    EXPECT_EQ(f.TitleLabel1->Caption(), "Macros");
    EXPECT_EQ(f.Grid->Cells(0, 0), "name");
    EXPECT_EQ(f.Grid->Cells(1, 0), "assigned to");
    EXPECT_EQ(f.Grid->Cells(0, 1), "Intro");
    EXPECT_EQ(f.MessageLabel->Caption(), "touch macro_to fire");
    EXPECT_FALSE(f.ExportMacrosButton->Visible()) << "the macro file only in the engineering mode";
    EXPECT_FALSE(f.ImportMacrosButton->Visible());
    EXPECT_TRUE(f.TransportMacrosButton->Enabled());
    // The arrows: left on the buttons that act on the list, right on the one that writes it out.
    for (const tPXButton32* b : {f.NewButton, f.DuplicateButton, f.EditButton, f.DeleteButton, f.AssignButton,
                                 f.MoveButton, f.ImportMacrosButton})
        EXPECT_EQ(b->Glyphs(), f.DarkLeftArrowButton->Glyphs()) << b->Name();
    EXPECT_EQ(f.ExportMacrosButton->Glyphs(), f.DarkRightArrowButton->Glyphs());
    EXPECT_NE(f.DarkLeftArrowButton->Glyphs(), f.DarkRightArrowButton->Glyphs());
    // Its close button is the command, passed on.
    Tap(f, f.CloseButton);
    EXPECT_EQ(MacrosForm(), nullptr);
    EXPECT_EQ(Sent, Msgs{"510/0 0 0"});
    // A session change closes it here only.
    Open();
    SessionFormCalls().CloseConsoleForms(false);
    MainThreadQueue().Drain();
    EXPECT_EQ(MacrosForm(), nullptr);
    EXPECT_EQ(Sent, Msgs{});
    // A session loaded in the main window: the open form ends its action and shows the new list.
    TMacrosForm& g = Open();
    Tap(g, g.MoveButton);
    ASSERT_NE(g.MoveSelectionForm, nullptr);
    Form->LoadSession(SessionFile);
    MainThreadQueue().Drain();
    ASSERT_EQ(MacrosForm(), &g);
    EXPECT_EQ(g.Action, maFire);
    EXPECT_EQ(g.MoveSelectionForm, nullptr);
    EXPECT_EQ(MacrosList().Count(), 0);
    EXPECT_EQ(g.Grid->Cells(0, 1), "");
}

TEST_F(MacrosFormTest, ATouchedRowFiresAndNewAndDuplicateMakeMacrosToEdit) {
    MakeMacros({"A", "B", "C"});
    TMacrosForm& f = Open();
    TouchRow(f, 2);
    EXPECT_EQ(Sent, Msgs{"510/200 1 0"});
    EXPECT_EQ(MacrosList().RecallIndex, 1);
    EXPECT_EQ(f.ActiveRow, 2);
    // A macro fired elsewhere is highlighted while the form is idle.
    MacroCalls().FireMacro(0, true);
    EXPECT_EQ(f.ActiveRow, 1);

    // New: at the end, highlighted, to be edited.
    Sent.clear();
    Tap(f, f.NewButton);
    // The editor shows the trigger page of the macro's trigger, which the peers follow too.
    EXPECT_EQ(Sent, (Msgs{"510/201 3 0", "511/213 0 0", "511/0 3 1"}));
    EXPECT_EQ(MacrosList().Count(), 4);
    EXPECT_EQ(f.Grid->Cells(0, 4), MacrosList().Macro(3)->Name.str());
    EXPECT_EQ(f.Action, maEdit);
    EXPECT_EQ(f.ActiveRow, 4);
    EXPECT_EQ(f.EditButton->Value(), 1);
    EXPECT_EQ(f.NewButton->Value(), 0);
    EXPECT_EQ(f.MessageLabel->Caption(), "touch macro_to edit");
    // Again while editing: the editor moves on to it and the button springs back.
    Tap(f, f.NewButton);
    EXPECT_EQ(MacrosList().Count(), 5);
    EXPECT_EQ(f.ActiveRow, 5);
    EXPECT_EQ(f.Action, maEdit);
    EXPECT_EQ(f.NewButton->Value(), 0);

    // Duplicate: the copy follows its macro and is the one edited.
    Sent.clear();
    Tap(f, f.DuplicateButton);
    EXPECT_EQ(f.Action, maDuplicate);
    EXPECT_EQ(f.ActiveRow, 0);
    EXPECT_EQ(f.MessageLabel->Caption(), "touch macro_to duplicate");
    TouchRow(f, 1);
    // The copy goes to the editor, whose panel command the peers follow.
    EXPECT_EQ(Sent, (Msgs{"510/202 0 0", "511/213 0 0", "511/0 1 1", "511/213 0 0", "511/0 1 1"}));
    EXPECT_EQ(MacroNames()[0], "A");
    EXPECT_EQ(MacroNames()[1], "A");
    EXPECT_EQ(f.ActiveRow, 2);
    EXPECT_EQ(f.Action, maEdit);
    // The editor button released: back to firing, nothing highlighted.
    Tap(f, f.EditButton);
    EXPECT_EQ(f.Action, maFire);
    EXPECT_EQ(f.ActiveRow, 0);
    EXPECT_EQ(f.MessageLabel->Caption(), "touch macro_to fire");
}

TEST_F(MacrosFormTest, TheMovePanelMovesARangeAndATouchedSelection) {
    MakeMacros({"A", "B", "C", "D"});
    TMacrosForm& f = Open();
    Tap(f, f.MoveButton);
    TMoveSnapshotsForm* move = f.MoveSelectionForm;
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->TitleLabel1->Caption(), "Move Macros");
    EXPECT_EQ(move->Left(), f.Left() + f.Width()) << "to the form's right";
    EXPECT_FALSE(f.SelectPanel->Visible());
    // Range mode: from A, to B, after D.
    TouchRow(f, 1);
    TouchRow(f, 2);
    TouchRow(f, 4);
    EXPECT_EQ(move->FromSnapshotLabel->Caption(), "A");
    EXPECT_EQ(move->DestSnapshotLabel->Caption(), "D");
    EXPECT_TRUE(f.CellHighlighted(0, 1));
    EXPECT_TRUE(f.CellHighlighted(0, 2));
    EXPECT_FALSE(f.CellHighlighted(0, 3));
    Tap(*move, move->OKButton);
    EXPECT_EQ(MacroNames(), (Names{"C", "D", "A", "B"}));
    EXPECT_EQ(Sent, (Msgs{"510/100 0 3", "510/100 0 3"}));
    EXPECT_EQ(f.MoveSelectionForm, nullptr);
    EXPECT_EQ(f.Action, maFire);

    // Touch mode: C and A, in list order, before B.
    Sent.clear();
    Tap(f, f.MoveButton);
    move = f.MoveSelectionForm;
    ASSERT_NE(move, nullptr);
    Tap(*move, move->TouchSelectButton);
    TouchRow(f, 3);
    TouchRow(f, 1);
    // The destination's row is chosen "before" unless told otherwise.
    Tap(*move, move->DestSnapshotLabel);
    EXPECT_EQ(move->InsBeforeButton->Value(), 1);
    TouchRow(f, 4);
    Tap(*move, move->OKButton);
    EXPECT_EQ(MacroNames(), (Names{"D", "C", "A", "B"}));
    EXPECT_EQ(Sent, (Msgs{"510/100 0 2", "510/100 1 2"}));
    EXPECT_EQ(f.Action, maFire);
}

// Range moves as worked out by hand: source, count, before, destination.
TEST_F(MacrosFormTest, RangeMovesLandWhereTheDestinationSays) {
    const struct {
        int32_t Source, Count;
        bool Before;
        int32_t Destination;
        Names After;
    } cases[] = {
        {0, 2, false, 3, {"C", "D", "A", "B", "E"}}, {0, 2, true, 3, {"C", "A", "B", "D", "E"}},
        {3, 2, true, 0, {"D", "E", "A", "B", "C"}},  {3, 2, false, 0, {"A", "D", "E", "B", "C"}},
        {1, 1, false, 1, {"A", "B", "C", "D", "E"}},
    };
    MakeMacros({"A", "B", "C", "D", "E"});
    TMacrosForm& f = Open();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Source) + " " + std::to_string(c.Count) + " " + std::to_string(c.Before) + " " +
                     std::to_string(c.Destination));
        f.MoveMacros(c.Source, c.Count, c.Before, c.Destination);
        EXPECT_EQ(MacroNames(), c.After);
        // Back to A..E.
        while (MacrosList().Count() > 0) CommandList().Execute(MacroCommandSection, mcDeleteMacro, 0, 0, false);
        MakeMacros({"A", "B", "C", "D", "E"});
    }
}

TEST_F(MacrosFormTest, AssignWaitsForASmartKeyAndDeleteTakesTheSelection) {
    MakeMacros({"A", "B", "C"});
    TMacrosForm& f = Open();
    Tap(f, f.AssignButton);
    EXPECT_EQ(f.MessageLabel->Caption(), "touch macro_to assign");
    EXPECT_EQ(f.MessageLabel->Font().Color(), TMacrosForm::MessageColour);
    TouchRow(f, 2);
    EXPECT_EQ(f.MessageLabel->Caption(), "press a button_to assign to");
    EXPECT_EQ(Sent, Msgs{}) << "a touch while assigning fires nothing";
    MacroCalls().FireButton(matSmartKeyOn, 12);
    MainThreadQueue().Drain();
    const tMacroRec& b = *MacrosList().Macro(1);
    EXPECT_EQ(b.AssignedType, matSmartKeyOn);
    EXPECT_EQ(b.AssignedIndex, 12);
    EXPECT_EQ(Sent, Msgs{"510/206 1 780"});
    EXPECT_EQ(f.Grid->Cells(1, 2), MacrosList().GetAssignedString(&b));
    EXPECT_EQ(f.Action, maFire);
    EXPECT_EQ(f.AssignButton->Value(), 0);
    EXPECT_EQ(f.MessageLabel->Font().Color(), clBlack);

    // Delete: A and C touched, then the selection confirmed.
    Sent.clear();
    Tap(f, f.DeleteButton);
    EXPECT_TRUE(f.SelectPanel->Visible());
    EXPECT_EQ(f.MessageLabel->Caption(), "");
    f.SelectRangeButton->SetValue(0);
    TouchRow(f, 1);
    TouchRow(f, 3);
    TapIn(f, *f.SelectPanel, f.SelectConfirmButton);
    EXPECT_EQ(MacroNames(), Names{"B"});
    EXPECT_EQ(Sent, (Msgs{"510/204 0 0", "510/204 1 0"}));
    EXPECT_EQ(f.Action, maFire);
    EXPECT_FALSE(f.SelectPanel->Visible());
}

TEST_F(MacrosFormTest, TheTransportConfirmationReservesAndReleasesTheShownBank) {
    MakeMacros({"A"});
    CommandList().Execute(MacroCommandSection, mcSmartKeyBank, 0, 2, false);
    CommandList().Execute(MacroCommandSection, mcAssignMacro, 0, MacroTriggerValue(matSmartKeyOn, 23), false);
    TMacrosForm& f = Open();
    // Cancelled: nothing changes.
    Tap(f, f.TransportMacrosButton);
    EXPECT_TRUE(f.TransportConfirmPanel->Visible());
    TapIn(f, *f.TransportConfirmPanel, f.TransportCancelButton);
    EXPECT_FALSE(f.TransportConfirmPanel->Visible());
    EXPECT_EQ(MacrosList().ReservedForTransport, 0);
    EXPECT_EQ(Sent, Msgs{});

    const struct {
        Names Memo;
        uint16_t Reserved;
        const char* Sent;
    } steps[] = {
        {{"Select the bank of Smart Keys", "to use for Transport buttons.", "Any current Macros on that bank",
          "will be unassigned."},
         1 << 2,
         "510/209 2 1"},
        {{"The Transport functions", "will be removed from", "the Smart Keys.", "Continue?"}, 0, "510/209 2 0"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.Sent);
        Sent.clear();
        Tap(f, f.TransportMacrosButton);
        EXPECT_EQ(f.TransportMacrosButton->Value(), 1);
        EXPECT_EQ(f.MessageLabel->Caption(), "please_confirm");
        EXPECT_EQ(f.TransportConfirmMemo->Lines(), s.Memo);
        TapIn(f, *f.TransportConfirmPanel, f.TransportConfirmButton);
        EXPECT_EQ(MacrosList().ReservedForTransport, s.Reserved);
        EXPECT_EQ(Sent, Msgs{s.Sent});
        EXPECT_EQ(f.Action, maFire);
        EXPECT_EQ(f.TransportConfirmButton->Value(), 0);
        EXPECT_FALSE(f.TransportConfirmPanel->Visible());
    }
    EXPECT_EQ(MacrosList().Macro(0)->AssignedType, matNone) << "the reserved bank's keys lost their macros";
}

TEST_F(MacrosFormTest, TheFloatingLabelsFollowTheirButtonAndTheButtonFollowsThem) {
    TMacrosForm& f = Open();
    Tap(f, f.FloatingMacrosButton);
    EXPECT_NE(MacroLabelsForm(), nullptr);
    EXPECT_EQ(Sent, Msgs{"515/0 0 1"});
    MacroLabelsCommand(false, 0);
    EXPECT_EQ(f.FloatingMacrosButton->Value(), 0);
    MacroLabelsCommand(false, 1);
    EXPECT_EQ(f.FloatingMacrosButton->Value(), 1);
    Tap(f, f.FloatingMacrosButton16);
    EXPECT_EQ(f.FloatingMacrosButton->Value(), 1);
}

TEST_F(MacrosFormTest, TheMacroFileIsWrittenAndReadThroughItsButtons) {
    ConsoleConfiguration().EngineeringMode = true;
    MakeMacros({"Intro, 1"});
    TMacrosForm& f = Open();
    ASSERT_TRUE(f.ExportMacrosButton->Visible());
    const std::string file = Folder + "/gig macros.csv";
    ASSERT_EQ(Session().SessionFileName, Folder + "/gig.ses");

    // Nothing to read yet.
    Tap(f, f.ImportMacrosButton);
    EXPECT_EQ(paneltest::TakePopups(true), Msgs{"Import Macros|Cannot find file " + file});
    EXPECT_EQ(f.ImportMacrosButton->Value(), 0);

    Tap(f, f.ExportMacrosButton);
    EXPECT_EQ(paneltest::TakePopups(true), Msgs{"Export Macros|The macros have been exported to " + file});
    EXPECT_EQ(ReadText(file), "MACRO,NAME,TRIG-TYPE,TRIG-NUM,GROUP,CH-TYPE,CH-FROM,BAND,MODULE,PARAM,CH-TO,DATATYPE,"
                              "VALUE\r\n0,Intro_ 1,0,0\r\n");
    EXPECT_EQ(f.ExportMacrosButton->Value(), 0);

    // Read back after a question at the button: the macro twice.
    Tap(f, f.ImportMacrosButton);
    tConfirmForm* confirm = f.ImportConfirmForm;
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->MessageMemo->Lines(), Names{"Import Macros from file " + file + "?"});
    Tap(*confirm, confirm->YesButton);
    EXPECT_EQ(f.ImportConfirmForm, nullptr);
    EXPECT_EQ(paneltest::TakePopups(true), Msgs{"Import Macros|Macros have been imported from " + file});
    EXPECT_EQ(MacroNames(), (Names{"Intro, 1", "Intro, 1"}));
    EXPECT_EQ(f.Grid->Cells(0, 2), "Intro, 1");
    EXPECT_EQ(f.ImportMacrosButton->Value(), 0);
    // Declined, or ended by another action: nothing read.
    Tap(f, f.ImportMacrosButton);
    ASSERT_NE(f.ImportConfirmForm, nullptr);
    Tap(*f.ImportConfirmForm, f.ImportConfirmForm->NoButton);
    Tap(f, f.ImportMacrosButton);
    ASSERT_NE(f.ImportConfirmForm, nullptr);
    Tap(f, f.AssignButton);
    EXPECT_EQ(f.ImportConfirmForm, nullptr);
    EXPECT_EQ(f.ImportMacrosButton->Value(), 0);
    EXPECT_EQ(MacrosList().Count(), 2);

    // Closing the form closes its open question first.
    Tap(f, f.ImportMacrosButton);
    ASSERT_NE(f.ImportConfirmForm, nullptr);
    Panel(0);
    EXPECT_EQ(MacrosForm(), nullptr);
    EXPECT_EQ(ConfirmFormsGlobals().ConfirmForm, nullptr);
    EXPECT_EQ(MacrosList().Count(), 2);
    TMacrosForm& g = Open();

    // Unsaved: the name has no "." and nothing is written.
    Session().SessionFileName = Folder + "/untitled";
    Tap(g, g.ExportMacrosButton);
    EXPECT_EQ(paneltest::TakePopups(true), Msgs{"Export Macros|Please save the session file first"});
    EXPECT_FALSE(std::filesystem::exists(Folder + "/untitledmacros.csv"));
    // A folder that is gone: the system's error number.
    Session().SessionFileName = Folder + "/gone/gig.ses";
    Tap(g, g.ExportMacrosButton);
    EXPECT_EQ(paneltest::TakePopups(true),
              Msgs{"Export Macros|There was an error (2) while exporting to " + Folder + "/gone/gig macros.csv"});
}

TEST_F(MacrosFormTest, TheFormDuringAMoveLooksAsDesigned) {
    MakeMacros({"Intro", "Verse", "Chorus", "Bridge", "Outro"});
    CommandList().Execute(MacroCommandSection, mcAssignMacro, 1, MacroTriggerValue(matSmartKeyOn, 3), false);
    TMacrosForm& f = Open();
    Tap(f, f.MoveButton);
    TouchRow(f, 1);
    TouchRow(f, 2);
    TouchRow(f, 4);
    EXPECT_EQ(f.MoveButton->Value(), 1);
    // Drawn whole: inside the shown main window.
    Form->Show();
    f.SetBounds(0, 0, f.Width(), f.Height());
    f.PaintNow();
    const TBitmap32 shot = f.Snapshot();
    // The destination row in its own colour.
    const TRect r = f.Grid->CellRect(TMacrosForm::NameColumn, 4);
    const TColor32 dest = shot.Pixel(f.Grid->ClientOrigin().X - f.ClientOrigin().X + r.Right - 4,
                                     f.Grid->ClientOrigin().Y - f.ClientOrigin().Y + r.Top + 8);
    EXPECT_EQ(RedComponent(dest), 0x10);
    EXPECT_EQ(GreenComponent(dest), 0x3E);
    EXPECT_EQ(BlueComponent(dest), 0x46);
    testsupport::ExpectMatchesReference(shot, testsupport::MacrosPicturesFolder() + "macros_form_moving.png",
                                        shot.Width() * shot.Height() / 200, "ZX_WRITE_MACROS_PICTURES");
}

// Every run of the macro panels' commands raises the views-changed flag, also when the panel
// already is as asked.
TEST_F(MacrosFormTest, PanelCommandsRaiseTheViewsChangedFlag) {
    const struct {
        const char* Name;
        uint16_t Section, SubID;
        int32_t Value;
    } cases[] = {
        {"macros open", MacroCommandSection, mcMacrosPanel, 1},
        {"macros open already", MacroCommandSection, mcMacrosPanel, 1},
        {"macros to front or close", MacroCommandSection, mcMacrosPanel, 2},
        {"macros close", MacroCommandSection, mcMacrosPanel, 0},
        {"macros closed already", MacroCommandSection, mcMacrosPanel, 0},
        {"macro editor open", MacroEditorCommandSection, mcMacroEditorPanel, 1},
        {"macro editor close", MacroEditorCommandSection, mcMacroEditorPanel, 0},
        {"macro editor closed already", MacroEditorCommandSection, mcMacroEditorPanel, 0},
        {"channel macro editor open", ChMacroCommandSection, cmcEditor, -1},
        {"channel macro editor open already", ChMacroCommandSection, cmcEditor, 1},
        {"channel macro editor close", ChMacroCommandSection, cmcEditor, 0},
        {"channel macro editor closed already", ChMacroCommandSection, cmcEditor, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_NE(CommandList().Find(c.Section, c.SubID), nullptr);
        ViewsChanged() = false;
        CommandList().Execute(c.Section, c.SubID, 0, c.Value, false);
        MainThreadQueue().Drain();
        EXPECT_TRUE(ViewsChanged());
    }
}

} // namespace

} // namespace zx::test_MacrosFormTest
