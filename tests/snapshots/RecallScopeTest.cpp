// The recall scope commands of one stored snapshot.
#include <gtest/gtest.h>

#include "snapshots/RecallScope.h"
#include "tests/LogCaptureSupport.h"
#include "tests/snapshots/ScopeTestSupport.h"
#include "tests/snapshots/SnapshotTestSupport.h"

namespace zx::test_RecallScopeTest {

namespace {
using namespace ::zx::snaptest;

constexpr uint16_t In1 = 0x0101;
constexpr uint16_t In2 = 0x0102;

class RecallScopeTest : public SnapshotListFixture {
protected:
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
    ModuleRecallScopeCommand(nullptr, rsModuleRecallScope, -1, (In1 << 16) | (12 << 8), false);
    EXPECT_EQ(FaderFlags(*s, In1) & 4, 0);
    ModuleRecallScopeCommand(nullptr, rsModuleRecallScope, 0, (In1 << 16) | (12 << 8), false);
    EXPECT_EQ(FaderFlags(*s, In1) & 4, 4);
    EXPECT_EQ(FaderFlags(*s, In2) & 4, 0);
    // A channel-type target reaches every input; bit 0 puts the module back in scope.
    ModuleRecallScopeCommand(nullptr, rsModuleRecallScope, 0, (1 << 16) | (12 << 8), false);
    ModuleRecallScopeCommand(nullptr, rsModuleRecallScope, 0, (1 << 16) | (12 << 8) | 1, false);
    EXPECT_EQ(FaderFlags(*s, In1) & 4, 0);
    ModuleRecallScopeCommand(nullptr, rsModuleRecallScope, 0, (1 << 16) | (12 << 8), false);
    EXPECT_EQ(FaderFlags(*s, In1) & 4, 4);
    EXPECT_EQ(FaderFlags(*s, In2) & 4, 4);
}


// ---- Targets: every command reaches the channels its target names ----

using ::zx::scopetest::ScopeFixture;
using IDs = std::vector<uint16_t>;

int32_t ModuleValue(uint32_t Target, uint8_t Module, bool In) {
    return static_cast<int32_t>(Target << 16 | static_cast<uint32_t>(Module) << 8 | (In ? 1u : 0u));
}
int32_t ControllerIndex(uint32_t Target, int32_t Snapshot) { return static_cast<int32_t>(Target << 16) | Snapshot; }
int32_t ControllerValue(uint8_t Module, uint8_t Param, bool In, uint8_t Band = 0) {
    return static_cast<int32_t>((In ? 1u << 24 : 0u) | static_cast<uint32_t>(Band) << 16 |
                                static_cast<uint32_t>(Module) << 8 | Param);
}

class ScopeCommandsTest : public ScopeFixture {};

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
    const struct {
        uint16_t Section, SubID;
        uint8_t Bit;
        bool Controller;
    } commands[] = {{1814, 1, 2, false}, {1814, 3, 2, true}, {1815, 2, 1, false}, {1815, 4, 1, true}};
    for (const auto& c : cases)
        for (const auto& k : commands) {
            SCOPED_TRACE(::testing::Message() << c.Name << " " << k.Section << "/" << k.SubID);
            ReplaceSnapshotList(nullptr);
            tConsoleSnapshot* s = Take(100);
            if (k.Controller)
                CommandList().Execute(k.Section, k.SubID, ControllerIndex(c.Target, 0), ControllerValue(12, 33, false),
                                      false);
            else
                CommandList().Execute(k.Section, k.SubID, 0, ModuleValue(c.Target, 12, false), false);
            EXPECT_EQ(Flagged(*s, 12, k.Controller ? 33 : 0, k.Bit), c.Changed);
            // Only the one bit, only the one parameter.
            EXPECT_EQ(Flagged(*s, 12, k.Controller ? 33 : 0, static_cast<uint8_t>(3 - k.Bit)), IDs{});
            if (k.Controller) EXPECT_EQ(Flagged(*s, 12, 34, k.Bit), IDs{});
            EXPECT_TRUE(SnapshotGlobals().SnapshotsModified);
            SnapshotGlobals().SnapshotsModified = false;
        }
}

TEST_F(ScopeCommandsTest, InheritCommandsTakeTheTypeAsItIsAndOnlyControllersCarryTheLegs) {
    tConsoleSnapshot* s = Take(100);
    CommandList().Execute(1815, usModuleInheritScope, 0, ModuleValue(0x0600, 12, false) | 0x80, false);
    EXPECT_EQ(Flagged(*s, 12, 0, 0), IDs{0x0600});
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
    CommandList().Execute(1815, usModuleInheritScope, -1, ModuleValue(0, 4, false) | 0x80, false);
    EXPECT_EQ(L().Aliases->Items(0)->Items(L().Aliases->Items(0)->FindModuleIndex(4))->ScopeFlags & 1, 1);
    EXPECT_EQ(Flagged(*s, 4, 0, 0), IDs{});
}

TEST_F(ScopeCommandsTest, ScopeBitsLandInTheStoredRecordsAndSurviveSaveAndLoad) {
    tConsoleSnapshot* s = Take(100);
    // The fader module's own recall bit does not outlive a load (its levels are scoped by
    // parameter), so the module is left out of the auto-update scope and the EQ out of recall.
    CommandList().Execute(1815, usModuleUpdateScope, 0, ModuleValue(0x0100, 12, false), true);
    CommandList().Execute(1814, rsModuleRecallScope, 0, ModuleValue(0x0100, 4, false), true);
    CommandList().Execute(1815, usControllerUpdateScope, ControllerIndex(0x0100, 0), ControllerValue(12, 34, false),
                          true);
    CommandList().Execute(1815, usControllerInheritScope, ControllerIndex(0x0100, 0), ControllerValue(12, 33, false),
                          true);
    EXPECT_EQ(PassedOn, (std::vector<std::string>{"1815/2 0 16780288", "1814/1 0 16778240",
                                                  "1815/4 16777216 3106",
                                                  "1815/6 16777216 3105"}));
    tModuleSnapshot* m = ModuleOf(*s, 0x0100, 12);
    // Time and values fixed, so that the record can be written out here.
    m->TimeStored = 0;
    m->Data[0].Value = 1.0f;
    m->Data[1].Value = -2.0f;
    tPXStream out;
    m->Store(out);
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

    tPXStream saved;
    saved.Context.FileVersion = ProgramVersion().Build;
    L().Store(saved);
    tPXStream in(saved.Bytes());
    in.Context.FileVersion = ProgramVersion().Build;
    auto loaded = tSnapshotList::Load(in);
    tPXStream again;
    again.Context.FileVersion = ProgramVersion().Build;
    loaded->Store(again);
    EXPECT_EQ(ToHex(again.Bytes()), ToHex(saved.Bytes()));
    EXPECT_EQ(ModuleOf(*loaded->Items(0), 0x0100, 12)->ScopeFlags, 2);
    EXPECT_EQ(ModuleOf(*loaded->Items(0), 0x0100, 4)->ScopeFlags, 4);
    EXPECT_EQ(RecordOf(*loaded->Items(0), 0x0100, 12, 34)->Flags, 2);
}

} // namespace

} // namespace zx::test_RecallScopeTest
