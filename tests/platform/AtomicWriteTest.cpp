#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/Files.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_AtomicWriteTest {

namespace {

using namespace zx;
namespace fs = std::filesystem;

constexpr size_t Step = size_t(4) << 20;    // the writer's step, and the smallest file it writes directly
constexpr size_t Direct = size_t(1) << 20;  // one direct write, from 64 KiB pieces
constexpr size_t Piece = size_t(64) << 10;
constexpr size_t Block = 4096;

std::vector<uint8_t> Pattern(size_t Size, uint64_t Seed) {
    // Bytes that differ from place to place: a block written at the wrong offset shows.
    std::vector<uint8_t> bytes(Size);
    uint64_t x = Seed * 0x9E3779B97F4A7C15u + 1;
    for (size_t i = 0; i < Size; i += 8) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        std::memcpy(bytes.data() + i, &x, std::min<size_t>(8, Size - i));
    }
    return bytes;
}

mode_t ModeOf(const std::string& f) {
    struct stat st;
    EXPECT_EQ(::stat(f.c_str(), &st), 0) << f;
    return st.st_mode & 07777;
}

// Whether the folder's file system takes direct I/O at all: where it does not, a forced direct
// write goes buffered.
bool TakesDirectIO(const fs::path& Folder) {
    const std::string probe = (Folder / "probe").string();
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_DIRECT | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
    ::unlink(probe.c_str());
    return fd >= 0;
}

class AtomicWrite : public ::testing::Test {
protected:
    void SetUp() override {
        Dir = fs::temp_directory_path() / ("zx_atomic_" + std::to_string(::getpid()));
        fs::remove_all(Dir);
        fs::create_directories(Dir);
    }
    void TearDown() override {
        SetAtomicWriteWay(TAtomicWriteWay::BySize);
        fs::remove_all(Dir);
    }
    std::string Name(const char* n) const { return (Dir / n).string(); }
    // Nothing but the named files: no temporary left behind.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(Dir)) names.push_back(e.path().filename().string());
        return names;
    }
    fs::path Dir;
};

// A size limit on the process's files makes a write fail part way, even for root.
class tFileSizeLimit {
public:
    explicit tFileSizeLimit(rlim_t Bytes) {
        ::getrlimit(RLIMIT_FSIZE, &FOld);
        FSignal = ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = FOld;
        small.rlim_cur = Bytes;
        ::setrlimit(RLIMIT_FSIZE, &small);
    }
    ~tFileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &FOld);
        ::signal(SIGXFSZ, FSignal);
    }

private:
    struct rlimit FOld {};
    void (*FSignal)(int) = nullptr;
};

TEST_F(AtomicWrite, EveryWayWritesTheExactBytesAroundTheBlockAndStepEdges) {
    const bool direct = TakesDirectIO(Dir);
    const size_t sizes[] = {0,          1,          Block - 1,  Block,    Block + 1, Piece + 1,
                            Direct - 1, Direct + 1, Step - 1,   Step,     Step + 1,  3 * Step + Block + 123};
    struct tWay {
        const char* Name;
        TAtomicWriteWay Way;
        size_t RefusedFrom;
    };
    const tWay ways[] = {
        {"by size", TAtomicWriteWay::BySize, SIZE_MAX},
        {"direct", TAtomicWriteWay::Direct, SIZE_MAX},
        {"buffered", TAtomicWriteWay::Buffered, SIZE_MAX},
        // The file system refuses a write part way: the rest goes buffered after the direct part.
        {"refused after a step", TAtomicWriteWay::Direct, Step},
    };
    const std::string f = Name("out.ses");
    uint64_t seed = 1;
    for (const tWay& w : ways) {
        for (const size_t size : sizes) {
            SCOPED_TRACE(std::string(w.Name) + ", " + std::to_string(size) + " bytes");
            // A longer old file first: the new one is no longer than its bytes.
            const std::vector<uint8_t> old = Pattern(size + Block + 7, seed++);
            WriteFileAtomic(f, old.data(), old.size());
            const std::vector<uint8_t> bytes = Pattern(size, seed++);
            SetAtomicWriteWay(w.Way, w.RefusedFrom);
            WriteFileAtomic(f, bytes.data(), bytes.size());
            const TAtomicWriteWay went = LastAtomicWriteWay();
            SetAtomicWriteWay(TAtomicWriteWay::BySize);
            EXPECT_EQ(FileSizeOf(f), static_cast<int64_t>(size));
            EXPECT_TRUE(ReadFileBytes(f) == bytes);
            EXPECT_EQ(Entries(), std::vector<std::string>{"out.ses"});
            // Which way the bytes went: a small file goes buffered unless direct is forced.
            const bool large = size >= Step;
            const bool expectDirect = direct && w.Way != TAtomicWriteWay::Buffered &&
                                      (w.Way == TAtomicWriteWay::Direct ? (w.RefusedFrom >= size) : large);
            EXPECT_EQ(went, expectDirect ? TAtomicWriteWay::Direct : TAtomicWriteWay::Buffered);
        }
    }
}

