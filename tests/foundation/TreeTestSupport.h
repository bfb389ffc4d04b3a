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
#include "platform/UnitState.h"
#include "tests/TestConsole.h"

namespace zx::treetest {

using tPlainFactory = ::testsupport::tTypesFactory<>;

// Everything the tree reads back to its start-up values; messages collected.
class TreeFixture : public ::testing::Test {
protected:
    void SetUp() override {
        SetMessageProc([this](const std::string& s) { Messages.push_back(s); });
    }
    void TearDown() override {
        ResetAllUnits();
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
    return ::testsupport::ConsoleRecOf({.Inputs = std::move(Inputs),
                                        .Auxes = std::move(Auxes),
                                        .Groups = std::move(Groups),
                                        .ControlGroups = 4,
                                        .MatrixOutputs = 4,
                                        .MatrixInputs = 4,
                                        .GraphicEQs = 2});
}

// The group types of a console in list order.
inline std::vector<int> GroupTypes(const tConsole& C) {
    std::vector<int> t;
    for (const tGroup* g : C) t.push_back(g->ID);
    return t;
}

} // namespace zx::treetest
