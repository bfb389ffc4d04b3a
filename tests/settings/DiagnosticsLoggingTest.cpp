// The diagnostics logging switches and their texts, the OSC trace, the queue trace levels and
// the temperature and supply log.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "external/CueRelayCalls.h"
#include "external/WavesLink.h"
#include "foundation/RTControls.h"
#include "links/EngineMessages.h"
#include "links/EngineReceive.h"
#include "links/KPXCards.h"
#include "links/KestrinHost.h"
#include "links/NetMessages.h"
#include "links/Optocore.h"
#include "platform/Files.h"
#include "platform/MainThread.h"
#include "platform/SysTime.h"
#include "settings/DiagnosticsBoards.h"
#include "settings/Diagnostics.h"
#include "settings/DiagnosticsLogging.h"
#include "surfaces/SurfaceObjects.h"
#include "tests/MessageLines.h"
#include "tests/TestHex.h"
#include "tests/external/ExternalTestSupport.h"
#include "tests/settings/DiagnosticsTestSupport.h"

namespace zx::test_DiagnosticsLoggingTest {

namespace {

using testsupport::tMessageLines;

// A fixed clock for the tests that name files or stamp lines.
class tFixedClock {
public:
    explicit tFixedClock(TLocalTime t) : FOld(SetLocalTimeNowProc([t] { return t; })) {}
    ~tFixedClock() { SetLocalTimeNowProc(FOld); }

private:
    TLocalTimeNowProc FOld;
};

// ---- Switches ----

TEST(DiagnosticsLogging, EachCommandSetsItsSwitchAndSaysSo) {
    struct tCase {
        uint16_t SubID;
        int32_t Value;
        bool On;
        std::vector<std::string> Said;
    };
    const std::string header = "         Cnt  St  MoPa Seq Ch  Band   Data                 CheckSum\r\n"
                               "          --  --  -------- --------   --------  --------   --------";
    // Each row runs after the rows above it, so -1 rows toggle what the row before left.
    const std::vector<tCase> cases = {
        {1, 1, true, {"Audio Engine logging switched on", header}},
        {12, 1, true, {"Audio Engine logging all messages", header}},
        {13, -1, true, {"Audio Engine Meters logging switched on", header}},
        {13, 0, false, {"Audio Engine Meters logging switched off"}},
        {12, 0, false, {"Audio Engine not logging all messages"}},
        {3, 0, true, {"Error logging switched on"}},   // always toggles
        {3, 1, false, {"Error logging switched off"}},
        {4, 5, true, {"Tallies logging switched on"}},
        {5, 1, true, {"Network logging switched on"}},
        {5, 0, false, {"Network logging switched off"}},
        {6, 1, true, {"Waves logging switched on"}},
        {7, 1, true, {"Optocore logging switched on (use ctrl-P for all messages)"}},
        {7, 0, false, {"Optocore logging switched off"}},
        {8, 1, true, {"Optocore messages logged (when Optocore logging switched on)"}},
        {8, 0, false, {"Optocore message not logged"}},
        {11, 1, true, {"KPX logging switched on"}},
        {11, -1, false, {"KPX logging switched off"}},
        {14, 1, true, {"SurfaceObject logging switched on"}},
        {15, 1, true, {"Surface LCD Meters logging switched on"}},
        {15, 0, false, {"Surface LCD Meters logging switched off"}},
    };
    for (const tCase& c : cases) {
        tMessageLines said;
        DiagnosticsLogCommand(c.SubID, 0, false, c.Value);
        EXPECT_EQ(DiagnosticsLogging(c.SubID), c.On) << c.SubID << " " << c.Value;
        EXPECT_EQ(said.Lines, c.Said) << c.SubID << " " << c.Value;
    }
    EXPECT_TRUE(NetState().NetworkLog == false);
    EXPECT_TRUE(WavesLink().WavesLogging);
    EXPECT_TRUE(DiagnosticsConsole().TallyLogging);
}

// Audio logging off also ends "All Messages" and "Include Meters"; SurfaceObject logging off
// ends the LCD meters; surface logging reaches the local I/O board and the switcher.
TEST(DiagnosticsLogging, SwitchingOffTakesTheDependentSwitchesWithIt) {
    tMessageLines said;
    DiagnosticsLogCommand(dcLogAudio, 0, false, 1);
    DiagnosticsLogCommand(dcLogAllAudio, 0, false, 1);
    DiagnosticsLogCommand(dcLogAudioMeters, 0, false, 1);
    EXPECT_TRUE(DiagnosticLoggingRunning());
    DiagnosticsLogCommand(dcLogAudio, 0, false, 0);
    EXPECT_FALSE(EngineMessageState().LogAllEngineMessages);
    EXPECT_FALSE(EngineMessageState().LogEngineMeters);

    DiagnosticsLogCommand(dcLogSurfaceObjects, 0, false, 1);
    DiagnosticsLogCommand(dcLogSurfaceLCDMeters, 0, false, 1);
    DiagnosticsLogCommand(dcLogSurfaceObjects, 0, false, 0);
    EXPECT_FALSE(SurfaceObjectSettings().LogSurfaceMeters);

    diagtest::tFakeMessenger& io = diagtest::PutLocalIO(true, 20, 0);
    diagtest::tFakeMessenger& sw = diagtest::PutSwitcher(true, 30, 0);
    DiagnosticsLogCommand(dcLogSerial, 0, false, 1);
    EXPECT_TRUE(io.Logging);
    EXPECT_TRUE(sw.Logging);
    DiagnosticsLogCommand(dcLogSerial, 0, false, 0);
    EXPECT_FALSE(io.Logging);
    EXPECT_FALSE(sw.Logging);
}

TEST(DiagnosticsLogging, AResendStopsTheEngineLoggingItWouldFlood) {
    tMessageLines said;
    EXPECT_FALSE(DiagnosticLoggingRunning());
    DiagnosticsLogCommand(dcLogErrors, 0, false, 1);
    EXPECT_TRUE(DiagnosticLoggingRunning());
    DiagnosticsLogCommand(dcLogAudio, 0, false, 1);
    DiagnosticsLogCommand(dcLogAudioMeters, 0, false, 1);
    StopDiagnosticLogging();
    EXPECT_FALSE(DiagnosticLoggingRunning());
    EXPECT_FALSE(EngineMessageState().LogEngineMessages);
    EXPECT_FALSE(EngineMessageState().LogEngineErrors);
    EXPECT_FALSE(EngineMessageState().LogEngineMeters);
}

// ---- OSC trace ----

TEST(DiagnosticsLogging, WithoutTheBridgeOSCLoggingDoesNothing) {
    externaltest::tStandIns none;
    CheckCueRelayPresent();
    tMessageLines said;
    DiagnosticsLogCommand(dcLogOSC, 0, false, 1);
    EXPECT_FALSE(DiagnosticsLogging(dcLogOSC));
    EXPECT_TRUE(said.Lines.empty());
}

class DiagnosticsOSCTrace : public ::testing::Test {
protected:
    void SetUp() override {
        StandIns.Put("CueRelay", "1.0.0.2232");
        CheckCueRelayPresent();
        ASSERT_TRUE(CueRelayPresent());
        // As the program's start-up gives it.
        SetDiagnosticsOSCTrace(&OSCNotify);
    }
    void TearDown() override {
        SetNotifyOSCCommand(nullptr);
        SetDiagnosticsOSCTrace(nullptr);
    }
    externaltest::tStandIns StandIns;
};

TEST_F(DiagnosticsOSCTrace, TheSwitchInstallsTheRoutineAndRemovesIt) {
    tMessageLines said;
    DiagnosticsLogCommand(dcLogOSC, 0, false, 1);
    EXPECT_TRUE(DiagnosticsLogging(dcLogOSC));
    DiagnosticsLogCommand(dcLogOSC, 0, false, 0);
    EXPECT_EQ(said.Lines, (std::vector<std::string>{"OSC logging switched on", "OSC logging switched off"}));
    const std::string calls = StandIns.Calls("CueRelay");
    EXPECT_NE(calls.find("SetNotifyOSCCommand routine\n"), std::string::npos) << calls;
    EXPECT_NE(calls.find("SetNotifyOSCCommand null\n"), std::string::npos) << calls;
}

// "/ch/1/mix" ",fis" 0.5, -2, "on": one line with each argument after its comma.
const std::string Message = "2f 63 68 2f 31 2f 6d 69 78 00 00 00  2c 66 69 73 00 00 00 00"
                            "  3f 00 00 00  ff ff ff fe  6f 6e 00 00";

TEST_F(DiagnosticsOSCTrace, AMessageIsOneLineOfAddressTagsAndArguments) {
    EXPECT_EQ(OSCTraceLines(0, "10.0.0.9", Hex(Message), 0),
              (std::vector<std::string>{"OSC out to 10.0.0.9: /ch/1/mix, fis,0.5,-2,on"}));
    EXPECT_EQ(OSCTraceLines(0, "desk", Hex(Message), 1),
              (std::vector<std::string>{"OSC in from desk: /ch/1/mix, fis,0.5,-2,on"}));
    // RAP: every byte in two places of lower-case hexadecimal and a blank.
    EXPECT_EQ(OSCTraceLines(2, "desk", Hex("0a ff 05"), 0), (std::vector<std::string>{"RAP out:  a ff  5 "}));
    EXPECT_EQ(OSCTraceLines(2, "desk", Hex("c3"), 1), (std::vector<std::string>{"RAP in: c3 "}));
}

// A bundle: "#bundle", then each element after the 16-byte head with three blanks before it.
// An element size past the end stops the trace there instead of reading beyond the message.
TEST_F(DiagnosticsOSCTrace, ABundleGivesAnIndentedLinePerElementAndStopsAtASizePastTheEnd) {
    const std::string head = "23 62 75 6e 64 6c 65 00  00 00 00 00 00 00 00 01";
    const std::string a = "2f 61 00 00  2c 69 00 00  00 00 00 07";   // "/a" ,i 7: 12 bytes
    const std::string b = "2f 62 00 00  2c 00 00 00";                // "/b" no arguments: 8 bytes
    const std::vector<uint8_t> bundle = Hex(head + " 00 00 00 0c " + a + " 00 00 00 08 " + b);
    EXPECT_EQ(OSCTraceLines(0, "p", bundle, 0),
              (std::vector<std::string>{"#bundle", "   OSC out to p: /a, i,7", "   OSC out to p: /b, "}));

    // The second element claims 9 bytes where 8 are left.
    const std::vector<uint8_t> cut = Hex(head + " 00 00 00 0c " + a + " 00 00 00 09 " + b);
    EXPECT_EQ(OSCTraceLines(0, "p", cut, 0), (std::vector<std::string>{"#bundle", "   OSC out to p: /a, i,7"}));
    // A size with the top bit set is no small negative number either.
    const std::vector<uint8_t> huge = Hex(head + " ff ff ff f0 " + a);
    EXPECT_EQ(OSCTraceLines(0, "p", huge, 0), (std::vector<std::string>{"#bundle"}));
}

// A line longer than 255 characters goes in pieces of 255.
TEST_F(DiagnosticsOSCTrace, LongLinesGoInPiecesOf255) {
    const std::string peer(300, 'p');
    const std::vector<std::string> lines = OSCTraceLines(0, peer, Hex(Message), 0);
    const std::string whole = "OSC out to " + peer + ": /ch/1/mix, fis,0.5,-2,on";
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], whole.substr(0, 255));
    EXPECT_EQ(lines[1], whole.substr(255));
}