TEST_F(AtomicWrite, ALargeFileKeepsThePermissionsEitherWay) {
    const std::vector<uint8_t> bytes = Pattern(Step + 1, 7);
    for (const TAtomicWriteWay way : {TAtomicWriteWay::Direct, TAtomicWriteWay::Buffered}) {
        for (const mode_t mode : {mode_t(0600), mode_t(0640), mode_t(0444)}) {
            const std::string f = Name("perm.ses");
            WriteFileAtomic(f, "old", 3);
            ASSERT_EQ(::chmod(f.c_str(), mode), 0);
            SetAtomicWriteWay(way);
            WriteFileAtomic(f, bytes.data(), bytes.size());
            SetAtomicWriteWay(TAtomicWriteWay::BySize);
            EXPECT_EQ(ModeOf(f), mode) << std::oct << mode;
            EXPECT_TRUE(ReadFileBytes(f) == bytes);
            fs::remove(f);
        }
        // A new file gets the usual permissions of the process.
        const mode_t mask = ::umask(022);
        SetAtomicWriteWay(way);
        WriteFileAtomic(Name("fresh.ses"), bytes.data(), bytes.size());
        SetAtomicWriteWay(TAtomicWriteWay::BySize);
        ::umask(mask);
        EXPECT_EQ(ModeOf(Name("fresh.ses")), mode_t(0644));
        fs::remove(Name("fresh.ses"));
    }
}

TEST_F(AtomicWrite, AWriteThatFailsPartWayLeavesTheTargetAndNoTemporary) {
    // Limits that stop a direct write at a step's end (the direct write's own error), inside a
    // step (the length is cut to part of a block: the rest goes buffered and fails there), and
    // within the first block.
    const rlim_t limits[] = {Step, Step + 100, 100};
    const std::vector<uint8_t> bytes = Pattern(2 * Step + 5, 11);
    for (const TAtomicWriteWay way : {TAtomicWriteWay::BySize, TAtomicWriteWay::Buffered}) {
        for (const rlim_t limit : limits) {
            SCOPED_TRACE(std::to_string(limit) + (way == TAtomicWriteWay::Buffered ? ", buffered" : ", by size"));
            const std::string f = Name("full.ses");
            WriteFileAtomic(f, "old", 3);
            ::chmod(f.c_str(), 0640);
            SetAtomicWriteWay(way);
            int code = 0;
            std::string message;
            {
                const tFileSizeLimit small(limit);
                try {
                    WriteFileAtomic(f, bytes.data(), bytes.size());
                } catch (const EInOutError& e) {
                    code = e.ErrorCode;
                    message = e.what();
                }
            }
            SetAtomicWriteWay(TAtomicWriteWay::BySize);
            EXPECT_EQ(code, EFBIG);
            EXPECT_EQ(message.rfind("Error writing file (", 0), 0u) << message;
            EXPECT_NE(message.find("full.ses"), std::string::npos) << message;
            EXPECT_EQ(ReadFileBytes(f), (std::vector<uint8_t>{'o', 'l', 'd'}));
            EXPECT_EQ(ModeOf(f), mode_t(0640));
            EXPECT_EQ(Entries(), std::vector<std::string>{"full.ses"});
        }
    }
}

// ---- A file written ahead ----

