#include "links/KPXCards.h"

#include <cmath>
#include <vector>

#include "platform/UnitState.h"

namespace zx {

namespace {

std::array<std::unique_ptr<tKPXCard>, KPXSlotCount>& Cards() {
    static std::array<std::unique_ptr<tKPXCard>, KPXSlotCount> c;
    return c;
}

void ResetKPXCards() {
    for (auto& c : Cards()) c.reset();
}
[[maybe_unused]] const bool ResetRegistered = RegisterUnitReset("KPXCards", &ResetKPXCards);

constexpr size_t MaxPayload = 253;
constexpr uint8_t DanteMessageCode = 65;
constexpr uint8_t DanteVersion = 2;
constexpr uint8_t DanteSlotCommand = 32;

// The card's own numbering of a few socket types.
uint8_t DanteSocketType(uint32_t SocketType) {
    switch (SocketType) {
        case 22: return 2;
        case 51: return 47;
        case 85: return 80;
        default: return static_cast<uint8_t>(SocketType & 127);
    }
}

// "DNTE", the body length most significant byte first, 0, 1, the body.
std::vector<uint8_t> DanteFrame(std::span<const uint8_t> Body) {
    std::vector<uint8_t> f = {'D', 'N', 'T', 'E', static_cast<uint8_t>(Body.size() >> 8),
                              static_cast<uint8_t>(Body.size() & 0xFF), 0, 1};
    f.insert(f.end(), Body.begin(), Body.end());
    return f;
}

template <class T> void SetSlotValue(tKPXCard& Card, int32_t Socket, T KPXSlotRec::*Field, T Value) {
    KPXSlotRec* s = RackSlotRecord(Card, Socket);
    if (!s || s->*Field == Value) return;
    s->*Field = Value;
    s->Changed = 1;
}

} // namespace

std::array<std::unique_ptr<tKPXCard>, KPXSlotCount>& KPXCards() { return Cards(); }

tKPXCard* KPXCard(int32_t Slot) { return Slot >= 0 && Slot < KPXSlotCount ? Cards()[size_t(Slot)].get() : nullptr; }

KPXSlotRec* RackSlotRecord(tKPXCard& Card, int32_t Socket) {
    if (Socket < 0 || Socket >= KPXSlotSockets) return nullptr;
    if (!Card.SlotTable) Card.SlotTable = std::make_unique<tKPXSlotTable>();
    return &Card.SlotTable->Slots[size_t(Socket)];
}

void RackSetSlotGain(tKPXCard& Card, int32_t Socket, float Value) { SetSlotValue(Card, Socket, &KPXSlotRec::Gain, Value); }
void RackSetSlotSwitch1(tKPXCard& Card, int32_t Socket, uint8_t Value) {
    SetSlotValue(Card, Socket, &KPXSlotRec::Switch1, Value);
}
void RackSetSlotSwitch2(tKPXCard& Card, int32_t Socket, uint8_t Value) {
    SetSlotValue(Card, Socket, &KPXSlotRec::Switch2, Value);
}

void RackSendMessage(tKPXCard& Card, std::span<const uint8_t> Payload) {
    if (!Card.Messenger || Payload.size() > MaxPayload) return;
    std::vector<uint8_t> m;
    m.reserve(Payload.size() + 2);
    m.push_back(static_cast<uint8_t>(Payload.size() + 1));
    m.insert(m.end(), Payload.begin(), Payload.end());
    uint8_t sum = 0;
    for (uint8_t b : m) sum = static_cast<uint8_t>(sum + b);
    m.push_back(sum);
    Card.Messenger->MessengerSend(m);
}

void RackSendDanteSlot(tKPXCard& Card, int32_t Socket) {
    KPXSlotRec* s = RackSlotRecord(Card, Socket);
    if (!s) return;
    const auto gain = static_cast<uint16_t>(static_cast<int32_t>(std::trunc(s->Gain * 256.0f + 32768.0f)));
    const uint8_t body[] = {DanteVersion,
                            DanteSlotCommand,
                            static_cast<uint8_t>(Socket),
                            DanteSocketType(s->SocketType),
                            static_cast<uint8_t>(gain & 0xFF),
                            static_cast<uint8_t>(gain >> 8),
                            static_cast<uint8_t>(s->Switch1 + 2 * s->Switch2),
                            0};
    std::vector<uint8_t> payload = {DanteMessageCode, 0};
    const std::vector<uint8_t> frame = DanteFrame(body);
    payload.insert(payload.end(), frame.begin(), frame.end());
    RackSendMessage(Card, payload);
    s->Changed = 0;
}

} // namespace zx
