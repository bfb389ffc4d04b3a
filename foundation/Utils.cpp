/*
 * Shared helpers for the rest of the program: integer and colour arithmetic, number and text
 * conversion, folder creation, timing, and window placements kept in a settings file. Most are
 * independent functions that keep no state of their own. The number-list overloads all run through
 * one template, and window placements are stored as such a list, so the list rules also govern how
 * a saved placement is read. Folder creation rests on one lookup that turns platform results into
 * numeric codes. Only the form placement functions depend on shared state, the settings file name
 * held in the globals.
 */
#include "foundation/Utils.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <new>
#include <thread>
#include <type_traits>

#include "foundation/Globals_Models.h"
#include "foundation/Globals_Names.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/IniFiles.h"
#include "platform/MessageProc.h"
#include "platform/SysTime.h"

namespace zx {

namespace {

// Limits both the output of ZeroPaddedNumber and the part of its input that HexTextToInt looks at.
constexpr size_t ShortTextCapacity = 31;
constexpr size_t MessageCapacity = 255;

std::string Cut(std::string s, size_t capacity) {
    if (s.size() > capacity) s.resize(capacity);
    return s;
}

// ---- Number lists ----

std::string_view WithoutPlus(std::string_view item) {
    // from_chars accepts a minus sign but not a plus, so "+5" would otherwise be read as 0.
    if (!item.empty() && item[0] == '+') item.remove_prefix(1);
    return item;
}

// A decimal integer; 0 when the item is not one. Values up to the unsigned 32-bit range are
// accepted so that unsigned slots can take them.
int64_t ItemToInteger(std::string_view item) {
    item = WithoutPlus(item);
    int64_t v = 0;
    auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), v);
    // from_chars stops at the first character it cannot use, so the end test is what turns "12x"
    // into 0 instead of 12.
    if (item.empty() || ec != std::errc() || end != item.data() + item.size()) return 0;
    if (v < INT32_MIN || v > static_cast<int64_t>(UINT32_MAX)) return 0;
    return v;
}

double ItemToFloat(std::string_view item) {
    item = WithoutPlus(item);
    double v = 0;
    auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), v, std::chars_format::general);
    // The general format also accepts "inf" and "nan"; the isfinite test keeps them out of the
    // slots.
    if (item.empty() || ec != std::errc() || end != item.data() + item.size() || !std::isfinite(v)) return 0;
    return v;
}

// Integers pass through uint32_t so that the narrowing is a plain cut of the bits: 300 in a
// uint8_t slot becomes 44, -1 becomes 255, and 4294967295 in an int32_t slot becomes -1.
template <class T>
T ConvertItem(std::string_view item) {
    if constexpr (std::is_floating_point_v<T>) return static_cast<T>(ItemToFloat(item));
    // Narrow slots keep the low bits, as a byte store of the number would.
    else return static_cast<T>(static_cast<uint32_t>(ItemToInteger(item)));
}

// Fills Items from a list separated by commas or blanks and returns how many slots were written.
// MaxIndex is the last index allowed, not a count, and the span's size limits it further. Slots
// past the returned count keep their old values, so callers that need defaults must set them
// first. Empty text is special: it zeroes the first slot yet returns 0.
template <class T>
int32_t ParseInto(std::string_view Text, std::span<T> Items, int32_t MaxIndex) {
    if (Text.empty()) {
        if (!Items.empty()) Items[0] = T{};
        return 0;
    }
    std::string text(Text);
    std::replace(text.begin(), text.end(), ',', ' ');
    size_t pos = 0;
    int32_t i = 0;
    while (i <= MaxIndex && static_cast<size_t>(i) < Items.size() && pos < text.size()) {
        // Runs of separators are skipped together, so "1,,3" fills two slots with 1 and 3, not
        // three. The min turns npos into the text's size when only blanks remain.
        pos = std::min(text.find_first_not_of(' ', pos), text.size());
        size_t blank = text.find(' ', pos);
        std::string_view item;
        if (blank == std::string::npos) {
            item = std::string_view(text).substr(pos);
            pos = text.size();
        } else {
            item = std::string_view(text).substr(pos, blank - pos);
            // Stepping over the blank ends the loop after a single trailing separator, so the text
            // from BytesToNumberList, which ends in a blank, yields no extra item.
            pos = blank + 1;
        }
        Items[static_cast<size_t>(i)] = ConvertItem<T>(item);
        ++i;
    }
    return i;
}

// ---- Folders ----

