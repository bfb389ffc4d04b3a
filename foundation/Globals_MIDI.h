#pragma once
// MIDI message helpers.
#include <cstdint>
#include <string>
#include <string_view>

namespace zx {

// ---- MIDI ----

// Total length of a message with this status byte, status included; 0 for system exclusive.
uint8_t MIDIMessageLength(uint8_t Status);
bool ValidMIDIMessage(std::string_view Message);
std::string MIDIStatusName(uint8_t Status, bool Short);
int32_t MIDIChannelIndex(uint8_t Letter, uint8_t Digit);

} // namespace zx
