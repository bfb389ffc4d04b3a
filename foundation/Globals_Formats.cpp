// Number-to-text formats of levels, times, frequencies, dates and time codes, the status
// colours and the small caption and message-queue helpers.
#include "foundation/Globals_Formats.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "foundation/Globals_Models.h"
#include "foundation/Globals_Names.h"
#include "foundation/Utils.h"
#include "foundation/SessionState.h"
#include "platform/MainThread.h"
#include "platform/SysTime.h"

namespace zx {

namespace {

constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clFormatsBlack = 0x000000;

constexpr int64_t MSecsPerDay = 86400000;

// Texts of this unit hold at most 31 characters.
std::string Format31(const char* fmt, ...) {
    char buf[128];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    std::string s(buf);
    if (s.size() > 31) s.resize(31);
    return s;
}

// The global frame rate; 0 when it is not a usable divisor.
uint32_t Fps() {
    const int32_t fps = Session().FramesPerSecond;
    // Negative rates are folded into 0 here, since the cast would make a huge divisor of them.
    return fps > 0 ? static_cast<uint32_t>(fps) : 0;
}

// Days from 1 March of year 0 style civil calendar (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    // January and February count as months 10 and 11 of the year before, which puts the leap day
    // at the end of the counted year. 719468 then moves day 0 to 1 January 1970, so 30/12/1899
    // gives -25569.
    y -= m <= 2;
    // Division truncates towards zero; the shift by 399 makes it round down for years before 0.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // (153 * month + 2) / 5 is the number of days before a month counted from March: April is
    // month 1 and gives 155 / 5 = 31.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int64_t& y, int64_t& m, int64_t& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // The corrections take out the leap days before dividing by 365, so that the last day of a
    // leap year does not spill into the next.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp + (mp < 10 ? 3 : -9);
    y = yoe + era * 400 + (m <= 2);
}

// Day 0 of a date-time is 30/12/1899.
const int64_t kDateBase = DaysFromCivil(1899, 12, 30);

bool IsLeapYear(int32_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Leaves dt untouched on failure. Dates before day 0 come out negative; 1/1/1900 is 2.
bool TryEncodeDate(int32_t y, int32_t m, int32_t d, double& dt) {
    static const int32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1) return false;
    const int32_t days = kDays[m - 1] + (m == 2 && IsLeapYear(y) ? 1 : 0);
    if (d > days) return false;
    dt = static_cast<double>(DaysFromCivil(y, m, d) - kDateBase);
    return true;
}

struct tDecoded {
    int64_t Year, Month, Day, Hour, Minute;
};

tDecoded DecodeDateTime(double dt) {
    // Rounding to whole milliseconds first carries a time a hair below midnight into the next day:
    // 0.999999999 becomes day 1, 00:00.
    const int64_t ms = static_cast<int64_t>(std::nearbyint(dt * MSecsPerDay));
    const int64_t days = ms / MSecsPerDay;
    // The time part counts forwards also for negative values, as the day is truncated towards
    // zero: -1.25 is 29/12/1899 06:00.
    const int64_t time = (ms < 0 ? -ms : ms) % MSecsPerDay;
    tDecoded r{};
    CivilFromDays(days + kDateBase, r.Year, r.Month, r.Day);
    r.Hour = time / 3600000;
    r.Minute = time / 60000 % 60;
    return r;
}

} // namespace

double DateTimeNow() {
    const TLocalTime t = LocalTimeNow();
    const int64_t days = DaysFromCivil(t.Year, t.Month, t.Day) - kDateBase;
    const double secs = t.Hour * 3600.0 + t.Minute * 60.0 + t.Second + t.Millisecond / 1000.0;
    return static_cast<double>(days) + secs / 86400.0;
}

// ---- Levels ----

float DBToLinear(float dB) {
    // -150 dB is the floor that stands for silence; LinearToDB returns the same -150 for a gain of
    // 0, whose logarithm would be minus infinity, so zero survives the round trip.
    if (std::isnan(dB) || dB <= -150.0f) return 0.0f;
    return static_cast<float>(std::exp(std::min<double>(dB, 770.0) * Globals().DBFactor));
}

