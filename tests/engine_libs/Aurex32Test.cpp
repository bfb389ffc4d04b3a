// The engine interface library, loaded as a program loads it (it brings W5DLIB with it), run
// against the card simulator: open with its memory check, start, stop, reset with its wait,
// FIFO space, messages, the non-volatile memory and the error texts.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

#include "engine_libs/aurex32/Aurex32.h"
#include "engine_libs/aurex32/AurexFiFo.h"
#include "platform/EngineCardSimulator.h"
#include "platform/SharedLibraries.h"
#include "tests/TestFoldersSupport.h"
#include "tests/TestHex.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_Aurex32Test {

using namespace zx;

namespace {

// The names are plain strings looked up at run time, so an export that is renamed or loses its C
// linkage fails under its own name even when no other test calls it.
const char* const Exports[] = {
    "Engine_Reset", "Engine_Open", "Engine_Close", "Engine_SendFloat", "Engine_SendMessage", "Engine_OutputFiFo",
    "Engine_FiFoSpaceUsed", "Engine_Open_DMA", "Engine_Close_DMA", "Engine_Get_DMA", "Engine_StartISA",
    "Engine_ISArunning", "Engine_Running", "Engine_DirectMessage", "Engine_GetISAmessage", "Engine_GetError",
    "NVR_SetAddress", "NVR_GetAddress", "NVR_SetData", "NVR_GetData", "NVR_CreateAudioMessage",
    "NVR_StoreAudioMessage", "NVR_CreateSnapshot", "NVR_RetrieveSnapshot", "NVR_CreateAutoSnap",
    "NVR_RetrieveAutoSnap", "NVR_StoreByte", "NVR_WriteByte", "NVR_ReadByte", "NVR_Detected", "NVR_Recovering",
    "NVR_Update", "NVR_StoreSnapshotIndex", "NVR_RetrieveSnapshotIndex", "Engine_Start", "Engine_Stop",
    "Engine_SendWord", "Engine_ReadWord", "Engine_ExecuteScript", "Engine_ExecuteScriptFile"};

// One call of the window receiver. The text is copied out while the call runs, because the pointer
// it arrives through belongs to the caller.
struct TReport {
    uintptr_t Window;
    uint32_t Message;
    uintptr_t WParam;
    std::string Text;
};
// Global because the receiver is a plain function pointer with no place for a fixture; SetUp
// empties it so that counts start at zero.
std::vector<TReport> Reports;

// LParam carries the address of a length-prefixed text: byte 0 holds the length and the characters
// follow, so 03 'a' 'b' 'c' becomes "abc". No terminator is relied on.
void Receive(uintptr_t Window, uint32_t Message, uintptr_t WParam, uintptr_t LParam) {
    const auto* text = reinterpret_cast<const uint8_t*>(LParam);
    Reports.push_back({Window, Message, WParam, std::string(reinterpret_cast<const char*>(text + 1), text[0])});
}

// Builds the 22-byte bank header: 8 name bytes, six 16-bit date fields from offset 8, the open
// mark at offset 20 and a zero at 21. A test can thus plant a run of a chosen age.
std::vector<uint8_t> HeaderDated(std::time_t When, uint8_t OpenMark) {
    std::tm t{};
    localtime_r(&When, &t);
    std::vector<uint8_t> h = Hex("07 43 6f 72 76 65 78 20");
    // tm counts years from 1900 and months from 0, hence the corrections. Fields go low byte
    // first: 2024 is 0x07E8 and is stored as e8 07.
    for (int v : {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec}) {
        h.push_back(static_cast<uint8_t>(v));
        h.push_back(static_cast<uint8_t>(v >> 8));
    }
    h.push_back(OpenMark);
    h.push_back(0);
    return h;
}

// An export of the loaded library, typed from its declaration.
#define W(name) Bind<decltype(name)>(#name)

class Aurex32Test : public ::testing::Test {
protected:
    void SetUp() override {
        Reports.clear();
        FPrevious = SetEngineWindowReceiver(&Receive);
        Lib = TSharedLibrary::Open(testsupport::EngineLibsFolder() + "libAurex32.so");
        ASSERT_NE(Lib, nullptr);
    }
    // Closes the engine if the test has not, then reads the error text, which also clears it, so
    // that no text is left pending. The previous receiver comes back last, so reports made while
    // closing still reach Receive.
    void TearDown() override {
        if (Opened) W(Engine_Close)();
        uint8_t text[256];
        W(Engine_GetError)(text);
        SetEngineWindowReceiver(FPrevious);
    }
    template <class F> F* Bind(const char* Name) {
        F* f = Lib->Bind<F>(Name);
        EXPECT_NE(f, nullptr) << Name;
        return f;
    }
    // Opened is set whatever the result, so TearDown also closes after a failed open. A test that
    // calls Engine_Close itself must set it back to false. 0x4711 is the window value that later
    // reports carry.
    int32_t Open() {
        const int32_t result = W(Engine_Open)(0x4711, &Driver);
        Opened = true;
        return result;
    }
    // Reading takes the text away: a second call without a new error gives an empty string. 256
    // bytes hold the length byte and the longest text it can describe, 255 characters.
    std::string Error() {
        uint8_t text[256] = {};
        W(Engine_GetError)(text);
        return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
    }
    // The simulator holds just the bytes that were written. Asking count first keeps a look from
    // creating entries, and bytes not yet written read as 0.
    std::vector<uint8_t> NvramBytes(uint32_t At, size_t N) {
        std::vector<uint8_t> out;
        for (size_t i = 0; i < N; ++i) out.push_back(Card.Nvram.count(At + i) ? Card.Nvram[At + i] : 0);
        return out;
    }
    // Writes straight into the simulator's memory, past the library, so the library's own NVRAM
    // address does not move.
    void Plant(uint32_t At, const std::vector<uint8_t>& Bytes) {
        for (size_t i = 0; i < Bytes.size(); ++i) Card.Nvram[At + static_cast<uint32_t>(i)] = Bytes[i];
    }
    size_t Count(uint32_t Code) const {
        size_t n = 0;
        for (const auto& r : Card.Log) n += r.Code == Code;
        return n;
    }

