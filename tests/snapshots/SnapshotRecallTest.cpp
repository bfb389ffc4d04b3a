// Recall of snapshots: scopes and safes at every level, automation modes and touch, preset
// recall, crossfades, the snapshot list's current rows, undo, changed-since-snapshot, relays,
// the MIDI control change and the console-wide steps of a console recall.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "foundation/ChannelServices.h"
#include "foundation/Gangs.h"
#include "foundation/NVRManager.h"
#include "foundation/Globals_Models.h"
#include "foundation/SharedState.h"
#include "foundation/SessionState.h"
#include "modules/InputModules.h"
#include "tests/snapshots/SnapshotTestSupport.h"
#include "tests/upward/EffectCallsDouble.h"
#include "tests/upward/ExternalCallsDouble.h"
#include "tests/upward/FormCallsDouble.h"
#include "tests/upward/IOCallsDouble.h"
#include "tests/upward/LinkCallsDouble.h"
#include "tests/upward/MacroCallsDouble.h"
#include "tests/upward/SessionCallsDouble.h"
#include "tests/upward/SurfaceCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_SnapshotRecallTest {

namespace {

namespace snaptest {
using namespace ::zx::snaptest;

// Most tests change the scope, safe or mode of In1 and use In2 as the control that shows whether
// the recall still reached other channels. The routing tests make In2 the safe channel instead.
constexpr uint16_t In1 = 0x0101;
constexpr uint16_t In2 = 0x0102;

// Shared steps of the recall tests: Take stores the live values, MoveEverything shifts the live
// controllers away from them, a test narrows the scope or sets a safe, and Recall runs. Results
// are read from NextValue, because a recall only requests values and ProcessInputQueue later
// carries them into Value. The helpers are public and partly static so that the plain functions in
// the case tables can call them.
class SnapshotRecallTest : public SnapshotListFixture {
public:
    void SetUp() override {
        SnapshotListFixture::SetUp();
        ScopeEverything();
    }
    // Every group recalls everything unless a case says otherwise.
    static void ScopeEverything() { RecallEverything(); }

    // Ch and C dereference what the lookup returns, so they are only for channels and controllers
    // that the test console has.
    tChannel& Ch(uint16_t ID) { return *Console()->FindChannelID(ID); }
    tController& C(uint16_t ID, uint8_t Module, uint8_t Band, uint8_t Parameter) {
        return *Ch(ID).FindController(Module, Band, Parameter);
    }
    tGroup& InputGroup() { return *Console()->FindGroup(ctInputs); }

    // Every controller of the console moved away from the value it had when the snapshot was
    // taken (old + 1000), as a user would have moved them.
    void MoveEverything() {
        Console()->ForEachModule([](tModule& m) {
            // The assignments run from right to left, so the old Value plus 1000 reaches all three
            // fields and no request is left pending. A second call shifts by another 1000.
            for (tController* c : m) c->Value = c->OutputValue = c->NextValue = c->Value + 1000.0f;
        });
    }

