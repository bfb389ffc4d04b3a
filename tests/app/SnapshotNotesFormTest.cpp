// The snapshot notes panel and its style panel as the program is wired: opened and closed by
// their commands and the snapshots panel's button, the selected and next snapshots shown, typed
// notes and style changes stored in the snapshots (their bytes by hand) and passed on, driven
// through touches and keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/CommandManager.h"
#include "foundation/Controller.h"
#include "foundation/IOServices.h"
#include "foundation/LiveSecurity.h"
#include "foundation/SessionServices.h"
#include "platform/widgets/Input.h"
#include "platform/MainThread.h"
#include "platform/widgets/StdCtrls.h"
#include "platform/Timers.h"
#include "snapshots/Setlists.h"
#include "snapshots/SnapshotCommands.h"
#include "snapshots/SnapshotData.h"
#include "snapshots/SnapshotNotes.h"
#include "snapshots/SnapshotViewOptions.h"
#include "snapshots/SnapshotsPanel.h"
#include "snapshots/forms/NotesStyleForm.h"
#include "snapshots/forms/SnapshotNotesForm.h"
#include "snapshots/forms/SnapshotOverviewForm.h"
#include "snapshots/forms/SnapshotViewOptionsForm.h"
#include "snapshots/forms/SnapshotsForm.h"
#include "tests/TestHex.h"
#include "tests/io/PanelTestSupport.h"
#include "tests/session/MainUnitTestSupport.h"
#include "tests/upward/LinkCallsDouble.h"
#include "ui/KeyPad.h"
#include "ui/Meters32.h"
#include "ui/Sliders32.h"
#include "ui/TouchTurnerCalls.h"
#include "ui/TouchServices.h"
#include "ui/WarningForms.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_SnapshotNotesFormTest {

namespace {

using Msgs = std::vector<std::string>;

class SnapshotNotesFormTest : public mainunittest::MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        MakeForm().LoadSession(WriteSession("notes.ses", 14));
        ASSERT_NE(Console(), nullptr);
        tSnapshotList& l = SnapshotList();
        while (l.Count() < 4) {
            TSnapshotDetail fromConsole;
            l.CreateSnapshot(l.Count(), fromConsole);
        }
        const char* names[] = {"Intro", "", "Chorus", "Outro"};
        for (int i = 0; i < 4; ++i) {
            tConsoleSnapshot& s = *l.Items(i);
            s.Number = (i + 1) * 100;
            s.Name = names[i];
            s.MiscScope = 0;
            s.CrossFadeTime = 0;
            s.SkipPrevNext = false;
            s.Notes.clear();
            s.NotesFontSize = 10;
            s.NotesFontStyle = 0;
            s.NotesFontColour = 0;
            s.NotesColour = clWindow;
        }
        l.CurrentSnapshotIndex = 0;
        l.SurfaceSnapshotIndex = 2;
        l.CustomColours.fill(0);
        const auto record = [this](const std::string& Line) { Sent.push_back(Line); };
        Links.OnNetBroadcastMirrorCommand = [record](uint16_t S, uint16_t Sub, int32_t I, bool, int32_t V) {
            record("mirror " + std::to_string(S) + "/" + std::to_string(Sub) + " " + std::to_string(I) + " " +
                   std::to_string(V));
        };
        Links.OnNetBroadcastCommand = [record](uint16_t S, uint16_t Sub, int32_t I, int32_t V) {
            record(std::to_string(S) + "/" + std::to_string(Sub) + " " + std::to_string(I) + " " + std::to_string(V));
        };
        Links.OnNetBroadcastCommandText = [record](uint16_t S, uint16_t Sub, int32_t I, const std::string& T) {
            record(std::to_string(S) + "/" + std::to_string(Sub) + " " + std::to_string(I) + " '" + T + "'");
        };
    }
    void TearDown() override {
        ControllerSettings().ConsoleLockState = 0;
        if (SnapshotNotesForm()) CommandList().Execute(SnapshotNotesCommandSection, snNotesView, 0, 0, false);
        if (TSnapshotViewOptionsForm* f = SnapshotViewOptionsForm()) f->Free();
        if (TSnapshotsForm* f = SnapshotsForm()) f->Free();
        paneltest::TakePopups();
        Application().ProcessMessages();
        MainThreadQueue().Drain();
        MainFormFixture::TearDown();
    }
    static void View(int32_t Value) {
        CommandList().Execute(SnapshotNotesCommandSection, snNotesView, 0, Value, true);
        MainThreadQueue().Drain();
    }
    TSnapshotNotesForm& Open() {
        View(1);
        EXPECT_NE(SnapshotNotesForm(), nullptr);
        Sent.clear();
        return *SnapshotNotesForm();
    }
    static void Tap(TForm& F, TControl& C) {
        paneltest::Tap(F, C);
        MainThreadQueue().Drain();
    }
    // The snapshot's notes as stored: the text's length and bytes, then the empty nodal block.
    static std::string StoredNotes(int32_t Index) {
        tPXStream s;
        SnapshotList().Items(Index)->Store(s);
        const std::vector<uint8_t> b = s.Bytes();
        const size_t n = SnapshotList().Items(Index)->Notes.size();
        return ToHex(std::vector<uint8_t>(b.end() - static_cast<std::ptrdiff_t>(n + 4), b.end()));
    }
    // The style in the snapshot's timing block: text colour, background, char set, size, style.
    static std::string StoredStyle(int32_t Index) {
        const auto t = SnapshotList().Items(Index)->TimingBlock();
        return ToHex(std::vector<uint8_t>(t.begin() + 30, t.begin() + 41));
    }
    // Bytes From..To of the list's stored settings block.
    static std::string Settings(size_t From, size_t To) {
        const auto b = SnapshotList().SettingsBlock();
        return ToHex(std::vector<uint8_t>(b.begin() + static_cast<std::ptrdiff_t>(From),
                                          b.begin() + static_cast<std::ptrdiff_t>(To) + 1));
    }
    static void Type(TWinControl& W, const std::string& Text) {
        for (char c : Text) SendCharMessage(W, c);
    }

    testsupport::tLinkCallsDouble Links;
    Msgs Sent;
};

