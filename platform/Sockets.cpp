/*
 * Runs TCP connections, a TCP listener and UDP sockets on descriptors made non-blocking, so that
 * waiting happens in poll under the caller's time-out and not inside the transfer calls. Connect,
 * Listen and Open first close what the object held, then take a new descriptor from OpenSocket;
 * when a later step fails they record the code and close it again. Accept hands each new
 * connection to a tTcpSocket that owns its descriptor. FLastError keeps the last recorded code and
 * a later success does not clear it, so read it just after a call that reported failure.
 */
#include "platform/Sockets.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace zx {

namespace {

// F_SETFL replaces the whole set of status flags, so the present ones are read first and kept.
void SetNonBlocking(int h) { ::fcntl(h, F_SETFL, ::fcntl(h, F_GETFL) | O_NONBLOCK); }

// Port comes in host order and is swapped here, while ParseIPv4 already delivers network order and
// its result is stored as it is. An empty Address has to be caught before parsing, because
// inet_pton rejects it.
bool MakeAddress(const std::string& Address, uint16_t Port, sockaddr_in& a) {
    std::memset(&a, 0, sizeof a);
    a.sin_family = AF_INET;
    a.sin_port = htons(Port);
    if (Address.empty()) {
        a.sin_addr.s_addr = htonl(INADDR_ANY);
        return true;
    }
    uint32_t n;
    if (!ParseIPv4(Address, n)) return false;
    a.sin_addr.s_addr = n;
    return true;
}

// True when poll reports anything for h, including an error or hang-up that was not asked for; the
// caller's next call on the socket then brings out the cause. A TimeoutMs of 0 just checks, a
// negative one waits without limit. A signal restarts the wait with the full TimeoutMs. False
// covers both the time-out and a failed poll.
bool PollOne(int h, short events, int32_t TimeoutMs) {
    pollfd f{h, events, 0};
    for (;;) {
        int n = ::poll(&f, 1, TimeoutMs);
        if (n < 0 && errno == EINTR) continue;
        return n > 0;
    }
}

} // namespace

int32_t SocketErrorCode(int Errno) {
    switch (Errno) {
    case EINTR: return 10004;
    case EBADF: return 10009;
    case EACCES: return 10013;
    case EFAULT: return 10014;
    case EINVAL: return 10022;
    case EMFILE: return 10024;
    // On Linux EWOULDBLOCK has the same value as EAGAIN, so one case serves both.
    case EAGAIN: return 10035;
    case EINPROGRESS: return 10036;
    case EALREADY: return 10037;
    case ENOTSOCK: return 10038;
    case EDESTADDRREQ: return 10039;
    case EMSGSIZE: return 10040;
    case EPROTOTYPE: return 10041;
    case ENOPROTOOPT: return 10042;
    case EPROTONOSUPPORT: return 10043;
    case EOPNOTSUPP: return 10045;
    case EAFNOSUPPORT: return 10047;
    case EADDRINUSE: return 10048;
    case EADDRNOTAVAIL: return 10049;
    case ENETDOWN: return 10050;
    case ENETUNREACH: return 10051;
    case ENETRESET: return 10052;
    case ECONNABORTED: return 10053;
    case ECONNRESET: return 10054;
    // Sending on a stream whose peer has gone gives EPIPE or ECONNRESET depending on timing; both
    // become 10054, so users of the links handle a single code.
    case EPIPE: return 10054;
    case ENOBUFS: return 10055;
    case EISCONN: return 10056;
    case ENOTCONN: return 10057;
    case ESHUTDOWN: return 10058;
    case ETIMEDOUT: return 10060;
    case ECONNREFUSED: return 10061;
    case EHOSTDOWN: return 10064;
    case EHOSTUNREACH: return 10065;
    default: return 10000 + Errno;
    }
}

