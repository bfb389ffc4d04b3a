// The control room: the monitor matrix following the source buttons, the speaker buttons,
// dim and mute; the headphones, speaker solos, inserts and delays, monitor toggles, the
// automation switches and the surface offline / return to audio pair. Engine messages are
// written out by hand from their layouts.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/ChannelQueries.h"
#include "foundation/ConsoleRouting.h"
#include "foundation/RTControls.h"
#include "modules/SoloModule.h"
#include "tests/ModelSliceSupport.h"
#include "tests/modules/CRModuleTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_CRModuleTest {

namespace {

using namespace zx;
using namespace zx::crtest;
using Msgs = std::vector<std::string>;

// Gains as single-precision bytes.
constexpr const char* Half = "a5 4e 00 3f";      // 0.5012, a stereo leg to mono
constexpr const char* Mono3dB = "ef 38 35 3f";   // 0.7079, a mono source to each stereo leg
constexpr const char* Minus10dB = "9b e8 a1 3e";
constexpr const char* Minus20dB = "cd cc cc 3d";

// The control room's own messages: the insert return of output n (0/10, address 2), the
// path of signal n (10/10) and a speaker solo of output o (34/16), all on selector 3.
std::string InsertReturn(int n, const std::string& Source = "00 00 00 00 00 00 00 00") {
    return "00 00 00 0a 02 30 " + Word(static_cast<uint32_t>(n)) + " " + Source;
}
std::string Path(int n, bool InsertIn) {
    return "00 00 0a 0a 00 30 " + Word(static_cast<uint32_t>(n)) +
           (InsertIn ? " 80 32 48 13 f6 f6 ff 38" : " 80 32 48 13 f4 f4 ff 38");
}
std::string SpeakerSolo(int o, bool On) { return "00 00 22 10 00 30 " + Word(static_cast<uint32_t>(o)) + (On ? " 01 00 00 00" : " 00 00 00 00"); }
// An output socket switched on: its source-route header (Module 9, Band 11) with Parameter 1.
std::string SocketOn(int k) { return "00 00 01 09 0b 00 " + Word(static_cast<uint32_t>(k)) + " " + Unity; }
// The result of local input socket n.
std::string SocketSource(int n) { return "00 00 ce 09 0b 00 " + Word(static_cast<uint32_t>(n)); }

// A speaker switch: the batch that clears every node, connects the set's outputs on the
// sockets, sends its gains (and no delay), then the nodes of every input to the new width.
// Inputs lists the node gains of inputs 1.. per output leg; the rest get 0.
Msgs SpeakerSwitch(const std::vector<int>& Sockets, const std::string& Gain, const std::vector<Msgs>& Inputs,
                   bool InsertIn = false) {
    Msgs m{Message25(0)};
    for (int n = 1; n <= 64; ++n) Add(m, ClearedNodes(n));
    const int legs = static_cast<int>(Sockets.size());
    for (int n = 0; n < legs; ++n) {
        m.push_back(InsertReturn(n));
        m.push_back(SocketOn(Sockets[static_cast<size_t>(n)]));
    }
    for (int n = 0; n < legs; ++n) m.push_back(Path(n, InsertIn));
    for (int n = 0; n < legs; ++n) m.push_back(OutputGain(n, Gain));
    for (int n = 0; n < legs; ++n) m.push_back(OutputDelay(n, Zero));
    for (int n = 1; n <= 64; ++n)
        for (int o = 0; o < legs; ++o) {
            const size_t i = static_cast<size_t>(n - 1);
            Add(m, Node(n, o, i < Inputs.size() ? Inputs[i][static_cast<size_t>(o)] : std::string(Zero)));
        }
    m.push_back(Message25(1));
    return m;
}

Msgs Disconnected(std::initializer_list<int> Inputs) {
    Msgs m;
    for (int n : Inputs) {
        m.push_back(Unrouted(n));
        Add(m, ClearedNodes(n));
    }
    return m;
}

class CRModuleTest : public CRFixture {
protected:
    // Two sources (stereo on button 1 from local inputs 0 and 1, mono on button 2 from
    // local input 2) and two speaker sets (stereo "Near" on A to local outputs 4 and 5,
    // mono on B to local output 6); speaker level at 0 dB.
    void MakeMonitoring() {
        S1 = &AddSource(2, 1, {InputSocket(0), InputSocket(1)});
        S2 = &AddSource(1, 2, {InputSocket(2)});
        A = &AddSpeakers(2, 1, {OutputSocket(4), OutputSocket(5)});
        A->Name = "Near";
        B = &AddSpeakers(1, 2, {OutputSocket(6)});
        Set(*CR().SpeakerLevelControl, 0.0f);
    }
    tAudioSource* S1 = nullptr;
    tAudioSource* S2 = nullptr;
    tSpeakers* A = nullptr;
    tSpeakers* B = nullptr;
};

TEST_F(CRModuleTest, ControllersAreBoundAndTheMonitoringChannelCarriesTheModule) {
    tCRModule& cr = CR();
    EXPECT_EQ(cr.ClassName(), "tCRModule");
    EXPECT_EQ(ModuleRefs().ControlRoomModule, &cr);
    EXPECT_EQ(cr.CurrentToggle, -1);
    EXPECT_EQ(cr.CurrentSpeaker, 0);
    const std::pair<tController*, uint8_t> bound[] = {
        {cr.SpeakerStereoModeControl, 2}, {cr.HeadphoneLevelControl, 68}, {cr.HeadphoneMuteControl, 69},
        {cr.SpeakerLevelControl, 72},     {cr.SpeakerMuteControl, 73},    {cr.DimSwitchControl, 78},
        {cr.DimLevelControl, 79},         {cr.TalkDimControl, 32},        {cr.EngineOfflineControl, 70},
        {cr.ReturnToAudioControl, 71},    {cr.AllAuxControl, 67},         {cr.AutoOnControl, 23},
        {cr.AutoRecControl, 21},          {cr.AutoPlayControl, 22},       {cr.SourceSingleControl, 101},
        {cr.MonoControl, 74},             {cr.SpeakerSoloMuteControl, 102}, {cr.HeadphonesSourceControl, 111},
        {cr.SpeakerControls[0], 75},      {cr.SpeakerControls[2], 77},    {cr.SourceControls[0], 80},
        {cr.SourceControls[1], 81},       {cr.SourceControls[12], 92},    {cr.SourceControls[13], 66},
        {cr.SpeakerSoloControls[0], 103}, {cr.SpeakerSoloControls[7], 110},
    };
    for (const auto& [c, p] : bound) {
        ASSERT_NE(c, nullptr) << int(p);
        EXPECT_EQ(c->ID.Parameter, p);
    }
    // Entries 1 and 3 (104 and 106) have no controller.
    EXPECT_EQ(cr.SpeakerSoloControls[1], nullptr);
    EXPECT_EQ(cr.SpeakerSoloControls[3], nullptr);
    EXPECT_EQ(cr.HeadphoneSocket(0), &Ch(19714));
    EXPECT_EQ(cr.HeadphoneSocket(1), &Ch(19715));
    EXPECT_EQ(cr.HeadphoneSocket(2), nullptr);
}

TEST_F(CRModuleTest, ResultSignalsAddTheBandForThePreOutputsAndInsertSends) {
    tCRModule& cr = CR();
    const auto hex = [](const tEngineHeader& h) { return ToHex(h.IDbytes()); };
    EXPECT_EQ(hex(cr.ResultSignalID()), "00 00 ce 0a 00 30 00 00");
    EXPECT_EQ(hex(cr.GetResultSignalID(0)), "00 00 ce 0a 00 30 00 00");
    EXPECT_EQ(hex(cr.GetResultSignalID(1)), "00 00 cb 0a 01 30 00 00");
    EXPECT_EQ(hex(cr.GetResultSignalID(2)), "00 00 cb 0a 02 30 00 00");
    // A route from the control room's module reaches it by its band.
    EXPECT_EQ(hex(ModuleResultSignalID(Ch(MonitoringChannel), mtCR, 2)), "00 00 cb 0a 02 30 00 00");
}

// The monitor matrix follows the source buttons, the speaker buttons, dim, mute and mono.
TEST_F(CRModuleTest, TheMonitorMatrixFollowsSourcesSpeakersDimAndMute) {
    MakeMonitoring();
    tCRModule& cr = CR();
    EXPECT_TRUE(Sent().empty());   // no speakers yet: no gains
    struct tStep {
        const char* Name;
        std::function<void()> Do;
        Msgs Messages;
        Msgs Calls;
        std::function<void()> Check;
    };
    const Msgs none;
    Msgs s2On = {InputRoute(3, SocketSource(2))};
    Add(s2On, Node(3, 0, Mono3dB));
    Add(s2On, Node(3, 1, Mono3dB));
    Msgs s1On = {InputRoute(1, SocketSource(0)), InputRoute(2, SocketSource(1))};
    for (const Msgs& m : {Node(1, 0, Unity), Node(1, 1, Zero), Node(2, 0, Zero), Node(2, 1, Unity)}) Add(s1On, m);
    Msgs lastOff = Disconnected({3});
    lastOff.push_back(OutputGain(0, Minus20dB));

    const tStep steps[] = {
        // The first source rebuilds the matrix: its legs on inputs 1 and 2, nodes to the
        // control room's stereo width.
        {"source 1 on", [&] { Set(*cr.SourceControls[1], 1); }, s1On, {"wait 20"}, nullptr},
        // Speaker A: every node cleared, the outputs routed from the control room, gains,
        // delays, then every input's nodes again.
        {"speaker A", [&] { Set(*cr.SpeakerControls[0], 1); },
         SpeakerSwitch({4, 5}, Unity, {{Unity, Zero}, {Zero, Unity}}), {"active 4e04", "active 4e05"},
         [&] {
             EXPECT_EQ(cr.CurrentSpeaker, 1);
             EXPECT_EQ(SourceRouteOf(0x4E04), 0x08000018);
             EXPECT_EQ(SourceRouteOf(0x4E05), 0x08000118);
             EXPECT_EQ(Ch(MonitoringChannel).DataRec.Title.str(), "Near");
         }},
        // Dim on: 10 dB down; the mute button shows the dim and the speakers stay audible.
        {"dim on", [&] { Set(*cr.DimSwitchControl, 1); }, {OutputGain(0, Minus10dB), OutputGain(1, Minus10dB)}, {},
         [&] {
             EXPECT_EQ(cr.SpeakerMuteControl->OutputValue, 2.0f);
             EXPECT_NE(cr.SpeakerMuteControl->FlashLevel, 0);
         }},
        {"mute on", [&] { Set(*cr.SpeakerMuteControl, 1); }, {OutputGain(0, Zero), OutputGain(1, Zero)}, {},
         [&] { EXPECT_EQ(cr.SpeakerMuteControl->FlashLevel, 0); }},
        {"mute off", [&] { Set(*cr.SpeakerMuteControl, 0); }, {OutputGain(0, Minus10dB), OutputGain(1, Minus10dB)}, {},
         [&] { EXPECT_EQ(cr.SpeakerMuteControl->OutputValue, 2.0f); }},
        {"dim off", [&] { Set(*cr.DimSwitchControl, 0); }, {OutputGain(0, Unity), OutputGain(1, Unity)}, {},
         [&] {
             EXPECT_EQ(cr.SpeakerMuteControl->OutputValue, 0.0f);
             EXPECT_EQ(cr.SpeakerMuteControl->FlashLevel, 0);
         }},
        {"dim level while dim is off", [&] { Set(*cr.DimLevelControl, -20); }, none, {}, nullptr},
        {"dim on at 20 dB", [&] { Set(*cr.DimSwitchControl, 1); }, {OutputGain(0, Minus20dB), OutputGain(1, Minus20dB)},
         {}, nullptr},
        {"dim level while dim is on", [&] { Set(*cr.DimLevelControl, -10); },
         {OutputGain(0, Minus10dB), OutputGain(1, Minus10dB)}, {}, nullptr},
        {"and back", [&] { Set(*cr.DimLevelControl, -20); }, {OutputGain(0, Minus20dB), OutputGain(1, Minus20dB)}, {},
         nullptr},
        // A second source joins without a rebuild: the mono leg on input 3, -3 dB to each side.
        {"source 2 on", [&] { Set(*cr.SourceControls[2], 1); }, s2On, {}, nullptr},
        // Mono switches the set again: every input's mono node on both speakers.
        {"mono on", [&] { Set(*cr.MonoControl, 1); },
         SpeakerSwitch({4, 5}, Minus20dB, {{Half, Half}, {Half, Half}, {Unity, Unity}}),
         {"inactive 4e04", "inactive 4e05", "active 4e04", "active 4e05"}, nullptr},
        // Speaker B: A goes off and inactive, the matrix goes to one output.
        {"speaker B", [&] { Set(*cr.SpeakerControls[1], 1); }, SpeakerSwitch({6}, Minus20dB, {{Half}, {Half}, {Unity}}),
         {"inactive 4e04", "inactive 4e05", "active 4e06"},
         [&] {
             EXPECT_EQ(cr.CurrentSpeaker, 2);
             EXPECT_EQ(cr.SpeakerControls[0]->OutputValue, 0.0f);
             EXPECT_EQ(Ch(MonitoringChannel).DataRec.StereoMode, 1);
             EXPECT_EQ(cr.nSignals, 1);
             EXPECT_EQ(cr.SpeakerStereoModeControl->OutputValue, 1.0f);
             EXPECT_EQ(Ch(MonitoringChannel).DataRec.Title.str(), "Monitoring");
         }},
        {"source 1 off", [&] { Set(*cr.SourceControls[1], 0); }, Disconnected({1, 2}), {}, nullptr},
        // The last source off rebuilds the matrix for the solo busses.
        {"source 2 off", [&] { Set(*cr.SourceControls[2], 0); }, lastOff, {"wait 20"},
         [&] { EXPECT_EQ(cr.Matrix().UnusedInputs(), 64); }},
    };
    for (const tStep& s : steps) {
        SCOPED_TRACE(s.Name);
        s.Do();
        EXPECT_EQ(Sent(), s.Messages);
        EXPECT_EQ(Calls(), s.Calls);
        if (s.Check) s.Check();
    }
}

TEST_F(CRModuleTest, HeadphonesTakeTheirLevelAndMuteOnTheirSockets) {
    tCRModule& cr = CR();
    // The headphone sockets' result signals with Parameter 1 (port 77 sockets 2 and 3 are on
    // channels 24 and 25).
    auto level = [](const char* Gain) {
        return Msgs{std::string("00 00 01 09 0b 00 18 00 ") + Gain, std::string("00 00 01 09 0b 00 19 00 ") + Gain};
    };
    struct tCase {
        tController* Control;
        float Value;
        Msgs Expected;
    };
    const tCase cases[] = {
        {cr.HeadphoneLevelControl, 0.0f, level(Unity)},
        {cr.HeadphoneLevelControl, -20.0f, level(Minus20dB)},
        {cr.HeadphoneMuteControl, 1.0f, level(Zero)},
        {cr.HeadphoneLevelControl, -10.0f, level(Zero)},
        {cr.HeadphoneMuteControl, 0.0f, level(Minus10dB)},
        {cr.HeadphoneLevelControl, -150.0f, level(Zero)},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.Control->ID.Parameter) << " " << c.Value);
        Set(*c.Control, c.Value);
        EXPECT_EQ(Sent(), c.Expected);
    }
}

