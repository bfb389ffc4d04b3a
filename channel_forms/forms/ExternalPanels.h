#pragma once
// What the external object panels share, whichever library holds them: a control's touch
// rectangle grown round it, the surface section their surface rows go to, and their expanded
// view.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/widgets/Forms.h"

namespace zx {

class tChannelSection;
class tIndicator32;
class tPXLabel32;

// The control's touch rectangle: its bounds grown by Side at the left and right and by UpDown
// above and below.
void GrowTouchRect(tIndicator32& Control, int32_t Side, int32_t UpDown);
// A caption of a panel: silver 7-point text centred on no background, taking no touch.
tPXLabel32* PanelText(TForm* Form, const std::string& Name, const std::string& Caption, int32_t Left, int32_t Top,
                      int32_t Width, int32_t Height = 12);
// The channel section of a surface; null without a surface.
tChannelSection* SurfaceChannelSection(int32_t Surface);

// Opens the panel's expanded view just above it, or closes the open one. Flags remembers per
// screen whether the view is wanted: a view closed on its own (not with its panel) is not.
template <class TView, class TPanel, size_t N>
void ToggleExpandedView(TPanel& Panel, TView*& View, std::array<bool, N>& Flags) {
    bool& open = Flags[Panel.nWS % N];
    if (View) {
        View->Close();
    } else {
        auto* view = CreateForm<TView>(Panel.Owner());
        View = view;
        view->SetVarPointer(&View);
        view->SetParent(Panel.Parent());
        view->nWS = Panel.nWS;
        view->SetBounds(Panel.Left(), Panel.Top() - view->Height(), view->Width(), view->Height());
        view->OnClose = [view, &Flags, &Panel, prior = view->OnClose, panel = Panel.AliveToken()](TObject* S,
                                                                                                  TCloseAction& A) {
            if (prior) prior(S, A);
            if (!panel.expired() && !Panel.Closing) Flags[view->nWS % N] = false;
        };
        view->SetChannel(Panel.Channel);
        view->Show();
    }
    open = View != nullptr;
}

} // namespace zx
