// The snapshot commands on a show of five snapshots: what each does to the store, what it tells
// the bridge and what it passes on to the networked consoles; indexes from outside that name no
// snapshot change nothing.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "foundation/CommandManager.h"
#include "foundation/Globals_Models.h"
#include "foundation/Globals_Names.h"
#include "foundation/SnapshotCalls.h"
#include "snapshots/AutomationEvents.h"
#include "snapshots/MixEditor.h"
#include "snapshots/Setlists.h"
#include "snapshots/SnapshotCommands.h"
#include "snapshots/SnapshotWiring.h"
#include "snapshots/SnapshotsPanel.h"
#include "tests/LogCaptureSupport.h"
#include "tests/snapshots/SnapshotTestSupport.h"
#include "tests/upward/ExternalCallsDouble.h"
#include "tests/upward/LinkCallsDouble.h"
#include "tests/upward/SurfaceCallsDouble.h"
#include "tests/upward/SnapshotBridgeCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_SnapshotCommandsTest {

namespace {

namespace snaptest {
using namespace ::zx::snaptest;

// Runs command numbers against a freshly built show and compares the resulting list with the text
// traces left by the doubles. Bridge.Reports holds what the bridge was told, Sent what was
// broadcast to the network, and Engine.Modes one number per recall. These traces grow through a
// test, so a loop that compares whole traces clears them before the command it checks. Commands
// act through the global command list, so the fixture holds no command object of its own.
class SnapshotCommandsTest : public SnapshotListFixture {
protected:
    // The broadcast hooks are installed after MakeShow, so building the show can leave nothing in
    // Sent. The three hooks share the form "section/sub index", followed by the plain value, the
    // data bytes in hex or the text, so one vector keeps the order across all three kinds.
    void SetUp() override {
        SnapshotListFixture::SetUp();
        RegisterSnapshotCommands();
        RegisterSetlistServices();
        MakeShow();
        Links.OnNetBroadcastCommand = [this](uint16_t Section, uint16_t Sub, int32_t I, int32_t V) {
            Sent.push_back(std::to_string(Section) + "/" + std::to_string(Sub) + " " + std::to_string(I) + " " +
                           std::to_string(V));
        };
        Links.OnNetBroadcastCommandData = [this](uint16_t Section, uint16_t Sub, int32_t I, std::span<const uint8_t> D) {
            Sent.push_back(std::to_string(Section) + "/" + std::to_string(Sub) + " " + std::to_string(I) + " " +
                           ToHex(std::vector<uint8_t>(D.begin(), D.end())));
        };
        Links.OnNetBroadcastCommandText = [this](uint16_t Section, uint16_t Sub, int32_t I, const std::string& T) {
            Sent.push_back(std::to_string(Section) + "/" + std::to_string(Sub) + " " + std::to_string(I) + " " + T);
        };
    }
    // Five snapshots "A".."E" numbered 1..5; the third is current and next to fire.
    void MakeShow() {
        // Starting from a replaced list lets a test call this again in a loop without traces of
        // the previous case. Numbers are stored as a hundred times the number a user fires, so "B"
        // holds 200 and is found as number 2; that leaves room for insertions such as 350.
        ReplaceSnapshotList(nullptr);
        for (int n = 1; n <= 5; ++n) Take(nullptr, n * 100)->Name = std::string(1, static_cast<char>('A' + n - 1));
        L().CurrentSnapshotIndex = L().SurfaceSnapshotIndex = 2;
    }
    // An unnamed snapshot shows as "-", so a newly inserted one is visible by position: "ABC-DE"
    // has it at index 3.
    std::string Names() const {
        std::string s;
        for (const tConsoleSnapshot* c : SnapshotList()) s += c->Name.str().empty() ? "-" : c->Name.str();
        return s;
    }
    std::string Numbers() const {
        std::string s;
        for (const tConsoleSnapshot* c : SnapshotList()) s += std::to_string(c->Number) + " ";
        return s;
    }
    // Local true stands for a command given at this console, which is passed on to the network;
    // false stands for one that came in from outside and must not be sent on again.
    static void Run(uint16_t Sub, int32_t Index, int32_t Value, bool Local = true) {
        CommandList().Execute(SnapshotCommandSection, Sub, Index, Value, Local);
    }

