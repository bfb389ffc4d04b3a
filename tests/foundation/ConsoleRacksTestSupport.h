/*
 * Builds a small console out of hand-made module definitions and logs what that console asks of
 * its modules. The fixture's factory makes recording modules that append to two process-wide logs:
 * structured entries in ModuleCalls, and text lines wherever ModuleTextLog points. SetUp registers
 * the engine, the factory and the definition lookup, so Create has to come after it. Tests then
 * change routes through controllers and read the result from the logs or from AllRoutes, which
 * flattens the routes in the tree into one sorted list.
 */
#pragma once
// A console whose channels carry small recording modules, for the rack and routing tests.
#include <optional>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "foundation/AutomationServices.h"
#include "foundation/Channel.h"
#include "foundation/ChannelServices.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ConsoleRacks.h"
#include "foundation/ConsoleRouting.h"
#include "foundation/Controller.h"
#include "foundation/EngineServices.h"
#include "foundation/Gangs.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Models.h"
#include "foundation/Group.h"
#include "foundation/IOServices.h"
#include "foundation/Module.h"
#include "foundation/ModuleLibrary.h"
#include "foundation/RTControls.h"
#include "foundation/SessionServices.h"
#include "foundation/SessionState.h"
#include "foundation/SharedState.h"
#include "foundation/SocketMap.h"
#include "platform/MessageProc.h"
#include "platform/UnitState.h"
#include "tests/foundation/ModuleTestSupport.h"
#include "tests/TestConsole.h"
#include "tests/upward/DefinitionCallsDouble.h"

