/*
 * The doubles let a test watch and answer the calls that lower code makes through the interfaces
 * of foundation/UpwardCalls.h. A call arrives at an override, which hands its arguments to the On
 * field named after the method, through Call when nothing is returned and through Answer when a
 * value is. The doubles keep nothing between calls, so a setter does not influence the matching
 * getter unless the test backs both fields with one variable. Make the double before the code
 * under test runs, and let whatever its lambdas capture by reference outlive it.
 */
#pragma once
// Recording doubles of the higher subsystems' interfaces. A double is registered while it
// lives (the previous implementation comes back afterwards); each call goes to the function
// the test set for it, or answers the neutral value without logging.
#include <array>
#include <bitset>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "foundation/UpwardCalls.h"

namespace testsupport {

// Calls F when it is set; else answers Neutral.
template <class R, class F, class... A> R Answer(const F& f, R Neutral, A&&... Args) {
    // Calling an empty std::function throws std::bad_function_call, so it is tested first. A named
    // argument arrives as an lvalue reference and is forwarded as one, so the test's function can
    // change the caller's object. Neutral is an lvalue and is copied when its branch is taken, so
    // R has to be copyable. Callers name R where it cannot be deduced usefully, as with nullptr or
    // {}.
    return f ? f(std::forward<A>(Args)...) : Neutral;
}
// The counterpart of Answer for methods without a result. It is a template of its own because R
// could not be void there: a parameter of type void for the neutral value is not possible.
template <class F, class... A> void Call(const F& f, A&&... Args) {
    // With nothing set the arguments are left as they came, so an object passed by reference is
    // unchanged after the call.
    if (f) f(std::forward<A>(Args)...);
}

using namespace zx;

// The methods of this double and the others are marked override, so a signature that changes in
// the interface stops the build here instead of leaving a method that is no longer reached.
struct tDefinitionCallsDouble : tDefinitionCalls {
    // Registration uses the double's own address, so the double has to stay where it was made.
    // This is the first member, so it is initialised before the On fields, which start empty:
    // until a test sets them, calls get the neutral behaviour. Let two doubles of one interface
    // end in reverse order of their making, as block scope does, so that each gives back the one
    // it replaced.
    tUpwardOverride<tDefinitionCalls> Registered{this};
    std::function<void(uint8_t)> OnSetupModuleResponseTables;
    void SetupModuleResponseTables(uint8_t Mode) override { Call(OnSetupModuleResponseTables, Mode); }
    // The three lists have the same type, so a lambda that names them in the wrong order still
    // compiles. They come as auxes, groups, matrix.
    std::function<void(const std::vector<uint16_t>&, const std::vector<uint16_t>&, const std::vector<uint16_t>&)>
        OnBuildTBTrimModule;
    void BuildTBTrimModule(const std::vector<uint16_t>& AuxIDs, const std::vector<uint16_t>& GroupIDs,
                           const std::vector<uint16_t>& MatrixIDs) override {
        Call(OnBuildTBTrimModule, AuxIDs, GroupIDs, MatrixIDs);
    }
    // The list is passed by reference and belongs to the caller. A lambda that records calls
    // should copy it, as a push_back into a vector of vectors does.
    std::function<void(const std::vector<uint16_t>&)> OnBuildGroupSendModule;
    void BuildGroupSendModule(const std::vector<uint16_t>& GroupIDs) override {
        Call(OnBuildGroupSendModule, GroupIDs);
    }
    std::function<void(tChannel&)> OnNodalPoolChannelRenamed;
    void NodalPoolChannelRenamed(tChannel& Channel) override { Call(OnNodalPoolChannelRenamed, Channel); }
    // The double hands the pointer on without keeping or freeing it, so the test owns the library
    // and keeps it alive while the code under test may use it.
    std::function<tModuleLibrary*(uint8_t, uint8_t)> OnModuleTypeDefinition;
    tModuleLibrary* ModuleTypeDefinition(uint8_t ModuleType, uint8_t Variant) override {
        // The result type is written out because a bare nullptr would make R std::nullptr_t, to
        // which a library pointer does not convert.
        return Answer<tModuleLibrary*>(OnModuleTypeDefinition, nullptr, ModuleType, Variant);
    }
};

// With no fields set this double answers a null channel, false, -1 or an empty list, depending on
// the return type. A test sets just the fields its path through the code depends on.
struct tSurfaceCallsDouble : tSurfaceCalls {
    tUpwardOverride<tSurfaceCalls> Registered{this};
    std::function<void(tSurfaceTallyObject&, tRTControl&, float)> OnProcessControllerTally;
    std::function<tChannel*(int32_t)> OnSelectedStripChannel;
    // Fields declared together are still separate functions: setting one leaves the other empty,
    // and its method goes on answering false.
    std::function<bool(int32_t, uint16_t)> OnDisplayNodalProcessing, OnDisplayKlangProcessing;
    std::function<void(int32_t)> OnCloseNodeViews, OnAssignSurfaceChannelSwitches, OnSpillControlGroup;
    std::function<int32_t()> OnCGSpilled;
    std::function<void()> OnAssignMasterSurfaceControls;

