// The macro editor as the program is wired, over a loaded session: opened from the macro list
// form's editor button and closed again by it, by its own close button and with the console's
// forms; its rows filled from the macro and chosen by touches; its trigger pages switched by
// touching their tabs; and its smart-key page laid out for the console model, drawn as designed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "external/RemoteDLLFourierWrapper.h"
#include "foundation/Banks.h"
#include "foundation/CommandManager.h"
#include "foundation/Globals_Layout.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ControllerChanges.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/SessionState.h"
#include "macros/MacroCommands.h"
#include "macros/MacroData.h"
#include "macros/MacroFormCalls.h"
#include "macros/forms/MacroEditor.h"
#include "macros/forms/MacrosForm.h"
#include "platform/MainThread.h"
#include "platform/widgets/Input.h"
#include "session/SessionFormCalls.h"
#include "session/forms/ImportSnapshotsForm.h"
#include "snapshots/SnapshotData.h"
#include "snapshots/forms/SnapshotOverviewForm.h"
#include "foundation/IOServices.h"
#include "foundation/Utils.h"
#include "surfaces/forms/ChannelSelectForm.h"
#include "links/NetCon.h"
#include "links/NetMessages.h"
#include "tests/NetConsolesSupport.h"
#include "tests/PictureSupport.h"
#include "tests/TestFoldersSupport.h"
#include "tests/io/PanelTestSupport.h"
#include "tests/session/MainUnitTestSupport.h"
#include "tests/upward/LinkCallsDouble.h"
#include "ui/KeyPad.h"
#include "ui/TouchServices.h"
#include "ui/TouchTurnerCalls.h"

namespace zx::test_MacroEditorFormTest {

namespace {

using Msgs = std::vector<std::string>;

constexpr uint8_t Fader = 33;

// A fader setting of input channel Channel (0: the last selected one) up to channel To.
tMacroCommandRec FaderCommand(uint8_t Channel, int32_t To, float Value) {
    tMacroCommandRec r;
    r.SetCommandGroup(1);
    tControlID id;
    id.Parameter = Fader;
    id.Module = mtFader;
    id.Channel = Channel;
    id.ChannelType = 1;
    r.SetControlID(id);
    r.SetIndex(To);
    r.SetDataType(mdtFloat);
    r.SetFloatValue(Value);
    return r;
}

// A console command by its ID and sub-ID with an integer value.
tMacroCommandRec ConsoleCommand(uint16_t Group, uint16_t ID, uint16_t Sub, int32_t Value) {
    tMacroCommandRec r;
    r.SetCommandGroup(Group);
    tControlID id;
    id.SetIDhi(ID);
    id.SetIDlo(Sub);
    r.SetControlID(id);
    r.SetDataType(mdtInteger);
    r.SetIntValue(Value);
    return r;
}

class MacroEditorFormTest : public mainunittest::MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        Load(14);
        const auto text = [this](uint16_t S, uint16_t Sub, int32_t I, const std::string& V) {
            Sent.push_back(std::to_string(S) + "/" + std::to_string(Sub) + " " + std::to_string(I) + " " + V);
        };
        Links.OnNetBroadcastCommand = [text](uint16_t S, uint16_t Sub, int32_t I, int32_t V) {
            text(S, Sub, I, std::to_string(V));
        };
        Links.OnNetBroadcastMirrorCommand = [text](uint16_t S, uint16_t Sub, int32_t I, bool, int32_t V) {
            text(S, Sub, I, std::to_string(V));
        };
        Links.OnNetBroadcastCommandData = [text](uint16_t S, uint16_t Sub, int32_t I, std::span<const uint8_t> D) {
            text(S, Sub, I, std::string("[").append(std::to_string(D.size())).append(" bytes]"));
        };
    }
    void TearDown() override {
        if (TMacroEditorForm* e = MacroEditorForm()) e->Free();
        if (TMacrosForm* f = MacrosForm()) f->Free();
        MainThreadQueue().Drain();
        paneltest::TakePopups();
        MainFormFixture::TearDown();
    }
    void Load(uint8_t Type) {
        const std::string file = WriteSession("gig" + std::to_string(Type) + ".ses", Type);
        if (!Form) MakeForm();
        Form->LoadSession(file);
        ASSERT_NE(Console(), nullptr);
        ASSERT_EQ(Session().ConsoleType, Type);
    }
    // Macros made as another console would (nothing passed on), each with its rows.
    static void MakeMacro(const std::string& Name, const std::vector<tMacroCommandRec>& Rows = {}) {
        const int32_t at = MacrosList().Count();
        CommandList().Execute(MacroCommandSection, mcNewMacro, at, 0, false);
        CommandList().ExecuteText(MacroCommandSection, mcRenameMacro, at, Name, false);
        for (size_t r = 0; r < Rows.size(); ++r)
            MacroCommandListCommand(mcInsertCommand, at * 65536 + int32_t(r), &Rows[r], false);
    }
    static void Tap(TForm& F, const TControl& C) {
        paneltest::Tap(F, C);
        MainThreadQueue().Drain();
    }
    // A control on a panel (and its parents) of the form.
    static void TapInside(TForm& F, const TControl& C) {
        TPoint p{C.Left() + C.Width() / 2, C.Top() + C.Height() / 2};
        for (const TWinControl* w = C.Parent(); w && w != &F; w = w->Parent()) {
            p.X += w->Left();
            p.Y += w->Top();
        }
        paneltest::TapAt(F, p.X, p.Y);
        MainThreadQueue().Drain();
    }
    static void TouchCell(TListForm& F, int32_t Col, int32_t Row) {
        const TRect r = F.Grid->CellRect(Col, Row);
        paneltest::TapAt(F, F.Grid->Left() + 1 + r.Left + 5, F.Grid->Top() + 1 + r.Top + 5);
        MainThreadQueue().Drain();
    }
    // A mouse click on a cell of the rows: the grid takes the cell.
    static void ClickCell(TListForm& F, int32_t Col, int32_t Row) {
        const TRect r = F.Grid->CellRect(Col, Row);
        const int32_t x = (r.Left + r.Right) / 2, y = (r.Top + r.Bottom) / 2;
        SimulateMouse(*F.Grid, TMouseAction::Down, mbLeft, x, y);
        SimulateMouse(*F.Grid, TMouseAction::Up, mbLeft, x, y);
        MainThreadQueue().Drain();
    }
    // The editor is wider than the test's main window: its right part (rows, row buttons and
    // trigger pages) is moved inside it, where touches reach it.
    void Reach(TMacroEditorForm& E) {
        E.SetBounds(Form->ClientWidth() - E.Width(), 0, E.Width(), E.Height());
        E.BringToFront();
    }
    TMacroEditorForm& OpenByCommand(int32_t Index) {
        CommandList().Execute(MacroEditorCommandSection, mcMacroEditorPanel, Index, 1, false);
        TMacroEditorForm* e = MacroEditorForm();
        EXPECT_NE(e, nullptr);
        Reach(*e);
        return *e;
    }
    // The list form opened, its editor button pressed and macro Index's row touched.
    TMacroEditorForm& OpenThroughListForm(int32_t Index) {
        CommandList().Execute(MacroCommandSection, mcMacrosPanel, 0, 1, true);
        MainThreadQueue().Drain();
        TMacrosForm* list = MacrosForm();
        EXPECT_NE(list, nullptr);
        Tap(*list, *list->EditButton);
        TouchCell(*list, 0, Index + 1);
        TMacroEditorForm* editor = MacroEditorForm();
        EXPECT_NE(editor, nullptr);
        return *editor;
    }

    // A fader condition on the first input for macro 0 (open in E), current on the advanced page.
    static void AddFaderCondition(TMacroEditorForm& E) {
        tChannel* input = Console()->FindChannel(1, 1);
        ASSERT_NE(input, nullptr);
        MacroTriggerCommand(0, mtkRises * 256 + (int32_t(input->DataRec.ID) << 16), false);
        ASSERT_TRUE(E.CurrentMacro->TriggerList && E.CurrentMacro->TriggerList->Count() >= 1);
        E.CurrentMacro->TriggerList->Last()->ControlID = FaderCommand(1, 1, 0).ControlID();
        E.ShowTriggerPage(4);
        E.SelectConditionRow(E.CurrentMacro->TriggerList->Count());
        ASSERT_NE(E.CurrentTrigger, nullptr);
        ASSERT_EQ(E.CurrentTrigger->ControlID.Parameter, Fader);
    }

    testsupport::tLinkCallsDouble Links;
    Msgs Sent;
};

TEST_F(MacroEditorFormTest, TheListFormsEditorButtonOpensAndClosesTheEditorOnTheTouchedMacro) {
    MakeMacro("Intro");
    MakeMacro("Verse", {FaderCommand(2, 4, 0.5f)});
    TMacroEditorForm& e = OpenThroughListForm(1);
    EXPECT_TRUE(MacroFormCalls().MacroEditorOpen());
    EXPECT_EQ(MacroFormCalls().EditedMacro(), 1);
    EXPECT_EQ(Sent, (Msgs{"510/0 0 1", "511/213 0 0", "511/0 1 1"})) << "the page of its trigger shown";
    EXPECT_EQ(e.TitleLabel1->Caption(), "Macro Editor");
    EXPECT_EQ(e.MacroNameLabel->Caption(), "Verse");
    EXPECT_EQ(e.CurrentMacro, MacrosList().Macro(1));
    EXPECT_EQ(e.Grid->Cells(0, 1), "Input Channels");
    EXPECT_EQ(e.Grid->Cells(1, 1), "2");
    EXPECT_EQ(e.Grid->Cells(2, 1), "4");
    EXPECT_EQ(MacrosForm()->ActiveRow, 2) << "the list form's row follows";

    // Another macro touched while editing: the same editor loads it.
    TouchCell(*MacrosForm(), 0, 1);
    EXPECT_EQ(MacroEditorForm(), &e);
    EXPECT_EQ(e.MacroNameLabel->Caption(), "Intro");
    EXPECT_EQ(e.Grid->Cells(0, 1), "");
    Reach(e);

    // The editor's close button ends the list form's editing, which closes the editor.
    Sent.clear();
    Tap(e, *e.CloseButton);
    EXPECT_EQ(MacroEditorForm(), nullptr);
    ASSERT_NE(MacrosForm(), nullptr);
    EXPECT_EQ(MacrosForm()->Action, maFire);
    EXPECT_EQ(Sent, Msgs{"511/0 0 0"});

    // Opened by its command, the editor's close button closes just it; the console's forms
    // closing takes it with them.
    {
        TMacroEditorForm& opened = OpenByCommand(0);
        Tap(opened, *opened.CloseButton);
    }
    MainThreadQueue().Drain();
    EXPECT_EQ(MacroEditorForm(), nullptr);
    CommandList().Execute(MacroEditorCommandSection, mcMacroEditorPanel, 0, 1, false);
    ASSERT_NE(MacroEditorForm(), nullptr);
    SessionFormCalls().CloseConsoleForms(true);
    MainThreadQueue().Drain();
    EXPECT_EQ(MacroEditorForm(), nullptr);
    EXPECT_FALSE(MacroFormCalls().MacroEditorOpen());
    EXPECT_EQ(MacroFormCalls().EditedMacro(), -1);
}

