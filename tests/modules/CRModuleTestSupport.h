#pragma once
// A console for the control room and the monitor matrix (console type 21: mono and stereo
// inputs, auxes, groups, solo busses, the monitoring channel, local and internal sockets).
// Input sockets note their users; output sockets note their switching and answer with the
// headers of the real output sockets; the snapshot, surface, link and session calls and the
// speaker and snapshot commands are recorded in one list. Engine messages are recorded in
// order as their bytes, and the expected ones are built from the message layouts below.
#include <array>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/EngineServices.h"
#include "foundation/Gangs.h"
#include "foundation/MonitorMatrix.h"
#include "foundation/MonitorSources.h"
#include "modules/CRModule.h"
#include "modules/SnapshotRecallCalls.h"
#include "tests/TestConsole.h"
#include "tests/TestHex.h"
#include "tests/modules/ModuleFactoryTestSupport.h"
#include "tests/modules/RoutingTestSupport.h"
#include "tests/upward/LinkCallsDouble.h"
#include "tests/upward/SessionCallsDouble.h"
#include "tests/upward/SnapshotCallsDouble.h"
#include "tests/upward/SurfaceCallsDouble.h"

namespace zx::crtest {

inline constexpr uint16_t MonitoringChannel = 0x0800;
inline constexpr uint16_t SoloBuss1 = 0x0B00;

// Route words of sockets: local input n 0x1Cnn0000, local output n 0x4Enn0000, internal
// output n 0x4Dnn0000.
inline int32_t InputSocket(uint8_t n) { return static_cast<int32_t>(0x1C000000u | (uint32_t(n) << 16)); }
inline int32_t OutputSocket(uint8_t n) { return static_cast<int32_t>(0x4E000000u | (uint32_t(n) << 16)); }

// What the test doubles were asked, in order.
inline std::vector<std::string>& CallLog() {
    static std::vector<std::string> log;
    return log;
}

// An output socket: keeps its source route and sends nothing for it, notes its switching.
// Its headers are those of the output socket module: Band 11, Channel the socket index (on
// port 77 sockets 0, 1 on 26, 27 and sockets 2, 3 on 24, 25), Module 9 for the source route
// and 11 for the rest; the result is the source-route header with Parameter 206.
class tCRTestOutputSocket : public tModule {
public:
    using tModule::tModule;
    void ProcessOutput(tController&) override {}
    void SwitchActive(bool IsActive) override {
        char b[32];
        std::snprintf(b, sizeof b, "%s %04x", IsActive ? "active" : "inactive", ID.IDhi());
        CallLog().push_back(b);
    }
    tEngineHeader GetEngineHeader(const tControlID& C, int32_t) const override {
        uint16_t channel = ID.Channel;
        if (ID.ChannelType == ctInternalSocketOutputs) channel = static_cast<uint16_t>(ID.Channel < 2 ? 26 + ID.Channel : 22 + ID.Channel);
        tEngineHeader h;
        InitEngineHeaderBytes(C.Parameter, C.Parameter == 0 ? 9 : 11, 11, h, 0, channel);
        return h;
    }
    tEngineHeader ResultSignalID() const override {
        tControlID id = ID;
        id.Parameter = 0;
        tEngineHeader h = GetEngineHeader(id, 0);
        h.Parameter = 206;
        return h;
    }
};

class tCRFactory : public routingtest::tTestFactory {
public:
    std::unique_ptr<tModule> CreateModule(tChannel& Channel, const tControlID& ID) override {
        if (ID.Module == mtOutputSocket) return std::make_unique<tCRTestOutputSocket>(&Channel, ID);
        return routingtest::tTestFactory::CreateModule(Channel, ID);
    }
};

class CRFixture : public factorytest::ProcessingModulesFixture {
protected:
    void SetUp() override {
        ProcessingModulesFixture::SetUp();
        CallLog().clear();
        tUpward<tEngineServices>::Register(&Rec);
        tUpward<tModuleFactory>::Register(&Factory);
        Snapshots.OnTakeConsoleSnapshot = [] {
            CallLog().push_back("take snapshot");
            return std::make_unique<tHeldSnapshot>();
        };
        Snapshots.OnRecallConsoleSnapshot = [](tHeldSnapshot&) {
            CallLog().push_back(std::string("recall snapshot") + (EngineState().EngineMessagesHeld ? " held" : ""));
        };
        Snapshots.OnCurrentSnapshotIndex = [this] { return CurrentSnapshot; };
        Snapshots.OnSetlistCurrentSnapshotIndex = [this] { return SetlistCurrentSnapshot; };
        Snapshots.OnRestoreCurrentSnapshotIndex = [this](int32_t Index, int32_t SetlistIndex) {
            CurrentSnapshot = Index;
            SetlistCurrentSnapshot = SetlistIndex;
            CallLog().push_back("restore index " + std::to_string(Index) + " " + std::to_string(SetlistIndex));
        };
        InfoBars = EngineOfflineChanged().Subscribe([] { CallLog().push_back("info bars"); });
        Links.OnWaitEngineAcknowledgeAny = [](uint32_t ms) { CallLog().push_back("wait " + std::to_string(ms)); };
        SessionCallsDouble.OnProgramExitCode = [this] { return ExitCode; };
        ChooseModel(21, false);
        Session().Console = ::testsupport::NewConsole(
            ::testsupport::ConsoleRecOf({.Inputs = {4, 2}, .Auxes = {2, 1}, .Groups = {2}}));
        // The speaker commands of the monitoring screens switch a set's flags.
        auto flag = [](uint8_t Bit) {
            return [Bit](tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
                CallLog().push_back("command 1602/" + std::to_string(SubID) + " " + std::to_string(Index) + " " +
                                    std::to_string(Value) + (ToNetwork ? " net" : ""));
                if (tSpeakers* s = SpeakerSets().Speakers(Index))
                    s->OnFlags = static_cast<uint8_t>(Value ? (s->OnFlags | Bit) : (s->OnFlags & ~Bit));
            };
        };
        CommandList().CreateItem(1602, 8, "Speaker insert", 0, flag(sfInsertOn), 0, 1);
        CommandList().CreateItem(1602, 14, "Speaker delay", 0, flag(sfDelayOn), 0, 1);
        CommandList().CreateItem(
            1800, 187, "Change Surface Snapshot", 0,
            [](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool) {
                CallLog().push_back("command 1800/187 " + std::to_string(Index) + " " + std::to_string(Value));
            },
            -1, 10000);
        Rec.Clear();
    }
    void TearDown() override {
        ProcessingModulesFixture::TearDown();
        tUpward<tEngineServices>::Register(nullptr);
        tUpward<tModuleFactory>::Register(nullptr);
        CallLog().clear();
    }

