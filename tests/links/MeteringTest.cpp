// The engine meter list and the meter bridge against an engine peer on 127.0.0.1: the meter
// index and counts checked against bytes written out by hand, meter blocks sent by the peer
// as hand-written bytes and their effect on the controllers.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/WireProgram.h"
#include "foundation/Banks.h"
#include "foundation/Controller.h"
#include "foundation/ControllerChanges.h"
#include "foundation/EngineServices.h"
#include "foundation/Globals_Models.h"
#include "foundation/Globals_Names.h"
#include "foundation/IOServices.h"
#include "foundation/Module.h"
#include "foundation/SessionState.h"
#include "links/EngineMessages.h"
#include "links/MeterDisplayCalls.h"
#include "links/MeterMacroCalls.h"
#include "links/MeterRemoteCalls.h"
#include "links/Metering.h"
#include "links/NetMessages.h"
#include "links/UDPMeterUnit.h"
#include "tests/UpwardDoubles.h"
#include "tests/foundation/ModuleTestSupport.h"
#include "tests/links/EngineLinkTestSupport.h"
#include "tests/upward/SurfaceCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_MeteringTest {

namespace {

using testsupport::WaitUntil;

// A drawn bar meter as the screens put one in a meter's tally list.
class tTestMeter : public tDrawnMeter {
public:
    tTestMeter(bool aHorizontal, int32_t aHeight, uint8_t aType = 6)
        : FHorizontal(aHorizontal), FHeight(aHeight), FType(aType) {}
    float Value = -1;
    int32_t Peak = -1;
    void SetValue(float v) override { Value = v; }
    void SetCaption(const std::string&) override {}
    bool Horizontal() const override { return FHorizontal; }
    int32_t MeterHeight() const override { return FHeight; }
    uint8_t MeterControlType() const override { return FType; }
    void SetPeakValue(int32_t v) override { Peak = v; }

private:
    bool FHorizontal;
    int32_t FHeight;
    uint8_t FType;
};

// Meter addresses of input channel signals (parameter 201 of engine module 1).
tEngineHeader InputSignal(uint16_t EngineChannel) {
    tEngineHeader h;
    h.Parameter = 201;
    h.Module = 1;
    h.Channel = EngineChannel;
    return h;
}

// Meter controllers of kinds 0, 9, 11 and 4 (module type 12 of a channel), made from
// definitions of the test's own.
struct MeteringFixture : testsupport::tEngineFixture {
    moduletest::tDefinitions Defs;
    std::optional<testsupport::tDefinitionCallsDouble> Definitions;
    std::vector<std::unique_ptr<tModule>> Modules;
    testsupport::tTypesFactory<> Factory;
    tModuleFactory* Wired = nullptr;
    bool FactorySwapped = false;
    std::unique_ptr<tConsole> TheConsole;