// The bridge calls the routine from its own thread: the lines reach the message procedure on
// the main thread.
TEST_F(DiagnosticsOSCTrace, TheRoutinesLinesArriveOnTheMainThread) {
    tMessageLines said;
    const std::vector<uint8_t> m = Hex(Message);
    OSCNotify(0, "desk", m.data(), static_cast<int32_t>(m.size()), 1);
    OSCNotify(0, nullptr, nullptr, 0, 0);
    EXPECT_TRUE(said.Lines.empty());
    MainThreadQueue().Drain();
    EXPECT_EQ(said.Lines, (std::vector<std::string>{"OSC in from desk: /ch/1/mix, fis,0.5,-2,on", "OSC out to : "}));
}

// ---- Traces ----

TEST(DiagnosticsTraces, TheLevelIsTheScaledSquareRoot) {
    const std::vector<std::pair<int, int>> cases = {{0, 0}, {1, 16}, {4, 32}, {100, 160}, {200, 226}, {255, 255}};
    for (auto [v, level] : cases) EXPECT_EQ(TraceLevel(static_cast<uint8_t>(v)), level) << v;
}

// The largest load of each source since the last push goes out on every fourth quarter frame.
TEST(DiagnosticsTraces, EveryFourthQuarterFramePushesTheLargestLoadSinceTheLast) {
    diagtest::tFakeMessenger& a = diagtest::PutSurface(0, true);
    diagtest::tFakeMessenger& b = diagtest::PutSurface(1, true);
    a.ReceiveFill = 100;
    a.SendFill = 4;
    b.ReceiveFill = 1;
    b.SendFill = 9;
    tDiagnosticsPanelValues values;
    std::vector<std::pair<int32_t, uint8_t>> pushed;
    const auto push = [&](int32_t t, uint8_t v) { pushed.emplace_back(t, v); };
    StoreTraces(values, 1, push);
    EXPECT_EQ(values.FromSurfaceText, "100, 1, ");
    EXPECT_EQ(values.ToSurfaceText, "4, 9, ");
    a.ReceiveFill = 1;
    a.SendFill = 1;
    b.SendFill = 1;
    StoreTraces(values, 2, push);
    StoreTraces(values, 3, push);
    EXPECT_TRUE(pushed.empty());
    StoreTraces(values, 4, push);
    ASSERT_EQ(pushed.size(), 8u);
    EXPECT_EQ(pushed[0], (std::pair<int32_t, uint8_t>{0, 160}));   // from surface: 100
    EXPECT_EQ(pushed[1], (std::pair<int32_t, uint8_t>{1, 48}));    // to surface: 9
    for (int32_t t = 2; t < 8; ++t) EXPECT_EQ(pushed[static_cast<size_t>(t)].second, 0) << t;
    pushed.clear();
    StoreTraces(values, 8, push);
    EXPECT_EQ(pushed[0].second, 16);   // the accumulators started again
}

