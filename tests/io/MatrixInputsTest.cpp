// The matrix inputs' node assignments and their joint edits: assigning all and clearing, a
// step on the levels' response tables (with the send switched on as it leaves -150 dB), the
// on switches following the first node, the numeric entry's texts and values, and "Matrix Safe".
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Globals_Names.h"
#include "io/MatrixInputs.h"
#include "modules/SendModules.h"
#include "tests/modules/ModuleFactoryTestSupport.h"
#include "tests/upward/LinkCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_MatrixInputsTest {

namespace {

using Msgs = std::vector<std::string>;

// Gives each test a new model console with three matrix inputs and twelve matrix outputs. Tests
// change nodes through Set or the node functions, then read OutputValue back from the send's
// controllers.
class MatrixInputsTest : public factorytest::ProcessingModulesFixture {
protected:
    void SetUp() override {
        ProcessingModulesFixture::SetUp();
        BuildModelConsole(20, false, [](tConsoleRec& r) {
            r.nMatrixInputs = 3;
            // The counts are built into the expectations: twelve outputs make the full assignment
            // mask 0xFFF, and three inputs leave entries 3 to 63 at zero.
            r.nMatrixOutputs = 12;
        });
        // The "Matrix Safe" test reaches its code through CommandList, so the section has to be
        // registered before any test body runs.
        RegisterMatrixInputsCommands();
        Links.RecordPassedOn(Passed);
    }
    // Input and Output count from zero. The channel ID holds the channel kind in its high byte and
    // the index in its low byte, and the output picks the matrix send module within that channel.
    tMatrixSendModule& Send(int32_t Input, int32_t Output) {
        tChannel* ch = Session().Console->FindChannelID(static_cast<uint16_t>(ctMatrixInputs * 256 + Input));
        EXPECT_NE(ch, nullptr);
        auto* m = ch ? dynamic_cast<tMatrixSendModule*>(ch->FindModule(mtMatrixSend, static_cast<uint8_t>(Output))) : nullptr;
        EXPECT_NE(m, nullptr) << Input << " " << Output;
        return *m;
    }
    // Drains the input queue as well, so the next line of a test can rely on the new OutputValue.
    static void Set(tController& C, float V) {
        C.SetFromSurfaceNow(false, V);
        ProcessInputQueue();
    }
    testsupport::tLinkCallsDouble Links;
    Msgs Passed;
};

TEST_F(MatrixInputsTest, AssigningAllTakesEverySendOfEveryInputAndClearingEmptiesThem) {
    ASSERT_EQ(Session().Console->ChannelCount(ctMatrixInputs), 3);
    int32_t announced = 0;
    // Counts announcements per call, not per node: assigning all 36 nodes adds one, and clearing
    // them adds one more.
    const tSubscription s = MatrixInputsChanged().Subscribe([&] { ++announced; });
    SetAllNodeAssignments(true);
    for (int32_t n = 0; n < 64; ++n)
        EXPECT_EQ(MatrixInputsState().NodeAssignments[static_cast<size_t>(n)], n < 3 ? 0xFFFu : 0u) << n;
    EXPECT_TRUE(AnyNodeAssigned());
    SetAllNodeAssignments(false);
    EXPECT_FALSE(AnyNodeAssigned());
    EXPECT_EQ(announced, 2);
    // Numbers outside the sets are ignored.
    SetNodeAssigned(64, 0, true);
    SetNodeAssigned(0, 64, true);
    SetNodeAssigned(-1, 3, true);
    EXPECT_FALSE(AnyNodeAssigned());
}

TEST_F(MatrixInputsTest, ALevelStepMovesEveryAssignedNodeOnItsTableAndOpensASendLeavingOff) {
    tMatrixSendModule& a = Send(0, 3);
    tMatrixSendModule& b = Send(2, 7);
    ASSERT_NE(a.GainControl, nullptr);
    ASSERT_NE(a.GainControl->CurrentResponseLUT, nullptr);
    const tResponseLUT& table = *a.GainControl->CurrentResponseLUT;
    Set(*a.GainControl, -150);
    Set(*a.OnControl, 0);
    // Starting exactly on a table entry lets the later checks name the result by index, 101 and
    // then 98.
    Set(*b.GainControl, table[100]);
    SetNodeAssigned(0, 3, true);
    SetNodeAssigned(2, 7, true);
    // The first argument is the number of table steps. The lowest place is the exception: one step
    // up takes node a from 0 to 2, while node b goes from 100 to 101.
    NodeControl(1, false, 0);
    ProcessInputQueue();
    // From the table's first place a step up lands on the third.
    EXPECT_EQ(a.GainControl->OutputValue, table[2]);
    EXPECT_EQ(a.OnControl->OutputValue, 1);
    EXPECT_EQ(b.GainControl->OutputValue, table[101]);
    // Three steps down from index 2 would pass the start of the table, so node a stops at 0; node
    // b goes from 101 to 98.
    NodeControl(-3, false, 0);
    ProcessInputQueue();
    EXPECT_EQ(a.GainControl->OutputValue, table[0]);
    EXPECT_EQ(b.GainControl->OutputValue, table[98]);
    // A node that is not assigned keeps its level.
    EXPECT_EQ(Send(1, 3).GainControl->OutputValue, Send(1, 3).GainControl->DefaultValue);
}

// A step of 0 works the on switches: all assigned nodes take the opposite of the first node's
// state. Nodes are met input by input, so output 1 of input 0 comes before output 0 of input 1.
TEST_F(MatrixInputsTest, OnSwitchesAllFollowTheFirstNodeMet) {
    struct tCase {
        float First, Second, Third, After;
    };
    // The first case would give 0, 0, 1 if each node toggled by itself, and all 1 if input 1's
    // node were met first. The second would give all 0 if the last node decided.
    for (const tCase& c : {tCase{1, 1, 0, 0}, tCase{0, 1, 1, 1}}) {
        Set(*Send(0, 1).OnControl, c.First);
        Set(*Send(0, 5).OnControl, c.Second);
        Set(*Send(1, 0).OnControl, c.Third);
        SetAllNodeAssignments(false);
        SetNodeAssigned(0, 1, true);
        SetNodeAssigned(0, 5, true);
        SetNodeAssigned(1, 0, true);
        NodeControl(0, false, 0);
        ProcessInputQueue();
        for (tMatrixSendModule* m : {&Send(0, 1), &Send(0, 5), &Send(1, 0)})
            EXPECT_EQ(m->OnControl->OutputValue, c.After) << c.First;
    }
}

TEST_F(MatrixInputsTest, NumericEntryTextsAreReadOnTheirPage) {
    struct tCase {
        const char* Text;
        const char* Units;
        bool Delays, Absolute;
        std::optional<float> Value;
    };
    // Absolute levels are held to -150..10 dB, so "20" gives 10, while a relative "20" stays 20.
    // Delays come out in seconds: "100" mS is 0.1, and "343.2" M is 1.0 at 343.2 metres a second.
    // An absolute "-0.2" delay rises to 0, but a relative one keeps its sign.
    const tCase cases[] = {
        {"OFF", "dB", false, true, -150.0f}, {"off", "dB", false, false, -150.0f}, {"20", "dB", false, true, 10.0f},
        {"-200", "dB", false, true, -150.0f}, {"20", "dB", false, false, 20.0f}, {"5x", "dB", false, true, std::nullopt},
        {"", "dB", false, true, std::nullopt}, {"100", "mS", true, true, 0.1f},  {"-0.2", "", true, false, -0.2f},
        {"-0.2", "", true, true, 0.0f},        {"5", "", true, false, 1.3f},     {"343.2", "M", true, true, 1.0f},
        // Texts the number reader takes but that are no value.
        {"nan", "dB", false, true, std::nullopt}, {"inf", "mS", true, true, std::nullopt},
        {"-INF", "dB", false, false, std::nullopt},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Text);
        const std::optional<float> v = ParseNodeEntry(c.Text, c.Units, c.Delays, c.Absolute);
        // Stops the test on a mismatch, because the comparison below reads c.Value whenever v
        // holds a value.
        ASSERT_EQ(v.has_value(), c.Value.has_value());
        if (v) { EXPECT_FLOAT_EQ(*v, *c.Value); }
    }
}

