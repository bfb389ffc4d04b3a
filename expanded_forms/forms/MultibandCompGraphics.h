#pragma once
// The graphics form of a channel's first dynamics section in multiband mode: three compressor
// bands side by side, high on the right, each with its transfer curve, envelope, make-up gain,
// meters and band on key; one knee serves all three. The knobs are invisible and hold the
// controller values; drags on the graphs step them.
#include <array>
#include <cstdint>

#include "expanded_forms/forms/CompressorGraphics.h"

namespace zx {

class tMultibandCompGraphicsForm : public TChannelForm {
public:
    explicit tMultibandCompGraphicsForm(TComponent* AOwner);

    static constexpr int32_t DesignedClientWidth = 749, DesignedClientHeight = 235;
    static constexpr int32_t Bands = 3;
    // The controller band of band N (1 "hi", 2 "mid", 3 "lo") at index N - 1.
    static constexpr std::array<uint8_t, Bands> ControllerBands{1, 2, 0};

    // Index N - 1 holds band N's control (Threshold1Knob, Compressor1Bevel, …).
    std::array<tPXBevel32*, Bands> CompressorBevels{};
    std::array<tPXBevel32*, Bands> EnvelopeBevels{};
    std::array<tRotary32*, Bands> ThresholdKnobs{};
    std::array<tRotary32*, Bands> RatioKnobs{};
    std::array<tRotary32*, Bands> AttackKnobs{};
    std::array<tRotary32*, Bands> ReleaseKnobs{};
    std::array<tVSlider32*, Bands> MakeupGainSliders{};
    std::array<tPXLabel32*, Bands> MakeupGainReadouts{};
    std::array<tPXButton32*, Bands> BandOnButtons{};
    std::array<tVMeter32*, Bands> GRMeters{};          // DynamicsGR1Meter110 …
    std::array<tHMeter32*, Bands> InputMeters{};       // DynInput1HMeter130 …
    tPXButton32* OnButton = nullptr;                   // "comp in"
    tPXButton32* KneeButton = nullptr;                 // "comp knee 1"
    tPXButton32* CompControlPointButton = nullptr;
    tPXButton32* CompControlPointTouchedButton = nullptr;

    std::array<tCompressorGraph*, Bands> CompressorGraphs{};   // CompressorGraph1 …
    std::array<tEnvelopeGraph*, Bands> EnvelopeGraphs{};       // EnvelopeGraph1 …

    void FormCreate(TObject* Sender) override;
    void SetChannel(tChannel* aChannel) override;
    // Each band's graphs draw on while the section and the band are on.
    void IndicateBandsOn();

    // Handlers of band N (index N - 1).
    void ThresholdKnobChange(int32_t Index);
    void RatioKnobChange(int32_t Index);
    void AttackKnobChange(int32_t Index);
    void ReleaseKnobChange(int32_t Index);
    void MakeupGainSliderValueChange(int32_t Index);
    void MakeupGainReadoutValueChange(int32_t Index);
    void CompressorGraphChanged(int32_t Index);
    void EnvelopeGraphChanged(int32_t Index);
    // Shared by the bands.
    void OnButtonChange(TObject* Sender);
    void KneeButtonChange(TObject* Sender);
    void BandOnButtonChange(TObject* Sender);
    void BandOnButtonValueChange(TObject* Sender);
    void MakeupGainSliderTouch(TObject* Sender);
    void MakeupGainSliderRelease(TObject* Sender);
};

} // namespace zx
