// What the engine sends back, through the engine word link from an engine peer on 127.0.0.1:
// numbering, acknowledgements, status codes, system reports, refused messages; the reset
// sequences against an engine that answers; the command line and the texts.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "app/WireProgram.h"
#include "effects/SharcFXResources.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ControllerChanges.h"
#include "foundation/Globals.h"
#include "foundation/IOServices.h"
#include "foundation/SessionState.h"
#include "foundation/SocketMap.h"
#include "links/EngineReceive.h"
#include "links/KPXCards.h"
#include "tests/LogCaptureSupport.h"
#include "tests/links/EngineLinkTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_EngineReceiveTest {

namespace {

using testsupport::WaitUntil;

struct EngineReceive : testsupport::tEngineFixture {
    testsupport::tLogCapture Log;
    void SetUp() override {
        tEngineFixture::SetUp();
        // The meter rate of an idle link: the receive loop leaves it as it is.
        MeterRateState().Rate = 0.04f;
    }
    bool Logged(const std::string& Tail) const { return !Log.LinesEndingWith(Tail).empty(); }
};

// Module 0, parameter 14 (the status byte 5a) with the sequence numbers 5, 7, 1 and 9.
TEST_F(EngineReceive, TheNumberingIsCheckedAndFollowed) {
    const struct {
        uint16_t Expected;
        bool Resynchronising;
        const char* Message;
        const char* Report;   // empty: none
    } cases[] = {
        {5, false, "04 00 a5 ff 05 00 0e 00 00 00 00 00 5a 00 00 00 63 00 b3 ff", ""},
        {5, false, "04 00 a5 ff 07 00 0e 00 00 00 00 00 5a 00 00 00 65 00 b3 ff",
         "Streamer sequence error: 0007 received instead of 0005"},
        {5, false, "04 00 a5 ff 01 00 0e 00 00 00 00 00 5a 00 00 00 5f 00 b3 ff", ""},
        {5, true, "04 00 a5 ff 09 00 0e 00 00 00 00 00 5a 00 00 00 67 00 b3 ff", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Message);
        auto& s = EngineReceiveState();
        s.ExpectedSequence = c.Expected;
        s.Resynchronising = c.Resynchronising;
        s.StatusByte = 0;
        const size_t before = Log.LinesEndingWith("instead of 0005").size();
        Deliver(c.Message);
        EXPECT_EQ(s.StatusByte, 0x5a);
        EXPECT_EQ(s.ExpectedSequence, static_cast<uint16_t>(Hex(c.Message)[4] + 1));
        EXPECT_FALSE(s.Resynchronising);
        EXPECT_EQ(Log.LinesEndingWith("instead of 0005").size(), before + (*c.Report ? 1 : 0));
        if (*c.Report) { EXPECT_TRUE(Logged(c.Report)); }
    }
}

// Clock measurements (parameter 9): the reference 48001.0 on source 0 first, then one
// source; measurements far from the reference count as none. A measured MADI port marks its
// rack as having seen a clock.
TEST_F(EngineReceive, ClockMeasurementsAreKeptNearTheReference) {
    const char* reference = "05 00 a5 ff 01 00 09 00 00 00 00 00 00 81 3b 47 01 00 00 00 07 81 e9 46";
    const struct {
        uint16_t Source;
        uint8_t CardInSlot0;   // 0: no card object
        const char* Message;
        float Stored;
        bool Valid;
    } cases[] = {
        {3, 0, "05 00 a5 ff 01 00 09 00 03 00 00 00 00 80 3b 47 01 00 00 00 0a 80 e9 46", 48000.0f, true},
        {3, 0, "05 00 a5 ff 01 00 09 00 03 00 00 00 00 10 24 47 01 00 00 00 0a 10 d2 46", 0.0f, true},
        {3, 0, "05 00 a5 ff 01 00 09 00 03 00 00 00 00 52 43 47 00 00 00 00 09 52 f1 46", 0.0f, false},
        // Sources outside the MADI ports are not compared.
        {9, 0, "05 00 a5 ff 01 00 09 00 09 00 00 00 00 10 24 47 01 00 00 00 10 10 d2 46", 42000.0f, true},
        // A MADI card in a KPX slot reports its own rate; another card or none takes this one.
        {32, 20, "05 00 a5 ff 01 00 09 00 20 00 00 00 00 44 2c 47 01 00 00 00 27 44 da 46", 0.0f, false},
        {32, 31, "05 00 a5 ff 01 00 09 00 20 00 00 00 00 44 2c 47 01 00 00 00 27 44 da 46", 44100.0f, true},
        {33, 0, "05 00 a5 ff 01 00 09 00 21 00 00 00 00 44 2c 47 01 00 00 00 28 44 da 46", 44100.0f, true},
    };
    Rack(5).Kind = 1;
    Rack(5).PortCode = 3;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Message);
        ResetEngineReceive();
        Rack(5).State = 0;
        KPXCards()[0].reset();
        if (c.CardInSlot0) {
            KPXCards()[0] = std::make_unique<tKPXCard>();
            KPXCards()[0]->CardType = c.CardInSlot0;
        }
        Deliver(std::string(reference) + " " + c.Message);
        const auto& s = EngineReceiveState();
        EXPECT_EQ(s.PortSampleRates[0], 48001.0f);
        EXPECT_EQ(s.PortSampleRates[c.Source], c.Stored);
        EXPECT_EQ(s.PortSampleRateValid[c.Source], c.Valid);
        EXPECT_EQ(Rack(5).State & rsLinked, c.Source == 3 && c.Stored != 0 ? rsLinked : 0);
    }
    KPXCards()[0].reset();
    // Source 34 is none: nothing changes.
    ResetEngineReceive();
    Deliver("05 00 a5 ff 01 00 09 00 22 00 00 00 00 44 2c 47 01 00 00 00 29 44 da 46");
    for (float r : EngineReceiveState().PortSampleRates) EXPECT_EQ(r, 0.0f);
}

