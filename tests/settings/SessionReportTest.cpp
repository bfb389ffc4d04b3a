// The session report of a loaded session, its rich text, and its panel wired as the program is
// and driven by touches on the offscreen platform.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Globals_Models.h"
#include "foundation/Group.h"
#include "foundation/IOServices.h"
#include "foundation/SessionState.h"
#include "foundation/SocketMap.h"
#include "foundation/Utils.h"
#include "modules/ControlGroup.h"
#include "platform/SysTime.h"
#include "platform/Graphics.h"
#include "platform/widgets/Input.h"
#include "platform/widgets/StdCtrls.h"
#include "session/ConsoleDrives.h"
#include "session/SessionNotes.h"
#include "settings/SessionReport.h"
#include "settings/forms/SessionReportForm.h"
#include "snapshots/SnapshotData.h"
#include "surfaces/ScreenSwitching.h"
#include "tests/session/MainUnitTestSupport.h"
#include "ui/WarningForms.h"

namespace zx::test_SessionReportTest {

namespace {

using namespace zx::mainunittest;

// Loads a written session through the main form, builds its report and compares lines, runs and
// tab stops with literal expectations. The SessionReport fixture supplies the session and a fixed
// time, and SessionReportPanel builds on it to open the panel by command, touch its buttons and
// read back the editor, the pop-ups and the saved files. The file name and rich text tests need no
// session. Tests change globals such as the console map, the include flags and the drives before
// they build or open, because the report shows the state at that moment.
constexpr TLocalTime Evening{2026, 12, 19, 20, 15, 30, 0};

// Drops styles, sizes and tab stops, for tests that only look at the wording.
std::vector<std::string> Texts(const tSessionReport& R) {
    std::vector<std::string> out;
    for (const tReportLine& l : R.Lines) out.push_back(l.Text());
    return out;
}

// The index of the first line with the text; -1 when none.
int32_t Find(const tSessionReport& R, const std::string& Text) {
    // The whole line has to match, tabs and trailing spaces included. Callers check for -1 before
    // they turn the result into an index.
    for (size_t i = 0; i < R.Lines.size(); ++i)
        if (R.Lines[i].Text() == Text) return static_cast<int32_t>(i);
    return -1;
}

// Reads in binary, so the \r\n line ends stay as written. A file that cannot be opened gives an
// empty string.
std::string ReadText(const std::string& File) {
    std::ifstream in(File, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each test starts from a freshly written and loaded session. A panel that a test leaves open is
// closed before the base fixture takes the main form down.
class SessionReport : public MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        MakeForm().LoadSession(WriteSession("show.ses", 14));
    }
    void TearDown() override {
        if (SessionReportForm()) SessionReportCommand(0, 0, false);
        MainFormFixture::TearDown();
    }
    // Without an argument the includes are at their defaults, which gives just the head of the
    // report.
    static tSessionReport Build(tSessionReportIncludes Includes = {}) { return BuildSessionReport(Includes, Evening); }
    // Neither the group nor the item is checked, so the type and index must exist in the loaded
    // session.
    static tChannel& Ch(uint8_t Type, int32_t Index) { return *Console()->FindGroup(Type)->Items(Index); }
};

// The head is compared line by line, then by its runs. A run is text, style and size, where size 0
// means the report's own size; the session line shows that one line can mix a plain run and a bold
// one.
TEST_F(SessionReport, TheHeadReadsAsWrittenWithItsStylesAndTabStops) {
    SessionNotesText() = "Band call 6pm\r\nDoors 7pm";
    // The version and the session's file name are taken at run time, since both vary with the
    // build and the test folder.
    uint16_t build = 0;
    std::string version;
    GetFileVersionText("", build, version);
    const std::string file = Session().SessionFileName;
    const tSessionReport r = Build();
    const std::vector<std::string> expected{"",
                                            "Corvex ZX7    19/12/2026 20:15:30",
                                            "",
                                            "",
                                            "Session: " + file + "    Evening",
                                            "",
                                            "",
                                            "Software Version: " + version,
                                            "Audio Sync: 48.0kHz MASTER",
                                            "",
                                            "Console Structure",
                                            "",
                                            "",
                                            "Input Channels: 8",
                                            "Aux Outputs: 4 mono, 2 stereo",
                                            "Group Outputs: 4 mono, 2 stereo",
                                            "Matrix: 4 into 4",
                                            "Control Groups: 4",
                                            "",
                                            "Notes",
                                            "",
                                            "",
                                            "Band call 6pm",
                                            "Doors 7pm",
                                            "",
                                            ""};
    EXPECT_EQ(Texts(r), expected);
    ASSERT_EQ(r.TabSets.size(), 1u);
    // The stops are 66 apart, from 30 to 426.
    EXPECT_EQ(r.TabSets[0], (std::vector<int32_t>{30, 96, 162, 228, 294, 360, 426}));
    ASSERT_GE(r.Lines.size(), 14u);
    EXPECT_EQ(r.Lines[1].Runs, (std::vector<tReportRun>{{"Corvex ZX7    19/12/2026 20:15:30", fsBold | fsUnderline, 0}}));
    EXPECT_EQ(r.Lines[4].Runs, (std::vector<tReportRun>{{"Session: " + file + "    ", 0, 0}, {"Evening", fsBold, 0}}));
    EXPECT_EQ(r.Lines[10].Runs, (std::vector<tReportRun>{{"Console Structure", fsUnderline, 0}}));
    EXPECT_EQ(r.Lines[13].Runs, (std::vector<tReportRun>{{"Input Channels: 8", 0, 0}}));
}

// The title takes a T for theatre and a B for broadcast, in that order. Mono and stereo counts are
// printed even when zero; the LCR, LCRS and 5.1 counts only when there are some. The last row
// shows that a count in the fifth place is not printed.
TEST_F(SessionReport, TitleAndStructureLinesFollowTheConsole) {
    struct tCase {
        bool Theatre, Broadcast;
        std::vector<uint16_t> Groups;
        const char *Title, *GroupsLine;
    } cases[] = {
        {false, false, {24, 8}, "Corvex ZX7    ", "Group Outputs: 24 mono, 8 stereo"},
        {true, false, {2, 2, 1}, "Corvex ZX7T    ", "Group Outputs: 2 mono, 2 stereo, 1 LCR"},
        {false, true, {0, 0, 0, 2, 0, 3}, "Corvex ZX7B    ", "Group Outputs: 0 mono, 0 stereo, 2 LCRS, 3 x 5.1"},
        {true, true, {1, 0, 0, 0, 4}, "Corvex ZX7TB    ", "Group Outputs: 1 mono, 0 stereo"},
    };
    tConsoleMapGlobals& g = ConsoleMapGlobals();
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.GroupsLine);
        g.TheatreFlag = c.Theatre;
        g.BroadcastFlag = c.Broadcast;
        // Cleared first because the rows differ in length: without it the 2 LCRS of the third row
        // would still be there for the fourth.
        g.ConsoleRec.nGroups = {};
        std::copy(c.Groups.begin(), c.Groups.end(), g.ConsoleRec.nGroups.begin());
        const tSessionReport r = Build();
        ASSERT_GE(r.Lines.size(), 16u);
        EXPECT_EQ(r.Lines[1].Text(), std::string(c.Title) + "19/12/2026 20:15:30");
        EXPECT_EQ(r.Lines[15].Text(), c.GroupsLine);
    }
    // With an Optocore loop its version and the console's ID follow the audio sync.
    IOServices().OptocoreLoop = true;
    // The ID is printed one higher than it is stored, so 3 reads as 4. The line takes index 9,
    // right after the audio sync.
    IOServices().OptocoreOwnID[0] = 3;
    Globals().OptocoreVersion = 221;
    const tSessionReport optocore = Build();
    ASSERT_GE(optocore.Lines.size(), 10u);
    EXPECT_EQ(optocore.Lines[9].Text(), "Optocore Version: 221,  ID: 4");
}

