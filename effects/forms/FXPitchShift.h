#pragma once
// The pitch programs' panel (octave down, thickeners, unison): the left and right ratios and
// the mix.
#include <array>
#include <cstdint>
#include <string>

#include "effects/forms/FXChannel.h"

namespace zx {

class TFXPitchShiftForm : public TFXChannelForm {
public:
    explicit TFXPitchShiftForm(TComponent* AOwner);

    tRotary32* FXPitchLeft = nullptr;
    tPXLabel32* FXPitchLeftReadout = nullptr;
    tRotary32* FXPitchRight = nullptr;
    tPXLabel32* FXPitchRightReadout = nullptr;
    tRotary32* FXMix = nullptr;
    tPXLabel32* FXMixReadout = nullptr;
    tVMeter32* InputMeter = nullptr;
    tVMeter32* RightInputMeter = nullptr;

    // Both pitch rotaries span the ratio range of the program's own response.
    void SetChannel(tChannel* aChannel) override;
    void AssignModuleControllers(int32_t Surface) override;
    void GetControllerLCDText(uint32_t ControlID, std::array<std::string, 3>& Texts, uint32_t& Colour) override;
    // The ratio, with three decimals.
    void FXPitchReadoutValueChange(TObject* Sender);
};

} // namespace zx