TEST_F(MacroEditorFormTest, DeletingOrMovingTheEditedMacroClosesTheEditor) {
    for (const uint16_t sub : {mcDeleteMacro, mcMoveMacro}) {
        SCOPED_TRACE(sub);
        MakeMacro("Intro");
        MakeMacro("Verse");
        CommandList().Execute(MacroEditorCommandSection, mcMacroEditorPanel, 0, 1, false);
        ASSERT_NE(MacroEditorForm(), nullptr);
        CommandList().Execute(MacroCommandSection, sub, 1, 1, false);
        MainThreadQueue().Drain();
        EXPECT_NE(MacroEditorForm(), nullptr) << "another macro changed";
        CommandList().Execute(MacroCommandSection, sub, 0, 0, false);
        MainThreadQueue().Drain();
        EXPECT_EQ(MacroEditorForm(), nullptr);
        while (MacrosList().Count() > 0) CommandList().Execute(MacroCommandSection, mcDeleteMacro, 0, 0, false);
    }
}

TEST_F(MacroEditorFormTest, RowsShowTheirCommandsAndTouchesChooseTheRowAndCell) {
    tMacroCommandRec text = ConsoleCommand(200, 2500, 1, 0);
    text.SetDataType(mdtString);
    text.SetStringValue("cue");
    MakeMacro("Show", {FaderCommand(0, 0, 0.0f), ConsoleCommand(201, 411, 0, 0), text});
    TMacroEditorForm& e = OpenByCommand(0);
    // The last selected channel reads "*" and has no end of its range.
    EXPECT_EQ(e.Grid->Cells(1, 1), "*");
    EXPECT_EQ(e.Grid->Cells(2, 1), "");
    EXPECT_FALSE(e.Grid->Cells(3, 1).empty());
    EXPECT_EQ(e.ActiveRow, 0);
    EXPECT_EQ(e.CurrentCommand, nullptr);

    // A controller row: its type becomes the shown type, its value column is editable.
    TouchCell(e, 1, 1);
    EXPECT_EQ(e.ActiveRow, 1);
    EXPECT_EQ(e.CurrentCommand, e.CurrentMacro->CommandList->Items(0));
    EXPECT_EQ(e.CurrentType, 1);
    const Msgs controllerHeadings{"channel type", "from", "to", "controller", "value"};
    Msgs headings;
    for (int32_t c = 0; c < 5; ++c) headings.push_back(e.Grid->Cells(c, 0));
    EXPECT_EQ(headings, controllerHeadings);
    EXPECT_TRUE(InByteSet(e.EditColumns, 1));
    EXPECT_TRUE(InByteSet(e.EditColumns, 4));

    // A file command edits only its file name: column 3 is edited in place, column 4 not.
    TouchCell(e, 0, 2);
    EXPECT_EQ(e.ActiveRow, 2);
    EXPECT_EQ(e.CurrentType, 201);
    EXPECT_EQ(e.Grid->Cells(3, 0), "filename");
    EXPECT_EQ(e.Grid->Cells(4, 0), "");
    const struct {
        int32_t Col, Row;
        bool Can, Editing;
    } cells[] = {
        {4, 2, true, false},
        {3, 2, true, true},
        {4, 3, true, true},    // a text command's value column
        {3, 3, false, true},   // its text column, not editable by its set, but without a heading
        {3, 4, false, false},  // no row there
    };
    for (const auto& c : cells) {
        SCOPED_TRACE(std::to_string(c.Col) + "," + std::to_string(c.Row));
        bool can = true;
        e.GridSelectCell(e.Grid, c.Col, c.Row, can);
        EXPECT_EQ(can, c.Can);
        EXPECT_EQ((e.Grid->Options() & goEditing) != 0, c.Editing);
    }

    // With the last row active, touching below it inserts an empty command there and makes it
    // the active row.
    TouchCell(e, 0, 3);
    Sent.clear();
    TouchCell(e, 0, 5);
    ASSERT_EQ(e.CurrentMacro->CommandList->Count(), 4);
    EXPECT_EQ(e.ActiveRow, 4);
    EXPECT_EQ(e.CurrentMacro->CommandList->Items(3)->CommandGroup(), 0);
    EXPECT_EQ(e.Grid->Cells(0, 4), "<empty>");
    EXPECT_EQ(Sent, Msgs{"511/201 3 [20 bytes]"});
    headings.clear();
    for (int32_t c = 0; c < 5; ++c) headings.push_back(e.Grid->Cells(c, 0));
    EXPECT_EQ(headings, Msgs(5, ""));

    // Remove takes the active row away; the macro keeps its name while it has rows.
    Sent.clear();
    Tap(e, *e.RemoveButton);
    EXPECT_EQ(e.CurrentMacro->CommandList->Count(), 3);
    EXPECT_EQ(e.ActiveRow, 0);
    EXPECT_EQ(Sent, Msgs{"511/204 3 0"});
    EXPECT_EQ(e.CurrentMacro->Name.str(), "Show");
}

TEST_F(MacroEditorFormTest, TheNameLabelRenamesTheMacro) {
    MakeMacro("Intro");
    TMacroEditorForm& e = OpenByCommand(0);
    Sent.clear();
    e.MacroNameLabel->SetCaption(std::string(40, 'n'));
    e.MacroNameLabelChange(e.MacroNameLabel);
    EXPECT_EQ(MacrosList().Macro(0)->Name.str(), std::string(31, 'n'));
    ASSERT_EQ(Sent.size(), 0u) << "the rename is a text command";
}

// The trigger pages' tabs and keys read exactly as written here.
TEST_F(MacroEditorFormTest, ThePagesTabsAndKeysAreCaptionedExactly) {
    MakeMacro("Intro");
    TMacroEditorForm& e = OpenByCommand(0);
    const struct {
        std::string Got;
        const char* Want;
    } cases[] = {
        {e.TabSheet1->Hint, "smart keys"},
        {e.TabSheet2->Hint, "external"},
        {e.TabSheet3->Hint, "snapshots"},
        {e.TabSheet4->Hint, "other"},
        {e.TabSheet5->Hint, "advanced"},
        {e.SmartKeysCaption->Caption(), "   smart keys   "},
        {e.BanksCaption->Caption(), "banks"},
        {e.ActionCaption->Caption(), "action"},
        {e.ColourCaption->Caption(), "colour"},
        {e.ActionOnButton->Caption(), "ON"},
        {e.ActionOffButton->Caption(), "OFF"},
        {e.GPIMacroButton->Caption(), "GPI"},
        {e.OSCMacroButton->Caption(), "OSC"},
        {e.MIDIMacroButton->Caption(), "MIDI PC"},
        {e.SoundDevicesMacroButton->Caption(), "      Zurozu"},
        {e.ActionOnExternalButton->Caption(), "ON"},
        {e.ActionOffExternalButton->Caption(), "OFF"},
        {e.EditSnapshotsList->Caption(), "edit"},
        {e.FunctionKeyButtons[0]->Caption(), "F1"},
        {e.FunctionKeyButtons[7]->Caption(), "F8"},
        {e.MacroAudioMasterAButton->Caption(), "A audio_master"},
        {e.MacroAudioMasterBButton->Caption(), "B audio_master"},
        {e.MacroPrevButton->Caption(), "     prev  "},
        {e.MacroNextButton->Caption(), "    next  "},
        {e.AnyFaderStartButton->Caption(), "ANY"},
        {e.AllFaderStartButton->Caption(), "ALL"},
        {e.AddChannel->Caption(), "ADD"},
        {e.RemoveChannel->Caption(), "REMOVE"},
        {e.ConditionEqualToButton->Caption(), "equal to"},
        {e.ConditionalFaderButton->Caption(), "fader"},
        {e.ConditionalMuteButton->Caption(), "mute"},
        {e.ConditionalSoloButton->Caption(), "solo"},
        {e.ConditionalMeterButton->Caption(), "meter"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.Got, c.Want);
}

TEST_F(MacroEditorFormTest, TabsSwitchPagesByTouchAndTheAssignedPageCarriesTheTick) {
    MakeMacro("Intro");
    TMacroEditorForm& e = OpenByCommand(0);
    macroeditor::TPageControl& pages = *e.PageControl1;
    ASSERT_EQ(pages.Pages.size(), 5u);
    EXPECT_EQ(pages.ActivePageIndex(), 0);
    // A touch on the tabs is the page control's (passed on as mouse input); the click picks the
    // tab under it.
    const TRect tab = pages.TabRect(3);
    paneltest::TouchAt(e, TTouchAction::Down, pages.Left() + tab.Left + 5, pages.Top() + tab.Top + 5);
    EXPECT_EQ(e.LastControlPressed, &pages);
    paneltest::TouchAt(e, TTouchAction::Up, pages.Left() + tab.Left + 5, pages.Top() + tab.Top + 5);
    MainThreadQueue().Drain();
    ClickAt(pages, tab.Left + 5, tab.Top + 5);
    EXPECT_EQ(pages.ActivePageIndex(), 3);
    EXPECT_TRUE(e.TabSheet4->Visible());
    EXPECT_FALSE(e.TabSheet1->Visible());

    // An F key trigger belongs to the "other" page; the tick shows only while assigned.
    EXPECT_FALSE(pages.TabTicked(0));
    CommandList().Execute(MacroCommandSection, mcAssignMacro, 0, MacroTriggerValue(matFKey, 2), false);
    e.SetAssignment();
    EXPECT_EQ(e.ActivePage, 3);
    EXPECT_TRUE(pages.TabTicked(3));
    CommandList().Execute(MacroCommandSection, mcAssignMacro, 0, 0, false);
    e.SetAssignment();
    EXPECT_FALSE(pages.TabTicked(e.ActivePage));

    // 511/213 shows a page.
    CommandList().Execute(MacroEditorCommandSection, mcTriggerPage, 4, 0, false);
    EXPECT_EQ(pages.ActivePageIndex(), 4);

    // The bar's colour changes once to its own colour; the same colour again changes nothing.
    for (const TColor c : {TColor(0x123456), TColor(macroeditor::TPageControl::BarColour)}) {
        pages.SetColor(c);
        EXPECT_EQ(pages.Color(), macroeditor::TPageControl::BarColour);
    }
    EXPECT_EQ(e.TabSheet1->Color(), macroeditor::TTabsheet::SheetColour);
}

// The trigger pages change the trigger only by 510/206; each tap's command and the trigger it
// leaves, in order.
TEST_F(MacroEditorFormTest, TriggerPageButtonsAssignThroughTheTriggerCommand) {
    MakeMacro("Intro");
    MakeMacro("Verse");
    TMacroEditorForm& e = OpenByCommand(0);
    const tMacroRec& m = *MacrosList().Macro(0);
    const struct {
        const char* Step;
        int32_t Page;
        tPXButton32* TMacroEditorForm::*Button;
        int32_t Sent;   // the 510/206 value
        uint8_t Type, Index;
    } steps[] = {
        {"F3", 3, nullptr, MacroTriggerValue(matFKey, 2), matFKey, 2},
        {"F3 again: off", 3, nullptr, 0, matNone, 0},
        {"next", 3, &TMacroEditorForm::MacroNextButton, MacroTriggerValue(matPrevNext, 1), matPrevNext, 1},
        {"audio master B", 3, &TMacroEditorForm::MacroAudioMasterBButton, MacroTriggerValue(matAudioMaster, 1),
         matAudioMaster, 1},
        {"OSC: number 1", 1, &TMacroEditorForm::OSCMacroButton, MacroTriggerValue(matOSCOn, 0), matOSCOn, 0},
        {"+", 1, &TMacroEditorForm::GPIIncButton, MacroTriggerValue(matOSCOn, 1), matOSCOn, 1},
        {"OFF", 1, &TMacroEditorForm::ActionOffExternalButton, MacroTriggerValue(matOSCOff, 1), matOSCOff, 1},
        {"-", 1, &TMacroEditorForm::GPIDecButton, MacroTriggerValue(matOSCOff, 0), matOSCOff, 0},
        {"- below the first: the last", 1, &TMacroEditorForm::GPIDecButton, MacroTriggerValue(matOSCOff, 255),
         matOSCOff, 255},
        {"+ at the last stays", 1, &TMacroEditorForm::GPIIncButton, MacroTriggerValue(matOSCOff, 255), matOSCOff, 255},
        {"OSC again: unassigned", 1, &TMacroEditorForm::OSCMacroButton, 0, matNone, 0},
        {"MIDI PC: channel 1, program 1", 1, &TMacroEditorForm::MIDIMacroButton, MacroTriggerValue(128, 0), 128, 0},
        {"channel +", 1, &TMacroEditorForm::MidiChanIncButton, MacroTriggerValue(129, 0), 129, 0},
        {"program +", 1, &TMacroEditorForm::GPIIncButton, MacroTriggerValue(129, 1), 129, 1},
        {"Zurozu: device 1, command 1", 1, &TMacroEditorForm::SoundDevicesMacroButton, MacroTriggerValue(144, 0), 144,
         0},
        {"device +", 1, &TMacroEditorForm::GPIIncButton, MacroTriggerValue(145, 0), 145, 0},
        {"command +", 1, &TMacroEditorForm::MidiChanIncButton, MacroTriggerValue(145, 1), 145, 1},
        {"snapshots", 2, &TMacroEditorForm::Snaposhots, MacroTriggerValue(matSnapshots, 0), matSnapshots, 0},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.Step);
        e.ShowTriggerPage(s.Page);
        Sent.clear();
        tPXButton32* b = s.Button ? e.*s.Button : e.FunctionKeyButtons[2];
        TapInside(e, *b);
        EXPECT_EQ(Sent, Msgs{"510/206 0 " + std::to_string(s.Sent)});
        EXPECT_EQ(m.AssignedType, s.Type);
        EXPECT_EQ(m.AssignedIndex, s.Index);
        EXPECT_EQ(e.ActivePage, TMacroEditorForm::PageOfTrigger(s.Type));
    }
    EXPECT_EQ(e.Snaposhots->Caption(), "enabled");
    EXPECT_EQ(e.MacroAssignedToLabel->Caption().rfind("Assigned to: ", 0), 0u);

    // Another macro on the same external trigger is pointed out.
    CommandList().Execute(MacroCommandSection, mcAssignMacro, 1, MacroTriggerValue(matOSCOn, 7), false);
    CommandList().Execute(MacroCommandSection, mcAssignMacro, 0, MacroTriggerValue(matOSCOn, 7), false);
    EXPECT_TRUE(e.MacroAlreadyMappedLabel->Visible());
    EXPECT_EQ(e.MacroAlreadyMappedLabel->Caption(), "this trigger is also used by another macro");
    EXPECT_EQ(e.GPIValueLabel->Caption(), "8");
    CommandList().Execute(MacroCommandSection, mcAssignMacro, 0, 0, false);
    EXPECT_FALSE(e.MacroAlreadyMappedLabel->Visible());
    EXPECT_EQ(e.MacroAssignedToLabel->Caption(), "Unassigned");

    // A macro that switches the audio master cannot be fired by it.
    const tMacroCommandRec audioMaster = ConsoleCommand(200, 660, 2, 1);
    MacroCommandListCommand(mcInsertCommand, 0, &audioMaster, false);
    e.FillGrid();
    EXPECT_FALSE(e.MacroAudioMasterAButton->Enabled());
    EXPECT_FALSE(e.MacroAudioMasterBButton->Enabled());
}

