#pragma once
// Input delivered the way the window system delivers it: touches, mouse and keys at a point
// of a window. Tests drive forms with it; touches passed on as mouse input use SendMouseInput.
#include <cstdint>

#include "platform/widgets/Controls.h"

namespace zx {

enum class TTouchAction : uint8_t { Down, Move, Up };
enum class TMouseAction : uint8_t { Down, Move, Up, DoubleClick };

// A touch at (X, Y) of Target's client area (a window-less control's point goes to its
// container's window). Moves and ups go to the window that took the touch. Shift: the keys
// held with it (ssShift, ssCtrl, ssAlt).
void SimulateTouch(TControl& Target, TTouchAction Action, int32_t X, int32_t Y, uint32_t PointerId = 1,
                   TShiftState Shift = 0);
// The mouse at (X, Y) of Target's client area; moves and ups go to the window that took the press.
void SimulateMouse(TControl& Target, TMouseAction Action, TMouseButton Button, int32_t X, int32_t Y,
                   TShiftState Shift = 0);
// A mouse wheel turned by Delta (120 a notch; up is positive) with the pointer at (X, Y) of
// Target's client area, to the window there.
void SimulateWheel(TControl& Target, int32_t X, int32_t Y, int32_t Delta);
// A key pressed in a window (Key is a key code, Char the 8-bit character it types, if any).
void SimulateKey(TWinControl& Target, uint16_t Key, char Char = 0, TShiftState Shift = 0);
// A typed character for a window, as the keyboard's character message brings it (8 is a
// backspace): its key-press handlers see it first, then an edit box takes it.
void SendCharMessage(TWinControl& Target, char Char);
// The same, queued for the main thread (dropped when the window is gone by then).
void PostCharMessage(TWinControl& Target, char Char);
// A key-down queued for a window; with ssShift the keyboard state shows Shift held while the
// window handles it.
void PostKeyDown(TWinControl& Target, uint16_t Key, TShiftState Shift = 0);
// Left-button mouse input at a screen point, to whatever window is there; false when no
// window is there.
bool SendMouseInput(TMouseAction Action, TPoint Screen);

} // namespace zx