// The command opens, closes and toggles only on a change, sends what changed, keeps the list's
// option in step, and the snapshots panel's button follows and opens it too; so does the
// view options button with its panel.
TEST_F(SnapshotNotesFormTest, TheViewCommandAndTheSnapshotsPanelButtonsOpenAndCloseThePanels) {
    CommandList().Execute(SnapshotCommandSection, scSnapshotsPanel, 0, 1, true);
    TSnapshotsForm* panel = SnapshotsForm();
    ASSERT_NE(panel, nullptr);
    struct tStep {
        int32_t Value;
        bool Open;
        Msgs Sent;
    };
    const tStep steps[] = {
        {1, true, {"mirror 1760/0 0 1"}}, {1, true, {}},  {2, false, {"mirror 1760/0 0 0"}}, {0, false, {}},
        {-1, true, {"mirror 1760/0 0 1"}}, {-1, false, {"mirror 1760/0 0 0"}},
    };
    for (const tStep& s : steps) {
        SCOPED_TRACE(s.Value);
        Sent.clear();
        View(s.Value);
        EXPECT_EQ(SnapshotNotesForm() != nullptr, s.Open);
        // MIDI safe, relay safe, notes visible, overview visible in the stored settings.
        EXPECT_EQ(Settings(35, 38), s.Open ? "00 00 01 00" : "00 00 00 00");
        EXPECT_EQ(panel->NotesButton->Value(), s.Open ? 1 : 0);
        EXPECT_EQ(Sent, s.Sent);
    }
    // A loaded session shows the panel as its list says, and passes nothing on.
    Sent.clear();
    SnapshotList().NotesVisible = true;
    SessionLoaded().Announce();
    EXPECT_NE(SnapshotNotesForm(), nullptr);
    SnapshotList().NotesVisible = false;
    SessionLoaded().Announce();
    EXPECT_EQ(SnapshotNotesForm(), nullptr);
    EXPECT_TRUE(Sent.empty());

    Tap(*panel, *panel->NotesButton);
    ASSERT_NE(SnapshotNotesForm(), nullptr);
    TSnapshotNotesForm& f = *SnapshotNotesForm();
    // Under the button, right edges aligned, 2 pixels below it.
    const tPXButton32& b = *panel->NotesButton;
    const TPoint below = panel->ClientToScreen(TPoint{b.Left() + b.Width(), b.Top() + b.Height() + 2});
    const TPoint local = f.Parent() ? f.Parent()->ScreenToClient(below) : below;
    EXPECT_EQ(f.Left() + f.Width(), local.X);
    EXPECT_EQ(f.Top(), local.Y);
    Tap(f, *f.CloseButton);
    EXPECT_EQ(SnapshotNotesForm(), nullptr);
    EXPECT_EQ(panel->NotesButton->Value(), 0);

    Tap(*panel, *panel->ViewOptionsButton);
    ASSERT_NE(SnapshotViewOptionsForm(), nullptr);
    EXPECT_EQ(panel->ViewOptionsButton->Value(), 1);
    Tap(*SnapshotViewOptionsForm(), *SnapshotViewOptionsForm()->CloseButton);
    EXPECT_EQ(SnapshotViewOptionsForm(), nullptr);
    EXPECT_EQ(panel->ViewOptionsButton->Value(), 0);
}

