#pragma once
// The base of every processing module of a channel: owns one controller per definition
// entry, turns controller changes into engine messages, gangs and touch automation.
#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <vector>

#include "foundation/ConsoleList.h"
#include "foundation/Controller.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/ModuleLibrary.h"

namespace zx {

class tAudioSource;
class tChannel;
class tGangList;

class tModule : public tConsoleListOf<tController> {
public:
    // Chooses the definition, then creates the controllers (the caller appends the module
    // to the channel). A module without channel is allowed (nSignals 1).
    tModule(tChannel* Channel, const tControlID& aID);
    ~tModule() override;

    // The fields are ordered so that none leaves a hole, and the last one ends a byte past
    // the pointers: a show holds hundreds of thousands of modules, and a subclass's narrow
    // fields can start right there.
    tControlID ID;
    bool ChangedSinceSnapshot = false;
    bool ChildPresetActive = false;
    uint8_t GangFlag = 3;                 // 0, 1 no ganging; 2 absolute; 3 as each controller says
    bool HardTouch = false;
    bool ForcePlayOnRelease = false;
    tModuleLibrary* Lib = nullptr;        // not owned; null when the type has no definition
    tGangList* GangedModules = nullptr;   // not owned; this module's gang list, null when not ganged
    tController* GangController = nullptr;
    float InputGain = 0;
    int32_t nSignals = 1;
    // Let go of together with other modules (ChannelRelease): the shared lists hold it no more.
    bool ReleasedTogether = false;

    // The owning channel (null for a module without channel).
    tChannel* Channel() const;
    std::string ClassName() const override { return "tModule"; }

    // ---- Virtual operations in their original order ----
    // One controller per definition entry. The constructor runs this base version before
    // any subclass exists.
    virtual void CreateControllers();
    // Recomputes nSignals; subclasses resend their engine state and call this.
    virtual void ResendControllers();
    virtual void ControllerTouch(tController& Controller, bool Touched);
    virtual void GangedTouch(tController& Controller, bool Touched);
    virtual void GangedInput(tController& Controller, float Value);
    // All zero while the channel has no engine channel.
    virtual tEngineHeader GetEngineHeader(const tControlID& ControlID, int32_t nSignal) const;
    virtual tEngineHeader ResultSignalID() const;
    // Sends the controller's output value for every signal, by its data type and units.
    virtual void ProcessOutput(tController& Controller);
    virtual void ChangeMode(uint8_t NewMode);
    virtual void SendHardMute(bool IsMuted);
    virtual bool ProcessingActive() const;

    // State that only some module classes carry; the base has none.
    // The panner's pan-gang flag.
    virtual bool GangPans() const { return false; }
    virtual void SetGangPans(bool PansGanged) { (void)PansGanged; }
    // The member faders of a control group or multi (by position; null for an empty one).
    virtual int32_t MemberCount() const { return 0; }
    virtual tModule* Member(int32_t Index) const {
        (void)Index;
        return nullptr;
    }
    // The EQ module's dynamic flag of a band.
    virtual bool DynamicEQ(uint8_t Band) const {
        (void)Band;
        return false;
    }
    // A control group's or multi's member list: puts a fader module at Index (replacing the
    // one there) or takes it out.
    virtual void JoinAt(tModule& FaderModule, int32_t Index) {
        (void)FaderModule;
        (void)Index;
    }
    virtual void Leave(tModule& FaderModule) { (void)FaderModule; }
    // The input socket module's users: the count of uses not yet undone, and the modules
    // in the order they registered.
    virtual int32_t GetUserCount() const { return 0; }
    virtual std::vector<tModule*> GetTallyModules() const { return {}; }
    // A module starts (InUse) or stops using the socket as its source; true when the socket
    // accepts. A module that is no input socket accepts and keeps nothing.
    virtual bool SetSocketUse(tModule& ByModule, bool InUse, bool FromSnapshot) {
        (void)ByModule;
        (void)InUse;
        (void)FromSnapshot;
        return true;
    }
    // The aux send's flag: its nodal solo switched the channel solo on.
    virtual bool GetNodalSoloActivatedChannelSolo() const { return false; }
    virtual void SetNodalSoloActivatedChannelSolo(bool On) { (void)On; }
    // The output module's output signal; the control room's result signal of a band.
    virtual tEngineHeader OutputSignalID() const { return ResultSignalID(); }
    virtual tEngineHeader GetResultSignalID(uint8_t aBandID) const {
        (void)aBandID;
        return ResultSignalID();
    }

