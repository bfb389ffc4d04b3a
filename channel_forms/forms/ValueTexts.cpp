/*
 * Turns frequencies and delays into a number text with its unit, and typed delay text back into
 * seconds. FormatDelayText picks the unit from the group's DelayUnits, and ParseDelayText undoes
 * the scaling by comparing the unit text, so the unit strings on both sides must match letter for
 * letter. Both directions share the speed constants, the frame rate helper and the console's
 * sample rate, which are read afresh at each call.
 */
#include "channel_forms/forms/ValueTexts.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "foundation/ConsoleMap.h"
#include "foundation/Group.h"
#include "foundation/SessionState.h"
#include "platform/Exceptions.h"

namespace zx {

namespace {

constexpr float FeetPerSecond = 1126.0f;
constexpr float MetresPerSecond = 343.2f;

// Shortens only the number text; the unit passes through at full length.
tValueText Cut(tValueText T) {
    if (T.Text.size() > ReadoutTextLength) T.Text.resize(ReadoutTextLength);
    return T;
}

// Null for kind 0, without a console or when FindGroup finds nothing, so callers have to test the
// result.
const tGroup* GroupOfKind(uint8_t GroupKind) {
    tConsole* c = Console();
    return c && GroupKind != 0 ? c->FindGroup(GroupKind) : nullptr;
}

// The fallback of 25 also keeps ParseDelayText from dividing by zero when the session has no
// positive rate.
float TimecodeFrameRate() { return Session().FramesPerSecond > 0 ? static_cast<float>(Session().FramesPerSecond) : 25.0f; }

} // namespace

tValueText FormatFrequencyText(float Value) {
    // For example 440 reads "440" Hz, 2500 reads "2.50" kHz and 12500 reads "12.5" kHz.
    if (Value < 1000) return Cut({FormatText(Value < 100 ? "%3.1f" : "%3.0f", static_cast<double>(Value)), "Hz"});
    const double k = static_cast<double>(Value) / 1000;
    return Cut({FormatText(k < 10 ? "%4.2f" : "%4.1f", k), "kHz"});
}

tValueText FormatDelayText(uint8_t GroupKind, float Seconds) {
    const tGroup* g = GroupOfKind(GroupKind);
    const double t = Seconds;
    // A missing group counts as unit 0, so g is never null in the other cases and case 3 may read
    // RepeatsPerBar unchecked.
    switch (g ? g->DelayUnits : 0) {
    case 0: return Cut(TimeValueText(Seconds));
    case 1: {
        const double v = t * FeetPerSecond;
        return Cut({FormatText(v < 100 ? "%4.1f" : "%4.0f", v), "ft"});
    }
    case 2: {
        const double v = t * MetresPerSecond;
        return Cut({FormatText(v < 100 ? "%4.2f" : v < 1000 ? "%4.1f" : "%4.0f", v), "M"});
    }
    case 3: {
        // No delay reads as 0 beats rather than a division by zero.
        const double v = t != 0 ? 60 / t * g->RepeatsPerBar / 4 : t;
        // With 4 repeats per bar, 0.5 s gives 60 / 0.5 * 4 / 4 = 120; with 8 repeats it gives 240.
        return Cut({FormatText("%4.0f", v), "bpm"});
    }
    case 4: return Cut({FormatText("%4.1f", t * TimecodeFrameRate()), "fps"});
    case 5: {
        const double rate = ConsoleMapGlobals().ConsoleRec.SampleFrequency;
        return Cut({FormatText("%6.0f", t * rate), "sam"});
    }
    default: return {};
    }
}

float ParseDelayText(const std::string& Text, const std::string& Units, float MaxValue, float MinValue,
                     uint8_t GroupKind) {
    // strtof reads the locale's decimal separator; surrounding blanks are allowed, nothing else.
    const char* s = Text.c_str();
    while (*s == ' ') ++s;
    char* end = nullptr;
    errno = 0;
    float v = std::strtof(s, &end);
    const char* rest = end;
    while (rest && *rest == ' ') ++rest;
    // An end still at the start means that no digits were read, as with an empty text. The finite
    // test rejects "inf", "nan" and numbers too large for a float.
    if (end == s || !rest || *rest != '\0' || !std::isfinite(v))
        throw EConvertError(FormatText("'%s' is not a valid floating point value", Text.c_str()));
    if (Units == "mS") v /= 1000;
    else if (Units == "uS") v /= 1000000;
    else if (Units == "ft") v /= FeetPerSecond;
    else if (Units == "M") v /= MetresPerSecond;
    else if (Units == "fps") v /= TimecodeFrameRate();
    else if (Units == "sam") {
        // Samples read back at the rate they were shown at.
        const float rate = ConsoleMapGlobals().ConsoleRec.SampleFrequency;
        if (rate > 0) v /= rate;
    }
    else if (Units == "bpm") {
        // The inverse of the bpm readout: 120 with 4 repeats per bar gives 1 * (60 / 120) = 0.5 s.
        // Zero stays zero, matching how no delay is shown.
        if (const tGroup* g = GroupOfKind(GroupKind); v != 0 && g) v = g->RepeatsPerBar / 4.0f * (60 / v);
    }
    // The limits are in seconds, so they apply only after the unit has been converted.
    if (v < MinValue) return MinValue;
    if (v > MaxValue) return MaxValue;
    return v;
}

TColor OnTopLabelColour(bool OnTop) { return OnTop ? 0xFF0000 : 0x000000; }

} // namespace zx
