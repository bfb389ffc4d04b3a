#pragma once
// Levels, times, time codes, frequencies, dates and status colours as numbers and texts.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zx {

// A colour: red in the low byte, then green, then blue ($00BBGGRR).
using TColor = uint32_t;

// ---- Levels, times, frequencies, dates ----

float DBToLinear(float dB);
float LinearToDB(float Gain);
uint8_t BCDToByte(uint8_t b);
// Date-times count days since 30/12/1899 (fraction = time of day); 0 = none.
double BCDToDate(const std::array<uint8_t, 4>& DayMonthCenturyYear);
std::string BCDDateText(const std::array<uint8_t, 4>& DayMonthCenturyYear);
std::string DateTimeShortText(double DateTime);
// The local time now as such a date-time.
double DateTimeNow();

// Time codes count quarter frames at the global frame rate.
struct tTimecodeFields {
    uint8_t Hours = 0, Minutes = 0, Seconds = 0, Frames = 0, SubFrames = 0;
};
tTimecodeFields FramesToTime(uint32_t Count, bool InHundredths);
uint32_t TimeToFrames(uint8_t Hours, uint8_t Minutes, uint8_t Seconds, uint8_t Frames, bool InHundredths);
std::string TimecodeText(uint32_t Count, bool InHundredths);
uint32_t TimecodeFromText(std::string_view Text, bool InHundredths);

struct tValueText {
    std::string Text;
    std::string Units;   // capacity 3
};
tValueText TimeValueText(float Seconds);
tValueText FrequencyText(float Hertz);
tValueText DBValueText(float Level);

TColor UsageColour(int32_t Percent);
TColor SupplyVoltageColour(float Volts);
TColor TemperatureColour(int32_t Degrees);

// Replaces the first "Snapshot" (any case) by the console's word for snapshots.
void ApplySnapshotWord(std::string& Caption);
// True when calls or messages wait in the main-thread queue.
bool MessagesPending();

} // namespace zx
