/*
 * Passes each definition lookup on to the DefinitionCalls interface and returns its answer
 * unchanged.
 */
#include "foundation/ModuleLibrary.h"

#include "foundation/DefinitionCalls.h"

namespace zx {

tModuleLibrary* ModuleTypeDefinition(uint8_t ModuleType, uint8_t Variant) {
    return DefinitionCalls().ModuleTypeDefinition(ModuleType, Variant);
}

} // namespace zx