    // Declared before Lib, and members are destroyed in reverse order, so the simulator outlives
    // the library handle.
    TEngineCardSimulator Card;
    std::unique_ptr<TSharedLibrary> Lib;
    TW5DHandle Driver = 0;
    bool Opened = false;
    TEngineWindowReceiver FPrevious = nullptr;
};

TEST_F(Aurex32Test, ExportsEveryNameWithCLinkage) {
    // The function type does not matter here, since the address is compared with null and not
    // called.
    for (const char* name : Exports) EXPECT_NE(Lib->Bind<void()>(name), nullptr) << name;
}

TEST_F(Aurex32Test, OpenChecksTheMemoryAndSetsUpTheIsaStream) {
    // Taken before the open, so that the last check compares the state after closing with the
    // state before.
    const int events = EngineOpenEventCount();
    ASSERT_EQ(Open(), 0);
    EXPECT_NE(Driver, EngineInvalidHandle);
    EXPECT_EQ(Card.Rings.count(0x9C40244C), 1u);
    // Memory of zeros: no bank valid, every bank working.
    EXPECT_TRUE(W(NVR_Detected)());
    EXPECT_FALSE(W(NVR_Recovering)());
    for (uint32_t bank = 0; bank < 4; ++bank) {
        // Banks are 512 KB apart, so bank 1 starts at 524288 and bank 3 at 1572864.
        const auto header = NvramBytes(bank << 19, 22);
        EXPECT_EQ(ToHex(std::vector<uint8_t>(header.begin(), header.begin() + 8)), "07 43 6f 72 76 65 78 20");
        EXPECT_EQ(header[20], 0xFF) << bank;   // open
        EXPECT_EQ(header[21], 0x00) << bank;
    }
    EXPECT_TRUE(Reports.empty());
    W(Engine_Close)();
    Opened = false;
    // Closing turns the mark at offset 20 from 0xFF to 0x00; a mark still at 0xFF at the next open
    // means that the run was not closed.
    for (uint32_t bank = 0; bank < 4; ++bank) EXPECT_EQ(NvramBytes((bank << 19) + 20, 1)[0], 0x00) << bank;
    EXPECT_EQ(EngineOpenEventCount(), events);   // the stream ring's event released with the driver
}

TEST_F(Aurex32Test, OpenBootsAnIsaCardThatDoesNotAnswer) {
    // The open still returns 0: a card that cannot be started is reported to the window and does
    // not fail the call.
    Card.IsaPresent = false;
    ASSERT_EQ(Open(), 0);
    // No bit file beside the test program: nothing to load, reported to the window.
    ASSERT_GE(Reports.size(), 1u);
    EXPECT_EQ(Reports[0].Text, "Unable to start ISA card\r\n- neither isa2.bit nor isa8.bit found");
    for (const auto& r : Card.Log) EXPECT_NE(r.Code, 0x9C40A40Cu);   // no block of a load
}

TEST_F(Aurex32Test, AFailedOpenStopsThereWithTheDriversText) {
    Card.Present = false;
    EXPECT_EQ(Open(), 1);
    EXPECT_EQ(Driver, EngineInvalidHandle);
    EXPECT_TRUE(Card.Log.empty());   // no register call on the invalid handle
    EXPECT_EQ(Error(), "Driver Corvex.sys is not installed");
    EXPECT_EQ(Error(), "");
    // Later requests fail on the invalid handle; the exports that need a driver return at once.
    W(Engine_SendMessage)(1, 2);
    EXPECT_TRUE(Card.Log.empty());
    EXPECT_TRUE(Reports.empty());
}

TEST_F(Aurex32Test, StartAndStopSetAndClearTheControlMask) {
    ASSERT_EQ(Open(), 0);
    // Start adds the bits 0x39 and leaves the others: 0x102 becomes 0x13B. Stop takes the same
    // bits away and gives 0x102 again.
    Card.ControlFlags = 0x102;
    Card.Log.clear();
    W(Engine_Start)();
    ASSERT_EQ(Card.Log.size(), 3u);
    EXPECT_EQ(Card.Log[0].Code, 0x9C402460u);
    EXPECT_EQ(Card.Log[1].Code, 0x9C402464u);
    EXPECT_EQ(ToHex(Card.Log[1].In), "3b 01 00 00");
    EXPECT_EQ(Card.Log[2].Code, 0x9C40243Cu);   // the kernel-side engine FIFO flushed
    Card.Log.clear();
    W(Engine_Stop)();
    ASSERT_EQ(Card.Log.size(), 2u);
    EXPECT_EQ(ToHex(Card.Log[1].In), "02 01 00 00");
}

TEST_F(Aurex32Test, ResetReadsWaitsAndWritesTwo) {
    ASSERT_EQ(Open(), 0);
    Card.Log.clear();
    const auto start = std::chrono::steady_clock::now();
    W(Engine_Reset)();
    const auto waited = std::chrono::steady_clock::now() - start;
    // A wait counted in whole ticks can end up to one tick early on a finer clock. There is no
    // upper bound, because a busy machine may take longer.
    EXPECT_GE(waited, std::chrono::milliseconds(109));   // a millisecond tick counter
    ASSERT_EQ(Card.Log.size(), 2u);
    EXPECT_EQ(Card.Log[0].Code, 0x9C402410u);
    // The input is a 32-bit 1, a 16-bit register offset (10) and a 16-bit value, low bytes first.
    // The read carries 0 as its value, the write below carries 2.
    EXPECT_EQ(ToHex(Card.Log[0].In), "01 00 00 00 0a 00 00 00");
    EXPECT_EQ(Card.Log[1].Code, 0x9C40A414u);
    EXPECT_EQ(ToHex(Card.Log[1].In), "01 00 00 00 0a 00 02 00");
}

TEST_F(Aurex32Test, FifoSpaceAndCloseWaitForTheEngineFifo) {
    ASSERT_EQ(Open(), 0);
    Card.EngineFifoSpace = 0xFFFF;
    EXPECT_EQ(W(Engine_FiFoSpaceUsed)(), 0);
    // The result is not the plain difference from 0xFFFF, which would be 0xFF00, but 0xFF.
    Card.EngineFifoSpace = 0x00FF;
    EXPECT_EQ(W(Engine_FiFoSpaceUsed)(), 0xFF);
    // Back to the value that reads as nothing used, so that closing needs a single query.
    Card.EngineFifoSpace = 0xFFFF;
    Card.Log.clear();
    W(Engine_Close)();
    Opened = false;
    EXPECT_EQ(Count(0x9C402484), 1u);   // empty at the first query
}

TEST_F(Aurex32Test, EchoAndIsaPresenceTests) {
    ASSERT_EQ(Open(), 0);
    EXPECT_TRUE(W(Engine_ISArunning)());
    // The third word written is the complement of this value, 0x1234 xor 0xFFFF = 0xEDCB, so the
    // echo test depends on what the register held.
    Card.Registers[4] = 0x1234;
    Card.Log.clear();
    EXPECT_TRUE(W(Engine_Running)());
    ASSERT_GE(Card.Log.size(), 5u);
    const char* words[] = {"01 00 00 00 04 00 01 00", "01 00 00 00 04 00 fe 00", "01 00 00 00 04 00 cb ed",
                           "01 00 00 00 04 00 00 00"};
    // The comparison starts at entry 1 because the first logged call is not one of these four
    // writes.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(ToHex(Card.Log[1 + i].In), words[i]) << i;
    Card.Echoes = false;
    Card.IsaPresent = false;
    EXPECT_FALSE(W(Engine_ISArunning)());
    EXPECT_FALSE(W(Engine_Running)());
}

TEST_F(Aurex32Test, MessagesAreRetriedForTwoSecondsThenReportedOnce) {
    ASSERT_EQ(Open(), 0);
    W(Engine_SendMessage)(0x01020304, 0x05060708);
    ASSERT_EQ(Card.EngineMessages.size(), 1u);
    EXPECT_EQ(ToHex(Card.Log.back().In), "04 03 02 01 08 07 06 05");
    W(Engine_SendFloat)(7, 1.0f);
    // The float travels as its bit pattern, not as a converted integer: 1.0 is 0x3F800000.
    EXPECT_EQ(Card.EngineMessages.back().second, 0x3F800000u);
    // From here each try fails with 1117, so the send uses up its whole retry time, yet one report
    // comes out of it.
    Card.FailCodes[0x9C406440] = 1117;
    const auto start = std::chrono::steady_clock::now();
    W(Engine_SendMessage)(1, 2);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(2000));
    EXPECT_LT(waited, std::chrono::milliseconds(3000));
    ASSERT_EQ(Reports.size(), 1u);
    EXPECT_EQ(Reports[0].Window, 0x4711u);
    EXPECT_EQ(Reports[0].Message, 2279u);
    EXPECT_EQ(Reports[0].WParam, 0u);
    EXPECT_EQ(Reports[0].Text, "Engine Send Message error 1117");
}

