#pragma once
// What the engine receive path tells the effects subsystem: the engine's resource report of
// one effect DSP and which effect types each DSP's engine can take. Registered by the program;
// unregistered, nothing happens and the log says so once.
#include <array>
#include <cstdint>

#include "foundation/Upward.h"

namespace zx {

// The nine words of an engine FX resource report (type, processing, signals, four memory
// areas, DMA, count).
using tFXResourceWords = std::array<uint32_t, 9>;

class tEffectLinkCalls {
public:
    virtual ~tEffectLinkCalls() = default;
    // Sharc 0 or 1.
    virtual void ReceiveFXResources(uint8_t Sharc, const tFXResourceWords& Words) {
        (void)Sharc;
        (void)Words;
        NoteUnregisteredCall("Effects.ReceiveFXResources");
    }
    // Bank 0 or 1, effect type 1..69.
    virtual void SetFXAvailable(uint8_t Bank, uint16_t EffectType, bool Available) {
        (void)Bank;
        (void)EffectType;
        (void)Available;
        NoteUnregisteredCall("Effects.SetFXAvailable");
    }
    // Every type 1..69 of both banks, after the engine was cleared.
    virtual void MakeAllFXAvailable() { NoteUnregisteredCall("Effects.MakeAllFXAvailable"); }
};
inline tEffectLinkCalls& EffectLinkCalls() { return tUpward<tEffectLinkCalls>::Get(); }

} // namespace zx
