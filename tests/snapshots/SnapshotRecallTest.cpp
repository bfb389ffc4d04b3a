// Recall of snapshots: scopes and safes at every level, automation modes and touch, preset
// recall, crossfades, the snapshot list's current rows, undo, changed-since-snapshot, relays,
// the MIDI control change and the console-wide steps of a console recall.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "foundation/ChannelServices.h"
#include "foundation/Globals_Models.h"
#include "foundation/SharedState.h"
#include "tests/snapshots/SnapshotTestSupport.h"

namespace zx::snaptest {
namespace {

constexpr uint16_t In1 = 0x0101;
constexpr uint16_t In2 = 0x0102;

class SnapshotRecallTest : public SnapshotListFixture {
public:
    void SetUp() override {
        SnapshotListFixture::SetUp();
        // Every group recalls everything unless a case says otherwise.
        for (tGroup* g : *Console()) {
            g->GlobalModuleRecallScope = 0xFFFFFFFF;
            g->GlobalControllerRecallScope = FullSet256();
        }
    }

    tChannel& Ch(uint16_t ID) { return *Console()->FindChannelID(ID); }
    tController& C(uint16_t ID, uint8_t Module, uint8_t Band, uint8_t Parameter) {
        return *Ch(ID).FindController(Module, Band, Parameter);
    }
    tGroup& InputGroup() { return *Console()->FindGroup(ctInputs); }

    // Every controller of the console moved away from the value it had when the snapshot was
    // taken (old + 1000), as a user would have moved them.
    void MoveEverything() {
        Console()->ForEachModule([](tModule& m) {
            for (tController* c : m) c->Value = c->OutputValue = c->NextValue = c->Value + 1000.0f;
        });
    }

    static tModuleSnapshot* ModuleOf(tConsoleSnapshot& S, uint16_t Channel, uint8_t Type) {
        tChannelSnapshot* cs = ChannelOf(S, Channel);
        const int i = cs ? cs->FindModuleIndex(Type) : -1;
        return i < 0 ? nullptr : cs->Items(i);
    }
    static tControllerSnapshot& Record(tConsoleSnapshot& S, uint16_t Channel, uint8_t Module, uint8_t Band,
                                       uint8_t Parameter) {
        tModuleSnapshot* M = ModuleOf(S, Channel, Module);
        return M->Data[static_cast<size_t>(M->FindControllerIndex(Band, Module, Parameter))];
    }
};

// ---- Scopes, safes, touch and automation modes ----

struct tScopeCase {
    const char* Name;
    void (*Change)(SnapshotRecallTest&, tConsoleSnapshot&);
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
         IncludeSet256(T.InputGroup().GlobalControllerRecallScope, 3, false);
     },
     false, true, true, true},
    {"ChannelSafe", [](SnapshotRecallTest& T, tConsoleSnapshot&) { T.Ch(In1).DataRec.SnapshotSafe.set(240); }, false,
     false, false, true},
    {"IgnoreScopeOverridesFlagsAndGroupButNotOtherModules",
     [](SnapshotRecallTest& T, tConsoleSnapshot& S) {
         tModuleSnapshot* M = SnapshotRecallTest::ModuleOf(S, In1, 4);
         M->ScopeFlags = 4;
         SnapshotRecallTest::Record(S, In1, 4, 0, 3).Flags = 4;
         M->IgnoreScope = true;
         T.InputGroup().GlobalModuleRecallScope = 1u << 4;
     },
     true, true, false, false},
    {"IgnoreScopeOverridesAChannelSafe",
     [](SnapshotRecallTest& T, tConsoleSnapshot& S) {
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
};

class RecallScopes : public SnapshotRecallTest, public ::testing::WithParamInterface<tScopeCase> {};

TEST_P(RecallScopes, DecideWhatIsRecalled) {
    const tScopeCase& c = GetParam();
    tConsoleSnapshot* S = Take(nullptr, 100);
    const float gain = C(In1, 4, 0, 3).Value, freq = C(In1, 4, 0, 4).Value, fader = C(In1, 12, 0, 33).Value;
    const float other = C(In2, 12, 0, 33).Value;
    MoveEverything();
    c.Change(*this, *S);
    S->Recall();
    // What the recall asked for (in play mode the automation value then wins on processing).
    EXPECT_EQ(C(In1, 4, 0, 3).NextValue == gain, c.EQGainRecalled);
    EXPECT_EQ(C(In1, 4, 0, 4).NextValue == freq, c.EQFreqRecalled);
    EXPECT_EQ(C(In1, 12, 0, 33).NextValue == fader, c.FaderRecalled);
    EXPECT_EQ(C(In2, 12, 0, 33).NextValue == other, c.OtherFaderRecalled);
    // A recall leaves no trace of itself.
    EXPECT_FALSE(RecallState().RecallInProgress);
    EXPECT_EQ(RecallState().RecallSnapshot, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, RecallScopes, ::testing::ValuesIn(ScopeCases),
                         [](const ::testing::TestParamInfo<tScopeCase>& i) { return std::string(i.param.Name); });

} // namespace
} // namespace zx::snaptest