// Covers a channel's row, the further rows its outputs need and the wrapping of control group
// members. The group and the sockets are changed in place, then put back at the end.
TEST_F(SessionReport, ChannelLinesGiveTheirRowsAndMembersBySix) {
    tChannel& in1 = Ch(ctInputs, 0);
    tGroup& outputs = *Console()->FindGroup(ctLocalSocketOutputs);
    // Socket titles are read from the console, so the expected rows do not depend on how the
    // sockets are named.
    const auto title = [&](int32_t i) { return outputs.Items(i)->DataRec.Title.str(); };
    // Control group 1 gets the twelve inputs, a buss (never listed) and two auxes: 14 names.
    auto* cg = dynamic_cast<tControlGroup*>(Ch(ctControlGroups, 0).Items(0));
    ASSERT_NE(cg, nullptr);
    std::vector<tModule*> members;
    for (int32_t i = 0; i < 12; ++i) members.push_back(Ch(ctInputs, i).FaderModule);
    members.push_back(Ch(ctBusses, 0).Items(0));
    for (int32_t i = 0; i < 2; ++i) members.push_back(Ch(ctAuxOutputs, i).FaderModule);
    // Inserting at i keeps the members in the order of the vector, which is the order the report
    // lists them in.
    for (size_t i = 0; i < members.size(); ++i) cg->GroupMembers->InsertAt(static_cast<int32_t>(i), members[i]);

    const tSessionReport plain = Build({.Channels = true});
    // The tabs stand for the empty columns between the name and the last one, so this line also
    // says that the channel has no inserts, outputs or preset.
    const int32_t at = Find(plain, "1\tCh 1\t\t\t\t\t\tL: L1 B1");
    ASSERT_GE(at, 0);
    // No inserts, outputs or preset: no second row.
    EXPECT_EQ(plain.Lines[static_cast<size_t>(at) + 1].Text(), "");
    EXPECT_EQ(plain.Lines[static_cast<size_t>(at) + 2].Text(), "2\tCh 2\t\t\t\t\t\tL: L1 B1");
    const int32_t group = Find(plain, "CG1\tCG 1\tCh 1\tCh 2\tCh 3\tCh 4\tCh 5\tCh 6\t");
    ASSERT_GE(group, 0);
    EXPECT_EQ(plain.Lines[static_cast<size_t>(group) + 1].Text(), "\t\tCh 7\tCh 8\tCh 9\tCh 10\tCh 11\tCh 12\t");
    // 14 names at six to a row make rows of 6, 6 and 2. The buss stood between Ch 12 and Aux 1,
    // and it leaves no gap.
    EXPECT_EQ(plain.Lines[static_cast<size_t>(group) + 2].Text(), "\t\tAux 1\tAux 2\t");
    EXPECT_EQ(plain.Lines[static_cast<size_t>(group) + 3].Text(), "");
    EXPECT_EQ(Find(plain, "Control Groups") + 2, Find(plain, "\tname\tmembers...\t\t\t\t\t\t"));
    EXPECT_GE(Find(plain, "\tname\tinput route\t\t\t\tpreset\t"), 0);   // the matrix inputs' heading

    // Three output sockets: the outputs column of rows 0, 1 and 2.
    in1.OutputSockets = std::make_unique<tIntegerList>();
    // An entry carries the socket's ID in its upper 16 bits, with the lower half left at zero
    // here. The ID is widened before the shift, so no bits are lost.
    for (int32_t i = 0; i < 3; ++i) in1.OutputSockets->Add(int32_t{outputs.Items(i)->DataRec.ID} << 16);
    const tSessionReport routed = Build({.Channels = true});
    const int32_t row0 = Find(routed, "1\tCh 1\t\t\t\t" + title(0) + "\t\tL: L1 B1");
    ASSERT_GE(row0, 0);
    // The first output shares the channel's own row; each further one gets a row in which five
    // tabs lead to the same column.
    EXPECT_EQ(routed.Lines[static_cast<size_t>(row0) + 1].Text(), "\t\t\t\t\t" + title(1) + "\t");
    EXPECT_EQ(routed.Lines[static_cast<size_t>(row0) + 2].Text(), "\t\t\t\t\t" + title(2) + "\t");
    EXPECT_EQ(routed.Lines[static_cast<size_t>(row0) + 3].Text(), "");

    // The members were put in at the front, so taking out the first entry as many times as there
    // were insertions removes exactly those.
    for (size_t i = 0; i < members.size(); ++i) cg->GroupMembers->RemoveAt(0);
    in1.OutputSockets.reset();
}

