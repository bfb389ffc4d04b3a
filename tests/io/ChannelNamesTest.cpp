// Channel names: the custom list's stored form against hand-written bytes, texts of another
// line count, the custom name command, capitalisation and the keyboard's naming rules.
#include <gtest/gtest.h>

#include <algorithm>

#include "foundation/CommandManager.h"
#include "foundation/SessionState.h"
#include "io/ChannelNames.h"
#include "platform/UnitState.h"
#include "tests/TestHex.h"
#include "tests/upward/LinkCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_ChannelNamesTest {

namespace {

// Checks the channel name list in three ways: by its stored bytes, through command 130/1 and by
// the rules for building a name from key presses. The list is reached through a global accessor,
// so the fixture resets all units before and after each test and no name carries over. The helpers
// build section bytes by hand, which lets a test feed the loader texts that the store routine
// would not write.
class ChannelNames : public ::testing::Test {
protected:
    void SetUp() override { ResetAllUnits(); }
    void TearDown() override { ResetAllUnits(); }

    static std::string Stored() {
        tPXStream S;
        StoreChannelNamesSection(S);
        return ToHex(S.Bytes());
    }
    // The check that the stream is finished also covers texts that are turned down: their bytes
    // must still be consumed, or whatever is read next from the same stream would start in the
    // wrong place.
    static void Load(const std::vector<uint8_t>& Bytes) {
        tPXStream S(Bytes);
        LoadChannelNamesSection(S);
        EXPECT_TRUE(S.Finished());
    }
    // n lines of "\r\n" after the lines given.
    static std::string Text(const std::string& First, int Empty) {
        std::string s = First;
        for (int i = 0; i < Empty; ++i) s += "\r\n";
        return s;
    }
    // Puts the 2-byte length, low byte first, in front of the text. Two bytes limit the text to
    // 65535 characters; 248 becomes f8 00.
    static std::vector<uint8_t> Section(const std::string& Text) {
        std::vector<uint8_t> b(2 + Text.size());
        b[0] = static_cast<uint8_t>(Text.size() & 0xFF);
        b[1] = static_cast<uint8_t>(Text.size() >> 8);
        std::copy(Text.begin(), Text.end(), b.begin() + 2);
        return b;
    }
};

TEST_F(ChannelNames, TheListIs120LinesEachEndedByCRLF) {
    ChannelNamesList().SetLine(0, "Kick");
    ChannelNamesList().SetLine(13, "Caf\xE9");   // Windows-1252 e acute stays one byte
    // 2-byte length 0x00F8 (248): "Kick\r\n", 12 empty lines, "Caf\xE9\r\n", 106 empty lines.
    const std::string expected = "f8 00 4b 69 63 6b 0d 0a " + [] {
        std::string s;
        for (int i = 0; i < 12; ++i) s += "0d 0a ";
        s += "43 61 66 e9 0d 0a ";
        for (int i = 0; i < 106; ++i) s += "0d 0a ";
        return s;
    }();
    // The expected text goes through Hex and back through ToHex, so that both sides have the same
    // spacing; the hand-built string ends in a space. Its length adds up as 6 + 24 + 6 + 212 =
    // 248.
    EXPECT_EQ(Stored(), ToHex(Hex(expected)));
    EXPECT_TRUE(ChannelNamesWritten());

    ResetSession();
    Load(Hex(expected));
    EXPECT_EQ(ChannelNamesList().Lines[0], "Kick");
    EXPECT_EQ(ChannelNamesList().Lines[13], "Caf\xE9");
    EXPECT_EQ(Stored(), ToHex(Hex(expected)));
}

TEST_F(ChannelNames, ATextOfAnotherLineCountLeaves120EmptyLines) {
    ChannelNamesList().SetLine(5, "before");
    // The first line counts too: "a" with 118 empty lines makes 119. Adding "z" without a break
    // makes a 120th line, which is accepted, so the last break is optional.
    struct tCase {
        const char* What;
        std::string Text;
        bool Kept;
    } cases[] = {
        {"119 lines", Text("a\r\n", 118), false},
        {"121 lines", Text("a\r\n", 120), false},
        {"120 lines without the last break", Text("a\r\n", 118) + "z", true},
        {"120 lines with bare line feeds", "a\n" + std::string(119, '\n'), true},
    };
    for (const tCase& c : cases) {
        ChannelNamesList().SetLine(0, "x");
        Load(Section(c.Text));
        EXPECT_EQ(ChannelNamesList().Lines[0], c.Kept ? "a" : "") << c.What;
        EXPECT_EQ(ChannelNamesList().Lines[5], "") << c.What;
    }
}

TEST_F(ChannelNames, AStoredLengthBeyondTheDataIsRefused) {
    ChannelNamesList().SetLine(0, "kept");
    // The length says 0x0010, 16 bytes, but only the two bytes "AB" follow.
    tPXStream S(Hex("10 00 41 42"));
    EXPECT_THROW(LoadChannelNamesSection(S), EInOutError);
    // Unlike a wrong line count, a section cut short throws before the list is touched, so the old
    // names survive.
    EXPECT_EQ(ChannelNamesList().Lines[0], "kept");
}

TEST_F(ChannelNames, ANameWithALineBreakCannotShiftTheLines) {
    // The break characters are dropped with nothing put in their place. Kept, they would add a
    // line to the stored text, and the line count would no longer be 120.
    ChannelNamesList().SetLine(2, "two\r\nlines");
    EXPECT_EQ(ChannelNamesList().Lines[2], "twolines");
    // Valid indexes run from 0 to 119, so 120 and -1 are just outside and are ignored.
    ChannelNamesList().SetLine(120, "outside");
    ChannelNamesList().SetLine(-1, "outside");
    // 120 breaks of two bytes make 240, and "twolines" adds 8. Text stored from either outside
    // index would make the size larger.
    EXPECT_EQ(ChannelNamesList().Text().size(), 240u + 8u);
}

TEST_F(ChannelNames, TheCommandStoresTheLineTellsTheKeyboardsAndPassesItOn) {
    testsupport::tLinkCallsDouble links;
    std::vector<std::string> sent;
    links.OnNetBroadcastCommandText = [&](uint16_t Section, uint16_t SubID, int32_t Index, const std::string& Text) {
        sent.push_back(std::to_string(Section) + "/" + std::to_string(SubID) + " " + std::to_string(Index) + " " + Text);
    };
    std::vector<int32_t> heard;
    const tSubscription s = ChannelNamesList().Changed.Subscribe([&](int32_t Line) { heard.push_back(Line); });
    CustomChannelNameCommand(7, "Bass", true);
    CustomChannelNameCommand(8, "Keys", false);
    EXPECT_EQ(ChannelNamesList().Lines[7], "Bass");
    EXPECT_EQ(ChannelNamesList().Lines[8], "Keys");
    EXPECT_EQ(heard, (std::vector<int32_t>{7, 8}));
    EXPECT_EQ(sent, std::vector<std::string>{"130/1 7 Bass"});

    RegisterChannelNamesCommands();
    const pCommandRec c = CommandList().Find(130, 1);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Description.str(), "Custom Channel Name");
    EXPECT_EQ(c->MaxValue, 0);
}

