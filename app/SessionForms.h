#pragma once
// Registers the console forms' side of a session change (tSessionFormCalls).

namespace zx {

void RegisterSessionFormCalls();

} // namespace zx
