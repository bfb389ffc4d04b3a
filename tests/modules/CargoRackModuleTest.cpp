// The insert rack: its controllers against engine messages written out by hand, stereo
// pairing of two rack channels (gang, copy, meter, refusal), band solo through the rack's own
// output and the solo busses, the side-chain route and its socket use, the all-bypass memory,
// resend and the engine channels given back; and every controller of every model's racks.
#include <gtest/gtest.h>

#include <algorithm>
#include <bitset>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "foundation/ChannelQueries.h"
#include "foundation/ControllerChanges.h"
#include "foundation/Gangs.h"
#include "foundation/RTControls.h"
#include "foundation/SessionState.h"
#include "modules/CargoRackModule.h"
#include "tests/ModelSliceSupport.h"
#include "tests/modules/CargoRackModuleTestSupport.h"
#include "tests/modules/FaderModuleTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_CargoRackModuleTest {

namespace {

using namespace zx;
using namespace zx::fadertest;
using cargoracktest::tTestRackAllocator;
using routingtest::tByteRecordingEngine;
using routingtest::tTestSocketModule;
using Msgs = std::vector<std::string>;

// Parameters of the rack's controllers.
constexpr uint8_t pSource = 0, pAllBypass = 2, pBandIn = 3, pFilterType = 4, pCrossover = 5, pGain = 7,
                  pThreshold = 14, pAttack = 17, pRelease = 18, pSideChain = 22, pExternal = 23, pSolo = 24,
                  pListenDest = 25, pTrim = 60, pStereo = 63, pReleaseShape = 77, pSplit = 78, pType = 128,
                  pListenSource = 219, pGang = 220, pSafe = 240, pName = 255;

// Rack channels 0x1800.. on engine channels 0.. (rack type 0).
constexpr uint16_t Rack(int n) { return static_cast<uint16_t>(ctCargoRack * 256 + n); }
// Internal input sockets (channel type 27).
constexpr int32_t SocketRoute(int n) { return static_cast<int32_t>((0x1B00u + n) << 16); }

// The processing modules with test sockets on the socket inputs, and the fader fixture's
// recording stand-ins of the solo modules.
class tRackTestFactory : public factorytest::tRecordingProcessingFactory {
public:
    std::unique_ptr<tModule> CreateModule(tChannel& Channel, const tControlID& ID) override {
        if (ID.Module == 17) return std::make_unique<tTestSocketModule>(&Channel, ID);
        return tRecordingProcessingFactory::CreateModule(Channel, ID);
    }
};

class CargoRackTest : public FaderFixture {
protected:
    void SetUp() override {
        FaderFixture::SetUp();
        tUpward<tCargoRackServices>::Register(&Allocator);
        tUpward<tEngineServices>::Register(&Bytes);
        Factory.Recorded = RecordedTypes();
        Factory.TextLog = &Calls;
        tUpward<tModuleFactory>::Register(&Factory);
        // The base fixture has already built a console with its own factory. It is dropped so that
        // the channels used below get their modules from this one.
        FreeConsole();
        // Besides the fader fixture's channels a 5.1 aux output.
        BuildConsole([](tConsoleRec& r) { r.nAuxes[5] = 1; });
        // Six racks give the pairs 0/1, 2/3 and 4/5. Rack 5 is then changed to the other type,
        // which leaves 4/5 as the pair that cannot be linked.
        Console()->AddCargoRack(6);
        // Rack 5 is of the second rack type.
        tChannel& other = Ch(Rack(5));
        // The subtype decides which controller definition the module takes, so it is written first
        // and the rack then rebuilt. Clear gives the engine channel back, hence SetAudioChannel
        // has to run before the modules are made again.
        other.DataRec.ModuleSubType = 1;
        other.Clear();
        other.SetAudioChannel();
        other.CreateModules();
        // Clearing rack 5 above counted as a release. The list is emptied so that a test sees just
        // the releases it causes itself.
        Allocator.Released.clear();
        // Refuse is static and shared by all test sockets, so a value left by one test would reach
        // the next. It is reset on both sides of a test.
        tTestSocketModule::Refuse = false;
        PendingGangs().Numbers.fill(0);
        Bytes.Clear();
        TakeCalls();
    }
    void TearDown() override {
        tTestSocketModule::Refuse = false;
        // The racks are destroyed while the allocator is still registered, since a rack hands its
        // engine channels back through it.
        FreeConsole();
        tUpward<tCargoRackServices>::Register(nullptr);
        FaderFixture::TearDown();
    }

    tCargoRackModule& Module(uint16_t ID) {
        auto* m = dynamic_cast<tCargoRackModule*>(Ch(ID).FindFirstModule(mtCargoRack));
        EXPECT_NE(m, nullptr) << Hex4(ID);
        return *m;
    }
    // The arguments run parameter, then band, with band 0 as the default, whereas FindController
    // takes the band before the parameter. Swapping them would pick another controller or none.
    tController& Control(uint16_t ID, uint8_t Parameter, uint8_t Band = 0) {
        tController* c = Ch(ID).FindController(mtCargoRack, Band, Parameter);
        EXPECT_NE(c, nullptr) << Hex4(ID) << " " << int(Parameter) << "/" << int(Band);
        return *c;
    }
    // Every engine message since the last call: value messages and routes, as their bytes.
    Msgs Taken() {
        // Both recorded lists are emptied, but MetersAdded and MetersRemoved are left alone. A
        // test that compares the meter lists calls Bytes.Clear() to start them afresh.
        Msgs m = std::move(Bytes.Sent);
        Bytes.Sent.clear();
        Bytes.Messages.clear();
        return m;
    }
    // Links the even rack and then the odd one; the copies reach the odd rack.
    void Pair(int Even) {
        // Even must be an even rack number, as partners are n and n + 1. Both links are switched,
        // then the queue is run because the copied settings wait there. The link messages stay
        // recorded until the test takes them.
        Set(Control(Rack(Even), pStereo), 1);
        Set(Control(Rack(Even + 1), pStereo), 1);
        ProcessInputQueue();
    }
    // A route is a 32-bit word carried in a float controller by its bit pattern. Socket 2 is the
    // word 0x1B020000; converting the number 453115904 to a float instead would give different
    // bits and so a different route.
    static float Route(int32_t Word) { return BitsSingle(Word); }