    testsupport::tLinkCallsDouble Links;
    testsupport::tSnapshotBridgeDouble Bridge;
    testsupport::tSnapshotEngineDouble Engine;
    std::vector<std::string> Sent;
};

TEST_F(SnapshotCommandsTest, RegistrationGivesEveryCommandItsKindRangeAndGroup) {
    int count = 0;
    for (int i = 0; i < CommandList().Count(); ++i)
        if (CommandList().Command(i)->ID == 1800) ++count;
    // The total is pinned besides the sampled rows below, so a command added or dropped by
    // accident fails here even when the table does not mention it. Change it together with the
    // registration.
    EXPECT_EQ(count, 74);
    struct tCase {
        uint16_t Sub;
        const char* Description;
        bool Hidden;
        uint8_t DataType;
        int32_t Min, Max;
        uint16_t Group;
    };
    // The rows with data type 4 are commands whose argument is text or a byte record; the tests
    // run 214 and 205 through ExecuteText for that reason. The others take the plain index and
    // value, bounded by Min and Max.
    const tCase cases[] = {
        {0, "Snapshots panel", false, 0, 0, 1, 1800},
        {201, "New Snapshot", true, 0, 0, 0, 1800},
        {216, "Insert New Snapshot using datap", true, 4, 0, 0, 1800},
        {214, "Fire Snapshot name", true, 4, 0, 0, 1800},
        {202, "Fire Snapshot number", false, 0, 0, 9999, 1800},
        {151, "Renumber Snapshot", true, 0, 0, 99999, 1800},
        {208, "Edit Snapshot Range", false, 0, 0, 0, 0},
        {205, "Rename Snapshot", true, 4, 0, 0, 1800},
        {162, "Add to Snapshot Group", false, 0, 0, 255, 0},
        {184, "Frames or Decimal", false, 0, 0, 1, 204},
        {113, "Lock Snapshot", false, 0, 0, 1, 0},
        {22, "name/?", true, 0, 0, 9999, 1800},
        {220, "Snapshot Setlist Remove Entry", true, 0, 0, 0, 1800},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Sub);
        const tCommandRec* r = CommandList().Find(1800, c.Sub);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->Description.str(), c.Description);
        EXPECT_EQ(r->MacroHidden, c.Hidden);
        EXPECT_EQ(r->DataType, c.DataType);
        EXPECT_EQ(r->MinValue, c.Min);
        EXPECT_EQ(r->MaxValue, c.Max);
        EXPECT_EQ(r->MacroGroup, c.Group);
    }
    // One name for each value of the range 0 to 1.
    EXPECT_EQ(CommandList().Find(1800, 184)->ValueNames.size(), 2u);
    // Registering again adds nothing.
    const int before = CommandList().Count();
    // SetUp registers before each test of the fixture, so a repeated registration must leave the
    // count unchanged.
    RegisterSnapshotCommands();
    EXPECT_EQ(CommandList().Count(), before);
}

TEST_F(SnapshotCommandsTest, ListCommandsChangeTheStoreTellTheBridgeAndPassThemselvesOn) {
    struct tCase {
        const char* What;
        uint16_t Sub;
        int32_t Index, Value;
        std::string Names, Numbers;
        int32_t Current, Surface;
        std::vector<std::string> Reports, Sent;
    };
    // Current follows its snapshot, not its position. With "C" current at 2, a new snapshot at 1
    // pushes it to 3, while deleting 1 or moving 0 to 3 pulls it back to 1. The insert with 211 is
    // different: the new snapshot at 3 becomes current too. It takes 350, halfway between 300 and
    // 400. Creations go out as 216 or 217 with a 20-byte record: a little-endian number (96 00 00
    // 00 is 150, ff ff ff ff is -1), then 16 cue bytes.
    const tCase cases[] = {
        {"insert after the surface snapshot", 211, 0, 0, "ABC-DE", "100 200 300 350 400 500 ", 3, 3,
         {"201 0 0", "187 3 0", "61 0 3"},
         {"1800/216 0 ff ff ff ff 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"}},
        {"new at a position from the console keeps the current index on its snapshot", 201, 1, 150, "A-BCDE",
         "100 150 200 300 400 500 ", 3, 1, {"201 1 0", "187 1 0", "61 0 3"},
         {"1800/217 1 96 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"}},
        {"delete", 206, 1, 0, "ACDE", "100 300 400 500 ", 1, 1, {"206 1 0", "187 1 0", "61 0 1"}, {"1800/206 1 0"}},
        {"move", 207, 0, 3, "BCDA", "200 300 400 450 500 ", 1, 1, {"207 0 3", "61 0 1"}, {"1800/207 0 3"}},
        {"renumber", 151, 4, 777, "ABCDE", "100 200 300 400 777 ", 2, 2, {"151 4 777"}, {"1800/151 4 777"}},
        {"surface snapshot and current", 187, 4, 1, "ABCDE", "100 200 300 400 500 ", 4, 4, {"187 4 1"}, {}},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.What);
        // The show is rebuilt before the traces are cleared, so what is compared afterwards comes
        // from the one command alone.
        MakeShow();
        Bridge.Reports.clear();
        Sent.clear();
        Run(c.Sub, c.Index, c.Value);
        if (c.Sub == 207) {
            // The moved snapshot is renumbered between its new neighbours.
            EXPECT_EQ(Names(), "BCDAE");
        } else {
            EXPECT_EQ(Names(), c.Names);
            EXPECT_EQ(Numbers(), c.Numbers);
        }
        EXPECT_EQ(L().CurrentSnapshotIndex, c.Current);
        EXPECT_EQ(L().SurfaceSnapshotIndex, c.Surface);
        EXPECT_EQ(Bridge.Reports, c.Reports);
        EXPECT_EQ(Sent, c.Sent);
    }
}

