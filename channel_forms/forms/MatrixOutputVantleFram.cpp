#include "channel_forms/forms/MatrixOutputVantleFram.h"

namespace zx {

namespace {
// The view switch above the frame is this much of the plain frame's height.
constexpr int32_t MatrixVantleRaise = 42;
} // namespace

TMatrixOutputVantleFrame::TMatrixOutputVantleFrame(TComponent* AOwner)
    : TMatrixOutputFrame(AOwner, "MatrixOutputVantleFrame", VantleOutputFrameWidth, MatrixVantleRaise) {}

} // namespace zx
