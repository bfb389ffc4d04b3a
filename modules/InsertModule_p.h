#pragma once
// What the insert module's two source files share: its parameters and the route ranges.
#include <cstdint>

#include "foundation/ConsoleMap.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Module.h"
#include "modules/InputModules.h"

namespace zx::insertmodule {

constexpr uint8_t ctlReturnRoute = 0;
constexpr uint8_t ctlReturnGain = 1;
constexpr uint8_t ctlIn = 2;
constexpr uint8_t ctlReturnPhase = 3;
constexpr uint8_t ctlSendGain = 60;
constexpr uint8_t ctlPosition = 225;
constexpr uint8_t ctlMonoToStereo = 232;
constexpr uint8_t ctlStemOrder = 233;
constexpr uint8_t ctlSendRoute = 254;
constexpr uint8_t ctlFirstSendMeter = 64;
constexpr uint8_t ctlFirstReturnMeter = 48;
// Result signals: after the insert's own place, before the fader.
constexpr uint8_t ctlResultSignal = 206;
constexpr uint8_t ctlResultBeforeFader = 203;
// The parameters a destination's signal is taken at: the meters of a send, the level of
// an output socket, the gain of an input socket.
constexpr uint8_t ctlSendMeterSource = 200;
constexpr uint8_t ctlSocketSendGain = 1;
constexpr uint8_t ctlSocketReturnGain = 60;
// The graphic EQ's gang switch.
constexpr uint8_t ctlGEQGang = 5;

inline uint8_t RouteType(int32_t Route) { return static_cast<uint8_t>(static_cast<uint32_t>(Route) >> 24); }
// The parameter byte of a route word (bits 8..15).
inline uint8_t RouteParameter(int32_t Route) { return static_cast<uint8_t>((static_cast<uint32_t>(Route) >> 8) & 0xFF); }
// Input sockets of the console and of the racks (27..76), of the racks alone (28..76).
inline bool IsInputSocketType(uint8_t t) { return t >= ctInternalSocketInputs && t <= 76; }
inline bool IsRackInputSocketRoute(int32_t Route) {
    return Route > 0 && RouteType(Route) >= ctLocalSocketInputs && RouteType(Route) <= 76;
}
// Output sockets of the console and of the racks (77..126), of the racks alone (78..126).
inline bool IsOutputSocketType(uint8_t t) { return t >= ctInternalSocketOutputs && t <= 126; }
inline bool IsOutputSocketRoute(int32_t Route) { return Route > 0 && IsOutputSocketType(RouteType(Route)); }
inline bool IsRackOutputSocketRoute(int32_t Route) {
    return Route > 0 && RouteType(Route) >= ctLocalSocketOutputs && RouteType(Route) <= 126;
}

// The controller Parameter of the socket module of Module type that the route names.
inline tControlID SocketControlID(int32_t Route, uint8_t Module, uint8_t Parameter) {
    const uint16_t socket = RouteChannelID(Route);
    return MakeControlID(static_cast<uint8_t>(socket >> 8), static_cast<uint8_t>(socket & 0xFF), RouteBand(Route),
                         Module, Parameter);
}

// The console the module belongs to (the running one for a module outside a console).
inline tConsole* ConsoleOf(const tModule& Module) {
    const tConsoleList* node = &Module;
    while (node->Parent) node = node->Parent;
    if (auto* c = dynamic_cast<tConsole*>(const_cast<tConsoleList*>(node))) return c;
    return Console();
}

} // namespace zx::insertmodule