float LinearToDB(float Gain) {
    if (Gain == 0.0f) return -150.0f;
    return static_cast<float>(std::log(static_cast<double>(Gain)) / Globals().DBFactor);
}

// ---- Dates ----

uint8_t BCDToByte(uint8_t b) { return static_cast<uint8_t>((b >> 4) * 10 + (b & 15)); }

double BCDToDate(const std::array<uint8_t, 4>& DayMonthCenturyYear) {
    // Each nibble is a decimal digit: bytes 0x31, 0x12, 0x20, 0x24 give 31/12/2024.
    const int32_t day = BCDToByte(DayMonthCenturyYear[0]);
    const int32_t month = BCDToByte(DayMonthCenturyYear[1]);
    const int32_t year = BCDToByte(DayMonthCenturyYear[2]) * 100 + BCDToByte(DayMonthCenturyYear[3]);
    // 0 doubles as the mark for no date, which BCDDateText and DateTimeShortText show as empty
    // text.
    if (day < 1 || day > 31 || month < 1 || month > 12) return 0;
    double dt = 0;
    if (!TryEncodeDate(year, month, day, dt)) return 0;
    return dt;
}

std::string BCDDateText(const std::array<uint8_t, 4>& DayMonthCenturyYear) {
    const double dt = BCDToDate(DayMonthCenturyYear);
    if (dt == 0) return "";
    const auto d = DecodeDateTime(dt);
    return Format31("%.2d/%.2d/%.4d", static_cast<int>(d.Day), static_cast<int>(d.Month), static_cast<int>(d.Year));
}

std::string DateTimeShortText(double DateTime) {
    if (DateTime == 0) return "";
    const auto d = DecodeDateTime(DateTime);
    return Format31("%.2d/%.2d/%.2d %.2d:%.2d", static_cast<int>(d.Day), static_cast<int>(d.Month),
                    static_cast<int>(d.Year % 100), static_cast<int>(d.Hour), static_cast<int>(d.Minute));
}

// ---- Time codes ----

tTimecodeFields FramesToTime(uint32_t Count, bool InHundredths) {
    tTimecodeFields t;
    const uint32_t fps = Fps();
    if (fps == 0) return t;   // no frame rate: nothing to divide by
    // Count is in quarter frames. At 25 frames per second 5050 has subframe 2 and 1262 whole
    // frames, so 50 s and frame 12; in hundredths the rest is (12 * 4 + 2) * 100 / 100 = 50.
    t.SubFrames = static_cast<uint8_t>(Count % 4);
    const uint32_t frames = Count / 4;
    t.Frames = static_cast<uint8_t>(frames % fps);
    const uint32_t secs = frames / fps;
    t.Seconds = static_cast<uint8_t>(secs % 60);
    t.Minutes = static_cast<uint8_t>(secs / 60 % 60);
    t.Hours = static_cast<uint8_t>(secs / 3600 % 24);
    if (InHundredths) t.Frames = static_cast<uint8_t>((t.Frames * 4 + t.SubFrames) * 100 / (fps * 4));
    return t;
}

uint32_t TimeToFrames(uint8_t Hours, uint8_t Minutes, uint8_t Seconds, uint8_t Frames, bool InHundredths) {
    const uint32_t fps = Fps();
    const uint32_t whole = (Hours * 3600u + Minutes * 60u + Seconds) * fps * 4;
    // The reverse of the split in FramesToTime: 50 s and 50 hundredths at 25 frames per second
    // give 5000 + 25 * 50 * 4 / 100 = 5050; the division drops any part of a quarter frame.
    return whole + (InHundredths ? fps * Frames * 4 / 100 : Frames * 4u);
}

std::string TimecodeText(uint32_t Count, bool InHundredths) {
    const auto t = FramesToTime(Count, InHundredths);
    return Format31("%.2u:%.2u:%.2u%c%.2u", unsigned(t.Hours), unsigned(t.Minutes), unsigned(t.Seconds),
                    InHundredths ? '.' : ':', unsigned(t.Frames));
}

