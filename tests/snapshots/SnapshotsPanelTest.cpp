// The snapshots panel's routines: controller changes written by auto-update and range edit,
// the undo copies of a range edit, the master-section lamps and LCDs, the title and the group
// member selection.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Gangs.h"
#include "foundation/Globals.h"
#include "foundation/Group.h"
#include "modules/NodalProcessors.h"
#include "modules/SendModules.h"
#include "snapshots/SnapshotCommands.h"
#include "snapshots/SnapshotsPanel.h"
#include "tests/snapshots/SnapshotTestSupport.h"
#include "tests/upward/SnapshotBridgeCallsDouble.h"
#include "tests/upward/SurfaceCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_SnapshotsPanelTest {

namespace {

namespace snaptest {
using namespace ::zx::snaptest;

// Checks the snapshots panel against a list of four snapshots, A to D at indexes 0 to 3, with C as
// both the current and the surface snapshot. Most tests call a panel routine directly or send
// command 1800, then read the outcome back from the stored snapshots, the panel's own fields or a
// double that records lamps and LCDs. The panel, the settings and the list are reached through
// global accessors, so a test sets the flags it depends on before the call it checks. Because
// neighbouring snapshots share their module snapshots, comparing pointers shows whether a write
// made a private copy.
class SnapshotsPanelTest : public SnapshotListFixture {
protected:
    void SetUp() override {
        SnapshotListFixture::SetUp();
        RegisterSnapshotCommands();
        // Each snapshot a copy of the one before: unchanged modules are shared.
        tConsoleSnapshot* before = nullptr;
        // The time given to Take rises with n, and the name is a single letter: n = 1 gives "A" at
        // index 0 and n = 4 gives "D" at index 3.
        for (int n = 1; n <= 4; ++n) {
            before = Take(before, n * 100);
            before->Name = std::string(1, static_cast<char>('A' + n - 1));
        }
        L().CurrentSnapshotIndex = L().SurfaceSnapshotIndex = 2;
        // Opens the update scope of the groups completely, so that a refused change in a test
        // comes from the condition under test and not from a module or controller being out of
        // scope.
        for (tGroup* g : *Console()) {
            g->GlobalModuleUpdateScope = ~0u;
            g->GlobalControllerUpdateScope = FullSet256();
        }
    }
    // The lookup is dereferenced without a check, so the fixture's console must hold channel
    // 0x0101 with this controller. It returns a reference to the live controller, which one test
    // below alters and has to put back.
    tController& Fader() { return *Console()->FindChannelID(0x0101)->FindController(12, 0, 33); }
    // Returns the pointer and not a copy: two snapshots giving the same pointer share one module
    // snapshot, and different pointers mean that a write has separated them.
    tModuleSnapshot* FaderSnapshot(int32_t Snapshot) { return L().Items(Snapshot)->FindModuleSnapshot(Fader().ID); }
    float Stored(int32_t Snapshot) { return L().Items(Snapshot)->GetControllerValue(Fader().ID); }
};

// The result of ControllerChanged tells whether the change was taken into a snapshot. When it is
// false the stored value stays and the change is marked in ChangedSinceSnapshot instead, as bit 1
// here: 1 << 1 = 2.
TEST_F(SnapshotsPanelTest, WithoutAutoUpdateOrRangeEditAChangeOnlyMarksTheListChanged) {
    const float old = Stored(2);
    L().ChangedSinceSnapshot = 0;
    EXPECT_FALSE(SnapshotsPanel().ControllerChanged(Fader(), old + 7));
    EXPECT_EQ(Stored(2), old);
    EXPECT_EQ(L().ChangedSinceSnapshot, 2u);   // snapshot type 1

    // Auto-update writes into the current snapshot alone (a private copy of the shared values).
    SnapshotGlobals().SnapshotAutoUpdate = true;
    // Sharing has to be there beforehand, otherwise the unchanged values of snapshots 1 and 3
    // would not show that the write made its own copy first.
    ASSERT_EQ(FaderSnapshot(1), FaderSnapshot(2));
    EXPECT_TRUE(SnapshotsPanel().ControllerChanged(Fader(), old + 7));
    EXPECT_EQ(Stored(2), old + 7);
    EXPECT_EQ(Stored(1), old);
    EXPECT_EQ(Stored(3), old);
    // A locked snapshot takes nothing.
    L().Items(2)->MiscScope = msLocked;
    // Auto-update is still on at this point, so the lock alone causes the refusal, and the value
    // from the write before it, old + 7, must survive.
    EXPECT_FALSE(SnapshotsPanel().ControllerChanged(Fader(), old + 9));
    EXPECT_EQ(Stored(2), old + 7);
}

// Follows one range edit from start to finish: selecting, a first change, a second change,
// excluding a snapshot and ending the edit. The steps build on each other, so the expected values
// depend on their order.
TEST_F(SnapshotsPanelTest, ARangeEditKeepsTheSelectedSnapshotsSharingOneNewModuleSnapshot) {
    tModuleSnapshot* shared = FaderSnapshot(0);
    for (int s = 1; s < 4; ++s) ASSERT_EQ(FaderSnapshot(s), shared);
    const float old = Stored(0);
    // The commands a panel or another console sends: select 1..3, start the range edit.
    CommandList().Execute(1800, 210, 1, 3, true);
    // Subcommand 208 carries the action in its value: 1 starts the range edit here and 2 returns
    // to browsing at the end of the test. It is sent as not local, so the action must also change
    // for a command that came from another console.
    CommandList().Execute(1800, 208, 0, 1, false);
    ASSERT_EQ(SnapshotsPanel().Action, paRangeEdit);

    EXPECT_TRUE(SnapshotsPanel().ControllerChanged(Fader(), old - 4));
    tModuleSnapshot* fresh = FaderSnapshot(1);
    // The new value goes into one new module snapshot that snapshots 1 to 3 then point to, so the
    // edit does not break up the sharing. Snapshot 0 is outside the selection and must keep the
    // old one.
    EXPECT_NE(fresh, shared);
    EXPECT_EQ(FaderSnapshot(2), fresh);
    EXPECT_EQ(FaderSnapshot(3), fresh);
    EXPECT_EQ(Stored(3), old - 4);
    EXPECT_EQ(FaderSnapshot(0), shared);
    EXPECT_EQ(Stored(0), old);
    // The undo copies hold the values before the edit, once per range edit.
    auto& copies = SnapshotsPanel().EditUndoSnapshots;
    // The copies are indexed by snapshot index, not by position in the selection. With 1 to 3
    // selected, slot 0 stays null, and code that walks this list has to expect null entries.
    ASSERT_EQ(copies.size(), 4u);
    EXPECT_EQ(copies[0], nullptr);
    for (size_t s = 1; s < 4; ++s) {
        ASSERT_NE(copies[s], nullptr);
        EXPECT_EQ(copies[s]->ListIndex, static_cast<int32_t>(s));
        EXPECT_EQ(copies[s]->GetControllerValue(Fader().ID), old);
    }
    EXPECT_TRUE(SnapshotsPanel().ConfirmEnabled);
    // Remembers the address of the first undo copy. The next change must leave that copy in place:
    // if it were taken again, undo would return to old - 4 rather than to the value before the
    // edit.
    const tConsoleSnapshot* first = copies[1].get();
    SnapshotsPanel().ControllerChanged(Fader(), old - 8);
    EXPECT_EQ(copies[1].get(), first);
    EXPECT_EQ(Stored(2), old - 8);

    // Excluding the current snapshot takes it out of the edit: the others still take the change,
    // and it is recorded as a change since the current snapshot.
    CommandList().Execute(1800, 209, 2, 2, true);
    L().ChangedSinceSnapshot = 0;
    SnapshotsPanel().ControllerChanged(Fader(), old - 12);
    EXPECT_EQ(Stored(1), old - 12);
    EXPECT_EQ(Stored(3), old - 12);
    EXPECT_EQ(Stored(2), old - 8);
    EXPECT_EQ(L().ChangedSinceSnapshot, 2u);
    // Ending the edit also empties the selection and clears UndoCopiesTaken, so that the next
    // range edit takes fresh copies instead of relying on those of this one.
    CommandList().Execute(1800, 208, 0, 2, true);
    EXPECT_EQ(SnapshotsPanel().Action, paBrowse);
    EXPECT_TRUE(SnapshotsPanel().SelectList.empty());
    EXPECT_FALSE(SnapshotsPanel().UndoCopiesTaken);
}

// The other tests call ControllerChanged themselves. Here the fader is moved as from the surface,
// and the stored value can change only if the registered hook passes the move on to the panel.
TEST_F(SnapshotsPanelTest, TheControllerHooksReachThePanelOnceRegistered) {
    RegisterSnapshotsPanelCalls();
    SnapshotGlobals().SnapshotAutoUpdate = true;
    const float old = Stored(2);
    Fader().SetFromSurfaceNow(false, old + 3);
    EXPECT_EQ(Stored(2), old + 3);
    EXPECT_EQ(Stored(1), old);
}

TEST_F(SnapshotsPanelTest, TheMasterSectionShowsTheNeighboursAndLightsItsLamps) {
    testsupport::tSnapshotSurfaceDouble surfaces;
    struct tCase {
        int32_t Surface, Current;
        std::string SurfaceLCD, CurrentLCD;
    };
    // Each LCD text is previous|own|next around its index, with an empty part where there is no
    // neighbour: index 0 gives "|A|B" and index 3 gives "C|D|". An index outside the list, such as
    // -1 or 7, gives an empty text without separators.
    const tCase cases[] = {{1, 2, "A|B|C", "B|C|D"}, {0, 3, "|A|B", "C|D|"}, {-1, 7, "", ""}};
    for (const tCase& c : cases) {
        L().SurfaceSnapshotIndex = c.Surface;
        L().CurrentSnapshotIndex = c.Current;
        SnapshotsPanel().UpdateSurfaceDisplays();
        EXPECT_EQ(surfaces.LCDs[0], c.SurfaceLCD);
        EXPECT_EQ(surfaces.LCDs[1], c.CurrentLCD);
    }
    // The loop leaves the surface index at -1 and the current index at 7. In that state the
    // previous lamp is out, while next and recall are lit.
    SnapshotsPanel().UpdateSurfaceLeds(static_cast<int32_t>(tSnapshotLed::Previous));
    EXPECT_EQ(surfaces.Leds[0], 0);
    EXPECT_EQ(surfaces.Leds[1], 1);
    EXPECT_EQ(surfaces.Leds[2], 1);
    // Deleting down to an empty list puts the lamps out.
    L().CurrentSnapshotIndex = L().SurfaceSnapshotIndex = 0;
    // Four deletes for four snapshots. No lamp routine is called afterwards, so the delete command
    // itself has to refresh the lamps when the list becomes empty.
    for (int i = 0; i < 4; ++i) CommandList().Execute(1800, 206, 0, 0, true);
    EXPECT_EQ(L().Count(), 0);
    EXPECT_EQ(surfaces.Leds[0], 0);
    EXPECT_EQ(surfaces.Leds[1], 0);
    EXPECT_EQ(surfaces.Leds[2], 0);
}

// The lamp follows group membership alone. The key also needs auto-update off and no change bit
// other than 31: 0x80000000 keeps it lit, while 0x80000002 adds bit 1, the mark of a controller
// change, and puts it out.
TEST_F(SnapshotsPanelTest, TheUpdateGroupKeyLightsOnlyWhileAGroupUpdateWouldTakeNothingButTheGroupsMark) {
    testsupport::tSnapshotSurfaceDouble surfaces;
    constexpr size_t lamp = static_cast<size_t>(tSnapshotLed::UpdateGroup);
    constexpr size_t key = static_cast<size_t>(tSnapshotLed::UpdateGroupSwitch);
    struct tCase {
        const char* Name;
        uint8_t Group;
        bool AutoUpdate;
        uint32_t Changed;
        int Lamp, Key;
    };
    const tCase cases[] = {
        {"grouped, nothing changed", 2, false, 0, 1, 1},
        {"grouped, only bit 31", 2, false, 0x80000000u, 1, 1},
        {"grouped, a fader changed", 2, false, 0x80000002u, 1, 0},
        {"grouped, auto-update on", 2, true, 0, 1, 0},
        {"not grouped", 0, false, 0, 0, 0},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        L().Items(2)->GroupNumber = c.Group;
        SnapshotGlobals().SnapshotAutoUpdate = c.AutoUpdate;
        L().ChangedSinceSnapshot = c.Changed;
        SnapshotsPanel().UpdateSurfaceDisplays();
        EXPECT_EQ(surfaces.Leds[lamp], c.Lamp);
        EXPECT_EQ(surfaces.Leds[key], c.Key);
    }
}

TEST_F(SnapshotsPanelTest, ANodalProcessorIsKeptInTheSnapshotsTheAutoUpdateOptionsChoose) {
    if (!NodalProcessors()) Console()->Add(std::make_unique<tNodalProcessors>(Console()));
    // The offset from the first nodal processor ID is the index into NodalProcessorAllocation, so
    // this node uses entry 5.
    constexpr uint16_t node = FirstNodalProcessorID + 5;
    NodalProcessors()->Add(std::make_unique<tChannel>(NodalProcessors(), 1, 0, node));
    // Aux 3's send of input 1 (this console's channels hold no processing modules).
    tAuxSendModule send(Console()->FindChannelID(0x0101), MakeControlID(1, 1, 3, mtAuxSend, 0));
    tAuxSendModule* aux = &send;
    // The allocation stores this route value, not a pointer to the module, and 0 stands for a free
    // entry.
    const int32_t address = NodalRoute(*aux);
    testsupport::tSurfaceCallsDouble surfaces;
    bool screenOption = false;
    surfaces.OnScreenUpdateOptionOn = [&] { return screenOption; };
    struct tCase {
        const char* Name;
        bool Theatre, AutoUpdate, OptionAll, RangeEdit;
        std::vector<int> Kept;   // the snapshots whose entry 5 names the aux send
    };
    // The choice narrows in steps. Theatre auto-update reaches all four snapshots, an active
    // option-all brings it back to the current one, and a range edit goes by the selection even
    // though theatre and auto-update are both on.
    const tCase cases[] = {
        {"auto-update off: only marked changed", false, false, false, false, {}},
        {"auto-update: the current snapshot", false, true, false, false, {2}},
        {"theatre auto-update: every snapshot", true, true, false, false, {0, 1, 2, 3}},
        {"theatre with option-all active: the current one", true, true, true, false, {2}},
        {"range edit: the selected", true, true, false, true, {1, 3}},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Starts each case from the same two entries, since the case before may have grown the
        // lists to six.
        for (tConsoleSnapshot* s : L()) s->NodalProcessorAllocation = {7, 8};
        ConsoleMapGlobals().TheatreFlag = c.Theatre;
        SnapshotGlobals().SnapshotAutoUpdate = c.AutoUpdate;
        ControllerSettings().OptionAll = c.OptionAll;
        // Option-all is set both in the controller settings and in the surface's answer, so the
        // two agree in each case.
        screenOption = c.OptionAll;
        SnapshotsPanel().Action = c.RangeEdit ? paRangeEdit : paBrowse;
        SnapshotsPanel().SelectList.clear();
        if (c.RangeEdit) SnapshotsPanel().SelectList = {L().Items(1), L().Items(3)};
        SnapshotsPanel().NodalProcessorChanged(node, *aux, true);
        for (int i = 0; i < 4; ++i) {
            const std::vector<int32_t>& a = L().Items(i)->NodalProcessorAllocation;
            const bool kept = std::find(c.Kept.begin(), c.Kept.end(), i) != c.Kept.end();
            // Entries past the old end grow in as free.
            EXPECT_EQ(a, kept ? (std::vector<int32_t>{7, 8, 0, 0, 0, address}) : (std::vector<int32_t>{7, 8})) << i;
        }
        if (c.Kept.empty()) continue;
        // Releasing the processor writes 0 into entry 5 of the same snapshots. The list keeps its
        // grown length of six, because the other entries are found by position.
        SnapshotsPanel().NodalProcessorChanged(node, *aux, false);
        for (int i : c.Kept) EXPECT_EQ(L().Items(i)->NodalProcessorAllocation, (std::vector<int32_t>{7, 8, 0, 0, 0, 0})) << i;
    }
    // These settings outlive the loop, and the last case leaves a range edit with pointers to
    // snapshots in the selection, so they are put back before the test ends.
    ControllerSettings().OptionAll = false;
    SnapshotsPanel().Action = paBrowse;
    SnapshotsPanel().SelectList.clear();
}

TEST_F(SnapshotsPanelTest, AChannelThatComesIsAddedToEverySnapshotAndOneThatGoesLeavesTheSelected) {
    tChannel& ch = *Console()->FindChannelID(0x0102);
    // Removes the channel from the first and third snapshots, which covers both a gap with a
    // snapshot before it and one at the start of the list, where there is none to copy from.
    for (int s : {0, 2}) L().Items(s)->Delete(L().Items(s)->FindChannelIndex(0x0102));
    const tChannelSnapshot* kept = ChannelOf(*L().Items(1), 0x0102);
    SnapshotsPanel().AddChannelToSnapshots(ch);
    for (int s = 0; s < 4; ++s) ASSERT_NE(ChannelOf(*L().Items(s), 0x0102), nullptr) << s;
    // The third takes a copy of the one before it, sharing its module snapshots.
    EXPECT_EQ(ChannelOf(*L().Items(1), 0x0102), kept);
    EXPECT_EQ(ChannelOf(*L().Items(2), 0x0102)->Items(0), kept->Items(0));

    // Selecting is enough for the removal, no range edit is started: snapshots 2 and 3 lose the
    // channel and snapshot 1 keeps it.
    CommandList().Execute(1800, 210, 2, 3, true);
    SnapshotsPanel().RemoveChannelFromSnapshots(0x0102);
    EXPECT_NE(ChannelOf(*L().Items(1), 0x0102), nullptr);
    EXPECT_EQ(ChannelOf(*L().Items(2), 0x0102), nullptr);
    EXPECT_EQ(ChannelOf(*L().Items(3), 0x0102), nullptr);

    // The allocations of all snapshots merge into a map; entries past its end are ignored.
    L().Items(0)->NodalProcessorAllocation = {0, 7, 0};
    L().Items(3)->NodalProcessorAllocation = {5, 0, 0, 0, 9};
    std::vector<int32_t> map(4, 0);
    // A 0 in one snapshot does not wipe an entry set by another: snapshot 0 gives 7 for entry 1,
    // snapshot 3 has 0 there but gives 5 for entry 0, and the result holds both. The 9 at index 4
    // falls outside the map of four.
    SnapshotsPanel().MergeNodalAllocations(map);
    EXPECT_EQ(map, (std::vector<int32_t>{5, 7, 0, 0}));
}

TEST_F(SnapshotsPanelTest, TitleAndGroupMemberSelection) {
    const struct {
        bool Theatre, Touch;
        const char* Title;
    } titles[] = {{false, false, "Snapshots"}, {true, false, "Cue List"}, {true, true, "Cue List  (touch to fire)"}};
    for (const auto& t : titles) {
        ConsoleMapGlobals().TheatreFlag = t.Theatre;
        L().TouchToRecall = t.Touch;
        EXPECT_EQ(SnapshotsTitle(), t.Title);
    }
    Globals().SnapshotWord = "Cue";
    // A group number above 0 starts choosing members for that group, and 0 ends it. Ending must
    // not disturb another action, which is why the same call is repeated below with a range edit
    // under way.
    SetSnapshotGroupSelect(3);
    EXPECT_EQ(SnapshotsPanel().Action, paGroupMembers);
    EXPECT_EQ(SnapshotsPanel().MessageLabel, "Select Cue to add to or remove from group 3");
    SetSnapshotGroupSelect(0);
    EXPECT_EQ(SnapshotsPanel().Action, paBrowse);
    SnapshotsPanel().Action = paRangeEdit;
    SetSnapshotGroupSelect(0);
    EXPECT_EQ(SnapshotsPanel().Action, paRangeEdit);
}

TEST_F(SnapshotsPanelTest, AnOutputRouteChangeIsAutoUpdatedOnlyWhenBothRoutesAreInScope) {
    SnapshotGlobals().SnapshotAutoUpdate = true;
    tController& c = Fader();
    // The test disguises the fader as a route controller by changing its ID, so the real one is
    // kept to be restored at the end.
    const tControlID saved = c.ID;
    // The route controller of the output socket, as the hook sees it.
    c.ID.Module = mtOutputSocket;
    c.ID.Parameter = 0;
    tGroup& auxes = *Console()->FindGroup(ctAuxOutputs);
    // A route is a 32-bit word carried in the bits of a float. It has to be converted bit by bit,
    // as a numeric conversion would change the word.
    const auto route = [](uint32_t Word) { return BitsSingle(static_cast<int32_t>(Word)); };
    struct tCase {
        uint32_t Old, New, AuxScope;
        bool InUpdate;
    };
    // Both ends of the change are checked against the scope of the group they belong to. Going
    // from 0x05010003 to 0x05010000 with only mtOutputRouting in scope fails, because the new
    // route is allowed but the old one needs mtInsert. A route of 0 needs no scope, so 0 to 0
    // passes even with an empty one.
    const tCase cases[] = {
        {0, 0x05010000, 1u << mtOutputRouting, true},    // to aux 1's output
        {0, 0x05010000, 1u << mtInsert, false},
        {0, 0x05010003, 1u << mtInsert, true},           // to an insert of aux 1
        {0, 0x05010003, 1u << mtOutputRouting, false},
        {0x09090000, 0x05010000, 1u << mtOutputRouting, false},   // from a channel that is not there
        {0x05010003, 0x05010000, 1u << mtOutputRouting, false},   // leaving an insert out of scope
        {0, 0, 0, true},
    };
    for (const tCase& k : cases) {
        SCOPED_TRACE(k.New);
        auxes.GlobalModuleUpdateScope = k.AuxScope;
        // ControllerChanged receives just the new value and takes the old route from OutputValue,
        // so this has to be set before the call.
        c.OutputValue = route(k.Old);
        L().ChangedSinceSnapshot = 0;
        EXPECT_EQ(SnapshotsPanel().ControllerChanged(c, route(k.New)), k.InUpdate);
        // Out of scope, the change is only marked.
        EXPECT_EQ(L().ChangedSinceSnapshot != 0, !k.InUpdate);
    }
    c.ID = saved;
}

TEST_F(SnapshotsPanelTest, TheSettingsTakeButtonsAndSwitchesAwayOnATheatreConsole) {
    testsupport::tSnapshotSurfaceDouble surfaces;
    ConsoleMapGlobals().TheatreFlag = true;
    tSnapshotSettings& s = SnapshotSettings();
    struct tCase {
        bool DisableInsert, DisableGroup, AutoUpdate, KeepRelative, Grouped;
        bool Insert, Update, UpdateCurrent, UpdateGroup;
    };
    // DisableInsert takes away Insert, Duplicate and UpdateCurrent, and DisableGroup takes away
    // Update and UpdateGroup. UpdateGroup further needs a grouped current snapshot, and with
    // auto-update on it needs relative changes to be kept.
    const tCase cases[] = {
        {false, false, false, false, true, true, true, true, true},
        {true, false, false, false, true, false, true, false, true},
        {false, true, false, false, true, true, false, true, false},
        {false, false, true, false, true, true, true, true, false},   // auto-update on
        {false, false, true, true, true, true, true, true, true},     // ... keeping relative changes
        {false, false, false, false, false, true, true, true, false},
    };
    for (const tCase& c : cases) {
        // The pointer difference is the index of the case, which names the failing row in the
        // output.
        SCOPED_TRACE(&c - cases);
        s.DisableInsertUpdateButton = c.DisableInsert;
        s.DisableUpdateGroupButton = c.DisableGroup;
        SnapshotGlobals().SnapshotAutoUpdate = c.AutoUpdate;
        L().GroupOptions = c.KeepRelative ? 2 : 0;
        L().Items(2)->GroupNumber = c.Grouped ? 1 : 0;
        SnapshotsPanel().EnableButtons();
        const tSnapshotsPanel::tButtons& b = SnapshotsPanel().Buttons;
        EXPECT_EQ(b.Insert, c.Insert);
        EXPECT_EQ(b.Duplicate, c.Insert);
        EXPECT_EQ(b.Update, c.Update);
        EXPECT_EQ(b.UpdateCurrent, c.UpdateCurrent);
        EXPECT_EQ(b.UpdateGroup, c.UpdateGroup);
    }
    // Without a current snapshot there is nothing to update.
    s = tSnapshotSettings();
    L().CurrentSnapshotIndex = -1;
    SnapshotsPanel().EnableButtons();
    EXPECT_FALSE(SnapshotsPanel().Buttons.UpdateCurrent);
    EXPECT_FALSE(SnapshotsPanel().Buttons.UpdateGroup);

    // The master section: the disabled switches stay unassigned; previous and next go dark
    // unless the surface gave them another assignment that is active.
    struct tSwitchCase {
        bool DisableAutoUpdate, DisablePrevNext, NextOtherActive;
        int AutoUpdateAssigned, PrevNextAssigned, PreviousLed, NextLed;
    };
    // Lamps follow the assignment except in the last row: next stays lit through its other active
    // assignment while previous, which has none, goes dark.
    const tSwitchCase switches[] = {
        {false, false, false, 1, 1, 1, 1},
        {true, false, false, 0, 1, 1, 1},
        {false, true, false, 1, 0, 0, 0},
        {false, true, true, 1, 0, 0, 1},
    };
    for (const tSwitchCase& c : switches) {
        SCOPED_TRACE(&c - switches);
        s.DisableAutoUpdateButton = c.DisableAutoUpdate;
        s.DisablePrevNextButton = c.DisablePrevNext;
        surfaces.OtherActive[static_cast<size_t>(tSnapshotLed::Next)] = c.NextOtherActive;
        SnapshotsPanel().AssignSurfaceSwitches();
        EXPECT_EQ(surfaces.AutoUpdateAssigned, c.AutoUpdateAssigned);
        EXPECT_EQ(surfaces.PrevNextAssigned, c.PrevNextAssigned);
        EXPECT_EQ(surfaces.Leds[0], c.PreviousLed);
        EXPECT_EQ(surfaces.Leds[1], c.NextLed);
        EXPECT_EQ(surfaces.Leds[2], 1);   // recall
    }
}

TEST_F(SnapshotsPanelTest, TheBackgroundBrightnessGivesTheGridItsColours) {
    // Compares the three 8-bit colour parts one by one and allows a difference of 2 in each, which
    // leaves room for rounding when a colour is scaled.
    const auto near = [](TColor a, TColor b) {
        for (int shift = 0; shift < 24; shift += 8)
            if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 2) return false;
        return true;
    };
    tSnapshotsPanel& panel = SnapshotsPanel();
    // The designed colour's own luminance (163, the list's default) gives the colour back.
    panel.SetBackgroundBrightness(163);
    EXPECT_TRUE(near(panel.GridColour, 0xC6A495)) << std::hex << panel.GridColour;
    panel.SetBackgroundBrightness(240);
    EXPECT_EQ(panel.GridColour, 0xFFFFFFu);
    EXPECT_EQ(panel.ActiveColour, ScaleColour(ScaleColour(0xFFFFFF, 1.4f), 0.75f));
    EXPECT_NE(panel.RowColour2, 0xFFFFFFu);
    panel.SetBackgroundBrightness(50);
    // Kept for the check at brightness 0. Halfway from 0 to 100 is 50, so the selected row on a
    // black grid must get the colour derived from the grid at 50, not from black, which would
    // leave it invisible.
    const TColor grid50 = panel.GridColour;
    panel.SetBackgroundBrightness(0);
    EXPECT_EQ(panel.GridColour, 0u);
    EXPECT_EQ(panel.RowColour2, 0u);
    // A dark grid still shows its selected row: luminance raised halfway towards 100.
    EXPECT_EQ(panel.ActiveColour, ScaleColour(ScaleColour(grid50, 1.4f), 0.75f));
    EXPECT_NE(panel.ActiveColour, 0u);
}

// Fills the undo snapshot, the selection and the edit undo copies, and changes settings without
// refreshing the panel. What is checked afterwards, from the title to the LCDs, must therefore
// come from the single Reinitialise call.
TEST_F(SnapshotsPanelTest, ReinitialisingAfterALoadStartsTheUndoAndTheSelectionAfresh) {
    testsupport::tSnapshotSurfaceDouble surfaces;
    ConsoleMapGlobals().TheatreFlag = true;
    SnapshotSettings().DisableInsertUpdateButton = true;
    L().StoreUndoSnapshot(1);
    ASSERT_NE(L().UndoSnapshot, nullptr);
    SnapshotsPanel().SelectList.push_back(L().Items(0));
    SnapshotsPanel().StoreEditUndoSnapshots();
    L().TouchToRecall = true;
    L().BackgroundBrightness = 240;

    SnapshotsPanel().Reinitialise();
    const tSnapshotsPanel& panel = SnapshotsPanel();
    EXPECT_EQ(L().UndoSnapshot, nullptr);
    EXPECT_TRUE(panel.SelectList.empty());
    EXPECT_TRUE(panel.EditUndoSnapshots.empty());
    EXPECT_EQ(panel.Title, "Cue List  (touch to fire)");
    EXPECT_EQ(surfaces.AutoUpdateAssigned, 1);
    EXPECT_FALSE(panel.Buttons.Insert);
    EXPECT_EQ(panel.GridColour, 0xFFFFFFu);
    // The current index is still 2 from SetUp, so the second LCD shows C between its neighbours,
    // which shows that the displays are refreshed as well.
    EXPECT_EQ(surfaces.LCDs[1], "B|C|D");
}

} // namespace snaptest

}  // namespace

} // namespace zx::test_SnapshotsPanelTest
