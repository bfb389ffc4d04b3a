/*
 * Keeps the table of serial port numbers and runs one service thread for each open port. Senders
 * put bytes in OutQueue (Send) or in a locked vector (QueueSend) and wake the thread, which moves
 * them in blocks through FPending to the device; what it reads goes to InQueue, where Receive
 * picks it up without waiting. Errors are posted to the main thread with a shared callback record,
 * so a message can outlive its port. The thread uses the port's device by reference, so it must be
 * stopped before the device is closed.
 */
#include "links/ComPorts.h"

#include <algorithm>
#include <cstring>

#include "platform/Files.h"
#include "platform/MainThread.h"
#include "platform/MessageProc.h"
#include "platform/SysTime.h"
#include "platform/UnitState.h"

namespace zx {

namespace {

struct tBitName {
    int32_t Bit;
    const char* Name;
};

} // namespace

std::map<int32_t, std::string>& SerialPortPaths() {
    static std::map<int32_t, std::string> paths;
    return paths;
}

void SetSerialPortPath(int32_t nCom, const std::string& Path) {
    if (Path.empty()) SerialPortPaths().erase(nCom);
    else SerialPortPaths()[nCom] = Path;
}

void ResetComPorts() { SerialPortPaths().clear(); }

void ListSerialPorts(std::vector<std::string>& List) {
    for (const auto& [n, path] : SerialPortPaths()) {
        if (n < 1 || !DeviceExists(path)) continue;
        // SerialPortNumber reads this form back: port 1 at /dev/ttyUSB0 gives "1 ttyUSB0".
        List.push_back(std::to_string(n) + " " + ExtractFileName(path).substr(0, 31));
    }
}

int32_t SerialPortNumber(const std::string& Line) {
    std::string s = Line.substr(0, 31);
    size_t blank = s.find(' ');
    // There must be one to ten characters before the blank, and the loop accepts digits only: "12
    // ttyS1" gives 1, then 1 * 10 + 2 = 12.
    if (blank == std::string::npos || blank == 0 || blank > 10) return -1;
    int32_t n = 0;
    for (size_t i = 0; i < blank; ++i) {
        if (s[i] < '0' || s[i] > '9') return -1;
        n = n * 10 + (s[i] - '0');
    }
    return n;
}

std::string ComErrorText(int32_t Code) {
    if (Code >= 0) return "(" + std::to_string(Code) + ")";
    switch (Code) {
    case -32768: return "Invalid Serial Port Mode";
    case -12: return "Invalid Baud Rate";
    case -11: return "Invalid Byte Size";
    case -10: return "Serial Port Not Available";
    case -5: return "Invalid Parameters";
    case -4: return "Not Enough Memory for Serial Buffers";
    case -3: return "Serial Port Not Open";
    case -2: return "Serial Port Already Open";
    case -1: return "Invalid Serial Port";
    default: break;
    }
    // Other negative codes are read as bit sets, and the names come out in table order. -32758 has
    // the low bits 8 and 2 set, so it gives "Serial Port Framing Error/Receive Overrun".
    static const tBitName bits[] = {{16, "Break Error"},      {8, "Framing Error"},
                                    {1024, "Parallel\tDevice Error"}, {4096, "Out of Paper"},
                                    {2, "Receive Overrun"},   {512, "Parallel Device Timeout"},
                                    {1, "Receive Queue Overflow"}, {4, "Parity Error"},
                                    {256, "Transmit Queue Overflow"}};
    std::string names;
    for (const auto& b : bits)
        if (Code & b.Bit) names += (names.empty() ? "" : "/") + std::string(b.Name);
    if (!names.empty()) return "Serial Port " + names;
    std::string c = "(" + std::to_string(Code) + ")";
    return c + c + " ";
}

// ---- Service thread ----

tComThread::tComThread(int32_t aCom, tSerialDevice& aDevice) : nCom(aCom), FDevice(aDevice) {}

tComThread::~tComThread() { Close(); }

void tComThread::Start() {
    FThread.Start([this] { Execute(); });
}

// The flag must be set before the wake: the loop may be blocked in the device wait and tests the
// flag when it comes out. Destroying a port runs this twice, from tComPort's destructor and from
// this class's own, so it has to bear repeating.
void tComThread::Close() {
    FThread.Terminate();
    FDevice.Wake();
    FThread.WaitFor();
}

void tComThread::SetTransmitReady() { FDevice.Wake(); }

void tComThread::DisplayMessage(const std::string& Text) {
    std::string line = ("COM" + std::to_string(nCom) + " " + Text).substr(0, 255);
    // Read now, on the calling thread, so that the posted message carries the state at the time of
    // the error.
    bool txError = TransmitError.load();
    // Not waited for: a port being closed must not wait for the main thread.
    MainThreadQueue().Post([cb = FCallbacks, line, txError, self = this] {
        // The port's destructor clears Alive, so a message that runs later never touches the
        // thread object behind self. Alive is tested again below because the error procedure may
        // itself have destroyed the port.
        if (!cb->Alive) return;
        if (cb->ErrorMessageProc) cb->ErrorMessageProc(line);
        else CallMessageProc(line);
        if (txError && cb->TransmitErrorProc && cb->Alive) cb->TransmitErrorProc(self);
    });
}

void tComThread::Execute() {
    while (!FThread.Terminated()) {
        // The exchange takes the request and clears it in one step, so a request that arrives
        // during the cancel is served on the next pass. FPending belongs to this thread, which is
        // why ClearOutputQueue leaves its clearing to this place.
        if (ClearIO.exchange(false)) {
            FDevice.CancelIO();
            FPending.clear();
        }
        bool suspend = SuspendTransmit.load();
        // Acknowledges RetrieveOutputQueue with the same value that decides about writing. The
        // request is read again after the wait, since it may have come or gone meanwhile.
        TransmitSuspended.store(suspend);
        bool haveOutput = !suspend && HaveOutput();
        // After a failed write the wait no longer asks for room to write, so waiting output does
        // not keep the loop turning; the wake from a later send is what brings the next try.
        auto w = FDevice.Wait(haveOutput && !TransmitError.load(), !FReadFailed, -1);
        if (FThread.Terminated()) break;
        // Once a read has failed, a hangup alone no longer leads to a read, or the same error
        // would be reported on every pass.
        if (w.Readable || (w.Hangup && !FReadFailed) || FDevice.InputWaiting() > 0) Receive(w.Hangup);
        suspend = SuspendTransmit.load();
        TransmitSuspended.store(suspend);
        if (!suspend && (w.Writable || w.Woken) && HaveOutput()) Transmit();
    }
}

void tComThread::Receive(bool Hangup) {
    uint8_t buffer[ComBlockSize];
    int32_t n = FDevice.Read(buffer, ComBlockSize);
    // Reading nothing is an error only together with a hangup. That case has no device error of
    // its own and reports 31, which ComErrorText renders as "(31)".
    if (n < 0 || (n == 0 && Hangup)) {
        // A line that hung up stays quiet until the port is replaced; the next write tells.
        FReadFailed = true;
        DisplayMessage("Rx error: " + ComErrorText(n < 0 ? FDevice.LastError() : 31));
        return;
    }
    for (int32_t i = 0; i < n; ++i) {
        int attempts = 0;
        // A byte that finds no room gets ten tries with nine sleeps of 10 ms between them, about
        // 90 ms, before it is dropped and reported. Nothing is transmitted meanwhile, as the same
        // thread does both.
        while (!InQueue.Store(&buffer[i])) {
            if (++attempts >= 10) {
                DisplayMessage("Rx error: input queue locked or overflowed");
                break;
            }
            if (!FThread.Sleep(10)) return;
        }
    }
}

bool tComThread::HaveOutput() const { return !FPending.empty() || !OutQueue.Empty() || FQueuedCount.load() > 0; }

bool tComThread::Queue(const void* Buffer, int32_t Count) {
    if (Count <= 0) return true;
    std::lock_guard lock(FQueueLock);
    // Compares with the room left: with 65000 bytes queued, 536 more fit and 537 are refused.
    if (Count > ComSendQueueLimit - static_cast<int32_t>(FQueue.size())) return false;
    const auto* p = static_cast<const uint8_t*>(Buffer);
    FQueue.insert(FQueue.end(), p, p + Count);
    // A copy of the size that HaveOutput and QueuedCount read without the lock. Whatever changes
    // FQueue must update it before releasing the lock.
    FQueuedCount = static_cast<int32_t>(FQueue.size());
    return true;
}

void tComThread::ClearQueue() {
    std::lock_guard lock(FQueueLock);
    FQueue.clear();
    FQueuedCount = 0;
}

void tComThread::Transmit() {
    // A new block is fetched only when the last one is fully written. If the driver takes 1000 of
    // 4096 bytes, the other 3096 go first on the next call.
    if (FPending.empty()) {
        // Stay with the source last written from until it is empty: a frame cut at a block's
        // end goes on with its rest, not with the other source's bytes.
        const bool fromQueue = FFromQueue ? FQueuedCount.load() > 0 || OutQueue.Empty() : OutQueue.Empty();
        // With 5000 bytes in FQueue, the first block takes 4096 and this choice holds for the
        // remaining 904, even if OutQueue has filled in between.
        FFromQueue = fromQueue;
        if (fromQueue) {
            std::lock_guard lock(FQueueLock);
            const size_t n = std::min(FQueue.size(), static_cast<size_t>(ComBlockSize));
            FPending.assign(FQueue.begin(), FQueue.begin() + static_cast<std::ptrdiff_t>(n));
            FQueue.erase(FQueue.begin(), FQueue.begin() + static_cast<std::ptrdiff_t>(n));
            FQueuedCount = static_cast<int32_t>(FQueue.size());
        } else {
            FPending.resize(ComBlockSize);
            int32_t n = 0;
            while (n < ComBlockSize && OutQueue.Retrieve(&FPending[static_cast<size_t>(n)])) ++n;
            FPending.resize(static_cast<size_t>(n));
        }
        // HaveOutput looked before the bytes were taken, so ClearOutputQueue may have emptied the
        // source since.
        if (FPending.empty()) return;
    }
    int32_t sent = FDevice.Write(FPending.data(), static_cast<int32_t>(FPending.size()));
    if (sent < 0) {
        FPending.clear();
        // Must come before DisplayMessage, which reads this flag to decide whether the
        // transmit-error procedure is called too. The failed block is discarded, not retried.
        TransmitError.store(true);
        DisplayMessage("Tx error: " + ComErrorText(FDevice.LastError()));
        return;
    }
    FPending.erase(FPending.begin(), FPending.begin() + sent);
}

// ---- Port ----

tComPort::tComPort(int32_t aCom, uint32_t BaudRate, bool FlowControl) : nCom(aCom) {
    auto it = SerialPortPaths().find(aCom);
    if (it == SerialPortPaths().end() || !FDevice.Open(it->second, BaudRate, FlowControl))
        throw EComPortError("Cannot open ComPort " + std::to_string(aCom));
    FThread = std::make_unique<tComThread>(aCom, FDevice);
    FThread->Start();
}

tComPort::~tComPort() {
    if (FThread) {
        // Cleared first, so that messages already posted do nothing. As a plain bool that the main
        // thread reads, it requires the port to be destroyed there.
        FThread->Callbacks()->Alive = false;
        FThread->Close();
        FThread.reset();
    }
    FDevice.Close();
}

int32_t tComPort::Send(const void* Buffer, int32_t Count) {
    if (Count <= 0 || !FThread) return 0;
    auto& out = FThread->OutQueue;
    // After a send that found no room for its whole wait, the next ones do not wait again
    // until the port has taken a byte: a peer that holds the line costs one wait, not one
    // per send.
    if (out.SpaceFree() < Count && FStalled.load() && out.OutPos() == FStalledAt.load()) return 0;
    // Ten sleeps of 10 ms, then the send gives up with nothing stored. A Count larger than the
    // whole FIFO can never fit and ends the same way.
    for (int i = 0; out.SpaceFree() < Count; ++i) {
        if (i >= 10) {
            // The position is stored before the flag, so a sender that sees FStalled set also sees
            // the position that belongs to it.
            FStalledAt = out.OutPos();
            FStalled = true;
            return 0;
        }
        FThread->SetTransmitReady();
        SleepMs(10);
    }
    FStalled = false;
    int32_t stored = FThread->OutQueue.StoreBuffer(Buffer, Count);
    FThread->SetTransmitReady();
    return stored;
}

int32_t tComPort::QueueSend(const void* Buffer, int32_t Count) {
    if (Count <= 0 || !FThread || !FThread->Queue(Buffer, Count)) return 0;
    FThread->SetTransmitReady();
    return Count;
}

int32_t tComPort::QueuedCount() const { return FThread ? FThread->QueuedCount() : 0; }

int32_t tComPort::SendString(const std::string& Text) {
    // Longer text is cut without notice: of 300 characters, 255 are sent.
    return Send(Text.data(), static_cast<int32_t>(std::min<size_t>(Text.size(), 255)));
}

int32_t tComPort::Receive(void* Buffer, int32_t Count) {
    auto* p = static_cast<uint8_t*>(Buffer);
    int32_t n = 0;
    while (n < Count && FThread->InQueue.Retrieve(p + n)) ++n;
    return n;
}

int32_t tComPort::SendingCount() const { return FThread->OutQueue.Count(); }
int32_t tComPort::ReceivingCount() const { return FThread->InQueue.Count(); }
uint8_t tComPort::SendSpaceUsed() const { return FThread->OutQueue.SpaceUsed(); }
uint8_t tComPort::ReceiveSpaceUsed() const { return FThread->InQueue.SpaceUsed(); }
bool tComPort::PeekNextByte(uint8_t& Data) { return FThread->InQueue.Peek(&Data); }
void tComPort::ClearInputQueue() { FThread->InQueue.Clear(); }

// Output can sit in several places. The two queues are emptied here; FPending and the device's own
// output are left to the thread, which acts on ClearIO after the wake.
void tComPort::ClearOutputQueue() {
    FThread->OutQueue.Clear();
    FThread->ClearQueue();
    FThread->ClearIO.store(true);
    FThread->SetTransmitReady();
}

int32_t tComPort::RetrieveOutputQueue(void* Buffer, int32_t Count) {
    FThread->SuspendTransmit.store(true);
    // The thread acknowledges on its next pass; wake it so that an idle port answers too.
    FThread->SetTransmitReady();
    // Waits up to about a second for the thread to stop taking bytes, since both would otherwise
    // draw from OutQueue. Bytes in FPending or queued by QueueSend are not returned.
    for (int i = 0; !FThread->TransmitSuspended.load() && i < 1000; ++i) SleepMs(1);
    auto* p = static_cast<uint8_t*>(Buffer);
    int32_t n = 0;
    while (n < Count && FThread->OutQueue.Retrieve(p + n)) ++n;
    FThread->SuspendTransmit.store(false);
    // While suspended the thread does not wait for room to write, so it needs this wake to resume
    // with what is left.
    FThread->SetTransmitReady();
    return n;
}

void tComPort::ToggleDTR() {
    FDevice.SetDTR(true);
    SleepMs(1);
    FDevice.SetDTR(false);
}

void tComPort::SetErrorMessage(tComErrorMessage anErrorMessageProc) {
    // Also applies to messages already posted, because the shared record is read when they run.
    if (FThread) FThread->Callbacks()->ErrorMessageProc = std::move(anErrorMessageProc);
}

void tComPort::SetTransmitErrorProc(tComTransmitError aTransmitErrorProc) {
    if (FThread) FThread->Callbacks()->TransmitErrorProc = std::move(aTransmitErrorProc);
}

[[maybe_unused]] const bool ComPortsResetRegistered = RegisterUnitReset("ComPorts", &ResetComPorts);

} // namespace zx
