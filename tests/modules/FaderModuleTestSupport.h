#pragma once
// A small console built with the processing modules, recording hooks for everything the
// fader module calls outside itself, and the engine messages as hex text.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/ChannelServices.h"
#include "foundation/ChannelWidth.h"
#include "foundation/ConsoleLimits.h"
#include "foundation/ConsoleRouting.h"
#include "foundation/SessionState.h"
#include "modules/FaderModule.h"
#include "tests/TestHex.h"
#include "tests/modules/ModuleFactoryTestSupport.h"
#include "tests/TestConsole.h"

namespace zx::fadertest {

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
        ResetFaderModuleServices();
        ResetConsoleLimitHooks();
        ResetConsoleUnitGlobals();
        ResetConsoleRouting();
        RegisterFaderModuleServices();
        RegisterRecorders();
        BuildConsole();
        ConsoleMapGlobals().TheatreFlag = false;
        ConsoleMapGlobals().BroadcastFlag = false;
        Engine.Messages.clear();
        Calls.clear();
    }
    void TearDown() override {
        FreeConsole();
        ResetFaderModuleServices();
        ResetConsoleLimitHooks();
        ResetConsoleUnitGlobals();
        ResetConsoleRouting();
        ProcessingModulesFixture::TearDown();
    }

    void BuildConsole() {
        ChooseModel(20, false);
        tConsoleRec r;
        r.nInputs[0] = 4;
        r.nInputs[1] = 2;
        r.nAuxes[0] = 2;
        r.nAuxes[1] = 1;
        r.nGroups[0] = 2;
        r.nGroups[1] = 1;
        r.MasterGroupID = 255;
        r.nControlGroups = 36;
        r.nMatrixOutputs = 2;
        r.nMatrixInputs = 2;
        r.nGraphicEQs = 1;
        r.nMultiGroups = 1;
        r.SampleFrequency = 48000;
        Session().Console = ::testsupport::NewConsole(r);
    }

    // Every hook of the fader module, the warning pop-up and the output gains record their
    // calls as text.
    void RegisterRecorders() {
        tFaderModuleHooks& h = FaderModuleHooks();
        h.ActivateSolo = [this](tModule& m, tController& c) {
            Calls.push_back("ActivateSolo " + Hex4(m.Channel()->DataRec.ID) + " " + std::to_string(c.ID.Parameter) +
                            " " + std::to_string(int(c.OutputValue)));
        };
        h.SoloInPlaceActive = [this] { return SoloInPlace; };
        h.InputsSoloed = [this](const tModule&) { return InputsSoloed; };
        h.HasAutoSoloList = [](const tModule&) { return true; };
        h.SetAutoSoloListed = [this](tModule& m, tChannel& ch, bool listed) {
            Calls.push_back("AutoSolo " + Hex4(m.Channel()->DataRec.ID) + " " + Hex4(ch.DataRec.ID) + " " +
                            std::to_string(listed));
        };
        h.RefreshMasterFaderAssignment = [this] { Calls.push_back("RefreshMasterFaderAssignment"); };
        h.CheckSolos = [this](tModule& g) { Calls.push_back("CheckSolos " + Hex4(g.Channel()->DataRec.ID)); };
        h.CheckFlashingMute = [this](tModule& g) {
            Calls.push_back("CheckFlashingMute " + Hex4(g.Channel()->DataRec.ID));
        };
        h.TallyMemberMutes = [this](tModule& g) { Calls.push_back("TallyMemberMutes " + Hex4(g.Channel()->DataRec.ID)); };
        h.CheckMGMutes = [this](tModule& g, tModule&) { Calls.push_back("CheckMGMutes " + Hex4(g.Channel()->DataRec.ID)); };
        h.SwitchAuxSend = [this](tModule& g) { Calls.push_back("SwitchAuxSend " + Hex4(g.Channel()->DataRec.ID)); };
        h.ProcessHardMute = [this](tModule& m, bool on) {
            Calls.push_back("ProcessHardMute " + std::to_string(m.ID.Band) + " " + std::to_string(on));
        };
        h.SetNodalProcessorSafe = [this](tModule& m, bool on) {
            Calls.push_back("SetNodalProcessorSafe " + Hex4(m.Channel()->DataRec.ID) + " " + std::to_string(on));
        };
        h.SetTalkActive = [this](tModule&, bool on) { Calls.push_back("SetTalkActive " + std::to_string(on)); };
        h.SetTalkTrimdB = [this](tModule&, float dB) { Calls.push_back("SetTalkTrimdB " + std::to_string(int(dB))); };
        h.RerouteOutputs = [this](tModule&, uint16_t f) { Calls.push_back("RerouteOutputs " + std::to_string(f)); };
        h.MonitorMatrixUnusedInputs = [this] { return UnusedMatrixInputs; };
        h.ShowAuxToMasters = [this](tController* c) {
            Calls.push_back(std::string("ShowAuxToMasters ") + (c ? Hex4(c->ID.ChannelType * 256 + c->ID.Channel) : "null"));
        };
        h.ChannelCopyFormOpen = [this] { return CopyFormOpen; };
        h.ChannelCopyFormSelectChannel = [this](tChannel& ch, bool second) {
            Calls.push_back("SelectChannel " + Hex4(ch.DataRec.ID) + " " + std::to_string(second));
        };
        h.FaderMacroTriggered = [this](tListItem& m, int32_t lo, int32_t up) {
            Calls.push_back("FaderMacro " + MacroName(m) + " " + std::to_string(lo) + " " + std::to_string(up));
        };
        h.MuteMacroTriggered = [this](tListItem& m) { Calls.push_back("MuteMacro " + MacroName(m)); };
        ConsoleLimitHooks().ShowWarning = [this](int32_t, const std::string& text) { Calls.push_back("Warning " + text); };
        ConsoleRoutingHooks().SendOutputGains = [this](tModule&, bool on) {
            Calls.push_back("SendOutputGains " + std::to_string(on));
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

    // The engine messages sent since the last call, each as its 8 header bytes and the 4
    // value bytes.
    std::vector<std::string> Sent() {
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

    std::vector<std::string> Calls;
    bool SoloInPlace = false;
    int32_t InputsSoloed = 0;
    int32_t UnusedMatrixInputs = 0;
    bool CopyFormOpen = false;
};

} // namespace zx::fadertest
