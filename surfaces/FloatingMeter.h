#pragma once
// Floating meters: the console command section that opens, resizes, moves, re-homes and
// removes a channel's floating meter (every change goes through it, so it is kept in the
// channel record and repeated on mirrored consoles), the unit's settings, and the grid the
// meters are placed on.
#include <cstdint>
#include <vector>

#include "foundation/Channel.h"
#include "foundation/Listeners.h"
#include "platform/Graphics.h"

namespace zx {

class tCommandList;

inline constexpr uint16_t FloatingMeterCommandSection = 146;
inline constexpr uint16_t fmAddMeter = 1;
inline constexpr uint16_t fmResizeMeter = 2;
inline constexpr uint16_t fmMoveMeter = 3;
inline constexpr uint16_t fmMeterScreen = 4;
inline constexpr uint16_t fmDeleteMeter = 9;

// The width of a grid cell for narrower meters.
inline constexpr int32_t FloatingMeterCellWidth = 85;

struct tFloatingMeterGlobals {
    bool SnapToGrid = true;
    // The view a newly added meter opens with: master screen, master size.
    uint8_t LastView = fmvMasterScreen;
};
tFloatingMeterGlobals& FloatingMeterGlobals();

// A channel's floating meter opened, changed or went (its FloatingMeterView): the buttons that
// show it look again. The running session's list.
tListenerList<tChannel&>& FloatingMeterViewChanged();

void RegisterFloatingMeterCommands();
void FloatingMeterCommand(tCommandList* aSender, uint16_t anID, int32_t anIndex, int32_t aValue, bool ToNetwork);

// Where a meter of the size goes in Area: the first free cell, row by row, left to right,
// of cells max(width, 85) wide and the meter's height, that holds none of the Taken points
// (the centres of the other meters) and overlaps none of the Blocked rectangles; the middle of
// the area when none is free. The result is kept inside the area.
TPoint AutoPositionFloatingMeter(const TRect& Area, int32_t Width, int32_t Height, const std::vector<TPoint>& Taken,
                                 const std::vector<TRect>& Blocked);
// Left and top rounded to the nearest cell from the area's corner, kept inside the area.
TPoint SnapFloatingMeterToGrid(const TRect& Area, int32_t Left, int32_t Top, int32_t Width, int32_t Height);

} // namespace zx
