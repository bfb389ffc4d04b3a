// The info bar wired as the program is: its captions follow the control room, the solo modules
// and the snapshot list through the manager, and its macro and encoder images are read pixel by
// pixel.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/WireProgram.h"
#include "foundation/Banks.h"
#include "foundation/Channel.h"
#include "foundation/ControllerChanges.h"
#include "foundation/IOServices.h"
#include "foundation/Module.h"
#include "foundation/SessionState.h"
#include "macros/MacroData.h"
#include "modules/CRModule.h"
#include "modules/SoloModule.h"
#include "platform/Timers.h"
#include "snapshots/SnapshotData.h"
#include "snapshots/SnapshotForms.h"
#include "snapshots/Setlists.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/ControlRoom.h"
#include "surfaces/forms/InfoBar.h"
#include "surfaces/forms/MacroLabels.h"
#include "surfaces/forms/SystemStatusCalls.h"
#include "tests/TestConsole.h"
#include "tests/ui/TouchTestSupport.h"

namespace zx::test_InfoBarTest {

using namespace zx;
using namespace zx::testing;

namespace {

// Drives a real info bar frame through the program's own manager and compares what it shows with
// the state the tests set up. The fixture wires the program and lets the manager create one frame
// on the main form. A test then changes shared state, such as the session's console, the snapshot
// list, the macro list or the solo outputs. The change reaches the frame either by an announcement
// or by a direct call to the manager, and the test then reads captions or pixels. The button and
// encoder images show new state only after a repaint, so GetValues has to come between a change of
// macros or assignment and the reading of pixels.
class InfoBarTest : public TouchFixture {
protected:
    // The wiring comes before CreateInfoBar so that the tests start with a frame the wired manager
    // already lists. Main is both the frame's owner and its parent.
    void SetUp() override {
        TouchFixture::SetUp();
        WireProgram();
        Bar = InfoBarManager().CreateInfoBar(Main);
        Bar->SetParent(Main);
        Bar->Show();
    }
    // Surfaces are cleared first, while what the base fixture set up still stands.
    void TearDown() override {
        Surfaces().clear();
        TouchFixture::TearDown();
    }
    // Numbers are held in hundredths: 2 is stored as 200 and shown as "2.00". The caller passes
    // whole numbers.
    static tConsoleSnapshot* AddSnapshot(int32_t Number, const std::string& Name) {
        auto s = std::make_unique<tConsoleSnapshot>(&SnapshotList());
        s->Number = Number * 100;
        s->Name = Name;
        // The pointer is taken before the move, which leaves s empty. The list owns the snapshot
        // from then on, so callers must not delete it.
        tConsoleSnapshot* made = s.get();
        SnapshotList().Add(std::move(s));
        return made;
    }
    // Appends the macro, so its index in the list is the order of adding; a test can reach the
    // second one as Macro(1). Switch counts from 0 across both images: 7 is cell 2 of the second
    // image.
    static void AddMacro(const std::string& Name, uint8_t Type, uint8_t Switch) {
        tMacroRec* m = MacrosList().CreateItem(MacrosList().Count());
        m->Name = Name;
        m->AssignedType = Type;
        m->AssignedIndex = Switch;
    }
    std::vector<std::string> SnapshotCaptions() const {
        return {Bar->SnapshotPrevLabel->Caption(), Bar->SnapshotCurrentLabel->Caption(), Bar->SnapshotNextLabel->Caption()};
    }
    // The pixels of macro cell K (0..4) of an image as painted last.
    static std::vector<TColor32> Cell(const tInfoBarImage32& Image, int32_t K) {
        // Reads the buffer without painting, so the caller runs GetValues first.
        const TBitmap32& b = Image.Buffer();
        const int32_t w = b.Width() / 5;
        std::vector<TColor32> pixels;
        // The columns next to the separators are left out, so that cells at different places
        // compare equal when their content is the same. With w = 59, cell 1 runs from column 61 to
        // 116, while the separators stand at 59 and 118.
        for (int32_t y = 0; y < b.Height(); ++y)
            for (int32_t x = w * K + 2; x < w * (K + 1) - 1; ++x) pixels.push_back(b.Pixel(x, y));
        return pixels;
    }
    // Pixels of a rectangle of the image that show a colour of the kind. Text is drawn with
    // smoothed edges, so white and amber text are told by their hue.
    enum class tInk { Any, White, Amber };
    static bool IsInk(TColor32 P, tInk Ink) {
        // A fully transparent pixel counts as not drawn, which is how an empty cell yields 0 even
        // for Any.
        if (AlphaComponent(P) == 0) return false;
        const int r = RedComponent(P), g = GreenComponent(P), b = BlueComponent(P);
        switch (Ink) {
        case tInk::White: return r > 150 && g > 150 && b > 150;
        // The outline's amber (255, 198, 0) passes here, and fails the white test because its blue
        // is 0. White text fails here because its blue is far above 90.
        case tInk::Amber: return r > 150 && g > 90 && g < 230 && b < 90;
        default: return true;
        }
    }
    // Right and Bottom are exclusive: {1, 1, 6, 22} covers columns 1 to 5 and rows 1 to 21.
    static int32_t Drawn(const TBitmap32& B, const TRect& R, tInk Ink = tInk::Any) {
        int32_t n = 0;
        for (int32_t y = R.Top; y < R.Bottom; ++y)
            for (int32_t x = R.Left; x < R.Right; ++x) n += IsInk(B.Pixel(x, y), Ink) ? 1 : 0;
        return n;
    }
    // Counts exact matches, so it suits solid fills and not text, whose smoothed edges have
    // blended colours.
    static int32_t DrawnIn(const TBitmap32& B, const TRect& R, TColor32 Colour) {
        int32_t n = 0;
        for (int32_t y = R.Top; y < R.Bottom; ++y)
            for (int32_t x = R.Left; x < R.Right; ++x) n += B.Pixel(x, y) == Colour ? 1 : 0;
        return n;
    }

