// HD-SDI cards: the stored list against hand-written bytes, the commands' effect on the record
// and the card parameters they send, the whole-record send and the parameter requests, and the
// card's reports passed on to the networked consoles.
#include <gtest/gtest.h>

#include <functional>

#include "app/WireProgram.h"
#include "foundation/CommandManager.h"
#include "foundation/Globals_Names.h"
#include "foundation/IOCalls.h"
#include "foundation/SessionState.h"
#include "foundation/SocketMap.h"
#include "io/HDSDI.h"
#include "platform/Exceptions.h"
#include "platform/UnitState.h"
#include "tests/TestHex.h"
#include "tests/upward/LinkCallsDouble.h"
#include "tests/upward/RackMessageEngineDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_HDSDITest {

namespace {

// Rack 2, card index 3: key 0x0203; the socket keys are rack * 256 + card * 8 + socket.
constexpr int32_t kRack = 2, kSlot = 3, kRS = 0x0203;
constexpr int32_t kSocketKey = 2 * 256 + 3 * 8;
constexpr uint8_t kPort = 5;

class HDSDI : public ::testing::Test {
protected:
    testsupport::tLinkCallsDouble Links;
    testsupport::tRackMessageEngineDouble Engine;
    std::vector<std::string> Passed;
    // The card commands sent, as "parameter=value" (command 65) or "?parameter" (command 64).
    std::vector<std::string> Card;
    std::vector<std::vector<uint8_t>> Raw;

