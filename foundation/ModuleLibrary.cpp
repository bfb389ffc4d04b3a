#include "foundation/ModuleLibrary.h"

namespace zx {

namespace {
TModuleTypeDefinitionFunc& Provider() {
    static TModuleTypeDefinitionFunc provider;
    return provider;
}
} // namespace

void SetModuleTypeDefinitionProvider(TModuleTypeDefinitionFunc provider) { Provider() = std::move(provider); }

tModuleLibrary* ModuleTypeDefinition(uint8_t ModuleType, uint8_t Variant) {
    return Provider() ? Provider()(ModuleType, Variant) : nullptr;
}

} // namespace zx
