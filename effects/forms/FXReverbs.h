#pragma once
// The fReverb programs' panels: the full reverb panel (early reflections, pre-delay, the two
// filters, high damping, decay, mix and the key that opens the reverb graph window above it),
// and the non-linear reverbs' panels built on it or on the kick panel, each with its own
// controls, surface row and touch-turn texts.
#include <array>
#include <cstdint>
#include <string>

#include "effects/forms/FXChannel.h"

namespace zx {

class TReverbGraphicsForm;

class TFXfReverbForm : public TFXChannelForm {
public:
    explicit TFXfReverbForm(TComponent* AOwner);
    ~TFXfReverbForm() override;

    tRotary32* FXERlevel = nullptr;
    tPXLabel32* FXERReadout = nullptr;
    tRotary32* FXPreDelay = nullptr;
    tPXLabel32* FXPreDelayReadout = nullptr;
    tPXLabel32* FXPreDelayReadoutLabel = nullptr;
    tRotary32* FXHiPassFreq = nullptr;
    tPXLabel32* FXHiPassFreqReadout = nullptr;
    tPXLabel32* FXHiPassFreqReadoutLabel = nullptr;
    tRotary32* FXLoPassFreq = nullptr;
    tPXLabel32* FXLoPassFreqReadout = nullptr;
    tPXLabel32* FXLoPassFreqReadoutLabel = nullptr;
    tRotary32* FXHiDampFreq = nullptr;
    tPXLabel32* FXHiDampFreqReadout = nullptr;
    tPXLabel32* FXHiDampFreqReadoutLabel = nullptr;
    tRotary32* FXReverbDecay = nullptr;
    tPXLabel32* FXReverbDecayReadout = nullptr;
    tPXLabel32* FXDelayReadoutLabel = nullptr;
    tRotary32* FXMix = nullptr;
    tPXLabel32* FXMixReadout = nullptr;
    tVMeter32* InputMeter = nullptr;
    tVMeter32* RightInputMeter = nullptr;
    tPXButton32* ViewGraphButton = nullptr;
    // The non-linear panels' size and swirl rotaries (none on the full reverb panel).
    tRotary32* FXNonLinSize = nullptr;
    tRotary32* FXModDepth = nullptr;
    tPXLabel32* FXModDepthReadout = nullptr;
    // The open graph window; the window clears it when it goes.
    TReverbGraphicsForm* GraphicsForm = nullptr;

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    // The program's own ranges of the pre-delay, filter, damping and decay rotaries first.
    void SetChannel(tChannel* aChannel) override;
    void AssignModuleControllers(int32_t Surface) override;
    void GetControllerLCDText(uint32_t ControlID, std::array<std::string, 3>& Texts, uint32_t& Colour) override;
    void ControllerChange(TObject* Sender) override;
    void RotaryValueChange(TObject* Sender) override;
    void CreateGraphicsForm();
    // The open window closes and goes.
    void CloseGraphicsForm();

    void FXControllerValueChange(TObject* Sender);
    void FXPreDelayReadoutValueChange(TObject* Sender);
    void FXHiPassFreqReadoutValueChange(TObject* Sender);
    void FXLoPassFreqReadoutValueChange(TObject* Sender);
    void FXHiDampFreqReadoutValueChange(TObject* Sender);
    void ViewGraphButtonChange(TObject* Sender);

protected:
    // The controls a non-linear panel hides go with their captions and readouts.
    void HideColumn(tRotary32* Rotary);
    // Row 1 of the reverb panel, as each panel adjusts it.
    std::array<std::pair<tRotary32*, tPXButton32*>, 7> ReverbRow();
    tPXLabel32* NamedCaption(const std::string& Name, const std::string& Caption, int32_t Column, int32_t Top);
};

class TFXfNonLinForm : public TFXfReverbForm {
public:
    explicit TFXfNonLinForm(TComponent* AOwner);
    tPXLabel32* TightLabel = nullptr;
    tPXLabel32* FloppyLabel = nullptr;
    void AssignModuleControllers(int32_t Surface) override;
    void GetControllerLCDText(uint32_t ControlID, std::array<std::string, 3>& Texts, uint32_t& Colour) override;
};

class TFXfNonLinThickForm : public TFXfNonLinForm {
public:
    explicit TFXfNonLinThickForm(TComponent* AOwner);
    void GetControllerLCDText(uint32_t ControlID, std::array<std::string, 3>& Texts, uint32_t& Colour) override;
};

class TFXfNonLinReverseForm : public TFXfReverbForm {
public:
    explicit TFXfNonLinReverseForm(TComponent* AOwner);
    void AssignModuleControllers(int32_t Surface) override;
    void GetControllerLCDText(uint32_t ControlID, std::array<std::string, 3>& Texts, uint32_t& Colour) override;
};

class TFXfNonLinKickForm : public TFXChannelForm {
public:
    explicit TFXfNonLinKickForm(TComponent* AOwner);

    tRotary32* FXPreDelay = nullptr;
    tPXLabel32* FXPreDelayReadout = nullptr;
    tPXLabel32* FXPreDelayReadoutLabel = nullptr;
    tRotary32* FXNonLinSize = nullptr;
    tRotary32* FXMix = nullptr;
    tPXLabel32* FXMixReadout = nullptr;
    tRotary32* FXERlevel = nullptr;   // the ambience panel's
    tPXLabel32* FXERReadout = nullptr;
    tVMeter32* InputMeter = nullptr;
    tVMeter32* RightInputMeter = nullptr;

    void AssignModuleControllers(int32_t Surface) override;
    void GetControllerLCDText(uint32_t ControlID, std::array<std::string, 3>& Texts, uint32_t& Colour) override;
    void FXPreDelayReadoutValueChange(TObject* Sender);

protected:
    // The ambience panel has an early-reflection column first.
    TFXfNonLinKickForm(TComponent* AOwner, bool WithEarlyReflections);
};

class TFXfNonLinAmbienceForm : public TFXfNonLinKickForm {
public:
    explicit TFXfNonLinAmbienceForm(TComponent* AOwner);
    void AssignModuleControllers(int32_t Surface) override;
    void GetControllerLCDText(uint32_t ControlID, std::array<std::string, 3>& Texts, uint32_t& Colour) override;
};

} // namespace zx
