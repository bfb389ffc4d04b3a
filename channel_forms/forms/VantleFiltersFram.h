#pragma once
// The filter section of the branded (Tamblor) processing view: the standard filter section bound
// to the Tamblor filters module.
#include "channel_forms/forms/InputFrames.h"

namespace zx {

class TVantleFiltersFrame : public TFiltersFrame {
public:
    explicit TVantleFiltersFrame(TComponent* AOwner);
};

} // namespace zx
