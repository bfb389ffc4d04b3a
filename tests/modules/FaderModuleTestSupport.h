#pragma once
// A small console built with the processing modules, recording hooks for everything the
// fader module calls outside itself, and the engine messages as hex text.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "foundation/ChannelServices.h"
#include "foundation/ChannelWidth.h"
#include "foundation/ConsoleLimits.h"
#include "foundation/ConsoleRouting.h"
#include "foundation/SessionState.h"
#include "modules/FaderModule.h"
#include "modules/OutputModule.h"
#include "platform/UnitState.h"
#include "tests/TestHex.h"
#include "tests/modules/ModuleFactoryTestSupport.h"
#include "tests/TestConsole.h"
#include "tests/upward/FormCallsDouble.h"
#include "tests/upward/IOCallsDouble.h"
#include "tests/upward/MacroCallsDouble.h"
#include "tests/upward/SurfaceCallsDouble.h"

namespace zx::fadertest {

// An output module that notes what the fader module asks of it instead of doing it.
class tRecordingOutputModule : public tOutputModule {
public:
    tRecordingOutputModule(tChannel* Parent, const tControlID& ID, std::vector<std::string>& Calls)
        : tOutputModule(Parent, ID), FCalls(Calls) {}
    void SetTalkActive(bool On) override {
        FCalls.push_back("SetTalkActive " + std::to_string(On));
        tOutputModule::SetTalkActive(On);
    }
    void SetTalkTrimdB(float dB) override {
        FCalls.push_back("SetTalkTrimdB " + std::to_string(int(dB)));
        tOutputModule::SetTalkTrimdB(dB);
    }
    void RerouteOutputs(uint16_t Flags) override { FCalls.push_back("RerouteOutputs " + std::to_string(Flags)); }
    void SendOutputGains(bool On) override { FCalls.push_back("SendOutputGains " + std::to_string(On)); }

private:
    std::vector<std::string>& FCalls;
};

// The processing modules with recording output modules; the types in Recorded are recording
// stand-ins.
class tFaderTestFactory : public factorytest::tRecordingProcessingFactory {
public:
    explicit tFaderTestFactory(std::vector<std::string>& Calls) : FCalls(Calls) { TextLog = &Calls; }
    std::unique_ptr<tModule> CreateModule(tChannel& Channel, const tControlID& ID) override {
        if (ID.Module == mtOutputRouting && !Recorded.contains(ID.Module))
            return std::make_unique<tRecordingOutputModule>(&Channel, ID, FCalls);
        return tRecordingProcessingFactory::CreateModule(Channel, ID);
    }

private:
    std::vector<std::string>& FCalls;
};

// Channels of the test console (console type 20, bus mode 0: 256 inputs with buss routing).
inline constexpr uint16_t Input0 = 0x0100;        // mono, engine channel 0
inline constexpr uint16_t StereoInput = 0x0104;   // engine channels 4 and 5
inline constexpr uint16_t Aux0 = 0x0500;          // mono aux output, engine channel 4
inline constexpr uint16_t StereoAux = 0x0502;     // its legs are busses, the first 0x0708
inline constexpr uint16_t StereoAuxLeg = 0x0708;
inline constexpr uint16_t Matrix0 = 0x1000;
inline constexpr uint16_t TalkbackInput = 0x0C00; // engine channel 8
inline constexpr uint16_t Solo1 = 0x0B00;         // stereo, engine channels 8 and 9
inline constexpr uint16_t Solo2 = 0x0B01;         // stereo, engine channels 16 and 17

class FaderFixture : public factorytest::ProcessingModulesFixture {
protected:
    void SetUp() override {
        ProcessingModulesFixture::SetUp();
        RegisterRecorders();
        TestFactory.Recorded = RecordedTypes();
        tUpward<tModuleFactory>::Register(&TestFactory);
        BuildConsole();
        ConsoleMapGlobals().TheatreFlag = false;
        ConsoleMapGlobals().BroadcastFlag = false;
        Engine.Messages.clear();
        Calls.clear();
    }
    void TearDown() override {
        FreeConsole();
        ResetAllUnits();
        ProcessingModulesFixture::TearDown();
    }

    // The module types made as recording stand-ins instead of their classes.
    // Control groups and multis (16) and the solo modules (23) are stand-ins by default.
    virtual std::set<uint8_t> RecordedTypes() const { return {16, 23}; }

    // Adjust may change the console record before the console is made.
    void BuildConsole(const std::function<void(tConsoleRec&)>& Adjust = {}) {
        ChooseModel(20, false);
        tConsoleRec r = ::testsupport::ConsoleRecOf({.Inputs = {4, 2},
                                                                                   .Auxes = {2, 1},
                                                                                   .Groups = {2, 1},
                                                                                   .ControlGroups = 36,
                                                                                   .MatrixOutputs = 2,
                                                                                   .MatrixInputs = 2,
                                                                                   .GraphicEQs = 1,
                                                                                   .MultiGroups = 1});
        if (Adjust) Adjust(r);
        Session().Console = ::testsupport::NewConsole(r);
    }

