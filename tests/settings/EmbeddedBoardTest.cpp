// The embedded board as the program reaches it: the EAPI library bound late from the program
// folder through its stand-in (whole, without its board-value entry, missing), the board
// monitor's readings and fan setting over a recording monitor, and each path's shut-down.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/WireProgram.h"
#include "foundation/BoardInterface.h"
#include "platform/UnitState.h"
#include "tests/TestFoldersSupport.h"
#include "tests/external/ExternalTestSupport.h"

namespace zx::test_EmbeddedBoardTest {

namespace {

using externaltest::tStandIns;

struct EmbeddedBoard : ::testing::Test {
    void SetUp() override { ResetAllUnits(); }
    void TearDown() override { ResetAllUnits(); }
    // The stand-in built without "EApiBoardGetValue", put beside the program as the library.
    static void PutWithoutBoardValue(tStandIns& S) {
        std::filesystem::copy_file(testsupport::StandInsFolder() + "libEApi_1WithoutValue.so", S.Folder + "libEApi_1.so");
        S.Clear(EAPILibraryName);
    }
};

TEST_F(EmbeddedBoard, TheWholeLibraryIsBoundInitialisedOnceAndUninitialisedAtShutDown) {
    tStandIns s;
    s.Put(EAPILibraryName);
    LoadEAPILibrary();
    const tBoardInterface& b = BoardInterface();
    EXPECT_TRUE(b.EAPIPresent);
    EXPECT_NE(b.EApiLibInitialize, nullptr);
    EXPECT_NE(b.EApiLibUnInitialize, nullptr);
    EXPECT_NE(b.EApiGPIOSetLevel, nullptr);
    EXPECT_NE(b.EApiBoardGetValue, nullptr);
    // Once per run: a second start-up binds nothing again.
    LoadEAPILibrary();
    EXPECT_EQ(s.Calls(EAPILibraryName), "EApiLibInitialize\n");
    CloseBoardInterface();
    EXPECT_EQ(s.Calls(EAPILibraryName), "EApiLibInitialize\nEApiLibUnInitialize\n");
    EXPECT_FALSE(b.EAPIPresent);
    CloseBoardInterface();
    EXPECT_EQ(s.Calls(EAPILibraryName), "EApiLibInitialize\nEApiLibUnInitialize\n");
}

TEST_F(EmbeddedBoard, ALibraryWithoutItsBoardValueEntryStaysAbsentAndIsNeverCalled) {
    tStandIns s;
    PutWithoutBoardValue(s);
    LoadEAPILibrary();
    EXPECT_FALSE(BoardInterface().EAPIPresent);
    EXPECT_EQ(BoardInterface().EApiBoardGetValue, nullptr);
    // The three before it are bound, in order.
    EXPECT_NE(BoardInterface().EApiGPIOSetLevel, nullptr);
    CloseBoardInterface();
    EXPECT_EQ(s.Calls(EAPILibraryName), "");
}

TEST_F(EmbeddedBoard, WithoutTheLibraryNothingIsPresentAndTheProgramStartsAndEnds) {
    tStandIns s;   // an empty program folder
    WireProgram();
    EXPECT_FALSE(BoardInterface().EAPIPresent);
    EXPECT_FALSE(BoardInterface().BoardMonitorPresent);
    EXPECT_FALSE(BoardInterface().CGOSInstalled);
    CloseBoardInterface();
}

TEST_F(EmbeddedBoard, TheProgramsStartUpBindsTheLibraryBesideIt) {
    tStandIns s;
    s.Put(EAPILibraryName);
    WireProgram();
    EXPECT_TRUE(BoardInterface().EAPIPresent);
    EXPECT_EQ(s.Calls(EAPILibraryName), "EApiLibInitialize\n");
}

// A board monitor answering from a table of raw values; an identifier not in it fails.
struct tMonitor {
    std::map<uint32_t, uint32_t> Values;
    tBoardFanInformation Fan{bfFixedSpeed, 1234};
    int32_t FanReadStatus = 0, FanWriteStatus = 0;
    std::vector<std::string> Writes;
    int32_t UnInitialized = 0;
    void Install() {
        tBoardInterface& b = BoardInterface();
        b.BoardMonitorPresent = true;
        b.BoardGetValue = [this](uint32_t Id, uint32_t& Value) {
            auto it = Values.find(Id);
            if (it == Values.end()) return 5;
            Value = it->second;
            return 0;
        };
        b.BoardGetFanInformation = [this](uint32_t Id, tBoardFanInformation& Info) {
            if (Id != EApiIdFan) return 7;
            Info = Fan;
            return FanReadStatus;
        };
        b.BoardSetFanInformation = [this](uint32_t Id, const tBoardFanInformation& Info) {
            Writes.push_back(std::to_string(Id) + " " + std::to_string(Info.Mode) + " " + std::to_string(Info.Value));
            return FanWriteStatus;
        };
        b.BoardUnInitialize = [this] { ++UnInitialized; };
    }
};

TEST_F(EmbeddedBoard, MonitorReadingsConvertKelvinTenthsAndMillivoltsAndFailedCallsReadZero) {
    tMonitor m;
    m.Values = {{0x20000, 2732}, {0x20001, 3232}, {0x21004, 5050}, {0x21005, 11900}};
    m.Install();
    EXPECT_FLOAT_EQ(BoardCPUTemperature(), 0.05f);
    EXPECT_FLOAT_EQ(BoardTemperature(), 50.05f);
    EXPECT_FLOAT_EQ(BoardSupply5V(), 5.05f);
    EXPECT_FLOAT_EQ(BoardSupply12V(), 11.9f);
    EXPECT_EQ(BoardFanSpeed(), 1234);
    EXPECT_EQ(BoardFanMode(), bfFixedSpeed);
    // The 5 V identifier is the unit's own value.
    BoardInterface().Supply5VId = 0x21005;
    EXPECT_FLOAT_EQ(BoardSupply5V(), 11.9f);

    m.Values.clear();
    m.FanReadStatus = 3;
    EXPECT_EQ(BoardCPUTemperature(), 0.0f);
    EXPECT_EQ(BoardTemperature(), 0.0f);
    EXPECT_EQ(BoardSupply5V(), 0.0f);
    EXPECT_EQ(BoardSupply12V(), 0.0f);
    EXPECT_EQ(BoardFanSpeed(), 0);
    EXPECT_EQ(BoardFanMode(), 255);
    EXPECT_FALSE(BoardSetFan(50));
    EXPECT_TRUE(m.Writes.empty());
}

TEST_F(EmbeddedBoard, SettingTheFanWritesItsModeAndPercentBackAndTellsTheWritesResult) {
    const struct {
        int32_t Percent;
        const char* Written;   // identifier, mode, value
    } cases[] = {
        {101, "139264 1 1234"}, {-1, "139264 3 1234"}, {0, "139264 2 0"}, {100, "139264 2 100"}, {37, "139264 2 37"},
    };
    for (const auto& c : cases) {
        tMonitor m;
        m.Install();
        EXPECT_TRUE(BoardSetFan(c.Percent)) << c.Percent;
        EXPECT_EQ(m.Writes, std::vector<std::string>{c.Written}) << c.Percent;
    }
    tMonitor refused;
    refused.FanWriteStatus = 1;
    refused.Install();
    EXPECT_FALSE(BoardSetFan(20));
    EXPECT_EQ(refused.Writes.size(), 1u);
    // The mode's low byte only.
    refused.Fan.Mode = 0x0103;
    EXPECT_EQ(BoardFanMode(), 3);
}

TEST_F(EmbeddedBoard, EachPresentPathIsUninitialisedAtShutDownAndAnAbsentOneIsNot) {
    tMonitor m;
    m.Install();
    int32_t cgosDone = 0;
    tBoardInterface& b = BoardInterface();
    b.CGOSUnInitialize = [&] { ++cgosDone; };
    b.CGOSFanAutomatic = [] { return 1; };
    EXPECT_EQ(CGOSFanMode(), 3);
    b.CGOSFanAutomatic = [] { return 0; };
    EXPECT_EQ(CGOSFanMode(), 1);
    // The board monitor is present, CGOS is not.
    CloseBoardInterface();
    EXPECT_EQ(m.UnInitialized, 1);
    EXPECT_EQ(cgosDone, 0);
    b.CGOSInstalled = true;
    CloseBoardInterface();
    EXPECT_EQ(m.UnInitialized, 1);
    EXPECT_EQ(cgosDone, 1);
}

} // namespace

} // namespace zx::test_EmbeddedBoardTest
