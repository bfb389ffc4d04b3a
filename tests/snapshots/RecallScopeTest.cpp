// The recall scope commands of one stored snapshot.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <initializer_list>

#include "snapshots/RecallScope.h"
#include "snapshots/SectionScope.h"
#include "tests/LogCaptureSupport.h"
#include "tests/snapshots/ScopeTestSupport.h"
#include "tests/snapshots/SnapshotTestSupport.h"

namespace zx::test_RecallScopeTest {

namespace {
using namespace ::zx::snaptest;

// Sends scope commands to stored snapshots and checks the flag bits they leave, the bytes stored,
// what is passed on, and finally what a recall changes. A command finds its snapshot by list
// position and its channels by a target: 0 for all channels, a bare type such as 1, or a full ID
// such as 0x0101 with the type in the high byte. In the flags of a module or controller record a
// set bit means out of scope: bit 0 inherit, bit 1 auto-update, bit 2 recall. A snapshot has to be
// taken before a command can reach it, because the flags live in its records.
constexpr uint16_t In1 = 0x0101;
constexpr uint16_t In2 = 0x0102;

class RecallScopeTest : public SnapshotListFixture {
protected:
    // Reads the fader module's whole flag byte, so callers mask the bit they mean; 4 is bit 2, the
    // recall bit. The channel and its module 12 must exist, since neither lookup is checked before
    // use.
    uint8_t FaderFlags(tConsoleSnapshot& S, uint16_t Channel) {
        tChannelSnapshot* c = ChannelOf(S, Channel);
        const int i = c->FindModuleIndex(12);
        return c->Items(i)->ScopeFlags;
    }
};

TEST_F(RecallScopeTest, ModuleCommandChangesOnlyItsTargetAndRefusesAMissingSnapshot) {
    tConsoleSnapshot* s = Take(nullptr, 100);
    // Out of range: nothing changes.
    ModuleRecallScopeCommand(nullptr, rsModuleRecallScope, 5, (In1 << 16) | (12 << 8), false);
    // The list holds one snapshot, so 0 is the sole valid position: 5 tests the upper bound and -1
    // the lower.
    ModuleRecallScopeCommand(nullptr, rsModuleRecallScope, -1, (In1 << 16) | (12 << 8), false);
    EXPECT_EQ(FaderFlags(*s, In1) & 4, 0);
    // The value packs target, module and state: 0x0101 in the upper half, 12 in the second byte,
    // and bit 0 clear to take the module out. That gives 0x01010C00.
    ModuleRecallScopeCommand(nullptr, rsModuleRecallScope, 0, (In1 << 16) | (12 << 8), false);
    EXPECT_EQ(FaderFlags(*s, In1) & 4, 4);
    EXPECT_EQ(FaderFlags(*s, In2) & 4, 0);
    // A channel-type target reaches every input; bit 0 puts the module back in scope.
    ModuleRecallScopeCommand(nullptr, rsModuleRecallScope, 0, (1 << 16) | (12 << 8), false);
    // The same value with bit 0 set undoes the command before it. Input 1 was already out by then,
    // so the cleared bit can come only from this call.
    ModuleRecallScopeCommand(nullptr, rsModuleRecallScope, 0, (1 << 16) | (12 << 8) | 1, false);
    EXPECT_EQ(FaderFlags(*s, In1) & 4, 0);
    // Taken out once more through the type target, so that both inputs can be checked; input 2 had
    // not been touched by the single-channel command above.
    ModuleRecallScopeCommand(nullptr, rsModuleRecallScope, 0, (1 << 16) | (12 << 8), false);
    EXPECT_EQ(FaderFlags(*s, In1) & 4, 4);
    EXPECT_EQ(FaderFlags(*s, In2) & 4, 4);
}


// ---- Targets: every command reaches the channels its target names ----

using ::zx::scopetest::ScopeFixture;
using IDs = std::vector<uint16_t>;

// Builds the value of a module command. The shifts are done unsigned and bind tighter than the
// ORs. Target 0x0100 with module 12 out of scope gives 0x01000C00, or 16780288, the number seen
// again where passed-on commands are checked. Bits 1 to 7 stay clear, so a caller can OR in 0x80.
int32_t ModuleValue(uint32_t Target, uint8_t Module, bool In) {
    return static_cast<int32_t>(Target << 16 | static_cast<uint32_t>(Module) << 8 | (In ? 1u : 0u));
}
// Controller commands carry the target in the index, because their value has no room left for it.
// The snapshot position must fit the low 16 bits: a negative one would set the upper half as well
// and wipe out the target.
int32_t ControllerIndex(uint32_t Target, int32_t Snapshot) { return static_cast<int32_t>(Target << 16) | Snapshot; }
// The parameter takes the lowest byte here, so the in-scope state moves from bit 0 up to bit 24,
// above the band. Module 12, parameter 34, out of scope is 12 * 256 + 34 = 3106; in scope it is
// 16780322.
int32_t ControllerValue(uint8_t Module, uint8_t Param, bool In, uint8_t Band = 0) {
    return static_cast<int32_t>((In ? 1u << 24 : 0u) | static_cast<uint32_t>(Band) << 16 |
                                static_cast<uint32_t>(Module) << 8 | Param);
}

// A suite of its own for the larger console, as GoogleTest requires all tests of one suite to
// share the same fixture class.
class ScopeCommandsTest : public ScopeFixture {};

// Runs each target against four commands, 28 combinations in all. The stereo aux 0x0501 and the
// stereo group 0x0600 bring their legs 0x0708 and 0x0700 along although the target does not name
// them, while the stereo input 0x0102 has no leg to bring.
TEST_F(ScopeCommandsTest, RecallAndUpdateCommandsReachTheirTargetsAndTheLegsOfAStereoBuss) {
    const struct {
        const char* Name;
        uint32_t Target;
        IDs Changed;
    } cases[] = {
        {"all channels, no separate legs", 0, {0x0100, 0x0101, 0x0102, 0x0500, 0x0501, 0x0600, 0x0700, 0x0708}},
        {"input type, the stereo input without legs", 1, {0x0100, 0x0101, 0x0102}},
        {"stereo input alone", 0x0102, {0x0102}},
        {"stereo aux and its leg", 0x0501, {0x0501, 0x0708}},
        {"mono aux alone", 0x0500, {0x0500}},
        {"aux type and the stereo aux's leg", 5, {0x0500, 0x0501, 0x0708}},
        {"group type and its leg", 6, {0x0600, 0x0700}},
    };
    // Bit is a position, not a mask: 2 for the recall commands of section 1814 and 1 for the
    // auto-update commands of 1815. Controller decides how target and snapshot are packed.
    const struct {
        uint16_t Section, SubID;
        uint8_t Bit;
        bool Controller;
    } commands[] = {{1814, 1, 2, false}, {1814, 3, 2, true}, {1815, 2, 1, false}, {1815, 4, 1, true}};
    for (const auto& c : cases)
        for (const auto& k : commands) {
            SCOPED_TRACE(::testing::Message() << c.Name << " " << k.Section << "/" << k.SubID);
            // Starts from an empty list, so that the new snapshot is at position 0, which the
            // commands address, and carries no flags from the combination before.
            ReplaceSnapshotList(nullptr);
            tConsoleSnapshot* s = Take(100);
            // A controller command has target and snapshot together in its index. A module command
            // has the snapshot alone there and the target in its value.
            if (k.Controller)
                CommandList().Execute(k.Section, k.SubID, ControllerIndex(c.Target, 0), ControllerValue(12, 33, false),
                                      false);
            else
                CommandList().Execute(k.Section, k.SubID, 0, ModuleValue(c.Target, 12, false), false);
            // Parameter 0 makes Flagged read the module's own flags; 33 makes it read the fader
            // level's record.
            EXPECT_EQ(Flagged(*s, 12, k.Controller ? 33 : 0, k.Bit), c.Changed);
            // Only the one bit, only the one parameter.
            EXPECT_EQ(Flagged(*s, 12, k.Controller ? 33 : 0, static_cast<uint8_t>(3 - k.Bit)), IDs{});
            // Parameter 34 sits in the same module, so this catches a controller command that
            // spreads to its neighbours.
            if (k.Controller) { EXPECT_EQ(Flagged(*s, 12, 34, k.Bit), IDs{}); }
            EXPECT_TRUE(SnapshotGlobals().SnapshotsModified);
            // Cleared so that the next combination has to set the flag by itself.
            SnapshotGlobals().SnapshotsModified = false;
        }
}

TEST_F(ScopeCommandsTest, InheritCommandsTakeTheTypeAsItIsAndOnlyControllersCarryTheLegs) {
    tConsoleSnapshot* s = Take(100);
    // The target is the stereo group, yet its leg 0x0700 stays unflagged. The recall and update
    // module commands would have flagged both.
    CommandList().Execute(1815, usModuleInheritScope, 0, ModuleValue(0x0600, 12, false) | 0x80, false);
    EXPECT_EQ(Flagged(*s, 12, 0, 0), IDs{0x0600});
    // The controller form does reach the leg. Its extra bit is the top bit of the value, set
    // through an unsigned constant because 0x80000000 does not fit a positive int32_t.
    CommandList().Execute(1815, usControllerInheritScope, ControllerIndex(0x0600, 0),
                          ControllerValue(12, 34, false) | static_cast<int32_t>(0x80000000u), false);
    EXPECT_EQ(Flagged(*s, 12, 34, 0), (IDs{0x0600, 0x0700}));
    // Bit 0 of the value: inherits again.
    CommandList().Execute(1815, usModuleInheritScope, 0, ModuleValue(0x0600, 12, true) | 0x80, false);
    EXPECT_EQ(Flagged(*s, 12, 0, 0), IDs{});
    // A type target runs while the channel type is the same: the aux legs (type 7) are no auxes.
    CommandList().Execute(1815, usModuleInheritScope, 0, ModuleValue(5, 11, false) | 0x80, false);
    EXPECT_EQ(Flagged(*s, 11, 0, 0), (IDs{0x0500, 0x0501}));
    // An alias index changes the alias and no snapshot.
    L().Aliases->Add(tChannelSnapshot::CreateCopy(&L(), nullptr, *s->Items(s->FindChannelIndex(0x0101)), true));
    // A negative index addresses the alias list instead of the snapshots, with -1 as the first
    // alias. Target 0 reaches the alias whatever its channel is.
    CommandList().Execute(1815, usModuleInheritScope, -1, ModuleValue(0, 4, false) | 0x80, false);
    EXPECT_EQ(L().Aliases->Items(0)->Items(L().Aliases->Items(0)->FindModuleIndex(4))->ScopeFlags & 1, 1);
    // The alias was made as a copy of a channel in this very snapshot, so a clear flag here shows
    // that the two do not share their records.
    EXPECT_EQ(Flagged(*s, 4, 0, 0), IDs{});
}

TEST_F(ScopeCommandsTest, ScopeBitsLandInTheStoredRecordsAndSurviveSaveAndLoad) {
    tConsoleSnapshot* s = Take(100);
    // The fader module's own recall bit does not outlive a load (its levels are scoped by
    // parameter), so the module is left out of the auto-update scope and the EQ out of recall.
    CommandList().Execute(1815, usModuleUpdateScope, 0, ModuleValue(0x0100, 12, false), true);
    // Module 4 is the EQ; its recall bit is the one expected to come back as 4 after the load.
    CommandList().Execute(1814, rsModuleRecallScope, 0, ModuleValue(0x0100, 4, false), true);
    CommandList().Execute(1815, usControllerUpdateScope, ControllerIndex(0x0100, 0), ControllerValue(12, 34, false),
                          true);
    CommandList().Execute(1815, usControllerInheritScope, ControllerIndex(0x0100, 0), ControllerValue(12, 33, false),
                          true);
    // These four commands ran with the last argument true and so are listed, as section/sub-ID,
    // index and value. 16778240 is 0x01000400, channel 0x0100 with module 4; 16777216 is that
    // channel in a controller index with snapshot 0.
    EXPECT_EQ(PassedOn, (std::vector<std::string>{"1815/2 0 16780288", "1814/1 0 16778240",
                                                  "1815/4 16777216 3106",
                                                  "1815/6 16777216 3105"}));
    tModuleSnapshot* m = ModuleOf(*s, 0x0100, 12);
    // Time and values fixed, so that the record can be written out here.
    m->TimeStored = 0;
    // Chosen for their short little-endian bytes: 1.0 is 00 00 80 3f and -2.0 is 00 00 00 c0.
    m->Data[0].Value = 1.0f;
    m->Data[1].Value = -2.0f;
    tPXStream out;
    m->Store(out);
    // The block length 0x3a is 58: 4 bytes of TypeID, 32 of name, 8 of time, 4 of controller
    // count, 1 of flags and 9 up to the user. The controller records and the last twelve bytes
    // follow outside that count. In a controller record, 21 and 22 are parameters 33 and 34, and
    // the fourth byte holds the flags, 01 for inherit and 02 for auto-update.
    const std::string record = "3a 00 0c 00 00 00 "          // block length, TypeID 12
                               "04 43 68 20 31 " + Rep("00", 27) +  // name "Ch 1"
                               Rep("00", 8) +                 // TimeStored (cleared above)
                               "02 00 00 00 "                 // two controllers
                               "02 "                          // ScopeFlags: out of the auto-update scope
                               "00 00 00 00 00 01 00 00 00 "  // crossfade, ignore scope, one user
                               "21 0c 00 01 00 00 80 3f "     // fader 1.0: out of the inherit scope
                               "22 0c 00 02 00 00 00 c0 "     // mute -2.0: out of the auto-update scope
                               "ff ff ff ff ff ff ff ff 00 00 00 00";  // no parent, original, player
    EXPECT_EQ(ToHex(out.Bytes()), ToHex(Hex(record)));

    std::vector<uint8_t> saved;
    auto loaded = SavedAndLoaded(&saved);
    tPXStream again;
    // The second store must use the version SavedAndLoaded wrote with, or the two byte strings
    // could not be compared.
    again.Context.FileVersion = ProgramVersion().Build;
    loaded->Store(again);
    EXPECT_EQ(ToHex(again.Bytes()), ToHex(saved));
    // 2 is bit 1, left out of auto-update; the 4 below is bit 2, left out of recall.
    EXPECT_EQ(ModuleOf(*loaded->Items(0), 0x0100, 12)->ScopeFlags, 2);
    EXPECT_EQ(ModuleOf(*loaded->Items(0), 0x0100, 4)->ScopeFlags, 4);
    EXPECT_EQ(RecordOf(*loaded->Items(0), 0x0100, 12, 34)->Flags, 2);
}

// ---- Copying a snapshot's scope ----

TEST_F(ScopeCommandsTest, CopyTakesTheSourcesBitsAndTheRecallCopyAlsoItsScopeButtons) {
    // The destination is at list position 0 and the source at 1, which is how the commands below
    // name them.
    tConsoleSnapshot* dest = Take(100);
    tConsoleSnapshot* source = Take(200);
    CommandList().Execute(1814, rsModuleRecallScope, 1, ModuleValue(0x0101, 4, false), false);
    CommandList().Execute(1814, rsControllerRecallScope, ControllerIndex(0x0500, 1), ControllerValue(12, 34, false),
                          false);
    // Aimed at the stereo group, so its leg 0x0700 is flagged too and both are expected in the
    // copy.
    CommandList().Execute(1815, usModuleUpdateScope, 1, ModuleValue(0x0600, 11, false), false);
    // In the destination only: to be put back in scope by the copy.
    CommandList().Execute(1814, rsModuleRecallScope, 0, ModuleValue(0x0100, 1, false), false);
    source->MiscScope = msControlGroups | msTransformEngine | msTimed;
    dest->MiscScope = msLayout;

    // The index names the destination and the value the source. Swapping them would overwrite the
    // source.
    CommandList().Execute(1815, usCopyUpdateScope, 0, 1, false);
    EXPECT_EQ(Flagged(*dest, 11, 0, scAutoUpdate), (IDs{0x0600, 0x0700}));
    EXPECT_EQ(Flagged(*dest, 1, 0, scRecall), IDs{0x0100}) << "the update copy leaves the recall bits";
    EXPECT_EQ(dest->MiscScope, msLayout) << "and the scope buttons";

    // The one command here that ends in true, and therefore the one entry expected in PassedOn.
    CommandList().Execute(1814, rsCopyRecallScope, 0, 1, true);
    EXPECT_EQ(Flagged(*dest, 4, 0, scRecall), IDs{0x0101});
    // The copy also clears: module 1 was out in the destination alone and follows the source back
    // into scope.
    EXPECT_EQ(Flagged(*dest, 1, 0, scRecall), IDs{});
    EXPECT_EQ(Flagged(*dest, 12, 34, scRecall), IDs{0x0500});
    // Buttons 2, 8, 9, 12 and 14 only: the timed bit stays the destination's.
    EXPECT_EQ(dest->MiscScope, msControlGroups | msTransformEngine);
    EXPECT_EQ(PassedOn, std::vector<std::string>{"1814/11 0 1"});
}

TEST_F(ScopeCommandsTest, CopyPairsControllersByPositionAndSendsNothingOntoItself) {
    tConsoleSnapshot* dest = Take(100);
    tConsoleSnapshot* source = Take(200);
    // Source: fader and mute out. Destination: mute out, held before the fader.
    CommandList().Execute(1814, rsControllerRecallScope, ControllerIndex(0x0101, 1), ControllerValue(12, 33, false),
                          false);
    CommandList().Execute(1814, rsControllerRecallScope, ControllerIndex(0x0101, 1), ControllerValue(12, 34, false),
                          false);
    CommandList().Execute(1814, rsControllerRecallScope, ControllerIndex(0x0101, 0), ControllerValue(12, 34, false),
                          false);
    tModuleSnapshot* m = ModuleOf(*dest, 0x0101, 12);
    // Puts the mute at position 0 and the fader at 1, while the source keeps the order 33, 34.
    // Pairing by parameter would leave both of the destination's records out, so the result tells
    // the two ways of pairing apart.
    std::swap(m->Data[0], m->Data[1]);
    // Position 0 pairs the destination's mute (out) with the source's fader (out): equal, so
    // the destination's fader stays in, as the pairing by position has it.
    CommandList().Execute(1814, rsCopyRecallScope, 0, 1, false);
    EXPECT_EQ(Flagged(*dest, 12, 34, scRecall), IDs{0x0101});
    EXPECT_EQ(Flagged(*dest, 12, 33, scRecall), IDs{});
    EXPECT_EQ(Flagged(*source, 12, 33, scRecall), IDs{0x0101});
    const std::vector<uint8_t> before = Stored(L());
    // Source and destination are the same snapshot. The stored bytes must not change, yet the
    // command is still passed on.
    CommandList().Execute(1814, rsCopyRecallScope, 1, 1, true);
    EXPECT_EQ(ToHex(Stored(L())), ToHex(before));
    EXPECT_EQ(PassedOn, std::vector<std::string>{"1814/11 1 1"});
}

// ---- Commands from macros and the network that name nothing ----

TEST_F(ScopeCommandsTest, CommandsNamingNoSnapshotChannelOrAliasAreRefusedAndChangeNothing) {
    Take(100);
    // Commands reach past the list, name a channel or type the console lacks, or use an alias
    // index while there are no aliases. For the copy, 1814/11, index and value must both name a
    // snapshot, so each is tried alone. 0xFFFFFFFF has all bits set in both target and snapshot,
    // and INT32_MIN is the one negative index whose negation does not fit an int32_t.
    const struct {
        uint16_t Section, SubID;
        int32_t Index, Value;
    } cases[] = {
        {1814, 1, 1, ModuleValue(0, 12, false)},                     // one snapshot only
        {1814, 1, -1, ModuleValue(0, 12, false)},
        {1814, 1, 0, ModuleValue(0x0F00, 12, false)},                // no such channel
        {1814, 1, 0, ModuleValue(0x30, 12, false)},                  // no channel of the type
        {1814, 3, ControllerIndex(0, 1), ControllerValue(12, 33, false)},
        {1814, 3, ControllerIndex(0x0F00, 0), ControllerValue(12, 33, false)},
        {1814, 3, static_cast<int32_t>(0xFFFFFFFFu), ControllerValue(12, 33, false)},
        {1814, 11, 0, 3},
        {1814, 11, 7, 0},
        {1814, 11, 0, -1},
        {1815, 2, 2, ModuleValue(0, 12, false)},
        {1815, 4, ControllerIndex(0x0F00, 0), ControllerValue(12, 33, false)},
        {1815, 12, -3, 0},
        {1815, 5, -1, ModuleValue(0, 12, false)},                    // no aliases
        {1815, 5, INT32_MIN, ModuleValue(0, 12, false)},
        {1815, 5, 0, ModuleValue(0x30, 12, false)},
        {1815, 6, ControllerIndex(0, 4), ControllerValue(12, 33, false)},
    };
    const std::vector<uint8_t> before = Stored(L());
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.Section << "/" << c.SubID << " " << c.Index << " " << c.Value);
        ::testsupport::tLogCapture log;
        // Sent with the last argument true, so that an empty PassedOn shows the refusal and not a
        // command that was never to be passed on.
        CommandList().Execute(c.Section, c.SubID, c.Index, c.Value, true);
        EXPECT_EQ(ToHex(Stored(L())), ToHex(before));
        EXPECT_FALSE(SnapshotGlobals().SnapshotsModified);
        EXPECT_EQ(PassedOn, std::vector<std::string>{});
        // The three counts are added up because the reason differs from row to row; a sum of 1
        // means one refusal logged once.
        EXPECT_EQ(log.LinesEndingWith("no such snapshot").size() + log.LinesEndingWith("no such alias").size() +
                      log.LinesEndingWith("no such channel in the snapshot").size(),
                  1u);
    }
}

