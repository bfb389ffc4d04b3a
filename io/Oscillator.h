#pragma once
// The console's test oscillator: frequency, level, surround ident level and the four ident
// signals, kept in the console record and sent to the engine (commands of section 1550).
#include <cstdint>

#include "foundation/Listeners.h"

namespace zx {

inline constexpr uint16_t OscillatorCommandSection = 1550;
inline constexpr uint16_t OscillatorPanelSubID = 0;
inline constexpr uint16_t OscFrequencySubID = 1;
inline constexpr uint16_t OscLevelSubID = 2;
inline constexpr uint16_t OscIdentSubID = 3;

// OscStereoID bits: 0 Stereo ID, 1 GLITS (stereo idents), 2 BLITS, 3 EBU (surround idents).
inline constexpr uint8_t oscStereoID = 0x01;
inline constexpr uint8_t oscGLITS = 0x02;
inline constexpr uint8_t oscBLITS = 0x04;
inline constexpr uint8_t oscEBU = 0x08;
inline constexpr float OscMinFrequency = 10, OscMaxFrequency = 20000;
inline constexpr float OscMinLevel = -60, OscMaxLevel = 0;
// Stereo ID and EBU ident work only at this frequency.
inline constexpr float OscIdentFrequency = 1000;

// Kind 1 frequency (Index 0), 2 level (Index 0 the tone, 1 the surround ident level), 3 ident
// (Index 0..3; Value 1 on, 0 off, -1 toggles). Values are limited to their ranges; a kind,
// index or ident value outside these is refused and not passed on. ToNetwork passes the
// command on to the networked consoles.
void OscillatorCommand(uint16_t Kind, int32_t Index, int32_t Value, bool ToNetwork);

// The settings changed (the oscillator screen and the buss setup forms' ident buttons).
tListenerList<>& OscillatorSettingsChanged();

void RegisterOscillatorCommands();

} // namespace zx
