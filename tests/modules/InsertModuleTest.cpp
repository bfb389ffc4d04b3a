// The inserts A and B: headers and result signals, positions, the in switch, the send to
// output sockets and member busses, the return from input sockets and graphic EQs, gains and
// the socket controls they mirror. Engine messages are written out by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/ConsoleMap.h"
#include "foundation/ConsoleRouting.h"
#include "foundation/EffectCalls.h"
#include "foundation/SessionServices.h"
#include "foundation/SessionState.h"
#include "tests/modules/ChannelChainTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_InsertModuleTest {

using namespace zx;
using namespace zx::chaintest;
using routingtest::tTestSocketModule;
using Msgs = std::vector<std::string>;

namespace {

class InsertModuleTest : public ChainFixture {
protected:
    // The first 8 bytes of a message: its header.
    static std::string Head(const std::string& Message) { return Message.substr(0, 23); }
    static std::vector<std::string> Heads(const Msgs& Messages) {
        std::vector<std::string> h;
        for (const std::string& m : Messages) h.push_back(Head(m));
        return h;
    }
};

constexpr const char* Path72On = "00 00 48 00 00 00 00 00 01 00 00 00";
constexpr const char* Path72Off = "00 00 48 00 00 00 00 00 00 00 00 00";
constexpr const char* PostFade25Off = "00 00 19 00 00 00 00 00 00 00 00 00";
constexpr const char* PostFade25On = "00 00 19 00 00 00 00 00 01 00 00 00";
// The path header of the mono input (Parameter 10 of the insert's engine module).
constexpr const char* MonoPathHead = "00 00 0a 0a 00 00 00 00";
constexpr const char* Unity = "00 00 80 3f";
// What the post-fade resend sends between its begin and end on the mono input: the aux sends'
// source points (one per aux signal), then each group send's switch and source point.
const std::vector<std::string> SendNodeHeads = {
    "00 00 26 04 02 00 00 00", "00 00 26 04 03 00 00 00", "00 00 26 04 04 00 00 00",
    "00 00 26 04 05 00 00 00", "00 00 25 04 00 00 00 00", "00 00 26 04 00 00 00 00",
    "00 00 25 04 01 00 00 00", "00 00 26 04 01 00 00 00"};
// The path, the post-fade resend around the sends' node messages, the end of the update.
std::vector<std::string> PathAndPostFadeHeads() {
    std::vector<std::string> h{Path72On, MonoPathHead, PostFade25Off};
    h.insert(h.end(), SendNodeHeads.begin(), SendNodeHeads.end());
    h.push_back(PostFade25On);
    h.push_back(Path72Off);
    for (std::string& m : h) m = m.substr(0, 23);
    return h;
}

// ---- Creation and headers ----

TEST_F(InsertModuleTest, InsertAStartsAtPosition4AndInsertBAt2) {
    tInsertModule& a = Insert(MonoInput, 0);
    tInsertModule& b = Insert(MonoInput, 1);
    EXPECT_EQ(a.ClassName(), "tInsertModule");
    const tController& pa = *a.PositionControl;
    for (float v : {pa.Value, pa.NextValue, pa.DBValue, pa.NextDBValue, pa.PrevOutputValue, pa.OutputValue})
        EXPECT_EQ(v, 4.0f);
    EXPECT_EQ(b.PositionControl->OutputValue, 2.0f);
    EXPECT_EQ(b.PositionControl->NextValue, 2.0f);
    EXPECT_EQ(b.PositionControl->DefaultValue, 2.0f);
    // The controllers of insert B carry its band.
    EXPECT_EQ(b.SendRouteControl->ID.Band, 1);
    EXPECT_EQ(b.ReturnMeters[0]->ID.Parameter, 48);
    EXPECT_EQ(b.ReturnMeters[4]->ID.Parameter, 52);
    EXPECT_EQ(b.ReturnMeters[1], nullptr);
    EXPECT_EQ(b.SendMeters[4]->ID.Parameter, 68);
    EXPECT_TRUE(a.IsPermitted());
}

TEST_F(InsertModuleTest, HeadersAddressTheReturnsByInsertAndTheResultByPosition) {
    struct tCase {
        uint16_t Channel;
        uint8_t Band;
        uint8_t Parameter;
        int32_t Signal;
        const char* Header;
    };
    const tCase cases[] = {
        {MonoInput, 0, 0, 0, "00 00 00 0a 01 00 00 00"},     // return of A
        {MonoInput, 1, 0, 0, "00 00 00 0a 02 00 00 00"},     // return of B
        {MonoInput, 1, 60, 0, "00 00 3c 0a 00 00 00 00"},    // any other parameter: address 0
        {StereoInput, 1, 0, 1, "00 00 00 0a 02 00 05 00"},
        {StereoAux, 0, 0, 0, "00 00 00 0a 01 10 04 00"},     // busses: selector 1
        // Solo busses: selector 3, the solo busses' first engine channel taken off.
        {SoloBuss, 0, 0, 0, "00 00 00 0a 01 30 00 00"},
        {SoloBuss, 0, 2, 1, "00 00 02 0a 00 30 01 00"},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.Channel << " " << int(c.Band) << " " << int(c.Parameter));
        tInsertModule& m = Insert(c.Channel, c.Band);
        tControlID id = m.ID;
        id.Parameter = c.Parameter;
        EXPECT_EQ(HeaderHex(m.GetEngineHeader(id, c.Signal)), c.Header);
    }
    // With the console's variant 3 the solo buss keeps its own channel.
    Session().ConsoleVariantFlags[1] = true;
    tInsertModule& solo = Insert(SoloBuss, 0);
    EXPECT_EQ(HeaderHex(solo.GetEngineHeader(solo.ID, 0)), "00 00 00 0a 01 10 06 00");
    Session().ConsoleVariantFlags[1] = false;