    // Null when the snapshot lacks the channel or the channel lacks the module type. Most callers
    // use the result unchecked, because their snapshot was just taken from a console that has
    // both.
    static tModuleSnapshot* ModuleOf(tConsoleSnapshot& S, uint16_t Channel, uint8_t Type) {
        tChannelSnapshot* cs = ChannelOf(S, Channel);
        const int i = cs ? cs->FindModuleIndex(Type) : -1;
        return i < 0 ? nullptr : cs->Items(i);
    }
    // Only for records the snapshot is known to hold: a missing module or an index of -1 is not
    // caught here.
    static tControllerSnapshot& Record(tConsoleSnapshot& S, uint16_t Channel, uint8_t Module, uint8_t Band,
                                       uint8_t Parameter) {
        tModuleSnapshot* M = ModuleOf(S, Channel, Module);
        return M->Data[static_cast<size_t>(M->FindControllerIndex(Band, Module, Parameter))];
    }
};

// ---- Scopes, safes, touch and automation modes ----

struct tScopeCase {
    const char* Name;
    // Runs after the snapshot is taken and the controllers are moved, so it can alter the stored
    // snapshot, the live console or both. A plain function pointer is enough because the lambdas
    // capture nothing.
    void (*Change)(SnapshotRecallTest&, tConsoleSnapshot&);
    // Two parameters of one EQ module, the fader of the same channel and the fader of another
    // channel. Together they show whether a rule works on a parameter, a module, a channel or the
    // whole group.
    bool EQGainRecalled, EQFreqRecalled, FaderRecalled, OtherFaderRecalled;
};

const tScopeCase ScopeCases[] = {
    {"EverythingInScope", [](SnapshotRecallTest&, tConsoleSnapshot&) {}, true, true, true, true},
    {"ModuleSnapshotOutOfRecallScope",
     [](SnapshotRecallTest&, tConsoleSnapshot& S) { SnapshotRecallTest::ModuleOf(S, In1, 4)->ScopeFlags = 4; }, false,
     false, true, true},
    {"ModuleSnapshotOutOfUpdateScopeOnly",
     [](SnapshotRecallTest&, tConsoleSnapshot& S) { SnapshotRecallTest::ModuleOf(S, In1, 4)->ScopeFlags = 2; }, true,
     true, true, true},
    {"RecordOutOfRecallScope",
     [](SnapshotRecallTest&, tConsoleSnapshot& S) { SnapshotRecallTest::Record(S, In1, 4, 0, 3).Flags = 4; }, false,
     true, true, true},
    {"ParameterNotInTheSnapshotsControllerScope",
     [](SnapshotRecallTest&, tConsoleSnapshot& S) { IncludeSet256(S.ControllerScope[4 - 1], 3, false); }, false, true,
     true, true},
    {"ModuleTypeNotInTheGroupsRecallScope",
     [](SnapshotRecallTest& T, tConsoleSnapshot&) { T.InputGroup().GlobalModuleRecallScope &= ~(1u << 4); }, false,
     false, true, true},
    {"ParameterNotInTheGroupsRecallScope",
     [](SnapshotRecallTest& T, tConsoleSnapshot&) {
         // The group's set holds parameter numbers without regard to the module. Parameter 3 is
         // the EQ gain, so the EQ frequency (4) and the faders (33) stay in.
         IncludeSet256(T.InputGroup().GlobalControllerRecallScope, 3, false);
     },
     false, true, true, true},
    {"ChannelSafe", [](SnapshotRecallTest& T, tConsoleSnapshot&) { T.Ch(In1).DataRec.SnapshotSafe.set(240); }, false,
     false, false, true},
    {"IgnoreScopeOverridesFlagsAndGroupButNotOtherModules",
     [](SnapshotRecallTest& T, tConsoleSnapshot& S) {
         // The module snapshot and its record are both taken out with flag value 4, which in the
         // cases above was enough to stop the recall. IgnoreScope has to win over both.
         tModuleSnapshot* M = SnapshotRecallTest::ModuleOf(S, In1, 4);
         M->ScopeFlags = 4;
         SnapshotRecallTest::Record(S, In1, 4, 0, 3).Flags = 4;
         M->IgnoreScope = true;
         // Leaves only module type 4 in the group's scope. The faders of both channels drop out,
         // since IgnoreScope was set on the EQ snapshot alone.
         T.InputGroup().GlobalModuleRecallScope = 1u << 4;
     },
     true, true, false, false},
    {"IgnoreScopeOverridesAChannelSafe",
     [](SnapshotRecallTest& T, tConsoleSnapshot& S) {
         // The channel's safe holds back its fader but not the module snapshot with IgnoreScope.
         // The other channel has no safe and is recalled in full.
         SnapshotRecallTest::ModuleOf(S, In1, 4)->IgnoreScope = true;
         T.Ch(In1).DataRec.SnapshotSafe.set(240);
     },
     true, true, false, true},
    {"TouchedFader", [](SnapshotRecallTest& T, tConsoleSnapshot&) { T.C(In1, 12, 0, 33).States |= rsTouched; }, true,
     true, false, true},
    {"PlayModeWithoutTheOption", [](SnapshotRecallTest& T, tConsoleSnapshot&) { T.C(In1, 12, 0, 33).AutoMode = amPlay; },
     true, true, false, true},
    {"PlayModeWithTheOption",
     [](SnapshotRecallTest& T, tConsoleSnapshot&) {
         T.C(In1, 12, 0, 33).AutoMode = amPlay;
         // The option is added to those already set. It is the only difference from the case
         // before, where play mode kept the fader out.
         ConsoleMapGlobals().ConsoleRec.AutomationOptions |= aoOptionB6;
     },
     true, true, true, true},
    {"TouchedInWriteMode",
     [](SnapshotRecallTest& T, tConsoleSnapshot&) {
         T.C(In1, 12, 0, 33).AutoMode = amWrite;
         T.C(In1, 12, 0, 33).States |= rsTouched;
     },
     true, true, false, true},
    {"NullingMode", [](SnapshotRecallTest& T, tConsoleSnapshot&) { T.C(In1, 12, 0, 33).AutoMode = amNulling; }, true,
     true, false, true},
    {"TheatreFaderLevelsBelongToTheTheatreFader",
     [](SnapshotRecallTest&, tConsoleSnapshot&) { ConsoleMapGlobals().TheatreFlag = true; }, true, true, false, false},
    // The section scope: the channel's surface section in the records of the snapshot's group.
    {"ModuleTypeNotInTheSectionScopeOfATheatreConsole",
     [](SnapshotRecallTest& T, tConsoleSnapshot&) {
         // Turning the flag on already takes the fader levels out of the recall, as the previous
         // case shows. The section scope is therefore read from the two EQ columns only.
         ConsoleMapGlobals().TheatreFlag = true;
         T.Ch(In1).DataRec.Section = 2;
         SnapshotList().SectionScope[1].ModuleRecallScope &= ~(1u << 4);
     },
     false, false, false, false},
    {"SectionScopeIgnoredWithoutTheTheatreExtension",
     [](SnapshotRecallTest& T, tConsoleSnapshot&) {
         T.Ch(In1).DataRec.Section = 2;
         // An empty record would stop everything for section 2. All four values still come back,
         // because the theatre flag is off.
         SnapshotList().SectionScope[1].ModuleRecallScope = 0;
     },
     true, true, true, true},
    {"ParameterNotInTheSectionScopeOfTheSnapshotsGroup",
     [](SnapshotRecallTest& T, tConsoleSnapshot& S) {
         ConsoleMapGlobals().TheatreFlag = true;
         T.Ch(In1).DataRec.Section = 3;
         // The first group added is number 1, which the snapshot then names. Section 3 selects
         // record 2 of that group.
         SnapshotList().Groups->AddGroup("", 0);
         S.GroupNumber = 1;
         IncludeSet256((*SnapshotList().Groups->GroupSectionScope(1))[2].ControllerRecallScope, 3, false);
         // The list's own records, for snapshots of no group, are not the ones read.
         SnapshotList().SectionScope[2].ModuleRecallScope = 0;
     },
     false, true, false, false},
};

class RecallScopes : public SnapshotRecallTest, public ::testing::WithParamInterface<tScopeCase> {};

TEST_P(RecallScopes, DecideWhatIsRecalled) {
    const tScopeCase& c = GetParam();
    tConsoleSnapshot* S = Take(nullptr, 100);
    // Read before the controllers are moved, so these are the values the snapshot holds.
    const float gain = C(In1, 4, 0, 3).Value, freq = C(In1, 4, 0, 4).Value, fader = C(In1, 12, 0, 33).Value;
    const float other = C(In2, 12, 0, 33).Value;
    MoveEverything();
    c.Change(*this, *S);
    S->Recall();
    // What the recall asked for (in play mode the automation value then wins on processing).
    EXPECT_EQ(C(In1, 4, 0, 3).NextValue == gain, c.EQGainRecalled);
    // Exact comparison of floats is fine here: a recalled value is expected back unchanged, and
    // one left alone is 1000 away.
    EXPECT_EQ(C(In1, 4, 0, 4).NextValue == freq, c.EQFreqRecalled);
    EXPECT_EQ(C(In1, 12, 0, 33).NextValue == fader, c.FaderRecalled);
    EXPECT_EQ(C(In2, 12, 0, 33).NextValue == other, c.OtherFaderRecalled);
    // A recall leaves no trace of itself.
    EXPECT_FALSE(RecallState().RecallInProgress);
    // Later direct calls behave differently while a recall is marked as running, so the mark and
    // the snapshot pointer must both be gone afterwards.
    EXPECT_EQ(RecallState().RecallSnapshot, nullptr);
}

// GoogleTest builds the test names from these texts, so each must be unique and contain only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, RecallScopes, ::testing::ValuesIn(ScopeCases),
                         [](const ::testing::TestParamInfo<tScopeCase>& i) { return std::string(i.param.Name); });

// ---- Which controller takes a stored value ----

// A module snapshot's values in another order than the controllers', a value twice, values no
// controller has: each value still goes to the controller the channel finds for it, the later
// of two wins, and a value without a controller moves nothing.
struct tValueOrderCase {
    const char* Name;
    // Works on the stored values of one module snapshot. The test applies it to three modules of
    // the channel in turn.
    void (*Change)(std::vector<tControllerSnapshot>& Data);
};

const tValueOrderCase ValueOrderCases[] = {
    {"AsTaken", [](std::vector<tControllerSnapshot>&) {}},
    {"Reversed", [](std::vector<tControllerSnapshot>& D) { std::reverse(D.begin(), D.end()); }},
    {"AValueTwiceTheLaterWins",
     [](std::vector<tControllerSnapshot>& D) {
         // The copy goes to the end and the first one is then spoiled with the moved value. If the
         // earlier entry won, the controller would seem not to have been recalled.
         D.push_back(D.front());
         D.front().Value += 1000.0f;   // where MoveEverything leaves it
     }},
    {"ValuesNoControllerHas",
     [](std::vector<tControllerSnapshot>& D) {
         // Two entries that match no controller, one by its parameter and one by its band as well.
         // They go in at the front and in the middle, so values matched by position instead of by
         // address would land on the wrong controllers.
         tControllerSnapshot none = D.front();
         none.ParameterID = 200;
         D.insert(D.begin(), none);
         none.BandID = 9;
         D.insert(D.begin() + static_cast<std::ptrdiff_t>(D.size() / 2), none);
     }},
    {"TheFirstValueMovedToTheEnd", [](std::vector<tControllerSnapshot>& D) { std::rotate(D.begin(), D.begin() + 1, D.end()); }},
};

class RecallValueOrder : public SnapshotRecallTest, public ::testing::WithParamInterface<tValueOrderCase> {};

TEST_P(RecallValueOrder, EachValueGoesToTheControllerTheChannelFinds) {
    tConsoleSnapshot* S = Take(nullptr, 100);
    // The controllers to be checked with their values before the move. Only those of snapshot type
    // 1 are listed.
    std::vector<std::pair<tController*, float>> taken;
    for (tModule* m : Ch(In1))
        for (tController* c : *m)
            if (c->Lib && c->Lib->SnapshotType == 1) taken.push_back({c, c->Value});
    // Keeps the test from passing on a nearly empty list, should the fixture's definitions change.
    ASSERT_GE(taken.size(), 6u);
    for (uint8_t type : {1, 4, 12}) {
        tModuleSnapshot* M = ModuleOf(*S, In1, type);
        ASSERT_NE(M, nullptr);
        GetParam().Change(M->Data);
    }
    MoveEverything();
    // Taken after the move, so any difference after the recall means that the other channel was
    // recalled.
    const float otherFader = C(In2, 12, 0, 33).NextValue;
    S->Recall();
    for (auto [c, value] : taken)
        EXPECT_EQ(c->NextValue, value) << GetParam().Name << " " << int(c->ID.Module) << "/" << int(c->ID.Band) << "/"
                                       << int(c->ID.Parameter);
    EXPECT_NE(C(In2, 12, 0, 33).NextValue, otherFader);   // the recall did run for the others
}

INSTANTIATE_TEST_SUITE_P(Cases, RecallValueOrder, ::testing::ValuesIn(ValueOrderCases),
                         [](const ::testing::TestParamInfo<tValueOrderCase>& i) { return std::string(i.param.Name); });

// ---- Preset recall: outside a recall values are fed as surface input ----

TEST_F(SnapshotRecallTest, OutsideARecallValuesAreFedAsSurfaceInputMarkedWithTheChangeBits) {
    tConsoleSnapshot* S = Take(nullptr, 100);
    const float gain = C(In1, 4, 0, 3).Value;
    MoveEverything();
    // The module snapshot is recalled directly, without the list or a console recall around it.
    // The test holds only while no recall is marked as running.
    ASSERT_FALSE(RecallState().RecallInProgress);
    // The third argument gives change bits to put on each value fed in. The check below expects
    // 0x0010 from here together with the preset mark 0x0040, which makes 0x0050. Masking leaves
    // other change bits out of the comparison.
    ModuleOf(*S, In1, 4)->Recall(Ch(In1), S->ControllerScope, 0x0010, true);
    tController& c = C(In1, 4, 0, 3);
    EXPECT_EQ(c.NextValue, gain);
    EXPECT_EQ(c.Changes & 0x0050, 0x0050);   // the preset mark and the given bits
    // Nothing else of the channel moves.
    EXPECT_NE(C(In1, 12, 0, 33).NextValue, ModuleOf(*S, In1, 12)->Data[0].Value);
}

// ---- Crossfades ----

struct tFadeCase {
    const char* Name;
    int32_t CrossfadeTime;
    // Fades is true only for the case with a crossfade time, the setting switched on and a table
    // present. The other cases each take one of the three away.
    bool TableCrossfades, HasTable, Fades;
};

const tFadeCase FadeCases[] = {
    {"NoCrossfadeTimeSetsAtOnce", 0, true, true, false},
    {"ACrossfadeTimeFadesThroughTheTable", 40, true, true, true},
    {"TableCrossfadesSwitchedOffSetAtOnce", 40, false, true, false},
    {"AControllerWithoutTableIsSetAtOnce", 40, true, false, false},
};

class RecallFades : public SnapshotRecallTest, public ::testing::WithParamInterface<tFadeCase> {
protected:
    // A member, because the controller's library record points to it during the test. The test
    // clears that pointer before the table goes away.
    tResponseLUT Table{};
};

TEST_P(RecallFades, SetOrFadeTheValue) {
    const tFadeCase& f = GetParam();
    // The table rises by 2 per entry from -150, so entry 25 holds -150 + 50 = -100, the value that
    // will be stored.
    for (size_t i = 0; i < Table.size(); ++i) Table[i] = -150.0f + 2.0f * static_cast<float>(i);
    tController& gain = C(In1, 4, 0, 3);
    if (f.HasTable) gain.Lib->ResponseLUT = &Table;
    gain.Value = gain.OutputValue = gain.NextValue = -100.0f;
    tConsoleSnapshot* S = Take(nullptr, 100);
    // Stored at -100 and live at 50: the two ends are far apart, so NextValue tells clearly
    // whether the value was set or is still waiting for the fade.
    gain.Value = gain.OutputValue = gain.NextValue = 50.0f;
    ModuleOf(*S, In1, 4)->CrossfadeTime = f.CrossfadeTime;
    SnapshotSettings().ResponseTableCrossfades = f.TableCrossfades;
    S->Recall();
    // A fade shows as a nulling record marked as crossfading, with the requested value still the
    // live one. Without a fade there is no such record and the stored value is requested at once.
    if (f.Fades) {
        ASSERT_NE(gain.AutoNullRec, nullptr);
        EXPECT_TRUE(gain.AutoNullRec->CrossFading);
        EXPECT_EQ(gain.NextValue, 50.0f);   // moved by the clock, not at once
    } else {
        EXPECT_EQ(gain.AutoNullRec, nullptr);
        EXPECT_EQ(gain.NextValue, -100.0f);
    }
    // Detaches the table before the test object that owns it is destroyed.
    gain.Lib->ResponseLUT = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Cases, RecallFades, ::testing::ValuesIn(FadeCases),
                         [](const ::testing::TestParamInfo<tFadeCase>& i) { return std::string(i.param.Name); });

// Runs the same recall with a wait of 0 and then 100 and compares the start times of the fades.
// Only differences are checked, so the reading of the clock at the start does not matter.
TEST_F(SnapshotRecallTest, TheCrossfadeWaitDelaysOnlyTheFaderLevels) {
    tResponseLUT table{};
    for (size_t i = 0; i < table.size(); ++i) table[i] = -150.0f + 2.0f * static_cast<float>(i);
    tController& gain = C(In1, 4, 0, 3);
    tController& fader = C(In1, 12, 0, 33);
    gain.Lib->ResponseLUT = fader.Lib->ResponseLUT = &table;
    gain.Value = gain.OutputValue = gain.NextValue = -100.0f;
    fader.Value = fader.OutputValue = fader.NextValue = -100.0f;
    tConsoleSnapshot* S = Take(nullptr, 100);
    ModuleOf(*S, In1, 4)->CrossfadeTime = ModuleOf(*S, In1, 12)->CrossfadeTime = 40;
    std::array<int32_t, 2> gainStart{}, faderStart{};
    for (int run = 0; run < 2; ++run) {
        S->CrossfadeWaitTime = static_cast<uint16_t>(run * 100);
        // Both controllers go back to 50 before each run, so that the second recall again has a
        // distance to fade over.
        gain.Value = gain.OutputValue = gain.NextValue = 50.0f;
        fader.Value = fader.OutputValue = fader.NextValue = 50.0f;
        S->Recall();
        ASSERT_NE(gain.AutoNullRec, nullptr);
        ASSERT_NE(fader.AutoNullRec, nullptr);
        gainStart[static_cast<size_t>(run)] = gain.AutoNullRec->NextStepTime;
        faderStart[static_cast<size_t>(run)] = fader.AutoNullRec->NextStepTime;
    }
    EXPECT_EQ(gainStart[1], gainStart[0]);
    EXPECT_EQ(faderStart[1] - faderStart[0], 100);
    gain.Lib->ResponseLUT = fader.Lib->ResponseLUT = nullptr;
}

TEST_F(SnapshotRecallTest, CrossfadeTimesAreTheLongestAndClearTogether) {
    tConsoleSnapshot* S = Take(nullptr, 100);
    ModuleOf(*S, In1, 4)->CrossfadeTime = 30;
    ModuleOf(*S, In2, 12)->CrossfadeTime = 70;
    // The times were written straight into the module snapshots, so the snapshot's own time is
    // stale until this call. It becomes the longest of them: 70 out of 30 and 70, here from
    // another channel.
    S->CheckCrossfades();
    EXPECT_EQ(S->CrossFadeTime, 70);
    S->ClearCrossfades();
    EXPECT_EQ(S->CrossFadeTime, 0);
    for (tChannelSnapshot* cs : *S)
        for (tModuleSnapshot* m : *cs) EXPECT_EQ(m->CrossfadeTime, 0);
}

// ---- Channel presets ----

TEST_F(SnapshotRecallTest, TheChannelTakesItsPresetOnlyWhenAllIsInScopeAndThePresetStillExists) {
    tListItem* preset = Lists.Make(tRefList::Presets);
    struct tCase {
        const char* Name;
        bool EQInGroupScope, PresetListed;
        bool Takes;
    } cases[] = {{"in scope", true, true, true},
                 {"a module out of the group scope", false, true, false},
                 {"preset no longer listed", true, false, false}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        tConsoleSnapshot* S = Take(nullptr, 100);
        tChannelSnapshot* cs = ChannelOf(*S, In1);
        // The unlisted preset is a real item, but one made in the Players list. The channel must
        // refuse it because it is not among the presets, and not because it is null.
        cs->ChannelPreset = c.PresetListed ? preset : Lists.Make(tRefList::Players);
        // The second case removes only module type 4 from the group scope. One module out of scope
        // is enough to refuse the preset, although the others are still recalled.
        InputGroup().GlobalModuleRecallScope = c.EQInGroupScope ? 0xFFFFFFFF : ~(1u << 4);
        Ch(In1).DataRec.Preset.Item = nullptr;
        // Both parts of the reference are given a known state. Stored has to be cleared in each
        // case, even when the preset is not taken.
        Ch(In1).DataRec.Preset.Stored = 7;
        S->Recall();
        EXPECT_EQ(Ch(In1).DataRec.Preset.Item, c.Takes ? cs->ChannelPreset : nullptr);
        EXPECT_FALSE(Ch(In1).DataRec.Preset.Stored.has_value());
    }
}

// ---- The snapshot list: current rows, MIDI control, undo, changes ----

class RecallSnapshotTest : public SnapshotRecallTest {
protected:
    // Adds three snapshots numbered 100, 200 and 300 at positions 0 to 2 and logs each MIDI
    // message as port and hex bytes. The routing, name, rack and gain fixtures further down call
    // SnapshotFixture::SetUp instead, so they start without these snapshots and without the MIDI
    // hooks.
    void SetUp() override {
        SnapshotRecallTest::SetUp();
        for (int n = 1; n <= 3; ++n) Take(nullptr, n * 100);
        Board.OnLocalIOMIDIPortCount = [] { return 3; };
        Board.OnLocalIOSendMIDI = [this](int32_t Port, const std::string& Bytes) {
            MIDI.push_back(std::to_string(Port) + ": " + ToHex(std::vector<uint8_t>(Bytes.begin(), Bytes.end())));
        };
    }
    testsupport::tSurfaceCallsDouble Surfaces;
    testsupport::tLinkCallsDouble Board;
    tSnapshotServicesDouble Services;
    std::vector<std::string> MIDI;
};

TEST_F(RecallSnapshotTest, TheRecalledSnapshotBecomesCurrentAndTheChangeStateIsCleared) {
    L().CurrentSnapshotIndex = 0;
    L().SurfaceSnapshotIndex = 0;
    L().ChangedSinceSnapshot = 0x2;
    // With the memory detected, the recall also writes the current position into its check record,
    // which is compared below.
    NVRManager().Detected = true;
    const float fader = C(In1, 12, 0, 33).Value;
    MoveEverything();

    L().RecallSnapshot(2);
    EXPECT_EQ(C(In1, 12, 0, 33).NextValue, fader);
    EXPECT_EQ(L().CurrentSnapshotIndex, 2);
    EXPECT_EQ(L().SurfaceSnapshotIndex, 2);
    EXPECT_EQ(L().ChangedSinceSnapshot, 0u);
    EXPECT_EQ(NVRManager().CheckRecord.CurrentSnapshotIndex, 2);
    // Only the named calls are compared, in the order they came. Current row and surface row both
    // stood at 0, which fits the two repaints of row 0 before row 2 is drawn and scrolled to.
    EXPECT_EQ(Services.Only({"repaint", "refresh", "scroll", "setlists", "recalled"}),
              (std::vector<std::string>{"repaint 0", "repaint 0", "setlists", "repaint 2", "scroll 2", "refresh 0",
                                        "recalled 2"}));

    // A snapshot outside the previous/next order leaves the surface row where it is.
    L().Items(1)->SkipPrevNext = true;
    Services.Calls.clear();
    L().RecallSnapshot(1);
    EXPECT_EQ(L().CurrentSnapshotIndex, 1);
    // Position 2 is left from the first recall: current row and surface row may differ from here
    // on.
    EXPECT_EQ(L().SurfaceSnapshotIndex, 2);
    EXPECT_EQ(Services.Only({"recalled"}), std::vector<std::string>{"recalled 1"});

    // Out of range: nothing at all.
    Services.Calls.clear();
    // The positions just outside 0 to 2. The call returns without touching the rows, the services
    // or the check record.
    for (int32_t bad : {-1, 3}) L().RecallSnapshot(bad);
    EXPECT_EQ(L().CurrentSnapshotIndex, 1);
    EXPECT_TRUE(Services.Calls.empty());
    EXPECT_EQ(NVRManager().CheckRecord.CurrentSnapshotIndex, 1);
}

TEST_F(RecallSnapshotTest, TheMIDIControlChangeGoesToSurfacePortOneOnChannelSixteen) {
    struct tCase {
        bool Output;
        uint16_t Number;
        // The low byte of the number is the controller and the high byte the value: 0x6411 is
        // controller 0x11 (17) with value 0x64 (100). Status byte bf is a control change (b0) on
        // the sixteenth channel (0f). Only controllers 16 to 19 and values up to 127 are sent.
        const char* Sent;
    } cases[] = {
        {true, 0x6411, "1: bf 11 64"},   // controller 17, value 100
        {true, 0x0010, "1: bf 10 00"},
        {true, 0x7F13, "1: bf 13 7f"},
        {true, 0x6414, ""},              // controller 20 is none of the four
        {true, 0x640F, ""},
        {true, 0x8011, ""},              // value 128 is no MIDI data byte
        {false, 0x6411, ""},             // MIDI output off
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Number);
        MIDI.clear();
        L().MIDIoutput = c.Output;
        L().Items(0)->MIDIcontrolNumber = c.Number;
        L().RecallSnapshot(0);
        EXPECT_EQ(MIDI, c.Sent[0] ? std::vector<std::string>{c.Sent} : std::vector<std::string>{});
    }
    MIDI.clear();
    L().MIDIoutput = true;
    // Output is switched on, so it is the position past the end of the list that keeps this
    // silent.
    L().SendMIDIcontrol(5);
    EXPECT_TRUE(MIDI.empty());
}

