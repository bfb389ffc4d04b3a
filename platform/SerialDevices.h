#pragma once
// A serial device on termios: raw 8N1 at a given rate, optional RTS/CTS handshake,
// non-blocking reads and writes, and a wait for the line or a wake-up from another thread.
// Errors are the Windows error numbers the links report (31 a device that stopped
// working, 2 a missing device, 5 a refused one).
#include <cstdint>
#include <string>

namespace zx {

class tSerialDevice {
public:
    tSerialDevice() = default;
    ~tSerialDevice();
    tSerialDevice(const tSerialDevice&) = delete;
    tSerialDevice& operator=(const tSerialDevice&) = delete;

    // Opens Path read/write, non-blocking, without becoming its controlling terminal, and
    // configures it; false (with LastError) when it cannot be opened. Settings the driver
    // refuses are not reported.
    bool Open(const std::string& Path, uint32_t BaudRate, bool FlowControl);
    void Close();
    bool IsOpen() const { return FHandle >= 0; }

    // Bytes read (0 when none is waiting), or -1 with LastError.
    int32_t Read(void* Buffer, int32_t Count);
    // Bytes written (0 when the driver takes none now), or -1 with LastError.
    int32_t Write(const void* Buffer, int32_t Count);
    // Bytes the driver holds received.
    int32_t InputWaiting() const;
    // Drops output the driver has not sent yet; received bytes stay.
    void CancelIO();
    void SetDTR(bool High);
    void SetRTS(bool High);
    void ClearBreak();
    int32_t LastError() const { return FLastError; }

    // What a wait found.
    struct tWaitResult {
        bool Readable = false;
        bool Writable = false;
        bool Woken = false;
        bool Hangup = false;
    };
    // Waits up to TimeoutMs (-1: no limit) for received bytes, for room to write (when
    // WantWrite) or for Wake.
    tWaitResult Wait(bool WantWrite, bool WantRead, int32_t TimeoutMs);
    // Ends a Wait in another thread; a wake-up given before the wait ends the next wait.
    void Wake();

private:
    int FHandle = -1;
    int FWake = -1;
    int32_t FLastError = 0;
};

// A character device (a serial line) is at Path.
bool DeviceExists(const std::string& Path);
// The Windows error number for a system error number of a serial device.
int32_t SerialErrorCode(int Errno);

// A pseudo-terminal pair: a serial line inside this machine. The controlling side is
// kept here; the device side is opened by path like any serial port.
class tPseudoTerminal {
public:
    tPseudoTerminal();
    ~tPseudoTerminal();
    tPseudoTerminal(const tPseudoTerminal&) = delete;
    tPseudoTerminal& operator=(const tPseudoTerminal&) = delete;

    bool IsOpen() const { return FMaster >= 0; }
    const std::string& DevicePath() const { return FPath; }
    // Writes all bytes; false on failure.
    bool Write(const void* Buffer, int32_t Count);
    // Reads what arrives within TimeoutMs, at most Count bytes; -1 on failure.
    int32_t Read(void* Buffer, int32_t Count, int32_t TimeoutMs);
    // Closes the controlling side: the device side sees a hang-up.
    void Close();

private:
    int FMaster = -1;
    int FSlaveHold = -1;
    std::string FPath;
};

} // namespace zx