// ---- The recall obeys every scope kind the commands set ----

struct tRecallCase {
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // or underscores.
    const char* Name;
    // A plain function pointer, so the lambdas in the table cannot capture. It runs once the
    // snapshot is in the list.
    void (*Set)();
    // Recalled: input 1 fader, input 1 mute, input 1 EQ gain, input 2 fader, aux 1 fader.
    std::array<bool, 5> Recalled;
};

// Leaves the last argument false, as these cases are about the recall and not about passing
// commands on.
void Run(uint16_t Section, uint16_t SubID, int32_t Index, int32_t Value) {
    CommandList().Execute(Section, SubID, Index, Value, false);
}
// Builds a scope set in which a set bit means in scope, the reverse of the flags in the records.
// AllBut({12}) is 0xFFFFEFFF and AllBut({4}) is 0xFFFFFFEF. Types must lie in 0 to 31, the width
// of the set.
int32_t AllBut(std::initializer_list<int> Types) {
    uint32_t set = 0xFFFFFFFFu;
    for (int t : Types) set &= ~(1u << t);
    return static_cast<int32_t>(set);
}
// Calls the function directly, since a set of 256 parameters does not fit the 32-bit value of a
// command.
void WithoutParameter(uint16_t SubID, int32_t Type, uint8_t Parameter) {
    tSet256 set = FullSet256();
    IncludeSet256(set, Parameter, false);
    GlobalControllerScopeCommand(SubID, Type, set, false);
}
// Input 1 on surface section A, whose recall scope leaves the EQ out: in the list's records,
// or in group 1's for a snapshot of that group.
void SectionWithoutEQ(bool Theatre, int32_t Group) {
    // A global that outlasts the case; the test sets it back to false at its end.
    ConsoleMapGlobals().TheatreFlag = Theatre;
    Console()->FindChannelID(0x0100)->DataRec.Section = 1;
    if (Group) {
        SnapshotList().Groups->AddGroup("Act 1", 0);
        // Needs the snapshot at position 0 to exist already, which is why cases run after Take.
        SnapshotList().Items(0)->GroupNumber = static_cast<uint8_t>(Group);
    }
    // The group goes in the upper half and the section in the lower: group 1 and section 1 give
    // 65537, and group 0 means the list's own records.
    SectionScopeCommand(ssRecallModuleScope, Group << 16 | 1, AllBut({4}), false);
}