TEST(DiagnosticsTraces, TheRunningWheelStepsThroughItsGlyphsWhileRunning) {
    EXPECT_EQ(NextRunningWheel(0, true), 1);
    EXPECT_EQ(NextRunningWheel(7, true), 8);
    EXPECT_EQ(NextRunningWheel(8, true), 1);
    EXPECT_EQ(NextRunningWheel(5, false), 0);
    EXPECT_STREQ(RunningWheelText(3), "running");
    EXPECT_STREQ(RunningWheelText(0), "stopped");
}

TEST(DiagnosticsTraces, HeaderEditsAreReadAsHexadecimalOrZero) {
    const std::vector<std::tuple<std::string, uint32_t, uint32_t>> cases = {
        {"", 0, 0},
        {"$1f", 0x1F, 0x1F0000},
        {"0x0C000012", 0x0C000012, 0x0C000012},
        {"0xffff", 0xFFFF, 0xFFFF0000},
        {"12", 0, 0},
        {"0xzz", 0, 0},
    };
    for (const auto& [text, word, word1] : cases) {
        EXPECT_EQ(HexEditValue(text), word) << text;
        EXPECT_EQ(SpecificMessageWord1(text), word1) << text;
    }
    EXPECT_EQ(FilterWordText(0x00ab0012), "0x00AB0012");
}

