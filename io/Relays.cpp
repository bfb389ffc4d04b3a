#include "io/Relays.h"

#include "foundation/CommandManager.h"
#include "foundation/LinkCalls.h"
#include "foundation/MacroCalls.h"

namespace zx {

void RelaysGPIMacroModeCommand(int32_t Value, bool ToNetwork) {
    tMacroCalls& macros = MacroCalls();
    const bool onOnly = Value < 0 ? !macros.IgnoreGPIoff() : Value > 0;
    macros.SetIgnoreGPIoff(onOnly);
    // The peers get the mode itself: a passed-on toggle would flip consoles that were not in step.
    if (ToNetwork) LinkCalls().NetBroadcastCommand(RelaysCommandSection, GPIMacroModeSubID, 0, onOnly ? 1 : 0);
}

void RegisterRelaysCommands() {
    EnsureCommandList();
    CommandList().CreateItem(RelaysCommandSection, GPIMacroModeSubID, "GPI Macro Mode", 0,
                             [](tCommandList*, uint16_t, int32_t, int32_t Value, bool ToNetwork) {
                                 RelaysGPIMacroModeCommand(Value, ToNetwork);
                             },
                             0, 1);
}

} // namespace zx