    void SetUp() override {
        WireProgram();
        Definitions.emplace();
        Definitions->OnModuleTypeDefinition = [this](uint8_t t, uint8_t v) { return Defs.Find(t, v); };
        Defs.Module(12, 0,
                    {&Defs.Controller(32, 0, 3, 0.0f), &Defs.Controller(33, 0, 3, 9.0f), &Defs.Controller(34, 0, 3, 11.0f),
                     &Defs.Controller(35, 0, 3, 4.0f)});
        testsupport::tEngineFixture::SetUp();
    }
    void TearDown() override {
        Modules.clear();
        TheConsole.reset();
        if (FactorySwapped) tUpward<tModuleFactory>::Register(Wired);
        testsupport::tEngineFixture::TearDown();
    }
    // A console of Inputs mono inputs, each with the meter module; the current one.
    tConsole& ConsoleWithMeters(uint16_t Inputs) {
        Factory.Types[1] = "\x0c";
        Wired = tUpward<tModuleFactory>::Register(&Factory);
        FactorySwapped = true;
        TheConsole = testsupport::NewConsole(testsupport::ConsoleRecOf({.Inputs = {Inputs}, .Auxes = {}, .Groups = {}}));
        return *TheConsole;
    }
    tController& ConsoleMeter(uint8_t Input, uint8_t Parameter = 32) {
        return *TheConsole->FindChannelID(static_cast<uint16_t>(0x0100 + Input))->Items(0)->FindController(0, Parameter);
    }
    // A meter controller of a module of its own (channel 5 of type 1).
    tController& Meter(uint8_t Parameter = 32) {
        Modules.push_back(std::make_unique<tModule>(nullptr, MakeControlID(1, 5, 0, 12, 0)));
        return *Modules.back()->FindController(0, Parameter);
    }
    // Three meters of input signal 100 and one of 101, listed and started: the engine has
    // been told the index.
    std::vector<tController*> StartedFour() {
        std::vector<tController*> m = {&Meter(), &Meter(), &Meter(), &Meter()};
        DMAListChangeMeter(*m[3], InputSignal(101));
        for (int i = 0; i < 3; ++i) DMAListChangeMeter(*m[i], InputSignal(100));
        DMAList().Start();
        EngineReads(24 + 24 + 20);
        return m;
    }
    // The peer's message taken from the link and handed to the list as the receive dispatch does.
    void EngineMeterBlock(const std::string& HexBytes) {
        EngineSends(HexBytes);
        std::array<uint32_t, 256> m{};
        int32_t len = 0;
        ASSERT_TRUE(WaitUntil([&] { return (len = TakeEngineMessage(m)) > 0; }));
        const int32_t n = static_cast<int32_t>(m[0] & 0xFF);
        DMAList().StreamerBlock(std::span<const uint32_t>(m.data() + 3, static_cast<size_t>(len - 4)), m[2], n - 3);
    }
};

TEST_F(MeteringFixture, MetersOfOneSignalShareAMeterIndexThatTheEngineIsTold) {
    std::vector<tController*> m = {&Meter(), &Meter(), &Meter(), &Meter()};
    DMAListChangeMeter(*m[3], InputSignal(101));
    for (int i = 0; i < 3; ++i) DMAListChangeMeter(*m[i], InputSignal(100));
    DMAListAddMeter(*m[0]);   // listed once, whatever is asked
    ASSERT_EQ(DMAList().Count(), 4);
    DMAList().Start();
    // Meter index 0: signal 100, index 1: signal 101; then the count, 2.
    EXPECT_EQ(EngineReads(24), "05 00 a5 ff 01 00 08 0c 00 00 00 00 00 00 c9 01 00 00 64 00 06 00 da 0d");
    EXPECT_EQ(EngineReads(24), "05 00 a5 ff 02 00 08 0c 00 00 01 00 00 00 c9 01 00 00 65 00 07 00 dc 0d");
    EXPECT_EQ(EngineReads(20), "04 00 a5 ff 03 00 09 0c 00 00 00 00 02 00 00 00 09 00 ae 0b");
    EXPECT_TRUE(NothingMore());
    EXPECT_TRUE(DMAList().Active);
    EXPECT_EQ(DMAList().MeterIndex.Count(), 2);
    EXPECT_EQ(DMAList().MeterIndex.Items(1), 3);
    EXPECT_EQ(DMAList().DiscardCount, 500u);
}

// The session code's off-line flag is the one the links read: the engine hears the meter
// sources, but no resynchronisation and no meter count, not even the stop's 0.
TEST_F(MeteringFixture, AnOffLineConsoleSendsNoResyncAndNoMeterCounts) {
    Globals().OffLineMode = true;
    ResyncEngineMessages();
    EXPECT_FALSE(EngineMessageState().ResyncSent);
    std::vector<tController*> m = {&Meter(), &Meter()};
    DMAListChangeMeter(*m[0], InputSignal(100));
    DMAListChangeMeter(*m[1], InputSignal(101));
    DMAList().Start();
    EXPECT_EQ(EngineReads(24), "05 00 a5 ff 01 00 08 0c 00 00 00 00 00 00 c9 01 00 00 64 00 06 00 da 0d");
    EXPECT_EQ(EngineReads(24), "05 00 a5 ff 02 00 08 0c 00 00 01 00 00 00 c9 01 00 00 65 00 07 00 dc 0d");
    DMAList().Stop();
    EXPECT_TRUE(NothingMore());
    // Back on line, the same steps send both.
    Globals().OffLineMode = false;
    ResyncEngineMessages();
    EXPECT_EQ(EngineReads(20), "04 00 a5 ff 00 00 15 00 00 00 00 00 01 00 00 00 05 00 ba ff");
    DMAList().Start();
    EngineReads(24 + 24);
    EXPECT_EQ(EngineReads(20), "04 00 a5 ff 03 00 09 0c 00 00 00 00 02 00 00 00 09 00 ae 0b");
    EXPECT_TRUE(NothingMore());
}

TEST_F(MeteringFixture, BlocksCountOnlyOnceTheEngineEchoedTheCount) {
    auto m = StartedFour();
    const std::string block = "06 00 a5 ff 00 00 18 0c 00 00 00 00 b4 c8 00 00 8c 96 01 00 ff ff 05 00 45 5f c5 0b";
    DMAList().ReceiveMeterCountAck(1);   // not the count sent
    EngineMeterBlock(block);
    EXPECT_EQ(m[0]->OutputValue, 0.0f);
    DMAList().ReceiveMeterCountAck(2);
    EXPECT_EQ(DMAList().DiscardCount, 0u);
    EngineMeterBlock(block);
    // Every controller of signal 100 took level 180 and peak 200; the word for index 5 is
    // beyond the index and changes nothing.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(m[i]->OutputValue, 180.0f) << i;
        EXPECT_EQ(m[i]->RestoreValue, 200.0f) << i;
        EXPECT_TRUE(m[i]->Changes & chNetwork);
    }
    EXPECT_EQ(m[3]->OutputValue, 140.0f);
    EXPECT_EQ(m[3]->RestoreValue, 150.0f);
}

