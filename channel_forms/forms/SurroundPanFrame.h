#pragma once
// The input strip's surround panner: the joystick (left-right and front-back), the LCR blend,
// the LFE level and the LFE routing key.
#include "ui/TouchFram.h"

namespace zx {

class tJoystick32;
class tPXBevel32;
class tPXButton32;
class tPXLabel32;
class tRotary32;
class tVSlider32;

class TSurroundPanFrame : public TTouchFrame {
public:
    explicit TSurroundPanFrame(TComponent* AOwner);

    tPXBevel32* BackgroundBevel = nullptr;
    tJoystick32* Joystick = nullptr;
    tPXLabel32* PanReadout = nullptr;
    tPXLabel32* PanFBReadout = nullptr;
    tVSlider32* PanFBSlider = nullptr;
    tRotary32* LCRBlend = nullptr;
    tPXLabel32* LCRBlendLabel = nullptr;
    tRotary32* SubLevel = nullptr;
    tPXLabel32* SubLevelReadout = nullptr;
    tPXLabel32* SubLevelLabel = nullptr;
    tPXButton32* SubRouteButton = nullptr;
    // PanFBReadout's colour as made; the pan readout shows in it too.
    TColor AssignedColour = 0;
};

} // namespace zx
