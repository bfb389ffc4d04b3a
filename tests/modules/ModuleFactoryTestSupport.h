#pragma once
// The processing modules registered over the module test fixture, and whole consoles of the
// console models built with them.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "foundation/ConsoleMap.h"
#include "foundation/Globals_Limits.h"
#include "foundation/SessionServices.h"
#include "foundation/SessionState.h"
#include "modules/ModuleFactory.h"
#include "modules/ModuleMachinery.h"
#include "modules/ModuleTypes.h"
#include "tests/foundation/ModuleTestSupport.h"
#include "tests/modules/RoutingTestSupport.h"
#include "tests/ModelSliceSupport.h"
#include "tests/TestConsole.h"
#include "tests/TestHex.h"

namespace zx::factorytest {

// The value messages the engine got since the last call, each as its 8 header bytes and
// the 4 value bytes in hex; the record is emptied.
inline std::vector<std::string> TakeSent(moduletest::tRecordingEngine& Engine) {
    std::vector<std::string> out;
    for (const auto& m : Engine.Messages) {
        auto b = m.Header.IDbytes();
        std::vector<uint8_t> bytes(b.begin(), b.end());
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(m.Value >> (8 * i)));
        out.push_back(ToHex(bytes));
    }
    Engine.Messages.clear();
    return out;
}
// The byte-recording engine, the test sockets and the test factory are shared with the
// routing tests.
using routingtest::tByteRecordingEngine;
using routingtest::tTestFactory;
using routingtest::tTestOutputSocketModule;
using routingtest::tTestSocketModule;
// The processing modules, except that the module types listed make recording stand-ins (for
// classes built elsewhere), which become the console's references as the real ones would.
class tRecordingProcessingFactory : public tModuleFactory {
public:
    std::set<uint8_t> Recorded;
    std::vector<moduletest::tModuleCall> Journal;
    std::vector<std::string>* TextLog = nullptr;   // not owned: where the stand-ins also write
    std::string ChannelModuleTypes(uint8_t ChannelType) override {
        return ProcessingModuleFactory().ChannelModuleTypes(ChannelType);
    }
    std::unique_ptr<tModule> CreateModule(tChannel& Channel, const tControlID& ID) override {
        if (!Recorded.contains(ID.Module)) return ProcessingModuleFactory().CreateModule(Channel, ID);
        auto m = std::make_unique<moduletest::tRecordingModule>(&Channel, ID);
        m->Journal = &Journal;
        m->TextLog = TextLog;
        NoteModuleReference(*m);
        return m;
    }
};

class ProcessingModulesFixture : public moduletest::ModuleFixture {
protected:
    void SetUp() override {
        ModuleFixture::SetUp();
        RegisterProcessingModules();
    }
    void TearDown() override {
        FreeConsole();
        ModuleFixture::TearDown();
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
        tConsoleRec r = ::testsupport::ConsoleRecOf({.Inputs = {6, 2},
                                                     .Auxes = {4, 1, 0, 0, 0, 1},
                                                     .Groups = {4, 1, 0, 0, 0, 1},
                                                     .ControlGroups = limit(10),
                                                     .MatrixOutputs = limit(16),
                                                     .MatrixInputs = limit(15),
                                                     .GraphicEQs = limit(17),
                                                     .MultiGroups = 2,
                                                     .SoftChannels = 2});
        r.ExtensionsUsed = Extended ? extModelExtension : 0;
        if (Adjust) Adjust(r);
        Session().Console = ::testsupport::NewConsole(r);
        return *Session().Console;
    }
};

// A console model for the tables over every model: its type and, on the two types that have
// them, the theatre and broadcast variants.
struct tModelCase {
    uint8_t Type;
    bool Theatre, Broadcast;
};

inline std::string ModelCaseName(const ::testing::TestParamInfo<tModelCase>& Info) {
    return "Type" + std::to_string(Info.param.Type) + (Info.param.Theatre ? "Theatre" : "") +
           (Info.param.Broadcast ? "Broadcast" : "");
}

inline std::vector<tModelCase> ModelVariantCases() {
    std::vector<tModelCase> cases;
    for (uint8_t t : testsupport::ModelTypesUnderTest()) cases.push_back({t, false, false});
    for (uint8_t t : {14, 26}) {
        cases.push_back({t, true, false});
        cases.push_back({t, false, true});
    }
    return cases;
}

// A table over every model and variant: the variant is set by the test, cleared afterwards.
class EveryModelVariantFixture : public ProcessingModulesFixture, public ::testing::WithParamInterface<tModelCase> {
protected:
    void TearDown() override {
        Session().ConsoleVariantFlags = {false, false, false};
        ConsoleMapGlobals().TheatreFlag = false;
        ConsoleMapGlobals().BroadcastFlag = false;
        ProcessingModulesFixture::TearDown();
    }
};

} // namespace zx::factorytest
