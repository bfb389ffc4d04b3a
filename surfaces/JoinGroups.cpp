/*
 * Makes group busses active for joining and lets channels join or leave them by channel set or all
 * inputs at once. The functions work on the channels' switch controllers: they look a switch up,
 * read its OutputValue for the present state and set it as if from a surface. Which groups are
 * active is read from JoinGroupState, where a group's bit is the low byte of its channel ID.
 * HasJoined decides membership for GetSelectedSets, and ChannelSetJoinLeave uses that answer to
 * choose between joining and leaving.
 */
#include "surfaces/JoinGroups.h"

#include <array>

#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Names.h"
#include "foundation/Group.h"
#include "modules/FaderModule.h"
#include "modules/InputModules.h"
#include "platform/UnitState.h"

namespace zx {

namespace {

constexpr uint8_t JoinActiveParameter = 221;
constexpr uint8_t JoinLeaveParameter = 222;
constexpr uint8_t GroupRouteParameter = 9;

// Built on first use, so it does not depend on the order in which static objects are initialised.
tJoinGroupsOptions& Options() {
    static tJoinGroupsOptions o;
    return o;
}

void ResetJoinGroups() { Options() = tJoinGroupsOptions{}; }
// The constant exists for its initialiser, which registers the reset to default options during
// static initialisation.
[[maybe_unused]] const bool JoinGroupsResetRegistered = RegisterUnitReset("JoinGroups", &ResetJoinGroups);

bool IsInputChannelType(uint8_t t) { return t >= ctInputs && t <= 4; }

// Calls Visit for every input channel and every group buss.
template <class F> void ForJoiningChannels(F Visit) {
    const tConsole* console = Console();
    if (!console) return;
    for (uint8_t t : {uint8_t(1), uint8_t(2), uint8_t(3), uint8_t(4), ctGroupOutputs})
        if (const tGroup* g = console->FindGroup(t))
            for (int32_t i = 0; i < g->Count(); ++i)
                if (tChannel* ch = g->Items(i)) Visit(*ch);
}

// Whether the channel has joined the active groups. A group buss cannot route to itself, so its
// own join-leave switch stays off while it is one of the active groups: it has joined when it
// routes to every other active group. Otherwise a set holding its own group busses could never
// show as joined, and touching it could never make its members leave.
bool HasJoined(const tChannel& Channel) {
    const tController* jl = JoinLeaveControlOf(Channel);
    if (!jl) return false;
    // A switch that is on settles the matter for any channel; only a group buss whose switch is
    // off goes on to the route check.
    if (jl->OutputValue != 0 || Channel.ChannelGroup() != ctGroupOutputs) return jl->OutputValue != 0;
    const auto& active = JoinGroupState().Groups;
    const size_t own = Channel.DataRec.ID & 0xFF;
    if (!active.test(own)) return false;
    // With groups 2 and 5 active, buss 2 has joined once its route to 5 is on. A route the buss
    // does not have is passed over, and a buss that is the only active group counts as joined.
    for (size_t n = 0; n < active.size(); ++n)
        if (active.test(n) && n != own)
            if (const tController* route = GroupRouteControlOf(Channel, uint8_t(n)); route && route->OutputValue == 0)
                return false;
    return true;
}

void SetSwitch(tController* c, float Value) {
    // A null switch is ignored, so callers can pass a lookup's result straight in.
    if (c) c->SetFromSurface(false, Value);
}

} // namespace

tJoinGroupsOptions& JoinGroupsOptions() { return Options(); }

bool AnyJoinGroupActive() { return JoinGroupState().Groups.any(); }

std::string JoinGroupsMessage() {
    if (!AnyJoinGroupActive()) return "Select a group or a set containing groups to join";
    std::string name = JoinGroupState().Name.str();
    std::string groups;
    if (name == "Grps") {
        groups = "these groups";
    } else {
        // Replaces each "Grp" and copies everything else as it stands, so "Grp3" becomes "group
        // 3".
        for (size_t p = 0; p < name.size();) {
            if (name.compare(p, 3, "Grp") == 0) {
                groups += "group ";
                p += 3;
            } else {
                groups += name[p++];
            }
        }
    }
    return "To join or leave " + groups + ", select channels using LCD buttons, or select a set of channels";
}

tController* JoinActiveControlOf(const tChannel& Group) {
    return Group.FindController(mtBussTrim, 0, JoinActiveParameter);
}

tController* JoinLeaveControlOf(const tChannel& Channel) {
    return Channel.FindController(mtGroupSend, 0, JoinLeaveParameter);
}

tController* GroupRouteControlOf(const tChannel& Channel, uint8_t Group) {
    // The group number is the module index here, whereas the join-leave switch sits at index 0.
    return Channel.FindController(mtGroupSend, Group, GroupRouteParameter);
}

uint32_t GetSelectedSets() {
    if (!AnyJoinGroupActive()) return 0;
    std::array<int32_t, SpillSetCount> members{}, joined{};
    ForJoiningChannels([&](const tChannel& ch) {
        const uint32_t sets = ch.DataRec.ChannelSets;
        if (!sets) return;
        const bool in = HasJoined(ch);
        for (int32_t s = 0; s < SpillSetCount; ++s)
            if (sets & (1u << s)) {
                ++members[size_t(s)];
                joined[size_t(s)] += in;
            }
    });
    uint32_t selected = 0;
    // A set with 8 members of which 7 have joined is not selected. The test for members keeps a
    // set without any from passing as 0 equals 0.
    for (int32_t s = 0; s < SpillSetCount; ++s)
        if (members[size_t(s)] > 0 && members[size_t(s)] == joined[size_t(s)]) selected |= 1u << s;
    return selected;
}

void ActivateGroup(tChannel& Group) {
    if (tController* c = JoinActiveControlOf(Group)) SetSwitch(c, c->OutputValue != 0 ? 0.0f : 1.0f);
}

void GroupSetActivate(int32_t Set) {
    // The range check also keeps the shift below valid.
    if (Set < 0 || Set >= SpillSetCount) return;
    const tConsole* console = Console();
    const tGroup* groups = console ? console->FindGroup(ctGroupOutputs) : nullptr;
    for (int32_t i = 0; groups && i < groups->Count(); ++i)
        if (const tChannel* g = groups->Items(i); g && (g->DataRec.ChannelSets & (1u << Set)))
            SetSwitch(JoinActiveControlOf(*g), 1.0f);
}

void ChannelSetJoinLeave(int32_t Set) {
    if (Set < 0 || Set >= SpillSetCount) return;
    // Decided once, before any switch moves: GetSelectedSets reads the same switches the loop
    // changes, so asking again per channel could turn the direction round halfway through the set.
    const float value = (GetSelectedSets() & (1u << Set)) ? 0.0f : 1.0f;
    const auto& active = JoinGroupState().Groups;
    ForJoiningChannels([&](const tChannel& ch) {
        if (!(ch.DataRec.ChannelSets & (1u << Set))) return;
        const size_t own = ch.DataRec.ID & 0xFF;
        // A group buss that is not active itself joins through its own switch, like an input
        // channel.
        if (ch.ChannelGroup() != ctGroupOutputs || !active.test(own)) {
            SetSwitch(JoinLeaveControlOf(ch), value);
            return;
        }
        // An active group buss's own switch stays off (see HasJoined): its routes to the other
        // active groups are what joins or leaves.
        for (size_t n = 0; n < active.size(); ++n)
            if (active.test(n) && n != own) SetSwitch(GroupRouteControlOf(ch, uint8_t(n)), value);
    });
}

void JoinAllToActiveGroups(bool Join) {
    // A copy, so the groups being walked stay the same while the routes are switched.
    const auto active = JoinGroupState().Groups;
    if (active.none()) return;
    ForJoiningChannels([&](const tChannel& ch) {
        if (!IsInputChannelType(ch.ChannelGroup())) return;
        // A channel without a fader module or fader control cannot be held back by touch, so it is
        // routed.
        if (const auto* f = dynamic_cast<const tFaderModule*>(ch.FaderModule); f && f->FaderControl && f->FaderControl->Touched())
            return;
        for (size_t n = 0; n < active.size(); ++n) {
            if (!active.test(n)) continue;
            tController* route = GroupRouteControlOf(ch, uint8_t(n));
            if (!route) continue;
            // Routes already switched stay as they are: with groups 1, 4 and 7 active, a refusal
            // at 4 leaves 1 changed and 7 untouched.
            if (!route->SecurityCheck(0)) break;
            SetSwitch(route, Join ? 1.0f : 0.0f);
        }
    });
}

void CancelJoinGroupsSelection() {
    const tConsole* console = Console();
    const tGroup* groups = console ? console->FindGroup(ctGroupOutputs) : nullptr;
    // Walks the busses and tests each when it is reached, so the loop does not depend on the
    // active set staying unchanged as switches go off.
    for (int32_t i = 0; groups && i < groups->Count(); ++i)
        if (const tChannel* g = groups->Items(i); g && JoinGroupState().Groups.test(g->DataRec.ID & 0xFF))
            SetSwitch(JoinActiveControlOf(*g), 0.0f);
}

} // namespace zx