TEST_F(CRModuleTest, TheRightHeadphoneTakesTheRightLegOfItsSource) {
    tCRModule& cr = CR();
    Set(*cr.HeadphoneLevelControl, 0.0f);
    Sent();
    struct tCase {
        int32_t Source;
        int32_t Left, Right;
    };
    const tCase cases[] = {
        {0x05000000, 0x05000000, 0x05000000},   // mono aux: leg 0
        {0x05020000, 0x05020000, 0x05020100},   // stereo aux: leg 1
        {0x06000000, 0x06000000, 0x06000000},   // mono group
        {0x08000000, 0x08000000, 0x08000100},   // the control room (stereo)
        {0x0B012300, 0x0B012300, 0x0B010100},   // solo 2, byte 1 replaced
        {0x01000000, 0x01000000, 0x01000000},   // an input is no headphone source: as it is
        {0x05FF0000, 0x05FF0000, 0x05FF0000},   // a missing aux
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.Source);
        Set(*cr.HeadphonesSourceControl, BitsSingle(c.Source));
        EXPECT_EQ(SourceRouteOf(19714), c.Left);
        EXPECT_EQ(SourceRouteOf(19715), c.Right);
        // The level follows a new source.
        EXPECT_EQ(Sent(), (Msgs{std::string("00 00 01 09 0b 00 18 00 ") + Unity, std::string("00 00 01 09 0b 00 19 00 ") + Unity}));
    }
    Set(*cr.HeadphonesSourceControl, 0.0f);
    EXPECT_EQ(SourceRouteOf(19714), 0);
    EXPECT_EQ(SourceRouteOf(19715), 0);
    EXPECT_TRUE(Sent().empty());

    // A 5.1 control room gives the right headphone its leg 2.
    Set(*cr.HeadphonesSourceControl, BitsSingle(0x08000000));
    AddSpeakers(6, 1, {});
    Set(*cr.SpeakerControls[0], 1);
    EXPECT_EQ(SourceRouteOf(19715), 0x08000200);
}

