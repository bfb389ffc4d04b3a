#pragma once
// The processing modules with the effects registered over them, FX channels outside any
// console, and the engine messages they send as hex.
#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <string>
#include <vector>

#include "effects/EffectsWiring.h"
#include "effects/FXModules.h"
#include "effects/FXPrograms.h"
#include "effects/SharcFXResources.h"
#include "foundation/ConsoleLimits.h"
#include "tests/modules/ModuleFactoryTestSupport.h"

namespace zx::effectstest {

using Msgs = std::vector<std::string>;

class EffectsFixture : public factorytest::ProcessingModulesFixture {
protected:
    void SetUp() override {
        ProcessingModulesFixture::SetUp();
        RegisterEffects();
    }
    void TearDown() override {
        Modules.clear();
        Channels.clear();
        ProcessingModulesFixture::TearDown();
    }

    // FX channel k with the effect module of the program number; the fixture owns both.
    template <class M = tFXModule> M& MakeFX(uint8_t Program, uint8_t StereoMode = 2, uint8_t k = 0) {
        Channels.push_back(MakeChannel(static_cast<uint16_t>(ctFX * 256 + k), StereoMode));
        tControlID id;
        id.Module = mtFX;
        id.Band = Program;
        id.Channel = k;
        id.ChannelType = ctFX;
        Modules.push_back(CreateFXModule(*Channels.back(), id));
        M* m = dynamic_cast<M*>(Modules.back().get());
        EXPECT_NE(m, nullptr) << "program " << int(Program);
        Engine.Messages.clear();
        return *m;
    }
    tChannel& LastChannel() { return *Channels.back(); }

    // The controller's new value and its output, as a change from the surface ends.
    static void Set(tModule& M, tController& C, float v) {
        C.SetOutputValue(true, false, v);
        M.ProcessOutput(C);
    }
    static tController& Ctl(tModule& M, uint8_t Parameter, uint8_t Band = 0) {
        tController* c = M.FindController(Band, Parameter);
        EXPECT_NE(c, nullptr) << int(Parameter) << "/" << int(Band);
        return *c;
    }
    Msgs Sent() { return factorytest::TakeSent(Engine); }
    // The value of a message taken by Sent, as a float.
    static float FloatOf(const std::string& Message) {
        const std::vector<uint8_t> b = Hex(Message);
        return std::bit_cast<float>(uint32_t(b.at(8)) | uint32_t(b.at(9)) << 8 | uint32_t(b.at(10)) << 16 |
                                    uint32_t(b.at(11)) << 24);
    }

    std::vector<std::unique_ptr<tChannel>> Channels;
    std::vector<std::unique_ptr<tModule>> Modules;
};

} // namespace zx::effectstest
