// The encoder editor, wired as the program is and driven by touches: opened by its panel
// command and closed by its button, the console's forms closing or a load; encoders made and
// named after the command picked from the tree; the rows' channels stepped, held and typed;
// capture; the rotaries assigning, removing and trying out encoders (also on the surface
// emulator); the channel panel; deleting through the select panel; the drawn window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <span>
#include <string>
#include <vector>

#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/ControllerChanges.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Group.h"
#include "foundation/MacroCalls.h"
#include "foundation/RTControls.h"
#include "foundation/SessionState.h"
#include "macros/EncoderCommands.h"
#include "macros/EncoderData.h"
#include "macros/EncoderFormCalls.h"
#include "macros/forms/EncoderEditor.h"
#include "platform/MainThread.h"
#include "platform/widgets/Input.h"
#include "session/ConsoleSession.h"
#include "session/SessionFormCalls.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/SurfaceForm.h"
#include "foundation/Banks.h"
#include "foundation/Globals_Layout.h"
#include "foundation/SurfaceCalls.h"
#include "tests/PictureSupport.h"
#include "tests/TestFoldersSupport.h"
#include "tests/io/PanelTestSupport.h"
#include "tests/session/MainUnitTestSupport.h"
#include "tests/surfaces/SurfaceEmulatorSupport.h"
#include "tests/TestHex.h"
#include "tests/upward/LinkCallsDouble.h"
#include "ui/TouchTurnerCalls.h"

namespace zx::test_EncoderEditorFormTest {

namespace {

using Msgs = std::vector<std::string>;

// Touches and commands change the encoder list, and the tests then compare the list, the editor's
// captions and cells, and the messages meant for the peers. The fixture records those messages as
// text in Sent, and Open empties it, so a test sees just what its own steps sent. The touch
// helpers drain the main thread's queue before returning, so work the touch queued is done when
// the checks run. Encoders and commands count from 0 while grid rows count from 1 under a header
// row, so encoder 4 is row 5. A derived fixture at the end adds a surface on the emulator.
constexpr uint8_t FaderParameter = 33;

// A command stepping input From's fader and the Count inputs after it (From 0: the selected
// channel).
tEncoderCommandRec FaderCommand(uint16_t Group, int32_t From, uint16_t Count) {
    // Count is how many inputs follow the first, not how many are covered: From 2 with Count 2
    // reads 2 to 4 in the grid, and Count 0 is one channel.
    tEncoderCommandRec r;
    r.SetCommandGroup(Group);
    tControlID id;
    id.Parameter = FaderParameter;
    id.Module = mtFader;
    // From 0 is kept as a zero channel ID and does not go through ChannelIDOfIndex. Together with
    // Group 0 the grid shows it as "(any selected)" and "*".
    id.SetIDhi(From == 0 ? 0 : ChannelIDOfIndex(ctInputs, From));
    r.SetControlID(id);
    r.SetChannelCount(Count);
    return r;
}

// Shared base of the tests: it loads a session into the main form, replaces the outgoing link
// calls with recorders, and offers helpers that turn controls and cells into touches at form
// coordinates.
class EncoderEditorFormTest : public mainunittest::MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        const std::string file = WriteSession("encoders14.ses", 14);
        MakeForm();
        Form->SetBounds(0, 0, 1400, 900);
        Form->LoadSession(file);
        ASSERT_NE(Console(), nullptr);
        // Each message becomes "section/subcommand index value", for example "512/210 4 0" for a
        // new encoder at index 4. The recorders below copy this lambda, because it is a local of
        // SetUp and they are called after SetUp has returned.
        const auto text = [this](uint16_t S, uint16_t Sub, int32_t I, const std::string& V) {
            Sent.push_back(std::to_string(S) + "/" + std::to_string(Sub) + " " + std::to_string(I) + " " + V);
        };
        Links.OnNetBroadcastCommand = [text](uint16_t S, uint16_t Sub, int32_t I, int32_t V) {
            text(S, Sub, I, std::to_string(V));
        };
        // The mirror flag is dropped from the text, so a test cannot tell a mirrored broadcast
        // from a plain one.
        Links.OnNetBroadcastMirrorCommand = [text](uint16_t S, uint16_t Sub, int32_t I, bool, int32_t V) {
            text(S, Sub, I, std::to_string(V));
        };
        // For binary data just the size is kept, so "[16 bytes]" shows that a command record was
        // sent but not what it held. The tests check the contents through the encoder list or the
        // grid.
        Links.OnNetBroadcastCommandData = [text](uint16_t S, uint16_t Sub, int32_t I, std::span<const uint8_t> D) {
            text(S, Sub, I, std::string("[").append(std::to_string(D.size())).append(" bytes]"));
        };
        Links.OnNetBroadcastCommandText = [text](uint16_t S, uint16_t Sub, int32_t I, const std::string& T) {
            text(S, Sub, I, "\"" + T + "\"");
        };
    }
    void TearDown() override {
        // A test may end with the editor open or already gone, hence the null check. The editor is
        // freed while the main form still exists, and the drain then runs what that left in the
        // queue, so none of it reaches the next test.
        if (TEncoderEditorForm* e = EncoderEditorForm()) e->Free();
        MainThreadQueue().Drain();
        paneltest::TakePopups();
        MainFormFixture::TearDown();
    }
    TEncoderEditorForm& Open(int32_t Index = 0) {
        // The value 1 opens the panel and Index is the encoder it starts on; the first test also
        // passes -1, which toggles it.
        CommandList().Execute(EncoderCommandSection, ecEncoderPanel, Index, 1, false);
        TEncoderEditorForm* e = EncoderEditorForm();
        EXPECT_NE(e, nullptr);
        // Inside the test's main window, where touches reach it.
        e->SetBounds(0, 0, e->Width(), e->Height());
        e->BringToFront();
        // Emptied last, so messages from opening the editor, or from commands a test ran before
        // Open, do not count in its expectations.
        Sent.clear();
        return *e;
    }
    // The editor is wider than the screen of the tests: it is moved so that the control it is
    // touched on lies where touches reach it.
    static void Reach(TForm& F, const TControl& C) {
        // A control at Left 1000 moves the form to -900 and so lies at x 100; one at Left 40 gives
        // min(0, 60) and leaves the form at 0. Left is relative to the control's parent, so this
        // holds for controls placed directly on the form.
        F.SetBounds(std::min(0, 100 - C.Left()), 0, F.Width(), F.Height());
    }
    static void Tap(TForm& F, const TControl& C) {
        Reach(F, C);
        paneltest::Tap(F, C);
        MainThreadQueue().Drain();
    }
    // A control on a panel of the form.
    static void TapInside(TForm& F, const TControl& C) {
        // The centre is first taken in the parent's coordinates, then each parent's offset up to
        // the form is added. Unlike Tap this does not move the form, so the control must already
        // lie within reach from the touch before.
        TPoint p{C.Left() + C.Width() / 2, C.Top() + C.Height() / 2};
        for (const TWinControl* w = C.Parent(); w && w != &F; w = w->Parent()) {
            p.X += w->Left();
            p.Y += w->Top();
        }
        paneltest::TapAt(F, p.X, p.Y);
        MainThreadQueue().Drain();
    }
    // A touch in cell (Col, Row) of a grid of the form.
    static void TouchCell(TForm& F, const TStringGrid& G, int32_t Col, int32_t Row) {
        // The touch lands a few pixels inside the cell's top left corner, not at its centre. The
        // cell needs no content: a row below the last command can be touched too.
        const TRect r = G.CellRect(Col, Row);
        Reach(F, G);
        paneltest::TapAt(F, G.Left() + 1 + r.Left + 5, G.Top() + 1 + r.Top + 5);
        MainThreadQueue().Drain();
    }
    // The visible tree row of the first element named Name (a header too); -1 when none.
    static int32_t TreeRow(const TEncoderEditorForm& E, const std::string& Name) {
        // An index in the visible list becomes a grid row by adding the fixed rows: with one
        // header row, index 0 is row 1. Folding and filtering change the visible list, so a row
        // found earlier is stale after either.
        for (size_t i = 0; i < E.Tree.VisibleCommands.size(); ++i)
            if (E.Tree.VisibleCommands[i]->Name == Name) return int32_t(i) + E.CommandGrid->FixedRows();
        return -1;
    }
    void TouchTreeRow(TEncoderEditorForm& E, const std::string& Name) {
        const int32_t row = TreeRow(E, Name);
        // A name that is not visible gives -1 and fails here. The assertion ends just this helper,
        // so the calling test goes on after it.
        ASSERT_GE(row, 1) << Name;
        // Scrolls the row into view with up to five rows above it; a touch on a row outside the
        // drawn part would not hit it. Rows just below can then be touched without scrolling
        // again.
        E.CommandGrid->SetTopRow(std::max(1, row - 5));
        TouchCell(E, *E.CommandGrid, 0, row);
    }
    static std::vector<std::string> RowTexts(const TEncoderEditorForm& E, int32_t Row) {
        // The four columns are channel type, from, to and the name of the controller.
        std::vector<std::string> t;
        for (int32_t c = 0; c < 4; ++c) t.push_back(E.SelectionGrid->Cells(c, Row));
        return t;
    }
    // A turn of an endless rotary by Steps pixels: touch, slide and release.
    static void Turn(TForm& F, const TControl& R, int32_t Steps) {
        // One pixel of slide counts as one step, and a negative Steps turns back. The touch and
        // the release are sent as well, so outside test mode the same gesture could also act as a
        // tap on the rotary.
        const int32_t x = R.Left() + R.Width() / 2, y = R.Top() + R.Height() / 2;
        Reach(F, R);
        paneltest::TouchAt(F, TTouchAction::Down, x, y);
        paneltest::TouchAt(F, TTouchAction::Move, x + Steps, y);
        paneltest::TouchAt(F, TTouchAction::Up, x + Steps, y);
        MainThreadQueue().Drain();
    }