TEST_F(Aurex32Test, RegisterFailuresLeaveOnlyTheLastText) {
    ASSERT_EQ(Open(), 0);
    Card.FailCodes[0x9C40A404] = 21;   // 8-bit writes
    Card.FailCodes[0x9C402410] = 1117; // 16-bit reads
    // Two failures in a row: the text of the read replaces that of the write, and neither goes to
    // the window by itself.
    W(NVR_WriteByte)(1);
    W(Engine_ISArunning)();
    EXPECT_TRUE(Reports.empty());
    EXPECT_EQ(Error(), "AUREX32_ReadISArunning error 1117");
    // The exports that report a pending text pass it to the window.
    W(Engine_SendWord)(5);
    EXPECT_TRUE(Reports.empty());
    Card.FailCodes[0x9C40A414] = 6;
    W(Engine_SendWord)(5);
    ASSERT_EQ(Reports.size(), 1u);
    EXPECT_EQ(Reports[0].Text, "AUREX32_WriteEngineMessage error 6");
    // Passing the text to the window also uses it up.
    EXPECT_EQ(Error(), "");
}

TEST_F(Aurex32Test, AudioMessagesAndSnapshotRecords) {
    ASSERT_EQ(Open(), 0);
    W(NVR_Update)();
    EXPECT_EQ(W(NVR_CreateAudioMessage)(0x11223344, 0xAABBCCDD), 32u);
    // A record is two 32-bit words, so the next one starts 8 bytes on, at 40.
    EXPECT_EQ(W(NVR_CreateAudioMessage)(0x01, 0x02), 40u);
    EXPECT_EQ(ToHex(NvramBytes(32, 20)), "44 33 22 11 dd cc bb aa 01 00 00 00 02 00 00 00 00 00 00 00");
    W(NVR_StoreAudioMessage)(32, 0x55667788);
    // Storing at record 32 replaces its second word, at 36, and takes the record's own address as
    // argument.
    EXPECT_EQ(ToHex(NvramBytes(36, 4)), "88 77 66 55");
    W(NVR_CreateSnapshot)(0x10, 7);
    EXPECT_EQ(ToHex(NvramBytes(524320, 6)), "10 00 00 00 07 00");
    W(NVR_CreateAutoSnap)(0xCAFE, 9);
    // The autosnap record lies behind the 6-byte snapshot record at 524320 plus the 0x10 passed
    // when that was created: 524320 + 6 + 16 = 524342.
    EXPECT_EQ(ToHex(NvramBytes(524326 + 0x10, 6)), "fe ca 00 00 09 00");
    uint32_t value = 0;
    uint16_t number = 0;
    W(NVR_RetrieveAutoSnap)(&value, &number);
    EXPECT_EQ(value, 0xCAFEu);
    EXPECT_EQ(number, 9);
    W(NVR_StoreSnapshotIndex)(0x0203);
    // 524310 is bank 1 at 524288 plus 22, directly behind the header.
    EXPECT_EQ(ToHex(NvramBytes(524310, 2)), "03 02");
    uint16_t index = 0;
    W(NVR_RetrieveSnapshotIndex)(&index);
    EXPECT_EQ(index, 0x0203);
    W(NVR_StoreByte)(0x123456, 0x9A);
    EXPECT_EQ(Card.Nvram[0x123456], 0x9A);
    EXPECT_EQ(W(NVR_GetAddress)(), 0x123457u);
    // An odd count ends with a 16-bit read whose low byte is kept.
    Plant(100, Hex("a1 a2 a3 a4"));
    W(NVR_SetAddress)(100);
    Card.Log.clear();
    // The 0xEE shows whether the fourth byte is touched. Three bytes take two 16-bit reads, so the
    // byte at 103 is read and dropped, and the address ends at 104, not 103.
    uint8_t got[4] = {0, 0, 0, 0xEE};
    W(NVR_GetData)(got, 3);
    EXPECT_EQ(Count(0x9C402410), 2u);
    EXPECT_EQ(ToHex(std::vector<uint8_t>(got, got + 4)), "a1 a2 a3 ee");
    EXPECT_EQ(W(NVR_GetAddress)(), 104u);
}

