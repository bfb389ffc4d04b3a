// The console model's calls into the audio I/O and effects sides, answered as the program is
// wired: the sync source names, the socket controls that reach a KPX card, the rack band colours.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/WireProgram.h"
#include "foundation/ConsoleMap.h"
#include "foundation/EffectCalls.h"
#include "foundation/IOCalls.h"
#include "foundation/IOServices.h"
#include "foundation/SessionState.h"
#include "links/IODeviceManagers.h"
#include "links/IODevices.h"
#include "links/KPXCards.h"
#include "links/NetConsoleCalls.h"
#include "surfaces/FaderFunctions.h"
#include "tests/TestHex.h"
#include "tests/links/EngineLinkTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_WiredModelCallsTest {

namespace {

TEST(WiredIOCalls, SyncSourcesAreNamedByCode) {
    WireProgram();
    const uint8_t oldType = Session().ConsoleType;
    const float oldRate = ConsoleMapGlobals().ConsoleRec.SampleFrequency;
    const uint8_t oldMode = IOServices().IntegrationMode;
    Session().ConsoleType = 0;
    ConsoleMapGlobals().ConsoleRec.SampleFrequency = 48000;
    const struct {
        uint16_t Code;
        uint8_t Integration;
        const char* Name;
    } cases[] = {
        {0, 0, "MASTER"},       {10, 0, "AES-EBU"},   {12, 0, "WORD CLOCK"}, {13, 0, "VIDEO"},
        {14, 0, "OPTOCORE"},    {15, 0, "WAVES"},     {15, 2, "FOURIER"},    {20, 0, "USB"},
        {32, 0, "KPX 1"},       {33, 0, "KPX 2"},     {256, 0, "MADI 1"},    {8 * 256, 0, "MADI 8"},
        // Neither a named code nor a MADI port.
        {1, 0, "unknown"},      {9 * 256, 0, "unknown"}, {257, 0, "unknown"}, {31, 0, "unknown"},
    };
    for (const auto& c : cases) {
        IOServices().IntegrationMode = c.Integration;
        EXPECT_EQ(IOCalls().SyncSourceName(c.Code), c.Name) << c.Code;
    }
    IOServices().IntegrationMode = oldMode;
    ConsoleMapGlobals().ConsoleRec.SampleFrequency = oldRate;
    Session().ConsoleType = oldType;
}

class tRecordingMessenger : public tKPXCardMessenger {
public:
    void MessengerSend(std::span<const uint8_t> Bytes) override {
        Sent.push_back(ToHex(std::vector<uint8_t>(Bytes.begin(), Bytes.end())));
    }
    std::vector<std::string> Sent;
};

// A socket's gain control reaches the Dante card in KPX slot 0 as one card message: length
// 0x13, code 65, "DNTE", body length 8, then version 2, command 32, socket 5, type 0x2f, gain
// -6.0 as 0x7a00, no switches, and the sum.
TEST(WiredIOCalls, SocketControlsReachTheKPXCard) {
    WireProgram();
    tRecordingMessenger messenger;
    auto card = std::make_unique<tKPXCard>();
    card->CardType = 31;
    card->Messenger = &messenger;
    KPXCards()[0] = std::move(card);
    CreateIODevice(SessionIODeviceList(), 79, 0, 5);
    CreateIODevice(DiscoveredIODeviceList(), 79, 0, 5);
    IOCalls().SendIODeviceControl(5, 0, -6.0f, 5, 134);
    EXPECT_EQ(messenger.Sent,
              (std::vector<std::string>{"13 41 00 44 4e 54 45 00 08 00 01 02 20 05 2f 00 7a 00 00 58"}));
    for (auto& c : KPXCards()) c.reset();
    SessionIODeviceList().Clear();
    DiscoveredIODeviceList().Clear();
}

// A device's port message leaves on the engine link as a chat message of its type to the port:
// 13 words, the chat ID 2863 to port 7, the type 14 and length 3, then the bytes.
using WiredPortMessages = testsupport::tEngineFixture;
TEST_F(WiredPortMessages, LeaveAsEngineChat) {
    WireProgram();
    const uint8_t data[] = {1, 2, 3};
    SendPortMessage(7, ControlMessage, data);
    const std::string chat = EngineReads(56);
    EXPECT_EQ(chat.substr(0, 11), "0d 00 a5 ff");
    EXPECT_EQ(chat.substr(18, 29), "2f 0b 07 00 00 00 0e 00 03 00");
    EXPECT_EQ(chat.substr(48, 47), "01 02 03 00 00 00 00 00 00 00 00 00 00 00 00 00");
}

// The console network's engine switch drops a half-made fader assignment and swap.
TEST(WiredNetConsoleCalls, AnEngineSwitchDropsTheSurfaceSelection) {
    WireProgram();
    FaderFunctionState().PendingBank = 2;
    FaderFunctionState().PendingStrips = 0x0006;
    FaderFunctionState().SwapSource = 5;
    NetConsoleCalls().ResetSurfaceSelection();
    EXPECT_EQ(FaderFunctionState().PendingBank, -1);
    EXPECT_EQ(FaderFunctionState().PendingStrips, 0);
    EXPECT_EQ(FaderFunctionState().SwapSource, 0);
}

// The dynamic EQ rack's bands light in its own colours; any other rack type or band keeps the
// definition's colour.
TEST(WiredEffectCalls, TheDynamicEQRackColoursItsBands) {
    WireProgram();
    const struct {
        uint8_t RackType, Band;
        std::optional<TColor> Colour;
    } cases[] = {
        {1, 0, 0xFF10B0}, {1, 1, 0x0101FF}, {1, 2, 0x01E4FF}, {1, 3, 0x01FF67}, {1, 4, 0xFF9101}, {1, 5, 0xB810FF},
        {1, 6, std::nullopt}, {0, 0, std::nullopt}, {2, 1, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EffectCalls().CargoRackBandColour(c.RackType, c.Band), c.Colour) << int(c.RackType) << "/" << int(c.Band);
}

} // namespace

} // namespace zx::test_WiredModelCallsTest
