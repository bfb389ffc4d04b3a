#include "channel_forms/forms/ExternalPanels.h"

#include "surfaces/Surfaces.h"
#include "ui/Indicators32.h"

namespace zx {

void GrowTouchRect(tIndicator32& Control, int32_t Side, int32_t UpDown) {
    const TRect r = Control.BoundsRect();
    Control.TouchRect = {r.Left - Side, r.Top - UpDown, r.Right + Side, r.Bottom + UpDown};
}

tChannelSection* SurfaceChannelSection(int32_t Surface) {
    tSurface* surface = GlobalSurface();
    return surface ? surface->GetChannelSection(Surface) : nullptr;
}

} // namespace zx
