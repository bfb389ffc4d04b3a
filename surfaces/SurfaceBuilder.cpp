/*
 * Takes the surface links and local I/O down in a fixed order, with pauses that block the caller,
 * so that the hardware can restart. Links are closed before the board's outputs are pulsed, and
 * nothing is reopened here. Both resets pause through one replaceable wait function.
 */
#include "surfaces/SurfaceBuilder.h"

#include "foundation/BoardInterface.h"
#include "foundation/LogFile.h"
#include "links/DualSwitchers.h"
#include "links/LocalIOInterface.h"
#include "platform/SysTime.h"
#include "surfaces/Surfaces.h"

namespace zx {

namespace {

constexpr uint8_t OptionMask = 63;

void Log(const std::string& Text, const char* Routine) { WriteLogLine(Text, "Worksurface", "SurfaceBuilder", Routine); }

void Wait(uint32_t Ms) {
    if (SurfaceBuilderWait()) SurfaceBuilderWait()(Ms);
    else SleepMs(Ms);
}

} // namespace

std::function<void(uint32_t)>& SurfaceBuilderWait() {
    static std::function<void(uint32_t)> wait;
    return wait;
}

// The range test also keeps the shift count valid. Bit 5 gives 63 >> 5 = 1, so true; bit 6 gives
// 0, so false.
bool SurfaceBuilderOption(int32_t n) { return n >= 0 && n <= 7 && ((OptionMask >> n) & 1) != 0; }

void ResetSurfaceHardware() {
    Log("Surface reset requested", "ResetSurfaceHardware");
    if (tSurface* s = GlobalSurface()) s->CloseConnections();
    else SurfaceMessengers().clear();
    LocalIOClose(LocalIOBoard());
    if (tDualSwitcher* first = DualSwitcher1().get()) {
        DualSwitcherReset(first);
        // Gives the first switcher a second after its reset before its link is closed.
        Wait(1000);
        DualSwitcherClose(first, true);
    }
    if (tDualSwitcher* second = DualSwitcher2().get()) DualSwitcherClose(second, true);
    Wait(2000);
    tBoardInterface& board = BoardInterface();
    if (board.CGOSInstalled) {
        Log("CGOS Installed - resetting surfaces now", "ResetSurfaceHardware");
        // The value goes from -1, all bits set, to 0 after 10 ms, which forms the pulse.
        if (board.CGOSOutput) board.CGOSOutput(0, -1);
        Wait(10);
        if (board.CGOSOutput) board.CGOSOutput(0, 0);
    }
}

void ResetLocalIO() {
    Log("LocalIO reset requested", "ResetLocalIO");
    LocalIOClose(LocalIOBoard());
    Wait(2000);
    if (tDualSwitcher* first = DualSwitcher1().get()) DualSwitcherResetLocalIO(first);
}

} // namespace zx
