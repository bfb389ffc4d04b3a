#pragma once
// A small console with the processing modules and test sockets, its compressors and gates,
// and every engine message as hex text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/ChannelQueries.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ControllerChanges.h"
#include "foundation/EngineServices.h"
#include "foundation/Gangs.h"
#include "modules/DynamicsModules.h"
#include "modules/ModuleMachinery.h"
#include "tests/modules/ModuleFactoryTestSupport.h"
#include "tests/TestConsole.h"
#include "tests/TestHex.h"

namespace zx::dyntest {

using Msgs = std::vector<std::string>;

// Channels of the test console (console type 21, bus mode 0).
inline constexpr uint16_t Input0 = 0x0100;        // mono, engine channel 0
inline constexpr uint16_t Input1 = 0x0101;        // mono, engine channel 1
inline constexpr uint16_t Input2 = 0x0102;        // mono, engine channel 2
inline constexpr uint16_t StereoInput = 0x0104;   // engine channels 4 and 5
inline constexpr uint16_t Aux0 = 0x0500;          // mono aux output
inline constexpr uint16_t StereoAux = 0x0502;     // its second leg is a buss channel
inline constexpr uint16_t Socket3 = 0x1C03;       // input socket 3 of rack 1

// Route words: the source channel ID in the top 16 bits.
inline int32_t RouteOf(uint16_t ChannelID, uint8_t Member = 0) {
    return static_cast<int32_t>((static_cast<uint32_t>(ChannelID) << 16) | (uint32_t(Member) << 8));
}
inline float RouteValue(uint16_t ChannelID, uint8_t Member = 0) { return BitsSingle(RouteOf(ChannelID, Member)); }

class DynamicsFixture : public factorytest::ProcessingModulesFixture {
protected:
    void SetUp() override {
        ProcessingModulesFixture::SetUp();
        factorytest::tTestSocketModule::Refuse = false;
        tUpward<tEngineServices>::Register(&Rec);
        tUpward<tModuleFactory>::Register(&TestFactory);
        BuildConsole();
        Rec.Clear();
    }
    void TearDown() override {
        ProcessingModulesFixture::TearDown();
        factorytest::tTestSocketModule::Refuse = false;
        tUpward<tEngineServices>::Register(nullptr);
    }

    // Four mono and two stereo inputs, two mono auxes and a stereo one, two mono groups.
    void BuildConsole() {
        ChooseModel(21, false);
        Session().Console = ::testsupport::NewConsole(
            ::testsupport::ConsoleRecOf({.Inputs = {4, 2}, .Auxes = {2, 1}, .Groups = {2}, .MatrixOutputs = 1}));
    }

    tChannel& Ch(uint16_t ID) {
        tChannel* ch = Session().Console->FindChannelID(ID);
        EXPECT_NE(ch, nullptr) << ID;
        return *ch;
    }
    tCompressorModule& Comp(uint16_t ID) {
        auto* m = dynamic_cast<tCompressorModule*>(Ch(ID).FindModule(mtDynamics, 0));
        EXPECT_NE(m, nullptr) << ID;
        return *m;
    }
    tGateModule& Gate(uint16_t ID) {
        auto* m = dynamic_cast<tGateModule*>(Ch(ID).FindModule(mtDynamics, 1));
        EXPECT_NE(m, nullptr) << ID;
        return *m;
    }
    factorytest::tTestSocketModule& Socket(uint16_t ID) {
        auto* m = dynamic_cast<factorytest::tTestSocketModule*>(Ch(ID).Items(0));
        EXPECT_NE(m, nullptr) << ID;
        return *m;
    }

    // A change processed at once, as the controller queue does it; the change bits of an
    // earlier change are gone by then.
    static void Set(tController* c, float v) {
        ASSERT_NE(c, nullptr);
        c->Changes = 0;
        c->DirectInput(0, v);
    }
    // The queued inputs processed and the change bits cleared, as the console's change
    // processing does between changes.
    static void Settle() {
        ProcessInputQueue();
        while (ProcessControllerChanges()) {
        }
    }
    // The messages sent since the last call.
    Msgs Sent() {
        Msgs out = Rec.Sent;
        Rec.Clear();
        return out;
    }
    // Only the messages whose Parameter and Module bytes are these.
    Msgs SentOf(uint8_t Parameter, uint8_t Module = 3) {
        Msgs out;
        for (const std::string& s : Sent()) {
            const std::vector<uint8_t> b = Hex(s);
            if (b[2] == Parameter && b[3] == Module) out.push_back(s);
        }
        return out;
    }

    factorytest::tByteRecordingEngine Rec;
    factorytest::tTestFactory TestFactory;
};

} // namespace zx::dyntest
