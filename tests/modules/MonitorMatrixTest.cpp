// The monitor matrix: inputs handed to source legs lowest first, routes to the legs' signals,
// node gains (also folded to mono), output gains and delays; and the monitor sources and
// speaker sets it is fed from. Engine messages are written out by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/modules/CRModuleTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_MonitorMatrixTest {

using namespace zx;
using namespace zx::crtest;
using Msgs = std::vector<std::string>;

namespace {

class MonitorMatrixTest : public CRFixture {
protected:
    void SetUp() override {
        CRFixture::SetUp();
        M = &CR().Matrix();
    }
    // The result signal of local input socket n: Parameter 206, Module 9, Band 11.
    static std::string SocketSource(int n) {
        return "00 00 ce 09 0b 00 " + Word(static_cast<uint32_t>(n));
    }
    tMonitorMatrix* M = nullptr;
};

TEST_F(MonitorMatrixTest, TheControlRoomMakesTheConsolesOneMatrix) {
    EXPECT_EQ(MonitorMatrix(), M);
    EXPECT_EQ(M->OwningModule, &CR());
    EXPECT_EQ(M->UnusedInputs(), 64);
    EXPECT_EQ(M->AudioSources.Description.str(), "AudioSources");
    EXPECT_FALSE(M->AudioSources.AutoFree);
}

TEST_F(MonitorMatrixTest, LegsTakeTheLowestFreeInputsInLegOrderAndAreRoutedToTheirSignals) {
    std::vector<tAudioSource*> mono;
    for (uint8_t k = 0; k < 7; ++k) mono.push_back(&AddSource(1, 0, {InputSocket(k)}));
    Msgs expected;
    for (int k = 0; k < 7; ++k) {
        M->ConnectSource(*mono[static_cast<size_t>(k)], true);
        expected.push_back(InputRoute(k + 1, SocketSource(k)));
    }
    EXPECT_EQ(Sent(), expected);

    // Inputs 3 and 7 come free: each leg is unrouted and its 16 nodes are switched off.
    M->ConnectSource(*mono[2], false);
    M->ConnectSource(*mono[6], false);
    expected = {Unrouted(3)};
    Add(expected, ClearedNodes(3));
    expected.push_back(Unrouted(7));
    Add(expected, ClearedNodes(7));
    EXPECT_EQ(Sent(), expected);
    EXPECT_EQ(mono[2]->Items(0)->AssignedInput, 0);
    EXPECT_EQ(M->UnusedInputs(), 59);

    // A stereo source takes them, leg 0 the lower one.
    tAudioSource& stereo = AddSource(2, 0, {InputSocket(10), InputSocket(11)});
    M->ConnectSource(stereo, true);
    EXPECT_EQ(Sent(), (Msgs{InputRoute(3, SocketSource(10)), InputRoute(7, SocketSource(11))}));
    EXPECT_EQ(stereo.Items(0)->AssignedInput, 3);
    EXPECT_EQ(stereo.Items(1)->AssignedInput, 7);
    EXPECT_EQ(M->InputFeeds[3], stereo.Items(0));
    EXPECT_EQ(M->InputFeeds[7], stereo.Items(1));
    EXPECT_EQ(M->UnusedInputs(), 57);
    EXPECT_EQ(M->AudioSources.Count(), 6);
    EXPECT_EQ(M->AudioSources.Last(), &stereo);
    // The socket is told who uses it, by the owning module.
    auto& uses = InputSocketModule(10).Uses;
    ASSERT_EQ(uses.size(), 1u);
    EXPECT_EQ(uses[0].By, &CR());
    EXPECT_TRUE(uses[0].InUse);
    EXPECT_FALSE(uses[0].FromSnapshot);

    M->ConnectSource(stereo, false);
    expected = {Unrouted(3)};
    Add(expected, ClearedNodes(3));
    expected.push_back(Unrouted(7));
    Add(expected, ClearedNodes(7));
    EXPECT_EQ(Sent(), expected);
    ASSERT_EQ(uses.size(), 2u);
    EXPECT_FALSE(uses[1].InUse);
    EXPECT_EQ(M->InputFeeds[3], nullptr);
    EXPECT_EQ(M->InputFeeds[7], nullptr);
}

TEST_F(MonitorMatrixTest, ASourceConnectsOnlyWhenAllItsLegsFindAnInput) {
    // 63 inputs taken: seven 7.1 sources and seven mono ones, all without a signal.
    for (int k = 0; k < 7; ++k) M->ConnectSource(AddSource(8, 0, {}), true);
    std::vector<tAudioSource*> mono;
    for (int k = 0; k < 7; ++k) {
        mono.push_back(&AddSource(1, 0, {}));
        M->ConnectSource(*mono.back(), true);
    }
    EXPECT_EQ(M->UnusedInputs(), 1);
    Sent();
    tAudioSource& stereo = AddSource(2, 0, {InputSocket(1), InputSocket(2)});
    M->ConnectSource(stereo, true);
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(M->AudioSources.IndexOf(&stereo), -1);
    EXPECT_EQ(stereo.Items(0)->AssignedInput, 0);
    EXPECT_TRUE(InputSocketModule(1).Uses.empty());

    // 62 taken (the mono source on input 57 leaves): inputs 57 and 64.
    M->ConnectSource(*mono[0], false);
    Sent();
    M->ConnectSource(stereo, true);
    EXPECT_EQ(Sent(), (Msgs{InputRoute(57, SocketSource(1)), InputRoute(64, SocketSource(2))}));
    EXPECT_EQ(M->UnusedInputs(), 0);
}

TEST_F(MonitorMatrixTest, ALegOfTheSoloBussIsRoutedFromItsPreOutputPoint) {
    // The solo buss's result is its output module's (post-fade, Module 10, selector 1, on the
    // first solo engine buss 6); the matrix takes Parameter 203 and adds the leg.
    tAudioSource& solo = AddSource(2, 0, {0x0B000000, 0x0B000100});
    tAudioSource& missing = AddSource(1, 0, {0x0BFF0000});
    M->ConnectSource(solo, true);
    M->ConnectSource(missing, true);
    EXPECT_EQ(Sent(), (Msgs{InputRoute(1, "00 00 cb 0a 00 10 06 00"), InputRoute(2, "00 00 cb 0a 00 10 07 00"),
                            Unrouted(3)}));
}

TEST_F(MonitorMatrixTest, NodesGoOutAsOffSwitchAndGainPerOutputLeg) {
    tAudioSource& stereo = AddSource(2, 0, {InputSocket(0), InputSocket(1)});
    M->ConnectSource(stereo, true);
    Sent();
    struct tCase {
        int Input, Start, Mode;
        bool Mono;
        std::vector<const char*> Gains;   // one per output leg from Start
    };
    const tCase cases[] = {
        // Left leg to a stereo output: L 1.0, R 0.
        {1, 0, 2, false, {Unity, Zero}},
        {2, 8, 2, false, {Zero, Unity}},
        // To LCR: each leg at 0.8913 to its side and 0.3981 to the centre.
        {1, 0, 3, false, {"3d 2c 64 3f", "c3 d3 cb 3e", Zero}},
        {2, 0, 3, false, {Zero, "c3 d3 cb 3e", "3d 2c 64 3f"}},
        // To mono: each leg at 0.5012.
        {1, 0, 1, false, {"a5 4e 00 3f"}},
        // Folded to mono: 5.1 takes the mono node on its L and C legs, stereo on both.
        {1, 0, 6, true, {"a5 4e 00 3f", Zero, "a5 4e 00 3f", Zero, Zero, Zero}},
        {2, 14, 2, true, {"a5 4e 00 3f", "a5 4e 00 3f"}},
        // 7.1 on its L and C legs (legs 0 and 4).
        {1, 0, 8, true, {"a5 4e 00 3f", Zero, Zero, Zero, "a5 4e 00 3f", Zero, Zero, Zero}},
        // An input without a leg sends every node off.
        {20, 0, 2, false, {Zero, Zero}},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.Input << " " << c.Start << " " << c.Mode << " " << c.Mono);
        M->SendMatrixNodes(c.Input, c.Start, c.Mode, c.Mono);
        Msgs expected;
        for (size_t s = 0; s < c.Gains.size(); ++s) Add(expected, Node(c.Input, c.Start + static_cast<int>(s), c.Gains[s]));
        EXPECT_EQ(Sent(), expected);
    }
    // Input 0 (a leg without an input) and inputs outside the matrix send nothing.
    M->SendMatrixNodes(0, 0, 2, false);
    M->SendMatrixNodes(65, 0, 2, false);
    M->ClearMatrixNodes(0);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(MonitorMatrixTest, OutputGainsAndDelaysGoToARunOfOutputs) {
    M->SendOutputGains(3, 2, 1.0f);
    M->SendOutputDelays(0, 1, 0.5f);
    M->SendOutputGains(0, 0, 1.0f);
    M->SendOutputDelays(0, -1, 1.0f);
    EXPECT_EQ(Sent(), (Msgs{OutputGain(3, Unity), OutputGain(4, Unity), OutputDelay(0, "00 00 00 3f")}));
}

TEST_F(MonitorMatrixTest, ClearMatrixDisconnectsEverySourceInConnectionOrder) {
    tAudioSource& a = AddSource(1, 0, {InputSocket(4)});
    tAudioSource& b = AddSource(1, 0, {InputSocket(5)});
    M->ConnectSource(b, true);
    M->ConnectSource(a, true);
    Sent();
    M->ClearMatrix();
    Msgs expected = {Unrouted(1)};
    Add(expected, ClearedNodes(1));
    expected.push_back(Unrouted(2));
    Add(expected, ClearedNodes(2));
    EXPECT_EQ(Sent(), expected);
    EXPECT_EQ(M->AudioSources.Count(), 0);
    EXPECT_EQ(M->UnusedInputs(), 64);
}

// Connecting a connected source again would count its legs twice and leave a copy behind
// when it is disconnected.
TEST_F(MonitorMatrixTest, ASourceConnectedTwiceIsHeldOnce) {
    tAudioSource& s = AddSource(2, 0, {InputSocket(0), InputSocket(1)});
    M->ConnectSource(s, true);
    Sent();
    M->ConnectSource(s, true);
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(M->UnusedInputs(), 62);
    M->ConnectSource(s, false);
    EXPECT_EQ(M->AudioSources.Count(), 0);
    EXPECT_EQ(M->UnusedInputs(), 64);
}

// A source freed while it is connected (its owner goes first) must not stay in the matrix.
TEST_F(MonitorMatrixTest, AFreedSourceLeavesTheMatrixAndAFreedMatrixItsSources) {
    auto owned = std::make_unique<tAudioSource>(2);
    M->ConnectSource(*owned, true);
    tAudioSource& kept = AddSource(1, 0, {InputSocket(3)});
    M->ConnectSource(kept, true);
    Sent();
    owned.reset();
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(M->AudioSources.Count(), 1);
    EXPECT_EQ(M->InputFeeds[1], nullptr);
    EXPECT_EQ(M->InputFeeds[3], kept.Items(0));
    M->ClearMatrix();
    EXPECT_EQ(Sent().size(), 33u);

    // A matrix that goes first leaves its sources without inputs.
    {
        tMonitorMatrix other(nullptr);
        EXPECT_EQ(MonitorMatrix(), &other);
        other.ConnectSource(kept, true);
        EXPECT_EQ(kept.ConnectedMatrix, &other);
    }
    EXPECT_EQ(kept.Items(0)->AssignedInput, 0);
    EXPECT_EQ(kept.ConnectedMatrix, nullptr);
    EXPECT_EQ(MonitorMatrix(), nullptr);
}

// ---- Monitor sources and speaker sets ----

TEST_F(MonitorMatrixTest, SpeakerSetsTakeTheNextIDAndStartUnrouted) {
    tSpeakers& a = AddSpeakers(6, 1, {});
    tSpeakers& b = AddSpeakers(2, 2, {OutputSocket(0), OutputSocket(1)});
    EXPECT_EQ(a.ID, 1);
    EXPECT_EQ(b.ID, 2);
    EXPECT_EQ(SpeakerSets().LastAssignedID, 2);
    EXPECT_EQ(a.SpeakerData.size(), 6u);
    EXPECT_EQ(a.SpeakerDelays, std::vector<float>(6, 0.0f));
    EXPECT_EQ(a.PreOutputRoutes, std::vector<int32_t>(6, 0));
    EXPECT_EQ(a.CalibratedLevel[0], -40.0f);
    EXPECT_EQ(a.CalibratedLevel[1], -40.0f);
    EXPECT_EQ(a.OnFlags, 0);
    EXPECT_EQ(SpeakerSets().Description.str(), "SpeakersList");
    EXPECT_EQ(MonitorSources().Description.str(), "SourcesList");

    EXPECT_EQ(SpeakerSets().FindAssignedSpeakers(2), &b);
    EXPECT_EQ(SpeakerSets().FindAssignedSpeakers(3), nullptr);
    // Buttons outside 1..3 find nothing, even on a set that holds such a value.
    a.AssignedButton = 4;
    b.AssignedButton = 0;
    EXPECT_EQ(SpeakerSets().FindAssignedSpeakers(4), nullptr);
    EXPECT_EQ(SpeakerSets().FindAssignedSpeakers(0), nullptr);
    EXPECT_EQ(SpeakerSets().FindSpeakers(2), &b);
    EXPECT_EQ(SpeakerSets().FindSpeakers(3), nullptr);
    EXPECT_EQ(SpeakerSets().Speakers(2), nullptr);
    EXPECT_EQ(SpeakerSets().Speakers(-1), nullptr);
    EXPECT_EQ(MonitorSources().AudioSource(0), nullptr);
}

TEST_F(MonitorMatrixTest, InsertsAreValidOnlyWithASendAndReturnOnEveryLeg) {
    tSpeakers& s = AddSpeakers(2, 1, {OutputSocket(0), OutputSocket(1)});
    EXPECT_FALSE(s.InsertValid());
    s.SpeakerData[0].SendRoute = OutputSocket(4);
    s.SpeakerData[0].ReturnRoute = InputSocket(4);
    s.SpeakerData[1].SendRoute = OutputSocket(5);
    EXPECT_FALSE(s.InsertValid());
    s.SpeakerData[1].ReturnRoute = InputSocket(5);
    EXPECT_TRUE(s.InsertValid());
    EXPECT_TRUE(tSpeakers(0).InsertValid());

    s.PreOutputRoutes[1] = OutputSocket(9);
    for (int32_t r : {OutputSocket(0), OutputSocket(5), OutputSocket(9)}) EXPECT_TRUE(s.UsingOutput(r)) << r;
    EXPECT_FALSE(s.UsingOutput(InputSocket(4)));
    EXPECT_TRUE(SpeakerSets().UsingInsertReturn(InputSocket(5)));
    EXPECT_FALSE(SpeakerSets().UsingInsertReturn(OutputSocket(5)));
}

} // namespace

}  // namespace zx::test_MonitorMatrixTest
