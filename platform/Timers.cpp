/*
 * Drives a component's OnTimer from a QTimer. Each real change of interval or enabled state stops
 * the QTimer and starts a full new interval, and every expiry goes through Fire.
 */
#include "platform/Timers.h"

#include <QTimer>

#include "platform/QtBridge_p.h"

namespace zx {

struct TTimer::TImpl {
    QTimer Timer;
};

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) {
    // Comes before the QTimer is made, which needs Qt's event loop to fire.
    EnsureQtApplication();
    FImpl = std::make_unique<TImpl>();
    // A tick that runs out of memory is skipped, unsaid: the next one comes.
    QObject::connect(&FImpl->Timer, &QTimer::timeout, &FImpl->Timer, [this] { CalledByToolkit([this] { Fire(); }); });
    Restart();
}

TTimer::~TTimer() { FImpl->Timer.stop(); }

void TTimer::SetInterval(uint32_t Value) {
    if (Value == FInterval) return;
    FInterval = Value;
    Restart();
}

void TTimer::SetEnabled(bool Value) {
    if (Value == FEnabled) return;
    FEnabled = Value;
    Restart();
}

void TTimer::Restart() {
    FImpl->Timer.stop();
    // An interval of 0 means off; Qt would otherwise fire continuously.
    if (FEnabled && FInterval > 0) FImpl->Timer.start(int(FInterval));
}

void TTimer::Fire() {
    if (FEnabled && OnTimer) OnTimer(this);
}

} // namespace zx