    void ProcessControllerTally(tSurfaceTallyObject& o, tRTControl& c, float v) override {
        Call(OnProcessControllerTally, o, c, v);
    }
    tChannel* SelectedStripChannel(int32_t s) override { return Answer<tChannel*>(OnSelectedStripChannel, nullptr, s); }
    bool DisplayNodalProcessing(int32_t s, uint16_t a) override {
        return Answer(OnDisplayNodalProcessing, false, s, a);
    }
    bool DisplayKlangProcessing(int32_t s, uint16_t a) override {
        return Answer(OnDisplayKlangProcessing, false, s, a);
    }
    void CloseNodeViews(int32_t s) override { Call(OnCloseNodeViews, s); }
    void AssignSurfaceChannelSwitches(int32_t s) override { Call(OnAssignSurfaceChannelSwitches, s); }
    // The neutral answer is -1 and not 0, so it cannot be taken for a position counted from 0. It
    // also stays -1 after SpillControlGroup(3); a test that needs the two to agree lets
    // OnSpillControlGroup store 3 in a variable and OnCGSpilled return that variable.
    int32_t CGSpilled() override { return Answer<int32_t>(OnCGSpilled, -1); }
    void SpillControlGroup(int32_t g) override { Call(OnSpillControlGroup, g); }
    // Despite its name this field stands behind a query: SetSpilled returns a number, and "Set" is
    // the noun. The commands are SpillSet and ClearSpill, which do not alter what this query
    // answers.
    std::function<int32_t()> OnSetSpilled;
    std::function<void(int32_t)> OnSpillSet;
    std::function<void()> OnClearSpill;
    int32_t SetSpilled() override { return Answer<int32_t>(OnSetSpilled, -1); }
    void SpillSet(int32_t Set) override { Call(OnSpillSet, Set); }
    void ClearSpill() override { Call(OnClearSpill); }
    void AssignMasterSurfaceControls() override { Call(OnAssignMasterSurfaceControls); }
    std::function<void(tChannel&)> OnFoldChannelViews;
    void FoldChannelViews(tChannel& Channel) override { Call(OnFoldChannelViews, Channel); }
    std::function<void(tChannel&, const std::string&)> OnAuxSendNameChanged;
    void AuxSendNameChanged(tChannel& Aux, const std::string& Name) override { Call(OnAuxSendNameChanged, Aux, Name); }
    std::function<void(int32_t)> OnRefreshSurfaceEncoders;
    void RefreshSurfaceEncoders(int32_t nWS) override { Call(OnRefreshSurfaceEncoders, nWS); }
    // The channel comes as a pointer here, unlike the reference in FoldChannelViews, so a lambda
    // has to allow for null before it reads anything from it.
    std::function<void(tChannel*)> OnSetAuxSendDisplaySource;
    void SetAuxSendDisplaySource(tChannel* Channel) override { Call(OnSetAuxSendDisplaySource, Channel); }
    std::function<void(tChannel*)> OnSetAuxSendDisplayAux;
    void SetAuxSendDisplayAux(tChannel* Channel) override { Call(OnSetAuxSendDisplayAux, Channel); }
    // HasAutoSoloList, SetAutoSoloListed and AutoSoloListChannels are answered independently. A
    // test that sets only OnAutoSoloListChannels still gets false from HasAutoSoloList, so a
    // consistent list needs all the fields backed by one container in the test.
    std::function<bool(const tModule&)> OnHasAutoSoloList;
    bool HasAutoSoloList(const tModule& SoloModule) override {
        return Answer<bool>(OnHasAutoSoloList, false, SoloModule);
    }
    std::function<void(tModule&, tChannel&, bool)> OnSetAutoSoloListed;
    void SetAutoSoloListed(tModule& SoloModule, tChannel& Channel, bool Listed) override {
        Call(OnSetAutoSoloListed, SoloModule, Channel, Listed);
    }
    std::function<void()> OnRefreshMasterFaderAssignment;
    void RefreshMasterFaderAssignment() override { Call(OnRefreshMasterFaderAssignment); }
    std::function<std::vector<tChannel*>(const tModule&)> OnAutoSoloListChannels;
    std::vector<tChannel*> AutoSoloListChannels(const tModule& SoloModule) override {
        // The braces stand for an empty vector. They carry no type from which R could be deduced,
        // so it is named.
        return Answer<std::vector<tChannel*>>(OnAutoSoloListChannels, {}, SoloModule);
    }
    std::function<void()> OnRefreshStripRowSwitches, OnUpdateSessionStatus;
    void RefreshStripRowSwitches() override { Call(OnRefreshStripRowSwitches); }
    void UpdateSessionStatus() override { Call(OnUpdateSessionStatus); }
    std::function<void()> OnRefreshInfoBars;
    void RefreshInfoBars() override { Call(OnRefreshInfoBars); }
    std::function<void()> OnSwitchSurfacesToJoin;
    void SwitchSurfacesToJoin() override { Call(OnSwitchSurfacesToJoin); }
    std::function<void(bool)> OnRestoreSurfaceFaderFunctions;
    void RestoreSurfaceFaderFunctions(bool GroupsRemain) override {
        Call(OnRestoreSurfaceFaderFunctions, GroupsRemain);
    }
    std::function<void()> OnSwitchFadersToControlGroupJoin, OnRestoreFadersFromControlGroupJoin;
    void SwitchFadersToControlGroupJoin() override { Call(OnSwitchFadersToControlGroupJoin); }
    void RestoreFadersFromControlGroupJoin() override { Call(OnRestoreFadersFromControlGroupJoin); }
    std::function<bool()> OnScreenUpdateOptionOn;
    bool ScreenUpdateOptionOn() override { return Answer<bool>(OnScreenUpdateOptionOn, false); }
    std::function<void(bool)> OnAssignAutomationMacroKeys;
    void AssignAutomationMacroKeys(bool On) override { Call(OnAssignAutomationMacroKeys, On); }
    std::function<void()> OnDisplayAutomationWriteTimes;
    void DisplayAutomationWriteTimes() override { Call(OnDisplayAutomationWriteTimes); }
    std::function<void()> OnClearActiveSpill;
    void ClearActiveSpill() override { Call(OnClearActiveSpill); }
    // The layout is only lent for the call. A test that compares it afterwards has to copy the
    // record, not keep its address.
    std::function<void(const tConsoleLayoutRec&)> OnApplyRecalledLayout;
    void ApplyRecalledLayout(const tConsoleLayoutRec& Layout) override { Call(OnApplyRecalledLayout, Layout); }
};

// The queries about what is shown answer false by default, so code that refreshes a view only
// while it is shown skips that work until the test returns true from the matching field.
struct tFormCallsDouble : tFormCalls {
    tUpwardOverride<tFormCalls> Registered{this};
    std::function<void(tChannel&, bool)> OnShowExternalFrames;
    void ShowExternalFrames(tChannel& Channel, bool Visible) override { Call(OnShowExternalFrames, Channel, Visible); }
    std::function<void(tDrawnControl&, tController&)> OnChangeSocketLabel;
    std::function<void()> OnRefreshRoutings, OnChangedInputResources, OnRefreshChannelSetMembers,
        OnFillOscillatorGroups;
    std::function<bool()> OnShowsSpillSets, OnShowsGroupJoins, OnShowsChannelSelection;

