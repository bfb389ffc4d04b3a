#pragma once
// Small definitions, a plain module factory and a recording engine link for the module and
// controller tests.
#include <gtest/gtest.h>

#include <bit>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/AutomationServices.h"
#include "foundation/Channel.h"
#include "foundation/ChannelServices.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/EngineServices.h"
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
#include "platform/MessageProc.h"
#include "platform/UnitState.h"
#include "tests/TestConsole.h"

namespace zx::moduletest {

// Every send, meter and network call, in order.
class tRecordingEngine : public tEngineServices {
public:
    struct tMessage {
        tEngineHeader Header;
        uint32_t Value = 0;
    };
    std::vector<tMessage> Messages;
    std::vector<tController*> MetersAdded, MetersRemoved;
    std::vector<tRTControl*> NullPoints;
    std::vector<std::pair<tRTControl*, uint8_t>> Modes;

    void SendMessage(const tEngineHeader& H, uint32_t V) override { Messages.push_back({H, V}); }
    void SendMessage8(const tEngineHeader&, const std::array<uint8_t, 8>&) override {}
    void SendData(const tEngineHeader&, std::span<const uint8_t>) override {}
    void AddMeter(tController& C) override { MetersAdded.push_back(&C); }
    void RemoveMeter(tController& C) override { MetersRemoved.push_back(&C); }
    void NetSendNullPoint(tRTControl& C) override { NullPoints.push_back(&C); }
    void NetSendRTControlValue(tRTControl& C, uint8_t Mode) override { Modes.push_back({&C, Mode}); }

    float FloatAt(size_t i) const { return std::bit_cast<float>(Messages.at(i).Value); }
};

// Definitions made in a test: controller records and module records by (type, variant).
class tDefinitions {
public:
    std::deque<tControllerLibrary> Controllers;
    std::map<std::pair<uint8_t, uint8_t>, std::unique_ptr<tModuleLibrary>> Modules;

    tControllerLibrary& Controller(uint8_t Parameter, uint8_t Band = 0, uint8_t DataType = 1, float Default = 0,
                                   const char* Units = "", uint8_t SnapshotType = 1, uint8_t GangFlag = 3) {
        tControllerLibrary& c = Controllers.emplace_back();
        c.ControllerID = Parameter;
        c.BandID = Band;
        c.DataType = DataType;
        c.DefaultValue = Default;
        c.Units = Units;
        c.SnapshotType = SnapshotType;
        c.GangFlag = GangFlag;
        return c;
    }
    tModuleLibrary& Module(uint8_t Type, uint8_t Variant, std::vector<tControllerLibrary*> List) {
        auto m = std::make_unique<tModuleLibrary>();
        m->TypeID = Type;
        m->nControllers = static_cast<uint16_t>(List.size());
        m->Controllers = std::move(List);
        tModuleLibrary& r = *m;
        Modules[{Type, Variant}] = std::move(m);
        return r;
    }
    tModuleLibrary* Find(uint8_t Type, uint8_t Variant) const {
        auto it = Modules.find({Type, Variant});
        return it == Modules.end() ? nullptr : it->second.get();
    }
};

using tPlainFactory = ::testsupport::tTypesFactory<>;

class ModuleFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Notes about absent hooks go to the log in the program folder.
        const auto dir = std::filesystem::temp_directory_path() / "zx_module_tests";
        std::filesystem::create_directories(dir);
        Globals().ProgramFolder = dir.string();
        RegisterEngineServices(&Engine);
        RegisterModuleFactory(&Factory);
        SetModuleTypeDefinitionProvider([this](uint8_t t, uint8_t v) { return Defs.Find(t, v); });
        SetMessageProc([this](const std::string& s) { Shown.push_back(s); });
    }
    void TearDown() override {
        ResetAllUnits();
    }

    // A group of Count channels of the type (not in a console), with mono channels unless
    // Modes says otherwise.
    std::unique_ptr<tGroup> MakeGroup(uint8_t Type, int32_t Count, const std::string& Modes = {}) {
        return std::make_unique<tGroup>(nullptr, Modes, std::vector<uint16_t>{}, Count, Type);
    }
    // A single channel outside any group.
    std::unique_ptr<tChannel> MakeChannel(uint16_t ChannelID, uint8_t StereoMode = 1) {
        return std::make_unique<tChannel>(nullptr, StereoMode, 0, ChannelID);
    }

    tRecordingEngine Engine;
    tPlainFactory Factory;
    tDefinitions Defs;
    std::vector<std::string> Shown;
};

} // namespace zx::moduletest
