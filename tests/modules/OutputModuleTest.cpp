// The output routing module: connections to sockets and member channels, direct-output
// gains, mix-minus outputs, tap points, mirrored socket controls and direct meters. Engine
// messages are compared byte for byte with messages written out by hand: the 8 header bytes
// (sequence, parameter, module, band word, channel word) and the 4 value bytes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include <algorithm>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "foundation/ChannelQueries.h"
#include "foundation/ControllerChanges.h"
#include "foundation/ExternalCalls.h"
#include "foundation/Gangs.h"
#include "foundation/LinkCalls.h"
#include "foundation/SessionState.h"
#include "foundation/SocketMap.h"
#include "foundation/SurfaceCalls.h"
#include "modules/FaderModule.h"
#include "modules/ModuleTypes.h"
#include "modules/ModuleMachinery.h"
#include "tests/ModelSliceSupport.h"
#include "tests/modules/OutputModuleTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_OutputModuleTest {

using namespace zx;
using namespace zx::outputtest;

namespace {

using Msgs = std::vector<std::string>;

// Channels of the test console.
constexpr uint16_t MonoInput = 0x0100;     // engine channel 0
constexpr uint16_t StereoInput = 0x0104;   // engine channels 4 and 5
constexpr uint16_t StereoInput2 = 0x0105;  // engine channels 6 and 7
constexpr uint16_t WideInput = 0x0106;     // five signals, engine channels 8..12
constexpr uint16_t Group1 = 0x0600;        // engine channel 0
constexpr uint16_t StereoAux = 0x0502;     // its second member is the buss 0x0708
constexpr uint16_t StereoAuxLeg = 0x0708;
constexpr uint16_t TalkbackOut = 0x0900;

// Gain messages: socket n of the local outputs, Parameter 1, Module 9, band 11.
std::string Gain(int Socket, const char* Value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "00 00 01 09 0b 00 %02x 00 %s", Socket, Value);
    return buf;
}
const char* const Unity = "00 00 80 3f";
const char* const Minus6dB = "ce 4d 00 3f";
const char* const Minus10dB = "9b e8 a1 3e";
const char* const Zero = "00 00 00 00";
const std::string Batch0 = "00 00 19 00 00 00 00 00 00 00 00 00";
const std::string Batch1 = "00 00 19 00 00 00 00 00 01 00 00 00";

std::string HeaderHex(const tEngineHeader& H) {
    const auto b = H.IDbytes();
    return ToHex(std::vector<uint8_t>(b.begin(), b.end()));
}

class OutputModuleTest : public OutputFixture {
protected:
    void SetUp() override {
        OutputFixture::SetUp();
        BuildConsole();
    }
    // Routes the channel's output to a local output socket and lets the on switch follow.
    void Connect(uint16_t ID, uint16_t SocketID) {
        SetRoute(*Out(ID).RouteControl, SocketRoute(SocketID));
        ProcessInputQueue();
    }
    // Only the gain messages of the sockets.
    Msgs SentOfGains() {
        Msgs gains;
        for (const std::string& m : Sent())
            if (m.substr(6, 5) == "01 09") gains.push_back(m);
        return gains;
    }
};

class UpwardCallsTest : public OutputModuleTest {
protected:
    tRecordingUpwardCalls Up;
    tUpwardOverride<tSurfaceCalls> Surfaces{&Up};
    tUpwardOverride<tLinkCalls> Links{&Up};
    tUpwardOverride<tExternalCalls> External{&Up};
};

} // namespace

TEST_F(OutputModuleTest, FactoryMakesTheOutputModuleAndBindsItsControllers) {
    tOutputModule& out = Out(MonoInput);
    const struct {
        tController* Field;
        uint8_t Parameter;
    } bound[] = {{out.RouteControl, 254}, {out.StemOrderControl, 233}, {out.MonoToStereoControl, 232},
                 {out.GainControl, 60},   {out.OnControl, 61},         {out.PrePostControl, 62},
                 {out.MixMinusControl, 63}, {out.OverVisible, 96},     {out.LeftDirectMeter, 40},
                 {out.RightDirectMeter, 44}};
    for (const auto& b : bound) {
        ASSERT_NE(b.Field, nullptr) << int(b.Parameter);
        EXPECT_EQ(b.Field->ID.Parameter, b.Parameter);
    }
    for (uint8_t k = 0; k < 8; ++k) {
        ASSERT_NE(out.Meters[k], nullptr);
        EXPECT_EQ(out.Meters[k]->ID.Parameter, 64 + k);
    }
    EXPECT_EQ(out.MixMinusNode, -1);
    // The input's panner knows the output module; only input channels have one.
    auto* panner = dynamic_cast<tTestPanner*>(out.PannerModule());
    ASSERT_NE(panner, nullptr);
    EXPECT_EQ(panner->Output, &out);
    EXPECT_EQ(Out(Group1).PannerModule(), nullptr);
    // Aux, group, buss and matrix outputs have no direct on switch of their own.
    for (uint16_t id : {uint16_t(0x0500), Group1, StereoAuxLeg, uint16_t(0x1000)}) EXPECT_EQ(Out(id).OnControl, nullptr) << id;
    EXPECT_NE(Out(TalkbackOut).OnControl, nullptr);
}

