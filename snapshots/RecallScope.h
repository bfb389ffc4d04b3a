#pragma once
// Commands that change which modules and controllers of one stored snapshot a recall, an
// auto-update or an inheriting ripple touches.

#include <cstdint>

#include "foundation/Listeners.h"

namespace zx {

class tCommandList;

inline constexpr uint16_t RecallScopeCommandSection = 1814;
inline constexpr uint16_t rsModuleRecallScope = 1;
inline constexpr uint16_t rsControllerRecallScope = 3;
inline constexpr uint16_t rsCopyRecallScope = 11;

inline constexpr uint16_t UpdateScopeCommandSection = 1815;
inline constexpr uint16_t usModuleUpdateScope = 2;
inline constexpr uint16_t usControllerUpdateScope = 4;
inline constexpr uint16_t usModuleInheritScope = 5;
inline constexpr uint16_t usControllerInheritScope = 6;
inline constexpr uint16_t usCopyUpdateScope = 12;

// Index: snapshot position. Value: target (bits 16-31: 0 all, 1-255 main channel type,
// 256 and above a channel ID), module type (bits 8-15), in scope (bit 0).
void ModuleRecallScopeCommand(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool Notify);
// Index: snapshot position (bits 0-15) and target (bits 16-31). Value: parameter, module
// and band (bits 0-23), in scope (bit 24).
void ControllerRecallScopeCommand(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool Notify);
// Index: destination snapshot, Value: source snapshot. Copies the misc scope buttons and the
// recall bits of modules and controllers (controllers paired by position).
void CopyRecallScopeCommand(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool Notify);

// The same three for the auto-update scope; the copy leaves the misc scope alone.
void ModuleUpdateScopeCommand(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool Notify);
void ControllerUpdateScopeCommand(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool Notify);
void CopyUpdateScopeCommand(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool Notify);

// Index -1, -2, ...: an alias; otherwise a snapshot position with the target in Value bits
// 16-31. Value: module type (bits 8-15), inherits (bit 0), all players (bit 7).
void ModuleInheritScopeCommand(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool Notify);
// Index as the controller recall command. Value: controller (bits 0-23), inherits (bit 24),
// all players (bit 31).
void ControllerInheritScopeCommand(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool Notify);

// A recall or auto-update scope stored in the snapshot at a list position changed (-1: the
// global scope, which every snapshot reads): the open scope panels read their values again.
tListenerList<int32_t>& ScopeChanges();

void RegisterRecallScopeCommands();
void RegisterUpdateScopeCommands();

} // namespace zx