    // The result: 203 while the insert sits before the fader, 206 after it (position 0).
    tInsertModule& a = Insert(MonoInput, 0);
    tInsertModule& b = Insert(MonoInput, 1);
    EXPECT_EQ(HeaderHex(a.ResultSignalID()), "00 00 cb 0a 01 00 00 00");
    EXPECT_EQ(HeaderHex(b.ResultSignalID()), "00 00 cb 0a 02 00 00 00");
    Set(*b.PositionControl, 0);
    EXPECT_EQ(HeaderHex(b.ResultSignalID()), "00 00 ce 0a 02 00 00 00");
    tChannel& ch = Ch(MonoInput);
    ch.nAudioChannel = -1;
    EXPECT_EQ(HeaderHex(a.ResultSignalID()), "00 00 00 00 00 00 00 00");
    ch.nAudioChannel = 0;

    EXPECT_EQ(a.GetSourceRouteID(), 0x01000008);
    EXPECT_EQ(b.GetSourceRouteID(), 0x01001008);
    EXPECT_EQ(Insert(StereoAuxLeg, 1).GetSourceRouteID(), 0x07081008);
}

// ---- Position ----

TEST_F(InsertModuleTest, APositionTakenByTheOtherInsertOrTheBrandedPreAmpGoesBack) {
    tInsertModule& a = Insert(MonoInput, 0);
    tInsertModule& b = Insert(MonoInput, 1);
    Set(*b.PositionControl, 4);   // insert A's
    EXPECT_EQ(b.PositionControl->OutputValue, 2.0f);
    EXPECT_EQ(b.PositionControl->NextValue, 2.0f);
    Set(*a.PositionControl, 3);   // the branded pre-amp's
    EXPECT_EQ(a.PositionControl->OutputValue, 4.0f);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(InsertModuleTest, MovingTheInsertRebuildsThePathAndThePostFadeModesAroundPosition0) {
    tInsertModule& a = Insert(MonoInput, 0);
    struct tCase {
        float Position;
        bool PostFade;   // moved to or from 0
    };
    for (const tCase& c : {tCase{5, false}, tCase{0, true}, tCase{1, true}, tCase{6, false}}) {
        SCOPED_TRACE(c.Position);
        Set(*a.PositionControl, c.Position);
        EXPECT_EQ(a.PositionControl->OutputValue, c.Position);
        const Msgs sent = Sent();
        const std::vector<std::string> expected =
            c.PostFade ? PathAndPostFadeHeads()
                       : std::vector<std::string>{Head(Path72On), MonoPathHead, Head(Path72Off)};
        EXPECT_EQ(Heads(sent), expected);
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.front(), Path72On);
        EXPECT_EQ(sent.back(), Path72Off);
    }
}

