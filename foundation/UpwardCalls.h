#pragma once
// True calls from the console model into a higher subsystem (module definitions, surfaces,
// forms, I/O devices, links, effects, macros, external control, snapshots, session and
// settings). Each subsystem
// has one small interface here, declared by the model and implemented by the subsystem,
// registered by the program's
// composition root. Every method's own body is what happens while nothing is registered: it
// does nothing, answers the neutral value and says so in the log once (by its name).
#include <algorithm>
#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/UnitState.h"

namespace zx {

class tAudioSource;
class tChannel;
class tController;
class tDrawnControl;
class tGroup;
class tListItem;
class tModule;
class tModuleLibrary;
class tRTControl;
class tSurfaceTallyObject;
struct tConsoleLayoutRec;
struct tControlID;

using TColor = uint32_t;

// Logs once per name that an unregistered call was made (or that a change was announced
// while nobody listened).
void NoteUnregisteredCall(const std::string& Name);
// Every name may be logged once again (used by tests).
void ResetUnregisteredCallNotes();

// The registered implementation of interface I, or the interface's own unregistered
// stand-in (its base bodies).
template <class I> class tUpward {
public:
    static I& Get() { return Registered() ? *Registered() : Fallback(); }
    static bool IsRegistered() { return Registered() != nullptr; }
    // Not owned: the implementation must outlive its registration. Returns the previous one,
    // so that a test that replaces it can put it back.
    static I* Register(I* Impl) {
        I* old = Registered();
        Registered() = Impl;
        return old;
    }

private:
    static I*& Registered() {
        static I* p = nullptr;
        // Tests start with nothing registered.
        [[maybe_unused]] static const bool resets =
            RegisterUnitReset(typeid(I).name(), [] { tUpward<I>::Registered() = nullptr; });
        return p;
    }
    static I& Fallback() {
        static I f;
        return f;
    }
};

// Replaces the implementation of I for its own lifetime and puts the previous one back.
template <class I> class tUpwardOverride {
public:
    explicit tUpwardOverride(I* Impl) : Old(tUpward<I>::Register(Impl)) {}
    ~tUpwardOverride() { tUpward<I>::Register(Old); }
    tUpwardOverride(const tUpwardOverride&) = delete;
    tUpwardOverride& operator=(const tUpwardOverride&) = delete;

private:
    I* Old;
};

// ---- One interface per higher subsystem. Add a method as a virtual with its unregistered
// body: { NoteUnregisteredCall("Surfaces.Name"); return neutral; }. Method names say what
// is asked, not which form or device answers. ----

// The processing modules: the run-time definitions built from the console, the shared
// response tables and the nodal processor pool.
class tDefinitionCalls {
public:
    virtual ~tDefinitionCalls() = default;

    // The shared module response tables in mode 1 or 2.
    virtual void SetupModuleResponseTables(uint8_t /*Mode*/) {
        NoteUnregisteredCall("Definitions.SetupModuleResponseTables");
    }
    // The talkback-trim module definition from aux, group-output and matrix-output numbers.
    virtual void BuildTBTrimModule(const std::vector<uint16_t>& /*AuxIDs*/, const std::vector<uint16_t>& /*GroupIDs*/,
                                   const std::vector<uint16_t>& /*MatrixIDs*/) {
        NoteUnregisteredCall("Definitions.BuildTBTrimModule");
    }
    // The group-send module definition from the group-output channel IDs.
    virtual void BuildGroupSendModule(const std::vector<uint16_t>& /*GroupIDs*/) {
        NoteUnregisteredCall("Definitions.BuildGroupSendModule");
    }
    // The nodal processor pool gives the node titles that carry the renamed channel's name
    // their new text.
    virtual void NodalPoolChannelRenamed(tChannel& /*Channel*/) {
        NoteUnregisteredCall("Definitions.NodalPoolChannelRenamed");
    }
    // The definition of (module type, variant), or null when there is none.
    virtual tModuleLibrary* ModuleTypeDefinition(uint8_t /*ModuleType*/, uint8_t /*Variant*/) {
        NoteUnregisteredCall("Definitions.ModuleTypeDefinition");
        return nullptr;
    }
};
inline tDefinitionCalls& DefinitionCalls() { return tUpward<tDefinitionCalls>::Get(); }

// Control surfaces, banks and meter bridge.
class tSurfaceCalls {
public:
    virtual ~tSurfaceCalls() = default;
    // Whether one of the four lower master channel forms shows the channel.
    virtual bool MasterFormShowsChannel(const tChannel& Channel) {
        (void)Channel;
        NoteUnregisteredCall("Surfaces.MasterFormShowsChannel");
        return false;
    }
    // The meter-bridge signal sources of the four lower master channel forms are set again.
    virtual void RefreshMasterBridgeMeters() { NoteUnregisteredCall("Surfaces.RefreshMasterBridgeMeters"); }

