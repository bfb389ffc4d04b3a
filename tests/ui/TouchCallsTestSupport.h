#pragma once
// A recording double of the touch toolkit's calls into the keypads and the touch-turn
// encoder, registered while it lives.
#include <functional>
#include <string>
#include <vector>

#include "tests/UpwardDoubles.h"
#include "ui/TouchServices.h"

namespace testsupport {

struct tTouchCallsDouble : zx::tTouchCalls {
    zx::tUpwardOverride<zx::tTouchCalls> Registered{this};
    std::function<void(zx::TCustomForm*)> OnCloseKeyPads;
    std::function<void(zx::TComponent*)> OnTouchTurnerRelease;
    std::function<void(zx::tPXEdit32*, const zx::TRect&, int32_t)> OnShowTextKeypad;
    std::function<void(zx::tPXEdit32*)> OnHideTextKeypad;
    // The encoder: the control it was last handed (what TouchTurnerControl answers) and the
    // last display written.
    zx::tIndicator32* TurnerControl = nullptr;
    zx::tIndicator32* TurnerArea = nullptr;
    std::vector<std::string> TurnerLCD;

    void CloseKeyPads(zx::TCustomForm* f) override { Call(OnCloseKeyPads, f); }
    void TouchTurnerRelease(zx::TComponent* f) override { Call(OnTouchTurnerRelease, f); }
    void ShowTextKeypad(zx::tPXEdit32* e, const zx::TRect& r, int32_t Flags) override {
        Call(OnShowTextKeypad, e, r, Flags);
    }
    void HideTextKeypad(zx::tPXEdit32* e) override { Call(OnHideTextKeypad, e); }
    void TouchTurnerAssign(zx::tIndicator32* Control, zx::tIndicator32* Area) override {
        TurnerControl = Control;
        TurnerArea = Area;
    }
    void TouchTurnerSetLCD(const std::string& Title, const std::string& Name, const std::string& Line3,
                           const std::string& Line4) override {
        TurnerLCD = {Title, Name, Line3, Line4};
    }
    zx::tIndicator32* TouchTurnerControl() override { return TurnerControl; }
};

} // namespace testsupport