// The cut must be the longest beginning of the name that fits: it is at most 84 pixels wide, and
// one more character goes over. A name that fits already comes back unchanged.
TEST_F(SessionReport, NamesAreCutTo84PixelsInTheReportFont) {
    const std::string name = "A very long channel name indeed";
    const std::string cut = TruncateName(name);
    EXPECT_LT(cut.size(), name.size());
    EXPECT_LE(TextWidthOf(ReportFont(), cut), 84);
    EXPECT_GT(TextWidthOf(ReportFont(), name.substr(0, cut.size() + 1)), 84);
    EXPECT_EQ(TruncateName("Ch 1"), "Ch 1");
}

// Every line points at one of the report's sets of tab stops, so the rack tables can use narrower
// columns than the parts around them.
TEST_F(SessionReport, RacksAreReportedByTheirKindWithTheirOwnTabStops) {
    tRackTable& racks = RackTable();
    // The local rack always; a rack without a kind never.
    racks.Racks[2].Kind = 0;
    const tSessionReport r = Build({.AudioIO = true});
    EXPECT_EQ(Find(r, "Rack 0 inputs: Local I/O"), 24);
    EXPECT_GE(Find(r, "Rack 0 outputs: Local I/O"), 0);
    // The prefix ends in a space so that racks 20 and up are not taken for rack 2.
    for (const std::string& line : Texts(r)) EXPECT_NE(line.rfind("Rack 2 ", 0), 0u) << line;
    // Rack lines use the audio I/O stops; what follows the section the later ones.
    EXPECT_EQ(r.TabSets[static_cast<size_t>(r.Lines[24].TabSet)],
              (std::vector<int32_t>{10, 70, 130, 190, 250, 310, 370, 430, 490}));
    EXPECT_EQ(r.TabSets.back(), (std::vector<int32_t>{30, 96, 162, 228, 294, 360, 426, 492}));

    // The kind gives the number of sockets and rows: 64 sockets in 16 rows make four columns, 16
    // in 8 rows make two. For kind 9 the stream code sets the count, 56 giving seven columns; 65
    // gives eight, ending at 64.
    struct tCase {
        uint8_t Kind, StreamCode;
        const char* Heading;
        int32_t Rows;
    } cases[] = {
        {28, 0, "\t1 - 16\t17 - 32\t33 - 48\t49 - 64\t", 16},
        {6, 0, "\t1 - 8\t9 - 16\t", 8},
        {4, 0, "\t1 - 8\t9 - 16\t17 - 24\t25 - 32\t", 8},
        {9, 56, "\t1 - 8\t9 - 16\t17 - 24\t25 - 32\t33 - 40\t41 - 48\t49 - 56\t", 8},
        {9, 65, "\t1 - 8\t9 - 16\t17 - 24\t25 - 32\t33 - 40\t41 - 48\t49 - 56\t57 - 64\t", 8},
    };
    // The inputs of rack 3 are group 31, the rack number plus 28, and the heading ends in that
    // group's name.
    const std::string heading = "Rack 3 inputs: " + Console()->FindGroup(3 + 28)->Name.str();
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Heading);
        racks.Racks[3].Kind = c.Kind;
        racks.Racks[3].StreamCode = c.StreamCode;
        const tSessionReport k = Build({.AudioIO = true});
        const int32_t at = Find(k, heading);
        ASSERT_GE(at, 0);
        EXPECT_EQ(k.Lines[static_cast<size_t>(at) + 2].Text(), c.Heading);
        EXPECT_EQ(k.Lines[static_cast<size_t>(at) + 2].Runs[0].Style, fsUnderline);
        // Each row line is followed by an empty line; then the block's own empty line.
        const size_t last = static_cast<size_t>(at) + 2 + 2 * static_cast<size_t>(c.Rows);
        // With 8 rows they stand at at + 3, at + 5 and so on up to at + 17, which is last - 1. The
        // last row's empty line is at + 18, the block's own at + 19, and the outputs begin at at +
        // 20.
        EXPECT_NE(k.Lines[last - 1].Text(), "");
        EXPECT_EQ(k.Lines[last + 1].Text(), "");
        EXPECT_EQ(k.Lines[last + 2].Text().rfind("Rack 3 outputs", 0), 0u);
    }
}

