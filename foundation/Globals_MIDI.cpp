// MIDI message lengths, validity, status names and channel indexes.
#include "foundation/Globals_MIDI.h"

namespace zx {

namespace {

// Classifies MIDI messages by their status byte, giving length, validity and display name, and
// turns a two-character channel label into an index. The validity check relies on the length
// function, and nothing here keeps state.
struct tStatusName {
    const char* Long;
    const char* Short;
};
// Status bytes 0x80..0xFF by high nibble 8..F.
const tStatusName kStatusNames[8] = {
    {"Note off", "N-Off"},
    {"Note on", "N-On"},
    {"Key Pressure", "KP"},
    {"Controller Change", "CC"},
    {"Program Change", "PC"},
    {"Channel Pressure", "CP"},
    {"Pitch Wheel", "PW"},
    {"SysEx", "S-Ex"},
};

} // namespace

uint8_t MIDIMessageLength(uint8_t Status) {
    if (Status >= 0xC0 && Status <= 0xDF) return 2;
    if (Status == 0xF1 || Status == 0xF3) return 2;
    if (Status >= 0xF6) return 1;
    if (Status == 0xF0) return 0;
    if (Status == 0x46) return 1;
    return 3;
}

bool ValidMIDIMessage(std::string_view Message) {
    if (Message.empty()) return false;   // no status byte to read
    const uint8_t status = static_cast<uint8_t>(Message[0]);
    if (status < 0x80) return false;
    // System exclusive has no fixed length, so only its end byte is tested; a lone 0xF0 fails.
    if (status == 0xF0) return static_cast<uint8_t>(Message.back()) == 0xF7;
    if (Message.size() != MIDIMessageLength(status)) return false;
    for (size_t i = 1; i < Message.size(); ++i)
        if (static_cast<uint8_t>(Message[i]) >= 0x80) return false;
    return true;
}

std::string MIDIStatusName(uint8_t Status, bool Short) {
    if (Status < 0x80) return "";
    // Status 0xB3 has high nibble 11, so it picks entry 3, "Controller Change".
    const auto& n = kStatusNames[(Status >> 4) - 8];
    return Short ? n.Short : n.Long;
}

int32_t MIDIChannelIndex(uint8_t Letter, uint8_t Digit) {
    if (Letter >= 'A' && Letter <= 'Z') {
        // T shares the block of C: "T0" gives 2 * 16 + 0 + 1 = 33.
        const int32_t k = Letter == 'T' ? 2 : Letter - 'A';
        return k * 16 + (Digit & 15) + 1;
    }
    // Other characters ignore Digit; '5' gives 38.
    return 33 + (Letter & 15);
}

} // namespace zx