    void ChangeSocketLabel(tDrawnControl& d, tController& c) override { Call(OnChangeSocketLabel, d, c); }
    void RefreshRoutings() override { Call(OnRefreshRoutings); }
    void ChangedInputResources() override { Call(OnChangedInputResources); }
    void RefreshChannelSetMembers() override { Call(OnRefreshChannelSetMembers); }
    void FillOscillatorGroups() override { Call(OnFillOscillatorGroups); }
    bool ShowsSpillSets() override { return Answer(OnShowsSpillSets, false); }
    bool ShowsGroupJoins() override { return Answer(OnShowsGroupJoins, false); }
    bool ShowsChannelSelection() override { return Answer(OnShowsChannelSelection, false); }
    std::function<void(tChannel*)> OnRefreshChannelAliases;
    void RefreshChannelAliases(tChannel* Channel) override { Call(OnRefreshChannelAliases, Channel); }
    std::function<void()> OnRefreshSnapshotList;
    void RefreshSnapshotList() override { Call(OnRefreshSnapshotList); }
    std::function<void()> OnRefreshInputChannelList;
    void RefreshInputChannelList() override { Call(OnRefreshInputChannelList); }
    std::function<void(tChannel&)> OnShowChannelAuxNodes;
    void ShowChannelAuxNodes(tChannel& Channel) override { Call(OnShowChannelAuxNodes, Channel); }
    std::function<void(tChannel*)> OnSetSnapshotChannel;
    void SetSnapshotChannel(tChannel* Channel) override { Call(OnSetSnapshotChannel, Channel); }
    // The message comes first and the screen second, whereas ShowWarning takes its position first
    // and the text second. This matters when one lambda body is adapted for the other field.
    std::function<void(const std::string&, int32_t)> OnShowInformation;
    void ShowInformation(const std::string& Message, int32_t Screen) override {
        Call(OnShowInformation, Message, Screen);
    }
    // A warning returns a value, unlike ShowInformation. Left unset it answers false at once, so
    // no test waits for a person to respond.
    std::function<bool(int32_t, const std::string&)> OnShowWarning;
    bool ShowWarning(int32_t PositionIndex, const std::string& Text) override {
        return Answer<bool>(OnShowWarning, false, PositionIndex, Text);
    }
    std::function<bool()> OnShowsMultiSetup;
    bool ShowsMultiSetup() override { return Answer<bool>(OnShowsMultiSetup, false); }
    std::function<void(int32_t, bool)> OnShowAMMConnected;
    void ShowAMMConnected(int32_t nRack, bool Connected) override { Call(OnShowAMMConnected, nRack, Connected); }
    std::function<bool()> OnShowsSignalOvers;
    bool ShowsSignalOvers() override { return Answer<bool>(OnShowsSignalOvers, false); }
    std::function<void()> OnShowSignalOvers;
    void ShowSignalOvers() override { Call(OnShowSignalOvers); }
    std::function<void(tChannel&)> OnUpdateSignalOver;
    void UpdateSignalOver(tChannel& Socket) override { Call(OnUpdateSignalOver, Socket); }
    std::function<void()> OnRefreshAuxSendOvers;
    void RefreshAuxSendOvers() override { Call(OnRefreshAuxSendOvers); }
    std::function<bool(int32_t, int32_t)> OnStripShowsMembers;
    bool StripShowsMembers(int32_t BankIndex, int32_t Strip) override {
        return Answer<bool>(OnStripShowsMembers, false, BankIndex, Strip);
    }
    // A question is answered with false unless the test says otherwise. To reach the code behind a
    // confirmation, set a lambda that returns true; it can also store Question, so that the
    // wording is checked.
    std::function<bool(const std::string&)> OnConfirm;
    bool Confirm(const std::string& Question) override { return Answer<bool>(OnConfirm, false, Question); }
    std::function<void(int32_t)> OnCloseBankOverview;
    void CloseBankOverview(int32_t BankIndex) override { Call(OnCloseBankOverview, BankIndex); }
    std::function<void(int32_t)> OnCloseBankStrips;
    void CloseBankStrips(int32_t BankIndex) override { Call(OnCloseBankStrips, BankIndex); }
    // Width and Height are outputs, so the lambda must take them as int32_t&. One that sets 800
    // and 600 and returns true gives the caller exactly those values; one that takes plain int32_t
    // compiles too, but leaves the caller's variables as they were. With nothing set the answer is
    // false and both stay untouched.
    std::function<bool(int32_t&, int32_t&)> OnBankOverviewArea;
    bool BankOverviewArea(int32_t& Width, int32_t& Height) override {
        return Answer<bool>(OnBankOverviewArea, false, Width, Height);
    }
    std::function<void(tController*)> OnShowAuxToMasters;
    void ShowAuxToMasters(tController* Controller) override { Call(OnShowAuxToMasters, Controller); }
    std::function<bool()> OnShowsChannelCopy;
    bool ShowsChannelCopy() override { return Answer<bool>(OnShowsChannelCopy, false); }
    std::function<void(tChannel&, bool)> OnSelectChannelToCopy;
    void SelectChannelToCopy(tChannel& Channel, bool Second) override { Call(OnSelectChannelToCopy, Channel, Second); }
    std::function<void(int32_t, bool)> OnShowMIDIActivity;
    void ShowMIDIActivity(int32_t Port, bool Transmit) override { Call(OnShowMIDIActivity, Port, Transmit); }
    std::function<void()> OnSnapshotTimersOff;
    void SnapshotTimersOff() override { Call(OnSnapshotTimersOff); }
    std::function<void()> OnRefreshSoloMeters;
    void RefreshSoloMeters() override { Call(OnRefreshSoloMeters); }
};

// Nothing here reaches a device: commands end in the test's functions, and queries answer false,
// null, an empty string or zeros until their fields are set.
struct tIOCallsDouble : tIOCalls {
    tUpwardOverride<tIOCalls> Registered{this};
    std::function<void(tRTControl&)> OnCopyAudioControllerTally;
    std::function<void(tChannel&)> OnKPXSendChannelName;

