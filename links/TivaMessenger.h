#pragma once
// The card messenger: the transmit path through which the console talks to the controller
// of a KPX card over Ethernet. The card connects to the console's server socket (port
// 52001, bound to the configured interface only); card messages are queued and sent in
// batches; errors, and outgoing messages while logging, become lines of the message list
// and of the log file.
#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "foundation/FiFo.h"
#include "foundation/Listeners.h"
#include "foundation/LogFile.h"
#include "links/ClientThread.h"
#include "links/KPXCards.h"

namespace zx {

inline constexpr uint16_t CardMessengerPort = 52001;
inline constexpr int32_t CardQueueSize = 4096;
inline constexpr size_t CardFrameBufferSize = 512;
// Beyond this many lines the message list drops its oldest.
inline constexpr size_t CardMessageListLimit = 30000;

class tCardMessenger : public tKPXCardMessenger {
public:
    tCardMessenger();
    ~tCardMessenger() override;
    tCardMessenger(const tCardMessenger&) = delete;
    tCardMessenger& operator=(const tCardMessenger&) = delete;

    std::string LinkName;   // at most 15 characters, in error lines
    bool Logging = false;   // the "Logging" box
    void SetLogging(bool Value) { Logging = Value; }
    // The message list, kept while the window is closed too.
    std::deque<std::string> MessageList;
    void ClearMessageList();
    std::function<void(const std::string&)> OnLine;
    // The open window hears each new line, the list emptied, and the card (dis)connecting.
    tListenerList<const std::string&> LineAdded{"CardMessenger.LineAdded"};
    tListenerList<> MessageListCleared{"CardMessenger.MessageListCleared"};
    tListenerList<> ConnectionChanged{"CardMessenger.ConnectionChanged"};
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
    // The address the server listens on, and the connected card's; "" when none.
    std::string LocalAddress() const { return FServer.Active() ? FServer.LocalAddress() : std::string(); }
    std::string RemoteAddress() const { return FSocket ? FSocket->PeerAddress() : std::string(); }

    void MessengerLog(const std::string& Text);
    void MessengerError(const std::string& Text);
    // An error line a peer can make come again and again (a refusal, a send that found the
    // queue full): folded, its repeats counted once a second. Close writes the counts held.
    void FoldedError(const std::string& Text, int64_t Count = 1);
    // Queues the message, waiting up to 2 s for room while a card is connected; without a
    // card a full queue refuses it at once.
    bool Send(std::span<const uint8_t> Message);
    void MessengerSend(std::span<const uint8_t> Bytes) override { Send(Bytes); }
    void ClearQueues() override {
        TxQueue.Clear();
        ClearReceived();
    }
    void ShowWindow(bool Show) override;
    bool ServiceTransmit();
    // Takes received bytes and hands each complete, checked message to OnMessage.
    void ServiceReceive();
    // Received bytes not yet handed on (a frame not complete yet).
    int32_t RxHeld() const { return RxQueue.Count() + static_cast<int32_t>(FRxFrames.size()); }

private:
    void ClearReceived() {
        RxQueue.Clear();
        FRxFrames.clear();
    }
    void AnnounceConnection() {
        if (!ConnectionChanged.Empty()) ConnectionChanged.Announce();
    }
    tRepeatedLines FErrorLines{[this](const std::string& Line) { MessengerLog(Line); }};
    tServerSocket FServer;
    tServerThread* FSocket = nullptr;   // the card's connection, owned by FServer
    // The bytes being cut into frames: room for a damaged frame and the one behind it.
    std::vector<uint8_t> FRxFrames;
};

} // namespace zx