TEST_F(MeteringFixture, AChangeWhileActiveRestartsOnceTheEngineConfirmedTheStop) {
    auto m = StartedFour();
    DMAList().ReceiveMeterCountAck(2);
    DMAListChangeMeter(*m[3], InputSignal(100));
    EXPECT_TRUE(DMAList().NeedStarting);
    EXPECT_FALSE(DMAList().Processed());
    // Stopped: the count 0 goes out; no start before the engine confirms.
    EXPECT_EQ(EngineReads(20), "04 00 a5 ff 04 00 09 0c 00 00 00 00 00 00 00 00 08 00 ae 0b");
    EXPECT_FALSE(DMAList().Active);
    EXPECT_FALSE(DMAList().Processed());
    EXPECT_TRUE(NothingMore());
    DMAList().ReceiveMeterCountAck(0);
    EXPECT_FALSE(DMAList().Processed());
    // One signal left: one source, the count 1.
    EXPECT_EQ(EngineReads(24), "05 00 a5 ff 05 00 08 0c 00 00 00 00 00 00 c9 01 00 00 64 00 0a 00 da 0d");
    EXPECT_EQ(EngineReads(20), "04 00 a5 ff 06 00 09 0c 00 00 00 00 01 00 00 00 0b 00 ae 0b");
    EXPECT_TRUE(DMAList().Active);
    // 500 ticks of discarded blocks unless the engine echoes the count.
    for (int i = 0; i < 500; ++i) ASSERT_FALSE(DMAList().Processed());
    EXPECT_TRUE(DMAList().Processed());
}

TEST_F(MeteringFixture, ControllersThatGoLeaveTheList) {
    auto m = StartedFour();
    DMAList().ReceiveMeterCountAck(2);
    const std::array<uint32_t, 2> block{0x000010F0u, 0x0001968Cu};
    // A module freed with its meter, whose AudioID its module had changed in place before
    // telling the list: the index is stale until the restart, so blocks wait.
    m[1]->AudioID = InputSignal(55);
    tController* gone = m[1];
    Modules.erase(Modules.begin() + 1);
    EXPECT_EQ(DMAList().FindMeter(*gone), -1);
    EXPECT_EQ(DMAList().Count(), 3);
    EXPECT_TRUE(DMAList().NeedStarting);
    DMAList().StreamerBlock(block, 0, 2);
    EXPECT_EQ(m[3]->OutputValue, 0.0f);

    // A whole console with a listed meter.
    ConsoleWithMeters(2);
    DMAListChangeMeter(ConsoleMeter(1), InputSignal(7));
    EXPECT_EQ(DMAList().Count(), 4);
    TheConsole.reset();
    EXPECT_EQ(DMAList().Count(), 3);

    // The restart walks only live controllers.
    DMAList().Stop();
    DMAList().ReceiveMeterCountAck(0);
    DMAList().Start();
    DMAList().ReceiveMeterCountAck(2);
    DMAList().StreamerBlock(block, 0, 2);
    EXPECT_EQ(m[0]->OutputValue, 240.0f);
    EXPECT_EQ(m[2]->OutputValue, 240.0f);
    EXPECT_EQ(m[3]->OutputValue, 140.0f);
}

// The list holds the meters of a session that a load replaced until that session is freed:
// they leave the list then, and the meters of the session in place leave it when it goes.
TEST_F(MeteringFixture, MetersLeaveTheListWithTheSessionTheyBelongTo) {
    struct tHeldMeters : tSessionPart {
        std::vector<std::unique_ptr<tModule>> Modules;
    };
    auto meterOfSession = []() -> tController& {
        auto& held = Session().Part<tHeldMeters>().Modules;
        held.push_back(std::make_unique<tModule>(nullptr, MakeControlID(1, 5, 0, 12, 0)));
        return *held.back()->FindController(0, 32);
    };
    tController& old = meterOfSession();
    DMAListChangeMeter(old, InputSignal(100));
    std::unique_ptr<tSessionState> replaced = SwapSession(std::make_unique<tSessionState>());
    tController& fresh = meterOfSession();
    DMAListChangeMeter(fresh, InputSignal(101));
    ASSERT_EQ(DMAList().Count(), 2);

    replaced.reset();
    EXPECT_EQ(DMAList().Count(), 1);
    EXPECT_EQ(DMAList().FindMeter(fresh), 0);
    SwapSession(std::make_unique<tSessionState>()).reset();
    EXPECT_EQ(DMAList().Count(), 0);
}