// A condition made on the advanced page through its buttons fires the macro when the fader
// crosses it; the same condition on another macro is refused.
TEST_F(MacroEditorFormTest, AConditionMadeInTheEditorFiresItsMacroAndADuplicateIsRefused) {
    std::vector<int32_t> fired;
    CommandList().CreateItem(3991, 1, "fired", 0,
                             [&fired](tCommandList*, uint16_t, int32_t Index, int32_t, bool) { fired.push_back(Index); },
                             0, 0);
    MakeMacro("Start", {ConsoleCommand(200, 3991, 1, 0)});
    MakeMacro("Other");
    tChannel* input = Console()->FindChannel(1, 1);
    ASSERT_NE(input, nullptr);
    tController& fader = *input->FindController(mtFader, 0, Fader);
    fader.OutputValue = 0.2f;

    // Conditional trigger on, the channel added, its fader watched, "greater than", the value.
    const auto makeCondition = [&](TMacroEditorForm& e) {
        e.ShowTriggerPage(4);
        TapInside(e, *e.FaderStartsButton);
        e.AssignChannelMacro(input);
        TapInside(e, *e.ConditionalFaderButton);
        TapInside(e, *e.ConditionGreaterThanButton);
    };
    TMacroEditorForm& e = OpenByCommand(0);
    Sent.clear();
    makeCondition(e);
    const tMacroRec& start = *MacrosList().Macro(0);
    EXPECT_EQ(start.AssignedType, mtkRises);
    ASSERT_EQ(start.TriggerList->Count(), 1);
    const tMacroTriggerRec& condition = *start.TriggerList->Items(0);
    EXPECT_EQ(condition.ControlID.Parameter, Fader);
    EXPECT_EQ(condition.ControlID.Module, mtFader);
    EXPECT_EQ(condition.AssignedType, mtkRises);
    EXPECT_EQ(e.CurrentTrigger, &condition);
    EXPECT_EQ(e.ChannelListGrid->Cells(1, 1), "fader");
    EXPECT_EQ(e.ChannelListGrid->Cells(2, 1), "greater than");
    ASSERT_GE(Sent.size(), 4u);
    EXPECT_EQ(Sent[0], "510/206 0 " + std::to_string(mtkRises * 256));
    EXPECT_EQ(Sent[1], "510/206 0 " + std::to_string(mtkRises * 256 + (int32_t(input->DataRec.ID) << 16)));
    tMacroTriggerRec half = condition;
    half.ConditionalValue = 0.5f;
    ConditionValueCommand(0, &half, true);

    MacrosList().ProcessMacroTriggers(fader, 0.6f, 0.2f);
    MainThreadQueue().Drain();
    EXPECT_EQ(fired, std::vector<int32_t>{0});

    // The same condition on the other macro: refused with the first macro's name.
    paneltest::TakePopups();
    CommandList().Execute(MacroEditorCommandSection, mcMacroEditorPanel, 1, 1, false);
    ASSERT_EQ(MacroEditorForm()->CurrentListIndex, 1);
    makeCondition(e);
    const tMacroRec& other = *MacrosList().Macro(1);
    ASSERT_EQ(other.TriggerList->Count(), 1);
    EXPECT_EQ(other.TriggerList->Items(0)->AssignedType, 0);
    EXPECT_EQ(paneltest::TakePopups(), Msgs{"trigger already exists in Macro:Start"});
    EXPECT_EQ(e.ConditionGreaterThanButton->Value(), 0) << "the buttons show the stored kind";

    // Switching the conditional trigger off unassigns the macro.
    Sent.clear();
    TapInside(e, *e.FaderStartsButton);
    EXPECT_EQ(other.AssignedType, matNone);
    EXPECT_EQ(Sent, Msgs{"510/206 1 0"});
}

// ADD on: a channel touched in the channel select form becomes a condition; its meter position
// is picked in the position frame; its value is stepped by the buttons and the turned label and
// typed; closing the channel select form releases ADD.
TEST_F(MacroEditorFormTest, ChannelsPickedWhileAddIsOnBecomeConditionsWhoseValuesStep) {
    MakeMacro("Start");
    tChannel* input = Console()->FindChannel(1, 1);
    ASSERT_NE(input, nullptr);
    TMacroEditorForm& e = OpenByCommand(0);
    e.ShowTriggerPage(4);
    TapInside(e, *e.FaderStartsButton);
    TapInside(e, *e.AddChannel);
    ASSERT_EQ(e.AddChannel->Value(), 1);
    TChannelSelectForm* select = ChannelSelectForm();
    ASSERT_NE(select, nullptr);
    EXPECT_FALSE(select->Editing());
    // The inputs unfolded.
    ChannelSelectExpandedKinds() |= 1u << ctInputs;
    select->GetValues();
    int32_t row = -1;
    for (int32_t r = 1; r < select->Grid->RowCount() && row < 0; ++r)
        if (select->RowChannel(r) == input) row = r;
    ASSERT_GT(row, 0);
    Sent.clear();
    const TRect cell = select->Grid->CellRect(1, row);
    ASSERT_FALSE(cell.IsEmpty());
    paneltest::TapAt(*select, select->Grid->Left() + select->Grid->BorderWidth() + (cell.Left + cell.Right) / 2,
                     select->Grid->Top() + select->Grid->BorderWidth() + (cell.Top + cell.Bottom) / 2);
    MainThreadQueue().Drain();
    const tMacroRec& m = *MacrosList().Macro(0);
    ASSERT_TRUE(m.TriggerList);
    ASSERT_EQ(m.TriggerList->Count(), 1);
    tMacroTriggerRec& condition = *m.TriggerList->Items(0);
    EXPECT_EQ(condition.ChannelID(), input->DataRec.ID);
    EXPECT_EQ(e.CurrentTrigger, &condition);
    ASSERT_GE(Sent.size(), 2u);
    EXPECT_EQ(Sent[0], "510/206 0 " + std::to_string(mtkRises * 256 + (int32_t(input->DataRec.ID) << 16)));
    EXPECT_EQ(Sent[1], "511/212 1 0") << "the new last row";

    // The meter button shows the positions; post-fader is picked there.
    ASSERT_TRUE(e.ConditionalMeterButton->Enabled());
    // The editor in front of the channel select form again, where touches reach it.
    e.BringToFront();
    TapInside(e, *e.ConditionalMeterButton);
    ASSERT_TRUE(e.AreaFrame->Visible());
    TapInside(e, *e.AreaFrame->SelectButtons[3]);
    EXPECT_EQ(condition.ControlID.Parameter, 64);
    EXPECT_EQ(e.ConditionalMeterButton->Caption(), "post-fader");
    EXPECT_EQ(e.AreaFrame->SelectButtons[3]->Value(), 1);
    EXPECT_FALSE(e.AreaFrame->Visible());

    // A meter steps one position; up from "sp" it starts at its range's bottom.
    condition.ConditionalValue = 1.0f;
    e.ConditionalValueChange();
    EXPECT_EQ(e.ConditionValueLabel->Caption(), "sp");
    Sent.clear();
    TapInside(e, *e.ConditionsIncButton);
    EXPECT_EQ(condition.ConditionalValue, float(MeterConditionFloor() + 1));
    EXPECT_EQ(Sent, Msgs{"511/206 0 [14 bytes]"});
    e.ConditionValueLabel->SetValue(130);
    EXPECT_EQ(condition.ConditionalValue, float(MeterConditionFloor() + 2));
    EXPECT_EQ(e.ConditionValueLabel->Value(), 128);
    TapInside(e, *e.ConditionsDecButton);
    TapInside(e, *e.ConditionsDecButton);
    EXPECT_EQ(condition.ConditionalValue, 1.0f) << "below the range is sp again";
    EXPECT_EQ(e.ConditionValueLabel->Caption(), "sp");

    // The fader: held, its value climbs its table; typed, it lands on it.
    TapInside(e, *e.ConditionalFaderButton);
    ASSERT_EQ(condition.ControlID.Parameter, Fader);
    const tController* fader = Console()->FindControllerID(condition.ControlID);
    ASSERT_TRUE(fader && fader->Lib && fader->Lib->ResponseLUT);
    const tResponseLUT& table = *fader->Lib->ResponseLUT;
    const float start = condition.ConditionalValue;
    TapInside(e, *e.ConditionsIncButton);
    EXPECT_GT(condition.ConditionalValue, start);
    EXPECT_NE(std::find(table.begin(), table.end(), condition.ConditionalValue), table.end());
    TapInside(e, *e.ConditionValueIndicator);
    TapInside(e, *e.ConditionValueIndicator);
    ASSERT_NE(e.ConditionValueLabel->Editor, nullptr);
    TEdit* editor = e.ConditionValueLabel->Editor;
    for (int i = 0; i < 12; ++i) SimulateKey(*editor, VK_BACK);
    for (const char ch : std::string("0.5")) SimulateKey(*editor, 0, ch);
    SimulateKey(*editor, VK_RETURN);
    MainThreadQueue().Drain();
    EXPECT_EQ(condition.ConditionalValue, table[size_t(fader->ResponseLUTIndex(false, 0.5f))]);

    // Closing the channel select form lets ADD go.
    select->Close();
    MainThreadQueue().Drain();
    EXPECT_EQ(e.AddChannel->Value(), 0);
}