    tChannel& Ch(uint16_t ID) {
        tChannel* ch = Session().Console->FindChannelID(ID);
        EXPECT_NE(ch, nullptr) << ID;
        return *ch;
    }
    tCRModule& CR() {
        auto* m = dynamic_cast<tCRModule*>(Ch(MonitoringChannel).FindModule(mtCR, 0));
        EXPECT_NE(m, nullptr);
        return *m;
    }
    routingtest::tTestSocketModule& InputSocketModule(uint8_t n) {
        auto* m = dynamic_cast<routingtest::tTestSocketModule*>(Ch(0x1C00 + n).Items(0));
        EXPECT_NE(m, nullptr);
        return *m;
    }
    // The source route of a socket (its first module's route controller).
    int32_t SourceRouteOf(uint16_t ID) { return SingleBits(Ch(ID).Items(0)->FindController(0, 0)->OutputValue); }

    // A monitor source on a source button, its legs fed by the signals.
    tAudioSource& AddSource(uint8_t Mode, uint8_t Button, std::vector<int32_t> Signals) {
        auto s = std::make_unique<tAudioSource>(Mode);
        s->AssignedButton = Button;
        for (size_t i = 0; i < Signals.size() && i < static_cast<size_t>(s->Count()); ++i)
            s->Items(static_cast<int>(i))->SignalID = Signals[i];
        tAudioSource& r = *s;
        MonitorSources().Add(std::move(s));
        return r;
    }
    // A speaker set on a speaker button, its outputs on the sockets.
    tSpeakers& AddSpeakers(uint8_t Mode, uint8_t Button, std::vector<int32_t> Outputs) {
        auto s = std::make_unique<tSpeakers>(Mode);
        s->AssignedButton = Button;
        for (size_t i = 0; i < Outputs.size() && i < s->SpeakerData.size(); ++i) s->SpeakerData[i].OutputRoute = Outputs[i];
        tSpeakers& r = *s;
        SpeakerSets().Add(std::move(s));
        return r;
    }