TEST_F(InsertModuleTest, MovingAConnectedInsertMakesItsSendAndReturnAgain) {
    tInsertModule& a = Insert(MonoInput, 0);
    SetRoute(*a.SendRouteControl, OutputSocket(2));
    SetRoute(*a.ReturnRouteControl, InputSocket(3));
    Sent();
    Set(*a.PositionControl, 5);
    const Msgs sent = Sent();
    const std::string route = "00 00 00 0a 01 00 00 00 00 00 ce 09 0b 00 03 00";
    const std::string returnGain = std::string("00 00 3c 09 0b 00 03 00 ") + Unity;
    ASSERT_EQ(sent.size(), 8u);
    EXPECT_EQ(sent[0], Path72On);
    EXPECT_EQ(Head(sent[1]), MonoPathHead);
    EXPECT_EQ(sent[2], std::string("00 00 01 09 0c 00 02 00 ") + Unity);   // the send gain
    EXPECT_EQ(Msgs(sent.begin() + 3, sent.end()), (Msgs{route, returnGain, route, returnGain, Path72Off}));
    EXPECT_EQ(RouteOf(SourceRouteOf(RouteChannelID(OutputSocket(2)))), 0x01000008);
    EXPECT_EQ(RouteOf(*a.SendRouteControl), OutputSocket(2));
    EXPECT_EQ(RouteOf(*a.ReturnRouteControl), InputSocket(3));
}

// ---- In switch ----

TEST_F(InsertModuleTest, SwitchingInRebuildsThePath) {
    tInsertModule& a = Insert(MonoInput, 0);
    Set(*a.SwitchControl, 1);
    Msgs sent = Sent();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0], Path72On);
    EXPECT_EQ(Head(sent[1]), MonoPathHead);
    EXPECT_EQ(sent[2], Path72Off);

    // At position 0 the post-fade modes follow.
    tInsertModule& b = Insert(MonoInput, 1);
    Set(*b.PositionControl, 0);
    Sent();
    Set(*b.SwitchControl, 1);
    sent = Sent();
    EXPECT_EQ(Heads(sent), PathAndPostFadeHeads());
    // Now that the channel uses a post-fade insert, the sends take their signal at its point
    // (1536); group 0 is switched on, group 1 off.
    ASSERT_EQ(sent.size(), 13u);
    EXPECT_EQ(Msgs(sent.begin() + 3, sent.end() - 2),
              (Msgs{"00 00 26 04 02 00 00 00 00 06 00 00", "00 00 26 04 03 00 00 00 00 06 00 00",
                    "00 00 26 04 04 00 00 00 00 06 00 00", "00 00 26 04 05 00 00 00 00 06 00 00",
                    "00 00 25 04 00 00 00 00 00 00 00 00", "00 00 26 04 00 00 00 00 00 06 00 00",
                    "00 00 25 04 01 00 00 00 01 00 00 00", "00 00 26 04 01 00 00 00 00 06 00 00"}));
}

TEST_F(InsertModuleTest, AnExternalControlSwitchesInOnlyAnInsertWithAReturn) {
    tInsertModule& a = Insert(MonoInput, 0);
    a.SwitchControl->Changes |= chgFromOSC;
    Set(*a.SwitchControl, 1);
    EXPECT_EQ(a.SwitchControl->OutputValue, 0.0f);
    EXPECT_TRUE(Sent().empty());

    SetRoute(*a.ReturnRouteControl, InputSocket(3));
    Sent();
    a.SwitchControl->Changes |= chgFromOSC;
    Set(*a.SwitchControl, 1);
    EXPECT_EQ(a.SwitchControl->OutputValue, 1.0f);
    EXPECT_EQ(Sent().size(), 3u);
    a.SwitchControl->Changes = 0;

    // Switched in locally without a return, it may still be switched out from outside, and
    // the engine hears of it.
    SetRoute(*a.ReturnRouteControl, 0);
    Sent();
    a.SwitchControl->Changes |= chgFromOSC;
    Set(*a.SwitchControl, 0);
    EXPECT_EQ(a.SwitchControl->OutputValue, 0.0f);
    const Msgs sent = Sent();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent.front(), Path72On);
    EXPECT_EQ(sent.back(), Path72Off);
}

// ---- Send ----