TEST_F(OutputModuleTest, MonoInputToALocalOutput) {
    tOutputModule& out = Out(MonoInput);
    Set(*out.GainControl, -6);
    EXPECT_TRUE(Sent().empty());   // no output yet

    SetRoute(*out.RouteControl, SocketRoute(LocalOut0 + 2));
    EXPECT_EQ(SourceOf(LocalOut0 + 2), 0x01000000);
    EXPECT_EQ(OutputSockets(MonoInput), std::vector<int32_t>{0x4E020000});
    // The on switch goes on through the surface; its change sends the gain.
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(out.OnControl->NextValue, 1.0f);
    ProcessInputQueue();
    EXPECT_EQ(Sent(), (Msgs{Gain(2, Minus6dB)}));
    // The direct meter shows the socket.
    EXPECT_EQ(HeaderHex(out.LeftDirectMeter->AudioID), "00 00 c8 09 0b 00 02 00");
    EXPECT_TRUE(EngineHeaderEmpty(out.RightDirectMeter->AudioID));

    // Taking the route away frees the socket and, with no output left, switches off.
    SetRoute(*out.RouteControl, -SocketRoute(LocalOut0 + 2));
    EXPECT_EQ(SourceOf(LocalOut0 + 2), 0);
    EXPECT_TRUE(OutputSockets(MonoInput).empty());
    EXPECT_EQ(out.OnControl->OutputValue, 0.0f);
    EXPECT_TRUE(EngineHeaderEmpty(out.LeftDirectMeter->AudioID));
    EXPECT_TRUE(Sent().empty());
}

TEST_F(OutputModuleTest, StereoInputFeedsTwoSocketsAndPansItsDirectGain) {
    tOutputModule& out = Out(StereoInput);
    Connect(StereoInput, LocalOut0 + 4);
    // Stem order 1 of a stereo channel: the second socket carries signal offset 1.
    EXPECT_EQ(SourceOf(LocalOut0 + 4), 0x01040000);
    EXPECT_EQ(SourceOf(LocalOut0 + 5), 0x01040100);
    EXPECT_EQ(OutputSockets(StereoInput), std::vector<int32_t>{0x4E040000});
    EXPECT_EQ(HeaderHex(out.LeftDirectMeter->AudioID), "00 00 c8 09 0b 00 04 00");
    EXPECT_EQ(HeaderHex(out.RightDirectMeter->AudioID), "00 00 c8 09 0b 00 05 00");
    EXPECT_EQ(Sent(), (Msgs{Gain(4, Unity), Gain(5, Unity)}));

    auto& panner = dynamic_cast<tTestPanner&>(*out.PannerModule());
    const struct {
        const char* Name;
        float GainDB, On;
        bool Talk;
        float TalkTrim, Left, Right;
        bool Active;
        const char *Socket4, *Socket5;
    } cases[] = {
        {"centre", -6, 1, false, 0, 1, 1, true, Minus6dB, Minus6dB},
        {"hard left", 0, 1, false, 0, 1, 0, true, Unity, Zero},
        {"hard right", -6, 1, false, 0, 0, 1, true, Zero, Minus6dB},
        {"off", 0, 0, false, 0, 1, 1, true, Zero, Zero},
        {"talk trim added", 4, 1, true, -10, 1, 1, true, Minus6dB, Minus6dB},
        {"talk trim unused", 0, 1, false, -10, 1, 1, true, Unity, Unity},
        {"not active", 0, 1, false, 0, 1, 1, false, Zero, Zero},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        out.GainControl->SetOutputValue(true, false, c.GainDB);
        out.OnControl->SetOutputValue(true, false, c.On);
        out.SetTalkActive(c.Talk);
        out.SetTalkTrimdB(c.TalkTrim);
        panner.Left = c.Left;
        panner.Right = c.Right;
        out.SendOutputGains(c.Active);
        EXPECT_EQ(Sent(), (Msgs{Gain(4, c.Socket4), Gain(5, c.Socket5)}));
    }
    // A gain move sends at once.
    panner.Left = panner.Right = 1;
    out.SetTalkActive(false);
    Set(*out.GainControl, -10);
    EXPECT_EQ(Sent(), (Msgs{Gain(4, Minus10dB), Gain(5, Minus10dB)}));
}

