#include "foundation/ConsoleMap.h"

#include "foundation/Controller.h"
#include "foundation/Globals.h"
#include "foundation/Module.h"

namespace zx {

// Lookups walk the console's groups in list order; none allocates or raises.

tGroup* tConsole::FindGroup(uint8_t acType) const {
    for (tGroup* g : *this)
        if (g->ID == acType) return g;
    return nullptr;
}

tChannel* tConsole::FindChannelID(uint16_t ChannelID) const {
    const tGroup* g = FindGroup(MainChannelType(ChannelID));
    if (!g) return nullptr;
    const int32_t i = g->FindChannelIndex(ChannelID);
    return i >= 0 ? g->Items(i) : nullptr;
}

tChannel* tConsole::FindChannel(uint16_t acType, uint16_t nChannel) const {
    const tGroup* g = FindGroup(MainChannelType(static_cast<uint16_t>(acType * 256)));
    if (!g) return nullptr;
    for (tChannel* ch : *g)
        if (ch->DataRec.nLogicalChannel == nChannel) return ch;
    return nullptr;
}

tController* tConsole::FindController(const tControlID& ID) const {
    // The channel is the one the control ID names. (Matching the zero-based channel index
    // against the one-based logical numbers would give the neighbouring channel.)
    tChannel* ch = FindChannelID(ID.IDhi());
    return ch ? ch->FindController(ID) : nullptr;
}

void tConsole::ForEachModule(const std::function<void(tModule&)>& Proc) const {
    for (tGroup* g : *this)
        for (tChannel* ch : *g)
            for (tModule* m : *ch) Proc(*m);
}

int32_t tConsole::ChannelCount(uint8_t acType) const {
    const tGroup* g = FindGroup(acType);
    return g ? g->Count() : 0;
}

uint8_t tConsole::MaxSurroundMode() const {
    const tConsoleRec& rec = ConsoleMapGlobals().ConsoleRec;
    for (uint8_t m = 8; m >= 3; --m)
        if (rec.nGroups[m - 1] != 0) return m;
    return 2;
}

} // namespace zx
