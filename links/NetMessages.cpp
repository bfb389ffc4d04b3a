/*
 * Builds the console network's binary messages and routes each one to a single peer or, as
 * separate copies, to the connected peers whose flags accept it. The typed senders fill a zeroed
 * record from NewNetMessage and hand it to NetSendMessage, which holds the peer list's lock while
 * each copy is checksummed and then written, kept as a partial write, or queued. Meter entries and
 * batched controller changes first collect in buffers of the current tNetState and leave as one
 * message each. Broadcasts depend on summary flags that NetUpdatePeerFlags derives from the peers,
 * so it has to run after a peer's flags change. A failed write disconnects the peer from inside
 * the send.
 */
#include "links/NetMessages.h"

#include <bit>
#include <cmath>
#include <new>
#include <utility>

#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/ControllerTexts.h"
#include "foundation/ModuleLibrary.h"
#include "foundation/SessionState.h"
#include "foundation/SharedState.h"
#include "links/ServiceLinkCalls.h"
#include "links/LocalIOInterface.h"
#include "platform/Files.h"
#include "foundation/FiFo.h"
#include "foundation/IOServices.h"
#include "foundation/LogFile.h"
#include "foundation/RTControls.h"
#include "links/Metering.h"
#include "links/NetCon.h"
#include "platform/Exceptions.h"
#include "platform/MessageProc.h"
#include "platform/UnitState.h"

