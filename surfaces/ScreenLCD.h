#pragma once
// A channel LCD shown on the screen instead of a surface: every message it would send is
// applied to its own state, and the window bound to it draws that state again.
#include <cstdint>

#include "surfaces/SurfaceObjects.h"

namespace zx {

class tScreenLCD;

// The window that shows a screen LCD; the LCD knows it only through this.
class tScreenLCDView {
public:
    virtual ~tScreenLCDView() = default;
    virtual tScreenLCD* SurfaceLCD() const = 0;
    virtual void SetSurfaceLCD(tScreenLCD* LCD) = 0;
    // Draws the whole picture, or the meter area only, from the LCD's state.
    virtual void UpdateImage() = 0;
    virtual void UpdateMeters() = 0;
    // Repaints the whole window, or the meter area only, without erasing.
    virtual void InvalidateImage() = 0;
    virtual void InvalidateMeters() = 0;
};

class tScreenLCD : public tSurfaceLCD {
public:
    using tSurfaceLCD::tSurfaceLCD;
    ~tScreenLCD() override;

    // The window showing this LCD; null when none (not owned).
    tScreenLCDView* UIButton = nullptr;

    // Applied here instead of sent.
    void SendMessage(const tSurfaceMessage& aMessage) override;
    void SetMeterCount(uint8_t aMeterCount) override;
    void SendMeterLevels() override;
    // Peaks are drawn with the levels.
    void SendMeterPeaks() override {}

    // Binds both ways; the window and the LCD bound before let go of each other.
    void SetUIButton(tScreenLCDView* View);
    // The meters and the whole window again (the channel forms' meter service).
    void Redraw();
};

} // namespace zx
