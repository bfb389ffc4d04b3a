// The two solo busses: a walk through solo presses with both busses' state, the monitor
// matrix and the engine messages after each step, exclusive and additive soloing, solo
// clear, AFL/PFL, solo in place, and the solo bus's own engine messages.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/Gangs.h"
#include "foundation/SurfaceCalls.h"
#include "tests/LogCaptureSupport.h"
#include "tests/ModelSliceSupport.h"
#include "tests/modules/CRModuleTestSupport.h"
#include "tests/modules/SoloModuleTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_SoloModuleTest {

namespace {

using namespace zx;
using namespace zx::solotest;

// Solo coefficients into solo 1 after the fader (AFL): per source signal and solo signal the
// source point (Parameter 38: pan points 1 and 2 of a stereo buss) and the gain (Parameter
// 36: 1.0, the panner places an input's signal).
const Msgs AFLCoefficients = {
    // A, engine channel 0
    "00 00 26 04 00 00 00 00 01 00 00 00", "00 00 24 04 00 00 00 00 00 00 80 3f",
    "00 00 26 04 01 00 00 00 02 00 00 00", "00 00 24 04 01 00 00 00 00 00 80 3f",
    // B, engine channel 1
    "00 00 26 04 00 00 01 00 01 00 00 00", "00 00 24 04 00 00 01 00 00 00 80 3f",
    "00 00 26 04 01 00 01 00 02 00 00 00", "00 00 24 04 01 00 01 00 00 00 80 3f",
    // C, engine channels 2 and 3
    "00 00 26 04 00 00 02 00 01 00 00 00", "00 00 24 04 00 00 02 00 00 00 80 3f",
    "00 00 26 04 01 00 02 00 02 00 00 00", "00 00 24 04 01 00 02 00 00 00 80 3f",
    "00 00 26 04 00 00 03 00 01 00 00 00", "00 00 24 04 00 00 03 00 00 00 80 3f",
    "00 00 26 04 01 00 03 00 02 00 00 00", "00 00 24 04 01 00 03 00 00 00 80 3f",
};
// Before the fader (PFL): source point 1600 hex; a mono input reaches both legs at -3 dB
// (0.7079), a stereo input's legs their own leg at unity.
const Msgs PFLCoefficients = {
    "00 00 26 04 00 00 00 00 00 16 00 00", "00 00 24 04 00 00 00 00 ef 38 35 3f",
    "00 00 26 04 01 00 00 00 00 16 00 00", "00 00 24 04 01 00 00 00 ef 38 35 3f",
    "00 00 26 04 00 00 01 00 00 16 00 00", "00 00 24 04 00 00 01 00 ef 38 35 3f",
    "00 00 26 04 01 00 01 00 00 16 00 00", "00 00 24 04 01 00 01 00 ef 38 35 3f",
    "00 00 26 04 00 00 02 00 00 16 00 00", "00 00 24 04 00 00 02 00 00 00 80 3f",
    "00 00 26 04 01 00 02 00 00 16 00 00", "00 00 24 04 01 00 02 00 00 00 00 00",
    "00 00 26 04 00 00 03 00 00 16 00 00", "00 00 24 04 00 00 03 00 00 00 00 00",
    "00 00 26 04 01 00 03 00 00 16 00 00", "00 00 24 04 01 00 03 00 00 00 80 3f",
};

Msgs Join(std::initializer_list<Msgs> Parts) {
    Msgs out;
    for (const Msgs& p : Parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The monitor matrix's messages, as their layouts say.
using crtest::ClearedNodes;
using crtest::InputRoute;
using crtest::Node;
using crtest::Unity;
using crtest::Unrouted;
using crtest::Zero;

// The signals the matrix inputs are routed from: a solo buss's legs from their pre-output
// point (Parameter 203, Module 10, selector 1, the buss's engine busses: solo 1 from 0, solo 2
// from 8), an internal input socket's from its signal (Parameter 206, Module 9, Band 9,
// Channel the socket).
const std::string Solo1Left = "00 00 cb 0a 00 10 00 00", Solo1Right = "00 00 cb 0a 00 10 01 00";
const std::string Solo2Left = "00 00 cb 0a 00 10 08 00", Solo2Right = "00 00 cb 0a 00 10 09 00";
const std::string SocketSignal = "00 00 ce 09 09 00 02 00";

// A stereo source connected to inputs First and First + 1: both routes, then each leg's
// nodes into every run of two outputs that starts at one of Runs (the left leg into the
// left output only, the right leg into the right).
Msgs StereoConnected(int First, const std::string& Left, const std::string& Right, std::initializer_list<int> Runs) {
    Msgs m = {InputRoute(First, Left), InputRoute(First + 1, Right)};
    for (int leg = 0; leg < 2; ++leg)
        for (int start : Runs) {
            crtest::Add(m, Node(First + leg, start, leg == 0 ? Unity : Zero));
            crtest::Add(m, Node(First + leg, start + 1, leg == 0 ? Zero : Unity));
        }
    return m;
}
// The source on the inputs leaves: each input is unrouted and its 16 nodes are switched off.
Msgs Disconnected(std::initializer_list<int> Inputs) {
    Msgs m;
    for (int n : Inputs) {
        m.push_back(Unrouted(n));
        crtest::Add(m, ClearedNodes(n));
    }
    return m;
}
// Solo 1 into its outputs 0 and 1 and the headphones' 14 and 15 on inputs 1 and 2.
const Msgs Solo1In = StereoConnected(1, Solo1Left, Solo1Right, {0, 14});

class SoloModuleTest : public SoloFixture {};

TEST_F(SoloModuleTest, SoloPressesWalkThroughBothBusses) {
    struct tStep {
        const char* Action;
        std::function<void()> Do;
        const char* Solo1;   // the channels of each bus's active solos, in order
        const char* Solo2;
        int32_t Clear1, Clear2, InPlace;
        Msgs Engine;
        const char* Held = "";   // the sources the monitor matrix holds, with their inputs
        Msgs Matrix = {};        // and the matrix's messages
    };
    auto choose = [this](uint16_t ch, float bus) { Fader(ch).SoloChoiceControl->OutputValue = bus; };
    const tStep steps[] = {
        // The first solo brings solo 1's source into the matrix.
        {"A on", [&] { PressSolo(InputA, 1); }, "0100", "", 1, 0, 0,
         {"00 00 25 04 00 00 00 00 00 00 00 00", "00 00 25 04 01 00 00 00 00 00 00 00"}, "0b00 1 2", Solo1In},
        {"C on: additive", [&] { PressSolo(InputC, 1); }, "0100 0102", "", 1, 0, 0,
         {"00 00 25 04 00 00 02 00 00 00 00 00", "00 00 25 04 01 00 02 00 00 00 00 00",
          "00 00 25 04 00 00 03 00 00 00 00 00", "00 00 25 04 01 00 03 00 00 00 00 00"},
         "0b00 1 2"},
        {"solo 1 single", [&] { Press(SoloControl(0, 5), 1); }, "0100 0102", "", 1, 0, 0, {}, "0b00 1 2"},
        {"A off", [&] { PressSolo(InputA, 0); }, "0102", "", 1, 0, 0,
         {"00 00 25 04 00 00 00 00 01 00 00 00", "00 00 25 04 01 00 00 00 01 00 00 00"}, "0b00 1 2"},
        // C's going empties the list for a moment: the source leaves and comes back.
        {"A on: exclusive, C goes", [&] { PressSolo(InputA, 1); }, "0100", "", 1, 0, 0,
         {"00 00 25 04 00 00 00 00 00 00 00 00", "00 00 25 04 01 00 00 00 00 00 00 00",
          "00 00 25 04 00 00 02 00 01 00 00 00", "00 00 25 04 01 00 02 00 01 00 00 00",
          "00 00 25 04 00 00 03 00 01 00 00 00", "00 00 25 04 01 00 03 00 01 00 00 00"},
         "0b00 1 2", Join({Disconnected({1, 2}), Solo1In})},
        {"solo 1 AFL: solos cleared, coefficients after the fader", [&] { Press(SoloControl(0, 4), 1); }, "", "", 0, 0,
         0,
         Join({{"00 00 25 04 00 00 00 00 01 00 00 00", "00 00 25 04 01 00 00 00 01 00 00 00"}, AFLCoefficients}), "",
         Disconnected({1, 2})},
        // In place nothing is heard through the matrix.
        {"solo in place", [&] { Press(SoloControl(0, 6), 1); }, "", "", 0, 0, 1, AFLCoefficients},
        // In place the solo works through the mutes (Parameter 34, Module 16): A stays open,
        // B and C are muted.
        {"A on in place", [&] { PressSolo(InputA, 1); }, "0100", "", 1, 0, 1,
         {"00 00 22 10 00 00 00 00 00 00 00 00", "00 00 22 10 00 00 00 00 00 00 00 00",
          "00 00 22 10 00 00 01 00 01 00 00 00", "00 00 22 10 00 00 02 00 01 00 00 00",
          "00 00 22 10 00 00 03 00 01 00 00 00"}},
        // A's solo goes while solo in place is still on (A is muted for a moment), then
        // every input is open again and the coefficients are sent once more.
        {"solo in place off", [&] { Press(SoloControl(0, 6), 0); }, "", "", 0, 0, 0,
         Join({{"00 00 22 10 00 00 00 00 01 00 00 00", "00 00 22 10 00 00 00 00 00 00 00 00",
                "00 00 22 10 00 00 01 00 00 00 00 00", "00 00 22 10 00 00 02 00 00 00 00 00",
                "00 00 22 10 00 00 03 00 00 00 00 00"},
               AFLCoefficients})},
        {"solo 1 PFL", [&] { Press(SoloControl(0, 4), 0); }, "", "", 0, 0, 0, PFLCoefficients},
        // Solo 2 starts at engine buss 8.
        {"A on to solo 2",
         [&] {
             choose(InputA, 1);
             PressSolo(InputA, 1);
         },
         "", "0100", 0, 1, 0, {"00 00 25 04 08 00 00 00 00 00 00 00", "00 00 25 04 09 00 00 00 00 00 00 00"},
         "0b01 1 2", StereoConnected(1, Solo2Left, Solo2Right, {8, 14})},
        {"C on to solo 2",
         [&] {
             choose(InputC, 1);
             PressSolo(InputC, 1);
         },
         "", "0100 0102", 0, 1, 0,
         {"00 00 25 04 08 00 02 00 00 00 00 00", "00 00 25 04 09 00 02 00 00 00 00 00",
          "00 00 25 04 08 00 03 00 00 00 00 00", "00 00 25 04 09 00 03 00 00 00 00 00"},
         "0b01 1 2"},
        {"B on to solo 2",
         [&] {
             choose(InputB, 1);
             PressSolo(InputB, 1);
         },
         "", "0100 0102 0101", 0, 1, 0, {"00 00 25 04 08 00 01 00 00 00 00 00", "00 00 25 04 09 00 01 00 00 00 00 00"},
         "0b01 1 2"},
        // Three solos cleared, the last first.
        {"solo 2 clear", [&] { Press(SoloControl(1, 3), 0); }, "", "", 0, 0, 0,
         {"00 00 25 04 08 00 01 00 01 00 00 00", "00 00 25 04 09 00 01 00 01 00 00 00",
          "00 00 25 04 08 00 02 00 01 00 00 00", "00 00 25 04 09 00 02 00 01 00 00 00",
          "00 00 25 04 08 00 03 00 01 00 00 00", "00 00 25 04 09 00 03 00 01 00 00 00",
          "00 00 25 04 08 00 00 00 01 00 00 00", "00 00 25 04 09 00 00 00 01 00 00 00"},
         "", Disconnected({1, 2})},
    };
    for (const tStep& s : steps) {
        SCOPED_TRACE(s.Action);
        s.Do();
        EXPECT_EQ(Listed(0), s.Solo1);
        EXPECT_EQ(Listed(1), s.Solo2);
        EXPECT_EQ(Cleared(0), s.Clear1);
        EXPECT_EQ(Cleared(1), s.Clear2);
        EXPECT_EQ(SoloControl(0, 6).OutputValue, s.InPlace);
        EXPECT_EQ(SoloControl(1, 6).OutputValue, s.InPlace);
        EXPECT_EQ(Solo(0).SoloInPlaceActive(), s.InPlace != 0);
        const tSentApart sent = SentApart();
        EXPECT_EQ(sent.Others, s.Engine);
        EXPECT_EQ(MatrixHolds(), s.Held);
        EXPECT_EQ(sent.Matrix, s.Matrix);
    }
}

// ==== Creation ====

TEST(SoloMaxSignals, FromTheEngineBussesLeftAboveTheSoloBusses) {
    struct tCase {
        int32_t Solo, B, SoloEngineBuss, FirstEngineChannel, Expected;
    };
    const tCase cases[] = {
        {0, 256, 200, 0, 8}, {0, 256, 250, 0, 4}, {0, 256, 246, 0, 8}, {0, 256, 247, 0, 7}, {0, 64, 0, 0, 8},
        {1, 256, 0, 250, 6}, {1, 256, 0, 251, 5}, {1, 256, 0, 254, 2}, {1, 64, 0, 8, 6},
    };
    for (const tCase& c : cases)
        EXPECT_EQ(SoloMaxSignals(c.Solo, c.B, c.SoloEngineBuss, c.FirstEngineChannel), c.Expected)
            << c.Solo << " " << c.B << " " << c.SoloEngineBuss << " " << c.FirstEngineChannel;
}

TEST(SoloWidth, ZeroIsStereoAndTheWidestIsSix) {
    const std::pair<float, int32_t> cases[] = {{0, 2}, {1, 1}, {2, 2}, {5.5f, 6}, {6, 6}, {7, 6}, {8, 6}, {-1, 1}};
    for (auto [mode, width] : cases) EXPECT_EQ(SoloWidthOf(mode), width) << mode;
}

TEST_F(SoloModuleTest, TheFactoryMakesBothSoloModulesWithTheirStartValues) {
    for (int32_t k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        tSoloModule& m = Solo(k);
        EXPECT_EQ(m.Channel(), &Ch(k == 0 ? Solo1 : Solo2));
        EXPECT_EQ(ModuleRefs().SoloModules[size_t(k)], &m);
        EXPECT_EQ(m.MaxSignals, k == 0 ? 8 : 6);
        EXPECT_EQ(SoloControl(k, 2).OutputValue, 2.0f);
        // Without dual AFL/PFL solo 1 shows on the LCD, in every value.
        const tController& dual = SoloControl(k, 17);
        const float shown = k == 0 ? 1.0f : 0.0f;
        for (float v :
             {dual.Value, dual.NextValue, dual.DBValue, dual.NextDBValue, dual.OutputValue, dual.PrevOutputValue})
            EXPECT_EQ(v, shown);
        // The meters are those of the solo channel's input (Module 1), type 200.
        const std::string first = k == 0 ? "00" : "08", second = k == 0 ? "01" : "09";
        EXPECT_EQ(ToHex(SoloControl(k, 48).AudioID.IDbytes()), "00 00 c8 01 00 10 " + first + " 00");
        EXPECT_EQ(ToHex(SoloControl(k, 52).AudioID.IDbytes()), "00 00 c8 01 00 10 " + second + " 00");
        EXPECT_TRUE(EngineHeaderEmpty(SoloControl(k, 49).AudioID));
        EXPECT_EQ(ToHex(m.ResultSignalID().IDbytes()), "00 00 ce 01 00 10 " + first + " 00");
    }
}

TEST_F(SoloModuleTest, WithDualAFLPFLSolo2ShowsOnTheLCD) {
    BuildConsole([](tConsoleRec& r) { r.ExtraOptions = 0x08; });
    ConsoleMapGlobals().ConsoleRec.ExtraOptions = 0x08;
    EXPECT_EQ(SoloControl(0, 17).OutputValue, 0.0f);
    EXPECT_EQ(SoloControl(1, 17).OutputValue, 1.0f);
}

// ==== Engine messages of the solo busses ====

TEST_F(SoloModuleTest, TheSoloTrimIsTheInputTrimOfTheSoloChannel) {
    Press(SoloControl(0, 60), 6.0f);
    // Parameter 1, Module 1, address selector 1, one message per leg; +6 dB as a linear gain.
    EXPECT_EQ(Sent(), (Msgs{"00 00 01 01 00 10 00 00 c1 64 ff 3f", "00 00 01 01 00 10 01 00 c1 64 ff 3f"}));
    Press(SoloControl(1, 60), 0.0f);
    EXPECT_TRUE(Sent().empty());
    Solo(1).ProcessOutput(SoloControl(1, 60));
    EXPECT_EQ(Sent(), (Msgs{"00 00 01 01 00 10 08 00 00 00 80 3f", "00 00 01 01 00 10 09 00 00 00 80 3f"}));
}

TEST_F(SoloModuleTest, TheSoloDelayGoesToEveryOutputOfBothBusses) {
    Press(SoloControl(0, 8), 0.5f);
    // Outside broadcast mode both busses share the delay of the 16 solo outputs: Parameter
    // 8, Module 19, selector 3, channels 0 to 15; switched off, the delay sent is 0.
    Msgs zeros;
    for (int i = 0; i < 16; ++i)
        zeros.push_back("00 00 08 13 00 30 " + Hex4(uint32_t(i)).substr(2) + " 00 00 00 00 00");
    EXPECT_EQ(Sent(), zeros);
    EXPECT_EQ(SoloControl(1, 8).OutputValue, 0.5f);
    Press(SoloControl(0, 7), 1);
    Msgs halves;
    for (int i = 0; i < 16; ++i)
        halves.push_back("00 00 08 13 00 30 " + Hex4(uint32_t(i)).substr(2) + " 00 00 00 00 3f");
    EXPECT_EQ(Sent(), halves);
    EXPECT_EQ(SoloControl(1, 7).OutputValue, 1.0f);
    // Broadcast: each buss its own, from its first engine channel, for its widest signals.
    ConsoleMapGlobals().BroadcastFlag = true;
    Solo(1).SendDelay();
    ConsoleMapGlobals().BroadcastFlag = false;
    EXPECT_EQ(Sent(), (Msgs{"00 00 08 13 00 10 08 00 00 00 00 3f", "00 00 08 13 00 10 09 00 00 00 00 3f",
                            "00 00 08 13 00 10 0a 00 00 00 00 3f", "00 00 08 13 00 10 0b 00 00 00 00 3f",
                            "00 00 08 13 00 10 0c 00 00 00 00 3f", "00 00 08 13 00 10 0d 00 00 00 00 3f"}));
}

TEST_F(SoloModuleTest, TheListenMatrixNumbersTheSignalsOfBothBussesInTurn) {
    Solo(1).ConnectListenMatrix();
    // Parameter 39, Module 4, address = the buss's engine channel + i; solo 2 counts on
    // from solo 1's 8 signals.
    EXPECT_EQ(Sent(), (Msgs{"00 00 27 04 08 00 00 00 08 00 00 00", "00 00 27 04 09 00 00 00 09 00 00 00",
                            "00 00 27 04 0a 00 00 00 0a 00 00 00", "00 00 27 04 0b 00 00 00 0b 00 00 00",
                            "00 00 27 04 0c 00 00 00 0c 00 00 00", "00 00 27 04 0d 00 00 00 0d 00 00 00"}));
    Solo(0).ConnectListenMatrix();
    const Msgs sent = Sent();
    ASSERT_EQ(sent.size(), 8u);
    EXPECT_EQ(sent.front(), "00 00 27 04 00 00 00 00 00 00 00 00");
    EXPECT_EQ(sent.back(), "00 00 27 04 07 00 00 00 07 00 00 00");
}

TEST_F(SoloModuleTest, TheHeadphonesTakeTheControlRoomsSignals14And15) {
    tController& left = *Ch(HeadphoneSocketIDs[0]).Items(0)->FindController(0, 0);
    tController& right = *Ch(HeadphoneSocketIDs[1]).Items(0)->FindController(0, 0);
    Solo(0).ConnectHeadphones(true);
    EXPECT_EQ(SingleBits(left.OutputValue), 0x08000E00);
    EXPECT_EQ(SingleBits(right.OutputValue), 0x08000F00);
    Solo(0).ConnectHeadphones(false);
    EXPECT_EQ(SingleBits(left.OutputValue), 0);
    EXPECT_EQ(SingleBits(right.OutputValue), 0);
}

// ==== Exclusive and additive ====

TEST_F(SoloModuleTest, AnInternalSoloOrAFurtherSignalNeverCancelsInSingleMode) {
    Press(SoloControl(0, 5), 1);
    EXPECT_EQ(SoloControl(0, 9).OutputValue, 0.0f);   // auto-solo off with single solos
    PressSolo(InputA, 1);
    for (uint16_t flag : {uint16_t(0x0010), uint16_t(0x2000)}) {
        SCOPED_TRACE(flag);
        tController& c = *Fader(InputC).SoloControl;
        c.Changes |= flag;
        PressSolo(InputC, 1);
        EXPECT_EQ(Listed(0), "0100 0102");
        Settle();
        PressSolo(InputC, 0);
        EXPECT_EQ(Listed(0), "0100");
    }
    // An ordinary press replaces.
    PressSolo(InputB, 1);
    EXPECT_EQ(Listed(0), "0101");
    EXPECT_EQ(Fader(InputA).SoloControl->OutputValue, 0.0f);
}

TEST_F(SoloModuleTest, AutoSoloAndSingleSoloExcludeEachOther) {
    Press(SoloControl(0, 5), 1);
    EXPECT_EQ(SoloControl(0, 9).OutputValue, 0.0f);
    Press(SoloControl(0, 9), 1);
    EXPECT_EQ(SoloControl(0, 5).OutputValue, 0.0f);
}

TEST_F(SoloModuleTest, SoloRevertsToTheOutputSoloedBeforeTheInput) {
    BuildConsole([](tConsoleRec& r) { r.nAuxes[0] = 1; });
    Settle();
    const uint16_t aux = 0x0500;
    for (bool reverts : {false, true}) {
        SCOPED_TRACE(reverts);
        // "Solo reverts to Output", "Solo assigns aux to faders", "Aux to Faders includes Groups".
        auto& rec = ConsoleMapGlobals().ConsoleRec;
        rec.MiscOptions = reverts ? 0x0040 : 0;
        rec.InputAssignment = 0x04;
        rec.MoreMiscOptions = 0x02;
        Press(SoloControl(0, 5), 1);
        PressSolo(aux, 1);
        EXPECT_EQ(Solo(0).LastOutputSoloControl, Fader(aux).SoloControl);
        PressSolo(InputA, 1);
        EXPECT_EQ(Listed(0), "0100");
        EXPECT_EQ(Solo(0).LastOutputSoloControl, Fader(aux).SoloControl);
        PressSolo(InputA, 0);
        EXPECT_EQ(Listed(0), reverts ? "0500" : "");
        EXPECT_EQ(Fader(aux).SoloControl->OutputValue, reverts ? 1.0f : 0.0f);
        // Back on its solo, the aux sends go to the faders again (with the groups: 3).
        if (reverts) {
            EXPECT_EQ(Fader(aux).AuxToFadersControl->OutputValue, 3.0f);
        }
        // "solo clear" forgets the output (it is kept while nothing clears).
        Press(SoloControl(0, 3), 0);
        Settle();
        EXPECT_EQ(Listed(0), "");
        EXPECT_EQ(Solo(0).LastOutputSoloControl, reverts ? nullptr : Fader(aux).SoloControl);
        Solo(0).LastOutputSoloControl = nullptr;
    }
}

TEST_F(SoloModuleTest, AutomaticSolosFollowTheFirstAndGoWithTheLastManualSolo) {
    AutoList1 = {&Ch(InputB)};
    // B's "auto solo" feeds solo 1 (bit 0).
    Fader(InputB).SoloSafeControl->OutputValue = 1;
    PressSolo(InputA, 1);
    EXPECT_EQ(Listed(0), "0100 0101");
    EXPECT_EQ(Fader(InputB).SoloControl->OutputValue, 1.0f);
    PressSolo(InputC, 1);
    EXPECT_EQ(Listed(0), "0100 0101 0102");
    PressSolo(InputA, 0);
    EXPECT_EQ(Listed(0), "0101 0102");
    // The last manual solo goes: the automatic ones with it.
    PressSolo(InputC, 0);
    EXPECT_EQ(Listed(0), "");
    EXPECT_EQ(Fader(InputB).SoloControl->OutputValue, 0.0f);
    EXPECT_EQ(Cleared(0), 0);
    // A solo of a listed channel does not bring the others.
    Fader(InputA).SoloSafeControl->OutputValue = 1;
    AutoList1 = {&Ch(InputA), &Ch(InputB)};
    PressSolo(InputA, 1);
    EXPECT_EQ(Listed(0), "0100");
}

TEST_F(SoloModuleTest, SoloInPlaceClearsBothBussesAndSwitchesBoth) {
    PressSolo(InputA, 1);
    Fader(InputC).SoloChoiceControl->OutputValue = 1;
    PressSolo(InputC, 1);
    EXPECT_EQ(Listed(0), "0100");
    EXPECT_EQ(Listed(1), "0102");
    int refreshed = 0;
    const tSubscription meters = SoloInPlaceChanged().Subscribe([&] { ++refreshed; });
    Press(SoloControl(1, 6), 1);
    EXPECT_EQ(Listed(0), "");
    EXPECT_EQ(Listed(1), "");
    EXPECT_EQ(SoloControl(0, 6).OutputValue, 1.0f);
    EXPECT_TRUE(Solo(0).SoloInPlaceActive());
    EXPECT_TRUE(Solo(1).SoloInPlaceActive());
    EXPECT_EQ(refreshed, 1);
    // In place the inputs soloed are counted for the mutes.
    PressSolo(InputA, 1);
    PressSolo(InputB, 1);
    EXPECT_EQ(Solo(0).InputsSoloed(), 2);
    PressSolo(InputB, 0);
    EXPECT_EQ(Solo(0).InputsSoloed(), 1);
    Press(SoloControl(0, 6), 0);
    EXPECT_EQ(Solo(0).InputsSoloed(), 0);
    EXPECT_FALSE(Solo(1).SoloInPlaceActive());
}

// ==== Values that reset themselves ====

TEST_F(SoloModuleTest, ValuesThatCannotApplyResetThemselves) {
    // "solo clear" on without an active solo.
    Press(SoloControl(0, 3), 1);
    EXPECT_EQ(Cleared(0), 0);
    // "solo to speakers off" outside broadcast mode.
    Press(SoloControl(0, 16), 1);
    EXPECT_EQ(SoloControl(0, 16).OutputValue, 0.0f);
    // "ovra solo active" without an ovra-solo buss; the info bars hear of it.
    int status = 0;
    const tSubscription bars = OvraSoloChanged().Subscribe([&] { ++status; });
    Press(SoloControl(0, 20), 1);
    EXPECT_EQ(SoloControl(0, 20).OutputValue, 0.0f);
    EXPECT_EQ(status, 1);
    // A solo width above the console's widest group buss (stereo here).
    Press(SoloControl(0, 2), 4);
    EXPECT_EQ(SoloControl(0, 2).OutputValue, 2.0f);
    EXPECT_EQ(Ch(Solo1).DataRec.StereoMode, 2);
}

// ==== Width ====

TEST_F(SoloModuleTest, TheSoloWidthRebuildsTheSoloChannel) {
    // 7.1 group busses: solo 1 may be 8 wide, but no solo bus is wider than 6.
    BuildConsole([](tConsoleRec& r) { r.nGroups[7] = 1; });
    Settle();
    ASSERT_EQ(Solo(0).MaxSignals, 8);
    PressSolo(InputA, 1);
    struct tCase {
        float Mode;
        float Kept;
        uint8_t Width;
    };
    for (const tCase& c : {tCase{8, 8, 6}, tCase{0, 0, 2}, tCase{3, 3, 3}, tCase{1, 1, 1}}) {
        SCOPED_TRACE(c.Mode);
        Press(SoloControl(0, 2), c.Mode);
        EXPECT_EQ(SoloControl(0, 2).OutputValue, c.Kept);
        tChannel& ch = Ch(Solo1);
        EXPECT_EQ(ch.DataRec.StereoMode, c.Width);
        for (tModule* m : ch) EXPECT_EQ(m->nSignals, c.Width) << int(m->ID.Module);
        // The solos were cleared; the solo source follows the width.
        EXPECT_EQ(Listed(0), "");
        ASSERT_NE(Solo(0).AudioSources[1], nullptr);
        const tAudioSource& source = *Solo(0).AudioSources[1];
        ASSERT_EQ(source.Count(), c.Width);
        EXPECT_EQ(source.StereoMode, c.Width);
        for (int32_t leg = 0; leg < source.Count(); ++leg)
            EXPECT_EQ(source.Items(leg)->SignalID, int32_t(0x0B000000 + 256 * leg));
    }
}

TEST_F(SoloModuleTest, ARecalledWidthUnroutesTheInputsFedByTheSoloChannel) {
    tController& input = *Ch(InputA).FindController(mtInput, 0, 0);
    input.SetFromSurfaceNow(false, BitsSingle(0x0B000000));
    ASSERT_EQ(SingleBits(input.OutputValue), 0x0B000000);
    tController& mode = SoloControl(0, 2);
    mode.Changes |= 0x0200;
    Press(mode, 1);
    EXPECT_EQ(SingleBits(input.OutputValue), 0);
}

// ==== The monitor matrix ====

TEST_F(SoloModuleTest, TheSoloSourceReplacesTheNoSoloSourceInTheMatrix) {
    // A console with a master group: solo 1 hears it while nothing is soloed.
    BuildConsole([](tConsoleRec& r) { r.nGroups[1] = 1; });
    EXPECT_EQ(SingleBits(SoloControl(0, 0).OutputValue), 0x06000000);
    EXPECT_EQ(Ch(Solo1).DataRec.InputRoute, 0x06000000);
    ASSERT_NE(Solo(0).AudioSources[0], nullptr);
    EXPECT_EQ(Solo(0).AudioSources[0]->Items(1)->SignalID, 0x06000100);
    // The master takes engine busses 0 and 1, so the solo busses start at 2 and 10. Its
    // output (Parameter 206, Module 10, selector 1) feeds inputs 1 and 2, each leg into solo
    // 1's outputs 0 and 1 and the headphones' 14 and 15, the left leg into the left output.
    const std::string MasterLeft = "00 00 ce 0a 00 10 00 00", MasterRight = "00 00 ce 0a 00 10 01 00";
    EXPECT_EQ(MonitorMatrix(), Matrix.get());
    EXPECT_EQ(MatrixHolds(), "0600 1 2");
    EXPECT_EQ(Matrix->AudioSources.First(), Solo(0).AudioSources[0].get());
    EXPECT_EQ(Matrix->InputFeeds[1], Solo(0).AudioSources[0]->Items(0));
    EXPECT_EQ(Matrix->InputFeeds[2], Solo(0).AudioSources[0]->Items(1));
    EXPECT_EQ(Matrix->UnusedInputs(), 62);
    EXPECT_EQ(SentApart().Matrix, (Msgs{
                                      // Parameter 0, Module 8, Channel = input - 1: the route
                                      "00 00 00 08 00 00 00 00 " + MasterLeft,
                                      "00 00 00 08 00 00 01 00 " + MasterRight,
                                      // input 1: node off (37) and gain (36), Band = output
                                      "00 00 25 08 00 00 00 00 00 00 00 00",
                                      "00 00 24 08 00 00 00 00 00 00 80 3f",
                                      "00 00 25 08 01 00 00 00 01 00 00 00",
                                      "00 00 24 08 01 00 00 00 00 00 00 00",
                                      "00 00 25 08 0e 00 00 00 00 00 00 00",
                                      "00 00 24 08 0e 00 00 00 00 00 80 3f",
                                      "00 00 25 08 0f 00 00 00 01 00 00 00",
                                      "00 00 24 08 0f 00 00 00 00 00 00 00",
                                      // input 2
                                      "00 00 25 08 00 00 01 00 01 00 00 00",
                                      "00 00 24 08 00 00 01 00 00 00 00 00",
                                      "00 00 25 08 01 00 01 00 00 00 00 00",
                                      "00 00 24 08 01 00 01 00 00 00 80 3f",
                                      "00 00 25 08 0e 00 01 00 01 00 00 00",
                                      "00 00 24 08 0e 00 01 00 00 00 00 00",
                                      "00 00 25 08 0f 00 01 00 00 00 00 00",
                                      "00 00 24 08 0f 00 01 00 00 00 80 3f",
                                  }));
    const Msgs masterIn = StereoConnected(1, MasterLeft, MasterRight, {0, 14});
    Settle();
    // The first solo: the master leaves its inputs and solo 1's source takes them.
    PressSolo(InputA, 1);
    EXPECT_EQ(MatrixHolds(), "0b00 1 2");
    EXPECT_EQ(Matrix->AudioSources.First(), Solo(0).AudioSources[1].get());
    EXPECT_EQ(SentApart().Matrix,
              Join({Disconnected({1, 2}),
                    StereoConnected(1, "00 00 cb 0a 00 10 02 00", "00 00 cb 0a 00 10 03 00", {0, 14})}));
    // Solo 2 goes to outputs 8 and up on the next free inputs; here without the headphones.
    Press(SoloControl(1, 15), 0);
    Fader(InputC).SoloChoiceControl->OutputValue = 1;
    PressSolo(InputC, 1);
    EXPECT_EQ(MatrixHolds(), "0b00 1 2, 0b01 3 4");
    EXPECT_EQ(SentApart().Matrix, StereoConnected(3, "00 00 cb 0a 00 10 0a 00", "00 00 cb 0a 00 10 0b 00", {8}));
    PressSolo(InputA, 0);
    EXPECT_EQ(MatrixHolds(), "0b01 3 4, 0600 1 2");
    EXPECT_EQ(SentApart().Matrix, Join({Disconnected({1, 2}), masterIn}));
    // While the control room hears its own sources a new no-solo source stays out of the
    // matrix (the old one goes).
    TestControlRoom().AnySourceSelectedAnswer = true;
    Press(SoloControl(0, 0), 0);
    EXPECT_EQ(MatrixHolds(), "0b01 3 4");
    EXPECT_EQ(SentApart().Matrix, Disconnected({1, 2}));
    Press(SoloControl(0, 0), BitsSingle(0x06000000));
    EXPECT_EQ(MatrixHolds(), "0b01 3 4");
    EXPECT_EQ(SentApart().Matrix, Msgs{});
    EXPECT_EQ(Solo(0).CurrentMatrixSource(), nullptr);
    TestControlRoom().AnySourceSelectedAnswer = false;
    // The control room gives the matrix back: each solo bus connects its source again.
    Solo(0).ResendInputs();
    EXPECT_EQ(Solo(0).CurrentMatrixSource(), Solo(0).AudioSources[0].get());
    EXPECT_EQ(MatrixHolds(), "0b01 3 4, 0600 1 2");
    EXPECT_EQ(SentApart().Matrix, masterIn);
    // No master: nothing is heard without a solo.
    Press(SoloControl(0, 0), 0);
    EXPECT_EQ(Solo(0).AudioSources[0], nullptr);
    EXPECT_EQ(MatrixHolds(), "0b01 3 4");
    EXPECT_EQ(SentApart().Matrix, Disconnected({1, 2}));
    // The matrix only refers to the sources: a solo bus that goes takes its own out, without
    // a message.
    FreeConsole();
    EXPECT_EQ(MatrixHolds(), "");
    EXPECT_EQ(Matrix->UnusedInputs(), 64);
    EXPECT_EQ(SentApart().Matrix, Msgs{});
}

TEST_F(SoloModuleTest, WithoutMonitorMatrixOrSurfacesASoloStillReachesTheEngine) {
    ::testsupport::tLogCapture log;
    Matrix.reset();
    ASSERT_EQ(MonitorMatrix(), nullptr);
    tUpwardOverride<tSurfaceCalls> noSurfaces(nullptr);
    tUpwardOverride<tModuleSurfaceCalls> noSurfaceForms(nullptr);
    PressSolo(InputA, 1);
    PressSolo(InputA, 0);
    PressSolo(InputA, 1);
    EXPECT_EQ(Listed(0), "0100");
    // The solo source is the one to be heard, on no input.
    ASSERT_NE(Solo(0).AudioSources[1], nullptr);
    EXPECT_EQ(Solo(0).CurrentMatrixSource(), Solo(0).AudioSources[1].get());
    for (const tFeedMatrix* leg : *Solo(0).AudioSources[1]) EXPECT_EQ(leg->AssignedInput, 0);
    EXPECT_EQ(Sent().size(), 6u);
    EXPECT_EQ(log.UnregisteredNotes("Surfaces.AutoSoloListChannels"), 1u);
}

TEST_F(SoloModuleTest, InBroadcastModeTheControlRoomMatrixSwitchesToSolo) {
    ConsoleMapGlobals().BroadcastFlag = true;
    PressSolo(InputA, 1);
    EXPECT_EQ(Calls, (Msgs{"SwitchMatrixUsage 1"}));
    EXPECT_TRUE(Solo(0).MatrixSwitchedToSolo());
    EXPECT_TRUE(Solo(1).MatrixSwitchedToSolo());
    // Into the control room's outputs from 0, for its width (stereo) and mono switch (off).
    EXPECT_EQ(MatrixHolds(), "0b00 1 2");
    const Msgs toControlRoom = StereoConnected(1, Solo1Left, Solo1Right, {0});
    EXPECT_EQ(SentApart().Matrix, toControlRoom);
    Calls.clear();
    // Off the speakers: the matrix goes back to the control room.
    Press(SoloControl(0, 16), 1);
    EXPECT_EQ(Calls, (Msgs{"SwitchMatrixUsage 0"}));
    EXPECT_FALSE(Solo(0).MatrixSwitchedToSolo());
    EXPECT_EQ(MatrixHolds(), "");
    EXPECT_EQ(SentApart().Matrix, Disconnected({1, 2}));
    Calls.clear();
    Press(SoloControl(0, 16), 0);
    EXPECT_EQ(Calls, (Msgs{"SwitchMatrixUsage 1"}));
    EXPECT_EQ(MatrixHolds(), "0b00 1 2");
    EXPECT_EQ(SentApart().Matrix, toControlRoom);
    Calls.clear();
    PressSolo(InputA, 0);
    EXPECT_EQ(Calls, (Msgs{"SwitchMatrixUsage 0"}));
    ConsoleMapGlobals().BroadcastFlag = false;
}

TEST_F(SoloModuleTest, ListeningToASocketClearsTheSolosAndHearsTheSocket) {
    const uint16_t socket = 0x1B02;
    PressSolo(InputA, 1);
    Settle();
    Press(SoloControl(0, 18), BitsSingle(int32_t(socket) << 16));
    EXPECT_EQ(Listed(0), "");
    EXPECT_EQ(Solo(0).ListenSocket, &Ch(socket));
    EXPECT_EQ(SingleBits(SoloControl(0, 18).OutputValue), 0x1B020000);
    ASSERT_NE(Solo(0).ListenSource, nullptr);
    EXPECT_EQ(Solo(0).ListenSource->Count(), 1);
    EXPECT_EQ(Solo(0).ListenSource->Items(0)->SignalID, 0x1B020000);
    // The solo source leaves; the socket's one leg takes input 1 and reaches both sides of
    // solo 1 and the headphones at -3 dB.
    EXPECT_EQ(MatrixHolds(), "1b02 1");
    const std::string half = "ef 38 35 3f";
    EXPECT_EQ(SentApart().Matrix, Join({Disconnected({1, 2}), {InputRoute(1, SocketSignal)}, Node(1, 0, half),
                                        Node(1, 1, half), Node(1, 14, half), Node(1, 15, half)}));
    // The socket hears of its user, the control room that owns the matrix.
    const tModule& socketModule = *Ch(socket).Items(0);
    EXPECT_EQ(socketModule.GetUserCount(), 1);
    EXPECT_EQ(socketModule.GetTallyModules(), std::vector<tModule*>{&TestControlRoom()});
    // A solo clear drops the socket.
    Press(SoloControl(0, 3), 0);
    Solo(0).SetListenSocket(nullptr);
    EXPECT_EQ(Solo(0).ListenSocket, nullptr);
    EXPECT_EQ(SingleBits(SoloControl(0, 18).OutputValue), 0);
    EXPECT_EQ(MatrixHolds(), "");
    EXPECT_EQ(SentApart().Matrix, Disconnected({1}));
    EXPECT_EQ(socketModule.GetUserCount(), 0);
    EXPECT_TRUE(socketModule.GetTallyModules().empty());
}

TEST_F(SoloModuleTest, UpdatedSoloNodesReachTheChannelsOfThatWidthAndTheSolosSource) {
    tAudioSource mix(2);
    for (tFeedMatrix* leg : mix) leg->Nodes.fill(0.5f);
    IO.OnSoloMixSource = [&](uint8_t mode) { return mode == 2 ? &mix : nullptr; };
    Solo(0).UpdateSoloNodes(2);
    // Only C is stereo; PFL with the solo mix gains (0.5) instead of the defaults.
    EXPECT_EQ(Sent(), (Msgs{"00 00 26 04 00 00 02 00 00 16 00 00", "00 00 24 04 00 00 02 00 00 00 00 3f",
                            "00 00 26 04 01 00 02 00 00 16 00 00", "00 00 24 04 01 00 02 00 00 00 00 3f",
                            "00 00 26 04 00 00 03 00 00 16 00 00", "00 00 24 04 00 00 03 00 00 00 00 3f",
                            "00 00 26 04 01 00 03 00 00 16 00 00", "00 00 24 04 01 00 03 00 00 00 00 3f"}));
    ASSERT_NE(Solo(0).AudioSources[1], nullptr);
    EXPECT_EQ(Solo(0).AudioSources[1]->Items(1)->Nodes[3], 0.5f);
    // A mono update leaves the stereo solo source as it is.
    tAudioSource mono(1);
    mono.Items(0)->Nodes.fill(0.25f);
    IO.OnSoloMixSource = [&](uint8_t mode) { return mode == 1 ? &mono : nullptr; };
    Solo(0).UpdateSoloNodes(1);
    EXPECT_EQ(Solo(0).AudioSources[1]->Items(0)->Nodes[3], 0.5f);
}

// ==== AFL/PFL ====

TEST_F(SoloModuleTest, DualSoloOnLCDSwapsBetweenTheBussesAndSetsTheSoloChoices) {
    ConsoleMapGlobals().ConsoleRec.ExtraOptions = 0x08;
    int refreshed = 0;
    const tSubscription strips = SoloAFLChanged().Subscribe([&] { ++refreshed; });
    PressSolo(InputA, 1);
    Press(SoloControl(0, 17), 0);
    EXPECT_EQ(Listed(0), "");
    EXPECT_EQ(SoloControl(1, 17).OutputValue, 1.0f);
    // Solo 1's LCD value (0) is its index: every channel's solo choice goes to 1.
    for (uint16_t ch : {InputA, InputB, InputC}) EXPECT_EQ(Fader(ch).SoloChoiceControl->OutputValue, 1.0f);
    EXPECT_EQ(refreshed, 1);
    // A's nodes opened and closed again, then the coefficients of every input; the solo
    // source came into the matrix and left it.
    const tSentApart sent = SentApart();
    EXPECT_EQ(sent.Others.size(), 2u + 2u + 16u);
    EXPECT_EQ(sent.Matrix, Join({Solo1In, Disconnected({1, 2})}));
    EXPECT_EQ(MatrixHolds(), "");
}

TEST_F(SoloModuleTest, PFLChoiceForInputsOnlyLeavesOutputsAfterTheFader) {
    BuildConsole([](tConsoleRec& r) { r.nAuxes[0] = 1; });
    Settle();
    ConsoleMapGlobals().ConsoleRec.ExtraOptions = 0x40;
    Solo(0).SetSoloAFL();
    Msgs aux;
    for (const std::string& s : Sent())
        if (s.substr(15, 2) == "10") aux.push_back(s);   // the aux (selector 1), engine channel 0
    // After the fader (source point 0) into solo 1 at engine buss 1, mono to stereo -3 dB.
    EXPECT_EQ(aux, (Msgs{"00 00 26 04 01 10 00 00 00 00 00 00", "00 00 24 04 01 10 00 00 ef 38 35 3f",
                         "00 00 26 04 02 10 00 00 00 00 00 00", "00 00 24 04 02 10 00 00 ef 38 35 3f"}));
}

// ==== Ovra solo ====

struct tRecordingPreset : tChannelPreset {
    Msgs& Log;
    uint16_t From;
    tRecordingPreset(Msgs& L, uint16_t F) : Log(L), From(F) {}
    void SetControllerValue(uint8_t, uint8_t, uint8_t, float) override {}
    void Recall(tChannel& Target, const std::bitset<256>& Scope) override {
        std::string types;
        for (size_t m = 0; m < Scope.size(); ++m)
            if (Scope.test(m)) types.append(" ").append(std::to_string(m));
        Log.push_back("recall " + Hex4(From) + " onto " + Hex4(Target.DataRec.ID) + ":" + types);
    }
};

struct tRecordingPresets : tPresetServices {
    Msgs Log;
    std::unique_ptr<tChannelPreset> TakePreset(tChannel& Channel) override {
        return std::make_unique<tRecordingPreset>(Log, Channel.DataRec.ID);
    }
};

TEST_F(SoloModuleTest, AnOvraSoloRecallsTheBussProcessingOntoTheSoloChannel) {
    BuildConsole([](tConsoleRec& r) { r.nGroups[1] = 1; });
    Settle();
    tRecordingPresets presets;
    tPresetServices* before = tUpward<tPresetServices>::Register(&presets);
    Msgs defaults;
    Snapshots.OnDefaultPreset = [&](tChannel& ch, const std::bitset<256>& scope) {
        defaults.push_back(Hex4(ch.DataRec.ID) + " " + std::to_string(scope.count()));
    };
    tController& copied = *Ch(0x0600).FindController(mtEQ, 0, 129);
    copied.SetOutputValue(true, true, 1);
    Press(SoloControl(0, 19), BitsSingle(0x06000000));
    EXPECT_EQ(Solo(0).OvraSoloBussID(), 0x0600);
    Press(SoloControl(0, 20), 1);
    EXPECT_EQ(presets.Log, (Msgs{"recall 0600 onto 0b00: 1 4 5 7 9 11 17 128"}));
    EXPECT_EQ(Ch(Solo1).FindController(mtEQ, 0, 129)->OutputValue, 1.0f);
    // Off: the solo channel's processing goes back to its defaults (already once when the
    // buss was chosen while off).
    Press(SoloControl(0, 20), 0);
    EXPECT_EQ(defaults, (Msgs{"0b00 8", "0b00 8"}));
    tUpward<tPresetServices>::Register(before);
}

// ==== Channels that go ====

TEST_F(SoloModuleTest, AChannelThatGoesLeavesNoSoloBehind) {
    PressSolo(InputA, 1);
    PressSolo(InputC, 1);
    Solo(0).LastOutputSoloControl = Fader(InputC).SoloControl;
    Press(SoloControl(0, 18), BitsSingle(0x1B020000));
    PressSolo(InputC, 1);
    tGroup& inputs = *Console()->FindGroup(ctInputs);
    inputs.Delete(inputs.IndexOf(&Ch(InputC)));
    EXPECT_EQ(Listed(0), "");
    EXPECT_EQ(Solo(0).LastOutputSoloControl, nullptr);
    tGroup& sockets = *Console()->FindGroup(ctInternalSocketInputs);
    sockets.Delete(sockets.IndexOf(&Ch(0x1B02)));
    EXPECT_EQ(Solo(0).ListenSocket, nullptr);
    Press(SoloControl(0, 3), 0);
    EXPECT_EQ(Listed(0), "");
}

// ==== Every console model ====

struct tModelCase {
    uint8_t Type;
    bool Broadcast;
};

class SoloModulesEveryModel : public factorytest::ProcessingModulesFixture,
                              public ::testing::WithParamInterface<tModelCase> {
protected:
    void TearDown() override {
        ConsoleMapGlobals().BroadcastFlag = false;
        ProcessingModulesFixture::TearDown();
    }
};

std::vector<tModelCase> ModelCases() {
    std::vector<tModelCase> cases;
    for (uint8_t t : testsupport::ModelTypesUnderTest()) cases.push_back({t, false});
    for (uint8_t t : {14, 26}) cases.push_back({t, true});
    return cases;
}

TEST_P(SoloModulesEveryModel, EveryControllerFiresItsDefault) {
    const tModelCase& c = GetParam();
    ConsoleMapGlobals().BroadcastFlag = c.Broadcast;
    tConsole& console = BuildModelConsole(c.Type, false);
    ASSERT_EQ(console.ChannelCount(ctSolo), 2);
    for (int32_t k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        tSoloModule* m = SoloModuleAt(k);
        ASSERT_NE(m, nullptr);
        EXPECT_GT(m->MaxSignals, 0);
        m->ResendControllers();
        for (tController* control : *m) m->ProcessOutput(*control);
        ProcessInputQueue();
        for (tController* control : *m) {
            const uint8_t p = control->ID.Parameter;
            // Meters; the width and the LCD switch start elsewhere; solo 1 hears the master.
            if (control->Lib->DataType == 3 || p == 2 || p == 17 || (k == 0 && p == 0)) continue;
            EXPECT_EQ(control->OutputValue, control->DefaultValue) << "parameter " << int(p);
        }
        EXPECT_EQ(m->ActiveSolos.Count(), 0);
        EXPECT_LE(m->SoloModeControl->OutputValue, static_cast<float>(m->MaxSignals));
    }
    EXPECT_FALSE(Engine.Messages.empty());
}

INSTANTIATE_TEST_SUITE_P(SoloModules, SoloModulesEveryModel, ::testing::ValuesIn(ModelCases()),
                         [](const ::testing::TestParamInfo<tModelCase>& Info) {
                             const char* mode = Info.param.Broadcast ? "Broadcast" : "";
                             return "Type" + std::to_string(Info.param.Type) + mode;
                         });

}  // namespace

}  // namespace zx::test_SoloModuleTest
