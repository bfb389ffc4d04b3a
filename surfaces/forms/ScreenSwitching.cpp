/*
 * Switches the centre screen by rewriting the shared screen-switch state, showing or hiding
 * surface forms 0 and 3, and refreshing the key lamps last or nearly so. The two functions set the
 * bar buttons and MasterVisible to opposite values, so a flag added to one usually needs its
 * counterpart in the other. In single-screen mode neither hides a surface form; the chosen one is
 * raised instead.
 */
#include "surfaces/forms/ScreenSwitching.h"

#include <cstdint>

#include "surfaces/ScreenSwitching.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/SurfaceForm.h"
#include "ui/ConfirmForms.h"

namespace zx {

namespace {
void ShowForm(int32_t Surface, bool Show) {
    if (TSurfaceForm* f = SurfaceFormOf(Surface)) {
        if (Show) {
            f->Show();
            if (ScreenSwitchState().SingleScreenMode) f->BringToFront();
        } else {
            f->Hide();
        }
    }
}
} // namespace

void ShowMasterScreen() {
    auto& s = ScreenSwitchState();
    if (!s.ScreenSelectVisible && !s.SingleScreenMode && !s.OverviewVisible) return;
    s.BarSurfaceButton = false;
    s.BarMasterButton = true;
    s.SelectedScreen = -1;
    if (!s.SingleScreenMode) {
        ShowForm(0, false);
        ShowForm(3, false);
    }
    s.SurfaceScreenButtons[0] = s.SurfaceScreenButtons[3] = false;
    s.ScreenSelectVisible = false;
    s.OverviewVisible = false;
    SurfaceAssignerState().MasterVisible = true;
    s.MasterScreenButton = true;
    UpdateScreenSwitchLeds();
    s.FurtherButtons = {false, false};
    // An open confirmation is raised again so that the switch does not leave it covered.
    if (tConfirmForm* confirm = ConfirmFormsGlobals().ConfirmForm) confirm->BringToFront();
}

void ShowSurfaceScreen(int32_t Index) {
    auto& s = ScreenSwitchState();
    // Any index but 3 falls back to 0: index 1 shows surface 0 and, outside single-screen mode,
    // hides 3.
    const int32_t shown = Index == 3 ? 3 : 0, other = shown == 3 ? 0 : 3;
    s.BarMasterButton = false;
    s.BarSurfaceButton = true;
    s.MasterScreenButton = false;
    if (!s.SingleScreenMode) s.ScreenSelectVisible = true;
    ShowForm(shown, true);
    s.SurfaceScreenButtons[size_t(shown)] = true;
    AssignSurfaceChannelSwitches(shown);
    if (!s.SingleScreenMode) ShowForm(other, false);
    s.SurfaceScreenButtons[size_t(other)] = false;
    SurfaceAssignerState().MasterVisible = false;
    s.ShownSurface = shown;
    s.ScreenSelectButtons = {shown == 0, shown != 0};
    s.OverviewVisible = false;
    UpdateScreenSwitchLeds();
}

} // namespace zx
