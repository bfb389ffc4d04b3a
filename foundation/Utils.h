#pragma once
// Small stateless helpers used everywhere: integer limits, number texts, number lists,
// colour arithmetic, file and folder helpers, the version text, a busy-wait delay and
// window placements in INI files. Callers rely on the exact edge behaviour of each.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/Version.h"

namespace zx {

class TIniFile;

// A colour: red in the low byte, then green, then blue ($00BBGGRR).
using TColor = uint32_t;

// ---- Integers and arithmetic ----

int32_t MinInt(int32_t A, int32_t B);
int32_t MaxInt(int32_t A, int32_t B);
void SwapInt(int32_t& A, int32_t& B);
void SwapLong(int32_t& A, int32_t& B);
// min(Value, Max), then max(that, Min): when Min > Max the result is Min.
int32_t ClampInt(int32_t Value, int32_t Min, int32_t Max);
// One wrap-around step: below Min gives Max, then above Max gives Min.
int32_t WrapInt(int32_t Value, int32_t Min, int32_t Max);
bool InRange(int32_t Value, int32_t Min, int32_t Max);
// exp(ln(Base) * Exponent); Base must be positive.
double RaiseToPower(double Base, double Exponent);
// Reverses the first Count bytes in place; never more than the buffer holds.
void ReverseBytes(std::span<uint8_t> Buffer, uint8_t Count);
// Block := a new block of Size bytes (cleared first); false when it cannot be had.
bool TryGetMem(std::unique_ptr<uint8_t[]>& Block, size_t Size);

// ---- Numbers and texts (results of at most 31 characters unless said otherwise) ----

std::string NumberToText(int32_t Value);
// Right-aligned in Width characters, every blank then made "0": (7, 3) -> "007", (-5, 4) -> "00-5".
std::string ZeroPaddedNumber(int32_t Value, int32_t Width);
// Each byte's decimal value followed by one blank; no length limit.
std::string BytesToNumberList(std::string_view s);
std::string WordToBinaryText(uint16_t v);
std::string LongToHexText(uint32_t v);
std::string WordToHexText(uint16_t v);
// Hexadecimal digits after leading blanks (first 31 characters); any other character counts as 0.
int32_t HexTextToInt(std::string_view s);

// Bytes of a MIDI message with this status byte, status included: 0 for $F0 (any length),
// 1 for $F6..$FF, 2 for $C0..$DF, $F1 and $F3, 3 otherwise.
int32_t MIDIDataByteCount(uint8_t Status);

// Parses up to MaxIndex + 1 numbers separated by blanks or commas into Items and returns how
// many slots were filled. Never writes beyond Items. Empty text zeroes the first slot only.
// An item that is not a valid number stores 0; integers keep their low bits in narrow slots.
int32_t ParseNumberList(std::string_view Text, std::span<int8_t> Items, int32_t MaxIndex);
int32_t ParseNumberList(std::string_view Text, std::span<uint8_t> Items, int32_t MaxIndex);
int32_t ParseNumberList(std::string_view Text, std::span<int16_t> Items, int32_t MaxIndex);
int32_t ParseNumberList(std::string_view Text, std::span<uint16_t> Items, int32_t MaxIndex);
int32_t ParseNumberList(std::string_view Text, std::span<int32_t> Items, int32_t MaxIndex);
int32_t ParseNumberList(std::string_view Text, std::span<uint32_t> Items, int32_t MaxIndex);
int32_t ParseNumberList(std::string_view Text, std::span<double> Items, int32_t MaxIndex);

// ---- Colours (the top byte is kept unless said otherwise) ----

TColor DarkenColour(TColor c);
TColor ScaleColour(TColor c, float Factor);
float ColourDistance(TColor a, TColor b);
int32_t GreyLevel(TColor c);
// Per colour byte (a + b) div 2; top byte 0.
TColor AverageColour(TColor a, TColor b);

// Hue, luminance and saturation on the 0..240 scale of the console's colour dialogs.
struct tHLS {
    int32_t H = 0, L = 0, S = 0;
};
inline constexpr int32_t HLSMax = 240;
// The top byte is ignored; a grey has hue 160 and saturation 0.
tHLS ColourToHLS(TColor c);
// Top byte 0; each colour byte is clamped to 0..255.
TColor HLSToColour(tHLS c);

// ---- Files, folders and the system ----

// Lookup codes returned by ForceFolder.
constexpr int32_t FolderFound = 0;
constexpr int32_t FolderFileNotFound = 2;
constexpr int32_t FolderPathNotFound = 3;
constexpr int32_t FolderNotAFolder = 18;

// Deletes the file; errors are ignored.
void EraseFile(const std::string& name);
// Creates the folder and any missing parents. Returns the code of looking the folder up
// before creation: 0 found, 2 or 3 not found, 18 found but not a folder, or another code.
int32_t ForceFolder(const std::string& path);
// ForceFolder for the folder part of a file name; 3 on any exception.
int32_t ForceFileFolder(const std::string& fileName);

// "%d.%d.%d" (major, minor, build) when the build is not 0, else "%d.%d".
std::string FileVersionText(const TFileVersion& v);
// Empty FileName means the running program. Without a version: Build 0 and Text "".
void GetFileVersionText(const std::string& FileName, uint16_t& Build, std::string& Text);

// Busy-waits until ms milliseconds of the system tick count have passed.
void DelayMs(uint16_t ms);
// The stop test of DelayMs: true once Now is Ms or more after Start, with the tick count's
// wrap-around at 2^32 counted as elapsed time.
bool DelayReached(uint32_t Start, uint32_t Now, uint16_t Ms);

// The operating system family: 2 (the modern family) on this platform.
int32_t GetPlatformID();

// Shows a message through the global message procedure (texts of up to 255 characters).
void MessageProc(const std::string& text);

// ---- Window placements ----

// Reads "Left,Top,Width,Height,Param" from Key of section "Windows". Missing numbers give 0.
// False, and the variables untouched, when the value is empty.
bool ReadWindowPlacement(const TIniFile& ini, const std::string& Key, int32_t& Left, int32_t& Top,
                         int32_t& Width, int32_t& Height, int32_t& Param);
void WriteWindowPlacement(TIniFile& ini, const std::string& Key, int32_t Left, int32_t Top, int32_t Width,
                          int32_t Height, int32_t Param);
// Through the model's settings file when one is set; the key is FormName up to its first "_".
void LoadFormPlacement(const std::string& FormName, int32_t& Left, int32_t& Top, int32_t& Width,
                       int32_t& Height, int32_t& Param);
void SaveFormPlacement(const std::string& FormName, int32_t Left, int32_t Top, int32_t Width, int32_t Height,
                       int32_t Param);

} // namespace zx
