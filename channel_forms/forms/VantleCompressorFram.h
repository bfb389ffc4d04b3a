#pragma once
// The compressor section of the branded (Tamblor) processing view: the standard compressor
// section bound to the Tamblor compressor module, without the standard-only marks, keys and
// knobs, and with the knobs of the compressor models that have no threshold and gain.
#include <cstdint>

#include "channel_forms/forms/DynamicsFrames.h"

namespace zx {

class TVantleCompressorFrame : public TCompressorFrame {
public:
    explicit TVantleCompressorFrame(TComponent* AOwner);

    tPXButton32* DynamicsModeTallyButton = nullptr;
    tPXBevel32* DynamicsModeBevel = nullptr;
    tRotary32* LimiterInputGain = nullptr;
    tPXLabel32* LimiterInputGainReadout = nullptr;
    tRotary32* LimiterOutputGain = nullptr;
    tPXLabel32* LimiterOutputGainReadout = nullptr;
    tRotary32* PeakReduction = nullptr;
    tPXLabel32* PeakReductionReadout = nullptr;
    tRotary32* LA2AGain = nullptr;
    tPXLabel32* LA2AGainReadout = nullptr;

    // The controls of the compressor model the mode tally holds.
    void DynamicsModeTallyButtonValueChange(TObject* Sender);
    // The model's colour on the section's top bevel ($BBGGRR; black for the others).
    static TColor ModelColour(int32_t Model);
};

} // namespace zx
