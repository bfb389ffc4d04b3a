#include "links/NetCon.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cctype>
#include <cmath>
#include <deque>
#include <map>
#include <random>
#include <tuple>
#include <utility>

#include "foundation/CommandManager.h"
#include "foundation/FiFo.h"
#include "foundation/FormCalls.h"
#include "foundation/Globals_Models.h"
#include "foundation/LogFile.h"
#include "foundation/SessionState.h"
#include "foundation/SocketMap.h"
#include "links/NetMonitorCalls.h"
#include "links/NetSessionCalls.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/ModuleLibrary.h"
#include "foundation/RTControls.h"
#include "platform/DrainBudget.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/MainThread.h"
#include "platform/MessageProc.h"
#include "platform/Streams.h"
#include "platform/SysTime.h"
#include "platform/Threads.h"
#include "session/Filing.h"
#include "snapshots/Setlists.h"
#include "snapshots/SnapshotData.h"

namespace zx {

// Messages framed by the network thread, waiting for the main thread. Owner is cleared when
// the network stops, so a drain posted before does nothing. Bounded in count and bytes: a
// message that finds it full is dropped with notice 135, as a full output queue is.
struct tNetReceived {
    int32_t Peer = -1;
    uint32_t Connection = 0;   // which of the network thread's connections framed it
    pNetMessage Message;
};

struct tNetInbox {
    std::mutex Lock;
    std::deque<tNetReceived> Items;
    size_t Bytes = 0;
    // Messages waiting per connection: one connection may fill only its share, so a peer
    // that floods does not crowd out the others.
    std::map<uint32_t, size_t> Waiting;
    void Taken(const tNetReceived& Item) {
        Bytes -= Item.Message->Size();
        if (auto it = Waiting.find(Item.Connection); it != Waiting.end() && --it->second == 0) Waiting.erase(it);
    }
    bool Posted = false;
    tNetState* Owner = nullptr;   // main thread only
    // Refusals posted to the main thread and not yet logged (NetRefusalsPending).
    std::atomic<size_t> RefusalsPending{0};
};

struct tNetLink {
    tTcpListener Listener;
    std::shared_ptr<tNetInbox> Inbox = std::make_shared<tNetInbox>();
    tThread Thread;
    // While set the thread takes nothing new in: what it reads waits in the sockets and what it
    // has framed waits in the thread, so the main thread may tear a peer down without waiting.
    std::atomic<bool> Suspended{false};

    ~tNetLink() {
        Thread.Terminate();
        Thread.WaitFor();
        Inbox->Owner = nullptr;
    }
};

namespace {

std::string DottedAddress(uint32_t NetworkOrder) {
    const auto* b = reinterpret_cast<const uint8_t*>(&NetworkOrder);
    return std::to_string(b[0]) + "." + std::to_string(b[1]) + "." + std::to_string(b[2]) + "." + std::to_string(b[3]);
}

// Runs a call on the main thread with the inbox's network current, unless it stopped.
void PostToNetwork(const std::shared_ptr<tNetInbox>& Inbox, std::function<void()> Call) {
    MainThreadQueue().Post([Inbox, Call = std::move(Call)] {
        if (!Inbox->Owner) return;
        tNetState* before = SelectNetState(Inbox->Owner);
        Call();
        SelectNetState(before);
    });
}

void PostDrain(const std::shared_ptr<tNetInbox>& Inbox);

// Acts on what waits, within a budget; the rest goes on in a drain posted behind whatever
// else the main thread has to do.
void DrainInbox(const std::shared_ptr<tNetInbox>& Inbox) {
    tDrainBudget budget(static_cast<uint32_t>(NetDrainCount), NetDrainMs);
    for (;;) {
        tNetReceived item;
        {
            std::lock_guard lock(Inbox->Lock);
            if (Inbox->Items.empty()) {
                Inbox->Posted = false;
                return;
            }
            if (!budget.Take()) break;
            item = std::move(Inbox->Items.front());
            Inbox->Items.pop_front();
            Inbox->Taken(item);
        }
        // A fault in acting on one message costs that message only.
        try {
            NetReceiveMessage(item.Peer, *item.Message);
        } catch (const std::exception& e) {
            NetReportError("message of type " + std::to_string(item.Message->Type()) + " from peer " +
                               std::to_string(item.Peer) + " failed: " + e.what(),
                           true);
        }
        if (!Inbox->Owner) return;   // the network stopped in the handler
    }
    PostDrain(Inbox);
}

void PostDrain(const std::shared_ptr<tNetInbox>& Inbox) {
    std::weak_ptr<tNetInbox> weak = Inbox;
    MainThreadQueue().Post([weak] {
        auto in = weak.lock();
        if (!in || !in->Owner) return;
        tNetState* before = SelectNetState(in->Owner);
        DrainInbox(in);
        SelectNetState(before);
    });
}

// A connection a configured peer opened to our listener.
struct tIncoming {
    tTcpSocket Socket;
    int32_t Peer = -1;
    uint32_t Serial = 0;
    std::vector<uint8_t> Buffer;
    bool Full = false;   // its share of the inbox was full: dropping
};

// The network thread's work: everything here only moves bytes. Each pass takes at most one
// read from each connection, so a peer that floods does not shut the others out, and the
// thread sleeps in one wait over the listener and every connection while nothing comes.
class tNetThread {
public:
    tNetThread(tNetLink& Link, tNetPeerList& List) : FLink(Link), FList(List) {}