TEST_F(CRModuleTest, SpeakerSolosGoToTheOutputsOfTheControlRoomsWidth) {
    tCRModule& cr = CR();
    AddSpeakers(6, 1, {});
    Set(*cr.SpeakerControls[0], 1);
    Sent();
    // 5.1: Left, Centre, Right, Sl, Sr, LFE on outputs 1, 2, 3, 4, 5, 6 (entries 0, 2, 4..7).
    auto solos = [](std::vector<bool> On) {
        Msgs m;
        for (size_t o = 0; o < On.size(); ++o) m.push_back(SpeakerSolo(static_cast<int>(o), On[o]));
        return m;
    };
    struct tCase {
        const char* Name;
        tController* Control;
        float Value;
        Msgs Expected;
    };
    const tCase cases[] = {
        // Mute mode (0): the pressed speakers are muted.
        {"left pressed", cr.SpeakerSoloControls[0], 1, solos({true, false, false, false, false, false})},
        {"sr pressed too", cr.SpeakerSoloControls[6], 1, solos({true, false, false, false, true, false})},
        // Solo mode (not 0): the speakers whose switch is off are muted, the pressed ones sound.
        {"as solos", cr.SpeakerSoloMuteControl, 1, solos({false, true, true, true, false, true})},
        {"left off", cr.SpeakerSoloControls[0], 0, solos({true, true, true, true, false, true})},
        {"sr off", cr.SpeakerSoloControls[6], 0, solos({false, false, false, false, false, false})},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Set(*c.Control, c.Value);
        EXPECT_EQ(Sent(), c.Expected);
    }

    // Switching the speakers cancels the solos first.
    Set(*cr.SpeakerSoloMuteControl, 0);
    Set(*cr.SpeakerSoloControls[2], 1);
    Sent();
    Set(*cr.MonoControl, 1);
    const Msgs sent = Sent();
    ASSERT_GE(sent.size(), 7u);
    EXPECT_EQ(Msgs(sent.begin(), sent.begin() + 6), solos({false, false, false, false, false, false}));
    EXPECT_EQ(sent[6], Message25(0));
    EXPECT_EQ(cr.SpeakerSoloControls[2]->OutputValue, 0.0f);

    // On a stereo control room only Left and Right have outputs.
    tSpeakers& stereo = AddSpeakers(2, 2, {});
    (void)stereo;
    Set(*cr.SpeakerControls[1], 1);
    Sent();
    Set(*cr.SpeakerSoloControls[4], 1);
    EXPECT_EQ(Sent(), (Msgs{SpeakerSolo(0, false), SpeakerSolo(1, true)}));
}