// ---- Temperature log ----

// The header, written out column by column.
const std::vector<std::string> HeaderColumns = {
    "Time", "QF", "PSU A 3.3v", "PSU A 5v", "PSU A 12v", "PSU B 3.3v", "PSU B 5v", "PSU B 12v", "LocalIO 7v",
    "LocalIO +15v", "LocalIO -15v", "LocalIO 48v", "LocalIO Card 1", "LocalIO Card 2", "LocalIO Card 3",
    "LocalIO Engine A Connected", "LocalIO Engine B Connected", "WS Upper Temp", "WS Left Temp", "WS Right Temp",
    "WS Cen Temp", "LocalIO Temp", "Switcher Temp", "VIDOD Left Temp", "VIDOD Left 5v", "VIDOD Right Temp",
    "VIDOD Right 5v", "VIDOD Cen Temp", "VIDOD Cen 5v", "Eng Host Temp", "FPGA1 Temp", "FPGA1 VccInt", "FPGA1 VccAux",
    "FPGA2 Temp", "FPGA2 VccInt", "FPGA2 VccAux", "FPGA3 Temp", "FPGA3 VccInt", "FPGA3 VccAux", "FPGA4 Temp",
    "FPGA4 VccInt", "FPGA4 VccAux", "FPGA5 Temp", "FPGA5 VccInt", "FPGA5 VccAux", "Aurora 1>2", "Aurora 2>1",
    "Aurora 1>3", "Aurora 3>1", "Aurora 1>4", "Aurora 4>1", "Aurora 4>5", "Aurora 5>4", "PC 5v", "PC 12v",
    "KPX1 Type", "KPX1 Temp", "KPX2 Type", "KPX2 Temp"};