TEST_F(RecallSnapshotTest, TheSnapshotsMIDIMessagesAreSentInOrderUnlessMIDISafe) {
    tConsoleSnapshot* S = L().Items(0);
    // Port 1 note on, a disabled message, port 2 program change.
    const std::vector<uint8_t> list = Hex("04 41 90 3c 7f 03 c1 c0 05 03 42 c0 07");
    // Built from a pair of iterators, so the length comes from the vector and a zero byte would
    // not end the text early.
    S->MIDIlist = std::make_unique<tMIDIlist>(std::string(list.begin(), list.end()));
    // Sending needs the snapshot's msSendMIDI bit and the list's MIDI safe switched off. The
    // second and third cases each fail one of the two conditions.
    for (const auto& [scope, safe, expected] :
         std::vector<std::tuple<uint16_t, bool, std::vector<std::string>>>{
             {msSendMIDI, false, {"1: 90 3c 7f", "2: c0 07"}}, {msSendMIDI, true, {}}, {0, false, {}}}) {
        MIDI.clear();
        S->MiscScope = scope;
        L().MIDIsafe = safe;
        S->Recall();
        EXPECT_EQ(MIDI, expected);
    }
}

TEST_F(RecallSnapshotTest, UndoGoesBackOnceToTheValuesAndRowsBeforeTheRecall) {
    L().CurrentSnapshotIndex = 0;
    L().SurfaceSnapshotIndex = 0;
    L().ChangedSinceSnapshot = 0x6;
    MoveEverything();
    // Taken after the move: undo must return to the live state just before the recall, not to the
    // values in a snapshot.
    const float before = C(In1, 12, 0, 33).Value;
    // Has to come before the recall, while the old values are still live. It is given the position
    // about to be recalled, and that snapshot becomes the source of the scope.
    L().StoreUndoSnapshot(2);
    EXPECT_EQ(L().ScopeSourceSnapshot, L().Items(2));
    ASSERT_NE(L().UndoSnapshot, nullptr);
    L().RecallSnapshot(2);
    // Carries the requested values into Value, so the undo has a real change to reverse. The check
    // that follows makes sure of that.
    ProcessInputQueue();
    ASSERT_NE(C(In1, 12, 0, 33).Value, before);

    L().RecallUndoSnapshot();
    EXPECT_EQ(C(In1, 12, 0, 33).NextValue, before);
    EXPECT_EQ(L().CurrentSnapshotIndex, 0);
    EXPECT_EQ(L().SurfaceSnapshotIndex, 0);
    // The recall had cleared these bits, so undo restores the change state along with the rows.
    EXPECT_EQ(L().ChangedSinceSnapshot, 0x6u);
    EXPECT_EQ(L().UndoSnapshot, nullptr);

    // The second undo has nothing to go back to.
    ProcessInputQueue();
    // The first undo left the fader at its old value and this moves it up by 1000. The second undo
    // has no stored state, so the expected value is still old plus 1000.
    MoveEverything();
    L().RecallUndoSnapshot();
    EXPECT_EQ(C(In1, 12, 0, 33).NextValue, before + 1000.0f);

    // Undo switched off stores nothing.
    L().UndoEnabled = false;
    L().StoreUndoSnapshot(1);
    EXPECT_EQ(L().UndoSnapshot, nullptr);
    L().UndoEnabled = true;
    L().StoreUndoSnapshot(1);
    L().DiscardUndoSnapshot();
    EXPECT_EQ(L().UndoSnapshot, nullptr);
}

