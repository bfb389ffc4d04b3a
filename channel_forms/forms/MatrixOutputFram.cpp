#include "channel_forms/forms/MatrixOutputFram.h"

namespace zx {

namespace {
constexpr int32_t MatrixFrameWidth = 85;
}

TMatrixOutputFrame::TMatrixOutputFrame(TComponent* AOwner)
    : TOutputSectionFrame(AOwner, "MatrixOutputFrame", MatrixFrameWidth, false) {}

void TMatrixOutputFrame::PositionMeters(uint8_t stMode, bool OffsetMono) {
    PlaceMeters(stMode, OffsetMono, RetainUnusedMeters);
}

} // namespace zx
