#pragma once
// Controller values as the readouts of every channel form, effect panel and expanded panel
// show them (frequencies, times and delays in the console's delay units), the typed delay read
// back, and the colours of channel and leg labels. Numbers are written and read in the
// locale's number format. (The channel label's colour is ChannelLabelColour of the touch frames.)
#include <cstdint>
#include <string>

#include "foundation/Globals_Formats.h"

namespace zx {

// Readout texts hold at most this many characters.
inline constexpr size_t ReadoutTextLength = 31;

// "%3.1f" below 100 Hz, "%3.0f" below 1000 Hz (unit "Hz"); above, kHz with two decimals below
// 10 kHz and one from there (unit "kHz").
tValueText FormatFrequencyText(float Value);
// Seconds in the delay units of the console's group of kind GroupKind (none for 0 or without a
// console: the time text). Units outside 0..5 give no text and no unit.
tValueText FormatDelayText(uint8_t GroupKind, float Seconds);
// A typed delay in the unit its readout shows ("mS", "uS", "ft", "M", "fps", "sam", "bpm";
// seconds for any other), in seconds within MinValue..MaxValue. "bpm" counts the repeats per bar of the
// group of kind GroupKind, the group whose delays the readout shows. A text that is no number
// throws EConvertError, so that the editor drops the edit.
float ParseDelayText(const std::string& Text, const std::string& Units, float MaxValue, float MinValue,
                     uint8_t GroupKind);
// A meter leg label: blue on the channel's on-top leg, else black.
TColor OnTopLabelColour(bool OnTop);

} // namespace zx
