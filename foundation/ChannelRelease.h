#pragma once
// Channels about to be freed, many at once (the converter's deletions): they leave every list
// they share with the rest of the console in one walk over each list, instead of one walk per
// module from the destructors, which grows with the square of the channels that go.
#include <cstdint>
#include <memory>
#include <span>
#include <unordered_set>
#include <vector>

#include "foundation/Listeners.h"
#include "foundation/SessionNotices.h"

namespace zx {

class tChannel;
class tConsole;
class tController;
class tModule;
class tRTControl;

using tModuleSet = std::unordered_set<const tModule*>;

// Takes the channels out of the real-time queues, the gangs and, through ModulesReleased,
// the lists of the higher layers (solo modules, held-back messages, timed lists). Their
// modules are marked released until they are freed; the caller frees the channels next.
void ReleaseChannelsTogether(std::span<tChannel* const> Channels);

// The same for modules that go without their channels (the sends of deleted busses); the
// caller frees them next.
void ReleaseModulesTogether(std::span<tModule* const> Modules);

// Controls of a released module about to be freed (~tModule, a batch at a time): their marks
// are cleared, so that their destructors walk no queue; the lists are walked again first if a
// control was listed since the modules were released.
void ReleasedControlsGo(std::span<tRTControl* const> Controls) noexcept;

// A single module leaves its gang list (its destructor, when it was not released together).
void LeaveGangList(tModule& Module);

// The modules leave their gang lists together, each list walked once however many of its members
// go (a channel's sends share one list); members that stay are no longer led by one that went.
// Without memory for the walk each module leaves its own list; nothing is thrown.
void LeaveGangListsTogether(std::span<tModule* const> Modules) noexcept;
void LeaveGangListsTogether(const tChannel& Channel) noexcept;

// Gang lists walked to let modules go since the last reset: a deletion stays linear while
// this grows with the lists, not with the modules that leave them.
uint64_t GangListWalks();

// Frees the channels of a console that is not the running one (a session state replaced by a
// load), a channel at a time with passes of the event loop between them; the groups stay,
// empty, for the console's own destructor.
void FreeChannelsStepwise(tConsole& Console);

// While one lives (made and ended on the main thread; they do not nest), a module released
// together hands its controllers to a worker beside the main thread as it goes, instead of
// freeing each itself: they are out of every list then, and nothing reaches them but the
// module. The worker frees them as ~tModule would, but touches nothing outside them and the
// store (its lock, as any allocation); one that still holds something shared (a tally list)
// is kept for Finish, which frees it on the main thread as ~tModule would have. Finish waits
// for the rest, the windows painting meanwhile: after it, the store holds none of them.
// Without a second processor, a thread, or with a listener to going controllers or an engine
// link, each module frees its own as before.
class tControllersFreedApart {
public:
    explicit tControllersFreedApart(unsigned Cores);
    tControllersFreedApart();
    ~tControllersFreedApart();
    tControllersFreedApart(const tControllersFreedApart&) = delete;
    tControllersFreedApart& operator=(const tControllersFreedApart&) = delete;
    void Finish() noexcept;

    struct tWorker;

private:
    std::unique_ptr<tWorker> FWorker;
};

// ~tModule of a released module: hands its controllers (Items, emptied) to the worker of the
// living tControllersFreedApart and clears its channel's references to them; false (Items
// kept) when there is none or they must go here.
bool FreeControllersApart(tModule& Module, std::vector<std::unique_ptr<tController>>& Items) noexcept;

// True on the worker while it frees controllers: their destructors leave what is shared alone
// (the handing over did their part).
bool FreeingApart() noexcept;

// Whether the module was let go of together with others (its destructor then leaves the
// shared lists alone); it stays so until the module is freed.
bool ModuleReleased(const tModule& Module);

// Announced with the modules that go, before they go; each of them is ModuleReleased already.
// The list of the session being changed or freed.
tListenerList<tReleasedModules>& ModulesReleased();

} // namespace zx
