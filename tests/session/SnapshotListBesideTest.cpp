// The snapshot list read on a thread of its own while the load builds the tree: the loaded
// store, the errors of a damaged list and the running session after them are those of the
// list read in place; the progress moves and the file's pages go from the main thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/Globals_Models.h"
#include "foundation/Group.h"
#include "foundation/Module.h"
#include "foundation/Upward.h"
#include "platform/widgets/Dialogs.h"
#include "session/FileBytesRelease.h"
#include "session/Filing.h"
#include "session/forms/MainUnit.h"
#include "session/forms/MainUnit_p.h"
#include "snapshots/SnapshotData.h"
#include "snapshots/SnapshotListRead.h"
#include "tests/session/MadeSessionsSupport.h"
#include "tests/session/MainUnitTestSupport.h"
#include "tests/session/StateDumpTestSupport.h"
#include "tests/upward/LoadProgressDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_SnapshotListBesideTest {

using namespace zx;
using namespace zx::mainunittest;

namespace {

constexpr int32_t kSnapshots = 40;

// What a load left: its result, its messages, the store as it writes itself, the switches the
// list sets.
struct tLoaded {
    int32_t Result = -1;
    std::vector<std::string> Messages;
    std::vector<uint8_t> Store;
    int32_t Snapshots = -1;
    bool AutoUpdate = false;
    bool Modified = true;
    bool Released = false;
    int32_t ReadBeside = 0;
};

class SnapshotListBeside : public MainFormFixture {
protected:
    // A show whose snapshot list spans many pages (a few faders move between two snapshots),
    // stored with the auto-update switch on.
    std::string WriteShow() {
        const std::string file = Folder + "/show.ses";
        sessiontest::tMadeSession made(std::string("snapshot list beside ").append(std::to_string(kSnapshots)), file, Console() == nullptr);
        if (!made.Copied()) {
            const tConsoleRec rec = RecFor(14, 0, 1);
            ConsoleMapGlobals().ConsoleRec = rec;
            sessiontest::BuildConsole(14, rec);
            AddSnapshotsMovingFaders(kSnapshots, 5, 0.25f);
            SnapshotList().CurrentSnapshotIndex = 3;
            SnapshotGlobals().SnapshotAutoUpdate = true;
            sessiontest::tSessionBuilder b;
            b.ConsoleType = 14;
            b.ConsoleRec = rec;
            b.AddRunningSession();
            b.Write(file);
            made.Keep();
        }
        ReplaceSnapshotList(nullptr);
        ResetSession();
        ResetSnapshotGlobals();
        Session().ConsoleType = 0;
        return file;
    }

    // The list's section in the file: its start and the next section's.
    static std::pair<int64_t, int64_t> ListSection(const std::string& File) {
        uint8_t kind = fkDetect, type = 14;
        tFileHeader h;
        std::string title;
        EXPECT_EQ(ReadSessionHeader(File, kind, type, h, title), frLoaded);
        const int32_t list = FindSection(SnapshotListObjectID, h);
        EXPECT_GE(list, 3);
        if (list < 3) return {0, 0};
        return {h.ObjectAddresses[size_t(list)], h.ObjectAddresses[size_t(list + 1)]};
    }

