// The encoder commands between two consoles, wired as the program is: what one console does is
// applied by the other, which passes nothing back; bad positions and records from a peer are
// refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/WireProgram.h"
#include "foundation/CommandManager.h"
#include "foundation/LinkCalls.h"
#include "links/NetCon.h"
#include "macros/EncoderCommands.h"
#include "macros/EncoderData.h"
#include "tests/NetConsolesSupport.h"
#include "tests/TestHex.h"

namespace zx::test_EncoderCommandsWiredTest {

namespace {

class EncoderCommandsWired : public ::testing::Test {
protected:
    void SetUp() override {
        WireProgram();
        ReplaceEncodersList(nullptr);
        ASSERT_TRUE(Net.Connect());
        Net.On(Net.A, [] { NetEnableTallies(0, true); });
        Net.On(Net.B, [] { NetEnableTallies(0, true); });
        ASSERT_FALSE(Net.Next(Net.ReceivedA).empty());
        ASSERT_FALSE(Net.Next(Net.ReceivedB).empty());
    }
    void TearDown() override { ReplaceEncodersList(nullptr); }
    // Console A acts and forgets what it did (both consoles share one process); B receives it
    // and applies it. The bytes B accepted are returned.
    template <class F> std::string OnA(F Act) {
        Net.On(Net.A, [&] {
            Act();
            ReplaceEncodersList(nullptr);
        });
        return Net.Next(Net.ReceivedB);
    }
    testsupport::tNetConsoles Net;
};

TEST_F(EncoderCommandsWired, ChangesMadeOnOneConsoleAreAppliedOnTheOther) {
    // Parameter 4 of module 2 band 1, on channel ID 0x0105.
    const std::vector<uint8_t> bytes = Hex("10 00 01 00 04 02 01 05 01 00 00 00 00 00 00 00");
    const auto record = tEncoderCommandRec::FromReceived(bytes);
    // The record goes as the command's data: sub-ID 201 (c9 00), section 512 (00 02), index
    // 1 x 65536 + 1, the data's length (16) and the 16 bytes.
    const std::string got = OnA([&] {
        EncoderCommandListCommand(ecInsertCommand, EncoderCommandIndex(1, 1), record.get(), true, true);
    });
    EXPECT_EQ(got.substr(0, 3 * 20 + 3 * 16 - 1),
              "26 00 00 00 00 00 02 c9 00 00 00 02 01 00 01 00 10 00 00 00 " + ToHex(bytes));
    tEncoderCommandList& commands = *EncodersList().Encoder(1)->CommandList;
    ASSERT_EQ(commands.Count(), 2);
    EXPECT_EQ(ToHex(std::vector<uint8_t>(commands.Items(1)->Bytes(), commands.Items(1)->Bytes() + 16)), ToHex(bytes));
    // A plain command and a text command.
    ASSERT_FALSE(OnA([] { CommandList().Execute(EncoderCommandSection, ecAssignDefault, 2, 256 + 0, true); }).empty());
    EXPECT_EQ(EncodersList().DefaultAssignment[1][0], EncodersList().Encoder(2));
    ASSERT_FALSE(OnA([] { RenameEncoderCommand(3, "Far", true); }).empty());
    EXPECT_EQ(EncodersList().Encoder(3)->Name.str(), "Far");
    // B passes none of it back.
    EXPECT_FALSE(testsupport::tNetConsoles::Wait([&] { return !Net.ReceivedA.empty(); }, 100));
}

TEST_F(EncoderCommandsWired, BadPositionsAndRecordsFromAPeerAreRefused) {
    const struct {
        const char* Name;
        uint16_t SubID;
        int32_t Index;
        const char* Record;   // data when set
    } cases[] = {
        {"remove past the commands", ecRemoveCommand, EncoderCommandIndex(0, 3), nullptr},
        {"edit past the commands", ecEditCommand, EncoderCommandIndex(0, 1),
         "10 00 01 00 09 02 01 05 01 00 00 00 00 00 00 00"},
        {"delete past the list", ecDeleteEncoder, 7, nullptr},
        {"a record claiming more bytes than came", ecInsertCommand, EncoderCommandIndex(0, 0),
         "20 00 01 00 09 02 01 05 01 00 00 00 00 00 00 00"},
        {"a record shorter than its fixed fields", ecInsertCommand, EncoderCommandIndex(0, 0), "04 00 01 00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string got = OnA([&] {
            if (c.Record) {
                const std::vector<uint8_t> b = Hex(c.Record);
                LinkCalls().NetBroadcastCommandData(EncoderCommandSection, c.SubID, c.Index, b);
            } else {
                LinkCalls().NetBroadcastCommand(EncoderCommandSection, c.SubID, c.Index, 0);
            }
        });
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(EncodersList().Count(), 4);
        ASSERT_EQ(EncodersList().Encoder(0)->CommandList->Count(), 1);
        EXPECT_EQ(EncodersList().Encoder(0)->CommandList->Items(0)->ControlID().Parameter, 1);
    }
    EXPECT_FALSE(testsupport::tNetConsoles::Wait([&] { return !Net.ReceivedA.empty(); }, 100));
}

} // namespace

} // namespace zx::test_EncoderCommandsWiredTest
