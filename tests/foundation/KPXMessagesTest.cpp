// The KPX card box messages (three bytes each, only for their card on a KPX card slot) and
// the engine meter list's re-keying.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "foundation/EngineServices.h"
#include "foundation/Globals.h"
#include "foundation/IOCalls.h"
#include "foundation/IOServices.h"
#include "foundation/SocketMap.h"
#include "platform/UnitState.h"
#include "tests/TestHex.h"
#include "tests/foundation/ModuleTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_KPXMessagesTest {

namespace {

// Sends each KPX message through the call hook that the recorder stands in for, and compares the
// rack number and bytes with a written-out line. The fixture puts a card on a rack by port code
// and kind, and these two decide whether a message goes out at all. The last test links a
// recording engine instead and checks which changes of the meter list reach it. Nothing but the
// tests empties the recorded list, so it has to be cleared between checks.
class tBoxRecorder : public tIOCalls {
public:
    std::vector<std::string> Sent;
    void SendKPXBoxMessage(int32_t nRack, std::span<const uint8_t> Bytes) override {
        Sent.push_back(std::to_string(nRack) + ": " + ToHex(std::vector<uint8_t>(Bytes.begin(), Bytes.end())));
    }
};

class KPXMessagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto dir = std::filesystem::temp_directory_path() / "zx_kpx_messages_test";
        std::filesystem::create_directories(dir);
        Globals().ProgramFolder = dir.string();
    }
    void TearDown() override { ResetAllUnits(); }

    void PutCard(int32_t nRack, uint8_t PortCode, uint8_t Kind) {
        Rack(nRack).PortCode = PortCode;
        Rack(nRack).Kind = Kind;
    }

    tBoxRecorder Box;
    // Declared after Box because it is given Box's address: members are destroyed in reverse
    // order, so the override ends before the recorder does.
    tUpwardOverride<tIOCalls> Override{&Box};
};

TEST_F(KPXMessagesTest, EachMessageGoesOnlyToItsCardKindOnAKPXSlot) {
    struct tCase {
        const char* Name;
        uint8_t Kind;
        std::function<void()> Send;
        const char* Bytes;
    };
    // The gain byte counts half decibels from -20 dB: 10 dB gives (10 + 20) * 2 = 60, which is 3c,
    // and 0.25 dB gives 40.5, which rounds to the even 40, or 28. The limits apply to the byte, so
    // 61 dB gives 162 and is held at 160 (a0). The converter setting belongs to a pair of sockets:
    // socket 7 goes out as 7 / 2 = 3.
    const tCase cases[] = {
        {"gain 10 dB", 50, [] { KPXSendInputGain(6, 3, 10); }, "6: 3c 03 3c"},
        {"gain -20 dB", 50, [] { KPXSendInputGain(6, 3, -20); }, "6: 3c 03 00"},
        {"gain held at 160", 50, [] { KPXSendInputGain(6, 3, 61); }, "6: 3c 03 a0"},
        {"gain held at 0", 50, [] { KPXSendInputGain(6, 3, -25); }, "6: 3c 03 00"},
        {"gain half to even", 50, [] { KPXSendInputGain(6, 3, 0.25f); }, "6: 3c 03 28"},
        {"phantom", 50, [] { KPXSendInputSwitch(6, 7, 1); }, "6: 3d 07 01"},
        {"converter of a pair", 43, [] { KPXSendInputSocketSetting(6, 7, 1); }, "6: 2d 03 01"},
        {"mixer weight", 53, [] { KPXSendAMMInputLevel(6, 2, -6); }, "6: 46 02 90"},
        {"mixer weight held at 170", 53, [] { KPXSendAMMInputLevel(6, 2, 30); }, "6: 46 02 aa"},
        {"mixer group", 53, [] { KPXSendAMMInputSetting(6, 2, 4); }, "6: 47 02 04"},
        {"mixer floor", 53, [] { KPXSendAMMMasterLevel(6, 1, -130); }, "6: 4b 01 14"},
        {"mixer floor held at 160", 53, [] { KPXSendAMMMasterLevel(6, 1, 20); }, "6: 4b 01 a0"},
        {"mixer floor held at 0", 53, [] { KPXSendAMMMasterLevel(6, 1, -200); }, "6: 4b 01 00"},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        for (uint8_t port : {32, 33}) {
            PutCard(6, port, c.Kind);
            c.Send();
            EXPECT_EQ(Box.Sent, std::vector<std::string>{c.Bytes});
            Box.Sent.clear();
        }
        // Another kind on the slot, or the card's kind off the KPX slots: nothing.
        PutCard(6, 32, static_cast<uint8_t>(c.Kind + 1));
        c.Send();
        PutCard(6, 31, c.Kind);
        c.Send();
        EXPECT_TRUE(Box.Sent.empty());
    }
    // No such rack: nothing.
    KPXSendInputGain(-1, 0, 0);
    // RackCount is one past the last rack, so both ends of the range are tried.
    KPXSendInputGain(RackCount, 0, 0);
    EXPECT_TRUE(Box.Sent.empty());
}

class tRekeyRecorder : public moduletest::tRecordingEngine {
public:
    std::vector<std::string> Rekeyed;
    void ChangeAudioID(const tEngineHeader& Old, const tEngineHeader& New) override {
        Rekeyed.push_back(ToHex(Old.IDbytes()) + " -> " + ToHex(New.IDbytes()));
    }
};

TEST_F(KPXMessagesTest, TheMeterListIsReKeyedOnlyFromAnAddressToAnother) {
    tRekeyRecorder engine;
    tUpward<tEngineServices>::Register(&engine);
    tEngineHeader a, b;
    InitEngineHeaderBytes(206, 9, 11, a, 0, 3);
    InitEngineHeaderBytes(206, 9, 1, b, 0, 2);
    // Only this call goes from one address to a different one. The second names the same address
    // twice and the third starts from an empty header, so neither may reach the engine.
    DMAListChangeAudioID(a, b);
    DMAListChangeAudioID(a, a);
    DMAListChangeAudioID(tEngineHeader{}, b);
    EXPECT_EQ(engine.Rekeyed, std::vector<std::string>{"00 00 ce 09 0b 00 03 00 -> 00 00 ce 09 01 00 02 00"});
    // The engine is a local object, so the link to it has to be cut before the test returns.
    tUpward<tEngineServices>::Register(nullptr);
    DMAListChangeAudioID(a, b);   // no link: nothing, no fault
}

} // namespace

}  // namespace zx::test_KPXMessagesTest
