/*
 * Sends requests for an engine card to its device node through ioctl, or to whichever backend was
 * put in its place, and turns errno into the engine error codes. EngineDevice reads one atomic
 * pointer at every call, so a swap takes effect from the next call. A handle belongs to the
 * backend that opened it; for the node it is a file descriptor. Ring events and the window message
 * receiver are kept here as well, independent of the backend.
 */
#include "platform/EngineDevice.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace zx {

namespace {

// What the node's driver receives with every request code: the caller's buffers.
struct TDriverRequest {
    const void* In;
    uint64_t InSize;
    void* Out;
    uint64_t OutSize;
    // Read back after a successful ioctl, which gets this struct by address.
    uint64_t Returned;
};

// An errno without a case of its own, such as EACCES, comes out as 31.
uint32_t ErrorOf(int Errno) {
    switch (Errno) {
    case ENOENT: case ENXIO: case ENODEV: return EngineErrorFileNotFound;
    case EBADF: return EngineErrorInvalidHandle;
    case EBUSY: return EngineErrorSharingViolation;
    case EINVAL: return EngineErrorInvalidParameter;
    default: return EngineErrorGenFailure;
    }
}

class TNodeBackend final : public TEngineDeviceBackend {
public:
    TEngineHandle Open(const std::string& Path, uint32_t& Error) override {
        const int fd = ::open(Path.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) {
            Error = ErrorOf(errno);
            return EngineInvalidHandle;
        }
        Error = 0;
        return fd;
    }
    bool Close(TEngineHandle Handle) override { return Handle >= 0 && ::close(static_cast<int>(Handle)) == 0; }
    uint32_t Control(TEngineHandle Handle, uint32_t Code, const void* In, size_t InSize, void* Out, size_t OutSize,
                     size_t& Returned) override {
        Returned = 0;
        if (Handle < 0) return EngineErrorInvalidHandle;
        TDriverRequest request{In, InSize, Out, OutSize, 0};
        if (::ioctl(static_cast<int>(Handle), static_cast<unsigned long>(Code), &request) < 0) return ErrorOf(errno);
        Returned = static_cast<size_t>(request.Returned);
        return 0;
    }
};

TNodeBackend NodeBackend;
std::atomic<TEngineDeviceBackend*> Current{nullptr};

// Signalled is read and changed only under Lock.
struct TEvent {
    std::mutex Lock;
    std::condition_variable Raised;
    bool Signalled = false;
};
std::atomic<int> OpenEvents{0};

} // namespace

TEngineDeviceSettings& EngineDeviceSettings() {
    static TEngineDeviceSettings settings;
    return settings;
}

TEngineDeviceBackend& EngineDevice() {
    TEngineDeviceBackend* backend = Current.load();
    // Null stands for the node backend, so nothing has to be set before first use.
    return backend ? *backend : NodeBackend;
}

// Ownership stays with the caller: Backend must live until it is replaced.
TEngineDeviceBackend* SetEngineDevice(TEngineDeviceBackend* Backend) { return Current.exchange(Backend); }

uintptr_t EngineCreateEvent() {
    ++OpenEvents;
    return reinterpret_cast<uintptr_t>(new TEvent);
}

void EngineSignalEvent(uintptr_t Event) {
    auto* event = reinterpret_cast<TEvent*>(Event);
    if (!event) return;
    std::lock_guard<std::mutex> hold(event->Lock);
    // A flag, not a count: two signals before a wait release one wait.
    event->Signalled = true;
    event->Raised.notify_one();
}

bool EngineWaitEvent(uintptr_t Event, uint32_t Milliseconds) {
    auto* event = reinterpret_cast<TEvent*>(Event);
    if (!event) return false;
    std::unique_lock<std::mutex> hold(event->Lock);
    // The flag is tested before sleeping, so an earlier signal returns at once, and a spurious
    // wake-up goes on waiting.
    if (!event->Raised.wait_for(hold, std::chrono::milliseconds(Milliseconds), [&] { return event->Signalled; }))
        return false;
    event->Signalled = false;
    return true;
}

// No thread may still wait on or signal the event, since its lock goes with it.
void EngineCloseEvent(uintptr_t Event) {
    if (!Event) return;
    --OpenEvents;
    delete reinterpret_cast<TEvent*>(Event);
}

int EngineOpenEventCount() { return OpenEvents.load(); }

namespace {
std::atomic<TEngineWindowReceiver> WindowReceiver{nullptr};
}

TEngineWindowReceiver SetEngineWindowReceiver(TEngineWindowReceiver Receiver) { return WindowReceiver.exchange(Receiver); }

void EngineSendWindowMessage(uintptr_t Window, uint32_t Message, uintptr_t WParam, uintptr_t LParam) {
    // Loaded once, so a receiver cleared meanwhile cannot turn null between test and call.
    if (TEngineWindowReceiver receiver = WindowReceiver.load()) receiver(Window, Message, WParam, LParam);
}

std::string EngineProgramFolder() {
    char path[4096];
    // readlink adds no terminator; the length n bounds the text.
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return "./";
    std::string folder(path, static_cast<size_t>(n));
    // Keeps the slash: "/opt/zx/app" gives "/opt/zx/".
    return folder.substr(0, folder.rfind('/') + 1);
}

} // namespace zx
