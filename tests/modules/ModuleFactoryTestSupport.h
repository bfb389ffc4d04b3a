#pragma once
// The processing modules registered over the module test fixture, and whole consoles of the
// console models built with them.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/ConsoleMap.h"
#include "foundation/SessionServices.h"
#include "modules/ModuleFactory.h"
#include "modules/ModuleMachinery.h"
#include "modules/ModuleTypes.h"
#include "tests/foundation/ModuleTestSupport.h"
#include "tests/TestConsole.h"
#include "tests/TestHex.h"

namespace zx::factorytest {

// Every engine message in order as its bytes: the header, then the 32-bit value or the
// eight data bytes.
class tByteRecordingEngine : public moduletest::tRecordingEngine {
public:
    std::vector<std::string> Sent;

    void SendMessage(const tEngineHeader& H, uint32_t V) override {
        moduletest::tRecordingEngine::SendMessage(H, V);
        const auto hb = H.IDbytes();
        std::vector<uint8_t> b(hb.begin(), hb.end());
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(V >> (8 * i)));
        Sent.push_back(ToHex(b));
    }
    void SendMessage8(const tEngineHeader& H, const std::array<uint8_t, 8>& D) override {
        const auto hb = H.IDbytes();
        std::vector<uint8_t> b(hb.begin(), hb.end());
        b.insert(b.end(), D.begin(), D.end());
        Sent.push_back(ToHex(b));
    }
    void Clear() {
        Sent.clear();
        Messages.clear();
        MetersAdded.clear();
        MetersRemoved.clear();
    }
};

// An input socket that notes who uses it and can refuse. Its result signal is that of a
// local input: parameter 206, module 9, band 11, channel = socket index.
class tTestSocketModule : public tModule {
public:
    using tModule::tModule;
    struct tUse {
        tModule* By;
        bool InUse, FromSnapshot;
    };
    std::vector<tUse> Uses;
    static inline bool Refuse = false;

    bool SetSocketUse(tModule& ByModule, bool InUse, bool FromSnapshot) override {
        Uses.push_back({&ByModule, InUse, FromSnapshot});
        return !(InUse && Refuse);
    }
    tEngineHeader ResultSignalID() const override {
        tEngineHeader h;
        InitEngineHeaderBytes(206, 9, 0, h, 0, ID.Channel);
        h.Band = 11;
        return h;
    }
};

// The processing modules, with test sockets on the socket inputs.
class tTestFactory : public tModuleFactory {
public:
    std::string ChannelModuleTypes(uint8_t ChannelType) override {
        return ProcessingModuleFactory().ChannelModuleTypes(ChannelType);
    }
    std::unique_ptr<tModule> CreateModule(tChannel& Channel, const tControlID& ID) override {
        if (ID.Module == 17) return std::make_unique<tTestSocketModule>(&Channel, ID);
        return ProcessingModuleFactory().CreateModule(Channel, ID);
    }
};

class ProcessingModulesFixture : public moduletest::ModuleFixture {
protected:
    void SetUp() override {
        ModuleFixture::SetUp();
        ResetModuleTypes();
        ResetModuleMachinery();
        RegisterProcessingModules();
    }
    void TearDown() override {
        FreeConsole();
        ModuleFixture::TearDown();
        ResetModuleTypes();
        ResetModuleMachinery();
    }

    // Frees the session's console. The queued inputs and tallies of its controllers are
    // dropped first: each freed controller searches every queue for itself.
    void FreeConsole() {
        ResetRTControls();
        ResetSession();
    }

    // The model taken over by the converter: standard (Extended false) or with the model
    // extension, which selects the model's second variant.
    void ChooseModel(uint8_t ConsoleType, bool Extended) {
        const uint8_t ext = Extended ? extModelExtension : 0;
        Globals().ConsoleType = ConsoleType;
        Globals().ConsoleVariant = ConsoleVariantFor(ext, ConsoleType);
        ConsoleMapGlobals().ModelExtensionFlag = Extended;
    }

    // A console of the model with a few channels of each kind (mono, stereo and 5.1 outputs)
    // and the model's limits for the smaller groups, owned by the session state. Adjust may
    // change the console record before the console is made.
    tConsole& BuildModelConsole(uint8_t ConsoleType, bool Extended,
                                const std::function<void(tConsoleRec&)>& Adjust = {}) {
        ChooseModel(ConsoleType, Extended);
        const int32_t v = Globals().ConsoleVariant;
        auto limit = [&](int32_t kind) { return static_cast<uint8_t>(ChannelLimit(kind, ConsoleType, v)); };
        tConsoleRec r;
        r.ExtensionsUsed = Extended ? extModelExtension : 0;
        r.nInputs[0] = 6;
        r.nInputs[1] = 2;
        r.nAuxes[0] = 4;
        r.nAuxes[1] = 1;
        r.nAuxes[5] = 1;
        r.nGroups[0] = 4;
        r.nGroups[1] = 1;
        r.nGroups[5] = 1;
        r.MasterGroupID = 255;
        r.nControlGroups = limit(10);
        r.nMatrixOutputs = limit(16);
        r.nMatrixInputs = limit(15);
        r.nGraphicEQs = limit(17);
        r.nMultiGroups = 2;
        r.nSoftChannels = 2;
        r.SampleFrequency = 48000;
        if (Adjust) Adjust(r);
        Session().Console = ::testsupport::NewConsole(r);
        return *Session().Console;
    }
};

} // namespace zx::factorytest
