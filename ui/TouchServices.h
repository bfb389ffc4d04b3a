#pragma once
// What the touch forms use of the console settings and lock, the control surfaces and the
// expanded forms: the style-sheet switch, the sections that live security protects, the
// console's screen forms, the DPI scaling of the expanded forms, and the calls into the
// keypads and the touch-turn encoder. The console lock state is ControllerSettings().ConsoleLockState
// and the pop-ups' display time Globals().MessagePopupTime.
#include <array>
#include <cstdint>
#include <string>

#include "foundation/LiveSecurity.h"
#include "foundation/SessionState.h"
#include "foundation/Upward.h"

namespace zx {

class TComponent;
class TControl;
class TCustomForm;
class tIndicator32;
class tPXEdit32;
struct TRect;

// Console lock states (ControllerSettings().ConsoleLockState).
constexpr uint8_t LockSetup = 0;
constexpr uint8_t LockLiveSecurity = 1;
constexpr uint8_t LockLocked = 2;

struct tTouchServices {
    // Console option: the touch forms read "stylesheet.ini" (else the built-in defaults).
    bool StyleSheetOption = false;
    // The console's main screen form, or none (not owned), and its flags that say a synthetic
    // left button down or up was sent.
    TCustomForm* MainScreenForm = nullptr;
    bool MouseDownSent = false;
    bool MouseUpSent = false;
    // The console's screen forms: 0 the main screen, 1..3 the surface screens (not owned).
    std::array<TCustomForm*, 4> SurfaceScreenForms{};
    // Pixels per inch of the expanded forms' scaling; 96, which nothing changes.
    int32_t PixelsPerInch = 96;
    // Console setting: 1 when the screens are laid out taller than the monitor (forms then
    // keep themselves inside the screen's height, the keypad does not look at the monitor,
    // fader strips show their dB scale).
    uint8_t ScreenLayoutFlag = 0;
};
tTouchServices& TouchServices();

// Calls into the keypads above the touch toolkit. Unregistered, they do nothing and the log
// says so once (tUpward in foundation/Upward.h). The touch-turn encoder, which belongs to the
// control surfaces, has its own interface (ui/TouchTurnerCalls.h).
class tTouchCalls {
public:
    virtual ~tTouchCalls() = default;

    // Closes the on-screen keypads that serve edit boxes of the form.
    virtual void CloseKeyPads(TCustomForm* /*Form*/) { NoteUnregisteredCall("Touch.CloseKeyPads"); }
    // The keypad that edits label and cell texts: shown for an editor over Bounds (Flags 1:
    // above them), hidden when the editor goes.
    virtual void ShowTextKeypad(tPXEdit32* /*Editor*/, const TRect& /*Bounds*/, int32_t /*Flags*/) {
        NoteUnregisteredCall("Touch.ShowTextKeypad");
    }
    virtual void HideTextKeypad(tPXEdit32* /*Editor*/) { NoteUnregisteredCall("Touch.HideTextKeypad"); }
};
inline tTouchCalls& TouchCalls() { return tUpward<tTouchCalls>::Get(); }

// Settings and screens back to their start-up values (used by tests).
void ResetTouchServices();

// MulDiv(n, PixelsPerInch, 96): n itself.
int32_t ScaleForDPI(int32_t n);

} // namespace zx