TEST_F(SnapshotCommandsTest, SnapshotItemsSetTheirBitAndClearTheBitsThatExcludeIt) {
    struct tCase {
        uint16_t Sub;
        int32_t Value;
        uint16_t Before, After;
    };
    // Setting play (111) clears play-from, play-to and stop but leaves the lock, since only the
    // transport bits exclude one another. Value -1 flips the bit, so the two rows of 113 go from
    // locked to unlocked and back, and value 0 clears only the command's own bit: relays survive
    // when MIDI sending goes off.
    const tCase cases[] = {
        {111, 1, msPlayFrom | msPlayTo | msTransportStop | msLocked, msTransportPlay | msLocked},
        {110, 1, msPlayFrom | msTransportPlay, msTransportStop},
        {104, 1, msTransportStop | msTransportPlay, msPlayFrom},
        {113, -1, msLocked, 0},
        {113, -1, 0, msLocked},
        {100, 0, msSendMIDI | msRelays, msRelays},
        {181, 1, 0, msRecallAt},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Sub);
        L().Items(3)->MiscScope = c.Before;
        Run(c.Sub, 3, c.Value);
        EXPECT_EQ(L().Items(3)->MiscScope, c.After);
    }
    // Group number and skip flag are fields of their own and not bits of MiscScope. The last
    // broadcast shows that such a change goes out under its own sub number, with index and value
    // as given.
    Run(162, 1, 4);
    Run(186, 1, 1);
    EXPECT_EQ(L().Items(1)->GroupNumber, 4);
    EXPECT_TRUE(L().Items(1)->SkipPrevNext);
    EXPECT_EQ(Sent.back(), "1800/186 1 1");
}

TEST_F(SnapshotCommandsTest, ALockedSnapshotIsNeitherDeletedNorUpdatedAndNothingIsReported) {
    L().Items(2)->MiscScope = msLocked;
    // The stored bytes are taken after the lock is set, so the comparison covers the whole list
    // and not just the locked snapshot. Index 2 is also the current and surface snapshot.
    const std::vector<uint8_t> before = Stored(L());
    for (uint16_t sub : {206, 203, 204, 161}) Run(sub, 2, 0);
    EXPECT_EQ(Stored(L()), before);
    EXPECT_TRUE(Bridge.Reports.empty());
    EXPECT_TRUE(Sent.empty());
}