// The catalogue narrowed by its filter: a controller picked by touch becomes the row's command
// and the macro, still with its made-up name, takes the row's name.
TEST_F(MacroEditorFormTest, ACommandPickedThroughTheFilterBecomesTheRow) {
    CommandList().Execute(MacroCommandSection, mcNewMacro, 0, 0, false);
    TMacroEditorForm& e = OpenByCommand(0);
    // The catalogue on the left lies inside the test's main window here.
    e.SetBounds(0, 0, e.Width(), e.Height());
    const auto rows = [](const TStringGrid& G) {
        Msgs out;
        for (int32_t r = 0; r < G.RowCount(); ++r)
            if (!G.Cells(0, r).empty()) out.push_back(G.Cells(0, r));
        return out;
    };
    const Msgs all = rows(*e.CommandGrid);
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.back(), "Snapshot Scope");
    EXPECT_EQ(std::count(all.begin(), all.end(), "Busses"), 0);
    EXPECT_EQ(std::count(all.begin(), all.end(), "Data Extension"), 0);

    e.CommandFilterLabel->SetCaption("mute");
    e.CommandFilterLabelChange(e.CommandFilterLabel);
    const Msgs filtered = rows(*e.CommandGrid);
    EXPECT_LT(filtered.size(), all.size());
    const auto input = std::find(filtered.begin(), filtered.end(), "Input Channels");
    ASSERT_NE(input, filtered.end());
    const int32_t inputRow = int32_t(input - filtered.begin());
    paneltest::TapAt(e, e.CommandGrid->Left() + 20, e.CommandGrid->Top() + 1 + inputRow * 22 + 10);
    MainThreadQueue().Drain();
    EXPECT_EQ(e.CurrentType, 1);
    const Msgs controllers = rows(*e.SubCommandGrid);
    ASSERT_FALSE(controllers.empty());
    for (const std::string& c : controllers) {
        std::string lower = c;
        for (char& ch : lower) ch = char(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_NE(lower.find("mute"), std::string::npos) << c;
    }

    // Touching a controller with the macro still empty makes its first row and fills it.
    Sent.clear();
    paneltest::TapAt(e, e.SubCommandGrid->Left() + 20, e.SubCommandGrid->Top() + 1 + 10);
    MainThreadQueue().Drain();
    const tMacroRec& m = *MacrosList().Macro(0);
    ASSERT_EQ(m.CommandList->Count(), 1);
    const tMacroCommandRec& row = *m.CommandList->Items(0);
    EXPECT_EQ(row.CommandGroup(), 1);
    EXPECT_EQ(row.ControlID().Channel, 1);
    EXPECT_EQ(row.Index(), 1);
    EXPECT_EQ(e.Grid->Cells(0, 1), "Input Channels");
    EXPECT_EQ(e.Grid->Cells(3, 1), controllers.front());
    EXPECT_EQ(m.Name.str(), "Input Channels");
    ASSERT_GE(Sent.size(), 2u);
    EXPECT_EQ(Sent[0], "511/201 0 [20 bytes]");
    EXPECT_EQ(Sent[1].substr(0, 10), "511/203 0 ");
}

// With capture on, a controller changed for the editors and an executed command become rows;
// the same controller or command again changes its row instead of adding one.
TEST_F(MacroEditorFormTest, CaptureTakesAFaderMoveAndACommandOnceEach) {
    CommandList().CreateItem(3991, 1, "noted", 200, [](tCommandList*, uint16_t, int32_t, int32_t, bool) {}, 0, 100);
    CommandList().Execute(MacroCommandSection, mcNewMacro, 0, 0, false);
    TMacroEditorForm& e = OpenByCommand(0);
    tChannel* input = Console()->FindChannel(1, 2);
    ASSERT_NE(input, nullptr);
    tController& fader = *input->FindController(mtFader, 0, Fader);
    const auto move = [&](float To) {
        fader.OutputValue = To;
        ControllerChangeListeners().Announce(tControllerChange{fader, true});
    };
    move(0.3f);
    EXPECT_EQ(e.CurrentMacro->CommandList->Count(), 0) << "capture is off";
    TapInside(e, *e.CaptureButton);
    ASSERT_EQ(e.CaptureButton->Value(), 1);
    Sent.clear();
    move(0.3f);
    move(0.7f);
    const tMacroCommandList& rows = *e.CurrentMacro->CommandList;
    ASSERT_EQ(rows.Count(), 1);
    EXPECT_EQ(rows.Items(0)->CommandGroup(), 1);
    EXPECT_EQ(rows.Items(0)->ControlID().IDhi(), ChannelIDOfIndex(1, 2));
    EXPECT_EQ(rows.Items(0)->Index(), 2);
    EXPECT_FLOAT_EQ(rows.Items(0)->FloatValue(), 0.7f);
    EXPECT_EQ(Sent, (Msgs{"511/201 0 [20 bytes]", "511/203 0 [20 bytes]"}));
    EXPECT_EQ(e.Grid->Cells(1, 1), "2");

    CommandList().Execute(3991, 1, 4, 9, true);
    CommandList().Execute(3991, 1, 4, 5, true);
    ASSERT_EQ(rows.Count(), 2);
    EXPECT_EQ(rows.Items(1)->CommandGroup(), 200);
    EXPECT_EQ(rows.Items(1)->Index(), 4);
    EXPECT_EQ(rows.Items(1)->IntValue(), 5);
    EXPECT_EQ(e.ActiveRow, 2);
    EXPECT_EQ(e.CurrentMacro->Name.str(), "Input Channels") << "a made-up name follows the first row";
}

TEST_F(MacroEditorFormTest, ValuesAreSteppedTypedAndTurnedInTheirCellsAndAHeldButtonRepeats) {
    tMacroCommandRec note = ConsoleCommand(205, 3420, 144, (60 << 16) | 100);
    note.SetIndex(16);   // port A, channel 16
    tMacroCommandRec bank = ConsoleCommand(202, 1700, 12, 0);
    bank.SetIndex(1);    // the master section, layer 0, bank 1
    MakeMacro("Values", {note, bank, FaderCommand(1, 1, 0.5f)});
    TMacroEditorForm& e = OpenByCommand(0);
    const tMacroCommandList& rows = *e.CurrentMacro->CommandList;
    const auto row = [&](int32_t R) { return rows.Items(R - 1); };
    const auto type = [&](const std::string& Text) {
        SimulateKey(*e.Grid, VK_RETURN);
        TEdit* editor = e.Grid->InplaceEditor();
        ASSERT_TRUE(editor && editor->Visible());
        for (int i = 0; i < 12; ++i) SimulateKey(*editor, VK_BACK);
        for (const char ch : Text) SimulateKey(*editor, 0, ch);
        SimulateKey(*editor, VK_RETURN);
        MainThreadQueue().Drain();
    };

    // The MIDI row's channel column: stepped up from 16 it wraps to channel 1 of the port.
    ClickCell(e, 2, 1);
    ASSERT_EQ(e.ActiveRow, 1);
    Msgs headings;
    for (int32_t c = 0; c < 5; ++c) headings.push_back(e.Grid->Cells(c, 0));
    EXPECT_EQ(headings, (Msgs{"command", "port", "chan", "note/controller", "value"}));
    EXPECT_EQ(e.Grid->Cells(1, 1), "A");
    EXPECT_EQ(e.Grid->Cells(2, 1), "16");
    EXPECT_EQ(e.Grid->Cells(3, 1), "60");
    Sent.clear();
    Tap(e, *e.IncButton);
    EXPECT_EQ(row(1)->Index(), 1);
    EXPECT_EQ(e.Grid->Cells(2, 1), "1");
    EXPECT_EQ(e.ValueLabel->Caption(), "1") << "the value label mirrors the cell";
    EXPECT_EQ(Sent, Msgs{"511/203 0 [20 bytes]"});

    // Held down: one step at once, then after 300 ms, growing faster, then on every tick.
    paneltest::Touch(e, *e.DecButton, TTouchAction::Down);
    EXPECT_EQ(row(1)->Index(), 16);
    std::vector<int32_t> stepsAt;
    int32_t last = row(1)->Index();
    for (int32_t tick = 1; tick <= 32; ++tick) {
        e.RepeatTimer->Fire();
        if (row(1)->Index() != last) stepsAt.push_back(tick * 50);
        last = row(1)->Index();
    }
    EXPECT_EQ(stepsAt, (std::vector<int32_t>{300, 600, 800, 1000, 1200, 1300, 1400, 1500, 1550, 1600}));
    EXPECT_EQ(row(1)->Index(), 6);
    paneltest::Touch(e, *e.DecButton, TTouchAction::Up);
    EXPECT_EQ(e.DecButton->Value(), 0);
    e.RepeatTimer->Fire();
    EXPECT_FALSE(e.RepeatTimer->Enabled()) << "nothing held";
    EXPECT_EQ(row(1)->Index(), 6);

    // Typed: channel 5 keeps the port, 17 is refused; the port column takes a letter.
    type("5");
    EXPECT_EQ(row(1)->Index(), 5);
    type("17");
    EXPECT_EQ(row(1)->Index(), 5);
    EXPECT_EQ(e.Grid->Cells(2, 1), "5");
    ClickCell(e, 1, 1);
    type("b");
    EXPECT_EQ(row(1)->Index(), 16 + 5);
    EXPECT_EQ(e.Grid->Cells(1, 1), "B");
    // Escape discards what was typed.
    SimulateKey(*e.Grid, VK_RETURN);
    ASSERT_NE(e.Grid->InplaceEditor(), nullptr);
    SimulateKey(*e.Grid->InplaceEditor(), 0, 'c');
    SimulateKey(*e.Grid->InplaceEditor(), VK_ESCAPE);
    EXPECT_EQ(row(1)->Index(), 16 + 5);
    EXPECT_EQ(e.Grid->Cells(1, 1), "B");

    // Typed into the value label (its indicator touched twice: the touch-turn encoder, then the
    // label's editor), the value goes into the current cell.
    ClickCell(e, 2, 1);
    Tap(e, *e.ValueIndicator);
    EXPECT_EQ(TouchTurnerCalls().TouchTurnerControl(), e.ValueLabel);
    Tap(e, *e.ValueIndicator);
    ASSERT_NE(e.ValueLabel->Editor, nullptr);
    {
        TEdit* editor = e.ValueLabel->Editor;
        for (int i = 0; i < 6; ++i) SimulateKey(*editor, VK_BACK);
        for (const char ch : std::string("9")) SimulateKey(*editor, 0, ch);
        SimulateKey(*editor, VK_RETURN);
        MainThreadQueue().Drain();
    }
    EXPECT_EQ(row(1)->Index(), 16 + 9);
    EXPECT_EQ(e.Grid->Cells(2, 1), "9");

    // The value label turned as an encoder steps the note once per turn and rests at 128.
    ClickCell(e, 3, 1);
    e.ValueLabel->SetValue(129);
    EXPECT_EQ(uint32_t(row(1)->IntValue()) >> 16, 61u);
    EXPECT_EQ(e.ValueLabel->Value(), 128);
    e.ValueLabel->SetValue(120);
    e.ValueLabel->SetValue(110);
    EXPECT_EQ(uint32_t(row(1)->IntValue()) >> 16, 59u);
    EXPECT_EQ(row(1)->IntValue() & 0xFFFF, 100);

    // The bank switch on the master section: banks 1..4 on its one layer.
    ClickCell(e, 4, 2);
    headings.clear();
    for (int32_t c = 0; c < 5; ++c) headings.push_back(e.Grid->Cells(c, 0));
    EXPECT_EQ(headings, (Msgs{"command", "", "screen", "layer", "bank"}));
    EXPECT_EQ(e.Grid->Cells(2, 2), "upper");
    type("3");
    EXPECT_EQ(row(2)->Index(), 3);
    type("5");
    EXPECT_EQ(row(2)->Index(), 1);
    ClickCell(e, 2, 2);
    type("left");
    EXPECT_EQ(row(2)->Index(), 65536 + 1);
    ClickCell(e, 3, 2);
    Tap(e, *e.IncButton);
    EXPECT_EQ(row(2)->Index(), 65536 + 256 + 1);
    EXPECT_EQ(e.Grid->Cells(3, 2), "2");

    // The fader row: off is its table's first entry; stepped up from the top it stays there.
    ClickCell(e, 4, 3);
    const tController* fader = e.FindExampleController(row(3)->ControlID());
    ASSERT_TRUE(fader && fader->Lib && fader->Lib->ResponseLUT);
    const tResponseLUT& table = *fader->Lib->ResponseLUT;
    type("off");
    EXPECT_EQ(row(3)->FloatValue(), table[0]);
    type("1000");
    EXPECT_EQ(row(3)->FloatValue(), table[255]);
    Tap(e, *e.IncButton);
    EXPECT_EQ(row(3)->FloatValue(), table[255]);
    Tap(e, *e.DecButton);
    EXPECT_LT(row(3)->FloatValue(), table[255]);
}

