// The automation editor wired as the program is: its rows' widgets by kind and height, the
// Safe button's values and colours, the pan label's parts, the layout limits, and the Rec,
// Play and Safe buttons clicked with the mouse.
#include <gtest/gtest.h>

#include "foundation/AutomationServices.h"
#include "foundation/ChannelQueries.h"
#include "foundation/Controller.h"
#include "foundation/Globals_Formats.h"
#include "foundation/Globals_Models.h"
#include "foundation/Module.h"
#include "foundation/SessionState.h"
#include "platform/widgets/Input.h"
#include "snapshots/forms/MixEditorForm.h"
#include "surfaces/Surfaces.h"
#include "snapshots/AutoChannels.h"
#include "snapshots/AutomationEvents.h"
#include "snapshots/AutomationPlay.h"
#include "snapshots/MixEditor.h"
#include "tests/session/MainUnitTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_MixEditorFormTest {

using namespace zx;
using namespace zx::mainunittest;

namespace {

// Tests the automation editor from its parts up to the whole window. The Safe button and the pan
// label are checked alone; the window tests then run on a console with two inputs, whose rows are
// built before the editor opens. A row's index is shared by AutoChannels and the editor's
// NamePanels, so a test finds a panel through the AutoChannel of its channel or group. Clicks go
// in at the widgets, and the results are read from the automation state as well as from the lamps.
// Row changes made by a click are checked after the main thread queue has been drained.
TEST(SafeButton, ValueColoursAndTextFollowTheSummary) {
    auto b = MakeOwned<tSafeButton>(nullptr);
    const TColor off = b->Color();
    // Flags, scope only -> value; fill by value modulo 3; text by value.
    const struct {
        // In the scope-only rows, bits 0 and 1 give 0, 1 or 2 and bit 2 adds 3. Flags 3 give 1 and
        // flags 2 give 2, while bit 0 alone gives 0; with bit 2 added, flags 5 give 3 and flags 6
        // give 5.
        uint8_t Flags;
        // Matters for flags 4, where neither low bit is set: 3 when true, 5 when false.
        bool ScopeOnly;
        int32_t Value;
        // Value 4 leaves 1 modulo 3, so it has the fill of value 1, but its text is aqua instead
        // of white. Value 5 shares yellow with value 2 and differs by its blue text.
        TColor Fill, Text;
    } cases[] = {
        {0, true, 0, off, clWhite},          {1, true, 0, off, clWhite},
        {3, true, 1, 0x008080, clWhite},     {2, true, 2, clYellow, clBlack},
        {4, false, 5, clYellow, clBlue},     {4, true, 3, off, clAqua},
        {5, true, 3, off, clAqua},           {7, false, 4, 0x008080, clAqua},
        {6, true, 5, clYellow, clBlue},
    };
    for (const auto& c : cases) {
        b->SetSafe(c.Flags, c.ScopeOnly);
        EXPECT_EQ(b->Value(), c.Value) << int(c.Flags);
        EXPECT_EQ(b->FillColour(), c.Fill) << int(c.Flags);
        EXPECT_EQ(b->TextColour(), c.Text) << int(c.Flags);
        EXPECT_EQ(b->Font().Color(), c.Text) << int(c.Flags);
    }
    // Replaces the yellow that value 2 had in the table.
    b->OnColour = clRed;
    b->SetValue(2);
    EXPECT_EQ(b->FillColour(), clRed);
    EXPECT_EQ(b->Caption(), "S");

    // A touch fires once on the first touch and leaves the value to the summary.
    int touches = 0, changes = 0;
    b->OnTouch = [&](TObject*) { ++touches; };
    b->OnChange = [&](TObject*) { ++changes; };
    b->Touch(1, 1);
    b->Touch(2, 2);
    b->Release();
    b->Release();
    EXPECT_EQ(touches, 1);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(b->Value(), 2);
    // Both touches were released above, so a count that stays at 1 is due to the disabled state
    // and not to a touch still held.
    b->SetEnabled(false);
    b->Touch(1, 1);
    EXPECT_EQ(touches, 1);
}

TEST(AutoPanLabel, TheTextSplitsIntoMainUpperAndLower) {
    // \x01 starts the upper part and \x02 the lower, and either may be missing. The F and B case
    // is written as separate literals because a hex escape takes in all the hex digits that
    // follow: \x01F would be one character. L and R are no hex digits and can follow directly.
    const struct {
        std::string Text, Main, Upper, Lower;
    } cases[] = {
        {"Pan\x01L\x02R", "Pan", "L", "R"},
        {"Pan\x01" "F\x02" "B", "Pan", "F", "B"},
        {"LCR Blend", "LCR Blend", "", ""},
        {"Pan\x02R", "Pan", "", "R"},
        {"Pan\x01L", "Pan", "L", ""},
        {"", "", "", ""},
    };
    for (const auto& c : cases) {
        const auto p = tAutoPanLabel::SplitParts(c.Text);
        EXPECT_EQ(p.Main, c.Main) << c.Text;
        EXPECT_EQ(p.Upper, c.Upper) << c.Text;
        EXPECT_EQ(p.Lower, c.Lower) << c.Text;
    }
}

// Gives each test a main form and a console with two inputs, both shown as rows, but leaves the
// editor closed, so that a test can set zoom, row height or modes before it calls Opened.
class MixEditorWindow : public MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        MakeForm();
        sessiontest::BuildConsole(14, treetest::SmallRec({2}, {}, {}));
        EventsList().ClearEvents();
        // Group 1 holds the inputs. Bit 1 of AutomationView (value 2) shows a channel's row, and
        // folding the heading clears it again. The rows are built from these flags, so the rebuild
        // has to come after them.
        for (tGroup* g : *Console())
            if (g->ID == 1)
                for (tChannel* ch : *g) ch->DataRec.AutomationView = 2;
        RebuildAutoChannels();
    }
    void TearDown() override {
        // The editor goes first, while the form and console it was opened on are still there.
        CloseMixEditor();
        MainFormFixture::TearDown();
    }
    static TMixEditorForm& Opened() {
        TMixEditorForm* f = ShowMixEditor();
        EXPECT_NE(f, nullptr);
        f->SetBounds(0, 0, f->Width(), f->Height());
        return *f;
    }
    // Counts from 0, so with this console n is 0 or 1.
    static tChannel& Input(int n) {
        for (tGroup* g : *Console())
            if (g->ID == 1) return *g->Items(n);
        throw std::logic_error("no inputs");
    }
    // Parameter 33 is the fader itself, and the Safe test passes 34 for its mute. A missing module
    // or controller throws, which ends the test there instead of handing back a null reference.
    static tController& Fader(int n, uint8_t Parameter = 33) {
        tModule* m = Input(n).FindFirstModule(mtFader);
        tController* c = m ? m->FindController(0, Parameter) : nullptr;
        if (!c) throw std::logic_error("no fader");
        return *c;
    }
};