namespace zx {

namespace {

// Stores the low byte first, so 0x1234 becomes 34 12; the caller guarantees two bytes at b.
void PutWord16(uint8_t* b, uint16_t v) {
    b[0] = static_cast<uint8_t>(v);
    b[1] = static_cast<uint8_t>(v >> 8);
}

// Writes what it can of the peer's message; the peer is disconnected on a failed write.
void NetSendToPeer(pNetMessage Message) {
    // The sum covers the destination bytes, so it is taken here, once the destination is final;
    // each broadcast copy gets its own.
    NetMessageChecksum(*Message);
    const int32_t index = Message->Destination();
    tNetPeer* peer = NetListItem(index);
    if (!peer || !peer->Queue) return;
    int32_t written = 0;
    // A direct write is tried only when nothing is pending or queued; otherwise this message would
    // overtake older ones, or land in the middle of a half-written one.
    const bool attempted = !peer->Pending && peer->Queue->empty() && peer->Connection && peer->Connected;
    if (attempted) {
        written = peer->Connection->Send(Message->Bytes.data(), static_cast<int32_t>(Message->Size()), 0);
        if (written < 0) {
            written = 0;
            NetReportError("NetSendMessage.Send write exception", false);
            // Takes the list lock again while NetSendMessage holds it, which works because the
            // mutex is recursive. It also resets the queue, so the queue test below must look
            // again.
            NetDisconnect(index);
        }
    }
    if (attempted && NetState().NetworkLog)
        CallMessageProc("NetSendMessage " + std::to_string(written) + " of " + std::to_string(Message->Size()));
    // A complete write ends here and the message is freed on return; zero bytes written falls
    // through to the queue.
    if (static_cast<uint32_t>(written) == Message->Size()) return;
    // The rest of a started message has to follow before anything else, so it is kept apart from
    // the queue with the count already sent: 5 of 22 bytes written gives PendingSent 5.
    if (written > 0) {
        peer->Pending = std::move(Message);
        peer->PendingSent = static_cast<uint32_t>(written);
        return;
    }
    // A peer disconnected by the failed write has no queue left.
    if (!peer->Queue || peer->Queue->size() >= NetPeerQueueCapacity) {
        // The message is dropped here; only the notice tells of it.
        PostMessageOnce(rqNetQueueFull, 0);
        return;
    }
    peer->Queue->push_back(std::move(Message));
}

} // namespace

// Reads four bytes, lowest first; Offset + 4 must not exceed the size. The top byte is widened to
// unsigned before its shift, because a value of 128 or more shifted by 24 would not fit a signed
// int.
uint32_t tNetMessage::Word(size_t Offset) const {
    return Bytes[Offset] | (Bytes[Offset + 1] << 8) | (Bytes[Offset + 2] << 16) | (static_cast<uint32_t>(Bytes[Offset + 3]) << 24);
}

void tNetMessage::SetWord(size_t Offset, uint32_t Value) {
    for (size_t i = 0; i < 4; ++i) Bytes[Offset + i] = static_cast<uint8_t>(Value >> (8 * i));
}

namespace {

// Built on first use, so it does not depend on the order in which static objects are initialised.
// The pointer is returned by reference so that ResetNetMessages can replace the state.
std::unique_ptr<tNetState>& ProgramNetState() {
    static std::unique_ptr<tNetState> s = std::make_unique<tNetState>();
    return s;
}

// Null selects the program's own state.
tNetState* CurrentNetState = nullptr;

} // namespace

// Defined here and not in the header because the header only forward-declares types that the peer
// and the state own through smart pointers, and unique_ptr needs the complete type to destroy its
// object.
tNetPeer::tNetPeer() = default;
tNetPeer::~tNetPeer() = default;
tNetState::tNetState() = default;
tNetState::~tNetState() {
    // The network thread goes before the peers it writes to.
    Link.reset();
}

tNetState& NetState() { return CurrentNetState ? *CurrentNetState : *ProgramNetState(); }

// Does not take ownership: State must outlive its selection, and the caller can pass the returned
// pointer back to restore the earlier one.
tNetState* SelectNetState(tNetState* State) { return std::exchange(CurrentNetState, State); }

void ResetNetMessages() {
    // The selection is dropped first so that NetState() leads to the fresh state. References
    // obtained from the program's state before the reset are invalid afterwards.
    CurrentNetState = nullptr;
    ProgramNetState() = std::make_unique<tNetState>();
}

// The 18 are the 16 bytes before field B and the 2 checksum bytes. Length 4 gives 22 bytes, with
// field B at 16 to 19 and the checksum at 20 and 21; length 0 gives 18, raised to 20.
uint32_t NetMessageSize(uint32_t DataLength) { return std::max<uint32_t>(DataLength + 18, 20); }

pNetMessage NewNetMessage(uint8_t Type, uint32_t DataLength) {
    auto m = std::make_unique<tNetMessage>();
    m->Bytes.assign(NetMessageSize(DataLength), 0);
    // The size is recorded once here, so Bytes must not be resized afterwards.
    m->SetWord(0, m->Size());
    m->SetDestination(NetBroadcast);
    m->Bytes[6] = Type;
    return m;
}

void NetMessageChecksum(tNetMessage& Message) {
    const uint32_t size = Message.Size();
    uint16_t sum = 0;
    // The last two bytes are left out of the sum, so running it again on an unchanged message
    // gives the same result. The sum wraps at 65536.
    for (uint32_t i = 0; i + 2 < size; ++i) sum = static_cast<uint16_t>(sum + Message.Bytes[i]);
    PutWord16(&Message.Bytes[size - 2], sum);
}

bool NetPeerAccepts(const tNetPeer& Peer, uint8_t SendClass) {
    // Flags has eight bits, so a class above 7 has no bit to match.
    if (SendClass > 7) return false;
    // Class 1 (commands and controller values) needs bit 0 only, which a configured peer has
    // from its connection on: bit 1 would shut it out until it is mirrored.
    const unsigned bit = SendClass == 1 ? npCommands : 1u << SendClass;
    if (!(Peer.Flags & bit)) return false;
    // Classes from 2 up need the mirrored bit as well as their own: class 6 passes only with both
    // npMetersRequested (0x40) and npMirrored set.
    return SendClass < 2 || (Peer.Flags & npMirrored);
}

// The pointer is borrowed from the list and no lock is taken here, so it must not be kept beyond
// the life of the list.
tNetPeer* NetListItem(int32_t Index) {
    auto& list = NetState().PeerList;
    if (!list || Index < 0 || Index >= static_cast<int32_t>(list->Peers.size())) return nullptr;
    return list->Peers[static_cast<size_t>(Index)].get();
}

void NetSendMessage(pNetMessage Message, uint8_t SendClass) {
    auto& list = NetState().PeerList;
    if (!list || !Message) return;
    // Held for the whole routing, so the list and the queues cannot change between two copies of
    // one broadcast.
    std::lock_guard lock(list->Lock);
    // A message for a single peer goes out without a look at its send class or at the peer's
    // flags.
    if (Message->Destination() < NetBroadcast) {
        NetSendToPeer(std::move(Message));
        return;
    }
    for (size_t i = 0; i < list->Peers.size(); ++i) {
        const tNetPeer& peer = *list->Peers[i];
        if (!peer.Connected) continue;
        // Type 0, the status messages, reaches every connected peer whatever class it was given.
        if (Message->Type() != 0 && !NetPeerAccepts(peer, SendClass)) continue;
        pNetMessage copy;
        try {
            // Each peer needs its own copy, since the destination and the checksum differ and the
            // copy may stay in that peer's queue.
            copy = std::make_unique<tNetMessage>(*Message);
        } catch (const std::bad_alloc&) {
            break;
        }
        copy->SetDestination(static_cast<uint16_t>(i));
        NetSendToPeer(std::move(copy));
    }
}

// With the network disabled the message is simply destroyed when this returns, so callers hand it
// over in either case.
void NetSendOrFree(pNetMessage Message, uint8_t SendClass) {
    if (NetState().NetworkEnabled) NetSendMessage(std::move(Message), SendClass);
}

namespace {

// The caller holds the list lock and has checked that the peer is connected; otherwise
// ConnectedCount would be lowered twice. The slot itself stays with its address and names, so the
// indexes of the other peers, which serve as destinations, do not shift.
void TearDownPeer(tNetState& s, tNetPeer* peer, int32_t Index) {
    peer->Connected = false;
    if (s.NetworkLog) CallMessageProc("Disconnect index " + std::to_string(Index));
    peer->Connection.reset();
    peer->MirroredByPeer = false;
    peer->Queue.reset();
    peer->Pending.reset();
    peer->PendingSent = 0;
    peer->AudioMaster = 0;
    peer->Flags = 0;
    peer->Status.fill(0);
    // A file half received is not written.
    peer->Receiving.reset();
    --s.PeerList->ConnectedCount;
}

} // namespace

// Receiving is suspended around the teardown and the removal of received messages, and must be
// resumed on every path. For a peer that is absent or already disconnected only the received
// messages are dropped, so a repeated call does not disturb the count.
void NetDisconnect(int32_t Index) {
    auto& s = NetState();
    tNetPeer* peer = NetListItem(Index);
    NetSuspendReceive();
    // Remembered beforehand because the teardown clears Connected, and the announcement at the end
    // still depends on it.
    const bool wasConnected = peer && peer->Connected;
    if (wasConnected) {
        std::lock_guard lock(s.PeerList->Lock);
        TearDownPeer(s, peer, Index);
    }
    // What the peer sent and is not yet acted on goes with it; the other peers' messages stay.
    NetDropReceived(Index);
    NetResumeReceive();
    // The panel shows the peer gone.
    if (wasConnected && !s.Changed.Empty()) s.Changed.Announce();
}

// A quiet error goes only to the log; any other also replaces LastError, so only the newest text
// is kept.
void NetReportError(const std::string& Text, bool Quiet) {
    auto& s = NetState();
    if (!Quiet) {
        s.LastError = Text;
        s.ErrorPending = true;
    }
    WriteLogLine("*** Network Error: " + Text);
}

void NetLogMessage(const tNetMessage* Message, const std::string& Caption) {
    if (!Message) {
        SendDebugText(Caption);
        return;
    }
    const auto& b = Message->Bytes;
    // Reading at 16 needs 20 bytes, which the minimum size of NetMessageSize provides.
    const uint32_t fieldB = Message->Word(16);
    // The code bytes are printed from 11 down to 7, so little-endian words read as ordinary hex
    // numbers. Field B appears both as hex and as a float because controller messages carry float
    // bits there.
    const std::string line =
        FormatText("%.2x  %.6d  %.2x  %.2x %.2x %.2x %.2x %.2x  %.8x (%8f)   ", Message->Destination(),
                   static_cast<int>(Message->Size()), b[6], b[11], b[10], b[9], b[8], b[7], fieldB,
                   static_cast<double>(std::bit_cast<float>(fieldB))) +
        Caption;
    SendDebugText(line.substr(0, 255));
}

bool NetIsPartnerPeer(int32_t Index) {
    const tNetPeer* peer = NetListItem(Index);
    if (!peer) return false;
    const auto& io = IOServices();
    // In an Optocore loop the own side comes from the loop's ID, otherwise from the configured
    // NetworkID.
    const uint8_t side = io.OptocoreLoop ? io.OptocoreOwnID[0] : NetState().NetworkID;
    // Flipping the lowest bit turns engine 0 into 1 and 1 into 0. Whether the peer is connected is
    // not tested here.
    return peer->EngineSide == (side ^ 1);
}

int32_t NetFirstReadyPeer() {
    const auto& list = NetState().PeerList;
    if (!list) return -1;
    for (int32_t i = 0; i < static_cast<int32_t>(list->Peers.size()); ++i)
        if (NetIsPartnerPeer(i)) return i;
    return -1;
}

void NetAddMeter(const tController& Meter) {
    auto& s = NetState();
    // Entries beyond the buffer's 512 are ignored until NetSendMeters empties it.
    if (s.MeterCount >= NetMeterEntries) return;
    uint8_t* e = &s.MeterBuffer[static_cast<size_t>(s.MeterCount) * NetMeterEntrySize];
    // The buffer is reused, so the bytes that neither the ID nor the two values cover would
    // otherwise keep an older entry's contents.
    std::fill(e, e + NetMeterEntrySize, 0);
    const auto id = Meter.ID.ToBytes();
    std::copy(id.begin(), id.end(), e);
    const auto rounded = [](float v) { return static_cast<uint16_t>(std::lround(v)); };
    uint16_t first = rounded(Meter.RestoreValue), second = rounded(Meter.OutputValue);
    // By default the restore value goes first and the output value second, both rounded. Kind 11
    // becomes an on/off value, so an output of 0.3 is sent as 255 where rounding would give 0;
    // kind 9 sends the pair in reverse order.
    switch (tDMAList::MeterKind(Meter)) {
    case 11:
        first = 0;
        second = Meter.OutputValue != 0 ? 255 : 0;
        break;
    case 9: std::swap(first, second); break;
    default: break;
    }
    PutWord16(e + 8, first);
    PutWord16(e + 10, second);
    ++s.MeterCount;
}

bool NetSendMeters() {
    auto& s = NetState();
    if (!IOServices().AudioMaster) {
        auto& list = s.PeerList;
        for (int32_t i = 0; list && i < static_cast<int32_t>(list->Peers.size()); ++i)
            if (NetIsPartnerPeer(i) && (list->Peers[static_cast<size_t>(i)]->Flags & npMirrored)) {
                // When this console is not the audio master and its partner is mirrored, the
                // collected meters are discarded, so the call reports that nothing was sent.
                s.MeterCount = 0;
                break;
            }
    }
    if (s.MeterCount == 0) return false;
    auto m = NewNetMessage(9, static_cast<uint32_t>(s.MeterCount) * NetMeterEntrySize);
    // Controller batches are type 9 too but leave these bytes zero, so the 1 marks the entries as
    // meters.
    m->SetWord(7, 1);
    std::copy_n(s.MeterBuffer.begin(), static_cast<size_t>(s.MeterCount) * NetMeterEntrySize, m->Bytes.begin() + 16);
    if (s.NetworkLog) NetLogMessage(m.get(), "NetXmt Meters");
    s.MeterCount = 0;
    NetSendMessage(std::move(m), 6);
    s.SendAllMeters = false;
    // Cleared only after the send, because class 6 is accepted through this very bit. Each peer
    // gets one meter message per request and then has to be marked again.
    if (s.PeerList)
        for (auto& peer : s.PeerList->Peers) peer->Flags = static_cast<uint8_t>(peer->Flags & ~npMetersRequested);
    return true;
}

void NetSendValue(uint16_t Destination, uint8_t Type, uint8_t SendClass, uint32_t FieldB, uint32_t FieldA,
                  uint16_t Word7, uint16_t Word10) {
    if (!NetState().NetworkEnabled) return;
    auto m = NewNetMessage(Type, 4);
    m->SetDestination(Destination);
    PutWord16(&m->Bytes[7], Word7);
    PutWord16(&m->Bytes[10], Word10);
    m->SetWord(12, FieldA);
    m->SetWord(16, FieldB);
    NetSendMessage(std::move(m), SendClass);
}

// The extra 4 bytes of length are field B, which holds the data length. Ten data bytes make a
// 32-byte message: data at 20 to 29, checksum at 30 and 31.
void NetSendData(uint16_t Destination, uint8_t Type, uint8_t SendClass, std::span<const uint8_t> Data,
                 uint32_t FieldA, uint16_t Word7, uint16_t Word10) {
    if (!NetState().NetworkEnabled) return;
    auto m = NewNetMessage(Type, static_cast<uint32_t>(Data.size()) + 4);
    m->SetDestination(Destination);
    PutWord16(&m->Bytes[7], Word7);
    PutWord16(&m->Bytes[10], Word10);
    m->SetWord(12, FieldA);
    m->SetWord(16, static_cast<uint32_t>(Data.size()));
    std::copy(Data.begin(), Data.end(), m->Bytes.begin() + 20);
    NetSendMessage(std::move(m), SendClass);
}

// No terminating zero is sent; the receiver has the length from field B.
void NetSendText(uint16_t Destination, uint8_t Type, uint8_t SendClass, const std::string& Text, uint32_t FieldA,
                 uint16_t Word7, uint16_t Word10) {
    NetSendData(Destination, Type, SendClass,
                std::span(reinterpret_cast<const uint8_t*>(Text.data()), Text.size()), FieldA, Word7, Word10);
}

void NetSendControl(uint16_t Destination, uint8_t Type, uint8_t SendClass, uint32_t FieldB, uint32_t FieldA,
                    const tControlID& ID) {
    if (!NetState().NetworkEnabled) return;
    auto m = NewNetMessage(Type, 4);
    m->SetDestination(Destination);
    const auto id = ID.ToBytes();
    // The ID takes the place of the two code words that NetSendValue writes at 7 and 10.
    std::copy(id.begin(), id.end(), m->Bytes.begin() + 7);
    m->SetWord(12, FieldA);
    m->SetWord(16, FieldB);
    NetSendMessage(std::move(m), SendClass);
}

// The first match wins, connected or not.
int32_t FindPeerByIP(uint32_t Address) {
    const auto& list = NetState().PeerList;
    if (!list) return -1;
    for (size_t i = 0; i < list->Peers.size(); ++i)
        if (list->Peers[i]->Address == Address) return static_cast<int32_t>(i);
    return -1;
}

uint8_t NetPeersMaxState() {
    auto& list = NetState().PeerList;
    if (!list) return 0;
    std::lock_guard lock(list->Lock);
    size_t most = 0;
    for (const auto& peer : list->Peers)
        if (peer->Queue) most = std::max(most, peer->Queue->size());
    // 512 queued messages give 128; a full queue of 1024 would give 256, which does not fit the
    // byte and is capped at 255. A partly written message in Pending is not counted.
    return static_cast<uint8_t>(std::min<size_t>(255, most * 256 / NetPeerQueueCapacity));
}

uint8_t NetPeerQueueFill(int32_t Index) {
    auto& list = NetState().PeerList;
    if (!list) return 0;
    std::lock_guard lock(list->Lock);
    // The index is tested under the lock, since the connection side may change the list.
    if (Index < 0 || Index >= static_cast<int32_t>(list->Peers.size())) return 0;
    const auto& queue = list->Peers[static_cast<size_t>(Index)]->Queue;
    return static_cast<uint8_t>(std::min<size_t>(255, queue ? queue->size() * 256 / NetPeerQueueCapacity : 0));
}

bool NetPartnerMirrored() {
    const auto& list = NetState().PeerList;
    for (int32_t i = 0; list && i < static_cast<int32_t>(list->Peers.size()); ++i)
        if (NetIsPartnerPeer(i) && (list->Peers[static_cast<size_t>(i)]->Flags & npMirrored)) return true;
    return false;
}

// Condenses the flags of the connected peers into the state's summary, which the broadcast
// functions read in place of the peers. A change to a peer's flags therefore has no effect on them
// until this runs.
void NetUpdatePeerFlags() {
    auto& s = NetState();
    int32_t all = 0, mirrored = 0, meters = 0, counted = 0;
    if (s.PeerList)
        for (const auto& peer : s.PeerList->Peers) {
            if (!peer->Connected) continue;
            ++all;
            mirrored += (peer->Flags & npMirrored) != 0;
            meters += (peer->Flags & npWantsMeters) != 0;
            counted += (peer->Flags & npCounted) != 0;
        }
    s.NetConnected = all > 0;
    s.NetMirrored = mirrored > 0;
    s.NetMetersWanted = meters > 0 && !s.Remote;
    s.NetCounted = counted > 0;
    // Losing the last mirrored peer also ends the restore mode and, on a remote, clears its
    // meters.
    if (mirrored == 0) NetClearMirrorState();
    ServiceLinkCalls().PeerStatesRefreshed();
}

void NetClearMirrorState() {
    auto& s = NetState();
    s.NetMirrored = false;
    s.MirrorRestore = false;
    if (s.Remote) DMAList().ClearMeters();
}

void SetPeerAudioMaster(int32_t Index, uint8_t Value) {
    if (tNetPeer* peer = NetListItem(Index)) peer->AudioMaster = Value;
}

// Leaves the summary flags as they are; NetEnableTallies refreshes them after its last call.
void NetUnmirrorPeer(int32_t Index) {
    if (tNetPeer* peer = NetListItem(Index)) peer->Flags = static_cast<uint8_t>(peer->Flags & ~npMirrored);
}

void NetEnableTallies(uint16_t Destination, bool Enable) {
    auto& s = NetState();
    if (s.NetworkLog) NetLogMessage(nullptr, "send EnableTallies = " + std::to_string(Enable ? 1 : 0));
    // Code 4 in the first word marks this status message, with the on/off value in field B.
    NetSendValue(Destination, 0, 0, Enable ? 1 : 0, 0, 4, 0);
    if (Enable) {
        if (tNetPeer* peer = NetListItem(Destination)) {
            peer->Flags |= npMirrored;
            if (!s.Remote && (peer->Flags & npWantsMeters)) {
                // This bit opens class 6 for the peer, so the meters requested on the next line
                // can reach it.
                peer->Flags |= npMetersRequested;
                DMAList().RequestAllNetworkMeters();
            }
        }
        // Broadcasts go out from now on, not only after the next update of the flags.
        NetUpdatePeerFlags();
        return;
    }
    // 255 is no list index, so a broadcast has to visit the peers one by one.
    if (Destination == NetBroadcast) {
        for (int32_t i = 0; s.PeerList && i < static_cast<int32_t>(s.PeerList->Peers.size()); ++i) NetUnmirrorPeer(i);
    } else {
        NetUnmirrorPeer(Destination);
    }
    NetUpdatePeerFlags();
    // Sent after the bits are cleared, so the list of addresses no longer names the released
    // peers.
    NetSendMirroredStatus();
}

namespace {

// Writes a length byte and then the characters, and moves the position past both: "abc" at 24
// fills 24 to 27 and leaves 28. The buffer must already be large enough.
void PutShortString(std::vector<uint8_t>& b, size_t& at, const std::string& Text) {
    const size_t n = std::min<size_t>(Text.size(), 255);
    b[at++] = static_cast<uint8_t>(n);
    std::copy_n(Text.begin(), n, b.begin() + static_cast<std::ptrdiff_t>(at));
    at += n;
}

} // namespace

void NetSendFileStatus() {
    auto& s = NetState();
    const auto& session = Session();
    // Cut to 255 before the message is sized, so the size agrees with what PutShortString writes.
    const std::string name = session.SessionFileName.substr(0, 255), description = session.SessionTitle.substr(0, 255);
    // The 8 is the file date and each 1 a length byte. A name of 10 and a title of 5 characters
    // give length 25 and size 43; the strings end at 40, just before the checksum at 41.
    auto m = NewNetMessage(0, static_cast<uint32_t>(name.size() + 1 + description.size() + 1 + 8));
    m->Bytes[7] = 2;
    PutWord16(&m->Bytes[10], Shared().ProgramBuild);
    const double date = FileDateOf(session.SessionFileName);
    // The date travels as the raw bits of the double, lowest byte first, in bytes 16 to 23.
    const auto dateBits = std::bit_cast<uint64_t>(date);
    for (size_t i = 0; i < 8; ++i) m->Bytes[16 + i] = static_cast<uint8_t>(dateBits >> (8 * i));
    size_t at = 24;
    PutShortString(m->Bytes, at, name);
    PutShortString(m->Bytes, at, description);
    if (s.NetworkLog) NetLogMessage(m.get(), "NetXmt FileStatus");
    NetSendOrFree(std::move(m), 0);
}

void NetSendAudioMasterStatus(uint8_t Value) { NetSendValue(NetBroadcast, 0, 0, Value, 0, 3, 0); }

void NetSendMirroredStatus() {
    auto& s = NetState();
    // Collected first because their number decides the message size. Two peers give length 12 and
    // 30 bytes, with addresses at 20 and 24; with none, a count of 0 is still sent.
    std::vector<uint32_t> addresses;
    if (s.PeerList)
        for (const auto& peer : s.PeerList->Peers)
            if (peer->Connected && (peer->Flags & npMirrored)) addresses.push_back(peer->Address);
    auto m = NewNetMessage(0, static_cast<uint32_t>(4 * addresses.size() + 4));
    m->Bytes[7] = 5;
    m->SetWord(12, s.MirroringMode);
    m->SetWord(16, static_cast<uint32_t>(addresses.size()));
    for (size_t i = 0; i < addresses.size(); ++i) m->SetWord(20 + 4 * i, addresses[i]);
    if (s.NetworkLog) NetLogMessage(m.get(), "NetXmt MirroredStatus");
    NetSendOrFree(std::move(m), 0);
}

void NetSendOptocoreLockState(uint32_t LockWords) {
    auto m = NewNetMessage(0, 4);
    m->Bytes[7] = 10;
    m->SetWord(16, LockWords);
    if (NetState().NetworkLog) NetLogMessage(m.get(), "NetXmt OptocoreLockState");
    // Being type 0, it reaches every connected peer, and the class does not narrow that.
    NetSendOrFree(std::move(m), 2);
}

void NetSendRoutingNotice(uint8_t Value) { NetSendValue(NetBroadcast, 0, 0, Value, 0, 12, 0); }

// ---- Command and controller broadcasts ----

namespace {

// Common gate of the plain command broadcasts: some connected peer is mirrored and the mode is not
// One Way.
bool NetCommandsGo() { return NetState().NetMirrored && NetState().MirroringMode != 3; }

uint32_t FloatBits(float v) { return std::bit_cast<uint32_t>(v); }

} // namespace

// In the message the SubID comes first, at byte 7, and the ID second, at byte 10; Index is field A
// and Value field B. The data and text forms keep this order and differ in type, 2 and 3, and in
// field B, which holds the length.
void NetBroadcastCommand(uint16_t ID, uint16_t SubID, int32_t Index, int32_t Value) {
    if (NetCommandsGo()) NetSendValue(NetBroadcast, 1, 1, static_cast<uint32_t>(Value), static_cast<uint32_t>(Index), SubID, ID);
}

void NetBroadcastCommandData(uint16_t ID, uint16_t SubID, int32_t Index, std::span<const uint8_t> Data) {
    if (NetCommandsGo()) NetSendData(NetBroadcast, 2, 1, Data, static_cast<uint32_t>(Index), SubID, ID);
}

void NetBroadcastCommandText(uint16_t ID, uint16_t SubID, int32_t Index, const std::string& Text) {
    if (NetCommandsGo()) NetSendText(NetBroadcast, 3, 1, Text, static_cast<uint32_t>(Index), SubID, ID);
}

// Same message as NetBroadcastCommand but in class 2, so only mirrored peers with npWantsMeters
// set receive it.
void NetBroadcastCommandLoop2(uint16_t ID, uint16_t SubID, int32_t Index, int32_t Value) {
    if (NetCommandsGo()) NetSendValue(NetBroadcast, 1, 2, static_cast<uint32_t>(Value), static_cast<uint32_t>(Index), SubID, ID);
}

void NetBroadcastMirrorCommand(uint16_t ID, uint16_t SubID, int32_t Index, int32_t Value, bool ExpanderFlag) {
    const auto& s = NetState();
    // In mode 2 a mirrored peer is required and both types are sent. In mode 1 only flagged
    // commands go out, as type 10, and NetMirrored is not consulted.
    if ((s.NetMirrored && s.MirroringMode == 2) || (s.MirroringMode == 1 && ExpanderFlag))
        NetSendValue(NetBroadcast, ExpanderFlag ? 10 : 11, 1, static_cast<uint32_t>(Value), static_cast<uint32_t>(Index),
                     SubID, ID);
}

void NetBroadcastCommandString(uint16_t ID, uint16_t SubID, int32_t Index, const std::string& Text) {
    const auto& s = NetState();
    if (s.NetMirrored && (s.MirroringMode == 1 || s.MirroringMode == 2))
        NetSendText(NetBroadcast, 13, 1, Text, static_cast<uint32_t>(Index), SubID, ID);
}

// Filters by module and parameter; whatever no rule names is sent.
bool NetShouldSendChange(const tRTControl& Control) {
    const uint8_t module = Control.ID.Module, parameter = Control.ID.Parameter;
    const auto in = [](uint8_t v, std::initializer_list<uint8_t> set) { return std::find(set.begin(), set.end(), v) != set.end(); };
    // Decided here for good: these parameters go out in modes 1 and 2 only, and the later rules
    // are not reached.
    if ((module == 12 && (parameter == 13 || parameter == 16)) || (module == 11 && parameter == 221))
        return NetState().MirroringMode == 1 || NetState().MirroringMode == 2;
    if ((module == 1 || module == 8 || module == 33) && in(parameter, {129, 130, 131, 132, 134, 137})) return false;
    if ((module == 8 || module == 14) && in(parameter, {138, 144, 147})) return false;
    if (module == 24) {
        if (parameter == 21 || parameter == 22) return false;
        const auto& board = LocalIOBoard();
        // These two parameters are passed on only while both supplies, 0 and 1, of the local board
        // are OK.
        if ((parameter == 68 || parameter == 72) && !(LocalIOSupplyOK(board, 0) && LocalIOSupplyOK(board, 1))) return false;
    }
    if (module == 10 && parameter != 3) return false;
    if (module == 253 && !(ConsoleMapGlobals().ConsoleRec.TransportSend & 1)) return false;
    if (module == 5 && (parameter == 56 || parameter == 57)) return false;
    return true;
}

void NetSendControllerChange(tRTControl& Control, bool Batch) {
    auto& s = NetState();
    if (s.MirroringMode == 3) return;
    const uint16_t change = Control.Changes;
    // Data type 4 is sent as text, at once even when Batch is set, since a string does not fit the
    // fixed 12-byte entry. A control that is not a tController sends an empty text.
    if (Control.Lib && Control.Lib->DataType == 4) {
        const auto* controller = dynamic_cast<const tController*>(&Control);
        const std::string text = controller ? GetStringValue(*controller, false, Control.Value).str() : std::string();
        NetSendText(NetBroadcast, 8, 1, text, change, Control.ID.IDlo(), Control.ID.IDhi());
        return;
    }
    if (Batch) {
        // Entry layout: the ID from 0, the change bits at 6, the float's bits at 8. Entry 2 starts
        // at byte 24.
        uint8_t* e = &s.ControllerBuffer[static_cast<size_t>(s.ControllerCount) * NetControllerEntrySize];
        std::fill(e, e + NetControllerEntrySize, 0);
        const auto id = Control.ID.ToBytes();
        std::copy(id.begin(), id.end(), e);
        PutWord16(e + 6, change);
        const uint32_t v = FloatBits(Control.Value);
        for (size_t i = 0; i < 4; ++i) e[8 + i] = static_cast<uint8_t>(v >> (8 * i));
        // Entry number 1021 triggers the send, which empties the buffer, so the index stays below
        // the 1024 entries it holds. Smaller batches wait until NetSendControllers is called.
        if (++s.ControllerCount > 1020) NetSendControllers();
        return;
    }
    NetSendControl(NetBroadcast, 8, 1, FloatBits(Control.Value), change, Control.ID);
}

void NetSendRTControlValue(const tRTControl& Control, int32_t Value) {
    if (NetState().MirroringMode == 3) return;
    const float mode = static_cast<float>(Value);
    // The sign carries the auto-safe state: value 2 is sent as -2.0 when it is on. Field A is a
    // fixed 4 here and 8 in NetSendNullPoint, where a controller change puts its change bits.
    NetSendControl(NetBroadcast, 8, 1, FloatBits(Control.AutoSafe() ? -mode : mode), 4, Control.ID);
}

void NetSendNullPoint(const tRTControl& Control) {
    if (NetState().MirroringMode == 3) return;
    NetSendControl(NetBroadcast, 8, 1, FloatBits(Control.NullPoint), 8, Control.ID);
}

bool NetSendControllers() {
    auto& s = NetState();
    // In mode 3 the buffered entries stay where they are.
    if (s.ControllerCount == 0 || s.MirroringMode == 3) return false;
    // The number of entries is not stored but follows from the size: 10 entries make 138 bytes,
    // and 138 less 18, divided by 12, is 10.
    auto m = NewNetMessage(9, static_cast<uint32_t>(s.ControllerCount) * NetControllerEntrySize);
    std::copy_n(s.ControllerBuffer.begin(), static_cast<size_t>(s.ControllerCount) * NetControllerEntrySize,
                m->Bytes.begin() + 16);
    if (s.NetworkLog) NetLogMessage(m.get(), "NetXmt Controllers");
    // Emptied before the send, so with the network disabled the entries are gone although the
    // result is true.
    s.ControllerCount = 0;
    NetSendOrFree(std::move(m), 1);
    return true;
}

// Initialising this constant registers the reset at program start; its value is not read, hence
// the attribute.
[[maybe_unused]] const bool NetMessagesResetRegistered = RegisterUnitReset("NetMessages", &ResetNetMessages);

} // namespace zx
