// Every registered command with a numeric range, run as the program is wired on a loaded
// session: at the first and last value of its range and one past each. What a command
// changes in the session marks the session modified; a value past the end changes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "foundation/CommandManager.h"
#include "foundation/Globals_Names.h"
#include "platform/MainThread.h"
#include "settings/Options.h"
#include "snapshots/AutoChannels.h"
#include "snapshots/SnapshotData.h"
#include "tests/ModelSliceSupport.h"
#include "tests/session/MainUnitTestSupport.h"
#include "tests/session/StateDumpTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_RegisteredCommandsWiredTest {

namespace {

class RegisteredCommands : public mainunittest::MainFormFixture {};

using tKey = std::pair<uint16_t, uint16_t>;

// Commands the walk holds to the rules only in part, each for its reason; it holds every
// other command to all of them.
// Changes kept in the session without the modified mark:
const std::set<tKey> UnmarkedChanges = {
    {1700, 15},   // Lock Meters on Bridge: console settings, re-applied at each session start
    {1760, 0},    // Snapshot Notes view: the list's NotesVisible follows the panel, unmarked
    {1770, 0},    // Snapshots Overview: the list's OverviewVisible follows the panel, unmarked
    {1800, 0},    // Snapshots panel: the list's Visible follows the panel, unmarked
    {1805, 3},    // Snapshot background brightness: a display level that marks nothing
    {4072, 1000}, // Send Snapshot Markers: the recorder switch of the console options, a console setting
};
// Values past the range taken:
const std::set<tKey> TakenPastTheRange = {
    {1700, 15},   // Lock Meters on Bridge: offered 0..4, takes every lock code up to 40
    // Setlists: the setlist is the index, the value means nothing (a move takes a place past
    // the end as the end)
    {1861, 1}, {1861, 2}, {1861, 4}, {1861, 5}, {1861, 6},
    {2012, 204},  // Update Copy Audio Preset: the preset is the index, the value means nothing
    {600, 141},   // Keyboard brightness: registered from 1, its handler clamps at 0 as for the bridge lights
    // Meter attack, release and peak hold: their handler stores the milliseconds as given
    {600, 30}, {600, 31}, {600, 32},
    // Meter bridge points: a value past the four named points is the meter point itself
    {600, 34}, {600, 35},
};

// What the session stores, without the marks of changes not yet stored and the automation
// undo record, which no session file holds.
std::string StoredState() {
    tSnapshotGlobals& g = SnapshotGlobals();
    const bool snapshotsModified = std::exchange(g.SnapshotsModified, false);
    const tAutomationUndo undo = std::exchange(AutomationUndo(), tAutomationUndo{});
    std::string dump = statedump::SessionStateDump();
    g.SnapshotsModified = snapshotsModified;
    AutomationUndo() = undo;
    return dump;
}

// The registered commands whose value has a numeric range: every one of them in an exhaustive
// run, an even spread of them otherwise.
std::vector<const tCommandRec*> RangedCommands() {
    std::vector<const tCommandRec*> all;
    for (int i = 0; i < CommandList().Count(); ++i) {
        const tCommandRec& r = *CommandList().Command(i);
        if (r.DataType == 0 && r.MaxValue > r.MinValue && r.Process) all.push_back(&r);
    }
    if (testsupport::EveryModelRun()) return all;
    std::vector<const tCommandRec*> slice;
    const size_t stride = std::max<size_t>(all.size() / 16, 1);
    for (size_t i = 0; i < all.size(); i += stride) slice.push_back(all[i]);
    return slice;
}

TEST_F(RegisteredCommands, EveryRangedCommandAtItsEndsAndOnePast) {
    TMainForm& form = MakeForm();
    form.LoadSession(WriteSession("ranges.ses", 14));
    ASSERT_NE(Console(), nullptr) << (Messages.empty() ? "" : Messages.back());
    const std::vector<const tCommandRec*> ranged = RangedCommands();
    ASSERT_GE(ranged.size(), 16u);
    // A first round makes the session parts and windows the commands use on first use, which
    // is no change of what the session stores.
    for (const tCommandRec* r : ranged)
        for (const int32_t v : {r->MinValue, r->MaxValue}) CommandList().Execute(r->ID, r->SubID, 0, v, false);
    MainThreadQueue().Drain();
    std::ostringstream report;
    std::string state = StoredState();
    for (const tCommandRec* r : ranged) {
        const tKey key{r->ID, r->SubID};
        const std::string name = std::to_string(r->ID) + "/" + std::to_string(r->SubID) + " \"" + r->Description.str() + "\"";
        // Each end, then one past it: past the end nothing may change from what the end left.
        for (const int64_t wide : {int64_t{r->MinValue}, int64_t{r->MinValue} - 1, int64_t{r->MaxValue},
                                   int64_t{r->MaxValue} + 1}) {
            // A range that ends at the end of the numbers has no value past it.
            if (wide < INT32_MIN || wide > INT32_MAX) continue;
            const auto v = static_cast<int32_t>(wide);
            SetSessionModified(false);
            CommandList().Execute(r->ID, r->SubID, 0, v, false);
            MainThreadQueue().Drain();
            const bool modified = SessionFlags().SessionModified;
            std::string after = StoredState();
            const auto same = statedump::SameState(state, after);
            state = std::move(after);
            // The console options are console settings: the console settings file that every
            // session save writes holds them, and no option command marks the session.
            if (!same && !modified && !UnmarkedChanges.count(key) && r->ID != OptionsSection)
                report << name << " " << v << ": changed the session, not marked modified\n" << same.message() << "\n";
            // -1 below a range from 0 is the toggle of switch commands, and a switch (0 to 1)
            // takes any value but 0 as on.
            const bool past = (v < r->MinValue && v != -1) || (v > r->MaxValue && !(r->MinValue == 0 && r->MaxValue == 1));
            if (!past || TakenPastTheRange.count(key)) continue;
            if (!same) report << name << " " << v << ": past the range, changed the session\n" << same.message() << "\n";
            if (modified) report << name << " " << v << ": past the range, marked modified\n";
        }
    }
    EXPECT_EQ(report.str(), "") << ranged.size() << " commands";
}

} // namespace

}  // namespace zx::test_RegisteredCommandsWiredTest