TEST_F(RecallSnapshotTest, AChangeSetsTheBitOfItsSnapshotTypeExceptForTheMeteringRoutes) {
    struct tCase {
        uint8_t Module, Parameter;   // the controller's address during the change
        uint8_t FromModule, FromParameter;
        // The bit is 1 shifted by the snapshot type: type 1 gives 0x2, type 2 gives 0x4 and type 3
        // gives 0x8. Zero means that the change is ignored.
        uint32_t Bits;
    } cases[] = {
        {4, 3, 4, 3, 0x2},      // snapshot type 1
        {1, 5, 1, 5, 0x4},      // system only: type 2
        {1, 6, 1, 6, 0x8},      // preset only: type 3
        {8, 232, 4, 3, 0x0},    // ignored addresses
        {14, 232, 4, 3, 0x0},
        {17, 129, 4, 3, 0x0},
        {17, 128, 4, 3, 0x2},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.Module) << "/" << int(c.Parameter));
        tController& ctl = C(In1, c.FromModule, 0, c.FromParameter);
        // The metering addresses are tried by lending them to an existing controller. The real
        // address is kept here and put back straight after the call, since the lookups of later
        // cases depend on it.
        const tControlID was = ctl.ID;
        ctl.ID.Module = c.Module;
        ctl.ID.Parameter = c.Parameter;
        // The module's mark and the list's bits are cleared for each case, because only the first
        // change after a clear asks for a refresh.
        ctl.Parent->ChangedSinceSnapshot = false;
        L().ChangedSinceSnapshot = 0;
        Services.Calls.clear();
        L().UpdateChangedSinceSnapshot(ctl);
        ctl.ID = was;
        EXPECT_EQ(L().ChangedSinceSnapshot, c.Bits);
        EXPECT_EQ(ctl.Parent->ChangedSinceSnapshot, c.Bits != 0);
        EXPECT_EQ(Services.Calls.size(), c.Bits != 0 ? 1u : 0u);
    }
    // A second change refreshes nothing more.
    L().UpdateChangedSinceSnapshot(C(In1, 4, 0, 3));
    Services.Calls.clear();
    // Another parameter of a module that is already marked, with the bit for type 1 already set:
    // nothing new to show, so no service is called.
    L().UpdateChangedSinceSnapshot(C(In1, 4, 0, 4));
    EXPECT_TRUE(Services.Calls.empty());
}

// ---- Console-wide steps of a console recall ----

TEST_F(RecallSnapshotTest, RelaysInScopeTakeTheirStoredStateAndTheSetIsSentOnce) {
    testsupport::tIOCallsDouble io;
    // Live: relays 1 to 4 on, 1 and 2 pulsed.
    io.OnRelayOutputs = [] { return std::array<uint32_t, 2>{0x0000000F, 0x00000003}; };
    std::vector<std::string> sent;
    io.OnSetRelayOutputs = [&](const std::array<uint32_t, 2>& r) {
        std::vector<uint8_t> bytes;
        for (uint32_t w : r)
            for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<uint8_t>(w >> (8 * b)));
        // One entry per call, so the comparison also proves that both words went out in a single
        // call. The bytes are listed lowest first.
        sent.push_back(ToHex(bytes));
    };
    tConsoleSnapshot* S = L().Items(0);
    S->RelaySnapshot = {0x00000005, 0x00000004};   // relay 1 on, relay 3 pulsed, relays 2 and 4 off
    // A set bit keeps the live state of that relay. On: (0xF & 0x2) | (0x5 & ~0x2) = 0x7. Pulsed:
    // (0x3 & 0x2) | (0x4 & ~0x2) = 0x6. These are the two words expected below.
    L().RelayScope = 0x00000002;                    // relay 2 is not recalled
    S->MiscScope = msRelays;
    S->Recall();
    // Relay 1 on, 2 as it was (on, pulsed), 3 on and pulsed, 4 off.
    EXPECT_EQ(sent, std::vector<std::string>{"07 00 00 00 06 00 00 00"});

    sent.clear();
    // Tries the two ways of holding relays back one at a time: first the list's safe with the
    // scope bit set, then the scope bit cleared with the safe off.
    L().RelaySafe = true;
    S->Recall();
    L().RelaySafe = false;
    S->MiscScope = 0;
    S->Recall();
    EXPECT_TRUE(sent.empty());
}