    tTestRackAllocator Allocator;
    tByteRecordingEngine Bytes;
    tRackTestFactory Factory;
};

// ---- Creation ----

TEST_F(CargoRackTest, FactoryMakesTheRackWithItsControllersBound) {
    tCargoRackModule& m = Module(Rack(1));
    EXPECT_EQ(m.ClassName(), "tCargoRackModule");
    EXPECT_EQ(Ch(Rack(1)).Count(), 1);
    EXPECT_EQ(Ch(Rack(1)).nAudioChannel, 1);
    EXPECT_EQ(m.Lib->nControllers, 89);
    const std::pair<tController*, uint8_t> single[] = {
        {m.TypeControl, pType},         {m.StereoLinkControl, pStereo},       {m.GangControl, pGang},
        {m.SafeControl, pSafe},         {m.BypassAllControl, pAllBypass},     {m.ListenSourceControl, pListenSource},
        {m.ListenDestControl, pListenDest}, {m.SideChainRouteControl, pSideChain}, {m.SourceRouteControl, pSource}};
    for (auto [c, p] : single) {
        ASSERT_NE(c, nullptr) << int(p);
        EXPECT_EQ(c->ID.Parameter, p);
    }
    ASSERT_NE(m.RightOutputMeter, nullptr);
    EXPECT_EQ(m.RightOutputMeter->ID.Parameter, 68);
    for (uint8_t b = 0; b < 8; ++b) {
        SCOPED_TRACE(int(b));
        // The module's arrays have eight slots but these racks have six bands, so slots 6 and 7
        // must stay null. Code that walks the arrays has to check for that.
        const bool exists = b < 6;
        EXPECT_EQ(m.BypassBandControl[b] != nullptr, exists);
        EXPECT_EQ(m.SoloBandControl[b] != nullptr, exists);
        EXPECT_EQ(m.ExternalSideChainControl[b] != nullptr, exists);
        if (exists) { EXPECT_EQ(m.SoloBandControl[b]->ID.Band, b); }
    }
    // The first rack type has no filter types, and parameter 6 of band 1 is the crossover slope.
    EXPECT_EQ(m.BandTypeControl[0], nullptr);
    EXPECT_EQ(m.BandTypeControl[1], nullptr);
    // These two arrays are not indexed by band: slot 0 stands for band 0 and slot 1 for band 5,
    // the outer bands. On this rack type the second slot alone is filled.
    EXPECT_EQ(m.BandQControl[0], nullptr);
    ASSERT_NE(m.BandQControl[1], nullptr);
    EXPECT_EQ(m.BandQControl[1]->ID.Band, 5);
    EXPECT_EQ(m.SoloedBand, -1);
    EXPECT_TRUE(m.BypassedBands.none());
    EXPECT_TRUE(m.RoutingSwitchesStereo);
    // The listen destination starts at solo 1.
    EXPECT_FALSE(m.DestructiveListen);
    EXPECT_TRUE(m.Solo1Listen);
    EXPECT_FALSE(m.Solo2Listen);
}

TEST_F(CargoRackTest, TheSecondRackTypeTakesTheSecondDefinition) {
    tCargoRackModule& m = Module(Rack(5));
    EXPECT_EQ(m.Lib->nControllers, 95);
    EXPECT_EQ(m.Count(), 95);
    ASSERT_NE(m.BandTypeControl[0], nullptr);
    ASSERT_NE(m.BandTypeControl[1], nullptr);
    EXPECT_EQ(m.BandTypeControl[0]->ID.Band, 0);
    EXPECT_EQ(m.BandTypeControl[1]->ID.Band, 5);
    ASSERT_NE(m.BandQControl[0], nullptr);
    EXPECT_EQ(m.BandQControl[0]->ID.Band, 0);
    EXPECT_EQ(m.BandQControl[1]->ID.Band, 5);
    // Only one filter type reaches the engine; anything else is set back.
    tController& type = Control(Rack(5), pFilterType, 5);
    // The refused value 0 is replaced by 1 before sending, so the engine gets one message with the
    // corrected value. It goes out as the integer 1, and the 15 in the header is engine channel 21
    // in hex.
    Set(type, 0);
    EXPECT_EQ(type.OutputValue, 1.0f);
    EXPECT_EQ(Ch(Rack(5)).nAudioChannel, 21);
    EXPECT_EQ(Taken(), (Msgs{"00 00 04 1c 05 00 15 00 01 00 00 00"}));
}

TEST_F(CargoRackTest, AttackAndReleaseTablesSpanThreeDecades) {
    const tController& attack = Control(Rack(0), pAttack);
    const tController& release = Control(Rack(0), pRelease, 3);
    ASSERT_NE(attack.CurrentResponseLUT, nullptr);
    ASSERT_NE(release.CurrentResponseLUT, nullptr);
    const tResponseLUT& a = *attack.CurrentResponseLUT;
    const tResponseLUT& r = *release.CurrentResponseLUT;
    // The 256 entries are spaced evenly by ratio, 85 steps to a decade: entry i is 0.0005 *
    // 10^(i/85), so entry 170 is 0.0005 * 100 = 0.05. Release uses the same curve ten times
    // higher.
    EXPECT_FLOAT_EQ(a[0], 0.0005f);
    EXPECT_FLOAT_EQ(a[85], 0.005f);
    EXPECT_FLOAT_EQ(a[170], 0.05f);
    EXPECT_FLOAT_EQ(a[255], 0.5f);
    EXPECT_FLOAT_EQ(r[0], 0.005f);
    EXPECT_FLOAT_EQ(r[255], 5.0f);
    // Every rack shares the tables.
    EXPECT_EQ(Control(Rack(4), pAttack).CurrentResponseLUT, attack.CurrentResponseLUT);
}

// ---- Controllers to the engine ----

TEST_F(CargoRackTest, ControllersReachTheEngine) {
    // An empty Expected means that the change must stay inside the console. Levels and times are
    // sent as floats, low byte first, so -80 (c2a00000) reads 00 00 a0 c2, while switches are sent
    // as integers, so on reads 01 00 00 00.
    struct tCase {
        const char* Name;
        uint8_t Parameter, Band;
        float Value;
        Msgs Expected;
    };
    // Header: parameter, module (rack engine kind 28), band word, engine channel 1.
    const tCase cases[] = {
        {"threshold at the bottom", pThreshold, 2, -80, {"00 00 0e 1c 02 00 01 00 00 00 a0 c2"}},
        {"attack at the top", pAttack, 0, 0.5f, {"00 00 11 1c 00 00 01 00 00 00 00 3f"}},
        {"gain as its dB", pGain, 4, 18, {"00 00 07 1c 04 00 01 00 00 00 90 41"}},
        {"output trim as its dB", pTrim, 0, 18, {"00 00 3c 1c 00 00 01 00 00 00 90 41"}},
        {"mid crossover", pCrossover, 2, 1000, {"00 00 05 1c 02 00 01 00 00 00 7a 44"}},
        {"release shape", pReleaseShape, 0, 0.25f, {"00 00 4d 1c 00 00 01 00 00 00 80 3e"}},
        {"band bypassed", pBandIn, 5, 1, {"00 00 03 1c 05 00 01 00 01 00 00 00"}},
        {"band back in", pBandIn, 5, 0, {"00 00 03 1c 05 00 01 00 00 00 00 00"}},
        // The external side-chain switch goes out as parameter 22.
        {"external side chain on", pExternal, 3, 1, {"00 00 16 1c 03 00 01 00 01 00 00 00"}},
        {"side-chain split off", pSplit, 1, 0, {"00 00 4e 1c 01 00 01 00 00 00 00 00"}},
        {"name", pName, 0, 3, {}},
        {"rack type", pType, 0, 1, {}},
    };
    // The cases share rack 1 and run in order, so a later one starts from what the earlier ones
    // left: band 5 comes back in after the case before bypassed it.
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Set(Control(Rack(1), c.Parameter, c.Band), c.Value);
        EXPECT_EQ(Taken(), c.Expected);
    }
}

