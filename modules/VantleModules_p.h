#pragma once
// Names and helpers shared by the source files of the Tamblor modules.
#include <cstdint>
#include <vector>

#include "foundation/Controller.h"
#include "foundation/Globals.h"

namespace zx {

class tChannel;
class tConsole;
class tModule;
class tVantleModule;

namespace vantle {

// Controller data types of the definitions.
inline constexpr uint8_t dtRoute = 2;
inline constexpr uint8_t dtMeter = 3;

// Parameters shared by several modules of the chain.
inline constexpr uint8_t ctlOn = 2;
inline constexpr uint8_t ctlFilterIn = 3;
inline constexpr uint8_t ctlPosition = 225;
inline constexpr uint8_t FirstSafe = 240;
inline constexpr uint8_t LastSafe = 250;
inline constexpr uint8_t ctlPreAmpSafe = 241;
inline constexpr uint8_t ctlEQSafe = 244;
inline constexpr uint8_t ctlDynamicsSafe = 245;

// The channel's insertion point of the chain: engine module 10, address 3; parameter 203 the
// insert send, 206 the post-fade tap.
inline constexpr uint8_t InsertEngineModule = 10;
inline constexpr uint16_t InsertAddress = 3;
inline constexpr uint8_t InsertOutParameter = 203;
inline constexpr uint8_t InsertPostFadeParameter = 206;

// Change bits read and set here.
inline constexpr uint16_t chgModuleCopy = 0x0040;    // bit 6: the forms copy one module onto another
inline constexpr uint16_t chgFollowUpMark = 0x0800;  // bit 11: set by another controller's change

bool IsVantleType(uint8_t ModuleType);
uint8_t ChannelTypeOf(const tChannel* Channel);
// Channel types 5..7.
bool AuxGroupOrBuss(uint8_t ChannelType);
// The Tamblor channel in a header: selector 7 on engine types 3 and 5, else selector 0 and
// 256 above the channel.
void AddressVantleChannel(tEngineHeader& Header, int32_t Channel);
// The lowest bit of the header's address flipped.
void FlipAddressBit(tEngineHeader& Header);
// The console the module belongs to (the running one for a loose module).
tConsole* ConsoleOf(const tModule& Module);
// The main channel of a buss (when it has one), else the channel.
tChannel* ListChannelOf(tChannel& Channel);
// The channel's Tamblor modules in list order.
std::vector<tVantleModule*> VantleModulesOf(const tChannel* Channel);

} // namespace vantle
} // namespace zx
