// The converter's main form: its controls as designed, the notes, the destination buttons and
// their rules, the sample-rate and bus-mode buttons, "Save Session" and the one-shot messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <vector>

#include "foundation/Channel.h"
#include "foundation/Group.h"
#include "foundation/SharedState.h"
#include "platform/widgets/Forms.h"
#include "platform/Version.h"
#include "tests/LayoutSupport.h"
#include "tests/session/MainUnitTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_MainUnitFormTest {

using namespace zx;
using namespace zx::mainunittest;

namespace {

// Drives a converter main form built afresh by MakeForm and checks what the user would see and
// what the program's shared state then holds. A typical test writes a small session file, loads it
// through the form, clicks buttons and compares the controls, DestinationChoice and the channel
// grid reached through MainUnit. Load errors and refusals are collected in Messages, so an empty
// Messages after LoadSession is the sign that the load worked. The grid form does not exist until
// a first session has been loaded, and for that reason tests fetch it after the load.
class MainUnitForm : public MainFormFixture {};

TEST_F(MainUnitForm, ConsoleButtonsSitAtTheirPlacesWithTypeAndExtension) {
    // One row for each destination button. In this table Ext 2 goes with the "T" captions, 3 with
    // the "B" captions, 4 with the "i", "-96" and "P" captions, and 0 with the plain model.
    struct tButton {
        const char* Name;
        const char* Caption;
        int32_t Left, Top;
        uint8_t Type, Ext;
    } const designed[] = {
        {"ZX5Button", "ZX5", 8, 80, 19, 0},           {"ZX5BButton", "ZX5B", 76, 80, 19, 3},
        {"ZX5CSButton", "ZX5cs", 144, 80, 20, 0},     {"Sv5Button", "Solvane 5", 8, 120, 24, 0},
        {"Sv5BButton", "Solvane 5B", 77, 120, 24, 3}, {"ZX7Button", "ZX7", 8, 160, 14, 0},
        {"ZX7BButton", "ZX7B", 76, 160, 14, 3},       {"ZX7TButton", "ZX7T", 144, 160, 14, 2},
        {"tPXButton321", "Solvane 7", 8, 200, 21, 0}, {"tPXButton322", "Solvane 7B", 77, 200, 21, 3},
        {"tPXButton323", "Solvane 7T", 144, 200, 21, 2}, {"ZX8Button", "ZX8", 8, 240, 15, 0},
        {"ZX9Button", "ZX9", 8, 280, 16, 0},          {"ZX9BButton", "ZX9B", 76, 280, 16, 3},
        {"ZX9TButton", "ZX9T", 144, 280, 16, 2},      {"ZX10Button", "ZX10", 8, 320, 17, 0},
        {"ZX10BButton", "ZX10B", 76, 320, 17, 3},     {"ZX10TButton", "ZX10T", 144, 320, 17, 2},
        {"ZX11Button", "ZX11", 8, 360, 18, 0},        {"ZX11BButton", "ZX11B", 76, 360, 18, 3},
        {"ZX11iButton", "ZX11i", 144, 360, 18, 4},    {"ZX12Button", "ZX12", 8, 400, 22, 0},
        {"ZX12_96Button", "ZX12-96", 76, 400, 22, 4}, {"ZX12TButton", "ZX12T", 144, 400, 22, 2},
        {"Sv1Button", "Solvane 1", 8, 440, 27, 0},    {"Sv2Button", "Solvane 2", 8, 480, 25, 0},
        {"Solvane2PButton", "Solvane 2P", 77, 480, 25, 4}, {"Solvane2TButton", "Solvane 2T", 144, 480, 25, 2},
        {"Sv3Button", "Solvane 3", 8, 520, 23, 0},    {"Solvane3P", "Solvane 3P", 77, 520, 23, 4},
        {"Sv3TButton", "Solvane 3T", 144, 520, 23, 2}, {"Sv8Button", "Solvane 8", 8, 560, 26, 0},
        {"Sv8TButton", "Solvane 8T", 77, 560, 26, 2},
    };
    TMainForm& f = MakeForm();
    // With equal counts and each designed name found below, a button added to the form without a
    // row here fails the test.
    ASSERT_EQ(f.ConsoleButtons().size(), std::size(designed));
    std::map<int32_t, TColor> rowColours;
    for (const tButton& d : designed) {
        SCOPED_TRACE(d.Name);
        // The cast gives null both for a name that is not found and for a component of another
        // class, so the one assertion below covers the two cases.
        auto* b = dynamic_cast<tPXButton32*>(f.FindComponent(d.Name));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->Caption(), d.Caption);
        EXPECT_EQ(b->Left(), d.Left);
        EXPECT_EQ(b->Top(), d.Top);
        EXPECT_EQ(b->Width(), 62);
        EXPECT_EQ(b->Height(), 25);
        EXPECT_TRUE(b->Latching());
        // The console type sits in the low bits and the extension starts at bit 16. "ZX5B" is type
        // 19 with extension 3, so its header is 0x13 | 0x30000 = 0x30013.
        EXPECT_EQ(b->MessageHeader, d.Type | (uint32_t(d.Ext) << 16));
        EXPECT_EQ(f.ConsoleButton(d.Type, d.Ext), b);
        // One colour per row, each row its own.
        const auto it = rowColours.emplace(d.Top, b->Color()).first;
        // emplace leaves an existing entry alone, so the first button of a row sets the colour and
        // the later ones with the same Top are compared with it.
        EXPECT_EQ(it->second, b->Color());
    }
    std::vector<TColor> colours;
    for (auto [top, c] : rowColours) colours.push_back(c);
    // unique only notices equal neighbours, so the colours must be sorted first. It returns the
    // end of the range just when no two rows share a colour.
    std::sort(colours.begin(), colours.end());
    EXPECT_EQ(std::unique(colours.begin(), colours.end()), colours.end());