TEST_F(CargoRackTest, HeadersOfTheSideChainAndItsSwitches) {
    const tCargoRackModule& m = Module(Rack(3));
    // Controller and engine numbers differ here. The side-chain route is parameter 22 in the
    // console but goes out as parameter 0 at address 1, and number 22 (hex 16) is used for the
    // external switch, which is parameter 23 in the console.
    EXPECT_EQ(ToHex(m.GetEngineHeader(Control(Rack(3), pSideChain).ID, 0).IDbytes()), "00 00 00 1c 01 00 03 00");
    EXPECT_EQ(ToHex(m.GetEngineHeader(Control(Rack(3), pExternal, 4).ID, 0).IDbytes()), "00 00 16 1c 04 00 03 00");
    EXPECT_EQ(ToHex(m.GetEngineHeader(Control(Rack(3), pSolo, 4).ID, 0).IDbytes()), "00 00 18 1c 04 00 03 00");
    // Without engine channels every header is empty.
    Ch(Rack(3)).nAudioChannel = -1;
    EXPECT_TRUE(EngineHeaderEmpty(m.GetEngineHeader(Control(Rack(3), pSideChain).ID, 0)));
    // With the engine channel gone, neither the band solo nor the solo mix may be sent, although
    // the rack still has its controllers.
    Set(Control(Rack(3), pSolo, 1), 1);
    EXPECT_TRUE(Taken().empty());
}

// ---- Band solo ----

constexpr const char* HalfGain = "ef 38 35 3f";   // -3 dB: mono into a stereo solo bus
// The float 1.0 (3f800000) with its low byte first. A stereo rack uses it to send each of its
// signals to its own side undiminished.
constexpr const char* Unity = "00 00 80 3f";
constexpr const char* Zero = "00 00 00 00";

// The solo-mix message of engine channel 1 + 256 at an address.
std::string SoloMix(int Address, int Channel, const char* Gain) {
    // The address and the low byte of the channel are written as two hex digits, and the 01 after
    // the channel adds 256. SoloMix(8, 1, Zero) gives 00 00 24 1d 08 00 01 01 followed by four
    // zero bytes.
    char head[32];
    std::snprintf(head, sizeof head, "00 00 24 1d %02x 00 %02x 01 ", Address, Channel);
    return head + std::string(Gain);
}

TEST_F(CargoRackTest, DestructiveListenSendsTheSoloToTheRackOnly) {
    tCargoRackModule& m = Module(Rack(1));
    // The engine value is the reverse of what the controller suggests: destination 0 means
    // destructive and is sent as 1.
    Set(Control(Rack(1), pListenDest), 0);
    EXPECT_EQ(Taken(), (Msgs{"00 00 19 1c 00 00 01 00 01 00 00 00"}));
    EXPECT_TRUE(m.DestructiveListen);

    Set(Control(Rack(1), pSolo, 2), 1);
    EXPECT_EQ(Taken(), (Msgs{"00 00 18 1c 02 00 01 00 01 00 00 00"}));
    EXPECT_EQ(m.SoloedBand, 2);
    // Destructive listening is done inside the rack, so no solo buss is switched and no mix gain
    // is sent.
    EXPECT_TRUE(TakeCalls().empty());
    // The listen source picks what the soloed band sends.
    Set(Control(Rack(1), pListenSource), 1);
    // The value sent for a soloed band is the listen source plus one, so source 0 sends 1 and
    // source 1 sends 2. That leaves 0 free to mean solo off.
    EXPECT_EQ(Taken(), (Msgs{"00 00 18 1c 02 00 01 00 02 00 00 00"}));
    Set(Control(Rack(1), pSolo, 2), 0);
    EXPECT_EQ(Taken(), (Msgs{"00 00 18 1c 02 00 01 00 00 00 00 00"}));
    EXPECT_EQ(m.SoloedBand, -1);
    Set(Control(Rack(1), pListenSource), 0);
    // With no band soloed, a new listen source has nothing to act on and waits for the next solo.
    EXPECT_TRUE(Taken().empty());
}