TEST_F(CRModuleTest, TheSpeakerInsertNeedsSendsAndReturnsOnEveryLeg) {
    MakeMonitoring();
    tCRModule& cr = CR();
    Set(*cr.SpeakerControls[0], 1);
    Sent();
    Calls();
    // Without insert routes the switch goes back off and no command runs.
    Set(*cr.SourceControls[0], 1);
    EXPECT_EQ(cr.SourceControls[0]->OutputValue, 0.0f);
    Msgs sent = Sent();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), Path(0, false)), 1);
    EXPECT_EQ(Calls(), (Msgs{"inactive 4e04", "inactive 4e05", "active 4e04", "active 4e05"}));

    // With a send and a return on both legs: the command sets the set's insert flag, the
    // sends are routed from the control room's band 2, the returns from the sockets, and the
    // path takes the insert in.
    for (int n = 0; n < 2; ++n) {
        A->SpeakerData[static_cast<size_t>(n)].SendRoute = OutputSocket(static_cast<uint8_t>(10 + n));
        A->SpeakerData[static_cast<size_t>(n)].ReturnRoute = InputSocket(static_cast<uint8_t>(10 + n));
    }
    Set(*cr.SourceControls[0], 0);
    Set(*cr.SourceControls[0], 1);
    EXPECT_EQ(cr.SourceControls[0]->OutputValue, 1.0f);
    EXPECT_TRUE(A->OnFlags & sfInsertOn);
    EXPECT_EQ(SourceRouteOf(0x4E0A), 0x08002018);
    EXPECT_EQ(SourceRouteOf(0x4E0B), 0x08002118);
    sent = Sent();
    const Msgs connect = {InsertReturn(0, SocketSource(10)), InsertReturn(1, SocketSource(11)), Path(0, true),
                          Path(1, true)};
    for (const std::string& m : connect) EXPECT_EQ(std::count(sent.begin(), sent.end(), m), 1) << m;
    const Msgs calls = Calls();
    EXPECT_EQ(calls.front(), "command 1602/8 0 1 net");
    EXPECT_EQ(Msgs(calls.end() - 4, calls.end()), (Msgs{"active 4e0a", "active 4e04", "active 4e0b", "active 4e05"}));

    // Switching it off always runs the command.
    Set(*cr.SourceControls[0], 0);
    EXPECT_FALSE(A->OnFlags & sfInsertOn);
    EXPECT_EQ(Calls().front(), "command 1602/8 0 0 net");
}