TEST_F(MatrixInputsTest, EnteredValuesGoToEveryAssignedNodeRelativeOrAbsolute) {
    tMatrixSendModule& a = Send(0, 2);
    tMatrixSendModule& b = Send(1, 2);
    SetNodeAssigned(0, 2, true);
    SetNodeAssigned(1, 2, true);
    Set(*a.GainControl, 8);
    Set(*b.GainControl, -20);
    // The last argument means relative here, the opposite sense to the last argument of
    // ParseNodeEntry. 8 + 5 is held at the 10 dB top, and -20 + 5 gives -15.
    ApplyNodeEntry(5, false, true);
    ProcessInputQueue();
    EXPECT_EQ(a.GainControl->OutputValue, 10);
    EXPECT_EQ(b.GainControl->OutputValue, -15);
    ApplyNodeEntry(-150, false, false);
    ProcessInputQueue();
    EXPECT_EQ(a.GainControl->OutputValue, -150);
    // Delays: relative stays within 0..1.3 s.
    ASSERT_NE(a.DelayControl, nullptr);
    Set(*a.DelayControl, 0.1f);
    Set(*b.DelayControl, 1.2f);
    // Node a would reach -0.1 and is held at 0; node b drops from 1.2 to 1.0, the starting point
    // for the next entry.
    ApplyNodeEntry(-0.2f, true, true);
    ProcessInputQueue();
    EXPECT_EQ(a.DelayControl->OutputValue, 0);
    // Node b would reach 1.5 and is held at 1.3.
    ApplyNodeEntry(0.5f, true, true);
    ProcessInputQueue();
    EXPECT_FLOAT_EQ(b.DelayControl->OutputValue, 1.3f);
}

