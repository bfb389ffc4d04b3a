// Mix passes: the pass file names, the stored pass list, creating, recalling, discarding and
// deleting passes, and the pass files following a session saved under another name.
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "foundation/Globals_Models.h"
#include "foundation/Upward.h"
#include "snapshots/AutomationPlay.h"
#include "snapshots/MixEditor.h"
#include "snapshots/MixPasses.h"
#include "tests/snapshots/AutomationTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_MixPassesTest {

namespace autotest {
using namespace ::zx::autotest;
namespace {

// Records the mix files asked for and answers with Result.
class tRecordingMixFiles : public tMixFileCalls {
public:
    std::vector<std::string> Calls;
    // Zero means success. Any other value makes the caller treat the file as failed, which the
    // tests use to see what is left unchanged.
    int32_t Result = 0;
    int32_t SaveMixFile(const std::string& FileName) override {
        Calls.push_back("save " + FileName);
        return Result;
    }
    int32_t LoadMixPassFile(uint16_t Number, const std::string& Caption) override {
        Calls.push_back("load " + std::to_string(Number) + " " + Caption);
        return Result;
    }
};

class MixPasses : public AutomationFixture {
protected:
    void SetUp() override {
        // The base fixture is set up first and the session names are laid over it. The working
        // file and the named session lie in different folders, so a pass file name shows which of
        // the two it was built from.
        AutomationFixture::SetUp();
        Globals().SessionFile = "/w/_session.ses";
        Session().SessionFileName = "/Shows/Gala.ses";
        TransportState().Playing = false;
    }
    void TearDown() override {
        TransportState().Playing = false;
        AutomationFixture::TearDown();
    }
    tRecordingMixFiles Files;
    // Declared after Files because it takes the address of Files. Members are destroyed in reverse
    // order, so the override is gone before the object it points to.
    tUpwardOverride<tMixFileCalls> UseFiles{&Files};
};

TEST_F(MixPasses, PassFilesAreNamedAfterTheSession) {
    // The name is cut at the first dot behind the last separator, either slash or backslash, so
    // dots in folders are left alone and "Gala.live.ses" gives "Gala". Numbers get three digits;
    // from 1000 on they become "~" and the number less 1000 with at least two digits, as 1003
    // gives "~03". A session path without a file name falls back to the working session's file.
    const struct {
        const char* Session;
        uint16_t Number;
        const char* File;
    } cases[] = {
        {"/Shows/Gala.ses", 7, "/Shows/Gala.007"},
        {"/Shows/Gala.ses", 42, "/Shows/Gala.042"},
        {"/Shows/Gala.ses", 0, "/Shows/Gala.000"},
        {"/Shows/Gala.ses", 1003, "/Shows/Gala.~03"},
        {"/Shows/Gala.ses", 1100, "/Shows/Gala.~100"},
        {"/My.Shows/Gala.ses", 7, "/My.Shows/Gala.007"},
        {"/Shows/Gala.live.ses", 1, "/Shows/Gala.001"},
        {"/Shows/Gala", 1, "/Shows/Gala.001"},
        {"", 1, "/w/_session.001"},
        {"/Shows/", 2, "/w/_session.002"},
        {"D:\\My.Shows\\Gala.ses", 3, "D:\\My.Shows\\Gala.003"},
        {"D:\\Shows\\", 2, "/w/_session.002"},
    };
    for (const auto& c : cases) EXPECT_EQ(MixPassFileName(c.Session, c.Number), c.File) << c.Session << " " << c.Number;
}

// Two passes: 1 "mix 1" saved at 45000.5, and 3 "Verse" recorded over pass 1; the last
// number 3, pass 1 loaded.
const std::string TwoPasses =
    "02 00 00 00 "
    "28 00 01 00 00 00 00 00 10 f9 e5 40 00 00 05 6d 69 78 20 31 " + snaptest::Rep("00", 22) +
    "05 00 6d 69 78 20 31 "
    "28 00 03 00 00 00 00 00 00 00 00 00 01 00 05 56 65 72 73 65 " + snaptest::Rep("00", 22) +
    "05 00 56 65 72 73 65 "
    "03 00 01 00";

TEST_F(MixPasses, TheListIsStoredWithEachNameTwice) {
    // After a 32-bit count each pass has a block of 40 (hex 28) bytes: number, time as a double,
    // parent, and the name as a length byte with 27 bytes of room. The same name follows as a
    // string with a 16-bit length. The last two words are LastMixNumber and LastMixLoaded.
    tMixPassList list;
    auto add = [&](uint16_t Number, double Time, uint16_t Parent, const std::string& Name) {
        auto r = std::make_unique<tMixPassRec>();
        r->Number = Number;
        r->Time = Time;
        r->Parent = Parent;
        r->Name = Name;
        list.Add(std::move(r));
    };
    add(1, 45000.5, 0, "mix 1");
    add(3, 0.0, 1, "Verse");
    list.LastMixNumber = 3;
    list.LastMixLoaded = 1;
    tPXStream S;
    list.Store(S);
    EXPECT_EQ(ToHex(S.Bytes()), ToHex(Hex(TwoPasses)));
}

TEST_F(MixPasses, LoadingTakesTheNameFromTheString) {
    std::vector<uint8_t> b = Hex(TwoPasses);
    // The offset skips the count (4), the first block with its length word (42), the first string
    // (2 + 5) and the second length word (2). Then come number, time, parent and length byte, 2 +
    // 8 + 2 + 1 = 13, which lands on the V of "Verse".
    b[4 + 42 + 7 + 2 + 13] = 'X';   // the second block's copy of the name
    tPXStream S(b);
    auto list = tMixPassList::Load(S);
    ASSERT_EQ(list->Count(), 2);
    EXPECT_EQ(list->MixPass(0)->Name, "mix 1");
    EXPECT_EQ(list->MixPass(0)->Time, 45000.5);
    EXPECT_EQ(list->MixPass(1)->Name, "Verse");
    EXPECT_EQ(list->MixPass(1)->Parent, 1);
    EXPECT_TRUE(list->MixPass(1)->FilePresent);
    EXPECT_EQ(list->LastMixNumber, 3);
    EXPECT_EQ(list->LastMixLoaded, 1);
    EXPECT_EQ(S.Remaining(), 0u);
    // Storing writes both copies from Name, so the altered byte in the block is gone after one
    // load and store.
    tPXStream Out;
    list->Store(Out);
    EXPECT_EQ(ToHex(Out.Bytes()), ToHex(Hex(TwoPasses)));
}

TEST_F(MixPasses, TheLegacyFormHasDosDatesAndAOneByteTrailer) {
    // 2001-02-03 04:05:06 as a DOS date and time.
    tPXStream S(Hex("01 00 10 00 08 00 06 00 02 00 a3 20 43 2a 04 00 6d 69 78 32 05"));
    // The flag selects the old layout, which the bytes do not announce. The date word 2a43 splits
    // into 21 years after 1980, month 2, day 3; the time word 20a3 into 4 hours, 5 minutes and 3
    // steps of two seconds. The single trailing byte 05 is the last number, so the loaded pass
    // stays 0.
    auto list = tMixPassList::Load(S, true);
    ASSERT_EQ(list->Count(), 1);
    EXPECT_EQ(list->MixPass(0)->Number, 2);
    EXPECT_EQ(list->MixPass(0)->Parent, 0);
    EXPECT_EQ(list->MixPass(0)->Name, "mix2");
    EXPECT_DOUBLE_EQ(list->MixPass(0)->Time, 36925.0 + (4 * 3600 + 5 * 60 + 6) / 86400.0);
    EXPECT_EQ(list->LastMixNumber, 5);
    EXPECT_EQ(list->LastMixLoaded, 0);
    // Times are days since 30 December 1899 with the time of day as the fraction, so noon adds
    // 0.5.
    EXPECT_EQ(EncodeDateTime(1899, 12, 30, 0, 0, 0, 0), 0.0);
    EXPECT_EQ(EncodeDateTime(2001, 1, 1, 12, 0, 0, 0), 36892.5);
}

TEST_F(MixPasses, NumbersAndCountsFromAFileAreBounded) {
    // A pass numbered 0 (the undo mix's file) and one numbered 1000 are left out; the last
    // number cannot fall below a listed pass.
    tPXStream S(Hex("03 00 00 00 "
                    "02 00 00 00 00 00 "
                    "02 00 e8 03 00 00 "
                    "02 00 07 00 00 00 "
                    "e8 03 02 00"));
    // Each block here is just 2 bytes long and holds the number alone; the fields it lacks keep
    // their defaults. The trailer's e8 03 is 1000 and is limited to 999, while the loaded pass 2
    // is kept though no such pass is listed.
    auto list = tMixPassList::Load(S);
    ASSERT_EQ(list->Count(), 1);
    EXPECT_EQ(list->MixPass(0)->Number, 7);
    EXPECT_EQ(list->LastMixNumber, 999);
    EXPECT_EQ(list->LastMixLoaded, 2);
    // A count the data cannot hold.
    tPXStream Huge(Hex("ff ff ff 00 28 00"));
    // The count 00ffffff is far more than the two bytes left could hold, so loading throws instead
    // of trying to build the list.
    EXPECT_THROW(tMixPassList::Load(Huge), EInOutError);
}

TEST_F(MixPasses, CreatingAPassCommitsItAndWritesItsFile) {
    tMixPassList& list = EnsureMixPassList();
    tController& f = InputController(0);
    L().CreateEvent(0, &f, 1.0f, efPending, false);
    // The new pass takes LastMixNumber + 1 = 7, and the pass loaded until now, 2, becomes its
    // parent. After that the new pass itself counts as loaded.
    list.LastMixNumber = 6;
    list.LastMixLoaded = 2;
    EXPECT_EQ(list.CreateMixPass(), 0);
    EXPECT_EQ(Files.Calls, (std::vector<std::string>{"save /Shows/Gala.007"}));
    const tMixPassRec* r = list.MixPass(0);
    EXPECT_EQ(r->Number, 7);
    EXPECT_EQ(r->Name, "mix 7");
    EXPECT_EQ(r->Parent, 2);
    EXPECT_EQ(list.LastMixLoaded, 7);
    EXPECT_EQ(list.GetMixPassLoadedName(), "007 mix 7");
    // The event stands behind the list's head, hence next. Its pending flag is cleared, so a later
    // discard would no longer undo it.
    EXPECT_EQ(L().FirstEvent->next->EventData.Flags & efPending, 0);
}

TEST_F(MixPasses, NoPassBeyond999AndNoneWhenTheFileFails) {
    tMixPassList& list = EnsureMixPassList();
    list.LastMixNumber = 998;
    EXPECT_EQ(list.CreateMixPass(), 0);
    EXPECT_EQ(list.MixPass(0)->Number, 999);
    Files.Calls.clear();
    // With 999 used up the call returns -1 before any file is asked for, so the recorder stays
    // empty.
    EXPECT_EQ(list.CreateMixPass(), -1);
    EXPECT_TRUE(Files.Calls.empty());
    list.LastMixNumber = 10;
    // The file is written before the list is touched: when it fails, no pass is added,
    // LastMixNumber stays 10 so the number can be used again, and the code is kept for
    // LastMixLoadResult.
    Files.Result = 101;
    EXPECT_EQ(list.CreateMixPass(), -1);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.LastMixNumber, 10);
    EXPECT_EQ(LastMixLoadResult(), 101);
}

TEST_F(MixPasses, DiscardingAPassNeedsAStoppedTransport) {
    tMixPassList& list = EnsureMixPassList();
    TransportState().Playing = true;
    // While playing the call does nothing at all. Once stopped it undoes the pending events and
    // loads pass 0, the undo mix.
    list.DiscardMixPass(207);
    EXPECT_TRUE(Files.Calls.empty());
    TransportState().Playing = false;
    tController& f = InputController(0);
    L().CreateEvent(0, &f, 1.0f, efPending, false);
    list.DiscardMixPass(207);
    EXPECT_EQ(Files.Calls, (std::vector<std::string>{"load 0 Restoring previous Mix"}));
    EXPECT_EQ(L().EventsCount, 0);   // the pending event undone
}

TEST_F(MixPasses, TheLoadedPassIsNamedByNumberAndName) {
    tMixPassList list;
    EXPECT_EQ(list.GetMixPassLoadedName(), "");
    // No pass 12 is in the list, so the number stands alone; 0 means none loaded and gives an
    // empty text.
    list.LastMixLoaded = 12;
    EXPECT_EQ(list.GetMixPassLoadedName(), "012");
}

class MixPassFiles : public MixPasses {
protected:
    void SetUp() override {
        MixPasses::SetUp();
        // These tests work on real files. The process ID in the folder name keeps test runs at the
        // same time apart, and the remove below clears what an aborted run with the same ID left
        // behind.
        Root = std::filesystem::temp_directory_path() / ("zx_mixpasses_" + std::to_string(::getpid()));
        std::filesystem::remove_all(Root);
        std::filesystem::create_directories(Root / "a");
        std::filesystem::create_directories(Root / "b");
        Globals().SessionFile = (Root / "a" / "_session.ses").string();
        // An empty name stands for the unnamed working session, so the pass files are looked for
        // beside SessionFile as "_session.001" and "_session.002".
        Session().SessionFileName = "";
        auto& list = EnsureMixPassList();
        for (uint16_t n : {1, 2}) {
            auto r = std::make_unique<tMixPassRec>();
            r->Number = n;
            r->FilePresent = true;
            list.Add(std::move(r));
            std::ofstream(Root / "a" / ("_session.00" + std::to_string(n))) << "mix";
        }
        list.LastMixNumber = 2;
    }
    void TearDown() override {
        std::filesystem::remove_all(Root);
        MixPasses::TearDown();
    }
    std::filesystem::path Root;
};

TEST_F(MixPassFiles, TheWorkingSessionsPassesMoveWithItToAnotherFolder) {
    // Old name first, new name second. From the unnamed session to another folder the files are
    // moved, and the list stays valid because its passes now exist under the new name.
    CopyMixPassFiles("", (Root / "b" / "Show.ses").string());
    EXPECT_TRUE(std::filesystem::exists(Root / "b" / "Show.001"));
    EXPECT_TRUE(std::filesystem::exists(Root / "b" / "Show.002"));
    EXPECT_FALSE(std::filesystem::exists(Root / "a" / "_session.001"));
    EXPECT_EQ(MixPassList()->Count(), 2);
}

TEST_F(MixPassFiles, TheWorkingSessionSavedUnderAnotherNameBesideItDropsItsPasses) {
    // The one difference from the move above is that the target lies in the same folder. Here the
    // list is emptied, its numbering restarts at 0 and the files are erased instead of renamed.
    CopyMixPassFiles("", (Root / "a" / "Show.ses").string());
    EXPECT_EQ(MixPassList()->Count(), 0);
    EXPECT_EQ(MixPassList()->LastMixNumber, 0);
    EXPECT_FALSE(std::filesystem::exists(Root / "a" / "_session.001"));
    EXPECT_FALSE(std::filesystem::exists(Root / "a" / "Show.001"));
}

TEST_F(MixPassFiles, ANamedSessionsPassesAreCopiedAndMissingOnesFound) {
    std::filesystem::rename(Root / "a" / "_session.001", Root / "a" / "Gig.001");
    std::filesystem::rename(Root / "a" / "_session.002", Root / "a" / "Gig.002");
    Session().SessionFileName = (Root / "a" / "Gig.ses").string();
    std::filesystem::remove(Root / "a" / "Gig.002");
    // The check compares the list with the disk and clears FilePresent for Gig.002. The pass stays
    // listed, and the copy below passes over it.
    MixPassList()->CheckMixFiles();
    EXPECT_TRUE(MixPassList()->MixPass(0)->FilePresent);
    EXPECT_FALSE(MixPassList()->MixPass(1)->FilePresent);
    CopyMixPassFiles(Session().SessionFileName, (Root / "a" / "Gig2.ses").string());
    EXPECT_TRUE(std::filesystem::exists(Root / "a" / "Gig.001"));
    EXPECT_TRUE(std::filesystem::exists(Root / "a" / "Gig2.001"));
    EXPECT_FALSE(std::filesystem::exists(Root / "a" / "Gig2.002"));
    // Deleting a pass erases its file.
    MixPassList()->DeleteMixPass(0);
    EXPECT_FALSE(std::filesystem::exists(Root / "a" / "Gig.001"));
    EXPECT_EQ(MixPassList()->Count(), 1);
}

} // namespace
} // namespace zx::autotest

}  // namespace zx::test_MixPassesTest
