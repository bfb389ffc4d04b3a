#pragma once
// The trim, phase and delay section at the top of every output strip, with the tube controls a
// strip may show. The owning strip binds its controls by their headers; the frame only marks
// which delay readout the surface rotary drives and follows the input-safe tally.
#include <array>
#include <cstdint>

#include "ui/Indicators32.h"
#include "ui/Sliders32.h"
#include "ui/TouchFram.h"

namespace zx {

class TBussTrimFrame : public TTouchFrame {
public:
    explicit TBussTrimFrame(TComponent* AOwner);

    tRotary32* TrimGain = nullptr;
    tPXButton32* PhaseButton = nullptr;
    tPXLabel32* TrimGainReadout = nullptr;
    tPXButton32* DelayButton = nullptr;
    tPXLabel32* DelayLabel = nullptr;
    tRotary32* InputDelay = nullptr;
    tPXLabel32* DelaySamplesReadout = nullptr;
    tPXLabel32* SamplesLabel = nullptr;
    tPXLabel32* TrimLabel = nullptr;
    tPXLabel32* BussLabel = nullptr;
    tPXLabel32* BussNumberLabel = nullptr;
    tPXLabel32* DelayTotalReadoutLabel = nullptr;
    tPXLabel32* DelayTotalReadout = nullptr;
    tRotary32* InputDelayFine = nullptr;
    tPXBevel32* BackgroundBevel = nullptr;
    tPXButton32* InputSafeTallyButton = nullptr;
    tRotary32* InputTubeDrive = nullptr;
    tRotary32* InputTubeBias = nullptr;
    tPXButton32* InputTubeOnButton = nullptr;
    tPXBevel32* ExpandedBevel = nullptr;
    tPXLabel32* TrimdBLabel = nullptr;

    // The readouts' design looks: index 0 the samples readout's, 1 the total readout's (the
    // highlight of the delay on the surface rotary).
    std::array<TColor, 2> AssignedBorder1{}, AssignedBorder2{}, AssignedColour{};

    // Keeps the readouts' design looks, then shows no delay on the surface.
    void AfterConstruction();
    // Assigned: 0 no delay on the surface rotary, 1 the coarse delay, 2 the fine delay. The
    // readout of the delay on the rotary carries the highlight border.
    void SwitchDelayAssignment(int32_t Assigned);
    void InputSafeTallyButtonValueChange(TObject* Sender);
};

} // namespace zx