    // A change processed at once, as from a screen.
    static void Set(tController& C, float Value) { C.SetFromSurfaceNow(false, Value); }
    // The messages sent since the last call.
    std::vector<std::string> Sent() {
        std::vector<std::string> s = std::move(Rec.Sent);
        Rec.Clear();
        return s;
    }
    std::vector<std::string> Calls() {
        std::vector<std::string> c = std::move(CallLog());
        CallLog().clear();
        return c;
    }

    routingtest::tByteRecordingEngine Rec;
    tCRFactory Factory;
    ::testsupport::tSnapshotCallsDouble Snapshots;
    ::testsupport::tSurfaceCallsDouble Surfaces;
    ::testsupport::tLinkCallsDouble Links;
    ::testsupport::tSessionCallsDouble SessionCallsDouble;
    tSubscription InfoBars;
    // What the snapshot and session doubles answer.
    int32_t CurrentSnapshot = -1, SetlistCurrentSnapshot = -1;
    int32_t ExitCode = 0;
};

// ---- The messages, as their layouts say ----

// A 16-bit word as two hex bytes, low first.
inline std::string Word(uint32_t v) {
    char b[8];
    std::snprintf(b, sizeof b, "%02x %02x", v & 0xFF, (v >> 8) & 0xFF);
    return b;
}

// Single-precision values.
inline constexpr const char* Zero = "00 00 00 00";
inline constexpr const char* Unity = "00 00 80 3f";

// The matrix: input route (0/8), node off (37/8) and node gain (36/8) of input n (1..64) at
// output o, output gain (33/16, selector 3) and output delay (8/19, selector 3).
inline std::string InputRoute(int n, const std::string& Source) { return "00 00 00 08 00 00 " + Word(n - 1) + " " + Source; }
inline std::string Unrouted(int n) { return InputRoute(n, "00 00 00 00 00 00 00 00"); }
inline std::string NodeOff(int n, int o, bool Off) {
    return "00 00 25 08 " + Word(o) + " " + Word(n - 1) + (Off ? " 01 00 00 00" : " 00 00 00 00");
}
inline std::string NodeGain(int n, int o, const std::string& Gain) { return "00 00 24 08 " + Word(o) + " " + Word(n - 1) + " " + Gain; }
// The pair a node is sent as.
inline std::vector<std::string> Node(int n, int o, const std::string& Gain) {
    return {NodeOff(n, o, Gain == Zero), NodeGain(n, o, Gain)};
}
// Every node of input n off (outputs 0..15).
inline std::vector<std::string> ClearedNodes(int n) {
    std::vector<std::string> v;
    for (int o = 0; o < 16; ++o)
        for (const std::string& m : Node(n, o, Zero)) v.push_back(m);
    return v;
}
inline std::string OutputGain(int o, const std::string& Gain) { return "00 00 21 10 00 30 " + Word(o) + " " + Gain; }
inline std::string OutputDelay(int o, const std::string& Delay) { return "00 00 08 13 00 30 " + Word(o) + " " + Delay; }
// Engine message 25 (0 before a batch, 1 after).
inline std::string Message25(int v) { return std::string("00 00 19 00 00 00 00 00 0") + char('0' + v) + " 00 00 00"; }

// Appends messages.
inline void Add(std::vector<std::string>& To, const std::vector<std::string>& More) {
    To.insert(To.end(), More.begin(), More.end());
}

// A stereo source on inputs 1 and 2, fed by input sockets 0 and 1, let go and connected
// again: its legs' gains (leg L to outputs 0 and 1, then leg R) are the last four nodes.
inline std::vector<std::string> ReconnectedStereoSource(const std::array<const char*, 4>& Gains) {
    const auto socket = [](int n) { return "00 00 ce 09 0b 00 " + Word(static_cast<uint32_t>(n)); };
    std::vector<std::string> v = {Unrouted(1)};
    Add(v, ClearedNodes(1));
    v.push_back(Unrouted(2));
    Add(v, ClearedNodes(2));
    v.push_back(InputRoute(1, socket(0)));
    v.push_back(InputRoute(2, socket(1)));
    for (int i = 0; i < 4; ++i) Add(v, Node(1 + i / 2, i % 2, Gains[static_cast<size_t>(i)]));
    return v;
}

} // namespace zx::crtest