TEST_F(MixEditorWindow, OpeningAndClosingMarkTheEditorAndItFollowsTheNotifications) {
    EXPECT_FALSE(MixEditor().Open);
    TMixEditorForm& f = Opened();
    EXPECT_TRUE(MixEditor().Open);
    // A second call hands back the open editor and makes no new one.
    EXPECT_EQ(ShowMixEditor(), &f);
    EXPECT_EQ(f.Caption().empty() ? f.TitleLabel1->Caption() : f.TitleLabel1->Caption(), "Automation Editor");
    EXPECT_EQ(f.EventsLabel->Caption(), std::to_string(EventsList().EventsCount) + " events");
    EXPECT_EQ(f.MouseTimeLabel->Caption(), "00:00:00:00");
    EXPECT_EQ(MixEditor().Width, f.Timeline->Width());
    EXPECT_GE(MixEditorView().NamesWidth, MixEditor().MinNamesWidth);
    EXPECT_LE(MixEditorView().NamesWidth, MaxNamesWidth);
    EXPECT_EQ(f.NamesPanel->Width(), MixEditorView().NamesWidth);

    // Undo: enabled while an edit is pending; the button undoes it through command 1100/219.
    EXPECT_FALSE(f.UndoButton->Enabled());
    // Writing the field tells no button about it; EnableUndoButtons makes the editor look at the
    // pending state.
    AutomationUndo().FirstShift.Offset = 100;
    EnableUndoButtons();
    EXPECT_TRUE(f.UndoButton->Enabled());
    MouseClick(*f.UndoButton);
    EXPECT_FALSE(AutomationUndo().Pending());
    EXPECT_FALSE(f.UndoButton->Enabled());

    // Loop and the write buttons.
    LoopChanged(true);
    EXPECT_EQ(f.LoopButton->Value(), 1);
    LoopChanged(false);
    EXPECT_EQ(f.LoopButton->Value(), 0);
    // Bit 3 enables both write buttons, but not before UpdateWriteButtons has run.
    ConsoleMapGlobals().ConsoleRec.AutomationOptions |= 0x0008;
    UpdateWriteButtons();
    EXPECT_TRUE(f.WriteToStartButton->Enabled());
    EXPECT_TRUE(f.WriteToEndButton->Enabled());
    // A surface is added so that there is a master section whose lamp can be watched. The
    // reference ends with Surfaces().clear() below.
    tMasterSection& master = *AddSurface(std::make_unique<tSurface>(0)).MasterSection();
    MouseClick(*f.WriteToEndButton);
    EXPECT_EQ(MixEditorView().WriteToEndOn, 1);
    EXPECT_TRUE(master.RecToEndSwitch.LED);   // the master section's key follows the switch
    Surfaces().clear();
    ConsoleMapGlobals().ConsoleRec.AutomationOptions = 0;
    UpdateWriteButtons();
    EXPECT_FALSE(f.WriteToStartButton->Enabled());

    // The mouse over the timeline shows its time.
    MixEditorView().Zoom = 64;
    MixEditorView().ScrollX = 0;
    SimulateMouse(*f.Timeline, TMouseAction::Move, mbLeft, 25, 5);
    EXPECT_EQ(f.MouseTimeLabel->Caption(), TimecodeText(uint32_t(PixelToTime(25)), false));
    EXPECT_NE(f.MouseTimeLabel->Caption(), "00:00:00:00");

    // The editor is gone after this, so f must not be used any more.
    CloseMixEditor();
    EXPECT_EQ(MixEditorForm(), nullptr);
    EXPECT_FALSE(MixEditor().Open);
}