// The path without its last component ("" when there is none, "/" for a top-level folder).
std::string ParentFolder(const std::string& path) {
    size_t p = path.rfind('/');
    if (p == std::string::npos) return {};
    if (p == 0) return "/";
    return path.substr(0, p);
}

// Looks the folder up, with the result codes the callers know.
int32_t LookUpFolder(const std::string& path) {
    const std::string name = path.empty() ? std::string(".") : path;
    switch (LookUpFolderName(name)) {
    case TFolderLookUp::Found: return FolderFound;
    case TFolderLookUp::NotAFolder: return FolderNotAFolder;
    case TFolderLookUp::Missing: {
        // Missing itself (2) or somewhere above it (3).
        std::string parent = ParentFolder(name);
        // The lookup alone does not tell which level is missing, so the parent decides. A bare
        // name without a slash has no parent to check and counts as missing itself.
        return parent.empty() || DirectoryExists(parent) ? FolderFileNotFound : FolderPathNotFound;
    }
    case TFolderLookUp::PathMissing: return FolderPathNotFound;
    case TFolderLookUp::AccessDenied: return 5;
    case TFolderLookUp::NameTooLong: return 206;
    case TFolderLookUp::Failed: break;
    }
    return 31;   // device not functioning
}

// Cuts the name at the first underscore, so "Main_1" and "Main_2" share the placement stored under
// "Main". Without an underscore find gives npos and the whole name is the key.
std::string PlacementKey(const std::string& FormName) {
    return FormName.substr(0, FormName.find('_'));
}

} // namespace

// ---- Integers and arithmetic ----

int32_t MinInt(int32_t A, int32_t B) { return A < B ? A : B; }
int32_t MaxInt(int32_t A, int32_t B) { return A > B ? A : B; }
void SwapInt(int32_t& A, int32_t& B) { std::swap(A, B); }
void SwapLong(int32_t& A, int32_t& B) { std::swap(A, B); }

// The lower bound is applied last, so Min wins if the bounds are crossed.
int32_t ClampInt(int32_t Value, int32_t Min, int32_t Max) { return MaxInt(MinInt(Value, Max), Min); }

// Jumps to the opposite end instead of carrying the excess over: with the range 0 to 9, both 10
// and 12 give 0, and -5 gives 9.
int32_t WrapInt(int32_t Value, int32_t Min, int32_t Max) {
    if (Value < Min) Value = Max;
    if (Value > Max) Value = Min;
    return Value;
}

bool InRange(int32_t Value, int32_t Min, int32_t Max) { return Min <= Value && Value <= Max; }

// Goes through the logarithm, so Base must be positive; a negative one gives NaN even for a whole
// exponent.
double RaiseToPower(double Base, double Exponent) { return std::exp(std::log(Base) * Exponent); }

void ReverseBytes(std::span<uint8_t> Buffer, uint8_t Count) {
    size_t n = std::min<size_t>(Count, Buffer.size());
    std::reverse(Buffer.begin(), Buffer.begin() + static_cast<std::ptrdiff_t>(n));
}