    // The insert module: the engine routes of its return (a module that is no insert has
    // none).
    virtual void SendReturnRoute() {}
    // ---- EQ, theatre fader and graphic EQ modules ----
    // The EQ module's EQ/dynamics order switch (false: the EQ comes first).
    virtual bool DynEQOrder() const;
    // ---- Output routing and automation modules ----
    // The output module: talkback onto its direct outputs, its connections made again
    // (ChangeFlags: a controller's change bits, 0 for none), its direct-output gains (IsActive
    // false sends 0) and its post-fade outputs resent.
    virtual void SetTalkActive(bool Active) { (void)Active; }
    virtual void SetTalkTrimdB(float TrimdB) { (void)TrimdB; }
    virtual void RerouteOutputs(uint16_t ChangeFlags) { (void)ChangeFlags; }
    virtual void ResendPostFadeOutputs() {}
    // The automation module: the channel's automation mode has changed.
    virtual void UpdateMode(uint8_t NewMode) { (void)NewMode; }
    // The panner: its left and right coefficients for the direct outputs of a stereo
    // channel (1 when it does not pan), and the output module it tells of pan changes.
    virtual float LeftCoefficient() const { return 1.0f; }
    virtual float RightCoefficient() const { return 1.0f; }
    virtual void SetOutputModule(tModule* Output) { (void)Output; }
    // ---- The aux, group and matrix sends and the panner. A module of another kind does
    // nothing and says so in the log once; queries answer 0. ----
    // The aux send: the channel's hard mute as the fader module tells it.
    virtual void ProcessHardMute(bool IsHardMuted);
    // The aux send: the safes of its nodal processor's EQ and dynamics.
    virtual void SetNodalProcessorSafe(bool IsSafe);
    // The aux send: the channel ID of the nodal processor on its node, 0 when none.
    virtual uint16_t GetNodalProcessorID() const;
    // The aux send: its node's insert channel to the engine (Clearing: "no insert").
    virtual void SendNodalProcessor(bool ClearingBeforeReallocation);
    // The aux send: its source point again.
    virtual void ProcessPrePost();
    // The group send: its join-leave switch from the join-group selection.
    virtual void CheckJoinLeave();
    // A nodal processor's bypass: its EQ and dynamics follow it; the aux send that carries
    // the processor passes it on to them.
    virtual void BypassNodalProcessor(bool IsBypassed);
    // The output module: its output gains (the panner of a stereo channel asks for them).
    virtual void SendOutputGains(bool IsActive);
    // ---- Dynamics modules (compressor and gate) ----
    // A gate sends the engine route of its key from the route word aRoute (0: none). A
    // module without a key sends nothing (the log says so once).
    virtual void SendKeyRoute(int32_t aRoute);
    // ---- What the console tree asks of particular module kinds; a kind that has none of
    // it keeps these bodies (nothing done, neutral answers). ----
    // The external module moves its channel entry to its channel-number controller's value.
    virtual void ProcessExternalChannelNumber() {}
    // A branded pre-amp that holds a branded-processing channel takes it out of the
    // channel's path and gives it back to the pool.
    virtual void ReleaseVantleChannel() {}
    // An insert rack's module copies its controllers to another rack channel.
    virtual void CargoRackCopyControllers(tChannel& ToChannel) { (void)ToChannel; }
    // The fader module sends its solo coefficients into solo buss nSolo.
    virtual void SetSoloCoefficients(int32_t nSolo, bool IsPFL) {
        (void)nSolo;
        (void)IsPFL;
    }
    // A solo module: the channels in its active solo.
    virtual std::vector<tChannel*> ActiveSoloChannels() const { return {}; }
    // The input module's engine route (Alt: the alternative input).
    virtual void SendInputRoute(int32_t aRoute, bool Alt) {
        (void)aRoute;
        (void)Alt;
    }
    // The control room module shows the console's automation tally: record and play 0, 1 or
    // 3 (3 flashes).
    virtual void AutoTally(uint8_t Record, uint8_t Play) {
        (void)Record;
        (void)Play;
    }
    // The control room module re-sends the inputs that use the route.
    virtual void RerouteInputs(int32_t aRoute) { (void)aRoute; }
    // The fader module closes the channel's solo route nodes.
    virtual void MuteSoloNodes() {}
    // An automatic-mic-mixer input socket module marks itself online and resends its state.
    virtual void InputSocketOnline() {}
    // A solo module: a channel's solo controller changed; whether solo in place is active; how
    // many inputs are soloed in place.
    virtual void ActivateSolo(tController& Solo) { (void)Solo; }
    virtual bool SoloInPlaceActive() const { return false; }
    virtual int32_t InputsSoloed() const { return 0; }
    // A control group or multi: its members' solos, flashing mute and mute tallies are checked
    // again; CheckMGMutes after a member fader module's mute changed.
    virtual void CheckSolos() {}
    virtual void CheckFlashingMute() {}
    virtual void TallyMemberMutes() {}
    virtual void CheckMGMutes(tModule& FaderModule) { (void)FaderModule; }
    // The external module's display text of one of its controls for a value.
    virtual std::string ExternalControllerString(const tController& Controller, float Value) const {
        (void)Controller;
        (void)Value;
        return {};
    }
    // A value as the user gives it in the macro editors, as the controller's own.
    virtual float UserToConsoleValue(const tController& Controller, float UserValue) const {
        (void)Controller;
        return UserValue;
    }
    // ---- Input sockets ----
    // The insert rack sends the engine route of its side chain from the route word aRoute
    // (0: none); an input socket asks for it when the socket's signal moved. A module without
    // a side chain sends nothing.
    virtual void SendSideChainRoute(int32_t aRoute) { (void)aRoute; }

