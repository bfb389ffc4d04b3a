#pragma once
// The windows the console lock changes when its mode or its restrictions change, for the
// composition root.

namespace zx {

void RegisterConsoleLockForms();

} // namespace zx
