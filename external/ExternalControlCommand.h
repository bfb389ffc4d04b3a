#pragma once
// The external control module of a channel switched on or off, and its external view, as the
// channel panels' external-control keys ask.
#include <cstdint>

namespace zx {

class tChannel;

inline constexpr uint8_t ExternalCommandControl = 8, ExternalCommandView = 9;

// The kind of external control the console's options choose: the first of L-ISA, d&b, AFM and
// Spacemap that is on; none without one.
uint8_t ChosenExternalKind();
// Type 8: a non-zero value adds the channel's external control module of the chosen kind, zero
// removes it; type 9 switches its external view. Other types and unknown channels do nothing.
void ExternalControlModuleCommand(uint8_t Type, uint16_t ChannelID, int32_t Value);

} // namespace zx