TEST_F(MeteringFixture, OneMeterUpdateByFloorKindAndParameter) {
    struct tCase {
        int32_t MinLevel;
        uint8_t Parameter;   // 32 kind 0, 33 kind 9, 34 kind 11
        int32_t Level, Peak;
        float Output, Restore;
    } cases[] = {
        {150, 32, 78, 200, 0, 200},      // floor 136: floor - 58 or less is 0
        {150, 32, 80, 120, 138, 0},      // below floor + 2: floor + 2; the peak 0
        {150, 32, 120, 140, 138, 140},
        {0, 33, 90, 10, 0, 90},          // the level is the peak
        {0, 34, 193, 0, 1, 0},           // an over indicator: on above 192
        {0, 34, 192, 250, 0, 0},         // ...and shows no peak
    };
    for (const auto& c : cases) {
        tController& meter = Meter(c.Parameter);
        meter.OutputValue = meter.RestoreValue = -1;
        DMAList().MinMeterLevel = c.MinLevel;
        EXPECT_TRUE(DMAList().UpdatedMeter(meter, c.Level, false, c.Peak));
        EXPECT_EQ(meter.OutputValue, c.Output) << int(c.Parameter) << " " << c.Level;
        if (c.Parameter != 34) {
            EXPECT_EQ(meter.RestoreValue, c.Restore) << int(c.Parameter) << " " << c.Level;
        }
        EXPECT_FALSE(meter.Changes & chNetwork);
    }
}

TEST_F(MeteringFixture, DrawnMetersAndSurfaceObjectsBelowAndAboveTheFloor) {
    tController& meter = Meter();
    tTestMeter vertical(false, 12), horizontal(true, 40), flat(false, 2), noPeak(false, 12, 5);
    struct : tSurfaceTallyObject {} surface;
    int32_t surfaceCalls = 0;
    testsupport::tSurfaceCallsDouble surfaces;
    surfaces.OnProcessControllerTally = [&](tSurfaceTallyObject&, tRTControl&, float) { ++surfaceCalls; };
    for (tTallyObject* o : std::initializer_list<tTallyObject*>{&vertical, &horizontal, &flat, &noPeak, &surface})
        meter.Tallys->AddObject(o);
    DMAList().MinMeterLevel = 150;
    DMAList().UpdatedMeter(meter, 200, false, 210);
    EXPECT_EQ(vertical.Value, 200.0f);
    EXPECT_EQ(vertical.Peak, 210);
    EXPECT_EQ(noPeak.Peak, -1);
    EXPECT_EQ(surfaceCalls, 1);
    // At rest: a vertical bar is raised by its height, a horizontal one is 0, a bar of two
    // pixels takes the level, the surface is not told.
    DMAList().UpdatedMeter(meter, 0, false, 0);
    EXPECT_EQ(vertical.Value, 13.0f);   // (12 + 119) div 10
    EXPECT_EQ(horizontal.Value, 0.0f);
    EXPECT_EQ(flat.Value, 0.0f);
    EXPECT_EQ(surfaceCalls, 1);
    Modules.clear();   // the controller goes before the objects that show it
}

TEST_F(MeteringFixture, WiredTheZeroPositionComesFromTheMeterStandard) {
    EXPECT_TRUE(tUpward<tMeterDisplayCalls>::IsRegistered());
    DMAList().MinMeterLevel = -1;
    DMAList().Processed();
    EXPECT_GE(DMAList().MinMeterLevel, 0);
}


TEST(BridgeList, MeterNumbersAndLEDBars) {
    EXPECT_EQ(tBridgeList::MeterNumber(0, 3), 5);
    EXPECT_EQ(tBridgeList::MeterNumber(1, 3), -1);
    const struct {
        int32_t Level, Peak;
        uint32_t Bits;
    } cases[] = {
        {200, 240, 0x803F},    // the 6-LED bar of row 199 and the top LED of the 16-LED bar
        {255, 255, 0xFFFFF},
        {134, 0, 0},           // below every threshold: no LED
        {135, 135, 0x1},
        {0, 251, 0x40000},
    };
    for (const auto& c : cases) EXPECT_EQ(tBridgeList::LEDbitmap(c.Level, c.Peak), c.Bits) << c.Level << " " << c.Peak;
}