TEST_F(MixEditorWindow, EachRowGetsTheWidgetsOfItsKind) {
    // Set before the editor opens, because the row's buttons take their first values from the
    // channel's mode.
    Input(1).NominalAutoMode = amPlay;
    TMixEditorForm& f = Opened();
    tAutoChannels& rows = AutoChannels();
    ASSERT_EQ(int32_t(f.NamePanels.size()), rows.Count());

    const tAutoNamePanel& lane = *f.NamePanels[0];
    EXPECT_EQ(lane.AutoLabel->Caption(), "Snapshots");
    EXPECT_EQ(lane.FoldButton, nullptr);
    EXPECT_EQ(lane.ChannelNumberLabel, nullptr);

    // A group's AutoChannel is the row of its heading, as a channel's is the row of the channel.
    const tAutoNamePanel& heading = *f.NamePanels[size_t(dynamic_cast<tGroup*>(Input(0).Parent)->AutoChannel)];
    ASSERT_NE(heading.FoldButton, nullptr);
    EXPECT_EQ(heading.FoldButton->Value(), 1);   // unfolded: its channels are shown
    EXPECT_EQ(heading.ChannelNumberLabel, nullptr);
    EXPECT_EQ(heading.AutoLabel->Caption(), dynamic_cast<tGroup*>(Input(0).Parent)->Name.str());

    const tAutoNamePanel& fader = *f.NamePanels[size_t(Input(1).AutoChannel)];
    ASSERT_NE(fader.ChannelNumberLabel, nullptr);
    EXPECT_EQ(fader.ChannelNumberLabel->Caption(), GetFormattedNumber(Input(1)));
    EXPECT_EQ(fader.AutoLabel->Caption(), Input(1).DataRec.Title.str());
    EXPECT_EQ(fader.FoldButton, nullptr);
    EXPECT_EQ(fader.SafeButton->Caption(), "S");
    // It starts in its channel's mode.
    EXPECT_EQ(fader.RecButton->Value(), 0);
    EXPECT_EQ(fader.PlayButton->Value(), 1);

    // Sizes by row height: pictures, font, buttons at most 35 square.
    const struct {
        // The button side is the smaller of row height and 35: 30 gives 30, 60 gives 35. Fonts and
        // picture sets change in steps instead; one pixel from 14 to 15 moves the set from 0 to
        // 100 and the font from 5 to 7.
        int32_t Height, PictureSize, PictureSet, FontSize, Button;
    } cases[] = {{14, 0, 0, 5, 14}, {15, 0, 100, 7, 15}, {20, 1, 200, 8, 20}, {30, 2, 200, 10, 30}, {60, 2, 200, 12, 35}};
    for (const auto& c : cases) {
        MixEditorView().RowHeight = uint16_t(c.Height);
        RebuildAutoChannels();
        // Looked up anew in each pass, so that no panel reference is kept across a rebuild.
        const tAutoNamePanel& p = *f.NamePanels[size_t(Input(1).AutoChannel)];
        EXPECT_EQ(p.Height(), c.Height);
        EXPECT_EQ(p.PictureSize, c.PictureSize) << c.Height;
        EXPECT_EQ(p.PictureOffset, c.PictureSet) << c.Height;
        EXPECT_EQ(p.AutoLabel->Font().Size(), c.FontSize) << c.Height;
        EXPECT_EQ(p.RecButton->Width(), c.Button) << c.Height;
        EXPECT_EQ(p.SafeButton->Height(), c.Button) << c.Height;
        EXPECT_LE(p.AutoLabel->Height(), 24);
        // The Safe button ends flush with the panel's right edge at each height.
        EXPECT_EQ(p.SafeButton->Left() + p.SafeButton->Width(), p.Width());
    }
    MainThreadQueue().Drain();
}