// A fixed table for some of the codes SocketErrorCode can give. The rest, 10013 for example, share
// the general text, so show the number beside it to tell them apart.
std::string SocketErrorText(int32_t Code) {
    switch (Code) {
    case 10035: return "A non-blocking socket operation could not be completed immediately";
    case 10048: return "Only one usage of each socket address is normally permitted";
    case 10049: return "The requested address is not valid in its context";
    case 10050: return "A socket operation encountered a dead network";
    case 10051: return "A socket operation was attempted to an unreachable network";
    case 10053: return "An established connection was aborted by the software in your host machine";
    case 10054: return "An existing connection was forcibly closed by the remote host";
    case 10057: return "A request to send or receive data was disallowed because the socket is not connected";
    case 10060: return "A connection attempt failed because the connected party did not properly respond after a period of time";
    case 10061: return "No connection could be made because the target machine actively refused it";
    case 10065: return "A socket operation was attempted to an unreachable host";
    default: return "Socket error";
    }
}

bool ParseIPv4(const std::string& Text, uint32_t& NetworkOrder) {
    in_addr a{};
    if (::inet_pton(AF_INET, Text.c_str(), &a) != 1) return false;
    NetworkOrder = a.s_addr;
    return true;
}

namespace {

// A socket of the type for the address (10049 when the address is none), or -1 with the
// error code set.
int OpenSocket(const std::string& Address, uint16_t Port, int Type, sockaddr_in& a, int32_t& Error) {
    // The address is checked before a descriptor exists, so this failure leaves nothing to close.
    if (!MakeAddress(Address, Port, a)) {
        Error = 10049;
        return -1;
    }
    const int handle = ::socket(AF_INET, Type, 0);
    if (handle < 0) Error = SocketErrorCode(errno);
    return handle;
}

} // namespace

// ---- TCP stream ----

tTcpSocket::~tTcpSocket() { Close(); }

// May be called repeatedly: the handle becomes -1 after the first close, which keeps a descriptor
// number the system has since reused from being closed by mistake. FLastError stays, so the
// failure paths can record a code and then call this.
void tTcpSocket::Close() {
    if (FHandle >= 0) ::close(FHandle);
    FHandle = -1;
}

