// Patching route controllers on a wired console: the clash cases of a press (made, refused with
// its message, rippled), unrouting the users of outputs on request, and the lists a routing
// window shows, bounded however many groups and signals the console offers.
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/Banks.h"
#include "foundation/Gangs.h"
#include "foundation/Group.h"
#include "foundation/MonitorSources.h"
#include "foundation/SocketMap.h"
#include "io/FourierLinkCalls.h"
#include "io/Routing.h"
#include "tests/TestConsole.h"
#include "tests/links/EngineLinkTestSupport.h"
#include "tests/upward/FourierLinkCallsDouble.h"
#include "tests/upward/LinkCallsDouble.h"
#include "tests/io/RoutingTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_RoutingTest {

namespace {

using namespace routingtest;
constexpr uint16_t Solo1 = 0x0B00;

class Routing : public WiredRouting {};

TEST_F(Routing, APressIsMadeOrRefusedWithItsMessageAndRipples) {
    using Routes = std::vector<int32_t>;
    struct tCase {
        const char* Name;
        std::function<void()> Before;
        uint16_t Channel;
        tKind Kind;
        int32_t Ripple;
        int32_t Press;
        tPressOutcome Outcome;
        std::string Question;
        std::vector<std::string> Notices;
        std::function<void()> After;
    };
    const std::string inUse = "Some of the outputs to be routed are already in use by\r\n";
    const tCase cases[] = {
        {"a free output is made", [] {}, Ch1, kOutputs, 0, Route(Out1), tPressOutcome::Made, "", {},
         [] { EXPECT_EQ(Outputs(Ch1), Routes{Route(Out1)}); }},
        {"an output in use asks first and changes nothing", [] { Patch(Ch2, kOutputs, Route(Out1)); }, Ch1, kOutputs,
         0, Route(Out1), tPressOutcome::Confirm, inUse + "Ch2 - Ch 2\r\nUnroute these and proceed?", {},
         [] {
             EXPECT_EQ(Outputs(Ch1), Routes{});
             EXPECT_EQ(Outputs(Ch2), Routes{Route(Out1)});
         }},
        {"rippling over four mono channels takes four sockets", [] {}, Ch1, kOutputs, 3, Route(Out1),
         tPressOutcome::Made, "", {},
         [] {
             EXPECT_EQ(Outputs(Ch1), Routes{Route(Out1)});
             EXPECT_EQ(Outputs(Ch2), Routes{Route(Out1 + 1)});
             EXPECT_EQ(Outputs(Ch3), Routes{Route(Out1 + 2)});
             EXPECT_EQ(Outputs(Ch4), Routes{Route(Out1 + 3)});
         }},
        {"a rippled socket in use names its user", [] { Patch(Ch3, kOutputs, Route(Out1 + 2)); }, Ch1, kOutputs, 3,
         Route(Out1), tPressOutcome::Confirm, inUse + "Ch3 - Ch 3\r\nUnroute these and proceed?", {},
         [] {
             EXPECT_EQ(Outputs(Ch1), Routes{});
             EXPECT_EQ(Outputs(Ch3), Routes{Route(Out1 + 2)});
         }},
        {"a channel routed to itself overlaps", [] {}, Ch1, kMainInput, 0, Route(Ch1), tPressOutcome::Refused, "",
         {"warning: Routing would overlap this channel"},
         [] { EXPECT_EQ(HeldRoute(Control(Ch1, kMainInput)), 0); }},
        {"an input another channel uses is made with a warning", [] { Patch(Ch2, kMainInput, Route(In1)); }, Ch1,
         kMainInput, 0, Route(In1), tPressOutcome::Made, "",
         {"warning: Input already in use\r\n0:Mic/Lin 1 is also used as input by Ch2 \"0:Mic/Lin 1\""},
         [] {
             EXPECT_EQ(HeldRoute(Control(Ch1, kMainInput)), Route(In1));
             EXPECT_EQ(HeldRoute(Control(Ch2, kMainInput)), Route(In1));
         }},
        {"a solo buss as an input is made with the solo information", [] {}, Ch1, kMainInput, 0, Route(Solo1),
         tPressOutcome::Made, "",
         {"information: Solo Signal used as Input\r\nDo NOT solo this channel or anything it is routed to!"},
         [] { EXPECT_EQ(HeldRoute(Control(Ch1, kMainInput)), Route(Solo1)); }},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        for (uint16_t id : {Ch1, Ch2, Ch3, Ch4}) {
            for (int32_t r : Outputs(id)) Patch(id, kOutputs, -r);
            Patch(id, kMainInput, 0);
        }
        c.Before();
        tRouting r = Editing(c.Channel, c.Kind);
        r.SwitchRippling(c.Ripple);
        ASSERT_EQ(r.RippleCount, c.Ripple);
        const tPressResult result = r.SignalButtonChange(c.Press, true);
        EXPECT_EQ(result.Outcome, c.Outcome);
        EXPECT_EQ(result.Text, c.Question);
        EXPECT_EQ(Told(r.Notices), c.Notices);
        c.After();
    }
}

TEST_F(Routing, ConfirmingTheOverwriteUnroutesTheUserAndRefusingChangesNothing) {
    Patch(Ch2, kOutputs, Route(Out1));
    tRouting r = Editing(Ch1, kOutputs);
    const tPressResult asked = r.SignalButtonChange(Route(Out1), true);
    ASSERT_EQ(asked.Outcome, tPressOutcome::Confirm);
    r.OverwriteConfirm(asked.Route, false);
    EXPECT_EQ(Outputs(Ch1), std::vector<int32_t>{});
    EXPECT_EQ(Outputs(Ch2), std::vector<int32_t>{Route(Out1)});
    r.OverwriteConfirm(asked.Route, true);
    EXPECT_EQ(Outputs(Ch1), std::vector<int32_t>{Route(Out1)});
    EXPECT_EQ(Outputs(Ch2), std::vector<int32_t>{});
    EXPECT_TRUE(r.IsSignalRouted(Route(Out1)));
}

// Taking over an output that an insert sends to switches that insert out, on every leg of a
// wide aux, and with send+return takes down its return only when it returned that send.
TEST_F(Routing, TakingOverAnInsertsSendSwitchesTheInsertOutAndDropsItsPairedReturn) {
    constexpr tKind kSend{8, 0, 254}, kReturn{8, 0, 0}, kSwitch{8, 0, 2};
    tChannel* aux = nullptr;
    for (tChannel* c : *Console()->FindGroup(ctAuxOutputs))
        if (!aux && c->DataRec.StereoMode == 2 && c->DataRec.BussID != 0) aux = c;
    ASSERT_NE(aux, nullptr);
    const uint16_t auxID = aux->DataRec.ID, bussID = aux->DataRec.BussID;
    for (uint16_t id : {auxID, bussID}) ASSERT_NE(Control(id, kSwitch), nullptr);
    Patch(auxID, kSend, Route(Out1));
    for (uint16_t id : {auxID, bussID}) Control(id, kSwitch)->SetFromSurfaceNow(false, 1.0f);
    tRouting r = Editing(Ch1, kOutputs);
    const tPressResult asked = r.SignalButtonChange(Route(Out1), true);
    ASSERT_EQ(asked.Outcome, tPressOutcome::Confirm);
    r.OverwriteConfirm(asked.Route, true);
    EXPECT_EQ(HeldRoute(Control(auxID, kSend)), 0);
    for (uint16_t id : {auxID, bussID}) EXPECT_EQ(Control(id, kSwitch)->Value, 0.0f) << id;

    // A graphic EQ returns what it is sent: the return goes with the send, unless it returns
    // something else.
    constexpr int32_t geq = Route(0x1100);
    const struct {
        const char* Name;
        int32_t Return, ReturnAfter;
    } cases[] = {{"paired", geq, 0}, {"patched elsewhere", Route(In1), Route(In1)}};
    for (const auto& c : cases) {
        Patch(Ch3, kSend, geq);
        Patch(Ch3, kReturn, c.Return);
        tRouting taking = Editing(Ch2, kOutputs);
        taking.RouteSendAndReturn = true;
        const tPressResult q = taking.SignalButtonChange(geq, true);
        ASSERT_EQ(q.Outcome, tPressOutcome::Confirm) << c.Name;
        taking.OverwriteConfirm(q.Route, true);
        EXPECT_EQ(HeldRoute(Control(Ch3, kSend)), 0) << c.Name;
        EXPECT_EQ(HeldRoute(Control(Ch3, kReturn)), c.ReturnAfter) << c.Name;
        Patch(Ch2, kOutputs, -geq);
    }
}

TEST_F(Routing, ReleasingARoutedSignalRemovesTheRouteThatCoversItOnly) {
    tRouting r = Editing(Ch1, kOutputs);
    ASSERT_EQ(r.SignalButtonChange(Route(Out1), true).Outcome, tPressOutcome::Made);
    ASSERT_EQ(r.SignalButtonChange(Route(Out1 + 5), true).Outcome, tPressOutcome::Made);
    EXPECT_EQ(Outputs(Ch1), (std::vector<int32_t>{Route(Out1), Route(Out1 + 5)}));
    EXPECT_EQ(r.SignalButtonChange(Route(Out1), false).Outcome, tPressOutcome::Made);
    EXPECT_EQ(Outputs(Ch1), std::vector<int32_t>{Route(Out1 + 5)});
    EXPECT_FALSE(r.IsSignalRouted(Route(Out1)));
    EXPECT_TRUE(r.IsSignalRouted(Route(Out1 + 5)));
}

// A stereo aux sends its second signal out through its buss channel: every socket of each of
// its output routes shows routed, whichever of the two channels feeds it.
TEST_F(Routing, AStereoAuxsOutputsShowRoutedOnBothSignalsOfEveryRoute) {
    tChannel* aux = nullptr;
    for (tChannel* c : *Console()->FindGroup(ctAuxOutputs))
        if (!aux && c->DataRec.StereoMode == 2 && c->DataRec.BussID != 0) aux = c;
    ASSERT_NE(aux, nullptr);
    tRouting r = Editing(aux->DataRec.ID, kOutputs);
    ASSERT_EQ(r.nSignals, 2);
    ASSERT_EQ(r.SignalButtonChange(Route(Out1), true).Outcome, tPressOutcome::Made);
    ASSERT_EQ(r.SignalButtonChange(Route(Out1 + 4), true).Outcome, tPressOutcome::Made);
    std::string lit;
    for (uint16_t s = 0; s < 8; ++s)
        if (r.IsSignalRouted(Route(Out1 + s))) lit += std::to_string(s + 1);
    EXPECT_EQ(lit, "1256");

    // An input taken from the aux's buss channel shows as the aux's second signal.
    const uint16_t buss = aux->DataRec.BussID;
    Patch(Ch1, kMainInput, Route(buss));
    tRouting input = Editing(Ch1, kMainInput);
    EXPECT_TRUE(input.IsSignalRouted(Route(aux->DataRec.ID, 1)));
    EXPECT_FALSE(input.IsSignalRouted(Route(aux->DataRec.ID, 0)));
}

// A dynamics link is offered to channels whose dynamics share the link setting, never to the
// channel itself nor, from a buss channel, to the leg of its aux that the buss channel is.
TEST_F(Routing, ADynamicsLinkIsOfferedOnlyToChannelsWithTheSameLinkSetting) {
    constexpr tKind kLink{5, 0, 20};
    auto setting = [](uint16_t ID) { return Ch(ID).FindController(5, 3, 11); };
    for (uint16_t id : {Ch1, Ch2, Ch3}) ASSERT_NE(setting(id), nullptr);
    setting(Ch3)->OutputValue = setting(Ch1)->OutputValue + 1;
    tRouting link = Editing(Ch1, kLink);
    const struct {
        const char* Name;
        int32_t Route;
        bool Enabled;
    } cases[] = {
        {"the channel itself", Route(Ch1), false},
        {"the same setting", Route(Ch2), true},
        {"another setting", Route(Ch3), false},
    };
    for (const auto& c : cases) EXPECT_EQ(link.SignalEnabled(c.Route), c.Enabled) << c.Name;

    tChannel* aux = nullptr;
    for (tChannel* ch : *Console()->FindGroup(ctAuxOutputs))
        if (!aux && ch->DataRec.StereoMode == 2 && ch->DataRec.BussID != 0) aux = ch;
    ASSERT_NE(aux, nullptr);
    tChannel& buss = Ch(aux->DataRec.BussID);
    ASSERT_NE(buss.FindController(5, 0, 20), nullptr);
    tRouting fromBuss = Editing(buss.DataRec.ID, kLink);
    EXPECT_FALSE(fromBuss.SignalEnabled(Route(aux->DataRec.ID, 1)));
}

TEST_F(Routing, SendAndReturnPatchTheInsertOfAWavesRackAsAPair) {
    Rack(1).Kind = 28;   // Waves: its inputs return what its outputs send
    constexpr tKind kSend{8, 0, 254}, kReturn{8, 0, 0};
    constexpr uint16_t wavesOut = 0x4F00, wavesIn = 0x1D00;
    Patch(Ch1, kSend, 0);
    Patch(Ch1, kReturn, 0);
    tRouting r = Editing(Ch1, kSend);
    r.RouteSendAndReturn = true;
    ASSERT_EQ(r.SignalButtonChange(Route(wavesOut + 4), true).Outcome, tPressOutcome::Made);
    EXPECT_EQ(HeldRoute(Control(Ch1, kSend)), Route(wavesOut + 4));
    EXPECT_EQ(HeldRoute(Control(Ch1, kReturn)), Route(wavesIn + 4));
    // Moved together while the return still holds the send's twin.
    ASSERT_EQ(r.SignalButtonChange(Route(wavesOut + 5), true).Outcome, tPressOutcome::Made);
    EXPECT_EQ(HeldRoute(Control(Ch1, kReturn)), Route(wavesIn + 5));
    // A return patched elsewhere stays where it is; so does everything without send+return.
    Patch(Ch1, kReturn, Route(In1));
    ASSERT_EQ(r.SignalButtonChange(Route(wavesOut + 6), true).Outcome, tPressOutcome::Made);
    EXPECT_EQ(HeldRoute(Control(Ch1, kReturn)), Route(In1));
    // The socket's new source is not copied back into the sender's return either.
    Patch(Ch2, kReturn, 0);
    tRouting plain = Editing(Ch2, kSend);
    ASSERT_EQ(plain.SignalButtonChange(Route(wavesOut + 7), true).Outcome, tPressOutcome::Made);
    EXPECT_EQ(HeldRoute(Control(Ch2, kSend)), Route(wavesOut + 7));
    EXPECT_EQ(HeldRoute(Control(Ch2, kReturn)), 0);
    // A graphic EQ returns on the channel it is sent to.
    Patch(Ch3, kSend, 0);
    Patch(Ch3, kReturn, 0);
    tRouting geq = Editing(Ch3, kSend);
    geq.RouteSendAndReturn = true;
    ASSERT_EQ(geq.SignalButtonChange(Route(0x1100), true).Outcome, tPressOutcome::Made);
    EXPECT_EQ(HeldRoute(Control(Ch3, kReturn)), Route(0x1100));
}

TEST_F(Routing, APlugInTakesTheFirstRunOfFreeSockets) {
    // Outputs 1, 2 and 4 in use: a stereo plug-in takes 5 and 6, a mono one 3.
    for (uint16_t socket : {Out1, uint16_t(Out1 + 1), uint16_t(Out1 + 3)}) Patch(Ch4, kOutputs, Route(socket));
    tRouting stereo = Editing(Ch1, kOutputs);
    stereo.nSignals = 2;
    EXPECT_TRUE(stereo.AutoRoutePlugIn(Route(Out1)));
    EXPECT_EQ(Outputs(Ch1), std::vector<int32_t>{Route(Out1 + 4)});
    tRouting mono = Editing(Ch2, kOutputs);
    EXPECT_TRUE(mono.AutoRoutePlugIn(Route(Out1)));
    EXPECT_EQ(Outputs(Ch2), std::vector<int32_t>{Route(Out1 + 2)});
    // No run of 30 free sockets in a group of 24.
    tRouting wide = Editing(Ch3, kOutputs);
    wide.nSignals = 30;
    EXPECT_FALSE(wide.AutoRoutePlugIn(Route(Out1)));
    EXPECT_EQ(Outputs(Ch3), std::vector<int32_t>{});
}

TEST_F(Routing, MirroredConsolesGetARippledPatchBracketedStepByStep) {
    ::testsupport::tLinkCallsDouble links;
    std::vector<std::string> sent;
    links.OnConsoleMirroring = [] { return true; };
    links.OnNetSendRoutingNotice = [&](uint8_t Value) { sent.push_back("notice " + std::to_string(Value)); };
    links.OnNetSendControllerChange = [&](tRTControl& C, int32_t) {
        sent.push_back(std::to_string(C.ID.ChannelType * 256 + C.ID.Channel) + ":" + std::to_string(C.ID.Module) + "." +
                       std::to_string(C.ID.Parameter));
    };
    tRouting r = Editing(Ch1, kOutputs);
    r.SwitchRippling(1);
    ASSERT_EQ(r.SignalButtonChange(Route(Out1), true).Outcome, tPressOutcome::Made);
    // Channel 2's route controller and its mono-to-stereo mode, between the notices.
    EXPECT_EQ(sent, (std::vector<std::string>{"notice 1", "257:14.254", "257:14.232", "notice 0"}));
    EXPECT_EQ(Outputs(Ch2), std::vector<int32_t>{Route(Out1 + 1)});
}

TEST_F(Routing, AnInputInUseNamesMonitorSourcesAndSpeakerReturnsToo) {
    auto source = std::make_unique<tAudioSource>(2);
    source->Name = "Desk";
    source->Items(1)->SignalID = Route(In1);
    MonitorSources().Add(std::move(source));
    auto speakers = std::make_unique<tSpeakers>(1);
    speakers->Name = "Near";
    speakers->SpeakerData[0].ReturnRoute = Route(In1);
    SpeakerSets().Add(std::move(speakers));
    Patch(Ch2, {1, 1, 0}, Route(In1));   // channel 2's alternative input
    tRouting r = Editing(Ch1, kMainInput);
    ASSERT_EQ(r.SignalButtonChange(Route(In1), true).Outcome, tPressOutcome::Made);
    EXPECT_EQ(Told(r.Notices), std::vector<std::string>{
                                   "warning: Input already in use\r\n0:Mic/Lin 1 is also used as source Desk by monitoring, "
                                   "speaker insert return by speakers Near, alt input by Ch2 \"0:Mic/Lin 1\""});
    // Not again while that warning is open.
    r.Notices.clear();
    ASSERT_EQ(r.SignalButtonChange(Route(In1 + 1), true).Outcome, tPressOutcome::Made);
    ASSERT_EQ(r.SignalButtonChange(Route(In1), true).Outcome, tPressOutcome::Made);
    EXPECT_EQ(Told(r.Notices), std::vector<std::string>{});
}

TEST_F(Routing, MonoToStereoPatchesAWavesSendAgainWhenItsSecondSocketIsFree) {
    Rack(1).Kind = 28;
    Rack(1).OutputCards[0].CardType = 28;   // the first output card: Waves sockets
    constexpr tKind kSend{8, 0, 254};
    constexpr uint16_t wavesOut = 0x4F00;
    ASSERT_EQ(SocketType(wavesOut), 28);
    tRouting r = Editing(Ch1, kSend);
    ASSERT_NE(r.MonoToStereoController, nullptr);
    ASSERT_EQ(r.SignalButtonChange(Route(wavesOut), true).Outcome, tPressOutcome::Made);
    EXPECT_EQ(std::lround(r.MonoToStereoController->Value), 1);

    // Channel 2 feeds the second socket: refused, nothing changes.
    tRouting other = Editing(Ch2, kSend);
    ASSERT_EQ(other.SignalButtonChange(Route(wavesOut + 1), true).Outcome, tPressOutcome::Made);
    EXPECT_FALSE(r.ChangeMonoToStereo(true));
    EXPECT_FALSE(r.MonoToStereo);
    EXPECT_EQ(Told(r.Notices), std::vector<std::string>{"information: Cannot route Mono-to-Stereo\r\nNot all output "
                                                        "routes are available.\r\nOne is in use by Ch2 - Ch 2"});
    EXPECT_EQ(std::lround(r.MonoToStereoController->Value), 1);
    EXPECT_EQ(HeldRoute(Control(Ch1, kSend)), Route(wavesOut));

    // Free: the send is made again in the stereo mode.
    ASSERT_EQ(other.SignalButtonChange(Route(wavesOut + 1), false).Outcome, tPressOutcome::Made);
    EXPECT_TRUE(r.ChangeMonoToStereo(true));
    EXPECT_TRUE(r.MonoToStereo);
    EXPECT_EQ(std::lround(r.MonoToStereoController->Value), 0);
    EXPECT_EQ(HeldRoute(Control(Ch1, kSend)), Route(wavesOut));
}

TEST_F(Routing, AnOpenerCanDropAPressAndSinglePortsWarnAt96kHz) {
    tRouting r = Editing(Ch1, kMainInput);
    std::vector<std::pair<int32_t, int32_t>> asked;
    r.fOnRouteValidQuery = [&](int32_t aRoute, int32_t aCount, bool& IsValid) {
        asked.emplace_back(aRoute, aCount);
        IsValid = false;
    };
    EXPECT_EQ(r.SignalButtonChange(Route(In1), true).Outcome, tPressOutcome::Refused);
    EXPECT_EQ(asked, (std::vector<std::pair<int32_t, int32_t>>{{Route(In1), 1}}));
    EXPECT_EQ(HeldRoute(Control(Ch1, kMainInput)), 0);
    r.fOnRouteValidQuery = nullptr;

    // Rack 1 on MADI port 1, not a port pair, at 96 kHz.
    ConsoleMapGlobals().ConsoleRec.SampleFrequency = 96000;
    Rack(1).PortCode = 1;
    Rack(1).State &= static_cast<uint8_t>(~rsDualPort);
    const uint16_t socket28 = 0x1D00 + 28;
    struct tCase {
        uint8_t Kind;
        uint16_t Socket;
        std::vector<std::string> Notices;
    } cases[] = {
        {8, socket28, {"warning: Inputs not available\r\nSingle MADI ports are limited to 28 signals at 96KHz"}},
        {8, socket28 - 1, {}},
        {33, socket28, {}},
        {33, socket28 + 4, {"warning: Inputs not available\r\nSingle MADI ports are limited to 32 signals at 96KHz"}},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Socket);
        Rack(1).Kind = c.Kind;
        r.Notices.clear();
        EXPECT_EQ(r.SignalButtonChange(Route(c.Socket), true).Outcome, tPressOutcome::Made);
        EXPECT_EQ(Told(r.Notices), c.Notices);
        EXPECT_EQ(HeldRoute(Control(Ch1, kMainInput)), Route(c.Socket));   // the route stays made
    }
}

