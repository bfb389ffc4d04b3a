#pragma once
// The commands that make, name, merge and delete snapshot groups (cue groups).

#include <cstdint>
#include <string>

namespace zx {

class tCommandList;

inline constexpr uint16_t SnapshotGroupsCommandSection = 1860;
inline constexpr uint16_t sgNewGroup = 1;
inline constexpr uint16_t sgRenameGroup = 2;
inline constexpr uint16_t sgMergeGroups = 3;
inline constexpr uint16_t sgDeleteGroup = 9;
inline constexpr int32_t MaxSnapshotGroups = 255;

// Appends a group with an empty name and the scopes of group Index (1-based) when it exists.
void NewSnapshotGroupCommand(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool Notify);
// Group Index + 1 takes the first 31 characters of the text as its name.
void RenameSnapshotGroupCommand(tCommandList*, uint16_t SubID, int32_t Index, const std::string& Name, bool Notify);
// The snapshots of group Index move to group Value; group Index goes.
void MergeSnapshotGroupsCommand(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool Notify);
// Group Index + 1 goes; its snapshots belong to no group.
void DeleteSnapshotGroupCommand(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool Notify);

void RegisterSnapshotGroupsCommands();

} // namespace zx
