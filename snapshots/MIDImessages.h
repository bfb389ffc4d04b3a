#pragma once
// MIDI messages of the snapshots: sending one to a MIDI port of the local I/O board (with the
// suppression of repeated program changes), MIDI bytes to and from hex text, and the console
// commands that edit a snapshot's MIDI list (3400) and send single messages (3420).
#include <array>
#include <cstdint>
#include <string>

#include "foundation/Listeners.h"

namespace zx {

inline constexpr uint16_t SnapshotMIDICommandSection = 3400;
inline constexpr uint16_t MIDIMessageCommandSection = 3420;

// Sub-IDs of section 3400.
inline constexpr uint16_t smInsert = 201;
inline constexpr uint16_t smFire = 202;
inline constexpr uint16_t smChange = 203;
inline constexpr uint16_t smDelete = 204;
inline constexpr uint16_t smMove = 206;
inline constexpr uint16_t smDisable = 207;

// A snapshot MIDI command's index: the snapshot's list position and the message's position.
inline constexpr int32_t SnapshotMIDIIndex(int32_t Snapshot, int32_t Message) { return Snapshot * 65536 + Message; }

// Sends the MIDI bytes (status first) to port 1..3. A program change that equals the last one
// sent on its port and channel is held back when its device slot sends only on change.
void SendSurfaceMIDIMessage(int32_t Port, const std::string& Msg);

// Two lower-case hex digits and a blank per byte, no trailing blank; at most 85 bytes fit.
std::string MIDIBytesToHex(const std::string& Bytes);
// Every run of one or two hex digits is a byte; other characters are skipped. At most 255.
std::string HexToMIDIBytes(const std::string& Text);

// The last program sent per port 1..3 and channel 0..15; 255 none. Not stored.
using tLastProgramSent = std::array<std::array<uint8_t, 16>, 3>;
tLastProgramSent& LastProgramSent();
void ResetMIDIProgramMemory();
// A MIDI message went out of (Transmit) or came in at a port: the MIDI activity frames flash
// its lamp.
tListenerList<int32_t, bool>& MIDIActivity();
// A MIDI message (status first, checked) came in at port 1..3 of the board.
tListenerList<int32_t, std::string>& MIDIReceived();

// Registers the commands of sections 3400 and 3420 (once).
void RegisterMIDIMessageCommands();

} // namespace zx
