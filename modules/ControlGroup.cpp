/*
 * Lets one group's fader, mute, solo and aux send act on a list of member fader modules, for
 * control groups and for multis. A change of a group control arrives in ProcessOutput, which works
 * out a value or a dB difference and passes it to the member list; the list then gives it to the
 * members as surface input, marked with change bits that tell where it came from. Joining and
 * leaving keep the group's solo, tallies and fader touch in step. Fader and mute movements also
 * drive macros, automatic PFL and a timed backstop PFL. Groups find each other through a shared
 * table that they enter on construction and leave on destruction.
 */
#include "modules/ControlGroup.h"

#include <algorithm>

#include "foundation/AutomationServices.h"
#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/ConsoleLockCalls.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Gangs.h"
#include "foundation/MacroCalls.h"
#include "foundation/RTControls.h"
#include "foundation/SessionServices.h"
#include "modules/FaderModule.h"
#include "modules/ModuleSurfaceCalls.h"

namespace zx {

namespace {

// Changes bits read and set here.
constexpr uint16_t chPending = 0x0001;        // bit 0: an input waits
constexpr uint16_t chInternal = 0x0010;       // bit 4: made by another module
constexpr uint16_t chRecalled = 0x0200;       // bit 9: made by a recall
constexpr uint16_t chByGang = 0x0400;         // bit 10
constexpr uint16_t chLevelSet = 0x0800;       // bit 11
constexpr uint16_t chUpdateOption = 0x4000;   // bit 14
constexpr uint16_t chNoGang = 0x8000;         // bit 15

// Parameters of a member's fader module.
constexpr uint8_t pCGLevel = 1;
constexpr uint8_t pHardMute = 2;
constexpr uint8_t pSolo = 3;
constexpr uint8_t pMembership = 4;   // band 0 groups 1..24, band 1 groups 25..36
constexpr uint8_t pSoloChoice = 11;
constexpr uint8_t pGroupTouch = 18;
constexpr uint8_t pCGMute = 28;
constexpr uint8_t pFader = 33;
constexpr uint8_t pMute = 34;
constexpr uint8_t pMulti = 231;
// Of an aux send.
constexpr uint8_t pSendLevel = 1;
constexpr uint8_t pKlangMode = 11;
constexpr uint8_t pKlangLevel = 12;
// Of a solo module.
constexpr uint8_t pSoloClear = 3;
constexpr uint8_t pSoloSingle = 5;

// At or below this level a fader counts as off, and ProcessGroupFader then updates the status
// tally.
constexpr float FaderOff = -150.0f;
constexpr float AuxSendAway = -18.0f;
constexpr uint32_t Mask24 = 0xFFFFFF;
// The console lock's section of the control-group selection.
constexpr int32_t JoinLeaveSection = 4;
constexpr uint8_t LockLiveSecurity = 1;
constexpr float JoinLeaveSelected = 128.0f;
// Only the first 16 places of a multi have a remembered mute; members further back follow the
// group without that exception.
constexpr int32_t MGMuteIndices = 16;

// A missing control counts as off, so callers need no null test of their own.
bool On(const tController* c) { return c && c->OutputValue != 0; }
int32_t ControlGroupNow() { return TransportState().Timecode.load(); }

// Looks on the module's own band and accepts a null module, which lets lookups be chained without
// a test in between.
tController* Control(const tModule* m, uint8_t Parameter) { return m ? m->FindController(m->ID.Band, Parameter) : nullptr; }

const tConsoleRec& Rec() { return ConsoleMapGlobals().ConsoleRec; }
// "Auto Fader PFL Mode": on + off (set) or off only.
bool AutoPFLOnAndOff() { return (Rec().MiscOptions & 0x0020) != 0; }
bool BroadcastMode() { return ConsoleMapGlobals().BroadcastFlag; }
bool IsInputType(uint8_t t) { return t >= ctInputs && t <= 4; }

// The channel type a member stands on.
uint8_t KindOf(const tModule& m) {
    const tChannel* ch = m.Channel();
    return ch ? ch->ChannelGroup() : m.ID.ChannelType;
}

// The update option: some screen has it on while the console's option-all setting is on.
bool UpdateOptionActive() { return ControllerSettings().OptionAll && ModuleSurfaceCalls().ScreenUpdateOptionOn(); }
uint16_t UpdateOptionBits() { return UpdateOptionActive() ? chUpdateOption : 0; }

// A surface input to a member control that is not being touched, with the given change bits.
void Give(tController* c, float Value, uint16_t Bits) {
    // A control under the user's hand wins over the group and is left alone. For the others the
    // bits are set before the input, so that its processing can already see them.
    if (!c || c->Touched()) return;
    c->Changes |= Bits;
    c->SurfaceInput(ControlGroupNow(), Value);
}

// The aux master whose sends are on the faders now; null when none.
tController* AuxOnFaders() {
    tController* c = ModuleRefs().AuxSendsToFadersController;
    return On(c) ? c : nullptr;
}

// The console lock allows the control-group selection; a refusal shows its warning.
bool SelectionAllowed(tController& Controller) {
    // The lock is asked only in its live security state; in other states the selection is allowed
    // straight away.
    if (ControllerSettings().ConsoleLockState != LockLiveSecurity) return true;
    return ConsoleLockCalls().CheckLiveSecurity(&Controller, JoinLeaveSection, ControllerSettings().WarningScreenIndex);
}

// A counter that readers of the group compare: the next value plus one, as a 16-bit word.
void BumpCounter(tController* c) {
    if (!c) return;
    // 65535 wraps to 0, so readers should compare for a difference and not for a larger number.
    const int32_t n = (RoundValue(c->NextValue) + 1) & 0xFFFF;
    c->SetOutputValue(true, true, static_cast<float>(n));
}

} // namespace

// ==== Members ====

tGroupMembers::tGroupMembers(tControlGroup* aParent) : tPXList<tModule, tModule*>(8, "GroupMembers"), Parent(aParent) {
    // The list only refers to the fader modules; it must not free them when places are removed or
    // the group goes away.
    AutoFree = false;
}

// Returns a copy without the empty places, so a loop over it is not upset when handling one member
// changes the list itself.
std::vector<tModule*> tGroupMembers::Present() const {
    std::vector<tModule*> list;
    for (tModule* m : *this)
        if (m) list.push_back(m);
    return list;
}

void tGroupMembers::SetItem(int32_t Index, tModule* Member) {
    // The place has to exist: at() throws for an index outside the list, whereas RemoveAt ignores
    // one.
    FItems.at(static_cast<size_t>(Index)) = Member;
    MarkChanged();
}

void tGroupMembers::InsertAt(int32_t Index, tModule* Member) { Insert(Index, Member); }

void tGroupMembers::RemoveAt(int32_t Index) {
    if (Index < 0 || Index >= Count()) return;
    // Later members move up one place. Use SetItem with null to empty a place and keep the others
    // where they are.
    FItems.erase(FItems.begin() + Index);
    MarkChanged();
}

void tGroupMembers::ChangeFaderTouch(bool Touched) {
    const float t = Touched ? 1.0f : 0.0f;
    for (tModule* m : Present()) {
        Give(Control(m, pGroupTouch), t, 0);
        // Colour 3 marks the members while the group fader is held, and 0 takes the mark off
        // again.
        if (tChannel* ch = m->Channel()) SetNameColour(*ch, 3 * (Touched ? 1 : 0));
    }
}

void tGroupMembers::ChangeVCAMuteValue(int32_t Value) {
    for (tModule* m : Present()) {
        tController* cgMute = Control(m, pCGMute);
        if (!cgMute) continue;
        // Worked out per member, because one member may be held muted by another group while the
        // next one is free to open.
        int32_t w = Value;
        // A member stays muted while another group of its channel is muted.
        const tChannel* ch = m->Channel();
        if (Value == 0 && On(cgMute) && ch)
            for (int32_t i = 0; i < MaxControlGroups; ++i) {
                if (!ch->DataRec.ControlGroups.test(size_t(i))) continue;
                const tModule* g = ControlGroupModule(i);
                // Say a channel is in groups 2 and 5 and both are muted. When 2 unmutes, 5 is
                // still on, so w becomes 1, equals the present value, and nothing is sent.
                if (g && g != Parent && On(Control(g, pMute))) w = 1;
            }
        if (RoundValue(cgMute->NextValue) != w) Give(cgMute, static_cast<float>(w), chInternal);
    }
}

void tGroupMembers::ChangeMGMuteValue(int32_t Value) {
    // Walks the places and not Present(), because the remembered mutes are kept by place number
    // and empty places have to count.
    for (int32_t i = 0; i < Count(); ++i) {
        tController* mute = Control(Items(i), pMute);
        if (!mute || RoundValue(mute->NextValue) == Value) continue;
        // Members muted on their own stay muted when the group unmutes.
        if (Value == 0 && i < MGMuteIndices && MGMutes.test(size_t(i))) continue;
        Give(mute, static_cast<float>(Value), chInternal);
    }
}

void tGroupMembers::ChangeSoloValue(int32_t Value) {
    const std::vector<tModule*> members = Present();
    if (Value != 0) {
        // A solo buss in single mode that a member feeds drops its active solos first.
        bool feeds[2] = {false, false};
        for (tModule* m : members) {
            if (!Control(m, pSolo)) continue;
            const tController* choice = Control(m, pSoloChoice);
            // The choice 0 feeds the first solo bus, 1 the second and 2 both; a member without the
            // control counts as 0.
            const int32_t c = choice ? RoundValue(choice->OutputValue) : 0;
            feeds[0] = feeds[0] || c == 0 || c == 2;
            feeds[1] = feeds[1] || c == 1 || c == 2;
        }
        for (int32_t k = 0; k < 2; ++k) {
            const tModule* solo = ModuleRefs().SoloModules[size_t(k)];
            if (!feeds[k] || !solo || !On(Control(solo, pSoloSingle))) continue;
            // Has to happen before the members are soloed below, or it would clear the solos this
            // call has just set.
            if (tController* clear = Control(solo, pSoloClear)) clear->DirectInput(ControlGroupNow(), 0.0f);
        }
    }
    for (tModule* m : members) {
        tController* solo = Control(m, pSolo);
        // Members already at the value are skipped, so they do not run through their solo handling
        // again.
        if (solo && RoundValue(solo->NextValue) != Value) Give(solo, static_cast<float>(Value), chInternal);
    }
}

void tGroupMembers::ChangeFaderdB(float dBrel) {
    // A change of nothing ends here, before members receive inputs that would only mark their
    // controls as changed.
    if (dBrel == 0) return;
    const uint16_t bits = chInternal | UpdateOptionBits();
    for (tModule* m : Present()) {
        tController* fader = Control(m, pFader);
        // Adds a difference instead of setting a level, so the balance between members stays: a
        // group move of +3 dB takes members at -20 and -8 to -17 and -5. Faders playing automation
        // are left to it.
        if (fader && fader->AutoMode != amPlay) Give(fader, fader->NextValue + dBrel, bits);
    }
}

void tGroupMembers::ChangeTrimdB(float dBrel) {
    if (dBrel == 0) return;
    for (tModule* m : Present())
        if (tController* level = Control(m, pCGLevel)) {
            // Does not go through Give, so a touched level moves too. ProcessModeChange later
            // takes back the same amount from each member, and a member skipped here would end up
            // off by it.
            level->Changes |= chInternal;
            level->SurfaceInput(ControlGroupNow(), level->NextValue + dBrel);
        }
}

void tGroupMembers::ChangeAuxdB(float dBrel) {
    const tController* master = AuxOnFaders();
    if (dBrel == 0 || !master) return;
    // The master's channel number also picks the send on each member channel.
    const uint8_t aux = master->ID.Channel;
    const tConsole* console = Console();
    const bool klang = console && console->IsKlangEnabled() && !console->IsKlangBypassed();
    const uint16_t bits = chInternal | UpdateOptionBits();
    for (tModule* m : Present()) {
        tChannel* ch = m->Channel();
        if (!ch) continue;
        const uint8_t t = ch->ChannelGroup();
        // Group outputs and busses take part only when their aux sends to faders are enabled;
        // other types apart from inputs are passed over.
        if (!IsInputType(t) && !((t == ctGroupOutputs || t == ctBusses) && IsAuxToFadersEnabled(*ch))) continue;
        const tModule* send = ch->FindModule(mtAuxSend, aux);
        if (!send) continue;
        const tController* mode = Control(send, pKlangMode);
        const bool toKlang = klang && mode && RoundValue(mode->OutputValue) != 0;
        // While Klang is enabled and not bypassed, a send whose mode is not 0 is moved on its
        // Klang level instead of its normal one.
        tController* level = Control(send, toKlang ? pKlangLevel : pSendLevel);
        if (level) Give(level, level->NextValue + dBrel, bits);
    }
}

// ==== The group ====

tControlGroup::tControlGroup(tChannel* Channel, const tControlID& aID)
    : tModule(Channel, aID), GroupMembers(std::make_unique<tGroupMembers>(this)) {
    BindControllers();
    // Only groups on control-group channels with a number inside the table are entered; others
    // work without being found by ControlGroupModule.
    if (ID.ChannelType == ctControlGroups && ID.Channel < MaxControlGroups)
        ModuleRefs().ControlGroups[ID.Channel] = this;
}

tControlGroup::~tControlGroup() {
    // Only the entry that names this group is cleared: a group of a session state that was
    // swapped out leaves the running one alone.
    if (ID.ChannelType == ctControlGroups && ID.Channel < MaxControlGroups) {
        tModule*& entry = ModuleRefs().ControlGroups[ID.Channel];
        if (entry == this) {
            entry = nullptr;
            // The selection must not go on naming a group that no longer exists, or the next
            // selection would look for it.
            uint8_t& selected = FaderModuleSettings().SelectedControlGroup;
            if (selected == ID.Channel) selected = NoControlGroupSelected;
        }
    }
    // Other holders drop their references while the module is still whole; the member list is
    // released after that.
    ForgetModuleReferences(*this);
    GroupMembers.reset();
}

void tControlGroup::BindControllers() {
    struct tBinding {
        uint8_t Parameter;
        tController* tControlGroup::*Field;
    };
    // Pairs a parameter number with the field that holds its control, so a new control needs just
    // one more row. Fields without a matching control keep the value they started with.
    static constexpr tBinding kBindings[] = {
        {33, &tControlGroup::FaderControl},
        {34, &tControlGroup::MuteControl},
        {3, &tControlGroup::SoloControl},
        {30, &tControlGroup::AuxSendControl},
        {29, &tControlGroup::AuxSendEnableControl},
        {253, &tControlGroup::StatusControl},
        {23, &tControlGroup::JoinControl},
        {22, &tControlGroup::AutoMuteControl},
        {25, &tControlGroup::PostFaderControl},
        {26, &tControlGroup::AutoPFLControl},
        {18, &tControlGroup::GroupTouchControl},
        {31, &tControlGroup::MembersTallyControl},
        {28, &tControlGroup::MemberMutesTallyControl},
    };
    for (tController* c : *this) {
        const uint8_t p = c->ID.Parameter;
        // This parameter comes once per band, for two bands, so it fills an array and cannot be a
        // row of the table.
        if (p == 239) {
            if (c->ID.Band <= 1) ChannelSetsControl[c->ID.Band] = c;
            continue;
        }
        for (const tBinding& b : kBindings)
            if (b.Parameter == p) {
                this->*(b.Field) = c;
                break;
            }
    }
}

// Looks for a real member: a list made up of empty places has a count but no members.
bool tControlGroup::HasMembers() const {
    return std::any_of(GroupMembers->begin(), GroupMembers->end(), [](const tModule* m) { return m != nullptr; });
}

// Counts places, empty ones included, and so gives the range of indices for Member rather than the
// number of faders.
int32_t tControlGroup::MemberCount() const { return GroupMembers->Count(); }

tModule* tControlGroup::Member(int32_t Index) const {
    // Null stands both for an index outside the list and for an empty place.
    return (Index >= 0 && Index < GroupMembers->Count()) ? GroupMembers->Items(Index) : nullptr;
}

int32_t tControlGroup::VisibleMemberCount() const {
    int32_t n = 0;
    for (tModule* m : GroupMembers->Present())
        if (KindOf(*m) != ctBusses) ++n;
    return n;
}

// ==== Membership ====

void tControlGroup::Join(tModule& FaderModule) {
    GroupMembers->Add(&FaderModule);
    CheckSolos();
    TallyMembers();
    // A fader that joins while the group fader is held has to learn of the touch, which went to
    // the members before it came.
    if (FaderControl && FaderControl->Touched()) GroupMembers->ChangeFaderTouch(true);
}

void tControlGroup::JoinAt(tModule& FaderModule, int32_t Index) {
    tGroupMembers& list = *GroupMembers;
    // A negative index means the end of the list. Joining at place 4 of a list with two members
    // fills places 2 and 3 with nulls, so that the new member really stands at 4.
    if (Index < 0) Index = list.Count();
    // A member is listed once: a move to another place leaves its old place empty.
    for (int32_t i = 0; i < list.Count(); ++i)
        if (i != Index && list.Items(i) == &FaderModule) list.SetItem(i, nullptr);
    while (list.Count() < Index) list.Add(nullptr);
    // With A, B and C listed, moving A to place 3 has emptied place 0 above and appends A here,
    // giving an empty place, B, C and A.
    if (Index == list.Count()) list.Add(&FaderModule);
    else if (list.Items(Index) == nullptr || list.Items(Index) == &FaderModule) list.SetItem(Index, &FaderModule);
    // Another member holds the place: it is kept, behind the new one.
    else list.InsertAt(Index, &FaderModule);
    CheckSolos();
    TallyMembers();
    if (FaderControl && FaderControl->Touched()) GroupMembers->ChangeFaderTouch(true);
}

void tControlGroup::Leave(tModule& FaderModule) {
    tGroupMembers& list = *GroupMembers;
    const int32_t i = list.IndexOf(&FaderModule);
    // A module that is not a member changes nothing, so leaving twice does no harm.
    if (i < 0) return;
    const bool touched = FaderControl && FaderControl->Touched();
    // The leaving member loses the touch; the others get it back.
    if (touched) list.ChangeFaderTouch(false);
    // Found before the touch was released, so the index still has to be right here: releasing the
    // touch must not reorder the list.
    list.RemoveAt(i);
    CheckSolos();
    TallyMembers();
    if (touched) list.ChangeFaderTouch(true);
}

void tControlGroup::ClearMembers() {
    tGroupMembers& list = *GroupMembers;
    const uint8_t index = ID.Channel;
    // Takes the first place again and again instead of counting up, because clearing a membership
    // may remove the member from this list on the way. Each pass shortens the list by at least
    // one.
    while (list.Count() > 0) {
        tModule* m = list.Items(0);
        if (!m) {
            list.RemoveAt(0);
            continue;
        }
        if (!IsMulti()) {
            // The groups are spread over two membership words of 24 bits: index 30 is band 1 (30 /
            // 24), bit 6 (30 % 24).
            if (tController* member = m->FindController(static_cast<uint8_t>(index / 24), pMembership)) {
                const uint32_t mask = static_cast<uint32_t>(SingleBits(member->NextValue)) & Mask24;
                const uint32_t without = mask & ~(1u << (index % 24));
                // Writes the word back with this group's bit cleared, so the fader's other
                // memberships stay.
                member->SetFromSurfaceNow(false, BitsSingle(static_cast<int32_t>(without)));
            }
        } else if (tController* multi = Control(m, pMulti)) {
            multi->SetFromSurfaceNow(false, 0.0f);
        }
        // A member whose own membership did not name this group is taken off all the same.
        if (list.Count() > 0 && list.Items(0) == m) list.RemoveAt(0);
    }
    // Done once at the end, after the last member has gone, so the solo ends at 0 and the tallies
    // show the empty group.
    TallyMembers();
    CheckSolos();
}

// ==== Tallies and checks ====

void tControlGroup::CheckSolos() {
    if (!SoloControl) return;
    bool any = false, same = true;
    float common = 0;
    for (tModule* m : GroupMembers->Present()) {
        const tController* solo = Control(m, pSolo);
        if (!solo) continue;
        // The first member with a solo control sets the value the others are compared with. Two
        // members at 1 give 1; one at 1 and one at 0 give 0, as does a group without solos.
        if (!any) common = solo->OutputValue;
        else if (solo->OutputValue != common) same = false;
        any = true;
    }
    const float v = (any && same) ? common : 0.0f;
    // Only the group's own solo control is brought into line here; the members keep theirs.
    SoloControl->SetOutputValue(true, (SoloControl->Changes & chPending) == 0, v);
}

void tControlGroup::CheckMGMutes(tModule& FaderModule) {
    const int32_t i = GroupMembers->IndexOf(&FaderModule);
    if (i < 0) return;
    // Remembers by place whether the member is muted, which ChangeMGMuteValue reads when the group
    // unmutes.
    if (i < MGMuteIndices) GroupMembers->MGMutes.set(size_t(i), On(Control(&FaderModule, pMute)));
    // While the group is muted, the check also counts the mute tally for a multi, so the tally is
    // called directly only in the other case.
    if (MuteControl && MuteControl->NextValue != 0) CheckFlashingMute();
    else TallyMemberMutes();
}

void tControlGroup::CheckFlashingMute() {
    // The mute flashes when the group is muted but at least one member can still be heard.
    bool unmuted = false;
    for (tModule* m : GroupMembers->Present()) {
        if (!IsMulti()) {
            const tController* cgMute = Control(m, pCGMute);
            unmuted = unmuted || (cgMute && cgMute->NextValue == 0);
        } else {
            // A multi's member has three ways to be muted; it counts as open only when all three
            // are 0.
            float sum = 0;
            for (uint8_t p : {pMute, pHardMute, pCGMute})
                if (const tController* c = Control(m, p)) sum += c->NextValue;
            unmuted = unmuted || sum == 0;
        }
    }
    if (MuteControl) MuteControl->SetFlashing(unmuted);
    if (IsMulti()) TallyMemberMutes();
}

// Tells readers that the membership changed: the status goes out and the counter moves on, even
// when the number of members is the same as before.
void tControlGroup::TallyMembers() {
    if (StatusControl) StatusControl->StoreTallyOutput(true);
    BumpCounter(MembersTallyControl);
    if (IsMulti()) TallyMemberMutes();
}

void tControlGroup::TallyMemberMutes() { BumpCounter(MemberMutesTallyControl); }

void tControlGroup::SwitchAuxSend() {
    if (!AuxSendControl) return;
    bool sends = false;
    for (tModule* m : GroupMembers->Present()) {
        const uint8_t t = KindOf(*m);
        // One member of a type that can have sends is enough to bring the control to 0; without
        // any, it rests at -18.
        sends = sends || IsInputType(t) || t == ctGroupOutputs || t == ctBusses;
    }
    const float v = sends ? 0.0f : AuxSendAway;
    AuxSendControl->SetOutputValue(true, true, v);
    // The next move counts from here.
    AuxSendControl->PrevOutputValue = v;
}

std::vector<tModule*> tControlGroup::GangedOutsideMultis() const {
    std::vector<tModule*> list;
    // The gang is read from the first place only, so with that place empty no gang is found.
    const tModule* first = GroupMembers->Count() > 0 ? GroupMembers->Items(0) : nullptr;
    if (!first || !first->GangedModules) return list;
    for (tModule* m : *first->GangedModules) {
        const tChannel* ch = m ? m->Channel() : nullptr;
        // Channels that belong to a multi are left out; the rest of the gang is moved by the two
        // functions below.
        if (ch && ch->DataRec.MultiChannelID == 0) list.push_back(m);
    }
    return list;
}

void tControlGroup::GangMultiFader(float dBrel) {
    for (tModule* m : GangedOutsideMultis()) {
        tController* fader = Control(m, pFader);
        // The gang mark tells the receiving fader where the change came from, and a fader that
        // plays automation keeps its own course.
        if (fader && fader->AutoMode != amPlay) Give(fader, fader->NextValue + dBrel, chByGang);
    }
}

void tControlGroup::GangMultiMute() {
    if (!MuteControl) return;
    const float v = MuteControl->OutputValue;
    for (tModule* m : GangedOutsideMultis()) {
        tController* mute = Control(m, pMute);
        // Mutes already in the group's state get no input.
        if (mute && mute->AutoMode != amPlay && mute->NextValue != v) Give(mute, v, chByGang);
    }
}

// ==== Touch ====

void tControlGroup::ControllerTouch(tController& Controller, bool Touched) {
    if (&Controller == FaderControl) {
        // The touch bit is set before the members are told, so anything that asks whether the
        // group fader is held gets the new answer.
        if (Touched) Controller.States |= rsTouched;
        else Controller.States &= static_cast<uint8_t>(~rsTouched);
        if (!HasMembers()) {
            // Without members there is nothing to hold, so the group touch is forced to 0 even on
            // a press.
            if (GroupTouchControl) GroupTouchControl->SurfaceInput(ControlGroupNow(), 0.0f);
        } else {
            if (GroupTouchControl) GroupTouchControl->SurfaceInput(ControlGroupNow(), Touched ? 1.0f : 0.0f);
            GroupMembers->ChangeFaderTouch(Touched);
            if (tChannel* ch = Channel()) SetNameColour(*ch, Touched ? 4 : 0);
        }
    }
    tModule::ControllerTouch(Controller, Touched);
}

// ==== Controller changes ====

void tControlGroup::ProcessOutput(tController& Controller) {
    tController& c = Controller;
    tChannel* ch = Channel();
    switch (c.ID.Parameter) {
        case 3: ProcessSolo(c); break;
        case 20:
            if (ch) ch->DataRec.MultiModulesOnTop = static_cast<uint32_t>(SingleBits(c.OutputValue));
            break;
        case 23:
            if (!IsMulti()) ProcessJoinLeave(c);
            break;
        case 25:
            if (!IsMulti()) ProcessModeChange(c);
            break;
        case 26:
            // Switching automatic PFL on checks the present mute and fader position at once,
            // through the mute path, instead of waiting for the next movement.
            AutoPFLActive = c.OutputValue != 0;
            if (AutoPFLActive) {
                const int32_t b = EffectiveBackstopPosition();
                CheckAutoPFL(34, 0, MuteControl ? RoundValue(MuteControl->OutputValue) : 0, b + AutoPFLLowerOffset,
                             b + AutoPFLUpperOffset);
            }
            break;
        case 29:
            // Whatever aux is on the faders now is switched off; without one, nothing happens.
            if (tController* assign = ModuleRefs().AuxSendsToFadersController) assign->DirectInput(ControlGroupNow(), 0.0f);
            break;
        case 30:
            // With no aux on the faders, or when the level was set and not moved, the control goes
            // back to its resting value. Otherwise the members get the difference.
            if (!AuxOnFaders() || (c.Changes & chLevelSet)) SwitchAuxSend();
            else GroupMembers->ChangeAuxdB(c.OutputValue - c.PrevOutputValue);
            break;
        case 33: ProcessGroupFader(c); break;
        case 34: ProcessMute(c); break;
        case 239:
            if (ch) {
                auto mask = [](const tController* s) {
                    // The control carries 24 group bits; a missing control gives an empty mask.
                    return s ? static_cast<uint32_t>(SingleBits(s->OutputValue)) & Mask24 : 0u;
                };
                ch->DataRec.ChannelSets = mask(ChannelSetsControl[0]) | (mask(ChannelSetsControl[1]) << 24);
            }
            break;
        case 240:
            if (ch) {
                ch->DataRec.SnapshotSafe.reset();
                // The reset clears the other bits first, so the group's protection is held by bit
                // 240 alone.
                ch->DataRec.SnapshotSafe.set(240, c.OutputValue != 0);
                SetNameColour(*ch, 0);
            }
            if (StatusControl) StatusControl->StoreTallyOutput(true);
            break;
        default: break;
    }
}

void tControlGroup::ProcessSolo(tController& Controller) {
    tController& c = Controller;
    if (HasMembers()) GroupMembers->ChangeSoloValue(RoundValue(c.OutputValue));
    // A group without members has nothing to solo.
    else c.SetOutputValue(true, false, 0.0f);
    // A solo worked by hand takes over from automatic PFL. Switched on, it leaves the automatic
    // active only in the mode that just switches off; switched off, it lets the automatic follow
    // its own control again.
    if (c.Touched() && AutoPFLControl) AutoPFLActive = On(&c) ? !AutoPFLOnAndOff() : On(AutoPFLControl);
}

void tControlGroup::ProcessMute(tController& Controller) {
    tController& c = Controller;
    if (HasMembers()) {
        // A control group mutes its members through their separate group mute; a multi works on
        // their own mutes, which a recall restores by itself.
        if (!IsMulti()) {
            GroupMembers->ChangeVCAMuteValue(RoundValue(c.Value));
        } else if (!(c.Changes & chRecalled)) {
            GroupMembers->ChangeMGMuteValue(RoundValue(c.Value));
            const tModule* first = GroupMembers->Count() > 0 ? GroupMembers->Items(0) : nullptr;
            // The no-gang mark stops the change from being passed on to the gang again.
            if (!(c.Changes & chNoGang) && first && first->GangedModules) GangMultiMute();
        }
    }
    if (On(&c)) {
        // Runs after the members have received the mute, so the flashing shows the state they
        // ended up in.
        CheckFlashingMute();
    } else {
        c.SetFlashing(false);
        if (IsMulti()) TallyMemberMutes();
    }
    if (StatusControl) StatusControl->StoreTallyOutput(true);
}

void tControlGroup::ProcessGroupFader(tController& Controller) {
    tController& c = Controller;
    const tController* mode = PostFaderControl;
    // Mode 2: the group fader does nothing and cannot be moved.
    if (mode && RoundValue(mode->NextValue) == 2) {
        // Puts the previous value back, which undoes the move, and returns before any difference
        // reaches the members.
        c.SetOutputValue(true, true, c.PrevOutputValue);
        return;
    }
    // Members follow the difference: from -10 to -7 is +3 dB for each of them, wherever they
    // stand.
    const float d = c.OutputValue - c.PrevOutputValue;
    if (!(c.Changes & chLevelSet)) {
        // Any mode other than 0 moves the members' trim level, and mode 0 or a missing mode
        // control moves their faders.
        if (mode && RoundValue(mode->Value) != 0) GroupMembers->ChangeTrimdB(d);
        // A recalled group fader leaves the member faders alone: they are recalled themselves.
        else if (!(c.Changes & chRecalled)) GroupMembers->ChangeFaderdB(d);
    }
    if (IsMulti() && !(c.Changes & chNoGang)) {
        const tModule* first = GroupMembers->Count() > 0 ? GroupMembers->Items(0) : nullptr;
        if (first && first->GangedModules) GangMultiFader(d);
    }
    // In relative trim the output becomes the offset from the null point laid on the stored level:
    // an output of -4 with a null point of -10 and a level of -12 gives -6. The members already
    // got d, worked out before this.
    if ((c.AutoMode == amRecord || c.AutoMode == amNulling) && RTControls().Options.RelativeTrim && c.RelTrim())
        c.OutputValue = c.OutputValue - c.NullPoint + c.DBValue;
    // Tests both ends of the move, so the tally goes out on reaching the off level and on leaving
    // it.
    if ((c.OutputValue <= FaderOff || c.PrevOutputValue <= FaderOff) && StatusControl)
        StatusControl->StoreTallyOutput(false);
}

void tControlGroup::ProcessModeChange(tController& Controller) {
    tController& c = Controller;
    tController* fader = FaderControl;
    if (!fader) return;
    const bool relTrim = RTControls().Options.RelativeTrim && fader->RelTrim();
    const uint8_t am = fader->AutoMode;
    // What the group fader adds to its members at present. At -6, a change from mode 0 to 1 raises
    // the member faders by 6 and lowers their trims by 6, so their sum stays the same.
    float level = fader->OutputValue;
    // While relative trim is at work, only the offset from the null point counts as the group's
    // contribution.
    if (relTrim && (am == amReady || am == amRecord || am == amNulling)) level = fader->OutputValue - fader->NullPoint;
    const bool recalled = (c.Changes & chRecalled) != 0;
    tGroupMembers& members = *GroupMembers;
    // The old mode's contribution is taken back ...
    switch (RoundValue(c.PrevOutputValue)) {
        case 1: members.ChangeTrimdB(-level); break;
        case 2:
            if (relTrim) {
                // Coming out of mode 2, the fader goes back to its null point and the level to 0,
                // so the new mode adds nothing.
                fader->SetOutputValue(true, true, fader->NullPoint);
                level = 0;
            }
            break;
        case 0:
            // On a recall the member faders get values of their own, so neither taking back nor
            // giving applies to them. The trim level is adjusted in any case.
            if (!recalled) members.ChangeFaderdB(-level);
            break;
        default: break;
    }
    // ... and the new one's given.
    switch (RoundValue(c.Value)) {
        case 0:
            if (!recalled) members.ChangeFaderdB(level);
            break;
        case 1: members.ChangeTrimdB(level); break;
        // In mode 2 the group adds nothing, so its fader is parked at 0 dB.
        case 2: fader->SetOutputValue(true, true, 0.0f); break;
        default: break;
    }
}

void tControlGroup::ProcessJoinLeave(tController& Controller) {
    tController& c = Controller;
    const uint8_t group = c.ID.Channel;
    uint8_t& selected = FaderModuleSettings().SelectedControlGroup;
    float v;
    // Pressing the selected group again deselects it. A refusal by the lock takes the same branch,
    // which clears this control but leaves another group's selection standing.
    if (selected != group && SelectionAllowed(c)) {
        v = JoinLeaveSelected;
        // One group can be selected at a time, so the control of the one before is switched off.
        if (tModule* before = ControlGroupModule(selected))
            if (tController* other = Control(before, 23); other && other != &c) other->SetOutputValue(true, true, 0.0f);
        selected = group;
        ModuleSurfaceCalls().SwitchFadersToControlGroupJoin();
    } else {
        v = 0;
        if (selected == group) selected = NoControlGroupSelected;
        ModuleSurfaceCalls().RestoreFadersFromControlGroupJoin();
    }
    // Sets the three values directly, so the control shows the result without being processed once
    // more.
    c.Value = c.NextValue = c.OutputValue = v;
}

// ==== Fader starts ====

void tControlGroup::CheckFaderStarts(uint8_t ParameterID, int32_t OldPos, int32_t NewPos, int32_t Lower,
                                     int32_t Upper) {
    if (ParameterID == 33 || ParameterID == 34) CheckMacros(ParameterID, OldPos, NewPos, Lower, Upper);
    // Macros are checked in any mode; both kinds of PFL need broadcast mode and a movement of the
    // fader.
    if (!BroadcastMode() || ParameterID != 33) return;
    if (On(AutoPFLControl)) CheckAutoPFL(33, OldPos, NewPos, Lower, Upper);
    // A fader moved by another module is not a hand on the backstop, and a backstop position of 0
    // leaves the check out.
    if (IsMulti() && FaderControl && !(FaderControl->Changes & chInternal) && EffectiveBackstopPosition() != 0)
        CheckBackstopPFL(OldPos, NewPos);
}

void tControlGroup::CheckMacros(uint8_t ParameterID, int32_t OldPos, int32_t NewPos, int32_t Lower, int32_t Upper) {
    const tChannel* ch = Channel();
    if (!ch) return;
    const tChannelRec& r = ch->DataRec;
    if (ParameterID == 33) {
        // The move has to cross the threshold. With Lower 10 and Upper 12, going from 9 to 12
        // triggers up and from 12 to 10 triggers down, while 12 to 11 triggers nothing.
        if (r.FaderUpMacro.Item && OldPos < Upper && Upper <= NewPos)
            MacroCalls().FaderMacroTriggered(*r.FaderUpMacro.Item, Lower, Upper);
        else if (r.FaderDownMacro.Item && NewPos <= Lower && Lower < OldPos)
            MacroCalls().FaderMacroTriggered(*r.FaderDownMacro.Item, Lower, Upper);
    } else if (ParameterID == 34) {
        // For the mute, NewPos is the mute value: 0 runs the off macro, anything else the on
        // macro.
        if (r.MuteOffMacro.Item && NewPos == 0) MacroCalls().MuteMacroTriggered(*r.MuteOffMacro.Item);
        else if (r.MuteOnMacro.Item && NewPos != 0) MacroCalls().MuteMacroTriggered(*r.MuteOnMacro.Item);
    }
}

void tControlGroup::CheckAutoPFL(uint8_t ParameterID, int32_t OldPos, int32_t NewValue, int32_t Lower, int32_t Upper) {
    if (!AutoPFLActive || !SoloControl) return;
    const bool onAndOff = AutoPFLOnAndOff();
    if (ParameterID == 33) {
        // Opening the fader past the upper point ends the PFL; closing it to the lower one starts
        // the PFL only in the on and off mode.
        if (OldPos < Upper && Upper <= NewValue) SoloControl->NonSurfaceInputToAll(ControlGroupNow(), 0.0f);
        else if (onAndOff && NewValue <= Lower && Lower < OldPos) SoloControl->NonSurfaceInputToAll(ControlGroupNow(), 1.0f);
    } else if (ParameterID == 34 && onAndOff) {
        const bool closed = FaderControl && FaderControl->ResponseLUTIndex(true, FaderControl->OutputValue) < Lower;
        // PFL is wanted while the channel cannot be heard, either muted or with its fader below
        // Lower, so unmuting with a closed fader keeps it on.
        const bool wanted = NewValue != 0 || closed;
        // Sent only when the solo differs, so a repeated check leaves it alone.
        if (On(SoloControl) != wanted) SoloControl->NonSurfaceInputToAll(ControlGroupNow(), wanted ? 1.0f : 0.0f);
    }
}

void tControlGroup::CheckBackstopPFL(int32_t OldPos, int32_t NewPos) {
    if (!SoloControl) return;
    const int32_t T = FaderModuleSettings().BackstopPFLTrigger;
    // The points lie one step either side of the trigger: with T at 20, opening counts on reaching
    // 21 and pulling into the backstop on reaching 19, so resting at 20 does neither.
    if (OldPos < T + 1 && T + 1 <= NewPos) {
        // Takes off only a solo the backstop itself put on, and leaves it when automatic PFL in
        // its on and off mode handles it.
        if (BackstopSoloed && (!AutoPFLOnAndOff() || !On(AutoPFLControl))) SoloControl->NonSurfaceInputToAll(ControlGroupNow(), 0.0f);
        LeaveTimedBackstops();
        BackstopSoloed = false;
    } else if (NewPos <= T - 1 && T - 1 < OldPos && FaderControl && FaderControl->Touched() &&
               SoloControl->NextValue == 0) {
        // The solo does not start here: the fader has to be held for the full count first, which
        // BackstopFaderTimer runs down.
        BackstopTimerCount = BackstopTimerTicks;
        JoinTimedBackstops();
    }
}

void tControlGroup::BackstopFaderTimer() {
    // One call is one tick; the rest runs only on the tick that brings the count to 0.
    if (--BackstopTimerCount > 0) return;
    // Leaves the list before the position is checked, so a hold is judged once whether or not it
    // leads to a solo.
    LeaveTimedBackstops();
    // The fader must still be held below the trigger: its position, not its dB value.
    const int32_t T = FaderModuleSettings().BackstopPFLTrigger;
    if (!FaderControl || !FaderControl->Touched() || FaderControl->ResponseLUTIndex(true, FaderControl->NextValue) >= T)
        return;
    if (SoloControl) SoloControl->NonSurfaceInputToAll(ControlGroupNow(), 1.0f);
    // Remembered so that CheckBackstopPFL can tell this solo from one the user pressed.
    BackstopSoloed = true;
}

void tControlGroup::JoinTimedBackstops() {
    auto& list = ModuleMachinery().TimedBackStopFaders;
    // Listed once even if the fader enters the backstop again while waiting; the count has just
    // been started anew by the caller.
    if (list.IndexOf(this) < 0) list.Add(this);
    StartModuleServiceClock();
}

void tControlGroup::LeaveTimedBackstops() {
    auto& list = ModuleMachinery().TimedBackStopFaders;
    // Extracts until nothing is found, so no entry for this group is left for the timer.
    while (list.Extract(this)) {
    }
}

// ==== The control-group table ====

tModule* ControlGroupModule(int32_t Index) {
    // Takes any number, so callers can pass a stored selection or a loop index unchecked. A place
    // no group has entered gives null as well.
    if (Index < 0 || Index >= MaxControlGroups) return nullptr;
    return ModuleRefs().ControlGroups[size_t(Index)];
}

} // namespace zx