    // Captions missing from this map must have the plain colour, "Solvane 5B" and "ZX12T" among
    // them. TColor keeps red in the low byte, so 0x020048 is a dark red and 0x6F0016 a dark blue.
    const std::map<std::string, TColor> captionColours = {
        {"ZX5B", 0x020048}, {"ZX5cs", 0x020048}, {"ZX7B", 0x020048}, {"ZX9B", 0x020048},
        {"ZX10B", 0x020048}, {"ZX11B", 0x020048}, {"Solvane 7B", 0x020048},
        {"ZX7T", 0x6F0016}, {"ZX9T", 0x6F0016}, {"ZX10T", 0x6F0016}};
    // "ZX7" has no entry in the map, which makes its font colour usable as the reference for the
    // plain captions.
    const TColor plain = f.ZX7Button->Font().Color();
    for (tPXButton32* b : f.ConsoleButtons()) {
        const auto it = captionColours.find(b->Caption());
        EXPECT_EQ(b->Font().Color(), it == captionColours.end() ? plain : it->second) << b->Caption();
    }
}

TEST_F(MainUnitForm, StartsWithTheDesignedStateCaptionAndLimits) {
    TMainForm& f = MakeForm();
    std::string version;
    uint16_t build = 0;
    // The expected version and build are read at run time, so the test needs no change when the
    // program's version moves on.
    GetFileVersionText("", build, version);
    EXPECT_EQ(f.Caption(), "Corvex ZX Convert " + version);
    EXPECT_EQ(Shared().ProgramBuild, build);
    // Compared as a whole rather than masked: any further border icon, such as a maximise button,
    // fails here.
    EXPECT_EQ(f.BorderIcons, biSystemMenu | biMinimize);
    // Equal minimum and maximum fix the window at 760 by 780 while no session is loaded. A load
    // later raises the maximum height to 4000.
    EXPECT_EQ(f.Constraints.MinWidth, 760);
    EXPECT_EQ(f.Constraints.MaxWidth, 760);
    EXPECT_EQ(f.Constraints.MinHeight, 780);
    EXPECT_EQ(f.Constraints.MaxHeight, 780);
    // Asks for more than both limits allow; the form must cut the request down to 760 by 780 by
    // itself.
    f.SetBounds(0, 0, 900, 1200);
    EXPECT_EQ(f.Width(), 760);
    EXPECT_EQ(f.Height(), 780);

    EXPECT_EQ(f.LoadSessionButton->Caption(), "Load Session");
    EXPECT_EQ(f.SaveSessionButton->Caption(), "Save Session");
    EXPECT_FALSE(f.SaveSessionButton->Enabled());
    EXPECT_TRUE(f.NoSessionLoadedLabel->Visible());
    EXPECT_EQ(f.NoSessionLoadedLabel->Caption(), "no session loaded");
    EXPECT_FALSE(f.ChannelGridHelpLabel->Visible());
    EXPECT_EQ(f.ChannelGridHelpLabel->Caption(),
              "Click and drag on Channel Names, or use Shift + Click, to select multiple channels");
    EXPECT_EQ(f.NotesButton->Caption(), "help");
    // The notes button starts switched on because, without a session, the notes are what the
    // window shows.
    EXPECT_EQ(f.NotesButton->Value(), 1);
    EXPECT_EQ(f.DefaultDeletionsButton->Caption(), "Default_Deletion");
    EXPECT_FALSE(f.DefaultDeletionsButton->Latching());
    EXPECT_EQ(f.KeepAllButton->Caption(), "Keep_All");
    EXPECT_EQ(f.SR48Button->Caption(), "48k");
    EXPECT_EQ(f.SR96Button->Caption(), "96k");
    const std::pair<tPXButton32*, const char*> busModes[] = {
        {f.BusMode4Button, "256 in_ to 64"}, {f.BusMode8Button, "228 in_to 96"}, {f.BusMode5Button, "170 in_to 128"}};
    for (auto [b, caption] : busModes) {
        EXPECT_EQ(b->Caption(), caption);
        EXPECT_FALSE(b->Visible());
        EXPECT_FALSE(b->Enabled());
    }
    EXPECT_EQ(f.BusModeLabel->Caption(), "bus mode");
    EXPECT_FALSE(f.BusModeLabel->Visible());
    // Masked, unlike the border icons, so other dialog options may be set without failing the
    // test.
    EXPECT_EQ(f.SaveDialog->Options & ofOverwritePrompt, ofOverwritePrompt);
    EXPECT_EQ(f.SaveDialog->Filter, "session files|*.ses");
    for (const char* label : {"Filename:", "Description:", "Source Console:", "software build", "sample rate",
                              "Destination Console", "Keep/Delete Channels"}) {
        bool found = false;
        // The labels are searched by caption among all the form's components, so the test does not
        // depend on their component names; the cast skips components of other classes.
        for (int32_t i = 0; i < f.ComponentCount(); ++i)
            if (auto* l = dynamic_cast<tPXLabel32*>(f.Components(i)); l && l->Caption() == label) found = true;
        EXPECT_TRUE(found) << label;
    }
}