    void Run() {
        while (!FLink.Thread.Terminated()) {
            Accept();
            Connect();
            Flush();
            Watch();
            if (!Read()) Idle();
        }
    }

private:
    void Post(std::function<void()> Call) { PostToNetwork(FLink.Inbox, std::move(Call)); }
    // A peer that keeps sending what is refused must not grow the main thread's queue: past
    // the bound the lines are only counted.
    void Refuse(const std::string& Text) {
        auto& inbox = *FLink.Inbox;
        if (inbox.RefusalsPending.load() >= NetRefusalsPending) {
            ++FUnlogged;
            return;
        }
        ++inbox.RefusalsPending;
        Post([Text, unlogged = std::exchange(FUnlogged, 0), &inbox] {
            --inbox.RefusalsPending;
            if (unlogged > 0) NetReportError(std::to_string(unlogged) + " refusals before this one not logged", true);
            NetReportError(Text, true);
        });
    }

    void Idle() {
        if (FLink.Suspended) {
            // What waits in the sockets stays there until resumed.
            FLink.Thread.Sleep(NetIdleWaitMs);
            return;
        }
        std::vector<const tTcpSocket*> sockets;
        sockets.reserve(FIncoming.size());
        for (const auto& in : FIncoming) sockets.push_back(&in.Socket);
        WaitAnyReadable(&FLink.Listener, sockets, NetIdleWaitMs);
    }

    void Accept() {
        std::string from;
        tTcpSocket s = FLink.Listener.Accept(0, &from);
        if (!s.Active()) return;
        uint32_t address = 0;
        int32_t peer = -1;
        if (ParseIPv4(from, address)) {
            std::lock_guard lock(FList.Lock);
            for (size_t i = 0; i < FList.Peers.size() && peer < 0; ++i)
                if (FList.Peers[i]->Address == address) peer = static_cast<int32_t>(i);
        }
        if (peer < 0) {
            Refuse("connection from " + from + " refused: not a configured peer");
            return;
        }
        // A peer that keeps connecting without closing costs a bounded number of
        // connections: past the bound its oldest goes, with what it left half framed.
        const auto mine = [peer](const tIncoming& in) { return in.Peer == peer; };
        if (static_cast<size_t>(std::count_if(FIncoming.begin(), FIncoming.end(), mine)) >= NetIncomingPerPeer) {
            FIncoming.erase(std::find_if(FIncoming.begin(), FIncoming.end(), mine));
            Refuse("oldest connection from peer " + std::to_string(peer) + " closed: too many");
        }
        FIncoming.push_back({std::move(s), peer, ++FSerial, {}, false});
    }

    // Connects to the listed peers that are not connected, one attempt a second each; the
    // main thread takes the connection in. While a connection waits for it, no other is made
    // to that peer: the peer would keep only its newest few and close the one taken in.
    void Connect() {
        const uint32_t now = GetTickCountMs();
        std::vector<std::tuple<int32_t, uint32_t, uint16_t>> due;
        {
            std::lock_guard lock(FList.Lock);
            FTried.resize(FList.Peers.size(), 0);
            FOffered.resize(FList.Peers.size());
            FGone.resize(FList.Peers.size(), nullptr);
            for (size_t i = 0; i < FList.Peers.size(); ++i) {
                const tNetPeer& p = *FList.Peers[i];
                // Torn down: a connection made later may sit where the closed one was.
                if (!p.Connected) FGone[i] = nullptr;
                if (p.Connected || p.Port == 0 || (FTried[i] != 0 && now - FTried[i] < 1000) || !FOffered[i].expired())
                    continue;
                FTried[i] = now | 1;
                due.emplace_back(static_cast<int32_t>(i), p.Address, p.Port);
            }
        }
        for (auto [index, address, port] : due) {
            auto socket = std::make_shared<tTcpSocket>();
            if (!socket->Connect(DottedAddress(address), port, 200)) continue;
            socket->SetStreamOptions();
            // Expires when the main thread has run (or dropped) the call below.
            FOffered[static_cast<size_t>(index)] = socket;
            // Copied by name: not every compiler captures a structured binding.
            Post([index = index, socket] {
                tNetPeer* peer = NetListItem(index);
                if (!peer || peer->Connected) return;
                {
                    std::lock_guard lock(NetState().PeerList->Lock);
                    peer->Connection = std::make_unique<tTcpSocket>(std::move(*socket));
                    peer->Queue = std::make_unique<std::deque<pNetMessage>>();
                    peer->Connected = true;
                    // A configured peer takes the command and controller broadcasts.
                    peer->Flags |= npCommands;
                    ++NetState().PeerList->ConnectedCount;
                }
                if (NetState().NetworkLog) CallMessageProc("Connected index " + std::to_string(index));
                NetUpdatePeerFlags();
                // The panel shows the peer that came.
                if (!NetState().Changed.Empty()) NetState().Changed.Announce();
            });
        }
    }