// The old block is released before the new one is requested, so both never need to fit at once,
// and after a failure Block is null. The new bytes are uninitialised.
bool TryGetMem(std::unique_ptr<uint8_t[]>& Block, size_t Size) {
    Block.reset();
    try {
        Block = std::make_unique_for_overwrite<uint8_t[]>(Size);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return Block != nullptr;
}

// ---- Numbers and texts ----

std::string NumberToText(int32_t Value) { return std::to_string(Value); }

std::string ZeroPaddedNumber(int32_t Value, int32_t Width) {
    // Beyond 64 the first 31 characters are zeros whatever the width.
    int32_t w = ClampInt(Width, 0, 64);
    // Padding with blanks and then replacing them puts the zeros in front of any minus sign: in
    // width 5, 42 gives "00042" and -42 gives "00-42".
    std::string s = FormatText("%*d", static_cast<int>(w), static_cast<int>(Value));
    std::replace(s.begin(), s.end(), ' ', '0');
    // gcc 12 at -O3 loses the length of the formatted number and warns that cutting it writes its end mark past
    // the string; a number longer than the cut is on the heap.
#include "platform/GccFalseCopyWarningsBegin.h"
    return Cut(std::move(s), ShortTextCapacity);
#include "platform/GccFalseWarningsEnd.h"
}

std::string BytesToNumberList(std::string_view s) {
    std::string out;
    for (char c : s) {
        // The cast keeps bytes above 127 positive where char is signed, giving 128 to 255.
        out += std::to_string(static_cast<uint8_t>(c));
        out += ' ';
    }
    return out;
}

// The highest bit comes first, so 5 gives "0000000000000101".
std::string WordToBinaryText(uint16_t v) {
    std::string s(16, '0');
    for (int bit = 0; bit < 16; ++bit)
        if (v & (1u << bit)) s[static_cast<size_t>(15 - bit)] = '1';
    return s;
}

std::string LongToHexText(uint32_t v) { return FormatText("%.8X", static_cast<unsigned>(v)); }

// Relies on LongToHexText always giving eight digits: 0x1A2B becomes "00001A2B", of which the last
// four remain.
std::string WordToHexText(uint16_t v) { return LongToHexText(v).substr(4); }

// Leading blanks are skipped, but any later character that is not a hex digit still shifts the
// result and so counts as a zero digit: "1G2" gives 0x102. With more than eight digits the first
// ones are shifted out, and "FFFFFFFF" gives -1.
int32_t HexTextToInt(std::string_view s) {
    s = s.substr(0, std::min(s.size(), ShortTextCapacity));
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    uint32_t result = 0;
    for (; i < s.size(); ++i) {
        char c = s[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        result <<= 4;
        if (c >= '0' && c <= '9') result += static_cast<uint32_t>(c - '0');
        else if (c >= 'A' && c <= 'F') result += static_cast<uint32_t>(c - 'A' + 10);
    }
    return static_cast<int32_t>(result);
}

int32_t ParseNumberList(std::string_view Text, std::span<int8_t> Items, int32_t MaxIndex) {
    return ParseInto(Text, Items, MaxIndex);
}
int32_t ParseNumberList(std::string_view Text, std::span<uint8_t> Items, int32_t MaxIndex) {
    return ParseInto(Text, Items, MaxIndex);
}
int32_t ParseNumberList(std::string_view Text, std::span<int16_t> Items, int32_t MaxIndex) {
    return ParseInto(Text, Items, MaxIndex);
}
int32_t ParseNumberList(std::string_view Text, std::span<uint16_t> Items, int32_t MaxIndex) {
    return ParseInto(Text, Items, MaxIndex);
}
int32_t ParseNumberList(std::string_view Text, std::span<int32_t> Items, int32_t MaxIndex) {
    return ParseInto(Text, Items, MaxIndex);
}
int32_t ParseNumberList(std::string_view Text, std::span<uint32_t> Items, int32_t MaxIndex) {
    return ParseInto(Text, Items, MaxIndex);
}
// Fractions need a point, since a comma separates items here too: "1,5" fills two slots with 1 and
// 5.
int32_t ParseNumberList(std::string_view Text, std::span<double> Items, int32_t MaxIndex) {
    return ParseInto(Text, Items, MaxIndex);
}

// ---- Colours ----

TColor DarkenColour(TColor c) { return (c & 0xFF000000u) | ((c >> 2) & 0x003F3F3Fu); }

// Scales the three low bytes separately and keeps the top byte as it was.
TColor ScaleColour(TColor c, float Factor) {
    TColor out = c & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        double v = std::nearbyint(static_cast<double>((c >> shift) & 0xFFu) * static_cast<double>(Factor));
        // Written as !(v > 0) so that NaN as well as negative products become 0; converting either
        // to an unsigned integer would be undefined. At the other end, 200 scaled by 1.5 gives 300
        // and is held at 255.
        uint32_t b = !(v > 0) ? 0u : v >= 255 ? 255u : static_cast<uint32_t>(v);
        out |= b << shift;
    }
    return out;
}

// Straight-line distance over the three low bytes, from 0 for equal colours to about 441.7 between
// black and white. The top byte does not count.
float ColourDistance(TColor a, TColor b) {
    double sum = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        double d = static_cast<double>((a >> shift) & 0xFFu) - static_cast<double>((b >> shift) & 0xFFu);
        sum += d * d;
    }
    return static_cast<float>(std::sqrt(sum));
}

int32_t GreyLevel(TColor c) {
    return static_cast<int32_t>(((c & 0xFFu) + ((c >> 8) & 0xFFu) + ((c >> 16) & 0xFFu)) / 3);
}

// Each channel is averaged alone, so no carry reaches its neighbour, and halves round down: 255
// and 0 give 127. Unlike in ScaleColour, the top byte of the result is 0.
TColor AverageColour(TColor a, TColor b) {
    TColor out = 0;
    for (int shift = 0; shift < 24; shift += 8)
        out |= ((((a >> shift) & 0xFFu) + ((b >> shift) & 0xFFu)) / 2) << shift;
    return out;
}