TEST_F(MainUnitForm, NotesCarryTheBuildNumberAndTheirStyledHeadings) {
    TMainForm& f = MakeForm();
    const std::string build = std::to_string(Shared().ProgramBuild);
    const std::vector<std::string> lines = f.NotesRichEdit->Lines();
    // Guards the fixed indexes below, lines[2] and lines[size - 3] included, against a short or
    // empty text.
    ASSERT_GT(lines.size(), 8u);
    EXPECT_EQ(lines[0], "Corvex ZX Convert v" + build);
    EXPECT_EQ(f.NotesRichEdit->LineStyle(0), fsBold | fsUnderline);
    EXPECT_EQ(lines[2], "any other ZX or Solvane console running " + build + "+");
    const auto important = std::find(lines.begin(), lines.end(), "Important Notes \x96 Please read");
    ASSERT_NE(important, lines.end());
    // LineStyle takes a line number, which the distance from the start of the vector gives. Lines
    // and LineStyle must therefore count lines alike.
    EXPECT_EQ(f.NotesRichEdit->LineStyle(int32_t(important - lines.begin())), fsBold | fsUnderline);
    EXPECT_EQ(f.NotesRichEdit->LineStyle(1), 0);
    // One call of InjectVersionIntoNotes replaces a single mark, while the build number appears in
    // at least two lines. This makes sure that no line keeps its mark.
    for (const std::string& l : lines) EXPECT_EQ(l.find("**VERSION**"), std::string::npos);
    EXPECT_EQ(lines[lines.size() - 1], "");
    EXPECT_EQ(lines[lines.size() - 2], "");
    EXPECT_NE(lines[lines.size() - 3].find("www."), std::string::npos);
    // rfind with position 0 can match only at the start of the line, so a step number in the
    // middle of a sentence does not count.
    for (const char* step : {"1. ", "2. ", "3. ", "4. ", "5. "})
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(step, 0) == 0; }))
            << step;
    EXPECT_TRUE(f.NotesRichEdit->ReadOnly());
}

TEST_F(MainUnitForm, VersionMarkIsReplacedOnlyWhenPresent) {
    std::string a = "running **VERSION**+ and **VERSION**";
    EXPECT_TRUE(InjectVersionIntoNotes(a, "2219"));
    // Only the first mark is replaced. A text with several marks needs one call for each, and the
    // return value tells whether a mark was found.
    EXPECT_EQ(a, "running 2219+ and **VERSION**");
    // The closing mark is one asterisk short, so nothing matches: the result is false and the text
    // stays as it was.
    std::string b = "no mark **VERSION*";
    EXPECT_FALSE(InjectVersionIntoNotes(b, "2219"));
    EXPECT_EQ(b, "no mark **VERSION*");
}

TEST_F(MainUnitForm, ProjectsFolderIsAtTheRootOfTheProgramsMount) {
    // /proc is a mount point of its own: a program three levels below it finds /proc/Projects.
    EXPECT_EQ(ProjectsFolderFor("/proc/sys/kernel/ZXconvert"), "/proc/Projects");
    // The mount point is joined without a separator because it already ends in a slash. With "/"
    // as the mount, "/a/b/c/ZXconvert" gives "/Projects". The test makes none of these folders.
    EXPECT_EQ(ProjectsFolderFor(MountPointOf("/") + "a/b/c/ZXconvert"), MountPointOf("/") + "Projects");
}

