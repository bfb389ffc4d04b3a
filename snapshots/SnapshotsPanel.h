#pragma once
// The snapshots panel's routines that the snapshot commands and the controller hooks call: the
// auto-update and range-edit hook, the undo copies of a range edit, the master-section LEDs and
// LCDs, the title and the group-member selection. The panel's state hangs off the session: its
// selection and copies point into the session's snapshots.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Listeners.h"
#include "foundation/SessionState.h"
#include "foundation/Utils.h"

namespace zx {

class tChannel;
class tController;
class tConsoleSnapshot;
class tModule;

// The panel's actions.
inline constexpr uint16_t paBrowse = 0;
// Waiting for the snapshot whose recall (11) or auto-update (12) scope a scope panel copies.
inline constexpr uint16_t paPickRecallScopeSource = 11;
inline constexpr uint16_t paPickUpdateScopeSource = 12;
inline constexpr uint16_t paGroupMembers = 162;
inline constexpr uint16_t paInsert = 201;
inline constexpr uint16_t paRangeEdit = 208;

class tSnapshotsPanel : public tSessionPart {
public:
    // Out of line: the undo copies' class is only declared here.
    tSnapshotsPanel();
    ~tSnapshotsPanel() override;

    uint16_t Action = paBrowse;
    // The snapshots selected for a range edit, in selection order (not owned).
    std::vector<tConsoleSnapshot*> SelectList;
    // Slot i: a full copy of snapshot i taken before its first range edit (owned); empty slots
    // are null.
    std::vector<std::unique_ptr<tConsoleSnapshot>> EditUndoSnapshots;
    // The copies of the current selection have been taken.
    bool UndoCopiesTaken = false;
    // A range-edit command from another console is running.
    bool RemoteCommand = false;
    bool ConfirmEnabled = false;
    std::string MessageLabel;
    std::string Title = "Snapshots";
    // The group whose members a touch adds or takes away in action 162 (0: none).
    int32_t GroupSelect = 0;
    // The buttons the console's settings and the current snapshot enable.
    struct tButtons {
        bool Insert = true, Duplicate = true, Update = true;
        bool UpdateCurrent = false, UpdateGroup = false, AssUpdateGroup = false;
    } Buttons;
    // The grid's colours, from the list's background brightness.
    TColor GridColour = 0, ActiveColour = 0, RowColour2 = 0;

    // The controller changed to Value; true when a snapshot took the change.
    bool ControllerChanged(tController& Controller, float Value);
    // Takes the undo copies of every selected snapshot, once per range edit.
    void StoreEditUndoSnapshots();
    // The range edit starts (1), ends (0) or ends without its undo copies flag (2).
    void EditRange(int32_t Value);
    // Positions First..Last of the list are added to (Include) or taken from the selection.
    void SetSelectList(int32_t First, int32_t Last, bool Include);
    bool Selected(const tConsoleSnapshot* Snapshot) const;
    // The master section's snapshot LEDs and LCDs, and the panel's surface labels.
    void UpdateSurfaceDisplays();
    // ---- Channels and nodal processors coming and going ----
    // Every snapshot without a channel snapshot of the channel gets a copy of the last one seen
    // before it, else the channel's values now.
    void AddChannelToSnapshots(tChannel& Channel);
    // The current snapshot, without one, gets a channel snapshot of the channel's values now (its
    // title and preset the channel's).
    void AddChannelToCurrentSnapshot(tChannel& Channel);
    // The selected snapshots drop their channel snapshot of the channel.
    void RemoveChannelFromSnapshots(uint16_t ChannelID);
    // Every non-zero entry of any snapshot's nodal allocation into Map (entries past its end
    // ignored); entries some snapshot gives to the aux send into Map where it holds 0.
    void MergeNodalAllocations(std::vector<int32_t>& Map) const;
    void ReserveNodalAllocation(std::vector<int32_t>& Map, tModule& AuxSend) const;
    // The nodal processor NodeID now serves (no longer serves) the aux send.
    void NodalProcessorChanged(uint16_t NodeID, tModule& AuxSend, bool Added);

    // PressedLed: the lamp of the switch being pressed (a tSnapshotLed), -1 none.
    void UpdateSurfaceLeds(int32_t PressedLed);
    // The master section's switches go to the panel's buttons, as the settings allow.
    void AssignSurfaceSwitches();
    // Theatre consoles: the buttons the settings take away or the current snapshot rules out.
    void EnableButtons();
    // Brightness 0..240 gives the grid, selected-row and second-row colours.
    void SetBackgroundBrightness(uint8_t Brightness);
    // After a load put a new snapshot list in place.
    void Reinitialise();

private:
    void RangeEdit(tController& Controller, float Value);
    // Whether the group update button is allowed for the current snapshot.
    bool UpdateGroupAllowed() const;
};

tSnapshotsPanel& SnapshotsPanel();
// The panel's action, selection, message, buttons, title or colours changed: its window reads
// them again.
tListenerList<>& SnapshotsPanelChanged();

// "Cue List" on a Theatre console, else "Snapshots"; "  (touch to fire)" while touching fires.
std::string SnapshotsTitle();
// Group not 0: touching snapshots adds them to or takes them from the group; 0 ends that.
void SetSnapshotGroupSelect(int32_t GroupNumber);

// A snapshot row touched while the panel picks for a scope panel (action 11 or 12): the pick
// is announced with that action and the panel browses again. False when it was not picking.
bool PickScopeSource(int32_t Position);
tListenerList<uint16_t, int32_t>& ScopeSourcePicked();
// A channel strip's fader was touched: the open scope panels scroll to the channel.
void ScrollScopeFormsToChannel(uint16_t ChannelID);
tListenerList<uint16_t>& ScopeScrollRequests();

// The controller hooks reach the panel (registered by the composition root).
void RegisterSnapshotsPanelCalls();

} // namespace zx
