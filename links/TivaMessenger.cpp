/*
 * Exchanges length-prefixed frames with one card over a server connection. Send fills TxQueue, and
 * ServiceTransmit moves whole units from there to the socket. ServiceReceive works the other way,
 * from the socket through RxQueue into FRxFrames, where frames are cut out and handed to
 * OnMessage. Both directions depend on FSocket, which the connect and disconnect handlers set and
 * clear; while it is null, messages can queue but do not leave.
 */
#include "links/TivaMessenger.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "foundation/LogFile.h"
#include "foundation/Utils.h"
#include "links/LinkWindowCalls.h"
#include "links/SumFrames.h"
#include "platform/SysTime.h"

namespace zx {

tCardMessenger::tCardMessenger() {
    // One card per messenger; a card that comes back on a new connection replaces its old one.
    FServer.OnePeer = true;
    FServer.OnClientConnect = [this](tServerThread& c) {
        FSocket = &c;
        ClearReceived();   // a frame cut by the old connection is no frame of the new one
        AnnounceConnection();
    };
    FServer.OnClientDisconnect = [this](tServerThread& c) {
        // A late disconnect of a replaced connection must not clear the socket of its successor.
        if (FSocket != &c) return;
        FSocket = nullptr;
        AnnounceConnection();
    };
    FServer.OnClientRefused = [this](const std::string& Peer, int64_t Count) {
        FoldedError("connection from " + Peer + " refused", Count);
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
    // Read before the teardown, so that closing an already closed messenger announces nothing.
    const bool was = FSocket || FServer.Active();
    // With the socket cleared first, the disconnect handler no longer matches, and the close is
    // announced once, below.
    FSocket = nullptr;
    FServer.Close();
    FErrorLines.Flush();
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
    // The cut to 18 characters includes the stars and the blank, so at most 15 of LinkName show.
    MessengerLog(("** " + LinkName).substr(0, 18) + " " + Text);
}

void tCardMessenger::FoldedError(const std::string& Text, int64_t Count) {
    FErrorLines.Add(("** " + LinkName).substr(0, 18) + " " + Text, GetTickCountMs(), Count);
}

// True means queued, not sent: without a card, a message is still stored while TxQueue has room.
// With one, a full queue is drained for up to two seconds before the message counts as failed.
bool tCardMessenger::Send(std::span<const uint8_t> Message) {
    const int32_t l = static_cast<int32_t>(Message.size());
    // The wait for room only makes sense while a card takes what is sent.
    const uint32_t deadline = GetTickCountMs() + 2000;
    // The signed difference stays right when the tick count wraps during the wait.
    while (FSocket && TxQueue.SpaceFree() < l && static_cast<int32_t>(deadline - GetTickCountMs()) > 0) {
        if (!ServiceTransmit()) SleepMs(1);
    }
    bool ok = false;
    if (TxQueue.SpaceFree() >= l) ok = TxQueue.StoreBuffer(Message.data(), l) == l;
    else FoldedError("Tx queue overflow");
    if (ok) {
        if (Logging) MessengerLog("out " + BytesToNumberList(std::string_view(reinterpret_cast<const char*>(Message.data()), Message.size())));
        ++TxCount;
    } else {
        ++TxFailCount;
    }
    return ok;
}

bool tCardMessenger::ServiceTransmit() {
    // TxBusy keeps a nested call from taking bytes out of the middle of a unit.
    if (!FSocket || TxBusy) return false;
    TxBusy = true;
    std::vector<uint8_t> batch;
    // The size is tested between units only, so a batch may pass 255 rather than split one: 254
    // bytes plus a unit of 256 make 510.
    while (batch.size() < 255 && !TxQueue.Empty()) {
        uint8_t first = 0;
        TxQueue.Retrieve(&first);
        batch.push_back(first);
        size_t unit = 1;
        if (first == 85) {
            uint8_t next = 0;
            // Two 85s in a row are a unit of their own; otherwise 85 is a length byte like the
            // others, with 85 bytes behind it.
            if (TxQueue.Peek(&next) && next == 85) unit = 2;
            else unit = 86;
        } else if (first > 2) {
            // Length byte, message and sum: a first byte of 5 takes 5 more, 6 in all. First bytes
            // 0 to 2 go out alone.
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
        uint8_t b = 0;
        while (FRxFrames.size() < CardFrameBufferSize && RxQueue.Retrieve(&b)) FRxFrames.push_back(b);
        const tSumFrameState state = SumFrameState(FRxFrames, 2);
        if (state == tSumFrameState::sfIncomplete) return;
        const size_t n = FRxFrames[0];
        if (state == tSumFrameState::sfValid) {
            // The n + 1 bytes include the sum: 3, 10, 20, 33 is a valid frame, as 3 + 10 + 20 =
            // 33. It leaves the buffer before OnMessage runs, so a nested ServiceReceive starts at
            // the next frame.
            std::vector<uint8_t> m(FRxFrames.begin(), FRxFrames.begin() + static_cast<std::ptrdiff_t>(n + 1));
            FRxFrames.erase(FRxFrames.begin(), FRxFrames.begin() + static_cast<std::ptrdiff_t>(n + 1));
            if (OnMessage) OnMessage(m);
            continue;
        }
        const size_t skip = SumFrameSkip(FRxFrames, 2);
        if (skip == 0) return;   // judged when the frame behind it is whole
        if (n < 2) MessengerError("Rx error: length " + std::to_string(n));
        else if (skip == n + 1) MessengerError("Rx checksum error");
        else MessengerError("Rx error: " + std::to_string(skip) + " bytes out of step dropped");
        FRxFrames.erase(FRxFrames.begin(), FRxFrames.begin() + static_cast<std::ptrdiff_t>(skip));
    }
}

} // namespace zx