    void CopyAudioControllerTally(tRTControl& c) override { Call(OnCopyAudioControllerTally, c); }
    void KPXSendChannelName(tChannel& c) override { Call(OnKPXSendChannelName, c); }
    std::function<std::string(uint16_t)> OnSyncSourceName;
    // With nothing set the name is an empty string for any Source, so a test that checks displayed
    // text should supply the names itself.
    std::string SyncSourceName(uint16_t Source) override { return Answer<std::string>(OnSyncSourceName, {}, Source); }
    std::function<void()> OnSelectSyncSource;
    void SelectSyncSource() override { Call(OnSelectSyncSource); }
    std::function<void()> OnClearCopyAudioPresets;
    void ClearCopyAudioPresets() override { Call(OnClearCopyAudioPresets); }
    // Both socket IDs are int32_t and the output comes before the input. A lambda with the two
    // swapped compiles and records them the wrong way round.
    std::function<void(uint16_t, int32_t, int32_t)> OnReceiveCopyChannelAudio;
    void ReceiveCopyChannelAudio(uint16_t Mode, int32_t OutputSocketID, int32_t InputSocketID) override {
        Call(OnReceiveCopyChannelAudio, Mode, OutputSocketID, InputSocketID);
    }
    std::function<void(uint8_t)> OnCopyAudioAddSockets;
    void CopyAudioAddSockets(uint8_t Port) override { Call(OnCopyAudioAddSockets, Port); }
    std::function<void(uint8_t)> OnCopyAudioRemoveSockets;
    void CopyAudioRemoveSockets(uint8_t Port) override { Call(OnCopyAudioRemoveSockets, Port); }
    std::function<void(int32_t, uint8_t)> OnInitOptocoreDevice;
    void InitOptocoreDevice(int32_t nRack, uint8_t State) override { Call(OnInitOptocoreDevice, nRack, State); }
    std::function<void(int32_t)> OnResetOptocoreDevice;
    void ResetOptocoreDevice(int32_t nRack) override { Call(OnResetOptocoreDevice, nRack); }
    // The lambda sees both the class and the index, so it can let a single port answer: one
    // returning PortClass == 1 && PortIndex == 2 gives true for that pair and false for the rest.
    // Calls to ReadBackIODevice and PollIODevice do not influence this answer.
    std::function<bool(uint8_t, uint8_t)> OnIODeviceAnswers;
    bool IODeviceAnswers(uint8_t PortClass, uint8_t PortIndex) override {
        return Answer<bool>(OnIODeviceAnswers, false, PortClass, PortIndex);
    }
    std::function<void(uint8_t, uint8_t)> OnReadBackIODevice;
    void ReadBackIODevice(uint8_t PortClass, uint8_t PortIndex) override {
        Call(OnReadBackIODevice, PortClass, PortIndex);
    }
    std::function<void(uint8_t, uint8_t)> OnPollIODevice;
    void PollIODevice(uint8_t PortClass, uint8_t PortIndex) override { Call(OnPollIODevice, PortClass, PortIndex); }
    std::function<void()> OnLocalIOSwitchTallying;
    void LocalIOSwitchTallying() override { Call(OnLocalIOSwitchTallying); }
    std::function<void(int32_t)> OnRefreshIOBoxState;
    void RefreshIOBoxState(int32_t nRack) override { Call(OnRefreshIOBoxState, nRack); }
    std::function<void(int32_t, int32_t)> OnSendHDSDICardSettings;
    void SendHDSDICardSettings(int32_t nRack, int32_t SlotIndex) override {
        Call(OnSendHDSDICardSettings, nRack, SlotIndex);
    }
    std::function<void(int32_t, int32_t)> OnClearHDSDICardSettings;
    void ClearHDSDICardSettings(int32_t nRack, int32_t SlotIndex) override {
        Call(OnClearHDSDICardSettings, nRack, SlotIndex);
    }
    // This clearing call reports a result, so a lambda that only counts calls must still return a
    // bool; one that returns nothing cannot be stored in this field.
    std::function<bool(uint16_t)> OnClearSourceRoutes;
    bool ClearSourceRoutes(uint16_t ChannelID) override { return Answer<bool>(OnClearSourceRoutes, false, ChannelID); }
    std::function<bool(uint16_t)> OnClearSpeakerRoutes;
    bool ClearSpeakerRoutes(uint16_t ChannelID) override {
        return Answer<bool>(OnClearSpeakerRoutes, false, ChannelID);
    }
    std::function<void(int32_t, int32_t, bool)> OnSourceRouteCommand;
    void SourceRouteCommand(int32_t Data, int32_t Route, bool ToNetwork) override {
        Call(OnSourceRouteCommand, Data, Route, ToNetwork);
    }
    // The arguments are those of SourceRouteCommand with Kind put in front, so one recorder can
    // serve both if it keeps that extra value apart.
    std::function<void(uint16_t, int32_t, int32_t, bool)> OnSpeakerRouteCommand;
    void SpeakerRouteCommand(uint16_t Kind, int32_t Data, int32_t Route, bool ToNetwork) override {
        Call(OnSpeakerRouteCommand, Kind, Data, Route, ToNetwork);
    }
    // The default is two zero words. SetRelayOutputs does not feed this query: after
    // SetRelayOutputs({5, 0}) RelayOutputs still gives {0, 0} unless both fields use the same
    // array in the test.
    std::function<std::array<uint32_t, 2>()> OnRelayOutputs;
    std::array<uint32_t, 2> RelayOutputs() override { return Answer<std::array<uint32_t, 2>>(OnRelayOutputs, {}); }
    std::function<void(const std::array<uint32_t, 2>&)> OnSetRelayOutputs;
    void SetRelayOutputs(const std::array<uint32_t, 2>& Relays) override { Call(OnSetRelayOutputs, Relays); }
    // Null is the default for any stereo mode. A source returned by the test remains the test's
    // own and has to live as long as the code under test holds the pointer.
    std::function<tAudioSource*(uint8_t)> OnSoloMixSource;
    tAudioSource* SoloMixSource(uint8_t StereoMode) override {
        return Answer<tAudioSource*>(OnSoloMixSource, nullptr, StereoMode);
    }
};

// With nothing set this double sends nothing and answers false or zero, so code runs as it would
// without its links. Traffic is seen only through the fields that the test sets.
struct tLinkCallsDouble : tLinkCalls {
    tUpwardOverride<tLinkCalls> Registered{this};
    // The default false holds for any control. Code that asks this before it broadcasts therefore
    // stays silent, and a test of that broadcast has to return true here as well as record the
    // broadcast.
    std::function<bool(tRTControl&)> OnNetShouldSendChange;
    std::function<void(int32_t, int32_t, int32_t, int32_t)> OnSendRemoteCommand;
    std::function<void(int32_t)> OnRackNotify;