// "this fader bank" on a surface screen ripples along the strips of the bank that screen's
// surface shows, up to a strip of another channel type; on the main screen, or by channel
// number, the channels follow in their group.
TEST_F(Routing, RipplingByFaderBankFollowsTheStripsOfTheBankOnTheScreen) {
    const uint16_t aux1 = Console()->FindGroup(ctAuxOutputs)->Items(0)->DataRec.ID;
    tChannelBankRec& bank = *RecreateChannelBanks().CreateBank(nullptr);
    bank.ChannelIDs = {Ch2, Ch4, Ch1, aux1, Ch3};
    tBankLayoutRec& layout = Session().ConsoleLayout.Layout(0);   // the surface of screen 1
    layout.CurrentLayer = 0;
    layout.CurrentBank[0] = 1;
    layout.Slots[0][0] = 0;
    const int32_t byNumber = Console()->FindGroup(ctInputs)->Count() - 2;
    const struct {
        int32_t Screen;
        bool ByBank;
        int32_t RippleMax;
        std::vector<std::pair<uint16_t, int32_t>> Outputs;   // channel, its socket after the press
        uint16_t Untouched;
    } cases[] = {
        {1, true, 2, {{Ch2, Out1}, {Ch4, Out1 + 1}, {Ch1, Out1 + 2}}, Ch3},
        {3, true, 0, {{Ch2, Out1}}, Ch1},   // the surface of screen 3 shows no bank
        {0, true, byNumber, {{Ch2, Out1}, {Ch3, Out1 + 1}, {Ch4, Out1 + 2}}, Ch1},
        {1, false, byNumber, {{Ch2, Out1}, {Ch3, Out1 + 1}, {Ch4, Out1 + 2}}, Ch1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "screen " << c.Screen << (c.ByBank ? " by bank" : " by number"));
        for (uint16_t id : {Ch1, Ch2, Ch3, Ch4})
            for (int32_t r : Outputs(id)) Patch(id, kOutputs, -r);
        tRouting r = Editing(Ch2, kOutputs);
        r.nSurface = static_cast<uint8_t>(c.Screen);
        r.RippleByBank = c.ByBank;
        r.SetRippleMax();
        EXPECT_EQ(r.RippleMax, c.RippleMax);
        r.SwitchRippling(2);
        EXPECT_EQ(r.SignalButtonChange(Route(Out1), true).Outcome, tPressOutcome::Made);
        for (const auto& [id, socket] : c.Outputs) EXPECT_EQ(Outputs(id), std::vector<int32_t>{Route(socket)}) << id;
        EXPECT_EQ(Outputs(c.Untouched), std::vector<int32_t>{});
    }
}