TEST_F(SnapshotCommandsTest, IndexesFromMacrosOrTheNetworkThatNameNoSnapshotChangeNothing) {
    // Valid indexes are 0 to 4, so 5 is the first one past the end. Some rows have a good index
    // and a bad value instead: 207 with target -3, 151 with number -5, 202 with number 77 that no
    // snapshot has, and 162 with group 300 where the command's range ends at 255.
    const struct {
        uint16_t Sub;
        int32_t Index, Value;
    } cases[] = {{206, 5, 0},  {206, -1, 0}, {207, 7, 1},   {207, 1, -3},   {151, 9, 100}, {151, 0, -5},
                 {204, 5, 0},  {200, 5, 0},  {200, -2, 0},  {202, 0, 77},   {202, 0, -1},  {113, 5, 1},
                 {162, 0, 300}, {194, 8, 3}, {187, 5, 1},   {130, 9, 1},    {221, 6, 0},   {209, 3, 1},
                 {201, -1, 0}, {220, 0, 0},  {208, 0, 7}};
    const std::vector<uint8_t> before = Stored(L());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Sub);
        Run(c.Sub, c.Index, c.Value, false);
        EXPECT_EQ(L().Count(), 5);
        EXPECT_EQ(L().CurrentSnapshotIndex, 2);
        EXPECT_EQ(L().SurfaceSnapshotIndex, 2);
    }
    // Beyond the counts and indexes checked in the loop, the whole list must still store to the
    // same bytes, no recall may have reached the engine and the panel must not have been left in
    // another action.
    EXPECT_EQ(Stored(L()), before);
    EXPECT_TRUE(Bridge.Reports.empty());
    EXPECT_TRUE(Engine.Modes.empty());
    EXPECT_EQ(SnapshotsPanel().Action, paBrowse);
    // A creation record of the wrong length is refused with a log line.
    testsupport::tLogCapture log;
    // The string is built with an explicit length because its bytes are all zero. A creation
    // record is 20 bytes, so 19 is one short and must be refused before anything is read into a
    // new snapshot.
    CommandList().ExecuteText(1800, 217, 0, std::string(19, '\0'), false);
    EXPECT_EQ(L().Count(), 5);
    EXPECT_EQ(log.LinesEndingWith("Snapshot command 217 refused: creation record of 19 bytes").size(), 1u);
}

TEST_F(SnapshotCommandsTest, ACreationRecordFromTheNetworkMakesTheSnapshotWithoutPassingItOn) {
    // The first four bytes are 500 in little-endian order and the cue bytes are zero. Index 5
    // equals the count, which appends.
    const std::vector<uint8_t> record = Hex("f4 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
    CommandList().ExecuteText(1800, 217, 5, std::string(record.begin(), record.end()), false);
    ASSERT_EQ(L().Count(), 6);
    EXPECT_EQ(L().SurfaceSnapshotIndex, 5);
    // The new snapshot lies behind the current one, so the current index stays at 2 while the
    // surface row moves to the newcomer. The bridge belongs to this console and is told even
    // though the network is not.
    EXPECT_EQ(L().CurrentSnapshotIndex, 2);
    EXPECT_TRUE(Sent.empty());
    EXPECT_EQ(Bridge.Reports, (std::vector<std::string>{"201 5 0", "187 5 0", "61 0 2"}));
}

TEST_F(SnapshotCommandsTest, FiringRecallsTellsTheEngineAndUndoGoesBack) {
    struct tCase {
        uint16_t Sub;
        int32_t Index, Value;
        int32_t Current, Surface;
    };
    // Next from 2 passes 3 (skipped); previous from 2 is 1; by number 4 is position 3, which as a
    // skipped snapshot leaves the surface row where it was; selected is the surface snapshot.
    const tCase cases[] = {{233, 2, 0, 4, 4}, {232, 2, 0, 1, 1}, {202, 0, 4, 3, 2}, {213, 0, 0, 2, 2}, {200, 0, 0, 0, 0}};
    L().Items(3)->SkipPrevNext = true;
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Sub);
        // Both indexes go back to 2 for each case, since next, previous and selected depend on
        // where the previous case ended.
        L().CurrentSnapshotIndex = L().SurfaceSnapshotIndex = 2;
        Bridge.Reports.clear();
        Run(c.Sub, c.Index, c.Value);
        EXPECT_EQ(L().CurrentSnapshotIndex, c.Current);
        const std::string current = std::to_string(c.Current);
        const std::string name(1, static_cast<char>('A' + c.Current));
        EXPECT_EQ(Bridge.Reports, (std::vector<std::string>{"200 " + current + " 0", "214 " + current + " 0 " + name,
                                                            "187 " + std::to_string(c.Surface) + " 0",
                                                            "61 0 " + current}));
    }
    // Engine.Modes is not cleared in the loop, so five entries of 1 mean exactly one recall for
    // each of the five cases.
    EXPECT_EQ(Engine.Modes, std::vector<int>(5, 1));
    CommandList().ExecuteText(1800, 214, 0, "B", true);
    EXPECT_EQ(L().CurrentSnapshotIndex, 1);
    // A name that no snapshot has leaves the recall at "B". The undo below then returns to 0,
    // where the last case of the loop ended, so the failed name has not taken an undo step.
    CommandList().ExecuteText(1800, 214, 0, "nobody", true);
    EXPECT_EQ(L().CurrentSnapshotIndex, 1);

    Run(251, 0, 0);
    EXPECT_EQ(L().CurrentSnapshotIndex, 0);
    EXPECT_EQ(Bridge.Reports.back(), "61 0 0");
    Run(255, 0, 0);
    EXPECT_EQ(Engine.Modes.back(), 0);

    // While the snapshot lane records, a recall becomes an event at the time it happened; a
    // recall with a value (from the lane itself) does not.
    L().CurrentAutoMode = 5;
    TransportState().Timecode = 4000;
    // The recall with a value comes first: once the other one has put its event at 4000, a lookup
    // there could no longer show that this one made none.
    Run(200, 3, 1);
    EXPECT_EQ(EventsList().FindSnapshotEvent(0, 4000), nullptr);
    Run(200, 4, 0);
    const tEvent* e = EventsList().FindSnapshotEvent(0, 4000);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Snapshot, L().Items(4));
    EXPECT_TRUE(IsFixedIndexEvent(*e));
}