TEST_F(Aurex32Test, RecoveringAfterAnUnclosedRunOfLessThanTwoDays) {
    struct TCase {
        long AgeSeconds;
        uint8_t OpenMark;
        bool Recovering;
    };
    for (const TCase& c : {TCase{86400, 0xFF, true}, TCase{3 * 86400, 0xFF, false}, TCase{3600, 0x00, false}}) {
        // Planted anew for each case, because opening and closing rewrite the headers.
        for (uint32_t bank = 0; bank < 4; ++bank) Plant(bank << 19, HeaderDated(std::time(nullptr) - c.AgeSeconds, c.OpenMark));
        ASSERT_EQ(Open(), 0);
        EXPECT_EQ(W(NVR_Recovering)(), c.Recovering) << c.AgeSeconds;
        EXPECT_TRUE(W(NVR_Detected)());
        W(Engine_Close)();
        Opened = false;
    }
    // A stored date that is no date ends the pass for every bank.
    for (uint32_t bank = 0; bank < 4; ++bank) Plant(bank << 19, HeaderDated(std::time(nullptr) - 60, 0xFF));
    // Offset 10 is the month, after 8 name bytes and the 2-byte year. The other banks stay one
    // minute old and open, which alone would count as recovering.
    Plant((2u << 19) + 10, Hex("0d 00"));   // month 13
    ASSERT_EQ(Open(), 0);
    EXPECT_FALSE(W(NVR_Recovering)());
}

