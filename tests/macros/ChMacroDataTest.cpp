// The channel macro store: section 254 against bytes written out by hand, the older command
// conversion, the slots and the channel index.
#include <gtest/gtest.h>

#include "foundation/Channel.h"
#include "foundation/Group.h"
#include "macros/ChMacroData.h"
#include "macros/EncoderData.h"
#include "platform/Exceptions.h"
#include "tests/macros/MacroTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_ChMacroDataTest {

namespace {

using macrotest::MacroFixture;
using macrotest::NameHex;
using macrotest::tReading;
using macrotest::Written;

// "Channel Macro 1" (ID 1, colour 128) with a global command (group 200, sub-ID 5, command
// 7, index -1, value 1) and a text command of 7 characters (28 bytes).
const std::string kOneChMacro =
    "01 00 00 00"
    "01 00"
    "0f 43 68 61 6e 6e 65 6c 20 4d 61 63 72 6f 20 31"
    "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
    "80 00 00 00"
    "02 00 00 00"
    "1a 00 c8 00 05 00 00 07 00 00 00 00 00 00 00 ff ff ff ff 00 01 00 00 00 00 00"
    "1c 00 e6 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 04 07 48 65 6c 6c 6f 31 32";

TEST_F(MacroFixture, ChannelMacroSectionLoadsFieldByFieldAndStoresTheSameBytes) {
    tReading S(kOneChMacro);
    auto list = tChMacrosList::Load(S);
    EXPECT_EQ(S.Position(), S.Size());
    ASSERT_EQ(list->Count(), 1);
    const tChMacroRec& m = *list->ChMacro(0);
    EXPECT_EQ(m.ID, 1);
    EXPECT_EQ(m.Name.str(), "Channel Macro 1");
    EXPECT_EQ(m.LEDColour, 128u);
    EXPECT_EQ(list->Description.str(), "ChMacrosList");
    EXPECT_EQ(m.CommandList->Description.str(), "ChMacroCommands");
    ASSERT_EQ(m.CommandList->Count(), 2);
    const tChMacroCommandRec& global = *m.CommandList->Items(0);
    EXPECT_EQ(global.CommandGroup(), 200);
    EXPECT_EQ(global.ControlID().IDlo(), 5);
    EXPECT_EQ(global.ControlID().IDhi(), 7);
    EXPECT_EQ(global.Index(), -1);
    EXPECT_EQ(global.IntValue(), 1);
    const tChMacroCommandRec& text = *m.CommandList->Items(1);
    EXPECT_EQ(text.Size(), 28);
    EXPECT_EQ(text.DataType(), mdtString);
    EXPECT_EQ(text.StringValue(), "Hello12");
    EXPECT_EQ(ToHex(Written([&](tPXStream& W) { list->Store(W); })), ToHex(Hex(kOneChMacro)));
}

TEST_F(MacroFixture, CommandsOfSessionsBefore900TakeTheNewChannelTypes) {
    // A controller command of the old channel type 3 (now 5), a float of 50 of module 1
    // parameter 10 (divided by 100 before 967), and a global command that stays.
    const std::string in = "01 00 00 00 02 00" + NameHex("old") + "80 00 00 00"
                           "02 00 00 00"
                           "1a 00 03 00 0a 01 00 02 03 00 00 00 00 00 00 02 00 00 00 01 00 00 48 42 00 00"
                           "1a 00 03 01 0a 01 00 02 03 00 00 00 00 00 00 02 00 00 00 01 00 00 48 42 00 00";
    tReading S(in, 899);
    auto list = tChMacrosList::Load(S);
    const tChMacroCommandRec& c = *list->ChMacro(0)->CommandList->Items(0);
    EXPECT_EQ(c.CommandGroup(), 5);
    EXPECT_EQ(c.ControlID().ChannelType, 5);
    EXPECT_FLOAT_EQ(c.FloatValue(), 0.5f);
    const tChMacroCommandRec& g = *list->ChMacro(0)->CommandList->Items(1);
    EXPECT_EQ(g.CommandGroup(), 0x103);
    EXPECT_EQ(g.ControlID().ChannelType, 3);
    EXPECT_FLOAT_EQ(g.FloatValue(), 50.0f);
}

TEST_F(MacroFixture, NewAndDuplicatedChannelMacros) {
    tChMacrosList list;
    tChMacroRec* first = list.CreateItem(0, 0, false);
    EXPECT_EQ(first->ID, 1);
    EXPECT_EQ(first->Name.str(), "Channel Macro 1");
    EXPECT_EQ(first->LEDColour, 128u);
    first->LEDColour = 5;
    first->CommandList->CreateItem(0, nullptr)->SetIndex(4);
    list.CreateItem(0, 0, false);
    tChMacroRec* copy = list.DuplicateItem(0);
    EXPECT_EQ(list.IndexOf(copy), 2);
    EXPECT_EQ(copy->ID, 3);
    EXPECT_EQ(copy->Name.str(), "Channel Macro 1");
    EXPECT_EQ(copy->LEDColour, 128u);
    ASSERT_EQ(copy->CommandList->Count(), 1);
    EXPECT_EQ(copy->CommandList->Items(0)->Index(), 4);
    while (list.Count() > 0) list.DeleteChMacro(0);
    EXPECT_EQ(list.CreateItem(0, 0, false)->ID, 1);
}

TEST_F(MacroFixture, TheChannelMacroHashCountsNamesAndCommands) {
    tChMacrosList list;
    tChMacroRec* m = list.CreateItem(0, 0, false);
    m->Name = "B";
    // Length 1 + "B" 66.
    EXPECT_EQ(list.GetHashTotal(), 67);
    m->LEDColour = 0xffffff;
    EXPECT_EQ(list.GetHashTotal(), 67);
    m->CommandList->CreateItem(0, nullptr)->SetIndex(2);
    // The command: size 26 + index 2.
    EXPECT_EQ(list.GetHashTotal(), 67 + 26 + 2);
}

// Two macros, and channels whose slots were read from a file.
class ChannelSlots : public MacroFixture {
protected:
    void SetUp() override {
        MacroFixture::SetUp();
        tConsole& c = Create(14, treetest::SmallRec());
        for (tGroup* g : c)
            for (tChannel* ch : *g) Channels.push_back(ch);
        ASSERT_GT(Channels.size(), 6u);
    }
    std::unique_ptr<tChMacrosList> LoadTwo() {
        const std::string two = "02 00 00 00"
                                "01 00" + NameHex("a") + "80 00 00 00 00 00 00 00"
                                "02 00" + NameHex("b") + "80 00 00 00 00 00 00 00";
        tReading S(two);
        return tChMacrosList::Load(S);
    }
    std::vector<tChannel*> Channels;
};

TEST_F(ChannelSlots, StoredPositionsBecomeMacrosAndDamagedOnesEmptySlots) {
    Channels[0]->DataRec.ButtonMacros[0].Stored = 1;
    Channels[0]->DataRec.ButtonMacros[1].Stored = -1;
    Channels[0]->DataRec.ButtonMacros[2].Stored = 7;        // outside the list
    Channels[0]->DataRec.ButtonMacros[3].Stored = -100;     // outside the list
    auto list = LoadTwo();
    const auto& s = Channels[0]->DataRec.ButtonMacros;
    EXPECT_EQ(s[0].Item, list->ChMacro(1));
    for (size_t k = 1; k < 4; ++k) EXPECT_TRUE(s[k].IsNull()) << k;
}

TEST_F(ChannelSlots, AnEmptySectionLeavesTheSlotsAsRead) {
    Channels[0]->DataRec.ButtonMacros[0].Stored = 0;
    Channels[0]->DataRec.ButtonMacros[1].Stored = -1;
    tReading S("00 00 00 00");
    auto list = tChMacrosList::Load(S);
    EXPECT_EQ(Channels[0]->DataRec.ButtonMacros[0].Stored, 0);
    EXPECT_EQ(Channels[0]->DataRec.ButtonMacros[1].Stored, -1);
    EXPECT_TRUE(ChMacroSlotEmpty(Channels[0]->DataRec.ButtonMacros[0]));
}

TEST_F(ChannelSlots, TheIndexListsEachChannelOnceAndFollowsAssignments) {
    ReplaceChMacrosList(LoadTwo());
    tChMacrosList& list = ChMacrosList();
    tChMacroRec* a = list.ChMacro(0);
    tChannel& ch = *Channels[3];
    tChannel& other = *Channels[1];
    ch.DataRec.ButtonMacros[0].Item = a;
    ch.DataRec.ButtonMacros[2].Item = a;
    other.DataRec.ButtonMacros[1].Item = a;
    CreateChMacroChannelsIndex();
    RebuildChMacroChannelsIndex();
    const auto& index = *ChMacroData().ChMacroChannelsIndex;
    ASSERT_EQ(index.size(), 2u);
    EXPECT_EQ(index.at(a).ChMacroChannelsArray, (std::vector<uint16_t>{other.DataRec.ID, ch.DataRec.ID}));
    EXPECT_EQ(index.at(list.ChMacro(1)).NumChannels, 0);
    // Clearing one of the two slots keeps the channel listed, the second removes it.
    UpdateChMacroChannels(217, ch, a);
    ch.DataRec.ButtonMacros[0] = tItemRef{};
    EXPECT_EQ(index.at(a).NumChannels, 2);
    UpdateChMacroChannels(217, ch, a);
    ch.DataRec.ButtonMacros[2] = tItemRef{};
    EXPECT_EQ(index.at(a).ChMacroChannelsArray, (std::vector<uint16_t>{other.DataRec.ID}));
    UpdateChMacroChannels(214, ch, a);
    EXPECT_EQ(index.at(a).NumChannels, 2);
    // A deleted macro leaves no slot behind.
    RemoveChMacroChannelsEntry(a);
    list.DeleteChMacro(0);
    EXPECT_TRUE(other.DataRec.ButtonMacros[1].IsNull());
}

// Every record kind refuses a stored size below its fixed fields with a named error, and
// keeps a size between those and its full form for writing.
TEST_F(MacroFixture, ShortStoredRecordsAreRefusedOrKeptAtTheirSize) {
    struct tCase {
        const char* What;
        std::function<size_t(tPXStream&)> Read;   // the bytes held
        uint16_t Refused, Kept, Held;
    } cases[] = {
        {"macro command", [](tPXStream& S) { return tMacroCommandRec::Read(S)->Capacity(); }, 13, 16, 20},
        {"channel macro command", [](tPXStream& S) { return tChMacroCommandRec::Read(S)->Capacity(); }, 19, 22, 26},
        {"encoder command", [](tPXStream& S) { return tEncoderCommandRec::Read(S)->Capacity(); }, 14, 15, 16},
        {"macro trigger", [](tPXStream& S) { tMacroTriggerRec::Read(S); return size_t{14}; }, 13, 14, 14},
    };
    for (const tCase& c : cases) {
        std::vector<uint8_t> bytes(40, 0x11);
        bytes[0] = static_cast<uint8_t>(c.Refused);
        bytes[1] = 0;
        tPXStream refused(bytes);
        try {
            c.Read(refused);
            ADD_FAILURE() << c.What;
        } catch (const EInOutError& e) {
            EXPECT_EQ(std::string(e.what()), "Damaged file: " + std::string(c.What) + " record of " +
                                                 std::to_string(c.Refused) + " bytes (fewer than " +
                                                 std::to_string(c.Refused + 1) + ") at position 00000000");
        }
        bytes[0] = static_cast<uint8_t>(c.Kept);
        tPXStream kept(bytes);
        EXPECT_EQ(c.Read(kept), c.Held) << c.What;
        EXPECT_EQ(kept.Position(), c.Kept) << c.What;
    }
    // The stored size is what is written again; the fields beyond it read as zero.
    tReading S("10 00 01 00 21 0c 00 03 01 03 00 00 00 01 aa bb");
    auto rec = tMacroCommandRec::Read(S);
    EXPECT_EQ(rec->Size(), 16);
    EXPECT_EQ(rec->IntValue(), 0xbbaa);
    EXPECT_EQ(ToHex(Written([&](tPXStream& W) { rec->Store(W); })), "10 00 01 00 21 0c 00 03 01 03 00 00 00 01 aa bb");
    // A size beyond the data is damage.
    tReading cut("30 00 01 00");
    EXPECT_THROW(tMacroCommandRec::Read(cut), EInOutError);
}

} // namespace

}  // namespace zx::test_ChMacroDataTest