    // A surface object in a control's tally list shows the control's value.
    virtual void ProcessControllerTally(tSurfaceTallyObject& /*Object*/, tRTControl& /*Control*/, float /*Value*/) {
        NoteUnregisteredCall("Surfaces.ProcessControllerTally");
    }
    // The channel of the selected strip of a surface screen's current bank; null when none.
    virtual tChannel* SelectedStripChannel(int32_t /*Screen*/) {
        NoteUnregisteredCall("Surfaces.SelectedStripChannel");
        return nullptr;
    }
    // The node or KLANG view of an aux opens on a surface screen; true when a view opened.
    virtual bool DisplayNodalProcessing(int32_t /*Screen*/, uint16_t /*AuxID*/) {
        NoteUnregisteredCall("Surfaces.DisplayNodalProcessing");
        return false;
    }
    virtual bool DisplayKlangProcessing(int32_t /*Screen*/, uint16_t /*AuxID*/) {
        NoteUnregisteredCall("Surfaces.DisplayKlangProcessing");
        return false;
    }
    // Closes the open node and KLANG views of a surface screen.
    virtual void CloseNodeViews(int32_t /*Screen*/) { NoteUnregisteredCall("Surfaces.CloseNodeViews"); }
    virtual void AssignSurfaceChannelSwitches(int32_t /*Screen*/) {
        NoteUnregisteredCall("Surfaces.AssignSurfaceChannelSwitches");
    }
    // The channel ID of the control group spilled now; negative when none.
    virtual int32_t CGSpilled() {
        NoteUnregisteredCall("Surfaces.CGSpilled");
        return -1;
    }
    virtual void SpillControlGroup(int32_t /*ControlGroup*/) { NoteUnregisteredCall("Surfaces.SpillControlGroup"); }
    // The channel set spilled now (0-based); negative when none.
    virtual int32_t SetSpilled() {
        NoteUnregisteredCall("Surfaces.SetSpilled");
        return -1;
    }
    // Spills the set's channels (0-based) onto the surfaces, clearing another spill first; or
    // clears the active spill.
    virtual void SpillSet(int32_t /*Set*/) { NoteUnregisteredCall("Surfaces.SpillSet"); }
    virtual void ClearSpill() { NoteUnregisteredCall("Surfaces.ClearSpill"); }
    virtual void AssignMasterSurfaceControls() { NoteUnregisteredCall("Surfaces.AssignMasterSurfaceControls"); }
    // Every unfolded view of the channel goes back to the current bank.
    virtual void FoldChannelViews(tChannel& /*Channel*/) { NoteUnregisteredCall("Surfaces.FoldChannelViews"); }
    // Strips whose rows show the renamed aux output's send take Name.
    virtual void AuxSendNameChanged(tChannel& /*Aux*/, const std::string& /*Name*/) {
        NoteUnregisteredCall("Surfaces.AuxSendNameChanged");
    }
    virtual void RefreshSurfaceEncoders(int32_t /*nWS*/) { NoteUnregisteredCall("Surfaces.RefreshSurfaceEncoders"); }
    // The two channels the aux-send displays follow.
    virtual void SetAuxSendDisplaySource(tChannel* /*Channel*/) {
        NoteUnregisteredCall("Surfaces.SetAuxSendDisplaySource");
    }
    virtual void SetAuxSendDisplayAux(tChannel* /*Channel*/) { NoteUnregisteredCall("Surfaces.SetAuxSendDisplayAux"); }
    // A solo module's auto-solo list frame on the surfaces: whether it exists, and a channel
    // listed in it or not.
    virtual bool HasAutoSoloList(const tModule& /*SoloModule*/) {
        NoteUnregisteredCall("Surfaces.HasAutoSoloList");
        return false;
    }
    virtual void SetAutoSoloListed(tModule& /*SoloModule*/, tChannel& /*Channel*/, bool /*Listed*/) {
        NoteUnregisteredCall("Surfaces.SetAutoSoloListed");
    }
    // The channels listed in a solo module's auto-solo list frame (none without a frame).
    virtual std::vector<tChannel*> AutoSoloListChannels(const tModule& /*SoloModule*/) {
        NoteUnregisteredCall("Surfaces.AutoSoloListChannels");
        return {};
    }
    // The strips of every surface's bank show their row switches again (dual AFL/PFL).
    virtual void RefreshStripRowSwitches() { NoteUnregisteredCall("Surfaces.RefreshStripRowSwitches"); }
    // The info bars show the session status again.
    virtual void UpdateSessionStatus() { NoteUnregisteredCall("Surfaces.UpdateSessionStatus"); }
    // The master faders show their assignment again.
    virtual void RefreshMasterFaderAssignment() { NoteUnregisteredCall("Surfaces.RefreshMasterFaderAssignment"); }
    // The master surface, the current surface while a channel strip is open and each assigned
    // strip surface switch their faders to the join function (19).
    virtual void SwitchSurfacesToJoin() { NoteUnregisteredCall("Surfaces.SwitchSurfacesToJoin"); }
    // Surfaces showing the join function get their own function back (the join function again
    // while GroupsRemain).
    virtual void RestoreSurfaceFaderFunctions(bool /*GroupsRemain*/) {
        NoteUnregisteredCall("Surfaces.RestoreSurfaceFaderFunctions");
    }
    // A recalled layout: the active spill cleared, then every open surface form and the main
    // console form take it.
    virtual void ClearActiveSpill() { NoteUnregisteredCall("Surfaces.ClearActiveSpill"); }
    virtual void ApplyRecalledLayout(const tConsoleLayoutRec& /*Layout*/) {
        NoteUnregisteredCall("Surfaces.ApplyRecalledLayout");
    }
    // Every info bar shows its values again.
    virtual void RefreshInfoBars() { NoteUnregisteredCall("Surfaces.RefreshInfoBars"); }
    // Control groups: while a group is selected for joining, every surface, surface form and
    // the master-faders form put their faders into the join function (9); afterwards those in
    // it return to the function they had before.
    virtual void SwitchFadersToControlGroupJoin() { NoteUnregisteredCall("Surfaces.SwitchFadersToControlGroupJoin"); }
    virtual void RestoreFadersFromControlGroupJoin() {
        NoteUnregisteredCall("Surfaces.RestoreFadersFromControlGroupJoin");
    }
    // Whether some surface screen has its update option on.
    virtual bool ScreenUpdateOptionOn() {
        NoteUnregisteredCall("Surfaces.ScreenUpdateOptionOn");
        return false;
    }
    // The master sections' macro keys 0..4 take the transport panel's buttons (On), or go back
    // to the macros.
    virtual void AssignAutomationMacroKeys(bool /*On*/) { NoteUnregisteredCall("Surfaces.AssignAutomationMacroKeys"); }
    // The master sections show the automation editor's write times and switches again.
    virtual void DisplayAutomationWriteTimes() { NoteUnregisteredCall("Surfaces.DisplayAutomationWriteTimes"); }
};
inline tSurfaceCalls& SurfaceCalls() { return tUpward<tSurfaceCalls>::Get(); }

// Channel strip forms and the expanded processing forms.
class tFormCalls {
public:
    virtual ~tFormCalls() = default;
    // The open strip forms of the channel (last to first) show or hide their external frames.
    virtual void ShowExternalFrames(tChannel& /*Channel*/, bool /*Visible*/) {
        NoteUnregisteredCall("Forms.ShowExternalFrames");
    }
    // Every player of the session is deleted (a conversion away from Theatre).
    virtual void DeleteAllPlayers(uint16_t /*SubID*/, int32_t /*Value*/, int32_t /*Data*/, bool /*Send*/) {
        NoteUnregisteredCall("Forms.DeleteAllPlayers");
    }
    // A conversion's deletion of a channel takes the channel's players with it (called while
    // the channel is still there).
    virtual void DeletePlayersOfChannel(uint16_t /*ChannelID*/) { NoteUnregisteredCall("Forms.DeletePlayersOfChannel"); }
    // A conversion's renumbering: every player follows its channel to the ID NewID gives.
    virtual void RemapPlayerChannels(const std::function<uint16_t(uint16_t)>& /*NewID*/) {
        NoteUnregisteredCall("Forms.RemapPlayerChannels");
    }

