/*
 * Keeps a framed serial link to a host controller board and holds the values it reports. A
 * keep-alive thread sends a short request every second, while ServiceHostLink opens or reopens the
 * port and counts unanswered time. ProcessHostMessages pulls bytes into RxBytes, cuts checked
 * frames out of them and dispatches each by its command byte to a stored value, a callback or the
 * updater. On the wire a frame is a length byte that counts itself, the command and data, then an
 * 8-bit sum; inside the program the length leaves itself out. State 0 means nothing is known of
 * the board yet, and the next keep-alive reply then triggers a status request.
 */
#include "links/KestrinHost.h"

#include <algorithm>

#include "foundation/LogFile.h"
#include "platform/MessageProc.h"
#include "platform/SysTime.h"
#include "platform/UnitState.h"

namespace zx {

namespace {

// The pointer is a function-local static, so it is built on first use and does not depend on the
// initialisation order of other files. References from MakeEngineHost end with FreeEngineHost or
// the unit reset.
std::unique_ptr<tKestrinHost>& Host() {
    static std::unique_ptr<tKestrinHost> h;
    return h;
}

void ResetKestrinHost() { Host().reset(); }

uint8_t Sum(const std::vector<uint8_t>& b, size_t Count) {
    uint8_t s = 0;
    for (size_t i = 0; i < Count; ++i) s = static_cast<uint8_t>(s + b[i]);
    return s;
}

// The data bytes each report needs before its fields are read.
size_t NeededData(uint8_t Command) {
    // DispatchHostMessage reads fields by fixed index after this check alone, so a command that
    // gains a field needs its count raised here. Report 61 reads d[0] to d[4] and so needs 5; a
    // command left to the default is not checked.
    switch (Command) {
    case 41: case 62: case 63: case 65: case 70: return 1;
    case 60: return 12;
    case 61: return 5;
    case 66: return 7;
    case 68: case 69: return 4;
    case 80: return 2;
    case 81: return 12;
    default: return 0;
    }
}

// Most significant byte first: 0, 0, 1, 2 gives 258. Only report 81 uses this order; the numbers
// in reports 61 and 80 come least significant byte first.
uint32_t BigEndian32(const uint8_t* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) | (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

} // namespace

std::string HostCommandName(uint8_t Code) {
    switch (Code) {
    case 0: return "AYT";
    case 1: return "Restart";
    case 2: return "Error";
    case 4: return "Boot";
    case 5: return "Echo";
    case 39: return "UpdateHostFPGA";
    case 40: return "UpdateUSBAudio";
    case 41: return "UpdateXMOS";
    case 60: return "Status";
    case 61: return "SampleRate";
    case 62: return "ResetEngine";
    case 63: return "UpdateEngineFPGA";
    case 64: return "SyncSource";
    case 65: return "Temperature";
    case 66: return "Voltages";
    case 68: return "IPAddress";
    case 69: return "SubnetMask";
    case 70: return "UDP/TCP";
    case 71: return "SetDateTime";
    case 80: return "RecoveryState";
    default: return std::to_string(Code) + "?";
    }
}

tKestrinHost* EngineHost() { return Host().get(); }
tKestrinHost& MakeEngineHost() {
    if (!Host()) Host() = std::make_unique<tKestrinHost>();
    return *Host();
}
void FreeEngineHost() { Host().reset(); }

// ---- Keep-alive ----

tKestrinHostAYTThread::tKestrinHostAYTThread(tComPort& aComPort) : ComPort(aComPort) {
    FThread.Start([this] {
        // A complete wire frame: length 2, command 0, sum 2. It goes straight to the port, so
        // keep-alives do not appear in the frame log.
        const uint8_t ayt[] = {2, 0, 2};
        while (!FThread.Terminated()) {
            ComPort.Send(ayt, 3);
            FThread.Sleep(1000);
        }
    });
}

tKestrinHostAYTThread::~tKestrinHostAYTThread() { Terminate(); }

// Waits for the thread to end, because its loop uses the port by reference and the port may be
// destroyed right afterwards.
void tKestrinHostAYTThread::Terminate() {
    FThread.Terminate();
    FThread.WaitFor();
}

// ---- Link ----

tKestrinHost::~tKestrinHost() { CloseHostLink(); }

// The log file gets every report; the message procedure gets it only with Logging or ShowErrors
// on.
void tKestrinHost::ReportHost(const std::string& Text) {
    const std::string line = HostName + " Host " + Text;
    WriteLogLine(line);
    if (Logging || ShowErrors) CallMessageProc(NowText() + " " + line);
}

void tKestrinHost::OpenHostLink() {
    if (ComPortNumber == 0) return;
    try {
        ComPort = std::make_unique<tComPort>(ComPortNumber, HostBaudRate, true);
    } catch (const EComPortError&) {
        // ComPort stays null after a failed open, so ServiceHostLink tries again on its next call
        // while the port is listed.
        ReportHost("Cannot open Engine Host COM port " + std::to_string(ComPortNumber));
        return;
    }
    // Both handlers are set before the keep-alive thread starts, since that thread sends at once.
    ComPort->SetErrorMessage([this](const std::string& s) { ReportHost(s); });
    // The callback only raises a flag. Closing the port is left to ServiceHostLink, outside the
    // port's own callback.
    ComPort->SetTransmitErrorProc([this](tComThread*) { TransmitFailed = true; });
    AYTThread = std::make_unique<tKestrinHostAYTThread>(*ComPort);
}

void tKestrinHost::CloseHostLink() {
    // The keep-alive thread goes first: it sends on the port.
    AYTThread.reset();
    ComPort.reset();
}

// Reads d[0] to d[11], so the caller must supply 12 bytes. The version is logged only while the
// stored one is 0, which is once per connection as the link reset puts it back to 0.
void tKestrinHost::ApplyStatus(const uint8_t* d) {
    StatusRequested = false;
    HostState = d[0];
    if (HostVersion == 0) WriteLogLine(HostName + " Host version " + std::to_string(d[1]));
    HostVersion = d[1];
    HostDate[0] = 10;
    // HostDate holds the count 10 and then ten data bytes regrouped: d[10] and d[11] come first,
    // then d[6] to d[9], then d[2] to d[5].
    const int order[10] = {10, 11, 6, 7, 8, 9, 2, 3, 4, 5};
    for (int i = 0; i < 10; ++i) HostDate[static_cast<size_t>(i + 1)] = d[order[i]];
}

void tKestrinHost::ResetHostLinkState() {
    RxBytes.clear();
    FWaitingSince = 0;
    if (ComPort) {
        ComPort->ClearInputQueue();
        ComPort->ClearOutputQueue();
    }
    // An all-zero status puts state, version and date back to unknown; state 0 is what makes the
    // next keep-alive reply ask for a status again.
    const uint8_t zeros[12] = {};
    ApplyStatus(zeros);
    HostSampleRates = {};
    HostVoltages = {};
    StatusRequested = false;
}

void tKestrinHost::ServiceHostLink() {
    // The link is closed before its state is reset, and the null port then lets the search below
    // reopen it in this same call.
    if (TransmitFailed && ComPort) {
        CloseHostLink();
        ResetHostLinkState();
        TickCount = 0;
        TransmitFailed = false;
    }
    if (!ComPort) {
        std::vector<std::string> ports;
        ListSerialPorts(ports);
        for (const auto& l : ports)
            if (SerialPortNumber(l) == ComPortNumber) {
                OpenHostLink();
                break;
            }
    }
    // A miss is counted every 100 calls and a keep-alive reply zeroes MissedAYT but not TickCount,
    // so the timeout comes 901 to 1000 calls after the last reply. Testing for exactly 10 keeps
    // the reset from repeating at each later miss.
    if (WatchResponses && ++TickCount >= 100) {
        TickCount = 0;
        if (++MissedAYT == 10) {
            ResetHostLinkState();
            if (Logging) ReportHost("Response Timeout");
        }
    }
}

void tKestrinHost::LogFrame(const std::string& Prefix, const std::vector<uint8_t>& Message) {
    std::string line = NowText() + " " + Prefix + HostCommandName(Message.size() > 1 ? Message[1] : 0);
    // gcc 12 at -O3 loses the length of the short texts std::string's inlined copy joins and warns of a copy
    // beyond any object; the texts are a few characters.
#include "platform/GccFalseCopyWarningsBegin.h"
    for (size_t i = 1; i < Message.size(); ++i) line += " " + std::to_string(Message[i]);
#include "platform/GccFalseWarningsEnd.h"
    CallMessageProc(line);
}

void tKestrinHost::SendHostMessage(std::vector<uint8_t> Message) {
    if (Message.size() < 2) return;
    if (Logging) LogFrame("  to " + HostName + ": ", Message);
    // The caller's length counts command and data; the wire length also counts itself. {1, 60}
    // leaves as 2, 60, 62, the last byte being the sum of the others modulo 256.
    Message[0] = static_cast<uint8_t>(Message[0] + 1);
    Message.push_back(0);
    Message.back() = Sum(Message, Message.size());
    if (!ComPort) return;
    const int32_t sent = ComPort->Send(Message.data(), static_cast<int32_t>(Message.size()));
    if (sent != static_cast<int32_t>(Message.size()))
        ReportHost("Tx error: " + std::to_string(sent) + " sent instead of " + std::to_string(Message.size()));
}

void tKestrinHost::SendHostCommand(uint8_t Command) { SendHostMessage({1, Command}); }
// Code 1 answers an invalid length, code 2 a wrong checksum.
void tKestrinHost::SendHostError(uint8_t Code) { SendHostMessage({2, 2, Code}); }

void tKestrinHost::RequestEngineReset() {
    ResetRequested = true;
    SendHostCommand(62);
}

// Wants a whole frame in the buffer, with the same length limits as FrameHostMessage. At must lie
// inside RxBytes, which the loop in Resynchronise checks first.
bool tKestrinHost::ValidFrameAt(size_t At) const {
    const uint8_t l = RxBytes[At];
    if (l < 2 || l == 255 || RxBytes.size() - At < static_cast<size_t>(l) + 1) return false;
    uint8_t sum = 0;
    for (size_t i = 0; i < l; ++i) sum = static_cast<uint8_t>(sum + RxBytes[At + i]);
    return sum == RxBytes[At + l];
}

void tKestrinHost::Resynchronise() {
    // Starting at 1 drops at least the bad first byte, so the same error cannot come up again for
    // it. With no complete good frame behind it the whole buffer goes.
    size_t at = 1;
    while (at < RxBytes.size() && !ValidFrameAt(at)) ++at;
    RxBytes.erase(RxBytes.begin(), RxBytes.begin() + static_cast<std::ptrdiff_t>(std::min(at, RxBytes.size())));
    FWaitingSince = 0;
}

std::vector<uint8_t> tKestrinHost::ReceiveHostMessage() {
    if (!ComPort) return {};
    // What the port holds comes over here, so that a bad frame's neighbours can be looked at.
    if (RxBytes.size() < HostRxLimit) {
        const size_t old = RxBytes.size();
        RxBytes.resize(HostRxLimit);
        // The buffer is grown to its limit for the read and then cut back to what arrived; a
        // negative result counts as 0 bytes.
        RxBytes.resize(old + static_cast<size_t>(std::max(ComPort->Receive(RxBytes.data() + old, static_cast<int32_t>(HostRxLimit - old)), 0)));
    }
    return FrameHostMessage();
}

std::vector<uint8_t> tKestrinHost::FrameHostMessage() {
    if (RxBytes.empty()) return {};
    const uint8_t l = RxBytes[0];
    if (l < 2 || l == 255) {
        ReportHost("Rx error: Invalid Length received: " + std::to_string(l));
        Resynchronise();
        SendHostError(1);
        return {};
    }
    if (RxBytes.size() < static_cast<size_t>(l) + 1) {
        // A frame cut short must not hold back the reports behind it for good.
        const uint32_t now = GetTickCountMs() | 1;
        if (FWaitingSince == 0) FWaitingSince = now;
        if (now - FWaitingSince < HostFrameTimeoutMs) return {};
        ReportHost("Rx error: frame of length " + std::to_string(l) + " cut short: " + std::to_string(RxBytes.size()) +
                   " bytes received");
        Resynchronise();
        return {};
    }
    FWaitingSince = 0;
    std::vector<uint8_t> m(RxBytes.begin(), RxBytes.begin() + l + 1);
    const uint8_t received = m[l];
    m[l] = 0;
    const uint8_t sum = Sum(m, m.size());
    if (sum == received) {
        RxBytes.erase(RxBytes.begin(), RxBytes.begin() + l + 1);
        m.pop_back();
        // Back to the form SendHostMessage takes: 2, 0, 2 from the wire becomes {1, 0}.
        m[0] = static_cast<uint8_t>(l - 1);
        return m;
    }
    std::string text = "Rx error: Invalid CheckSum received: ";
    for (size_t i = 0; i < l; ++i) text += std::to_string(m[i]) + " ";
    text += std::to_string(received) + ", correct checksum: " + std::to_string(sum);
    ReportHost(text);
    // Only the bytes before the next good frame go: a frame cut short swallows no report
    // that follows it.
    Resynchronise();
    SendHostError(2);
    return {};
}

void tKestrinHost::ProcessHostMessages() {
    // A board that floods the line gets a share of each engine poll, not all of it.
    for (size_t n = 0; ComPort && n < HostMessagesPerPoll; ++n) {
        std::vector<uint8_t> m = ReceiveHostMessage();
        // A rejected frame also comes back empty, so good frames behind it wait for the next poll.
        if (m.empty()) break;
        DispatchHostMessage(m);
    }
}

void tKestrinHost::DispatchHostMessage(const std::vector<uint8_t>& m) {
    if (m.size() < 2) return;
    if (Logging) LogFrame("from " + HostName + ": ", m);
    const uint8_t command = m[1];
    const uint8_t* d = m.data() + 2;
    const size_t data = m.size() - 2;
    // A report shorter than its fields is refused before any field is read.
    if (data < NeededData(command)) {
        ReportHost("Rx error: short " + HostCommandName(command) + " message: " + std::to_string(data) + " data bytes");
        return;
    }
    switch (command) {
    case 0:
        MissedAYT = 0;
        // StatusRequested keeps one request outstanding at a time. ApplyStatus clears it, so a
        // board that still reports state 0 is asked again.
        if (HostState == 0 && !StatusRequested) {
            SendHostCommand(60);
            StatusRequested = true;
        }
        break;
    case 2:
        // This empties RxBytes during dispatch, which is harmless to m because it is a separate
        // copy of the frame.
        ResetHostLinkState();
        ReportHost("Checksum error on message received by Host");
        break;
    case 39:
    case 40:
        if (Updater) Updater->ReceiveReply(m);
        break;
    case 41:
        if (OnUpdateXMOS) OnUpdateXMOS(d[0]);
        break;
    case 60: ApplyStatus(d); break;
    case 61:
        // d[0] is the index into HostSampleRates, so a report with a higher one is dropped
        // silently. Rate bytes 128, 187, 0, 0 give 128 + 187 * 256 = 48000.
        if (d[0] <= 3) {
            const uint32_t v = d[1] | (d[2] << 8) | (d[3] << 16) | (static_cast<uint32_t>(d[4]) << 24);
            HostSampleRates[d[0]] = v;
            if (OnSampleRate) OnSampleRate(d[0], v);
        }
        break;
    case 62:
        if (OnResetEngine) OnResetEngine(d[0]);
        break;
    case 63:
        if (OnUpdateEngineFPGA) OnUpdateEngineFPGA(d[0]);
        break;
    case 65: HostTemperature = d[0]; break;
    case 66:
        // Voltages arrive in tenths: 33 becomes 3.3.
        for (size_t i = 0; i < 7; ++i) HostVoltages[i] = d[i] / 10.0f;
        break;
    case 68: std::copy(d, d + 4, HostIPAddress.begin()); break;
    case 69: std::copy(d, d + 4, HostSubnetMask.begin()); break;
    case 70: HostUsesTCP = d[0] != 0; break;
    case 80:
        RecoveryState = static_cast<uint16_t>(d[0] | (d[1] << 8));
        RecoveryPending = false;
        break;
    case 81:
        // Replaces the one-byte version from a status report; a later status report overwrites it
        // in turn.
        HostVersion = BigEndian32(d);
        HostVersion2 = BigEndian32(d + 4);
        HostVersion3 = BigEndian32(d + 8);
        break;
    default: break;
    }
}

// The initialiser is here for its side effect, registering ResetKestrinHost with the unit resets;
// the constant itself is not read.
[[maybe_unused]] const bool KestrinHostResetRegistered = RegisterUnitReset("KestrinHost", &ResetKestrinHost, tResetPhase::Objects);

} // namespace zx