    testsupport::tLinkCallsDouble Links;
    Msgs Sent;
};

// Checks what the open editor shows of encoder 2, then four ways to open or close it. After each
// close the global EncoderEditorForm must be null, since other code finds the editor through it.
TEST_F(EncoderEditorFormTest, OpensByItsCommandAndClosesByItsButtonWithTheConsolesFormsAndOnALoad) {
    TEncoderEditorForm& e = Open(2);
    EXPECT_TRUE(EncoderFormCalls().EncoderEditorOpen());
    EXPECT_EQ(e.TitleLabel1->Caption(), "Tornik Editor");
    EXPECT_EQ(e.ClientWidth(), 1255);
    EXPECT_EQ(e.CurrentEncoder, EncodersList().Encoder(2));
    EXPECT_EQ(e.EncoderName->Caption(), "Aux 3");
    EXPECT_EQ(e.Grid->Cells(0, 1), "Aux 1");
    EXPECT_EQ(e.Grid->Cells(1, 1), "L1 C1 R1 ");
    // The default encoder's command: aux 3's send on the selected channel.
    EXPECT_EQ(RowTexts(e, 1), (std::vector<std::string>{"(any selected)", "*", "", "Aux 3 send level"}));
    EXPECT_EQ(e.RotaryLabels[0][2]->Caption(), "Aux 3");
    EXPECT_TRUE(e.AssignChannelHideBevel->Visible());
    EXPECT_EQ(e.Rotaries[0][2]->GlyphIndex(), 1) << "the current encoder's rotaries are lit";
    EXPECT_EQ(e.Rotaries[0][1]->GlyphIndex(), 0);

    Tap(e, *e.CloseButton);
    EXPECT_EQ(EncoderEditorForm(), nullptr);
    // Just the close is recorded, since Open emptied Sent: the panel command goes out with value
    // 0, so the peers are told too.
    EXPECT_EQ(Sent, Msgs{"512/0 0 0"});

    // Toggled open, closed with the console's forms; opened again, closed by a load.
    CommandList().Execute(EncoderCommandSection, ecEncoderPanel, 0, -1, false);
    ASSERT_NE(EncoderEditorForm(), nullptr);
    SessionFormCalls().CloseConsoleForms(false);
    // The editor is looked for after the queue has run, so a close that is finished there counts
    // as done.
    MainThreadQueue().Drain();
    EXPECT_EQ(EncoderEditorForm(), nullptr);
    Open(0);
    Form->LoadSession(WriteSession("encoders14b.ses", 14));
    MainThreadQueue().Drain();
    EXPECT_EQ(EncoderEditorForm(), nullptr);
    EXPECT_FALSE(EncoderFormCalls().EncoderEditorOpen());
}

