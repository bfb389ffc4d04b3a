#pragma once
// The panner of an input channel: places a mono or stereo channel into busses of every
// width the console has (stereo, LCR, front/back, the LFE feed, the seven-wide front), as 17
// pan coefficients per source signal sent to the engine; links the channel's aux-send pans
// to its own pan and steps the pan through fixed positions on a "pan pos" press.
#include <array>
#include <cstdint>

#include "foundation/Controller.h"
#include "foundation/Module.h"

namespace zx {

class tChannel;

// Coefficients per source signal; the engine address of coefficient k is k + 1.
inline constexpr int32_t PanCoeffsPerSignal = 17;

// The pan-law position 0..255 of a pan -1..1: 0 full left, 128 the centre, 255 full right.
int32_t PanLawPosition(float Pan);

class tPannerModule : public tModule {
public:
    tPannerModule(tChannel* Parent, const tControlID& aID);

    // Linear gains.
    float LeftGain = 0, CentreGain = 1, RightGain = 0;
    float L7Gain = 0, LC7Gain = 0, C7Gain = 1, RC7Gain = 0, R7Gain = 0;
    float FrontGain = 1, BackGain = 0;
    float DivergeGainInc = 0;
    float DivergeGainDec = 0;
    float SubGain = 0;
    // 17 for the first source signal, then 17 for the second.
    std::array<float, 2 * PanCoeffsPerSignal> PanCoeffs{};
    float WidthCoefficient = 0;
    // How many coefficients the console's group busses use: 17, 12, 9 or 5.
    int32_t MaxPanCoeff = 5;
    tController* PanLRControl = nullptr;      // 35 "pan"
    tController* PanFBControl = nullptr;      // 22 "f-b"
    tController* PanPosControl = nullptr;     // 20 "pan pos"
    tController* LCRControl = nullptr;        // 7 "LCR blend"
    tController* SubLevelControl = nullptr;   // 23 "LFE level"
    tController* SubRouteControl = nullptr;   // 24 "LFE off-only-all"
    // Told to resend its output gains after a pan change of a stereo channel (not owned;
    // null: nothing to tell).
    tModule* OutputModule = nullptr;

    std::string ClassName() const override { return "tPannerModule"; }

    void ResendControllers() override;
    void ProcessOutput(tController& Controller) override;
    bool GangPans() const override { return FGangPans; }
    void SetGangPans(bool PansGanged) override { FGangPans = PansGanged; }

    void ObtainStereoCoefficients();
    void ObtainFrontCoefficients();
    void ObtainRearCoefficients();
    void ApplyDivergence();
    void ApplySubandDivergence();
    void GeneratePanPosition();
    void ProcessLinkedPans(bool UpdateOption);
    void SetPanPosControl();

private:
    bool FGangPans = false;

    float Pan() const;
    bool Stereo() const { return nSignals == 2; }
    float* Coeffs(int32_t Signal) { return PanCoeffs.data() + Signal * PanCoeffsPerSignal; }
    void SetFrontBack(float Value);
    void SendCoefficients();
};

} // namespace zx
