// The driver access library, loaded as the program loads it, against the card simulator:
// request codes and bytes as the driver receives them, outputs on success only, the rings
// in the caller's memory, and the ISA card load.
#include <dirent.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine_libs/w5dlib/W5DLIB.h"
#include "platform/EngineCardSimulator.h"
#include "platform/SharedLibraries.h"
#include "tests/TestFoldersSupport.h"
#include "tests/TestHex.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_W5DLIBTest {

using namespace zx;

namespace {

// These are the plain symbol names looked up in the loaded library. A new export is not covered by
// the name check until it is added here.
const char* const Exports[] = {
    "W5D_OpenDriver", "W5D_CloseDriver", "W5D_ReadPort8", "W5D_WritePort8", "W5D_ReadPortBuf8",
    "W5D_WritePortBuf8", "W5D_ReadPort16", "W5D_WritePort16", "W5D_ReadPortBuf16", "W5D_WritePortBuf16",
    "W5D_StartDMA", "W5D_GetDMAdata", "W5D_WriteAudioEngineMessage", "W5D_StopDMA", "W5D_SetupTimeCodeFifo",
    "W5D_FifoRead8", "W5D_WriteTimeCodeFifo", "W5D_SetupIsaStreamFifo", "W5D_ReadControlFlags",
    "W5D_WriteControlFlags", "W5D_SetupSerialFifo", "W5D_ReverseByte", "W5D_Flash", "W5D_WriteSerialFifo",
    "W5D_FifoRead16", "W5D_FlushTimeCodeUmFifo", "W5D_FlushTimeCodeKmFifo", "W5D_FlushSerialUmFifo",
    "W5D_FlushSerialKmFifo", "W5D_FlushIsaStreamUmFifo", "W5D_FlushAudioEngKmFifo", "W5D_FlushAudioEngHpKmFifo",
    "W5D_WriteAudioEngineMessageHp", "W5D_SpaceSerialFifo", "W5D_ForceFlowControl", "W5D_SetEventFlags",
    "W5D_GetEventFlags", "W5D_SpaceAudioEngFifo", "W5D_SpaceAudioEngHpFifo", "W5D_SpaceTimeCodeFifo"};

// Gives the hex text of an address as it lies in a request, eight bytes with the lowest first. The
// value 0x0000123456789ABC would come out as bc 9a 78 56 34 12 00 00.
std::string Le64(const void* p) {
    const auto v = reinterpret_cast<uintptr_t>(p);
    std::vector<uint8_t> bytes;
    // The value is widened to 64 bits before the shift, so that shifts up to 56 stay defined even
    // where a pointer has 32 bits.
    for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * i)));
    return ToHex(bytes);
}

// The count includes the dot entries and the descriptor that opendir itself holds, so the number
// means something only when compared with another call's. It is 0 when the folder cannot be
// opened.
int OpenFileCount() {
    int n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d)) ++n;
        closedir(d);
    }
    return n;
}

// Tests run against a freshly opened library and an open driver handle. The simulator is
// constructed before the library is loaded and, by member order, destroyed after it, so it is
// there for the open in SetUp and the close in TearDown.
class W5DLIBTest : public ::testing::Test {
protected:
    // Looks the export up by name on every call, so the code that runs is the loaded library's and
    // not one linked into the test. F gives the function type that the looked-up address is called
    // with.
    template <class F, class... A> auto Call(const char* Name, A... Args) {
        F* f = Lib->Bind<F>(Name);
        EXPECT_NE(f, nullptr) << Name;
        return f(Args...);
    }
    // A failed assertion here skips the test body, but TearDown still runs.
    void SetUp() override {
        Lib = TSharedLibrary::Open(testsupport::EngineLibsFolder() + "libW5Dlib.so");
        ASSERT_NE(Lib, nullptr);
        ASSERT_EQ(Call<decltype(W5D_OpenDriver)>("W5D_OpenDriver", &Handle), 1);
    }
    // Lib is null when loading failed in SetUp, hence the check. The result of the close is
    // ignored because a test may already have closed the handle, and a second close returns 0.
    void TearDown() override {
        if (Lib) Call<decltype(W5D_CloseDriver)>("W5D_CloseDriver", &Handle);
    }
// One name supplies both the symbol text and, through decltype, the signature declared in the
// header, so the two cannot drift apart. Arguments are deduced by value, which is why callers
// write typed values such as uint8_t{4}.
#define W5D(name, ...) Call<decltype(name)>(#name, __VA_ARGS__)

