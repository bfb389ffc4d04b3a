#pragma once
// A console with the processing modules whose output sockets and panners are stand-ins:
// the sockets keep the feeding channel's list of output sockets as the output socket module
// does and answer the signal of a local output; the panners give set coefficients. The
// calls into surfaces, links and the plug-in rack are recorded as text.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/EngineServices.h"
#include "foundation/ExternalCalls.h"
#include "foundation/LinkCalls.h"
#include "foundation/SurfaceCalls.h"
#include "modules/AutomationModule.h"
#include "modules/InputModules.h"
#include "modules/OutputModule.h"
#include "tests/modules/ModuleFactoryTestSupport.h"
#include "tests/TestConsole.h"
#include "tests/TestHex.h"

namespace zx::outputtest {

// Local output sockets (port 78) of the test console: socket n is channel 0x4E00 + n.
inline constexpr uint16_t LocalOut0 = 0x4E00;
inline int32_t SocketRoute(uint16_t SocketID) { return static_cast<int32_t>(uint32_t(SocketID) << 16); }

// An output socket: its source route (parameter 0) feeds it; a route from a channel's main
// output is filed in that channel's list of output sockets, and taken off when it goes.
class tTestOutputSocket : public tModule {
public:
    using tModule::tModule;
    // Every source route value it was given, in order.
    std::vector<int32_t> Routes;
    static inline bool Refuse = false;

    void ProcessOutput(tController& C) override {
        if (C.ID.Parameter != 0) return;
        const int32_t before = SingleBits(C.PrevOutputValue), now = SingleBits(C.OutputValue);
        if (now > 0 && Refuse) {
            C.SetOutputValue(true, false, 0.0f);
            return;
        }
        Routes.push_back(now);
        const int32_t entry = SocketRoute(Channel()->DataRec.ID);
        if (before > 0 && (before & 0xFFFF) == 0)
            if (tChannel* from = Console()->FindChannelID(RouteChannelID(before)); from && from->OutputSockets)
                if (const int i = from->OutputSockets->IndexOf(entry); i >= 0) from->OutputSockets->Delete(i);
        if (now > 0 && (now & 0xFFFF) == 0)
            if (tChannel* from = Console()->FindChannelID(RouteChannelID(now)); from && from->OutputSockets)
                if (from->OutputSockets->IndexOf(entry) < 0) from->OutputSockets->Add(entry);
    }
    // The signal of a local output: 206, module 9, band 11, the socket index.
    tEngineHeader ResultSignalID() const override {
        tEngineHeader h;
        InitEngineHeaderBytes(206, 9, 0, h, 0, ID.Channel);
        h.Band = 11;
        return h;
    }
};

// A panner with set coefficients; notes the output module it is told of.
class tTestPanner : public tModule {
public:
    using tModule::tModule;
    float Left = 1, Right = 1;
    tModule* Output = nullptr;
    float LeftCoefficient() const override { return Left; }
    float RightCoefficient() const override { return Right; }
    void SetOutputModule(tModule* O) override { Output = O; }
};

class tTestFactory : public tModuleFactory {
public:
    std::string ChannelModuleTypes(uint8_t ChannelType) override {
        return ProcessingModuleFactory().ChannelModuleTypes(ChannelType);
    }
    std::unique_ptr<tModule> CreateModule(tChannel& Channel, const tControlID& ID) override {
        if (ID.Module == mtOutputSocket) return std::make_unique<tTestOutputSocket>(&Channel, ID);
        if (ID.Module == mtPanner) return std::make_unique<tTestPanner>(&Channel, ID);
        return ProcessingModuleFactory().CreateModule(Channel, ID);
    }
};

// The calls into the surfaces, links and outside devices, as text.
class tRecordingUpwardCalls : public tSurfaceCalls, public tLinkCalls, public tExternalCalls {
public:
    std::vector<std::string> Calls;
    const tSubscription Meters = OutputMetersChanged().Subscribe(
        [this](tChannel& Channel) { Calls.push_back("OutputMetersChanged " + std::to_string(Channel.DataRec.ID)); });
    void SendRemoteDLLMeterMapping() override { Calls.push_back("SendRemoteDLLMeterMapping"); }
    void WavesOutputConnected(int32_t SocketNumber, int32_t Mode) override {
        Calls.push_back("WavesOutputConnected " + std::to_string(SocketNumber) + " " + std::to_string(Mode));
    }
    std::vector<std::string> Take() {
        std::vector<std::string> c = std::move(Calls);
        Calls.clear();
        return c;
    }
};

class OutputFixture : public factorytest::ProcessingModulesFixture {
protected:
    void SetUp() override {
        ProcessingModulesFixture::SetUp();
        tTestOutputSocket::Refuse = false;
        tUpward<tModuleFactory>::Register(&TestFactory);
    }
    void TearDown() override {
        ProcessingModulesFixture::TearDown();
        tTestOutputSocket::Refuse = false;
    }

    // Console type 21: four mono and two stereo inputs, a five-signal input, two mono and a
    // stereo aux, two mono and a stereo group, two matrix outputs.
    tConsole& BuildConsole() {
        ChooseModel(21, false);
        Session().Console = ::testsupport::NewConsole(::testsupport::ConsoleRecOf(
            {.Inputs = {4, 2, 0, 0, 1}, .Auxes = {2, 1}, .Groups = {2, 1}, .MatrixOutputs = 2, .MatrixInputs = 2}));
        Engine.Messages.clear();
        return *Session().Console;
    }
    tChannel& Ch(uint16_t ID) {
        tChannel* ch = Session().Console->FindChannelID(ID);
        EXPECT_NE(ch, nullptr) << std::hex << ID;
        return *ch;
    }
    tOutputModule& Out(uint16_t ID) {
        auto* m = dynamic_cast<tOutputModule*>(Ch(ID).OutputModule);
        EXPECT_NE(m, nullptr) << std::hex << ID;
        return *m;
    }
    tTestOutputSocket& Socket(uint16_t ID) {
        auto* m = dynamic_cast<tTestOutputSocket*>(Ch(ID).Items(0));
        EXPECT_NE(m, nullptr) << std::hex << ID;
        return *m;
    }
    // The route a socket is fed from.
    int32_t SourceOf(uint16_t SocketID) { return ControllerRoute(Ch(SocketID).Items(0)->FindController(0, 0)); }
    std::vector<int32_t> OutputSockets(uint16_t ID) {
        std::vector<int32_t> v;
        for (int i = 0; i < Ch(ID).OutputSockets->Count(); ++i) v.push_back(Ch(ID).OutputSockets->Items(i));
        return v;
    }
    std::vector<std::string> Sent() { return factorytest::TakeSent(Engine); }
    // A change processed at once, as the controller queue does it.
    static void Set(tController& c, float v) { c.SetFromSurfaceNow(false, v); }
    static void SetRoute(tController& c, int32_t Route) { c.SetFromSurfaceNow(false, BitsSingle(Route)); }

    tTestFactory TestFactory;
};

} // namespace zx::outputtest