    // Finishes the pending writes and writes the queues, under the list's lock.
    void Flush() {
        std::lock_guard lock(FList.Lock);
        for (size_t i = 0; i < FList.Peers.size(); ++i) {
            tNetPeer& p = *FList.Peers[i];
            if (!p.Connected || !p.Connection || !p.Queue) continue;
            while (true) {
                if (!p.Pending) {
                    if (p.Queue->empty()) break;
                    p.Pending = std::move(p.Queue->front());
                    p.Queue->pop_front();
                    p.PendingSent = 0;
                    NetMessageChecksum(*p.Pending);
                }
                const int32_t left = static_cast<int32_t>(p.Pending->Size() - p.PendingSent);
                const int32_t n = p.Connection->Send(p.Pending->Bytes.data() + p.PendingSent, left, 0);
                if (n < 0) {
                    const int32_t index = static_cast<int32_t>(i);
                    Post([index] {
                        NetReportError("NetSendMessage.Send write exception", false);
                        NetDisconnect(index);
                    });
                    break;
                }
                p.PendingSent += static_cast<uint32_t>(n);
                if (p.PendingSent < p.Pending->Size()) break;
                p.Pending.reset();
                p.PendingSent = 0;
            }
        }
    }

    // The connections this console opened carry nothing in, so a peer's close would show only
    // when a later send fails: each pass looks at them, under the list's lock (the main thread
    // tears a peer down under it). What a peer sends on them has no reader and is dropped.
    void Watch() {
        if (FLink.Suspended) return;
        std::vector<int32_t> closed;
        {
            std::lock_guard lock(FList.Lock);
            FGone.resize(FList.Peers.size(), nullptr);
            for (size_t i = 0; i < FList.Peers.size(); ++i) {
                const tNetPeer& p = *FList.Peers[i];
                if (!p.Connected || !p.Connection || FGone[i] == p.Connection.get()) continue;
                const int32_t n = p.Connection->Receive(FChunk.data(), static_cast<int32_t>(FChunk.size()), 0);
                if (n > 0 || (n < 0 && p.Connection->LastError() == WSAEWOULDBLOCK)) continue;
                // Told once: the main thread may take a while to tear it down.
                FGone[i] = p.Connection.get();
                closed.push_back(static_cast<int32_t>(i));
            }
        }
        for (int32_t index : closed)
            Post([index] {
                tNetPeer* peer = NetListItem(index);
                if (!peer || !peer->Connected) return;
                if (NetState().NetworkLog) CallMessageProc("Disconnected index " + std::to_string(index));
                NetDisconnect(index);
            });
    }

    // True when any connection gave bytes.
    bool Read() {
        if (FLink.Suspended) return false;
        bool any = false, got = false;
        if (!FHeld.empty()) {
            std::lock_guard lock(FLink.Inbox->Lock);
            if (!FLink.Suspended) {
                for (auto& item : FHeld) any |= Store(std::move(item), FHeldFull);
                FHeld.clear();
            }
        }
        for (auto it = FIncoming.begin(); it != FIncoming.end();) {
            if (ReadFrom(*it, any, got)) {
                ++it;
            } else {
                it = FIncoming.erase(it);
            }
        }
        if (any) {
            std::lock_guard lock(FLink.Inbox->Lock);
            if (!FLink.Inbox->Posted) {
                FLink.Inbox->Posted = true;
                PostDrain(FLink.Inbox);
            }
        }
        return got;
    }

    // One read; false when the connection is to be dropped.
    bool ReadFrom(tIncoming& In, bool& Any, bool& Got) {
        const int32_t n = In.Socket.Receive(FChunk.data(), static_cast<int32_t>(FChunk.size()), 0);
        if (n == 0) return false;
        if (n < 0) return In.Socket.LastError() == WSAEWOULDBLOCK;
        Got = true;
        In.Buffer.insert(In.Buffer.end(), FChunk.begin(), FChunk.begin() + n);
        return Frame(In, Any);
    }

    // Into the inbox, under its lock; false when it (or the connection's share of it) was
    // full and the message dropped.
    bool Store(tNetReceived Item, bool& Full) {
        auto& inbox = *FLink.Inbox;
        size_t& waiting = inbox.Waiting[Item.Connection];
        if (inbox.Items.size() >= NetInboxCapacity || waiting >= NetInboxShare ||
            inbox.Bytes + Item.Message->Size() > NetInboxBytes) {
            if (waiting == 0) inbox.Waiting.erase(Item.Connection);
            if (!Full) Refuse("receive queue full: messages from peer " + std::to_string(Item.Peer) + " dropped");
            Full = true;
            PostMessageOnce(rqNetQueueFull, 0);
            return false;
        }
        // A flood keeps its share full while the main thread takes a message now and then: it
        // is logged again only once half its share has been worked off.
        if (waiting < NetInboxShare / 2) Full = false;
        ++waiting;
        inbox.Bytes += Item.Message->Size();
        inbox.Items.push_back(std::move(Item));
        return true;
    }

