#pragma once
// The engine host link: the board beside the audio engine, on a serial port at 115200 baud
// with framed messages (length, command, data, 8-bit sum). A keep-alive thread sends "AYT"
// every second; the main thread services the link from the engine poll, reopens the port
// when it comes back or after a transmit error, and decodes the board's reports.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "links/ComPorts.h"
#include "platform/Threads.h"

namespace zx {

inline constexpr uint32_t HostBaudRate = 115200;

// The firmware updater's view of the host link: update traffic it is handed.
class tHostUpdater {
public:
    virtual ~tHostUpdater() = default;
    // The whole message: length byte, command, data (no sum).
    virtual void ReceiveReply(const std::vector<uint8_t>& Message) = 0;
};

class tKestrinHostAYTThread {
public:
    explicit tKestrinHostAYTThread(tComPort& aComPort);
    ~tKestrinHostAYTThread();
    void Terminate();

private:
    tComPort& ComPort;
    tThread FThread;
};

class tKestrinHost {
public:
    tKestrinHost() = default;
    ~tKestrinHost();
    tKestrinHost(const tKestrinHost&) = delete;
    tKestrinHost& operator=(const tKestrinHost&) = delete;

    bool ResetRequested = false;
    std::string HostName;
    uint8_t HostState = 0;
    uint8_t HostTemperature = 0;
    std::array<uint8_t, 11> HostDate{};   // length byte and ten text bytes
    int32_t ComPortNumber = 0;
    std::array<uint8_t, 4> HostIPAddress{};
    std::array<uint8_t, 4> HostSubnetMask{};
    uint32_t HostVersion = 0, HostVersion2 = 0, HostVersion3 = 0;
    bool HostUsesTCP = false;
    std::array<uint32_t, 4> HostSampleRates{};
    std::array<float, 7> HostVoltages{};
    uint16_t RecoveryState = 0;
    std::unique_ptr<tComPort> ComPort;
    std::unique_ptr<tKestrinHostAYTThread> AYTThread;
    tHostUpdater* Updater = nullptr;   // not owned
    bool Logging = false;
    bool ShowErrors = false;
    bool TransmitFailed = false;
    bool WatchResponses = false;
    bool RecoveryPending = false;
    int32_t TickCount = 0;
    int32_t MissedAYT = 0;
    bool StatusRequested = false;

    std::function<void(uint8_t Index, uint32_t Value)> OnSampleRate;
    std::function<void(uint8_t Code)> OnResetEngine;
    std::function<void(uint8_t Code)> OnUpdateEngineFPGA;
    std::function<void(uint8_t Code)> OnUpdateXMOS;

    void OpenHostLink();
    void CloseHostLink();
    void ResetHostLinkState();
    void ServiceHostLink();
    void ProcessHostMessages();
    void RequestEngineReset();
    void SendHostCommand(uint8_t Command);
    void SendHostError(uint8_t Code);
    // Message: length byte (command and data), command, data.
    void SendHostMessage(std::vector<uint8_t> Message);
    // The next complete, checked message (length byte = command and data), or empty.
    std::vector<uint8_t> ReceiveHostMessage();
    // The same from the bytes already taken from the port (RxBytes).
    std::vector<uint8_t> FrameHostMessage();
    // Bytes taken from the port, not yet framed (at most HostRxLimit).
    std::vector<uint8_t> RxBytes;
    void DispatchHostMessage(const std::vector<uint8_t>& Message);
    void ReportHost(const std::string& Text);

private:
    void LogFrame(const std::string& Prefix, const std::vector<uint8_t>& Message);
    void ApplyStatus(const uint8_t* Data);
    // After a bad frame: drops bytes up to the next complete, checked frame among those
    // waiting, or all of them when none is there.
    void Resynchronise();
    bool ValidFrameAt(size_t At) const;

    // When the frame at the front started waiting for its last bytes (0: none waits).
    uint32_t FWaitingSince = 0;
};

// Bytes held for framing; and how long a frame may wait for its last bytes (a whole frame
// takes 22 ms at 115200 baud) before it counts as cut.
inline constexpr size_t HostRxLimit = 1024;
inline constexpr uint32_t HostFrameTimeoutMs = 250;
// Messages one engine poll takes from the board at most.
inline constexpr size_t HostMessagesPerPoll = 256;

std::string HostCommandName(uint8_t Code);

// The link object; null when the console has no engine host.
tKestrinHost* EngineHost();
tKestrinHost& MakeEngineHost();
void FreeEngineHost();

} // namespace zx
