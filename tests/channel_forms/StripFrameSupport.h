#pragma once
// A strip form holding one section frame, as an owning strip does: the frame is its component,
// and binding the strip to a channel binds the frame's controls. Also the reference pictures of
// the section frames.
#include <string>

#include "channel_forms/forms/Channel.h"
#include "foundation/ControllerChanges.h"
#include "foundation/RTControls.h"
#include "platform/Bitmap32.h"
#include "platform/widgets/Input.h"
#include "tests/PictureSupport.h"
#include "tests/TestFoldersSupport.h"

namespace testsupport {

template <class TSection, class TStrip = zx::TChannelForm> class TFrameHostForm : public TStrip {
public:
    explicit TFrameHostForm(zx::TComponent* AOwner) : TStrip(AOwner) {
        this->SetName("FrameHostForm");
        // As a strip kind whose controls all take touches.
        this->AllowButtonTouch = true;
        this->AllowFaderTouch = true;
        Frame = zx::Make<TSection>(this);
        Frame->SetParent(this);
        Frame->SetLeft(0);
        Frame->SetTop(0);
    }
    TSection* Frame = nullptr;
};

inline std::string StripFramePicturesFolder() {
    return TestFolder("ZX_STRIP_FRAME_PICTURES_DIR", "../tests/channel_forms/strip_frame_pictures");
}

// The frame as drawn now against its reference picture (ZX_WRITE_STRIP_FRAME_PICTURES=1 writes
// the missing ones, to be reviewed by eye).
inline void ExpectFramePicture(zx::TWinControl& Frame, const std::string& Name) {
    // Drawn on its own window: the strip form may sit on a main form that is not shown.
    zx::TWinControl* host = Frame.Parent();
    zx::TWinControl* hostParent = host ? host->Parent() : nullptr;
    if (hostParent) host->SetParent(nullptr);
    if (host) host->Show();
    // Drawn afresh: changes made while the strip sat on a hidden form were never painted.
    Frame.Invalidate();
    const zx::TBitmap32 picture = Frame.Snapshot();
    if (hostParent) host->SetParent(hostParent);
    ExpectMatchesReference(picture, StripFramePicturesFolder() + Name + ".png",
                           picture.Width() * picture.Height() / 200, "ZX_WRITE_STRIP_FRAME_PICTURES");
}

// Queued controller changes reach the controls.
inline void SettleChanges() {
    zx::ProcessInputQueue();
    while (zx::ProcessControllerChanges()) {
    }
}

} // namespace testsupport
