#pragma once
// The output section of the branded aux strip: the aux output section 42 pixels shorter (the
// processing view switch takes that room above it), with shorter meters and a black and a
// white sub symbol, of which the black one is used.
#include "channel_forms/forms/AuxOutputFram.h"
#include "channel_forms/forms/MatrixOutputVantleFram.h"

namespace zx {

class TAuxOutputVantleFrame : public TAuxOutputFrame {
public:
    explicit TAuxOutputVantleFrame(TComponent* AOwner);
};

} // namespace zx