    void SetUp() override {
        WireProgram();
        Links.RecordPassedOn(Passed);
        // The card commands reach the engine as rack message 2955 to the rack's port, addressed
        // to the card (index x 8), with their six bytes padded to whole words.
        Engine.OnRackMessage = [this](const tEngineHeader& Header, uint16_t, uint8_t, uint16_t,
                                      std::span<const uint8_t> Whole) {
            const auto id = Header.IDbytes();
            ASSERT_EQ(ToHex(std::vector<uint8_t>(id.begin(), id.end())), "00 00 8b 0b 05 00 18 00");
            ASSERT_EQ(Whole.size(), 8u);
            ASSERT_EQ(Whole[6] | Whole[7], 0);
            const std::span<const uint8_t> Data = Whole.first(6);
            Raw.emplace_back(Data.begin(), Data.end());
            // 4, command, parameter, value, then the sum of the two words.
            const std::string p = std::to_string(Data[2]);
            Card.push_back(Data[1] == 64 ? "?" + p : p + "=" + std::to_string(Data[3]));
        };
        Rack(kRack).PortCode = kPort;
        Rack(kRack).ConnectMode = 2;
    }
    static std::string Record() { return ToHex(FindHDSDIRecord(kRack, kSlot).value().ToBytes()); }
    static std::string Stored() {
        tPXStream S;
        SocketMapState().HDSDIList->Store(S);
        return ToHex(S.Bytes());
    }
    static void Load(const std::string& Bytes) {
        tPXStream S(Hex(Bytes));
        auto list = std::make_unique<tHDSDIList>("HDSDI list");
        list->Load(S);
        EXPECT_TRUE(S.Finished());
        SocketMapState().HDSDIList = std::move(list);
    }
    static std::string Join(const std::vector<std::string>& v) {
        std::string s;
        for (const auto& x : v) s += (s.empty() ? "" : " ") + x;
        return s;
    }
};

// A whole record: rack 2 card 3, groups 1 and 3 embedded, 7 frames video delay on, 300 ms on
// channel 1, 3 and 6 samples on channels 1-2, the new card's routes, status 2, format 0x8c.
const std::string kExact = "52 00 03 02 05 07 01 00 2c 01" + ZeroHex(30) + " 03 06" + ZeroHex(14) +
                           " 01 02 03 04 05 06 07 08 01 02 03 04 05 06 07 08" + ZeroHex(8) + " 02 8c";

TEST_F(HDSDI, StoredRecordsAreHeldWhole82BytesWhateverTheirSize) {
    struct tCase {
        const char* Name;
        std::string Stored;   // one record, as the file holds it
        std::string Held;     // the record held and stored again
    };
    const tCase cases[] = {
        {"exact", kExact, kExact},
        // A short record keeps what it had; the fields it lacks are zero.
        {"short", "0a 00 03 02 05 07 01 00 2c 01", "52 00 03 02 05 07 01 00 2c 01" + ZeroHex(72)},
        // A longer one loses its tail, and the next record is read where it starts.
        {"long", "54" + kExact.substr(2) + " ee ee", kExact},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Two records: the case's, then a short one of rack 1 card 0.
        Load("02 00 00 00 " + c.Stored + " 06 00 00 01 09 0f");
        EXPECT_EQ(Record(), c.Held);
        const tHDSDIrec r = FindHDSDIRecord(kRack, kSlot).value();
        EXPECT_EQ(r.VideoDelay, 7);
        EXPECT_EQ(r.AudioDelayMS[0], 300);
        EXPECT_EQ(ToHex(FindHDSDIRecord(1, 0).value().ToBytes()), "52 00 00 01 09 0f" + ZeroHex(76));
        // Stored in key order, each record whole.
        EXPECT_EQ(Stored(), "02 00 00 00 52 00 00 01 09 0f" + ZeroHex(76) + " " + c.Held);
    }
}

TEST_F(HDSDI, DamagedListsRaiseAndLeaveTheRunningListAsItWas) {
    NewHDSDIRecord(kRack, kSlot);
    const std::string before = Stored();
    const std::string damaged[] = {
        "01 00 00 00 03 00 03 02",                  // a size below the key
        "01 00 00 00 54" + kExact.substr(2),        // a long record cut short
        "02 00 00 00 " + kExact,                     // a count beyond the records
    };
    for (const std::string& d : damaged) {
        SCOPED_TRACE(d.substr(0, 20));
        EXPECT_THROW(Load(d), EInOutError);
        EXPECT_EQ(Stored(), before);
    }
}

TEST_F(HDSDI, ANewCardRoutesChannels1To8AndIsSentWhole) {
    NewHDSDIRecord(kRack, kSlot);
    EXPECT_EQ(Record(), "52 00 03 02" + ZeroHex(52) + " 01 02 03 04 05 06 07 08 01 02 03 04 05 06 07 08" + ZeroHex(10));
    IOCalls().SendHDSDICardSettings(kRack, kSlot);
    EXPECT_EQ(Join(Card), "5=0 1=0 8=0 88=0 9=0 89=0 10=0 90=0 11=0 91=0 12=0 92=0 13=0 93=0 14=0 94=0 15=0 95=0 "
                          "32=0 33=0 34=0 35=0 36=0 37=0 38=0 39=0 40=0 41=0 42=0 43=0 44=0 45=0 46=0 47=0 127=0 "
                          "0=193 16=0 17=1 18=2 19=3 20=4 21=5 22=6 23=7 "
                          "48=16 49=17 50=18 51=19 52=20 53=21 54=22 55=23 "
                          "56=8 57=9 58=10 59=11 60=12 61=13 62=14 63=15");
    // Command 65, parameter 5 value 0, and the check word.
    EXPECT_EQ(ToHex(Raw.front()), "04 41 05 00 09 41");

    // A rack this console only hears is asked for every parameter instead.
    Card.clear();
    Rack(kRack).ConnectMode = 1;
    IOCalls().ClearHDSDICardSettings(kRack, kSlot);
    EXPECT_EQ(Join(Card), "?0 ?1 ?107 ?67 ?5 ?8 ?88 ?9 ?89 ?10 ?90 ?11 ?91 ?12 ?92 ?13 ?93 ?14 ?94 ?15 ?95 "
                          "?32 ?33 ?34 ?35 ?36 ?37 ?38 ?39 ?40 ?41 ?42 ?43 ?44 ?45 ?46 ?47 "
                          "?16 ?17 ?18 ?19 ?20 ?21 ?22 ?23 "
                          "?48 ?49 ?50 ?51 ?52 ?53 ?54 ?55 ?56 ?57 ?58 ?59 ?60 ?61 ?62 ?63");
    EXPECT_EQ(ToHex(Raw.back()), "04 40 3f 00 43 40");

    DeleteHDSDIRecord(kRack, kSlot);
    EXPECT_FALSE(FindHDSDIRecord(kRack, kSlot));
}

TEST_F(HDSDI, CommandsChangeTheRecordAndSendTheirParameters) {
    struct tCase {
        uint16_t SubID;
        int32_t Index, Value;
        std::function<void(tHDSDIrec&)> Change;
        const char* Sent;
        const char* PassedOn;
    };
    const tCase cases[] = {
        {1, kRS, 9, [](tHDSDIrec& r) { r.VideoDelay = 9; }, "5=9", "2020/1 515 9"},
        {2, kRS, -1, [](tHDSDIrec& r) { r.VideoDelayOn = true; }, "5=128", "2020/2 515 1"},
        {3, kRS, 1, [](tHDSDIrec& r) { r.AudioDelayOn = true; }, "0=225", "2020/3 515 1"},
        // 300 ms on channel 2: low byte 44, and 1 in bits 4-7 of the pair's high part.
        {4, 0x10000 + kRS, 300, [](tHDSDIrec& r) { r.AudioDelayMS[1] = 300; }, "33=44 88=16 127=0",
         "2020/4 66051 300"},
        {5, kRS, 6, [](tHDSDIrec& r) { r.AudioDelaySamples[0] = 6; }, "8=2 127=0", "2020/5 515 6"},
        {10, 0x20000 + kRS, 1, [](tHDSDIrec& r) { r.EmbedderEnabled = 4; }, "1=64", "2020/10 131587 1"},
        {11, kSocketKey + 2, 16, [](tHDSDIrec& r) { r.DeEmbedRoutes[2] = 16; }, "18=15", "2020/11 538 16"},
        {11, kSocketKey + 2, 0, [](tHDSDIrec& r) { r.DeEmbedRoutes[2] = 0; }, "", "2020/11 538 0"},
        // Output socket 3 to embedded channel 5: channel 3, which it fed, passes through.
        {12, kSocketKey + 2, 5, [](tHDSDIrec& r) { r.EmbedRoutes[4] = 3, r.EmbedRoutes[2] = 0; }, "52=18 50=2",
         "2020/12 538 5"},
        {12, kSocketKey + 2, -3, [](tHDSDIrec& r) { r.EmbedRoutes[2] = 0; }, "50=2", "2020/12 538 -3"},
        {12, kSocketKey + 2, -4, [](tHDSDIrec&) {}, "", "2020/12 538 -4"},
        // The first and last values and channels, groups and sockets each command takes.
        {1, kRS, 0, [](tHDSDIrec&) {}, "5=0", "2020/1 515 0"},
        {1, kRS, 15, [](tHDSDIrec& r) { r.VideoDelay = 15; }, "5=15", "2020/1 515 15"},
        {4, kRS, 0, [](tHDSDIrec&) {}, "32=0 88=0 127=0", "2020/4 515 0"},
        {4, 0xF0000 + kRS, 339, [](tHDSDIrec& r) { r.AudioDelayMS[15] = 339; }, "47=83 95=16 127=0",
         "2020/4 983555 339"},
        {5, 0xF0000 + kRS, 47, [](tHDSDIrec& r) { r.AudioDelaySamples[15] = 47; }, "15=240 127=0",
         "2020/5 983555 47"},
        // Group 7 is kept, though the card's parameter has room for groups 0-3 only.
        {10, 0x70000 + kRS, 1, [](tHDSDIrec& r) { r.EmbedderEnabled = 0x80; }, "1=0", "2020/10 459267 1"},
        {11, kSocketKey + 7, 16, [](tHDSDIrec& r) { r.DeEmbedRoutes[7] = 16; }, "23=15", "2020/11 543 16"},
        {12, kSocketKey + 7, 16, [](tHDSDIrec& r) { r.EmbedRoutes[15] = 8, r.EmbedRoutes[7] = 0; }, "63=23 55=7",
         "2020/12 543 16"},
        {12, kSocketKey + 7, -16, [](tHDSDIrec&) {}, "", "2020/12 543 -16"},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.SubID << " " << c.Index << " " << c.Value);
        tHDSDIrec want = NewHDSDIRecord(kRack, kSlot);
        c.Change(want);
        Card.clear();
        Passed.clear();
        SetSessionModified(false);
        CommandList().Execute(HDSDICommandSection, c.SubID, c.Index, c.Value, true);
        EXPECT_EQ(Record(), ToHex(want.ToBytes()));
        EXPECT_EQ(Join(Card), c.Sent);
        EXPECT_EQ(Join(Passed), c.PassedOn);
        // The records are saved with the session.
        EXPECT_TRUE(SessionFlags().SessionModified);
    }
}

