#pragma once
// The fader-and-mute module of every channel with a fader: fader, mute, hard mute and solo,
// control-group contributions, talkback into outputs, channel safes, gang and multi links,
// and the fader starts (fader and mute macros, auto PFL, backstop PFL). Controller changes
// become engine messages (level, mute, trim, solo routes and coefficients) and changes of
// other modules, channels, control groups and the two solo modules.
#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Channel.h"
#include "foundation/Controller.h"
#include "foundation/Listeners.h"
#include "foundation/Module.h"
#include "modules/ModuleMachinery.h"

namespace zx {

class tListItem;

// A control-group set: bits 0..23 from "CGs A (1-24)", bits 24..47 from "CGs B (25-36)".
using tControlGroupSet = std::bitset<48>;

// The control groups that can exist (the control-group channels 0..35).
inline constexpr int32_t MaxControlGroups = 36;
// No control group selected for the join-leave switches.
inline constexpr uint8_t NoControlGroupSelected = 255;

// Fader positions of the auto-PFL rules relative to the effective backstop position.
inline constexpr int32_t AutoPFLUpperOffset = 3;
inline constexpr int32_t AutoPFLLowerOffset = 1;
// Ticks of the module service clock a lowered fader waits before its backstop solo engages.
inline constexpr int32_t BackstopTimerTicks = 2;

class tFaderModule : public tModule, public tDeferredMessageSender, public tBackstopTimed {
public:
    tFaderModule(tChannel* Channel, const tControlID& aID);
    ~tFaderModule() override;

    // Controller references, null when the definition lacks the parameter.
    tController* FaderControl = nullptr;
    tController* VCAControl = nullptr;
    tController* VCAFaderTotalControl = nullptr;
    tController* ChannelMuteControl = nullptr;
    tController* HardMuteControl = nullptr;
    tController* VCAMuteControl = nullptr;
    tController* DisplayMuteControl = nullptr;
    tController* SoloControl = nullptr;
    tController* AlternateSoloControl = nullptr;
    tController* SoloChoiceControl = nullptr;
    tController* SoloSafeControl = nullptr;
    tController* AutoPFLControl = nullptr;
    tController* StatusControl = nullptr;
    tController* GroupTouchControl = nullptr;
    tController* GangTouchControl = nullptr;
    tController* CGReadoutControl = nullptr;
    tController* TalkLevelControl = nullptr;
    tController* TalkOnControl = nullptr;
    tController* TalkDimControl = nullptr;
    tController* AuxToFadersControl = nullptr;
    tController* AuxToRotariesControl = nullptr;
    tController* MultiChannelControl = nullptr;
    std::array<tController*, 2> ChannelSetsControl{};
    std::array<tController*, 2> ControlGroupsControl{};
    // Not filled here: the channel macros are reached by parameters 215 to 218.
    std::array<tController*, 4> ChannelMacroButtons{};

    bool AutoPFLActive = false;
    bool BackstopSoloed = false;
    bool WasMuted = false;
    int32_t OriginalSoloChoice = 0;
    bool DeferFader = false;
    bool DeferMute = false;
    int32_t BackstopTimerCount = 0;

    std::string ClassName() const override { return "tFaderModule"; }

    // ---- Overrides ----
    void ResendControllers() override;
    void ControllerTouch(tController& Controller, bool Touched) override;
    tEngineHeader ResultSignalID() const override;
    void ProcessOutput(tController& Controller) override;
    void SendHardMute(bool IsMuted) override;

    // ---- Operations used elsewhere ----
    // Sends the channel's source points and gains into solo buss nSolo (0 or 1).
    void SetSoloCoefficients(int32_t nSolo, bool IsPFL) override;
    bool CanSolo() const;
    bool IsTalkValid() const;
    // Fader-start rules after a move of the fader (33) or a mute press (34) on the strip.
    // Positions are fader steps; for 34 NewPos is the mute value.
    void CheckFaderStarts(uint8_t ParameterID, int32_t OldPos, int32_t NewPos, int32_t Lower, int32_t Upper);
    void CheckBackstopPFL(int32_t OldPos, int32_t NewPos);
    void BackstopFaderTimer() override;
    // Closes every route node of the channel into both solo busses.
    void MuteSoloNodes() override;
    void CheckFullSafe();
    void SendMuteEngineMessage() override;
    void SendFaderEngineMessage() override;
    void SetControlGroups(const tControlGroupSet& NewSet, bool FromRecall, bool UpdateOption, bool Deferred);
    tControlGroupSet GetCGbits() const;