// Each case sets one combination of properties on a snapshot of its own, and all six are then read
// from one report. Only the last has notes and MIDI events, so its block is longer and is checked
// with extra steps.
TEST_F(SessionReport, SnapshotsGiveTheirPropertyLinesPresetsAndMIDIEvents) {
    tSnapshotList& list = SnapshotList();
    list.Groups->AddGroup("Act 1", 0);
    // Properties on one line are joined by "; " and the last one ends in two spaces. The MIDI case
    // shows a line that ends in "; " because another property line follows.
    struct tCase {
        const char* Name;
        void (*Set)(tConsoleSnapshot&);
        std::vector<std::string> Lines;   // the property line(s)
    } cases[] = {
        {"skip", [](tConsoleSnapshot& s) { s.SkipPrevNext = true; }, {"Skipped  "}},
        {"stops", [](tConsoleSnapshot& s) { s.MiscScope = (1 << 10) | (1 << 11); }, {"Stops  "}},
        {"plays", [](tConsoleSnapshot& s) { s.MiscScope = 1 << 11; }, {"Plays  "}},
        {"range",
         [](tConsoleSnapshot& s) {
             s.MiscScope = (1 << 4) | (1 << 5) | (1 << 6);
             // Quarter frames: 100 a second at 25 frames.
             s.PlayFrom = 100;
             s.PlayTo = 200;
             s.LocateTo = 300;
         },
         {"Plays From: 00:00:01:00; Plays To: 00:00:02:00; Locates To: 00:00:03:00  "}},
        {"grouped",
         [](tConsoleSnapshot& s) {
             s.GroupNumber = 1;
             s.MiscScope = (1 << 2) | (1 << 9);
             s.CrossFadeTime = 5;
         },
         {"Group 1 Act 1; Crossfades included; Recalls Banks, Gangs  "}},
        {"midi",
         [](tConsoleSnapshot& s) {
             s.SkipPrevNext = true;
             // The low byte is the controller, 7, and the high byte the value, 0x40 or 64.
             s.MIDIcontrolNumber = 0x4007;
         },
         {"Skipped; ", "Fired by MIDI controller 7 value 64  "}},
    };
    for (const tCase& c : cases) {
        // The number is taken before the snapshot is added, so the first case becomes 100 and the
        // sixth 600. The loop over the report counts the same way, which needs the list to be
        // empty at the start.
        auto s = tConsoleSnapshot::Create(&list, nullptr, (list.Count() + 1) * 100, false, false, false, false);
        s->Name = c.Name;
        c.Set(*s);
        list.Add(std::move(s));
    }
    list.MIDIcontrol = true;
    // The snapshot was moved into the list, so it is reached through the list from here on.
    tConsoleSnapshot& last = *list.Items(list.Count() - 1);
    last.Notes = "Blackout\r\nthen house lights";
    last.NotesFontStyle = fsItalic;
    // A note on of port A and a program change of port B.
    last.MIDIlist = std::make_unique<tMIDIlist>(std::string("\x04\x41\x90\x3c\x7f\x03\x42\xc0\x07", 9));

    const tSessionReport r = Build({.Snapshots = true});
    const int32_t heading = Find(r, "Snapshot List");
    ASSERT_GE(heading, 0);
    EXPECT_EQ(r.Lines[static_cast<size_t>(heading)].Runs[0].Style, fsBold);
    for (int32_t i = 0; i < 6; ++i) {
        const tCase& c = cases[i];
        SCOPED_TRACE(c.Name);
        const std::string number = SnapshotNumberToStr((i + 1) * 100);
        const int32_t at = Find(r, "Snapshot " + number + "\t  " + c.Name);
        ASSERT_GE(at, 0);
        const tReportLine& title = r.Lines[static_cast<size_t>(at)];
        ASSERT_EQ(title.Runs.size(), 2u);
        EXPECT_EQ(title.Runs[0], (tReportRun{"Snapshot " + number + "\t", fsUnderline, 10}));
        EXPECT_EQ(title.Runs[1].Size, 10);
        // The snapshot's text begins three lines below its title. n then moves down the block as
        // each part is checked.
        size_t n = static_cast<size_t>(at) + 3;
        // Notes come before the property lines and are split at their line breaks: two lines and
        // an empty one, hence the step of 3. They carry the snapshot's own font style, in size 8.
        if (i == 5) {
            EXPECT_EQ(r.Lines[n].Text(), "Blackout");
            EXPECT_EQ(r.Lines[n].Runs[0], (tReportRun{"Blackout", fsItalic, 8}));
            EXPECT_EQ(r.Lines[n + 1].Text(), "then house lights");
            EXPECT_EQ(r.Lines[n + 2].Text(), "");
            n += 3;
        }
        for (const std::string& line : c.Lines) EXPECT_EQ(r.Lines[n++].Text(), line);
        EXPECT_EQ(r.Lines[n].Text(), "");
        if (i == 5) {
            EXPECT_EQ(r.Lines[n + 1].Text().rfind("MIDI Events: (inactive)\t", 0), 0u) << r.Lines[n + 1].Text();
            // The first event shows port and channel as A1, then note 60 with value 127.
            EXPECT_NE(r.Lines[n + 1].Text().find("\tA1\t"), std::string::npos);
            EXPECT_NE(r.Lines[n + 1].Text().find("\t60\tvalue 127"), std::string::npos);
            EXPECT_EQ(r.Lines[n + 2].Text().rfind("\t\t", 0), 0u);
            EXPECT_NE(r.Lines[n + 2].Text().find("\tB1\t"), std::string::npos);
            // A program change has no second data byte, so its line has no value. It begins with
            // empty columns because the "MIDI Events" label stands on the first event's line only.
            EXPECT_EQ(r.Lines[n + 2].Text().find("value"), std::string::npos);
        }
    }
}

