/*
 * Bytes pass between an owner and a socket thread through two locked buffers. An outgoing or
 * accepted connection loops over a write slice and a read slice until it is stopped, closed, fails
 * or overflows, then posts its end to the main-thread queue. The listener admits or refuses peers
 * on an accepting thread and hands admitted connections to the main thread, where Accepted and
 * Ended keep the client list. Both sides share the served count and peer addresses under
 * FPeerLock. Posted closures test a shared alive flag before they touch their object.
 */
#include "links/ClientThread.h"

#include <algorithm>
#include <cstring>

#include "foundation/LogFile.h"
#include "platform/MainThread.h"
#include "platform/SysTime.h"

namespace zx {

// ---- Buffers and slices ----

tSocketBuffers::tSocketBuffers() : FIn(SocketBufferSize), FOut(SocketBufferSize) {
    FInSize = SocketBufferSize;
    FOutSize = SocketBufferSize;
}

void tSocketBuffers::Send(const void* Buffer, int32_t Count) {
    if (Count <= 0) return;
    std::lock_guard lock(FOutLock);
    const int32_t index = FOutIndex.load();
    // The limit is reduced by what is queued instead of adding Count to it, so a huge Count cannot
    // overflow the sum. With 4194000 bytes queued and none being written, 304 remain: a send of
    // 305 is dropped whole and marks the overflow.
    if (Overflowed() || Count > SocketOutputLimit - index - FWritingCount.load()) {
        if (!Overflowed()) FOverflow = ofOutput;
        return;
    }
    // One growth is enough because index never exceeds the buffer's size. With 65000 bytes waiting
    // in 65536, a send of 1000 grows the buffer by 16384 to 81920.
    if (static_cast<size_t>(index) + static_cast<size_t>(Count) > FOut.size()) {
        FOut.resize(FOut.size() + static_cast<size_t>(std::max(Count, 16384)));
        FOutSize = std::max(FOutSize.load(), static_cast<int32_t>(FOut.size()));
    }
    std::memcpy(FOut.data() + index, Buffer, static_cast<size_t>(Count));
    FOutIndex = index + Count;
}

int32_t tSocketBuffers::Receive(void* Buffer, int32_t Count, bool Wait) {
    // The count is read without the lock, so polling an empty input never contends with the
    // reading thread.
    if (FInIndex.load() == 0 || Count <= 0) return 0;
    std::unique_lock lock(FInLock, std::defer_lock);
    if (Wait) lock.lock();
    else if (!lock.try_lock()) return 0;
    const int32_t index = FInIndex.load();
    const int32_t n = std::min(Count, index);
    std::memcpy(Buffer, FIn.data() + FInHead, static_cast<size_t>(n));
    // Taking 30 of 100 bytes moves the head to 30 and leaves 70. Taking the last byte puts the
    // head back at 0, which gives the next read the whole buffer without a move.
    FInHead = n == index ? 0 : FInHead + static_cast<size_t>(n);
    FInIndex = index - n;
    return n;
}

void tSocketBuffers::ClearOutputQueue() {
    std::lock_guard lock(FOutLock);
    FOutIndex = 0;
}

// Returns the contiguous free bytes behind the waiting input; call it with FInLock held, since it
// may move or reallocate FIn. In a full 65536-byte layout with head 40000 and 24000 waiting, only
// 1536 are free, so the data moves down and 41536 become free. With head 10000 and 54000 waiting,
// a client grows by 4096 instead and gets 5632.
int32_t tSocketBuffers::InputRoom(bool GrowInput) {
    const size_t index = static_cast<size_t>(FInIndex.load());
    size_t room = FIn.size() - FInHead - index;
    // Leaves early when there is room enough, or when neither a move nor growth could add any.
    if (room >= 4096 || (FInHead == 0 && (!GrowInput || FIn.size() >= static_cast<size_t>(SocketInputLimit))))
        return static_cast<int32_t>(room);
    if (FInHead > 0 && (FInHead >= index || !GrowInput || FIn.size() >= static_cast<size_t>(SocketInputLimit))) {
        std::memmove(FIn.data(), FIn.data() + FInHead, index);
        FInHead = 0;
        room = FIn.size() - index;
    }
    if (GrowInput && room < 4096 && FIn.size() < static_cast<size_t>(SocketInputLimit)) {
        FIn.resize(std::min(FIn.size() + 4096, static_cast<size_t>(SocketInputLimit)));
        FInSize = static_cast<int32_t>(FIn.size());
        room = FIn.size() - FInHead - index;
    }
    return static_cast<int32_t>(room);
}

// Error is set only for a real socket failure. An orderly close by the peer returns false with
// Error untouched, and the Execute loops rely on that to tell the two apart.
bool tSocketBuffers::ReadSlice(tTcpSocket& Socket, bool GrowInput, int32_t& Error) {
    uint32_t start = GetTickCountMs();
    for (;;) {
        int32_t n;
        {
            // The lock covers the socket read too, because the bytes land directly in FIn and the
            // owner must not take from it meanwhile.
            std::lock_guard lock(FInLock);
            const int32_t room = InputRoom(GrowInput);
            if (room <= 0) {
                // A full server buffer leaves the data waiting in the socket; a client's has
                // reached its bound.
                if (!GrowInput) return true;
                FOverflow = ofInput;
                return false;
            }
            const size_t end = FInHead + static_cast<size_t>(FInIndex.load());
            n = Socket.Receive(FIn.data() + end, GrowInput ? std::min(room, 4096) : room, 0);
            if (n > 0) {
                FInIndex += n;
                RxCount += n;
            }
        }
        if (n == 0) return false;   // the peer closed
        if (n < 0) {
            if (Socket.LastError() == WSAEWOULDBLOCK) return true;
            Error = Socket.LastError();
            return false;
        }
        // Unsigned subtraction keeps the elapsed time right when the tick counter wraps.
        if (GetTickCountMs() - start > SocketSliceMs || !Socket.WaitReadable(1)) return true;
    }
}

bool tSocketBuffers::WriteSlice(tTcpSocket& Socket, int32_t PacketSize, int32_t& Error) {
    const uint32_t start = GetTickCountMs();
    // New output is taken only after the previous block has gone out completely, which keeps the
    // bytes in order. A block cut short by the time limit stays in FWriting for the next slice.
    if (FWritingCount.load() == 0) {
        // Everything waiting changes hands in one swap; the writing below holds no lock, so
        // the owner's sends go on while a peer that does not read stalls this thread.
        std::lock_guard lock(FOutLock);
        const int32_t index = FOutIndex.load();
        if (index == 0) return true;
        std::swap(FOut, FWriting);
        // FWriting starts out empty, so the first swap would leave the owner a buffer of size
        // zero.
        if (FOut.size() < static_cast<size_t>(SocketBufferSize)) FOut.resize(SocketBufferSize);
        FWritingHead = 0;
        FWritingCount = index;
        FOutIndex = 0;
        FOutSize = static_cast<int32_t>(std::max(FOut.size(), FWriting.size()));
    }
    bool ok = true;
    while (FWritingCount.load() > 0) {
        const int32_t left = FWritingCount.load();
        // With a packet size of 1408 and 3000 bytes left, the sends ask for 1408, 1408 and 184
        // when each is taken in full; a partial send just advances the head by what went out.
        const int32_t sent = Socket.Send(FWriting.data() + FWritingHead, std::min(PacketSize, left),
                                         static_cast<int32_t>(SocketSliceMs));
        if (sent < 0) {
            Error = Socket.LastError();
            ok = false;
            break;
        }
        FWritingHead += static_cast<size_t>(sent);
        FWritingCount = left - sent;
        TxCount += sent;
        // Stopping early is not an error: the result stays true, and the caller goes on to read
        // before it writes again.
        if (sent == 0 || GetTickCountMs() - start > SocketSliceMs) break;
    }
    if (FWritingCount.load() == 0) FWritingHead = 0;
    return ok;
}

void tSocketBuffers::ReportOverflow(const std::string& Peer) const {
    const std::string text = "connection to " + Peer + " closed: " +
                             (FOverflow.load() == ofOutput
                                  ? "the peer does not read (" + std::to_string(OutQueueCount()) + " bytes waiting to be sent)"
                                  : std::to_string(SocketInputLimit) + " bytes received and not taken");
    // The closure holds a copy of the finished text and nothing of this object, so the line is
    // still logged if the connection is freed first.
    MainThreadQueue().Post([text] { WriteLogLine(text); });
}

// ---- Client ----

namespace {
enum { evConnected, evDisconnected };
}

tClientThread::tClientThread(const std::string& anIPAddress, uint16_t aPort, int32_t SendPacketSize)
    : FAddress(anIPAddress), FPort(aPort), fSendPacketSize(SendPacketSize > 0 ? SendPacketSize : ServerPacketSize) {}

// The thread is joined before the alive flag drops, so events it posted up to its last moment are
// discarded. The flag is a plain bool that the queue reads on the main thread, so destroy the
// object there.
tClientThread::~tClientThread() {
    Stop();
    *FAlive = false;
}

void tClientThread::Start() {
    FThread.Start([this] { Execute(); });
}

void tClientThread::Stop() {
    FThread.Terminate();
    FThread.WaitFor();
}

void tClientThread::PostEvent(int Kind) {
    MainThreadQueue().Post([alive = FAlive, this, Kind] {
        if (!*alive) return;
        // A copy: the handler may free this thread.
        auto handler = Kind == evConnected ? OnConnected : OnDisconnected;
        if (handler) handler(*this);
    });
}

void tClientThread::ReportError(TErrorEvent Event, int32_t Code) {
    FLastErrorEvent = Event;
    FLastErrorCode = Code;
    MainThreadQueue().Post([alive = FAlive, this, Event, Code] {
        if (!*alive || !OnSocketError) return;
        // The handler gets a local copy by reference; what it writes there goes nowhere.
        int32_t code = Code;
        auto handler = OnSocketError;
        handler(*this, Event, code);
    });
}

// A failed connect posts OnSocketError alone, without OnDisconnected. After a successful one
// OnDisconnected is posted at the end in every case, preceded by OnSocketError when a socket error
// ended the link.
void tClientThread::Execute() {
    tTcpSocket socket;
    if (!socket.Connect(FAddress, FPort, 10000)) {
        ReportError(TErrorEvent::eeConnect, socket.LastError());
        FFinished = true;
        return;
    }
    socket.SetStreamOptions();
    FActive = true;
    PostEvent(evConnected);
    int32_t error = 0;
    TErrorEvent kind = TErrorEvent::eeGeneral;
    while (!FThread.Terminated() && socket.Active() && !Overflowed()) {
        if (OutQueueCount() > 0 && !WriteSlice(socket, fSendPacketSize, error)) {
            kind = TErrorEvent::eeSend;
            break;
        }
        // The wait for input is also the idle pause of the loop, so output queued meanwhile goes
        // out on the next pass.
        if (socket.WaitReadable(10) && !ReadSlice(socket, true, error)) {
            kind = TErrorEvent::eeReceive;
            break;
        }
    }
    if (Overflowed()) ReportOverflow(FAddress + ":" + std::to_string(FPort));
    // Output queued before the end still leaves while the socket is up.
    if (error == 0 && !Overflowed() && OutQueueCount() > 0) WriteSlice(socket, fSendPacketSize, error);
    socket.Close();
    FActive = false;
    if (error != 0) ReportError(kind, error);
    PostEvent(evDisconnected);
    FFinished = true;
}

// ---- Server connection ----

tServerThread::tServerThread(tTcpSocket&& aClient) : FClient(std::move(aClient)) {}

// Also runs for connections dropped before Start, when a newer one displaced them; there is no
// running thread to join then.
tServerThread::~tServerThread() {
    Stop();
    *FAlive = false;
}

void tServerThread::Start(std::shared_ptr<std::atomic<bool>> ListenerActive) {
    FThread.Start([this, ListenerActive] { Execute(ListenerActive); });
}

void tServerThread::Stop() {
    FThread.Terminate();
    FThread.WaitFor();
}

void tServerThread::Execute(std::shared_ptr<std::atomic<bool>> ListenerActive) {
    FClient.SetStreamOptions();
    int32_t error = 0;
    while (!FThread.Terminated() && ListenerActive->load() && FClient.Active() && !Overflowed()) {
        if (OutQueueCount() > 0 && !WriteSlice(FClient, ServerPacketSize, error)) break;
        // Without this pause a readable socket would make the loop spin, since ReadSlice returns
        // true at once when it has no room. The continue still passes through the write above, so
        // output flows while input is full.
        if (InQueueCount() >= InQueueSize()) {
            // Full: the data waits in the socket until the owner takes bytes out.
            FThread.Sleep(10);
            continue;
        }
        if (FClient.WaitReadable(10) && !ReadSlice(FClient, false, error)) break;
    }
    if (Overflowed()) ReportOverflow(FPeer);
    else if (error == 0 && OutQueueCount() > 0) WriteSlice(FClient, ServerPacketSize, error);
    FClient.Close();
    FConnected = false;
    FFinished = true;
    MainThreadQueue().Post([alive = FAlive, this] {
        if (!*alive || !OnTerminate) return;
        auto handler = OnTerminate;   // the owner may free this connection in it
        handler(*this);
    });
}

// ---- Listening socket ----

tServerSocket::tServerSocket() : FShowTimer(std::make_unique<TTimer>(nullptr)) {
    FShowTimer->SetEnabled(false);
    FShowTimer->OnTimer = [this](TObject*) { ShowTimedOut(); };
}

tServerSocket::~tServerSocket() {
    Close();
    *FAlive = false;
}

bool tServerSocket::Open(const std::string& Interface, uint16_t Port) {
    Close();
    if (!FListener.Listen(Interface, Port)) return false;
    *FListening = true;
    {
        std::lock_guard lock(FPeerLock);
        FServedPeer.clear();
        FUnitPeer.clear();
        FServedShown = false;
        FServedCount = 0;
    }
    FOnePeer = OnePeer;
    FShowTimeMs = OnePeer ? ShowTimeMs : 0;
    // The settings are captured by value, so changing the public fields while the socket is open
    // does not touch the accepting thread. A MaxClients below 1 counts as 1.
    FAcceptThread.Start([this, allowed = AllowedPeer, one = OnePeer, max = std::max(MaxClients, 1), way = FShowTimeMs > 0] {
        while (!FAcceptThread.Terminated()) {
            std::string peer;
            tTcpSocket s = FListener.Accept(20, &peer);
            if (!s.Active()) continue;
            if (!Admit(peer, allowed, one, max, way)) {
                // Counted, then closed here, before a thread exists for it: a peer that sees
                // the close finds its refusal counted.
                Refused(peer);
                s.Close();
                continue;
            }
            auto client = std::make_unique<tServerThread>(std::move(s));
            client->SetPeerAddress(peer);
            if (one) {
                // Only the newest of a burst is taken in; the ones before it go unserved,
                // closed here without a thread.
                std::unique_ptr<tServerThread> before;
                bool post = false;
                {
                    std::lock_guard lock(FPeerLock);
                    before = std::move(FWaiting);
                    // The displaced connection was counted by Admit but will never reach Ended, so
                    // its place is given back here. Three quick connections thus leave one
                    // waiting, one counted and one post in the queue.
                    if (before) --FServedCount;
                    FWaiting = std::move(client);
                    post = !FWaitingPosted;
                    FWaitingPosted = true;
                }
                before.reset();
                if (post)
                    MainThreadQueue().Post([alive = FAlive, this] {
                        if (*alive && *FListening) TakeWaiting();
                    });
                continue;
            }
            client->Start(FListening);
            // The closure must be copyable and a unique_ptr is not, hence the shared holder. If
            // the closure does nothing, the holder's end destroys the connection, which stops and
            // joins its thread.
            auto held = std::make_shared<std::unique_ptr<tServerThread>>(std::move(client));
            MainThreadQueue().Post([alive = FAlive, this, held] {
                if (*alive && *FListening) Accepted(std::move(*held));
            });
        }
    });
    return true;
}

void tServerSocket::Close() {
    *FListening = false;
    // The accepting thread is joined before the listener closes and FWaiting is cleared, because
    // it uses both.
    FAcceptThread.Terminate();
    FAcceptThread.WaitFor();
    FListener.Close();
    FShowTimer->SetEnabled(false);
    FShowing = nullptr;
    {
        std::lock_guard lock(FPeerLock);
        FWaiting.reset();
        FWaitingPosted = false;
        FRefused.clear();
        FRefusedPosted = false;
    }
    // FListening is already false, so all the connection threads are winding down together while
    // they are joined in turn. OnClientDisconnect is not called for them.
    for (auto& c : FClients) c->Stop();
    FClients.clear();
}

// Example with OnePeer and ShowTimeMs set: A is served but not shown, so B is admitted and
// replaces it. Had A been shown, or had the peer last shown itself from A's address, B would be
// refused. Each admission adds to the count, which therefore covers connections the main thread
// has not taken in yet.
bool tServerSocket::Admit(const std::string& Peer, const std::string& Allowed, bool One, int32_t Max, bool GiveWay) {
    if (!Allowed.empty() && Peer != Allowed) return false;
    std::lock_guard lock(FPeerLock);
    if (One) {
        // A stranger does not displace a connection that has shown itself to be the peer, nor
        // one from where the peer last showed itself; one that may still show itself
        // (GiveWay) gives way to it.
        if (FServedCount > 0 && Peer != FServedPeer && (!GiveWay || FServedShown || FServedPeer == FUnitPeer))
            return false;
        FServedPeer = Peer;
        FServedShown = false;
    } else if (FServedCount >= Max) {
        return false;
    }
    ++FServedCount;
    return true;
}

void tServerSocket::Released() {
    std::lock_guard lock(FPeerLock);
    // With OnePeer a replacement briefly makes the count 2; releasing the old connection brings it
    // to 1 and must keep the address, which by then is the newer one's.
    if (FServedCount > 0 && --FServedCount == 0) {
        FServedPeer.clear();
        FServedShown = false;
    }
}

void tServerSocket::Refused(const std::string& Peer) {
    bool post = false;
    {
        std::lock_guard lock(FPeerLock);
        auto it = std::find_if(FRefused.begin(), FRefused.end(), [&](const auto& r) { return r.first == Peer; });
        // The first 15 addresses get entries of their own and the sixteenth entry becomes
        // "others", so the list stays at 16 however many addresses knock.
        if (it == FRefused.end() && FRefused.size() >= RefusedAddresses)
            it = std::find_if(FRefused.begin(), FRefused.end(), [](const auto& r) { return r.first == "others"; });
        if (it != FRefused.end()) ++it->second;
        else FRefused.emplace_back(FRefused.size() + 1 >= RefusedAddresses ? std::string("others") : Peer, 1);
        post = !FRefusedPosted;
        FRefusedPosted = true;
    }
    if (post)
        MainThreadQueue().Post([alive = FAlive, this] {
            if (*alive && *FListening) ReportRefused();
        });
}

void tServerSocket::ReportRefused() {
    std::vector<std::pair<std::string, int64_t>> refused;
    {
        std::lock_guard lock(FPeerLock);
        // Swapped out under the lock and reported after it, so the handler never holds up the
        // accepting thread.
        refused.swap(FRefused);
        FRefusedPosted = false;
    }
    if (!OnClientRefused) return;
    auto handler = OnClientRefused;
    for (const auto& [peer, count] : refused) handler(peer, count);
}

void tServerSocket::TakeWaiting() {
    std::unique_ptr<tServerThread> c;
    {
        std::lock_guard lock(FPeerLock);
        c = std::move(FWaiting);
        FWaitingPosted = false;
    }
    // Close may have dropped the waiting connection after this call was posted.
    if (!c) return;
    c->Start(FListening);
    Accepted(std::move(c));
}

// The timer stops for this connection even when a newer one is waiting; only the newest client can
// claim the port and record its address in FUnitPeer.
void tServerSocket::Shown(tServerThread& Client) {
    if (!FOnePeer) return;
    if (&Client == FShowing) {
        FShowing = nullptr;
        FShowTimer->SetEnabled(false);
    }
    std::lock_guard lock(FPeerLock);
    // A newer connection waiting to be taken in is the one the next word is about.
    if (FWaiting || FClients.empty() || FClients.back().get() != &Client) return;
    FServedShown = true;
    FUnitPeer = Client.PeerAddress();
}

void tServerSocket::ShowTimedOut() {
    FShowTimer->SetEnabled(false);
    tServerThread* c = FShowing;
    FShowing = nullptr;
    if (!c) return;
    // The thread is joined first, and Ended then removes the connection, so the OnTerminate call
    // it posted finds it gone and does nothing.
    c->Stop();
    Ended(c);
}

void tServerSocket::Accepted(std::unique_ptr<tServerThread> Client) {
    tServerThread* c = Client.get();
    // Outside OnePeer the thread already runs, and its end may have been handled while OnTerminate
    // was still empty; the Finished check at the bottom catches that case.
    c->OnTerminate = [this](tServerThread& t) { Ended(&t); };
    if (FOnePeer) {
        // The peer is back on a new connection: the old one is over for it.
        std::vector<std::unique_ptr<tServerThread>> old;
        // The list is emptied before the handlers run, so an Ended call from within one finds
        // nothing and the place is not released twice. Each old thread is joined before the new
        // connection is announced.
        old.swap(FClients);
        FShowing = nullptr;
        for (auto& o : old) {
            if (OnClientDisconnect) OnClientDisconnect(*o);
            o.reset();
            Released();
        }
    }
    FClients.push_back(std::move(Client));
    // Armed before OnClientConnect, so a handler that calls Shown at once can still stop the
    // timer.
    if (FShowTimeMs > 0) {
        FShowing = c;
        FShowTimer->SetEnabled(false);
        FShowTimer->SetInterval(FShowTimeMs);
        FShowTimer->SetEnabled(true);
    }
    if (OnClientConnect) OnClientConnect(*c);
    // A connection that ended before it was taken in is let go now.
    if (c->Finished()) Ended(c);
}

// Several paths lead here for the same connection, so an unknown pointer is ignored; it is
// compared, not dereferenced, until found. Released runs only with the erase, which gives each
// place back once.
void tServerSocket::Ended(tServerThread* Client) {
    auto it = std::find_if(FClients.begin(), FClients.end(), [&](auto& p) { return p.get() == Client; });
    if (it == FClients.end()) return;
    if (Client == FShowing) {
        FShowing = nullptr;
        FShowTimer->SetEnabled(false);
    }
    if (OnClientDisconnect) OnClientDisconnect(*Client);
    // The item may be removed by the handler's own call chain; look again.
    it = std::find_if(FClients.begin(), FClients.end(), [&](auto& p) { return p.get() == Client; });
    if (it != FClients.end()) {
        FClients.erase(it);
        Released();
    }
}

} // namespace zx