std::string Joined(const std::vector<std::string>& Columns) {
    std::string s;
    for (const std::string& c : Columns) s += (s.empty() ? "" : ",") + c;
    return s;
}

std::string FileText(const std::string& Name) {
    std::ifstream f(Name, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

TEST(DiagnosticsTemperatureLog, TheHeaderHasItsFiftyNineColumns) {
    ASSERT_EQ(HeaderColumns.size(), 59u);
    EXPECT_EQ(TemperatureLogHeader, Joined(HeaderColumns));
}

// A console with four surface links (one closed), the local I/O board, a switcher, two VIDOD
// boards (one without readings), the engine host and FPGAs: each value in its column.
TEST(DiagnosticsTemperatureLog, ALineHasEachReadingInTheHeadersOrder) {
    tFixedClock clock({2026, 1, 5, 9, 7, 3, 0});
    QuarterFrameCounter() = 4711;
    diagtest::PutSurface(0, true, 1, 0, 41);
    diagtest::PutSurface(1, true, 1, 0, 38);
    diagtest::PutSurface(2, false, 1, 0, 39);
    diagtest::PutSurface(3, true, 1, 0, 40);
    diagtest::PutLocalIO(true, 20, 35);
    diagtest::PutSwitcher(false, 30, 33);
    DualSwitcher1()->Voltages = {{{121, 50, 33}, {119, 49, 32}}};
    LocalIOBoard().SupplyReadings = {{{70, 151, 149, 48}, {0, 0, 0, 0}}};
    LocalIOBoard().StateBits = 0b01101;   // card 1, card 3, engine A
    VIDODBoards() = std::make_unique<std::vector<std::unique_ptr<tVIDODBoard>>>();
    VIDODBoards()->resize(4);
    (*VIDODBoards())[1] = std::make_unique<tVIDODBoard>();
    (*VIDODBoards())[1]->Present = true;
    (*VIDODBoards())[1]->Temperature = 51.6f;
    (*VIDODBoards())[1]->Voltage = 5.02f;
    (*VIDODBoards())[2] = std::make_unique<tVIDODBoard>();
    (*VIDODBoards())[2]->Present = true;
    MakeEngineHost().HostTemperature = 47;
    EngineReceiveState().Temperatures = {0, 61, 62, 63, 0, 0};
    EngineReceiveState().Voltages[0] = 1.0f;
    EngineReceiveState().Voltages[5] = 2.5f;
    EngineReceiveState().FPGAReady = {true, true, false, true, false, false, false, false};

    const std::vector<std::string> expected = {
        "05/01/2026 09:07:03", "4711",
        "3.300", "5.000", "12.100", "3.200", "4.900", "11.900",   // switcher A and B: 3.3, 5, 12
        "7.000", "15.100", "14.900", "48.000",                    // local I/O supply A
        "1", "0", "1", "1", "0",                                  // cards 1-3, engines A and B
        "41", "38", "", "40",                                     // surfaces; the third is closed
        "35", "",                                                 // local I/O; the switcher is closed
        "52", "5.020", "", "", "N/A", "N/A",                      // VIDOD 1, 2 (no readings), 3 (none)
        "47",                                                     // engine host
        "61", "1.000", "2.500", "62", "0.000", "0.000", "63", "0.000", "0.000",
        "0", "0.000", "0.000", "0", "0.000", "0.000",
        "1", "1", "0", "1", "0", "0", "0", "0",                   // Aurora
        "N/A", "N/A",                                             // no board interface
        "N/A", "N/A", "N/A", "N/A"};                              // no KPX cards
    ASSERT_EQ(expected.size(), 59u);
    EXPECT_EQ(LogTemperatures(), Joined(expected));
}

// Nothing connected: missing links read "N/A", readings 0.
TEST(DiagnosticsTemperatureLog, WithNothingConnectedTheLinksReadNA) {
    tFixedClock clock({2026, 12, 31, 23, 59, 58, 0});
    std::vector<std::string> expected = {"31/12/2026 23:59:58", "0"};
    for (int i = 0; i < 10; ++i) expected.push_back(i < 6 ? "0.000" : "0.000");
    for (int i = 0; i < 5; ++i) expected.push_back("0");
    expected.insert(expected.end(), {"N/A", "N/A"});                                  // local I/O, switcher
    for (int i = 0; i < 6; ++i) expected.push_back("N/A");                             // VIDOD 1-3
    expected.push_back("N/A");                                                         // engine host
    for (int n = 0; n < 5; ++n) expected.insert(expected.end(), {"0", "0.000", "0.000"});
    for (int k = 0; k < 8; ++k) expected.push_back("0");
    for (int i = 0; i < 6; ++i) expected.push_back("N/A");
    EXPECT_EQ(LogTemperatures(), Joined(expected));
}

class DiagnosticsTemperatureFile : public ::testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/zx_templog_XXXXXX";
        Folder = std::string(::mkdtemp(name)) + "/";
        SetProgramFolder(Folder);
    }
    void TearDown() override {
        SetProgramFolder("");
        std::filesystem::remove_all(Folder);
    }
    std::string Folder;
};