// Only the ending .ses is exchanged for .rtf, with either kind of path separator. A name without
// an ending, a dot that belongs to a folder and a bare ".ses" all give an empty result, which
// means there is nothing to save under.
TEST(SessionReportFile, TheReportIsSavedBesideTheSessionUnderItsName) {
    struct {
        const char *Session, *Report;
    } cases[] = {
        {"D:\\Shows\\Gala.ses", "D:\\Shows\\Gala.rtf"},
        {"/data/D/Projects/Gala.ses", "/data/D/Projects/Gala.rtf"},
        {"D:\\Shows\\Gala", ""},
        {"D:\\Sho.ws\\Gala", ""},
        {"/data/a.b/Gala", ""},
        {".ses", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(SessionReportFileName(c.Session), c.Report) << c.Session;
}

// Three small lines cover a styled run, an empty line, and tab, escape and size handling without a
// session behind them.
TEST(SessionReportFile, RichTextIsWrittenAsTheLinesRunsAndTabStopsSay) {
    tSessionReport r;
    r.TabSets = {{30, 96}};
    r.Lines = {{{{"Title", fsBold | fsUnderline, 0}}, 0},
               {{}, 0},
               {{{"a\tb", 0, 0}, {"\xe9{x}\\", fsItalic, 10}}, 0}};
    // Tab stops are written in twentieths of a point, so 30 becomes 600 and 96 becomes 1920. Font
    // sizes are in half points: size 10 gives fs20, while size 0 writes nothing and leaves the
    // document's fs16. The byte 0xE9 goes out as a hex escape, and braces and backslashes get a
    // backslash, because RTF would read them as its own syntax.
    EXPECT_EQ(r.RichText(),
              "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}\r\n"
              "\\viewkind4\\uc1\\f0\\fs16\r\n"
              "\\pard\\tx600\\tx1920 {\\b\\ul Title}\\par\r\n"
              "\\pard\\tx600\\tx1920 \\par\r\n"
              "\\pard\\tx600\\tx1920 {a\\tab b}{\\i\\fs20 \\'e9\\{x\\}\\\\}\\par\r\n"
              "}\r\n");
    // The plain text joins the lines with \r\n and puts none after the last one.
    EXPECT_EQ(r.PlainText(), "Title\r\n\r\na\tb\xe9{x}\\");
}

// ---- The panel ----

class SessionReportPanel : public SessionReport {
protected:
    // The command's -1 toggles the panel, so this must be called while it is closed; with an open
    // panel it would close it instead.
    TSessionReportForm& Open() {
        CommandList().Execute(SessionReportCommandSection, srPanel, 0, -1, false);
        EXPECT_NE(SessionReportForm(), nullptr);
        return *SessionReportForm();
    }
    static void Tap(TSessionReportForm& F, const TControl& C) {
        // Touches are given in the form's coordinates, so the form's origin is taken off the
        // control's before going to its middle. A 40 by 20 control at 120, 80 on a form at 20, 30
        // is touched at 120, 60.
        const TPoint at{C.ClientOrigin().X - F.ClientOrigin().X + C.Width() / 2,
                        C.ClientOrigin().Y - F.ClientOrigin().Y + C.Height() / 2};
        SimulateTouch(F, TTouchAction::Down, at.X, at.Y);
        SimulateTouch(F, TTouchAction::Up, at.X, at.Y);
        // Work that the touch has queued is carried out here, so callers can check the result
        // straight away.
        Application().ProcessMessages();
    }
    static std::vector<std::string> EditorLines(const TSessionReportForm& F) { return F.Editor->Lines(); }
    static bool Shows(const TSessionReportForm& F, const std::string& Line) {
        const std::vector<std::string> lines = EditorLines(F);
        return std::find(lines.begin(), lines.end(), Line) != lines.end();
    }
    // The message of the pop-ups on show.
    static std::vector<std::string> Shown() {
        // Warnings are looked up among the main form's components, and only visible ones count.
        // Without a main form the list is empty.
        std::vector<std::string> shown;
        TComponent* owner = Application().MainForm();
        for (int32_t i = 0; owner && i < owner->ComponentCount(); ++i)
            if (auto* w = dynamic_cast<TWarningForm*>(owner->Components(i)); w && w->VisibleFlag())
                shown.push_back(w->MessageMemo->Text());
        return shown;
    }
};

// The include flags live outside the form: they are set by the first panel, read by the second and
// still there while none is open.
TEST_F(SessionReportPanel, OpensByCommandShowsTheReportAndKeepsItsIncludesWhenReopened) {
    TSessionReportForm& f = Open();
    EXPECT_EQ(f.TitleLabel1->Caption(), "Session Report");
    ASSERT_GE(f.Editor->LineCount(), 2);
    EXPECT_EQ(EditorLines(f)[1].rfind("Corvex ZX7    ", 0), 0u);
    EXPECT_EQ(f.Editor->LineStyle(1), fsBold | fsUnderline);
    EXPECT_EQ(f.Editor->LineTabStops(1), (std::vector<int32_t>{30, 96, 162, 228, 294, 360, 426}));
    EXPECT_FALSE(Shows(f, "Input Channels"));

    Tap(f, *f.IncludeChannelsButton);
    EXPECT_TRUE(SessionReportIncludes().Channels);
    EXPECT_TRUE(Shows(f, "Input Channels"));
    // Choosing another part rebuilds the text, and the editor has to be back at its top
    // afterwards.
    EXPECT_EQ(f.Editor->TopLine(), 0);

    // -1 closes an open panel and opens a closed one, which keeps the include flags.
    CommandList().Execute(SessionReportCommandSection, srPanel, 0, -1, false);
    EXPECT_EQ(SessionReportForm(), nullptr);
    // A new reference is needed because the first form has been closed; f must not be used past
    // this point.
    TSessionReportForm& again = Open();
    EXPECT_EQ(again.IncludeChannelsButton->Value(), 1);
    EXPECT_TRUE(Shows(again, "Input Channels"));
    Tap(again, *again.IncludeChannelsButton);
    EXPECT_FALSE(SessionReportIncludes().Channels);
    EXPECT_FALSE(Shows(again, "Input Channels"));
}

TEST_F(SessionReportPanel, SavesBesideTheSessionAndOnARemovableDrive) {
    // Both saves stamp the report: one fixed clock, so a second ticking between them changes nothing.
    const TLocalTimeNowProc clock = SetLocalTimeNowProc([] { return TLocalTime{2026, 12, 19, 23, 58, 4, 0}; });
    // Puts the old clock back however the test ends, including an early return from a failed
    // ASSERT.
    struct tRestore {
        TLocalTimeNowProc Old;
        ~tRestore() { SetLocalTimeNowProc(Old); }
    } restore{clock};
    TSessionReportForm& f = Open();
    EXPECT_TRUE(f.SaveInternalButton->Enabled());
    EXPECT_FALSE(f.SaveRemovableButton->Enabled());   // no removable drive
    const std::string beside = Folder + "/show.rtf";
    Tap(f, *f.SaveInternalButton);
    EXPECT_EQ(f.SaveInternalButton->Value(), 0);
    // The start of the file is compared byte by byte: the font table, the default size, and the
    // seven tab stops, where 426 points become 8520.
    const std::string rtf = ReadText(beside);
    EXPECT_EQ(rtf.rfind("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}\r\n"
                        "\\viewkind4\\uc1\\f0\\fs16\r\n"
                        "\\pard\\tx600\\tx1920\\tx3240\\tx4560\\tx5880\\tx7200\\tx8520 \\par\r\n"
                        "\\pard\\tx600\\tx1920\\tx3240\\tx4560\\tx5880\\tx7200\\tx8520 {\\b\\ul Corvex ZX7    ",
                        0),
              0u)
        << rtf.substr(0, 400);
    EXPECT_NE(rtf.find("{\\ul Console Structure}\\par"), std::string::npos);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"The session report has been saved in " + beside + "\r\n"}));

    // A removable drive E with media.
    ConsoleDrives().DataDirectory = Folder + "/drives";
    // Drive E is the folder E under the data directory, so the message can say E:\show.rtf while
    // the file is found in drives/E.
    ConsoleDrives().RemovableLetters = "E";
    std::filesystem::create_directories(Folder + "/drives/E");
    // The button's state follows the drives only when it is refreshed; until then it stays
    // disabled.
    Tap(f, *f.RefreshButton);
    ASSERT_TRUE(f.SaveRemovableButton->Enabled());
    Tap(f, *f.SaveRemovableButton);
    // Equal to the first file to the last byte, which holds only because both reports carry the
    // same fixed time.
    EXPECT_EQ(ReadText(Folder + "/drives/E/show.rtf"), rtf);
    EXPECT_NE(std::find(Shown().begin(), Shown().end(), "The session report has been saved in E:\\show.rtf\r\n"),
              Shown().end());
}