// The selected snapshot's notes, number and name; the next one in the list or in the setlist;
// an empty name shows the number alone; nothing after the end.
TEST_F(SnapshotNotesFormTest, TheSelectedAndNextSnapshotsAreShownWithTheirScopeIcons) {
    tSnapshotList& l = SnapshotList();
    l.Items(2)->Notes = "Cue the band";
    l.Items(2)->MiscScope = 1u << 8 | 1u << 13;   // control groups, locked
    l.Items(3)->MiscScope = 1u << 3 | 1u << 5;    // timed, transport
    TSnapshotNotesForm& f = Open();
    EXPECT_EQ(f.TitleLabel1->Caption(), "Snapshot Notes: 3.00 - Chorus");
    // Wide enough for the title beside the close, CLEAR and STYLE buttons.
    EXPECT_GE(f.Width(), TextWidthOf(f.TitleLabel1->Font(), f.TitleLabel1->Caption()) + f.CloseButton->Width() +
                             f.ClearNotesButton->Width() + f.StyleButton->Width() + 60);
    EXPECT_EQ(f.CurrentSnapshotLabel->Caption(), "3.00  Chorus");
    EXPECT_EQ(f.NextSnapshotLabel->Caption(), "4.00  Outro");
    EXPECT_EQ(f.Memo->Text().substr(0, 12), "Cue the band");
    // The system window colour shows as white.
    EXPECT_EQ(f.Memo->Color(), static_cast<TColor>(clWhite));
    const TColor blank = f.Color();
    EXPECT_EQ(f.ScopeIcons[0][0]->Color(), TSnapshotOverviewForm::IconColour(1));
    EXPECT_EQ(f.ScopeIcons[0][6]->Color(), blank);
    EXPECT_EQ(f.LockScopeIndicator[0]->Value(), 1);
    EXPECT_EQ(f.TransportScopeIndicator[0]->Value(), 0);
    EXPECT_EQ(f.ScopeIcons[1][6]->Color(), TSnapshotOverviewForm::IconColour(7));
    EXPECT_EQ(f.TransportScopeIndicator[1]->Value(), 1);

    struct tCase {
        int32_t Surface;
        bool Setlist;
        const char* Title;
        const char* Current;
        const char* Next;
    };
    const tCase cases[] = {
        {1, false, "Snapshot Notes: 2.00", "2.00", "3.00  Chorus"},
        {3, false, "Snapshot Notes: 4.00 - Outro", "4.00  Outro", ""},
        {-1, false, "Snapshot Notes", "", "1.00  Intro"},
        // The setlist "Evening" holds the fourth snapshot, then the first: after the fourth
        // comes the first, not the fifth of the list.
        {0, true, "Snapshot Notes: 4.00 - Outro", "4.00  Outro", "1.00  Intro"},
        {1, true, "Snapshot Notes: 1.00 - Intro", "1.00  Intro", ""},
    };
    auto rec = std::make_unique<tSetlistRec>();
    rec->Name = "Evening";
    rec->snapshotIndexList->AppendEntry(0, l.Items(3));
    rec->snapshotIndexList->AppendEntry(1, l.Items(0));
    SnapshotSetList().Add(std::move(rec));
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Title);
        SnapshotSetList().CurrentSetlistIndex = c.Setlist ? 0 : -1;
        if (c.Setlist) ChangeSurfaceSnapshot(c.Surface);
        else l.SurfaceSnapshotIndex = c.Surface;
        SnapshotForms().GetValues();
        EXPECT_EQ(f.TitleLabel1->Caption(), c.Title);
        EXPECT_EQ(f.CurrentSnapshotLabel->Caption(), c.Current);
        EXPECT_EQ(f.NextSnapshotLabel->Caption(), c.Next);
    }
    // Without a snapshot the memo is white and empty.
    EXPECT_EQ(f.Memo->Text(), "");
}

