#pragma once
// Registers what the console's service settings tell the windows that show them.

namespace zx {

void RegisterServiceFormLinks();

} // namespace zx
