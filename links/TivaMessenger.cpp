#include "links/TivaMessenger.h"

#include "foundation/LogFile.h"
#include "foundation/Utils.h"
#include "links/LinkWindowCalls.h"
#include "platform/SysTime.h"

namespace zx {

tCardMessenger::tCardMessenger() {
    FServer.OnClientConnect = [this](tServerThread& c) {
        if (FSocket) {
            c.Stop();   // one card per messenger
            return;
        }
        FSocket = &c;
        AnnounceConnection();
    };
    FServer.OnClientDisconnect = [this](tServerThread& c) {
        if (FSocket != &c) return;
        FSocket = nullptr;
        AnnounceConnection();
    };
}

tCardMessenger::~tCardMessenger() {
    if (tUpward<tLinkWindowCalls>::IsRegistered()) LinkWindowCalls().ShowCardMessengerWindow(*this, false);
    Close();
}

void tCardMessenger::ShowWindow(bool Show) { LinkWindowCalls().ShowCardMessengerWindow(*this, Show); }

void tCardMessenger::ClearMessageList() {
    MessageList.clear();
    if (!MessageListCleared.Empty()) MessageListCleared.Announce();
}

bool tCardMessenger::Open(const std::string& Interface, const std::string& CardAddress, uint16_t Port) {
    uint32_t a;
    // The card server listens on the console's card network only.
    if (Interface.empty() || !ParseIPv4(Interface, a) || a == 0) {
        MessengerError("no interface address for the card server");
        return false;
    }
    FServer.AllowedPeer = CardAddress;
    if (!FServer.Open(Interface, Port)) {
        MessengerError("cannot listen on " + Interface + ":" + std::to_string(Port) + " (" +
                       std::to_string(FServer.LastError()) + ")");
        return false;
    }
    AnnounceConnection();
    return true;
}

void tCardMessenger::Close() {
    const bool was = FSocket || FServer.Active();
    FSocket = nullptr;
    FServer.Close();
    if (was) AnnounceConnection();
}

void tCardMessenger::MessengerLog(const std::string& Text) {
    MessageList.push_back(Text);
    if (MessageList.size() > CardMessageListLimit) MessageList.pop_front();
    if (!LineAdded.Empty()) LineAdded.Announce(Text);
    WriteLogLine(Text);
    if (OnLine) OnLine(Text);
}

void tCardMessenger::MessengerError(const std::string& Text) {
    MessengerLog(("** " + LinkName).substr(0, 18) + " " + Text);
}

bool tCardMessenger::Send(std::span<const uint8_t> Message) {
    const int32_t l = static_cast<int32_t>(Message.size());
    // The wait for room only makes sense while a card takes what is sent.
    const uint32_t deadline = GetTickCountMs() + 2000;
    while (FSocket && TxQueue.SpaceFree() < l && static_cast<int32_t>(deadline - GetTickCountMs()) > 0) {
        if (!ServiceTransmit()) SleepMs(1);
    }
    bool ok = false;
    if (TxQueue.SpaceFree() >= l) ok = TxQueue.StoreBuffer(Message.data(), l) == l;
    else MessengerError("Tx queue overflow");
    if (ok) {
        if (Logging) MessengerLog("out " + BytesToNumberList(std::string_view(reinterpret_cast<const char*>(Message.data()), Message.size())));
        ++TxCount;
    } else {
        ++TxFailCount;
    }
    return ok;
}

bool tCardMessenger::ServiceTransmit() {
    if (!FSocket || TxBusy) return false;
    TxBusy = true;
    std::vector<uint8_t> batch;
    while (batch.size() < 255 && !TxQueue.Empty()) {
        uint8_t first = 0;
        TxQueue.Retrieve(&first);
        batch.push_back(first);
        size_t unit = 1;
        if (first == 85) {
            uint8_t next = 0;
            if (TxQueue.Peek(&next) && next == 85) unit = 2;
            else unit = 86;
        } else if (first > 2) {
            unit = static_cast<size_t>(first) + 1;
        }
        for (size_t i = 1; i < unit; ++i) {
            uint8_t b = 0;
            if (!TxQueue.Retrieve(&b)) {
                MessengerError("Tx buffer error: length " + std::to_string(unit) + " not complete");
                break;
            }
            batch.push_back(b);
        }
    }
    TxBusy = false;
    if (batch.empty()) return true;
    FSocket->Send(batch.data(), static_cast<int32_t>(batch.size()));
    return true;
}

void tCardMessenger::ServiceReceive() {
    if (FSocket) {
        uint8_t buf[1024];
        int32_t n;
        while (RxQueue.SpaceFree() > 0 &&
               (n = FSocket->Receive(buf, std::min<int32_t>(static_cast<int32_t>(sizeof buf), RxQueue.SpaceFree()))) > 0)
            RxQueue.StoreBuffer(buf, n);
    }
    for (;;) {
        uint8_t n = 0;
        if (!RxQueue.Peek(&n)) return;
        if (n < 2) {
            // Not a message start: skip the byte and look again.
            RxQueue.Retrieve(&n);
            MessengerError("Rx error: length " + std::to_string(n));
            continue;
        }
        if (RxQueue.Count() < n + 1) return;
        std::vector<uint8_t> m(static_cast<size_t>(n) + 1);
        for (auto& b : m) RxQueue.Retrieve(&b);
        if (RackMessageChecksum(std::span<const uint8_t>(m).first(n)) != m.back()) {
            MessengerError("Rx checksum error");
            continue;
        }
        if (OnMessage) OnMessage(m);
    }
}

} // namespace zx
