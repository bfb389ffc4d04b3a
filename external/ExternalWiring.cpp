/*
 * Joins the external control units to the rest of the program. Four adapter classes implement call
 * interfaces used by the console model, the command bridge, the session lifecycle and the routing,
 * and pass the calls to free functions, some of them after a check that the library or link is
 * there. ExternalStartUp prepares the units once, in a fixed order, and
 * RegisterExternalSectionOwners names the functions that load and store their session data.
 * WireExternalControl ties this together: it runs the start-up, registers sections and commands,
 * and then makes the adapters known through tUpward.
 */
#include "external/CorvexH264.h"
#include "external/FourierPlugin.h"
#include "external/ExternalWiring.h"

#include "external/AFMObjects.h"
#include "external/BridgeCommandSets.h"
#include "external/CueRelayCalls.h"
#include "external/ExternalControlCommand.h"
#include "external/ExternalMaster.h"
#include "external/ExternalModules.h"
#include "external/FourierRackCommand.h"
#include "external/LISAGroups.h"
#include "external/ProtocolLists.h"
#include "external/RemoteDLLFourierWrapper.h"
#include "external/SoftCommands.h"
#include "external/Sv8SerialPorts.h"
#include "external/TransformData.h"
#include "external/WavesLink.h"
#include "external/ZurozuCommands.h"
#include "external/ZurozuReceivers.h"
#include "foundation/CommandManager.h"
#include "foundation/ExternalCalls.h"
#include "foundation/PXLists.h"
#include "io/FourierLinkCalls.h"
#include "macros/MurrenIntegration.h"
#include "platform/UnitState.h"
#include "external/RemoteDLLHub.h"
#include "session/Filing.h"
#include "session/SessionExternalCalls.h"
#include "snapshots/BridgeCalls.h"
#include "snapshots/SnapshotData.h"