TEST_F(MixEditorWindow, TheFoldButtonHidesAndShowsAHeadingsChannels) {
    TMixEditorForm& f = Opened();
    const int32_t before = int32_t(f.NamePanels.size());
    tGroup* inputs = dynamic_cast<tGroup*>(Input(0).Parent);
    MouseClick(*f.NamePanels[size_t(inputs->AutoChannel)]->FoldButton);
    // The click leaves the change of rows to the queue; before this the panels need not match the
    // new fold state.
    MainThreadQueue().Drain();
    EXPECT_EQ(Input(0).DataRec.AutomationView & 2, 0);
    // A hidden channel has row -1, so its AutoChannel must not be used as an index into
    // NamePanels.
    EXPECT_EQ(Input(0).AutoChannel, -1);
    EXPECT_EQ(int32_t(f.NamePanels.size()), before - 2);   // both inputs hidden
    // Fetched again, since the rows have been built anew. The heading itself stays when its
    // channels are folded.
    const tAutoNamePanel& heading = *f.NamePanels[size_t(inputs->AutoChannel)];
    EXPECT_EQ(heading.FoldButton->Value(), 0);
    MouseClick(*heading.FoldButton);
    MainThreadQueue().Drain();
    EXPECT_EQ(int32_t(f.NamePanels.size()), before);
    EXPECT_NE(Input(1).AutoChannel, -1);
}

