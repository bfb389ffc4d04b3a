// Engine messages and the engine word link against an engine peer on 127.0.0.1: words
// checked against bytes written out by hand, both ways.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/LogFile.h"
#include "links/EngineMessages.h"
#include "links/EngineMessenger.h"
#include "links/KPXCards.h"
#include "platform/Sockets.h"
#include "tests/LogCaptureSupport.h"
#include "tests/TestHex.h"
#include "tests/links/EngineLinkTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_EngineMessagesTest {

namespace {

using testsupport::WaitUntil;

using testsupport::tEngineFixture;

TEST_F(tEngineFixture, AMessageLeavesAsFiveNumberedWords) {
    SendEngineMessage(Header(33, 5), 1);
    // Words go out low byte first. The first word holds the number of words after it (4) under the
    // mark ffa5, the second the sequence number under the type. The last is the 32-bit sum of the
    // words before it: ffa50004 + 00210001 + 00000005 + 00000001 = ffc6000b.
    EXPECT_EQ(EngineReads(20), "04 00 a5 ff 01 00 21 00 05 00 00 00 01 00 00 00 0b 00 c6 ff");
    SendEngineMessageFloat(Header(16 * 256 + 33, 3, 2), 1.0f);   // fader, 1.0 as its bits
    // Here the sum passes 32 bits and the carry is dropped: ffa50004 + 10210002 gives 0fc60006,
    // and with 00020003 and 3f800000 it ends at 4f480009.
    EXPECT_EQ(EngineReads(20), "04 00 a5 ff 02 00 21 10 03 00 02 00 00 00 80 3f 09 00 48 4f");
}

TEST_F(tEngineFixture, SequenceNumbersSkipZeroAndResyncRestartsThem) {
    // The last number before the wrap: the next message must take 1, because 0 is the number the
    // resync message carries.
    EngineMessageState().EngineSequence = 65535;
    SendEngineMessage(Header(33, 5), 1);
    // Each byte takes three characters in the hex text, so offset 12 is byte 4 and 11 characters
    // are the four bytes of word 1, the number and the type.
    EXPECT_EQ(EngineReads(20).substr(12, 11), "01 00 21 00");
    ResyncEngineMessages();
    EXPECT_EQ(EngineReads(20), "04 00 a5 ff 00 00 15 00 00 00 00 00 01 00 00 00 05 00 ba ff");
    EXPECT_TRUE(EngineMessageState().ResyncSent);
    SendEngineMessage(Header(33, 5), 1);
    EXPECT_EQ(EngineReads(20).substr(12, 11), "01 00 21 00");
}

TEST_F(tEngineFixture, HoldDataLengthsAndChat) {
    EngineState().EngineMessagesHeld = true;
    // A held message is dropped, not queued: it takes no number, so the meter after it leaves as
    // number 1, and it does not follow once the hold ends.
    SendEngineMessage(Header(16 * 256 + 33, 1), 7);   // a fader: held back
    SendEngineMessage(Header(12 * 256 + 9, 1), 7);    // a meter: passes
    EXPECT_EQ(EngineReads(20), "04 00 a5 ff 01 00 09 0c 01 00 00 00 07 00 00 00 0d 00 ae 0b");
    EngineState().EngineMessagesHeld = false;

    const uint8_t nine[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    SendEngineData(Header(0x0B05, 1), nine, false);
    // Nine bytes are padded with zeros to three words. The count is 6: two header words, three
    // data words and the checksum, which makes 28 bytes with the first word.
    EXPECT_EQ(EngineReads(28), "06 00 a5 ff 02 00 05 0b 01 00 00 00 01 02 03 04 05 06 07 08 09 00 00 00 "
                               "18 08 b4 16");
    // One byte over 500 is refused with a message line before a number is taken, so the chat
    // message below still gets number 3.
    std::vector<uint8_t> big(501, 1);
    SendEngineData(Header(0x0B05, 1), big, false);
    EXPECT_TRUE(Lines.Has("Illegal engine message data length = 501"));

    SendEngineChatMessage(7, 2, "0123456789");   // P = 16, N = 13
    // Count 13 means 14 words, 56 bytes. Reading them all, though only the first 32 are compared,
    // lets the last check show that nothing else was sent.
    std::string chat = EngineReads(56);
    EXPECT_EQ(chat.substr(0, 47), "0d 00 a5 ff 03 00 2f 0b 07 00 00 00 02 00 0a 00");
    EXPECT_EQ(chat.substr(48, 47), "30 31 32 33 34 35 36 37 38 39 00 00 00 00 00 00");
    EXPECT_TRUE(NothingMore());
}

struct tRecordingMessenger : tKPXCardMessenger {
    std::vector<std::vector<uint8_t>> Sent;
    // The span does not own its bytes, so each send is copied to be compared later.
    void MessengerSend(std::span<const uint8_t> Bytes) override { Sent.emplace_back(Bytes.begin(), Bytes.end()); }
};

TEST_F(tEngineFixture, MessagesToTheLocalRacksGoToTheCardAndTakeNoNumber) {
    tRecordingMessenger card;
    // Band 33 in the header below addresses this slot, index 1.
    KPXCards()[1] = std::make_unique<tKPXCard>();
    KPXCards()[1]->PortIndex = 1;
    KPXCards()[1]->Messenger = &card;
    const uint8_t data[] = {1, 0, 2, 0};
    SendEngineData(Header(2947, 33, 5), data, false);
    ASSERT_EQ(card.Sent.size(), 1u);
    // Within the frame, 0d 44 is the 16-bit sum of the words from 06 44 on: 4406 + 0004 + 0001 +
    // 0002 = 440d.
    EXPECT_EQ(ToHex(card.Sent[0]), "0d 1f 00 06 44 04 00 01 00 02 00 0d 44 ce");
    EXPECT_EQ(EngineMessageState().EngineSequence, 0);
    // Type 3009 without data: the frame 0x2021, 2, 0x2023.
    EXPECT_EQ(ToHex(BuildRackFrameString(Header(3009, 33), {})), "21 20 02 00 23 20");
    EXPECT_TRUE(NothingMore());
}

TEST_F(tEngineFixture, ReceivedWordsAreTakenMessageByMessage) {
    // Two messages in one write.
    EngineSends("04 00 a5 ff 01 00 21 00 05 00 00 00 01 00 00 00 0b 00 c6 ff "
                "04 00 a5 ff 02 00 21 00 05 00 00 00 01 00 00 00 0c 00 c6 ff");
    std::array<uint32_t, 256> m{};
    // Each successful call removes the message from the link, so the condition must not be
    // evaluated again once it has been true. The result 5 is the message's length in words, and 0
    // means that no whole message is there.
    ASSERT_TRUE(WaitUntil([&] { return TakeEngineMessage(m) == 5; }));
    EXPECT_EQ(m[1], 0x00210001u);
    EXPECT_EQ(TakeEngineMessage(m), 5);
    EXPECT_EQ(m[1], 0x00210002u);
    EXPECT_EQ(TakeEngineMessage(m), 0);

    // Three stray words, then a message whose last half comes later.
    testsupport::tLogCapture log;
    // These are 21 bytes: three stray words, two words of the message and one byte of its third.
    EngineSends("01 00 00 00 02 00 00 00 03 00 00 00 04 00 a5 ff 01 00 21 00 05");
    WaitUntil([] {
        ReadEngineWords();
        return EngineMessenger()->WordCount == 5;
    }, 1000);
    EXPECT_EQ(EngineMessenger()->WordCount, 5);   // a partial word stays in the connection
    // An unfinished message is left in the buffer, and so are the stray words before it. They are
    // dropped only when the whole message is found, which is why the log line below counts 3 of 8
    // words.
    EXPECT_EQ(TakeEngineMessage(m), 0);
    EngineSends("00 00 00 01 00 00 00 0b 00 c6 ff");
    ASSERT_TRUE(WaitUntil([&] { return TakeEngineMessage(m) == 5; }));
    EXPECT_EQ(log.LinesEndingWith("Engine Rx data error: discarded first 3 words of 8").size(), 1u);
    EXPECT_EQ(EngineMessenger()->WordCount, 0);

    // A damaged message is never taken; the next good one is.
    EngineSends("04 00 a5 ff 01 00 21 00 05 00 00 00 01 00 00 00 0c 00 c6 ff "
                "04 00 a5 ff 01 00 21 00 05 00 00 00 01 00 00 00 0b 00 c6 ff");
    ASSERT_TRUE(WaitUntil([&] { return TakeEngineMessage(m) == 5; }));
    // Both messages have the same number and data, so only the checksum word tells which one was
    // taken.
    EXPECT_EQ(m[4], 0xFFC6000Bu);
    EXPECT_EQ(log.LinesEndingWith("discarded first 5 words of 10").size(), 1u);
}

// A message one word short has lost its checksum word and is never taken; one word long, it
// is taken and the stray word goes with the next message's take. Message 2 follows each.
TEST_F(tEngineFixture, AMessageOneWordShortIsRefusedAndOneWordLongTakenToItsLength) {
    const std::string one = "04 00 a5 ff 01 00 21 00 05 00 00 00 01 00 00 00 0b 00 c6 ff";
    const std::string two = "04 00 a5 ff 02 00 21 00 05 00 00 00 01 00 00 00 0c 00 c6 ff";
    const struct {
        const char* Name;
        std::string Sent;
        std::vector<uint32_t> Taken;   // word 1 of each message taken
        const char* Logged;
    } cases[] = {
        {"whole", one + " " + two, {0x00210001u, 0x00210002u}, nullptr},
        {"one word short", one.substr(0, one.size() - 12) + " " + two, {0x00210002u}, "discarded first 4 words of 9"},
        {"one word long", one + " 55 55 55 55 " + two, {0x00210001u, 0x00210002u}, "discarded first 1 words of 6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        testsupport::tLogCapture log;
        // The logged totals count the words in the buffer, so each case has to start with none
        // left from the one before.
        EngineMessenger()->WordCount = 0;
        EngineSends(c.Sent);
        std::array<uint32_t, 256> m{};
        std::vector<uint32_t> taken;
        WaitUntil([&] {
            if (TakeEngineMessage(m) == 5) taken.push_back(m[1]);
            return taken.size() == c.Taken.size();
        });
        // The wait stops at the expected number of messages, so one more take is needed to show
        // that there is no extra one.
        EXPECT_EQ(TakeEngineMessage(m), 0);
        EXPECT_EQ(taken, c.Taken);
        EXPECT_EQ(EngineMessenger()->WordCount, 0);
        if (c.Logged) {
            EXPECT_EQ(log.LinesEndingWith(c.Logged).size(), 1u);
        } else {
            for (const std::string& l : log.LinesEndingWith("")) EXPECT_EQ(l.find("discarded"), std::string::npos) << l;
        }
    }
}

TEST_F(tEngineFixture, TheMeterRateFollowsTheBacklog) {
    auto& r = MeterRateState();
    UpdateMeterRate(false);   // nothing waiting: 0.04
    EXPECT_FLOAT_EQ(r.Rate, 0.04f);
    EXPECT_EQ(EngineReads(20).substr(0, 35), "04 00 a5 ff 01 00 10 0c 00 00 00 00");
    // The level is set one step below the point where the rate changes. Five waiting words against
    // a previous backlog of 1 raise it to 10, and the rate doubles from 0.04 to 0.08.
    r.LagLevel = 9;
    r.PreviousBacklog = 1;
    tEngineMessenger& m = *EngineMessenger();
    // The count is set by hand, so the buffer must be large enough to hold that many words.
    m.WordBuffer.resize(8);
    m.WordCount = 5;
    UpdateMeterRate(true);
    EXPECT_EQ(r.LagLevel, 10);
    EXPECT_FLOAT_EQ(r.Rate, 0.08f);
    EXPECT_EQ(EngineReads(20).substr(36, 11), "0a d7 a3 3d");
    // A smaller backlog takes the level back to 9, but the rate stays at 0.08 and no message is
    // sent.
    m.WordCount = 2;
    UpdateMeterRate(false);
    EXPECT_EQ(r.LagLevel, 9);
    EXPECT_FLOAT_EQ(r.Rate, 0.08f);
    EXPECT_TRUE(NothingMore());
}

// An engine that keeps sending garbage keeps the link writing errors to the log, which stays
// within its limit, keeping the newest.
TEST_F(tEngineFixture, AnEngineThatKeepsSendingGarbageLeavesABoundedLog) {
    testsupport::tLogCapture log;
    // The limit is small enough for forty rounds to push the first round's line out of the log.
    LogFileState().LogFileLimit = 4096;
    std::array<uint32_t, 256> m{};
    for (int32_t round = 1; round <= 40; ++round) {
        // One stray word (the round's number) before a good message.
        EngineSends(FormatText("%.2x 00 00 00 ", round) + "04 00 a5 ff 01 00 21 00 05 00 00 00 01 00 00 00 0b 00 c6 ff");
        ASSERT_TRUE(WaitUntil([&] { return TakeEngineMessage(m) == 5; }));
    }
    EXPECT_LE(std::filesystem::file_size(Globals().ProgramFolder + "Log.txt"), 4096u);
    EXPECT_EQ(log.LinesEndingWith(" Log").size(), 1u);
    // The stray word is the round's number, so 00000028 is round 40, the newest, and 00000001
    // below is round 1.
    EXPECT_EQ(log.LinesEndingWith("discarded first 1 words of 6: 00000028 | ffa50004 00210001 00000005 00000001 ffc6000b").size(), 1u);
    EXPECT_TRUE(log.LinesEndingWith("discarded first 1 words of 6: 00000001 | ffa50004 00210001 00000005 00000001 ffc6000b").empty());
    // The limit is shared state outside the fixture, so it is put back for the tests that follow.
    LogFileState().LogFileLimit = DefaultLogFileLimit;
}

TEST_F(tEngineFixture, AnEngineThatSendsGarbageAndGoesAwayLeavesALinkThatCloses) {
    // Fifteen bytes make three whole words and three bytes over, with no message start among them.
    EngineSends("de ad be ef 00 11 22 33 44 55 66 77 88 99 aa");
    std::array<uint32_t, 256> m{};
    WaitUntil([] {
        ReadEngineWords();
        return EngineMessenger()->WordCount >= 3;
    }, 1000);
    EXPECT_EQ(TakeEngineMessage(m), 0);
    Engine.Close();
    ASSERT_TRUE(WaitUntil([] { return !EngineMessengerConnected(); }));
    SendEngineMessage(Header(33, 5), 1);   // goes nowhere, harmlessly
    int32_t in = 0, out = 0;
    EngineMessengerQueueCounts(in, out);
    // The three words are still counted as waiting: neither the failed take nor the lost
    // connection removed them.
    EXPECT_EQ(in, 3);
}

TEST(EngineMessageLog, LinesAndRules) {
    auto m = BuildEngineMessage([] {
        tEngineHeader h;
        InitEngineHeaderAddress(16 * 256 + 33, 3, 2, h, 0);
        // Nothing is sent here, so the number is set by hand, and the checksum has to be computed
        // after it because the sum covers it.
        h.Sequence = 1;
        return h;
    }(), std::array<uint32_t, 1>{0x3F800000u});
    m[4] = EngineMessageChecksum(m);
    // The line shows the count and the byte after it, leaves out the mark ffa5, and gives the data
    // word both as hex and as a float.
    EXPECT_EQ(EngineMessageLogLine("  To Eng: ", m),
              "  To Eng: 04  00  10210001 00020003   3f800000  1.000000  (4f480008)   fader module, fader");
    auto& s = EngineMessageState();
    EXPECT_FALSE(EngineMessageLogSelected(m, true));
    s.LogEngineMessages = true;
    EXPECT_TRUE(EngineMessageLogSelected(m, true));
    tEngineHeader meter;
    InitEngineHeader(3081, meter);
    auto mm = BuildEngineMessage(meter, std::array<uint32_t, 1>{1});
    // Type 3081 is a meter (12 * 256 + 9), and meters need their own switch besides the general
    // one.
    EXPECT_FALSE(EngineMessageLogSelected(mm, true));
    s.LogEngineMeters = true;
    EXPECT_TRUE(EngineMessageLogSelected(mm, true));
    tEngineHeader addr;
    addr.Band = 5 + 2 * 4096;
    SetEngineHeaderAddress(addr, 4095);
    // The address replaces only the low 12 bits of Band, and the 2 above them stays: 2 * 4096 +
    // 4095 = 12287.
    EXPECT_EQ(addr.Band, 12287);
}

} // namespace

}  // namespace zx::test_EngineMessagesTest