// Follows one new encoder from creation to its final name. The steps build on each other: the rows
// picked later depend on which tree headers were unfolded earlier.
TEST_F(EncoderEditorFormTest, ANewEncoderTakesTheNameAndColourOfTheFirstCommandPickedFromTheTree) {
    TEncoderEditorForm& e = Open();
    Tap(e, *e.NewButton);
    ASSERT_EQ(EncodersList().Count(), 5);
    const tEncoderRec* made = EncodersList().Encoder(4);
    EXPECT_EQ(made->Name.str(), "encoder 5");
    EXPECT_EQ(e.CurrentEncoder, made);
    EXPECT_EQ(e.EncoderName->Caption(), "encoder 5");
    EXPECT_EQ(e.ActiveRow, 5);
    EXPECT_EQ(e.Grid->Cells(0, 5), "encoder 5");
    EXPECT_EQ(Sent, Msgs{"512/210 4 0"});

    // Headers unfold by touch; an element picked becomes the first command.
    const int32_t tops = int32_t(e.Tree.VisibleCommands.size());
    TouchTreeRow(e, "Channel Processing");
    EXPECT_GT(int32_t(e.Tree.VisibleCommands.size()), tops);
    TouchTreeRow(e, "Input/Trim");
    const int32_t headerRow = TreeRow(e, "Input/Trim");
    // A header at list index i is grid row i + 1, so using its row number as a list index gives
    // the element after the header. That element is touched at headerRow + 1.
    const tCommandElement* element = e.Tree.VisibleCommands[size_t(headerRow)];   // the row after the header
    ASSERT_FALSE(element->isHeader);
    Sent.clear();
    TouchCell(e, *e.CommandGrid, 0, headerRow + 1);
    ASSERT_EQ(made->CommandList->Count(), 1);
    EXPECT_EQ(e.SelectedElement, element);
    EXPECT_EQ(made->CommandList->Items(0)->ControlID(), element->ControlID);
    EXPECT_EQ(made->LEDColour, element->RotaryColour);
    EXPECT_EQ(made->Name.str(), element->Name) << "the encoder follows its first command";
    EXPECT_EQ(e.EncoderName->Caption(), element->Name);
    EXPECT_EQ(RowTexts(e, 1), (std::vector<std::string>{"(any selected)", "*", "", element->Name}));
    // The first pick on an empty encoder sends four messages in this order: the insert of a
    // command, the ring's colour, the edited record and the new name. 262144 is 4 * 65536 + 0,
    // encoder 4 and command 0; colour and name carry the plain encoder index 4.
    EXPECT_EQ(Sent, (Msgs{"512/201 262144 0", "512/217 4 " + std::to_string(element->RotaryColour),
                          "512/203 262144 [16 bytes]", "512/215 4 \"" + element->Name + "\""}));

    // Another element for the same row: renamed again; once the user renamed it, no longer.
    const tCommandElement* other = e.Tree.VisibleCommands[size_t(headerRow + 1)];
    ASSERT_FALSE(other->isHeader);
    TouchCell(e, *e.CommandGrid, 0, headerRow + 2);
    EXPECT_EQ(made->Name.str(), other->Name);
    // Run as a command and not through the label, as a rename that comes from elsewhere. It also
    // ends the following: the next pick changes the command but leaves "Theirs".
    RenameEncoderCommand(4, "Theirs", false);
    EXPECT_EQ(e.EncoderName->Caption(), "Theirs") << "a rename from elsewhere shows";
    EXPECT_EQ(e.Grid->Cells(0, 5), "Theirs");
    TouchCell(e, *e.CommandGrid, 0, headerRow + 1);
    EXPECT_EQ(made->Name.str(), "Theirs");

    // Touching below the last command adds one, which the next pick fills.
    TouchCell(e, *e.SelectionGrid, 0, 3);
    ASSERT_EQ(made->CommandList->Count(), 2);
    EXPECT_EQ(e.SelectionGrid->Row(), 2);
    EXPECT_EQ(RowTexts(e, 2), (std::vector<std::string>{"(any selected)", "*", "", "<empty>"}));
    TouchCell(e, *e.CommandGrid, 0, headerRow + 2);
    EXPECT_EQ(made->CommandList->Items(1)->ControlID(), other->ControlID);

    // Removing the first command gives the ring the colour of the one that moves up.
    e.SelectionGrid->FocusCell(3, 1);
    Tap(e, *e.RemoveButton);
    ASSERT_EQ(made->CommandList->Count(), 1);
    EXPECT_EQ(made->CommandList->Items(0)->ControlID(), other->ControlID);
    EXPECT_EQ(made->LEDColour, other->RotaryColour);

    // The name label renames the encoder.
    Tap(e, *e.EncoderName);
    ASSERT_NE(e.EncoderName->Editor, nullptr);
    e.EncoderName->Editor->SetText("Mine");
    // SetText alone stands for a text put there by the program; the modified flag marks it as
    // typed, so that leaving the editor takes it over.
    e.EncoderName->Editor->SetModified(true);
    Sent.clear();
    SimulateKey(*e.EncoderName->Editor, VK_RETURN, '\r');
    MainThreadQueue().Drain();
    EXPECT_EQ(made->Name.str(), "Mine");
    EXPECT_EQ(e.Grid->Cells(0, 5), "Mine");
    EXPECT_EQ(Sent, Msgs{"512/215 4 \"Mine\""});
}