    // A socket button of a routing view shows the label of the controller's route.
    virtual void ChangeSocketLabel(tDrawnControl& /*Button*/, tController& /*Controller*/) {
        NoteUnregisteredCall("Forms.ChangeSocketLabel");
    }
    // Whatever shows routes, the input resources, channel-set members or oscillator groups
    // reads them again.
    virtual void RefreshRoutings() { NoteUnregisteredCall("Forms.RefreshRoutings"); }
    virtual void ChangedInputResources() { NoteUnregisteredCall("Forms.ChangedInputResources"); }
    virtual void RefreshChannelSetMembers() { NoteUnregisteredCall("Forms.RefreshChannelSetMembers"); }
    virtual void FillOscillatorGroups() { NoteUnregisteredCall("Forms.FillOscillatorGroups"); }
    // Whether channel sets for spilling, group joins or a channel selection are shown now
    // (their changes redraw the surfaces' channel selection).
    virtual bool ShowsSpillSets() {
        NoteUnregisteredCall("Forms.ShowsSpillSets");
        return false;
    }
    virtual bool ShowsGroupJoins() {
        NoteUnregisteredCall("Forms.ShowsGroupJoins");
        return false;
    }
    virtual bool ShowsChannelSelection() {
        NoteUnregisteredCall("Forms.ShowsChannelSelection");
        return false;
    }
    // Whatever shows the channel's aliases, the snapshot list or the input channel list reads
    // them again.
    virtual void RefreshChannelAliases(tChannel* /*Channel*/) { NoteUnregisteredCall("Forms.RefreshChannelAliases"); }
    virtual void RefreshSnapshotList() { NoteUnregisteredCall("Forms.RefreshSnapshotList"); }
    virtual void RefreshInputChannelList() { NoteUnregisteredCall("Forms.RefreshInputChannelList"); }
    // The aux nodes of the selected channel are shown (the page moves to it when needed).
    virtual void ShowChannelAuxNodes(tChannel& /*Channel*/) { NoteUnregisteredCall("Forms.ShowChannelAuxNodes"); }
    // The channel-bound view of the snapshots takes the selected channel.
    virtual void SetSnapshotChannel(tChannel* /*Channel*/) { NoteUnregisteredCall("Forms.SetSnapshotChannel"); }
    // The information pop-up on a screen (0 the main screen).
    virtual void ShowInformation(const std::string& /*Message*/, int32_t /*Screen*/) {
        NoteUnregisteredCall("Forms.ShowInformation");
    }
    // A warning pop-up at the position index; false when none could be shown.
    virtual bool ShowWarning(int32_t /*PositionIndex*/, const std::string& /*Text*/) {
        NoteUnregisteredCall("Forms.ShowWarning");
        return false;
    }
    // Whether the multi-channel setup is shown now (its copy switches then join).
    virtual bool ShowsMultiSetup() {
        NoteUnregisteredCall("Forms.ShowsMultiSetup");
        return false;
    }
    // The automatic-mic-mixer control, when it shows the rack, shows its connection.
    virtual void ShowAMMConnected(int32_t /*nRack*/, bool /*Connected*/) {
        NoteUnregisteredCall("Forms.ShowAMMConnected");
    }
    // The signals that went over: whether they are shown, showing them, one socket's line
    // updated; and the aux sends' overs refreshed where they are shown.
    virtual bool ShowsSignalOvers() {
        NoteUnregisteredCall("Forms.ShowsSignalOvers");
        return false;
    }
    virtual void ShowSignalOvers() { NoteUnregisteredCall("Forms.ShowSignalOvers"); }
    virtual void UpdateSignalOver(tChannel& /*Socket*/) { NoteUnregisteredCall("Forms.UpdateSignalOver"); }
    virtual void RefreshAuxSendOvers() { NoteUnregisteredCall("Forms.RefreshAuxSendOvers"); }
    // Whether strip Strip (1..12) of the bank shows its multi's member panel.
    virtual bool StripShowsMembers(int32_t /*BankIndex*/, int32_t /*Strip*/) {
        NoteUnregisteredCall("Forms.StripShowsMembers");
        return false;
    }
    // A question the user answers; true for yes.
    virtual bool Confirm(const std::string& /*Question*/) {
        NoteUnregisteredCall("Forms.Confirm");
        return false;
    }
    // The open overview or strips of a bank close.
    virtual void CloseBankOverview(int32_t /*BankIndex*/) { NoteUnregisteredCall("Forms.CloseBankOverview"); }
    virtual void CloseBankStrips(int32_t /*BankIndex*/) { NoteUnregisteredCall("Forms.CloseBankStrips"); }
    // The client area of the bank overview; false while there is none.
    virtual bool BankOverviewArea(int32_t& /*Width*/, int32_t& /*Height*/) {
        NoteUnregisteredCall("Forms.BankOverviewArea");
        return false;
    }
    // The aux sends assigned to the masters by the controller are shown (null: no longer).
    virtual void ShowAuxToMasters(tController* /*Controller*/) { NoteUnregisteredCall("Forms.ShowAuxToMasters"); }
    // Whether a channel copy is being set up, and a channel chosen as its source or (Second)
    // its destination.
    virtual bool ShowsChannelCopy() {
        NoteUnregisteredCall("Forms.ShowsChannelCopy");
        return false;
    }
    virtual void SelectChannelToCopy(tChannel& /*Channel*/, bool /*Second*/) {
        NoteUnregisteredCall("Forms.SelectChannelToCopy");
    }
    // The MIDI activity frames flash a port's receive or transmit indicator.
    virtual void ShowMIDIActivity(int32_t /*Port*/, bool /*Transmit*/) { NoteUnregisteredCall("Forms.ShowMIDIActivity"); }
    // The snapshot displays switch their timer buttons off.
    virtual void SnapshotTimersOff() { NoteUnregisteredCall("Forms.SnapshotTimersOff"); }
    // The solo channel forms and the floating solo meters show their meters again (after a
    // solo-in-place change).
    virtual void RefreshSoloMeters() { NoteUnregisteredCall("Forms.RefreshSoloMeters"); }
};
inline tFormCalls& FormCalls() { return tUpward<tFormCalls>::Get(); }

// Audio I/O devices, patching, monitoring.
class tIOCalls {
public:
    virtual ~tIOCalls() = default;

