#pragma once
// Join groups: group busses made active for joining, and channels (input channels and group
// busses) joining or leaving them one channel set at a time or all inputs at once. The active
// groups themselves are kept by the group busses' input modules.
#include <cstdint>
#include <string>

namespace zx {

class tChannel;
class tController;

inline constexpr uint16_t JoinGroupsCommandSection = 2110;
inline constexpr uint16_t JoinGroupsMacroGroup = 202;

// Kept in the console settings file under the field name.
struct tJoinGroupsOptions {
    bool JoinGroupsCancelOnClose = false;   // closing the form cancels the activation
};
tJoinGroupsOptions& JoinGroupsOptions();

// Whether any group buss is active for joining.
bool AnyJoinGroupActive();
// The message of the join groups form for the active groups.
std::string JoinGroupsMessage();

// The group buss's join switch (input module), a channel's join-leave switch and its routing
// switch to group buss n (group-send module); null when the channel has none.
tController* JoinActiveControlOf(const tChannel& Group);
tController* JoinLeaveControlOf(const tChannel& Channel);
tController* GroupRouteControlOf(const tChannel& Channel, uint8_t Group);

// The sets (bit s) that have members among the input channels and group busses, all of which
// have joined; empty while no group is active.
uint32_t GetSelectedSets();
// Toggles the group's join switch.
void ActivateGroup(tChannel& Group);
// Every group buss of the set becomes active (no toggle).
void GroupSetActivate(int32_t Set);
// The members of the set leave the active groups when they had all joined, else join them.
void ChannelSetJoinLeave(int32_t Set);
// Every input channel whose fader is not touched is routed (Join) or unrouted to every active
// group, in ascending order; a switch its security refuses ends that channel's pass.
void JoinAllToActiveGroups(bool Join);
// Every active group buss becomes inactive.
void CancelJoinGroupsSelection();

} // namespace zx
