#pragma once
// What the touch forms use of the console settings and lock, the control surfaces and the
// expanded forms: the style-sheet switch, the sections that live security protects, the
// console's screen forms, the DPI scaling of the expanded forms, and hooks into the keypads
// and the touch-turn encoder. The console lock state is ControllerSettings().ConsoleLockState
// and the pop-ups' display time Globals().MessagePopupTime.
#include <array>
#include <cstdint>
#include <functional>

namespace zx {

class TComponent;
class TCustomForm;

// Console lock states (ControllerSettings().ConsoleLockState).
constexpr uint8_t LockSetup = 0;
constexpr uint8_t LockLiveSecurity = 1;
constexpr uint8_t LockLocked = 2;

struct tTouchServices {
    // Console option: the touch forms read "stylesheet.ini" (else the built-in defaults).
    bool StyleSheetOption = false;
    // The sections 0..31 that may not be changed in the live security state (bit s = section s).
    uint32_t LiveSecuritySections = 0;
    // The console's main screen form, or none (not owned), and its flags that say a synthetic
    // left button down or up was sent.
    TCustomForm* MainScreenForm = nullptr;
    bool MouseDownSent = false;
    bool MouseUpSent = false;
    // The console's screen forms: 0 the main screen, 1..3 the surface screens (not owned).
    std::array<TCustomForm*, 4> SurfaceScreenForms{};
    // Pixels per inch of the expanded forms' scaling; 96, which nothing changes.
    int32_t PixelsPerInch = 96;
};
tTouchServices& TouchServices();

// Calls into subsystems above the touch toolkit. Unregistered hooks do nothing (and the log
// says so once).
struct tTouchHooks {
    // Closes the on-screen keypads that serve edit boxes of the form.
    std::function<void(TCustomForm* Form)> CloseKeyPads;
    // Releases the touch-turn encoder when it drives a control owned by the form or by one of
    // its components; registered while a touch turner exists.
    std::function<void(TComponent* Form)> TouchTurnerRelease;
};
tTouchHooks& TouchHooks();

// Settings, screens and hooks back to their start-up values (used by tests).
void ResetTouchServices();

// MulDiv(n, PixelsPerInch, 96): n itself.
int32_t ScaleForDPI(int32_t n);

} // namespace zx