    TEngineCardSimulator Card;
    std::unique_ptr<TSharedLibrary> Lib;
    TW5DHandle Handle = EngineInvalidHandle;
};

// The void() type serves the lookup alone, as nothing is called through it. A function exported
// with C++ linkage would have a mangled name and not be found. The expectation is not fatal, so
// one run reports every missing name.
TEST_F(W5DLIBTest, ExportsEveryNameWithCLinkage) {
    for (const char* name : Exports) EXPECT_NE(Lib->Bind<void()>(name), nullptr) << name;
}

TEST_F(W5DLIBTest, OpensTheDeviceOfTheSettingsWithoutSharing) {
    ASSERT_EQ(Card.OpenedPaths.size(), 1u);
    EXPECT_EQ(Card.OpenedPaths[0], EngineDeviceSettings().DevicePath);
    // The first handle is still open, so this second open is refused. It returns 0 and leaves the
    // invalid value in the caller's variable.
    TW5DHandle second = 0;
    EXPECT_EQ(W5D(W5D_OpenDriver, &second), 0);
    EXPECT_EQ(second, EngineInvalidHandle);
    // A request on the invalid handle fails with the system's invalid-handle code.
    EXPECT_EQ(W5D(W5D_WritePort16, &second, 1u, uint8_t{4}, uint16_t{1}), EngineErrorInvalidHandle);
    EXPECT_EQ(W5D(W5D_CloseDriver, &Handle), 1);
    EXPECT_EQ(W5D(W5D_CloseDriver, &Handle), 0);
    // The handle was closed just above, so this open fails because the card is absent and not
    // because the device is already in use.
    Card.Present = false;
    EXPECT_EQ(W5D(W5D_OpenDriver, &Handle), 0);
    EXPECT_EQ(Handle, EngineInvalidHandle);
}

// Uses no fixture, so no simulated card is set up and the open goes to a path that does not exist.
TEST(W5DLIBDeviceNode, AnAbsentNodeFailsToOpenAndItsRequestsFail) {
    auto lib = TSharedLibrary::Open(testsupport::EngineLibsFolder() + "libW5Dlib.so");
    ASSERT_NE(lib, nullptr);
    // The settings are shared by the whole process. The path is put back at the end, or later
    // tests would try to open the nonexistent node.
    const std::string saved = EngineDeviceSettings().DevicePath;
    EngineDeviceSettings().DevicePath = "/nonexistent/w5ddev";
    TW5DHandle h = 0;
    EXPECT_EQ(lib->Bind<decltype(W5D_OpenDriver)>("W5D_OpenDriver")(&h), 0);
    EXPECT_EQ(h, EngineInvalidHandle);
    // The 7 is a marker: it must still be there after the failing request.
    uint32_t space = 7;
    EXPECT_EQ(lib->Bind<decltype(W5D_SpaceAudioEngFifo)>("W5D_SpaceAudioEngFifo")(&h, &space), EngineErrorInvalidHandle);
    EXPECT_EQ(space, 7u);
    EngineDeviceSettings().DevicePath = saved;
}