TEST_F(Aurex32Test, BanksThatDoNotWorkAreReportedByMask) {
    Card.DeadNvram.push_back({2u << 19, 3u << 19});
    ASSERT_EQ(Open(), 0);
    EXPECT_FALSE(W(NVR_Detected)());
    ASSERT_EQ(Reports.size(), 1u);
    // The digits run from the highest bank to the lowest: bank 2 is the third from the right,
    // hence 1011. The open itself still succeeds.
    EXPECT_EQ(Reports[0].Text, "NVRAM detected but not all working\r\n1011 (1 = 512kb working)");
}

TEST_F(Aurex32Test, IsaMessagesComeFromTheStreamRing) {
    ASSERT_EQ(Open(), 0);
    TEngineRing& ring = *Card.Rings.at(0x9C40244C);
    // Only the first element gets 0x7777, enough to show that an empty ring leaves the buffer
    // alone.
    uint16_t buffer[255] = {0x7777};
    EXPECT_EQ(W(Engine_GetISAmessage)(buffer), 0);
    EXPECT_EQ(buffer[0], 0x7777);
    // The first word is the length of the message, 3. It becomes the result and is not copied, so
    // the buffer starts with 0xA.
    for (uint16_t w : {3, 0xA, 0xB, 0xC}) Card.Feed(ring, w);
    EXPECT_EQ(W(Engine_GetISAmessage)(buffer), 3);
    EXPECT_EQ(buffer[0], 0xA);
    EXPECT_EQ(buffer[2], 0xC);
}