// What was typed into a cell is entered when the focus leaves the rows for another control, as
// Enter would; moving between the grid and its own editor enters nothing.
TEST_F(MacroEditorFormTest, ACellsTypedValueIsEnteredWhenTheFocusLeavesTheRows) {
    tMacroCommandRec note = ConsoleCommand(205, 3420, 144, (60 << 16) | 100);
    note.SetIndex(16);
    MakeMacro("Focus", {note});
    // Shown inside the shown main window, where the focus can go.
    Form->Show();
    TMacroEditorForm& e = OpenByCommand(0);
    const tMacroCommandRec& row = *e.CurrentMacro->CommandList->Items(0);
    ClickCell(e, 2, 1);
    ASSERT_EQ(e.ActiveRow, 1);
    ASSERT_TRUE(e.Grid->Focused());
    Sent.clear();
    SimulateKey(*e.Grid, VK_RETURN);
    TEdit* editor = e.Grid->InplaceEditor();
    ASSERT_TRUE(editor && editor->Visible() && editor->Focused());
    EXPECT_EQ(Sent, Msgs{}) << "the focus went from the grid to its editor";
    for (int i = 0; i < 4; ++i) SimulateKey(*editor, VK_BACK);
    SimulateKey(*editor, 0, '7');
    EXPECT_EQ(row.Index(), 16) << "not entered while typing";

    // The snapshots page picked and its list clicked: the list takes the focus.
    const auto clickElsewhere = [&] {
        const TRect tab = e.PageControl1->TabRect(2);
        ClickAt(*e.PageControl1, tab.Left + 5, tab.Top + 5);
        ClickAt(*e.SnapshotGrid, 20, 5);
        MainThreadQueue().Drain();
    };
    clickElsewhere();
    ASSERT_FALSE(editor->Focused());
    EXPECT_EQ(e.CurrentMacro->CommandList->Items(0)->Index(), 7);
    EXPECT_EQ(e.Grid->Cells(2, 1), "7");
    EXPECT_EQ(Sent, (Msgs{"511/213 2 0", "511/203 0 [20 bytes]"})) << "the page first, then the row";
    EXPECT_FALSE(e.Grid->EditorShown()) << "the edit ended";

    // A refused value leaves the row as it was, and the cell shows the row again.
    ClickCell(e, 2, 1);
    SimulateKey(*e.Grid, VK_RETURN);
    ASSERT_TRUE(editor->Visible());
    for (int i = 0; i < 4; ++i) SimulateKey(*editor, VK_BACK);
    for (const char ch : std::string("40")) SimulateKey(*editor, 0, ch);
    clickElsewhere();
    EXPECT_EQ(e.CurrentMacro->CommandList->Items(0)->Index(), 7);
    EXPECT_EQ(e.Grid->Cells(2, 1), "7");
}

// The value label's keypad has a minus key, so a level is typed below 0 dB on the keypad
// alone; a condition's keypad has it for levels (fader and meter points).
TEST_F(MacroEditorFormTest, TheValueKeypadsTypeANegativeLevel) {
    MakeMacro("Down", {FaderCommand(1, 1, 0.5f), FaderCommand(1, 1, 0.5f)});
    TMacroEditorForm& e = OpenByCommand(0);
    const tMacroCommandList& rows = *e.CurrentMacro->CommandList;
    const auto pressKeys = [&](tPXLabel32& Label, const std::string& Keys) {
        TKeyPadForm* pad = Label.Editor ? KeyPadForEdit(Label.Editor) : nullptr;
        ASSERT_NE(pad, nullptr);
        Label.Editor->SelectAll();
        for (const char ch : Keys) {
            tPXButton32* key = ch == '-' ? pad->CanButton : nullptr;
            for (tPXButton32* k : pad->CharacterKeys)
                if (!key && uint8_t(k->Tag & 0xFF) == uint8_t(ch)) key = k;
            ASSERT_NE(key, nullptr) << ch;
            Tap(*pad, *key);
        }
        ASSERT_NE(Label.Editor, nullptr) << "still typing";
        SimulateKey(*Label.Editor, VK_RETURN);
        MainThreadQueue().Drain();
    };
    // The second row typed in its cell, the first one on the keypad: the same level.
    ClickCell(e, 4, 2);
    SimulateKey(*e.Grid, VK_RETURN);
    ASSERT_NE(e.Grid->InplaceEditor(), nullptr);
    for (int i = 0; i < 12; ++i) SimulateKey(*e.Grid->InplaceEditor(), VK_BACK);
    for (const char ch : std::string("-10")) SimulateKey(*e.Grid->InplaceEditor(), 0, ch);
    SimulateKey(*e.Grid->InplaceEditor(), VK_RETURN);
    MainThreadQueue().Drain();
    const float typed = rows.Items(1)->FloatValue();
    ASSERT_NE(typed, 0.5f);
    ClickCell(e, 4, 1);
    Tap(e, *e.ValueIndicator);
    Tap(e, *e.ValueIndicator);
    ASSERT_NE(e.ValueLabel->Editor, nullptr);
    EXPECT_EQ(KeyPadForEdit(e.ValueLabel->Editor)->CanButton->Caption(), "-");
    pressKeys(*e.ValueLabel, "-10");
    MainThreadQueue().Drain();
    EXPECT_EQ(rows.Items(0)->FloatValue(), typed);
    EXPECT_EQ(e.Grid->Cells(4, 1), e.Grid->Cells(4, 2));

    // Conditions: a fader condition's keypad has the key.
    ASSERT_NO_FATAL_FAILURE(AddFaderCondition(e));
    TapInside(e, *e.ConditionValueIndicator);
    TapInside(e, *e.ConditionValueIndicator);
    ASSERT_NE(e.ConditionValueLabel->Editor, nullptr);
    TKeyPadForm* pad = KeyPadForEdit(e.ConditionValueLabel->Editor);
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->CanButton->Caption(), "-");
}

// The meter button drops a condition value that is being typed: the value stays, nothing is
// sent, and the label is emptied.
TEST_F(MacroEditorFormTest, TheMeterButtonDropsAConditionValueBeingTyped) {
    MakeMacro("Level");
    TMacroEditorForm& e = OpenByCommand(0);
    ASSERT_NO_FATAL_FAILURE(AddFaderCondition(e));
    tMacroTriggerRec& condition = *e.CurrentTrigger;
    condition.ConditionalValue = 0.5f;
    e.ConditionalValueChange();
    TapInside(e, *e.ConditionValueIndicator);
    TapInside(e, *e.ConditionValueIndicator);
    ASSERT_NE(e.ConditionValueLabel->Editor, nullptr);
    TEdit* editor = e.ConditionValueLabel->Editor;
    for (int i = 0; i < 12; ++i) SimulateKey(*editor, VK_BACK);
    for (const char ch : std::string("0.7")) SimulateKey(*editor, 0, ch);
    Sent.clear();
    // The editor in front of its keypad, where the touch reaches the button.
    e.BringToFront();
    TapInside(e, *e.ConditionalMeterButton);
    EXPECT_TRUE(e.AreaFrame->Visible());
    EXPECT_EQ(e.ConditionValueLabel->Editor, nullptr) << "closed";
    EXPECT_EQ(e.ConditionValueLabel->Caption(), "");
    EXPECT_EQ(condition.ConditionalValue, 0.5f);
    EXPECT_EQ(Sent, Msgs{});
    TapInside(e, *e.ConditionalMeterButton);
    EXPECT_FALSE(e.AreaFrame->Visible());
    EXPECT_EQ(condition.ConditionalValue, 0.5f);
}