TEST_F(CargoRackTest, ASecondBandSoloSwitchesTheFirstOff) {
    tCargoRackModule& m = Module(Rack(1));
    Set(Control(Rack(1), pSolo, 4), 1);
    // A mono rack feeds both sides of the solo buss, addresses 0 and 1, at -3 dB each. The band
    // solo goes out before the mix gains.
    EXPECT_EQ(Taken(), (Msgs{"00 00 18 1c 04 00 01 00 01 00 00 00", SoloMix(0, 1, HalfGain), SoloMix(1, 1, HalfGain)}));
    EXPECT_EQ(TakeCalls(), (Msgs{"ActivateSolo 0b00 24 1"}));

    Set(Control(Rack(1), pSolo, 2), 1);
    // The old solo is taken down completely, rack message first and then both gains, before the
    // new one is built up. The order matters because both bands use the same two mix addresses:
    // zeros sent last would silence the new solo.
    EXPECT_EQ(Taken(), (Msgs{"00 00 18 1c 04 00 01 00 00 00 00 00", SoloMix(0, 1, Zero), SoloMix(1, 1, Zero),
                             "00 00 18 1c 02 00 01 00 01 00 00 00", SoloMix(0, 1, HalfGain), SoloMix(1, 1, HalfGain)}));
    EXPECT_EQ(TakeCalls(), (Msgs{"ActivateSolo 0b00 24 0", "ActivateSolo 0b00 24 1"}));
    EXPECT_EQ(m.SoloedBand, 2);
    EXPECT_EQ(Control(Rack(1), pSolo, 4).OutputValue, 0.0f);
}

TEST_F(CargoRackTest, ListeningThroughBothSoloBusses) {
    // Destination 1 is the first solo buss, 2 the second and 3 both together. Destination 0 is the
    // destructive one.
    Set(Control(Rack(1), pListenDest), 3);
    // Neither destination is destructive: nothing changes for the engine.
    EXPECT_TRUE(Taken().empty());
    Set(Control(Rack(1), pSolo, 1), 1);
    // Solo 2 lies 8 engine busses above solo 1.
    EXPECT_EQ(Taken(), (Msgs{"00 00 18 1c 01 00 01 00 01 00 00 00", SoloMix(0, 1, HalfGain), SoloMix(1, 1, HalfGain),
                             SoloMix(8, 1, HalfGain), SoloMix(9, 1, HalfGain)}));
    EXPECT_EQ(TakeCalls(), (Msgs{"ActivateSolo 0b00 24 1", "ActivateSolo 0b01 24 1"}));

    // A new destination ends the solo first, through the busses it used.
    Set(Control(Rack(1), pListenDest), 2);
    // The gains on both busses go to zero although buss 2 stays chosen, as the take-down still
    // follows the old destination. The solo is not started again on the new one, so SoloedBand
    // ends at -1.
    EXPECT_EQ(Taken(), (Msgs{"00 00 18 1c 01 00 01 00 00 00 00 00", SoloMix(0, 1, Zero), SoloMix(1, 1, Zero),
                             SoloMix(8, 1, Zero), SoloMix(9, 1, Zero)}));
    EXPECT_EQ(TakeCalls(), (Msgs{"ActivateSolo 0b00 24 0", "ActivateSolo 0b01 24 0"}));
    EXPECT_EQ(Module(Rack(1)).SoloedBand, -1);
    EXPECT_FALSE(Module(Rack(1)).Solo1Listen);
    EXPECT_TRUE(Module(Rack(1)).Solo2Listen);
}

TEST_F(CargoRackTest, AStereoRackMixesBothSignalsFromTheEvenChannel) {
    Pair(0);
    Taken();
    TakeCalls();
    Set(Control(Rack(0), pSolo, 0), 1);
    // The four gains keep the sides apart: engine channel 0 reaches address 0 at unity and address
    // 1 at zero, and channel 1 the other way round. The even rack sends them for both channels.
    EXPECT_EQ(Taken(), (Msgs{"00 00 18 1c 00 00 00 00 01 00 00 00", SoloMix(0, 0, Unity), SoloMix(1, 0, Zero),
                             SoloMix(0, 1, Zero), SoloMix(1, 1, Unity)}));
    EXPECT_EQ(TakeCalls(), (Msgs{"ActivateSolo 0b00 24 1"}));
    // The odd rack sends its band solo only.
    Set(Control(Rack(1), pSolo, 3), 1);
    // A mix from the odd rack as well would write the same four gains a second time. The solo buss
    // is still told about it, which the next check shows.
    EXPECT_EQ(Taken(), (Msgs{"00 00 18 1c 03 00 01 00 01 00 00 00"}));
    EXPECT_EQ(TakeCalls(), (Msgs{"ActivateSolo 0b00 24 1"}));
    // Unpairing ends the solos of both racks.
    Set(Control(Rack(0), pStereo), 0);
    EXPECT_EQ(Module(Rack(0)).SoloedBand, -1);
    EXPECT_EQ(Module(Rack(1)).SoloedBand, -1);
    EXPECT_EQ(Control(Rack(1), pSolo, 3).OutputValue, 0.0f);
}

// ---- Stereo pairing ----

