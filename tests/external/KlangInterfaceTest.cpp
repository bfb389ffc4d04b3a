// The KLANG interface as the program is wired: enable and bypass with what each sends to the
// processor, the console description and request-all answered to a processor emulated on
// 127.0.0.1 behind the bridge stand-in, and the copies between the aux sends and KLANG.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "app/WireProgram.h"
#include "external/CueRelayCalls.h"
#include "external/ExternalControlCommand.h"
#include "external/ExternalKlang.h"
#include "external/ProtocolLists.h"
#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ControllerChanges.h"
#include "foundation/Group.h"
#include "foundation/IOServices.h"
#include "modules/SendModules.h"
#include "platform/HostAddress.h"
#include "platform/MainThread.h"
#include "platform/Sockets.h"
#include "platform/SysTime.h"
#include "platform/Version.h"
#include "session/SessionExternalCalls.h"
#include "tests/TestHex.h"
#include "tests/external/ExternalTestSupport.h"
#include "tests/foundation/TreeTestSupport.h"
#include "tests/io/PanelTestSupport.h"
#include "tests/session/SessionBuilder.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_KlangInterfaceTest {

namespace {

using Lines = std::vector<std::string>;

std::string Padded(std::string s) {
    s += '\0';
    while (s.size() % 4) s += '\0';
    return s;
}
std::string HexOf(const std::string& s) { return ToHex(std::vector<uint8_t>(s.begin(), s.end())); }
std::string Word(uint32_t v) {
    return ToHex(std::vector<uint8_t>{uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
}

// The processor: it listens where the bridge sends and sends where the bridge listens.
struct tProcessor {
    tUdpSocket Socket;
    uint16_t BridgePort = 0;
    tProcessor() {
        EXPECT_TRUE(Socket.Open("127.0.0.1", 0, false));
        tUdpSocket probe;
        probe.Open("127.0.0.1", 0, false);
        BridgePort = probe.LocalPort();
    }
    std::string Next(int32_t Wait = 1000) {
        if (!Socket.WaitReadable(Wait)) return "";
        std::vector<uint8_t> b(2048);
        std::string from;
        uint16_t port = 0;
        const int32_t n = Socket.ReceiveFrom(b.data(), static_cast<int32_t>(b.size()), from, port);
        return n > 0 ? ToHex(std::vector<uint8_t>(b.begin(), b.begin() + n)) : "";
    }
    // Everything that arrived, without waiting for more.
    std::vector<std::string> Drain() {
        std::vector<std::string> got;
        for (std::string m = Next(200); !m.empty(); m = Next(50)) got.push_back(m);
        return got;
    }
    // A message to the bridge; true once the console ran what it named.
    bool Say(const std::string& Message) {
        tUdpSocket sender;
        uint32_t loopback = 0;
        if (!sender.Open("127.0.0.1", 0, true) || !ParseIPv4("127.0.0.1", loopback)) return false;
        sender.SendTo(Message.data(), static_cast<int32_t>(Message.size()), loopback, BridgePort);
        for (int waited = 0; waited < 1000; waited += 5) {
            if (MainThreadQueue().Drain() > 0) return true;
            SleepMs(5);
        }
        return false;
    }
};

class KlangInterface : public ::testing::Test {
protected:
    void SetUp() override {
        WireProgram();
        // Inputs 1..8 mono and 9..12 stereo; auxes 1..4 mono, 5 and 6 stereo; groups 1..4
        // mono, 5 and 6 stereo.
        ConsoleMapGlobals().ConsoleRec = treetest::SmallRec();
        sessiontest::BuildConsole(14, ConsoleMapGlobals().ConsoleRec);
        StandIns.Put("CueRelay", "1.0.0.2232");
        CheckCueRelayPresent();
        MainThreadQueue().Clear();
    }
    void TearDown() override {
        CloseConnections();
        MainThreadQueue().Clear();
        ConsoleMapGlobals().ConsoleRec.ExternalOptions = 0;
        ControllerChangeState().ExternalControlOn = false;
    }
    static void Run(uint16_t Sub, int32_t Value, int32_t Index = 0) {
        CommandList().Execute(550, Sub, Index, Value, false);
        paneltest::Settle();
    }
    static bool On(uint8_t Element) { return (ConsoleMapGlobals().ConsoleRec.ExternalOptions >> Element) & 1; }
    // What the console wrote to the bridge since the last look, one write a line.
    Lines Writes() {
        std::istringstream in(StandIns.Calls("CueRelay"));
        StandIns.Clear("CueRelay");
        Lines out;
        for (std::string line; std::getline(in, line);)
            if (line.rfind("WriteCommandFromConsole", 0) == 0 || line.rfind("WriteOSCCommandFromConsole", 0) == 0)
                out.push_back(line);
        return out;
    }
    static tChannel& Ch(uint8_t Type, uint16_t Number) {
        tChannel* ch = Console()->FindChannel(Type, Number);
        if (!ch) throw std::runtime_error("no channel");
        return *ch;
    }
    static tAuxSendModule& FirstSend(tChannel& Channel) {
        for (tModule* m : Channel)
            if (auto* s = dynamic_cast<tAuxSendModule*>(m)) return *s;
        throw std::runtime_error("no aux send");
    }
    // A KLANG device at the processor's ports, enabled, with external control on.
    tConnectionRec& AddKlangDevice(tProcessor& P) {
        tConnectionRec* r = AddConnection(OSCConnectionsList());
        r->IPAddress = "127.0.0.1";
        r->SendPort = P.Socket.LocalPort();
        r->ReceivePort = P.BridgePort;
        r->Flags = static_cast<uint16_t>(1u << cfEnabled | 1u << cfOtherOSC | 1u << cfKLANG | 1u << cfBundles);
        return *r;
    }
    externaltest::tStandIns StandIns;
};

// The commands as the processor and the console send them, one after another: what each
// writes to the bridge (sub-ID, a zero byte and 550 as the command's five bytes, group 550,
// index 0, the value's four bytes) and the state it leaves.
TEST_F(KlangInterface, EnableAndBypassActAndAnswerAsTheyShould) {
    const std::string enable = "WriteCommandFromConsole 0c 00 00 26 02 550 0 ";
    const std::string bypass = "WriteCommandFromConsole 0d 00 00 26 02 550 0 ";
    const struct {
        const char* Step;
        uint16_t Sub;
        int32_t Value;
        Lines Written;
        bool Enabled, Bypassed, Connected;
    } steps[] = {
        // Disabled and never seen: a 0 still tells the processor.
        {"disable while disabled", 12, 0, {enable + "00000000 \"\" 0"}, false, false, false},
        {"the same 0 again", 12, 0, {}, false, false, false},
        {"enable", 12, 1, {enable + "01000000 \"\" 0"}, true, false, false},
        {"enable twice", 12, 1, {}, true, false, false},
        {"bypass", 13, 1, {bypass + "01000000 \"\" 0"}, true, true, false},
        {"bypass request", 14, 0, {bypass + "01000000 \"\" 0"}, true, true, false},
        {"the first reply", 21, 0, {}, true, true, true},
        {"a second reply", 21, 0, {}, true, true, true},
        {"bypass toggled off", 13, -1, {bypass + "00000000 \"\" 0"}, true, false, true},
        {"bypass request while not bypassed", 14, 0, {bypass + "00000000 \"\" 0"}, true, false, true},
        {"bypass again", 13, 1, {bypass + "01000000 \"\" 0"}, true, true, true},
        // Disabling clears the bypass and the connection.
        {"disable", 12, 0, {enable + "00000000 \"\" 0"}, false, false, false},
        {"enable toggled", 12, -1, {enable + "01000000 \"\" 0"}, true, false, false},
        {"mapped channels", 39, 1, {"WriteCommandFromConsole 27 00 00 26 02 550 0 01000000 \"\" 0"}, true, false, false},
    };
    Writes();
    for (const auto& s : steps) {
        Run(s.Sub, s.Value);
        EXPECT_EQ(Writes(), s.Written) << s.Step;
        EXPECT_EQ(On(ElementKlangEnabled), s.Enabled) << s.Step;
        EXPECT_EQ(On(ElementKlangBypassed), s.Bypassed) << s.Step;
        EXPECT_EQ(KlangState().KlangConnected, s.Connected) << s.Step;
    }
}

// Enabling builds the KLANG set with its addresses; the console's start with KLANG enabled
// builds it too.
TEST_F(KlangInterface, EnablingAndStartingBuildTheKlangSet) {
    StandIns.Clear("CueRelay");
    Run(12, 1);
    EXPECT_NE(StandIns.Calls("CueRelay").find("StoreBridgeCommand 0c 00 00 26 02 550 0 0 0 0 0 0 0 \"/KD/enable\""),
              std::string::npos);
    Run(12, 0);
    StandIns.Clear("CueRelay");
    ConsoleMapGlobals().ConsoleRec.ExternalOptions = 1u << ElementKlangEnabled;
    SessionExternalCalls().StartKlang();
    EXPECT_NE(StandIns.Calls("CueRelay").find("\"/KD/requestall/?\""), std::string::npos);
}

// The processor asks for the console's description: its address, the KLANG device's receive
// port, the audio master flag and the software version as OSC words; with no KLANG device in
// the list nothing goes out.
TEST_F(KlangInterface, TheProcessorGetsTheConsoleDescription) {
    Run(20, 0);
    EXPECT_EQ(Writes(), Lines{});
    tProcessor processor;
    tConnectionRec* other = AddConnection(OSCConnectionsList());
    other->Flags = 1u << cfOtherOSC;
    AddKlangDevice(processor);
    Run(12, 1);
    Run(6, 1);
    IOServices().AudioMaster = true;
    Writes();
    processor.Drain();
    ASSERT_TRUE(processor.Say(Padded("/KD/console") + Padded(",i") + std::string(4, '\0')));
    std::string address, mask;
    HostNetworkAddress(address, mask);
    const uint32_t version = ProgramVersion().Build;
    const std::string block = HexOf(Padded(address)) + " " + Word(processor.BridgePort) + " " + Word(1) + " " +
                              Word(version);
    std::string packed = block;
    std::erase(packed, ' ');
    EXPECT_EQ(Writes(), Lines{"WriteOSCCommandFromConsoleToConnection 14 00 00 26 02 550 0 \"siii\" 4 " + packed + " 1"});
    EXPECT_EQ(processor.Next(), HexOf(Padded("/KD/console") + Padded(",siii")) + " " + block);
    IOServices().AudioMaster = false;
}

// Request all: the KLANG state first (with KLANG disabled too), then per input, group and
// aux its name and stereo controllers, and per send of the inputs and groups all its KLANG
// parameters when it is in KLANG, else its mode alone.
TEST_F(KlangInterface, RequestAllSendsTheStateAndEveryKlangParameter) {
    FirstSend(Ch(ctInputs, 1)).KlangModeControl->SetFromSurface(false, 1);
    paneltest::Settle();
    Writes();
    Run(11, 0);
    const Lines written = Writes();
    size_t at = 0;
    while (at < written.size() && written[at].find(" 26 02 550 ") == std::string::npos) ++at;
    ASSERT_LT(at + 1, written.size());
    EXPECT_EQ(written[at], "WriteCommandFromConsole 0c 00 00 26 02 550 0 00000000 \"\" 0");
    EXPECT_EQ(written[at + 1], "WriteCommandFromConsole 0d 00 00 26 02 550 0 00000000 \"\" 0");
    // Before them only the console name and session file name answers.
    for (size_t i = 0; i < at; ++i)
        EXPECT_TRUE(written[i].find(" e9 03 ") != std::string::npos || written[i].find(" 90 00 ") != std::string::npos)
            << written[i];
    // The parameter and module bytes of input 1's writes, in order.
    Lines input1;
    for (size_t i = at + 2; i < written.size(); ++i) {
        const std::string id = written[i].substr(std::string("WriteCommandFromConsole ").size(), 14);
        if (id.substr(9) == "01 01") input1.push_back(id.substr(0, 5));
    }
    int32_t sends = 0;
    for (tModule* m : Ch(ctInputs, 1)) sends += dynamic_cast<tAuxSendModule*>(m) ? 1 : 0;
    ASSERT_EQ(sends, 6);
    Lines expected = {"ff 01", "1a 01", "0b 02", "0c 02", "0d 02", "0e 02", "0f 02", "10 02", "11 02"};
    for (int32_t i = 1; i < sends; ++i) expected.push_back("0b 02");
    EXPECT_EQ(input1, expected);
    // The auxes give their name and stereo controllers only.
    bool auxSeen = false;
    for (size_t i = at + 2; i < written.size(); ++i)
        if (written[i].substr(36, 2) == "05") {
            auxSeen = true;
            EXPECT_TRUE(written[i].find(" ff 0b ") != std::string::npos || written[i].find(" 1a 0b ") != std::string::npos)
                << written[i];
        }
    EXPECT_TRUE(auxSeen);
}

// Enabled, the processor's own request reaches the console through the bridge and its answers
// go back to it: enabled, not bypassed.
TEST_F(KlangInterface, TheProcessorsRequestIsAnsweredThroughTheBridge) {
    tProcessor processor;
    AddKlangDevice(processor);
    Run(12, 1);
    Run(6, 1);
    processor.Drain();
    ASSERT_TRUE(processor.Say(Padded("/KD/requestall/?") + Padded(",i") + std::string(4, '\0')));
    paneltest::Settle();
    const std::vector<std::string> got = processor.Drain();
    const std::string enabled = HexOf(Padded("/KD/enable") + Padded(",i")) + " " + Word(1);
    const std::string bypassed = HexOf(Padded("/KD/bypass") + Padded(",i")) + " " + Word(0);
    ASSERT_GE(got.size(), 2u);
    const auto e = std::find(got.begin(), got.end(), enabled);
    ASSERT_NE(e, got.end());
    ASSERT_NE(e + 1, got.end());
    EXPECT_EQ(*(e + 1), bypassed);
    // A reply marks the link connected.
    EXPECT_FALSE(KlangState().KlangConnected);
    ASSERT_TRUE(processor.Say(Padded("/KD/reply") + Padded(",i") + std::string(4, '\0')));
    EXPECT_TRUE(KlangState().KlangConnected);
}

// The copies: levels and mutes, levels, mutes and pans, the gains alone when the aux levels
// are linked to KLANG, and KLANG into the aux sends when KLANG is linked to them; a send out
// of KLANG keeps mode 0, and only a stereo channel gets the full width.
TEST_F(KlangInterface, TheCopiesBetweenAuxSendsAndKlang) {
    Run(12, 1);
    struct tSend {
        const char* Name;
        uint8_t Type;
        uint16_t Number;
        float Mode, Gain, On, Pan, KlangGain, KlangUnmute;
    };
    const tSend sends[] = {
        {"input 1, mono in mode 1", ctInputs, 1, 1, -10, 1, 0.5f, -30, 0},
        {"input 2, out of KLANG", ctInputs, 2, 0, -5, 1, 0.25f, -40, 0},
        {"input 9, stereo in mode 3", ctInputs, 9, 3, -20, 0, -1, -6, 1},
        {"group 5, stereo in mode 2", ctGroupOutputs, 5, 2, -3, 1, 0, -12, 0},
    };
    const auto prepare = [&] {
        ConsoleMapGlobals().ConsoleRec.ExternalOptions &= static_cast<uint16_t>(~(3u << 10));
        for (const tSend& s : sends) {
            tAuxSendModule& m = FirstSend(Ch(s.Type, s.Number));
            m.KlangModeControl->SetFromSurface(false, s.Mode);
            paneltest::Settle();
            m.GainControl->SetFromSurface(false, s.Gain);
            m.OnControl->SetFromSurface(false, s.On);
            m.PanControl->SetFromSurface(false, s.Pan);
            m.KlangGainControl->SetFromSurface(false, s.KlangGain);
            m.KlangUnmuteControl->SetFromSurface(false, s.KlangUnmute);
            m.KlangAzimuthControl->SetFromSurface(false, 0);
            m.KlangWidthControl->SetFromSurface(false, 60);
            paneltest::Settle();
        }
    };
    // Per send after the copy: mode, send gain, send on, KLANG gain, unmute, azimuth, width (a
    // mono send keeps the width it had).
    struct tAfter {
        float Mode, Gain, On, KlangGain, KlangUnmute, Azimuth, Width;
    };
    const struct {
        const char* Copy;
        uint16_t Sub;
        int32_t Index;
        std::vector<tAfter> After;
    } copies[] = {
        {"levels and mutes", 18, 0,
         {{1, -10, 1, -10, 1, 0, 60}, {0, -5, 1, -5, 1, 0, 60}, {3, -20, 0, -20, 0, 0, 60}, {2, -3, 1, -3, 1, 0, 60}}},
        {"levels, mutes and pans", 19, 0,
         {{2, -10, 1, -10, 1, 45, 60}, {0, -5, 1, -5, 1, 22.5f, 60}, {2, -20, 0, -20, 0, -90, 180},
          {2, -3, 1, -3, 1, 0, 180}}},
        {"aux levels linked to KLANG", 10, ElementAuxCopiedToKlang,
         {{1, -10, 1, -10, 0, 0, 60}, {0, -5, 1, -5, 0, 0, 60}, {3, -20, 0, -20, 1, 0, 60}, {2, -3, 1, -3, 0, 0, 60}}},
        {"KLANG linked to the aux levels", 10, ElementKlangCopiedToAux,
         {{1, -30, 0, -30, 0, 0, 60}, {0, -5, 1, -40, 0, 0, 60}, {3, -6, 1, -6, 1, 0, 60}, {2, -12, 0, -12, 0, 0, 60}}},
    };
    for (const auto& c : copies) {
        prepare();
        Run(c.Sub, c.Sub == 10 ? 1 : 0, c.Index);
        for (size_t i = 0; i < std::size(sends); ++i) {
            const tAuxSendModule& m = FirstSend(Ch(sends[i].Type, sends[i].Number));
            const tAfter& a = c.After[i];
            SCOPED_TRACE(std::string(c.Copy) + ", " + sends[i].Name);
            EXPECT_FLOAT_EQ(m.KlangModeControl->OutputValue, a.Mode);
            EXPECT_FLOAT_EQ(m.GainControl->OutputValue, a.Gain);
            EXPECT_FLOAT_EQ(m.OnControl->OutputValue, a.On);
            EXPECT_FLOAT_EQ(m.KlangGainControl->OutputValue, a.KlangGain);
            EXPECT_FLOAT_EQ(m.KlangUnmuteControl->OutputValue, a.KlangUnmute);
            EXPECT_FLOAT_EQ(m.KlangAzimuthControl->OutputValue, a.Azimuth);
            EXPECT_FLOAT_EQ(m.KlangWidthControl->OutputValue, a.Width);
        }
    }
}

} // namespace

}  // namespace zx::test_KlangInterfaceTest