TEST_F(MeteringFixture, TheBridgeSendsItsSourcesAsAWhole) {
    ConsoleMapGlobals().ConsoleRec.BridgeScreenBrightness = 240;
    auto& bridge = BridgeList();
    bridge.ChangeMeter(0, 8, 1, InputSignal(100));   // meter 0: left 100, right 101
    bridge.ChangeMeter(0, 7, 0, InputSignal(100));   // meter 1: left only
    bridge.ChangeMeter(1, 6, 0, InputSignal(100));   // not a bridge surface
    EXPECT_TRUE(bridge.NeedSending);
    EXPECT_TRUE(bridge.Unused(3));
    bridge.CheckNeedSending();
    EXPECT_EQ(EngineReads(20), "04 00 a5 ff 01 00 15 0c 00 00 00 00 00 00 00 00 05 00 ba 0b");
    EXPECT_EQ(EngineReads(20), "04 00 a5 ff 02 00 16 0c 00 00 00 00 0f 00 00 00 15 00 bb 0b");   // brightness 15
    // The LED overrides cleared: 8 words k * 2^24.
    EXPECT_EQ(EngineReads(48), "0b 00 a5 ff 03 00 19 0c 00 00 00 00 00 00 00 00 00 00 00 01 00 00 00 02 "
                               "00 00 00 03 00 00 00 04 00 00 00 05 00 00 00 06 00 00 00 07 0e 00 be 27");
    EXPECT_EQ(EngineReads(24), "05 00 a5 ff 04 00 14 0c 00 00 00 00 00 00 c9 01 00 00 64 00 09 00 e6 0d");
    EXPECT_EQ(EngineReads(24), "05 00 a5 ff 05 00 14 0c 00 00 01 00 00 00 c9 01 00 00 65 00 0a 00 e8 0d");
    EngineReads(24);   // entry 2: signal 100 again
    EXPECT_EQ(EngineReads(24), "05 00 a5 ff 07 00 14 0c 00 00 03 00 00 00 00 00 00 00 00 00 0c 00 bc 0b");
    EngineReads(12 * 24);
    EXPECT_EQ(EngineReads(20), "04 00 a5 ff 14 00 15 0c 00 00 00 00 08 00 00 00 20 00 ba 0b");
    EXPECT_TRUE(NothingMore());
    EXPECT_FALSE(bridge.NeedSending);
    bridge.CheckNeedSending();
    EXPECT_TRUE(NothingMore());
}

TEST_F(MeteringFixture, AMultiMeterShowsTheLoudestMemberAndForgetsMembersThatGo) {
    auto& bridge = BridgeList();
    tController &a = Meter(), &b = Meter();
    bridge.CreateMultiMeter(0, 3, 2);
    bridge.AddMultiMeter(0, 3, a);
    bridge.AddMultiMeter(0, 3, b);
    ASSERT_TRUE(bridge.IsMultiMeter(5));
    EXPECT_FALSE(bridge.Unused(11));
    DMAList().UpdatedMeter(b, 100, false, 240);
    DMAList().UpdatedMeter(a, 200, false, 150);
    // The second update sends level 200, peak 240: bitmap 803F, meter 5, 0x800000.
    EngineReads(20);
    EXPECT_EQ(EngineReads(20), "04 00 a5 ff 02 00 19 0c 00 00 00 00 3f 80 80 05 45 80 3e 11");
    Modules.erase(Modules.begin() + 1);   // b goes
    ASSERT_EQ(bridge.MultiMeterMembers(5)->size(), 1u);
    bridge.SendMultiMeter(5);
    // Level 200, peak 150: the 6-LED bar and the top LED of row 135.
    EXPECT_EQ(EngineReads(20), "04 00 a5 ff 03 00 19 0c 00 00 00 00 3f 00 80 05 46 00 3e 11");
    bridge.DeleteMultiMeter(0, 3);
    EXPECT_FALSE(bridge.IsMultiMeter(5));
    EXPECT_FALSE(a.Tallys->Count() > 0);
}

TEST_F(MeteringFixture, TheTestSweepFeedsRisingLevelsFrom135) {
    auto m = StartedFour();
    DMAList().SetCycleMeters(true);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(DMAList().Processed());   // no wait for the engine
    EXPECT_EQ(m[0]->OutputValue, 143.0f);   // 135, 139, 143
    EXPECT_EQ(m[3]->RestoreValue, 143.0f);
    for (int i = 0; i < 28; ++i) DMAList().Processed();
    EXPECT_EQ(m[0]->OutputValue, 255.0f);   // beyond 251 once, then back down
    DMAList().Processed();
    EXPECT_EQ(m[0]->OutputValue, 251.0f);
}

struct tRemoteLibrary : tMeterRemoteCalls {
    tUpwardOverride<tMeterRemoteCalls> Registered{this};
    std::vector<std::string> Calls;
    bool RemoteLibraryPresent() override { return true; }
    bool RemoteLibraryLoaded() override { return true; }
    void RemoteStartMeterMapping() override { Calls.push_back("start"); }
    void MapRemoteChannelMeters(tController& Meter, int32_t Index) override {
        Calls.push_back("map " + std::to_string(Meter.ID.Parameter) + " " + std::to_string(Index));
    }
    void RemoteFinishMeterMapping() override { Calls.push_back("finish"); }
    void RemoteReceiveMeterDataBlock(std::span<const uint32_t> Words) override {
        std::string line = "block";
        for (uint32_t w : Words) line += FormatText(" %.8x", w);
        Calls.push_back(line);
    }
    void RemoteSendMeters() override { Calls.push_back("send"); }
};