    // The copy-audio presets follow a change of a socket control or a channel name.
    virtual void CopyAudioControllerTally(tRTControl& /*Control*/) {
        NoteUnregisteredCall("IO.CopyAudioControllerTally");
    }
    // A KPX box takes the name of its output socket's channel.
    virtual void KPXSendChannelName(tChannel& /*Channel*/) { NoteUnregisteredCall("IO.KPXSendChannelName"); }
    // The display name of a sync source.
    virtual std::string SyncSourceName(uint16_t /*Source*/) {
        NoteUnregisteredCall("IO.SyncSourceName");
        return {};
    }
    // The audio sync takes the console's current sync source.
    virtual void SelectSyncSource() { NoteUnregisteredCall("IO.SelectSyncSource"); }
    // The copy-audio presets of the I/O screens: cleared, or the sockets of a port added or
    // removed.
    virtual void ClearCopyAudioPresets() { NoteUnregisteredCall("IO.ClearCopyAudioPresets"); }
    virtual void CopyAudioAddSockets(uint8_t /*Port*/) { NoteUnregisteredCall("IO.CopyAudioAddSockets"); }
    virtual void CopyAudioRemoveSockets(uint8_t /*Port*/) { NoteUnregisteredCall("IO.CopyAudioRemoveSockets"); }
    // A copy of an input socket onto an output socket received from a networked console
    // (section 2010: sub-ID the mode, index the output socket, value the input socket): applied
    // as a local one and not passed on again.
    virtual void ReceiveCopyChannelAudio(uint16_t /*Mode*/, int32_t /*OutputSocketID*/, int32_t /*InputSocketID*/) {
        NoteUnregisteredCall("IO.ReceiveCopyChannelAudio");
    }
    // The rack's device on a KPX or Optocore port: initialised with a state, or reset.
    virtual void InitOptocoreDevice(int32_t /*nRack*/, uint8_t /*State*/) {
        NoteUnregisteredCall("IO.InitOptocoreDevice");
    }
    virtual void ResetOptocoreDevice(int32_t /*nRack*/) { NoteUnregisteredCall("IO.ResetOptocoreDevice"); }
    // The I/O device on a port: whether it answers, its 64 channels read back into the device
    // list, and a poll.
    virtual bool IODeviceAnswers(uint8_t /*PortClass*/, uint8_t /*PortIndex*/) {
        NoteUnregisteredCall("IO.IODeviceAnswers");
        return false;
    }
    virtual void ReadBackIODevice(uint8_t /*PortClass*/, uint8_t /*PortIndex*/) {
        NoteUnregisteredCall("IO.ReadBackIODevice");
    }
    virtual void PollIODevice(uint8_t /*PortClass*/, uint8_t /*PortIndex*/) { NoteUnregisteredCall("IO.PollIODevice"); }
    // The local I/O tally message (rack 0 switched to tally mode 3).
    virtual void LocalIOSwitchTallying() { NoteUnregisteredCall("IO.LocalIOSwitchTallying"); }
    // Refreshes the state of an I/O box rack (kinds 8 and 9).
    virtual void RefreshIOBoxState(int32_t /*nRack*/) { NoteUnregisteredCall("IO.RefreshIOBoxState"); }
    // The HD-SDI card exchange of a slot (index from 0): started (settings sent) or ended.
    virtual void SendHDSDICardSettings(int32_t /*nRack*/, int32_t /*SlotIndex*/) {
        NoteUnregisteredCall("IO.SendHDSDICardSettings");
    }
    virtual void ClearHDSDICardSettings(int32_t /*nRack*/, int32_t /*SlotIndex*/) {
        NoteUnregisteredCall("IO.ClearHDSDICardSettings");
    }
    // The monitor matrix sources and the speakers drop the routes that use the channel; true
    // when anything changed.
    virtual bool ClearSourceRoutes(uint16_t /*ChannelID*/) {
        NoteUnregisteredCall("IO.ClearSourceRoutes");
        return false;
    }
    virtual bool ClearSpeakerRoutes(uint16_t /*ChannelID*/) {
        NoteUnregisteredCall("IO.ClearSpeakerRoutes");
        return false;
    }
    // The route commands of the monitor sources (1601/4; Data the source index × 65536 + leg)
    // and of the speaker sets (1602/Kind, Kind 4, 5, 6 or 15; Data the set index × 65536 +
    // leg); the control room follows. ToNetwork passes them on.
    virtual void SourceRouteCommand(int32_t /*Data*/, int32_t /*Route*/, bool /*ToNetwork*/) {
        NoteUnregisteredCall("IO.SourceRouteCommand");
    }
    virtual void SpeakerRouteCommand(uint16_t /*Kind*/, int32_t /*Data*/, int32_t /*Route*/, bool /*ToNetwork*/) {
        NoteUnregisteredCall("IO.SpeakerRouteCommand");
    }
    // The console's live relay outputs (two sets); none: all off.
    virtual std::array<uint32_t, 2> RelayOutputs() {
        NoteUnregisteredCall("IO.RelayOutputs");
        return {};
    }
    // The relay set becomes the live one and is sent to the relay outputs once.
    virtual void SetRelayOutputs(const std::array<uint32_t, 2>& /*Relays*/) {
        NoteUnregisteredCall("IO.SetRelayOutputs");
    }
    // The solo mix matrix's audio source of a stereo mode; null when it has none.
    virtual tAudioSource* SoloMixSource(uint8_t /*StereoMode*/) {
        NoteUnregisteredCall("IO.SoloMixSource");
        return nullptr;
    }