TEST_F(AtomicWrite, AFileWrittenAheadHoldsExactlyItsFinalBytes) {
    const bool direct = TakesDirectIO(Dir);
    struct tCase {
        const char* Name;
        size_t Size;                  // the file's final bytes
        size_t Ahead;                 // stale bytes offered ahead, in steps of one direct write
        size_t ChangedFrom, ChangedTo;  // final bytes that differ from the ones offered ahead
        TAtomicWriteWay Way;
        size_t RefusedFrom;
        size_t WentAhead;             // on a file system that takes direct I/O
    } cases[] = {
        {"nothing ahead", Direct + 123, 0, 0, 0, TAtomicWriteWay::BySize, SIZE_MAX, 0},
        {"steps ahead, the header changed after", 3 * Direct + 123, 2 * Direct, 0, 456, TAtomicWriteWay::BySize, SIZE_MAX,
         2 * Direct},
        {"a change across a block edge", 2 * Direct + 5, 2 * Direct, Block - 10, Block + 10, TAtomicWriteWay::BySize,
         SIZE_MAX, 2 * Direct},
        {"a change on the last bytes ahead", 2 * Direct + 5, 2 * Direct, 2 * Direct - 3, 2 * Direct + 5,
         TAtomicWriteWay::BySize, SIZE_MAX, 2 * Direct},
        {"the file shrank after its bytes went ahead", Direct + 7, 2 * Direct, Direct + 7, 2 * Direct,
         TAtomicWriteWay::BySize, SIZE_MAX, 2 * Direct},
        {"direct refused from the second step", 3 * Direct + 1, 3 * Direct, 0, 0, TAtomicWriteWay::Direct, Direct,
         Direct},
        {"the buffered way: nothing goes ahead", 2 * Direct + 1, 2 * Direct, 0, 0, TAtomicWriteWay::Buffered, SIZE_MAX,
         0},
    };
    const std::string f = Name("ahead.ses");
    uint64_t seed = 100;
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteFileAtomic(f, "old", 3);
        ASSERT_EQ(::chmod(f.c_str(), 0640), 0);
        const std::vector<uint8_t> final = Pattern(c.Size, seed++);
        // What was offered ahead: the final bytes but for the changed ones, and longer where
        // the file shrank.
        std::vector<uint8_t> offered = final;
        offered.resize(std::max(c.Size, c.Ahead));
        for (size_t i = c.ChangedFrom; i < c.ChangedTo; ++i) offered[i] = static_cast<uint8_t>(~offered[i]);
        SetAtomicWriteWay(c.Way, c.RefusedFrom);
        std::unique_ptr<TFileWrittenAhead> file = TFileWrittenAhead::Open(f);
        ASSERT_TRUE(file);
        for (size_t at = 0; at < c.Ahead; at += Direct)
            if (!file->WriteAhead(at, offered.data() + at, Direct)) break;
        const size_t wentAhead = file->WrittenAhead();
        // Not yet committed: the old file stands.
        EXPECT_EQ(ReadFileBytes(f), (std::vector<uint8_t>{'o', 'l', 'd'}));
        file->Commit(final.data(), final.size(), c.ChangedFrom, c.ChangedTo);
        file.reset();
        SetAtomicWriteWay(TAtomicWriteWay::BySize);
        EXPECT_EQ(wentAhead, direct ? c.WentAhead : 0u);
        EXPECT_EQ(FileSizeOf(f), static_cast<int64_t>(c.Size));
        EXPECT_TRUE(ReadFileBytes(f) == final);
        EXPECT_EQ(ModeOf(f), mode_t(0640));
        EXPECT_EQ(Entries(), std::vector<std::string>{"ahead.ses"});
    }
}

