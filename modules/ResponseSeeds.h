#pragma once
// The response seeds of the static controller definitions, one record per distinct curve,
// shared by every controller definition that uses it. They live for the whole run.
#include <cstdint>
#include <span>
#include <string_view>

#include "foundation/ResponseCurves.h"

namespace zx {

// Packed scaled units: one NUL, then the unit of 10^6, 10^3, 1, 10^-3 and 10^-6 in 4 NUL-padded bytes each.
inline constexpr std::string_view kFrequencyUnits("\0" "\0\0\0\0" "kHz\0" "Hz\0\0" "\0\0\0\0" "\0\0\0\0", 21);
inline constexpr std::string_view kTimeUnits("\0" "\0\0\0\0" "\0\0\0\0" "S\0\0\0" "mS\0\0" "uS\0\0", 21);

enum tSeedRef : uint8_t {
    rsNone = 0,
    rsTrim,
    rsPan,
    rsAnalogGain,
    rsTubeDrive,
    rsInt6,
    rsFader,
    rsAngle180,
    rsAngle90,
    rsFrequency,
    rsEQQ,
    rsGain18,
    rsThreshold,
    rsAttack,
    rsRelease,
    rsRatio10,
    rsMakeUpGain,
    rsRatio50,
    rsInt255,
    rsGateAttack,
    rsGateRelease,
    rsGateHold,
    rsGateRange,
    rsMatrixSend,
    rsDelay,
    rsHiFilter,
    rsLoFilter,
    rsReturnGain,
    rsFineDelay,
    rsDim,
    rsFrontBack,
    rsLCRBlend,
    rsGraphicGain,
    rsAMMWeight,
    rsAMMFloor,
    rsRotary,
    rsSoloDelay,
    rsMonitorLevel,
    rsUnit,
    rsModelDrive,
    rsInt22,
    rsHiBoost,
    rsPreampOutput,
    rsGain0to18,
    rsGain24to18,
    rsInt100,
    rsInt31,
    rsCargoThreshold,
    rsCargoAttack,
    rsCargoRelease,
    rsCargoQ,
    rsLowCrossover,
    rsMidCrossover,
    rsHighCrossover,
    // "pre-amp output level" as the pre-amp views' knob reads it: just above 0 dB past the centre.
    rsPreampOutputKnob,
    rsCount
};

// The seed of a reference; null for rsNone.
pResponseSeed ResponseSeedOf(tSeedRef Ref);

// The table of a seed, computed once and kept at its address for the whole run; null for
// rsNone. The definitions hold these from the start, so building a console never fills in a
// definition, and clearing the shared table cache leaves them intact.
pResponseLUT ResponseLUTOf(tSeedRef Ref);

// Every seed, in reference order from rsTrim.
std::span<const tResponseSeed> AllResponseSeeds();

} // namespace zx