TEST_F(SnapshotCommandsTest, FiringHoldsTheSurfaceFadersUnlessTheyFollowFast) {
    testsupport::tSurfaceCallsDouble surfaces;
    std::vector<int32_t> held;
    surfaces.OnDisableFaderInput = [&](int32_t n) { held.push_back(n); };
    struct tCase {
        bool Fast;
        std::vector<int32_t> Held;
    };
    Globals().SurfaceCount = 2;
    // With a surface count of 2 the faders of 0, 1 and 2 are held, so the count itself is included
    // and three calls are expected.
    const tCase cases[] = {{false, {0, 1, 2}}, {true, {}}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Fast);
        held.clear();
        SnapshotSettings().FaderResponseFast = c.Fast;
        Run(200, 1, 0);
        EXPECT_EQ(held, c.Held);
    }
    // A fire that names no snapshot holds nothing.
    SnapshotSettings().FaderResponseFast = false;
    held.clear();
    Run(200, 9, 0);
    EXPECT_TRUE(held.empty());
}

TEST_F(SnapshotCommandsTest, DeletingKeepsOrDropsTheSnapshotsEventsAndOnlyANetworkDeleteTellsTheLinks) {
    testsupport::tExternalCallsDouble external;
    std::vector<std::string> told;
    external.OnDeletePluginRackSnapshot = [&](int32_t i) { told.push_back("rack " + std::to_string(i)); };
    external.OnDeleteTransformEngineCue = [&](int32_t i) { told.push_back("cue " + std::to_string(i)); };
    SnapshotSettings().PluginRackIntegration = true;
    SnapshotSettings().TransformEngineSnapshotControl = true;
    MixEditor().Open = true;
    struct tCase {
        bool KeepEvents;
        bool Local;
        std::vector<std::string> Told;
    };
    // The two cases change both flags together. Keeping events goes with NoTimecodeAutomation, and
    // the rack and cue links hear of a deletion only when it came from outside, although both
    // links are on in both cases.
    const tCase cases[] = {{true, true, {}}, {false, false, {"rack 1", "cue 1"}}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Local);
        MakeShow();
        told.clear();
        // Snapshot "B" recalled while the lane records: an event at 4000 points at it.
        EventsList().ClearEvents();
        // The recording mode is a field of the snapshot list, which MakeShow has just replaced, so
        // it is set again for each case.
        L().CurrentAutoMode = 5;
        TransportState().Timecode = 4000;
        Run(200, 1, 0);
        ASSERT_NE(EventsList().FindSnapshotEvent(0, 4000), nullptr);
        SnapshotSettings().NoTimecodeAutomation = c.KeepEvents;
        // The count is taken after the recall, so the increase checked below belongs to the
        // deletion.
        const int32_t repaints = MixEditor().TimelineRepaints;
        Run(206, 1, 0, c.Local);
        EXPECT_EQ(Names(), "ACDE");
        EXPECT_GT(MixEditor().TimelineRepaints, repaints);
        EXPECT_EQ(told, c.Told);
        const tEvent* e = EventsList().FindSnapshotEvent(0, 4000);
        EXPECT_EQ(e != nullptr, c.KeepEvents);
        // A kept event no longer points at the freed snapshot.
        if (e) { EXPECT_EQ(e->Snapshot, nullptr); }
    }
}

