#pragma once
// The talkback model the talkback panel works on: the four talk busses, the socket types with
// a microphone pre-amplifier, and the talk switch of a button that latches on a tap and is
// momentary when held.
#include <cstdint>

#include "foundation/SocketMap.h"

namespace zx {

class tConsole;

inline constexpr uint16_t TalkbackCommandSection = 2400;
inline constexpr uint16_t TalkbackPanelSubID = 0;
inline constexpr uint16_t FirstTalkBussID = 0x0900;
inline constexpr int32_t TalkBussCount = 4;
inline constexpr uint16_t TalkbackInputID = 0x0C00;
// A hold longer than this many clock counts makes a talk button momentary.
inline constexpr uint32_t TalkLatchCounts = 50;

// Fills the talk group (channel type 9) up to four busses, made with their modules; false when
// the console has no talk group.
bool FillTalkGroup(tConsole& Console);

// The talk switch's latch: a touch that switches talk on notes the clock; a release more than
// TalkLatchCounts after that note switches talk off, an earlier one leaves it latched.
struct tTalkLatch {
    uint32_t PressedTime = 0;
    // The button's value after its touch advanced it; returns whether talk is to be on.
    bool Touch(bool WasOn, uint32_t Clock);
    // Whether talk stays on at the release.
    bool Release(uint32_t Clock) const;
};

} // namespace zx
