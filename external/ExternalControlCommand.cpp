#include "external/ExternalControlCommand.h"

#include "external/ExternalModules.h"
#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/ConsoleMap.h"

namespace zx {

uint8_t ChosenExternalKind() {
    const uint16_t options = ConsoleMapGlobals().ConsoleRec.ExternalOptions;
    for (const uint8_t kind : {ekLISA, ekDnB, ekAFM, ekSpacemap})
        if (options & (1u << kind)) return kind;
    return ekNone;
}

void ExternalControlModuleCommand(uint8_t Type, uint16_t ChannelID, int32_t Value) {
    tConsole* console = ConsoleMapGlobals().Console;
    tChannel* channel = console ? console->FindChannelID(ChannelID) : nullptr;
    if (!channel) return;
    if (Type == ExternalCommandControl) {
        const uint8_t kind = ChosenExternalKind();
        if (Value != 0 && kind != ekNone) AddExternalControlModule(*channel, kind);
        else RemoveExternalControlModule(*channel, kind);
    } else if (Type == ExternalCommandView) {
        ViewExternalControlModule(*channel, Value != 0 ? 1 : 0);
    }
}

} // namespace zx