TEST_F(CRModuleTest, TheSpeakerDelayGoesToTheSetAndItsOutputs) {
    MakeMonitoring();
    tCRModule& cr = CR();
    A->SpeakerDelays = {0.5f, 0.25f};
    // No current set: nothing.
    Set(*cr.SourceControls[13], 1);
    EXPECT_TRUE(Sent().empty());
    EXPECT_TRUE(Calls().empty());
    Set(*cr.SourceControls[13], 0);
    Set(*cr.SpeakerControls[0], 1);
    Sent();
    Calls();
    Set(*cr.SourceControls[13], 1);
    EXPECT_EQ(Sent(), (Msgs{OutputDelay(0, "00 00 00 3f"), OutputDelay(1, "00 00 80 3e")}));
    EXPECT_EQ(Calls(), (Msgs{"command 1602/14 0 1 net"}));
    EXPECT_TRUE(A->OnFlags & sfDelayOn);
    Set(*cr.SourceControls[13], 0);
    EXPECT_EQ(Sent(), (Msgs{OutputDelay(0, Zero), OutputDelay(1, Zero)}));
    // A set switched in takes the switch from its delay flag.
    A->OnFlags |= sfDelayOn;
    Set(*cr.SpeakerControls[1], 1);
    Set(*cr.SpeakerControls[0], 1);
    EXPECT_EQ(cr.SourceControls[13]->OutputValue, 1.0f);
}

TEST_F(CRModuleTest, ACalibratedLevelTalkDimAndTrimsMakeTheSpeakerGain) {
    MakeMonitoring();
    tCRModule& cr = CR();
    A->SpeakerData[1].TrimLevel = -20.0f;
    Set(*cr.SpeakerControls[0], 1);
    Sent();
    struct tCase {
        const char* Name;
        std::function<void()> Do;
        const char* Left;
        const char* Right;   // -20 dB trim
    };
    const tCase cases[] = {
        // Calibration preset 1 at -40 dB instead of the speaker level.
        {"preset 1", [&] { A->OnFlags = 1; Set(*cr.SpeakerLevelControl, -3); }, "0a d7 23 3c", "6f 12 83 3a"},
        // Preset 2 at -20 dB.
        {"preset 2", [&] { A->OnFlags = 2; A->CalibratedLevel[1] = -20; Set(*cr.SpeakerLevelControl, -6); },
         Minus20dB, "0b d7 23 3c"},
        // Both bits: the speaker level.
        {"no preset", [&] { A->OnFlags = 3; Set(*cr.SpeakerLevelControl, 0); }, Unity, Minus20dB},
        // Talk dim applies only while a talkback is on.
        {"talk dim idle", [&] { Set(*cr.TalkDimControl, -20); }, nullptr, nullptr},
        {"talk active", [&] { cr.TalkActive.set(2); Set(*cr.TalkDimControl, -10); }, Minus10dB, "e3 86 01 3d"},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Do();
        const Msgs expected = c.Left ? Msgs{OutputGain(0, c.Left), OutputGain(1, c.Right)} : Msgs{};
        EXPECT_EQ(Sent(), expected);
    }
}

TEST_F(CRModuleTest, ASourceThatDoesNotFitIsSwitchedBackOff) {
    MakeMonitoring();
    tCRModule& cr = CR();
    // 63 legs on buttons 3..10 (seven 7.1 sources and a 7-leg one).
    for (uint8_t b = 3; b <= 9; ++b) AddSource(8, b, {});
    AddSource(7, 10, {});
    for (size_t b = 3; b <= 10; ++b) Set(*cr.SourceControls[b], 1);
    EXPECT_EQ(cr.Matrix().UnusedInputs(), 1);
    Sent();
    // Button 1's stereo source does not fit: refused without a message.
    Set(*cr.SourceControls[1], 1);
    EXPECT_EQ(cr.SourceControls[1]->OutputValue, 0.0f);
    EXPECT_FALSE(cr.SourcesSelected.test(1));
    EXPECT_TRUE(Sent().empty());
    // Button 2's mono source does.
    Set(*cr.SourceControls[2], 1);
    EXPECT_TRUE(cr.SourcesSelected.test(2));
    EXPECT_EQ(cr.Matrix().UnusedInputs(), 0);
    // A button without sources cannot be switched on.
    Set(*cr.SourceControls[11], 1);
    EXPECT_EQ(cr.SourceControls[11]->OutputValue, 0.0f);
    EXPECT_TRUE(cr.AnySourceSelected());
}

TEST_F(CRModuleTest, WhileASoloIsHeardOnTheSpeakersTheSourcesWait) {
    MakeMonitoring();
    tCRModule& cr = CR();
    tModule* solo = ModuleRefs().SoloModules[0];
    ASSERT_NE(solo, nullptr);
    // Solo clear on (a solo is active), not in place, not kept off the speakers.
    solo->FindController(0, 3)->SetOutputValue(true, true, 1);
    Set(*cr.SourceControls[1], 1);
    EXPECT_TRUE(cr.SourcesSelected.test(1));
    EXPECT_TRUE(Sent().empty());
    EXPECT_TRUE(Calls().empty());
    // Solo in place lets the sources through again.
    solo->FindController(0, 6)->SetOutputValue(true, true, 1);
    Set(*cr.SourceControls[2], 1);
    EXPECT_EQ(Sent().front(), InputRoute(1, SocketSource(2)));
}

