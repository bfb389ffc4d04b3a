#pragma once
// The global scope: per channel type, the module types and parameters that any recall or
// auto-update may touch at all. It lives in the channel groups.

#include <cstdint>
#include <string>

#include "foundation/Group.h"

namespace zx {

class tCommandList;

inline constexpr uint16_t GlobalScopeCommandSection = 1810;
inline constexpr uint16_t gsRecallModuleScope = 1;
inline constexpr uint16_t gsUpdateModuleScope = 2;
inline constexpr uint16_t gsRecallControllerScope = 3;
inline constexpr uint16_t gsUpdateControllerScope = 4;

// The branded processing module types follow the standard ones they stand in for.
uint32_t SyncTamblorModuleBits(uint32_t ModuleTypes);

// Index: a channel type (27..76 every input device type, 77..126 every output device type).
// Sub-IDs 1 and 2: Value is the new recall or auto-update module-type set.
void GlobalScopeCommand(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool Notify);
// Sub-IDs 3 and 4: the new recall or auto-update parameter set.
void GlobalControllerScopeCommand(uint16_t SubID, int32_t Index, const tByteSet256& Parameters, bool Notify);
// The same with the set as it arrives as command data (exactly 32 bytes, else refused).
void GlobalScopeDataCommand(tCommandList*, uint16_t SubID, int32_t Index, const std::string& Data, bool Notify);

void RegisterGlobalScopeCommands();

} // namespace zx
