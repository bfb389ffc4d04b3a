#pragma once
// Insert-rack presets: the factory preset records the program may carry (none ship: the list
// of records stays empty), and the command that recalls a preset onto a rack channel after
// checking that the preset's rack type can run there.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/ShortString.h"

namespace zx {

class tGroup;
class tPreset;

struct tControllerSnapshotEntry {
    uint8_t ParameterID = 0, ModuleID = 0, BandID = 0, Flags = 0;
    float Value = 0;
};

struct tCargoRackPresetRec {
    tShortString<31> Name;
    double TimeStored = 0;
    int32_t ControllerCount = 0;
    std::vector<tControllerSnapshotEntry> ControllerData;
};
using tCargoRackPresetsArray = std::vector<tCargoRackPresetRec>;

// Records laid out one after another (name, time, count, 8-byte controller entries) up to
// the first with no controllers; a record cut short is refused (EInOutError).
tCargoRackPresetsArray ParseCargoRackPresetRecords(std::span<const uint8_t> Block);
// The program's factory record block; the program carries none, so it stays empty unless a
// test puts one in (an empty block takes it out).
void SetCargoRackPresetResource(std::vector<uint8_t> Block);
// The records of the program's block; without a block the records stay as they are. A block
// cut short is refused (EInOutError).
void LoadCargoRackPresetRecords(tCargoRackPresetsArray& Records);
// The first record of the name (byte for byte), -1 when none.
int32_t FindCargoRackPresetRecord(const tCargoRackPresetsArray& Records, const std::string& Name);
// The record's name, time and values onto the first module snapshot of the preset's first
// channel snapshot; false when the controller layouts differ (values of the entries that do
// match are taken all the same).
bool ApplyCargoRackPresetRecord(tPreset& Preset, const tCargoRackPresetRec& Record);
// Merges the factory records into the session's preset list: a factory rack preset of a
// record's name takes the record (rebuilt from the rack module when its layout differs),
// records no preset took are appended. Without records nothing changes.
void MergeCargoRackFactoryPresets(tGroup& Group);

// Command 438/212 "Recall CargoRack Preset": Index the preset, Value the rack channel's ID.
void RecallCargoRackPresetCommand(uint16_t SubID, int32_t Index, bool Local, int32_t Value);
void RegisterCargoRackPresetCommand();

} // namespace zx
