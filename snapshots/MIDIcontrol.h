#pragma once
// Snapshots fired by MIDI and firing MIDI: each snapshot's control pair (a Control Change on
// MIDI channel 16, controller 16..19 and value 0..127), the commands that set the pairs
// (1780/1, 1780/2), the free pairs a snapshot may take, and the receive side: with "MIDI fires
// Snapshots" on, a received pair fires its snapshot, (19, 126) the previous and (19, 127) the
// next one.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Listeners.h"

namespace zx {

inline constexpr uint16_t MIDIcontrolCommandSection = 1780;
inline constexpr uint16_t mcForm = 0;       // opens and closes the form (its forms library)
inline constexpr uint16_t mcChange = 1;     // index snapshot, value the pair word
inline constexpr uint16_t mcClear = 2;      // index snapshot, value 0

// A pair word: controller in bits 0-7, value in bits 8-15.
inline constexpr uint16_t MIDIcontrolPair(uint8_t Controller, uint8_t Value) {
    return static_cast<uint16_t>(Value << 8 | Controller);
}
inline constexpr uint16_t FirePreviousPair = MIDIcontrolPair(19, 126);
inline constexpr uint16_t FireNextPair = MIDIcontrolPair(19, 127);
// Controller 16..19 and value 0..127: a pair that is sent and counted as used.
bool ValidMIDIcontrolPair(uint16_t Pair);
// "16,5"; empty for 0.
std::string MIDIcontrolPairText(uint16_t Pair);

// The pairs no snapshot but the one at ExceptIndex holds, controller by controller and value
// by value, the two reserved pairs left out.
std::vector<uint16_t> FreeMIDIcontrolPairs(int32_t ExceptIndex);

// A message (status first) received at a board MIDI port: a Control Change on channel 16
// fires the snapshot of its pair while "MIDI fires Snapshots" is on. True when it fired.
bool ReceiveMIDIcontrol(int32_t Port, const std::string& Bytes);

// A snapshot's pair was changed by 1780/1 or 1780/2 (its list position).
tListenerList<int32_t>& MIDIcontrolChanged();
// "MIDI fires Snapshots", "Fire Snapshot sends MIDI" or the program change ripple changed.
tListenerList<>& MIDIOptionsChanged();

void RegisterMIDIcontrolCommands();

} // namespace zx