struct tTransportCase {
    const char* Name;
    uint16_t MiscScope;
    std::vector<std::string> Calls;
};

class RecallTransport : public RecallSnapshotTest, public ::testing::WithParamInterface<tTransportCase> {};

TEST_P(RecallTransport, FollowsTheSnapshotsTransportBits) {
    tConsoleSnapshot* S = L().Items(0);
    S->PlayFrom = 100;
    S->PlayTo = 200;
    S->LocateTo = 300;
    // All three times are set for each case, so the scope bits alone decide which of them are
    // used.
    S->MiscScope = GetParam().MiscScope;
    S->Recall();
    EXPECT_EQ(Services.Only({"locate", "autostop", "play", "stop"}), GetParam().Calls);
}

// A start or an end time implies play. When both are given, the automatic stop is set to follow
// the locate. A separate locate runs at once on its own, but waits for the stop when an end time
// is set, because it would otherwise move the transport before playing.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecallTransport,
    ::testing::Values(tTransportCase{"None", 0, {}},
                      tTransportCase{"PlayFrom", msPlayFrom, {"locate 100", "play"}},
                      tTransportCase{"PlayTo", msPlayTo, {"autostop 200", "play"}},
                      tTransportCase{"PlayFromTo", msPlayFrom | msPlayTo, {"locate 100", "autostop 200 after locate", "play"}},
                      tTransportCase{"Play", msTransportPlay, {"play"}},
                      tTransportCase{"Stop", msTransportStop, {"stop"}},
                      tTransportCase{"PlayWinsOverStop", msTransportStop | msTransportPlay, {"play"}},
                      tTransportCase{"LocateTo", msLocateTo, {"locate 300"}},
                      tTransportCase{"LocateAfterTheAutomaticStop", msPlayTo | msLocateTo,
                                     {"autostop 200", "play", "locate after stop 300"}}),
    [](const ::testing::TestParamInfo<tTransportCase>& i) { return std::string(i.param.Name); });

// Times are stored in frames and converted to a clock of 25 units per second. At 30 frames per
// second, 50 frames are 50 * 25 / 30 = 41.7, rounded to 42, so the next snapshot is due at 1000 +
// 42. The fade ends after wait and fade together: 5 + 20 = 25 frames, or 20.8, rounded to 21.
TEST_F(RecallSnapshotTest, TimedSnapshotsAndCrossfadesRunOnTheAutomationClock) {
    Shared().ConsoleTickCounter = 1000;
    tConsoleSnapshot* S = L().Items(1);
    S->Duration = 50;
    S->CrossFadeTime = 20;
    S->CrossfadeWaitTime = 5;
    struct tCase {
        uint16_t MiscScope;
        int32_t FramesPerSecond;
        int32_t Duration, NextTime;
        uint32_t FadeEnd;
    } cases[] = {
        {msTimed, 25, 50, 1050, 1025},
        {msTimed, 30, 42, 1042, 1021},   // 50 frames at 30 fps: 41.7 clock units
        {0, 25, 0, -1, 1025},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.FramesPerSecond);
        Session().FramesPerSecond = c.FramesPerSecond;
        S->MiscScope = c.MiscScope;
        Services.Calls.clear();
        S->Recall();
        EXPECT_EQ(L().CurrentDuration, c.Duration);
        EXPECT_EQ(L().SnapshotNextTime, c.NextTime);
        // An untimed recall has no duration to follow, so the position is compared only in the
        // timed cases.
        if (c.MiscScope) {
            EXPECT_EQ(L().DurationSnapshotIndex, 1);
        }
        EXPECT_EQ(Services.Only({"timers", "meters"}),
                  (std::vector<std::string>{c.MiscScope ? "timers on" : "timers off", "meters"}));
        EXPECT_EQ(RecallState().CrossfadeStartTime, 1000u);
        EXPECT_EQ(RecallState().CrossfadeEndTime, c.FadeEnd);
    }
    // The wait time of 5 is still set. Without a fade time it counts for nothing, and both ends of
    // the fade are 0.
    S->CrossFadeTime = 0;
    S->Recall();
    EXPECT_EQ(RecallState().CrossfadeStartTime, 0u);
    EXPECT_EQ(RecallState().CrossfadeEndTime, 0u);
}

TEST_F(RecallSnapshotTest, TheMacroFiresUnlessThePeersHoldIt) {
    testsupport::tMacroCallsDouble macros;
    testsupport::tLinkCallsDouble links;
    std::vector<std::string> fired;
    macros.OnFireMacro = [&](int32_t i, bool network) { fired.push_back(std::to_string(i) + (network ? " net" : "")); };
    bool hold = false;
    // Reads the flag by reference, so each case can change the answer without a new callback.
    links.OnPeersHoldMacros = [&] { return hold; };
    tConsoleSnapshot* S = L().Items(0);
    // Index 0 is a valid macro and -1 stands for none. The callback would add " net" for a network
    // call, and no case expects it.
    for (const auto& [index, holds, expected] : std::vector<std::tuple<int32_t, bool, std::vector<std::string>>>{
             {3, false, {"3"}}, {0, false, {"0"}}, {3, true, {}}, {-1, false, {}}}) {
        fired.clear();
        S->MacroIndex = index;
        hold = holds;
        S->Recall();
        EXPECT_EQ(fired, expected);
    }
}

TEST_F(RecallSnapshotTest, TheLayoutAndTheIntegrationsFollowTheirBitsAndSafes) {
    std::vector<std::string> calls;
    Surfaces.OnClearActiveSpill = [&] { calls.push_back("spill"); };
    Surfaces.OnApplyRecalledLayout = [&](const tConsoleLayoutRec&) { calls.push_back("layout"); };
    testsupport::tExternalCallsDouble external;
    external.OnRecallPluginRackSnapshot = [&](int32_t i) { calls.push_back("racks " + std::to_string(i)); };
    external.OnRecallTransformEngineCue = [&](int32_t i) { calls.push_back("cue " + std::to_string(i)); };
    SnapshotSettings().PluginRackIntegration = true;
    SnapshotSettings().TransformEngineSnapshotControl = true;
    tConsoleSnapshot* S = L().Items(2);
    // All three scope bits stay set for both recalls, so the difference in the second one comes
    // from the safes alone.
    S->MiscScope = msLayout | msPluginRacks | msTransformEngine;
    S->Recall();
    // The order is part of the check: the integrations get the snapshot's position, 2, before the
    // active spill is cleared and the layout applied.
    EXPECT_EQ(calls, (std::vector<std::string>{"racks 2", "cue 2", "spill", "layout"}));

    calls.clear();
    L().WavesSafe = L().FourierSafe = true;
    S->Recall();
    EXPECT_EQ(calls, (std::vector<std::string>{"spill", "layout"}));
}

// ---- Output routing conflicts ----

constexpr uint16_t Socket1 = 0x4E00;   // first local output socket
// High byte 0x4E is 78, the group type for which the fixture below registers the output socket
// module.
constexpr uint16_t Socket2 = 0x4E01;

// The input channels also have an output routing module (14, route 254) and the local output
// sockets an output socket module (18, feeder 0).
class RouteRecallTest : public RecallSnapshotTest {
protected:
    // Starts from SnapshotFixture and registers the list services itself, because the module types
    // and definitions have to be in place before MakeConsole builds the channels from them. The
    // snapshot list is replaced after that. The titles and numbers are set because the conflict
    // message quotes them.
    void SetUp() override {
        SnapshotFixture::SetUp();
        tUpward<tListServices>::Register(&Lists);
        Factory.Types[1] = std::string("\x01\x04\x04\x0c\x0e", 5);
        Factory.Types[78] = std::string("\x12", 1);
        auto& outputRoute = Defs.Controller(254, 0, 2, 0);
        Defs.Module(14, 0, {&outputRoute});
        auto& feeder = Defs.Controller(0, 0, 2, 0);
        Defs.Module(18, 0, {&feeder});
        MakeConsole();
        ReplaceSnapshotList(nullptr);
        ScopeEverything();
        for (auto [id, n, title] : {std::tuple<uint16_t, uint16_t, const char*>{In1, 1, "Vocal"}, {In2, 2, "Guitar"},
                                    {Socket1, 1, "Stage L"}, {Socket2, 2, "Stage R"}}) {
            Ch(id).DataRec.nLogicalChannel = n;
            Ch(id).DataRec.Title = std::string(title);
        }
    }
    // The feeder value of an output socket fed by the channel's output module.
    static float FedBy(uint16_t Channel) { return BitsSingle(static_cast<int32_t>(uint32_t(Channel) << 16)); }
    // The route value of a channel's output to a socket.
    static float RouteTo(uint16_t Socket) { return BitsSingle(static_cast<int32_t>(uint32_t(Socket) << 16)); }
    void Set(tController& c, float v) { c.Value = c.OutputValue = c.NextValue = v; }
    // Routes are whole numbers carried in the bits of a float: FedBy(0x0101) has the pattern
    // 0x01010000. They are compared as bits because some patterns are NaN, which never equals
    // itself, and because 0 and -0 would count as equal.
    static uint32_t Bits(float v) { return std::bit_cast<uint32_t>(v); }
};

