#pragma once
// The Tamblor pre-amp modeller's touch-screen view (drive, drive type, bias, bias type,
// saturation, high-frequency boost, output level), and what it shares with the tubes view: the
// on key, the pre-amp's input and output meters for mono, stereo and surround channels with
// their scales, and the output level knob.
#include <array>
#include <cstdint>
#include <string>

#include "expanded_forms/forms/VantleExpanded.h"

namespace zx {

class tChannel;
class tMeterScale;
class tRotary32;
class tVMeter32;

// The parts both pre-amp views carry.
class tVantlePreAmpParts {
public:
    tPXButton32* VantleOnButton = nullptr;
    tPXLabel32* VantleOnLabel = nullptr;
    tVMeter32* MonoPreAmpInMeter = nullptr;
    tVMeter32* LeftPreAmpInMeter = nullptr;
    tVMeter32* RightPreAmpInMeter = nullptr;
    tVMeter32* SurroundPreAmpInMeter = nullptr;
    tVMeter32* MonoPreAmpOutMeter = nullptr;
    tVMeter32* LeftPreAmpoutMeter = nullptr;
    tVMeter32* RightPreAmpOutMeter = nullptr;
    tVMeter32* SurroundPreAmpOutMeter = nullptr;
    tRotary32* PreAmpOutputLevel = nullptr;
    tPXLabel32* OutputLevelReadout = nullptr;
    tPXLabel32* SafeIncludesLabel = nullptr;
    tPXLabel32* InsertPositionLabel = nullptr;
    // Per surround leg; the first of each is the hidden template, the others are made on demand.
    std::array<tVMeter32*, 6> SurroundInputMeters{};
    std::array<tVMeter32*, 6> SurroundOutputMeters{};
    tMeterScale* InMeterScale = nullptr;
    tMeterScale* OutMeterScale = nullptr;

    // The stereo pairs stand at the mono meters' place, 4 pixels apart, each bar a pixel wider
    // towards the other.
    void AdjustStereoMeters();
    // The meters the channel's legs need, bound, and the scales beside the first in use.
    void SetupMeters(const tChannel& C, bool CopyToFolded);
    // The surround legs' places for L legs.
    void PositionMeters(int32_t L);
};

class TVantlePreAmpForm : public TVantleExpandedForm, public tVantlePreAmpParts {
public:
    explicit TVantlePreAmpForm(TComponent* AOwner);
    ~TVantlePreAmpForm() override;

    tPXButton32* VantlePreAmpTypeButton = nullptr;
    tRotary32* PreAmpDrive = nullptr;
    tPXLabel32* PreAmpDriveReadout = nullptr;
    tPXButton32* PreAmpDriveTypeButton = nullptr;
    tPXLabel32* DriveOddHarmReadout = nullptr;
    tPXLabel32* DriveEvenHarmReadout = nullptr;
    tRotary32* PreAmpBias = nullptr;
    tPXLabel32* BiasReadout = nullptr;
    tPXButton32* SaturateButton = nullptr;
    tPXLabel32* SaturateOffReadout = nullptr;
    tPXLabel32* SaturateOnReadout = nullptr;
    tPXButton32* BiasTypeButton = nullptr;
    tPXLabel32* BiasOffReadout = nullptr;
    tPXLabel32* BiasOddReadout = nullptr;
    tPXLabel32* BiasEvenReadout = nullptr;
    tRotary32* PreAmpHiBoost = nullptr;
    tPXLabel32* HiBoostReadout = nullptr;

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    // Rebinds the view; bound to a channel whose pre-amp is the tubes, it has the strip open the
    // tubes view instead.
    void SetChannel(tChannel* aChannel) override;
    void AssignModuleControllers(int32_t aWS) override;
    tIndicator32* GetAssociatedButton(uint32_t aRotaryMessageHeader) override;
    void GetControllerLCDText(uint32_t ControlID, std::array<std::string, 3>& Texts, uint32_t& Colour) override;
    void VantleUndoButtonChange(TObject* Sender) override;
    void VantlePreAmpTypeButtonChange(TObject* Sender);
    void DriveTypeReadoutValueChange(TObject* Sender);
    void SaturateReadoutValueChange(TObject* Sender);
    void BiasTypeReadoutValueChange(TObject* Sender);
};

// The steps both views take in SetChannel; false when the view closed for the other model.
bool SetPreAmpViewChannel(TVantleExpandedForm& Form, tVantlePreAmpParts& Parts, tChannel* aChannel, bool ForTubes);
// The controls both views share, made on the form.
void CreatePreAmpParts(TVantleExpandedForm& Form, tVantlePreAmpParts& Parts);
// The shared part of both views' FormCreate after the base's.
void CreatePreAmpMeterScales(tVantlePreAmpParts& Parts);
// The screen's pre-amp slot lets go of the view.
void ClearPreAmpSlot(const TVantleExpandedForm& Form);
// The rotary's text on the touch-turn LCD by parameter; empty keeps the caller's.
std::string PreAmpRotaryText(uint8_t Parameter, bool ForTubes);

} // namespace zx
