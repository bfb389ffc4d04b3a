/*
 * This default is defined here because returning a unique_ptr of tModule needs the complete type.
 */
#include "foundation/ExternalCalls.h"

#include "foundation/Module.h"

namespace zx {

std::unique_ptr<tModule> tExternalCalls::CreateExternalModule(tChannel& /*Channel*/, const tControlID& /*ID*/) {
    NoteUnregisteredCall("External.CreateExternalModule");
    return nullptr;
}

} // namespace zx
