#pragma once
// The console commands that change the encoder list, an encoder's commands and assignments,
// and open or close the encoder editor (section 512). The editor runs them with FromEditor set
// (it shows its own change itself); peers and macros reach them through the command list.
#include <cstdint>
#include <string>

namespace zx {

class tEncoderCommandRec;

inline constexpr uint16_t EncoderCommandSection = 512;
inline constexpr uint16_t ecEncoderPanel = 0, ecInsertCommand = 201, ecEditCommand = 203, ecRemoveCommand = 204,
                          ecNewEncoder = 210, ecDuplicateEncoder = 211, ecDeleteEncoder = 212,
                          ecAssignDefault = 213, ecAssignChannel = 214, ecRenameEncoder = 215,
                          ecAssignInfinity = 216, ecEncoderColour = 217;

// Index of 201..204: encoder position x 65536 + command position.
inline constexpr int32_t EncoderCommandIndex(int32_t Encoder, int32_t Command) { return Encoder * 65536 + Command; }

// 512/0: the editor on encoder Index opened (1), closed (0), toggled (-1), or closed when it is
// the front window and else brought to the front (2). Mirrored to the peers.
void EncoderPanelCommand(int32_t Index, int32_t Value, bool ToNetwork);
// 512/201 inserts Record (a zero command without one), 203 puts it over the command, 204
// removes the command. An encoder or (203, 204) command position not there: nothing, nothing
// sent.
void EncoderCommandListCommand(uint16_t SubID, int32_t Index, const tEncoderCommandRec* Record, bool ToNetwork,
                               bool FromEditor = false);
// 512/210 (new after Index), 211 (duplicate), 212 (delete), 217 (Value: the ring colour).
void EncoderListCommand(uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork, bool FromEditor = false);
// 512/215: the name cut to 31 characters; nothing for a position outside the list.
void RenameEncoderCommand(int32_t Index, const std::string& Name, bool ToNetwork);
// 512/213: Value = surface x 256 + rotary; an encoder already there is removed instead.
void AssignDefaultEncoderCommand(int32_t Index, int32_t Value, bool ToNetwork);
// 512/216: the infinity rotary; an encoder already there is removed instead.
void AssignInfinityEncoderCommand(int32_t Index, int32_t Value, bool ToNetwork);
// 512/214: Value = channel ID x 65536 + slot (0..3); Index -1 empties the slot.
void AssignChannelEncoderCommand(int32_t Index, int32_t Value, bool ToNetwork);

// Registers the commands above; runs once at start-up (WireProgram).
void RegisterEncoderCommands();

} // namespace zx
