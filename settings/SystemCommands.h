#pragma once
// The console-wide commands not tied to a channel: leaving the program, the resets, clearing
// screens, snapshot housekeeping, the touch-surface lock, the queries a client of the command
// bridge asks the console, and its meter subscriptions. All are registered once at start-up.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Upward.h"

namespace zx {

class tController;
class tCommandList;

// The ways of leaving the program (the command IDs that ask for them).
inline constexpr uint16_t srQuitToHome = 108, srShutDown = 109, srRestart = 110, srUpdateSoftware = 111,
                          srShutDownAll = 122;

inline constexpr uint16_t BridgeQueryMacroGroup = 206;
inline constexpr uint16_t OSCMeterMacroGroup = 207;
// The most meter slots a client may name; the list starts with room for 64.
inline constexpr int32_t MaxOSCMeterSlots = 4096;
// Bits the OSC meters set on a controller.
inline constexpr uint8_t rsOSCMeterRequested = 0x40;
inline constexpr uint16_t chOSCMeterChanged = 0x0008;

struct tSystemCommandState {
    // The pending way of leaving the program; the first request wins. 0: none.
    uint16_t ShutdownRequest = 0;
    // Reset Surfaces acts once per run.
    bool SurfacesReset = false;
    // Reset Engine runs at most once at a time.
    bool EngineResetting = false;
    // The console's touch screens are disabled.
    bool TouchScreensDisabled = false;
    // How long a surface or local I/O reset is given to settle; tests make it 0.
    uint32_t ResetSettleMs = 1000;
};
tSystemCommandState& SystemCommandState();

// The running session's OSC meter slots: slot n is the controller whose meter a client asked
// for, or null (not owned; the slots go with the session, and a console session's close, which
// a restructure's freeing of the console follows, clears them).
std::vector<tController*>& OSCMetersList();
void ResetSystemCommandState();

// What the commands need of the windows above the settings model.
class tSystemCommandCalls {
public:
    virtual ~tSystemCommandCalls() = default;
    virtual void CloseMainWindow() { NoteUnregisteredCall("SystemCommands.CloseMainWindow"); }
    // The status panel and the snapshot notes panel leave the overview screen.
    virtual void ClearOverviewScreenPanels() { NoteUnregisteredCall("SystemCommands.ClearOverviewScreenPanels"); }
    // The remote hub's hosted windows follow the touch lock, and the remote layout is sent
    // again; nothing while the hub forms do not exist.
    virtual void TouchScreensDisabledChanged(bool /*Disabled*/) {
        NoteUnregisteredCall("SystemCommands.TouchScreensDisabledChanged");
    }
    virtual void ShowProgressForm(const std::string& /*Message*/, int32_t /*Range*/) {
        NoteUnregisteredCall("SystemCommands.ShowProgressForm");
    }
    virtual void UpdateProgress(int32_t /*Position*/) { NoteUnregisteredCall("SystemCommands.UpdateProgress"); }
    virtual void CloseProgressForm() { NoteUnregisteredCall("SystemCommands.CloseProgressForm"); }
};
inline tSystemCommandCalls& SystemCommandCalls() { return tUpward<tSystemCommandCalls>::Get(); }

// Registers the commands in their order (once), then makes the meters list.
void RegisterSystemCommands();

// The console's name as the bridge gives it: by console type, then "T" or "B" for the variants.
std::string BridgeConsoleName();
// "Session/!": command 1003/3 to the bridge with the index and value and no text.
void SendCommandToBridge(int32_t Index, int32_t Value);
// 1050: every requested controller forgets its request and the list empties.
void ClearOSCMetersList();
// 1051: slot Index takes the controller the OSC text names.
void OSCMeterRequestCommand(int32_t Index, const std::string& Text);
// 1052: the changed meters of the slots go to the bridge.
void OSCMeterValuesCommand();

} // namespace zx
