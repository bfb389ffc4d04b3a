// Engine header builders and the filtering of engine sends before the registered link.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/EngineServices.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Models.h"
#include "platform/MessageProc.h"
#include "platform/UnitState.h"
#include "tests/TestHex.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_EngineServicesTest {

namespace {

// Stands in for the engine link and keeps what arrives in order, so a test can check both what
// passed the filter and what was held back. Meter and network calls are ignored.
class tRecorder : public tEngineServices {
public:
    // Plain messages fill Value and leave Data empty; the other two kinds fill Data and leave
    // Value at 0.
    struct tSent {
        tEngineHeader Header;
        uint32_t Value = 0;
        std::vector<uint8_t> Data;
    };
    std::vector<tSent> Sent;
    void SendMessage(const tEngineHeader& H, uint32_t V) override { Sent.push_back({H, V, {}}); }
    void SendMessage8(const tEngineHeader& H, const std::array<uint8_t, 8>& D) override {
        Sent.push_back({H, 0, {D.begin(), D.end()}});
    }
    // The bytes are copied because a span only views the sender's buffer, which may be gone when
    // the test looks at the record.
    void SendData(const tEngineHeader& H, std::span<const uint8_t> D) override {
        Sent.push_back({H, 0, {D.begin(), D.end()}});
    }
    void AddMeter(tController&) override {}
    void RemoveMeter(tController&) override {}
    void NetSendNullPoint(tRTControl&) override {}
    void NetSendRTControlValue(tRTControl&, uint8_t) override {}
};

class EngineServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The absent-link note goes to the log in the program folder.
        const auto dir = std::filesystem::temp_directory_path() / "zx_engine_services_test";
        // The folder must exist before a test sends without a link, since the note is written
        // there.
        std::filesystem::create_directories(dir);
        Globals().ProgramFolder = dir.string();
        // The link is a plain pointer to a member of the fixture. TearDown resets the units before
        // that member is destroyed.
        tUpward<tEngineServices>::Register(&Engine);
        SetMessageProc([this](const std::string& s) { Messages.push_back(s); });
    }
    void TearDown() override {
        ResetAllUnits();
    }
    tRecorder Engine;
    std::vector<std::string> Messages;
};

TEST_F(EngineServicesTest, HeaderBuildersPlaceEveryFieldLittleEndian) {
    tEngineHeader h;
    // Parameter 0x21, Module 0x10, selector 3, address 0x0ABC, channel 0x0102.
    InitEngineHeaderBytes(0x21, 0x10, 0x0ABC, h, 3, 0x0102);
    // The fields follow two zero bytes: parameter 21, module 10, then selector and address packed
    // into one word, 3 << 12 | 0xABC = 0x3ABC, stored as BC 3A. The channel 0x0102 ends as 02 01.
    EXPECT_EQ(HexDigits(h.IDbytes()), "00002110BC3A0201");
    EXPECT_EQ(EngineHeaderSelector(h), 3);
    EXPECT_EQ(EngineHeaderAddress(h), 0x0ABC);

    // An address wider than 12 bits loses its top bits; the selector keeps 4.
    InitEngineHeaderAddress(0x0C10, 0xFABC, 7, h, 0x1F);
    // The selector 0x1F keeps its low four bits, F, and joins the address 0xABC to give 0xFABC.
    // The third argument, 7, is the channel.
    EXPECT_EQ(HexDigits(h.IDbytes()), "0000100CBCFA0700");

    // The two setters change only their own part of the word: the new address keeps selector F,
    // and the new selector keeps address 0x123.
    SetEngineHeaderAddress(h, 0x0123);
    EXPECT_EQ(h.Band, 0xF123);
    SetEngineHeaderSelector(h, 2);
    EXPECT_EQ(h.Band, 0x2123);

    // 3088 is 0x0C10, so module 0x0C with parameter 0x10. The header still held other values, and
    // the builder must clear band and channel.
    InitEngineHeader(3088, h);
    EXPECT_EQ(HexDigits(h.IDbytes()), "0000100C00000000");
}