TEST_F(EngineReceive, AnAcknowledgementEndsTheWait) {
    tEngineHeader reset;
    InitEngineHeader(7, reset);
    const struct {
        const char* Message;
        bool Acknowledged;
        uint8_t Status;
    } cases[] = {
        {"04 00 a5 ff 01 00 07 00 00 00 00 00 00 00 00 00 05 00 ac ff", true, 2},   // code 0 counts as 2
        {"04 04 a5 ff 01 00 07 00 00 00 00 00 00 00 00 00 05 04 ac ff", true, 4},
        {"04 00 a5 ff 01 00 08 00 00 00 00 00 00 00 00 00 05 00 ad ff", false, 0},   // another type
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Message);
        EngineSends(c.Message);
        const bool acknowledged = WaitEngineAcknowledge(reset, c.Acknowledged ? 2000 : 60);
        EXPECT_EQ(acknowledged, c.Acknowledged);
        EXPECT_EQ(EngineReceiveState().AcknowledgeStatus, c.Status);
        EXPECT_FALSE(EngineReceiveState().AcknowledgeWaitInProgress);
        EXPECT_TRUE(EngineHeaderEmpty(EngineMessageState().AwaitedAcknowledge));
    }
    // Any acknowledgement: a message of type 0 to Band and Channel 0.
    EngineSends("04 00 a5 ff 01 00 00 00 00 00 00 00 00 00 00 00 05 00 a5 ff");
    EXPECT_TRUE(WaitEngineAcknowledgeAny(2000));
}

// A status code 5..22 is logged with its text, and the message skips the report decoding
// (here the engine type report) but is still dispatched.
TEST_F(EngineReceive, StatusCodesAreLoggedAndSkipTheDecoding) {
    Deliver("04 05 a5 ff 01 00 26 00 00 00 00 00 05 00 00 00 0a 05 cb ff");
    EXPECT_TRUE(Logged("status 5: Checksum Error:  04  05  00260001 00000000   00000005  0.000000  (ffcb050a)   "
                       "system module, "));
    EXPECT_EQ(EngineState().EngineType, 0);
    Deliver("04 00 a5 ff 01 00 26 00 00 00 00 00 05 00 00 00 0a 00 cb ff");
    EXPECT_EQ(EngineState().EngineType, 5);
    Deliver("04 00 a5 ff 01 00 26 00 00 00 00 00 04 00 00 00 09 00 cb ff");
    EXPECT_EQ(EngineState().EngineType, 2);
}

