// Conforming every port in its timed stages, the KPX port kinds and the two-part boxes on a
// loop: run through the command list of the wired program, checked by the commands passed
// on to the networked consoles.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/WireProgram.h"
#include "foundation/CommandManager.h"
#include "foundation/IOServices.h"
#include "foundation/SocketMap.h"
#include "io/AudioIOCommands.h"
#include "io/ConformAll.h"
#include "foundation/ConsoleRacks.h"
#include "foundation/SessionState.h"
#include "io/IOOptocoreCalls.h"
#include "links/IODevices.h"
#include "platform/Timers.h"
#include "tests/foundation/ConsoleRacksTestSupport.h"
#include "tests/upward/AudioIOFormCallsDouble.h"
#include "tests/upward/FormCallsDouble.h"
#include "tests/upward/LinkCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_ConformAllTest {

namespace {

class ConformAll : public rackstest::RacksFixture {
protected:
    testsupport::tLinkCallsDouble Links;
    testsupport::tAudioIOFormCallsDouble Forms;
    std::vector<std::string> Passed;
    std::vector<bool> Announced;
    tSubscription Heard;

    void SetUp() override {
        WireProgram();
        tUpward<tAudioIOFormCalls>::Register(&Forms);
        RacksFixture::SetUp();
        Create();
        Links.RecordPassedOn(Passed);
        IOServices().OfflineMode = 1;
        Heard = ConformState().ConformAllChanged.Subscribe([this](bool On) { Announced.push_back(On); });
    }
    static std::string Cmd(uint16_t SubID, int32_t Index, int32_t Value) {
        return FormatText("2000/%d %d %d", SubID, Index, Value);
    }
    // The commands passed on while the stages From..To ran.
    std::vector<std::string> Stages(int32_t From, int32_t To) {
        std::vector<std::string> v;
        for (int32_t stage = From; stage <= To; ++stage) {
            EXPECT_EQ(ConformState().ConformAllStage, stage);
            Passed.clear();
            ConformState().ConformTimer->Fire();
            v.insert(v.end(), Passed.begin(), Passed.end());
        }
        return v;
    }
    static bool Has(const std::vector<std::string>& v, const std::string& s) {
        return std::find(v.begin(), v.end(), s) != v.end();
    }
};

TEST_F(ConformAll, RunsItsStagesOncePerSecondAndRemapsOnlyForASingleConsole) {
    IOServices().OptocoreOwnID[0] = 5;
    // Rack 2 reports an Aviom card where it holds none: stage 4 fits it.
    tRackRec& R = Rack(2);
    R.StreamCode = 56;
    R.State |= rsPresent;
    R.SetStatusWord(106 + 2 * 11, 8 << 8);
    R.SetStatusWord(106 + 2 * 12, 8 << 8);
    const uint16_t aviom = 80 * 256 + 16;

    EXPECT_EQ(RequestConformAll(false), ConformAllConfirmText);
    ConformRemapAllConfirm(true);
    ASSERT_TRUE(ConformState().ConformTimer && ConformState().ConformTimer->Enabled());
    EXPECT_EQ(ConformState().ConformTimer->Interval(), 1000u);
    EXPECT_EQ(Announced, std::vector<bool>{true});
    EXPECT_TRUE(Stages(0, 3).empty());
    EXPECT_TRUE(Has(Stages(4, 4), Cmd(aioAudioRackCard, aviom, 8)));
    const auto rest = Stages(5, 10);
    EXPECT_FALSE(ConformState().ConformTimer->Enabled());
    EXPECT_EQ(Announced, (std::vector<bool>{true, false}));
    for (const auto& s : rest) EXPECT_NE(s.rfind("2000/23 ", 0), 0u) << s;

    // "Single Console": the output cards go to this console's pair at stage 5.
    Announced.clear();
    tRackRec& box = Rack(3);
    box.Kind = 8;
    box.PortCode = 128 + 14;
    box.StreamCode = 64;
    box.Card(9) = {1, 0, 0, 0, 0, 255};
    EXPECT_EQ(RequestConformAll(true), SingleConsoleConfirmText);
    EXPECT_TRUE(ConformState().ConformRemapAllActive);
    ConformRemapAllConfirm(true);
    EXPECT_TRUE(ConformState().DontClearConformActive);
    Stages(0, 4);
    EXPECT_EQ(Stages(5, 5), std::vector<std::string>{Cmd(aioSetAllOutputEngineIDs, 0, 4)});
    Stages(6, 10);
    EXPECT_FALSE(ConformState().ConformRemapAllActive);
    EXPECT_FALSE(ConformState().DontClearConformActive);

    // Refused: nothing runs and the state is cleared.
    RequestConformAll(true);
    ConformRemapAllConfirm(false);
    EXPECT_FALSE(ConformState().ConformRemapAllActive);
    EXPECT_FALSE(ConformState().ConformTimer->Enabled());
}

TEST_F(ConformAll, AddsTheWavesPortAndTheKPXCardsPorts) {
    IOServices().IntegrationMode = 1;
    IOServices().KPXCardCode = {27, 0};   // a KPX Dante card in slot 1
    AutoConformAll();
    EXPECT_EQ(Passed, (std::vector<std::string>{Cmd(aioAddAudioPort, 0, 15), Cmd(aioAddAudioPort, 47, 32)}));
    EXPECT_EQ(Rack(RackOnPort(32)).Kind, 47);

    // With both in place nothing is added again.
    Passed.clear();
    ConformState().ConformTimer->SetEnabled(false);
    ConformState().ConformAllStage = 0;
    AutoConformAll();
    EXPECT_TRUE(Passed.empty());
}

TEST_F(ConformAll, AKPXPortFollowsItsBoxOnlyBetweenDanteAndDante64) {
    const struct {
        uint8_t Kind, Code;
        uint8_t After;
    } cases[] = {
        {47, 31, 51},   // KPX Dante to KPX Dante64
        {51, 27, 47},   // and back
        {40, 27, 40},   // KPX MADI to KPX Dante: left as it is
        {47, 0, 47},    // no card
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Kind));
        tRackRec& R = Rack(6);
        R.Kind = c.Kind;
        R.PortCode = 33;
        R.PortClassByte = 5;
        R.PortIndexByte = 1;
        R.StreamCode = 64;
        IOServices().KPXCardCode = {0, c.Code};
        Passed.clear();
        AutoConformKPX(6);
        EXPECT_EQ(Rack(6).Kind, c.After);
        EXPECT_EQ(Passed.empty(), c.Kind == c.After);
    }
}

