// The program wired as one: every implementation in the tree registered by the composition
// root, and a session loaded through the wired main form.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/WireProgram.h"
#include "effects/CargoRackRecall.h"
#include "effects/EffectPresets.h"
#include "external/RemoteDLLHub.h"
#include "external/WavesLink.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleLockCalls.h"
#include "foundation/ConsoleRouting.h"
#include "foundation/DefinitionCalls.h"
#include "foundation/EffectCalls.h"
#include "foundation/EngineServices.h"
#include "foundation/ExternalCalls.h"
#include "foundation/CommandManager.h"
#include "snapshots/BridgeCalls.h"
#include "snapshots/PresetCommands.h"
#include "surfaces/AuxToFaders.h"
#include "surfaces/GroupByStereoMode.h"
#include "snapshots/ChooseChannels.h"
#include "snapshots/GlobalScope.h"
#include "snapshots/SnapshotGroups.h"
#include "snapshots/RecallScope.h"
#include "snapshots/forms/ChooseChannelsForm.h"
#include "snapshots/forms/GlobalScopeForm.h"
#include "snapshots/forms/MIDIDevicesForm.h"
#include "snapshots/forms/MIDIListForm.h"
#include "snapshots/SnapshotCrossfades.h"
#include "snapshots/SnapshotTiming.h"
#include "snapshots/SnapshotTransport.h"
#include "snapshots/forms/MIDIProgramForm.h"
#include "snapshots/forms/MIDIcontrolForm.h"
#include "snapshots/forms/SnapshotGroupsForm.h"
#include "io/Relays.h"
#include "surfaces/LayerSelect.h"
#include "foundation/FormCalls.h"
#include "foundation/IOCalls.h"
#include "foundation/LinkCalls.h"
#include "foundation/MacroCalls.h"
#include "foundation/ModuleLibrary.h"
#include "foundation/MonitorMatrix.h"
#include "foundation/RTControls.h"
#include "foundation/SessionCalls.h"
#include "foundation/SessionServices.h"
#include "foundation/SnapshotCalls.h"
#include "foundation/SnapshotFormCalls.h"
#include "foundation/SurfaceCalls.h"
#include "surfaces/forms/TouchTurner.h"
#include "ui/TouchTurnerCalls.h"
#include "io/AudioIOPanelCalls.h"
#include "io/FourierLinkCalls.h"
#include "external/FourierRackCommand.h"
#include "io/forms/AudioIOPanelPopUps.h"
#include "io/HDSDIFormCalls.h"
#include "io/IOOptocoreCalls.h"
#include "links/AudioIOLinkCalls.h"
#include "links/EffectLinkCalls.h"
#include "links/IODeviceManagers.h"
#include "links/NetConsoleCalls.h"
#include "links/OptocoreCalls.h"
#include "links/NetSessionCalls.h"
#include "links/NetMonitorCalls.h"
#include "links/KPX.h"
#include "links/MeterDisplayCalls.h"
#include "links/MeterMacroCalls.h"
#include "macros/EncoderFormCalls.h"
#include "macros/ChMacroEditorCalls.h"
#include "macros/MacroFormCalls.h"
#include "macros/MacroSurfaceCalls.h"
#include "links/MeterRemoteCalls.h"
#include "links/LinkWindowCalls.h"
#include "surfaces/LCDScreenCalls.h"
#include "surfaces/FaderBankCalls.h"
#include "surfaces/FaderBanks.h"
#include "surfaces/SurfaceCommands.h"
#include "surfaces/ConsoleState.h"
#include "surfaces/FloatingMeterCalls.h"
#include "surfaces/SurfaceFormCalls.h"
#include "surfaces/forms/StripFormCalls.h"
#include "surfaces/forms/FaderHolderCalls.h"
#include "surfaces/forms/MasterFadersCalls.h"
#include "channel_forms/forms/ChannelNamesCalls.h"
#include "channel_forms/forms/ExternalFrameCalls.h"
#include "surfaces/forms/BridgeIndicatorCalls.h"
#include "channel_forms/forms/ChannelRoutingCalls.h"
#include "channel_forms/forms/ExternalControlCalls.h"
#include "channel_forms/forms/ChannelFormCalls.h"
#include "external/ExternalKlang.h"
#include "surfaces/forms/MasterPickCalls.h"
#include "channel_forms/forms/GroupToGroupCalls.h"
#include "channel_forms/forms/ExpandedFormCalls.h"
#include "expanded_forms/forms/AuxNodesFormCalls.h"
#include "expanded_forms/forms/AuxNodesPanelCalls.h"
#include "expanded_forms/forms/AuxPanelCalls.h"
#include "expanded_forms/forms/MatrixInputChannel.h"
#include "expanded_forms/forms/ChannelCopyCalls.h"
#include "surfaces/forms/SystemStatusCalls.h"
#include "settings/SystemCommands.h"
#include "settings/ConsoleLock.h"
#include "settings/forms/SystemStatusForm.h"
#include "settings/forms/DiagnosticsForm.h"
#include "settings/forms/DiagnosticsRemoteLogs.h"
#include "surfaces/forms/ChannelPanelCalls.h"
#include "links/SurfaceLinkCalls.h"
#include "links/ServiceLinkCalls.h"
#include "modules/CRModule.h"
#include "modules/FaderModule.h"
#include "modules/ModuleFormCalls.h"
#include "modules/ModuleSurfaceCalls.h"
#include "modules/ModuleTypes.h"
#include "modules/SnapshotEditorCalls.h"
#include "modules/SnapshotRecallCalls.h"
#include "modules/SoloModule.h"
#include "modules/VantleModules.h"
#include "platform/ShortString.h"
#include "session/ConsoleSession.h"
#include "session/Filing.h"
#include "session/PlayerCalls.h"
#include "settings/Options.h"
#include "snapshots/MIDImessages.h"
#include "snapshots/MIDIcontrol.h"
#include "snapshots/MixPasses.h"
#include "snapshots/SnapshotData.h"
#include "snapshots/SnapshotEngineCalls.h"
#include "snapshots/SnapshotNotes.h"
#include "snapshots/SnapshotPanelCalls.h"
#include "snapshots/SnapshotSurfaceCalls.h"
#include "snapshots/forms/PresetsFormCalls.h"
#include "foundation/ConsoleLimits.h"
#include "foundation/Globals_Names.h"
#include "platform/widgets/Input.h"
#include "session/SessionLoad.h"
#include "ui/ConfirmForms.h"
#include "ui/MIDIActivity.h"
#include "ui/ProgressForms.h"
#include "ui/TouchServices.h"
#include "ui/WarningForms.h"
#include "external/ExternalControlFormCalls.h"
#include "external/RemoteDescriptionCalls.h"
#include "external/forms/ExternalControlForm.h"
#include "external/RemoteCallbacks.h"
#include "session/SessionExternalCalls.h"
#include "session/SessionFormCalls.h"
#include "session/SessionLinkCalls.h"
#include "session/SessionBrowserCalls.h"
#include "session/SessionNetCalls.h"
#include "session/SessionSettingsCalls.h"
#include "session/PartialLoad.h"
#include "session/RestructureIO.h"
#include "tests/session/MainUnitTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_WireProgramTest {

