#pragma once
// The rows of the snapshot MIDI list (every message of every snapshot) and the edits made on
// them: typed field values and captured messages. Edits reach the snapshots through the 3400
// commands.
#include <cstdint>
#include <string>

#include "foundation/PXLists.h"

namespace zx {

class tConsoleSnapshot;

// Port "A", Note Off on channel 1, note 0, velocity 0.
inline const std::string DefaultMIDIMessage{"\x41\x80\x00\x00", 4};

// The list's columns that show a message's fields.
enum : int32_t { mlcDevice = 4, mlcPort, mlcChannel, mlcCommand, mlcData1, mlcData2 };

// One row: a message of a snapshot, or the single row of a snapshot without MIDI.
struct tMIDIListEntry {
    tConsoleSnapshot* Snapshot = nullptr;   // not owned
    int32_t SnapshotIndex = -1;             // its position in the snapshot list
    int32_t MessageIndex = -1;              // -1: the snapshot has no MIDI list
    bool Disabled = false;
    std::string Message;                    // port byte (disabled bit cleared) first
};
using tMIDIListEntries = tPXList<tMIDIListEntry>;

// One entry per message of every snapshot, in list order.
void BuildMIDIListEntries(tMIDIListEntries& Entries);

// The device slot 1..48 of a channel message; 0 for other messages.
int32_t MIDIMessageSlot(const std::string& Message);
// The text of column Col (4..9) for a message; empty where the message has no such field.
std::string MIDIListCellText(const std::string& Message, int32_t Col);
// Applies text typed into column Col (4..9) to the message; false (message unchanged) when the
// text is not a value of the column.
bool ApplyMIDIListText(std::string& Message, int32_t Col, const std::string& Text);

// One value step (Direction +1 or -1) of column Col (4..9) of a message, with Ports MIDI ports
// on the board; false (message unchanged) when the column has no such field.
bool StepMIDIListMessage(std::string& Message, int32_t Col, int32_t Direction, int32_t Ports);

// A message received at Port (1..3) while the list captures, for the snapshot at SnapshotIndex
// whose active row holds message ActiveMessage (-1 none): it replaces the snapshot's message of
// the same kind, or is inserted before the active row's message. False when nothing was stored.
bool CaptureMIDIMessage(int32_t SnapshotIndex, int32_t ActiveMessage, int32_t Port, const std::string& Bytes);

} // namespace zx
