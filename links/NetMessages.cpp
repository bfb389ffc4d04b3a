#include "links/NetMessages.h"

#include <bit>
#include <cmath>
#include <new>

#include "foundation/Controller.h"
#include "foundation/FiFo.h"
#include "foundation/IOServices.h"
#include "foundation/LogFile.h"
#include "foundation/RTControls.h"
#include "links/Metering.h"
#include "platform/Exceptions.h"
#include "platform/MessageProc.h"
#include "platform/UnitState.h"

namespace zx {

namespace {

void PutWord16(uint8_t* b, uint16_t v) {
    b[0] = static_cast<uint8_t>(v);
    b[1] = static_cast<uint8_t>(v >> 8);
}

// Writes what it can of the peer's message; the peer is disconnected on a failed write.
void NetSendToPeer(pNetMessage Message) {
    NetMessageChecksum(*Message);
    const int32_t index = Message->Destination();
    tNetPeer* peer = NetListItem(index);
    if (!peer || !peer->Queue) return;
    int32_t written = 0;
    const bool attempted = !peer->Pending && peer->Queue->empty() && peer->Connection && peer->Connected;
    if (attempted) {
        written = peer->Connection->Send(Message->Bytes.data(), static_cast<int32_t>(Message->Size()), 0);
        if (written < 0) {
            written = 0;
            NetReportError("NetSendMessage.Send write exception", false);
            NetDisconnect(index);
        }
    }
    if (attempted && NetState().NetworkLog)
        CallMessageProc("NetSendMessage " + std::to_string(written) + " of " + std::to_string(Message->Size()));
    if (static_cast<uint32_t>(written) == Message->Size()) return;
    if (written > 0) {
        peer->Pending = std::move(Message);
        peer->PendingSent = static_cast<uint32_t>(written);
        return;
    }
    // A peer disconnected by the failed write has no queue left.
    if (!peer->Queue || peer->Queue->size() >= NetPeerQueueCapacity) {
        PostMessageOnce(rqNetQueueFull, 0);
        return;
    }
    peer->Queue->push_back(std::move(Message));
}

} // namespace

uint32_t tNetMessage::Word(size_t Offset) const {
    return Bytes[Offset] | (Bytes[Offset + 1] << 8) | (Bytes[Offset + 2] << 16) | (static_cast<uint32_t>(Bytes[Offset + 3]) << 24);
}

void tNetMessage::SetWord(size_t Offset, uint32_t Value) {
    for (size_t i = 0; i < 4; ++i) Bytes[Offset + i] = static_cast<uint8_t>(Value >> (8 * i));
}

tNetState& NetState() {
    static tNetState s;
    return s;
}

void ResetNetMessages() {
    auto& s = NetState();
    s.PeerList.reset();
    s = tNetState{};
}

uint32_t NetMessageSize(uint32_t DataLength) { return std::max<uint32_t>(DataLength + 18, 20); }

pNetMessage NewNetMessage(uint8_t Type, uint32_t DataLength) {
    auto m = std::make_unique<tNetMessage>();
    m->Bytes.assign(NetMessageSize(DataLength), 0);
    m->SetWord(0, m->Size());
    m->SetDestination(NetBroadcast);
    m->Bytes[6] = Type;
    return m;
}

void NetMessageChecksum(tNetMessage& Message) {
    const uint32_t size = Message.Size();
    uint16_t sum = 0;
    for (uint32_t i = 0; i + 2 < size; ++i) sum = static_cast<uint16_t>(sum + Message.Bytes[i]);
    PutWord16(&Message.Bytes[size - 2], sum);
}

bool NetPeerAccepts(const tNetPeer& Peer, uint8_t SendClass) {
    if (SendClass > 7) return false;
    if (!(Peer.Flags & (1u << SendClass))) return false;
    return SendClass < 2 || (Peer.Flags & npMirrored);
}

tNetPeer* NetListItem(int32_t Index) {
    auto& list = NetState().PeerList;
    if (!list || Index < 0 || Index >= static_cast<int32_t>(list->Peers.size())) return nullptr;
    return list->Peers[static_cast<size_t>(Index)].get();
}

void NetSendMessage(pNetMessage Message, uint8_t SendClass) {
    auto& list = NetState().PeerList;
    if (!list || !Message) return;
    std::lock_guard lock(list->Lock);
    if (Message->Destination() < NetBroadcast) {
        NetSendToPeer(std::move(Message));
        return;
    }
    for (size_t i = 0; i < list->Peers.size(); ++i) {
        const tNetPeer& peer = *list->Peers[i];
        if (!peer.Connected) continue;
        if (Message->Type() != 0 && !NetPeerAccepts(peer, SendClass)) continue;
        pNetMessage copy;
        try {
            copy = std::make_unique<tNetMessage>(*Message);
        } catch (const std::bad_alloc&) {
            break;
        }
        copy->SetDestination(static_cast<uint16_t>(i));
        NetSendToPeer(std::move(copy));
    }
}

void NetSendOrFree(pNetMessage Message, uint8_t SendClass) {
    if (NetState().NetworkEnabled) NetSendMessage(std::move(Message), SendClass);
}

void NetDisconnect(int32_t Index) {
    auto& s = NetState();
    tNetPeer* peer = NetListItem(Index);
    if (!peer || !peer->Connected) return;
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
    --s.PeerList->ConnectedCount;
}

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
    const uint32_t fieldB = Message->Word(16);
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
    const uint8_t side = io.OptocoreLoop ? io.OptocoreOwnID[0] : NetState().NetworkID;
    return peer->EngineSide == (side ^ 1);
}

void NetAddMeter(const tController& Meter) {
    auto& s = NetState();
    if (s.MeterCount >= NetMeterEntries) return;
    uint8_t* e = &s.MeterBuffer[static_cast<size_t>(s.MeterCount) * NetMeterEntrySize];
    std::fill(e, e + NetMeterEntrySize, 0);
    e[0] = Meter.ID.Parameter;
    e[1] = Meter.ID.Module;
    e[2] = Meter.ID.Band;
    e[3] = Meter.ID.Channel;
    e[4] = Meter.ID.ChannelType;
    const auto rounded = [](float v) { return static_cast<uint16_t>(std::lround(v)); };
    uint16_t first = rounded(Meter.RestoreValue), second = rounded(Meter.OutputValue);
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
                s.MeterCount = 0;
                break;
            }
    }
    if (s.MeterCount == 0) return false;
    auto m = NewNetMessage(9, static_cast<uint32_t>(s.MeterCount) * NetMeterEntrySize);
    m->SetWord(7, 1);
    std::copy_n(s.MeterBuffer.begin(), static_cast<size_t>(s.MeterCount) * NetMeterEntrySize, m->Bytes.begin() + 16);
    if (s.NetworkLog) NetLogMessage(m.get(), "NetXmt Meters");
    s.MeterCount = 0;
    NetSendMessage(std::move(m), 6);
    s.SendAllMeters = false;
    if (s.PeerList)
        for (auto& peer : s.PeerList->Peers) peer->Flags = static_cast<uint8_t>(peer->Flags & ~npMetersRequested);
    return true;
}

[[maybe_unused]] const bool ResetRegistered = RegisterUnitReset("NetMessages", &ResetNetMessages);

} // namespace zx
