#pragma once
// The windows the diagnostics panel's remote protocol log buttons show, for the composition
// root.

namespace zx {

void RegisterDiagnosticsWindows();

} // namespace zx
