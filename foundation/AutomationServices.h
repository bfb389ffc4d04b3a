#pragma once
// What the real-time controls use of the automation and of the surfaces: the transport
// state and its time code, the chain of automation events, and the classes of objects
// that show a control (its tallies).
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace zx {

class tConsoleSnapshot;
class tRTControl;

// ---- Transport ----

struct tTransportState {
    // The current time code in quarter frames.
    std::atomic<int32_t> Timecode{0};
    std::atomic<bool> Playing{false};
    // Transport flags; bit 2 of the second byte: playing in reverse.
    std::atomic<uint16_t> Flags{0};

    static constexpr uint16_t tfReverse = 0x0400;
    bool Reverse() const { return (Flags.load(std::memory_order_relaxed) & tfReverse) != 0; }
};

tTransportState& TransportState();

// ---- Automation events ----

// One automation value or mode change of a control.
struct tEventData {
    tRTControl* Controller = nullptr;   // not owned
    uint8_t Filler = 0;
    uint8_t Flags = 0;                  // bit 0: a mode event
    float Value = 0.0f;
};

inline constexpr uint8_t efModeEvent = 0x01;

// An event of the chain, linked both ways in time order.
struct tEvent {
    tEvent* prev = nullptr;
    tEvent* next = nullptr;
    int32_t Timecode = 0;
    tEventData EventData;
    float OldValue = 0.0f;
    // A snapshot event's snapshot (not owned); stored as the snapshot's number.
    tConsoleSnapshot* Snapshot = nullptr;
};

// The automation events in time order. Owns its events; NextEvent is the next one due.
class tAutomationEvents {
public:
    tAutomationEvents() = default;
    tAutomationEvents(const tAutomationEvents&) = delete;
    tAutomationEvents& operator=(const tAutomationEvents&) = delete;

    // Appends an event after the last one and returns it.
    tEvent* Append(int32_t Timecode, const tEventData& Data);
    void Clear();
    tEvent* First() const { return FEvents.empty() ? nullptr : FEvents.front().get(); }
    tEvent* Last() const { return FEvents.empty() ? nullptr : FEvents.back().get(); }
    size_t Count() const { return FEvents.size(); }

    // The next event due (null when none); the automation clock moves it.
    tEvent* NextEvent = nullptr;

private:
    std::vector<std::unique_ptr<tEvent>> FEvents;
};

// Held by the session state: the next event due points into the session's own events, so it
// goes with them.
struct tAutomationServices {
    tAutomationEvents Events;
};

// The running session's.
tAutomationServices& AutomationServices();
// The running session's automation state when it has one, without making it.
const tAutomationServices* FindAutomationServices();
// Transport stopped at 0 and no events (used by tests).
void ResetAutomationServices();

// ---- Tally objects ----

// Anything that shows a control and stands in its tally list as an object: drawn controls
// on the screens and surface objects.
class tTallyObject {
public:
    virtual ~tTallyObject() = default;
    // The control goes away; a drawn control drops its reference to it.
    virtual void ControlDestroyed(tRTControl& Control) { (void)Control; }
};

// An object of a control surface bound to a control (the surfaces define the objects). A
// surface fader's control changes also go to the fader tally queue.
class tSurfaceTallyObject : public tTallyObject {
public:
    virtual bool FaderTally() const { return false; }
};

} // namespace zx
