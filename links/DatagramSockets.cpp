/*
 * Sends and receives datagrams over one UDP socket, in two layers. TDatagramSocket holds the
 * settings, applies them on opening and answers -1 while closed; tUDPWinSocket does the work under
 * a lock and turns socket errors into either -1 or an exception that leaves the socket closed. The
 * destination is remembered: a send with an address replaces it for later sends without one.
 */
#include "links/DatagramSockets.h"

#include "foundation/LogFile.h"

namespace zx {

void tUDPWinSocket::Raise(int32_t Code, const char* Api) {
    throw ESocketError(FormatText("Windows socket error: %s (%d), on API '%s'", SocketErrorText(Code).c_str(), Code, Api),
                       Code);
}

void tUDPWinSocket::Open(const std::string& Address, uint16_t Port) {
    std::lock_guard lock(FLock);
    if (FSocket.Active()) throw ESocketError("Socket already open", 0);
    FUDPPort = Port;
    FDestAddr = 0;
    FDestPort = Port;
    // Parsed before the socket is opened, so a bad address raises with the socket still closed.
    if (!Address.empty() && !ParseIPv4(Address, FDestAddr)) Raise(10049, "lookup");
    if (!FSocket.Open(InterfaceAddress, Port, SendOnly)) Raise(FSocket.LastError(), SendOnly ? "socket" : "bind");
}

void tUDPWinSocket::Disconnect() {
    std::lock_guard lock(FLock);
    FSocket.Close();
}

int32_t tUDPWinSocket::SendBuf(const void* Buf, int32_t Count) {
    std::lock_guard lock(FLock);
    if (!FSocket.Active()) return 0;
    int32_t n = FSocket.SendTo(Buf, Count, FDestAddr, FDestPort);
    if (n >= 0) return n;
    switch (FSocket.LastError()) {
    case 10035:   // would block
    case 10050:   // network down
    case 10051:   // network unreachable
    case 10064:   // host down
    case 10065:   // host unreachable
        return -1;
    default: break;
    }
    // Saved before Close, so that the exception carries the error of the send itself.
    int32_t code = FSocket.LastError();
    FSocket.Close();
    Raise(code, "send");
}

int32_t tUDPWinSocket::ReceiveBuf(void* Buf, int32_t Count) {
    std::lock_guard lock(FLock);
    if (!FSocket.Active()) return 0;
    // Must be handled before the loop, where Count is a buffer size.
    if (Count == -1) return FSocket.Pending();
    // Empty datagrams carry nothing and one too large for the buffer is refused whole
    // rather than cut: either way the next one is taken (a bounded number per call).
    int32_t n = -1;
    for (int skipped = 0; skipped < 64; ++skipped) {
        n = FSocket.ReceiveFrom(Buf, Count, FSourceAddr, FSourcePort);
        if (n < 0) break;
        // A result above Count is the datagram's full size: 1500 bytes for a 1024-byte buffer are
        // logged and skipped.
        if (n > Count) {
            WriteLogLine("datagram of " + std::to_string(n) + " bytes from " + FSourceAddr + " refused: larger than the " +
                         std::to_string(Count) + "-byte buffer");
            continue;
        }
        if (n > 0 || Count == 0) return n;
    }
    // n is 0 or more here only when all 64 tries were skipped. That returns -1 just like an empty
    // socket, so -1 does not prove that nothing is waiting.
    if (n >= 0 || FSocket.LastError() == 10035) return -1;
    int32_t code = FSocket.LastError();
    FSocket.Close();
    Raise(code, "recv");
}

int32_t tUDPWinSocket::ReceiveFrom(void* Buf, int32_t Count, std::string& FromAddress) {
    int32_t n = ReceiveBuf(Buf, Count);
    // Locked only after ReceiveBuf has returned, because that takes the same non-recursive mutex.
    std::lock_guard lock(FLock);
    FromAddress = n < 0 ? std::string() : FSourceAddr;
    return n;
}

int32_t tUDPWinSocket::SendTo(const void* Buf, int32_t Count, const std::string& ToAddress) {
    return SendTo(Buf, Count, FUDPPort, ToAddress);
}

int32_t tUDPWinSocket::SendTo(const void* Buf, int32_t Count, uint16_t Port, const std::string& ToAddress) {
    // Without an address the remembered address and port are used and Port is ignored. The inner
    // block releases the lock before SendBuf takes it again.
    if (!ToAddress.empty()) {
        std::lock_guard lock(FLock);
        uint32_t a;
        if (!ParseIPv4(ToAddress, a)) Raise(10049, "lookup");
        FDestAddr = a;
        FDestPort = Port;
    }
    return SendBuf(Buf, Count);
}

void TDatagramSocket::SetActive(bool Value) {
    // Changed settings have no effect on an open socket; it must be set inactive and active again.
    if (Value == Active()) return;
    if (Value) {
        // Open reads these two fields, so they are copied first.
        FUDPSocket.SendOnly = SendOnlySocket;
        FUDPSocket.InterfaceAddress = FInterface;
        FUDPSocket.Open(Address, Port);
    } else {
        FUDPSocket.Disconnect();
    }
}

int32_t TDatagramSocket::Receive(void* Buf, int32_t Count, std::string& FromAddress) {
    if (!Active()) return -1;
    return FUDPSocket.ReceiveFrom(Buf, Count, FromAddress);
}

int32_t TDatagramSocket::Send(const void* Buf, int32_t Count, const std::string& ToAddress) {
    if (!Active()) return -1;
    return FUDPSocket.SendTo(Buf, Count, ToAddress);
}

int32_t TDatagramSocket::Send(const void* Buf, int32_t Count, uint16_t ToPort, const std::string& ToAddress) {
    if (!Active()) return -1;
    return FUDPSocket.SendTo(Buf, Count, ToPort, ToAddress);
}

} // namespace zx