// Each export's request as the driver receives it: the code and the input bytes, written out
// from the request layouts (addresses at the native width).
TEST_F(W5DLIBTest, RequestCodesAndInputBytes) {
    // The buffered requests carry the addresses of these arrays, and the table below computes its
    // expected bytes from the same addresses. The arrays must therefore stay in place until the
    // last case has run.
    uint8_t buffer8[4] = {1, 2, 3, 4};
    // These bytes travel inside the request itself, so the expected input is 01 02 03 and not an
    // address.
    const uint8_t data[3] = {1, 2, 3};
    uint16_t buffer16[2] = {0x0102, 0x0304};
    uint8_t r8 = 0;
    uint16_t r16 = 0;
    uint32_t r32 = 0;
    TW5DRing ring{};
    uint8_t ringBuffer[16];
    // One export call with the request it must cause. Run is deferred so that the loop can clear
    // the log right before the call.
    struct TCase {
        const char* Name;
        std::function<uint32_t()> Run;
        uint32_t Code;
        std::string In;
        // Room for output that the request passes: 1, 2 or 4 bytes for a single value. The
        // buffered reads have 0 here, since their data goes to the address given in the input.
        size_t OutSize;
    };
    // Numbers lie lowest byte first and padding counts as content. WritePort8 with 1, 12 and 0xA5
    // gives 01 00 00 00, then 0c, a zero byte, a5 and a zero byte. In the port buffer requests the
    // count is followed by four zero bytes, which puts the address at offset 16. Padding left
    // uncleared by the library would fail the comparison.
    const std::vector<TCase> cases = {
        {"ReadPort8", [&] { return W5D(W5D_ReadPort8, &Handle, 1u, uint8_t{22}, &r8); }, 0x9C402400, "01 00 00 00 16 00 00 00", 1},
        {"WritePort8", [&] { return W5D(W5D_WritePort8, &Handle, 1u, uint8_t{12}, uint8_t{0xA5}); }, 0x9C40A404, "01 00 00 00 0c 00 a5 00", 0},
        {"ReadPort16", [&] { return W5D(W5D_ReadPort16, &Handle, 1u, uint8_t{4}, &r16); }, 0x9C402410, "01 00 00 00 04 00 00 00", 2},
        {"WritePort16", [&] { return W5D(W5D_WritePort16, &Handle, 1u, uint8_t{10}, uint16_t{0x1234}); }, 0x9C40A414, "01 00 00 00 0a 00 34 12", 0},
        {"ReadPortBuf8", [&] { return W5D(W5D_ReadPortBuf8, &Handle, 1u, uint8_t{22}, buffer8, 4u); }, 0x9C406408,
         "01 00 00 00 16 00 00 00 04 00 00 00 00 00 00 00 " + Le64(buffer8), 0},
        {"WritePortBuf8", [&] { return W5D(W5D_WritePortBuf8, &Handle, 1u, uint8_t{13}, buffer8, 4u); }, 0x9C40A40C,
         "01 00 00 00 0d 00 00 00 04 00 00 00 00 00 00 00 " + Le64(buffer8), 0},
        {"ReadPortBuf16", [&] { return W5D(W5D_ReadPortBuf16, &Handle, 1u, uint8_t{20}, buffer16, 2u); }, 0x9C406418,
         "01 00 00 00 14 00 00 00 02 00 00 00 00 00 00 00 " + Le64(buffer16), 0},
        {"WritePortBuf16", [&] { return W5D(W5D_WritePortBuf16, &Handle, 1u, uint8_t{4}, buffer16, 2u); }, 0x9C40A41C,
         "01 00 00 00 04 00 00 00 02 00 00 00 00 00 00 00 " + Le64(buffer16), 0},
        {"StartDMA", [&] { return W5D(W5D_StartDMA, &Handle, 0x2000u); }, 0x9C406420, "00 20 00 00", 0},
        {"GetDMAdata", [&] { return W5D(W5D_GetDMAdata, &Handle, 0x11223344u); }, 0x9C406424, "44 33 22 11", 0},
        {"Message", [&] { return W5D(W5D_WriteAudioEngineMessage, &Handle, 0x01020304u, 0xA0B0C0D0u); }, 0x9C406440,
         "04 03 02 01 d0 c0 b0 a0", 0},
        {"StopDMA", [&] { return W5D(W5D_StopDMA, &Handle, uintptr_t{0x0000123456789ABC}, &r32); }, 0x9C406444,
         "bc 9a 78 56 34 12 00 00", 4},
        {"SetupTimeCode", [&] { return W5D(W5D_SetupTimeCodeFifo, &Handle, &ring, ringBuffer, 16u); }, 0x9C402448, Le64(&ring), 0},
        {"WriteTimeCode", [&] { return W5D(W5D_WriteTimeCodeFifo, &Handle, data, 3u); }, 0x9C402454, "01 02 03", 0},
        {"SetupIsaStream", [&] { return W5D(W5D_SetupIsaStreamFifo, &Handle, &ring, ringBuffer, 8u); }, 0x9C40244C, Le64(&ring), 0},
        {"ReadControlFlags", [&] { return W5D(W5D_ReadControlFlags, &Handle, &r32); }, 0x9C402460, "", 4},
        {"WriteControlFlags", [&] { return W5D(W5D_WriteControlFlags, &Handle, 0x80000001u); }, 0x9C402464, "01 00 00 80", 0},
        {"SetupSerial", [&] { return W5D(W5D_SetupSerialFifo, &Handle, 3u, &ring, ringBuffer, 8u); }, 0x9C402450,
         Le64(&ring) + " 03 00 00 00 00 00 00 00", 0},
        {"WriteSerial", [&] { return W5D(W5D_WriteSerialFifo, &Handle, 2u, buffer8, 4u); }, 0x9C40245C,
         "02 00 00 00 00 00 00 00 " + Le64(buffer8) + " 04 00 00 00 00 00 00 00", 0},
        {"FlushTimeCodeUm", [&] { return W5D(W5D_FlushTimeCodeUmFifo, &Handle); }, 0x9C402428, "", 0},
        {"FlushTimeCodeKm", [&] { return W5D(W5D_FlushTimeCodeKmFifo, &Handle); }, 0x9C40242C, "", 0},
        {"FlushSerialUm", [&] { return W5D(W5D_FlushSerialUmFifo, &Handle, 5u); }, 0x9C402430, "05 00 00 00", 0},
        {"FlushSerialKm", [&] { return W5D(W5D_FlushSerialKmFifo, &Handle, 5u); }, 0x9C402434, "05 00 00 00", 0},
        {"FlushIsaStreamUm", [&] { return W5D(W5D_FlushIsaStreamUmFifo, &Handle); }, 0x9C402438, "", 0},
        {"FlushAudioEngKm", [&] { return W5D(W5D_FlushAudioEngKmFifo, &Handle); }, 0x9C40243C, "", 0},
        {"FlushAudioEngHpKm", [&] { return W5D(W5D_FlushAudioEngHpKmFifo, &Handle); }, 0x9C402468, "", 0},
        {"MessageHp", [&] { return W5D(W5D_WriteAudioEngineMessageHp, &Handle, 7u, 8u); }, 0x9C40646C,
         "07 00 00 00 08 00 00 00", 0},
        {"SpaceSerial", [&] { return W5D(W5D_SpaceSerialFifo, &Handle, 1u, &r32); }, 0x9C402470, "01 00 00 00", 4},
        {"ForceFlowControl", [&] { return W5D(W5D_ForceFlowControl, &Handle); }, 0x9C402474, "", 0},
        {"SetEventFlags", [&] { return W5D(W5D_SetEventFlags, &Handle, 0x10u); }, 0x9C402478, "10 00 00 00", 0},
        {"GetEventFlags", [&] { return W5D(W5D_GetEventFlags, &Handle, &r32); }, 0x9C40247C, "", 4},
        {"SpaceTimeCode", [&] { return W5D(W5D_SpaceTimeCodeFifo, &Handle, &r32); }, 0x9C402480, "", 4},
        {"SpaceAudioEng", [&] { return W5D(W5D_SpaceAudioEngFifo, &Handle, &r32); }, 0x9C402484, "", 4},
        {"SpaceAudioEngHp", [&] { return W5D(W5D_SpaceAudioEngHpFifo, &Handle, &r32); }, 0x9C402488, "", 4},
    };
    for (const TCase& c : cases) {
        // With the log emptied, the entry checked below can come only from this case, and a call
        // that sends two requests is noticed.
        Card.Log.clear();
        EXPECT_EQ(c.Run(), 0u) << c.Name;
        ASSERT_EQ(Card.Log.size(), 1u) << c.Name;
        EXPECT_EQ(Card.Log[0].Code, c.Code) << c.Name;
        // The expected text is parsed and formatted again, so its spacing does not matter. An
        // empty text stands for a request without input.
        EXPECT_EQ(ToHex(Card.Log[0].In), ToHex(Hex(c.In))) << c.Name;
        EXPECT_EQ(Card.Log[0].OutSize, c.OutSize) << c.Name;
        // The three setup cases share one ring, and each setup puts an event into it that the
        // caller has to close. Zeroing the field keeps the following cases from closing the same
        // event again.
        if (ring.Event) {
            EngineCloseEvent(ring.Event);
            ring.Event = 0;
        }
    }
}

