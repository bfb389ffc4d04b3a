#pragma once
// The switchers of a console with two engines (A and B): units that speak the surface
// protocol and switch the control surface, the local I/O board and the screens between the
// engines, report their temperature and supplies, and drive the touch-screen brightness.
// Either of the two may be absent.
#include <array>
#include <cstdint>
#include <memory>

#include "links/SurfaceLink.h"

namespace zx {

class tDualSwitcher {
public:
    std::unique_ptr<tSurfaceLink> Messenger;   // null when not connected
    uint16_t AB = 0;                           // the engine in use: 0 A, 1 B
    uint8_t SwitcherState = 0;                 // SwitcherStateReset after a close for a reset
    bool Connected = false;
    int32_t SurfaceIndex = 0;                  // the switcher's surface port
    uint8_t Temperature = 0;                   // tenths of a degree
    // Per supply three readings in tenths of a volt.
    std::array<std::array<uint8_t, 3>, 2> Voltages{};
};

inline constexpr uint8_t SwitcherStateReset = 5;
// The switcher's reports, as it sends them.
inline constexpr uint8_t swStatus = 4;       // status; byte 5 bit 0/1: PC A/B is the active one
inline constexpr uint8_t swTemperature = 61; // 61, temperature
inline constexpr uint8_t swVoltages = 92;    // 92, 2 x 3 readings

// The console's switchers; null when absent.
std::unique_ptr<tDualSwitcher>& DualSwitcher1();
std::unique_ptr<tDualSwitcher>& DualSwitcher2();
// The surface port reserved for the first switcher (-1 when none); the second one has the next.
int32_t& SwitcherPortIndex();

// Frees the link; with MarkReset the switcher counts as closed for a reset.
void DualSwitcherClose(tDualSwitcher* Switcher, bool MarkReset);
void DualSwitcherReset(tDualSwitcher* Switcher);
void DualSwitcherSetTouchBrightness(tDualSwitcher* Switcher, uint8_t Value);
// The switcher restarts the local I/O board.
void DualSwitcherResetLocalIO(tDualSwitcher* Switcher);
float DualSwitcherTemperature(const tDualSwitcher* Switcher);
// 0 outside supplies 0-1 and items 0-2.
float DualSwitcherVoltage(const tDualSwitcher* Switcher, int32_t Supply, int32_t Item);
// The switcher reports both engines' computers connected.
bool DualSwitcherBothConnected(const tDualSwitcher* Switcher);
// Moves the switcher (ToHardware), every surface port, the local I/O board and the switcher's
// own link to this engine's side (ThisEngine) or the other one. Only the first switcher does.
void DualSwitcherSwitchAB(tDualSwitcher* Switcher, bool ThisEngine, bool ToHardware);

// Drains the link: every report is checked and kept; a report that does not fit its layout is
// logged on the link and changes nothing. Connected follows the link's state.
void DualSwitcherService(tDualSwitcher& Switcher);
void DualSwitcherReceive(tDualSwitcher& Switcher, const tSurfaceMessage& aMessage);

} // namespace zx