uint32_t TimecodeFromText(std::string_view Text, bool InHundredths) {
    std::string s(Text);
    // Without a dot the last number would be taken for hundredths; the added zero keeps 12 as 12
    // s.
    if (InHundredths && s.find('.') == std::string::npos) s += ".0";
    for (char& c : s)
        if (c < '0' || c > '9') c = ' ';
    // A text that ends in a separator, such as "12.", gets its missing last field as 0.
    if (InHundredths && !s.empty() && s.back() == ' ') s += '0';
    // Hours, minutes, seconds, frames and one spare item.
    std::array<uint8_t, 5> f;
    f.fill(255);
    ParseNumberList(s, std::span<uint8_t>(f), 4);
    // Fewer than four fields: the given ones are the last ones (12:34 is 12 s 34 frames).
    while (f[3] == 255) {
        // Each round feeds a zero in at the front, so four rounds at most end the loop, also when
        // no field was given.
        f[3] = f[2];
        f[2] = f[1];
        f[1] = f[0];
        f[0] = 0;
    }
    return TimeToFrames(f[0], f[1], f[2], f[3], InHundredths);
}

// ---- Value texts ----

tValueText TimeValueText(float Seconds) {
    double v = Seconds;
    tValueText r;
    if (v < 0.001) {
        r.Units = "uS";
        v *= 1000000.0;
    } else if (v >= 1) {
        // gcc 12 at -O3 loses the length of the short texts std::string's inlined copy joins and warns of a copy
        // beyond any object; the texts are a few characters.
#include "platform/GccFalseCopyWarningsBegin.h"
        r.Units = "S";
#include "platform/GccFalseWarningsEnd.h"
    } else {
        r.Units = "mS";
        v *= 1000.0;
    }
    // Shows about three digits. Testing the rounded value below prints 99.7 as 100, while 99.4
    // keeps its decimal.
    if (v < 10) r.Text = Format31("%4.2f", v);
    else if (std::nearbyint(v) < 100) r.Text = Format31("%4.1f", v);
    else r.Text = Format31("%3.0f", v);
    return r;
}

tValueText FrequencyText(float Hertz) {
    double v = Hertz;
    tValueText r;
    if (v < 1000) {
        r.Units = "Hz";
        r.Text = v < 100 ? Format31("%3.1f", v) : Format31("%3.0f", v);
    } else {
        r.Units = "kHz";
        v /= 1000.0;
        r.Text = v < 10 ? Format31("%4.2f", v) : Format31("%4.1f", v);
    }
    return r;
}

tValueText DBValueText(float Level) {
    const double v = Level;
    tValueText r;
    r.Text = std::fabs(v) <= 10 ? Format31("%1.2f", v) : Format31("%2.1f", v);
    r.Units = "dB";
    return r;
}

// ---- Status colours ----

TColor UsageColour(int32_t Percent) {
    if (Percent <= 0) return clAqua;
    if (Percent < 80) return clLime;
    if (Percent <= 85) return clYellow;
    return clRed;
}

TColor SupplyVoltageColour(float Volts) {
    // The good band runs from 4.9 to just below 5.11; a supply above it is red at once, with no
    // yellow step.
    if (Volts < 4.51f) return clRed;
    if (Volts < 4.9f) return clYellow;
    if (Volts < 5.11f) return clLime;
    return clRed;
}

TColor TemperatureColour(int32_t Degrees) {
    if (Degrees <= 50) return clLime;
    if (Degrees < 80) return clFormatsBlack;
    if (Degrees < 95) return clYellow;
    return clRed;
}

// ---- Captions and messages ----

void ApplySnapshotWord(std::string& Caption) {
    static const std::string kWord = "snapshot";
    std::string lower(Caption);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The lowered copy has the same length, so the position also holds in Caption. Only the first
    // match is replaced, whatever its case.
    const size_t at = lower.find(kWord);
    if (at != std::string::npos) Caption.replace(at, kWord.size(), Globals().SnapshotWord);
}

bool MessagesPending() { return MainThreadQueue().Pending() > 0; }

} // namespace zx
