/*
 * Keeps an LCD's state in memory and has the bound window draw it; messages change the state
 * first, then the window redraws and repaints. The LCD and its window point at each other, and
 * neither side may be left pointing at a partner that has moved on.
 */
#include "surfaces/ScreenLCD.h"

namespace zx {

tScreenLCD::~tScreenLCD() {
    if (UIButton && UIButton->SurfaceLCD() == this) UIButton->SetSurfaceLCD(nullptr);
}

void tScreenLCD::SendMessage(const tSurfaceMessage& aMessage) {
    ApplyMessage(aMessage);
    if (!UIButton) return;
    UIButton->UpdateImage();
    UIButton->InvalidateImage();
}

void tScreenLCD::SetMeterCount(uint8_t aMeterCount) {
    const uint8_t old = MeterCount();
    tSurfaceLCD::SetMeterCount(aMeterCount);
    // Compares the count the base class actually kept, not the one asked for.
    if (old != MeterCount() && UIButton) UIButton->UpdateImage();
}

void tScreenLCD::SendMeterLevels() {
    MeterLevelsChanged = false;
    if (!UIButton) return;
    UIButton->UpdateMeters();
    UIButton->InvalidateMeters();
}

void tScreenLCD::SetUIButton(tScreenLCDView* View) {
    if (UIButton == View && (!View || View->SurfaceLCD() == this)) return;
    if (UIButton && UIButton->SurfaceLCD() == this) UIButton->SetSurfaceLCD(nullptr);
    // Reaches into the view's previous LCD before SetSurfaceLCD replaces the only link to it.
    if (View && View->SurfaceLCD() && View->SurfaceLCD() != this) View->SurfaceLCD()->UIButton = nullptr;
    UIButton = View;
    if (View) View->SetSurfaceLCD(this);
}

void tScreenLCD::Redraw() {
    if (!UIButton) return;
    UIButton->UpdateMeters();
    UIButton->InvalidateImage();
}

} // namespace zx