TEST_F(MainUnitForm, SameHardwareOnlyForTheTwoPairs) {
    // Being equal is not enough: 14 with 14 and 21 with 21 are false, while 15 with 15 is true.
    // The relation covers 15 with 17 and 19 with 20, in either order.
    struct {
        uint8_t A, B;
        bool Same;
    } const cases[] = {{15, 17, true}, {17, 15, true}, {15, 15, true}, {19, 20, true}, {20, 19, true},
                       {14, 14, false}, {15, 19, false}, {17, 20, false}, {16, 18, false}, {21, 21, false}};
    // The types are uint8_t, which a stream prints as characters; the casts make the failure text
    // show numbers.
    for (const auto& c : cases) EXPECT_EQ(SameHardware(c.A, c.B), c.Same) << int(c.A) << "," << int(c.B);
}

TEST_F(MainUnitForm, DestinationChoiceSetsColumnThresholdAndSaveValid) {
    // The column and the threshold vary separately: 23/2 gives 1 and 9, 25/2 gives 1 and 3, 16/3
    // gives 0 and 9. The cases with threshold 3 are models that a 5.1 group buss blocks, and those
    // with 9 are not; such a buss has StereoMode 6, which lies between the two.
    struct {
        uint8_t Type, Ext;
        uint8_t Column;
        int32_t Threshold;
    } const cases[] = {
        {23, 2, 1, 9}, {23, 4, 1, 9}, {23, 0, 0, 9}, {25, 2, 1, 3}, {25, 4, 1, 3}, {25, 0, 0, 3},
        {18, 3, 1, 9}, {18, 0, 0, 3}, {18, 4, 1, 3}, {22, 2, 1, 3}, {22, 0, 0, 3}, {16, 3, 0, 9},
        {16, 2, 0, 3}, {14, 3, 0, 9}, {14, 2, 0, 9}, {21, 2, 0, 9}, {27, 0, 0, 3}, {24, 3, 0, 9},
    };
    TMainForm& f = MakeForm();
    f.LoadSession(WriteSession("d.ses", 14));
    // The text after << is evaluated only when the assertion fails, and then Messages has an
    // entry, so front() is not reached on an empty list.
    ASSERT_TRUE(Messages.empty()) << Messages.front();
    TChannelGridForm* grid = MainUnit().ChannelGridForm;
    ASSERT_NE(grid, nullptr);
    // Loading preselects the source model as the destination but does not make saving valid. That
    // takes a click on a console button.
    EXPECT_FALSE(f.SaveValid);
    // All cases run on one form and one session, so each click has to overwrite the result of the
    // one before. After 18/3 with column 1 and threshold 9, for example, 18/0 must bring both down
    // to 0 and 3.
    for (const auto& c : cases) {
        tPXButton32* b = f.ConsoleButton(c.Type, c.Ext);
        ASSERT_NE(b, nullptr);
        Click(*b);
        EXPECT_EQ(b->Value(), 1);
        EXPECT_EQ(DestinationChoice().DestConsoleType, c.Type);
        EXPECT_EQ(DestinationChoice().DestExtension, c.Ext);
        EXPECT_EQ(DestinationChoice().DestVariantColumn, c.Column) << int(c.Type) << "/" << int(c.Ext);
        EXPECT_EQ(grid->StereoThreshold, c.Threshold) << int(c.Type) << "/" << int(c.Ext);
        EXPECT_TRUE(f.SaveValid);
        // Only the chosen button is on.
        EXPECT_EQ(std::count_if(f.ConsoleButtons().begin(), f.ConsoleButtons().end(),
                                [](tPXButton32* x) { return x->Value() != 0; }),
                  1);
    }
    // Every section has its owner in the wired program: "Save Session" follows the grid.
    EXPECT_TRUE(SectionsWithoutOwner().empty());
    // Called directly, the setter passes straight through to the button's Enabled. The rule for
    // when saving is allowed is checked apart, in SaveSessionAllowed, which needs both of its
    // conditions.
    f.SetSaveSessionEnabled(true);
    EXPECT_TRUE(f.SaveSessionButton->Enabled());
    f.SetSaveSessionEnabled(false);
    EXPECT_FALSE(f.SaveSessionButton->Enabled());
    EXPECT_TRUE(SaveSessionAllowed(true, true));
    EXPECT_FALSE(SaveSessionAllowed(false, true));
    EXPECT_FALSE(SaveSessionAllowed(true, false));
}

TEST_F(MainUnitForm, ClickingTheChosenButtonAgainKeepsItChosen) {
    TMainForm& f = MakeForm();
    f.LoadSession(WriteSession("d.ses", 14));
    Click(*f.ZX10BButton);
    // The console buttons latch, so a second click would switch this one off. The form has to
    // switch it on again, or no destination button would show the choice still in force.
    Click(*f.ZX10BButton);
    EXPECT_EQ(f.ZX10BButton->Value(), 1);
    EXPECT_EQ(DestinationChoice().DestConsoleType, 17);
    EXPECT_EQ(DestinationChoice().DestExtension, 3);
}

