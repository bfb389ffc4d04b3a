#pragma once
// The link to one surface port (a surface unit, the local I/O board or a switcher): short
// byte messages framed with a length and a checksum on the way out, incoming bytes gathered
// and cut back into whole, checked messages, the keep-alive exchange, what the unit's status
// reports say (identity, temperature, dual A/B ports) and a traffic log on request. The kinds
// below supply the bytes' transport.
//
// Frame on the wire: L = n + 1, the n message bytes, C = (L + sum of the message bytes) mod 256.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/LogFile.h"
#include "links/SurfaceLink.h"

namespace zx {

class tComPort;
class tClientThread;
class TTimer;
class tServerSocket;
class tServerThread;

using tSurfaceMessageEvent = std::function<void(int32_t SurfaceIndex, const tSurfaceMessage& SurfaceMessage)>;

inline constexpr int32_t SurfaceInBufferSize = 1024;
// What a status report sets the keep-alive credit to.
inline constexpr int32_t AYTCredit = 10;

class tSurfaceMessenger : public tSurfaceLink {
public:
    tSurfaceMessenger() = default;
    ~tSurfaceMessenger() override = default;
    tSurfaceMessenger(const tSurfaceMessenger&) = delete;
    tSurfaceMessenger& operator=(const tSurfaceMessenger&) = delete;

    std::array<uint8_t, SurfaceInBufferSize> InBuffer{};
    int32_t InBufferIndex = 0;
    int32_t AYTCount = 0;
    // Bit 0/1: port A/B active; bit 4/5: port A/B connected; bit 7: golden firmware image.
    uint8_t DualStatus = 0;
    uint16_t fHardwareID = 0;
    uint16_t fFirmwareVersion = 0;
    uint16_t fTemperature = 0;
    uint16_t fDualID = 0;
    tSurfaceMessageEvent fOnReconnected;
    int32_t SurfaceIndex = 0;
    std::string Name;   // at most 15 characters
    bool Logging = false;
    bool LogConnections = false;
    // While not 0, ReceiveMessage reads nothing (a reconnecting client kind).
    int32_t SvFConnectionCooldown = 0;

    void SendMessage(const tSurfaceMessage& aMessage) override;
    // A prepared frame: its first byte is the length byte, the rest the message and the
    // checksum; sent unchanged.
    void SendRawString(const std::string& aMessage);
    void ReceiveMessage(tSurfaceMessage& aMessage) override;
    void ServiceAYT() override;
    virtual void ProcessReport(const tSurfaceMessage& aMessage);

    static uint8_t CheckSum(const tSurfaceMessage& aMessage);
    static std::string MessageToText(const tSurfaceMessage& aMessage);
    static std::string MessageName(uint32_t aMessageHeader, bool Received);
    static std::string StatusDescription(const tSurfaceMessage& aMessage);
    static std::string LocalConnectedDescription(int32_t ConnectedState);
    void LogMessage(const std::string& aString) override;

    bool PortOK() const override { return fHardwareID != 255 && AYTCount > 0; }
    bool DualActive(uint16_t AB) const { return AB <= 7 && (DualStatus >> AB) & 1; }
    bool DualConnected(uint16_t AB) const override { return AB <= 3 && (DualStatus >> (AB + 4)) & 1; }
    bool GoldenImageActive() const { return DualStatus & 0x80; }
    void SwitchDualActive(uint16_t AB) override;

    // How full the transport's queues are: (bytes waiting x 256) div queue size, low 8 bits.
    virtual uint8_t SendQueueSpaceUsed() = 0;
    virtual uint8_t ReceiveQueueSpaceUsed() = 0;
    // Drops what is not sent yet; true when something was waiting.
    virtual bool ClearOutputQueue() = 0;
    virtual void SendBytes(const uint8_t* Buffer, int32_t Count) = 0;
    // At most Count waiting bytes; their number (0 when none).
    virtual int32_t ReceiveBytes(uint8_t* Buffer, int32_t Count) = 0;

    // The unit's identity, as its reports give it.
    uint16_t HardwareID() const { return fHardwareID; }
    std::string HardwareName() const;
    uint16_t FirmwareVersion() const { return fFirmwareVersion; }
    std::string FirmwareVersionString() const;
    uint16_t Temperature() const { return fTemperature; }
    uint16_t DualID() const { return fDualID; }
    void SetDualID(uint16_t Value) { fDualID = Value; }

    // A bitmap into the unit's LCD store: one start, PacketCount packets (at most 248 data
    // bytes each) and one finish.
    void StartBitmapTransfer(uint16_t BitmapID, uint32_t PacketCount, uint8_t Width, uint8_t Height);
    void BitmapTransferPacket(uint32_t PacketNumber, const tSurfaceMessage& PacketData);
    void FinishBitmapTransfer(uint16_t Checksum);

protected:
    // The line prefix of the traffic log: "port n (Name)".
    std::string PortText() const;
    // A whole, valid frame came from the unit (before it is handled).
    virtual void FrameReceived() {}
};

// The identity asked of a messenger that may be absent: 0 or empty for none.
uint16_t GetHardwareID(const tSurfaceMessenger* Messenger);
std::string GetHardwareName(const tSurfaceMessenger* Messenger);
uint16_t GetFirmwareVersion(const tSurfaceMessenger* Messenger);
// The table name of a hardware ID; empty for an ID not in it.
std::string HardwareDescription(uint16_t aHardwareID);
// The IDs whose status report carries a two-byte firmware version.
bool TwoByteFirmwareVersion(uint16_t aHardwareID);

// A surface port on a serial line: a port of its own, or one that another user owns and
// reads (then this messenger only sends on it). After a failed write the own port is closed
// at the next keep-alive tick and opened again at a later one once the port is listed.
class tSurfaceSerialMessenger : public tSurfaceMessenger {
public:
    tSurfaceSerialMessenger(int32_t aSurfaceIndex, int32_t anComPort, int32_t aBaudRate);
    tSurfaceSerialMessenger(int32_t aSurfaceIndex, tComPort* aComPort);
    ~tSurfaceSerialMessenger() override;

