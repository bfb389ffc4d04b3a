/*
 * Checks streams that hold file contents in memory or in a mapping, down to the bytes, permissions
 * and links left on disk. A stream opened with fmCreate over memory gathers its writes in a
 * buffer, and the named file changes when Commit runs. The tests therefore look at the file after
 * a commit, after a commit that fails and after none. Others pin how the buffer grows, how its
 * bytes are handed over or shared, and how a mapped file is cut to size. CommitBytes, Text and
 * ModeOf serve the later tests on permissions, links and error numbers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <unistd.h>

#include <filesystem>

#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/nonbuf_filestream.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_NonBufFileStreamTest {

namespace {

using namespace zx;
namespace fs = std::filesystem;

// Gives each test an empty folder. The path depends only on the process id, so the tests of one
// run share it in turn and rely on SetUp and TearDown to clear it.
class NonBufFileStream : public ::testing::Test {
protected:
    void SetUp() override {
        Dir = fs::temp_directory_path() / ("zx_nbfs_" + std::to_string(::getpid()));
        // Clears what an earlier run with the same process id may have left, since several tests
        // expect names to be free.
        fs::remove_all(Dir);
        fs::create_directories(Dir);
    }
    void TearDown() override {
        // A test may end with the folder still read-only, and then its entries could not be
        // removed. Full owner rights come back first.
        fs::permissions(Dir, fs::perms::owner_all);
        fs::remove_all(Dir);
    }
    std::string Name(const char* n) { return (Dir / n).string(); }
    fs::path Dir;
};

TEST_F(NonBufFileStream, CreateModeCollectsInMemoryAndWritesOnCommit) {
    std::string f = Name("a.ses");
    {
        TNonBufferedFileStreamViaMem S(f, fmCreate);
        S.WriteBuffer("0123456789", 10);
        EXPECT_EQ(S.MemoryCapacity(), 1048576u);   // grew to the next whole MiB
        EXPECT_FALSE(FileExists(f));
        S.Commit();
    }
    // Read after the stream is destroyed, so the size also shows that the destructor adds nothing
    // to the committed ten bytes.
    EXPECT_EQ(FileSizeOf(f), 10);
}

// 32 * 16 pieces of 64 KiB make 512 pieces, or 32 MiB. Growth by a single MiB each time would give
// 32 capacities instead of 8. The sizes listed below agree with one and a half times the needed
// size, rounded up to a whole MiB: 4 MiB plus 64 KiB needs about 4.06, times 1.5 is 6.09, hence 7.
TEST_F(NonBufFileStream, ALargeWriteGrowsTheBufferAFewTimesNotOncePerMiB) {
    TNonBufferedFileStreamViaMem S;
    const std::vector<uint8_t> piece(65536, 0x5A);
    std::vector<size_t> capacities;
    for (int i = 0; i < 32 * 16; ++i) {
        S.WriteBuffer(piece.data(), static_cast<int32_t>(piece.size()));
        // Records a capacity only when it differs from the last, so the length of the list is the
        // number of allocations, the first included.
        if (capacities.empty() || capacities.back() != S.MemoryCapacity()) capacities.push_back(S.MemoryCapacity());
    }
    // 32 MiB written: 1, 2, 4, 7, 11, 17, 26, 40 MiB.
    EXPECT_EQ(capacities.size(), 8u);
    for (size_t c : capacities) EXPECT_EQ(c % 1048576, 0u);
    EXPECT_EQ(S.MaxPosition(), 32 * 1048576);
    const std::vector<uint8_t> bytes = S.Bytes();
    // Counting the fill byte over the whole result shows that no growth lost or overwrote earlier
    // pieces.
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 0x5A), 32 * 1048576);
}

TEST_F(NonBufFileStream, AStreamOverBytesHandsThemBackWithoutACopy) {
    std::vector<uint8_t> bytes{0x10, 0x20, 0x30, 0x40, 0x50};
    // The address is noted before the move, because afterwards the vector no longer owns this
    // memory.
    const uint8_t* const at = bytes.data();
    TNonBufferedFileStreamViaMem S(std::move(bytes));
    uint8_t two[2];
    // Moves the position to 2. TakeBytes must still return all five bytes, not just the unread
    // ones.
    S.ReadBuffer(two, 2);
    const std::vector<uint8_t> back = S.TakeBytes();
    EXPECT_EQ(back, (std::vector<uint8_t>{0x10, 0x20, 0x30, 0x40, 0x50}));
    EXPECT_EQ(back.data(), at);
    EXPECT_EQ(S.GetSize(), 0);
}

// A second reader of a stream's bytes reads them where they lie, at a position of its own;
// it reads exactly what is there, never past the end, and writes nothing.
TEST_F(NonBufFileStream, ASecondReaderOfAStreamsBytesReadsThemInPlaceAtItsOwnPosition) {
    TNonBufferedFileStreamViaMem first(std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7});
    // The pointer leads into the first stream's own buffer, so that stream has to outlive the
    // second one and keep its bytes in place.
    const uint8_t* bytes = first.ReadMemory();
    ASSERT_NE(bytes, nullptr);
    TNonBufferedFileStreamViaMem second(bytes, 7);
    // The second stream only borrows the bytes and does not offer them on as memory of its own.
    EXPECT_EQ(second.ReadMemory(), nullptr);
    EXPECT_EQ(second.Size(), 7);
    second.SetPosition(4);
    uint8_t b[4] = {};
    EXPECT_TRUE(second.ReadExact(b, 2));
    EXPECT_EQ(b[0], 5);
    EXPECT_EQ(b[1], 6);
    EXPECT_FALSE(second.ReadExact(b, 2));   // one byte left: nothing is taken
    // ReadExact is all or nothing: the position is still 4 + 2 = 6 after the refused read. Read,
    // next, takes the one byte that is left and says so in its result.
    EXPECT_EQ(second.Position(), 6);
    EXPECT_EQ(second.Read(b, 4), 1);
    EXPECT_EQ(b[0], 7);
    EXPECT_EQ(second.Read(b, 4), 0);
    EXPECT_EQ(first.Position(), 0);
    EXPECT_EQ(first.Read(b, 1), 1);
    EXPECT_EQ(b[0], 1);
    // On borrowed bytes a write reports 0 bytes written and a resize changes nothing; neither one
    // throws.
    EXPECT_EQ(second.Write(b, 1), 0);
    second.SetSize(2);
    EXPECT_EQ(second.Size(), 7);
    EXPECT_EQ(bytes[0], 1);
    // Streams that collect writes read no memory of their own.
    TNonBufferedFileStreamViaMem collecting;
    EXPECT_EQ(collecting.ReadMemory(), nullptr);
}

TEST_F(NonBufFileStream, AWrittenStreamHandsOverWhatWasWrittenAndIsEmptyAfterwards) {
    TNonBufferedFileStreamViaMem S;
    S.WriteBuffer("abcdef", 6);
    // The overwrite leaves the position at 4 while six bytes have been written. TakeBytes must go
    // by the furthest byte written, or 'e' and 'f' would be lost.
    S.Seek(2, TSeekOrigin::soBeginning);
    S.WriteBuffer("XY", 2);
    ASSERT_GE(S.MemoryCapacity(), 1048576u);
    // The buffer holds at least 1 MiB here, yet the vector handed over has just the six written
    // bytes.
    const std::vector<uint8_t> back = S.TakeBytes();
    EXPECT_EQ(back, (std::vector<uint8_t>{'a', 'b', 'X', 'Y', 'e', 'f'}));
    // Handed over, not copied: the stream keeps no buffer.
    EXPECT_EQ(S.MemoryCapacity(), 0u);
    EXPECT_EQ(S.MaxPosition(), 0);
    EXPECT_EQ(S.GetSize(), 0);
    EXPECT_TRUE(S.Bytes().empty());
}

TEST_F(NonBufFileStream, ASaveSizedAheadFillsItsBufferWithoutMovingIt) {
    TNonBufferedFileStreamViaMem S;
    // 3 MiB is room for 48 pieces of 64 KiB. The header and 47 pieces take 4 + 3080192 bytes, so
    // they fit; a 48th piece would pass the end by the 4 header bytes and force a growth.
    S.SetCapacity(3 * 1048576);
    ASSERT_EQ(S.MemoryCapacity(), 3u * 1048576);
    S.WriteBuffer("head", 4);
    const std::vector<uint8_t> piece(65536, 0xA5);
    for (int i = 0; i < 47; ++i) S.WriteBuffer(piece.data(), static_cast<int32_t>(piece.size()));
    // The header is written again at the start when the rest is done.
    S.Seek(0, TSeekOrigin::soBeginning);
    S.WriteBuffer("HEAD", 4);
    EXPECT_EQ(S.MemoryCapacity(), 3u * 1048576);   // never grown
    const std::vector<uint8_t> bytes = S.TakeBytes();
    // Fatal on a mismatch, because the lines below step four bytes into the vector.
    ASSERT_EQ(bytes.size(), 4u + 47 * 65536);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "HEAD");
    EXPECT_EQ(std::count(bytes.begin() + 4, bytes.end(), 0xA5), 47 * 65536);
    // A guess too small only costs a growth.
    TNonBufferedFileStreamViaMem T;
    T.SetCapacity(8);
    T.WriteBuffer(piece.data(), static_cast<int32_t>(piece.size()));
    EXPECT_EQ(T.Bytes(), piece);
}

// Writes and sizes of a memory stream: what reads back, and zeros wherever nothing was written.
TEST_F(NonBufFileStream, MemoryStreamWritesOverwriteExtendAndFillGapsWithZeros) {
    // Steps is a plain function pointer, so the lambdas in the table cannot capture anything; they
    // work on the stream passed in, which already holds "abcdef" with the position at 6.
    struct tCase {
        const char* Name;
        void (*Steps)(TMemoryStream&);
        std::vector<uint8_t> Expected;
    };
    // In "past the end" the seek goes to 8 with 6 bytes present: offsets 6 and 7 become zeros, X
    // lands at 8 and the size is 9. A seek alone does not change the bytes; the write fills the
    // gap.
    const tCase cases[] = {
        {"inside", [](TMemoryStream& M) { M.Seek(1, TSeekOrigin::soBeginning); M.WriteBuffer("XY", 2); },
         {'a', 'X', 'Y', 'd', 'e', 'f'}},
        {"across the end", [](TMemoryStream& M) { M.Seek(4, TSeekOrigin::soBeginning); M.WriteBuffer("XYZ", 3); },
         {'a', 'b', 'c', 'd', 'X', 'Y', 'Z'}},
        {"past the end", [](TMemoryStream& M) { M.Seek(8, TSeekOrigin::soBeginning); M.WriteBuffer("X", 1); },
         {'a', 'b', 'c', 'd', 'e', 'f', 0, 0, 'X'}},
        {"grown by size", [](TMemoryStream& M) { M.SetSize(8); }, {'a', 'b', 'c', 'd', 'e', 'f', 0, 0}},
        // Bytes cut off stay gone: neither a larger size nor a write beyond brings them back.
        {"cut, then grown", [](TMemoryStream& M) { M.SetSize(2); M.SetSize(4); }, {'a', 'b', 0, 0}},
        {"cut, then written beyond",
         [](TMemoryStream& M) {
             M.SetSize(2);
             M.Seek(5, TSeekOrigin::soBeginning);
             M.WriteBuffer("X", 1);
         },
         {'a', 'b', 0, 0, 0, 'X'}},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TMemoryStream M;
        // Room for every case is reserved up front, so the steps work inside one buffer. Bytes cut
        // off by SetSize could still lie there, and "cut, then grown" would show 'c' and 'd' if
        // they were not zeroed.
        M.SetCapacity(64);
        M.WriteBuffer("abcdef", 6);
        c.Steps(M);
        EXPECT_EQ(M.Bytes(), c.Expected);
        EXPECT_EQ(M.GetSize(), static_cast<int64_t>(c.Expected.size()));
        // Four bytes longer than the contents, so the read asks for more than there is and must
        // return only the real count.
        std::vector<uint8_t> read(c.Expected.size() + 4, 0xEE);
        M.Seek(0, TSeekOrigin::soBeginning);
        EXPECT_EQ(M.Read(read.data(), static_cast<int32_t>(read.size())), static_cast<int32_t>(c.Expected.size()));
        read.resize(c.Expected.size());
        EXPECT_EQ(read, c.Expected);
    }
}

TEST_F(NonBufFileStream, NoCommitLeavesTheOldFileUntouched) {
    std::string f = Name("keep.ses");
    WriteFileAtomic(f, "old", 3);
    {
        TNonBufferedFileStreamViaMem S(f, fmCreate);
        S.WriteBuffer("new data", 8);
    }
    // The stream went out of scope without Commit, and its destructor must drop the eight new
    // bytes rather than save them.
    EXPECT_EQ(ReadFileBytes(f), (std::vector<uint8_t>{'o', 'l', 'd'}));
}

TEST_F(NonBufFileStream, FailedCommitKeepsTheOldFileByteIdentical) {
    std::string f = Name("ro.ses");
    WriteFileAtomic(f, "old", 3);
    {
        // A write that runs out of room half way (file size limit, honoured even for root).
        struct rlimit old;
        ::getrlimit(RLIMIT_FSIZE, &old);
        // The default action of SIGXFSZ ends the process. With the signal ignored, a write past
        // the limit fails with an error that Commit can report.
        auto prev = ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = old;
        // Only the soft limit is lowered, so it can be raised again without privileges. Two of the
        // eight bytes fit, which makes the write fail part of the way.
        small.rlim_cur = 2;
        ::setrlimit(RLIMIT_FSIZE, &small);
        TNonBufferedFileStreamViaMem S(f, fmCreate);
        S.WriteBuffer("new data", 8);
        // A non-fatal check, so the limit and the signal handler, which hold for the whole
        // process, are put back even when it fails.
        EXPECT_THROW(S.Commit(), EInOutError);
        ::setrlimit(RLIMIT_FSIZE, &old);
        ::signal(SIGXFSZ, prev);
    }
    EXPECT_EQ(ReadFileBytes(f), (std::vector<uint8_t>{'o', 'l', 'd'}));
    EXPECT_EQ(fs::directory_iterator(Dir)->path().filename(), "ro.ses");   // no temporary left behind
}

TEST_F(NonBufFileStream, FailedCommitInAReadOnlyFolderKeepsTheOldFile) {
    if (::geteuid() == 0) GTEST_SKIP() << "root ignores folder permissions";
    std::string f = Name("ro.ses");
    WriteFileAtomic(f, "old", 3);
    // Without the write bit no new name can be made in the folder, while ro.ses itself can still
    // be reached and read.
    fs::permissions(Dir, fs::perms::owner_read | fs::perms::owner_exec);
    TNonBufferedFileStreamViaMem S(f, fmCreate);
    S.WriteBuffer("new", 3);
    EXPECT_THROW(S.Commit(), EInOutError);
    fs::permissions(Dir, fs::perms::owner_all);
    EXPECT_EQ(ReadFileBytes(f), (std::vector<uint8_t>{'o', 'l', 'd'}));
}

TEST_F(NonBufFileStream, CommitIntoAFolderThatCannotBeCreatedRaises) {
    // A file stands where the folder should be: the commit fails and reports it.
    std::string blocker = Name("blocker");
    WriteFileAtomic(blocker, "x", 1);
    // Constructing the stream on an impossible path must not throw; the error belongs to Commit,
    // which is where the test expects it.
    TNonBufferedFileStreamViaMem S(blocker + "/sub/a.ses", fmCreate);
    S.WriteBuffer("abc", 3);
    EXPECT_THROW(S.Commit(), EInOutError);
    EXPECT_EQ(FileSizeOf(blocker), 1);
}

// Neither x nor x/y exists, so Commit has to make both levels. The stream is still alive when the
// size is read: the bytes are in the file once Commit returns.
TEST_F(NonBufFileStream, CommitCreatesMissingFolders) {
    std::string f = Name("x/y/z.ses");
    TNonBufferedFileStreamViaMem S(f, fmCreate);
    S.WriteBuffer("abc", 3);
    S.Commit();
    EXPECT_EQ(FileSizeOf(f), 3);
}

TEST_F(NonBufFileStream, MappedStreamOpenSeekReadAndSize) {
    std::string missing = Name("missing.ses");
    // Caught by hand rather than with EXPECT_THROW, because the message is compared too, including
    // its "\r\n" and the file name.
    try {
        TNonBufferedFileStream S(missing, fmOpenRead);
        FAIL();
    } catch (const EInOutError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot access file " + missing + "\r\nPlease ensure drive is present and write-enabled");
    }
    std::string f = Name("h.ses");
    std::vector<uint8_t> data(100);
    for (int i = 0; i < 100; ++i) data[i] = static_cast<uint8_t>(i);
    WriteFileAtomic(f, data.data(), data.size());
    TNonBufferedFileStream S(f, fmOpenRead);
    // An offset from the end counts backwards: 4 gives 100 - 4 = 96. This differs from lseek,
    // where going back from the end takes a negative offset.
    EXPECT_EQ(S.Seek(4, TSeekOrigin::soEnd), 96);
    uint8_t b[8];
    // Eight bytes are asked for and four are left. Each byte equals its own offset, so b[0] is 96,
    // and a further read at the end gives 0.
    EXPECT_EQ(S.Read(b, 8), 4);
    EXPECT_EQ(b[0], 96);
    EXPECT_EQ(S.Read(b, 8), 0);
    EXPECT_EQ(S.Position(), 100);
    EXPECT_THROW(S.SetSize(10), EInOutError);
}

TEST_F(NonBufFileStream, MappedWriteCutsTheFileToItsLogicalSize) {
    std::string f = Name("w.ses");
    {
        // The mapping is made 4096 bytes long up front, which is the furthest a write can reach.
        TNonBufferedFileStream S(f, 4096, fmCreate);
        EXPECT_EQ(S.Write("hello", 5), 5);
        S.Seek(4090, TSeekOrigin::soBeginning);
        // 4090 + 10 would end at 4100, so the write stops at 4096 and returns 6 instead of growing
        // the file.
        EXPECT_EQ(S.Write("0123456789", 10), 6);   // only what fits in the mapping
        // Sets the logical size back to "hello". The six bytes at 4090 and the rest of the mapped
        // length must be gone once the stream is closed.
        S.SetSize(5);
    }
    EXPECT_EQ(ReadFileBytes(f), (std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o'}));
}

TEST_F(NonBufFileStream, ReadWriteModeWorksOnTheFile) {
    std::string f = Name("rw.ses");
    WriteFileAtomic(f, "abcd", 4);
    {
        // No Commit in this mode: the appended bytes must be in the file once the stream is gone.
        // That differs from fmCreate, where leaving out Commit keeps the old file.
        TNonBufferedFileStreamViaMem S(f, fmOpenReadWrite);
        S.Seek(0, TSeekOrigin::soEnd);
        S.WriteBuffer("ef", 2);
    }
    EXPECT_EQ(ReadFileBytes(f), (std::vector<uint8_t>{'a', 'b', 'c', 'd', 'e', 'f'}));
}

TEST_F(NonBufFileStream, CopyUnbuffered) {
    std::string empty = Name("empty"), copy = Name("copy");
    WriteFileAtomic(empty, "", 0);
    EXPECT_TRUE(CopyFileUnbuffered(empty, copy, false));
    EXPECT_EQ(FileSizeOf(copy), 0);
    // The copy exists since the first call. With true as the last argument an existing target is
    // refused; with false it may be replaced.
    EXPECT_FALSE(CopyFileUnbuffered(empty, copy, true));
    EXPECT_FALSE(CopyFileUnbuffered(Name("nothing"), copy, false));
}

// Saves the text in one go. An EInOutError from Commit passes through to the caller, which the
// test for a full file relies on.
void CommitBytes(const std::string& f, const std::string& text) {
    TNonBufferedFileStreamViaMem S(f, fmCreate);
    S.WriteBuffer(text.data(), static_cast<int32_t>(text.size()));
    S.Commit();
}

std::string Text(const std::string& f) {
    std::vector<uint8_t> b = ReadFileBytes(f);
    return std::string(b.begin(), b.end());
}

// lstat does not follow a link, so the mode belongs to the name given. The mask drops the file
// type and keeps the permission bits with setuid, setgid and sticky.
mode_t ModeOf(const std::string& f) {
    struct stat st;
    EXPECT_EQ(::lstat(f.c_str(), &st), 0) << f;
    return st.st_mode & 07777;
}

TEST_F(NonBufFileStream, CommitOverAFileKeepsItsPermissions) {
    for (mode_t mode : {mode_t(0600), mode_t(0640), mode_t(0444), mode_t(0755)}) {
        const std::string f = Name("perm.ses");
        WriteFileAtomic(f, "old", 3);
        // chmod is not subject to the umask, so the file has exactly this mode before the commit.
        // 0444 gives even the owner no write permission, yet the commit must go through and keep
        // it.
        ASSERT_EQ(::chmod(f.c_str(), mode), 0);
        CommitBytes(f, "new");
        EXPECT_EQ(Text(f), "new");
        EXPECT_EQ(ModeOf(f), mode) << std::oct << mode;
        fs::remove(f);
    }
    // A new file gets the usual permissions of the process.
    const mode_t mask = ::umask(022);
    // The umask is fixed at 022 around this commit, so the result does not depend on who runs the
    // test: 0666 without 022 is 0644.
    CommitBytes(Name("fresh.ses"), "x");
    ::umask(mask);
    EXPECT_EQ(ModeOf(Name("fresh.ses")), mode_t(0644));
}

TEST_F(NonBufFileStream, CommitThroughALinkWritesTheFileItNames) {
    fs::create_directories(Dir / "real");
    // Points is null where the link holds an absolute path, since that path contains the test
    // folder and is known only at run time.
    struct tCase {
        const char* Link;      // the name saved to
        const char* Points;    // what the link holds
        const char* Target;    // the file that must receive the bytes
        bool TargetExists;
    };
    const tCase cases[] = {
        {"rel.ses", "real/a.ses", "real/a.ses", true},       // relative to the link's folder
        {"abs.ses", nullptr, "real/b.ses", true},            // absolute
        {"dangling.ses", "real/c.ses", "real/c.ses", false}, // names a file not there yet
    };
    for (const tCase& c : cases) {
        const std::string target = Name(c.Target);
        if (c.TargetExists) {
            WriteFileAtomic(target, "old", 3);
            ::chmod(target.c_str(), 0600);
        }
        // The link's text is stored as given, and the system resolves a relative one from the
        // link's own folder. "real/a.ses" therefore means a file under Dir, whatever the working
        // folder is.
        fs::create_symlink(c.Points ? fs::path(c.Points) : fs::path(target), Dir / c.Link);
        CommitBytes(Name(c.Link), "new");
        // Putting a new file in place of the link's name would leave a regular file here and the
        // target unchanged.
        EXPECT_TRUE(fs::is_symlink(Dir / c.Link)) << c.Link;
        EXPECT_EQ(Text(target), "new") << c.Link;
        if (c.TargetExists) {
            EXPECT_EQ(ModeOf(target), mode_t(0600)) << c.Link;
        }
    }
    // A chain of links ends at the file.
    fs::create_symlink("rel.ses", Dir / "chain.ses");
    // Goes from chain.ses to rel.ses to real/a.ses, using the link the first case left behind.
    // Both links must survive, so resolving just one step would not do.
    CommitBytes(Name("chain.ses"), "chained");
    EXPECT_TRUE(fs::is_symlink(Dir / "chain.ses"));
    EXPECT_TRUE(fs::is_symlink(Dir / "rel.ses"));
    EXPECT_EQ(Text(Name("real/a.ses")), "chained");
    // No temporary left in either folder.
    for (const fs::path& d : {Dir, Dir / "real"})
        for (const auto& e : fs::directory_iterator(d))
            EXPECT_NE(e.path().filename().string().front(), '.') << e.path();
}

TEST_F(NonBufFileStream, FailedCommitCarriesTheErrorNumber) {
    // A link that loops names no file.
    fs::create_symlink("loop2.ses", Dir / "loop1.ses");
    fs::create_symlink("loop1.ses", Dir / "loop2.ses");
    // A file stands where a folder should be.
    WriteFileAtomic(Name("blocker"), "x", 1);
    struct tCase {
        std::string Name;
        int Error;
    };
    // Two ways a path can fail to resolve: a link that leads back to itself, and a regular file
    // used as a folder. The exception must carry the system's own number for each.
    const tCase cases[] = {{Name("loop1.ses"), ELOOP}, {Name("blocker") + "/a.ses", ENOTDIR}};
    for (const tCase& c : cases) {
        TNonBufferedFileStreamViaMem S(c.Name, fmCreate);
        S.WriteBuffer("abc", 3);
        try {
            S.Commit();
            // Records the failure and goes on, so the other case still runs.
            ADD_FAILURE() << c.Name;
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.ErrorCode, c.Error) << c.Name;
        }
    }
    // is_symlink looks at the link itself, so it works on a loop and shows that the failed commit
    // did not replace it.
    EXPECT_TRUE(fs::is_symlink(Dir / "loop1.ses"));
    EXPECT_EQ(FileSizeOf(Name("blocker")), 1);

    // Out of room half way: the write's error number, the old file as it was.
    const std::string f = Name("full.ses");
    WriteFileAtomic(f, "old", 3);
    struct rlimit old;
    ::getrlimit(RLIMIT_FSIZE, &old);
    auto prev = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 2;
    ::setrlimit(RLIMIT_FSIZE, &small);
    // Stays 0 if nothing is thrown, which then fails the comparison with EFBIG. Catching here also
    // lets the process-wide limit and signal handler be restored before any check.
    int code = 0;
    try {
        CommitBytes(f, "new data");
    } catch (const EInOutError& e) {
        code = e.ErrorCode;
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, prev);
    // EFBIG is the error of a write beyond the file size limit; a full disk would give ENOSPC.
    EXPECT_EQ(code, EFBIG);
    EXPECT_EQ(Text(f), "old");
}

}  // namespace

}  // namespace zx::test_NonBufFileStreamTest
