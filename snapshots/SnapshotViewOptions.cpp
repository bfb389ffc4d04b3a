/*
 * Changes the display options of the snapshot lists and keeps two pairs of them in step: touch to
 * fire with large rows, and the text shade with the background brightness. One handler serves the
 * five sub-IDs: it writes the option, has the forms read their values again, announces the sub-ID
 * and mirrors the command when Local is set. Only the commanded sub-ID is announced, so a listener
 * has to read the paired option as well.
 */
#include "snapshots/SnapshotViewOptions.h"

#include <algorithm>

#include "foundation/CommandManager.h"
#include "foundation/Globals_Names.h"
#include "foundation/LinkCalls.h"
#include "foundation/LogFile.h"
#include "snapshots/SnapshotData.h"
#include "snapshots/SnapshotForms.h"
#include "snapshots/SnapshotNotices.h"

namespace zx {

namespace {

constexpr uint16_t SnapshotViewOptionsS = SnapshotViewOptionsCommandSection;
constexpr uint16_t MacroGroup = 1800;

bool SnapshotViewOptionsToggled(int32_t Value, bool Now) { return Value < 0 ? !Now : Value != 0; }

void SnapshotViewOptionsOptionCommand(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool Local) {
    tSnapshotList& l = SnapshotList();
    switch (SubID) {
    case voLargeRows:
        l.LargeRows = SnapshotViewOptionsToggled(Value, l.LargeRows);
        // Touch to fire needs rows large enough to aim at.
        if (!l.LargeRows) l.TouchToRecall = false;
        break;
    case voTouchToFire:
        l.TouchToRecall = SnapshotViewOptionsToggled(Value, l.TouchToRecall);
        // The other half of the rule above: switching touch to fire on brings large rows with it,
        // while switching it off leaves the rows as they are.
        if (l.TouchToRecall) l.LargeRows = true;
        break;
    case voBrightness:
        // Refused rather than clamped, and the return skips the refresh, the announcement and the
        // broadcast.
        if (Value < 0 || Value > 255) {
            WriteLogLine(FormatText("Snapshot background brightness refused: %d", Value), "SnapshotViewOptions");
            return;
        }
        SetSnapshotBackgroundBrightness(Value);
        break;
    case voWhiteText: l.WhiteText = SnapshotViewOptionsToggled(Value, l.WhiteText); break;
    default: l.UseNotesColour = SnapshotViewOptionsToggled(Value, l.UseNotesColour); break;
    }
    SnapshotForms().GetValues();
    SnapshotViewOptionsChanged().Announce(SubID);
    if (SubID != voBrightness) SetSessionModified(true);
    if (Local) LinkCalls().NetBroadcastMirrorCommand(SnapshotViewOptionsS, SubID, Index, true, Value);
}

} // namespace

tListenerList<uint16_t>& SnapshotViewOptionsChanged() { return SnapshotNotices().ViewOptionsChanged; }

void SetSnapshotBackgroundBrightness(int32_t Level) {
    tSnapshotList& l = SnapshotList();
    // Read before the new level is stored, since the text switches only when the level crosses a
    // limit.
    const int32_t old = l.BackgroundBrightness;
    // Going from 160 to 180 turns light text dark; going on from 180 to 200 crosses nothing, so
    // light text chosen at 180 stays. Between 90 and 170 the text keeps its shade.
    if (l.WhiteText && Level > 170 && old <= 170) l.WhiteText = false;
    else if (!l.WhiteText && Level < 90 && old >= 90) l.WhiteText = true;
    // The comparisons above use the level as given and only the stored one is clamped: 300 counts
    // as above 170 and is kept as 255.
    l.BackgroundBrightness = static_cast<uint8_t>(std::clamp(Level, 0, 255));
}

void RegisterSnapshotViewOptionsCommands() {
    tCommandList& list = CommandList();
    // The first item stands for the whole set, so a second call adds nothing.
    if (list.Find(SnapshotViewOptionsS, voLargeRows)) return;
    list.CreateItem(SnapshotViewOptionsS, voLargeRows, "Large Snapshot Rows", MacroGroup, SnapshotViewOptionsOptionCommand, 0, 1);
    list.CreateItem(SnapshotViewOptionsS, voTouchToFire, "Touch to Fire Snapshot", MacroGroup, SnapshotViewOptionsOptionCommand, 0, 1);
    list.CreateItem(SnapshotViewOptionsS, voBrightness, "Snapshot background brightness", MacroGroup, SnapshotViewOptionsOptionCommand, 0, 255);
    list.CreateItem(SnapshotViewOptionsS, voWhiteText, "White Snapshot Text", MacroGroup, SnapshotViewOptionsOptionCommand, 0, 1);
    list.CreateItem(SnapshotViewOptionsS, voUseNotesColour, "Snapshot text uses Notes colour", MacroGroup, SnapshotViewOptionsOptionCommand, 0, 1);
}

} // namespace zx
