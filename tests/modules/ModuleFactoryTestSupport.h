#pragma once
// The processing modules registered over the module test fixture, and whole consoles of the
// console models built with them.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/ConsoleMap.h"
#include "foundation/Globals_Limits.h"
#include "foundation/SessionServices.h"
#include "foundation/SessionState.h"
#include "modules/ModuleFactory.h"
#include "modules/ModuleMachinery.h"
#include "modules/ModuleTypes.h"
#include "tests/foundation/ModuleTestSupport.h"
#include "tests/TestConsole.h"

namespace zx::factorytest {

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
        Session().ConsoleType = ConsoleType;
        Session().ConsoleVariant = ConsoleVariantFor(ext, ConsoleType);
        ConsoleMapGlobals().ModelExtensionFlag = Extended;
    }

    // A console of the model with a few channels of each kind (mono, stereo and 5.1 outputs)
    // and the model's limits for the smaller groups, owned by the session state. Adjust may
    // change the console record before the console is made.
    tConsole& BuildModelConsole(uint8_t ConsoleType, bool Extended,
                                const std::function<void(tConsoleRec&)>& Adjust = {}) {
        ChooseModel(ConsoleType, Extended);
        const int32_t v = Session().ConsoleVariant;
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
