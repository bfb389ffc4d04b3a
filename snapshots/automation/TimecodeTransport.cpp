/*
 * Turns the commands of section 1300 into changes of the console record, the off-line set and the
 * session's frame figures, then puts the result on the local I/O board. The Apply functions take
 * no values but read the stored settings, so a setting has to be written before they are called. A
 * refused value returns before anything is changed, announced or broadcast. Taking a machine
 * off-line only masks it at the board: its source and send settings stay and count again once it
 * is back.
 */
#include "snapshots/automation/TimecodeTransport.h"

#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Globals_Models.h"
#include "foundation/Globals_Names.h"
#include "foundation/LinkCalls.h"
#include "foundation/SessionState.h"
#include "platform/UnitState.h"

namespace zx {

namespace {

tConsoleRec& Rec() { return ConsoleMapGlobals().ConsoleRec; }

bool Offline(uint8_t Machine) { return TimecodeGlobals().OffLineMachines & (1u << Machine); }

// The switch items take -1 (toggle), 0 (off) and 1 (on); any other value is refused.
bool SwitchValue(int32_t Value) { return Value >= -1 && Value <= 1; }

// -1 toggles, 0 clears, 1 sets the bit; bits above 7 and other values change nothing.
bool SwitchBit(uint8_t& Set, int32_t Bit, int32_t Value) {
    if (Bit < 0 || Bit > 7 || !SwitchValue(Value)) return false;
    const uint8_t mask = static_cast<uint8_t>(1u << Bit);
    // With Set 0x0C, bit 2 and Value -1, the mask 0x04 is already set, so the result is 0x08; the
    // same call again gives 0x0C.
    const bool on = Value == -1 ? !(Set & mask) : Value == 1;
    Set = static_cast<uint8_t>(on ? (Set | mask) : (Set & ~mask));
    return true;
}

// Called last in TimecodeCommand, so only accepted values go out. A toggle is sent as -1, not as
// the state it led to.
void Pass(uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
    if (ToNetwork) LinkCalls().NetBroadcastCommand(TimecodeCommandSection, SubID, Index, Value);
}

// Only a different index marks the session modified, but the derived figures and the board are
// refreshed in either case; ApplyTimecodeSettings relies on this when it repeats the stored rate.
void SetFrameRate(int32_t V) {
    if (V < 1 || V > 6) return;
    tConsoleRec& r = Rec();
    if (V != r.FrameRateIndex) SetSessionModified(true);
    r.FrameRateIndex = static_cast<uint8_t>(V);
    Session().FramesPerSecond = FramesPerSecondOf(r.FrameRateIndex);
    // 345600 is 86400 seconds times 4 quarter frames; at 25 frames per second a day has 8640000.
    Session().QuarterFramesPerDay = Session().FramesPerSecond * 345600;
    TimecodeGlobals().ReceivedFrameRateIndex = r.FrameRateIndex;
    ApplyFrameRate();
}

void TimecodeCommand(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
    tConsoleRec& r = Rec();
    switch (SubID) {
        case ttSendMachineControl:
            if (!SwitchBit(r.TransportSend, Index, Value)) return;
            ApplyTimecodeControlLines();
            SetSessionModified(true);
            break;
        case ttTimecodeSource:
            if (Value < tcs_Master || Value > tcs_9pinEavesdrop) return;
            r.TimecodeSource = static_cast<tTimecodeSource>(Value);
            if (Value == tcs_9pinEavesdrop) r.TransportSend &= static_cast<uint8_t>(~(1u << tm9pin));
            ApplyTimecodeSource();
            if (Value == tcs_SMPTE) {
                r.TimecodeSend &= static_cast<uint8_t>(~(1u << tmSMPTE));
                ApplyTimecodeControlLines();
            }
            SetSessionModified(true);
            break;
        case ttFrameRate:
            if (Value < 1 || Value > 6) return;
            SetFrameRate(Value);
            break;
        case ttSendTimecode:
            if (!SwitchBit(r.TimecodeSend, Index, Value)) return;
            ApplyTimecodeControlLines();
            SetSessionModified(true);
            break;
        case ttMachineOffline:
            if (!SwitchBit(TimecodeGlobals().OffLineMachines, Index, Value)) return;
            ApplyTimecodeSource();
            ApplyTimecodeControlLines();
            SetSessionModified(true);
            break;
        case ttMachineOfflineLinks:
            if (!SwitchBit(r.OffLineFilters, Index, Value)) return;
            SetSessionModified(true);
            break;
        case ttAllMachinesOffline: {
            if (!SwitchValue(Value)) return;
            uint8_t& set = TimecodeGlobals().OffLineMachines;
            const uint8_t linked = r.OffLineFilters;
            // A toggle takes the linked machines off-line unless all of them already are: with
            // links 0x18 and set 0x08 it gives 0x18, and the next one 0x00. Machines outside the
            // links keep their state.
            const bool offline = Value == -1 ? (set & linked) != linked : Value == 1;
            set = static_cast<uint8_t>(offline ? (set | linked) : (set & ~linked));
            ApplyTimecodeSource();
            ApplyTimecodeControlLines();
            break;
        }
        default: return;
    }
    // Only an open panel listens; with none, nobody needs telling.
    if (!TimecodeSettingsChanged().Empty()) TimecodeSettingsChanged().Announce();
    Pass(SubID, Index, Value, ToNetwork);
}

} // namespace

tTimecodeGlobals& TimecodeGlobals() {
    static tTimecodeGlobals g;
    return g;
}

tListenerList<>& TimecodeSettingsChanged() {
    static tListenerList<> list{"Timecode settings"};
    return list;
}

void ResetTimecodeGlobals() { TimecodeGlobals() = tTimecodeGlobals{}; }

int32_t FramesPerSecondOf(uint8_t FrameRateIndex) {
    switch (FrameRateIndex) {
        case 1: return 24;
        case 2: return 25;
        case 3: case 4: case 5: case 6: return 30;
        default: return 0;
    }
}

void ApplyFrameRate() {
    const uint8_t i = Rec().FrameRateIndex;
    if (i < 1 || i > 6) return;
    const uint8_t fps = i == 3 || i == 4 ? 29 : static_cast<uint8_t>(FramesPerSecondOf(i));
    LinkCalls().LocalIOSetFrameRate(fps, i == 4 || i == 6);
}

void ApplyTimecodeSource() {
    const uint8_t source = Rec().TimecodeSource;
    // The source number doubles as the machine's bit number, and the set has eight bits, hence the
    // limit. With that machine off-line the board runs as master while the record keeps the chosen
    // source.
    if (source < 8 && Offline(source)) {
        LinkCalls().LocalIOSetTimecodeMode(tcs_Master);
        return;
    }
    LinkCalls().LocalIOSetTimecodeMode(source);
    ApplyFrameRate();
}

// With TimecodeSend 0x0C and MIDI (bit 3) off-line, SMPTE's line goes on and MIDI's off. Lines
// that are off are sent too, so that a cleared bit reaches the board.
void ApplyTimecodeControlLines() {
    const tConsoleRec& r = Rec();
    for (uint8_t out : {tmSMPTE, tmMIDI})
        LinkCalls().LocalIOSetControlLineA(out, (r.TimecodeSend & (1u << out)) && !Offline(out));
    for (uint8_t out : {tmMIDI, tm9pin})
        LinkCalls().LocalIOSetControlLineB(out, (r.TransportSend & (1u << out)) && !Offline(out));
}

void ApplyTimecodeSettings() {
    ApplyTimecodeControlLines();
    ApplyTimecodeSource();
    // The command, unlike a bare ApplyFrameRate, also recomputes the session's frame figures and
    // tells an open panel; false keeps it off the network.
    CommandList().Execute(TimecodeCommandSection, ttFrameRate, 0, Rec().FrameRateIndex, false);
}

// TransportSend is left alone, so ApplyTimecodeControlLines can restore these lines at the next
// start.
void TimecodeOptionsOff() {
    for (uint8_t out : {tmMIDI, tm9pin}) LinkCalls().LocalIOSetControlLineB(out, false);
}

void RegisterTimecodeTransportCommands() {
    tCommandList& list = CommandList();
    if (list.Find(TimecodeCommandSection, ttSendMachineControl)) return;
    list.CreateItem(TimecodeCommandSection, ttSendMachineControl, "Send Machine Control", 0, &TimecodeCommand, -1, 1);
    list.CreateItem(TimecodeCommandSection, ttTimecodeSource, "TimecodeSource", 0, &TimecodeCommand, 1, 5,
                    {"Master", "SMPTE", "MIDI", "9-pin D", "9-pin E"});
    list.CreateItem(TimecodeCommandSection, ttFrameRate, "Timecode FrameRate", 0, &TimecodeCommand, 1, 6,
                    {"24", "25", "29", "29drop", "30", "30drop"});
    list.CreateItem(TimecodeCommandSection, ttSendTimecode, "Send Timecode To", 0, &TimecodeCommand, -1, 1);
    list.CreateItem(TimecodeCommandSection, ttMachineOffline, "Switch Machine Offline", 0, &TimecodeCommand, -1, 1);
    list.CreateItem(TimecodeCommandSection, ttMachineOfflineLinks, "Switch Machine Offline Links", 0, &TimecodeCommand,
                    -1, 1);
    list.CreateItem(TimecodeCommandSection, ttAllMachinesOffline, "Switch All Machines Offline", 1300, &TimecodeCommand,
                    -1, 1);
}

[[maybe_unused]] const bool TimecodeTransportResetRegistered = RegisterUnitReset("TimecodeTransport", &ResetTimecodeGlobals);

} // namespace zx