TEST_F(RouteRecallTest, ASocketFedByASafeChannelKeepsItsRouteAndTheFirstConflictIsShown) {
    testsupport::tFormCallsDouble forms;
    std::vector<std::string> shown;
    forms.OnShowInformation = [&](const std::string& Text, int32_t Screen) {
        shown.push_back(std::to_string(Screen) + ": " + Text);
    };
    // Stored: both sockets fed by Vocal. Live: both fed by Guitar, whose routes are safe.
    Set(C(Socket1, 18, 0, 0), FedBy(In1));
    Set(C(Socket2, 18, 0, 0), FedBy(In1));
    Take(nullptr, 100);
    Set(C(Socket1, 18, 0, 0), FedBy(In2));
    Set(C(Socket2, 18, 0, 0), FedBy(In2));
    // Makes the channel that feeds both sockets safe. Recalling either socket would take the feed
    // away from it, so both keep their live route.
    Ch(In2).DataRec.SnapshotSafe.set(240);

    L().RecallSnapshot(0);
    EXPECT_EQ(Bits(C(Socket1, 18, 0, 0).NextValue), Bits(FedBy(In2)));
    EXPECT_EQ(Bits(C(Socket2, 18, 0, 0).NextValue), Bits(FedBy(In2)));
    // Two sockets conflict but a single message is shown, and it names the first one: the channel
    // wanted by the snapshot, the socket, and the channel that holds it.
    EXPECT_EQ(shown, std::vector<std::string>{"0: Output Routing Conflict\r\nNot all output routes were recalled.\r\n"
                                              "The first conflict was with Ch1 - Vocal wanting to route to Stage L\r\n"
                                              "This is already in use by Ch2 - Guitar"});

    // Without the safe the routes come back and nothing is shown.
    shown.clear();
    // The same recall with the safe cleared, so the safe is shown to be the cause. The stored
    // message must be empty as well, or the conflict of the earlier recall could be reported
    // again.
    Ch(In2).DataRec.SnapshotSafe.reset();
    L().RecallSnapshot(0);
    EXPECT_EQ(Bits(C(Socket1, 18, 0, 0).NextValue), Bits(FedBy(In1)));
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(RecallState().RoutingConflictMessage.empty());
}

TEST_F(RouteRecallTest, SocketFeedersAreRecalledEvenWhenTheSocketModuleIsOutOfScope) {
    Set(C(Socket1, 18, 0, 0), FedBy(In1));
    tConsoleSnapshot* S = Take(nullptr, 100);
    Set(C(Socket1, 18, 0, 0), 0.0f);
    // This flag value keeps other modules from being recalled, as the scope cases show. The feeder
    // of an output socket is an exception and still comes back.
    ModuleOf(*S, Socket1, 18)->ScopeFlags = 4;
    S->Recall();
    EXPECT_EQ(Bits(C(Socket1, 18, 0, 0).NextValue), Bits(FedBy(In1)));
}

TEST_F(RouteRecallTest, AChannelsOutputRouteIsNotRecalledOntoASocketASafeChannelFeeds) {
    struct tCase {
        const char* Name;
        bool GuitarSafe;
        bool Recalled;
    } cases[] = {{"the feeding channel is safe", true, false}, {"the feeding channel is not safe", false, true}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Set(C(In1, 14, 0, 254), RouteTo(Socket1));
        Set(C(Socket1, 18, 0, 0), 0.0f);
        tConsoleSnapshot* S = Take(nullptr, 100);
        // With its values removed, the socket is not recalled itself. Whether the channel's route
        // comes back is then decided only by the check of its destination.
        ModuleOf(*S, Socket1, 18)->Data.clear();   // only the channel's route is stored
        Set(C(In1, 14, 0, 254), 0.0f);
        Set(C(Socket1, 18, 0, 0), FedBy(In2));
        // The second argument sets or clears the bit, so the second case also undoes the safe of
        // the first.
        Ch(In2).DataRec.SnapshotSafe.set(240, c.GuitarSafe);
        S->Recall();
        EXPECT_EQ(Bits(C(In1, 14, 0, 254).NextValue), Bits(c.Recalled ? RouteTo(Socket1) : 0.0f));
        // A destination check reports nothing.
        EXPECT_TRUE(RecallState().RoutingConflictMessage.empty());
    }
}

// ---- FX channels ----

class FXRecallTest : public RecallSnapshotTest {
protected:
    // The console already exists here. Module type 21 can still be defined afterwards, since its
    // modules are made later by AddFX or by a recall. The variant is the resource minus 32, so
    // resources 40 and 50 need the variants 8 and 18.
    void SetUp() override {
        RecallSnapshotTest::SetUp();
        auto& resource = Defs.Controller(128);
        auto& level = Defs.Controller(1);
        for (uint8_t variant : {0, 8, 18}) Defs.Module(21, variant, {&resource, &level});
        Effects.OnReprocessOtherInputs = [this](tModule& m) { Reprocessed.push_back(m.Channel()->DataRec.ID); };
        Forms.OnShowInformation = [this](const std::string& Text, int32_t) { Shown.push_back(Text); };
    }
    tGroup& FX() { return *Console()->FindGroup(ctFX); }
    // The logical numbers in the order of the group, so a test sees both the number given to a
    // channel and its place.
    std::vector<uint16_t> Numbers() {
        std::vector<uint16_t> n;
        for (const tChannel* c : FX()) n.push_back(c->DataRec.nLogicalChannel);
        return n;
    }
    // An FX channel holding the effect (its module made as a load makes it).
    tChannel& AddFX(uint16_t ID, int32_t Resource) {
        // True means that the channel still needs its effect built. The channel must therefore not
        // hold this effect yet.
        EXPECT_TRUE(RecallFXChannel(ID, Resource, 1));
        tChannel& ch = *Console()->FindChannelID(ID);
        // FX channels have no modules of their own type list: the effect is their only module.
        ch.Add(CreateModule(ch, MakeControlID(ctFX, static_cast<uint8_t>(ID & 0xFF), static_cast<uint8_t>(Resource - 32), 21, 0)));
        // The effect a channel holds is recognised by this resource value, so it is written to all
        // three fields, as if already processed.
        tController* r = ch.Items(0)->FindController(0, 128);
        r->Value = r->OutputValue = r->NextValue = static_cast<float>(Resource);
        ch.nAudioChannel = 40;
        return ch;
    }
    testsupport::tEffectCallsDouble Effects;
    testsupport::tFormCallsDouble Forms;
    std::vector<uint16_t> Reprocessed;
    std::vector<std::string> Shown;
};

TEST_F(FXRecallTest, ANewFXChannelTakesTheLowestFreeNumberInItsPlace) {
    for (uint16_t id : {0x0E01, 0x0E02, 0x0E04}) AddFX(id, 40);
    // Leaves a gap: the numbers are now 1, 2, 4. The next channel takes 3 and goes in at position
    // 2, ahead of the one numbered 4.
    FX().Items(2)->DataRec.nLogicalChannel = 4;
    EXPECT_TRUE(RecallFXChannel(0x0E05, 50, 2));
    EXPECT_EQ(Numbers(), (std::vector<uint16_t>{1, 2, 3, 4}));
    EXPECT_EQ(FX().Items(2)->DataRec.ID, 0x0E05);
    EXPECT_EQ(FX().Items(2)->DataRec.StereoMode, 2);
    EXPECT_EQ(FX().Items(2)->Count(), 0);   // the recall builds its effect
    FreeFXChannel(0x0E02, true);
    EXPECT_EQ(Console()->FindChannelID(0x0E02), nullptr);
    // Freeing a channel does not renumber those that remain. The gap stays until a new channel
    // fills it.
    EXPECT_EQ(Numbers(), (std::vector<uint16_t>{1, 3, 4}));
}

TEST_F(FXRecallTest, AnFXChannelHoldingTheEffectOnlyTakesTheWidth) {
    tChannel& ch = AddFX(0x0E01, 40);
    // False tells the caller that nothing has to be built: the resource is the same, so the module
    // stays and only the stereo mode changes.
    EXPECT_FALSE(RecallFXChannel(0x0E01, 40, 2));
    EXPECT_EQ(ch.DataRec.StereoMode, 2);
    EXPECT_EQ(ch.Count(), 1);
    // Another effect: its module goes, for the recall to build the new one.
    EXPECT_TRUE(RecallFXChannel(0x0E01, 50, 2));
    EXPECT_EQ(ch.Count(), 0);
}

TEST_F(FXRecallTest, AFullFXGroupRefusesAndWarnsOncePerRecall) {
    // Fills the group with IDs from 0x0E00 up. With a maximum of 64 the last one is 0x0E3F, so the
    // two IDs tried next are new channels and not repeats.
    for (uint16_t n = 0; n < MaxFXChannels; ++n) ASSERT_TRUE(RecallFXChannel(static_cast<uint16_t>(0x0E00 + n), 40, 1));
    EXPECT_FALSE(RecallFXChannel(0x0E40, 40, 1));
    EXPECT_FALSE(RecallFXChannel(0x0E41, 40, 1));
    // Two requests were refused but one warning is shown, so a recall with many effects does not
    // raise a message for each.
    EXPECT_EQ(Shown, std::vector<std::string>{"Some FX not recalled\r\nThe maximum of 64 effects are already in use"});
    EXPECT_EQ(FX().Count(), MaxFXChannels);
}