TEST_F(EngineServicesTest, EmptyHeadersAreNeverSent) {
    SendEngineMessage(tEngineHeader{}, 5);
    SendEngineMessageIfSet(tEngineHeader{}, 5);
    SendEngineMessage8(tEngineHeader{}, {});
    // The force flag lifts the hold on messages but does not let an empty header through.
    SendEngineData(tEngineHeader{}, std::vector<uint8_t>{1, 2}, true);
    EXPECT_TRUE(Engine.Sent.empty());
}

TEST_F(EngineServicesTest, HeldMessagesPassOnlyForModules0And12) {
    EngineState().EngineMessagesHeld = true;
    tEngineHeader eq, global, fader;
    InitEngineHeaderBytes(1, 2, 0, eq, 0, 5);
    // An ID of 9 has module 0 in its high byte, so it passes the hold, as does the fader header
    // with module 12.
    InitEngineHeader(9, global);
    InitEngineHeaderBytes(33, 12, 0, fader, 0, 5);
    SendEngineMessage(eq, 1);
    SendEngineMessage(global, 2);
    SendEngineMessageFloat(fader, 1.0f);
    SendEngineData(eq, std::vector<uint8_t>{1}, false);
    ASSERT_EQ(Engine.Sent.size(), 2u);
    EXPECT_EQ(Engine.Sent[0].Value, 2u);
    // The float is sent as its bit pattern, and 1.0 is 0x3F800000. Together with the 2 above, this
    // shows which two of the four sends got through.
    EXPECT_EQ(Engine.Sent[1].Value, 0x3F800000u);
    // Forced data goes out even while held.
    SendEngineData(eq, std::vector<uint8_t>{1}, true);
    EXPECT_EQ(Engine.Sent.size(), 3u);
}

TEST_F(EngineServicesTest, PathChangeBracketIsMessage72AndPassesWhileHeld) {
    EngineState().EngineMessagesHeld = true;
    SendEngineMessage72(1);
    SendEngineMessage72(0);
    ASSERT_EQ(Engine.Sent.size(), 2u);
    // 72 is 0x48 in the parameter byte with module 0, which is why the hold does not stop it.
    EXPECT_EQ(HexDigits(Engine.Sent[0].Header.IDbytes()), "0000480000000000");
    EXPECT_EQ(Engine.Sent[0].Value, 1u);
    EXPECT_EQ(HexDigits(Engine.Sent[1].Header.IDbytes()), "0000480000000000");
    EXPECT_EQ(Engine.Sent[1].Value, 0u);
}

TEST_F(EngineServicesTest, DataIsPaddedToWordsAndLimitedTo500Bytes) {
    tEngineHeader h;
    InitEngineHeader(2863, h);
    SendEngineData(h, std::vector<uint8_t>{1, 2, 3, 4, 5}, false);
    ASSERT_EQ(Engine.Sent.size(), 1u);
    // Five bytes are filled up with zeros to the next multiple of four, which is eight.
    EXPECT_EQ(Engine.Sent[0].Data, (std::vector<uint8_t>{1, 2, 3, 4, 5, 0, 0, 0}));

    SendEngineData(h, std::vector<uint8_t>(500, 7), false);
    EXPECT_EQ(Engine.Sent.size(), 2u);
    // 500 bytes are still accepted; one more is refused even when forced, and the length is
    // reported.
    SendEngineData(h, std::vector<uint8_t>(501, 7), true);
    EXPECT_EQ(Engine.Sent.size(), 2u);
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0], "Illegal engine message data length = 501");
}

TEST_F(EngineServicesTest, WithoutLinkNothingIsSentAndTheLogSaysSoOnce) {
    // Removes the link that SetUp registered. The first send without it sets the flag for the log
    // note, and the recorder must stay empty.
    tUpward<tEngineServices>::Register(nullptr);
    tEngineHeader h;
    InitEngineHeader(9, h);
    EXPECT_FALSE(EngineState().UnregisteredLogged);
    SendEngineMessage(h, 1);
    EXPECT_TRUE(EngineState().UnregisteredLogged);
    SendEngineMessage(h, 1);
    EXPECT_TRUE(Engine.Sent.empty());
}

} // namespace

}  // namespace zx::test_EngineServicesTest
