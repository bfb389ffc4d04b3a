#pragma once
// The static module definitions: one record per module type and variant, with its controller
// definitions in creation order. Built on first use and kept for the whole run.
#include <cstdint>
#include <vector>

#include "foundation/ModuleLibrary.h"

namespace zx {

// The static definition of (module type, variant); null for a pair that has none. Module types
// 3 and 33 are built at run time and type 21 belongs to the effects, so they are never found here.
tModuleLibrary* StaticModuleDefinition(uint8_t ModuleType, uint8_t Variant);

// Every static definition once, in table order (a definition that answers several variants
// appears once).
std::vector<tModuleLibrary*> StaticModuleDefinitions();

} // namespace zx