TEST_F(InsertModuleTest, SendFeedsOneOutputSocketPerSignal) {
    tInsertModule& mono = Insert(MonoInput, 0);
    SetRoute(*mono.SendRouteControl, OutputSocket(2));
    EXPECT_EQ(RouteOf(*mono.SendRouteControl), OutputSocket(2));
    EXPECT_EQ(RouteOf(SourceRouteOf(0x4E02)), 0x01000008);
    EXPECT_EQ(Sent(), (Msgs{std::string("00 00 01 09 0c 00 02 00 ") + Unity}));
    EXPECT_EQ(HeaderHex(mono.SendMeters[0]->AudioID), "00 00 c8 09 0c 00 02 00");
    EXPECT_TRUE(EngineHeaderEmpty(mono.SendMeters[4]->AudioID));

    // A stereo input feeds the socket and the next one; the second names its signal.
    tInsertModule& b = Insert(StereoInput, 1);
    SetRoute(*b.SendRouteControl, OutputSocket(6));
    EXPECT_EQ(RouteOf(SourceRouteOf(0x4E06)), 0x01041008);
    EXPECT_EQ(RouteOf(SourceRouteOf(0x4E07)), 0x01041108);
    EXPECT_EQ(Sent(), (Msgs{std::string("00 00 01 09 0c 00 06 00 ") + Unity,
                            std::string("00 00 01 09 0c 00 07 00 ") + Unity}));
    EXPECT_EQ(HeaderHex(b.SendMeters[0]->AudioID), "00 00 c8 09 0c 00 06 00");
    EXPECT_EQ(HeaderHex(b.SendMeters[4]->AudioID), "00 00 c8 09 0c 00 07 00");

    // Taking the send away clears both sockets and the meters.
    SetRoute(*b.SendRouteControl, 0);
    EXPECT_EQ(RouteOf(SourceRouteOf(0x4E06)), 0);
    EXPECT_EQ(RouteOf(SourceRouteOf(0x4E07)), 0);
    EXPECT_TRUE(EngineHeaderEmpty(b.SendMeters[0]->AudioID));
    EXPECT_TRUE(EngineHeaderEmpty(b.SendMeters[4]->AudioID));
    EXPECT_TRUE(Sent().empty());

    // A mono input with mono-to-stereo off feeds two sockets with its one signal.
    tInsertModule& a2 = Insert(MonoInput, 1);
    Set(*a2.MonoToStereoControl, 0);
    SetRoute(*a2.SendRouteControl, OutputSocket(8));
    EXPECT_EQ(RouteOf(SourceRouteOf(0x4E08)), 0x01001008);
    EXPECT_EQ(RouteOf(SourceRouteOf(0x4E09)), 0x01001008);
}

TEST_F(InsertModuleTest, SendGainIsLimitedTo20dB) {
    tInsertModule& a = Insert(MonoInput, 0);
    SetRoute(*a.SendRouteControl, OutputSocket(2));
    struct tCase {
        float dB;
        const char* Gain;
    };
    const tCase cases[] = {
        {-18, "f9 e9 00 3e"}, {0, "00 00 80 3f"}, {18, "5e 2f fe 40"}, {20, "00 00 20 41"}, {25, "00 00 20 41"},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.dB);
        Set(*a.SendGainControl, c.dB + 1);
        Sent();
        Set(*a.SendGainControl, c.dB);
        EXPECT_EQ(Sent(), (Msgs{std::string("00 00 01 09 0c 00 02 00 ") + c.Gain}));
    }
    // Without a send to an output socket the gain goes nowhere.
    SetRoute(*a.SendRouteControl, 0);
    Set(*a.SendGainControl, 3);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(InsertModuleTest, SendToAMissingDestinationGoesBackTo0) {
    tInsertModule& a = Insert(MonoInput, 0);
    SetRoute(*a.SendRouteControl, 0x4E7F0000);
    EXPECT_EQ(RouteOf(*a.SendRouteControl), 0);
    SetRoute(*a.SendRouteControl, -OutputSocket(2));   // a removal names nothing to feed
    EXPECT_EQ(RouteOf(*a.SendRouteControl), 0);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(InsertModuleTest, DisconnectTakesOlderTapsAsTheInsertThatReplacedThem) {
    struct tCase {
        int32_t Held;
        uint8_t Band;
        bool Cleared;
    };
    const tCase cases[] = {
        {0x01000008, 0, true},  {0x01001008, 1, true},  {0x01000008, 1, false},
        // EQ, dynamics and fader taps are insert B; the filters' tap is insert A.
        {0x01000004, 1, true},  {0x01000005, 1, true},  {0x0100000C, 1, true},  {0x01000004, 0, false},
        {0x01000007, 0, true},  {0x01000007, 1, false}, {0x01002004, 1, true},
        // Another channel's, or another signal's.
        {0x01010008, 0, false}, {0x01000208, 0, false},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.Held << " " << int(c.Band));
        tController& socket = SourceRouteOf(0x4E05);
        SetRoute(socket, c.Held);
        Insert(MonoInput, c.Band).DisconnectOutput(OutputSocket(5), false, false, false);
        EXPECT_EQ(RouteOf(socket), c.Cleared ? 0 : c.Held);
        SetRoute(socket, 0);
    }
    // A stereo channel's second signal is found with or without its member.
    tController& second = SourceRouteOf(0x4E06);
    for (int32_t held : {0x01040108, 0x01040008}) {
        SetRoute(second, held);
        Insert(StereoInput, 0).DisconnectOutput(OutputSocket(5), false, false, false);
        EXPECT_EQ(RouteOf(second), 0) << std::hex << held;
    }
}