// The external page's number rows: held, turned, typed after the touch-turn encoder took the
// label; the MIDI channel row moves into the ON/OFF place for a program change; the colour
// repeats while held, every second tick at full speed; a fader bank trigger shows its place.
TEST_F(MacroEditorFormTest, NumberRowsAreHeldTurnedAndTypedAndTheColourRepeats) {
    MakeMacro("Intro");
    TMacroEditorForm& e = OpenByCommand(0);
    const tMacroRec& m = *MacrosList().Macro(0);
    const auto holdInside = [&](const TControl& C, TTouchAction Action) {
        TPoint p{C.Left() + C.Width() / 2, C.Top() + C.Height() / 2};
        for (const TWinControl* w = C.Parent(); w && w != &e; w = w->Parent()) {
            p.X += w->Left();
            p.Y += w->Top();
        }
        paneltest::TouchAt(e, Action, p.X, p.Y);
        MainThreadQueue().Drain();
    };
    // The colour held: steps at once, after 300 ms, faster, and at full speed every second tick.
    e.ShowTriggerPage(0);
    for (int i = 0; i < 30; ++i) e.ChangeColour(-1);
    std::vector<int32_t> stepsAt;
    uint32_t colour = m.Colour;
    holdInside(*e.ColourRightButton, TTouchAction::Down);
    EXPECT_NE(m.Colour, colour);
    colour = m.Colour;
    for (int32_t tick = 1; tick <= 36; ++tick) {
        e.RepeatTimer->Fire();
        if (m.Colour != colour) stepsAt.push_back(tick * 50);
        colour = m.Colour;
    }
    holdInside(*e.ColourRightButton, TTouchAction::Up);
    EXPECT_EQ(stepsAt, (std::vector<int32_t>{300, 600, 800, 1000, 1200, 1300, 1400, 1500, 1600, 1700, 1800}));

    e.ShowTriggerPage(1);
    TapInside(e, *e.OSCMacroButton);
    ASSERT_EQ(m.AssignedType, matOSCOn);
    ASSERT_EQ(m.AssignedIndex, 0);

    // Held: a step at once and one after 300 ms.
    holdInside(*e.GPIIncButton, TTouchAction::Down);
    EXPECT_EQ(m.AssignedIndex, 1);
    for (int32_t tick = 1; tick <= 6; ++tick) e.RepeatTimer->Fire();
    EXPECT_EQ(m.AssignedIndex, 2);
    holdInside(*e.GPIIncButton, TTouchAction::Up);
    e.RepeatTimer->Fire();
    EXPECT_FALSE(e.RepeatTimer->Enabled());

    // Turned as an encoder: one step per turn, back to the rest position.
    e.GPIValueLabel->SetValue(131);
    EXPECT_EQ(m.AssignedIndex, 3);
    EXPECT_EQ(e.GPIValueLabel->Value(), 128);
    e.GPIValueLabel->SetValue(100);
    EXPECT_EQ(m.AssignedIndex, 2);

    // The first touch hands the touch-turn encoder to the label, the second opens its editor.
    TapInside(e, *e.GPIValueIndicator);
    EXPECT_EQ(TouchTurnerCalls().TouchTurnerControl(), e.GPIValueLabel);
    EXPECT_EQ(e.GPIValueLabel->Editor, nullptr);
    TapInside(e, *e.GPIValueIndicator);
    ASSERT_NE(e.GPIValueLabel->Editor, nullptr);
    Sent.clear();
    TEdit* editor = e.GPIValueLabel->Editor;
    for (int i = 0; i < 4; ++i) SimulateKey(*editor, VK_BACK);
    for (const char ch : std::string("42")) SimulateKey(*editor, 0, ch);
    SimulateKey(*editor, VK_RETURN);
    MainThreadQueue().Drain();
    EXPECT_EQ(m.AssignedIndex, 41);
    EXPECT_EQ(Sent, Msgs{"510/206 0 " + std::to_string(MacroTriggerValue(matOSCOn, 41))});
    EXPECT_EQ(e.GPIValueLabel->Caption(), "42");

    // A program change shows the MIDI channel row in the ON/OFF buttons' place.
    EXPECT_FALSE(e.MidiChanIncButton->Visible());
    const int32_t home = e.MidiChanIncButton->Left();
    TapInside(e, *e.MIDIMacroButton);
    EXPECT_EQ(m.AssignedType, 128);
    EXPECT_TRUE(e.MidiChanIncButton->Visible());
    EXPECT_EQ(e.MidiChanIncButton->Left(), home - 100);
    EXPECT_EQ(e.MIDIChannelCaption->Caption(), "MIDI Channel");
    EXPECT_FALSE(e.ActionOnExternalButton->Visible());
    // Its channel label turned steps the channel.
    e.MIDIChannelLabel->SetValue(129);
    EXPECT_EQ(m.AssignedType, 129);
    TapInside(e, *e.OSCMacroButton);
    EXPECT_EQ(m.AssignedType, matOSCOn);
    EXPECT_FALSE(e.MidiChanIncButton->Visible());
    EXPECT_EQ(e.MidiChanIncButton->Left(), home);
    EXPECT_TRUE(e.ActionOnExternalButton->Visible());

    // A fader bank trigger: the bank and its place on the layouts, strip by strip.
    tChannelBanks* banks = ChannelBanks();
    ASSERT_NE(banks, nullptr);
    int32_t bankIndex = -1, layout = 0, row = 0, position = 0;
    for (int32_t b = 0; b < banks->Count() && bankIndex < 0; ++b)
        if (FindInBankLayouts(int16_t(b), layout, row, position)) bankIndex = b;
    ASSERT_GE(bankIndex, 0);
    banks->Bank(bankIndex)->ChannelIDs[2] = uint16_t(m.ID + 0x8000);
    CommandList().Execute(MacroCommandSection, mcAssignMacro, 0, MacroTriggerValue(matBank, uint8_t(bankIndex)), false);
    EXPECT_EQ(e.BankLabel1->Caption(), banks->Bank(bankIndex)->Name.str());
    const std::string l = layout == -1 ? "LM" : layout == 0 ? "UM" : std::to_string(layout);
    EXPECT_EQ(e.BankLabel2->Caption(), l + "-" + std::to_string(row + 1) + "-" + std::to_string(position) + "-3");
    // Its labels switch the list form's assign mode.
    CommandList().Execute(MacroCommandSection, mcMacrosPanel, 0, 1, true);
    MainThreadQueue().Drain();
    ASSERT_NE(MacrosForm(), nullptr);
    e.BankLabelTouch(e.BankLabel1);
    EXPECT_EQ(MacrosForm()->Action, maAssign);
    EXPECT_EQ(e.AssignMessage->Caption(), "press a channel LCD button to assign to");
    e.BankLabelTouch(e.BankLabel2);
    EXPECT_NE(MacrosForm()->Action, maAssign);
    EXPECT_EQ(e.AssignMessage->Caption(), "");
}

TEST_F(MacroEditorFormTest, PagesByTriggerType) {
    const struct {
        uint8_t Type;
        int32_t Page;
    } cases[] = {{0, 0}, {matGPIOn, 1}, {matOSCOff, 1}, {128, 1}, {154, 1}, {matSmartKeyOff, 0}, {matFKey, 3},
                 {matPrevNext, 3}, {matAudioMaster, 3}, {mtkRises, 4}, {mtkSwitchedOff, 4}, {matSnapshots, 2},
                 {matBank, 0}, {155, 0}};
    for (const auto& c : cases) EXPECT_EQ(TMacroEditorForm::PageOfTrigger(c.Type), c.Page) << int(c.Type);
}

TEST_F(MacroEditorFormTest, LoadingAMacroListsTheSnapshotsThatFireIt) {
    MakeMacro("Intro");
    MakeMacro("Verse");
    CommandList().Execute(MacroCommandSection, mcAssignMacro, 1, MacroTriggerValue(matSnapshots, 0), false);
    tSnapshotList& snapshots = SnapshotList();
    for (const int32_t fires : {1, 0, 1}) {
        snapshots.Add(std::make_unique<tConsoleSnapshot>(&snapshots));
        snapshots.Last()->MacroIndex = fires;
    }
    Sent.clear();
    CommandList().Execute(MacroEditorCommandSection, mcMacroEditorPanel, 1, 1, false);
    TMacroEditorForm& e = *MacroEditorForm();
    ASSERT_EQ(e.SelectedSnapshots.Count(), 2);
    EXPECT_EQ(e.SelectedSnapshots.Items(0), snapshots.Items(0));
    EXPECT_EQ(e.SelectedSnapshots.Items(1), snapshots.Items(2));
    EXPECT_EQ(Sent, (Msgs{"1800/194 0 1", "1800/194 2 1", "1800/194 0 1", "1800/194 2 1", "511/213 2 0"}))
        << "linked again on loading, then by the snapshots page of its trigger";
    EXPECT_EQ(e.PageControl1->ActivePageIndex(), 2);
    EXPECT_EQ(e.Snaposhots->Value(), 1);
    EXPECT_EQ(e.Snaposhots->Caption(), "enabled");
    EXPECT_EQ(e.SnapshotGrid->Cells(0, 0), "num");
}

// The snapshot grid draws its own cells: a light fill with darker edges, and in the scope
// column a picture per recall scope that is on, in a fixed order (a scope that is off leaves
// its place blank); the transform.engine's picture ends the strip while its integration runs.
TEST_F(MacroEditorFormTest, TheSnapshotGridShowsEachSnapshotsScopesAsPictures) {
    MakeMacro("Scenes");
    CommandList().Execute(MacroCommandSection, mcAssignMacro, 0, MacroTriggerValue(matSnapshots, 0), false);
    tSnapshotList& snapshots = SnapshotList();
    struct Case {
        const char* Name;
        uint16_t Scope;
        uint16_t CrossFade;
        bool Skip;
        std::vector<int32_t> Places;   // the strip's places drawn, from 1
    };
    const std::vector<Case> cases = {
        {"Groups", uint16_t(1u << 8 | 1u << 13), 0, false, {1, 10}},
        {"Fade", uint16_t(1u << 0 | 1u << 2), 40, true, {3, 5, 6, 8}},
        {"Show", uint16_t(1u << 11 | 1u << 14 | 1u << 1 | 1u << 3 | 1u << 9), 0, false, {2, 4, 7, 9, 11}},
    };
    for (const Case& c : cases) {
        snapshots.Add(std::make_unique<tConsoleSnapshot>(&snapshots));
        tConsoleSnapshot& s = *snapshots.Last();
        s.Name = c.Name;
        s.MiscScope = c.Scope;
        s.CrossFadeTime = c.CrossFade;
        s.SkipPrevNext = c.Skip;
        s.MacroIndex = 0;
    }
    // The transform.engine follows the snapshots: its picture is drawn.
    IOServices().IntegrationMode = 2;
    FourierLink().SessionSnapshotControl = true;
    Form->Show();
    CommandList().Execute(MacroEditorCommandSection, mcMacroEditorPanel, 0, 1, false);
    TMacroEditorForm& e = *MacroEditorForm();
    Reach(e);
    ASSERT_EQ(e.PageControl1->ActivePageIndex(), 2);
    ASSERT_EQ(e.SnapshotGrid->Cells(1, 3), "Show");
    e.PaintNow();
    const TBitmap32 shot = e.SnapshotGrid->Snapshot();
    // Out of step with the engine's show, or without session control, it is not.
    EXPECT_TRUE(e.TransformSnapshotControl());
    FourierLink().SyncError = 1;
    EXPECT_FALSE(e.TransformSnapshotControl());
    FourierLink().SyncError = 0;
    FourierLink().SessionSnapshotControl = false;
    EXPECT_FALSE(e.TransformSnapshotControl());
    IOServices().IntegrationMode = 0;

    // Plain cells: the grid colour lightened by 1.8, their top and left edges darkened by 0.9.
    const TColor grid = e.SnapshotGrid->Color();
    const TRect name = e.SnapshotGrid->CellRect(1, 2);
    const TPoint o{e.SnapshotGrid->BorderWidth(), e.SnapshotGrid->BorderWidth()};
    EXPECT_EQ(WinColor(shot.Pixel(o.X + name.Right - 20, o.Y + name.Top + 2)), ScaleColour(grid, 1.8f));
    EXPECT_EQ(WinColor(shot.Pixel(o.X + name.Right - 20, o.Y + name.Top)), ScaleColour(grid, 0.9f));
    EXPECT_EQ(WinColor(shot.Pixel(o.X + name.Left, o.Y + name.Top + 8)), ScaleColour(grid, 0.9f));
    // The strip: 11-pixel places one pixel apart from 6 pixels in, vertically centred; the
    // transform.engine's picture one pixel further right.
    const int32_t centre = (e.SnapshotGrid->DefaultRowHeight() - 1) / 2;
    for (size_t k = 0; k < cases.size(); ++k) {
        const TRect cell = e.SnapshotGrid->CellRect(TMacroEditorForm::SnapshotScopeColumn, int32_t(k) + 1);
        const int32_t y = o.Y + cell.Top + centre;
        std::vector<int32_t> drawn;
        for (int32_t place = 1; place <= 11; ++place) {
            const int32_t x = o.X + cell.Left + 6 + (place - 1) * 12 + (place == 11 ? 1 : 0) + 5;
            const int32_t position = place == 11 ? 12 : place;
            const TColor seen = WinColor(shot.Pixel(x, y));
            if (seen == TSnapshotOverviewForm::IconColour(position)) drawn.push_back(place);
            else EXPECT_EQ(seen, ScaleColour(grid, 1.8f)) << cases[k].Name << " place " << place;
        }
        EXPECT_EQ(drawn, cases[k].Places) << cases[k].Name;
    }
    testsupport::ExpectMatchesReference(shot, testsupport::MacrosPicturesFolder() + "macro_editor_snapshot_grid.png", 40,
                                        "ZX_WRITE_MACROS_PICTURES");
}

