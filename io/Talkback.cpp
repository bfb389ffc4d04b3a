#include "io/Talkback.h"

#include <algorithm>
#include <memory>

#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Group.h"

namespace zx {

bool FillTalkGroup(tConsole& Console) {
    tGroup* talk = Console.FindGroup(ctTalkbackOutputs);
    if (!talk) return false;
    while (talk->Count() < TalkBussCount) {
        const auto id = static_cast<uint16_t>(FirstTalkBussID + talk->Count());
        auto ch = std::make_unique<tChannel>(talk, 1, 0, id);
        ch->CreateModules();
        talk->Add(std::move(ch));
    }
    return true;
}

bool tTalkLatch::Touch(bool WasOn, uint32_t Clock) {
    // A touch on a latched button keeps talk on while held; the note stays.
    if (!WasOn) PressedTime = Clock;
    return true;
}

bool tTalkLatch::Release(uint32_t Clock) const { return Clock - PressedTime <= TalkLatchCounts; }

} // namespace zx