// Checks folding by counting the visible elements: the tree keeps just the unfolded rows in
// VisibleCommands, so its size shows what is open.
TEST_F(EncoderEditorFormTest, TheTreeFoldsByItsButtonsAndTheFilterNarrowsIt) {
    TEncoderEditorForm& e = Open(0);
    const auto headersOpen = [&e] {
        int32_t n = 0;
        for (const tCommandElement* v : e.Tree.VisibleCommands)
            if (v->isHeader && !static_cast<const tCommandHeader*>(v)->Collapsed) ++n;
        return n;
    };
    Tap(e, *e.CollapseAllButton);
    EXPECT_EQ(headersOpen(), 0);
    // With the headers folded just the top level stays visible, so the visible count must equal
    // the number of top entries.
    EXPECT_EQ(e.Tree.VisibleCommands.size(), size_t(e.Tree.AvailableCommands.Count())) << "the top headers";
    EXPECT_EQ(e.CommandGrid->Cells(0, 1), "Channel Processing");
    Tap(e, *e.ExpandAllButton);
    const size_t once = e.Tree.VisibleCommands.size();
    EXPECT_GT(once, size_t(e.Tree.AvailableCommands.Count()));
    Tap(e, *e.ExpandAllButton);
    EXPECT_GT(e.Tree.VisibleCommands.size(), once) << "the sub-headers unfold on the second touch";
    EXPECT_EQ(e.ExpandAllButton->Value(), 0);

    // The filter label: a touch empties it and opens its editor; the text narrows the tree.
    Tap(e, *e.CommandFilterLabel);
    ASSERT_NE(e.CommandFilterLabel->Editor, nullptr);
    // Typed in capitals on purpose, while the loop below compares in lower case: the filter has to
    // ignore case.
    e.CommandFilterLabel->Editor->SetText("GAIN");
    e.CommandFilterLabel->Editor->SetModified(true);
    // Leaving the editor is called directly in place of a focus change; this hands the text to the
    // filter.
    e.CommandFilterLabel->EditorExit(e.CommandFilterLabel->Editor);
    MainThreadQueue().Drain();
    int32_t elements = 0;
    for (const tCommandElement* v : e.Tree.VisibleCommands) {
        if (v->isHeader) continue;
        ++elements;
        std::string lower = v->Name;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        EXPECT_NE(lower.find("gain"), std::string::npos) << v->Name;
    }
    // Without this check an empty result would pass, because the loop above would have had no name
    // to compare.
    EXPECT_GT(elements, 0);
    EXPECT_EQ(e.CommandGrid->TopRow(), 1);
}

// The copy is made of the encoder last touched in the grid, not the one the editor was opened on.
// It takes over name and commands but not the rotary, so its assignment column stays empty.
TEST_F(EncoderEditorFormTest, DuplicateCopiesTheTouchedEncoderToTheEnd) {
    TEncoderEditorForm& e = Open(0);
    TouchCell(e, *e.Grid, 0, 2);
    EXPECT_EQ(e.CurrentEncoder, EncodersList().Encoder(1));
    Tap(e, *e.DuplicateButton);
    ASSERT_EQ(EncodersList().Count(), 5);
    const tEncoderRec* copy = EncodersList().Encoder(4);
    EXPECT_EQ(copy->Name.str(), "Aux 2");
    EXPECT_EQ(copy->CommandList->Count(), 1);
    EXPECT_EQ(e.CurrentEncoder, copy);
    EXPECT_EQ(e.ActiveRow, 5);
    EXPECT_EQ(e.Grid->Cells(0, 5), "Aux 2");
    EXPECT_EQ(e.Grid->Cells(1, 5), "") << "assigned nowhere";
    EXPECT_EQ(RowTexts(e, 1)[3], "Aux 2 send level");
    // The message names the source, index 1, not the place of the copy.
    EXPECT_EQ(Sent, Msgs{"512/211 1 0"});
}

// Covers five ways to change a row: the plus and minus buttons, the step calls themselves, the
// value label, and the touch-turn encoder. Encoder 0's first command is set again before each
// group of checks.
TEST_F(EncoderEditorFormTest, ChannelButtonsStepTheFromToAndTypeOfARow) {
    const int32_t inputs = Console()->FindGroup(ctInputs)->Count();
    ASSERT_GE(inputs, 4);
    const std::string last = std::to_string(inputs);
    const struct {
        const char* Name;
        tEncoderCommandRec Command;
        int32_t Col;
        bool Up;
        std::vector<std::string> Shows;   // channel type, from, to
    } cases[] = {
        {"from up keeps the last channel", FaderCommand(1, 2, 2), 1, true, {"Input Channels", "3", "4"}},
        {"to up", FaderCommand(1, 2, 2), 2, true, {"Input Channels", "2", "5"}},
        {"to down", FaderCommand(1, 2, 2), 2, false, {"Input Channels", "2", "3"}},
        {"to down on one channel starts lower", FaderCommand(1, 3, 0), 2, false, {"Input Channels", "2", "2"}},
        {"to down on channel 1 covers them all", FaderCommand(1, 1, 0), 2, false, {"Input Channels", "1", last}},
        {"to up past the last returns to channel 1", FaderCommand(1, inputs, 0), 2, true, {"Input Channels", "1", "1"}},
        {"from up at the last input: any selected", FaderCommand(1, inputs, 0), 1, true, {"(any selected)", "*", ""}},
        {"the type of any selected up: inputs", FaderCommand(0, 0, 0), 0, true, {"Input Channels", "1", "1"}},
        {"from of any selected counts as its type", FaderCommand(0, 0, 0), 1, true, {"Input Channels", "1", "1"}},
    };
    TEncoderEditorForm& e = Open(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Writing the command afresh makes the cases independent of each other, so a new one can
        // go anywhere in the table.
        EncoderCommandListCommand(ecEditCommand, EncoderCommandIndex(0, 0), &c.Command, false);
        MainThreadQueue().Drain();
        // The focused column decides what the buttons step: 0 the channel type, 1 the first
        // channel, 2 the last. From up on 2 to 4 gives 3 to 4, because the end stays and the
        // stored count drops from 2 to 1.
        TouchCell(e, *e.SelectionGrid, c.Col, 1);
        ASSERT_EQ(e.SelectionGrid->Col(), c.Col);
        Sent.clear();
        tPXButton32& button = c.Up ? *e.IncButton : *e.DecButton;
        Tap(e, button);
        EXPECT_EQ(button.Value(), 0) << "released";
        const std::vector<std::string> row = RowTexts(e, 1);
        EXPECT_EQ(std::vector<std::string>(row.begin(), row.begin() + 3), c.Shows);
        // Exactly one edit per touch: a second step from the repeat would show up here as a second
        // message.
        EXPECT_EQ(Sent, Msgs{"512/203 0 [16 bytes]"});
        // The press started the repeat timer. It is switched off so that a late tick cannot step
        // the next case's command.
        e.RepeatTimer->SetEnabled(false);
    }

    // The type steps through the groups that act on the selected channel.
    const tEncoderCommandRec anySelected = FaderCommand(0, 0, 0);
    for (const bool up : {true, false}) {
        SCOPED_TRACE(up);
        EncoderCommandListCommand(ecEditCommand, EncoderCommandIndex(0, 0), &anySelected, false);
        MainThreadQueue().Drain();
        TouchCell(e, *e.SelectionGrid, 0, 1);
        std::vector<int32_t> groups;
        for (int32_t i = 0; i < 8; ++i) {
            // Called without the button, so no repeat timer is involved and each call is one step.
            // Eight steps lead back to 0 in both directions, but by different ways: up passes 1
            // and not 4, down passes 4 and not 1.
            up ? e.IncValue() : e.DecValue();
            groups.push_back(EncodersList().Encoder(0)->CommandList->Items(0)->CommandGroup());
        }
        EXPECT_EQ(groups, up ? (std::vector<int32_t>{1, 5, 6, 10, 12, 16, 18, 0})
                             : (std::vector<int32_t>{18, 16, 12, 10, 6, 5, 4, 0}));
    }

    // Typed in the value label: 7 makes a type-0 command an input command, x changes nothing,
    // and From 0 reads "any selected". Each change goes to the peers too.
    const tEncoderCommandRec some = FaderCommand(0, 0, 0);
    EncoderCommandListCommand(ecEditCommand, EncoderCommandIndex(0, 0), &some, false);
    TouchCell(e, *e.SelectionGrid, 1, 1);
    Sent.clear();
    // Two texts but a single message is expected: "x" is not a number, so the label goes back to
    // "7" and nothing is sent.
    for (const char* typed : {"7", "x"}) {
        e.ValueLabel->SetCaption(typed);
        e.ValueLabelChange(e.ValueLabel);
    }
    EXPECT_EQ(RowTexts(e, 1)[0], "Input Channels");
    EXPECT_EQ(RowTexts(e, 1)[1], "7");
    EXPECT_EQ(e.ValueLabel->Caption(), "7");
    EXPECT_EQ(Sent, Msgs{"512/203 0 [16 bytes]"});
    e.ValueLabel->SetCaption("0");
    e.ValueLabelChange(e.ValueLabel);
    EXPECT_EQ(RowTexts(e, 1)[1], "*");

    // The touch-turn encoder: the indicator's touch hands it the label, a turn steps From.
    EncoderCommandListCommand(ecEditCommand, EncoderCommandIndex(0, 0), &some, false);
    const tEncoderCommandRec three = FaderCommand(1, 3, 0);
    EncoderCommandListCommand(ecEditCommand, EncoderCommandIndex(0, 0), &three, false);
    TouchCell(e, *e.SelectionGrid, 1, 1);
    Tap(e, *e.ValueIndicator);
    EXPECT_EQ(TouchTurnerCalls().TouchTurnerControl(), e.ValueLabel);
    EXPECT_NE(e.ValueLabel->Editor, nullptr) << "and the keypad opens";
    // The label rests at 128 and the distance from it gives the direction: 131 moves From 3 up to
    // 4, and 125 moves it back to 3. Each time it returns to 128, so a turn never runs into the
    // end of the label's range.
    e.ValueLabel->SetValue(131);
    EXPECT_EQ(RowTexts(e, 1)[1], "4");
    EXPECT_EQ(e.ValueLabel->Value(), 128);
    e.ValueLabel->SetValue(125);
    EXPECT_EQ(RowTexts(e, 1)[1], "3");
}