TEST_F(AtomicWrite, AFileWrittenAheadOutOfTurnOrWithRoomReservedHoldsExactlyItsFinalBytes) {
    const bool direct = TakesDirectIO(Dir);
    struct tCase {
        const char* Name;
        std::vector<size_t> Order;   // the direct writes offered ahead, by their place in the file
        size_t Size;                 // the file's final bytes
        size_t Reserve;              // room reserved first (0: none)
        size_t RefusedFrom;
        size_t WentAhead;            // the first bytes all gone, on a file system that takes direct I/O
        int64_t AheadSize;           // the file's size before the commit
    } cases[] = {
        {"the second before the first", {1, 0, 2}, 3 * Direct + 9, 0, SIZE_MAX, 3 * Direct, 3 * Direct},
        {"last first", {2, 1, 0}, 3 * Direct, 0, SIZE_MAX, 3 * Direct, 3 * Direct},
        {"one missing: only the first counts", {0, 2, 3}, 4 * Direct + 1, 0, SIZE_MAX, Direct, 4 * Direct},
        {"a piece past the missing one, past the end of a file that shrank", {0, 2}, Direct + Direct / 2, 0, SIZE_MAX,
         Direct, 3 * Direct},
        {"room reserved beyond the end", {0, 1}, 2 * Direct + Block, 6 * Direct, SIZE_MAX, 2 * Direct, 6 * Direct},
        {"room reserved short of the end", {0, 1, 2}, 3 * Direct + 5, Direct + Block + 3, SIZE_MAX, 3 * Direct,
         3 * Direct},
        {"refused past the first: no more goes", {0, 2, 1}, 3 * Direct + 1, 0, 2 * Direct, Direct, Direct},
    };
    const std::string f = Name("turns.ses");
    uint64_t seed = 200;
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteFileAtomic(f, "old", 3);
        const std::vector<uint8_t> final = Pattern(c.Size, seed++);
        // Offered ahead: the final bytes, then stale ones where the file shrank.
        std::vector<uint8_t> offered = Pattern(std::max(4 * Direct, c.Size), seed++);
        std::copy(final.begin(), final.end(), offered.begin());
        SetAtomicWriteWay(TAtomicWriteWay::BySize, c.RefusedFrom);
        std::unique_ptr<TFileWrittenAhead> file = TFileWrittenAhead::Open(f);
        ASSERT_TRUE(file);
        if (c.Reserve != 0) file->Reserve(c.Reserve);
        for (const size_t k : c.Order) file->WriteAhead(k * Direct, offered.data() + k * Direct, Direct);
        const size_t wentAhead = file->WrittenAhead();
        // The temporary beside the old file, as the bytes ahead left it.
        int64_t aheadSize = -1;
        for (const std::string& e : Entries())
            if (e.rfind(".turns.ses.", 0) == 0) aheadSize = FileSizeOf((Dir / e).string());
        file->Commit(final.data(), final.size(), 0, 0);
        file.reset();
        SetAtomicWriteWay(TAtomicWriteWay::BySize);
        EXPECT_EQ(wentAhead, direct ? c.WentAhead : 0u);
        if (direct) { EXPECT_EQ(aheadSize, c.AheadSize); }
        EXPECT_EQ(FileSizeOf(f), static_cast<int64_t>(c.Size));
        EXPECT_TRUE(ReadFileBytes(f) == final);
        EXPECT_EQ(Entries(), std::vector<std::string>{"turns.ses"});
    }
}

TEST_F(AtomicWrite, AFileWrittenAheadByThreadsTakingTurnsHoldsExactlyItsFinalBytes) {
    const bool direct = TakesDirectIO(Dir);
    constexpr size_t Pieces = 24;
    const std::vector<uint8_t> bytes = Pattern(Pieces * Direct + 321, 300);
    const std::string f = Name("threads.ses");
    std::unique_ptr<TFileWrittenAhead> file = TFileWrittenAhead::Open(f);
    ASSERT_TRUE(file);
    file->Reserve(2 * bytes.size());
    {
        std::vector<std::thread> threads;
        for (size_t t = 0; t < 3; ++t)
            threads.emplace_back([&, t] {
                for (size_t k = t; k < Pieces; k += 3)
                    EXPECT_TRUE(file->WriteAhead(k * Direct, bytes.data() + k * Direct, Direct) || !direct);
            });
        for (std::thread& t : threads) t.join();
    }
    EXPECT_EQ(file->WrittenAhead(), direct ? Pieces * Direct : 0u);
    file->Commit(bytes.data(), bytes.size(), 0, 0);
    file.reset();
    EXPECT_EQ(FileSizeOf(f), static_cast<int64_t>(bytes.size()));
    EXPECT_TRUE(ReadFileBytes(f) == bytes);
}