TEST_F(MainUnitForm, SurroundGroupBussesBlockTheModelsThatCannotTakeThem) {
    TMainForm& f = MakeForm();
    tConsoleRec rec = RecFor(21, 0, 1);
    // Slot i counts the busses whose StereoMode is i + 1: two in slot 1 are stereo (mode 2), and
    // the one in slot 5 has mode 6, the value searched for further down.
    rec.nGroups = {2, 2, 0, 0, 0, 1, 0, 0};   // one 5.1 group buss
    rec.MasterGroupID = 0;
    f.LoadSession(WriteSession("s.ses", 21, rec));
    ASSERT_TRUE(Messages.empty()) << Messages.front();
    const std::vector<std::string> blocked = {"ZX9",  "ZX9T",      "ZX11",      "ZX11i",      "ZX12",     "ZX12-96",
                                              "ZX12T", "Solvane 2", "Solvane 2P", "Solvane 2T", "Solvane 1"};
    for (tPXButton32* b : f.ConsoleButtons()) {
        const bool isBlocked = std::find(blocked.begin(), blocked.end(), b->Caption()) != blocked.end();
        // Tested for every console button, so a model wrongly blocked fails just as one wrongly
        // left free does.
        EXPECT_EQ(b->VisuallyDisabled(), isBlocked) << b->Caption();
    }

    // A blocked button is disabled in looks only and still takes the click. That is how the user
    // gets the explanation, while the button goes back off and the destination stays at the source
    // type 21.
    Click(*f.ZX12Button);
    EXPECT_EQ(f.ZX12Button->Value(), 0);
    ASSERT_FALSE(Messages.empty());
    EXPECT_EQ(Messages.back(),
              "Console model does not support larger group buss counts. Please remove all LCRS/5.1 busses.");
    EXPECT_EQ(DestinationChoice().DestConsoleType, 21);
    EXPECT_FALSE(f.SaveValid);

    // Deleting the 5.1 buss in the grid frees them again.
    tGroup* groups = Console()->FindGroup(ctGroupOutputs);
    ASSERT_NE(groups, nullptr);
    tChannel* surround = nullptr;
    for (tChannel* ch : *groups)
        if (ch->DataRec.StereoMode == 6) surround = ch;
    ASSERT_NE(surround, nullptr);
    // The grid is told of the deletion, not the form. The buttons must follow from that at once,
    // before any further click or load.
    MainUnit().ChannelGridForm->ToggleDeletion(surround, true, false);
    ASSERT_TRUE(MainUnit().ChannelGridForm->DeletingChannel(surround));
    EXPECT_FALSE(f.ZX12Button->VisuallyDisabled());
    Click(*f.ZX12Button);
    EXPECT_EQ(DestinationChoice().DestConsoleType, 22);
}

TEST_F(MainUnitForm, MarksOfThePreviousSessionDoNotBlockTheNextOne) {
    TMainForm& f = MakeForm();
    tConsoleRec rec = RecFor(21, 0, 1);
    rec.nGroups = {2, 2, 0, 0, 0, 1, 0, 0};
    rec.MasterGroupID = 0;
    const std::string first = WriteSession("a.ses", 21, rec);
    f.LoadSession(first);
    for (tChannel* ch : *Console()->FindGroup(ctGroupOutputs))
        if (ch->DataRec.StereoMode == 6) MainUnit().ChannelGridForm->ToggleDeletion(ch, true, false);
    // Shows that the mark really freed the model. Without this check the last expectation would
    // also hold if the mark had never had an effect.
    ASSERT_FALSE(f.ZX9Button->VisuallyDisabled());
    // The same session again: its 5.1 buss is kept, so the models are blocked.
    f.LoadSession(first);
    EXPECT_TRUE(f.ZX9Button->VisuallyDisabled());
}