namespace zx {

namespace {

// The console model's calls into external control that these units answer.
class tExternalControlCalls : public tExternalCalls {
public:
    int32_t AFMLayer() override { return CurrentAFMLayer(); }
    // The remote-control hub (each call nothing until its library is loaded).
    void RemoteStripSelectionChange(int32_t Surface, int32_t Layer, int32_t Strip, int32_t Bank) override {
        // The interface gives Strip before Bank, while this call passes Bank before Strip. Both
        // are int32_t, so the compiler would not notice a mix-up.
        RemoteStripSelected(Surface, Layer, Bank, Strip);
    }
    // The zx:: prefix is needed where a method has the name of the free function it calls: without
    // it the name would resolve to the method itself and the call would never end.
    void RemoteSwitchActiveBank(int32_t Surface) override { zx::RemoteSwitchActiveBank(Surface); }
    void RemoteSwitchActiveBankFold(int32_t Surface) override { zx::RemoteSwitchActiveBank(Surface); }
    void MarkRemoteLayoutChanged(const std::string& Reason) override { zx::MarkRemoteLayoutChanged(Reason); }
    void ReportRemoteMeter(tController& Meter) override { QueueRemoteControllerMeter(Meter); }
    void SendRemoteConsoleOvers() override { zx::SendRemoteConsoleOvers(); }
    // The last generic OSC device is asked to send everything again.
    void SendResendAllOSC() override {
        // Nothing is asked for while the relay library is absent.
        if (CueRelayPresent()) SpacemapGetEverything();
    }
    void SendLISASelection(uint8_t Kind, int32_t Number) override { zx::SendLISASelection(Kind, Number); }
    void WavesOutputConnected(int32_t SocketNumber, int32_t Mode) override {
        zx::WavesOutputConnected(SocketNumber, Mode);
    }
    void PluginRackSetTempo(int32_t BeatsPerMinute) override {
        // Tempo asks for WavesEnabled, while the rack's snapshot calls ask for LinkUp and do
        // nothing while the link is down.
        if (WavesLink().WavesEnabled) Waves_SetTempo(BeatsPerMinute);
    }
    void RecallPluginRackSnapshot(int32_t ListIndex) override {
        if (WavesLink().LinkUp) Waves_RecallSnapshot(ListIndex);
    }
    void MovePluginRackSnapshot(int32_t FromIndex, int32_t ToIndex, const std::string& Name) override {
        if (!WavesLink().LinkUp) return;
        // The move comes first because the name is set by position: after it ToIndex holds the
        // moved snapshot, before it another one.
        Waves_MoveSnapshot(FromIndex, ToIndex);
        Waves_SetSnapshotName(ToIndex, Name);
    }
    void MoveTransformEngineCue(int32_t FromIndex, int32_t ToIndex) override {
        // The number is read from the session's list at the new position, so that list must
        // already be in its new order when this is called.
        FourierMoveSnapshot(FromIndex, ToIndex, SnapshotList().SnapshotNumber(ToIndex));
    }
    void RecallTransformEngineCue(int32_t ListIndex) override { FourierRecallSnapshot(ListIndex); }
    void TransformEngineSetTempo(int32_t BeatsPerMinute) override { FourierSetTempo(BeatsPerMinute); }
    void CreatePluginRackSnapshot(int32_t ListIndex, int32_t DuplicateOf, const std::string& Name) override {
        if (!WavesLink().LinkUp) return;
        // A negative DuplicateOf asks for a new snapshot. A copy is made from the source index
        // alone and named afterwards at ListIndex, so ListIndex has to be the place where the copy
        // lands.
        if (DuplicateOf < 0) return Waves_InsertSnapshot(ListIndex, Name);
        Waves_DuplicateSnapshot(DuplicateOf);
        Waves_SetSnapshotName(ListIndex, Name);
    }
    void CreateTransformEngineCue(int32_t ListIndex, const std::array<uint8_t, 16>& Cue) override {
        // Name and number are looked up in the snapshot list by ListIndex, so the entry must be
        // there before the engine's cue is made; the caller passes just the 16 bytes of the cue's
        // identifier.
        TUuid cue = TUuid::FromBytes(Cue.data());
        const tSnapshotList& l = SnapshotList();
        FourierCreateSnapshotCue(ListIndex, l.SnapshotNameOnly(ListIndex), l.SnapshotNumber(ListIndex), cue, true);
    }
    void CopyTransformEngineCue(int32_t ListIndex, int32_t SourceIndex, const std::array<uint8_t, 16>& Cue) override {
        // As in the create call, ListIndex is the entry that supplies name and number; SourceIndex
        // only says which cue to copy.
        TUuid cue = TUuid::FromBytes(Cue.data());
        const tSnapshotList& l = SnapshotList();
        FourierCopySnapshotCue(ListIndex, SourceIndex, l.SnapshotNameOnly(ListIndex), l.SnapshotNumber(ListIndex), cue,
                               true);
    }
    void StorePluginRackSnapshot(int32_t ListIndex, const std::string& Name) override {
        if (WavesLink().LinkUp) Waves_StoreSnapshotAs(ListIndex, Name);
    }
    void RenamePluginRackSnapshot(int32_t ListIndex, const std::string& Name) override {
        if (WavesLink().LinkUp) Waves_SetSnapshotName(ListIndex, Name);
    }
    void HighlightPluginRackSnapshot(int32_t ListIndex) override {
        if (WavesLink().LinkUp) Waves_HighlightSnapshot(ListIndex);
    }
    void DeletePluginRackSnapshot(int32_t ListIndex) override {
        if (WavesLink().LinkUp) Waves_DeleteSnapshot(ListIndex);
    }
    void DeleteTransformEngineCue(int32_t ListIndex) override { FourierDeleteSnapshot(ListIndex); }
    void ClearTransformEngineData() override { zx::ClearTransformEngineData(); }
    std::unique_ptr<tModule> CreateExternalModule(tChannel& Channel, const tControlID& ID) override {
        // The caller owns the module. Channel has to outlive it, since the module's destructor
        // still asks for its channel to take the number out of the map.
        return std::make_unique<tExternalModule>(&Channel, ID);
    }
    void ExternalSocketIntegrationChanged(tModule&, tController&, int32_t NewType, int32_t NewID, int32_t PreviousType,
                                          int32_t PreviousID) override {
        // Only the socket types and numbers matter to the pairing; the module and controller go
        // unused.
        ZurozuSocketPairingChanged(NewType, NewID, PreviousType, PreviousID);
    }
};

// The adapters are function-local statics, made on first use and alive to the end of the program,
// because their addresses are handed to tUpward.
tExternalControlCalls& ExternalControlCalls() {
    static tExternalControlCalls calls;
    return calls;
}

// The console model's reports to the command bridge, through its library.
class tCueRelayBridgeCalls : public tBridgeCalls {
public:
    bool BridgeLoaded() override { return CueRelayPresent(); }
    bool BridgeEnabled() override { return CueRelayBridgeEnabled(); }
    void WriteCommandFromConsole(const tControlID& Record, int32_t Group, int32_t Index, int32_t Value,
                                 const std::string& Text) override {
        // The value travels as four bytes, lowest first: 258 becomes 2, 1, 0, 0. The cast makes
        // the shifts work on the plain bit pattern, so -1 becomes four bytes of 255.
        const auto v = static_cast<uint32_t>(Value);
        zx::WriteCommandFromConsole(Record, Group, Index,
                                    {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                                     static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)},
                                    Text);
    }
    void WriteConsoleOSCCommand(const tControlID& Record, int32_t Group, int32_t Index, const std::string& TypeTags,
                                std::span<const uint8_t> Block) override {
        WriteOSCCommandFromConsole(Record, Group, Index, TypeTags, Block);
    }
    bool BridgeCommandEnabled(const tControlID& ID, int32_t Group) override { return zx::BridgeCommandEnabled(ID, Group); }
    // The value's four bytes as the float they hold.
    void WriteControllerFromConsole(const tControlID& ID, int32_t Group, float Value, const std::string& Text,
                                    bool FromExternal) override {
        // ToLE fixes the byte order whatever the platform: 1.0 goes out as 0, 0, 128, 63.
        std::array<uint8_t, 4> bytes{};
        tPXStream::ToLE(Value, bytes.data());
        zx::WriteCommandFromConsole(ID, Group, bytes, Text, FromExternal ? 1 : 0);
    }
    int32_t RecorderConnection() override { return FindMurrenConnection(OSCConnectionsList()); }
    void WriteMacroOSCCommand(int32_t DeviceID, const std::string& Address, const std::string& TypeTag,
                              const std::string& Arguments) override {
        zx::WriteMacroOSCCommand(DeviceID, Address, TypeTag, Arguments);
    }
    int32_t MacroOSCDeviceID() override {
        // -1 stands for no device, both when the relay library is absent and when no connection
        // carries the macro flag.
        if (!CueRelayPresent()) return -1;
        const tConnectionRec* r = FindConnectionWithFlag(OSCConnectionsList(), 0, cfMacroOSC);
        return r ? int32_t(r->DeviceID) : -1;
    }
    int32_t AdjacentMacroOSCDeviceID(int32_t DeviceID, int32_t Step) override {
        const TAdjacentDeviceIDs a = FindAdjacentConnectionIDs(OSCConnectionsList(), DeviceID);
        // A Step of 0 counts as a step down.
        return Step > 0 ? a.Higher : a.Lower;
    }
    void SendOSCToConnection(int32_t Connection, std::span<const uint8_t> Message) override {
        zx::SendOSCToConnection(Connection, Message);
    }
    void StoreBridgeCommand(const tControlID& ID, int32_t Group, int32_t StartChannel, int32_t ChannelCount,
                            int32_t DataType, float Min, float Max, uint16_t Flags, int32_t ProtocolType,
                            const std::string& Send, const std::string& Receive) override {
        zx::StoreBridgeCommand(ID, Group, StartChannel, ChannelCount, DataType, Min, Max, Flags, ProtocolType, Send,
                               Receive);
    }
};

tCueRelayBridgeCalls& CueRelayBridgeCalls() {
    static tCueRelayBridgeCalls calls;
    return calls;
}

// The session lifecycle's calls into the plug-in rack link and the external control setup;
// the transform.engine and remote-control calls come with their units. The converter
// never brings the link up: its conversions meet none of these.
class tExternalSessionCalls : public tSessionExternalCalls {
public:
    bool PluginRackActive() override { return WavesLink().LinkUp; }
    void RemoteSessionLoadStarts() override { zx::RemoteSessionLoadStarts(); }
    void RemoteNewSessionStarts() override { zx::RemoteNewSessionStarts(); }
    void SendPendingRemoteSessionEvent() override { zx::SendPendingRemoteSessionEvent(); }
    bool WavesNotReady() override { return zx::WavesNotReady(); }
    void Waves_LoadSession(const std::string& FileName) override { zx::Waves_LoadSession(FileName, 1); }
    void Waves_SaveSession(const std::string& FileName) override { zx::Waves_SaveSession(FileName); }
    void StartExternalControl() override {
        BuildBridgeCommandSets();
        StoreZurozuBridgeCommands();
    }
    void StartKlang() override {
        if (CueRelayPresent()) BuildKlangConsoleBridgeCommands();
    }
    void SetPluginRackAudioState() override { UpdateWavesAudioState(); }
    void PluginRackAudioOff() override { SwitchWavesAudioOff(); }
    void UnrouteWavesRack() override { zx::UnrouteWavesRack(); }
    void Waves_DeleteSnapshots(std::span<tConsoleSnapshot* const> Snapshots) override {
        zx::Waves_DeleteSnapshots(Snapshots);
    }
    void Waves_NewSession() override { zx::Waves_NewSession(); }
    bool FourierConnected(bool ForSave) override { return FourierSessionLinkOn(ForSave); }
    void FourierLoadShow(const std::string& FileName) override { zx::FourierLoadShow(FileName); }
    void FourierSaveShow(const std::string& FileName) override { zx::FourierSaveShow(FileName); }
    // The same test as FourierConnected with ForSave false, so the two can differ only when a save
    // asks.
    bool FourierPresent() override { return FourierSessionLinkOn(false); }
    void FourierNewSession(bool ClearFourier) override { FourierNewShow(ClearFourier ? 1 : 0); }
    void FourierSetSyncState(bool On) override { zx::FourierSetSyncState(On ? 1 : 0); }
    void FourierResyncSnapshots(bool ClearFourier) override { FourierSyncSnapshots(ClearFourier ? 1 : 0); }
};

tExternalSessionCalls& ExternalSessionCalls() {
    static tExternalSessionCalls calls;
    return calls;
}

// The routing's and the Audio I/O panel's transform.engine device: the first rack of the
// session's rack list, while the integration is enabled.
class tFourierRackCalls : public tFourierLinkCalls {
public:
    int32_t FirstInterfaceRack() override {
        const tTransformRackList& racks = TransformData().Racks;
        // The count is tested before Items(0) is read; -1 tells the caller that there is no rack
        // to use.
        return FourierLink().IntegrationEnabled && racks.Count() > 0 ? racks.Items(0) : -1;
    }
    void RacksChanged() override { FourierPluginFormCalls().RefreshSettingsAudioList(); }
};

tFourierRackCalls& FourierRackCalls() {
    static tFourierRackCalls calls;
    return calls;
}

// Kept behind a function so that the reset below can clear it; after a unit reset the next
// ExternalStartUp goes through its steps again.
bool& StartedUp() {
    static bool done = false;
    return done;
}
[[maybe_unused]] const bool StartUpResetRegistered = RegisterUnitReset("ExternalStartUp", [] { StartedUp() = false; });

} // namespace