    bool NetShouldSendChange(tRTControl& c) override { return Answer(OnNetShouldSendChange, false, c); }
    // Four values of one type are passed in their declared order, so the compiler cannot notice a
    // lambda that mixes them up.
    void SendRemoteCommand(int32_t a, int32_t b, int32_t c, int32_t d) override {
        Call(OnSendRemoteCommand, a, b, c, d);
    }
    void RackNotify(int32_t n) override { Call(OnRackNotify, n); }
    std::function<float()> OnEngineSampleRate;
    // The default rate is 0, so code that divides by the rate or derives times from it needs a
    // real value, for example a lambda returning 48000.0f.
    float EngineSampleRate() override { return Answer<float>(OnEngineSampleRate, 0.0f); }
    // The span only views the sender's bytes. A recorder has to copy them, for example with
    // std::vector<uint8_t>(Data.begin(), Data.end()), because the view may refer to freed memory
    // once the call has returned.
    std::function<void(uint16_t, uint8_t, uint16_t, std::span<const uint8_t>)> OnPostRackMessage;
    void PostRackMessage(uint16_t MessageType, uint8_t PortCode, uint16_t Channel,
                         std::span<const uint8_t> Data) override {
        Call(OnPostRackMessage, MessageType, PortCode, Channel, Data);
    }
    std::function<uint32_t(int32_t, bool)> OnRackRateSetting;
    uint32_t RackRateSetting(int32_t nRack, bool Doubled) override {
        return Answer<uint32_t>(OnRackRateSetting, 0u, nRack, Doubled);
    }
    std::function<void(int32_t, int32_t)> OnSetupClockInput;
    void SetupClockInput(int32_t nRack, int32_t Channel) override { Call(OnSetupClockInput, nRack, Channel); }
    std::function<void(int32_t, bool)> OnSendRackClock;
    void SendRackClock(int32_t nRack, bool Flag) override { Call(OnSendRackClock, nRack, Flag); }
    // The double does not wait: Milliseconds is merely passed on, and the call returns as soon as
    // the test's function does, or at once without one. Tests therefore run through
    // acknowledgement points without delay.
    std::function<void(uint32_t)> OnWaitEngineAcknowledgeAny;
    void WaitEngineAcknowledgeAny(uint32_t Milliseconds) override { Call(OnWaitEngineAcknowledgeAny, Milliseconds); }
    // The number, data, text and mirror broadcasts have separate fields and do not fall back on
    // one another. A test that expects no broadcast of any form has to set all of these fields.
    std::function<void(uint16_t, uint16_t, int32_t, int32_t)> OnNetBroadcastCommand;
    void NetBroadcastCommand(uint16_t Section, uint16_t SubID, int32_t Index, int32_t Value) override {
        Call(OnNetBroadcastCommand, Section, SubID, Index, Value);
    }
    std::function<void(uint16_t, uint16_t, int32_t, std::span<const uint8_t>)> OnNetBroadcastCommandData;
    void NetBroadcastCommandData(uint16_t Section, uint16_t SubID, int32_t Index,
                                 std::span<const uint8_t> Data) override {
        Call(OnNetBroadcastCommandData, Section, SubID, Index, Data);
    }
    std::function<void(uint16_t, uint16_t, int32_t, const std::string&)> OnNetBroadcastCommandText;
    void NetBroadcastCommandText(uint16_t Section, uint16_t SubID, int32_t Index, const std::string& Text) override {
        Call(OnNetBroadcastCommandText, Section, SubID, Index, Text);
    }
    // AlsoInMode1 stands before Value. Since bool and int32_t convert into each other, a lambda
    // with the two exchanged compiles, and a value of 7 would then arrive in its bool as true.
    std::function<void(uint16_t, uint16_t, int32_t, bool, int32_t)> OnNetBroadcastMirrorCommand;
    void NetBroadcastMirrorCommand(uint16_t Section, uint16_t SubID, int32_t Index, bool AlsoInMode1,
                                   int32_t Value) override {
        Call(OnNetBroadcastMirrorCommand, Section, SubID, Index, AlsoInMode1, Value);
    }
    // The count is not used to check LocalIOSendMIDI: with the default of 0 ports, a message to
    // port 5 is still handed to the test's function.
    std::function<int32_t()> OnLocalIOMIDIPortCount;
    int32_t LocalIOMIDIPortCount() override { return Answer<int32_t>(OnLocalIOMIDIPortCount, 0); }
    // The string holds raw bytes, which may include zeros. An expected value built from a plain
    // literal ends at its first zero, so give the length too, as in std::string("\x90\x00", 2).
    std::function<void(int32_t, const std::string&)> OnLocalIOSendMIDI;
    void LocalIOSendMIDI(int32_t Port, const std::string& Bytes) override { Call(OnLocalIOSendMIDI, Port, Bytes); }
    std::function<void(uint8_t)> OnLocalIOSendTransportCommand;
    void LocalIOSendTransportCommand(uint8_t Command) override { Call(OnLocalIOSendTransportCommand, Command); }
    std::function<void(const std::array<uint8_t, 4>&)> OnLocalIOSendTransportState;
    void LocalIOSendTransportState(const std::array<uint8_t, 4>& Time) override {
        Call(OnLocalIOSendTransportState, Time);
    }
    std::function<void(uint8_t)> OnLocalIOSetTimecodeMode;
    void LocalIOSetTimecodeMode(uint8_t Source) override { Call(OnLocalIOSetTimecodeMode, Source); }
    std::function<void(uint8_t, bool)> OnLocalIOSetFrameRate;
    void LocalIOSetFrameRate(uint8_t FramesPerSecond, bool DropFrame) override {
        Call(OnLocalIOSetFrameRate, FramesPerSecond, DropFrame);
    }
    std::function<void(uint8_t, bool)> OnLocalIOSetControlLineA;
    void LocalIOSetControlLineA(uint8_t Line, bool On) override { Call(OnLocalIOSetControlLineA, Line, On); }
    std::function<void(uint8_t, bool)> OnLocalIOSetControlLineB;
    void LocalIOSetControlLineB(uint8_t Line, bool On) override { Call(OnLocalIOSetControlLineB, Line, On); }
    std::function<bool()> OnPeersHoldMacros;
    bool PeersHoldMacros() override { return Answer<bool>(OnPeersHoldMacros, false); }

