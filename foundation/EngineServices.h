#pragma once
// What the console model sends to the engine, the engine meter list and the console
// network. The links themselves live in a higher layer, which registers them here; while
// none is registered (the converter drives no engine) every send does nothing and the log
// says so once.
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "foundation/Globals_ControlIDs.h"
#include "foundation/Upward.h"

namespace zx {

class tController;
class tRTControl;

// The engine, meter and network links as the console model sees them. The free functions
// below filter first (empty headers, held messages, lengths); an implementation gets only
// what is really to be sent.
class tEngineServices {
public:
    virtual ~tEngineServices() = default;

    // One 32-bit value (a float's bits or an integer) under the header.
    virtual void SendMessage(const tEngineHeader& Header, uint32_t Value) = 0;
    // Eight data bytes under the header (a route: the source signal's header; a path word).
    virtual void SendMessage8(const tEngineHeader& Header, const std::array<uint8_t, 8>& Data) = 0;
    // Up to 500 data bytes, already padded to whole 32-bit words.
    virtual void SendData(const tEngineHeader& Header, std::span<const uint8_t> Data) = 0;

    // The engine meter list, keyed by each meter's AudioID.
    virtual void AddMeter(tController& Meter) = 0;
    virtual void RemoveMeter(tController& Meter) = 0;
    // The meter reads SignalSource from now on: out of the list, the new AudioID, in again
    // when it is not empty.
    virtual void ChangeMeter(tController& Meter, const tEngineHeader& SignalSource);
    // Every meter listed under OldID is listed under NewID from now on (the signal a meter
    // reads moved). A link without a meter list has nothing to re-key.
    virtual void ChangeAudioID(const tEngineHeader& OldID, const tEngineHeader& NewID) {
        (void)OldID;
        (void)NewID;
    }

    // Console network: a touched control's null point and an automation mode change.
    virtual void NetSendNullPoint(tRTControl& Control) = 0;
    virtual void NetSendRTControlValue(tRTControl& Control, uint8_t AutoMode) = 0;
};

// The running implementation, registered as tUpward<tEngineServices>; null when none.
tEngineServices* EngineServices();

struct tEngineState {
    // Set while the engine resets or resynchronises, and while the surface is offline:
    // only messages of Module 0 and 12 pass then.
    bool EngineMessagesHeld = false;
    // The kinds of send that found no registered link and have been logged.
    bool UnregisteredLogged = false;
    // The engine diagnostic trace: engine traffic is reported as text through the global
    // message procedure.
    bool EngineTraceEnabled = false;
    // The engine's stored mode byte, as the engine link reports it.
    uint8_t ModeByte = 0;
    // The engine type its status message reports: 3 or 5, any other as 2 (0 until it
    // reports). The branded-processing channels are addressed by it.
    uint16_t EngineType = 0;
};
tEngineState& EngineState();
// Clears the state (used by tests).
void ResetEngineServices();

// ---- Engine header builders (Sequence is always left 0) ----

inline constexpr size_t MaxEngineDataLength = 500;

// Cleared header whose message type word (Module × 256 + Parameter) is Type.
void InitEngineHeader(uint16_t Type, tEngineHeader& Header);
// Type word Type, Band word Selector × 4096 + the low 12 bits of Address, Channel word Channel.
void InitEngineHeaderAddress(uint16_t Type, uint16_t Address, uint16_t Channel, tEngineHeader& Header,
                             int32_t Selector);
void InitEngineHeaderBytes(uint8_t Parameter, uint8_t Module, uint16_t Address, tEngineHeader& Header,
                           uint8_t Selector, uint16_t Channel);
// The top 4 bits and the low 12 bits of the Band word.
int32_t EngineHeaderSelector(const tEngineHeader& Header);
uint16_t EngineHeaderAddress(const tEngineHeader& Header);
// Replace one part of the Band word and keep the other.
void SetEngineHeaderAddress(tEngineHeader& Header, uint16_t Address);
void SetEngineHeaderSelector(tEngineHeader& Header, uint8_t Selector);
bool EngineHeaderEmpty(const tEngineHeader& Header);

// ---- Sends ----

// Nothing for an all-zero header; while messages are held only Module 0 and 12 pass.
void SendEngineMessage(const tEngineHeader& Header, uint32_t Value);
void SendEngineMessageFloat(const tEngineHeader& Header, float Value);
// As SendEngineMessage, for callers that may hold an empty header.
void SendEngineMessageIfSet(const tEngineHeader& Header, uint32_t Value);
void SendEngineMessageIfSetFloat(const tEngineHeader& Header, float Value);
// Message type 25 (Module 0, Parameter 25) with Value + (Value and the mode byte and 7F hex);
// a batch of updates is bracketed by 0 before and 1 after.
void SendEngineMessage25(uint8_t Value);
// Message type 72 (Module 0, Parameter 72) with Value: 1 before a processing path change, 0 after.
void SendEngineMessage72(uint8_t Value);
// Nothing for an all-zero target header.
void SendEngineMessage8(const tEngineHeader& Header, const std::array<uint8_t, 8>& Data);
// Up to 500 bytes, padded with zeros to whole 32-bit words; a longer length is refused with
// "Illegal engine message data length = <n>" through the message procedure. While messages
// are held nothing is sent unless Force.
void SendEngineData(const tEngineHeader& Header, std::span<const uint8_t> Data, bool Force);

// ---- The engine meter list ----

// Adds a meter under its AudioID (an entry already there is taken out first).
void DMAListAddMeter(tController& Meter);
// Takes a meter out of the list.
void DMAListRemoveMeter(tController& Meter);
// Whether there is a list to take meters out of (an engine link is registered); asks
// without a line in the log.
bool DMAListLinked();
// Takes the meter out, gives it the new AudioID and adds it again when that is not zero.
void DMAListChangeMeter(tController& Meter, const tEngineHeader& SignalSource);
// The meters of the old engine address read the new one; nothing when the two are equal or
// the old one is empty.
void DMAListChangeAudioID(const tEngineHeader& OldID, const tEngineHeader& NewID);

// ---- Console network ----

void NetSendNullPoint(tRTControl& Control);
void NetSendRTControlValue(tRTControl& Control, uint8_t AutoMode);

} // namespace zx