// Typed notes are stored (as their length and bytes) when Enter is pressed, passed on, and the
// bridge told; CLEAR empties and frees them; with no snapshot CLEAR stores nothing; under the
// console lock nothing is stored and the operator is told.
TEST_F(SnapshotNotesFormTest, TypedNotesAreStoredInTheSnapshotAndClearFreesThem) {
    TSnapshotNotesForm& f = Open();
    EXPECT_EQ(StoredNotes(2), "00 00 00 00");
    Type(*f.Memo, "hi");
    SimulateKey(*f.Memo, VK_RETURN, char(VK_RETURN));
    EXPECT_EQ(StoredNotes(2), "02 00 68 69 00 00");
    EXPECT_EQ(Sent, Msgs{"1760/1 2 'hi'"});
    Sent.clear();
    Tap(f, *f.ClearNotesButton);
    EXPECT_TRUE(SnapshotList().Items(2)->Notes.empty());
    EXPECT_EQ(StoredNotes(2), "00 00 00 00");
    EXPECT_EQ(Sent, Msgs{"1760/1 2 ''"});

    // Under the lock: the operator is told and nothing changes.
    Sent.clear();
    ControllerSettings().ConsoleLockState = LockLiveSecurity;
    LiveSecurityState().Sections = 1u << SnapshotsSecuritySection;
    Type(*f.Memo, "x");
    SimulateKey(*f.Memo, VK_RETURN, char(VK_RETURN));
    EXPECT_EQ(StoredNotes(2), "00 00 00 00");
    EXPECT_TRUE(Sent.empty());
    EXPECT_EQ(paneltest::TakePopups(true), Msgs{"Live Security|Return to Setup state to store these changes"});
    ControllerSettings().ConsoleLockState = 0;

    SnapshotList().SurfaceSnapshotIndex = -1;
    SnapshotForms().GetValues();
    Sent.clear();
    Tap(f, *f.ClearNotesButton);
    EXPECT_TRUE(Sent.empty());
}

// Notes changed on another console show at once; a close stores what was typed.
TEST_F(SnapshotNotesFormTest, NotesFromElsewhereShowAndClosingStoresTheTyping) {
    TSnapshotNotesForm& f = Open();
    CommandList().ExecuteText(SnapshotNotesCommandSection, snNotesText, 2, "remote", false);
    EXPECT_EQ(f.Memo->Text().substr(0, 6), "remote");
    Type(*f.Memo, "!");
    View(0);
    EXPECT_EQ(SnapshotList().Items(2)->Notes.size(), 7u);
    EXPECT_EQ(Sent.front().substr(0, 9), "1760/1 2 ");
}

// The keyboard button opens the keypad for the notes; Escape closes it and types nothing.
TEST_F(SnapshotNotesFormTest, TheKeyboardButtonOpensTheKeypadAndEscapeClosesIt) {
    TSnapshotNotesForm& f = Open();
    f.Show();
    Tap(f, *f.KeyboardButton);
    ASSERT_NE(f.KeyPad, nullptr);
    EXPECT_EQ(KeyPadForEdit(f.Memo), f.KeyPad);
    SimulateKey(*f.Memo, VK_ESCAPE, char(VK_ESCAPE));
    EXPECT_EQ(f.KeyPad, nullptr);
    EXPECT_EQ(f.KeyboardButton->Value(), 0);
    Application().ProcessMessages();
}