TEST_F(ConformAll, TheHalvesOfABoxOnALoopFollowWhatItReports) {
    constexpr uint8_t port = 128 + 12;
    tRackRec& R = Rack(5);
    R.Kind = 8;
    R.PortCode = port;
    R.StreamCode = 64;
    R.SetStatusWord(112, 20 << 8);   // a MADI card in the second position
    R.SetStatusWord(118, 0x0040);
    CheckKPXBoxPorts(5, port);
    const int32_t partner = PartnerRackOf(8, port);
    ASSERT_GE(partner, 1);
    EXPECT_EQ(Passed, std::vector<std::string>{Cmd(aioAddAudioPort, 9, port)});
    EXPECT_EQ(Rack(partner).Status, R.Status);
    EXPECT_TRUE(Rack(partner).State & rsPresent);

    // No longer reported: the second half goes.
    Passed.clear();
    R.SetStatusWord(118, 0);
    CheckKPXBoxPorts(5, port);
    EXPECT_EQ(Passed, std::vector<std::string>{Cmd(aioRemoveAudioPort, partner, 0)});
}

TEST_F(ConformAll, ACapacityBeyondTheLoopsIsReportedAndNothingIsRemapped) {
    struct tLimits : tIOOptocoreCalls {
        tUpwardOverride<tIOOptocoreCalls> Registered{this};
        int32_t Remaps = 0;
        bool CheckOptocoreLimits(std::string& Message) override {
            Message = "loop 1: 12 channels too many";
            return false;
        }
        bool RemapOptocore(bool) override { return ++Remaps, true; }
    } limits;
    testsupport::tFormCallsDouble forms;
    std::vector<std::string> shown;
    forms.OnShowInformation = [&](const std::string& m, int32_t) { shown.push_back(m); };
    RequestConformAll(true);
    ConformRemapAllConfirm(true);
    Stages(0, 10);
    EXPECT_EQ(shown, std::vector<std::string>{"Optical capacity exceeded\r\nloop 1: 12 channels too many"});
    EXPECT_EQ(limits.Remaps, 0);
    EXPECT_FALSE(CheckRemapOptocoreEnabled());
    EXPECT_EQ(ConformState().OptocoreCheckLimitsMessage, "loop 1: 12 channels too many");
}

