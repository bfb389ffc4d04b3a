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

#include "effects/EffectPresets.h"

namespace zx::effectstest {

// The preset list as a table of what each preset was made from.
class tRecordingPresetList : public tFXPresetList {
public:
    struct tPreset {
        tFXPresetFields Fields;
        std::string Title;           // of the source channel
        std::string ModuleClass;     // of the source's effect module
        float ResourceValue = 0;     // its "fx resource" controller
        int32_t Controllers = 0;
        int32_t RackType = -1;
    };
    std::vector<tPreset> Presets;
    std::vector<std::string> Recalled;

    int32_t Count() override { return static_cast<int32_t>(Presets.size()); }
    uint16_t FXResource(int32_t i) override { return Valid(i) ? Presets[size_t(i)].Fields.FXResource : 0; }
    uint8_t LockFlag(int32_t i) override { return Valid(i) ? Presets[size_t(i)].Fields.LockFlag : 0; }
    std::string Name(int32_t i) override { return Valid(i) ? Presets[size_t(i)].Fields.Name : ""; }
    void PutPreset(int32_t Index, tChannel& Source, const tFXPresetFields& Fields) override {
        tPreset p;
        p.Fields = Fields;
        p.Title = Source.DataRec.Title.str();
        if (const tModule* m = Source.FindFirstModule(mtFX)) {
            p.ModuleClass = m->ClassName();
            p.Controllers = m->Count();
            if (const tController* c = m->FindController(0, 128)) p.ResourceValue = c->OutputValue;
        }
        if (Index < 0) Presets.push_back(p);
        else Presets.at(size_t(Index)) = p;
    }
    bool RecallFXPreset(int32_t Index, tChannel& Channel) override {
        if (!Valid(Index)) return false;
        Recalled.push_back(std::to_string(Index) + " " + std::to_string(Channel.DataRec.ID));
        return true;
    }
    int32_t RackType(int32_t i) override { return Valid(i) ? Presets[size_t(i)].RackType : -1; }
    bool RecallPreset(int32_t Index, tChannel& Channel) override {
        if (!Valid(Index)) return false;
        Recalled.push_back("preset " + std::to_string(Index) + " " + std::to_string(Channel.DataRec.ID));
        return true;
    }
    // A preset made by the user.
    void AddUser(const std::string& Name, uint16_t FXResource, uint8_t Lock = 0) {
        tPreset p;
        p.Fields.Name = Name;
        p.Fields.FXResource = FXResource;
        p.Fields.LockFlag = Lock;
        Presets.push_back(p);
    }

private:
    bool Valid(int32_t i) const { return i >= 0 && i < static_cast<int32_t>(Presets.size()); }
};

} // namespace zx::effectstest
