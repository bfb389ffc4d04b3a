/*
 * Holds the session's MIDI device slots, converts them to and from their stored bytes, and runs
 * the commands that edit them. Outside loading, storing and resetting, a slot is reached through
 * MIDIDevice, which checks the number and points into the table of the current session. The rename
 * and options handlers write the slot first, then announce its number, then broadcast, so a
 * listener that reads the table back finds the new value. The clear handler leaves the table alone
 * and resets the program memory used when messages are sent.
 */
#include "snapshots/MIDIDevices.h"

#include <string>

#include "foundation/CommandManager.h"
#include "foundation/LinkCalls.h"
#include "foundation/LogFile.h"
#include "foundation/PXLists.h"
#include "platform/Exceptions.h"
#include "snapshots/MIDImessages.h"
#include "snapshots/SnapshotNotices.h"

namespace zx {

// The name takes bytes 0..15 and the three single bytes follow, 19 in all. FromBytes reads the
// same offsets, so both must change together with StoredSize.
void tMIDIDeviceRec::ToBytes(uint8_t* out) const {
    Name.ToBytes(out);
    out[16] = Channel;
    out[17] = Port;
    out[18] = Options;
}

tMIDIDeviceRec tMIDIDeviceRec::FromBytes(const uint8_t* in) {
    tMIDIDeviceRec r;
    r.Name.FromBytes(in);
    r.Channel = in[16];
    r.Port = in[17];
    r.Options = in[18];
    return r;
}

tMIDIDeviceTable DefaultMIDIDeviceTable() {
    tMIDIDeviceTable t;
    for (int32_t i = 0; i < MIDIDeviceCount; ++i) {
        // Element 17, for example, gets port 'A' + 1 = 'B', channel 17 % 16 = 1 and the name "B2",
        // since names count channels from 1.
        tMIDIDeviceRec& r = t[static_cast<size_t>(i)];
        r.Port = static_cast<uint8_t>('A' + i / 16);
        r.Channel = static_cast<uint8_t>(i % 16);
        r.Name = std::string(1, static_cast<char>(r.Port)) + std::to_string(r.Channel + 1);
        r.Options = mdoCountFromOne;
    }
    return t;
}

tMIDIDevices::tMIDIDevices() : Table(DefaultMIDIDeviceTable()) {}

tMIDIDeviceTable& MIDIDeviceTable() { return Session().Part<tMIDIDevices>().Table; }

void ResetMIDIDevices() { MIDIDeviceTable() = DefaultMIDIDeviceTable(); }

// The pointer leads into the live table, so a write through it changes the session at once.
tMIDIDeviceRec* MIDIDevice(int32_t Slot) {
    if (Slot < 1 || Slot > MIDIDeviceCount) return nullptr;
    return &MIDIDeviceTable()[static_cast<size_t>(Slot - 1)];
}

void LoadMIDIDeviceTable(tPXStream& S) {
    std::array<uint8_t, MIDIDeviceTableSize> b{};
    S.ReadLen(b.data(), static_cast<uint16_t>(b.size()));
    tMIDIDeviceTable& t = MIDIDeviceTable();
    for (size_t i = 0; i < t.size(); ++i) t[i] = tMIDIDeviceRec::FromBytes(b.data() + i * tMIDIDeviceRec::StoredSize);
}

void StoreMIDIDeviceTable(tPXStream& S) {
    std::array<uint8_t, MIDIDeviceTableSize> b{};
    const tMIDIDeviceTable& t = MIDIDeviceTable();
    for (size_t i = 0; i < t.size(); ++i) t[i].ToBytes(b.data() + i * tMIDIDeviceRec::StoredSize);
    S.WriteLen(b.data(), static_cast<uint16_t>(b.size()));
}

namespace {

// The table is saved with the session, but its edits do not mark the session changed.
void RenameCommand(tCommandList*, uint16_t SubID, int32_t Index, const std::string& Text, bool ToNetwork) {
    tMIDIDeviceRec* slot = MIDIDevice(Index);
    // An index outside 1..48 stops here, before anything is announced or broadcast.
    if (!slot) return;
    slot->Name = Text;
    MIDIDeviceChanges().Announce(Index);
    if (ToNetwork) LinkCalls().NetBroadcastCommandText(MIDIDevicesCommandSection, SubID, Index, Text);
}

void OptionsCommand(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
    tMIDIDeviceRec* slot = MIDIDevice(Index);
    if (!slot) return;
    // The value is one byte; anything wider comes from a damaged macro or peer.
    if (Value < 0 || Value > 255) {
        // The refusal comes before the cast below, which would keep only the low eight bits and
        // turn 257 into 1.
        WriteLogLine(FormatText("MIDI device options refused: slot %d value %d", Index, Value), "MIDIDevices");
        return;
    }
    slot->Options = static_cast<uint8_t>(Value);
    MIDIDeviceChanges().Announce(Index);
    if (ToNetwork) LinkCalls().NetBroadcastCommand(MIDIDevicesCommandSection, SubID, Index, Value);
}

void ClearProgramChangesCommand(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
    ResetMIDIProgramMemory();
    MIDIDeviceChanges().Announce(0);
    if (ToNetwork) LinkCalls().NetBroadcastCommand(MIDIDevicesCommandSection, SubID, Index, Value);
}

} // namespace

tListenerList<int32_t>& MIDIDeviceChanges() { return SnapshotNotices().MIDIDeviceChanges; }

void RegisterMIDIDeviceCommands() {
    tCommandList& list = CommandList();
    // Finding the rename command is taken as proof that all three exist, so a repeated call adds
    // nothing.
    if (list.Find(MIDIDevicesCommandSection, mdRename)) return;
    list.CreateTextItem(MIDIDevicesCommandSection, mdRename, "Rename MIDI Device", 0, &RenameCommand);
    list.CreateItem(MIDIDevicesCommandSection, mdOptions, "Change MIDI PC Options", 0, &OptionsCommand, 0, 0);
    list.CreateItem(MIDIDevicesCommandSection, mdClearProgramChanges, "Clear MIDI Program Changes", 0,
                    &ClearProgramChangesCommand, 0, 0);
}

} // namespace zx