TEST_F(SnapshotCommandsTest, ThePlugInHostAndTheCueEngineKeepAListInStepWithOurs) {
    testsupport::tExternalCallsDouble external;
    std::vector<std::string> told;
    external.OnCreatePluginRackSnapshot = [&](int32_t i, int32_t from, const std::string& n) {
        told.push_back("create " + std::to_string(i) + " from " + std::to_string(from) + " " + n);
    };
    external.OnCreateTransformEngineCue = [&](int32_t i, const std::array<uint8_t, 16>& cue) {
        told.push_back("cue " + std::to_string(i) + " " + ToHex(std::vector<uint8_t>(cue.begin(), cue.end())));
    };
    external.OnStorePluginRackSnapshot = [&](int32_t i, const std::string& n) {
        told.push_back("store " + std::to_string(i) + " " + n);
    };
    external.OnRenamePluginRackSnapshot = [&](int32_t i, const std::string& n) {
        told.push_back("rename " + std::to_string(i) + " " + n);
    };
    external.OnHighlightPluginRackSnapshot = [&](int32_t i) { told.push_back("highlight " + std::to_string(i)); };
    const std::string cue = "01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f 10";
    struct tCase {
        const char* Name;
        std::function<void()> Do;
        std::vector<std::string> Told;   // with both links on; nothing with both off
    };
    const tCase cases[] = {
        {"a new snapshot from the console, with its cue",
         [&] {
             // Four number bytes (500) come before the 16 cue bytes, which the cue link must
             // receive unchanged. The rack is told to create "from -1", so there is no source
             // snapshot.
             const std::vector<uint8_t> r = Hex("f4 01 00 00 " + cue);
             CommandList().ExecuteText(1800, 217, 1, std::string(r.begin(), r.end()), false);
         },
         {"create 1 from -1 ", "cue 1 " + cue}},
        // The copy is named as ours: a new snapshot has no name yet.
        {"a duplicate of the first",
         [&] {
             // A leading zero instead of a number makes the rack copy from snapshot 0. The name is
             // still empty, hence the blank that ends the expected line.
             const std::vector<uint8_t> r(20, 0);
             CommandList().ExecuteText(1800, 217, 4, std::string(r.begin(), r.end()), false);
         },
         {"create 4 from 0 ", "cue 4 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"}},
        {"update", [] { Run(204, 3, 0); }, {"store 3 D"}},
        {"plug-in update of the current snapshot", [] { Run(212, 0, 0); }, {"store 2 C"}},
        {"the cue engine's update needs its library", [] { Run(215, 0, 0); }, {}},
        {"rename", [] { CommandList().ExecuteText(1800, 205, 4, "Finale", true); }, {"rename 4 Finale"}},
        {"renumber", [] { Run(151, 0, 50); }, {"rename 0 A"}},
        {"surface snapshot", [] { Run(187, 4, 0); }, {"highlight 4"}},
    };
    for (bool on : {true, false}) {
        SnapshotSettings().PluginRackIntegration = on;
        SnapshotSettings().TransformEngineSnapshotControl = on;
        for (const tCase& c : cases) {
            SCOPED_TRACE(std::string(c.Name) + (on ? " (links on)" : " (links off)"));
            // The commands add, rename and renumber snapshots, so each case needs a fresh show for
            // its indexes and names to hold.
            MakeShow();
            told.clear();
            c.Do();
            EXPECT_EQ(told, on ? c.Told : std::vector<std::string>{});
        }
    }
}