TEST_F(HDSDI, OutOfRangeCommandsChangeNothing) {
    const struct {
        uint16_t SubID;
        int32_t Index, Value;
    } cases[] = {
        {1, kRS, 16},           {1, kRS, -1},          {2, kRS, 2},           {4, 0x100000 + kRS, 5},
        {4, kRS, 340},          {5, kRS, 48},          {5, 0x100000 + kRS, 3}, {10, 0x80000 + kRS, 1},
        {11, kSocketKey, 17},   {11, kSocketKey, -1},  {12, kSocketKey, 17},  {12, kSocketKey, -17},
        {4, kRS, -1},           {5, kRS, -1},          {10, kRS, 2},
        {12, kSocketKey, 0},    // names no embedded channel
        {1, kRS + 1, 3},        // no record there
        {1, 60 * 256 + 3, 3},   // no such rack
    };
    NewHDSDIRecord(kRack, kSlot);
    SetSessionModified(false);
    const std::string before = Record();
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.SubID << " " << c.Index << " " << c.Value);
        CommandList().Execute(HDSDICommandSection, c.SubID, c.Index, c.Value, true);
        EXPECT_EQ(Record(), before);
    }
    EXPECT_TRUE(Card.empty()) << Join(Card);
    EXPECT_TRUE(Passed.empty()) << Join(Passed);
    EXPECT_FALSE(SessionFlags().SessionModified);
}

