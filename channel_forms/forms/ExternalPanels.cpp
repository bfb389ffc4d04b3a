/*
 * Helpers for the external object panels: one widens a control's touch area, one finds the surface
 * section behind a number, and one makes a caption label with its look and no touch rectangle.
 */
#include "channel_forms/forms/ExternalPanels.h"

#include "surfaces/Surfaces.h"
#include "ui/FormControls.h"
#include "ui/Indicators32.h"

namespace zx {

void GrowTouchRect(tIndicator32& Control, int32_t Side, int32_t UpDown) {
    // Measured from the bounds at the time of the call, so it must be called again after the
    // control moves.
    const TRect r = Control.BoundsRect();
    Control.TouchRect = {r.Left - Side, r.Top - UpDown, r.Right + Side, r.Bottom + UpDown};
}

tChannelSection* SurfaceChannelSection(int32_t Surface) {
    tSurface* surface = GlobalSurface();
    return surface ? surface->GetChannelSection(Surface) : nullptr;
}

tPXLabel32* PanelText(TForm* Form, const std::string& Name, const std::string& Caption, int32_t Left, int32_t Top,
                      int32_t Width, int32_t Height) {
    auto* l = MakeControl<tPXLabel32>(Form, Name, Caption, Left, Top, Width, Height);
    l->SetColor(clNone);
    l->SetBorderSize(0);
    l->Font().SetColor(clSilver);
    l->Font().SetSize(7);
    l->SetAlignment(taCenter);
    l->TouchRect = {};
    return l;
}

} // namespace zx