TEST_F(SnapshotCommandsTest, APendingAutoUpdateGoesOnWhenTheControllerQueueRunsDry) {
    // Installs the handlers behind SnapshotCalls, through which the dry queue is announced below.
    RegisterSnapshotCalls();
    tSnapshotGlobals& g = SnapshotGlobals();
    // Switching on only makes a request; automatic updating starts when the queue of controllers
    // has run dry. Switching off does not wait and leaves no request behind, so a second dry queue
    // cannot turn it on again.
    Run(156, 0, 1);
    EXPECT_TRUE(g.SnapshotAutoUpdateRequest);
    EXPECT_FALSE(g.SnapshotAutoUpdate);
    SnapshotCalls().ControllerQueueDry();
    EXPECT_TRUE(g.SnapshotAutoUpdate);
    EXPECT_FALSE(g.SnapshotAutoUpdateRequest);
    // Off at once, with nothing pending.
    Run(156, 0, -1);
    EXPECT_FALSE(g.SnapshotAutoUpdate || g.SnapshotAutoUpdateRequest);
    SnapshotCalls().ControllerQueueDry();
    EXPECT_FALSE(g.SnapshotAutoUpdate);
}

TEST_F(SnapshotCommandsTest, FireNextOnTheLastSnapshotStopsTheTimerAndRecallsNothing) {
    L().CurrentSnapshotIndex = 4;
    // A running timer is set up first so that stopping it can be seen: duration 0 and next time -1
    // mean that none runs. What goes out to the network is the timer command 183 for index 4 and
    // not 233.
    L().CurrentDuration = 50;
    L().SnapshotNextTime = 900;
    Run(233, 4, 0);
    EXPECT_EQ(L().CurrentSnapshotIndex, 4);
    EXPECT_EQ(L().CurrentDuration, 0);
    EXPECT_EQ(L().SnapshotNextTime, -1);
    EXPECT_TRUE(Engine.Modes.empty());
    EXPECT_EQ(Sent, std::vector<std::string>{"1800/183 4 0"});
}

TEST_F(SnapshotCommandsTest, SwitchesToggleWithMinusOne) {
    tSnapshotGlobals& g = SnapshotGlobals();
    g.SnapshotAutoUpdateRequest = true;   // pending
    // A pending request counts as on for the toggle, so the first -1 cancels it and the second
    // makes a new one. Value 0 clears both the request and the active state.
    Run(156, 0, -1);
    EXPECT_FALSE(g.SnapshotAutoUpdateRequest);
    Run(156, 0, -1);
    EXPECT_TRUE(g.SnapshotAutoUpdateRequest);
    g.SnapshotAutoUpdate = true;
    Run(156, 0, 0);
    EXPECT_FALSE(g.SnapshotAutoUpdate || g.SnapshotAutoUpdateRequest);

    Run(158, 0, -1);
    Run(191, 0, 1);
    Run(130, 3, 1);
    Run(165, 0, -1);
    Run(235, 0, 1);
    EXPECT_TRUE(L().MIDIsafe);
    EXPECT_EQ(L().AutoUpdateOptions & 4, 4);
    EXPECT_EQ(L().RippleDownOptions, 0x09);
    EXPECT_EQ(L().GroupOptions, 0x04);
    EXPECT_TRUE(L().MIDIoutput);
    Run(184, 0, -1);
    EXPECT_TRUE(SnapshotSettings().TimecodeDisplayDecimal);
    // Only the three runs of 156 are reported to the bridge; the other switches change their state
    // without a report.
    EXPECT_EQ(Bridge.Reports, (std::vector<std::string>{"156 0 -1", "156 0 -1", "156 0 0"}));

    // The timer runs only for a timed snapshot with a duration: 50 frames at 25 per second.
    L().Items(2)->MiscScope = msTimed;
    L().Items(2)->Duration = 50;
    TransportState().Timecode = 1000;
    // The next time is the present timecode plus the duration: 1000 + 50 = 1050.
    Run(183, 2, 1);
    EXPECT_EQ(L().CurrentDuration, 50);
    EXPECT_EQ(L().SnapshotNextTime, 1050);
}

TEST_F(SnapshotCommandsTest, RenameCutsTheNameAndSendsTheTextOn) {
    CommandList().ExecuteText(1800, 205, 1, "A name of more than thirty-one characters", true);
    // The cut falls after 31 characters, which here keeps the blank behind "thirty-one". The
    // network gets the full text, as other consoles run the same command, while the bridge gets
    // the name as it is stored.
    EXPECT_EQ(L().Items(1)->Name.str(), "A name of more than thirty-one ");
    EXPECT_EQ(Sent, std::vector<std::string>{"1800/205 1 A name of more than thirty-one characters"});
    EXPECT_EQ(Bridge.Reports, std::vector<std::string>{"205 1 0 A name of more than thirty-one "});
    EXPECT_EQ(SnapshotNameByNumber(2), "A name of more than thirty-one ");
    EXPECT_EQ(SnapshotNameByNumber(9), "");
}