TEST_F(AtomicWrite, AFileWrittenAheadThatFailsOrIsDroppedLeavesTheTargetAndNoTemporary) {
    const std::vector<uint8_t> bytes = Pattern(3 * Direct + 11, 21);
    struct tCase {
        const char* Name;
        rlim_t Limit;   // the process's file size limit while the commit writes
        bool Commit;
    } cases[] = {
        {"dropped without a commit", RLIM_INFINITY, false},
        {"the commit's direct write fails", 2 * Direct, true},
        {"the commit's last partial block fails", 3 * Direct + 5, true},
    };
    const std::string f = Name("keep.ses");
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteFileAtomic(f, "old", 3);
        ::chmod(f.c_str(), 0640);
        int code = 0;
        std::string message;
        {
            std::unique_ptr<TFileWrittenAhead> file = TFileWrittenAhead::Open(f);
            ASSERT_TRUE(file);
            file->WriteAhead(0, bytes.data(), Direct);
            if (c.Commit) {
                const tFileSizeLimit small(c.Limit);
                try {
                    file->Commit(bytes.data(), bytes.size(), 0, 100);
                } catch (const EInOutError& e) {
                    code = e.ErrorCode;
                    message = e.what();
                }
            }
            // Gone with the object at the latest.
        }
        if (c.Commit) {
            EXPECT_EQ(code, EFBIG);
            EXPECT_EQ(message.rfind("Error writing file (", 0), 0u) << message;
            EXPECT_NE(message.find("keep.ses"), std::string::npos) << message;
        }
        EXPECT_EQ(ReadFileBytes(f), (std::vector<uint8_t>{'o', 'l', 'd'}));
        EXPECT_EQ(ModeOf(f), mode_t(0640));
        EXPECT_EQ(Entries(), std::vector<std::string>{"keep.ses"});
    }
    // No temporary can be made in a folder that is not there: none is opened.
    EXPECT_FALSE(TFileWrittenAhead::Open(Name("missing/out.ses")));
}

// The process's open handles.
size_t OpenHandles() {
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

TEST_F(AtomicWrite, AFileWrittenAheadLetsGoOfWhatItReplacedAndKeepsNoHandle) {
    const std::vector<uint8_t> bytes = Pattern(2 * Direct + 9, 31);
    const std::vector<uint8_t> old = Pattern(3 * Direct, 32);
    struct tCase {
        const char* Name;
        bool Exists;    // a file stands at the name
        bool Link;      // the name is a link to it
        bool Folder;    // a folder stands there: the rename fails
    } cases[] = {
        {"a new file", false, false, false},
        {"over a file", true, false, false},
        {"over a file through a link", true, true, false},
        {"a folder in the way", false, false, true},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        fs::remove_all(Dir);
        fs::create_directories(Dir);
        const std::string f = Name("out.ses");
        const std::string real = c.Link ? Name("real.ses") : f;
        if (c.Exists) WriteFileAtomic(real, old.data(), old.size());
        if (c.Link) fs::create_symlink(real, f);
        if (c.Folder) fs::create_directories(Dir / "out.ses" / "inside");
        WaitForReplacedFiles();
        const size_t before = OpenHandles();
        std::unique_ptr<TFileWrittenAhead> file = TFileWrittenAhead::Open(f);
        ASSERT_TRUE(file);
        file->WriteAhead(0, bytes.data(), Direct);
        bool failed = false;
        try {
            file->Commit(bytes.data(), bytes.size(), 0, 0);
        } catch (const EInOutError&) {
            failed = true;
        }
        file.reset();
        WaitForReplacedFiles();
        EXPECT_EQ(OpenHandles(), before);
        EXPECT_EQ(failed, c.Folder);
        if (c.Folder) {
            EXPECT_TRUE(fs::is_directory(Dir / "out.ses" / "inside"));
            EXPECT_EQ(Entries(), std::vector<std::string>{"out.ses"});
        } else {
            EXPECT_TRUE(ReadFileBytes(real) == bytes);
            EXPECT_EQ(fs::is_symlink(f), c.Link);
            EXPECT_EQ(Entries().size(), c.Link ? 2u : 1u);
        }
    }
}

}  // namespace

}  // namespace zx::test_AtomicWriteTest