namespace {

struct tWiring {
    const char* Name;
    std::function<bool()> IsSet;
    // False for the subsystems that have no implementation in the tree yet: the converter
    // connects to no engine, surface or network. A subsystem that lands turns its row true
    // and registers in WireProgram.
    bool Implemented;
};

const tWiring kWiring[] = {
    {"module factory", &tUpward<tModuleFactory>::IsRegistered, true},
    {"tDefinitionCalls", &tUpward<tDefinitionCalls>::IsRegistered, true},
    {"branded-processing allocator", &tUpward<tVantleServices>::IsRegistered, true},
    {"load progress", &tUpward<tLoadProgress>::IsRegistered, true},
    {"preset list services", &tListServicesOf<tRefList::Presets>::IsRegistered, true},
    {"presets, copy-audio and channel names sections",
     [] { return FindSectionOwner(219) && FindSectionOwner(229) && FindSectionOwner(235); }, true},
    {"engine services", &tUpward<tEngineServices>::IsRegistered, false},
    {"tSurfaceCalls", &tUpward<tSurfaceCalls>::IsRegistered, true},
    {"tPlayerCalls", &tUpward<tPlayerCalls>::IsRegistered, true},
    {"tIOCalls", &tUpward<tIOCalls>::IsRegistered, true},
    {"tLinkCalls", &tUpward<tLinkCalls>::IsRegistered, true},
    {"tNetSessionCalls", &tUpward<tNetSessionCalls>::IsRegistered, true},
    {"tNetMonitorCalls", &tUpward<tNetMonitorCalls>::IsRegistered, true},
    {"tNetConsoleCalls", &tUpward<tNetConsoleCalls>::IsRegistered, true},
    {"tSurfaceLinkCalls", &tUpward<tSurfaceLinkCalls>::IsRegistered, true},
    {"tEffectCalls", &tUpward<tEffectCalls>::IsRegistered, true},
    {"tMacroCalls", &tUpward<tMacroCalls>::IsRegistered, true},
    {"tExternalCalls", &tUpward<tExternalCalls>::IsRegistered, true},
    {"tBridgeCalls", &tUpward<tBridgeCalls>::IsRegistered, true},
    {"tOptionFormCalls", &tUpward<tOptionFormCalls>::IsRegistered, true},
    {"preset commands",
     [] { return CommandList().Find(PresetCommandSection, pcRecallPreset) && CommandList().Find(PresetBridgeSection, pbName); },
     true},
    {"scope, snapshot view and snapshot group commands",
     [] {
         return CommandList().Find(RecallScopeCommandSection, rsCopyRecallScope) &&
                CommandList().Find(UpdateScopeCommandSection, usControllerInheritScope) &&
                CommandList().Find(GlobalScopeCommandSection, gsUpdateControllerScope) &&
                CommandList().Find(ChooseChannelsCommandSection, ccChannelSnapshotView) &&
                CommandList().Find(SnapshotGroupsCommandSection, sgDeleteGroup);
     },
     true},
    {"global scope, choose channels and snapshot groups panel commands",
     [] {
         return CommandList().Find(GlobalScopeCommandSection, gsGlobalScopePanel) &&
                CommandList().Find(ChooseChannelsCommandSection, ccChooseChannelsPanel) &&
                CommandList().Find(SnapshotGroupsCommandSection, sgSnapshotGroupsPanel);
     },
     true},
    {"session loaded listeners", [] { return !SessionLoaded().Empty(); }, true},
    {"console session closing listeners", [] { return !ConsoleSessionClosing().Empty(); }, true},
    {"GPIO relays panel command", [] { return CommandList().Find(RelaysCommandSection, RelaysPanelSubID) != nullptr; }, true},
    {"aux to faders and group aux send commands",
     [] {
         return CommandList().Find(AuxToFadersCommandSection, AuxToFadersSoloSubID) &&
                CommandList().Find(AuxToFadersCommandSection, AuxToFadersClearSubID) &&
                CommandList().Find(GroupsSelectionCommandSection, SetGroupAuxSendSubID);
     },
     true},
    {"bank editing commands",
     [] {
         for (uint16_t sub : {fbBankName, fbBankName2, fbBankColour, fbLockBank, fbBankOverview, fbSwapBanks, fbMoveBank,
                              fbCopyBank, fbClearBank, fbAssignFader, fbUnassignFader, fbMoveFaders, fbCopyBankColour,
                              fbSwitchProcessingView, fbSwitchUnfoldedProcessingView})
             if (!CommandList().Find(FaderBanksCommandSection, sub)) return false;
         return true;
     },
     true},
    {"surface commands",
     [] {
         for (uint16_t section : {OptionAllCommandSection, SecondFunctionCommandSection, VerticalScrollCommandSection,
                                  SwitchScreenCommandSection})
             if (!CommandList().Find(section, 0)) return false;
         return true;
     },
     true},
    {"send initial state command",
     [] { return CommandList().Find(InitialStateCommandSection, isSendInitialState) != nullptr; }, true},
    {"switch layer command",
     [] { return CommandList().Find(SwitchLayerCommandSection, slSwitchLayer) != nullptr; }, true},
    {"tSnapshotCalls", &tUpward<tSnapshotCalls>::IsRegistered, true},
    {"tSnapshotRecallCalls", &tUpward<tSnapshotRecallCalls>::IsRegistered, true},
    {"tConsoleLockCalls", &tUpward<tConsoleLockCalls>::IsRegistered, true},
    {"tConsoleLockFormCalls", &tUpward<tConsoleLockFormCalls>::IsRegistered, true},
    {"console lock commands",
     [] {
         for (uint16_t sub : {scSecurityPanel, scSecurityMode, scSetPassword, scSetSecurityMode})
             if (!CommandList().Find(SecurityCommandSection, sub)) return false;
         for (uint16_t sub : {lsLiveSecurityPanel, lsChangeLiveRestriction, lsChannelsLiveRestriction,
                              lsChannelsLiveRestrictionNoRefresh})
             if (!CommandList().Find(LiveSecurityCommandSection, sub)) return false;
         return true;
     },
     true},
    {"insert-rack services", &tUpward<tCargoRackServices>::IsRegistered, true},
    {"effect presets list", &tUpward<tFXPresetList>::IsRegistered, true},
    {"players list services", &tUpward<tListServices>::IsRegistered, true},
    {"macro list services",
     [] {
         return tListServicesOf<tRefList::Macros>::IsRegistered() && tListServicesOf<tRefList::Encoders>::IsRegistered() &&
                tListServicesOf<tRefList::ChannelMacros>::IsRegistered();
     },
     true},
    // The snapshots panel's routines hear the controller changes and keep the snapshots in step
    // with channels and nodal processors that come and go; the snapshot commands report
    // to the command bridge and tell the engine when a recall runs.
    {"tSnapshotFormCalls", &tUpward<tSnapshotFormCalls>::IsRegistered, true},
    {"tSnapshotEditorCalls", &tUpward<tSnapshotEditorCalls>::IsRegistered, true},
    {"tSnapshotEngineCalls", &tUpward<tSnapshotEngineCalls>::IsRegistered, true},
    // The snapshots panel window the "Snapshots panel" command shows and hides.
    {"tSnapshotPanelCalls", &tUpward<tSnapshotPanelCalls>::IsRegistered, true},
    // The processing undo a preset recall arms on the screen's EQ form.
    {"tPresetsFormCalls", &tUpward<tPresetsFormCalls>::IsRegistered, true},
    // Rightly unregistered in the converter: it is no console front end (start-up, diagnostic
    // logging, exit codes), and has no engine link to chat
    // through or report rack controls, no save progress display and no channel presets
    // service (nothing in the tree implements one yet).
    // Nor has it the channel forms, pop-ups and surface forms these ask of (their calls answer
    // that nothing is shown); the forms' calls are registered for the routing forms' socket
    // names alone, the others keep their default answers.
    {"tFormCalls", &tUpward<tFormCalls>::IsRegistered, true},
    {"tModuleFormCalls", &tUpward<tModuleFormCalls>::IsRegistered, true},
    // The surfaces' fader join functions and option keys; the snapshot recall's layout and
    // spill and the master sections' snapshot lamps and LCDs.
    {"tModuleSurfaceCalls", &tUpward<tModuleSurfaceCalls>::IsRegistered, true},
    {"tSnapshotSurfaceCalls", &tUpward<tSnapshotSurfaceCalls>::IsRegistered, true},
    // A console session's start and close reach the links and surfaces; the converter, which
    // runs no console session, never calls them.
    {"tSessionLinkCalls", &tUpward<tSessionLinkCalls>::IsRegistered, true},
    // Its forms are closed (the standing ones hidden) when a console session is torn down.
    {"tSessionFormCalls", &tUpward<tSessionFormCalls>::IsRegistered, true},
    // The load commands open the session browser and tell the console network.
    {"tSessionBrowserCalls", &tUpward<tSessionBrowserCalls>::IsRegistered, true},
    {"tSessionNetCalls", &tUpward<tSessionNetCalls>::IsRegistered, true},
    // A partial reload lets the surfaces go of their channels and clears the macros' triggers.
    {"tPartialReloadCalls", &tUpward<tPartialReloadCalls>::IsRegistered, true},
    // A restructure clears the monitoring's sources and the transform.engine data.
    {"tRestructureIOCalls", &tUpward<tRestructureIOCalls>::IsRegistered, true},
    // The remote descriptions read the surface windows' state, the touch lock and the status rows.
    {"tRemoteDescriptionCalls", &tUpward<tRemoteDescriptionCalls>::IsRegistered, true},
    // The plug-in rack link and the external control setup hear a console session's start,
    // save and close; the converter never brings the link up.
    {"tSessionExternalCalls", &tUpward<tSessionExternalCalls>::IsRegistered, true},
    // The external control panel the commands of section 550 open, close and refresh.
    {"tExternalControlFormCalls", &tUpward<tExternalControlFormCalls>::IsRegistered, true},
    {"tRemoteHubFormCalls", &tUpward<tRemoteHubFormCalls>::IsRegistered, true},
    // And the recorder integration form that panel opens.
    {"tExternalPanelOpener", &tUpward<tExternalPanelOpener>::IsRegistered, true},
    // The console settings file (the converter's settings path stays empty: nothing is written).
    {"tSessionSettingsCalls", &tUpward<tSessionSettingsCalls>::IsRegistered, true},
    // The audio I/O panel that shows a KPX rack's card values.
    {"tAudioIOPanelCalls", &tUpward<tAudioIOPanelCalls>::IsRegistered, true},
    // The audio I/O panel the audio I/O commands open, close and refresh, and the routing
    // forms they refresh.
    {"tAudioIOFormCalls", &tUpward<tAudioIOFormCalls>::IsRegistered, true},
    // The transform.engine link whose first interface rack pairs routes like a plug-in rack.
    {"tFourierLinkCalls", &tUpward<tFourierLinkCalls>::IsRegistered, true},
    // The transform.engine settings form that the audio rack command refreshes.
    {"tFourierSettingsCalls", &tUpward<tFourierSettingsCalls>::IsRegistered, true},
    // The HD-SDI card panel the audio I/O and HD-SDI commands close and refresh.
    {"tHDSDIFormCalls", &tUpward<tHDSDIFormCalls>::IsRegistered, true},
    // The Optocore link and console network the audio I/O commands remap, lock and pass on through.
    {"tIOOptocoreCalls", &tUpward<tIOOptocoreCalls>::IsRegistered, true},
    // The audio I/O lock command the Optocore link runs.
    {"tOptocoreCalls", &tUpward<tOptocoreCalls>::IsRegistered, true},
    {"tEffectLinkCalls", &tUpward<tEffectLinkCalls>::IsRegistered, true},
    {"tAudioIOLinkCalls", &tUpward<tAudioIOLinkCalls>::IsRegistered, true},
    {"tServiceLinkCalls", &tUpward<tServiceLinkCalls>::IsRegistered, true},
    // The end of start-up.
    {"tSessionCalls", &tUpward<tSessionCalls>::IsRegistered, true},
    {"save progress", &tUpward<tSaveProgress>::IsRegistered, false},
    {"channel presets", &tUpward<tPresetServices>::IsRegistered, true},
    {"tSnapshotServiceCalls", &tUpward<tSnapshotServiceCalls>::IsRegistered, true},
    {"tTouchCalls", &tUpward<tTouchCalls>::IsRegistered, true},
    {"tTouchTurnerCalls", &tUpward<tTouchTurnerCalls>::IsRegistered, true},
    // The plug-in rack host's side; the matrix inputs and aux nodes forms keep the base answers.
    {"tTouchTurnHolderCalls", &tUpward<tTouchTurnHolderCalls>::IsRegistered, true},
    {"tMatrixInputsScreenCalls", &tUpward<tMatrixInputsScreenCalls>::IsRegistered, true},
    {"tMixFileCalls", &tUpward<tMixFileCalls>::IsRegistered, true},
    {"tWavesProgressCalls", &tUpward<tWavesProgressCalls>::IsRegistered, true},
    {"tMeterDisplayCalls", &tUpward<tMeterDisplayCalls>::IsRegistered, true},
    {"tMeterMacroCalls", &tUpward<tMeterMacroCalls>::IsRegistered, true},
    {"tMacroSurfaceCalls", &tUpward<tMacroSurfaceCalls>::IsRegistered, true},
    {"tMacroLoadCalls", &tUpward<tMacroLoadCalls>::IsRegistered, true},
    {"tEncoderFormCalls", &tUpward<tEncoderFormCalls>::IsRegistered, true},
    {"tMacroFormCalls", &tUpward<tMacroFormCalls>::IsRegistered, true},
    {"tChMacroEditorCalls", &tUpward<tChMacroEditorCalls>::IsRegistered, true},
    {"tMeterRemoteCalls", &tUpward<tMeterRemoteCalls>::IsRegistered, true},
    {"tRemoteClientCalls", &tUpward<tRemoteClientCalls>::IsRegistered, true},
    {"tLinkWindowCalls", &tUpward<tLinkWindowCalls>::IsRegistered, true},
    {"tLCDScreenCalls", &tUpward<tLCDScreenCalls>::IsRegistered, true},
    {"tFaderBankCalls", &tUpward<tFaderBankCalls>::IsRegistered, true},
    {"tFloatingMeterCalls", &tUpward<tFloatingMeterCalls>::IsRegistered, true},
    {"tSurfaceFormCalls", &tUpward<tSurfaceFormCalls>::IsRegistered, true},
    {"tStripFormCalls", &tUpward<tStripFormCalls>::IsRegistered, true},
    {"tMasterFadersCalls", &tUpward<tMasterFadersCalls>::IsRegistered, true},
    {"tChannelNamesCalls", &tUpward<tChannelNamesCalls>::IsRegistered, true},
    {"tExternalFrameCalls", &tUpward<tExternalFrameCalls>::IsRegistered, true},
    {"tBridgeIndicatorCalls", &tUpward<tBridgeIndicatorCalls>::IsRegistered, true},
    {"tSystemStatusCalls", &tUpward<tSystemStatusCalls>::IsRegistered, true},
    {"tSystemStatusFormCalls", &tUpward<tSystemStatusFormCalls>::IsRegistered, true},
    // The diagnostics archive's save form is not in the tree yet.
    {"tDiagnosticsSaveFormCalls", &tUpward<tDiagnosticsSaveFormCalls>::IsRegistered, true},
    {"tDiagnosticsWindowCalls", &tUpward<tDiagnosticsWindowCalls>::IsRegistered, true},
    {"tSystemCommandCalls", &tUpward<tSystemCommandCalls>::IsRegistered, true},
    {"tAuxPanelCalls", &tUpward<tAuxPanelCalls>::IsRegistered, true},
    {"tAuxNodesPanelCalls", &tUpward<tAuxNodesPanelCalls>::IsRegistered, true},
    {"tAuxNodesFormCalls", &tUpward<tAuxNodesFormCalls>::IsRegistered, true},
    {"tFaderHolderCalls", &tUpward<tFaderHolderCalls>::IsRegistered, true},
    {"tCargoRackHost", &tUpward<tCargoRackHost>::IsRegistered, true},
    // Rightly unregistered: the channel copy panel is not in the tree yet; the aux sends form's
    // copy key opens nothing.
    {"tChannelCopyCalls", &tUpward<tChannelCopyCalls>::IsRegistered, true},
    {"tChannelPanelCalls", &tUpward<tChannelPanelCalls>::IsRegistered, true},
    {"Audio I/O panel handlers",
     [] {
         const tAudioIOPanelHandlers& h = AudioIOPanelHandlers();
         return h.Share && h.ConnectState && h.SlotEnable && h.EnableAllInputs && h.EnableAllOutputs && h.SlotSplit &&
                h.AllSlotsSplit && h.AllSlotsGainTrack && h.TDIFWord && h.TDIFSkew && h.DefaultRack && h.ConformRack &&
                h.ConformCard && h.SlotGainTrack && h.MadiGainTrack && h.MadiGainTrackReset && h.MADI96kMode &&
                h.LineCheck && h.ClearAllCopies && h.SlotGainTrackReset && h.AllSlotsGainTrackReset;
     },
     true},
    {"MIDI device commands, devices and MIDI list form commands",
     [] {
         return CommandList().Find(MIDIDevicesCommandSection, mdRename) &&
                CommandList().Find(MIDIDevicesCommandSection, mdClearProgramChanges) &&
                CommandList().Find(MIDIDevicesCommandSection, mdDevicesForm) &&
                CommandList().Find(SnapshotMIDICommandSection, smMIDIListForm);
     },
     true},
    {"snapshot recall times, transport and crossfade forms' commands",
     [] {
         return CommandList().Find(SnapshotTimingCommandSection, stTimingForm) &&
                CommandList().Find(SnapshotTimingCommandSection, stUpdateRecallTime) &&
                CommandList().Find(SnapshotTransportCommandSection, stTransportForm) &&
                CommandList().Find(SnapshotCrossfadesCommandSection, scfCrossfadesPanel);
     },
     true},
    {"snapshot notes view command",
     [] { return CommandList().Find(SnapshotNotesCommandSection, snNotesView) != nullptr; }, true},
    {"MIDI program changes and control-by-MIDI form commands, pairs and the pair receiver",
     [] {
         return CommandList().Find(MIDIProgramCommandSection, mpForm) &&
                CommandList().Find(MIDIcontrolCommandSection, mcForm) &&
                CommandList().Find(MIDIcontrolCommandSection, mcChange) &&
                CommandList().Find(MIDIcontrolCommandSection, mcClear) && !MIDIReceived().Empty();
     },
     true},
    {"tChannelRoutingCalls", &tUpward<tChannelRoutingCalls>::IsRegistered, true},
    {"tGroupToGroupCalls", &tUpward<tGroupToGroupCalls>::IsRegistered, true},
    {"tExternalControlCalls", &tUpward<tExternalControlCalls>::IsRegistered, true},
    {"tExpandedFormCalls", &tUpward<tExpandedFormCalls>::IsRegistered, true},
    {"tKlangFormCalls", &tUpward<tKlangFormCalls>::IsRegistered, true},
    {"tChannelFormCalls", &tUpward<tChannelFormCalls>::IsRegistered, true},
    {"tMasterPickCalls", &tUpward<tMasterPickCalls>::IsRegistered, true},
    {"tRemoteConsoleCalls", &tUpward<tRemoteConsoleCalls>::IsRegistered, true},
};

TEST(WireProgram, RegistersEveryImplementationInTheTree) {
    for (const tWiring& w : kWiring) EXPECT_FALSE(w.IsSet()) << w.Name << " set before the wiring";
    WireProgram();
    for (const tWiring& w : kWiring) EXPECT_EQ(w.IsSet(), w.Implemented) << w.Name;
}

// The panels' commands belong to the windows, which the models do not know: only the wiring
// gives them to the command list (the transport panel's item is the automation's, which the
// transport panel gives its handler; its own tests run wired).
TEST(WireProgram, RegistersThePanelCommandsOfTheWindows) {
    const struct {
        uint16_t Section, SubID;
        const char* Name;
    } panels[] = {{1300, 0, "Timecode & Transport panel"}, {114, 0, "Session Notes panel"}, {1720, 0, "Set Spill panel"},
                  {190, 0, "Keyboard Help"},
                  {660, 0, "Console Network panel"},
                  {2020, 0, "HD-SDI Setup panel"}, {2100, 0, "Aux to Faders panel"},
                  {601, 0, "Aux to Faders Groups Selection "}, {2110, 0, "Join Groups panel"},
                  {1700, 0, "Fader Banks panel"}, {1700, 22, "Enable Bank Switching"},
                  {1710, 0, "Channel List panel"}, {1710, 1, "Select Channel"},
                  {1605, 0, "Speaker Check panel"}, {1602, 7, "Speaker Trim"}, {1602, 13, "Speaker Calibration Name"},
                  {1600, 0, "Monitoring panel"}, {1600, 1, "Monitor Toggle Action"}, {1609, 0, "Monitoring Labels panel"},
                  {510, 201, "New Macro"}, {510, 206, "Assign Macro"}, {511, 201, "Insert Macro command"},
                  {1861, 0, "Snapshot Setlist panel"},
                  {1801, 0, "Import Snapshot Form"}, {1801, 200, "Edit Selection Exclude"},
                  {1801, 201, "Edit Selection Include"}};
    EnsureCommandList();
    for (const auto& p : panels) EXPECT_EQ(CommandList().Find(p.Section, p.SubID), nullptr) << p.Name;
    WireProgram();
    for (const auto& p : panels) {
        const tCommandRec* r = CommandList().Find(p.Section, p.SubID);
        ASSERT_NE(r, nullptr) << p.Name;
        EXPECT_EQ(r->Description.str(), p.Name);
    }
}

// The units start up before the main form: the snapshot commands are there, after the
// setlists' (whose commands the snapshot commands use).
TEST(WireProgram, RegistersTheSnapshotCommandsBeforeAnyForm) {
    WireProgram();
    for (uint16_t sub : {0, 200, 206, 222}) EXPECT_NE(CommandList().Find(1800, sub), nullptr) << sub;
    EXPECT_NE(CommandList().Find(1861, 1), nullptr);
}

TEST(WireProgram, AMIDIMessageSentLightsTheActivityLamps) {
    WireProgram();
    auto frame = MakeOwned<TMIDIActivityFrame>(nullptr);
    SendSurfaceMIDIMessage(2, std::string("\xB0\x07\x05", 3));
    EXPECT_EQ(frame->XmtBIndicator->Value(), 1);
    EXPECT_EQ(frame->RcvBIndicator->Value(), 0);
}

// The module types a channel of the loaded console has in module order, from the
// definition tables: a socket its socket module, a buss channel those of its output.
std::string ExpectedModuleTypes(const tChannel& Channel) {
    const uint8_t type = static_cast<uint8_t>(Channel.DataRec.ID >> 8);
    if (type >= ctInternalSocketInputs && type <= 76) return std::string(1, '\x11');
    if (type >= 77 && type <= 126) return std::string(1, '\x12');
    tShortString<31> list;
    ChannelModuleTypes(type == ctBusses ? static_cast<uint8_t>(Channel.DataRec.BussID >> 8) : type, list);
    return list.str();
}

// The types in the order they first appear: a type may have several modules (an aux send
// per aux, a gate and a compressor band).
std::string Distinct(const std::string& Types) {
    std::string d;
    for (char t : Types)
        if (d.find(t) == std::string::npos) d += t;
    return d;
}

class WiredMainForm : public mainunittest::MainFormFixture {};

TEST_F(WiredMainForm, ALoadedSessionHasEveryModuleOfEveryChannel) {
    const std::string file = WriteSession("zx7.ses", 14);
    TMainForm& form = MakeForm();
    form.LoadSession(file);
    ASSERT_NE(Console(), nullptr) << (Messages.empty() ? "" : Messages.back());
    int32_t modules = 0, channels = 0;
    for (const tGroup* g : *Console())
        for (const tChannel* ch : *g) {
            std::string types;
            for (const tModule* m : *ch) types += static_cast<char>(m->ID.Module);
            EXPECT_EQ(Distinct(types), Distinct(ExpectedModuleTypes(*ch))) << "channel " << ch->DataRec.ID;
            modules += ch->Count();
            ++channels;
        }
    EXPECT_GT(channels, 0);
    EXPECT_GT(modules, channels);
}

// The matrix holds solo 1's no-solo source (the master group) and nothing else.
void ExpectOnlyTheNoSoloSource(const tMonitorMatrix& Matrix) {
    const tSoloModule* solo = SoloModuleAt(0);
    ASSERT_NE(solo, nullptr);
    const tAudioSource* master = solo->AudioSources[0].get();
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(solo->CurrentMatrixSource(), master);
    ASSERT_EQ(Matrix.AudioSources.Count(), 1);
    EXPECT_EQ(Matrix.AudioSources.First(), master);
    EXPECT_EQ(Matrix.UnusedInputs(), 64 - master->Count());
}

TEST_F(WiredMainForm, ALoadedSessionHasItsControlRoomWithTheMonitorMatrix) {
    const std::string file = WriteSession("monitoring.ses", 14);
    TMainForm& form = MakeForm();
    tCRModule* previous = nullptr;
    for (int load = 0; load < 2; ++load) {
        SCOPED_TRACE(load);
        form.LoadSession(file);
        ASSERT_NE(Console(), nullptr) << (Messages.empty() ? "" : Messages.back());
        const tChannel* monitoring = Console()->FindChannelID(0x0800);
        ASSERT_NE(monitoring, nullptr);
        auto* cr = dynamic_cast<tCRModule*>(monitoring->FindModule(mtCR, 0));
        ASSERT_NE(cr, nullptr);
        // The running tree goes before the next is built, so its address may come again: the
        // references must name the module of the tree now loaded.
        EXPECT_EQ(ModuleRefs().ControlRoomModule, cr);
        // The session's control room owns the one monitor matrix; after the load's recall it
        // holds only what solo 1 hears while nothing is soloed (the master).
        EXPECT_EQ(MonitorMatrix(), &cr->Matrix());
        ExpectOnlyTheNoSoloSource(cr->Matrix());
        previous = cr;
    }
    // A load that fails leaves the running session, rebuilt from its file once its tree went
    // for the load, its control room and matrix.
    std::vector<uint8_t> bytes = sessiontest::ReadBytes(file);
    bytes.resize(bytes.size() / 2);
    const std::string cut = Folder + "/cut.ses";
    sessiontest::WriteBytes(cut, bytes);
    form.LoadSession(cut);
    ASSERT_FALSE(Messages.empty());
    EXPECT_EQ(Messages.back(), "Cannot load file " + cut);
    ASSERT_NE(Console(), nullptr);
    ASSERT_NE(previous, nullptr);
    auto* cr = dynamic_cast<tCRModule*>(Console()->FindChannelID(0x0800)->FindModule(mtCR, 0));
    ASSERT_NE(cr, nullptr);
    EXPECT_EQ(ModuleRefs().ControlRoomModule, cr);
    EXPECT_EQ(MonitorMatrix(), &cr->Matrix());
}

TEST_F(WiredMainForm, ASoloPressConnectsTheSoloSourceToTheControlRoomsMatrix) {
    const std::string file = WriteSession("solo.ses", 14);
    TMainForm& form = MakeForm();
    form.LoadSession(file);
    ASSERT_NE(Console(), nullptr) << (Messages.empty() ? "" : Messages.back());
    auto* cr = dynamic_cast<tCRModule*>(Console()->FindChannelID(0x0800)->FindModule(mtCR, 0));
    ASSERT_NE(cr, nullptr);
    tMonitorMatrix& matrix = cr->Matrix();
    ExpectOnlyTheNoSoloSource(matrix);
    tChannel* input = Console()->FindChannelID(0x0100);
    ASSERT_NE(input, nullptr);
    auto* fader = dynamic_cast<tFaderModule*>(input->FaderModule);
    ASSERT_TRUE(fader && fader->SoloControl);
    tSoloModule* solo = SoloModuleAt(0);
    ASSERT_NE(solo, nullptr);
    // The console goes live: every controller is sent again, and the solo busses build their
    // sources.
    tChannelTypeSet all;
    all.set();
    all.reset(0);
    ResendControls(*Console(), all);
    ExpectOnlyTheNoSoloSource(matrix);
    for (float press : {1.0f, 0.0f, 1.0f}) {
        SCOPED_TRACE(press);
        fader->SoloControl->DirectInput(0, press);
        ProcessInputQueue();
        if (press == 0) {
            // The last solo gone: the solo bus hears its no-solo source again.
            EXPECT_EQ(solo->ActiveSolos.Count(), 0);
            ExpectOnlyTheNoSoloSource(matrix);
            continue;
        }
        // Solo 1 hears the input: its source, fed from the solo channel's legs, holds the
        // lowest inputs of the control room's matrix.
        ASSERT_EQ(solo->ActiveSolos.Count(), 1);
        EXPECT_EQ(solo->ActiveSolos.First(), fader->SoloControl);
        const tAudioSource* source = solo->AudioSources[1].get();
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(solo->CurrentMatrixSource(), source);
        ASSERT_EQ(matrix.AudioSources.Count(), 1);
        EXPECT_EQ(matrix.AudioSources.First(), source);
        EXPECT_EQ(source->ConnectedMatrix, &matrix);
        const int32_t legs = source->Count();
        ASSERT_EQ(legs, solo->Channel()->DataRec.StereoMode);
        for (int32_t k = 0; k < legs; ++k) {
            const tFeedMatrix* leg = source->Items(k);
            EXPECT_EQ(leg->SignalID, int32_t((uint32_t(solo->Channel()->DataRec.ID) << 16) + 256u * uint32_t(k)));
            EXPECT_EQ(leg->AssignedInput, k + 1);
            EXPECT_EQ(matrix.InputFeeds[size_t(k + 1)], leg);
        }
        EXPECT_EQ(matrix.UnusedInputs(), 64 - legs);
    }
}

TEST_F(WiredMainForm, ALoadedSessionOfAModelWithTamblorProcessingSetsUpItsPool) {
    const std::string file = WriteSession("tamblor.ses", 21);
    TMainForm& form = MakeForm();
    form.LoadSession(file);
    ASSERT_NE(Console(), nullptr) << (Messages.empty() ? "" : Messages.back());
    EXPECT_EQ(VantleChannelAllocator().ChannelLimit, 80);
    EXPECT_EQ(VantleChannelAllocator().ChannelsAvailable, 80);
    // A chain switched on takes its run from it.
    tChannel* input = Console()->FindChannelID(0x0100);
    ASSERT_NE(input, nullptr);
    auto* preAmp = dynamic_cast<tVantlePreAmpModule*>(input->FindModule(mtTamblorPreAmp, 0));
    ASSERT_NE(preAmp, nullptr);
    preAmp->OnControl->DirectInput(0, 1);
    EXPECT_EQ(preAmp->VantleChannel, 0);
    EXPECT_EQ(VantleChannelAllocator().ChannelsAvailable, 79);
}

// The warning pop-ups the main form shows now.
std::vector<TWarningForm*> ShownWarnings() {
    std::vector<TWarningForm*> shown;
    TComponent* owner = Application().MainForm();
    for (int32_t i = 0; owner && i < owner->ComponentCount(); ++i)
        if (auto* w = dynamic_cast<TWarningForm*>(owner->Components(i)); w && w->VisibleFlag()) shown.push_back(w);
    return shown;
}

// A touch on a control of a form and its release, as the touch screen sends them.
void TapControl(TControl& Form, const TControl& C) {
    const int32_t x = C.Left() + C.Width() / 2, y = C.Top() + C.Height() / 2;
    SimulateTouch(Form, TTouchAction::Down, x, y, 1);
    SimulateTouch(Form, TTouchAction::Up, x, y, 1);
}

// Two warnings of the console model, each shown once at a time: a second one waits until the
// operator closes the first with its close button, and then shows again.
TEST_F(WiredMainForm, AModelWarningShowsItsPopUpUntilTheOperatorClosesIt) {
    const std::string file = WriteSession("tamblor.ses", 21);
    TMainForm& form = MakeForm();
    form.LoadSession(file);
    ASSERT_NE(Console(), nullptr) << (Messages.empty() ? "" : Messages.back());
    tChannel* input = Console()->FindChannelID(0x0100);
    ASSERT_NE(input, nullptr);
    auto* preAmp = dynamic_cast<tVantlePreAmpModule*>(input->FindModule(mtTamblorPreAmp, 0));
    ASSERT_NE(preAmp, nullptr);
    VantleChannelAllocator().SetVantleChannelsAvailable(0);
    MainThreadQueue().Drain();
    ASSERT_TRUE(ShownWarnings().empty());

    struct tCase {
        const char* Name;
        std::function<void()> Warn;
        std::function<bool()> Showing;
        std::string Title, Message;   // the memo ends every line with CR LF
    };
    const tCase cases[] = {
        {"no Tamblor channel left", [&] { preAmp->OnControl->DirectInput(0, 1); },
         [] { return VantleChannelAllocator().VantleWarningForm[0]; }, "Tamblor Processing not available",
         "Ch 1 cannot use Tamblor Processing because\r\nthe maximum of 0 processors are already in use\r\n"},
        {"maximum solos", [] { WarnMaximumSolos(0); }, [] { return ConsoleUnitGlobals().MaximumSolosWarningShowing; },
         "Maximum Solos in use", "Unsolo some other Aux or Matrix outputs to solo this channel\r\n"},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            c.Warn();
            c.Warn();   // while it shows, no second one
            std::vector<TWarningForm*> shown = ShownWarnings();
            ASSERT_EQ(shown.size(), 1u);
            TWarningForm* w = shown[0];
            EXPECT_EQ(w->TitleLabel1->Caption(), c.Title);
            EXPECT_EQ(w->MessageMemo->Text(), c.Message);
            EXPECT_EQ(w->InfoWarningLabel->Caption(), "!");
            EXPECT_TRUE(c.Showing());
            std::weak_ptr<bool> alive = w->AliveToken();
            TapControl(*w, *w->CloseButton);
            EXPECT_FALSE(c.Showing());
            MainThreadQueue().Drain();
            EXPECT_TRUE(alive.expired());
            EXPECT_TRUE(ShownWarnings().empty());
        }
    }
}