    // ---- The solo modules (tSoloModule); a module of another kind keeps these bodies ----
    // A solo module: its channels' solo coefficients again after an AFL/PFL change; the solo
    // mix gains of a stereo mode changed; the socket listened to (null: none); the channel ID
    // of its ovra-solo buss (0 none); and a module that goes is forgotten (its solo
    // controllers, its channel as the listen socket).
    virtual void SetSoloAFL() {}
    virtual void UpdateSoloNodes(uint8_t StereoMode) { (void)StereoMode; }
    virtual void SetListenSocket(tChannel* Socket) { (void)Socket; }
    virtual uint16_t OvraSoloBussID() const { return 0; }
    virtual void ForgetModule(const tModule& Module) { (void)Module; }

    // ---- The control room (tCRModule) and what it asks of the solo modules and the output
    // sockets; a module of another kind keeps these bodies. ----
    // The control room: the monitor matrix goes over to the solo busses (ForSolo) or back
    // to the selected monitor sources; whether any source button is on.
    virtual void SwitchMatrixUsage(bool ForSolo) { (void)ForSolo; }
    virtual bool AnySourceSelected() const { return false; }
    // A solo module: the source it feeds the monitor matrix from now (null when none), that
    // source connected again, and its source chosen again (listen, solo or no-solo source).
    virtual tAudioSource* CurrentMatrixSource() const { return nullptr; }
    virtual void SetMatrixInputs(tAudioSource* Source) { (void)Source; }
    virtual void ResendInputs() {}
    // A solo module: whether the solo busses have switched the monitor matrix over to them.
    virtual bool MatrixSwitchedToSolo() const { return false; }
    // An output socket is switched active or inactive.
    virtual void SwitchActive(bool IsActive) { (void)IsActive; }
    // ---- Output sockets ----
    // A socket module whose meter is active adds it to the engine meter list again (the
    // signal it reads may have moved). A module without a socket meter does nothing.
    virtual void RefreshSocketMeter() {}
    // ---- Talkback trim and video link (tTalkbackTrimModule, tVideoLinkModule) ----
    // The control room: talkback channel nTalkback (0..7) starts or stops talking (its set
    // of talking channels changes and the talk dim is applied to the speakers again).
    virtual void SetTalkbackActive(int32_t nTalkback, bool Active) {
        (void)nTalkback;
        (void)Active;
    }
    // ---- Control groups and multi groups ----
    // A control group's "aux send" fader starts again where its members can send from
    // (0 dB, or -18 dB when none of them has aux sends).
    virtual void SwitchAuxSend() {}

