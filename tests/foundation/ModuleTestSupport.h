#pragma once
// Small definitions, a plain module factory and a recording engine link for the module and
// controller tests.
#include <optional>
#include <gtest/gtest.h>

#include <bit>
#include <deque>
#include <filesystem>
#include <functional>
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
#include "tests/upward/DefinitionCallsDouble.h"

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

// One call of a recording module: the module and the call as text ("Name args").
struct tModuleCall {
    tModule* Module = nullptr;
    std::string Call;
    bool operator==(const tModuleCall&) const = default;
};

// A module of a kind whose class these tests do not build: it records every call of the
// operations that only some module kinds implement (as "Name args", in Received and in
// the journal it was given), and answers what the test sets.
class tRecordingModule : public tModule {
public:
    using tModule::tModule;
    std::vector<std::string> Received;
    std::vector<tModuleCall>* Journal = nullptr;   // not owned; shared by a factory's modules
    std::vector<std::string>* TextLog = nullptr;   // not owned; also gets each call's text
    // Answers.
    bool DynEQOrderAnswer = false;
    uint16_t NodalProcessorIDAnswer = 0;
    std::vector<tChannel*> ActiveSoloChannelsAnswer;
    std::function<std::string(const tController&, float)> ExternalControllerStringAnswer;
    std::vector<std::pair<int, int>> AutoTallies;   // (record, play)
    bool SoloInPlaceActiveAnswer = false;
    int32_t InputsSoloedAnswer = 0;
    bool AnySourceSelectedAnswer = false;

    void ProcessExternalChannelNumber() override { Note("ProcessExternalChannelNumber"); }
    bool DynEQOrder() const override { return DynEQOrderAnswer; }
    uint16_t GetNodalProcessorID() const override { return NodalProcessorIDAnswer; }
    void SendNodalProcessor(bool Clearing) override { Note(Clearing ? "SendNodalProcessor clear" : "SendNodalProcessor"); }
    void ProcessPrePost() override { Note("ProcessPrePost"); }
    void ReleaseVantleChannel() override { Note("ReleaseVantleChannel"); }
    void CargoRackCopyControllers(tChannel& To) override { Note("CargoRackCopyControllers", Hex4(To.DataRec.ID)); }
    void SetSoloCoefficients(int32_t nSolo, bool IsPFL) override {
        Note("SetSoloCoefficients", std::to_string(nSolo) + (IsPFL ? " pfl" : " afl"));
    }
    void ResendPostFadeOutputs() override { Note("ResendPostFadeOutputs"); }
    std::vector<tChannel*> ActiveSoloChannels() const override { return ActiveSoloChannelsAnswer; }
    void ActivateSolo(tController& Solo) override {
        Note("ActivateSolo", Hex4(ChannelID()) + " " + std::to_string(Solo.ID.Parameter) + " " +
             std::to_string(static_cast<int>(Solo.OutputValue)));
    }
    bool SoloInPlaceActive() const override { return SoloInPlaceActiveAnswer; }
    int32_t InputsSoloed() const override { return InputsSoloedAnswer; }
    void CheckSolos() override { Note("CheckSolos", Hex4(ChannelID())); }
    void CheckFlashingMute() override { Note("CheckFlashingMute", Hex4(ChannelID())); }
    void TallyMemberMutes() override { Note("TallyMemberMutes", Hex4(ChannelID())); }
    void CheckMGMutes(tModule& Fader) override {
        (void)Fader;
        Note("CheckMGMutes", Hex4(ChannelID()));
    }
    void AutoTally(uint8_t Record, uint8_t Play) override { AutoTallies.emplace_back(Record, Play); }
    void SendOutputGains(bool IsActive) override { Note("SendOutputGains", std::to_string(IsActive)); }
    void SwitchAuxSend() override { Note("SwitchAuxSend", Hex4(ChannelID())); }
    std::string ExternalControllerString(const tController& C, float Value) const override {
        return ExternalControllerStringAnswer ? ExternalControllerStringAnswer(C, Value) : std::string();
    }
    void SwitchMatrixUsage(bool ForSolo) override { Note(ForSolo ? "SwitchMatrixUsage 1" : "SwitchMatrixUsage 0"); }
    bool AnySourceSelected() const override { return AnySourceSelectedAnswer; }

    static std::string Hex4(uint32_t v) {
        static const char* digits = "0123456789abcdef";
        std::string s(4, '0');
        for (int i = 3; i >= 0; --i, v >>= 4) s[static_cast<size_t>(i)] = digits[v & 15];
        return s;
    }

protected:
    uint16_t ChannelID() const { return Channel() ? Channel()->DataRec.ID : 0; }
    void Note(std::string Call) {
        if (Journal) Journal->push_back({this, Call});
        if (TextLog) TextLog->push_back(Call);
        Received.push_back(std::move(Call));
    }
    // "Name Arg", joined by appending: GCC 12 at -O3 warns falsely on a literal + a temporary string.
    void Note(const char* Name, const std::string& Arg) { Note(std::string(Name).append(" ").append(Arg)); }
};

// Makes a recording module (of class T) that writes into Journal.
template <class T = tRecordingModule>
std::unique_ptr<tModule> MakeRecording(std::vector<tModuleCall>& Journal, tChannel& Channel, const tControlID& ID) {
    auto m = std::make_unique<T>(&Channel, ID);
    m->Journal = &Journal;
    return m;
}

// The calls of the journal as text, each prefixed by its module's channel ID.
inline std::vector<std::string> JournalText(const std::vector<tModuleCall>& Journal) {
    std::vector<std::string> out;
    for (const auto& c : Journal) {
        const tChannel* ch = c.Module ? c.Module->Channel() : nullptr;
        out.push_back(tRecordingModule::Hex4(ch ? ch->DataRec.ID : 0) + " " + c.Call);
    }
    return out;
}

// Module types per channel type; every module a recording base-class module.
class tPlainFactory : public tModuleFactory {
public:
    std::map<uint8_t, std::string> Types;
    // The calls of every recording module made here, in order.
    std::vector<tModuleCall> Journal;
    std::string ChannelModuleTypes(uint8_t ChannelType) override {
        auto it = Types.find(ChannelType);
        return it == Types.end() ? std::string() : it->second;
    }
    std::unique_ptr<tModule> CreateModule(tChannel& Channel, const tControlID& ID) override {
        return MakeRecording(Journal, Channel, ID);
    }
};

class ModuleFixture : public ::testing::Test {
protected:
    // The module definitions this fixture builds from.
    std::optional<testsupport::tDefinitionCallsDouble> DefinitionsDouble;
    void SetUp() override {
        // Notes about absent hooks go to the log in the program folder.
        const auto dir = std::filesystem::temp_directory_path() / "zx_module_tests";
        std::filesystem::create_directories(dir);
        Globals().ProgramFolder = dir.string();
        tUpward<tEngineServices>::Register(&Engine);
        tUpward<tModuleFactory>::Register(&Factory);
        DefinitionsDouble.emplace();
        DefinitionsDouble->OnModuleTypeDefinition = [this](uint8_t t, uint8_t v) { return Defs.Find(t, v); };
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
