#pragma once
// A console with the real output socket modules: every engine message (values and routes)
// recorded as its bytes in order, the I/O devices' calls and the information pop-ups as
// text. The input sockets are stand-ins that address their signal as local inputs do and
// end a copy as the real ones do.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/EngineServices.h"
#include "foundation/Gangs.h"
#include "foundation/IOCalls.h"
#include "foundation/IOServices.h"
#include "foundation/SocketMap.h"
#include "modules/OutputSocketModule.h"
#include "tests/TestConsole.h"
#include "tests/TestHex.h"
#include "tests/modules/ModuleFactoryTestSupport.h"
#include "tests/modules/RoutingTestSupport.h"
#include "tests/upward/FormCallsDouble.h"

namespace zx::outsockettest {

inline int32_t RouteTo(uint16_t ChannelID) { return static_cast<int32_t>(uint32_t(ChannelID) << 16); }

// An input socket whose signal is parameter 0, module 0, band 11, channel = socket index and
// whose result is that with parameter 206 and module 9 (as a local input's). Its other
// controls have no address. Clearing its copy-to route clears the destination's "copy
// source route", as the real socket does; it notes every ProcessOutput by parameter.
class tStandInInputSocket : public routingtest::tTestSocketModule {
public:
    using tTestSocketModule::tTestSocketModule;
    std::vector<uint8_t> Processed;
    int32_t MeterRefreshes = 0;

    tEngineHeader GetEngineHeader(const tControlID& C, int32_t) const override {
        tEngineHeader h;
        if (C.Parameter != 0) return h;
        h.Band = 11;
        h.Channel = C.Channel;
        return h;
    }
    void ProcessOutput(tController& C) override {
        Processed.push_back(C.ID.Parameter);
        if (C.ID.Parameter != 254) return;
        const int32_t previous = SingleBits(C.PrevOutputValue);
        tChannel* dest = previous != 0 ? Session().Console->FindChannelID(uint16_t(uint32_t(previous) >> 16)) : nullptr;
        if (tController* copied = dest ? dest->FindController(mtOutputSocket, 0, 226) : nullptr)
            copied->DirectInput(0, 0.0f);
    }
    void RefreshSocketMeter() override { ++MeterRefreshes; }
};

class tOutSocketFactory : public tModuleFactory {
public:
    std::string ChannelModuleTypes(uint8_t ChannelType) override {
        return ProcessingModuleFactory().ChannelModuleTypes(ChannelType);
    }
    std::unique_ptr<tModule> CreateModule(tChannel& Channel, const tControlID& ID) override {
        if (ID.Module == mtInputSocket) return std::make_unique<tStandInInputSocket>(&Channel, ID);
        return ProcessingModuleFactory().CreateModule(Channel, ID);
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

// Console type 21, 48 kHz, four mono and two stereo inputs. Racks 1..4 stand at their
// defaults (online, not present); Prepare may change the rack table once the console is
// made.
class OutputSocketFixture : public factorytest::ProcessingModulesFixture {
protected:
    void SetUp() override {
        ProcessingModulesFixture::SetUp();
        tUpward<tEngineServices>::Register(&Rec);
        tUpward<tModuleFactory>::Register(&Factory);
        Forms.OnShowInformation = [this](const std::string& Text, int32_t Screen) {
            Popups.push_back(std::to_string(Screen) + ": " + Text);
        };
        Build();
    }
    void TearDown() override {
        ProcessingModulesFixture::TearDown();
        tUpward<tEngineServices>::Register(nullptr);
        tUpward<tModuleFactory>::Register(nullptr);
    }

    void Build(const std::function<void()>& Prepare = {}) {
        FreeConsole();
        ChooseModel(21, false);
        Session().Console = ::testsupport::NewConsole(::testsupport::ConsoleRecOf({.Inputs = {4, 2}, .Auxes = {2}}));
        if (Prepare) Prepare();
        Rec.Clear();
    }

    tChannel& Ch(uint16_t ID) {
        tChannel* ch = Session().Console->FindChannelID(ID);
        EXPECT_NE(ch, nullptr) << std::hex << ID;
        return *ch;
    }
    tOutputSocketModule& Out(uint16_t ID) {
        auto* m = dynamic_cast<tOutputSocketModule*>(Ch(ID).Items(0));
        EXPECT_NE(m, nullptr) << std::hex << ID;
        return *m;
    }
    tStandInInputSocket& In(uint16_t ID) {
        auto* m = dynamic_cast<tStandInInputSocket*>(Ch(ID).Items(0));
        EXPECT_NE(m, nullptr) << std::hex << ID;
        return *m;
    }
    tController& Control(uint16_t SocketID, uint8_t Parameter) {
        tController* c = Ch(SocketID).Items(0)->FindController(0, Parameter);
        EXPECT_NE(c, nullptr) << std::hex << SocketID << " " << std::dec << int(Parameter);
        return *c;
    }

    // A change processed at once, as from a screen.
    static void Set(tController& C, float Value) { C.SetFromSurfaceNow(false, Value); }
    static void SetRoute(tController& C, int32_t Route) { Set(C, BitsSingle(Route)); }
    static int32_t RouteOf(const tController& C) { return SingleBits(C.OutputValue); }
    static std::string HeaderHex(const tEngineHeader& H) { return ToHex(H.IDbytes()); }

    // The messages sent since the last call.
    std::vector<std::string> Sent() { return std::exchange(Rec.Sent, {}); }
    std::vector<std::string> IOSent() { return std::exchange(IO.Calls, {}); }

    routingtest::tByteRecordingEngine Rec;
    tOutSocketFactory Factory;
    tRecordingIO IO;
    tUpwardOverride<tIOCalls> IOOverride{&IO};
    ::testsupport::tFormCallsDouble Forms;
    std::vector<std::string> Popups;
};

} // namespace zx::outsockettest
