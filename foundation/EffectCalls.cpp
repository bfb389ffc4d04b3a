/*
 * Defines the null-returning fallback where tModule is a complete type, which destroying its
 * unique_ptr requires.
 */
#include "foundation/EffectCalls.h"

#include "foundation/Module.h"

namespace zx {

std::unique_ptr<tModule> tEffectCalls::CreateFXModule(tChannel& /*Channel*/, const tControlID& /*ID*/) {
    NoteUnregisteredCall("Effects.CreateFXModule");
    return nullptr;
}

} // namespace zx
