#pragma once
// The column of one band of an insert-rack view: gain, range, attack, release and threshold with
// their readouts, the band's level meter, bypass, listen and the side-chain keys. Designed once;
// the rack's channel form makes one per band and gives each its band number, which goes into
// the band byte of every bound control's header.
#include <cstdint>

#include "ui/TouchFram.h"

namespace zx {

class tPXBevel32;
class tPXButton32;
class tPXLabel32;
class tRotary32;
class tVMeter32;
class tVSlider32;

// The insert-rack module and the parameters of its band controls.
inline constexpr uint8_t mtCargoRackModule = 31;
inline constexpr uint8_t crParBypassAll = 2, crParBandBypass = 3, crParFilterType = 4, crParFrequency = 5,
                         crParSlope = 6, crParGain = 7, crParRange = 10, crParCVMeter = 12, crParThreshold = 14,
                         crParKnee = 15, crParAttack = 17, crParRelease = 18, crParSideChainRoute = 22,
                         crParExternalSC = 23, crParListen = 24, crParLevelMeter = 48, crParOutputTrim = 60,
                         crParLeftMeter = 64, crParRightMeter = 68, crParReleaseShape = 77, crParSplitSC = 78,
                         crParSideChainListen = 219, crParName = 255;

class TCargoRackBandFrame : public TTouchFrame {
public:
    explicit TCargoRackBandFrame(TComponent* AOwner);

    static constexpr int32_t DesignedWidth = 81, DesignedHeight = 332;

    tPXBevel32* BackgroundImage = nullptr;
    tRotary32* BandGainKnob = nullptr;
    tPXLabel32* BandGainReadout = nullptr;
    tRotary32* BandRangeKnob = nullptr;
    tPXLabel32* BandRangeReadout = nullptr;
    tRotary32* BandAttackKnob = nullptr;
    tPXLabel32* BandAttackReadout = nullptr;
    tPXLabel32* BandAttackReadoutLabel = nullptr;
    tRotary32* BandReleaseKnob = nullptr;
    tPXLabel32* BandReleaseReadout = nullptr;
    tPXLabel32* BandReleaseReadoutLabel = nullptr;
    tPXLabel32* BandNumberLabel = nullptr;
    tPXLabel32* ThreshLabel = nullptr;
    tPXLabel32* BandThresholdReadout = nullptr;
    tVSlider32* BandThresholdFader = nullptr;
    tVMeter32* BandLevelMeter = nullptr;
    tPXLabel32* BandBypassLabel = nullptr;
    tPXButton32* BandBypassButton = nullptr;
    tPXLabel32* BandSoloLabel = nullptr;
    tPXButton32* BandSoloButton = nullptr;
    tPXButton32* InternalSCButton = nullptr;
    tPXButton32* ExternalSCButton = nullptr;
    tPXButton32* SplitSCButton = nullptr;
    tPXButton32* WideSCButton = nullptr;

    // The band (0-based) the frame shows.
    int32_t Band = 0;

    virtual void SetKnobColours(TColor Colour);
    virtual void SetBandNumber(int32_t aBand);
};

} // namespace zx
