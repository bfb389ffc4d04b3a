#pragma once
// The expanded AFM view above a channel's AFM view: a large two-knob position control, the
// width and spread bars, layer and reverb levels, the stereo link, the object number with its
// picker, the mapping space, absolute or relative dragging and a reset to the AFM defaults.
#include <array>
#include <cstdint>

#include "channel_forms/forms/Channel.h"

namespace zx {

class tAFMJoystick;
class tConfirmForm;
class tHSlider32;
class tJoystick32;
class tVSlider32;
class tWidthSlider;
class TAFMObjectNumberForm;

class TAFMExpandedForm : public TChannelForm {
public:
    static constexpr int32_t DesignedClientWidth = 520, DesignedClientHeight = 400;

    explicit TAFMExpandedForm(TComponent* AOwner);
    ~TAFMExpandedForm() override;

    tJoystick32* AFMLargeJoystick = nullptr;   // the designed control; none once replaced
    tAFMJoystick* AFMJoystick = nullptr;
    tHSlider32* WidthSlider = nullptr;
    tWidthSlider* RightWidthSlider = nullptr;
    tVSlider32* ElevationSlider = nullptr;
    tVSlider32* RightElevationSlider = nullptr;
    tVSlider32* ExtJoystickSlider = nullptr;
    tVSlider32* ExtJoystickFBSlider = nullptr;
    tVSlider32* SubLevelSlider = nullptr;
    tVSlider32* RightPanSlider = nullptr;
    tVSlider32* RightDistanceSlider = nullptr;
    tVSlider32* RightSubLevelSlider = nullptr;
    tVSlider32* SpaceCtrl = nullptr;
    tVSlider32* MappingStereo = nullptr;
    // Hidden: they follow the position's distance and azimuth.
    tVSlider32* CalculationRadSlider = nullptr;
    tVSlider32* CalculationAngSlider = nullptr;
    tPXLabel32* PreviousObjectNo = nullptr;
    tPXButton32* StereoLinkButton = nullptr;
    tPXButton32* ObjectNumberButton = nullptr;
    tPXButton32* MappingButton = nullptr;
    std::array<tPXButton32*, 5> AreaButtons{};   // "Default", "Space 1" .. "Space 4"
    tPXButton32* AbsButton = nullptr;
    tPXButton32* RelButton = nullptr;
    tPXButton32* DefaultButton = nullptr;
    TAFMObjectNumberForm* ObjectNumberForm = nullptr;
    tConfirmForm* UpdateConfirmForm = nullptr;
    tPXButton32* SelectedAreaButton = nullptr;
    bool JoystickFBSliderChanging = false;
    // The owner view's object number readout and mapping readout, when it has them.
    tPXLabel32* OwnerObjectNumberReadout = nullptr;
    tPXLabel32* OwnerMappingAreaReadout = nullptr;

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void SetChannel(tChannel* aChannel) override;
    using TChannelForm::SetStereoMode;
    void SetStereoMode(bool Stereo);
    bool AreaListShown() const;

    void AFMLargeJoystickChange(TObject* Sender);
    void ExtJoystickSliderValueChange(TObject* Sender);
    void ExtJoystickFBSliderValueChange(TObject* Sender);
    void RightSliderValueChange(TObject* Sender);
    void AbsRelButtonChange(TObject* Sender);
    void MappingButtonValueChange(TObject* Sender);
    void MappingButtonChange(TObject* Sender);
    void AreaButtonChange(TObject* Sender);
    void ObjectNumberButtonChange(TObject* Sender);
    void ObjectNumberButtonValueChange(TObject* Sender);
    void ObjectNumberSelectedChange(TObject* Sender);
    void DisplayObjectNumberForm();
    void HideObjectNumberForm();
    void DefaultButtonChange(TObject* Sender);
    void SetToDefault(tConfirmForm* Sender, bool Confirmed);
    void CloseButtonChange(TObject* Sender);

private:
    void ShowAbsRel();
    void ShowAreaList(bool Shown);
    void LeftKnobFromSliders();
    void RightKnobFromSliders();
};

} // namespace zx