// Goes through three ways of failing: a session name without an ending, no name at all, and a
// folder that does not exist.
TEST_F(SessionReportPanel, WithoutASessionFileOrAWritableFolderNothingIsSaved) {
    TSessionReportForm& f = Open();
    // With no .ses ending there is no report name to be had, so the save asks for the session to
    // be saved first.
    Session().SessionFileName = Folder + "/untitled";
    ConsoleDrives().DataDirectory = Folder + "/drives";
    ConsoleDrives().RemovableLetters = "E";
    std::filesystem::create_directories(Folder + "/drives/E");
    // Calls the handler itself rather than touching the button, so the save is tried whatever
    // state the button is in.
    f.SaveButtonChange(f.SaveInternalButton);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Please save the session file first\r\n"}));
    Session().SessionFileName.clear();
    // The refresh takes in the cleared session name. Drive E is present, so the second button is
    // disabled for want of a name and not of a drive.
    Tap(f, *f.RefreshButton);
    // The removable save waits for the internal one.
    EXPECT_FALSE(f.SaveInternalButton->Enabled());
    EXPECT_FALSE(f.SaveRemovableButton->Enabled());

    // A folder that cannot be written: the warning names the error and the target.
    Session().SessionFileName = Folder + "/missing/show.ses";
    f.SaveButtonChange(f.SaveInternalButton);
    const std::vector<std::string> shown = Shown();
    // Searches the pop-ups instead of comparing the whole list, because the first warning may
    // still be on show.
    EXPECT_NE(std::find(shown.begin(), shown.end(),
                        "There was an error (2) while saving " + Folder + "/missing/show.rtf\r\n"),
              shown.end());
    // A failed save must not create the folder on its way.
    EXPECT_FALSE(std::filesystem::exists(Folder + "/missing"));
}

