/*
 * Thin helpers over the platform's message box, cursor and window co-ordinates, plus a cached
 * screen resolution. The first request for the resolution reads it; later ones return the stored
 * values until ReadScreenResolution is called again or a unit reset empties the cache.
 */
#include "ui/WindowUtils.h"

#include "platform/widgets/Dialogs.h"
#include "platform/widgets/Forms.h"
#include "platform/UnitState.h"

namespace zx {

namespace {

struct tWindowUtilsGlobals {
    tScreenResolution Screen;
    bool Read = false;
};

tWindowUtilsGlobals& WindowUtilsGlobals() {
    static tWindowUtilsGlobals g;
    return g;
}

} // namespace

void ShowAttention(const std::string& Text) { MessageBox(Text, "Attention", mtWarning, mbOK); }

void WaitCursor() { SetScreenCursor(crHourGlass); }

void ArrowCursor() { SetScreenCursor(crDefault); }

void ReadScreenResolution() {
    // Takes only the monitor found for point (0, 0), not the combined area of several monitors.
    TRect desktop = Monitor(MonitorIndexAt({0, 0})).Bounds;
    WindowUtilsGlobals().Screen = {desktop.Width(), desktop.Height(), ScreenColourDepth()};
    WindowUtilsGlobals().Read = true;
}

const tScreenResolution& ScreenResolution() {
    if (!WindowUtilsGlobals().Read) ReadScreenResolution();
    return WindowUtilsGlobals().Screen;
}

void ClientToScreenRect(const TControl& Window, TRect& R) {
    TPoint o = Window.ClientOrigin();
    OffsetRect(R, o.X, o.Y);
}

void ScreenToClientRect(const TControl& Window, TRect& R) {
    // Both corners are converted before R is overwritten, as the second still needs the original
    // values.
    TPoint a = Window.ScreenToClient(R.TopLeft());
    TPoint b = Window.ScreenToClient(R.BottomRight());
    R = {a.X, a.Y, b.X, b.Y};
}

[[maybe_unused]] const bool WindowUtilsResetRegistered = RegisterUnitReset("WindowUtils", [] { WindowUtilsGlobals() = tWindowUtilsGlobals{}; });

} // namespace zx
