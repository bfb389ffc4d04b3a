// The encoder store: section 253 against bytes written out by hand, the default list, the
// assignments and the channel references of every channel type.
#include <gtest/gtest.h>

#include "foundation/Channel.h"
#include "foundation/Group.h"
#include "macros/EncoderData.h"
#include "tests/macros/MacroTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_EncoderDataTest {

namespace {

using macrotest::MacroFixture;
using macrotest::NameHex;
using macrotest::tReading;
using macrotest::Written;

// Encoder n of the default list: ID n, "Aux n", colour $00FF0F4B, one command: 16 bytes,
// group 0, Parameter 1, Module 2, Band n.
std::string DefaultEncoderHex(int n) {
    // The digit is pasted straight into the hex text, so n must stay within 1..9. For n = 2 it
    // gives ID 02 00, the character 32 at the end of the name, and band 02.
    const std::string d = std::to_string(n);
    // One encoder takes 58 bytes: 2 for the ID, 32 for the name (a length byte and 31 characters),
    // 4 for the colour, 4 for the command count and 16 for its command.
    return "0" + d + " 00"
           "05 41 75 78 20 3" + d + " 00 00 00 00 00 00 00 00 00 00"
           "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
           "4b 0f ff 00"
           "01 00 00 00"
           "10 00 00 00 01 02 0" + d + " 00 00 00 00 00 00 00 00 00";
}

TEST_F(MacroFixture, TheDefaultListStoresFourAuxEncodersOnEveryRotary) {
    tEncodersList list;
    // After the encoders, 40 00 is the byte length of the rotary table, 16 positions of 4 bytes,
    // one row per surface. 04 00 is the length of the infinity position, and ff ff ff ff stands
    // for no encoder.
    const std::string expected = "04 00 00 00" + DefaultEncoderHex(1) + DefaultEncoderHex(2) + DefaultEncoderHex(3) +
                                 DefaultEncoderHex(4) +
                                 "40 00"
                                 "00 00 00 00 01 00 00 00 02 00 00 00 03 00 00 00"
                                 "00 00 00 00 01 00 00 00 02 00 00 00 03 00 00 00"
                                 "00 00 00 00 01 00 00 00 02 00 00 00 03 00 00 00"
                                 "00 00 00 00 01 00 00 00 02 00 00 00 03 00 00 00"
                                 "04 00 ff ff ff ff";
    // The expected text goes through Hex and back because its joined literals are not evenly
    // spaced.
    EXPECT_EQ(ToHex(Written([&](tPXStream& S) { list.Store(S); })), ToHex(Hex(expected)));
    EXPECT_EQ(list.Description.str(), "EncodersList");

    tReading S(expected);
    auto loaded = tEncodersList::Load(S);
    // The load must use up the stream exactly; leftover bytes would mean that a length was
    // misread.
    EXPECT_EQ(S.Position(), S.Size());
    ASSERT_EQ(loaded->Count(), 4);
    EXPECT_EQ(loaded->Encoder(2)->Name.str(), "Aux 3");
    EXPECT_EQ(loaded->Encoder(2)->CommandList->Description.str(), "EncoderCommands");
    // Assignments are stored as positions and must come back as pointers into the loaded list
    // itself.
    EXPECT_EQ(loaded->DefaultAssignment[3][1], loaded->Encoder(1));
    EXPECT_EQ(loaded->InfinityAssignment, nullptr);
    EXPECT_EQ(ToHex(Written([&](tPXStream& W) { loaded->Store(W); })), ToHex(Hex(expected)));
}

TEST_F(MacroFixture, AnEmptyListAndDeletionsStoreTheirPositions) {
    tEncodersList list;
    // Position 3 is Aux 4. Deleting Aux 2 moves it to position 2, and that is what gets stored,
    // while its ID stays 4.
    list.AssignInfinity(3);
    list.DeleteEncoder(1);
    EXPECT_EQ(list.Encoder(1)->Name.str(), "Aux 3");
    const std::string afterDelete = "03 00 00 00" + DefaultEncoderHex(1) + DefaultEncoderHex(3) + DefaultEncoderHex(4) +
                                    "40 00"
                                    "00 00 00 00 ff ff ff ff 01 00 00 00 02 00 00 00"
                                    "00 00 00 00 ff ff ff ff 01 00 00 00 02 00 00 00"
                                    "00 00 00 00 ff ff ff ff 01 00 00 00 02 00 00 00"
                                    "00 00 00 00 ff ff ff ff 01 00 00 00 02 00 00 00"
                                    "04 00 02 00 00 00";
    EXPECT_EQ(ToHex(Written([&](tPXStream& S) { list.Store(S); })), ToHex(Hex(afterDelete)));
    while (list.Count() > 0) list.DeleteEncoder(0);
    // The count is zero, but the rotary table keeps its full length of 64 bytes, with each
    // position set to none.
    std::string emptyHex = "00 00 00 00 40 00";
    for (int i = 0; i < 16; ++i) emptyHex += "ff ff ff ff ";
    emptyHex += "04 00 ff ff ff ff";
    EXPECT_EQ(ToHex(Written([&](tPXStream& S) { list.Store(S); })), ToHex(Hex(emptyHex)));
}

TEST_F(MacroFixture, APositionOutsideTheListLoadsAsNone) {
    // Three encoders without commands; rotary [0][0] at 7, [1][2] at 2, infinity at 1.
    std::string in = "03 00 00 00";
    for (int i = 1; i <= 3; ++i)
        in.append("0").append(std::to_string(i)).append(" 00").append(NameHex("e")).append("00 00 00 00 00 00 00 00");
    in += "40 00 07 00 00 00";
    // The table is flat with four rotaries to a surface, so entry 6 is 1 x 4 + 2, surface 1,
    // rotary 2. Entry 0 was already written above with the 7 that is out of range.
    for (int i = 1; i < 16; ++i) in += i == 6 ? "02 00 00 00 " : "ff ff ff ff ";
    in += "04 00 01 00 00 00";
    tReading S(in);
    auto list = tEncodersList::Load(S);
    EXPECT_EQ(list->DefaultAssignment[0][0], nullptr);
    EXPECT_EQ(list->DefaultAssignment[1][2], list->Encoder(2));
    EXPECT_EQ(list->InfinityAssignment, list->Encoder(1));
}

TEST_F(MacroFixture, NewEncodersTakeTheHighestIDPlusOne) {
    tEncodersList list;
    while (list.Count() > 0) list.DeleteEncoder(0);
    // The highest ID, 4, is deliberately not the last, so the 5 below shows that the whole list is
    // searched.
    for (uint16_t id : {1, 4, 2}) list.CreateItem(list.Count())->ID = id;
    // A position past the end is not refused: the encoder is added at the end, here at 3.
    tEncoderRec* e = list.CreateItem(99);
    EXPECT_EQ(e->ID, 5);
    EXPECT_EQ(e->Name.str(), "encoder 5");
    EXPECT_EQ(list.IndexOf(e), 3);
    tEncoderRec* copy = list.DuplicateItem(0);
    EXPECT_EQ(copy->ID, 6);
    EXPECT_EQ(list.DuplicateItem(-1), nullptr);
}

TEST_F(MacroFixture, AnEncoderSitsOnOneRotaryOfASurface) {
    tEncodersList list;
    // The arguments are encoder, surface and rotary. Aux 2 leaves rotary 1 of surface 2 when it
    // moves to rotary 2, and the other surfaces keep theirs.
    list.AssignDefault(1, 2, 2);
    EXPECT_EQ(list.DefaultAssignment[2][2], list.Encoder(1));
    EXPECT_EQ(list.DefaultAssignment[2][1], nullptr);
    EXPECT_EQ(list.DefaultAssignment[1][1], list.Encoder(1));
    list.AssignDefault(-1, 2, 0);
    EXPECT_EQ(list.DefaultAssignment[2][0], nullptr);
    list.AssignDefault(0, 4, 0);   // no such surface
    list.AssignInfinity(0);
    // Null clears the assignments of every encoder, the infinity rotary included, which is why
    // that was set just before.
    list.ClearDefaultAssignment(nullptr);
    for (const auto& surface : list.DefaultAssignment)
        for (const tEncoderRec* r : surface) EXPECT_EQ(r, nullptr);
    EXPECT_EQ(list.InfinityAssignment, nullptr);
}

TEST_F(MacroFixture, TheHashTotalCountsNamesAndCommandsOnly) {
    tEncodersList list;
    // Per encoder: name 5 + "Aux n" (65 + 117 + 120 + 32 + 48 + n); command 16 + 1 + 2 + n.
    int32_t expected = 0;
    // For n = 1 the name gives 388 and the command 20, together 408. Each further encoder adds 2
    // more, so the total is 408 + 410 + 412 + 414 = 1644.
    for (int n = 1; n <= 4; ++n) expected += 5 + 65 + 117 + 120 + 32 + 48 + n + 16 + 1 + 2 + n;
    EXPECT_EQ(list.GetHashTotal(), expected);
    list.Encoder(0)->LEDColour = 1;
    list.AssignDefault(0, 0, 3);
    EXPECT_EQ(list.GetHashTotal(), expected);
    list.Encoder(0)->Name = "Aux 9";
    // Only the last character changed, from 1 to 9, which raises the total by 8.
    EXPECT_EQ(list.GetHashTotal(), expected + 8);
}

// Channels of several types, among them types outside those whose references the load used to
// resolve.
TEST_F(MacroFixture, ChannelReferencesAreResolvedAndClearedForEveryChannelType) {
    tConsole& c = Create(14, treetest::SmallRec());
    std::vector<tChannel*> channels;
    // One channel from each group that has any, so that each channel type present is covered.
    for (tGroup* g : c)
        if (g->Count() > 0) channels.push_back(g->Items(0));
    ASSERT_GT(channels.size(), 5u);
    for (tChannel* ch : channels) {
        // Set before the load, which turns stored positions into pointers. 2 and 0 are valid, 9
        // lies past the four encoders and -1 means none; the last two must both end as null.
        ch->DataRec.EncoderMacros[0].Stored = 2;
        ch->DataRec.EncoderMacros[1].Stored = 9;
        ch->DataRec.EncoderMacros[2].Stored = -1;
        ch->DataRec.EncoderMacros[3].Stored = 0;
    }
    tPXStream S(Written([](tPXStream& W) { tEncodersList().Store(W); }));
    auto list = tEncodersList::Load(S);
    for (tChannel* ch : channels) {
        const auto& e = ch->DataRec.EncoderMacros;
        EXPECT_EQ(e[0].Item, list->Encoder(2)) << ch->DataRec.ID;
        EXPECT_TRUE(e[1].IsNull()) << ch->DataRec.ID;
        EXPECT_TRUE(e[2].IsNull());
        EXPECT_EQ(e[3].Item, list->Encoder(0));
    }
    // Deleting an encoder must also clear the channels' pointers to it, or they would be left
    // dangling.
    list->DeleteEncoder(2);
    for (tChannel* ch : channels) EXPECT_TRUE(ch->DataRec.EncoderMacros[0].IsNull()) << ch->DataRec.ID;
    // Aux 1 was in slot 3 of this channel. Assigning it to slot 1 empties slot 3, so an encoder
    // sits in one slot of a channel at a time.
    list->AssignToChannel(0, channels.back(), 1);
    EXPECT_EQ(channels.back()->DataRec.EncoderMacros[1].Item, list->Encoder(0));
    EXPECT_TRUE(channels.back()->DataRec.EncoderMacros[3].IsNull());
}

} // namespace

}  // namespace zx::test_EncoderDataTest