TEST_F(CargoRackTest, APairGetsOneNewGangAndTheEvenRacksSettings) {
    // This stands for a gang still waiting for further gang presses. Pairing has to take a number
    // of its own and leave this one waiting, which is checked below.
    PendingGangs().Numbers[0] = 5;
    Set(Control(Rack(0), pThreshold, 2), -40);
    Set(Control(Rack(0), pListenDest), 0);
    SetChannelName(Ch(Rack(0)), "Vox");
    ProcessInputQueue();
    Taken();

    Set(Control(Rack(0), pStereo), 1);
    // Linking the first rack sends its own message, parameter 63 (hex 3f), and nothing for its
    // partner. The second rack reports for itself when it is linked.
    EXPECT_EQ(Taken(), (Msgs{"00 00 3f 1c 00 00 00 00 01 00 00 00"}));
    Set(Control(Rack(1), pStereo), 1);
    EXPECT_EQ(Taken(), (Msgs{"00 00 3f 1c 00 00 01 00 01 00 00 00"}));
    // The copied settings travel through the input queue, so the odd rack's values can be checked
    // only after it has run.
    ProcessInputQueue();

    const uint8_t gang = Ch(Rack(0)).DataRec.GangMember;
    EXPECT_NE(gang, 0);
    EXPECT_EQ(Ch(Rack(1)).DataRec.GangMember, gang);
    EXPECT_EQ(Control(Rack(0), pGang).OutputValue, gang);
    EXPECT_EQ(Control(Rack(1), pGang).OutputValue, gang);
    EXPECT_EQ(PendingGangs().Numbers[0], 5);
    // A paired rack of the first type holds 0x80 here and goes back to 0x00 as a mono rack, so
    // code that compares the subtype has to allow for the stereo mark.
    EXPECT_EQ(Ch(Rack(0)).DataRec.ModuleSubType, 0x80);
    EXPECT_EQ(Ch(Rack(1)).DataRec.ModuleSubType, 0x80);
    // The settings of the even rack, its title, but not its listen destination.
    EXPECT_EQ(Control(Rack(1), pThreshold, 2).OutputValue, -40.0f);
    // The odd rack keeps its starting value 1 while the even rack is at 0. The copy would have
    // brought a 0.
    EXPECT_EQ(Control(Rack(1), pListenDest).OutputValue, 1.0f);
    EXPECT_EQ(Ch(Rack(1)).DataRec.Title.str(), "Vox");
    // The right output meter of the pair reads the second engine channel.
    tController* right = Module(Rack(0)).RightOutputMeter;
    EXPECT_EQ(ToHex(right->AudioID.IDbytes()), "00 00 ce 1c 00 00 01 00");
    EXPECT_NE(std::find(Bytes.MetersAdded.begin(), Bytes.MetersAdded.end(), right), Bytes.MetersAdded.end());

    // Mono again: out of the gang, the meter out of the list.
    Bytes.Clear();
    Set(Control(Rack(0), pStereo), 0);
    EXPECT_EQ(Taken(), (Msgs{"00 00 3f 1c 00 00 00 00 00 00 00 00"}));
    EXPECT_EQ(Ch(Rack(0)).DataRec.GangMember, 0);
    EXPECT_EQ(Ch(Rack(0)).DataRec.ModuleSubType, 0x00);
    EXPECT_EQ(Bytes.MetersRemoved, (std::vector<tController*>{right}));
}

TEST_F(CargoRackTest, TheWidthSwitchCopiesARacksSettingsThroughAnyModule) {
    Set(Control(Rack(3), pGain, 1), -6);
    Set(Control(Rack(3), pSideChain), Route(SocketRoute(1)));
    SetChannelName(Ch(Rack(3)), "Bass");
    // The call goes through the base class, so the caller need not know the rack's type. The
    // module's own rack is the source and the argument the target, and here an odd rack is copied
    // onto an even one without any link.
    static_cast<tModule&>(Module(Rack(3))).CargoRackCopyControllers(Ch(Rack(2)));
    ProcessInputQueue();
    EXPECT_EQ(Control(Rack(2), pGain, 1).OutputValue, -6.0f);
    EXPECT_EQ(Control(Rack(2), pSideChain).OutputValue, Route(SocketRoute(1)));
    EXPECT_EQ(Ch(Rack(2)).DataRec.Title.str(), "Bass");
}

TEST_F(CargoRackTest, NoPairWithARackOfAnotherType) {
    // Rack 4 would pair with rack 5, which has other controllers. The link is set back to 0 before
    // sending, so the engine hears 0 and not the 1 that was pressed, and no gang, stereo mark or
    // meter is left behind.
    Set(Control(Rack(4), pStereo), 1);
    EXPECT_EQ(Control(Rack(4), pStereo).OutputValue, 0.0f);
    EXPECT_EQ(Taken(), (Msgs{"00 00 3f 1c 00 00 04 00 00 00 00 00"}));
    EXPECT_EQ(Ch(Rack(4)).DataRec.ModuleSubType, 0x00);
    EXPECT_EQ(Ch(Rack(4)).DataRec.GangMember, 0);
    EXPECT_TRUE(Bytes.MetersAdded.empty());
}

TEST_F(CargoRackTest, TheSourceWidthSwitchesTheLink) {
    tController& link = Control(Rack(2), pStereo);
    tController& source = Control(Rack(2), pSource);
    struct tStep {
        const char* Name;
        int32_t Route;
        float Link;
    };
    // The six-signal source is the 5.1 aux output that SetUp adds to the console, found by its
    // stereo mode.
    tChannel* wide = nullptr;
    for (tChannel* aux : *Console()->FindGroup(ctAuxOutputs))
        if (aux->DataRec.StereoMode == 6) wide = aux;
    ASSERT_NE(wide, nullptr);
    // The steps build on one another. The six-signal step shows a mono rack staying mono because
    // the step before made it so, and the last step needs the stereo source before it.
    const tStep steps[] = {
        {"a stereo source makes the rack stereo", static_cast<int32_t>(StereoInput) << 16, 1},
        {"a mono source makes it mono", static_cast<int32_t>(Input0) << 16, 0},
        {"a six-signal source leaves a mono rack mono", static_cast<int32_t>(wide->DataRec.ID) << 16, 0},
        {"a stereo source again", static_cast<int32_t>(StereoInput) << 16, 1},
        {"no source after a stereo one: mono", 0, 0},
    };
    for (const tStep& s : steps) {
        SCOPED_TRACE(s.Name);
        Set(source, Route(s.Route));
        ProcessInputQueue();
        EXPECT_EQ(link.OutputValue, s.Link);
        EXPECT_EQ(Ch(Rack(2)).DataRec.ModuleSubType, s.Link != 0 ? 0x80 : 0x00);
    }
}

