#include "channel_forms/forms/AuxOutputVantleFram.h"

namespace zx {

namespace {
// The view switch above the frame is this much of the plain frame's height.
constexpr int32_t AuxVantleRaise = 42;
} // namespace

TAuxOutputVantleFrame::TAuxOutputVantleFrame(TComponent* AOwner)
    : TAuxOutputFrame(AOwner, "AuxOutputVantleFrame", VantleOutputFrameWidth, AuxVantleRaise) {}

} // namespace zx
