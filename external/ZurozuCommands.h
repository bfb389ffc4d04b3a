#pragma once
// The console commands of section 4070, through which the Zurozu receivers talk to the
// console, and the bridge set that ties them to the receivers' "/zurozu/" addresses.
//
// The bridge gives an Zurozu command the index (number in place of the address's "*") × 65536
// + the DeviceID of the connection it came from; the heartbeat's index is the connection's
// position in the bridge's list.
#include <cstdint>
#include <string>

namespace zx {

inline constexpr uint16_t ZurozuCommandSection = 4070;
inline constexpr uint16_t ZurozuMacroGroup = 210;
inline constexpr uint16_t zcFireMacroFromReceiver = 1, zcHeartbeat = 2, zcFireZurozuMacro = 3, zcEnableIntegration = 4,
                          zcConnectionState = 5, zcChannelCount = 19, zcChannelName = 20, zcChannelPower = 22,
                          zcChannelMute = 23, zcChannelRec = 24, zcNexLinkLevel = 25, zcNexLinkState = 26,
                          zcBatteryLabel = 27, zcBatteryState = 28, zcQMeter = 29;

// The 15 commands; once (again changes nothing).
void RegisterZurozuCommands();
// The 11 bridge commands, in their order.
void StoreZurozuBridgeCommands();

void ZurozuFireMacroCommand(int32_t anIndex);
void ZurozuHeartbeatCommand(int32_t anIndex);
void FireZurozuMacroCommand(int32_t anIndex, int32_t aValue);
void ZurozuChannelCountCommand(int32_t anIndex, int32_t aValue);
void EnableZurozuIntegrationCommand(uint16_t anID, int32_t anIndex, int32_t aValue, bool ToNetwork);
void ZurozuConnectionStateCommand(int32_t anIndex, int32_t aValue);
// Sub-IDs 20 and 27 take Text, the others Value.
void ZurozuChannelPropertyCommand(uint16_t anID, int32_t anIndex, int32_t aValue, const std::string& Text);

} // namespace zx