// A press on the output of an insert-rack pair gives the even rack's settings to its partner
// when both are of one rack type and the partner takes no other signal; racks of two types
// are no stereo pair, and pressing says so on the main screen.
TEST_F(Routing, AnInsertRackPairOutputCopiesTheRackOrWarnsOfItsType) {
    if (!Console()->FindGroup(ctCargoRack)) Console()->AddCargoRack(2);
    tGroup* racks = Console()->FindGroup(ctCargoRack);
    ASSERT_TRUE(racks && racks->Count() >= 2);
    tChannel& even = *racks->Items(0);
    tChannel& odd = *racks->Items(1);
    tController* bypass = even.FindController(even.Items(0)->ID.Module, 0, 2);
    tController* partnerBypass = odd.FindController(odd.Items(0)->ID.Module, 0, 2);
    ASSERT_TRUE(bypass && partnerBypass);
    const std::string conflict = "warning: Stereo Output Routing Conflict\r\nNot all routes are available.\r\n"
                                 "Stereo pairs can only be between identical CargoRack types.";
    const struct {
        const char* Name;
        uint8_t PartnerSubType;
        int32_t PartnerInput;
        bool On;
        float PartnerBypassAfter;
        std::vector<std::string> Notices;
    } cases[] = {
        {"one type, a free partner", 0, 0, true, 1, {}},
        {"one type, the partner takes the same signal", 0, Route(In1), true, 1, {}},
        {"one type, the partner takes another signal", 0, Route(In1 + 1), true, 0, {}},
        {"two types", 1, 0, true, 0, {conflict}},
        {"two types, released", 1, 0, false, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        even.DataRec.ModuleSubType = 0;
        odd.DataRec.ModuleSubType = c.PartnerSubType;
        even.FindController(even.Items(0)->ID.Module, 0, 0)->SetFromSurfaceNow(false, BitsSingle(Route(In1)));
        odd.FindController(odd.Items(0)->ID.Module, 0, 0)->SetFromSurfaceNow(false, BitsSingle(c.PartnerInput));
        partnerBypass->SetFromSurfaceNow(false, 0);
        bypass->SetFromSurfaceNow(false, 1);
        tRouting r = Editing(Ch1, kOutputs);
        r.MonoToStereo = true;   // the press takes the pair
        r.SignalButtonChange(Route(odd.DataRec.ID), c.On);
        EXPECT_EQ(partnerBypass->NextValue, c.PartnerBypassAfter);
        EXPECT_EQ(Told(r.Notices), c.Notices);
        for (const tRouteNotice& n : r.Notices) EXPECT_EQ(n.Screen, 0);
    }
}

// The transform.engine link's first interface rack pairs sends and returns like a plug-in rack.
TEST_F(Routing, OnlyTheFirstInterfaceRackOfAnActiveFourierLinkIsAFourierDevice) {
    EXPECT_FALSE(tRouting::IsFourierDevice(0, 0));   // no link in the wired program
    const struct {
        int32_t First;
        uint8_t Kind, Port;
        bool Is;
    } cases[] = {{10 * 256 + 6, 10, 6, true}, {10 * 256 + 6, 10, 7, false}, {10 * 256 + 6, 11, 6, false},
                 {-1, 0, 0, false}};
    for (const auto& c : cases) {
        testsupport::tFourierLinkCallsDouble link;
        link.First = c.First;
        EXPECT_EQ(tRouting::IsFourierDevice(c.Kind, c.Port), c.Is) << c.First << " " << int(c.Kind) << " " << int(c.Port);
    }
}

// ---- The engine's messages ----

// The routed channel's module tells the engine over the engine link; the engine, a peer on
// 127.0.0.1, reads the messages' bytes.
class RoutingEngine : public WiredRouting {
protected:
    void SetUp() override {
        WiredRouting::SetUp();
        OldServices = tUpward<tEngineServices>::Register(&Services);
        Engine = ::testsupport::ConnectEnginePeer(Peer);
        ASSERT_TRUE(Engine.Active());
    }
    void TearDown() override {
        FreeEngineMessenger();
        tUpward<tEngineServices>::Register(OldServices);
        WiredRouting::TearDown();
    }
    // Everything the engine has read so far.
    std::string EngineRead() {
        std::vector<uint8_t> out;
        uint8_t buf[4096];
        while (Engine.WaitReadable(200)) {
            const int32_t n = Engine.Receive(buf, sizeof buf, 0);
            if (n <= 0) break;
            out.insert(out.end(), buf, buf + n);
        }
        return ToHex(out);
    }
    tTcpListener Peer;
    tTcpSocket Engine;
    tEngineMessageServices Services;
    tEngineServices* OldServices = nullptr;
};

TEST_F(RoutingEngine, APatchedInputAndOutputReachTheEngine) {
    // Input channel 1 from local input 3: marker word (5 words follow), sequence 1, parameter 0
    // of module 1 on band 0 of engine channel 0, the source's signal (parameter 206, module 9,
    // band 11, channel 2), the checksum.
    tRouting in = Editing(Ch1, kMainInput);
    ASSERT_EQ(in.SignalButtonChange(Route(In1 + 2), true).Outcome, tPressOutcome::Made);
    EXPECT_EQ(EngineRead(), "05 00 a5 ff 01 00 00 01 00 00 00 00 00 00 ce 09 0b 00 02 00 11 00 75 0a");

    // Local output 2 (parameter 0, module 9, band 11, channel 1) from channel 1's output signal
    // (parameter 206, module 10, band 0, channel 0).
    tRouting out = Editing(Ch1, kOutputs);
    ASSERT_EQ(out.SignalButtonChange(Route(Out1 + 1), true).Outcome, tPressOutcome::Made);
    EXPECT_EQ(EngineRead(), "05 00 a5 ff 02 00 00 09 0b 00 01 00 00 00 ce 0a 00 00 00 00 12 00 74 13");

    // Unpatched: among the messages, local output 2's source becomes none.
    ASSERT_EQ(out.SignalButtonChange(Route(Out1 + 1), false).Outcome, tPressOutcome::Made);
    EXPECT_NE(EngineRead().find("05 00 a5 ff 06 00 00 09 0b 00 01 00 00 00 00 00 00 00 00 00 16 00 a6 08"),
              std::string::npos);
}

// ---- Through a conversion ----

class RoutingConversion : public mainunittest::MainFormFixture {};

// Routes patched on a ZX7 (24 local sockets each way) saved as a ZX9 (12 each way): those on
// sockets the ZX9 has are read back as they were, rippled ones too; one on a socket it lacks
// is gone.
TEST_F(RoutingConversion, RoutesToSocketsTheDestinationHasSurvive) {
    TMainForm& f = MakeForm();
    f.LoadSession(WriteSession("zx7.ses", 14));
    ASSERT_NE(Console(), nullptr);
    auto edit = [](uint16_t ID, tKind K, int32_t Ripple, int32_t Press) {
        tRouting r;
        r.SetRouteController(Console()->FindChannelID(ID)->FindController(K.Module, K.Band, K.Parameter), false);
        r.SwitchRippling(Ripple);
        EXPECT_EQ(r.SignalButtonChange(Press, true).Outcome, tPressOutcome::Made);
    };
    edit(Ch1, kOutputs, 1, Route(Out1 + 2));      // channels 1 and 2 on outputs 3 and 4
    edit(Ch3, kOutputs, 0, Route(Out1 + 20));     // output 21: not on a ZX9
    edit(Ch2, kMainInput, 0, Route(In1 + 3));
    edit(Ch4, kMainInput, 0, Route(In1 + 11));

    Click(*f.ConsoleButton(16, 0));
    const std::string saved = Folder + "/zx9.ses";
    f.SaveSession(saved);
    ASSERT_TRUE(Messages.empty()) << Messages.front();
    f.LoadSession(saved);
    ASSERT_TRUE(Messages.empty()) << Messages.front();
    ASSERT_EQ(Session().ConsoleType, 16);

    auto outputs = [](uint16_t ID) {
        std::vector<int32_t> v;
        if (const tIntegerList* l = Console()->FindChannelID(ID)->OutputSockets.get())
            for (int i = 0; i < l->Count(); ++i) v.push_back(l->Items(i));
        return v;
    };
    auto input = [](uint16_t ID) { return HeldRoute(Console()->FindChannelID(ID)->FindController(1, 0, 0)); };
    EXPECT_EQ(outputs(Ch1), std::vector<int32_t>{Route(Out1 + 2)});
    EXPECT_EQ(outputs(Ch2), std::vector<int32_t>{Route(Out1 + 3)});
    EXPECT_EQ(outputs(Ch3), std::vector<int32_t>{});
    EXPECT_EQ(input(Ch2), Route(In1 + 3));
    EXPECT_EQ(input(Ch4), Route(In1 + 11));
    // And the routing model sees them as this channel's.
    tRouting r;
    r.SetRouteController(Console()->FindChannelID(Ch2)->FindController(14, 0, 254), false);
    EXPECT_TRUE(r.IsSignalRouted(Route(Out1 + 3)));
    EXPECT_FALSE(r.IsSignalRouted(Route(Out1 + 2)));
}

// ---- The lists, however large the console ----

class RoutingLists : public treetest::TreeFixture {};

TEST_F(RoutingLists, PortGroupsAndGroupSignalsStopAtTheirCapacities) {
    // 70 input channels of eight legs each: 560 signals in one socket group.
    tConsole& c = Create(14, ::testsupport::ConsoleRecOf({.Inputs = {0, 0, 0, 0, 0, 0, 0, 70}}));
    ASSERT_EQ(c.FindGroup(1)->Count(), 70);
    tSocketGroupList& list = InputSocketGroups();
    list.Clear();
    // 70 groups of internal signals; the channels all in the first.
    for (int32_t i = 0; i < 70; ++i) list.Add("Channels " + std::to_string(i), 0x0100 + i);
    for (tChannel* ch : *c.FindGroup(1)) ch->DataRec.SocketGroupIndex = 0;

    tRouting r;
    r.ChangePort(0);
    EXPECT_EQ(r.PortID, ctInternalSocketInputs);
    ASSERT_EQ(r.PortCount, MaxPortGroups);
    for (int32_t i = 0; i < MaxPortGroups; ++i) EXPECT_EQ(r.PortGroups[i], i);

    r.ChangeGroup(0);
    EXPECT_EQ(r.PortGroupIndex, 0);
    ASSERT_EQ(r.GroupCount, MaxGroupSignals);
    // Channel 64's legs fill the last places.
    const tChannel& ch64 = *c.FindGroup(1)->Items(63);
    EXPECT_EQ(r.GroupSignals[MaxGroupSignals - 1],
              static_cast<int32_t>((static_cast<uint32_t>(ch64.DataRec.ID) << 16) |
                                   (static_cast<uint32_t>(GetSurroundMultiIndex(ch64, 7)) << 8)));
    // A smaller group afterwards is listed whole.
    r.ChangeGroup(1);
    EXPECT_EQ(r.GroupCount, 0);
}

} // namespace

}  // namespace zx::test_RoutingTest