    // What is passed on to the networked consoles, as "section/sub index value" (a text value
    // in quotes).
    void RecordPassedOn(std::vector<std::string>& Into) {
        // The vector is captured by reference and must outlive these functions. Whatever was set
        // in this field before is replaced, and setting it again later ends the recording of
        // number broadcasts. Data and mirror broadcasts are not recorded.
        OnNetBroadcastCommand = [&Into](uint16_t Section, uint16_t SubID, int32_t Index, int32_t Value) {
            // Section 3, sub index 7, index 2 and value -1 give the line "3/7 2 -1". All numbers
            // are decimal, and the widths of the original types do not show.
            Into.push_back(std::to_string(Section) + "/" + std::to_string(SubID) + " " + std::to_string(Index) + " " +
                           std::to_string(Value));
        };
        // Text goes into the same vector as the numbers, so the lines keep the order in which both
        // kinds were sent.
        OnNetBroadcastCommandText = [&Into](uint16_t Section, uint16_t SubID, int32_t Index, const std::string& T) {
            // The quotes tell the text 5 from the number 5: the former ends in "5" with its
            // quotes, the latter in a bare 5. The text is inserted as it is, so quotes within it
            // are not escaped.
            Into.push_back(std::to_string(Section) + "/" + std::to_string(SubID) + " " + std::to_string(Index) + " \"" +
                           T + "\"");
        };
    }
};

// The lookups answer -1, no colour or null by default, and the remaining calls are simply taken
// in. Code that needs a definition or a DSP number has to be given one.
struct tEffectCallsDouble : tEffectCalls {
    tUpwardOverride<tEffectCalls> Registered{this};
    // The field receives only the effect type. The method's second argument is left unnamed and
    // dropped, so a test cannot tell apart calls that differ in it alone.
    std::function<int32_t(uint16_t)> OnEffectDSP;
    int32_t EffectDSP(uint16_t EffectType, int32_t) override { return Answer<int32_t>(OnEffectDSP, -1, EffectType); }
    std::function<std::optional<TColor>(uint8_t, uint8_t)> OnCargoRackBandColour;
    std::optional<TColor> CargoRackBandColour(uint8_t RackType, uint8_t Band) override {
        // An empty optional means that no colour is given, which differs from any colour value,
        // including 0.
        return Answer<std::optional<TColor>>(OnCargoRackBandColour, std::nullopt, RackType, Band);
    }
    std::function<void(tGroup&, bool)> OnCreateFactoryFXPresets;
    // OnCreation is the method's bool argument, not one of the test's functions, although it
    // begins with On like the fields.
    void CreateFactoryFXPresets(tGroup& Group, bool OnCreation) override {
        Call(OnCreateFactoryFXPresets, Group, OnCreation);
    }
    std::function<void()> OnClearEffectsDisplay;
    void ClearEffectsDisplay() override { Call(OnClearEffectsDisplay); }
    std::function<void()> OnDisplayEffects;
    void DisplayEffects() override { Call(OnDisplayEffects); }
    std::function<void(tModule&)> OnReprocessOtherInputs;
    void ReprocessOtherInputs(tModule& FXModule) override { Call(OnReprocessOtherInputs, FXModule); }
    std::function<void(tChannel&, uint8_t, uint8_t)> OnRecallCargoRack;
    void RecallCargoRack(tChannel& Channel, uint8_t Source, uint8_t RackCode) override {
        Call(OnRecallCargoRack, Channel, Source, RackCode);
    }
    std::function<void(tGroup&)> OnUpdateFactoryRackPresets;
    void UpdateFactoryRackPresets(tGroup& Group) override { Call(OnUpdateFactoryRackPresets, Group); }
    // The lookup is by program number alone and is separate from ModuleTypeDefinition in the
    // definitions double. A test that needs both kinds of library sets a field in each double.
    std::function<tModuleLibrary*(uint8_t)> OnFXTypeDefinition;
    tModuleLibrary* FXTypeDefinition(uint8_t ProgramNumber) override {
        return Answer<tModuleLibrary*>(OnFXTypeDefinition, nullptr, ProgramNumber);
    }
};

// No method here returns a value, so with no fields set the double just takes in the calls, and a
// macro fired by the code under test runs nothing.
struct tMacroCallsDouble : tMacroCalls {
    tUpwardOverride<tMacroCalls> Registered{this};
    std::function<void(tChannel*)> OnSetEncoderChannel;
    void SetEncoderChannel(tChannel* Channel) override { Call(OnSetEncoderChannel, Channel); }
    // The argument is itself a function. The lambda can call NewColour with colours of its own and
    // check what comes back. To use it after the call, copy the std::function, since the reference
    // is good only while the caller's object exists.
    std::function<void(const std::function<uint32_t(uint32_t)>&)> OnMapMacroColours;
    void MapMacroColours(const std::function<uint32_t(uint32_t)>& NewColour) override {
        Call(OnMapMacroColours, NewColour);
    }
    std::function<void(uint16_t)> OnSetChannelMacroChannel;
    void SetChannelMacroChannel(uint16_t ChannelID) override { Call(OnSetChannelMacroChannel, ChannelID); }
    std::function<void(int32_t, bool)> OnFireMacro;
    void FireMacro(int32_t Index, bool FromNetwork) override { Call(OnFireMacro, Index, FromNetwork); }
    std::function<void()> OnAnnounceCurrentSnapshot;
    void AnnounceCurrentSnapshot() override { Call(OnAnnounceCurrentSnapshot); }
    std::function<void(tListItem&, int32_t, int32_t)> OnFaderMacroTriggered;
    void FaderMacroTriggered(tListItem& Macro, int32_t Lower, int32_t Upper) override {
        Call(OnFaderMacroTriggered, Macro, Lower, Upper);
    }
    std::function<void(tListItem&)> OnMuteMacroTriggered;
    void MuteMacroTriggered(tListItem& Macro) override { Call(OnMuteMacroTriggered, Macro); }
    std::function<void(uint16_t)> OnDeleteMacroTriggersOfChannel;
    void DeleteMacroTriggersOfChannel(uint16_t ChannelID) override { Call(OnDeleteMacroTriggersOfChannel, ChannelID); }
    // As with the colours, a test checks the mapping by applying NewID to chosen IDs, including
    // one that is expected to stay the same.
    std::function<void(const std::function<uint16_t(uint16_t)>&)> OnRemapMacroTriggers;
    void RemapMacroTriggers(const std::function<uint16_t(uint16_t)>& NewID) override {
        Call(OnRemapMacroTriggers, NewID);
    }
    // The command is a view of bytes and may be empty, so check its size before reading the first
    // one.
    std::function<void(std::span<const uint8_t>, int32_t)> OnExecuteMacroCommand;
    void ExecuteMacroCommand(std::span<const uint8_t> Command, int32_t Source) override {
        Call(OnExecuteMacroCommand, Command, Source);
    }
    std::function<void()> OnFXChanged;
    void FXChanged() override { Call(OnFXChanged); }
    std::function<void(int32_t, int32_t, bool)> OnMacroSwitchReceived;
    void MacroSwitchReceived(int32_t Surface, int32_t Key, bool Down) override {
        Call(OnMacroSwitchReceived, Surface, Key, Down);
    }
};

// These calls too return nothing, so the code under test cannot learn from them whether an
// external system is present.
struct tExternalCallsDouble : tExternalCalls {
    tUpwardOverride<tExternalCalls> Registered{this};
    std::function<void()> OnSendResendAllOSC;
    void SendResendAllOSC() override { Call(OnSendResendAllOSC); }
    std::function<void(int32_t)> OnRecallPluginRackSnapshot, OnRecallTransformEngineCue;
    void RecallPluginRackSnapshot(int32_t ListIndex) override { Call(OnRecallPluginRackSnapshot, ListIndex); }
    void RecallTransformEngineCue(int32_t ListIndex) override { Call(OnRecallTransformEngineCue, ListIndex); }
    // The meter is passed itself, not its value at that moment. A recorder that wants the reading
    // has to take it during the call, since the object may change afterwards.
    std::function<void(tController&)> OnReportRemoteMeter;
    void ReportRemoteMeter(tController& Meter) override { Call(OnReportRemoteMeter, Meter); }
    std::function<void(uint8_t, int32_t)> OnSendLISASelection;
    void SendLISASelection(uint8_t Kind, int32_t Number) override { Call(OnSendLISASelection, Kind, Number); }
    std::function<void(int32_t)> OnRemoteSwitchActiveBank;
    void RemoteSwitchActiveBank(int32_t Surface) override { Call(OnRemoteSwitchActiveBank, Surface); }
    std::function<void(const std::string&)> OnMarkRemoteLayoutChanged;
    void MarkRemoteLayoutChanged(const std::string& Reason) override { Call(OnMarkRemoteLayoutChanged, Reason); }
    std::function<void()> OnClearTransformEngineData;
    void ClearTransformEngineData() override { Call(OnClearTransformEngineData); }
};

// By default there is no current snapshot index (-1), no held snapshot (null) and no open editor
// (false). Calls that add or remove things do not build up any list here.
struct tSnapshotCallsDouble : tSnapshotCalls {
    tUpwardOverride<tSnapshotCalls> Registered{this};
    std::function<void(int32_t)> OnRemoveOutputReferences;
    void RemoveOutputReferences(int32_t SourceRoute) override { Call(OnRemoveOutputReferences, SourceRoute); }
    std::function<bool(tController&, float)> OnSnapshotControllerChanged;
    bool SnapshotControllerChanged(tController& Controller, float Value) override {
        return Answer<bool>(OnSnapshotControllerChanged, false, Controller, Value);
    }
    std::function<uint32_t()> OnSnapshotGroupOptions;
    uint32_t SnapshotGroupOptions() override { return Answer<uint32_t>(OnSnapshotGroupOptions, 0); }
    std::function<bool(int32_t, int32_t, uint8_t)> OnModuleMaintainsRelativeChanges;
    bool ModuleMaintainsRelativeChanges(int32_t Group, int32_t Section, uint8_t ModuleID) override {
        return Answer<bool>(OnModuleMaintainsRelativeChanges, false, Group, Section, ModuleID);
    }
    // The scope is a reference to the caller's 256 bits; copy the bitset to compare it later.
    // Single positions run from 0 to 255, and test() throws beyond that.
    std::function<void(tChannel&, const std::bitset<256>&)> OnDefaultPreset;
    void DefaultPreset(tChannel& Channel, const std::bitset<256>& Scope) override {
        Call(OnDefaultPreset, Channel, Scope);
    }
    // Ownership of the snapshot passes to the caller. A lambda therefore makes a new object for
    // each call, or moves out one it holds, which then serves a single call.
    std::function<std::unique_ptr<tHeldSnapshot>()> OnTakeConsoleSnapshot;
    std::unique_ptr<tHeldSnapshot> TakeConsoleSnapshot() override {
        // Written out instead of using Answer, because Answer would copy its neutral value and a
        // std::unique_ptr cannot be copied. With nothing set the caller gets null, and so has no
        // object to pass to RecallConsoleSnapshot.
        return OnTakeConsoleSnapshot ? OnTakeConsoleSnapshot() : nullptr;
    }
    std::function<void(tHeldSnapshot&)> OnRecallConsoleSnapshot;
    void RecallConsoleSnapshot(tHeldSnapshot& Snapshot) override { Call(OnRecallConsoleSnapshot, Snapshot); }
    std::function<int32_t()> OnCurrentSnapshotIndex, OnSetlistCurrentSnapshotIndex;
    int32_t CurrentSnapshotIndex() override { return Answer<int32_t>(OnCurrentSnapshotIndex, -1); }
    int32_t SetlistCurrentSnapshotIndex() override { return Answer<int32_t>(OnSetlistCurrentSnapshotIndex, -1); }
    // Restoring does not change what CurrentSnapshotIndex and SetlistCurrentSnapshotIndex answer:
    // after a restore to 4 and 2 both still give -1 unless the test stores the two numbers and
    // returns them from those fields.
    std::function<void(int32_t, int32_t)> OnRestoreCurrentSnapshotIndex;
    void RestoreCurrentSnapshotIndex(int32_t Index, int32_t SetlistIndex) override {
        Call(OnRestoreCurrentSnapshotIndex, Index, SetlistIndex);
    }
    std::function<bool()> OnSnapshotEditorOpen, OnSnapshotEditorRangeEdit;
    bool SnapshotEditorOpen() override { return Answer<bool>(OnSnapshotEditorOpen, false); }
    bool SnapshotEditorRangeEdit() override { return Answer<bool>(OnSnapshotEditorRangeEdit, false); }
    std::function<void()> OnStoreEditUndoSnapshots;
    void StoreEditUndoSnapshots() override { Call(OnStoreEditUndoSnapshots); }
    std::function<void(uint16_t, tModule&)> OnNodalProcessorAdded, OnNodalProcessorRemoved;
    void NodalProcessorAdded(uint16_t NodeID, tModule& AuxSend) override { Call(OnNodalProcessorAdded, NodeID, AuxSend); }
    void NodalProcessorRemoved(uint16_t NodeID, tModule& AuxSend) override {
        Call(OnNodalProcessorRemoved, NodeID, AuxSend);
    }
    // Map is the caller's own vector, to be changed in place, so the lambda has to take it by
    // reference. With nothing set it comes back as it went in, and the same holds for
    // MergeNodalAllocations.
    std::function<void(std::vector<int32_t>&, tModule&)> OnReserveNodalAllocation;
    void ReserveNodalAllocation(std::vector<int32_t>& Map, tModule& AuxSend) override {
        Call(OnReserveNodalAllocation, Map, AuxSend);
    }
    std::function<void(std::vector<int32_t>&)> OnMergeNodalAllocations;
    void MergeNodalAllocations(std::vector<int32_t>& Map) override { Call(OnMergeNodalAllocations, Map); }
    std::function<void(tChannel&)> OnAddChannelToSnapshots;
    void AddChannelToSnapshots(tChannel& Channel) override { Call(OnAddChannelToSnapshots, Channel); }
    // Removal gives only the ID, while adding gives the channel object. A test that matches the
    // two should note the channel's ID when it is added.
    std::function<void(uint16_t)> OnRemoveChannelFromSnapshots;
    void RemoveChannelFromSnapshots(uint16_t ChannelID) override { Call(OnRemoveChannelFromSnapshots, ChannelID); }
};

// With nothing set the queries answer false and an exit code of 0, and the other calls have no
// effect.
struct tSessionCallsDouble : tSessionCalls {
    tUpwardOverride<tSessionCalls> Registered{this};
    std::function<void()> OnClearRecovery, OnEndInitialising, OnSetSecurityModeStart;