TEST_F(MeteringFixture, TheRemoteControlLibraryGetsTheMappingAndTheMeterWords) {
    tRemoteLibrary library;
    tController &a = Meter(33), &b = Meter(34), &c = Meter(32);   // kinds 9, 11, 0
    DMAListChangeMeter(a, InputSignal(1));
    DMAListChangeMeter(b, InputSignal(2));
    DMAListChangeMeter(c, InputSignal(3));
    DMAList().Start();
    EXPECT_EQ(library.Calls, (std::vector<std::string>{"start", "map 33 0", "map 34 1", "map 32 2", "finish"}));
    library.Calls.clear();
    DMAList().ReceiveMeterCountAck(3);
    const std::array<uint32_t, 1> block{0x0002C8B4u};
    DMAList().StreamerBlock(block, 0, 1);
    EXPECT_EQ(library.Calls, (std::vector<std::string>{"block 0002c8b4"}));
    // Kind 9 shows the level as the peak; kind 11 is 255 or 0 with no peak.
    a.OutputValue = 10;
    a.RestoreValue = 90;
    b.OutputValue = 1;
    b.RestoreValue = 70;
    library.Calls.clear();
    SendRemoteDLLMeters();
    EXPECT_EQ(library.Calls, (std::vector<std::string>{"block 00000a5a 000100ff 0002c8b4"}));
    // Meters from the network are collected for the library.
    library.Calls.clear();
    DMAList().UpdateMeterFromNetwork(c, 0x1F0, 0x1A0);
    DMAList().FinishUpdatingMetersFromNetwork();
    EXPECT_EQ(library.Calls, (std::vector<std::string>{"block 0002a0f0"}));
    EXPECT_EQ(DMAList().DllNetworkMeterBufferIndex, 0u);
}

struct tMacroTriggers : tMeterMacroCalls {
    tUpwardOverride<tMeterMacroCalls> Registered{this};
    std::vector<std::pair<float, float>> Fired;
    bool MacrosExist() override { return true; }
    void ProcessMacroTriggers(tController&, float Previous, float Level) override { Fired.emplace_back(Previous, Level); }
};

TEST_F(MeteringFixture, MacroTriggersHearLevelChangesOfAnActiveListOnTheAudioMaster) {
    tMacroTriggers macros;
    auto m = StartedFour();
    const struct {
        bool Networked, AudioMaster;
        size_t Fired;
    } cases[] = {{false, false, 1}, {true, false, 0}, {true, true, 1}};
    float level = 150;
    for (const auto& c : cases) {
        macros.Fired.clear();
        GlobalTables().ConsoleNetworkActive = c.Networked;
        IOServices().AudioMaster = c.AudioMaster;
        DMAList().UpdatedMeter(*m[0], static_cast<int32_t>(level), false, 0);
        ASSERT_EQ(macros.Fired.size(), c.Fired) << c.Networked << c.AudioMaster;
        level += 10;
    }
    ASSERT_EQ(macros.Fired.size(), 1u);
    EXPECT_EQ(macros.Fired[0], std::make_pair(160.0f, 170.0f));
    DMAList().Stop();
    macros.Fired.clear();
    DMAList().UpdatedMeter(*m[0], 200, false, 0);
    EXPECT_TRUE(macros.Fired.empty());
}

TEST_F(MeteringFixture, TheReportListsMetersAndTheIndex) {
    tController& m = Meter();
    DMAListChangeMeter(m, InputSignal(100));
    DMAList().BuildMeterIndex();
    Lines.Lines.clear();
    DMAList().Report();
    ASSERT_EQ(Lines.Lines.size(), 5u);
    EXPECT_EQ(Lines.Lines[0], "indx G  CtrlID   Channel ID     Audio IDs     Meter Name");
    EXPECT_EQ(Lines.Lines[2], "   0  1 05000C20            01C90000 00640000 ");
    EXPECT_EQ(Lines.Lines[3], "Index");
    EXPECT_EQ(Lines.Lines[4], Lines.Lines[2]);
}