// The cases run on one command and each starts from the result of the one before, so their order
// matters: 2 to 6, then 4 to 6, 3 to 3, twice unchanged, and 3 to 5.
TEST_F(EncoderEditorFormTest, FromAndToAreTypedInTheCellEnterKeepsEscapeDrops) {
    const tEncoderCommandRec cmd = FaderCommand(1, 2, 4);
    EncoderCommandListCommand(ecEditCommand, EncoderCommandIndex(0, 0), &cmd, false);
    TEncoderEditorForm& e = Open(0);
    const struct {
        int32_t Col;
        const char* Typed;
        uint16_t Key;
        std::vector<std::string> Shows;   // from, to
        bool Sent;
    } cases[] = {
        {1, "4", VK_RETURN, {"4", "6"}, true},      // the last channel stays
        {2, "3", VK_RETURN, {"3", "3"}, true},      // below From: starts there alone
        {2, "9", VK_ESCAPE, {"3", "3"}, false},     // dropped
        {1, "999", VK_RETURN, {"3", "3"}, false},   // past the inputs: nothing
        {2, "5", VK_RETURN, {"3", "5"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed);
        TouchCell(e, *e.SelectionGrid, c.Col, 1);
        // The second touch on a cell opens its editor; the first may just focus it. The editor
        // must be shown before InplaceEditor is dereferenced.
        TouchCell(e, *e.SelectionGrid, c.Col, 1);
        ASSERT_TRUE(e.SelectionGrid->EditorShown());
        TEdit& editor = *e.SelectionGrid->InplaceEditor();
        editor.SetText(c.Typed);
        editor.SetModified(true);
        Sent.clear();
        SimulateKey(editor, c.Key);
        MainThreadQueue().Drain();
        EXPECT_FALSE(e.SelectionGrid->EditorShown());
        EXPECT_EQ((std::vector<std::string>{e.SelectionGrid->Cells(1, 1), e.SelectionGrid->Cells(2, 1)}), c.Shows);
        // Dropped and refused texts must send nothing at all, not the unchanged record again.
        EXPECT_EQ(Sent, c.Sent ? Msgs{"512/203 0 [16 bytes]"} : Msgs{});
    }
}

// A drag moves width between two neighbouring columns, so the four widths add up to 404
// throughout: 128 + 36 + 36 + 204 before, 159 + 5 + 6 + 234 after both drags.
TEST_F(EncoderEditorFormTest, AColumnDraggedWiderTakesFromItsNeighbourAndResetWidthsRestoresThem) {
    TEncoderEditorForm& e = Open(0);
    TStringGrid& g = *e.SelectionGrid;
    const auto widths = [&g] {
        std::vector<int32_t> w;
        for (int32_t c = 0; c < 4; ++c) w.push_back(g.ColWidths(c));
        return w;
    };
    const auto drag = [&g](int32_t Col, int32_t By) {
        // The edge is read at the time of the drag, as an earlier drag has moved it. Row 0 is the
        // header, where the columns are sized.
        const int32_t edge = g.CellRect(Col, 0).Right;
        SimulateMouse(g, TMouseAction::Down, mbLeft, edge, 8);
        SimulateMouse(g, TMouseAction::Move, mbLeft, edge + By, 8);
        SimulateMouse(g, TMouseAction::Up, mbLeft, edge + By, 8);
    };
    Reach(e, g);
    // From has 36 and keeps 5, so just 31 of the 200 pixels are taken: 128 + 31 = 159.
    drag(0, 200);   // Channel Type as wide as it can be: From keeps 5
    EXPECT_EQ(widths(), (std::vector<int32_t>{159, 5, 36, 204}));
    // To shrinks from 36 to 6 and the 30 pixels go to the column on its right, 204 + 30 = 234.
    drag(2, -30);   // To narrower: Controller wider
    EXPECT_EQ(widths(), (std::vector<int32_t>{159, 5, 6, 234}));
    Tap(e, *e.ResetWidthsButton);
    EXPECT_EQ(widths(), (std::vector<int32_t>{128, 36, 36, 204}));
}

// Calls the timer's handler by hand, 50 ms per tick, so the schedule is checked without waiting. A
// step is noticed by the changed channel count of the stored command.
TEST_F(EncoderEditorFormTest, HoldingChannelPlusRepeatsFasterAndFaster) {
    const tEncoderCommandRec cmd = FaderCommand(1, 1, 0);
    EncoderCommandListCommand(ecEditCommand, EncoderCommandIndex(0, 0), &cmd, false);
    TEncoderEditorForm& e = Open(0);
    TouchCell(e, *e.SelectionGrid, 2, 1);
    const tEncoderCommandRec& stored = *EncodersList().Encoder(0)->CommandList->Items(0);
    std::vector<int32_t> stepsAt;   // ms
    int32_t count = stored.ChannelCount();
    Reach(e, *e.IncButton);
    paneltest::Touch(e, *e.IncButton, TTouchAction::Down);
    if (EncodersList().Encoder(0)->CommandList->Items(0)->ChannelCount() != count) stepsAt.push_back(0);
    ASSERT_TRUE(e.RepeatTimer->Enabled());
    for (int32_t tick = 1; tick <= 33; ++tick) {
        // Read through the list again on each tick, so the check does not depend on the record
        // staying at the same place when it is edited.
        count = EncodersList().Encoder(0)->CommandList->Items(0)->ChannelCount();
        e.RepeatTimer->OnTimer(e.RepeatTimer);
        if (EncodersList().Encoder(0)->CommandList->Items(0)->ChannelCount() != count) stepsAt.push_back(tick * 50);
    }
    // The press steps at once. Then come two steps 300 ms apart, three at 200, three at 100, and
    // from 1500 ms on one step with each tick of 50.
    EXPECT_EQ(stepsAt, (std::vector<int32_t>{0, 300, 600, 800, 1000, 1200, 1300, 1400, 1500, 1550, 1600, 1650}));
    paneltest::Touch(e, *e.IncButton, TTouchAction::Up);
    // The timer is checked after one more tick following the release, since it is the tick that
    // may find the button up and stop the timer.
    e.RepeatTimer->OnTimer(e.RepeatTimer);
    EXPECT_FALSE(e.RepeatTimer->Enabled()) << "released, the timer stops";
}

// Listens to controller changes while the button is down. The fader is moved before, twice during
// and once after the hold, and just one command may come of it.
TEST_F(EncoderEditorFormTest, CaptureWhileHeldAddsAFaderOnce) {
    TEncoderEditorForm& e = Open(1);
    tChannel* input = Console()->FindChannel(ctInputs, 3);
    ASSERT_NE(input, nullptr);
    tController& fader = *input->FindController(mtFader, 0, FaderParameter);
    // Sets the output and announces the change by hand, so the editor hears of a moved fader
    // without a surface or a channel form.
    const auto move = [&](float To) {
        fader.OutputValue = To;
        ControllerChangeListeners().Announce(tControllerChange{fader, true});
    };
    const tEncoderCommandList& commands = *EncodersList().Encoder(1)->CommandList;
    move(0.3f);
    EXPECT_EQ(commands.Count(), 1) << "not held";
    Reach(e, *e.CaptureButton);
    // Down without Up keeps the button held over the moves; a Tap would release it before the
    // first one.
    paneltest::Touch(e, *e.CaptureButton, TTouchAction::Down);
    ASSERT_EQ(e.CaptureButton->Value(), 1);
    move(0.4f);
    move(0.5f);
    ASSERT_EQ(commands.Count(), 2);
    EXPECT_EQ(commands.Items(1)->CommandGroup(), ctInputs);
    EXPECT_EQ(commands.Items(1)->ControlID().IDhi(), ChannelIDOfIndex(ctInputs, 3));
    EXPECT_EQ(commands.Items(1)->ControlID().Module, mtFader);
    EXPECT_EQ(RowTexts(e, 2)[1], "3");
    EXPECT_EQ(e.SelectionGrid->Row(), 2);
    // The capture inserts the finished record in one message, unlike a pick from the tree, which
    // inserts first and edits after. 65537 is 1 * 65536 + 1: encoder 1, its second command.
    EXPECT_EQ(Sent, Msgs{"512/201 65537 [16 bytes]"});
    paneltest::Touch(e, *e.CaptureButton, TTouchAction::Up);
    EXPECT_EQ(e.CaptureButton->Value(), 0);
    move(0.6f);
    EXPECT_EQ(commands.Count(), 2);
}

// The same rotary does different things by mode: it takes the encoder, gives it back when touched
// again, or in test mode turns the controls the encoder drives.
TEST_F(EncoderEditorFormTest, RotariesAssignAndRemoveTheEncoderAndInTestModeTurnItsControls) {
    const tEncoderCommandRec cmd = FaderCommand(1, 2, 0);
    CommandList().Execute(EncoderCommandSection, ecNewEncoder, 4, 0, false);
    EncoderCommandListCommand(ecInsertCommand, EncoderCommandIndex(4, 0), &cmd, false);
    RenameEncoderCommand(4, "Fader 2", false);
    TEncoderEditorForm& e = Open(4);
    tEncodersList& list = EncodersList();
    // Right rotary 2 is surface 2's second rotary.
    Tap(e, *e.Rotaries[2][1]);
    EXPECT_EQ(list.DefaultAssignment[2][1], list.Encoder(4));
    EXPECT_EQ(e.RotaryLabels[2][1]->Caption(), "Fader 2");
    EXPECT_EQ(e.Rotaries[2][1]->GlyphIndex(), 1);
    EXPECT_EQ(e.Grid->Cells(1, 5), "R2 ");
    Tap(e, *e.RotaryInfinity);
    EXPECT_EQ(list.InfinityAssignment, list.Encoder(4));
    EXPECT_EQ(e.InfinityAssignmentLabel->Caption(), "Fader 2");
    EXPECT_EQ(e.Grid->Cells(1, 5), "R2 oo ");
    // The rotary's place is packed as surface * 256 + rotary: 2 * 256 + 1 = 513. The infinity
    // rotary is a single place, so its value is 0.
    EXPECT_EQ(Sent, (Msgs{"512/213 4 513", "512/216 4 0"}));
    // Touched again: removed.
    Tap(e, *e.Rotaries[2][1]);
    EXPECT_EQ(list.DefaultAssignment[2][1], nullptr);
    EXPECT_EQ(e.RotaryLabels[2][1]->Caption(), "");

    // Test mode: a touch assigns nothing, a turn steps input 2's fader.
    Tap(e, *e.TestButton);
    EXPECT_EQ(e.TestButton->Value(), 1);
    EXPECT_EQ(e.AssignButton->Value(), 0);
    Sent.clear();
    tController& fader = *Console()->FindChannel(ctInputs, 2)->FindController(mtFader, 0, FaderParameter);
    ASSERT_NE(fader.CurrentResponseLUT, nullptr);
    const tResponseLUT& lut = *fader.CurrentResponseLUT;
    // The fader is put exactly on entry 100 of its response table, because a turn moves by table
    // entries: three pixels must end on entry 103. A start between two entries would make the
    // result depend on rounding.
    fader.SetFromSurfaceNow(false, lut[100]);
    paneltest::Settle();
    Turn(e, *e.RotaryInfinity, 3);
    paneltest::Settle();
    EXPECT_EQ(fader.Value, lut[103]);
    EXPECT_EQ(list.InfinityAssignment, list.Encoder(4)) << "the touch of the turn assigned nothing";
    // This rotary was emptied above, so a turn of it has to leave the fader at entry 103.
    Turn(e, *e.Rotaries[2][1], 3);   // nothing there now
    paneltest::Settle();
    EXPECT_EQ(fader.Value, lut[103]);
}

// The panel works on the selected channel's own slots, not on the surfaces' default assignment. It
// answers touches just while the assign action is on; otherwise a bevel covers it.
TEST_F(EncoderEditorFormTest, TheChannelPanelAssignsToTheSelectedChannelsSlots) {
    tChannel* input = Console()->FindChannel(ctInputs, 4);
    ASSERT_NE(input, nullptr);
    TEncoderEditorForm& e = Open(1);
    // The editor follows the last assigned channel.
    Console()->SetLastAssignedChannel(input, 0);
    EXPECT_EQ(e.SelectedChannel, input);
    EXPECT_EQ(e.AssignChannelNameLabel->Caption(), "Ch4 " + input->DataRec.Title.str());
    Sent.clear();
    Tap(e, *e.ChannelRotaries[2]);
    EXPECT_EQ(input->DataRec.EncoderMacros[2].Item, nullptr) << "covered, the panel takes no touch";
    Tap(e, *e.AssignToChannelButton);
    EXPECT_EQ(e.Action, TEncoderEditorForm::eaAssignToChannel);
    EXPECT_FALSE(e.AssignChannelHideBevel->Visible());
    Tap(e, *e.ChannelRotaries[2]);
    EXPECT_EQ(input->DataRec.EncoderMacros[2].Item, EncodersList().Encoder(1));
    EXPECT_EQ(e.ChannelRotaryLabels[2]->Caption(), "Aux 2");
    EXPECT_EQ(e.ChannelRotaries[2]->GlyphIndex(), 1);
    Tap(e, *e.ChannelRotaries[2]);
    EXPECT_EQ(input->DataRec.EncoderMacros[2].Item, nullptr);
    // The index is the encoder, with -1 for removing, and the value packs the place as channel ID
    // * 65536 + slot, here slot 2 counted from 0.
    EXPECT_EQ(Sent, (Msgs{"512/214 1 " + std::to_string(input->DataRec.ID * 65536 + 2),
                          "512/214 -1 " + std::to_string(input->DataRec.ID * 65536 + 2)}));
    Tap(e, *e.AssignToChannelButton);
    EXPECT_EQ(e.Action, 0);
    EXPECT_TRUE(e.AssignChannelHideBevel->Visible());
}

// First deletes two marked encoders through the panel, then has the edited encoder deleted by a
// command while the editor still points to it.
TEST_F(EncoderEditorFormTest, DeleteMarksEncodersOnTheListAndConfirmDeletesThem) {
    TEncoderEditorForm& e = Open(1);
    Tap(e, *e.DeleteButton);
    EXPECT_EQ(e.Action, TEncoderEditorForm::eaDelete);
    EXPECT_EQ(e.CurrentEncoder, nullptr) << "the editor clears at once";
    EXPECT_EQ(e.EncoderName->Caption(), "");
    EXPECT_TRUE(e.SelectPanel->Visible());
    TouchCell(e, *e.Grid, 0, 2);
    TouchCell(e, *e.Grid, 0, 3);
    ASSERT_TRUE(e.SelectConfirmButton->Enabled());
    // The button sits on the select panel, so its offset has to be added to the panel's; Tap would
    // aim at the wrong place.
    TapInside(e, *e.SelectConfirmButton);
    ASSERT_EQ(EncodersList().Count(), 2);
    EXPECT_EQ(EncodersList().Encoder(1)->Name.str(), "Aux 4");
    // Both messages say index 1: once encoder 1 is gone, the one marked at index 2 has moved down
    // to 1. Peers that apply them in this order delete the same two encoders.
    EXPECT_EQ(Sent, (Msgs{"512/212 1 0", "512/212 1 0"}));
    EXPECT_EQ(e.Action, 0);
    EXPECT_FALSE(e.SelectPanel->Visible());
    EXPECT_EQ(e.Grid->Cells(0, 2), "Aux 4");
    EXPECT_EQ(e.RotaryLabels[0][1]->Caption(), "") << "the deleted encoders left the rotaries";
    // The rotaries hold the encoder itself and not its index: Aux 4 moved from index 3 to 1 and is
    // still on the fourth rotary.
    EXPECT_EQ(e.RotaryLabels[0][3]->Caption(), "Aux 4");

    // The edited encoder deleted elsewhere: the editor lets it go before it is freed.
    TouchCell(e, *e.Grid, 0, 2);
    ASSERT_EQ(e.CurrentEncoder, EncodersList().Encoder(1));
    CommandList().Execute(EncoderCommandSection, ecDeleteEncoder, 1, 0, false);
    MainThreadQueue().Drain();
    EXPECT_EQ(e.CurrentEncoder, nullptr);
    EXPECT_EQ(e.SelectionGrid->Cells(3, 1), "");
    EXPECT_EQ(e.Grid->Cells(0, 2), "");
    // With no current encoder both buttons have nothing to act on: they must neither crash nor
    // touch the one encoder left.
    Tap(e, *e.IncButton);
    Tap(e, *e.RemoveButton);
    EXPECT_EQ(EncodersList().Count(), 1);
}

// Compares the painted window with stored pictures in two states. A range command and the infinity
// assignment are made first so that the picture shows more than the default content.
TEST_F(EncoderEditorFormTest, TheDrawnWindow) {
    const tEncoderCommandRec cmd = FaderCommand(1, 2, 3);
    EncoderCommandListCommand(ecInsertCommand, EncoderCommandIndex(0, 1), &cmd, false);
    CommandList().Execute(EncoderCommandSection, ecAssignInfinity, 0, 0, false);
    TEncoderEditorForm& e = Open(0);
    Form->Show();
    e.SetBounds(0, 0, e.Width(), e.Height());
    e.PaintNow();
    testsupport::ExpectMatchesReference(e.Snapshot(), testsupport::MacrosPicturesFolder() + "encoder_editor.png", 60,
                                        "ZX_WRITE_MACROS_PICTURES");

    // The channel panel uncovered, on a channel with an encoder in its second slot.
    tChannel* input = Console()->FindChannel(ctInputs, 2);
    // The value is channel ID * 65536 + slot, so + 1 is the second slot. Channel and action are
    // then set by direct calls, not touches, which would leave the form moved to the side.
    AssignChannelEncoderCommand(0, input->DataRec.ID * 65536 + 1, false);
    e.SetChannel(input);
    e.SetAction(TEncoderEditorForm::eaAssignToChannel);
    e.PaintNow();
    testsupport::ExpectMatchesReference(e.Snapshot(), testsupport::MacrosPicturesFolder() + "encoder_editor_channel.png",
                                        60, "ZX_WRITE_MACROS_PICTURES");
}

// With channel section 1 of a surface on the emulator (port 1): what the editor assigns is what
// the surface's encoders show and turn.
class EncoderEditorOnASurface : public EncoderEditorFormTest {
protected:
    void SetUp() override {
        EncoderEditorFormTest::SetUp();
        ASSERT_TRUE(Master.Connect(0));
        ASSERT_TRUE(Unit.Connect(1));
        // The surface list owns the surface; S just points to it and is invalid once TearDown
        // clears the list.
        S = &AddSurface(std::make_unique<tSurface>(1, true));
        S->AYTTimerCount = 100000;   // no keep-alive in between
        const std::string file = WriteSession("encoders-surface.ses", 14);
        Form->LoadSession(file);
        paneltest::Settle();
        ASSERT_EQ(LoadConsoleSession(file), 0);
        paneltest::Settle();
        MainThreadQueue().Drain();
        ASSERT_NE(SurfaceFormOf(1), nullptr);
        // Throws away what the connection and the session load have sent, so the tests start with
        // an empty wire.
        Master.Drain();
        Unit.Drain();
    }
    void TearDown() override {
        // The editor goes first, then the surface and last its connections. The base TearDown
        // looks for the editor again and finds none.
        if (TEncoderEditorForm* e = EncoderEditorForm()) e->Free();
        Surfaces().clear();
        Master.Disconnect();
        Unit.Disconnect();
        EncoderEditorFormTest::TearDown();
    }
    std::string UnitWire() {
        // The surface is served first so that output still waiting reaches the emulator. Reading
        // also empties the wire, so calling this and ignoring the result discards the output so
        // far.
        S->ServiceConnections();
        return Unit.ReadAll();
    }
    testsupport::tSurfaceEmulator Master, Unit;
    tSurface* S = nullptr;
};

// Follows one encoder all the way round: assigned in the editor, named on the surface, turned from
// the surface, and at last turned from the editor on the surface's selected channel.
TEST_F(EncoderEditorOnASurface, AnEncoderAssignedInTheEditorIsNamedOnTheSurfaceAndTurnedFromIt) {
    const tEncoderCommandRec cmd = FaderCommand(1, 2, 0);
    CommandList().Execute(EncoderCommandSection, ecNewEncoder, 4, 0, false);
    EncoderCommandListCommand(ecInsertCommand, EncoderCommandIndex(4, 0), &cmd, false);
    RenameEncoderCommand(4, "Fader 2", false);
    paneltest::Settle();
    UnitWire();
    TEncoderEditorForm& e = Open(4);
    // Left rotary 1: surface 1's first encoder.
    Tap(e, *e.Rotaries[0][0]);
    paneltest::Settle();
    // Row 0 of the editor's rotaries is stored under surface 1 here, so the indexes of Rotaries
    // and DefaultAssignment are not the same thing.
    ASSERT_EQ(EncodersList().DefaultAssignment[1][0], EncodersList().Encoder(4));
    EXPECT_NE(UnitWire().find(ToHex(Hex("25 06 01 46 61 64 65 72 20 32"))), std::string::npos)
        << "the name on the first encoder's display";

    tController& fader = *Console()->FindChannel(ctInputs, 2)->FindController(mtFader, 0, FaderParameter);
    const tResponseLUT& lut = *fader.CurrentResponseLUT;
    fader.SetFromSurfaceNow(false, lut[100]);
    paneltest::Settle();
    Unit.UnitSends(*S, "04 37 4b 03 89");
    paneltest::Settle();
    EXPECT_EQ(fader.Value, lut[103]) << "the surface's turn";

    // Input 2 selected on surface 1 and the encoder in its slot 2: the editor's channel rotary
    // turns it for that surface.
    SurfaceFormOf(1)->SwitchSurfaceBank(1, 1);
    ChannelBanks()->Bank(BankLayoutCurrentChannel(1))->AssignedStrip = 2;
    paneltest::Settle();
    tChannel* input = Console()->FindChannel(ctInputs, 2);
    // Makes sure that the bank and strip set above really select input 2 on surface 1; otherwise a
    // failed turn below could not be told from a wrong selection.
    ASSERT_EQ(SurfaceCalls().SelectedStripChannel(1), input);
    AssignChannelEncoderCommand(4, input->DataRec.ID * 65536 + 1, false);
    e.SetChannel(input);
    // Continues from entry 103 where the surface's turn left the fader: two pixels back give 101.
    Turn(e, *e.ChannelRotaries[1], -2);
    paneltest::Settle();
    EXPECT_EQ(fader.Value, lut[101]);
    UnitWire();
}

} // namespace

} // namespace zx::test_EncoderEditorFormTest