TEST_F(InsertModuleTest, AStereoAuxSendsItsSecondLegThroughItsBuss) {
    tInsertModule& aux = Insert(StereoAux, 0);
    tInsertModule& leg = Insert(StereoAuxLeg, 0);
    SetRoute(*aux.SendRouteControl, OutputSocket(4));
    EXPECT_EQ(RouteOf(SourceRouteOf(0x4E04)), 0x05020008);
    EXPECT_EQ(RouteOf(*leg.SendRouteControl), OutputSocket(5));
    EXPECT_EQ(RouteOf(SourceRouteOf(0x4E05)), 0x07080008);
    // The buss sends its gain as it connects, the aux after.
    EXPECT_EQ(Sent(), (Msgs{std::string("00 00 01 09 0c 00 05 00 ") + Unity,
                            std::string("00 00 01 09 0c 00 04 00 ") + Unity}));

    SetRoute(*aux.SendRouteControl, 0);
    EXPECT_EQ(RouteOf(SourceRouteOf(0x4E04)), 0);
    EXPECT_EQ(RouteOf(*leg.SendRouteControl), 0);
    EXPECT_EQ(RouteOf(SourceRouteOf(0x4E05)), 0);

    // A change that is itself a further signal leaves the busses alone.
    aux.SendRouteControl->Changes |= chgFurtherSignal;
    SetRoute(*aux.SendRouteControl, OutputSocket(4));
    EXPECT_EQ(RouteOf(SourceRouteOf(0x4E04)), 0x05020008);
    EXPECT_EQ(RouteOf(*leg.SendRouteControl), 0);
    aux.SendRouteControl->Changes = 0;
}

TEST_F(InsertModuleTest, SendFromARecallSetsTheDestinationAsARecall) {
    tInsertModule& a = Insert(MonoInput, 0);
    tController& socket = SourceRouteOf(0x4E02);
    EXPECT_TRUE(a.ConnectOutput(OutputSocket(2), true, false, false));
    EXPECT_TRUE(socket.Changes & chgFromSnapshot);
    ProcessInputQueue();
    EXPECT_EQ(RouteOf(socket), 0x01000008);
    a.DisconnectOutput(OutputSocket(2), true, false, false);
    ProcessInputQueue();
    EXPECT_EQ(RouteOf(socket), 0);
    socket.Changes = 0;
}

// ---- Return ----

