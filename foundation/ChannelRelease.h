#pragma once
// Channels about to be freed, many at once (the converter's deletions): they leave every list
// they share with the rest of the console in one walk over each list, instead of one walk per
// module from the destructors, which grows with the square of the channels that go.
#include <cstdint>
#include <span>
#include <unordered_set>

#include "foundation/Listeners.h"

namespace zx {

class tChannel;
class tConsole;
class tModule;
class tRTControl;

using tModuleSet = std::unordered_set<const tModule*>;
// Modules let go of together; each answers ModuleReleased while it lives.
using tReleasedModules = std::span<tModule* const>;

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

// Whether the module was let go of together with others (its destructor then leaves the
// shared lists alone); it stays so until the module is freed.
bool ModuleReleased(const tModule& Module);

// Announced with the modules that go, before they go; each of them is ModuleReleased already.
tListenerList<tReleasedModules>& ModulesReleased();

} // namespace zx
