/*
 * Ties a drawn control to a controller: the constructor joins the tally list and sets the
 * control's tag, and the destructor undoes both. If the controller goes first, ControlDestroyed
 * drops the pointer, so later refreshes and the destructor touch nothing of it.
 */
#include "ui/ControlTally.h"

#include <cmath>

#include "foundation/Controller.h"
#include "ui/Indicators32.h"
#include "ui/Sliders32.h"

namespace zx {

tControlTally::tControlTally(tIndicator32& Control, tController& Controller, const std::string& OwnerName)
    : FControl(Control), FController(&Controller), FOwnerName(OwnerName) {
    FController->Tallys->AddObject(this);
    FControl.TagController = FController;
}

tControlTally::~tControlTally() {
    if (!FController) return;
    if (FController->Tallys) FController->Tallys->RemoveObject(this);
    if (FControl.TagController == FController) FControl.TagController = nullptr;
}

void tControlTally::SetValue(float Value) {
    // A rotary takes the float as it is. std::lround has no usable result for NaN or infinity, so
    // those show as 0.
    if (dynamic_cast<tRotary32*>(&FControl)) FControl.SetCurveValue(Value);
    else FControl.SetValue(std::isfinite(Value) ? static_cast<int32_t>(std::lround(Value)) : 0);
}

void tControlTally::RefreshValue() {
    if (FController) SetValue(FController->OutputValue);
}

void tControlTally::ControlDestroyed(tRTControl& Control) {
    if (&Control != FController) return;
    FController = nullptr;
    FControl.TagController = nullptr;
}

std::string tControlTally::ControlName() const { return FControl.Name(); }

} // namespace zx