TEST_F(MixEditorWindow, ZoomAndScrollKeepToTheirLimits) {
    // One step from the lower limit: zooming in halves 2 to 1, and the button then goes off.
    // Further down, 8192 doubles to 16384, the upper limit.
    MixEditorView().Zoom = 2;
    TMixEditorForm& f = Opened();
    tMixEditorView& v = MixEditorView();
    ASSERT_TRUE(f.ZoomInButton->Enabled());
    MouseClick(*f.ZoomInButton);
    EXPECT_EQ(v.Zoom, 1);
    EXPECT_FALSE(f.ZoomInButton->Enabled());
    EXPECT_EQ(f.SpanLabel->Caption(), SpanText(f.Timeline->Width(), 1));
    v.Zoom = 8192;
    // Zoom was written directly, so Layout has to run before the buttons and the scroller agree
    // with it.
    f.Layout();
    MouseClick(*f.ZoomOutButton);
    EXPECT_EQ(v.Zoom, 16384);
    EXPECT_FALSE(f.ZoomOutButton->Enabled());
    EXPECT_TRUE(f.ZoomInButton->Enabled());
    EXPECT_EQ(f.SpanLabel->Caption(), SpanText(f.Timeline->Width(), 16384));

    // One scroll step in pixels, and the scroller over the whole day.
    v.Zoom = 64;
    f.Layout();
    const int32_t stepPx = f.ScrollStepPixels();
    // Adding 63 before dividing by 64 rounds up to whole pixels: a product of 65 gives 2, not 1.
    EXPECT_EQ(stepPx, (ScrollStep(64, Session().FramesPerSecond) * 4 + 63) / 64);
    // Position and page are whole steps, so the end of the scroller may fall short of the day by
    // up to one step.
    EXPECT_EQ(f.HScroller->MaxValue() * stepPx + f.HScroller->PageSize() * stepPx >= DayPixels(64) - stepPx, true);
    f.HScroller->SetValue(3);
    // The handler is called directly here; position 3 then means three steps, not three pixels.
    f.HScrollerChange(f.HScroller);
    EXPECT_EQ(v.ScrollX, 3 * stepPx);

    // Rows: zoom out down to 14; whole rows, the first limited to those that do not fit.
    v.RowHeight = 15;
    f.GetValues();
    ASSERT_TRUE(f.RowsZoomOutButton->Enabled());
    MouseClick(*f.RowsZoomOutButton);
    EXPECT_EQ(v.RowHeight, 14);
    EXPECT_FALSE(f.RowsZoomOutButton->Enabled());
    MainThreadQueue().Drain();
    v.RowHeight = 60;
    // A low window with rows 60 high makes sure that some rows do not fit, which the clamp below
    // needs.
    f.SetBounds(0, 0, f.Width(), 240);
    RebuildAutoChannels();
    const int32_t count = AutoChannels().Count();
    const int32_t fit = f.Timeline->Height() / 60;
    ASSERT_GT(count, fit);
    // Far past the end on purpose. Layout pulls it back to count - fit, so the last row is still
    // shown: with 10 rows and room for 3 it would be 7.
    v.FirstRow = 100;
    f.Layout();
    EXPECT_EQ(v.FirstRow, count - fit);
    EXPECT_EQ(f.VScroller->MaxValue(), count - fit);
    EXPECT_TRUE(f.NamePanels[size_t(count - 1)]->Visible());
    EXPECT_FALSE(f.NamePanels[0]->Visible());
    // Panels are placed relative to the first shown row, and those above it are hidden.
    EXPECT_EQ(f.NamePanels[size_t(v.FirstRow)]->Top(), 0);
    MainThreadQueue().Drain();
}

