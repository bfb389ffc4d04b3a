#pragma once
// The window-bound helpers of the utilities: the attention box, the busy cursor, the screen
// resolution, and rectangles between a window's client and screen co-ordinates.
#include <cstdint>
#include <string>

#include "platform/widgets/Controls.h"
#include "platform/Graphics.h"

namespace zx {

// Modal message box over the main window: caption "Attention", the text, the warning icon.
void ShowAttention(const std::string& Text);
void WaitCursor();    // the hour-glass over every window
void ArrowCursor();   // back to the standard cursor

struct tScreenResolution {
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t ColourDepth = 0;   // bits per pixel
};
// Reads the desktop's resolution and colour depth into the globals.
void ReadScreenResolution();
// The values of the last ReadScreenResolution (read on first use).
const tScreenResolution& ScreenResolution();

// Offsets the rectangle by the screen position of the window's client origin.
void ClientToScreenRect(const TControl& Window, TRect& R);
// Converts both corners from screen to the window's client co-ordinates.
void ScreenToClientRect(const TControl& Window, TRect& R);

} // namespace zx
