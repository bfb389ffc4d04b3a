#pragma once
// Control groups: the VCA and mute groups of the control-group channels ("CG") and the groups
// of the multis ("MG"). The members are the fader modules of the member channels. Each member
// channel keeps its own membership in its record and joins or leaves through its fader module,
// so the member list here is rebuilt from the channels and never stored.
#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Controller.h"
#include "foundation/Module.h"
#include "foundation/PXLists.h"
#include "modules/ModuleMachinery.h"

namespace zx {

class tControlGroup;

// The member faders of one group (not owned). An entry may be null: a place kept free for a
// member that joins at a later position; every operation skips null entries.
class tGroupMembers : public tPXList<tModule, tModule*> {
public:
    explicit tGroupMembers(tControlGroup* aParent);

    tControlGroup* Parent;   // the owning group
    // Members of a multi group muted on their own (indices 0..15).
    std::bitset<64> MGMutes;

    std::string ClassName() const override { return "tGroupMembers"; }

    // The changes the group passes on to its members. A member control that is being touched
    // is left alone (the CG level excepted); values are given as surface inputs.
    void ChangeFaderTouch(bool Touched);
    void ChangeVCAMuteValue(int32_t Value);
    void ChangeMGMuteValue(int32_t Value);
    void ChangeSoloValue(int32_t Value);
    void ChangeFaderdB(float dBrel);
    void ChangeTrimdB(float dBrel);
    void ChangeAuxdB(float dBrel);

    // The members as they are now (null entries left out).
    std::vector<tModule*> Present() const;
    // Puts Member (or null) at Index, which must exist.
    void SetItem(int32_t Index, tModule* Member);
    void InsertAt(int32_t Index, tModule* Member);
    void RemoveAt(int32_t Index);
};

class tControlGroup : public tModule, public tBackstopTimed {
public:
    tControlGroup(tChannel* Channel, const tControlID& aID);
    ~tControlGroup() override;

    std::unique_ptr<tGroupMembers> GroupMembers;

    // Controller references, null when the definition lacks the parameter.
    tController* FaderControl = nullptr;              // 33 "fader"
    tController* MuteControl = nullptr;               // 34 "mute"
    tController* SoloControl = nullptr;               // 3 "solo"
    tController* AuxSendControl = nullptr;            // 30 "aux send"
    tController* AuxSendEnableControl = nullptr;      // 29 "aux send enable"
    tController* StatusControl = nullptr;             // 253 "status"
    tController* JoinControl = nullptr;               // 23 "join-leave"
    tController* AutoMuteControl = nullptr;           // 22 "auto-mute"
    tController* PostFaderControl = nullptr;          // 25 "mode": 0 faders, 1 CG level, 2 off
    tController* AutoPFLControl = nullptr;            // 26 "fader PFL" (multis)
    tController* GroupTouchControl = nullptr;         // 18 "group touch"
    tController* MembersTallyControl = nullptr;       // 31 "members tally"
    tController* MemberMutesTallyControl = nullptr;   // 28 "member mutes tally" (multis)
    std::array<tController*, 2> ChannelSetsControl{}; // 239 "Sets", bands 0 and 1

    // Declared with the group; not used by its operations.
    uint8_t JoinLeaveNotified = 0;
    tModule* AutomationModule = nullptr;

    bool AutoPFLActive = false;
    bool BackstopSoloed = false;
    int32_t BackstopTimerCount = 0;

    std::string ClassName() const override { return "tControlGroup"; }

    // ---- Overrides ----
    void ControllerTouch(tController& Controller, bool Touched) override;
    void ProcessOutput(tController& Controller) override;
    int32_t MemberCount() const override;
    tModule* Member(int32_t Index) const override;
    void JoinAt(tModule& FaderModule, int32_t Index) override;
    void Leave(tModule& FaderModule) override;
    void BackstopFaderTimer() override;

    // ---- Operations used elsewhere ----
    void Join(tModule& FaderModule);
    // Every member leaves through its own membership controller.
    void ClearMembers();
    // Members that are not buss channels.
    int32_t VisibleMemberCount() const;
    void CheckSolos() override;
    void CheckMGMutes(tModule& FaderModule) override;
    void CheckFlashingMute() override;
    void TallyMembers();
    void TallyMemberMutes() override;
    void SwitchAuxSend() override;
    void GangMultiFader(float dBrel);
    void GangMultiMute();
    // Fader-start rules after a move of the group fader (33) or a mute press (34) on the strip.
    // Positions are fader steps; for 34 NewPos is the mute value.
    void CheckFaderStarts(uint8_t ParameterID, int32_t OldPos, int32_t NewPos, int32_t Lower, int32_t Upper);
    void CheckMacros(uint8_t ParameterID, int32_t OldPos, int32_t NewPos, int32_t Lower, int32_t Upper);
    void CheckAutoPFL(uint8_t ParameterID, int32_t OldPos, int32_t NewValue, int32_t Lower, int32_t Upper);
    void CheckBackstopPFL(int32_t OldPos, int32_t NewPos);

    // The group of a multi (channel type 18), else a control group (channel type 10).
    bool IsMulti() const { return ID.ChannelType == ctMultis; }
    // Whether any member is listed.
    bool HasMembers() const;

private:
    void BindControllers();
    void ProcessGroupFader(tController& Controller);
    void ProcessModeChange(tController& Controller);
    void ProcessJoinLeave(tController& Controller);
    void ProcessSolo(tController& Controller);
    void ProcessMute(tController& Controller);
    // The ganged fader modules of the first member that are in no multi.
    std::vector<tModule*> GangedOutsideMultis() const;
    void JoinTimedBackstops();
    void LeaveTimedBackstops();
};

} // namespace zx