TEST_F(InsertModuleTest, ReturnOfAStereoInputTakesTwoSocketsAtInsertBsAddress) {
    tInsertModule& b = Insert(StereoInput, 1);
    SetRoute(*b.ReturnRouteControl, InputSocket(3));
    // The old return's release sends the routes once, the new connection again.
    const Msgs once = {
        "00 00 00 0a 02 00 04 00 00 00 ce 09 0b 00 03 00",
        "00 00 00 0a 02 00 05 00 00 00 ce 09 0b 00 04 00",
        std::string("00 00 3c 09 0b 00 03 00 ") + Unity,
        std::string("00 00 3c 09 0b 00 04 00 ") + Unity,
    };
    Msgs twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(Sent(), twice);
    ASSERT_EQ(InputSocketModule(3).Uses.size(), 1u);
    EXPECT_EQ(InputSocketModule(3).Uses[0].By, &b);
    EXPECT_TRUE(InputSocketModule(3).Uses[0].InUse);
    ASSERT_EQ(InputSocketModule(4).Uses.size(), 1u);
    EXPECT_EQ(HeaderHex(b.ReturnMeters[0]->AudioID), "00 00 ce 09 0b 00 03 00");
    EXPECT_EQ(HeaderHex(b.ReturnMeters[4]->AudioID), "00 00 ce 09 0b 00 04 00");

    // Insert A of a mono input returns at address 1.
    tInsertModule& a = Insert(MonoInput, 0);
    SetRoute(*a.ReturnRouteControl, InputSocket(5));
    const Msgs sent = Sent();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0], "00 00 00 0a 01 00 00 00 00 00 ce 09 0b 00 05 00");

    // Taking the return away releases the sockets and routes nothing.
    SetRoute(*b.ReturnRouteControl, 0);
    ASSERT_EQ(InputSocketModule(3).Uses.size(), 2u);
    EXPECT_FALSE(InputSocketModule(3).Uses[1].InUse);
    EXPECT_FALSE(InputSocketModule(4).Uses.back().InUse);
    EXPECT_EQ(Sent(), (Msgs{"00 00 00 0a 02 00 04 00 00 00 00 00 00 00 00 00",
                            "00 00 00 0a 02 00 05 00 00 00 00 00 00 00 00 00",
                            "00 00 00 0a 02 00 04 00 00 00 00 00 00 00 00 00",
                            "00 00 00 0a 02 00 05 00 00 00 00 00 00 00 00 00"}));
    EXPECT_TRUE(EngineHeaderEmpty(b.ReturnMeters[0]->AudioID));
    EXPECT_TRUE(EngineHeaderEmpty(b.ReturnMeters[4]->AudioID));
}

TEST_F(InsertModuleTest, AReturnFromAChannelTakesItsResultAtTheLegTheRouteNames) {
    // The mono aux 0x0500 (engine channel 2 of the busses): its output module's result,
    // which names the fader's signal (module 10) since the channel has a fader.
    tInsertModule& a = Insert(MonoInput, 0);
    struct tCase {
        int32_t Route;
        const char* Sent;
    };
    const tCase cases[] = {
        {0x05000000, "00 00 00 0a 01 00 00 00 00 00 ce 0a 00 10 02 00"},
        {0x05000100, "00 00 00 0a 01 00 00 00 00 00 ce 0a 00 10 03 00"},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.Route);
        SetRoute(*a.ReturnRouteControl, c.Route);
        EXPECT_EQ(RouteOf(*a.ReturnRouteControl), c.Route);
        const Msgs sent = Sent();
        ASSERT_FALSE(sent.empty());
        // No socket gain for a channel.
        EXPECT_EQ(sent.back(), c.Sent);
        EXPECT_EQ(HeaderHex(a.ReturnMeters[0]->AudioID), std::string(c.Sent).substr(24));
        SetRoute(*a.ReturnRouteControl, 0);
    }
}

TEST_F(InsertModuleTest, ARefusedOrMissingReturnLeavesTheEngineUnrouted) {
    tInsertModule& b = Insert(StereoInput, 1);
    for (int32_t route : {InputSocket(3), 0x1C7F0000}) {
        SCOPED_TRACE(::testing::Message() << std::hex << route);
        tTestSocketModule::Refuse = route == InputSocket(3);
        SetRoute(*b.ReturnRouteControl, route);
        EXPECT_EQ(RouteOf(*b.ReturnRouteControl), 0);
        const Msgs sent = Sent();
        ASSERT_GE(sent.size(), 2u);
        EXPECT_EQ(Msgs(sent.end() - 2, sent.end()),
                  (Msgs{"00 00 00 0a 02 00 04 00 00 00 00 00 00 00 00 00",
                        "00 00 00 0a 02 00 05 00 00 00 00 00 00 00 00 00"}));
        EXPECT_TRUE(EngineHeaderEmpty(b.ReturnMeters[0]->AudioID));
        EXPECT_TRUE(EngineHeaderEmpty(b.ReturnMeters[4]->AudioID));
    }
    // The refusing socket was asked once; the next socket was not taken into use.
    EXPECT_EQ(InputSocketModule(3).Uses.size(), 1u);
    EXPECT_TRUE(InputSocketModule(4).Uses.empty());
}