TEST_F(W5DLIBTest, RegistersReachTheCardAndReadsAnswer) {
    EXPECT_EQ(W5D(W5D_WritePort16, &Handle, 1u, uint8_t{4}, uint16_t{0xBEEF}), 0u);
    uint16_t echo = 0;
    EXPECT_EQ(W5D(W5D_ReadPort16, &Handle, 1u, uint8_t{4}, &echo), 0u);
    EXPECT_EQ(echo, 0xBEEF);
    // Non-volatile memory through page, offset and the auto-advancing data registers.
    W5D(W5D_WritePort16, &Handle, 1u, uint8_t{18}, uint16_t{2});
    // Page 2 and offset 0x10 select memory address 0x20010, the page counting in steps of 0x10000.
    W5D(W5D_WritePort16, &Handle, 1u, uint8_t{16}, uint16_t{0x10});
    // Words are stored low byte first, so 0x2211 and 0x4433 fill 0x20010 to 0x20013 with 11 22 33
    // 44.
    const uint16_t words[2] = {0x2211, 0x4433};
    EXPECT_EQ(W5D(W5D_WritePortBuf16, &Handle, 1u, uint8_t{20}, words, 2u), 0u);
    EXPECT_EQ(Card.Nvram[0x20010], 0x11);
    EXPECT_EQ(Card.Nvram[0x20013], 0x44);
    // The writes moved the offset on, so it has to be set again before reading. Starting at the
    // odd offset 0x11 shows that register 22 advances by single bytes, giving 22 33 44.
    W5D(W5D_WritePort16, &Handle, 1u, uint8_t{16}, uint16_t{0x11});
    uint8_t bytes[3] = {};
    EXPECT_EQ(W5D(W5D_ReadPortBuf8, &Handle, 1u, uint8_t{22}, bytes, 3u), 0u);
    EXPECT_EQ(ToHex(std::vector<uint8_t>(bytes, bytes + 3)), "22 33 44");
    uint32_t space = 0;
    Card.EngineFifoSpace = 0xFFFF;
    EXPECT_EQ(W5D(W5D_SpaceAudioEngFifo, &Handle, &space), 0u);
    EXPECT_EQ(space, 0xFFFFu);
}