    bool Frame(tIncoming& In, bool& Any) {
        size_t at = 0;
        auto& b = In.Buffer;
        while (b.size() - at >= 4) {
            const uint32_t size = b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
            if (size < 20 || size > NetMaxMessageSize) {
                // Out of step: nothing after this can be framed.
                Refuse("message of " + std::to_string(size) + " bytes from peer " + std::to_string(In.Peer) +
                       " refused; connection closed");
                return false;
            }
            if (b.size() - at < size) break;
            auto m = std::make_unique<tNetMessage>();
            m->Bytes.assign(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + size));
            at += size;
            const uint16_t stored = static_cast<uint16_t>(m->Bytes[size - 2] | m->Bytes[size - 1] << 8);
            NetMessageChecksum(*m);
            if (stored != static_cast<uint16_t>(m->Bytes[size - 2] | m->Bytes[size - 1] << 8)) {
                Refuse("message of type " + std::to_string(m->Type()) + " from peer " + std::to_string(In.Peer) +
                       " refused: checksum");
                continue;
            }
            std::lock_guard lock(FLink.Inbox->Lock);
            // Suspended between the check in Read and here: held back, in order, within the
            // inbox's bound.
            if (FLink.Suspended || !FHeld.empty()) {
                if (FHeld.size() < NetInboxCapacity) FHeld.push_back({In.Peer, In.Serial, std::move(m)});
                else PostMessageOnce(rqNetQueueFull, 0);
                continue;
            }
            Any |= Store({In.Peer, In.Serial, std::move(m)}, In.Full);
        }
        b.erase(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(at));
        return true;
    }

    tNetLink& FLink;
    tNetPeerList& FList;
    std::vector<tIncoming> FIncoming;
    std::vector<uint32_t> FTried;
    std::vector<std::weak_ptr<tTcpSocket>> FOffered;
    // Per peer, the connection whose close was posted (only compared, never used).
    std::vector<const tTcpSocket*> FGone;
    std::deque<tNetReceived> FHeld;
    bool FHeldFull = false;
    uint32_t FSerial = 0;
    uint32_t FUnlogged = 0;
    std::vector<uint8_t> FChunk = std::vector<uint8_t>(NetReadChunk);
};

} // namespace

int32_t NetAddPeer(const std::string& Address, uint16_t Port, const std::string& Name) {
    uint32_t address = 0;
    if (!ParseIPv4(Address, address)) return -1;
    auto& list = NetState().PeerList;
    if (!list) list = std::make_unique<tNetPeerList>();
    std::lock_guard lock(list->Lock);
    if (list->Peers.size() >= 254) return -1;
    auto peer = std::make_unique<tNetPeer>();
    peer->Address = address;
    peer->Port = Port;
    peer->Name = Name.substr(0, 30);
    list->Peers.push_back(std::move(peer));
    return static_cast<int32_t>(list->Peers.size() - 1);
}

bool NetStart(const std::string& Interface, uint16_t Port) {
    auto& s = NetState();
    if (s.Link) return true;
    if (!s.PeerList) s.PeerList = std::make_unique<tNetPeerList>();
    auto link = std::make_shared<tNetLink>();
    if (!link->Listener.Listen(Interface, Port)) {
        NetReportError("cannot listen on port " + std::to_string(Port) + ": " +
                           SocketErrorText(link->Listener.LastError()),
                       false);
        return false;
    }
    link->Inbox->Owner = &s;
    tNetPeerList* list = s.PeerList.get();
    tNetLink* raw = link.get();
    link->Thread.Start([raw, list] { tNetThread(*raw, *list).Run(); });
    s.Link = std::move(link);
    s.NetworkEnabled = true;
    return true;
}

void NetStop() {
    auto& s = NetState();
    s.NetworkEnabled = false;
    s.Link.reset();
    for (int32_t i = 0; s.PeerList && i < static_cast<int32_t>(s.PeerList->Peers.size()); ++i) NetDisconnect(i);
    NetUpdatePeerFlags();
}

uint16_t NetListenPort() {
    const auto& link = NetState().Link;
    return link ? link->Listener.LocalPort() : 0;
}

std::string NetListenAddress() {
    const auto& link = NetState().Link;
    return link ? link->Listener.LocalAddress() : std::string();
}

uint8_t NetReceiveQueueFill() {
    const auto& s = NetState();
    if (!s.Link || !s.NetConnected) return 0;
    std::lock_guard lock(s.Link->Inbox->Lock);
    return static_cast<uint8_t>(std::min<size_t>(255, s.Link->Inbox->Items.size() * 256 / NetInboxCapacity));
}

void NetSuspendReceive() {
    if (const auto& link = NetState().Link) link->Suspended = true;
}

void NetResumeReceive() {
    if (const auto& link = NetState().Link) link->Suspended = false;
}

void NetDropReceived(int32_t Index) {
    const auto& link = NetState().Link;
    if (!link) return;
    std::lock_guard lock(link->Inbox->Lock);
    auto& inbox = *link->Inbox;
    std::erase_if(inbox.Items, [&inbox, Index](const tNetReceived& item) {
        if (item.Peer != Index) return false;
        inbox.Taken(item);
        return true;
    });
}

// ---- Acting on received messages ----