TEST_F(HDSDI, CardReportsUpdateTheRecordAndPassOnWhatChanged) {
    struct tCase {
        uint8_t Parameter, Value;
        std::function<void(tHDSDIrec&)> Change;
        const char* PassedOn;
    };
    const tCase cases[] = {
        {8, 0x21, [](tHDSDIrec& r) { r.AudioDelaySamples[0] = 3, r.AudioDelaySamples[1] = 6; },
         "2020/5 515 3 2020/5 66051 6"},
        {0, 225, [](tHDSDIrec& r) { r.AudioDelayOn = true; }, "2020/3 515 1"},
        {0, 193, [](tHDSDIrec&) {}, ""},
        {1, 0x50, [](tHDSDIrec& r) { r.EmbedderEnabled = 5; }, "2020/10 515 1 2020/10 131587 1"},
        {5, 0x83, [](tHDSDIrec& r) { r.VideoDelay = 3, r.VideoDelayOn = true; }, "2020/1 515 3 2020/2 515 1"},
        {16, 9, [](tHDSDIrec& r) { r.DeEmbedRoutes[0] = 10; }, "2020/11 536 10"},
        {17, 1, [](tHDSDIrec&) {}, ""},
        {48, 18, [](tHDSDIrec& r) { r.EmbedRoutes[0] = 3; }, "2020/12 538 1"},
        {49, 1, [](tHDSDIrec& r) { r.EmbedRoutes[1] = 0; }, "2020/12 537 -2"},
        {33, 44, [](tHDSDIrec& r) { r.AudioDelayMS[1] = 44; }, "2020/4 66051 44"},
        {89, 0x10, [](tHDSDIrec& r) { r.AudioDelayMS[3] = 256; }, "2020/4 197123 256"},
        {67, 4, [](tHDSDIrec& r) { r.VideoStatus = 4; }, ""},
        {107, 0x8c, [](tHDSDIrec& r) { r.VideoFormat = 0x8c; }, ""},
        // Delays beyond 339 ms and channels beyond 16 are refused.
        {89, 0x20, [](tHDSDIrec&) {}, ""},
        {16, 16, [](tHDSDIrec&) {}, ""},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.Parameter) << " " << int(c.Value));
        tHDSDIrec want = NewHDSDIRecord(kRack, kSlot);
        c.Change(want);
        Passed.clear();
        DecodeHDSDIStatus(kRack, kSlot, c.Parameter, c.Value);
        EXPECT_EQ(Record(), ToHex(want.ToBytes()));
        EXPECT_EQ(Join(Passed), c.PassedOn);
    }
    EXPECT_TRUE(Card.empty());
}

} // namespace

}  // namespace zx::test_HDSDITest