TEST_F(InsertModuleTest, ReturnGainAndPhaseGoToTheReturnSocket) {
    tInsertModule& a = Insert(MonoInput, 0);
    SetRoute(*a.ReturnRouteControl, InputSocket(3));
    struct tCase {
        float dB;
        float Phase;
        const char* Gain;
    };
    const tCase cases[] = {
        {0, 0, "00 00 80 3f"},  {60, 0, "00 00 7a 44"},  {70, 0, "00 00 7a 44"},
        {60, 1, "00 00 7a c4"}, {-150, 0, "00 00 00 00"},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.dB << " " << c.Phase);
        Set(*a.ReturnPhaseControl, c.Phase);
        Set(*a.ReturnGainControl, c.dB + 1);
        Sent();
        Set(*a.ReturnGainControl, c.dB);
        EXPECT_EQ(Sent(), (Msgs{std::string("00 00 3c 09 0b 00 03 00 ") + c.Gain}));
    }
    Set(*a.ReturnGainControl, 0);
    Sent();
    Set(*a.ReturnPhaseControl, 1);
    EXPECT_EQ(Sent(), (Msgs{"00 00 3c 09 0b 00 03 00 00 00 80 bf"}));
    // A return from a channel or an internal socket has no socket gain.
    SetRoute(*a.ReturnRouteControl, 0x1B020000);
    Sent();
    Set(*a.ReturnGainControl, 6);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(InsertModuleTest, SocketControlsAreMirroredOntoTheSockets) {
    tInsertModule& a = Insert(MonoInput, 0);
    tChannel& ch = Ch(MonoInput);
    SetRoute(*a.ReturnRouteControl, InputSocket(3));
    SetRoute(*a.SendRouteControl, OutputSocket(2));
    tController& gain = *ch.FindController(mtInsert, 0, 134);
    gain.Changes |= chgRemoteName;
    Set(gain, 30);
    EXPECT_EQ(Ch(0x1C03).FindController(mtInputSocket, 0, 134)->OutputValue, 30.0f);
    EXPECT_FALSE(gain.Changes & chgRemoteName);
    Set(*ch.FindController(mtInsert, 0, 131), 1);
    EXPECT_EQ(Ch(0x1C03).FindController(mtInputSocket, 0, 131)->OutputValue, 1.0f);
    Set(*ch.FindController(mtInsert, 0, 144), 1);
    EXPECT_EQ(Ch(0x4E02).FindController(mtOutputSocket, 0, 144)->OutputValue, 1.0f);

    // From a recall the sockets are set as a recall.
    tController& pad = *ch.FindController(mtInsert, 0, 137);
    pad.Changes |= chgFromSnapshot;
    Set(pad, 1);
    tController& socketPad = *Ch(0x1C03).FindController(mtInputSocket, 0, 137);
    EXPECT_TRUE(socketPad.Changes & chgFromSnapshot);
    ProcessInputQueue();
    EXPECT_EQ(socketPad.OutputValue, 1.0f);
    pad.Changes = 0;

    // Without a rack socket nothing is mirrored.
    SetRoute(*a.ReturnRouteControl, 0x1B020000);
    Set(gain, 10);
    EXPECT_EQ(Ch(0x1C03).FindController(mtInputSocket, 0, 134)->OutputValue, 30.0f);
}

// The graphic EQ form's gang building, as a recording stand-in.
class tRecordingEffects : public tEffectCalls {
public:
    uint8_t Gang = 7;
    std::vector<int> Sets;
    uint8_t GEQGangBuilding() override { return Gang; }
    void SetGEQGangBuilding(uint8_t G) override {
        Gang = G;
        Sets.push_back(G);
    }
};

