#pragma once
// The snapshot subsystem's notices about the running session's data (the snapshot store, its
// setlists, presets, scopes, notes and MIDI tables): one session part, so a replaced session
// drops their subscribers with it. Receivers that stay across loads subscribe through
// SubscribeSession (foundation/SessionListeners.h).
#include <cstdint>

#include "foundation/Listeners.h"
#include "foundation/SessionState.h"
#include "snapshots/PresetCommands.h"
#include "snapshots/SnapshotData.h"
#include "snapshots/SnapshotNotes.h"

namespace zx {

// Kept apart from the parts that hold the data: a data part replaced within a session (the
// setlists) keeps its receivers.
struct tSnapshotNotices : tSessionPart {
    // The snapshot store.
    tListenerList<const tSnapshotDisplayChange&> DisplayChanges{"Snapshots.DisplayChanges"};
    tListenerList<> ListCleared{"Snapshots.ListCleared"};
    tListenerList<int32_t> SnapshotChanged{"Snapshots.SnapshotChanged"};
    tListenerList<> FXChannelsChanging{"Snapshots.FXChannelsChanging"};
    tListenerList<int32_t> Recalled{"Snapshots.Recalled"};
    tListenerList<uint16_t> ViewOptionsChanged{"Snapshot view options"};
    tListenerList<> MIDIOptionsChanged{"MIDI options changed"};
    // What the snapshots hold.
    tListenerList<int32_t> CrossfadeTimesChanged{"Snapshot crossfade times"};
    tListenerList<const tSnapshotNotesChange&> NotesChanges{"Snapshot notes"};
    tListenerList<int32_t> ScopeChanges{"Snapshots.ScopeChanges"};
    tListenerList<int32_t> SectionScopeChanges{"section scope changes"};
    tListenerList<> RelayRecallScopeChanged{"Relay recall scope"};
    tListenerList<> AliasesChanged{"Aliases"};
    tListenerList<int32_t> MIDIcontrolChanged{"MIDI control changed"};
    // The channels' snapshot view settings (their records).
    tListenerList<uint16_t> ViewChanges{"snapshot view changes"};
    // The setlists, the presets, the MIDI device table and the snapshots panel.
    tListenerList<uint16_t> SetlistsChanged{"Setlists changed"};
    tListenerList<const tPresetViewChange&> PresetViewChanges{"Presets.ViewChanges"};
    tListenerList<int32_t> MIDIDeviceChanges{"MIDI device changes"};
    tListenerList<> PanelChanged{"snapshots panel changed"};
};

// The running session's.
tSnapshotNotices& SnapshotNotices();

} // namespace zx
