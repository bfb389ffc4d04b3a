/*
 * Checks the general helpers: integer ranges, number and hex texts, number lists, colours, version
 * texts, delays, folders and window placements. Most tests walk a table of inputs with results
 * worked out beforehand, and the rows include the limits and malformed input. Tests that touch the
 * disk work inside a TempFolder, which takes everything in it away when the test ends. Two tests
 * change state shared by the whole program, the globals and the message procedure, and put it back
 * before they finish so that later tests are not affected.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "foundation/Globals_Models.h"
#include "foundation/Utils.h"
#include "platform/IniFiles.h"
#include "platform/MessageProc.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_UtilsTest {

namespace {

using namespace zx;
namespace fs = std::filesystem;

// A fresh folder under /tmp, removed afterwards.
class TempFolder {
public:
    TempFolder() {
        // mkdtemp writes the unique name over the six X's in place, so this has to be a writable
        // array and not a pointer to a literal.
        char name[] = "/tmp/zx_utils_XXXXXX";
        Path = ::mkdtemp(name);
    }
    ~TempFolder() {
        // With an error code remove_all reports a failure instead of throwing, which would end the
        // program from inside a destructor.
        std::error_code ec;
        fs::remove_all(Path, ec);
    }
    std::string Path;
};

TEST(Utils, IntegerHelpers) {
    // Wrapping goes to the opposite end and does not carry the distance over: -3 in 0..127 gives
    // 127, not 125. With Min above Max the lower limit is tested first, so 5 in 6..4 clamps to 6
    // and wraps to 4. The row over the whole 32-bit range would show an overflow in the
    // comparison.
    struct Case { int32_t Value, Min, Max, Clamped, Wrapped; bool In; };
    const Case cases[] = {
        {5, 10, 0, 10, 0, false},      // Min > Max: clamp gives Min
        {-3, 0, 127, 0, 127, false},
        {-1, 0, 7, 0, 7, false},
        {8, 0, 7, 7, 0, false},
        {3, 0, 7, 3, 3, true},
        {5, 5, 5, 5, 5, true},
        {5, 6, 4, 6, 4, false},
        {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MIN, INT32_MIN, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.Value << " in " << c.Min << ".." << c.Max);
        EXPECT_EQ(ClampInt(c.Value, c.Min, c.Max), c.Clamped);
        EXPECT_EQ(WrapInt(c.Value, c.Min, c.Max), c.Wrapped);
        EXPECT_EQ(InRange(c.Value, c.Min, c.Max), c.In);
    }
    EXPECT_EQ(MinInt(-2, 3), -2);
    EXPECT_EQ(MaxInt(-2, 3), 3);
    int32_t a = 1, b = 2;
    SwapInt(a, b);
    // Both values are checked in one number: after the swap a is 2 and b is 1, which gives 21.
    EXPECT_EQ(a * 10 + b, 21);
    SwapLong(a, b);
    EXPECT_EQ(a * 10 + b, 12);
    EXPECT_NEAR(RaiseToPower(2.0, 10.0), 1024.0, 1e-9);
    EXPECT_NEAR(RaiseToPower(10.0, -0.5), 1.0 / std::sqrt(10.0), 1e-12);
}

TEST(Utils, ReverseBytesStaysInsideTheBuffer) {
    std::array<uint8_t, 6> buf = {1, 2, 3, 4, 5, 6};
    ReverseBytes(buf, 4);
    EXPECT_EQ(buf, (std::array<uint8_t, 6>{4, 3, 2, 1, 5, 6}));
    // The first three bytes are 4, 3, 2 by now and turn into 2, 3, 4. The 1 behind the span must
    // stay where it is.
    ReverseBytes(std::span(buf).first(3), 255);   // a count beyond the buffer stops at its end
    EXPECT_EQ(buf, (std::array<uint8_t, 6>{2, 3, 4, 1, 5, 6}));
    ReverseBytes(buf, 0);
    EXPECT_EQ(buf[0], 2);
}

TEST(Utils, TryGetMem) {
    std::unique_ptr<uint8_t[]> block;
    ASSERT_TRUE(TryGetMem(block, 64));
    block[63] = 7;
    EXPECT_EQ(block[63], 7);
}

TEST(Utils, NumberTexts) {
    EXPECT_EQ(NumberToText(INT32_MIN), "-2147483648");
    EXPECT_EQ(NumberToText(0), "0");
    struct Case { int32_t Value, Width; const char* Text; };
    // Zeros go in front of the whole text, sign included, so -5 at width 4 becomes 00-5. The width
    // is a minimum: a longer number is not cut to it, and a zero or negative width adds nothing.
    const Case padded[] = {
        {7, 3, "007"}, {-5, 4, "00-5"}, {123, 2, "123"}, {0, 0, "0"}, {42, -3, "42"},
        {5, 40, "0000000000000000000000000000000"},   // cut to 31 characters
    };
    for (const Case& c : padded) EXPECT_EQ(ZeroPaddedNumber(c.Value, c.Width), c.Text) << c.Value << "/" << c.Width;
    // The length is given because a string built from a plain literal would end at the first zero
    // byte, as in the next check. Each byte is read as unsigned and followed by a blank, the last
    // one too.
    EXPECT_EQ(BytesToNumberList(std::string("\x01\x02\x03", 3)), "1 2 3 ");
    EXPECT_EQ(BytesToNumberList(std::string("\xFF\x00", 2)), "255 0 ");
    EXPECT_EQ(BytesToNumberList(""), "");
    EXPECT_EQ(WordToBinaryText(0x8001), "1000000000000001");
    EXPECT_EQ(WordToBinaryText(0), "0000000000000000");
    EXPECT_EQ(WordToHexText(0x1A2B), "1A2B");
    EXPECT_EQ(WordToHexText(0x00F), "000F");
    EXPECT_EQ(LongToHexText(255), "000000FF");
    EXPECT_EQ(LongToHexText(0xDEADBEEF), "DEADBEEF");
}

TEST(Utils, HexTextToInt) {
    struct Case { std::string Text; int32_t Value; };
    // Leading blanks are skipped; after that each character shifts the value by four bits and adds
    // its digit. So 1G is 1 * 16 + 0 = 16, and nine digits lose the first one. In the last row 30
    // blanks and the 1 use up the 31 characters, so the 2 is not read.
    const Case cases[] = {
        {"  ff", 255},
        {"", 0},
        {"   ", 0},
        {"1G", 16},          // an unknown character counts as a 0 digit
        {"ff ", 0xFF0},      // so does a trailing blank
        {"aBc", 0xABC},
        {"7FFFFFFF", INT32_MAX},
        {"FFFFFFFF", -1},
        {"123456789", 0x23456789},                        // the oldest digits shift out
        {std::string(30, ' ') + "12", 1},                 // only the first 31 characters count
    };
    for (const Case& c : cases) EXPECT_EQ(HexTextToInt(c.Text), c.Value) << '"' << c.Text << '"';
}

TEST(Utils, ParseNumberListCountsAndLimits) {
    // MaxIndex is the last slot that may be filled, not a count: 1 allows two items and -1 allows
    // none. The size of the array is a second limit, so 99 still stops after six.
    struct Case { const char* Text; int32_t MaxIndex; int32_t Count; std::array<int32_t, 6> Items; };
    const Case cases[] = {
        {"10, 20  30", 5, 3, {10, 20, 30, -1, -1, -1}},
        {"10, 20  30", 1, 2, {10, 20, -1, -1, -1, -1}},
        {"  -4,+5,x,6", 5, 4, {-4, 5, 0, 6, -1, -1}},     // an invalid item stores 0
        {"1,2,3,4,5,6,7,8", 99, 6, {1, 2, 3, 4, 5, 6}},  // never beyond the items
        {"7, ", 5, 2, {7, 0, -1, -1, -1, -1}},           // a trailing comma and blank give one empty item
        {"7,", 5, 1, {7, -1, -1, -1, -1, -1}},
        {"", 5, 0, {0, -1, -1, -1, -1, -1}},             // empty text zeroes the first slot only
        {"3", -1, 0, {-1, -1, -1, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        std::array<int32_t, 6> items;
        // The slots start at -1 so that one left untouched can be told from one that stored 0 for
        // an invalid item.
        items.fill(-1);
        EXPECT_EQ(ParseNumberList(c.Text, items, c.MaxIndex), c.Count);
        EXPECT_EQ(items, c.Items);
    }
}

TEST(Utils, ParseNumberListItemKinds) {
    std::array<uint8_t, 4> bytes = {9, 9, 9, 9};
    // The span ends before the fourth byte although the index limit would allow it. 256 does not
    // fit a byte and keeps its low eight bits, which are 0, yet it counts as an item.
    EXPECT_EQ(ParseNumberList("1 255 256", std::span(bytes).first(3), 10), 3);
    EXPECT_EQ(bytes, (std::array<uint8_t, 4>{1, 255, 0, 9}));   // low bits kept; slot 3 untouched
    std::array<int16_t, 2> words{};
    EXPECT_EQ(ParseNumberList("-32768,65535", words, 1), 2);
    // 65535 is cut to 16 bits and reads as -1 in a signed item.
    EXPECT_EQ(words, (std::array<int16_t, 2>{-32768, -1}));
    std::array<uint32_t, 2> longs{};
    // The count includes the invalid second item, so a full count does not mean that every item
    // was valid.
    EXPECT_EQ(ParseNumberList("4294967295 99999999999", longs, 1), 2);
    EXPECT_EQ(longs, (std::array<uint32_t, 2>{0xFFFFFFFFu, 0}));   // out of 32-bit range is invalid
    std::array<double, 3> floats{};
    EXPECT_EQ(ParseNumberList("1.5, -2e3 abc", floats, 2), 3);
    EXPECT_EQ(floats, (std::array<double, 3>{1.5, -2000.0, 0.0}));
}

TEST(Utils, Colours) {
    // 128 * 3 = 384 is held at 255, and in the next check a negative factor is held at 0. The top
    // byte passes through unscaled.
    EXPECT_EQ(ScaleColour(0x00808080, 3.0f), 0x00FFFFFFu);
    EXPECT_EQ(ScaleColour(0x7F808080, -1.0f), 0x7F000000u);
    // Halves round to even: 1 -> 0, 5 -> 2, 3 -> 2.
    EXPECT_EQ(ScaleColour(0x01030501, 0.5f), 0x01020200u);
    // Each colour byte drops to a quarter, rounded down: 0x80 to 0x20, 0x40 to 0x10 and 0xFF to
    // 0x3F. The top byte is kept.
    EXPECT_EQ(DarkenColour(0xFF8040FF), 0xFF20103Fu);
    // Bytes are averaged one by one and rounded down, so 0 and 1 give 0, and 0xFF and 0xFE give
    // 0xFE. The top byte of the result is 0, unlike in the two functions above.
    EXPECT_EQ(AverageColour(0xFF0000FF, 0x7F0201FE), 0x000100FEu);
    EXPECT_EQ(GreyLevel(0xFF0A0B0C), 11);
    EXPECT_EQ(GreyLevel(0x00FFFFFF), 255);
    EXPECT_FLOAT_EQ(ColourDistance(0x00000000, 0xFF0C0403), 13.0f);   // 3, 4, 12; top byte ignored
}

// Worked by hand on the 0..240 scale; each colour comes back from its hue, luminance and
// saturation.
TEST(Utils, ColoursToHueLuminanceSaturationAndBack) {
    struct tCase {
        TColor Colour;
        tHLS HLS;
    };
    // Red is the lowest byte. In 0x000080FF red is 255 and green 128, so the hue is 128 / 255 of
    // the 40 steps from red to yellow, about 20. In 0x00FF8080 the highest and lowest bytes are
    // 255 and 128, and (255 + 128) * 240 / 510 gives a luminance of 180.
    const tCase cases[] = {
        {0x000000FF, {0, 120, 240}},     // red
        {0x00FF0000, {160, 120, 240}},   // blue
        {0x000080FF, {20, 120, 240}},    // on the rising ramp
        {0x00FF8000, {140, 120, 240}},   // on the falling ramp
        {0x00FF8080, {160, 180, 240}},   // lighter than half
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Colour);
        const tHLS h = ColourToHLS(c.Colour | 0xFF000000u);   // the top byte is ignored
        EXPECT_EQ(h.H, c.HLS.H);
        EXPECT_EQ(h.L, c.HLS.L);
        EXPECT_EQ(h.S, c.HLS.S);
        EXPECT_EQ(HLSToColour(c.HLS), c.Colour);
    }
    // A grey has no hue, and 160 is what is reported for it. The way back is not exact here:
    // luminance 120 of 240 is 127.5 of 255, which becomes 0x7F and not the 0x80 it came from.
    const tHLS grey = ColourToHLS(0x00808080);
    EXPECT_EQ(grey.H, 160);
    EXPECT_EQ(grey.L, 120);
    EXPECT_EQ(grey.S, 0);
    EXPECT_EQ(HLSToColour(grey), 0x007F7F7Fu);
    EXPECT_EQ(HLSToColour({0, 300, 0}), 0x00FFFFFFu);   // bytes are clamped
}

TEST(Utils, VersionTexts) {
    EXPECT_EQ(FileVersionText({1, 2, 0, 0}), "1.2");
    EXPECT_EQ(FileVersionText({1, 2, 3, 45}), "1.2.45");   // the release part is never shown
    EXPECT_EQ(FileVersionText({10, 0, 7, 0}), "10.0");
    // Both start with values that neither call may leave behind, so the checks show that the
    // outputs are written even when the file is missing.
    uint16_t build = 99;
    std::string text = "x";
    GetFileVersionText("", build, text);
    EXPECT_EQ(build, ProgramVersion().Build);
    EXPECT_EQ(text, FileVersionText(ProgramVersion()));
    GetFileVersionText("/tmp/no_such_versioned_file.bin", build, text);
    EXPECT_EQ(build, 0);
    EXPECT_EQ(text, "");
}

TEST(Utils, DelayCountsTicksAcrossTheWrap) {
    struct Case { uint32_t Start, Now; uint16_t Ms; bool Reached; };
    // The time passed is the unsigned 32-bit difference. From 0xFFFFFFF0 to 0x10 it is 0x20, or 32
    // ms, short of the 48 asked for; at 0x20 it is exactly 48. A tick of 99 after a start of 100
    // gives 0xFFFFFFFF, which is more than any wait.
    const Case cases[] = {
        {100, 149, 50, false}, {100, 150, 50, true}, {100, 100, 0, true},
        {0xFFFFFFF0u, 0x10, 0x30, false},   // wrapped: 32 ms passed, not 0xFFFFFFF0 + 48 overflowing
        {0xFFFFFFF0u, 0x20, 0x30, true},
        {100, 99, 50, true},                 // a tick count below the start stops the wait
    };
    for (const Case& c : cases)
        EXPECT_EQ(DelayReached(c.Start, c.Now, c.Ms), c.Reached) << c.Start << " " << c.Now << " " << c.Ms;
    auto t0 = std::chrono::steady_clock::now();
    DelayMs(15);
    // Only a lower bound is checked, with one millisecond of slack, because a busy machine can
    // stretch a wait by any amount.
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(14));
}

TEST(Utils, ForceFolderCodes) {
    TempFolder tmp;
    const std::string base = tmp.Path;
    // The code tells what was found before the call, not whether it succeeded: a folder that was
    // missing and has just been made still answers FolderFileNotFound, or FolderPathNotFound if
    // its parent was missing too.
    EXPECT_EQ(ForceFolder(base), FolderFound);
    EXPECT_EQ(ForceFolder(base + "/"), FolderFound);
    EXPECT_EQ(ForceFolder(base + "/one"), FolderFileNotFound);
    EXPECT_TRUE(fs::is_directory(base + "/one"));
    EXPECT_EQ(ForceFolder(base + "/a/b/c/"), FolderPathNotFound);   // every missing parent is made
    EXPECT_TRUE(fs::is_directory(base + "/a/b/c"));
    std::ofstream(base + "/file").put('x');
    EXPECT_EQ(ForceFolder(base + "/file"), FolderNotAFolder);
    EXPECT_TRUE(fs::is_regular_file(base + "/file"));
    // A file stands where the parent folder should be, so nothing can be made. The code is the
    // same as for a path that was created, so a caller who needs to know must look for the folder
    // itself.
    EXPECT_EQ(ForceFolder(base + "/file/sub"), FolderPathNotFound);
    EXPECT_FALSE(fs::exists(base + "/file/sub"));

    // Only the folder part of the name is created; the file itself is left to the caller.
    EXPECT_EQ(ForceFileFolder(base + "/x/y/Session.ses"), FolderPathNotFound);
    EXPECT_TRUE(fs::is_directory(base + "/x/y"));
    EXPECT_FALSE(fs::exists(base + "/x/y/Session.ses"));
    EXPECT_EQ(ForceFileFolder(base + "/x/y/Other.ses"), FolderFound);
    EXPECT_EQ(ForceFileFolder("NoFolder.ses"), FolderFound);   // the current folder

    EraseFile(base + "/file");
    EXPECT_FALSE(fs::exists(base + "/file"));
    EraseFile(base + "/file");   // missing: ignored
}

TEST(Utils, WindowPlacements) {
    TempFolder tmp;
    TIniFile ini(tmp.Path + "/settings.ini");
    ASSERT_TRUE(ini.WriteString("Windows", "Full", "10,20,300,200,1"));
    ASSERT_TRUE(ini.WriteString("Windows", "Short", "10,20"));
    ASSERT_TRUE(ini.WriteString("Windows", "Long", "1 2 3 4 5 6 7"));
    ASSERT_TRUE(ini.WriteString("Windows", "Empty", ""));
    // Once a key has text, all five values are written: numbers missing from the text become 0 and
    // extra ones are dropped. Without text the function returns false and leaves the caller's
    // values alone, which the -1 filled in beforehand shows.
    struct Case { const char* Key; bool Found; std::array<int32_t, 5> Values; };
    const Case cases[] = {
        {"Full", true, {10, 20, 300, 200, 1}},
        {"Short", true, {10, 20, 0, 0, 0}},
        {"Long", true, {1, 2, 3, 4, 5}},
        {"Empty", false, {-1, -1, -1, -1, -1}},
        {"Missing", false, {-1, -1, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        std::array<int32_t, 5> v;
        v.fill(-1);
        EXPECT_EQ(ReadWindowPlacement(ini, c.Key, v[0], v[1], v[2], v[3], v[4]), c.Found) << c.Key;
        EXPECT_EQ(v, c.Values) << c.Key;
    }
    WriteWindowPlacement(ini, "Main", -5, 6, 700, 800, 2);
    // A second ini object reads the value back, so it does not come from the object that wrote it.
    EXPECT_EQ(TIniFile(ini.FileName()).ReadString("Windows", "Main", ""), "-5,6,700,800,2");
}

TEST(Utils, FormPlacementsUseTheSettingsFileAndTheNameBeforeTheUnderscore) {
    ResetGlobals();
    TempFolder tmp;
    int32_t l = -1, t = -1, w = -1, h = -1, p = -1;
    SaveFormPlacement("TTouchForm_3", 1, 2, 3, 4, 5);   // no settings file: nothing written
    LoadFormPlacement("TTouchForm_3", l, t, w, h, p);
    EXPECT_EQ(l, -1);

    Globals().SettingsFile = tmp.Path + "/ZX7.ini";
    SaveFormPlacement("TTouchForm_3", 1, 2, 3, 4, 5);
    EXPECT_EQ(TIniFile(Globals().SettingsFile).ReadString("Windows", "TTouchForm", ""), "1,2,3,4,5");
    // The key ends at the first underscore: TTouchForm_7_b and TTouchForm_3 both use TTouchForm
    // and so share one placement.
    LoadFormPlacement("TTouchForm_7_b", l, t, w, h, p);
    EXPECT_EQ((std::array<int32_t, 5>{l, t, w, h, p}), (std::array<int32_t, 5>{1, 2, 3, 4, 5}));
    SaveFormPlacement("TMeters", 9, 9, 9, 9, 9);
    EXPECT_EQ(TIniFile(Globals().SettingsFile).ReadString("Windows", "TMeters", ""), "9,9,9,9,9");
    // The settings file named in the globals lies in the temporary folder, which is about to be
    // removed.
    ResetGlobals();
}

TEST(Utils, MessageProcPassesTextsOfUpTo255Characters) {
    std::vector<std::string> shown;
    const TMessageProcedure before = SetMessageProc([&](const std::string& s) { shown.push_back(s); });
    MessageProc("hello");
    MessageProc(std::string(300, 'x'));
    // The procedure refers to the local list, so the earlier one must be back before this test
    // returns. It comes before the ASSERT, which leaves the function at once when it fails.
    SetMessageProc(before);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], "hello");
    EXPECT_EQ(shown[1], std::string(255, 'x'));
    EXPECT_EQ(GetPlatformID(), 2);
}

}  // namespace

}  // namespace zx::test_UtilsTest