TEST_F(FXRecallTest, ARecallBuildsTheStoredEffectsAndFreesTheOthers) {
    // Only module type 21 is in scope for this group. That is enough for the recall to build and
    // free effects, and the last step clears it.
    FX().GlobalModuleRecallScope = 1u << 21;
    AddFX(0x0E01, 40);
    AddFX(0x0E02, 40);
    tConsoleSnapshot* S = Take(nullptr, 100);
    // The stored effects: the first channel's, and none on the second.
    S->Delete(S->FindChannelIndex(0x0E02));
    // Three situations are set up at once: 0x0E01 is stored but no longer live, 0x0E02 is live but
    // not stored, and 0x0E03 is live, not stored and safe.
    FreeFXChannel(0x0E01, true);
    AddFX(0x0E03, 50);
    Ch(0x0E03).DataRec.SnapshotSafe.set(240);   // safe: stays although the snapshot lacks it

    S->Recall();
    EXPECT_EQ(Console()->FindChannelID(0x0E02), nullptr);
    ASSERT_NE(Console()->FindChannelID(0x0E03), nullptr);
    tChannel* fx = Console()->FindChannelID(0x0E01);
    ASSERT_NE(fx, nullptr);
    ASSERT_EQ(fx->Count(), 1);
    EXPECT_EQ(fx->Items(0)->ID.Module, 21);
    EXPECT_EQ(fx->Items(0)->FindController(0, 128)->NextValue, 40.0f);
    // Only the channel that was rebuilt has its inputs processed again.
    EXPECT_EQ(Reprocessed, std::vector<uint16_t>{0x0E01});

    // With the FX group out of scope nothing is freed.
    FX().GlobalModuleRecallScope = 0;
    // With the safe removed, the scope alone keeps this channel from being freed.
    Ch(0x0E03).DataRec.SnapshotSafe.reset();
    S->Recall();
    EXPECT_NE(Console()->FindChannelID(0x0E03), nullptr);
}

// ---- Channel names ----

class NameRecallTest : public RecallSnapshotTest {
protected:
    // The label has to be defined before MakeConsole, so that the channels get a label control.
    // The tests build on a fresh list and take their own snapshots.
    void SetUp() override {
        SnapshotFixture::SetUp();
        tUpward<tListServices>::Register(&Lists);
        // The fader module also carries the channel's label (255).
        auto& fader = Defs.Controller(33, 0, 1, -150);
        auto& mute = Defs.Controller(34);
        auto& label = Defs.Controller(255);
        Defs.Module(12, 0, {&fader, &mute, &label});
        MakeConsole();
        ReplaceSnapshotList(nullptr);
        ScopeEverything();
    }
};

TEST_F(NameRecallTest, TheTitleComesBackWhenTheLabelIsRecalled) {
    struct tCase {
        const char* Name;
        // Gets the snapshot after it is taken and the live title after it is changed, so a case
        // can alter either side.
        void (*Change)(NameRecallTest&, tConsoleSnapshot&);
        bool Renamed;
    } cases[] = {
        {"label in scope", [](NameRecallTest&, tConsoleSnapshot&) {}, true},
        {"label parameter out of the group scope",
         [](NameRecallTest& T, tConsoleSnapshot&) { IncludeSet256(T.InputGroup().GlobalControllerRecallScope, 255, false); },
         false},
        {"fader module snapshot out of scope",
         [](NameRecallTest&, tConsoleSnapshot& S) { ModuleOf(S, In1, 12)->ScopeFlags = 4; }, false},
        {"channel safe", [](NameRecallTest& T, tConsoleSnapshot&) { T.Ch(In1).DataRec.SnapshotSafe.set(240); }, false},
        {"ignore scope", [](NameRecallTest& T, tConsoleSnapshot& S) {
             // The label parameter is removed from the group scope, as in the second case, but
             // here IgnoreScope on the module snapshot brings the title back.
             ModuleOf(S, In1, 12)->IgnoreScope = true;
             IncludeSet256(T.InputGroup().GlobalControllerRecallScope, 255, false);
         },
         true},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The cases narrow the group scope and set a safe, so both are opened again before the
        // next snapshot is taken.
        ScopeEverything();
        Ch(In1).DataRec.SnapshotSafe.reset();
        ASSERT_NE(Ch(In1).LabelControl, nullptr);
        // Stored as "Vocal" and live as "Spare". The title is channel data and not a controller
        // value, yet it follows the scope of the label parameter.
        Ch(In1).DataRec.Title = std::string("Vocal");
        tConsoleSnapshot* S = Take(nullptr, 100);
        Ch(In1).DataRec.Title = std::string("Spare");
        c.Change(*this, *S);
        S->Recall();
        EXPECT_EQ(Ch(In1).DataRec.Title.str(), c.Renamed ? "Vocal" : "Spare");
    }
}

// ---- Branded processing and insert racks ----

// A module whose processing runs or not as the test says.
class tProcessingModule : public moduletest::tRecordingModule {
public:
    using tRecordingModule::tRecordingModule;
    bool Active = false;
    bool ProcessingActive() const override { return Active; }
};

class tBrandedFactory : public moduletest::tPlainFactory {
public:
    std::unique_ptr<tModule> CreateModule(tChannel& Channel, const tControlID& ID) override {
        // Module types 26 to 30 must be tProcessingModule, because BrandedModule casts to it.
        // Other types are made by the plain factory.
        if (ID.Module >= 26 && ID.Module <= 30) return std::make_unique<tProcessingModule>(&Channel, ID);
        return tPlainFactory::CreateModule(Channel, ID);
    }
};

constexpr uint16_t Rack0 = 0x1800;
constexpr uint16_t Rack1 = 0x1801;

// A console of a model with branded processing and insert racks: inputs carry branded pre-amp,
// filter and EQ modules (26, 27, 28; "on" is parameter 2, the filters also in band 1), insert
// racks a rack module (31: type 128, stereo link 63).
class BrandedRecallTest : public RecallSnapshotTest {
protected:
    // The factory, module types, definitions and console type are all set before NewConsole, which
    // builds the channels. The console is made here directly instead of through MakeConsole, so
    // that it gets the console type and channel counts of this fixture.
    void SetUp() override {
        SnapshotFixture::SetUp();
        tUpward<tListServices>::Register(&Lists);
        Previous = tUpward<tModuleFactory>::Register(&Branded);
        Branded.Types[1] = std::string("\x01\x04\x04\x0c\x1a\x1b\x1c", 7);
        Branded.Types[ctCargoRack] = std::string("\x1f", 1);
        auto& on = Defs.Controller(2);
        auto& on1 = Defs.Controller(2, 1);
        Defs.Module(26, 0, {&on});
        Defs.Module(27, 0, {&on, &on1});
        Defs.Module(28, 0, {&on});
        auto& type = Defs.Controller(128);
        auto& link = Defs.Controller(63);
        Defs.Module(31, 0, {&type, &link});
        Session().ConsoleType = 27;
        Session().Console = ::testsupport::NewConsole(::testsupport::ConsoleRecOf({.Inputs = {2}, .Auxes = {2}, .Groups = {2}}));
        ReplaceSnapshotList(nullptr);
        ScopeEverything();
        Effects.OnRecallCargoRack = [this](tChannel& ch, uint8_t Source, uint8_t Code) {
            Racks.push_back(moduletest::tRecordingModule::Hex4(ch.DataRec.ID) + " " + std::to_string(Source) + " " +
                            std::to_string(Code));
        };
    }
    void TearDown() override {
        // The factory is a member of the test, so the previous one has to be put back before the
        // object is destroyed.
        tUpward<tModuleFactory>::Register(Previous);
        RecallSnapshotTest::TearDown();
    }
    // The cast is to a reference, so a module of another class throws std::bad_cast instead of
    // giving a null pointer.
    tProcessingModule& BrandedModule(uint8_t Type) { return dynamic_cast<tProcessingModule&>(*Ch(In1).FindFirstModule(Type)); }
    void SetOn(uint8_t Type, uint8_t Band, float v) {
        tController& c = C(In1, Type, Band, 2);
        c.Value = c.OutputValue = c.NextValue = v;
    }
    void SetRack(uint16_t ID, float Type, float Link) {
        tController& t = C(ID, 31, 0, 128);
        tController& l = C(ID, 31, 0, 63);
        t.Value = t.OutputValue = t.NextValue = Type;
        l.Value = l.OutputValue = l.NextValue = Link;
        // The subtype in the channel data is kept equal to the type controller, so that the live
        // rack is consistent before a recall compares types.
        Ch(ID).DataRec.ModuleSubType = static_cast<uint8_t>(Type);
    }

    tBrandedFactory Branded;
    tModuleFactory* Previous = nullptr;
    testsupport::tEffectCallsDouble Effects;
    std::vector<std::string> Racks;
};

