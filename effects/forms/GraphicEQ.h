#pragma once
// The editor of one graphic EQ (32 third-octave band faders, trim, on, meters, gang, safe,
// flat) and the small copy of it that the overview of all graphic EQs shows in its grid. Twelve
// consecutive bands can be laid onto the twelve faders of the form's surface fader section; in
// touch-to-assign mode a touched band fader moves that window so that the band sits on the
// sixth fader.
#include <array>
#include <bitset>
#include <cstdint>
#include <string>

#include "channel_forms/forms/Channel.h"

namespace zx {

class tConfirmForm;
class tMeterScale;
class tRotary32;
class tVMeter32;
class tVSlider32;

inline constexpr int32_t GEQBands = 32;
inline constexpr int32_t GEQWindowBands = 12;

// The band's label on screen ("1k") and on a fader LCD ("1.0 k", before "Hz").
const std::string& GEQBandLabel(int32_t Band);
const std::string& GEQBandLCDText(int32_t Band);

class TGraphicEQForm : public TChannelForm {
public:
    explicit TGraphicEQForm(TComponent* AOwner);
    ~TGraphicEQForm() override;

    static constexpr int32_t DesignedClientWidth = 1829, DesignedClientHeight = 246;

    std::array<tVSlider32*, GEQBands> Faders{};
    std::array<tPXButton32*, GEQBands> Buttons{};
    tPXBevel32* BackgroundImage = nullptr;
    // The highlight of the fader window, over the background behind the faders.
    tPXBevel32* AssignedImage = nullptr;
    tRotary32* GEQTrimGain = nullptr;
    tPXLabel32* TrimLeftReadout = nullptr;
    tPXButton32* EQOnRoundButton = nullptr;
    tVMeter32* InMeter51 = nullptr;
    tVMeter32* OutMeter51 = nullptr;
    tMeterScale* InMeterScale = nullptr;
    tMeterScale* OutMeterScale = nullptr;
    tPXLabel32* SignalSourceLabel = nullptr;
    tPXLabel32* NumberLabel = nullptr;
    tPXButton32* GEQgangButton = nullptr;
    tPXButton32* SafeExpButton = nullptr;
    tPXButton32* FlatButton = nullptr;
    tPXButton32* GEQAllButton = nullptr;
    tPXButton32* BuildGangButton = nullptr;
    tPXButton32* TouchModeAssignButton = nullptr;
    tPXButton32* TouchModeAdjustButton = nullptr;
    tPXButton32* PresetsButton = nullptr;
    tPXButton32* GEQExpandButton = nullptr;
    tPXButton32* GEQExpand2Button = nullptr;   // only with 48 graphic EQs

    // The first band of the window on the surface faders; -1 none.
    int32_t AssignedFader = -1;
    std::bitset<GEQBands> HeldBands;
    tConfirmForm* FlatConfirmForm = nullptr;   // not owned

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void SetChannel(tChannel* aChannel) override;
    void SetMeterStandard(int32_t aStandard) override;
    void ControllerChange(TObject* Sender) override;

    void Rescale(int32_t W);
    void ResizeAssignedImage(int32_t W);
    void umTouchScreen(TMessage& Message);
    // Bands First..First+11 onto the screen's fader section (First < 0: the window goes).
    void AssignFaders(int32_t First, bool FirstTime, bool AssignSurface);
    void ClearOtherAssignment();
    void FlatConfirm(tConfirmForm* Sender, bool Confirmed);
    void SetExpandButtons();
    using TChannelForm::AssignTouchTurn;
    void AssignTouchTurn();

    void FaderChange(TObject* Sender);
    void BandLabelTouch(TObject* Sender);
    void BandLabelRelease(TObject* Sender);
    void GEQgangButtonValueChange(TObject* Sender);
    void BuildGangButtonChange(TObject* Sender);
    void FlatButtonChange(TObject* Sender);
    void TouchModeButtonChange(TObject* Sender);
    void GEQExpandButtonChange(TObject* Sender);
    void PresetsButtonChange(TObject* Sender);
    void GEQCloseButtonChange(TObject* Sender);

    // The left edge of the window of first band k.
    int32_t WindowLeft(int32_t k) const;

private:
    int32_t BandOf(const TControl* Control) const;
    void ShowHighlight();
    bool FTouchModeChanging = false;
};

// The one graphic EQ form (of the overview window); none.
TGraphicEQForm*& GraphicEQForm();
// True while the graphic EQ form has a fader window on the surface faders.
bool GraphicEQFadersAssigned();
// A surface takes its faders back: the graphic EQ form drops its window unless it is Except;
// true when it had one.
bool ReleaseGraphicEQFaders(const TComponent* Except);

// The touch mode of every graphic EQ form: true to adjust (faders move), false to assign.
bool& GEQTouchModeAdjust();

// One graphic EQ of the overview's grid: small band faders, meters, on, gang and safe; a touch
// selects it for editing, or with "build gang" takes it into the gang or out of it.
class TMiniGraphicEQForm : public TChannelForm {
public:
    explicit TMiniGraphicEQForm(TComponent* AOwner);

    static constexpr int32_t DesignedClientWidth = 496, DesignedClientHeight = 99;

    std::array<tVSlider32*, GEQBands> Faders{};
    int32_t AssignedFader = -1;
    tPXBevel32* BackgroundImage = nullptr;
    tPXBevel32* AssignedImage = nullptr;
    tPXButton32* SmallOnRoundButton = nullptr;
    tVMeter32* GEQInMeter17 = nullptr;
    tVMeter32* GEQOutMeter17 = nullptr;
    tPXButton32* GEQGangButton12 = nullptr;
    tPXButton32* SafeButton12 = nullptr;
    tPXLabel32* SignalSourceLabel = nullptr;
    tPXLabel32* NumberLabel = nullptr;
    bool Current = false;

    void FormCreate(TObject* Sender) override;
    void Rescale(int32_t W);
    void SetChannel(tChannel* aChannel) override;
    void SetMeterStandard(int32_t aStandard) override;
    void ShowCurrentChannel(bool IsCurrent);
    void ShowAssignedFaders(int32_t First);
    void umTouchScreen(TMessage& Message);
    void GEQGangButton12ValueChange(TObject* Sender);
};

} // namespace zx
