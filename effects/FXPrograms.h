#pragma once
// The effect programs an FX channel can run: their IDs and families, the table of the 34
// programs the console offers, the module definition (controllers) of each program, and the
// engine effect type by which the effect DSPs account for a program.
#include <array>
#include <cstdint>
#include <span>

#include "foundation/ModuleLibrary.h"
#include "platform/ShortString.h"

namespace zx {

inline constexpr uint16_t FXProgramBase = 20000;
inline constexpr uint8_t mtFX = 21;

struct tFXProgramRec {
    tShortString<31> Name;
    uint16_t ID = 0;
    uint8_t Width = 0;        // engine channels taken when WidthFixed is not 0
    uint8_t WidthFixed = 0;   // 0: the width follows the channel's stereo mode
};

inline constexpr int32_t FXProgramCount = 34;
// The programs in the order the console offers them.
const std::array<tFXProgramRec, FXProgramCount>& FXProgramTable();

// Index 0..33 of the program in the table, -1 when it is not there.
int32_t FXProgramIndex(uint16_t ProgramID);
// The module definition of a program number; null for a number without one. The records
// are shared by every module of the program and live for the whole run.
tModuleLibrary* FXTypeDefinition(uint8_t ProgramNumber);
// The engine effect type of a program (StereoMode 2 picks the stereo delays); 0 unknown.
uint16_t FXEffectType(uint16_t ProgramID, uint16_t StereoMode);

// Engine effect types.
inline constexpr uint16_t etEnhancer = 3;
inline constexpr uint16_t etMonoSimpleDelay = 7;
inline constexpr uint16_t etStereoSimpleDelay = 8;
inline constexpr uint16_t etMonoStudioDelay = 9;
inline constexpr uint16_t etStereoStudioDelay = 10;
inline constexpr uint16_t etTenTapDelay = 11;
inline constexpr uint16_t etChorus = 12;
inline constexpr uint16_t etPitchShift = 13;
inline constexpr uint16_t etStereoReverb = 66;
inline constexpr uint16_t LastEffectType = 69;

} // namespace zx
