#include "app/WireProgram.h"

#include "external/ExternalWiring.h"
#include "external/RemoteDLLHub.h"
#include "external/WavesLink.h"
#include "external/forms/FourierPluginForm.h"
#include "external/forms/ExternalControlForm.h"
#include "external/forms/RemoteDLLHub.h"
#include "foundation/ExternalCalls.h"
#include "external/forms/FourierSettings.h"
#include "external/forms/ChannelExternalLISA.h"
#include "app/ExternalPanelOpener.h"
#include "effects/EffectPresets.h"
#include "effects/EffectsWiring.h"
#include "effects/SharcFXResources.h"
#include "effects/forms/Effects.h"
#include "effects/forms/GraphicEQs.h"
#include "effects/forms/CargoRack.h"
#include "effects/forms/ReverbGraphics.h"
#include "expanded_forms/Players.h"
#include "expanded_forms/forms/AuxNodes.h"
#include "expanded_forms/forms/DynamicsGraphs.h"
#include "expanded_forms/forms/DynamicsNodal.h"
#include "expanded_forms/forms/EQNodalExpanded.h"
#include "expanded_forms/forms/KlangExpanded.h"
#include "expanded_forms/forms/MatrixInputChannel.h"
#include "expanded_forms/forms/MultiSetup.h"
#include "foundation/SessionListeners.h"
#include "foundation/SessionState.h"
#include "io/IOCalls.h"
#include "io/FeedNodeCommands.h"
#include "io/MonitorCommands.h"
#include "io/MonitoringSections.h"
#include "io/AudioIO.h"
#include "io/HDSDI.h"
#include "foundation/FormCalls.h"
#include "io/forms/AudioIOForms.h"
#include "io/forms/AudioIOPanel.h"
#include "io/forms/AudioIOPanelPopUps.h"
#include "io/forms/HDSDIForm.h"
#include "io/forms/AVBControlForm.h"
#include "io/forms/KlangControlForm.h"
#include "io/forms/LocalDanteInformationForm.h"
#include "io/forms/RoutingForm.h"
#include "links/AudioIOLinkCalls.h"
#include "links/EffectLinkCalls.h"
#include "links/EngineDispatch.h"
#include "io/IOOptocoreCalls.h"
#include "io/AudioIOCommands.h"
#include "links/OptocoreCalls.h"
#include "foundation/CommandManager.h"
#include "links/IODeviceManagers.h"
#include "links/IODevices.h"
#include "links/EngineReceive.h"
#include "links/KPX.h"
#include "links/KPXCards.h"
#include "links/LinkCalls.h"
#include "links/MeterDisplayCalls.h"
#include "links/NetConsoleCalls.h"
#include "links/NetMonitorCalls.h"
#include "links/NetSessionCalls.h"
#include "links/NetSessionLoad.h"
#include "links/LocalIOInterface.h"
#include "links/NetMessages.h"
#include "links/Optocore.h"
#include "links/OptocoreCoordination.h"
#include "links/OptocoreMaps.h"
#include "foundation/IOServices.h"
#include "links/EngineMessages.h"
#include "links/forms/ConsoleNetwork.h"
#include "links/forms/LinkWindows.h"
#include "macros/ChMacroData.h"
#include "macros/EncoderData.h"
#include "macros/MacroData.h"
#include "macros/MacroFormCalls.h"
#include "modules/ModuleFactory.h"
#include "platform/widgets/Display.h"
#include "platform/widgets/Forms.h"
#include "platform/Memory.h"
#include "session/Filing.h"
#include "session/MixFiles.h"
#include "session/SessionLoad.h"
#include "session/SessionSave.h"
#include "session/Templates.h"
#include "session/forms/LoadSessionForm.h"
#include "session/forms/MainUnit.h"
#include "surfaces/FaderFunctions.h"
#include "session/forms/SessionNotesForm.h"
#include "session/forms/PartialLoadForm.h"
#include "session/forms/StructureForm.h"
#include "session/forms/ImportSnapshotsForm.h"
#include "session/forms/ChannelOrderForm.h"
#include "session/forms/TemplatesForm.h"
#include "settings/ConsoleSettings.h"
#include "settings/ConsoleSettingsFile.h"
#include "settings/MainScreen.h"
#include "settings/Options.h"
#include "settings/SystemCommands.h"
#include "settings/SystemStatus.h"
#include "settings/forms/OptionsForm.h"
#include "settings/forms/SessionReportForm.h"
#include "settings/forms/SignalsOverForm.h"
#include "settings/forms/VideoLinkForm.h"
#include "settings/forms/SystemStatusForm.h"
#include "settings/forms/DiagnosticsForm.h"
#include "foundation/BoardInterface.h"
#include "surfaces/forms/BridgeUnit.h"
#include "settings/forms/DiagnosticsPageUnit.h"
#include "settings/forms/DiagnosticsRemoteLogs.h"
#include "settings/forms/DiagnosticsReadouts.h"
#include "settings/forms/ChatForm.h"
#include "settings/forms/DiagnosticsSaveForm.h"
#include "settings/RemoteGUIServer.h"
#include "settings/AudioSync.h"
#include "settings/forms/AudioSyncForm.h"
#include "settings/ChannelDefaults.h"
#include "settings/forms/DefaultsForm.h"
#include "settings/forms/SecurityForms.h"
#include "settings/forms/LiveSecurityForm.h"
#include "app/ConsoleLockForms.h"
#include "app/DiagnosticsWindows.h"
#include "links/ServiceLinkCalls.h"
#include "snapshots/MIDImessages.h"
#include "snapshots/MIDIcontrol.h"
#include "snapshots/SnapshotWiring.h"
#include "snapshots/forms/AutoUpdateScopeForm.h"
#include "snapshots/forms/ChooseChannelsForm.h"
#include "snapshots/forms/GlobalScopeForm.h"
#include "snapshots/forms/MIDIDevicesForm.h"
#include "snapshots/forms/MIDIProgramForm.h"
#include "snapshots/forms/MIDIcontrolForm.h"
#include "snapshots/forms/MIDIListForm.h"
#include "snapshots/forms/RecallScopeForm.h"
#include "snapshots/forms/SnapshotGroupsForm.h"
#include "snapshots/forms/SnapshotNotesForm.h"
#include "snapshots/forms/SnapshotOverviewForm.h"
#include "snapshots/forms/SnapshotsForm.h"
#include "snapshots/forms/SnapshotSetlistAddEntryForm.h"
#include "snapshots/forms/SetlistsForm.h"
#include "snapshots/forms/SnapshotViewOptionsForm.h"
#include "snapshots/forms/SnapshotRelaysForm.h"
#include "snapshots/forms/SnapshotCrossfadesForm.h"
#include "snapshots/forms/SnapshotTimingForm.h"
#include "snapshots/forms/SnapshotTransportForm.h"
#include "snapshots/forms/TimecodeTransportForm.h"
#include "snapshots/forms/TransportForm.h"
#include "io/forms/OscillatorForm.h"
#include "io/forms/RelaysForm.h"
#include "io/forms/SpeakerCheckForm.h"
#include "io/forms/MonitoringForm.h"
#include "io/forms/SoloChannelForm.h"
#include "io/forms/TalkbackForm.h"
#include "io/forms/AMMControlForm.h"
#include "io/forms/MatrixInputsForm.h"
#include "io/MatrixInputs.h"
#include "io/forms/OvraSoloForm.h"
#include "io/forms/MonitoringLabelsForm.h"
#include "snapshots/PresetCommands.h"
#include "snapshots/ChooseChannels.h"
#include "snapshots/GlobalScope.h"
#include "snapshots/SnapshotGroups.h"
#include "snapshots/RecallScope.h"
#include "surfaces/FaderBanks.h"
#include "surfaces/ConsoleState.h"
#include "surfaces/AuxToFaders.h"
#include "surfaces/GroupByStereoMode.h"
#include "surfaces/FloatingMeter.h"
#include "surfaces/LayerSelect.h"
#include "surfaces/ModuleSurfaces.h"
#include "macros/MacroCommands.h"
#include "macros/EncoderCommands.h"
#include "macros/ChMacroCommands.h"
#include "surfaces/SpillSets.h"
#include "surfaces/SurfaceCommands.h"
#include "surfaces/SurfaceMessenger.h"
#include "surfaces/Surfaces.h"
#include "channel_forms/forms/Channel.h"
#include "channel_forms/forms/StripForms.h"
#include "app/ChannelNamesOpener.h"
#include "app/ExternalFrameLink.h"
#include "app/ExternalMasterLink.h"
#include "app/ChannelPanelOpener.h"
#include "app/ChannelCopyOpener.h"
#include "app/ExpandedFormOpener.h"
#include "app/OptionReactions.h"
#include "app/PartialReloadCalls.h"
#include "app/RestructureIOCalls.h"
#include "app/RemoteDescriptionLinks.h"
#include "app/MacroLinks.h"
#include "app/SessionLinks.h"
#include "app/SessionForms.h"
#include "app/RemoteConsoleLink.h"
#include "app/ServiceFormLinks.h"
#include "channel_forms/forms/CGChannel.h"
#include "channel_forms/forms/InputChannel.h"
#include "channel_forms/forms/InputSetup.h"
#include "channel_forms/forms/MasterFaders.h"
#include "surfaces/forms/BridgeUnit.h"
#include "surfaces/forms/AuxToFadersForm.h"
#include "surfaces/forms/ChMacroButtons.h"
#include "surfaces/forms/AuxToFadersGroupsSelectionForm.h"
#include "surfaces/forms/JoinGroupsForm.h"
#include "surfaces/forms/Help.h"
#include "surfaces/forms/SnapshotSurfaces.h"
#include "surfaces/forms/SpillSetsForm.h"
#include "surfaces/forms/ChannelSelectForm.h"
#include "surfaces/forms/FaderBanksCustomForm.h"
#include "surfaces/forms/FloatingMeter.h"
#include "surfaces/forms/LCDMenus.h"
#include "surfaces/forms/LCDScreenImages.h"
#include "surfaces/forms/OverviewBankForm.h"
#include "surfaces/forms/SurfaceForm.h"
#include "surfaces/forms/SurfaceKeys.h"
#include "surfaces/forms/SystemStatusCalls.h"
#include "surfaces/forms/TouchTurner.h"
#include "ui/ConfirmForms.h"
#include "ui/DateTime.h"
#include "ui/KeyPad.h"
#include "ui/MIDIActivity.h"
#include "ui/MeterScales.h"
#include "ui/ProgressForms.h"
#include "ui/WarningForms.h"

