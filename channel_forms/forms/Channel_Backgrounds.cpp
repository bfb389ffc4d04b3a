// The strip form's frame backgrounds by channel kind, brightness and assignment.
#include "channel_forms/forms/Channel.h"

#include <memory>

#include "channel_forms/forms/AuxOutputFram.h"
#include "channel_forms/forms/Backgrounds.h"
#include "channel_forms/forms/BussTrimFram.h"
#include "channel_forms/forms/CGChannel.h"
#include "channel_forms/forms/ChannelMeterFrame.h"
#include "channel_forms/forms/InputFrames.h"
#include "channel_forms/forms/MatrixOutputFram.h"
#include "ui/FaderFrame.h"
#include "ui/Indicators32.h"

namespace zx {

namespace {

// The kinds of the socket channels' ranges share one background each.
constexpr int32_t SocketInKinds = 27, SocketOutKinds = 77, LastSocketKind = 126, LastStripKind = 24, AnyKind = 255;

// The first background bevel of Component or of the frames inside it.
tPXBevel32* FindBackgroundBevel(TComponent& Component) {
    // The test runs on the component itself before any descent, so a bevel passed in directly is
    // found too. Only frames are searched further, depth first in component order; any other
    // component ends its branch with null.
    if (auto* b = dynamic_cast<tPXBevel32*>(&Component); b && b->Name() == "BackgroundBevel") return b;
    if (!dynamic_cast<TFrame*>(&Component)) return nullptr;
    for (int32_t i = 0; i < Component.ComponentCount(); ++i)
        if (tPXBevel32* b = FindBackgroundBevel(*Component.Components(i))) return b;
    return nullptr;
}

// These casts also match classes derived from the listed frames.
bool AlwaysBright(const TComponent& C) {
    return dynamic_cast<const TInputFrame*>(&C) || dynamic_cast<const TBussTrimFrame*>(&C) ||
           dynamic_cast<const TBussRoutingFrame*>(&C) || dynamic_cast<const TChannelMeterFrame*>(&C) ||
           dynamic_cast<const TCGFrame*>(&C) || dynamic_cast<const TAuxOutputFrame*>(&C) ||
           dynamic_cast<const TMatrixOutputFrame*>(&C);
}

} // namespace

void TChannelForm::SwitchFrameBackground(TComponent& Component, int32_t ID, bool Disabled, bool Assigned) {
    // 256 and up is the bright look of the kind in the low byte.
    const int32_t bright = ID >= 256 ? 256 : 0;
    // The socket ranges collapse to their first kind and the bright offset is added back
    // afterwards: ID 300 gives kind 44, which becomes 27, and ends as 283. Kinds 25, 26 and 127 to
    // 254 return here, leaving every background as it was.
    int32_t kind = ID >= 256 ? ID & 255 : ID;
    if (kind >= SocketInKinds && kind < SocketOutKinds) kind = SocketInKinds;
    else if (kind >= SocketOutKinds && kind <= LastSocketKind) kind = SocketOutKinds;
    else if (kind > LastStripKind && kind != AnyKind) return;
    ID = kind + bright;
    for (int32_t i = 0; i < Component.ComponentCount(); ++i) {
        TComponent& c = *Component.Components(i);
        const bool fader = dynamic_cast<const TFaderMuteFrame*>(&c) != nullptr;
        // This flag hides the outer offset of the same name, which is already part of ID by now. A
        // fader frame is forced bright and never takes the assigned look.
        const bool bright = fader || AlwaysBrightBackground || AlwaysBright(c) || Disabled;
        const bool assigned = !fader && Assigned;
        if (auto* frame = dynamic_cast<TFrame*>(&c); frame && frame->Color() == clBlack) continue;
        tPXBevel32* bevel = FindBackgroundBevel(c);
        if (!bevel || !bevel->Owner()) continue;
        // The lookup uses the name of the bevel's direct owner, which may be a frame nested inside
        // c. The bevel gets its own copy of the bitmap, and a null result keeps its present
        // background.
        if (TBitmap32* b = GetFormBackground(bevel->Owner()->Name(), ID, bevel->Height(), bright, assigned))
            bevel->SetBackground(std::make_shared<TBitmap32>(*b));
    }
}

} // namespace zx
