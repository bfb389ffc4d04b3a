#pragma once
// Access to the engine card's device: open, I/O control requests and the ring events. The
// real backend opens the device node named by the settings; a test puts the card simulator
// in its place. This unit is a shared library of its own (zx_engine_device), so that the
// engine access libraries and the program that loads them see one backend.
#include <cstddef>
#include <cstdint>
#include <string>

namespace zx {

using TEngineHandle = intptr_t;
constexpr TEngineHandle EngineInvalidHandle = -1;

// The last-error codes the engine libraries report (the system's numbering).
constexpr uint32_t EngineErrorFileNotFound = 2;
constexpr uint32_t EngineErrorInvalidHandle = 6;
constexpr uint32_t EngineErrorGenFailure = 31;
constexpr uint32_t EngineErrorSharingViolation = 32;
constexpr uint32_t EngineErrorInvalidParameter = 87;

// The ring descriptor the caller keeps and the driver fills (native-width fields).
struct TEngineRing {
    uint8_t* Buffer;
    uint32_t Size;
    uint32_t ReadIndex;
    uint32_t WriteIndex;
    uint32_t WrapCount;
    uintptr_t Event;
    uint32_t ElementWidth;
};

// The engine card's own values: the ISA card's presence pattern (the card answers its
// complement) and the command word of the echo request.
constexpr uint16_t EngineIsaTestPattern = 0x5AA5;
constexpr uint32_t EngineEchoCommand = 0x00FE0001;

struct TEngineDeviceSettings {
    std::string DevicePath = "/dev/w5ddev";
};
TEngineDeviceSettings& EngineDeviceSettings();

class TEngineDeviceBackend {
public:
    virtual ~TEngineDeviceBackend() = default;
    // EngineInvalidHandle and the reason in Error when the device cannot be opened.
    virtual TEngineHandle Open(const std::string& Path, uint32_t& Error) = 0;
    virtual bool Close(TEngineHandle Handle) = 0;
    // One request: 0 on success, else the error code. Out is written only on success;
    // Returned receives the bytes written to Out.
    virtual uint32_t Control(TEngineHandle Handle, uint32_t Code, const void* In, size_t InSize, void* Out,
                             size_t OutSize, size_t& Returned) = 0;
};

// The backend in use: the device node's unless a test set another.
TEngineDeviceBackend& EngineDevice();
// Puts Backend in place (null: the device node's again); returns the one it replaces.
TEngineDeviceBackend* SetEngineDevice(TEngineDeviceBackend* Backend);

// Window messages from the engine libraries (an error text to the window that opened the
// engine): delivered synchronously to the receiver set here; lost while none is set.
using TEngineWindowReceiver = void (*)(uintptr_t Window, uint32_t Message, uintptr_t WParam, uintptr_t LParam);
TEngineWindowReceiver SetEngineWindowReceiver(TEngineWindowReceiver Receiver);
void EngineSendWindowMessage(uintptr_t Window, uint32_t Message, uintptr_t WParam, uintptr_t LParam);

// The folder of the running program's executable, with a trailing separator.
std::string EngineProgramFolder();

// Auto-reset events for the rings the driver fills; 0 when none could be made.
uintptr_t EngineCreateEvent();
void EngineSignalEvent(uintptr_t Event);
// True when the event was signalled within Milliseconds (it is then reset).
bool EngineWaitEvent(uintptr_t Event, uint32_t Milliseconds);
void EngineCloseEvent(uintptr_t Event);
// Events made and not yet closed (a leak shows here).
int EngineOpenEventCount();

} // namespace zx
