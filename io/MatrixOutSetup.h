#pragma once
// "copy settings from" of a matrix output's setup form: the sends of every matrix input to
// this matrix output set in one step, to off, to 0 dB, or to what those inputs send to
// another matrix output.
#include <cstdint>
#include <vector>

#include "io/CardSelection.h"

namespace zx {

inline constexpr int32_t CopySendsOff = 256;
inline constexpr int32_t CopySends0dB = 257;

// "off", "0dB", then every other matrix output as its number, "." and its title, with its
// channel ID; empty without the output channel.
std::vector<tIOChoice> MatrixOutCopyChoices(uint16_t OutputID);
// Applies the chosen item to the sends of every matrix input to the output, as surface inputs
// that the console lock allows from the form's screen.
void SetSendLevels(uint16_t OutputID, int32_t ItemID, int32_t Screen);

} // namespace zx