namespace zx::rackstest {

// What a recording module was asked to do.
struct tModuleCall {
    // Stays 0 when the module belongs to no channel.
    uint16_t ChannelID = 0;
    uint8_t Module = 0;
    uint8_t Band = 0;
    int32_t Parameter = -1;   // -1: the whole module resent; MarkedOnline: an input socket online
    friend bool operator==(const tModuleCall&, const tModuleCall&) = default;
};

// Negative, like the -1 of a resend, so neither marker can equal a parameter number, which the
// definitions here give as uint8_t.
inline constexpr int32_t MarkedOnline = -2;

// The static inside an inline function is one vector for all test files that include this header.
// It outlives each test, which is why SetUp, TearDown and Create clear it.
inline std::vector<tModuleCall>& ModuleCalls() {
    static std::vector<tModuleCall> calls;
    return calls;
}

// Where the recording modules also write what the console asked of their kind, as text
// (null: nowhere).
inline std::vector<std::string>*& ModuleTextLog() {
    // The function returns a reference to this pointer, so a test switches the log on by assigning
    // the address of its own vector, which must outlive the recording, and off by assigning null.
    static std::vector<std::string>* log = nullptr;
    return log;
}

// Records its output processing and resends; the output module keeps the channel's output
// socket routes as the output routing module does (a negative route removes one).
class tRecordingModule : public tModule {
public:
    using tModule::tModule;
    // The call is logged before the socket list is touched, for every module and controller. Only
    // parameter 254 of module 14 goes on to edit the channel's list: Route(256) adds 0x01000000,
    // and the same number negated takes it out again.
    void ProcessOutput(tController& C) override {
        ModuleCalls().push_back({Channel() ? Channel()->DataRec.ID : uint16_t(0), ID.Module, ID.Band, C.ID.Parameter});
        tChannel* ch = Channel();
        if (ID.Module == 14 && C.ID.Parameter == 254 && ch && ch->OutputSockets) {
            // The float carries a route in its bit pattern, not as a numeric value. A zero passes
            // both tests below and changes nothing.
            const int32_t r = SingleBits(C.OutputValue);
            // The lookup keeps the list free of duplicates, so one removal is enough to clear a
            // route.
            if (r > 0 && ch->OutputSockets->IndexOf(r) < 0) ch->OutputSockets->Add(r);
            if (r < 0) {
                // The list holds positive routes, hence the negation. Removing a route that isn't
                // there is silently ignored.
                const int i = ch->OutputSockets->IndexOf(-r);
                if (i >= 0) ch->OutputSockets->Delete(i);
            }
        }
    }
    void ResendControllers() override {
        // The base class runs first, so whatever it sends through ProcessOutput is logged ahead of
        // the -1 entry.
        tModule::ResendControllers();
        ModuleCalls().push_back({Channel() ? Channel()->DataRec.ID : uint16_t(0), ID.Module, ID.Band, -1});
    }
    void InputSocketOnline() override {
        ModuleCalls().push_back({Channel() ? Channel()->DataRec.ID : uint16_t(0), ID.Module, ID.Band, MarkedOnline});
    }
    void SendInputRoute(int32_t r, bool Alt) override {
        // Channel 256 with route 5 and Alt set gives "input 256 5 alt".
        Tell("input " + ChannelText() + " " + std::to_string(r) + (Alt ? " alt" : ""));
    }
    void SendKeyRoute(int32_t r) override {
        Tell("key " + std::to_string(ID.Module) + " " + ChannelText() + " " + std::to_string(r));
    }
    void RerouteInputs(int32_t r) override { Tell("reroute " + std::to_string(r)); }
    void SendOutputGains(bool On) override { Tell("gains " + ChannelText() + (On ? " on" : " off")); }
    void MuteSoloNodes() override { Tell("nodes " + ChannelText()); }
    void SendReturnRoute() override { Tell("return " + ChannelText() + " " + std::to_string(ID.Band)); }

private:
    std::string ChannelText() const { return std::to_string(Channel() ? Channel()->DataRec.ID : 0); }
    // Lines are dropped while no log is set, so tests that don't read text need no setup.
    static void Tell(const std::string& s) {
        if (ModuleTextLog()) ModuleTextLog()->push_back(s);
    }
};

using tRecordingFactory = ::testsupport::tTypesFactory<tRecordingModule>;

inline int32_t RouteOfValue(float v) { return SingleBits(v); }
// The channel sits in the upper 16 bits and the leg in bits 8 to 15: Route(256, 1) is 0x01000100.
// Channel IDs below 0x8000 keep the result positive, which matters because module 14 takes a
// negative route as a removal.
inline int32_t Route(uint16_t ChannelID, uint8_t Leg = 0) { return static_cast<int32_t>((uint32_t(ChannelID) << 16) | (uint32_t(Leg) << 8)); }

class RacksFixture : public ::testing::Test {
protected:
    // The module definitions this fixture builds from.
    std::optional<testsupport::tDefinitionCallsDouble> DefinitionsDouble;
    void SetUp() override {
        ModuleCalls().clear();
        const auto dir = std::filesystem::temp_directory_path() / "zx_racks_tests";
        std::filesystem::create_directories(dir);
        Globals().ProgramFolder = dir.string();
        tUpward<tEngineServices>::Register(&Engine);
        tUpward<tModuleFactory>::Register(&Factory);
        // The optional puts off building the double until the engine and factory are registered.
        DefinitionsDouble.emplace();
        DefinitionsDouble->OnModuleTypeDefinition = [this](uint8_t t, uint8_t v) { return Defs.Find(t, v); };
        SetMessageProc([this](const std::string& s) { Shown.push_back(s); });
        Globals().StartingUp = false;
        Define();
    }
    void TearDown() override {
        ResetAllUnits();
        // Cleared after the reset, so calls recorded while the units go down don't reach the next
        // test.
        ModuleCalls().clear();
    }
    // Modules: input (1), gate (5), insert (8), fader (12), output (14), input and output
    // sockets (17, 18), solo source (23) and the branded gate (30), each with the
    // controllers the console's rack and routing operations use.
    void Define() {
        auto route = [this](uint8_t p, uint8_t band = 0) { return &Defs.Controller(p, band, 2); };
        auto value = [this](uint8_t p, float def = 0) { return &Defs.Controller(p, 0, 1, def); };
        // The lookup asks by type and a second number, so a type used with two numbers is defined
        // once for each, with the same controllers.
        for (uint8_t v : {1, 2}) Defs.Module(1, v, {route(0), route(0, 1)});
        for (uint8_t v : {0, 1}) Defs.Module(5, v, {route(22), value(14)});
        for (uint8_t v : {0, 1}) Defs.Module(8, v, {route(0), route(254), value(2)});
        Defs.Module(12, 0, {value(33, -10), value(5)});
        Defs.Module(14, 0, {route(254)});
        Defs.Module(17, 0, {value(129), value(130), value(131), value(132), value(134, 3), value(137), route(254),
                            value(253)});
        Defs.Module(18, 0, {value(138), value(144), value(147), value(156), route(226), value(253)});
        Defs.Module(23, 0, {route(0)});
        Defs.Module(30, 0, {route(22)});
        // The length must match the bytes in the literal: a smaller one drops modules, a larger
        // one reads past the literal.
        Factory.Types[ctInputs] = std::string("\x01\x08\x05\x05\x08\x0C\x0E", 7);
        Factory.Types[ctAuxOutputs] = std::string("\x08\x05\x05\x08\x0C\x0E", 6);
        Factory.Types[ctGroupOutputs] = std::string("\x08\x05\x05\x08\x0C\x0E", 6);
        Factory.Types[ctSolo] = std::string("\x17\x0C", 2);
        Factory.Types[ctMatrixInputs] = std::string("\x01", 1);
    }

