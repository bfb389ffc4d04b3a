#include "effects/forms/ReverbGraphics.h"

#include <bit>
#include <cmath>

#include "foundation/CommandManager.h"
#include "foundation/LinkCalls.h"
#include "platform/UnitState.h"

namespace zx {

namespace {

const bool ReverbGraphicsResetRegistered =
    RegisterUnitReset("ReverbGraphics", [] { ReverbGraphicsGlobals() = tReverbGraphicsGlobals{}; });

} // namespace

tReverbGraphicsGlobals& ReverbGraphicsGlobals() {
    static tReverbGraphicsGlobals globals;
    return globals;
}

void ReverbGraphViewCommand(int32_t Index, int32_t Value, bool Send) {
    ReverbGraphicsGlobals().ReverbGraphVisible = Value != 0;
    if (Send) LinkCalls().NetBroadcastCommand(ReverbGraphCommandSection, ReverbGraphViewSubID, Index, Value);
}

void ReverbGraphScaleCommand(int32_t Index, int32_t Value, bool Send) {
    const float span = std::bit_cast<float>(Value);
    // A peer's span of 0, below 0 or NaN would divide the graph's times by nothing.
    if (!(span >= ReverbGraphShortestScale && span <= ReverbGraphLongestScale)) return;
    auto& scales = ReverbGraphicsGlobals().ReverbGraphScales;
    if (Index >= 0 && Index < int32_t(scales.size())) scales[size_t(Index)] = span;
    if (Send) LinkCalls().NetBroadcastCommand(ReverbGraphCommandSection, ReverbGraphScaleSubID, Index, Value);
}

void RegisterReverbGraphicsCommands() {
    EnsureCommandList();
    tCommandList& commands = CommandList();
    commands.CreateItem(ReverbGraphCommandSection, ReverbGraphViewSubID, "View Reverb graph", 0,
                        [](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool Send) {
                            ReverbGraphViewCommand(Index, Value, Send);
                        },
                        0, 1);
    commands.CreateItem(ReverbGraphCommandSection, ReverbGraphScaleSubID, "Reverb graph scale", 0,
                        [](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool Send) {
                            ReverbGraphScaleCommand(Index, Value, Send);
                        },
                        0, 0);
}

} // namespace zx
