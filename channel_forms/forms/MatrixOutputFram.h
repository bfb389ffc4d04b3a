#pragma once
// The output section of the matrix strips: the shared output section with the aux-sends key,
// long meters and the gang and safe keys held back; the solo strip may keep removed meters.
#include "channel_forms/forms/OutputSectionFrame.h"

namespace zx {

class TMatrixOutputFrame : public TOutputSectionFrame {
public:
    explicit TMatrixOutputFrame(TComponent* AOwner);

    tVMeter32 *&LeftMatrixLargeMeter = Meters[olLeft], *&CentreMatrixLargeMeter = Meters[olCentre],
              *&RightMatrixLargeMeter = Meters[olRight], *&SurroundMatrixLargeMeter = Meters[olSurround],
              *&SurroundRMatrixLargeMeter = Meters[olSurroundR], *&SubMatrixLargeMeter = Meters[olSub];
    // Set by a strip that shows removed meters again itself: they are hidden, not freed.
    bool RetainUnusedMeters = false;

    // Places the meters for stMode (once per mode); OffsetMono: a multi member's strip, whose
    // mono meter stays where it is.
    void PositionMeters(uint8_t stMode, bool OffsetMono);

protected:
    // Raise: the branded frame's shorter layout.
    TMatrixOutputFrame(TComponent* AOwner, const char* Name, int32_t Width, int32_t Raise);
};

} // namespace zx