TEST_F(CRModuleTest, SurfaceOfflineHoldsTheEngineAndReturnToAudioGoesBack) {
    tCRModule& cr = CR();
    CurrentSnapshot = 4;
    SetlistCurrentSnapshot = 1;
    Set(*cr.ReturnToAudioControl, 1);
    // Without a held state "return to audio" only resets itself.
    EXPECT_EQ(cr.ReturnToAudioControl->OutputValue, 0.0f);
    EXPECT_EQ(Calls(), (Msgs{"info bars"}));

    Set(*cr.EngineOfflineControl, 1);
    EXPECT_TRUE(EngineState().EngineMessagesHeld);
    EXPECT_NE(cr.EngineOfflineControl->FlashLevel, 0);
    EXPECT_EQ(Calls(), (Msgs{"take snapshot", "info bars"}));
    // Held: the monitor matrix sends nothing.
    Set(*cr.HeadphoneLevelControl, 0.0f);
    EXPECT_TRUE(Sent().empty());

    // Back to the state from before: recalled while still held, the snapshot position
    // restored and the surface snapshot moved there.
    CurrentSnapshot = 7;
    Set(*cr.ReturnToAudioControl, 1);
    EXPECT_FALSE(EngineState().EngineMessagesHeld);
    EXPECT_EQ(cr.EngineOfflineControl->OutputValue, 0.0f);
    EXPECT_EQ(cr.EngineOfflineControl->FlashLevel, 0);
    EXPECT_EQ(cr.ReturnToAudioControl->OutputValue, 0.0f);
    EXPECT_EQ(Calls(), (Msgs{"recall snapshot held", "restore index 4 1", "command 1800/187 4 0", "info bars"}));
    // Once only.
    Set(*cr.ReturnToAudioControl, 1);
    EXPECT_EQ(Calls(), (Msgs{"info bars"}));

    // Going offline and back online resends the console.
    Set(*cr.EngineOfflineControl, 1);
    Calls();
    Set(*cr.EngineOfflineControl, 0);
    EXPECT_FALSE(EngineState().EngineMessagesHeld);
    EXPECT_EQ(cr.EngineOfflineControl->FlashLevel, 0);
    EXPECT_FALSE(Sent().empty());
    const Msgs calls = Calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), "info bars");
    // Nothing left to return to.
    Set(*cr.ReturnToAudioControl, 1);
    EXPECT_EQ(Calls(), (Msgs{"info bars"}));
}

TEST_F(CRModuleTest, AllRecAndAllPlaySwitchEveryGroupByTheConsolesMode) {
    tCRModule& cr = CR();
    Set(*cr.AutoOnControl, 1);
    ModuleRefs().AutomationScope.Set(1, 1u << mtFader);
    tController* fader = Ch(0x0100).FaderModule->FindController(0, 33);
    ASSERT_NE(fader, nullptr);
    fader->SwitchAutoSafe(false);
    // As on a console with its engine on line, the channel knows its automation module.
    Ch(0x0100).AutoModule = Ch(0x0100).FindFirstModule(mtAutomation);
    struct tCase {
        uint8_t Mode;
        uint8_t Rec, Play;
    };
    const tCase cases[] = {{1, 4, 2}, {2, 3, 1}, {3, 5, 2}, {4, 1, 2}, {5, 4, 6}, {6, 5, 3}};
    for (const tCase& c : cases) {
        for (auto [control, expected] : {std::pair{cr.AutoRecControl, c.Rec}, std::pair{cr.AutoPlayControl, c.Play}}) {
            SCOPED_TRACE(::testing::Message() << int(c.Mode) << " " << int(control->ID.Parameter));
            Session().Console->NominalAutoMode = c.Mode;
            fader->NextAutoMode = 0;
            Set(*control, 1);
            EXPECT_EQ(fader->NextAutoMode, expected);
            // The button clears itself without a message.
            EXPECT_EQ(control->Value, 0.0f);
            EXPECT_EQ(control->NextValue, 0.0f);
            EXPECT_EQ(control->OutputValue, 0.0f);
        }
    }
    EXPECT_TRUE(Sent().empty());
}

TEST_F(CRModuleTest, TheConsolesAutomationTallyShowsOnAllRecAndAllPlay) {
    tCRModule& cr = CR();
    cr.AutoTally(3, 1);
    EXPECT_EQ(cr.AutoRecControl->OutputValue, 3.0f);
    EXPECT_NE(cr.AutoRecControl->FlashLevel, 0);
    EXPECT_EQ(cr.AutoPlayControl->OutputValue, 1.0f);
    EXPECT_EQ(cr.AutoPlayControl->FlashLevel, 0);
    cr.AutoTally(0, 3);
    EXPECT_EQ(cr.AutoRecControl->FlashLevel, 0);
    EXPECT_NE(cr.AutoPlayControl->FlashLevel, 0);
}

TEST_F(CRModuleTest, TogglesAlternateWhenPressedAgainOnly) {
    MakeMonitoring();
    tCRModule& cr = CR();
    AddSource(1, 3, {InputSocket(3)});
    // Toggle 1: source 1 alternates starting on (3), source 2 starting off (4), source 3
    // and the speaker delay on (1). Toggle 2: source 3 off (2).
    tMonitorToggleTable& t = MonitorToggleTable();
    t[0][1] = 3;
    t[0][2] = 4;
    t[0][3] = 1;
    t[0][13] = 1;
    t[1][3] = 2;
    auto press = [&](int n) {
        tController& c = *cr.FindController(0, static_cast<uint8_t>(95 + n));
        Set(c, 1);
        Set(c, 0);   // the release does nothing
        // The requests are processed later, through the controller queue.
        ProcessInputQueue();
    };
    auto state = [&] {
        std::string s;
        for (size_t q : {1, 2, 3, 13}) s += cr.SourceControls[q]->OutputValue != 0 ? '1' : '0';
        return s;
    };
    struct tStep {
        const char* Name;
        std::function<void()> Do;
        const char* State;   // sources 1, 2, 3 and the speaker delay
    };
    const tStep steps[] = {
        {"first press", [&] { press(0); }, "1011"},
        {"again: the alternating pair swaps", [&] { press(0); }, "0111"},
        {"and back", [&] { press(0); }, "1011"},
        {"toggle 2", [&] { press(1); }, "1001"},
        {"toggle 1 after another: from the start", [&] { press(0); }, "1011"},
        {"a 1-entry switched off meanwhile: from the start",
         [&] {
             Set(*cr.SourceControls[3], 0);
             press(0);
         },
         "1011"},
        {"a pair half swapped by hand: from the start",
         [&] {
             Set(*cr.SourceControls[2], 1);
             press(0);
         },
         "1011"},
        {"then alternating again", [&] { press(0); }, "0111"},
    };
    for (const tStep& s : steps) {
        SCOPED_TRACE(s.Name);
        s.Do();
        EXPECT_EQ(state(), s.State);
        EXPECT_EQ(cr.CurrentToggle, s.Name == steps[3].Name ? 1 : 0);
    }
    // The requests are not made at once: a test right after a press still sees the old state.
    tController& toggle1 = *cr.FindController(0, 95);
    Set(toggle1, 1);
    EXPECT_EQ(state(), "0111");
    ProcessInputQueue();
    EXPECT_EQ(state(), "1011");
}

