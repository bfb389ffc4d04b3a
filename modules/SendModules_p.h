#pragma once
// Helpers shared by the source files of the send and panner modules.
#include <cstdint>

#include "foundation/AutomationServices.h"
#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/EngineServices.h"
#include "foundation/Module.h"

namespace zx::sends {

// Changes bits read and set here.
inline constexpr uint16_t chPending = 0x0001;       // bit 0: an input waits
inline constexpr uint16_t chInternal = 0x0010;      // bit 4: made by another module
inline constexpr uint16_t chRecalled = 0x0200;      // bit 9: made by a recall
inline constexpr uint16_t chUpdateOption = 0x4000;  // bit 14

inline bool On(const tController* c) { return c && c->OutputValue != 0; }
inline float OutputOf(const tController* c) { return c ? c->OutputValue : 0.0f; }
inline int32_t Now() { return TransportState().Timecode.load(); }

// The console the module's channel belongs to (the running one for a loose channel).
inline tConsole* ConsoleOf(const tModule& Module) {
    const tConsoleList* node = &Module;
    while (node->Parent) node = node->Parent;
    if (auto* c = dynamic_cast<tConsole*>(const_cast<tConsoleList*>(node))) return c;
    return Console();
}

inline tChannel* ChannelOf(const tModule& Module, uint16_t ChannelID) {
    const tConsole* c = ConsoleOf(Module);
    return c ? c->FindChannelID(ChannelID) : nullptr;
}

// One message under the header at the band address Address.
inline void SendAt(tEngineHeader& Header, int32_t Address, uint32_t Value) {
    SetEngineHeaderAddress(Header, static_cast<uint16_t>(Address));
    SendEngineMessage(Header, Value);
}
inline void SendFloatAt(tEngineHeader& Header, int32_t Address, float Value) {
    SetEngineHeaderAddress(Header, static_cast<uint16_t>(Address));
    SendEngineMessageFloat(Header, Value);
}

inline bool IsInputType(uint8_t ChannelType) { return ChannelType >= 1 && ChannelType <= 4; }

// A coupled controller takes a value only when its next value differs.
inline void Couple(tController* c, bool LocalOnly, float Value) {
    if (c && c->NextValue != Value) c->SetOutputValue(true, LocalOnly, Value);
}

} // namespace zx::sends