TEST_F(MeteringFixture, ClearedMetersRestByKindAndModule) {
    Defs.Module(mtCargoRack, 0, {&Defs.Controller(35, 0, 3, 4.0f)});
    Defs.Module(mtTamblorDyn2, 0,
                {&Defs.Controller(11, 0, 0, 0.0f), &Defs.Controller(13, 0, 3, 0.0f), &Defs.Controller(14, 0, 1, 0.0f)});
    auto module = [this](uint8_t Type) -> tModule& {
        return *Modules.emplace_back(std::make_unique<tModule>(nullptr, MakeControlID(1, 5, 0, Type, 0)));
    };
    tModule& gate = module(mtTamblorDyn2);
    const struct {
        tController* Meter;
        float GateMode, Rest;
    } cases[] = {
        {&Meter(35), 0, 255},                                  // kind 4
        {module(mtCargoRack).FindController(0, 35), 0, 219},
        {gate.FindController(0, 13), 2, 255},                  // the gate in its mode 2
        {gate.FindController(0, 13), 1, 0},
    };
    for (const auto& c : cases) {
        gate.FindController(0, 11)->OutputValue = c.GateMode;
        c.Meter->OutputValue = 100;
        DMAList().ClearMeter(*c.Meter);
        EXPECT_EQ(c.Meter->OutputValue, c.Rest) << int(c.Meter->ID.Module);
    }
    // A listed gate meter that goes with its module is cleared while the module frees its
    // controllers one by one.
    DMAListChangeMeter(*gate.FindController(0, 13), InputSignal(9));
    Modules.erase(Modules.begin());
    EXPECT_EQ(DMAList().Count(), 0);
}

// A real UDP receiver on 127.0.0.1.
struct tUdpReceiver {
    tUdpSocket Socket;
    tUdpReceiver() { EXPECT_TRUE(Socket.Open("127.0.0.1", 0, false)); }
    std::string Next() {
        if (!Socket.WaitReadable(1000)) return "(none)";
        uint8_t buf[64];
        std::string from;
        uint16_t port = 0;
        const int32_t n = Socket.ReceiveFrom(buf, sizeof buf, from, port);
        return n < 0 ? "(error)" : ToHex(std::vector<uint8_t>(buf, buf + n));
    }
    bool Silent() { return !Socket.WaitReadable(30); }
};

TEST_F(MeteringFixture, TheUDPSenderSendsNineByteMeters) {
    tUdpReceiver peer;
    ConsoleWithMeters(6);
    TheConsole->FindChannelID(0x0105)->DataRec.nLogicalChannel = 261;
    tController& meter = ConsoleMeter(5);
    meter.OutputValue = 180.4f;
    meter.RestoreValue = 199.6f;
    TUDPMeterSender sender;
    sender.SendMeter(meter, 300);   // not connected yet
    ASSERT_TRUE(sender.Connect("127.0.0.1", peer.Socket.LocalPort()));
    EXPECT_TRUE(Lines.Has("Connected to 127.0.0.1:" + std::to_string(peer.Socket.LocalPort()) + "!"));
    sender.SendMeter(ConsoleMeter(5, 34), 1);   // an over indicator
    tModule elsewhere(nullptr, MakeControlID(1, 9, 0, 12, 0));
    sender.SendMeter(*elsewhere.FindController(0, 32), 2);   // no channel 9 in the console
    sender.SendMeter(meter, 300);
    EXPECT_EQ(peer.Next(), "2c 01 20 0c 00 05 01 c8 b4");
    sender.SendMeters(DMAList());
    EXPECT_EQ(peer.Next(), "48 4f 57 20 4d 55 43 48 20 49 53 20 54 48 45 20 46 49 53 48");
    EXPECT_TRUE(peer.Silent());
    EXPECT_TRUE(sender.Disconnect());
    sender.SendMeter(meter, 300);
    EXPECT_TRUE(peer.Silent());
}

// A networked console on 127.0.0.1 that wants meters, connected and mirrored.
struct tNetPeerConsole {
    tTcpListener Listener;
    tTcpSocket Socket;
    tNetPeerConsole() {
        EXPECT_TRUE(Listener.Listen("127.0.0.1", 0));
        auto peer = std::make_unique<tNetPeer>();
        peer->Connection = std::make_unique<tTcpSocket>();
        EXPECT_TRUE(peer->Connection->Connect("127.0.0.1", Listener.LocalPort(), 2000));
        Socket = Listener.Accept(2000);
        peer->Queue = std::make_unique<std::deque<pNetMessage>>();
        peer->Connected = true;
        peer->Flags = npMirrored | npWantsMeters | npMetersRequested;
        auto& net = NetState();
        net.PeerList = std::make_unique<tNetPeerList>();
        net.PeerList->Peers.push_back(std::move(peer));
        net.PeerList->ConnectedCount = 1;
        net.NetworkEnabled = net.NetMirrored = net.NetMetersWanted = true;
    }
    std::string Reads(size_t Count) { return testsupport::PeerReads(Socket, Count); }
};