void ExternalStartUp(const std::function<void(tExternalStartStep)>& AfterStep) {
    // A second call returns here without running AfterStep for any step. The flag is set before
    // the work, so a call made from within a step or from AfterStep does not start the sequence
    // again.
    if (StartedUp()) return;
    StartedUp() = true;
    const auto done = [&](tExternalStartStep Step) {
        // AfterStep may be empty, as when WireExternalControl calls; calling an empty
        // std::function would throw.
        if (AfterStep) AfterStep(Step);
    };
    using S = tExternalStartStep;
    // Known before any bridge set is built; it never changes afterwards.
    CueRelayPresent();
    done(S::BridgePresence);
    CheckWavesLibraryPresent();
    done(S::WavesLibrary);
    ReadSv8SerialPorts();
    done(S::SerialPorts);
    // The table of shared objects freed at the end of the program starts empty: nothing here
    // holds one.
    // The L-ISA expanded view starts with absolute positioning; no group is selected, the 32
    // group names are empty and the group commands are registered.
    EnsureCommandList();
    // The command list has to exist by now, because the group commands are registered in it.
    InitializeLISAGroups();
    done(S::LISAGroups);
    CheckCorvexH264Present();
    done(S::H264Library);
    // The session's lists exist from the start; a load brings its own.
    TransformData();
    done(S::TransformRacks);
    EnsureCommandList();
    RegisterFourierSettingsCommands();
    done(S::FourierSettingsCommand);
    // The plug-in map (the word-to-identifier dictionary) is the session's, made with it.
    RegisterFourierPluginCommands();
    done(S::FourierPluginCommands);
    // Here: the generic OSC expanded view starts with absolute positioning.
    SoftCommandList();
    RegisterSoftCommandCommands();
    done(S::SoftCommands);
    InitWavesLinkState();
    done(S::WavesLink);
    // The result is dropped: the call is made so that the list is there before a channel's module
    // first uses it, as with TransformData and SoftCommandList above.
    ExternalChannels();
    done(S::ExternalChannels);
    RegisterExternalControlCommands();
    done(S::Commands);
    // Behind the commands: the AFM expanded view starts with absolute dragging, and the two
    // lists of open AFM strip frames and channel views that the XY/DA command walks.
    StartAFMObjects();
    done(S::AFMViews);
}

