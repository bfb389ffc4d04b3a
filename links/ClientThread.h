#pragma once
// TCP connections of the links, one thread each: the thread alone talks to the socket, in
// slices of at most 20 ms per direction; the owner on the main thread appends to the output
// buffer and takes from the input buffer. The thread takes the waiting output in one swap
// and writes it without holding the lock, so a send never waits for a peer that does not read. Connection events reach the owner on the main
// thread through the main-thread queue. A thread starts when asked and is joined when it is
// stopped or destroyed.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Sockets.h"
#include "platform/Threads.h"
#include "platform/Timers.h"

namespace zx {

inline constexpr int32_t SocketBufferSize = 65536;
inline constexpr int32_t ServerPacketSize = 1408;
inline constexpr uint32_t SocketSliceMs = 20;
// Bounds of a connection's buffers. A client's input grows up to SocketInputLimit (a
// server's stays at SocketBufferSize and leaves the rest waiting in the socket); output to a
// peer that does not read grows up to SocketOutputLimit (the bytes waiting and the bytes the
// thread took and has not written yet, together). A stream that would pass its bound closes
// the link with a log line: dropping bytes would cut its frames apart.
inline constexpr int32_t SocketInputLimit = 4 << 20;
inline constexpr int32_t SocketOutputLimit = 4 << 20;

// Error event kinds of a socket.
enum class TErrorEvent : uint8_t { eeGeneral, eeSend, eeReceive, eeConnect, eeDisconnect, eeAccept, eeLookup };

// The two buffers of a connection and their locks.
class tSocketBuffers {
public:
    tSocketBuffers();
    // Appends; grows the buffer by the larger of Count and 16384 when it is too small. Past
    // SocketOutputLimit nothing more is taken and the connection is closed (Overflowed).
    // Never waits on the connection's thread for longer than it takes to swap two buffers.
    void Send(const void* Buffer, int32_t Count);
    // Takes up to Count bytes from the front; with Wait false gives up (0) when the reader
    // holds the lock.
    int32_t Receive(void* Buffer, int32_t Count, bool Wait);
    // Drops the output the thread has not taken yet; what it took is as good as written.
    void ClearOutputQueue();
    int32_t InQueueSize() const { return FInSize.load(); }
    // The larger of the two output buffers.
    int32_t OutQueueSize() const { return FOutSize.load(); }
    int32_t InQueueCount() const { return FInIndex.load(); }
    // Bytes not written yet, waiting or taken by the thread.
    int32_t OutQueueCount() const { return FOutIndex.load() + FWritingCount.load(); }
    // A buffer passed its bound: the connection's thread closes it.
    bool Overflowed() const { return FOverflow.load() != ofNone; }
    std::atomic<int64_t> RxCount{0};
    std::atomic<int64_t> TxCount{0};

    // The connection thread's slices. The read slice returns false when the peer closed or
    // the read failed; GrowInput lets the input buffer grow (client) or keeps it (server).
    bool ReadSlice(tTcpSocket& Socket, bool GrowInput, int32_t& Error);
    bool WriteSlice(tTcpSocket& Socket, int32_t PacketSize, int32_t& Error);
    // The log line of a link closed for passing a bound.
    void ReportOverflow(const std::string& Peer) const;

private:
    mutable std::mutex FInLock, FOutLock;
    // Makes room at the end of the input for a read: moves the waiting bytes to the front
    // when that costs no more than what was taken, else grows (client) up to the bound.
    int32_t InputRoom(bool GrowInput);

