#pragma once
// The audio enhancer's panel: three bands (low compress, mid tube, high enhance), each with
// its drive and a listen key.
#include <array>
#include <cstdint>
#include <string>

#include "effects/forms/FXChannel.h"

namespace zx {

class TFXEnhancerForm : public TFXChannelForm {
public:
    explicit TFXEnhancerForm(TComponent* AOwner);

    tRotary32* EnLoFreq = nullptr;
    tPXLabel32* EnLoFreqReadout = nullptr;
    tPXLabel32* EnLoFreqReadoutLabel = nullptr;
    tRotary32* EnLoDrive = nullptr;
    tPXLabel32* EnLoDriveReadout = nullptr;
    tRotary32* EnMidFreq = nullptr;
    tPXLabel32* EnMidFreqReadout = nullptr;
    tPXLabel32* EnMidFreqReadoutLabel = nullptr;
    tRotary32* EnMidDrive = nullptr;
    tPXLabel32* EnMidDriveReadout = nullptr;
    tRotary32* EnCrossFreq = nullptr;
    tPXLabel32* EnCrossFreqReadout = nullptr;
    tPXLabel32* EnCrossFreqReadoutLabel = nullptr;
    tRotary32* EnHiDrive = nullptr;
    tPXLabel32* EnHiDriveReadout = nullptr;
    tRotary32* EnHiBoost = nullptr;
    tPXLabel32* EnHiBoostReadout = nullptr;
    tPXButton32* EnLoListenButton = nullptr;
    tPXButton32* EnMidListenButton = nullptr;
    tPXButton32* EnHiListenButton = nullptr;
    tVMeter32* InputMeter = nullptr;
    tVMeter32* RightInputMeter = nullptr;
    // The listen key last switched on; none when none is on.
    tPXButton32* ActiveListenButton = nullptr;

    void FormCreate(TObject* Sender) override;
    // No band stays in listen once the panel closes.
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    // The right meter shows for stereo channels only.
    void SetChannel(tChannel* aChannel) override;
    void AssignModuleControllers(int32_t Surface) override;
    tIndicator32* GetAssociatedButton(uint32_t aRotaryMessageHeader) override;
    void GetControllerLCDText(uint32_t ControlID, std::array<std::string, 3>& Texts, uint32_t& Colour) override;
    void EnLoFreqReadoutValueChange(TObject* Sender);
    void EnMidFreqReadoutValueChange(TObject* Sender);
    void EnCrossFreqReadoutValueChange(TObject* Sender);
    void EnListenButtonChange(TObject* Sender);
};

} // namespace zx