// The first line makes the file with the header; the next ones append to the same file.
TEST_F(DiagnosticsTemperatureFile, TheFirstLineMakesTheFileWithTheHeaderAndTheNextOnesAppend) {
    tFixedClock clock({2026, 3, 4, 5, 6, 7, 0});
    tDiagnosticsPanelValues values;
    ASSERT_TRUE(WriteDiagnosticsLogLine(values, "a,b"));
    EXPECT_EQ(values.TemperatureLogFile, Folder + "Diagnostics--2026.03.04-05.06.07.csv");
    ASSERT_TRUE(WriteDiagnosticsLogLine(values, "c,d"));
    EXPECT_EQ(FileText(values.TemperatureLogFile), Joined(HeaderColumns) + "\na,b\nc,d\n");
}

// A file that exists but refuses the line is neither recreated nor emptied; the failure is said.
TEST_F(DiagnosticsTemperatureFile, ALogThatRefusesALineIsNotRecreated) {
    tDiagnosticsPanelValues values;
    values.TemperatureLogFile = Folder + "log.csv";
    std::filesystem::create_directory(values.TemperatureLogFile);
    { std::ofstream(values.TemperatureLogFile + "/kept") << "old"; }
    tMessageLines said;
    EXPECT_FALSE(WriteDiagnosticsLogLine(values, "a,b"));
    EXPECT_TRUE(std::filesystem::is_directory(values.TemperatureLogFile));
    EXPECT_EQ(FileText(values.TemperatureLogFile + "/kept"), "old");
    EXPECT_EQ(said.Lines, (std::vector<std::string>{"Diagnostics log not written: " + values.TemperatureLogFile}));
}

// The first line comes on the first tick after switching on, the next ones every 100 ticks.
TEST_F(DiagnosticsTemperatureFile, LinesComeOnTheFirstTickAndThenEveryHundred) {
    tDiagnosticsPanelValues values;
    TemperatureLogTick(values);
    EXPECT_TRUE(values.TemperatureLogFile.empty());   // switched off
    DiagnosticsLogState().TemperatureLogOn = true;
    int32_t lines = 0;
    const auto count = [&] {
        const std::string t = FileText(values.TemperatureLogFile);
        return static_cast<int32_t>(std::count(t.begin(), t.end(), '\n')) - 1;
    };
    TemperatureLogTick(values);
    ASSERT_FALSE(values.TemperatureLogFile.empty());
    EXPECT_EQ(count(), 1);
    for (int i = 0; i < 99; ++i) TemperatureLogTick(values);
    EXPECT_EQ(count(), 1);
    TemperatureLogTick(values);
    lines = count();
    EXPECT_EQ(lines, 2);
}

} // namespace

} // namespace zx::test_DiagnosticsLoggingTest
