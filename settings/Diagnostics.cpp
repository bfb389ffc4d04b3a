/*
 * Sets and reads the diagnostics logging switches that the 700 commands address. Most are plain
 * flags kept by other units, so one lookup turns a sub-ID into a pointer to its flag, and both the
 * query and the command go through it. The serial switch is the exception: it is read from the
 * global surface and written to that surface and two further links. A command first settles the
 * new state, then stores it, and last runs that switch's own steps and message.
 */
#include "settings/Diagnostics.h"

#include "external/CueRelayCalls.h"
#include "external/WavesLink.h"
#include "foundation/Utils.h"
#include "links/DualSwitchers.h"
#include "links/EngineMessages.h"
#include "links/EngineMessenger.h"
#include "links/KPXCards.h"
#include "links/LocalIOInterface.h"
#include "links/NetMessages.h"
#include "links/Optocore.h"
#include "platform/UnitState.h"
#include "surfaces/SurfaceMessenger.h"
#include "surfaces/SurfaceObjects.h"
#include "surfaces/Surfaces.h"

namespace zx {

namespace {

tDiagnosticsConsole FConsole;
// Only stored here: the bridge is given it when 700/10 switches on, so the routine has to be set
// before that command.
tDiagnosticsOSCTrace* FOSCTrace = nullptr;

// The constant exists so that its initializer registers the reset at start-up. The reset assigns
// into FConsole in place, so pointers to its flags stay good; it does not touch FOSCTrace or the
// flags other units keep.
[[maybe_unused]] const bool DiagnosticsResetRegistered =
    RegisterUnitReset("Diagnostics", [] { FConsole = tDiagnosticsConsole{}; });

void SetLinkLogging(tSurfaceLink* Link, bool Value) {
    // A null link, or one that is not a tSurfaceMessenger, makes the cast give null and is
    // skipped.
    if (auto* m = dynamic_cast<tSurfaceMessenger*>(Link)) m->Logging = Value;
}

void Say(bool On, const char* OnText, const char* OffText) { MessageProc(On ? OnText : OffText); }

// The switch behind a sub-ID; null for one without a plain flag.
bool* Switch(uint16_t SubID) {
    tEngineMessageState& engine = EngineMessageState();
    switch (SubID) {
    case dcLogAudio: return &engine.LogEngineMessages;
    case dcLogErrors: return &engine.LogEngineErrors;
    case dcLogTallies: return &FConsole.TallyLogging;
    case dcLogNetwork: return &NetState().NetworkLog;
    case dcLogWaves: return &WavesLink().WavesLogging;
    case dcLogOptocoreEvents: return &OptocoreState().LogOptocore;
    case dcLogOptocoreMessages: return &OptocoreState().LogOptocoreMessages;
    case dcLogOSC: return &FConsole.OSCLogging;
    case dcLogKPX: return &KPXState().LogKPXMessages;
    case dcLogAllAudio: return &engine.LogAllEngineMessages;
    case dcLogAudioMeters: return &engine.LogEngineMeters;
    case dcLogSurfaceObjects: return &SurfaceObjectSettings().LogSurfaceObjects;
    case dcLogSurfaceLCDMeters: return &SurfaceObjectSettings().LogSurfaceMeters;
    default: return nullptr;
    }
}

} // namespace

tDiagnosticsConsole& DiagnosticsConsole() { return FConsole; }

void SetDiagnosticsOSCTrace(tDiagnosticsOSCTrace* Routine) { FOSCTrace = Routine; }

bool DiagnosticsLogging(uint16_t SubID) {
    if (SubID == dcLogSerial) {
        const tSurface* surface = GlobalSurface();
        // Without a surface the serial switch reads as off.
        return surface && surface->Logging();
    }
    const bool* flag = Switch(SubID);
    return flag && *flag;
}

void DiagnosticsLogCommand(uint16_t SubID, int32_t /*Index*/, bool /*ToNetwork*/, int32_t Value) {
    // Leaves sub-IDs 0, 9 and those above 15 alone. Past this test the serial switch is the only
    // one for which Switch gives null.
    if (SubID == dcPanel || SubID == dcInternalLight || SubID > dcLogSurfaceLCDMeters) return;
    // Without the command bridge there is no OSC to trace: the switch stays as it is.
    if (SubID == dcLogOSC && !CueRelayPresent()) return;
    // Error logging toggles whatever the value: while it is on, Value 1 switches it off. For the
    // others -1 toggles, 0 is off and 5 is on. The old state has to be read before the flag is
    // written below.
    const bool on = (Value == -1 || SubID == dcLogErrors) ? !DiagnosticsLogging(SubID) : Value != 0;
    if (bool* flag = Switch(SubID)) *flag = on;
    tEngineMessageState& engine = EngineMessageState();
    switch (SubID) {
    case dcLogAudio:
        if (on) {
            MessageProc("Audio Engine logging switched on");
            if (!FConsole.EngineLogRawHex) MessageProc(EngineLogColumnHeader);
        } else {
            MessageProc("Audio Engine logging switched off");
            // The all-messages and meters switches go off with the main one; switching it on again
            // does not bring them back.
            engine.LogAllEngineMessages = false;
            engine.LogEngineMeters = false;
        }
        ShowEngineMessenger(on);
        break;
    case dcLogSerial:
        // Surface, local IO link and switcher link are each handled on their own, so an absent one
        // does not keep the others from switching.
        if (tSurface* surface = GlobalSurface()) surface->SetLogging(on);
        SetLinkLogging(LocalIOBoard().Messenger.get(), on);
        if (tDualSwitcher* switcher = DualSwitcher1().get()) SetLinkLogging(switcher->Messenger.get(), on);
        Say(on, "Surface logging switched on", "Surface logging switched off");
        break;
    case dcLogErrors: Say(on, "Error logging switched on", "Error logging switched off"); break;
    case dcLogTallies: Say(on, "Tallies logging switched on", "Tallies logging switched off"); break;
    case dcLogNetwork: Say(on, "Network logging switched on", "Network logging switched off"); break;
    case dcLogWaves: Say(on, "Waves logging switched on", "Waves logging switched off"); break;
    case dcLogOptocoreEvents:
        Say(on, "Optocore logging switched on (use ctrl-P for all messages)", "Optocore logging switched off");
        break;
    case dcLogOptocoreMessages:
        Say(on, "Optocore messages logged (when Optocore logging switched on)", "Optocore message not logged");
        break;
    case dcLogOSC:
        if (!CueRelayPresent()) break;
        SetNotifyOSCCommand(on ? FOSCTrace : nullptr);
        Say(on, "OSC logging switched on", "OSC logging switched off");
        break;
    case dcLogKPX:
        Say(on, "KPX logging switched on", "KPX logging switched off");
        for (int32_t slot = 0; slot < 2; ++slot)
            if (tKPXCard* card = KPXCard(slot)) RackShowMessenger(*card, on);
        break;
    case dcLogAllAudio:
        if (on) {
            MessageProc("Audio Engine logging all messages");
            MessageProc(EngineLogColumnHeader);
        } else {
            MessageProc("Audio Engine not logging all messages");
        }
        break;
    case dcLogAudioMeters:
        if (on) {
            MessageProc("Audio Engine Meters logging switched on");
            MessageProc(EngineLogColumnHeader);
        } else {
            MessageProc("Audio Engine Meters logging switched off");
        }
        break;
    case dcLogSurfaceObjects:
        Say(on, "SurfaceObject logging switched on", "SurfaceObject logging switched off");
        // Meters go off with the objects, while switching the objects on leaves the meters flag as
        // it was.
        if (!on) SurfaceObjectSettings().LogSurfaceMeters = false;
        break;
    case dcLogSurfaceLCDMeters:
        Say(on, "Surface LCD Meters logging switched on", "Surface LCD Meters logging switched off");
        break;
    default: break;
    }
}

} // namespace zx