// A question of the model waits for the operator's answer on the confirm form; information
// shows without waiting. Keeping the unsaved session drops a pending restart.
TEST_F(WiredMainForm, AModelQuestionWaitsForTheAnswerTouchedOnTheConfirmForm) {
    MakeForm();
    SessionFlags().SessionModified = true;
    for (bool yes : {true, false}) {
        SCOPED_TRACE(yes);
        SystemCommandState().ShutdownRequest = srRestart;
        std::string asked;
        // Runs inside the wait for the answer.
        MainThreadQueue().Post([&] {
            tConfirmForm* f = ConfirmFormsGlobals().ConfirmForm;
            ASSERT_NE(f, nullptr);
            asked = f->MessageMemo->Text();
            TapControl(*f, yes ? *f->YesButton : *f->NoButton);
        });
        EXPECT_EQ(ConfirmDiscardChanges(), yes);
        EXPECT_EQ(asked, std::string(DiscardChangesQuestion) + "\r\n");
        EXPECT_EQ(ConfirmFormsGlobals().ConfirmForm, nullptr);
        EXPECT_EQ(SystemCommandState().ShutdownRequest, yes ? srRestart : 0);
    }
    SystemCommandState().ShutdownRequest = 0;
    SessionFlags().SessionModified = false;

    FormCalls().ShowInformation("Bank switched", 0);
    std::vector<TWarningForm*> shown;
    for (int32_t i = 0; i < Application().MainForm()->ComponentCount(); ++i)
        if (auto* w = dynamic_cast<TWarningForm*>(Application().MainForm()->Components(i))) shown.push_back(w);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->InfoWarningLabel->Caption(), "i");
    EXPECT_EQ(shown[0]->MessageMemo->Text(), "Bank switched\r\n");
}

TEST_F(WiredMainForm, ALoadShowsItsProgressOnTheProgressForm) {
    const std::string file = WriteSession("progress.ses", 14);
    TMainForm& form = MakeForm();
    form.LoadSession(file);
    // Closed at the end of the load; freed with the next queued calls.
    TProgressForm* shown = nullptr;
    for (TComponent* owner : {static_cast<TComponent*>(&form), static_cast<TComponent*>(&Application())})
        for (int32_t i = 0; i < owner->ComponentCount() && !shown; ++i)
            shown = dynamic_cast<TProgressForm*>(owner->Components(i));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->MessageLabel->Caption(), "Loading Session: Evening");
    EXPECT_EQ(shown->GetPosition(), static_cast<int32_t>(FileSizeOf(file)));
    EXPECT_FALSE(shown->VisibleFlag());
    std::weak_ptr<bool> alive = shown->AliveToken();
    MainThreadQueue().Drain();
    EXPECT_TRUE(alive.expired());
}

} // namespace

}  // namespace zx::test_WireProgramTest