// The expected values follow the order of the watched controllers. Leaving out module 12 of input
// 1 drops both its fader and its mute, as both belong to that module; leaving out parameter 33
// drops the fader alone. The global cases name type 1, so the aux still recalls. In the two
// theatre cases the mute of input 1 is the one value recalled.
const tRecallCase RecallCases[] = {
    {"NothingLeftOut", [] {}, {true, true, true, true, true}},
    {"FaderModuleOfOneInput", [] { Run(1814, 1, 0, ModuleValue(0x0100, 12, false)); }, {false, false, true, true, true}},
    {"FaderLevelOfOneInput", [] { Run(1814, 3, ControllerIndex(0x0100, 0), ControllerValue(12, 33, false)); },
     {false, true, true, true, true}},
    {"EQOfEveryInput", [] { Run(1814, 1, 0, ModuleValue(1, 4, false)); }, {true, true, false, true, true}},
    {"FaderLevelOfEveryAux", [] { Run(1814, 3, ControllerIndex(5, 0), ControllerValue(12, 33, false)); },
     {true, true, true, true, false}},
    {"AutoUpdateScopeOnly", [] { Run(1815, 2, 0, ModuleValue(0, 12, false)); }, {true, true, true, true, true}},
    {"InheritScopeOnly", [] { Run(1815, 5, 0, ModuleValue(0, 12, false) | 0x80); }, {true, true, true, true, true}},
    {"GlobalInputsWithoutFaderModule", [] { Run(1810, 1, 1, AllBut({12})); }, {false, false, true, false, true}},
    {"GlobalInputsWithoutFaderLevel", [] { WithoutParameter(gsRecallControllerScope, 1, 33); },
     {false, true, true, false, true}},
    {"GlobalAutoUpdateOnly", [] { Run(1810, 2, 1, 0); }, {true, true, true, true, true}},
    {"SectionScopeIgnoredWithoutTheatre", [] { SectionWithoutEQ(false, 0); }, {true, true, true, true, true}},
    {"SectionScopeOfTheList", [] { SectionWithoutEQ(true, 0); }, {false, true, false, false, false}},
    {"SectionScopeOfTheSnapshotsGroup", [] { SectionWithoutEQ(true, 1); }, {false, true, false, false, false}},
};