TEST_F(InsertModuleTest, AGraphicEQReturnOfARecallGangsTheGraphicEQ) {
    tRecordingEffects effects;
    const tUpwardOverride<tEffectCalls> registered(&effects);
    tInsertModule& a = Insert(StereoInput, 0);
    tController& gang = *Ch(GraphicEQ).FindController(mtGraphicEQ, 0, 5);
    a.ReturnRouteControl->Changes |= chgFurtherSignal;
    SetRoute(*a.ReturnRouteControl, 0x11000000);
    EXPECT_EQ(RouteOf(*a.ReturnRouteControl), 0x11000000);
    EXPECT_EQ(gang.OutputValue, 1.0f);
    // Cleared while the connection runs, and given back.
    EXPECT_EQ(effects.Sets, (std::vector<int>{0, 7}));
    EXPECT_EQ(effects.Gang, 7);

    effects.Sets.clear();
    SetRoute(*a.ReturnRouteControl, 0);
    EXPECT_EQ(gang.OutputValue, 0.0f);
    EXPECT_EQ(effects.Sets, (std::vector<int>{0, 7}));
    a.ReturnRouteControl->Changes = 0;

    // A change by the user leaves the gang alone.
    effects.Sets.clear();
    SetRoute(*a.ReturnRouteControl, 0x11000000);
    EXPECT_EQ(gang.OutputValue, 0.0f);
    EXPECT_TRUE(effects.Sets.empty());
}

TEST_F(InsertModuleTest, AStereoAuxReturnOfARecallFeedsItsBuss) {
    tInsertModule& aux = Insert(StereoAux, 0);
    tInsertModule& leg = Insert(StereoAuxLeg, 0);
    aux.ReturnRouteControl->Changes |= chgFromSnapshot;
    SetRoute(*aux.ReturnRouteControl, InputSocket(3));
    EXPECT_EQ(RouteOf(*leg.ReturnRouteControl), InputSocket(4));
    ASSERT_EQ(InputSocketModule(3).Uses.size(), 1u);
    EXPECT_TRUE(InputSocketModule(3).Uses[0].FromSnapshot);
    ASSERT_EQ(InputSocketModule(4).Uses.size(), 1u);
    EXPECT_EQ(InputSocketModule(4).Uses[0].By, &leg);
    // The aux routes only its own signal.
    const Msgs sent = Sent();
    EXPECT_NE(std::find(sent.begin(), sent.end(), "00 00 00 0a 01 10 04 00 00 00 ce 09 0b 00 03 00"), sent.end());
    EXPECT_NE(std::find(sent.begin(), sent.end(), "00 00 00 0a 01 10 05 00 00 00 ce 09 0b 00 04 00"), sent.end());

    SetRoute(*aux.ReturnRouteControl, 0);
    EXPECT_EQ(RouteOf(*leg.ReturnRouteControl), 0);
    aux.ReturnRouteControl->Changes = 0;
}

TEST_F(InsertModuleTest, ReroutingASocketSendsTheReturnsThatUseItAgain) {
    tInsertModule& b = Insert(MonoInput, 1);
    SetRoute(*b.ReturnRouteControl, InputSocket(3));
    Sent();
    RerouteInputs(*Session().Console, InputSocket(3));
    EXPECT_EQ(Sent(), (Msgs{"00 00 00 0a 02 00 00 00 00 00 ce 09 0b 00 03 00",
                            std::string("00 00 3c 09 0b 00 03 00 ") + Unity}));
}

// ---- Resend ----

TEST_F(InsertModuleTest, ResendSetsMonoToStereoAndSendsGainAndReturn) {
    tInsertModule& stereo = Insert(StereoInput, 0);
    stereo.ResendControllers();
    EXPECT_EQ(stereo.MonoToStereoControl->OutputValue, 2.0f);
    EXPECT_EQ(Sent(), (Msgs{"00 00 00 0a 01 00 04 00 00 00 00 00 00 00 00 00",
                            "00 00 00 0a 01 00 05 00 00 00 00 00 00 00 00 00"}));

    tInsertModule& mono = Insert(MonoInput, 0);
    for (float before : {0.0f, 1.0f, 3.0f}) {
        Set(*mono.MonoToStereoControl, before);
        mono.ResendControllers();
        EXPECT_EQ(mono.MonoToStereoControl->OutputValue, before > 1 ? 1.0f : before) << before;
    }
    SetRoute(*mono.SendRouteControl, OutputSocket(2));
    SetRoute(*mono.ReturnRouteControl, InputSocket(3));
    Sent();
    mono.ResendControllers();
    EXPECT_EQ(Sent(), (Msgs{std::string("00 00 01 09 0c 00 02 00 ") + Unity,
                            "00 00 00 0a 01 00 00 00 00 00 ce 09 0b 00 03 00",
                            std::string("00 00 3c 09 0b 00 03 00 ") + Unity}));
}

} // namespace

}  // namespace zx::test_InsertModuleTest