TEST_F(MatrixInputsTest, MatrixSafeMarksEveryMatrixInputAndIsPassedOn) {
    // The flags are stored: a change marks the session modified, the same setting again does not.
    const struct {
        int32_t Value;
        bool Marks;
    } steps[] = {{1, true}, {1, false}, {0, true}, {0, false}};
    // The order of the steps matters: each starts from the setting the one before left, and the
    // first expects "Matrix Safe" to be off.
    for (const auto& step : steps) {
        const int32_t v = step.Value;
        SCOPED_TRACE(v);
        Passed.clear();
        // Reset for each step, so a mark left by an earlier step cannot pass for this one's.
        SessionFlags().SessionModified = false;
        CommandList().Execute(MatrixInputsCommandSection, MatrixSafeSubID, 0, v, true);
        for (tChannel* ch : *Session().Console->FindGroup(ctMatrixInputs)) EXPECT_EQ(ch->DataRec.SnapshotSafe.test(0), v == 1);
        // The setting is kept twice, as bit 0 of each matrix input's SnapshotSafe and as bit 11 of
        // the console's MiscOptions, and both must agree.
        EXPECT_EQ((ConsoleMapGlobals().ConsoleRec.MiscOptions >> 11) & 1, v);
        EXPECT_EQ(AllMatrixInputsSafe(), v == 1);
        EXPECT_EQ(SessionFlags().SessionModified, step.Marks);
        // The command is passed on exactly once even when the setting was already in place and the
        // session stays unmarked.
        EXPECT_EQ(Passed, Msgs{"1650/1 0 " + std::to_string(v)});
    }
}

} // namespace

} // namespace zx::test_MatrixInputsTest
