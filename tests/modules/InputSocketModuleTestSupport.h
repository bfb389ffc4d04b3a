#pragma once
// A console with the real input socket modules: every engine message (values, routes and
// data) recorded as its bytes in order, the I/O devices' calls and the external integration
// handler recorded as text.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ConsoleRacks.h"
#include "foundation/EngineServices.h"
#include "foundation/ExternalCalls.h"
#include "foundation/Gangs.h"
#include "foundation/IOCalls.h"
#include "foundation/IOServices.h"
#include "foundation/SocketMap.h"
#include "modules/InputModules.h"
#include "modules/InputSocketModule.h"
#include "tests/TestConsole.h"
#include "tests/TestHex.h"
#include "tests/modules/ModuleFactoryTestSupport.h"
#include "tests/modules/RoutingTestSupport.h"

namespace zx::sockettest {

// Value, route and data messages in one list, each as its header and data bytes in hex; the
// meter list's re-keying as "old -> new" header bytes.
class tSocketEngine : public routingtest::tByteRecordingEngine {
public:
    std::vector<std::string> Rekeyed;

    void SendData(const tEngineHeader& H, std::span<const uint8_t> D) override {
        const auto hb = H.IDbytes();
        std::vector<uint8_t> b(hb.begin(), hb.end());
        b.insert(b.end(), D.begin(), D.end());
        Sent.push_back(ToHex(b));
    }
    void ChangeAudioID(const tEngineHeader& Old, const tEngineHeader& New) override {
        Rekeyed.push_back(ToHex(Old.IDbytes()) + " -> " + ToHex(New.IDbytes()));
    }
};

// The I/O devices' side: "device <class>.<index> socket <n> ctrl <id> value <v>" and
// "kpx <rack>: <bytes>".
class tRecordingIO : public tIOCalls {
public:
    std::vector<std::string> Calls;

    void SendIODeviceControl(uint8_t PortClass, uint8_t PortIndex, float Value, int32_t SocketIndex,
                             uint8_t ControllerID) override {
        char b[96];
        std::snprintf(b, sizeof b, "device %u.%u socket %d ctrl %u value %g", unsigned(PortClass), unsigned(PortIndex),
                      int(SocketIndex), unsigned(ControllerID), double(Value));
        Calls.push_back(b);
    }
    void SendKPXBoxMessage(int32_t nRack, std::span<const uint8_t> Bytes) override {
        Calls.push_back("kpx " + std::to_string(nRack) + ": " + ToHex(std::vector<uint8_t>(Bytes.begin(), Bytes.end())));
    }
};

// The external integration handler: "<socket> <parameter> type <new> id <new> was <type> <id>".
class tRecordingExternal : public tExternalCalls {
public:
    std::vector<std::string> Calls;

    void ExternalSocketIntegrationChanged(tModule& Socket, tController& Controller, int32_t NewType, int32_t NewID,
                                          int32_t PreviousType, int32_t PreviousID) override {
        char b[128];
        std::snprintf(b, sizeof b, "%04X %u type %d id %08X was %d %08X", unsigned(Socket.ID.IDhi()),
                      unsigned(Controller.ID.Parameter), int(NewType), unsigned(NewID), int(PreviousType),
                      unsigned(PreviousID));
        Calls.push_back(b);
    }
};

// Sockets of the console (console type 21, 48 kHz): local inputs on port 28 (sockets 0..3 of
// each card mic inputs of type 22, 4..7 AES inputs of type 4), racks 1..4 on ports 29..32
// with 56 sockets each, outputs on ports 78 and 79..82.
inline constexpr uint16_t LocalInput0 = 0x1C00;
inline constexpr uint16_t MonoInput = 0x0100;   // engine channel 0
inline int32_t RouteTo(uint16_t ChannelID) { return static_cast<int32_t>(uint32_t(ChannelID) << 16); }

// The processing modules, with output sockets that keep what they are given and send nothing
// (their messages are not the input sockets' business).
class tSocketFactory : public tModuleFactory {
public:
    std::string ChannelModuleTypes(uint8_t ChannelType) override {
        return ProcessingModuleFactory().ChannelModuleTypes(ChannelType);
    }
    std::unique_ptr<tModule> CreateModule(tChannel& Channel, const tControlID& ID) override {
        if (ID.Module == mtOutputSocket) return std::make_unique<routingtest::tTestOutputSocketModule>(&Channel, ID);
        return ProcessingModuleFactory().CreateModule(Channel, ID);
    }
};

class SocketFixture : public factorytest::ProcessingModulesFixture {
protected:
    void SetUp() override {
        ProcessingModulesFixture::SetUp();
        tUpward<tEngineServices>::Register(&Rec);
        tUpward<tModuleFactory>::Register(&SocketFactory);
        ChooseModel(21, false);
        Session().Console = ::testsupport::NewConsole(
            ::testsupport::ConsoleRecOf({.Inputs = {4, 2}, .Auxes = {2}, .Groups = {2}, .MatrixOutputs = 2}));
        // Racks 1 to 4 stand at their defaults: online, not present.
        Rec.Clear();
    }
    void TearDown() override {
        ProcessingModulesFixture::TearDown();
        tUpward<tEngineServices>::Register(nullptr);
        tUpward<tModuleFactory>::Register(nullptr);
    }

    tChannel& Ch(uint16_t ID) {
        tChannel* ch = Session().Console->FindChannelID(ID);
        EXPECT_NE(ch, nullptr) << std::hex << ID;
        return *ch;
    }
    tInputSocketModule& Socket(uint16_t ID) {
        auto* m = dynamic_cast<tInputSocketModule*>(Ch(ID).Items(0));
        EXPECT_NE(m, nullptr) << std::hex << ID;
        return *m;
    }
    tController& Control(uint16_t SocketID, uint8_t Parameter) {
        tController* c = Socket(SocketID).FindController(0, Parameter);
        EXPECT_NE(c, nullptr) << std::hex << SocketID << " " << std::dec << int(Parameter);
        return *c;
    }
    tInputModule& Input(uint16_t ID) {
        auto* m = dynamic_cast<tInputModule*>(Ch(ID).FindModule(mtInput, 0));
        EXPECT_NE(m, nullptr);
        return *m;
    }

    // The main source route of an input channel's input module.
    tController& SourceRoute(uint16_t ID) { return *Input(ID).SourceRouteControl; }

    // A change processed at once, as from a screen.
    static void Set(tController& C, float Value) { C.SetFromSurfaceNow(false, Value); }
    static void SetRoute(tController& C, int32_t Route) { Set(C, BitsSingle(Route)); }
    static int32_t RouteOf(const tController& C) { return SingleBits(C.OutputValue); }
    static std::string HeaderHex(const tEngineHeader& H) { return ToHex(H.IDbytes()); }

    // The messages sent since the last call.
    std::vector<std::string> Sent() {
        std::vector<std::string> s = std::move(Rec.Sent);
        Rec.Clear();
        return s;
    }
    std::vector<std::string> IOSent() { return std::exchange(IO.Calls, {}); }

    tSocketEngine Rec;
    tSocketFactory SocketFactory;
    tRecordingIO IO;
    tUpwardOverride<tIOCalls> IOOverride{&IO};
    tRecordingExternal External;
    tUpwardOverride<tExternalCalls> ExternalOverride{&External};
};

} // namespace zx::sockettest
