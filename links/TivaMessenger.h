#pragma once
// The card messenger: the transmit path through which the console talks to the controller
// of a KPX card over Ethernet. The card connects to the console's server socket (port
// 52001, bound to the configured interface only); card messages are queued and sent in
// batches; errors, and outgoing messages while logging, become lines of the message list
// and of the log file.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "foundation/FiFo.h"
#include "links/ClientThread.h"
#include "links/KPXCards.h"

namespace zx {

inline constexpr uint16_t CardMessengerPort = 52001;
inline constexpr int32_t CardQueueSize = 4096;

class tCardMessenger : public tKPXCardMessenger {
public:
    tCardMessenger();
    ~tCardMessenger() override;

    std::string LinkName;   // at most 15 characters, in error lines
    bool Logging = false;   // the "Logging" box
    std::vector<std::string> MessageList;
    std::function<void(const std::string&)> OnLine;
    // A received card message (length byte, code, data, checksum), checked.
    std::function<void(const std::vector<uint8_t>&)> OnMessage;

    tFiFo TxQueue{1, CardQueueSize};
    tFiFo RxQueue{1, CardQueueSize};
    int32_t TxCount = 0;
    int32_t TxFailCount = 0;
    bool TxBusy = false;

    // Listens on Interface (an address of this machine, never every interface) for the card
    // at CardAddress ("" takes any peer); false with a logged error.
    bool Open(const std::string& Interface, const std::string& CardAddress, uint16_t Port = CardMessengerPort);
    void Close();
    bool Connected() const { return FSocket != nullptr; }
    uint16_t LocalPort() const { return FServer.LocalPort(); }

    void MessengerLog(const std::string& Text);
    void MessengerError(const std::string& Text);
    bool Send(std::span<const uint8_t> Message);
    void MessengerSend(std::span<const uint8_t> Bytes) override { Send(Bytes); }
    void ClearQueues() override {
        TxQueue.Clear();
        RxQueue.Clear();
    }
    bool ServiceTransmit();
    // Takes received bytes and hands each complete, checked message to OnMessage.
    void ServiceReceive();

private:
    tServerSocket FServer;
    tServerThread* FSocket = nullptr;   // the card's connection, owned by FServer
};

} // namespace zx