// The snapshots page's edit button opens the import snapshots list beside the editor; touching
// its rows picks the snapshots that fire the macro, shown on the page's grid; the button closes
// the list again.
TEST_F(MacroEditorFormTest, TheEditButtonOpensTheSnapshotListWhoseTouchesPickTheFiringSnapshots) {
    MakeMacro("Intro");
    tSnapshotList& snapshots = SnapshotList();
    for (const char* name : {"Top", "Verse", "Chorus"}) {
        snapshots.Add(std::make_unique<tConsoleSnapshot>(&snapshots));
        snapshots.Last()->Name = name;
    }
    TMacroEditorForm& e = OpenByCommand(0);
    e.ShowTriggerPage(2);
    TapInside(e, *e.Snaposhots);
    ASSERT_EQ(MacrosList().Macro(0)->AssignedType, matSnapshots);
    Sent.clear();
    TapInside(e, *e.EditSnapshotsList);
    TImportSnapshotsForm* list = MacroEditorImportList();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->OnMacroEditor());
    EXPECT_TRUE(list->Visible());
    EXPECT_EQ(e.EditSnapshotsList->Value(), 1);
    EXPECT_EQ(Sent, Msgs{"1801/0 0 1"});

    // Two rows touched in the list: their snapshots fire the macro, in the list's order.
    Sent.clear();
    TouchCell(*list, 0, 3);
    TouchCell(*list, 0, 2);
    ASSERT_EQ(e.SelectedSnapshots.Count(), 2);
    EXPECT_EQ(snapshots.Items(1)->MacroIndex, 0);
    EXPECT_EQ(snapshots.Items(2)->MacroIndex, 0);
    EXPECT_EQ(snapshots.Items(0)->MacroIndex, -1);
    EXPECT_EQ(e.SnapshotGrid->Cells(1, 1), "Verse");
    EXPECT_EQ(e.SnapshotGrid->Cells(1, 2), "Chorus");
    EXPECT_EQ(list->Grid->Cells(2, 2), "Intro") << "the list names each snapshot's macro";
    // Touched again, a row leaves the selection.
    TouchCell(*list, 0, 3);
    EXPECT_EQ(snapshots.Items(2)->MacroIndex, -1);
    EXPECT_EQ(e.SnapshotGrid->Cells(1, 2), "");

    // The edit button again closes the list.
    e.BringToFront();
    Sent.clear();
    TapInside(e, *e.EditSnapshotsList);
    MainThreadQueue().Drain();
    EXPECT_EQ(MacroEditorImportList(), nullptr);
    EXPECT_EQ(e.EditSnapshotsList->Value(), 0);
    EXPECT_EQ(Sent, Msgs{"1801/0 0 0"});
}

// A touch on a scroller inside the trigger pages reaches it in its own co-ordinates: its knob
// slid down scrolls the snapshot grid.
TEST_F(MacroEditorFormTest, TheSnapshotGridsScrollerFollowsAFingerInsideItsPage) {
    MakeMacro("Intro");
    CommandList().Execute(MacroCommandSection, mcAssignMacro, 0, MacroTriggerValue(matSnapshots, 0), false);
    tSnapshotList& snapshots = SnapshotList();
    for (int32_t k = 0; k < 40; ++k) {
        snapshots.Add(std::make_unique<tConsoleSnapshot>(&snapshots));
        snapshots.Last()->MacroIndex = 0;
    }
    TMacroEditorForm& e = OpenByCommand(0);
    e.ShowTriggerPage(2);
    ASSERT_EQ(e.SelectedSnapshots.Count(), 40);
    tVScroller32& scroller = *e.SnapshotGridScroller;
    EXPECT_EQ(e.SnapshotGrid->TopRow(), 0);
    // The knob's middle, in the form's co-ordinates.
    ASSERT_FALSE(scroller.rKnob.IsEmpty());
    TPoint p{scroller.Left() + (scroller.rKnob.Left + scroller.rKnob.Right) / 2,
             scroller.Top() + (scroller.rKnob.Top + scroller.rKnob.Bottom) / 2};
    for (const TWinControl* w = scroller.Parent(); w && w != &e; w = w->Parent()) {
        p.X += w->Left() + w->BorderWidth();
        p.Y += w->Top() + w->BorderWidth();
    }
    paneltest::TouchAt(e, TTouchAction::Down, p.X, p.Y);
    EXPECT_TRUE(scroller.KnobTouched) << "the knob, not the page above or below it";
    EXPECT_EQ(e.SnapshotGrid->TopRow(), 0);
    paneltest::TouchAt(e, TTouchAction::Move, p.X, p.Y + 60);
    paneltest::TouchAt(e, TTouchAction::Up, p.X, p.Y + 60);
    MainThreadQueue().Drain();
    EXPECT_GT(e.SnapshotGrid->TopRow(), 0);
    EXPECT_EQ(e.SnapshotGrid->TopRow(), scroller.Value());
}

// A long condition list: a finger on its scroller's knob scrolls it, the scroller follows the
// list, and after REMOVE at the end the list's end stays in view.
TEST_F(MacroEditorFormTest, TheConditionListsScrollerFollowsAFingerAndRemoveKeepsTheEndInView) {
    MakeMacro("Many");
    TMacroEditorForm& e = OpenByCommand(0);
    constexpr int32_t conditions = 14;
    // Channels of the made session, one condition each.
    int32_t made = 0;
    for (uint16_t type = 1; type <= 9 && made < conditions; ++type)
        for (uint16_t n = 1; n <= 64 && made < conditions; ++n)
            if (tChannel* ch = Console()->FindChannel(type, n)) {
                MacroTriggerCommand(0, mtkRises * 256 + (int32_t(ch->DataRec.ID) << 16), false);
                ++made;
            }
    ASSERT_EQ(e.CurrentMacro->TriggerList->Count(), conditions);
    e.ShowTriggerPage(4);
    e.FillChannelListGrid();
    TStringGrid& grid = *e.ChannelListGrid;
    tVScroller32& scroller = *e.ChannelListScroller;
    EXPECT_EQ(grid.TopRow(), 1);
    EXPECT_EQ(scroller.Value(), 0);
    EXPECT_EQ(scroller.CurveMax(), float(conditions));
    const int32_t shown = grid.VisibleRowCount();
    ASSERT_LT(shown, conditions);

    // The knob dragged down to the bottom: the last conditions come into view, not past them.
    ASSERT_FALSE(scroller.rKnob.IsEmpty());
    TPoint p{scroller.Left() + (scroller.rKnob.Left + scroller.rKnob.Right) / 2,
             scroller.Top() + (scroller.rKnob.Top + scroller.rKnob.Bottom) / 2};
    for (const TWinControl* w = scroller.Parent(); w && w != &e; w = w->Parent()) {
        p.X += w->Left() + w->BorderWidth();
        p.Y += w->Top() + w->BorderWidth();
    }
    paneltest::TouchAt(e, TTouchAction::Down, p.X, p.Y);
    EXPECT_TRUE(scroller.KnobTouched);
    paneltest::TouchAt(e, TTouchAction::Move, p.X, p.Y + 40);
    MainThreadQueue().Drain();
    const int32_t midway = grid.TopRow();
    EXPECT_GT(midway, 1);
    EXPECT_EQ(scroller.Value(), midway - 1);
    paneltest::TouchAt(e, TTouchAction::Move, p.X, p.Y + 400);
    paneltest::TouchAt(e, TTouchAction::Up, p.X, p.Y + 400);
    MainThreadQueue().Drain();
    EXPECT_GT(grid.TopRow(), midway);
    EXPECT_EQ(grid.TopRow() + grid.VisibleRowCount() - 1, conditions) << "the last condition at the bottom";
    EXPECT_EQ(scroller.Value(), grid.TopRow() - 1);

    // The last condition removed: the list scrolls back so that no empty row ends it.
    const int32_t top = grid.TopRow();
    e.SelectConditionRow(conditions);
    ASSERT_EQ(e.CurrentTrigger, e.CurrentMacro->TriggerList->Items(conditions - 1));
    TapInside(e, *e.RemoveChannel);
    ASSERT_EQ(e.CurrentMacro->TriggerList->Count(), conditions - 1);
    EXPECT_LT(grid.TopRow(), top);
    EXPECT_EQ(scroller.Value(), grid.TopRow() - 1);
}

// The catalogue's grids draw their own cells: the chosen group pressed, the rest raised; the
// commands grid shows its choice pressed only once the active row's command is of that group.
TEST_F(MacroEditorFormTest, TheCatalogueGridsDrawTheChosenCommandPressed) {
    CommandList().Execute(MacroCommandSection, mcNewMacro, 0, 0, false);
    TMacroEditorForm& e = OpenByCommand(0);
    e.SetBounds(0, 0, e.Width(), e.Height());
    Form->Show();
    int32_t inputRow = -1;
    for (int32_t r = 0; r < e.CommandGrid->RowCount() && inputRow < 0; ++r)
        if (e.CommandGrid->Cells(0, r) == "Input Channels") inputRow = r;
    ASSERT_GE(inputRow, 0);
    ASSERT_LT(inputRow + 1, e.CommandGrid->RowCount()) << "a raised row below it is looked at";
    paneltest::TapAt(e, e.CommandGrid->Left() + 20, e.CommandGrid->Top() + 1 + inputRow * 22 + 10);
    MainThreadQueue().Drain();
    ASSERT_EQ(e.CurrentType, 1);
    ASSERT_EQ(e.CommandGrid->Row(), inputRow);

    struct Look {
        TColor Fill, TopLeft, BottomRight;
    };
    const auto look = [](TStringGrid& G, const TBitmap32& Shot, int32_t Row) {
        const TRect r = G.CellRect(0, Row);
        const TPoint o{G.BorderWidth(), G.BorderWidth()};
        return Look{WinColor(Shot.Pixel(o.X + r.Right - 6, o.Y + r.Top + 2)),
                    WinColor(Shot.Pixel(o.X + r.Right - 6, o.Y + r.Top)),
                    WinColor(Shot.Pixel(o.X + r.Right - 6, o.Y + r.Bottom - 1))};
    };
    const auto expectLook = [](const Look& L, TColor Grid, bool Pressed, const char* What) {
        EXPECT_EQ(L.Fill, Pressed ? ScaleColour(Grid, 1.3f) : Grid) << What;
        EXPECT_EQ(L.TopLeft, ScaleColour(Grid, Pressed ? 0.4f : 1.6f)) << What;
        EXPECT_EQ(L.BottomRight, ScaleColour(Grid, Pressed ? 1.6f : 0.4f)) << What;
    };
    e.PaintNow();
    {
        const TBitmap32 types = e.CommandGrid->Snapshot(), commands = e.SubCommandGrid->Snapshot();
        expectLook(look(*e.CommandGrid, types, inputRow), e.CommandGrid->Color(), true, "chosen group");
        expectLook(look(*e.CommandGrid, types, inputRow + 1), e.CommandGrid->Color(), false, "other group");
        // No row of the macro has a command of this group yet.
        expectLook(look(*e.SubCommandGrid, commands, e.SubCommandGrid->Row()), e.SubCommandGrid->Color(), false,
                   "command before it is chosen");
    }
    paneltest::TapAt(e, e.SubCommandGrid->Left() + 20, e.SubCommandGrid->Top() + 1 + 22 + 10);
    MainThreadQueue().Drain();
    ASSERT_EQ(MacrosList().Macro(0)->CommandList->Count(), 1);
    ASSERT_EQ(e.SubCommandGrid->Row(), 1);
    e.PaintNow();
    const TBitmap32 commands = e.SubCommandGrid->Snapshot();
    expectLook(look(*e.SubCommandGrid, commands, 1), e.SubCommandGrid->Color(), true, "chosen command");
    expectLook(look(*e.SubCommandGrid, commands, 0), e.SubCommandGrid->Color(), false, "other command");
    testsupport::ExpectMatchesReference(commands, testsupport::MacrosPicturesFolder() + "macro_editor_commands_grid.png",
                                        40, "ZX_WRITE_MACROS_PICTURES");
}