// A touch on the notes puts the caret under it; a slide of 5 pixels or more scrolls by a
// quarter of its length in lines.
TEST_F(SnapshotNotesFormTest, TouchesPutTheCaretAndSlidesScrollTheNotes) {
    std::string notes;
    for (int i = 0; i < 60; ++i) notes += "line " + std::to_string(i) + "\r\n";
    SnapshotList().Items(2)->Notes = notes;
    TSnapshotNotesForm& f = Open();
    // The panel lies on the main window, which lays its text out only while shown.
    MainUnit().MainForm->Show();
    Application().ProcessMessages();
    ASSERT_TRUE(f.Showing());
    TMemo& memo = *f.Memo;
    const int32_t x = memo.Left() + 4, y = memo.Top() + 4;
    memo.SetSelStart(20);
    f.TouchForm(tsTouch, x, y);
    EXPECT_EQ(memo.SelStart(), 0);
    f.TouchForm(tsSlide, x, y - 4);
    EXPECT_EQ(memo.TopLine(), 0);
    f.TouchForm(tsSlide, x, y - 40);
    EXPECT_EQ(memo.TopLine(), 10);
    EXPECT_EQ(f.LastScrollTouchY, y - 40);
    f.TouchForm(tsRelease, x, y - 40);
    // A slide that began outside the notes leaves them.
    f.TouchForm(tsTouch, 2, 2);
    f.TouchForm(tsSlide, 2, 200);
    EXPECT_EQ(memo.TopLine(), 10);
    f.TouchForm(tsRelease, 2, 200);
    EXPECT_TRUE(Sent.empty());
}

// STYLE opens the style panel on the shown snapshot without changing it; each change goes to
// the snapshot (or to every snapshot of a range edit) as 1760/2-4, a new swatch colour as
// 1760/5; under the lock only the memo's look changes.
TEST_F(SnapshotNotesFormTest, TheStylePanelChangesTheShownOrTheRangeEditedSnapshots) {
    SnapshotList().Items(2)->NotesFontSize = 14;
    SnapshotList().Items(2)->NotesFontColour = 0x0000FF;
    TSnapshotNotesForm& f = Open();
    const std::string before = StoredStyle(2);
    EXPECT_EQ(before, "ff 00 00 00 05 00 00 ff 01 0e 00");
    Tap(f, *f.StyleButton);
    ASSERT_NE(f.StylePanel, nullptr);
    TNotesStyleForm& s = *f.StylePanel;
    // Centred on the console's 2048-pixel-high screen: moved where this test's screen has it.
    s.SetBounds(0, f.Top() + f.Height() + 4, s.Width(), s.Height());
    EXPECT_EQ(s.TextSize, 14);
    EXPECT_EQ(s.TextColour, 0x0000FFu);
    EXPECT_EQ(s.FromSnapshotIndex, 2);
    EXPECT_TRUE(Sent.empty());
    EXPECT_EQ(StoredStyle(2), before);

    Tap(s, *s.BoldButton);
    EXPECT_EQ(Sent, Msgs{"1760/2 2 65550"});
    EXPECT_EQ(StoredStyle(2), "ff 00 00 00 05 00 00 ff 01 0e 01");

    // A range edit of the first and last snapshots: both take the style, the shown one not.
    Sent.clear();
    SnapshotsPanel().Action = paRangeEdit;
    SnapshotsPanel().SelectList = {SnapshotList().Items(0), SnapshotList().Items(3)};
    Tap(s, *s.ItalicButton);
    EXPECT_EQ(Sent, (Msgs{"1760/2 0 196622", "1760/2 3 196622"}));
    EXPECT_EQ(StoredStyle(3), "00 00 00 00 05 00 00 ff 01 0e 03");
    EXPECT_EQ(StoredStyle(2), "ff 00 00 00 05 00 00 ff 01 0e 01");
    SnapshotsPanel().Action = paBrowse;
    SnapshotsPanel().SelectList.clear();

    // An empty swatch takes the colour under edit.
    Sent.clear();
    Tap(s, *s.CustomColours[4]);
    EXPECT_EQ(Sent, Msgs{"1760/5 4 255"});
    EXPECT_EQ(Settings(110 + 16, 110 + 19), "ff 00 00 00");

    // Under the lock the memo shows the change, the snapshot keeps its style.
    Sent.clear();
    ControllerSettings().ConsoleLockState = LockLiveSecurity;
    LiveSecurityState().Sections = 1u << SnapshotsSecuritySection;
    Tap(s, *s.UnderlineButton);
    EXPECT_TRUE(Sent.empty());
    EXPECT_EQ(f.Memo->Font().Style(), fsBold | fsUnderline);
    EXPECT_EQ(StoredStyle(2), "ff 00 00 00 05 00 00 ff 01 0e 01");
    ControllerSettings().ConsoleLockState = 0;
    // STYLE again closes it.
    Tap(f, *f.StyleButton);
    EXPECT_EQ(f.StylePanel, nullptr);
}

