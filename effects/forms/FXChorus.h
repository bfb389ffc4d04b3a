/*
 * Holds the chorus panel's controls, which the constructor builds and the surface row, display
 * texts and readout handlers then reach through these pointers.
 */
#pragma once
// The chorus programs' panel: delay, modulation depth and width.
#include <array>
#include <cstdint>
#include <string>

#include "effects/forms/FXChannel.h"

namespace zx {

class TFXChorusForm : public TFXChannelForm {
public:
    explicit TFXChorusForm(TComponent* AOwner);

    tRotary32* FXDelay = nullptr;
    tPXLabel32* FXDelayReadout = nullptr;
    tPXLabel32* FXDelayReadoutLabel = nullptr;
    tRotary32* FXModDepth = nullptr;
    tPXLabel32* FXModDepthReadout = nullptr;
    tPXLabel32* FXModDepthReadoutLabel = nullptr;
    // Marked by fixed mono and stereo captions instead of a readout, so no value handler goes with
    // it.
    tRotary32* FXWidth = nullptr;
    tVMeter32* InputMeter = nullptr;
    tVMeter32* RightInputMeter = nullptr;

    void AssignModuleControllers(int32_t Surface) override;
    void GetControllerLCDText(uint32_t ControlID, std::array<std::string, 3>& Texts, uint32_t& Colour) override;
    void FXDelayReadoutValueChange(TObject* Sender);
    void FXModDepthReadoutValueChange(TObject* Sender);
};

} // namespace zx
