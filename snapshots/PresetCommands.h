#pragma once
// The console commands that change the channel presets (section 438), so that the preset
// forms, surfaces, macros, networked consoles and the remote-control interface all act through
// one path, and the command bridge's entry points (section 208): its text form of the preset
// commands, its queries, and the reports of every change back to it.
//
// Texts and scope sets travel as the commands' text values (ExecuteText), never as numbers.
#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Listeners.h"

namespace zx {

class tPreset;

inline constexpr uint16_t PresetCommandSection = 438;
inline constexpr uint16_t PresetBridgeSection = 208;

// Sub-IDs of section 438 (and of the bridge's preset commands in 208).
enum : uint16_t {
    pcRecallPreset = 200,
    pcNewPreset = 201,
    pcNewPresetGroup = 202,
    pcUpdatePreset = 204,
    pcEditPresetNotes = 205,
    pcRenamePreset = 206,
    pcRenamePresetGroup = 207,
    pcDefaultPreset = 208,
    pcDeletePreset = 209,
    pcLockPreset = 210,
    pcPresetRecallScope = 211,
    pcRecallCargoRackPreset = 212,
};
// Sub-IDs of the bridge's queries (section 208); 211 there sets the bridge's recall scope.
enum : uint16_t {
    pbCount = 11,
    pbCountQuery = 12,
    pbNamesQuery = 15,
    pbName = 21,
    pbNameQuery = 22,
    pbRecallScope = 211,
};

// A preset channel value: the channel ID in the low 16 bits; this bit marks a mix preset.
inline constexpr int32_t MixPresetValue = 131072;
// "New Preset": the mode in bits 16 to 31 of the index.
enum : int32_t { npNormal = 0, npSingleChannel = 1, npMix = 2 };

// The recall scope as the 32 bytes that carry it (bit n of byte k: member 8 k + n).
inline constexpr size_t PresetScopeBytes = 32;
std::string PresetScopeToBytes(const std::bitset<256>& Scope);
std::bitset<256> PresetScopeFromBytes(const std::string& Bytes);

// A view of the presets to show again after a command.
struct tPresetViewChange {
    enum tView : uint8_t { PresetForms, EffectsPresetForms, MatrixInputsForm, ChannelSelectForm };
    tView View = PresetForms;
    // "Default Preset": only the forms bound to this channel; 0: every open one.
    uint16_t ChannelID = 0;
    // A renamed group: a form whose first preset is Preset and whose group is OldGroupName
    // shows NewGroupName.
    const tPreset* Preset = nullptr;
    std::string OldGroupName, NewGroupName;
};
tListenerList<const tPresetViewChange&>& PresetViewChanges();

// The bridge's recall scope for "Recall Preset": 0 all processing, 1 EQ, 2 dynamics.
uint8_t& BridgeRecallScopeMode();

// "/" + the channel type's name (or "/Aux_Mix" for a mix preset) + "/" + the channel's logical
// number + a NUL; empty when no channel has the ID.
std::string PresetBridgePath(int32_t PresetChannelValue);
// Reports a preset change to the bridge (when it is loaded and enabled).
void NotifyPresetCommand(uint16_t SubID, int32_t Index, int32_t Value, const std::string& Text);

// Registers the commands with the command list (once, at start-up).
void RegisterPresetCommands();

} // namespace zx