TEST_F(MixEditorWindow, RecPlayAndSafeClickedOnARowChangeItsAutomationAndShowTheLamps) {
    TMixEditorForm& f = Opened();
    // The snapshot lane: its buttons step the lane's mode by the tables.
    tAutoNamePanel& lane = *f.NamePanels[0];
    ASSERT_LE(SnapshotList().CurrentAutoMode, amOff);   // none yet counts as Off
    const struct {
        bool Rec;
        int32_t Mode, RecLamp, PlayLamp;
    } steps[] = {
        {false, amPlay, 0, 1},    // Play: Off -> Play
        {true, amRecord, 1, 1},   // Rec: Play -> Ready, which the lane takes as record and play
        {true, amWrite, 1, 0},    // Rec: -> Write
        {false, amPlay, 0, 1},    // Play: Write -> Play
    };
    // Each step starts from the mode the one before it left, so the order of the table is part of
    // the test.
    for (const auto& s : steps) {
        MouseClick(s.Rec ? *lane.RecButton : *lane.PlayButton);
        EXPECT_EQ(SnapshotList().CurrentAutoMode, s.Mode);
        EXPECT_EQ(EventsList().SnapshotAutomationControl()->AutoMode, s.Mode);
        EXPECT_EQ(lane.RecButton->Value(), s.RecLamp) << s.Mode;
        EXPECT_EQ(lane.PlayButton->Value(), s.PlayLamp) << s.Mode;
    }
    // Safe in Play: the lane is safe and its mode stays.
    MouseClick(*lane.SafeButton);
    EXPECT_TRUE(SnapshotList().AutoSafe);
    EXPECT_EQ(lane.SafeButton->Value(), 2);
    // While the lane is safe, Rec changes neither mode nor lamp.
    MouseClick(*lane.RecButton);
    EXPECT_EQ(SnapshotList().CurrentAutoMode, amPlay);
    EXPECT_EQ(lane.RecButton->Value(), 0);
    MouseClick(*lane.SafeButton);
    EXPECT_FALSE(SnapshotList().AutoSafe);
    EXPECT_EQ(lane.SafeButton->Value(), 0);

    // A fader row's Safe button makes the whole channel safe; the heading and the console's
    // button show the group partly safe.
    tController& fader = Fader(0);
    tController& mute = Fader(0, 34);
    // Both controls start in Play, so the click has two to make safe; the row belongs to the
    // channel, not to the fader alone.
    fader.AutoMode = mute.AutoMode = amPlay;
    const int32_t row = Input(0).AutoChannel;
    ASSERT_GE(row, 0);
    tAutoNamePanel& p = *f.NamePanels[size_t(row)];
    MouseClick(*p.SafeButton);
    EXPECT_TRUE(fader.AutoSafe());
    EXPECT_TRUE(mute.AutoSafe());
    EXPECT_EQ(p.SafeButton->Value(), 2);
    EXPECT_EQ(p.SafeButton->FillColour(), p.SafeButton->OnColour);
    const tAutoNamePanel& heading = *f.NamePanels[size_t(dynamic_cast<tGroup*>(Input(0).Parent)->AutoChannel)];
    // One of the two inputs is safe, which makes the group mixed: 1, where the fully safe row
    // shows 2.
    EXPECT_EQ(heading.SafeButton->Value(), 1);
    EXPECT_EQ(f.GlobalSafeButton->Value(), AutoChannels().ConsoleSafeValue);
    EXPECT_NE(f.GlobalSafeButton->Value(), 0);
    MouseClick(*p.SafeButton);
    EXPECT_FALSE(fader.AutoSafe());
    EXPECT_EQ(p.SafeButton->Value(), 0);

    // A row armed to record flashes its Rec lamp with the editor's flash timer.
    AutoChannels().IndicateMode(row, amReady);
    EXPECT_EQ(p.RecButton->Value(), 3);
    f.FlashTimer->Fire();
    // The test does not fix which phase comes first. The two lamp values must differ and add up to
    // 3, as 3 and 0 or 1 and 2 do, while the Play lamp stays lit.
    const int32_t first = p.RecButton->Value();
    f.FlashTimer->Fire();
    EXPECT_NE(p.RecButton->Value(), first);
    EXPECT_EQ(first + p.RecButton->Value(), 3);
    EXPECT_EQ(p.PlayButton->Value(), 1);
}

TEST_F(MixEditorWindow, ARowRendersItsLitButtons) {
    TMixEditorForm& f = Opened();
    const int32_t row = Input(0).AutoChannel;
    AutoChannels().IndicateMode(row, amWrite);   // Rec lit, Play off
    tAutoNamePanel& p = *f.NamePanels[size_t(row)];
    ASSERT_EQ(p.RecButton->Value(), 1);
    Form->Show();   // the editor lies on the main form
    // The pixels are read from the panel's own canvas, so it has to be painted first.
    p.PaintNow();
    // Button positions are relative to the panel and so serve as canvas coordinates. The point
    // lies 6 right of the button's middle and 4 above its bottom edge.
    auto at = [&](const tPXButton32& b) { return p.Canvas().Pixel(b.Left() + b.Width() / 2 + 6, b.Top() + b.Height() - 4); };
    EXPECT_EQ(at(*p.RecButton), clRed);
    EXPECT_EQ(at(*p.PlayButton), 0x505050u);
}

} // namespace

}  // namespace zx::test_MixEditorFormTest
