#pragma once
// The thirteen scope columns that the scope panels share ("input/trim" to "external"): what
// each column covers for each channel type, and its one-line description.

#include <cstdint>
#include <string>

namespace zx {

// Grid columns 2..14 of the recall and auto-update panels.
inline constexpr int32_t FirstScopeColumn = 2;
inline constexpr int32_t LastScopeColumn = 14;

// "" outside 2..14.
const char* ScopeColumnCaption(int32_t ACol);
// The module type that column ACol (2..14) stands for on channel type ChType; 0 none.
uint8_t ScopeColumnModuleID(int32_t ACol, uint8_t ChType, bool Theatre);
// The parameter a cell of column ACol shows for module type ModuleID; 0 the whole module.
uint8_t ScopeColumnParameter(int32_t ACol, uint8_t ModuleID);
// The module types the global, section and relative-change panels switch together for scope
// column Column (0..12 for scope columns 2..14); 0 outside.
uint32_t ScopeColumnGlobalMask(int32_t Column);
// Column is 0..12 for scope columns 2..14; Tamblor adds the branded processing's suffixes.
std::string ScopeColumnDescription(uint8_t ChType, int32_t Column, bool Tamblor);

} // namespace zx