TEST_F(W5DLIBTest, OutputsAreWrittenOnSuccessOnlyAndMayBeLeftOut) {
    Card.ControlFlags = 0x55;
    Card.EventFlags = 0x66;
    // The cast gives the null pointer the output's type. Without an output the request is still
    // sent and its success still reported.
    EXPECT_EQ(W5D(W5D_ReadControlFlags, &Handle, static_cast<uint32_t*>(nullptr)), 0u);
    EXPECT_EQ(W5D(W5D_GetEventFlags, &Handle, static_cast<uint32_t*>(nullptr)), 0u);
    EXPECT_EQ(W5D(W5D_StopDMA, &Handle, uintptr_t{0}, static_cast<uint32_t*>(nullptr)), 0u);
    uint32_t flags = 0;
    EXPECT_EQ(W5D(W5D_GetEventFlags, &Handle, &flags), 0u);
    EXPECT_EQ(flags, 0x66u);
    // A failing request returns its code at once and leaves every output alone.
    for (uint32_t code : {0x9C402410u, 0x9C402400u, 0x9C402460u, 0x9C402484u}) Card.FailCodes[code] = 1117;
    // Marker values, one for each output width. r32 serves two failing requests and is compared
    // after both, so a write by either would show.
    uint16_t r16 = 0x7777;
    uint8_t r8 = 0x77;
    uint32_t r32 = 0x77777777;
    EXPECT_EQ(W5D(W5D_ReadPort16, &Handle, 1u, uint8_t{4}, &r16), 1117u);
    EXPECT_EQ(W5D(W5D_ReadPort8, &Handle, 1u, uint8_t{22}, &r8), 1117u);
    EXPECT_EQ(W5D(W5D_ReadControlFlags, &Handle, &r32), 1117u);
    EXPECT_EQ(W5D(W5D_SpaceAudioEngFifo, &Handle, &r32), 1117u);
    EXPECT_EQ(r16, 0x7777);
    EXPECT_EQ(r8, 0x77);
    EXPECT_EQ(r32, 0x77777777u);
    // The DMA poll succeeds once the transfer has ended.
    Card.DmaPollsUntilDone = 2;
    // With the count at 2, the first two polls return an error and the third returns 0. A caller
    // repeats the request until it succeeds.
    EXPECT_NE(W5D(W5D_GetDMAdata, &Handle, 0u), 0u);
    EXPECT_NE(W5D(W5D_GetDMAdata, &Handle, 0u), 0u);
    EXPECT_EQ(W5D(W5D_GetDMAdata, &Handle, 0u), 0u);
}