namespace zx {

namespace {

// The running session's.
tListenerList<>& FXEffectChanged() { return FXListeners().EffectChanged; }

// A load's progress on the progress form; the form clears FForm when it closes.
class tProgressFormDisplay : public tLoadProgress {
public:
    void ShowProgressForm(const std::string& Message, int64_t Range) override {
        zx::ShowProgressForm(FForm, Message, static_cast<float>(Range));
    }
    void UpdatePosition(int64_t Position) override {
        if (FForm) FForm->UpdatePosition(static_cast<float>(Position));
    }
    void CloseProgressForm() override {
        if (FForm) FForm->Close();
    }

private:
    TProgressForm* FForm = nullptr;
};

// Lives as long as the process: it only refers to a form, which its owner frees.
tProgressFormDisplay& ProgressFormDisplay() {
    static tProgressFormDisplay display;
    return display;
}

// The Waves host's progress on its own progress form; the form clears FForm when it closes.
class tWavesProgressForm : public tWavesProgressCalls {
public:
    void ShowWavesProgress(const std::string& Text) override {
        if (FForm) FForm->Close();
        ShowProgressForm(FForm, Text, 101);
    }

private:
    TProgressForm* FForm = nullptr;
};

// The I/O subsystem's answers, with the card settings of the KPX racks carried by the links.
class tProgramIOCalls : public tIOSubsystemCalls {
public:
    void SendKPXBoxMessage(int32_t nRack, std::span<const uint8_t> Bytes) override { SendRackBoxMessage(nRack, Bytes); }
    void LocalIOSwitchTallying() override { zx::LocalIOSwitchTallying(LocalIOBoard()); }
    std::string SyncSourceName(uint16_t Source) override { return zx::SyncSourceName(Source); }
    void SelectSyncSource() override { zx::SelectSyncSource(); }
    void KPXSendChannelName(tChannel& Channel) override { zx::KPXSendChannelName(Channel); }
    void SendIODeviceControl(uint8_t PortClass, uint8_t PortIndex, float Value, int32_t SocketIndex,
                             uint8_t ControllerID) override {
        zx::SendIODeviceControl(PortClass, PortIndex, Value, static_cast<uint16_t>(SocketIndex), ControllerID);
    }
};

// The engine's word on the effect DSPs, kept in the session's FX accounts.
class tProgramEffectLinkCalls : public tEffectLinkCalls {
public:
    void ReceiveFXResources(uint8_t Sharc, const tFXResourceWords& Words) override {
        tSharcFXResourcesRec r;
        r.EffectType = static_cast<int32_t>(Words[0]);
        r.Processing = static_cast<int32_t>(Words[1]);
        r.nSignals = static_cast<int32_t>(Words[2]);
        for (size_t i = 0; i < r.MemoryBlocks.size(); ++i) r.MemoryBlocks[i] = static_cast<int32_t>(Words[3 + i]);
        r.DMA = static_cast<int32_t>(Words[7]);
        r.Count = static_cast<int32_t>(Words[8]);
        FXAccounts().Managers[Sharc & 1].ReceiveResources(r);
    }
    void SetFXAvailable(uint8_t Bank, uint16_t EffectType, bool Available) override {
        FXAccounts().EngineAvailable[Bank & 1].set(EffectType, Available);
    }
    void MakeAllFXAvailable() override {
        for (auto& bank : FXAccounts().EngineAvailable)
            for (size_t t = 1; t <= 69; ++t) bank.set(t);
    }
};

// The audio I/O commands mark the Optocore devices of the racks they change.
class tProgramIOOptocoreCalls : public tIOOptocoreCalls {
public:
    void MarkRackOptocoreChanged(int32_t nRack) override { zx::MarkRackOptocoreChanged(nRack); }
    void BroadcastAudioIOCommand(uint16_t SubID, int32_t Index, int32_t Value) override {
        zx::BroadcastAudioIOCommand(SubID, Index, Value);
    }
    bool RemapOptocore(bool InputsOnly) override {
        return InputsOnly ? zx::RemapOptocoreInputs() : RemapOptocoreAllEngines();
    }
    uint16_t OptocoreLockWord(uint8_t Loop) override { return OptocoreState().OptocoreLockBits[Loop & 1]; }
    void SetOptocoreLockWord(uint8_t Loop, uint16_t Word) override { OptocoreState().OptocoreLockBits[Loop & 1] = Word; }
    void SendOptocoreLockState() override {
        const auto& bits = OptocoreState().OptocoreLockBits;
        NetSendOptocoreLockState(bits[0] | static_cast<uint32_t>(bits[1]) << 16);
    }
    bool OptocorePartnerPresent(uint8_t Loop) override { return zx::OptocorePartnerPresent(Loop); }
    bool NetworkCommandsGo() override { return NetState().NetMirrored && NetState().MirroringMode != 3; }
    void AttachKPXBox(uint8_t PortNumber, bool SendDefaults) override {
        tKPXCard* card = KPXCard(PortNumber);
        if (!card) return;
        RackAttach(*card);
        if (SendDefaults) RackSendDefaults(*card);
    }
    void SetKPXSocketType(uint8_t PortNumber, uint16_t Socket, uint8_t Type) override {
        tKPXCard* card = KPXCard(PortNumber);
        const KPXSlotRec* slot = card ? RackSlotRecord(*card, Socket) : nullptr;
        if (!slot) return;
        KPXSlotRec record = *slot;
        record.SocketType = Type;
        SetIODeviceSocketType(PortNumber, Socket, record, true, false);
    }
    void UpdateDiscoveredDeviceOnline(uint8_t PortType, uint8_t PortNumber) override {
        UpdateIODeviceOnline(PortType, PortNumber);
    }
    const tIODevice* DiscoveredIODeviceOnPort(uint8_t PortType, uint8_t PortNumber) override {
        return DiscoveredIODeviceList().IODeviceOnPort(PortType, PortNumber);
    }
    void UpdateRackFromOptocoreDevice(uint8_t Loop, uint8_t Index) override { OptocoreUpdateRackFromDevice(Loop, Index); }
    void RequestRackCardList(uint8_t Loop, uint8_t Engine) override {
        const std::string payload = {static_cast<char>(Loop), static_cast<char>(IOServices().OptocoreOwnID[0])};
        SendEngineChatMessage(OptocoreDeviceID(Loop, Engine), 9, payload);
    }
    void SendOptocoreRackRequest(uint8_t Loop, int32_t nRack) override { zx::SendOptocoreRackRequest(Loop, nRack); }
    void CheckOptocoreCardOrder(int32_t nRack) override { zx::CheckOptocoreCardOrder(nRack); }
    bool CheckOptocoreLimits(std::string& Message) override {
        tOptocoreIOLimits limits;
        const bool ok = OptocoreCheckEngineIOLimits(limits, 255);
        Message = limits.Message;
        return ok;
    }
    void NotifyKPXBox(uint8_t PortNumber, int32_t nRack) override {
        if (tKPXCard* card = KPXCard(PortNumber)) RackNotify(*card, nRack);
    }
    void KPXBoxTakesVorna(int32_t nRack) override {
        KPXSendGroupChannelNames(nRack);
        KPXSendNameRequest(nRack);
        KPXRequestCardValues(nRack);
    }
};

// The Optocore link's locks go through the audio I/O command that keeps the lock bits.
class tProgramOptocoreCalls : public tOptocoreCalls {
public:
    void LockOptocoreEngine(uint16_t Engine, uint8_t Value) override {
        CommandList().Execute(AudioIOCommandSection, aioLockOptocoreEngine, Engine, Value, true);
    }
    // A console came or went on a loop: the open panel's remap buttons follow.
    void CheckRemapOptocoreEnabled() override {
        if (TAudioIOForm* f = AudioIOForm()) f->CheckRemapOptocoreEnabled();
    }
    // The open diagnostics panel's "net com" light follows the polling timeslice.
    void ShowOptocoreNetCommander() override { zx::ShowOptocoreNetCommander(); }
    // A device came or went on a loop: the chat window lists its engines again.
    void BuildConsoleButtons() override {
        if (TChatForm* f = ChatForm()) f->BuildConsoleButtons();
    }
};

// What other engines ask of this one over the Optocore loops, and the rack reports of HD-SDI
// cards for their records.
class tProgramAudioIOLinkCalls : public tAudioIOLinkCalls {
public:
    void DecodeHDSDIStatus(int32_t Rack, int32_t Slot, uint8_t Item, uint8_t Value) override {
        zx::DecodeHDSDIStatus(Rack, Slot, Item, Value);
    }
    void RemapOptocore(int32_t Flag) override { zx::RemapOptocore(Flag == 0); }
    void SendRackCardList(uint8_t B0, uint8_t B1) override { AnswerRackCardList(B0, B1); }
    void AddReportedRack(uint8_t B0, uint8_t B1, const std::string& Data) override {
        CreateRackFromReport(B0, B1, AsBytes(Data));
    }
    void SendRackIdentities(uint8_t B0, uint8_t B1, uint8_t B2) override { AnswerRackIdentities(B0, B1, B2); }
    void RenameReportedRack(uint8_t B0, uint8_t B1, uint8_t B2, const std::string& Data) override {
        (void)B0;   // the sender's engine ID
        ApplyReportedOutputEngineIDs(B1, B2, AsBytes(Data));
    }

private:
    static std::span<const uint8_t> AsBytes(const std::string& Data) {
        return {reinterpret_cast<const uint8_t*>(Data.data()), Data.size()};
    }
};

// The touch-turn encoder and the plug-in rack host, which sits beside the surfaces: the host
// holds the encoder until it is taken back. A released encoder goes back to the matrix inputs
// screen while it has nodes assigned, else to the aux nodes form while it has some.
class tProgramTouchTurnHolders : public tTouchTurnHolderCalls {
public:
    bool MatrixInputsTouchTurnActive() override { return MatrixSendsTouchTurnActive(); }
    void MatrixInputsAssignTouchTurn(bool On) override { AssignMatrixTouchTurn(On); }
    bool AuxNodesTouchTurnActive() override { return zx::AuxNodesTouchTurnActive(); }
    void AuxNodesAssignTouchTurn() override { zx::AuxNodesAssignTouchTurn(); }
    bool PluginHostHoldsTouchTurn() override { return WavesLink().HostOwnsTouchTurn; }
    void TakeTouchTurnFromPluginHost() override {
        if (WavesLink().LinkUp && WavesLink().HostIsRemote) Waves_OwnTouchAndTurnControl();
    }
};

// The matrix input strips' view of the matrix inputs screen beside them.
class tProgramMatrixInputsScreen : public tMatrixInputsScreenCalls {
public:
    TComponent* Screen() override { return MatrixInputsForm(); }
    TControl* InputScroller() override { return MatrixInputsForm() ? MatrixInputsForm()->InputScroller : nullptr; }
    TChannelForm* ChannelStrip(const tChannel& Channel) override {
        TMatrixInputsForm* f = MatrixInputsForm();
        if (!f) return nullptr;
        for (TChannelForm* strip : f->Channels)
            if (strip && strip->Channel == &Channel) return strip;
        return nullptr;
    }
    TControl* TouchTurnRotary() override {
        TMatrixInputsForm* f = MatrixInputsForm();
        return f ? f->TouchTurnRotary : nullptr;
    }
    TControl* TouchTurnSwitch() override {
        TMatrixInputsForm* f = MatrixInputsForm();
        return f ? f->TouchTurnSwitch : nullptr;
    }
    bool DelaysPage() override { return MatrixInputsForm() && MatrixInputsForm()->DelaysPage; }
    bool AssignSingle() override { return MatrixInputsForm() && MatrixInputsForm()->AssignSingleButton->Value() != 0; }
    void RefreshSendHighlights() override {
        if (TMatrixInputsForm* f = MatrixInputsForm()) f->RefreshSendHighlights();
    }
    void CheckAssignClear() override {
        if (TMatrixInputsForm* f = MatrixInputsForm()) f->CheckAssignClear();
    }
};

// The surfaces' answers to the modules, with the auto-solo lists of the solo panels.
class tProgramModuleSurfaceCalls : public tSurfaceModuleCalls {
public:
    bool HasAutoSoloList(const tModule& SoloModule) override { return SoloPanelHasAutoSoloList(SoloModule); }
    void SetAutoSoloListed(tModule& SoloModule, tChannel& Channel, bool Listed) override {
        SoloPanelSetAutoSoloListed(SoloModule, Channel, Listed);
    }
    std::vector<tChannel*> AutoSoloListChannels(const tModule& SoloModule) override {
        return SoloPanelAutoSoloChannels(SoloModule);
    }
};

// The routing forms show socket names as they change; the bank overview forms close with their
// banks; the model's warnings, information and questions show as pop-ups; the spill sets, join
// groups and channel select forms say whether they are open (their member changes redraw the
// surfaces' selection). The channel forms and surface forms the other calls ask of are not in
// the tree: those keep their default answers.
class tProgramFormCalls : public tFormCalls {
public:
    void ShowInformation(const std::string& Message, int32_t Screen) override { zx::ShowInformation(Message, Screen); }
    int32_t ShowWarning(int32_t PositionIndex, const std::string& Text) override {
        return ShowNumberedWarning(Text, PositionIndex);
    }
    // The caller goes on with the answer, so the question waits for it (other events go on
    // meanwhile), centred on the middle of the main screen.
    bool Confirm(const std::string& Question) override {
        uint8_t answer = 0;
        ShowConfirmForm(Application().MainForm(), TRect{768, 1024, 768, 1024}, Question, &answer, nullptr);
        return answer == mrYes;
    }
    void ChangeSocketLabel(tDrawnControl& Button, tController& Controller) override {
        ChangeRoutingSocketLabel(Button, Controller);
    }
    void CloseBankStrips(int32_t BankIndex) override { CloseBankStripForms(BankIndex); }
    void CloseBankOverview(int32_t BankIndex) override { CloseBankOverviewForm(BankIndex); }
    void ShowAMMConnected(int32_t nRack, bool Connected) override {
        if (TAMMControlForm* f = AMMControlForm(); f && f->nRack == nRack) f->ShowConnected(Connected);
    }
    bool ShowsSpillSets() override { return SpillSetsForm() != nullptr; }
    bool ShowsGroupJoins() override { return JoinGroupsForm() != nullptr; }
    bool ShowsChannelSelection() override { return ChannelSelectForm() != nullptr; }
    bool ShowsMultiSetup() override { return ActiveMultiSetupForm() != nullptr; }
    void ShowExternalFrames(tChannel& Channel, bool Visible) override { ShowInputStripExternalFrames(Channel, Visible); }
    void ShowChannelAuxNodes(tChannel& Channel) override { zx::ShowChannelAuxNodes(Channel); }
    // An over opens the list without looking for earlier ones.
    bool ShowsSignalOvers() override { return SignalsOverForm() != nullptr; }
    void ShowSignalOvers() override { SignalsOverCommand(1, 1, false); }
    void UpdateSignalOver(tChannel& Socket) override {
        if (TSignalsOverForm* f = SignalsOverForm()) f->UpdateSocket(Socket);
    }
};

// A chat message from an engine reaches the chat panel, which it shows. The diagnostics trace
// has no window yet.
class tProgramServiceLinkCalls : public tServiceLinkCalls {
public:
    void ReceiveChat(uint16_t Source, const std::string& Text) override { EnsureChatForm().ReceiveChat(Source, Text); }
    bool DiagnosticsTraceOpen() override { return zx::DiagnosticsTraceOpen(); }
    void AddDiagnosticsTrace(const std::string& Line) override { zx::AddDiagnosticsTrace(Line); }
    void PeerStatesRefreshed() override {
        if (HasDefaultsUndoSnapshot() && !DefaultsForm()) DefaultsUndoCommand(0, false);
    }
    void BuildChatConsoleButtons() override {
        if (TChatForm* f = ChatForm()) f->BuildConsoleButtons();
    }
    void FillVideoLinkButtonList() override {
        if (TVideoLinkForm* f = VideoLinkForm()) f->FillButtonList();
    }
};

// The info bars' status light shows the status model's worst local item while the option is on;
// its once-a-second look brings the links' items up to date.
class tProgramSystemStatusCalls : public tSystemStatusCalls {
public:
    bool SystemStatusDisplayEnabled() override { return OptionValues().StatusIndicators; }
    int32_t SystemStatusWorst() override {
        UpdateLocalSystemStatus();
        return zx::SystemStatusWorst();
    }
};

// The status panel docks on the master section's meter bridge screen. The overview screen is not
// among this program's screens.
class tProgramSystemStatusFormCalls : public tSystemStatusFormCalls {
public:
    TWinControl* MeterBridgeScreen() override { return BridgeScreen(0); }
    TWinControl* OverviewScreen() override { return nullptr; }
    void ShowDiagnosticsPage(int32_t Page) override { zx::ShowDiagnosticsPage(Page); }
};

// The diagnostics panel's archive: the save form writes the chosen path back into the one kept
// here, which outlives it.
class tProgramDiagnosticsSaveFormCalls : public tDiagnosticsSaveFormCalls {
public:
    void SetReturnPath(const std::string& Path) override { FPath = Path; }
    void ShowDiagnosticsSaveForm() override { zx::ShowDiagnosticsSaveForm(FPath); }

private:
    std::string FPath;
};

// The system commands close the main window, bring the status panel home from the overview
// screen and show the snapshot compression's progress.
class tProgramSystemCommandCalls : public tSystemCommandCalls {
public:
    void CloseMainWindow() override {
        if (TCustomForm* main = Application().MainForm()) main->Close();
    }
    void ClearOverviewScreenPanels() override {
        TSystemStatusForm* panel = SystemStatusForm();
        if (!panel || panel->IniParameter != dpOverview || !Application().MainForm()) return;
        panel->SetParent(Application().MainForm());
        panel->SetBounds(panel->DefaultPosition.Left, panel->DefaultPosition.Top, panel->Width(), panel->Height());
        panel->IniParameter = dpMainWindow;
    }
    // The hub has no hosted windows here; the library hears the touch lock as a layout change.
    void TouchScreensDisabledChanged(bool /*Disabled*/) override {
        if (RemoteDLLHubForm()) ExternalCalls().MarkRemoteLayoutChanged("DisableTouchScreenCommand");
    }
    void ShowProgressForm(const std::string& Message, int32_t Range) override {
        zx::ShowProgressForm(FProgress, Message, float(Range));
    }
    void UpdateProgress(int32_t Position) override {
        if (FProgress) FProgress->UpdatePosition(float(Position));
    }
    void CloseProgressForm() override {
        if (FProgress) FProgress->Close();
        FProgress = nullptr;
    }

private:
    TProgressForm* FProgress = nullptr;
};

// The meter list reads the meter standard the screens show.
class tProgramMeterDisplay : public tMeterDisplayCalls {
public:
    int32_t MeterStandardZeroPosition() override { return zx::MeterStandardZeroPosition(); }
};

// The console network describes the session with the macro lists' hash totals.
class tProgramNetSessionCalls : public tNetSessionCalls {
public:
    uint32_t MacroListsHashTotal() override {
        return static_cast<uint32_t>(MacrosList().GetHashTotal()) + static_cast<uint32_t>(EncodersList().GetHashTotal()) +
               static_cast<uint32_t>(ChMacrosList().GetHashTotal());
    }
};

// The monitor source and group-to-group commands a networked console sends.
class tProgramNetMonitorCalls : public tNetMonitorCalls {
public:
    void ReceiveMonitorCommand(uint16_t Section, uint16_t Index, int32_t Data, int32_t Value) override {
        zx::ReceiveMonitorCommand(Section, Index, Data, Value);
    }
    void ReceiveMonitorCommandText(uint16_t Section, uint16_t Index, int32_t Data, const std::string& Text) override {
        zx::ReceiveMonitorCommandText(Section, Index, Data, Text);
    }
};

// The surfaces let go of their touched faders when the console network moves them to the
// other engine; an audio-master event fires its macros; the remote hub hears the A/B state and
// the commands.
class tProgramNetConsoleCalls : public tNetConsoleCalls {
public:
    void SurfacesLeaveEngine() override {
        for (const auto& surface : Surfaces())
            if (surface) surface->ClearFadersTouched();
    }
    // A switch to the other engine drops any half-made fader assignment or swap.
    void ResetSurfaceSelection() override { zx::ResetSurfaceSelection(); }
    void FireAudioMasterTriggers(int32_t TriggerIndex) override {
        if (TriggerIndex >= 0 && TriggerIndex <= 255)
            MacrosList().FireButton(matAudioMaster, static_cast<uint8_t>(TriggerIndex));
    }
    void ReportRemoteAB(bool Primary, const std::string& Source) override { ReportABChange(Primary, true, Source); }
    void SendRemoteCommand(uint16_t ID, uint16_t SubID, int32_t Index, int32_t Value) override {
        zx::SendRemoteCommand(ID, SubID, Index, Value);
    }
    void SendRemoteStringCommand(uint16_t ID, uint16_t SubID, int32_t Index, const std::string& Text) override {
        zx::SendRemoteStringCommand(ID, SubID, Index, Text);
    }
};

} // namespace

void WireProgram() {
    RegisterProcessingModules();
    RegisterEffects();
    RegisterEffectsCommands();
    RegisterGraphicEQCommands();
    RegisterCargoRackHost();
    RegisterReverbGraphicsCommands();
    RegisterPlayersList();
    static tWavesProgressForm wavesProgress;
    tUpward<tWavesProgressCalls>::Register(&wavesProgress);
    tUpward<tLoadProgress>::Register(&ProgressFormDisplay());
    RegisterKeyPads();
    RegisterDateTimeCommands();
    WireExternalControl();
    RegisterCueSectionOwners();
    RegisterTimecodeTransportPanelCommand();
    RegisterSessionNotesPanelCommand();
    RegisterSystemCommands();
    RegisterSessionReportCommand();
    RegisterSignalsOverCommands();
    RegisterVideoLinkPanelCommand();
    RegisterChatCommands();
    RegisterDiagnosticSavedCommand();
    RegisterRemoteClientCalls();
    RegisterAudioSyncCommands();
    RegisterServiceFormLinks();
    RegisterDefaultsCommands();
    RegisterDiagnosticsCommands();
    RegisterDiagnosticsPages();
    RegisterDiagnosticsRemoteLogs();
    RegisterDiagnosticsWindows();
    RegisterDiagnosticsReadouts();
    LoadEAPILibrary();
    static tProgramServiceLinkCalls serviceLinks;
    tUpward<tServiceLinkCalls>::Register(&serviceLinks);
    RegisterPartialLoadPanelCommand();
    RegisterImportSnapshotsCommands();
    RegisterStructurePanelCommand();
    RegisterChannelOrderCommands();
    RegisterTemplatesPanelCommand();
    RegisterIOCalls();
    RegisterHDSDIFormCalls();
    RegisterAVBControlForm();
    RegisterKlangControlForm();
    RegisterLocalDanteInformationForm();
    RegisterAudioIOFormCalls();
    JoinAudioIOPanelHandlers();
    RegisterMonitoringSectionOwners();
    RegisterSpeakerCommands();
    RegisterAutomationSectionOwners();
    RegisterTransportPanelCommand();
    RegisterPresetSectionOwners();
    RegisterPresetCommands();
    RegisterRecallScopeCommands();
    RegisterUpdateScopeCommands();
    RegisterGlobalScopeCommands();
    RegisterChooseChannelsCommands();
    RegisterSnapshotGroupsCommands();
    RegisterRelaysPanelCommand();
    RegisterSpeakerCheckPanelCommand();
    RegisterMonitoringCommands();
    RegisterOscillatorPanelCommand();
    RegisterSoloChannelFormCommands();
    RegisterTalkbackPanelCommand();
    RegisterAMMControlCommands();
    RegisterMatrixInputsPanelCommands();
    RegisterAuxNodesPanelCommand();
    RegisterDynamicsGraphCommands();
    RegisterOvraSoloPanelCommand();
    RegisterMonitoringLabelsPanelCommand();
    RegisterRecallScopePanelCommand();
    RegisterUpdateScopePanelCommand();
    RegisterGlobalScopePanelCommand();
    RegisterChooseChannelsPanelCommand();
    RegisterSnapshotGroupsPanelCommand();
    RegisterSnapshotRelaysPanelCommand();
    RegisterSnapshotOverviewCommand();
    RegisterSetlistAddEntryPanelCommand();
    RegisterSetlistsPanelCommand();
    RegisterSnapshotViewOptionsPanelCommand();
    RegisterSnapshotNotesViewCommand();
    RegisterMIDIDevicesFormCommand();
    RegisterMIDIListFormCommand();
    RegisterMIDIProgramFormCommand();
    RegisterMIDIcontrolFormCommand();
    RegisterSnapshotTimingFormCommands();
    RegisterSnapshotTransportFormCommand();
    RegisterCrossfadesPanelCommand();
    RegisterSnapshotsFormCalls();
    RegisterIODeviceSectionOwner();
    RegisterLinkCalls();
    static tProgramEffectLinkCalls effectLinkCalls;
    tUpward<tEffectLinkCalls>::Register(&effectLinkCalls);
    static tProgramIOOptocoreCalls ioOptocoreCalls;
    tUpward<tIOOptocoreCalls>::Register(&ioOptocoreCalls);
    static tProgramOptocoreCalls optocoreCalls;
    tUpward<tOptocoreCalls>::Register(&optocoreCalls);
    static tProgramAudioIOLinkCalls audioIOLinkCalls;
    tUpward<tAudioIOLinkCalls>::Register(&audioIOLinkCalls);
    static tProgramFormCalls formCalls;
    tUpward<tFormCalls>::Register(&formCalls);
    static tProgramSystemStatusCalls systemStatusCalls;
    tUpward<tSystemStatusCalls>::Register(&systemStatusCalls);
    static tProgramSystemCommandCalls systemCommandCalls;
    tUpward<tSystemCommandCalls>::Register(&systemCommandCalls);
    static tProgramSystemStatusFormCalls systemStatusFormCalls;
    tUpward<tSystemStatusFormCalls>::Register(&systemStatusFormCalls);
    static tProgramDiagnosticsSaveFormCalls diagnosticsSaveFormCalls;
    tUpward<tDiagnosticsSaveFormCalls>::Register(&diagnosticsSaveFormCalls);
    static tProgramMeterDisplay meterDisplay;
    tUpward<tMeterDisplayCalls>::Register(&meterDisplay);
    static tProgramNetSessionCalls netSessionCalls;
    tUpward<tNetSessionCalls>::Register(&netSessionCalls);
    static tProgramNetMonitorCalls netMonitorCalls;
    tUpward<tNetMonitorCalls>::Register(&netMonitorCalls);
    static tProgramNetConsoleCalls netConsoleCalls;
    tUpward<tNetConsoleCalls>::Register(&netConsoleCalls);
    RegisterLinkWindows();
    RegisterConsoleNetworkCommands();
    RegisterSessionNetCalls();
    RegisterSessionLoadCommands();
    RegisterSessionSaveCommands();
    RegisterTemplateCommands();
    RegisterSessionBrowserCalls();
    RegisterPartialReloadCalls();
    RegisterRestructureIOCalls();
    RegisterRemoteDescriptionCalls();
    RegisterSessionFormCalls();
    RegisterExternalControlFormCalls();
    RegisterRemoteHubFormCalls();
    RegisterFourierPluginFormCalls();
    RegisterLISASourceSelection();
    RegisterExternalPanelOpener();
    RegisterFourierSettingsCalls();
    RegisterSurfaceSectionOwners();
    RegisterSpillSetsPanelCommand();
    RegisterAuxToFadersCommands();
    RegisterAuxToFadersPanelCommand();
    RegisterGroupAuxSendCommand();
    RegisterGroupsSelectionPanelCommand();
    RegisterJoinGroupsPanelCommand();
    RegisterControlGroupsPanelCommand();
    RegisterKeyboardHelpCommand();
    RegisterSpillSetCommands();
    RegisterMacroCommands();
    RegisterEncoderCommands();
    RegisterChMacroCommands();
    RegisterChMacroButtonsCommand();
    RegisterSurfaceCommands();
    RegisterFaderBanksCommands();
    RegisterConsoleStateCommands();
    RegisterLayerSelectCommands();
    RegisterFaderBanksEditorCommands();
    RegisterChannelSelectCommands();
    RegisterFaderBankCalls();
    RegisterSurfaceFormsSessionClose();
    RegisterFloatingMeterCommands();
    RegisterFloatingMeterForms();
    RegisterSurfaceCalls();
    static tProgramModuleSurfaceCalls moduleSurfaceCalls;
    tUpward<tModuleSurfaceCalls>::Register(&moduleSurfaceCalls);
    RegisterSnapshotSurfaceCalls();
    RegisterProcessingUndoCalls();
    RegisterChannelFormsSessionClose();
    RegisterTouchTurner();
    static tProgramTouchTurnHolders touchTurnHolders;
    tUpward<tTouchTurnHolderCalls>::Register(&touchTurnHolders);
    static tProgramMatrixInputsScreen matrixInputsScreen;
    tUpward<tMatrixInputsScreenCalls>::Register(&matrixInputsScreen);
    RegisterLCDScreenCalls();
    RegisterSurfaceFormCalls();
    RegisterStripFormCalls();
    RegisterMasterFadersCalls();
    RegisterChannelNamesCalls();
    RegisterExternalFrameCalls();
    RegisterExternalMasterLink();
    RegisterRemoteConsoleLink();
    RegisterChannelPanelCalls();
    RegisterInputSetupCommands();
    RegisterMultiSetupCommands();
    RegisterChannelCopyCalls();
    RegisterExpandedFormCalls();
    RegisterSurfaceLinkCalls();
    RegisterSettingsSectionOwners();
    RegisterOptionCommands();
    RegisterOptionsPanel();
    RegisterConsoleSettingsFile();
    RegisterEndInitialising();
    RegisterOptionReactions();
    RegisterSessionLinkCalls();
    RegisterMacroSectionOwners();
    RegisterMacroServices();
    RegisterMacroLinks();
    RegisterSnapshotCalls();
    RegisterConsoleLockCalls();
    RegisterConsoleLockForms();
    RegisterSecurityPanelCommand();
    RegisterLiveSecurityPanelCommand();
    // The MIDI activity frames light their lamps for every message sent.
    static tSubscription midiLamps;
    midiLamps = MIDIActivity().Subscribe([](int32_t Port, bool Transmit) { ShowMIDIActivity(Port, Transmit); });
    // With "MIDI fires Snapshots" on, a snapshot's control pair received fires it.
    static tSubscription midiControl;
    midiControl = MIDIReceived().Subscribe([](int32_t Port, std::string Bytes) { ReceiveMIDIcontrol(Port, Bytes); });
    // An effect that changed reaches the macro editor's list of FX commands.
    static tSubscription fxCommands;
    fxCommands = SubscribeSession(FXEffectChanged, [] { MacroFormCalls().FXChanged(); });
    // Last: the I/O subsystem's own registration runs again from its section owners.
    static tProgramIOCalls ioCalls;
    tUpward<tIOCalls>::Register(&ioCalls);
}

tProgram::tProgram(const std::vector<std::string>& Arguments) : FApplication(std::make_unique<TApplication>()) {
    WireProgram();
    FApplication->Initialize();
    FApplication->Title = "Corvex ZX Session Conversion";
    MainUnit().Arguments = Arguments;
    FMainForm = CreateForm<TMainForm>(nullptr);
    FMainForm->Show();
}

tProgram::~tProgram() {
    // The forms first: the main form hands the real-time and main-thread message handlers back.
    FApplication->DestroyComponents();
    // Then the loaded session: its console tree takes its controls out of the real-time queues.
    SwapSession(nullptr);
    CloseBoardInterface();
    FApplication.reset();
}

int tProgram::Run() {
    FApplication->Run();
    return 0;
}

int RunProgram(int argc, char** argv) {
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    // Without a display the window would only be drawn off screen: the program says so and
    // ends, unless the offscreen platform was asked for.
    if (!PrepareDisplay(arguments)) return NoDisplayExitStatus;
    // Room for reporting the first allocation that fails, and for the session it leaves.
    HoldMemoryReserve();
    tProgram program(arguments);
    return program.Run();
}

} // namespace zx
