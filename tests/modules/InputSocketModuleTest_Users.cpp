// Input sockets and the modules that use them: users and their tallies, gain tracking, the
// copy-to route and listening to the copy, meters and ports, the external integration, the
// automatic mic mixer's sockets, and every socket of every console model.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/ChannelQueries.h"
#include "foundation/ConsoleRacks.h"
#include "foundation/ExternalCalls.h"
#include "foundation/Group.h"
#include "foundation/IOCalls.h"
#include "modules/DynamicsModules.h"
#include "modules/InsertModule.h"
#include "tests/ModelSliceSupport.h"
#include "tests/modules/InputSocketModuleTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_InputSocketModuleTest_Users {

using namespace zx;
using namespace zx::sockettest;

namespace {

using Msgs = std::vector<std::string>;

bool Holds(const std::vector<tController*>& List, const tController* C) {
    return std::find(List.begin(), List.end(), C) != List.end();
}

class InputSocketUsersTest : public SocketFixture {};

// ---- Users ----

TEST_F(InputSocketUsersTest, UsesAreCountedAndEveryChangeTogglesTheInputTally) {
    tInputSocketModule& s = Socket(0x1C02);
    tModule& a = Input(0x0100);
    tModule& b = Input(0x0101);
    std::vector<float> tally;
    EXPECT_TRUE(s.SetSocketUse(a, true, false));
    tally.push_back(Control(0x1C02, 253).OutputValue);
    EXPECT_TRUE(s.SetSocketUse(b, true, false));
    tally.push_back(Control(0x1C02, 253).OutputValue);
    EXPECT_TRUE(s.SetSocketUse(a, false, false));
    tally.push_back(Control(0x1C02, 253).OutputValue);
    EXPECT_EQ(tally, (std::vector<float>{1, 0, 1}));
    EXPECT_EQ(s.UserCount, 1);
    EXPECT_EQ(s.GetTallyModules(), std::vector<tModule*>{&b});
    int32_t count = 0;
    EXPECT_EQ(s.GetFirstUser(count), &Ch(0x0101));
    EXPECT_EQ(count, 1);
    // The count never falls below 0.
    s.SetSocketUse(b, false, false);
    s.SetSocketUse(b, false, false);
    EXPECT_EQ(s.UserCount, 0);
    EXPECT_EQ(s.GetFirstUser(count), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(s.IOBridgeSlot, -1);
}

TEST_F(InputSocketUsersTest, AnInputRoutedToTheSocketShowsItsValues) {
    Set(Control(LocalInput0, 134), 12);
    Set(Control(LocalInput0, 131), 1);
    SetRoute(SourceRoute(MonoInput), RouteTo(LocalInput0));
    tInputModule& in = Input(MonoInput);
    EXPECT_EQ(Socket(LocalInput0).GetTallyModules(), std::vector<tModule*>{&in});
    EXPECT_EQ(in.FindController(0, 134)->OutputValue, 12.0f);
    EXPECT_EQ(in.FindController(0, 131)->OutputValue, 1.0f);
    // Later changes follow; the alternative input's controls are not the socket's.
    Set(Control(LocalInput0, 134), -6);
    EXPECT_EQ(in.FindController(0, 134)->OutputValue, -6.0f);
    EXPECT_EQ(in.FindController(1, 134)->OutputValue, 0.0f);
    // A control the socket does not offer is not shown (a mic input has no converter).
    const float src = in.FindController(0, 132)->OutputValue;
    Set(Control(LocalInput0, 132), src == 0 ? 1.0f : 0.0f);
    EXPECT_EQ(in.FindController(0, 132)->OutputValue, src);

    SetRoute(SourceRoute(MonoInput), 0);
    EXPECT_EQ(Socket(LocalInput0).UserCount, 0);
    Set(Control(LocalInput0, 134), 3);
    EXPECT_EQ(in.FindController(0, 134)->OutputValue, -6.0f);
}

TEST_F(InputSocketUsersTest, GainTrackingKeepsTheLevelAfterTheTrim) {
    tInputModule& in = Input(MonoInput);
    SetRoute(SourceRoute(MonoInput), RouteTo(LocalInput0));
    ConsoleMapGlobals().ConsoleRec.MiscOptions |= 0x0001;
    Set(*in.GainTrackControl, 1);
    Set(*in.TrimControl, 2);
    Set(Control(LocalInput0, 134), 6);
    EXPECT_EQ(in.TrimControl->OutputValue, -4.0f);
    EXPECT_TRUE(in.TrimControl->Changes & chEdited4);
    // A recall moves the gain without the trim.
    tController& gain = Control(LocalInput0, 134);
    gain.Changes |= chgFromSnapshot;
    Set(gain, 10);
    gain.Changes = 0;
    EXPECT_EQ(in.TrimControl->OutputValue, -4.0f);
    // Without the console option the trim stays as well.
    ConsoleMapGlobals().ConsoleRec.MiscOptions &= static_cast<uint16_t>(~0x0001);
    Set(gain, 0);
    EXPECT_EQ(in.TrimControl->OutputValue, -4.0f);
    EXPECT_EQ(in.FindController(0, 134)->OutputValue, 0.0f);
}

TEST_F(InputSocketUsersTest, ListenSafeIsShownOnTheUsersName) {
    SetRoute(SourceRoute(MonoInput), RouteTo(LocalInput0));
    Set(Control(LocalInput0, 128), 1);
    EXPECT_EQ(Input(MonoInput).FindController(0, 128)->OutputValue, 1.0f);
}

// ---- Copied audio ----

TEST_F(InputSocketUsersTest, ListenSafeRefusesListeningToTheCopy) {
    Set(Control(LocalInput0, 128), 1);
    Set(Control(LocalInput0, 235), 1);
    EXPECT_EQ(Control(LocalInput0, 235).OutputValue, 0.0f);
}

TEST_F(InputSocketUsersTest, ACopyIsListenedToOnTheRackInputOfItsDestination) {
    tInputSocketModule& s = Socket(LocalInput0);
    SetRoute(SourceRoute(MonoInput), RouteTo(LocalInput0));
    s.ActivateMeter(true);
    Sent();
    IOServices().CopyAudioListen = true;

    // Copied to rack 1's output 2: the socket listens to rack 1's input 2, and its user takes
    // that signal.
    SetRoute(Control(LocalInput0, 254), RouteTo(0x4F02));
    EXPECT_EQ(Control(LocalInput0, 235).OutputValue, 1.0f);
    EXPECT_EQ(Sent(), Msgs{"00 00 00 01 00 00 00 00 00 00 ce 09 01 00 02 00"});
    EXPECT_EQ(HeaderHex(s.ResultSignalID()), "00 00 ce 09 01 00 02 00");
    EXPECT_EQ(HeaderHex(s.MeterControl->AudioID), "00 00 ce 09 01 00 02 00");
    EXPECT_EQ(Rec.Rekeyed, Msgs{"00 00 ce 09 0b 00 00 00 -> 00 00 ce 09 01 00 02 00"});
    // The destination knows its source.
    EXPECT_EQ(RouteOf(*Ch(0x4F02).Items(0)->FindController(0, 226)), RouteTo(LocalInput0));

    // Listen safe ends the listening (through the input queue).
    Set(Control(LocalInput0, 128), 1);
    ProcessInputQueue();
    EXPECT_EQ(Control(LocalInput0, 235).OutputValue, 0.0f);
    EXPECT_EQ(Sent(), Msgs{"00 00 00 01 00 00 00 00 00 00 ce 09 0b 00 00 00"});
    // Off again: listening again, as the console-wide switch says.
    Set(Control(LocalInput0, 128), 0);
    ProcessInputQueue();
    EXPECT_EQ(Control(LocalInput0, 235).OutputValue, 1.0f);
    Sent();

    // The copy ends: no listening, and the destination forgets it.
    SetRoute(Control(LocalInput0, 254), 0);
    EXPECT_EQ(Control(LocalInput0, 235).OutputValue, 0.0f);
    EXPECT_EQ(RouteOf(*Ch(0x4F02).Items(0)->FindController(0, 226)), 0);
    EXPECT_EQ(Sent(), Msgs{"00 00 00 01 00 00 00 00 00 00 ce 09 0b 00 00 00"});
}

TEST_F(InputSocketUsersTest, AClearedCopyRouteShowsACopyAnOutputStillHolds) {
    tController& copyTo = Control(LocalInput0, 254);
    SetRoute(copyTo, RouteTo(0x4F02));
    // The output socket 0x5003 (rack 2's output 3) still holds a copy of this socket.
    Ch(0x5003).Items(0)->FindController(0, 226)->SetOutputValue(true, true, BitsSingle(RouteTo(LocalInput0)));
    SetRoute(copyTo, 0);
    EXPECT_EQ(RouteOf(copyTo), RouteTo(0x5003));
    EXPECT_EQ(RouteOf(*Ch(0x5003).Items(0)->FindController(0, 226)), RouteTo(LocalInput0));
    EXPECT_EQ(RouteOf(*Ch(0x4F02).Items(0)->FindController(0, 226)), 0);
}

TEST_F(InputSocketUsersTest, ACopyRouteToAMissingChannelIsClearedOnResend) {
    tController& copyTo = Control(LocalInput0, 254);
    copyTo.SetOutputValue(true, true, BitsSingle(RouteTo(0x7E00)));   // rack 48 has no outputs
    Socket(LocalInput0).ResendControllers();
    EXPECT_EQ(RouteOf(copyTo), 0);
}

TEST_F(InputSocketUsersTest, KeysOfGatesFollowTheSocketsSignal) {
    auto* gate = dynamic_cast<tGateModule*>(Ch(MonoInput).FindModule(mtDynamics, 1));
    ASSERT_NE(gate, nullptr);
    SetRoute(*gate->KeyRouteControl, RouteTo(0x1C01));
    EXPECT_EQ(Socket(0x1C01).GetTallyModules(), std::vector<tModule*>{gate});
    Sent();
    IOServices().CopyAudioListen = true;
    SetRoute(Control(0x1C01, 254), RouteTo(0x5004));
    // The gate's key value and its key route, now from rack 2's input 4.
    EXPECT_EQ(Sent(), (Msgs{"00 00 16 03 01 00 00 00 01 00 00 00", "00 00 00 03 01 00 00 00 00 00 ce 09 03 00 04 00"}));
}

TEST_F(InputSocketUsersTest, AStereoInputFollowsItsSecondSocket) {
    SetRoute(SourceRoute(0x0104), RouteTo(0x1C02));   // sockets 2 and 3
    EXPECT_EQ(Socket(0x1C03).GetTallyModules(), std::vector<tModule*>{&Input(0x0104)});
    Sent();
    IOServices().CopyAudioListen = true;
    SetRoute(Control(0x1C03, 254), RouteTo(0x4F06));
    // The left signal (socket 2) at address 0 of both engine channels, the right one (socket
    // 3, now rack 1's input 6) at address 1.
    EXPECT_EQ(Sent(), (Msgs{"00 00 00 01 00 00 04 00 00 00 ce 09 0b 00 02 00",
                            "00 00 00 01 00 00 05 00 00 00 ce 09 0b 00 02 00",
                            "00 00 00 01 01 00 04 00 00 00 ce 09 01 00 06 00",
                            "00 00 00 01 01 00 05 00 00 00 ce 09 01 00 06 00"}));
}

// An insert rack as far as its side chain goes.
class tSideChainModule : public tModule {
public:
    using tModule::tModule;
    std::vector<int32_t> Routes;
    void SendSideChainRoute(int32_t aRoute) override { Routes.push_back(aRoute); }
};

TEST_F(InputSocketUsersTest, InsertsAndInsertRacksSendTheirOwnRoutesAgain) {
    auto* insert = dynamic_cast<tInsertModule*>(Ch(MonoInput).FindModule(mtInsert, 0));
    ASSERT_NE(insert, nullptr);
    SetRoute(*insert->ReturnRouteControl, RouteTo(0x1C01));
    tSideChainModule rack(nullptr, MakeControlID(ctCargoRack, 0, 0, mtCargoRack, 0));
    tController* sideChain = rack.FindController(0, 22);
    ASSERT_NE(sideChain, nullptr);
    sideChain->SetOutputValue(true, true, BitsSingle(RouteTo(0x1C01)));
    tInputSocketModule& s = Socket(0x1C01);
    s.SetSocketUse(rack, true, false);
    Sent();
    insert->SendReturnRoute();
    const Msgs returnRoute = Sent();
    ASSERT_FALSE(returnRoute.empty());

    s.RemakeInputRoutes();
    EXPECT_EQ(Sent(), returnRoute);
    EXPECT_EQ(rack.Routes, std::vector<int32_t>{RouteTo(0x1C01)});
    s.SetSocketUse(rack, false, false);
}

// ---- Meters and ports ----

TEST_F(InputSocketUsersTest, MetersAndPorts) {
    tInputSocketModule& s = Socket(LocalInput0);
    s.ActivateMeter(true);
    EXPECT_EQ(Rec.MetersAdded, std::vector<tController*>{s.MeterControl});
    EXPECT_EQ(HeaderHex(s.MeterControl->AudioID), "00 00 ce 09 0b 00 00 00");
    EXPECT_FALSE(s.IsMeterActive());   // no user yet
    SetRoute(SourceRoute(MonoInput), RouteTo(LocalInput0));
    EXPECT_TRUE(s.IsMeterActive());
    Sent();

    // The port goes: every user resends, the meter leaves the list.
    Rec.MetersRemoved.clear();
    s.DisconnectPort();
    EXPECT_TRUE(Holds(Rec.MetersRemoved, s.MeterControl));
    EXPECT_EQ(Sent().front(), "00 00 00 01 00 00 00 00 00 00 ce 09 0b 00 00 00");
    Rec.MetersAdded.clear();
    s.ReconnectPort();
    EXPECT_TRUE(Holds(Rec.MetersAdded, s.MeterControl));

    s.ActivateMeter(false);
    EXPECT_FALSE(s.IsMeterActive());
}

// ---- External integration ----

TEST_F(InputSocketUsersTest, TheExternalIntegrationHandlerHearsEveryChangeAndTheSocketGoing) {
    Set(Control(LocalInput0, 200), 2);
    SetRoute(Control(LocalInput0, 201), 0x00123400);
    Set(Control(LocalInput0, 200), 3.4f);
    EXPECT_EQ(External.Calls, (Msgs{"1C00 200 type 2 id 00000000 was 0 00000000",
                                    "1C00 201 type 2 id 00123400 was 2 00000000",
                                    "1C00 200 type 3 id 00123400 was 2 00123400"}));
    External.Calls.clear();
    FreeConsole();
    EXPECT_EQ(External.Calls, Msgs{"1C00 201 type 0 id 00000000 was 3 00123400"});
}

// Without the I/O devices and the external integration the calls do nothing and are logged
// once each; a change on a device rack goes nowhere.
TEST_F(InputSocketUsersTest, UnregisteredDeviceCallsAreLoggedOnce) {
    tUpwardOverride<tIOCalls> noDevices(nullptr);
    tUpwardOverride<tExternalCalls> noExternal(nullptr);
    // A log of this test's own: other test processes write the shared one at the same time.
    const std::string folder = ::testing::TempDir() + "zx_socket_log_" + std::to_string(::getpid());
    std::filesystem::create_directories(folder);
    const std::string oldFolder = Globals().ProgramFolder;
    Globals().ProgramFolder = folder;
    struct tRestore {
        std::string Folder, Old;
        ~tRestore() {
            Globals().ProgramFolder = Old;
            std::error_code ec;
            std::filesystem::remove_all(Folder, ec);
        }
    } restore{folder, oldFolder};
    auto count = [](const std::string& Name) {
        std::ifstream in(Globals().ProgramFolder + "/Log.txt");
        int n = 0;
        for (std::string l; std::getline(in, l);) n += l.find("No handler registered for " + Name) != std::string::npos;
        return n;
    };
    const char* names[] = {"IO.SendIODeviceControl", "IO.SendKPXBoxMessage", "External.ExternalSocketIntegrationChanged"};
    std::vector<int> before;
    for (const char* n : names) before.push_back(count(n));
    tRackRec& r = Rack(3);
    r.Kind = 51;
    r.PortCode = 32;
    r.PortClassByte = 5;
    ClearIODeviceList();
    Session().IODevices->Add(5, 0)->InputTypes[1] = 22;
    r.PortIndexByte = 0;
    for (float gain : {3.0f, 4.0f}) {
        Set(Control(0x1F01, 134), gain);
        KPXSendInputGain(4, 0, gain);
        Rack(4).PortCode = 33;
        Rack(4).Kind = 50;
        Set(Control(0x1C00, 200), gain);
    }
    EXPECT_EQ(Control(0x1F01, 134).OutputValue, 4.0f);
    for (size_t i = 0; i < std::size(names); ++i) EXPECT_EQ(count(names[i]), before[i] + 1) << names[i];
    EXPECT_TRUE(Sent().empty());
}

// ---- The automatic mic mixer ----

class AMMSocketTest : public SocketFixture {
protected:
    static constexpr int32_t AMMRack = 5;
    static constexpr uint16_t Input2 = 0x2102;    // rack 5's input port 33
    static constexpr uint16_t Master0 = 0x5300;   // its output port 83

    void SetUp() override {
        SocketFixture::SetUp();
        tRackRec& r = Rack(AMMRack);
        r.Kind = 53;
        r.PortCode = 32;
        r.StreamCode = 16;
        r.ConnectMode = 2;
        r.State = rsPresent;
        AddSocketPort(*Session().Console, AMMRack);
        Rec.Clear();
    }
    tAMMInputSocketModule& AMM(uint16_t ID) {
        auto* m = dynamic_cast<tAMMInputSocketModule*>(Ch(ID).Items(0));
        EXPECT_NE(m, nullptr);
        return *m;
    }
};

TEST_F(AMMSocketTest, WeightAndGroupGoToTheCard) {
    tAMMInputSocketModule& s = AMM(Input2);
    ASSERT_NE(s.WeightControl, nullptr);
    ASSERT_NE(s.ABGroupControl, nullptr);
    s.ResendControllers();
    EXPECT_EQ(IOSent(), Msgs{"kpx 5: 46 02 96"});   // Round(0 + 150)
    Set(*s.WeightControl, 3.4f);
    Set(*s.WeightControl, 3.6f);
    Set(*s.WeightControl, 3.7f);   // still 4: not sent
    Set(*s.WeightControl, 40);     // held at 170
    EXPECT_EQ(IOSent(), (Msgs{"kpx 5: 46 02 99", "kpx 5: 46 02 9a", "kpx 5: 46 02 aa"}));

    Set(*s.ABGroupControl, 1);
    EXPECT_EQ(IOSent(), Msgs{"kpx 5: 47 02 01"});
    EXPECT_TRUE(Sent().empty());
}

TEST_F(AMMSocketTest, ASocketOutsideAnActiveGroupIsBypassedOnceTheCardIsSeen) {
    tAMMInputSocketModule& s = AMM(Input2);
    EXPECT_TRUE(s.Bypassed);
    EXPECT_FALSE(s.GetBypassed());   // the card has not reported itself
    s.InputSocketOnline();
    EXPECT_TRUE(s.Discovered);
    EXPECT_TRUE(s.GetBypassed());    // group 0
    EXPECT_TRUE(s.Bypassed);
    EXPECT_EQ(IOSent(), Msgs{"kpx 5: 47 02 00"});

    // Group 1 of an active master: in use.
    Set(*s.ABGroupControl, 1);
    EXPECT_FALSE(s.Bypassed);
    EXPECT_EQ(IOSent(), Msgs{"kpx 5: 47 02 01"});
    // The master's group switched off.
    Ch(Master0).Items(0)->FindController(0, 179)->SetOutputValue(true, true, 0.0f);
    s.ProcessOutput(*s.ABGroupControl);
    EXPECT_TRUE(s.Bypassed);
    EXPECT_EQ(s.ShareMeterControl->OutputValue, 0.0f);
    EXPECT_EQ(IOSent(), Msgs{"kpx 5: 47 02 00"});
    // A rack that is not present bypasses unless the console is offline.
    Ch(Master0).Items(0)->FindController(0, 179)->SetOutputValue(true, true, 1.0f);
    Rack(AMMRack).State = 0;
    EXPECT_TRUE(s.GetBypassed());
    IOServices().OfflineMode = 1;
    EXPECT_FALSE(s.GetBypassed());
}

TEST_F(AMMSocketTest, TheConsoleTellsEverySocketOfTheRackThatTheCardIsOnline) {
    NotifyKPXAMMOnline(*Session().Console, AMMRack);
    for (uint16_t id = 0x2100; id < 0x2110; ++id) EXPECT_TRUE(AMM(id).Discovered) << std::hex << id;
    const Msgs sent = IOSent();
    ASSERT_EQ(sent.size(), 16u);
    EXPECT_EQ(sent[2], "kpx 5: 47 02 00");   // group 0: bypassed
}

TEST_F(AMMSocketTest, ABypassedSocketReadsWhatFeedsItsOutput) {
    tAMMInputSocketModule& s = AMM(Input2);
    const std::string own = "00 00 ce 09 20 00 02 00";
    EXPECT_EQ(HeaderHex(s.ResultSignalID()), own);
    s.Discovered = true;
    // Bypassed, but its output socket has no source: its own signal.
    EXPECT_EQ(HeaderHex(s.ResultSignalID()), own);
    tController* source = Ch(0x5302).Items(0)->FindController(0, 0);
    source->SetOutputValue(true, true, BitsSingle(RouteTo(0x1C04)));
    EXPECT_EQ(HeaderHex(s.ResultSignalID()), "00 00 ce 09 0b 00 04 00");   // local input 4
    source->SetOutputValue(true, true, BitsSingle(RouteTo(0x1C30)));   // no such channel
    EXPECT_EQ(HeaderHex(s.ResultSignalID()), own);
}

TEST_F(AMMSocketTest, UsersActivateTheMeterAndFullSafeMarksTheChannel) {
    tAMMInputSocketModule& s = AMM(Input2);
    SetRoute(SourceRoute(MonoInput), RouteTo(Input2));
    EXPECT_TRUE(s.MeterActive);
    EXPECT_TRUE(Holds(Rec.MetersAdded, s.MeterControl));
    Set(*s.SafeControl, 1);
    EXPECT_TRUE(Ch(Input2).DataRec.SnapshotSafe.test(0));
    Set(*s.SafeControl, 0);
    EXPECT_FALSE(Ch(Input2).DataRec.SnapshotSafe.test(0));
}

// ---- Every console model ----

class InputSocketsEveryModel : public factorytest::ProcessingModulesFixture,
                               public ::testing::WithParamInterface<uint8_t> {};

TEST_P(InputSocketsEveryModel, EveryControllerFiresItsDefault) {
    tConsole& console = BuildModelConsole(GetParam(), false);
    int32_t sockets = 0, controllers = 0;
    for (tGroup* g : console) {
        const uint8_t t = g->ID;
        if (t < ctInternalSocketInputs || t > 76) continue;
        for (tChannel* ch : *g) {
            ASSERT_EQ(ch->Count(), 1);
            auto* m = dynamic_cast<tInputSocketModule*>(ch->Items(0));
            ASSERT_NE(m, nullptr) << ch->DataRec.ID;
            m->ResendControllers();
            for (tController* k : *m) {
                const float d = k->DefaultValue;
                k->OutputValue = k->PrevOutputValue = k->Value = k->NextValue = d;
                m->ProcessOutput(*k);
                ++controllers;
            }
            m->ActivateMeter(true);
            m->CheckGainRange();
            ++sockets;
        }
    }
    ProcessInputQueue();
    EXPECT_GT(sockets, 8);
    EXPECT_GT(controllers, sockets);
    EXPECT_FALSE(Engine.Messages.empty());
    EXPECT_TRUE(Shown.empty());
}

INSTANTIATE_TEST_SUITE_P(InputSockets, InputSocketsEveryModel, ::testing::ValuesIn(testsupport::ModelTypesUnderTest()),
                         [](const ::testing::TestParamInfo<uint8_t>& I) { return "Type" + std::to_string(I.param); });

} // namespace

}  // namespace zx::test_InputSocketModuleTest_Users
