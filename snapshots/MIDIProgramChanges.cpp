/*
 * Finds the program changes in the snapshots' MIDI lists by device slot and writes them back.
 * Reading goes from message to slot through ProgramChangeSlot, and the shown text and disabled
 * flag both rest on ShownProgramChange. Writing builds no list itself: WriteMIDItoSnapshots walks
 * the snapshots and issues insert, change and delete commands. In a message passed to it,
 * NoProgram in the third byte asks for removal.
 */
#include "snapshots/MIDIProgramChanges.h"

#include <algorithm>
#include <charconv>

#include "foundation/CommandManager.h"
#include "snapshots/MIDIDevices.h"
#include "snapshots/MIDImessages.h"
#include "snapshots/SnapshotData.h"

namespace zx {

namespace {

uint8_t MIDIProgramChangesByte(const std::string& s, size_t i) { return i < s.size() ? static_cast<uint8_t>(s[i]) : 0; }

// Two bytes are enough to pass, so a message cut off before its program still counts, and its
// program then reads as 0.
bool IsProgramChange(const std::string& Message) { return Message.size() >= 2 && (MIDIProgramChangesByte(Message, 1) & 0xF0) == 0xC0; }

uint8_t MIDIProgramChangesProgramBase(int32_t Slot) {
    const tMIDIDeviceRec* d = MIDIDevice(Slot);
    return d && (d->Options & mdoCountFromOne) ? 1 : 0;
}

void Execute(uint16_t SubID, int32_t Index, int32_t Value) {
    CommandList().Execute(SnapshotMIDICommandSection, SubID, Index, Value, true);
}
void ExecuteText(uint16_t SubID, int32_t Index, const std::string& Msg) {
    CommandList().ExecuteText(SnapshotMIDICommandSection, SubID, Index, Msg, true);
}

} // namespace

int32_t ProgramChangeSlotCount(int32_t Ports) { return Ports <= 1 ? 16 : Ports == 3 ? 48 : 32; }

// Port and channel come from the device table, not from the slot number. NoProgram is accepted
// too, which gives the removal message that WriteMIDItoSnapshots understands.
std::string ProgramChangeMessage(int32_t Slot, uint8_t Program) {
    const tMIDIDeviceRec* d = MIDIDevice(Slot);
    if (!d) return {};
    return {static_cast<char>(d->Port), static_cast<char>(0xC0 | (d->Channel & 0x0F)), static_cast<char>(Program)};
}

int32_t ProgramChangeSlot(const std::string& Message) {
    const uint8_t port = MIDIProgramChangesByte(Message, 0);
    if (!IsProgramChange(Message) || port < 'A' || port > 'C') return 0;
    // Works from the message bytes alone, without the device table: port 'C' with status 0xC4
    // gives 32 + 4 + 1 = 37.
    return (port - 'A') * 16 + (MIDIProgramChangesByte(Message, 1) & 0x0F) + 1;
}

int32_t ShownProgramChange(const tConsoleSnapshot& Snapshot, int32_t Slot) {
    // Slots below 1 are refused because ProgramChangeSlot returns 0 for other messages, and slot 0
    // would match them all.
    if (!Snapshot.MIDIlist || Slot < 1) return -1;
    int32_t found = -1;
    for (int32_t i = 0, n = Snapshot.MIDIlist->Count(); i < n; ++i)
        if (ProgramChangeSlot(Snapshot.MIDIlist->GetMessage(i)) == Slot) found = i;
    return found;
}

std::string ProgramChangeText(const tConsoleSnapshot& Snapshot, int32_t Slot) {
    const int32_t i = ShownProgramChange(Snapshot, Slot);
    if (i < 0) return {};
    const std::string msg = Snapshot.MIDIlist->GetMessage(i);
    return std::to_string(MIDIProgramChangesByte(msg, 2) + MIDIProgramChangesProgramBase(Slot));
}

uint8_t TypedProgram(const std::string& Text, int32_t Slot) {
    const size_t first = Text.find_first_not_of(' ');
    if (first == std::string::npos) return NoProgram;
    const size_t last = Text.find_last_not_of(' ');
    int64_t n = 0;
    const auto [p, ec] = std::from_chars(Text.data() + first, Text.data() + last + 1, n);
    // A number too long for the integer is still a number: it is clamped with the rest.
    if (ec == std::errc::result_out_of_range) n = Text[first] == '-' ? -1 : 1000;
    else if (ec != std::errc() || p != Text.data() + last + 1) return NoProgram;
    const int32_t b = MIDIProgramChangesProgramBase(Slot);
    // With base 1, "5" gives 4, "0" is raised to 1 and gives 0, and "200" is lowered to 128 and
    // gives 127. The result stays within 0..127, so a number cannot be mistaken for NoProgram.
    return static_cast<uint8_t>(std::clamp<int64_t>(n, b, b + 127) - b);
}

bool ProgramChangeDisabled(const tConsoleSnapshot& Snapshot, int32_t Slot) {
    const int32_t i = ShownProgramChange(Snapshot, Slot);
    return i >= 0 && Snapshot.MIDIlist->Disabled(i);
}

// Example with Step +1 and Ripple over snapshots holding 5, 5, none, 7: the first sets reference 5
// and program 6, the second changes to 6, the third gets a 6 inserted, and the fourth stops the
// run because 7 is not the reference.
void WriteMIDItoSnapshots(int32_t Start, int32_t Step, std::string Msg, bool Ripple) {
    tSnapshotList& l = SnapshotList();
    if (!l.Snapshot(Start) || Msg.size() != 3) return;
    uint8_t program = MIDIProgramChangesByte(Msg, 2);
    // The reference is the program a following snapshot must hold to be changed. It starts as the
    // program given and is replaced by the one found at Start. If both are missing it stays
    // NoProgram, and nothing is inserted.
    uint8_t reference = program;
    bool goOn = true;
    for (int32_t i = Start; i < l.Count() && goOn; ++i) {
        const tConsoleSnapshot* s = l.Snapshot(i);
        const bool adding = reference != NoProgram && program != NoProgram;
        if (!s->MIDIlist) {
            if (adding) ExecuteText(smInsert, SnapshotMIDIIndex(i, 0), Msg);
        } else if (const int32_t k = s->MIDIlist->FindMessageIndex(Msg); k < 0) {
            if (adding) ExecuteText(smInsert, SnapshotMIDIIndex(i, s->MIDIlist->Count()), Msg);
        } else {
            const uint8_t held = MIDIProgramChangesByte(s->MIDIlist->GetMessage(k), 2);
            if (i == Start) {
                reference = held;
                if (program != NoProgram) {
                    // A step past 127 or below 0 becomes NoProgram, so it removes the program
                    // change instead of wrapping.
                    if (Step > 0) program = held >= 127 ? NoProgram : static_cast<uint8_t>(held + 1);
                    else if (Step < 0) program = held == 0 ? NoProgram : static_cast<uint8_t>(held - 1);
                    // The message is rewritten so that the following snapshots receive the stepped
                    // program too.
                    Msg[2] = static_cast<char>(program);
                }
            } else {
                goOn = held == reference;
            }
            if (goOn) {
                // Delete takes the snapshot as index and the message as value, while the text
                // commands need both packed into the index.
                if (program == NoProgram) Execute(smDelete, i, k);
                else ExecuteText(smChange, SnapshotMIDIIndex(i, k), Msg);
            }
        }
        // Without Ripple the loop ends after Start. A snapshot without a matching message does not
        // end a ripple.
        goOn = goOn && Ripple;
    }
}

} // namespace zx
