#pragma once
// A recording double of the touch toolkit's calls into the keypads and the touch-turn
// encoder (both interfaces), registered while it lives.
#include <functional>
#include <string>
#include <vector>

#include "foundation/Upward.h"
#include "tests/UpwardDoubles.h"
#include "ui/TouchServices.h"
#include "ui/TouchTurnerCalls.h"

namespace testsupport {

struct tTouchCallsDouble : zx::tTouchCalls, zx::tTouchTurnerCalls {
    zx::tUpwardOverride<zx::tTouchCalls> Registered{this};
    zx::tUpwardOverride<zx::tTouchTurnerCalls> TurnerRegistered{this};
    std::function<void(zx::TCustomForm*)> OnCloseKeyPads;
    std::function<void(zx::TComponent*)> OnTouchTurnerRelease;
    std::function<void(zx::tPXEdit32*, const zx::TRect&, int32_t)> OnShowTextKeypad;
    std::function<void(zx::tPXEdit32*)> OnHideTextKeypad;
    // The encoder: the control it drives is kept here; Assign and SetLCD are recorded.
    zx::TControl* TurnerControl = nullptr;
    zx::TControl* TurnerArea = nullptr;
    int AssignCount = 0;
    std::vector<std::string> LCD;

    void CloseKeyPads(zx::TCustomForm* f) override { Call(OnCloseKeyPads, f); }
    void TouchTurnerRelease(zx::TComponent* f) override { Call(OnTouchTurnerRelease, f); }
    void ShowTextKeypad(zx::tPXEdit32* e, const zx::TRect& r, int32_t Flags) override {
        Call(OnShowTextKeypad, e, r, Flags);
    }
    void HideTextKeypad(zx::tPXEdit32* e) override { Call(OnHideTextKeypad, e); }
    zx::TControl* TouchTurnerControl() override { return TurnerControl; }
    void TouchTurnerAssign(zx::TControl* Control, zx::TControl* Area) override {
        TurnerControl = Control;
        TurnerArea = Area;
        ++AssignCount;
    }
    void TouchTurnerSetLCD(const std::string& Title, const std::string& Name, const std::string& Line3,
                           const std::string& Line4) override {
        LCD = {Title, Name, Line3, Line4};
    }
};

} // namespace testsupport