    void ClearRecovery() override { Call(OnClearRecovery); }
    void EndInitialising() override { Call(OnEndInitialising); }
    void SetSecurityModeStart() override { Call(OnSetSecurityModeStart); }
    // Control is a pointer and may be null, so a lambda that decides by control has to test it
    // first. Section and Screen share one type and come in that order.
    std::function<bool(tController*, int32_t, int32_t)> OnCheckLiveSecurity;
    bool CheckLiveSecurity(tController* Control, int32_t Section, int32_t Screen) override {
        return Answer<bool>(OnCheckLiveSecurity, false, Control, Section, Screen);
    }
    std::function<void(tController&)> OnNVRUpdateController;
    void NVRUpdateController(tController& Controller) override { Call(OnNVRUpdateController, Controller); }
    std::function<void(int32_t)> OnUpdateRecoverySnapshotIndex;
    void UpdateRecoverySnapshotIndex(int32_t Index) override { Call(OnUpdateRecoverySnapshotIndex, Index); }
    std::function<bool()> OnDiagnosticLoggingRunning;
    bool DiagnosticLoggingRunning() override { return Answer<bool>(OnDiagnosticLoggingRunning, false); }
    // Stopping does not change DiagnosticLoggingRunning. A test that returns true there and
    // expects the code to see the stop clears its own flag in this function.
    std::function<void()> OnStopDiagnosticLogging;
    void StopDiagnosticLogging() override { Call(OnStopDiagnosticLogging); }
    // A test that checks how an exit code is passed on should return something other than 0, since
    // 0 is also what an unset field gives.
    std::function<int32_t()> OnProgramExitCode;
    int32_t ProgramExitCode() override { return Answer<int32_t>(OnProgramExitCode, 0); }
    std::function<void()> OnRefreshOptionsForm;
    void RefreshOptionsForm() override { Call(OnRefreshOptionsForm); }
};

} // namespace testsupport
