#pragma once
// Commands that change which modules and controllers of one stored snapshot a recall touches.

#include <cstdint>

namespace zx {

class tCommandList;

inline constexpr uint16_t RecallScopeCommandSection = 1814;
inline constexpr uint16_t rsModuleRecallScope = 1;
inline constexpr uint16_t rsControllerRecallScope = 3;

// Index: snapshot position. Value: target (bits 16-31: 0 all, 1-255 main channel type,
// 256 and above a channel ID), module type (bits 8-15), in scope (bit 0).
void ModuleRecallScopeCommand(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool Notify);
// Index: snapshot position (bits 0-15) and target (bits 16-31). Value: parameter, module
// and band (bits 0-23), in scope (bit 24).
void ControllerRecallScopeCommand(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool Notify);

void RegisterRecallScopeCommands();

} // namespace zx