TEST_F(CRModuleTest, ARouteChangeConnectsTheSourcesAndReturnsThatUseItAgain) {
    MakeMonitoring();
    tCRModule& cr = CR();
    Set(*cr.SourceControls[1], 1);
    Set(*cr.SourceControls[2], 1);
    Set(*cr.SpeakerControls[0], 1);
    Sent();
    Calls();
    cr.RerouteInputs(InputSocket(2));
    Msgs expected = Disconnected({3});
    expected.push_back(InputRoute(3, SocketSource(2)));
    Add(expected, Node(3, 0, Mono3dB));
    Add(expected, Node(3, 1, Mono3dB));
    EXPECT_EQ(Sent(), expected);
    EXPECT_EQ(cr.Matrix().AudioSources.Count(), 2);
    EXPECT_TRUE(Calls().empty());

    // A speaker return: the current set is connected and switched again.
    A->SpeakerData[0].ReturnRoute = InputSocket(9);
    cr.RerouteInputs(InputSocket(9));
    const Msgs sent = Sent();
    EXPECT_EQ(sent.front(), InsertReturn(0, SocketSource(9)));
    EXPECT_EQ(Calls(), (Msgs{"active 4e04", "active 4e05", "active 4e04", "active 4e05"}));
}

TEST_F(CRModuleTest, ASpeakerRouteWithoutARouteControllerIsCleared) {
    MakeMonitoring();
    tCRModule& cr = CR();
    A->SpeakerData[1].OutputRoute = OutputSocket(200);   // no such socket
    A->PreOutputRoutes[0] = OutputSocket(7);
    Set(*cr.SpeakerControls[0], 1);
    EXPECT_EQ(A->SpeakerData[1].OutputRoute, 0);
    EXPECT_EQ(A->SpeakerData[0].OutputRoute, OutputSocket(4));
    EXPECT_EQ(SourceRouteOf(0x4E07), 0x08001018);
    EXPECT_EQ(Calls(), (Msgs{"active 4e07", "active 4e04"}));
    // Disconnecting clears the routes the set still has, each socket switched active first.
    cr.DisconnectSpeakers(*A);
    EXPECT_EQ(SourceRouteOf(0x4E04), 0);
    EXPECT_EQ(SourceRouteOf(0x4E07), 0);
    EXPECT_EQ(Calls(), (Msgs{"active 4e04", "active 4e07"}));
}

TEST_F(CRModuleTest, ReturnsOnInputSocketsAreMarkedInUse) {
    MakeMonitoring();
    tCRModule& cr = CR();
    A->SpeakerData[0].ReturnRoute = InputSocket(5);
    A->SpeakerData[1].ReturnRoute = 0x05000000;   // an aux: no socket to mark
    cr.ConnectReturns(*A);
    cr.DisconnectReturns(*A);
    const auto& uses = InputSocketModule(5).Uses;
    ASSERT_EQ(uses.size(), 2u);
    EXPECT_EQ(uses[0].By, &cr);
    EXPECT_TRUE(uses[0].InUse);
    EXPECT_FALSE(uses[1].InUse);
    EXPECT_FALSE(uses[1].FromSnapshot);
}

TEST_F(CRModuleTest, ResendingConnectsTheSpeakersOnVariant3AndRebuildsTheMatrix) {
    MakeMonitoring();
    tCRModule& cr = CR();
    Set(*cr.SourceControls[1], 1);
    cr.SpeakerControls[0]->SetOutputValue(true, true, 1);
    Sent();
    Calls();
    // Without variant 3: the headphone level, then the matrix rebuilt.
    cr.ResendControllers();
    Msgs expected = {std::string("00 00 01 09 0b 00 18 00 ") + Zero, std::string("00 00 01 09 0b 00 19 00 ") + Zero};
    Add(expected, Disconnected({1, 2}));
    Add(expected, {InputRoute(1, SocketSource(0)), InputRoute(2, SocketSource(1))});
    for (const Msgs& m : {Node(1, 0, Unity), Node(1, 1, Zero), Node(2, 0, Zero), Node(2, 1, Unity)}) Add(expected, m);
    EXPECT_EQ(Sent(), expected);
    EXPECT_EQ(Calls(), (Msgs{"wait 20"}));
    EXPECT_EQ(cr.CurrentSpeaker, 0);

    // Variant 3: every set is connected (B inactive, A active as the speaker button on).
    Session().ConsoleVariantFlags[1] = true;
    cr.ResendControllers();
    EXPECT_EQ(cr.CurrentSpeaker, 1);
    EXPECT_EQ(Calls(), (Msgs{"inactive 4e04", "inactive 4e05", "inactive 4e06", "active 4e04", "active 4e05",
                             "active 4e04", "active 4e05", "wait 20"}));
    Session().ConsoleVariantFlags[1] = false;
}

