#pragma once
// The hand-over of changed controls on the main thread. Every processed change of a control
// ends in the tally queues; ProcessControllerChanges takes one control at a time from them
// and gives it to everything that shows or follows it: the drawn controls and surface
// objects of its tally list, the channel forms, the macro and encoder editors, the external
// control bridge, the console network, the remote-control interface and clients, the forms
// that mirror particular controls, and the recovery store. When the queue first runs dry
// after start-up it also completes the start-up once.
//
// The queues are filled from any thread; everything here runs on the main thread only.
// The screens, surfaces and services live above this library: they are called through their
// interfaces, subscribe to ControllerChangeListeners() and derive their tally
// objects from the classes below.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/AutomationServices.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Listeners.h"
#include "foundation/SessionNotices.h"

namespace zx {

class tChannel;
class tController;
class tRTControl;

// A drawn control of a screen standing in a control's tally list.
class tDrawnControl : public tTallyObject {
public:
    virtual void SetValue(float Value) = 0;
    virtual void SetCaption(const std::string& Caption) = 0;
    // Draws the value again.
    virtual void RefreshValue() {}
    // The controller named in the control's own reference; null when it names none.
    virtual tController* ReferencedController() const { return nullptr; }
    // Whether the control is a socket button of a routing form.
    virtual bool OnRoutingForm() const { return false; }
    // For the diagnostic lines.
    virtual std::string OwnerName() const { return {}; }
    virtual std::string ControlName() const { return {}; }
};

// ---- State read and set by the change processing ----

// The surfaces' selection state.
struct tSurfaceSelectionState {
    // The surfaces redraw their channel selection.
    bool ChannelSelectionRedraw = false;
    // Aux-fader changes for the aux-to-faders services (parameters 13 and 16 of an aux
    // output's fader), by control ID so that a control freed meanwhile is simply not found.
    std::array<std::vector<tControlID>, 2> AuxFaderLists;
    // The surface screens the aux node views use, and the screen that shows the aux rows
    // (-1 none).
    int32_t FirstSurfaceScreen = 0;
    int32_t LastSurfaceScreen = 3;
    int32_t AuxRowsScreen = -1;
    // The aux whose node processing is shown; 0 none.
    uint16_t CurrentAuxNode = 0;
};
tSurfaceSelectionState& SurfaceSelectionState();

// Program states of the session lifecycle, the snapshot services, the external control and
// the console network that the change processing reads or moves on.
struct tControllerChangeState {
    // Set at program start; cleared by the start-up completion.
    bool StartUp = true;
    // Set while a session start builds the console: the start-up completion waits.
    bool SessionStartHold = false;
    // Set while a session start processes the inputs queued during its build: a controller set
    // from a surface then lights the control room's "return to audio" key.
    bool ReturnToAudioMark = false;
    // The flash phase of flashing controls; in the off phase their tallies show 0.
    bool FlashPhase = true;
    // External control and its output to the bridge.
    bool ExternalControlOn = false;
    bool ExternalOutputEnabled = false;
    // The engine link is up.
    bool EngineLinkOn = false;
    // The plug-in rack integration; changes on its sockets set PluginRackChanged.
    bool PluginRackIntegration = false;
    bool PluginRackChanged = false;
    // The snapshot services' pending flag, moved into their changed flag when the queue is dry.
    bool SnapshotChangesPending = false;
    bool SnapshotsChanged = false;
    // The console network's pending state (the current one is GlobalTables().ConsoleNetworkActive),
    // whether it may switch now, whether its services want a follow-up, and the follow-up flag.
    bool PendingConsoleNetwork = false;
    bool ConsoleNetworkSwitchAllowed = true;
    bool ConsoleNetworkFollowUpAsked = false;
    bool ConsoleNetworkFollowUp = false;
};
tControllerChangeState& ControllerChangeState();

// ---- A control change and its listeners ----

// A control change as its listeners get it: once for every change of a control's value taken
// from the tally queue, after the control's tallies were told. The change processing says
// which receivers it is for, so that every receiver follows the console's rules.
struct tControllerChange {
    tRTControl& Control;
    // The macro, encoder and channel-macro editors take it (a macro control's own change,
    // not local only, not flashing).
    bool ForEditors = false;
    // The external control bridge takes it; External: sent with the external mark.
    bool ForBridge = false;
    bool External = false;
    // The console network sends it: a local change that the network's filter lets through.
    bool ForNetwork = false;
    // The remote-control interface and the remote clients (these not for an edited or a
    // local-only change) send it when the network's filter lets it through.
    bool ForRemoteInterface = false;
    bool ForRemoteClients = false;
};
// The external control bridge, the console network, the remote-control interface and its
// clients and the macro editors subscribe (the running session's list).
tListenerList<const tControllerChange&>& ControllerChangeListeners();

// The running session's (tControlFollowers is in foundation/SessionNotices.h).
tControlFollowers& ControlFollowers();

// State back to program start (used by tests).
void ResetControllerChanges();

// ---- Processing ----

// Processes at most one control; true when one was taken from a queue. The main window
// calls it until it returns false. Off the main thread it does nothing and returns false.
bool ProcessControllerChanges();
// The surface faders of the control's tally list take its value.
void ProcessFaderTally(tRTControl& Control);
// Hands the change to every item of the control's tally list and to the editors, the
// external control bridge and the forms that follow it.
void DispatchTallies(tRTControl& Control);
// Opens (or closes) the node processing of an aux on the surface screens.
void ShowAuxNodeProcessing(uint16_t AuxID);
void CloseAuxNodeProcessing();

} // namespace zx