TEST_F(OutputModuleTest, FiveSignalInputSendsTheSameGainToEverySignal) {
    auto& panner = dynamic_cast<tTestPanner&>(*Out(WideInput).PannerModule());
    panner.Left = 1;
    panner.Right = 0;
    Set(*Out(WideInput).GainControl, -6);
    Connect(WideInput, LocalOut0);
    // Stem order 1 of five signals puts members 2 1 3 4 on the later sockets.
    const int32_t expected[] = {0x01060000, 0x01060200, 0x01060100, 0x01060300, 0x01060400};
    for (int k = 0; k < 5; ++k) EXPECT_EQ(SourceOf(static_cast<uint16_t>(LocalOut0 + k)), expected[k]) << k;
    EXPECT_EQ(Sent(), (Msgs{Gain(0, Minus6dB), Gain(1, Minus6dB), Gain(2, Minus6dB), Gain(3, Minus6dB),
                            Gain(4, Minus6dB)}));
}

// A sample of the controllers, ends and middles and switches, on a mono input feeding local
// output 3; each row starts from unity gain, switched on, post-fade, without mix-minus.
TEST_F(OutputModuleTest, ControllerChangesSendTheirEngineMessages) {
    tOutputModule& out = Out(MonoInput);
    Connect(MonoInput, LocalOut0 + 3);
    const std::string on = Gain(3, Unity), off = Gain(3, Zero);
    const struct {
        const char* Name;
        uint8_t Parameter;
        int32_t Bits;   // the value's bit pattern when Value is not used
        float Value;
        Msgs Expected;
    } rows[] = {
        {"gain -18 dB", 60, 0, -18, {Gain(3, "f9 e9 00 3e")}},
        {"gain +18 dB", 60, 0, 18, {Gain(3, "5e 2f fe 40")}},
        {"gain -6 dB", 60, 0, -6, {Gain(3, Minus6dB)}},
        {"off", 61, 0, 0, {off}},
        {"tap pre-fade", 62, 0, 1, {Batch0, off, on, on, Batch1}},
        {"tap pre-processing", 62, 0, 2, {Batch0, off, on, on, Batch1}},
        {"mix-minus from group 1", 63, 0x06000000, 0,
         {Batch0, off, "00 00 2b 14 00 00 00 00 00 00 00 00", on, on, Batch1}},
        {"pad", 144, 0, 1, {}},
        {"sample-rate converter", 147, 0, 1, {}},
        {"stereo link", 138, 0, 1, {}},
        {"mono to stereo", 232, 0, 0, {}},
        {"stem order", 233, 0, 2, {}},
        {"over visible", 96, 0, 1, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        tController* c = out.FindController(0, row.Parameter);
        ASSERT_NE(c, nullptr);
        Sent();
        const float start = c->OutputValue;
        Set(*c, row.Bits ? BitsSingle(row.Bits) : row.Value);
        EXPECT_EQ(Sent(), row.Expected);
        Set(*c, start);
        Sent();
    }
    EXPECT_EQ(out.MixMinusNode, -1);
}

TEST_F(OutputModuleTest, StereoAuxSendsItsSecondSignalThroughItsMember) {
    tOutputModule& aux = Out(StereoAux);
    SetRoute(*aux.RouteControl, SocketRoute(LocalOut0 + 6));
    EXPECT_EQ(SourceOf(LocalOut0 + 6), 0x05020000);
    EXPECT_EQ(ControllerRoute(Out(StereoAuxLeg).RouteControl), 0x4E070000);
    EXPECT_EQ(SourceOf(LocalOut0 + 7), 0x07080000);
    EXPECT_EQ(OutputSockets(StereoAux), std::vector<int32_t>{0x4E060000});
    EXPECT_EQ(OutputSockets(StereoAuxLeg), std::vector<int32_t>{0x4E070000});

    // A recalled route leaves the members to their own recall.
    SetRoute(*aux.RouteControl, -SocketRoute(LocalOut0 + 6));
    EXPECT_EQ(SourceOf(LocalOut0 + 6), 0);
    EXPECT_EQ(SourceOf(LocalOut0 + 7), 0);
    EXPECT_EQ(ControllerRoute(Out(StereoAuxLeg).RouteControl), -0x4E070000);
    aux.RouteControl->Changes |= chgFromSnapshot;
    aux.ConnectOutput(SocketRoute(LocalOut0 + 6), true, false, false);
    ProcessInputQueue();
    EXPECT_EQ(SourceOf(LocalOut0 + 6), 0x05020000);
    EXPECT_EQ(SourceOf(LocalOut0 + 7), 0);
}

// An output may feed a channel's input: the matrix input takes the route back to this channel.
TEST_F(OutputModuleTest, OutputToAMatrixInput) {
    tOutputModule& out = Out(MonoInput);
    tChannel& matrixIn = Ch(0x0F00);
    SetRoute(*out.RouteControl, 0x0F000000);
    EXPECT_EQ(ControllerRoute(matrixIn.Items(0)->FindController(0, 0)), 0x01000000);
    EXPECT_EQ(matrixIn.DataRec.InputRoute, 0x01000000);
    EXPECT_EQ(HeaderHex(out.LeftDirectMeter->AudioID), "00 00 c8 01 00 00 00 00");
    // Without an engine channel there the direct meter shows nothing at all.
    SetRoute(*out.RouteControl, -0x0F000000);
    const int32_t engineChannel = matrixIn.nAudioChannel;
    matrixIn.nAudioChannel = -1;
    SetRoute(*out.RouteControl, 0x0F000000);
    EXPECT_TRUE(EngineHeaderEmpty(out.LeftDirectMeter->AudioID)) << HeaderHex(out.LeftDirectMeter->AudioID);
    matrixIn.nAudioChannel = engineChannel;
}

TEST_F(OutputModuleTest, RefusedOrMissingDestinationReadsZeroAgain) {
    tOutputModule& out = Out(MonoInput);
    for (int32_t route : {SocketRoute(LocalOut0 + 3), 0x4E7F0000}) {
        SCOPED_TRACE(route);
        tTestOutputSocket::Refuse = route == SocketRoute(LocalOut0 + 3);
        SetRoute(*out.RouteControl, route);
        EXPECT_EQ(out.RouteControl->OutputValue, 0.0f);
        EXPECT_EQ(out.RouteControl->NextValue, 0.0f);
        EXPECT_TRUE(OutputSockets(MonoInput).empty());
        ProcessInputQueue();
        EXPECT_EQ(out.OnControl->OutputValue, 0.0f);
        EXPECT_TRUE(Sent().empty());
    }
    tTestOutputSocket::Refuse = false;
    Connect(MonoInput, LocalOut0 + 3);
    EXPECT_EQ(OutputSockets(MonoInput), std::vector<int32_t>{0x4E030000});
}

TEST_F(OutputModuleTest, MixMinusAllocatesAdjacentNodesAndFeedsThemFromTheBuss) {
    tModuleMachinery& M = ModuleMachinery();
    tOutputModule& out = Out(StereoInput);
    SetRoute(*out.MixMinusControl, 0x06000000);   // group 1, engine channel 0
    EXPECT_EQ(out.MixMinusNode, 0);
    EXPECT_TRUE(M.MixMinusMap.test(0) && M.MixMinusMap.test(1));
    EXPECT_EQ(M.MixMinusCount, 2);
    // Message 5163 (parameter 43, module 20) per node: the channel's engine channel in the
    // high word, the buss's in the low word.
    EXPECT_EQ(Sent(), (Msgs{Batch0, "00 00 2b 14 00 00 00 00 00 00 04 00", "00 00 2b 14 00 00 01 00 01 00 05 00",
                            Batch1}));
    // Whatever listens to the output now listens to the nodes.
    EXPECT_EQ(HeaderHex(out.OutputSignalID()), "00 00 ce 14 00 00 00 00");
    EXPECT_EQ(HeaderHex(OutputSignalID(Ch(StereoInput))), "00 00 ce 14 00 00 00 00");

    // The next stereo channel takes the next run.
    SetRoute(*Out(StereoInput2).MixMinusControl, 0x06000000);
    EXPECT_EQ(Out(StereoInput2).MixMinusNode, 2);
    EXPECT_EQ(Sent(), (Msgs{Batch0, "00 00 2b 14 00 00 02 00 00 00 06 00", "00 00 2b 14 00 00 03 00 01 00 07 00",
                            Batch1}));

    // Another buss: the nodes stay, their feed changes.
    SetRoute(*out.MixMinusControl, 0x06010000);   // group 2, engine channel 1
    EXPECT_EQ(out.MixMinusNode, 0);
    EXPECT_EQ(Sent(), (Msgs{Batch0, "00 00 2b 14 00 00 00 00 ff ff ff ff", "00 00 2b 14 00 00 01 00 ff ff ff ff",
                            "00 00 2b 14 00 00 00 00 01 00 04 00", "00 00 2b 14 00 00 01 00 02 00 05 00", Batch1}));

    // Released: the nodes are told -1 and go back to the map.
    SetRoute(*out.MixMinusControl, 0);
    EXPECT_EQ(out.MixMinusNode, -1);
    EXPECT_FALSE(M.MixMinusMap.test(0) || M.MixMinusMap.test(1));
    EXPECT_EQ(M.MixMinusCount, 2);
    EXPECT_EQ(Sent(), (Msgs{Batch0, "00 00 2b 14 00 00 00 00 ff ff ff ff", "00 00 2b 14 00 00 01 00 ff ff ff ff",
                            Batch1}));
    EXPECT_EQ(HeaderHex(out.OutputSignalID()), HeaderHex(out.ResultSignalID()));

    // A buss without engine channel gives the nodes nothing to mix.
    tChannel& group = Ch(Group1);
    const int32_t engineChannel = group.nAudioChannel;
    group.nAudioChannel = -1;
    SetRoute(*out.MixMinusControl, 0x06000000);
    EXPECT_EQ(out.MixMinusNode, 0);
    EXPECT_EQ(Sent(), (Msgs{Batch0, Batch1}));
    group.nAudioChannel = engineChannel;
}

TEST_F(OutputModuleTest, MixMinusWithoutFreeNodesReadsZeroAgain) {
    tModuleMachinery& M = ModuleMachinery();
    // Every other entry is in use: no run of two is left.
    for (int i = 0; i <= 254; i += 2) {
        M.MixMinusMap.set(size_t(i));
        ++M.MixMinusCount;
    }
    tOutputModule& out = Out(StereoInput);
    SetRoute(*out.MixMinusControl, 0x06000000);
    EXPECT_EQ(out.MixMinusNode, -1);
    EXPECT_EQ(out.MixMinusControl->OutputValue, 0.0f);
    EXPECT_EQ(out.MixMinusControl->NextValue, 0.0f);
    EXPECT_EQ(Sent(), (Msgs{Batch0, Batch1}));
    // A mono channel still finds a node.
    SetRoute(*Out(MonoInput).MixMinusControl, 0x06000000);
    EXPECT_EQ(Out(MonoInput).MixMinusNode, 1);
}

TEST_F(OutputModuleTest, MixMinusReleasesTheNodesItTookWhateverTheWidthNow) {
    tModuleMachinery& M = ModuleMachinery();
    tOutputModule& mono = Out(MonoInput);
    tOutputModule& stereo = Out(StereoInput);
    SetRoute(*mono.MixMinusControl, 0x06000000);
    SetRoute(*stereo.MixMinusControl, 0x06000000);
    ASSERT_EQ(mono.MixMinusNode, 0);
    ASSERT_EQ(stereo.MixMinusNode, 1);
    // The mono channel was made stereo after it took its node.
    tChannel& ch = Ch(MonoInput);
    ch.DataRec.StereoMode = 2;
    Sent();
    SetRoute(*mono.MixMinusControl, 0);
    ch.DataRec.StereoMode = 1;
    EXPECT_EQ(Sent(), (Msgs{Batch0, "00 00 2b 14 00 00 00 00 ff ff ff ff", Batch1}));
    EXPECT_FALSE(M.MixMinusMap.test(0));
    EXPECT_TRUE(M.MixMinusMap.test(1) && M.MixMinusMap.test(2));
    EXPECT_EQ(M.MixMinusCount, 2);
}

TEST_F(OutputModuleTest, RaisingTheTapPointMovesTheResultSignalAndReconnectsEveryOutput) {
    tOutputModule& out = Out(StereoInput);
    Connect(StereoInput, LocalOut0 + 4);
    EXPECT_EQ(HeaderHex(out.ResultSignalID()), "00 00 ce 0a 00 00 04 00");
    Sent();
    Socket(LocalOut0 + 4).Routes.clear();
    Set(*out.PrePostControl, 1);
    EXPECT_EQ(HeaderHex(out.ResultSignalID()), "00 00 cc 0a 00 00 04 00");
    EXPECT_EQ(Socket(LocalOut0 + 4).Routes, (std::vector<int32_t>{0, 0x01040000}));
    EXPECT_EQ(SourceOf(LocalOut0 + 5), 0x01040100);
    EXPECT_EQ(Sent(), (Msgs{Batch0, Gain(4, Zero), Gain(5, Zero),                  // silent while it moves
                            Gain(4, Unity), Gain(5, Unity), Gain(4, Unity), Gain(5, Unity), Batch1}));
    Set(*out.PrePostControl, 2);
    EXPECT_EQ(HeaderHex(out.ResultSignalID()), "00 00 cb 0a 00 00 04 00");

    // Post-fade with a post-fade insert taps before the insert.
    tModule* insert = Ch(StereoInput).FindModule(8, 0);
    ASSERT_NE(insert, nullptr);
    insert->FindController(0, 2)->SetOutputValue(true, false, 1);
    insert->FindController(0, 225)->SetOutputValue(true, false, 0);
    ASSERT_TRUE(UsingPostFadeInsert(Ch(StereoInput)));
    Set(*out.PrePostControl, 0);
    EXPECT_EQ(HeaderHex(out.ResultSignalID()), "00 00 cc 0a 00 00 04 00");
}

TEST_F(OutputModuleTest, PadSampleRateAndLinkGoToTheFedSockets) {
    tOutputModule& out = Out(StereoInput);
    Connect(StereoInput, LocalOut0 + 4);
    auto socketValue = [&](int k, uint8_t p) { return Socket(LocalOut0 + k).FindController(0, p)->NextValue; };
    for (uint8_t p : {144, 147, 138}) {
        SCOPED_TRACE(int(p));
        tController* c = out.FindController(0, p);
        ASSERT_NE(c, nullptr);
        Set(*c, 1);
        EXPECT_EQ(socketValue(4, p), 1.0f);
        EXPECT_EQ(socketValue(5, p), 1.0f);
        EXPECT_EQ(socketValue(6, p), 0.0f);
    }
    // On models 23, 25 and 27 the pad of sockets on port type 1 stays with the socket.
    const uint8_t consoleType = Session().ConsoleType;
    const uint8_t portClass = Rack(0).PortClassByte;
    Session().ConsoleType = 25;
    Rack(0).PortClassByte = 1;
    Set(*out.FindController(0, 144), 0);
    Set(*out.FindController(0, 147), 0);
    EXPECT_EQ(socketValue(4, 144), 1.0f);
    EXPECT_EQ(socketValue(4, 147), 0.0f);
    Session().ConsoleType = consoleType;
    Rack(0).PortClassByte = portClass;
    // A recalled value reaches the sockets through the queue.
    tController* link = out.FindController(0, 138);
    link->Changes |= chgFromSnapshot;
    link->SetFromSurfaceNow(false, 0);
    EXPECT_EQ(socketValue(4, 138), 0.0f);
    EXPECT_EQ(Socket(LocalOut0 + 4).FindController(0, 138)->OutputValue, 1.0f);
    ProcessInputQueue();
    EXPECT_EQ(Socket(LocalOut0 + 4).FindController(0, 138)->OutputValue, 0.0f);
}

TEST_F(OutputModuleTest, TalkbackOutputTakesTheSocketNameWhileItHasNone) {
    tChannel& talk = Ch(TalkbackOut);
    Connect(TalkbackOut, LocalOut0 + 8);
    EXPECT_EQ(talk.DataRec.Title.str(), "0:Line 9");
    // A talkback output is switched on by hand.
    EXPECT_EQ(Out(TalkbackOut).OnControl->OutputValue, 0.0f);
    SetRoute(*Out(TalkbackOut).RouteControl, -SocketRoute(LocalOut0 + 8));
    EXPECT_EQ(talk.DataRec.Title.str(), "");
    SetChannelName(talk, "Producer");
    Connect(TalkbackOut, LocalOut0 + 8);
    SetRoute(*Out(TalkbackOut).RouteControl, -SocketRoute(LocalOut0 + 8));
    EXPECT_EQ(talk.DataRec.Title.str(), "Producer");
}

TEST_F(OutputModuleTest, ResendKeepsTheMonoToStereoSwitchToTheWidth) {
    const struct {
        uint16_t Channel;
        float Before, After;
    } cases[] = {{MonoInput, 3, 1}, {MonoInput, 0, 0}, {MonoInput, 1, 1}, {StereoInput, 0, 2}, {WideInput, 1, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Channel);
        tOutputModule& out = Out(c.Channel);
        out.MonoToStereoControl->SetOutputValue(true, false, c.Before);
        out.ResendControllers();
        EXPECT_EQ(out.MonoToStereoControl->OutputValue, c.After);
        // The tap point is processed again: one engine batch.
        const Msgs sent = Sent();
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.front(), Batch0);
        EXPECT_EQ(sent.back(), Batch1);
    }
    // With a node the resend feeds it again.
    tOutputModule& out = Out(MonoInput);
    SetRoute(*out.MixMinusControl, 0x06000000);
    Sent();
    out.ResendControllers();
    const Msgs sent = Sent();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front(), "00 00 2b 14 00 00 00 00 00 00 00 00");
}