// Printing goes to a PDF file, whose pages are counted and compared with the number that a second
// print reports.
TEST_F(SessionReportPanel, AnOfflineSingleScreenConsolePrintsTheReportInPages) {
    // The print button is expected once the console is offline and has a single screen, so both
    // are set before the panel opens.
    Globals().OffLineMode = true;
    ScreenSwitchState().SingleScreenMode = true;
    PrintSettings().OutputFile = Folder + "/report.pdf";
    SessionReportIncludes() = {.Channels = true, .AudioIO = true};
    TSessionReportForm& f = Open();
    ASSERT_TRUE(f.PrintButton->Visible());
    Tap(f, *f.PrintButton);
    const std::string pdf = ReadText(Folder + "/report.pdf");
    ASSERT_EQ(pdf.rfind("%PDF", 0), 0u);
    int32_t pages = 0;
    // Counts the page objects. "/Type /Pages" begins with the same text but is the node that holds
    // the page tree, so the 12 character comparison leaves it out.
    for (size_t at = pdf.find("/Type /Page"); at != std::string::npos; at = pdf.find("/Type /Page", at + 1))
        if (pdf.compare(at, 12, "/Type /Pages") != 0) ++pages;
    PrintSettings().OutputFile = Folder + "/again.pdf";
    // Written to another file, so the first one is not replaced. The return value is the number of
    // pages.
    EXPECT_EQ(f.Editor->Print("again", {0.5, 0.2, 0.5, 0.5}), pages);
    // More than one page shows that the report was really split; one long page would pass the
    // comparison above.
    EXPECT_GT(pages, 1);
}

TEST_F(SessionReportPanel, ASlideOnTheEditorScrollsIt) {
    // Channels and racks are included before opening so that the text is long enough to scroll.
    SessionReportIncludes() = {.Channels = true, .AudioIO = true};
    TSessionReportForm& f = Open();
    // The touch begins 300 pixels below the editor's top edge, which leaves room to slide 83
    // pixels up without leaving it.
    const int32_t x = f.Editor->Left() + 100, y = f.Editor->Top() + 300;
    SimulateTouch(f, TTouchAction::Down, x, y);
    SimulateTouch(f, TTouchAction::Move, x, y - 3);   // under 5 pixels: nothing
    EXPECT_EQ(f.Editor->TopLine(), 0);
    SimulateTouch(f, TTouchAction::Move, x, y - 83);
    SimulateTouch(f, TTouchAction::Up, x, y - 83);
    Application().ProcessMessages();
    EXPECT_EQ(f.Editor->TopLine(), 20);
}

} // namespace
} // namespace zx::test_SessionReportTest
