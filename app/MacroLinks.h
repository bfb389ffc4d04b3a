#pragma once
// Registers what the links and the main window do for the macros: meter levels that meet
// conditions, the console network's audio-master events, a macro's file loads and the macro
// list form.

namespace zx {

void RegisterMacroLinks();

} // namespace zx
