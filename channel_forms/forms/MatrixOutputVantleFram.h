#pragma once
// The output section of the branded matrix strip: the matrix output section 42 pixels shorter
// (the processing view switch takes that room above it), with shorter meters and a black and a
// white sub symbol, of which the black one is used.
#include "channel_forms/forms/MatrixOutputFram.h"

namespace zx {

inline constexpr int32_t VantleOutputFrameTop = 427;
inline constexpr int32_t VantleOutputFrameWidth = 140;
inline constexpr int32_t VantleOutputFrameHeight = 342;

class TMatrixOutputVantleFrame : public TMatrixOutputFrame {
public:
    explicit TMatrixOutputVantleFrame(TComponent* AOwner);

    tVMeter32 *&LeftMatrixMeter = Meters[olLeft], *&CentreMatrixMeter = Meters[olCentre],
              *&RightMatrixMeter = Meters[olRight], *&SurroundMatrixMeter = Meters[olSurround],
              *&SurroundRMatrixMeter = Meters[olSurroundR], *&SubMatrixMeter = Meters[olSub];
};

} // namespace zx