class ScopedRecall : public ScopeFixture, public ::testing::WithParamInterface<tRecallCase> {};

TEST_P(ScopedRecall, ChangesOnlyWhatIsInScope) {
    // Opens the global scope of every group first, so that a value left alone can be put down to
    // the case itself.
    for (tGroup* g : *Console()) {
        g->GlobalModuleRecallScope = 0xFFFFFFFF;
        g->GlobalControllerRecallScope = FullSet256();
    }
    tConsoleSnapshot* s = Take(100);
    // Must keep the order of tRecallCase::Recalled, since the results are matched by position.
    const std::array<tController*, 5> watched = {
        Console()->FindChannelID(0x0100)->FindController(12, 0, 33),
        Console()->FindChannelID(0x0100)->FindController(12, 0, 34),
        Console()->FindChannelID(0x0100)->FindController(4, 0, 3),
        Console()->FindChannelID(0x0101)->FindController(12, 0, 33),
        Console()->FindChannelID(0x0500)->FindController(12, 0, 33)};
    std::array<float, 5> stored{};
    for (size_t i = 0; i < watched.size(); ++i) stored[i] = watched[i]->Value;
    // Moves all controllers away from what was stored. Without this a value that was never
    // recalled would still equal the stored one and count as recalled.
    Console()->ForEachModule([](tModule& m) {
        for (tController* c : m) c->Value = c->OutputValue = c->NextValue = c->Value + 1000.0f;
    });
    GetParam().Set();
    s->Recall();
    std::array<bool, 5> recalled{};
    // Exact float comparison is meant: a recalled value comes back unaltered, while one left out
    // differs by about 1000.
    for (size_t i = 0; i < watched.size(); ++i) recalled[i] = watched[i]->NextValue == stored[i];
    EXPECT_EQ(recalled, GetParam().Recalled);
    // Reached even when the check above fails, because EXPECT_EQ does not end the test.
    ConsoleMapGlobals().TheatreFlag = false;
}

INSTANTIATE_TEST_SUITE_P(Cases, ScopedRecall, ::testing::ValuesIn(RecallCases),
                         [](const ::testing::TestParamInfo<tRecallCase>& i) { return std::string(i.param.Name); });

} // namespace

} // namespace zx::test_RecallScopeTest