    // The first controller with this Band and Parameter; null when none.
    tController* FindController(uint8_t Band, uint8_t Parameter) const;
    // The gang mode that applies to a change of the controller: 0 or 1 not ganged,
    // 2 absolute, 3 relative.
    uint8_t GetGangFlag(const tController& Controller) const;
    // Restores the defaults of the controllers whose parameter is in the set.
    void FireDefaults(const std::bitset<256>& ParameterSet);
    // Live security: whether a change of ControlID may be applied (nWS: the screen that
    // shows a refusal).
    bool SecurityCheck(const tControlID& ControlID, int32_t nWS) const;

private:
    // The module's engine signals: 1 on aux and group outputs and without channel, else
    // the channel's stereo mode.
    int32_t CountSignals() const;
    // The definition found once for the constructor's uses.
    tModule(tChannel* Channel, const tControlID& aID, tModuleLibrary* aLib);
    // ModuleChannel: this module's channel (Channel()), and EndNullingMode: the controls'
    // default end-nulling mode, both found once for all its controllers.
    // Slot: the store slot the controller is made in (it goes back if the making fails).
    // Start: a start value other than the definition's default; Lasting: also the
    // controller's own default.
    void CreateController(tControllerLibrary& Definition, tChannel* ModuleChannel, uint8_t EndNullingMode,
                          std::byte* Slot, std::optional<float> Start = std::nullopt, bool Lasting = false);
};

// The definition variant of a module type on a channel. All variant choices are made here.
uint8_t ModuleVariant(const tChannel* Channel, const tControlID& ID);

// Console-wide references into the module tree (set by the module factory and the modules
// that own them), and the automation scope of the session.
struct tModuleRefs {
    tModule* ControlRoomModule = nullptr;
    std::array<tModule*, 2> SoloModules{};
    // The video-link modules by the Channel byte of their control ID.
    std::array<tModule*, 256> VideoLinkModules{};
    // The current aux-sends-to-masters assignment controller.
    tController* AuxSendsToMastersController = nullptr;
    // The current aux-sends-to-faders assignment controller (an aux output's "sends to faders").
    tController* AuxSendsToFadersController = nullptr;
    // The console's transport module (controls of channel type 255).
    tModule* TransportModule = nullptr;
    // The control groups by channel number (0..35); each enters itself when made and leaves
    // when it goes; null where no group exists.
    std::array<tModule*, 36> ControlGroups{};
    // Which controllers follow automation mode changes; a new session starts with the
    // inputs' first two module bits (4097).
    tControllerScope AutomationScope{{4097}};
};
// The running session's references (they live in the session state).
tModuleRefs& ModuleRefs();

// ---- Channel gangs ----

// Leaves the current gang when nGang is 0 or another gang, joins nGang when it is not 0,
// then sets the pan gang and redraws the gang marks of the channel's group.
void SetGangMember(tChannel& Channel, uint8_t nGang);
// Claims gang nGang (255: the first free one) and files every module of the channel that
// gangs in its type's list of that gang.
void JoinGang(tChannel& Channel, uint8_t nGang);
void LeaveGang(tChannel& Channel);
void SwitchPanGanging(tChannel& Channel, bool PansGanged);

// Defined where a module is whole, so that a module builds each of its controllers (a console
// makes millions) without a call for it; the rare parts are calls of their own.
inline tController::tController(tModule* Module, tControllerLibrary* Definition, tChannel* ModuleChannel,
                                uint8_t EndNullingMode)
    : tRTControl(Definition, EndNullingMode), Parent(Module) {
    // Only a delay (parameter 8) of some modules takes a seed of its own.
    if (Definition && Module && Definition->ControllerID == 8) TakeDelaySeed();
    if (Lib) DefaultValue = Lib->DefaultValue;
    // Worked out aside and written once (the new controller's lines are mostly not cached yet).
    tControlID id = Module ? Module->ID : tControlID{};
    if (Lib) {
        if (Lib->BandID != 0 || id.Module == 5) id.Band = Lib->BandID;
        id.Parameter = Lib->ControllerID;
    }
    ID = id;
    if (ModuleChannel && (id.Parameter == 237 || id.Parameter >= 252)) BecomeChannelReference(*ModuleChannel);
    // The value the base started at.
    RestoreValue = Lib ? Lib->DefaultValue : 0.0f;
    if (id.ChannelType < 27 && Lib && Lib->DataType == 3) JoinMeters();
}

} // namespace zx
