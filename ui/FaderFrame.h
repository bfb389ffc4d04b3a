#pragma once
// The fader strip of the channel strip forms: fader, mute, LCD button, signal indicators,
// meters for mono to multi-channel widths and the dB scale beside the fader.
#include <array>
#include <cstdint>
#include <string>

#include "foundation/ResponseCurves.h"
#include "ui/Meters32.h"
#include "ui/Sliders32.h"
#include "ui/TouchFram.h"

namespace zx {

// The fader's response: raw position to dB.
extern const tResponseSeed FaderResponseSeed;
// Raw positions of the fader's scale marks (11) and of scale labels 1 to 9.
extern const std::array<uint8_t, 11> FaderGradMarks;
extern const std::array<uint8_t, 9> FaderGradLabelPositions;

class TFaderMuteFrame : public TTouchFrame {
public:
    explicit TFaderMuteFrame(TComponent* AOwner);

    // Designed components.
    tPXBevel32* BackgroundBevel = nullptr;
    tIndicator32* RedInd = nullptr;
    tIndicator32* GreenInd = nullptr;
    tPXButton32* MuteButton1 = nullptr;
    tPXButton32* LCDButton = nullptr;
    tVSlider32* Fader = nullptr;
    tPXLabel32* StatusLabel = nullptr;
    tVMeter32* InputMeter = nullptr;
    tPXButton32* AuxToMastersButton = nullptr;
    tPXButton32* AlternateSoloButton = nullptr;
    tPXBevel32* ExpandedBevel = nullptr;
    tPXLabel32* GradLabel = nullptr;

    // Index 0 is InputMeter; the others are made by SetStereoMode and kept (not owned here).
    std::array<tVMeter32*, 6> Meters{};
    // Index 0 is GradLabel; 1 to 9 are made by Loaded on the scale-label layout.
    std::array<tPXLabel32*, 10> GradLabels{};

    void Loaded() override;
    // Gives the frame the meters of a channel width (stereo mode 1 mono .. 8) with their
    // addresses in the channel's meter block; the caller places and shows them.
    void SetStereoMode(int32_t Mode);
    // For faders with another scale: Bottom under the fader, Top at its top, nothing between.
    void ClearGradLabels(const std::string& BottomText, const std::string& TopText);
    void FrameResize(TObject* Sender);
    void BackgroundBevelChange(TObject* Sender);
};

} // namespace zx