TEST_F(MainUnitForm, SampleRateAndBusModeButtonsFollowTheDestination) {
    TMainForm& f = MakeForm();
    // The last argument is the session's bus mode. Modes above 3 belong to 96 kHz, so 8 makes the
    // load select 96 kHz and show the bus-mode controls.
    f.LoadSession(WriteSession("r.ses", 14, 0, 8));
    ASSERT_TRUE(Messages.empty()) << Messages.front();
    EXPECT_TRUE(DestinationChoice().Dest96kHz);
    EXPECT_EQ(DestinationChoice().DestBusMode, 8);
    EXPECT_TRUE(f.BusMode8Button->Visible());
    EXPECT_TRUE(f.BusModeLabel->Visible());
    // The load ends with every console and bus-mode button off; a chosen model shows the mode.
    EXPECT_EQ(f.BusMode8Button->Value(), 0);
    Click(*f.ZX7Button);
    EXPECT_EQ(f.BusMode8Button->Value(), 1);
    EXPECT_EQ(f.BusMode4Button->Value(), 0);
    EXPECT_FALSE(f.BusMode8Button->Enabled());   // shown, but the mode follows the session

    // Choosing 48 kHz must also switch the 96k button off and hide the bus-mode controls, since
    // the mode choice belongs to 96 kHz.
    Click(*f.SR48Button);
    EXPECT_FALSE(DestinationChoice().Dest96kHz);
    EXPECT_EQ(f.SR48Button->Value(), 1);
    EXPECT_EQ(f.SR96Button->Value(), 0);
    EXPECT_FALSE(f.BusMode8Button->Visible());
    Click(*f.SR48Button);   // switched off by a click: on again
    EXPECT_EQ(f.SR48Button->Value(), 1);
    EXPECT_FALSE(DestinationChoice().Dest96kHz);

    // The rate has to go back to 96 kHz first. At 48 kHz the bus-mode controls were already
    // hidden, and the label's absence would say nothing about the ZX9.
    Click(*f.SR96Button);
    Click(*f.ZX9Button);   // 96 kHz on another model: no bus mode choice
    EXPECT_FALSE(f.BusModeLabel->Visible());
    Click(*f.ZX5Button);
    EXPECT_TRUE(f.BusModeLabel->Visible());
    // The bus-mode buttons start out disabled, so the handler is called directly with its button
    // as the sender. It must store the mode and leave just that button on.
    f.BusModeButtonChange(f.BusMode5Button);
    EXPECT_EQ(DestinationChoice().DestBusMode, 5);
    EXPECT_EQ(f.BusMode5Button->Value(), 1);
    EXPECT_EQ(f.BusMode8Button->Value(), 0);
}

TEST_F(MainUnitForm, NotesButtonShowsTheNotesOverTheGrid) {
    TMainForm& f = MakeForm();
    // With no grid to show in place of the notes, the click must not leave the button off.
    Click(*f.NotesButton);   // no session: stays on
    EXPECT_EQ(f.NotesButton->Value(), 1);
    f.LoadSession(WriteSession("n.ses", 14));
    TChannelGridForm* grid = MainUnit().ChannelGridForm;
    ASSERT_NE(grid, nullptr);
    // The load itself switches the notes off, which brings up the grid and its help line. From
    // here each click on the button swaps the grid's visibility.
    EXPECT_EQ(f.NotesButton->Value(), 0);
    EXPECT_TRUE(grid->Visible());
    EXPECT_TRUE(f.ChannelGridHelpLabel->Visible());
    EXPECT_EQ(f.Constraints.MaxHeight, 4000);
    Click(*f.NotesButton);
    EXPECT_FALSE(grid->Visible());
    Click(*f.NotesButton);
    EXPECT_TRUE(grid->Visible());
}

TEST_F(MainUnitForm, TheWindowHasNoMaximiseButtonAndHoldsItsLimitsAgainstTheUser) {
    TMainForm& f = MakeForm();
    f.Show();
    TWindowSystemState st = WindowSystemState(f);
    EXPECT_TRUE(st.SystemMenu);
    EXPECT_TRUE(st.MinimizeButton);
    EXPECT_FALSE(st.MaximizeButton);
    EXPECT_EQ(st.MinWidth, 760);
    EXPECT_EQ(st.MaxWidth, 760);
    EXPECT_EQ(st.MinHeight, 780);
    EXPECT_EQ(st.MaxHeight, 780);
    // Stands for the user dragging the border. The window's bounds and the form's own Height are
    // both checked, because the two could otherwise drift apart.
    WindowSystemResize(f, 1200, 1000);
    EXPECT_EQ(WindowSystemState(f).Bounds.Width(), 760);
    EXPECT_EQ(WindowSystemState(f).Bounds.Height(), 780);
    EXPECT_EQ(f.Height(), 780);

    // A shown session lets the window grow downwards, with the help line at its foot.
    f.LoadSession(WriteSession("w.ses", 14));
    EXPECT_EQ(WindowSystemState(f).MaxHeight, 4000);
    // The width is still held at 760, but 1000 now lies between 780 and 4000 and is accepted.
    WindowSystemResize(f, 900, 1000);
    // The state was returned by value, so it must be fetched again after each resize; the earlier
    // copy still has the old bounds.
    st = WindowSystemState(f);
    EXPECT_EQ(st.Bounds.Width(), 760);
    EXPECT_EQ(st.Bounds.Height(), 1000);
    EXPECT_EQ(f.Height(), 1000);
    // The help line must move with the foot of the window, 24 pixels above the bottom of the
    // client area, whatever height the user chose.
    EXPECT_EQ(f.ChannelGridHelpLabel->Top(), f.ClientHeight() - 24);
    // The lower limit survives the load: 500 is raised to 780.
    WindowSystemResize(f, 760, 500);
    EXPECT_EQ(WindowSystemState(f).Bounds.Height(), 780);
    EXPECT_FALSE(WindowSystemState(f).MaximizeButton);
}

