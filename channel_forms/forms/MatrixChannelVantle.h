#pragma once
// The matrix strip of a console with branded (Tamblor) processing: the matrix strip with the
// processing view switch below its inserts and the shorter branded output frame below that, its
// mute on the surface's fader section.
#include "channel_forms/forms/MatrixChannel.h"

namespace zx {

class TMatrixChannelVantleForm : public TMatrixChannelForm {
public:
    explicit TMatrixChannelVantleForm(TComponent* AOwner);

    void FormCreate(TObject* Sender) override;
    // The fader section's mute key of Strip drives the fader frame's mute; it lets go for the
    // master group and its legs when the console mutes them from its master section.
    void AssignChannelMute(int32_t Surface, int32_t Strip) override;
    // A group's or buss leg's fader is bound again before it goes on the surface: to the channel's
    // send to the aux on the faders while aux-to-faders takes it, else to its own fader.
    void AssignChannelFader(int32_t Surface, int32_t Strip) override;
};

} // namespace zx