TEST_F(Aurex32Test, DmaStartPollAndStop) {
    ASSERT_EQ(Open(), 0);
    W(Engine_Start)();
    Card.Log.clear();
    EXPECT_TRUE(W(Engine_Open_DMA)(0x1000));
    ASSERT_EQ(Card.Log.size(), 1u);
    // The driver receives twice the argument: 0x1000 becomes 0x2000.
    EXPECT_EQ(ToHex(Card.Log[0].In), "00 20 00 00");
    Card.DmaPollsUntilDone = 1;
    EXPECT_FALSE(W(Engine_Get_DMA)(5, false));
    EXPECT_TRUE(W(Engine_Get_DMA)(5, true));   // ended, and started again
    // One start from the open and one from the restart, as the log was cleared before the open.
    EXPECT_EQ(Count(0x9C406420), 2u);
    EXPECT_EQ(Error(), "");
    // A restart that fails closes the transfer but the one that ended still counts.
    Card.FailCodes[0x9C406420] = 1117;
    EXPECT_TRUE(W(Engine_Get_DMA)(5, true));
    ASSERT_EQ(Reports.size(), 1u);
    EXPECT_EQ(Reports[0].Text, "AUREX32_StartDMA error 1117");
    EXPECT_EQ(Count(0x9C406444), 1u);   // stopped
    EXPECT_FALSE(W(Engine_Get_DMA)(5, false));   // closed: no poll
}

// The library's inner units.
TEST(AurexFiFo, SizesAndFillLevels) {
    auto big = aurex::tLongFiFo::Create(65536);
    EXPECT_EQ(big->SizeMask + 1, 262144u);
    // One slot stays empty, so that a full ring can be told from an empty one: 65536 slots of 4
    // bytes hold 65535 values.
    EXPECT_EQ(big->SpaceFree(), 65535u);
    auto small = aurex::tLongFiFo::Create(3);
    // Three values need 12 bytes, rounded up to 16: four slots, three of them usable.
    EXPECT_EQ(small->SizeMask + 1, 16u);
    EXPECT_EQ(aurex::tFiFo::Create(4, 12), nullptr);
    EXPECT_EQ(small->SpaceUsed(), 0);
    for (uint32_t v = 1; v <= 3; ++v) EXPECT_TRUE(small->Store(&v));
    uint32_t v = 4;
    EXPECT_FALSE(small->Store(&v));
    // The fill level is in 256ths of the ring: 12 of 16 bytes give 12 * 256 / 16 = 192.
    EXPECT_EQ(small->SpaceUsed(), 192);
    // A busy ring refuses Retrieve but still allows Peek, which leaves the value in place: the
    // Retrieve below gets the same 1.
    small->Busy = 1;
    EXPECT_FALSE(small->Retrieve(&v));
    EXPECT_TRUE(small->Peek(&v));
    EXPECT_EQ(v, 1u);
    small->Busy = 0;
    EXPECT_TRUE(small->Retrieve(&v));
    EXPECT_EQ(v, 1u);
    // Three stored and one retrieved; the refused Store did not count.
    EXPECT_EQ(small->Count, 2u);
}

TEST(AurexText, HexBinaryAndDecimal) {
    // Leading blanks are skipped and both letter cases are accepted.
    EXPECT_EQ(aurex::HexValue("  1aF"), 0x1AFu);
    EXPECT_EQ(aurex::HexValue("0x10"), 0x10u);
    EXPECT_EQ(aurex::BinaryText(0x8001), "1000000000000001");
    EXPECT_EQ(aurex::DecimalText(-17), "-17");
}

} // namespace

}  // namespace zx::test_Aurex32Test
