#pragma once
// The per-snapshot transport times set by command 1817: play from, play to and locate to
// (quarter frames). Storing a time sets its active bit; play from and play to also clear play
// (stop stays as it was). Indexes are snapshot-list positions, also while a setlist is current.
#include <cstdint>

namespace zx {

inline constexpr uint16_t SnapshotTransportCommandSection = 1817;
inline constexpr uint16_t stTransportForm = 0;
inline constexpr uint16_t stPlayFrom = 173;
inline constexpr uint16_t stPlayTo = 176;
inline constexpr uint16_t stLocateTo = 167;

// Registers 1817/173, 176 and 167 (once; the list must exist).
void RegisterSnapshotTransportCommands();

} // namespace zx