TEST_F(W5DLIBTest, RingsAreReadInTheCallersMemoryAndWrap) {
    TW5DRing ring{};
    uint8_t buffer[8] = {};
    // The size is given in elements and not in bytes: 4 elements of width 2 fill the 8-byte
    // buffer.
    ASSERT_EQ(W5D(W5D_SetupIsaStreamFifo, &Handle, &ring, buffer, 4u), 0u);
    EXPECT_EQ(ring.ElementWidth, 2u);
    EXPECT_EQ(ring.Size, 4u);
    EXPECT_EQ(ring.Buffer, buffer);
    ASSERT_NE(ring.Event, 0u);
    // The driver side holds the address of the caller's own ring structure. Index changes made by
    // either side are therefore seen by the other without a further request, and the structure
    // must stay in place while the ring is in use.
    ASSERT_EQ(Card.Rings[0x9C40244C], &ring);
    // The test plays the driver's part here. A wrap count of 3 in a ring of 4 makes the indexes
    // turn after element 2, so the last slot is never used.
    ring.WrapCount = 3;
    uint16_t value = 0xAAAA;
    EXPECT_FALSE(W5D(W5D_FifoRead16, &ring, &value));   // empty: nothing changes
    EXPECT_EQ(value, 0xAAAA);
    EXPECT_EQ(ring.ReadIndex, 0u);
    Card.Feed(ring, 0x1234);
    Card.Feed(ring, 0x5678);
    // A timeout of 0 polls the event, which shows that feeding the ring had already signalled it.
    EXPECT_TRUE(EngineWaitEvent(ring.Event, 0));
    for (uint16_t expected : {0x1234, 0x5678}) {
        EXPECT_TRUE(W5D(W5D_FifoRead16, &ring, &value));
        EXPECT_EQ(value, expected);
    }
    EXPECT_EQ(ring.ReadIndex, 2u);
    Card.Feed(ring, 0x9ABC);
    EXPECT_TRUE(W5D(W5D_FifoRead16, &ring, &value));   // the last before the wrap count
    EXPECT_EQ(value, 0x9ABC);
    EXPECT_EQ(ring.ReadIndex, 0u);
    // The third element took the read index from 2 to the wrap count and so back to 0. The write
    // index turned as well, and equal indexes mean empty.
    EXPECT_FALSE(W5D(W5D_FifoRead16, &ring, &value));
    // A successful setup leaves the event to the caller, who has to close it.
    EngineCloseEvent(ring.Event);

    TW5DRing bytes{};
    uint8_t byteBuffer[4] = {};
    ASSERT_EQ(W5D(W5D_SetupTimeCodeFifo, &Handle, &bytes, byteBuffer, 4u), 0u);
    bytes.WrapCount = 4;
    Card.Feed(bytes, 0xC3);
    uint8_t b = 0;
    EXPECT_TRUE(W5D(W5D_FifoRead8, &bytes, &b));
    EXPECT_EQ(b, 0xC3);
    EXPECT_EQ(bytes.ReadIndex, 1u);
    EngineCloseEvent(bytes.Event);
}