TEST_F(EngineReceive, TheEngineSaysWhichFXTypesFit) {
    WireProgram();
    auto& banks = FXAccounts().EngineAvailable;
    ASSERT_TRUE(banks[0].test(12) && banks[1].test(12));
    Deliver("04 17 a5 ff 01 00 00 12 00 00 00 00 0c 00 00 00 11 17 a5 11");   // 23, type 12, bank 0
    EXPECT_FALSE(banks[0].test(12));
    EXPECT_TRUE(banks[1].test(12));
    Deliver("04 17 a5 ff 01 00 00 12 00 00 01 00 0c 00 00 00 11 17 a6 11");   // 23, bank 1
    EXPECT_FALSE(banks[1].test(12));
    Deliver("04 19 a5 ff 01 00 00 12 00 00 00 00 0c 00 00 00 11 19 a5 11");   // 25, bank 0
    EXPECT_TRUE(banks[0].test(12));
    const auto before = banks;
    Deliver("04 17 a5 ff 01 00 00 12 00 00 00 00 46 00 00 00 4b 17 a5 11");   // type 70: none
    EXPECT_EQ(banks, before);
}

TEST_F(EngineReceive, SystemReportsAreKept) {
    const auto& s = EngineReceiveState();
    const struct {
        const char* Message;
        std::function<void()> Check;
    } cases[] = {
        // FPGA ready: bits on engine type 3, the letter L per byte on type 2.
        {"04 00 a5 ff 01 00 2e 00 00 00 00 00 05 00 00 00 0a 00 d3 ff",
         [&] { EXPECT_EQ(s.FPGAReady, (std::array<bool, 8>{true, false, true, false, false, false, false, false})); }},
        {"04 00 a5 ff 01 00 26 00 00 00 00 00 04 00 00 00 09 00 cb ff "
         "04 00 a5 ff 01 00 2e 00 00 00 00 00 4c 4c 00 4c 51 4c d3 4b",
         [&] { EXPECT_EQ(s.FPGAReady, (std::array<bool, 8>{true, true, false, true, false, false, false, false})); }},
        // Five temperatures (rounded) and the readings after them as voltages.
        {"0a 00 a5 ff 01 00 2f 00 00 00 00 00 66 66 26 42 9a 99 1d 42 00 00 36 42 00 00 48 42 cd cc 18 42 "
         "9a 99 41 41 00 00 a0 40 72 66 90 cc",
         [&] {
             EXPECT_EQ(s.Temperatures, (std::array<int32_t, 6>{0, 42, 39, 46, 50, 38}));
             EXPECT_FLOAT_EQ(s.Voltages[0], 12.1f);
             EXPECT_FLOAT_EQ(s.Voltages[1], 5.0f);
             EXPECT_EQ(EngineFPGATemperature(0), 42);
             EXPECT_FLOAT_EQ(EngineFPGAVoltage(0, 2), 5.0f);
         }},
        {"04 00 a5 ff 01 00 0c 00 00 00 00 00 01 00 00 00 06 00 b1 ff", [&] { EXPECT_TRUE(s.PortSampleRateValid[34]); }},
        {"05 00 a5 ff 01 00 27 00 00 00 00 00 11 00 00 00 22 00 00 00 39 00 cc ff "
         "04 00 a5 ff 01 00 12 00 00 00 00 00 33 00 00 00 38 00 b7 ff",
         [&] { EXPECT_EQ(s.StatusWords, (std::array<uint32_t, 3>{0x11, 0x22, 0x33})); }},
        {"06 00 a5 ff 01 00 43 00 00 00 00 00 01 02 03 04 05 06 07 08 09 0a 0b 0c 16 12 fd 17 "
         "05 00 a5 ff 01 00 44 00 00 00 00 00 07 00 00 00 08 00 00 00 15 00 e9 ff",
         [&] {
             EXPECT_EQ(s.StatusBlock12, (std::array<uint8_t, 12>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
             EXPECT_EQ(s.StatusBlocks4, (std::array<uint32_t, 2>{7, 8}));
         }},
        // Sync status: three bytes from the Channel word on; the six-byte arrays only once a
        // value came twice.
        {"07 00 a5 ff 01 00 14 00 00 00 01 02 03 10 11 12 13 14 15 20 21 22 23 24 25 00 00 00 64 46 03 58",
         [&] {
             EXPECT_EQ(s.SyncStatus, (std::array<uint8_t, 3>{1, 2, 3}));
             EXPECT_EQ(s.SyncBytes[0], (std::array<uint8_t, 6>{}));
             EXPECT_EQ(s.SyncBytesLast[1], (std::array<uint8_t, 6>{0x20, 0x21, 0x22, 0x23, 0x24, 0x25}));
         }},
        {"07 00 a5 ff 01 00 14 00 00 00 01 02 03 10 11 12 13 14 15 20 21 22 23 24 25 00 00 00 64 46 03 58 "
         "07 00 a5 ff 01 00 14 00 00 00 01 02 03 10 11 12 13 14 15 20 21 22 23 24 25 00 00 00 64 46 03 58",
         [&] {
             EXPECT_EQ(s.SyncBytes[0], (std::array<uint8_t, 6>{0x10, 0x11, 0x12, 0x13, 0x14, 0x15}));
             EXPECT_EQ(s.SyncBytes[1], (std::array<uint8_t, 6>{0x20, 0x21, 0x22, 0x23, 0x24, 0x25}));
         }},
        // Code dates from word 4 (BCD day, month, century, year), logged the first time.
        {"08 00 a5 ff 01 00 2d 00 00 00 00 00 00 00 00 00 15 03 20 24 31 12 20 23 00 00 00 00 01 01 20 24 50 16 32 6b",
         [&] {
             EXPECT_EQ(EngineFPGADateText(0, 0), "15/03/2024");
             EXPECT_EQ(EngineFPGADateText(1, 1), "01/01/2024");
             EXPECT_EQ(EngineFPGADateText(1, 0), "");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Message);
        ResetEngineReceive();
        EngineState().EngineType = 0;
        Deliver(c.Message);
        c.Check();
    }
    EXPECT_TRUE(Logged("Engine SHARC dates: 15/03/2024"));
    EXPECT_TRUE(Logged("Engine FPGA dates: 31/12/2023 01/01/2024"));
}

// The engine's own sequence error report counts only after a resynchronisation, and stops the
// flood of engine log lines; an engine report shows once the console has started.
TEST_F(EngineReceive, EngineErrorReports) {
    const char* sequenceError = "04 00 a5 ff 01 00 15 00 00 00 00 00 09 00 07 00 0e 00 c1 ff";
    EngineMessageState().LogEngineMessages = true;
    Deliver(sequenceError);
    EXPECT_EQ(EngineReceiveState().SequenceErrorCount, 0u);
    EXPECT_TRUE(EngineMessageState().LogEngineMessages);
    EngineMessageState().ResyncSent = true;
    Deliver(sequenceError);
    EXPECT_EQ(EngineReceiveState().SequenceErrorCount, 1u);
    EXPECT_FALSE(EngineMessageState().LogEngineMessages);
    EXPECT_TRUE(Logged("Sequence Error between 7 and 9"));

    const char* report = "04 00 a5 ff 01 00 1c 00 29 00 00 00 03 00 02 00 31 00 c3 ff";
    const char* text = "Status message 0x29 from Eng: Rx Optocore: 3 errors, 2 checksum errors";
    EngineMessageState().LogEngineErrors = true;
    ControllerChangeState().StartUp = true;
    Deliver(report);
    EXPECT_FALSE(Lines.Has(text));
    ControllerChangeState().StartUp = false;
    Deliver(report);
    EXPECT_TRUE(Lines.Has(text));
    EXPECT_TRUE(Logged(text));
}

// Cut, oversized and damaged messages: a log line, and nothing else changes.
TEST_F(EngineReceive, RefusedMessagesChangeNothing) {
    std::string oversized = "ff 00 a5 ff 01 00 0e 00 00 00 00 00 5a 00 00 00";
    for (int i = 0; i < 251; ++i) oversized += " 00 00 00 00";
    oversized += " 5a 01 b3 ff";
    const struct {
        std::string Message;
        const char* Log;
    } cases[] = {
        {"04 00 a5 ff 01 00 27 00 00 00 00 00 11 00 00 00 16 00 cc ff", "** Error: engine report 39 cut short: 4 words"},
        {"05 00 a5 ff 01 00 14 00 00 00 00 00 01 00 00 00 02 00 00 00 09 00 b9 ff",
         "** Error: engine report 20 cut short: 5 words"},
        {oversized, "** Error: Engine_ReceiveMessage length = 256"},
        // The clock measurement of source 3 with its checksum one too high: never taken.
        {"05 00 a5 ff 01 00 09 00 03 00 00 00 00 80 3b 47 01 00 00 00 0b 80 e9 46 "
         "04 00 a5 ff 01 00 00 00 00 00 00 00 00 00 00 00 05 00 a5 ff",
         "discarded first 6 words of 11"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Log);
        ResetEngineReceive();
        Deliver(c.Message);
        EXPECT_TRUE(Logged(c.Log));
        EXPECT_EQ(EngineReceiveState().StatusWords, (std::array<uint32_t, 3>{}));
        EXPECT_EQ(EngineReceiveState().StatusByte, 0);
        EXPECT_EQ(EngineReceiveState().SyncStatus, (std::array<uint8_t, 3>{}));
        EXPECT_EQ(EngineReceiveState().PortSampleRates[3], 0.0f);
        EngineMessenger()->WordCount = 0;
    }
}

// The meter count 0 to the engine, and whatever waits in the link is dropped unread.
TEST_F(EngineReceive, FlushingTheMetersDropsWhatWaits) {
    const std::string status = "04 00 a5 ff 05 00 0e 00 00 00 00 00 5a 00 00 00 63 00 b3 ff";
    EngineSends(status + " " + status);
    ASSERT_TRUE(WaitUntil([] {
        ReadEngineWords();
        return EngineMessenger()->WordCount == 10;
    }));
    FlushEngineMeters();
    EXPECT_EQ(EngineReads(20), "04 00 a5 ff 01 00 09 0c 00 00 00 00 00 00 00 00 05 00 ae 0b");
    EXPECT_EQ(EngineMessenger()->WordCount, 0);
    EXPECT_EQ(EngineReceiveState().StatusByte, 0);
}

TEST(EngineReceiveTexts, ReportTexts) {
    const struct {
        uint16_t Band;
        uint32_t Data;
        const char* Text;
    } cases[] = {
        {40, 0x00020003, "Rx ARM: 3 errors, 2 checksum errors"},
        {51, 0x00010000, "Rx Waves: 0 errors, 1 checksum errors"},
        {57, 0x00020003, "ARM inc err: 131075"},
        {59, 7, "ARM TxMode: 7"},
        {60, 0x00020003, "ARM: 3 checksum errors, 2 pair sequence errors"},
        {64, 0x00020003, "Optocore checksum error counters: 3, 2"},
        {70, 9, "chana_rx_message_counter: 9"},
        {90, 1, "fpga_txlp_arm_errors: 1"},
        {94, 0x00020003, "fpga_txlp_madi_errors: 3 errors, 2 checksum errors"},
        {106, 0, "fpga_txlp_test_mes_errors: 0 errors, 0 checksum errors"},
        {122, 5, "fader link error: 5"},
        {93, 0x00020003, "001c0001 0000005d Data = 00020003 00000004"},
    };
    for (const auto& c : cases) {
        const std::array<uint32_t, 6> m{0xFFA50005u, 0x001C0001u, c.Band, c.Data, 4, 0};
        EXPECT_EQ(EngineReportText(m), c.Text) << c.Band;
    }
    EXPECT_EQ(EngineStatusText(0), "status 0: Timed out waiting for acknowledge");
    EXPECT_EQ(EngineStatusText(25), "status 25: FX OK");
    EXPECT_EQ(EngineStatusText(26), "status 26: Unknown");
}

TEST(EngineReceiveTexts, RackPortNames) {
    const struct {
        uint8_t ConsoleType;
        float Rate;
        uint16_t OptocoreVersion;
        uint8_t Port;
        bool Pairs, Redundant;
        const char* Name;
    } cases[] = {
        {14, 48000, 221, 3, true, true, "MADI 3"},
        {14, 96000, 221, 3, true, true, "MADI 3/4R"},
        {14, 96000, 221, 4, true, true, "MADI 4"},
        {14, 96000, 221, 7, false, true, "MADI 7R"},
        {16, 96000, 221, 1, true, false, "CAT5 1/2"},
        {16, 96000, 221, 3, true, false, "MADI 3/4"},
        {18, 96000, 221, 3, true, true, "MADI"},
        {18, 48000, 221, 2, false, false, "CAT5"},
        {14, 48000, 221, 11, false, false, "Local I/O"},
        {14, 48000, 221, 15, false, false, "Waves"},
        {14, 48000, 221, 33, false, false, "KPX 2"},
        {14, 48000, 220, 130, false, false, "Opto 1.82"},
        {14, 48000, 221, 130, false, false, "Opto 1.03"},
        {14, 48000, 220, 200, false, false, "Opto 2.48"},
        {14, 48000, 221, 200, false, false, "Opto 2.09"},
        {14, 48000, 221, 40, false, false, ""},
    };
    for (const auto& c : cases) {
        Session().ConsoleType = c.ConsoleType;
        ConsoleMapGlobals().ConsoleRec.SampleFrequency = c.Rate;
        Globals().OptocoreVersion = c.OptocoreVersion;
        EXPECT_EQ(RackPortName(c.Port, c.Pairs, c.Redundant), c.Name) << c.Name;
    }
    IOServices().SyncSourceSetting = 2;
    EXPECT_EQ(RackPortName(15, false, false), "Dante");
    EngineReceiveState().PortSampleRates[13] = 3;
    EXPECT_EQ(SyncSourceText(), "PAL 24 drop");
}

// Lines of the diagnostics panel and the messages they send (numbered 1 on the way).
TEST_F(EngineReceive, CommandLinesSendWhatTheySay) {
    const struct {
        const char* Line;
        uint32_t X;
        uint16_t Result;
        const char* Sent;   // empty: nothing
    } cases[] = {
        {"00210000 2A 16", 0, 0, "04 00 a5 ff 01 00 21 00 2a 00 00 00 16 00 00 00 45 00 c6 ff"},
        {"0x00210000\t$2A  1.0 ; the fader", 0, 0, "04 00 a5 ff 01 00 21 00 2a 00 00 00 00 00 80 3f 2f 00 46 3f"},
        {"X 2A 16", 0x00210000, 0, "04 00 a5 ff 01 00 21 00 2a 00 00 00 16 00 00 00 45 00 c6 ff"},
        {"00210000 2A 1 2", 0, 0, "05 00 a5 ff 01 00 21 00 2a 00 00 00 01 00 00 00 02 00 00 00 33 00 c6 ff"},
        {"12", 0, 6, ""},
        {"00210000 zz 1", 0, 6, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Line);
        EngineMessageState().EngineSequence = 0;
        EXPECT_EQ(ExecuteEngineCommandLine(c.Line, c.X), c.Result);
        if (*c.Sent) { EXPECT_EQ(EngineReads(Hex(c.Sent).size()), c.Sent); }
        EXPECT_TRUE(NothingMore());
    }
    // A pause: its number is hexadecimal too (0x40 ms; the tick count is coarse).
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ExecuteEngineCommandLine("p 40", 0), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(55));
    EXPECT_TRUE(NothingMore());
}

// The engine as the reset sequences meet it: it reads what comes before the wait (the Optocore
// loops' devices made inactive, then the type-7 message), then acknowledges the type-7 message
// (code 0) Acks times, 100 ms apart (a reset's second wait is for the engine host's reset,
// which sends no message).
struct tAnsweringEngine {
    tAnsweringEngine(tTcpSocket& Socket, int32_t Acks)
        : Thread([&Socket, Acks, this] {
              std::vector<uint8_t> m(68);
              size_t got = 0;
              while (got < m.size() && Socket.WaitReadable(3000)) {
                  const int32_t n = Socket.Receive(m.data() + got, static_cast<int32_t>(m.size() - got), 0);
                  if (n <= 0) return;
                  got += static_cast<size_t>(n);
              }
              Received = ToHex(m);
              const auto ack = Hex("04 00 a5 ff 01 00 07 00 00 00 00 00 00 00 00 00 05 00 ac ff");
              for (int32_t i = 0; i < Acks; ++i) {
                  std::this_thread::sleep_for(std::chrono::milliseconds(i == 0 ? 5 : 100));
                  Socket.Send(ack.data(), static_cast<int32_t>(ack.size()), 1000);
              }
          }) {}
    ~tAnsweringEngine() {
        if (Thread.joinable()) Thread.join();
    }
    std::string Received;
    std::thread Thread;
};

// After the reset the stream is numbered again and the loops' devices are active again.
TEST_F(EngineReceive, AResetWaitsForTheEngineAndResynchronises) {
    IOServices().OverHoldOff = 0;
    {
        tAnsweringEngine engine(Engine, 2);
        const auto start = std::chrono::steady_clock::now();
        ResetEngine();
        // Both waits ended by their acknowledgement, long before their time-outs.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
        engine.Thread.join();
        EXPECT_EQ(engine.Received, "05 00 a5 ff 01 00 00 0b 0e 00 00 00 05 02 00 ff 00 06 00 00 19 08 a5 09 "
                  "05 00 a5 ff 02 00 00 0b 0e 00 00 00 05 02 01 ff 00 07 00 00 1a 09 a6 09 "
                  "04 00 a5 ff 03 00 07 00 00 00 00 00 00 00 00 00 07 00 ac ff");
    }
    EXPECT_EQ(EngineReads(68), "04 00 a5 ff 00 00 15 00 00 00 00 00 01 00 00 00 05 00 ba ff "
                                "05 00 a5 ff 01 00 00 0b 0e 00 00 00 05 02 00 ff 01 07 00 00 1a 09 a5 09 "
                                "05 00 a5 ff 02 00 00 0b 0e 00 00 00 05 02 01 ff 01 08 00 00 1b 0a a6 09");
    EXPECT_TRUE(EngineMessageState().ResyncSent);
    EXPECT_EQ(IOServices().OverHoldOff, 50);
    EXPECT_EQ(EngineReceiveState().AcknowledgeStatus, 2);
}

TEST_F(EngineReceive, BootAndClearSequences) {
    WireProgram();
    IOServices().OverHoldOff = 0;
    {
        tAnsweringEngine engine(Engine, 1);
        BootEngineProcessor(0, 1);   // SHARC from flash: Band 0, data 1
        engine.Thread.join();
        EXPECT_EQ(engine.Received, "05 00 a5 ff 01 00 00 0b 0e 00 00 00 05 02 00 ff 00 06 00 00 19 08 a5 09 "
                  "05 00 a5 ff 02 00 00 0b 0e 00 00 00 05 02 01 ff 00 07 00 00 1a 09 a6 09 "
                  "04 00 a5 ff 03 00 07 00 00 00 00 00 01 00 00 00 08 00 ac ff");
    }
    EXPECT_TRUE(Lines.Has("SHARC Booting from Flash status 2: Message Acknowledged OK"));
    EXPECT_EQ(EngineReads(68), "04 00 a5 ff 00 00 15 00 00 00 00 00 01 00 00 00 05 00 ba ff "
                                "05 00 a5 ff 01 00 00 0b 0e 00 00 00 05 02 00 ff 01 07 00 00 1a 09 a5 09 "
                                "05 00 a5 ff 02 00 00 0b 0e 00 00 00 05 02 01 ff 01 08 00 00 1b 0a a6 09");
    EXPECT_EQ(IOServices().OverHoldOff, 50);

    FXAccounts().EngineAvailable[1].reset(33);
    {
        tAnsweringEngine engine(Engine, 1);
        ClearEngine();
    }
    EXPECT_TRUE(FXAccounts().EngineAvailable[1].test(33));
    EXPECT_FALSE(FXAccounts().EngineAvailable[1].test(70));
}

} // namespace

}  // namespace zx::test_EngineReceiveTest