TEST_F(BrandedRecallTest, BrandedProcessingSwitchedOffIsRecalledFirst) {
    struct tCase {
        const char* Name;
        uint8_t ActiveType;    // the live branded module that processes; 0 none
        // The filter has its switch in two bands. It counts as stored off only when both are off,
        // so a 1 here stops the early recall even though band 0 is stored off.
        float StoredFilterBand1;
        bool FilterOutOfScope;
        // Recalled at once: the pre-amp (26), the filter (27), the EQ (28).
        std::array<bool, 3> Recalled;
    } cases[] = {
        {"active and stored off", 27, 0, false, {true, true, false}},
        {"a band stored on", 27, 1, false, {false, false, false}},
        {"nothing processing", 0, 0, false, {false, false, false}},
        {"the processing module out of scope", 27, 0, true, {false, false, false}},
        // Walked from the last module: whichever module of the run processes counts.
        {"the first of the run processing", 26, 0, false, {true, false, false}},
        {"the last of the run processing", 28, 0, false, {true, true, true}},
        {"the first processing, another out of scope", 26, 0, true, {true, false, false}},
    };
    // The walk runs 28, 27, 26 and starts recalling at the module that processes. With 27 active,
    // 28 has already been passed, so only 27 and 26 are switched off. With 28 active all three
    // are. A processing module that is out of scope does not start it.
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        for (uint8_t t : {26, 27, 28}) SetOn(t, 0, 0);
        SetOn(27, 1, c.StoredFilterBand1);
        tConsoleSnapshot* S = Take(nullptr, 100);
        if (c.FilterOutOfScope) ModuleOf(*S, In1, 27)->ScopeFlags = 4;
        for (uint8_t t : {26, 27, 28}) {
            SetOn(t, 0, 1);
            // Just one module processes, or none when the active type is 0, although all three are
            // switched on.
            BrandedModule(t).Active = t == c.ActiveType;
        }
        SetOn(27, 1, 1);

        // Only one step of a recall is called, so the state that a full recall would set is set by
        // hand and reset right after.
        RecallState().RecallInProgress = true;
        RecallState().RecallSnapshot = S;
        S->DeallocateVantleProcessing();
        RecallState() = tRecallState{};
        // The processing module and the modules before it are recalled at once; those after it
        // were passed while nothing processed yet.
        for (uint8_t t : {26, 27, 28})
            EXPECT_EQ(C(In1, t, 0, 2).NextValue, c.Recalled[t - 26] ? 0.0f : 1.0f) << int(t);
        // Clears the values still requested, so they cannot reach the next case.
        ProcessInputQueue();
    }
}

TEST_F(BrandedRecallTest, InsertRacksChangingTheirTypeGetNewEngineChannels) {
    struct tCase {
        const char* Name;
        float StoredType, StoredLink, LiveType;
        bool Safe;
        std::vector<std::string> Recalled;
        // The second rack keeps its engine channel, 11, unless the stored link makes it part of a
        // pair. Then it is released with the first and reads -1.
        int32_t Rack1Engine;
    } cases[] = {
        {"another type", 5, 0, 3, false, {"1800 3 5"}, 11},
        {"the same type", 3, 0, 3, false, {}, 11},
        {"a stereo pair of another type", 5, 1, 3, false, {"1800 3 133", "1801 3 133"}, -1},
        {"a safe rack", 5, 0, 3, true, {}, 11},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Racks.clear();
        SetRack(Rack0, c.StoredType, c.StoredLink);
        SetRack(Rack1, c.StoredType, c.StoredLink);
        tConsoleSnapshot* S = Take(nullptr, 100);
        // Only the first rack is changed after the snapshot, and its live link is off. In the
        // stereo case the second rack already has the stored type but is still recalled, because
        // the stored link joins the two. Code 133 is 128 + 5, the type with 128 added for the
        // pair.
        SetRack(Rack0, c.LiveType, 0);
        // Every other rack holds its engine channels and keeps its type.
        tGroup& racks = *Console()->FindGroup(ctCargoRack);
        // A rack without an engine channel could be recalled for that reason alone, so the others
        // are given one and the log shows just the racks under test.
        for (int i = 2; i < racks.Count(); ++i) racks.Items(i)->nAudioChannel = 20 + i;
        Ch(Rack0).nAudioChannel = 10;
        Ch(Rack1).nAudioChannel = 11;
        Ch(Rack0).DataRec.SnapshotSafe.set(240, c.Safe);
        S->Recall();
        EXPECT_EQ(Racks, c.Recalled);
        // A recalled rack loses its engine channel (-1) so that it can get new ones. A rack that
        // was not recalled keeps the 10 set above.
        EXPECT_EQ(Ch(Rack0).nAudioChannel, c.Recalled.empty() ? 10 : -1);
        EXPECT_EQ(Ch(Rack1).nAudioChannel, c.Rack1Engine);
        Ch(Rack0).DataRec.SnapshotSafe.reset();
    }
}

// ---- Input gain tracking ----

class tInputFactory : public moduletest::tPlainFactory {
public:
    std::unique_ptr<tModule> CreateModule(tChannel& Channel, const tControlID& ID) override {
        // The trim correction needs a real input module, so type 1 is not left to the plain
        // factory.
        if (ID.Module == 1) return std::make_unique<tInputModule>(&Channel, ID);
        return tPlainFactory::CreateModule(Channel, ID);
    }
};

constexpr uint16_t Mic1 = 0x1C00;   // first local input socket

// Inputs whose input module has its source route (0), trim (1) and gain tracking (20); local
// input sockets whose socket module has its analog gain (134).
class GainTrackingTest : public RecallSnapshotTest {
protected:
    // Replaces the fixture's input module with one that has a route, a trim and a tracking switch.
    // As before, factory, types and console type have to be set before the console is built.
    void SetUp() override {
        SnapshotFixture::SetUp();
        tUpward<tListServices>::Register(&Lists);
        Previous = tUpward<tModuleFactory>::Register(&Inputs);
        Inputs.Types[1] = std::string("\x01\x0c", 2);
        Inputs.Types[ctLocalSocketInputs] = std::string("\x11", 1);
        auto& route = Defs.Controller(0, 0, 2, 0);
        auto& trim = Defs.Controller(1);
        auto& track = Defs.Controller(20);
        Defs.Module(1, 2, {&route, &trim, &track});
        auto& fader = Defs.Controller(33, 0, 1, -150);
        Defs.Module(12, 0, {&fader});
        auto& gain = Defs.Controller(134);
        Defs.Module(17, 0, {&gain});
        Session().ConsoleType = 14;
        Session().Console = ::testsupport::NewConsole(::testsupport::ConsoleRecOf({.Inputs = {2}, .Auxes = {2}, .Groups = {2}}));
        ReplaceSnapshotList(nullptr);
        ScopeEverything();
    }
    void TearDown() override {
        // Puts the earlier factory back while this one still exists.
        tUpward<tModuleFactory>::Register(Previous);
        RecallSnapshotTest::TearDown();
    }
    static void Set(tController& c, float v) { c.Value = c.OutputValue = c.NextValue = v; }

    tInputFactory Inputs;
    tModuleFactory* Previous = nullptr;
};

TEST_F(GainTrackingTest, TheTrimMakesUpForASocketGainTheRecallLeavesAlone) {
    struct tCase {
        const char* Name;
        bool Tracking, Option, SocketGainInGroupScope, StoredGainOutOfScope;
        // The trim expected is the stored trim plus the stored gain less the live gain: 2 + (10 -
        // 4) = 8. When the socket gain is recalled too, or tracking is off, it stays at the stored
        // 2.
        float Trim;
    } cases[] = {
        {"socket gain not recalled", true, true, false, false, 2.0f + (10.0f - 4.0f)},
        {"socket gain recalled with the snapshot", true, true, true, false, 2.0f},
        {"stored socket gain out of scope", true, true, true, true, 8.0f},
        {"tracking off on the channel", false, true, false, false, 2.0f},
        {"tracking option off", true, false, false, false, 2.0f},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ScopeEverything();
        // Points the input at the microphone socket, with the socket's ID in the upper 16 bits.
        // Through this route the recall finds the gain to compare.
        Set(C(In1, 1, 0, 0), BitsSingle(static_cast<int32_t>(uint32_t(Mic1) << 16)));
        Set(C(In1, 1, 0, 1), 2.0f);
        Set(C(In1, 1, 0, 20), c.Tracking ? 1.0f : 0.0f);
        Set(C(Mic1, 17, 0, 134), 10.0f);
        tConsoleSnapshot* S = Take(nullptr, 100);
        // The group lets the gain through but the stored record does not. The live gain stays at
        // 4, so the trim must make up the difference just as in the first case.
        if (c.StoredGainOutOfScope) Record(*S, Mic1, 17, 0, 134).Flags = 4;
        // Changed after the snapshot was taken: stored 10, live 4. The trim itself is not moved,
        // so any change in it comes from the correction.
        Set(C(Mic1, 17, 0, 134), 4.0f);
        tGroup& sockets = *Console()->FindGroup(ctLocalSocketInputs);
        // Scopes only build up within one case, because ScopeEverything at the top of the loop
        // opens them again.
        if (!c.SocketGainInGroupScope) sockets.GlobalModuleRecallScope &= ~(1u << 17);
        L().AutoUpdateOptions = c.Option ? 4 : 0;
        S->Recall();
        EXPECT_EQ(C(In1, 1, 0, 1).NextValue, c.Trim);
        // Processes the requested values now, so none is still pending when the next case sets its
        // own.
        ProcessInputQueue();
    }
}

} // namespace zx::snaptest

}  // namespace

}  // namespace zx::test_SnapshotRecallTest
