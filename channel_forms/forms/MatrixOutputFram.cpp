/*
 * Builds the matrix output section with a given width and raise, and hands meter placement on
 * together with the frame's choice of keeping unused meters.
 */
#include "channel_forms/forms/MatrixOutputFram.h"

namespace zx {

namespace {
constexpr int32_t MatrixFrameWidth = 85;
}

TMatrixOutputFrame::TMatrixOutputFrame(TComponent* AOwner)
    : TMatrixOutputFrame(AOwner, "MatrixOutputFrame", MatrixFrameWidth, 0) {}

TMatrixOutputFrame::TMatrixOutputFrame(TComponent* AOwner, const char* Name, int32_t Width, int32_t Raise)
    : TOutputSectionFrame(AOwner, Name, Width, false, Raise) {}

void TMatrixOutputFrame::PositionMeters(uint8_t stMode, bool OffsetMono) {
    PlaceMeters(stMode, OffsetMono, RetainUnusedMeters);
}

} // namespace zx