    // Not owned here: the frame goes with Main or with the manager, whichever ends first.
    TInfoBarFrame* Bar = nullptr;
};

// Takes the place of the program's status calls from its construction on, because Registered is
// given this object. A test changes Enabled and Worst and then has the manager ask again.
struct tStatusDouble : tSystemStatusCalls {
    tUpwardOverride<tSystemStatusCalls> Registered{this};
    bool Enabled = true;
    int32_t Worst = 0;
    bool SystemStatusDisplayEnabled() override { return Enabled; }
    int32_t SystemStatusWorst() override { return Worst; }
};

TEST_F(InfoBarTest, TheFrameHasItsDesignedPlacesAndCaptions) {
    EXPECT_EQ(Bar->Width(), 1280);
    EXPECT_EQ(Bar->Height(), 44);
    // The ovra solo and offline captions share one rectangle. The button images are 295 wide,
    // which gives five cells of 59 columns; the pixel tests below count on that width.
    const struct {
        TControl* Control;
        int32_t Left, Top, Width, Height;
    } places[] = {
        {Bar->OvraSoloLabel, 264, 23, 164, 15},        {Bar->SurfaceOfflineLabel, 264, 23, 164, 15},
        {Bar->StatusIndicator0, 39, 24, 25, 15},       {Bar->SnapshotPrevLabel, 77, 2, 180, 15},
        {Bar->SnapshotCurrentLabel, 77, 14, 180, 15},  {Bar->SnapshotNextLabel, 77, 27, 180, 15},
        {Bar->Encoders, 1182, 23, 110, 18},            {Bar->Buttons1to5, 655, 0, 295, 24},
        {Bar->Buttons6to10, 976, 0, 295, 24},
    };
    for (const auto& p : places) {
        EXPECT_EQ(p.Control->Left(), p.Left) << p.Control->Name();
        EXPECT_EQ(p.Control->Top(), p.Top) << p.Control->Name();
        EXPECT_EQ(p.Control->Width(), p.Width) << p.Control->Name();
        EXPECT_EQ(p.Control->Height(), p.Height) << p.Control->Name();
    }
    EXPECT_EQ(Bar->ListenToCopyLabel->Caption(), "LISTENING TO COPIED AUDIO");
    EXPECT_EQ(Bar->SurfaceOfflineLabel->Caption(), "SURFACE OFFLINE");
    EXPECT_EQ(Bar->TesselLabel->Width(), 35);
    EXPECT_EQ(Bar->Timer->Interval(), 1000u);
}

// The surface goes offline by a press and hold on the control room panel: the control room
// tells the manager, the bar shows the red caption and flashes it; back online it goes.
TEST_F(InfoBarTest, SurfaceOfflineFromThePanelShowsAndFlashesTheCaption) {
    Session().Console = ::testsupport::NewConsole(::testsupport::ConsoleRecOf({.Inputs = {2}, .Groups = {0, 2}}));
    tChannel* channel = Console()->FindChannelID(ControlRoomChannelNumber);
    ASSERT_NE(channel, nullptr);
    auto* panel = CreateForm<TControlRoomForm>(Main);
    panel->SetParent(Main);
    panel->SetBounds(100, 200, panel->Width(), panel->Height());
    panel->Show();
    panel->SetChannel(channel);
    // Brings the bar up to date with the new console, so that the hidden caption is a true
    // starting point.
    InfoBarManager().GetValues();
    EXPECT_FALSE(Bar->SurfaceOfflineLabel->Visible());

    const TPoint key = Centre(*panel->EngineOfflineButton);
    SimulateTouch(*panel, TTouchAction::Down, key.X, key.Y, 1);
    // The hold is played by firing the panel's timer by hand, twice, while the finger is still
    // down. The test therefore waits no real time, and the release comes only after the hold has
    // taken effect.
    panel->PopupTimer->Fire();
    Settle();
    panel->PopupTimer->Fire();
    Settle();
    SimulateTouch(*panel, TTouchAction::Up, key.X, key.Y, 1);
    Settle();
    ASSERT_TRUE(Bar->SurfaceOfflineLabel->Visible());
    const TBitmap32 shot = Bar->Snapshot();
    // Two columns and one row inside the caption's corner at (264, 23), where the background shows
    // and not the lettering.
    EXPECT_EQ(WinColor(shot.Pixel(264 + 2, 23 + 1)), clRed) << "white on red";

    // The flag is the phase of the flash: false gives the dark colour, true the bright one.
    InfoBarManager().OnFlashTimer(false);
    EXPECT_EQ(Bar->SurfaceOfflineLabel->Color(), clMaroon);
    InfoBarManager().OnFlashTimer(true);
    EXPECT_EQ(Bar->SurfaceOfflineLabel->Color(), clRed);

    // A plain tap is enough to go back online; only going offline is played as a hold.
    Tap(*panel, key.X, key.Y);
    Settle();
    EXPECT_FALSE(Bar->SurfaceOfflineLabel->Visible());
    // A hidden caption keeps its colour through the flashes.
    InfoBarManager().OnFlashTimer(false);
    // Red is what the last true phase left. Had the caption still been visible, the false phase
    // would have turned it maroon.
    EXPECT_EQ(Bar->SurfaceOfflineLabel->Color(), clRed);
    panel->Free();
}

TEST_F(InfoBarTest, TheOvraSoloCaptionNamesTheSoloModulesThatAreOn) {
    Session().Console = ::testsupport::NewConsole(::testsupport::ConsoleRecOf({.Inputs = {2}, .Groups = {0, 2}}));
    auto* solo1 = dynamic_cast<tSoloModule*>(ModuleRefs().SoloModules[0]);
    auto* solo2 = dynamic_cast<tSoloModule*>(ModuleRefs().SoloModules[1]);
    ASSERT_TRUE(solo1 && solo2 && solo1->OvraSoloOnControl && solo2->OvraSoloOnControl);
    // The last row shows that values between 0 and 1 are told apart by a threshold: 0.4 counts as
    // off and 0.6 as on. With both off the text is emptied as well as hidden.
    const struct {
        float One, Two;
        bool Visible;
        const char* Caption;
    } cases[] = {
        {0, 0, false, ""}, {1, 0, true, " OVRA SOLO 1 "}, {0, 1, true, " OVRA SOLO 2 "}, {1, 1, true, " OVRA SOLO 1+2 "},
        {0.4f, 0.6f, true, " OVRA SOLO 2 "},
    };
    for (const auto& c : cases) {
        // The outputs are written straight into the controls, so the change has to be announced by
        // hand for the bar to follow.
        solo1->OvraSoloOnControl->OutputValue = c.One;
        solo2->OvraSoloOnControl->OutputValue = c.Two;
        OvraSoloChanged().Announce();
        EXPECT_EQ(Bar->OvraSoloLabel->Visible(), c.Visible) << c.One << " " << c.Two;
        EXPECT_EQ(Bar->OvraSoloLabel->Caption(), c.Caption) << c.One << " " << c.Two;
    }
    // Without solo module 1 the caption stays hidden whatever module 2 says.
    ModuleRefs().SoloModules[0] = nullptr;
    // Module 2 still holds 0.6 from the last case, and the caption was visible with it, so hiding
    // it now can only come from the missing module 1.
    InfoBarManager().UpdateSessionStatus();
    EXPECT_FALSE(Bar->OvraSoloLabel->Visible());
    // The session gets its module back before the fixture is torn down.
    ModuleRefs().SoloModules[0] = solo1;
}

// The manager lives across loads: it hears the ovra solo of the session in place, and leaves
// the list of a session replaced.
TEST_F(InfoBarTest, TheOvraSoloCaptionFollowsTheSessionInPlace) {
    ASSERT_EQ(OvraSoloChanged().Count(), 1u);
    // Holding the old session keeps it alive, so that its list of listeners can still be looked at
    // after the swap.
    std::unique_ptr<tSessionState> replaced = SwapSession(std::make_unique<tSessionState>());
    EXPECT_TRUE(replaced->Part<tSoloState>().OvraSoloChanged.Empty());
    // One listener again, now on the new session's list: the manager has moved over and has not
    // registered twice.
    EXPECT_EQ(OvraSoloChanged().Count(), 1u);
    // Session() now means the new session, so the console and its solo modules are made there.
    Session().Console = ::testsupport::NewConsole(::testsupport::ConsoleRecOf({.Inputs = {2}, .Groups = {0, 2}}));
    auto* solo1 = dynamic_cast<tSoloModule*>(ModuleRefs().SoloModules[0]);
    ASSERT_TRUE(solo1 && solo1->OvraSoloOnControl);
    solo1->OvraSoloOnControl->OutputValue = 1;
    OvraSoloChanged().Announce();
    EXPECT_TRUE(Bar->OvraSoloLabel->Visible());
    EXPECT_EQ(Bar->OvraSoloLabel->Caption(), " OVRA SOLO 1 ");
}

TEST_F(InfoBarTest, TheCopiedAudioCaptionFollowsTheListeningFlag) {
    // Going through true and then false checks both directions and leaves the flag off at the end.
    for (bool listen : {true, false}) {
        IOServices().CopyAudioListen = listen;
        InfoBarManager().UpdateSessionStatus();
        EXPECT_EQ(Bar->ListenToCopyLabel->Visible(), listen);
    }
}

TEST_F(InfoBarTest, TheSnapshotCaptionsShowThePreviousCurrentAndNextSnapshot) {
    // Announcing a refresh is what makes the bar read the snapshot list again.
    SnapshotForms().ValuesRefreshed.Announce();
    EXPECT_EQ(SnapshotCaptions(), (std::vector<std::string>{"", "", ""})) << "empty list";
    AddSnapshot(1, "Intro");
    AddSnapshot(2, "Verse");
    AddSnapshot(3, "");
    // Index 0 has no previous snapshot and index 2 no next one, so those captions are empty. An
    // index outside the list, -1 or 7, empties all three, even though -1 + 1 would be a valid
    // neighbour. Changes since the snapshot put a star behind the number, and an empty name still
    // leaves the blank after it.
    const struct {
        int32_t Current;
        uint32_t Changed;
        std::vector<std::string> Captions;
    } cases[] = {
        {1, 0, {"1.00 Intro", "2.00 Verse", "3.00 "}},
        {1, 4, {"1.00 Intro", "2.00* Verse", "3.00 "}},
        {0, 0, {"", "1.00 Intro", "2.00 Verse"}},
        {2, 0, {"2.00 Verse", "3.00 ", ""}},
        {-1, 0, {"", "", ""}},
        {7, 0, {"", "", ""}},
    };
    for (const auto& c : cases) {
        SnapshotList().CurrentSnapshotIndex = c.Current;
        SnapshotList().ChangedSinceSnapshot = c.Changed;
        SnapshotForms().ValuesRefreshed.Announce();
        EXPECT_EQ(SnapshotCaptions(), c.Captions) << c.Current << " " << c.Changed;
    }
}

TEST_F(InfoBarTest, WithASetlistTheNeighboursAreTheSetlistsEntries) {
    for (int32_t n = 1; n <= 4; ++n) AddSnapshot(n, std::string("S").append(std::to_string(n)));
    // This index would give S1, S2, S3. The setlist is expected to win over it.
    SnapshotList().CurrentSnapshotIndex = 1;
    tSnapshotSetList& setlists = SnapshotSetList();
    setlists.CreateItem(-1);
    setlists.CurrentSetlistIndex = 0;
    // The entries are indices into the snapshot list, each placed behind the last: 3, 0, 2 stand
    // for S4, S1, S3. With the setlist's own index at 1, S1 is current and the other two are its
    // neighbours.
    for (int32_t i : {3, 0, 2}) ASSERT_EQ(setlists.AddSnapshotEntry(-1, i), 0);
    setlists.CurrentSetlist()->CurrentSnapshotIndex = 1;
    InfoBarManager().GetValues();
    EXPECT_EQ(SnapshotCaptions(), (std::vector<std::string>{"4.00 S4", "1.00 S1", "3.00 S3"}));
}

// Cell k of the first image stands for switch k, of the second for switch k + 5. Of two macros
// on one switch only the one matching the switch's state is named; a lone macro always is.
TEST_F(InfoBarTest, AMacroCellNamesTheMacroThatMatchesItsSwitch) {
    InfoBarManager().GetValues();
    const std::vector<TColor32> blank = Cell(*Bar->Buttons1to5, 1);
    // The rectangle stays inside cell 0 and clear of the outline at the left and bottom.
    EXPECT_EQ(Drawn(Bar->Buttons1to5->Buffer(), {4, 0, 57, 18}), 0) << "no macros: empty cells";

    // The pictures of the names alone, each on its own switch.
    AddMacro("ON", matSmartKeyOn, 1);
    AddMacro("OFF", matSmartKeyOff, 2);
    AddMacro("LONE", matSmartKeyOff, 7);
    InfoBarManager().GetValues();
    // Cell returns copies, so these pictures survive the repaints below and serve as references.
    const std::vector<TColor32> on = Cell(*Bar->Buttons1to5, 1), off = Cell(*Bar->Buttons1to5, 2);
    const std::vector<TColor32> lone = Cell(*Bar->Buttons6to10, 2);
    // Without these checks the comparisons below could pass on cells in which nothing was painted.
    ASSERT_NE(on, blank);
    ASSERT_NE(on, off);
    ASSERT_NE(lone, blank);

    // Both on switch 1 now.
    MacrosList().Macro(1)->AssignedIndex = 1;
    for (bool state : {true, false}) {
        MacrosList().ButtonStates.set(1, state);
        MacrosList().ButtonStates.set(7, state);
        InfoBarManager().GetValues();
        EXPECT_EQ(Cell(*Bar->Buttons1to5, 1), state ? on : off) << state;
        EXPECT_EQ(Cell(*Bar->Buttons1to5, 2), blank) << state;
        EXPECT_EQ(Cell(*Bar->Buttons6to10, 2), lone) << "a lone switch-off macro is always named";
    }
}

TEST_F(InfoBarTest, MacroNamesAreBrokenIntoLinesAtCommasAndBlanks) {
    // Twelve characters in a line are still centred, thirteen are not. It is not the whole name
    // that counts, as the 17 characters of "A LONG MACRO NAME" are centred in four short lines.
    // Empty pieces between separators are dropped, but a leading comma keeps an empty first line,
    // which pushes the text down.
    const struct {
        const char* Name;
        std::vector<std::string> Lines;
        bool Centred;
    } cases[] = {
        {"TWELVECHARSS", {"TWELVECHARSS"}, true},
        {"THIRTEENCHARS", {"THIRTEENCHARS"}, false},
        {"VOX,FX", {"VOX", "FX"}, true},
        {"VOX FX", {"VOX", "FX"}, true},
        {"VOX, ,FX", {"VOX", "FX"}, true},
        {"A LONG MACRO NAME", {"A", "LONG", "MACRO", "NAME"}, true},
        {",VOX", {"", "VOX"}, true},
    };
    for (const auto& c : cases) {
        const tMacroCellText t = MacroCellText(c.Name);
        EXPECT_EQ(t.Lines, c.Lines) << c.Name;
        EXPECT_EQ(t.Centred, c.Centred) << c.Name;
    }
    // On the image: a long name starts at the cell's left edge, a short one is centred; a
    // name of two lines covers two rows of text.
    AddMacro("THIRTEENCHARS", matSmartKeyOn, 0);
    AddMacro("VOX", matSmartKeyOn, 1);
    AddMacro("VOX,VOX", matSmartKeyOn, 3);
    InfoBarManager().GetValues();
    const TBitmap32& b = Bar->Buttons1to5->Buffer();
    const int32_t w = b.Width() / 5;
    EXPECT_GT(Drawn(b, {1, 1, 6, 22}, tInk::White), 0) << "left-aligned";
    // Cell 1 starts at column 59, so this looks at columns 60 to 70, where a left-aligned name
    // would show. The next check finds the text further in, at columns 79 to 98.
    EXPECT_EQ(Drawn(b, {w + 1, 1, w + 12, 22}, tInk::White), 0) << "centred";
    EXPECT_GT(Drawn(b, {w + 20, 1, w + 40, 22}, tInk::White), 0);
    EXPECT_GT(Drawn(b, {3 * w + 1, 0, 4 * w, 11}, tInk::White), 0) << "upper line";
    EXPECT_GT(Drawn(b, {3 * w + 1, 13, 4 * w, 24}, tInk::White), 0) << "lower line";
    // Cell 1 holds the single line "VOX"; its top five rows must stay free of text.
    EXPECT_EQ(Drawn(b, {w + 1, 0, 2 * w, 5}, tInk::White), 0) << "one line stays in the middle";
}

TEST_F(InfoBarTest, TheOutlineAndSeparatorsAreAmber) {
    InfoBarManager().GetValues();
    const TBitmap32& b = Bar->Buttons1to5->Buffer();
    const int32_t w = b.Width() / 5;
    // The separators stand at columns 59, 118, 177 and 236, and are sampled at the top, middle and
    // bottom row to show that they run the full height.
    for (int32_t k = 1; k <= 4; ++k)
        for (int32_t y : {0, 12, 23}) EXPECT_EQ(b.Pixel(w * k, y), Color32(255, 198, 0)) << k << " " << y;
    EXPECT_GT(Drawn(b, {0, 0, 3, 16}), 0) << "left edge of the outline";
    EXPECT_GT(Drawn(b, {20, 21, 40, 24}), 0) << "bottom edge";
    // No macros have been added, so anything drawn in these rows could only be an outline.
    EXPECT_EQ(Drawn(b, {20, 0, 40, 20}), 0) << "no top edge";
}

// While the shown bank is reserved for the transport, the first image shows transport symbols:
// the off half of the open macro labels panel's key picture, else the symbol font's character.
TEST_F(InfoBarTest, ReservedSwitchesShowTransportSymbols) {
    AddMacro("NAMED", matSmartKeyOn, 2);
    // The switch is on, matching the macro's type, so the reference picture really carries the
    // name.
    MacrosList().ButtonStates.set(2);
    InfoBarManager().GetValues();
    const std::vector<TColor32> named = Cell(*Bar->Buttons1to5, 2);
    MacrosList().ReservedForTransport = 1;
    InfoBarManager().GetValues();
    EXPECT_NE(Cell(*Bar->Buttons1to5, 2), named) << "the symbol, not the name";
    EXPECT_GT(Drawn(Bar->Buttons1to5->Buffer(), {2 * 59 + 2, 0, 3 * 59 - 1, 24}), 0) << "a play symbol is drawn";
    // No macro sits on switches 7 and 8, so both cells are empty and equal; a symbol in one of
    // them would break the match.
    EXPECT_EQ(Cell(*Bar->Buttons6to10, 2), Cell(*Bar->Buttons6to10, 3)) << "the second image has no symbols";

    MacroLabelsCommand(false, 1);
    TMacroLabelsForm* labels = MacroLabelsForm();
    ASSERT_NE(labels, nullptr);
    // Two halves in different solid colours, so that the pixel counts can tell which half was
    // drawn and whether it was cut or scaled.
    auto glyph = std::make_shared<TBitmap32>(20, 10);
    glyph->FillRect({0, 0, 10, 10}, Color32(255, 0, 0));
    glyph->FillRect({10, 0, 20, 10}, Color32(0, 255, 0));
    labels->MacroButtons[2]->SetGlyphs(glyph);
    InfoBarManager().GetValues();
    const TBitmap32& b = Bar->Buttons1to5->Buffer();
    // Columns 119 to 175, which is 57 wide, without the separators on either side.
    const TRect cell{2 * 59 + 1, 0, 3 * 59 - 1, 24};
    EXPECT_EQ(DrawnIn(b, cell, Color32(255, 0, 0)), 100) << "the left half, whole";
    EXPECT_EQ(DrawnIn(b, cell, Color32(0, 255, 0)), 0) << "not the right half";
    // Centred in the cell: 10 x 10 in 57 x 24.
    EXPECT_EQ(b.Pixel(cell.Left + 23, 7), Color32(255, 0, 0));
    EXPECT_EQ(b.Pixel(cell.Left + 32, 16), Color32(255, 0, 0));
    labels->Free();
    Flush();
}

TEST_F(InfoBarTest, TheEncoderReadoutShowsTheTesselAssignment) {
    EXPECT_EQ(InfoBarManager().CurrentTesselAssignment, "Aux 1") << "the default assignment 4";
    // A pointer to the image's own buffer and not a copy, so each check below sees the latest
    // painting.
    const TBitmap32* b = &Bar->Encoders->Buffer();
    InfoBarManager().SetCurrentTesselAssignment("");
    InfoBarManager().GetValues();
    EXPECT_GT(Drawn(*b, {2, 2, 34, 16}, tInk::Amber), 0) << "the amber caption";
    // The name area begins to the right of the caption. The amber edge at column 109 does not
    // count as white, so it does not disturb the 0.
    EXPECT_EQ(Drawn(*b, {36, 0, 109, 18}, tInk::White), 0) << "no name";
    EXPECT_EQ(b->Pixel(109, 5), Color32(255, 198, 0)) << "the right edge";
    InfoBarManager().SetCurrentTesselAssignment("Reverbs");
    EXPECT_EQ(Drawn(*b, {36, 0, 109, 18}, tInk::White), 0) << "shown at the next repaint";
    InfoBarManager().GetValues();
    EXPECT_GT(Drawn(*b, {36, 0, 60, 18}, tInk::White), 0);
}

TEST_F(InfoBarTest, TheStatusIndicatorShowsTheWorstStatusWhileTheDisplayIsOn) {
    InfoBarManager().UpdateConsoleStatus();
    EXPECT_TRUE(Bar->StatusIndicator0->Visible()) << "wired: the status indicators option starts on";
    // From here on the manager gets its answers from the double and no longer from the wired
    // program.
    tStatusDouble status;
    status.Enabled = false;
    InfoBarManager().UpdateConsoleStatus();
    EXPECT_FALSE(Bar->StatusIndicator0->Visible());
    status.Enabled = true;
    status.Worst = 3;
    InfoBarManager().UpdateConsoleStatus();
    EXPECT_TRUE(Bar->StatusIndicator0->Visible());
    // The frame's own timer is fired by hand before the value is read, so the test does not wait
    // out its interval.
    Bar->Timer->Fire();
    EXPECT_EQ(Bar->StatusIndicator0->Value(), 3);
    status.Enabled = false;
    // GetValues also brings the indicator's visibility up to date, without a separate
    // UpdateConsoleStatus.
    InfoBarManager().GetValues();
    EXPECT_FALSE(Bar->StatusIndicator0->Visible());
}

// A frame freed by its owner leaves the manager's list; the manager's end frees the others.
TEST_F(InfoBarTest, FramesLeaveTheManagerWhenTheyGo) {
    auto* owner = CreateForm<TForm>(Main);
    TInfoBarFrame* second = InfoBarManager().CreateInfoBar(owner);
    ASSERT_EQ(InfoBarManager().InfoBars(), (std::vector<TInfoBarFrame*>{Bar, second}));
    owner->Free();
    EXPECT_EQ(InfoBarManager().InfoBars(), (std::vector<TInfoBarFrame*>{Bar}));
    // A refresh after the second frame is gone must work with the remaining one alone.
    InfoBarManager().GetValues();
    // Bar is one of Main's components, so the count drops by one when the manager frees it. Bar
    // must not be used after the reset.
    const int32_t before = Main->ComponentCount();
    ResetAllUnits();
    EXPECT_EQ(Main->ComponentCount(), before - 1) << "the manager freed its frame";
    // Wires the program again so that TearDown finds it as it does after the other tests.
    WireProgram();
}

} // namespace

} // namespace zx::test_InfoBarTest
