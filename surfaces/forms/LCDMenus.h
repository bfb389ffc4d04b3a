#pragma once
// The LCD menu of a surface: while the surface's faders show the menu, its twelve channel LCDs
// name the fader functions and a press of an LCD's solo key (or a touch of the LCD's on-screen
// button) picks one. The surfaces' side of the fader-function model's calls lives here too.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/widgets/Controls.h"

namespace zx {

class TTimer;
class tIndicator32;

class tLCDMenu {
public:
    tLCDMenu(TComponent* Owner, int32_t Surface);
    ~tLCDMenu();
    tLCDMenu(const tLCDMenu&) = delete;
    tLCDMenu& operator=(const tLCDMenu&) = delete;

    void DisplayButtons();
    void RestoreButtons();
    void ButtonAction(int32_t nButton);
    void LCDButtonChange(TObject* Sender);
    void LCDRevertTimerEvent(TObject* Sender);

    uint8_t nSurface = 0;
    uint8_t CurrentLCDFunction = 0;
    TTimer* LCDRevertTimer = nullptr;   // owned by the owner, else by the menu
    int32_t LCDRevertTimeCount = 0;

private:
    // What an LCD button did before the menu took it, given back when the menu goes.
    struct tTakenButton {
        tIndicator32* Button = nullptr;
        TNotifyEvent OnChange;
        uint32_t MessageHeader = 0;
    };
    std::array<tTakenButton, 12> FTaken{};
    std::unique_ptr<TTimer> FOwnTimer;
};

// The menu open on a surface; null when its faders run another function.
tLCDMenu* SurfaceLCDMenu(int32_t Surface);

// The surfaces' windows answer the surface model's calls (the composition root).
void RegisterSurfaceFormCalls();

} // namespace zx
