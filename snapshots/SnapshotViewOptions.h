#pragma once
// How the snapshot lists look and behave on the touch screen: large rows, touch to fire, the
// background brightness, light or dark default text and the notes colour for names. The options
// live in the snapshot list; command 1805 changes them.
#include <cstdint>

#include "foundation/Listeners.h"

namespace zx {

inline constexpr uint16_t SnapshotViewOptionsCommandSection = 1805;
inline constexpr uint16_t voViewOptionsPanel = 0;
inline constexpr uint16_t voLargeRows = 1;
inline constexpr uint16_t voTouchToFire = 2;
inline constexpr uint16_t voBrightness = 3;
inline constexpr uint16_t voWhiteText = 4;
inline constexpr uint16_t voUseNotesColour = 5;

// An option changed (its sub-ID): the lists that show the snapshots apply it.
tListenerList<uint16_t>& SnapshotViewOptionsChanged();

// The brightness with its automatic text switch: light text goes dark above 170, dark text goes
// light below 90, each only when crossing that level.
void SetSnapshotBackgroundBrightness(int32_t Level);

// Registers 1805/1 to 1805/5 (once; the list must exist). The panel's 1805/0 belongs to the
// view options panel.
void RegisterSnapshotViewOptionsCommands();

} // namespace zx