// The indexes and the wrap count are the driver's: whatever they say, a read stays inside the
// caller's ring (sized exactly, so that the address sanitizer sees a step past it) and ends.
TEST_F(W5DLIBTest, RingReadsStayInsideTheRingWhateverTheDriverSays) {
    struct {
        const char* What;
        // In the first case the read index is 2, the write index 1 and the wrap count 3. Element 2
        // is read (0x1002), the index turns to 0, element 0 is read (0x1000), and the index stops
        // at 1, level with the write index. A wrap count of 0 or beyond the size is replaced by
        // the size, here 4.
        uint32_t Wrap, Read, Write;
        std::vector<uint16_t> Reads;   // the elements read, in order, before the ring is empty
        // The read index left when reading ends. When it starts out of range, no element is
        // returned and the index is brought back into the ring: to the write index 1 in one case,
        // to 0 in the other, where the write index is out of range too.
        uint32_t ReadAfter;
    } cases[] = {
        {"a wrap count inside the ring", 3, 2, 1, {0x1002, 0x1000}, 1},
        {"no wrap count yet: the ring's end", 0, 3, 1, {0x1003, 0x1000}, 1},
        {"a wrap count past the ring: its end", 9, 3, 1, {0x1003, 0x1000}, 1},
        {"a write index at the wrap count", 3, 0, 3, {}, 0},
        {"a write index past the ring", 4, 1, 7, {}, 1},
        {"a read index past the wrap count: the ring empties", 3, 3, 1, {}, 1},
        {"a read index past the ring, the write index too", 4, 6, 5, {}, 0},
    };
    for (auto& c : cases) {
        std::vector<uint8_t> buffer(8);   // four words, 0x1000 to 0x1003
        for (uint8_t i = 0; i < 4; ++i) {
            // Each word names its own slot: for i = 2 the bytes 02 10 read back as 0x1002. A wrong
            // slot is thus visible in the value.
            buffer[2 * i] = i;
            buffer[2 * i + 1] = 0x10;
        }
        TW5DRing ring{};
        ASSERT_EQ(W5D(W5D_SetupIsaStreamFifo, &Handle, &ring, buffer.data(), 4u), 0u);
        ring.WrapCount = c.Wrap;
        ring.ReadIndex = c.Read;
        ring.WriteIndex = c.Write;
        std::vector<uint16_t> reads;
        uint16_t value = 0;
        // Eight tries are twice the ring's size. A ring that never became empty would end in a
        // failed comparison instead of an endless loop.
        for (int i = 0; i < 8 && W5D(W5D_FifoRead16, &ring, &value); ++i) reads.push_back(value);
        EXPECT_EQ(reads, c.Reads) << c.What;
        EXPECT_EQ(ring.ReadIndex, c.ReadAfter) << c.What;
        EngineCloseEvent(ring.Event);
    }
    // A byte ring without a wrap count turns at its end too.
    std::vector<uint8_t> bytes = {0xA0, 0xA1};
    TW5DRing ring{};
    ASSERT_EQ(W5D(W5D_SetupTimeCodeFifo, &Handle, &ring, bytes.data(), 2u), 0u);
    // Slot 1 is the last of two. Reading it returns 0xA1 and turns the index to 0, which equals
    // the write index, so the next read finds the ring empty.
    ring.ReadIndex = 1;
    ring.WriteIndex = 0;
    uint8_t b = 0;
    EXPECT_TRUE(W5D(W5D_FifoRead8, &ring, &b));
    EXPECT_EQ(b, 0xA1);
    EXPECT_EQ(ring.ReadIndex, 0u);
    EXPECT_FALSE(W5D(W5D_FifoRead8, &ring, &b));
    EngineCloseEvent(ring.Event);
}

TEST_F(W5DLIBTest, AFailedRingSetupReleasesItsEvent) {
    Card.FailCodes[0x9C402450] = 1167;
    // The count is taken before the setup whose request is made to fail. An equal count afterwards
    // means that the failing call left no event open, so the caller has none to close.
    const int before = EngineOpenEventCount();
    TW5DRing ring{};
    uint8_t buffer[8];
    EXPECT_EQ(W5D(W5D_SetupSerialFifo, &Handle, 1u, &ring, buffer, 4u), 1167u);
    EXPECT_EQ(EngineOpenEventCount(), before);
}

