#pragma once
// The program changes held in the snapshots' MIDI lists, seen as a table of snapshots by MIDI
// device slots, and the writes made on that table: a typed program, a value step, a clear or a
// copy, carried on to the following snapshots with Ripple Down. Every write goes through the
// 3400 commands.
#include <cstdint>
#include <string>

namespace zx {

class tConsoleSnapshot;

// Inside the table 255 stands for "no program change".
inline constexpr uint8_t NoProgram = 255;

// The device slots the table shows with Ports MIDI ports on the board: 16 for at most one
// port, 48 for three, 32 otherwise.
int32_t ProgramChangeSlotCount(int32_t Ports);
// The program change of a device slot (1..48): the slot's port byte, 0xC0 + its channel, the
// program. Empty for a slot outside 1..48.
std::string ProgramChangeMessage(int32_t Slot, uint8_t Program);
// The slot (1..48) a program change message belongs to by its port letter and channel; 0 for
// any other message.
int32_t ProgramChangeSlot(const std::string& Message);
// The message index of the snapshot's program change for the slot: the later one when the list
// holds two; -1 when none.
int32_t ShownProgramChange(const tConsoleSnapshot& Snapshot, int32_t Slot);
// The program as shown (counted from 1 when the slot says so); empty when there is none.
std::string ProgramChangeText(const tConsoleSnapshot& Snapshot, int32_t Slot);
// Text typed into a slot's cell: a number clamped to the slot's 128 programs; NoProgram for
// text that is not a number.
uint8_t TypedProgram(const std::string& Text, int32_t Slot);
// The disabled flag of the snapshot's program change for the slot (false without one).
bool ProgramChangeDisabled(const tConsoleSnapshot& Snapshot, int32_t Slot);

// Writes program change Msg (program NoProgram removes it) to the snapshot at list position
// Start, Step (-1, 0, +1) applied to the program it held; with Ripple the following snapshots
// that held the same program, or none, follow until one holds a different program.
void WriteMIDItoSnapshots(int32_t Start, int32_t Step, std::string Msg, bool Ripple);

} // namespace zx
