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

constexpr uint16_t S = SnapshotViewOptionsCommandSection;
constexpr uint16_t MacroGroup = 1800;

bool Toggled(int32_t Value, bool Now) { return Value < 0 ? !Now : Value != 0; }

void OptionCommand(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool Local) {
    tSnapshotList& l = SnapshotList();
    switch (SubID) {
    case voLargeRows:
        l.LargeRows = Toggled(Value, l.LargeRows);
        // Touch to fire needs rows large enough to aim at.
        if (!l.LargeRows) l.TouchToRecall = false;
        break;
    case voTouchToFire:
        l.TouchToRecall = Toggled(Value, l.TouchToRecall);
        if (l.TouchToRecall) l.LargeRows = true;
        break;
    case voBrightness:
        if (Value < 0 || Value > 255) {
            WriteLogLine(FormatText("Snapshot background brightness refused: %d", Value), "SnapshotViewOptions");
            return;
        }
        SetSnapshotBackgroundBrightness(Value);
        break;
    case voWhiteText: l.WhiteText = Toggled(Value, l.WhiteText); break;
    default: l.UseNotesColour = Toggled(Value, l.UseNotesColour); break;
    }
    SnapshotForms().GetValues();
    SnapshotViewOptionsChanged().Announce(SubID);
    if (SubID != voBrightness) SetSessionModified(true);
    if (Local) LinkCalls().NetBroadcastMirrorCommand(S, SubID, Index, true, Value);
}

} // namespace

tListenerList<uint16_t>& SnapshotViewOptionsChanged() { return SnapshotNotices().ViewOptionsChanged; }

void SetSnapshotBackgroundBrightness(int32_t Level) {
    tSnapshotList& l = SnapshotList();
    const int32_t old = l.BackgroundBrightness;
    if (l.WhiteText && Level > 170 && old <= 170) l.WhiteText = false;
    else if (!l.WhiteText && Level < 90 && old >= 90) l.WhiteText = true;
    l.BackgroundBrightness = static_cast<uint8_t>(std::clamp(Level, 0, 255));
}

void RegisterSnapshotViewOptionsCommands() {
    tCommandList& list = CommandList();
    if (list.Find(S, voLargeRows)) return;
    list.CreateItem(S, voLargeRows, "Large Snapshot Rows", MacroGroup, OptionCommand, 0, 1);
    list.CreateItem(S, voTouchToFire, "Touch to Fire Snapshot", MacroGroup, OptionCommand, 0, 1);
    list.CreateItem(S, voBrightness, "Snapshot background brightness", MacroGroup, OptionCommand, 0, 255);
    list.CreateItem(S, voWhiteText, "White Snapshot Text", MacroGroup, OptionCommand, 0, 1);
    list.CreateItem(S, voUseNotesColour, "Snapshot text uses Notes colour", MacroGroup, OptionCommand, 0, 1);
}

} // namespace zx
