#pragma once
// TCP and UDP sockets over IPv4 for the links. Errors are reported as the Windows socket
// error numbers the links and their users know (10061 refused, 10060 timed out, 10054
// reset, 10035 would block ...), mapped here from the system's error numbers.
#include <cstdint>
#include <span>
#include <string>

namespace zx {

inline constexpr int32_t WSAEWOULDBLOCK = 10035;
inline constexpr int32_t WSAECONNREFUSED = 10061;
inline constexpr int32_t WSAETIMEDOUT = 10060;
inline constexpr int32_t WSAECONNRESET = 10054;
inline constexpr int32_t WSAENOTCONN = 10057;

// The Windows socket error number for a system error number (10000 + n for the unknown).
int32_t SocketErrorCode(int Errno);
// The system's text for a Windows socket error number.
std::string SocketErrorText(int32_t Code);

// An IPv4 address and port; Address is dotted text, "" for any.
struct tSocketAddress {
    std::string Address;
    uint16_t Port = 0;
};
// Resolves a host name or dotted address (numeric only, no name service); false when invalid.
bool ParseIPv4(const std::string& Text, uint32_t& NetworkOrder);

class tTcpListener;

// A connected TCP stream, blocking only within the calls that take a time-out.
class tTcpSocket {
public:
    tTcpSocket() = default;
    explicit tTcpSocket(int Handle) : FHandle(Handle) {}
    ~tTcpSocket();
    tTcpSocket(const tTcpSocket&) = delete;
    tTcpSocket& operator=(const tTcpSocket&) = delete;
    tTcpSocket(tTcpSocket&& o) noexcept : FHandle(o.FHandle), FLastError(o.FLastError) { o.FHandle = -1; }
    tTcpSocket& operator=(tTcpSocket&& o) noexcept {
        if (this != &o) {
            Close();
            FHandle = o.FHandle;
            FLastError = o.FLastError;
            o.FHandle = -1;
        }
        return *this;
    }

    // Connects within TimeoutMs, from LocalAddress when one is given (an address of this
    // machine); false with LastError.
    bool Connect(const std::string& Address, uint16_t Port, int32_t TimeoutMs, const std::string& LocalAddress = {});
    void Close();
    bool Active() const { return FHandle >= 0; }
    // TCP no-delay, address reuse, no lingering.
    void SetStreamOptions();

    // Bytes sent, waiting up to TimeoutMs for room (0 when none came); -1 with LastError.
    int32_t Send(const void* Buffer, int32_t Count, int32_t TimeoutMs);
    // Bytes read; 0 when the peer closed; -1 with LastError (WSAEWOULDBLOCK when nothing
    // came within TimeoutMs).
    int32_t Receive(void* Buffer, int32_t Count, int32_t TimeoutMs);
    // True when data (or the peer's close) is waiting within TimeoutMs.
    bool WaitReadable(int32_t TimeoutMs);
    int32_t LastError() const { return FLastError; }
    tSocketAddress LocalAddress() const;

private:
    friend bool WaitAnyReadable(const tTcpListener*, std::span<const tTcpSocket* const>, int32_t);
    int FHandle = -1;
    int32_t FLastError = 0;
};

// A listening TCP socket bound to one interface address (or all with "").
class tTcpListener {
public:
    tTcpListener() = default;
    ~tTcpListener();
    tTcpListener(const tTcpListener&) = delete;
    tTcpListener& operator=(const tTcpListener&) = delete;

    // Port 0 takes a free port (see LocalPort); false with LastError.
    bool Listen(const std::string& Interface, uint16_t Port);
    void Close();
    bool Active() const { return FHandle >= 0; }
    uint16_t LocalPort() const;
    std::string LocalAddress() const;
    // An accepted connection within TimeoutMs, or an inactive socket.
    tTcpSocket Accept(int32_t TimeoutMs, std::string* PeerAddress = nullptr);
    int32_t LastError() const { return FLastError; }

private:
    friend bool WaitAnyReadable(const tTcpListener*, std::span<const tTcpSocket* const>, int32_t);
    int FHandle = -1;
    int32_t FLastError = 0;
};

// One wait for a thread that serves several connections: true as soon as the listener (may
// be null) has a connection waiting or one of the sockets has data or its peer's close;
// false after TimeoutMs.
bool WaitAnyReadable(const tTcpListener* Listener, std::span<const tTcpSocket* const> Sockets, int32_t TimeoutMs);

// A UDP socket; broadcast sending is on once open.
class tUdpSocket {
public:
    tUdpSocket() = default;
    ~tUdpSocket();
    tUdpSocket(const tUdpSocket&) = delete;
    tUdpSocket& operator=(const tUdpSocket&) = delete;

    // Opens; unless SendOnly binds to Interface:Port (Port 0 takes a free one).
    bool Open(const std::string& Interface, uint16_t Port, bool SendOnly);
    void Close();
    bool Active() const { return FHandle >= 0; }
    uint16_t LocalPort() const;
    // One datagram; bytes sent or -1 with LastError.
    int32_t SendTo(const void* Buffer, int32_t Count, uint32_t NetworkAddress, uint16_t Port);
    // One datagram and its sender; its whole size, more than Count when it was cut to fit;
    // -1 with LastError (WSAEWOULDBLOCK when none waits).
    int32_t ReceiveFrom(void* Buffer, int32_t Count, std::string& FromAddress, uint16_t& FromPort);
    // The size of the next waiting datagram, 0 when none; empty datagrams ahead of it are
    // taken away.
    int32_t Pending();
    bool WaitReadable(int32_t TimeoutMs);
    int32_t LastError() const { return FLastError; }
    // The system's receive buffer size in bytes (-1 when closed), and a request for Bytes.
    int32_t ReceiveBufferSize() const;
    bool SetReceiveBufferSize(int32_t Bytes);

private:
    int FHandle = -1;
    int32_t FLastError = 0;
};

} // namespace zx