TEST_F(OutputModuleTest, TalkbackFromTheFaderTrimsTheDirectOutputs) {
    ConsoleMapGlobals().BroadcastFlag = true;
    Connect(MonoInput, LocalOut0 + 2);
    Sent();
    auto& fader = dynamic_cast<tFaderModule&>(*Ch(MonoInput).FaderModule);
    Set(*fader.TalkDimControl, -10);   // talk off: the trim is kept, nothing is sent
    EXPECT_FALSE(Out(MonoInput).TalkActive);
    EXPECT_EQ(Out(MonoInput).TalkTrimdB, -10.0f);
    EXPECT_TRUE(SentOfGains().empty());
    Set(*fader.TalkOnControl, 1);
    EXPECT_TRUE(Out(MonoInput).TalkActive);
    const Msgs gains = SentOfGains();
    ASSERT_FALSE(gains.empty());
    EXPECT_EQ(gains.back(), Gain(2, Minus10dB));
    EXPECT_EQ(SourceOf(LocalOut0 + 2), 0x01000000);   // rerouted
    Set(*fader.TalkOnControl, 0);
    EXPECT_EQ(SentOfGains().back(), Gain(2, Unity));
    ConsoleMapGlobals().BroadcastFlag = false;
}

TEST_F(UpwardCallsTest, RouteChangesRefreshTheRemoteMeterMapping) {
    Connect(MonoInput, LocalOut0 + 2);
    EXPECT_EQ(Up.Take(), (Msgs{"SendRemoteDLLMeterMapping"}));
    tTestOutputSocket::Refuse = true;
    SetRoute(*Out(MonoInput).RouteControl, SocketRoute(LocalOut0 + 3));
    EXPECT_EQ(Up.Take(), (Msgs{"SendRemoteDLLMeterMapping"}));
    SetRoute(*Out(MonoInput).RouteControl, -SocketRoute(LocalOut0 + 2));
    EXPECT_EQ(Up.Take(), (Msgs{"SendRemoteDLLMeterMapping"}));
}