    // ---- Input sockets ----
    // A socket control value to the I/O device on a port (port class 5, the KPX card slots,
    // by its own path, any other through the device control queue).
    virtual void SendIODeviceControl(uint8_t /*PortClass*/, uint8_t /*PortIndex*/, float /*Value*/,
                                     int32_t /*SocketIndex*/, uint8_t /*ControllerID*/) {
        NoteUnregisteredCall("IO.SendIODeviceControl");
    }
    // A message to the box of the KPX card that carries rack nRack.
    virtual void SendKPXBoxMessage(int32_t /*nRack*/, std::span<const uint8_t> /*Bytes*/) {
        NoteUnregisteredCall("IO.SendKPXBoxMessage");
    }
};
inline tIOCalls& IOCalls() { return tUpward<tIOCalls>::Get(); }

// Engine, rack and console-network links.
class tLinkCalls {
public:
    virtual ~tLinkCalls() = default;
    // The metering list sends its meter index mapping to the remote meter sink again (when
    // the list exists).
    virtual void SendRemoteDLLMeterMapping() { NoteUnregisteredCall("Links.SendRemoteDLLMeterMapping"); }
    // Console mirroring is on (the console network passes changes to the mirrored consoles).
    virtual bool ConsoleMirroring() {
        NoteUnregisteredCall("Links.ConsoleMirroring");
        return false;
    }
    // Peers of the console network hold this console's macros back (peers with state bit
    // value 2 connected while this console's own network switch is off).
    virtual bool PeersHoldMacros() {
        NoteUnregisteredCall("Links.PeersHoldMacros");
        return false;
    }
    // Sends a controller's change to the networked peer consoles.
    virtual void NetSendControllerChange(tRTControl& Control, int32_t Flag) {
        (void)Control;
        (void)Flag;
        NoteUnregisteredCall("Links.NetSendControllerChange");
    }

    // Whether the console network's filter lets a change of the control go out.
    virtual bool NetShouldSendChange(tRTControl& /*Control*/) {
        NoteUnregisteredCall("Links.NetShouldSendChange");
        return false;
    }
    // A command to the remote-control interface.
    virtual void SendRemoteCommand(int32_t /*Command*/, int32_t /*SubID*/, int32_t /*Value*/, int32_t /*Extra*/) {
        NoteUnregisteredCall("Links.SendRemoteCommand");
    }
    // The session device of rack 1..49, made with its kind's default sockets (nothing for
    // another index).
    virtual void RackIODevice(int32_t /*RackIndex*/) { NoteUnregisteredCall("Links.RackIODevice"); }
    // The rack on the link hears that the console started.
    virtual void RackNotify(int32_t /*nRack*/) { NoteUnregisteredCall("Links.RackNotify"); }
    // The engine's sample rate in Hz (unregistered: the console record's).
    virtual float EngineSampleRate();
    // A rack message to the device on a port code (queued by the rack link).
    virtual void PostRackMessage(uint16_t /*MessageType*/, uint8_t /*PortCode*/, uint16_t /*Channel*/,
                                 std::span<const uint8_t> /*Data*/) {
        NoteUnregisteredCall("Links.PostRackMessage");
    }
    // The value of the rack's sample-rate message; Doubled for the 96 kHz S/MUX racks.
    virtual uint32_t RackRateSetting(int32_t /*nRack*/, bool /*Doubled*/) {
        NoteUnregisteredCall("Links.RackRateSetting");
        return 0u;
    }
    // Clock set-up of a 64-channel MADI rack: one clock input channel.
    virtual void SetupClockInput(int32_t /*nRack*/, int32_t /*Channel*/) {
        NoteUnregisteredCall("Links.SetupClockInput");
    }
    // The rack's clock message on a MADI port.
    virtual void SendRackClock(int32_t /*nRack*/, bool /*Flag*/) { NoteUnregisteredCall("Links.SendRackClock"); }
    // Waits up to Milliseconds for any acknowledge of the engine.
    virtual void WaitEngineAcknowledgeAny(uint32_t /*Milliseconds*/) {
        NoteUnregisteredCall("Links.WaitEngineAcknowledgeAny");
    }
    // A console command to the networked consoles (when peers exist and the network mode is
    // not 3).
    virtual void NetBroadcastCommand(uint16_t /*Section*/, uint16_t /*SubID*/, int32_t /*Index*/, int32_t /*Value*/) {
        NoteUnregisteredCall("Links.NetBroadcastCommand");
    }
    // The same with a data block.
    virtual void NetBroadcastCommandData(uint16_t /*Section*/, uint16_t /*SubID*/, int32_t /*Index*/,
                                         std::span<const uint8_t> /*Data*/) {
        NoteUnregisteredCall("Links.NetBroadcastCommandData");
    }
    // The same with a text value.
    virtual void NetBroadcastCommandText(uint16_t /*Section*/, uint16_t /*SubID*/, int32_t /*Index*/,
                                         const std::string& /*Text*/) {
        NoteUnregisteredCall("Links.NetBroadcastCommandText");
    }
    // A command to the mirrored consoles only (opening and closing panels): always in network
    // mode 2, in mode 1 only with AlsoInMode1.
    virtual void NetBroadcastMirrorCommand(uint16_t /*Section*/, uint16_t /*SubID*/, int32_t /*Index*/,
                                           bool /*AlsoInMode1*/, int32_t /*Value*/) {
        NoteUnregisteredCall("Links.NetBroadcastMirrorCommand");
    }

