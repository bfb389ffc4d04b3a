#include "foundation/ChannelRelease.h"

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

#include "foundation/Channel.h"
#include "foundation/Controller.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Gangs.h"
#include "foundation/Group.h"
#include "foundation/Module.h"
#include "foundation/RTControls.h"
#include "platform/LongJob.h"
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
    // The real-time queues are walked once per batch of channels, not per channel (a large
    // session's tally queues are long, and a walk per channel went through them thousands of
    // times); only queued controls make a walk, and the windows get their passes between
    // batches.
    constexpr size_t ControlsPerWalk = 65536;
    auto forget = [&controls] {
        ForgetControls(controls);
        controls.clear();
        KeepWindowsAlive();
    };
    for (tChannel* ch : Channels) {
        for (tModule* m : *ch) {
            going.insert(m);
            modules.push_back(m);
            for (tController* c : *m) controls.push_back(c);
            if (m->GangedModules && std::find(lists.begin(), lists.end(), m->GangedModules) == lists.end())
                lists.push_back(m->GangedModules);
        }
        if (controls.size() >= ControlsPerWalk) forget();
    }
    forget();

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

void FreeChannelsStepwise(tConsole& Console) {
    std::vector<tChannel*> channels;
    for (tGroup* g : Console)
        for (tChannel* ch : *g) channels.push_back(ch);
    ReleaseChannelsTogether(channels);
    // In the order the console's destructor frees its groups: inputs, then the outputs they
    // send to, then the rest.
    auto freeTypes = [&Console](auto Takes) {
        for (tGroup* g : Console)
            if (Takes(g->ID))
                while (g->Count() > 0) {
                    g->Delete(g->Count() - 1);
                    KeepWindowsAlive();
                }
    };
    auto oneOf = [](uint8_t Type, std::initializer_list<uint8_t> Types) {
        return std::find(Types.begin(), Types.end(), Type) != Types.end();
    };
    freeTypes([&](uint8_t t) { return oneOf(t, {1, 2, 3, 4, 27}); });
    freeTypes([&](uint8_t t) { return oneOf(t, {5, 6, 16}); });
    freeTypes([](uint8_t) { return true; });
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

[[maybe_unused]] const bool ChannelReleaseResetRegistered = RegisterUnitReset("ChannelRelease", [] { Released().clear(); });

} // namespace zx