namespace {

void Refused(int32_t Index, const tNetMessage& m, const std::string& Why) {
    NetReportError("message of type " + std::to_string(m.Type()) + " from peer " + std::to_string(Index) +
                       " refused: " + Why,
                   true);
}

uint16_t Word16(const tNetMessage& m, size_t at) { return static_cast<uint16_t>(m.Bytes[at] | m.Bytes[at + 1] << 8); }

// A short string at At that must end before the checksum; false when it does not.
bool ShortStringAt(const tNetMessage& m, size_t& At, std::string& Text) {
    if (m.Size() < 2) return false;
    const size_t end = m.Size() - 2;
    if (At >= end || At + 1 + m.Bytes[At] > end) return false;
    Text.assign(m.Bytes.begin() + static_cast<std::ptrdiff_t>(At + 1),
                m.Bytes.begin() + static_cast<std::ptrdiff_t>(At + 1 + m.Bytes[At]));
    At += 1 + m.Bytes[At];
    return true;
}

// A text or data block: field B is its length and it fills the message.
bool DataOf(const tNetMessage& m, std::string& Data) {
    if (m.Size() < 22 || m.Word(16) != m.Size() - 22) return false;
    Data.assign(m.Bytes.begin() + 20, m.Bytes.end() - 2);
    return true;
}

tController* ControllerOf(const uint8_t* b) {
    tConsole* console = Console();
    if (!console) return nullptr;
    return console->FindControllerID(tControlID::FromBytes(b));
}

// A controller value from a peer, marked so that it is not sent on.
void ApplyControllerValue(tController& c, uint32_t What, float Value) {
    switch (What) {
    case 4: c.ModeInput(static_cast<uint8_t>(std::lround(std::fabs(Value)))); break;
    case 8: c.NullPoint = Value; break;
    default:
        c.Changes |= chNetwork;
        c.SetOutputValue(true, false, Value);
        break;
    }
}

bool ReceiveStatus(int32_t Index, tNetPeer& Peer, const tNetMessage& m) {
    switch (Word16(m, 7)) {
    case 2: {
        if (m.Size() < 34) return false;
        size_t at = 24;
        std::string name, description;
        if (!ShortStringAt(m, at, name) || !ShortStringAt(m, at, description) || at != m.Size() - 2) return false;
        uint64_t bits = 0;
        for (size_t i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(m.Bytes[16 + i]) << (8 * i);
        Peer.FileDate = std::bit_cast<double>(bits);
        Peer.FileName = name.substr(0, 80);
        Peer.SessionName = description.substr(0, 80);
        return true;
    }
    case 3:
        if (m.Size() != 22) return false;
        SetPeerAudioMaster(Index, static_cast<uint8_t>(m.Word(16)));
        return true;
    case 4:
        if (m.Size() != 22 || m.Word(16) > 1) return false;
        Peer.MirroredByPeer = m.Word(16) == 1;
        return true;
    case 5: return m.Word(16) <= 254 && m.Size() == 22 + 4 * m.Word(16);
    case 10:
    case 12: return m.Size() == 22;
    default: return false;
    }
}

bool ReceiveControllers(const tNetMessage& m) {
    if (m.Size() < 18 || (m.Size() - 18) % NetControllerEntrySize != 0) return false;
    if (m.Word(7) == 1) return true;   // meters: shown by the meter bridges that listen
    if (m.Word(7) != 0) return false;
    for (size_t at = 16; at + NetControllerEntrySize <= m.Size() - 2; at += NetControllerEntrySize)
        if (tController* c = ControllerOf(&m.Bytes[at]))
            ApplyControllerValue(*c, Word16(m, at + 6), std::bit_cast<float>(m.Word(at + 8)));
    return true;
}

// State offsets within the transfer state (and, 16 further on, within a FileTransfer).
constexpr size_t tsBlock = 0, tsCount = 4, tsLength = 8, tsKind = 10, tsRequest = 12, tsIdentifier = 14,
                 tsResult = 16, tsName = 22, tsBuffer = 150;

std::string LowerCase(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

uint32_t DeadlineFromNow() {
    const uint32_t d = GetTickCountMs() + NetTransferTimeoutMs;
    return d ? d : 1;
}

// What a session verify carries from offset 16, after the direction byte.
std::vector<uint8_t> SessionDescription() {
    std::vector<uint8_t> d;
    const auto rec = ConsoleMapGlobals().ConsoleRec.ToBytes();
    d.insert(d.end(), rec.begin(), rec.end());
    uint32_t hash = static_cast<uint32_t>(SnapshotList().GetHashTotal()) + SnapshotSetList().GetHashTotal() +
                    NetSessionCalls().MacroListsHashTotal();
    for (size_t i = 0; i < 4; ++i) d.push_back(static_cast<uint8_t>(hash >> (8 * i)));
    std::string racks;
    RackLayoutText(racks);
    for (const std::string& text : {LowerCase(ExtractConsoleFileName(Session().SessionFileName)), Session().SessionTitle, racks}) {
        const size_t n = std::min<size_t>(text.size(), 255);
        d.push_back(static_cast<uint8_t>(n));
        d.insert(d.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
    }
    return d;
}

void ReceiveSessionVerify(int32_t Index, const tNetMessage& m) {
    if (m.Size() < 18 + 1 + 127 + 3 || m.Bytes[16] > 1) return Refused(Index, m, "malformed session verify");
    size_t at = 144;
    std::string name, description, racks;
    if (!ShortStringAt(m, at, name) || !ShortStringAt(m, at, description) || !ShortStringAt(m, at, racks) ||
        at != m.Size() - 2)
        return Refused(Index, m, "length does not match the bytes received");
    const auto own = SessionDescription();
    if (!std::equal(own.begin(), own.end(), m.Bytes.begin() + 17, m.Bytes.end() - 2) || own.size() != m.Size() - 19)
        NetReportError("the session of peer " + std::to_string(Index) + " differs from this console's", false);
    else if (m.Bytes[16] == 0) NetEnableTallies(static_cast<uint16_t>(Index), true);
    else NetSendSessionVerify(Index, 0);
    // Announced when acted on: a panel shows the mirroring it started.
    NetState().Received.Announce(Index, m);
}

// A peer asks for a file from its first block, for the next block of the file we send it, or
// (the block after the last) says that it has the whole file.
void ReceiveFileRequest(int32_t Index, tNetPeer& Peer, const tNetMessage& m) {
    std::string name;
    size_t at = 16;
    if (m.Bytes[9] != 0 || !ShortStringAt(m, at, name) || NetMessageSize(static_cast<uint32_t>(at - 16)) != m.Size())
        return Refused(Index, m, "length does not match the bytes received");
    const uint8_t kind = m.Bytes[8];
    const uint16_t word = Word16(m, 10);
    const uint32_t block = m.Word(12);
    if (kind != nfSession && kind != nfPresets) return Refused(Index, m, "file kind " + std::to_string(kind));
    NetState().Received.Announce(Index, m);
    if (block > 0) {
        tNetTransfer* t = Peer.Transfer.get();
        if (!t || t->Deadline() == 0 || t->Get16(tsKind) != kind || t->Get16(tsRequest) != word ||
            block > std::max<uint32_t>(t->Count(), 1))
            return Refused(Index, m, "block " + std::to_string(block) + " of no transfer");
        if (block < t->Count()) return NetSendFileBlock(Index, kind, word, t->Path, block);
        // The peer has it all.
        t->SetDeadline(0);
        if (tLoadProgress* p = RegisteredLoadProgress()) p->CloseProgressForm();
        return;
    }
    if (name.empty()) return NetHandleFileRequest(Index, kind, word, {});
    // Only a bare name of the kind, inside the projects folder.
    const std::string& folder = NetState().ProjectsFolder;
    if (folder.empty() || !NetBareFileName(name, kind))
        return Refused(Index, m, "file name \"" + name + "\" not served");
    NetHandleFileRequest(Index, kind, word, IncludeTrailingPathDelimiter(folder) + name);
}

// A block of a file a peer sends: checked against the bytes received and against the blocks
// before it, collected, and written (committed) into the projects folder under the bare name
// of the sender's file once complete.
void ReceiveFileTransfer(int32_t Index, tNetPeer& Peer, const tNetMessage& m) {
    const auto field = [&](size_t at) { return m.Word(16 + at); };
    const auto field16 = [&](size_t at) { return Word16(m, 16 + at); };
    if (m.Size() < 18 + tsBuffer) return Refused(Index, m, "short file block");
    const uint32_t block = field(tsBlock), count = field(tsCount), n = field16(tsLength);
    const uint8_t kind = m.Bytes[8];
    if (n > NetBlockSize || m.Size() != 18 + tsBuffer + n) return Refused(Index, m, "block length does not match the bytes received");
    const bool empty = count == 0 && block == 0 && n == 0;
    if (!empty && (block >= count || count > NetMaxTransferBlocks || (block + 1 < count && n != NetBlockSize) ||
                   (block + 1 == count && n == 0)))
        return Refused(Index, m, "block " + std::to_string(block) + " of " + std::to_string(count));
    if (kind != nfSession && kind != nfPresets) return Refused(Index, m, "file kind " + std::to_string(kind));
    const uint16_t word = Word16(m, 10), identifier = field16(tsIdentifier);
    auto& r = Peer.Receiving;
    if (block == 0) {
        std::string name;
        size_t at = 16 + tsName;
        if (m.Bytes[at] > 127 || !ShortStringAt(m, at, name)) return Refused(Index, m, "file name");
        // The sender's path is its own: only the bare name is taken, into our folder.
        const std::string bare = ExtractConsoleFileName(name);
        const std::string& folder = NetState().ProjectsFolder;
        if (folder.empty() || !NetBareFileName(bare, kind))
            return Refused(Index, m, "file name \"" + name + "\" not written");
        r = std::make_unique<tNetReceivedFile>();
        r->Kind = kind;
        r->RequestWord = word;
        r->Identifier = identifier;
        r->Count = count;
        r->Target = IncludeTrailingPathDelimiter(folder) + bare;
    } else if (!r || r->Identifier != identifier || r->Kind != kind || r->Count != count || r->Next != block) {
        return Refused(Index, m, "block " + std::to_string(block) + " out of order");
    }
    NetState().Received.Announce(Index, m);
    r->Data.insert(r->Data.end(), m.Bytes.begin() + 16 + tsBuffer, m.Bytes.begin() + 16 + tsBuffer + n);
    r->Next = block + 1;
    if (r->Next < count) return NetSendFileRequest(Index, kind, word, {}, r->Next);
    const auto done = std::move(r);
    try {
        WriteFileAtomic(done->Target, done->Data.data(), done->Data.size());
        WriteLogLine("Received " + done->Target + " from peer " + std::to_string(Index));
    } catch (const EInOutError& e) {
        NetReportError(std::string("cannot write ") + done->Target + ": " + e.what(), false);
    }
    NetSendFileRequest(Index, kind, word, {}, std::max<uint32_t>(count, 1));
}

} // namespace

bool NetFileTransferActive() {
    const auto& list = NetState().PeerList;
    if (!list) return false;
    return std::any_of(list->Peers.begin(), list->Peers.end(), [](const auto& p) {
        return p->Connected && p->Transfer && p->Transfer->Deadline() != 0;
    });
}

bool NetBareFileName(const std::string& Name, uint8_t Kind) {
    if (Name.empty() || Name == "." || Name == ".." || Name.find_first_of(std::string("/\\\0:", 4)) != std::string::npos)
        return false;
    const std::string ext = LowerCase(ExtractFileExt(Name));
    if (Kind == nfSession) return ext == ".ses" || ext == ".mrdb" || ext == ".mrxs";
    if (Kind == nfPresets) return ext == ".lib" || ext == ".pre";
    return false;
}

void NetSendSessionVerify(int32_t Peer, uint8_t Direction) {
    const auto d = SessionDescription();
    auto m = NewNetMessage(4, static_cast<uint32_t>(1 + d.size()));
    m->SetDestination(static_cast<uint16_t>(Peer));
    m->Bytes[7] = 6;
    m->Bytes[16] = Direction;
    std::copy(d.begin(), d.end(), m->Bytes.begin() + 17);
    if (NetState().NetworkLog) NetLogMessage(m.get(), "NetXmt SessionVerify + SessionFilename");
    NetSendOrFree(std::move(m), 0);
}

void MirroringSwitchCommand(int32_t Index, int32_t Value, bool /*ToNetwork*/) {
    const auto& s = NetState();
    if (!s.NetConnected) return;
    if (Value == -1) Value = s.NetMirrored ? 0 : 1;
    if (Value == 1 || Value == 2) NetSendSessionVerify(Index, Value == 2 ? 1 : 0);
    else if (Value == 0 && s.NetMirrored) NetEnableTallies(NetBroadcast, false);
}

void NetSendFileRequest(int32_t Peer, uint8_t Kind, uint16_t RequestWord, const std::string& Name, uint32_t Block) {
    const std::string name = Name.substr(0, 255);
    auto m = NewNetMessage(4, static_cast<uint32_t>(name.size() + 1));
    m->SetDestination(static_cast<uint16_t>(Peer));
    m->Bytes[7] = 1;
    m->Bytes[8] = Kind;
    m->Bytes[10] = static_cast<uint8_t>(RequestWord);
    m->Bytes[11] = static_cast<uint8_t>(RequestWord >> 8);
    m->SetWord(12, Block);
    m->Bytes[16] = static_cast<uint8_t>(name.size());
    std::copy(name.begin(), name.end(), m->Bytes.begin() + 17);
    if (NetState().NetworkLog) NetLogMessage(m.get(), "NetXmt FileRequest " + name);
    NetSendOrFree(std::move(m), 0);
}

void NetHandleFileRequest(int32_t Peer, uint8_t Kind, uint16_t RequestWord, const std::string& Name) {
    if (NetState().NetworkLog) NetLogMessage(nullptr, std::to_string(RequestWord) + " NetRcv FileRequest " + Name);
    tNetPeer* peer = NetListItem(Peer);
    if (!peer) return;
    if (peer->Transfer && peer->Transfer->Deadline() != 0) {
        FormCalls().ShowWarning(0, "Console Network Error\r\nA file transfer is already in progress");
        return;
    }
    std::string path = Name;
    if (path.empty() && Kind == nfSession) {
        path = Session().SessionFileName;
        if (path.empty() || SaveSessionFile(path, 2) != 0) return;
    } else if (path.empty() && Kind == nfPresets) {
        // The model's presets library, written afresh first.
        path = Globals().PresetsFile;
        if (path.empty() || SavePresetsFile(path) != 0) return;
    }
    NetSendFileBlock(Peer, Kind, RequestWord, path, 0);
}

void NetSendFileBlock(int32_t Peer, uint8_t Kind, uint16_t RequestWord, const std::string& Name, uint32_t Block) {
    tNetPeer* peer = NetListItem(Peer);
    if (!peer) return;
    auto& t = peer->Transfer;
    // Block 0 starts a transfer afresh, so a new file never goes out with an old buffer.
    bool read = Block == 0 || !t || t->Block() != Block;
    if (Block == 0) {
        if (!t) t = std::make_unique<tNetTransfer>();
        static std::minstd_rand random(std::random_device{}());
        t->Bytes.fill(0);
        t->Put16(tsKind, Kind);
        t->Put16(tsRequest, RequestWord);
        t->Put16(tsIdentifier, static_cast<uint16_t>(random() % 65535));
        t->Path = Name;
        const std::string name = Name.substr(0, 127);
        t->Bytes[tsName] = static_cast<uint8_t>(name.size());
        std::copy(name.begin(), name.end(), t->Bytes.begin() + tsName + 1);
        t->SetDeadline(DeadlineFromNow());
    } else if (!t) {
        return;
    }
    uint16_t result = 0;
    if (read) {
        try {
            TFileStream f(t->Path, fmOpenRead);
            const int64_t size = f.GetSize();
            f.Seek(static_cast<int64_t>(Block) * NetBlockSize, TSeekOrigin::soBeginning);
            if (Block == 0) {
                t->Put32(tsCount, static_cast<uint32_t>((size + NetBlockSize - 1) / NetBlockSize));
                std::string caption;
                const std::string ext = LowerCase(ExtractFileExt(t->Path));
                if (Kind != nfSession) caption = "Transferring session " + t->Path + " to " + peer->Name;
                else if (ext == ".mrdb" || ext == ".mrxs") caption = "Transferring Waves session to " + peer->Name;
                else caption = "Transferring session to " + peer->Name;
                if (tLoadProgress* p = RegisteredLoadProgress()) p->ShowProgressForm(caption, t->Count());
            }
            const int32_t n = f.Read(t->Bytes.data() + tsBuffer, static_cast<int32_t>(NetBlockSize));
            t->Put16(tsLength, static_cast<uint16_t>(std::max(n, 0)));
        } catch (const EInOutError& e) {
            result = 2;
            NetReportError(std::string("cannot read ") + t->Path + ": " + e.what(), true);
        }
        t->Put16(tsResult, result);
    }
    if (result == 0) {
        t->Put32(tsBlock, Block);
        const uint16_t n = t->Length();
        auto m = NewNetMessage(4, tsBuffer + n);
        m->SetDestination(static_cast<uint16_t>(Peer));
        m->Bytes[7] = 2;
        m->Bytes[8] = Kind;
        m->Bytes[10] = static_cast<uint8_t>(RequestWord);
        m->Bytes[11] = static_cast<uint8_t>(RequestWord >> 8);
        std::copy_n(t->Bytes.begin(), tsBuffer + n, m->Bytes.begin() + 16);
        if (NetState().NetworkLog) NetLogMessage(m.get(), "NetXmt FileTransfer " + Name);
        NetSendOrFree(std::move(m), 0);
        if (tLoadProgress* p = RegisteredLoadProgress()) p->UpdatePosition(Block);
    }
    t->SetDeadline(DeadlineFromNow());
}

void NetReceiveMessage(int32_t Index, const tNetMessage& m) {
    // Every field read below lies within the header the framing guarantees.
    if (m.Size() < 20 || m.Word(0) != m.Size()) {
        NetReportError("message of " + std::to_string(m.Size()) + " bytes from peer " + std::to_string(Index) +
                           " refused: size does not match the bytes received",
                       true);
        return;
    }
    tNetPeer* peer = NetListItem(Index);
    if (!peer) {
        Refused(Index, m, "not a configured peer");
        return;
    }
    if (NetState().NetworkLog) NetLogMessage(&m, "NetRcv");
    std::string text;
    switch (m.Type()) {
    case 0:
        if (!ReceiveStatus(Index, *peer, m)) return Refused(Index, m, "malformed status");
        break;
    case 1:
    case 10:
    case 11:
        if (m.Size() != 22 || m.Bytes[9] != 0) return Refused(Index, m, "malformed command");
        NetState().Received.Announce(Index, m);
        if (IsNetMonitorSection(Word16(m, 10))) {
            NetMonitorCalls().ReceiveMonitorCommand(Word16(m, 10), Word16(m, 7), static_cast<int32_t>(m.Word(12)),
                                                    static_cast<int32_t>(m.Word(16)));
            return;
        }
        {
            const tCommandSourceScope fromPeer(tCommandSource::Peer);
            CommandList().Execute(Word16(m, 10), Word16(m, 7), static_cast<int32_t>(m.Word(12)),
                                  static_cast<int32_t>(m.Word(16)), false);
        }
        return;
    case 2:
    case 3:
    case 13:
        if (m.Bytes[9] != 0 || !DataOf(m, text)) return Refused(Index, m, "length does not match the bytes received");
        NetState().Received.Announce(Index, m);
        if (IsNetMonitorSection(Word16(m, 10))) {
            NetMonitorCalls().ReceiveMonitorCommandText(Word16(m, 10), Word16(m, 7), static_cast<int32_t>(m.Word(12)), text);
            return;
        }
        {
            const tCommandSourceScope fromPeer(tCommandSource::Peer);
            CommandList().ExecuteText(Word16(m, 10), Word16(m, 7), static_cast<int32_t>(m.Word(12)), text, false);
        }
        return;
    case 8: {
        tController* c = ControllerOf(&m.Bytes[7]);
        // A string controller's text (also of one this console does not have): its value is
        // shown, not set, here.
        if ((c && c->Lib && c->Lib->DataType == 4) || m.Size() != 22) {
            if (!DataOf(m, text)) return Refused(Index, m, "length does not match the bytes received");
            break;
        }
        NetState().Received.Announce(Index, m);
        if (c) ApplyControllerValue(*c, m.Word(12), std::bit_cast<float>(m.Word(16)));
        return;
    }
    case 9:
        if (!ReceiveControllers(m)) return Refused(Index, m, "malformed controller entries");
        break;
    case 4:
        switch (m.Bytes[7]) {
        case 1: return ReceiveFileRequest(Index, *peer, m);
        case 6: return ReceiveSessionVerify(Index, m);
        case 2: return ReceiveFileTransfer(Index, *peer, m);
        default: return Refused(Index, m, "unknown file message");
        }
    default: return Refused(Index, m, "unknown type");
    }
    NetState().Received.Announce(Index, m);
}

// ---- Session transfer ----

uint32_t tNetTransfer::Get32(size_t at) const {
    return Bytes[at] | Bytes[at + 1] << 8 | Bytes[at + 2] << 16 | static_cast<uint32_t>(Bytes[at + 3]) << 24;
}
uint16_t tNetTransfer::Get16(size_t at) const { return static_cast<uint16_t>(Bytes[at] | Bytes[at + 1] << 8); }
void tNetTransfer::Put32(size_t at, uint32_t v) {
    for (size_t i = 0; i < 4; ++i) Bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void tNetTransfer::Put16(size_t at, uint16_t v) {
    Bytes[at] = static_cast<uint8_t>(v);
    Bytes[at + 1] = static_cast<uint8_t>(v >> 8);
}

} // namespace zx
