#pragma once
// A small console of a model with Tamblor processing, its Tamblor modules and the pool, the
// pop-ups and remote meter reports they make, and every engine message as hex text.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "foundation/ChannelQueries.h"
#include "foundation/ConsoleLimits.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ControllerChanges.h"
#include "foundation/EngineServices.h"
#include "foundation/Gangs.h"
#include "modules/VantleModules.h"
#include "tests/modules/ModuleFactoryTestSupport.h"
#include "tests/TestConsole.h"
#include "tests/TestHex.h"
#include "tests/upward/ExternalCallsDouble.h"
#include "tests/upward/FormCallsDouble.h"

namespace zx::vantletest {

using Msgs = std::vector<std::string>;

// Whether Part appears in All, in order and without other messages between.
inline bool Contains(const Msgs& All, const Msgs& Part) {
    return std::search(All.begin(), All.end(), Part.begin(), Part.end()) != All.end();
}

// Channels of the test console (console type 21).
inline constexpr uint16_t Input0 = 0x0100;        // mono, engine channel 0
inline constexpr uint16_t Input1 = 0x0101;        // mono, engine channel 1
inline constexpr uint16_t Input2 = 0x0102;
inline constexpr uint16_t Input3 = 0x0103;
inline constexpr uint16_t StereoInput = 0x0104;   // engine channels 4 and 5
inline constexpr uint16_t Aux0 = 0x0500;          // mono aux output
inline constexpr uint16_t StereoAux = 0x0502;     // its second leg is a buss channel
inline constexpr uint16_t Group0 = 0x0600;
inline constexpr uint16_t Socket3 = 0x1C03;       // input socket 3 of rack 1

inline int32_t RouteOf(uint16_t ChannelID, uint8_t Leg = 0, uint8_t Module = 0) {
    return static_cast<int32_t>((static_cast<uint32_t>(ChannelID) << 16) | (uint32_t(Leg) << 8) | Module);
}
inline float RouteValue(uint16_t ChannelID, uint8_t Leg = 0, uint8_t Module = 0) {
    return BitsSingle(RouteOf(ChannelID, Leg, Module));
}

class VantleFixture : public factorytest::ProcessingModulesFixture {
protected:
    void SetUp() override {
        ProcessingModulesFixture::SetUp();
        factorytest::tTestSocketModule::Refuse = false;
        tUpward<tEngineServices>::Register(&Rec);
        tUpward<tModuleFactory>::Register(&TestFactory);
        Forms.OnShowWarning = [this](int32_t Screen, const std::string& Text) {
            Warnings.emplace_back(Screen, Text);
            return Shows;
        };
        External.OnReportRemoteMeter = [this](tController& Meter) { RemoteMeters.push_back(&Meter); };
        BuildConsole();
        SetVantleChannelsAvailable(VantleChannelLimit(21));
        Rec.Clear();
    }
    void TearDown() override {
        ProcessingModulesFixture::TearDown();
        factorytest::tTestSocketModule::Refuse = false;
        tUpward<tEngineServices>::Register(nullptr);
    }

    // Four mono and two stereo inputs, two mono auxes and a stereo one, two mono groups, a
    // matrix output.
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
    template <class T = tVantleModule> T& Module(uint16_t ID, uint8_t Type) {
        auto* m = dynamic_cast<T*>(Ch(ID).FindModule(Type, 0));
        EXPECT_NE(m, nullptr) << ID << " " << int(Type);
        return *m;
    }
    tVantlePreAmpModule& PreAmp(uint16_t ID) { return Module<tVantlePreAmpModule>(ID, mtTamblorPreAmp); }
    tVantleFiltersModule& Filters(uint16_t ID) { return Module<tVantleFiltersModule>(ID, mtTamblorFilters); }
    tVantleEQModule& EQ(uint16_t ID) { return Module<tVantleEQModule>(ID, mtTamblorEQ); }
    tVantleCompressorModule& Comp(uint16_t ID) { return Module<tVantleCompressorModule>(ID, mtTamblorDyn1); }
    tVantleGateModule& Gate(uint16_t ID) { return Module<tVantleGateModule>(ID, mtTamblorDyn2); }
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
    // The module's controller (Band, Parameter).
    static tController* C(tModule& M, uint8_t Band, uint8_t Parameter) {
        tController* c = M.FindController(Band, Parameter);
        EXPECT_NE(c, nullptr) << int(M.ID.Module) << " " << int(Band) << "/" << int(Parameter);
        return c;
    }
    // The queued inputs processed and the change bits cleared.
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
    // Only the messages of the Tamblor chain: those of its engine modules (22..26) and the
    // routes into and out of an insertion point (engine module 10, address 3).
    Msgs ChainSent() {
        Msgs out;
        for (const std::string& s : Sent()) {
            const std::vector<uint8_t> b = Hex(s);
            const bool chain = b[3] >= 0x16 && b[3] <= 0x1a;
            const bool route = b.size() == 16 && b[3] == 0x0a && (b[4] & 0x0f) == 3;
            if (chain || route) out.push_back(s);
        }
        return out;
    }

    factorytest::tByteRecordingEngine Rec;
    factorytest::tTestFactory TestFactory;
    // The warning pop-ups asked for (by screen; ShowWarning answers Shows) and the meters
    // reported to the remote-control interface.
    ::testsupport::tFormCallsDouble Forms;
    ::testsupport::tExternalCallsDouble External;
    std::vector<std::pair<int32_t, std::string>> Warnings;
    bool Shows = true;
    std::vector<tController*> RemoteMeters;
};

} // namespace zx::vantletest
