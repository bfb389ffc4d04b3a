#pragma once
// "Global Set to Defaults": resets chosen controllers of every channel of the chosen channel
// types in one step, through the ordinary controller input path, with one undo snapshot of
// the console taken before the first change. The selection is kept for the whole run.
#include <bitset>
#include <cstdint>
#include <memory>
#include <optional>

#include "foundation/Listeners.h"

namespace zx {

class tConsoleSnapshot;

inline constexpr uint16_t DefaultsCommandSection = 150;
enum : uint16_t { dcDefaultsForm = 0, dcDefaultsUndo = 1 };

using tModuleTypeSet = std::bitset<32>;
using tControllerNumberSet = std::bitset<256>;
using tChannelTypeSelection = std::bitset<32>;

// The channel types the form offers, in its order.
inline constexpr uint8_t DefaultsChannelTypes[] = {1, 5, 6, 15, 16, 17, 10};

struct tChannelDefaultsState {
    tChannelTypeSelection Selection;
};
tChannelDefaultsState& ChannelDefaultsState();
// The undo snapshot (null when none): a part of the session it was taken of, so that it goes
// with that session, before the snapshot store it refers to.
std::unique_ptr<tConsoleSnapshot>& DefaultsUndoSnapshot();
// Whether an undo snapshot is kept (asks without making the session's part).
bool HasDefaultsUndoSnapshot();

// A set from a list of numbers and of inclusive ranges.
tControllerNumberSet ControllerNumbers(std::initializer_list<std::pair<int32_t, int32_t>> Ranges);
tModuleTypeSet ModuleTypes(std::initializer_list<std::pair<int32_t, int32_t>> Ranges);

// Resets every channel of the selected types: the controllers numbered in Controllers of the
// modules of the types in Modules, to their defaults (no Value) or to Value; Controllers {255}
// alone resets the channel names. Takes the undo snapshot first.
void SetDefaults(const tModuleTypeSet& Modules, const tControllerNumberSet& Controllers, std::optional<float> Value);

// 150/1: 0 frees the undo snapshot, 1 takes one when there is none, 2 recalls it and keeps it.
void DefaultsUndoCommand(int32_t Value, bool PassOn);
// Announced by the undo command with whether the form's UNDO is to be enabled (value 1).
tListenerList<bool>& DefaultsUndoChanged();

// Whether the selection S shares a type with Types.
bool SelectionMeets(const tChannelTypeSelection& S, std::initializer_list<uint8_t> Types);

} // namespace zx
