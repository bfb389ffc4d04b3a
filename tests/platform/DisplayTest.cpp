// Where the program's windows appear, decided at its start; and the file names it shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/widgets/Display.h"
#include "platform/TextCodec.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_DisplayTest {

using namespace zx;

namespace {

// The third text of a request, the platform asked for, outranks the first two: ":0" together with
// "offscreen" gives AskedPlatform, not Desktop. Either of the first two is enough for Desktop.
TEST(Display, ThePlatformAskedForWinsThenTheDesktopElseThereIsNoDisplay) {
    const struct {
        const char* Name;
        tDisplayRequest Request;
        tDisplayChoice Expected;
    } cases[] = {
        {"nothing set", {"", "", ""}, tDisplayChoice::NoDisplay},
        {"an X display", {":0", "", ""}, tDisplayChoice::Desktop},
        {"a Wayland display", {"", "wayland-0", ""}, tDisplayChoice::Desktop},
        {"offscreen asked, no display", {"", "", "offscreen"}, tDisplayChoice::AskedPlatform},
        {"offscreen asked on a desktop", {":0", "", "offscreen"}, tDisplayChoice::AskedPlatform},
        {"another platform asked", {"", "", "xcb"}, tDisplayChoice::AskedPlatform},
    };
    for (const auto& c : cases) EXPECT_EQ(ChooseDisplay(c.Request), c.Expected) << c.Name;
}

// The call returns the platform's name and edits the list in place. A match removes the option and
// its value together, so {"a.ses", "-platform", "offscreen"} leaves {"a.ses"}. An option with no
// value after it, or joined to its value, stays in the list.
TEST(Display, ThePlatformArgumentIsTakenOutOfTheArguments) {
    using tArgs = std::vector<std::string>;
    const struct {
        const char* Name;
        tArgs Arguments;
        std::string Platform;
        tArgs Left;
    } cases[] = {
        {"none", {"a.ses"}, "", {"a.ses"}},
        {"alone", {"-platform", "offscreen"}, "offscreen", {}},
        {"after the session", {"a.ses", "-platform", "offscreen"}, "offscreen", {"a.ses"}},
        {"before the session, two dashes", {"--platform", "xcb", "b.ses"}, "xcb", {"b.ses"}},
        {"without its name", {"a.ses", "-platform"}, "", {"a.ses", "-platform"}},
        {"run together", {"-platformoffscreen"}, "", {"-platformoffscreen"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The table is const and the call changes its argument, so each case works on a copy,
        // which is then compared with Left.
        tArgs args = c.Arguments;
        EXPECT_EQ(TakePlatformArgument(args), c.Platform);
        EXPECT_EQ(args, c.Left);
    }
}

TEST(TextCodec, FileNamesBecomeEightBitTextOnlyWhereShownOrStored) {
    const struct {
        const char* Name;
        std::string FileName;   // as the file system gives it
        std::string Text;       // Windows-1252
        bool RoundTrip;
    } cases[] = {
        {"plain", "/s/a b.ses", "/s/a b.ses", true},
        {"e acute", "s 21\xC3\xA9.ses", "s 21\xE9.ses", true},
        {"euro sign", "\xE2\x82\xAC 5.ses", "\x80 5.ses", true},
        {"a letter Windows-1252 lacks", "\xD0\x96.ses", "?.ses", false},
        {"a byte that is no UTF-8", "\xE9.ses", "\xE9.ses", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(FileNameToText(c.FileName), c.Text);
        // The way back exists only for names whose letters Windows-1252 has. A "?" no longer tells
        // which letter it replaced, and a lone byte E9 would come back as the two bytes C3 A9,
        // another file's name.
        if (c.RoundTrip) { EXPECT_EQ(TextToFileName(c.Text), c.FileName); }
    }
}

} // namespace

}  // namespace zx::test_DisplayTest
