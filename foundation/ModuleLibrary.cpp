#include "foundation/ModuleLibrary.h"

#include <utility>

#include "platform/UnitState.h"

namespace zx {

namespace {
TModuleTypeDefinitionFunc& Provider() {
    static TModuleTypeDefinitionFunc provider;
    return provider;
}
} // namespace

TModuleTypeDefinitionFunc SetModuleTypeDefinitionProvider(TModuleTypeDefinitionFunc provider) {
    return std::exchange(Provider(), std::move(provider));
}

tModuleLibrary* ModuleTypeDefinition(uint8_t ModuleType, uint8_t Variant) {
    return Provider() ? Provider()(ModuleType, Variant) : nullptr;
}

[[maybe_unused]] const bool ResetRegistered = RegisterUnitReset("ModuleLibrary", [] { SetModuleTypeDefinitionProvider(nullptr); });

} // namespace zx
