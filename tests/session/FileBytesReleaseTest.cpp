// The pages of a session file's copy that the load's readers are done with go back while the
// snapshot list is read: never one of a section still to be read, nor the stretch the readers
// may step back over; the loaded session then comes back from its file after a failed save.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/Globals_Models.h"
#include "foundation/Group.h"
#include "foundation/Module.h"
#include "platform/Memory.h"
#include "session/FileBytesRelease.h"
#include "session/Filing.h"
#include "session/forms/MainUnit.h"
#include "session/forms/MainUnit_p.h"
#include "snapshots/SnapshotData.h"
#include "tests/session/MainUnitTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_FileBytesReleaseTest {

using namespace zx;
using namespace zx::mainunittest;

namespace {

constexpr int32_t kSnapshots = 60;

class FileBytesRelease : public MainFormFixture {
protected:
    // A session whose snapshot list spans many pages: between two snapshots a few faders move.
    std::string WriteShow() {
        const tConsoleRec rec = RecFor(14, 0, 1);
        ConsoleMapGlobals().ConsoleRec = rec;
        sessiontest::BuildConsole(14, rec);
        AddSnapshotsMovingFaders(kSnapshots, 3, 0.5f);
        sessiontest::tSessionBuilder b;
        b.ConsoleType = 14;
        b.ConsoleRec = rec;
        b.AddRunningSession();
        const std::string file = b.Write(Folder + "/show.ses");
        ReplaceSnapshotList(nullptr);
        ResetSession();
        ResetSnapshotGlobals();
        Session().ConsoleType = 0;
        return file;
    }
};

void Put32(std::vector<uint8_t>& B, size_t At, int32_t V) { tPXStream::ToLE<int32_t>(V, B.data() + At); }

// Where the release must stop, worked out from the buffer's pages: whole pages from the first
// one inside the buffer up to Limit.
size_t PagesUpTo(const std::vector<uint8_t>& B, int64_t Limit) {
    const size_t page = MemoryPageSize();
    const auto base = reinterpret_cast<std::uintptr_t>(B.data());
    const size_t first = static_cast<size_t>((base + page - 1) / page * page - base);
    if (Limit <= static_cast<int64_t>(first)) return first;
    return first + (static_cast<size_t>(Limit) - first) / page * page;
}

// The stream is put where the list reports its progress; what went and what stayed is checked
// against the file's own bytes.
TEST_F(FileBytesRelease, NothingASectionStillToBeReadNeedsGoes) {
    const std::string file = WriteShow();
    const std::vector<uint8_t> original = sessiontest::ReadBytes(file);
    uint8_t kind = fkDetect, type = 14;
    tFileHeader h;
    std::string title;
    ASSERT_EQ(ReadSessionHeader(file, kind, type, h, title), frLoaded);
    const int32_t list = FindSection(SnapshotListObjectID, h);
    ASSERT_GE(list, 3);
    // The list ends where the next section starts; one further on is moved.
    ASSERT_NE(h.ObjectIDs[size_t(list + 2)], 0) << "two sections follow the list";
    const int64_t listStart = h.ObjectAddresses[size_t(list)];
    const int64_t listEnd = h.ObjectAddresses[size_t(list + 1)];
    const int64_t margin = int64_t(tFileBytesRelease::DefaultMargin);
    ASSERT_GT(listEnd - listStart, margin + 4 * int64_t(MemoryPageSize())) << "the show is too small";
    // A later section moved (in the directory) in front of the list: a directory out of order
    // is no session file, and nothing goes.
    const int64_t movedTo = listStart - int64_t(MemoryPageSize()) - 100;
    ASSERT_GT(movedTo, 0);

    struct tCase {
        const char* Name;
        bool MoveLaterSection;
        int64_t Position;
        int64_t Kept;   // the first byte that must stay; -1: nothing goes
    };
    const tCase cases[] = {
        {"at the list's end", false, listEnd, listEnd - margin},
        {"inside the list", false, listStart + margin + 3 * int64_t(MemoryPageSize()) + 7,
         listStart + 3 * int64_t(MemoryPageSize()) + 7},
        {"a later section lies in front", true, listEnd, -1},
        {"past the list, in a later section", false, listEnd + 1, -1},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<uint8_t> bytes = original;
        if (c.MoveLaterSection) Put32(bytes, hoObjectAddresses + 4 * size_t(list + 2), int32_t(movedTo));
        const std::vector<uint8_t> patched = bytes;
        const uint8_t* memory = bytes.data();
        const size_t size = bytes.size();
        tPXStream S(std::move(bytes));
        S.Context.ConsoleType = type;
        const tFileBytesRelease release(S, kind, memory, size);
        S.SetPosition(c.Position);
        SnapshotLoadProgress().Announce(c.Position);
        const std::vector<uint8_t> after = S.TakeBytes();
        ASSERT_EQ(after.data(), memory);
        if (c.Kept < 0) {
            EXPECT_FALSE(release.Released());
            EXPECT_EQ(after, patched);
            continue;
        }
        ASSERT_TRUE(release.Released());
        const size_t kept = PagesUpTo(after, c.Kept);
        EXPECT_EQ(release.ReleasedTo(), kept);
        // Only what is kept is read: the pages that went read as zeros, or not at all in a
        // sanitized build.
        EXPECT_TRUE(std::equal(after.begin() + std::ptrdiff_t(kept), after.end(), patched.begin() + std::ptrdiff_t(kept)));
        EXPECT_TRUE(std::equal(after.begin(), after.begin() + std::ptrdiff_t(PagesUpTo(after, 0)), patched.begin()));
    }
}

// Loaded through the main form: the list's pages went, so the session keeps no copy of its
// file, and a failed save brings the loaded session back from the file, read whole.
TEST_F(FileBytesRelease, TheLoadedShowIsWholeAndComesBackFromItsFileAfterAFailedSave) {
    const std::string file = WriteShow();
    TMainForm& f = MakeForm();
    f.LoadSession(file);
    ASSERT_TRUE(Messages.empty()) << Messages.front();
    ASSERT_NE(Console(), nullptr);
    ASSERT_EQ(SnapshotList().Count(), kSnapshots);
    ASSERT_NE(Session().FindPart<tSessionSourcePart>(), nullptr);
    EXPECT_TRUE(Session().Part<tSessionSourcePart>().Bytes.empty());
    const std::vector<uint8_t> loaded = StoredSnapshotList();

    tPXButton32* dest = f.ConsoleButton(16, 0);
    ASSERT_NE(dest, nullptr);
    Click(*dest);
    const std::vector<std::string> tree = sessiontest::Describe(*Console());
    const std::string locked = Folder + "/locked";
    std::filesystem::create_directories(locked);
    {
        tReadOnlyFolder readOnly(locked);
        f.SaveSession(locked + "/converted.ses");
    }
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_TRUE(Messages.back().starts_with("Error saving session : ")) << Messages.back();
    EXPECT_EQ(DestinationChoice().DestConsoleType, 16);
    EXPECT_EQ(sessiontest::Describe(*Console()), tree);
    // Read again from the file whole: the list the released read built was the same.
    EXPECT_EQ(StoredSnapshotList(), loaded);
    EXPECT_EQ(SnapshotList().Count(), kSnapshots);
    EXPECT_EQ(Session().SessionFileName, file);
}

} // namespace

}  // namespace zx::test_FileBytesReleaseTest
