#pragma once
// Datagram sockets: a component that owns one UDP socket and offers open, send, receive and
// a wait for data, for the external devices' datagram traffic. Broadcast sending is on.
#include <cstdint>
#include <mutex>
#include <string>

#include "platform/Exceptions.h"
#include "platform/Sockets.h"

namespace zx {

class ESocketError : public Exception {
public:
    ESocketError(const std::string& msg, int32_t code) : Exception(msg), ErrorCode(code) {}
    int32_t ErrorCode;
};

class tUDPWinSocket {
public:
    bool SendOnly = false;
    std::string InterfaceAddress;   // the local address to bind, "" for any

    // Raises ESocketError "Socket already open" when open; binds unless send-only.
    void Open(const std::string& Address, uint16_t Port);
    void Disconnect();
    bool Connected() const { return FSocket.Active(); }
    uint16_t UDPPort() const { return FUDPPort; }
    uint16_t LocalPort() const { return FSocket.LocalPort(); }

    // Bytes sent to the destination; -1 after a tolerated failure (would block, network or
    // host down or unreachable); 0 when not connected. Other failures disconnect and raise.
    int32_t SendBuf(const void* Buf, int32_t Count);
    // Count -1: the size of the waiting datagram. Else one datagram and its sender.
    int32_t ReceiveBuf(void* Buf, int32_t Count);
    int32_t ReceiveFrom(void* Buf, int32_t Count, std::string& FromAddress);
    int32_t SendTo(const void* Buf, int32_t Count, const std::string& ToAddress);
    int32_t SendTo(const void* Buf, int32_t Count, uint16_t Port, const std::string& ToAddress);
    bool WaitForData(int32_t Timeout) { return FSocket.WaitReadable(Timeout); }

private:
    [[noreturn]] void Raise(int32_t Code, const char* Api);

    std::mutex FLock;
    tUdpSocket FSocket;
    uint16_t FUDPPort = 0;
    uint32_t FDestAddr = 0;
    uint16_t FDestPort = 0;
    std::string FSourceAddr;
    uint16_t FSourcePort = 0;
};

class TDatagramSocket {
public:
    bool SendOnlySocket = false;
    std::string Address;   // the destination of sends without an address
    uint16_t Port = 0;

    void SetInterface(const std::string& aWhichInterface) { FInterface = aWhichInterface; }
    bool Active() const { return FUDPSocket.Connected(); }
    void SetActive(bool Value);
    uint16_t LocalPort() const { return FUDPSocket.LocalPort(); }

    int32_t Receive(void* Buf, int32_t Count, std::string& FromAddress);
    int32_t Send(const void* Buf, int32_t Count, const std::string& ToAddress);
    int32_t Send(const void* Buf, int32_t Count, uint16_t ToPort, const std::string& ToAddress);
    bool WaitForData(int32_t Timeout) { return FUDPSocket.WaitForData(Timeout); }
    tUDPWinSocket& Socket() { return FUDPSocket; }

private:
    std::string FInterface;
    tUDPWinSocket FUDPSocket;
};

} // namespace zx