TEST_F(CargoRackTest, ARecalledSourceLeavesTheLinkAlone) {
    tController& source = Control(Rack(2), pSource);
    // The same source makes the rack stereo in the test above. Marking the change as a recall has
    // to come before the Set, and then the link stays at 0.
    source.Changes |= chgFromSnapshot;
    Set(source, Route(static_cast<int32_t>(StereoInput) << 16));
    ProcessInputQueue();
    EXPECT_EQ(Control(Rack(2), pStereo).OutputValue, 0.0f);
}

// ---- Gang and safe ----

TEST_F(CargoRackTest, GangPressesClaimJoinAndLeave) {
    auto& pending = PendingGangs().Numbers[0];
    SessionFlags().SessionModified = false;
    // Pressing sends 1, but what the channel keeps is a gang number. With none pending, the first
    // press claims a free one and leaves it pending, and the press on rack 2 then joins that same
    // gang.
    Set(Control(Rack(0), pGang), 1);
    const uint8_t gang = Ch(Rack(0)).DataRec.GangMember;
    EXPECT_NE(gang, 0);
    EXPECT_EQ(pending, gang);
    EXPECT_TRUE(SessionFlags().SessionModified);
    Set(Control(Rack(2), pGang), 1);
    EXPECT_EQ(Ch(Rack(2)).DataRec.GangMember, gang);
    Set(Control(Rack(0), pGang), 0);
    EXPECT_EQ(Ch(Rack(0)).DataRec.GangMember, 0);
    EXPECT_EQ(Control(Rack(0), pGang).OutputValue, 0.0f);
    // Gangs live in the console alone, so none of the three presses may reach the engine.
    EXPECT_TRUE(Taken().empty());
}

TEST_F(CargoRackTest, FullSafeMakesTheChannelSafe) {
    tChannel& ch = Ch(Rack(0));
    Set(Control(Rack(0), pSafe), 1);
    EXPECT_TRUE(ch.DataRec.SnapshotSafe.test(0));
    // The count shows that bit 0 by itself stands for full safe and that no single-item bits are
    // set along with it.
    EXPECT_EQ(ch.DataRec.SnapshotSafe.count(), 1u);
    Set(Control(Rack(0), pSafe), 0);
    EXPECT_TRUE(ch.DataRec.SnapshotSafe.none());
    EXPECT_TRUE(Taken().empty());
}

// ---- Bypass ----

std::string BandIn(int Band, int Value) {
    // The messages are for engine channel 1, that of Rack(1). Despite the parameter's name, a
    // value of 1 means that the band is bypassed.
    char m[64];
    std::snprintf(m, sizeof m, "00 00 03 1c %02x 00 01 00 %02x 00 00 00", Band, Value);
    return m;
}

TEST_F(CargoRackTest, AllBypassRemembersTheBandsItOverrode) {
    tCargoRackModule& m = Module(Rack(1));
    Set(Control(Rack(1), pBandIn, 1), 1);
    Set(Control(Rack(1), pBandIn, 3), 1);
    Taken();
    Set(Control(Rack(1), pAllBypass), 1);
    // Bands 1 and 3 are bypassed already and are not sent again. The other four follow in band
    // order, and the all-bypass message itself comes last.
    EXPECT_EQ(Taken(), (Msgs{BandIn(0, 1), BandIn(2, 1), BandIn(4, 1), BandIn(5, 1), "00 00 02 1c 00 00 01 00 01 00 00 00"}));
    // The memory holds the bands that were bypassed beforehand, not those the switch changed. The
    // bits read from the right, so 00001010 is bands 1 and 3.
    EXPECT_EQ(m.BypassedBands, std::bitset<8>("00001010"));
    EXPECT_EQ(Control(Rack(1), pAllBypass).OutputValue, 1.0f);

    Set(Control(Rack(1), pAllBypass), 0);
    // Switching off brings back the bands missing from the memory. Bands 1 and 3 stay bypassed, as
    // they were before, and the memory is then empty.
    EXPECT_EQ(Taken(), (Msgs{BandIn(0, 0), BandIn(2, 0), BandIn(4, 0), BandIn(5, 0), "00 00 02 1c 00 00 01 00 00 00 00 00"}));
    for (uint8_t b = 0; b < 6; ++b) EXPECT_EQ(Control(Rack(1), pBandIn, b).OutputValue, (b == 1 || b == 3) ? 1.0f : 0.0f) << int(b);
    EXPECT_TRUE(m.BypassedBands.none());
}

TEST_F(CargoRackTest, ABandChangedByHandEndsTheMemory) {
    tCargoRackModule& m = Module(Rack(1));
    Set(Control(Rack(1), pBandIn, 1), 1);
    Set(Control(Rack(1), pAllBypass), 1);
    Taken();
    Set(Control(Rack(1), pBandIn, 2), 0);
    // The all-bypass controller drops to 0 along with this change, but no message is sent for it:
    // the engine hears about band 2 alone.
    EXPECT_EQ(Taken(), (Msgs{BandIn(2, 0)}));
    EXPECT_TRUE(m.BypassedBands.none());
    // The all-bypass shows that not every band is bypassed any more; switching it off
    // leaves every band as it is.
    EXPECT_EQ(Control(Rack(1), pAllBypass).OutputValue, 0.0f);
    Set(Control(Rack(1), pAllBypass), 0);
    EXPECT_TRUE(Taken().empty());
    // Band 1 was bypassed by hand and the others by the switch, but with the memory gone they are
    // no longer told apart. All except band 2 stay bypassed.
    for (uint8_t b = 0; b < 6; ++b) EXPECT_EQ(Control(Rack(1), pBandIn, b).OutputValue, b == 2 ? 0.0f : 1.0f) << int(b);
}

