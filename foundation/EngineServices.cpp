/*
 * Filters what the console model sends to the engine, the meter list and the console network, then
 * forwards the rest to the one registered link. A send checks its header and the hold state first
 * and asks Link() last, so a filtered message never causes the log line about a missing link. The
 * header builders pack the Band word that the engine messages carry. The hold flag, the log-once
 * flag and the mode byte share one state object, which a reset replaces as a whole.
 */
#include "foundation/EngineServices.h"

#include <bit>
#include <utility>
#include <vector>

#include "foundation/Controller.h"
#include "foundation/LogFile.h"
#include "platform/MessageProc.h"
#include "platform/UnitState.h"

namespace zx {

namespace {

// The link to use, or null after noting its absence in the log (once per run).
tEngineServices* Link() {
    tEngineServices* s = tUpward<tEngineServices>::Current();
    if (!s && !EngineState().UnregisteredLogged) {
        EngineState().UnregisteredLogged = true;
        WriteLogLine("No engine link: engine messages, meters and network sends are not sent");
    }
    return s;
}

// While messages are held only the global (Module 0) and fader (Module 12) messages pass.
bool PassesHold(const tEngineHeader& Header) {
    // A message stopped here is dropped, not queued, so nothing in this unit resends it when the
    // hold ends.
    return !EngineState().EngineMessagesHeld || Header.Module == 0 || Header.Module == 12;
}

} // namespace

tEngineServices* EngineServices() { return tUpward<tEngineServices>::Current(); }

tEngineState& EngineState() {
    // Built on first call, so it is usable even from another unit's static initialiser.
    static tEngineState state;
    return state;
}

void ResetEngineServices() {
    // Also clears UnregisteredLogged, so the next send without a link logs again; a registered
    // link stays registered.
    EngineState() = tEngineState{};
}

// ---- Header builders ----

void InitEngineHeader(uint16_t Type, tEngineHeader& Header) {
    Header = tEngineHeader{};
    Header.SetIDlo(Type);
}

void InitEngineHeaderAddress(uint16_t Type, uint16_t Address, uint16_t Channel, tEngineHeader& Header,
                             int32_t Selector) {
    Header = tEngineHeader{};
    Header.SetIDlo(Type);
    // Both parts are masked to fit: Selector 3 with Address 0x1234 gives 0x3234, and Selector 18
    // wraps to 2.
    Header.Band = static_cast<uint16_t>(((Selector & 0xF) << 12) | (Address & 0x0FFF));
    Header.Channel = Channel;
}

void InitEngineHeaderBytes(uint8_t Parameter, uint8_t Module, uint16_t Address, tEngineHeader& Header,
                           uint8_t Selector, uint16_t Channel) {
    Header = tEngineHeader{};
    Header.Parameter = Parameter;
    Header.Module = Module;
    Header.Band = static_cast<uint16_t>(((Selector & 0xF) << 12) | (Address & 0x0FFF));
    Header.Channel = Channel;
}

int32_t EngineHeaderSelector(const tEngineHeader& Header) { return Header.Band >> 12; }
uint16_t EngineHeaderAddress(const tEngineHeader& Header) { return Header.Band & 0x0FFF; }

void SetEngineHeaderAddress(tEngineHeader& Header, uint16_t Address) {
    Header.Band = static_cast<uint16_t>((Address + (Header.Band & 0xF000)) & 0xFFFF);
}

void SetEngineHeaderSelector(tEngineHeader& Header, uint8_t Selector) {
    Header.Band = static_cast<uint16_t>(((Selector & 0xF) << 12) | (Header.Band & 0x0FFF));
}

bool EngineHeaderEmpty(const tEngineHeader& Header) { return Header.IDfull() == 0; }

// ---- Sends ----

void SendEngineMessage(const tEngineHeader& Header, uint32_t Value) {
    if (EngineHeaderEmpty(Header) || !PassesHold(Header)) return;
    if (tEngineServices* s = Link()) s->SendMessage(Header, Value);
}

void SendEngineMessageFloat(const tEngineHeader& Header, float Value) {
    // The bit pattern is sent, not a converted number: 1.0f goes out as 0x3F800000.
    SendEngineMessage(Header, std::bit_cast<uint32_t>(Value));
}

void SendEngineMessageIfSet(const tEngineHeader& Header, uint32_t Value) {
    if (!EngineHeaderEmpty(Header)) SendEngineMessage(Header, Value);
}

void SendEngineMessageIfSetFloat(const tEngineHeader& Header, float Value) {
    SendEngineMessageIfSet(Header, std::bit_cast<uint32_t>(Value));
}

void SendEngineMessage25(uint8_t Value) {
    tEngineHeader h;
    InitEngineHeader(25, h);
    // Value 1 becomes 2 when bit 0 of the mode byte is set and stays 1 otherwise; Value 0 is
    // always sent as 0.
    SendEngineMessage(h, static_cast<uint32_t>(Value + (Value & EngineState().ModeByte & 0x7F)));
}

void SendEngineMessage72(uint8_t Value) {
    tEngineHeader h;
    InitEngineHeader(72, h);
    SendEngineMessage(h, Value);
}

void SendEngineMessage8(const tEngineHeader& Header, const std::array<uint8_t, 8>& Data) {
    if (EngineHeaderEmpty(Header) || !PassesHold(Header)) return;
    if (tEngineServices* s = Link()) s->SendMessage8(Header, Data);
}

void SendEngineData(const tEngineHeader& Header, std::span<const uint8_t> Data, bool Force) {
    // Checked before the hold and the empty header, so an excessive length is reported even when
    // nothing would have been sent.
    if (Data.size() > MaxEngineDataLength) {
        CallMessageProc("Illegal engine message data length = " + std::to_string(Data.size()));
        return;
    }
    // Unlike PassesHold, this makes no exception for Module 0 or 12; only Force gets data through.
    if (EngineState().EngineMessagesHeld && !Force) return;
    if (EngineHeaderEmpty(Header)) return;
    std::vector<uint8_t> padded(Data.begin(), Data.end());
    // Rounds up to a multiple of four: 5 bytes become 8, 8 stay 8, and the limit of 500 is already
    // whole.
    padded.resize((padded.size() + 3) / 4 * 4, 0);
    if (tEngineServices* s = Link()) s->SendData(Header, padded);
}

// ---- Meter list ----

void DMAListAddMeter(tController& Meter) {
    if (tEngineServices* s = Link()) s->AddMeter(Meter);
}

void DMAListRemoveMeter(tController& Meter) {
    if (tEngineServices* s = Link()) s->RemoveMeter(Meter);
}

bool DMAListLinked() { return tUpward<tEngineServices>::Current() != nullptr; }

void tEngineServices::ChangeMeter(tController& Meter, const tEngineHeader& SignalSource) {
    // Removal must come before the new AudioID is stored, because the list is keyed by the old
    // one.
    RemoveMeter(Meter);
    Meter.AudioID = SignalSource;
    if (!EngineHeaderEmpty(SignalSource)) AddMeter(Meter);
}

void DMAListChangeMeter(tController& Meter, const tEngineHeader& SignalSource) {
    // Without a link the meter still takes its new source, so a later DMAListAddMeter uses the
    // right key.
    if (tEngineServices* s = Link()) s->ChangeMeter(Meter, SignalSource);
    else Meter.AudioID = SignalSource;
}

void DMAListChangeAudioID(const tEngineHeader& OldID, const tEngineHeader& NewID) {
    if (EngineHeaderEmpty(OldID) || OldID == NewID) return;
    if (tEngineServices* s = Link()) s->ChangeAudioID(OldID, NewID);
}

// ---- Console network ----

void NetSendNullPoint(tRTControl& Control) {
    if (tEngineServices* s = Link()) s->NetSendNullPoint(Control);
}

void NetSendRTControlValue(tRTControl& Control, uint8_t AutoMode) {
    if (tEngineServices* s = Link()) s->NetSendRTControlValue(Control, AutoMode);
}

// Initialising this constant registers the reset during static initialisation, without an explicit
// call.
[[maybe_unused]] const bool EngineServicesResetRegistered = RegisterUnitReset("EngineServices", &ResetEngineServices);

} // namespace zx