TEST_F(MainUnitForm, KeepAllAndDefaultDeletionsWorkOnTheGridAndGoOff) {
    TMainForm& f = MakeForm();
    Click(*f.KeepAllButton);   // no grid yet: nothing happens
    EXPECT_EQ(f.KeepAllButton->Value(), 0);
    f.LoadSession(WriteSession("k.ses", 14));
    TChannelGridForm* grid = MainUnit().ChannelGridForm;
    tChannel* aux = Console()->FindGroup(ctAuxOutputs)->Items(0);
    grid->DeleteChannel(aux);
    // Without this check "Keep_All" could pass without having had a mark to remove.
    ASSERT_TRUE(grid->DeletingChannel(aux));
    Click(*f.KeepAllButton);
    EXPECT_FALSE(grid->DeletingChannel(aux));
    EXPECT_EQ(f.KeepAllButton->Value(), 0);
    Click(*f.DefaultDeletionsButton);
    EXPECT_EQ(f.DefaultDeletionsButton->Value(), 0);
}

TEST_F(MainUnitForm, OneShotRequestIsClearedAndAFullTallyQueueEmptied) {
    // The form is made for its presence alone, and the reference is not used again.
    TMainForm& f = MakeForm();
    (void)f;
    // The queue receives a pointer to this local object. It must have been emptied before the test
    // ends, or it would keep a pointer to a destroyed control.
    tRTControl control(nullptr);
    ASSERT_TRUE(RTControls().TallyQueue.Store(&control));
    PostMessageOnce(rqTallyQueueFull, 0);
    // Checked before draining, so that the later false shows the request was handled and not
    // simply never posted.
    ASSERT_TRUE(FiFoGlobals().Pending(rqTallyQueueFull));
    MainThreadQueue().Drain();
    EXPECT_FALSE(FiFoGlobals().Pending(rqTallyQueueFull));
    EXPECT_TRUE(RTControls().TallyQueue.Empty());

    PostMessageOnce(rqAutomationQueueFull, 0);
    MainThreadQueue().Drain();
    EXPECT_FALSE(FiFoGlobals().Pending(rqAutomationQueueFull));
}