    tComPort* GetComPort() const { return ComPort; }
    void OpenComPort();
    bool ComPortPresent() const;
    void ComPortErrorMessage(const std::string& Text);
    void ComPortTransmitError() { TransmitError = true; }

    uint8_t SendQueueSpaceUsed() override;
    uint8_t ReceiveQueueSpaceUsed() override;
    bool ClearOutputQueue() override;
    void ServiceAYT() override;
    void SendBytes(const uint8_t* Buffer, int32_t Count) override;
    int32_t ReceiveBytes(uint8_t* Buffer, int32_t Count) override;

    bool SharedComPort = false;
    bool TransmitError = false;
    int32_t nComPort = 0;
    int32_t BaudRate = 0;

private:
    void FreeComPort();
    tComPort* ComPort = nullptr;   // FOwnedPort's, or the shared one
    bool FSendRefused = false;     // the last frame found the port's queue full
    std::unique_ptr<tComPort> FOwnedPort;
};

// The program plays the surface towards the one peer that connects to it: it listens on one
// interface of this machine and takes only the configured peer's connection (when none is
// configured, the first peer's while it is connected); a later connection from that peer
// replaces the one served, others are refused and logged. It answers status, echo, update and
// temperature requests as a surface would.
class tSurfaceServerMessenger : public tSurfaceMessenger {
public:
    // Interface "" listens on every interface; AllowedPeer "" accepts any peer.
    tSurfaceServerMessenger(int32_t aSurfaceIndex, uint16_t aPort, const std::string& Interface = "",
                            const std::string& AllowedPeer = "");
    ~tSurfaceServerMessenger() override;

    uint8_t SendQueueSpaceUsed() override;
    uint8_t ReceiveQueueSpaceUsed() override;
    bool ClearOutputQueue() override;
    void ServiceAYT() override {}
    void SendBytes(const uint8_t* Buffer, int32_t Count) override;
    int32_t ReceiveBytes(uint8_t* Buffer, int32_t Count) override;
    void ProcessReport(const tSurfaceMessage& aMessage) override;

    bool Listening() const;
    uint16_t LocalPort() const;
    tServerThread* ServerThread = nullptr;   // the connection served; null when none
    // The socket's time-out of a connection that sent no valid frame (fired by tests).
    TTimer& ShowTimer();

protected:
    void FrameReceived() override;

private:
    void ServerSocketAccept(tServerThread& Client);
    void ServerSocketClientDisconnect(tServerThread& Client);
    std::unique_ptr<tServerSocket> ServerSocket;
    tRepeatedLines FRefusals{[this](const std::string& Line) { LogMessage(Line); }};
};

// The program connects to a surface at an address; a connection thread that ends unexpectedly
// is replaced after a pause that grows with the number of ends in a row.
class tSurfaceClientMessenger : public tSurfaceMessenger {
public:
    tSurfaceClientMessenger(int32_t aSurfaceIndex, uint16_t aPort, const std::string& anIPaddress);
    ~tSurfaceClientMessenger() override;

    uint8_t SendQueueSpaceUsed() override;
    uint8_t ReceiveQueueSpaceUsed() override;
    bool ClearOutputQueue() override;
    void ServiceAYT() override;
    void SendBytes(const uint8_t* Buffer, int32_t Count) override;
    int32_t ReceiveBytes(uint8_t* Buffer, int32_t Count) override;

    void CreateClientThread();
    void ClientThreadConnect();
    void ClientThreadDisconnect();
    void ClientThreadError(int32_t& ErrorCode, const std::string& RemoteAddress);
    void ClientThreadTerminate();
    tClientThread* ClientThread() const { return FClientThread.get(); }
    bool ClientThreadStarted() const { return FStarted; }

    std::string IPAddress;
    uint32_t PortNumber = 0;
    bool NormalClose = false;
    int32_t RetryCount = 0;
    int32_t MaxRetryCount = 0;

private:
    std::unique_ptr<tClientThread> FClientThread;
    bool FStarted = false;
};

// The keep-alive pause (in service ticks) before a client restarts after RetryCount ends.
int32_t SurfaceReconnectCooldown(int32_t RetryCount);

// Set when the program runs on a PC host: a client that finds the network unreachable gives up.
bool& PCHost();

// The messengers by surface port (0 the master surface); null where a port has no link.
std::vector<std::unique_ptr<tSurfaceMessenger>>& SurfaceMessengers();
// When set, receives every connection log line.
std::function<void(const std::string&)>& SurfaceConnectionLogProc();

// The surfaces' answers to the links (every surface port switched to one dual side).
void RegisterSurfaceLinkCalls();

} // namespace zx