    // ---- The local I/O board: MIDI ports, machine control and the timecode reader. Without
    // a connected board nothing is sent (the board link keeps what it is given). ----
    // The number of MIDI ports of the board (0..3).
    virtual int32_t LocalIOMIDIPortCount() {
        NoteUnregisteredCall("Links.LocalIOMIDIPortCount");
        return 0;
    }
    // MIDI bytes (status first) out of port 1..3.
    virtual void LocalIOSendMIDI(int32_t /*Port*/, const std::string& /*Bytes*/) {
        NoteUnregisteredCall("Links.LocalIOSendMIDI");
    }
    // A transport command: 1 stop, 2 play, 3 record, 4 fast forward, 5 rewind.
    virtual void LocalIOSendTransportCommand(uint8_t /*Command*/) {
        NoteUnregisteredCall("Links.LocalIOSendTransportCommand");
    }
    // A locate time as hours, minutes, seconds and frames (one byte each, in that order).
    virtual void LocalIOSendTransportState(const std::array<uint8_t, 4>& /*Time*/) {
        NoteUnregisteredCall("Links.LocalIOSendTransportState");
    }
    virtual void LocalIOSetTimecodeMode(uint8_t /*Source*/) { NoteUnregisteredCall("Links.LocalIOSetTimecodeMode"); }
    virtual void LocalIOSetFrameRate(uint8_t /*FramesPerSecond*/, bool /*DropFrame*/) {
        NoteUnregisteredCall("Links.LocalIOSetFrameRate");
    }
    virtual void LocalIOSetControlLineA(uint8_t /*Line*/, bool /*On*/) {
        NoteUnregisteredCall("Links.LocalIOSetControlLineA");
    }
    virtual void LocalIOSetControlLineB(uint8_t /*Line*/, bool /*On*/) {
        NoteUnregisteredCall("Links.LocalIOSetControlLineB");
    }
};
inline tLinkCalls& LinkCalls() { return tUpward<tLinkCalls>::Get(); }

// Effects, graphic EQs and insert racks.
class tEffectCalls {
public:
    virtual ~tEffectCalls() = default;
    // The gang number the graphic EQ form's "build gang" is building, 0 when none.
    virtual uint8_t GEQGangBuilding() {
        NoteUnregisteredCall("Effects.GEQGangBuilding");
        return 0;
    }
    virtual void SetGEQGangBuilding(uint8_t Gang) {
        (void)Gang;
        NoteUnregisteredCall("Effects.SetGEQGangBuilding");
    }

    // Which DSP can hold the effect program on Count engine channels: 0 the first, 1 the
    // second, -1 neither.
    virtual int32_t EffectDSP(uint16_t /*EffectType*/, int32_t /*Count*/ = 1) {
        NoteUnregisteredCall("Effects.EffectDSP");
        return -1;
    }
    // The colour of a band of an insert-rack type; none: the definition's colour.
    virtual std::optional<TColor> CargoRackBandColour(uint8_t /*RackType*/, uint8_t /*Band*/) {
        NoteUnregisteredCall("Effects.CargoRackBandColour");
        return std::nullopt;
    }
    // Factory effect presets for the FX group; OnCreation: only while the preset list is empty.
    virtual void CreateFactoryFXPresets(tGroup& /*Group*/, bool /*OnCreation*/) {
        NoteUnregisteredCall("Effects.CreateFactoryFXPresets");
    }
    // The effects display is cleared while FX channels change.
    virtual void ClearEffectsDisplay() { NoteUnregisteredCall("Effects.ClearEffectsDisplay"); }
    // The effects list, when open, shows its panels again (an FX channel came, went or
    // changed its effect).
    virtual void DisplayEffects() { NoteUnregisteredCall("Effects.DisplayEffects"); }
    // A new FX module re-routes the console inputs that depend on it.
    virtual void ReprocessOtherInputs(tModule& /*FXModule*/) { NoteUnregisteredCall("Effects.ReprocessOtherInputs"); }
    // An insert-rack channel recalled from a snapshot gets engine channels for the rack code
    // (rack type, plus 128 for a stereo rack), its name and its open rack form.
    virtual void RecallCargoRack(tChannel& /*Channel*/, uint8_t /*Source*/, uint8_t /*RackCode*/) {
        NoteUnregisteredCall("Effects.RecallCargoRack");
    }
    // Merges the factory insert-rack presets for the insert-rack group.
    virtual void UpdateFactoryRackPresets(tGroup& /*Group*/) {
        NoteUnregisteredCall("Effects.UpdateFactoryRackPresets");
    }
    // The effect module of an FX channel (module type 21, the program number in the ID's
    // Band); null while effects are not registered: the factory then makes a plain module.
    virtual std::unique_ptr<tModule> CreateFXModule(tChannel& Channel, const tControlID& ID);
    // The effects' module definition of an effect program; null when it has none.
    virtual tModuleLibrary* FXTypeDefinition(uint8_t /*ProgramNumber*/) {
        NoteUnregisteredCall("Effects.FXTypeDefinition");
        return nullptr;
    }
};
inline tEffectCalls& EffectCalls() { return tUpward<tEffectCalls>::Get(); }

// Macros, encoders and channel macros.
class tMacroCalls {
public:
    virtual ~tMacroCalls() = default;

