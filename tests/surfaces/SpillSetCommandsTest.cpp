// The spill set commands through the command registry: renaming a set, spilling and clearing
// a set against the surfaces' spill (recorded), and what goes to the networked consoles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/CommandManager.h"
#include "foundation/SessionState.h"
#include "platform/UnitState.h"
#include "surfaces/SpillSets.h"
#include "surfaces/forms/SpillSetsForm.h"
#include "tests/upward/ExternalCallsDouble.h"
#include "tests/upward/LinkCallsDouble.h"
#include "tests/upward/SurfaceCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_SpillSetCommandsTest {

using namespace zx;

namespace {

// Runs the spill set commands through CommandList() with the surfaces, links and external calls
// replaced by doubles. The doubles write what they are asked into one list, Calls, so a test can
// check the order across all of them as well as the content. Spilled and SpilledCG stand for the
// surfaces' state: the commands read them through the doubles, and the spill and clear callbacks
// update them in turn. The commands are registered in SetUp, before a test executes one.
class SpillSetCommandsTest : public ::testing::Test {
protected:
    // Every unit starts fresh before each test; the doubles register as members.
    void SetUp() override {
        RegisterSpillSetsPanelCommand();
        RegisterSpillSetCommands();
        // Reads the field at the time of the call, so a test can set a new starting state between
        // commands without setting up the doubles again.
        Surfaces.OnSetSpilled = [this] { return Spilled; };
        Surfaces.OnCGSpilled = [this] { return SpilledCG; };
        // Set counts from 0 here while the command's index counts from 1: index 3 is recorded as
        // "spill 2".
        Surfaces.OnSpillSet = [this](int32_t Set) {
            Calls.push_back("spill " + std::to_string(Set));
            Spilled = Set;
        };
        Surfaces.OnClearSpill = [this] {
            Calls.push_back("clear");
            Spilled = -1;
        };
        // Recorded as section/subcommand, index and value, with "mode 1" between the last two only
        // when that flag is set.
        Links.OnNetBroadcastMirrorCommand = [this](uint16_t Section, uint16_t SubID, int32_t Index, bool AlsoInMode1,
                                                   int32_t Value) {
            Calls.push_back("mirror " + std::to_string(Section) + "/" + std::to_string(SubID) + " " +
                            std::to_string(Index) + (AlsoInMode1 ? " mode 1 " : " ") + std::to_string(Value));
        };
        Links.OnNetBroadcastCommandText = [this](uint16_t Section, uint16_t SubID, int32_t Index, const std::string& Text) {
            Calls.push_back("text " + std::to_string(Section) + "/" + std::to_string(SubID) + " " +
                            std::to_string(Index) + " " + Text);
        };
        External.OnMarkRemoteLayoutChanged = [this](const std::string& Reason) { Calls.push_back("layout " + Reason); };
        // The control-group spill's own command.
        CommandList().CreateItem(SpillControlGroupCommandSection, 0, "Spill Control Group", 0,
                                 [this](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool ToNetwork) {
                                     Calls.push_back("1920 " + std::to_string(Index) + " " + std::to_string(Value) +
                                                     (ToNetwork ? " sent" : ""));
                                     // Any call ends the control-group spill, whatever its index
                                     // and value, as the command under test would find it
                                     // afterwards.
                                     SpilledCG = -1;
                                 },
                                 0, 1);
    }
    // Runs before the members are destroyed, so the doubles and the fields their callbacks use
    // still exist during the reset.
    void TearDown() override { ResetAllUnits(); }

