#pragma once
// The recorder link: an external multitrack recorder driven over OSC through one of the
// command bridge's connections (the one marked as the recorder). Transport, markers and the
// input channels' names are console commands (section 4072), so macros, MIDI and OSC reach
// them; a recalled snapshot can leave a marker.
#include <cstdint>
#include <string>

#include "foundation/Listeners.h"

namespace zx {

inline constexpr uint16_t MurrenCommandSection = 4072;
inline constexpr uint16_t MurrenMacroGroup = 212;
inline constexpr uint16_t mrcLocateMarker = 8;
inline constexpr uint16_t mrcChannelInfo = 10;
inline constexpr uint16_t mrcSnapshotMarkers = 1000;

// Sub-IDs 1..7: play, stop, rewind, forward, return to start, record arm, add marker.
void MurrenTransportCommand(uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork);
// A marker by name; an empty name does nothing.
void MurrenLocateMarkerCommand(int32_t Index, const std::string& Name, bool ToNetwork);
// Every input channel's title and width, in group order.
void MurrenChannelInfoCommand();
// -1 toggles, 1 switches on, anything else off.
void MurrenSnapshotMarkersCommand(int32_t Index, int32_t Value, bool ToNetwork);
// The current snapshot as a marker: "+" for a grouped one, its number, a blank and its name.
void SendMurrenSnapshot();

void RegisterMurrenCommands();
// The bridge command that lets the recorder's "/request_names" ask for the channel info.
void RegisterMurrenBridgeCommands();
// A recalled snapshot leaves a marker while the option is on (wired once).
void ListenForMurrenSnapshotRecalls();

bool MurrenSendSnapshotMarkers();
tListenerList<>& MurrenMarkersChanged();

} // namespace zx