bool tTcpSocket::Connect(const std::string& Address, uint16_t Port, int32_t TimeoutMs, const std::string& LocalAddress) {
    Close();
    sockaddr_in a;
    FHandle = OpenSocket(Address, Port, SOCK_STREAM | SOCK_CLOEXEC, a, FLastError);
    if (FHandle < 0) return false;
    if (!LocalAddress.empty()) {
        sockaddr_in local;
        // Port 0 lets the system choose the local port; just the address is pinned.
        const bool valid = MakeAddress(LocalAddress, 0, local);
        if (!valid || ::bind(FHandle, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
            // When the text was invalid bind did not run and errno says nothing about it, hence
            // the fixed code.
            FLastError = valid ? SocketErrorCode(errno) : 10049;
            Close();
            return false;
        }
    }
    // Must come before connect: on a blocking socket connect itself would wait, and TimeoutMs
    // would have no effect. The mode stays on afterwards, and Send and Receive depend on it for
    // their own time-outs.
    SetNonBlocking(FHandle);
    int rc = ::connect(FHandle, reinterpret_cast<sockaddr*>(&a), sizeof a);
    if (rc != 0 && errno != EINPROGRESS) {
        // Read errno before Close, since close may overwrite it.
        FLastError = SocketErrorCode(errno);
        Close();
        return false;
    }
    if (rc != 0) {
        if (!PollOne(FHandle, POLLOUT, TimeoutMs)) {
            FLastError = WSAETIMEDOUT;
            Close();
            return false;
        }
        // A socket turns writable when the attempt ends, whether it succeeded or not. SO_ERROR
        // holds the outcome: 0 for connected, or an errno such as ECONNREFUSED, which is reported
        // as 10061.
        int err = 0;
        socklen_t len = sizeof err;
        ::getsockopt(FHandle, SOL_SOCKET, SO_ERROR, &err, &len);
        if (err != 0) {
            FLastError = SocketErrorCode(err);
            Close();
            return false;
        }
    }
    return true;
}

void tTcpSocket::SetStreamOptions() {
    if (FHandle < 0) return;
    int one = 1;
    ::setsockopt(FHandle, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    ::setsockopt(FHandle, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // With l_onoff at 0 close returns at once, and the system still tries to deliver what is
    // queued.
    linger l{0, 0};
    ::setsockopt(FHandle, SOL_SOCKET, SO_LINGER, &l, sizeof l);
}

// Tries to send first and waits only when the system's buffer is full. A partial send counts as
// success: with Count 1000 and room for 300 the result may be 300, and the caller must send the
// remaining 700 itself.
int32_t tTcpSocket::Send(const void* Buffer, int32_t Count, int32_t TimeoutMs) {
    if (FHandle < 0) {
        FLastError = WSAENOTCONN;
        return -1;
    }
    for (;;) {
        // Without MSG_NOSIGNAL, writing to a closed connection would raise SIGPIPE, which ends the
        // process by default; with it the call fails with EPIPE.
        ssize_t n = ::send(FHandle, Buffer, static_cast<size_t>(Count), MSG_NOSIGNAL);
        if (n >= 0) return static_cast<int32_t>(n);
        if (errno == EINTR) continue;
        if (errno != EAGAIN) {
            FLastError = SocketErrorCode(errno);
            return -1;
        }
        // A peer that does not read: nothing leaves this time.
        if (!PollOne(FHandle, POLLOUT, TimeoutMs)) return 0;
    }
}

int32_t tTcpSocket::Receive(void* Buffer, int32_t Count, int32_t TimeoutMs) {
    if (FHandle < 0) {
        FLastError = WSAENOTCONN;
        return -1;
    }
    for (;;) {
        ssize_t n = ::recv(FHandle, Buffer, static_cast<size_t>(Count), 0);
        if (n >= 0) return static_cast<int32_t>(n);
        if (errno == EINTR) continue;
        // The order of the tests matters: an error other than EAGAIN is reported without waiting,
        // and a TimeoutMs of 0 or less skips the wait, unlike in PollOne, where a negative value
        // waits without limit. When the wait times out errno still holds EAGAIN from recv, which
        // becomes 10035.
        if (errno != EAGAIN || TimeoutMs <= 0 || !PollOne(FHandle, POLLIN, TimeoutMs)) {
            FLastError = SocketErrorCode(errno);
            return -1;
        }
        // One wait per call: if the wake-up brought no data after all, the next round ends with
        // 10035 instead of waiting again.
        TimeoutMs = 0;
    }
}

bool tTcpSocket::WaitReadable(int32_t TimeoutMs) { return FHandle >= 0 && PollOne(FHandle, POLLIN, TimeoutMs); }

// A closed socket, or a failed query, gives the default result: empty Address and Port 0.
tSocketAddress tTcpSocket::LocalAddress() const {
    sockaddr_in a{};
    socklen_t len = sizeof a;
    tSocketAddress r;
    if (FHandle >= 0 && ::getsockname(FHandle, reinterpret_cast<sockaddr*>(&a), &len) == 0) {
        char text[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
        r.Address = text;
        r.Port = ntohs(a.sin_port);
    }
    return r;
}

// Null and closed sockets are left out, so callers may pass their slots as they are. With nothing
// left to watch, poll simply sleeps for TimeoutMs and the result is false. True does not say which
// one is ready; the caller has to try them.
bool WaitAnyReadable(const tTcpListener* Listener, std::span<const tTcpSocket* const> Sockets, int32_t TimeoutMs) {
    std::vector<pollfd> f;
    f.reserve(Sockets.size() + 1);
    if (Listener && Listener->FHandle >= 0) f.push_back({Listener->FHandle, POLLIN, 0});
    for (const tTcpSocket* s : Sockets)
        if (s && s->FHandle >= 0) f.push_back({s->FHandle, POLLIN, 0});
    for (;;) {
        int n = ::poll(f.data(), f.size(), TimeoutMs);
        if (n < 0 && errno == EINTR) continue;
        return n > 0;
    }
}

// ---- TCP listener ----

tTcpListener::~tTcpListener() { Close(); }

void tTcpListener::Close() {
    if (FHandle >= 0) ::close(FHandle);
    FHandle = -1;
}

bool tTcpListener::Listen(const std::string& Interface, uint16_t Port) {
    Close();
    sockaddr_in a;
    FHandle = OpenSocket(Interface, Port, SOCK_STREAM | SOCK_CLOEXEC, a, FLastError);
    if (FHandle < 0) return false;
    // Has to be set before bind. Otherwise connections of an earlier run still in TIME_WAIT can
    // make a restart on the same port fail with 10048.
    int one = 1;
    ::setsockopt(FHandle, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // A deep queue: a burst of peers reconnecting is not turned away (to retry a second
    // later) while the accepting thread catches up.
    if (::bind(FHandle, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(FHandle, SOMAXCONN) != 0) {
        FLastError = SocketErrorCode(errno);
        Close();
        return false;
    }
    // A connection can vanish between the poll in Accept and its accept4; on a blocking listener
    // that call would then hang until the next peer arrives.
    SetNonBlocking(FHandle);
    return true;
}

// Asks the system and not the caller's argument, so after Listen with Port 0 it gives the port
// actually taken; 0 when closed.
uint16_t tTcpListener::LocalPort() const {
    sockaddr_in a{};
    socklen_t len = sizeof a;
    if (FHandle < 0 || ::getsockname(FHandle, reinterpret_cast<sockaddr*>(&a), &len) != 0) return 0;
    return ntohs(a.sin_port);
}

std::string tTcpListener::LocalAddress() const {
    sockaddr_in a{};
    socklen_t len = sizeof a;
    if (FHandle < 0 || ::getsockname(FHandle, reinterpret_cast<sockaddr*>(&a), &len) != 0) return {};
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
    return text;
}

tTcpSocket tTcpListener::Accept(int32_t TimeoutMs, std::string* PeerAddress) {
    // A plain time-out returns an inactive socket and leaves FLastError as it was, so an older
    // code there does not describe this call.
    if (FHandle < 0 || !PollOne(FHandle, POLLIN, TimeoutMs)) return tTcpSocket();
    sockaddr_in a{};
    socklen_t len = sizeof a;
    // On Linux an accepted socket does not inherit the listener's non-blocking mode, so it is
    // requested here for the time-outs of Send and Receive.
    int h = ::accept4(FHandle, reinterpret_cast<sockaddr*>(&a), &len, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (h < 0) {
        FLastError = SocketErrorCode(errno);
        return tTcpSocket();
    }
    if (PeerAddress) {
        char text[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
        *PeerAddress = text;
    }
    return tTcpSocket(h);
}

// ---- UDP ----

tUdpSocket::~tUdpSocket() { Close(); }

void tUdpSocket::Close() {
    if (FHandle >= 0) ::close(FHandle);
    FHandle = -1;
}

bool tUdpSocket::Open(const std::string& Interface, uint16_t Port, bool SendOnly) {
    Close();
    sockaddr_in a;
    FHandle = OpenSocket(Interface, Port, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, a, FLastError);
    if (FHandle < 0) return false;
    // A SendOnly socket is left unbound and the system assigns a port at the first send. Interface
    // must still parse, because OpenSocket checks it in both cases.
    if (!SendOnly && ::bind(FHandle, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        FLastError = SocketErrorCode(errno);
        Close();
        return false;
    }
    // Without this option Linux refuses a send to a broadcast address with EACCES, reported as
    // 10013.
    int one = 1;
    ::setsockopt(FHandle, SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
    return true;
}

uint16_t tUdpSocket::LocalPort() const {
    sockaddr_in a{};
    socklen_t len = sizeof a;
    if (FHandle < 0 || ::getsockname(FHandle, reinterpret_cast<sockaddr*>(&a), &len) != 0) return 0;
    return ntohs(a.sin_port);
}

// NetworkAddress is in network order, as ParseIPv4 returns it, while Port is in host order.
int32_t tUdpSocket::SendTo(const void* Buffer, int32_t Count, uint32_t NetworkAddress, uint16_t Port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(Port);
    a.sin_addr.s_addr = NetworkAddress;
    ssize_t n = ::sendto(FHandle, Buffer, static_cast<size_t>(Count), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&a),
                         sizeof a);
    if (n >= 0) return static_cast<int32_t>(n);
    FLastError = SocketErrorCode(errno);
    return -1;
}

// With Count 512 and a 1500-byte datagram the result is 1500, but just 512 bytes are in Buffer and
// the rest is lost, so limit the result to Count before using it as a length. 0 is an empty
// datagram, not a closed peer. The sender's fields are written on success alone.
int32_t tUdpSocket::ReceiveFrom(void* Buffer, int32_t Count, std::string& FromAddress, uint16_t& FromPort) {
    sockaddr_in a{};
    socklen_t len = sizeof a;
    // MSG_TRUNC: the datagram's whole size comes back, so a cut one is told apart.
    ssize_t n = ::recvfrom(FHandle, Buffer, static_cast<size_t>(Count), MSG_TRUNC, reinterpret_cast<sockaddr*>(&a), &len);
    if (n < 0) {
        FLastError = SocketErrorCode(errno);
        return -1;
    }
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
    FromAddress = text;
    FromPort = ntohs(a.sin_port);
    return static_cast<int32_t>(n);
}

int32_t tUdpSocket::Pending() {
    int n = 0;
    if (FHandle < 0) return 0;
    // The size of the next datagram, not the whole queue. Empty ones carry nothing and would
    // read as "none waiting": they are taken away (a bounded number per call).
    ssize_t size = ::recv(FHandle, nullptr, 0, MSG_PEEK | MSG_TRUNC | MSG_DONTWAIT);
    // With datagrams of 0, 0 and 120 bytes waiting, two are removed and 120 is returned. The limit
    // of 64 keeps a stream of empty datagrams from holding the caller here.
    for (int empty = 0; size == 0 && empty < 64; ++empty) {
        ::recv(FHandle, nullptr, 0, MSG_DONTWAIT);
        size = ::recv(FHandle, nullptr, 0, MSG_PEEK | MSG_TRUNC | MSG_DONTWAIT);
    }
    if (size >= 0) return static_cast<int32_t>(size);
    // Reached when the peek failed, which is also the normal case of an empty queue; FIONREAD then
    // gives 0.
    if (::ioctl(FHandle, FIONREAD, &n) != 0) return 0;
    return n;
}

bool tUdpSocket::WaitReadable(int32_t TimeoutMs) { return FHandle >= 0 && PollOne(FHandle, POLLIN, TimeoutMs); }

// Linux reports twice the size that was requested, as it counts its own bookkeeping: after a
// request for 8192 expect 16384.
int32_t tUdpSocket::ReceiveBufferSize() const {
    int size = 0;
    socklen_t len = sizeof size;
    if (FHandle < 0 || ::getsockopt(FHandle, SOL_SOCKET, SO_RCVBUF, &size, &len) != 0) return -1;
    return size;
}

// True means the request was accepted, not that it was met in full: Linux silently caps it at a
// system limit. Read ReceiveBufferSize to learn the result.
bool tUdpSocket::SetReceiveBufferSize(int32_t Bytes) {
    const int size = Bytes;
    if (FHandle >= 0 && ::setsockopt(FHandle, SOL_SOCKET, SO_RCVBUF, &size, sizeof size) == 0) return true;
    FLastError = SocketErrorCode(errno);
    return false;
}

} // namespace zx