// The encoder a style knob took is given back when the style panel closes, by the notes
// panel's STYLE button or with the notes panel.
TEST_F(SnapshotNotesFormTest, ClosingTheStylePanelGivesTheTouchTurnEncoderBack) {
    for (const bool style : {true, false}) {
        SCOPED_TRACE(style ? "STYLE button" : "notes panel closed");
        TSnapshotNotesForm& f = Open();
        Tap(f, *f.StyleButton);
        ASSERT_NE(f.StylePanel, nullptr);
        TNotesStyleForm& s = *f.StylePanel;
        s.SetBounds(0, f.Top() + f.Height() + 4, s.Width(), s.Height());
        Tap(s, *s.TextSizeKnob);
        ASSERT_EQ(TouchTurnerCalls().TouchTurnerControl(), s.TextSizeKnob);
        if (style) Tap(f, *f.StyleButton);
        else Tap(f, *f.CloseButton);
        MainThreadQueue().Drain();
        EXPECT_EQ(TouchTurnerCalls().TouchTurnerControl(), nullptr);
        if (SnapshotNotesForm()) {
            EXPECT_EQ(SnapshotNotesForm()->StylePanel, nullptr);
            SnapshotNotesForm()->Close();
            MainThreadQueue().Drain();
        }
    }
}

// Copying from another snapshot: each step loads that snapshot's style (no event) and then
// reports it whole, so the shown snapshot takes it; past either end nothing happens. Held, the
// button repeats at the second tick and then at every tick.
TEST_F(SnapshotNotesFormTest, CopyFromSnapshotStepsAndRepeatsWhileHeld) {
    tSnapshotList& l = SnapshotList();
    l.Items(3)->NotesFontSize = 20;
    l.Items(3)->NotesFontStyle = fsItalic;
    l.Items(3)->NotesFontColour = 0x112233;
    l.Items(3)->NotesColour = 0x445566;
    TSnapshotNotesForm& f = Open();
    Tap(f, *f.StyleButton);
    ASSERT_NE(f.StylePanel, nullptr);
    TNotesStyleForm& s = *f.StylePanel;
    // Centred on the console's 2048-pixel-high screen: moved where this test's screen has it.
    s.SetBounds(0, f.Top() + f.Height() + 4, s.Width(), s.Height());
    Tap(s, *s.CopySnapshotDownButton);
    EXPECT_EQ(s.FromSnapshotIndex, 3);
    EXPECT_EQ(s.CopySnapshotLabel->Caption(), "4.00 Outro");
    EXPECT_EQ(Sent, (Msgs{"1760/3 2 1122867", "1760/4 2 4478310", "1760/2 2 131092"}));
    EXPECT_EQ(StoredStyle(2), "33 22 11 00 66 55 44 00 01 14 02");
    // The last snapshot: further down does nothing.
    Sent.clear();
    s.RepeatTimer->SetEnabled(false);
    Tap(s, *s.CopySnapshotDownButton);
    EXPECT_TRUE(Sent.empty());
    EXPECT_EQ(s.FromSnapshotIndex, 3);

    // Held up: one step at the touch, none at the first tick, one at each tick from the second.
    s.RepeatTimer->SetEnabled(false);
    paneltest::Touch(s, *s.CopySnapshotUpButton, TTouchAction::Down);
    EXPECT_EQ(s.FromSnapshotIndex, 2);
    const int32_t expected[] = {2, 1, 0, 0};
    for (int32_t want : expected) {
        s.RepeatTimer->Fire();
        EXPECT_EQ(s.FromSnapshotIndex, want);
    }
    paneltest::Touch(s, *s.CopySnapshotUpButton, TTouchAction::Up);
    s.RepeatTimer->Fire();
    EXPECT_FALSE(s.RepeatTimer->Enabled());
}

