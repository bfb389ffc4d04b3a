#pragma once
// A true call from the session lifecycle into a higher subsystem, through its one small
// interface. Every method's own body is what happens while nothing is registered (see
// foundation/Upward.h).
#include <span>
#include <string>

#include "foundation/Upward.h"

namespace zx {

class tConsoleSnapshot;

// The plug-in rack host and the transform.engine integration, which keep their own show beside
// each session. The converter runs neither: unregistered, both links are inactive.
class tSessionExternalCalls {
public:
    virtual ~tSessionExternalCalls() = default;

    // The plug-in rack link is active.
    virtual bool PluginRackActive() {
        NoteUnregisteredCall("External.PluginRackActive");
        return false;
    }
    // The plug-in rack host is not ready to save its session beside the console's.
    virtual bool WavesNotReady() {
        NoteUnregisteredCall("External.WavesNotReady");
        return false;
    }
    // The plug-in rack session that belongs to the session file: loaded, saved beside it.
    virtual void Waves_LoadSession(const std::string& /*FileName*/) {
        NoteUnregisteredCall("External.Waves_LoadSession");
    }
    virtual void Waves_SaveSession(const std::string& /*FileName*/) {
        NoteUnregisteredCall("External.Waves_SaveSession");
    }
    // The transform.engine link is active and connected (and, for a save, not suppressed).
    virtual bool FourierConnected(bool /*ForSave*/) {
        NoteUnregisteredCall("External.FourierConnected");
        return false;
    }
    // The remote-control interface tells its clients that a session load starts.
    virtual void RemoteSessionLoadStarts() { NoteUnregisteredCall("External.RemoteSessionLoadStarts"); }
    // ... and that a new session is being made.
    virtual void RemoteNewSessionStarts() { NoteUnregisteredCall("External.RemoteNewSessionStarts"); }
    // It hears the show name of the session loaded or saved.
    virtual void FourierLoadShow(const std::string& /*FileName*/) { NoteUnregisteredCall("External.FourierLoadShow"); }
    virtual void FourierSaveShow(const std::string& /*FileName*/) { NoteUnregisteredCall("External.FourierSaveShow"); }
    // A start brings up the external control integrations the console record asks for, and
    // the KLANG integration when it is enabled.
    virtual void StartExternalControl() { NoteUnregisteredCall("External.StartExternalControl"); }
    virtual void StartKlang() { NoteUnregisteredCall("External.StartKlang"); }
    // The remote-control interface gets the session event it held back during the build.
    virtual void SendPendingRemoteSessionEvent() { NoteUnregisteredCall("External.SendPendingRemoteSessionEvent"); }
    // The plug-in rack's audio state set after its ports were aligned.
    virtual void SetPluginRackAudioState() { NoteUnregisteredCall("External.SetPluginRackAudioState"); }
    // The plug-in rack's audio switched off when the engine is reset at a close.
    virtual void PluginRackAudioOff() { NoteUnregisteredCall("External.PluginRackAudioOff"); }
    // A restructure: every route through the plug-in rack's ports removed; the plug-in rack's
    // own snapshots of the console's deleted; a new plug-in rack session started.
    virtual void UnrouteWavesRack() { NoteUnregisteredCall("External.UnrouteWavesRack"); }
    virtual void Waves_DeleteSnapshots(std::span<tConsoleSnapshot* const> /*Snapshots*/) {
        NoteUnregisteredCall("External.Waves_DeleteSnapshots");
    }
    virtual void Waves_NewSession() { NoteUnregisteredCall("External.Waves_NewSession"); }
    // The transform.engine link is enabled, connected and ready (its three flags).
    virtual bool FourierPresent() {
        NoteUnregisteredCall("External.FourierPresent");
        return false;
    }
    // The new-session notice (whether its show is cleared too), its sync state (Auto Update
    // on or off) and the resync of its snapshots that its settings panel's button runs.
    virtual void FourierNewSession(bool /*ClearFourier*/) { NoteUnregisteredCall("External.FourierNewSession"); }
    virtual void FourierSetSyncState(bool /*On*/) { NoteUnregisteredCall("External.FourierSetSyncState"); }
    virtual void FourierResyncSnapshots(bool /*ClearFourier*/) {
        NoteUnregisteredCall("External.FourierResyncSnapshots");
    }
};
inline tSessionExternalCalls& SessionExternalCalls() { return tUpward<tSessionExternalCalls>::Get(); }

} // namespace zx
