#pragma once
// Timers: OnTimer runs every Interval milliseconds while enabled (on the main thread, from
// the message loop).
#include <cstdint>
#include <memory>

#include "platform/Components.h"

namespace zx {

class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* AOwner);
    ~TTimer() override;

    uint32_t Interval() const { return FInterval; }
    void SetInterval(uint32_t Value);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    TNotifyEvent OnTimer;

    // One expiry: OnTimer, when the timer is enabled. Tests call it instead of waiting.
    void Fire();

private:
    struct TImpl;
    void Restart();
    std::unique_ptr<TImpl> FImpl;
    uint32_t FInterval = 1000;
    bool FEnabled = true;
};

} // namespace zx