// A remote I/O device rack: the session's device on the port, and the one the engine reports
// there, each with its socket types.
struct tDeviceSockets {
    uint8_t Type = 10;
    int32_t Version = 0;
    std::vector<uint8_t> Inputs, Outputs;
};

tIODevice& FillDevice(tIODevice& d, const tDeviceSockets& s) {
    d.fData.DeviceType = s.Type;
    d.DeviceVersion = s.Version;
    d.SetInputCount(int32_t(s.Inputs.size()));
    d.SetOutputCount(int32_t(s.Outputs.size()));
    d.InputTypes = s.Inputs;
    d.OutputTypes = s.Outputs;
    return d;
}

class RemoteDeviceConform : public ConformAll {
protected:
    static constexpr int32_t kRack = 4;
    static constexpr int32_t In = (kRack + 28) * 256, Out = (kRack + 78) * 256;
    tIODevice* Device = nullptr;

    // Rack 4 of the kind on engine port 3 (or on a loop device), 32 sockets each way.
    void AddRack(uint8_t Kind, uint8_t Port, const tDeviceSockets& Had) {
        tRackRec& R = Rack(kRack);
        R.Kind = Kind;
        R.PortCode = Port;
        R.PortClassByte = Port >= 128 ? 4 : 2;
        R.PortIndexByte = Port >= 128 ? static_cast<uint8_t>(Port - 128) : static_cast<uint8_t>(Port - 1);
        R.StreamCode = 32;
        R.ConnectMode = 2;
        AddSocketPort(*Session().Console, kRack);
        Session().IODevices = std::make_unique<tIODeviceList>();
        Device = &FillDevice(*Session().IODevices->Add(R.PortClassByte, R.PortIndexByte), Had);
    }
};

TEST_F(RemoteDeviceConform, TheSessionsDeviceTakesTheReportedSocketsByCommand) {
    const std::vector<uint8_t> had_in(16, 21), had_out(16, 1);
    const tDeviceSockets had{10, 2, had_in, had_out};
    // Fewer inputs, four of them microphones; one more output of another type.
    tDeviceSockets found{10, 5, {22, 22, 22, 22, 21, 21, 21, 21}, std::vector<uint8_t>(16, 1)};
    found.Outputs[9] = 3;
    AddRack(10, 3, had);
    tIODevice& heard = FillDevice(*DiscoveredIODeviceList().Add(2, 2), found);

    AutoConformRack(kRack);
    std::vector<std::string> want;
    for (int32_t i = 8; i < 16; ++i) want.push_back(Cmd(aioChangeSocketTypes, In + i, 0));
    for (int32_t i = 0; i < 4; ++i) want.push_back(Cmd(aioChangeSocketTypes, In + i, 22));
    want.push_back(Cmd(aioChangeSocketTypes, Out + 9, 3));
    want.push_back(Cmd(aioChangeSocketType, In, 22));
    EXPECT_EQ(Passed, want);
    EXPECT_TRUE(Device->SameAs(heard));
    EXPECT_EQ(Device->DeviceVersion, 5);
    EXPECT_EQ(Device->InputCount(), 8);

    // Once alike, or with nothing heard on the port, a conform changes nothing.
    for (bool discovered : {true, false}) {
        if (!discovered) {
            FillDevice(*Device, had);
            DiscoveredIODeviceList().Clear();
        }
        Passed.clear();
        AutoConformRack(kRack);
        EXPECT_TRUE(Passed.empty());
    }
    // Other kinds are conformed by their cards, never by a device.
    Rack(kRack).Kind = 12;
    FillDevice(*DiscoveredIODeviceList().Add(2, 2), found);
    ConformRemoteDevice(kRack);
    EXPECT_TRUE(Passed.empty());
    EXPECT_EQ(Device->InputCount(), 16);
}

