#pragma once
// The notices about the objects of one session (its controllers, channels and modules). They
// are members of its session state, so a replaced session takes its subscribers along with
// it. A receiver that outlives sessions subscribes through foundation/SessionListeners.h.
#include <span>

#include "foundation/Listeners.h"

namespace zx {

class tChannel;
class tController;
class tModule;
struct tControllerChange;

// Modules let go of together; each answers ModuleReleased while it lives.
using tReleasedModules = std::span<tModule* const>;

// What shows routes, the input resources, the channel-set members or the oscillator groups
// reads them again when a control they depend on changed.
struct tControlFollowers {
    tListenerList<> RoutingsChanged{"Controls.RoutingsChanged"};
    tListenerList<> InputResourcesChanged{"Controls.InputResourcesChanged"};
    tListenerList<> ChannelSetMembersChanged{"Controls.ChannelSetMembersChanged"};
    tListenerList<> OscillatorGroupsChanged{"Controls.OscillatorGroupsChanged"};
};

struct tSessionNotices {
    tListenerList<tController&> ControllersGoing{"Controllers going"};
    tListenerList<const tControllerChange&> ControllerChanges{"Controller changes"};
    tControlFollowers ControlFollowers;
    tListenerList<tChannel&> ChannelRenamed{"Channels.ChannelRenamed"};
    tListenerList<tReleasedModules> ModulesReleased{"ModulesReleased"};
    // A socket's signal went over or back; the state of an I/O box rack changed.
    tListenerList<tChannel&> SignalOverChanged{"Sockets.SignalOverChanged"};
    tListenerList<int32_t> IOBoxStateChanged{"Racks.IOBoxStateChanged"};
};

} // namespace zx
