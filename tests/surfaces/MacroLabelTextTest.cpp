// A macro's name written into a key: lines broken where they would not fit, at blanks and
// commas, stopped where the key's height is used up, in a colour that reads on the key.
#include <gtest/gtest.h>

#include <string>

#include "platform/Components.h"
#include "platform/Graphics.h"
#include "surfaces/forms/MacroLabelText.h"
#include "tests/ui/TouchTestSupport.h"
#include "ui/Indicators32.h"

namespace zx::test_MacroLabelTextTest {

using namespace zx::testing;

namespace {

class MacroLabelText : public TouchFixture {
protected:
    tPXButton32& Key(int32_t Width, int32_t Height, TColor Colour = 0x0059C800) {
        auto* key = Make<tPXButton32>(Main);
        key->SetParent(Main);
        key->SetBounds(10, 10, Width, Height);
        key->SetColor(Colour);
        return *key;
    }
    // The caption's lines.
    static std::vector<std::string> Lines(const std::string& Caption) {
        std::vector<std::string> out;
        size_t start = 0;
        for (size_t comma; (comma = Caption.find(',', start)) != std::string::npos; start = comma + 1)
            out.push_back(Caption.substr(start, comma - start));
        if (start < Caption.size()) out.push_back(Caption.substr(start));
        return out;
    }
};

TEST_F(MacroLabelText, WordsGoOnLinesOfTheirOwnInTheKeysBoldFont) {
    const struct {
        const char* Name;
        std::string Caption;
    } cases[] = {
        {"A B", "A,B"},
        {"  \t,A,,B ", "A,B,"},   // leading blanks and empty lines dropped; the last line ended
        {"", ""},
    };
    for (const auto& c : cases) {
        tPXButton32& key = Key(35, 44);
        DrawMacroLabelText(key, c.Name);
        EXPECT_EQ(key.Caption(), c.Caption) << c.Name;
        EXPECT_EQ(key.CRchar, ',');
        EXPECT_EQ(key.Font().Size(), 10);
        EXPECT_TRUE(key.Font().Style() & fsBold);
        EXPECT_EQ(key.TextLeft(), -1);
        EXPECT_EQ(key.TextTop(), 2);
    }
}

TEST_F(MacroLabelText, ALongWordBreaksWhereItWouldReachPastTheKey) {
    tPXButton32& key = Key(35, 200);
    DrawMacroLabelText(key, "WWWWWWWWWWWW");
    const std::vector<std::string> lines = Lines(key.Caption());
    ASSERT_GE(lines.size(), 3u);
    std::string joined;
    for (const std::string& l : lines) {
        EXPECT_LT(TextWidthOf(key.Font(), l), 35 + 3) << l;
        joined += l;
    }
    EXPECT_EQ(joined, "WWWWWWWWWWWW");
    // Every full line takes one character more than fits.
    EXPECT_GE(TextWidthOf(key.Font(), lines[0] + "W"), 35 + 3);
}

TEST_F(MacroLabelText, LinesStopWhereTheHeightIsUsedAndTheNameKeepsTo31Characters) {
    tPXButton32& low = Key(35, 10);
    DrawMacroLabelText(low, "A B C D");
    EXPECT_EQ(low.Caption(), "A,");
    // A last line is kept only with more than two pixels to spare.
    TFont bold;
    bold.SetSize(10);
    bold.SetStyle(fsBold);
    tPXButton32& one = Key(35, TextHeightOf(bold) + 2);
    DrawMacroLabelText(one, "A");
    EXPECT_EQ(one.Caption(), "A");
    tPXButton32& wide = Key(400, 1000);
    DrawMacroLabelText(wide, "a b c d e f g h i j k l m n o p q r s t");
    EXPECT_EQ(wide.Caption(), "a,b,c,d,e,f,g,h,i,j,k,l,m,n,o,p");
}

TEST_F(MacroLabelText, TheTextReadsOnTheKeysColour) {
    const struct {
        TColor Key, Text;
    } cases[] = {{0x00000000, 0x00FFFFFF}, {0x00FFFFFF, 0x00000000}, {0x0000FFFF, 0x00000000}, {0x00800000, 0x00FFFFFF}};
    for (const auto& c : cases) {
        tPXButton32& key = Key(35, 44, c.Key);
        DrawMacroLabelText(key, "Go");
        EXPECT_EQ(key.Font().Color(), c.Text) << std::hex << c.Key;
    }
}

} // namespace

} // namespace zx::test_MacroLabelTextTest
