#include "foundation/ChannelRelease.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <span>
#include <thread>
#include <typeinfo>
#include <unordered_set>
#include <utility>
#include <vector>

#include "foundation/Channel.h"
#include "foundation/Controller.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ConsoleStore.h"
#include "foundation/EngineServices.h"
#include "foundation/Gangs.h"
#include "foundation/Group.h"
#include "foundation/Module.h"
#include "foundation/RTControls.h"
#include "foundation/SessionState.h"
#include "platform/LongJob.h"
#include "platform/Memory.h"
#include "platform/Threads.h"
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

// ---- Controllers freed beside the main thread

using tControllerItems = std::vector<std::unique_ptr<tController>>;

namespace {
thread_local bool tlFreeingApart = false;
} // namespace

struct tControllersFreedApart::tWorker {
    std::mutex Lock;
    std::condition_variable Wake;
    std::vector<tControllerItems> Queue;
    // The controllers the worker left for Finish, a module's at a time; room for one list per
    // module handed over is taken before it is, so keeping one never allocates on the worker.
    std::vector<tControllerItems> Kept;
    size_t Handed = 0;
    // The thread that made the scope: only its modules hand their controllers over.
    std::thread::id Owner = std::this_thread::get_id();
    bool Waiting = false;
    bool Ending = false;
    tWaitEvent Done;
    tThread Thread;

    void Run() {
        tlFreeingApart = true;
        std::vector<tControllerItems> taken;
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(Lock);
                Waiting = true;
                Wake.wait(lock, [this] { return !Queue.empty() || Ending; });
                Waiting = false;
                if (Queue.empty()) break;
                taken.swap(Queue);
            }
            for (tControllerItems& items : taken) {
                Free(items);
                if (items.empty()) continue;
                std::lock_guard<std::mutex> lock(Lock);
                Kept.push_back(std::move(items));
            }
            taken.clear();
        }
        tlFreeingApart = false;
        Done.Set();
    }

    // As ~tModule frees them: last first, the lines of those still to go asked for ahead, the
    // queue marks cleared a batch at a time, the slots back to the store a batch at a time.
    // One that still holds a tally list (or, should one be listed after all, an auto-null
    // record) stays in Items for Finish, without its freed module. While no tally list lives
    // (the converter's rule), none of them holds one, and a plain one off every list without
    // a record leaves its destructor nothing to do: its second cache line is never read. The
    // lists of those handed over were made before, and the queue's lock orders that before
    // the count is read here.
    static void Free(tControllerItems& Items) {
        constexpr ptrdiff_t Ahead = 16;
        const bool tallies = TallyListsAlive() != 0;
        const size_t lines = tallies ? sizeof(tController) : 64;
        auto ask = [&Items, lines](ptrdiff_t I) {
            if (I < 0) return;
            const auto* c = reinterpret_cast<const char*>(Items[size_t(I)].get());
            for (size_t line = 0; line < lines; line += 64) __builtin_prefetch(c + line, 1);
        };
        for (ptrdiff_t n = 1; n <= Ahead; ++n) ask(ptrdiff_t(Items.size()) - n);
        std::array<tRTControl*, 64> batch;
        tConsoleStoreFreedSlots slots(sizeof(tController));
        bool kept = false;
        for (ptrdiff_t i = ptrdiff_t(Items.size()) - 1; i >= 0;) {
            const size_t n = std::min(size_t(i) + 1, batch.size());
            for (size_t k = 0; k < n; ++k) batch[k] = Items[size_t(i) - k].get();
            ClearQueueMarks(std::span(batch.data(), n));
            for (size_t k = 0; k < n; ++k, --i) {
                ask(i - Ahead);
                tController* c = Items[size_t(i)].get();
                if (typeid(*c) != typeid(tController) || c->AutoNullRec || (tallies && c->Tallys)) {
                    c->Parent = nullptr;
                    kept = true;
                    continue;
                }
                Items[size_t(i)].release();
                // One queued again since its mark was cleared is filtered by its destructor.
                if (tallies || c->MaybeQueued()) c->tController::~tController();
                slots.Add(reinterpret_cast<std::byte*>(c));
            }
        }
        if (kept) std::erase(Items, nullptr);
        else Items.clear();
    }
};

namespace {
// The living scope's worker (set and cleared by the thread that owns it).
std::atomic<tControllersFreedApart::tWorker*>& CurrentWorker() {
    static std::atomic<tControllersFreedApart::tWorker*> worker{nullptr};
    return worker;
}
} // namespace

tControllersFreedApart::tControllersFreedApart() : tControllersFreedApart(UsableProcessors()) {}

tControllersFreedApart::tControllersFreedApart(unsigned Cores) {
    if (Cores < 2 || CurrentWorker().load()) return;
    try {
        auto worker = std::make_unique<tWorker>();
        tWorker* w = worker.get();
        if (!w->Thread.Start([w] { w->Run(); })) return;
        FWorker = std::move(worker);
        CurrentWorker() = w;
    } catch (const std::exception&) {
        // No thread to be had (or no memory for one): each module frees its own.
    }
}

tControllersFreedApart::~tControllersFreedApart() { Finish(); }

void tControllersFreedApart::Finish() noexcept {
    if (!FWorker) return;
    tWorker& w = *FWorker;
    tWorker* expected = &w;
    CurrentWorker().compare_exchange_strong(expected, nullptr);
    {
        std::lock_guard<std::mutex> lock(w.Lock);
        w.Ending = true;
    }
    w.Wake.notify_one();
    while (!w.Done.WaitFor(10)) KeepWindowsAlive();
    w.Thread.WaitFor();
    // What the worker left goes here, each as its module would have freed it.
    for (auto items = w.Kept.rbegin(); items != w.Kept.rend(); ++items)
        while (!items->empty()) items->pop_back();
    FWorker.reset();
}

bool FreeControllersApart(tModule& Module, std::vector<std::unique_ptr<tController>>& Items) noexcept {
    tControllersFreedApart::tWorker* w = CurrentWorker().load(std::memory_order_relaxed);
    if (!w || Items.empty() || w->Owner != std::this_thread::get_id() || !ControllersGoing().Empty() ||
        DMAListLinked())
        return false;
    // None of them may be on a list when the worker clears their marks: a list that held some
    // since the release is walked again here.
    ReleasedControlsGo({});
    // The channel keeps no reference to them (each destructor would have cleared its own).
    if (tChannel* ch = Module.Channel())
        for (tController** ref : ch->ControllerRefs())
            if (*ref && (*ref)->Parent == &Module) *ref = nullptr;
    bool wake = false;
    try {
        std::lock_guard<std::mutex> lock(w->Lock);
        if (w->Kept.capacity() < w->Handed + 1) w->Kept.reserve(std::max<size_t>(256, 2 * (w->Handed + 1)));
        w->Queue.push_back(std::move(Items));
        ++w->Handed;
        wake = w->Waiting;
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (wake) w->Wake.notify_one();
    return true;
}

bool FreeingApart() noexcept { return tlFreeingApart; }

bool ModuleReleased(const tModule& Module) { return Module.ReleasedTogether; }

tListenerList<tReleasedModules>& ModulesReleased() { return Session().Notices.ModulesReleased; }

[[maybe_unused]] const bool ChannelReleaseResetRegistered = RegisterUnitReset("ChannelRelease", [] {
    GangWalks() = 0;
    ReleasedOffTheLists().reset();
});

} // namespace zx
