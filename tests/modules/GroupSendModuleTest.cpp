// The group send and the matrix send against the engine messages written out by hand.
#include <gtest/gtest.h>

#include <array>

#include "foundation/ChannelQueries.h"
#include "foundation/Gangs.h"
#include "foundation/RTControls.h"
#include "foundation/SessionServices.h"
#include "modules/InputModules.h"
#include "tests/modules/SendModulesTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_GroupSendModuleTest {

using namespace zx;
using namespace zx::sendtest;
using Msgs = std::vector<std::string>;

namespace {

// Gains travel as IEEE floats with the lowest byte first: ef 38 35 3f reads 0x3f3538ef, which is
// 10^(-3/20).
constexpr const char* Minus3dB = "ef 38 35 3f";   // 0.7079
constexpr const char* Minus6dB = "a5 4e 00 3f";   // 0.5012

// The join selection and the recovery flag are shared state that outlives a test, so both are put
// back before the base fixture is torn down.
class GroupSendTest : public SendFixture {
protected:
    void TearDown() override {
        JoinGroupState() = tJoinGroupState{};
        NVRManager().Recovery = false;
        SendFixture::TearDown();
    }
    // Parameter 9 of the group send is the route switch, with one section per group, so the group
    // number picks the section.
    tController& Route(uint16_t Channel, uint8_t Group) { return Ctl(Channel, mtGroupSend, Group, 9); }
};

// Routing at creation must show in three places that have to agree: the route bit, the route
// control and the readout, which has counted one change. The constructor's messages are checked
// separately on Input1, by building temporary modules with that channel's own control ID.
TEST_F(GroupSendTest, InputsStartRoutedToTheMasterGroup) {
    // The console's master is its stereo group (busses 2 and 3).
    EXPECT_TRUE(Ch(Input0).DataRec.BussRoutes.test(2));
    EXPECT_EQ(Route(Input0, 2).OutputValue, 1.0f);
    EXPECT_EQ(GroupSend(Input0).BussRouteReadoutControl->OutputValue, 1.0f);
    // Made again: the route goes to the engine at once, but not while a recovery replays.
    const tControlID id = GroupSend(Input1).ID;
    // The flag has to be up before the constructor runs, because the decision to send or stay
    // silent is made there.
    NVRManager().Recovery = true;
    { tGroupSendModule replayed(&Ch(Input1), id); }
    EXPECT_TRUE(Sent().empty());
    NVRManager().Recovery = false;
    { tGroupSendModule made(&Ch(Input1), id); }
    // Input1 sits on engine channel 1 (seventh byte) and the stereo master covers busses 2 and 3
    // (fifth byte), hence two messages. Parameter 0x25 closes a node, so a trailing 0 means open.
    EXPECT_EQ(Sent(), (Msgs{"00 00 25 04 02 00 01 00 00 00 00 00", "00 00 25 04 03 00 01 00 00 00 00 00"}));
}

// Each row holds a control at From, moves it to To and compares the full message list, order
// included. The third byte is the parameter: 25 closes (1) or opens (0) a node, 24 is its gain.
// The fifth byte is the target buss, the sixth is 10 for a group source and 00 for an input, the
// seventh is the source's engine channel. The stereo input, on channels 4 and 5, therefore needs
// four nodes to reach busses 2 and 3.
TEST_F(GroupSendTest, RoutesAndLevelsSendTheirNodeMessages) {
    struct tCase {
        const char* Name;
        uint16_t Channel;
        uint8_t Group;
        uint8_t Parameter;
        float From, To;
        Msgs Expected;
    };
    // Copied into strings because two C string pointers cannot be joined with + in the table
    // below.
    const std::string m3 = Minus3dB, m6 = Minus6dB;
    const tCase cases[] = {
        {"input to mono group", Input0, 1, 9, 0, 1, {"00 00 25 04 01 00 00 00 00 00 00 00"}},
        {"input off mono group", Input0, 1, 9, 1, 0, {"00 00 25 04 01 00 00 00 01 00 00 00"}},
        {"input to stereo group", Input0, 2, 9, 1, 0,
         {"00 00 25 04 02 00 00 00 01 00 00 00", "00 00 25 04 03 00 00 00 01 00 00 00"}},
        {"stereo input to stereo group", StereoInput, 2, 9, 0, 1,
         {"00 00 25 04 02 00 04 00 00 00 00 00", "00 00 25 04 03 00 04 00 00 00 00 00",
          "00 00 25 04 02 00 05 00 00 00 00 00", "00 00 25 04 03 00 05 00 00 00 00 00"}},
        // Between groups of one width a single node per signal.
        {"group to group", Group0, 1, 9, 0, 1, {"00 00 25 04 01 10 00 00 00 00 00 00"}},
        // Between widths every node, each with its mix gain.
        {"mono group to stereo group", Group0, 2, 9, 0, 1,
         {"00 00 25 04 02 10 00 00 00 00 00 00", "00 00 24 04 02 10 00 00 " + m3,
          "00 00 25 04 03 10 00 00 00 00 00 00", "00 00 24 04 03 10 00 00 " + m3}},
        {"stereo group to mono group", StereoGroup, 0, 9, 0, 1,
         {"00 00 25 04 00 10 02 00 00 00 00 00", "00 00 24 04 00 10 02 00 " + m6,
          "00 00 25 04 00 10 03 00 00 00 00 00", "00 00 24 04 00 10 03 00 " + m6}},
        // A group never feeds itself.
        {"group to itself", Group1, 1, 9, 0, 1, {"00 00 25 04 01 10 01 00 01 00 00 00"}},
        // The talkback input carries a level per group.
        {"talkback level", TalkbackInput, 1, 36, -150, 0, {"00 00 24 04 01 00 08 00 " + std::string(F1)}},
        {"talkback level closed", TalkbackInput, 2, 36, 0, -150,
         {"00 00 24 04 02 00 08 00 " + std::string(F0), "00 00 24 04 03 00 08 00 " + std::string(F0)}},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        tController& target = Ctl(c.Channel, mtGroupSend, c.Group, c.Parameter);
        // The start value is put in place first so that Set is a real change. Reading Sent() then
        // drops earlier messages, since each call returns only what is new.
        Hold(target, c.From);
        Sent();
        Set(target, c.To);
        EXPECT_EQ(Sent(), c.Expected);
        if (c.Parameter == 9) {
            // A group routed to itself is refused: although the row asks for 1, the control must
            // fall back to 0, the route bit stay clear and the node be sent as closed.
            const bool on = c.Channel != Group1 && c.To != 0;
            EXPECT_EQ(target.OutputValue, on ? 1.0f : 0.0f);
            EXPECT_EQ(Ch(c.Channel).DataRec.BussRoutes.test(c.Group), on);
        }
    }
}

// Starting at 65534, the first change reaches 65535 and the second must leave it there: the count
// stops at the top of the 16-bit range and does not wrap to 0.
TEST_F(GroupSendTest, TheReadoutCountsEveryRouteChange) {
    tController& readout = *GroupSend(Input0).BussRouteReadoutControl;
    Hold(readout, 65534);
    Set(Route(Input0, 0), 1);
    EXPECT_EQ(readout.OutputValue, 65535.0f);
    Set(Route(Input0, 0), 0);
    EXPECT_EQ(readout.OutputValue, 65535.0f);
}

// The same route is made twice. Outside broadcast, left feeds left and right feeds right with no
// gain message. In broadcast, all four crossings open, each with the gain held in the source
// group's feed matrix.
TEST_F(GroupSendTest, StereoGroupsRouteDiagonallyOrThroughTheMatrixInBroadcast) {
    for (bool broadcast : {false, true}) {
        SCOPED_TRACE(broadcast);
        // With two stereo groups after the two mono ones, group 2 takes busses 2 and 3 and group 3
        // takes 4 and 5, which the asserts on nAudioChannel confirm.
        Rebuild([](tConsoleRec& r) { r.nGroups[1] = 2; }, broadcast);
        tChannel& a = Ch(0x0602);
        tChannel& b = Ch(0x0603);
        ASSERT_EQ(a.nAudioChannel, 2);
        ASSERT_EQ(b.nAudioChannel, 4);
        if (broadcast) {
            ASSERT_NE(a.BussToBussMatrix, nullptr);
            // The first index is the source leg, the second the target leg. Four different values
            // make a swapped index visible: gains[0][1] = 0.5 must arrive at buss 5 from channel
            // 2, gains[1][0] = 0.25 at buss 4 from channel 3.
            const std::array<std::array<float, 2>, 2> gains = {{{1.0f, 0.5f}, {0.25f, 0.125f}}};
            for (int s = 0; s < 2; ++s)
                for (int k = 0; k < 2; ++k)
                    a.BussToBussMatrix->GetFeedMatrix(s)->Nodes[tFeedMatrix::NodeIndex(2, uint8_t(k))] = gains[s][k];
        }
        Sent();
        Set(Route(0x0602, 3), 1);
        if (!broadcast) {
            EXPECT_EQ(Sent(), (Msgs{"00 00 25 04 04 10 02 00 00 00 00 00", "00 00 25 04 05 10 03 00 00 00 00 00"}));
        } else {
            EXPECT_EQ(Sent(), (Msgs{"00 00 25 04 04 10 02 00 00 00 00 00", "00 00 24 04 04 10 02 00 00 00 80 3f",
                                    "00 00 25 04 05 10 02 00 00 00 00 00", "00 00 24 04 05 10 02 00 00 00 00 3f",
                                    "00 00 25 04 04 10 03 00 00 00 00 00", "00 00 24 04 04 10 03 00 00 00 80 3e",
                                    "00 00 25 04 05 10 03 00 00 00 00 00", "00 00 24 04 05 10 03 00 00 00 00 3e"}));
        }
    }
    // The last pass ran in broadcast mode, and the flag belongs to the whole console, so it is
    // cleared for the tests that follow.
    ConsoleMapGlobals().BroadcastFlag = false;
}

// The same switch-off is done twice, and only the bit 0x0200 in Changes differs. Without it the
// fader is not held back; with it DeferFader is raised.
TEST_F(GroupSendTest, OnlyARecalledRouteOffHoldsTheFaderBack) {
    tFaderModule& f = Fader(Input0);
    tController& route = Route(Input0, 1);
    Hold(route, 1);
    Set(route, 0);
    EXPECT_FALSE(f.DeferFader);
    Hold(route, 1);
    route.Changes |= 0x0200;
    Set(route, 0);
    EXPECT_TRUE(f.DeferFader);
    // The fader's next level goes to the held-back list.
    Set(*f.FaderControl, -10);
    // The hold lasts for one level only: the fader's next change uses up the flag and leaves one
    // entry in the deferred list.
    EXPECT_FALSE(f.DeferFader);
    EXPECT_EQ(ModuleMachinery().DeferredList.Count(), 1);
    // The list is shared by the modules, so the entry must not stay behind for another test.
    ModuleMachinery().DeferredList.Clear();
}

// The mix minus control stores its source group, and a route going off must clear it only when
// that very group is the source and no resend is under way.
TEST_F(GroupSendTest, ARouteOffSwitchesOffTheMixMinusTakenFromThatGroup) {
    tController& mixMinus = Ctl(Input0, mtOutputRouting, 0, 63);
    struct tCase {
        uint8_t MixMinusGroup;
        uint8_t RouteOff;
        bool Resending;
        // Used as a yes or no: 0 expects the mix minus off, 1 expects its value unchanged.
        float After;
    };
    const tCase cases[] = {
        {1, 1, false, 0},   // taken from group 1, group 1 goes: off
        {0, 1, false, 1},   // taken from group 0: stays
        {1, 1, true, 1},    // during a resend: stays
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(int(c.MixMinusGroup));
        // The control carries a channel number as the raw bits of a float, 0x06010000 for group 1.
        // Even group 0 gives 0x06000000, a tiny number but not zero, so it can be told apart from
        // off.
        const float route = BitsSingle(static_cast<int32_t>(0x06000000u | (uint32_t(c.MixMinusGroup) << 16)));
        Hold(mixMinus, route);
        Hold(Route(Input0, 0), 1);
        // The stored route bits are set along with the controls, so that both groups look properly
        // routed before one is switched off.
        Ch(Input0).DataRec.BussRoutes.set(0);
        Hold(Route(Input0, 1), 1);
        Ch(Input0).DataRec.BussRoutes.set(1);
        GroupSend(Input0).Resending = c.Resending;
        Set(Route(Input0, c.RouteOff), 0);
        GroupSend(Input0).Resending = false;
        // The outcome is read only after the input queue has been worked through, so a switch-off
        // that was queued is included.
        ProcessInputQueue();
        EXPECT_EQ(mixMinus.OutputValue, c.After == 0 ? 0.0f : route);
    }
}

// One control switches the routes of the selected groups together, here 0 and 1. Group 2 is on
// from the start and serves as the check that unselected routes are not touched.
TEST_F(GroupSendTest, JoinLeaveRoutesTheSelectedGroups) {
    JoinGroupState().Groups.set(0);
    JoinGroupState().Groups.set(1);
    tGroupSendModule& s = GroupSend(Input0);
    Set(*s.JoinLeaveControl, 1);
    ProcessInputQueue();
    EXPECT_EQ(Route(Input0, 0).OutputValue, 1.0f);
    EXPECT_EQ(Route(Input0, 1).OutputValue, 1.0f);
    EXPECT_EQ(Route(Input0, 2).OutputValue, 1.0f);   // not selected: unchanged
    EXPECT_EQ(s.JoinLeaveControl->OutputValue, 1.0f);
    // A selected route switched off by hand shows the channel as not joined.
    Set(Route(Input0, 1), 0);
    // One selected route missing is enough to show "not joined", even though group 0 is still
    // routed.
    EXPECT_EQ(s.JoinLeaveControl->OutputValue, 0.0f);
    // The control already reads 0 here, so it is joined again first to make the leave a real
    // change. Both are worked off in a single pass of the queue, and the later leave has to win.
    Set(*s.JoinLeaveControl, 1);
    Set(*s.JoinLeaveControl, 0);
    ProcessInputQueue();
    EXPECT_EQ(Route(Input0, 0).OutputValue, 0.0f);
    EXPECT_EQ(Route(Input0, 1).OutputValue, 0.0f);
    EXPECT_EQ(s.JoinLeaveControl->OutputValue, 0.0f);
}

// A resend covers routes that are off as well as on: group 0 goes out closed, groups 1 and 2 open.
// For the stereo group both nodes come first, then both pan points.
TEST_F(GroupSendTest, ResendSendsEveryRouteWithItsPanPoints) {
    tGroupSendModule& s = GroupSend(Input0);
    Hold(Route(Input0, 1), 1);
    for (bool postFade : {false, true}) {
        SCOPED_TRACE(postFade);
        // The insert in, at the post-fade position.
        Ch(Input0).FindController(mtInsert, 0, 2)->SetOutputValue(true, true, postFade ? 1.0f : 0.0f);
        Ch(Input0).FindController(mtInsert, 0, 225)->SetOutputValue(true, true, 0.0f);
        Sent();
        s.ResendControllers();
        // This is the second lowest byte of the pan point, so post-fade adds 0x0600: the stereo
        // legs 1 and 2 become 0x0601 and 0x0602, and the mono point 0 becomes 0x0600.
        const std::string p = postFade ? "06" : "00";
        EXPECT_EQ(Sent(), (Msgs{"00 00 25 04 00 00 00 00 01 00 00 00", "00 00 26 04 00 00 00 00 00 " + p + " 00 00",
                                "00 00 25 04 01 00 00 00 00 00 00 00", "00 00 26 04 01 00 00 00 00 " + p + " 00 00",
                                "00 00 25 04 02 00 00 00 00 00 00 00", "00 00 25 04 03 00 00 00 00 00 00 00",
                                "00 00 26 04 02 00 00 00 01 " + p + " 00 00", "00 00 26 04 03 00 00 00 02 " + p + " 00 00"}));
        EXPECT_FALSE(s.Resending);
    }
}

TEST_F(GroupSendTest, AnOffLineLoadKeepsTheRouteStateButSendsNoNodes) {
    // Without an engine the nodes, levels and pan points have nowhere to go; what the channel
    // and the readout keep of a route is stored data and still follows.
    tGroupSendModule& s = GroupSend(Input0);
    tController& readout = *s.BussRouteReadoutControl;
    Hold(readout, 5);
    Sent();
    ControllerSettings().OffLineLoad = true;
    Set(Route(Input0, 1), 1);
    EXPECT_TRUE(Ch(Input0).DataRec.BussRoutes.test(1));
    // One more than the 5 held above, so the change is counted although no node was sent.
    EXPECT_EQ(readout.OutputValue, 6.0f);
    Set(Route(Group1, 1), 1);   // a group still never feeds itself
    EXPECT_EQ(Route(Group1, 1).OutputValue, 0.0f);
    Set(Ctl(TalkbackInput, mtGroupSend, 1, 36), 0);
    s.ResendControllers();
    // Back on line before the checks; the single Sent() below then covers the routes, the talkback
    // level and the resend together.
    ControllerSettings().OffLineLoad = false;
    EXPECT_TRUE(Sent().empty());
    EXPECT_TRUE(Ch(Input0).DataRec.BussRoutes.test(1));
    EXPECT_FALSE(s.Resending);
    // On line the same route sends its node.
    Set(Route(Input0, 1), 0);
    EXPECT_EQ(Sent(), (Msgs{"00 00 25 04 01 00 00 00 01 00 00 00"}));
}

// ---- Matrix send ----

class MatrixSendTest : public SendFixture {
protected:
    // Route messages (eight data bytes) as hex text besides the value messages.
    class tRouteEngine : public moduletest::tRecordingEngine {
    public:
        std::vector<std::string> Routes;
        // Route messages are kept as sixteen bytes, the eight of the header and then the eight of
        // data. They go only into Routes, which leaves Messages to the four-byte values.
        void SendMessage8(const tEngineHeader& H, const std::array<uint8_t, 8>& D) override {
            const auto h = H.IDbytes();
            std::vector<uint8_t> b(h.begin(), h.end());
            b.insert(b.end(), D.begin(), D.end());
            Routes.push_back(ToHex(b));
        }
    };
    // Some tests switch on theatre mode or raise the matrix input count; both are console-wide and
    // are reset here.
    void TearDown() override {
        ConsoleMapGlobals().TheatreFlag = false;
        ConsoleMapGlobals().ConsoleRec.nMatrixInputs = 2;
        SendFixture::TearDown();
    }
};

// Fifth byte 01 is the matrix output under test and seventh byte 1f is matrix input 31. The delay
// rows show two conditions: a delay time is sent only in theatre mode with the delay switched on,
// and switching the delay on outside theatre sends zero in place of the stored 0.5.
TEST_F(MatrixSendTest, ControllersSendTheirMessages) {
    struct tCase {
        const char* Name;
        uint16_t Channel;
        bool Theatre;
        float Delay, DelayOn;
        uint8_t Parameter;
        float From, To;
        Msgs Expected;
    };
    const tCase cases[] = {
        // The talkback input feeds matrix input 31.
        {"level", TalkbackInput, false, 0, 0, 36, -150, 0, {"00 00 24 07 01 00 1f 00 " + std::string(F1)}},
        {"level closed", TalkbackInput, false, 0, 0, 36, 0, -150, {"00 00 24 07 01 00 1f 00 " + std::string(F0)}},
        {"on", TalkbackInput, false, 0, 0, 37, 0, 1, {"00 00 25 07 01 00 1f 00 00 00 00 00"}},
        {"off", TalkbackInput, false, 0, 0, 37, 1, 0, {"00 00 25 07 01 00 1f 00 01 00 00 00"}},
        {"delay on outside theatre", TalkbackInput, false, 0.5f, 0, 7, 0, 1, {"00 00 08 07 01 00 1f 00 " + std::string(F0)}},
        {"delay on in theatre", TalkbackInput, true, 0.5f, 0, 7, 0, 1, {"00 00 08 07 01 00 1f 00 00 00 00 3f"}},
        {"delay off in theatre", TalkbackInput, true, 0.5f, 1, 7, 1, 0, {"00 00 08 07 01 00 1f 00 " + std::string(F0)}},
        {"delay in theatre", TalkbackInput, true, 0, 1, 8, 0, 0.5f, {"00 00 08 07 01 00 1f 00 00 00 00 3f"}},
        {"delay while off", TalkbackInput, true, 0, 0, 8, 0, 0.5f, {}},
        {"delay outside theatre", TalkbackInput, false, 0, 1, 8, 0, 0.5f, {}},
        // A matrix input feeds matrix outputs from its own engine channel.
        {"matrix input level", MatrixInput0, false, 0, 0, 36, -150, 0, {"00 00 24 07 01 00 00 00 " + std::string(F1)}},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ConsoleMapGlobals().TheatreFlag = c.Theatre;
        tMatrixSendModule& s = MatrixSend(c.Channel, 1);
        // The stored delay and its switch are set before the drain below, so only the change under
        // test can appear in the messages.
        Hold(*s.DelayControl, c.Delay);
        Hold(*s.DelaySwitchControl, c.DelayOn);
        tController& target = *s.FindController(1, c.Parameter);
        Hold(target, c.From);
        Sent();
        Set(target, c.To);
        EXPECT_EQ(Sent(), c.Expected);
    }
}

// Inputs count from 0, so with 32 of them number 31 is a real matrix input and the talkback input
// has none to borrow. Level, switch and resend must all stay silent.
TEST_F(MatrixSendTest, WithAllMatrixInputsTheTalkbackInputSendsNothing) {
    ConsoleMapGlobals().ConsoleRec.nMatrixInputs = 32;
    tMatrixSendModule& s = MatrixSend(TalkbackInput, 0);
    Set(*s.GainControl, 0);
    Set(*s.OnControl, 1);
    s.ResendControllers();
    EXPECT_TRUE(Sent().empty());
}

// Expected are one route message, then the level, the open node and, because theatre mode and the
// delay switch are both on, the delay of 0.5 (00 00 00 3f).
TEST_F(MatrixSendTest, ResendConnectsTheTalkbackInputAndSendsAllButTheDelay) {
    tRouteEngine routes;
    // The local engine takes the fixture's place because it also records the eight-byte route
    // messages.
    tUpward<tEngineServices>::Register(&routes);
    tMatrixSendModule& s = MatrixSend(TalkbackInput, 0);
    Hold(*s.GainControl, 0);
    Hold(*s.OnControl, 1);
    Hold(*s.DelaySwitchControl, 1);
    Hold(*s.DelayControl, 0.5f);
    ConsoleMapGlobals().TheatreFlag = true;
    s.ResendControllers();
    // The talkback input's signal after its fader feeds matrix input 31.
    EXPECT_EQ(routes.Routes, (Msgs{"00 00 00 07 00 00 1f 00 00 00 ce 0a 00 00 08 00"}));
    std::vector<std::string> sent;
    for (const auto& m : routes.Messages) {
        const auto b = m.Header.IDbytes();
        std::vector<uint8_t> bytes(b.begin(), b.end());
        // The value is split lowest byte first, which gives the same twelve-byte text form that
        // Sent() uses elsewhere.
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(m.Value >> (8 * i)));
        sent.push_back(ToHex(bytes));
    }
    EXPECT_EQ(sent, (Msgs{"00 00 24 07 00 00 1f 00 00 00 80 3f", "00 00 25 07 00 00 1f 00 00 00 00 00",
                          "00 00 08 07 00 00 1f 00 00 00 00 3f"}));
    EXPECT_FALSE(s.Resending);
    // The fixture's engine must be registered again before the local one goes out of scope, or the
    // services would point at a destroyed object.
    tUpward<tEngineServices>::Register(&Engine);
}

} // namespace

}  // namespace zx::test_GroupSendModuleTest
