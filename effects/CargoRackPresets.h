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
// The program's factory records; empty: the program carries none.
void LoadCargoRackPresetRecords(tCargoRackPresetsArray& Records);
// The first record of the name (byte for byte), -1 when none.
int32_t FindCargoRackPresetRecord(const tCargoRackPresetsArray& Records, const std::string& Name);
// Merges the factory records into the preset list; without records nothing changes.
void MergeCargoRackFactoryPresets(tGroup& Group);

// Command 438/212 "Recall CargoRack Preset": Index the preset, Value the rack channel's ID.
void RecallCargoRackPresetCommand(uint16_t SubID, int32_t Index, bool Local, int32_t Value);
void RegisterCargoRackPresetCommand();

} // namespace zx
