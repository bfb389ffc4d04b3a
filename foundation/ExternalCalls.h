#pragma once
// A true call from the console model into a higher subsystem, through its one small interface.
// Every method's own body is what happens while nothing is registered (see foundation/Upward.h).
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/Upward.h"

namespace zx {

class tChannel;
class tController;
class tModule;
struct tControlID;

// External control and outside devices.
class tExternalCalls {
public:
    virtual ~tExternalCalls() = default;
    // The plug-in rack link is told that an output now feeds its socket.
    virtual void WavesOutputConnected(int32_t SocketNumber, int32_t Mode) {
        (void)SocketNumber;
        (void)Mode;
        NoteUnregisteredCall("External.WavesOutputConnected");
    }

    // Every OSC client gets every value again.
    virtual void SendResendAllOSC() { NoteUnregisteredCall("External.SendResendAllOSC"); }
    // The AFM object layer that layered object parameters are sent on.
    virtual int32_t AFMLayer() {
        NoteUnregisteredCall("External.AFMLayer");
        return 0;
    }
    // The plug-in host's snapshot and the transform.engine cue of a snapshot-list position.
    virtual void RecallPluginRackSnapshot(int32_t /*ListIndex*/) {
        NoteUnregisteredCall("External.RecallPluginRackSnapshot");
    }
    virtual void RecallTransformEngineCue(int32_t /*ListIndex*/) {
        NoteUnregisteredCall("External.RecallTransformEngineCue");
    }
    // A snapshot moved in the list: the plug-in host moves its own and names it; the cue
    // engine moves its cue.
    virtual void MovePluginRackSnapshot(int32_t /*FromIndex*/, int32_t /*ToIndex*/, const std::string& /*Name*/) {
        NoteUnregisteredCall("External.MovePluginRackSnapshot");
    }
    virtual void MoveTransformEngineCue(int32_t /*FromIndex*/, int32_t /*ToIndex*/) {
        NoteUnregisteredCall("External.MoveTransformEngineCue");
    }
    // A snapshot made at ListIndex: the plug-in host makes its own there (a copy of its
    // snapshot at DuplicateOf when that is not -1) under Name; the cue engine's list takes the
    // new snapshot's cue at the same position.
    virtual void CreatePluginRackSnapshot(int32_t /*ListIndex*/, int32_t /*DuplicateOf*/, const std::string& /*Name*/) {
        NoteUnregisteredCall("External.CreatePluginRackSnapshot");
    }
    virtual void CreateTransformEngineCue(int32_t /*ListIndex*/, const std::array<uint8_t, 16>& /*Cue*/) {
        NoteUnregisteredCall("External.CreateTransformEngineCue");
    }
    // The same for a snapshot made as a copy of the one at SourceIndex (before the insert):
    // the cue engine copies that snapshot's cue.
    virtual void CopyTransformEngineCue(int32_t ListIndex, int32_t /*SourceIndex*/, const std::array<uint8_t, 16>& Cue) {
        CreateTransformEngineCue(ListIndex, Cue);
    }
    // A snapshot updated: the plug-in host stores its own of that position under Name.
    virtual void StorePluginRackSnapshot(int32_t /*ListIndex*/, const std::string& /*Name*/) {
        NoteUnregisteredCall("External.StorePluginRackSnapshot");
    }
    // A snapshot renamed or renumbered.
    virtual void RenamePluginRackSnapshot(int32_t /*ListIndex*/, const std::string& /*Name*/) {
        NoteUnregisteredCall("External.RenamePluginRackSnapshot");
    }
    // The surface snapshot moved: the plug-in host highlights its own of that position.
    virtual void HighlightPluginRackSnapshot(int32_t /*ListIndex*/) {
        NoteUnregisteredCall("External.HighlightPluginRackSnapshot");
    }
    // A snapshot deleted on another console: the plug-in host and the cue engine drop their
    // own of that position.
    virtual void DeletePluginRackSnapshot(int32_t /*ListIndex*/) {
        NoteUnregisteredCall("External.DeletePluginRackSnapshot");
    }
    virtual void DeleteTransformEngineCue(int32_t /*ListIndex*/) {
        NoteUnregisteredCall("External.DeleteTransformEngineCue");
    }
    // External object control: the selection of channel Number (from 0) of kind 5 or 6.
    virtual void SendLISASelection(uint8_t /*Kind*/, int32_t /*Number*/) {
        NoteUnregisteredCall("External.SendLISASelection");
    }

    // ---- Input sockets ----
    // The external integration of an input socket changed (its type rounded, its ID as the
    // route word of the ID controller); a socket that goes reports type and ID 0.
    virtual void ExternalSocketIntegrationChanged(tModule& /*Socket*/, tController& /*Controller*/,
                                                  int32_t /*NewType*/, int32_t /*NewID*/, int32_t /*PreviousType*/,
                                                  int32_t /*PreviousID*/) {
        NoteUnregisteredCall("External.ExternalSocketIntegrationChanged");
    }
    // The remote-control interface, when loaded, hears which strip of which bank (surface,
    // layer, strip, bank row) is now the selected one.
    virtual void RemoteStripSelectionChange(int32_t /*Surface*/, int32_t /*Layer*/, int32_t /*Strip*/, int32_t /*Bank*/) {
        NoteUnregisteredCall("External.RemoteStripSelectionChange");
    }
    // The remote-control interface, when loaded, switches the active bank of a surface.
    virtual void RemoteSwitchActiveBank(int32_t /*Surface*/) { NoteUnregisteredCall("External.RemoteSwitchActiveBank"); }
    // The remote-control interface, when loaded, hears that the surface's unfolded view folded.
    virtual void RemoteSwitchActiveBankFold(int32_t /*Surface*/) {
        NoteUnregisteredCall("External.RemoteSwitchActiveBankFold");
    }
    // The remote-control interface hears that the surface layout changed, and why.
    virtual void MarkRemoteLayoutChanged(const std::string& /*Reason*/) {
        NoteUnregisteredCall("External.MarkRemoteLayoutChanged");
    }
    // The remote-control interface, when loaded, hears which meter bridge strips show an over.
    virtual void SendRemoteConsoleOvers() { NoteUnregisteredCall("External.SendRemoteConsoleOvers"); }
    // The remote-control interface, while it is loaded and connected, reports the meter to
    // its clients.
    virtual void ReportRemoteMeter(tController& /*Meter*/) { NoteUnregisteredCall("External.ReportRemoteMeter"); }
    // The session's transform.engine data, each part when present: the snapshot list
    // cleared, the session identifier zeroed, the word-to-identifier dictionary and the
    // transform rack list emptied.
    virtual void ClearTransformEngineData() { NoteUnregisteredCall("External.ClearTransformEngineData"); }
    // The global tap tempo in beats per minute for the plug-in rack (through the maker's bridge
    // library, while the link is enabled) and for the transform.engine.
    virtual void PluginRackSetTempo(int32_t /*BeatsPerMinute*/) { NoteUnregisteredCall("External.PluginRackSetTempo"); }
    virtual void TransformEngineSetTempo(int32_t /*BeatsPerMinute*/) {
        NoteUnregisteredCall("External.TransformEngineSetTempo");
    }
    // The external control module of a channel (module types 19 and 20); null while external
    // control is not registered: the factory then makes a plain module.
    virtual std::unique_ptr<tModule> CreateExternalModule(tChannel& Channel, const tControlID& ID);
};
inline tExternalCalls& ExternalCalls() { return tUpward<tExternalCalls>::Get(); }

} // namespace zx
