// The channel names keyboard opened for a channel strip: a form of the I/O windows, which the
// strips cannot name themselves.
#include "app/ChannelNamesOpener.h"

#include <algorithm>
#include <utility>

#include "channel_forms/forms/ChannelNamesCalls.h"
#include "io/forms/ChannelNamesForm.h"
#include "platform/widgets/Forms.h"

namespace zx {

namespace {

class tChannelNamesOpener : public tChannelNamesCalls {
public:
    TTouchForm* OpenChannelNames(TCustomForm& Owner, const TRect& Near, tChannel& Channel, int32_t WS,
                                 std::function<void()> OnClose) override {
        auto* form = CreateForm<TChannelNamesForm>(&Owner);
        form->SetChannel(&Channel, WS);
        // Right of what asked for it, at its height, kept on the desktop.
        const TPoint at = Owner.ClientToScreen({Near.Right + 2, Near.Top});
        const TRect desktop = DesktopRect();
        form->SetBounds(std::max(desktop.Left, std::min(at.X, desktop.Right - form->Width())),
                        std::max(desktop.Top, std::min(at.Y, desktop.Bottom - form->Height())), form->Width(),
                        form->Height());
        form->OnClose = [previous = form->OnClose, OnClose = std::move(OnClose)](TObject* Sender, TCloseAction& Action) {
            if (previous) previous(Sender, Action);
            Action = caFree;
            if (OnClose) OnClose();
        };
        form->Show();
        return form;
    }
};

} // namespace

void RegisterChannelNamesCalls() {
    static tChannelNamesOpener opener;
    tUpward<tChannelNamesCalls>::Register(&opener);
}

} // namespace zx
