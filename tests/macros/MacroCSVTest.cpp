// The macro file: the lines written for macros and their commands, read back from text written
// by hand (names with commas and underscores, every data type, lines of neither kind, fields
// that are no numbers), the file name beside the session and the file faults.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "macros/MacroData.h"
#include "macros/forms/MacrosForm.h"
#include "platform/Exceptions.h"
#include "tests/TestHex.h"
#include "tests/macros/MacroTestSupport.h"
#include "tests/session/SessionBuilder.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_MacroCSVTest {

namespace {

using macrotest::MacroFixture;

// Checks the export, import and naming of the macro file against text spelled out by hand, so that
// writer and reader are measured against a fixed format and not merely against each other. The
// text in Written is the shared reference: MakeWrittenMacros builds the list it describes, one
// test exports that list and another imports the text and exports it again. The macro list is
// shared through MacrosList(), so the fixture empties it before and after each of its tests and
// gives each a folder named after it.
constexpr const char* Header =
    "MACRO,NAME,TRIG-TYPE,TRIG-NUM,GROUP,CH-TYPE,CH-FROM,BAND,MODULE,PARAM,CH-TO,DATATYPE,VALUE\r\n";

// The file of two macros: the first with a command of every kind, the second with none.
const std::string Written = std::string(Header) +
                            "0,Intro_ part 1,3,12\r\n"
                            ",,,,1,1,4,0,5,33,8,0,-20\r\n"
                            ",,,,2,2,0,1,7,2,0,1,0.75\r\n"
                            ",,,,212,15,232,0,0,8,0,4,Hello, World\r\n"
                            ",,,,1,1,4,0,1,40,0,2,259\r\n"
                            ",,,,1,1,4,0,1,41,0,3,\r\n"
                            "1,snake_case,0,0\r\n";

// Leaves the value to the caller, who sets it with the setter that fits DataType. Index ends up in
// the CH-TO column of the file.
tMacroCommandRec Command(uint16_t Group, tControlID ID, int32_t Index, uint8_t DataType) {
    tMacroCommandRec c;
    c.SetCommandGroup(Group);
    c.SetControlID(ID);
    c.SetIndex(Index);
    c.SetDataType(DataType);
    return c;
}

// Binary mode keeps the CR LF pairs as they are, so comparisons are byte for byte. A file that
// cannot be opened reads as an empty string.
std::string ReadText(const std::string& File) {
    std::ifstream in(File, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteText(const std::string& File, const std::string& Text) {
    // The stream is a temporary, so the text is flushed and the file closed by the end of this
    // statement, before an import opens it.
    std::ofstream(File, std::ios::binary) << Text;
}

// Takes as many bytes as the record states in Size(), so a comparison covers the length of text
// records too.
std::vector<uint8_t> RecordBytes(const tMacroCommandRec& C) { return {C.Bytes(), C.Bytes() + C.Size()}; }

class MacroCSV : public MacroFixture {
protected:
    void SetUp() override {
        MacroFixture::SetUp();
        Folder = sessiontest::TempFolder(std::string("macrocsv-") +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        MacrosList().Clear();
    }
    // The list is emptied and the folder removed before the base class takes down what it set up.
    void TearDown() override {
        MacrosList().Clear();
        std::filesystem::remove_all(Folder);
        MacroFixture::TearDown();
    }
    // The list the Written file shows.
    static void MakeWrittenMacros() {
        tMacrosList& list = MacrosList();
        tMacroRec* m = list.CreateItem(list.Count());
        // The comma would split the name column, so the file shows an underscore in its place.
        m->Name = "Intro, part 1";
        m->AssignedType = matSmartKeyOn;
        m->AssignedIndex = 12;
        tMacroCommandList& c = *m->CommandList;
        // The ID is given as parameter, module, band, channel, type, the reverse of the file's
        // columns: {33, 5, 0, 4, 1} is written as 1,4,0,5,33.
        tMacroCommandRec integer = Command(1, {33, 5, 0, 4, 1}, 8, mdtInteger);
        integer.SetIntValue(-20);
        tMacroCommandRec real = Command(2, {2, 7, 1, 0, 2}, 0, mdtFloat);
        real.SetFloatValue(0.75f);
        tMacroCommandRec text = Command(212, {8, 0, 0, 232, 15}, 0, mdtString);
        // This comma is written unchanged, because the text is the last column and nothing follows
        // it that could be confused.
        text.SetStringValue("Hello, World");
        tMacroCommandRec channel = Command(1, {40, 1, 0, 4, 1}, 0, mdtChannelID);
        channel.SetIntValue(259);
        tMacroCommandRec other = Command(1, {41, 1, 0, 4, 1}, 0, 3);
        // Data type 3 has no value column. The 77 is not zero, so its absence from the file and
        // the 0 read back are visible as a loss.
        other.SetIntValue(77);
        for (const tMacroCommandRec* r : {&integer, &real, &text, &channel, &other}) c.CreateItem(c.Count(), r);
        tMacroRec* second = list.CreateItem(list.Count());
        // Has an underscore of its own, which the file cannot tell from a replaced comma; the
        // import test reads it back as a comma.
        second->Name = "snake_case";
    }
    std::string Folder;
};

TEST_F(MacroCSV, TheListIsWrittenLineByLineAsTheFileShowsIt) {
    MakeWrittenMacros();
    const tMacrosList& list = MacrosList();
    EXPECT_EQ(list.GetMacroCSV(list.Macro(0)), "0,Intro_ part 1,3,12");
    EXPECT_EQ(list.Macro(0)->CommandList->GetCommandCSV(1), ",,,,2,2,0,1,7,2,0,1,0.75");
    // The macro has five commands at 0 to 4, so 5 is the first index outside.
    EXPECT_EQ(list.Macro(0)->CommandList->GetCommandCSV(5), "") << "outside the list";
    const std::string file = Folder + "/gig macros.csv";
    list.ExportCSV(file);
    EXPECT_EQ(ReadText(file), Written);
}

TEST_F(MacroCSV, TheWrittenFileReadsBackIntoTheSameMacrosAndWritesTheSameBytes) {
    const std::string file = Folder + "/in.csv";
    WriteText(file, Written);
    tMacrosList& list = MacrosList();
    list.ImportCSV(file);
    ASSERT_EQ(list.Count(), 2);
    const tMacroRec& first = *list.Macro(0);
    // The underscore in the file turns back into the comma the name had, so this name survives the
    // round trip.
    EXPECT_EQ(first.Name.str(), "Intro, part 1");
    EXPECT_EQ(first.AssignedType, matSmartKeyOn);
    EXPECT_EQ(first.AssignedIndex, 12);
    EXPECT_EQ(list.Macro(1)->Name.str(), "snake,case") << "an underscore comes back as a comma";
    const tMacroCommandList& c = *first.CommandList;
    ASSERT_EQ(c.Count(), 5);
    // Size 20, group 1, parameter 33, module 5, band 0, channel 4, type 1, index 8, type 0, -20.
    EXPECT_EQ(RecordBytes(*c.Items(0)), Hex("1400 0100 21 05 00 04 01 08000000 00 ecffffff 0000"));
    EXPECT_EQ(c.Items(1)->FloatValue(), 0.75f);
    // The whole text, commas and all: 15 + 12 bytes.
    EXPECT_EQ(RecordBytes(*c.Items(2)),
              Hex("1b00 d400 08 00 00 e8 0f 00000000 04 0c 48656c6c6f2c20576f726c64"));
    EXPECT_EQ(c.Items(3)->ChannelIDValue(), 259);
    EXPECT_EQ(c.Items(4)->DataType(), 3);
    EXPECT_EQ(c.Items(4)->IntValue(), 0) << "a data type without a value column reads 0";
    EXPECT_TRUE(list.Macro(1)->CommandList->Count() == 0);

    // Written again, only the kind without a value column has lost it.
    list.Macro(1)->Name = "snake_case";
    const std::string again = Folder + "/again.csv";
    list.ExportCSV(again);
    // The data type 3 command now holds 0 instead of 77, but its value column is empty either way,
    // so the files still match.
    EXPECT_EQ(ReadText(again), Written);
}

TEST_F(MacroCSV, LinesOfNeitherKindAndFieldsThatAreNoNumbersDoNotStopTheImport) {
    // A filled first field makes a macro line, number or not, as "Second" and "x" show. A command
    // belongs to the last macro before it, so the one at the top is dropped. The line ",x,y" fits
    // neither kind.
    const std::string text = std::string(Header) +
                             ",,,,1,1,1,0,5,33,0,0,7\r\n"         // a command of no macro
                             "\r\n"
                             ",x,y\r\n"
                             "5,First_Name,abc,4\r\n"             // type no number
                             ",,,,1,1,2,0,5,33,x1,0,12z\r\n"      // index and value no numbers
                             ",,,,1,1,2,0,5,33,3,1,2.5\r\n"
                             ",,,,1,1,2,0,5,33,3,1,2,5\r\n"       // a comma is no decimal point
                             ",,,,1,1,2,0,5,33,0,4,ABCDEFGHIJK\r\n"
                             ",,,,1,1,2,0,5,33,0,1,nan\r\n"
                             "\r\n"
                             ",,,,1,1,2,0,5,33,0,0,9\n"           // after a blank line, LF alone
                             "Second\r\n"                         // too few fields
                             ",,,,300,1\r\n"
                             "x,A name longer than thirty-one characters,1,256";
    tMacrosList& list = MacrosList();
    // The result counts macros, not the commands read with them.
    EXPECT_EQ(list.ImportCSVText(text), 3);
    ASSERT_EQ(list.Count(), 3);
    const tMacroRec& first = *list.Macro(0);
    EXPECT_EQ(first.Name.str(), "First,Name");
    // Each field fails alone: "abc" gives type 0, while the index 4 after it is kept.
    EXPECT_EQ(first.AssignedType, 0);
    EXPECT_EQ(first.AssignedIndex, 4);
    const tMacroCommandList& c = *first.CommandList;
    // Six commands: neither the faulty fields nor the blank line before the last one ends the
    // macro.
    ASSERT_EQ(c.Count(), 6);
    // A field must be a number as a whole: "x1" gives index 0, and "12z" gives 0, not 12.
    EXPECT_EQ(RecordBytes(*c.Items(0)), Hex("1400 0100 21 05 00 02 01 00000000 00 00000000 0000"));
    EXPECT_EQ(c.Items(1)->FloatValue(), 2.5f);
    EXPECT_EQ(c.Items(1)->Index(), 3);
    // The line splits at the comma, so the value column holds just "2" and the 5 is ignored.
    EXPECT_EQ(c.Items(2)->FloatValue(), 2.0f);
    EXPECT_EQ(c.Items(3)->StringValue(), "ABCDEFGHIJK") << "the whole text, not its first five characters";
    // 15 bytes ahead of the text and its 11 characters.
    EXPECT_EQ(c.Items(3)->Size(), 26);
    EXPECT_EQ(c.Items(4)->FloatValue(), 0.0f) << "no finite number";
    EXPECT_EQ(c.Items(5)->IntValue(), 9);

    // A missing column reads as the line's last field.
    const tMacroRec& second = *list.Macro(1);
    EXPECT_EQ(second.Name.str(), "Second");
    // The line has one field, so the type column reads "Second" as well, which is no number and
    // gives 0.
    EXPECT_EQ(second.AssignedType, 0);
    ASSERT_EQ(second.CommandList->Count(), 1);
    const tMacroCommandRec& short_ = *second.CommandList->Items(0);
    EXPECT_EQ(short_.CommandGroup(), 300);
    // The line ends after 300,1, so the 1 stands for each column behind it: ID fields, index, data
    // type and value. Data type 1 is mdtFloat, hence the value 1.0 below.
    EXPECT_EQ(short_.ControlID(), (tControlID{1, 1, 1, 1, 1}));
    EXPECT_EQ(short_.Index(), 1);
    EXPECT_EQ(short_.DataType(), mdtFloat);
    EXPECT_EQ(short_.FloatValue(), 1.0f);

    const tMacroRec& third = *list.Macro(2);
    // The name is cut after 31 characters.
    EXPECT_EQ(third.Name.str(), "A name longer than thirty-one c");
    EXPECT_EQ(third.AssignedType, 1);
    EXPECT_EQ(third.AssignedIndex, 0) << "beyond a byte";
}

TEST_F(MacroCSV, ImportsAppendWithNewIDsAndTheDefaultColour) {
    const std::string file = Folder + "/in.csv";
    WriteText(file, Written);
    tMacrosList& list = MacrosList();
    // The macro already there takes ID 1, so IDs given to imported macros have something to
    // collide with.
    tMacroRec* own = list.CreateItem(0);
    own->Colour = 0x123456;
    list.ImportCSV(file);
    // The same file again: equal names do not merge, and the list grows by two macros each time,
    // from 1 to 3 to 5.
    list.ImportCSV(file);
    ASSERT_EQ(list.Count(), 5);
    EXPECT_EQ(list.Macro(0), own) << "nothing is replaced";
    std::vector<uint16_t> ids;
    for (const tMacroRec* m : list) ids.push_back(m->ID);
    EXPECT_EQ(ids, (std::vector<uint16_t>{1, 2, 3, 4, 5}));
    // Index 0 is the macro made here and 1 and 2 came with the first import, so 3 is the first
    // macro of the second.
    EXPECT_EQ(list.Macro(3)->Name.str(), "Intro, part 1");
    // Starts at 1 to leave out the macro made here, which has a colour of its own. The file has no
    // columns for colour or conditions, so imported macros get the default colour and an empty
    // trigger list.
    for (int32_t i = 1; i < 5; ++i) {
        EXPECT_EQ(list.Macro(i)->Colour, 0x808080u);
        EXPECT_EQ(list.Macro(i)->TriggerList->Count(), 0);
    }
}

TEST_F(MacroCSV, FileFaultsCarryTheSystemsErrorNumberAndChangeNothing) {
    tMacrosList& list = MacrosList();
    // One macro in the list, so that an import which emptied or added to it before failing to open
    // the file would show in the count.
    list.CreateItem(0);
    try {
        list.ImportCSV(Folder + "/none.csv");
        // Reached only if nothing was thrown; without it a silent return would pass the test.
        ADD_FAILURE() << "a missing file was read";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.ErrorCode, ENOENT);
    }
    EXPECT_EQ(list.Count(), 1);
    const std::string out = Folder + "/no folder/gig macros.csv";
    try {
        list.ExportCSV(out);
        ADD_FAILURE() << "written into a missing folder";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.ErrorCode, ENOENT);
    }
    // The failed export must not have created the missing folder or left a file behind.
    EXPECT_FALSE(std::filesystem::exists(out));
}

// Needs no fixture, as only the name is worked out and no file is touched. With a dot in the
// file's own name, the part from the last dot on gives way to " macros.csv": gig.v2.ses becomes
// "gig.v2 macros.csv". Without one, "macros.csv" is appended with no space. A dot in a folder
// name, as in /my.shows/gig, does not count.
TEST(MacroCSVFileName, TheFileSitsBesideTheSession) {
    struct tCase {
        const char* Session;
        const char* File;
        bool HasDot;
    };
    const tCase cases[] = {
        {"/shows/gig.ses", "/shows/gig macros.csv", true},
        {"/shows/gig.v2.ses", "/shows/gig.v2 macros.csv", true},
        {"/shows/gig", "/shows/gigmacros.csv", false},
        {"/my.shows/gig", "/my.shows/gigmacros.csv", false},
        {"gig.", "gig macros.csv", true},
        {"", "macros.csv", false},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Session);
        // Preset to the opposite of the expected answer, so the check fails if the function leaves
        // the flag unwritten.
        bool dot = !c.HasDot;
        EXPECT_EQ(MacrosCSVFileName(c.Session, &dot), c.File);
        EXPECT_EQ(dot, c.HasDot);
    }
}

} // namespace

} // namespace zx::test_MacroCSVTest