    ::testsupport::tSurfaceCallsDouble Surfaces;
    ::testsupport::tLinkCallsDouble Links;
    ::testsupport::tExternalCallsDouble External;
    // The spilled set counted from 0, or -1 when none is.
    int32_t Spilled = -1;
    int32_t SpilledCG = -1;
    std::vector<std::string> Calls;
};

TEST_F(SpillSetCommandsTest, SpillingAndClearingSets) {
    // The starting state, the command's index and value, and the full list of calls expected in
    // order. Value -1 toggles, 1 spills and 0 clears.
    struct tCase {
        const char* Name;
        int32_t Spilled, SpilledCG, Index, Value;
        std::vector<std::string> Calls;
    };
    // Clearing when nothing is spilled asks the surfaces for nothing, yet the layout is still
    // marked as changed.
    const std::vector<std::string> none = {"layout ChannelSetSpill"};
    const tCase cases[] = {
        {"toggle spills set 3 when nothing is spilled", -1, -1, 3, -1, {"spill 2", "layout ChannelSetSpill"}},
        {"toggle spills set 3 when set 2 is spilled", 1, -1, 3, -1, {"spill 2", "layout ChannelSetSpill"}},
        {"toggle clears set 3 when it is spilled", 2, -1, 3, -1, {"clear", "layout ChannelSetSpill"}},
        {"spilling clears a control-group spill first", -1, 2560, 4, 1,
         {"1920 0 0", "spill 3", "layout ChannelSetSpill"}},
        {"index 0 clears", 5, -1, 0, 1, {"clear", "layout ChannelSetSpill"}},
        {"clearing with nothing spilled", -1, -1, 0, 0, none},
        {"the last set in use", -1, -1, 24, 1, {"spill 23", "layout ChannelSetSpill"}},
        // Out of range with a value: nothing at all; clearing needs no set.
        {"beyond the sets in use", 4, -1, 25, 1, {}},
        {"before the first set", 4, -1, -1, -1, {}},
        {"clearing names no set", 4, -1, 25, 0, {"clear", "layout ChannelSetSpill"}},
    };
    // Toggling index 3 means set 2 counted from 0: with Spilled at 2 it clears, with Spilled at 1
    // it spills set 2 directly, with no clear in between. The control-group case must record "1920
    // 0 0" before "spill 3".
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Spilled = c.Spilled;
        SpilledCG = c.SpilledCG;
        // Without this the calls of earlier cases would be compared too.
        Calls.clear();
        CommandList().Execute(ChannelSetCommandSection, SpillSetSubID, c.Index, c.Value, false);
        EXPECT_EQ(Calls, c.Calls);
    }
}

TEST_F(SpillSetCommandsTest, ASentSpillGoesToTheMirroredConsoles) {
    // The toggle is resolved before it is sent: value -1 goes out as 1, so a receiver is told to
    // spill and does not flip a state of its own. The index goes out as given, counted from 1.
    CommandList().Execute(ChannelSetCommandSection, SpillSetSubID, 3, -1, true);
    EXPECT_EQ(Calls, (std::vector<std::string>{"spill 2", "mirror 1910/220 3 1", "layout ChannelSetSpill"}));
}

TEST_F(SpillSetCommandsTest, RenamingThroughTheRegistry) {
    // Renaming counts sets from 0, unlike spilling. The 18 characters are cut to 15, and the
    // broadcast below carries the cut name.
    CommandList().ExecuteText(ChannelSetCommandSection, RenameSetSubID, 0, "Brass and Woodwind", true);
    EXPECT_EQ(ChannelSetTable().Sets[0].Name.str(), "Brass and Woodw");
    CommandList().ExecuteText(ChannelSetCommandSection, RenameSetSubID, 23, "Last", false);
    EXPECT_EQ(ChannelSetTable().Sets[23].Name.str(), "Last");
    // Index 24 has an entry in the table but lies past the last set in use, so the name stays
    // empty and nothing is broadcast, although sending was asked for.
    CommandList().ExecuteText(ChannelSetCommandSection, RenameSetSubID, 24, "Beyond", true);
    EXPECT_EQ(ChannelSetTable().Sets[24].Name.str(), "");
    // One entry for three renames: the second was not to be sent and the third was refused.
    EXPECT_EQ(Calls, std::vector<std::string>{"text 1910/200 0 Brass and Woodw"});
}

// The macro editor offers the spill command with its macro group.
TEST_F(SpillSetCommandsTest, TheCommandsAreRegistered) {
    // The spill command's range starts at -1 because that value is its toggle; the panel command's
    // range starts at 0.
    const struct {
        uint16_t ID, SubID;
        int32_t Min, Max;
    } cases[] = {{SpillSetsPanelCommandSection, 0, 0, 1}, {ChannelSetCommandSection, SpillSetSubID, -1, 1}};
    for (const auto& c : cases) {
        const tCommandRec* r = CommandList().Find(c.ID, c.SubID);
        // Stops the test here when the command is unknown, before the record is read through a
        // null pointer.
        ASSERT_NE(r, nullptr) << c.ID;
        EXPECT_EQ(r->MacroGroup, 202);
        EXPECT_EQ(r->MinValue, c.Min);
        EXPECT_EQ(r->MaxValue, c.Max);
    }
    ASSERT_NE(CommandList().Find(ChannelSetCommandSection, RenameSetSubID), nullptr);
    EXPECT_TRUE(CommandList().Find(ChannelSetCommandSection, RenameSetSubID)->ProcessText);
}

} // namespace

}  // namespace zx::test_SpillSetCommandsTest