    std::vector<uint8_t> FIn, FOut;
    // The output the thread took: only the thread touches it; FWritingCount is what is left.
    std::vector<uint8_t> FWriting;
    size_t FWritingHead = 0;
    std::atomic<int32_t> FWritingCount{0};
    // The waiting input starts at FInHead: a take moves no bytes, a read moves them down
    // only when the space taken from the front is at least as large.
    size_t FInHead = 0;
    std::atomic<int32_t> FInIndex{0}, FOutIndex{0};
    enum : uint8_t { ofNone, ofOutput, ofInput };
    std::atomic<uint8_t> FOverflow{ofNone};
    std::atomic<int32_t> FInSize{0}, FOutSize{0};
};

class tClientThread : public tSocketBuffers {
public:
    using TSocketNotifyEvent = std::function<void(tClientThread& Sender)>;
    using TSocketErrorEvent = std::function<void(tClientThread& Sender, TErrorEvent ErrorEvent, int32_t& ErrorCode)>;

    tClientThread(const std::string& anIPAddress, uint16_t aPort, int32_t SendPacketSize);
    ~tClientThread();
    tClientThread(const tClientThread&) = delete;
    tClientThread& operator=(const tClientThread&) = delete;

    TSocketNotifyEvent OnConnected;
    TSocketNotifyEvent OnDisconnected;
    TSocketErrorEvent OnSocketError;

    void Start();
    // Asks the thread to end and joins it (output waiting then gets one last write).
    void Stop();
    int32_t Receive(void* Buffer, int32_t Count) { return tSocketBuffers::Receive(Buffer, Count, false); }
    // The socket is connected and the thread runs.
    bool Active() const { return FActive.load(); }
    bool Finished() const { return FFinished.load(); }
    int32_t LastErrorCode() const { return FLastErrorCode.load(); }
    TErrorEvent LastErrorEvent() const { return FLastErrorEvent.load(); }

private:
    void Execute();
    void ReportError(TErrorEvent Event, int32_t Code);
    void PostEvent(int Kind);

    std::string FAddress;
    uint16_t FPort;
    int32_t fSendPacketSize;
    tThread FThread;
    std::atomic<bool> FActive{false}, FFinished{false};
    std::atomic<int32_t> FLastErrorCode{0};
    std::atomic<TErrorEvent> FLastErrorEvent{TErrorEvent::eeGeneral};
    // Cleared when the object goes, so that events posted before are dropped.
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

class tServerThread : public tSocketBuffers {
public:
    // Takes the accepted connection; its buffers exist from here on.
    explicit tServerThread(tTcpSocket&& aClient);
    ~tServerThread();
    tServerThread(const tServerThread&) = delete;
    tServerThread& operator=(const tServerThread&) = delete;

    // Called on the main thread when the connection is over.
    std::function<void(tServerThread& Sender)> OnTerminate;

    // Starts serving; ListenerActive is read on every pass (the listening socket is up).
    void Start(std::shared_ptr<std::atomic<bool>> ListenerActive);
    void Stop();
    int32_t Receive(void* Buffer, int32_t Count) { return tSocketBuffers::Receive(Buffer, Count, true); }
    bool Connected() const { return FConnected.load(); }
    bool Finished() const { return FFinished.load(); }
    const std::string& PeerAddress() const { return FPeer; }
    void SetPeerAddress(const std::string& a) { FPeer = a; }

private:
    void Execute(std::shared_ptr<std::atomic<bool>> ListenerActive);

    tTcpSocket FClient;
    tThread FThread;
    std::string FPeer;
    std::atomic<bool> FConnected{true}, FFinished{false};
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

// A listening socket on one interface that serves every accepted connection with a
// tServerThread it owns. Whether a connection is served is decided before its thread is
// made: one from an address other than AllowedPeer (when set) is closed at once, and so is,
// past MaxClients connections, any other. With OnePeer one connection is served: a later
// connection from the peer replaces the one served (a peer that lost its link is back at once,
// not when the old socket times out); one from another address is refused, except with
// ShowTimeMs, where it replaces the one served while that one has not shown itself to be the
// peer (Shown) and does not come from where the peer last did. A burst of connections makes no
// burst of threads: the accepting thread holds the newest admitted one and lets the ones before
// it go without a thread; the main thread takes it in, one per turn. AllowedPeer, OnePeer,
// MaxClients and ShowTimeMs are read when the socket opens. Refusals reach the main thread
// gathered: one call at a time waits for them.
class tServerSocket {
public:
    tServerSocket();
    ~tServerSocket();
    tServerSocket(const tServerSocket&) = delete;
    tServerSocket& operator=(const tServerSocket&) = delete;