    tConsole& Create(uint8_t ConsoleType = 21) {
        Session().ConsoleType = ConsoleType;
        Session().Console = ::testsupport::NewConsole(
            ::testsupport::ConsoleRecOf({.Inputs = {6, 2}, .Auxes = {2}, .Groups = {2}, .MatrixInputs = 2}));
        // Building the console makes calls and messages of its own; dropping them leaves a test
        // with only what it caused itself.
        ModuleCalls().clear();
        Engine.Messages.clear();
        return *Session().Console;
    }

    tChannel& Ch(uint16_t ID) {
        tChannel* ch = Session().Console->FindChannelID(ID);
        EXPECT_NE(ch, nullptr) << ID;
        return *ch;
    }
    tController& Ctl(uint16_t ID, uint8_t Module, uint8_t Band, uint8_t Parameter) {
        tController* c = Ch(ID).FindController(Module, Band, Parameter);
        EXPECT_NE(c, nullptr) << ID << " " << int(Module) << " " << int(Band) << " " << int(Parameter);
        return *c;
    }
    // A route given as the user would: at once, from the surface.
    void SetRoute(tController& C, int32_t R) { C.SetFromSurfaceNow(false, BitsSingle(R)); }

    moduletest::tRecordingEngine Engine;
    tRecordingFactory Factory;
    moduletest::tDefinitions Defs;
    std::vector<std::string> Shown;
};

// Every route the console holds: (holder channel, module, band, parameter, route). Output
// socket routes are listed under module 14, parameter 0.
using tRouteEntry = std::tuple<uint16_t, int, int, int, int32_t>;

inline std::vector<tRouteEntry> AllRoutes(const tConsole& C) {
    std::vector<tRouteEntry> v;
    for (const tGroup* g : C)
        for (const tChannel* ch : *g) {
            for (const tModule* m : *ch)
                for (const tController* c : *m) {
                    // DataType 2 marks a route. Without a library entry the type is unknown, so
                    // such a controller is skipped.
                    if (!c->Lib || c->Lib->DataType != 2) continue;
                    const int32_t r = SingleBits(c->OutputValue);
                    if (r == 0) continue;
                    if (m->ID.Module == 14 && c->ID.Parameter == 254) continue;   // the removal control
                    // The band comes from the controller, not the module, because module 1 has a
                    // route 0 in band 0 and another in band 1.
                    v.emplace_back(ch->DataRec.ID, m->ID.Module, c->ID.Band, c->ID.Parameter, r);
                }
            if (ch->OutputSockets)
                for (int i = 0; i < ch->OutputSockets->Count(); ++i)
                    v.emplace_back(ch->DataRec.ID, 14, 0, 0, ch->OutputSockets->Items(i));
        }
    // Sorting makes the list independent of the order of groups and of socket insertion, so two
    // snapshots can be compared directly.
    std::sort(v.begin(), v.end());
    return v;
}

} // namespace zx::rackstest
