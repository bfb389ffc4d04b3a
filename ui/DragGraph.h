#pragma once
// A drawn graph whose points a touch or the left mouse button drags: which point is held, where
// the touch last was and how far the last slide step went. Letting go drops the point and
// repaints; the graph says in Touch and Slide which point a touch takes and what a drag changes.
#include <cstdint>

#include "ui/Indicators32.h"

namespace zx {

class tDragGraph : public tIndicator32 {
public:
    using tIndicator32::tIndicator32;

    TPoint TouchPoint;
    int32_t TouchedIndex = -1;   // -1: no point held
    int32_t DragDistance = 0;    // pixels since the previous slide step

    void Release() override {
        tIndicator32::Release();
        if (TouchedIndex < 0) return;
        TouchedIndex = -1;
        PaintIfShown();
    }
    void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override {
        tIndicator32::MouseDown(Button, Shift, X, Y);
        if (UseMouse && IsVisible() && Button == mbLeft) Touch(X, Y);
    }
    void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override {
        tIndicator32::MouseMove(Shift, X, Y);
        if (UseMouse && IsVisible() && (Shift & ssLeft)) Slide(X, Y);
    }
    void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override {
        tIndicator32::MouseUp(Button, Shift, X, Y);
        if (UseMouse && IsVisible() && Button == mbLeft) Release();
    }

protected:
    void PaintIfShown() {
        if (IsVisible() && Canvas) Paint();
    }
};

} // namespace zx
