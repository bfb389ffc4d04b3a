#pragma once
// The reverb graph window above an fReverb panel: the program's graph with its pre-delay and
// decay handles, the two-knob filter slider, the dry/wet, early-reflection and time-scale
// sliders. It changes the controllers only through the panel's rotaries and the panel's change
// path. The unit's console commands: whether the graph opens with every fReverb panel (710/2),
// and the graph's time span per screen (710/3), both passed on to the networked consoles.
#include <array>
#include <cstdint>

#include "ui/TouchForms.h"

namespace zx {

class TFXChannelForm;
class TPanel;
class tChannel;
class tFilterSlider;
class tHSlider32;
class tModule;
class tReverbGraph;
class tRotary32;
class tVSlider32;
class TReverbGraphicsForm;

inline constexpr uint16_t ReverbGraphCommandSection = 710;
inline constexpr uint16_t ReverbGraphViewSubID = 2;
inline constexpr uint16_t ReverbGraphScaleSubID = 3;

// The spans the scale slider offers, in seconds.
inline constexpr float ReverbGraphShortestScale = 1.0f;
inline constexpr float ReverbGraphLongestScale = 10.0f;

struct tReverbGraphicsGlobals {
    // The graph windows open with the fReverb panels.
    bool ReverbGraphVisible = false;
    // Seconds, by screen 0..7.
    std::array<float, 8> ReverbGraphScales{5, 5, 5, 5, 5, 5, 5, 5};
    // The open graph window of each screen (not owned: each is its own form).
    std::array<TReverbGraphicsForm*, 8> ReverbGraphicsForms{};
};
tReverbGraphicsGlobals& ReverbGraphicsGlobals();

// "View Reverb graph": visible for any value but 0.
void ReverbGraphViewCommand(int32_t Index, int32_t Value, bool Send);
// "Reverb graph scale": Value holds the span's single-precision bits for screen Index. Spans the
// slider cannot give (outside 1..10 s, or not a number) are refused and not passed on.
void ReverbGraphScaleCommand(int32_t Index, int32_t Value, bool Send);
// Registers 710/2 and 710/3.
void RegisterReverbGraphicsCommands();

class TReverbGraphicsForm : public TTouchForm {
public:
    // Owned by the panel's parent; CallingButton is the panel's graph button.
    TReverbGraphicsForm(TComponent* AOwner, tPXButton32* aCallingButton, TFXChannelForm* aReverbForm);
    ~TReverbGraphicsForm() override;

    static constexpr int32_t DesignedWidth = 689, DesignedHeight = 277;

    TPanel* ReverbGraphPanel = nullptr;
    tPXBevel32* ReverbGraphBevel = nullptr;
    tPXBevel32* ReverbFilterBevel = nullptr;
    tPXLabel32* HiFilterFreqReadout = nullptr;
    tPXLabel32* LoFilterFreqReadout = nullptr;
    tVSlider32* ERSlider = nullptr;
    tPXLabel32* ERLabel = nullptr;
    tHSlider32* DryWetSlider = nullptr;
    tPXLabel32* DryLabel = nullptr;
    tPXLabel32* WetLabel = nullptr;
    tHSlider32* ScaleSlider = nullptr;
    tPXLabel32* ViewLabel = nullptr;
    tPXLabel32* ScaleLabel = nullptr;
    tPXButton32* DecayControlPointButton = nullptr;
    tPXButton32* DecayControlPointTouchedButton = nullptr;
    tPXButton32* PreDelayControlPointButton = nullptr;
    tPXButton32* PreDelayControlPointTouchedButton = nullptr;
    tPXButton32* HiFilterButton = nullptr;
    tPXButton32* LoFilterButton = nullptr;
    tPXLabel32* HzLabel = nullptr;
    tPXBevel32* tPXBevel321 = nullptr;   // the outer bevel
    tPXBevel32* tPXBevel322 = nullptr;   // the scale group
    tPXBevel32* tPXBevel323 = nullptr;   // the dry/wet group
    tPXBevel32* tPXBevel324 = nullptr;   // the filter group

    TFXChannelForm* ReverbForm = nullptr;     // not owned
    tPXButton32* CallingButton = nullptr;     // not owned
    // The panel's rotaries the window moves (none until a channel is shown).
    tRotary32* DryWetknob = nullptr;
    tRotary32* PreDelayKnob = nullptr;
    tRotary32* DecayKnob = nullptr;
    tRotary32* ERKnob = nullptr;
    tRotary32* HiFilterKnob = nullptr;   // the low-pass (band 0)
    tRotary32* LoFilterKnob = nullptr;   // the high-pass
    tReverbGraph* ReverbGraph = nullptr;
    // Decay handle pixels not yet worth a step of the decay rotary.
    int32_t DecayDragAccumulator = 0;
    tFilterSlider* ReverbFilter = nullptr;

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    // Wide layouts: the graph fills the room between the ER slider and the filter slider.
    void Rescale();
    // The channel's program: its parameter list, filter tables and the panel's rotaries.
    void SetChannel(tChannel* aChannel);
    void LoadParameterList(uint16_t ProgramID);
    void SetFrequencyLUTs(tModule& FXModule);
    void SetVariables();
    // A panel rotary changed: the sliders and the graph follow it.
    void ControllerChange(TControl* Control);
    void UpdateFrequencies();
    // The panel goes before the window: nothing of it is reached again.
    void ForgetPanel();

    void ReverbGraphChange(TObject* Sender);
    void ReverbFilterChange(TObject* Sender);
    void SliderTouch(TObject* Sender);
    void SliderRelease(TObject* Sender);
    void ScaleSliderChange(TObject* Sender);
    void DryWetSliderChange(TObject* Sender);
    void ERSliderChange(TObject* Sender);

protected:
    void TouchForm(uint8_t State, int32_t X, int32_t Y) override;

private:
    int32_t Screen() const { return FScreen; }
    int32_t FScreen = 0;
    // The knob moved: its controller through the panel, then the graph.
    void KnobMoved(tRotary32& Knob);
};

} // namespace zx
