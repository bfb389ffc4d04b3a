#pragma once
// Serial ports: a port hands all its traffic to a service thread that moves bytes between the
// device and two byte FIFOs, so that callers never block on the device. Error lines reach
// the main thread through the main-thread queue. Port numbers map to device paths through
// a configured table (port 1 = the first configured device).
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/FiFo.h"
#include "platform/Exceptions.h"
#include "platform/SerialDevices.h"
#include "platform/Threads.h"

namespace zx {

class tComThread;
using tComErrorMessage = std::function<void(const std::string&)>;
using tComTransmitError = std::function<void(tComThread* Sender)>;

inline constexpr int32_t ComFiFoSize = 4096;
inline constexpr int32_t ComBlockSize = 4096;
// Bound of the frames queued without waiting (QueueSend): about 5.7 s of line at 115200 baud.
// A peer that lets more wait is not reading; the sender closes the link.
inline constexpr int32_t ComSendQueueLimit = 65536;

// The configured serial devices: port number -> device path.
std::map<int32_t, std::string>& SerialPortPaths();
void SetSerialPortPath(int32_t nCom, const std::string& Path);   // "" removes it

// One line "n name" per configured port whose device exists; name = the path's last part.
void ListSerialPorts(std::vector<std::string>& List);
// The number before the first blank of such a line; -1 when that is no number or there is
// no blank.
int32_t SerialPortNumber(const std::string& Line);
// The text of a write error code.
std::string ComErrorText(int32_t Code);

class EComPortError : public Exception { using Exception::Exception; };

// The callbacks of a port, read and called on the main thread only.
struct tComCallbacks {
    bool Alive = true;
    tComErrorMessage ErrorMessageProc;
    tComTransmitError TransmitErrorProc;
};

class tComThread {
public:
    tComThread(int32_t aCom, tSerialDevice& aDevice);
    ~tComThread();

    tFiFo InQueue{1, ComFiFoSize};
    tFiFo OutQueue{1, ComFiFoSize};
    std::atomic<bool> ClearIO{false};
    std::atomic<bool> SuspendTransmit{false};
    std::atomic<bool> TransmitSuspended{false};
    std::atomic<bool> TransmitError{false};
    const int32_t nCom;

    void Start();
    // Stops the service loop and joins it.
    void Close();
    // Wakes the service loop (new output, a request).
    void SetTransmitReady();
    // "COMn text" to the port's error procedure (or the global message procedure) on the
    // main thread; after a failed write also the transmit-error procedure.
    void DisplayMessage(const std::string& Text);
    std::shared_ptr<tComCallbacks> Callbacks() const { return FCallbacks; }
    // Appends Count bytes to the frames queued for the thread, whole or not at all (false
    // when they would pass ComSendQueueLimit); never waits on the line.
    bool Queue(const void* Buffer, int32_t Count);
    int32_t QueuedCount() const { return FQueuedCount.load(); }
    void ClearQueue();

private:
    void Execute();
    bool HaveOutput() const;
    void Receive(bool Hangup);
    void Transmit();

    tSerialDevice& FDevice;
    tThread FThread;
    std::shared_ptr<tComCallbacks> FCallbacks = std::make_shared<tComCallbacks>();
    // Bytes taken out of OutQueue that the driver has not taken yet.
    std::vector<uint8_t> FPending;
    bool FReadFailed = false;
    // The frames queued without waiting. The thread writes from one source (OutQueue or
    // this) until it is empty before it turns to the other, so frames never interleave.
    mutable std::mutex FQueueLock;
    std::vector<uint8_t> FQueue;
    std::atomic<int32_t> FQueuedCount{0};
    bool FFromQueue = false;
};

class tComPort {
public:
    // Opens and configures the port (raw 8N1, RTS/CTS when FlowControl) and starts its
    // thread; raises EComPortError "Cannot open ComPort n" on failure.
    tComPort(int32_t aCom, uint32_t BaudRate, bool FlowControl);
    ~tComPort();
    tComPort(const tComPort&) = delete;
    tComPort& operator=(const tComPort&) = delete;

    const int32_t nCom;

    // All Count bytes or none (0) after about 100 ms without room; none at once while the
    // port has taken nothing since such a wait ended without room.
    int32_t Send(const void* Buffer, int32_t Count);
    int32_t SendString(const std::string& Text);
    // Queues Count bytes for the thread and returns at once: Count, or 0 when the queue
    // would pass ComSendQueueLimit (the peer is not reading). For senders on the main thread
    // that must never wait on the line.
    int32_t QueueSend(const void* Buffer, int32_t Count);
    // Bytes queued by QueueSend and not yet taken by the thread.
    int32_t QueuedCount() const;
    int32_t Receive(void* Buffer, int32_t Count);
    int32_t SendingCount() const;
    int32_t ReceivingCount() const;
    uint8_t SendSpaceUsed() const;
    uint8_t ReceiveSpaceUsed() const;
    bool PeekNextByte(uint8_t& Data);
    void ClearInputQueue();
    void ClearOutputQueue();
    // Takes back up to Count bytes not yet handed to the driver.
    int32_t RetrieveOutputQueue(void* Buffer, int32_t Count);
    // DTR high for about 1 ms.
    void ToggleDTR();
    void SetErrorMessage(tComErrorMessage anErrorMessageProc);
    void SetTransmitErrorProc(tComTransmitError aTransmitErrorProc);
    tComThread* ComThread() const { return FThread.get(); }

private:
    tSerialDevice FDevice;
    std::unique_ptr<tComThread> FThread;
    // Set when a send's wait ended without room, with where the output queue stood then.
    std::atomic<bool> FStalled{false};
    std::atomic<int32_t> FStalledAt{0};
};

void ResetComPorts();

} // namespace zx