TEST_F(W5DLIBTest, ReverseByte) {
    // The order of the bits is reversed, not that of the hex digits: 0x12 is 0001 0010 and becomes
    // 0100 1000, which is 0x48. 0x00 and 0xA5 are symmetric and map to themselves.
    const std::pair<uint8_t, uint8_t> cases[] = {{0x01, 0x80}, {0xF0, 0x0F}, {0x00, 0x00}, {0xA5, 0xA5}, {0x12, 0x48}};
    for (auto [in, out] : cases) EXPECT_EQ(W5D(W5D_ReverseByte, in), out) << int(in);
}

// Adds a temporary file of 300 bytes to the open driver, long enough for one full block and a
// shorter one.
class W5DLIBFlashTest : public W5DLIBTest {
protected:
    void SetUp() override {
        W5DLIBTest::SetUp();
        // The process number in the name keeps test processes running at the same time from
        // sharing the file.
        Path = ::testing::TempDir() + "w5d_flash_" + std::to_string(::getpid()) + ".bit";
        std::FILE* f = std::fopen(Path.c_str(), "wb");
        // The values run from 0 to 255 and start again at 0, so byte 256, the first of the second
        // block, is 0 again.
        for (int i = 0; i < 300; ++i) std::fputc(i & 0xFF, f);
        std::fclose(f);
    }
    void TearDown() override {
        std::remove(Path.c_str());
        W5DLIBTest::TearDown();
    }
    std::string Path;
};

TEST_F(W5DLIBFlashTest, LoadsTheFileBitReversedInBlocksOf256) {
    EXPECT_EQ(W5D(W5D_Flash, &Handle, Path.c_str()), 0u);
    std::vector<std::string> seen;
    for (const auto& r : Card.Log) {
        // Byte 4 of the input is the register, after the four bytes of the first argument. Data
        // holds the bytes the simulator took from the caller's buffer.
        if (r.Code == 0x9C40A404) seen.push_back("reg " + std::to_string(r.In[4]));
        else if (r.Code == 0x9C40A40C) seen.push_back("block " + std::to_string(r.In[4]) + " " + std::to_string(r.Data.size()));
    }
    // Registers 12 and 15 are written before the data, and 14 only after the last block. The 300
    // bytes go to register 13 as 256 and 44.
    EXPECT_EQ(seen, (std::vector<std::string>{"reg 12", "reg 15", "block 13 256", "block 13 44", "reg 14"}));
    // Since the loop above skips other codes, this count shows that loading sent no further
    // request. It also guards the indexing below.
    ASSERT_EQ(Card.Log.size(), 5u);
    // The file's bytes 0, 1, 2 and 3 arrive with their bits reversed as 00, 80, 40 and c0. The
    // second block starts again with 00 80, so no byte was lost or repeated between the blocks.
    EXPECT_EQ(ToHex(std::vector<uint8_t>(Card.Log[2].Data.begin(), Card.Log[2].Data.begin() + 4)), "00 80 40 c0");
    EXPECT_EQ(ToHex(std::vector<uint8_t>(Card.Log[3].Data.begin(), Card.Log[3].Data.begin() + 2)), "00 80");
}

TEST_F(W5DLIBFlashTest, StopsAtTheFirstFailingWriteAndClosesTheFile) {
    Card.FailCodes[0x9C40A40C] = 1117;
    // Taken before the load, so that an equal count afterwards shows the file was closed on the
    // error path too.
    const int files = OpenFileCount();
    EXPECT_EQ(W5D(W5D_Flash, &Handle, Path.c_str()), 1117u);
    EXPECT_EQ(OpenFileCount(), files);
    ASSERT_EQ(Card.Log.size(), 3u);  // 12, 15, the first block; never 14
    // A file that cannot be found is reported before anything is sent to the card, so the log
    // stays at three entries.
    EXPECT_EQ(W5D(W5D_Flash, &Handle, (Path + ".missing").c_str()), EngineErrorFileNotFound);
    EXPECT_EQ(Card.Log.size(), 3u);
}

} // namespace

}  // namespace zx::test_W5DLIBTest
