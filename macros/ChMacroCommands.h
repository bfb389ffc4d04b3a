#pragma once
// The console commands of the channel macros (section 513): every change to the channel macros
// and every editor action that other consoles must follow goes through them. Each changes the
// data, refreshes the open editor when it was not the sender, and passes itself on to the
// networked consoles when asked to.
#include <cstdint>
#include <string>

namespace zx {

class tChMacroCommandRec;

inline constexpr uint16_t ChMacroCommandSection = 513;
inline constexpr uint16_t cmcEditor = 0, cmcEditorScreen = 1, cmcInsertCommand = 201, cmcSetChannel = 202,
                          cmcEditCommand = 203, cmcRemoveCommand = 204, cmcNewMacro = 210, cmcDuplicateMacro = 211,
                          cmcDeleteMacro = 212, cmcAssignSlot = 214, cmcRecallMacro = 215, cmcRenameMacro = 216,
                          cmcUnassignSlot = 217, cmcMacroColour = 207;
// The channel macro buttons' refresh (anIndex the macro or channel, aValue the action).
inline constexpr uint16_t ChMacroButtonsCommandSection = 516;
// The editor's screens.
inline constexpr int32_t cmsMaster = 0, cmsLeft = 1, cmsRight = 2, cmsFloat = 3;
inline constexpr size_t ChMacroNameLength = 31;

struct tChMacroCommandsGlobals {
    int32_t ChMacroEditorScreen = cmsMaster;
    int32_t ChMacroEditorChannelID = -1;
};
tChMacroCommandsGlobals& ChMacroCommandsGlobals();

// FromEditor: the editor's own buttons call these with their form as the sender, so the editor
// is not refreshed by its own change.

// 513/0: -1 toggles, 0 closes, 1 opens, 2 brings to the front or closes the top editor.
void ChMacroEditorCommand(int32_t Index, int32_t Value, bool ToNetwork);
// 513/1: the editor's screen (0..3).
void ChMacroEditorScreenCommand(int32_t Value, bool ToNetwork);
// 513/202: the channel the editor edits for.
void ChMacroSetChannelCommand(int32_t Value, bool ToNetwork);
// 513/201, 203, 204, 215: Index = macro position x 65536 + command position; Record may be
// null. A position outside the macro's list is refused (203, 204), as is a macro not listed.
void ChMacroCommandListCommand(uint16_t SubID, int32_t Index, const tChMacroCommandRec* Record, bool ToNetwork,
                               bool FromEditor = false);
// 513/210 (Index: after which), 211 (an editor display position), 212 (a list position).
void ChMacroListCommand(uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork, bool FromEditor = false);
// 513/214, 217: Index the macro, Value = channel ID x 65536 + slot (0..3).
void ChMacroSlotCommand(uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork, bool FromEditor = false);
// 513/216: the name is cut to 31 characters.
void ChMacroRenameCommand(int32_t Index, const std::string& Name, bool ToNetwork, bool FromEditor = false);
// 513/207: Value the colour.
void ChMacroColourCommand(int32_t Index, int32_t Value, bool ToNetwork);

// Registers the commands; runs once at start-up (WireProgram).
void RegisterChMacroCommands();

} // namespace zx