TEST_F(MeteringFixture, ChangedMetersGoToThePeersAndTheUDPReceiver) {
    tNetPeerConsole peer;
    tUdpReceiver udp;
    ConsoleWithMeters(6);
    tController& meter = ConsoleMeter(5);
    DMAListChangeMeter(meter, InputSignal(100));
    meter.OutputValue = 180.4f;
    meter.RestoreValue = 199.6f;
    DMAList().Start();
    DMAList().UDPClient = std::make_unique<TUDPMeterSender>();
    ASSERT_TRUE(DMAList().UDPClient->Connect("127.0.0.1", udp.Socket.LocalPort()));
    EXPECT_TRUE(DMAList().MetersNetworked());

    DMAList().RequestAllNetworkMeters();
    DMAList().ServiceNetworkMeters();
    // Type 9, code 1, one entry: the control ID, three zeros, peak 200 and level 180.
    EXPECT_EQ(peer.Reads(30), "1e 00 00 00 00 00 09 01 00 00 00 00 00 00 00 00 "
                                     "20 0c 00 05 01 00 00 00 c8 00 b4 00 d6 01");
    EXPECT_EQ(udp.Next(), "00 00 20 0c 00 06 01 c8 b4");   // input 5 is the sixth
    EXPECT_EQ(NetListItem(0)->Flags, npMirrored | npWantsMeters);
    EXPECT_FALSE(NetState().SendAllMeters);
    EXPECT_FALSE(meter.Changes & chNetwork);

    // Unchanged meters are not sent again; a changed one goes to the UDP receiver alone.
    DMAList().ServiceNetworkMeters();
    DMAList().UpdatedMeter(meter, 190, true, 200);
    DMAList().ServiceNetworkMeters();
    EXPECT_EQ(udp.Next(), "00 00 20 0c 00 06 01 c8 be");
    EXPECT_TRUE(udp.Silent());
    EXPECT_FALSE(peer.Socket.WaitReadable(30));
}

// The two level words of a networked meter entry in the order each meter kind gives them:
// peak then level, the other way round for kind 9, and 0 then 255 or 0 for the on/off kind 11.
TEST_F(MeteringFixture, EachMeterKindPutsTheWordsOfItsEntryInItsOrder) {
    const struct {
        const char* Kind;
        uint8_t Parameter;
        float Level, Peak;
        const char* Entry;   // control ID, three zeros, word 8, word 10
    } cases[] = {
        {"0", 32, 10.4f, 89.6f, "20 0c 00 05 01 00 00 00 5a 00 0a 00"},
        {"4", 35, 200.0f, 0.0f, "23 0c 00 05 01 00 00 00 00 00 c8 00"},
        {"9", 33, 10.4f, 89.6f, "21 0c 00 05 01 00 00 00 0a 00 5a 00"},
        {"11, on", 34, 1.0f, 70.0f, "22 0c 00 05 01 00 00 00 00 00 ff 00"},
        {"11, off", 34, 0.0f, 70.0f, "22 0c 00 05 01 00 00 00 00 00 00 00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Kind);
        tController& m = Meter(c.Parameter);
        m.OutputValue = c.Level;
        m.RestoreValue = c.Peak;
        NetState().MeterCount = 0;
        NetAddMeter(m);
        ASSERT_EQ(NetState().MeterCount, 1);
        EXPECT_EQ(ToHex(std::vector<uint8_t>(NetState().MeterBuffer.begin(), NetState().MeterBuffer.begin() + 12)),
                  c.Entry);
    }
    NetState().MeterCount = 0;
}

TEST_F(MeteringFixture, AMeterMessageCarriesAtMost508Entries) {
    tNetPeerConsole peer;
    for (int i = 0; i < 150; ++i) Meter();
    for (auto& m : Modules)
        for (tController* c : *m) DMAListChangeMeter(*c, InputSignal(1));
    ASSERT_EQ(DMAList().Count(), 600);
    DMAList().Start();
    DMAList().RequestAllNetworkMeters();
    DMAList().ServiceNetworkMeters();
    const std::string first = peer.Reads(508 * 12 + 18);
    ASSERT_EQ(first.size(), (508u * 12 + 18) * 3 - 1);
    EXPECT_EQ(first.substr(0, 23), "e2 17 00 00 00 00 09 01");
    EXPECT_EQ(DMAList().NetworkMeterIndex, 508u);
    // The rest with the peer's next request.
    NetState().SendAllMeters = true;
    NetListItem(0)->Flags |= npMetersRequested;
    DMAList().ServiceNetworkMeters();
    const std::string rest = peer.Reads(92 * 12 + 18);
    ASSERT_EQ(rest.size(), (92u * 12 + 18) * 3 - 1);
    EXPECT_EQ(rest.substr(0, 11), "62 04 00 00");
}

} // namespace

}  // namespace zx::test_MeteringTest