// The condition list: five columns, the last a pixel wide; the current condition's row pressed
// across its cells, the heading darker; after REMOVE the selection sits in the thin column and
// no row shows it.
TEST_F(MacroEditorFormTest, TheConditionListDrawsTheCurrentRowPressedAndRemoveLeavesNoneSelected) {
    MakeMacro("Levels");
    TMacroEditorForm& e = OpenByCommand(0);
    Form->Show();
    for (uint16_t n = 1; n <= 3; ++n) {
        tChannel* ch = Console()->FindChannel(1, n);
        ASSERT_NE(ch, nullptr);
        MacroTriggerCommand(0, mtkRises * 256 + (int32_t(ch->DataRec.ID) << 16), false);
    }
    e.ShowTriggerPage(4);
    e.FillChannelListGrid();
    TStringGrid& grid = *e.ChannelListGrid;
    ASSERT_EQ(grid.ColCount(), 5);
    const std::vector<int32_t> widths = {grid.ColWidths(0), grid.ColWidths(1), grid.ColWidths(2), grid.ColWidths(3),
                                         grid.ColWidths(4)};
    EXPECT_EQ(widths, (std::vector<int32_t>{85, 60, 75, 50, 1}));
    // The second condition touched on the page.
    const TRect cell = grid.CellRect(1, 2);
    TPoint p{grid.Left() + grid.BorderWidth() + cell.Left + 10, grid.Top() + grid.BorderWidth() + cell.Top + 10};
    for (const TWinControl* w = grid.Parent(); w && w != &e; w = w->Parent()) {
        p.X += w->Left() + w->BorderWidth();
        p.Y += w->Top() + w->BorderWidth();
    }
    paneltest::TapAt(e, p.X, p.Y);
    MainThreadQueue().Drain();
    ASSERT_EQ(grid.Row(), 2);
    ASSERT_EQ(e.CurrentTrigger, e.CurrentMacro->TriggerList->Items(1));

    const TColor colour = grid.Color();
    const TPoint o{grid.BorderWidth(), grid.BorderWidth()};
    // Fill and top edge of a cell, away from its text.
    const auto at = [&](const TBitmap32& Shot, int32_t Col, int32_t Row) {
        const TRect r = grid.CellRect(Col, Row);
        return std::pair{WinColor(Shot.Pixel(o.X + r.Right - 2, o.Y + r.Bottom - 2)),
                         WinColor(Shot.Pixel(o.X + r.Right - 4, o.Y + r.Top))};
    };
    e.PaintNow();
    const TBitmap32 shot = grid.Snapshot();
    for (int32_t c = 0; c < 4; ++c) {
        EXPECT_EQ(at(shot, c, 2), std::pair(ScaleColour(colour, 1.3f), ScaleColour(colour, 0.4f))) << "current, col " << c;
        EXPECT_EQ(at(shot, c, 1), std::pair(colour, colour)) << "other, col " << c;
        EXPECT_EQ(at(shot, c, 0).first, ScaleColour(colour, 0.8f)) << "heading, col " << c;
    }
    testsupport::ExpectMatchesReference(shot, testsupport::MacrosPicturesFolder() + "macro_editor_condition_list.png", 40,
                                        "ZX_WRITE_MACROS_PICTURES");

    TapInside(e, *e.RemoveChannel);
    ASSERT_EQ(e.CurrentMacro->TriggerList->Count(), 2);
    EXPECT_EQ(e.CurrentTrigger, nullptr);
    EXPECT_EQ(grid.Col(), 4);
    e.PaintNow();
    const TBitmap32 after = grid.Snapshot();
    for (int32_t r = 1; r <= 2; ++r)
        for (int32_t c = 0; c < 4; ++c) EXPECT_EQ(at(after, c, r).first, colour) << "row " << r << " col " << c;
}

TEST_F(MacroEditorFormTest, OnATheatreConsoleTheSnapshotsPageReadsCues) {
    MakeMacro("Intro");
    for (const bool theatre : {false, true}) {
        ConsoleMapGlobals().TheatreFlag = theatre;
        CommandList().Execute(MacroEditorCommandSection, mcMacroEditorPanel, 0, 1, false);
        ASSERT_NE(MacroEditorForm(), nullptr);
        EXPECT_EQ(MacroEditorForm()->TabSheet3->Hint, theatre ? "cues" : "snapshots");
        MacroEditorForm()->Free();
        MainThreadQueue().Drain();
    }
    ConsoleMapGlobals().TheatreFlag = false;
}

// The smart-key page by console model: which keys and bank buttons show, and the picture.
TEST_F(MacroEditorFormTest, TheSmartKeyPageFollowsTheConsoleModel) {
    const struct {
        uint8_t Type;
        int32_t FirstKey, LastKey;   // shown keys (none when First > Last)
        int32_t Banks;
        bool Colours;
        const char* Picture;
    } cases[] = {
        {14, 1, 5, 8, true, "macro_editor_smart_keys_14.png"},
        {16, 11, 10, 8, false, "macro_editor_smart_keys_16.png"},
        {17, 6, 10, 4, false, "macro_editor_smart_keys_17.png"},
        {22, 6, 10, 5, false, "macro_editor_smart_keys_22.png"},
        {26, 1, 10, 8, true, "macro_editor_smart_keys_26.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Type));
        Load(c.Type);
        MakeMacro("Intro");
        CommandList().Execute(MacroEditorCommandSection, mcMacroEditorPanel, 0, 1, false);
        ASSERT_NE(MacroEditorForm(), nullptr);
        TMacroEditorForm& e = *MacroEditorForm();
        for (int32_t k = 1; k <= TMacroEditorForm::SmartKeyCount; ++k)
            EXPECT_EQ(e.SmartKeyButtonsAll[size_t(k - 1)]->Visible(), k >= c.FirstKey && k <= c.LastKey) << k;
        for (int32_t b = 1; b <= TMacroEditorForm::BankButtonCount; ++b)
            EXPECT_EQ(e.MacroButtons[size_t(b - 1)]->Visible(), b <= c.Banks) << b;
        EXPECT_EQ(e.MacroColourButton->Visible(), c.Colours);
        EXPECT_EQ(e.LastGPIOSCButton, c.Type == 22 ? e.GPIMacroButton : e.OSCMacroButton);
        for (int32_t k = 0; k < TMacroEditorForm::ShownSmartKeys; ++k)
            EXPECT_EQ(e.SmartKeyButtons[size_t(k)], e.SmartKeyButtonsAll[size_t(k)]);
        // Drawn inside the shown main window.
        Form->Show();
        Reach(e);
        e.PaintNow();
        testsupport::ExpectMatchesReference(e.SmartKeyPanel->Snapshot(), testsupport::MacrosPicturesFolder() + c.Picture, 40,
                                            "ZX_WRITE_MACROS_PICTURES");
        e.Free();
        MainThreadQueue().Drain();
    }
}

// Two networked consoles in one process share the session: what console A's editor does
// reaches B as commands, which B runs on the same macro, so every change shows twice.
class MacroEditorOnTwoConsoles : public mainunittest::MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        MakeForm().LoadSession(WriteSession("gig.ses", 14));
        ASSERT_NE(Console(), nullptr);
    }
    void TearDown() override {
        if (TMacroEditorForm* e = MacroEditorForm()) e->Free();
        MainThreadQueue().Drain();
        MainFormFixture::TearDown();
    }
};

TEST_F(MacroEditorOnTwoConsoles, AnEditReachesTheOtherConsolesMacroAndEditorAndABadRowIsRefused) {
    testsupport::tNetConsoles net;
    ASSERT_TRUE(net.Connect());
    // Both consoles mirror each other.
    net.On(net.A, [] { NetEnableTallies(0, true); });
    net.On(net.B, [] { NetEnableTallies(0, true); });
    ASSERT_FALSE(net.Next(net.ReceivedA).empty());
    ASSERT_FALSE(net.Next(net.ReceivedB).empty());
    CommandList().Execute(MacroCommandSection, mcNewMacro, 0, 0, false);
    CommandList().Execute(MacroEditorCommandSection, mcMacroEditorPanel, 0, 1, false);
    TMacroEditorForm& e = *MacroEditorForm();
    const tMacroCommandList& rows = *MacrosList().Macro(0)->CommandList;

    // Console A inserts a row; B hears the insert and makes its own.
    net.On(net.A, [&] { e.InsertButtonChange(e.InsertButton); });
    ASSERT_TRUE(testsupport::tNetConsoles::Wait([&] { return rows.Count() == 2; }));
    EXPECT_EQ(e.Grid->Cells(0, 2), "<empty>") << "the editor shows what came from the network";

    // A row B does not have is refused there and not passed back.
    const tMacroCommandRec record = FaderCommand(1, 1, 0.25f);
    net.ReceivedA.clear();
    net.On(net.A, [&] {
        NetBroadcastCommandData(MacroEditorCommandSection, mcEditCommand, 5,
                                std::span<const uint8_t>(record.Bytes(), record.Size()));
    });
    ASSERT_TRUE(testsupport::tNetConsoles::Wait([&] { return !net.ReceivedB.empty(); }));
    MainThreadQueue().Drain();
    EXPECT_EQ(rows.Count(), 2);
    EXPECT_EQ(rows.Items(0)->CommandGroup(), 0);
    EXPECT_EQ(rows.Items(1)->CommandGroup(), 0);
    net.ReceivedB.clear();
    // A good row edited on A reaches B's copy as well.
    net.On(net.A, [&] {
        NetBroadcastCommandData(MacroEditorCommandSection, mcEditCommand, 1,
                                std::span<const uint8_t>(record.Bytes(), record.Size()));
    });
    ASSERT_TRUE(testsupport::tNetConsoles::Wait([&] { return rows.Items(1)->CommandGroup() == 1; }));
    EXPECT_EQ(rows.Count(), 2);
    EXPECT_EQ(e.Grid->Cells(0, 2), "Input Channels");
    testsupport::tNetConsoles::Wait([] { return false; }, 200);
    EXPECT_TRUE(net.ReceivedA.empty()) << "B passes nothing back";
}

} // namespace

} // namespace zx::test_MacroEditorFormTest