TEST_F(UpwardCallsTest, PostFadeOutputsAreResentOnlyFromThePostTap) {
    tOutputModule& out = Out(StereoInput);
    Connect(StereoInput, LocalOut0 + 4);
    Up.Take();
    Sent();
    Socket(LocalOut0 + 4).Routes.clear();
    Engine.MetersAdded.clear();
    out.ResendPostFadeOutputs();
    EXPECT_EQ(Socket(LocalOut0 + 4).Routes, (std::vector<int32_t>{0, 0x01040000}));
    EXPECT_EQ(Sent(), (Msgs{Gain(4, Unity), Gain(5, Unity)}));
    // Each output meter shows its own leg of the post-fade signal.
    EXPECT_EQ(HeaderHex(out.Meters[0]->AudioID), "00 00 ce 0a 00 00 04 00");
    EXPECT_EQ(HeaderHex(out.Meters[4]->AudioID), "00 00 ce 0a 00 00 05 00");
    EXPECT_EQ(std::count(Engine.MetersAdded.begin(), Engine.MetersAdded.end(), out.Meters[0]), 1);
    EXPECT_EQ(Up.Take(), (Msgs{"OutputMetersChanged 260"}));

    Set(*out.PrePostControl, 1);
    Up.Take();
    Sent();
    Socket(LocalOut0 + 4).Routes.clear();
    out.ResendPostFadeOutputs();
    EXPECT_TRUE(Socket(LocalOut0 + 4).Routes.empty());
    EXPECT_TRUE(Sent().empty());
    EXPECT_TRUE(Up.Take().empty());
}