TEST_F(CargoRackTest, BypassingEveryBandByHandSwitchesTheAllBypassOn) {
    // The sixth band completes the set, and that turns the all-bypass controller on without it
    // being pressed.
    for (uint8_t b = 0; b < 6; ++b) Set(Control(Rack(1), pBandIn, b), 1);
    EXPECT_EQ(Control(Rack(1), pAllBypass).OutputValue, 1.0f);
    // A bit is put straight into the memory so that ClearBypassMemory has something to clear.
    Module(Rack(1)).BypassedBands.set(4);
    Module(Rack(1)).ClearBypassMemory();
    EXPECT_TRUE(Module(Rack(1)).BypassedBands.none());
}

// ---- Side chain ----

tTestSocketModule& Socket(tChannel& Ch) { return dynamic_cast<tTestSocketModule&>(*Ch.Items(0)); }

TEST_F(CargoRackTest, ASideChainFromAnInputSocketUsesTheSocket) {
    tCargoRackModule& m = Module(Rack(1));
    tController& key = Control(Rack(1), pSideChain);
    Set(key, Route(SocketRoute(2)));
    // The key input (address 1, parameter 0) takes the socket's signal.
    EXPECT_EQ(Taken(), (Msgs{"00 00 00 1c 01 00 01 00 00 00 ce 09 0b 00 02 00"}));
    EXPECT_EQ(Ch(Rack(1)).DataRec.KeyRoute, SocketRoute(2));
    tTestSocketModule& two = Socket(Ch(0x1B02));
    // The test socket appends one entry per call, both for taking and for giving up. A released
    // socket therefore shows a second entry with InUse false instead of an empty list.
    ASSERT_EQ(two.Uses.size(), 1u);
    EXPECT_EQ(two.Uses[0].By, &m);
    EXPECT_TRUE(two.Uses[0].InUse);
    EXPECT_FALSE(two.Uses[0].FromSnapshot);

    // Another socket: the first one is given up.
    Set(key, Route(SocketRoute(3)));
    EXPECT_EQ(Taken(), (Msgs{"00 00 00 1c 01 00 01 00 00 00 ce 09 0b 00 03 00"}));
    ASSERT_EQ(two.Uses.size(), 2u);
    EXPECT_FALSE(two.Uses[1].InUse);
    EXPECT_EQ(Socket(Ch(0x1B03)).Uses.size(), 1u);
    EXPECT_EQ(Ch(Rack(1)).DataRec.KeyRoute, SocketRoute(3));

    // The input sockets make the route again when the socket's signal moves.
    m.SendSideChainRoute(SocketRoute(3));
    // The route is the same as before and is sent all the same. Skipping it as unchanged would
    // leave the engine on the socket's old signal.
    EXPECT_EQ(Taken(), (Msgs{"00 00 00 1c 01 00 01 00 00 00 ce 09 0b 00 03 00"}));
}

TEST_F(CargoRackTest, ARefusedOrMissingKeyEndsAsNoKey) {
    tController& key = Control(Rack(1), pSideChain);
    // One band listens to the external key, so that its being switched back can be seen when the
    // key is lost.
    Set(Control(Rack(1), pExternal, 3), 1);
    Taken();
    tTestSocketModule::Refuse = true;
    // The refusal is treated as choosing no key: the controller and the channel's record both go
    // to 0 instead of keeping a route that the socket did not grant.
    Set(key, Route(SocketRoute(4)));
    // No key: an all-zero source, and every band back on its own signal.
    EXPECT_EQ(Taken(), (Msgs{"00 00 00 1c 01 00 01 00 00 00 00 00 00 00 00 00", "00 00 16 1c 03 00 01 00 00 00 00 00"}));
    EXPECT_EQ(key.OutputValue, 0.0f);
    EXPECT_EQ(Ch(Rack(1)).DataRec.KeyRoute, 0);
    tTestSocketModule::Refuse = false;

    Set(key, Route(0x7E000000));   // no such channel
    // There is one message this time, as band 3 was already switched back by the refusal before.
    EXPECT_EQ(Taken(), (Msgs{"00 00 00 1c 01 00 01 00 00 00 00 00 00 00 00 00"}));
    EXPECT_EQ(key.OutputValue, 0.0f);
}

TEST_F(CargoRackTest, AKeyFromAChannelIsTakenAfterItsEQ) {
    // Kind 0 of an input channel becomes its EQ result: the place of insert B (insert
    // engine module 10, address 2, before the fader).
    Set(Control(Rack(1), pSideChain), Route(static_cast<int32_t>(Input0) << 16));
    // The source half of the message names parameter 203 (hex cb) of module 10 at address 2 on
    // engine channel 0. The channel's record keeps the route as it was chosen, not the place it
    // was turned into.
    EXPECT_EQ(Taken(), (Msgs{"00 00 00 1c 01 00 01 00 00 00 cb 0a 02 00 00 00"}));
    EXPECT_EQ(Ch(Rack(1)).DataRec.KeyRoute, static_cast<int32_t>(Input0) << 16);
}

TEST_F(CargoRackTest, ARecalledKeyUsesTheSocketAsARecallAndKeepsTheSwitches) {
    tController& key = Control(Rack(1), pSideChain);
    Set(Control(Rack(1), pExternal, 2), 1);
    Set(key, Route(SocketRoute(5)));
    Taken();
    // The mark is set on the controller before the change, and the socket is then told that the
    // use comes from a snapshot.
    key.Changes |= chgFromSnapshot;
    Set(key, Route(SocketRoute(6)));
    EXPECT_TRUE(Socket(Ch(0x1B06)).Uses.at(0).FromSnapshot);
    Set(key, 0);
    EXPECT_EQ(Taken().size(), 2u);   // the two routes, no switch
    // Losing the key by hand switches the bands back to their own signal, as the refusal test
    // shows. In a recall the external switch of band 2 keeps its value.
    EXPECT_EQ(Control(Rack(1), pExternal, 2).OutputValue, 1.0f);
}