    // Loads the bytes as the main form does: read from memory, the list's pages going as it is read.
    tLoaded Load(const std::string& Name, std::vector<uint8_t> Bytes, bool Beside) {
        SetSnapshotListReadBeside(Beside);
        const int32_t besideBefore = SnapshotListsReadBeside();
        Messages.clear();
        tLoaded r;
        const uint8_t* memory = Bytes.data();
        const size_t size = Bytes.size();
        tPXStream S(std::move(Bytes));
        S.Context.ConsoleType = 14;
        {
            const tFileBytesRelease release(S, fkSession, memory, size);
            r.Result = LoadSessionStream(S, Name, fkSession, false);
            r.Released = release.Released();
        }
        r.Messages = Messages;
        r.ReadBeside = SnapshotListsReadBeside() - besideBefore;
        r.Snapshots = SnapshotList().Count();
        r.AutoUpdate = SnapshotGlobals().SnapshotAutoUpdate;
        r.Modified = SnapshotGlobals().SnapshotsModified;
        r.Store = StoredSnapshotList();
        SetSnapshotListReadBeside(false);
        return r;
    }
};

// Read beside the tree or in place, the loaded store and the switches it sets are the same,
// and the list's pages went in both.
TEST_F(SnapshotListBeside, TheLoadedStoreIsTheOneReadInPlace) {
    const std::string file = WriteShow();
    const std::vector<uint8_t> bytes = sessiontest::ReadBytes(file);
    const tLoaded inPlace = Load(file, bytes, false);
    const tLoaded beside = Load(file, bytes, true);
    ASSERT_EQ(inPlace.Result, frLoaded) << (inPlace.Messages.empty() ? "" : inPlace.Messages.back());
    ASSERT_EQ(beside.Result, frLoaded) << (beside.Messages.empty() ? "" : beside.Messages.back());
    EXPECT_EQ(inPlace.ReadBeside, 0);
    EXPECT_EQ(beside.ReadBeside, 1);
    EXPECT_EQ(beside.Snapshots, kSnapshots);
    EXPECT_EQ(beside.Snapshots, inPlace.Snapshots);
    EXPECT_TRUE(beside.Store == inPlace.Store);
    EXPECT_TRUE(beside.AutoUpdate);
    EXPECT_EQ(beside.AutoUpdate, inPlace.AutoUpdate);
    EXPECT_FALSE(beside.Modified);
    EXPECT_EQ(beside.Modified, inPlace.Modified);
    EXPECT_TRUE(inPlace.Released);
    EXPECT_TRUE(beside.Released);
    EXPECT_EQ(SnapshotList().CurrentSnapshotIndex, 3);
}

// A damaged list fails the load beside the tree as it does in place: the same result, the
// same message (the position in it), and the running session as it was.
TEST_F(SnapshotListBeside, ADamagedListFailsTheLoadAsInPlaceAndKeepsTheRunningSession) {
    const std::string file = WriteShow();
    const std::vector<uint8_t> bytes = sessiontest::ReadBytes(file);
    const auto [listStart, listEnd] = ListSection(file);
    ASSERT_GT(listEnd - listStart, 4096);
    const int64_t middle = listStart + (listEnd - listStart) / 2;
    struct tCase {
        const char* Name;
        std::function<void(std::vector<uint8_t>&)> Damage;
        const char* Message;   // how the message starts; empty: any
    };
    const tCase cases[] = {
        // Read as a list with its marker once, the pool's count is then far beyond the data.
        {"the pool's count",
         [&, listStart = listStart](std::vector<uint8_t>& B) {
             tPXStream::ToLE<int32_t>(0x7FFFFFF0, B.data() + listStart + 4);
         },
         "Damaged file: unexpected end of data at position"},
        {"the list's own marker and its pool's count",
         [&, listStart = listStart](std::vector<uint8_t>& B) {
             for (int64_t i = listStart + 2; i < listStart + 8; ++i) B[size_t(i)] ^= 0xFF;
         },
         ""},
        {"a snapshot's bytes in the middle",
         [&](std::vector<uint8_t>& B) {
             for (int64_t i = middle; i < middle + 64; ++i) B[size_t(i)] = 0xFF;
         },
         ""},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<uint8_t> damaged = bytes;
        c.Damage(damaged);
        tLoaded failed[2];
        std::string stateBefore[2], stateAfter[2];
        for (int beside = 0; beside < 2; ++beside) {
            ASSERT_EQ(Load(file, bytes, true).Result, frLoaded);
            const tConsole* running = Console();
            const std::vector<uint8_t> store = StoredSnapshotList();
            stateBefore[beside] = statedump::WithoutAddresses(statedump::ProgramStateDump());
            failed[beside] = Load(Folder + "/damaged.ses", damaged, beside == 1);
            stateAfter[beside] = statedump::WithoutAddresses(statedump::ProgramStateDump());
            EXPECT_EQ(Console(), running);
            EXPECT_TRUE(failed[beside].Store == store);
        }
        EXPECT_EQ(failed[1].ReadBeside, 1);
        EXPECT_EQ(failed[1].Result, failed[0].Result);
        EXPECT_EQ(failed[1].Messages, failed[0].Messages);
        EXPECT_NE(failed[0].Result, frLoaded);
        ASSERT_EQ(failed[0].Messages.size(), 1u);
        EXPECT_TRUE(failed[0].Messages[0].starts_with(c.Message)) << failed[0].Messages[0];
        for (int beside = 0; beside < 2; ++beside)
            EXPECT_TRUE(statedump::SameState(stateBefore[beside], stateAfter[beside])) << beside;
    }
}

// Read beside the tree in parts on several threads, the show loads as in place, the list's
// pages still go as it is read, and a list damaged in its middle fails the load alike.
TEST_F(SnapshotListBeside, ReadInPartsTheShowLoadsAsInPlaceAndADamagedOneFailsAlike) {
    const std::string file = WriteShow();
    const std::vector<uint8_t> bytes = sessiontest::ReadBytes(file);
    const auto [listStart, listEnd] = ListSection(file);
    const int64_t middle = listStart + (listEnd - listStart) / 2;
    std::vector<uint8_t> damaged = bytes;
    for (int64_t i = middle; i < middle + 64; ++i) damaged[size_t(i)] = 0xFF;

    const tLoaded inPlace = Load(file, bytes, false);
    const tLoaded failedInPlace = Load(Folder + "/damaged.ses", damaged, false);
    const tSnapshotListSplit split{3, 1, 0};
    SetSnapshotListReadSplit(&split);
    const tLoaded parts = Load(file, bytes, true);
    const tSnapshotListSplitFigures figures = LastSnapshotListSplit();
    const tLoaded failedParts = Load(Folder + "/damaged.ses", damaged, true);
    SetSnapshotListReadSplit(nullptr);

    ASSERT_EQ(inPlace.Result, frLoaded) << (inPlace.Messages.empty() ? "" : inPlace.Messages.back());
    ASSERT_EQ(parts.Result, frLoaded) << (parts.Messages.empty() ? "" : parts.Messages.back());
    EXPECT_EQ(parts.ReadBeside, 1);
    EXPECT_GT(figures.PartsStarted, 0);
    EXPECT_EQ(figures.SnapshotsInParts, kSnapshots);
    EXPECT_EQ(figures.ReadOn, 0);
    EXPECT_EQ(parts.Snapshots, kSnapshots);
    EXPECT_TRUE(parts.Store == inPlace.Store);
    EXPECT_EQ(parts.AutoUpdate, inPlace.AutoUpdate);
    EXPECT_EQ(parts.Modified, inPlace.Modified);
    EXPECT_TRUE(parts.Released);

    EXPECT_NE(failedInPlace.Result, frLoaded);
    EXPECT_EQ(failedParts.ReadBeside, 1);
    EXPECT_EQ(failedParts.Result, failedInPlace.Result);
    EXPECT_EQ(failedParts.Messages, failedInPlace.Messages);
}

// A progress display that notes on which thread it was moved.
class tThreadNotingProgress : public testsupport::tLoadProgressDouble {
public:
    std::vector<std::thread::id> Threads;
    void UpdatePosition(int64_t Position) override {
        tLoadProgressDouble::UpdatePosition(Position);
        Threads.push_back(std::this_thread::get_id());
    }
};

// Through the main form's Load Session button: the list read beside the tree gives the store
// read in place, the progress moves through the list from the main thread only, the session
// keeps no copy of its file; a damaged list over it fails as in place and the session stays.
TEST_F(SnapshotListBeside, ThroughTheLoadButtonTheShowLoadsAsInPlaceAndADamagedOneLeavesIt) {
    const std::string file = WriteShow();
    const auto [listStart, listEnd] = ListSection(file);
    std::vector<uint8_t> damagedBytes = sessiontest::ReadBytes(file);
    ASSERT_GT(listEnd, listStart + 8);
    tPXStream::ToLE<int32_t>(0x7FFFFFF0, damagedBytes.data() + listStart + 4);
    const std::string damaged = Folder + "/damaged.ses";
    sessiontest::WriteBytes(damaged, damagedBytes);
    TMainForm& f = MakeForm();

    std::vector<uint8_t> stores[2];
    std::vector<std::string> failedMessages[2];
    for (int beside = 0; beside < 2; ++beside) {
        SCOPED_TRACE(beside);
        SetSnapshotListReadBeside(beside == 1);
        const int32_t besideBefore = SnapshotListsReadBeside();
        tThreadNotingProgress progress;
        tLoadProgress* const wired = tUpward<tLoadProgress>::Register(&progress);
        Messages.clear();
        LoadThroughTheButton(f, file);
        tUpward<tLoadProgress>::Register(wired);
        ASSERT_TRUE(Messages.empty()) << Messages.front();
        ASSERT_NE(Console(), nullptr);
        EXPECT_EQ(Session().SessionFileName, file);
        EXPECT_EQ(SnapshotListsReadBeside() - besideBefore, beside);
        EXPECT_EQ(SnapshotList().Count(), kSnapshots);
        EXPECT_TRUE(SnapshotGlobals().SnapshotAutoUpdate);
        EXPECT_TRUE(Session().Part<tSessionSourcePart>().Bytes.empty());
        // Moved on inside the list.
        EXPECT_TRUE(std::any_of(progress.Positions.begin(), progress.Positions.end(),
                                [&, listStart = listStart, listEnd = listEnd](int64_t p) {
                                    return p > listStart && p <= listEnd;
                                }));
        EXPECT_TRUE(std::all_of(progress.Threads.begin(), progress.Threads.end(),
                                [](std::thread::id t) { return t == std::this_thread::get_id(); }));
        stores[beside] = StoredSnapshotList();

        Messages.clear();
        LoadThroughTheButton(f, damaged);
        failedMessages[beside] = Messages;
        ASSERT_FALSE(Messages.empty());
        EXPECT_EQ(Messages.back(), "Cannot load file " + damaged);
        ASSERT_NE(Console(), nullptr);
        EXPECT_EQ(Session().SessionFileName, file);
        EXPECT_EQ(f.FilenameLabel->Caption(), file);
        EXPECT_TRUE(StoredSnapshotList() == stores[beside]);
    }
    SetSnapshotListReadBeside(false);
    EXPECT_TRUE(stores[1] == stores[0]);
    EXPECT_EQ(failedMessages[1], failedMessages[0]);
}

} // namespace

}  // namespace zx::test_SnapshotListBesideTest