void RegisterExternalSectionOwners() {
    // Each owner pairs a loader with a writer and, where given, a test of whether the section is
    // to be kept. The soft commands give no test.
    RegisterSectionOwner(SoftCommandsObjectID, {&LoadSoftCommandsSection, &StoreSoftCommandsSection, {}});
    // The rack table is tied to WavesEnabled, not to whether the link is up.
    RegisterSectionOwner(WavesRackTableSectionID, {&LoadWavesRackTableSection, &StoreWavesRackTableSection,
                                                   [] { return WavesLink().WavesEnabled; }});
    // The engine's lists are kept only while they hold something: the file's directory has room
    // for 38 sections, fewer than the catalogue has, and an absent list loads as an empty one.
    RegisterSectionOwner(FourierPluginMapObjectID, {&LoadFourierPluginMapSection, &StoreFourierPluginMapSection,
                                                    [] { return TransformData().PluginMap.Count() > 0; }});
    RegisterSectionOwner(FourierSnapshotListObjectID,
                         {&LoadFourierSnapshotSection, &StoreFourierSnapshotSection, [] {
                              // SnapshotCues can be null, unlike PluginMap and Racks, which are
                              // read directly, so it is tested before its count.
                              const auto& cues = TransformData().SnapshotCues;
                              return cues && cues->Count() > 0;
                          }});
    // The identifier has no count to test; being set takes that place.
    RegisterSectionOwner(FourierShowUuidSectionID, {&LoadFourierShowUuidSection, &StoreFourierShowUuidSection,
                                                    [] { return TransformData().FourierShowUuid.IsSet(); }});
    RegisterSectionOwner(FourierRackListObjectID, {&LoadFourierRackSection, &StoreFourierRackSection,
                                                   [] { return TransformData().Racks.Count() > 0; }});
}

void WireExternalControl() {
    // Returns at once if the program has already gone through the start-up with a callback of its
    // own. Otherwise the steps run here, before the adapters can receive calls.
    ExternalStartUp();
    RegisterExternalSectionOwners();
    // Registered again after a reset of the command list; again changes nothing.
    RegisterSoftCommandCommands();
    RegisterExternalControlCommands();
    RegisterFourierSettingsCommands();
    RegisterFourierPluginCommands();
    // Registration waits until the start-up is done, so the first call that comes in finds the
    // libraries looked for and the lists made.
    tUpward<tExternalCalls>::Register(&ExternalControlCalls());
    tUpward<tBridgeCalls>::Register(&CueRelayBridgeCalls());
    tUpward<tSessionExternalCalls>::Register(&ExternalSessionCalls());
    tUpward<tFourierLinkCalls>::Register(&FourierRackCalls());
    RegisterRemoteHub();
}

} // namespace zx
