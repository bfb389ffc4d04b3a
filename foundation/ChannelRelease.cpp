#include "foundation/ChannelRelease.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "foundation/Channel.h"
#include "foundation/Controller.h"
#include "foundation/Gangs.h"
#include "foundation/Module.h"
#include "foundation/RTControls.h"
#include "platform/UnitState.h"

namespace zx {

namespace {

// Modules marked until their destructor runs; empty outside a release.
tModuleSet& Released() {
    static tModuleSet set;
    return set;
}

// The gang tables that hold the channel's modules; those of the session when none is ganged.
tModuleGangs& GangsOfChannel(const tChannel& Channel) {
    for (tModule* m : Channel)
        if (m->GangedModules) return *m->GangedModules->Owner;
    return ModuleGangs();
}

} // namespace

void ReleaseChannelsTogether(std::span<tChannel* const> Channels) {
    tModuleSet going;
    std::vector<tModule*> modules;
    std::vector<tRTControl*> controls;
    std::vector<tGangList*> lists;
    for (tChannel* ch : Channels)
        for (tModule* m : *ch) {
            going.insert(m);
            modules.push_back(m);
            for (tController* c : *m) controls.push_back(c);
            if (m->GangedModules && std::find(lists.begin(), lists.end(), m->GangedModules) == lists.end())
                lists.push_back(m->GangedModules);
        }
    ForgetControls(controls);

    // A channel of the running session leaves its gang (the gang goes when it is empty then).
    std::vector<std::pair<tChannel*, tModuleGangs*>> members;
    for (tChannel* ch : Channels)
        if (ch->DataRec.GangMember != 0 && ch->OfRunningSession()) members.emplace_back(ch, &GangsOfChannel(*ch));
    for (tGangList* list : lists) {
        // The members that stay must not be led by a controller of a module that goes.
        for (tModule* member : *list)
            if (!going.count(member) && member->GangController && going.count(member->GangController->Parent))
                member->GangController = nullptr;
        list->RemoveIf([&](const tModule* m) { return going.count(m) != 0; });
    }
    for (tModule* m : modules) m->GangedModules = nullptr;
    for (auto [ch, gangs] : members) {
        gangs->DeleteGang(ch->DataRec.GangMember);
        ch->DataRec.GangMember = 0;
    }

    ModulesReleased().Announce(going);
    Released().insert(going.begin(), going.end());
}

bool ModuleReleased(const tModule& Module) {
    const tModuleSet& set = Released();
    return !set.empty() && set.count(&Module) != 0;
}

void ForgetReleasedModule(const tModule& Module) { Released().erase(&Module); }

tListenerList<const tModuleSet&>& ModulesReleased() {
    static tListenerList<const tModuleSet&> list("ModulesReleased");
    return list;
}

[[maybe_unused]] const bool ResetRegistered = RegisterUnitReset("ChannelRelease", [] { Released().clear(); });

} // namespace zx
