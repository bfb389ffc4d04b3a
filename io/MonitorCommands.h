#pragma once
// The route commands of the monitor sources (section 1601) and the speaker sets (section
// 1602): a leg's route set, with the control room let go of the source or set before and
// connected again after, so that the engine follows. The console's unrouting uses them when
// a channel or socket goes away. These sections are not in the command list: their handlers
// are called directly (the I/O calls answer for them).
#include <cstdint>

namespace zx {

inline constexpr uint16_t SourceCommandSection = 1601;
inline constexpr uint16_t SpeakerCommandSection = 1602;

// Source command 4 and the speaker route commands.
inline constexpr uint16_t scSourceRoute = 4;
inline constexpr uint16_t spcSendRoute = 4;
inline constexpr uint16_t spcReturnRoute = 5;
inline constexpr uint16_t spcOutputRoute = 6;
inline constexpr uint16_t spcPreOutputRoute = 15;

// Data is the source index × 65536 + leg; a route below 1 is stored as 0. A source or leg
// that does not exist changes nothing. ToNetwork passes it on.
void SourceRouteCommand(int32_t Data, int32_t Route, bool ToNetwork);
// Kind is one of the four speaker route commands; Data the set index × 65536 + leg.
void SpeakerRouteCommand(uint16_t Kind, int32_t Data, int32_t Route, bool ToNetwork);

} // namespace zx
