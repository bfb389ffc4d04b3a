#pragma once
// The route commands of the monitor sources (section 1601) and the speaker sets (section
// 1602): a leg's route set, with the control room let go of the source or set before and
// connected again after, so that the engine follows. The console's unrouting uses them when
// a channel or socket goes away. These sections are not in the command list: their handlers
// are called directly (the I/O calls answer for them).
#include <cstdint>
#include <string>

namespace zx {

inline constexpr uint16_t SourceCommandSection = 1601;
inline constexpr uint16_t SpeakerCommandSection = 1602;

// The source commands and the speaker route commands.
inline constexpr uint16_t scNewSource = 1;
inline constexpr uint16_t scRenameSource = 2;
inline constexpr uint16_t scAssignSource = 3;
inline constexpr uint16_t scSourceRoute = 4;
inline constexpr uint16_t scDeleteSource = 9;
inline constexpr uint16_t spcSendRoute = 4;
inline constexpr uint16_t spcReturnRoute = 5;
inline constexpr uint16_t spcOutputRoute = 6;
inline constexpr uint16_t spcPreOutputRoute = 15;

// Data is the source index × 65536 + leg; a route below 1 is stored as 0. A source or leg
// that does not exist changes nothing. ToNetwork passes it on.
void SourceRouteCommand(int32_t Data, int32_t Route, bool ToNetwork);
// 1 new (Data the list count, Value a stereo mode 1..8), 3 assign (Data the source index,
// Value a button 0..12, 0 unassigns; a lit button is switched off first) and 9 delete (Data the
// source index; an assigned source is unassigned first). A source index, stereo mode or button
// out of range changes nothing and is not passed on.
void SourceCommand(uint16_t Index, int32_t Data, int32_t Value, bool ToNetwork);
// 2: the source's name becomes the text's first 15 characters.
void SourceRenameCommand(int32_t Data, const std::string& Text, bool ToNetwork);

// Kind is one of the four speaker route commands; Data the set index × 65536 + leg.
void SpeakerRouteCommand(uint16_t Kind, int32_t Data, int32_t Route, bool ToNetwork);

} // namespace zx
