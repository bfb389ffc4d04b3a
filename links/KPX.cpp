/*
 * Frames short messages for a rack, sends them, and acts on the ones that come back. Outgoing code
 * and data enter SendRackBoxMessage, which adds length and checksum for a box rack and hands the
 * frame to that rack's queue, or passes the bare payload to the card on a slot port. The queue
 * holds one unacknowledged message at a time, so ReceiveAcknowledge and the resend timer decide
 * when the next one leaves. Incoming frames are checked and acknowledged first, then change
 * channel names, trigger name replies, advance the queue or store a card value.
 */
#include "links/KPX.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/Controller.h"
#include "foundation/ControllerTexts.h"
#include "foundation/Globals_Models.h"
#include "foundation/Group.h"
#include "foundation/Upward.h"
#include "foundation/ConsoleMap.h"
#include "foundation/EngineServices.h"
#include "foundation/Globals_Ports.h"
#include "foundation/LogFile.h"
#include "foundation/SocketMap.h"
#include "links/EngineMessages.h"
#include "links/KPXCards.h"
#include "platform/MessageProc.h"
#include "platform/UnitState.h"

namespace zx {

namespace {

constexpr uint16_t BoxEngineType = 2955;

// Entry 0 belongs to rack 1. Holding the queues by pointer keeps a queue's address unchanged when
// the vector grows for a higher rack, which the timer callback relies on because it captures the
// queue's this.
std::vector<std::unique_ptr<tKPXBoxSendFiFo>>& Queues() {
    static std::vector<std::unique_ptr<tKPXBoxSendFiFo>> q;
    return q;
}

bool IsBoxRack(int32_t Rack) {
    // The range test comes before the table access. The parameter hides the function of the same
    // name, hence the zx:: in the call.
    if (Rack < 1 || Rack > 49) return false;
    const uint8_t kind = zx::Rack(Rack).Kind;
    return kind == 8 || kind == 9;
}

// The card of a rack on a KPX slot port; null otherwise.
tKPXCard* SlotCardOfRack(int32_t Rack) {
    if (Rack < 0 || Rack >= RackCount) return nullptr;
    const uint8_t port = zx::Rack(Rack).PortCode;
    if (port != KPXFirstPortID && port != KPXFirstPortID + 1) return nullptr;
    return KPXCard(port - KPXFirstPortID);
}

} // namespace

// ---- The queue ----

void tAudioIOPanelCalls::GetCardValues() { NoteUnregisteredCall("AudioIO.GetCardValues"); }

tKPXBoxSendFiFo::tKPXBoxSendFiFo(int32_t anRack) : tFiFo(1, BoxQueueSize), nRack(anRack) {
    AckTimer = std::make_unique<TTimer>(nullptr);
    AckTimer->SetInterval(BoxAckTickMs);
    AckTimer->OnTimer = [this](TObject*) { AcknowledgeTimer(); };
}

// CurrentMessage keeps its bytes, but with ClearToSend set the timer no longer resends it and the
// next message goes out at once.
void tKPXBoxSendFiFo::Clear() {
    tFiFo::Clear();
    ClearToSend = true;
    Retries = 0;
    AckTimeOut = false;
}

bool tKPXBoxSendFiFo::QueueMessage(const std::vector<uint8_t>& aMessage) {
    if (aMessage.empty()) return false;
    // Nothing is outstanding, so the message bypasses the queue. While a message waits for its
    // acknowledgement, new ones go behind it and the order of sending is kept.
    if (ClearToSend) {
        CurrentMessage = aMessage;
        SendCurrentMessage();
        Retries = 0;
        return true;
    }
    // A message that does not fit whole is refused: a cut one would corrupt every later one.
    const int32_t need = static_cast<int32_t>(aMessage.size()) + 1;
    if (SpaceFree() < need) {
        WriteLogLine("KPX rack " + std::to_string(nRack) + " send queue full: message refused");
        return false;
    }
    // Each queue entry is one size byte followed by the frame, which GetQueuedMessage relies on to
    // find the boundaries. Frames from SendRackBoxMessage have at most 224 + 2 = 226 bytes, so the
    // size fits the byte.
    const uint8_t len = static_cast<uint8_t>(aMessage.size());
    StoreBuffer(&len, 1);
    StoreBuffer(aMessage.data(), static_cast<int32_t>(aMessage.size()));
    return true;
}

std::vector<uint8_t> tKPXBoxSendFiFo::GetQueuedMessage() {
    uint8_t len = 0;
    // An empty result means the queue is empty; QueueMessage refuses empty messages, so no stored
    // entry has size 0.
    if (!Retrieve(&len)) return {};
    std::vector<uint8_t> m(len);
    for (auto& b : m) Retrieve(&b);
    return m;
}

void tKPXBoxSendFiFo::SendCurrentMessage() {
    if (CurrentMessage.empty()) return;
    tEngineHeader h;
    InitEngineHeaderAddress(BoxEngineType, zx::Rack(nRack).PortCode, 0, h, 0);
    SendEngineData(h, CurrentMessage, false);
    // An acknowledgement is not itself acknowledged, so sending one leaves the way free; any other
    // code closes it until the box answers or the retries run out.
    ClearToSend = CurrentMessage.size() > 1 && CurrentMessage[1] == BoxAcknowledge;
    AckTimeOut = false;
}

void tKPXBoxSendFiFo::ReceiveAcknowledge() {
    for (;;) {
        std::vector<uint8_t> m = GetQueuedMessage();
        if (m.empty()) {
            ClearToSend = true;
            return;
        }
        // Queued acknowledgements need no answer, so the loop goes on past them and stops after
        // the first message that has to wait for one.
        CurrentMessage = m;
        SendCurrentMessage();
        Retries = 0;
        if (!ClearToSend) return;
    }
}

void tKPXBoxSendFiFo::AcknowledgeTimer() {
    // While the rack is not present the retries stand still: the message stays outstanding and
    // later ones collect in the queue.
    if (ClearToSend || !IsBoxRack(nRack) || !(zx::Rack(nRack).State & rsPresent)) return;
    // The flag splits the ticks into pairs. An unanswered message is sent again on ticks 2, 4 and
    // 6; on tick 8 Retries reaches 4 and Clear drops it with everything queued, about 4 seconds
    // after the first sending at 500 ms a tick.
    AckTimeOut = !AckTimeOut;
    if (AckTimeOut) return;
    ++Retries;
    if (EngineMessageState().LogEngineMessages)
        CallMessageProc(std::to_string(nRack) + ":KPX retries = " + std::to_string(Retries) + " on " +
                        std::to_string(CurrentMessage.size() > 1 ? CurrentMessage[1] : 0) + " " +
                        std::to_string(CurrentMessage.size() > 2 ? CurrentMessage[2] : 0));
    if (Retries > 3) Clear();
    else SendCurrentMessage();
}

tKPXBoxSendFiFo* RackBoxSendFiFo(int32_t Rack) {
    if (!IsBoxRack(Rack)) return nullptr;
    auto& q = Queues();
    // The vector grows just as far as this rack, leaving null entries for lower racks that have no
    // queue yet.
    if (q.size() < static_cast<size_t>(Rack)) q.resize(static_cast<size_t>(Rack));
    auto& e = q[static_cast<size_t>(Rack - 1)];
    if (!e) e = std::make_unique<tKPXBoxSendFiFo>(Rack);
    return e.get();
}

void ClearRackBoxSendFiFo(int32_t Rack) {
    if (tKPXBoxSendFiFo* q = RackBoxSendFiFo(Rack)) q->Clear();
}

void RackBoxAcknowledgeTimers() {
    for (auto& q : Queues())
        if (q) q->AcknowledgeTimer();
}

void ResetKPXBoxQueues() { Queues().clear(); }

// The offset counts blocks of 56 sockets: it is added to socket numbers sent to a box and taken
// off those received.
int32_t BoxSlotOffset(int32_t Rack) {
    if (Rack < 0 || Rack > 49) return 0;
    switch (zx::Rack(Rack).Kind) {
    case 8: return zx::Rack(Rack).Status[139 - 104];
    case 9: return 1;
    default: return 0;
    }
}

void SendRackBoxMessage(int32_t Rack, std::span<const uint8_t> Message) {
    if (Message.empty()) return;
    if (tKPXBoxSendFiFo* q = RackBoxSendFiFo(Rack)) {
        // Longer messages are cut to 224 bytes here, before framing, so length and checksum
        // describe what is really sent. A name request, code 129, becomes 2, 129, 131.
        const size_t l = std::min(Message.size(), BoxMessageMax);
        // gcc 12 at -O3 takes the few bytes the vector holds before the inlined insert grows it for the room the
        // copy goes to, and warns of a copy past them.
#include "platform/GccFalseCopyAndReadWarningsBegin.h"
        std::vector<uint8_t> m;
        m.push_back(static_cast<uint8_t>(l + 1));
        m.insert(m.end(), Message.begin(), Message.begin() + static_cast<ptrdiff_t>(l));
        m.push_back(RackMessageChecksum(m));
#include "platform/GccFalseWarningsEnd.h"
        q->QueueMessage(m);
        return;
    }
    if (tKPXCard* card = SlotCardOfRack(Rack)) RackSendMessage(*card, Message);
}

void ReceiveRackBoxMessage(int32_t Rack, std::span<const uint8_t> Message) {
    // Length byte L + 1, code, data, checksum: L + 2 bytes, the sum of all but the last.
    if (Message.size() < 3 || Message[0] < 2 || Message.size() < static_cast<size_t>(Message[0]) + 1) {
        WriteLogLine("KPX rack " + std::to_string(Rack) + " box message refused: length");
        return;
    }
    // Bytes beyond the stated length are dropped, so that the last byte is the checksum and the
    // name below ends just before it.
    Message = Message.first(static_cast<size_t>(Message[0]) + 1);
    if (RackMessageChecksum(Message.first(Message.size() - 1)) != Message.back()) {
        WriteLogLine("KPX rack " + std::to_string(Rack) + " box message refused: checksum");
        return;
    }
    const uint8_t code = Message[1];
    // The acknowledgement goes out before the message is handled, and for unknown codes too, since
    // the box holds back until it gets one. Answering an acknowledgement with another would go on
    // without end.
    if (IsBoxRack(Rack) && code != BoxAcknowledge) {
        const uint8_t ack[] = {BoxAcknowledge};
        SendRackBoxMessage(Rack, ack);
    }
    switch (code) {
    case BoxChannelName: {
        if (Message.size() < 4) return;
        const int32_t index = Message[2];
        // With a slot offset of 1 the box's indices run from 56 to 111; index 60 gives 60 % 56 =
        // 4, the fifth socket of the rack's input port. Indices of another block are ignored.
        const int32_t first = BoxSockets * BoxSlotOffset(Rack);
        if (index < first || index > first + BoxSockets - 1) return;
        const uint16_t id = static_cast<uint16_t>(index % BoxSockets + 256 * InputPortOfRack(Rack));
        KPXSetChannelName(id, std::string(Message.begin() + 3, Message.end() - 1));
        break;
    }
    case BoxNameRequest: KPXSendGroupChannelNames(Rack); break;
    case BoxAcknowledge:
        if (tKPXBoxSendFiFo* q = RackBoxSendFiFo(Rack)) q->ReceiveAcknowledge();
        break;
    case BoxCardValue:
        if (Message.size() >= 4) SetRackCardValue(Rack, Message[2]);
        break;
    default: break;
    }
}

void KPXSendChannelName(const tChannel& Channel) {
    const uint16_t id = Channel.DataRec.ID;
    const uint8_t port = SocketPort(id);
    if (port <= LocalInputPort || port == InternalOutputPort || port == LocalOutputPort || port > LocalOutputPort + MaxRackNumber)
        return;   // not a rack's socket channel
    const int32_t rack = RackOfPort(port);
    std::string name = Channel.DataRec.Title.str();
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    // Lower-casing keeps the length, so a position found in the lower-case copy is valid in the
    // name itself. The first occurrence is replaced, whatever its case.
    if (const size_t at = lower.find("skein"); at != std::string::npos)
        name.replace(at, 5, Globals().ConsoleDisplayName);
    if (const tController* c = Channel.FindController(18, 0, 0)) {
        const float v = c->OutputValue;
        // NaN fails every comparison, so it is tested by itself; such a value is appended as well,
        // in the text GetStringValue gives for it.
        if (std::isnan(v) || v > 0) name += ": " + GetStringValue(*c, false, v).str();
    }
    // The reverse of the index step on reception: socket 4 on a rack with offset 1 is sent as 60.
    std::vector<uint8_t> m = {BoxChannelName, static_cast<uint8_t>((id & 0xFF) + BoxSockets * BoxSlotOffset(rack))};
    m.insert(m.end(), name.begin(), name.end());
    SendRackBoxMessage(rack, m);
}

void KPXSendGroupChannelNames(int32_t Rack) {
    tConsole* console = Console();
    if (!console || Rack < 1 || Rack > MaxRackNumber) return;
    const tGroup* g = console->FindGroup(OutputPortOfRack(Rack));
    if (!g) return;
    const tRackRec& r = zx::Rack(Rack);
    for (int32_t i = 0; i < g->Count(); ++i) {
        const tChannel& c = *g->Items(i);
        // The bounds test guards against a channel whose card number lies beyond the rack's output
        // cards; a card of type 0 has its channels skipped.
        const uint8_t card = SocketCard(c.DataRec.ID);
        if (card < r.OutputCards.size() && r.OutputCards[card].CardType != 0) KPXSendChannelName(c);
    }
}

void KPXSendNameRequest(int32_t Rack) {
    const uint8_t m[] = {BoxNameRequest};
    SendRackBoxMessage(Rack, m);
}

void KPXSelectSource(int32_t Rack, uint8_t Source) {
    // Slot cards and boxes use different codes for the same request, and the slot form has an
    // extra 0 after the code. The values are asked for after the selection, so the request follows
    // the change.
    if (SlotCardOfRack(Rack)) {
        const uint8_t m[] = {56, 0, Source};
        SendRackBoxMessage(Rack, m);
    } else {
        const uint8_t m[] = {BoxSourceSelect, Source};
        SendRackBoxMessage(Rack, m);
    }
    KPXRequestCardValues(Rack);
}

void KPXRequestCardValues(int32_t Rack) {
    if (SlotCardOfRack(Rack)) {
        const uint8_t m[] = {38, 0};
        SendRackBoxMessage(Rack, m);
    } else {
        const uint8_t m[] = {BoxCardValue};
        SendRackBoxMessage(Rack, m);
    }
}

void KPXSetChannelName(uint16_t ChannelID, const std::string& Name) {
    tConsole* console = Console();
    if (!console) return;
    // Names from a box are limited to 31 characters; an unknown channel ID is ignored.
    if (tChannel* c = console->FindChannelID(ChannelID)) SetChannelName(*c, Name.substr(0, 31));
}

void SetRackCardValue(int32_t Rack, uint8_t Value) {
    if (Rack < 0 || Rack >= RackCount) return;
    // The value is stored before the panel is told, because the panel reads it back from the rack
    // table.
    zx::Rack(Rack).Reserved[0] = Value;   // rack byte 6
    tUpward<tAudioIOPanelCalls>::Get().GetCardValues();
}

[[maybe_unused]] const bool KPXResetRegistered = RegisterUnitReset("KPX", &ResetKPXBoxQueues, tResetPhase::Objects);

} // namespace zx
