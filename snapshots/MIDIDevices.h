#pragma once
// The MIDI device table: 48 named MIDI destinations (3 MIDI ports of the local I/O board x 16
// MIDI channels) with their options, stored whole with the session.
#include <array>
#include <cstdint>

#include "foundation/Listeners.h"
#include "foundation/SessionState.h"
#include "platform/ShortString.h"

namespace zx {

class tPXStream;

inline constexpr int32_t MIDIDeviceCount = 48;

// Options bits of a device slot.
inline constexpr uint8_t mdoCountFromOne = 0x01;      // program numbers shown and entered from 1
inline constexpr uint8_t mdoSendOnChange = 0x02;      // a program change goes out only when it differs

// One device slot (19 bytes stored).
struct tMIDIDeviceRec {
    tShortString<15> Name;
    uint8_t Channel = 0;    // 0..15
    uint8_t Port = 'A';     // "A", "B" or "C"
    uint8_t Options = 0;

    static constexpr size_t StoredSize = 19;
    void ToBytes(uint8_t* out) const;
    static tMIDIDeviceRec FromBytes(const uint8_t* in);
    friend bool operator==(const tMIDIDeviceRec& a, const tMIDIDeviceRec& b) {
        return a.Name == b.Name && a.Channel == b.Channel && a.Port == b.Port && a.Options == b.Options;
    }
};

using tMIDIDeviceTable = std::array<tMIDIDeviceRec, MIDIDeviceCount>;
inline constexpr size_t MIDIDeviceTableSize = MIDIDeviceCount * tMIDIDeviceRec::StoredSize;   // 912

// The session's table (slot 1 is element 0). A load carries the running table over, so that a
// session without the table keeps it.
struct tMIDIDevices : tSessionPart {
    tMIDIDevices();
    tMIDIDeviceTable Table;
};

tMIDIDeviceTable& MIDIDeviceTable();
// The start values: slot i on port "A" (1-16), "B" (17-32) or "C" (33-48), channel (i - 1)
// mod 16, named port letter and channel from 1 ("A1" .. "C16"), options 1.
void ResetMIDIDevices();
tMIDIDeviceTable DefaultMIDIDeviceTable();
// Slot 1..48; null outside.
tMIDIDeviceRec* MIDIDevice(int32_t Slot);

// The session section: the 912-byte table as one length-prefixed record (a shorter stored
// record leaves the rest zero).
void LoadMIDIDeviceTable(tPXStream& S);
void StoreMIDIDeviceTable(tPXStream& S);

// The console commands that edit the table (the form itself opens with sub-ID 0, registered by
// its forms library).
inline constexpr uint16_t MIDIDevicesCommandSection = 3410;
inline constexpr uint16_t mdDevicesForm = 0;
inline constexpr uint16_t mdRename = 5;       // index slot 1..48, text the new name
inline constexpr uint16_t mdOptions = 6;      // index slot 1..48, value the option byte
inline constexpr uint16_t mdClearProgramChanges = 7;

// A device slot (1..48) was renamed or got new options, or the program change memory was
// cleared (0): the MIDI forms read their values again.
tListenerList<int32_t>& MIDIDeviceChanges();
void RegisterMIDIDeviceCommands();

} // namespace zx
