#pragma once
// Automation recording and playback: controller changes from the automation input queue
// become events; events become controller changes as the time code moves; a chase brings
// every automated controller to the state the automation gives for one time; a recording
// pass is kept or thrown away.
#include <cstdint>

namespace zx {

struct tEvent;

// Transport state bits read by playback.
inline constexpr uint16_t tfLocated = 0x0100;
inline constexpr uint16_t tfChase = 0x3000;

// What playback keeps beside the store, program-wide.
struct tAutomationPlayGlobals {
    // The snapshot lane was recorded over (read and cleared by the editor).
    bool SnapshotLaneChanged = false;
};
tAutomationPlayGlobals& AutomationPlayGlobals();

// Takes one record from the automation input and handles it; false when there was none.
bool ProcessAutomationInput();
// Drains the input and clears the pending marks when the store has unsettled changes.
void FlushAutomationInput();
// Plays the events between the play cursor and T in the transport's direction.
void PlayAutomation(int32_t T);
// Moves the play cursor to the last event before T without playing.
void SeekPlayEvent(int32_t T);
// Brings every automated controller and the snapshot lane to T.
void ChaseAutomation(int32_t T);
// Keeps (Keep) or undoes the recording pass; Left and Right select the controllers.
void SettleMixPass(bool Keep, bool Left, bool Right);

// Recalls the snapshot through the snapshot command (its setlist position when a setlist is
// current; nothing when it is not in it).
void RecallAutomationSnapshot(const class tConsoleSnapshot* Snapshot);

// The snapshot command that recalls a snapshot by its list position.
inline constexpr uint16_t SnapshotCommandSection = 1800;
inline constexpr uint16_t RecallSnapshotItem = 200;

} // namespace zx