    // What the fader module asks of the module stand-ins and the subsystems is recorded as
    // text.
    void RegisterRecorders() {
        Surfaces.OnHasAutoSoloList = [](const tModule&) { return true; };
        Surfaces.OnSetAutoSoloListed = [this](tModule& m, tChannel& ch, bool listed) {
            Calls.push_back("AutoSolo " + Hex4(m.Channel()->DataRec.ID) + " " + Hex4(ch.DataRec.ID) + " " +
                            std::to_string(listed));
        };
        MasterFaders = MasterFaderAssignmentChanged().Subscribe([this] { Calls.push_back("RefreshMasterFaderAssignment"); });
        AuxToMasters = AuxSendsToMastersChanged().Subscribe([this](tController* c) {
            Calls.push_back(std::string("ShowAuxToMasters ") + (c ? Hex4(c->ID.ChannelType * 256 + c->ID.Channel) : "null"));
        });
        Forms.OnShowsChannelCopy = [this] { return CopyFormOpen; };
        Forms.OnSelectChannelToCopy = [this](tChannel& ch, bool second) {
            Calls.push_back("SelectChannel " + Hex4(ch.DataRec.ID) + " " + std::to_string(second));
        };
        Macros.OnFaderMacroTriggered = [this](tListItem& m, int32_t lo, int32_t up) {
            Calls.push_back("FaderMacro " + MacroName(m) + " " + std::to_string(lo) + " " + std::to_string(up));
        };
        Macros.OnMuteMacroTriggered = [this](tListItem& m) { Calls.push_back("MuteMacro " + MacroName(m)); };
        Forms.OnShowWarning = [this](int32_t, const std::string& text) {
            Calls.push_back("Warning " + text);
            return true;
        };
    }

    static std::string Hex4(int32_t v) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "%04x", static_cast<unsigned>(v) & 0xFFFF);
        return buf;
    }

    // Named macros of the channel records.
    struct tMacro : tListItem {
        explicit tMacro(std::string n) : Name(std::move(n)) {}
        std::string Name;
    };
    std::string MacroName(tListItem& m) { return static_cast<tMacro&>(m).Name; }

    tChannel& Ch(uint16_t ID) {
        tChannel* ch = Console()->FindChannelID(ID);
        EXPECT_NE(ch, nullptr) << Hex4(ID);
        return *ch;
    }
    // The stand-in of solo module k (0 = solo 1).
    moduletest::tRecordingModule& SoloStandIn(int32_t k) {
        auto* m = dynamic_cast<moduletest::tRecordingModule*>(ModuleRefs().SoloModules[static_cast<size_t>(k)]);
        EXPECT_NE(m, nullptr) << k;
        return *m;
    }
    tFaderModule& Fader(uint16_t ID) {
        auto* f = dynamic_cast<tFaderModule*>(Ch(ID).FaderModule);
        EXPECT_NE(f, nullptr) << Hex4(ID);
        return *f;
    }
    tController& Control(uint16_t ID, uint8_t Parameter, uint8_t Band = 0) {
        tController* c = Ch(ID).FindController(12, Band, Parameter);
        EXPECT_NE(c, nullptr) << Hex4(ID) << " " << int(Parameter);
        return *c;
    }
    // A change processed at once, as the controller queue does it.
    static void Set(tController& c, float v) { c.DirectInput(0, v); }

    // A nodal processor channel (in the console's nodal processor group, made when missing)
    // holding StereoMode engine channels of the nodal pool from EngineChannel on.
    tChannel& AddNodalProcessor(uint16_t ID, uint8_t StereoMode, int32_t EngineChannel) {
        tConsole& console = *Console();
        tGroup* group = console.FindGroup(ctNodal);
        if (!group) {
            console.Add(std::make_unique<tNodalProcessors>(&console));
            group = console.Last();
        }
        auto channel = std::make_unique<tChannel>(group, StereoMode, 0, ID);
        tChannel& node = *channel;
        group->Add(std::move(channel));
        ResourcePools().ClaimResourceRange(4, EngineChannel, StereoMode);
        node.nAudioChannel = EngineChannel;
        return node;
    }

    // The engine messages sent since the last call, each as its 8 header bytes and the 4
    // value bytes.
    std::vector<std::string> Sent() { return factorytest::TakeSent(Engine); }
    // Only the messages of one Module and Parameter byte.
    std::vector<std::string> SentOf(uint8_t Module, uint8_t Parameter) {
        std::vector<std::string> out;
        for (const std::string& s : Sent()) {
            const std::vector<uint8_t> b = Hex(s);
            if (b[2] == Parameter && b[3] == Module) out.push_back(s);
        }
        return out;
    }
    std::vector<std::string> TakeCalls() {
        std::vector<std::string> c = std::move(Calls);
        Calls.clear();
        return c;
    }

    ::testsupport::tFormCallsDouble Forms;
    ::testsupport::tSurfaceCallsDouble Surfaces;
    ::testsupport::tIOCallsDouble IO;
    ::testsupport::tMacroCallsDouble Macros;
    std::vector<std::string> Calls;
    tSubscription MasterFaders, AuxToMasters;
    tFaderTestFactory TestFactory{Calls};
    bool CopyFormOpen = false;
};

} // namespace zx::fadertest