namespace {

constexpr int32_t RGBMax = 255;

// One channel's level as a function of hue: it climbs from n1 to n2 over the first sixth of the
// circle, stays at n2 up to the half, falls back by two thirds and then rests at n1. One wrap each
// way is enough because HLSToColour shifts a hue by no more than a third. Adding HLSMax / 12
// rounds the division to the nearest.
int32_t HueToValue(int32_t n1, int32_t n2, int32_t hue) {
    if (hue < 0) hue += HLSMax;
    if (hue > HLSMax) hue -= HLSMax;
    if (hue < HLSMax / 6) return n1 + ((n2 - n1) * hue + HLSMax / 12) / (HLSMax / 6);
    if (hue < HLSMax / 2) return n2;
    if (hue < HLSMax * 2 / 3) return n1 + ((n2 - n1) * (HLSMax * 2 / 3 - hue) + HLSMax / 12) / (HLSMax / 6);
    return n1;
}

} // namespace

tHLS ColourToHLS(TColor c) {
    const int32_t r = static_cast<int32_t>(c & 0xFF), g = static_cast<int32_t>((c >> 8) & 0xFF),
                  b = static_cast<int32_t>((c >> 16) & 0xFF);
    const int32_t hi = std::max({r, g, b}), lo = std::min({r, g, b});
    tHLS out;
    out.L = ((hi + lo) * HLSMax + RGBMax) / (2 * RGBMax);
    // Greys must leave here: they have no hue, and d would be a zero divisor below. This also
    // covers black and white, the cases where the saturation divisors would be zero.
    if (hi == lo) {
        out.H = HLSMax * 2 / 3;
        return out;
    }
    const int32_t d = hi - lo;
    out.S = out.L <= HLSMax / 2 ? (d * HLSMax + (hi + lo) / 2) / (hi + lo)
                                : (d * HLSMax + (2 * RGBMax - hi - lo) / 2) / (2 * RGBMax - hi - lo);
    const auto delta = [&](int32_t v) { return ((hi - v) * (HLSMax / 6) + d / 2) / d; };
    // The strongest channel picks the base, 0 for red, a third for green and two thirds for blue,
    // and the other two move the hue up to a sixth either way. For yellow red is tested first;
    // delta(b) is a sixth and delta(g) is 0, giving HLSMax / 6.
    if (r == hi) out.H = delta(b) - delta(g);
    else if (g == hi) out.H = HLSMax / 3 + delta(r) - delta(b);
    else out.H = 2 * HLSMax / 3 + delta(g) - delta(r);
    if (out.H < 0) out.H += HLSMax;
    if (out.H > HLSMax) out.H -= HLSMax;
    return out;
}

TColor HLSToColour(tHLS c) {
    const auto byte = [](int32_t v) { return static_cast<TColor>(std::clamp(v, 0, RGBMax)); };
    if (c.S == 0) {
        const TColor v = byte(c.L * RGBMax / HLSMax);
        return v | (v << 8) | (v << 16);
    }
    // m2 is the highest channel level and m1 the lowest, chosen so that their mean is the
    // lightness. Each channel then reads the same curve, red a third ahead of the hue and blue a
    // third behind.
    const int32_t m2 = c.L <= HLSMax / 2 ? (c.L * (HLSMax + c.S) + HLSMax / 2) / HLSMax
                                         : c.L + c.S - (c.L * c.S + HLSMax / 2) / HLSMax;
    const int32_t m1 = 2 * c.L - m2;
    const auto part = [&](int32_t hue) { return byte((HueToValue(m1, m2, hue) * RGBMax + HLSMax / 2) / HLSMax); };
    return part(c.H + HLSMax / 3) | (part(c.H) << 8) | (part(c.H - HLSMax / 3) << 16);
}

// ---- Files, folders and the system ----

void EraseFile(const std::string& name) { DeleteFileName(name); }

// Creates the folder and any missing parents, but returns the state found before that, so a folder
// just created still reports a not-found code. With only "/a" present, "/a/b/c" returns
// FolderPathNotFound while the recursion makes "/a/b" first and then "c".
int32_t ForceFolder(const std::string& path) {
    const std::string folder = ExcludeTrailingPathDelimiter(path);
    const int32_t result = LookUpFolder(folder);
    if (result == FolderFileNotFound || result == FolderPathNotFound) {
        std::string parent = ParentFolder(folder);
        // The recursion ends because each parent is shorter, and stops at the root or when a
        // relative path has no parent left.
        if (!parent.empty() && parent != "/" && LookUpFolder(parent) != FolderFound) ForceFolder(parent);
    }
    if (result == FolderFileNotFound || result == FolderPathNotFound || result == FolderNotAFolder)
        CreateFolder(folder);
    return result;
}

