#include "foundation/ChannelRelease.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <new>
#include <optional>
#include <span>
#include <unordered_set>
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

// The gang tables that hold the channel's modules; those of the session when none is ganged.
tModuleGangs& GangsOfChannel(const tChannel& Channel) {
    for (tModule* m : Channel)
        if (m->GangedModules) return *m->GangedModules->Owner;
    return ModuleGangs();
}

uint64_t& GangWalks() {
    static uint64_t n = 0;
    return n;
}

// The gang lists of the modules that go, each once, walked once each: the members that go
// leave and the members that stay are no longer led by a controller of one that goes (a send
// per aux on every channel of a gang made a walk per send grow with the square of the sends).
// Going holds the modules, Goes answers for a module whether it is one of them; everything is
// allocated before a list changes.
template <class Modules, class GoesPred> void LeaveListsOf(const Modules& Going, GoesPred Goes) {
    std::vector<tGangList*> lists;
    std::unordered_set<const tGangList*> listed;
    for (tModule* m : Going)
        if (m->GangedModules && listed.insert(m->GangedModules).second) lists.push_back(m->GangedModules);
    for (tGangList* list : lists) {
        ++GangWalks();
        for (tModule* member : *list)
            if (!Goes(member) && member->GangController && Goes(member->GangController->Parent))
                member->GangController = nullptr;
        list->RemoveIf([&](const tModule* m) { return Goes(m); });
    }
    for (tModule* m : Going) m->GangedModules = nullptr;
}

template <class Modules> void LeaveTogether(const Modules& Going) noexcept {
    bool ganged = false;
    for (const tModule* m : Going) ganged = ganged || m->GangedModules;
    if (!ganged) return;
    try {
        const tModuleSet going(Going.begin(), Going.end());
        LeaveListsOf(Going, [&going](const tModule* m) { return going.count(m) != 0; });
    } catch (const std::bad_alloc&) {
        // Nothing changed yet: each module leaves its own list.
        for (tModule* m : Going) LeaveGangList(*m);
    }
}

// Whether the control is one of a module let go of together (one still to be freed).
bool OfReleasedModule(const tRTControl& C) {
    const auto* c = dynamic_cast<const tController*>(&C);
    return c && c->Parent && c->Parent->ReleasedTogether;
}

// What the lists held when the controls of the released modules last left them; while it is
// what they hold now, no control of those modules is on any list.
std::optional<tListingsStamp>& ReleasedOffTheLists() {
    static std::optional<tListingsStamp> stamp;
    return stamp;
}

// The controls of every released module leave the real-time queues and lists, found by a walk
// over what the lists hold (a large session's tally queues hold some thousand) rather than over
// the controls that go (millions when a whole console goes); their marks are cleared as each
// module frees them (ReleasedControlsGo).
void TakeReleasedOffTheLists() {
    ForgetListedControlsIf(OfReleasedModule);
    ReleasedOffTheLists() = ListingsNow();
}

// The modules' controls leave the real-time queues, and the modules their gang lists. The
// modules carry the released mark from the gang walk on: it answers whether a module goes
// with one look at the module (a set of the modules that go cost a hash and a node for each).
void LeaveQueuesAndGangs(std::span<tModule* const> Modules) {
    // No pass of the windows from here until the modules are announced.
    for (tModule* m : Modules) m->ReleasedTogether = true;
    try {
        TakeReleasedOffTheLists();
        LeaveListsOf(Modules, [](const tModule* m) { return m->ReleasedTogether; });
    } catch (...) {
        // Not let go of after all: their destructors take them out of the lists themselves.
        for (tModule* m : Modules) m->ReleasedTogether = false;
        throw;
    }
}

} // namespace

void ReleaseChannelsTogether(std::span<tChannel* const> Channels) {
    std::vector<tModule*> modules;
    for (tChannel* ch : Channels)
        for (tModule* m : *ch) modules.push_back(m);
    // A channel of the running session leaves its gang (the gang goes when it is empty then);
    // its tables are found while its modules still name their lists.
    std::vector<std::pair<tChannel*, tModuleGangs*>> members;
    for (tChannel* ch : Channels)
        if (ch->DataRec.GangMember != 0 && ch->OfRunningSession()) members.emplace_back(ch, &GangsOfChannel(*ch));
    LeaveQueuesAndGangs(modules);
    for (auto [ch, gangs] : members) {
        gangs->DeleteGang(ch->DataRec.GangMember);
        ch->DataRec.GangMember = 0;
    }
    ModulesReleased().Announce(modules);
}

void ReleasedControlsGo(std::span<tRTControl* const> Controls) noexcept {
    // The marks go first: one of them queued from now on is marked again (and filtered by its
    // destructor); one listed since the last walk is found by walking the lists again.
    ClearQueueMarks(Controls);
    if (ReleasedOffTheLists() == ListingsNow()) return;
    try {
        TakeReleasedOffTheLists();
    } catch (...) {
        // No memory for the walk: each destructor takes its control off the lists.
        for (tRTControl* c : Controls) c->NoteQueued();
    }
}

void ReleaseModulesTogether(std::span<tModule* const> Modules) {
    if (Modules.empty()) return;
    LeaveQueuesAndGangs(Modules);
    ModulesReleased().Announce(Modules);
}

void LeaveGangList(tModule& Module) {
    tGangList* list = Module.GangedModules;
    if (!list) return;
    ++GangWalks();
    // The members that stay must not be led by a controller of a module that left.
    for (tModule* member : *list)
        if (member != &Module && member->GangController && member->GangController->Parent == &Module)
            member->GangController = nullptr;
    list->Extract(&Module);
    Module.GangedModules = nullptr;
}

void LeaveGangListsTogether(std::span<tModule* const> Modules) noexcept { LeaveTogether(Modules); }

void LeaveGangListsTogether(const tChannel& Channel) noexcept { LeaveTogether(Channel); }

uint64_t GangListWalks() { return GangWalks(); }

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

bool ModuleReleased(const tModule& Module) { return Module.ReleasedTogether; }

tListenerList<tReleasedModules>& ModulesReleased() {
    static tListenerList<tReleasedModules> list("ModulesReleased");
    return list;
}

[[maybe_unused]] const bool ChannelReleaseResetRegistered = RegisterUnitReset("ChannelRelease", [] {
    GangWalks() = 0;
    ReleasedOffTheLists().reset();
});

} // namespace zx