TEST_F(MainUnitForm, RendersTheMainControls) {
    TMainForm& f = MakeForm();
    f.Show();
    // Swaps the red and blue bytes, because TColor has red lowest and the bitmap has it highest
    // below alpha: 0x6F0016 becomes 0x16006F.
    auto rgb = [](TColor c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); };
    // A spot 40 pixels in from the lower right corner of the notes. It is sampled twice, white
    // before the load and no longer white once the grid covers it.
    const TPoint notes{f.NotesRichEdit->Left() + f.NotesRichEdit->Width() - 40,
                       f.NotesRichEdit->Top() + f.NotesRichEdit->Height() - 40};
    {
        f.PaintNow();
        TBitmap32 shot = f.Snapshot();
        EXPECT_EQ(shot.Pixel(notes.X, notes.Y) & 0xFFFFFF, 0xFFFFFFu);   // the notes, white
    }
    f.LoadSession(WriteSession("p.ses", 14, extBroadcast, 1));
    ASSERT_TRUE(Messages.empty()) << Messages.front();
    f.PaintNow();
    const std::string png = Folder + "/main.png";
    ASSERT_TRUE(f.SaveSnapshot(png));
    TBitmap32 shot = f.Snapshot();
    ASSERT_EQ(shot.Width(), 760);
    // A pixel inside a console button shows its row colour (the bitmap is $AARRGGBB).
    EXPECT_EQ(shot.Pixel(f.ZX8Button->Left() + 4, f.ZX8Button->Top() + 4) & 0xFFFFFF, rgb(f.ZX8Button->Color()));
    // The form's own colour between the buttons and the notes.
    EXPECT_EQ(shot.Pixel(210, 300) & 0xFFFFFF, rgb(f.Color()));
    // The grid now lies over the notes.
    const TChannelGridForm* grid = MainUnit().ChannelGridForm;
    EXPECT_EQ(grid->BoundsRect().Left, f.NotesRichEdit->Left());
    EXPECT_EQ(grid->BoundsRect().Top, f.NotesRichEdit->Top());
    EXPECT_NE(shot.Pixel(notes.X, notes.Y) & 0xFFFFFF, 0xFFFFFFu);
    // The grid form's hidden selection panel covers nothing: the "Tamblor" header shows its
    // caption on the header colour, and the first group row runs on to the grid's last column.
    auto offset = [&](const TWinControl& c) {
        return TPoint{c.ClientOrigin().X - f.ClientOrigin().X, c.ClientOrigin().Y - f.ClientOrigin().Y};
    };
    const TPoint gridAt = offset(*grid->Grid);
    // The rectangle is taken by value, so the caller's cell stays in grid coordinates and the
    // shifted copy is returned.
    auto inForm = [&](TRect r) { OffsetRect(r, gridAt.X, gridAt.Y); return r; };
    const TRect tamblor = inForm(grid->Grid->CellRect(4, 0));
    EXPECT_EQ(grid->Grid->Cells(4, 0), "Tamblor");
    // Sampled near the cell's right edge, where the background is expected to show beside the
    // caption.
    EXPECT_EQ(shot.Pixel(tamblor.Right - 4, tamblor.Top + 8) & 0xFFFFFF, rgb(grid->HeadColour));
    // The caption stands well apart from the header colour: silver on a pale face would not read.
    auto brightness = [](uint32_t p) { return int32_t((p & 0xFF) + ((p >> 8) & 0xFF) + ((p >> 16) & 0xFF)); };
    int32_t captionPixels = 0;
    for (int32_t y = tamblor.Top + 2; y < tamblor.Bottom - 2; ++y)
        for (int32_t x = tamblor.Left + 4; x < tamblor.Right - 4; ++x)
            captionPixels += std::abs(brightness(shot.Pixel(x, y)) - brightness(rgb(grid->HeadColour))) > 240;
    EXPECT_GT(captionPixels, 20) << "no legible \"Tamblor\" caption";
    // Both cells lie in row 1, in columns 3 and 4. Equal pixels near their right ends show that
    // the row's background continues into the last column.
    const TRect kept = inForm(grid->Grid->CellRect(3, 1)), paths = inForm(grid->Grid->CellRect(4, 1));
    EXPECT_EQ(shot.Pixel(paths.Right - 4, paths.Top + 11), shot.Pixel(kept.Right - 4, kept.Top + 11));
    // "RESET_WIDTHS" lies over the title bar, in the title buttons' colour.
    const TPoint formAt = offset(*grid);
    // These bounds are relative to the grid form, so the form's own offset is added when the pixel
    // is read.
    const TRect reset = grid->ResetWidthsButton->BoundsRect();
    EXPECT_EQ(shot.Pixel(formAt.X + reset.Right - 2, formAt.Y + reset.Bottom - 2) & 0xFFFFFF,
              rgb(grid->ResetWidthsButton->Color()));
    // Setting ZX_KEEP_PNG to a path keeps a copy of the picture for viewing. Overwriting is
    // allowed because the copy would otherwise fail on a second run with the same path.
    if (const char* keep = std::getenv("ZX_KEEP_PNG"))
        std::filesystem::copy_file(png, keep, std::filesystem::copy_options::overwrite_existing);
}

// Every caption on a key fits inside its border with room to spare, the console keys' long ones
// ("Solvane 7B") and the grid's two-line "RESET_WIDTHS" among them, and a row of console keys
// shares one font.
TEST_F(MainUnitForm, CaptionsFitTheirKeys) {
    TMainForm& f = MakeForm();
    f.Show();
    f.LoadSession(WriteSession("p.ses", 14, extBroadcast, 1));
    ASSERT_TRUE(Messages.empty()) << Messages.front();
    // The faults are gathered from the form and the grid first and judged once. Only texts
    // containing " wide in " count, so other kinds of fault do not fail this test.
    std::vector<std::string> overruns;
    for (const std::string& fault : testsupport::TextFaults(f, 2))
        if (fault.find(" wide in ") != std::string::npos) overruns.push_back(fault);
    for (const std::string& fault : testsupport::TextFaults(*MainUnit().ChannelGridForm, 2))
        if (fault.find(" wide in ") != std::string::npos) overruns.push_back(fault);
    EXPECT_TRUE(overruns.empty()) << overruns.front();
    const tPXButton32& reset = *MainUnit().ChannelGridForm->ResetWidthsButton;
    // Two lines of text plus the border at top and bottom must fit into the key's height.
    EXPECT_LE(TextHeightOf(reset.Font()) * 2 + 2 * reset.BorderSize(), reset.Height());
    // The rows of two or more "Solvane" keys. A key whose font alone was reduced to fit its
    // caption would differ from the first key of its row.
    const std::vector<std::vector<const tPXButton32*>> rows{
        {f.Sv5Button, f.Sv5BButton},
        {f.tPXButton321, f.tPXButton322, f.tPXButton323},
        {f.Sv2Button, f.Solvane2PButton, f.Solvane2TButton},
        {f.Sv3Button, f.Solvane3P, f.Sv3TButton},
        {f.Sv8Button, f.Sv8TButton}};
    for (const auto& row : rows)
        for (const tPXButton32* b : row) EXPECT_EQ(b->Font().Size(), row.front()->Font().Size()) << b->Name();
}

} // namespace

}  // namespace zx::test_MainUnitFormTest
