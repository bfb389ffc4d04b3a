#pragma once
// A console for the delay, insert and filter modules: mono and stereo inputs, a stereo aux
// whose second leg is a buss, graphic EQs, solo busses, local input sockets that note their
// users and local output sockets that keep what they are given. Engine messages are
// recorded in order as their bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/EngineServices.h"
#include "foundation/Gangs.h"
#include "modules/DelayModule.h"
#include "modules/FiltersModule.h"
#include "modules/InputModules.h"
#include "modules/InsertModule.h"
#include "tests/TestConsole.h"
#include "tests/TestHex.h"
#include "tests/modules/ModuleFactoryTestSupport.h"
#include "tests/modules/RoutingTestSupport.h"

namespace zx::chaintest {

// Channels of the console (console type 21).
inline constexpr uint16_t MonoInput = 0x0100;     // engine channel 0
inline constexpr uint16_t StereoInput = 0x0104;   // engine channels 4 and 5
inline constexpr uint16_t StereoAux = 0x0502;     // its second leg is the buss StereoAuxLeg
inline constexpr uint16_t StereoAuxLeg = 0x0708;
inline constexpr uint16_t GraphicEQ = 0x1100;
inline constexpr uint16_t SoloBuss = 0x0B00;

// Route words of local sockets: input socket n is 0x1Cnn0000, output socket n 0x4Enn0000.
inline int32_t InputSocket(uint8_t n) { return static_cast<int32_t>(0x1C000000u | (uint32_t(n) << 16)); }
inline int32_t OutputSocket(uint8_t n) { return static_cast<int32_t>(0x4E000000u | (uint32_t(n) << 16)); }

// The processing modules with the test sockets.
class tChainFactory : public routingtest::tTestFactory {
public:
    std::unique_ptr<tModule> CreateModule(tChannel& Channel, const tControlID& ID) override {
        if (ID.Module == mtOutputSocket) return std::make_unique<routingtest::tTestOutputSocketModule>(&Channel, ID);
        return routingtest::tTestFactory::CreateModule(Channel, ID);
    }
};

class ChainFixture : public factorytest::ProcessingModulesFixture {
protected:
    void SetUp() override {
        ProcessingModulesFixture::SetUp();
        routingtest::tTestSocketModule::Refuse = false;
        tUpward<tEngineServices>::Register(&Rec);
        tUpward<tModuleFactory>::Register(&Factory);
        BuildConsole();
        Rec.Clear();
    }
    void TearDown() override {
        ProcessingModulesFixture::TearDown();
        routingtest::tTestSocketModule::Refuse = false;
        tUpward<tEngineServices>::Register(nullptr);
        tUpward<tModuleFactory>::Register(nullptr);
    }

    void BuildConsole() {
        ChooseModel(21, false);
        Session().Console = ::testsupport::NewConsole(::testsupport::ConsoleRecOf(
            {.Inputs = {4, 2}, .Auxes = {2, 1}, .Groups = {2}, .MatrixOutputs = 2, .MatrixInputs = 2, .GraphicEQs = 2}));
    }

    tChannel& Ch(uint16_t ID) {
        tChannel* ch = Session().Console->FindChannelID(ID);
        EXPECT_NE(ch, nullptr) << ID;
        return *ch;
    }
    template <class T> T& ModuleOf(uint16_t ID, uint8_t Type, uint8_t Band = 0) {
        auto* m = dynamic_cast<T*>(Ch(ID).FindModule(Type, Band));
        EXPECT_NE(m, nullptr) << ID << " " << int(Type) << " " << int(Band);
        return *m;
    }
    tInsertModule& Insert(uint16_t ID, uint8_t Band) { return ModuleOf<tInsertModule>(ID, mtInsert, Band); }
    tChannelDelayModule& Delay(uint16_t ID) { return ModuleOf<tChannelDelayModule>(ID, mtDelay); }
    tFiltersModule& Filters(uint16_t ID) { return ModuleOf<tFiltersModule>(ID, mtInputFilters); }
    routingtest::tTestSocketModule& InputSocketModule(uint8_t n) {
        auto* m = dynamic_cast<routingtest::tTestSocketModule*>(Ch(RouteChannelID(InputSocket(n))).Items(0));
        EXPECT_NE(m, nullptr);
        return *m;
    }
    // The route controller of the first module of a channel (a socket's source route).
    tController& SourceRouteOf(uint16_t ID) {
        tController* c = Ch(ID).Items(0)->FindController(0, 0);
        EXPECT_NE(c, nullptr);
        return *c;
    }

    // A change processed at once, as from a screen.
    static void Set(tController& C, float Value) { C.SetFromSurfaceNow(false, Value); }
    static void SetRoute(tController& C, int32_t Route) { Set(C, BitsSingle(Route)); }
    static int32_t RouteOf(const tController& C) { return SingleBits(C.OutputValue); }
    static std::string HeaderHex(const tEngineHeader& H) {
        const auto b = H.IDbytes();
        return ToHex(std::vector<uint8_t>(b.begin(), b.end()));
    }
    // The messages sent since the last call.
    std::vector<std::string> Sent() {
        std::vector<std::string> s = std::move(Rec.Sent);
        Rec.Clear();
        return s;
    }

    routingtest::tByteRecordingEngine Rec;
    tChainFactory Factory;
};

} // namespace zx::chaintest
