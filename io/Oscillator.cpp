/*
 * Keeps the test oscillator's settings in the console record and brings the engine and the ident
 * modules into line with them. OscillatorCommand is the path for a change: it checks kind and
 * index, stores the new value, sends frequency or level to the engine or renews the idents, and
 * then tells the session, the listeners, the remote clients and, on request, the networked
 * consoles. The command list items lead into that same function. ApplyStereoIdent reads the ident
 * bits from the record, so the record has to be written before it runs.
 */
#include "io/Oscillator.h"

#include <algorithm>
#include <tuple>

#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/EngineServices.h"
#include "foundation/Globals_Formats.h"
#include "foundation/Globals_Names.h"
#include "foundation/Group.h"
#include "foundation/LinkCalls.h"
#include "foundation/LogFile.h"
#include "io/IONotices.h"
#include "modules/InputModules.h"
#include "platform/Exceptions.h"

namespace zx {

namespace {

// Engine messages of the oscillator: module 9, parameter 54 (frequency) and 60 (level).
constexpr uint16_t OscFrequencyMessage = 2358;
// Both numbers are module * 256 + parameter: 9 * 256 + 54 = 2358 and 9 * 256 + 60 = 2364.
constexpr uint16_t OscLevelMessage = 2364;
// The internal source 2: an input routed to the oscillator.
constexpr int32_t OscillatorRoute = 0x1B020000;

// Gives null for an empty channel and for a first module of another class, so the callers test the
// result before switching an ident.
tGenericInputModule* FirstInputModule(tChannel& Channel) {
    return Channel.Count() > 0 ? dynamic_cast<tGenericInputModule*>(Channel.Items(0)) : nullptr;
}

// The stereo ident on the inputs that take the oscillator and on the busses whose ident is on.
void ApplyStereoIdent(tConsole& Console) {
    const uint8_t set = ConsoleMapGlobals().ConsoleRec.OscStereoID;
    const bool on = (set & (oscStereoID | oscGLITS)) != 0;
    if (tGroup* inputs = Console.FindGroup(ctInputs))
        for (tChannel* ch : *inputs)
            if (ch->DataRec.StereoMode == 2 && ch->DataRec.InputRoute == OscillatorRoute)
                if (tGenericInputModule* m = FirstInputModule(*ch)) m->ToggleOscStereoID(on, on);
    for (uint8_t type : {ctAuxOutputs, ctGroupOutputs}) {
        tGroup* g = Console.FindGroup(type);
        if (!g) continue;
        for (tChannel* ch : *g) {
            const uint8_t mode = ch->DataRec.StereoMode;
            // A stereo output follows the stereo idents whatever the surround bits say, a wider
            // one only while BLITS and EBU are both off. An output skipped here keeps the ident
            // state it had.
            if (!IdentActive(*ch) || !(mode == 2 || (mode > 2 && (set & (oscBLITS | oscEBU)) == 0))) continue;
            if (tGenericInputModule* m = FirstInputModule(*ch)) m->ToggleOscSurroundID(on);
            // The second output to switch is BussID itself for a stereo channel and the one after
            // it for a wider one: with BussID 700, mode 2 gives 700 and mode 6 gives 701.
            const uint16_t next = static_cast<uint16_t>(ch->DataRec.BussID + (mode > 2 ? 1 : 0));
            if (tChannel* buss = Console.FindChannelID(next))
                if (tGenericInputModule* m = FirstInputModule(*buss)) m->ToggleOscSurroundID(on);
        }
    }
}

// Every leg of the multi-leg outputs of the type connects its surround ident again.
void RenewSurroundIdents(tConsole& Console, uint8_t ChannelType) {
    tGroup* g = Console.FindGroup(ChannelType);
    if (!g) return;
    for (tChannel* ch : *g) {
        // Channels of one signal have no surround ident to renew. On the others a leg without a
        // channel or without the trim module is passed over and the remaining legs are still done.
        if (ch->DataRec.StereoMode < 2) continue;
        for (int32_t leg = 0; leg < GetMultiCount(*ch); ++leg)
            if (tChannel* member = GetMultiMember(*ch, leg))
                if (auto* trim = dynamic_cast<tInputModule*>(member->FindModule(mtBussTrim, 0))) trim->ConnectSurroundIdent();
    }
}

// Frequency and level values are not tested here because OscillatorCommand limits them: 50000 as a
// frequency passes and is stored as 20000. An ident value has no such limit step, so anything but
// -1, 0 and 1 is refused.
bool OscillatorRefused(uint16_t Kind, int32_t Index, int32_t Value) {
    switch (Kind) {
        case OscFrequencySubID: return Index != 0;
        case OscLevelSubID: return Index != 0 && Index != 1;
        case OscIdentSubID: return Index < 0 || Index > 3 || Value < -1 || Value > 1;
        default: return true;
    }
}

} // namespace

tListenerList<>& OscillatorSettingsChanged() { return IONotices().OscillatorSettingsChanged; }

void OscillatorCommand(uint16_t Kind, int32_t Index, int32_t Value, bool ToNetwork) {
    if (OscillatorRefused(Kind, Index, Value)) {
        WriteLogLine(FormatText("Oscillator command refused: kind %d, index %d, value %d", Kind, Index, Value),
                     "Oscillator");
        return;
    }
    tConsoleRec& rec = ConsoleMapGlobals().ConsoleRec;
    const auto stored = [&rec] { return std::tuple(rec.OscFrequency, rec.OscLevel, rec.OscSurroundIDLevel, rec.OscStereoID); };
    // Taken before the change and compared at the end, so a command that leaves the four settings
    // as they were does not mark the session as modified. The notices still go out in that case.
    const auto before = stored();
    tEngineHeader h;
    if (Kind == OscFrequencySubID) {
        rec.OscFrequency = std::clamp(static_cast<float>(Value), OscMinFrequency, OscMaxFrequency);
        InitEngineHeaderAddress(OscFrequencyMessage, 2, 0, h, 0);
        SendEngineMessageFloat(h, rec.OscFrequency);
        // Away from 1000 the two idents bound to that frequency lose their bits: with Stereo ID
        // and BLITS on (0x05), a change to 440 leaves 0x04.
        if (rec.OscFrequency != OscIdentFrequency) rec.OscStereoID &= static_cast<uint8_t>(~(oscStereoID | oscEBU));
    } else if (Kind == OscLevelSubID) {
        const float level = std::clamp(static_cast<float>(Value), OscMinLevel, OscMaxLevel);
        (Index == 0 ? rec.OscLevel : rec.OscSurroundIDLevel) = level;
        // The second argument tells the two levels apart: 2 for the tone and 3 for the surround
        // ident level.
        InitEngineHeaderAddress(OscLevelMessage, static_cast<uint16_t>(Index + 2), 0, h, 0);
        // The record holds decibels while the engine gets the linear factor, so 0 dB is sent as 1.
        SendEngineMessageFloat(h, DBToLinear(level));
    } else {
        const auto bit = static_cast<uint8_t>(1u << Index);
        bool on = Value < 0 ? (rec.OscStereoID & bit) == 0 : Value != 0;
        if ((Index == 0 || Index == 3) && rec.OscFrequency != OscIdentFrequency) on = false;
        const uint8_t pair = Index <= 1 ? (oscStereoID | oscGLITS) : (oscBLITS | oscEBU);
        // Both bits of the pair are cleared before the new one is set, so two idents of one pair
        // cannot be on together. With GLITS and EBU on (0x0A), switching BLITS on clears 0x0C and
        // sets 0x04, which gives 0x06.
        rec.OscStereoID = static_cast<uint8_t>((rec.OscStereoID & ~pair) | (on ? bit : 0));
        if (tConsole* console = Console()) {
            if (Index <= 1) ApplyStereoIdent(*console);
            RenewSurroundIdents(*console, ctGroupOutputs);
            // The aux outputs get their surround idents back only when no stereo ident is left on,
            // while the group outputs are renewed after each ident command.
            if ((rec.OscStereoID & (oscStereoID | oscGLITS)) == 0) RenewSurroundIdents(*console, ctAuxOutputs);
        }
    }
    // The settings are part of the console record the session stores.
    if (stored() != before) SetSessionModified(true);
    OscillatorSettingsChanged().Announce();
    // The remote-control clients hear every change, wherever it was made.
    LinkCalls().SendRemoteCommand(OscillatorCommandSection, Kind, Value, Index);
    if (ToNetwork) LinkCalls().NetBroadcastCommand(OscillatorCommandSection, Kind, Index, Value);
}

void RegisterOscillatorCommands() {
    EnsureCommandList();
    // One handler serves the three items: the sub ID it receives is passed as the kind, so these
    // sub IDs and the kinds tested in OscillatorCommand have to stay the same numbers.
    const auto handler = [](tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
        OscillatorCommand(SubID, Index, Value, ToNetwork);
    };
    CommandList().CreateItem(OscillatorCommandSection, OscFrequencySubID, "Oscillator frequency",
                             OscillatorCommandSection, handler, 10, 20000);
    CommandList().CreateItem(OscillatorCommandSection, OscLevelSubID, "Oscillator level", OscillatorCommandSection,
                             handler, -60, 0);
    CommandList().CreateItem(OscillatorCommandSection, OscIdentSubID, "Oscillator Stereo Ident", 0, handler, 0, 1);
}

} // namespace zx