    static constexpr int32_t DefaultMaxClients = 16;
    // Addresses whose refusals are counted apart; the rest are counted together as "others".
    static constexpr size_t RefusedAddresses = 16;

    std::function<void(tServerThread& Client)> OnClientConnect;
    std::function<void(tServerThread& Client)> OnClientDisconnect;
    // On the main thread, with the address of connections closed unserved and how many since
    // the last call ("others" for addresses past RefusedAddresses).
    std::function<void(const std::string& Peer, int64_t Count)> OnClientRefused;
    std::string AllowedPeer;
    bool OnePeer = false;
    int32_t MaxClients = DefaultMaxClients;
    // With OnePeer, a connection that has not shown itself to be the peer this many
    // milliseconds after it was taken in is closed, and gives way before; 0: never, and a
    // connection holds the port against other addresses from the start.
    uint32_t ShowTimeMs = 0;

    // Binds to Interface (an address of this machine; "" is every interface) and starts
    // accepting; false with LastError.
    bool Open(const std::string& Interface, uint16_t Port);
    // Stops accepting, ends and joins every connection.
    void Close();
    bool Active() const { return FListener.Active(); }
    uint16_t LocalPort() const { return FListener.LocalPort(); }
    std::string LocalAddress() const { return FListener.LocalAddress(); }
    int32_t LastError() const { return FListener.LastError(); }
    // The connections being served (owned here).
    const std::vector<std::unique_ptr<tServerThread>>& Clients() const { return FClients; }
    // The owner heard the peer over Client (a valid message came): with OnePeer it keeps the
    // port against other addresses, and its address does from now on.
    void Shown(tServerThread& Client);
    // Closes the connection that did not show itself in time; its caller is the message loop.
    TTimer& ShowTimer() { return *FShowTimer; }

private:
    void Accepted(std::unique_ptr<tServerThread> Client);
    void Ended(tServerThread* Client);
    // On the accepting thread: whether a connection from Peer is served.
    bool Admit(const std::string& Peer, const std::string& Allowed, bool One, int32_t Max, bool GiveWay);
    void Released();
    // On the accepting thread: counts a refusal and posts its report unless one waits.
    void Refused(const std::string& Peer);
    void ReportRefused();
    // On the main thread: starts the connection waiting and takes it in.
    void TakeWaiting();
    void ShowTimedOut();

    // What the accepting thread and the main thread share.
    std::mutex FPeerLock;
    // With OnePeer: the peer of the connection admitted last, whether it was shown, and the
    // address the peer last showed itself from.
    std::string FServedPeer, FUnitPeer;
    bool FServedShown = false;
    // Connections admitted and not yet ended.
    int32_t FServedCount = 0;
    // The newest connection admitted and not yet taken in (no thread yet).
    std::unique_ptr<tServerThread> FWaiting;
    bool FWaitingPosted = false;
    std::vector<std::pair<std::string, int64_t>> FRefused;
    bool FRefusedPosted = false;

    bool FOnePeer = false;
    uint32_t FShowTimeMs = 0;
    // The connection taken in that has not shown itself yet (not owned).
    tServerThread* FShowing = nullptr;
    std::unique_ptr<TTimer> FShowTimer;

    tTcpListener FListener;
    tThread FAcceptThread;
    std::shared_ptr<std::atomic<bool>> FListening = std::make_shared<std::atomic<bool>>(false);
    std::vector<std::unique_ptr<tServerThread>> FClients;
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

} // namespace zx
