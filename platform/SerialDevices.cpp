/*
 * Drives a serial line through a non-blocking descriptor paired with an eventfd, so that one poll
 * waits for both the line and a wake-up from another thread. Open sets up both, Read and Write
 * move what the driver can handle at once, and Wait tells when to try again. The pseudo-terminal
 * class supplies the far end of such a line inside the machine; its reads and writes loop under a
 * time limit instead.
 */
#include "platform/SerialDevices.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "platform/SysTime.h"

namespace zx {

namespace {

// A rate outside the table, 14400 say, falls back to 115200 without an error.
speed_t SpeedOf(uint32_t Baud) {
    switch (Baud) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 230400: return B230400;
    case 460800: return B460800;
    case 921600: return B921600;
    default: return B115200;
    }
}

} // namespace

bool DeviceExists(const std::string& Path) {
    struct stat st;
    return !Path.empty() && ::stat(Path.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}

// Opening a line that another user holds exclusively fails with EBUSY, and so reports 5.
int32_t SerialErrorCode(int Errno) {
    switch (Errno) {
    case ENOENT:
    case ENODEV:
    case ENXIO: return 2;     // file not found
    case EACCES:
    case EPERM:
    case EBUSY: return 5;     // access denied
    case EBADF: return 6;     // invalid handle
    case ENOMEM: return 8;
    case EINVAL: return 87;   // invalid parameter
    default: return 31;       // device not functioning
    }
}

tSerialDevice::~tSerialDevice() { Close(); }

bool tSerialDevice::Open(const std::string& Path, uint32_t BaudRate, bool FlowControl) {
    // Lets an open object be opened again without leaking its descriptors.
    Close();
    FHandle = ::open(Path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (FHandle < 0) {
        FLastError = SerialErrorCode(errno);
        return false;
    }
    // One user at a time, as an unshared Windows device.
    ::ioctl(FHandle, TIOCEXCL);
    // A new counter for each Open, so a wake-up meant for an earlier one is not carried over.
    FWake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    termios t{};
    if (::tcgetattr(FHandle, &t) == 0) {
        ::cfmakeraw(&t);
        // The character size is a field of several bits, so it is cleared before CS8 is set.
        // CLOCAL makes the line ignore the carrier signal.
        t.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
        t.c_cflag |= CS8 | CREAD | CLOCAL;
        if (FlowControl) t.c_cflag |= CRTSCTS;
        t.c_iflag &= ~(IXON | IXOFF | IXANY);
        // Reads return at once with whatever is there.
        t.c_cc[VMIN] = 0;
        t.c_cc[VTIME] = 0;
        ::cfsetispeed(&t, SpeedOf(BaudRate));
        ::cfsetospeed(&t, SpeedOf(BaudRate));
        ::tcsetattr(FHandle, TCSANOW, &t);
    }
    // Opening a port commonly raises RTS; a caller that needs it high has to set it after Open.
    SetRTS(false);
    ClearBreak();
    return true;
}

void tSerialDevice::Close() {
    // Exclusive mode belongs to the terminal, not to this descriptor: it could outlast the close
    // while something else, such as FSlaveHold, keeps the terminal open.
    if (FHandle >= 0) {
        ::ioctl(FHandle, TIOCNXCL);
        ::close(FHandle);
    }
    if (FWake >= 0) ::close(FWake);
    FHandle = -1;
    FWake = -1;
}

int32_t tSerialDevice::Read(void* Buffer, int32_t Count) {
    // A hung-up line can also read as 0 bytes; Wait's Hangup tells it from a quiet one.
    ssize_t n = ::read(FHandle, Buffer, static_cast<size_t>(Count));
    if (n >= 0) return static_cast<int32_t>(n);
    if (errno == EAGAIN || errno == EINTR) return 0;
    FLastError = SerialErrorCode(errno);
    return -1;
}

int32_t tSerialDevice::Write(const void* Buffer, int32_t Count) {
    ssize_t n = ::write(FHandle, Buffer, static_cast<size_t>(Count));
    if (n >= 0) return static_cast<int32_t>(n);
    if (errno == EAGAIN || errno == EINTR) return 0;
    FLastError = SerialErrorCode(errno);
    return -1;
}

int32_t tSerialDevice::InputWaiting() const {
    int n = 0;
    if (FHandle < 0 || ::ioctl(FHandle, FIONREAD, &n) != 0) return 0;
    return n;
}

void tSerialDevice::CancelIO() {
    if (FHandle >= 0) ::tcflush(FHandle, TCOFLUSH);
}

void tSerialDevice::SetDTR(bool High) {
    // The request sets or clears just the bits in the mask, leaving the other modem lines as they
    // are.
    int bit = TIOCM_DTR;
    if (FHandle >= 0) ::ioctl(FHandle, High ? TIOCMBIS : TIOCMBIC, &bit);
}

void tSerialDevice::SetRTS(bool High) {
    int bit = TIOCM_RTS;
    if (FHandle >= 0) ::ioctl(FHandle, High ? TIOCMBIS : TIOCMBIC, &bit);
}

void tSerialDevice::ClearBreak() {
    if (FHandle >= 0) ::ioctl(FHandle, TIOCCBRK);
}

tSerialDevice::tWaitResult tSerialDevice::Wait(bool WantWrite, bool WantRead, int32_t TimeoutMs) {
    tWaitResult r;
    // A closed device has -1 in both entries, which poll skips, so the wait then lasts its full
    // timeout.
    pollfd fds[2] = {{FWake, POLLIN, 0}, {FHandle, 0, 0}};
    if (WantRead) fds[1].events |= POLLIN;
    if (WantWrite) fds[1].events |= POLLOUT;
    // A hung-up line would end every wait at once: leave it out unless asked about.
    if (!WantRead && !WantWrite) fds[1].fd = -1;
    int n = ::poll(fds, 2, TimeoutMs);
    // A timeout and an interrupted poll look the same to the caller: no flag is set.
    if (n <= 0) return r;
    if (fds[0].revents & POLLIN) {
        uint64_t v;
        // Reading resets the counter, so several wake-ups end one wait: after three Wake calls the
        // first read gives 3, the next finds nothing and the loop stops.
        while (::read(FWake, &v, sizeof v) > 0) {
        }
        r.Woken = true;
    }
    r.Readable = (fds[1].revents & POLLIN) != 0;
    r.Writable = (fds[1].revents & POLLOUT) != 0;
    // poll reports these without being asked. Hangup can come together with Readable, while
    // received bytes are still left to read.
    r.Hangup = (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
    return r;
}

void tSerialDevice::Wake() {
    uint64_t one = 1;
    if (FWake >= 0) [[maybe_unused]] auto n = ::write(FWake, &one, sizeof one);
}

tPseudoTerminal::tPseudoTerminal() {
    int slave = -1;
    char name[256] = {};
    if (::openpty(&FMaster, &slave, name, nullptr, nullptr) != 0) {
        FMaster = -1;
        return;
    }
    // Without raw mode the terminal would echo what the controlling side writes and translate line
    // ends.
    termios t{};
    ::tcgetattr(slave, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(slave, TCSANOW, &t);
    // Kept open so that the line does not hang up between the device's users.
    FSlaveHold = slave;
    FPath = name;
    ::fcntl(FMaster, F_SETFL, ::fcntl(FMaster, F_GETFL) | O_NONBLOCK);
    ::fcntl(FMaster, F_SETFD, FD_CLOEXEC);
    ::fcntl(FSlaveHold, F_SETFD, FD_CLOEXEC);
}

tPseudoTerminal::~tPseudoTerminal() { Close(); }

void tPseudoTerminal::Close() {
    if (FSlaveHold >= 0) ::close(FSlaveHold);
    if (FMaster >= 0) ::close(FMaster);
    FSlaveHold = -1;
    FMaster = -1;
}

bool tPseudoTerminal::Write(const void* Buffer, int32_t Count) {
    const auto* p = static_cast<const uint8_t*>(Buffer);
    // The 2 seconds count from the start of the call, not from the last progress, and are checked
    // when the terminal takes nothing. Part of the data may have gone out when this returns false.
    uint32_t start = GetTickCountMs();
    while (Count > 0) {
        ssize_t n = ::write(FMaster, p, static_cast<size_t>(Count));
        if (n > 0) {
            p += n;
            Count -= static_cast<int32_t>(n);
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            return false;
        } else {
            if (GetTickCountMs() - start > 2000) return false;
            pollfd f{FMaster, POLLOUT, 0};
            ::poll(&f, 1, 10);
        }
    }
    return true;
}

int32_t tPseudoTerminal::Read(void* Buffer, int32_t Count, int32_t TimeoutMs) {
    auto* p = static_cast<uint8_t*>(Buffer);
    int32_t got = 0;
    uint32_t start = GetTickCountMs();
    while (got < Count) {
        // The unsigned difference survives a wrap of the tick count: from 0xFFFFFFF0 to 0x10 is 32
        // ms, so a TimeoutMs of 100 leaves 68. With a TimeoutMs of 0 nothing is read, even if
        // bytes are waiting.
        int32_t left = TimeoutMs - static_cast<int32_t>(GetTickCountMs() - start);
        if (left <= 0) break;
        pollfd f{FMaster, POLLIN, 0};
        if (::poll(&f, 1, left) <= 0) break;
        ssize_t n = ::read(FMaster, p + got, static_cast<size_t>(Count - got));
        // Bytes already read take precedence over an error: their count is returned, and -1 means
        // that none arrived before it.
        if (n > 0) got += static_cast<int32_t>(n);
        else if (n < 0 && errno != EAGAIN && errno != EINTR) return got ? got : -1;
    }
    return got;
}

} // namespace zx
