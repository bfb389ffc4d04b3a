/*
 * Keeps one transport state for the whole program and a chain of automation events for the running
 * session. The reset stops the transport and empties the chain, and is registered so it can be run
 * with other units' resets.
 */
#include "foundation/AutomationServices.h"
#include "foundation/SessionState.h"
#include "platform/UnitState.h"

namespace zx {

tTransportState& TransportState() {
    static tTransportState state;
    return state;
}

tEvent* tAutomationEvents::Append(int32_t Timecode, const tEventData& Data) {
    auto e = std::make_unique<tEvent>();
    e->Timecode = Timecode;
    e->EventData = Data;
    // Last() must be read before the push, while it still gives the preceding event.
    e->prev = Last();
    if (e->prev) e->prev->next = e.get();
    FEvents.push_back(std::move(e));
    return FEvents.back().get();
}

void tAutomationEvents::Clear() {
    // Dropped with the events, as it points into them.
    NextEvent = nullptr;
    FEvents.clear();
}

namespace {
struct tAutomationPart : tSessionPart {
    tAutomationServices Services;
};
} // namespace

tAutomationServices& AutomationServices() { return Session().Part<tAutomationPart>().Services; }

const tAutomationServices* FindAutomationServices() {
    const tAutomationPart* part = Session().FindPart<tAutomationPart>();
    return part ? &part->Services : nullptr;
}

void ResetAutomationServices() {
    auto& t = TransportState();
    t.Timecode = 0;
    t.Playing = false;
    t.Flags = 0;
    AutomationServices().Events.Clear();
}

[[maybe_unused]] const bool AutomationServicesResetRegistered = RegisterUnitReset("AutomationServices", &ResetAutomationServices);

} // namespace zx
