#pragma once
// The route commands of the monitor sources (section 1601) and the speaker sets (section
// 1602): a leg's route set, with the control room let go of the source or set before and
// connected again after, so that the engine follows. The console's unrouting uses them when
// a channel or socket goes away. The source section is not in the command list: its handlers
// are called directly (the I/O calls answer for them). The speaker section is, hidden from
// macros, so that the control room module and networked consoles reach it.
#include <cstdint>
#include <functional>
#include <string>

#include "foundation/Listeners.h"

namespace zx {

inline constexpr uint16_t SourceCommandSection = 1601;
inline constexpr uint16_t SpeakerCommandSection = 1602;

// The source commands and the speaker route commands.
inline constexpr uint16_t scNewSource = 1;
inline constexpr uint16_t scRenameSource = 2;
inline constexpr uint16_t scAssignSource = 3;
inline constexpr uint16_t scSourceRoute = 4;
inline constexpr uint16_t scDeleteSource = 9;
inline constexpr uint16_t spcNew = 1;
inline constexpr uint16_t spcRename = 2;
inline constexpr uint16_t spcAssign = 3;
inline constexpr uint16_t spcSendRoute = 4;
inline constexpr uint16_t spcReturnRoute = 5;
inline constexpr uint16_t spcOutputRoute = 6;
inline constexpr uint16_t spcTrim = 7;
inline constexpr uint16_t spcInsertOn = 8;
inline constexpr uint16_t spcDelete = 9;
inline constexpr uint16_t spcDelay = 10;
inline constexpr uint16_t spcCalibrationLevel = 11;
inline constexpr uint16_t spcCalibrationSelect = 12;
inline constexpr uint16_t spcCalibrationName = 13;
inline constexpr uint16_t spcDelayOn = 14;
inline constexpr uint16_t spcPreOutputRoute = 15;

// The range a leg's trim (dB) and delay (seconds) is kept in, whatever a peer or macro sends.
inline constexpr float SpeakerTrimMin = -12.0f;
inline constexpr float SpeakerTrimMax = 12.0f;
inline constexpr float SpeakerDelayMax = 2.7f;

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

// Every numeric speaker command: 1 new (Value a stereo mode 1..8), 3 assign (Data the set,
// Value a speaker button 0..3: a button is held by one set at most, and a live button stays
// live with its new set), 7 trim, 10 delay (Data set × 65536 + leg, Value the float's bits),
// 11 calibration level (Data set × 65536 + preset 1 or 2), 8 insert on, 14 delay on, 12
// calibration select (0, 1 or 2), 9 delete, and the route commands. A set, leg, preset, mode,
// button or selection out of range, or a value that is no number, changes nothing and is not
// passed on; 7, 10 and 11 are passed on only when the value changed.
void SpeakerCommand(uint16_t Index, int32_t Data, int32_t Value, bool ToNetwork);
// 2 rename (Data the set) and 13 calibration name (Data set × 65536 + preset 1 or 2): the
// text's first 15 characters.
void SpeakerTextCommand(uint16_t Index, int32_t Data, const std::string& Text, bool ToNetwork);
// The speaker section in the command list (hidden from macros).
void RegisterSpeakerCommands();

// ---- Routing a source's or speaker set's legs ----

class tSpeakers;

// The leg that ripple step Step (0 the first) routes on a source or set of stereo mode Mode
// (1..8), by stem order (1: the centre straight after the left); -1 past the mode's legs.
int32_t MonitorRippleLeg(int32_t StemOrder, int32_t Mode, int32_t Step);
// A route chosen at signal position Position (whose leg is Leg): elsewhere than position 0
// only Leg gets Route; at position 0 the legs of ripple steps 0..RippleCount get Route and the
// socket routes after it, negated for a negative Route (an unrouting). RouteLeg(leg, route)
// runs each step's route command.
void RippleMonitorRoute(int32_t Mode, int32_t Position, int32_t Leg, int32_t Route, int32_t RippleCount,
                        int32_t StemOrder, const std::function<void(int32_t, int32_t)>& RouteLeg);
// Whether a set's route of kind Kind (a speaker route command) may go to Count routes from
// Route: an insert return always may; any other is refused when one of the routes walked is
// already an output, insert send or pre-insert output of the set.
bool SpeakerRouteValid(const tSpeakers& Set, uint16_t Kind, int32_t Route, int32_t Count);
inline constexpr const char* SpeakerOutputInUseText =
    "Output already in use\r\nAnother signal from this set of speakers is using this output";

// The monitoring section (1600): 0 shows or hides the monitoring panel, 1 sets a toggle's
// action on one entry.
inline constexpr uint16_t MonitoringCommandSection = 1600;
inline constexpr uint16_t mcPanel = 0;
inline constexpr uint16_t mcToggleAction = 1;
// Data toggle (0..4) × 65536 + entry (0..13), Value the action 0..4; anything else is refused.
void MonitorToggleCommand(int32_t Data, int32_t Value, bool ToNetwork);
// Announced with the toggle after its actions changed.
tListenerList<int32_t>& MonitorTogglesChanged();

// Announced after a source list command (the index) changed the list or a source.
tListenerList<uint16_t>& MonitorSourcesChanged();
// Announced after a speaker command (the index; Data as the command had it) changed a set.
tListenerList<uint16_t, int32_t>& SpeakerSetsChanged();

} // namespace zx
