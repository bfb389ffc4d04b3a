// The soft command editor's texts: their checks, the defaults of a new command and the texts
// made for each soft channel a command is copied to.
#include <cctype>
#include <cstdlib>
#include <string>

#include "external/CueRelayCalls.h"
#include "external/SoftCommands.h"
#include "foundation/Globals_MIDI.h"
#include "foundation/Utils.h"
#include "snapshots/MIDImessages.h"

namespace zx {

namespace {

// The bytes of a MIDI text for a channel index and value; read as plain hex without the bridge.
std::string MIDIBytesOf(const std::string& Text, int32_t ChannelIndex, int32_t Value) {
    if (std::optional<std::string> b = HexToMIDI(Text, ChannelIndex, Value)) return *b;
    return HexToMIDIBytes(Text);
}

// Two upper-case digits a byte, one blank between bytes.
std::string UpperHex(const std::string& Bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (const char c : Bytes) {
        if (!out.empty()) out += ' ';
        // The cast to unsigned comes first because a plain char may be signed: byte 0x90 would be
        // negative and index outside the table. As 144 it gives 9 and 0, so "90".
        const auto b = static_cast<uint8_t>(c);
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// True only when the whole text was used up: "12x" fails, and "1.5" fails as an integer because
// strtol stops at the point. Value may be written even when the result is false.
bool Number(const std::string& Text, bool Float, double& Value) {
    if (Text.empty()) return false;
    char* end = nullptr;
    Value = Float ? std::strtod(Text.c_str(), &end) : static_cast<double>(std::strtol(Text.c_str(), &end, 10));
    return end && *end == 0;
}

// True when the character at i stands alone between blanks or the ends of the text, as the "v" in
// "B0 v" but not in "0v".
bool LoneAt(const std::string& s, size_t i) {
    return (i == 0 || s[i - 1] == ' ') && (i + 1 >= s.size() || s[i + 1] == ' ');
}

} // namespace

std::string SoftProtocolName(int32_t ProtocolType) {
    static const char* names[5] = {"", "OSC", "MIDI", "Ross", "HUI"};
    return ProtocolType >= -1 && ProtocolType <= 3 ? names[ProtocolType + 1] : "";
}

// Walks the bytes message by message, with channel index 0 and value 0 put in for the markers, so
// a template is checked as it would be sent for the first channel.
bool HexMIDIValid(const std::string& Text) {
    const std::string bytes = MIDIBytesOf(Text, 0, 0);
    size_t at = 0;
    while (at < bytes.size()) {
        const auto status = static_cast<uint8_t>(bytes[at]);
        // The whole message's length, status included; 0 for system exclusive, which runs to
        // its end byte or to the end of the bytes.
        size_t length = static_cast<size_t>(MIDIDataByteCount(status));
        if (length == 0) {
            // The end byte belongs to the message, hence the + 1: with F0 at 0 and F7 at 2 the
            // length is 3.
            const size_t end = bytes.find(static_cast<char>(0xF7), at);
            length = end == std::string::npos ? bytes.size() - at : end - at + 1;
        }
        // substr cuts a message that runs past the end down to the bytes left, so the check sees
        // the short piece.
        if (!ValidMIDIMessage(std::string_view(bytes).substr(at, length))) return false;
        at += length;
    }
    return true;
}

bool SoftCommandValid(const std::string& Text, int32_t ProtocolType) {
    // The type is tested before the empty text, so an empty text passes only with a type of 0 to
    // 3.
    if (ProtocolType < 0 || ProtocolType > 3) return false;
    if (Text.empty()) return true;
    switch (ProtocolType) {
        case 0: return Text[0] == '/' && Text.find(' ') == std::string::npos;
        case 1:
        case 3: return HexMIDIValid(Text);
        default: return IsSoftCommandTarget(Text);
    }
}

bool SoftCommandRangeValid(int32_t DataKind, const std::string& Min, const std::string& Max) {
    // Without a value type there is no range, and the two texts are not looked at.
    if (DataKind != 0 && DataKind != 1) return true;
    double lo = 0, hi = 0;
    if (!Number(Min, DataKind == 1, lo) || !Number(Max, DataKind == 1, hi)) return false;
    // Equal ends fail, and so does "nan", which strtod accepts but which compares false.
    return hi > lo;
}

tSoftCommandTexts DefaultSoftCommandTexts(int32_t ProtocolType, uint8_t Parameter) {
    tSoftCommandTexts t;
    if (ProtocolType == 2) {
        switch (Parameter) {
            case 3: t.Send = "PFL"; break;
            case 14: t.Send = "Pan"; break;
            case 33: t.Send = "Fader"; break;
            case 34: t.Send = "Mute"; break;
            case 255: t.Send = "Fader Name"; break;
            default: break;
        }
    } else if (ProtocolType == 3) {
        switch (Parameter) {
            case 3: t = {"B0 0F 0* B0 2F 43 B0 0F 0* B0 2F 03", "B0 0C 0* B0 2C v3"}; break;
            case 14: t = {"B0 4* v", "B0 1* 0v"}; break;
            case 33: t.Send = "B0 0* v B0 2* v"; break;
            case 34: t = {"B0 0F 0* B0 2F 42 B0 0F 0* B0 2F 02", "B0 0C 0* B0 2C v2"}; break;
            case 255: t.Send = "F0 00 00 66 05 00 10 0* v F7"; break;
            default: break;
        }
    }
    // One text serves both directions unless the case above gave its own receive text. Types 0 and
    // 1, and parameters without a case, leave both empty.
    if (t.Receive.empty()) t.Receive = t.Send;
    return t;
}

std::string SoftCommandTextForChannel(const std::string& Template, int32_t ProtocolType, int32_t Channel) {
    if (ProtocolType == 0 || ProtocolType == 2) {
        std::string s = Template;
        if (const size_t star = s.find('*'); star != std::string::npos) s.replace(star, 1, std::to_string(Channel));
        return s;
    }
    if (ProtocolType != 1 && ProtocolType != 3) return Template;
    // Channel counts from 1 and the byte conversion from 0, so channel 1 passes index 0. The value
    // 0 only holds the place of the markers, which are put back below.
    std::string made = UpperHex(MIDIBytesOf(Template, Channel - 1, 0));
    std::string lower = Template;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The value markers back where they stood (positions as the text was typed).
    const size_t p = lower.find('v');
    if (p == std::string::npos) return made;
    const size_t second = lower.find('v', p + 1);
    if (p < made.size()) made[p] = 'v';
    // A lone first "v" is one character in the template but two digits in made, so the second
    // marker sits one place further on. In "B0 0* v B0 2* v" the markers are at 6 and 14, and the
    // second value's digits in made start at 15.
    if (second != std::string::npos && second + 1 < made.size()) made[second + 1] = 'v';
    const bool secondLone = second != std::string::npos && LoneAt(lower, second);
    // A lone marker stands for the whole byte, so the digit left after it is removed. The second
    // goes first, since erasing at the first would shift everything behind it: "B0 02 v0 B0 22 v0"
    // ends as "B0 02 v B0 22 v".
    if (secondLone && second + 2 < made.size()) made.erase(second + 2, 1);
    if (LoneAt(lower, p) && p + 1 < made.size()) made.erase(p + 1, 1);
    return made;
}

} // namespace zx
