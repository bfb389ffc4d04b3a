/*
 * Carries out the floating meter commands and works out where a meter goes on screen. A command
 * names a channel by ID; the handler updates that channel's record, has the meter window opened,
 * moved or closed, announces the change and, if asked, mirrors the command to the network. The
 * view last chosen is kept in shared globals for the next meter added. The two placement functions
 * at the end use only their arguments and share one cell grid.
 */
#include "surfaces/FloatingMeter.h"

#include <algorithm>
#include <cmath>

#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/LinkCalls.h"
#include "platform/UnitState.h"
#include "surfaces/BankNotices.h"
#include "surfaces/FloatingMeterCalls.h"

namespace zx {

namespace {

// Built on first use, so it is ready whenever static initialisation in another unit asks for it.
tFloatingMeterGlobals& Globals_() {
    static tFloatingMeterGlobals g;
    return g;
}
const bool FloatingMeterResetRegistered = RegisterUnitReset("FloatingMeter", [] { Globals_() = {}; });

// Callers update the channel's record first, so that the reopened meter follows the new view.
void ReopenFloatingMeter(tChannel& C) {
    FloatingMeterCalls().CloseFloatingMeter(C);
    FloatingMeterCalls().OpenFloatingMeter(C);
}

// Keeps a rectangle of the size inside the area, its top-left corner first.
TPoint KeepInside(const TRect& Area, int32_t Left, int32_t Top, int32_t Width, int32_t Height) {
    // The far edge is applied first and the near edge last, so the near edge wins when the meter
    // does not fit: area 0..100, width 120, left 10 gives -20, then 0.
    Left = std::max(Area.Left, std::min(Left, Area.Right - Width));
    Top = std::max(Area.Top, std::min(Top, Area.Bottom - Height));
    return {Left, Top};
}

bool Overlaps(const TRect& A, const TRect& B) {
    TRect common;
    return IntersectRect(common, A, B);
}

} // namespace

tFloatingMeterGlobals& FloatingMeterGlobals() { return Globals_(); }

// An unknown channel, command or out-of-range value returns early, before anything is changed,
// announced or sent to the network.
void FloatingMeterCommand(tCommandList*, uint16_t anID, int32_t anIndex, int32_t aValue, bool ToNetwork) {
    tConsole* console = Console();
    tChannel* c = console ? console->FindChannelID(static_cast<uint16_t>(anIndex)) : nullptr;
    if (!c) return;
    tChannelRec& r = c->DataRec;
    tFloatingMeterGlobals& g = Globals_();
    switch (anID) {
    case fmAddMeter:
        r.FloatingMeterView = g.LastView;
        r.FloatingMeterPosition.y = 0;
        FloatingMeterCalls().OpenFloatingMeter(*c);
        break;
    case fmResizeMeter: {
        if (aValue < 0 || aValue > 2) return;
        // Value 0 sets the small bit, 2 the full bit, and 1 leaves both clear. The screen bits are
        // untouched.
        const uint8_t size = aValue == 0 ? fmvSmall : aValue == 2 ? fmvFull : 0;
        r.FloatingMeterView = static_cast<uint8_t>((r.FloatingMeterView & ~fmvSizeBits) | size);
        g.LastView = r.FloatingMeterView;
        ReopenFloatingMeter(*c);
        break;
    }
    case fmMoveMeter:
        r.FloatingMeterPosition = tMeterPosition::FromValue(aValue);
        FloatingMeterCalls().MoveFloatingMeter(*c, r.FloatingMeterPosition);
        break;
    case fmMeterScreen: {
        if (aValue < 0 || aValue > 1) return;
        r.FloatingMeterView = static_cast<uint8_t>(r.FloatingMeterView & ~fmvScreenBits);
        // Remembers the size but always the master screen, so a meter added after one was sent to
        // the overview screen still starts on the master screen.
        g.LastView = static_cast<uint8_t>(r.FloatingMeterView | fmvMasterScreen);
        r.FloatingMeterView |= aValue == 1 ? fmvOverviewScreen : fmvMasterScreen;
        r.FloatingMeterPosition.y = 0;
        ReopenFloatingMeter(*c);
        break;
    }
    case fmDeleteMeter:
        // Clearing the screen bits marks the meter as shown nowhere; its size bits stay in the
        // record, and LastView is not changed.
        r.FloatingMeterView = static_cast<uint8_t>(r.FloatingMeterView & ~fmvScreenBits);
        FloatingMeterCalls().CloseFloatingMeter(*c);
        break;
    default: return;
    }
    // Listeners run after the record and window are up to date, so they can read the new view from
    // the channel.
    FloatingMeterViewChanged().Announce(*c);
    if (ToNetwork) LinkCalls().NetBroadcastMirrorCommand(FloatingMeterCommandSection, anID, anIndex, false, aValue);
}

tListenerList<tChannel&>& FloatingMeterViewChanged() { return BankNotices().FloatingMeterViewChanged; }

void RegisterFloatingMeterCommands() {
    EnsureCommandList();
    tCommandList& list = CommandList();
    // The first command stands for all five, which makes repeated calls harmless; a command added
    // later must be created below this check.
    if (list.Find(FloatingMeterCommandSection, fmAddMeter)) return;
    list.CreateItem(FloatingMeterCommandSection, fmAddMeter, "Add floating meter", 0, &FloatingMeterCommand, 0, 0);
    list.CreateItem(FloatingMeterCommandSection, fmResizeMeter, "Resize floating meter", 0, &FloatingMeterCommand, 0, 2);
    list.CreateItem(FloatingMeterCommandSection, fmMoveMeter, "Move floating meter", 0, &FloatingMeterCommand, 0, 0);
    list.CreateItem(FloatingMeterCommandSection, fmMeterScreen, "Floating meter screen", 0, &FloatingMeterCommand, 0, 1);
    list.CreateItem(FloatingMeterCommandSection, fmDeleteMeter, "Delete floating meter", 0, &FloatingMeterCommand, 0, 0);
}

// Tries grid cells row by row from the top left and takes the first that holds no taken point and
// overlaps no blocked rectangle. With an area 500 high and Height 200, rows start at 0 and 200;
// one at 400 would run past the bottom.
TPoint AutoPositionFloatingMeter(const TRect& Area, int32_t Width, int32_t Height, const std::vector<TPoint>& Taken,
                                 const std::vector<TRect>& Blocked) {
    const int32_t cellWidth = std::max(Width, FloatingMeterCellWidth);
    const int32_t narrow = Width < FloatingMeterCellWidth ? 1 : 0;
    // A height of zero would never advance the row loop.
    if (Height > 0)
        for (int32_t top = Area.Top; top + Height <= Area.Bottom; top += Height)
            for (int32_t left = Area.Left; left + cellWidth <= Area.Right; left += cellWidth) {
                const TRect cell = Bounds(left, top, cellWidth, Height);
                if (std::any_of(Taken.begin(), Taken.end(), [&](TPoint p) { return cell.Contains(p); })) continue;
                if (std::any_of(Blocked.begin(), Blocked.end(), [&](const TRect& b) { return Overlaps(cell, b); }))
                    continue;
                // The small offsets keep the point inside its cell, so passing it back in Taken
                // marks that cell as used.
                return KeepInside(Area, left + narrow, top + 1, Width, Height);
            }
    // With no free cell the meter is centred, even if it then covers others.
    return KeepInside(Area, Area.Left + (Area.Width() - Width) / 2, Area.Top + (Area.Height() - Height) / 2, Width,
                      Height);
}

// Uses the same cells and offsets as the automatic placement but does not look for other meters,
// so two can snap to one cell.
TPoint SnapFloatingMeterToGrid(const TRect& Area, int32_t Left, int32_t Top, int32_t Width, int32_t Height) {
    const int32_t cellWidth = std::max(Width, FloatingMeterCellWidth);
    const int32_t narrow = Width < FloatingMeterCellWidth ? 1 : 0;
    auto nearest = [](int32_t v, int32_t step) {
        // Distances are rounded from the area's corner: with step 100, 140 goes to 100 and 150 to
        // 200, as lround takes halves away from zero. A step of zero leaves the value alone and
        // avoids the division.
        return step > 0 ? static_cast<int32_t>(std::lround(static_cast<double>(v) / step)) * step : v;
    };
    return KeepInside(Area, Area.Left + nearest(Left - Area.Left, cellWidth) + narrow,
                      Area.Top + nearest(Top - Area.Top, Height) + 1, Width, Height);
}

} // namespace zx