// The plug-in rack's sockets (socket type 28) hear which output feeds them and how; with the
// mono-to-stereo switch off a mono output feeds both inputs of the pair.
TEST_F(UpwardCallsTest, PluginRackSocketsHearOfTheirFeeds) {
    tRackCardSlot& card = Rack(1).OutputCards[0];   // sockets 0x4F00..0x4F07
    const uint8_t cardType = card.CardType;
    card.CardType = 28;
    ControllerChangeState().PluginRackIntegration = true;
    tOutputModule& mono = Out(MonoInput);
    tOutputModule& other = Out(0x0101);
    auto route = [](tOutputModule& M, int32_t R) {
        SetRoute(*M.RouteControl, R);
        ProcessInputQueue();
    };
    // The socket number is the socket ID halved: 0x4F02 gives 10113, odd, so the pair.
    route(mono, SocketRoute(0x4F02));
    EXPECT_EQ(Up.Take(), (Msgs{"WavesOutputConnected 10113 2", "SendRemoteDLLMeterMapping"}));
    route(mono, -SocketRoute(0x4F02));
    // Even, with the next socket free: the switch value; with it in use: the pair.
    route(mono, SocketRoute(0x4F04));
    route(mono, -SocketRoute(0x4F04));
    route(other, SocketRoute(0x4F05));
    route(mono, SocketRoute(0x4F04));
    route(mono, -SocketRoute(0x4F04));
    EXPECT_EQ(Up.Take(), (Msgs{"SendRemoteDLLMeterMapping", "WavesOutputConnected 10114 1",
                               "SendRemoteDLLMeterMapping", "SendRemoteDLLMeterMapping",
                               "WavesOutputConnected 10114 1", "SendRemoteDLLMeterMapping",
                               "WavesOutputConnected 10114 2", "SendRemoteDLLMeterMapping",
                               "SendRemoteDLLMeterMapping"}));
    route(other, -SocketRoute(0x4F05));
    Up.Take();
    // A stereo output always takes the pair.
    route(Out(StereoInput), SocketRoute(0x4F00));
    EXPECT_EQ(Up.Take(), (Msgs{"WavesOutputConnected 10112 2", "SendRemoteDLLMeterMapping"}));
    route(Out(StereoInput), -SocketRoute(0x4F00));

    // Mono to stereo off: both inputs of the pair take the mono output.
    route(other, SocketRoute(0x4F06));
    mono.MonoToStereoControl->SetOutputValue(true, false, 0);
    Up.Take();
    route(mono, SocketRoute(0x4F04));
    EXPECT_EQ(Up.Take(), (Msgs{"WavesOutputConnected 10114 0", "SendRemoteDLLMeterMapping"}));
    EXPECT_EQ(SourceOf(0x4F04), 0x01000000);
    EXPECT_EQ(SourceOf(0x4F05), 0x01000000);
    EXPECT_EQ(OutputSockets(MonoInput), (std::vector<int32_t>{0x4F040000, 0x4F050000}));
    // Rerouting feeds the pair again and leaves the socket after it alone.
    mono.RerouteOutputs(0);
    EXPECT_EQ(SourceOf(0x4F04), 0x01000000);
    EXPECT_EQ(SourceOf(0x4F05), 0x01000000);
    EXPECT_EQ(SourceOf(0x4F06), 0x01010000);
    EXPECT_EQ(OutputSockets(MonoInput), (std::vector<int32_t>{0x4F040000, 0x4F050000}));
    // A recall tells the plug-in rack nothing.
    Up.Take();
    mono.ConnectOutput(SocketRoute(0x4F02), true, false, false);
    EXPECT_TRUE(Up.Take().empty());

    ControllerChangeState().PluginRackIntegration = false;
    card.CardType = cardType;
}