TEST_F(CRModuleTest, FreeingTheModuleClearsTheMatrixUnlessTheProgramRestarts) {
    struct tCase {
        int32_t ExitCode;
        bool Clears;
    };
    // Running, quit to home, shut down, restart.
    const tCase cases[] = {{0, true}, {108, true}, {109, true}, {RestartExitCode, false}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.ExitCode);
        if (!Session().Console)
            Session().Console = ::testsupport::NewConsole(
                ::testsupport::ConsoleRecOf({.Inputs = {4, 2}, .Auxes = {2, 1}, .Groups = {2}}));
        MakeMonitoring();
        Set(*CR().SourceControls[1], 1);
        Set(*CR().EngineOfflineControl, 1);
        Sent();
        ExitCode = c.ExitCode;
        Session().Console.reset();
        // Every leg unrouted and its nodes cleared (the sockets go with the console and are
        // not told); the held messages are released either way.
        EXPECT_EQ(Sent(), c.Clears ? Disconnected({1, 2}) : Msgs{});
        EXPECT_FALSE(EngineState().EngineMessagesHeld);
        EXPECT_EQ(MonitorMatrix(), nullptr);
        MonitorSources().Clear();
        SpeakerSets().Clear();
    }
    ExitCode = 0;
}

TEST_F(CRModuleTest, SwitchingSpeakersGivesTheMetersTheLegsOfTheNewWidth) {
    MakeMonitoring();
    tCRModule& cr = CR();
    // Stereo: "meter/left" on leg 1, "meter/right" on leg 2 of the control room's result; the
    // other meters have no leg and leave the meter list.
    Set(*cr.SpeakerControls[0], 1);
    const auto hex = [](const tEngineHeader& h) { return ToHex(h.IDbytes()); };
    EXPECT_EQ(hex(cr.FindController(0, 112)->AudioID), "00 00 ce 0a 00 30 00 00");
    EXPECT_EQ(hex(cr.FindController(0, 116)->AudioID), "00 00 ce 0a 00 30 01 00");
    EXPECT_EQ(hex(cr.FindController(0, 114)->AudioID), "00 00 00 00 00 00 00 00");
    EXPECT_EQ(Rec.MetersAdded, (std::vector<tController*>{cr.FindController(0, 112), cr.FindController(0, 116)}));
    EXPECT_EQ(Rec.MetersRemoved.size(), 8u);
    Sent();
    // Mono: only the left meter.
    Set(*cr.SpeakerControls[1], 1);
    EXPECT_EQ(hex(cr.FindController(0, 116)->AudioID), "00 00 00 00 00 00 00 00");
    EXPECT_EQ(Rec.MetersAdded, (std::vector<tController*>{cr.FindController(0, 112)}));
}

// Consoles of every model: the control room is made with the console, every controller of
// it is processed at its default, and the console goes again, without fault.
class CRModuleModels : public factorytest::ProcessingModulesFixture, public ::testing::WithParamInterface<int> {};

TEST_P(CRModuleModels, EveryControllerProcessesItsDefault) {
    for (bool broadcast : {false, true}) {
        SCOPED_TRACE(broadcast ? "broadcast" : "standard");
        ConsoleMapGlobals().BroadcastFlag = broadcast;
        tConsole& console = BuildModelConsole(static_cast<uint8_t>(GetParam()), false);
        tChannel* monitoring = console.FindChannelID(crtest::MonitoringChannel);
        ASSERT_NE(monitoring, nullptr);
        ASSERT_EQ(monitoring->Count(), 1);
        auto* cr = dynamic_cast<tCRModule*>(monitoring->Items(0));
        ASSERT_NE(cr, nullptr);
        EXPECT_EQ(ModuleRefs().ControlRoomModule, cr);
        EXPECT_EQ(MonitorMatrix(), &cr->Matrix());
        // The broadcast headphones listen to the control room.
        EXPECT_EQ(SingleBits(cr->HeadphonesSourceControl->OutputValue), broadcast ? 0x08000000 : 0);
        std::vector<tController*> list;
        for (tController* c : *cr) {
            EXPECT_EQ(c->OutputValue, c->DefaultValue) << int(c->ID.Parameter);
            list.push_back(c);
        }
        EXPECT_EQ(list.size(), 58u);
        cr->ResendControllers();
        for (tController* c : list) cr->ProcessOutput(*c);
        EXPECT_FALSE(EngineState().EngineMessagesHeld);
        // Nothing soloed: the matrix carries only what solo 1 hears then, the master (its
        // no-solo source).
        auto* solo1 = dynamic_cast<tSoloModule*>(ModuleRefs().SoloModules[0]);
        ASSERT_NE(solo1, nullptr);
        const tAudioSource* master = solo1->AudioSources[0].get();
        ASSERT_NE(master, nullptr);
        EXPECT_EQ(solo1->CurrentMatrixSource(), master);
        ASSERT_EQ(cr->Matrix().AudioSources.Count(), 1);
        EXPECT_EQ(cr->Matrix().AudioSources.First(), master);
        EXPECT_EQ(cr->Matrix().UnusedInputs(), 64 - master->StereoMode);
        FreeConsole();
        EXPECT_EQ(MonitorMatrix(), nullptr);
    }
    ConsoleMapGlobals().BroadcastFlag = false;
}

INSTANTIATE_TEST_SUITE_P(Models, CRModuleModels, ::testing::ValuesIn(testsupport::ModelTypesUnderTest<int>()),
                         [](const ::testing::TestParamInfo<int>& Info) { return "Type" + std::to_string(Info.param); });

}  // namespace

}  // namespace zx::test_CRModuleTest