TEST_F(RemoteDeviceConform, OnALoopTheInputCardsStayEnabledFromTheLeftUpToTheFirstGap) {
    struct tLoopDouble : tIOOptocoreCalls {
        tUpwardOverride<tIOOptocoreCalls> Registered{this};
        tIODevice Found{10};
        std::vector<int32_t> Marked;
        const tIODevice* DiscoveredIODeviceOnPort(uint8_t, uint8_t) override { return &Found; }
        void MarkRackOptocoreChanged(int32_t nRack) override { Marked.push_back(nRack); }
    } loop;
    // Input groups 1 and 3 in use (sockets 0..7, 16..23); the device reports groups 1 and 2.
    std::vector<uint8_t> in(24, 0);
    std::fill(in.begin(), in.begin() + 8, 21);
    std::fill(in.begin() + 16, in.end(), 21);
    AddRack(10, 128 + 14, {10, 0, in, std::vector<uint8_t>(8, 1)});
    std::vector<uint8_t> found_in(16, 21);
    FillDevice(loop.Found, {10, 0, found_in, std::vector<uint8_t>(8, 1)});
    tRackRec& R = Rack(kRack);
    R.InputOptoStart.fill(0x0100);
    for (int32_t slot = 1; slot <= 8; ++slot) R.Card(slot).Owner = 7;

    ConformRemoteDevice(kRack);
    EXPECT_EQ(Passed, (std::vector<std::string>{Cmd(aioChangeSocketTypes, In + 16, 0), Cmd(aioChangeSocketTypes, In + 17, 0),
                                                Cmd(aioChangeSocketTypes, In + 18, 0), Cmd(aioChangeSocketTypes, In + 19, 0),
                                                Cmd(aioChangeSocketTypes, In + 20, 0), Cmd(aioChangeSocketTypes, In + 21, 0),
                                                Cmd(aioChangeSocketTypes, In + 22, 0), Cmd(aioChangeSocketTypes, In + 23, 0),
                                                Cmd(aioChangeSocketTypes, In + 8, 21), Cmd(aioChangeSocketTypes, In + 9, 21),
                                                Cmd(aioChangeSocketTypes, In + 10, 21), Cmd(aioChangeSocketTypes, In + 11, 21),
                                                Cmd(aioChangeSocketTypes, In + 12, 21), Cmd(aioChangeSocketTypes, In + 13, 21),
                                                Cmd(aioChangeSocketTypes, In + 14, 21), Cmd(aioChangeSocketTypes, In + 15, 21),
                                                Cmd(aioChangeSocketType, In, 21)}));
    // Three groups before, two now: the device is marked and its card mapping forgotten.
    EXPECT_EQ(loop.Marked, std::vector<int32_t>{kRack});
    for (uint16_t w : R.InputOptoStart) EXPECT_EQ(w, 0xFFFF);
    // Cards 1 and 2 hold sockets; card 3 is empty, so every card after it is off.
    std::vector<uint8_t> engines;
    for (int32_t slot = 1; slot <= 8; ++slot) engines.push_back(R.Card(slot).Owner);
    EXPECT_EQ(engines, (std::vector<uint8_t>{0, 0, 0, 255, 255, 255, 255, 255}));
}

TEST_F(ConformAll, ATwoPortDeviceOnALoopGetsARackForItsSecondPortBelowTheDoubleRate) {
    IOServices().OptocoreLoop = true;
    Globals().OptocoreVersion = 221;
    ConformState().ExtendedOptocoreDevices = true;
    const struct {
        uint8_t Code;
        uint16_t Word2, Word3;
        int32_t Rate;
        std::vector<int32_t> Kinds;
    } cases[] = {
        {34, 0x00FF, 0x00FF, 48000, {31}},       // no second port
        {34, 0x0203, 0x00FF, 48000, {31, 32}},   // second port inputs
        {37, 0x00FF, 0x1102, 48000, {37, 38}},   // second port outputs
        {37, 0x0203, 0x0203, 96000, {37}},       // one rack takes both ports
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Code));
        Create();
        Passed.clear();
        ConsoleMapGlobals().ConsoleRec.SampleFrequency = c.Rate;
        tOptocoreDeviceRec& d = IOServices().OptocoreDevices[0][12];
        d.Flags = 1;
        d.DeviceCode = c.Code;
        d.SlotWords[2] = c.Word2;
        d.SlotWords[3] = c.Word3;
        for (int32_t r = 1; r < RackCount; ++r)
            if (Rack(r).PortCode == 128 + 12) Rack(r) = tRackRec{};
        AutoConformAll();
        ConformState().ConformTimer->SetEnabled(false);
        std::vector<std::string> want;
        for (int32_t kind : c.Kinds) want.push_back(Cmd(aioAddAudioPort, kind, 128 + 12));
        std::vector<std::string> adds;
        for (const auto& p : Passed)
            if (p.rfind("2000/9 ", 0) == 0) adds.push_back(p);
        EXPECT_EQ(adds, want);
    }
}

} // namespace

} // namespace zx::test_ConformAllTest