// Without the higher subsystems the calls do nothing, answer false and are logged once each.
TEST_F(OutputModuleTest, UnregisteredUpwardCallsAreLoggedOnce) {
    // A log of this test's own: other test processes write the shared one at the same time.
    const std::string folder = ::testing::TempDir() + "zx_output_log_" + std::to_string(::getpid());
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
    const char* names[] = {"Links.SendRemoteDLLMeterMapping", "External.WavesOutputConnected"};
    std::vector<int> before;
    for (const char* n : names) before.push_back(count(n));
    for (int k = 0; k < 2; ++k) {
        LinkCalls().SendRemoteDLLMeterMapping();
        ExternalCalls().WavesOutputConnected(1, 2);
    }
    for (size_t i = 0; i < std::size(names); ++i) EXPECT_EQ(count(names[i]), before[i] + 1) << names[i];
}

// Every model's console, plain and broadcast (the second output routing definition), builds
// with the output and automation modules, and every one of their controllers processes its
// default once.
class EveryModelOutputModules : public factorytest::ProcessingModulesFixture,
                                public ::testing::WithParamInterface<std::tuple<int, bool>> {};

TEST_P(EveryModelOutputModules, EveryControllerFiresItsDefaultOnce) {
    const auto [model, broadcast] = GetParam();
    Session().ConsoleVariantFlags = {false, broadcast, false};
    tConsole& C = BuildModelConsole(static_cast<uint8_t>(model), false);
    ConsoleMapGlobals().BroadcastFlag = broadcast;
    int32_t outputs = 0, automations = 0;
    C.ForEachModule([&, broadcast = broadcast](tModule& m) {
        if (m.ID.Module != mtOutputRouting && m.ID.Module != mtAutomation) return;
        (m.ID.Module == mtOutputRouting ? outputs : automations) += 1;
        EXPECT_EQ(m.ClassName(), m.ID.Module == mtOutputRouting ? "tOutputModule" : "tAutomationModule");
        if (m.ID.Module == mtOutputRouting) {
            EXPECT_EQ(m.Lib, FindModuleTypeDefinition(mtOutputRouting, broadcast ? 1 : 0));
        }
        m.ResendControllers();
        const std::vector<tController*> controls(m.begin(), m.end());
        for (tController* c : controls) m.ProcessOutput(*c);
    });
    ProcessInputQueue();
    EXPECT_GT(outputs, 0);
    EXPECT_GT(automations, 0);
}

INSTANTIATE_TEST_SUITE_P(OutputModules, EveryModelOutputModules,
                         ::testing::Combine(::testing::ValuesIn(testsupport::ModelTypesUnderTest<int>()), ::testing::Bool()));

}  // namespace zx::test_OutputModuleTest
