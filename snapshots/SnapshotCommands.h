#pragma once
// The snapshot commands (main ID 1800): every action on the snapshot list, run alike from the
// snapshots panel, the surfaces, macros, MIDI, the console network and the command bridge, and
// reported to the bridge afterwards.
#include <array>
#include <cstdint>
#include <string>

#include "snapshots/AutomationPlay.h"

namespace zx {

// Sub-IDs whose number other code names.
inline constexpr uint16_t scSnapshotsPanel = 0;
inline constexpr uint16_t scNewSnapshot = 201;
inline constexpr uint16_t scInsertNewSnapshot = 211;
inline constexpr uint16_t scNewSnapshotData = 217;
inline constexpr uint16_t scInsertNewSnapshotData = 216;
inline constexpr uint16_t scSurfaceSnapshot = 187;
inline constexpr uint16_t scFireSnapshotName = 214;
inline constexpr uint16_t scEditSnapshotRange = 208;
inline constexpr uint16_t scRenameSnapshot = 205;
inline constexpr uint16_t scDeleteSnapshot = 206;
inline constexpr uint16_t scMoveSnapshot = 207;
inline constexpr uint16_t scTimerActive = 183;
inline constexpr uint16_t scCount = 11;
inline constexpr uint16_t scName = 21;
inline constexpr uint16_t scNotes = 51;
inline constexpr uint16_t scSurfaceQuery = 56;
inline constexpr uint16_t scCurrentSnapshot = 61;
inline constexpr uint16_t scSetlistRemoveEntry = 220;
inline constexpr uint16_t scSetlistAddEntry = 221;
inline constexpr uint16_t scSetlistSelection = 222;
inline constexpr uint16_t scEndRecall = 255;

// The 20-byte creation record a new snapshot is sent with: the command's value (the position of
// a snapshot to duplicate; -1 or any other value: the console's values), then zeros.
using tSnapshotCreationRecord = std::array<uint8_t, 20>;

// Registers the commands of main ID 1800 (once; the list must exist).
void RegisterSnapshotCommands();

// The name of the snapshot numbered Number (whole numbers); empty when none.
std::string SnapshotNameByNumber(int32_t Number);

// Reports a snapshot's notes and their style to the bridge as the notes query answers them
// (Index a snapshot-list position).
void SendSnapshotNotesNotification(int32_t Index);

// Reports a snapshot command to the bridge (only while it is loaded and enabled).
void SendSnapshotNotification(uint16_t SubID, int32_t Index, int32_t Value, const std::string& Text = {});

} // namespace zx
