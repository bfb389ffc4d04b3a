#pragma once
// Registers what the links and the main window do for the macros: meter levels that meet
// conditions, the console network's audio-master events and a macro's file loads.

namespace zx {

void RegisterMacroLinks();

} // namespace zx
