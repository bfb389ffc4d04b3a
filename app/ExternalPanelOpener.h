#pragma once
// Registers the opener of the forms the external control panel opens.

namespace zx {

void RegisterExternalPanelOpener();

} // namespace zx
