#pragma once
// The centre screen's state (the master view or a surface's channel view) and the screen
// switch LEDs of the master section and channel section 3 that show it.
#include <array>
#include <cstdint>

namespace zx {

struct tScreenSwitchState {
    // The console runs all its screens in one desktop window.
    bool SingleScreenMode = false;
    // The pop-ups of the screens form: the screen select and the overview.
    bool ScreenSelectVisible = false;
    bool OverviewVisible = false;
    // The main screen form's master-screen button (lit while the master view is up) and the two
    // further buttons the master view switches off.
    bool MasterScreenButton = true;
    std::array<bool, 2> FurtherButtons{};
    // The screen switch bar: master and surface buttons.
    bool BarMasterButton = true, BarSurfaceButton = false;
    // Each surface form's screen button (surfaces 0..3).
    std::array<bool, 4> SurfaceScreenButtons{};
    // The surface whose channel view is up (0 or 3), and the console-wide selected screen (-1
    // none).
    int32_t ShownSurface = 0;
    int32_t SelectedScreen = -1;
    // The screen-select pop-up's two buttons.
    std::array<bool, 2> ScreenSelectButtons{};
};
tScreenSwitchState& ScreenSwitchState();
void ResetScreenSwitchState();

// The LEDs from the screen state: with the master view up the master-screen switches are lit
// and the screen-assign switches dim; otherwise the master-screen switches are dim and the
// screen-assign switch of the side shown is lit (both dim while the overview is up).
void UpdateScreenSwitchLeds();

} // namespace zx
