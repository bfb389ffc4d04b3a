#pragma once
// What the external object panels share, whichever library holds them: a control's touch
// rectangle grown round it, and the surface section their surface rows go to.
#include <cstdint>

namespace zx {

class tChannelSection;
class tIndicator32;

// The control's touch rectangle: its bounds grown by Side at the left and right and by UpDown
// above and below.
void GrowTouchRect(tIndicator32& Control, int32_t Side, int32_t UpDown);
// The channel section of a surface; null without a surface.
tChannelSection* SurfaceChannelSection(int32_t Surface);

} // namespace zx
