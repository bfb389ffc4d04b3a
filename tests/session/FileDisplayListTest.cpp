// The file details of a folder read from hand-written headers, their sort orders, the name
// checks that keep every operation inside its folder, the next free numbered name, the
// companion files of a renamed or deleted session, and the backup mark set in place.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "foundation/SessionState.h"
#include "platform/Files.h"
#include "platform/MessageProc.h"
#include "platform/UnitState.h"
#include "session/FileDisplayList.h"
#include "session/Filing.h"
#include "tests/TestHex.h"
#include "tests/session/SessionBuilder.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_FileDisplayListTest {

namespace {

namespace fs = std::filesystem;
using sessiontest::ReadBytes;
using sessiontest::WriteBytes;

// A ZX7 session of version 2219 written out by hand. Console record: stereo mode 2, Theatre,
// 48 mono inputs, auxes by mode 1..8 = 8,2,0,0,0,1,0,0, groups = 0,4, 48 kHz, backup mark 1,
// soft channels 5, matrix outputs 6, multi groups 7, matrix inputs 9. Names: file title "A",
// session title "Gig". Sections: 201 (2 bytes), 241 (50 bytes: 4 events), 210 (2 bytes).
std::vector<uint8_t> SessionFile(char FormatLetter = 'O', const std::string& Archive = "01") {
    // The sizes add up to 518 bytes: the header, the two names with their length words, and the
    // three sections. Bytes that are not written below stay 0, and the tests rely on that for the
    // fields they expect to be empty.
    std::vector<uint8_t> b(456 + 3 + 5 + 2 + 50 + 2, 0);
    // "Corvex", five blanks, "ZX7", blank, ".SES", blank, "v", the format letter, three blanks, CR
    PokeHex(b, 0, "43 6f 72 76 65 78 20 20 20 20 20 5a 58 37 20 2e 53 45 53 20 76");
    // The format letter follows the 21 bytes of text above, at offsets 0 to 20. Changing it alone
    // gives a file that is otherwise valid.
    b[21] = uint8_t(FormatLetter);
    PokeHex(b, 22, "20 20 20 0d");
    // Numbers are little-endian: c8 01 is 456 and ab 08 is 2219.
    PokeHex(b, 32, "c8 01 ab 08");                     // header size 456, version 2219
    PokeHex(b, 36, "02 04 30 00");                     // stereo mode, extensions, 48 inputs
    PokeHex(b, 54, "08 00 02 00 00 00 00 00 00 00 01 00");   // auxes by mode
    PokeHex(b, 70, "00 00 04 00");                     // groups by mode
    PokeHex(b, 119, "00 80 3b 47");                    // 48000.0
    PokeHex(b, 137, Archive);
    PokeHex(b, 146, "05 06 00 07 09");                 // soft, matrix outs, -, multi groups, matrix ins
    // directory: names 456, 201 at 464, 241 at 466, 210 at 516, end 518
    PokeHex(b, 256, "c8 01 00 00 d0 01 00 00 d2 01 00 00 04 02 00 00 06 02 00 00");
    // These IDs run parallel to the addresses at 256, one byte against four: entry 0 is the names,
    // then 201, 241 and 210. A section ends where the next address starts, so 241 takes 516 - 466
    // = 50 bytes, and the extra address at the end closes the last one.
    PokeHex(b, 416, "00 c9 f1 d2 00");
    PokeHex(b, 456, "01 00 41 03 00 47 69 67");        // "A", "Gig"
    PokeHex(b, 464, "c9 00");
    PokeHex(b, 516, "d2 00");
    return b;
}

// A preset library holding no presets: header and an empty section 219.
std::vector<uint8_t> EmptyLibrary() {
    // The names and section 219 both start at 456, so the names take no bytes. The section runs to
    // 462 and holds its ID, db 00, and a count of zero.
    std::vector<uint8_t> b(456 + 6, 0);
    PokeHex(b, 0, "43 6f 72 76 65 78 20 20 20 20 20 5a 58 37 20 2e 4c 49 42 20 76 4f 20 20 20 0d");
    PokeHex(b, 32, "c8 01 ab 08");
    PokeHex(b, 256, "c8 01 00 00 c8 01 00 00 ce 01 00 00");
    PokeHex(b, 416, "00 db");
    PokeHex(b, 456, "db 00 00 00 00 00");
    return b;
}

// Gives each test a folder of its own and a running type of 14. The unit state is reset afterwards
// because tests change globals such as the session's file name.
class FileDisplayListTest : public ::testing::Test {
protected:
    void SetUp() override {
        zx::Session().ConsoleType = 14;
        Folder = sessiontest::TempFolder("details");
    }
    void TearDown() override {
        ResetAllUnits();
        fs::remove_all(Folder);
    }
    std::string Path(const std::string& Name) const { return Folder + "/" + Name; }
    void Touch(const std::string& Name, int64_t Time = 0) const {
        // The temporary stream is closed at the end of this statement, before the time is set; a
        // write at a later close would replace that time. A Time of 0 leaves the file with the
        // time it was written.
        std::ofstream(Path(Name)) << "x";
        if (Time) SetFileModifiedTime(Path(Name), Time);
    }
    void Write(const std::string& Name, const std::vector<uint8_t>& Bytes, int64_t Time = 0) const {
        WriteBytes(Path(Name), Bytes);
        if (Time) SetFileModifiedTime(Path(Name), Time);
    }
    std::vector<std::string> Names(const tFileDisplayList& L) const {
        std::vector<std::string> out;
        for (const tFileDisplayRec* r : L) out.push_back(r->FileName);
        return out;
    }
    std::vector<std::string> Listing() const {
        std::vector<std::string> out;
        for (const TFolderEntry& e : ListFolder(Folder)) out.push_back(e.Name);
        // Sorted because a folder is listed in no dependable order. The comparison is by byte
        // value, which puts digits before capitals, capitals before small letters, and ~ last.
        std::sort(out.begin(), out.end());
        return out;
    }

