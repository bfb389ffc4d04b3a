#pragma once
// The channel forms' calls into the routing pop-up of the Audio I/O windows, which they cannot
// name. Unregistered, they do nothing and the log says so once.
#include <cstdint>
#include <functional>

#include "foundation/Upward.h"

namespace zx {

class TComponent;
class TTouchForm;
class tController;
class tPXButton32;

class tChannelRoutingCalls {
public:
    virtual ~tChannelRoutingCalls() = default;
    // A routing pop-up owned and shown by Owner; none without an owner.
    virtual TTouchForm* CreateRoutingForm(TComponent* /*Owner*/) {
        NoteUnregisteredCall("ChannelRouting.CreateRoutingForm");
        return nullptr;
    }
    // The pop-up patches Route (one signal only with ForceMono); Caller goes off when it closes.
    virtual void SetRoutingFormController(TTouchForm& /*Form*/, tController& /*Route*/, bool /*ForceMono*/,
                                          tPXButton32* /*Caller*/) {
        NoteUnregisteredCall("ChannelRouting.SetRoutingFormController");
    }
    // FixedTop: the pop-up keeps its top edge when its height changes; else its bottom.
    virtual void SetRoutingFormFixedTop(TTouchForm& /*Form*/, bool /*FixedTop*/) {
        NoteUnregisteredCall("ChannelRouting.SetRoutingFormFixedTop");
    }
    // The pop-up shows the socket of Route.
    virtual void SetRoutingFormRoute(TTouchForm& /*Form*/, int32_t /*Route*/) {
        NoteUnregisteredCall("ChannelRouting.SetRoutingFormRoute");
    }
    // The routing pop-up laid out for a dynamics link, owned by Owner and shown on it; none
    // without an owner.
    virtual TTouchForm* CreateLinkRoutingForm(TComponent* /*Owner*/) {
        NoteUnregisteredCall("ChannelRouting.CreateLinkRoutingForm");
        return nullptr;
    }
    // The screen whose surface the pop-up's ripple and notices follow.
    virtual void SetRoutingFormSurface(TTouchForm& /*Form*/, int32_t /*Screen*/) {
        NoteUnregisteredCall("ChannelRouting.SetRoutingFormSurface");
    }
    // Called after each route the user makes on the pop-up (none: nothing).
    virtual void SetRoutingFormOnRouteChange(TTouchForm& /*Form*/, std::function<void()> /*OnRouteChange*/) {
        NoteUnregisteredCall("ChannelRouting.SetRoutingFormOnRouteChange");
    }
    // Every open routing pop-up lists the ports, groups and signals again.
    virtual void RefreshRoutingForms() { NoteUnregisteredCall("ChannelRouting.RefreshRoutingForms"); }
    // The route controller the pop-up patches; none.
    virtual tController* RoutingFormRouteController(TTouchForm& /*Form*/) {
        NoteUnregisteredCall("ChannelRouting.RoutingFormRouteController");
        return nullptr;
    }
};
inline tChannelRoutingCalls& ChannelRoutingCalls() { return tUpward<tChannelRoutingCalls>::Get(); }

} // namespace zx