    // The encoder and channel-macro editing follows the selected channel.
    virtual void SetEncoderChannel(tChannel* /*Channel*/) { NoteUnregisteredCall("Macros.SetEncoderChannel"); }
    virtual void SetChannelMacroChannel(uint16_t /*ChannelID*/) {
        NoteUnregisteredCall("Macros.SetChannelMacroChannel");
    }
    // Fires the macro of the index (executes its commands).
    virtual void FireMacro(int32_t /*Index*/, bool /*FromNetwork*/) { NoteUnregisteredCall("Macros.FireMacro"); }
    // The recorder link, when enabled, hears of the current snapshot.
    virtual void AnnounceCurrentSnapshot() { NoteUnregisteredCall("Macros.AnnounceCurrentSnapshot"); }
    // No surface rotary keeps an encoder of its own (the default and infinity assignments).
    virtual void ClearDefaultEncoderAssignments() { NoteUnregisteredCall("Macros.ClearDefaultEncoderAssignments"); }
    // A fader or mute macro of a channel fired.
    virtual void FaderMacroTriggered(tListItem& /*Macro*/, int32_t /*Lower*/, int32_t /*Upper*/) {
        NoteUnregisteredCall("Macros.FaderMacroTriggered");
    }
    virtual void MuteMacroTriggered(tListItem& /*Macro*/) { NoteUnregisteredCall("Macros.MuteMacroTriggered"); }
    // Executes one macro command record (its bytes) and marks the change source (0 macro, 3
    // external-control protocol, 8 remote-control interface) on the controllers it changes.
    virtual void ExecuteMacroCommand(std::span<const uint8_t> /*Command*/, int32_t /*Source*/) {
        NoteUnregisteredCall("Macros.ExecuteMacroCommand");
    }
    // A channel goes: every macro trigger that names its ID goes with it.
    virtual void DeleteMacroTriggersOfChannel(uint16_t /*ChannelID*/) {
        NoteUnregisteredCall("Macros.DeleteMacroTriggersOfChannel");
    }
    // Channels were renumbered: every trigger's channel ID becomes NewID (its old ID).
    virtual void RemapMacroTriggers(const std::function<uint16_t(uint16_t)>& /*NewID*/) {
        NoteUnregisteredCall("Macros.RemapMacroTriggers");
    }
    // The LCD palette changed: every macro's colour becomes NewColour (its old colour).
    virtual void MapMacroColours(const std::function<uint32_t(uint32_t)>& /*NewColour*/) {
        NoteUnregisteredCall("Macros.MapMacroColours");
    }
    // The GPI macro mode: set means "ON only" (a GPI input's on-events alternate between its on-
    // and off-macros), clear means "ON and OFF".
    virtual bool IgnoreGPIoff() {
        NoteUnregisteredCall("Macros.IgnoreGPIoff");
        return false;
    }
    virtual void SetIgnoreGPIoff(bool /*Value*/) { NoteUnregisteredCall("Macros.SetIgnoreGPIoff"); }
    // Per index 1..Count of the console command (entry Index - 1): the list index of the last
    // macro holding the command with that index; -1 where none does.
    virtual std::vector<int32_t> MacrosOfCommand(uint16_t /*CommandGroup*/, uint16_t /*Command*/, uint16_t /*SubID*/,
                                                 int32_t Count) {
        NoteUnregisteredCall("Macros.MacrosOfCommand");
        return std::vector<int32_t>(static_cast<size_t>(std::max(Count, 0)), -1);
    }
    // What triggers the macro of the list index ("M3-4 on", ...); empty for none.
    virtual std::string MacroAssignedString(int32_t /*Index*/) {
        NoteUnregisteredCall("Macros.MacroAssignedString");
        return {};
    }
    // The macro editor, when open, lists the FX commands again (an FX channel changed its
    // effect).
    virtual void FXChanged() { NoteUnregisteredCall("Macros.FXChanged"); }
    // A macro key (0..9) of a surface's master section went down or up while the macros own
    // the keys.
    virtual void MacroSwitchReceived(int32_t /*Surface*/, int32_t /*Key*/, bool /*Down*/) {
        NoteUnregisteredCall("Macros.MacroSwitchReceived");
    }
};
inline tMacroCalls& MacroCalls() { return tUpward<tMacroCalls>::Get(); }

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
    // The plug-in host's snapshot and the transform.engine cue of a snapshot-list position.
    virtual void RecallPluginRackSnapshot(int32_t /*ListIndex*/) {
        NoteUnregisteredCall("External.RecallPluginRackSnapshot");
    }
    virtual void RecallTransformEngineCue(int32_t /*ListIndex*/) {
        NoteUnregisteredCall("External.RecallTransformEngineCue");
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
    // The remote-control interface, when loaded, switches the active bank of a surface.
    virtual void RemoteSwitchActiveBank(int32_t /*Surface*/) { NoteUnregisteredCall("External.RemoteSwitchActiveBank"); }
    // The remote-control interface hears that the surface layout changed, and why.
    virtual void MarkRemoteLayoutChanged(const std::string& /*Reason*/) {
        NoteUnregisteredCall("External.MarkRemoteLayoutChanged");
    }
    // The remote-control interface, while it is loaded and connected, reports the meter to
    // its clients.
    virtual void ReportRemoteMeter(tController& /*Meter*/) { NoteUnregisteredCall("External.ReportRemoteMeter"); }
    // The session's transform.engine data, each part when present: the snapshot list
    // cleared, the session identifier zeroed, the word-to-identifier dictionary and the
    // transform rack list emptied.
    virtual void ClearTransformEngineData() { NoteUnregisteredCall("External.ClearTransformEngineData"); }
    // The external control module of a channel (module types 19 and 20); null while external
    // control is not registered: the factory then makes a plain module.
    virtual std::unique_ptr<tModule> CreateExternalModule(tChannel& Channel, const tControlID& ID);
};
inline tExternalCalls& ExternalCalls() { return tUpward<tExternalCalls>::Get(); }

// A whole-console snapshot that the snapshot subsystem made and the caller keeps.
class tHeldSnapshot {
public:
    virtual ~tHeldSnapshot() = default;
};

// The console's snapshots, setlists and their lists.
class tSnapshotCalls {
public:
    virtual ~tSnapshotCalls() = default;