int32_t ForceFileFolder(const std::string& fileName) {
    try {
        std::string folder = ExtractFilePath(fileName);
        // The size test keeps the root "/" from becoming an empty path.
        if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        return ForceFolder(folder);
    } catch (...) {
        return FolderPathNotFound;
    }
}

// A zero build number is left out: 1.2 with build 0 gives "1.2", with build 7 "1.2.7".
std::string FileVersionText(const TFileVersion& v) {
    if (v.Build != 0) return FormatText("%d.%d.%d", v.Major, v.Minor, v.Build);
    return FormatText("%d.%d", v.Major, v.Minor);
}

void GetFileVersionText(const std::string& FileName, uint16_t& Build, std::string& Text) {
    std::optional<TFileVersion> v = FileVersionOf(FileName);
    if (!v) {
        // Both outputs are reset so that the caller does not keep values from an earlier file.
        Build = 0;
        Text.clear();
        return;
    }
    Build = v->Build;
    Text = FileVersionText(*v);
}

// A Start of 0xFFFFFFF0 and a Now of 0x10 give a difference of 32, so a delay of 30 has been
// reached.
bool DelayReached(uint32_t Start, uint32_t Now, uint16_t Ms) {
    // Unsigned difference: a wrap of the tick count still counts the real time passed.
    return static_cast<uint32_t>(Now - Start) >= Ms;
}

// Polls the clock and yields between polls, so the calling thread stays busy until the time has
// passed.
void DelayMs(uint16_t ms) {
    const uint32_t start = GetTickCountMs();
    while (!DelayReached(start, GetTickCountMs(), ms)) std::this_thread::yield();
}

int32_t GetPlatformID() { return 2; }

// The result counts the status byte as well: a program change (0xC0) gives 2 and a note on (0x90)
// gives 3. 0xF0 gives 0 because a system exclusive message has no fixed length.
int32_t MIDIDataByteCount(uint8_t Status) {
    if (Status == 0xF0) return 0;
    if (Status >= 0xF6) return 1;
    if ((Status >= 0xC0 && Status <= 0xDF) || Status == 0xF1 || Status == 0xF3) return 2;
    return 3;
}

void MessageProc(const std::string& text) { CallMessageProc(Cut(text, MessageCapacity)); }

// ---- Window placements ----

bool ReadWindowPlacement(const TIniFile& ini, const std::string& Key, int32_t& Left, int32_t& Top,
                         int32_t& Width, int32_t& Height, int32_t& Param) {
    std::string value = ini.ReadString("Windows", Key, "");
    // The outputs are left untouched here, so whatever the caller put in them stays as the
    // default.
    if (value.empty()) return false;
    // Starts at zero because a shorter list fills only the first slots: "10,20" gives Left 10, Top
    // 20 and 0 for the rest.
    int32_t items[5] = {};
    ParseNumberList(value, items, 4);
    Left = items[0];
    Top = items[1];
    Width = items[2];
    Height = items[3];
    Param = items[4];
    return true;
}

// The order of the five numbers must match the one ReadWindowPlacement expects, since they are
// told apart by position alone.
void WriteWindowPlacement(TIniFile& ini, const std::string& Key, int32_t Left, int32_t Top, int32_t Width,
                          int32_t Height, int32_t Param) {
    ini.WriteString("Windows", Key,
                    FormatText("%d,%d,%d,%d,%d", static_cast<int>(Left), static_cast<int>(Top),
                               static_cast<int>(Width), static_cast<int>(Height), static_cast<int>(Param)));
}

// The arguments are both defaults and results: they keep their values when no settings file is set
// or nothing is stored for this form.
void LoadFormPlacement(const std::string& FormName, int32_t& Left, int32_t& Top, int32_t& Width,
                       int32_t& Height, int32_t& Param) {
    if (Globals().SettingsFile.empty()) return;
    TIniFile ini(Globals().SettingsFile);
    ReadWindowPlacement(ini, PlacementKey(FormName), Left, Top, Width, Height, Param);
}

void SaveFormPlacement(const std::string& FormName, int32_t Left, int32_t Top, int32_t Width, int32_t Height,
                       int32_t Param) {
    if (Globals().SettingsFile.empty()) return;
    TIniFile ini(Globals().SettingsFile);
    // Uses the same shortened key as loading, so forms whose names agree up to the underscore
    // overwrite each other's placement.
    WriteWindowPlacement(ini, PlacementKey(FormName), Left, Top, Width, Height, Param);
}

} // namespace zx
