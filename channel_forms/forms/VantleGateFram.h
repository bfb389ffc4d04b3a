#pragma once
// The gate section of the branded (Tamblor) processing view: the standard gate section bound to
// the Tamblor gate module, with the Tamblor insert position key at its foot.
#include "channel_forms/forms/DynamicsFrames.h"

namespace zx {

class TVantleGateFrame : public TGateFrame {
public:
    explicit TVantleGateFrame(TComponent* AOwner);

    // Six states (0..5); its touch and value handlers are the strip's.
    tPXButton32* VantlePositionButton = nullptr;
};

} // namespace zx