TEST_F(CargoRackTest, TheOddRackOfAPairTakesTheEvenRacksKey) {
    Pair(0);
    Taken();
    Set(Control(Rack(0), pSideChain), Route(SocketRoute(2)));
    // The even rack's message goes out at once. The odd rack's follows when the queue is run, with
    // its own engine channel 1 in the header.
    EXPECT_EQ(Taken(), (Msgs{"00 00 00 1c 01 00 00 00 00 00 ce 09 0b 00 02 00"}));
    ProcessInputQueue();
    EXPECT_EQ(Control(Rack(1), pSideChain).OutputValue, Route(SocketRoute(2)));
    EXPECT_EQ(Taken(), (Msgs{"00 00 00 1c 01 00 01 00 00 00 ce 09 0b 00 02 00"}));
    // Both racks of the pair are users of the socket, so it has two entries for one key.
    EXPECT_EQ(Socket(Ch(0x1B02)).Uses.size(), 2u);
}

// ---- Resend and engine channels ----

TEST_F(CargoRackTest, ResendSendsTheListenDestinationOnce) {
    tCargoRackModule& m = Module(Rack(1));
    // The second round shows that a resend does not depend on what the first one left behind, so
    // it can be repeated at will.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        m.ResendControllers();
        int listen = 0;
        // rfind with position 0 tests whether the message begins with this header. The value is
        // left out, so the count holds for either listen mode, and each match adds one.
        for (const std::string& s : Taken()) listen += s.rfind("00 00 19 1c 00 00 01 00", 0) == 0;
        EXPECT_EQ(listen, 1);
        EXPECT_EQ(Control(Rack(1), 12, 3).OutputValue, 219.0f);
    }
    // Destructive: the message says so.
    Set(Control(Rack(1), pListenDest), 0);
    Taken();
    m.ResendControllers();
    Msgs sent = Taken();
    EXPECT_NE(std::find(sent.begin(), sent.end(), "00 00 19 1c 00 00 01 00 01 00 00 00"), sent.end());
}

TEST_F(CargoRackTest, TheModuleGivesItsEngineChannelsBack) {
    tChannel& ch = Ch(Rack(3));
    // Clearing the channel removes its module, which releases the engine channels once, under the
    // rack's channel ID. The -1 marks the channel as having none.
    ch.Clear();
    EXPECT_EQ(Allocator.Released, (std::vector<uint16_t>{Rack(3)}));
    EXPECT_EQ(ch.nAudioChannel, -1);
}

TEST_F(CargoRackTest, ARackOfASwappedOutSessionGivesNothingBack) {
    // The session is taken out first and destroyed afterwards, so its racks go while they no
    // longer belong to the current session. Their engine channels must not be released then.
    std::unique_ptr<tSessionState> old = SwapSession(nullptr);
    old.reset();
    EXPECT_TRUE(Allocator.Released.empty());
}

// ---- Every model ----

class CargoRackEveryModel : public factorytest::ProcessingModulesFixture, public ::testing::WithParamInterface<uint8_t> {
protected:
    void SetUp() override {
        ProcessingModulesFixture::SetUp();
        tUpward<tCargoRackServices>::Register(&Allocator);
    }
    void TearDown() override {
        // As in the fixture above, the console goes before the allocator that its racks give their
        // channels back to.
        FreeConsole();
        tUpward<tCargoRackServices>::Register(nullptr);
        // Firing the gang controllers can leave a number pending, and that would make the first
        // gang press of a later test join instead of claim.
        PendingGangs().Numbers.fill(0);
        ProcessingModulesFixture::TearDown();
    }
    tTestRackAllocator Allocator;
};

TEST_P(CargoRackEveryModel, EveryControllerFiresItsDefault) {
    tConsole& console = BuildModelConsole(GetParam(), false);
    // A model without racks of its own gets four, so the test has something to fire on every
    // model. The rack at index 1 is rebuilt below, which needs at least two.
    if (!console.FindGroup(ctCargoRack)) console.AddCargoRack(4);
    tGroup& racks = *console.FindGroup(ctCargoRack);
    // One rack of the second type.
    tChannel& other = *racks.Items(1);
    other.DataRec.ModuleSubType = 1;
    other.Clear();
    other.SetAudioChannel();
    other.CreateModules();
    // Building the console and rebuilding the rack may have sent messages. They are dropped so
    // that the check for sent messages speaks for the firing alone.
    Engine.Messages.clear();
    Shown.clear();

    int32_t modules = 0;
    for (tChannel* ch : racks) {
        auto* m = dynamic_cast<tCargoRackModule*>(ch->FindFirstModule(mtCargoRack));
        ASSERT_NE(m, nullptr) << ch->DataRec.ID;
        ++modules;
        // ProcessOutput is called directly with the value each controller already holds, without
        // going through a change. The resend after it covers the other path to the engine.
        for (tController* c : *m) m->ProcessOutput(*c);
        m->ResendControllers();
    }
    // Firing can queue changes for other controllers. They have to be carried out before the
    // values are compared, or an unwanted one would go unnoticed.
    ProcessInputQueue();
    EXPECT_EQ(modules, racks.Count());
    EXPECT_FALSE(Engine.Messages.empty());
    EXPECT_TRUE(Shown.empty());
    for (tChannel* ch : racks)
        for (tController* c : *ch->FindFirstModule(mtCargoRack)) {
            // Meters show readings, and a gang press joins a gang.
            if (c->Lib->DataType == 3 || c->ID.Parameter == pGang) continue;
            // Firing a default must not move it. A handler that corrected its own value, or a rack
            // that changed a partner's settings, would show up here with the channel, band and
            // parameter.
            EXPECT_EQ(c->OutputValue, c->DefaultValue)
                << ch->DataRec.ID << " band " << int(c->ID.Band) << " parameter " << int(c->ID.Parameter);
        }
}

// The suite runs once for each model type in the list, so a failure carries the model in its test
// name.
INSTANTIATE_TEST_SUITE_P(CargoRack, CargoRackEveryModel, ::testing::ValuesIn(testsupport::ModelTypesUnderTest()));

}  // namespace

}  // namespace zx::test_CargoRackModuleTest