TEST_F(ChannelNames, TheRegisteredCommandTakesItsText) {
    testsupport::tLinkCallsDouble links;
    std::vector<std::string> sent;
    links.OnNetBroadcastCommandText = [&](uint16_t Section, uint16_t SubID, int32_t Index, const std::string& Text) {
        sent.push_back(std::to_string(Section) + "/" + std::to_string(SubID) + " " + std::to_string(Index) + " " + Text);
    };
    RegisterChannelNamesCommands();
    tCommandList& L = CommandList();
    const pCommandRec c = L.Find(130, 1);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->DataType, 4);
    EXPECT_FALSE(c->MacroHidden);
    EXPECT_EQ(c->MacroGroup, 0);
    EXPECT_EQ(c->MinValue, 0);
    L.ExecuteText(130, 1, 119, "Cr\xE8me", true);   // 8-bit text stays as its bytes
    L.ExecuteText(130, 1, 0, "Gtr 1", false);
    L.ExecuteText(130, 1, 120, "outside", true);    // no such line: nothing at all
    EXPECT_EQ(ChannelNamesList().Lines[119], "Cr\xE8me");
    EXPECT_EQ(ChannelNamesList().Lines[0], "Gtr 1");
    EXPECT_EQ(sent, std::vector<std::string>{"130/1 119 Cr\xE8me"});
    // A number is no name: the line keeps its text.
    L.Execute(130, 1, 0, 5, false);
    EXPECT_EQ(ChannelNamesList().Lines[0], "Gtr 1");
}

