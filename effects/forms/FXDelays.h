#pragma once
// The three delay programs' panels (simple, studio, ten-tap): the delay with its tap key and its
// time typed on the keypad in the console's FX delay units, the joining of the console-wide
// global tap tempo at a ratio and the typed global tempo, beside each program's own rotaries.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "effects/forms/FXChannel.h"

namespace zx {

class tHMeter32;

// What the three panels share; each panel makes the controls its program has (the others stay
// none) and binds its own surface row and touch-turn texts.
class TFXDelayFamilyForm : public TFXChannelForm {
public:
    tRotary32* FXDelay = nullptr;
    tPXLabel32* FXDelayReadout = nullptr;
    tPXLabel32* FXDelayReadoutLabel = nullptr;
    tPXButton32* FXDelayTempoButton = nullptr;
    tVMeter32* InputMeter = nullptr;
    tVMeter32* RightInputMeter = nullptr;
    tRotary32* FXFeedback = nullptr;
    tPXLabel32* FXFeedbackReadout = nullptr;
    tPXButton32* FXCrossFBButton = nullptr;
    tPXLabel32* FXCrossFBLabel = nullptr;
    tRotary32* FXHiPassFreq = nullptr;
    tPXLabel32* FXHiPassFreqReadout = nullptr;
    tPXLabel32* FXHiPassFreqReadoutLabel = nullptr;
    tRotary32* FXLoPassFreq = nullptr;
    tPXLabel32* FXLoPassFreqReadout = nullptr;
    tPXLabel32* FXLoPassFreqReadoutLabel = nullptr;
    tRotary32* FXModRate = nullptr;
    tPXLabel32* FXModRateReadout = nullptr;
    tRotary32* FXModDepth = nullptr;
    tPXLabel32* FXModDepthReadout = nullptr;
    tPXButton32* FXModWaveButton = nullptr;
    tPXButton32* TriangleWaveImageButton = nullptr;
    tHMeter32* FXModMeter = nullptr;
    tRotary32* FXTenTapEchoes = nullptr;
    tPXLabel32* FXTenTapEchoesReadout = nullptr;
    tRotary32* FXTenTapRamp = nullptr;
    tRotary32* FXTenTapSpread = nullptr;
    tRotary32* FXMix = nullptr;
    tPXLabel32* FXMixReadout = nullptr;
    tPXButton32* JoinGlobalTapButton = nullptr;
    tPXLabel32* JoinGlobalTapLabel = nullptr;
    tPXButton32* GlobalTapButton = nullptr;
    tPXLabel32* GlobalTapLabel = nullptr;
    tPXButton32* NumKeyboardButton = nullptr;
    tPXButton32* GlobalNumKeyboardButton = nullptr;
    tPXLabel32* GlobalTempoLabel = nullptr;
    tPXLabel32* GlobalTempoUnitLabel = nullptr;
    // The unit label's left while the delay readout is typed into.
    int32_t DelayReadoutLabelX = 0;

    void SetChannel(tChannel* aChannel) override;
    void SetRotaryTouchAreas() override;
    tIndicator32* GetAssociatedButton(uint32_t aRotaryMessageHeader) override;
    // The global tap key, its label and keypad key show while the join ratio is on; off closes
    // the typed global tempo; below a strip the surface's switches follow.
    void ShowGlobalTap();

    void FXDelayReadoutValueChange(TObject* Sender);
    void FXDelayTempoButtonTouch(TObject* Sender);
    void FXHiPassFreqReadoutValueChange(TObject* Sender);
    void FXLoPassFreqReadoutValueChange(TObject* Sender);
    void NumKeyboardButtonChange(TObject* Sender);
    void NumKeyboardButtonValueChange(TObject* Sender);
    void FXDelayReadoutEditorKeyPress(TObject* Sender, char& Key);
    void DelayUnitsButtonChange(TObject* Sender);
    void JoinGlobalTapButtonChange(TObject* Sender);
    void JoinGlobalTapButtonValueChange(TObject* Sender);
    void GlobalNumKeyboardButtonChange(TObject* Sender);
    void GlobalNumKeyboardButtonValueChange(TObject* Sender);
    void GlobalTempoEditorKeyPress(TObject* Sender, char& Key);

protected:
    TFXDelayFamilyForm(TComponent* AOwner, int32_t Columns, float DelayMax);
    // The rotary right of the delay, whose touch column starts right of the keypad key.
    tRotary32* RotaryRightOfDelay = nullptr;
    // The switch text of a parameter without its own: "GLOBAL TAP" while the global tap shows.
    std::string GlobalTapText() const;
    tPXButton32* GlobalTapSwitch() const;
    // Name and ring colour from a rotary, the switch text given.
    static void NameControl(std::array<std::string, 3>& Texts, uint32_t& Colour, const char* Name,
                            const std::string& Switch, const tRotary32* Rotary);
    // The rotary, readout and unit label of column Column, with its caption above.
    tRotary32* ColumnRotary(const std::string& Name, const std::string& Caption, int32_t Column, uint8_t Parameter,
                            uint8_t Band, float Min, float Max, tCurveType Curve);
    tPXLabel32* ColumnReadout(const std::string& Name, int32_t Column, uint8_t Parameter, uint8_t Band,
                              const std::string& Unit, tPXLabel32** UnitLabel);
    // The join, global tap and global tempo controls in column Column.
    void BuildGlobalTap(int32_t Column);
    tPXButton32* SmallKey(const std::string& Name, const std::string& Caption, int32_t Left, int32_t Top,
                          int32_t Width, uint8_t Parameter);

private:
    void CloseDelayEditor();
    void CloseGlobalTempoEditor();
    // The keypad's unit column for the open editor, the FX group's units selected.
    void ShowUnitButtons(TCustomEdit* Editor);
    // The delay readout's size while typed into or not.
    void SetDelayReadoutLarge(bool Large);
};

class TFXSimpleDelayForm : public TFXDelayFamilyForm {
public:
    explicit TFXSimpleDelayForm(TComponent* AOwner);
    void SetChannel(tChannel* aChannel) override;
    void AssignModuleControllers(int32_t Surface) override;
    void GetControllerLCDText(uint32_t ControlID, std::array<std::string, 3>& Texts, uint32_t& Colour) override;
};

class TFXStudioDelayForm : public TFXDelayFamilyForm {
public:
    explicit TFXStudioDelayForm(TComponent* AOwner);
    void FormCreate(TObject* Sender) override;
    void SetChannel(tChannel* aChannel) override;
    void AssignModuleControllers(int32_t Surface) override;
    tIndicator32* GetAssociatedButton(uint32_t aRotaryMessageHeader) override;
    void GetControllerLCDText(uint32_t ControlID, std::array<std::string, 3>& Texts, uint32_t& Colour) override;
};

class TFXTenTapDelayForm : public TFXDelayFamilyForm {
public:
    explicit TFXTenTapDelayForm(TComponent* AOwner);
    void FormCreate(TObject* Sender) override;
    void SetChannel(tChannel* aChannel) override;
    void AssignModuleControllers(int32_t Surface) override;
    void GetControllerLCDText(uint32_t ControlID, std::array<std::string, 3>& Texts, uint32_t& Colour) override;
};

} // namespace zx
