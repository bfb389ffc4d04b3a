#pragma once
// The centre screen switched between the master view and a surface's channel view (command 920
// and the master-screen key).

#include <cstdint>

namespace zx {

// Does nothing unless the screen-select or overview pop-up is up or the console runs in one
// window.
void ShowMasterScreen();
// Surface 0 or 3 (any other index means 0) shows its channel view.
void ShowSurfaceScreen(int32_t Index);

} // namespace zx
