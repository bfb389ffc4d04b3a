#pragma once
// The session sections of the control room's monitoring: the monitor toggles block, the
// monitor sources, the speaker sets, the up-mix presets and the solo mix matrix.
#include <array>
#include <cstdint>

#include "foundation/MonitorSources.h"

namespace zx {

class tPXStream;

inline constexpr uint8_t MonitorTogglesSectionID = 217;
inline constexpr uint16_t MonitorTogglesSize = MonitorToggleCount * MonitorToggleEntries;   // 70
// Before version 605 a toggle had no speaker-delay entry: 13 bytes each.
inline constexpr uint16_t MonitorTogglesOldEntries = 13;

// The 70 stored bytes of a toggle table, toggle 1 first, and back.
std::array<uint8_t, MonitorTogglesSize> MonitorTogglesToBytes(const tMonitorToggleTable& Table);
tMonitorToggleTable MonitorTogglesFromBytes(const std::array<uint8_t, MonitorTogglesSize>& Bytes);
// A block of the 13-entry layout moved to its 14-entry places; the new entries are 0.
void ConvertOldMatrixBlock(std::array<uint8_t, MonitorTogglesSize>& Bytes);

// Each section's reader (its ID check included) and writer (its ID first).
void LoadMonitorTogglesSection(tPXStream& S);
void StoreMonitorTogglesSection(tPXStream& S);
void LoadSourcesSection(tPXStream& S);
void StoreSourcesSection(tPXStream& S);
void LoadSpeakersSection(tPXStream& S);
void StoreSpeakersSection(tPXStream& S);
void LoadUpMixPresetsSection(tPXStream& S);
void StoreUpMixPresetsSection(tPXStream& S);
void LoadSoloMixMatrixSection(tPXStream& S);
void StoreSoloMixMatrixSection(tPXStream& S);

// Makes the session reader and writer call the readers and writers above.
void RegisterMonitoringSectionOwners();

} // namespace zx