    // Every snapshot drops its references to an output route.
    virtual void RemoveOutputReferences(int32_t /*SourceRoute*/) {
        NoteUnregisteredCall("Snapshots.RemoveOutputReferences");
    }
    // The snapshot being edited takes a controller's change; false while none is edited.
    virtual bool SnapshotControllerChanged(tController& /*Controller*/, float /*Value*/) {
        NoteUnregisteredCall("Snapshots.SnapshotControllerChanged");
        return false;
    }
    // The snapshot list's group options.
    virtual uint32_t SnapshotGroupOptions() {
        NoteUnregisteredCall("Snapshots.SnapshotGroupOptions");
        return 0;
    }
    // Whether the snapshot group keeps relative changes of the module type in the section.
    virtual bool ModuleMaintainsRelativeChanges(int32_t /*Group*/, int32_t /*Section*/, uint8_t /*ModuleID*/) {
        NoteUnregisteredCall("Snapshots.ModuleMaintainsRelativeChanges");
        return false;
    }
    // The channel's modules of the types in Scope go back to their defaults (the "Default
    // Preset" command for the channel).
    virtual void DefaultPreset(tChannel& /*Channel*/, const std::bitset<256>& /*Scope*/) {
        NoteUnregisteredCall("Snapshots.DefaultPreset");
    }
    // A snapshot of the whole console as it is now; null when none could be made.
    virtual std::unique_ptr<tHeldSnapshot> TakeConsoleSnapshot() {
        NoteUnregisteredCall("Snapshots.TakeConsoleSnapshot");
        return nullptr;
    }
    // Every controller takes its value from the snapshot.
    virtual void RecallConsoleSnapshot(tHeldSnapshot& /*Snapshot*/) {
        NoteUnregisteredCall("Snapshots.RecallConsoleSnapshot");
    }
    // The snapshot list's current snapshot and the current setlist's current entry (-1 none),
    // and both set back.
    virtual int32_t CurrentSnapshotIndex() {
        NoteUnregisteredCall("Snapshots.CurrentSnapshotIndex");
        return -1;
    }
    virtual int32_t SetlistCurrentSnapshotIndex() {
        NoteUnregisteredCall("Snapshots.SetlistCurrentSnapshotIndex");
        return -1;
    }
    virtual void RestoreCurrentSnapshotIndex(int32_t /*Index*/, int32_t /*SetlistIndex*/) {
        NoteUnregisteredCall("Snapshots.RestoreCurrentSnapshotIndex");
    }

    // ---- The snapshot list editor and the nodal processor pool. The calls below it are
    // made only while SnapshotEditorOpen() answers true. ----
    virtual bool SnapshotEditorOpen() {
        NoteUnregisteredCall("Snapshots.SnapshotEditorOpen");
        return false;
    }
    // The editor is in its range-edit action (208).
    virtual bool SnapshotEditorRangeEdit() {
        NoteUnregisteredCall("Snapshots.SnapshotEditorRangeEdit");
        return false;
    }
    // Before a range edit, an undo copy of every selected snapshot (once).
    virtual void StoreEditUndoSnapshots() { NoteUnregisteredCall("Snapshots.StoreEditUndoSnapshots"); }
    // A nodal processor was added to (removed from) an aux send: stored by the auto-update
    // options, else the snapshot is marked changed.
    virtual void NodalProcessorAdded(uint16_t /*NodeID*/, tModule& /*AuxSend*/) {
        NoteUnregisteredCall("Snapshots.NodalProcessorAdded");
    }
    virtual void NodalProcessorRemoved(uint16_t /*NodeID*/, tModule& /*AuxSend*/) {
        NoteUnregisteredCall("Snapshots.NodalProcessorRemoved");
    }
    // Marks in the allocation map the node slots that any snapshot gives to the aux send.
    virtual void ReserveNodalAllocation(std::vector<int32_t>& /*Map*/, tModule& /*AuxSend*/) {
        NoteUnregisteredCall("Snapshots.ReserveNodalAllocation");
    }
    // Merges every snapshot's allocation map into the map (a 0 entry is then free in all).
    virtual void MergeNodalAllocations(std::vector<int32_t>& /*Map*/) {
        NoteUnregisteredCall("Snapshots.MergeNodalAllocations");
    }
    // Every snapshot lacking one gets a channel snapshot of a new channel.
    virtual void AddChannelToSnapshots(tChannel& /*Channel*/) {
        NoteUnregisteredCall("Snapshots.AddChannelToSnapshots");
    }
    // In the range-edit action: every snapshot drops the channel, and the editor stores its
    // edit-undo copies.
    virtual void RemoveChannelFromSnapshots(uint16_t /*ChannelID*/) {
        NoteUnregisteredCall("Snapshots.RemoveChannelFromSnapshots");
    }
};
inline tSnapshotCalls& SnapshotCalls() { return tUpward<tSnapshotCalls>::Get(); }

// The session lifecycle, the recovery store and the console settings.
class tSessionCalls {
public:
    virtual ~tSessionCalls() = default;

    // Start-up is complete: the recovery store starts afresh and the settings end their
    // initialisation.
    virtual void ClearRecovery() { NoteUnregisteredCall("Session.ClearRecovery"); }
    virtual void EndInitialising() { NoteUnregisteredCall("Session.EndInitialising"); }
    // The console lock goes to its start state.
    virtual void SetSecurityModeStart() { NoteUnregisteredCall("Session.SetSecurityModeStart"); }
    // The console lock's live-security check: shows the refusal while the console is in its
    // live-security state; true when the change may be applied.
    virtual bool CheckLiveSecurity(tController* /*Control*/, int32_t /*Section*/, int32_t /*Screen*/) {
        NoteUnregisteredCall("Session.CheckLiveSecurity");
        return false;
    }
    // The recovery store records the controller (while a store is detected and not suspended).
    virtual void NVRUpdateController(tController& /*Controller*/) {
        NoteUnregisteredCall("Session.NVRUpdateController");
    }
    // The recovery record keeps the current snapshot index.
    virtual void UpdateRecoverySnapshotIndex(int32_t /*Index*/) {
        NoteUnregisteredCall("Session.UpdateRecoverySnapshotIndex");
    }
    // Diagnostic logging: running or not, and stopped.
    virtual bool DiagnosticLoggingRunning() {
        NoteUnregisteredCall("Session.DiagnosticLoggingRunning");
        return false;
    }
    virtual void StopDiagnosticLogging() { NoteUnregisteredCall("Session.StopDiagnosticLogging"); }
    // The code the program ends with (108 quit to home, 109 shut down, 110 restart; 0 while
    // it runs).
    virtual int32_t ProgramExitCode() {
        NoteUnregisteredCall("Session.ProgramExitCode");
        return 0;
    }
    // The options form, when it exists, reads its values again.
    virtual void RefreshOptionsForm() { NoteUnregisteredCall("Session.RefreshOptionsForm"); }
};
inline tSessionCalls& SessionCalls() { return tUpward<tSessionCalls>::Get(); }

} // namespace zx