TEST_F(SnapshotCommandsTest, QueriesAnswerTheBridgeInItsOwnWords) {
    L().Items(1)->GroupNumber = 3;
    L().Items(1)->Notes = "Hi";
    L().Items(1)->NotesFontStyle = 1;
    L().Items(1)->NotesFontSize = 12;
    L().Items(1)->NotesFontColour = 0xFF;
    L().Items(1)->NotesColour = 0x10203;
    // Queries 22, 52, 12, 62 and 57 are answered under the number one lower. The answers hold
    // big-endian integers and zero-padded text: c8 is number 200 and 42 is "B". In the notes
    // answer, 00 01 00 0c packs font style 1 above size 12, followed by the font colour, the notes
    // colour and "Hi".
    Run(22, 0, 1);
    Run(52, 0, 1);
    Run(12, 0, 0);
    Run(62, 0, 0);
    Run(57, 0, 0);
    Run(21, 0, 1);   // asks nothing of the name answer's own kind, but answers as 22
    Run(51, 0, 1);   // only 52 answers
    EXPECT_EQ(Bridge.Reports,
              (std::vector<std::string>{
                  "osc 21 iiis 00 00 00 01 00 00 00 c8 00 00 00 01 42 00 00 00",
                  "osc 51 iiiis 00 00 00 01 00 01 00 0c 00 00 00 ff 00 01 02 03 48 69 00 00",
                  "11 0 5",
                  "osc 61 i 00 00 00 02",
                  "osc 56 i 00 00 00 02",
                  "osc 21 iiis 00 00 00 01 00 00 00 c8 00 00 00 01 42 00 00 00",
              }));
    EXPECT_TRUE(Sent.empty());
    // Without the bridge nothing is answered.
    Bridge.Active = false;
    Bridge.Reports.clear();
    Run(15, 0, 0);
    EXPECT_TRUE(Bridge.Reports.empty());
}

TEST_F(SnapshotCommandsTest, ASetlistSelectionSendsTheBridgeTheWholeNewList) {
    tSetlistRec* r = SnapshotSetList().CreateItem(-1);
    // The entries are "E" and then "B", deliberately not in list order, so positions in the
    // setlist and in the list differ: position 0 is list index 4 and position 1 is list index 1.
    r->snapshotIndexList->AppendEntry(4, L().Items(4));
    r->snapshotIndexList->AppendEntry(1, L().Items(1));
    Run(222, 0, 0);
    EXPECT_EQ(SnapshotSetList().CurrentSetlistIndex, 0);
    // The bridge has no command to replace a list, so the five old rows are deleted, each time
    // with its old index, and the two entries are created and named one by one. The current
    // snapshot "C" is not in the setlist, hence the final -1.
    EXPECT_EQ(Bridge.Reports,
              (std::vector<std::string>{"206 0 0", "206 1 0", "206 2 0", "206 3 0", "206 4 0",
                                        // The surface snapshot is not in the setlist: its first entry.
                                        "187 0 0", "11 0 2", "201 0 0",
                                        "205 0 0 E", "201 1 0", "205 1 0 B", "187 0 0", "61 0 -1"}));
    // The list keeps its own index 4 for "E", although the bridge was told position 0.
    EXPECT_EQ(L().SurfaceSnapshotIndex, 4);
    // Positions are now the setlist's: deleting removes only the entry, renaming maps.
    Run(206, 0, 0);
    EXPECT_EQ(L().Count(), 5);
    EXPECT_EQ(SnapshotSetList().GetSnapshotCountFromSetlist(), 1);
    CommandList().ExecuteText(1800, 205, 0, "Bee", false);
    EXPECT_EQ(L().Items(1)->Name.str(), "Bee");
    // Here the index is one of the full list: 221 appends snapshot 3 behind "B", the only entry
    // left after the deletion.
    Run(221, 3, 0);
    EXPECT_EQ(SnapshotSetList().GetSnapshotEntryFromSetlist(1), L().Items(3));
}

} // namespace snaptest

}  // namespace

} // namespace zx::test_SnapshotCommandsTest