// A colour from the hue-saturation field goes to the selected role; grey loads with hue and
// saturation 0.
TEST_F(SnapshotNotesFormTest, AColourPickedInTheFieldGoesToTheSelectedRole) {
    TSnapshotNotesForm& f = Open();
    Tap(f, *f.StyleButton);
    ASSERT_NE(f.StylePanel, nullptr);
    TNotesStyleForm& s = *f.StylePanel;
    // Centred on the console's 2048-pixel-high screen: moved where this test's screen has it.
    s.SetBounds(0, f.Top() + f.Height() + 4, s.Width(), s.Height());
    s.SetColour(0x808080);
    EXPECT_EQ(s.HueSlider->CurveValue(), 0.0f);
    EXPECT_EQ(s.SatSlider->CurveValue(), 0.0f);
    Tap(s, *s.BackgroundColourButton);
    EXPECT_EQ(s.TextColourButton->Value(), 0);
    Sent.clear();
    paneltest::TapAt(s, s.ColourPicker->Left() + 10, s.ColourPicker->Top() + 10);
    ASSERT_EQ(Sent.size(), 1u);
    EXPECT_EQ(Sent[0].substr(0, 9), "1760/4 2 ");
    EXPECT_EQ(SnapshotList().Items(2)->NotesColour, s.Background);
    EXPECT_EQ(f.Memo->Color(), s.Background);
}


// STYLE sits 5 pixels right of CLEAR and the keyboard 5 pixels right of STYLE; the duration
// bevel and meter follow the notes' width; with the plug-in rack or cue engine link the labels
// narrow, the icons move 12 pixels left and that link's indicator shows in the same place.
TEST_F(SnapshotNotesFormTest, TheLayoutFollowsTheNotesWidthAndTheLinks) {
    struct tCase {
        uint8_t IntegrationMode;
        int32_t Shift;
        bool Waves, Fourier;
    };
    const tCase cases[] = {{0, 0, false, false}, {1, 12, true, false}, {2, 12, false, true}};
    const uint8_t mode = IOServices().IntegrationMode;
    int32_t plainIcon = 0, plainLabel = 0;
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.IntegrationMode);
        IOServices().IntegrationMode = c.IntegrationMode;
        TSnapshotNotesForm& f = Open();
        EXPECT_EQ(f.StyleButton->Left(), f.ClearNotesButton->Left() + f.ClearNotesButton->Width() + 5);
        EXPECT_EQ(f.KeyboardButton->Left(), f.StyleButton->Left() + f.StyleButton->Width() + 5);
        EXPECT_EQ(f.DurationBevel->Width(), f.Memo->Width() - 2);
        EXPECT_EQ(f.DurationMeter->Width(), f.Memo->Width() - 4);
        if (c.IntegrationMode == 0) {
            plainIcon = f.ScopeIcons[0][0]->Left();
            plainLabel = f.CurrentSnapshotLabel->Width();
        }
        EXPECT_EQ(f.ScopeIcons[1][0]->Left(), plainIcon - c.Shift);
        EXPECT_EQ(f.NextSnapshotLabel->Width(), plainLabel - c.Shift);
        for (int32_t row = 0; row < 2; ++row) {
            EXPECT_EQ(f.WavesScopeIndicator[row]->Visible(), c.Waves);
            EXPECT_EQ(f.FourierScopeIndicator[row]->Visible(), c.Fourier);
            if (c.Shift != 0) { EXPECT_EQ(f.FourierScopeIndicator[row]->Left(), f.WavesScopeIndicator[row]->Left()); }
        }
        f.SetWidth(f.Width() + 100);
        EXPECT_EQ(f.DurationMeter->Width(), f.Memo->Width() - 4);
        View(0);
    }
    IOServices().IntegrationMode = mode;
}

} // namespace

} // namespace zx::test_SnapshotNotesFormTest
