#pragma once
// A clean console-wide state and console records for the console tree tests.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Banks.h"
#include "foundation/ChannelServices.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Module.h"
#include "foundation/SessionServices.h"
#include "foundation/SessionState.h"
#include "foundation/SharedState.h"
#include "foundation/SocketMap.h"
#include "platform/MessageProc.h"
#include "tests/foundation/ResetAllSupport.h"
#include "tests/TestConsole.h"

namespace zx::treetest {

// Module types per channel type; every module a plain base-class module.
class tPlainFactory : public tModuleFactory {
public:
    std::map<uint8_t, std::string> Types;
    std::string ChannelModuleTypes(uint8_t ChannelType) override {
        auto it = Types.find(ChannelType);
        return it == Types.end() ? std::string() : it->second;
    }
    std::unique_ptr<tModule> CreateModule(tChannel& Channel, const tControlID& ID) override {
        return std::make_unique<tModule>(&Channel, ID);
    }
};

// Everything the tree reads back to its start-up values; messages collected.
class TreeFixture : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::ResetFoundation();
        SetMessageProc([this](const std::string& s) { Messages.push_back(s); });
    }
    void TearDown() override {
        testsupport::ResetFoundation();
        SetMessageProc(nullptr);
    }

    // A console of the type built from the record and owned by the session state.
    tConsole& Create(uint8_t ConsoleType, const tConsoleRec& Rec) {
        Session().ConsoleType = ConsoleType;
        Session().Console = ::testsupport::NewConsole(Rec);
        return *Session().Console;
    }

    std::vector<std::string> Messages;
};

// A small console record: counts by stereo mode for inputs, auxes and groups.
inline tConsoleRec SmallRec(std::vector<uint16_t> Inputs = {8, 4}, std::vector<uint16_t> Auxes = {4, 2},
                            std::vector<uint16_t> Groups = {4, 2}) {
    tConsoleRec r;
    for (size_t i = 0; i < Inputs.size() && i < 8; ++i) r.nInputs[i] = Inputs[i];
    for (size_t i = 0; i < Auxes.size() && i < 8; ++i) r.nAuxes[i] = Auxes[i];
    for (size_t i = 0; i < Groups.size() && i < 8; ++i) r.nGroups[i] = Groups[i];
    r.MasterGroupID = 255;
    r.nControlGroups = 4;
    r.nMatrixOutputs = 4;
    r.nMatrixInputs = 4;
    r.nGraphicEQs = 2;
    r.SampleFrequency = 48000;
    return r;
}

// The group types of a console in list order.
inline std::vector<int> GroupTypes(const tConsole& C) {
    std::vector<int> t;
    for (const tGroup* g : C) t.push_back(g->ID);
    return t;
}

} // namespace zx::treetest
