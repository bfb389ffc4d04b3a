/*
 * Runs the transport in two directions: a key press goes through ProcessOutput to the board as a
 * command or a locate time, and a reported state word comes in through SetTransportState, which
 * sets the lamps, completes a pending locate and tells the main window. LocatePending (the locate
 * ID under way, 0 for none) and PlayPending (a play waiting for arrival) link the two.
 * CheckLooping follows the clock for automatic stops and the loop's jump back. Times are in
 * quarter frames, and a stop time of -1 means none. The bound controller pointers can be null and
 * are looked up again by ResendControllers.
 */
#include "snapshots/automation/TransportModules.h"

#include <algorithm>
#include <cstdlib>

#include "foundation/AutomationServices.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Formats.h"
#include "foundation/LinkCalls.h"
#include "foundation/RTControls.h"
#include "foundation/SessionState.h"
#include "platform/MainThread.h"
#include "platform/UnitState.h"
#include "snapshots/MixEditor.h"

namespace zx {

namespace {

constexpr uint16_t InitialStateWord = tsStopped;
constexpr int32_t LocateLEDWindow = 40;   // ten frames either side
constexpr int32_t JogTicks = 8;

std::unique_ptr<tTransportModule>& TransportModulesInstance() {
    static std::unique_ptr<tTransportModule> m;
    return m;
}

bool IsLocateButton(uint8_t ID) { return ID >= tcLocate1 && ID <= tcLocate5; }
bool IsLocateID(uint8_t ID) { return ID >= tcLocate1 && ID <= tcLocateTo; }

void PostToMainWindow(uint32_t Msg, uintptr_t WParam, intptr_t LParam) {
    MainThreadQueue().PostMessage(Msg, WParam, LParam);
}

void SendToMainWindowNow(uint32_t Msg, uintptr_t WParam, intptr_t LParam) {
    if (const TRTSendMessage& send = RTControls().SendMessage) {
        const TRTSendMessage call = send;   // the handler may replace itself
        call(Msg, WParam, LParam);
    } else {
        NoteUnregisteredCall("MainWindow.SendMessage");
    }
}

uint8_t PrerollFrames() { return ConsoleMapGlobals().ConsoleRec.PrerollFrames; }

// The lamp of a key from its state bit: plain (0 or 1) and whether it flashes.
struct tLamp {
    float Plain = 0;
    bool Flashing = false;
    float Shown() const { return Flashing ? lampFlash : Plain; }
};

} // namespace

uint16_t TransportStateWord() { return TransportState().Flags.load(); }
int32_t CurrentTimecode() { return TransportState().Timecode.load(); }

tTransportModule::tTransportModule() : tModule(nullptr, MakeControlID(255, 0, 0, TransportModuleType, 0)) {
    ModuleRefs().TransportModule = this;
    TransportState().Flags = InitialStateWord;
    ResendControllers();
}

tTransportModule::~tTransportModule() {
    if (ModuleRefs().TransportModule == this) ModuleRefs().TransportModule = nullptr;
}

// An ID outside 10 to 17 gets the scratch slot, zeroed first, so a stray write is lost and a read
// gives 0. ID 12 is slot 2.
int32_t& tTransportModule::LocateTime(uint8_t ID) {
    return IsLocateID(ID) ? LocateTimes[static_cast<size_t>(ID - tcLocate1)] : (FScratch = 0);
}

int32_t tTransportModule::LocateTime(uint8_t ID) const {
    return IsLocateID(ID) ? LocateTimes[static_cast<size_t>(ID - tcLocate1)] : 0;
}

void tTransportModule::Bind() {
    StopControl = FindController(0, tcStop);
    PlayControl = FindController(0, tcPlay);
    RecordControl = FindController(0, tcRecord);
    FForwardControl = FindController(0, tcFastForward);
    RewindControl = FindController(0, tcRewind);
    JogButton = FindController(0, tcJogButton);
    JogWheel = FindController(0, tcJogWheel);
    LoopControl = FindController(0, tcLoop);
    for (uint8_t i = 0; i < LocateControls.size(); ++i)
        LocateControls[i] = FindController(0, static_cast<uint8_t>(tcLocate1 + i));
}

// Bind has to follow the base call, so that the pointers are looked up after it. Pending locate,
// play and stop times are dropped, while locate times and loop markers stay.
void tTransportModule::ResendControllers() {
    tModule::ResendControllers();
    LocatePending = 0;
    TransportState().Flags = InitialStateWord;
    Bind();
    if (StopControl) StopControl->SetOutputValueBase(false, true, 1);
    if (JogButton) ProcessOutput(*JogButton);
    Looping = false;
    PlayPending = false;
    LoopHeldStatus = 0;
    LocateAssignment = -1;
    PendingAutoStopTime = AutomaticStopTime = AutoStopLocateTime = -1;
}

void tTransportModule::SendLocate(int32_t aTime) {
    // Clamped before the cast, as a negative time would become a huge unsigned one.
    const tTimecodeFields f = FramesToTime(static_cast<uint32_t>(std::max(aTime, 0)), false);
    LinkCalls().LocalIOSendTransportState({f.Hours, f.Minutes, f.Seconds, f.Frames});
}

// The pre-roll is in whole frames, hence the 4: with 50 frames, a locate to 1000 goes to 800 and
// one to 100 goes to 0.
void tTransportModule::LocateWithPreroll(int32_t aTime) { SendLocate(std::max(0, aTime - PrerollFrames() * 4)); }

void tTransportModule::SendPendingPlay() {
    if (!PlayPending) return;
    PlayPending = false;
    LinkCalls().LocalIOSendTransportCommand(tmPlay);
}

void tTransportModule::ShowWordLamp(tController& C, uint16_t W, bool UpdateInput) {
    tLamp lamp;
    switch (C.ID.Parameter) {
        case tcStop:
            lamp = {(W & tsStopped) ? 1.0f : 0.0f, (W & tsStopped) && !(W & tsStopConfirmed)};
            break;
        case tcPlay:
            lamp = {(W & tsPlay) ? 1.0f : 0.0f,
                    ((W & tsPlay) && !(W & tsPlayConfirmed)) || (!(W & tsPlay) && PlayPending)};
            break;
        case tcRecord: lamp = {(W & tsRecord) ? 1.0f : 0.0f, false}; break;
        case tcFastForward:
        case tcRewind: {
            const uint16_t bit = C.ID.Parameter == tcFastForward ? tsFastForward : tsRewind;
            lamp = {(W & bit) ? 1.0f : 0.0f, (W & bit) && LocatePending != 0};
            break;
        }
        default: return;
    }
    // The input takes the plain 0 or 1; the flash value 128 goes to the lamp only.
    if (UpdateInput) C.NextValue = lamp.Plain;
    C.SetOutputValueBase(false, true, lamp.Shown());
}

void tTransportModule::ProcessOutput(tController& Controller) {
    const uint8_t id = Controller.ID.Parameter;
    const uint16_t w = TransportStateWord();
    switch (id) {
        case tcStop:
            LinkCalls().LocalIOSendTransportCommand(tmStop);
            PlayPending = false;
            LocatePending = 0;
            PendingAutoStopTime = AutomaticStopTime = AutoStopLocateTime = -1;
            ShowWordLamp(Controller, w, true);
            break;
        case tcPlay:
            // With a locate under way or a pre-roll set, the first press only notes the play, and
            // SetTransportState sends it on arrival. Stopped at 4000 with nothing pending and a
            // pre-roll of 50 frames, the transport first goes to 3800. A second press finds
            // PlayPending set and plays at once.
            if (!PlayPending && (LocatePending != 0 || PrerollFrames() != 0)) {
                PlayPending = true;
                if (LocatePending == 0 && !(w & tsPlay)) {
                    // Back by the pre-roll, play once there.
                    LocateTime(tcLocateTo) = std::max(0, CurrentTimecode() - PrerollFrames() * 4);
                    LocatePending = tcLocateTo;
                    SendLocate(LocateTime(tcLocateTo));
                }
            } else {
                LinkCalls().LocalIOSendTransportCommand(tmPlay);
                PlayPending = false;
                LocatePending = 0;
            }
            ShowWordLamp(Controller, w, true);
            break;
        case tcRecord:
            LinkCalls().LocalIOSendTransportCommand(tmRecord);
            ShowWordLamp(Controller, w, true);
            break;
        case tcFastForward:
        case tcRewind:
            LinkCalls().LocalIOSendTransportCommand(id == tcFastForward ? tmFastForward : tmRewind);
            PendingAutoStopTime = AutomaticStopTime = AutoStopLocateTime = -1;
            ShowWordLamp(Controller, w, true);
            break;
        case tcLoop:
            // ChooseLoopPoints fills only markers that are 0, so markers set by hand stay;
            // switching off clears both, and the next loop chooses afresh.
            if (Controller.OutputValue != 0) {
                ChooseLoopPoints();
            } else {
                Looping = false;
                LoopLocates = {0, 0};
            }
            LoopChanged(Looping);
            break;
        default:
            // The order of the tests sets the precedence: with record touched the button stores
            // the current time, with LoopHeldStatus set it becomes a loop marker, with no
            // assignment it jumps to its time, and otherwise it takes LocateAssignment, which
            // stays set for further buttons.
            if (!IsLocateButton(id)) break;
            if (RecordControl && RecordControl->Touched()) {
                // The lamp shows that the transport is not running.
                Controller.SetOutputValueBase(false, true, TransportState().Playing ? 0.0f : 1.0f);
                RecordLocate(&Controller, CurrentTimecode());
                LocateHeld = nullptr;
            } else if (LoopHeldStatus != 0) {
                Controller.SetOutputValueBase(false, true, 0);
                SetLoopMarker(id);
            } else if (LocateAssignment == -1) {
                FireLocate(&Controller);
                Controller.SetOutputValueBase(false, true, LocateLEDon(id) ? lampAtLocate : lampFlash);
            } else {
                PostToMainWindow(wmLocateTimeReceived, id, LocateAssignment);
                LocateTime(id) = LocateAssignment;
            }
            Controller.NextValue = 0;
            break;
    }
}

// The start is the latest time at or before now, the end the earliest after it, among IDs 10 to
// 16. At 1000, with 400, 900, 1600 and 2000 in IDs 10 to 13 and 0 in the rest, the loop runs from
// ID 11 to ID 12. An ID still at 0 can become the start. When no time lies after now and no end
// was set, the loop button goes off again.
void tTransportModule::ChooseLoopPoints() {
    const int32_t now = CurrentTimecode();
    auto best = [&](bool Start) {
        uint8_t chosen = 0;
        for (uint8_t id = tcLocate1; id <= tcLocateSlotLast; ++id) {
            const int32_t t = LocateTime(id);
            if (Start ? t > now : t <= now) continue;
            // Ties go to the lowest ID: only a strictly better time replaces the choice.
            if (chosen == 0 || (Start ? t > LocateTime(chosen) : t < LocateTime(chosen))) chosen = id;
        }
        return chosen;
    };
    if (LoopLocates[0] == 0) LoopLocates[0] = best(true);
    if (LoopLocates[1] == 0) LoopLocates[1] = best(false);
    Looping = LoopLocates[0] != 0 && LoopLocates[1] != 0;
    if (!Looping && LoopControl) {
        LoopControl->NextValue = 0;
        LoopControl->SetOutputValueBase(false, true, 0);
    }
}

// At LoopHeldStatus 2 the button becomes the end, otherwise the start, and each call switches
// over. Markers given backwards are swapped once the end is set: start ID 10 at 2000 and end ID 11
// at 500 become 11 and 10.
void tTransportModule::SetLoopMarker(uint8_t ID) {
    const bool settingEnd = LoopHeldStatus == 2;
    LoopLocates[settingEnd ? 1 : 0] = ID;
    LoopHeldStatus = settingEnd ? 1 : 2;
    if (settingEnd && LoopLocates[0] != 0 && LoopLocates[1] != 0 &&
        LocateTime(LoopLocates[1]) < LocateTime(LoopLocates[0]))
        std::swap(LoopLocates[0], LoopLocates[1]);
    if (Looping) LoopChanged(true);
}

// A null controller means the time held under ID 17. The stop times are cleared here, so a stop
// meant for this locate has to be set after the call.
void tTransportModule::FireLocate(tController* Controller) {
    const uint8_t id = Controller ? Controller->ID.Parameter : tcLocateTo;
    for (tController* c : LocateControls)
        if (c && c != Controller && c->OutputValue != 0) c->SetOutputValueBase(false, true, 0);
    LocatePending = id;
    PendingAutoStopTime = AutomaticStopTime = AutoStopLocateTime = -1;
    SendLocate(LocateTime(id));
}

void tTransportModule::LocateTo(int32_t aTimecode) {
    LocateTime(tcLocateTo) = aTimecode;
    FireLocate(nullptr);
}

void tTransportModule::RecordLocate(tController* Controller, int32_t aTimecode) {
    if (!Controller) return;
    const uint8_t id = Controller->ID.Parameter;
    PostToMainWindow(wmLocateTimeReceived, id, aTimecode);
    LocateTime(id) = aTimecode;
    if (LastRecordedLocate && LastRecordedLocate != Controller) LastRecordedLocate->SetOutputValueBase(false, true, 0);
    LastRecordedLocate = Controller;
}

bool tTransportModule::LocateLEDon(uint8_t ID) const {
    const int32_t now = CurrentTimecode();
    // At time 0 only ID 10 can light, because unset locates also hold 0 and would match. A locate
    // at 1000 lights from 960 to 1040. The 64-bit difference cannot overflow.
    return (now > 0 || ID == tcLocate1) && std::abs(static_cast<int64_t>(now) - LocateTime(ID)) <= LocateLEDWindow;
}

void tTransportModule::SetTransportState(uint16_t aMotionState) {
    const uint16_t old = TransportStateWord();
    const uint16_t w = aMotionState;
    const int32_t now = CurrentTimecode();
    const uint8_t pending = LocatePending;
    // Arrival also counts without the located bit once both times lie in the same frame: & ~3
    // drops the quarter frames, so 1001 and 1003 both give 1000.
    const bool located = (w & tsLocated) || (pending != 0 && (LocateTime(pending) & ~3) == (now & ~3));
    // With bit 0 of TransportSend set, only the lamps follow the word and the keys' input values
    // stay.
    const bool updateInput = !(ConsoleMapGlobals().ConsoleRec.TransportSend & 1);

    for (tController* c : *this) {
        const uint8_t id = c->ID.Parameter;
        if (id >= tcStop && id <= tcRewind) {
            ShowWordLamp(*c, w, updateInput);
            if (id == tcFastForward || id == tcRewind) RTControls().Options.RecordingOn = !(w & tsWinding);
        } else if (IsLocateButton(id)) {
            float lamp;
            if (located) lamp = LocateLEDon(id) ? 1.0f : 0.0f;
            else if (id == pending) lamp = lampFlash;
            else lamp = 0;   // any other lit button goes off
            if (updateInput) c->NextValue = lamp;
            c->SetOutputValueBase(false, true, lamp);
        }
    }
    if (located && pending != 0) {
        LocatePending = 0;
        SendPendingPlay();
    }
    if ((old & tsWinding) && !(w & tsWinding)) PostToMainWindow(wmTransportWound, 0, now);
    // A stop time that waited for LocateTo is armed only now, so the way there cannot trigger it.
    // With none waiting, the copied -1 disarms the stop.
    if (located && pending == tcLocateTo) {
        if (w & tsRunning) PostToMainWindow(wmTransportWound, 0, LocateTime(tcLocateTo));
        SendPendingPlay();
        AutomaticStopTime = PendingAutoStopTime;
        PendingAutoStopTime = -1;
    }
    // Stored before the direct sends below, whose handler runs at once and would otherwise read
    // the old word.
    TransportState().Flags = w;
    Check_Running((w & tsRunning) != 0);

    const bool runningOrChasing = (w & tsRunning) || (w & tsChase);
    // A change of direction counts only while running or chasing, and it sends both messages,
    // stopped and then running, at the same time value.
    const bool reverseChanged = ((old ^ w) & tsReverse) && runningOrChasing;
    const bool chaseEnded = (old & tsChase) && !(w & tsChase);
    const bool chaseStarted = !(old & tsChase) && (w & tsChase);
    if (located || chaseEnded || reverseChanged) SendToMainWindowNow(wmTransportStopped, 1, now);
    if (chaseStarted || reverseChanged) SendToMainWindowNow(wmTransportRunning, 1, now);
}

void tTransportModule::Check_Running(bool IsRunning) {
    if (TransportState().Playing == IsRunning) return;
    TransportState().Playing = IsRunning;
    PostToMainWindow(IsRunning ? wmTransportRunning : wmTransportStopped, 0, CurrentTimecode());
}

void tTransportModule::CheckLooping(int32_t OldTime, int32_t NewTime) {
    if (AutomaticStopTime != -1 && NewTime >= AutomaticStopTime) {
        // Disarmed before the stop key is worked, so that one stop time fires once.
        AutomaticStopTime = -1;
        // Stop clears the stop times: the locate time after the stop is taken first.
        const int32_t locateAfter = AutoStopLocateTime;
        if (StopControl) StopControl->SetFromSurface(false, 1);
        AutoStopLocateTime = -1;
        if (locateAfter != -1) LocateTo(locateAfter);
    }
    if (Looping && LoopLocates[0] != 0 && LoopLocates[1] != 0) {
        const int32_t end = LocateTime(LoopLocates[1]);
        // True when the step crosses the end in either direction: with the end at 2000, 1996 to
        // 2000 crosses and 2000 to 2004 does not. A jump already under way is not sent again.
        if ((OldTime < end) != (NewTime < end) && LocatePending != LoopLocates[0]) {
            LocatePending = LoopLocates[0];
            PlayPending = true;
            LocateWithPreroll(LocateTime(LoopLocates[0]));
        }
    }
}

void tTransportModule::QFTick() {
    if (!JogSpeedValid) return;
    // A count still at 0 is due on the first valid tick, later ones every 8 ticks.
    if (--JogMotionQFCount > 0) return;
    if (JogWheel && JogWheel->OutputValue != lampFlash) ProcessOutput(*JogWheel);
    JogMotionQFCount = JogTicks;
}

// A waiting time is armed by SetTransportState when the locate of LocateTo arrives. Call this
// after LocateTo, since FireLocate clears both times.
void tTransportModule::SetAutomaticStopTime(int32_t aTime, bool WaitForLocate) {
    if (WaitForLocate) {
        PendingAutoStopTime = aTime;
        AutomaticStopTime = -1;
    } else {
        AutomaticStopTime = aTime;
        PendingAutoStopTime = -1;
    }
}

tTransportModule& TransportModule() {
    // What the module's teardown reaches (the session's references, the real-time queues)
    // exists before it, so it is still there when the module goes at the end of the program.
    (void)Session();
    (void)RTControls();
    (void)TransportState();
    std::unique_ptr<tTransportModule>& m = TransportModulesInstance();
    if (!m) m = std::make_unique<tTransportModule>();
    // The module outlives sessions: the running one finds its controllers through it.
    ModuleRefs().TransportModule = m.get();
    return *m;
}

const tTransportModule* FindTransportModule() { return TransportModulesInstance().get(); }

// References handed out by TransportModule are dead after this; the destructor also clears the
// entry in ModuleRefs if it still points to this module.
void ResetTransportModule() { TransportModulesInstance().reset(); }

[[maybe_unused]] const bool TransportModulesResetRegistered =
    RegisterUnitReset("TransportModules", &ResetTransportModule, tResetPhase::Objects);

} // namespace zx