    std::string Folder;
};

// The row is compared field by field with the header written by SessionFile. In the contents, bit
// 41 is bit 1 of byte 5 and shows as 02 there. The sample rate of 48000.0 is listed as 48.
TEST_F(FileDisplayListTest, ARowHoldsWhatTheHeaderSays) {
    Write("Show.SES", SessionFile(), 1700000000);
    Write("_session.ses", SessionFile());   // the auto-save file is never listed
    tFileDisplayList list;
    // The pattern also finds the name in capitals, and the row holds it in small letters.
    list.Fill(Path("*.ses"));
    ASSERT_EQ(list.Count(), 1);
    const tFileDisplayRec& r = *list.Items(0);
    EXPECT_EQ(r.FileName, "show.ses");
    EXPECT_EQ(r.DateTime, 1700000000);
    EXPECT_EQ(r.Title, "Gig");
    EXPECT_EQ(r.FileProduct, 14);
    EXPECT_FALSE(r.OldFormat);
    EXPECT_EQ(r.Archive, arMarked);
    EXPECT_EQ(r.StereoMode, 2);
    EXPECT_EQ(r.Extension, exTheatre);
    EXPECT_EQ(r.nInputs, 48);
    EXPECT_EQ(r.nAuxes, (std::array<uint16_t, 8>{8, 2, 0, 0, 0, 1, 0, 0}));
    EXPECT_EQ(r.nGroups, (std::array<uint16_t, 8>{0, 4, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(r.SampleRate, 48);
    EXPECT_EQ(r.EventCount, 4);
    EXPECT_EQ(r.SoftChannels, 5);
    EXPECT_EQ(r.MatrixOutputs, 6);
    EXPECT_EQ(r.MultiGroups, 7);
    EXPECT_EQ(r.MatrixInputs, 9);
    // Sections 201, 210 and 241: bits 1, 10 and 41.
    EXPECT_EQ(ToHex(r.Contents), "02 04 00 00 00 02 00");
    EXPECT_EQ(list.BackupCount, 1);
}

TEST_F(FileDisplayListTest, UnreadableAndRejectedFilesAreOldFormatRowsWithoutDetails) {
    std::vector<uint8_t> oldVersion = SessionFile();
    PokeHex(oldVersion, 34, "00 01");   // version 256: no longer loaded
    std::vector<uint8_t> letter3 = SessionFile('3');
    std::vector<uint8_t> broadcast = SessionFile();
    // Offset 37 is the extension byte: 04 gives exTheatre in the plain file and 08 gives
    // exBroadcast. This file stays readable, so its row keeps its details.
    PokeHex(broadcast, 37, "08");
    Write("old.ses", oldVersion, 100);
    Write("three.ses", letter3, 200);
    Write("garbage.ses", Hex("01 02 03"), 300);
    Write("bcast.ses", broadcast, 400);
    Write("empty.pre", EmptyLibrary(), 500);
    Write("notes.txt", Hex("41"), 600);
    tFileDisplayList list;
    std::vector<std::string> filled;
    // The callback gets the row itself and may fill it in: the title set here is found again in
    // the row of notes.txt. It is not called for the library or for the session that can be read.
    list.OnFill = [&](tFileDisplayList*, const std::string& Suffix, tFileDisplayRec* R) {
        filled.push_back(Suffix);
        R->Title = "own";
    };
    list.Fill(Path("*"));
    // The times rise from 100 to 600 in the order of writing, so newest first is the exact
    // reverse. The assertion also guarantees that the search below finds each name before its
    // result is dereferenced.
    ASSERT_EQ(Names(list), (std::vector<std::string>{"notes.txt", "empty.pre", "bcast.ses", "garbage.ses",
                                                     "three.ses", "old.ses"}));
    for (const char* name : {"old.ses", "three.ses", "garbage.ses"}) {
        SCOPED_TRACE(name);
        const tFileDisplayRec* r = *std::find_if(list.begin(), list.end(), [&](auto* x) { return x->FileName == name; });
        EXPECT_TRUE(r->OldFormat);
        // 255 marks a row without details. The date is still filled in, since it comes from the
        // file and not from its header.
        EXPECT_EQ(r->StereoMode, 255);
        EXPECT_EQ(r->nInputs, 0);
        EXPECT_NE(r->DateTime, 0);
    }
    EXPECT_EQ(list.Items(2)->Extension, exBroadcast);
    EXPECT_FALSE(list.Items(1)->OldFormat);   // the library
    EXPECT_EQ(list.Items(1)->nPresets, (std::array<uint16_t, 5>{}));
    // Unreadable sessions and other files are handed to the owner (in listing order).
    std::sort(filled.begin(), filled.end());
    EXPECT_EQ(filled, (std::vector<std::string>{".ses", ".ses", ".ses", ".txt"}));
    EXPECT_EQ(list.Items(0)->Title, "own");
    EXPECT_EQ(list.BackupCount, 1);   // bcast.ses
}

TEST_F(FileDisplayListTest, SortOrdersByDateAndName) {
    // The dates follow neither the order of writing nor the names, so each of the four orders
    // gives a different list.
    Write("b.ses", SessionFile(), 300);
    Write("A.ses", SessionFile(), 100);
    Write("c.ses", SessionFile(), 200);
    tFileDisplayList list;
    list.Fill(Path("*.ses"));
    EXPECT_EQ(list.SortOrder(), soNewestFirst);
    const struct {
        int32_t Order;
        std::vector<std::string> Expected;
    } cases[] = {
        {soNewestFirst, {"b.ses", "c.ses", "a.ses"}},
        {soOldestFirst, {"a.ses", "c.ses", "b.ses"}},
        {soNameAscending, {"a.ses", "b.ses", "c.ses"}},
        {soNameDescending, {"c.ses", "b.ses", "a.ses"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Order);
        list.ChangeSortOrder(c.Order);
        EXPECT_EQ(Names(list), c.Expected);
        list.Fill(Path("*.ses"));   // a fill keeps the order
        EXPECT_EQ(Names(list), c.Expected);
    }
}

TEST_F(FileDisplayListTest, NamesLeadingOutOfTheFolderAreRefused) {
    fs::create_directories(Path("sub"));
    fs::create_directories(Folder + "-outside");
    // The target lies beside the test folder, not in it. A link to it has a harmless-looking name,
    // and it is refused only because the check follows the link.
    std::ofstream(Folder + "-outside/victim.ses") << "x";
    fs::create_symlink(Folder + "-outside/victim.ses", Path("link.ses"));
    fs::create_symlink(Path("sub"), Path("inner"));
    Touch("inside.ses");
    const struct {
        std::string Name;
        bool Valid;    // ValidFileName
        bool Inside;   // NameOutsideFolder empty
    } cases[] = {
        {"show.ses", true, true},
        {"inside.ses", true, true},
        {"say \"hi\".ses", true, true},   // the quote passes
        {"..", true, false},
        {".", true, false},
        {"", true, false},
        {"../x.ses", false, false},
        {"/etc/passwd", false, false},
        {"a\\b.ses", false, false},
        {"c:x.ses", false, true},
        {"what?.ses", false, true},
        {"link.ses", true, false},   // a link to a file elsewhere
        {std::string("a\0b", 3), true, false},
    };
    // Neither check covers the other. ".." passes ValidFileName but leads out of the folder, while
    // "c:x.ses" stays inside but has a forbidden character. The name with a zero byte is built
    // with its length, or it would be cut to "a".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(ValidFileName(c.Name), c.Valid);
        EXPECT_EQ(NameOutsideFolder(Folder, c.Name).empty(), c.Inside);
    }
    EXPECT_EQ(NameOutsideFolder(Folder, ".."), OutsideFolderMessage);
    // TearDown removes Folder alone, so this neighbour has to be deleted here.
    fs::remove_all(Folder + "-outside");
}

TEST_F(FileDisplayListTest, NextFreeNumberedName) {
    Touch("session001.ses");
    Touch("Session002.SES");
    // The name in capitals counts as taken too, so the next number is 003 and not 002.
    EXPECT_EQ(NextFreeFileName(Folder, "session*.ses", 255, ddlFiles), "session003.ses");
    fs::create_directories(Path("session003.ses"));
    // A folder with that name does not block the number when files are asked for, but it does with
    // ddlDirectory, which moves on to 004.
    EXPECT_EQ(NextFreeFileName(Folder, "session*.ses", 255, ddlFiles), "session003.ses");
    EXPECT_EQ(NextFreeFileName(Folder, "session*.ses", 255, ddlDirectory), "session004.ses");
    // The length limit cuts the finished name, extension included: the first 9 characters of
    // "session003.ses" are "session00".
    EXPECT_EQ(NextFreeFileName(Folder, "session*.ses", 9, ddlFiles), "session00");
    for (int n = 1; n <= 999; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "s%03d.ses", n);
        Touch(name);
    }
    // With 001 to 999 all taken the search stops at the last number and returns it, so the name
    // that comes back may belong to an existing file.
    EXPECT_EQ(NextFreeFileName(Folder, "s*.ses", 255, ddlFiles), "s999.ses");
}

TEST_F(FileDisplayListTest, CompanionFilesFollowARenameAndADelete) {
    for (const char* n : {"show.ses", "show.mix", "SHOW.M1", "show.001", "show.mix.bak", "showx.mix"}) Touch(n);
    ASSERT_TRUE(RenameFileNoReplace(Path("show.ses"), Path("gig.ses")));
    // The session file itself is renamed first; this call moves its companions. The stem is
    // matched in any letter case and the extension keeps its own, so SHOW.M1 becomes gig.M1. The
    // numbered file, the one with a second extension and the longer stem stay.
    RenameCompanionFiles(Folder, "show.ses", "gig.ses");
    EXPECT_EQ(Listing(), (std::vector<std::string>{"gig.M1", "gig.mix", "gig.ses", "show.001", "show.mix.bak",
                                                   "showx.mix"}));
    for (const char* n : {"gig.001", "gig.002", "gig.~01", "gig.1234", "gigs.003"}) Touch(n);
    ASSERT_TRUE(DeleteFileName(Path("gig.ses")));
    // Here exactly three digits after the stem count: 001 and 002 go, while 1234, ~01 and the .mix
    // and .M1 files stay.
    DeleteNumberedCompanions(Folder, "gig.ses");
    EXPECT_EQ(Listing(), (std::vector<std::string>{"gig.1234", "gig.M1", "gig.mix", "gig.~01", "gigs.003",
                                                   "show.001", "show.mix.bak", "showx.mix"}));
}

TEST_F(FileDisplayListTest, TheBackupMarkIsSetInPlaceKeepingTheDate) {
    std::vector<std::string> shown;
    // The lambda writes into the local vector, so the previous procedure must be put back before
    // the test ends.
    const TMessageProcedure previous = SetMessageProc([&](const std::string& Text) { shown.push_back(Text); });
    const std::vector<uint8_t> before = SessionFile('O', "00");
    Write("show.ses", before, 1600000000);
    ASSERT_TRUE(SetSessionArchived(Path("show.ses"), 1));
    std::vector<uint8_t> expected = before;
    expected[137] = 0x01;
    // The whole file is compared, which shows that byte 137 is the one byte that changed. The old
    // date makes a rewrite that did not restore the time visible.
    EXPECT_EQ(ToHex(ReadBytes(Path("show.ses"))), ToHex(expected));
    EXPECT_EQ(FileModifiedTime(Path("show.ses")), 1600000000);
    ASSERT_TRUE(SetSessionArchived(Path("show.ses"), 2));
    EXPECT_EQ(ReadBytes(Path("show.ses"))[137], 2);

    // A library is checked as a library.
    Write("lib.pre", EmptyLibrary());
    ASSERT_TRUE(SetSessionArchived(Path("lib.pre"), 1));
    EXPECT_EQ(ReadBytes(Path("lib.pre"))[137], 1);

    // An older layout (328 bytes) is not rewritten.
    std::vector<uint8_t> old(328 + 2, 0);
    PokeHex(old, 0, "43 6f 72 76 65 78 20 20 20 20 20 5a 58 37 20 2e 53 45 53 20 76 4f 20 20 20 0d");
    // The version is still 2219; what differs is the header size, 48 01 for 328, with the
    // directory at 128 and the IDs at 288. The refusal thus depends on the layout and not on the
    // version.
    PokeHex(old, 32, "48 01 ab 08");
    PokeHex(old, 128, "48 01 00 00 48 01 00 00 4a 01 00 00");
    PokeHex(old, 288, "00 c9");
    PokeHex(old, 328, "c9 00");
    Write("old.ses", old, 1500000000);
    EXPECT_FALSE(SetSessionArchived(Path("old.ses"), 1));
    EXPECT_EQ(ToHex(ReadBytes(Path("old.ses"))), ToHex(old));
    // The list holds this one message, so the successful calls before it reported nothing.
    EXPECT_EQ(shown, (std::vector<std::string>{ArchiveSupercededMessage}));
    shown.clear();

    // A missing file: the error as information, nothing created.
    EXPECT_FALSE(SetSessionArchived(Path("none.ses"), 1));
    ASSERT_EQ(shown.size(), 1u);
    // rfind with position 0 tests for a prefix, so the wording of the error after the line feed
    // does not matter.
    EXPECT_EQ(shown[0].rfind(std::string("Archive Error") + char(3) + "\n", 0), 0u);
    EXPECT_FALSE(FileExists(Path("none.ses")));
    SetMessageProc(previous);
}

TEST_F(FileDisplayListTest, TheCurrentSessionFileIgnoresLetterCase) {
    // The file is not created in this test, nor is the folder "sub", so the comparison has to work
    // on the path text.
    zx::Session().SessionFileName = Path("show.ses");
    EXPECT_TRUE(IsCurrentSessionFile(Path("SHOW.ses")));
    EXPECT_TRUE(IsCurrentSessionFile(Folder + "/sub/../show.ses"));
    EXPECT_FALSE(IsCurrentSessionFile(Path("show2.ses")));
}

} // namespace

}  // namespace zx::test_FileDisplayListTest