TEST_F(ChannelNames, Capitalisation) {
    // An initial capital leaves a word that starts with a digit unchanged, and an empty word stays
    // empty. All capitals raises only the plain letters: in the last such case the t becomes T
    // while the byte E9 on either side stays as it is.
    struct tCase {
        const char* Word;
        uint8_t Mode;
        const char* Shown;
    } cases[] = {
        {"hi-hat", cmInitialCapital, "Hi-hat"}, {"12 string", cmInitialCapital, "12 string"},
        {"hi-hat", cmAllCapitals, "HI-HAT"},    {"l&r", cmAllCapitals, "L&R"},
        {"o/h", cmAsStored, "o/h"},             {"\xE9t\xE9", cmAllCapitals, "\xE9T\xE9"},
        {"", cmInitialCapital, ""},
    };
    for (const tCase& c : cases) EXPECT_EQ(CapitalisedName(c.Word, c.Mode), c.Shown) << c.Word;
    const auto& words = BuiltInChannelNames();
    EXPECT_EQ(std::string(words.front()), "12 string");
    EXPECT_EQ(std::string(words.back()), "xylophone");
    // The entries are C strings, so the comparison turns them into std::string; the default order
    // would compare pointers instead of text. Digits sort before letters, which is why "12 string"
    // comes first.
    EXPECT_TRUE(std::is_sorted(words.begin(), words.end(),
                               [](const char* a, const char* b) { return std::string(a) < std::string(b); }));
}

TEST_F(ChannelNames, TheKeyboardsNamingRules) {
    tChannelNamer n("Tom");
    // In these steps a space is put in when the title ends in a letter and left out when it ends
    // in a digit: "Tom" gives "Tom 2", then "Tom 22" and "Tom 22L", and R after L is set apart
    // again.
    n.AppendButton("2");
    EXPECT_EQ(n.Title, "Tom 2");
    n.AppendButton("2");
    EXPECT_EQ(n.Title, "Tom 22");
    n.AppendButton("L");
    EXPECT_EQ(n.Title, "Tom 22L");
    n.AppendButton("R");
    EXPECT_EQ(n.Title, "Tom 22L R");

    tChannelNamer w("Old");
    // An empty word is refused and does not count as the first click, so "kick" still replaces the
    // old title below. Later words are added after a space.
    EXPECT_FALSE(w.ClickWord(""));
    EXPECT_EQ(w.Title, "Old");
    EXPECT_TRUE(w.ClickWord("kick"));
    EXPECT_EQ(w.Title, "kick");
    w.ClickWord("top");
    EXPECT_EQ(w.Title, "kick top");
    // After clearing, the next word stands alone with no leading space.
    w.Clear();
    EXPECT_EQ(w.Title, "");
    w.ClickWord("snare");
    EXPECT_EQ(w.Title, "snare");
    // A button pressed on an empty title adds no leading space either.
    tChannelNamer empty;
    empty.AppendButton("5");
    EXPECT_EQ(empty.Title, "5");
}

} // namespace

}  // namespace zx::test_ChannelNamesTest