    // ---- Steps (public for the console's own callers and the tests) ----
    void SetDisplayMute();
    void SendMute();
    void SendTrimLevel();
    void SetSolo(tController& SoloController);
    void SetSoloSafe();
    bool IsSoloPFL() const;
    bool HasBussing() const;
    void SwitchFullSafe(bool IsSafe);
    void CopyAuxSafeToNodalProcessing(bool IsSafe);
    void ProcessGang(tController& GangController);
    void LinkAuxPans(bool Linked, bool Reverse, bool UpdateOption);
    void AssignAuxSendsToFaders(tController& AssignController);
    void AssignAuxSendsToMasters(tController& AssignController);
    void CheckMacros(uint8_t ParameterID, int32_t OldPos, int32_t NewPos, int32_t Lower, int32_t Upper);
    void CheckAutoPFL(uint8_t ParameterID, int32_t OldPos, int32_t NewValue, int32_t Lower, int32_t Upper);
    void SetMultiChannel();
    void ClearAuxSendsActivatedSolo();
    void SendTalkToBussParameters(tController& Controller);
    void SendTalkToDirectParameters(tController& Controller);
    // After a recalled fader, CG level, mute or CG mute change (Trigger): decides which of
    // the level and mute messages of the recall is held back.
    void SetDeferredFaderMute(const tController& Trigger);

private:
    void BindControllers();
    void ProcessFaderLevel(tController& Controller);
    void ProcessSolo(tController& Controller);
    void ProcessSoloChoice(tController& Controller);
    void ProcessJoinLeave(tController& Controller);
    void ProcessCGMute(tController& Controller);
    void ProcessSafe(tController& Controller);
    // The multi's mute tally check after "mute" (ForMute) or "hard mute" / "CGs mute".
    void CheckMultiMutes(bool ForMute);
    // Each control group of the channel's set checks its solos, then the multi's group.
    void CheckGroupSolos();
    // The route nodes of the channel into one solo buss (0 or 1), value 0 open, 1 closed.
    void SendSoloNodes(int32_t nSolo, uint32_t Value);
    // The solo controllers a backstop solo switches, each kept only while its buss is in PFL.
    std::vector<tController*> BackstopSolos() const;
    void JoinTimedBackstops();
    void LeaveTimedBackstops();
    // The channel type the module works for, and for a buss channel the type of its output.
    uint8_t ChannelKind() const;
    tControlID ParameterID(uint8_t Parameter) const;
};

// ---- Console-wide settings and state ----

struct tFaderModuleSettings {
    // The fader off position when backstop PFL is on (5..15), also the trigger of the
    // fader starts and auto PFL.
    uint8_t BackstopPosition = 6;
    // Where backstop PFL comes on (1 .. BackstopPosition - 1).
    uint8_t BackstopPFLTrigger = 3;
    // The control group the join-leave switches act on: 0..35, 255 none.
    uint8_t SelectedControlGroup = NoControlGroupSelected;
};

struct tFaderModuleGlobals {
    tFaderModuleSettings Settings;
};
tFaderModuleGlobals& FaderModuleGlobals();
tFaderModuleSettings& FaderModuleSettings();

// Options commands of the backstop: the position is clamped to 5..15 and pulls the trigger
// below it; the trigger is clamped to 1 .. position - 1.
void SetBackstopPosition(int32_t Position);
void SetBackstopPFLTrigger(int32_t Position);
// The backstop position while the console option "Backstop PFL" is on, else 0.
int32_t EffectiveBackstopPosition();

// The source point code of signal Signal of a buss Width wide (1..8) for a panned input;
// 0 outside the table.
uint16_t PanPointCode(int32_t Width, int32_t Signal);

// The control group of control-group channel Index (0..35), from the control groups' table;
// null when it does not exist.
tModule* ControlGroupModule(int32_t Index);

// A channel's fader-up macro fires when the fader crosses Upper going up, its fader-down macro
// when it crosses Lower going down (fader and external fader modules alike).
void CheckFaderLimitMacros(const tChannelRec& R, int32_t OldPos, int32_t NewPos, int32_t Lower, int32_t Upper);

// Settings back to their start-up values (tests).
void ResetFaderModuleServices();

// The aux sends went onto the faders or came off them: the master faders show their
// assignment again.
tListenerList<>& MasterFaderAssignmentChanged();
// Another controller assigns the aux sends to the masters (null: none does any more): the
// master faders show it.
tListenerList<tController*>& AuxSendsToMastersChanged();

} // namespace zx
